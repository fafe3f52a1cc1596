// Segment and line distances, snapping and the perpendicular projection.
#include <gtest/gtest.h>

#include <cmath>

#include "core/vertex.h"
#include "geometry_test_util.h"

namespace {

using geomtest::Vtx;

// Pins down how the distance from a point to a segment or line is measured in plan: x and y decide
// it, while z is carried along to the point found. A hit returns the distance and writes the
// nearest or snapped point; a miss returns -1. Output vertices start out filled with kNoOut, so a
// write on a miss shows up. The perpendicular projection is checked apart, as it takes no aperture
// and does not stop at the segment's ends.
constexpr double kNoOut = 12345.0;

struct Out {
  Vtx v{kNoOut, kNoOut, kNoOut};
  bool untouched() const { return v.p->x == kNoOut && v.p->y == kNoOut && v.p->z == kNoOut; }
};

TEST(SegmentDistanceTest, NearestPointAndStrictAperture) {
  Vtx a(0, 0, 0), b(10, 0, 10);
  struct Case {
    const char* name;
    double px, py, aperture, distance;
    double ox, oy, oz;  // written point, when distance >= 0
  } cases[] = {
      {"across the middle", 5, 1, 2, 1, 5, 0, 5},
      {"exactly at the aperture", 5, 1, 1, -1, 0, 0, 0},
      {"on the segment", 7, 0, 0.5, 0, 7, 0, 7},
      {"before the start", -1, 1, 2, std::sqrt(2.0), 0, 0, 0},
      {"before the start, too far", -1, 1, std::sqrt(2.0), -1, 0, 0, 0},
      {"beyond the end", 13, -4, 6, 5, 10, 0, 10},
      {"beyond the end, too far", 13, -4, 5, -1, 0, 0, 0},
      {"far away", 50, 50, 2, -1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The probe lies at z 99 while the expected distances stay small, so its height must not
    // count. Beyond the end, (13, -4) is 3 and 4 away from (10, 0), giving 5.
    Vtx p(c.px, c.py, 99);
    Out out;
    double d = SegmentGetDistance(a, b, p, out.v, c.aperture, 0);
    EXPECT_NEAR(d, c.distance, 1e-12);
    if (c.distance < 0) {
      EXPECT_TRUE(out.untouched());
    } else {
      EXPECT_NEAR(out.v.p->x, c.ox, 1e-12);
      EXPECT_NEAR(out.v.p->y, c.oy, 1e-12);
      EXPECT_NEAR(out.v.p->z, c.oz, 1e-12);
    }
  }
  // A segment whose ends share x and y is its start point.
  Vtx c(3, 3, 1), d(3, 3, 8), p(4, 3, 0);
  Out out;
  // Even with a middle snap requested the point keeps the start's z of 1, not the 4.5 halfway up.
  // The next call has the distance equal to the aperture, which is a miss.
  EXPECT_EQ(SegmentGetDistance(c, d, p, out.v, 1.5, SNAP_MIDDLE_POINTS), 1.0);
  EXPECT_EQ(out.v.p->z, 1.0);
  EXPECT_EQ(SegmentGetDistance(c, d, p, nullptr, 1.0, 0), -1.0);
}

TEST(SegmentDistanceTest, SnapRequests) {
  // The probe's foot is (2, 0, 0.8) at distance 1. The start is sqrt(5) away, the middle sqrt(10)
  // and the end sqrt(65). These snapped distances exceed the aperture of 2 used below and still
  // count, because the aperture limits the distance to the segment and not to the snap point.
  Vtx a(0, 0, 0), b(10, 0, 4), p(2, 1, 0);
  const double kRoot5 = std::sqrt(5.0), kRoot10 = std::sqrt(10.0);
  struct Case {
    const char* name;
    uint32_t snap;
    uint16_t fa, fb;  // end vertex flags
    double distance, ox, oy, oz;
  } cases[] = {
      {"none", 0, 0xF3, 0xF3, 1, 2, 0, 0.8},
      {"middle", SNAP_MIDDLE_POINTS, 0xF3, 0xF3, kRoot10, 5, 0, 2},
      {"ends", SNAP_END_POINTS, 0xF3, 0xF3, kRoot5, 0, 0, 0},
      {"middle then ends", SNAP_MIDDLE_POINTS | SNAP_END_POINTS, 0xF3, 0xF3, kRoot5, 0, 0, 0},
      {"centres alone", SNAP_CENTRES, 0xF3, 0xF3, -1, 0, 0, 0},
      {"quadrants alone", SNAP_QUADRANTS, 0xF3, 0xF3, -1, 0, 0, 0},
      {"intersection alone: no snap", SNAP_INTERSECTION, 0xF3, 0xF3, 1, 2, 0, 0.8},
      {"centres with ends", SNAP_CENTRES | SNAP_END_POINTS, 0xF3, 0xF3, kRoot5, 0, 0, 0},
      // One pen-down end makes the segment drawn.
      {"drawn by the end", SNAP_MIDDLE_POINTS, 0x02, 0x01, kRoot10, 5, 0, 2},
      // An undrawn segment snaps only where its vertices carry 0x20.
      {"undrawn middle", SNAP_MIDDLE_POINTS, 0x02, 0x02, 1, 2, 0, 0.8},
      {"undrawn middle, both marked", SNAP_MIDDLE_POINTS, 0x22, 0x22, kRoot10, 5, 0, 2},
      {"undrawn middle, one marked", SNAP_MIDDLE_POINTS, 0x22, 0x02, 1, 2, 0, 0.8},
      {"undrawn ends, start marked", SNAP_END_POINTS, 0x22, 0x02, kRoot5, 0, 0, 0},
      {"undrawn ends, end marked", SNAP_END_POINTS, 0x02, 0x22, std::sqrt(65.0), 10, 0, 4},
      {"undrawn ends, none marked", SNAP_END_POINTS, 0x02, 0x02, 1, 2, 0, 0.8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share both vertices, so the flags are set anew for each one.
    prVertexSetFlags(a, c.fa);
    prVertexSetFlags(b, c.fb);
    Out out;
    double d = SegmentGetDistance(a, b, p, out.v, 2, c.snap);
    EXPECT_NEAR(d, c.distance, 1e-12);
    if (c.distance >= 0) {
      EXPECT_NEAR(out.v.p->x, c.ox, 1e-12);
      EXPECT_NEAR(out.v.p->y, c.oy, 1e-12);
      EXPECT_NEAR(out.v.p->z, c.oz, 1e-12);
    }
  }
  // Snapping only follows a hit.
  prVertexSetFlags(a, 0xF3);
  prVertexSetFlags(b, 0xF3);
  // This probe is 3 from the segment, outside the aperture of 2.
  Vtx far(5, 3, 0);
  EXPECT_EQ(SegmentGetDistance(a, b, far, nullptr, 2, SNAP_END_POINTS | SNAP_MIDDLE_POINTS), -1);
}

TEST(SegmentDistanceTest, SquaredForms) {
  Vtx a(0, 0, 0), b(10, 0, 0), p(5, 1.5, 0), q(20, 3, 0);
  Out out;
  EXPECT_NEAR(SegmentGetDistanceSQR(a, b, p, out.v, 4.0, 0), 2.25, 1e-12);
  // The aperture is squared as well: 1.5 squared equals 2.25, and equality misses. A negative one
  // finds nothing.
  EXPECT_EQ(SegmentGetDistanceSQR(a, b, p, out.v, 2.25, 0), -1);
  EXPECT_EQ(SegmentGetDistanceSQR(a, b, p, out.v, -1.0, 0), -1);
  EXPECT_NEAR(LineGetDistanceSQR(a, b, q, out.v, 10.0), 9.0, 1e-12);
  EXPECT_EQ(LineGetDistanceSQR(a, b, q, out.v, 9.0), -1);
}

TEST(LineDistanceTest, FootOnTheInfiniteLine) {
  Vtx a(0, 0, 0), b(10, 0, 2), p(20, 3, 0);
  Out out;
  // The foot lies at twice the length of AB, so z is extrapolated to 2 * 2 = 4.
  EXPECT_NEAR(LineGetDistance(a, b, p, out.v, 4), 3, 1e-12);
  EXPECT_NEAR(out.v.p->x, 20, 1e-12);
  EXPECT_NEAR(out.v.p->y, 0, 1e-12);
  EXPECT_NEAR(out.v.p->z, 4, 1e-12);
  Out none;
  EXPECT_EQ(LineGetDistance(a, b, p, none.v, 3), -1);  // not below the aperture
  EXPECT_TRUE(none.untouched());
  Vtx c(1, 1, 5), d(1, 1, 6), e(1, 3, 0);
  // With no direction in plan, the distance is taken to the first point, whose z of 5 is written.
  EXPECT_EQ(LineGetDistance(c, d, e, out.v, 2.5), 2);
  EXPECT_EQ(out.v.p->z, 5);
  EXPECT_EQ(LineGetDistance(c, d, e, out.v, 2), -1);
}

TEST(PerpendicularTest, ParameterAndFoot) {
  Vtx a(0, 0, 0), b(10, 0, 10), p(3, 4, 0);
  double t = 0;
  Out foot;
  EXPECT_EQ(Perpendicular(p, a, b, &t, foot.v), 1);
  // The parameter uses the plan length alone: 3 * 10 / 100 = 0.3. Counting z in the length would
  // halve it.
  EXPECT_DOUBLE_EQ(t, 0.3);
  EXPECT_DOUBLE_EQ(foot.v.p->x, 3);
  EXPECT_DOUBLE_EQ(foot.v.p->z, 3);
  Vtx q(-5, 1, 0);
  EXPECT_EQ(Perpendicular(q, a, b, &t, nullptr), 1);
  // The parameter is not clamped, so a foot before A gives a negative value.
  EXPECT_DOUBLE_EQ(t, -0.5);
  // Ends sharing x and y: t = 1 and the foot is (A.x, A.y, B.z).
  Vtx c(2, 2, 1), d(2, 2, 7);
  EXPECT_EQ(Perpendicular(p, c, d, &t, foot.v), 1);
  EXPECT_EQ(t, 1.0);
  EXPECT_EQ(foot.v.p->x, 2);
  EXPECT_EQ(foot.v.p->y, 2);
  EXPECT_EQ(foot.v.p->z, 7);
  EXPECT_EQ(Perpendicular(p, a, b, nullptr, nullptr), 1);
}

}  // namespace
