// Diameter and radial dimensions in a real drawing: making them from the
// centre, the circle point and the leader end, regenerating them through
// the plug-in, and reading back their line, arrowheads, centre mark and
// text.
#pragma once

#include <cmath>
#include <vector>

#include "lin_fixture.h"

namespace dimtest {

enum Circle { kDia = 2, kRad = 3 };
constexpr int32_t kAso = 1;

class RadTest : public LinTest {
 protected:
  // The run: text, dimension line, far and near arrowhead, centre mark.
  enum { kText, kLine, kArrow1, kArrow2, kMark };

  // A dimension of the kind: centre, circle point, leader end, and the last
  // text position and text handle together at the leader end.
  GraphicRecord* Dim(Circle kind, Pt c, Pt v1, Pt p) {
    GraphicRecord* g = NewDim(kind);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (const Pt& q : {c, v1, p, p, p}) {
      VertexSet(v, q.x, q.y, q.z);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    // The block's own settings, whatever the drawing holds.
    for (auto [n, x] : {std::pair<int32_t, int>{kToh, 1}, {kTih, 1}, {kTad, 0}, {kTofl, 1}, {kTix, 0}, {kBlk1, 1}, {kBlk2, 1},
                        {kZin, 0}, {kAso, 1}})
      Flag(g, n, static_cast<uint16_t>(x));
    for (auto [n, x] : {std::pair<int32_t, double>{kAsz, 0.18}, {kTxt, 0.18}, {kGap, 0.09}, {kDle, 0.0}, {kTvp, 0.0}, {kScale, 1.0}})
      Length(g, n, x);
    return g;
  }
  // Radius 1 at the origin, the circle point at (1, 0).
  GraphicRecord* Unit(Circle kind, Pt p) { return Dim(kind, {0, 0}, {1, 0}, p); }

  int KindOf(GraphicRecord* g) const { return GraphicGetRegenMethod(g) == method[kDia] ? kDia : kRad; }
  void Regen(GraphicRecord* g) { RegenMethodRegen(app, method[KindOf(g)], g); }
  void Flag(GraphicRecord* g, int32_t number, uint16_t v) { GraphicSetProperty(g, Id(number, KindOf(g)), VT_UI2, &v); }
  void Length(GraphicRecord* g, int32_t number, double v) { SetReal(g, number, v, KindOf(g)); }
  void Colour(GraphicRecord* g, int32_t number, uint32_t v) { SetUint(g, number, v, KindOf(g)); }
  // $$ArrowInside as the engine reads it for a boolean.
  int32_t Inside(GraphicRecord* g) {
    int32_t b = -7;
    GraphicGetPropertyEx(g, Id(kArrowInside, KindOf(g)), 0, VT_BOOL, &b);
    return b;
  }
  void SetInside(GraphicRecord* g, uint16_t v) { Flag(g, kArrowInside, v); }
  // Moves a vertex of the dimension (the leader end is 2, the handle 4).
  static void Move(GraphicRecord* g, int32_t i, Pt to) {
    VertexSet(GraphicVertexAt(g, i), to.x, to.y, to.z);
    GraphicSetDirty(g, 1);
  }
  static Pt At(GraphicRecord* g, int32_t i) {
    const VertexRecord* v = GraphicVertexAt(g, i);
    return {VertexGetX(v), VertexGetY(v), VertexGetZ(v)};
  }
  // Whether the point lies on a drawn segment of the vertex graphic.
  static bool DrawnAt(GraphicRecord* g, Pt q) {
    for (const auto& [a, b] : Drawn(g)) {
      const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
      if (l2 == 0) continue;
      const double t = ((q.x - a.x) * dx + (q.y - a.y) * dy) / l2;
      if (t < 0 || t > 1) continue;
      if (std::hypot(a.x + t * dx - q.x, a.y + t * dy - q.y) < 1e-9) return true;
    }
    return false;
  }
  static bool AnyDrawn(GraphicRecord* g) {
    for (const auto& [a, b] : Drawn(g))
      if (a.x != b.x || a.y != b.y) return true;
    return false;
  }
  // The children's vertices, child by child.
  static std::vector<std::vector<V>> Shape(GraphicRecord* g) {
    std::vector<std::vector<V>> out;
    for (GraphicRecord* c : Kids(g)) out.push_back(Vertices(c));
    return out;
  }
  static void ExpectSame(const std::vector<std::vector<V>>& a, const std::vector<std::vector<V>>& b, double k = 1) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].size(), b[i].size()) << i;
      for (size_t j = 0; j < a[i].size(); ++j) {
        EXPECT_NEAR(a[i][j].x * k, b[i][j].x, 1e-6) << i << " " << j;
        EXPECT_NEAR(a[i][j].y * k, b[i][j].y, 1e-6) << i << " " << j;
        EXPECT_EQ(a[i][j].flags & 1, b[i][j].flags & 1) << i << " " << j;
      }
    }
  }
};

inline void ExpectAt(const V& v, double x, double y, const char* what = "") {
  EXPECT_NEAR(v.x, x, 1e-6) << what;
  EXPECT_NEAR(v.y, y, 1e-6) << what;
}
inline void ExpectAt(const Pt& v, double x, double y, const char* what = "") {
  EXPECT_NEAR(v.x, x, 1e-6) << what;
  EXPECT_NEAR(v.y, y, 1e-6) << what;
}

}  // namespace dimtest
