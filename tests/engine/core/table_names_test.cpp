// Finding table entries by name while entries are made, deleted, renamed
// and made again: every look-up must answer what a walk of the entries in
// id order answers (first entry of the name, the ids of a repeated name in
// order, the case rule of the table, the uniqueness refusals), in every kind
// of table that finds names without a sorted index.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <strings.h>

#include "modlx40.h"

namespace {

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

std::string NameOf(TableRecord* t, uint16_t id) {
  char buf[64];
  TableEntryGetName(t, id, buf, sizeof buf);
  return buf;
}

bool Same(const std::string& a, const std::string& b, bool case_sensitive) {
  return case_sensitive ? a == b : strcasecmp(a.c_str(), b.c_str()) == 0;
}

// What a walk of every entry in id order finds for the name.
std::vector<uint16_t> Walk(TableRecord* t, const std::string& name, bool case_sensitive) {
  std::vector<uint16_t> ids;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it))
    if (Same(NameOf(t, id), name, case_sensitive)) ids.push_back(id);
  return ids;
}

std::vector<uint16_t> LookUp(TableRecord* t, const char* name) {
  std::vector<uint16_t> ids;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryGetIDFirst(t, &it, name); id; id = TableEntryGetIDNext(t, &it, name))
    ids.push_back(id);
  return ids;
}

TEST(TableNameLookUpTest, AnswersAsAWalkThroughEveryChange) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.what);
    TableRecord* t = TableNew("NameLookUp", kind.max_name, kind.flags);
    ASSERT_NE(t, nullptr);
    const bool unique = kind.flags & TABLE_UNIQUE_NAMES;
    const bool case_sensitive = kind.flags & TABLE_CASE_SENSITIVE;
    std::mt19937 random(7);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto live = [&] {
      std::vector<uint16_t> ids;
      uintptr_t it = 0;
      for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it)) ids.push_back(id);
      return ids;
    };
    for (int step = 0; step < 600; ++step) {
      const char* name = kNames[pick(std::size(kNames))];
      std::vector<uint16_t> ids = live();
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
          ASSERT_EQ(LookUp(t, q), expected.empty() ? std::vector<uint16_t>{} : std::vector<uint16_t>{first})
              << step << " " << q;
        else
          ASSERT_EQ(LookUp(t, q), expected) << step << " " << q;
      }
    }
    TableDispose(&t);
  }
}

// A look-up resumed from an iterator of another name, or from an id that
// was deleted meanwhile, goes on with the next entry of the name above it.
TEST(TableNameLookUpTest, IteratorsGoOnAboveTheirId) {
  for (int32_t max : {16, 0}) {
    TableRecord* t = TableNew("NameLookUp", max, 0);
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
    EXPECT_EQ(LookUp(t, "p"), (std::vector<uint16_t>{1, 3, 5, 6})) << max;
    TableDispose(&t);
  }
}

// Through the exports that name drawings' tables: a layer renamed, deleted
// and made again is found by its new name only.
TEST(TableNameLookUpTest, LayersRenamedDeletedAndMadeAgain) {
  AppRecord* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "names", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  TableRecord* layers = LayerGetHandle(d);
  const uint16_t walls = LayerNew(d, "Walls", 1, 0, 0, 0xFF, 0, 1);
  ASSERT_NE(walls, 0);
  EXPECT_EQ(LayerGetID(d, "WALLS"), walls);
  ASSERT_EQ(TableEntrySetName(layers, walls, "Doors"), walls);
  EXPECT_EQ(LayerGetID(d, "walls"), 0);
  EXPECT_EQ(LayerGetID(d, "doors"), walls);
  TableEntryDelete(layers, walls);
  EXPECT_EQ(LayerGetID(d, "Doors"), 0);
  const uint16_t again = LayerNew(d, "walls", 1, 0, 0, 0xFF, 0, 1);
  EXPECT_EQ(LayerGetID(d, "Walls"), again);
  EXPECT_EQ(LayerGetID(d, "Doors"), 0);
  DrawingDispose(&d);
  AppDispose(&app);
}

}  // namespace
