// Keyed tables: ids, names, use counts, data, wrappers, the chain, copy and
// destroy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <strings.h>

#include "core/heap_internal.h"
#include "core/table_internal.h"
#include "modlx40.h"

namespace {

// Disposes the table at the end of a test.
struct Table {
  TableRecord* t;
  Table(int32_t max, uint32_t flags, const char* name = "T") : t(TableNew(name, max, flags)) {}
  explicit Table(TableRecord* table) : t(table) {}
  ~Table() { TableDispose(&t); }
  operator TableRecord*() const { return t; }
};

std::string Name(TableRecord* t, uint16_t id) {
  char buf[300];
  TableEntryGetName(t, id, buf, sizeof buf);
  return buf;
}

std::vector<uint16_t> AllIds(TableRecord* t) {
  std::vector<uint16_t> ids;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it)) ids.push_back(id);
  return ids;
}

std::vector<uint16_t> IdsOfName(TableRecord* t, const char* name) {
  std::vector<uint16_t> ids;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryGetIDFirst(t, &it, name); id; id = TableEntryGetIDNext(t, &it, name))
    ids.push_back(id);
  return ids;
}

// A wrapper that records what it is told and, when told its object is gone,
// checks that the entry could still be read at that moment.
struct FakeWrapper : IWrapperLink {
  TableRecord* table = nullptr;
  uint16_t id = 0;
  int attaches = 0;
  std::string name_when_told;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Notify(int32_t, intptr_t) override { return S_OK; }
  HRESULT Attach(void* object) override {
    if (!object) {
      ++attaches;
      if (table) name_when_told = Name(table, id);
    }
    return S_OK;
  }
};

// Id allocation: a script of adds ("+name") and deletes ("-id") and the id
// each add must give (0 = refused).
TEST(TableIdsTest, AllocationInEveryKindOfTable) {
  struct Step {
    const char* op;
    int expect;
  };
  struct Case {
    const char* what;
    int32_t max;
    uint32_t flags;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"fixed reuses the freed id", 32, 0x2, {{"+A", 1}, {"+B", 2}, {"+C", 3}, {"-2", 0}, {"+D", 2}}},
      {"fixed grow-only", 32, 0x6, {{"+A", 1}, {"+B", 2}, {"+C", 3}, {"-2", 0}, {"+D", 4}, {"-4", 0}, {"+E", 5}}},
      {"fixed restarts at 1 when emptied", 32, 0x6, {{"+A", 1}, {"+B", 2}, {"-1", 0}, {"-2", 0}, {"+C", 1}}},
      {"list takes the smallest gap", 0, 0x2,
       {{"+A", 1}, {"+B", 2}, {"+C", 3}, {"+D", 4}, {"-3", 0}, {"+E", 3}, {"+F", 5}}},
      {"list with id index", 0, 0x102, {{"+A", 1}, {"+B", 2}, {"+C", 3}, {"-1", 0}, {"+D", 1}, {"+E", 4}}},
      {"list grow-only", 0, 0x6,
       {{"+A", 1}, {"+B", 2}, {"+C", 3}, {"-3", 0}, {"+D", 4}, {"-1", 0}, {"-2", 0}, {"-4", 0}, {"+E", 1}}},
      {"list grow-only, highest deleted", 0, 0x6, {{"+A", 1}, {"+B", 2}, {"-2", 0}, {"+C", 3}}},
  };
  for (const auto& c : cases) {
    Table t(c.max, c.flags);
    for (const auto& s : c.steps) {
      if (s.op[0] == '+') {
        EXPECT_EQ(TableEntryNew(t, s.op + 1, 0), s.expect) << c.what << " " << s.op;
      } else {
        EXPECT_EQ(TableEntryDelete(t, static_cast<uint16_t>(std::atoi(s.op + 1))), 0) << c.what << " " << s.op;
      }
    }
    // Iteration is in id order whatever the order of the adds.
    auto ids = AllIds(t);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << c.what;
    EXPECT_EQ(ids.size(), TableCount(t)) << c.what;
  }
}

