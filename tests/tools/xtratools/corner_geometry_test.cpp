// The corner tools' plane geometry: the crossing types and failures of the
// end choice, the fillet arc between two segments, the wall offsets of a
// double line per alignment with both degenerate forms, and the cut line
// at a double line's end.
#include <cmath>

#include "corner_geometry.h"
#include "dline_walls.h"
#include "utilities.h"
#include "xtra_fixture.h"

namespace xtratest {
namespace {

using qv::tools::Pt;

struct EndCase {
  const char* name;
  Pt a[2], b[2];  // inner end, free end
  Pt reference;
  int32_t type;  // the crossing type answered, 0 when the choice fails
  int32_t kept_a, kept_b;
};

const EndCase kEndCases[] = {
    // Neither crosses: each keeps the end farther from the meeting point.
    {"apart", {{10, 0}, {0, 0}}, {{20, 10}, {20, 30}}, {5, 5}, 1, 1, 1},
    {"apart, inner ends farther", {{0, 0}, {10, 0}}, {{20, 30}, {20, 10}}, {5, 5}, 1, 0, 0},
    // One crosses the other's line: the crossing one by the reference's side.
    {"one crosses", {{30, 0}, {0, 0}}, {{20, 10}, {20, 30}}, {25, 5}, 2, 0, 1},
    {"one crosses, free end on the inner side", {{0, 0}, {30, 0}}, {{20, 10}, {20, 30}}, {25, 5}, 2, 1, 1},
    // Both cross: both by the reference.
    {"both cross", {{30, 0}, {0, 0}}, {{20, 10}, {20, -30}}, {25, 5}, 3, 0, 0},
    {"both cross, other quadrant", {{30, 0}, {0, 0}}, {{20, 10}, {20, -30}}, {10, -5}, 3, 1, 1},
    // Failures: the reference on the other line, or behind a segment lying on one side.
    {"reference on the line", {{30, 0}, {0, 0}}, {{20, 10}, {20, 30}}, {20, 5}, 0, 0, 0},
    {"reference behind", {{30, 0}, {0, 0}}, {{20, 10}, {20, 30}}, {25, -5}, 0, 0, 0},
    {"degenerate", {{5, 5}, {5, 5}}, {{20, 10}, {20, 30}}, {25, 5}, 0, 0, 0},
};

TEST(CornerGeometry, EndChoiceByCrossingTypeAndItsFailures) {
  for (const EndCase& c : kEndCases) {
    Pt x;
    const bool meet = qv::tools::CrossLines(c.a[0], c.a[1], c.b[0], c.b[1], &x);
    int32_t ka = -1, kb = -1;
    const int32_t type = meet ? qv::tools::ChooseKeptEnds(c.a, c.b, x, c.reference, &ka, &kb) : 0;
    EXPECT_EQ(type, c.type) << c.name;
    if (c.type) {
      EXPECT_EQ(ka, c.kept_a) << c.name;
      EXPECT_EQ(kb, c.kept_b) << c.name;
      EXPECT_EQ(qv::tools::SegmentCrossingType(c.a, c.b), c.type) << c.name;
    }
  }
}

TEST(CornerGeometry, FilletOfARightAngleTouchesBothLinesAtTheRadius) {
  qv::tools::FilletSolution s;
  ASSERT_TRUE(qv::tools::SolveFillet(2, {10, 0}, {3, 0}, {0, 10}, {0, 3}, &s));
  EXPECT_NEAR(s.t1.x, 2, 1e-12);
  EXPECT_NEAR(s.t1.y, 0, 1e-12);
  EXPECT_NEAR(s.t2.x, 0, 1e-12);
  EXPECT_NEAR(s.t2.y, 2, 1e-12);
  EXPECT_NEAR(s.centre.x, 2, 1e-12);
  EXPECT_NEAR(s.centre.y, 2, 1e-12);
  // Counter-clockwise from the second tangent point to the first, round the corner.
  EXPECT_NEAR(s.start, M_PI, 1e-12);
  EXPECT_NEAR(s.end, -M_PI / 2, 1e-12);
  // The same corner turned the other way runs the same arc.
  qv::tools::FilletSolution m;
  ASSERT_TRUE(qv::tools::SolveFillet(2, {0, 10}, {0, 3}, {10, 0}, {3, 0}, &m));
  EXPECT_NEAR(m.start, M_PI, 1e-12);
  EXPECT_NEAR(m.end, -M_PI / 2, 1e-12);
}

TEST(CornerGeometry, FilletFailsBeyondAFarEndOrForParallelLines) {
  qv::tools::FilletSolution s;
  EXPECT_FALSE(qv::tools::SolveFillet(20, {10, 0}, {3, 0}, {0, 10}, {0, 3}, &s));
  EXPECT_FALSE(qv::tools::SolveFillet(1, {10, 0}, {3, 0}, {10, 5}, {3, 5}, &s));
  // Radius 0: the segments simply meet.
  ASSERT_TRUE(qv::tools::SolveFillet(0, {10, 0}, {3, 0}, {0, 10}, {0, 3}, &s));
  EXPECT_NEAR(std::hypot(s.t1.x, s.t1.y), 0, 1e-12);
}

struct WallCase {
  int32_t alignment;
  double left, right;
};

TEST(DoubleLineWalls, OffsetsPerAlignmentAndBothDegenerateForms) {
  const WallCase cases[] = {{0, 1.5, 1.5}, {1, 3, 0}, {2, 0, 3}, {7, 1.5, 1.5}};
  const double p[2] = {0, 0}, q[2] = {10, 0};
  for (const WallCase& c : cases) {
    const qv::tools::WallOffsets o = qv::tools::WallOffsetsFor(1.5, c.alignment);
    EXPECT_EQ(o.left, c.left) << c.alignment;
    EXPECT_EQ(o.right, c.right) << c.alignment;
    qv::tools::SegmentWalls w;
    ASSERT_TRUE(qv::tools::DoubleLineWalls(1.5, c.alignment, p, q, qv::tools::WallDegeneracy::kLength, &w));
    EXPECT_DOUBLE_EQ(w.left[0][1], c.left) << c.alignment;
    EXPECT_DOUBLE_EQ(w.left[1][0], 10) << c.alignment;
    EXPECT_DOUBLE_EQ(w.right[1][1], -c.right) << c.alignment;
  }
  qv::tools::SegmentWalls w;
  // 8e-8 along each axis: the length (1.13e-7) has walls, the per-axis rule none.
  const double near[2] = {8e-8, 8e-8};
  EXPECT_TRUE(qv::tools::DoubleLineWalls(1, 0, p, near, qv::tools::WallDegeneracy::kLength, &w));
  EXPECT_FALSE(qv::tools::DoubleLineWalls(1, 0, p, near, qv::tools::WallDegeneracy::kEachAxis, &w));
  // 6e-8 along each axis: shorter than 1e-7, so neither.
  const double nearer[2] = {6e-8, 6e-8};
  EXPECT_FALSE(qv::tools::DoubleLineWalls(1, 0, p, nearer, qv::tools::WallDegeneracy::kLength, &w));
  EXPECT_FALSE(qv::tools::DoubleLineWalls(1, 0, p, nearer, qv::tools::WallDegeneracy::kEachAxis, &w));
  // Along one axis only: the per-axis rule gives walls at 9e-8 in x.
  const double along[2] = {1.2e-7, 0};
  EXPECT_TRUE(qv::tools::DoubleLineWalls(1, 0, p, along, qv::tools::WallDegeneracy::kEachAxis, &w));
}

class CutLineTest : public XtraTest {};

TEST_F(CutLineTest, SetDoubleLineCutWithEitherFlagAndWithoutAPoint) {
  GraphicRecord* d = DLine({{0, 0}, {20, 0}, {20, 20}}, 2);
  if (!d) GTEST_SKIP() << "no double-line kind";
  const int32_t method = DLineKind();
  const int32_t base = RegenMethodGetBaseID(host->app, method);
  auto cap = [&](int32_t k) {
    int32_t v = -1;
    RegenMethodGetPropertyEx(host->app, method, d, base + k, 0, VT_BOOL, &v);
    return v;
  };
  VertexRecord* p1 = VertexNewEx(-1, 1, 0);
  VertexRecord* p2 = VertexNewEx(1, -1, 0);
  VertexRecord* first = GraphicVertexAt(d, 0);
  VertexRecord* last = GraphicVertexAt(d, 2);
  VertexRecord* q1 = VertexNewEx(0, 0, 0);
  VertexRecord* q2 = VertexNewEx(0, 0, 0);
  // Flag 0: the start's cap on; flag 1: the end's cap off.
  EXPECT_EQ(qv::tools::SetDoubleLineCut(d, first, p1, p2, 0), 1);
  EXPECT_EQ(cap(3), 1);
  EXPECT_EQ(qv::tools::SetDoubleLineCut(d, last, p1, p2, 1), 1);
  EXPECT_EQ(cap(4), 0);
  ASSERT_EQ(DoubleLineGetCutLine(d, first, q1, q2), 1);
  EXPECT_EQ(VertexGetX(q1), -1);
  EXPECT_EQ(VertexGetY(q2), -1);
  EXPECT_EQ(DoubleLineGetCutLine(d, last, q1, q2), 1);
  // Setting it again reuses the "Start" child.
  EXPECT_EQ(qv::tools::SetDoubleLineCut(d, first, p2, p1, 0), 1);
  int32_t starts = 0;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(d, &it, 0, 1); c; c = GraphicNext(d, &it, 0, 1)) {
    char info[16] = "";
    GraphicGetInfoString(c, info, sizeof info, nullptr);
    starts += std::string(info) == "Start";
  }
  EXPECT_EQ(starts, 1);
  // A middle vertex has no cut line; no first point removes it.
  EXPECT_EQ(qv::tools::SetDoubleLineCut(d, GraphicVertexAt(d, 1), p1, p2, 0), 0);
  EXPECT_EQ(qv::tools::SetDoubleLineCut(d, first, nullptr, nullptr, 0), 1);
  EXPECT_EQ(DoubleLineGetCutLine(d, first, q1, q2), 0);
  EXPECT_EQ(DoubleLineGetCutLine(d, last, q1, q2), 1);
  for (VertexRecord* v : {p1, p2, q1, q2}) VertexDispose(&v);
}

TEST_F(CutLineTest, HelperGraphicsAndVertexCounts) {
  GraphicRecord* g = Poly({{0, 0}, {1, 1}});
  GraphicRecord* a = qv::tools::GetNamedHelperGraphic(g, "Gap");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(qv::tools::GetNamedHelperGraphic(g, "Gap"), a);
  EXPECT_NE(qv::tools::GetNamedHelperGraphic(g, "End"), a);
  VertexRecord* t = VertexNewEx(5, 5, 0);
  EXPECT_EQ(qv::tools::SetVertexCount(a, 2, nullptr), 0);
  EXPECT_EQ(qv::tools::SetVertexCount(a, 3, t), 1);
  EXPECT_EQ(GraphicVertexCount(a, 0, 0xFFFF), 3);
  VertexSet(GraphicVertexAt(a, 2), 7, 7, 0);
  EXPECT_EQ(qv::tools::SetVertexCount(a, 1, nullptr), 1);
  ASSERT_EQ(GraphicVertexCount(a, 0, 0xFFFF), 1);
  EXPECT_EQ(VertexGetX(GraphicVertexAt(a, 0)), 7);  // the first ones went
  VertexDispose(&t);
}

}  // namespace
}  // namespace xtratest
