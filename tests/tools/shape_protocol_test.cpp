// The nine shape tools of the line plug-in as the host meets them: reset
// statuses, prompts, help ids and local menus per tool and step; random
// protocol runs over a drawing of lines, polylines, arcs, circles, ellipses
// and a construction line; every engine allocation failed in turn.
#include <cmath>
#include <random>

#include "shape_fixture.h"
#include "win/answers.h"

namespace tooltest {
namespace {

class ShapeProtocolTest : public ShapeTest {
 protected:
  void Scene() {
    Line(0, 0, 10, 0);
    Circle(0, 20, 5);
    Circle(20, 20, 3);
    Arc(40, 20, 4, 4, 0, kShapePi, 0);
    Arc(-20, 20, 6, 3, 0, 2 * kShapePi, 0.5);  // an ellipse
    GraphicRecord* p = Line(-30, -10, -20, -10);
    VertexRecord* v = VertexNewEx(-20, 0, 0);
    GraphicVertexAdd(p, v);
    VertexDispose(&v);
    ConstructionLine(0, -20, 10, -25);
  }
  struct Click {
    double x, y;
  };
};

TEST_F(ShapeProtocolTest, ResetPromptsHelpAndMenusPerToolAndStep) {
  Scene();
  struct Row {
    int32_t tool, reset;
    std::vector<Click> clicks;  // one per step after the first
    std::vector<std::pair<int32_t, int32_t>> prompts;  // prompt and help id per step
    int32_t menu_command, menu_help;
  };
  const Row rows[] = {
      {2, 0x46, {{0, 0}}, {{406, 29445}, {407, 29446}}, 0, 0},
      {4, 6, {{0, 0}}, {{408, 29431}, {409, 29432}}, 0, 0},
      {5, 6, {{0, 0}, {3, 0}}, {{408, 29433}, {409, 29434}, {410, 29435}}, 0, 0},
      {6, 82, {{3, 0.3}, {3, 2}}, {{404, 29429}, {405, 29430}, {401, 29430}}, 6, 29720},
      {7, 2, {{3, 0.3}}, {{403, 29427}, {405, 29428}}, 5, 29719},
      {8, 2, {{5.1, 20}, {7, 22}}, {{412, 29438}, {413, 29439}, {414, 29440}}, 0, 0},
      {9, 2, {{50, 50}}, {{400, 29436}, {411, 29437}}, 0, 0},
      {10, 2, {{5.1, 20}}, {{415, 29441}, {416, 29442}}, 0, 0},
      {11, 2, {{5.1, 20}}, {{415, 29443}, {416, 29444}}, 0, 0},
  };
  for (const Row& r : rows) {
    host->End();
    StartTool(r.tool, r.reset);
    for (size_t step = 0; step < r.prompts.size(); ++step) {
      EXPECT_EQ(Call0("EDDgetpromptID"), r.prompts[step].first) << r.tool << " step " << step;
      EXPECT_EQ(Call0("EDDgetHelpID"), r.prompts[step].second) << r.tool << " step " << step;
      if (step < r.clicks.size()) {
        host->Drag(r.clicks[step].x, r.clicks[step].y);
        host->Point(r.clicks[step].x, r.clicks[step].y);
      }
    }
    const auto menu = host->LocalMenu();
    ASSERT_EQ(menu.size(), r.menu_command ? 1u : 0u) << r.tool;
    if (r.menu_command) {
      EXPECT_EQ(menu[0].command, r.menu_command);
    }
    for (int32_t c = 0; c < 8; ++c)
      EXPECT_EQ(Call1("EDDGetLMHelpID", c), c == r.menu_command ? r.menu_help : 0) << r.tool << " " << c;
    CheckCancelLeavesAFreshRender();
  }
}

// Random points, drags, typed texts (junk, huge, "Indeterminate"), locks,
// menu commands, Enter and Esc on every tool: no crash, every committed
// graphic has at least two finite vertices, undo and redo of everything.
TEST_F(ShapeProtocolTest, RandomProtocolRunsOverTheNineTools) {
  Scene();
  const char* const texts[] = {"3", "0", "-2", "junk", "", "1e9", "32700", "7.5", "Indeterminate", "1e308", "90", "-45"};
  for (uint32_t seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coord(-45, 55);
    for (int32_t tool : {2, 4, 5, 6, 7, 8, 9, 10, 11}) {
      host->End();
      int32_t r = 0;
      ASSERT_NE(host->Start(plugin, tool, &r), nullptr);
      const int32_t fields = Call0("EDDvarnumber");
      for (int k = 0; k < 60; ++k) {
        const int what = static_cast<int>(rng() % 10);
        // Points near the scene's graphics as often as anywhere.
        const Click near[] = {{3, 0.2}, {5.1, 20}, {20, 23.1}, {44.1, 20}, {-14, 20}, {-25, -9.9}, {5, -22.4}};
        const Click c = rng() % 2 ? near[rng() % 7] : Click{coord(rng), coord(rng)};
        if (what < 4) host->Drag(c.x, c.y);
        else if (what < 6) host->Point(c.x, c.y);
        else if (what == 6 && fields > 0) {
          host->answers().Push(rng() % 2 ? IDYES : IDNO);
          host->Type(500 + static_cast<int32_t>(rng() % fields), texts[rng() % 12]);
        } else if (what == 7 && fields > 0) {
          host->Lock(500 + static_cast<int32_t>(rng() % fields), static_cast<int32_t>(rng() % 2));
        } else if (what == 8) {
          const auto menu = host->LocalMenu();
          if (!menu.empty()) host->ChooseMenu(0, menu[0].command);
          else host->Enter();
        } else {
          rng() % 3 ? host->Enter() : host->Cancel();
        }
        Field(500);
      }
      host->End();
    }
  }
  int commits = 0;
  uintptr_t at = 0;
  for (GraphicRecord* g = GraphicFirst(host->root, &at, 0, 1); g; g = GraphicNext(host->root, &at, 0, 1)) {
    const int32_t n = GraphicVertexCount(g, 0, 0xFFFF);
    EXPECT_GE(n, 2);
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF)) {
      EXPECT_TRUE(std::isfinite(VertexGetX(v)) && std::isfinite(VertexGetY(v)));
      EXPECT_LT(std::fabs(VertexGetX(v)), 1e12);
    }
    ++commits;
  }
  EXPECT_GT(commits, 7 + 20) << "the scene has 7 graphics";
  const std::string all = host->Dump();
  int undone = 0;
  while (UndoEngineUndo(host->drawing) && undone < 10000) ++undone;
  while (UndoEngineRedo(host->drawing) && undone > 0) --undone;
  EXPECT_EQ(host->Dump(), all);
}

