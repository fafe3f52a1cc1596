// The angular dimension's regeneration: its children, the form chosen by
// the vertex count and the marks of its vertices, the two-line centre, the
// sweep in both directions, the value's text, the split of the arc around
// the text, arrows inside and outside, suppression, ticks and dots, the
// dragged text, a radius of 0, the properties without effect, and hostile
// values.
#include <cmath>

#include "ang_fixture.h"

namespace dimtest {
namespace {

constexpr double kR = 0.98994949366116658;  // |(0.7, 0.7)|

void ExpectAt(const V& v, double x, double y, const char* what = "") {
  EXPECT_NEAR(v.x, x, 1e-6) << what;
  EXPECT_NEAR(v.y, y, 1e-6) << what;
}
void ExpectAt(const Pt& v, double x, double y, const char* what = "") {
  EXPECT_NEAR(v.x, x, 1e-6) << what;
  EXPECT_NEAR(v.y, y, 1e-6) << what;
}
double AngleAt(const Pt& p) { return std::atan2(p.y, p.x); }
double AngleAt(const V& p) { return std::atan2(p.y, p.x); }

class AngRegenTest : public AngTest {
 protected:
  // The right angle at the origin between (1, 0) and (0, 1).
  GraphicRecord* Right(Pt m = {0.7, 0.7}) { return ThreePoint({0, 0}, {1, 0}, {0, 1}, m); }
  std::string Degrees(double value) { return Formatted(value) + "\xB0"; }
};

TEST_F(AngRegenTest, TheRightAngleAndItsChildren) {
  GraphicRecord* g = Right();
  Flag1(g, kZin, 0);
  Colour1(g, kClre, RGB(200, 0, 0));
  Colour1(g, kClrd, RGB(0, 200, 0));
  Colour1(g, kClrt, RGB(0, 0, 200));
  RegenAng(g);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  const std::vector<GraphicRecord*> k = Kids(g);
  ASSERT_EQ(k.size(), 7u);
  const int32_t kinds[7] = {11, 11, 2, 2, 11, 11, 6};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(GraphicGetKind(k[i]), kinds[i]) << i;
    EXPECT_TRUE(prGraphicGetFlags(k[i]) & GRAPHIC_GENERATED) << i;
  }
  EXPECT_EQ(Text(k[6]), Degrees(90));
  char info[64] = "";
  GraphicGetInfoString(g, info, sizeof info, nullptr);
  EXPECT_EQ(std::string(info), Degrees(90));
  const Pt c = Centre(k[6]);
  EXPECT_NEAR(c.x, 0.7, 1e-6);
  EXPECT_NEAR(c.y, 0.7, 1e-6);
  EXPECT_NEAR(Angle(k[6]), 0, 1e-12);
  EXPECT_NEAR(TextGetH(k[6], nullptr), 0.18, 1e-9);
  // Extension lines from the side points towards the arc, offset and
  // extended.
  const std::vector<V> e1 = Vertices(k[0]), e2 = Vertices(k[1]);
  ASSERT_EQ(e1.size(), 2u);
  ASSERT_EQ(e2.size(), 2u);
  ExpectAt(e1[0], 1 - 0.0625, 0);
  ExpectAt(e1[1], kR - 0.18, 0);
  ExpectAt(e2[0], 0, 1 - 0.0625);
  ExpectAt(e2[1], 0, kR - 0.18);
  EXPECT_FALSE(e1[0].down());
  EXPECT_TRUE(e1[1].down());
  // The other angle is measured: the sweep runs from 0 to 90 degrees, the
  // start arrowhead at (R, 0) and the end one at (0, R).
  ExpectAt(Vertices(k[4])[1], kR, 0, "start tip");
  ExpectAt(Vertices(k[5])[1], 0, kR, "end tip");
  // Split around the text: the start arc from its arrow up to the box,
  // the end arc from the box to its arrow.
  const double phi = 2 * std::atan2(0.09, std::sqrt(kR * kR - 0.0081));
  EXPECT_TRUE(Shown(k[2]) && Shown(k[3]));
  EXPECT_NEAR(AngleAt(ArcStart(k[3])), phi, 1e-6);
  EXPECT_NEAR(AngleAt(ArcEnd(k[2])), M_PI / 2 - phi, 1e-6);
  EXPECT_LT(AngleAt(ArcEnd(k[3])), M_PI / 4);
  EXPECT_GT(AngleAt(ArcStart(k[2])), M_PI / 4);
  // Colours.
  EXPECT_EQ(GraphicGetPenColor(k[0]), RGB(200, 0, 0));
  EXPECT_EQ(GraphicGetPenColor(k[1]), RGB(200, 0, 0));
  for (size_t i : {2u, 3u, 4u, 5u}) EXPECT_EQ(GraphicGetPenColor(k[i]), RGB(0, 200, 0)) << i;
  EXPECT_EQ(GraphicGetBrushColor(k[4]), RGB(0, 200, 0));
  EXPECT_EQ(GraphicGetPenColor(k[6]), RGB(0, 0, 200));
  // The text's vertices are marked.
  for (const V& tv : Vertices(k[6])) EXPECT_EQ(tv.flags & 0xF1, 0x70u);
  // Regenerated again, the same children are reused.
  RegenAng(g);
  const std::vector<GraphicRecord*> again = Kids(g);
  EXPECT_EQ(again, k);
  EXPECT_EQ(Vertices(k[0]).size(), 2u);
}

TEST_F(AngRegenTest, BothSweepsAndTheSwappedPoints) {
  struct Case {
    Pt q1, q2, m;
    double value, text_angle, start_tip, end_tip;
  } cases[] = {
      // The arc point outside the sweep from the second side to the first:
      // the other angle, with the points swapped.
      {{1, 0}, {0, 1}, {0.7, 0.7}, 90, M_PI / 4, 0, M_PI / 2},
      // The reflex angle.
      {{1, 0}, {0, 1}, {-0.7, -0.7}, 270, -3 * M_PI / 4, M_PI / 2, 0},
      // The sides the other way round: the sweep as it stands.
      {{0, 1}, {1, 0}, {0.7, 0.7}, 90, M_PI / 4, 0, M_PI / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    GraphicRecord* g = ThreePoint({0, 0}, c.q1, c.q2, c.m);
    Flag1(g, kZin, 0);
    RegenAng(g);
    const std::vector<GraphicRecord*> k = Kids(g);
    ASSERT_EQ(k.size(), 7u);
    EXPECT_EQ(Text(k[6]), Degrees(c.value));
    const Pt centre = Centre(k[6]);
    EXPECT_NEAR(AngleAt(centre), c.text_angle, 1e-6);
    EXPECT_NEAR(std::hypot(centre.x, centre.y), kR, 1e-6);
    EXPECT_NEAR(AngleAt(Vertices(k[4])[1]), c.start_tip, 1e-6);
    EXPECT_NEAR(AngleAt(Vertices(k[5])[1]), c.end_tip, 1e-6);
    // The extension lines keep their sides.
    EXPECT_NEAR(AngleAt(Vertices(k[0])[1]), AngleAt(c.q1), 1e-9);
    EXPECT_NEAR(AngleAt(Vertices(k[1])[1]), AngleAt(c.q2), 1e-9);
  }
}

TEST_F(AngRegenTest, TheValuesText) {
  GraphicRecord* g = ThreePoint({0, 0}, {1, 0}, {std::cos(1.75), std::sin(1.75)}, {0.5, 0.5});
  Flag1(g, kZin, 0);
  RegenAng(g);
  EXPECT_EQ(Text(Kids(g)[6]), Degrees(1.75 * 57.29577951308232));
  // Rounded to the step.
  Real1(g, kRnd, 45);
  RegenAng(g);
  EXPECT_EQ(Text(Kids(g)[6]), Degrees(90));
  // Padded with zeros to the drawing's precision.
  Flag1(g, kZin, 1);
  TableSetIntVar(vars, 20529, 3);  // $LUPREC
  RegenAng(g);
  EXPECT_EQ(Text(Kids(g)[6]), "90.000\xB0");
  // The drawing's own angle text.
  Flag1(g, kZin, 0);
  Flag1(g, kAun, 1);
  RegenAng(g);
  char want[256] = "";
  DrawingStdAngleToText(drawing, M_PI / 2, want, sizeof want, 1);
  EXPECT_NE(std::string(want), "");
  EXPECT_EQ(Text(Kids(g)[6]), want);
  // The graphic's own text, unchanged.
  void* data = MODLXNewEx(6);
  std::memcpy(data, "ANGLE", 6);
  MODLXDisposeEx(GraphicSetKindData(g, data, 6));
  Flag1(g, kZin, 1);
  RegenAng(g);
  EXPECT_EQ(Text(Kids(g)[6]), "ANGLE");
}

TEST_F(AngRegenTest, TheTwoLineForm) {
  // Lines (0, 0)-(1, 0) and (0, 1)-(1, 2) cross at (-1, 0); the arc point
  // 2 away between them measures 45 degrees.
  const Pt m{-1 + 2 * std::cos(M_PI / 8), 2 * std::sin(M_PI / 8)};
  GraphicRecord* g = TwoLine({0, 0}, {1, 0}, {0, 1}, {1, 2}, m);
  Flag1(g, kZin, 0);
  // A code left by an earlier call does not stop it, and is kept.
  MODLXSetResult(7);
  RegenAng(g);
  EXPECT_EQ(MODLXResult(1), 7);
  const std::vector<V> own = Vertices(g);
  ExpectAt(own[0], -1, 0, "centre");
  EXPECT_EQ(own[0].flags & 0x8F1, 0x800u);
  ASSERT_EQ(Kids(g).size(), 7u);
  EXPECT_EQ(Text(Kids(g)[6]), Degrees(45));
  const Pt centre = Centre(Kids(g)[6]);
  EXPECT_NEAR(std::atan2(centre.y, centre.x + 1), M_PI / 8, 1e-6);
  // The centre follows the lines at every regeneration.
  VertexSet(GraphicVertexAt(g, 1), 0, -2, 0);  // A: line 1 now (0, -2)-(1, 0)
  RegenAng(g);
  ExpectAt(Vertices(g)[0], 3, 4, "moved centre");
  // Parallel lines (or overlapping ones) leave the children as they were.
  const auto before = Shape(g);
  const V c0 = Vertices(g)[0];
  // (B on line 1 the second time: the lines overlap.)
  for (Pt b : {Pt{0, 1}, Pt{2, 2}}) {
    VertexSet(GraphicVertexAt(g, 2), b.x, b.y, 0);          // B
    VertexSet(GraphicVertexAt(g, 4), b.x + 1, b.y + 2, 0);  // Q2, parallel to line 1
    GraphicSetDirty(g, 1);
    RegenAng(g);
    EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
    ExpectSame(before, Shape(g));
    ExpectAt(Vertices(g)[0], c0.x, c0.y);
  }
}

TEST_F(AngRegenTest, TheFormFollowsTheVertexCountAndMarksTheVertices) {
  const std::vector<Pt> six{{0, 0}, {1, 0}, {0, 1}, {0.7, 0.7}, {0.7, 0.7}, {0.7, 0.7}};
  struct Case {
    size_t count;
    bool handle;
    bool regenerated;
  } cases[] = {{5, true, false}, {6, false, false}, {7, false, false}, {6, true, true},
               {7, true, true},  {9, false, true},  {12, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count * 10 + c.handle);
    std::vector<Pt> pts = six;
    pts.resize(c.count, Pt{5, 5});
    GraphicRecord* g = Angular(pts, c.handle);
    const std::vector<V> was = Vertices(g);
    GraphicSetDirty(g, 1);
    RegenAng(g);
    EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
    const std::vector<V> now = Vertices(g);
    if (!c.regenerated) {
      EXPECT_TRUE(Kids(g).empty());
      for (size_t i = 0; i < was.size(); ++i) EXPECT_EQ(now[i].flags, was[i].flags) << i;
      continue;
    }
    ASSERT_EQ(Kids(g).size(), 7u);
    Flag1(g, kZin, 0);
    RegenAng(g);
    EXPECT_EQ(Text(Kids(g)[6]), Degrees(90));  // only the first six count
    ExpectAt(now[0], 0, 0);
    // (set, cleared) of the three-point form, vertex by vertex.
    const uint32_t marks[6][2] = {{0x8C0, 0x31}, {0xC0, 0x831}, {0xC0, 0x831},
                                  {0x880, 0x71}, {0x890, 0x61}, {0x800, 0xF1}};
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(now[i].flags & marks[i][0], marks[i][0]) << i;
      EXPECT_EQ(now[i].flags & marks[i][1], 0u) << i;
    }
    for (size_t i = 6; i < now.size(); ++i) EXPECT_EQ(now[i].flags, was[i].flags) << i;
  }
  // The two-line form's marks.
  GraphicRecord* g = TwoLine({0, 0}, {1, 0}, {0, 1}, {1, 2}, {1, 1});
  RegenAng(g);
  const std::vector<V> now = Vertices(g);
  const uint32_t marks[8][2] = {{0x800, 0xF1},  {0xC0, 0x831}, {0xC0, 0x831}, {0xC0, 0x831},
                                {0xC0, 0x831},  {0x880, 0x71}, {0x890, 0x61}, {0x800, 0xF1}};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(now[i].flags & marks[i][0], marks[i][0]) << i;
    EXPECT_EQ(now[i].flags & marks[i][1], 0u) << i;
  }
}

