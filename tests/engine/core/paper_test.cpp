// Paper sizes: sizes read out of display texts, the paper table, and the
// drawing's sheet size and margins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app_fixture.h"

namespace {

// Checks that paper sizes keep their values between display texts, the application's paper table
// and a drawing's sheet settings. Each test gets an application made from a freshly written ini
// file and one drawing, whose defaults table supplies the unit when a text names none. Texts are
// read into millimetres, and a text composed from a size is read back the same way. The base class
// is set up first and torn down last, so the fixture's own work falls between the two.
class PaperTest : public qvtest::LeakCheck {
 protected:
  void SetUp() override {
    LeakCheck::SetUp();
    ini_ = qvtest::WriteHostIni();
    app_ = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "x", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    ASSERT_NE(drawing_, nullptr);
  }
  void TearDown() override {
    // The drawing goes before the application it was made from.
    DrawingDispose(&drawing_);
    AppDispose(&app_);
    LeakCheck::TearDown();
  }
  TableRecord* Vars() { return DrawingGetTable(drawing_, "_DrawingDefaults_"); }
  std::string ini_;
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
};

TEST_F(PaperTest, SizesFromDisplayTexts) {
  struct Case {
    const char* text;
    bool with_units;  // the drawing's variables as units table ($LUPAPER1 "in")
    int32_t result;
    double width, height;
  } cases[] = {
      {"ANSI A Size (8.5 in x 11 in)", false, 1, 215.9, 279.4},
      {"ISO A4 Size (210 mm x 297 mm)", false, 1, 210, 297},
      {"Wide (8.5 x 11 in)", false, 1, 215.9, 279.4},       // the right side's unit for both
      {"Tall (210 mm X 297)", false, 1, 210, 297},          // either letter case
      {"Plain (8.5 x 11)", false, 0, 0, 0},                 // no unit anywhere
      {"Plain (8.5 x 11)", true, 1, 215.9, 279.4},          // the paper unit of the table
      {"Fraction (8 1/2 in x 11 in)", false, 1, 215.9, 279.4},
      {"Feet (2' x 3')", false, 1, 609.6, 914.4},
      {"No separator 8.5in by 11in", false, 0, 0, 0},
      {"x x", false, 0, 0, 0},
      {"abc", false, 0, 0, 0},
      {"Words (a x b)", false, 0, 0, 0},
      {"Last one counts (1 x 2 in x 3 in)", false, 1, 50.8, 76.2},
  };
  for (const Case& c : cases) {
    double w = -1, h = -1;
    // A null table leaves the text's own units as the only source, which is why the plain text
    // fails without Vars() and succeeds with it.
    int32_t r = PaperGetSizeFromEntry(app_, c.with_units ? Vars() : nullptr, c.text, &w, &h);
    EXPECT_EQ(r, c.result) << c.text;
    // Sizes are compared only on success; the zeros in the failing cases are not expected outputs.
    if (r) {
      // For example 8 1/2 in is 8.5 * 25.4 = 215.9, and 2' is 2 * 304.8 = 609.6.
      EXPECT_NEAR(w, c.width, 1e-9) << c.text;
      EXPECT_NEAR(h, c.height, 1e-9) << c.text;
    }
  }
  EXPECT_EQ(PaperGetSizeFromEntry(app_, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(PaperTest, ThePaperTable) {
  TableRecord* paper = PaperGetHandle(app_);
  ASSERT_NE(paper, nullptr);
  uintptr_t it = 0;
  uint16_t p1 = TableEntryGetIDFirst(paper, &it, "P1");
  uint16_t p2 = TableEntryGetIDFirst(paper, &it, "P2");
  double w = 0, h = 0;
  EXPECT_EQ(PaperGetSize(app_, p2, &w, &h), 1);
  EXPECT_DOUBLE_EQ(w, 210);
  EXPECT_DOUBLE_EQ(h, 297);
  // Id 0 names no entry: the call fails and also clears the 210 left in w by the call before.
  EXPECT_EQ(PaperGetSize(app_, 0, &w, &h), 0);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(PaperGetSize(app_, 999, &w, &h), 0);

  char buffer[12];
  // The 11 characters and the terminator just fill the 12 bytes; the result does not count the
  // terminator.
  EXPECT_EQ(PaperGetName(app_, p1, buffer, sizeof buffer), 11);
  EXPECT_STREQ(buffer, "ANSI A Size");
  EXPECT_EQ(PaperGetName(app_, p1, buffer, 0), 0);
  EXPECT_EQ(PaperGetName(app_, p1, nullptr, 10), 0);
  EXPECT_EQ(PaperGetName(app_, 0, buffer, sizeof buffer), 0);

  PaperDispose(app_, 0);
  PaperDispose(app_, p1);
  EXPECT_EQ(TableCount(paper), 1);
  // A disposed id then fails like an unknown one.
  EXPECT_EQ(PaperGetName(app_, p1, buffer, sizeof buffer), 0);
}

TEST_F(PaperTest, EntriesFromSizes) {
  char buffer[64];
  int32_t r = PaperMakeEntryFromSize(Vars(), 215.9, 279.4, buffer, sizeof buffer);
  EXPECT_GT(r, 0);
  double w = 0, h = 0;
  // The text is checked by reading it back rather than by its wording; the tolerance is wider than
  // for fixed texts, 1e-6 against 1e-9.
  EXPECT_EQ(PaperGetSizeFromEntry(app_, Vars(), buffer, &w, &h), 1) << buffer;
  EXPECT_NEAR(w, 215.9, 1e-6) << buffer;
  EXPECT_NEAR(h, 279.4, 1e-6) << buffer;
  // A buffer that is too short gives 0 and an empty string, not a cut text.
  EXPECT_EQ(PaperMakeEntryFromSize(Vars(), 215.9, 279.4, buffer, 4), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(PaperTest, SheetSizeAndMargins) {
  int32_t w = 0, h = 0;
  EXPECT_EQ(DrawingGetPaperSize(drawing_, &w, &h), 1);
  // The integers are tenths of a millimetre: 279.4 mm is 2794, so the default sheet is 11 in wide
  // and 8.5 in high.
  EXPECT_EQ(w, 2794);
  EXPECT_EQ(h, 2159);
  EXPECT_EQ(DrawingGetPaperSize(drawing_, nullptr, &h), 0);
  // A negative width is accepted by the setter, and the height is still stored.
  EXPECT_EQ(DrawingSetPaperSize(drawing_, -5, 1000), 1);
  EXPECT_EQ(DrawingGetPaperSize(drawing_, &w, &h), 1);
  EXPECT_EQ(w, 0);  // negative values read as 0
  EXPECT_EQ(h, 1000);

  double l = 9, t = 9, r = 9, b = 9;
  EXPECT_EQ(DrawingGetPaperMargins(drawing_, &l, &t, &r, &b), 1);
  EXPECT_EQ(l + t + r + b, 0);
  EXPECT_EQ(DrawingSetPaperMargins(drawing_, -1, 0.5, 0.25, 1), 1);
  // The fractions 0.5 and 0.25 are exact in binary, so plain equality holds; the margin of -1
  // reads as 0.
  EXPECT_EQ(DrawingGetPaperMargins(drawing_, &l, &t, &r, &b), 1);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(t, 0.5);
  EXPECT_EQ(r, 0.25);
  EXPECT_EQ(b, 1);
  // One absent output is enough to make the whole call fail.
  EXPECT_EQ(DrawingGetPaperMargins(drawing_, &l, nullptr, &r, &b), 0);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(DrawingGetPaperMargins(nullptr, &l, &t, &r, &b), 0);
  EXPECT_EQ(DrawingSetPaperSize(nullptr, 1, 1), 0);
}

}  // namespace
