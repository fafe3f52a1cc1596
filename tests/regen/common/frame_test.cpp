// The frame every regen plug-in links: parameter-block bytes, the data
// child, the run of generated children and the default-table calls.
#include <gtest/gtest.h>

#include <cstring>

#include "modlx40.h"
#include "regen/block.h"
#include "regen/frame.h"
#include "regen/plugin.h"

namespace {

using namespace qv::regen;

TEST(RegenBlockBytes, LittleEndianAtAnyOffset) {
  // The offsets 1, 5, 7 and 11 are unaligned, so the writers must go byte by byte rather than
  // through a cast pointer. The fields touch without overlapping: bytes 1 to 4, 5 and 6, 7 to 10,
  // and 11 to 18. Byte 0 must stay 0.
  uint8_t b[24] = {};
  WriteI32(b, 1, -2);
  WriteU16(b, 5, 0xBEEF);
  WriteU32(b, 7, 0x01020304);
  WriteF64(b, 11, 0.18);
  const uint8_t expected[15] = {0, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xBE, 0x04, 0x03, 0x02, 0x01,
                                0x0A, 0xD7, 0xA3, 0x70};  // the low four bytes of 0.18
  EXPECT_EQ(std::memcmp(b, expected, sizeof expected), 0);
  EXPECT_EQ(ReadI32(b, 1), -2);
  EXPECT_EQ(ReadU16(b, 5), 0xBEEF);
  EXPECT_EQ(ReadU32(b, 7), 0x01020304u);
  EXPECT_EQ(ReadF64(b, 11), 0.18);
  // 16 + 8 = 24 ends exactly at the block's end and fits, while 17 + 8 = 25 is one byte over. A
  // negative offset or length is refused even where the sum, here 1 both times, would fall within
  // 24.
  EXPECT_TRUE(Inside(24, 16, 8));
  EXPECT_FALSE(Inside(24, 17, 8));
  EXPECT_FALSE(Inside(24, -1, 2));
  EXPECT_FALSE(Inside(24, 2, -1));
}

class RegenFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "Frame", 0, nullptr, nullptr);
    ASSERT_NE(app, nullptr);
    graphic = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 0);
    ASSERT_NE(graphic, nullptr);
    // A width that the tests below look for again, in the children made after this graphic and
    // through the default property call.
    GraphicSetPenWidth(graphic, 0.5);
  }
  void TearDown() override {
    // The graphic was never added to a drawing, so the fixture disposes it itself, while the
    // application still exists.
    GraphicDispose(&graphic);
    AppDispose(&app);
  }
  AppRecord* app = nullptr;
  GraphicRecord* graphic = nullptr;
};

TEST_F(RegenFrameTest, TheRunIsMadeOnceAndFoundAgainInOrderWithTheDataChildInPlace) {
  GraphicRecord* data = AddDataChild(graphic, 16);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(GraphicGetKindDataLength(data), 16);
  EXPECT_EQ(FirstDataChild(graphic), data);
  // The vertex kind comes twice, so the second call must match by position as well as by kind to
  // answer the same pointers in the same slots.
  const int32_t kinds[3] = {GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_TEXT, GRAPHIC_KIND_VERTEX};
  GraphicRecord* first[3] = {};
  ASSERT_TRUE(GeneratedRun(graphic, kinds, 3, first));
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(first[i], nullptr);
    EXPECT_EQ(GraphicGetKind(first[i]), kinds[i]);
    EXPECT_NE(prGraphicGetFlags(first[i]) & GRAPHIC_GENERATED, 0u);
    EXPECT_EQ(GraphicGetRegenMethod(first[i]), 0);
    EXPECT_EQ(GraphicGetParent(first[i]), graphic);
    EXPECT_DOUBLE_EQ(GraphicGetPenWidth(first[i]), 0.5);  // the graphic as template
  }
  GraphicRecord* again[3] = {};
  ASSERT_TRUE(GeneratedRun(graphic, kinds, 3, again));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(again[i], first[i]);
  // The data child plus three generated ones: the second call added none.
  EXPECT_EQ(GraphicCount(graphic, 0, GRAPHIC_NORMAL), 4);
  uintptr_t it = 0;
  EXPECT_EQ(GraphicFirst(graphic, &it, 0, GRAPHIC_NORMAL), data);
  // Marked dirty first, so that a clear flag afterwards is the work of FinishRegen.
  GraphicSetDirty(graphic, 1);
  FinishRegen(graphic);
  EXPECT_EQ(prGraphicGetFlags(graphic) & GRAPHIC_NEEDS_REGEN, 0u);
}

