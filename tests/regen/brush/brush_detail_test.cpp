// Patterns too detailed to draw: the solid fill that replaces them, the
// warning shown once, and hostile brush styles and boundaries that must end
// in a small hatch, a solid fill or no hatch.
#include <cfloat>
#include <limits>

#include "brush_fixture.h"
#include "win/ui.h"

namespace brushtest {
namespace {

// The fixture empties the list of recorded message boxes around each test, so Warnings() counts
// just the boxes raised by the test's own regenerations. A test builds a shape with a brush style,
// calls Regen and classifies the hatch child: Solid() demands the replacement fill, while
// ExpectBounded() also accepts a small line hatch or no child.
class DetailTest : public BrushTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, so a box recorded during its setup is cleared too and cannot
    // enter a test's count.
    BrushTest::SetUp();
    qv::win::ClearRecorded();
  }
  void TearDown() override {
    qv::win::ClearRecorded();
    BrushTest::TearDown();
  }
  static int Warnings() {
    int n = 0;
    for (const auto& box : qv::win::RecordedMessageBoxes())
      n += box.text.rfind("Vector brush pattern is unrealistically detailed.", 0) == 0;
    return n;
  }
  // The hatch child is small, or a solid fill, or absent.
  static void ExpectBounded(GraphicRecord* g) {
    // No child passes at once, and so does brush style 1, the solid fill, whose vertices follow
    // the boundary and may be many. Only a hatch made of lines is held under 6000 vertices.
    GraphicRecord* h = Child(g);
    if (!h) return;
    if (GraphicGetBrushStyle(h) == 1) return;
    EXPECT_LT(GraphicVertexCount(h, 0, 0xFFFF), 6000);
  }
  // False means either a line hatch or no child at all, so a test that expects lines has to count
  // them as well.
  static bool Solid(GraphicRecord* g) {
    GraphicRecord* h = Child(g);
    return h && GraphicGetBrushStyle(h) == 1;
  }
};

TEST_F(DetailTest, MoreThan3000LinesAcrossGiveTheSolidFill) {
  // A spacing of 0.003 across 10 units asks for about 3333 lines, which is over the limit of 3000.
  const int16_t s = Style({{0, 0, 0, 0, 0.003}});
  GraphicRecord* poly = Square(0, 0, 10, 10, {s});
  GraphicRecord* circle = Ellipse(0, 0, 5, 5, 0, {s});
  Regen(poly);
  Regen(circle);
  GraphicRecord* h = Child(poly);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GraphicGetKind(h), GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(GraphicGetBrushStyle(h), 1);
  EXPECT_NE(GraphicGetClosed(h), 0);
  EXPECT_EQ(GraphicGetBrushColor(h), -5);
  const std::vector<HV> v = Vertices(h);
  ASSERT_EQ(v.size(), 5u);  // the boundary, every vertex pen-up
  for (const HV& p : v) EXPECT_FALSE(p.down);
  EXPECT_EQ(v[2].x, 10);
  GraphicRecord* a = Child(circle);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GraphicGetKind(a), GRAPHIC_KIND_ARC);
  EXPECT_EQ(GraphicGetBrushStyle(a), 1);
  // The replacement is a plain arc without a regen method, but it still carries the generated flag
  // that marks it as the hatch's product.
  EXPECT_EQ(GraphicGetRegenMethod(a), 0);
  EXPECT_TRUE(prGraphicGetFlags(a) & GRAPHIC_GENERATED);
  EXPECT_NEAR(ArcGetMajor(a), 5, 1e-6);
  // Just below the limit the lines are drawn.
  GraphicRecord* fine = Square(0, 0, 10, 10, {Style({{0, 0, 0, 0, 0.0034}}, "FINE")});
  Regen(fine);
  EXPECT_FALSE(Solid(fine));
  // 10 / 0.0034 is 2941.2, so 2941 lines fit; at two vertices each they make 5882, which stays
  // under the 6000 vertex budget as well.
  EXPECT_EQ(Vertices(Child(fine)).size(), 2u * 2941);
}

