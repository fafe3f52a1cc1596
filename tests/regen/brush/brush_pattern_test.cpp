// Pattern set-up of the brush kind: where the lines of a pattern line lie
// and how their dashes start, on closed polylines.
#include <algorithm>
#include <cfloat>

#include "brush_fixture.h"

namespace brushtest {
namespace {

using PatternTest = BrushTest;

// The tight tolerance serves checks on values that stay exact or nearly so in double precision.
// Checks involving the float brush angle or fractional spacing use 1e-6 instead.
constexpr double kEps = 1e-9;

// The positions across (y for horizontal lines) of the segments.
std::vector<double> Ys(const std::vector<Seg>& s) {
  std::vector<double> out;
  for (const auto& x : s) out.push_back(x.y1);
  return out;
}
// The size check returns from this helper only, not from the calling test. It has to come first,
// since the loop indexes both lists by the length of got.
void ExpectNear(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
}
// Each value is computed from first rather than from the one before, so rounding does not build
// up. Range(0.5, 0.7, 14) runs from 0.5 to 0.5 + 13 * 0.7 = 9.6.
std::vector<double> Range(double first, double step, int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(first + i * step);
  return out;
}

// With spacing 1 from the origin, lines could also fall on the edges y = 0 and y = 10, but neither
// may yield a segment.
TEST_F(PatternTest, SquareGetsLinesOneToNine) {
  const int16_t s = Style({{0, 0, 0, 0, 1}});
  GraphicRecord* g = Square(0, 0, 10, 10, {s});
  Regen(g);
  const std::vector<Seg> seg = Segments(Child(g));
  ASSERT_EQ(seg.size(), 9u);
  for (size_t i = 0; i < seg.size(); ++i) {
    EXPECT_NEAR(seg[i].y1, i + 1.0, kEps);
    EXPECT_NEAR(seg[i].y2, i + 1.0, kEps);
    // The ends are compared through min and max because the direction in which a span is drawn is
    // not part of the check.
    EXPECT_NEAR(std::min(seg[i].x1, seg[i].x2), 0, kEps);
    EXPECT_NEAR(std::max(seg[i].x1, seg[i].x2), 10, kEps);
  }
  // Two vertices for each of the nine segments: Segments() skips vertices that form no pair, so
  // this count shows there are no extra ones.
  EXPECT_EQ(Vertices(Child(g)).size(), 18u);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
}

TEST_F(PatternTest, BrushAngleTurnsTheLines) {
  // A pattern line at 90 degrees: exactly the vertical lines x = 1 to 9.
  GraphicRecord* line = Square(0, 0, 10, 10, {Style({{90, 0, 0, 0, 1}}, "UPRIGHT")});
  // The brush angle (kept in single precision) turns a horizontal line.
  Brush b{Style({{0, 0, 0, 0, 1}})};
  // The float nearest to pi / 2 is off by about 4.4e-8 radians, which moves the end of a 10 unit
  // line by about 4.4e-7. That is why the checks below allow 1e-6.
  b.angle = static_cast<float>(M_PI / 2);
  GraphicRecord* brush = Square(0, 0, 10, 10, b);
  Regen(line);
  Regen(brush);
  for (GraphicRecord* g : {line, brush}) {
    std::vector<double> xs;
    for (const Seg& s : Segments(Child(g))) {
      EXPECT_NEAR(s.x1, s.x2, 1e-6);
      EXPECT_NEAR(std::fabs(s.y2 - s.y1), 10, 1e-6);
      if (s.x1 > 0.5 && s.x1 < 9.5) xs.push_back(s.x1);  // rounding may add an edge line
    }
    // Turned lines may be made in descending x, so the order is taken out of the comparison.
    std::sort(xs.begin(), xs.end());
    ExpectNear(xs, Range(1, 1, 9));
  }
  EXPECT_EQ(Segments(Child(line)).size(), 9u);
}

TEST_F(PatternTest, OriginOffsetAndItsModes) {
  // A spacing of 0.7 divides neither 10 nor the 0.25 corner, so a change of origin shows in every
  // expected position. For the square from 0.25 to 10.25, lines counted from the corner start at
  // 0.25 + 0.7 = 0.95, while lines counted from zero start at 0.7.
  const int16_t s = Style({{0, 0, 0, 0, 0.7}});
  struct Case {
    const char* what;
    float ox, oy;
    uint16_t flags;
    double x0;
    std::vector<double> ys;
  } cases[] = {
      {"offset", 0.5f, 0.5f, 0, 0, Range(0.5, 0.7, 14)},
      {"no-value marker", FLT_MAX, FLT_MAX, 0, 0, Range(0.7, 0.7, 14)},
      {"by the graphic's corner", 0, 0, 0x10, 0.25, Range(0.95, 0.7, 14)},
      {"not by the corner", 0, 0, 0, 0.25, Range(0.7, 0.7, 14)},
  };
  for (const Case& c : cases) {
    Brush b{s};
    b.ox = c.ox;
    b.oy = c.oy;
    b.flags = c.flags;
    GraphicRecord* g = Square(c.x0, c.x0, c.x0 + 10, c.x0 + 10, b);
    Regen(g);
    SCOPED_TRACE(c.what);
    ExpectNear(Ys(Segments(Child(g))), c.ys);
  }
}

TEST_F(PatternTest, ScaleSpacesLinesAndDashes) {
  Brush b{Style({{0, 0, 0, 0, 1, {1, -1}}})};
  b.scale = 2;
  GraphicRecord* g = Square(0, 0, 10, 10, b);
  Regen(g);
  const std::vector<Seg> seg = Segments(Child(g));
  // Lines at 2, 4, 6, 8; dashes of 2 with gaps of 2: 0-2, 4-6, 8-10.
  ASSERT_EQ(seg.size(), 12u);
  // The indexes rely on segments coming line by line from the bottom and left to right within a
  // line, three to a line.
  EXPECT_NEAR(seg[0].y1, 2, kEps);
  EXPECT_NEAR(seg[0].x1, 0, kEps);
  EXPECT_NEAR(seg[0].x2, 2, kEps);
  EXPECT_NEAR(seg[1].x1, 4, kEps);
  EXPECT_NEAR(seg[11].y1, 8, kEps);
}

TEST_F(PatternTest, CrossHatchAddsTheLinesTurned) {
  Brush b{Style({{0, 0, 0, 0, 1}})};
  b.flags = 1;
  GraphicRecord* g = Square(0, 0, 10, 10, b);
  Regen(g);
  const std::vector<Seg> seg = Segments(Child(g));
  // Nine lines as given and nine at right angles. Counting the vertical ones below proves the
  // split, which the total alone would not.
  ASSERT_EQ(seg.size(), 18u);
  int vertical = 0;
  for (const Seg& s : seg) vertical += std::fabs(s.x1 - s.x2) < 1e-6;
  EXPECT_EQ(vertical, 9);
}

// Dashes work in pairs of dash and gap. {2, -1, 5} becomes {2, -1} with a period of 3, and {2} is
// left with no pair at all, so its lines are unbroken.
TEST_F(PatternTest, OddDashCountDropsTheLastDash) {
  GraphicRecord* three = Square(0, 0, 10, 10, {Style({{0, 0, 0, 0, 1, {2, -1, 5}}}, "THREE")});
  GraphicRecord* two = Square(0, 0, 10, 10, {Style({{0, 0, 0, 0, 1, {2, -1}}}, "TWO")});
  GraphicRecord* one = Square(0, 0, 10, 10, {Style({{0, 0, 0, 0, 1, {2}}}, "ONE")});
  Regen(three);
  Regen(two);
  Regen(one);
  const std::vector<Seg> a = Segments(Child(three)), b = Segments(Child(two));
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(a.size(), 9u * 4);  // 0-2, 3-5, 6-8, 9-10 on each line
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i].x1, b[i].x1, kEps);
  EXPECT_EQ(Segments(Child(one)).size(), 9u);  // a single dash: continuous
}

