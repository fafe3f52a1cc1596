// The watch list: clicks that open the in-place edit, names trimmed on
// Enter, values after each step (empty before the first compile), the
// keys that move between rows, rows appended at the end, and the commits
// on scrolling and column drags.
#include "comctl/listview.h"
#include "debugger_fixture.h"
#include "gdi/headless.h"

namespace debugger_test {
namespace {

using stepper::CDebuggerDlg;
using stepper::CWatchList;

class WatchTest : public DebuggerTest {
 protected:
  // A click on the middle of a cell, as posted pointer input.
  static void Click(CWatchList& list, int row, int column) {
    RECT r{};
    list.GetItemRect(row, &r, LVIR_BOUNDS);
    int x = r.left;
    for (int c = 0; c < column; ++c) x += list.GetColumnWidth(c);
    POINT p{x + list.GetColumnWidth(column) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list.m_hWnd, &p);
    qv::win::MouseInput(WM_LBUTTONDOWN, p);
    qv::win::MouseInput(WM_LBUTTONUP, p);
    Pump();
  }
  static void Type(const std::string& text) {
    for (char c : text) PostMessage(::GetFocus(), WM_CHAR, static_cast<unsigned char>(c), 0);
    Pump();
  }
  static std::string Cell(CWatchList& list, int row, int column) {
    return static_cast<const char*>(list.GetItemText(row, column));
  }
};

TEST_F(WatchTest, StartsWithTwoColumnsAndTenEmptyRows) {
  CDebuggerDlg* w = OpenLoop();
  CWatchList& list = w->Watch();
  EXPECT_EQ(list.GetItemCount(), 10);
  EXPECT_EQ(list.GetColumnWidth(0), list.GetColumnWidth(1));
  HWND header = reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER));
  ASSERT_NE(header, nullptr);
  EXPECT_FALSE(list.EditOpen());
  // Each row is drawn by the list: its cells framed in light grey, the
  // window colour inside.
  list.SetItemText(1, 0, "name");
  list.Invalidate(TRUE);
  list.UpdateWindow();
  RECT row{};
  list.GetItemRect(1, &row, LVIR_BOUNDS);
  int32_t width = 0, height = 0;
  const std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(list.m_hWnd, &width, &height);
  ASSERT_GT(height, row.bottom);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * width + x] & 0xFFFFFF; };
  const int mid = (row.top + row.bottom) / 2, first = list.GetColumnWidth(0);
  EXPECT_EQ(at(first - 1, mid), 0xC0C0C0u);                   // between the columns
  EXPECT_EQ(at(first + 10, row.bottom - 1), 0xC0C0C0u);       // under the row
  EXPECT_EQ(at(first + 10, mid), GetSysColor(COLOR_WINDOW) & 0xFFFFFF);  // an empty value cell
  int dark = 0;  // the name's text
  for (int x = 0; x < first - 2; ++x)
    for (int y = row.top; y < row.bottom - 1; ++y)
      if (at(x, y) != 0xC0C0C0u && at(x, y) != (GetSysColor(COLOR_WINDOW) & 0xFFFFFF)) ++dark;
  EXPECT_GT(dark, 10);
}

TEST_F(WatchTest, NamesAreTrimmedOnEnterAndShowTheirValuesAfterEachStep) {
  CDebuggerDlg* w = OpenLoop();
  CWatchList& list = w->Watch();
  Click(list, 0, 0);
  ASSERT_TRUE(list.EditOpen());
  EXPECT_EQ(::GetFocus(), list.EditWindow());
  Type(" \t i  ");
  Key(VK_RETURN);
  EXPECT_FALSE(list.EditOpen());
  EXPECT_EQ(Cell(list, 0, 0), "i");
  EXPECT_EQ(Cell(list, 0, 1), "");  // no context before the first compile
  // A second name through a click on the next row.
  Click(list, 1, 0);
  Type("n");
  Key(VK_RETURN);
  std::vector<std::string> values, helper;
  for (int step = 0; step < 8 && w->State() != 0; ++step) {
    CaretTo(w, w->CurrentLine() > 0 ? w->CurrentLine() : 1);
    Command(w, stepper::kMenuStepInto);
    values.push_back(Cell(list, 0, 1));
    helper.push_back(Cell(list, 1, 1));
  }
  EXPECT_EQ(values, (std::vector<std::string>{"0", "0", "1", "2", "2", "", "", "2"}));
  EXPECT_EQ(helper, (std::vector<std::string>{"", "", "", "", "", "2", "2", ""}));
  // Stop recomputes; the engine, not told, still answers for the line it
  // stopped at.
  list.SetItemText(0, 1, "stale");
  Command(w, stepper::kMenuStop);
  EXPECT_EQ(Cell(list, 0, 1), "2");
  // Recompiled, before the first step: no stopped run, no values.
  Command(w, stepper::kMenuCompile);
  Command(w, stepper::kMenuStop);
  EXPECT_EQ(Cell(list, 0, 1), "");
}

