// Table storage: slot growth and trimming, the free-slot order, the id
// index and the sorted name index.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/table_internal.h"
#include "modlx40.h"

namespace {

using qv::engine::table::NameIndexValid;

struct Table {
  TableRecord* t;
  Table(int32_t max, uint32_t flags) : t(TableNew("S", max, flags)) {}
  ~Table() { TableDispose(&t); }
  operator TableRecord*() const { return t; }
};

TEST(TableStoreTest, GrowAndStepArithmetic) {
  using qv::engine::table::GrowStep;
  using qv::engine::table::ShrinkStep;
  EXPECT_EQ(GrowStep(32, 32, 32), 32);
  EXPECT_EQ(GrowStep(32, 64, 32), 64);   // two growth counts reach index 64
  EXPECT_EQ(GrowStep(32, 31, 32), 0);
  EXPECT_EQ(GrowStep(256, -1, 256), 256);  // asked without an index
  EXPECT_EQ(GrowStep(250, 250, 10), 10);
  EXPECT_EQ(ShrinkStep(31, 32), 0);
  EXPECT_EQ(ShrinkStep(70, 32), 64);
}

TEST(TableStoreTest, SlotsGrowByWholeCountsAndShrinkNoLowerThanTheStart) {
  Table t(16, 0x2);
  for (int i = 1; i <= 33; ++i) ASSERT_EQ(TableEntryNew(t, std::to_string(i).c_str(), i), i);
  EXPECT_EQ(t.t->slots.capacity, 64);
  for (int id = 33; id >= 2; --id) TableEntryDelete(t, static_cast<uint16_t>(id));
  EXPECT_EQ(t.t->slots.capacity, 32);
  EXPECT_EQ(TableCount(t), 1);
  TableEntryDelete(t, 1);
  EXPECT_EQ(t.t->slots.capacity, 32);  // never below the initial count
  EXPECT_EQ(t.t->slots.free_head, 0);
  EXPECT_EQ(t.t->slots.free_tail, 31);

  // A variable table grows and shrinks by its own growth count.
  TableRecord* v = TableNewVar("V", 100, 5, 3, 4);
  for (int i = 0; i < 9; ++i) TableEntryNew(v, std::to_string(i).c_str(), 0);
  EXPECT_EQ(v->slots.capacity, 11);
  for (uint16_t id = 108; id >= 104; --id) TableEntryDelete(v, id);
  EXPECT_EQ(v->slots.capacity, 5);
  TableDispose(&v);
}

TEST(TableStoreTest, FreedSlotsAreReusedLowestFirst) {
  Table t(8, 0x2);
  for (int i = 0; i < 12; ++i) TableEntryNew(t, std::to_string(i).c_str(), 0);
  // Slots 5, 2 and 9 (ids 6, 3 and 10), freed in that order.
  for (uint16_t id : {6, 3, 10}) TableEntryDelete(t, id);
  std::vector<int> slots;
  for (int i = 0; i < 3; ++i) slots.push_back(TableEntryNew(t, ("n" + std::to_string(i)).c_str(), 0) - 1);
  EXPECT_EQ(slots, (std::vector<int>{2, 5, 9}));
  EXPECT_EQ(TableEntryNew(t, "last", 0), 13);
}

TEST(TableStoreTest, FreeListStaysOrderedUnderRandomChurn) {
  std::mt19937 rng(7);
  Table t(6, 0x0);
  std::set<uint16_t> live;
  // The capacity by the growth rule: whole growth counts added to reach a
  // new slot, whole growth counts of trailing free slots given back after a
  // delete, never below the first size.
  int32_t capacity = t.t->slots.capacity;
  const int32_t initial = capacity, growth = t.t->slots.growth;
  for (int round = 0; round < 3000; ++round) {
    // Deletes win in every other run of rounds, often of the highest
    // entry, so that the table also shrinks.
    const bool shrinking = round / 500 % 2 != 0;
    if (live.empty() || (shrinking ? rng() % 4 == 0 : rng() % 3 != 0)) {
      uint16_t id = TableEntryNew(t, "x", 0);
      ASSERT_NE(id, 0);
      // A fixed table without grow-only ids takes the lowest free id.
      uint16_t expect = 1;
      while (live.count(expect)) ++expect;
      ASSERT_EQ(id, expect);
      live.insert(id);
      capacity += qv::engine::table::GrowStep(capacity, id - 1, growth);
    } else {
      auto it = live.begin();
      if (shrinking && rng() % 2) it = std::prev(live.end());
      else std::advance(it, rng() % live.size());
      TableEntryDelete(t, *it);
      live.erase(it);
      const int32_t highest = live.empty() ? -1 : *live.rbegin() - 1;
      capacity = std::max(initial, capacity - qv::engine::table::ShrinkStep(capacity - 1 - highest, growth));
    }
    const auto& s = t.t->slots;
    ASSERT_EQ(s.capacity, capacity) << round;
    int prev = -1, n = 0;
    for (int i = s.free_head; i >= 0; i = qv::engine::table::SlotAt(s, i)->next_free, ++n) {
      ASSERT_GT(i, prev);
      ASSERT_EQ(qv::engine::table::SlotAt(s, i)->uses, 0);
      prev = i;
    }
    ASSERT_EQ(n, s.capacity - static_cast<int>(live.size()));
    ASSERT_EQ(prev, s.free_tail);
  }
}

TEST(TableStoreTest, IdIndexBeyondItsFirstBlock) {
  Table t(0, 0x100);
  for (int i = 1; i <= 300; ++i) TableEntryNew(t, "", i * 10);
  EXPECT_EQ(t.t->id_index->capacity, 512);
  EXPECT_EQ(TableEntryGetData(t, 300), 3000);
  EXPECT_EQ(TableEntryGetData(t, 257), 2570);
  EXPECT_EQ(TableEntryGetData(t, 301), 0);
  for (uint16_t id = 300; id > 200; --id) TableEntryDelete(t, id);
  EXPECT_EQ(t.t->id_index->capacity, 256);
  EXPECT_EQ(t.t->id_index->count, 200);
  EXPECT_EQ(TableEntryGetData(t, 200), 2000);
}

TEST(TableStoreTest, SortedIndexWalksEveryEntryOfOneName) {
  Table t(0, 0x2000);
  for (const char* n : {"A", "B", "C", "B", "A", "C", "B"}) TableEntryNew(t, n, 0);
  uintptr_t it = 0;
  std::set<uint16_t> found;
  found.insert(TableEntryGetIDFirst(t, &it, "b"));
  found.insert(TableEntryGetIDNext(t, &it, "b"));
  found.insert(TableEntryGetIDNext(t, &it, "b"));
  EXPECT_EQ(found, (std::set<uint16_t>{2, 4, 7}));
  EXPECT_EQ(TableEntryGetIDNext(t, &it, "b"), 0);
  EXPECT_EQ(TableEntryGetIDNext(t, &it, "b"), 0);
  // Any change of the table ends a walk.
  TableEntryGetIDFirst(t, &it, "A");
  TableEntryNew(t, "D", 0);
  EXPECT_EQ(TableEntryGetIDNext(t, &it, "A"), 0);
}

// A model of a list table with both indexes kept against random adds,
// deletes and renames: every name's entries are found, the tree stays
// balanced and ordered.
TEST(TableStoreTest, SortedIndexAgainstAModel) {
  std::mt19937 rng(11);
  const char* names[] = {"a", "A", "ab", "abc", "b", "B0001", "b0", "", "zz", "Z"};
  for (uint32_t flags : {0x2102u, 0x2100u, 0x210Au}) {
    Table t(0, flags);
    bool unique = flags & 0x2, cs = flags & 0x8;
    auto key = [&](std::string s) {
      if (!cs)
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    std::map<uint16_t, std::string> model;
    for (int round = 0; round < 4000; ++round) {
      std::string name = names[rng() % 10];
      int op = static_cast<int>(rng() % 4);
      if (op <= 1 || model.empty()) {
        bool taken = std::any_of(model.begin(), model.end(), [&](auto& e) { return key(e.second) == key(name); });
        uint16_t id = TableEntryNew(t, name.c_str(), 0);
        ASSERT_EQ(id != 0, !(unique && taken)) << name;
        if (id) model[id] = name;
      } else {
        auto it = model.begin();
        std::advance(it, rng() % model.size());
        if (op == 2) {
          TableEntryDelete(t, it->first);
          model.erase(it);
        } else {
          bool taken = std::any_of(model.begin(), model.end(),
                                   [&](auto& e) { return e.first != it->first && key(e.second) == key(name); });
          uint16_t r = TableEntrySetName(t, it->first, name.c_str());
          ASSERT_EQ(r != 0, !(unique && taken));
          if (r) it->second = name;
        }
      }
      ASSERT_TRUE(NameIndexValid(t.t->name_index));
      if (round % 50) continue;
      for (const char* n : names) {
        std::set<uint16_t> want, got;
        for (auto& [id, s] : model)
          if (key(s) == key(n)) want.insert(id);
        uintptr_t it = 0;
        for (uint16_t id = TableEntryGetIDFirst(t, &it, n); id; id = TableEntryGetIDNext(t, &it, n))
          ASSERT_TRUE(got.insert(id).second);
        ASSERT_EQ(got, want) << n << " flags " << std::hex << flags;
      }
    }
    EXPECT_LE(qv::engine::table::NameIndexHeight(t.t->name_index), 16);
  }
}

}  // namespace
