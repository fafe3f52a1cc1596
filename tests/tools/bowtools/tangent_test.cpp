// The tangent circles and arcs end to end: the pick (a miss beeps), a click
// on the line, the resize and position steps on bounded and unlimited
// lines, inside and outside tangency to an arc, Enter before the angles.
#include "bow_fixture.h"
#include "geometry.h"
#include "tangent_tools.h"
#include "win/ui.h"

namespace tooltest {
namespace {

using namespace qv::tools;

class TangentTest : public BowTest {
 public:
  std::pair<double, double> Centre() {
    VertexRecord* c = ArcGetCenter(Temp());
    return {VertexGetX(c), VertexGetY(c)};
  }
};

TEST_F(TangentTest, AMissBeepsAndKeepsStepZero) {
  AddLine(false);
  AddCircle(60, 40, 5);
  for (int32_t tool : {3, 2, 9, 8}) {
    StartTool(tool);
    qv::win::ClearRecorded();
    const std::string before = host->Dump();
    EXPECT_EQ(Click(20, 45), 1) << tool;
    EXPECT_EQ(Step(), 0) << tool;
    EXPECT_EQ(qv::win::RecordedBeeps(), (std::vector<UINT>{MB_ICONEXCLAMATION})) << tool;
    EXPECT_EQ(host->Dump(), before) << tool;
    ExpectFreshRender();
    host->End();
  }
}

TEST_F(TangentTest, ClickOnTheLineThenResize) {
  AddLine(false);
  StartTool(3);
  EXPECT_EQ(Call0("EDDwantsnextpointfiltered"), 0);
  EXPECT_EQ(Click(20, 10), 1);
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(Call0("EDDwantsnextpointfiltered"), 1);
  auto* t = Tool<CCircleTanToLineDragger>();
  EXPECT_EQ(t->radius(), 0);
  EXPECT_EQ(host->Drag(22, 16), 5);
  EXPECT_DOUBLE_EQ(t->radius(), 6);
  EXPECT_EQ(Centre(), (std::pair<double, double>{20, 16}));
  EXPECT_EQ(host->Drag(22, 4), 5);
  EXPECT_EQ(Centre(), (std::pair<double, double>{20, 4}));
}

TEST_F(TangentTest, LockedRadiusOnlyFlipsTheSide) {
  AddLine(false);
  StartTool(3);
  EXPECT_EQ(host->Type(500, Len(3).c_str()), 4);
  host->Lock(500, 1);
  Click(20, 10.5);
  auto* t = Tool<CCircleTanToLineDragger>();
  EXPECT_DOUBLE_EQ(t->radius(), 3);
  EXPECT_EQ(Centre(), (std::pair<double, double>{20, 13}));
  host->Drag(20, 30);
  EXPECT_EQ(Centre(), (std::pair<double, double>{20, 13}));
  host->Drag(20, 2);
  EXPECT_EQ(Centre(), (std::pair<double, double>{20, 7}));
  Click(20, 2);
  // The position step keeps the radius.
  host->Drag(30, 0);
  EXPECT_EQ(Centre(), (std::pair<double, double>{30, 7}));
  EXPECT_DOUBLE_EQ(t->radius(), 3);
}

TEST_F(TangentTest, PositionStopsAtTheEndOfABoundedSegment) {
  for (bool unlimited : {false, true}) {
    GraphicRecord* line = AddLine(unlimited);
    StartTool(3);
    Click(20, 10.2);
    Click(20, 15);
    EXPECT_EQ(Tool<CCircleTanToLineDragger>()->unlimited(), unlimited);
    host->Drag(60, 20);
    EXPECT_NEAR(Centre().first, unlimited ? 60 : 40, 1e-9) << unlimited;
    host->Drag(-5, 20);
    EXPECT_NEAR(Centre().first, unlimited ? -5 : 0, 1e-9) << unlimited;
    const int32_t r = Click(-5, 20);
    EXPECT_EQ(r & 0x1000, 0x1000);
    EXPECT_EQ(GraphicGetClosed(Added()), 0);  // a tangent circle carries no closed flag
    EXPECT_NE(host->Dump().find("undo \"Circle Tan to Line\""), std::string::npos);
    CheckUndoRedo();
    host->End();
    GraphicDispose(&line);
  }
}

// A cursor on the line itself keeps the centre on the side of +(A, B).
TEST_F(TangentTest, CursorOnTheLineKeepsTheNormalsSide) {
  AddLine(false);
  StartTool(3);
  Click(20, 9.8);
  Click(20, 5);
  host->Drag(25, 10);
  VertexRecord* p = VertexNewEx(0, 10, 0);
  VertexRecord* q = VertexNewEx(40, 10, 0);
  double a = 0, b = 0, c = 0;
  ASSERT_TRUE(LineCoefficients(p, q, &a, &b, &c));
  VertexDispose(&p);
  VertexDispose(&q);
  const double n = std::hypot(a, b);
  EXPECT_NEAR(Centre().second, 10 + 5 * b / n, 1e-9);
}

TEST_F(TangentTest, CrossingTheArcSwitchesTangency) {
  AddCircle(40, 30, 10);
  StartTool(2);
  EXPECT_EQ(Click(50.3, 30), 1);
  EXPECT_EQ(Call0("EDDcandragdepressed"), 1);
  host->Drag(54, 30);
  Click(54, 30);
  auto* t = Tool<CCircleTanToArcDragger>();
  EXPECT_NEAR(t->radius(), 4, 1e-9);
  EXPECT_EQ(Step(), 2);
  EXPECT_NE(Call0("EDDgetORTHOOrigin"), 0);
  // Outside: centres 14 from the arc's centre; inside: 6.
  host->Drag(40, 48);
  auto [x, y] = Centre();
  EXPECT_NEAR(std::hypot(x - 40, y - 30), 14, 1e-6);
  host->Drag(40, 35);
  std::tie(x, y) = Centre();
  EXPECT_NEAR(std::hypot(x - 40, y - 30), 6, 1e-6);
  EXPECT_GT(y, 30);
  Click(40, 35);
  ASSERT_NE(Added(), nullptr);
  EXPECT_NE(host->Dump().find("undo \"Circle Tan to Arc\""), std::string::npos);
  CheckUndoRedo();
}

TEST_F(TangentTest, TypedRadiusKeepsTheTangencyPoint) {
  AddLine(false);
  StartTool(3);
  EXPECT_EQ(host->Type(500, "0"), 0);
  Click(20, 10.2);
  host->Drag(20, 16);
  ASSERT_EQ(Tool<CCircleTanToLineDragger>()->radius(), 6);
  EXPECT_EQ(host->Type(500, Len(6).c_str()), 0);  // unchanged
  EXPECT_EQ(host->Type(500, Len(2).c_str()), 4);
  EXPECT_EQ(Centre(), (std::pair<double, double>{20, 12}));
  EXPECT_EQ(host->Type(501, Len(-1).c_str()), 0);
  EXPECT_EQ(host->Type(501, Len(20).c_str()), 4);
  EXPECT_NEAR(Centre().second, 10 + 20 / (2 * kPi), 1e-9);
}

// The arc tools: Enter before the end-angle step commits the full circle;
// the end angle makes the arc, which is not marked closed.
TEST_F(TangentTest, ArcsOnLinesAndArcs) {
  AddLine(false);
  AddCircle(60, 40, 5);
  for (int32_t tool : {9, 8}) {
    StartTool(tool);
    const double px = tool == 9 ? 20 : 65.2, py = tool == 9 ? 10.2 : 40;
    const double rx = tool == 9 ? 20 : 68, ry = tool == 9 ? 14 : 40;
    Click(px, py);
    Click(rx, ry);
    EXPECT_EQ(Click(rx, ry), 0x1000) << tool;
    ASSERT_EQ(Step(), 3) << tool;
    const int32_t r = host->Enter();
    EXPECT_EQ(r & 0xC000, 0) << tool;
    ASSERT_NE(Added(), nullptr) << tool;
    EXPECT_NEAR(VertexGetX(GraphicVertexAt(Added(), 1)), VertexGetX(GraphicVertexAt(Added(), 2)), 1e-9) << tool;
    ExpectFreshRender();
    CheckUndoRedo();
    // Now the arc: start at 0, end at 90 degrees around the new centre.
    Click(px, py);
    Click(rx, ry);
    Click(rx, ry);
    const auto [cx, cy] = Centre();
    Click(cx + 5, cy);
    Click(cx, cy + 5);
    GraphicRecord* g = Added();
    EXPECT_EQ(GraphicGetClosed(g), 0) << tool;
    const double sweep = std::fmod(ArcGetEnd(g) - ArcGetStart(g) + 4 * kPi, 2 * kPi);
    EXPECT_NEAR(sweep, kPi / 2, 1e-9) << tool;
    EXPECT_NE(host->Dump().find(tool == 9 ? "undo \"Arc Tan to Line\"" : "undo \"Arc Tan to Arc\""),
              std::string::npos);
    CheckUndoRedo();
    host->End();
  }
}

}  // namespace
}  // namespace tooltest
