// Edits laid out by their font: word wrap at the formatting rectangle,
// the positions of characters both ways, the caret following the pointer,
// and a single-line edit that does not scroll taking only what fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "win/controls.h"
#include "win/message.h"

namespace {

std::vector<int>& Codes() {
  static std::vector<int> v;
  return v;
}
LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) Codes().push_back(HIWORD(w));
  return DefWindowProc(h, m, w, l);
}

class EditLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const char* cls = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = ParentProc;
      wc.lpszClassName = "EditLayoutParent";
      RegisterClass(&wc);
      return "EditLayoutParent";
    }();
    parent_ = CreateWindowEx(0, cls, "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    LOGFONTA lf{};
    lf.lfHeight = -11;  // "MS Sans Serif" 8 on the screen
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    font_ = CreateFontIndirectA(&lf);
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, font_);
    Codes().clear();
  }
  void TearDown() override {
    DestroyWindow(parent_);
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(font_);
  }
  HWND Edit(DWORD style, int w, int h, const char* text = "") {
    HWND e = CreateWindowEx(0, "Edit", text, WS_CHILD | WS_VISIBLE | style, 0, 0, w, h, parent_,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(7)), nullptr, nullptr);
    SendMessage(e, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return e;
  }
  int Extent(const std::string& s) {
    SIZE sz{};
    GetTextExtentPoint32A(dc_, s.c_str(), static_cast<int>(s.size()), &sz);
    return static_cast<int>(sz.cx);
  }
  int LineHeight() {
    SIZE sz{};
    GetTextExtentPoint32A(dc_, " ", 1, &sz);
    return static_cast<int>(sz.cy);
  }
  static std::vector<std::string> Lines(HWND e) {
    std::vector<std::string> out;
    const int n = static_cast<int>(SendMessage(e, EM_GETLINECOUNT, 0, 0));
    for (int k = 0; k < n; ++k) {
      char buf[256] = {};
      WORD room = sizeof buf - 1;
      std::memcpy(buf, &room, sizeof room);
      const auto got = SendMessage(e, EM_GETLINE, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(buf));
      out.emplace_back(buf, static_cast<size_t>(got));
    }
    return out;
  }
  static std::pair<DWORD, DWORD> Sel(HWND e) {
    DWORD a = 0, b = 0;
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
  }
  HWND parent_ = nullptr;
  HFONT font_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// The lines a greedy wrap by the font's widths gives: whole words with the
// blank after them while the text up to the word's end fits.
std::vector<std::string> Wrapped(const std::vector<std::string>& words, int room,
                                 const std::function<int(const std::string&)>& extent) {
  std::vector<std::string> out;
  std::string line;
  for (const std::string& w : words) {
    if (!line.empty() && extent(line + w) > room) {
      out.push_back(line);
      line.clear();
    }
    line += w + " ";
  }
  line.pop_back();
  out.push_back(line);
  return out;
}

TEST_F(EditLayoutTest, WordWrapFollowsTheFontsWidths) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
  } cases[] = {
      {"narrow letters", {"ill", "fill", "lit", "iii", "tilt", "lift", "ill", "fit", "lilt", "tiff", "ill", "jilt"}},
      {"wide letters", {"WMW", "MOM", "WOW", "MWM", "OWO", "MMM", "WWW"}},
      {"mixed", {"Divide", "the", "line", "into", "Wide", "and", "ill", "parts", "MMMM", "iiii"}},
  };
  const int width = 90, room = width - 2;
  for (const Case& c : cases) {
    std::string text;
    for (const std::string& w : c.words) text += w + " ";
    text.pop_back();
    HWND e = Edit(ES_MULTILINE, width, 200, text.c_str());
    const auto want = Wrapped(c.words, room, [&](const std::string& s) { return Extent(s); });
    EXPECT_EQ(Lines(e), want) << c.name;
    // The fixed seven pixels a character would have broken elsewhere.
    const size_t per_line = static_cast<size_t>(room / 7);
    bool same_as_fixed = true;
    for (const std::string& l : want) same_as_fixed = same_as_fixed && l.size() <= per_line + 1;
    EXPECT_FALSE(same_as_fixed && want.size() == (text.size() + per_line - 1) / per_line) << c.name;
    DestroyWindow(e);
  }
}

