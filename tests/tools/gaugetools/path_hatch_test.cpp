// The path hatching tool: typed vertices, the local menu and its words,
// picked graphics cut where they cross, picks through groups and
// insertions, the work-plane rule, the commit, undo and redo, Esc, and
// failed engine allocations.
#include "gauge_fixture.h"
#include "modlx/records.h"
#include "utilities.h"

#include <numbers>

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

// A polyline lifted between its runs: a click takes the run holding the
// point, the one after the lift from the vertex where the pen comes down
// again.
TEST_F(HatchTest, APolylineLiftedBetweenRunsGivesTheRunAtThePoint) {
  GraphicRecord* g = Poly({{0, 0}, {40, 0}, {0, 20}, {40, 20}, {40, 40}});
  prVertexSetSomeFlags(GraphicVertexAt(g, 2), 0, 0x1);
  const struct {
    double x, y;
    Points run;
  } cases[] = {
      {20, 0, {{0, 0}, {40, 0}}},
      {20, 20, {{0, 20}, {40, 20}, {40, 40}}},
      {40, 30, {{0, 20}, {40, 20}, {40, 40}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x + 100 * c.y);
    host->Cancel();
    Menu(2);
    ClearRecorded();
    Click(c.x, c.y);
    EXPECT_TRUE(Beeps().empty());
    ASSERT_EQ(Pieces().size(), 1u);
    EXPECT_EQ(Pieces()[0], c.run);
    Menu(2);
  }
}

// Blocks of the drawing inserted into its root.
class BlockPickTest : public HatchTest {
 protected:
  void SetUp() override { GaugeTest::SetUp(); }
  uint16_t Block(const char* name, GraphicRecord* graphic) {
    return BlocksAddBlock(BlocksFromDrawing(host->drawing), name, graphic);
  }
  GraphicRecord* Insert(uint16_t id, const Matrix* m, GraphicRecord* parent = nullptr) {
    GraphicRecord* ins = GraphicNewEx(host->app, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
    InsertSetData(ins, BlocksFromDrawing(host->drawing), id, m);
    GraphicAdd(parent ? parent : host->root, ins);
    if (!parent) GraphicSetTreeIDs(ins, host->drawing);
    return ins;
  }
  // A group in the root: the block inserted under the matrix, then the line.
  GraphicRecord* InsertionThenLine(uint16_t id, Matrix* m, const Points& line) {
    GraphicRecord* group = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    Insert(id, m, group);
    MatrixDispose(&m);
    Poly(line, group);
    GraphicAdd(host->root, group);
    GraphicSetTreeIDs(group, host->drawing);
    BeginHatch();
    Menu(2);
    return group;
  }
  // The graphic the engine's own pick reports at the point.
  GraphicRecord* EngineHit(double x, double y) {
    VertexRecord* at = VertexNewEx(x, y, 0);
    VertexRecord* out = VertexNewEx(0, 0, 0);
    GraphicRecord* hit = nullptr;
    GraphicGetDistanceEx2(host->root, at, nullptr, out, nullptr, &hit, qv::tools::GetPickAperture(host->drawing), 3587, 0, 0);
    VertexDispose(&at);
    VertexDispose(&out);
    return hit;
  }
};

// The engine's pick reports vertex graphics and arcs only, so insertions are
// reached inside a picked group: the group is hit through its own line and
// searched child by child, the insertion before the line.
TEST_F(BlockPickTest, AnInsertionsRunIsTakenUnderItsMatrixAndItsGroupsMatrix) {
  // In the block a group moved by (10, 0) holds the line (0,0)-(40,0); the
  // insertion turns it a quarter about the origin and moves it by (100, 50):
  // (100,60)-(100,100).  The picked group's own line runs over (100,0)-(100,200).
  GraphicRecord* block = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* inner = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* line = Poly({{0, 0}, {40, 0}}, inner);
  VertexRecord* by = VertexNewEx(10, 0, 0);
  Matrix* gm = MatrixOffsetEx(nullptr, by);
  GraphicSetMatrix(inner, gm);
  MatrixDispose(&gm);
  GraphicAdd(block, inner);
  const uint16_t id = Block("TURNED", block);
  Matrix* turn = MatrixRotateZEx(nullptr, std::numbers::pi / 2, nullptr);
  VertexSet(by, 100, 50, 0);
  Matrix* m = MatrixOffsetEx(turn, by);
  VertexDispose(&by);
  MatrixDispose(&turn);
  GraphicRecord* group = InsertionThenLine(id, m, {{100, 0}, {100, 200}});
  ASSERT_EQ(EngineHit(100, 80), group);
  EXPECT_EQ(Click(100, 80), 65);
  EXPECT_TRUE(Beeps().empty());
  ASSERT_EQ(Pieces(), (std::vector<Points>{{{100, 60}, {100, 100}}}));
  EXPECT_EQ(GraphicGetMatrix(Tool()->pieces()[0]), nullptr);
  EXPECT_EQ(GraphicGetMatrix(Tool()->temp_graphic()), nullptr);
  EXPECT_EQ(DrawingGetWorkPlane(host->drawing), nullptr);
  // The block's own line is left as it was.
  EXPECT_EQ(qv::tools::ReadPathPoints(line).back().x, 40);
  // Off the inserted line the group's own line is taken.
  Menu(1);
  EXPECT_EQ(Click(100, 150), 65);
  EXPECT_EQ(Pieces(), (std::vector<Points>{{{100, 0}, {100, 200}}}));
}

TEST_F(BlockPickTest, ABlockInsertingItselfIsSearchedOnce) {
  // The block's first child inserts the block again, 30 units up; its line
  // (0,0)-(40,0) is inserted at (200, 10), off the group's line y = 0.
  GraphicRecord* block = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  const uint16_t id = Block("LOOP", block);
  VertexRecord* by = VertexNewEx(0, 30, 0);
  Matrix* up = MatrixOffsetEx(nullptr, by);
  GraphicRecord* self = Insert(id, up, block);
  prGraphicSetFlags(self, prGraphicGetFlags(self) | GRAPHIC_GENERATED);
  MatrixDispose(&up);
  Poly({{0, 0}, {40, 0}}, block);
  VertexSet(by, 200, 10, 0);
  Matrix* m = MatrixOffsetEx(nullptr, by);
  VertexDispose(&by);
  GraphicRecord* group = InsertionThenLine(id, m, {{150, 0}, {300, 0}});
  ASSERT_EQ(EngineHit(220, 0), group);
  EXPECT_EQ(Click(220, 0), 65);
  EXPECT_TRUE(Beeps().empty());
  EXPECT_EQ(Pieces(), (std::vector<Points>{{{150, 0}, {300, 0}}}));
}

TEST_F(BlockPickTest, AGroupOfTextsIsAMiss) {
  // Two texts and the point the pick finds the group by.
  GraphicRecord* group = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* at = VertexNewEx(0, 0, 0);
  for (double y : {0.0, 20.0}) {
    GraphicRecord* t = GraphicNewEx(host->app, 0xFFFF, GRAPHIC_KIND_TEXT, nullptr, 1);
    GraphicAdd(group, t);
    VertexSet(at, 300, y, 0);
    TextSetVWHAEx(t, at, 0, 10, 0, "ABCD", 0);
    TextUpdate(t);
  }
  VertexDispose(&at);
  Poly({{305, 5}}, group);
  GraphicAdd(host->root, group);
  GraphicSetTreeIDs(group, host->drawing);
  Poly({{0, 0}, {40, 0}});
  BeginHatch();
  Menu(2);
  ASSERT_EQ(EngineHit(305, 5), group);
  EXPECT_EQ(Click(305, 5), 65);
  EXPECT_EQ(Beeps(), std::vector<UINT>{48});
  EXPECT_EQ(Boxes(), 0u);
  EXPECT_TRUE(Tool()->pieces().empty());
  // The path starts afresh at the next graphic.
  EXPECT_EQ(Click(20, 0), 65);
  EXPECT_EQ(Pieces(), (std::vector<Points>{{{0, 0}, {40, 0}}}));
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

// In entity mode the copies of the picked run and of its twin fail like
// any other allocation: the engine failure answered, nothing left behind.
TEST_F(HatchTest, EveryAllocationOfAPickFailedInTurn) {
  Poly({{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}});
  const int64_t before = MODLXTestLiveBlocks();
  int64_t settled = -1;
  int32_t failed = 0;
  for (int32_t n = 1; n <= 40; ++n) {
    host->Cancel();
    // Each round starts from the same blocks.
    if (settled < 0) settled = MODLXTestLiveBlocks();
    EXPECT_EQ(MODLXTestLiveBlocks(), settled) << n;
    Menu(2);
    MODLXTestFailAllocation(n);
    const int32_t r = Click(20, 0);
    MODLXTestFailAllocation(0);
    // 1: the point itself could not be handed over.
    EXPECT_TRUE(r == 65 || r == 0xC000 || r == 1) << n << " " << r;
    if (r == 0xC000) ++failed;
    if (r == 65) {
      EXPECT_EQ(Pieces().size(), 1u) << n;
    }
    host->failed = false;
    Menu(2);
  }
  EXPECT_GE(failed, 10);
  host->End();
  EXPECT_LE(MODLXTestLiveBlocks(), before);
}

}  // namespace
}  // namespace gaugetest
