// The arc tools end to end: the drawing's angular direction, the closed
// flag of full circles, the edit-bar rules of the five arc tools as one
// table, Concentric Arcs' sequence, and the prompts, help ids and result
// words of every tool of the plug-in by step.
#include <functional>

#include "arc_tools.h"
#include "bow_fixture.h"
#include "tangent_tools.h"

namespace tooltest {
namespace {

using namespace qv::tools;

class ArcToolTest : public BowTest {
  // Public: the rule table calls them from lambdas.
 public:
  // Starts the tool and clicks it on to `step` (the tangent tools need AddTargets).
  void Reach(int32_t tool, int32_t step) {
    StartTool(tool);
    const std::vector<Point2> clicks = ToolClicks(tool);
    for (int32_t k = 0; k < step; ++k) Click(clicks[static_cast<size_t>(k)].x, clicks[static_cast<size_t>(k)].y);
    ASSERT_EQ(Step(), step) << tool;
  }
  const ArcAngles& Angles(int32_t tool) {
    if (tool == 5 || tool == 6) return Tool<CArcCenterAndPointDragger>()->angles();
    if (tool == 7) return Tool<CArcDoublePointDragger>()->angles();
    if (tool == 9) return Tool<CArcTanToLineDragger>()->angles();
    return Tool<CArcTanToArcDragger>()->angles();
  }
  GraphicRecord* Aux(int32_t tool) {
    if (tool == 5 || tool == 6) return Tool<CArcCenterAndPointDragger>()->auxiliary_line();
    if (tool == 9) return Tool<CArcTanToLineDragger>()->auxiliary_line();
    if (tool == 8) return Tool<CArcTanToArcDragger>()->auxiliary_line();
    return nullptr;
  }
};

// The same clicks at angular direction 0 and 1 give complementary arcs;
// the arc-length field shows the length of the arc drawn.
TEST_F(ArcToolTest, DirectionGivesComplementaryArcs) {
  std::vector<std::pair<double, double>> ends;
  for (int32_t clockwise : {0, 1}) {
    SetClockwise(clockwise);
    StartTool(5);
    Click(20, 20);
    Click(30, 20);
    Click(30, 20);
    host->Drag(20, 30);
    EXPECT_NEAR(Angles(5).length, clockwise ? 15 * kPi : 5 * kPi, 1e-9) << clockwise;
    Click(20, 30);
    GraphicRecord* g = Added();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GraphicGetClosed(g), 0);
    // The arc's start and end points.
    VertexRecord* s = GraphicVertexAt(g, 1);
    VertexRecord* e = GraphicVertexAt(g, 2);
    ends.emplace_back(VertexGetX(s), VertexGetY(e));
    double sweep = std::fmod(ArcGetEnd(g) - ArcGetStart(g) + 4 * kPi, 2 * kPi);
    EXPECT_NEAR(sweep, clockwise ? 3 * kPi / 2 : kPi / 2, 1e-9) << clockwise;
    host->End();
  }
  // Counter-clockwise from (30, 20) to (20, 30); clockwise the other way round.
  EXPECT_NEAR(ends[0].first, 30, 1e-9);
  EXPECT_NEAR(ends[0].second, 30, 1e-9);
  EXPECT_NEAR(ends[1].first, 20, 1e-9);
  EXPECT_NEAR(ends[1].second, 20, 1e-9);
}

// Equal angles commit a full circle with the closed flag, different ones an open arc.
TEST_F(ArcToolTest, EqualAnglesCommitAClosedFullCircle) {
  for (int32_t tool : {5, 7}) {
    StartTool(tool);
    Click(20, 20);
    Click(30, 20);
    Click(30, 20);  // start angle 0
    host->Drag(20, 30);
    Click(30, 20);  // end angle back at 0
    GraphicRecord* g = Added();
    ASSERT_NE(g, nullptr) << tool;
    EXPECT_EQ(GraphicGetClosed(g), 1) << tool;
    EXPECT_NEAR(VertexGetX(GraphicVertexAt(g, 1)), VertexGetX(GraphicVertexAt(g, 2)), 1e-9) << tool;
    CheckUndoRedo();
    Click(20, 40);
    Click(30, 40);
    Click(30, 40);
    Click(20, 50);
    ASSERT_NE(Added(), g) << tool;
    EXPECT_EQ(GraphicGetClosed(Added()), 0) << tool;
    CheckUndoRedo();
    host->End();
  }
}

// The arc edit-bar rules over the five arc tools and their steps.
TEST_F(ArcToolTest, EditBarRulesTable) {
  struct Entry {
    int32_t field;
    double value;  // a length, or an angle in degrees for the angle fields
    int32_t answer;
  };
  struct Row {
    const char* what;
    int32_t tool, step;
    std::vector<Entry> entries;
    std::function<void(ArcToolTest*)> check;
  };
  auto* t = this;
  const std::vector<Row> rows = {
      {"radius 0, negative, then 3 and 3 again", 5, 1, {{0, 0, 0}, {0, -2, 0}, {0, 3, 4}, {0, 3, 0}},
       [](ArcToolTest* f) { EXPECT_DOUBLE_EQ(f->Tool<CArcCenterAndPointDragger>()->radius(), 3); }},
      {"circumference and arc length not above 0", 5, 1, {{1, 0, 0}, {1, -1, 0}, {4, 0, 0}, {4, -1, 0}}, nullptr},
      {"typed end equal to the start: a full turn", 5, 3, {{3, 0, 4}},
       [t](ArcToolTest*) { EXPECT_NEAR(t->Angles(5).length, 10 * kPi, 1e-9); }},
      {"radius at the end-angle step sets the arc length", 5, 3, {{3, 90, 4}, {0, 4, 4}},
       [t](ArcToolTest*) { EXPECT_NEAR(t->Angles(5).length, 2 * kPi, 1e-9); }},
      {"arc length sets the end angle", 5, 3, {{4, 5, 4}},
       [t](ArcToolTest*) { EXPECT_NEAR(t->Angles(5).end, 1, 1e-9); }},
      {"typed start angle moves the auxiliary line", 5, 2, {{2, 90, 4}},
       [t](ArcToolTest*) {
         VertexRecord* m = GraphicVertexAt(t->Aux(5), 1);
         EXPECT_NEAR(VertexGetX(m), 20, 1e-9);
         EXPECT_NEAR(VertexGetY(m), 25, 1e-9);
       }},
      {"typed end angle moves it from the start-angle step on", 6, 2, {{3, 180, 4}},
       [t](ArcToolTest*) { EXPECT_NEAR(VertexGetX(GraphicVertexAt(t->Aux(6), 1)), 15, 1e-9); }},
      {"diameter refused from step 2", 7, 2, {{0, 4, 0}},
       [](ArcToolTest* f) { EXPECT_DOUBLE_EQ(f->Tool<CArcDoublePointDragger>()->diameter(), 10); }},
      {"diameter taken at step 1", 7, 1, {{0, 4, 4}},
       [](ArcToolTest* f) { EXPECT_DOUBLE_EQ(f->Tool<CArcDoublePointDragger>()->diameter(), 4); }},
      {"circumference only stored from step 2", 7, 2, {{1, 30, 4}},
       [](ArcToolTest* f) {
         EXPECT_DOUBLE_EQ(f->Tool<CArcDoublePointDragger>()->diameter(), 10);
         EXPECT_DOUBLE_EQ(f->Tool<CArcDoublePointDragger>()->circumference(), 30);
       }},
      {"typed end equal to the start: length 0", 7, 3, {{4, 90, 4}, {4, 0, 4}},
       [t](ArcToolTest*) { EXPECT_EQ(t->Angles(7).length, 0); }},
      {"arc length stored only before step 3", 7, 2, {{5, 5, 4}},
       [t](ArcToolTest*) { EXPECT_EQ(t->Angles(7).end, 0); }},
      {"arc length sets the end from step 3", 7, 3, {{5, 5, 4}},
       [t](ArcToolTest*) { EXPECT_NEAR(t->Angles(7).end, 1, 1e-9); }},
      {"Arc Tan to Line takes any arc length", 9, 4, {{4, -3, 4}},
       [t](ArcToolTest*) { EXPECT_NEAR(t->Angles(9).end, -0.5, 1e-9); }},
      {"Arc Tan to Arc refuses one not above 0", 8, 4, {{4, -3, 0}, {4, 0, 0}}, nullptr},
      {"a tangent arc's radius keeps the tangency point", 9, 1, {{0, 0, 0}, {0, 3, 4}},
       [](ArcToolTest* f) {
         VertexRecord* c = ArcGetCenter(f->Temp());
         EXPECT_NEAR(VertexGetX(c), 20, 1e-6);
         EXPECT_NEAR(VertexGetY(c), 13, 1e-6);
       }},
      {"a tangent arc's end angle moves the auxiliary line", 8, 3, {{3, 90, 4}},
       [t](ArcToolTest*) { EXPECT_NEAR(VertexGetY(GraphicVertexAt(t->Aux(8), 1)), 44, 1e-6); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    AddTargets();
    Reach(row.tool, row.step);
    for (const Entry& e : row.entries) {
      const bool angle = (row.tool == 7 ? e.field >= 2 && e.field <= 4 : e.field == 2 || e.field == 3);
      const std::string text = angle ? Ang(e.value * kPi / 180) : Len(e.value);
      EXPECT_EQ(host->Type(500 + e.field, text.c_str()), e.answer) << e.field << " " << text;
    }
    if (row.check) row.check(this);
    host->Cancel();
    ExpectFreshRender();
    host->End();
    TearDown();
    SetUp();
  }
}

// A drag to equal angles gives the arc length 0 (a typed one a full turn).
TEST_F(ArcToolTest, DragToEqualAnglesGivesNoLength) {
  Reach(5, 3);
  host->Drag(20, 30);
  EXPECT_NEAR(Angles(5).length, 5 * kPi / 2, 1e-9);
  host->Drag(30, 20);
  EXPECT_EQ(Angles(5).length, 0);
}

TEST_F(ArcToolTest, ConcentricArcsSequence) {
  StartTool(6);
  auto menu = host->LocalMenu();
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0].caption, "Finish");
  EXPECT_EQ(menu[0].state, 3);
  EXPECT_EQ(Call1("EDDGetLMHelpID", 1), 29700);
  EXPECT_EQ(Call1("EDDGetLMHelpID", 2), 0);
  EXPECT_EQ(Click(30, 30), 0x1040);
  EXPECT_EQ(host->LocalMenu()[0].state, 0);
  EXPECT_EQ(Click(40, 30), 0x41);
  EXPECT_EQ(Click(40, 30), 0x41);
  EXPECT_EQ(Click(30, 40), 1);
  // The next arc already follows around the same centre.
  EXPECT_EQ(Step(), 1);
  GraphicRecord* first = Added();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(host->Drag(35, 30), 4);
  EXPECT_NEAR(Values(Temp()).cx, 30, 1e-9);
  EXPECT_NEAR(Values(Temp()).r, 5, 1e-9);
  // Ctrl+Enter commits and goes on.
  EXPECT_EQ(host->CtrlEnter(), 1);
  EXPECT_NE(Added(), first);
  EXPECT_EQ(Step(), 1);
  EXPECT_NE(host->Dump().find("undo \"Concentric Arcs\""), std::string::npos);
  CheckUndoRedo();
  // Finish (Alt+F) drops the arc being drawn and ends the sequence.
  host->Drag(38, 30);
  const std::string before = host->Dump();
  std::vector<ACCEL> acc = host->Accelerators();
  ASSERT_EQ(acc.size(), 1u);
  EXPECT_EQ(acc[0].key, 'F');
  EXPECT_EQ(host->ChooseAccelerator(acc[0]) & 0x40, 0x40);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(host->Dump(), before);
  ExpectFreshRender();
  // Enter commits the arc being drawn and ends the sequence.
  Click(60, 30);
  host->Drag(65, 30);
  const int32_t r = host->Enter();
  EXPECT_EQ(r & 0x40, 0x40);
  EXPECT_EQ(Step(), 0);
  EXPECT_NEAR(Values(Added()).r, 5, 1e-9);
}

// Prompts, help ids and result words of every tool, by step.
TEST_F(ArcToolTest, PromptsHelpIdsAndResultsPerStep) {
  struct Click3 {
    double x, y;
    int32_t answer;  // of nextpoint, -1 not checked
  };
  struct Row {
    int32_t tool;
    int32_t reset;
    std::vector<Click3> clicks;
    std::vector<int32_t> prompts, helps;  // per step from 0, the last also for later steps
  };
  const std::vector<Row> rows = {
      {0, 22, {{20, 20, 0x1000}, {25, 20, 0x16}}, {402, 403}, {29186, 29187}},
      {1, 22, {{20, 20, 0x1001}, {25, 20, 0x1016}}, {400, 401}, {29184, 29185}},
      {2, 22, {{50.2, 40, 1}, {54, 40, 1}, {54, 40, 0x1016}}, {410, 411, 412}, {29210, 29211, 29212}},
      {3, 22, {{20, 10.2, 1}, {20, 16, 1}, {20, 16, 0x1016}}, {407, 408, 409}, {29207, 29208, 29209}},
      {4, 2, {{20, 20, 0x1000}, {30, 20, 0x1000}, {25, 25, 0x1012}}, {400, 401, 406}, {29200, 29201, 29202}},
      {5, 22, {{20, 20, 0x1000}, {25, 20, 1}, {25, 20, 1}, {20, 25, 22}}, {402, 403, 404, 405},
       {29188, 29189, 29190, 29191}},
      {6, 22, {{20, 20, 0x1040}, {25, 20, 0x41}, {25, 20, 0x41}, {20, 25, 1}}, {402, 403, 404, 405},
       {29192, 29193, 29194, 29195}},
      {7, 22, {{10, 20, 0x1000}, {20, 20, 0x1001}, {20, 20, 0x1001}, {15, 25, 22}}, {400, 401, 404, 405},
       {29196, 29197, 29198, 29199}},
      {8, 22, {{50.2, 40, 1}, {54, 40, 1}, {54, 40, 0x1000}, {58, 40, 1}, {54, 44, 22}}, {413, 414, 415, 416, 417},
       {29213, 29214, 29215, 29216, 29217}},
      {9, 22, {{20, 10.2, 1}, {20, 16, 1}, {20, 16, 0x1000}, {26, 16, 1}, {20, 22, 22}}, {418, 419, 420, 421, 422},
       {29218, 29219, 29220, 29221, 29222}},
      {10, 22, {{20, 20, 0x1000}, {25, 20, 0x16}}, {402, 403}, {29203, 29204}},
      {11, 22, {{20, 20, 0x1000}, {30, 20, 0x1016}}, {400, 401}, {29205, 29206}},
      {12, 2, {{20, 20, 0x1000}, {30, 20, 0x1000}, {25, 25, 0x1002}}, {400, 401, 406}, {29223, 29224, 29225}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tool);
    AddTargets();
    EXPECT_EQ(StartTool(row.tool), row.reset);
    for (size_t k = 0; k <= row.clicks.size(); ++k) {
      const size_t i = std::min(k, row.prompts.size() - 1);
      if (k < row.clicks.size()) {
        EXPECT_EQ(Call0("EDDgetpromptID"), row.prompts[i]) << "step " << k;
        EXPECT_EQ(Call0("EDDgetHelpID"), row.helps[i]) << "step " << k;
        host->Drag(row.clicks[k].x, row.clicks[k].y);
        const int32_t r = host->Point(row.clicks[k].x, row.clicks[k].y);
        if (row.clicks[k].answer >= 0) {
          EXPECT_EQ(r, row.clicks[k].answer) << "click " << k;
        }
      }
    }
    // The last click committed: back at step 0, one graphic more than the targets.
    EXPECT_EQ(Step(), row.tool == 6 ? 1 : 0);
    ASSERT_NE(Added(), nullptr);
    CheckUndoRedo();
    host->End();
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace tooltest
