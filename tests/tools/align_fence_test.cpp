// Align Line and Select by Fence through the tool host, and the prompts,
// help ids, cursors and cancels of the six tools added to the selection
// plug-in with them.
#include <cmath>
#include <string>

#include "align_fence.h"
#include "copy_tools.h"
#include "select_fixture.h"
#include "select_tool.h"
#include "selection.h"
#include "win/answers.h"

namespace tooltest {
namespace {

class AlignFenceTest : public SelectFixture {
 protected:
  int32_t Field(int32_t index) { return Call0("EDDmyfirstIDis") + index; }
  int32_t Reset() { return Fn<int32_t (*)(void*, DrawingRecord*)>("EDDreset")(host->dragger, host->drawing); }
  // Only `g` selected, the Select tool rebuilt around it.
  void SelectOnly(GraphicRecord* g) {
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(host->root, &it, 0, 1); c; c = GraphicNext(host->root, &it, 0, 1))
      GraphicSetSelected(c, c == g);
    Reset();
  }
  // The normal selected graphics' vertices.
  std::vector<std::vector<double>> SelectedPoints() {
    std::vector<std::vector<double>> out;
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(host->root, &it, 0, 5); g; g = GraphicNext(host->root, &it, 0, 5)) {
      std::vector<double> p;
      for (int32_t i = 0; i < GraphicVertexCount(g, 0, -1); ++i)
        p.push_back(VertexGetX(GraphicVertexAt(g, i))), p.push_back(VertexGetY(GraphicVertexAt(g, i)));
      out.push_back(p);
    }
    return out;
  }
  void ExpectPoints(const std::vector<double>& want) {
    const auto got = SelectedPoints();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[0][i], want[i], 1e-6) << i;
  }
  // The dump without the undo and redo titles.
  std::string Graphics() {
    const std::string d = host->Dump();
    return d.substr(0, d.find("undo \""));
  }
  std::string UndoTitle() {
    char t[64] = "";
    UndoEngineUndoPrompt(host->drawing, t, sizeof t);
    return t;
  }
};