TEST_F(AngRegenTest, SuppressedArcsLoseTheShownFlagAndGetItBack) {
  GraphicRecord* g = Right();
  RegenAng(g);
  std::vector<GraphicRecord*> k = Kids(g);
  const Pt end_arc = ArcEnd(k[2]);
  Flag1(g, kSd1, 1);
  RegenAng(g);
  EXPECT_FALSE(Shown(k[2]));
  EXPECT_TRUE(Shown(k[3]));
  ExpectAt(ArcEnd(k[2]), end_arc.x, end_arc.y, "kept geometry");
  ASSERT_EQ(Vertices(k[5]).size(), 1u);
  ExpectAt(Vertices(k[5])[0], 0, kR);
  Flag1(g, kSd1, 0);
  Flag1(g, kSd2, 1);
  RegenAng(g);
  EXPECT_TRUE(Shown(k[2]));
  EXPECT_FALSE(Shown(k[3]));
  ASSERT_EQ(Vertices(k[4]).size(), 1u);
  ExpectAt(Vertices(k[4])[0], kR, 0);
  EXPECT_GT(Vertices(k[5]).size(), 1u);
}

TEST_F(AngRegenTest, ArrowsOutsideWhenTheyLeaveNoArcBetweenThem) {
  // 10 degrees on a radius of 1: two arrowheads of 0.18 do not fit.
  const double a = 10 * M_PI / 180;
  GraphicRecord* g = ThreePoint({0, 0}, {std::cos(a), std::sin(a)}, {1, 0}, {std::cos(a / 2), std::sin(a / 2)});
  Real1(g, kTxt, 0.02);
  Real1(g, kGap, 0);
  RegenAng(g);
  std::vector<GraphicRecord*> k = Kids(g);
  ASSERT_EQ(k.size(), 7u);
  EXPECT_TRUE(Shown(k[2]) && Shown(k[3]));
  // Each outer arc from the arrowhead's inner end to a chord of two arrow
  // sizes beyond the side; the arrows point inwards.
  const double phi = 2 * std::atan2(0.09, std::sqrt(1 - 0.0081)), tail = 2 * std::atan2(0.18, std::sqrt(1 - 0.0324));
  EXPECT_NEAR(AngleAt(ArcStart(k[2])), a + phi, 1e-6);
  EXPECT_NEAR(AngleAt(ArcEnd(k[2])), a + tail, 1e-6);
  EXPECT_NEAR(AngleAt(ArcStart(k[3])), -tail, 1e-6);
  EXPECT_NEAR(AngleAt(ArcEnd(k[3])), -phi, 1e-6);
  EXPECT_NEAR(AngleAt(Vertices(k[4])[0]), -phi, 1e-6);  // the start arrow's tail
  EXPECT_NEAR(AngleAt(Vertices(k[5])[0]), a + phi, 1e-6);
  EXPECT_NEAR(AngleAt(Vertices(k[4])[1]), 0, 1e-9);
  EXPECT_NEAR(AngleAt(Vertices(k[5])[1]), a, 1e-9);
  // Forced inside without an interior line: no arcs, point arrows.
  Flag1(g, kTix, 1);
  Flag1(g, kSoxd, 1);
  Flag1(g, kTofl, 0);
  RegenAng(g);
  EXPECT_FALSE(Shown(k[2]) || Shown(k[3]));
  EXPECT_EQ(Vertices(k[4]).size(), 1u);
  EXPECT_EQ(Vertices(k[5]).size(), 1u);
  Flag1(g, kTofl, 1);
  RegenAng(g);
  EXPECT_TRUE(Shown(k[2]) && Shown(k[3]));
  EXPECT_GT(Vertices(k[4]).size(), 1u);
}

