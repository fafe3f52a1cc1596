// The plug-in's plain geometry: arcs set in the drawing's angular direction,
// sweeps, the perpendicular foot and the ellipse normal with their
// degenerate cases.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "arc_geometry.h"
#include "modlx/arc.h"
#include "toolhost.h"

namespace tooltest {
namespace {

using namespace qv::tools;
constexpr double kPi = 3.14159265358979323846;

class ArcGeometryTest : public testing::Test {
 protected:
  void TearDown() override {
    for (GraphicRecord*& g : arcs_) GraphicDispose(&g);
    for (VertexRecord*& v : vertices_) VertexDispose(&v);
    MODLXResult(1);
  }
  GraphicRecord* NewArc() {
    arcs_.push_back(GraphicNewEx(host_.app, 0xFFFF, GRAPHIC_KIND_ARC, nullptr, 0));
    return arcs_.back();
  }
  VertexRecord* V(double x, double y) {
    vertices_.push_back(VertexNewEx(x, y, 0));
    return vertices_.back();
  }
  VertexRecord* Keep(VertexRecord* v) {
    if (v) vertices_.push_back(v);
    return v;
  }
  // The variable itself (the units setter stores only 0 or 1).
  void SetClockwise(int32_t value) {
    TableSetIntVar(DrawingGetTable(host_.drawing, "_DrawingDefaults_"), 20522, value);
  }
  qv::toolhost::ToolHost host_;