// The nearer side of the line-aligned box comes onto the line: above, below,
// straddling a horizontal line, and a 45 degree line; undone and redone; the
// Select tool's box rebuilt around the moved graphic.
TEST_F(AlignFenceTest, AlignMovesByTheNearerSideOfTheBox) {
  StartSelect();
  struct Case {
    std::vector<double> line;  // the graphic
    double a[2], b[2];         // the two points of the line
    std::vector<double> moved;
  } cases[] = {
      {{2, 3, 4, 5}, {-10, 0}, {10, 0}, {2, 0, 4, 2}},
      {{2, -5, 4, -3}, {-10, 0}, {10, 0}, {2, -2, 4, 0}},
      {{2, -1, 4, 3}, {-10, 0}, {10, 0}, {2, 0, 4, 4}},
      {{0, 4, 2, 4}, {0, 0}, {5, 5}, {1, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line[1]);
    GraphicRecord* g = Line(c.line[0], c.line[1], c.line[2], c.line[3]);
    SelectOnly(g);
    const std::string before = Graphics();
    host->StartTool(plugin, 10);
    EXPECT_EQ(Call0("EDDwantsnextpointfiltered"), 0);
    EXPECT_EQ(host->Point(c.a[0], c.a[1], 1), 6);
    EXPECT_EQ(Call0("EDDwantsnextpointfiltered"), 1);
    host->Drag(c.b[0], c.b[1], 0);
    const int32_t r = host->Point(c.b[0], c.b[1], 1);
    EXPECT_EQ(r, 0x4000);
    ExpectPoints(c.moved);
    EXPECT_EQ(UndoTitle(), "Align Line");
    auto* select = static_cast<qv::tools::CSelectDragger*>(static_cast<qv::tools::CDragger*>(host->dragger)->previous());
    VertexRecord* ref = VertexNewEx(0, 0, 0);
    select->GetRefPoint(ref);
    EXPECT_NEAR(VertexGetX(ref), (c.moved[0] + c.moved[2]) / 2, 1e-6);
    EXPECT_NEAR(VertexGetY(ref), (c.moved[1] + c.moved[3]) / 2, 1e-6);
    VertexDispose(&ref);
    const std::string after = Graphics();
    ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
    EXPECT_EQ(Graphics(), before);
    ASSERT_EQ(UndoEngineRedo(host->drawing), 1);
    EXPECT_EQ(Graphics(), after);
    host->ApplyAnswer(r);
    EXPECT_EQ(host->active_tool_id - plugin.first_id, 0);
    ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
    GraphicSetSelected(g, 0);
    prGraphicSetFlags(g, prGraphicGetFlags(g) & ~static_cast<uint32_t>(GRAPHIC_NORMAL));
  }
}

// A typed, locked angle is kept through the second point and Enter; a second
// reset on the drawing ends the tool; protected graphics are refused.
TEST_F(AlignFenceTest, AlignLockedAngleResetsAndRefusal) {
  StartSelect();
  GraphicRecord* g = Line(2, 3, 4, 5);
  SelectOnly(g);
  host->StartTool(plugin, 10);
  host->Type(Field(0), "90");
  host->Lock(Field(0), 1);
  EXPECT_EQ(host->Point(0, 0, 1), 6);
  host->Drag(7, 1, 0);
  EXPECT_EQ(host->Enter(), 0x4000);
  ExpectPoints({0, 3, 2, 5});  // onto the vertical x = 0
  host->ApplyAnswer(0x4000);
  ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
  SelectOnly(g);
  host->StartTool(plugin, 10);
  EXPECT_EQ(Reset(), 0x4000);
  host->ApplyAnswer(0x4000);
  // A graphic that cannot be changed: the message, nothing moves, no record.
  prGraphicSetFlags(g, prGraphicGetFlags(g) | GRAPHIC_NOT_CHANGEABLE);
  SelectOnly(g);
  const std::string before = host->Dump(), title = UndoTitle();
  host->StartTool(plugin, 10);
  host->answers().Push(IDOK);
  host->Point(-10, 0, 1);
  EXPECT_EQ(host->Point(10, 0, 1), 0x4000);
  EXPECT_EQ(qv::win::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(host->Dump(), before);
  EXPECT_EQ(UndoTitle(), title);
}

// A dimension following a selected line is replaced by a plain copy (the old
// one kept for undo); a selected dimension loses its links, undoably.
TEST_F(AlignFenceTest, AlignReplacesFollowingDimensionsAndDropsLinks) {
  const int32_t method = RegenMethodFromName(host->app, "QVW25DimLin");
  ASSERT_NE(method, 0);
  StartSelect();
  GraphicRecord* a = Line(0, 3, 10, 3);
  GraphicRecord* d = LinearDimension(0, 3, 10, 3, 0);
  auto linked = [&](GraphicRecord* dim) {
    uintptr_t it = 0;
    return LinkGetFirst(host->drawing, &it, a, dim) != 0;
  };
  ASSERT_TRUE(linked(d));
  SelectOnly(a);
  prGraphicSetFlags(d, prGraphicGetFlags(d) | GRAPHIC_SELECTED_BY_ASSOC);
  const std::string before = Graphics();
  host->answers().Push(IDOK);
  host->StartTool(plugin, 10);
  host->Point(-10, 0, 1);
  EXPECT_EQ(host->Point(10, 0, 1), 0x4000);
  EXPECT_EQ(prGraphicGetFlags(d) & GRAPHIC_NORMAL, 0u);  // replaced, kept for undo
  int32_t dims = 0;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(host->root, &it, 0, 1); g; g = GraphicNext(host->root, &it, 0, 1))
    dims += GraphicGetRegenMethod(g) == method;
  EXPECT_EQ(dims, 1);
  ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
  EXPECT_EQ(Graphics(), before);
  host->ApplyAnswer(0x4000);
  // The dimension selected itself: its links go with undo items.
  prGraphicSetFlags(d, prGraphicGetFlags(d) & ~static_cast<uint32_t>(GRAPHIC_SELECTED_BY_ASSOC));
  SelectOnly(d);
  host->StartTool(plugin, 10);
  host->Point(-10, -5, 1);
  EXPECT_EQ(host->Point(10, -5, 1), 0x4000);
  EXPECT_FALSE(linked(d));
  ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
  EXPECT_TRUE(linked(d));
}

// Three points and a double click: the selection becomes the selectable
// graphics wholly inside (open window: partly inside); graphics on frozen,
// hidden and read-only layers and unlimited ones keep their state.
TEST_F(AlignFenceTest, FenceSelectsInsideClosedAndOpen) {
  GraphicRecord* inside = Line(8, 2, 12, 2);
  GraphicRecord* crossing = Line(-5, 5, 5, 5);
  GraphicRecord* outside = Line(30, 30, 32, 30);
  GraphicRecord* kept[4];
  const char* names[3] = {"frozen", "hidden", "locked"};
  const int32_t flags[3][3] = {{1, 1, 0}, {0, 0, 0}, {1, 0, 1}};
  for (int32_t i = 0; i < 4; ++i) {
    kept[i] = Line(9, 4 + i, 11, 4 + i);
    if (i < 3)
      GraphicSetLayer(kept[i], static_cast<int16_t>(LayerNew(host->drawing, names[i], flags[i][0], flags[i][1],
                                                              flags[i][2], 0, 0, 0)));
    else
      prGraphicSetFlags(kept[i], prGraphicGetFlags(kept[i]) | GRAPHIC_UNLIMITED);
  }
  GraphicSetSelected(kept[0], 1);
  GraphicSetSelected(kept[2], 1);
  for (int32_t open = 0; open < 2; ++open) {
    SCOPED_TRACE(open);
    qv::tools::SetOpenWindowMode(host->drawing, open);
    GraphicSetSelected(outside, 1);
    GraphicSetSelected(inside, 0);
    int32_t r = 0;
    ASSERT_NE(host->Start(plugin, 11, &r, plugin.first_id), nullptr);
    EXPECT_EQ(host->Point(0, 0, 1), 0x41);
    EXPECT_EQ(host->Point(20, 0, 1), 0x41);
    host->Drag(10, 20, 0);
    EXPECT_EQ(host->Point(10, 20, 1), 0x41);
    EXPECT_EQ(host->DoubleClick(), 0x6030);
    EXPECT_TRUE(GraphicGetSelected(inside));
    EXPECT_EQ(GraphicGetSelected(crossing) != 0, open == 1);
    EXPECT_FALSE(GraphicGetSelected(outside));
    EXPECT_EQ(GraphicGetSelected(kept[0]), 1);
    EXPECT_EQ(GraphicGetSelected(kept[1]), 0);
    EXPECT_EQ(GraphicGetSelected(kept[2]), 1);
    EXPECT_EQ(GraphicGetSelected(kept[3]), 0);
    host->End();
  }
}

// "Finish" disabled before the second point and adding the pointer; the
// open-window switch checked in the menu; Enter; help ids; cancel.
TEST_F(AlignFenceTest, FenceMenuEnterAndCancel) {
  GraphicRecord* inside = Line(8, 2, 12, 2);
  host->UpdateWindow();
  const std::vector<uint32_t> view = host->Pixels();
  int32_t r = 0;
  ASSERT_NE(host->Start(plugin, 11, &r, plugin.first_id), nullptr);
  auto states = [&] {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const auto& m : host->LocalMenu()) out.push_back({m.command, m.state});
    return out;
  };
  using Items = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(states(), (Items{{6, 2}, {5, 0}}));
  EXPECT_EQ(host->Enter(), 1);
  EXPECT_EQ(host->ChooseMenu(0, 5), 0x80);
  EXPECT_EQ(qv::tools::IsOpenWindowMode(host->drawing), 1);
  EXPECT_EQ(states(), (Items{{6, 2}, {5, 8}}));
  EXPECT_EQ(host->ChooseMenu(0, 5), 0);
  EXPECT_EQ(Call1("EDDGetLMHelpID", 5), 29752);
  EXPECT_EQ(Call1("EDDGetLMHelpID", 6), 29753);
  EXPECT_EQ(Call1("EDDGetLMHelpID", 4), 0);
  host->Point(0, 0, 1);
  EXPECT_EQ(states(), (Items{{6, 2}, {5, 0}}));
  host->Drag(20, 0, 0);
  EXPECT_EQ(host->Enter(), 0x41);  // the pointer as the second point
  EXPECT_EQ(states(), (Items{{6, 0}, {5, 0}}));
  host->Drag(10, 20, 0);
  auto* fence = static_cast<qv::tools::CFenceSelectDragger*>(static_cast<qv::tools::CDragger*>(host->dragger));
  EXPECT_EQ(host->ChooseMenu(0, 6), 0x6030);
  EXPECT_EQ(GraphicVertexCount(fence->fence(), 0, -1), 4);  // three points and the closing one
  EXPECT_TRUE(GraphicGetSelected(inside));
  host->End();
  // Cancel in the middle leaves the view as a fresh render shows it.
  GraphicSetSelected(inside, 0);
  host->UpdateWindow();
  const std::vector<uint32_t> fresh = host->Pixels();
  ASSERT_NE(host->Start(plugin, 11, &r, plugin.first_id), nullptr);
  host->Point(5, 5, 1);
  host->Point(25, 5, 1);
  host->Point(25, 25, 1);
  host->Drag(10, 20, 0);
  EXPECT_NE(host->Pixels(), fresh);
  EXPECT_EQ(host->Cancel(), 0x4000);
  EXPECT_EQ(host->Pixels(), fresh);
  (void)view;
}

