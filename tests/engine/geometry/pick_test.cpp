// Picking: the flag rules, the depth-first tie rule, the inside rule of
// filled shapes, arcs and ellipses, layers, groups, the continuation walk,
// intersections, surfaces and the nearest point.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../core/copy_fixture.h"
#include "core/graphic.h"
#include "geometry/pick.h"
#include "modlx40.h"

namespace {

using copytest::DrawingFixture;

constexpr uint32_t kAll = PICK_ALL_KINDS | PICK_ALL_GRAPHICS;

class PickTest : public DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    point_ = VertexNewEx(0, 0, 0);
    out_ = VertexNewEx(0, 0, 0);
    result_ = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  }
  void TearDown() override {
    VertexDispose(&point_);
    VertexDispose(&out_);
    GraphicDispose(&result_);
    DrawingFixture::TearDown();
  }
  GraphicRecord* Line(double x1, double y1, double x2, double y2, GraphicRecord* parent = nullptr) {
    GraphicRecord* g = NewVertexGraphic({{x1, y1}, {x2, y2}});
    GraphicAdd(parent ? parent : root_, g);
    return g;
  }
  GraphicRecord* Arc(double x, double y, double a, double b, GraphicRecord* parent = nullptr) {
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_ARC, nullptr, 1);
    EXPECT_EQ(ArcSetXYRRSE(g, x, y, 0, a, b, 0, 2 * M_PI), 1);
    GraphicAdd(parent ? parent : root_, g);
    return g;
  }
  double Pick(double x, double y, double aperture, uint32_t flags = kAll, int32_t sqrt = 0) {
    VertexSet(point_, x, y, 0);
    hit_ = nullptr;
    return GraphicGetDistanceEx2(root_, point_, nullptr, out_, result_, &hit_, aperture, flags, 0, sqrt);
  }
  VertexRecord* point_ = nullptr;
  VertexRecord* out_ = nullptr;
  GraphicRecord* result_ = nullptr;
  GraphicRecord* hit_ = nullptr;
};

TEST_F(PickTest, AZeroLowByteAnswersMinusOneEverywhere) {
  Line(0, 0, 10, 0);
  VertexSet(point_, 5, 0, 0);
  GraphicRecord* hit = reinterpret_cast<GraphicRecord*>(1);
  GraphicRecord* cont = nullptr;
  EXPECT_EQ(GraphicGetDistanceEx2(root_, point_, nullptr, out_, result_, &hit, 1, 0xFFFFFF00, 0, 0), -1);
  EXPECT_EQ(hit, reinterpret_cast<GraphicRecord*>(1));
  EXPECT_EQ(GraphicGetDistanceEx(root_, &cont, point_, nullptr, out_, result_, &hit, 1, 0xE00, 0, 0), -1);
  EXPECT_EQ(GraphicGetNearestPoint(root_, point_, out_, 0, 0xE00), -1);
  EXPECT_EQ(result_->vertex_count, 0);  // nothing touched
  // The same pick with a kind in the low byte finds the line.
  EXPECT_EQ(Pick(5, 0, 1), 0);
}

TEST_F(PickTest, APointOnASegmentGivesZeroAlsoAsRoot) {
  GraphicRecord* line = Line(0, 0, 10, 0);
  EXPECT_EQ(Pick(5, 0, 1, kAll, 1), 0);
  EXPECT_EQ(hit_, line);
  EXPECT_NEAR(Pick(5, 0.5, 1, kAll, 1), 0.5, 1e-12);
  EXPECT_NEAR(Pick(5, 0.5, 1), 0.25, 1e-12);
  EXPECT_NEAR(VertexGetX(out_), 5, 1e-12);
  EXPECT_NEAR(VertexGetY(out_), 0, 1e-12);
  // Result graphic: the hit segment's ends, back down to two vertices.
  ASSERT_EQ(result_->vertex_count, 2);
  EXPECT_EQ(VertexGetX(result_->first_vertex->next), 10);
  EXPECT_EQ(GraphicGetID(result_), GraphicGetID(line));
  EXPECT_EQ(Pick(5, 1.5, 1), -1);
}

