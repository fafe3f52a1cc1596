// The tangent line tools end to end: the tangent at an arc point and its
// slide along the arc, the tangent from a point and from an arc, the common
// tangent of two arcs found round by round, with their statuses and picks.
#include <algorithm>
#include <cmath>

#include "shape_fixture.h"
#include "tangent_lines.h"

namespace tooltest {
namespace {

using qv::tools::CLineLine2ArcsDragger;
using qv::tools::CLineTanArcPointDragger;

class TangentTest : public ShapeTest {
 protected:
  static Points Sorted(Points p) {
    std::sort(p.begin(), p.end());
    return p;
  }
  // The distance of a point from the line through the graphic's two vertices.
  static double DistanceFromLine(GraphicRecord* g, double x, double y) {
    VertexRecord* a = GraphicVertexAt(g, 0);
    VertexRecord* b = GraphicVertexAt(g, 1);
    const double dx = VertexGetX(b) - VertexGetX(a), dy = VertexGetY(b) - VertexGetY(a);
    return std::fabs((x - VertexGetX(a)) * dy - (y - VertexGetY(a)) * dx) / std::hypot(dx, dy);
  }
  struct Click {
    double x, y;
  };
};

TEST_F(TangentTest, ArcPointLineIsSymmetricAboutTheTangentPointAndSlides) {
  Circle(0, 0, 5);
  StartTool(8, 2);
  EXPECT_EQ(Call0("EDDgetpromptID"), 412);
  EXPECT_EQ(host->Point(5.2, 0), 5);
  EXPECT_EQ(Field(501), Ang(0));
  EXPECT_EQ(Call0("EDDgetpromptID"), 413);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29439);
  EXPECT_EQ(host->Drag(7, 3), 4);
  EXPECT_EQ(Sorted(Vertices(Temp())), (Points{{5, -3}, {5, 3}}));
  EXPECT_EQ(Field(500), Len(6));
  EXPECT_EQ(host->Point(7, 3), 1);
  EXPECT_EQ(Call0("EDDgetpromptID"), 414);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29440);
  EXPECT_EQ(host->Drag(0, 10), 4);
  EXPECT_EQ(Sorted(Vertices(Temp())), (Points{{-3, 5}, {3, 5}}));
  EXPECT_EQ(Field(501), Ang(kShapePi / 2));
  EXPECT_EQ(host->Drag(0, 0), 1);  // on the centre: nothing moves
  EXPECT_EQ(host->Point(0, 10), 0x1002);
  EXPECT_EQ(Sorted(Vertices(Added())), (Points{{-3, 5}, {3, 5}}));
  EXPECT_NE(host->Dump().find("undo \"Tangent Arc Point\""), std::string::npos);
  CheckUndoRedo();
  // Nothing near: beeps, stays at step 0.
  EXPECT_EQ(host->Point(40, 40), 1);
  EXPECT_EQ(Call0("EDDgetpromptID"), 412);
}

TEST_F(TangentTest, ArcPointHeldAtTheEndOfAnOpenArc) {
  Arc(20, 0, 5, 5, 0, kShapePi / 2, 0);
  StartTool(8, 2);
  host->Point(25.1, 0.2);
  host->Drag(27, 2);
  host->Point(27, 2);
  host->Drag(14, 8);  // beyond the end at (20, 5)
  auto* tool = static_cast<CLineTanArcPointDragger*>(static_cast<qv::tools::CDragger*>(host->dragger));
  EXPECT_NEAR(VertexGetX(tool->tangent_point()), 20, 1e-9);
  EXPECT_NEAR(VertexGetY(tool->tangent_point()), 5, 1e-9);
  EXPECT_EQ(Sorted(Vertices(Temp()))[0].second, 5);
  CheckCancelLeavesAFreshRender();
}

