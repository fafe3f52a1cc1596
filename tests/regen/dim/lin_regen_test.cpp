// The linear dimension's regeneration: its children and their order, the
// marks of its own vertices, the measured line and its degenerate
// directions, the fit of arrows and text, outside text with its stubs, the
// suppression flags, the text's vertical positions, the measured value's
// text, the children's colours, the treatment of arrowheads by kind, and
// the dragged text.
#include <cmath>

#include "lin_fixture.h"

namespace dimtest {
namespace {

constexpr double kEps = 1e-9;

void ExpectAt(const V& v, double x, double y, const char* what = "") {
  EXPECT_NEAR(v.x, x, 1e-6) << what;
  EXPECT_NEAR(v.y, y, 1e-6) << what;
}

// Dimensions in a drawing whose text gap is 0.09 (the block's own
// default; the drawing's is 0.0625).
class LinRegenTest : public LinTest {
 protected:
  void SetUp() override {
    LinTest::SetUp();
    TableSetNumericVar(vars, 20731, 0.09);
  }
  // The standard case: (0, 0) to (4, 0), the line at y = 1.
  GraphicRecord* Standard() { return Linear({0, 0}, {4, 0}, {2, 1}); }
  GraphicRecord* Kid(GraphicRecord* g, size_t i) {
    const std::vector<GraphicRecord*> k = Kids(g);
    return i < k.size() ? k[i] : nullptr;
  }
  // Whether any drawn segment of the graphic passes through the point.
  static bool DrawsThrough(GraphicRecord* g, double x, double y) {
    for (const auto& [a, b] : Drawn(g)) {
      const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
      const double dot = (x - a.x) * (b.x - a.x) + (y - a.y) * (b.y - a.y);
      const double len2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
      if (len2 > 0 && std::fabs(cross) < 1e-9 && dot >= -1e-12 && dot <= len2 + 1e-12) return true;
    }
    return false;
  }
  static double Tip(GraphicRecord* arrow, size_t i) { return Vertices(arrow)[i].x; }
};

TEST_F(LinRegenTest, TheStandardHorizontalDimension) {
  GraphicRecord* g = Standard();
  Regen(g);
  const std::vector<GraphicRecord*> k = Kids(g);
  ASSERT_EQ(k.size(), 7u);
  std::vector<V> e1 = Vertices(k[0]), e2 = Vertices(k[1]);
  ASSERT_EQ(e1.size(), 2u);
  ExpectAt(e1[0], 0, 0.0625);
  ExpectAt(e1[1], 0, 1.18);
  ExpectAt(e2[0], 4, 0.0625);
  ExpectAt(e2[1], 4, 1.18);
  EXPECT_FALSE(e1[0].down());
  EXPECT_TRUE(e1[1].down());
  EXPECT_EQ(Text(k[6]), Formatted(4));
  EXPECT_NEAR(Angle(k[6]), 0, kEps);
  const Pt c = Centre(k[6]);
  EXPECT_NEAR(c.x, 2, 1e-6);
  EXPECT_NEAR(c.y, 1, 1e-6);
  EXPECT_NEAR(TextGetH(k[6], nullptr), 0.18, 1e-9);
  EXPECT_EQ(Flag(g, kArrowInside), 1);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);  // written before the graphic is clean
  // Arrows inside: the fifth child's tip at the first end, the sixth's at
  // the second, both pointing outwards.
  ExpectAt(Vertices(k[4])[1], 0, 1, "tip 1");
  ExpectAt(Vertices(k[5])[1], 4, 1, "tip 2");
  // The halves run from the arrows to the text box and leave it clear.
  EXPECT_TRUE(DrawsThrough(k[2], 1, 1));
  EXPECT_TRUE(DrawsThrough(k[3], 3, 1));
  EXPECT_FALSE(DrawsThrough(k[2], 2, 1) || DrawsThrough(k[3], 2, 1));
  char info[64] = "";
  GraphicGetInfoString(g, info, sizeof info, nullptr);
  EXPECT_EQ(std::string(info), Formatted(4));
}

TEST_F(LinRegenTest, TheChildrenAreMadeOnceAndReusedInPlace) {
  GraphicRecord* g = Standard();
  Regen(g);
  const std::vector<GraphicRecord*> first = Kids(g);
  const int32_t kinds[7] = {11, 11, 11, 11, 11, 11, 6};
  ASSERT_EQ(first.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(GraphicGetKind(first[i]), kinds[i]) << i;
    EXPECT_TRUE(prGraphicGetFlags(first[i]) & GRAPHIC_GENERATED);
  }
  EXPECT_EQ(Vertices(first[2]).size() >= 4, true);
  VertexSet(GraphicVertexAt(g, 2), 6, 0, 0);
  Regen(g);
  EXPECT_EQ(Kids(g), first);
  EXPECT_EQ(Text(first[6]), Formatted(6));
  // Tolerance texts: one with equal tolerances, two otherwise, made again
  // on every regeneration; none once the tolerances are off.
  SetFlag(g, kTol, 1);
  SetReal(g, kTp, 0.01);
  SetReal(g, kTm, 0.01);
  Regen(g);
  std::vector<GraphicRecord*> k = Kids(g);
  ASSERT_EQ(k.size(), 8u);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), k.begin()));
  EXPECT_EQ(Text(k[7]), "\xB1" + Formatted(0.01));
  // Made again: a mark on the old tolerance text does not survive.
  prGraphicSetFlags(k[7], prGraphicGetFlags(k[7]) | 0x10000);
  Regen(g);
  k = Kids(g);
  ASSERT_EQ(k.size(), 8u);
  EXPECT_FALSE(prGraphicGetFlags(k[7]) & 0x10000);
  SetReal(g, kTp, 0.02);
  Regen(g);
  k = Kids(g);
  ASSERT_EQ(k.size(), 9u);
  EXPECT_EQ(Text(k[7]), "+" + Formatted(0.02));
  EXPECT_EQ(Text(k[8]), "-" + Formatted(0.01));
  for (size_t i : {7u, 8u}) EXPECT_EQ(GraphicGetKind(k[i]), GRAPHIC_KIND_TEXT);
  // Plus above minus, both right of the value.
  EXPECT_GT(Centre(k[7]).y, Centre(k[8]).y);
  EXPECT_GT(Vertices(k[7])[1].x, Vertices(k[6])[3].x - 1e-9);
  EXPECT_GT(Vertices(k[8])[1].x, Vertices(k[6])[3].x - 1e-9);
  SetFlag(g, kTol, 0);
  Regen(g);
  EXPECT_EQ(Kids(g), first);
}

