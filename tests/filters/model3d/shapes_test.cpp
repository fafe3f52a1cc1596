// Points, polylines, curves, double lines and arcs turned into engine
// graphics: kinds, vertices with pen-down bits, the closing rule and mark,
// the arc setters and pie polygons, AddArcPoints and IsConvex.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "model_test_support.h"

namespace {

using modeltest::Drawing;
using modeltest::DumpVertices;

// Builds model shapes, turns them into engine graphics with CreateGraphic and reads the graphics
// back through the library's own getters. Polylines and arcs are compared by vertices, pen bits
// and closed mark; curves and double lines also by the regen method and the property that carries
// their type or width. Arcs take one of two paths, an arc graphic or a filled polygon made from
// the points of AddArcPoints, and that point maker is tested by itself at the end. Most shapes
// start from attributes with an empty layer name.
CFillAttr NoLayer() {
  CFillAttr f;
  f.m_layer = "";
  return f;
}

std::unique_ptr<CPolyLine3D> Poly(std::initializer_list<CVertex3D> points, int32_t closed) {
  auto p = std::make_unique<CPolyLine3D>(NoLayer(), closed);
  // The list's points are constant and temporary, so each is copied into a vertex of its own for
  // AddVertex, which takes a pointer.
  for (const CVertex3D& v : points) p->AddVertex(new CVertex3D(v));
  return p;
}

// A closed polyline gets a copy of its first vertex at the end unless the last one already lies
// there in x and y: 1e-8 away still counts as the same, and z is not compared. The closed mark is
// set either way. Where a vertex inside is pen up, the closing vertex is pen up too, so no edge is
// drawn back to the start.
TEST(ModelPolylineTest, VerticesPenBitsAndClosingRule) {
  struct Case {
    const char* what;
    std::initializer_list<CVertex3D> points;
    int32_t closed;
    const char* dump;
    int32_t mark;
  } cases[] = {
      {"open", {{0, 0, 0}, {1, 0, 0}, {1, 1, 2}}, 0, "0,0,0+ 1,0,0+ 1,1,2+", 0},
      {"closed, closing vertex added", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1, "0,0,0+ 1,0,0+ 1,1,0+ 0,0,0+", 1},
      {"closed, last equals first (z ignored)", {{0, 0, 0}, {1, 0, 0}, {0, 0, 5}}, 1, "0,0,0+ 1,0,0+ 0,0,5+", 1},
      {"closed within tolerance", {{0, 0, 0}, {1, 0, 0}, {1e-8, 0, 0}}, 1, "0,0,0+ 1,0,0+ 1e-08,0,0+", 1},
      {"pen-up break, closing vertex pen up", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0, 1}, {0, 1, 0}}, 1,
       "0,0,0+ 1,0,0+ 1,1,0- 0,1,0+ 0,0,0-", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    auto p = Poly(c.points, c.closed);
    GraphicRecord* g = p->CreateGraphic(d.app, d.Root(), d.drawing);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_VERTEX);
    EXPECT_EQ(GraphicGetParent(g), d.Root());
    EXPECT_EQ(DumpVertices(g), c.dump);
    EXPECT_EQ(GraphicGetClosed(g), c.mark);
  }
}

