// The path hatching tool: typed vertices, the local menu and its words,
// picked graphics cut where they cross, picks through groups and
// insertions, the work-plane rule, the commit, undo and redo, Esc, and
// failed engine allocations.
#include "gauge_fixture.h"
#include "modlx/records.h"

namespace gaugetest {
namespace {

class HatchTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    if (!HasFatalFailure()) BeginHatch();
  }
  std::string UndoPrompt() {
    char t[64] = "";
    UndoEngineUndoPrompt(host->drawing, t, sizeof t);
    return t;
  }
};

TEST_F(HatchTest, ATypedTriangleClosedByTheMenuIsOneHatch) {
  DrawingSetModified(host->drawing, 0);
  const int32_t next_id = DrawingGetNextGraphicID(host->drawing);
  EXPECT_EQ(Click(0, 0), 65);
  EXPECT_EQ(Click(100, 0), 65);
  EXPECT_EQ(Click(100, 100), 65);
  EXPECT_EQ(Pieces(), (std::vector<Points>{{{0, 0}, {100, 0}, {100, 100}}}));
  EXPECT_EQ(Tool()->last_piece_mode(), 0);
  EXPECT_TRUE(Hatches().empty());
  EXPECT_EQ(Menu(0), 64);
  ASSERT_EQ(Hatches().size(), 1u);
  GraphicRecord* hatch = Hatches()[0];
  EXPECT_EQ(Beeps(), std::vector<UINT>{48});
  EXPECT_EQ(UndoPrompt(), "Hatch");
  EXPECT_EQ(DrawingGetModified(host->drawing), 1);
  EXPECT_EQ(GraphicGetID(hatch), next_id);
  EXPECT_EQ(DrawingGetNextGraphicID(host->drawing), next_id + 1);
  EXPECT_EQ(GraphicGetTextFlags(hatch) & 1, 1);
  // The tool is empty again.
  EXPECT_TRUE(Tool()->pieces().empty());
  EXPECT_EQ(Call0("EDDcancancel"), 1);
  CheckUndoRedo();
}

TEST_F(HatchTest, ClickingTheFirstVertexClosesOnlyPastTwoVertices) {
  Click(0, 0);
  Click(0, 0);
  EXPECT_TRUE(Hatches().empty());
  EXPECT_EQ(Tool()->pieces().size(), 1u);
  Click(50, 0);
  Click(50, 50);
  Click(0, 0);
  EXPECT_EQ(Hatches().size(), 1u);
  EXPECT_TRUE(Tool()->pieces().empty());
}

TEST_F(HatchTest, MenuWordsPerPathState) {
  EXPECT_EQ(MenuWords(), (std::vector<int32_t>{0x30003, 0x30004, 5}));
  Click(0, 0);
  EXPECT_EQ(MenuWords(), (std::vector<int32_t>{0x30003, 0x30004, 5}));
  Click(10, 0);
  EXPECT_EQ(MenuWords(), (std::vector<int32_t>{0x30003, 4, 5}));
  Click(10, 10);
  EXPECT_EQ(MenuWords(), (std::vector<int32_t>{3, 4, 5}));
  Menu(2);
  EXPECT_EQ(MenuWords(), (std::vector<int32_t>{3, 4, 0x80005}));
}

TEST_F(HatchTest, OneStepBack) {
  // Without pieces nothing changes.
  EXPECT_EQ(Menu(1), 65);
  EXPECT_TRUE(Tool()->pieces().empty());
  Click(0, 0);
  Click(10, 0);
  EXPECT_EQ(Menu(1), 65);
  EXPECT_EQ(Pieces(), (std::vector<Points>{{{0, 0}}}));
  qv::tools::PathPoint end;
  ASSERT_TRUE(Tool()->PathEnd(&end));
  EXPECT_EQ(end.x, 0);
  // One typed vertex: the piece goes.
  EXPECT_EQ(Menu(1), 65);
  EXPECT_TRUE(Tool()->pieces().empty());
  EXPECT_TRUE(Tool()->twins().empty());
}

