// The arc kind: the vertex layout each setter leaves and the data derived
// from it, the counter-clockwise geometry record, the matrix getters, the
// boxes of partial arcs, the on-arc test, the refusal of graphics that are
// not readable arcs, and the link vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/graphic.h"
#include "core/heap_internal.h"
#include "core/vertex.h"
#include "geometry/arc.h"
#include "geometry_test_util.h"
#include "modlx40.h"

namespace {

using namespace qv::engine;
using geomtest::Mat;
using geomtest::Vtx;

constexpr double kPi = 3.14159265358979323846;

// A plain pair that drops z, so that vertex layouts can be written as short brace lists and
// compared in the plane.
struct Xy {
  double x, y;
};

// Takes the count of live heap blocks before each test and compares it after the graphics are
// gone, so a block leaked by the engine fails the test that leaked it. Graphics put in made_
// belong to the fixture and must not be disposed by the test body. Other heap objects have to be
// gone by TearDown, which is why the tests hold them in local Mat and Vtx wrappers.
class ArcTest : public ::testing::Test {
 protected:
  void SetUp() override { live_ = heap::LiveBlocks(); }
  void TearDown() override {
    // The disposal must come before the count is compared, since the graphics themselves are live
    // blocks.
    for (GraphicRecord*& g : made_) GraphicDispose(&g);
    EXPECT_EQ(heap::LiveBlocks(), live_);
  }
  GraphicRecord* NewArc() {
    GraphicRecord* g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_ARC, nullptr, 1);
    made_.push_back(g);
    return g;
  }
  GraphicRecord* NewPoly(const std::vector<Xy>& pts, int kind = GRAPHIC_KIND_VERTEX) {
    // The last argument is 0 here, unlike in NewArc, so the graphic starts without vertices and
    // holds just the points added below.
    GraphicRecord* g = GraphicNewEx(nullptr, -1, kind, nullptr, 0);
    for (const Xy& p : pts) {
      Vtx v(p.x, p.y, 0);
      GraphicVertexAdd(g, v);
    }
    made_.push_back(g);
    return g;
  }
  // An arc made of the four given points, as a transformed copy would be.
  GraphicRecord* ArcOfPoints(const std::vector<Point3>& pts) {
    GraphicRecord* g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_ARC, nullptr, 0);
    for (const Point3& p : pts) {
      Vtx v(p.x, p.y, p.z);
      GraphicVertexAdd(g, v);
    }
    // No setter has run on these points, so the data derived from them does not exist yet. The
    // flag marks it as due, and the getters then answer from the four points.
    g->header.flags |= GRAPHIC_NEEDS_REGEN;
    made_.push_back(g);
    return g;
  }
  static std::vector<Xy> Vertices(GraphicRecord* g) {
    std::vector<Xy> out;
    VertexRecord* v = g->first_vertex;
    // The vertex list is circular and has no null end, so the walk is bounded by vertex_count.
    for (int i = 0; i < g->vertex_count; ++i, v = v->next) out.push_back({v->x, v->y});
    return out;
  }
  int64_t live_ = 0;
  std::vector<GraphicRecord*> made_;
};

void ExpectVertices(const std::vector<Xy>& got, const std::vector<Xy>& want) {
  // The fatal check guards the indexing below. It returns from this helper only; the calling test
  // carries on.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
  }
}