TEST(TableIdsTest, SixteenBitOverflowIsRefusedAndLeavesTheTable) {
  // A variable table whose ids start near the top of the 16-bit range.
  Table fixed(TableNewVar("V", 0xFFF0, 4, 4, 8));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(TableEntryNew(fixed, ("N" + std::to_string(i)).c_str(), 0), 0xFFF0 + i);
  uint32_t hash = TableGetHash(fixed);
  EXPECT_EQ(TableEntryNew(fixed, "Over", 0), 0);
  EXPECT_EQ(TableCount(fixed), 15);
  EXPECT_EQ(TableGetHash(fixed), hash + 1);

  Table list(0, 0x4);
  uint16_t last = 0;
  for (int i = 0; i < 0xFFFE; ++i) last = TableEntryNew(list, "", 0);
  EXPECT_EQ(last, 0xFFFE);
  EXPECT_EQ(TableEntryNew(list, "", 0), 0);  // 0xFFFF is never an id
  EXPECT_EQ(TableCount(list), 0xFFFE);
  EXPECT_EQ(TableEntryDelete(list, 5), 0);
  EXPECT_EQ(TableEntryNew(list, "", 0), 0);  // grow-only: no reuse while entries remain
}

TEST(TableNamesTest, UniqueDuplicateAndShareModes) {
  for (uint32_t index : {0u, 0x2000u}) {  // scanned and sorted-index lookups behave alike
    Table unique(0, 0x2 | index);
    EXPECT_EQ(TableEntryNew(unique, "Layer", 1), 1);
    EXPECT_EQ(TableEntryNew(unique, "LAYER", 2), 0);  // names ignore case
    EXPECT_EQ(TableCount(unique), 1);
    uintptr_t it = 0;
    EXPECT_EQ(TableEntryGetIDFirst(unique, &it, "layer"), 1);
    EXPECT_EQ(TableEntryGetIDNext(unique, &it, "layer"), 0);

    Table dup(0, index);
    EXPECT_EQ(TableEntryNew(dup, "Same", 1), 1);
    EXPECT_EQ(TableEntryNew(dup, "Other", 2), 2);
    EXPECT_EQ(TableEntryNew(dup, "Same", 3), 3);
    EXPECT_EQ(Name(dup, 1), "Same");  // the id digits are not part of the name
    EXPECT_EQ(Name(dup, 3), "Same");
    EXPECT_EQ(TableEntryGetName(dup, 3, nullptr, 0), 4);
    auto ids = IdsOfName(dup, "SAME");
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<uint16_t>{1, 3})) << index;
    EXPECT_TRUE(IdsOfName(dup, "Same0001").empty());  // the digits are never matched
    EXPECT_TRUE(IdsOfName(dup, "Sam").empty());

    Table share(0, 0x1 | index);
    uint16_t id = TableEntryNew(share, "Pen", 7);
    EXPECT_EQ(TableEntryNew(share, "pen", 7), id);  // one more use
    EXPECT_EQ(TableEntryNew(share, "Pen", 8), 0);   // same name, other datum
    EXPECT_EQ(TableEntrySetData(share, id, 7), id);  // unchanged value: fine
    EXPECT_EQ(TableEntrySetData(share, id, 9), 0);   // a shared entry never changes in place
    EXPECT_EQ(TableEntrySetName(share, id, "Brush"), 0);
    EXPECT_EQ(TableEntrySetName(share, id, "PEN"), id);  // equal ignoring case
    EXPECT_EQ(TableEntryDelete(share, id), 1);
    EXPECT_EQ(TableEntryGetData(share, id), 7);
    EXPECT_EQ(TableEntrySetData(share, id, 9), id);  // one use left
    EXPECT_EQ(TableEntryDelete(share, id), 0);
    EXPECT_EQ(TableCount(share), 0);
  }
  Table both(0, 0x3);  // unique names come before sharing
  EXPECT_EQ(TableEntryNew(both, "X", 7), 1);
  EXPECT_EQ(TableEntryNew(both, "X", 7), 0);
}

