// The user-interface drawing calls on pixels: FillRect and FrameRect with
// the brush forms, DrawFocusRect's exclusive-or, DrawEdge's layers,
// DrawFrameControl, DrawText's layout flags, ExtTextOut, DrawIcon and the
// system-colour brushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "gdi/gdi.h"
#include "gdi/headless.h"
#include "gdi/icon.h"
#include "gdi_test_util.h"
#include "win/metrics.h"
#include "win/ui.h"

namespace {

using gditest::MemoryDc;

// The calls also take a system colour in place of a brush handle, as its index plus one so that
// index 0 is not a null handle. Such a value is no object and must not be deleted.
HBRUSH SysIndex(int index) { return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(index + 1)); }

// One string per row, each pixel as the letter of its colour ('?' for others):
// '.' white, '#' black, 'f' the 3-D face (and light), 's' shadow, 'd' dark shadow, 'h' highlight.
std::vector<std::string> Letters(HDC dc, int x0 = 0, int y0 = 0, int w = -1, int h = -1) {
  // The keys are 0xRRGGBB, the order in which CopyPixels gives colours and the reverse of
  // COLORREF. The 3-D highlight is plain white here, so it appears as '.' in the edge pictures.
  static const std::map<uint32_t, char> kLetters = {{0xFFFFFF, '.'}, {0x000000, '#'}, {0xD4D0C8, 'f'},
                                                    {0x808080, 's'}, {0x404040, 'd'}, {0x0A246A, 'h'}};
  int32_t W = 0, H = 0;
  std::vector<uint32_t> px = qv::gdi::CopyPixels(dc, &W, &H);
  // A negative width or height stands for that of the whole bitmap. W stays the row length used to
  // find a pixel, whatever part is asked for.
  if (w < 0) w = W;
  if (h < 0) h = H;
  std::vector<std::string> rows;
  for (int y = y0; y < y0 + h; ++y) {
    std::string r;
    for (int x = x0; x < x0 + w; ++x) {
      auto it = kLetters.find(px[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)]);
      r += it == kLetters.end() ? '?' : it->second;
    }
    rows.push_back(r);
  }
  return rows;
}

// Gives the pixel as 0xRRGGBB from a copy of the whole bitmap, so red reads 0xFF0000 here, whereas
// GetPixel would return 0x0000FF.
uint32_t Px(HDC dc, int x, int y) {
  int32_t w = 0;
  std::vector<uint32_t> px = qv::gdi::CopyPixels(dc, &w);
  return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
}

// The box holding every non-white pixel (empty when none is).
RECT Ink(HDC dc) {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px = qv::gdi::CopyPixels(dc, &w, &h);
  // The box starts inside out, so the first pixel found sets all four sides. Right and bottom end
  // up one past the last pixel, as RECTs have them.
  RECT r{w, h, 0, 0};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] != 0xFFFFFF) {
        r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
  // If nothing was found the box is still inside out. It becomes all zeros, so a caller can test
  // right against 0.
  if (r.left >= r.right) r = RECT{0, 0, 0, 0};
  return r;
}

}  // namespace

