// Line styles and their INI section.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/heap_internal.h"
#include "core/linestyle.h"
#include "modlx40.h"
#include "support/test_env.h"

namespace {

// The buffer needs room for eight items, the most a record keeps, because LineStyleGetPattern is
// given no size. Its return value then cuts the vector to the items written, and the 99.0 filler
// would show up in a comparison if it claimed more than it wrote.
std::vector<double> Pattern(TableRecord* table, int16_t id) {
  std::vector<double> items(8, 99.0);
  items.resize(static_cast<size_t>(LineStyleGetPattern(table, id, items.data())));
  return items;
}

// A drawing's line-style table as the drawing constructor makes it, with
// "CONTINUOUS" as id 1.
class LineStyleTest : public ::testing::Test {
 protected:
  // The block count is taken before the table exists, so the comparison in TearDown covers the
  // table and every record made in the test.
  void SetUp() override {
    live_ = qv::engine::heap::LiveBlocks();
    // Names may have up to 32 characters. Flag 0x2 makes them unique, and without 0x8 they compare
    // regardless of case.
    table_ = TableNew("00000007_LineStyles_", 32, 0x2102);
    ASSERT_NE(table_, nullptr);
    ASSERT_EQ(LineStyleNew(table_, "CONTINUOUS", 0, 1, 0, nullptr), 1);
  }
  // Entries hold their records as plain pointers, so the records are freed first, while the table
  // can still be walked. Disposing of the table first would lose the only way to reach them.
  void TearDown() override {
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(table_, &it); id; id = TableEntryNext(table_, &it))
      MODLXDisposeEx(reinterpret_cast<void*>(TableEntryGetData(table_, id)));
    TableDispose(&table_);
    EXPECT_EQ(qv::engine::heap::LiveBlocks(), live_);
  }
  std::string Ini(const std::string& body) {
    return qvtest::WriteFile(qvtest::NewTempDir("linestyles") + "/host.ini", body);
  }
  TableRecord* table_ = nullptr;
  int64_t live_ = 0;
};

TEST_F(LineStyleTest, RecordsKeepAtMostEightItemsAndTheirPatternLength) {
  // The absolute values of the first eight items add up to 20, those of all twelve to 42, so a
  // pattern length of 20 shows that dropped items are not counted.
  const double many[12] = {1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6};
  const double two[2] = {0.5, -0.25};
  struct Case {
    const char* name;
    int32_t count;
    const double* items;
    uint16_t kept;
    double length;
  };
  for (const Case& c : {Case{"MANY", 12, many, 8, 20.0}, Case{"DASHED", 2, two, 2, 0.75},
                        Case{"NEGATIVE", -3, many, 0, 0.0}, Case{"NOITEMS", 4, nullptr, 0, 0.0},
                        Case{"EIGHT", 8, many, 8, 20.0}}) {
    int16_t id = LineStyleNew(table_, c.name, 7, 3, c.count, c.items);
    ASSERT_GT(id, 1) << c.name;
    EXPECT_EQ(LineStyleGetDLItems(table_, id), c.kept) << c.name;
    EXPECT_DOUBLE_EQ(LineStyleGetPatternLength(table_, id), c.length) << c.name;
    EXPECT_EQ(LineStyleGetFlags(table_, id), 7) << c.name;
    EXPECT_EQ(LineStyleGetAlignment(table_, id), 3) << c.name;
    // Without items the empty range is taken from many, as kept is 0 there.
    std::vector<double> expected(c.items ? c.items : many, (c.items ? c.items : many) + c.kept);
    EXPECT_EQ(Pattern(table_, id), expected) << c.name;
  }
  EXPECT_EQ(LineStyleDataSize(12345), 88);
}

TEST_F(LineStyleTest, ANewStyleOfAnExistingNameKeepsItsIdAndReplacesItsPattern) {
  const double first[3] = {1, -1, 1};
  const double second[1] = {-4};
  // Three items are replaced by one, so a leftover from the first pattern would show in the
  // comparison. The new length is 4 because a gap counts by its absolute value.
  int16_t id = LineStyleNew(table_, "CENTER", 0, 1, 3, first);
  EXPECT_EQ(LineStyleNew(table_, "center", 5, 2, 1, second), id);  // names ignore case here
  EXPECT_EQ(Pattern(table_, id), std::vector<double>{-4});
  EXPECT_DOUBLE_EQ(LineStyleGetPatternLength(table_, id), 4.0);
  EXPECT_EQ(LineStyleGetFlags(table_, id), 5);
  EXPECT_EQ(TableCount(table_), 2);
  // Disposing of a style removes its entry too. TearDown can then no longer reach the record, so
  // its block count also checks that the record was freed here.
  LineStyleDispose(table_, id);
  EXPECT_EQ(TableCount(table_), 1);
  EXPECT_EQ(LineStyleGetID(table_, "CENTER"), 0);
}