TEST(TableNamesTest, CaseSwitchAndRenames) {
  Table cs(0, 0x2 | 0x8 | 0x2000);
  EXPECT_EQ(TableEntryNew(cs, "abc", 0), 1);
  EXPECT_EQ(TableEntryNew(cs, "ABC", 0), 2);
  uintptr_t it = 0;
  EXPECT_EQ(TableEntryGetIDFirst(cs, &it, "ABC"), 2);
  EXPECT_EQ(TableEntryGetIDFirst(cs, &it, "Abc"), 0);

  for (int32_t max : {0, 16}) {
    Table u(max, 0x2 | (max ? 0 : 0x2000));
    uint16_t a = TableEntryNew(u, "Alpha", 0), b = TableEntryNew(u, "Beta", 0);
    EXPECT_EQ(TableEntrySetName(u, b, "ALPHA"), 0) << max;  // onto another entry's name
    EXPECT_EQ(TableEntrySetName(u, a, "ALPHA"), a) << max;  // its own name in other case
    EXPECT_EQ(TableEntrySetName(u, b, "Gamma"), b) << max;
    EXPECT_EQ(TableEntryGetIDFirst(u, &it, "gamma"), b) << max;
    EXPECT_EQ(TableEntryGetIDFirst(u, &it, "beta"), 0) << max;
    TableEntryReplaceAt(u, a, "Delta", 42);
    EXPECT_EQ(Name(u, a), "Delta");
    EXPECT_EQ(TableEntryGetData(u, a), 42);
    TableEntryReplaceAt(u, a, "Gamma", 43);  // refused rename: the datum stays
    EXPECT_EQ(TableEntryGetData(u, a), 42);
  }
}

TEST(TableNamesTest, FixedTablesLimitTheNameLength) {
  for (uint32_t flags : {0x2u, 0x0u}) {  // with and without id digits stored
    Table t(8, flags);
    EXPECT_EQ(TableEntryNew(t, "12345678", 0), 1) << flags;
    EXPECT_EQ(TableEntryNew(t, "123456789", 0), 0) << flags;
    EXPECT_EQ(TableEntrySetName(t, 1, "abcdefghi"), 0) << flags;
    EXPECT_EQ(TableEntrySetName(t, 1, "abcdefgh"), 1) << flags;
    EXPECT_EQ(Name(t, 1), "abcdefgh");
  }
  Table list(0, 0x2);
  std::string long_name(5000, 'x');
  uint16_t id = TableEntryNew(list, long_name.c_str(), 0);
  ASSERT_NE(id, 0);
  EXPECT_EQ(TableEntryGetName(list, id, nullptr, 0), 5000);
  char small[4];
  EXPECT_EQ(TableEntryGetName(list, id, small, sizeof small), 3);
  EXPECT_STREQ(small, "xxx");
}

TEST(TableFlagsTest, ReportedFlags) {
  struct Case {
    int32_t max;
    uint32_t flags;
    uint32_t expect;
  };
  const Case cases[] = {
      {32, 0x2112, 0x12},   // fixed tables have no index
      {0, 0x2112, 0x7712},  // list tables keep both
      {0, 0x3F, 0x3F},
      {0, 0x0100, 0x700},
      {0, 0x0200, 0x0},     // bits 8-10 must hold exactly 1
      {0, 0x2000, 0x7000},
      {0, 0x1000, 0x0},     // bits 12-14 must hold exactly 2
      {-5, 0x0102, 0x702},  // a negative maximum makes a list table
      {0, 0xFFFF0040, 0x0}, // other bits are ignored
  };
  for (const auto& c : cases) {
    Table t(c.max, c.flags);
    EXPECT_EQ(TableGetFlags(t), c.expect) << std::hex << c.flags;
  }
  Table var(TableNewVar("V", 0, 0, 0, 0));
  EXPECT_EQ(TableGetFlags(var), 0x12u);
  EXPECT_EQ(var.t->slots.base, 1);
  EXPECT_EQ(var.t->slots.capacity, 32);
  EXPECT_EQ(var.t->variable, 1);
  EXPECT_EQ(TableEntryNew(var, "X", 0), 1);
  EXPECT_EQ(TableEntryNew(var, "XY", 0), 0);  // a maximum of 0 counts as 1
  Table d(0, 0);
  EXPECT_EQ(TableSetDropCollisions(d, 5), d.t);
  EXPECT_EQ(TableGetFlags(d), 0x20u);
  EXPECT_EQ(TableGetIsNotifyChanges(d), 0);
  // The setter answers the table, so that calls can be chained.
  EXPECT_EQ(TableSetIsNotifyChanges(d, 5), d.t);
  EXPECT_EQ(TableGetIsNotifyChanges(d), 1);
  EXPECT_EQ(TableSetIsNotifyChanges(d, 0), d.t);
  EXPECT_EQ(TableGetIsNotifyChanges(d), 0);
  EXPECT_EQ(TableSetIsNotifyChanges(nullptr, 1), nullptr);
}

