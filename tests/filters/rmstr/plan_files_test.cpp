// The writer's plans read end to end through RM3READ: the three-level plan
// with every record kind (what the reference host opens), and the small
// plans of each record kind.  With QV_RM3_KEEP=<folder> the plans are kept
// there: the qvhost.open_rm3 test opens the three-level plan, and they are
// the seeds of fuzz/rm3_read_fuzz.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "rm3_exports.h"
#include "rmstr_test_support.h"

namespace {

using rm3test::Drawing;
using rm3test::PlanWriter;

std::string Folder(Drawing& d) {
  if (const char* keep = std::getenv("QV_RM3_KEEP")) return keep;
  char ini[256] = {};
  AppGetINIFileName(d.app, ini, sizeof ini);
  const std::string path = ini;
  return path.substr(0, path.rfind('/'));
}

TEST(PlanFiles, ThreeLevelsWithEveryRecordKind) {
  Drawing d;
  const std::string path = rm3test::ThreeLevelPlan().WriteTo(Folder(d) + "/three_levels.rm3");
  ASSERT_EQ(RM3READ(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 1);
  const std::string level =
      "Floors Areas Walls Walls Doors[Doors Doors] Windows[Windows] Symbols[Symbols] Rails Wire & pipe Lines "
      "Stairs[Stairs Stairs Stairs Stairs] Stairs[Stairs Stairs Stairs Stairs Stairs Stairs] Dimensions Text";
  EXPECT_EQ(rm3test::Tree(d.drawing, d.Root()),
            "Level 1[" + level + "] Level 2[" + level + "] Level 3[" + level + "]");
  // Each level's walls are cut: the south wall by its door (100 to 180), the
  // west wall, running up, by its window (150 to 250).
  GraphicRecord* level1 = rm3test::Children(d.Root())[0];
  const std::vector<GraphicRecord*> g = rm3test::Children(level1);
  EXPECT_EQ(modeltest::DumpVertices(g[2]),
            "0,0,0- 100,0,0+ 100,10,0+ 0,10,0+ 0,0,0+ 180,0,0- 500,0,0+ 500,10,0+ 180,10,0+ 180,0,0+ 0,0,0-");
  const std::string west = modeltest::DumpVertices(g[3]);  // its angle is a float: near, not exact
  EXPECT_EQ(std::count(west.begin(), west.end(), ' '), 10) << west;
  EXPECT_NE(west.find(",150,0+ -9.99999,150,0+ -10,0,0+ 0,0,0+ "), std::string::npos) << west;
  EXPECT_NE(west.find(",250,0- 0,400,0+ -10,400,0+ -10,250,0+ "), std::string::npos) << west;
  // The empty drawing was fitted to the plan, with the long header's grid.
  TableRecord* vars = DrawingGetTable(d.drawing, "_DrawingDefaults_");
  double x_max = 0;
  TableGetNumericVarEx(vars, "$VPXMAX", &x_max);
  EXPECT_GT(x_max, 2000);
  int32_t grid = 0;
  TableGetIntVarEx(vars, "$GRIDS", &grid);
  EXPECT_EQ(grid, 1);
}

TEST(PlanFiles, SmallPlansOfEachKind) {
  Drawing d;
  const std::string dir = Folder(d);
  PlanWriter version100;
  version100.Add(rm3test::Wall()).Add(rm3test::Text()).Add(rm3test::Dimension()).LevelEnd().End();
  PlanWriter nested;
  rm3test::Symbol s;
  s.children = 2;
  rm3test::Symbol inner;
  inner.children = 1;
  nested.Add(s).Add(inner).Add(rm3test::Polyline()).Add(rm3test::StraightStair()).LevelEnd().LevelEnd();
  nested.Add(rm3test::CircularStair()).LevelEnd().End();
  const struct {
    const char* name;
    std::string bytes;
  } plans[] = {{"version100.rm3", version100.Bytes()}, {"nested.rm3", nested.Bytes()}};
  for (const auto& p : plans) {
    SCOPED_TRACE(p.name);
    Drawing target;
    PlanWriter w;
    const std::string path = dir + "/" + p.name;
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(p.bytes.data(), 1, p.bytes.size(), f);
    std::fclose(f);
    EXPECT_EQ(RM3READ(path.c_str(), nullptr, target.Root(), target.drawing, target.app, 0, 0), 1);
    EXPECT_GT(target.Children(), 0);
  }
}

}  // namespace