// Prompts, help ids and cursors of the six tools per step; cancel at every
// step ends the tool and leaves the view as a fresh render.
TEST_F(AlignFenceTest, PromptsHelpCursorsAndCancelPerStep) {
  Line(0, 0, 2, 0);
  StartSelect();
  host->UpdateWindow();
  Window(-1, -1, 3, 1);
  host->UpdateWindow();
  const std::vector<uint32_t> fresh = host->Pixels();
  struct Case {
    int32_t tool, clicks;  // clicks before the step looked at
    int32_t prompt, help, cursor;
  } cases[] = {
      {4, 0, 402, 29503, 32512},  {4, 1, 403, 29504, 32512},  {7, 0, 402, 29505, 32512},
      {7, 1, 406, 29506, 32512},  {8, 0, 407, 29507, 32512},  {8, 1, 408, 29508, 32512},
      {9, 0, 411, 29509, 32512},  {9, 1, 412, 29510, 32512},  {10, 0, 409, 29513, 32512},
      {10, 1, 410, 29514, 32512}, {11, 0, 413, 29511, 1012},  {11, 1, 414, 29512, 1012},
      {11, 2, 414, 29512, 1012},
  };
  const double points[2][2] = {{5, 3}, {8, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tool << " after " << c.clicks);
    host->StartTool(plugin, c.tool);
    for (int32_t k = 0; k < c.clicks; ++k) host->Point(points[k][0], points[k][1], 1);
    host->Drag(6, 6, 0);
    EXPECT_EQ(Call0("EDDgetpromptID"), c.prompt);
    EXPECT_EQ(Call0("EDDgetHelpID"), c.help);
    EXPECT_EQ(Call0("EDDcurrentcursor"), c.cursor);
    const int32_t r = host->Cancel();
    EXPECT_EQ(r & 0x4000, 0x4000);
    host->ApplyAnswer(r);
    EXPECT_EQ(host->active_tool_id - plugin.first_id, 0);
    host->UpdateWindow();
    EXPECT_EQ(host->Pixels(), fresh);
    EXPECT_EQ(GraphicCount(host->root, 0, 1), 1);
  }
}

}  // namespace
}  // namespace tooltest