TEST_F(AngRegenTest, TicksAndDots) {
  GraphicRecord* g = Right();
  Flag1(g, kBlk1, 10);
  Flag1(g, kBlk2, 12);
  Real1(g, kDle, 0.05);
  RegenAng(g);
  const std::vector<GraphicRecord*> k = Kids(g);
  // The start arc runs on past its side by the chord of the tick extension.
  const double over = 2 * std::atan2(0.025, std::sqrt(kR * kR - 0.025 * 0.025));
  EXPECT_NEAR(AngleAt(ArcStart(k[3])), -over, 1e-6);
  const std::vector<V> tick = Vertices(k[4]);
  ASSERT_EQ(tick.size(), 4u);
  ExpectAt(tick[1], kR, 0, "tick");
  // Its from-point is 0.0001 along the arc: the tick crosses the arc at
  // 45 degrees to the tangent.
  EXPECT_NEAR(std::fabs(tick[0].x - tick[2].x), std::fabs(tick[0].y - tick[2].y), 1e-4);
  EXPECT_EQ(Vertices(k[5]).size(), 16u);
  EXPECT_EQ(GraphicGetBrushStyle(k[5]), 1);
}

TEST_F(AngRegenTest, ADraggedTextStaysAndHidesWhatItCovers) {
  GraphicRecord* g = Right();
  RegenAng(g);
  VertexSet(GraphicVertexAt(g, 4), 3, 3, 0);
  RegenAng(g);
  std::vector<GraphicRecord*> k = Kids(g);
  Pt c = Centre(k[6]);
  EXPECT_NEAR(c.x, 3, 1e-6);
  EXPECT_NEAR(c.y, 3, 1e-6);
  ExpectAt(Vertices(g)[5], 0.7, 0.7, "last text position");
  // Off the arc, the arc is split at its middle.
  ExpectAt(ArcEnd(k[3]), 0.7, 0.7);
  ExpectAt(ArcStart(k[2]), 0.7, 0.7);
  // Onto the start arrowhead: it vanishes; the extension line under the
  // box is broken.
  VertexSet(GraphicVertexAt(g, 4), kR - 0.05, 0.0, 0);
  RegenAng(g);
  for (const V& v : Vertices(k[4])) EXPECT_FALSE(v.down());
  EXPECT_TRUE(Drawn(k[0]).empty());
  EXPECT_GT(Vertices(k[5]).size(), 1u);
  // Back onto its last position: the text follows the arc again.
  VertexSet(GraphicVertexAt(g, 4), 0.7, 0.7, 0);
  VertexSet(GraphicVertexAt(g, 3), 1.4, 1.4, 0);
  RegenAng(g);
  c = Centre(k[6]);
  EXPECT_NEAR(c.x, 1.4, 1e-6);
  EXPECT_NEAR(c.y, 1.4, 1e-6);
}

