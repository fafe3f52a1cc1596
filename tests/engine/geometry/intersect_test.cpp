// Intersection and clipping: point in triangle and fan parity, segment
// pairs with their parallel end contacts, circles and ellipses against
// lines and segments, graphics against outlines and boxes, and the hiding
// of drawn segments inside a text frame or an outline.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "core/graphic.h"
#include "core/heap_internal.h"
#include "core/vertex.h"
#include "geometry/arc.h"
#include "geometry/intersect.h"
#include "geometry_test_util.h"
#include "modlx40.h"

namespace {

using namespace qv::engine;
using geomtest::Vtx;

constexpr double kPi = 3.14159265358979323846;

struct Xy {
  double x, y;
};

class IntersectTest : public ::testing::Test {
 protected:
  void SetUp() override { live_ = heap::LiveBlocks(); }
  void TearDown() override {
    for (GraphicRecord*& g : made_) GraphicDispose(&g);
    EXPECT_EQ(heap::LiveBlocks(), live_);
  }
  GraphicRecord* Poly(const std::vector<Xy>& pts, const std::vector<int>& pen_up = {},
                      int kind = GRAPHIC_KIND_VERTEX) {
    GraphicRecord* g = GraphicNewEx(nullptr, -1, kind, nullptr, 0);
    for (size_t i = 0; i < pts.size(); ++i) {
      Vtx v(pts[i].x, pts[i].y, 0);
      for (int k : pen_up)
        if (static_cast<size_t>(k) == i) v.p->flags = 0xF2;
      GraphicVertexAdd(g, v);
    }
    made_.push_back(g);
    return g;
  }
  // A laid-out text whose frame is the box (x1, y1)-(x2, y2) (not marked
  // for layout, so that its frame stays as it is given).
  GraphicRecord* Text(double x1, double y1, double x2, double y2) {
    GraphicRecord* t = Poly({{x1, y1}, {x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}}, {}, GRAPHIC_KIND_TEXT);
    prGraphicSetFlags(t, prGraphicGetFlags(t) & ~GRAPHIC_NEEDS_REGEN);
    t->text_flags = 0;
    return t;
  }
  GraphicRecord* Circle(double x, double y, double r, double s = 0, double e = 0) {
    GraphicRecord* g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_ARC, nullptr, 1);
    if (s == e)
      ArcSetXYR(g, x, y, 0, r);
    else
      ArcSetXYRSE(g, x, y, 0, r, s, e);
    made_.push_back(g);
    return g;
  }
  static std::vector<std::pair<Xy, int>> Ring(GraphicRecord* g) {
    std::vector<std::pair<Xy, int>> out;
    VertexRecord* v = g->first_vertex;
    for (int i = 0; i < g->vertex_count; ++i, v = v->next) out.push_back({{v->x, v->y}, v->flags & 1});
    return out;
  }
  static void ExpectRing(GraphicRecord* g, const std::vector<std::pair<Xy, int>>& want) {
    const auto got = Ring(g);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].first.x, want[i].first.x, 1e-9) << i;
      EXPECT_NEAR(got[i].first.y, want[i].first.y, 1e-9) << i;
      EXPECT_EQ(got[i].second, want[i].second) << i;
    }
  }
  int64_t live_ = 0;
  std::vector<GraphicRecord*> made_;
};

TEST_F(IntersectTest, PointInTriangleLeavesEdgesAndCornersOutside) {
  struct Case {
    Xy p, a, b, c;
    int32_t in;
  } cases[] = {
      {{1, 1}, {0, 0}, {4, 0}, {0, 4}, 1},   {{0, 0}, {0, 0}, {4, 0}, {0, 4}, 0},
      {{2, 0}, {0, 0}, {4, 0}, {0, 4}, 0},   {{2, 2}, {0, 0}, {4, 0}, {0, 4}, 0},
      {{5, 5}, {0, 0}, {4, 0}, {0, 4}, 0},   {{1, 1}, {0, 0}, {0, 4}, {4, 0}, 1},  // either turn
      {{7, 7}, {0, 0}, {1, 1}, {2, 2}, 1},  // a degenerate triangle holds its line
      {{7, 8}, {0, 0}, {1, 1}, {2, 2}, 0},
  };
  for (const Case& c : cases) {
    Vtx p(c.p.x, c.p.y, 0), a(c.a.x, c.a.y, 0), b(c.b.x, c.b.y, 0), t(c.c.x, c.c.y, 0);
    EXPECT_EQ(VertexInTriangle(p, a, b, t), c.in) << c.p.x << "," << c.p.y;
  }
}

