// Shared pen, brush and text records: sharing, use counts, copy on write.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "core/heap_internal.h"
#include "core/infostring.h"
#include "core/pen_brush_text.h"
#include "modlx40.h"

namespace {

using namespace qv::engine;

int32_t PenUses(uint16_t id) {
  const PenAttributes* r = PenRecord(CurrentPenTable(), id);
  return r ? r->use_count : 0;
}
int32_t BrushUses(uint16_t id) {
  const BrushAttributes* r = BrushRecord(CurrentBrushTable(), id);
  return r ? r->use_count : 0;
}
int32_t TextUses(uint16_t id) {
  const TextAttributes* r = TextRecord(CurrentTextTable(), id);
  return r ? r->use_count : 0;
}

uint16_t PenWithWidth(uint16_t pen, float width) {
  return PenSetAttributes(pen, nullptr, &width, nullptr, nullptr, nullptr);
}
uint16_t PenWithColour(uint16_t pen, int32_t colour) {
  return PenSetAttributes(pen, nullptr, nullptr, &colour, nullptr, nullptr);
}
uint16_t TextWithHeight(uint16_t text, float height) {
  return TextStyleSetAttributes(text, nullptr, &height, nullptr, nullptr, nullptr, nullptr,
                                nullptr);
}
std::string FontName(uint16_t text) {
  char buffer[64];
  TextStyleGetFontName(text, buffer, sizeof buffer);
  return buffer;
}

// An application's set of tables, made and freed around each test; the
// engine heap must be back where it was afterwards.
class AttributesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InfoStringTableHandle(), nullptr);
    live_ = heap::LiveBlocks();
    ASSERT_TRUE(AttributeTablesStart("0000ABCD"));
  }
  void TearDown() override {
    AttributeTablesShutdown();
    EXPECT_EQ(CurrentPenTable(), nullptr);
    EXPECT_EQ(InfoStringTableHandle(), nullptr);
    EXPECT_EQ(heap::LiveBlocks(), live_);
  }
  int64_t live_ = 0;
};

TEST_F(AttributesTest, StartMakesNamedTablesWithTheDefaultRecords) {
  char name[64];
  TableGetName(CurrentPenTable(), name, sizeof name);
  EXPECT_STREQ(name, "0000ABCD_PenStyles_");
  TableGetName(CurrentBrushTable(), name, sizeof name);
  EXPECT_STREQ(name, "0000ABCD_Brushes_");
  TableGetName(CurrentTextTable(), name, sizeof name);
  EXPECT_STREQ(name, "0000ABCD_TextStyles_");

  float scale = 0, width = -1, angle = -1, ox = -1, oy = -1, height = 0, slant = -1;
  int32_t colour = 0;
  int16_t line_style = 0, style = 0, mode = -1, font = 0, flags16 = -1, format = -1;
  uint16_t brush_flags = 9;
  uint8_t system = 9;
  EXPECT_EQ(PenGetAttributes(1, &scale, &width, &colour, &line_style, &system), 1);
  EXPECT_EQ(scale, 1.0f);
  EXPECT_EQ(width, 0.0f);
  EXPECT_EQ(colour, MODLX_COLOR_BYLAYER);
  EXPECT_EQ(line_style, MODLX_LINESTYLE_BYLAYER);
  EXPECT_EQ(system, 0);
  EXPECT_EQ(BrushGetAttributes(1, &scale, &angle, &colour, &ox, &oy, &brush_flags, &style), 1);
  EXPECT_EQ(style, 1);
  EXPECT_EQ(colour, MODLX_COLOR_BYPEN);
  EXPECT_EQ(brush_flags, 0);
  EXPECT_EQ(TextStyleGetAttributes(1, &mode, &height, &font, &colour, &flags16, &format, &slant),
            1);
  EXPECT_EQ(colour, MODLX_COLOR_BYLAYER);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(height, 1.0f);
  EXPECT_EQ(font, 1);
  EXPECT_EQ(FontName(1), "Times New Roman");
  std::string text;
  ASSERT_TRUE(InfoStringText(1, &text));
  EXPECT_EQ(text, "Times New Roman");
}

