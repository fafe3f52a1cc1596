// The frame's line and arc geometry on engine arcs: containment of
// directions, projection onto rotated ellipses, tangents at and from a
// point, line crossings, with the degenerate cases' result codes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry.h"
#include "toolhost.h"

namespace tooltest {
namespace {

using namespace qv::tools;
constexpr double kPi = std::numbers::pi;

class GeometryTest : public testing::Test {
 protected:
  void TearDown() override {
    for (GraphicRecord*& g : arcs_) GraphicDispose(&g);
    for (VertexRecord*& v : vertices_) VertexDispose(&v);
    MODLXResult(1);
  }
  GraphicRecord* Arc(double cx, double cy, double major, double minor, double start, double end, double rotation) {
    GraphicRecord* g = GraphicNewEx(host_.app, 0xFFFF, GRAPHIC_KIND_ARC, nullptr, 0);
    EXPECT_TRUE(ArcSetXYRRSERot(g, cx, cy, 0, major, minor, start, end, rotation));
    arcs_.push_back(g);
    return g;
  }
  VertexRecord* V(double x, double y) {
    vertices_.push_back(VertexNewEx(x, y, 0));
    return vertices_.back();
  }
  VertexRecord* Keep(VertexRecord* v) {
    if (v) vertices_.push_back(v);
    return v;
  }