TEST_F(IntersectTest, FanParityNeedsTheRepeatedFirstCorner) {
  GraphicRecord* open = Poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  GraphicRecord* closed = Poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
  GraphicRecord* text = Poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, {}, GRAPHIC_KIND_TEXT);
  Vtx upper(0.5, 1.5, 0), diagonal(1, 1, 0), lower(1.5, 0.5, 0);
  EXPECT_EQ(VertexInPolyline(upper, open), 0);
  EXPECT_EQ(VertexInPolyline(upper, closed), 1);
  EXPECT_EQ(VertexInPolyline(diagonal, open), 0);  // on the edge of its one triangle
  EXPECT_EQ(VertexInPolyline(diagonal, closed), 1);
  EXPECT_EQ(VertexInPolyline(lower, open), 1);
  EXPECT_EQ(VertexInPolyline(upper, text), 0);
  EXPECT_EQ(VertexInPolyline(nullptr, closed), 0);
  // A concave outline: the notch is outside by parity.
  GraphicRecord* notch = Poly({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}, {0, 0}});
  Vtx in_notch(2, 3, 0), in_body(1, 0.5, 0);
  EXPECT_EQ(VertexInPolyline(in_notch, notch), 0);
  EXPECT_EQ(VertexInPolyline(in_body, notch), 1);
  // Mapped and text-frame forms.
  Vtx offset(10, 0, 0);
  geomtest::Mat m(MatrixOffsetEx(nullptr, offset));
  Vtx moved(10.5, 1.5, 0);
  EXPECT_EQ(VertexInMappedPolyline(moved, m, closed), 1);
  EXPECT_EQ(VertexInMappedPolyline(moved, nullptr, closed), 0);
  GraphicRecord* frame = Text(0, 0, 2, 2);
  EXPECT_EQ(VertexInTextFrame(upper, nullptr, frame), 1);
  EXPECT_EQ(VertexInTextFrame(moved, m, frame), 1);
  EXPECT_EQ(VertexInTextFrame(upper, nullptr, closed), 0);
}

TEST_F(IntersectTest, SegmentPairsAndTheirParallelEndContacts) {
  struct Case {
    Xy a1, a2, b1, b2;
    int32_t result;
    bool written;
    double t, u;
  } cases[] = {
      {{0, 0}, {2, 0}, {1, -1}, {1, 1}, 1, true, 0.5, 0.5},
      {{0, 0}, {1, 0}, {0, 0}, {-1, 0}, 1, true, 0, 0},   // A1 = B1, opposite
      {{0, 0}, {1, 0}, {-1, 0}, {0, 0}, 1, true, 0, 1},   // A1 = B2, same way
      {{0, 0}, {1, 0}, {1, 0}, {2, 0}, 1, true, 1, 0},    // A2 = B1, same way
      {{0, 0}, {1, 0}, {2, 0}, {1, 0}, 1, true, 1, 1},    // A2 = B2, opposite
      {{0, 0}, {1, 0}, {0, 0}, {1, 0}, 0, false, 0, 0},   // the same segment
      {{0, 0}, {2, 0}, {1, 0}, {3, 0}, 0, false, 0, 0},   // overlapping
      {{0, 0}, {1, 0}, {3, -1}, {3, 1}, 0, true, 3, 0.5},  // the lines cross outside
      {{0, 0}, {1e-4, 0}, {5e-5, -5e-5}, {5e-5, 5e-5}, 0, false, 0, 0},  // below 1e-7: parallel
  };
  {
    // z of the point runs along the first segment.
    Vtx a1(0, 0, 0), a2(2, 0, 4), b1(1, -1, 0), b2(1, 1, 0), point(0, 0, 0);
    EXPECT_EQ(SegmentsIntersection(a1, a2, b1, b2, nullptr, nullptr, point), 1);
    EXPECT_NEAR(point.p->z, 2, 1e-12);
  }
  for (const Case& c : cases) {
    Vtx a1(c.a1.x, c.a1.y, 0), a2(c.a2.x, c.a2.y, 0), b1(c.b1.x, c.b1.y, 0), b2(c.b2.x, c.b2.y, 0);
    double t = -7, u = -7;
    Vtx point(-7, -7, -7);
    EXPECT_EQ(SegmentsIntersection(a1, a2, b1, b2, &t, &u, point), c.result) << c.b1.x;
    if (c.written) {
      EXPECT_DOUBLE_EQ(t, c.t);
      EXPECT_DOUBLE_EQ(u, c.u);
    } else {
      EXPECT_EQ(t, -7);
      EXPECT_EQ(u, -7);
      EXPECT_EQ(point.p->x, -7);
    }
  }
}