TEST_F(AngRegenTest, AnArrowEndUnderTheTextSuppressesItsSideForOneRegeneration) {
  GraphicRecord* g = Right();
  RegenAng(g);
  std::vector<GraphicRecord*> k = Kids(g);
  // The text dragged onto the inner end of the start arrowhead.
  const double phi = 2 * std::atan2(0.09, std::sqrt(kR * kR - 0.0081));
  VertexSet(GraphicVertexAt(g, 4), kR * std::cos(phi), kR * std::sin(phi), 0);
  RegenAng(g);
  EXPECT_FALSE(Shown(k[3]));
  EXPECT_TRUE(Shown(k[2]));
  ASSERT_EQ(Vertices(k[4]).size(), 1u);
  ExpectAt(Vertices(k[4])[0], kR, 0);
  uint16_t sd2 = 0xABAB;
  GraphicGetPropertyEx(g, Id(kSd2, 1), 0, VT_UI2, &sd2);
  EXPECT_EQ(sd2, 0);  // nothing written: the property stays off
  // Dragged clear, the side is drawn again.
  VertexSet(GraphicVertexAt(g, 4), 3, 3, 0);
  RegenAng(g);
  EXPECT_TRUE(Shown(k[3]));
  EXPECT_GT(Vertices(k[4]).size(), 1u);
}

