// LATTICETOOLS40: its one-row table, strings, toolbar and factory, and the
// grid origin tool's exchange with the host's main frame: the grid asked
// for at every reset (a beep when the host has none), the origin handed
// back at each point with the host's values untouched, and the answers to
// the host's inquiries.
#include <cstdlib>
#include <cstring>

#include "grid_origin.h"
#include "tool_fixture.h"
#include "win/ui.h"

namespace tooltest {
namespace {

using qv::toolhost::LoggedMessage;

class GridTest : public PluginTest {
 protected:
  GridTest() : PluginTest("LATTICETOOLS40") {}
  int32_t Start() {
    int32_t r = 0;
    EXPECT_NE(host->Start(plugin, 0, &r), nullptr);
    return r;
  }
  std::vector<LoggedMessage> Grid(size_t mark, uint32_t message) {
    std::vector<LoggedMessage> out;
    for (size_t k = mark; k < host->log.size(); ++k)
      if (host->log[k].message == message) out.push_back(host->log[k]);
    return out;
  }
  size_t Beeps() { return qv::win::RecordedBeeps().size(); }
  // The host knows a grid: valid flag, origin and its own 40 bytes.
  void HostGrid(int32_t valid, double x, double y) {
    host->grid_answers = true;
    host->grid_valid = valid;
    host->grid_origin[0] = x, host->grid_origin[1] = y;
    for (int k = 0; k < 40; ++k) host->grid_values[k] = static_cast<uint8_t>(0xA0 + k);
  }
};

TEST_F(GridTest, OneRowTableStringsAndToolbar) {
  using Register = int32_t (*)(ToolRegistration**, int32_t*);
  ToolRegistration* table = nullptr;
  int32_t flag = 0;
  ASSERT_EQ(Fn<Register>("ETRegisterTools")(&table, &flag), 1);
  EXPECT_EQ(flag, 1);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[0].requirement_size, 28);
  for (char* text : {table[0].menu_path, table[0].menu_caption, table[0].status_text, table[0].tooltip}) std::free(text);
  std::free(table[0].requirement);
  std::free(table);
  EXPECT_EQ(Fn<int32_t (*)()>("EDDGetDraggersCount")(), 1);
  ASSERT_EQ(plugin.tools.size(), 1u);
  const auto& t = plugin.tools[0];
  EXPECT_EQ(t.menu_path, "View\nGrid\nSetOrigin");
  EXPECT_EQ(t.caption, "S&et Origin");
  EXPECT_EQ(t.status, "Set the grid origin point");
  EXPECT_EQ(t.tooltip, "Grid origin point");
  EXPECT_EQ(t.own_objects, 1);
  EXPECT_EQ(t.help_id, 29422);
  EXPECT_EQ(t.flags, 1);
  EXPECT_EQ(t.walk_flags, 0);
  EXPECT_EQ(t.regen_id, 0);
  EXPECT_EQ(t.min_count, 0);
  EXPECT_EQ(t.kind_mask, 0);
  auto load = Fn<int32_t (*)(char*, int32_t, int32_t)>("EDDLoadPromptString");
  const char* const names[] = {"Origin X", "Origin Y", "Base Angle", "Step 1", "Step 2", "Offset 1", "Offset 2"};
  for (int32_t id = 700; id <= 706; ++id) {
    char text[64] = "";
    load(text, id, sizeof text);
    EXPECT_STREQ(text, names[id - 700]) << id;
  }
  char prompt[64] = "";
  load(prompt, 400, sizeof prompt);
  EXPECT_STREQ(prompt, "Define the grid origin point");
  EXPECT_EQ(Fn<int32_t (*)()>("EDDGetTBResourceLength")(), 18);
  auto button = Fn<int32_t (*)(int32_t, void*, int32_t)>("EDDGetTBRButton");
  uint8_t record[17];
  std::memset(record, 0xAA, sizeof record);
  ASSERT_EQ(button(0, record, 17), 1);
  const uint8_t want[17] = {0, 0x10};
  EXPECT_EQ(std::memcmp(record, want, 17), 0);
  EXPECT_EQ(button(1, record, 17), 0);
  EXPECT_EQ(Fn<int32_t (*)(int32_t)>("EDDGetImageID")(0), 46);
}

TEST_F(GridTest, FactoryForEqualIdsOnlyAndNoLocalTree) {
  auto create = Fn<void* (*)(int32_t, int32_t)>("EDDCDragger");
  auto destroy = Fn<void (*)(void*, int32_t)>("EDDDDragger");
  const int32_t pairs[][2] = {{5000, 5000}, {5000, 5001}, {5001, 5000}, {0, 0}, {7, -7}};
  for (const auto& p : pairs) {
    const int64_t before = MODLXTestLiveBlocks();
    void* d = create(p[0], p[1]);
    EXPECT_EQ(d != nullptr, p[0] == p[1]) << p[0] << " " << p[1];
    if (d) destroy(d, 0);
    EXPECT_EQ(MODLXTestLiveBlocks(), before);
  }
  auto local = Fn<GraphicRecord* (*)(DrawingRecord*, int32_t)>("EDDFindLocalTree");
  for (int32_t i : {0, 1, -1}) EXPECT_EQ(local(host->drawing, i), nullptr) << i;
  EXPECT_EQ(Fn<int32_t (*)(int32_t)>("EDDIsSelector")(0), 0);
}

// Every reset sends a fresh record; the host fills it or leaves it unset
// (a beep).  Any non-zero valid flag counts as set.
TEST_F(GridTest, ResetAsksTheHostForItsGrid) {
  struct Case {
    bool answers;
    int32_t valid;
    bool beep;
  };
  const Case cases[] = {{false, 0, true}, {true, 1, false}, {true, 0, true}, {true, -7, false}, {true, 2, false}};
  for (const Case& c : cases) {
    host->grid_answers = false;
    if (c.answers) HostGrid(c.valid, 3, 4);
    const size_t beeps = Beeps();
    const size_t mark = host->log.size();
    EXPECT_EQ(Start(), 82);
    const std::vector<LoggedMessage> asked = Grid(mark, 4524);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].sent);
    EXPECT_EQ(asked[0].wparam, 0u);
    EXPECT_EQ(asked[0].kind, c.answers ? c.valid : 0);
    EXPECT_EQ(Beeps(), beeps + (c.beep ? 1 : 0)) << c.answers << " " << c.valid;
    // The next reset starts from an empty record, not the last answer.
    host->grid_answers = false;
    EXPECT_EQ(Fn<int32_t (*)(void*, DrawingRecord*)>("EDDreset")(host->dragger, host->drawing), 82);
    const auto& grid = static_cast<qv::tools::CGridOriginDragger*>(host->dragger)->grid();
    EXPECT_EQ(grid.valid, 0);
    EXPECT_EQ(grid.x, 0);
    EXPECT_EQ(grid.values[0], 0);
    EXPECT_EQ(Beeps(), beeps + (c.beep ? 2 : 1));
    host->End();
  }
}

