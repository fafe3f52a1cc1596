// The dimension line of diameter and radial dimensions vertex by vertex,
// its break around a text on it, its landing; the arrowheads and the
// centre mark; what the text box hides or cuts and what dots clip; the
// properties without effect; and hostile input.
#include <cmath>
#include <limits>

#include "rad_fixture.h"

namespace dimtest {
namespace {

constexpr double kSkip = std::numeric_limits<double>::quiet_NaN();

class RadLineTest : public RadTest {
 protected:
  void SetUp() override {
    RadTest::SetUp();
    TableSetNumericVar(vars, 20731, 0.09);  // $DIMGAP
  }
  // A dimension whose text is dragged far off, so that its box cuts
  // nothing.
  GraphicRecord* Clear(Circle kind, Pt p) {
    GraphicRecord* g = Unit(kind, p);
    Move(g, 4, {30, 30});
    return g;
  }
};

// Circle of radius 1 at the origin, arrow size 0.18; the leader end at
// (2, 0) (outside) or (0.5, 0) (inside: the radial arrow goes inside).
TEST_F(RadLineTest, TheLineVertexByVertex) {
  struct Row {
    const char* what;
    Circle kind;
    bool tix, tofl;
    double px;
    int32_t k1, k2;
    double dle;
    bool tih, toh;
    uint16_t tad;
    double x[10];
    const char* down;
    size_t far_count;  // vertices of the far arrowhead
    double near_x;     // the near arrowhead's tail (a tick's end)
    bool mark;
  } rows[] = {
      {"radial, outside line", kRad, false, true, 2, 1, 1, 0, true, true, 0,
       {0, 0, 0, 0, 0, 0.82, 1, 1.18, 2, 2.18}, "0001110111", 1, 0.82, false},
      {"radial, no line inside", kRad, false, false, 2, 1, 1, 0, true, true, 0,
       {0, 0, 0, 0, 0, -1, 1, 1.18, 2, 2.18}, "0000000011", 1, 1.18, true},
      {"radial tick, no line inside", kRad, false, false, 2, 1, 10, 0.1, true, true, 0,
       {0, 0, 0, 0, 0, 0.9, 1, 1.18, 2, 2.18}, "0000001111", 1, 1.1, true},
      {"diameter ticks", kDia, false, true, 2, 10, 10, 0.1, true, true, 0,
       {-1.1, -1, -0.82, 0, 0, 0.82, 1, 1.18, 2, 2.18}, "0111111111", 4, 1.1, false},
      {"diameter ticks, no extension", kDia, false, true, 2, 10, 10, 0, true, true, 0,
       {-1, -1, -0.82, 0, 0, 0.82, 1, 1.18, 2, 2.18}, "0011111111", 4, 1, false},
      {"diameter, None arrows", kDia, false, true, 2, 0, 0, 0.1, true, true, 0,
       {-1.1, -1, -0.82, 0, 0, 0.82, 1, 1.18, 2, 2.18}, "0111111111", 1, 1, false},
      {"diameter arrows", kDia, false, true, 2, 1, 1, 0.1, true, true, 0,
       {-1.1, -1, -0.82, 0, 0, 0.82, 1, 1.18, 2, 2.18}, "0001110111", 5, 0.82, false},
      {"diameter, no line inside", kDia, false, false, 2, 1, 1, 0, true, true, 0,
       {-1, -1, -0.82, 0, 0, -1, 1, 1.18, 2, 2.18}, "0000000011", 1, 1.18, true},
      {"diameter ticks inside", kDia, true, false, 2, 10, 10, 0.1, true, true, 0,
       {-1.1, -1, -0.82, 0, 0, 0.82, 1, 1.18, 2, 2.18}, "0111011100", 4, 1.1, false},
      {"radial inside", kRad, true, false, 2, 1, 1, 0, true, true, 0,
       {0, 0, 0, 0, 0, 0.82, 1, 1.18, 2, 2.18}, "0001010000", 1, 0.82, false},
      {"radial inside, text above", kRad, true, false, 2, 1, 1, 0, false, false, 1,
       {0, 0, 0, 0, 0, 0.82, 1, 1.18, 2, kSkip}, "0001110000", 1, 0.82, false},
      {"radial, arrow inside", kRad, false, true, 0.5, 1, 1, 0, true, true, 0,
       {0, 0, 0, 0, 0, -1, 1, 0.82, 0.5, 0.32}, "0000000011", 1, 0.82, false},
      {"radial tick inside", kRad, false, true, 0.5, 1, 10, 0.1, true, true, 0,
       {0, 0, 0, 0, 0, 1.1, 1, 0.82, 0.5, 0.32}, "0000001111", 1, 1.1, false},
      {"radial tick inside, no line", kRad, false, false, 0.5, 1, 10, 0.1, true, true, 0,
       {0, 0, 0, 0, 0, 1.1, 1, 0.82, 0.5, 0.32}, "0000001111", 1, 1.1, false},
      {"radial arrow inside, no line", kRad, false, false, 0.5, 1, 1, 0, true, true, 0,
       {0, 0, 0, 0, 0, -1, 1, 0.82, 0.5, 0.32}, "0000000011", 1, 0.82, false},
      {"text along the leader", kRad, false, true, 2, 1, 1, 0, false, false, 0,
       {0, 0, 0, 0, 0, 0.82, 1, 1.18, 2, 2}, "0001110110", 1, 0.82, false},
      {"text above the landing", kRad, false, true, 2, 1, 1, 0, true, true, 1,
       {0, 0, 0, 0, 0, 0.82, 1, 1.18, 2, kSkip}, "0001110111", 1, 0.82, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    GraphicRecord* g = Clear(r.kind, {r.px, 0});
    Flag(g, kTix, r.tix);
    Flag(g, kTofl, r.tofl);
    Flag(g, kBlk1, static_cast<uint16_t>(r.k1));
    Flag(g, kBlk2, static_cast<uint16_t>(r.k2));
    Length(g, kDle, r.dle);
    Flag(g, kTih, r.tih);
    Flag(g, kToh, r.toh);
    Flag(g, kTad, r.tad);
    Regen(g);
    const std::vector<GraphicRecord*> k = Kids(g);
    ASSERT_EQ(k.size(), 5u);
    const std::vector<V> l = Vertices(k[kLine]);
    ASSERT_EQ(l.size(), 10u);
    for (int i = 0; i < 10; ++i) {
      if (!std::isnan(r.x[i])) {
        EXPECT_NEAR(l[i].x, r.x[i], 1e-6) << "L" << i;
      }
      EXPECT_NEAR(l[i].y, 0, 1e-6) << "L" << i;
      EXPECT_EQ(l[i].down(), r.down[i] == '1') << "L" << i;
    }
    EXPECT_EQ(l[0].flags & 0xB0, 0u);
    const std::vector<V> far = Vertices(k[kArrow1]), near = Vertices(k[kArrow2]);
    EXPECT_EQ(far.size(), r.far_count);
    if (r.kind == kRad) ExpectAt(far.back(), 0, 0, "far point on the centre");
    ASSERT_FALSE(near.empty());
    EXPECT_NEAR((r.k2 == 10 ? near.back() : near.front()).x, r.near_x, 1e-6);
    EXPECT_EQ(AnyDrawn(k[kMark]), r.mark);
  }
}

TEST_F(RadLineTest, ATextOnTheLineBreaksItUnlessItWasDragged) {
  for (Circle kind : {kDia, kRad}) {
    SCOPED_TRACE(kind);
    GraphicRecord* g = Unit(kind, {2, 0});
    Flag(g, kTix, 1);
    Regen(g);
    GraphicRecord* text = Kids(g)[kText];
    const double W = TextGetW(text, nullptr);
    const double mid = kind == kDia ? 0 : 0.5;
    EXPECT_NEAR(Centre(text).x, mid, 1e-6);
    GraphicRecord* line = Kids(g)[kLine];
    const double half = W / 2 + 0.09;
    EXPECT_FALSE(DrawnAt(line, {mid, 0}));
    EXPECT_FALSE(DrawnAt(line, {mid + half - 0.01, 0}));
    EXPECT_FALSE(DrawnAt(line, {mid - half + 0.01, 0}));
    EXPECT_TRUE(DrawnAt(line, {mid + half + 0.01, 0}));
    EXPECT_TRUE(DrawnAt(line, {mid - half - 0.01, 0}));
    // The line itself breaks at the box: none of its vertices lies inside
    // (the diameter's centre would).
    for (const V& v : Vertices(line)) EXPECT_FALSE(std::fabs(v.x - mid) < half - 1e-6 && std::fabs(v.y) < 1e-6) << v.x;
    // Dragged off the line: the line is whole.
    Move(g, 4, {10, 10});
    Regen(g);
    for (double x : {-0.5, 0.0, 0.3, 0.5, 0.8}) {
      if (kind == kRad && x < 0) continue;
      EXPECT_TRUE(DrawnAt(Kids(g)[kLine], {x, 0})) << x;
    }
  }
}

TEST_F(RadLineTest, TheLanding) {
  struct Row {
    bool toh;
    uint16_t tad;
    Pt p;
    double (*x)(double W);
    double y;
    bool drawn;
  } rows[] = {
      {true, 1, {2, 0}, [](double W) { return 2 + W + 0.09; }, 0, true},       // under the text
      {true, 1, {-2, 0}, [](double W) { return -2 - W - 0.09; }, 0, true},
      {true, 0, {2, 0}, [](double) { return 2.18; }, 0, true},                 // a stub
      {true, 0, {-2, 0}, [](double) { return -2.18; }, 0, true},
      {false, 1, {2, 0}, [](double W) { return 2 + W + 0.09; }, 0, true},      // along the leader
      {false, 1, {-2, 0}, [](double W) { return -2 - W - 0.09; }, 0, true},
      {false, 1, {0, 3}, [](double) { return 0.0; }, kSkip, true},
      {false, 0, {2, 0}, [](double) { return 2.0; }, 0, false},                // none
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.toh << r.tad << " " << r.p.x);
    GraphicRecord* g = Clear(kRad, r.p);
    Flag(g, kToh, r.toh);
    Flag(g, kTih, r.toh);
    Flag(g, kTad, r.tad);
    Regen(g);
    const double W = TextGetW(Kids(g)[kText], nullptr);
    const V l9 = Vertices(Kids(g)[kLine])[9];
    EXPECT_NEAR(l9.x, r.x(W), 1e-6);
    if (std::isnan(r.y))
      EXPECT_NEAR(l9.y, 3 + W + 0.09, 1e-6);
    else
      EXPECT_NEAR(l9.y, r.y, 1e-6);
    EXPECT_EQ(l9.down(), r.drawn);
  }
}

TEST_F(RadLineTest, TheCentreMark) {
  GraphicRecord* g = Dim(kRad, {2, 3}, {3, 3}, {5, 3});
  Flag(g, kTofl, 0);
  Regen(g);
  const std::vector<V> m = Vertices(Kids(g)[kMark]);
  ASSERT_EQ(m.size(), 4u);
  const double h = 0.09;
  const double at[4][2] = {{2 - h, 3}, {2 + h, 3}, {2, 3 - h}, {2, 3 + h}};
  const bool down[4] = {false, true, false, true};
  for (int i = 0; i < 4; ++i) {
    ExpectAt(m[i], at[i][0], at[i][1]);
    EXPECT_EQ(m[i].down(), down[i]) << i;
  }
  EXPECT_TRUE(m[2].flags & 0x40);
  EXPECT_EQ(m[1].flags & 0xF0, 0x30u);
  EXPECT_EQ(m[3].flags & 0xF0, 0x30u);
  // Hidden again: pen up, no handle.
  Flag(g, kTofl, 1);
  Regen(g);
  for (const V& v : Vertices(Kids(g)[kMark])) EXPECT_EQ(v.flags & 0x41, 0u);
  // Under the text it is cut away.
  Flag(g, kTofl, 0);
  Move(g, 4, {2, 3});
  Regen(g);
  EXPECT_FALSE(AnyDrawn(Kids(g)[kMark]));
}

TEST_F(RadLineTest, TheTextBoxHidesFilledArrowheadsAndCutsTheOthers) {
  static const char kOwn[] = "WIDE TEXT";
  auto make = [&](double r, int32_t kind) {
    GraphicRecord* g = Dim(kDia, {0, 0}, {r, 0}, {r + 1, 0});
    Flag(g, kTix, 1);
    Flag(g, kBlk1, static_cast<uint16_t>(kind));
    Flag(g, kBlk2, static_cast<uint16_t>(kind));
    void* own = MODLXNewEx(sizeof kOwn);
    std::memcpy(own, kOwn, sizeof kOwn);
    MODLXDisposeEx(GraphicSetKindData(g, own, sizeof kOwn));
    Regen(g);
    return g;
  };
  const double W = TextGetW(Kids(make(5, 1))[kText], nullptr);
  // The box's edge through the middle of each arrowhead.
  const double r = W / 2 + 0.09 + 0.09;
  GraphicRecord* filled = make(r, 1);
  for (int i : {kArrow1, kArrow2}) {
    EXPECT_FALSE(AnyDrawn(Kids(filled)[i])) << i;
    EXPECT_EQ(GraphicGetBrushStyle(Kids(filled)[i]), 0) << i;
  }
  GraphicRecord* closed = make(r, 3);
  for (int i : {kArrow1, kArrow2}) {
    const double s = i == kArrow1 ? -1 : 1;
    EXPECT_TRUE(DrawnAt(Kids(closed)[i], {s * (r - 0.04), 0})) << i;
    EXPECT_FALSE(DrawnAt(Kids(closed)[i], {s * (r - 0.14), 0})) << i;
  }
  // Well clear of the box both stay whole.
  GraphicRecord* clear = make(r + 1, 1);
  EXPECT_TRUE(AnyDrawn(Kids(clear)[kArrow2]));
  EXPECT_EQ(GraphicGetBrushStyle(Kids(clear)[kArrow2]), 1);
}

TEST_F(RadLineTest, DotArrowheadsClipTheLine) {
  for (int32_t kind : {1, 11, 12}) {
    SCOPED_TRACE(kind);
    GraphicRecord* g = Clear(kRad, {2, 0});
    Flag(g, kBlk2, static_cast<uint16_t>(kind));
    Regen(g);
    // The dot's circle of half an arrow size about the tip.
    EXPECT_EQ(DrawnAt(Kids(g)[kLine], {1.05, 0}), kind == 1);
    EXPECT_TRUE(DrawnAt(Kids(g)[kLine], {1.15, 0}));
  }
}

TEST_F(RadLineTest, PropertiesWithoutEffect) {
  for (Circle kind : {kDia, kRad}) {
    for (double px : {2.0, 0.5}) {
      SCOPED_TRACE(testing::Message() << kind << " " << px);
      GraphicRecord* plain = Unit(kind, {px, 0.3});
      GraphicRecord* other = Unit(kind, {px, 0.3});
      for (int32_t n : {kSd1, kSd2, kSe1, kSe2, kSoxd}) Flag(other, n, 1);
      Length(other, kExe, 0.7);
      Length(other, kExo, 0.4);
      Regen(plain);
      Regen(other);
      ExpectSame(Shape(plain), Shape(other));
    }
  }
}

TEST_F(RadLineTest, HostileInput) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
  auto finite = [](GraphicRecord* g) {
    for (GraphicRecord* c : Kids(g))
      for (const V& v : Vertices(c))
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    return true;
  };
  // A radius of 0, a leader end on the centre or on the circle, a huge
  // circle: every regeneration finishes with its run of finite vertices.
  const Pt cases[][3] = {{{0, 0}, {0, 0}, {2, 0}}, {{0, 0}, {0, 0}, {0, 0}}, {{1, 1}, {2, 1}, {2, 1}},
                         {{1, 1}, {2, 1}, {1, 1}}, {{0, 0}, {1e90, 0}, {-1e90, 1e90}}};
  for (Circle kind : {kDia, kRad})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << kind << " " << c[1].x << " " << c[2].x);
      GraphicRecord* g = Dim(kind, c[0], c[1], c[2]);
      Flag(g, kTix, 1);
      for (uint16_t tix : {1, 0}) {
        Flag(g, kTix, tix);
        Regen(g);
        EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
        EXPECT_EQ(Kids(g).size(), 5u);
        EXPECT_TRUE(finite(g));
      }
    }
  // Points that are no numbers: clean, no children, the points as they were.
  for (int i = 0; i < 5; ++i)
    for (double bad : {nan, inf, -inf, 1e200}) {
      GraphicRecord* g = Unit(kRad, {2, 0});
      Move(g, i, {bad, 0});
      Regen(g);
      EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
      EXPECT_TRUE(Kids(g).empty());
      if (i != 2) {
        EXPECT_EQ(At(g, 2).x, 2) << i;
      }
    }
  // Many vertices: the first five are used, the others left alone.
  GraphicRecord* many = Unit(kDia, {3, 0});
  VertexRecord* v = VertexNewEx(7, 7, 7);
  for (int i = 0; i < 60; ++i) GraphicVertexAdd(many, v);
  VertexDispose(&v);
  Regen(many);
  EXPECT_EQ(Kids(many).size(), 5u);
  EXPECT_EQ(At(many, 64).x, 7);
  // Generated children of other kinds and counts are made again.
  GraphicRecord* g = Unit(kRad, {2, 0});
  for (int32_t kind : {GRAPHIC_KIND_TEXT, GRAPHIC_KIND_ARC, GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_TEXT}) {
    GraphicRecord* c = GraphicNewEx(nullptr, 0xFFFF, kind, g, 1);
    prGraphicSetFlags(c, prGraphicGetFlags(c) | GRAPHIC_GENERATED);
    GraphicAdd(g, c);
  }
  Regen(g);
  const std::vector<GraphicRecord*> k = Kids(g);
  ASSERT_EQ(k.size(), 5u);
  const int32_t kinds[5] = {6, 11, 11, 11, 11};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(GraphicGetKind(k[i]), kinds[i]) << i;
  EXPECT_GE(Vertices(k[kLine]).size(), 10u);  // (and what the text box cuts)
  EXPECT_TRUE(AnyDrawn(k[kLine]));
  // Hostile values: sizes that are no numbers, arrow kinds past 12.
  GraphicRecord* h = Unit(kDia, {2, 1});
  Length(h, kAsz, nan);
  Length(h, kTxt, inf);
  Length(h, kScale, nan);
  Length(h, kGap, -inf);
  Flag(h, kBlk1, 500);
  Regen(h);
  EXPECT_EQ(Kids(h).size(), 5u);
  EXPECT_TRUE(finite(h));
}

}  // namespace
}  // namespace dimtest