// The cases show the order of the four vertices: centre, start point, end point, and the axis
// point a quarter turn of parameter past the start. In "over zero" the start is at -pi/2, so the
// axis point is at angle 0, which is (1, 0).
TEST_F(ArcTest, EachSetterLeavesItsVertexLayoutAndDerivedData) {
  const double r2 = std::sqrt(0.5);
  struct Case {
    const char* name;
    // A plain function pointer lets one table mix setters with different argument lists; the
    // lambdas convert to it because they capture nothing.
    int (*set)(GraphicRecord*);
    std::vector<Xy> vertices;
    // Major is not the longer semi-axis but the one along the rotation: the tall ellipse has major
    // 1 and minor 2. Angles are read back within half a turn of zero, so a start given as 3 pi / 2
    // comes back as -pi/2. With equal radii the given rotation of 0.4 has no effect and 0 is
    // expected.
    double major, minor, start, end, rotation;
    int flipped, complete, circular;
  } cases[] = {
      {"circle", [](GraphicRecord* g) { return ArcSetXYR(g, 0, 0, 0, 1); },
       {{0, 0}, {1, 0}, {1, 0}, {0, 1}}, 1, 1, 0, 0, 0, 0, 1, 1},
      {"full turn", [](GraphicRecord* g) { return ArcSetXYRSE(g, 2, 3, 0, 1, 0, 2 * kPi); },
       {{2, 3}, {3, 3}, {3, 3}, {2, 4}}, 1, 1, 0, 0, 0, 0, 1, 1},
      // 3 pi / 2 to pi / 2: the end becomes 5 pi / 2 before the points are placed.
      {"over zero", [](GraphicRecord* g) { return ArcSetXYRSE(g, 0, 0, 0, 1, 3 * kPi / 2, kPi / 2); },
       {{0, 0}, {0, -1}, {0, 1}, {1, 0}}, 1, 1, -kPi / 2, kPi / 2, 0, 0, 0, 1},
      {"quarter", [](GraphicRecord* g) { return ArcSetXYRSE(g, 0, 0, 0, 2, kPi / 4, 3 * kPi / 4); },
       {{0, 0}, {2 * r2, 2 * r2}, {-2 * r2, 2 * r2}, {-2 * r2, 2 * r2}}, 2, 2, kPi / 4, 3 * kPi / 4, 0,
       0, 0, 1},
      {"tall ellipse", [](GraphicRecord* g) { return ArcSetXYRRSE(g, 0, 0, 0, 1, 2, 0, 0); },
       {{0, 0}, {1, 0}, {1, 0}, {0, 2}}, 1, 2, 0, 0, 0, 0, 1, 0},
      {"equal radii full", [](GraphicRecord* g) { return ArcSetXYRRSERot(g, 0, 0, 0, 1, 1, 0, 2 * kPi, 0.4); },
       {{0, 0}, {1, 0}, {1, 0}, {0, 1}}, 1, 1, 0, 0, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GraphicRecord* g = NewArc();
    ASSERT_EQ(c.set(g), 1);
    ExpectVertices(Vertices(g), c.vertices);
    EXPECT_NEAR(ArcGetMajor(g), c.major, 1e-12);
    EXPECT_NEAR(ArcGetMinor(g), c.minor, 1e-12);
    EXPECT_NEAR(ArcGetStart(g), c.start, 1e-12);
    EXPECT_NEAR(ArcGetEnd(g), c.end, 1e-12);
    EXPECT_NEAR(ArcGetRotation(g), c.rotation, 1e-12);
    EXPECT_EQ(ArcIsFlipped(g), c.flipped);
    EXPECT_EQ(ArcIsComplete(g), c.complete);
    EXPECT_EQ(ArcIsCircular(g), c.circular);
    // first_vertex->prev is the last vertex of the circular list. The loop stops on reaching it,
    // so the centre, start and end are checked and the axis point is not.
    for (VertexRecord* v = g->first_vertex; v != g->first_vertex->prev; v = v->next)
      EXPECT_EQ(v->flags & VERTEX_HANDLE, 0);
    EXPECT_EQ(g->header.flags & GRAPHIC_NEEDS_REGEN, 0u);
  }
}

TEST_F(ArcTest, TheRotationStaysBelowAQuarterTurnAndTheAxesFollowIt) {
  // The long axis turned by 2.0: the derived rotation is 2.0 - pi/2 and the
  // semi-axis along it is the short one.
  struct Case {
    double rotation, major, minor;
    // Moving the rotation by a quarter turn lands on the other axis, so the two radii change
    // places. For -0.5 with radii 3 and 1, adding pi/2 gives about 1.071, and the semi-axis along
    // that direction is 1.
    double want_rotation, want_major, want_minor;
  } cases[] = {
      {0.3, 2, 1, 0.3, 2, 1},
      {2.0, 2, 1, 2.0 - kPi / 2, 1, 2},
      {-0.5, 3, 1, kPi / 2 - 0.5, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    GraphicRecord* g = NewArc();
    ASSERT_EQ(ArcSetXYRRSERot(g, 1, 1, 0, c.major, c.minor, 0, 0, c.rotation), 1);
    const double rot = ArcGetRotation(g);
    // The range is half open: a rotation of exactly pi/2 would be the same ellipse as rotation 0
    // with the radii swapped, and just one of the two forms is allowed.
    EXPECT_GE(rot, 0);
    EXPECT_LT(rot, kPi / 2);
    EXPECT_NEAR(rot, c.want_rotation, 1e-9);
    EXPECT_NEAR(ArcGetMajor(g), c.want_major, 1e-9);
    EXPECT_NEAR(ArcGetMinor(g), c.want_minor, 1e-9);
    EXPECT_EQ(ArcIsFlipped(g), 0);
  }
}

TEST_F(ArcTest, AReflectedArcIsFlippedAndReadCounterClockwise) {
  // From (1, 0) clockwise to (0, -1): the axis point lies clockwise.
  GraphicRecord* g = ArcOfPoints({{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, -1, 0}});
  EXPECT_EQ(ArcIsFlipped(g), 1);
  EXPECT_NEAR(ArcGetStart(g), 0, 1e-12);
  EXPECT_NEAR(ArcGetEnd(g), -kPi / 2, 1e-12);
  ArcGeometryRecord r;
  // The plain getters above keep the order of the vertices, from 0 down to -pi/2. The record
  // describes the same curve counter-clockwise, so its ends change places: it starts at (0, -1)
  // and ends at (1, 0), with flipped cleared.
  ASSERT_EQ(ArcGetCRRSERotF(g, nullptr, &r), 1);
  EXPECT_EQ(r.flipped, 0);
  EXPECT_NEAR(r.start, -kPi / 2, 1e-12);
  EXPECT_NEAR(r.end, 0, 1e-12);
  EXPECT_NEAR(r.start_x, 0, 1e-12);
  EXPECT_NEAR(r.start_y, -1, 1e-12);
  EXPECT_NEAR(r.end_x, 1, 1e-12);
  EXPECT_EQ(r.complete, 0);
}

TEST_F(ArcTest, TheGeometryRecordAlwaysEndsAtOrAfterItsStart) {
  struct Case {
    double start, end, want_start, want_end;
  } cases[] = {
      {kPi / 2, 3 * kPi / 2, kPi / 2, 3 * kPi / 2},  // the end read as -pi/2 is raised
      {0.25, 0.5, 0.25, 0.5},
      {3, 3.5, 3, 3.5 - 2 * kPi + 2 * kPi},
  };
  for (const Case& c : cases) {
    GraphicRecord* g = NewArc();
    ASSERT_EQ(ArcSetXYRSE(g, 0, 0, 0, 1, c.start, c.end), 1);
    ArcGeometryRecord r;
    ASSERT_EQ(ArcGetCRRSERotF(g, nullptr, &r), 1);
    EXPECT_GE(r.end, r.start);
    // The start may differ from the wanted one by whole turns, so it is compared modulo 2 pi. The
    // sweep below is not: for 3 to 3.5 the end reads back as about -2.783, and without the added
    // turn the sweep would be about -5.783 instead of 0.5.
    EXPECT_NEAR(std::remainder(r.start - c.want_start, 2 * kPi), 0, 1e-12);
    EXPECT_NEAR(r.end - r.start, c.want_end - c.want_start, 1e-12);
  }
  // A complete circle keeps a whole turn.
  GraphicRecord* full = NewArc();
  ArcSetXYR(full, 0, 0, 0, 1);
  ArcGeometryRecord r;
  ASSERT_EQ(ArcGetCRRSERotF(full, nullptr, &r), 1);
  // Start and end are the same angle here, so the complete flag is what tells a full circle from
  // an arc of no length.
  EXPECT_EQ(r.complete, 1);
  EXPECT_NEAR(r.end - r.start, 0, 1e-12);
}

// An affine map sends centre + cos(t) u + sin(t) w to the same combination of the mapped vectors,
// so mapping the four vertices gives the vertices of the mapped arc. The getters that take a
// matrix must therefore agree with the plain getters on such a copy.
TEST_F(ArcTest, MatrixGettersMatchATransformedCopy) {
  Vtx scale(2, 0.5, 1), offset(3, -4, 0);
  Mat rot(MatrixRotateZEx(nullptr, 0.7, nullptr));
  // Unequal scaling applied after a turn changes the radii and the rotation together, so neither
  // can be right by merely scaling or adding.
  Mat scaled(MatrixScaleEx(rot, scale, nullptr));
  Mat m(MatrixOffsetEx(scaled, offset));
  // A negative factor on one axis reverses the orientation, which covers the flipped branch.
  Vtx mirror_factors(-1, 1, 1);
  Mat mirror(MatrixScaleEx(nullptr, mirror_factors, nullptr));
  GraphicRecord* g = NewArc();
  ASSERT_EQ(ArcSetXYRRSERot(g, 1, 2, 0, 3, 1, 0.2, 2.0, 0.3), 1);
  // The casts give both list elements one pointer type, which the braced list needs; the Mat
  // wrappers themselves are not what is iterated over.
  for (const Matrix* mx : {static_cast<const Matrix*>(m), static_cast<const Matrix*>(mirror)}) {
    std::vector<Point3> pts;
    VertexRecord* v = g->first_vertex;
    for (int i = 0; i < 4; ++i, v = v->next) pts.push_back(TransformPoint(mx, v->x, v->y, v->z));
    GraphicRecord* copy = ArcOfPoints(pts);
    EXPECT_NEAR(ArcGetXMajor(g, mx), ArcGetMajor(copy), 1e-9);
    EXPECT_NEAR(ArcGetXMinor(g, mx), ArcGetMinor(copy), 1e-9);
    EXPECT_NEAR(ArcGetXRotation(g, mx), ArcGetRotation(copy), 1e-9);
    EXPECT_NEAR(ArcGetXStartAngle(g, mx), ArcGetStart(copy), 1e-9);
    EXPECT_NEAR(ArcGetXEndAngle(g, mx), ArcGetEnd(copy), 1e-9);
    EXPECT_EQ(ArcGetXFlipped(g, mx), ArcIsFlipped(copy));
    VertexRecord out{};
    ASSERT_EQ(ArcGetXStartVertex(g, mx, &out), 1);
    EXPECT_NEAR(out.x, pts[1].x, 1e-12);
    EXPECT_NEAR(out.y, pts[1].y, 1e-12);
    ArcGeometryRecord a, b;
    ASSERT_EQ(ArcGetCRRSERotF(g, mx, &a), 1);
    ASSERT_EQ(ArcGetCRRSERotF(copy, nullptr, &b), 1);
    EXPECT_NEAR(a.start, b.start, 1e-9);
    EXPECT_NEAR(a.end, b.end, 1e-9);
    EXPECT_NEAR(a.major, b.major, 1e-9);
    EXPECT_NEAR(a.start_x, b.start_x, 1e-12);
  }
  EXPECT_EQ(ArcGetXFlipped(g, mirror), 1);
  // Asking about the arc under a mirror must not alter the arc itself.
  EXPECT_EQ(ArcIsFlipped(g), 0);
  // Without a matrix the plain values.
  EXPECT_EQ(ArcGetXMajor(g, nullptr), ArcGetMajor(g));
  EXPECT_EQ(ArcGetXStartAngle(g, nullptr), ArcGetStart(g));
}

TEST_F(ArcTest, TheBoxCoversTheSweepAcrossQuadrants) {
  const double r2 = std::sqrt(0.5);
  struct Case {
    double start, end;
    // A side of the box reaches the full radius only if the sweep passes that axis direction;
    // otherwise an end point sets it. From pi/4 to 7 pi/4 the arc passes the top, left and bottom
    // but not angle 0, so x2 is sqrt(0.5) while the other sides are at 1 or -1.
    double x1, y1, x2, y2;
  } cases[] = {
      {0, kPi / 2, 0, 0, 1, 1},
      {kPi / 4, 3 * kPi / 4, -r2, r2, r2, 1},
      {-kPi / 2, kPi / 2, 0, -1, 1, 1},
      {kPi / 4, 7 * kPi / 4, -1, -1, r2, 1},
      {3 * kPi / 4, kPi / 4 + 2 * kPi, -1, -1, 1, r2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    GraphicRecord* g = NewArc();
    ASSERT_EQ(ArcSetXYRSE(g, 0, 0, 0, 1, c.start, c.end), 1);
    // The box is read but not disposed here; the test treats it as belonging to the graphic.
    Extents* box = GraphicGetExtentsSel(g, 0);
    EXPECT_NEAR(ExtentsGetX1(box), c.x1, 1e-6);
    EXPECT_NEAR(ExtentsGetY1(box), c.y1, 1e-6);
    EXPECT_NEAR(ExtentsGetX2(box), c.x2, 1e-6);
    EXPECT_NEAR(ExtentsGetY2(box), c.y2, 1e-6);
  }
}

TEST_F(ArcTest, TheBoxOfARotatedEllipticArcMatchesItsPoints) {
  // Parameters 0.5 to 1.4 of a rotated ellipse: the highest point lies
  // inside the sweep (at parameter 0.74), so the top is not an end point.
  const double a = 2, b = 1, rot = 0.5, t0 = 0.5, t1 = 1.4;
  // The setter takes polar angles measured from the major axis, while ArcGetStart gives the
  // ellipse parameter. This converts parameter to polar: for t = 0.5 it is atan2(0.479, 1.755),
  // about 0.267, and the getter must turn that back into 0.5.
  auto polar = [&](double t) { return std::atan2(b * std::sin(t), a * std::cos(t)); };
  GraphicRecord* g = NewArc();
  ASSERT_EQ(ArcSetXYRRSERot(g, 0, 0, 0, a, b, polar(t0), polar(t1), rot), 1);
  EXPECT_NEAR(ArcGetStart(g), t0, 1e-9);
  double x1 = 1e9, x2 = -1e9, y1 = 1e9, y2 = -1e9;
  // The samples are 4.5e-5 apart in parameter. Near an extreme the curve is flat, so a missed peak
  // costs less than 1e-9, far below the tolerance of 1e-5.
  for (int i = 0; i <= 20000; ++i) {
    const double t = t0 + (t1 - t0) * i / 20000.0;
    const double x = a * std::cos(t) * std::cos(rot) - b * std::sin(t) * std::sin(rot);
    const double y = a * std::cos(t) * std::sin(rot) + b * std::sin(t) * std::cos(rot);
    x1 = std::fmin(x1, x), x2 = std::fmax(x2, x), y1 = std::fmin(y1, y), y2 = std::fmax(y2, y);
  }
  Extents* box = GraphicGetExtentsSel(g, 0);
  EXPECT_NEAR(ExtentsGetX1(box), x1, 1e-5);
  EXPECT_NEAR(ExtentsGetX2(box), x2, 1e-5);
  EXPECT_NEAR(ExtentsGetY1(box), y1, 1e-5);
  EXPECT_NEAR(ExtentsGetY2(box), y2, 1e-5);
}

// Unturned elliptic arcs (rotation 0 of either sign, the common case) over
// sweeps in every quadrant and across the wrap: the box is that of the
// arc's own points.
TEST_F(ArcTest, TheBoxesOfUnturnedEllipticArcsMatchTheirPoints) {
  const double a = 3, b = 1.5;
  const double sweeps[][2] = {{0.2, 1.3}, {1.0, 2.8}, {2.0, 4.0}, {3.5, 6.0}, {5.0, 7.5}, {-0.4, 0.4}};
  // The two zeros compare equal, but the sign survives in functions such as atan2, where it can
  // choose between pi and -pi. Both must give the same box.
  for (double rot : {0.0, -0.0}) {
    for (const auto& sweep : sweeps) {
      SCOPED_TRACE(::testing::Message() << "rotation " << rot << " from " << sweep[0] << " to " << sweep[1]);
      const double t0 = sweep[0], t1 = sweep[1];
      // atan2 brings the angles into half a turn either side of zero, so some ends arrive below
      // their starts. For 2.0 to 4.0 the end is passed as a negative angle and must be raised by a
      // turn before the sweep is known.
      auto polar = [&](double t) { return std::atan2(b * std::sin(t), a * std::cos(t)); };
      GraphicRecord* g = NewArc();
      ASSERT_EQ(ArcSetXYRRSERot(g, 1, 2, 0, a, b, polar(t0), polar(t1), rot), 1);
      double x1 = 1e9, x2 = -1e9, y1 = 1e9, y2 = -1e9;
      for (int i = 0; i <= 20000; ++i) {
        const double t = t0 + (t1 - t0) * i / 20000.0;
        // The centre (1, 2) is added to each sample, so a box computed about the origin would not
        // match.
        x1 = std::fmin(x1, 1 + a * std::cos(t)), x2 = std::fmax(x2, 1 + a * std::cos(t));
        y1 = std::fmin(y1, 2 + b * std::sin(t)), y2 = std::fmax(y2, 2 + b * std::sin(t));
      }
      Extents* box = GraphicGetExtentsSel(g, 0);
      EXPECT_NEAR(ExtentsGetX1(box), x1, 1e-5);
      EXPECT_NEAR(ExtentsGetX2(box), x2, 1e-5);
      EXPECT_NEAR(ExtentsGetY1(box), y1, 1e-5);
      EXPECT_NEAR(ExtentsGetY2(box), y2, 1e-5);
    }
  }
}

TEST_F(ArcTest, TheOnArcTestHasItsSlack) {
  GraphicRecord* g = NewArc();
  ASSERT_EQ(ArcSetXYRSE(g, 0, 0, 0, 1, 0, kPi / 2), 1);
  struct Case {
    double angle, radius;
    int32_t on;
  } cases[] = {
      {0.3, 1, 1},          {0.3, 1 + 1e-6, 1},  // within the comparison's resolution
      {0.3, 1.001, 0},      {2.0, 1, 0},         // off the circle, off the sweep
      {-5e-11, 1, 1},       {-1e-6, 1, 0},       // the sweep's own slack of 1e-10
      {kPi / 2 + 5e-11, 1, 1},
  };
  for (const Case& c : cases) {
    // The sweep is judged by angle and not by distance to the end point: the point at angle -1e-6
    // is only 1e-6 from the start, yet it is refused, although the same error in the radius is
    // accepted.
    Vtx p(c.radius * std::cos(c.angle), c.radius * std::sin(c.angle), 0);
    EXPECT_EQ(ArcIsVertexOnArc(g, p), c.on) << c.angle << " " << c.radius;
  }
  // A flat arc tests only the one coordinate.
  GraphicRecord* flat = ArcOfPoints({{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {0, 0, 0}});
  // The axis point coincides with the centre, so the minor semi-axis is 0. The point (1.5, 0.25)
  // then counts as on the arc because its y is not looked at, while x = 2.5 lies beyond the extent
  // of 2.
  ASSERT_EQ(ArcGetMinor(flat), 0);
  Vtx along(1.5, 0.25, 0), beyond(2.5, 0, 0);
  EXPECT_EQ(ArcIsVertexOnArc(flat, along), 1);
  EXPECT_EQ(ArcIsVertexOnArc(flat, beyond), 0);
}

TEST_F(ArcTest, WhatIsNotAReadableArcChangesNothingAndAnswersNothing) {
  GraphicRecord* poly = NewPoly({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  GraphicRecord* short_arc = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_ARC, nullptr, 0);
  // Built without a helper, so it has to be registered by hand for TearDown to dispose of it.
  made_.push_back(short_arc);
  for (int i = 0; i < 3; ++i) {
    Vtx v(i, 0, 0);
    GraphicVertexAdd(short_arc, v);
  }
  short_arc->header.flags |= GRAPHIC_NEEDS_REGEN;
  GraphicRecord* bad_data = NewArc();
  ArcSetXYR(bad_data, 0, 0, 0, 1);
  // The vertices stay those of a good circle; only the recorded length of the derived data is
  // changed, so that alone must cause the refusal.
  bad_data->data_length = 40;
  for (GraphicRecord* g : {poly, short_arc, bad_data, static_cast<GraphicRecord*>(nullptr)}) {
    EXPECT_EQ(ArcUpdate(g), 0);
    EXPECT_EQ(ArcGetMajor(g), HUGE_VAL);
    EXPECT_EQ(ArcGetEnd(g), HUGE_VAL);
    EXPECT_EQ(ArcIsFlipped(g), 0);
    EXPECT_EQ(ArcIsCircular(g), 0);
    EXPECT_EQ(ArcIsComplete(g), 0);
    EXPECT_EQ(ArcGetCenter(g), nullptr);
    ArcGeometryRecord r{};
    // An arbitrary value that must survive the refused call, showing that the record is not partly
    // filled. out.x serves the same purpose further down.
    r.major = 7;
    EXPECT_EQ(ArcGetCRRSERotF(g, nullptr, &r), 0);
    EXPECT_EQ(r.major, 7);
    Vtx p(0.5, 0, 0);
    EXPECT_EQ(ArcIsVertexOnArc(g, p), 0);
    EXPECT_EQ(ArcUpdateExtents(g), 0);
  }
  // The setters refuse a graphic that is not an arc and leave it alone.
  EXPECT_EQ(ArcSetXYR(poly, 5, 5, 0, 1), 0);
  ExpectVertices(Vertices(poly), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  // The vertex getters need the vertices only; they leave the vertex alone
  // otherwise.
  VertexRecord out{};
  out.x = 9;
  // The two refusals have different causes: short_arc is of the arc kind but has three vertices,
  // while poly has four but is of another kind.
  EXPECT_EQ(ArcGetXCenterVertex(short_arc, nullptr, &out), 0);
  EXPECT_EQ(ArcGetXEndVertex(poly, nullptr, &out), 0);
  EXPECT_EQ(out.x, 9);
  EXPECT_EQ(ArcGetXMajor(short_arc, nullptr), HUGE_VAL);
  Mat id(MatrixNewEx());
  EXPECT_EQ(ArcGetXMajor(short_arc, id), HUGE_VAL);
  EXPECT_EQ(ArcGetXFlipped(short_arc, id), 0);
  EXPECT_EQ(ArcGetCRRSERotF(short_arc, id, nullptr), 0);
}

TEST_F(ArcTest, DegenerateAndNonFiniteArgumentsChangeNothing) {
  GraphicRecord* g = NewArc();
  ASSERT_EQ(ArcSetXYR(g, 1, 1, 0, 2), 1);
  // The arc holds a valid circle first, so a refused setter that had already moved some vertices
  // would show up against this copy.
  const std::vector<Xy> before = Vertices(g);
  const double nan = std::nan(""), inf = HUGE_VAL;
  // Radii of 1e-8 are refused as too small, whether given to the circle or the ellipse setter, and
  // the negative one likewise.
  EXPECT_EQ(ArcSetXYR(g, 0, 0, 0, 1e-8), 0);
  EXPECT_EQ(ArcSetXYRSE(g, 0, 0, 0, -1e-8, 0, 1), 0);
  EXPECT_EQ(ArcSetXYRRSE(g, 0, 0, 0, 1e-8, 1e-8, 0, 1), 0);
  EXPECT_EQ(ArcSetXYR(g, nan, 0, 0, 1), 0);
  EXPECT_EQ(ArcSetXYR(g, 0, 0, 0, inf), 0);
  EXPECT_EQ(ArcSetXYRSE(g, 0, 0, 0, 1, nan, 1), 0);
  EXPECT_EQ(ArcSetXYRRSERot(g, 0, 0, 0, 2, 1, 0, 1, inf), 0);
  ExpectVertices(Vertices(g), before);
  // A non-finite vertex: the record cannot be filled.
  VertexSet(g->first_vertex->next, nan, 0, 0);
  ArcGeometryRecord r;
  EXPECT_EQ(ArcGetCRRSERotF(g, nullptr, &r), 0);
}

TEST_F(ArcTest, FarAwayAnglesTakeOneStepAndGiveTheOrdinaryArc) {
  GraphicRecord* near_arc = NewArc();
  GraphicRecord* far_arc = NewArc();
  ASSERT_EQ(ArcSetXYRSE(near_arc, 0, 0, 0, 1, 0.3, 1.1), 1);
  // A million turns. Doubles of this size are about 9.3e-10 apart, so the small angles lose digits
  // when added, hence the tolerance of 1e-6 below. The start is shifted up and the end down, which
  // leaves two million turns to make good between them.
  const double turns = 2 * kPi * 1e6;
  ASSERT_EQ(ArcSetXYRSE(far_arc, 0, 0, 0, 1, 0.3 + turns, 1.1 - turns), 1);
  const std::vector<Xy> a = Vertices(near_arc), b = Vertices(far_arc);
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].x, b[i].x, 1e-6);
    EXPECT_NEAR(a[i].y, b[i].y, 1e-6);
  }
  // At -1e300, and at -1e18 too, adding 2 pi leaves a double unchanged, so a loop adding one turn
  // at a time would never end. Comparing the call with itself checks that it returns, and with a
  // number, since NaN would not equal itself.
  EXPECT_DOUBLE_EQ(RaiseToAtLeast(-1e300, 0), RaiseToAtLeast(-1e300, 0));
  EXPECT_TRUE(std::isfinite(RaiseToAtLeast(-1e18, 0)));
  EXPECT_NEAR(RaiseToAtLeast(-0.5, 0), 2 * kPi - 0.5, 1e-15);
  EXPECT_NEAR(RaiseToAtLeast(-0.5 - 6 * kPi, 0), 2 * kPi - 0.5, 1e-12);
  // NormaliseTurns centres its result on zero instead of raising it above a bound: further down,
  // -0.25 less forty turns comes back as -0.25 and not as 2 pi - 0.25.
  EXPECT_NEAR(NormaliseTurns(7 * kPi), kPi, 1e-12);
  // Beyond a few turns one step brings the angle near before the turn loops.
  EXPECT_NEAR(RaiseToAtLeast(-0.5 - 40 * kPi, 0), 2 * kPi - 0.5, 1e-12);
  EXPECT_NEAR(NormaliseTurns(0.25 + 80 * kPi), 0.25, 1e-12);
  EXPECT_NEAR(NormaliseTurns(-0.25 - 80 * kPi), -0.25, 1e-12);
}

TEST_F(ArcTest, RegenerationDerivesTheDataAndClearsTheFlag) {
  GraphicRecord* g = NewArc();
  ASSERT_EQ(ArcSetXYR(g, 0, 0, 0, 1), 1);
  // Start, end and axis point all move to radius 3, so the vertices still describe a full circle
  // while the derived data is out of date.
  VertexSet(g->first_vertex->next, 3, 0, 0);
  VertexSet(g->first_vertex->next->next, 3, 0, 0);
  VertexSet(g->first_vertex->next->next->next, 0, 3, 0);
  ASSERT_NE(g->header.flags & GRAPHIC_NEEDS_REGEN, 0u);
  GraphicRegen(g);
  EXPECT_EQ(g->header.flags & GRAPHIC_NEEDS_REGEN, 0u);
  // The data is read directly because a getter can bring it up to date by itself, which would hide
  // a regeneration that did nothing.
  EXPECT_NEAR(static_cast<ArcKindData*>(g->data)->major, 3, 1e-12);
  EXPECT_EQ(g->data_length, static_cast<int32_t>(sizeof(ArcKindData)));
  // The size kept for the kind and the struct must agree, since the data length is part of what
  // makes an arc readable.
  EXPECT_EQ(sizeof(ArcKindData), static_cast<size_t>(DefaultKindDataSize(GRAPHIC_KIND_ARC)));
}

// A stand-in for the links between graphics.
struct FakeLinks {
  // Static because the seams below are lambdas without captures and can reach no fixture members.
  // SetUp resets both values, as they outlive a single test.
  static int made;
  static bool refuse;
};
int FakeLinks::made = 0;
bool FakeLinks::refuse = false;

// Replaces the link functions for the length of one test. The seams are shared state outside the
// fixture, so the old ones are saved first and put back in TearDown.
class ArcLinkTest : public ArcTest {
 protected:
  void SetUp() override {
    ArcTest::SetUp();
    saved_ = GetArcLinkSeams();
    FakeLinks::made = 0;
    FakeLinks::refuse = false;
    ArcLinkSeams s;
    // Once a link has been made, this answers yes for whatever pair is asked about, so a test can
    // work with one pair of graphics only.
    s.exists = [](DrawingRecord*, GraphicRecord*, GraphicRecord*) { return FakeLinks::made > 0; };
    s.make = [](DrawingRecord*, GraphicRecord*, GraphicRecord*) {
      // A refused link is not counted, so made holds the number of links that succeeded.
      if (FakeLinks::refuse) return false;
      ++FakeLinks::made;
      return true;
    };
    SetArcLinkSeams(s);
  }
  void TearDown() override {
    SetArcLinkSeams(saved_);
    ArcTest::TearDown();
  }
  GraphicRecord* Handles(const std::vector<Xy>& pts) {
    GraphicRecord* g = NewPoly(pts);
    // The list is circular, so the walk ends when next leads back to the first vertex. An empty
    // list never enters the loop.
    for (VertexRecord* v = g->first_vertex; v; v = v->next == g->first_vertex ? nullptr : v->next)
      v->flags |= VERTEX_HANDLE;
    return g;
  }
  ArcLinkSeams saved_;
};

TEST_F(ArcLinkTest, AssociatesAddTheirPointsOnceAndOneLink) {
  GraphicRecord* arc = NewArc();
  ASSERT_EQ(ArcSetXYRSE(arc, 0, 0, 0, 1, 0, kPi), 1);
  // On the arc, at the centre, off the arc, on the circle but off the sweep.
  GraphicRecord* other = Handles({{0, 1}, {0, 0}, {3, 3}, {0, -1}});
  // Two of the four points qualify: (0, 1) on the sweep and (0, 0) at the centre. The repeated
  // call finds them and the link already there and adds nothing.
  EXPECT_EQ(ArcAddAssociate(arc, other, nullptr), 2);
  EXPECT_EQ(FakeLinks::made, 1);
  EXPECT_EQ(ArcAddAssociate(arc, other, nullptr), 0);
  EXPECT_EQ(FakeLinks::made, 1);
  ASSERT_EQ(arc->vertex_count, 6);
  // The last vertex is first_vertex->prev, so one more step back gives the fifth of six, the first
  // one added; it must be the point (0, 1).
  VertexRecord* fifth = arc->first_vertex->prev->prev;
  EXPECT_NEAR(fifth->y, 1, 1e-12);
  EXPECT_NE(fifth->flags & VERTEX_HANDLE, 0);
  EXPECT_EQ(fifth->flags & 0xB0, 0);
}

TEST_F(ArcLinkTest, AGeneratedArcOrARefusedLinkAddsNoLink) {
  GraphicRecord* arc = NewArc();
  ASSERT_EQ(ArcSetXYR(arc, 0, 0, 0, 1), 1);
  GraphicRecord* other = Handles({{1, 0}});
  arc->header.flags |= GRAPHIC_GENERATED;
  EXPECT_EQ(ArcAddAssociate(arc, other, nullptr), 0);
  EXPECT_EQ(arc->vertex_count, 4);
  // Cleared again so that the refused link alone accounts for the 0 of the next call; the point
  // (1, 0) does lie on the circle.
  arc->header.flags &= ~GRAPHIC_GENERATED;
  FakeLinks::refuse = true;
  EXPECT_EQ(ArcAddAssociate(arc, other, nullptr), 0);
  EXPECT_EQ(FakeLinks::made, 0);
}

TEST_F(ArcLinkTest, LinkVerticesFollowTheChangedArc) {
  GraphicRecord* arc = NewArc();
  ASSERT_EQ(ArcSetXYR(arc, 0, 0, 0, 1), 1);
  GraphicRecord* other = Handles({{1, 0}, {-1, 0}, {0, 0}});
  ASSERT_EQ(ArcAddAssociate(arc, other, nullptr), 3);
  ASSERT_EQ(ArcSetXYR(arc, 0, 0, 0, 2), 1);
  // The first four vertices come from the setter. The three link vertices keep their place
  // relative to the arc: (1, 0) and (-1, 0) move out to radius 2 at the same angles, and the one
  // at the centre stays there.
  ArcUpdateLinkVertices(arc);
  ExpectVertices(Vertices(arc), {{0, 0}, {2, 0}, {2, 0}, {0, 2}, {2, 0}, {-2, 0}, {0, 0}});
}

}  // namespace
