// The colour picker: the colour order and its conversions, the fill (order,
// equal colours, skipped entries, the inherited items) and the paint of
// swatches (face numbers, text colour threshold, white's frame, bold text).
#include <cmath>
#include <cstring>

#include "picker_fixture.h"

namespace pickertest {
namespace {

TEST(ColourOrder, ExamplesOfTheOrder) {
  EXPECT_EQ(CompareHSVforRGBs(0x000000FF, 0x0000FFFF), 1);  // red (hue 1) after yellow
  EXPECT_EQ(CompareHSVforRGBs(0x00808080, 0x00FFFFFF), -1);
  EXPECT_EQ(CompareHSVforRGBs(0xFFFFFFFD, 0), 1);
  EXPECT_EQ(CompareHSVforRGBs(0, 0xFFFFFFFD), -1);
  EXPECT_EQ(CompareHSVforRGBs(0x00123456, 0x00123456), 0);
  EXPECT_EQ(CompareHSVforRGBs(0x00FF0000, 0x0000FF00), 1);   // blue (4/6) after green (2/6)
  EXPECT_EQ(CompareHSVforRGBs(0x00000080, 0x000000FF), -1);  // same hue: darker first
  EXPECT_EQ(CompareHSVforRGBs(0x008080FF, 0x000000FF), -1);  // same hue and value: greyer first
}

TEST(ColourOrder, RgbToHsvEveryHueBranch) {
  struct Case {
    double r, g, b, h, s, v;
  } cases[] = {
      {1, 0, 0, 1, 1, 1},                 // v = r, m = g: 5 + b' = 6
      {1, 0.5, 0, 1.0 / 12, 1, 1},        // v = r, m = b: 1 - g'
      {1, 0, 0.5, 5.5 / 6, 1, 1},         // v = r, m = g: 5 + b'
      {0.5, 1, 0, 1.5 / 6, 1, 1},         // v = g, m = b: 1 + r'
      {0, 1, 0.5, 2.5 / 6, 1, 1},         // v = g, m = r: 3 - b'
      {0, 0.5, 1, 3.5 / 6, 1, 1},         // v = b, m = r: 3 + g'
      {0.5, 0, 1, 4.5 / 6, 1, 1},         // v = b, m = g: 5 - r'
      {0, 0, 1, 4.0 / 6, 1, 1},           // pure blue
      {0.5, 0.5, 0.5, 0, 0, 0.5},         // grey
      {2, 0, 0, 5.0 / 6, 1, 1},           // v clamped to 1 equals no component: 5 - r'
  };
  for (const Case& c : cases) {
    double h = -1, s = -1, v = -1;
    RGB_to_HSV(c.r, c.g, c.b, &h, &s, &v);
    EXPECT_NEAR(h, c.h, 1e-12) << c.r << " " << c.g << " " << c.b;
    EXPECT_NEAR(s, c.s, 1e-12) << c.r << " " << c.g << " " << c.b;
    EXPECT_NEAR(v, c.v, 1e-12) << c.r << " " << c.g << " " << c.b;
  }
}

TEST(ColourOrder, HsvToRgbBySector) {
  struct Case {
    double h, s, v, r, g, b;
  } cases[] = {
      {0, 1, 1, 1, 0, 0},          {1.0 / 6, 1, 1, 1, 1, 0},  // i = 1: (q, v, p) with f = 0
      {2.0 / 6, 1, 1, 0, 1, 0},    {3.0 / 6, 1, 1, 0, 1, 1},  {4.0 / 6, 1, 1, 0, 0, 1},
      {5.0 / 6, 1, 1, 1, 0, 1},    {0.5 / 6, 1, 1, 1, 0.5, 0}, {1, 1, 1, 1, 0, 0},  // i = 6: the first formula
      {0.3, 0.7, 0, 0, 0, 0},      {0.3, 0.5, -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    double r = -1, g = -1, b = -1;
    HSV_to_RGB(c.h, c.s, c.v, &r, &g, &b);
    EXPECT_NEAR(r, c.r, 1e-12) << c.h;
    EXPECT_NEAR(g, c.g, 1e-12) << c.h;
    EXPECT_NEAR(b, c.b, 1e-12) << c.h;
  }
  double r, g, b;
  HSV_to_RGB(std::nan(""), 1, 1, &r, &g, &b);  // no crash, a colour in range
  EXPECT_TRUE(r >= 0 && r <= 1);
}

using ColourPicker = PickerTest;

TEST_F(ColourPicker, FillSortsByHueSkipsBadEntriesAndAppendsInheritedColours) {
  TableRecord* t = ColourTable({{"Red", 0x0000FF},
                                {"Yellow", 0x00FFFF},
                                {"Blue", 0xFF0000},
                                {"Bad", 0x01000000},
                                {"Red2", 0x0000FF},
                                {"Grey", 0x808080}});
  TableEntryNew(t, "NoData", 0);
  HWND w = MakeControl("QVComboBox", 32005);
  auto* picker = Picker<CColorControl>(w);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->GetCurrentKey(), 0xFFFFFFFEu);
  picker->SetByPenItem(1);
  Fill(w, t, 0x00FFFF);
  const std::vector<std::string> want = {"00808080\tGrey",   "0000FFFF\tYellow",   "00FF0000\tBlue",
                                         "000000FF\tRed2",   "000000FF\tRed",      "FFFFFFFD\tBy Layer",
                                         "FFFFFFFC\tBy Block", "FFFFFFFB\tBy Pen"};
  EXPECT_EQ(Items(w), want);
  EXPECT_EQ(SendMessage(w, CB_GETCURSEL, 0, 0), 1);
  // Black is a colour like any other here; none and indeterminate select nothing.
  EXPECT_EQ(picker->FindItem(0xFFFFFFFE), -1);
  EXPECT_EQ(picker->FindItem(0xFFFFFFFF), -1);
  Fill(w, t, 0x123456);
  EXPECT_EQ(SendMessage(w, CB_GETCURSEL, 0, 0), CB_ERR);
  // An item added from outside walks into its place.
  picker->AddItem("00808000\tTeal");
  EXPECT_EQ(Items(w)[2], "00808000\tTeal");
  DestroyWindow(w);

  // Option 0: no inherited items, whatever the flag.
  CColorControl plain(0);
  ASSERT_TRUE(plain.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, CRect(0, 0, 100, 20),
                           parent.get(), 32005));
  plain.SetByPenItem(1);
  Fill(plain.m_hWnd, t, 0xFFFFFFFF);
  EXPECT_EQ(plain.GetCount(), 5);
}

struct SwatchPaint {
  std::vector<std::string> log;
  std::vector<uint32_t> pixels;
  int width;
};

class ColourPaint : public PickerTest {
 protected:
  SwatchPaint Paint(HWND w, int index, RECT rect, UINT state = 0) {
    HDC dc = qv::gdi::CreateRecordingDC(120, 30);
    std::vector<std::string> objects;
    qv::gdi::SetObjectLog(&objects);
    DRAWITEMSTRUCT d = Item(w, index, rect, ODA_DRAWENTIRE, state);
    d.hDC = dc;
    Picker<CColorControl>(w)->DrawItem(&d);
    qv::gdi::SetObjectLog(nullptr);
    SwatchPaint out{qv::gdi::RecordedCalls(dc), qv::gdi::CopyPixels(dc), 120};
    out.log.insert(out.log.end(), objects.begin(), objects.end());
    DeleteDC(dc);
    return out;
  }
};

TEST_F(ColourPaint, FaceShowsTheCurrentValueAsNumbersTextColourByAverage) {
  TableRecord* t = ColourTable({{"Light", 0xC0C0C0}, {"Dark", 0x404040}, {"Avg127", 0x7F7F7F}, {"Avg128", 0x808080}});
  HWND w = MakeControl("QVComboBox", 32005);
  SendMessage(w, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT)), FALSE);
  Fill(w, t, 0x0080FF);
  // The face without a selection: the value as a swatch with its numbers.
  SwatchPaint face = Paint(w, -1, RECT{3, 3, 100, 20});
  EXPECT_TRUE(Logged(face.log, "DrawText \"(255,128,0)\"") || Logged(face.log, "ExtTextOut") ||
              Logged(face.log, "TextOut"));
  bool numbers = false;
  for (const auto& l : face.log) numbers = numbers || l.find("(255,128,0)") != std::string::npos;
  EXPECT_TRUE(numbers);
  EXPECT_EQ(face.pixels[10 * 120 + 6], 0xFF8000u);
  // Text black from an average of 128, white below.
  auto* picker = Picker<CColorControl>(w);
  struct Case {
    uint32_t value;
    COLORREF text;
  } cases[] = {{0xC0C0C0, RGB(0, 0, 0)}, {0x404040, RGB(255, 255, 255)}, {0x7F7F7F, RGB(255, 255, 255)},
               {0x808080, RGB(0, 0, 0)}};
  for (const Case& c : cases) {
    const int index = picker->FindItem(c.value);
    ASSERT_GE(index, 0);
    SwatchPaint p = Paint(w, index, RECT{0, 0, 100, 16});
    char want[40];
    std::snprintf(want, sizeof want, "SetTextColor RGB(%u,%u,%u)", c.text & 0xFF, (c.text >> 8) & 0xFF,
                  (c.text >> 16) & 0xFF);
    EXPECT_TRUE(Logged(p.log, want)) << std::hex << c.value;
    // Bold for this paint: made and deleted again.
    EXPECT_EQ(CountLogged(p.log, "CreateFontIndirect"), 1) << std::hex << c.value;
    EXPECT_EQ(CountLogged(p.log, "DeleteObject font#"), 1) << std::hex << c.value;
  }
  DestroyWindow(w);
}

