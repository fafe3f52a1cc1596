// The spline, Bezier and sketch tools: $SPLINETYPE written once per tool and
// followed when changed elsewhere (values outside the two tools ignored),
// the plain rubber band and the curve figure from the second point, One
// Step Back with the curve's handles, the sketch's samples, undo and Esc.
#include "graphic_dragger.h"
#include "twin_fixture.h"

namespace tooltest {
namespace {

constexpr uint16_t kSplineType = 20646;

class Curve : public TwinTest {
 protected:
  GraphicRecord* Band() { return static_cast<qv::tools::CGraphicDragger*>(host->dragger)->temp_graphic(); }
  // The tool id the host holds for the running tool (it follows 4525/7).
  int32_t ToolId() { return host->active_tool_id; }
};

TEST_F(Curve, FirstResetWritesTheTypeOncePerTool) {
  SetVar(kSplineType, 0);
  EXPECT_EQ(StartTool(9), 82);
  EXPECT_EQ(Var(kSplineType), 1);
  StartTool(8);
  EXPECT_EQ(Var(kSplineType), 0);
  // The commits' resets write nothing more.
  MODLXSetGlobalNotify(0);
  SetVar(kSplineType, 1);
  MODLXSetGlobalNotify(1);
  host->Point(0, 0);
  host->Point(10, 0);
  host->Enter();
  EXPECT_EQ(Var(kSplineType), 1);
  EXPECT_EQ(Call1("EDDreset", 0) & 0xC000, 0);
  EXPECT_EQ(Var(kSplineType), 1);
}

TEST_F(Curve, OutsideChangeSwitchesTheTool) {
  StartTool(8);
  host->log.clear();
  SetVar(kSplineType, 1);
  EXPECT_EQ(Switches(), (std::vector<std::pair<int32_t, int32_t>>{{1008, 1009}}));
  EXPECT_EQ(ToolId(), 1009);
  host->Point(0, 0);
  host->Point(10, 0);
  host->Point(20, 5);
  host->Enter();
  EXPECT_EQ(UndoTitle(), "Bezier");
  SetVar(kSplineType, 0);
  EXPECT_EQ(ToolId(), 1008);
  // A drawing may hold any integer: values naming no tool switch nothing.
  host->log.clear();
  for (int32_t v : {2, -1, 70000, 9}) SetVar(kSplineType, v);
  EXPECT_TRUE(Switches().empty());
  EXPECT_EQ(ToolId(), 1008);
}

TEST_F(Curve, ChangeBeforeTheToolsOwnWriteIsIgnored) { ExpectChangeBeforeOwnWriteIgnored(8, kSplineType, 1); }

TEST_F(Curve, PlainBandAndCurveFigureFromTheSecondPoint) {
  StartTool(9);
  EXPECT_EQ(Call0("EDDGetRegenMethod"), Regen("QVW30CURVE"));
  EXPECT_EQ(host->Point(5, 5), 0x1040);
  host->Drag(15, 25);
  ASSERT_NE(Band(), nullptr);
  EXPECT_EQ(GraphicGetRegenMethod(Band()), 0);
  EXPECT_EQ(Vertices(Band()), (Points{{5, 5}, {15, 25}}));
  EXPECT_EQ(host->Point(15, 25), 0x1040);
  GraphicRecord* figure = Added();
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(GraphicGetRegenMethod(figure), Regen("QVW30CURVE"));
  EXPECT_EQ(UndoTitle(), "Bezier");
  host->Point(30, 25);
  host->Drag(40, 5);
  EXPECT_EQ(GraphicGetRegenMethod(Band()), 0);
  EXPECT_EQ(Vertices(Band()), (Points{{30, 25}, {40, 5}}));
  host->UpdateWindow();
  EXPECT_EQ(Vertices(figure), (Points{{5, 5}, {15, 25}, {30, 25}}));
  EXPECT_FALSE(Vertices(figure, true).empty());  // the Bezier's handles
  // One Step Back takes the last control point and the handles before it.
  EXPECT_EQ(host->ChooseMenu(2, 3), 0x1041);
  EXPECT_EQ(Vertices(figure), (Points{{5, 5}, {15, 25}}));
  EXPECT_EQ(GraphicVertexCount(figure, 0, 0xFFFF), 4);  // knot, 2 handles, knot
  host->Point(40, 5);
  EXPECT_EQ(host->Enter(), 82);
  EXPECT_EQ(Vertices(figure), (Points{{5, 5}, {15, 25}, {40, 5}}));  // the repeated last point merged
  CheckUndoRedo();
  EXPECT_EQ(Call1("EDDgetHelpID", 0), 29302);
}

TEST_F(Curve, CloseGivesTheClosedFlagAndEscLeavesAFreshRender) {
  StartTool(8);
  host->Point(0, 0);
  host->Point(20, 0);
  host->Point(20, 20);
  GraphicRecord* figure = Added();
  EXPECT_EQ(Call0("EDDgetHelpID"), 29303);
  EXPECT_EQ(host->ChooseMenu(0, 1) & 4, 4);
  EXPECT_EQ(GraphicGetClosed(figure), 1);
  EXPECT_EQ(UndoTitle(), "Spline");
  for (int32_t points = 0; points < 4; ++points) {
    SCOPED_TRACE(points);
    for (int32_t k = 0; k < points; ++k) host->Point(30 + 5 * k, 10 * (k % 2));
    host->Drag(50, 40);
    CheckCancelLeavesFreshRender();
  }
}

class Sketch : public TwinTest {};

TEST_F(Sketch, PressAndReleaseWithoutMovingCommitTwoVertices) {
  EXPECT_EQ(StartTool(10), 4);
  EXPECT_EQ(Call0("EDDcandragdepressed"), 1);
  EXPECT_EQ(Call0("EDDcanhavelocalmenu"), 0);
  EXPECT_EQ(Call0("EDDvarnumber"), 0);
  EXPECT_EQ(Call0("EDDgetpromptID"), 412);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29306);
  EXPECT_EQ(Call0("EDDonenter"), 0x4000);
  EXPECT_EQ(host->Point(3, 4), 1);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29307);
  EXPECT_EQ(host->Point(3, 4), 1);  // the reset's answer
  GraphicRecord* g = LastGraphic();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GraphicGetRegenMethod(g), 0);
  EXPECT_EQ(Vertices(g), (Points{{3, 4}, {3, 4}}));
  EXPECT_EQ(UndoTitle(), "Sketch");
  CheckUndoRedo();
}