TEST_F(HatchTest, EnterAndEscDropThePath) {
  Click(0, 0);
  Click(10, 0);
  Click(10, 10);
  host->Enter();
  EXPECT_TRUE(Tool()->pieces().empty());
  EXPECT_TRUE(Hatches().empty());
  Click(0, 0);
  Click(30, 0);
  Click(30, 40);
  CheckCancelLeavesFreshRender();
  EXPECT_TRUE(Tool()->pieces().empty());
  EXPECT_TRUE(Hatches().empty());
}

// Three lines crossing in a triangle (0,0), (100,0), (100,100).
class CrossingTest : public HatchTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    if (HasFatalFailure()) return;
    Poly({{-20, 0}, {120, 0}});
    Poly({{100, -20}, {100, 120}});
    Poly({{-10, -10}, {110, 110}});
    BeginHatch();
    Menu(2);
  }
};

TEST_F(CrossingTest, CrossingLinesKeepThePartsBetweenTheCrossingsAndTheClicks) {
  EXPECT_EQ(Click(50, 0), 65);
  EXPECT_EQ(Pieces(), (std::vector<Points>{{{-20, 0}, {120, 0}}}));
  EXPECT_EQ(Tool()->last_piece_mode(), 0);
  EXPECT_EQ(Click(100, 50), 65);
  EXPECT_EQ(Pieces(), (std::vector<Points>{{{-20, 0}, {100, 0}}, {{100, 0}, {100, 50}}}));
  EXPECT_EQ(Click(50, 50), 65);
  EXPECT_EQ(Pieces(), (std::vector<Points>{{{-20, 0}, {100, 0}}, {{100, 0}, {100, 100}}, {{100, 100}, {50, 50}}}));
  // The twins stay whole.
  EXPECT_EQ(qv::tools::ReadPathPoints(Tool()->twins()[1]).size(), 2u);
  EXPECT_EQ(qv::tools::ReadPathPoints(Tool()->twins()[1])[0].y, -20);
  // A click on the last piece itself cuts it there.
  EXPECT_EQ(Click(20, 20), 65);
  EXPECT_EQ(Pieces().back(), (Points{{100, 100}, {20, 20}}));
  // Past the crossing with the first line: cut at (0,0), closed by the menu.
  EXPECT_EQ(Click(30, 0), 65);
  EXPECT_EQ(Pieces()[2], (Points{{100, 100}, {0, 0}}));
  Menu(0);
  EXPECT_EQ(Hatches().size(), 1u);
  CheckUndoRedo();
}

TEST_F(CrossingTest, NoGraphicUnderThePointBeepsAndIsIgnored) {
  EXPECT_EQ(Click(300, 300), 65);
  EXPECT_EQ(Beeps(), std::vector<UINT>{48});
  EXPECT_TRUE(Tool()->pieces().empty());
  EXPECT_EQ(Boxes(), 0u);
}

TEST_F(CrossingTest, TypedVerticesThenAPickJoinTheNearerEnd) {
  Menu(2);
  Click(200, 0);
  Click(200, 50);
  Menu(2);
  // The diagonal's nearer end to the click (110,110) is joined by a line.
  Click(105, 105);
  ASSERT_EQ(Pieces().size(), 3u);
  EXPECT_EQ(Pieces()[1], (Points{{200, 50}, {110, 110}}));
  EXPECT_EQ(Tool()->last_piece_mode(), 0);
  char info[16] = "";
  GraphicGetInfoString(Tool()->pieces()[1], info, sizeof info, nullptr);
  EXPECT_STREQ(info, "Segment");
  qv::tools::PathPoint end;
  ASSERT_TRUE(Tool()->PathEnd(&end));
  EXPECT_EQ(end.x, -10);
}

TEST_F(CrossingTest, VertexModeAfterAPickedPiece) {
  Click(50, 0);
  Menu(2);
  // Not on the lone piece: it is turned towards the point and a line drawn.
  Click(150, 50);
  EXPECT_EQ(Pieces(), (std::vector<Points>{{{-20, 0}, {120, 0}}, {{120, 0}, {150, 50}}}));
  // On the line just drawn: it is cut there and a typed polyline starts.
  Click(135, 25);
  EXPECT_EQ(Pieces().size(), 3u);
  EXPECT_EQ(Pieces()[1], (Points{{120, 0}, {135, 25}}));
  EXPECT_EQ(Pieces()[2], (Points{{135, 25}}));
}

