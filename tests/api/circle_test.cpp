// The circle, arc and ellipse commands' geometry: centre and point, two
// and three points (collinear points, the angle exchange), and ellipses by
// box, by axes and by ratio.
#include <cmath>
#include <functional>

#include "cmdlib_fixture.h"

namespace cmdlib_test {
namespace {

// Calls the circle, arc and ellipse commands with a null first argument and compares the arc
// graphic each one makes with a shape worked out by hand. Results come back through two out
// arguments, the graphic and the error record. The first two tests check geometry: a table of
// shapes, then whether three-point arcs really pass their middle point. The other two check the
// out argument's contract: a failure leaves the drawing and undo history as they were, and a
// graphic passed in is filled in place of a new one being made.
class CircleTest : public CommandTest {};

// Each row runs one command from a null graphic and compares centre, radii and completeness; start
// and end angles are compared for circular arcs only.
TEST_F(CircleTest, CentresRadiiAndAngles) {
  struct Case {
    const char* what;
    std::function<HRESULT(GraphicRecord**, ApiErrorRecord*)> run;
    ArcShape want;
    bool full;
  };
  // By centre and point, the radius is the distance: from 1, 1 to 4, 5 is 3 across and 4 up, so 5.
  // On a diameter, the centre is the midpoint and the radius half the length. In a box, the radii
  // are half the sides: 4 by 2 gives 2 and 1. Through three points, the arc runs
  // counter-clockwise, so 1, 0 to -1, 0 by way of 0, -1 must start at pi and end at 0.
  const Case cases[] = {
      {"circle by centre and point",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgCircleCenterAndPoint(nullptr, 1, 1, 0, 4, 5, 0, g, e); },
       {1, 1, 0, 5, 5, 0, 0, 0}, true},
      {"the distance counts z",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgCircleCenterAndPoint(nullptr, 1, 1, 0, 1, 1, 5, g, e); },
       {1, 1, 0, 5, 5, 0, 0, 0}, true},
      {"circle on a diameter",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgCircleDoublePoint(nullptr, 0, 0, 0, 4, 0, 0, g, e); },
       {2, 0, 0, 2, 2, 0, 0, 0}, true},
      {"circle through three points, z 0",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgCircleTriplePoint(nullptr, 1, 0, 3, 0, 1, 3, -1, 0, 3, g, e); },
       {0, 0, 0, 1, 1, 0, 0, 0}, true},
      {"circle through three points off the origin",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgCircleTriplePoint(nullptr, 7, 2, 0, 2, 7, 0, -3, 2, 0, g, e); },
       {2, 2, 0, 5, 5, 0, 0, 0}, true},
      {"arc by centre and point",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgArcCenterAndPoint(nullptr, 2, 2, 1, 2, 5, 1, 0.5, 2, g, e); },
       {2, 2, 1, 3, 3, 0.5, 2, 0}, false},
      {"arc on a diameter",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgArcDoublePoint(nullptr, 0, 0, 0, 0, 6, 2, 1, 3, g, e); },
       {0, 3, 1, std::sqrt(40.0) / 2, std::sqrt(40.0) / 2, 1, 3, 0}, false},
      {"arc through three points: the upper half",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgArcTriplePoint(nullptr, 1, 0, 0, 0, 1, 0, -1, 0, 0, g, e); },
       {0, 0, 0, 1, 1, 0, kPi, 0}, false},
      {"arc through three points: the angles exchanged",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgArcTriplePoint(nullptr, 1, 0, 0, 0, -1, 0, -1, 0, 0, g, e); },
       {0, 0, 0, 1, 1, kPi, 0, 0}, false},
      {"arc through three points across the seam",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgArcTriplePoint(nullptr, 0, 1, 0, 1, 0, 0, 0, -1, 0, g, e); },
       {0, 0, 0, 1, 1, 3 * kPi / 2, kPi / 2, 0}, false},
      {"ellipse in a box",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgEllipseDoublePoint(nullptr, 0, 0, 0, 4, 2, 2, g, e); },
       {2, 1, 1, 2, 1, 0, 2 * kPi, 0}, true},
      {"ellipse in a box given backwards",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgEllipseDoublePoint(nullptr, 4, 2, 0, 0, 0, 0, g, e); },
       {2, 1, 0, 2, 1, 0, 2 * kPi, 0}, true},
      {"elliptical arc in a box",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgArcElliptical(nullptr, 0, 0, 0, 6, 2, 0, 0.5, 2.5, g, e); },
       {3, 1, 0, 3, 1, 0.5, 2.5, 0}, false},
      {"rotated ellipse by its axes",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgEllipseRotated(nullptr, 1, 1, 2, 4, 5, 9, 0, 2, 9, g, e); },
       {1, 1, 2, 5, std::hypot(1.0, 1.0), std::atan2(4.0, 3.0), 0, 0}, true},
      {"rotated ellipse with its major point on the centre",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgEllipseRotated(nullptr, 1, 1, 0, 1, 1, 0, 1, 3, 0, g, e); },
       {1, 1, 0, 0, 2, 0, 0, 0}, true},
      {"rotated elliptical arc",
       [](GraphicRecord** g, ApiErrorRecord* e) {
         // The first point after the centre is the end of the major axis, 4 away straight up,
         // which turns the ellipse by pi / 2. The second, 1 away, gives the minor radius.
         return DwgArcRotatedElliptical(nullptr, 0, 0, 0, 0, 4, 0, 1, 0, 0, 0.25, 1.5, g, e);
       },
       {0, 0, 0, 4, 1, 0.25, 1.5, kPi / 2}, false},
      {"ellipse with a fixed ratio",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgEllipseFixedRatio(nullptr, 0, 0, 0, 7, 3, 0, 2, g, e); },
       {0, 0, 0, 6, 3, 0, 2 * kPi, 0}, true},
      {"a negative ratio gives the same radii",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgEllipseFixedRatio(nullptr, 1, 1, 4, 0, -2, 0, -0.5, g, e); },
       {1, 1, 4, 1.5, 3, 0, 2 * kPi, 0}, true},
      {"elliptical arc with a fixed ratio",
       [](GraphicRecord** g, ApiErrorRecord* e) {
         // Only the point's y distance from the centre counts. Here it is 2, the one radius, and
         // the ratio 3 makes the other 6.
         return DwgArcEllipticalFixedRatio(nullptr, 0, 0, 0, 0, 2, 0, 3, 1, 2, g, e);
       },
       {0, 0, 0, 6, 2, 1, 2, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Null asks the command to make a graphic of its own; a leftover pointer would be built on
    // instead.
    GraphicRecord* g = nullptr;
    ASSERT_EQ(c.run(&g, &error_), 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_ARC);
    EXPECT_EQ(GraphicGetParent(g), root_);
    const ArcShape s = Arc(g);
    EXPECT_NEAR(s.cx, c.want.cx, 1e-9);
    EXPECT_NEAR(s.cy, c.want.cy, 1e-9);
    EXPECT_NEAR(s.cz, c.want.cz, 1e-9);
    // The engine keeps the larger radius as the major one, and a radius of
    // no length as its smallest one.
    EXPECT_NEAR(std::max(s.major, s.minor), std::max(c.want.major, c.want.minor), 1e-9);
    // Looser than the other tolerances, since a radius of 0 comes back as a tiny length.
    EXPECT_NEAR(std::min(s.major, s.minor), std::min(c.want.major, c.want.minor), 1e-6);
    EXPECT_EQ(ArcIsComplete(g) != 0, c.full);
    // Complete shapes are left out because their rows write a whole turn both as 0 to 0 and as 0
    // to 2 pi.
    if (!c.full && c.want.major == c.want.minor) {
      // Circular arcs keep their angles as given (in one turn).
      auto turn = [](double a) { return std::fmod(std::fmod(a, 2 * kPi) + 2 * kPi, 2 * kPi); };
      EXPECT_NEAR(turn(s.start), turn(c.want.start), 1e-9);
      EXPECT_NEAR(turn(s.end), turn(c.want.end), 1e-9);
    }
  }
}

