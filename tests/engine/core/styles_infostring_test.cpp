// The shared info-string table and the info buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/heap_internal.h"
#include "core/infostring.h"
#include "modlx40.h"
#include "modlx/table.h"

namespace {

using qv::engine::InfoStringBufferFetch;
using qv::engine::InfoStringBufferRelease;
using qv::engine::InfoStringTableGet;
using qv::engine::InfoStringTableHandle;
using qv::engine::InfoStringTableReplace;
using qv::engine::InfoStringUseCount;

std::string Text(uint16_t id) {
  std::string text;
  qv::engine::InfoStringText(id, &text);
  return text;
}

uint16_t Take(const std::string& text) { return InfoStringTableReplace(0, text.c_str(), ""); }
void GiveBack(uint16_t id) { InfoStringTableReplace(id, nullptr, ""); }

// Entries besides id 1.
int Entries() {
  TableRecord* table = InfoStringTableHandle();
  return table ? TableCount(table) - 1 : 0;
}

// As in a running application, id 1 is "Times New Roman"; every test gives
// back what it took, so that the table goes with the last use of id 1.
class InfoStringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InfoStringTableHandle(), nullptr);
    live_ = qv::engine::heap::LiveBlocks();
    ASSERT_EQ(Take("Times New Roman"), 1);
  }
  void TearDown() override {
    EXPECT_EQ(Entries(), 0);
    InfoStringTableReplace(1, nullptr, "Times New Roman");
    InfoStringBufferRelease();
    EXPECT_EQ(InfoStringTableHandle(), nullptr);
    EXPECT_EQ(qv::engine::heap::LiveBlocks(), live_);
  }
  int64_t live_ = 0;
};

TEST_F(InfoStringTest, TextsAreSharedWithUseCountsAndTheEmptyTableGoes) {
  uint16_t a = Take("Arial");
  ASSERT_NE(a, 0);
  EXPECT_EQ(Take("Arial"), a);
  EXPECT_EQ(InfoStringUseCount(a), 2);
  EXPECT_EQ(Entries(), 1);
  uint16_t b = Take("arial");  // names compare byte by byte
  EXPECT_NE(b, a);
  GiveBack(a);
  EXPECT_EQ(Text(a), "Arial");
  EXPECT_EQ(InfoStringUseCount(a), 1);
  GiveBack(a);
  EXPECT_EQ(InfoStringUseCount(a), 0);
  GiveBack(b);
  EXPECT_EQ(Entries(), 0);
}

TEST(InfoStringTableTest, IsMadeOnFirstUseAndDisposedWhenEmpty) {
  ASSERT_EQ(InfoStringTableHandle(), nullptr);
  EXPECT_EQ(InfoStringTableReplace(0, "", ""), 0);
  EXPECT_EQ(InfoStringTableHandle(), nullptr);
  // Giving back id 1 when it names no text takes nothing in its place.
  EXPECT_EQ(InfoStringTableReplace(1, nullptr, "Times New Roman"), 0);
  EXPECT_EQ(InfoStringTableReplace(1, nullptr, "Arial"), 0);
  EXPECT_EQ(InfoStringTableHandle(), nullptr);
  ASSERT_EQ(Take("Times New Roman"), 1);
  ASSERT_NE(InfoStringTableHandle(), nullptr);
  uint16_t wall = Take("Wall");
  EXPECT_EQ(wall, 2);
  GiveBack(wall);
  EXPECT_NE(InfoStringTableHandle(), nullptr);
  EXPECT_EQ(InfoStringTableReplace(1, nullptr, "Times New Roman"), 0);
  EXPECT_EQ(InfoStringTableHandle(), nullptr);
}

TEST_F(InfoStringTest, LongTextsAreChainsOf32CharacterPieces) {
  struct Case {
    size_t length;
    int entries;
  };
  for (const Case& c : {Case{1, 1}, Case{32, 1}, Case{33, 2}, Case{40, 2}, Case{64, 2},
                        Case{65, 3}, Case{300, 10}}) {
    std::string text;
    for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    uint16_t id = Take(text);
    ASSERT_NE(id, 0) << c.length;
    EXPECT_EQ(Entries(), c.entries) << c.length;
    EXPECT_EQ(Text(id), text) << c.length;
    EXPECT_EQ(InfoStringTableGet(id, nullptr, 0, nullptr, nullptr), static_cast<int32_t>(c.length));
    GiveBack(id);
    EXPECT_EQ(Entries(), 0) << c.length;
  }
}

