// STROKETOOLS40 and the fixture plug-in loaded together: each answers from
// its own resources and keeps its own state; the fixture's accelerators.
#include <cstdlib>
#include <cstring>

#include "tool_fixture.h"
#include "win/accel.h"

namespace tooltest {
namespace {

// Loads a second plug-in beside the fixture's and calls exports of the same names in both, so that
// shared resources or state would show as the wrong plug-in's answer. Counts and strings come
// first, then the probe's registration table, then a running dragger in each. The table and the
// probe's dragger belong to the test, which has to release them.
TEST_F(ToolTest, TwoPluginsKeepTheirOwnResources) {
  qv::toolhost::ToolPlugin probe = host->LoadPath(QV_PROBE_TOOLS);
  ASSERT_NE(probe.handle, nullptr);
  auto count = probe.Get<int32_t (*)()>("EDDGetDraggersCount");
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(Fn<int32_t (*)()>("EDDGetDraggersCount")(), 12);
  char b[256];
  ASSERT_EQ(probe.Get<int32_t (*)(char*, int32_t, int32_t)>("EDDLoadTitleString")(b, 0, sizeof b), 1);
  EXPECT_STREQ(b, "Probe");
  ASSERT_EQ(Fn<int32_t (*)(char*, int32_t, int32_t)>("EDDLoadTitleString")(b, 0, sizeof b), 1);
  EXPECT_STREQ(b, "Line");
  EXPECT_EQ(probe.Get<int32_t (*)()>("EDDGetTBResourceLength")(), 0);  // it has no toolbar
  EXPECT_EQ(probe.Get<int32_t (*)(int32_t)>("EDDIsSelector")(1), 1);

  ToolRegistration* table = nullptr;
  int32_t flag = 0;
  ASSERT_EQ(probe.Get<int32_t (*)(ToolRegistration**, int32_t*)>("ETRegisterTools")(&table, &flag), 2);
  EXPECT_STREQ(table[0].menu_path, "Tools\nProbe");
  EXPECT_STREQ(table[1].menu_path, "");  // no newline: no path
  EXPECT_STREQ(table[1].menu_caption, "NoPath");
  EXPECT_EQ(table[0].own_objects, 0);
  EXPECT_EQ(table[0].requirement->flags, 2);
  EXPECT_EQ(table[0].requirement->walk_flags, 5);
  EXPECT_EQ(table[0].requirement->min_count, 1);
  EXPECT_EQ(table[0].requirement->kind_mask, 1);
  // The caller owns the table and what its rows point to. The rows go first, because their
  // pointers are lost once the array itself is freed.
  for (int i = 0; i < 2; ++i) {
    std::free(table[i].menu_path), std::free(table[i].menu_caption), std::free(table[i].status_text);
    std::free(table[i].tooltip), std::free(table[i].requirement);
  }
  std::free(table);

  // Both plug-ins' draggers at once, each with its own state.
  void* line = host->Start(plugin, 0);
  ASSERT_NE(line, nullptr);
  void* p = probe.Get<void* (*)(int32_t, int32_t)>("EDDCDragger")(2000, 2000);
  ASSERT_NE(p, nullptr);
  VertexRecord* v = VertexNewEx(1, 1, 0);
  auto next = probe.Get<int32_t (*)(void*, VertexRecord*, int32_t)>("EDDnextpoint");
  EXPECT_EQ(next(p, v, 1), 1);
  EXPECT_EQ(next(p, v, 1), 2);
  // The probe's dragger has already taken two points here, while this is the first for the
  // fixture's line tool.
  EXPECT_EQ(host->Point(1, 1), 0x1001);
  EXPECT_EQ(probe.Get<int32_t (*)(void*)>("EDDgetpromptID")(p), 2000);
  EXPECT_EQ(probe.Get<int32_t (*)(void*)>("EDDgetfirstLMIDS")(p), 1);

  // Accelerators: count, table with command ids less 99, shortcut texts.
  EXPECT_EQ(probe.Get<int32_t (*)(void*)>("EDDGetAccTableLength")(p), 2);
  ACCEL acc[2] = {};
  EXPECT_EQ(probe.Get<int32_t (*)(void*, ACCEL*)>("EDDGetAccTable")(p, acc), 42);
  EXPECT_EQ(acc[0].cmd, 1);
  EXPECT_EQ(acc[1].cmd, 2);
  char key[128], caption[128];
  // Filled without a terminator, so the string comparisons below hold only if the call wrote
  // complete texts.
  std::memset(key, 'k', sizeof key), std::memset(caption, 'c', sizeof caption);
  ShortcutInfo info{key, 0, caption};
  auto shot = probe.Get<int32_t (*)(void*, int32_t, ShortcutInfo*)>("EDDGetShotKeyInfo");
  EXPECT_EQ(shot(p, 1, &info), 1);
  EXPECT_STREQ(caption, "Close the probe");
  EXPECT_STREQ(key, "Alt+C");
  EXPECT_EQ(shot(p, 9, &info), 0);  // string 108 is missing
  // The buffer still held "Alt+C" from the call before, so this shows that the failing call
  // empties it.
  EXPECT_STREQ(key, "");
  VertexDispose(&v);
  // The dragger goes back to the plug-in that made it.
  probe.Get<void (*)(void*, int32_t)>("EDDDDragger")(p, 0);
}

}  // namespace
}  // namespace tooltest