TEST_F(PickTest, TiesGoToTheFirstInTheWalkAndAnUnlimitedLineLosesThem) {
  GraphicRecord* first = Line(0, 1, 10, 1);
  GraphicRecord* second = Line(0, -1, 10, -1);
  EXPECT_NEAR(Pick(5, 0, 2), 1, 1e-12);
  EXPECT_EQ(hit_, first);
  GraphicDispose(&first);
  GraphicDispose(&second);
  // An unlimited construction line met first at the same distance loses.
  GraphicRecord* unlimited = NewVertexGraphic({{0, 1}, {10, 1}});
  GraphicSetUnlimited(unlimited, 1);
  GraphicAdd(root_, unlimited);
  GraphicRecord* ordinary = Line(0, -1, 10, -1);
  EXPECT_NEAR(Pick(5, 0, 2), 1, 1e-12);
  EXPECT_EQ(hit_, ordinary);
  // Alone, the unlimited line is found beyond its vertices, a little farther.
  EXPECT_GT(Pick(50, 0.5, 1), 0.25);
  EXPECT_LT(Pick(50, 0.5, 1), 0.2500001);
  EXPECT_EQ(hit_, unlimited);
  // With a snap bit it gives no hit.
  EXPECT_EQ(Pick(50, 0.5, 1, kAll | SNAP_END_POINTS), -1);
}

TEST_F(PickTest, InsideAFilledCircleCountsAsHalfTheAperture) {
  GraphicRecord* circle = Arc(0, 0, 10, 10);
  GraphicSetBrushStyle(circle, 1);
  const double a = 2;
  double d = Pick(3, 0, a);
  EXPECT_EQ(hit_, circle);
  EXPECT_GT(d, a * a / 4);
  EXPECT_LT(d, a * a / 4 + 1e-6);
  // Ranked by the distance to the outline.
  EXPECT_LT(Pick(5, 0, a), d);
  // An outline within half the aperture wins over the inside hit.
  GraphicRecord* line = Line(0, 2.5, 10, 2.5);
  EXPECT_NEAR(Pick(3, 2, a), 0.25, 1e-12);
  EXPECT_EQ(hit_, line);
  GraphicDelete(root_, line);
  GraphicDispose(&line);
  // The centre itself is no inside hit and sets result code 2.
  MODLXResult(1);
  EXPECT_EQ(Pick(0, 0, a), -1);
  EXPECT_EQ(MODLXResult(1), 2);
  // Without a brush the inside is empty.
  GraphicSetBrushStyle(circle, 0);
  EXPECT_EQ(Pick(3, 0, a), -1);
}

TEST_F(PickTest, AnEllipseIsCaughtWithinRootTwoTimesTheAperture) {
  GraphicRecord* ellipse = Arc(0, 0, 8, 4);
  const double a = 1;
  // Points on the outward normal at t = pi/4, 1.3 and 1.5 apertures away.
  const double ex = 8 * std::cos(M_PI / 4), ey = 4 * std::sin(M_PI / 4);
  const double nx = ex / 64, ny = ey / 16, nl = std::hypot(nx, ny);
  EXPECT_NEAR(Pick(ex + 1.3 * a * nx / nl, ey + 1.3 * a * ny / nl, a), 1.69, 1e-6);
  EXPECT_EQ(hit_, ellipse);
  EXPECT_EQ(result_->kind, GRAPHIC_KIND_ARC);
  EXPECT_EQ(result_->vertex_count, 4);
  EXPECT_EQ(Pick(ex + 1.5 * a * nx / nl, ey + 1.5 * a * ny / nl, a), -1);
  // A point beside the curve: the nearest point lies on the ellipse.
  EXPECT_GE(Pick(6, 3, a), 0);
  const double x = VertexGetX(out_), y = VertexGetY(out_);
  EXPECT_NEAR(x * x / 64 + y * y / 16, 1, 1e-9);
}

TEST_F(PickTest, SnapsOnArcsAndTheMiddleSnapAloneNeverHitsThem) {
  Arc(0, 0, 5, 5);
  EXPECT_EQ(Pick(5, 0, 1, kAll | SNAP_MIDDLE_POINTS), -1);
  EXPECT_NEAR(Pick(0, 5.2, 1, kAll | SNAP_QUADRANTS), 0.04, 1e-9);
  EXPECT_NEAR(VertexGetY(out_), 5, 1e-12);
  EXPECT_NEAR(Pick(0.5, 4.8, 1, kAll | SNAP_QUADRANTS), 0.25 + 0.04, 1e-9);
  // The centre snap takes the centre even from the curve.
  EXPECT_NEAR(Pick(4.5, 0, 1, kAll | SNAP_CENTRES), 20.25, 1e-9);
  EXPECT_NEAR(VertexGetX(out_), 0, 1e-12);
}