TEST(TableHashTest, EveryChangeCountsRefusedOnesToo) {
  Table t(8, 0x2);
  uint16_t a = TableEntryNew(t, "A", 1);
  struct Op {
    const char* what;
    std::function<void()> run;
    uint32_t delta;
  };
  const std::vector<Op> ops = {
      {"add", [&] { TableEntryNew(t, "B", 0); }, 1},
      {"refused add", [&] { TableEntryNew(t, "A", 0); }, 1},
      {"too long", [&] { TableEntryNew(t, "123456789", 0); }, 1},
      {"delete absent", [&] { TableEntryDelete(t, 99); }, 1},
      {"set data", [&] { TableEntrySetData(t, a, 5); }, 1},
      {"set data absent", [&] { TableEntrySetData(t, 99, 5); }, 1},
      {"rename", [&] { TableEntrySetName(t, a, "C"); }, 1},
      {"refused rename", [&] { TableEntrySetName(t, a, "B"); }, 1},
      {"replace", [&] { TableEntryReplaceAt(t, a, "D", 6); }, 2},
      {"table name", [&] { TableSetName(t, "U"); }, 1},
      {"reads", [&] { TableEntryGetData(t, a); TableEntryGetName(t, a, nullptr, 0); TableCount(t); }, 0},
      {"wrapper", [&] { TableEntrySetWrapper(t, a, nullptr); }, 0},
  };
  for (const auto& op : ops) {
    uint32_t before = TableGetHash(t);
    op.run();
    EXPECT_EQ(TableGetHash(t) - before, op.delta) << op.what;
  }
}

