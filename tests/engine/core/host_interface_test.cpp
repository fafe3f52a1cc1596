// The host interface: callback slots, and the change notification of
// keyed tables that reaches the host through them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/host_interface.h"
#include "core/table_internal.h"
#include "modlx40.h"

namespace {

namespace host = qv::engine::host;
namespace table = qv::engine::table;

// Stand-ins for the application and drawing records, which reach the
// engine only through the hooks below.
struct FakeApp {
  // The slots hook installed in SetUp returns the address of this member, so AppSetHostCallbacks
  // and the tests work on the same storage.
  HostCallbacks slots{};
};
// Tables get the address of this record as their owner. The owner hooks recognise it by that
// address, and has_tree decides whether they hand out tree_flags or null.
struct FakeDrawing {
  FakeApp* app;
  uint32_t tree_flags;
  bool has_tree;
};

// These records are globals because the hooks are lambdas without captures and can reach only
// static storage.
FakeApp g_app;
FakeDrawing g_drawing{&g_app, 0x5, true};
int32_t g_global_notify = 1;

// Keeps a copy of the record together with the tree flags as they stood inside the callback. The
// notify bit differs only while the callback runs, so reading the flags afterwards would miss it.
struct Seen {
  ChangeNotifyRecord record;
  uint32_t tree_flags;
};
std::vector<Seen> g_seen;
std::vector<std::string> g_progress;

AppRecord* AsApp(FakeApp* a) { return reinterpret_cast<AppRecord*>(a); }

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The current hooks are saved before any is replaced, so that TearDown can put them back for
    // tests in the same process that use real records.
    saved_slots_ = host::GetCallbackSlotsHook();
    saved_owner_ = table::GetOwnerHooks();
    saved_notify_ = table::GetGlobalNotifyHook();
    host::SetCallbackSlotsHook([](AppRecord* app) { return &reinterpret_cast<FakeApp*>(app)->slots; });
    table::OwnerHooks hooks;
    // Owners are told apart by address alone. Any other pointer yields null, which leaves the
    // change without an application to tell.
    hooks.application = [](void* owner) -> AppRecord* {
      if (owner == &g_app) return AsApp(&g_app);
      if (owner == &g_drawing) return AsApp(g_drawing.app);
      return nullptr;
    };
    hooks.tree_flags = [](void* owner) -> uint32_t* {
      return owner == &g_drawing && g_drawing.has_tree ? &g_drawing.tree_flags : nullptr;
    };
    table::SetOwnerHooks(hooks);
    table::SetGlobalNotifyHook([] { return g_global_notify; });
    // The slots and the recordings start fresh for each test. g_drawing and g_global_notify are
    // not reset here, so a test that changes them has to put them back itself.
    g_app.slots = HostCallbacks{};
    g_app.slots.variable_changed = [](ChangeNotifyRecord* r) { g_seen.push_back({*r, g_drawing.tree_flags}); };
    g_seen.clear();
    g_progress.clear();
  }
  void TearDown() override {
    host::SetCallbackSlotsHook(saved_slots_);
    table::SetOwnerHooks(saved_owner_);
    table::SetGlobalNotifyHook(saved_notify_);
  }
  // The engine's own hooks, given back after each test.
  host::CallbackSlotsHook saved_slots_ = nullptr;
  table::OwnerHooks saved_owner_;
  table::GlobalNotifyHook saved_notify_ = nullptr;
};

TEST_F(HostTest, CallbackSlotsAreWrittenBySetterAndNullSlotsSkipped) {
  HostCallbacks cb{};
  cb.progress_begin = [](int32_t total, const char* text) {
    g_progress.push_back("begin " + std::to_string(total) + " " + text);
  };
  // Position 2 returns 1 and lets the work go on, while position 3 returns 0, which ProgressStep
  // reports as false.
  cb.progress_step = [](int32_t pos, const char*) -> int16_t { return pos < 3 ? 1 : 0; };
  EXPECT_EQ(AppSetHostCallbacks(AsApp(&g_app), &cb), 1);
  EXPECT_EQ(AppSetHostCallbacks(nullptr, &cb), 0);
  host::ProgressBegin(AsApp(&g_app), 600, "Redrawing ..");
  EXPECT_TRUE(host::ProgressStep(AsApp(&g_app), 2, ""));
  EXPECT_FALSE(host::ProgressStep(AsApp(&g_app), 3, ""));  // the host asks to stop
  host::ProgressEnd(AsApp(&g_app));                         // null slot: skipped
  EXPECT_EQ(g_progress, std::vector<std::string>{"begin 600 Redrawing .."});
  EXPECT_EQ(AppSetHostCallbacks(AsApp(&g_app), nullptr), 1);  // clears every slot
  EXPECT_EQ(g_app.slots.progress_begin, nullptr);
  EXPECT_TRUE(host::ProgressStep(AsApp(&g_app), 9, ""));
  // TearDown reinstalls the saved hook, so the null does not outlast this test.
  host::SetCallbackSlotsHook(nullptr);  // no application record kind yet
  EXPECT_EQ(AppSetHostCallbacks(AsApp(&g_app), &cb), 0);
}