TEST_F(TangentTest, ArcPointAngleFieldRoundTripAndLock) {
  Circle(0, 0, 5);
  StartTool(8, 2);
  host->Point(0, 5.2);
  const std::string shown = Field(501);
  EXPECT_EQ(shown, Ang(kShapePi / 2));
  host->Drag(2, 7);
  const Points before = Vertices(Temp());
  EXPECT_EQ(host->Type(501, shown.c_str()), 0);
  EXPECT_EQ(Vertices(Temp()), before);
  // A typed angle moves the tangent point at once.
  EXPECT_EQ(host->Type(501, Ang(0).c_str()), 0);
  EXPECT_EQ(Sorted(Vertices(Temp())), (Points{{5, -2}, {5, 2}}));
  // Locked before the next pick, it places the tangent point there.
  host->Cancel();
  host->Type(501, shown.c_str());
  host->Lock(501, 1);
  EXPECT_EQ(host->Point(5.2, 0), 1);
  host->Drag(3, 9);
  EXPECT_EQ(Sorted(Vertices(Temp())), (Points{{-3, 5}, {3, 5}}));
}

TEST_F(TangentTest, ToArcTakesTheTangentNearerTheClick) {
  Circle(0, 0, 5);
  StartTool(9, 2);
  EXPECT_EQ(Call0("EDDgetpromptID"), 400);
  EXPECT_EQ(host->Point(10, 0), 0x1000);
  EXPECT_EQ(Call0("EDDgetpromptID"), 411);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29437);
  host->Drag(4, 6);
  EXPECT_EQ(host->Point(2.5, 4.4), 2);
  EXPECT_EQ(Vertices(Added()), (Points{{10, 0}, {2.5, 4.330127}}));
  EXPECT_NE(host->Dump().find("undo \"Tangent to Arc\""), std::string::npos);
  CheckUndoRedo();
  host->Point(10, 0);
  EXPECT_EQ(host->Point(2.5, -4.4), 2);
  EXPECT_EQ(Vertices(Added()), (Points{{10, 0}, {2.5, -4.330127}}));
  // A start inside the circle: no tangent, a beep, still at step 1.
  host->Point(1, 1);
  qv::win::ClearRecorded();
  EXPECT_EQ(host->Point(5.1, 0), 1);
  EXPECT_EQ(qv::win::RecordedBeeps(), (std::vector<UINT>{MB_ICONEXCLAMATION}));
  EXPECT_EQ(Call0("EDDgetpromptID"), 411);
  // Enter discards the line.
  const std::string dump = host->Dump();
  EXPECT_EQ(host->Enter(), 2);
  EXPECT_EQ(host->Dump(), dump);
  EXPECT_EQ(Call0("EDDgetpromptID"), 400);
}

TEST_F(TangentTest, ToArcWithALockedLengthKeepsIt) {
  Circle(0, 0, 5);
  StartTool(9, 2);
  host->Type(500, "3");
  host->Lock(500, 1);
  EXPECT_EQ(host->Point(10, 0), 0x1000);
  EXPECT_EQ(Vertices(Temp()), (Points{{10, 0}, {13, 0}}));
  EXPECT_EQ(host->Point(2.5, 4.4), 2);
  const Points v = Vertices(Added());
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(std::hypot(v[1].first - 10, v[1].second), 3, 1e-5);
  EXPECT_NEAR(std::atan2(v[1].second, v[1].first - 10), std::atan2(4.330127, -7.5), 1e-5);
  // Typed lengths not above 0 are ignored.
  host->Lock(500, 0);
  host->Point(10, 0);
  host->Drag(10, 4);
  for (const char* t : {"0", "-1", "junk"}) EXPECT_EQ(host->Type(500, t), 0);
  EXPECT_EQ(Vertices(Temp()), (Points{{10, 0}, {10, 4}}));
}

