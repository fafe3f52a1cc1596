// Extended entity data: items of a kind-16 graphic, their group codes and
// sizes, and the text and raw encodings in both directions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/graphic.h"
#include "core/vertex.h"

namespace {

// Gives each test a graphic whose data is the item table. Blocks handed to EEDNew belong to that
// table and go with the graphic, so a test disposes only of data it never stored.
class EedTest : public qvtest::LeakCheck {
 protected:
  void SetUp() override {
    LeakCheck::SetUp();
    graphic_ = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_EED, nullptr, 0);
    ASSERT_NE(graphic_, nullptr);
    table_ = static_cast<TableRecord*>(graphic_->data);
  }
  void TearDown() override {
    // The graphic has to go before the base class runs its check, or its blocks would still be
    // counted as live.
    GraphicDispose(&graphic_);
    LeakCheck::TearDown();
  }
  GraphicRecord* graphic_ = nullptr;
  TableRecord* table_ = nullptr;
};

std::string Text(int32_t code, intptr_t datum, int32_t size = 64) {
  // Eight spare bytes filled with '#' follow the given size, so a missing terminator shows up as
  // trailing '#' characters, and strnlen keeps the read inside the buffer.
  std::vector<char> buffer(static_cast<size_t>(size) + 8, '#');
  EEDToPtr(code, buffer.data(), datum, size, EED_MODE_TEXT);
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

// The first byte holds the payload length, so a block {2, 0x0A, 0x1B} yields p[0] + 1 = 3 bytes.
// The datum must be the address of a block, not 0.
std::vector<uint8_t> Chunk(intptr_t datum) {
  auto* p = reinterpret_cast<const uint8_t*>(datum);
  return std::vector<uint8_t>(p, p + p[0] + 1);
}

TEST_F(EedTest, AnEedGraphicHoldsItsTable) {
  EXPECT_EQ(graphic_->data_length, 4);
  char name[16];
  TableGetName(table_, name, sizeof name);
  EXPECT_STREQ(name, "GK_EED");
}

TEST_F(EedTest, NewItemsAreNamedByTheirCodeAndKeepTheirOrder) {
  uint16_t a = EEDNew(table_, 1071, 5);
  uint16_t b = EEDNew(table_, 1000, EEDFromPtr(1000, "abc", nullptr, EED_MODE_TEXT));
  uint16_t c = EEDNew(table_, 1071, 6);
  EXPECT_EQ(EEDGetGroup(table_, a), 1071);
  EXPECT_EQ(EEDGetSize(table_, a), 0);
  EXPECT_EQ(EEDGetGroup(table_, b), 1000);
  EXPECT_EQ(EEDGetSize(table_, b), 4);
  std::vector<uint16_t> order;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table_, &it); id; id = TableEntryNext(table_, &it)) order.push_back(id);
  EXPECT_EQ(order, (std::vector<uint16_t>{a, b, c}));
  EXPECT_EQ(EEDNew(nullptr, 1071, 5), 0);
}

TEST_F(EedTest, SizesOfOwnedBlocks) {
  intptr_t chunk = EEDFromPtr(1004, "0A1B", nullptr, EED_MODE_TEXT);
  intptr_t point = EEDFromPtr(1010, "1", nullptr, EED_MODE_TEXT);
  // The chunk's two bytes plus its length byte give 3, a point gives 48, and values held in the
  // datum itself give 0. One vertex serves three items here, so disposal must free it just once.
  struct Case {
    int32_t code;
    intptr_t datum;
    uint16_t size;
  } cases[] = {{1004, chunk, 3}, {1010, point, 48}, {1020, point, 48}, {1030, point, 48},
               {1002, 'x', 0},   {1005, 0xFF, 0},   {1040, 7, 0},      {999, 12, 0}};
  for (const Case& c : cases) {
    uint16_t id = EEDNew(table_, c.code, c.datum);
    EXPECT_EQ(EEDGetSize(table_, id), c.size) << c.code;
  }
}

