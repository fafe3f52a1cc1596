// The hatch boundary wizard: pieces joined at shared end points, arcs as
// chords, open chains closed by their nearest ends, pieces of one graphic
// bridged, nested boundaries, existing hatches without their generated
// children, and the overflow that leaves the target alone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "drafting_fixture.h"
#include "modlx/arc.h"

namespace {

using geomtest::Pt;

// Feeds graphics to the hatch boundary wizard and checks the polyline it appends to a target. The
// fixture makes an empty closed target for each test; Boundary then creates a wizard on it, adds
// the picked graphics in order, finishes and reads the target's vertices back. A pen-up vertex
// marks where a sub-boundary starts, or the return to the target's first vertex, so the tests
// compare vertex counts and pen-up positions. The target keeps what earlier runs appended, so
// tables of cases renew it between runs.
constexpr double kPi = 3.14159265358979323846;

class HatchWizardTest : public geomtest::DraftingTest {
 protected:
  void SetUp() override {
    DraftingTest::SetUp();
    NewTarget();
  }
  // The target is not among the graphics passed to Keep, so it is disposed of here, before the
  // base class disposes of the application and compares the count of live blocks.
  void TearDown() override {
    GraphicDispose(&target_);
    DraftingTest::TearDown();
  }
  // Disposing first lets a test call this again for a fresh target; on the first call from SetUp
  // the pointer is still null.
  void NewTarget() {
    GraphicDispose(&target_);
    target_ = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
    GraphicSetClosed(target_, 1);
  }
  // Unit segments laid end to end along the x axis: n pieces share their inner ends and so have n
  // + 1 distinct points.
  std::vector<GraphicRecord*> Lines(int n) {
    std::vector<GraphicRecord*> lines;
    for (int i = 0; i < n; ++i) lines.push_back(Polyline({{double(i), 0}, {double(i + 1), 0}}));
    return lines;
  }
  // Runs the wizard over the graphics into the target.
  std::vector<V> Boundary(const std::vector<GraphicRecord*>& picked) {
    HatchWizardRecord* w = HatchWizardNew(target_, nullptr, 1000);
    EXPECT_NE(w, nullptr);
    for (GraphicRecord* g : picked) HatchWizardAddGraphic(w, g, nullptr);
    // Finishing takes the address of the handle and must leave it null. The picked graphics stay
    // with the fixture, which disposes of them in TearDown.
    HatchWizardFinish(&w);
    EXPECT_EQ(w, nullptr);
    return Vertices(target_);
  }
  // For a full circle the start and end angles are ignored.
  GraphicRecord* Arc(double r, double start, double end, bool full = false) {
    GraphicRecord* g = Keep(GraphicNewEx(nullptr, -1, GRAPHIC_KIND_ARC, nullptr, 1));
    if (full)
      ArcSetXYR(g, 0, 0, 0, r);
    else
      ArcSetXYRSE(g, 0, 0, 0, r, start, end);
    ArcUpdate(g);
    return g;
  }
  // The indices of the pen-up vertices.
  static std::vector<size_t> PenUps(const std::vector<V>& v) {
    std::vector<size_t> out;
    for (size_t i = 0; i < v.size(); ++i)
      if (!(v[i].flags & VERTEX_PEN_DOWN)) out.push_back(i);
    return out;
  }
  // Compares position alone. Flags are left out because a return to the first vertex can be pen up
  // or pen down.
  static bool Same(const V& a, const V& b) { return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9; }