TEST_F(InfoStringTest, A40CharacterTextIsSharedAndSurvivesOneRelease) {
  const std::string text = "A wall of forty characters, for testing.";
  ASSERT_EQ(text.size(), 40u);
  uint16_t first = Take(text);
  uint16_t second = Take(text);
  ASSERT_NE(first, 0);
  EXPECT_EQ(second, first);
  EXPECT_EQ(Entries(), 2);
  // Same first 32 characters, other tail: a text of its own.
  uint16_t other = Take(text.substr(0, 32) + "elsewise");
  EXPECT_NE(other, first);
  // The 32-character head text alone is a short text, not the chain.
  uint16_t head = Take(text.substr(0, 32));
  EXPECT_NE(head, first);
  GiveBack(first);
  EXPECT_EQ(Text(second), text);
  GiveBack(other);
  GiveBack(head);
  EXPECT_EQ(Entries(), 2);
  GiveBack(second);
}

TEST_F(InfoStringTest, ReplaceMapsTextsToIds) {
  uint16_t wall = Take("Wall");
  struct Case {
    const char* text;
    const char* default_text;
    uint16_t expected;
  };
  for (const Case& c : {Case{nullptr, "", 0}, Case{"", "", 0}, Case{"Door", "Door", 0},
                        Case{"\xFFWall", "", 0xFFFF}, Case{"\xFF", nullptr, 0xFFFF}}) {
    EXPECT_EQ(InfoStringTableReplace(0, c.text, c.default_text), c.expected)
        << (c.text ? c.text : "(none)");
  }
  // An unchanged text keeps its id and takes no further use.
  EXPECT_EQ(InfoStringTableReplace(wall, "Wall", ""), wall);
  EXPECT_EQ(InfoStringUseCount(wall), 1);
  // A new text gives the old use back.
  uint16_t door = InfoStringTableReplace(wall, "Door", "");
  EXPECT_NE(door, 0);
  EXPECT_EQ(Text(door), "Door");
  EXPECT_EQ(Entries(), 1);
  // The marker and 0 take and give back nothing.
  EXPECT_EQ(InfoStringTableReplace(0xFFFF, nullptr, ""), 0);
  EXPECT_EQ(InfoStringTableReplace(door, "\xFF", ""), 0xFFFF);
}

TEST_F(InfoStringTest, IdOneIsGivenBackOnlyWithADefaultText) {
  // A text replacing id 1 leaves id 1 in place.
  uint16_t arial = InfoStringTableReplace(1, "Arial", "Times New Roman");
  EXPECT_NE(arial, 1);
  EXPECT_EQ(InfoStringUseCount(1), 1);
  // No text and an empty default text keep id 1 as well.
  EXPECT_EQ(InfoStringTableReplace(1, nullptr, ""), 0);
  EXPECT_EQ(InfoStringUseCount(1), 1);
  // "Times New Roman" itself maps to 0 and takes no use.
  EXPECT_EQ(InfoStringTableReplace(0, "Times New Roman", "Times New Roman"), 0);
  EXPECT_EQ(InfoStringUseCount(1), 1);
  // With a default text that differs from id 1's, the use moves to it (and
  // the freed id is handed out again).
  EXPECT_EQ(InfoStringTableReplace(1, nullptr, "Courier New"), 1);
  EXPECT_EQ(Text(1), "Courier New");
  EXPECT_EQ(InfoStringUseCount(1), 1);
  GiveBack(arial);
  // With the same default text id 1 is simply given back.
  EXPECT_EQ(InfoStringTableReplace(1, nullptr, "Courier New"), 0);
  EXPECT_EQ(InfoStringTableHandle(), nullptr);
  ASSERT_EQ(Take("Times New Roman"), 1);
}