TEST_F(CircleTest, ArcsPassThroughTheirPoints) {
  // An arc through three points, drawn counter-clockwise from its start,
  // passes the middle point: its start, middle and end lie on the arc.
  const double points[][6] = {{1, 0, 0, -1, -1, 0}, {3, 1, 1, 4, -2, 2}, {0, 5, -4, 2, 4, -3}, {-1, 0, 0, 1, 1, 0}};
  for (const auto& p : points) {
    SCOPED_TRACE(testing::Message() << p[0] << "," << p[1] << " " << p[2] << "," << p[3] << " " << p[4] << "," << p[5]);
    GraphicRecord* g = nullptr;
    ASSERT_EQ(DwgArcTriplePoint(nullptr, p[0], p[1], 0, p[2], p[3], 0, p[4], p[5], 0, &g, &error_), 0);
    const ArcShape s = Arc(g);
    // Measures how far counter-clockwise a point lies from the arc's start, within one turn, so
    // places on the arc can be compared as plain numbers.
    auto angle = [&](double x, double y) {
      const double a = std::atan2(y - s.cy, x - s.cx) - s.start;
      return std::fmod(std::fmod(a, 2 * kPi) + 2 * kPi, 2 * kPi);
    };
    // Turns the end angle into a point and measures it like the others. The major radius serves
    // for both directions because the arc is circular.
    const double sweep = angle(std::cos(s.end) * s.major + s.cx, std::sin(s.end) * s.major + s.cy);
    const double mid = angle(p[2], p[3]);
    // In the first row the arc starts at pi and sweeps pi, and the middle point at 3 pi / 2
    // measures pi / 2. Had it started at 0, that point would measure 3 pi / 2 and lie outside the
    // sweep.
    EXPECT_LT(mid, sweep) << "the middle point lies on the arc";
    const double a1 = angle(p[0], p[1]), a3 = angle(p[4], p[5]);
    // The arc may start at either outer point, since the angles can be exchanged. Rounding can put
    // a point at the start just below a full turn, so a value near 2 pi counts as 0.
    EXPECT_TRUE((std::fabs(a1) < 1e-9 || std::fabs(a1 - 2 * kPi) < 1e-9) || (std::fabs(a3) < 1e-9 || std::fabs(a3 - 2 * kPi) < 1e-9));
  }
}