// Stepping by (0.5, -1) or by (-0.5, 1) visits the same family of lines in opposite directions:
// the line at y = 1 is shifted by -0.5 either way. Comparing vertex by vertex also requires the
// same drawing order.
TEST_F(PatternTest, NegativeSpacingIsSpacingWithShiftNegated) {
  GraphicRecord* down = Square(0, 0, 10, 10, {Style({{0, 0, 0, 0.5, -1, {1, -1}}}, "DOWN")});
  GraphicRecord* up = Square(0, 0, 10, 10, {Style({{0, 0, 0, -0.5, 1, {1, -1}}}, "UP")});
  Regen(down);
  Regen(up);
  const std::vector<HV> a = Vertices(Child(down)), b = Vertices(Child(up));
  ASSERT_EQ(a.size(), b.size());
  // Without this, two empty hatches would compare equal and the test would pass.
  ASSERT_GT(a.size(), 0u);
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].x, b[i].x, kEps);
    EXPECT_NEAR(a[i].y, b[i].y, kEps);
    EXPECT_EQ(a[i].down, b[i].down);
  }
}

TEST_F(PatternTest, OriginAlongTheLineShiftsTheDashes) {
  // Dash 1, gap 1; the origin half a unit along the line.
  GraphicRecord* g = Square(0, 0, 10, 10, {Style({{0, 0.5, 0, 0, 1, {1, -1}}})});
  Regen(g);
  const std::vector<Seg> seg = Segments(Child(g));
  ASSERT_FALSE(seg.empty());
  // The dash before this one covers -1.5 to -0.5, so the span opens in a gap and the first dash is
  // not cut by the edge.
  EXPECT_NEAR(seg[0].x1, 0.5, kEps);
  EXPECT_NEAR(seg[0].x2, 1.5, kEps);
}

TEST_F(PatternTest, EachLineShiftsTheDashesByTheOffsetAlong) {
  GraphicRecord* g = Square(0, 0, 10, 10, {Style({{0, 0, 0, 0.25, 1, {1, -1}}})});
  Regen(g);
  const std::vector<Seg> seg = Segments(Child(g));
  for (int line = 1; line <= 3; ++line) {
    auto first = std::find_if(seg.begin(), seg.end(), [&](const Seg& s) { return std::fabs(s.y1 - line) < 1e-9; });
    ASSERT_NE(first, seg.end());
    EXPECT_NEAR(first->x1, 0.25 * line, kEps) << line;
  }
}

TEST_F(PatternTest, AcrossRangeFollowsTheBoundary) {
  const int16_t s = Style({{0, 0, 0, 0, 1}});
  // The lower edge lies at 1000.5, so lines at 1001 to 1010 show that positions are counted from
  // the pattern origin and not from the boundary.
  GraphicRecord* far = Square(1000, 1000.5, 1010, 1010.5, {s});
  Regen(far);
  ExpectNear(Ys(Segments(Child(far))), Range(1001, 1, 10));
  // A spacing larger than the boundary: the line at its lower edge only
  // meets lower edge ends, so there is no hatch child at all.
  GraphicRecord* wide = Square(0, 0, 10, 10, {Style({{0, 0, 0, 0, 100}}, "WIDE")});
  Regen(wide);
  EXPECT_EQ(Child(wide), nullptr);
}

}  // namespace
}  // namespace brushtest