TEST_F(PickTest, HiddenAndFrozenLayersAreSkippedWithTheirChildren) {
  const uint16_t hidden = LayerNew(drawing_, "HIDDEN", 0, 0, 0, 1, 0, 0);
  const uint16_t frozen = LayerNew(drawing_, "FROZEN", 1, 1, 0, 1, 0, 0);
  const uint16_t shown = LayerNew(drawing_, "SHOWN", 1, 0, 0, 1, 0, 0);
  ASSERT_NE(hidden, 0);
  GraphicRecord* a = Line(0, 0, 10, 0);
  GraphicSetLayer(a, static_cast<int16_t>(hidden));
  // A vertex graphic without vertices that holds a child (a kind-1 group is
  // always visible).
  GraphicRecord* group = GraphicAdd(root_, NewVertexGraphic({}));
  GraphicSetLayer(group, static_cast<int16_t>(frozen));
  GraphicRecord* member = Line(0, 0.5, 10, 0.5, group);
  GraphicSetLayer(member, static_cast<int16_t>(shown));
  EXPECT_EQ(Pick(5, 0.1, 1), -1);
  GraphicSetLayer(group, static_cast<int16_t>(shown));
  EXPECT_NEAR(Pick(5, 0.1, 1), 0.16, 1e-12);
  EXPECT_EQ(hit_, group);
}