// The two shapes differ on empty input: a polyline answers null and leaves the root alone, while a
// curve still adds a graphic, only without vertices.
TEST(ModelPolylineTest, EmptyPolylineMakesNothingEmptyCurveDoes) {
  Drawing d;
  CPolyLine3D empty(NoLayer(), 1);
  EXPECT_EQ(empty.CreateGraphic(d.app, d.Root(), d.drawing), nullptr);
  EXPECT_EQ(d.Children(), 0);
  CCurve3D curve(NoLayer(), 0, 1);
  GraphicRecord* g = curve.CreateGraphic(d.app, d.Root(), d.drawing);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(d.Children(), 1);
  EXPECT_EQ(GraphicVertexCount(g, 0, 0xFFFF), 0);
  // With the curve kind installed the graphic is one of its curves, spline type set.
  const int32_t regen = RegenMethodFromName(d.app, "QVW30CURVE");
  // Zero is also what a graphic without a kind answers, so the comparison below would prove
  // nothing if the kind were not found.
  ASSERT_NE(regen, 0);
  EXPECT_EQ(GraphicGetRegenMethod(g), regen);
  int16_t type = 0;
  // Properties are numbered from the method's base ID, the spline type at offset 3. VT_I2 has to
  // match the 16-bit variable that receives it.
  RegenMethodGetPropertyEx(d.app, regen, g, RegenMethodGetBaseID(d.app, regen) + 3, 0, VT_I2, &type);
  EXPECT_EQ(type, 1);
  // Without the kind (no application to find it in) no property is written.
  CCurve3D orphan(NoLayer(), 0, 2);
  orphan.AddVertex(new CVertex3D(0, 0, 0));
  GraphicRecord* o = orphan.CreateGraphic(nullptr, d.Root(), d.drawing);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(GraphicGetRegenMethod(o), 0);
  EXPECT_EQ(DumpVertices(o), "0,0,0+");
}

// A double line leaves closing to its kind: the flag is set, yet the three vertices stay three.
// Without an application the graphic is still made, with regen method 0.
TEST(ModelPolylineTest, DoubleLineWithAndWithoutItsKind) {
  Drawing d;
  CDoublePolyLine3D dl;
  dl.m_layer = "";
  dl.m_closed = 1;
  dl.m_width = 2.0;
  for (const CVertex3D& v : {CVertex3D(0, 0, 0), CVertex3D(5, 0, 0, 1), CVertex3D(5, 5, 0)})
    dl.AddVertex(new CVertex3D(v));
  GraphicRecord* g = dl.CreateGraphic(d.app, d.Root(), d.drawing);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(DumpVertices(g), "0,0,0+ 5,0,0- 5,5,0+") << "the closed flag adds no closing vertex";
  const int32_t regen = RegenMethodFromName(d.app, "QVW25DblLine");
  ASSERT_NE(regen, 0);
  EXPECT_EQ(GraphicGetRegenMethod(g), regen);
  double width = 0.0;
  // The width sits at offset 1 from the base ID and is read as VT_R8, a double.
  RegenMethodGetPropertyEx(d.app, regen, g, RegenMethodGetBaseID(d.app, regen) + 1, 0, VT_R8, &width);
  EXPECT_EQ(width, 2.0);
  EXPECT_EQ(GraphicGetParent(g), d.Root());
  GraphicRecord* plain = dl.CreateGraphic(nullptr, d.Root(), d.drawing);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(GraphicGetRegenMethod(plain), 0);
}

// Convex means that the turns go one way, in either direction. In the L the corner at 1,1 has
// edges (-1,0) and (0,1), whose cross product is -1, while the other corners give positive values.
// Repeated points inside a figure and straight runs do no harm, but three equal points at the
// start answer 0.
TEST(ModelPolylineTest, IsConvex) {
  struct Case {
    const char* what;
    std::initializer_list<CVertex3D> points;
    int32_t convex;
  } cases[] = {
      {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1},
      {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1},
      {"square clockwise", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 1},
      {"L hexagon", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 0},
      {"first three coincide", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 0}}, 0},
      {"repeated points in a square", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1},
      {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Poly(c.points, 1)->IsConvex(), c.convex) << c.what;
}

TEST(ModelPointTest, OneVertexGraphicWithAttributes) {
  Drawing d;
  CCommonAttr a(3, "", 0.0, "PTS", 2, 1, 0, 0);
  for (int32_t flag : {0, 1}) {
    CPoint3D p(a, CVertex3D(1, 2, 3, flag));
    GraphicRecord* g = p.CreateGraphic(d.app, d.Root(), d.drawing);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_VERTEX);
    // For a point flag 1 means pen down, the reverse of a polyline vertex, where flag 1 lifts the
    // pen.
    EXPECT_EQ(DumpVertices(g), flag ? "1,2,3+" : "1,2,3-");
    EXPECT_EQ(GraphicGetPenColor(g), 3);
    EXPECT_EQ(GraphicGetLayer(g), static_cast<int16_t>(LayerGetID(d.drawing, "PTS")));
  }
}