TEST_F(ColourPaint, WhiteIsFramedSpecialsAreFramedTextNoneIsBlank) {
  TableRecord* t = ColourTable({{"White", 0xFFFFFF}});
  HWND w = MakeControl("QVComboBox", 32005);
  auto* picker = Picker<CColorControl>(w);
  Fill(w, t, 0xFFFFFFFF);
  SwatchPaint white = Paint(w, picker->FindItem(0xFFFFFF), RECT{0, 0, 100, 16});
  EXPECT_TRUE(Logged(white.log, "Rectangle (-1,-1) (101,17)") || Logged(white.log, "Rectangle -1 -1 101 17"))
      << testing::PrintToString(white.log);
  EXPECT_TRUE(Logged(white.log, "CreatePen 0 2 RGB(0,0,0)"));
  SwatchPaint layer = Paint(w, picker->FindItem(0xFFFFFFFD), RECT{0, 0, 100, 16});
  bool by_layer = false;
  for (const auto& l : layer.log) by_layer = by_layer || l.find("By Layer") != std::string::npos;
  EXPECT_TRUE(by_layer);
  EXPECT_TRUE(Logged(layer.log, "CreatePen 0 1 RGB(0,0,0)"));
  // No font on the control: no bold copy.
  EXPECT_EQ(CountLogged(white.log, "CreateFontIndirect"), 0);
  Fill(w, nullptr, 0xFFFFFFFE);
  SwatchPaint none = Paint(w, -1, RECT{3, 3, 100, 20});
  EXPECT_FALSE(Logged(none.log, "Rectangle"));
  EXPECT_EQ(none.pixels[10 * 120 + 6], 0xFFFFFFu);
  DestroyWindow(w);
}

// An item whose text cannot be read (an index past the items) is a black
// swatch without text, whatever the picker's current value.
TEST_F(ColourPaint, AnUnreadableItemIsABlackSwatchWithoutText) {
  TableRecord* t = ColourTable({{"Yellow", 0x00FFFF}});
  HWND w = MakeControl("QVComboBox", 32005);
  SendMessage(w, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT)), FALSE);
  Fill(w, t, 0x00FFFF);
  for (int index : {5, 1000}) {
    SwatchPaint p = Paint(w, index, RECT{0, 0, 100, 16});
    EXPECT_EQ(p.pixels[8 * 120 + 50], 0u) << index;
    EXPECT_EQ(p.pixels[8 * 120 + 2], 0u) << index;
    // Text calls, if any, carry no characters ("TextOut x y " with nothing after).
    for (const std::string& line : p.log) {
      if (line.rfind("DrawText", 0) == 0) {
        EXPECT_EQ(line.rfind("DrawText \"\"", 0), 0u) << line;
      }
      if (line.find("TextOut") != std::string::npos) {
        EXPECT_EQ(line.back(), ' ') << line;
      }
    }
  }
  DestroyWindow(w);
}

}  // namespace
}  // namespace pickertest