TEST(UiDrawTest, FillAndFrameTakeEveryBrushForm) {
  HBRUSH own = CreateSolidBrush(RGB(0, 0, 0));
  struct Case {
    const char* name;
    HBRUSH brush;
    char letter;
  } cases[] = {
      {"system colour + 1", SysIndex(COLOR_BTNSHADOW), 's'},
      {"system-colour brush", GetSysColorBrush(COLOR_3DDKSHADOW), 'd'},
      {"own brush", own, '#'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDc dc(6, 5);
    // Right and bottom are not included, so the filled area is x = 1 to 3 and y = 1 to 2, three
    // pixels by two.
    RECT r{1, 1, 4, 3};
    EXPECT_TRUE(FillRect(dc, &r, c.brush));
    std::string l(1, c.letter);
    EXPECT_EQ(Letters(dc), (std::vector<std::string>{"......", "." + l + l + l + "..", "." + l + l + l + "..",
                                                     "......", "......"}));
    MemoryDc frame(6, 5);
    RECT f{0, 0, 5, 4};
    EXPECT_TRUE(FrameRect(frame, &f, c.brush));
    EXPECT_EQ(Letters(frame), (std::vector<std::string>{l + l + l + l + l + ".", l + "..." + l + ".",
                                                        l + "..." + l + ".", l + l + l + l + l + ".", "......"}));
  }
  DeleteObject(own);
  MemoryDc dc(3, 3);
  EXPECT_FALSE(FillRect(dc, nullptr, SysIndex(COLOR_WINDOW)));
  RECT empty{2, 2, 2, 2};
  // An empty rectangle is no error: the call succeeds and leaves the bitmap white, while a null
  // rectangle above is refused.
  EXPECT_TRUE(FrameRect(dc, &empty, SysIndex(COLOR_WINDOWTEXT)));
  EXPECT_EQ(Letters(dc), (std::vector<std::string>{"...", "...", "..."}));
}

TEST(UiDrawTest, SystemColourBrushesAreStockAndFollowTheColours) {
  const int64_t live = qv::gdi::LiveObjectCount();
  HBRUSH b = GetSysColorBrush(COLOR_HIGHLIGHT);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetSysColorBrush(COLOR_HIGHLIGHT), b);
  EXPECT_TRUE(qv::gdi::IsStockObject(b));
  // Deleting a stock brush reports success but has no effect: the handle keeps its type and the
  // count of live objects does not change.
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_EQ(qv::gdi::LiveObjectCount(), live);
  EXPECT_EQ(GetSysColorBrush(-1), nullptr);
  EXPECT_EQ(GetSysColorBrush(COLOR_MAX + 1), nullptr);

  const int index = COLOR_HIGHLIGHT;
  const COLORREF red = RGB(255, 0, 0);
  SetSysColors(1, &index, &red);
  MemoryDc dc(2, 1);
  RECT r{0, 0, 1, 1};
  // The brush was fetched before the colour changed, yet it must paint the new red. It therefore
  // stands for the colour's index rather than for the value the colour had at the time.
  FillRect(dc, &r, b);
  RECT r2{1, 0, 2, 1};
  FillRect(dc, &r2, SysIndex(COLOR_HIGHLIGHT));
  // The system colours are shared by all tests, so the change is taken back. This has to wait
  // until both fills are done, after which the pixels keep their red.
  qv::win::ResetSystemMetrics();
  EXPECT_EQ(Px(dc, 0, 0), 0xFF0000u);
  EXPECT_EQ(Px(dc, 1, 0), 0xFF0000u);
}

TEST(UiDrawTest, FocusRectangleIsDottedAndUndoesItself) {
  MemoryDc dc(7, 5);
  RECT r{0, 0, 7, 5};
  ASSERT_TRUE(DrawFocusRect(dc, &r));
  // The dots fall on border pixels where x + y is even, which is why the corners of a 7 by 5 box
  // are set and the sides show only in row 2.
  EXPECT_EQ(Letters(dc), (std::vector<std::string>{"#.#.#.#", ".......", "#.....#", ".......", "#.#.#.#"}));
  DrawFocusRect(dc, &r);
  EXPECT_EQ(Letters(dc), (std::vector<std::string>{".......", ".......", ".......", ".......", "......."}));
  // On black the dots are white; the DC's colours are left as they were.
  MemoryDc black(4, 2);
  PatBlt(black, 0, 0, 4, 2, BLACKNESS);
  SetTextColor(black, RGB(1, 2, 3));
  // In a box one pixel high the top and bottom edges are the same row. Inverting it for both would
  // cancel the dots, so it has to be drawn once.
  RECT line{0, 0, 4, 1};
  DrawFocusRect(black, &line);
  EXPECT_EQ(Letters(black), (std::vector<std::string>{".#.#", "####"}));
  EXPECT_EQ(GetTextColor(black), RGB(1, 2, 3));
}