TEST(TableBadInputTest, AbsentIdsAndNullArguments) {
  Table t(0, 0x2);
  TableEntryNew(t, "A", 5);
  for (uint16_t id : {uint16_t{0}, uint16_t{0xFFFF}, uint16_t{2}}) {
    MODLXResult(1);
    EXPECT_EQ(TableEntryGetData(t, id), 0);
    EXPECT_EQ(TableEntrySetData(t, id, 1), 0);
    EXPECT_EQ(TableEntrySetName(t, id, "B"), 0);
    EXPECT_EQ(TableEntryGetWrapper(t, id), nullptr);
    EXPECT_EQ(TableEntrySetWrapper(t, id, nullptr), 0);
    EXPECT_EQ(MODLXResult(1), 0) << id;  // these leave the code alone
    char buf[8] = "junk";
    EXPECT_EQ(TableEntryGetName(t, id, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(MODLXResult(1), 3) << id;
    EXPECT_EQ(TableEntryDelete(t, id), 0);
    EXPECT_EQ(MODLXResult(1), 3) << id;
  }
  EXPECT_EQ(TableCount(t), 1);
  // Null tables and texts never crash.
  EXPECT_EQ(TableEntryNew(nullptr, "A", 0), 0);
  EXPECT_EQ(TableEntryGetData(nullptr, 1), 0);
  EXPECT_EQ(TableCount(nullptr), 0);
  EXPECT_EQ(TableGetHandle(nullptr), nullptr);
  EXPECT_EQ(TableEntryNew(t, nullptr, 0), 2);  // the empty name
  EXPECT_EQ(Name(t, 2), "");
  TableRecord* none = nullptr;
  TableDispose(&none);
  TableDispose(nullptr);
  EXPECT_EQ(TableDestroy(nullptr, 2), 0);
  EXPECT_EQ(TableCopy(nullptr, t, 1, 0), 0);
  // Sizes no heap could give are refused with code 1; slot counts beyond
  // the 16-bit ids are cut down.
  MODLXResult(1);
  EXPECT_EQ(TableNew("Huge", INT32_MAX, 0), nullptr);
  EXPECT_EQ(TableNew("Huge", 100000000, 0), nullptr);
  EXPECT_EQ(MODLXResult(1), 1);
  Table big(TableNewVar("Big", 1, INT32_MAX, INT32_MAX, 4));
  ASSERT_NE(big.t, nullptr);
  EXPECT_EQ(big.t->slots.capacity, 0x10000);
  char buf[4];
  EXPECT_EQ(TableGetName(t, buf, 0), 0);
  EXPECT_EQ(TableGetName(t, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "T");
}

TEST(TableWrapperTest, ToldOnlyWhenTheEntryGoes) {
  for (int32_t max : {0, 16}) {
    Table t(max, 0x1);
    FakeWrapper w;
    uint16_t id = TableEntryNew(t, "W", 3);
    TableEntryNew(t, "W", 3);  // two uses
    ASSERT_EQ(TableEntrySetWrapper(t, id, &w), 1);
    EXPECT_EQ(TableEntryGetWrapper(t, id), &w);
    w.table = t;
    w.id = id;
    EXPECT_EQ(TableEntryDelete(t, id), 1);
    EXPECT_EQ(w.attaches, 0) << max;  // a use remains
    EXPECT_EQ(TableEntryDelete(t, id), 0);
    EXPECT_EQ(w.attaches, 1) << max;
    EXPECT_EQ(w.name_when_told, "W") << max;  // told before the entry was freed

    FakeWrapper v;
    uint16_t other = TableEntryNew(t, "V", 4);
    TableEntrySetWrapper(t, other, &v);
    TableDispose(&t.t);
    EXPECT_EQ(v.attaches, 1) << max;  // disposing the table lets go of every wrapper
    t.t = nullptr;
  }
}

TEST(TableChainTest, HandlesIterationAndDisposal) {
  TableRecord* a = TableNew("00000001_Layers_", 0, 0);
  TableRecord* b = TableNew("00000001_layers_", 0, 0);
  TableRecord* c = TableNew("Other", 0, 0);
  EXPECT_EQ(TableGetHandle("00000001_LAYERS_"), b);  // the newest of equal names
  EXPECT_EQ(TableGetHandle("Missing"), nullptr);
  uintptr_t it = 0;
  EXPECT_EQ(TableFirst(&it), c);
  TableRecord* b_copy = b;
  TableDispose(&b);
  EXPECT_EQ(b, b_copy);  // the caller's variable is left as it was
  EXPECT_EQ(TableNext(&it), a);  // the walk skips the disposed table
  EXPECT_EQ(TableNext(&it), nullptr);
  EXPECT_EQ(TableGetHandle("00000001_LAYERS_"), a);
  EXPECT_EQ(TableSetName(a, "Renamed"), 7);
  EXPECT_EQ(TableGetHandle("renamed"), a);
  int owner = 0;
  TableRecord* d = TableNewEx("D", 0, 0, &owner);
  EXPECT_EQ(TableGetOwner(d), &owner);
  EXPECT_EQ(TableGetOwner(a), nullptr);
  for (TableRecord* t : {a, c, d}) TableDispose(&t);
}

// A look-up by name gives what a walk of the whole chain (newest first,
// names compared without case) finds, through makes, renames and disposals
// of tables sharing names in different cases.
TEST(TableChainTest, LookUpByNameMatchesAWalkOfTheChain) {
  auto walked = [](const std::string& name) -> TableRecord* {
    uintptr_t it = 0;
    for (TableRecord* t = TableFirst(&it); t; t = TableNext(&it)) {
      char held[128] = {0};
      TableGetName(t, held, sizeof held);
      if (strcasecmp(held, name.c_str()) == 0) return t;
    }
    return nullptr;
  };
  const std::vector<std::string> names = {"IdxA", "idxa", "IDXB", "IdxC", "", "IdxA_long_name"};
  std::vector<TableRecord*> made;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  auto check = [&](int step) {
    for (const std::string& n : names) EXPECT_EQ(TableGetHandle(n.c_str()), walked(n)) << n << " step " << step;
  };
  for (int step = 0; step < 300; ++step) {
    const uint32_t what = next() % 4;
    if (what < 2 || made.empty()) {
      made.push_back(TableNew(names[next() % names.size()].c_str(), 0, 0));
    } else if (what == 2) {
      TableSetName(made[next() % made.size()], names[next() % names.size()].c_str());
    } else {
      const size_t i = next() % made.size();
      TableDispose(&made[i]);
      made.erase(made.begin() + static_cast<std::ptrdiff_t>(i));
    }
    check(step);
  }
  for (TableRecord*& t : made) TableDispose(&t);
  for (const std::string& n : names) EXPECT_EQ(TableGetHandle(n.c_str()), walked(n)) << n;
}

TEST(TableChainTest, WalksGoOnWhereTheyWereLeft) {
  std::vector<TableRecord*> made;
  for (int i = 0; i < 6; ++i) made.push_back(TableNew(("Walk" + std::to_string(i)).c_str(), 0, 0));
  auto mine = [&made](TableRecord* t) { return std::find(made.begin(), made.end(), t) != made.end(); };
  // Two walks taking turns: each goes on from its own place.
  uintptr_t a = 0, b = 0;
  std::vector<TableRecord*> seen_a, seen_b;
  TableRecord* ta = TableFirst(&a);
  TableRecord* tb = TableFirst(&b);
  while (ta || tb) {
    if (ta) {
      if (mine(ta)) seen_a.push_back(ta);
      ta = TableNext(&a);
    }
    if (tb) {
      if (mine(tb)) seen_b.push_back(tb);
      tb = TableNext(&b);
    }
  }
  const std::vector<TableRecord*> newest_first(made.rbegin(), made.rend());
  EXPECT_EQ(seen_a, newest_first);
  EXPECT_EQ(seen_b, newest_first);
  // The table a walk stands on is disposed: the walk goes on with the next.
  uintptr_t it = 0;
  EXPECT_EQ(TableFirst(&it), made[5]);
  TableDispose(&made[4]);
  made[4] = nullptr;
  EXPECT_EQ(TableNext(&it), made[3]);
  // A table made during a walk is not met by it.
  TableRecord* late = TableNew("Late", 0, 0);
  EXPECT_EQ(TableNext(&it), made[2]);
  for (TableRecord*& t : made) TableDispose(&t);
  TableDispose(&late);
}

TEST(TableIterTest, DeletingDuringAWalk) {
  for (uint32_t flags : {0x0u, 0x100u}) {
    for (int32_t max : {0, 8}) {
      Table t(max, flags);
      for (int i = 0; i < 10; ++i) TableEntryNew(t, "E", i);
      std::vector<uint16_t> seen;
      uintptr_t it = 0;
      for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it)) {
        seen.push_back(id);
        TableEntryDelete(t, id);
        if (id == 4) TableEntryDelete(t, 5);  // the one the iterator stands on
      }
      EXPECT_EQ(seen, (std::vector<uint16_t>{1, 2, 3, 4, 6, 7, 8, 9, 10})) << flags << " " << max;
      EXPECT_EQ(TableCount(t), 0);
    }
  }
}

TEST(TableDestroyTest, ModesFreeOrKeepTheData) {
  struct Case {
    int16_t mode;
    bool freed;
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}, Case{4, false}}) {
    TableRecord* t = TableNew("D", 0, 0);
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i) {
      blocks.push_back(MODLXNewEx(16));
      TableEntryNew(t, "E", reinterpret_cast<intptr_t>(blocks.back()));
    }
    int64_t live = qv::engine::heap::LiveBlocks();
    EXPECT_EQ(TableDestroy(t, c.mode), 1);
    int64_t table_blocks = 1 + 1 + 3 * 2;  // record, name, 3 nodes with names
    EXPECT_EQ(qv::engine::heap::LiveBlocks(), live - table_blocks - (c.freed ? 3 : 0)) << c.mode;
    if (!c.freed)
      for (void* b : blocks) MODLXDisposeEx(b);
  }
}