TEST_F(DetailTest, ReachingTheVertexBudgetGivesTheSolidFill) {
  // Under 3000 lines each way, but crossed they make more than 6000 vertices.
  Brush b{Style({{0, 0, 0, 0, 0.0034}})};
  // Flag 1 adds the crossing set of lines: 2941 lines each way at two vertices each come to 11764,
  // although neither direction alone reaches a limit.
  b.flags = 1;
  GraphicRecord* poly = Square(0, 0, 10, 10, b);
  GraphicRecord* circle = Ellipse(0, 0, 5, 5, 0, b);
  // Dashes: 1000 lines of 100 dashes each.
  GraphicRecord* dashed = Square(0, 0, 10, 10, {Style({{0, 0, 0, 0, 0.01, {0.05, -0.05}}}, "DASHED")});
  Regen(poly);
  Regen(circle);
  Regen(dashed);
  EXPECT_TRUE(Solid(poly));
  EXPECT_TRUE(Solid(circle));
  EXPECT_EQ(GraphicGetKind(Child(circle)), GRAPHIC_KIND_ARC);
  // The line count of about 1000 is harmless here; the dashes, at two vertices each, run to
  // roughly 200000 vertices and exhaust the budget.
  EXPECT_TRUE(Solid(dashed));
}

TEST_F(DetailTest, WarningShownOnceForTwoRegenerations) {
  const int16_t s = Style({{0, 0, 0, 0, 0.001}});
  GraphicRecord* a = Square(0, 0, 10, 10, {s});
  GraphicRecord* b = Ellipse(0, 0, 5, 5, 0, {s});
  Regen(a);
  EXPECT_EQ(Warnings(), 1);
  Regen(b);
  // A second graphic and then a repeat of the first one both leave the count at 1, so the warning
  // is not given per graphic. The fill must still be replaced in both when no box appears.
  GraphicSetDirty(a, 1);
  Regen(a);
  EXPECT_EQ(Warnings(), 1);
  EXPECT_TRUE(Solid(a));
  EXPECT_TRUE(Solid(b));
}

TEST_F(DetailTest, HostileStylesEndBoundedOrSolid) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    Line line;
    float scale;
    // True requires the solid fill; false covers both a small line hatch and no hatch, which
    // ExpectBounded() accepts alike.
    bool solid;
  } cases[] = {
      {"spacing 0", {0, 0, 0, 0, 0}, 1, true},
      {"spacing NaN", {0, 0, 0, 0, nan}, 1, true},
      {"spacing inf", {0, 0, 0, 0, inf}, 1, true},
      {"spacing -1e300", {0, 0, 0, 0, -1e300}, 1, false},
      {"spacing 1e-300", {0, 0, 0, 0, 1e-300}, 1, true},
      {"brush scale 0", {0, 0, 0, 0, 1}, 0, true},
      {"brush scale 1e-30", {0, 0, 0, 0, 1}, 1e-30f, true},
      {"brush scale 1e30", {0, 0, 0, 0, 1}, 1e30f, false},
      {"brush scale NaN", {0, 0, 0, 0, 1}, std::numeric_limits<float>::quiet_NaN(), true},
      {"angle NaN", {nan, 0, 0, 0, 1}, 1, false},
      {"origin inf", {0, inf, -inf, 0, 1}, 1, false},
      {"offset along NaN", {0, 0, 0, nan, 1, {1, -1}}, 1, false},
      {"eight dashes of 0", {0, 0, 0, 0, 1, {0, 0, 0, 0, 0, 0, 0, 0}}, 1, false},
      {"eight dashes of 1e-300", {0, 0, 0, 0, 1, {1e-300, -1e-300, 1e-300, -1e-300, 1e-300, -1e-300, 1e-300, -1e-300}},
       1, true},
      {"dashes NaN", {0, 0, 0, 0, 1, {nan, -1}}, 1, false},
      {"dashes inf", {0, 0, 0, 0, 1, {inf, -inf}}, 1, false},
      {"dashes 1e308", {0, 0, 0, 0, 1, {1e308, -1e308}}, 1, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter gives each case a style name of its own, S0, S1 and so on, so no case shares a
    // name with an earlier one.
    Brush b{Style({c.line}, ("S" + std::to_string(n++)).c_str())};
    b.scale = c.scale;
    GraphicRecord* g = Square(0, 0, 10, 10, b);
    Regen(g);
    ExpectBounded(g);
    // Both checks are needed: ExpectBounded() would let a solid fill pass where none is expected,
    // and Solid() alone would not notice an oversized line hatch.
    EXPECT_EQ(Solid(g), c.solid);
  }
  // Zero dashes draw continuous lines.
  GraphicRecord* zeros = Square(0, 0, 10, 10, {Style({{0, 0, 0, 0, 1, {0, 0, 0, 0, 0, 0, 0, 0}}}, "ZEROS")});
  Regen(zeros);
  // Spacing 1 in a square of height 10 gives the lines y = 1 to 9, each in one piece; the edges at
  // 0 and 10 get none.
  EXPECT_EQ(Segments(Child(zeros)).size(), 9u);
}