// --- Arcs ---------------------------------------------------------------------------

TEST(ModelArcTest, SetterByArcType) {
  struct Case {
    const char* what;
    int32_t type;
    double r1, r2, s, e, rot;
  } cases[] = {{"circle", 1, 5, 5, 0, 0, 0},        {"ellipse", 2, 5, 3, 0, 0, 0},
               {"circular arc", 3, 5, 5, 0, 1, 0}, {"elliptical arc", 4, 5, 3, 0.5, 2, 0},
               {"rotated", 5, 5, 3, 0.5, 2, 0.3},  {"not set", 0, 0, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    CArc3D arc(NoLayer(), CVertex3D(10, 20, 0), CVertex3D(), CVertex3D(), c.s, c.e, c.rot, c.r1, c.r2, 1);
    arc.m_arc_type = c.type;
    arc.m_brush_style = "SOLID";  // a full figure stays an arc even with a brush
    GraphicRecord* g = nullptr;
    EXPECT_EQ(modeltest::RaisedCode([&] { g = arc.CreateGraphic(d.app, d.Root(), d.drawing); }), 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_ARC);
    EXPECT_EQ(GraphicGetParent(g), d.Root());
    // Type 0 still gives an arc graphic and raises nothing, but no setter has run, so there is no
    // geometry to compare.
    if (c.type == 0) continue;
    ArcGeometryRecord geometry{};
    ArcGetCRRSERotF(g, nullptr, &geometry);
    EXPECT_DOUBLE_EQ(geometry.center_x, 10.0);
    EXPECT_DOUBLE_EQ(geometry.center_y, 20.0);
    EXPECT_DOUBLE_EQ(geometry.major, c.r1);
  }
}

// A radius of zero, or a NaN or infinite value in the centre, radii or angles, must come out as an
// exception and not as a broken graphic. The empty root shows that the graphic begun for the arc
// does not stay behind.
TEST(ModelArcTest, RefusedArcRaisesApiErrorAndAddsNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    int32_t type;
    double cx, r1, r2, s, e;
  } cases[] = {{"zero radius", 1, 0, 0, 0, 0, 0},      {"zero radius arc", 3, 0, 0, 0, 0, 1},
               {"nan radius", 1, 0, nan, nan, 0, 0},   {"infinite centre", 1, inf, 2, 2, 0, 0},
               {"nan angle", 3, 0, 2, 2, nan, 1},      {"nan minor", 4, 0, 2, nan, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    CArc3D arc(NoLayer(), CVertex3D(c.cx, 0, 0), CVertex3D(), CVertex3D(), c.s, c.e, 0, c.r1, c.r2, 0);
    arc.m_arc_type = c.type;
    EXPECT_EQ(modeltest::RaisedCode([&] { arc.CreateGraphic(d.app, d.Root(), d.drawing); }), -32760);
    EXPECT_EQ(d.Children(), 0);
  }
}

// With a brush, a partial arc turns into a closed polygon of the arc's points and then its centre.
// One radian gives 11 points at indices 0 to 10, so the centre is at 11 and the closing vertex at
// 12. The centre keeps its z of 7, but the arc's points lie at z 0.
TEST(ModelArcTest, FilledPartialArcBecomesAPie) {
  Drawing d;
  CArc3D arc;
  arc.m_layer = "";
  arc.SetArc(CVertex3D(0, 0, 7), 1.0, 0.0, 1.0);
  // The brush colour is set even though the style is not one the drawing has.
  arc.m_brush_style = "NO SUCH BRUSH";
  arc.m_brush_color = 4;
  GraphicRecord* g = arc.CreateGraphic(d.app, d.Root(), d.drawing);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(GraphicGetClosed(g), 1);
  EXPECT_EQ(GraphicVertexCount(g, 0, 0xFFFF), 13) << "11 arc points, the centre, the closing vertex";
  VertexRecord* centre = GraphicVertexAt(g, 11);
  EXPECT_EQ(VertexGetX(centre), 0.0);
  EXPECT_EQ(VertexGetZ(centre), 7.0);
  EXPECT_EQ(VertexGetZ(GraphicVertexAt(g, 3)), 0.0);
  EXPECT_EQ(GraphicGetBrushColor(g), 4);
  EXPECT_EQ(d.Children(), 1);

  CArc3D point_only;
  point_only.m_layer = "";
  // Equal angles yield no arc points, so the centre is the only vertex; being first and last at
  // once, it needs no closing vertex.
  point_only.SetArc(CVertex3D(2, 3, 0), 1.0, 0.5, 0.5);
  point_only.m_brush_style = "X";
  GraphicRecord* p = point_only.CreateGraphic(d.app, d.Root(), d.drawing);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(DumpVertices(p), "2,3,0+");
}

// Both ends of the sweep are included. Clockwise from 0 to 1 goes the long way round, 2 pi - 1 =
// 5.28 radians, hence 52 points against 11. In the rotated quarter the start 2,0 turns to 0,2 and
// the end 0,1 turns to -1,0. Very long sweeps are capped at 62 points, and a NaN or infinite input
// adds none and raises nothing.
TEST(ModelArcTest, AddArcPoints) {
  const double pi = 3.141592653589793;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double s, e, r1, r2, rot;
    int32_t full, ccw;
    int count;
    double x0, y0, xn, yn;  // first and last point
  } cases[] = {
      {"one radian", 0, 1, 1, 1, 0, 0, 1, 11, 1, 0, std::cos(1.0), std::sin(1.0)},
      {"one radian, full flag ignored", 0, 1, 1, 1, 0, 1, 1, 11, 1, 0, std::cos(1.0), std::sin(1.0)},
      {"full circle", 0, 2 * pi, 2, 2, 0, 0, 1, 63, 2, 0, 2, 0},
      {"backwards ccw wraps", 1, 0, 1, 1, 0, 0, 1, 52, std::cos(1.0), std::sin(1.0), 1, 0},
      {"clockwise", 0, 1, 1, 1, 0, 0, 0, 52, 1, 0, std::cos(1.0), std::sin(1.0)},
      {"rotated quarter", 0, pi / 2, 2, 1, pi / 2, 0, 1, 17, 0, 2, -1, 0},
      {"ellipse parameters", 0, pi / 2, 2, 1, 0, 0, 1, 17, 2, 0, 0, 1},
      {"equal angles", 0.5, 0.5, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0},
      {"many turns capped", 0, 2000 * pi, 1, 1, 0, 0, 1, 62, 1, 0, 1, 0},
      {"huge sweep capped", 0, 1e300, 1, 1, 0, 0, 1, 62, 1, 0, 0, 0},
      {"nan angle", nan, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0},
      {"nan radius", 0, 1, nan, 1, 0, 0, 1, 0, 0, 0, 0, 0},
      {"infinite rotation", 0, 1, 1, 1, INFINITY, 0, 1, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CArc3D arc(CFillAttr(), CVertex3D(0, 0, 9), CVertex3D(), CVertex3D(), c.s, c.e, c.rot, c.r1, c.r2, 0);
    CPolyLine3D poly;
    arc.AddArcPoints(poly, c.ccw);
    // Stops the test on a wrong count, since the last point is fetched by that index below.
    ASSERT_EQ(poly.VertexCount(), c.count);
    // The sine and cosine of an angle as large as 1e300 are no useful expectation, so for that
    // case the count alone is checked.
    if (c.count == 0 || std::string(c.what) == "huge sweep capped") continue;
    EXPECT_NEAR(poly.Vertex(0)->x, c.x0, 1e-9);
    EXPECT_NEAR(poly.Vertex(0)->y, c.y0, 1e-9);
    EXPECT_NEAR(poly.Vertex(c.count - 1)->x, c.xn, 1e-9);
    EXPECT_NEAR(poly.Vertex(c.count - 1)->y, c.yn, 1e-9);
    for (int i = 0; i < c.count; ++i) {
      // The centre was given z 9, so this shows that its height is not passed on to the points.
      EXPECT_EQ(poly.Vertex(i)->z, 0.0);
      EXPECT_EQ(poly.Vertex(i)->flag, 0);
    }
  }
}

}  // namespace