TEST_F(AngRegenTest, AnArcPointOnTheCentreKeepsTheArcs) {
  GraphicRecord* g = Right();
  RegenAng(g);
  std::vector<GraphicRecord*> k = Kids(g);
  const Pt s = ArcStart(k[3]), e = ArcEnd(k[2]);
  VertexSet(GraphicVertexAt(g, 3), 0, 0, 0);
  RegenAng(g);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  ExpectAt(ArcStart(k[3]), s.x, s.y);
  ExpectAt(ArcEnd(k[2]), e.x, e.y);
  for (size_t i : {4u, 5u}) {
    ASSERT_EQ(Vertices(k[i]).size(), 1u);
    ExpectAt(Vertices(k[i])[0], 0, 0);
  }
}

TEST_F(AngRegenTest, PropertiesWithoutEffectChangeNothing) {
  GraphicRecord* g = Right();
  RegenAng(g);
  const auto before = Shape(g);
  Flag1(g, kTad, 1);
  Flag1(g, kTih, 0);
  Flag1(g, kToh, 0);
  Real1(g, kTvp, 2);
  Real1(g, kLfac, 3);
  RegenAng(g);
  ExpectSame(before, Shape(g));
  EXPECT_NEAR(Angle(Kids(g)[6]), 0, 1e-12);
}