TEST_F(PickTest, AGroupMemberIsReportedAsTheGroupWithTheMembersSegment) {
  GraphicRecord* group = GraphicAdd(root_, GraphicNewEx(nullptr, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  Line(20, 20, 30, 20, group);
  GraphicRecord* member = NewVertexGraphic({{0, 0}, {10, 0}, {10, 10}});
  GraphicAdd(group, member);
  EXPECT_NEAR(Pick(10.5, 5, 1), 0.25, 1e-12);
  EXPECT_EQ(hit_, group);
  ASSERT_EQ(result_->vertex_count, 2);
  EXPECT_EQ(VertexGetX(result_->first_vertex), 10);
  EXPECT_EQ(VertexGetY(result_->first_vertex), 0);
  EXPECT_EQ(VertexGetY(result_->first_vertex->next), 10);
  EXPECT_EQ(GraphicGetID(result_), GraphicGetID(member));
}

TEST_F(PickTest, TheContinuationWalkReturnsOverlapsInRingOrder) {
  Line(100, 100, 110, 100);  // far away
  GraphicRecord* a = Line(0, 0, 10, 0);
  GraphicRecord* b = Line(0, 0.2, 10, 0.2);
  GraphicRecord* c = Line(0, -0.3, 10, -0.3);
  VertexSet(point_, 5, 0, 0);
  GraphicRecord* cont = nullptr;
  std::vector<GraphicRecord*> hits;
  std::vector<double> ds;
  for (int i = 0; i < 5; ++i) {
    GraphicRecord* hit = nullptr;
    double d = GraphicGetDistanceEx(root_, &cont, point_, nullptr, out_, result_, &hit, 1, kAll, 0, 0);
    if (d < 0) break;
    hits.push_back(hit);
    ds.push_back(d);
  }
  EXPECT_EQ(hits, (std::vector<GraphicRecord*>{a, b, c}));
  ASSERT_EQ(ds.size(), 3u);
  EXPECT_NEAR(ds[1], 0.04, 1e-12);
  GraphicRecord* hit = nullptr;
  EXPECT_EQ(GraphicGetDistanceEx(root_, &cont, point_, nullptr, out_, result_, &hit, 1, kAll, 0, 0), -1);
}

TEST_F(PickTest, IntersectionsOfCrossingLinesAndOfASharedEnd) {
  GraphicRecord* a = Line(0, 0, 10, 10);
  GraphicRecord* b = Line(0, 10, 10, 0);
  VertexSet(point_, 5.3, 5.4, 0);
  GraphicRecord* points = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  EXPECT_NEAR(GetIntersections(a, b, point_, nullptr, out_, points, 1), std::hypot(0.3, 0.4), 1e-12);
  EXPECT_NEAR(VertexGetX(out_), 5, 1e-12);
  EXPECT_NEAR(VertexGetY(out_), 5, 1e-12);
  EXPECT_EQ(points->vertex_count, 1);
  GraphicDispose(&points);
  // Lines that only share an end vertex meet there.
  GraphicRecord* c = Line(10, 10, 20, 5);
  VertexSet(point_, 10.2, 9.9, 0);
  EXPECT_NEAR(GetIntersections(a, c, point_, nullptr, out_, nullptr, 1), std::hypot(0.2, 0.1), 1e-12);
  EXPECT_NEAR(VertexGetX(out_), 10, 1e-12);
  // Far from the crossing, or a missing graphic: none.
  VertexSet(point_, 1, 9, 0);
  EXPECT_EQ(GetIntersections(a, b, point_, nullptr, out_, nullptr, 1), -1);
  EXPECT_EQ(GetIntersections(a, nullptr, point_, nullptr, out_, nullptr, 1), -1);
  // A line through a circle: the snap finds the crossing.
  GraphicRecord* circle = Arc(0, 10, 3, 3);
  VertexSet(point_, 2.3, 7.6, 0);
  EXPECT_GT(GetIntersections(b, circle, point_, nullptr, out_, nullptr, 1), 0);
  const double dx = VertexGetX(out_), dy = VertexGetY(out_) - 10;
  EXPECT_NEAR(dx * dx + dy * dy, 9, 1e-6);
}

TEST_F(PickTest, TheIntersectionSnapTakesACrossingOnlyWhenNearer) {
  Line(0, 0, 10, 10);
  Line(0, 10, 10, 0);
  GraphicRecord* result = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexSet(point_, 5.2, 5.0, 0);
  GraphicRecord* hit = nullptr;
  double d = GraphicGetDistanceEx2(root_, point_, nullptr, out_, result, &hit, 1, kAll | SNAP_INTERSECTION, 0, 0);
  EXPECT_NEAR(d, 0.02, 1e-9);  // the line is 0.2/sqrt(2) away, the crossing 0.2
  d = GraphicGetDistanceEx2(root_, point_, nullptr, out_, result, nullptr, 1, kAll | SNAP_INTERSECTION, 0, 0);
  EXPECT_NEAR(d, 0.04, 1e-9);
  EXPECT_NEAR(VertexGetX(out_), 5, 1e-12);
  GraphicDispose(&result);
}

TEST_F(PickTest, SurfacesArePickedThroughTheirVisibleFacetEdges) {
  GraphicRecord* s = NewVertexGraphic({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  s->kind = GRAPHIC_KIND_SURFACE;
  FacetRecord* made = FacetNewEx(0, 1, 2, -1);  // a triangle
  FacetRecord* f = GraphicFacetAdd(s, made);
  FacetDispose(&made);
  ASSERT_NE(f, nullptr);
  auto edges = [&](bool e0, bool e1, bool e2, bool e3) {
    EdgeSetIsVisible(f, 0, e0), EdgeSetIsVisible(f, 1, e1), EdgeSetIsVisible(f, 2, e2), EdgeSetIsVisible(f, 3, e3);
  };
  edges(true, false, true, true);  // 1-2 hidden
  GraphicAdd(root_, s);
  EXPECT_NEAR(Pick(5, 0.5, 1), 0.25, 1e-12);  // edge 0-1
  EXPECT_EQ(hit_, s);
  EXPECT_EQ(Pick(10.5, 5, 1), -1);             // the hidden edge
  EXPECT_NEAR(Pick(5.5, 5, 1), 0.125, 1e-12);  // the closing edge 2-0
  EXPECT_EQ(Pick(0.5, 5, 1), -1);              // 3-0 belongs to no facet
  // An index past the vertices ends the facet's edges there.
  FacetSet(f, 0, 7, 2, -1);
  edges(true, false, true, true);
  EXPECT_EQ(Pick(5, 0.5, 1), -1);
  EXPECT_EQ(Pick(5.5, 5, 1), -1);
  FacetSet(f, 0, 1, 3, 2);  // 0-1-3-2 quad
  edges(true, true, true, true);
  EXPECT_EQ(Pick(0.5, 5, 1), -1);  // no edge of the quad runs along x = 0
  EXPECT_NEAR(Pick(5, 9.5, 1), 0.25, 1e-12);  // edge 3-2
}

TEST_F(PickTest, MeshesArePickedAlongRowsAndColumnsWithTheirClosures) {
  // Two zig-zag rows of three: (0,0) (10,5) (20,0) / (0,10) (10,15) (20,10).
  GraphicRecord* m = NewVertexGraphic({{0, 0}, {10, 5}, {20, 0}, {0, 10}, {10, 15}, {20, 10}});
  m->kind = GRAPHIC_KIND_MESH;
  m->words.mesh.horizontal = 3;
  m->words.mesh.vertical = 2;
  GraphicAdd(root_, m);
  EXPECT_NEAR(Pick(10.5, 10, 1), 0.25, 1e-12);  // down the middle column
  EXPECT_EQ(hit_, m);
  EXPECT_NEAR(Pick(0.5, 5, 1), 0.25, 1e-12);  // down the first column
  // Closed along the rows: the last vertex of a row joins its first.
  EXPECT_EQ(Pick(10, 0.3, 0.5), -1);
  m->text_flags |= 2;
  EXPECT_NEAR(Pick(10, 0.3, 0.5), 0.09, 1e-12);
  m->words.mesh.horizontal = 4;  // more cells than vertices: nothing
  EXPECT_EQ(Pick(10.5, 10, 1), -1);
  m->words.mesh.horizontal = 3;
}

TEST_F(PickTest, ABlockInsertionIsSearchedUnderItsMatrixAndReportedItself) {
  TableRecord* blocks = BlocksFromDrawing(drawing_);
  ASSERT_NE(blocks, nullptr);
  GraphicRecord* block = NewVertexGraphic({});
  GraphicAdd(block, NewVertexGraphic({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
  const uint16_t id = BlocksAddBlock(blocks, "SQUARE", block);
  // The block also inserts itself: the walk meets it again and stops there.
  GraphicRecord* inner = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
  InsertSetData(inner, blocks, id, nullptr);
  inner->header.flags |= GRAPHIC_GENERATED;
  GraphicAdd(block, inner);
  VertexRecord* by = VertexNewEx(100, 0, 0);
  Matrix* m = MatrixOffsetEx(nullptr, by);
  GraphicRecord* ins = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
  InsertSetData(ins, blocks, id, m);
  MatrixDispose(&m);
  VertexDispose(&by);
  GraphicAdd(root_, ins);
  EXPECT_NEAR(Pick(100.5, 0.1, 1), 0.01, 1e-12);
  EXPECT_EQ(hit_, ins);
  EXPECT_NEAR(VertexGetX(out_), 100.5, 1e-12);
  EXPECT_EQ(Pick(0.5, 0.1, 1), -1);  // the block itself is not in the main tree
  // Without the insertion bit the block is not looked into.
  EXPECT_EQ(Pick(100.5, 0.1, 1, (kAll & ~PICK_ALL_KINDS) | PICK_VERTEX_GRAPHICS), -1);
}

TEST_F(PickTest, TheNearestPointHasNoAperture) {
  GraphicRecord* line = Line(0, 0, 10, 0);
  VertexSet(point_, 5, 1000, 0);
  EXPECT_NEAR(GraphicGetNearestPoint(line, point_, out_, 0, kAll), 1000, 1e-9);
  EXPECT_NEAR(VertexGetX(out_), 5, 1e-12);
  EXPECT_NEAR(VertexGetY(out_), 0, 1e-12);
}

TEST_F(PickTest, RegionCullingAndTheFullWalkAgree) {
  std::vector<GraphicRecord*> lines;
  for (int i = 0; i < 50; ++i) lines.push_back(Line(i * 10.0, 0, i * 10.0 + 5, 5));
  for (bool on : {true, false}) {
    qv::engine::SetPickRegionCulling(on);
    EXPECT_NEAR(Pick(252.5, 2.6, 1), 0.005, 1e-9);
    EXPECT_EQ(hit_, lines[25]);
  }
  qv::engine::SetPickRegionCulling(true);
}

}  // namespace