TEST_F(TangentTest, FromArcKeepsItsSide) {
  Circle(0, 0, 5);
  StartTool(10, 2);
  EXPECT_EQ(Call0("EDDgetpromptID"), 415);
  EXPECT_EQ(host->Point(5.1, 0), 1);
  EXPECT_EQ(Call0("EDDgetpromptID"), 416);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29442);
  EXPECT_EQ(host->Drag(5, 10), 4);
  EXPECT_EQ(Vertices(Temp()), (Points{{5, 0}, {5, 10}}));
  EXPECT_EQ(host->Drag(-5, 10), 4);
  EXPECT_EQ(Vertices(Temp()), (Points{{3, 4}, {-5, 10}}));  // not (-5, 0)
  EXPECT_EQ(host->Drag(1, 1), 1);  // inside: nothing moves
  EXPECT_EQ(Vertices(Temp()), (Points{{3, 4}, {-5, 10}}));
  // On round the circle the tangent stays on its side: each step's
  // candidate nearest the previous tangent point wins.
  for (const Click& c : {Click{-10, 5}, Click{-11, 0}, Click{-10, -5}}) host->Drag(c.x, c.y);
  EXPECT_EQ(Vertices(Temp()), (Points{{-4, 3}, {-10, -5}}));  // not (0, -5)
  EXPECT_EQ(host->Point(-10, -5), 0x1002);
  EXPECT_EQ(Vertices(Added()), (Points{{-4, 3}, {-10, -5}}));
  EXPECT_NE(host->Dump().find("undo \"Tangent from Arc\""), std::string::npos);
  CheckUndoRedo();
  EXPECT_EQ(host->Enter(), 2);
  qv::win::ClearRecorded();
  EXPECT_EQ(host->Point(40, 40), 1);
  EXPECT_EQ(Beeps(), 2u);
}

TEST_F(TangentTest, TwoArcsConvergeToACommonTangent) {
  struct Row {
    double c1x, c1y, r1, c2x, c2y, r2;
    double pick1x, pick1y, dragx, dragy, pick2x, pick2y;
  };
  const Row rows[] = {
      {0, 0, 2, 10, 0, 3, 2.1, 0, 5, 5, 10, 3.1},      // separate circles, the outer tangent
      {0, 0, 2, 0, 10, 2, 2.1, 0, 5, 5, 2.1, 10},      // centred on an axis: tangent points at y = 0 and 10
      {-6, 0, 2, 6, 0, 2, -6, 2.1, -4, 6, 6, -2.1},    // the crossing tangent
      {0, 0, 1, 10, 0, 1, 1.05, 0, 6, 0, 10, 1.05},    // a tangent point at x = 0 in every round
  };
  for (const Row& r : rows) {
    host->End();
    GraphicRecord* a = Circle(r.c1x, r.c1y, r.r1);
    GraphicRecord* b = Circle(r.c2x, r.c2y, r.r2);
    StartTool(11, 2);
    EXPECT_EQ(host->Point(r.pick1x, r.pick1y), 1);
    host->Drag(r.dragx, r.dragy);
    EXPECT_EQ(host->Point(r.pick2x, r.pick2y), 2) << r.c2x << " " << r.c2y;
    auto* tool = static_cast<CLineLine2ArcsDragger*>(static_cast<qv::tools::CDragger*>(host->dragger));
    EXPECT_GE(tool->rounds(), 1);
    EXPECT_LE(tool->rounds(), 10);
    GraphicRecord* g = Added();
    ASSERT_NE(g, nullptr);
    EXPECT_NEAR(DistanceFromLine(g, r.c1x, r.c1y), r.r1, 1e-9);
    EXPECT_NEAR(DistanceFromLine(g, r.c2x, r.c2y), r.r2, 1e-9);
    EXPECT_NE(host->Dump().find("undo \"Tangent to 2 Arcs\""), std::string::npos);
    CheckUndoRedo();
    host->End();
    UndoEngineUndo(host->drawing);
    for (GraphicRecord* c : {a, b}) GraphicDispose(&c);
    MODLXResult(1);
  }
}

TEST_F(TangentTest, ConcentricArcsGiveNoLineAndTheFieldIgnoresText) {
  Circle(30, 0, 2);
  Circle(30, 0, 5);
  StartTool(11, 2);
  EXPECT_EQ(host->Point(32.1, 0), 1);
  host->Drag(40, 8);
  const std::string dump = host->Dump();
  EXPECT_EQ(host->Point(35.1, 0), 1);
  EXPECT_EQ(Call0("EDDgetpromptID"), 416);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29444);
  EXPECT_EQ(host->Dump(), dump);
  EXPECT_EQ(Call1("EDDpredefined", 0), 1001);
  EXPECT_EQ(host->Type(500, "7"), 0);
  EXPECT_EQ(host->Dump(), dump);
  CheckCancelLeavesAFreshRender();
}

}  // namespace
}  // namespace tooltest
