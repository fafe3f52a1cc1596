// Edits: typing, the selection, the limit and the notifications of both
// kinds, and the line calls of the multi-line edit.
#include <string>

#include "control_fixture.h"

namespace {

using wintest::Command;

class EditTest : public wintest::ControlTest {
 protected:
  std::string Text(HWND e) {
    char buf[256] = {};
    GetWindowText(e, buf, sizeof buf);
    return buf;
  }
  void Type(HWND e, const std::string& s) {
    for (char c : s) SendMessage(e, WM_CHAR, static_cast<unsigned char>(c), 1);
  }
  std::pair<DWORD, DWORD> Sel(HWND e) {
    DWORD a = 0, b = 0;
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
  }
};

TEST_F(EditTest, SetTextNotifiesFromSingleLineEditsOnly) {
  struct Case {
    DWORD style;
    std::vector<Command> expected;
  };
  const Case cases[] = {
      {ES_AUTOHSCROLL, {{4, EN_UPDATE}, {4, EN_CHANGE}}},
      {ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, {}},
  };
  for (const Case& c : cases) {
    HWND e = Control("Edit", c.style, 4);
    Commands();
    SetWindowText(e, "12");
    EXPECT_EQ(Commands(), c.expected) << c.style;
    EXPECT_EQ(Text(e), "12");
    // What SetDlgItemInt does: the text of the number through WM_SETTEXT.
    SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("1001"));
    EXPECT_EQ(Commands(), c.expected) << c.style;
    EXPECT_EQ(GetWindowTextLength(e), 4);
    DestroyWindow(e);
  }
}

TEST_F(EditTest, TypingUpdatesThenChangesForEachCharacter) {
  HWND e = Control("Edit", ES_AUTOHSCROLL, 8);
  Type(e, "ab");
  EXPECT_EQ(Text(e), "ab");
  EXPECT_EQ(Commands(), (std::vector<Command>{{8, EN_UPDATE}, {8, EN_CHANGE}, {8, EN_UPDATE}, {8, EN_CHANGE}}));
  SendMessage(e, WM_CHAR, VK_BACK, 1);
  EXPECT_EQ(Text(e), "a");
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  // Enter does nothing in a single-line edit.
  Commands();
  SendMessage(e, WM_CHAR, '\r', 1);
  EXPECT_EQ(Text(e), "a");
  EXPECT_TRUE(Commands().empty());
}

TEST_F(EditTest, SelectAllThenTypeReplacesTheText) {
  HWND e = Control("Edit", 0, 1, "12.5");
  SendMessage(e, EM_SETSEL, 0, -1);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{0, 4}));
  EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELONG(0, 4));
  Type(e, "7");
  EXPECT_EQ(Text(e), "7");
  SendMessage(e, EM_SETSEL, 1, 1);
  SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("0"));
  EXPECT_EQ(Text(e), "70");
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{2, 2}));
  SendMessage(e, EM_SETSEL, 2, 0);  // backwards
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{0, 2}));
}

TEST_F(EditTest, LimitReadOnlyNumberAndPassword) {
  HWND e = Control("Edit", 0, 2);
  SendMessage(e, EM_LIMITTEXT, 3, 0);
  Type(e, "abcd");
  EXPECT_EQ(Text(e), "abc");
  auto cmds = Commands();
  EXPECT_EQ(cmds.back(), (Command{2, EN_MAXTEXT}));

  HWND r = Control("Edit", ES_READONLY, 3, "fixed");
  Type(r, "x");
  SendMessage(r, WM_KEYDOWN, VK_DELETE, 1);
  EXPECT_EQ(Text(r), "fixed");

  HWND n = Control("Edit", ES_NUMBER, 5);
  Type(n, "1a2");
  EXPECT_EQ(Text(n), "12");

  HWND p = Control("Edit", ES_PASSWORD, 6);
  Type(p, "pw");
  EXPECT_EQ(SendMessage(p, EM_GETPASSWORDCHAR, 0, 0), '*');
  EXPECT_EQ(Text(p), "pw");  // the text itself is kept
}