TEST_F(AngRegenTest, ToleranceTextsAndScale) {
  GraphicRecord* g = Right();
  Flag1(g, kTol, 1);
  Real1(g, kTp, 0.5);
  Real1(g, kTm, 0.25);
  RegenAng(g);
  EXPECT_EQ(Kids(g).size(), 9u);
  Real1(g, kTm, 0.5);
  RegenAng(g);
  EXPECT_EQ(Kids(g).size(), 8u);
  Flag1(g, kTol, 0);
  Real1(g, kScale, 0);  // taken as 1
  RegenAng(g);
  EXPECT_EQ(Kids(g).size(), 7u);
  EXPECT_NEAR(TextGetH(Kids(g)[6], nullptr), 0.18, 1e-9);
  Real1(g, kScale, 2);
  RegenAng(g);
  EXPECT_NEAR(TextGetH(Kids(g)[6], nullptr), 0.36, 1e-9);
}

TEST_F(AngRegenTest, HostileValuesFinish) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Case {
    Pt q1, m;
    int32_t number;
    double value;
  } cases[] = {
      {{nan, 0}, {0.7, 0.7}, 0, 0},     {{1, 0}, {inf, 0.7}, 0, 0},         {{1e300, 0}, {-1e300, 1e300}, 0, 0},
      {{0, 0}, {0.7, 0.7}, 0, 0},       {{1, 0}, {1e-300, 0}, 0, 0},        {{1, 0}, {0.7, 0.7}, kScale, nan},
      {{1, 0}, {0.7, 0.7}, kScale, 1e300}, {{1, 0}, {0.7, 0.7}, kAsz, 1e308}, {{1, 0}, {0.7, 0.7}, kAsz, nan},
      {{1, 0}, {0.7, 0.7}, kTxt, inf},  {{1, 0}, {0.7, 0.7}, kGap, 1e300},  {{1, 0}, {0.7, 0.7}, kRnd, 1e-300},
      {{1, 0}, {0.7, 0.7}, kRnd, nan},  {{1, 0}, {0.7, 0.7}, kDle, 1e300},  {{1, 0}, {0.7, 0.7}, kTp, inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    GraphicRecord* g = ThreePoint({0, 0}, c.q1, {0, 1}, c.m);
    if (c.number) Real1(g, c.number, c.value);
    Flag1(g, kTol, 1);
    RegenAng(g);
    EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  }
  // Every flag at once, arrow kinds beyond the table, many vertices.
  std::vector<Pt> many(2000, Pt{0.5, 0.5});
  many[0] = {0, 0}, many[1] = {1, 0}, many[2] = {0, 1};
  GraphicRecord* g = Angular(many);
  Flag1(g, kBlk1, 13);
  Flag1(g, kBlk2, 0xFFFF);
  for (int32_t f : {kSd1, kSd2, kSe1, kSe2, kSoxd, kTix, kTofl, kTol, kAun, kZin}) Flag1(g, f, 0xFFFF);
  RegenAng(g);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  // Two-line forms with coincident points.
  GraphicRecord* t = TwoLine({0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0});
  RegenAng(t);
  EXPECT_FALSE(prGraphicGetFlags(t) & GRAPHIC_NEEDS_REGEN);
}

TEST_F(AngRegenTest, ChildrenOfOtherKindsAreMadeAgain) {
  GraphicRecord* g = Right();
  for (int32_t kind : {11, 11, 11, 11, 6, 6, 6}) {
    GraphicRecord* c = GraphicNewEx(nullptr, 0xFFFF, kind, g, 1);
    prGraphicSetFlags(c, prGraphicGetFlags(c) | GRAPHIC_GENERATED);
    GraphicAdd(g, c);
  }
  RegenAng(g);
  const std::vector<GraphicRecord*> k = Kids(g);
  ASSERT_EQ(k.size(), 7u);
  const int32_t kinds[7] = {11, 11, 2, 2, 11, 11, 6};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(GraphicGetKind(k[i]), kinds[i]) << i;
  EXPECT_EQ(DataChildren(g).size(), 1u);
}

}  // namespace
}  // namespace dimtest
