// The regeneration of diameter and radial dimensions: the run of children
// and how it is found, trimmed and made, the vertex marks, the circle point
// following the leader, the leader end kept clear of the circle, the arrow
// inside or outside, the measured text and where it stands, the dimension
// line vertex by vertex, arrowheads and the centre mark, and hostile input.
#include <cmath>

#include "dim_helpers.h"
#include "rad_fixture.h"

namespace dimtest {
namespace {

class RadRegenTest : public RadTest {
 protected:
  void SetUp() override {
    RadTest::SetUp();
    TableSetNumericVar(vars, 20731, 0.09);  // $DIMGAP
  }
  std::string Shown(const char* prefix, double value) { return std::string(prefix) + Formatted(value); }
};

TEST_F(RadRegenTest, ARadialDimensionWithItsTextOutside) {
  GraphicRecord* g = Unit(kRad, {2, 0});
  Colour(g, kClrd, RGB(0, 200, 0));
  Colour(g, kClrt, RGB(0, 0, 200));
  Regen(g);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  const std::vector<GraphicRecord*> k = Kids(g);
  ASSERT_EQ(k.size(), 5u);
  const int32_t kinds[5] = {6, 11, 11, 11, 11};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(GraphicGetKind(k[i]), kinds[i]) << i;
  EXPECT_EQ(Text(k[kText]), Shown("R", 1));
  char info[64] = "";
  GraphicGetInfoString(g, info, sizeof info, nullptr);
  EXPECT_EQ(std::string(info), Shown("R", 1));
  // Horizontal, beyond the leader end by an arrow size and the gap.
  const double W = TextGetW(k[kText], nullptr);
  const Pt c = Centre(k[kText]);
  EXPECT_NEAR(c.x, 2 + W / 2 + 0.18 + 0.09, 1e-6);
  EXPECT_NEAR(c.y, 0, 1e-6);
  EXPECT_NEAR(Angle(k[kText]), 0, 1e-12);
  EXPECT_NEAR(TextGetH(k[kText], nullptr), 0.18, 1e-9);
  // The line from the centre to the arrowhead, and from the circle out to
  // the leader end with its stub.
  GraphicRecord* line = k[kLine];
  for (double x : {0.01, 0.4, 0.81, 1.01, 1.5, 1.99, 2.1, 2.17}) EXPECT_TRUE(DrawnAt(line, {x, 0})) << x;
  for (double x : {-0.5, 0.83, 0.9, 0.99, 2.2}) EXPECT_FALSE(DrawnAt(line, {x, 0})) << x;
  // The arrowhead from (0.82, 0) to its tip on the circle; the far one a
  // point on the centre; the centre mark hidden.
  const std::vector<V> a2 = Vertices(k[kArrow2]);
  ASSERT_EQ(a2.size(), 5u);
  ExpectAt(a2[0], 0.82, 0, "tail");
  ExpectAt(a2[1], 1, 0, "tip");
  const std::vector<V> a1 = Vertices(k[kArrow1]);
  ASSERT_EQ(a1.size(), 1u);
  ExpectAt(a1[0], 0, 0);
  EXPECT_FALSE(AnyDrawn(k[kMark]));
  EXPECT_EQ(Inside(g), 0);
  // Colours.
  EXPECT_EQ(GraphicGetPenColor(k[kText]), RGB(0, 0, 200));
  for (int i : {kLine, kArrow1, kArrow2, kMark}) EXPECT_EQ(GraphicGetPenColor(k[i]), RGB(0, 200, 0)) << i;
  EXPECT_EQ(GraphicGetBrushColor(k[kArrow2]), -5);  // filled in the pen colour
  // Regenerated again, the same children.
  GraphicSetDirty(g, 1);
  Regen(g);
  EXPECT_EQ(Kids(g), k);
}

TEST_F(RadRegenTest, ALeaderEndInsideTheCircleTurnsTheArrowInsideAndBack) {
  GraphicRecord* g = Unit(kRad, {0.8, 0});
  Regen(g);
  EXPECT_EQ(Inside(g), 1);
  const std::vector<GraphicRecord*> k = Kids(g);
  // Two arrow sizes from the circle point.
  ExpectAt(At(g, 2), 0.64, 0, "leader end");
  const std::vector<V> a2 = Vertices(k[kArrow2]);
  ExpectAt(a2[0], 0.82, 0, "tail");
  ExpectAt(a2[1], 1, 0, "tip");
  GraphicRecord* line = k[kLine];
  for (double x : {0.8, 0.7, 0.65, 0.6, 0.47}) EXPECT_TRUE(DrawnAt(line, {x, 0})) << x;
  for (double x : {0.3, 0.1, 0.9, 1.1}) EXPECT_FALSE(DrawnAt(line, {x, 0})) << x;
  // The text on the left of the leader end; the centre mark stays hidden.
  const double W = TextGetW(k[kText], nullptr);
  EXPECT_NEAR(Centre(k[kText]).x, 0.64 - W / 2 - 0.18 - 0.09, 1e-6);
  EXPECT_FALSE(AnyDrawn(k[kMark]));
  // Out again on the measured side: outside, and written back.
  Move(g, 2, {2, 0});
  Regen(g);
  EXPECT_EQ(Inside(g), 0);
  ExpectAt(Vertices(Kids(g)[kArrow2])[0], 0.82, 0);
  EXPECT_TRUE(DrawnAt(Kids(g)[kLine], {0.4, 0}));
}

TEST_F(RadRegenTest, WhereTheArrowGoes) {
  struct Case {
    Circle kind;
    bool tix;
    uint16_t stored;
    Pt p;
    int32_t inside;  // what is read back after the regeneration
  } cases[] = {
      {kRad, false, 0, {0.5, 0}, 1},   // into the circle
      {kRad, false, 1, {2, 0}, 0},     // out on the measured side
      {kRad, false, 1, {-2, 0}, 1},    // out on the other side: kept
      {kRad, false, 0, {-2, 0}, 0},
      {kRad, false, 1, {1, 0}, 0},     // on the circle point
      {kRad, true, 0, {0.5, 0}, 0},    // $DIMTIX: never switched
      {kRad, true, 1, {2, 0}, 1},
      {kDia, false, 0, {0.5, 0}, 0},   // the diameter kind never
      {kDia, false, 1, {2, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.tix << " " << c.stored << " " << c.p.x);
    GraphicRecord* g = Unit(c.kind, c.p);
    Flag(g, kTix, c.tix);
    SetInside(g, c.stored);
    Regen(g);
    EXPECT_EQ(Inside(g), c.inside);
    // Stored as the 16-bit number it was (0 or 1).
    EXPECT_EQ(Uint(g, kArrowInside, c.kind), static_cast<uint32_t>(c.inside));
  }
}

TEST_F(RadRegenTest, TheCirclePointFollowsTheLeaderAndTheLeaderEndKeepsClear) {
  struct Case {
    Circle kind;
    Pt p;
    Pt v1, end;  // the circle point and leader end after the regeneration
  } cases[] = {
      {kRad, {3, 4}, {0.6, 0.8}, {3, 4}},            // the same radius towards the leader
      {kDia, {-3, -4}, {-0.6, -0.8}, {-3, -4}},
      {kRad, {1.1, 0}, {1, 0}, {1.36, 0}},            // two arrow sizes beyond the circle
      {kDia, {0, 1.2}, {0, 1}, {0, 1.36}},
      {kRad, {0.9, 0}, {1, 0}, {0.64, 0}},            // inside: from the circle point
      {kRad, {0, 0.8}, {0, 1}, {0, 0.64}},            // inside, turned onto the text
      {kRad, {0.05, 0.05}, {1, 0}, {0.05, 0}},        // near the centre: projected
      {kRad, {0, 0}, {1, 0}, {0, 0}},                 // on the centre, arrow inside
      {kDia, {0, 0}, {1, 0}, {1.36, 0}},              // on the centre: the radius kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.p.x << " " << c.p.y);
    GraphicRecord* g = Unit(c.kind, c.p);
    Regen(g);
    ExpectAt(At(g, 1), c.v1.x, c.v1.y, "circle point");
    ExpectAt(At(g, 2), c.end.x, c.end.y, "leader end");
  }
  // An arrow inside with the leader end on the circle's far side.
  GraphicRecord* g = Unit(kRad, {-0.5, 0});
  Regen(g);
  ExpectAt(At(g, 1), 1, 0, "circle point kept on the measured side");
  ExpectAt(At(g, 2), -0.5, 0);
}

TEST_F(RadRegenTest, SmallCirclesDrawTheirArrowsOutsideAndAScaleOfZeroIsOne) {
  // Radius 0.15 below the arrow size: $DIMTOFL counts as off, so the
  // centre mark shows and the line inside is not drawn.
  GraphicRecord* small = Dim(kRad, {0, 0}, {0.15, 0}, {2, 0});
  Regen(small);
  EXPECT_TRUE(AnyDrawn(Kids(small)[kMark]));
  EXPECT_FALSE(DrawnAt(Kids(small)[kLine], {0.05, 0}));
  GraphicRecord* big = Dim(kRad, {0, 0}, {0.25, 0}, {2, 0});
  Regen(big);
  EXPECT_FALSE(AnyDrawn(Kids(big)[kMark]));
  EXPECT_TRUE(DrawnAt(Kids(big)[kLine], {0.03, 0}));
  // A scale of 0 draws as a scale of 1.
  GraphicRecord* one = Unit(kDia, {3, 1});
  GraphicRecord* zero = Unit(kDia, {3, 1});
  Length(zero, kScale, 0);
  Regen(one);
  Regen(zero);
  ExpectSame(Shape(one), Shape(zero));
}

TEST_F(RadRegenTest, TheMeasuredText) {
  GraphicRecord* g = Dim(kRad, {0, 0}, {1.1, 0}, {3, 0});
  Regen(g);
  EXPECT_EQ(Text(Kids(g)[kText]), Shown("R", 1.1));
  Length(g, kLfac, 2);
  Regen(g);
  EXPECT_EQ(Text(Kids(g)[kText]), Shown("R", 2.2));
  Length(g, kRnd, 0.25);
  Regen(g);
  EXPECT_EQ(Text(Kids(g)[kText]), Shown("R", 2.25));
  Length(g, kLfac, 1);
  Length(g, kRnd, 0);
  // The diameter kind: twice the radius after the sign 0xD8.
  GraphicRecord* d = Dim(kDia, {0, 0}, {1.1, 0}, {3, 0});
  Regen(d);
  const std::string t = Text(Kids(d)[kText]);
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(static_cast<unsigned char>(t[0]), 0xD8);
  EXPECT_EQ(t.substr(1), Formatted(2.2));
  // $DIMZIN pads the number, not the prefix.
  Move(d, 1, {1, 0});
  TableSetIntVar(vars, 20529, 3);  // $LUPREC
  Flag(d, kZin, 1);
  Regen(d);
  EXPECT_EQ(Text(Kids(d)[kText]), "\xD8" "2.000");
  Flag(g, kZin, 1);
  Move(g, 1, {2, 0});
  Regen(g);
  EXPECT_EQ(Text(Kids(g)[kText]), "R2.000");
  // $DIMAUN: the drawing's distance text.
  Flag(d, kZin, 0);
  Flag(d, kAun, 1);
  Regen(d);
  char standard[256] = "";
  DrawingStdNumericToTextEx(drawing, 2, standard, sizeof standard, 0, 20531);
  EXPECT_EQ(Text(Kids(d)[kText]).substr(1), standard);
  // The graphic's own text replaces it.
  static const char kOwn[] = "OWN";
  void* own = MODLXNewEx(sizeof kOwn);
  std::memcpy(own, kOwn, sizeof kOwn);
  MODLXDisposeEx(GraphicSetKindData(d, own, sizeof kOwn));
  Regen(d);
  EXPECT_EQ(Text(Kids(d)[kText]), "OWN");
}

// Where the text stands for each way of placing it, on both sides of the
// circle and inside it.
TEST_F(RadRegenTest, WhereTheTextStands) {
  struct Case {
    Circle kind;
    bool tix, toh;
    uint16_t tad;
    double tvp;
    Pt p;
    // The expected centre from W, H (the text's width and height).
    double (*x)(double W, double H);
    double (*y)(double W, double H);
    bool horizontal;
  } cases[] = {
      // Horizontal beside the leader end, on the right ...
      {kRad, false, true, 0, 0, {2, 0}, [](double W, double) { return 2 + W / 2 + 0.27; },
       [](double, double) { return 0.0; }, true},
      {kRad, false, true, 0, 0.5, {2, 0}, [](double W, double) { return 2 + W / 2 + 0.27; },
       [](double, double H) { return 0.5 * H; }, true},
      {kRad, false, true, 1, 0, {2, 0}, [](double W, double) { return 2 + W / 2 + 0.09; },
       [](double, double H) { return 0.09 + H / 2; }, true},
      // ... and on the left.
      {kRad, false, true, 0, 0, {-2, 0}, [](double W, double) { return -2 - W / 2 - 0.27; },
       [](double, double) { return 0.0; }, true},
      {kDia, false, true, 0, 0.5, {-2, 0}, [](double W, double) { return -2 - W / 2 - 0.27; },
       [](double, double H) { return 0.5 * H; }, true},
      {kRad, false, true, 1, 0, {-2, 0}, [](double W, double) { return -2 - W / 2 - 0.09; },
       [](double, double H) { return 0.09 + H / 2; }, true},
      // Along the leader, the same gap from its end on either side, above
      // it with $DIMTAD or by $DIMTVP.
      {kRad, false, false, 0, 0, {2, 0}, [](double W, double) { return 2 + W / 2 + 0.09; },
       [](double, double) { return 0.0; }, false},
      {kRad, false, false, 1, 0, {2, 0}, [](double W, double) { return 2 + W / 2 + 0.09; },
       [](double, double H) { return 0.09 + H / 2; }, false},
      {kDia, false, false, 0, 0.5, {2, 0}, [](double W, double) { return 2 + W / 2 + 0.09; },
       [](double, double H) { return 0.5 * H; }, false},
      {kRad, false, false, 0, 0, {-2, 0}, [](double W, double) { return -2 - W / 2 - 0.09; },
       [](double, double) { return 0.0; }, false},
      {kRad, false, false, 1, 0, {-2, 0}, [](double W, double) { return -2 - W / 2 - 0.09; },
       [](double, double H) { return 0.09 + H / 2; }, false},
      {kDia, false, false, 0, 0.5, {-2, 0}, [](double W, double) { return -2 - W / 2 - 0.09; },
       [](double, double H) { return 0.5 * H; }, false},
      // Arrow inside, along the leader: from the circle point inwards.
      {kRad, false, false, 0, 0, {0.2, 0}, [](double W, double) { return 1 - 0.8 - W / 2 - 0.09; },
       [](double, double) { return 0.0; }, false},
      {kRad, false, false, 1, 0, {0.2, 0}, [](double W, double) { return 1 - 0.8 - W / 2 - 0.09; },
       [](double, double H) { return 0.09 + H / 2; }, false},
      // $DIMTIX: half way along the radius, or on the centre.
      {kRad, true, true, 0, 0, {2, 0}, [](double, double) { return 0.5; }, [](double, double) { return 0.0; }, true},
      {kRad, true, false, 1, 0, {2, 0}, [](double, double) { return 0.5; },
       [](double, double H) { return 0.09 + H / 2; }, false},
      {kRad, true, false, 1, 0, {-2, 0}, [](double, double) { return -0.5; },
       [](double, double H) { return 0.09 + H / 2; }, false},
      {kRad, true, false, 0, 0.5, {-2, 0}, [](double, double) { return -0.5; },
       [](double, double H) { return 0.5 * H; }, false},
      {kDia, true, true, 1, 0, {2, 0}, [](double, double) { return 0.0; }, [](double, double) { return 0.0; }, true},
      {kDia, true, false, 1, 0, {2, 0}, [](double, double) { return 0.0; },
       [](double, double H) { return 0.09 + H / 2; }, false},
      {kDia, true, false, 1, 0, {-2, 0}, [](double, double) { return 0.0; },
       [](double, double H) { return 0.09 + H / 2; }, false},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(row++);
    GraphicRecord* g = Unit(c.kind, c.p);
    Flag(g, kTix, c.tix);
    Flag(g, kToh, c.toh);
    Flag(g, kTih, c.toh);
    Flag(g, kTad, c.tad);
    Length(g, kTvp, c.tvp);
    Regen(g);
    GraphicRecord* t = Kids(g)[kText];
    const double W = TextGetW(t, nullptr), H = TextGetH(t, nullptr);
    const Pt centre = Centre(t);
    EXPECT_NEAR(centre.x, c.x(W, H), 1e-6);
    EXPECT_NEAR(centre.y, c.y(W, H), 1e-6);
    // Never upside down; the leader's direction when not horizontal.
    const double a = Angle(t);
    EXPECT_NEAR(std::sin(a), 0, 1e-9);
    EXPECT_NEAR(std::cos(a), 1, 1e-9);
    // The last text position and the handle went with it.
    ExpectAt(At(g, 3), At(g, 4).x, At(g, 4).y);
  }
}

TEST_F(RadRegenTest, TheTextAlongASlopedLeaderNeverReadsUpsideDown) {
  for (Pt p : {Pt{3, 4}, Pt{-3, 4}, Pt{-3, -4}, Pt{3, -4}}) {
    SCOPED_TRACE(p.x * 10 + p.y);
    GraphicRecord* g = Unit(kDia, p);
    Flag(g, kToh, 0);
    Flag(g, kTih, 0);  // (each reads as either flag)
    Regen(g);
    const double a = Angle(Kids(g)[kText]);
    EXPECT_GT(std::cos(a), 0);
    EXPECT_NEAR(std::fabs(std::sin(a)), 0.8, 1e-9);
    EXPECT_NEAR(std::sin(a) * std::cos(a), (p.x * p.y) / 25, 1e-9);
  }
  // A diameter of radius 1 with the leader end straight above: the circle
  // point goes up, the text runs along the leader, the far arrowhead shows
  // only with $DIMTOFL or $DIMTIX.
  GraphicRecord* g = Unit(kDia, {0, 3});
  Flag(g, kToh, 0);
  Flag(g, kTih, 0);
  Regen(g);
  ExpectAt(At(g, 1), 0, 1);
  EXPECT_NEAR(std::fabs(std::sin(Angle(Kids(g)[kText]))), 1, 1e-9);
  const std::vector<V> far = Vertices(Kids(g)[kArrow1]);
  ASSERT_EQ(far.size(), 5u);
  ExpectAt(far[1], 0, -1, "far tip");
  Flag(g, kTofl, 0);
  Regen(g);
  EXPECT_EQ(Vertices(Kids(g)[kArrow1]).size(), 1u);
}

TEST_F(RadRegenTest, ADraggedTextStaysUntilItIsBackOnItsPlace) {
  GraphicRecord* g = Unit(kRad, {2, 0});
  Regen(g);
  const Pt computed = At(g, 3);
  Move(g, 4, {5, 5});
  Regen(g);
  ExpectAt(Centre(Kids(g)[kText]), 5, 5);
  Move(g, 2, {3, 0});
  Regen(g);
  ExpectAt(Centre(Kids(g)[kText]), 5, 5, "still at the handle");
  ExpectAt(At(g, 3), computed.x, computed.y, "the last position kept");
  Move(g, 4, computed);
  Regen(g);
  const double W = TextGetW(Kids(g)[kText], nullptr);
  ExpectAt(Centre(Kids(g)[kText]), 3 + W / 2 + 0.27, 0, "following again");
}

TEST_F(RadRegenTest, TheVertexMarks) {
  for (uint16_t aso : {1, 0}) {
    SCOPED_TRACE(aso);
    GraphicRecord* g = Unit(kRad, {2, 0});
    for (int i = 0; i < 5; ++i) prVertexSetFlags(GraphicVertexAt(g, i), i % 2 ? 0xFFFF : 0);
    Flag(g, kAso, aso);
    Regen(g);
    const uint32_t mask = 0x1 | 0x10 | 0x20 | 0x40 | 0x80 | 0x800;
    EXPECT_EQ(VertexGetFlags(GraphicVertexAt(g, 0)) & mask, aso ? 0x50u : 0xD0u);
    EXPECT_EQ(VertexGetFlags(GraphicVertexAt(g, 1)) & mask, 0xD0u);
    EXPECT_EQ(VertexGetFlags(GraphicVertexAt(g, 2)) & mask, 0xB0u);
    EXPECT_EQ(VertexGetFlags(GraphicVertexAt(g, 3)) & mask, 0x800u);
    EXPECT_EQ(VertexGetFlags(GraphicVertexAt(g, 4)) & mask, 0xB0u);
  }
}

TEST_F(RadRegenTest, TheRunStartsAtItsFirstGeneratedTextAndIsMadeOnTheCentre) {
  GraphicRecord* g = Dim(kDia, {3, 4}, {4, 4}, {6, 4});
  Length(g, kTvp, 3);  // the text clear of the line: nothing is cut
  // A generated vertex graphic ahead of the text is no part of the run.
  GraphicRecord* stray = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, g, 1);
  prGraphicSetFlags(stray, prGraphicGetFlags(stray) | GRAPHIC_GENERATED);
  GraphicAdd(g, stray);
  // Arrow kinds above 12 leave their arrowheads as the run made them.
  Flag(g, kBlk1, 13);
  Flag(g, kBlk2, 13);
  Regen(g);
  std::vector<GraphicRecord*> k = Kids(g);
  ASSERT_EQ(k.size(), 5u);
  EXPECT_EQ(GraphicGetKind(k[0]), GRAPHIC_KIND_TEXT);
  for (int i : {kArrow1, kArrow2}) {
    const std::vector<V> a = Vertices(k[i]);
    ASSERT_EQ(a.size(), 5u) << i;
    for (const V& v : a) {
      ExpectAt(v, 3, 4);
      EXPECT_EQ(v.flags & 0xB1, 0u);
    }
  }
  const std::vector<V> m = Vertices(k[kMark]);
  ASSERT_EQ(m.size(), 4u);
  for (const V& v : m) ExpectAt(v, 3, 4);
  EXPECT_FALSE(AnyDrawn(k[kMark]));
  EXPECT_EQ(Vertices(k[kLine]).size(), 10u);

  // Found again by the text, even behind a new generated vertex graphic;
  // trimmed from the front, the centre mark moved onto the centre.
  GraphicRecord* front = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, g, 1);
  prGraphicSetFlags(front, prGraphicGetFlags(front) | GRAPHIC_GENERATED);
  GraphicInsert(g, nullptr, front);
  ASSERT_EQ(Kids(g)[0], front);
  VertexRecord* extra = VertexNewEx(9, 9, 0);
  for (int i = 0; i < 6; ++i)
    for (int c : {kLine, kArrow1, kArrow2, kMark}) GraphicVertexAdd(k[c], extra);
  VertexDispose(&extra);
  Move(g, 2, {8, 4});
  Regen(g);
  EXPECT_EQ(Kids(g), k);
  EXPECT_EQ(Vertices(k[kLine]).size(), 10u);
  EXPECT_EQ(Vertices(k[kArrow1]).size(), 5u);
  EXPECT_EQ(Vertices(k[kArrow2]).size(), 5u);
  const std::vector<V> m2 = Vertices(k[kMark]);
  ASSERT_EQ(m2.size(), 4u);
  for (const V& v : m2) ExpectAt(v, 3, 4);
  for (const V& v : Vertices(k[kArrow2])) ExpectAt(v, 9, 9);  // the last five kept
}

TEST_F(RadRegenTest, ToleranceTextsAreMadeAgain) {
  GraphicRecord* g = Unit(kRad, {2, 0});
  Flag(g, kTol, 1);
  Length(g, kTp, 0.1);
  Length(g, kTm, 0.05);
  Regen(g);
  std::vector<GraphicRecord*> k = Kids(g);
  ASSERT_EQ(k.size(), 7u);
  EXPECT_EQ(Text(k[5]), "+" + Formatted(0.1));
  EXPECT_EQ(Text(k[6]), "-" + Formatted(0.05));
  Length(g, kTm, 0.1);
  Regen(g);
  k = Kids(g);
  ASSERT_EQ(k.size(), 6u);
  EXPECT_EQ(Text(k[5]), "\xB1" + Formatted(0.1));
  Flag(g, kTol, 0);
  Regen(g);
  EXPECT_EQ(Kids(g).size(), 5u);
}

TEST_F(RadRegenTest, TooFewVerticesOrAShortLine) {
  // Four vertices: clean, no children, the points untouched.
  GraphicRecord* g = NewDim(kRad);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (int i = 0; i < 4; ++i) {
    VertexSet(v, i * 0.5, 0, 0);
    prVertexSetFlags(v, 0xF3);
    GraphicVertexAdd(g, v);
  }
  VertexDispose(&v);
  GraphicSetDirty(g, 1);
  Regen(g);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  EXPECT_TRUE(Kids(g).empty());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(VertexGetFlags(GraphicVertexAt(g, i)), 0xF3u);
    EXPECT_EQ(At(g, i).x, i * 0.5);
  }
  // A dimension line of fewer than 10 vertices: texts and colours follow,
  // the line, arrowheads and mark do not.
  GraphicRecord* d = Unit(kRad, {2, 0});
  Regen(d);
  std::vector<GraphicRecord*> k = Kids(d);
  qv::rulegen::DimTrimVertices(k[kLine], 6);
  const auto before = Shape(d);
  Length(d, kLfac, 3);
  Colour(d, kClrd, RGB(1, 2, 3));
  Move(d, 2, {0, 4});
  Regen(d);
  EXPECT_FALSE(prGraphicGetFlags(d) & GRAPHIC_NEEDS_REGEN);
  EXPECT_EQ(Text(Kids(d)[kText]), Shown("R", 3));
  EXPECT_EQ(GraphicGetPenColor(k[kLine]), RGB(1, 2, 3));
  const auto after = Shape(d);
  for (int i : {kLine, kArrow1, kArrow2, kMark}) {
    ASSERT_EQ(after[i].size(), before[i].size()) << i;
    for (size_t j = 0; j < after[i].size(); ++j) ExpectAt(after[i][j], before[i][j].x, before[i][j].y);
  }
}

}  // namespace
}  // namespace dimtest