TEST_F(IntersectTest, SegmentsAgainstCircularArcs) {
  Vtx c(0, 0, 0);
  struct Case {
    Xy s1, s2;
    double start, end;
    int32_t count;
    double first;
  } cases[] = {
      {{-2, 0}, {2, 0}, 0, 2 * kPi, 2, 0.75},  // a chord through the full circle
      {{-2, 1}, {2, 1}, 0, 2 * kPi, 0, 0},     // tangent
      {{0, 0}, {2, 0}, 0, 2 * kPi, 1, 0.5},    // from inside
      {{2, 0}, {0, 0}, 0, 2 * kPi, 1, 0.5},    // only the second crossing counts: swapped
      {{-2, 0.5}, {2, 0.5}, 0, kPi / 2, 1, 0.5 + std::sqrt(0.75) / 4},  // one on the sweep
  };
  for (const Case& k : cases) {
    Vtx s1(k.s1.x, k.s1.y, 0), s2(k.s2.x, k.s2.y, 0);
    double first = -7, second = -7;
    EXPECT_EQ(SegmentArcIntersection(s1, s2, c, 1, k.start, k.end, &first, &second), k.count);
    if (k.count) {
      EXPECT_NEAR(first, k.first, 1e-12);
    }
  }
  // The angle form raises the angles to the start: a vertical chord against
  // the half turn from 4 to 4 + pi meets it only at the bottom.
  Vtx top(0, 2, 0), bottom(0, -2, 0);
  double a1 = 0, a2 = 0;
  EXPECT_EQ(ArcSegmentIntersection(c, 1, 4, 4 + kPi, top, bottom, &a1, &a2), 1);
  EXPECT_NEAR(a1, 3 * kPi / 2, 1e-12);
  EXPECT_EQ(ArcSegmentIntersection(c, 1, 4, 4 + kPi, top, top, &a1, &a2), 0);
}

TEST_F(IntersectTest, SolveQuadraticRoots) {
  struct Case {
    double a, b, c;
    int32_t n;
    double r1, r2;
  } cases[] = {
      {1, -3, 2, 2, 2, 1}, {1, -2, 1, 1, 1, 1}, {1, 0, 1, 0, 0, 0}, {0, 1, 1, 0, 0, 0},
      {1, -2, 1 + 1e-15, 1, 1, 1},  // just below zero counts as zero
  };
  for (const Case& k : cases) {
    double r1 = -7, r2 = -7;
    EXPECT_EQ(SolveQuadratic(k.a, k.b, k.c, &r1, &r2), k.n) << k.c;
    if (k.n) {
      EXPECT_NEAR(r1, k.r1, 1e-7);
      EXPECT_NEAR(r2, k.r2, 1e-7);
    }
  }
}