TEST_F(AttributesTest, AnUnchangedValueKeepsTheIdAndItsCount) {
  uint16_t red = PenWithColour(0, 255);
  ASSERT_GT(red, 1);
  EXPECT_EQ(PenUses(red), 1);
  EXPECT_EQ(PenWithColour(red, 255), red);
  EXPECT_EQ(PenUses(red), 1);
  float scale = 1.0f;  // the record's own value
  EXPECT_EQ(PenSetAttributes(red, &scale, nullptr, nullptr, nullptr, nullptr), red);
  EXPECT_EQ(PenUses(red), 1);
  PenRelease(red, false);
}

TEST_F(AttributesTest, UsesMoveUnderCopyOnWriteAndTheLastUseFreesTheRecord) {
  // Two graphics on one record of width 0.5.
  uint16_t thin = PenWithWidth(0, 0.5f);
  ASSERT_TRUE(PenAddUse(thin));
  EXPECT_EQ(PenUses(thin), 2);
  // Both are given width 2: they end up sharing one new record.
  uint16_t first = PenWithWidth(thin, 2.0f);
  EXPECT_EQ(PenUses(thin), 1);
  uint16_t second = PenWithWidth(thin, 2.0f);
  EXPECT_EQ(second, first);
  EXPECT_EQ(PenUses(first), 2);
  EXPECT_EQ(PenRecord(CurrentPenTable(), thin), nullptr);  // freed at 0
  EXPECT_EQ(TableCount(CurrentPenTable()), 2);
  PenRelease(first, false);
  PenRelease(first, false);
  EXPECT_EQ(TableCount(CurrentPenTable()), 1);
}

TEST_F(AttributesTest, IdOneIsNeverCountedNorFreedByARelease) {
  uint16_t blue = PenWithColour(1, 0xFF0000);
  EXPECT_GT(blue, 1);
  EXPECT_NE(PenRecord(CurrentPenTable(), 1), nullptr);  // left in place
  EXPECT_EQ(PenUses(1), 1);
  // Back to the default values: id 1 again, not counted.
  EXPECT_EQ(PenWithColour(blue, MODLX_COLOR_BYLAYER), 1);
  EXPECT_EQ(PenRecord(CurrentPenTable(), blue), nullptr);
  EXPECT_EQ(PenTableFindOrAdd(CurrentPenTable(), kPenDefaults), 1);
  EXPECT_FALSE(PenAddUse(1));
  PenRelease(1, false);
  BrushRelease(1, false);
  TextStyleRelease(1, false, true);
  EXPECT_EQ(PenUses(1), 1);
  EXPECT_NE(BrushRecord(CurrentBrushTable(), 1), nullptr);
  EXPECT_NE(TextRecord(CurrentTextTable(), 1), nullptr);
  EXPECT_EQ(InfoStringUseCount(1), 1);
  // Only the forced release takes it.
  PenRelease(1, true);
  EXPECT_EQ(PenRecord(CurrentPenTable(), 1), nullptr);
  EXPECT_EQ(TableCount(CurrentPenTable()), 0);
}