TEST_F(LinRegenTest, TheDimensionsOwnVerticesAreMarked) {
  GraphicRecord* g = Linear({0, 0}, {4, 0}, {2, 1}, kHorizontal, true);
  for (int i = 0; i < 6; ++i) prVertexSetFlags(GraphicVertexAt(g, i), i % 2 ? 0xFFFF : 0);
  Regen(g);
  const std::vector<V> vs = Vertices(g);
  const uint32_t mask = 0x8F1;
  const uint32_t want[6] = {0x800, 0xC0, 0xC0, 0x880, 0x890, 0x800};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(vs[i].flags & mask, want[i]) << i;
}

TEST_F(LinRegenTest, TheLinePointIsKeptOnTheSecondExtensionLine) {
  GraphicRecord* g = Linear({0, 0}, {4, 0}, {7, 2.5});
  Regen(g);
  const std::vector<V> vs = Vertices(g);
  ExpectAt(vs[3], 4, 2.5);
  // An aligned dimension: the line point moves along the normal through P2.
  GraphicRecord* a = Linear({0, 0}, {3, 4}, {3, 9}, kAligned);
  Regen(a);
  const V l = Vertices(a)[3];
  // (L - P2) is perpendicular to P2 - P1.
  EXPECT_NEAR((l.x - 3) * 3 + (l.y - 4) * 4, 0, 1e-9);
  EXPECT_EQ(Text(Kid(a, 6)), Formatted(5));
}

TEST_F(LinRegenTest, FewerThanFourVerticesLeaveTheGraphicCleanAndUntouched) {
  GraphicRecord* g = NewDim(0);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    VertexSet(v, i, 0, 0);
    prVertexSetFlags(v, 0xF3);
    GraphicVertexAdd(g, v);
  }
  VertexDispose(&v);
  GraphicSetDirty(g, 1);
  Regen(g);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  EXPECT_TRUE(Kids(g).empty());
  for (const V& x : Vertices(g)) EXPECT_EQ(x.flags, 0xF3u);
}

