// Random pairs of picks for every corner tool over a scene of lines, open
// and closed polylines, filled and unfilled double lines, arcs and
// circles: each pair either changes the drawing in one undo record (one
// undo gives the scene back) or leaves it exactly as it was.
#include <cmath>
#include <random>

#include "xtra_fixture.h"

namespace xtratest {
namespace {

class RandomPickTest : public XtraTest {
 protected:
  // The scene and points on (or near) each of its entities.
  std::vector<std::pair<double, double>> Scene() {
    Poly({{0, 0}, {20, 0}});
    Poly({{30, 10}, {30, 40}});
    Poly({{0, 50}, {20, 50}, {20, 70}, {40, 70}, {40, 90}});
    Poly({{60, 0}, {80, 0}, {80, 20}, {60, 20}}, true);
    Poly({{5, 20}, {25, 22}});
    Circle(100, 50, 8);
    Circle(120, 50, 6, 0, 3.14159265358979323846);
    std::vector<std::pair<double, double>> points = {
        {10, 0},  {30, 30}, {10, 50}, {20, 60}, {30, 70}, {40, 80}, {70, 0}, {80, 10},
        {70, 20}, {60, 10}, {15, 21.5}, {108, 50}, {100, 58}, {126, 50}, {120, 56},
    };
    if (DLineKind()) {
      DLine({{0, 120}, {40, 120}}, 4);
      DLine({{50, 100}, {50, 150}}, 4);
      DLine({{0, 160}, {40, 160}, {40, 200}}, 4, 0, 1);
      DLine({{80, 100}, {120, 100}, {120, 140}, {80, 140}}, 4, 0, 0, true);
      DLine({{20, 90}, {20, 150}}, 4, 1);
      for (const auto& p : std::vector<std::pair<double, double>>{
               {20, 122}, {52, 130}, {20, 162}, {42, 180}, {100, 102}, {122, 120}, {100, 138}, {16, 140}, {48, 110}, {10, 122}, {16, 100}})
        points.push_back(p);
    }
    return points;
  }
};

TEST_F(RandomPickTest, EveryPairChangesTheDrawingInOneUndoRecordOrNotAtAll) {
  std::mt19937 random(20261217);
  for (int32_t tool = 0; tool <= 6; ++tool) {
    SCOPED_TRACE(tool);
    TearDown();
    SetUp();
    const auto points = Scene();
    Begin(tool);
    // Values that make each tool do something (the meet's radius stays 0).
    if (tool <= 2) {
      host->Type(500, "1");
      host->Type(501, tool == 0 ? "2" : "30");
    } else if (tool == 6) {
      host->Type(500, "3");
    }
    std::uniform_int_distribution<size_t> which(0, points.size() - 1);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    int changed = 0;
    for (int pair = 0; pair < 150; ++pair) {
      const auto p = points[which(random)];
      const auto q = points[which(random)];
      const std::string before = Canon();
      while (host->answers().Pending() < 3) host->answers().Push(IDOK);
      Click(p.first + jitter(random), p.second + jitter(random));
      Click(q.first + jitter(random), q.second + jitter(random));
      host->Cancel();
      const std::string after = Canon();
      if (after == before) continue;
      ++changed;
      ASSERT_EQ(UndoEngineUndo(host->drawing), 1) << pair;
      ASSERT_EQ(Canon(), before) << "pair " << pair << " took more than one undo record";
    }
    // The scene gives every tool work (the X-meet's crossings are rare among random pairs).
    if (DLineKind() && tool != 5) {
      EXPECT_GE(changed, 3);
    }
  }
}

}  // namespace
}  // namespace xtratest
