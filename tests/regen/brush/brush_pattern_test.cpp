// Pattern set-up and spans of the brush kind on closed polylines.
#include "brush_fixture.h"

namespace brushtest {
namespace {

using PatternTest = BrushTest;

constexpr double kEps = 1e-9;

TEST_F(PatternTest, SquareGetsLinesOneToNine) {
  const int16_t s = Style({{0, 0, 0, 0, 1}});
  GraphicRecord* g = Square(0, 0, 10, 10, {s});
  Regen(g);
  const std::vector<Seg> seg = Segments(Child(g));
  ASSERT_EQ(seg.size(), 9u);
  for (size_t i = 0; i < seg.size(); ++i) {
    EXPECT_NEAR(seg[i].y1, i + 1.0, kEps);
    EXPECT_NEAR(seg[i].y2, i + 1.0, kEps);
    EXPECT_NEAR(std::min(seg[i].x1, seg[i].x2), 0, kEps);
    EXPECT_NEAR(std::max(seg[i].x1, seg[i].x2), 10, kEps);
  }
  EXPECT_EQ(Vertices(Child(g)).size(), 18u);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
}
}  // namespace
}  // namespace brushtest