TEST(TableCopyTest, Modes) {
  Table src(0, 0);
  const char* texts[] = {"one", "two"};
  void* blocks[2];
  for (int i = 0; i < 2; ++i) {
    blocks[i] = qv::engine::StrDupBlock(texts[i]);
    TableEntryNew(src, i ? std::string(300, 'n').c_str() : "First", reinterpret_cast<intptr_t>(blocks[i]));
  }
  for (int32_t mode : {0, 1, 2, 3, 7}) {
    Table dst(0, 0);
    EXPECT_EQ(TableCopy(src, dst, mode, 3), 1);
    if (mode < 1 || mode > 3) {
      EXPECT_EQ(TableCount(dst), 0) << mode;
      continue;
    }
    ASSERT_EQ(TableCount(dst), 2) << mode;
    EXPECT_EQ(Name(dst, 1), "First");
    EXPECT_EQ(Name(dst, 2), std::string(255, 'n'));  // names pass through a 256-character buffer
    for (uint16_t id : {uint16_t{1}, uint16_t{2}}) {
      auto* d = reinterpret_cast<char*>(TableEntryGetData(dst, id));
      if (mode == 1) {
        EXPECT_EQ(d, blocks[id - 1]);
      } else {
        EXPECT_NE(d, blocks[id - 1]);
        EXPECT_EQ(std::memcmp(d, texts[id - 1], mode == 2 ? 4 : 3), 0);
        MODLXDisposeEx(d);
      }
    }
  }
  // The target's rules apply, and refused copies do not leak.
  Table unique(0, 0x2);
  TableEntryNew(unique, "First", 0);
  int64_t live = qv::engine::heap::LiveBlocks();
  TableCopy(src, unique, 2, 0);
  EXPECT_EQ(TableCount(unique), 2);
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), live + 2 + 1);  // one node, its name, one text copy
  MODLXDisposeEx(reinterpret_cast<void*>(TableEntryGetData(unique, 2)));
  // A table copied into itself doubles once and ends.
  TableCopy(src, src, 1, 0);
  EXPECT_EQ(TableCount(src), 4);
  for (void* b : blocks) MODLXDisposeEx(b);
}

