// The watch list (control 1019): an owner-drawn report list of variable
// names and their values, with an edit opened in place over a name cell by
// a click or by the keys that move between rows.
#include <algorithm>

#include "comctl/listview.h"
#include "debugger.h"

namespace stepper {
namespace {

// Setup adds these rows while the list is empty. The list grows later, whenever a click or a key
// move reaches the last row.
constexpr int kStartRows = 10;
constexpr int kCellText = 256;  // 255 characters and the terminator

// Cuts blanks from both ends and keeps those inside: for "  a b " the first non-blank is at 2 and
// the last at 4, so substr(2, 3) gives "a b". Text made up of blanks alone gives an empty string.
std::string Trimmed(const std::string& s) {
  static const char kBlanks[] = " \t\n";
  const size_t a = s.find_first_not_of(kBlanks);
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(kBlanks);
  return s.substr(a, b - a + 1);
}

}  // namespace

CWatchList::CWatchList() = default;

CWatchList::~CWatchList() {
  if (window_brush_) DeleteObject(window_brush_);
  if (highlight_brush_) DeleteObject(highlight_brush_);
}

// Needs the list window to exist, because the two columns share its client width. Meant to run
// once: it adds columns and rows and creates the brushes that the destructor frees.
void CWatchList::Setup() {
  RECT r{};
  GetClientRect(&r);
  const int half = (r.right - r.left) / 2;
  InsertColumn(0, "Variable", LVCFMT_LEFT, half);
  InsertColumn(1, "Value", LVCFMT_LEFT, half);
  for (int i = 0; i < kStartRows; ++i) AppendRow();
  window_brush_ = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  highlight_brush_ = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
}

void CWatchList::AppendRow() {
  InsertItem(rows_, "");
  ++rows_;
}

void CWatchList::CommitEdit() {
  // An edit_flag_ of 0 means an edit is open and 1 means none is, so callers may commit without
  // asking first.
  if (edit_flag_ != 0) return;
  char text[kCellText] = "";
  ::GetWindowText(edit_, text, sizeof text);
  const std::string name = Trimmed(text);
  SetItemText(edit_row_, 0, name.c_str());
  const std::string value = owner_ ? owner_->VariableValue(name) : std::string();
  SetItemText(edit_row_, 1, value.c_str());
  HWND edit = edit_;
  // The handle and the flag change before DestroyWindow, which sends messages while it runs; a
  // nested CommitEdit then returns at its first test.
  edit_ = nullptr;
  edit_flag_ = 1;
  ::DestroyWindow(edit);
}

void CWatchList::Recompute() {
  for (int row = 0; row < rows_; ++row) {
    const CString name = GetItemText(row, 0);
    // A row without a name is skipped, so its value cell keeps the text it has.
    if (name.IsEmpty()) continue;
    const std::string value = owner_ ? owner_->VariableValue(static_cast<const char*>(name)) : std::string();
    SetItemText(row, 1, value.c_str());
  }
  Invalidate(TRUE);
  UpdateWindow();
}

void CWatchList::OpenEdit(int row, int column) {
  edit_row_ = row;
  edit_column_ = column;
  const CString text = GetItemText(row, column).Left(kCellText - 1);
  RECT bounds{};
  bounds.left = LVIR_BOUNDS;
  GetItemRect(row, &bounds, LVIR_BOUNDS);
  int left = bounds.left + 1;
  // The edit starts after the columns before it. With column 0 at 100 wide, an edit in column 1
  // would start at bounds.left + 101.
  for (int c = 0; c < column; ++c) left += GetColumnWidth(c);
  const int right = left + GetColumnWidth(column) - 5;
  edit_ = CreateWindowEx(0, "Edit", text, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, left, bounds.top, right - left,
                         bounds.bottom - 1 - bounds.top, m_hWnd,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(kWatchEditId)), nullptr, nullptr);
  if (!edit_) return;
  ::SendMessage(edit_, WM_SETFONT, static_cast<WPARAM>(SendMessage(WM_GETFONT)), TRUE);
  ::SetFocus(edit_);
  edit_flag_ = 0;
}