// Each engine allocation of a tool's steps failed in turn: a status, no crash,
// and the tool works again afterwards.
TEST_F(ShapeProtocolTest, FailedAllocationsAnswerWithoutCrash) {
  Scene();
  struct Row {
    int32_t tool;
    std::vector<Click> clicks;
  };
  const Row rows[] = {
      {2, {{0, 0}, {3, 3}}},          {4, {{0, 0}, {3, 3}}},       {5, {{0, 0}, {3, 0}, {3, 2}}},
      {6, {{3, 0.3}, {3, 2}, {5, 2}}}, {7, {{3, 0.3}, {3, 2}}},     {8, {{5.1, 20}, {7, 22}, {3, 30}}},
      {9, {{12, 20}, {3, 24.1}}},      {10, {{5.1, 20}, {6, 30}}},  {11, {{5.1, 20}, {20, 23.1}}},
  };
  for (const Row& r : rows) {
    host->End();
    StartTool(r.tool, r.tool == 2 ? 0x46 : r.tool < 6 ? 6 : r.tool == 6 ? 82 : 2);
    for (int32_t n = 1; n < 30; ++n) {
      host->Cancel();
      MODLXResult(1);
      MODLXTestFailAllocation(n);
      for (const Click& c : r.clicks) {
        host->Drag(c.x, c.y);
        host->Point(c.x, c.y);
      }
      MODLXTestFailAllocation(0);
      MODLXResult(1);
    }
    host->Cancel();
    const std::string before = host->Dump();
    for (const Click& c : r.clicks) {
      host->Drag(c.x, c.y);
      host->Point(c.x, c.y);
    }
    EXPECT_NE(host->Dump(), before) << r.tool;  // committed again
  }
}

}  // namespace
}  // namespace tooltest