class ArcHatchTest : public HatchTest {};

TEST_F(ArcHatchTest, AnArcAndALineCutAtTheirCrossing) {
  Arc(0, 0, 50, 0, 3.14159265358979);
  Poly({{-60, 0}, {60, 0}});
  BeginHatch();
  Menu(2);
  Click(0, 50);
  Click(-20, 0);
  ASSERT_EQ(Pieces().size(), 2u);
  EXPECT_EQ(Pieces()[0], (Points{{50, 0}, {-50, 0}}));
  EXPECT_EQ(Pieces()[1], (Points{{-50, 0}, {-20, 0}}));
  Click(30, 0);
  // The second click on the line cuts it again from its joined end.
  EXPECT_EQ(Pieces()[1], (Points{{-50, 0}, {30, 0}}));
}

TEST_F(HatchTest, PicksThroughGroupsAndInsertions) {
  GraphicRecord* group = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  Poly({{0, 0}, {40, 0}}, group);
  GraphicAdd(host->root, group);
  GraphicSetTreeIDs(group, host->drawing);
  BeginHatch();
  Menu(2);
  Click(20, 0);
  ASSERT_EQ(Pieces().size(), 1u);
  EXPECT_EQ(Pieces()[0], (Points{{0, 0}, {40, 0}}));
  EXPECT_EQ(GraphicGetMatrix(Tool()->pieces()[0]), nullptr);
}

TEST_F(HatchTest, AGraphicInAnotherPlaneSetsTheWorkPlaneAtTheFirstPickOnly) {
  GraphicRecord* moved = Poly({{0, 0}, {40, 0}});
  VertexRecord* offset = VertexNewEx(10, 0, 0);
  Matrix* m = MatrixOffsetEx(nullptr, offset);
  VertexDispose(&offset);
  GraphicSetMatrix(moved, m);
  Poly({{0, 20}, {40, 20}});
  BeginHatch();
  Menu(2);
  ASSERT_EQ(DrawingGetWorkPlane(host->drawing), nullptr);
  EXPECT_EQ(Click(30, 0), 65);
  // The piece in the graphic's own coordinates, the path under its matrix.
  EXPECT_EQ(Pieces(), (std::vector<Points>{{{0, 0}, {40, 0}}}));
  EXPECT_EQ(GraphicGetMatrix(Tool()->pieces()[0]), nullptr);
  EXPECT_EQ(MatrixEqual(GraphicGetMatrix(Tool()->temp_graphic()), m), 1);
  EXPECT_NE(DrawingGetWorkPlane(host->drawing), nullptr);
  EXPECT_EQ(MatrixEqual(WorkPlaneGetMatrix(host->drawing), m), 1);
  // A later graphic of another plane: a beep, and the path stays.
  ClearRecorded();
  EXPECT_EQ(Click(20, 20), 65);
  EXPECT_EQ(Beeps(), std::vector<UINT>{48});
  EXPECT_EQ(Tool()->pieces().size(), 1u);
  MatrixDispose(&m);
}

TEST_F(HatchTest, EveryAllocationFailedInTurn) {
  const int64_t before = MODLXTestLiveBlocks();
  for (int32_t n = 1; n <= 40; ++n) {
    host->Cancel();
    Click(0, 0);
    Click(100, 0);
    MODLXTestFailAllocation(n);
    const int32_t r = Click(100, 100);
    Menu(0);
    MODLXTestFailAllocation(0);
    EXPECT_TRUE(r == 65 || r == 0xC000 || r == 1) << n << " " << r;
    host->failed = false;
    // What was committed goes, with its undo record.
    UndoEngineClear(host->drawing);
    for (GraphicRecord* g : Graphics()) GraphicDispose(&g);
  }
  host->End();
  EXPECT_LE(MODLXTestLiveBlocks(), before);
}

}  // namespace
}  // namespace gaugetest