TEST_F(IntersectTest, LinesAgainstEllipsesAndTheirSweeps) {
  GraphicRecord* circle = Circle(0, 0, 1);
  double x1 = -3, y1 = 0, x2 = 3, y2 = 0, p1[2], p2[2];
  EXPECT_EQ(lineXell(&x1, &y1, &x2, &y2, circle, p1, p2), 3);
  EXPECT_NEAR(std::fabs(p1[0]), 1, 1e-12);
  EXPECT_NEAR(p1[0], -p2[0], 1e-12);
  y1 = y2 = 1;
  EXPECT_EQ(lineXell(&x1, &y1, &x2, &y2, circle, p1, p2), 1);
  EXPECT_NEAR(p1[0], 0, 1e-6);
  EXPECT_NEAR(p2[1], 1, 1e-12);
  // A rotated ellipse met along its long axis.
  GraphicRecord* ell = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_ARC, nullptr, 1);
  made_.push_back(ell);
  ArcSetXYRRSERot(ell, 1, 1, 0, 2, 1, 0, 0, 0.5);
  double ax = 1 - std::cos(0.5), ay = 1 - std::sin(0.5), bx = 1 + std::cos(0.5), by = 1 + std::sin(0.5);
  ASSERT_EQ(lineXell(&ax, &ay, &bx, &by, ell, p1, p2), 3);
  EXPECT_NEAR(std::hypot(p1[0] - 1, p1[1] - 1), 2, 1e-9);
  EXPECT_NEAR(std::hypot(p2[0] - 1, p2[1] - 1), 2, 1e-9);
  // The sweep bits: the quarter from 0 to pi/2 keeps only the right-hand
  // crossing of y = 0.5.
  GraphicRecord* quarter = Circle(0, 0, 1, 0, kPi / 2);
  double hx1 = -3, hy = 0.5, hx2 = 3;
  const int32_t mask = lineXarc(&hx1, &hy, &hx2, &hy, quarter, p1, p2);
  ASSERT_TRUE(mask == 1 || mask == 2) << mask;
  const double* kept = mask == 1 ? p1 : p2;
  EXPECT_NEAR(kept[0], std::sqrt(0.75), 1e-12);
  EXPECT_EQ(lineXarc(&hx1, &hy, &hx2, &hy, circle, p1, p2), 3);
  double lo = -3, ly = -0.5, hi = 3;
  EXPECT_EQ(lineXarc(&lo, &ly, &hi, &ly, quarter, p1, p2), 0);
}

// Points on a diagonal of the fan count as their neighbours on both sides
// do: inside where the two triangles sharing it lie on either side, outside
// where the outline folds back over it.
TEST_F(IntersectTest, PointsOnTheFanDiagonals) {
  GraphicRecord* pentagon = Poly({{0, 0}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}, {0, 0}});
  GraphicRecord* notch = Poly({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}, {0, 0}});
  GraphicRecord* twice = Poly({{0, 0}, {4, 0}, {4, 4}, {4, 4}, {0, 4}, {0, 0}});  // a corner repeated
  struct Case {
    GraphicRecord* outline;
    double x, y;
    int32_t in;
  } const cases[] = {
      {pentagon, 2.5, 1.5, 1},  // on the diagonal to (5, 3)
      {pentagon, 1, 2.5, 1},    // on the diagonal to (2, 5)
      {pentagon, 5, 3, 0},      // a corner
      {pentagon, 7.5, 4.5, 0},  // on the diagonal's line beyond the corner
      {pentagon, 2, 0, 0},      // on an outline edge
      {notch, 3, 3, 0},         // on the diagonal to (4, 4), inside the notch
      {notch, 1, 0.5, 1},       // on the diagonal to (2, 1), folded over
      {twice, 2, 2, 1},
  };
  for (const Case& c : cases) {
    Vtx p(c.x, c.y, 0);
    EXPECT_EQ(VertexInPolyline(p, c.outline), c.in) << c.x << "," << c.y;
  }
  // A line along the diagonal of a square lies wholly inside it.
  GraphicRecord* square = Poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}});
  EXPECT_EQ(GraphicInPolyline(Poly({{1, 1}, {3, 3}}), square, 1), 1);
  EXPECT_EQ(GraphicInPolyline(Poly({{1, 1}, {3, 3}}), square, 0), 1);
}

