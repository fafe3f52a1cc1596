// Regenerating curves: the span cap, the reused curve polyline, the frame,
// duplicate knots, control-point flags, B-spline spans (pinned ends, the
// closed wrap-around, skipped spans) and Bezier spans with fitting or
// automatic handles.
#include "curve_fixture.h"

namespace cvtest {
namespace {

// Evaluates a cubic Bezier point from the Bernstein weights, apart from the engine, so the
// expected values do not come from the code under test. At t = 0.5 the weights are 1/8, 3/8, 3/8
// and 1/8.
P B3(P p0, P h1, P h2, P p3, double t) {
  const double r = 1 - t;
  return {r * r * r * p0.x + 3 * t * r * r * h1.x + 3 * t * t * r * h2.x + t * t * t * p3.x,
          r * r * r * p0.y + 3 * t * r * r * h1.y + 3 * t * t * r * h2.y + t * t * t * p3.y};
}

// The samples of one span, counted as the regeneration steps: u from 1 down
// by repeated subtraction of 1/n for a B-spline span, t from 0 up for a
// Bezier span.
size_t SplineSamples(int n) {
  // The subtraction is repeated rather than n returned, because rounding decides whether a last
  // step still fits. For n = 4, u takes 1, 0.75, 0.5 and 0.25, which makes four samples; the end
  // of the span is not counted.
  size_t k = 0;
  const double s = 1.0 / n;
  for (double u = 1.0; u >= s; u -= s) ++k;
  return k;
}
size_t BezierSamples(int n) {
  // Adding 0.1 ten times gives 0.9999999999999999, still below 1, so n = 10 yields 11 samples. 1/8
  // is exact in binary, so n = 8 yields 8. A test that expected n samples would fail for 10.
  size_t k = 0;
  const double s = 1.0 / n;
  for (double t = 0; t < 1; t += s) ++k;
  return k;
}

TEST_F(CurveTest, AnOpenSplineIsPinnedToItsEndsAndMeetsAtTheSpanJoin) {
  // The arguments after the points are the type (0 for a B-spline, 1 for Bezier), the samples per
  // span and, where given, whether the curve is closed.
  GraphicRecord* g = Curve({{0, 0}, {1, 1}, {2, 0}}, 0, 20);
  Regen(g);
  const std::vector<V> c = CurveOf(g);
  const size_t k = SplineSamples(20);
  ASSERT_EQ(c.size(), 2 * k + 1);  // two spans and the end copy
  EXPECT_NEAR(c[0].x, 0, 1e-12);
  EXPECT_NEAR(c[0].y, 0, 1e-12);
  // At a join a uniform cubic B-spline lies at (V0 + 4 V1 + V2) / 6, here x = (4 + 2) / 6 = 1 and
  // y = 4 / 6, so the curve passes below the control point (1,1).
  EXPECT_NEAR(c[k].x, 1, 1e-12);  // the second span's first point
  EXPECT_NEAR(c[k].y, 2.0 / 3, 1e-12);
  // Compared exactly, since the last vertex is a copy of the last control point and not a computed
  // sample.
  EXPECT_EQ(c[2 * k].x, 2.0);
  EXPECT_EQ(c[2 * k].y, 0.0);
  for (const V& v : c) {
    // The mask also takes in 0x80 and 0x20, the marks of control points and open ends, which a
    // curve vertex must not carry.
    EXPECT_EQ(v.flags & (0x40u | VERTEX_PEN_DOWN | 0x10u | 0x80u | 0x20u), 0x40u | VERTEX_PEN_DOWN | 0x10u);
    EXPECT_EQ(v.z, 0);
  }
  EXPECT_FALSE(NeedsRegen(g));
}

TEST_F(CurveTest, TheSpanCapLowersAndStoresTheCountOrEndsTheCurve) {
  // All spans together may have 1000 samples. 21 points make 20 spans of 1000 / 20 = 50; 501
  // points leave 2 per span; 502 points leave fewer than 2, which ends the curve. 10 points would
  // allow 111, so the 100 asked for stays.
  const struct {
    int points;
    uint32_t stored;
    bool stays;
  } cases[] = {{21, 50, true}, {501, 2, true}, {502, 0, false}, {10, 100, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    std::vector<P> pts;
    // The zigzag keeps neighbouring points distinct; equal ones would be merged and change the
    // number of spans.
    for (int i = 0; i < c.points; ++i) pts.push_back({static_cast<double>(i), static_cast<double>(i % 2)});
    GraphicRecord* g = Curve(pts, 0, 100);
    Regen(g);
    if (c.stays) {
      EXPECT_EQ(GraphicGetRegenMethod(g), method);
      EXPECT_EQ(Uint(g, 1), c.stored);
    } else {
      EXPECT_EQ(GraphicGetRegenMethod(g), 0);
    }
  }
}

TEST_F(CurveTest, ASingleControlPointSkipsTheCapAndGivesAnEmptyPolyline) {
  GraphicRecord* g = NewCurve({{3, 4}});
  // A count of 0xFFFF exceeds the cap as soon as there is one span. With a single point there is
  // no span to divide by, and the curve must keep its method.
  std::vector<uint8_t> b = Block({{1, 0xFFFF}});
  AddBlock(g, b);
  Regen(g);
  EXPECT_EQ(GraphicGetRegenMethod(g), method);
  ASSERT_NE(Polyline(g), nullptr);
  EXPECT_TRUE(CurveOf(g).empty());
}

TEST_F(CurveTest, TheCurvePolylineIsReusedWithTheCurvesStylesAndItsOwnMethod) {
  GraphicRecord* g = Curve({{0, 0}, {1, 1}, {2, 0}}, 0, 4);
  Regen(g);
  GraphicRecord* first = Polyline(g);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GraphicGetRegenMethod(first), 0);
  EXPECT_TRUE(prGraphicGetFlags(first) & GRAPHIC_GENERATED);
  const int32_t brush = RegenMethodFromName(app, "QVW25Brush");
  ASSERT_NE(brush, 0);
  // The polyline gets a method of its own and a clean mark, so the checks after the second
  // regeneration show that the method survives and that the mark was set anew.
  GraphicSetRegenMethod(first, brush);
  GraphicSetDirty(first, 0);
  GraphicSetLayer(g, 3);
  Regen(g);
  EXPECT_EQ(Polyline(g), first);
  EXPECT_EQ(Generated(g).size(), 1u);
  EXPECT_EQ(GraphicGetRegenMethod(first), brush);
  EXPECT_TRUE(NeedsRegen(first));
  EXPECT_EQ(GraphicGetLayer(first), 3);
  // The old vertices are replaced, not added to: 2 * 4 + 1 = 9 again after the second pass.
  EXPECT_EQ(CurveOf(g).size(), 2 * SplineSamples(4) + 1);
}

TEST_F(CurveTest, TheFrameRunsThroughTheKnotsOnly) {
  GraphicRecord* g = Curve({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, 0, 4, true);
  SetUint(g, 2, 1);
  // A red pen on the curve shows that the frame does not inherit it: its colour is expected to be
  // 0.
  GraphicSetPenColor(g, RGB(200, 0, 0));
  Regen(g);
  GraphicRecord* frame = Frame(g);
  ASSERT_NE(frame, nullptr);
  const std::vector<V> f = Vertices(frame);
  EXPECT_TRUE(SamePoints(f, {{0, 0}, {1, 1}, {2, 0}, {3, 1}}));
  EXPECT_FALSE(f[0].down());
  for (size_t i = 0; i < f.size(); ++i) {
    if (i) {
      EXPECT_TRUE(f[i].down());
    }
    // Frame vertices carry 0x10 and 0x20 but neither 0x40 nor 0x80, which tells them from curve
    // vertices and control points.
    EXPECT_EQ(f[i].flags & 0xF0u, 0x30u);
  }
  EXPECT_EQ(GraphicGetPenColor(frame), 0);
  EXPECT_EQ(GraphicGetPenWidth(frame), 0);
  EXPECT_EQ(GraphicGetPenStyle(frame), 1);  // no active viewport
  EXPECT_EQ(GraphicGetPenScale(frame), 1.0);
  EXPECT_EQ(GraphicGetRegenMethod(frame), 0);
  EXPECT_TRUE(GraphicGetClosed(frame));
  EXPECT_TRUE(GraphicGetClosed(Polyline(g)));
  // A Bezier curve's frame leaves its handles out; the frame goes when
  // switched off.
  SetUint(g, 3, 1);
  Regen(g);
  EXPECT_EQ(Vertices(Frame(g)).size(), 4u);
  EXPECT_GT(Points(g).size(), 4u);
  // With the frame gone, the curve polyline is the one generated child left.
  SetUint(g, 2, 0);
  Regen(g);
  EXPECT_EQ(Frame(g), nullptr);
  EXPECT_EQ(Generated(g).size(), 1u);
}

TEST_F(CurveTest, DuplicateKnotsAreMergedUnlessHandlesLieBetween) {
  GraphicRecord* g = Curve({{0, 0}, {1, 1}, {1, 1}, {2, 0}}, 0, 4);
  Regen(g);
  // The merge edits the curve's own control points, not just the points used for sampling.
  EXPECT_TRUE(SamePoints(Vertices(g), {{0, 0}, {1, 1}, {2, 0}}));
  // K H H K with both knots equal: a loop, kept.
  GraphicRecord* loop = Bezier({{0, 0}, {1, 1}, {-1, 1}, {0, 0}}, 4);
  Regen(loop);
  EXPECT_EQ(Points(loop).size(), 4u);
}

TEST_F(CurveTest, ControlPointsAreMarkedAndTheEndsOfAnOpenCurveFlagged) {
  for (bool closed : {false, true}) {
    // First and last point coincide in both passes, so the end flag must follow the closed setting
    // and not the coordinates. They are not neighbours and are not merged.
    GraphicRecord* g = Curve({{0, 0}, {1, 1}, {2, 0}, {0, 0}}, 0, 4, closed);
    Regen(g);
    const std::vector<V> v = Vertices(g);
    for (size_t i = 0; i < v.size(); ++i) {
      const bool end = !closed && (i == 0 || i + 1 == v.size());
      EXPECT_EQ(v[i].flags & (0x80u | 0x40u | VERTEX_PEN_DOWN | 0x10u | 0x20u), 0x80u | (end ? 0x20u : 0u))
          << closed << " " << i;
    }
  }
}

TEST_F(CurveTest, TwoPointSplinesAndBezierCurves) {
  for (bool frame : {false, true}) {
    GraphicRecord* g = Curve({{0, 0}, {3, 0}}, 0, 10);
    SetUint(g, 2, frame ? 1 : 0);
    Regen(g);
    const std::vector<V> c = CurveOf(g);
    // Two points give a straight line of two vertices, whatever the sample count of 10.
    ASSERT_TRUE(SamePoints(c, {{0, 0}, {3, 0}}));
    // With the frame on, the frame already runs through these two points, and the curve's segment
    // is left with the pen up.
    EXPECT_EQ(c[1].down(), !frame);
    EXPECT_EQ(c[1].flags & 0xF0u, 0x70u);
    EXPECT_TRUE(NeedsRegen(g));  // keeps its mark
  }
  GraphicRecord* b = Curve({{0, 0}, {3, 0}}, 1, 10);
  Regen(b);
  const std::vector<V> v = Vertices(b);
  // With no neighbouring knots to give a tangent, the handles lie at the thirds of the chord.
  ASSERT_TRUE(SamePoints(v, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
  EXPECT_TRUE(v[1].handle() && v[2].handle());
  EXPECT_EQ(v[1].flags & (0x1000u | 0x800u | 0x80u | 0x40u | VERTEX_PEN_DOWN | 0x10u | 0x20u), 0x1880u);
  const std::vector<V> c = CurveOf(b);
  // Eleven samples and the end copy make 12, as the repeated step of 0.1 falls just short of 1.
  ASSERT_EQ(c.size(), BezierSamples(10) + 1);
  for (const V& p : c) EXPECT_NEAR(p.y, 0, 1e-12);
  EXPECT_FALSE(NeedsRegen(b));
}

TEST_F(CurveTest, AClosedSplineWrapsAround) {
  // The first point is repeated as the last, so the five points make four spans and the neighbour
  // before V0 is V3, not V4.
  GraphicRecord* g = Curve({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, 0, 5, true);
  Regen(g);
  const std::vector<V> c = CurveOf(g);
  ASSERT_EQ(c.size(), 4 * SplineSamples(5) + 1);
  // The first span takes V(N-2) before V(0): (V3 + 4 V0 + V1) / 6.
  EXPECT_NEAR(c[0].x, (0 + 0 + 2) / 6.0, 1e-12);
  EXPECT_NEAR(c[0].y, (2 + 0 + 0) / 6.0, 1e-12);
  // A closed curve ends with a copy of its first sample, (1/3, 1/3), and not of the last control
  // point (0,0).
  EXPECT_EQ(c.back().x, c[0].x);
  EXPECT_EQ(c.back().y, c[0].y);
  // The last span runs towards (V3 + 4 V4 + V1) / 6, where the first began.
  EXPECT_NEAR(c[19].x, c[0].x, 0.2);
}

TEST_F(CurveTest, ASkippedLastSpanHasNoEndPoint) {
  // The last two points are 5e-8 apart: too close for a span to be sampled, yet not equal.
  GraphicRecord* g = Curve({{0, 0}, {1, 1}, {2, 0}, {2 + 5e-8, 0}}, 0, 10);
  Regen(g);
  EXPECT_EQ(Points(g).size(), 4u);  // not equal, so not merged
  EXPECT_EQ(CurveOf(g).size(), 2 * SplineSamples(10));  // the last of three spans skipped
  GraphicRecord* h = Curve({{0, 0}, {5e-8, 0}, {1, 1}, {2, 0}}, 0, 10);
  Regen(h);
  EXPECT_EQ(CurveOf(h).size(), 2 * SplineSamples(10) + 1);  // a skipped first span, then the end copy
}

TEST_F(CurveTest, SamplesHaveZeroZAndEndCopiesKeepTheirs) {
  GraphicRecord* g = Curve({{0, 0}, {1, 1}, {2, 0}}, 0, 4);
  // The z values are set before regenerating, so a 7 at the end can come from the copied control
  // point alone.
  for (VertexRecord* v : Points(g)) VertexSet(v, VertexGetX(v), VertexGetY(v), 7);
  Regen(g);
  std::vector<V> c = CurveOf(g);
  EXPECT_EQ(c.front().z, 0);
  EXPECT_EQ(c.back().z, 7);
  GraphicRecord* b = Bezier({{0, 0}, {1, 1}, {2, 1}, {3, 0}}, 4);
  for (VertexRecord* v : Points(b)) VertexSet(v, VertexGetX(v), VertexGetY(v), 5);
  Regen(b);
  c = CurveOf(b);
  EXPECT_EQ(c.front().z, 0);
  EXPECT_EQ(c.back().z, 5);
}

TEST_F(CurveTest, FittingHandlesAreSampledAsCubicBezierSpans) {
  GraphicRecord* g = Bezier({{0, 0}, {0, 2}, {3, 2}, {3, 0}}, 8);
  Regen(g);
  const std::vector<V> c = CurveOf(g);
  ASSERT_EQ(c.size(), BezierSamples(8) + 1);
  // Steps of 1/8 are exact in binary, so sample i lies at i / 8 without drift.
  for (int i = 0; i < 8; ++i) {
    const P want = B3({0, 0}, {0, 2}, {3, 2}, {3, 0}, i / 8.0);
    EXPECT_NEAR(c[i].x, want.x, 1e-12);
    EXPECT_NEAR(c[i].y, want.y, 1e-12);
  }
  EXPECT_EQ(c.back().x, 3.0);
  EXPECT_EQ(Points(g).size(), 4u);  // the handles kept
}

TEST_F(CurveTest, SmoothingMovesTheFollowingSpansFirstHandle) {
  for (uint32_t smooth : {0u, 1u}) {
    // Knots are at indices 0, 3 and 6. The handles at 2 and 4 form a corner at (3,0), which
    // smoothing straightens by turning the later one to about (5.121, -2.121).
    GraphicRecord* g = Bezier({{0, 0}, {1, 1}, {2, 1}, {3, 0}, {3, -3}, {5, -1}, {6, 0}}, 4);
    SetUint(g, 5, smooth);
    Regen(g);
    const std::vector<V> v = Vertices(g);
    if (smooth) {
      // On the line from (2,1) through (3,0), at its distance 3 from the knot.
      EXPECT_NEAR(v[4].x, 3 + 3 / std::sqrt(2.0), 1e-12);
      EXPECT_NEAR(v[4].y, -3 / std::sqrt(2.0), 1e-12);
    } else {
      EXPECT_EQ(v[4].x, 3);
      EXPECT_EQ(v[4].y, -3);
    }
  }
}

TEST_F(CurveTest, AClosedSmoothCurveAlignsTheHandleBeforeItsLastKnot) {
  // The handles around the middle knot (2,2) are already in line with it, so smoothing has work to
  // do at the closing knot, where indices 0 and 6 coincide.
  GraphicRecord* g = Bezier({{0, 0}, {1, 0}, {2, 1}, {2, 2}, {2, 3}, {0, 2}, {0, 0}}, 4, true);
  Regen(g);
  const std::vector<V> v = Vertices(g);
  // The first handle (1,0) through the first knot: the handle at index 5
  // lies on the negative x axis at its distance 2 from the knot.
  EXPECT_NEAR(v[5].x, -2, 1e-12);
  EXPECT_NEAR(v[5].y, 0, 1e-12);
}

TEST_F(CurveTest, AutomaticHandlesOnAnOpenCurve) {
  GraphicRecord* g = Curve({{0, 0}, {1, 1}, {2, 0}}, 1, 10);
  Regen(g);
  const std::vector<V> v = Vertices(g);
  // A third of the chord length sqrt(2), about 0.471. The tangent at (1,1) runs parallel to the
  // line between its neighbours, so its handles are level; an end handle mirrors the other handle
  // of its span, (1 - r, 1) giving (0, r).
  const double r = std::sqrt(2.0) / 3;
  ASSERT_TRUE(SamePoints(v, {{0, 0}, {0, r}, {1 - r, 1}, {1, 1}, {1 + r, 1}, {2, r}, {2, 0}}));
  for (size_t i : {1u, 2u, 4u, 5u}) {
    EXPECT_TRUE(v[i].handle());
    EXPECT_TRUE(v[i].flags & 0x800u);
    EXPECT_FALSE(v[i].down());
  }
  const std::vector<V> c = CurveOf(g);
  const size_t k = BezierSamples(10);
  ASSERT_EQ(c.size(), 2 * k + 1);
  EXPECT_NEAR(c[k].x, 1, 1e-12);
  EXPECT_NEAR(c[k].y, 1, 1e-12);
  // A second regeneration finds the handles fitting and keeps them.
  Regen(g);
  EXPECT_TRUE(SamePoints(Vertices(g), {{0, 0}, {0, r}, {1 - r, 1}, {1, 1}, {1 + r, 1}, {2, r}, {2, 0}}));
}

TEST_F(CurveTest, AutomaticHandlesOnAClosedCurveAreSmoothAtTheClosingKnot) {
  GraphicRecord* g = Curve({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, 1, 10, true);
  Regen(g);
  const std::vector<V> v = Vertices(g);
  ASSERT_EQ(v.size(), 13u);
  // Index 11 is the handle before the closing knot at 12, which coincides with index 0. A zero
  // cross product puts both handles on one line through the knot, and a negative dot product puts
  // them on opposite sides.
  const V k = v[0], h1 = v[1], h2 = v[11];
  const double cross = (h1.x - k.x) * (h2.y - k.y) - (h1.y - k.y) * (h2.x - k.x);
  const double dot = (h1.x - k.x) * (h2.x - k.x) + (h1.y - k.y) * (h2.y - k.y);
  EXPECT_NEAR(cross, 0, 1e-12);
  EXPECT_LT(dot, 0);
  EXPECT_EQ(CurveOf(g).size(), 4 * BezierSamples(10) + 1);
}

TEST_F(CurveTest, ASpanOfNoLengthGetsNoHandlesAndNoSamples) {
  GraphicRecord* g = Curve({{0, 0}, {1e-8, 0}, {1, 1}, {2, 0}}, 1, 10);
  Regen(g);
  const std::vector<V> v = Vertices(g);
  // Four knots and two handles for each of the two longer spans make 8; index 1 is therefore still
  // a knot.
  ASSERT_EQ(v.size(), 8u);
  EXPECT_FALSE(v[1].handle());
  // The span after it has no tangent point yet and takes the first span's
  // rule.
  EXPECT_TRUE(v[2].handle() && v[3].handle());
  EXPECT_EQ(CurveOf(g).size(), 2 * BezierSamples(10) + 1);
  for (const V& p : CurveOf(g)) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(CurveTest, SwitchingTypesRemovesOrMakesHandles) {
  GraphicRecord* g = Bezier({{0, 0}, {0, 2}, {3, 2}, {3, 0}}, 8);
  Regen(g);
  SetUint(g, 3, 0);
  Regen(g);
  EXPECT_TRUE(SamePoints(Vertices(g), {{0, 0}, {3, 0}}));
  // Switching back does not restore the old handles (0,2) and (3,2); new ones are made at the
  // thirds.
  SetUint(g, 3, 1);
  Regen(g);
  EXPECT_TRUE(SamePoints(Vertices(g), {{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
}

TEST_F(CurveTest, HostileControlPointsFinishWithBoundedWork) {
  // NaN coordinates, handles in the wrong places and numbers, many points.
  GraphicRecord* g = Bezier({{0, 0}, {NAN, 1}, {2, NAN}, {3, 0}, {4, 4}}, 200);
  Regen(g);
  // The bound is the cap of 1000 samples and one end copy.
  EXPECT_LE(CurveOf(g).size(), 1001u);
  GraphicRecord* h = Curve({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 1, 50);
  std::vector<VertexRecord*> p = Points(h);
  // The two ends are flagged as handles, where a span needs knots.
  prVertexSetSomeFlags(p[0], kHandle, kHandle);
  prVertexSetSomeFlags(p[3], kHandle, kHandle);
  Regen(h);
  EXPECT_LE(CurveOf(h).size(), 1001u);
  std::vector<P> many;
  for (int i = 0; i < 100000; ++i) many.push_back({i * 0.01, (i % 7) * 0.1});
  GraphicRecord* big = Curve(many, 1, 20);
  Regen(big);
  // 99999 spans leave less than one sample each under the cap, so the curve is ended instead of
  // sampled.
  EXPECT_EQ(GraphicGetRegenMethod(big), 0);
  // A count of 0 has no finite step 1 / n, 1 is below the least count the cap accepts, and 0xFFFF
  // is far above it.
  for (uint16_t n : {uint16_t{0}, uint16_t{1}, uint16_t{0xFFFF}}) {
    GraphicRecord* k = NewCurve({{0, 0}, {1, 1}, {2, 0}});
    AddBlock(k, Block({{1, n}, {3, 1}}));
    Regen(k);
    EXPECT_LE(CurveOf(k).size(), 1001u) << n;
  }
}

}  // namespace
}  // namespace cvtest
