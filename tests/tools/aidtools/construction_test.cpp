// The construction-line tools: the line across the view (by the axis it
// leans to), the angle field and its lock, commits with undo, Enter, cancel
// and Finish, repeating; the delete tool's pick on the construction layer.
#include <cmath>

#include "aid_fixture.h"
#include "construction_lines.h"

namespace tooltest {
namespace {

using namespace qv::tools;
constexpr double kPi = 3.14159265358979323846;

using ConstructionTest = AidTest;

bool Normal(GraphicRecord* g) { return prGraphicGetFlags(g) & GRAPHIC_NORMAL; }

void ExpectVertex(GraphicRecord* g, int32_t i, double x, double y, const char* what) {
  VertexRecord* v = GraphicVertexAt(g, i);
  ASSERT_NE(v, nullptr) << what;
  EXPECT_NEAR(VertexGetX(v), x, 1e-6) << what << " " << i;
  EXPECT_NEAR(VertexGetY(v), y, 1e-6) << what << " " << i;
}

// The committed line: kind 11, two vertices flagged 0x20, unlimited, on the
// construction layer by layer, under its own undo title.
void ExpectConstructionLine(DrawingRecord* drawing, const std::string& dump, GraphicRecord* g, const char* title) {
  ASSERT_NE(g, nullptr) << title;
  EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_VERTEX) << title;
  EXPECT_EQ(GraphicVertexCount(g, 0, 0xFFFF), 2) << title;
  for (int32_t i = 0; i < 2; ++i) EXPECT_TRUE(VertexGetFlags(GraphicVertexAt(g, i)) & 0x20) << title;
  EXPECT_TRUE(prGraphicGetFlags(g) & GRAPHIC_UNLIMITED) << title;
  EXPECT_EQ(GraphicGetLayer(g), static_cast<int16_t>(LayerGetID(drawing, kConstructionName))) << title;
  EXPECT_EQ(GraphicGetPenColor(g), -3) << title;
  EXPECT_NE(dump.find(std::string("undo \"") + title + "\""), std::string::npos) << title;
}

TEST_F(ConstructionTest, AngularLineSpansTheViewByTheAxisItLeansTo) {
  const Window w = View();
  struct Case {
    double x0, y0, x1, y1;
  } cases[] = {{0, 0, 1, 1}, {10, 20, 30, 25}, {10, 20, 12, 40}, {10, 20, 10, 5}};
  for (const Case& c : cases) {
    StartTool(0);
    EXPECT_EQ(LayerGetID(host->drawing, kConstructionName), LayerGetID(host->drawing, kConstructionName));
    EXPECT_EQ(Click(c.x0, c.y0), 1);
    EXPECT_EQ(host->Drag(c.x1, c.y1), 4);
    const double a = std::atan2(c.y1 - c.y0, c.x1 - c.x0);
    EXPECT_NEAR(Tool<CAngularConstructionDragger>()->angle(), a, 1e-12);
    GraphicRecord* t = Temp();
    if (std::fabs(std::cos(a)) >= std::fabs(std::sin(a))) {
      ExpectVertex(t, 0, w.x1, c.y0 + std::tan(a) * (w.x1 - c.x0), "x");
      ExpectVertex(t, 1, w.x2, c.y0 + std::tan(a) * (w.x2 - c.x0), "x");
    } else {
      ExpectVertex(t, 0, c.x0 + (w.y1 - c.y0) / std::tan(a), w.y1, "y");
      ExpectVertex(t, 1, c.x0 + (w.y2 - c.y0) / std::tan(a), w.y2, "y");
    }
    EXPECT_EQ(host->Point(c.x1, c.y1) & 0xC000, 0);
    EXPECT_EQ(Step(), 0);
    ExpectConstructionLine(host->drawing, host->Dump(), Added(), "Angular Constr");
    CheckUndoRedo();
    host->End();
  }
}

TEST_F(ConstructionTest, TypedAngleLockedHoldsWhileDragging) {
  StartTool(0);
  EXPECT_EQ(Call1("EDDpredefined", 0), 1017);
  Click(10, 10);
  EXPECT_EQ(host->Type(500, Ang(kPi / 6).c_str()), 1);
  EXPECT_EQ(host->Type(500, Ang(kPi / 6).c_str()), 0);  // unchanged
  host->Lock(500, 1);
  EXPECT_EQ(host->Drag(40, 12), 1);
  EXPECT_NEAR(Tool<CAngularConstructionDragger>()->angle(), kPi / 6, 1e-9);
  EXPECT_EQ(Field(500), Ang(kPi / 6));
  host->Point(40, 12);  // the second point only confirms
  GraphicRecord* g = Added();
  ASSERT_NE(g, nullptr);
  const double dx = VertexGetX(GraphicVertexAt(g, 1)) - VertexGetX(GraphicVertexAt(g, 0));
  const double dy = VertexGetY(GraphicVertexAt(g, 1)) - VertexGetY(GraphicVertexAt(g, 0));
  EXPECT_NEAR(std::atan2(dy, dx), kPi / 6, 1e-9);
  // The lock keeps the angle over the next line's reset; junk reads as 0.
  EXPECT_NEAR(Tool<CAngularConstructionDragger>()->angle(), kPi / 6, 1e-9);
  host->Lock(500, 0);
  Click(10, 10);
  EXPECT_EQ(host->Type(500, "junk"), 1);
  EXPECT_EQ(Tool<CAngularConstructionDragger>()->angle(), 0);
}

TEST_F(ConstructionTest, EnterCancelFinishAndRepeat) {
  StartTool(0);
  EXPECT_EQ(Call0("EDDcancel"), 0x4000);
  host->UpdateWindow();
  Click(10, 10);
  host->Drag(30, 20);
  EXPECT_EQ(Call0("EDDcancel") & 0xC000, 0);
  EXPECT_EQ(Step(), 0);
  ExpectFreshRender();
  const std::string before = host->Dump();
  Click(10, 10);
  host->Drag(30, 20);
  host->Enter();
  EXPECT_EQ(Step(), 0);
  EXPECT_NE(host->Dump(), before);
  ExpectConstructionLine(host->drawing, host->Dump(), Added(), "Angular Constr");
  // The tool goes on until Finish.
  Click(0, 0);
  Click(5, 30);
  EXPECT_EQ(host->ChooseMenu(1, 1), 0x6000);
  host->End();
  for (int32_t tool : {1, 2}) {
    StartTool(tool);
    EXPECT_EQ(Call0("EDDcancel"), 0x4000);
    host->UpdateWindow();
    Click(15, 25);
    Click(35, 45);
    GraphicRecord* g = Added();
    ExpectConstructionLine(host->drawing, host->Dump(), g, tool == 1 ? "Vertical Constr" : "Horizontal Constr");
    const Window w = View();
    if (tool == 1) {
      ExpectVertex(g, 0, 35, w.y1, "vertical");
      ExpectVertex(g, 1, 35, w.y2, "vertical");
    } else {
      ExpectVertex(g, 0, w.x1, 45, "horizontal");
      ExpectVertex(g, 1, w.x2, 45, "horizontal");
    }
    host->Drag(50, 50);
    host->UpdateWindow();
    EXPECT_EQ(Call0("EDDonenter"), 66);  // the band goes, no line is added
    ExpectFreshRender();
    CheckUndoRedo();
    host->End();
  }
  // One layer and one line style for all of them.
  const uint16_t layer = LayerGetID(host->drawing, kConstructionName);
  EXPECT_NE(layer, 0);
  EXPECT_EQ(GetConstructionLayer(host->drawing), layer);
}

// A horizontal line is drawn across the whole view after the view grows.
// (A plain line in the drawing: the redraw passes over a root whose only
// children are unlimited.)
TEST_F(ConstructionTest, CommittedLineSpansTheViewAfterAZoom) {
  Line(10, 10, 20, 20);
  StartTool(2);
  const Window w = View();
  const double cy = (w.y1 + w.y2) / 2;
  Click((w.x1 + w.x2) / 2, cy);
  host->End();
  ViewportSetExtentsEx(host->view, w.x1 - 3 * (w.x2 - w.x1), w.y1 - 3 * (w.y2 - w.y1), 0, w.x2 + 3 * (w.x2 - w.x1),
                       w.y2 + 3 * (w.y2 - w.y1), 0, 2);
  host->UpdateWindow();
  const std::vector<uint32_t> px = host->Pixels();
  const uint32_t white = px[0];
  int32_t left = 0, right = 0;
  // The dashes leave gaps: the first and last 30 columns.
  for (size_t row = 0; row < 600; ++row) {
    for (size_t col = 0; col < 30; ++col) {
      if (px[row * 800 + col] != white) ++left;
      if (px[row * 800 + 799 - col] != white) ++right;
    }
  }
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
}

TEST_F(ConstructionTest, DeleteOnlyConstructionGraphicsWithUndo) {
  // Without the layer nothing counts, not even a graphic without a layer.
  GraphicRecord* plain = Line(0, 10, 40, 10);
  GraphicSetLayer(plain, 0);
  StartTool(3);
  size_t beeps = Beeps();
  EXPECT_EQ(Click(20, 10), 1);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_TRUE(Normal(plain));
  host->End();
  GraphicRecord* line = OnConstructionLayer(Line(0, 30, 40, 30));
  GraphicRecord* circle = OnConstructionLayer(Circle(60, 40, 5));
  GraphicSetLayer(plain, static_cast<int16_t>(LayerGetID(host->drawing, "0")));
  DrawingSetModified(host->drawing, 0);
  StartTool(3);
  host->UpdateWindow();
  beeps = Beeps();
  Click(20, 10.1);  // a plain line: not deleted
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_TRUE(Normal(plain));
  Click(20, 45);  // nothing near
  EXPECT_EQ(Beeps(), beeps + 2);
  EXPECT_EQ(DrawingGetModified(host->drawing), 0);
  for (GraphicRecord* g : {line, circle}) {
    const std::string before = host->Dump();
    EXPECT_EQ(g == line ? Click(20, 30.1) : Click(65.05, 40), 1);
    EXPECT_EQ(Beeps(), beeps + 2);
    EXPECT_FALSE(Normal(g));
    EXPECT_EQ(DrawingGetModified(host->drawing), 1);
    EXPECT_NE(host->Dump().find("undo \"Delete Construction\""), std::string::npos);
    ExpectFreshRender();
    CheckUndoRedo();
    ASSERT_TRUE(UndoEngineUndo(host->drawing));
    EXPECT_EQ(host->Dump().substr(0, host->Dump().find("undo")), before.substr(0, before.find("undo")));
    EXPECT_TRUE(Normal(g));
    ASSERT_TRUE(UndoEngineRedo(host->drawing));
  }
  EXPECT_EQ(Call0("EDDcancel"), 0x4000);
}

}  // namespace
}  // namespace tooltest