TEST_F(IntersectTest, GraphicsAgainstOutlines) {
  GraphicRecord* square = Poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}});
  struct Case {
    GraphicRecord* g;
    int32_t whole, part;
  } cases[] = {
      {Poly({{1, 2}, {3, 3}}), 1, 1},  // (1, 1) would lie on the fan's diagonal
      {Poly({{1, 1}, {6, 1}}), 0, 1},
      {Poly({{5, 5}, {6, 6}}), 0, 0},
      {Circle(2, 2, 1), 1, 1},
      {Circle(2, 2, 2.5), 0, 1},
      {Circle(2, 2, 3), 0, 0},  // round the whole square: outside it
      {Circle(2, 2, 1.9, kPi / 2, kPi), 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GraphicInPolyline(c.g, square, 1), c.whole) << (&c - cases);
    EXPECT_EQ(GraphicInPolyline(c.g, square, 0), c.part) << (&c - cases);
  }
  // Ellipses are read in the circle of their minor radius.
  GraphicRecord* ell = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_ARC, nullptr, 1);
  made_.push_back(ell);
  ArcSetXYRRSE(ell, 2, 2, 0, 1.5, 0.5, 0, 0);
  EXPECT_EQ(GraphicInPolyline(ell, square, 1), 1);
  ArcSetXYRRSE(ell, 2, 2, 0, 2.5, 0.5, 0, 0);
  EXPECT_EQ(GraphicInPolyline(ell, square, 1), 0);
  EXPECT_EQ(GraphicInPolyline(ell, square, 0), 1);
  // A group answers for its members.
  GraphicRecord* group = Poly({});
  GraphicAdd(group, Poly({{1, 2}, {2, 3}}));
  made_.pop_back();
  EXPECT_EQ(GraphicInPolyline(group, square, 1), 1);
}

TEST_F(IntersectTest, GraphicsInABoxAndInAViewport) {
  Viewport* v = ViewportNewEx();
  RECT r{0, 0, 200, 200};
  ViewportSetRect(v, &r);
  ViewportSetExtentsEx(v, 0, 0, 0, 20, 20, 0, 0);
  struct Case {
    std::vector<Xy> pts;
    bool inside1, touching0;
  } cases[] = {
      {{{2, 3}, {5, 6}}, true, true},
      {{{10, 12}, {30, 12}}, false, true},
      {{{30, 30}, {40, 40}}, false, false},
      // The box overlaps the window but the line passes beyond its corner.
      {{{-10, 15}, {10, 35}}, false, false},
  };
  for (const Case& c : cases) {
    GraphicRecord* g = Poly(c.pts);
    EXPECT_EQ(GraphicInViewport(g, nullptr, v, 1) == 0, c.inside1) << c.pts[0].x;
    EXPECT_EQ(GraphicInViewport(g, nullptr, v, 0) == 0, c.touching0) << c.pts[0].x;
  }
  GraphicRecord* diagonal = Poly({{-10, 15}, {10, 35}});
  EXPECT_EQ(GraphicInViewport(diagonal, nullptr, v, 0), 0xFFFF000Fu);
  EXPECT_NE(GraphicInExtents(diagonal, nullptr, ViewportGetExtents(v), 0), 0xFFFF);
  ViewportDispose(&v);
}

TEST_F(IntersectTest, ASegmentThroughATextFrame) {
  GraphicRecord* text = Text(0, 0, 4, 2);
  Vtx a(-1, 1, 0), b(5, 1, 0);
  double lo = 0, hi = 0;
  EXPECT_EQ(SegmentClipToText(a, b, text, &lo, &hi), 1);
  EXPECT_NEAR(lo, 1.0 / 6, 1e-12);
  EXPECT_NEAR(hi, 5.0 / 6, 1e-12);
  // Entering through the right side, with the top side parallel after it:
  // the top adds nothing; the left side's line lies beyond the end.
  Vtx c(6, 1, 0), d(2, 1, 0);
  EXPECT_EQ(SegmentClipToText(c, d, text, &lo, &hi), 1);
  EXPECT_NEAR(lo, 0.5, 1e-12);
  EXPECT_NEAR(hi, 1.5, 1e-12);
  Vtx e(6, 5, 0), f(7, 5, 0);
  EXPECT_EQ(SegmentClipToText(e, f, text, &lo, &hi), 0);
  // Too short a frame leaves the outputs alone.
  GraphicRecord* short_text = Poly({{0, 0}, {0, 0}, {1, 0}}, {}, GRAPHIC_KIND_TEXT);
  lo = hi = -7;
  EXPECT_EQ(SegmentClipToText(a, b, short_text, &lo, &hi), 0);
  EXPECT_EQ(lo, -7);
  // An arc through the frame.
  Vtx centre(2, -1, 0);
  EXPECT_EQ(ArcClipToText(centre, 2, 0, kPi, text, &lo, &hi), 2);
  EXPECT_NEAR(lo, std::asin(0.5), 1e-9);
  EXPECT_NEAR(hi, kPi - std::asin(0.5), 1e-9);
}