TEST_F(LineStyleTest, SpecialIdsAndNames) {
  struct Case {
    int16_t id;
    const char* name;
  };
  const Case cases[] = {{0, "UNDEFINED"}, {-1, "INDETERMINATE"}, {-2, "BYLAYER"},
                        {-3, "BYBLOCK"}, {1, "CONTINUOUS"}};
  for (const Case& c : cases) {
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(LineStyleGetName(table_, c.id, buffer, sizeof buffer),
              static_cast<int32_t>(std::strlen(c.name)));
    EXPECT_STREQ(buffer, c.name);
    EXPECT_EQ(LineStyleGetID(table_, c.name), c.id) << c.name;
  }
  char small[4];
  std::memset(small, 'x', sizeof small);
  // With a buffer the result is the number of characters copied, here 3 plus the terminator in 4
  // bytes. Without a buffer, as below, it is the full length of the name.
  EXPECT_EQ(LineStyleGetName(table_, -2, small, sizeof small), 3);
  EXPECT_STREQ(small, "BYL");
  // Without a table even id 1 reads as "UNDEFINED", and a special name gives 0.
  EXPECT_EQ(LineStyleGetName(nullptr, 1, small, sizeof small), 3);
  EXPECT_STREQ(small, "UND");
  EXPECT_EQ(LineStyleGetName(table_, 0, nullptr, 0), 9);
  EXPECT_EQ(LineStyleGetID(nullptr, "BYLAYER"), 0);

  // Special names count only in their exact case; other spellings are
  // looked up in the table.
  EXPECT_EQ(LineStyleGetID(table_, "bylayer"), 0);
  // This spelling is not the special name, so it becomes an ordinary entry. From then on "bylayer"
  // finds that entry, while the exact "BYLAYER" still answers -2.
  int16_t mine = LineStyleNew(table_, "ByLayer", 0, 1, 0, nullptr);
  ASSERT_GT(mine, 1);
  EXPECT_EQ(LineStyleGetID(table_, "bylayer"), mine);
  EXPECT_EQ(LineStyleGetID(table_, "BYLAYER"), -2);
  EXPECT_EQ(LineStyleGetID(table_, "continuous"), 1);
}

TEST_F(LineStyleTest, IdsWithoutStyleAnswerZero) {
  // The 7 is a marker: a pattern request for an id without a style must leave the caller's buffer
  // untouched.
  double items[8] = {7};
  for (int16_t id : {int16_t{0}, int16_t{2}, int16_t{40}, int16_t{-2}}) {
    EXPECT_EQ(LineStyleGetFlags(table_, id), 0);
    EXPECT_EQ(LineStyleGetAlignment(table_, id), 0);
    EXPECT_EQ(LineStyleGetDLItems(table_, id), 0);
    EXPECT_EQ(LineStyleGetPatternLength(table_, id), 0.0);
    EXPECT_EQ(LineStyleGetPattern(table_, id, items), 0);
    LineStyleDispose(table_, id);
  }
  EXPECT_EQ(items[0], 7.0);
  EXPECT_EQ(TableCount(table_), 1);
  EXPECT_EQ(LineStyleNew(nullptr, "X", 0, 1, 0, nullptr), 0);
  // One character over the table's limit of 32 is refused, not cut.
  EXPECT_EQ(LineStyleNew(table_, std::string(33, 'n').c_str(), 0, 1, 0, nullptr), 0);
}

