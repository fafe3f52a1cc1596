// The script editor (control 1000) with its line indicator, and the
// breakpoint margin inside it: dots on breakpoint rows and the triangle on
// the line at which the program stopped, following the editor's scrolling.
#include <algorithm>

#include "debugger.h"
#include "gdi/font.h"
#include "gdi/gdi.h"

namespace stepper {
namespace {

// The height of a line of the editor's text, measured in a new device
// context of `window` with the editor's font, so that the margin's rows and
// the editor's lines keep the same pitch.
int RowHeightOf(HWND window, HWND editor) {
  HDC dc = GetDC(window);
  if (!dc) return 16;
  HFONT font = reinterpret_cast<HFONT>(::SendMessage(editor, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SIZE s{};
  const int h = GetTextExtentPoint32A(dc, "X", 1, &s) ? static_cast<int>(s.cy) : 0;
  if (old) SelectObject(dc, old);
  ReleaseDC(window, dc);
  // Never 0: ScrollCaretIntoView and Create divide by this height.
  return h > 0 ? h : 16;
}

}  // namespace

// ---- editor ----

int CScriptEditor::CaretLine() {
  // -1 asks for the line of the caret; the added 1 gives the count from 1 that breakpoints and the
  // engine use, while FirstVisibleLine counts from 0.
  return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0)) + 1;
}

int CScriptEditor::LineCount() { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }

int CScriptEditor::FirstVisibleLine() { return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE)); }

std::string CScriptEditor::Text() {
  const auto n = static_cast<size_t>(SendMessage(WM_GETTEXTLENGTH));
  std::string text(n + 1, '\0');
  const auto got = static_cast<size_t>(SendMessage(WM_GETTEXT, n + 1, reinterpret_cast<LPARAM>(text.data())));
  text.resize(std::min(got, n));
  return text;
}

// Afterwards the caret is at the top, whereas Append leaves it behind the new text.
void CScriptEditor::SetText(const std::string& text) {
  SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  Append(text);
  SendMessage(EM_SETSEL, 0, 0);
}

void CScriptEditor::Append(const std::string& text) {
  const auto end = static_cast<int>(SendMessage(WM_GETTEXTLENGTH));
  SendMessage(EM_SETSEL, static_cast<WPARAM>(end), end);
  SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void CScriptEditor::ScrollCaretIntoView() {
  RECT client{};
  GetClientRect(&client);
  const int visible = std::max(1, static_cast<int>((client.bottom - client.top) / RowHeightOf(m_hWnd, m_hWnd)));
  const int caret = CaretLine() - 1;
  const int first = FirstVisibleLine();
  // At 320 pixels and 16 a row, 20 lines are visible. With first at 10 and the caret at 45, past
  // 29, the text scrolls by 35 and the caret's line becomes the top one; a caret above the view
  // gives a negative scroll.
  if (caret < first || caret > first + visible - 1) SendMessage(EM_LINESCROLL, 0, caret - first);
}

void CScriptEditor::SetFormatRect() {
  RECT r{};
  GetClientRect(&r);
  // Keeps the text clear of the margin window, which covers the leftmost 20 pixels.
  r.left += 20;
  SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
}

LRESULT CScriptEditor::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // The control acts first, so that the caret line and first visible line read below are the new
  // ones.
  const LRESULT result = CEdit::WindowProc(message, wparam, lparam);
  if (!owner_) return result;
  switch (message) {
    case WM_KEYDOWN:
      if (wparam == VK_RETURN || wparam == VK_UP || wparam == VK_DOWN) owner_->UpdateLineIndicator();
      // Keys that move the first line move the margin's rows too.
      if (wparam == VK_RETURN || wparam == VK_UP || wparam == VK_DOWN || wparam == VK_PRIOR || wparam == VK_NEXT)
        owner_->RepaintMargin();
      break;
    case WM_LBUTTONDOWN: owner_->UpdateLineIndicator(); break;
    // The margin follows once the edit has scrolled.
    case WM_VSCROLL:
    case WM_HSCROLL:
    case EM_LINESCROLL:
    case 0x020Au:  // WM_MOUSEWHEEL
      owner_->RepaintMargin();
      break;
    default: break;
  }
  return result;
}

// ---- margin ----

CBreakpointMargin::CBreakpointMargin() = default;

BOOL CBreakpointMargin::Create(CWnd* editor, CDebuggerDlg* owner) {
  owner_ = owner;
  // The library's own class: no cursor, no background brush.
  if (!CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 10000}, editor, 0)) return FALSE;
  row_height_ = RowHeightOf(m_hWnd, editor->m_hWnd);
  // At 16 pixels a row this is 625 rows. The window itself stays in place; Paint maps its rows to
  // lines from the first visible one.
  row_count_ = 10000 / row_height_;
  return TRUE;
}

void CBreakpointMargin::Toggle(int line) {
  auto at = std::find(breakpoints_.begin(), breakpoints_.end(), line);
  const bool set = at == breakpoints_.end();
  if (set) breakpoints_.push_back(line);
  else breakpoints_.erase(at);
  if (line < 0) return;
  if (static_cast<size_t>(line) >= lookup_.size()) lookup_.resize(static_cast<size_t>(line) + 1, 0);
  lookup_[static_cast<size_t>(line)] = set ? 1 : 0;
}

void CBreakpointMargin::RemoveAll() {
  breakpoints_.clear();
  lookup_.clear();
  Repaint();
}

// UpdateWindow paints at once instead of waiting for the message queue to empty, so the dots keep
// up with the text.
void CBreakpointMargin::Repaint() {
  if (!m_hWnd) return;
  Invalidate(TRUE);
  UpdateWindow();
}

void CBreakpointMargin::Paint(HDC dc) {
  RECT client{};
  GetClientRect(&client);
  HBRUSH background = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  FillRect(dc, &client, background);
  DeleteObject(background);
  if (!owner_) return;
  const int h = row_height_;
  const int first = owner_->Editor().m_hWnd ? owner_->Editor().FirstVisibleLine() : 0;
  // The colour's bytes run blue, green, red from the top, so this is pure blue.
  HBRUSH blue = CreateSolidBrush(0xFF0000);
  HGDIOBJ old = SelectObject(dc, blue);
  // Row 2 at 16 pixels a row holds line first + 3, and its dot spans 40 to 48, the lower half of
  // the row.
  for (int i = 0; i < row_count_; ++i)
    if (IsBreakpoint(first + i + 1)) Ellipse(dc, 5, static_cast<int>((i + 0.5) * h), 15, (i + 1) * h);
  SelectObject(dc, old);
  DeleteObject(blue);
  const int line = owner_->CurrentLine();
  // The current line keeps its value when a program runs to its end, so the state is tested too.
  // Drawn after the dots, the triangle lies over a dot on the same line.
  if (owner_->State() == kStopped && line > 0) {
    const int r = line - first - 1;
    const int top = static_cast<int>((r + 0.5) * h), bottom = (r + 1) * h;
    const POINT triangle[3] = {{5, top}, {15, (top + bottom) / 2}, {5, bottom}};
    HBRUSH yellow = CreateSolidBrush(0x00FFFF);
    old = SelectObject(dc, yellow);
    Polygon(dc, triangle, 3);
    SelectObject(dc, old);
    DeleteObject(yellow);
  }
}

LRESULT CBreakpointMargin::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (dc) Paint(dc);
    EndPaint(m_hWnd, &ps);
    return 0;
  }
  // Paint fills the whole background itself; erasing first would only flicker.
  if (message == WM_ERASEBKGND) return 1;
  return CWnd::WindowProc(message, wparam, lparam);
}

}  // namespace stepper