 private:
  qv::toolhost::ToolHost host_;
  std::vector<GraphicRecord*> arcs_;
  std::vector<VertexRecord*> vertices_;
};

TEST_F(GeometryTest, ContainsAngleOnCompleteWrappingAndPartArcs) {
  struct Case {
    double start, end, angle;
    int32_t inside;
  };
  const Case cases[] = {
      {0, 2 * kPi, 1.0, 1},            {0, 2 * kPi, -3.0, 1},            // complete
      {0, kPi / 2, kPi / 4, 1},        {0, kPi / 2, kPi, 0},              // quarter
      {0, kPi / 2, 2 * kPi + 0.5, 1},  {0, kPi / 2, -0.1, 0},             // angles out of range
      {0, kPi / 2, kPi / 2 + 5e-8, 1}, {0, kPi / 2, kPi / 2 + 1e-5, 0},   // the tolerance
      {3 * kPi / 2, kPi / 2, 0, 1},    {3 * kPi / 2, kPi / 2, kPi, 0},    // wrapping through 0
      {3 * kPi / 2, kPi / 2, -kPi / 4, 1},
  };
  for (const Case& c : cases) {
    GraphicRecord* arc = Arc(0, 0, 5, 5, c.start, c.end, 0);
    EXPECT_EQ(ArcContainsAngle(arc, c.angle), c.inside) << c.start << " " << c.end << " " << c.angle;
  }
  // Through a point: the direction from the centre.
  GraphicRecord* quarter = Arc(10, 10, 5, 5, 0, kPi / 2, 0);
  EXPECT_EQ(ArcContainsPoint(quarter, V(11, 11)), 1);
  EXPECT_EQ(ArcContainsPoint(quarter, V(9, 11)), 0);
  EXPECT_EQ(ArcContainsAngle(nullptr, 0), 0);
}

TEST_F(GeometryTest, ProjectAndPointAtAngleOnARotatedEllipse) {
  const double r = kPi / 6;
  GraphicRecord* e = Arc(1, 1, 4, 2, 0, 2 * kPi, r);
  VertexRecord* major = Keep(ArcProjectPoint(e, V(1 + 10 * std::cos(r), 1 + 10 * std::sin(r))));
  ASSERT_NE(major, nullptr);
  EXPECT_NEAR(VertexGetX(major), 1 + 4 * std::cos(r), 1e-9);
  EXPECT_NEAR(VertexGetY(major), 1 + 4 * std::sin(r), 1e-9);
  VertexRecord* minor = Keep(ArcPointAtAngle(e, kPi / 2));
  ASSERT_NE(minor, nullptr);
  EXPECT_NEAR(VertexGetX(minor), 1 + 2 * std::cos(r + kPi / 2), 1e-9);
  EXPECT_NEAR(VertexGetY(minor), 1 + 2 * std::sin(r + kPi / 2), 1e-9);
  // A point between the axes lands on the ellipse: (f/M)^2 + (g/m)^2 = 1.
  VertexRecord* p = Keep(ArcProjectPoint(e, V(3, 4)));
  ASSERT_NE(p, nullptr);
  const double dx = VertexGetX(p) - 1, dy = VertexGetY(p) - 1;
  const double f = dx * std::cos(r) + dy * std::sin(r), g = dy * std::cos(r) - dx * std::sin(r);
  EXPECT_NEAR(f * f / 16 + g * g / 4, 1, 1e-9);
  // At the centre there is no ray.
  MODLXResult(1);
  EXPECT_EQ(ArcProjectPoint(e, V(1, 1)), nullptr);
  EXPECT_EQ(MODLXResult(1), 2);
}

TEST_F(GeometryTest, TangentLineAtIncludingTheVerticalCase) {
  GraphicRecord* c = Arc(1, 2, 5, 5, 0, 2 * kPi, 0);
  double a = 0, b = 0, k = 0;
  ASSERT_EQ(ArcTangentLineAt(c, V(6, 2), &a, &b, &k), 1);  // vertical: x = 6
  EXPECT_NEAR(a, 1, 1e-12);
  EXPECT_NEAR(b, 0, 1e-12);
  EXPECT_NEAR(k, -6, 1e-12);
  ASSERT_EQ(ArcTangentLineAt(c, V(1, 7), &a, &b, &k), 1);  // horizontal: y = 7
  EXPECT_NEAR(a * 0 + b * 7 + k, 0, 1e-12);
  EXPECT_NEAR(a, 0, 1e-12);
  // On a rotated ellipse the tangent at the end of the major axis is
  // perpendicular to it.
  const double r = kPi / 6;
  GraphicRecord* e = Arc(0, 0, 4, 2, 0, 2 * kPi, r);
  ASSERT_EQ(ArcTangentLineAt(e, V(4 * std::cos(r), 4 * std::sin(r)), &a, &b, &k), 1);
  EXPECT_NEAR(a * std::sin(r) - b * std::cos(r), 0, 1e-9);  // normal along the axis
  EXPECT_NEAR(a * 4 * std::cos(r) + b * 4 * std::sin(r) + k, 0, 1e-9);
}

int32_t Collect(VertexRecord* p, intptr_t user) {
  reinterpret_cast<std::vector<std::pair<double, double>>*>(user)->emplace_back(VertexGetX(p), VertexGetY(p));
  return 1;
}

TEST_F(GeometryTest, TangentPointsFromAPoint) {
  GraphicRecord* c = Arc(0, 0, 5, 5, 0, 2 * kPi, 0);
  std::vector<std::pair<double, double>> got;
  EXPECT_EQ(ArcTangentPointsFromPoint(10, 0, c, Collect, reinterpret_cast<intptr_t>(&got)), 2);
  ASSERT_EQ(got.size(), 2u);
  for (const auto& p : got) {
    EXPECT_NEAR(p.first, 2.5, 1e-9);
    EXPECT_NEAR(std::fabs(p.second), 5 * std::sqrt(3) / 2, 1e-9);
    EXPECT_NEAR(p.first * (p.first - 10) + p.second * p.second, 0, 1e-9);  // radius ⟂ tangent
  }
  // Only the points within the sweep of a half circle.
  got.clear();
  EXPECT_EQ(ArcTangentPointsFromPoint(10, 0, Arc(0, 0, 5, 5, 0, kPi, 0), Collect, reinterpret_cast<intptr_t>(&got)), 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_GT(got[0].second, 0);
  // On the circle one point; inside or at the centre none, without a code.
  got.clear();
  EXPECT_EQ(ArcTangentPointsFromPoint(5, 0, c, Collect, reinterpret_cast<intptr_t>(&got)), 1);
  MODLXResult(1);
  EXPECT_EQ(ArcTangentPointsFromPoint(1, 1, c, Collect, 0), 0);
  EXPECT_EQ(ArcTangentPointsFromPoint(0, 0, c, Collect, 0), 0);
  EXPECT_EQ(MODLXResult(1), 0);
  // An ellipse: the tangent points satisfy the ellipse's equation and the
  // tangent there passes through the point.
  got.clear();
  GraphicRecord* e = Arc(0, 0, 4, 2, 0, 2 * kPi, 0);
  EXPECT_EQ(ArcTangentPointsFromPoint(0, 6, e, Collect, reinterpret_cast<intptr_t>(&got)), 2);
  for (const auto& p : got) {
    EXPECT_NEAR(p.first * p.first / 16 + p.second * p.second / 4, 1, 1e-9);
    double a, b, k;
    ASSERT_EQ(ArcTangentLineAt(e, V(p.first, p.second), &a, &b, &k), 1);
    EXPECT_NEAR(a * 0 + b * 6 + k, 0, 1e-9);
  }
  EXPECT_EQ(ArcTangentPointsFromPoint(0, 6, nullptr, Collect, 0), 0);
}

TEST_F(GeometryTest, LinesCrossingParallelAndDegenerate) {
  double a, b, c;
  EXPECT_EQ(LineCoefficients(V(1, 1), V(1, 1), &a, &b, &c), 0);
  ASSERT_EQ(LineCoefficients(V(0, 1), V(2, 3), &a, &b, &c), 1);
  EXPECT_EQ(a * 2 + b * 3 + c, 0);
  VertexRecord* x = Keep(IntersectLines(V(0, 0), V(4, 4), V(0, 4), V(4, 0)));
  ASSERT_NE(x, nullptr);
  EXPECT_NEAR(VertexGetX(x), 2, 1e-12);
  EXPECT_NEAR(VertexGetY(x), 2, 1e-12);
  MODLXResult(1);
  EXPECT_EQ(IntersectLines(V(0, 0), V(4, 0), V(0, 1), V(8, 1)), nullptr);  // parallel
  EXPECT_EQ(MODLXResult(1), 2);
  EXPECT_EQ(IntersectLines(V(0, 0), V(1, 1), V(0, 1), V(1, 2 + 1e-9)), nullptr);  // as good as parallel
  EXPECT_EQ(MODLXResult(1), 2);
  EXPECT_EQ(IntersectLines(V(0, 0), V(0, 0), V(0, 1), V(8, 1)), nullptr);  // a point, no line
  EXPECT_EQ(MODLXResult(1), 2);
}

}  // namespace
}  // namespace tooltest