TEST_F(HostTest, InterfaceIdentifiers) {
  const IID app = {0x6A481200, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
  const IID drawing = {0x6A481201, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
  EXPECT_TRUE(IID_IQvApp == app);
  EXPECT_TRUE(IID_IQvDrawing == drawing);
}

TEST_F(HostTest, DollarEntriesOfNotifyingTablesReachTheHost) {
  // Ids start at 20481, so the first entry, $LIMITS, gets exactly that id.
  TableRecord* vars = TableNewVarEx("D_DrawingDefaults_", 20481, 250, 10, 32, &g_drawing);
  uint16_t id = TableEntryNew(vars, "$LIMITS", 0);
  uint16_t plain = TableEntryNew(vars, "LIMITS", 0);
  ASSERT_EQ(id, 20481);
  // The datum is the address of this array and is compared as a pointer, so the array has to
  // outlive the calls that use it.
  char text[] = "1.0";
  EXPECT_EQ(TableEntrySetData(vars, id, reinterpret_cast<intptr_t>(text)), id);
  ASSERT_EQ(g_seen.size(), 1u);
  const auto& r = g_seen[0].record;
  EXPECT_EQ(r.owner, vars);
  EXPECT_EQ(r.item, nullptr);  // fixed-size tables have no entry node
  EXPECT_EQ(r.id, id);
  EXPECT_EQ(r.datum, reinterpret_cast<intptr_t>(text));
  EXPECT_EQ(r.variable_id, id);  // 0 from the caller: the entry id
  EXPECT_EQ(g_seen[0].tree_flags, 0x5u | table::kTreeNotifyFlag);
  EXPECT_EQ(g_drawing.tree_flags, 0x5u);  // the bit is restored afterwards

  g_global_notify = 0;
  // The reverse of the first case: the bit is set beforehand and the global switch is off. The
  // callback sees 0x5, and the bit is back once the call returns.
  g_drawing.tree_flags = 0x5 | table::kTreeNotifyFlag;
  EXPECT_EQ(table::EntrySetData(vars, id, 7, 20750), id);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[1].record.variable_id, 20750);
  EXPECT_EQ(g_seen[1].tree_flags, 0x5u);  // global switch off: the bit is cleared during the call
  EXPECT_EQ(g_drawing.tree_flags, 0x5u | table::kTreeNotifyFlag);
  g_global_notify = 1;
  g_drawing.tree_flags = 0x5;

  // Nothing is reported for other names, with notify off, or when refused.
  TableEntrySetData(vars, plain, 1);
  TableSetIsNotifyChanges(vars, 0);
  TableEntrySetData(vars, id, 2);
  TableSetIsNotifyChanges(vars, 1);
  // Id 99 lies below the table's first id, 20481, so no entry matches and the change is refused.
  TableEntrySetData(vars, 99, 2);
  EXPECT_EQ(g_seen.size(), 2u);
  TableDispose(&vars);
}

TEST_F(HostTest, ListTablesReportTheirNodeAndOwnersDecideWhoIsTold) {
  TableRecord* app_table = TableNewEx("A_Sys", 0, TABLE_NOTIFY | TABLE_UNIQUE_NAMES, &g_app);
  uint16_t id = TableEntryNew(app_table, "$X", 0);
  TableEntrySetData(app_table, id, 3);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_NE(g_seen[0].record.item, nullptr);
  EXPECT_EQ(static_cast<TableEntryRecord*>(g_seen[0].record.item)->head.id, id);

  // With has_tree false the flags hook returns null, so there is no bit to switch, yet the
  // application hook still leads to g_app. The count goes from 1 to 2.
  g_drawing.has_tree = false;  // a drawing without default tree still tells its application
  TableRecord* d = TableNewEx("D_X", 0, TABLE_NOTIFY, &g_drawing);
  TableEntrySetData(d, TableEntryNew(d, "$Y", 0), 4);
  EXPECT_EQ(g_seen.size(), 2u);
  g_drawing.has_tree = true;

  // The address of this local matches neither fake record, so its table has an owner but no
  // application. The orphan table below has no owner at all.
  int stranger = 0;
  TableRecord* other = TableNewEx("O", 0, TABLE_NOTIFY, &stranger);
  TableRecord* orphan = TableNew("N", 0, TABLE_NOTIFY);
  TableEntrySetData(other, TableEntryNew(other, "$Z", 0), 5);
  TableEntrySetData(orphan, TableEntryNew(orphan, "$Z", 0), 5);
  // app_table did report earlier, so the unchanged count of 2 shows that the empty slot is what
  // silences it here.
  g_app.slots.variable_changed = nullptr;
  TableEntrySetData(app_table, id, 6);
  EXPECT_EQ(g_seen.size(), 2u);
  // TableDispose gets the address of the loop's copy, so the four named pointers keep their old
  // values and must not be used after this.
  for (TableRecord* t : {app_table, d, other, orphan}) TableDispose(&t);
}

}  // namespace