TEST_F(AttributesTest, ForcedReleaseFreesWhateverTheCount) {
  uint16_t id =
      BrushSetAttributes(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(id, 1);  // no field given from id 0: the default record
  int16_t hatch = 5;
  id = BrushSetAttributes(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &hatch);
  BrushAddUse(id);
  BrushAddUse(id);
  EXPECT_EQ(BrushUses(id), 3);
  BrushRelease(id, true);
  EXPECT_EQ(BrushRecord(CurrentBrushTable(), id), nullptr);
}

TEST_F(AttributesTest, BrushWithoutRecordDiffersFromANewBrushFromIdZero) {
  float scale = 0, angle = 9, ox = 9, oy = 9;
  int32_t colour = 9;
  uint16_t flags = 9;
  int16_t style = 9;
  EXPECT_EQ(BrushGetAttributes(0, &scale, &angle, &colour, &ox, &oy, &flags, &style), 0);
  EXPECT_EQ(scale, 1.0f);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(colour, 0);
  EXPECT_EQ(ox, 0.0f);
  EXPECT_EQ(oy, 0.0f);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(style, 0);

  float big = 3.0f;
  uint16_t id = BrushSetAttributes(0, &big, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_GT(id, 1);
  EXPECT_EQ(BrushGetAttributes(id, &scale, &angle, &colour, &ox, &oy, &flags, &style), 1);
  EXPECT_EQ(scale, 3.0f);
  EXPECT_EQ(style, 1);
  EXPECT_EQ(colour, MODLX_COLOR_BYPEN);
  BrushRelease(id, false);
}

TEST_F(AttributesTest, PenAndBrushIdsWithoutRecordCountAsIdZero) {
  uint16_t absent = 300;
  uint16_t red = PenWithColour(absent, 255);
  ASSERT_GT(red, 1);
  int32_t colour = 0;
  int16_t line_style = 0;
  EXPECT_EQ(PenGetAttributes(red, nullptr, nullptr, &colour, &line_style, nullptr), 1);
  EXPECT_EQ(colour, 255);
  EXPECT_EQ(line_style, MODLX_LINESTYLE_BYLAYER);  // the rest from the defaults
  float width = -1;
  EXPECT_EQ(PenGetAttributes(absent, nullptr, &width, &colour, nullptr, nullptr), 0);
  EXPECT_EQ(width, 0.0f);
  EXPECT_EQ(colour, MODLX_COLOR_BYLAYER);
  PenRelease(absent, false);  // gives back nothing
  EXPECT_EQ(PenUses(red), 1);
  PenRelease(red, false);
}

TEST_F(AttributesTest, TextIdsWithoutRecordAnswerZeroAndMakeNothing) {
  uint16_t tall = TextWithHeight(0, 5.0f);
  ASSERT_GT(tall, 1);
  uint16_t count = TableCount(CurrentTextTable());
  EXPECT_EQ(TextWithHeight(tall + 10, 2.0f), 0);
  EXPECT_EQ(TableCount(CurrentTextTable()), count);
  int16_t mode = 77;
  float height = 77;
  EXPECT_EQ(TextStyleGetAttributes(tall + 10, &mode, &height, nullptr, nullptr, nullptr, nullptr,
                                   nullptr),
            0);
  EXPECT_EQ(TextStyleGetAttributes(0, &mode, &height, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(mode, 77);  // nothing written
  EXPECT_EQ(height, 77.0f);
  EXPECT_EQ(TextStyleSetFontName(tall + 10, 0, "Arial"), 0);
  EXPECT_EQ(InfoStringTableHandle() ? TableCount(InfoStringTableHandle()) : 0, 1);
  TextStyleRelease(tall, false, false);
}

TEST_F(AttributesTest, EqualRecordsShareAndFloatsCompareByTheirBits) {
  struct Case {
    float a, b;
    bool shared;
  };
  for (const Case& c : {Case{0.5f, 0.5f, true}, Case{0.5f, 0.50001f, false},
                        Case{0.0f, -0.0f, false}, Case{FLT_MAX, FLT_MAX, true}}) {
    uint16_t x = PenWithWidth(0, c.a);
    uint16_t y = PenWithWidth(0, c.b);
    EXPECT_EQ(x == y, c.shared) << c.a << " " << c.b;
    PenRelease(x, false);
    PenRelease(y, false);
  }
  EXPECT_EQ(TableCount(CurrentPenTable()), 1);
}

// Graphic after graphic gives up one shared record for one of a few
// values: each move takes one use from the old record and gives one to the
// record of the value; a record of the value that went in between is made
// anew; the old record's last use takes it away.
TEST_F(AttributesTest, RepeatedMovesFromOneRecordKeepTheUseCounts) {
  uint16_t shared = 0;
  for (int i = 0; i < 12; ++i) shared = PenWithColour(0, 1000);
  ASSERT_EQ(PenUses(shared), 12);
  const int32_t pens_before = TableCount(CurrentPenTable());
  std::vector<uint16_t> to(3, 0);
  std::vector<int32_t> moved(3, 0);
  for (int i = 0; i < 12; ++i) {
    const int k = i % 3;
    if (i == 6) {
      // The record of colour 2000 goes from outside the moves.
      while (PenUses(to[0]) > 0) PenRelease(to[0], false);
      moved[0] = 0;
    }
    const uint16_t got = PenWithColour(shared, 2000 + k);
    ASSERT_NE(got, 0) << i;
    if (moved[k] > 0) {
      EXPECT_EQ(got, to[k]) << i;
    }
    to[k] = got;
    ++moved[k];
    int32_t colour = 0;
    PenGetAttributes(got, nullptr, nullptr, &colour, nullptr, nullptr);
    EXPECT_EQ(colour, 2000 + k) << i;
    EXPECT_EQ(PenUses(got), moved[k]) << i;
    EXPECT_EQ(PenUses(shared), 11 - i) << i;
  }
  EXPECT_EQ(PenRecord(CurrentPenTable(), shared), nullptr);
  EXPECT_EQ(TableCount(CurrentPenTable()), pens_before - 1 + 3);
}

// Many distinct values: each is found again by its value, a value whose
// record went is made anew, and records put into the table from outside
// (one of a new value, one repeating a value) are found in table order.
TEST_F(AttributesTest, ManyValuesAreFoundAgainAfterReleasesAndOutsideChanges) {
  constexpr int kPens = 20000;
  std::vector<uint16_t> ids(kPens);
  for (int i = 0; i < kPens; ++i) ids[i] = PenWithColour(0, i);
  for (int i = 0; i < kPens; ++i) {
    ASSERT_NE(ids[i], 0) << i;
    ASSERT_EQ(PenWithColour(0, i), ids[i]) << i;
    ASSERT_EQ(PenUses(ids[i]), 2) << i;
  }
  for (int i = 0; i < kPens; i += 3) {
    PenRelease(ids[i], false);
    PenRelease(ids[i], false);
    ASSERT_EQ(PenUses(ids[i]), 0) << i;
  }
  for (int i = 0; i < kPens; ++i) {
    const uint16_t again = PenWithColour(0, i);
    if (i % 3) {
      ASSERT_EQ(again, ids[i]) << i;
      ASSERT_EQ(PenUses(again), 3) << i;
    } else {
      ASSERT_NE(again, 0) << i;
      ASSERT_EQ(PenUses(again), 1) << i;
      ids[i] = again;
    }
  }
  EXPECT_EQ(TableCount(CurrentPenTable()), kPens + 1);
  // From outside: a record of a new value and a second record of colour 5.
  auto outside = [](int32_t colour) {
    auto* r = static_cast<PenAttributes*>(MODLXNewEx(sizeof(PenAttributes)));
    *r = kPenDefaults;
    r->colour = colour;
    r->use_count = 1;
    return TableEntryNew(CurrentPenTable(), "", reinterpret_cast<intptr_t>(r));
  };
  const uint16_t fresh = outside(kPens + 7);
  const uint16_t repeat = outside(5);
  ASSERT_NE(fresh, 0);
  ASSERT_GT(repeat, ids[5]);
  EXPECT_EQ(PenWithColour(0, kPens + 7), fresh);
  EXPECT_EQ(PenUses(fresh), 2);
  EXPECT_EQ(PenWithColour(0, 5), ids[5]);  // the first in table order
  while (PenUses(ids[5]) > 0) PenRelease(ids[5], false);
  EXPECT_EQ(PenWithColour(0, 5), repeat);  // now the only one of its value
  EXPECT_EQ(PenUses(repeat), 2);
}

TEST_F(AttributesTest, TimesNewRomanTakesNoFontUse) {
  uint16_t t = TextWithHeight(0, 2.0f);
  ASSERT_GT(t, 1);
  EXPECT_EQ(TextStyleSetFontName(t, 0, "Times New Roman"), t);  // font unchanged
  EXPECT_EQ(InfoStringUseCount(1), 1);

  // The record of height 2 goes with its one use (its id may be handed out
  // again for the new record).
  uint16_t arial = TextStyleSetFontName(t, 0, "Arial");
  EXPECT_EQ(TableCount(CurrentTextTable()), 2);
  int16_t font = 0;
  TextStyleGetAttributes(arial, nullptr, nullptr, &font, nullptr, nullptr, nullptr, nullptr);
  EXPECT_GT(font, 1);
  EXPECT_EQ(InfoStringUseCount(static_cast<uint16_t>(font)), 1);
  EXPECT_EQ(FontName(arial), "Arial");

  // Back to "Times New Roman": the face use is given back and the record's
  // font is 0, read through the fallback.
  uint16_t back = TextStyleSetFontName(arial, 0, "Times New Roman");
  EXPECT_EQ(InfoStringUseCount(static_cast<uint16_t>(font)), 0);
  int16_t back_font = -5;
  TextStyleGetAttributes(back, nullptr, nullptr, &back_font, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(back_font, 0);
  EXPECT_EQ(FontName(back), "Times New Roman");
  EXPECT_EQ(InfoStringUseCount(1), 1);
  TextStyleRelease(back, false, false);
}

TEST_F(AttributesTest, FontNamesOfIdZeroAndOfAFollowingFont) {
  EXPECT_EQ(FontName(0), "\xFF");
  char small[4];
  EXPECT_EQ(TextStyleGetFontName(1, small, sizeof small), 15);
  EXPECT_STREQ(small, "Tim");
  // A template with another font makes the font follow the tree, and the
  // new face's use is given back at once.
  uint16_t tmpl = TextStyleSetFontName(0, 0, "Courier New");
  uint16_t governed = TextStyleSetFontName(0, tmpl, "Arial");
  int16_t font = 0;
  TextStyleGetAttributes(governed, nullptr, nullptr, &font, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(font, -1);
  EXPECT_EQ(FontName(governed), "\xFF");
  EXPECT_EQ(TableCount(InfoStringTableHandle()), 2);  // "Times New Roman", "Courier New"
  // The same face as the template's keeps it.
  uint16_t same = TextStyleSetFontName(0, tmpl, "Courier New");
  EXPECT_EQ(same, tmpl);
  EXPECT_EQ(TextUses(tmpl), 2);
  TextStyleRelease(same, false, true);  // font use and record use given back
  EXPECT_EQ(TextUses(tmpl), 1);
  TextStyleRelease(tmpl, false, true);
  TextStyleRelease(governed, false, true);
  EXPECT_EQ(TableCount(InfoStringTableHandle()), 1);
  EXPECT_EQ(TableCount(CurrentTextTable()), 1);
}

TEST_F(AttributesTest, WithoutTablesTheSetOperationsAnswerZero) {
  TableRecord* pen = CurrentPenTable();
  TableRecord* brush = CurrentBrushTable();
  TableRecord* text = CurrentTextTable();
  SetCurrentAttributeTables(nullptr, nullptr, nullptr);
  EXPECT_EQ(PenWithColour(0, 1), 0);
  EXPECT_EQ(TextWithHeight(0, 1), 0);
  EXPECT_EQ(BrushSetAttributes(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  SetCurrentAttributeTables(pen, brush, text);
}

TEST(AttributesStartTest, AFailedStartLeavesThePreviousTablesAndNoBlocks) {
  ASSERT_EQ(CurrentPenTable(), nullptr);
  int64_t live = heap::LiveBlocks();
  bool started = false;
  for (int64_t n = 1; n < 64 && !started; ++n) {
    heap::FailAllocation(n);
    started = AttributeTablesStart("00000042");
    heap::FailAllocation(0);
    if (!started) {
      EXPECT_EQ(CurrentPenTable(), nullptr) << n;
      EXPECT_EQ(CurrentBrushTable(), nullptr) << n;
      EXPECT_EQ(CurrentTextTable(), nullptr) << n;
      EXPECT_EQ(heap::LiveBlocks(), live) << n;
      MODLXResult(1);
    }
  }
  ASSERT_TRUE(started);
  AttributeTablesShutdown();
  EXPECT_EQ(heap::LiveBlocks(), live);
}

}  // namespace
