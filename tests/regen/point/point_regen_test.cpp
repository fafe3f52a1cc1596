// The point's regeneration: its own styles and flags, the marker disposed
// and made again at every regeneration, each shape's geometry, pen-up
// pattern, fill and closed flag, the marker's vertex flags, and points
// from files (no vertex, sizes that are not numbers or out of range).
#include "point_fixture.h"

namespace pttest {
namespace {

TEST_F(PointTest, ThePointGetsItsOwnPenBrushAndFlags) {
  GraphicRecord* g = NewPoint(P{2, 3});
  // The styles set here differ from what the regeneration must leave, so the checks below show
  // that it writes them and does not merely find them. The closed flag, for example, goes from 1
  // to 0.
  GraphicSetPenWidth(g, 0.7);
  GraphicSetPenStyle(g, 3);
  GraphicSetBrushColor(g, RGB(1, 2, 3));
  GraphicSetBrushStyle(g, 1);
  GraphicSetClosed(g, 1);
  SetUint(g, kTypeId, 2);
  Regen(g);
  EXPECT_DOUBLE_EQ(GraphicGetPenWidth(g), 0);
  EXPECT_EQ(GraphicGetPenStyle(g), 1);
  EXPECT_EQ(GraphicGetBrushColor(g), -5);  // by pen
  EXPECT_EQ(GraphicGetBrushStyle(g), 0);
  EXPECT_EQ(GraphicGetClosed(g), 0);
  const uint32_t flags = prGraphicGetFlags(g);
  EXPECT_TRUE(flags & GRAPHIC_KIND_FLAG);
  EXPECT_FALSE(flags & GRAPHIC_NEEDS_REGEN);
  const std::vector<V> own = Vertices(g);
  ASSERT_EQ(own.size(), 1u);
  // The mask takes the four high bits and the lowest one, which is the pen. The remaining bits are
  // left open.
  EXPECT_EQ(own[0].flags & 0xF1u, 0xF0u);  // 0x80, 0x40, 0x20, 0x10 set, pen up
}

// One row per type: the marker's kind, points (offsets from P over the
// size), pen pattern, brush style and closed flag.
struct Shape {
  uint32_t type;
  int32_t kind;
  std::vector<P> points;
  std::string pattern;
  int16_t brush;
  // The circle's -1 is a filler: its row is left before the closed flag is compared.
  int32_t closed;
};

// A dot is two vertices at the same place, pen up and then down. The star has ten corners and
// repeats the first to close, eleven in all, with outer ones at 0.5 from the centre and inner ones
// at 0.190984. Type 0xFFFF draws the dot like 0, while 5, 7 and 0xFFFE still get a marker, but one
// without vertices.
const Shape kShapes[] = {
    {0, GRAPHIC_KIND_VERTEX, {{0, 0}, {0, 0}}, "ud", 0, 0},
    {0xFFFF, GRAPHIC_KIND_VERTEX, {{0, 0}, {0, 0}}, "ud", 0, 0},
    {1,
     GRAPHIC_KIND_VERTEX,
     {{-0.475528, 0.154508},
      {-0.112256, 0.154508},
      {0, 0.5},
      {0.112256, 0.154508},
      {0.475528, 0.154508},
      {0.181636, -0.059016},
      {0.293892, -0.404508},
      {0, -0.190984},
      {-0.293892, -0.404508},
      {-0.181636, -0.059016},
      {-0.475528, 0.154508}},
     "udddddddddd",
     1,
     1},
    {2, GRAPHIC_KIND_VERTEX, {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}, {-0.5, -0.5}}, "udddd", 1, 1},
    {3, GRAPHIC_KIND_VERTEX, {{-0.5, 0}, {0.5, 0}, {0, -0.5}, {0, 0.5}}, "udud", 0, 0},
    {4, GRAPHIC_KIND_ARC, {}, "", 1, -1},
    {5, GRAPHIC_KIND_VERTEX, {}, "", 0, 0},
    {7, GRAPHIC_KIND_VERTEX, {}, "", 0, 0},
    {0xFFFE, GRAPHIC_KIND_VERTEX, {}, "", 0, 0},
};

TEST_F(PointTest, EachTypeMakesItsShape) {
  // A size other than 1 and a point away from the origin show scaling and shifting apart. The
  // star's tip, (0, 0.5) in the table, must land at (10, -4 + 0.5 * 2), which is (10, -3).
  const double s = 2, x = 10, y = -4, z = 3;
  for (const Shape& c : kShapes) {
    SCOPED_TRACE(c.type);
    GraphicRecord* g = NewPoint(P{x, y}, z);
    SetUint(g, kTypeId, c.type);
    SetReal(g, kSizeId, s);
    Regen(g);
    ASSERT_EQ(Generated(g), 1);
    GraphicRecord* m = MarkerOf(g);
    EXPECT_EQ(GraphicGetKind(m), c.kind);
    EXPECT_EQ(GraphicGetRegenMethod(m), 0);
    EXPECT_EQ(GraphicGetBrushStyle(m), c.brush);
    if (c.kind == GRAPHIC_KIND_ARC) {
      VertexRecord* centre = VertexNewEx(0, 0, 0);
      ASSERT_TRUE(ArcGetXCenterVertex(m, nullptr, centre));
      EXPECT_NEAR(VertexGetX(centre), x, 1e-9);
      EXPECT_NEAR(VertexGetY(centre), y, 1e-9);
      EXPECT_NEAR(VertexGetZ(centre), z, 1e-9);
      VertexDispose(&centre);
      EXPECT_NEAR(ArcGetXMajor(m, nullptr), s / 2, 1e-9);
      EXPECT_NEAR(ArcGetXMinor(m, nullptr), s / 2, 1e-9);
      // The row has no points or pattern to hold against the circle; centre and radii have been
      // checked instead.
      continue;
    }
    const std::vector<V> got = Vertices(m);
    ASSERT_EQ(got.size(), c.points.size());
    EXPECT_EQ(PenPattern(got), c.pattern);
    EXPECT_EQ(GraphicGetClosed(m), c.closed);
    for (size_t i = 0; i < got.size(); ++i) {
      // The tolerance is finer than the six decimals of the table, so the star has to be built
      // from these rounded factors. Sines computed in full would miss by some 5e-7 at size 2.
      EXPECT_NEAR(got[i].x, x + c.points[i].x * s, 1e-9) << i;
      EXPECT_NEAR(got[i].y, y + c.points[i].y * s, 1e-9) << i;
      EXPECT_NEAR(got[i].z, z, 1e-9) << i;  // the star too, at P's elevation
    }
  }
}

TEST_F(PointTest, AStarOfSizeTwoReachesOneUpAndItsLowestInnerPointDown) {
  GraphicRecord* g = Marker({10, 10}, 1, 2);
  const std::vector<V> v = Vertices(MarkerOf(g));
  ASSERT_EQ(v.size(), 11u);
  EXPECT_NEAR(v[2].x, 10, 1e-12);
  // The tip: 10 + 0.5 * 2.
  EXPECT_NEAR(v[2].y, 11, 1e-12);
  EXPECT_NEAR(v[7].x, 10, 1e-12);
  // The lowest inner corner: 10 - 0.190984 * 2.
  EXPECT_NEAR(v[7].y, 9.618032, 1e-12);
}

TEST_F(PointTest, TheMarkerVerticesAreFrameFreeAndTheMarkerFillsWithThePen) {
  for (uint32_t type : {0u, 1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(type);
    GraphicRecord* g = NewPoint(P{1, 1});
    GraphicSetPenColor(g, RGB(200, 0, 0));
    const uint16_t layer = LayerNew(drawing, "Markers", 1, 0, 0, RGB(0, 0, 0), 1, 1);
    GraphicSetLayer(g, static_cast<int16_t>(layer));
    SetUint(g, kTypeId, type);
    Regen(g);
    GraphicRecord* m = MarkerOf(g);
    EXPECT_TRUE(prGraphicGetFlags(m) & GRAPHIC_GENERATED);
    // Made with the point as template: its pen, brush and layer.
    EXPECT_EQ(GraphicGetPenColor(m), RGB(200, 0, 0));
    EXPECT_DOUBLE_EQ(GraphicGetPenWidth(m), 0);
    EXPECT_EQ(GraphicGetLayer(m), static_cast<int16_t>(layer));
    EXPECT_EQ(GraphicGetBrushColor(m), -5);
    // Of the four high bits just 0x10 may be set, while the point's own vertex has all four. The
    // pen bit is outside the mask, as it changes along the outline.
    for (const V& v : Vertices(m)) EXPECT_EQ(v.flags & 0xF0u, 0x10u);
  }
}

TEST_F(PointTest, TheMarkerIsMadeAgainAtEveryRegeneration) {
  GraphicRecord* g = Marker({0, 0}, 4, 1);
  EXPECT_EQ(GraphicGetKind(MarkerOf(g)), GRAPHIC_KIND_ARC);
  SetUint(g, kTypeId, 2);
  Regen(g);
  ASSERT_EQ(Generated(g), 1);
  EXPECT_EQ(GraphicGetKind(MarkerOf(g)), GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(Vertices(MarkerOf(g)).size(), 5u);
  // A change made to the marker does not survive.
  GraphicSetBrushStyle(MarkerOf(g), 0);
  Regen(g);
  ASSERT_EQ(Generated(g), 1);
  EXPECT_EQ(GraphicGetBrushStyle(MarkerOf(g)), 1);
  // The block stays.
  EXPECT_EQ(DataChildren(g).size(), 1u);
  // A moved point moves its marker.
  uintptr_t it = 0;
  VertexSet(GraphicVertexFirst(g, &it, 0, 0), 5, 5, 0);
  Regen(g);
  // The square's first corner lies half a size left of the point: 5 - 0.5 * 1.
  EXPECT_NEAR(Vertices(MarkerOf(g))[0].x, 4.5, 1e-12);
}

TEST_F(PointTest, APointWithoutVerticesLosesItsMarkerAndNeedsNoRegeneration) {
  GraphicRecord* g = Marker({0, 0}, 2, 1);
  ASSERT_EQ(Generated(g), 1);
  uintptr_t it = 0;
  VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0);
  // This vertex came from the graphic itself, so disposing of it takes it out and leaves the point
  // empty. The next regeneration then removes the old marker and makes none.
  VertexDispose(&v);
  Regen(g);
  EXPECT_EQ(Generated(g), 0);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  GraphicRecord* empty = NewPoint(nullptr);
  Regen(empty);
  EXPECT_EQ(Generated(empty), 0);
}

TEST_F(PointTest, APointOfManyVerticesIsMarkedAtItsFirst) {
  GraphicRecord* g = NewPoint(P{1, 2});
  for (int i = 0; i < 50; ++i) {
    // None of these fifty vertices lies at the first one's place (1, 2), so a marker drawn at
    // another vertex would fail below.
    VertexRecord* v = VertexNewEx(i, -i, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
  }
  SetUint(g, kTypeId, 3);
  SetReal(g, kSizeId, 1);
  Regen(g);
  const std::vector<V> m = Vertices(MarkerOf(g));
  ASSERT_EQ(m.size(), 4u);
  // The cross starts at its left end: 1 - 0.5 * 1, at the first vertex's height 2.
  EXPECT_NEAR(m[0].x, 0.5, 1e-12);
  EXPECT_NEAR(m[0].y, 2, 1e-12);
}

TEST_F(PointTest, SizesFromAFileAreBounded) {
  const struct {
    // Values put straight into the block miss the clamp of the property write, so the regeneration
    // bounds them itself. NaN and both infinities are drawn at size 1; finite values are held to
    // the range, so 1e300 is drawn at 10000 and -7 at 0.00001. A property write treats -HUGE_VAL
    // differently and stores 0.00001.
    double stored, drawn;
  } cases[] = {
      {std::nan(""), 1.0},  {HUGE_VAL, 1.0},  {-HUGE_VAL, 1.0}, {1e300, 10000},
      {-7, 0.00001},         {0, 0.00001},     {3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    GraphicRecord* g = NewPoint(P{0, 0});
    AddBlock(g, Block(c.stored, 2));
    Regen(g);
    const std::vector<V> m = Vertices(MarkerOf(g));
    ASSERT_EQ(m.size(), 5u);
    // Vertex 2 is the square's upper right corner, half the drawn size from the origin on both
    // axes: 1.5 for a size of 3.
    EXPECT_DOUBLE_EQ(m[2].x, c.drawn / 2);
    EXPECT_DOUBLE_EQ(m[2].y, c.drawn / 2);
    // The circle of the same size.
    GraphicRecord* circle = NewPoint(P{0, 0});
    AddBlock(circle, Block(c.stored, 4));
    Regen(circle);
    EXPECT_NEAR(ArcGetXMajor(MarkerOf(circle), nullptr), c.drawn / 2, 1e-9);
  }
}

TEST_F(PointTest, APositionThatIsNotANumberLeavesTheMarkerEmpty) {
  GraphicRecord* g = NewPoint(P{std::nan(""), 0});
  SetUint(g, kTypeId, 1);
  Regen(g);
  // The marker itself is still made but gets no vertices, and the point counts as regenerated, so
  // it does not ask again.
  ASSERT_EQ(Generated(g), 1);
  EXPECT_TRUE(Vertices(MarkerOf(g)).empty());
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
}

TEST_F(PointTest, AFailedAllocationAnywhereInARegenerationLeavesAtMostOneMarker) {
  // Moves the failure through the allocations one by one, so that it strikes at a different step
  // each round.
  for (int32_t n = 1; n <= 40; ++n) {
    SCOPED_TRACE(n);
    for (uint32_t type : {1u, 4u}) {
      GraphicRecord* g = NewPoint(P{4, 4});
      // For an even n the block has to be made inside the regeneration, which puts that allocation
      // in reach of the failure too. The type is then the drawing's default and not the one of the
      // loop.
      if (n % 2) SetUint(g, kTypeId, type);  // with a block, or without one
      MODLXTestFailAllocation(n);
      Regen(g);
      // Switched off here so that the second regeneration runs with memory and can show that the
      // first left the point in a usable state.
      MODLXTestFailAllocation(0);
      EXPECT_LE(Generated(g), 1);
      EXPECT_LE(DataChildren(g).size(), 1u);
      Regen(g);  // and the next regeneration makes the marker
      EXPECT_EQ(Generated(g), 1);
      EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
      GraphicDispose(&g);
    }
  }
}

}  // namespace
}  // namespace pttest