TEST_F(WatchTest, KeysMoveBetweenRowsAndDownAtTheEndAppendsARow) {
  CDebuggerDlg* w = OpenLoop();
  CWatchList& list = w->Watch();
  Click(list, 0, 0);
  ASSERT_EQ(list.EditRow(), 0);
  Type("a");
  Key(VK_TAB);  // commits, then row 1
  EXPECT_EQ(Cell(list, 0, 0), "a");
  EXPECT_EQ(list.EditRow(), 1);
  Key(VK_DOWN);
  EXPECT_EQ(list.EditRow(), 2);
  qv::win::PressKey(VK_SHIFT);
  Key(VK_TAB);
  qv::win::ReleaseKey(VK_SHIFT);
  Pump();
  EXPECT_EQ(list.EditRow(), 1);
  Key(VK_UP);
  EXPECT_EQ(list.EditRow(), 0);
  Key(VK_UP);  // row 0 stays row 0
  EXPECT_EQ(list.EditRow(), 0);
  EXPECT_TRUE(list.EditOpen());
  // Down to the next-to-last row, then once more: a row is appended.
  for (int i = 0; i < 8; ++i) Key(VK_DOWN);
  EXPECT_EQ(list.EditRow(), 8);
  EXPECT_EQ(list.GetItemCount(), 10);
  Key(VK_DOWN);
  EXPECT_EQ(list.EditRow(), 9);
  EXPECT_EQ(list.GetItemCount(), 11);
  // A click on the last row appends one too.
  Key(VK_RETURN);
  list.EnsureVisible(10, FALSE);
  Pump();
  Click(list, 10, 0);
  EXPECT_EQ(list.GetItemCount(), 12);
  EXPECT_EQ(list.EditRow(), 10);
}

TEST_F(WatchTest, TheValueColumnOpensNoEdit) {
  CDebuggerDlg* w = OpenLoop();
  CWatchList& list = w->Watch();
  Click(list, 2, 1);
  EXPECT_FALSE(list.EditOpen());
  // With an edit open, a click on a value commits it and opens nothing.
  Click(list, 2, 0);
  Type("x");
  Click(list, 3, 1);
  EXPECT_FALSE(list.EditOpen());
  EXPECT_EQ(Cell(list, 2, 0), "x");
}

TEST_F(WatchTest, ScrollingAndColumnDragsCommitTheEdit) {
  CDebuggerDlg* w = OpenLoop();
  CWatchList& list = w->Watch();
  Click(list, 0, 0);
  Type("first");
  list.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  Pump();
  EXPECT_FALSE(list.EditOpen());
  EXPECT_EQ(Cell(list, 0, 0), "first");
  list.SendMessage(WM_VSCROLL, SB_TOP, 0);
  Pump();
  Click(list, 1, 0);
  Type("second");
  // The header tells the list that a divider drag begins.
  HWND header = reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER));
  NMHEADERA nm{};
  nm.hdr.hwndFrom = header;
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(header));
  nm.hdr.code = HDN_BEGINTRACKA;
  nm.iItem = 0;
  list.SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
  Pump();
  EXPECT_FALSE(list.EditOpen());
  EXPECT_EQ(Cell(list, 1, 0), "second");
}

}  // namespace
}  // namespace debugger_test