// A click sets the origin at once, the host's 40 bytes handed back as
// filled at the last reset; the point is the ORTHO origin.
TEST_F(GridTest, PointSetsTheOriginWithTheHostsValues) {
  HostGrid(1, 3, 4);
  Start();
  host->grid_values[0] = 0;  // what the host holds now: the tool sends its own copy
  const size_t mark = host->log.size();
  EXPECT_EQ(host->Point(10, 20), 0x5001);
  const std::vector<LoggedMessage> set = Grid(mark, 4523);
  ASSERT_EQ(set.size(), 1u);
  EXPECT_TRUE(set[0].sent);
  EXPECT_EQ(set[0].kind, 1);
  EXPECT_EQ(set[0].x, 10);
  EXPECT_EQ(set[0].y, 20);
  for (int k = 0; k < 40; ++k) EXPECT_EQ(set[0].grid_values[k], 0xA0 + k) << k;
  // The host keeps it.
  EXPECT_EQ(host->grid_origin[0], 10);
  EXPECT_EQ(host->grid_origin[1], 20);
  auto origin = Fn<VertexRecord* (*)(void*)>("EDDgetORTHOOrigin")(host->dragger);
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(VertexGetX(origin), 10);
  EXPECT_EQ(VertexGetY(origin), 20);
  EXPECT_EQ(VertexGetZ(origin), 0);
  // A second point, the tool still active: the host's values again.
  EXPECT_EQ(host->Point(-5, 7.5), 0x5001);
  const std::vector<LoggedMessage> again = Grid(mark, 4523);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1].x, -5);
  EXPECT_EQ(again[1].y, 7.5);
  EXPECT_EQ(again[1].grid_values[1], 0xA1);
}

TEST_F(GridTest, AnswersToTheHostsInquiries) {
  HostGrid(1, 0, 0);
  Start();
  EXPECT_EQ(Call0("EDDonenter"), 0x4000);  // Enter does not finish the tool
  EXPECT_EQ(Call0("EDDcandragdepressed"), 0);
  EXPECT_EQ(Call0("EDDsupportsTemporaryORTHO"), 0);
  EXPECT_EQ(Call0("EDDlevel"), 20);
  EXPECT_EQ(Call0("EDDgetpromptID"), 400);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29422);
  host->Point(1, 1);
  EXPECT_EQ(Call0("EDDgetpromptID"), 400);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29422);
  EXPECT_EQ(Call0("EDDonenter"), 0x4000);
  // Nothing is drawn: a paint and a cancel leave the view as a fresh render.
  host->UpdateWindow();
  const std::vector<uint32_t> before = host->Pixels();
  Call0("EDDcancel");
  EXPECT_EQ(host->Pixels(), before);
  DrawingRedraw(host->drawing, host->view, nullptr, 1);
  EXPECT_EQ(host->Pixels(), before);
}

// Each engine allocation of a session failed in turn: no crash, no block
// left when the tool ends.
TEST_F(GridTest, FailedAllocationsLeaveNoBlock) {
  HostGrid(1, 0, 0);
  Start();
  host->Point(1, 1);
  host->End();
  for (int32_t n = 1; n < 30; ++n) {
    const int64_t before = MODLXTestLiveBlocks();
    MODLXTestFailAllocation(n);
    int32_t r = 0;
    host->Start(plugin, 0, &r);
    if (host->dragger) host->Point(2, 3);
    MODLXTestFailAllocation(0);
    MODLXResult(1);
    host->End();
    EXPECT_EQ(MODLXTestLiveBlocks(), before) << n;
  }
}

}  // namespace
}  // namespace tooltest