  GraphicRecord* target_ = nullptr;
};

TEST_F(HatchWizardTest, FourLinesOfASquareGiveOneChain) {
  // The second and fourth lines run against the direction of the chain, so the wizard has to turn
  // pieces round to join them. Four corners plus the repeated first one make 5 vertices.
  const std::vector<V> v = Boundary({Polyline({{0, 0}, {4, 0}}), Polyline({{4, 4}, {4, 0}}),
                                     Polyline({{4, 4}, {0, 4}}), Polyline({{0, 0}, {0, 4}})});
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(PenUps(v), std::vector<size_t>{0});
  EXPECT_TRUE(Same(v.front(), v.back()));
  for (const V& x : v) EXPECT_EQ(x.flags & 0xF0, 0xF0u);
}

TEST_F(HatchWizardTest, ArcsGiveThreeDegreeChords) {
  struct Case {
    const char* what;
    bool full;
    double end;
    size_t vertices;  // chords + 1, and one more when closed by its own ends
  } cases[] = {{"full circle", true, 0, 122}, {"quarter", false, kPi / 2, 33}, {"half", false, kPi, 63}};
  // The counts fit one chord more than the sweep divided by three degrees. A quarter has 90 / 3 +
  // 1 = 31 chords and 32 points, and the closing vertex makes 33; a half has 61 chords, 62 points
  // and 63 vertices. A full circle has 121 chords and 122 points, whose ends already meet.
  for (const Case& c : cases) {
    NewTarget();
    const std::vector<V> v = Boundary({Arc(5, 0, c.end, c.full)});
    ASSERT_EQ(v.size(), c.vertices) << c.what;
    EXPECT_EQ(PenUps(v), std::vector<size_t>{0}) << c.what;
    EXPECT_TRUE(Same(v.front(), v.back())) << c.what;
    for (const V& x : v) EXPECT_NEAR(std::hypot(x.x, x.y), 5, 1e-9) << c.what;
  }
}

TEST_F(HatchWizardTest, ArcAndItsChordCloseEachOther) {
  // A lone quarter arc also gives 33 vertices, because the chord covers the same stretch that
  // closing by its own ends would add.
  const std::vector<V> v = Boundary({Arc(5, 0, kPi / 2), Polyline({{0, 5}, {5, 0}})});
  ASSERT_EQ(v.size(), 33u);  // 32 arc points and the chord's far end, shared once
  EXPECT_EQ(PenUps(v), std::vector<size_t>{0});
  EXPECT_TRUE(Same(v.front(), v.back()));
}

TEST_F(HatchWizardTest, OpenPolylineIsClosedByItsOwnEnds) {
  const std::vector<V> v = Boundary({Polyline({{0, 0}, {4, 0}, {4, 3}})});
  ASSERT_EQ(v.size(), 4u);
  EXPECT_TRUE(Same(v[3], v[0]));
  EXPECT_EQ(PenUps(v), std::vector<size_t>{0});
}

TEST_F(HatchWizardTest, ClosedPolylineWithoutItsLastPointIsClosed) {
  const std::vector<V> v = Boundary({Polyline({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true)});
  ASSERT_EQ(v.size(), 5u);
  EXPECT_TRUE(Same(v[4], v[0]));
}

TEST_F(HatchWizardTest, PiecesOfOneGraphicAreBridged) {
  // A pen-up move between two strokes: the strokes are bridged by a
  // straight segment, then the chain is closed by its ends.
  GraphicRecord* g = Polyline({{0, 0}, {4, 0}});
  // AddPoints gives its first vertex the pen-up flags, so a second call on the same graphic begins
  // a new stroke.
  AddPoints(g, {{4, 3}, {0, 3}});
  const std::vector<V> v = Boundary({g});
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[2].x, 4);
  EXPECT_EQ(v[2].y, 3);
  EXPECT_TRUE(Same(v[4], v[0]));
  EXPECT_EQ(PenUps(v), std::vector<size_t>{0});
}

TEST_F(HatchWizardTest, ClosedGraphicLinksItsLastPieceToItsFirst) {
  // Two strokes of one closed graphic: the link from the last stroke's end
  // back to the first stroke's start is bridged first, so the chain starts
  // at the second stroke.
  GraphicRecord* g = Polyline({{0, 0}, {10, 0}}, true);
  AddPoints(g, {{10, 5}, {0, 5}});
  // The expected order is (10, 5), (0, 5), (0, 0), (10, 0) and back to (10, 5). Without the closed
  // flag the previous test shows the chain starting at the first stroke.
  const std::vector<V> v = Boundary({g});
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[0].x, 10);
  EXPECT_EQ(v[0].y, 5);
  EXPECT_EQ(v[2].x, 0);
  EXPECT_EQ(v[2].y, 0);
  EXPECT_TRUE(Same(v[4], v[0]));
}