TEST_F(EditLayoutTest, CharacterPositionsBothWays) {
  const std::string first = "Width of W", second = "and i";
  HWND e = Edit(ES_MULTILINE | ES_AUTOHSCROLL, 200, 100, (first + "\r\n" + second).c_str());
  const int height = LineHeight();
  for (size_t k = 0; k < first.size(); ++k) {
    const LRESULT p = SendMessage(e, EM_POSFROMCHAR, k, 0);
    EXPECT_EQ(LOWORD(p), 1 + Extent(first.substr(0, k))) << k;
    EXPECT_EQ(HIWORD(p), 0) << k;
    EXPECT_EQ(SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(p), HIWORD(p) + 2)), MAKELONG(k, 0)) << k;
  }
  const size_t second_at = first.size() + 2;
  for (size_t k = 0; k < second.size(); ++k) {
    const LRESULT p = SendMessage(e, EM_POSFROMCHAR, second_at + k, 0);
    EXPECT_EQ(LOWORD(p), 1 + Extent(second.substr(0, k))) << k;
    EXPECT_EQ(HIWORD(p), height) << k;
    EXPECT_EQ(SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(p), HIWORD(p) + 2)), MAKELONG(second_at + k, 1));
  }
  // Past the text: no position; a point past a line's end or below the last
  // line is that line's end; a point just before a character's middle is
  // before it, just after is after it.
  EXPECT_EQ(SendMessage(e, EM_POSFROMCHAR, first.size() + 2 + second.size(), 0), -1);
  EXPECT_EQ(SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(190, 2)), MAKELONG(first.size(), 0));
  EXPECT_EQ(SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(190, 90)), MAKELONG(second_at + second.size(), 1));
  const int w_left = 1 + Extent("Width of "), w_width = Extent("W");
  EXPECT_EQ(LOWORD(SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(w_left + (w_width + 1) / 2 - 1, 2))), 9);
  EXPECT_EQ(LOWORD(SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(w_left + (w_width + 1) / 2, 2))), 10);
  // A right-aligned single line starts where its width leaves it.
  HWND r = Edit(ES_RIGHT, 120, 20, "Right");
  EXPECT_EQ(LOWORD(SendMessage(r, EM_POSFROMCHAR, 0, 0)), 120 - 1 - Extent("Right"));
}

TEST_F(EditLayoutTest, TheCaretFollowsThePointer) {
  const std::string text = "one Wide word";
  HWND e = Edit(ES_AUTOHSCROLL, 200, 20, text.c_str());
  auto at = [&](size_t k) { return static_cast<LPARAM>(SendMessage(e, EM_POSFROMCHAR, k, 0)); };
  SendMessage(e, WM_LBUTTONDOWN, MK_LBUTTON, at(4));
  SendMessage(e, WM_LBUTTONUP, 0, at(4));
  EXPECT_EQ(GetFocus(), e);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{4}, DWORD{4}));
  // Shift extends from the caret; a drag selects from the press.
  SendMessage(e, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at(8));
  SendMessage(e, WM_LBUTTONUP, 0, at(8));
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{4}, DWORD{8}));
  SendMessage(e, WM_LBUTTONDOWN, MK_LBUTTON, at(1));
  EXPECT_EQ(GetCapture(), e);
  SendMessage(e, WM_MOUSEMOVE, MK_LBUTTON, at(6));
  SendMessage(e, WM_LBUTTONUP, 0, at(6));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{1}, DWORD{6}));
  SendMessage(e, WM_MOUSEMOVE, 0, at(9));  // no button: nothing
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{1}, DWORD{6}));
  // A double click takes the word.
  SendMessage(e, WM_LBUTTONDBLCLK, MK_LBUTTON, at(6));
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{4}, DWORD{8}));
  // Typing goes where the pointer put the caret.
  SendMessage(e, WM_LBUTTONDOWN, MK_LBUTTON, at(3));
  SendMessage(e, WM_LBUTTONUP, 0, at(3));
  SendMessage(e, WM_CHAR, '!', 0);
  char buf[32];
  GetWindowText(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "one! Wide word");
}

TEST_F(EditLayoutTest, ASingleLineEditThatDoesNotScrollTakesOnlyWhatFits) {
  const int width = 60, room = width - 2;
  struct Case {
    DWORD style;
    bool cut;
  } cases[] = {{0, true}, {ES_AUTOHSCROLL, false}, {ES_MULTILINE, false}};
  for (const Case& c : cases) {
    HWND e = Edit(c.style, width, 20);
    Codes().clear();
    for (int k = 0; k < 20; ++k) SendMessage(e, WM_CHAR, 'W', 0);
    char buf[64] = {};
    GetWindowText(e, buf, sizeof buf);
    const std::string got = buf;
    if (c.cut) {
      EXPECT_LE(Extent(got), room);
      EXPECT_GT(Extent(got + "W"), room);
      EXPECT_NE(std::find(Codes().begin(), Codes().end(), EN_MAXTEXT), Codes().end());
      // A narrower character still fits at the end when there is room for it.
      const bool room_for_i = Extent(got + "i") <= room;
      SendMessage(e, WM_CHAR, 'i', 0);
      EXPECT_EQ(GetWindowTextLength(e), static_cast<int>(got.size() + (room_for_i ? 1 : 0)));
      // Pasting is cut the same way; setting the text is not.
      SendMessage(e, EM_SETSEL, 0, -1);
      SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"));
      GetWindowText(e, buf, sizeof buf);
      EXPECT_LE(Extent(buf), room);
      SetWindowText(e, "WWWWWWWWWWWWWWWWWWWW");
      EXPECT_EQ(GetWindowTextLength(e), 20);
    } else {
      EXPECT_EQ(got.size(), 20u) << c.style;
      EXPECT_EQ(std::find(Codes().begin(), Codes().end(), EN_MAXTEXT), Codes().end());
    }
    DestroyWindow(e);
  }
}

}  // namespace