TEST_F(EedTest, BinaryChunksFromHexText) {
  // Digits are taken in pairs, and a lone last digit makes its own byte: "ABC" becomes AB and 0C.
  // Other characters count as zero, so "zz1" becomes 00 and 01. Empty text still gives a block,
  // with length 0.
  struct Case {
    const char* text;
    std::vector<uint8_t> block;
  } cases[] = {{"0A1B", {2, 0x0A, 0x1B}}, {"ABC", {2, 0xAB, 0x0C}}, {"", {0}}, {"zz1", {2, 0x00, 0x01}},
               {"ff", {1, 0xFF}}};
  for (const Case& c : cases) {
    intptr_t d = EEDFromPtr(1004, c.text, nullptr, EED_MODE_TEXT);
    ASSERT_NE(d, 0) << c.text;
    EXPECT_EQ(Chunk(d), c.block) << c.text;
    EEDNew(table_, 1004, d);  // freed with the graphic
  }
}

TEST_F(EedTest, BinaryChunksToHexText) {
  intptr_t d = EEDFromPtr(1004, "0A1B", nullptr, EED_MODE_TEXT);
  EEDNew(table_, 1004, d);
  // The size includes the terminator and digits are written in whole pairs: size 4 leaves room for
  // three characters, so just "0A" fits, and size 2 leaves room for one, so nothing does.
  struct Case {
    int32_t size;
    std::string text;
  } cases[] = {{10, "0A1B"}, {5, "0A1B"}, {4, "0A"}, {3, "0A"}, {2, ""}, {1, ""}};
  for (const Case& c : cases) EXPECT_EQ(Text(1004, d, c.size), c.text) << c.size;
}

TEST_F(EedTest, RawBinaryChunksCopyTheirLengthByte) {
  const uint8_t raw[] = {3, 1, 2, 3, 99};
  intptr_t d = EEDFromPtr(1004, raw, nullptr, 0);
  EEDNew(table_, 1004, d);
  EXPECT_EQ(Chunk(d), (std::vector<uint8_t>{3, 1, 2, 3}));
  uint8_t out[8];
  std::memset(out, 0xEE, sizeof out);
  // A size of 3 cuts the copy but not the length byte, which still reads 3 with two payload bytes
  // behind it. With size 8 the chunk's own four bytes are the limit.
  EEDToPtr(1004, out, d, 3, 0);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{3, 1, 2, 0xEE}));
  EEDToPtr(1004, out, d, 8, 0);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{3, 1, 2, 3, 0xEE}));
}

TEST_F(EedTest, CoordinatesFillTheVertexGiven) {
  // The tens digit of the code picks the coordinate: 1012 reads x, 1020 and 1022 use y, 1031 and
  // 1033 use z. The other two coordinates of a given vertex stay as they were.
  VertexRecord* v = VertexNewEx(1, 1, 1);
  EXPECT_EQ(EEDFromPtr(1020, "2.5", v, EED_MODE_TEXT), reinterpret_cast<intptr_t>(v));
  EXPECT_EQ(v->x, 1);
  EXPECT_EQ(v->y, 2.5);
  EXPECT_EQ(v->z, 1);
  double raw = -4.25;
  EEDFromPtr(1033, &raw, v, 0);
  EXPECT_EQ(v->z, -4.25);
  EXPECT_EQ(Text(1031, reinterpret_cast<intptr_t>(v)), "-4.25");
  EXPECT_EQ(Text(1012, reinterpret_cast<intptr_t>(v)), "1");
  double out = 0;
  EEDToPtr(1022, &out, reinterpret_cast<intptr_t>(v), 0, 0);
  EXPECT_EQ(out, 2.5);
  VertexDispose(&v);

  auto* fresh = reinterpret_cast<VertexRecord*>(EEDFromPtr(1020, "2.5", nullptr, EED_MODE_TEXT));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->x, 0);
  EXPECT_EQ(fresh->y, 2.5);
  EXPECT_EQ(fresh->z, 0);
  VertexDispose(&fresh);
}