TEST_F(HatchWizardTest, NestedRectanglesGiveTwoSubBoundaries) {
  const std::vector<V> v = Boundary({Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}),
                                     Polyline({{3, 3}, {6, 3}, {6, 6}, {3, 6}, {3, 3}})});
  // Each rectangle brings 5 vertices, and the return to the start adds one.
  ASSERT_EQ(v.size(), 11u);
  EXPECT_EQ(PenUps(v), (std::vector<size_t>{0, 5, 10}));
  EXPECT_EQ(v[5].x, 3);
  EXPECT_TRUE(Same(v[10], v[0]));  // back to the target's first vertex, pen up
}

TEST_F(HatchWizardTest, ExistingHatchSkipsItsGeneratedChildren) {
  BindDraftingKinds();
  const int32_t brush = RegenMethodFromName(app_, "QVW25Brush");
  const int32_t other = RegenMethodFromName(app_, "QVW25OtherKind");
  struct Case {
    const char* what;
    int32_t method;
    int16_t style;
    size_t vertices;
  } cases[] = {{"hatch", brush, 1, 5}, {"other kind", other, 1, 9}, {"no brush style", brush, 0, 9}};
  // The square gives 4 corners and a closing vertex, 5 in all. If the generated child is taken
  // too, it adds 3 + 1 and the count is 9. Leaving it out needs both the brush method and a brush
  // style other than 0, so the last two cases each break one condition.
  for (const Case& c : cases) {
    NewTarget();
    GraphicRecord* hatch = Polyline({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
    GraphicRecord* generated = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
    AddPoints(generated, {{20, 0}, {24, 0}});
    prGraphicSetFlags(generated, prGraphicGetFlags(generated) | GRAPHIC_GENERATED);
    GraphicAdd(hatch, generated);
    GraphicSetRegenMethod(hatch, c.method);
    GraphicSetBrushStyle(hatch, c.style);
    ASSERT_EQ(GraphicGetBrushStyle(hatch), c.style);
    // The generated line closes into 3 vertices, plus a pen-up return.
    EXPECT_EQ(Boundary({hatch}).size(), c.vertices) << c.what;
  }
}

TEST_F(HatchWizardTest, NineHundredNinetyNinePiecesFit) {
  AddPoints(target_, {{-5, -5}});
  // One chain of 1000 points closed by its ends, then back to the
  // target's first vertex.
  EXPECT_EQ(Boundary(Lines(999)).size(), 1u + 1001 + 1);
}

TEST_F(HatchWizardTest, ThousandthPieceOverflowsAndLeavesTheTarget) {
  AddPoints(target_, {{-5, -5}});
  const std::vector<V> v = Boundary(Lines(1000));
  // An overflow drops the whole boundary instead of appending the pieces that did fit.
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].x, -5);
}