TEST_F(LinRegenTest, DegenerateDirections) {
  // The direction point on P1: the extension lines run along x.
  GraphicRecord* g = NewDim(0);
  for (Pt p : {Pt{0, 0}, Pt{0, 0}, Pt{0, 4}, Pt{2, 4}}) {
    VertexRecord* v = VertexNewEx(p.x, p.y, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
  }
  Regen(g);
  // n = (1, 0): L stays at (2, 4) on P2's line along x, the measured
  // vector is (0, -4).
  ExpectAt(Vertices(g)[3], 2, 4);
  EXPECT_EQ(Text(Kid(g, 6)), Formatted(4));
  // Coincident measured points: nothing measured, the text reads 0 and is
  // turned from the line point's offset, plus a half turn.
  GraphicRecord* c = Linear({1, 1}, {1, 1}, {1, 3}, kHorizontal);
  Regen(c);
  GraphicRecord* t = Kid(c, 6);
  EXPECT_EQ(Text(t), Formatted(0));
  SetFlag(c, kTih, 0);
  SetFlag(c, kToh, 0);
  Regen(c);
  double a = std::atan2(-(1.0 - 1.0), 3.0 - 1.0) + M_PI;
  EXPECT_NEAR(std::remainder(Angle(t) - a, 2 * M_PI), 0, 1e-9);
  // All three points on one spot: the angle comes from n.
  GraphicRecord* z = Linear({1, 1}, {1, 1}, {1, 1}, kHorizontal);
  SetFlag(z, kTih, 0);
  SetFlag(z, kToh, 0);
  Regen(z);
  // n = (0, -1) for a horizontal dimension: atan2(-0, -1) + pi.
  a = std::atan2(-0.0, -1.0) + M_PI;
  EXPECT_NEAR(std::remainder(Angle(Kid(z, 6)) - a, 2 * M_PI), 0, 1e-9);
  for (GraphicRecord* x : {c, z})
    for (GraphicRecord* arrow : {Kid(x, 4), Kid(x, 5)}) EXPECT_EQ(Vertices(arrow).size(), 1u);
}

TEST_F(LinRegenTest, TheTextReadsUpOnVerticalAndAlongSlopedLines) {
  struct Case {
    Pt p1, p2, line;
    Form form;
    double angle;
  } cases[] = {
      {{0, 0}, {0, 4}, {-1, 0}, kVertical, M_PI / 2},
      {{0, 4}, {0, 0}, {-1, 0}, kVertical, M_PI / 2},
      {{0, 0}, {3, 3}, {-1, 1}, kAligned, M_PI / 4},
      {{3, 3}, {0, 0}, {-1, 1}, kAligned, M_PI / 4},
      {{0, 3}, {3, 0}, {1, 1}, kAligned, -M_PI / 4},
      {{4, 0}, {0, 0}, {2, -1}, kHorizontal, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    GraphicRecord* g = Linear(c.p1, c.p2, c.line, c.form);
    SetFlag(g, kTih, 0);
    SetFlag(g, kToh, 0);
    SetReal(g, kAsz, 0.1);
    Regen(g);
    EXPECT_NEAR(std::remainder(Angle(Kid(g, 6)) - c.angle, 2 * M_PI), 0, 1e-9);
    EXPECT_EQ(Flag(g, kArrowInside), 1);
  }
}

// P2 at (0.3, 0): the arrows do not fit and go outside with tails of one
// arrow size; the text goes beyond the second point.
TEST_F(LinRegenTest, ArrowsOutsideWithTailsAndTheTextBeyondTheSecondPoint) {
  GraphicRecord* g = Linear({0, 0}, {0.3, 0}, {0.15, 1});
  SetFlag(g, kTofl, 0);
  Regen(g);
  const std::vector<GraphicRecord*> k = Kids(g);
  EXPECT_EQ(Flag(g, kArrowInside), 0);
  // Outside: the fifth child points in at the second end, the sixth at the first.
  ExpectAt(Vertices(k[4])[1], 0.3, 1, "tip at D2");
  ExpectAt(Vertices(k[5])[1], 0, 1, "tip at D1");
  // Tails of 0.18 beyond the arrows.
  const std::vector<V> c = Vertices(k[2]);
  ExpectAt(c[0], -0.36, 1);
  ExpectAt(c[1], -0.18, 1);
  EXPECT_FALSE(c[2].down());
  // The second half: a stub of one arrow size from 0.84, the tail from 0.66
  // to the arrow's attach point at 0.48.
  const std::vector<V> d = Vertices(k[3]);
  ExpectAt(d[0], 0.84, 1, "stub");
  EXPECT_TRUE(DrawsThrough(k[3], 0.75, 1));
  EXPECT_TRUE(DrawsThrough(k[3], 0.57, 1));
  EXPECT_FALSE(DrawsThrough(k[3], 0.45, 1));
  ExpectAt(d.back(), 0.48, 1);
  // The text: horizontal, beyond the stub on the second point's side.
  const double w = TextGetW(k[6], nullptr);
  EXPECT_NEAR(Angle(k[6]), 0, kEps);
  EXPECT_NEAR(Centre(k[6]).x, 0.84 + w / 2 + 0.09, 1e-6);
  EXPECT_NEAR(Centre(k[6]).y, 1, 1e-6);
}

TEST_F(LinRegenTest, ForcedInsideTextAndTheInteriorLine) {
  // $DIMTIX: the text stays between the extension lines.
  GraphicRecord* g = Linear({0, 0}, {0.3, 0}, {0.15, 1});
  SetFlag(g, kTix, 1);
  SetFlag(g, kTofl, 0);
  Regen(g);
  EXPECT_NEAR(Centre(Kid(g, 6)).x, 0.15, 1e-6);
  EXPECT_EQ(Flag(g, kArrowInside), 0);
  // No interior line: the second half is its tail only.
  std::vector<V> d = Vertices(Kid(g, 3));
  ExpectAt(d[0], 0.66, 1);
  EXPECT_FALSE(DrawsThrough(Kid(g, 2), 0.1, 1));
  // $DIMTOFL: the line between the extension lines too.
  SetFlag(g, kTofl, 1);
  Regen(g);
  // The line runs on from D1 to the middle, where the text covers it.
  const std::vector<V> c = Vertices(Kid(g, 2));
  ExpectAt(c[2], 0, 1);
  EXPECT_FALSE(c[2].down());
  ExpectAt(c[3], 0.15, 1);
  // Outside text with the interior line: the first half carries it whole.
  SetFlag(g, kTix, 0);
  Regen(g);
  EXPECT_TRUE(DrawsThrough(Kid(g, 2), 0.1, 1));
  d = Vertices(Kid(g, 3));
  ExpectAt(d[0], 0.84, 1, "horizontal stub");
  // Aligned outside text: the stub runs on along the line.
  SetFlag(g, kToh, 0);
  SetFlag(g, kTih, 0);
  Regen(g);
  d = Vertices(Kid(g, 3));
  ExpectAt(d[0], 0.84, 1, "aligned stub");
  EXPECT_NEAR(std::remainder(Angle(Kid(g, 6)), M_PI), 0, 1e-9);
}

TEST_F(LinRegenTest, TheStubOfAnAlignedTextFollowsTheLine) {
  // A vertical dimension too short for its arrows: the stub goes along the
  // line (y) for aligned text, sideways (x) for horizontal text.
  GraphicRecord* g = Linear({0, 0}, {0, 0.3}, {-1, 0}, kVertical);
  SetFlag(g, kTofl, 0);
  SetFlag(g, kToh, 0);
  SetFlag(g, kTih, 0);  // either flag reads as both
  Regen(g);
  std::vector<V> d = Vertices(Kid(g, 3));
  ExpectAt(d[0], -1, 0.84, "along");
  SetFlag(g, kToh, 1);
  Regen(g);
  d = Vertices(Kid(g, 3));
  EXPECT_NEAR(d[0].y, 0.66, 1e-6);
  EXPECT_NEAR(std::fabs(d[0].x + 1), 0.18, 1e-6);
}

TEST_F(LinRegenTest, SuppressionWithArrowsInsideAndOutside) {
  for (bool outside : {false, true}) {
    SCOPED_TRACE(outside);
    const Pt p2 = outside ? Pt{0.3, 0} : Pt{4, 0};
    auto make = [&](int32_t flag) {
      GraphicRecord* g = Linear({0, 0}, p2, {p2.x / 2, 1});
      SetFlag(g, kTofl, 0);
      if (flag) SetFlag(g, flag, 1);
      Regen(g);
      return g;
    };
    auto arrow_at = [&](GraphicRecord* g, double x) {
      for (size_t i : {4u, 5u}) {
        const std::vector<V> vs = Vertices(Kid(g, i));
        for (const V& v : vs)
          if (std::fabs(v.x - x) < 1e-9 && std::fabs(v.y - 1) < 1e-9) return Kid(g, i);
      }
      return static_cast<GraphicRecord*>(nullptr);
    };
    GraphicRecord* se1 = make(kSe1);
    EXPECT_TRUE(Drawn(Kid(se1, 0)).empty());
    EXPECT_FALSE(Drawn(Kid(se1, 1)).empty());
    GraphicRecord* se2 = make(kSe2);
    EXPECT_FALSE(Drawn(Kid(se2, 0)).empty());
    EXPECT_TRUE(Drawn(Kid(se2, 1)).empty());
    GraphicRecord* sd1 = make(kSd1);
    EXPECT_TRUE(Drawn(Kid(sd1, 2)).empty());
    EXPECT_EQ(Vertices(arrow_at(sd1, 0)).size(), 1u);
    EXPECT_GT(Vertices(arrow_at(sd1, p2.x)).size(), 1u);
    GraphicRecord* sd2 = make(kSd2);
    EXPECT_TRUE(Drawn(Kid(sd2, 3)).empty());
    EXPECT_FALSE(Drawn(Kid(sd2, 2)).empty());
    EXPECT_EQ(Vertices(arrow_at(sd2, p2.x)).size(), 1u);
    EXPECT_GT(Vertices(arrow_at(sd2, 0)).size(), 1u);
    GraphicRecord* soxd = make(kSoxd);
    if (outside) {
      EXPECT_EQ(Vertices(Kid(soxd, 4)).size(), 1u);
      EXPECT_EQ(Vertices(Kid(soxd, 5)).size(), 1u);
      EXPECT_TRUE(Drawn(Kid(soxd, 2)).empty());
      EXPECT_TRUE(Drawn(Kid(soxd, 3)).empty());
    } else {
      EXPECT_GT(Vertices(Kid(soxd, 4)).size(), 1u);
      EXPECT_FALSE(Drawn(Kid(soxd, 2)).empty());
    }
  }
  // With the interior line only the tails go.
  GraphicRecord* g = Linear({0, 0}, {0.3, 0}, {0.15, 1});
  SetFlag(g, kTofl, 1);
  SetFlag(g, kSoxd, 1);
  Regen(g);
  EXPECT_FALSE(DrawsThrough(Kid(g, 2), -0.27, 1));  // the tail
  EXPECT_TRUE(DrawsThrough(Kid(g, 2), 0.1, 1));     // the interior line
  EXPECT_TRUE(Drawn(Kid(g, 3)).empty());            // text outside: the whole second half
}

TEST_F(LinRegenTest, TextAboveTheLineJoinsTheLineUnderIt) {
  GraphicRecord* g = Standard();
  SetFlag(g, kTad, 1);
  Regen(g);
  GraphicRecord* t = Kid(g, 6);
  const double h = TextGetH(t, nullptr);
  EXPECT_NEAR(Centre(t).y, 1 + h / 2 + 0.09, 1e-6);
  EXPECT_NEAR(Centre(t).x, 2, 1e-6);
  EXPECT_TRUE(DrawsThrough(Kid(g, 2), 1.99, 1));
  EXPECT_TRUE(DrawsThrough(Kid(g, 3), 2.01, 1));
  // Below the line, the dimension line below its points: still above.
  GraphicRecord* below = Linear({0, 0}, {4, 0}, {2, -1});
  SetFlag(below, kTad, 1);
  Regen(below);
  EXPECT_NEAR(Centre(Kid(below, 6)).y, -1 + h / 2 + 0.09, 1e-6);
  // Outside ($DIMTAD 2): away from the measured points.
  SetFlag(below, kTad, 2);
  Regen(below);
  EXPECT_NEAR(Centre(Kid(below, 6)).y, -1 - h / 2 - 0.09, 1e-6);
  // A vertical line puts the text on its left.
  GraphicRecord* v = Linear({0, 0}, {0, 4}, {1, 0}, kVertical);
  SetFlag(v, kTad, 1);
  SetFlag(v, kTih, 0);
  SetFlag(v, kToh, 0);
  Regen(v);
  EXPECT_LT(Centre(Kid(v, 6)).x, 1);
}

TEST_F(LinRegenTest, VerticalPositionInTextHeightsAndTheSlopedException) {
  GraphicRecord* g = Standard();
  SetReal(g, kTvp, 1.5);
  Regen(g);
  GraphicRecord* t = Kid(g, 6);
  const double h = TextGetH(t, nullptr);
  EXPECT_NEAR(Centre(t).y, 1 + 1.5 * h, 1e-6);
  SetReal(g, kTvp, -1);
  Regen(g);
  EXPECT_NEAR(Centre(t).y, 1 - h, 1e-6);
  // Horizontal text inside a sloped line stays on it.
  GraphicRecord* s = Linear({0, 0}, {3, 3}, {-1, 1}, kAligned);
  SetFlag(s, kTad, 1);
  Regen(s);
  const Pt on = Centre(Kid(s, 6));
  const V l = Vertices(s)[3];
  // The middle of the dimension line.
  const double mx = l.x + (0 - 3) / 2.0 + (l.x - 3) * 0, my = l.y + (0 - 3) / 2.0;
  EXPECT_NEAR(on.x, mx, 1e-6);
  EXPECT_NEAR(on.y, my, 1e-6);
  // Aligned text on the same line moves off it.
  SetFlag(s, kTih, 0);
  SetFlag(s, kToh, 0);
  Regen(s);
  const Pt off = Centre(Kid(s, 6));
  EXPECT_GT(std::hypot(off.x - mx, off.y - my), 0.1);
}

TEST_F(LinRegenTest, UnitNameFactorAndRounding) {
  GraphicRecord* g = Linear({0, 0}, {4.3, 0}, {2, 1});
  SetFlag(g, kAun, 1);
  Regen(g);
  char want[64] = "";
  DrawingStdNumericToTextEx(drawing, 4.3, want, sizeof want, 0, 20531);
  EXPECT_EQ(Text(Kid(g, 6)), want);
  EXPECT_NE(std::string(want).find("in"), std::string::npos);
  SetFlag(g, kAun, 0);
  SetReal(g, kLfac, 2);
  Regen(g);
  EXPECT_EQ(Text(Kid(g, 6)), Formatted(8.6));
  SetReal(g, kRnd, 0.5);
  Regen(g);
  EXPECT_EQ(Text(Kid(g, 6)), Formatted(8.5));
  // Trailing zeros to the precision with $DIMZIN.
  SetFlag(g, kZin, 1);
  TableSetIntVar(vars, 20529, 3);
  Regen(g);
  EXPECT_EQ(Text(Kid(g, 6)), "8.500");
}

TEST_F(LinRegenTest, AnOverrideTextIsShownUnchanged) {
  GraphicRecord* g = Standard();
  SetFlag(g, kZin, 1);
  const std::string over(300, 'W');  // no terminator, longer than a number buffer
  void* data = MODLXNewEx(static_cast<int32_t>(over.size()));
  std::memcpy(data, over.data(), over.size());
  MODLXDisposeEx(GraphicSetKindData(g, data, static_cast<int32_t>(over.size())));
  Regen(g);
  EXPECT_EQ(Text(Kid(g, 6)), std::string(255, 'W'));
  data = MODLXNewEx(8);
  std::memcpy(data, "ABOUT 4", 8);
  MODLXDisposeEx(GraphicSetKindData(g, data, 8));
  Regen(g);
  EXPECT_EQ(Text(Kid(g, 6)), "ABOUT 4");
  // Set again on every regeneration, it stays whole.
  Regen(g);
  EXPECT_EQ(Text(Kid(g, 6)), "ABOUT 4");
  const std::string long_one(120, 'L');
  data = MODLXNewEx(121);
  std::memcpy(data, long_one.c_str(), 121);
  MODLXDisposeEx(GraphicSetKindData(g, data, 121));
  Regen(g);
  Regen(g);
  EXPECT_EQ(Text(Kid(g, 6)), long_one);
}

TEST_F(LinRegenTest, TheChildrenTakeTheirPenColours) {
  GraphicRecord* g = Standard();
  SetUint(g, kClre, RGB(200, 0, 0));
  SetUint(g, kClrd, RGB(0, 200, 0));
  SetUint(g, kClrt, RGB(0, 0, 200));
  SetFlag(g, kTol, 1);
  SetReal(g, kTp, 0.1);
  Regen(g);
  const std::vector<GraphicRecord*> k = Kids(g);
  EXPECT_EQ(GraphicGetPenColor(k[0]), RGB(200, 0, 0));
  EXPECT_EQ(GraphicGetPenColor(k[1]), RGB(200, 0, 0));
  for (size_t i : {2u, 3u, 4u, 5u}) EXPECT_EQ(GraphicGetPenColor(k[i]), RGB(0, 200, 0)) << i;
  EXPECT_EQ(GraphicGetBrushColor(k[4]), RGB(0, 200, 0));
  EXPECT_EQ(GraphicGetPenColor(k[6]), RGB(0, 0, 200));
  EXPECT_EQ(GraphicGetPenColor(k[7]), RGB(0, 0, 200));
}

TEST_F(LinRegenTest, ArrowheadsInTheBoxAndByKind) {
  // A filled arrowhead that reaches into the text box vanishes: a short
  // line with the text forced inside.
  GraphicRecord* g = Linear({0, 0}, {0.5, 0}, {0.25, 1});
  SetFlag(g, kTix, 1);
  SetFlag(g, kTofl, 1);
  SetReal(g, kTxt, 0.5);
  Regen(g);
  bool hidden = false;
  for (size_t i : {4u, 5u}) hidden = hidden || Drawn(Kid(g, i)).empty();
  EXPECT_TRUE(hidden);
  // An open arrowhead there is cut instead: something of it stays.
  SetFlag(g, kBlk1, 2);
  SetFlag(g, kBlk2, 2);
  Regen(g);
  for (size_t i : {4u, 5u}) EXPECT_EQ(GraphicGetBrushStyle(Kid(g, i)), 0);
  // Dots clip the lines that run into them.
  GraphicRecord* d = Standard();
  SetFlag(d, kBlk1, 12);
  SetFlag(d, kBlk2, 11);
  Regen(d);
  EXPECT_FALSE(DrawsThrough(Kid(d, 2), 0.05, 1));
  EXPECT_FALSE(DrawsThrough(Kid(d, 0), 0, 1.0));
  EXPECT_TRUE(DrawsThrough(Kid(d, 2), 0.5, 1));
  EXPECT_EQ(GraphicGetBrushStyle(Kid(d, 4)), 1);
  EXPECT_EQ(GraphicGetBrushStyle(Kid(d, 5)), 0);
  // Ticks lengthen their half by the extension of the dimension line.
  GraphicRecord* t = Linear({0, 0}, {0.3, 0}, {0.15, 1});
  SetFlag(t, kTofl, 0);
  SetFlag(t, kBlk1, 10);
  SetFlag(t, kBlk2, 10);
  SetReal(t, kDle, 0.1);
  Regen(t);
  // The tick attaches 0.1 past its tip, and its half runs 0.28 (one arrow
  // size and the extension) back from there.
  const std::vector<V> c = Vertices(Kid(t, 2));
  ExpectAt(c[1], 0.1, 1);
  ExpectAt(c[0], -0.18, 1);
}

TEST_F(LinRegenTest, ADraggedTextStaysWhereItWasLeft) {
  GraphicRecord* g = Linear({0, 0}, {4, 0}, {2, 1}, kHorizontal, true);
  Regen(g);
  ExpectAt(Vertices(g)[4], 2, 1);
  ExpectAt(Vertices(g)[5], 2, 1);
  VertexSet(GraphicVertexAt(g, 4), 5, 5, 0);
  Regen(g);
  EXPECT_NEAR(Centre(Kid(g, 6)).x, 5, 1e-6);
  EXPECT_NEAR(Centre(Kid(g, 6)).y, 5, 1e-6);
  // The measured points move: the text stays, the last position follows.
  VertexSet(GraphicVertexAt(g, 2), 6, 0, 0);
  Regen(g);
  EXPECT_NEAR(Centre(Kid(g, 6)).x, 5, 1e-6);
  ExpectAt(Vertices(g)[5], 3, 1);
  // Back on the last position: the text follows again.
  VertexSet(GraphicVertexAt(g, 4), 3, 1, 0);
  VertexSet(GraphicVertexAt(g, 2), 8, 0, 0);
  Regen(g);
  EXPECT_NEAR(Centre(Kid(g, 6)).x, 4, 1e-6);
  ExpectAt(Vertices(g)[4], 4, 1);
}

// The fit compares the arrows with the measured distance: a tiny factor on
// the value shown changes nothing.
TEST_F(LinRegenTest, TheFitLooksAtTheMeasuredDistance) {
  GraphicRecord* g = Standard();
  SetReal(g, kLfac, 0.01);
  Regen(g);
  EXPECT_EQ(Flag(g, kArrowInside), 1);
  EXPECT_EQ(Text(Kid(g, 6)), Formatted(0.04));
}

// Input from files: every regeneration finishes with the fallbacks.
TEST_F(LinRegenTest, HostileValuesFinish) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Case {
    Pt p1, p2, line;
    int32_t number;
    double value;
  } cases[] = {
      {{nan, 0}, {4, 0}, {2, 1}, 0, 0},         {{0, 0}, {inf, 0}, {2, 1}, 0, 0},
      {{0, 0}, {4, 0}, {2, -inf}, 0, 0},        {{1e300, 0}, {-1e300, 0}, {0, 1e300}, 0, 0},
      {{0, 0}, {4, 0}, {2, 1}, kScale, 0},       {{0, 0}, {4, 0}, {2, 1}, kScale, 1e300},
      {{0, 0}, {4, 0}, {2, 1}, kScale, nan},     {{0, 0}, {4, 0}, {2, 1}, kAsz, nan},
      {{0, 0}, {4, 0}, {2, 1}, kAsz, 1e308},     {{0, 0}, {4, 0}, {2, 1}, kTxt, inf},
      {{0, 0}, {4, 0}, {2, 1}, kTxt, -3},        {{0, 0}, {4, 0}, {2, 1}, kGap, 1e300},
      {{0, 0}, {4, 0}, {2, 1}, kLfac, nan},      {{0, 0}, {4, 0}, {2, 1}, kLfac, 1e300},
      {{0, 0}, {4, 0}, {2, 1}, kRnd, 1e-300},    {{0, 0}, {4, 0}, {2, 1}, kRnd, nan},
      {{0, 0}, {4, 0}, {2, 1}, kTvp, inf},       {{0, 0}, {4, 0}, {2, 1}, kTfac, nan},
      {{0, 0}, {4, 0}, {2, 1}, kTp, inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    GraphicRecord* g = Linear(c.p1, c.p2, c.line);
    if (c.number) SetReal(g, c.number, c.value);
    SetFlag(g, kTol, 1);
    Regen(g);
    EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  }
  // Arrow kinds beyond the table and every flag set at once.
  GraphicRecord* g = Standard();
  SetFlag(g, kBlk1, 13);
  SetFlag(g, kBlk2, 0xFFFF);
  for (int32_t f : {kSd1, kSd2, kSe1, kSe2, kSoxd, kTix, kTofl, kTol}) SetFlag(g, f, 0xFFFF);
  SetFlag(g, kTad, 0xFFFF);
  Regen(g);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
}

// Generated children of other kinds or counts (from a file) give way to a
// run of the right kinds.
TEST_F(LinRegenTest, ChildrenOfOtherKindsAreMadeAgain) {
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    GraphicRecord* g = Standard();
    const int32_t kinds[3][4] = {{6, 11, 11, 11}, {11, 11, 11, 11}, {11, 6, 6, 6}};
    for (int32_t kind : kinds[variant]) {
      GraphicRecord* c = GraphicNewEx(nullptr, 0xFFFF, kind, g, variant == 2 ? 0 : 1);
      prGraphicSetFlags(c, prGraphicGetFlags(c) | GRAPHIC_GENERATED);
      GraphicAdd(g, c);
    }
    Regen(g);
    const std::vector<GraphicRecord*> k = Kids(g);
    ASSERT_EQ(k.size(), 7u);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(GraphicGetKind(k[i]), i == 6 ? 6 : 11) << i;
    EXPECT_EQ(Text(k[6]), Formatted(4));
    // The data child is kept.
    EXPECT_EQ(DataChildren(g).size(), 1u);
  }
}

}  // namespace
}  // namespace dimtest