bool CWatchList::CellAt(POINT point, int* row, int* column) {
  *row = HitTest(point);
  if (*row < 0) return false;
  RECT bounds{};
  bounds.left = LVIR_BOUNDS;
  GetItemRect(*row, &bounds, LVIR_BOUNDS);
  int x = bounds.left;
  *column = 0;
  // The column can come out as 2. With both columns 100 wide and the row starting at 0, x = 150
  // gives 1 and x = 250 gives 2, right of both cells.
  for (int c = 0; c < 2; ++c) {
    x += GetColumnWidth(c);
    if (point.x < x) break;
    *column = c + 1;
  }
  return true;
}

void CWatchList::Click(POINT point, WPARAM wparam, LPARAM lparam) {
  int row = 0, column = 0;
  if (!CellAt(point, &row, &column)) return;
  // Keeps a spare row below the one being edited.
  if (row == rows_ - 1) AppendRow();
  if (edit_flag_ == 0) {
    CommitEdit();
    if (!CellAt(point, &row, &column)) return;
  } else if (edit_flag_ != 1) {
    AfxMessageBox("Undefined State");
    return;
  }
  // Calls the base class directly, since this class's WindowProc would lead back into Click.
  CListCtrl::WindowProc(WM_LBUTTONDOWN, wparam, lparam);
  if (column == 0) OpenEdit(row, 0);
}

void CWatchList::MoveTo(int row) {
  CommitEdit();
  // With 10 rows, moving down from row 9 asks for row 10, is clamped to 9 and adds a row; moving
  // up from row 0 stays there.
  row = std::clamp(row, 0, rows_ - 1);
  if (row == rows_ - 1) AppendRow();
  // Scrolling comes first because OpenEdit places the edit from the row's current rectangle.
  EnsureVisible(row, FALSE);
  OpenEdit(row, 0);
}

bool CWatchList::Key(UINT key) {
  HWND focus = ::GetFocus();
  const bool in_edit = edit_ && focus == edit_;
  const bool ours = in_edit || (m_hWnd && focus == m_hWnd);
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  if (key == VK_RETURN && in_edit) {
    CommitEdit();
    return true;
  }
  if (!ours) return false;
  if ((key == VK_TAB && !shift) || key == VK_DOWN) {
    MoveTo(edit_row_ + 1);
    return true;
  }
  if ((key == VK_TAB && shift) || key == VK_UP) {
    MoveTo(edit_row_ - 1);
    return true;
  }
  return false;
}

void CWatchList::DrawItem(LPDRAWITEMSTRUCT draw) {
  HDC dc = draw->hDC;
  const int row = static_cast<int>(draw->itemID);
  HPEN grey = CreatePen(PS_SOLID, 1, 0xC0C0C0);
  HGDIOBJ old_pen = SelectObject(dc, grey);
  HGDIOBJ old_brush = SelectObject(dc, window_brush_ ? window_brush_ : GetStockObject(WHITE_BRUSH));
  ::SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  ::SetBkMode(dc, TRANSPARENT);
  int left = draw->rcItem.left;
  for (int c = 0; c < 2; ++c) {
    const int width = GetColumnWidth(c);
    RECT cell{left, draw->rcItem.top, left + width, draw->rcItem.bottom};
    Rectangle(dc, cell.left - 1, cell.top - 1, cell.right, cell.bottom);
    const CString text = GetItemText(row, c);
    ExtTextOutA(dc, cell.left, cell.top, ETO_CLIPPED, &cell, text, static_cast<UINT>(text.GetLength()), nullptr);
    left += width;
  }
  // The old objects go back first, as a pen must not be deleted while it is selected into a device
  // context.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(grey);
}

LRESULT CWatchList::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN: {
      // The casts to short keep negative coordinates negative.
      const POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      Click(p, wparam, lparam);
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
    case 0x020Au:  // WM_MOUSEWHEEL
      // The edit sits at fixed client coordinates and would not follow the scrolled rows, so it is
      // committed before the base class scrolls.
      CommitEdit();
      break;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
      if (hdr && (hdr->code == HDN_BEGINTRACKA)) CommitEdit();
      break;
    }
    default: break;
  }
  return CListCtrl::WindowProc(message, wparam, lparam);
}

}  // namespace stepper