TEST_F(DetailTest, HostileBoundariesEndBoundedOrSolid) {
  const int16_t s = Style({{0, 0, 0, 0, 0.01}});
  // A circle of 100000 vertices, 2000 lines across.
  std::vector<Pt> ring;
  for (int i = 0; i < 100000; ++i) ring.push_back({10 * std::cos(i * 2 * M_PI / 100000), 10 * std::sin(i * 2 * M_PI / 100000)});
  GraphicRecord* big = Polygon(ring, {s});
  // A zigzag of 100000 vertices that every line crosses 50000 times.
  std::vector<Pt> zig;
  // The teeth span the full height, so a single hatch line cuts enough of them to pass the vertex
  // budget.
  for (int i = 0; i < 100000; ++i) zig.push_back({i * 1e-4, i % 2 ? 10.0 : 0.0});
  GraphicRecord* zigzag = Polygon(zig, {s}, false);
  // Self-crossing, with NaN and infinite vertices.
  GraphicRecord* star = Polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, {s});
  GraphicRecord* bad = Polygon({{0, 0}, {NAN, 3}, {10, 0}, {INFINITY, 5}, {10, 10}, {0, -INFINITY}}, {s});
  Brush w{s};
  // The same broken vertices run a second time with flags 4, so the non-finite coordinates also
  // meet that way of filling.
  w.flags = 4;
  GraphicRecord* bad_winding = Polygon({{0, 0}, {NAN, 3}, {10, 0}, {INFINITY, 5}, {10, 10}, {0, -INFINITY}}, w);
  GraphicRecord* huge = Square(-1e300, -1e300, 1e300, 1e300, {s});
  // Doubles near 1e20 are 16384 apart, so adding 1000 changes nothing and all corners fall on one
  // point: a boundary without any area.
  GraphicRecord* far = Square(1e20, 1e20, 1e20 + 1000, 1e20 + 1000, {Style({{0, 0, 0, 0, 1}}, "UNIT")});
  // The ellipse is only 2e-9 high, far less than the line spacing of 0.01.
  GraphicRecord* flat = Ellipse(0, 0, 5, 1e-9, 0, {s});
  for (GraphicRecord* g : {big, zigzag, star, bad, bad_winding, huge, far, flat}) {
    Regen(g);
    ExpectBounded(g);
  }
  EXPECT_FALSE(Solid(big));
  // The circle is 20 units high, so spacing 0.01 puts 1999 lines strictly inside it. They need
  // 3998 vertices, and the 100000 vertices of the boundary do not count against the budget.
  EXPECT_EQ(Segments(Child(big)).size(), 1999u);
  EXPECT_TRUE(Solid(zigzag));
  EXPECT_TRUE(Solid(huge));
}

}  // namespace
}  // namespace brushtest
