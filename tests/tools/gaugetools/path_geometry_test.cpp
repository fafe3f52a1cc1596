// The cuts of boundary pieces: polylines at a point and between two (the
// shorter way round a closed one), arc sweeps by angle.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "path_geometry.h"

namespace gaugetest {
namespace {

using namespace qv::tools;

PathPoints P(std::initializer_list<std::pair<double, double>> l) {
  PathPoints out;
  for (auto [x, y] : l) out.push_back({x, y, 0});
  return out;
}

std::vector<std::pair<double, double>> XY(const PathPoints& pts) {
  std::vector<std::pair<double, double>> out;
  for (const auto& p : pts) out.emplace_back(p.x, p.y);
  return out;
}

using XYs = std::vector<std::pair<double, double>>;

TEST(PathGeometryTest, PositionsAlongAPolyline) {
  const PathPoints l = P({{0, 0}, {10, 0}, {10, 10}});
  int32_t seg = -1;
  double pos = -1;
  ASSERT_EQ(PolylinePosition(l, {5, 0, 0}, &seg, &pos), 1);
  EXPECT_EQ(seg, 0);
  EXPECT_DOUBLE_EQ(pos, 5);
  ASSERT_EQ(PolylinePosition(l, {10, 4, 0}, &seg, &pos), 1);
  EXPECT_EQ(seg, 1);
  EXPECT_DOUBLE_EQ(pos, 14);
  // A vertex belongs to the first segment that holds it.
  ASSERT_EQ(PolylinePosition(l, {10, 0, 0}, &seg, &pos), 1);
  EXPECT_EQ(seg, 0);
  EXPECT_EQ(PolylinePosition(l, {5, 0.001, 0}, &seg, &pos), 0);
  EXPECT_EQ(PolylinePosition(l, {11, 0, 0}, &seg, &pos), 0);
}

TEST(PathGeometryTest, CutsOfPolylines) {
  const PathPoints l = P({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  PathPoints out;
  ASSERT_EQ(CutPolylineAt(l, {10, 5, 0}, &out), 1);
  EXPECT_EQ(XY(out), (XYs{{0, 0}, {10, 0}, {10, 5}}));
  EXPECT_EQ(CutPolylineAt(l, {20, 5, 0}, &out), 0);
  struct Row {
    PathPoint from, to;
    XYs kept;
  };
  const Row rows[] = {
      {{5, 0, 0}, {10, 5, 0}, {{5, 0}, {10, 0}, {10, 5}}},
      {{10, 5, 0}, {5, 0, 0}, {{10, 5}, {10, 0}, {5, 0}}},
      {{2, 0, 0}, {8, 0, 0}, {{2, 0}, {8, 0}}},
      {{5, 10, 0}, {5, 0, 0}, {{5, 10}, {10, 10}, {10, 0}, {5, 0}}},
      {{3, 0, 0}, {3, 0, 0}, {}},
  };
  for (const Row& r : rows) {
    ASSERT_EQ(CutPolylineBetween(l, r.from, r.to, &out), 1);
    EXPECT_EQ(XY(out), r.kept) << r.from.x << "," << r.from.y;
  }
  EXPECT_EQ(CutPolylineBetween(l, {5, 0, 0}, {5, 5, 0}, &out), 0);
}

TEST(PathGeometryTest, AClosedPolylineIsCutTheShortWayRound) {
  const PathPoints square = P({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  PathPoints out;
  // From (2,0) to (0,2): over the first vertex, not round the long side.
  ASSERT_EQ(CutPolylineBetween(square, {2, 0, 0}, {0, 2, 0}, &out), 1);
  EXPECT_EQ(XY(out), (XYs{{2, 0}, {0, 0}, {0, 2}}));
  ASSERT_EQ(CutPolylineBetween(square, {0, 2, 0}, {2, 0, 0}, &out), 1);
  EXPECT_EQ(XY(out), (XYs{{0, 2}, {0, 0}, {2, 0}}));
  // Within the first half the direct way stays.
  ASSERT_EQ(CutPolylineBetween(square, {2, 0, 0}, {10, 2, 0}, &out), 1);
  EXPECT_EQ(XY(out), (XYs{{2, 0}, {10, 0}, {10, 2}}));
}

TEST(PathGeometryTest, ArcSweepsCutByAngle) {
  const double pi = std::numbers::pi;
  const ArcSweep quarter{0, pi / 2, false};
  ArcSweep out;
  ASSERT_EQ(CutSweepAt(quarter, pi / 4, &out), 1);
  EXPECT_DOUBLE_EQ(out.start, 0);
  EXPECT_DOUBLE_EQ(out.end, pi / 4);
  ASSERT_EQ(CutSweepBetween(quarter, pi / 3, pi / 6, &out), 1);
  EXPECT_DOUBLE_EQ(out.start, pi / 6);
  EXPECT_DOUBLE_EQ(out.end, pi / 3);
  // A point outside the sweep fails either cut.
  EXPECT_EQ(CutSweepAt(quarter, pi, &out), 0);
  EXPECT_EQ(CutSweepBetween(quarter, pi / 4, -pi / 4, &out), 0);
  // A sweep over angle 0 and a complete circle (from the first point on).
  const ArcSweep over{3 * pi / 2, pi / 2, false};
  ASSERT_EQ(CutSweepBetween(over, pi / 4, -pi / 4, &out), 1);
  EXPECT_NEAR(std::remainder(out.start, 2 * pi), -pi / 4, 1e-12);
  EXPECT_NEAR(std::remainder(out.end, 2 * pi), pi / 4, 1e-12);
  ASSERT_EQ(CutSweepBetween(ArcSweep{0, 0, true}, pi, pi / 2, &out), 1);
  EXPECT_DOUBLE_EQ(out.start, pi);
  EXPECT_NEAR(out.end, 5 * pi / 2, 1e-12);
}

}  // namespace
}  // namespace gaugetest