TEST_F(EedTest, RealsAreFloatPatterns) {
  // The datum carries the 32 bits of a float, not a rounded integer. Going through float is why
  // the text comes back as 0.1000000015.
  intptr_t d = EEDFromPtr(1040, "0.1", nullptr, EED_MODE_TEXT);
  float f = 0.1f;
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  EXPECT_EQ(static_cast<uint32_t>(d), bits);
  EXPECT_EQ(Text(1040, d), "0.1000000015");
  EXPECT_EQ(EEDFromPtr(1041, &bits, nullptr, 0), static_cast<intptr_t>(bits));
  uint32_t out = 0;
  EEDToPtr(1042, &out, d, 0, 0);
  EXPECT_EQ(out, bits);
}

TEST_F(EedTest, FixedWidthValuesInBothForms) {
  // Code 1005 is hexadecimal and comes back in capitals, with FFFFFFFF staying positive; 1071
  // keeps its sign; 1002 takes the first character and drops the rest.
  struct Case {
    int32_t code;
    const char* text;
    intptr_t datum;
    const char* back;
  } cases[] = {
      {1005, "1a2B", 0x1A2B, "1A2B"}, {1005, "FFFFFFFF", 0xFFFFFFFF, "FFFFFFFF"}, {1070, "42", 42, "42"},
      {1071, "-7", -7, "-7"},         {1002, "{x", '{', "{"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EEDFromPtr(c.code, c.text, nullptr, EED_MODE_TEXT), c.datum) << c.code;
    EXPECT_EQ(Text(c.code, c.datum), c.back) << c.code;
  }
  int32_t raw = -123456;
  EXPECT_EQ(EEDFromPtr(1072, &raw, nullptr, 0), -123456);
  int32_t out = 0;
  EEDToPtr(1070, &out, -123456, 0, 0);
  EXPECT_EQ(out, -123456);
}

TEST_F(EedTest, StringsAreCutAndAlwaysTerminated) {
  intptr_t d = EEDFromPtr(1001, "ACAD", nullptr, EED_MODE_TEXT);
  EEDNew(table_, 1001, d);
  struct Case {
    int32_t size;
    std::string text;
  } cases[] = {{10, "ACAD"}, {5, "ACAD"}, {4, "ACA"}, {1, ""}};
  for (const Case& c : cases) EXPECT_EQ(Text(1001, d, c.size), c.text) << c.size;
  char untouched[4] = "zz";
  EEDToPtr(1003, untouched, d, 0, EED_MODE_TEXT);
  EXPECT_STREQ(untouched, "zz");
}

TEST_F(EedTest, UnknownCodesConvertToNothing) {
  EXPECT_EQ(EEDFromPtr(999, "12", nullptr, EED_MODE_TEXT), 0);
  EXPECT_EQ(EEDFromPtr(999, "12", nullptr, 0), 0);
  char buffer[8] = "keep";
  EEDToPtr(999, buffer, 12, sizeof buffer, EED_MODE_TEXT);
  EXPECT_STREQ(buffer, "keep");
  EEDToPtr(999, buffer, 12, sizeof buffer, 0);
  EXPECT_STREQ(buffer, "keep");
  // The table still stores an unknown code with its datum unchanged. 12 is no address, so disposal
  // must not try to free it.
  uint16_t id = EEDNew(table_, 999, 12);
  EXPECT_EQ(EEDGetGroup(table_, id), 999);
  EXPECT_EQ(TableEntryGetData(table_, id), 12);
}

TEST_F(EedTest, AFailedAllocationGivesANullDatum) {
  qv::engine::heap::FailAllocation(1);
  EXPECT_EQ(EEDFromPtr(1000, "abc", nullptr, EED_MODE_TEXT), 0);
  EXPECT_EQ(MODLXResult(1), 1);
}

TEST_F(EedTest, DisposalFreesASharedPointVertexOnce) {
  intptr_t v = EEDFromPtr(1010, "1", nullptr, EED_MODE_TEXT);
  EEDFromPtr(1020, "2", reinterpret_cast<VertexRecord*>(v), EED_MODE_TEXT);
  EEDNew(table_, 1010, v);
  EEDNew(table_, 1020, v);
  EEDNew(table_, 1000, EEDFromPtr(1000, "x", nullptr, EED_MODE_TEXT));
  // The leak check and the sanitizer see a double or a missing free.
}

}  // namespace