TEST_F(LineStyleTest, TheIniSectionAddsAndUpdatesStyles) {
  // Each value is an item count followed by the items. DASHED also stands in an earlier section
  // with other numbers, which must not be picked up.
  std::string ini = Ini(
      "[Other]\r\nDASHED=1,9\r\n"
      "[LineStyle_Table]\r\n"
      "DASHED=2,0.5,-0.25\r\n"
      "PLAIN=0,1,-1\r\n"
      "SHORT=4,1,-1\r\n"
      "MANY=12,1,-1,1,-1,1,-1,1,-1,1,-1\r\n"
      "NEGATIVE=-3,1,-1,1,-1,1,-1,1,-1,1\r\n"
      "HUGE=99999999999,1\r\n"
      "NOCOMMA=3\r\n"
      "INFINITE=3,1,1e999,2\r\n"
      "WORDS=2,dash,1\r\n"
      "SPACED=2, 0.5 , -0.5\r\n"
      "=2,1,1\r\n"
      "CONTINUOUS=1,5\r\n"
      "\r\n"
      "AFTER=1,1\r\n");
  EXPECT_EQ(LineStyleTableLoadSectionFromINI(table_, ini.c_str(), "linestyle_table"), 0);
  struct Case {
    const char* name;
    std::vector<double> items;
  };
  // A count of -3 reads as 65533 here and is then limited to eight, whereas LineStyleNew given -3
  // keeps no items.
  const Case cases[] = {
      {"DASHED", {0.5, -0.25}},
      {"PLAIN", {}},
      {"SHORT", {1, -1}},  // fewer items than the count: what is there
      {"MANY", {1, -1, 1, -1, 1, -1, 1, -1}},
      {"NEGATIVE", {1, -1, 1, -1, 1, -1, 1, -1}},  // as 16 bits unsigned: 8 or more
      {"HUGE", {1}},
      {"NOCOMMA", {}},
      {"INFINITE", {1}},  // a number that is not finite ends the items
      {"WORDS", {0, 1}},  // a field without a number reads as 0
      {"SPACED", {0.5, -0.5}},
      {"CONTINUOUS", {5}},  // updated in place
  };
  for (const Case& c : cases) {
    int16_t id = LineStyleGetID(table_, c.name);
    ASSERT_GT(id, 0) << c.name;
    EXPECT_EQ(Pattern(table_, id), c.items) << c.name;
    EXPECT_EQ(LineStyleGetFlags(table_, id), 0) << c.name;
    EXPECT_EQ(LineStyleGetAlignment(table_, id), 1) << c.name;
  }
  EXPECT_EQ(LineStyleGetID(table_, "CONTINUOUS"), 1);
  EXPECT_DOUBLE_EQ(LineStyleGetPatternLength(table_, LineStyleGetID(table_, "DASHED")), 0.75);
  EXPECT_EQ(LineStyleGetID(table_, "AFTER"), 0);  // the blank line ends the section
  // Ten new styles and CONTINUOUS make eleven, so the line with an empty key added no entry.
  EXPECT_EQ(TableCount(table_), std::size(cases));

  // Loading again updates the same entries.
  uint16_t count = TableCount(table_);
  int16_t dashed = LineStyleGetID(table_, "DASHED");
  EXPECT_EQ(LineStyleTableLoadSectionFromINI(table_, ini.c_str(), "LineStyle_Table"), 0);
  EXPECT_EQ(TableCount(table_), count);
  EXPECT_EQ(LineStyleGetID(table_, "DASHED"), dashed);
}

TEST_F(LineStyleTest, OverLongKeysAndValuesAreCut) {
  const std::string name(40, 'K');
  // The count and the three items it asks for stand in the first nine characters, "3,1,-1,-1", so
  // cutting the end of the 300-character value does not change the pattern.
  std::string value = "3,1";
  while (value.size() < 300) value += ",-1";
  std::string ini = Ini("[LineStyle_Table]\n" + name + "=" + value + "\n");
  EXPECT_EQ(LineStyleTableLoadSectionFromINI(table_, ini.c_str(), "LineStyle_Table"), 0);
  // The loader cuts the 40-character key to 32 and keeps the style, unlike LineStyleNew, which
  // refuses a name that is too long.
  int16_t id = LineStyleGetID(table_, name.substr(0, 32).c_str());
  ASSERT_GT(id, 1);
  EXPECT_EQ(Pattern(table_, id), (std::vector<double>{1, -1, -1}));
}

TEST_F(LineStyleTest, AMissingFileOrSection) {
  std::string ini = Ini("[LineStyle_Table]\nDASHED=2,0.5,-0.25\n");
  EXPECT_EQ(LineStyleTableLoadSectionFromINI(table_, (ini + ".none").c_str(), "LineStyle_Table"),
            -1);
  // A readable file without the section is no error: the result is 0 and nothing is added. Only a
  // file that cannot be opened or a null path gives -1 here.
  EXPECT_EQ(LineStyleTableLoadSectionFromINI(table_, ini.c_str(), "Layer_Table"), 0);
  EXPECT_EQ(LineStyleTableLoadSectionFromINI(table_, nullptr, "LineStyle_Table"), -1);
  EXPECT_EQ(TableCount(table_), 1);
}

}  // namespace