TEST_F(Sketch, SamplesEveryNewPositionOnly) {
  StartTool(10);
  host->Drag(1, 1, 1);  // before the press: nothing
  host->Point(0, 0);
  for (auto p : Points{{1, 1}, {1, 1}, {2, 3}, {2, 3}, {2 + 1e-14, 3}, {4, 2}}) EXPECT_EQ(host->Drag(p.first, p.second, 1), 1);
  EXPECT_EQ(host->Point(5, 0), 1);
  EXPECT_EQ(Vertices(LastGraphic()), (Points{{0, 0}, {1, 1}, {2, 3}, {4, 2}, {5, 0}}));
  // The next sketch starts afresh.
  host->Point(10, 10);
  host->Drag(11, 10, 1);
  host->Point(12, 10);
  EXPECT_EQ(Vertices(LastGraphic()), (Points{{10, 10}, {11, 10}, {12, 10}}));
  EXPECT_EQ(Graphics().size(), 2u);
}

TEST_F(Sketch, EscMidSketchLeavesAFreshRender) {
  StartTool(10);
  host->Point(10, 10);
  for (int k = 1; k < 20; ++k) host->Drag(10 + k, 10 + (k * k) % 7, 1);
  host->UpdateWindow();
  host->Drag(35, 20, 1);
  CheckCancelLeavesFreshRender();
  EXPECT_TRUE(Graphics().empty());
  // The segments drawn per sample leave no engine blocks behind.
  const int64_t before = MODLXTestLiveBlocks();
  host->Point(10, 10);
  for (int k = 1; k < 50; ++k) host->Drag(10 + k * 0.5, 10, 1);
  host->Cancel();
  EXPECT_EQ(MODLXTestLiveBlocks(), before);
}

}  // namespace
}  // namespace tooltest