TEST_F(EditTest, FocusChangesNotify) {
  HWND a = Control("Edit", 0, 1);
  HWND b = Control("Edit", 0, 2);
  SetFocus(a);
  SetFocus(b);
  EXPECT_EQ(Commands(), (std::vector<Command>{{1, EN_SETFOCUS}, {1, EN_KILLFOCUS}, {2, EN_SETFOCUS}}));
}

TEST_F(EditTest, MultiLineTypingAndTheScriptEditorsLineCalls) {
  // Four lines of 16 pixels fit the 64-pixel client.
  HWND e = Control("Edit", ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 9, "", RECT{0, 0, 200, 64});
  Type(e, "Sub Main\r  x = 1\rEnd Sub");
  const std::string text = "Sub Main\r\n  x = 1\r\nEnd Sub";
  EXPECT_EQ(Text(e), text);
  struct Case {
    UINT message;
    WPARAM w;
    LRESULT expected;
  };
  const Case cases[] = {
      {EM_GETLINECOUNT, 0, 3},  {EM_LINEINDEX, 0, 0},   {EM_LINEINDEX, 1, 10}, {EM_LINEINDEX, 2, 19},
      {EM_LINEINDEX, 3, -1},    {EM_LINEFROMCHAR, 0, 0}, {EM_LINEFROMCHAR, 9, 0}, {EM_LINEFROMCHAR, 10, 1},
      {EM_LINEFROMCHAR, 26, 2}, {EM_LINELENGTH, 10, 7},  {EM_LINELENGTH, 19, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(e, c.message, c.w, 0), c.expected) << std::hex << c.message << " " << c.w;
  // The caret's line for -1.
  SendMessage(e, EM_SETSEL, 12, 12);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 10);

  // Scrolling: by lines, and back to the caret.
  Type(e, "");
  for (int i = 0; i < 6; ++i) SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("\r\n"));
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 9);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 4);  // the caret (line 7) kept in view
  SendMessage(e, EM_LINESCROLL, 0, -4);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SendMessage(e, EM_SCROLLCARET, 0, 0);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 4);
  // A smaller formatting rectangle shows fewer lines.
  RECT half{0, 0, 200, 32};
  SendMessage(e, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&half));
  SendMessage(e, EM_SCROLLCARET, 0, 0);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 6);
  RECT got{};
  SendMessage(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_TRUE(EqualRect(&got, &half));

  // Moving the caret above the view scrolls back up to it.
  SendMessage(e, EM_SETSEL, 0, 0);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);

  // Keys move the caret between lines.
  SendMessage(e, EM_SETSEL, 12, 12);
  SendMessage(e, WM_KEYDOWN, VK_UP, 1);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{2, 2}));
  SendMessage(e, WM_KEYDOWN, VK_END, 1);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{8, 8}));
  SendMessage(e, WM_KEYDOWN, VK_RIGHT, 1);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{10, 10}));  // over the line end at once
}

