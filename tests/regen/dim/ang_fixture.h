// Angular dimensions in a real drawing: making them in the three-point and
// the two-line form, regenerating them through the plug-in, and reading
// back their arcs and arrowheads.
#pragma once

#include <cmath>
#include <vector>

#include "lin_fixture.h"

namespace dimtest {

class AngTest : public LinTest {
 protected:
  void SetUp() override {
    LinTest::SetUp();
    TableSetNumericVar(vars, 20731, 0.09);  // $DIMGAP
  }
  // An angular dimension with the points in order; the first carries the
  // handle flag when `handle` is set.
  GraphicRecord* Angular(const std::vector<Pt>& pts, bool handle = true) {
    GraphicRecord* g = NewDim(1);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (size_t i = 0; i < pts.size(); ++i) {
      prVertexSetFlags(v, i == 0 && handle ? VERTEX_FLAGS_DEFAULT | 0x40 : VERTEX_FLAGS_DEFAULT & ~0x40u);
      VertexSet(v, pts[i].x, pts[i].y, pts[i].z);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    return g;
  }
  // Centre, a point on each side and the arc point; the text handle and
  // the last text position at the arc point.
  GraphicRecord* ThreePoint(Pt c, Pt q1, Pt q2, Pt m) { return Angular({c, q1, q2, m, m, m}); }
  // Line 1 from A to Q1, line 2 from B to Q2; the centre starts at the
  // origin.
  GraphicRecord* TwoLine(Pt a, Pt q1, Pt b, Pt q2, Pt m) { return Angular({{0, 0}, a, b, q1, q2, m, m, m}, false); }
  void RegenAng(GraphicRecord* g) { RegenMethodRegen(app, method[1], g); }
  void Flag1(GraphicRecord* g, int32_t number, uint16_t v) { GraphicSetProperty(g, Id(number, 1), VT_UI2, &v); }
  void Real1(GraphicRecord* g, int32_t number, double v) { SetReal(g, number, v, 1); }
  void Colour1(GraphicRecord* g, int32_t number, uint32_t v) { SetUint(g, number, v, 1); }

  static Pt ArcStart(GraphicRecord* arc) { return ArcEnd(arc, true); }
  static Pt ArcEnd(GraphicRecord* arc, bool start = false) {
    VertexRecord* v = VertexNewEx(0, 0, 0);
    if (start)
      ArcGetXStartVertex(arc, nullptr, v);
    else
      ArcGetXEndVertex(arc, nullptr, v);
    const Pt p{VertexGetX(v), VertexGetY(v), 0};
    VertexDispose(&v);
    return p;
  }
  static bool Shown(GraphicRecord* g) { return prGraphicGetFlags(g) & GRAPHIC_DRAWN; }
  // The generated children's vertices, child by child.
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
      }
    }
  }
};

}  // namespace dimtest