TEST_F(RegenFrameTest, ARunFoundShortIsCompletedAndFlaggedNonVertexChildrenBeforeItAreSkipped) {
  GraphicRecord* text = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_TEXT, nullptr, 1);
  // The flag makes the text look generated, so its kind alone tells that it does not belong to a
  // run starting with a vertex graphic.
  prGraphicSetFlags(text, prGraphicGetFlags(text) | GRAPHIC_GENERATED);
  GraphicAdd(graphic, text);
  const int32_t one[1] = {GRAPHIC_KIND_VERTEX};
  GraphicRecord* start[1] = {};
  ASSERT_TRUE(GeneratedRun(graphic, one, 1, start));
  EXPECT_NE(start[0], text);
  const int32_t two[2] = {GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_VERTEX};
  GraphicRecord* run[2] = {};
  ASSERT_TRUE(GeneratedRun(graphic, two, 2, run));
  EXPECT_EQ(run[0], start[0]);
  EXPECT_NE(run[1], nullptr);
  // The text and two vertex graphics: the second call kept the first vertex graphic and added one.
  EXPECT_EQ(GraphicCount(graphic, 0, GRAPHIC_GENERATED), 3);
}

TEST_F(RegenFrameTest, WithoutMemoryNothingIsAdded) {
  const int32_t kinds[2] = {GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_VERTEX};
  GraphicRecord* run[2] = {};
  MODLXTestFailAllocation(2);
  EXPECT_FALSE(GeneratedRun(graphic, kinds, 2, run));
  // Switched off before the count is read, so the check runs with allocation working again.
  MODLXTestFailAllocation(0);
  EXPECT_EQ(GraphicCount(graphic, 0, GRAPHIC_NORMAL), 0);
  MODLXTestFailAllocation(1);
  EXPECT_EQ(AddDataChild(graphic, 652), nullptr);
  MODLXTestFailAllocation(0);
  EXPECT_EQ(GraphicCount(graphic, 0, GRAPHIC_NORMAL), 0);
}

TEST_F(RegenFrameTest, UserPropertySetsAreNotBlocks) {
  GraphicRecord* user = AddDataChild(graphic, 40);
  const uint8_t mark[8] = {0xEF, 0xFF, 0xFF, 0xFF, 'P', 'S', 'E', 'C'};
  // These eight bytes are enough to mark the child; the other 32 stay as AddDataChild left them.
  std::memcpy(DataOf(user), mark, sizeof mark);
  EXPECT_TRUE(IsUserPropertySet(user));
  EXPECT_EQ(FirstDataChild(graphic), nullptr);
  GraphicRecord* block = AddDataChild(graphic, 4);
  // The search passes over the marked child and goes on to the block behind it.
  EXPECT_EQ(FirstDataChild(graphic), block);
}

TEST_F(RegenFrameTest, DefaultCallsAnswerTheBuiltInProperties) {
  double w = 0;
  EXPECT_EQ(DefaultGetProperty(graphic, PROPERTY_PEN_WIDTH, 0, VT_R8, &w), 1);
  EXPECT_DOUBLE_EQ(w, 0.5);
  char name[16] = "";
  // The answer is the length of the name without its terminator, 5 for "Layer".
  EXPECT_EQ(DefaultPropertyName(graphic, PROPERTY_LAYER, name, sizeof name), 5);
  EXPECT_EQ(DefaultPropertyType(graphic, PROPERTY_LAYER, 0), VT_UI2);
}

}  // namespace