TEST(TableMemoryTest, RefusedAllocationsRefuseCleanly) {
  // Each allocation of a new list entry (node, name, index growth) failing
  // in turn: the add is refused with code 1 and nothing leaks.
  Table t(0, 0x2102);
  for (int i = 0; i < 256; ++i) TableEntryNew(t, ("N" + std::to_string(i)).c_str(), i);
  int64_t live = qv::engine::heap::LiveBlocks();
  for (int n = 1; n <= 4; ++n) {
    MODLXResult(1);
    qv::engine::heap::FailAllocation(n);
    uint32_t before = TableCount(t);
    EXPECT_EQ(TableEntryNew(t, "Extra", 1), 0) << n;
    EXPECT_EQ(MODLXResult(1), 1) << n;
    EXPECT_EQ(TableCount(t), before);
    EXPECT_EQ(qv::engine::heap::LiveBlocks(), live) << n;
    EXPECT_TRUE(qv::engine::table::NameIndexValid(t.t->name_index));
  }
  qv::engine::heap::FailAllocation(0);
  EXPECT_EQ(TableEntryNew(t, "Extra", 1), 257);
  uintptr_t it = 0;
  EXPECT_EQ(TableEntryGetIDFirst(t, &it, "extra"), 257);

  for (int n = 1; n <= 4; ++n) {
    qv::engine::heap::FailAllocation(n);
    TableRecord* made = TableNew("M", 0, 0x2102);
    qv::engine::heap::FailAllocation(0);
    if (made) TableDispose(&made);
  }
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), live + 3);  // only "Extra" (node, name, tree node) remains
}

// --- Finding entries by name while entries are made, deleted, renamed and
// made again: every look-up must answer what a walk of the entries in id
// order answers (first entry of the name, the ids of a repeated name in
// order, the table's case rule, the uniqueness refusals), in every kind of
// table that finds names without a sorted index.

struct Kind {
  const char* what;
  int32_t max_name;  // > 0: fixed-size table
  uint32_t flags;
};

constexpr Kind kKinds[] = {
    {"fixed, unique names", 16, TABLE_UNIQUE_NAMES},
    {"fixed, repeated names", 16, 0},
    {"fixed, repeated case-sensitive names", 16, TABLE_CASE_SENSITIVE},
    {"fixed, unique case-sensitive names, grow-only ids", 16,
     TABLE_UNIQUE_NAMES | TABLE_CASE_SENSITIVE | TABLE_GROW_ONLY_IDS},
    {"list, repeated names", 0, 0},
    {"list with id index, unique names", 0, TABLE_UNIQUE_NAMES | TABLE_ID_INDEX},
    {"list, shared equal entries", 0, TABLE_SHARE_EQUAL},
};

const char* const kNames[] = {"a", "A", "b", "B", "ab", "AB", "Layer", "LAYER", "layer", "x1", ""};

bool Same(const std::string& a, const std::string& b, bool case_sensitive) {
  return case_sensitive ? a == b : strcasecmp(a.c_str(), b.c_str()) == 0;
}

// What a walk of every entry in id order finds for the name.
std::vector<uint16_t> Walk(TableRecord* t, const std::string& name, bool case_sensitive) {
  std::vector<uint16_t> ids;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it))
    if (Same(Name(t, id), name, case_sensitive)) ids.push_back(id);
  return ids;
}