 private:
  std::vector<GraphicRecord*> arcs_;
  std::vector<VertexRecord*> vertices_;
};

// The same angles give complementary arcs in the two directions: the arc
// runs from the start angle to the end angle either way.
TEST_F(ArcGeometryTest, DirectionGivesComplementaryArcs) {
  GraphicRecord* ccw = NewArc();
  ASSERT_TRUE(SetArcWithDirection(ccw, 0, 0, 0, 5, 0, kPi / 2, host_.drawing));
  SetClockwise(1);
  EXPECT_TRUE(DrawingClockwise(host_.drawing));
  GraphicRecord* cw = NewArc();
  ASSERT_TRUE(SetArcWithDirection(cw, 0, 0, 0, 5, 0, kPi / 2, host_.drawing));
  const double sweep_ccw = std::remainder(ArcGetEnd(ccw) - ArcGetStart(ccw), 2 * kPi);
  EXPECT_NEAR(std::fabs(sweep_ccw), kPi / 2, 1e-9);
  // Clockwise from 0 to 90 degrees: the counter-clockwise arc from 90 to 360.
  EXPECT_NEAR(std::fmod(ArcGetStart(cw) + 2 * kPi, 2 * kPi), kPi / 2, 1e-9);
  double end = std::fmod(ArcGetEnd(cw) + 2 * kPi, 2 * kPi);
  if (end < 1e-9) end = 2 * kPi;
  EXPECT_NEAR(end, 2 * kPi, 1e-9);
  EXPECT_NEAR(ArcGetMajor(cw), 5, 1e-12);
  // Any value but 0 is clockwise; without a drawing counter-clockwise.
  SetClockwise(7);
  EXPECT_TRUE(DrawingClockwise(host_.drawing));
  SetClockwise(0);
  EXPECT_FALSE(DrawingClockwise(host_.drawing));
  EXPECT_FALSE(DrawingClockwise(nullptr));
  EXPECT_EQ(SetArcWithDirection(nullptr, 0, 0, 0, 5, 0, 1, host_.drawing), 0);
}

TEST_F(ArcGeometryTest, Sweeps) {
  struct Case {
    double start, end, ccw, cw;
  } cases[] = {{0, kPi / 2, kPi / 2, 3 * kPi / 2},
               {kPi / 2, 0, 3 * kPi / 2, kPi / 2},
               {1, 1, 0, 0},
               {0, 2 * kPi, 0, 0},
               {-kPi / 2, kPi / 2, kPi, kPi},
               {3 * kPi, kPi / 2, 3 * kPi / 2, kPi / 2}};
  for (const Case& c : cases) {
    EXPECT_NEAR(SweepBetween(c.start, c.end), c.ccw, 1e-12) << c.start << " " << c.end;
    EXPECT_NEAR(DrawnSweep(c.start, c.end, false), c.ccw, 1e-12) << c.start << " " << c.end;
    EXPECT_NEAR(DrawnSweep(c.start, c.end, true), c.cw, 1e-12) << c.start << " " << c.end;
  }
}

TEST_F(ArcGeometryTest, PerpendicularFootAndItsDegenerateLine) {
  VertexRecord* f = Keep(PerpendicularFoot(V(0, 0), V(10, 0), V(3, 4)));
  ASSERT_NE(f, nullptr);
  EXPECT_NEAR(VertexGetX(f), 3, 1e-12);
  EXPECT_NEAR(VertexGetY(f), 0, 1e-12);
  // Beyond the segment's end: the foot on the infinite line.
  f = Keep(PerpendicularFoot(V(0, 0), V(2, 2), V(6, 0)));
  ASSERT_NE(f, nullptr);
  EXPECT_NEAR(VertexGetX(f), 3, 1e-12);
  EXPECT_NEAR(VertexGetY(f), 3, 1e-12);
  MODLXResult(1);
  EXPECT_EQ(PerpendicularFoot(V(1, 1), V(1, 1), V(3, 4)), nullptr);
  EXPECT_EQ(MODLXResult(1), 2);
}

TEST_F(ArcGeometryTest, NormalOfAnEllipse) {
  const double rho = 0.4;
  GraphicRecord* e = NewArc();
  ASSERT_TRUE(ArcSetXYRRSERot(e, 1, 2, 0, 6, 3, 0, 2 * kPi, rho));
  // On the major axis: the axis direction (either end).
  for (double s : {6.0, -6.0, 0.0}) {
    VertexRecord* n = Keep(ArcNormalAt(e, V(1 + s * std::cos(rho), 2 + s * std::sin(rho))));
    ASSERT_NE(n, nullptr) << s;
    EXPECT_NEAR(VertexGetX(n), std::cos(rho), 1e-12) << s;
    EXPECT_NEAR(VertexGetY(n), std::sin(rho), 1e-12) << s;
  }
  // Elsewhere a unit vector along the gradient of the ellipse's equation.
  const double t = 1.1;
  const double u = 6 * std::cos(t), v = 3 * std::sin(t);
  const double px = 1 + u * std::cos(rho) - v * std::sin(rho), py = 2 + u * std::sin(rho) + v * std::cos(rho);
  VertexRecord* n = Keep(ArcNormalAt(e, V(px, py)));
  ASSERT_NE(n, nullptr);
  const double gu = u / 36, gv = v / 9;
  const double gx = gu * std::cos(rho) - gv * std::sin(rho), gy = gu * std::sin(rho) + gv * std::cos(rho);
  const double g = std::hypot(gx, gy);
  EXPECT_NEAR(std::hypot(VertexGetX(n), VertexGetY(n)), 1, 1e-12);
  EXPECT_NEAR(std::fabs(VertexGetX(n) * gx / g + VertexGetY(n) * gy / g), 1, 1e-9);
  // Degenerate: no arc, no point, a zero major radius off the axis.
  MODLXResult(1);
  EXPECT_EQ(ArcNormalAt(nullptr, V(0, 0)), nullptr);
  EXPECT_EQ(MODLXResult(1), 2);
  EXPECT_EQ(ArcNormalAt(e, nullptr), nullptr);
  EXPECT_EQ(MODLXResult(1), 2);
  GraphicRecord* flat = NewArc();
  ASSERT_TRUE(ArcSetXYR(flat, 0, 0, 0, 5));
  auto* data = static_cast<ArcKindData*>(GraphicGetKindData(flat));
  data->major = 0;
  EXPECT_EQ(ArcNormalAt(flat, V(1, 3)), nullptr);
  EXPECT_EQ(MODLXResult(1), 2);
}

}  // namespace
}  // namespace tooltest