TEST_F(HatchWizardTest, BlockContentsThroughTheInsertionThenTheMatrix) {
  DrawingRecord* drawing = AppDrawingNewEx(app_, 0, nullptr, nullptr);
  ASSERT_NE(drawing, nullptr);
  GraphicRecord* block = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  AddPoints(block, {{0, 0}});  // the base point: a lone vertex adds nothing
  GraphicRecord* square = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
  AddPoints(square, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  GraphicAdd(block, square);
  const uint16_t id = BlocksAddBlock(BlocksFromDrawing(drawing), "SQUARE", block);
  ASSERT_NE(id, 0);
  // The insertion puts the block at (10, 20), twice its size.
  Matrix* own = MatrixSingle();
  VertexRecord* o = VertexNewEx(10, 20, 0);
  VertexRecord* ax = VertexNewEx(12, 20, 0);
  VertexRecord* ay = VertexNewEx(10, 22, 0);
  VertexRecord* az = VertexNewEx(10, 20, 2);
  MatrixSet(own, o, ax, ay, az);
  // The loop variable is a copy, so o, ax, ay and az keep their old addresses and must not be used
  // after this.
  for (VertexRecord* v : {o, ax, ay, az}) VertexDispose(&v);
  GraphicRecord* insert = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
  InsertSetData(insert, BlocksFromDrawing(drawing), id, own);
  MatrixDispose(&own);
  VertexRecord* by = VertexNewEx(100, 0, 0);
  Matrix* moved = MatrixOffsetEx(nullptr, by);
  VertexDispose(&by);

  HatchWizardRecord* w = HatchWizardNew(target_, drawing, 1000);
  // The numbers fix the order of the two transforms. Corner (0, 0) goes to (10, 20) by the
  // insertion and then to (110, 20) by the matrix; the other way round x would be 2 * 100 + 10 =
  // 210.
  HatchWizardAddGraphic(w, insert, moved);
  HatchWizardFinish(&w);
  const std::vector<V> v = Vertices(target_);
  ASSERT_EQ(v.size(), 5u);
  EXPECT_DOUBLE_EQ(v[0].x, 110);
  EXPECT_DOUBLE_EQ(v[0].y, 20);
  EXPECT_DOUBLE_EQ(v[2].x, 112);
  EXPECT_DOUBLE_EQ(v[2].y, 22);
  MatrixDispose(&moved);
  // The insert was set up with the drawing's blocks, so it goes before the drawing.
  GraphicDispose(&insert);
  DrawingDispose(&drawing);
}

TEST_F(HatchWizardTest, ArcWithoutFiniteParametersAddsNothing) {
  GraphicRecord* arc = Arc(5, 0, kPi / 2);
  // The value is written straight into the arc's data after Arc has called ArcUpdate, so the
  // wizard itself meets the NaN.
  static_cast<ArcKindData*>(arc->data)->start = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(Boundary({arc}).empty());
  // The start is made finite again so that the infinite end is tested alone.
  static_cast<ArcKindData*>(arc->data)->start = 0;
  static_cast<ArcKindData*>(arc->data)->end = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(Boundary({arc}).empty());
}

TEST_F(HatchWizardTest, SweepAboveAFullTurnIsAFullTurn) {
  GraphicRecord* arc = Arc(5, 0, kPi / 2);
  // An end of 20 radians is over three turns; the count must match the full circle's 122.
  static_cast<ArcKindData*>(arc->data)->end = 20;
  const std::vector<V> v = Boundary({arc});
  ASSERT_EQ(v.size(), 122u);
  EXPECT_TRUE(Same(v.front(), v.back()));
}

TEST_F(HatchWizardTest, OutOfMemoryAppendsNothing) {
  AddPoints(target_, {{-5, -5}});
  bool done = false;
  for (int64_t n = 1; n < 400 && !done; ++n) {
    // The pieces are built before the failure is armed, so that it strikes inside the wizard's
    // work.
    std::vector<GraphicRecord*> picked = {Polyline({{0, 0}, {4, 0}}), Polyline({{4, 4}, {4, 0}}),
                                          Polyline({{4, 4}, {0, 4}}), Polyline({{0, 0}, {0, 5}})};
    MODLXResult(1);
    qv::engine::heap::FailAllocation(n);
    // When this allocation fails the handle may be null, and the calls below must accept that.
    HatchWizardRecord* w = HatchWizardNew(target_, nullptr, 1000);
    for (GraphicRecord* g : picked) HatchWizardAddGraphic(w, g, nullptr);
    HatchWizardFinish(&w);
    qv::engine::heap::FailAllocation(0);
    const int16_t code = MODLXResult(1);
    const size_t count = Vertices(target_).size();
    if (code == 0) {
      done = true;
      // The last line ends at (0, 5), not at a corner, so the chain has 5 points and a closing
      // vertex. With the old vertex and the pen-up return that makes 8.
      EXPECT_EQ(count, 1u + 6 + 1) << n;
    } else {
      EXPECT_EQ(code, 1) << n;
      // A failed round leaves the single old vertex, so the next round can reuse the same target.
      EXPECT_EQ(count, 1u) << n;
    }
  }
  // Guards against the loop running out without a round in which the wizard succeeded.
  EXPECT_TRUE(done);
}

TEST_F(HatchWizardTest, EmptySelectionAndNullHandles) {
  EXPECT_TRUE(Boundary({}).empty());
  HatchWizardAddGraphic(nullptr, target_, nullptr);
  // Both a null address and the address of a null handle have to be accepted.
  HatchWizardFinish(nullptr);
  HatchWizardRecord* none = nullptr;
  HatchWizardFinish(&none);
}

}  // namespace