TEST_F(InfoStringTest, GetCopiesTruncatesAndAllocatesForLongTexts) {
  uint16_t id = Take("Kitchen cabinet");
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(InfoStringTableGet(id, buffer, sizeof buffer, nullptr, nullptr), 15);
  EXPECT_STREQ(buffer, "Kitchen");

  char* out = reinterpret_cast<char*>(1);
  EXPECT_EQ(InfoStringTableGet(id, buffer, sizeof buffer, nullptr, &out), 15);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "Kitchen cabinet");
  MODLXDisposeEx(out);

  char big[64];
  out = reinterpret_cast<char*>(1);
  EXPECT_EQ(InfoStringTableGet(id, big, sizeof big, nullptr, &out), 15);
  EXPECT_EQ(out, nullptr);  // it fits: nothing allocated
  EXPECT_STREQ(big, "Kitchen cabinet");

  EXPECT_EQ(InfoStringTableGet(0xFFFF, big, sizeof big, "fallback", nullptr), 1);
  EXPECT_STREQ(big, "\xFF");
  EXPECT_EQ(InfoStringTableGet(0, big, sizeof big, "Times New Roman", nullptr), 15);
  EXPECT_STREQ(big, "Times New Roman");
  EXPECT_EQ(InfoStringTableGet(0, big, 6, "Times New Roman", nullptr), 15);
  EXPECT_STREQ(big, "Times");
  EXPECT_EQ(InfoStringTableGet(0, big, sizeof big, nullptr, nullptr), 0);
  EXPECT_STREQ(big, "");
  std::strcpy(big, "stale");
  EXPECT_EQ(InfoStringTableGet(static_cast<uint16_t>(id + 40), big, sizeof big, nullptr, nullptr),
            0);  // names no text
  EXPECT_STREQ(big, "");
  EXPECT_EQ(InfoStringTableGet(id, big, 0, nullptr, nullptr), 15);  // no room: nothing written
  EXPECT_STREQ(big, "");
  GiveBack(id);
}

TEST_F(InfoStringTest, TheInfoBufferHoldsShortTextsAndAllocatesLongOnes) {
  uint16_t small = Take("Door");
  uint16_t large = Take(std::string(300, 'z'));
  int64_t before = qv::engine::heap::LiveBlocks();
  const char* text = InfoStringBufferFetch(small);
  EXPECT_STREQ(text, "Door");
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), before);
  text = InfoStringBufferFetch(large);
  EXPECT_EQ(std::string(text), std::string(300, 'z'));
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), before + 1);
  EXPECT_STREQ(InfoStringBufferFetch(0xFFFF), "");
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), before);  // the next fetch frees it
  InfoStringBufferFetch(large);
  InfoStringBufferRelease();
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), before);
  GiveBack(small);
  GiveBack(large);
}

TEST_F(InfoStringTest, TextsTooLongForTheTableAreRefused) {
  EXPECT_EQ(Take(std::string(qv::engine::kInfoMaxLength + 1, 'q')), 0);
  EXPECT_EQ(Entries(), 0);
  uint16_t id = Take(std::string(qv::engine::kInfoMaxLength, 'q'));
  EXPECT_NE(id, 0);
  EXPECT_EQ(InfoStringTableGet(id, nullptr, 0, nullptr, nullptr), qv::engine::kInfoMaxLength);
  GiveBack(id);
}

}  // namespace

namespace {

// Thousands of texts, as a drawing with many labels holds: the table grows
// in several steps, and every text is still found by its text after others
// are given back and their entries made again (short texts and chains whose
// heads share their first 32 characters alike).
TEST_F(InfoStringTest, ThousandsOfTextsAreFoundAgainThroughGrowthAndReuse) {
  constexpr int kTexts = 2600;
  auto text_of = [](int i) {
    std::string text = "label " + std::to_string(i);
    // Every third one is a chain whose head is shared by all such texts.
    if (i % 3 == 0) text = "a head of thirty-two characters." + text;
    return text;
  };
  std::vector<uint16_t> ids(kTexts);
  for (int i = 0; i < kTexts; ++i) {
    ids[i] = Take(text_of(i));
    ASSERT_NE(ids[i], 0) << i;
  }
  // Taken again: the same entries, one more use each.
  for (int i = 0; i < kTexts; i += 7) {
    ASSERT_EQ(Take(text_of(i)), ids[i]) << i;
    GiveBack(ids[i]);
  }
  // Every other text given back; the rest still read and are still found.
  for (int i = 0; i < kTexts; i += 2) GiveBack(ids[i]);
  for (int i = 1; i < kTexts; i += 2) {
    ASSERT_EQ(Text(ids[i]), text_of(i)) << i;
    ASSERT_EQ(Take(text_of(i)), ids[i]) << i;
    GiveBack(ids[i]);
  }
  // Made again: new entries, each found by its own text and by no other.
  for (int i = 0; i < kTexts; i += 2) {
    ids[i] = Take(text_of(i));
    ASSERT_NE(ids[i], 0) << i;
  }
  for (int i = 0; i < kTexts; ++i) {
    ASSERT_EQ(Text(ids[i]), text_of(i)) << i;
    ASSERT_EQ(Take(text_of(i)), ids[i]) << i;
    EXPECT_EQ(InfoStringUseCount(ids[i]), 2) << i;
    GiveBack(ids[i]);
  }
  for (int i = 0; i < kTexts; ++i) GiveBack(ids[i]);
}

}  // namespace