TEST_F(CircleTest, CollinearAndDegenerateInputMakesNothing) {
  // Serves twice: as the graphic of the wrong kind for the last row, and as the newest undo
  // record, whose name shows below whether a failed command added one.
  GraphicRecord* line = nullptr;
  ASSERT_EQ(DwgLineSingle(nullptr, 0, 0, 0, 1, 0, 0, &line, &error_), 0);
  // Taken after the line is drawn, so each failure must leave exactly that many graphics.
  const size_t count = Children().size();
  struct Case {
    const char* what;
    std::function<HRESULT(GraphicRecord**, ApiErrorRecord*)> run;
    int32_t category, message;
    bool given;  // the out argument holds the line on entry
  };
  // Points that fix no circle give 3, 5 and shapes of no size 2, 8. Numbers that are not finite
  // give 10, 6, even a z that the geometry does not use. A graphic of another kind gives 10, 9.
  const Case cases[] = {
      {"collinear circle",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgCircleTriplePoint(nullptr, 0, 0, 0, 1, 1, 0, 2, 2, 0, g, e); },
       3, 5, false},
      {"coinciding arc points",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgArcTriplePoint(nullptr, 1, 1, 0, 1, 1, 0, 5, 5, 0, g, e); },
       3, 5, false},
      {"a circle of no radius",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgCircleCenterAndPoint(nullptr, 1, 1, 1, 1, 1, 1, g, e); },
       2, 8, false},
      {"an ellipse of no size",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgEllipseDoublePoint(nullptr, 1, 1, 0, 1, 1, 0, g, e); },
       2, 8, false},
      {"a NaN angle",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgArcCenterAndPoint(nullptr, 0, 0, 0, 1, 0, 0, NAN, 1, g, e); },
       10, 6, false},
      {"an infinite ratio",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgEllipseFixedRatio(nullptr, 0, 0, 0, 1, 1, 0, INFINITY, g, e); },
       10, 6, false},
      {"an unused infinite z",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgEllipseRotated(nullptr, 0, 0, 0, 1, 0, INFINITY, 0, 1, 0, g, e); },
       10, 6, false},
      {"a given graphic that is no arc",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgCircleCenterAndPoint(nullptr, 0, 0, 0, 1, 0, 0, g, e); },
       10, 9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each row, since neighbouring rows expect the same numbers.
    error_ = ApiErrorRecord{};
    GraphicRecord* g = c.given ? line : nullptr;
    ExpectFailure(c.run(&g, &error_), c.category, c.message);
    EXPECT_EQ(g, c.given ? line : nullptr);  // the caller's own graphic stays its own
    EXPECT_EQ(Children().size(), count);
    EXPECT_EQ(UndoName(), "Line Single");
    // A failing command must also close the undo record it may have begun, or later changes would
    // fall into it.
    EXPECT_FALSE(RecordOpen());
  }
}

TEST_F(CircleTest, AGraphicGivenOnEntryIsBuiltOn) {
  GraphicRecord* arc = GraphicNewEx(host_->app, 0, GRAPHIC_KIND_ARC, nullptr, 1);
  ASSERT_NE(arc, nullptr);
  // A second variable goes to the command, so the check below can tell whether the pointer was
  // replaced.
  GraphicRecord* g = arc;
  ASSERT_EQ(DwgCircleDoublePoint(nullptr, 0, 0, 0, 0, 8, 0, &g, &error_), 0);
  EXPECT_EQ(g, arc);
  // The command also places the given arc under the drawing's root, as it does with one it makes
  // itself.
  EXPECT_EQ(GraphicGetParent(arc), root_);
  // The diameter runs from y 0 to y 8, so the centre lies at 4.
  EXPECT_NEAR(Arc(arc).cy, 4, 1e-12);
  EXPECT_EQ(UndoName(), "Circle Double Point");
}

}  // namespace
}  // namespace cmdlib_test