TEST_F(IntersectTest, ClippingToATextInsertsPenUpAndPenDownVertices) {
  GraphicRecord* text = Text(0, 0, 4, 2);
  GraphicRecord* line = Poly({{-1, 1}, {5, 1}});
  GraphicClipToText(line, text);
  ExpectRing(line, {{{-1, 1}, 1}, {{0, 1}, 1}, {{4, 1}, 0}, {{5, 1}, 1}});
  // From inside out, through the right side with parallel sides around it.
  GraphicRecord* out = Poly({{6, 1}, {2, 1}});
  GraphicClipToText(out, text);
  ExpectRing(out, {{{6, 1}, 1}, {{4, 1}, 1}, {{2, 1}, 0}});
  // A pen-up segment and a graphic apart from the text stay as they are.
  GraphicRecord* up = Poly({{-1, 1}, {5, 1}}, {1});
  GraphicClipToText(up, text);
  EXPECT_EQ(up->vertex_count, 2);
  GraphicRecord* far_away = Poly({{10, 10}, {12, 10}});
  EXPECT_NE(GraphicClipToText(far_away, text), 0);
  EXPECT_EQ(far_away->vertex_count, 2);
  // Children are clipped too.
  GraphicRecord* group = Poly({{-1, 0.5}});
  GraphicRecord* child = Poly({{-1, 1.5}, {5, 1.5}});
  made_.pop_back();
  GraphicAdd(group, child);
  GraphicClipToText(group, text);
  EXPECT_EQ(child->vertex_count, 4);
}

TEST_F(IntersectTest, ClippingToAnOutlineUsesItsFirstNineteenVertices) {
  // Nineteen vertices around the square 0..4 (the last three on its left
  // side), then six that would reach out to x = 9..10.
  std::vector<Xy> pts = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4},
                         {3, 4}, {2, 4}, {1, 4}, {0, 4}, {0, 3}, {0, 2.5}, {0, 1.5}, {0, 1},
                         {0, 0.5}, {0, 0.25}, {10, -5}, {10, 10}, {9, 10}, {9, -5}, {10, -5},
                         {0, 0}};
  ASSERT_EQ(pts.size(), 25u);
  GraphicRecord* outline = Poly(pts);
  GraphicRecord* line = Poly({{-1, 2}, {12, 2}});
  EXPECT_EQ(GraphicClipToGraphic(line, outline), 2);
  ExpectRing(line, {{{-1, 2}, 1}, {{0, 2}, 1}, {{4, 2}, 0}, {{12, 2}, 1}});
  // Entering through a side with parallel sides after it: no insert at a
  // zero start, one stretch and one inserted vertex.
  GraphicRecord* box = Poly({{0, 0}, {4, 0}, {4, 2}, {0, 2}, {0, 0}});
  GraphicRecord* in = Poly({{6, 1}, {2, 1}});
  EXPECT_EQ(GraphicClipToGraphic(in, box), 2);
  ExpectRing(in, {{{6, 1}, 1}, {{4, 1}, 1}, {{2, 1}, 0}});
  // Not a vertex graphic, or apart: nothing.
  EXPECT_EQ(GraphicClipToGraphic(Circle(2, 1, 0.5), box), 0);
  EXPECT_EQ(GraphicClipToGraphic(Poly({{20, 20}, {21, 21}}), box), 0);
}

}  // namespace