TEST(UiDrawTest, EdgesDrawTheirLayersInTheThreeDColours) {
  struct Case {
    const char* name;
    int w, h;
    UINT edge, flags;
    std::vector<std::string> picture;
    RECT adjusted;
  } cases[] = {
      {"raised with middle", 6, 5, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST,
       {"fffffd", "f...sd", "f.ffsd", "fssssd", "dddddd"}, {2, 2, 4, 3}},
      {"sunken", 4, 4, EDGE_SUNKEN, BF_RECT, {"sss.", "sdf.", "sff.", "...."}, {0, 0, 4, 4}},
      {"etched", 4, 4, EDGE_ETCHED, BF_RECT | BF_ADJUST, {"sss.", "s.s.", "sss.", "...."}, {2, 2, 2, 2}},
      {"bottom only", 3, 3, BDR_RAISEDOUTER, BF_BOTTOM, {"...", "...", "ddd"}, {0, 0, 3, 3}},
      {"top only", 3, 3, BDR_SUNKENOUTER, BF_TOP | BF_ADJUST, {"sss", "...", "..."}, {0, 1, 3, 3}},
      {"flat", 4, 3, EDGE_SUNKEN, BF_RECT | BF_FLAT | BF_MIDDLE, {"ssss", "sffs", "ssss"}, {0, 0, 4, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDc dc(c.w, c.h);
    RECT r{0, 0, c.w, c.h};
    ASSERT_TRUE(DrawEdge(dc, &r, c.edge, c.flags));
    EXPECT_EQ(Letters(dc), c.picture);
    // DrawEdge changes the caller's rectangle only under BF_ADJUST, and only on the sides drawn:
    // "top only" moves the top by one and leaves the rest.
    EXPECT_EQ(r.left, c.adjusted.left);
    EXPECT_EQ(r.top, c.adjusted.top);
    EXPECT_EQ(r.right, c.adjusted.right);
    EXPECT_EQ(r.bottom, c.adjusted.bottom);
  }
  MemoryDc dc(3, 3);
  RECT r{0, 0, 3, 3};
  EXPECT_FALSE(DrawEdge(dc, &r, EDGE_RAISED, BF_DIAGONAL | BF_TOP));
}

TEST(UiDrawTest, FrameControlsShowTheirStates) {
  // A check box: the tick's bottom, the inside's colour by state.
  struct Case {
    const char* name;
    UINT state;
    uint32_t inside, tick;
  } checks[] = {
      {"unchecked", DFCS_BUTTONCHECK, 0xFFFFFF, 0xFFFFFF},
      {"checked", DFCS_BUTTONCHECK | DFCS_CHECKED, 0xFFFFFF, 0x000000},
      {"pushed", DFCS_BUTTONCHECK | DFCS_PUSHED, 0xD4D0C8, 0xD4D0C8},
      {"checked, inactive", DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE, 0xD4D0C8, 0x808080},
      {"indeterminate", DFCS_BUTTON3STATE | DFCS_CHECKED, 0xD4D0C8, 0x808080},
  };
  for (const Case& c : checks) {
    SCOPED_TRACE(c.name);
    MemoryDc dc(13, 13);
    RECT r{0, 0, 13, 13};
    ASSERT_TRUE(DrawFrameControl(dc, &r, DFC_BUTTON, c.state));
    EXPECT_EQ(Px(dc, 0, 0), 0x808080u);    // the sunken edge
    EXPECT_EQ(Px(dc, 3, 2), c.inside);     // inside, off the tick
    EXPECT_EQ(Px(dc, 5, 7), c.tick);       // the tick's lowest column
    EXPECT_EQ(Px(dc, 12, 12), 0xFFFFFFu);  // the edge's highlight
  }
  for (bool checked : {false, true}) {
    MemoryDc dc(12, 12);
    RECT r{0, 0, 12, 12};
    ASSERT_TRUE(DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONRADIO | (checked ? DFCS_CHECKED : 0u)));
    EXPECT_EQ(Px(dc, 5, 5), checked ? 0u : 0xFFFFFFu) << checked;
    EXPECT_EQ(Px(dc, 5, 0), 0x808080u);  // the outer ring's upper half
    EXPECT_EQ(Px(dc, 6, 11), 0xFFFFFFu);  // its lower half, highlight
    EXPECT_EQ(Px(dc, 5, 1), 0x404040u);  // the inner ring
    EXPECT_EQ(Px(dc, 0, 0), 0xFFFFFFu);  // outside the circle, untouched
  }
  // Scroll arrows: a triangle of 1, 3, 5, 7 pixels pointing the arrow's way.
  for (UINT kind : {DFCS_SCROLLUP, DFCS_SCROLLDOWN}) {
    MemoryDc dc(16, 16);
    RECT r{0, 0, 16, 16};
    ASSERT_TRUE(DrawFrameControl(dc, &r, DFC_SCROLL, kind));
    std::vector<int> rows;
    for (const std::string& row : Letters(dc)) {
      // The arrow is the only black part of the button, as the edge and face have other letters.
      // Counting '#' by row from the top gives its shape, and the order of the counts its
      // direction.
      int n = static_cast<int>(std::count(row.begin(), row.end(), '#'));
      if (n) rows.push_back(n);
    }
    EXPECT_EQ(rows, kind == DFCS_SCROLLUP ? (std::vector<int>{1, 3, 5, 7}) : (std::vector<int>{7, 5, 3, 1}));
  }
  MemoryDc dc(4, 4);
  RECT r{0, 0, 4, 4};
  EXPECT_FALSE(DrawFrameControl(dc, &r, DFC_CAPTION, 0));
}

TEST(UiDrawTest, DrawTextLaysOutLinesAndAlignment) {
  // The expected sizes below come from the installed font, so without one there is nothing to
  // compare.
  if (!qv::gdi::FontsAvailable()) GTEST_SKIP() << "no fonts installed";
  LOGFONTA lf{};
  // A negative height asks for the size of the characters without internal leading, so the line
  // height is taken from the metrics and not assumed to be 13.
  lf.lfHeight = -13;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirectA(&lf);
  MemoryDc dc(120, 60);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SIZE one{}, all{}, first{};
  GetTextExtentPoint32A(dc, "three", 5, &one);
  GetTextExtentPoint32A(dc, "one two", 7, &first);
  GetTextExtentPoint32A(dc, "one two three", 13, &all);

  // Measuring: one line, lines at their ends, words broken to the width.
  RECT calc{10, 5, 200, 5};
  EXPECT_EQ(DrawTextA(dc, "one two three", -1, &calc, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
  // The rectangle starts at x = 10, so the width is a difference. DT_CALCRECT moves only right and
  // bottom to fit the text.
  EXPECT_EQ(calc.right - calc.left, all.cx);
  EXPECT_EQ(calc.bottom - calc.top, tm.tmHeight);
  RECT lines{0, 0, 200, 0};
  // The pair "\r\n" counts as one line end, so there are three lines and not four. The width is
  // that of the widest, "three".
  EXPECT_EQ(DrawTextA(dc, "one\r\ntwo\nthree", -1, &lines, DT_CALCRECT), 3 * tm.tmHeight);
  EXPECT_EQ(lines.right, one.cx);
  // Two pixels more than "one two" needs leaves no room for "three", which moves to a second line.
  // The width then shrinks to that of "one two", without the space at the break.
  RECT wrap{0, 0, first.cx + 2, 0};
  EXPECT_EQ(DrawTextA(dc, "one two three", -1, &wrap, DT_WORDBREAK | DT_CALCRECT), 2 * tm.tmHeight);
  EXPECT_EQ(wrap.right, first.cx);
  RECT narrow{0, 0, 1, 0};  // words stay whole
  EXPECT_EQ(DrawTextA(dc, "one two three", -1, &narrow, DT_WORDBREAK | DT_CALCRECT), 3 * tm.tmHeight);
  EXPECT_EQ(narrow.right, one.cx);
  RECT prefix{0, 0, 200, 0}, plain{0, 0, 200, 0};
  DrawTextA(dc, "&File", -1, &prefix, DT_SINGLELINE | DT_CALCRECT);
  DrawTextA(dc, "File", -1, &plain, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(prefix.right, plain.right);
  RECT ell{0, 0, one.cx, 0};
  DrawTextA(dc, "one two three", -1, &ell, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
  EXPECT_LE(ell.right, one.cx);
  EXPECT_GT(ell.right, 0);
  EXPECT_EQ(Ink(dc).right, 0);  // measuring draws nothing

  // Centred both ways: the ink sits in the middle of the box.
  SetBkMode(dc, TRANSPARENT);
  RECT box{0, 0, 120, 60};
  EXPECT_EQ(DrawTextA(dc, "Mid", 3, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER), (60 - tm.tmHeight) / 2 + tm.tmHeight);
  RECT ink = Ink(dc);
  // The text is centred by its advance widths and line height, not by its painted pixels, so the
  // ink may lie slightly off the middle.
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 60, 2);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30, 4);
  PatBlt(dc, 0, 0, 120, 60, WHITENESS);
  DrawTextA(dc, "Right", -1, &box, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
  ink = Ink(dc);
  EXPECT_GE(ink.right, 117);
  EXPECT_GE(ink.bottom, 60 - tm.tmDescent - 1);
  EXPECT_GT(ink.top, 40);

  // The prefix underlines its letter, and only that.
  PatBlt(dc, 0, 0, 120, 60, WHITENESS);
  RECT top{0, 0, 120, 30};
  DrawTextA(dc, "a&Wa", -1, &top, DT_SINGLELINE);
  SIZE a{}, aw{};
  GetTextExtentPoint32A(dc, "a", 1, &a);
  GetTextExtentPoint32A(dc, "aW", 2, &aw);
  // The baseline lies tmAscent below the top of the text, and the bar is looked for one row under
  // it. The middle of the W must be black there and the middle of the first 'a' white.
  const int bar_y = tm.tmAscent + 1;
  EXPECT_EQ(Px(dc, (a.cx + aw.cx) / 2, bar_y), 0u);
  EXPECT_EQ(Px(dc, a.cx / 2, bar_y), 0xFFFFFFu);

  // Clipped to the rectangle unless DT_NOCLIP.
  for (bool noclip : {false, true}) {
    PatBlt(dc, 0, 0, 120, 60, WHITENESS);
    RECT small{0, 0, 6, 30};
    DrawTextA(dc, "Wide text", -1, &small, DT_SINGLELINE | (noclip ? DT_NOCLIP : 0u));
    EXPECT_EQ(Ink(dc).right > 6, noclip) << noclip;
  }
  SelectObject(dc, old);
  DeleteObject(font);
}

TEST(UiDrawTest, ExtTextOutFillsAndClipsToItsRectangle) {
  if (!qv::gdi::FontsAvailable()) GTEST_SKIP() << "no fonts installed";
  MemoryDc dc(40, 20);
  SetBkColor(dc, RGB(128, 128, 128));
  RECT r{2, 2, 10, 12};
  // Four W's are wider than the 8-pixel box, so without ETO_CLIPPED the ink would pass x = 10.
  ASSERT_TRUE(ExtTextOutA(dc, 2, 2, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWW", 4, nullptr));
  EXPECT_EQ(Px(dc, 3, 11), 0x808080u);  // the opaque box
  RECT ink{40, 20, 0, 0};
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px = qv::gdi::CopyPixels(dc, &w, &h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[static_cast<size_t>(y * w + x)] != 0xFFFFFF) ink.right = std::max<LONG>(ink.right, x + 1);
  EXPECT_EQ(ink.right, 10);
  // Advances given: the characters stand where they say.
  MemoryDc spaced(60, 20);
  SetBkMode(spaced, TRANSPARENT);
  // The first advance puts the second 'I' at x = 40, far beyond its natural place. The last
  // advance moves no further character, so it can be 0.
  const INT dx[2] = {40, 0};
  ExtTextOutA(spaced, 0, 0, 0, nullptr, "II", 2, dx);
  RECT box = Ink(spaced);
  EXPECT_GE(box.right, 40);
  EXPECT_LT(box.left, 10);
}

TEST(UiDrawTest, IconsDrawTheirMasks) {
  // 16 by 2: AND set and XOR clear keeps the screen; clear/clear black;
  // clear/set white; set/set inverts.
  uint8_t and_mask[4] = {0xF0, 0x00, 0x0F, 0x00};
  uint8_t xor_mask[4] = {0x00, 0x00, 0xFF, 0x00};
  HCURSOR c = CreateCursor(nullptr, 0, 0, 16, 2, and_mask, xor_mask);
  ASSERT_NE(c, nullptr);
  MemoryDc dc(16, 2);
  PatBlt(dc, 0, 0, 16, 2, BLACKNESS);
  RECT grey{0, 0, 16, 2};
  FillRect(dc, &grey, SysIndex(COLOR_BTNSHADOW));
  ASSERT_TRUE(DrawIcon(dc, 0, 0, reinterpret_cast<HICON>(c)));
  EXPECT_EQ(Letters(dc), (std::vector<std::string>{"ssss############", "....????########"}));
  // Inverting 0x808080 gives 0x7F7F7F, which has no letter of its own and so appears as '?' above.
  EXPECT_EQ(Px(dc, 4, 1), 0x7F7F7Fu);  // grey inverted
  EXPECT_FALSE(DrawIcon(dc, 0, 0, nullptr));
  DestroyCursor(c);
}
