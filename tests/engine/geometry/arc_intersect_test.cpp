// Elliptic arc intersections: segments against elliptic arcs in closed
// form, and arc pairs found by the march: two points, none, disjoint
// sweeps, coincident circles, and the end corrected in the caller's record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/heap_internal.h"
#include "core/vertex.h"
#include "geometry/intersect.h"
#include "geometry_test_util.h"
#include "modlx40.h"

namespace {

using namespace qv::engine;
using geomtest::Vtx;

constexpr double kPi = 3.14159265358979323846;

ArcGeometryRecord Record(double cx, double cy, double a, double b, double start, double end,
                         double rotation = 0) {
  ArcGeometryRecord r{};
  r.center_x = cx, r.center_y = cy;
  r.major = a, r.minor = b;
  r.start = start, r.end = end;
  r.rotation = rotation;
  r.start_x = cx + a * std::cos(start), r.start_y = cy + b * std::sin(start);
  r.end_x = cx + a * std::cos(end), r.end_y = cy + b * std::sin(end);
  r.complete = std::fabs(end - start - 2 * kPi) < 1e-9;
  return r;
}

struct Found {
  int32_t n;
  std::vector<std::pair<double, double>> points;
};

Found Arcs(ArcGeometryRecord a, ArcGeometryRecord b, int32_t limit = kMarchLimit) {
  VertexRecord* out[4] = {};
  Found f{EllipseArcsIntersection(&a, &b, out, limit), {}};
  for (int i = 0; i < std::min(f.n, 4); ++i) {
    f.points.push_back({out[i]->x, out[i]->y});
    VertexDispose(&out[i]);
  }
  std::sort(f.points.begin(), f.points.end(),
            [](const auto& p, const auto& q) { return p.second < q.second; });
  return f;
}

class ArcIntersectTest : public ::testing::Test {
 protected:
  void SetUp() override { live_ = heap::LiveBlocks(); }
  void TearDown() override { EXPECT_EQ(heap::LiveBlocks(), live_); }
  int64_t live_ = 0;
};

TEST_F(ArcIntersectTest, CirclePairs) {
  const double full = 2 * kPi;
  // Equal circles one apart: two points at x = 0.5.
  Found two = Arcs(Record(0, 0, 1, 1, 0, full), Record(1, 0, 1, 1, 0, full));
  ASSERT_EQ(two.n, 2);
  EXPECT_NEAR(two.points[0].first, 0.5, 1e-6);
  EXPECT_NEAR(two.points[0].second, -std::sqrt(0.75), 1e-6);
  EXPECT_NEAR(two.points[1].first, 0.5, 1e-6);
  EXPECT_NEAR(two.points[1].second, std::sqrt(0.75), 1e-6);
  // Apart, concentric and equal, or on sweeps that miss each other.
  EXPECT_EQ(Arcs(Record(0, 0, 1, 1, 0, full), Record(3, 0, 1, 1, 0, full)).n, 0);
  EXPECT_EQ(Arcs(Record(0, 0, 1, 1, 0, full), Record(0, 0, 1, 1, 0, full)).n, 0);
  EXPECT_EQ(Arcs(Record(0, 0, 1, 1, kPi / 2 + 0.2, 3 * kPi / 2 - 0.2),
                 Record(1, 0, 1, 1, -kPi / 2 + 0.2, kPi / 2 - 0.2)).n,
            0);
  // The upper halves keep only the upper point.
  Found upper = Arcs(Record(0, 0, 1, 1, 0, kPi), Record(1, 0, 1, 1, 0, kPi));
  ASSERT_EQ(upper.n, 1);
  EXPECT_NEAR(upper.points[0].second, std::sqrt(0.75), 1e-6);
  // A smaller circle inside a larger one, touching nowhere.
  EXPECT_EQ(Arcs(Record(0, 0, 3, 3, 0, full), Record(0.5, 0, 1, 1, 0, full)).n, 0);
}

TEST_F(ArcIntersectTest, TheMarchStopsAtItsLimitWithThePointsFound) {
  const ArcGeometryRecord a = Record(0, 0, 1, 1, 0, 2 * kPi), b = Record(1, 0, 1, 1, 0, 2 * kPi);
  const int32_t all = Arcs(a, b).n;
  ASSERT_EQ(all, 2);
  int32_t previous = 0;
  for (int32_t limit : {1, 10, 40, 200, 1000}) {
    const int32_t n = Arcs(a, b, limit).n;
    EXPECT_LE(n, all);
    EXPECT_GE(n, previous);
    previous = n;
  }
  EXPECT_LT(Arcs(a, b, 10).n, all);
}

TEST_F(ArcIntersectTest, AnEllipseAndACircle) {
  // x^2/4 + y^2 = 1 and the unit circle about (2, 0) meet twice.
  Found f = Arcs(Record(0, 0, 2, 1, 0, 2 * kPi), Record(2, 0, 1, 1, 0, 2 * kPi));
  ASSERT_EQ(f.n, 2);
  for (auto [x, y] : f.points) {
    EXPECT_NEAR(x * x / 4 + y * y, 1, 1e-5);
    EXPECT_NEAR((x - 2) * (x - 2) + y * y, 1, 1e-5);
  }
}

TEST_F(ArcIntersectTest, AnEndBelowTheStartGetsATurnInTheCallersRecord) {
  ArcGeometryRecord a = Record(0, 0, 2, 2, 0, 2 * kPi);
  ArcGeometryRecord b = Record(1, 0, 1, 1, 1, 0.5);
  VertexRecord* out[4] = {};
  const int32_t n = EllipseArcsIntersection(&a, &b, out);
  for (int i = 0; i < std::min(n, 4); ++i) VertexDispose(&out[i]);
  EXPECT_NEAR(b.end, 0.5 + 2 * kPi, 1e-12);
}

TEST_F(ArcIntersectTest, NonFiniteRecordsFindNothing) {
  ArcGeometryRecord a = Record(0, 0, 1, 1, 0, 2 * kPi);
  ArcGeometryRecord b = Record(1, 0, 1, 1, 0, 2 * kPi);
  b.center_x = std::nan("");
  VertexRecord* out[4] = {};
  EXPECT_EQ(EllipseArcsIntersection(&a, &b, out), 0);
}

TEST_F(ArcIntersectTest, SegmentsAgainstEllipticArcs) {
  ArcGeometryRecord r = Record(0, 0, 2, 1, 0, 2 * kPi);
  struct Case {
    double x1, y1, x2, y2;
    bool limit;
    int32_t n;
    double t1;
  } cases[] = {
      {-3, 0, 3, 0, true, 2, 5.0 / 6},
      {0, 0, 2, 0, true, 1, 1},    // ending exactly on the ellipse
      {0, 0, 1, 0, true, 0, 0},    // short of it
      {0, 0, 1, 0, false, 2, 2},   // the line, without the limit
      {-3, 2, 3, 2, true, 0, 0},   // missing
  };
  for (const Case& c : cases) {
    Vtx s1(c.x1, c.y1, 0), s2(c.x2, c.y2, 6);
    double t1 = -7, t2 = -7;
    VertexRecord* pts[2] = {};
    EXPECT_EQ(SegmentEllipseArcIntersection(s1, s2, c.limit, &r, &t1, &t2, pts), c.n) << c.x2;
    if (c.n) {
      EXPECT_NEAR(t1, c.t1, 1e-12) << c.x2;
      EXPECT_NEAR(pts[0]->z, 6 * c.t1, 1e-9);
    }
    for (VertexRecord*& p : pts) VertexDispose(&p);
  }
  // The sweep: the upper half keeps the crossing at the top only.
  ArcGeometryRecord upper = Record(0, 0, 2, 1, 0, kPi);
  Vtx top(0, 3, 0), bottom(0, -3, 0);
  double t1 = 0, t2 = 0;
  EXPECT_EQ(SegmentEllipseArcIntersection(top, bottom, true, &upper, &t1, &t2, nullptr), 1);
  EXPECT_NEAR(t1, 1.0 / 3, 1e-12);
}

}  // namespace