TEST_F(EditTest, AChildWindowInsideAnEditIsAnOrdinaryChild) {
  HWND e = Control("Edit", ES_MULTILINE, 1, "", RECT{0, 0, 200, 100});
  HWND margin = CreateWindowEx(0, wintest::LoggingClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 100, e, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(margin, nullptr);
  EXPECT_EQ(GetParent(margin), e);
  SendMessage(margin, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x"));
  EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(EditTest, DialogCodes) {
  HWND s = Control("Edit", 0, 1);
  HWND m = Control("Edit", ES_MULTILINE, 2);
  EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
  EXPECT_TRUE(SendMessage(m, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
}

}  // namespace

namespace {

class EditInputTest : public wintest::ControlTest {};

TEST_F(EditInputTest, ScriptedKeysTypeIntoTheFocusedEdit) {
  HWND e = Control("Edit", ES_AUTOHSCROLL, 1);
  SetFocus(e);
  for (int key : std::initializer_list<int>{'1', '0', VK_BACK, '3', VK_LEFT}) {
    qv::win::PressKey(key);
    qv::win::ReleaseKey(key);
  }
  Pump();
  char buf[16];
  GetWindowText(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "13");
  DWORD a = 0, b = 0;
  SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 1u);
}

}  // namespace

TEST_F(EditTest, AMultiLineEditWrapsUnlessItScrollsSideways) {
  // 72 pixels hold (72 - 2) / 7 = 10 characters a line.
  const char* text = "one two three fourteen\r\nabcdefghijklmno";
  struct Case {
    DWORD style;
    std::vector<LRESULT> starts;  // EM_LINEINDEX of each line
  } cases[] = {
      {ES_MULTILINE, {0, 8, 14, 24, 34}},  // "one two ", "three ", "fourteen", "abcdefghij", "klmno"
      {ES_MULTILINE | ES_AUTOHSCROLL, {0, 24}},
      {ES_MULTILINE | WS_HSCROLL, {0, 24}},
  };
  for (const Case& c : cases) {
    HWND e = Control("Edit", c.style, 3, text, RECT{0, 0, 72, 80});
    SCOPED_TRACE(c.style);
    ASSERT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), static_cast<LRESULT>(c.starts.size()));
    for (size_t i = 0; i < c.starts.size(); ++i) EXPECT_EQ(SendMessage(e, EM_LINEINDEX, i, 0), c.starts[i]) << i;
    DestroyWindow(e);
  }
  // A blank just past the last character that fits ends that line, no
  // empty line after it.
  HWND full = Control("Edit", ES_MULTILINE, 3, "abcdefghij ", RECT{0, 0, 72, 80});
  EXPECT_EQ(SendMessage(full, EM_GETLINECOUNT, 0, 0), 1);
  DestroyWindow(full);
  HWND e = Control("Edit", ES_MULTILINE, 3, text, RECT{0, 0, 72, 80});
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 8, 0), 1);   // a wrapped line's first character
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 7, 0), 0);   // the blank ending the line above
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 14, 0), 8);    // "fourteen"
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 36, 0), 5);    // "klmno"
  // Down from the start moves into the wrapped line; End stops before the wrap.
  SendMessage(e, EM_SETSEL, 2, 2);
  SendMessage(e, WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{10, 10}));
  SendMessage(e, WM_KEYDOWN, VK_END, 1);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{14, 14}));
  // A narrower rectangle wraps again.
  RECT narrow{0, 0, 44, 80};  // 6 characters
  SendMessage(e, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&narrow));
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 8);
}

TEST_F(EditTest, TheEditsOwnScrollBarsFollowItsLines) {
  // Four lines of 16 pixels show; ten lines in all.
  HWND e = Control("Edit", ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 3, "", RECT{0, 0, 120, 64});
  std::string text;
  for (int i = 0; i < 10; ++i) text += (i ? "\r\n" : "") + std::to_string(i);
  SetWindowText(e, text.c_str());
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(e, SB_VERT, &si));
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 9);
  EXPECT_EQ(si.nPage, 4u);
  EXPECT_EQ(si.nPos, 0);
  // The bar's messages scroll the text; the text's scrolling moves the bar.
  SendMessage(e, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5), 0);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 5);
  SendMessage(e, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 6);
  GetScrollInfo(e, SB_VERT, &si);
  EXPECT_EQ(si.nPos, 6);
  SendMessage(e, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SendMessage(e, EM_SETSEL, text.size(), text.size());
  GetScrollInfo(e, SB_VERT, &si);
  EXPECT_EQ(si.nPos, 6);  // the caret's last line kept in view
  // Sideways, by characters and pages.
  HWND w = Control("Edit", ES_MULTILINE | WS_HSCROLL, 4, "a rather long line of text here", RECT{0, 0, 72, 64});
  SendMessage(w, WM_HSCROLL, SB_LINERIGHT, 0);
  SendMessage(w, WM_HSCROLL, SB_LINERIGHT, 0);
  GetScrollInfo(w, SB_HORZ, &si);
  EXPECT_EQ(si.nPos, 14);
  EXPECT_EQ(si.nPage, 72u);
}