TEST(TableNameLookUpTest, AnswersAsAWalkThroughEveryChange) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.what);
    Table t(kind.max_name, kind.flags, "NameLookUp");
    ASSERT_NE(t.t, nullptr);
    const bool unique = kind.flags & TABLE_UNIQUE_NAMES;
    const bool case_sensitive = kind.flags & TABLE_CASE_SENSITIVE;
    std::mt19937 random(7);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    for (int step = 0; step < 600; ++step) {
      const char* name = kNames[pick(std::size(kNames))];
      std::vector<uint16_t> ids = AllIds(t);
      switch (pick(4)) {
        case 0:
        case 1: {  // made (or refused, or one more use of a shared entry)
          const std::vector<uint16_t> before = Walk(t, name, case_sensitive);
          const intptr_t datum = static_cast<intptr_t>(pick(2));
          const uint16_t id = TableEntryNew(t, name, datum);
          if (unique && !before.empty()) {
            EXPECT_EQ(id, 0) << step << " " << name;
          }
          break;
        }
        case 2:  // deleted
          if (!ids.empty()) TableEntryDelete(t, ids[pick(ids.size())]);
          break;
        default: {  // renamed
          if (ids.empty()) break;
          const uint16_t id = ids[pick(ids.size())];
          const std::vector<uint16_t> holders = Walk(t, name, case_sensitive);
          const bool taken = unique && !holders.empty() && holders[0] != id;
          const uint16_t renamed = TableEntrySetName(t, id, name);
          if (taken) {
            EXPECT_EQ(renamed, 0) << step << " " << name;
          }
          break;
        }
      }
      // Every name is looked up after every change, so that the look-up's
      // own state lives through the next change.
      for (const char* q : kNames) {
        const std::vector<uint16_t> expected = Walk(t, q, case_sensitive);
        const uint16_t first = expected.empty() ? 0 : expected[0];
        ASSERT_EQ(TableEntryGetIDFirst(t, nullptr, q), first) << step << " " << q;
        if (unique)
          ASSERT_EQ(IdsOfName(t, q), expected.empty() ? std::vector<uint16_t>{} : std::vector<uint16_t>{first})
              << step << " " << q;
        else
          ASSERT_EQ(IdsOfName(t, q), expected) << step << " " << q;
      }
    }
  }
}

// A look-up resumed from an iterator of another name, or from an id that
// was deleted meanwhile, goes on with the next entry of the name above it.
TEST(TableNameLookUpTest, IteratorsGoOnAboveTheirId) {
  for (int32_t max : {16, 0}) {
    Table t(max, 0, "NameLookUp");
    for (const char* n : {"p", "q", "P", "q", "p", "p"}) TableEntryNew(t, n, 0);  // ids 1..6
    uintptr_t it = 0;
    EXPECT_EQ(TableEntryGetIDFirst(t, &it, "p"), 1) << max;
    EXPECT_EQ(it, 3u) << max;
    TableEntryDelete(t, 3);
    EXPECT_EQ(TableEntryGetIDNext(t, &it, "p"), 5) << max;
    EXPECT_EQ(TableEntryGetIDNext(t, &it, "p"), 6) << max;
    EXPECT_EQ(TableEntryGetIDNext(t, &it, "p"), 0) << max;
    it = 2;  // another name's place
    EXPECT_EQ(TableEntryGetIDNext(t, &it, "Q"), 2) << max;
    EXPECT_EQ(TableEntryGetIDNext(t, &it, "Q"), 4) << max;
    EXPECT_EQ(TableEntryNew(t, "P", 0), 3) << max;  // the freed id comes back under the name
    EXPECT_EQ(IdsOfName(t, "p"), (std::vector<uint16_t>{1, 3, 5, 6})) << max;
  }
}

// Through the exports that name drawings' tables: a layer renamed, deleted
// and made again is found by its new name only.
TEST(TableNameLookUpTest, LayersRenamedDeletedAndMadeAgain) {
  AppRecord* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "names", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  const uint16_t walls = LayerNew(d, "Walls", 1, 0, 0, 0xFF, 0, 1);
  ASSERT_NE(walls, 0);
  EXPECT_EQ(LayerGetID(d, "WALLS"), walls);
  ASSERT_EQ(LayerSetName(d, walls, "Doors"), walls);
  EXPECT_EQ(LayerGetID(d, "walls"), 0);
  EXPECT_EQ(LayerGetID(d, "doors"), walls);
  LayerDispose(d, walls);
  EXPECT_EQ(LayerGetID(d, "Doors"), 0);
  const uint16_t again = LayerNew(d, "walls", 1, 0, 0, 0xFF, 0, 1);
  EXPECT_EQ(LayerGetID(d, "Walls"), again);
  EXPECT_EQ(LayerGetID(d, "Doors"), 0);
  DrawingDispose(&d);
  AppDispose(&app);
}

}  // namespace
