// The "Edit" class: single-line and multi-line edits, typing, the
// selection (by keys and by the pointer), replacing, the limit, read-only
// and password edits, the line calls of multi-line edits (their lines
// wrapped at the formatting rectangle by the edit's font unless they
// scroll horizontally), positions of characters, the caret, horizontal
// scrolling, the edit's own scroll bars and the change notifications.
#include <algorithm>
#include <cstring>

#include "ctl_internal.h"
#include "win/caret.h"
#include "win/ui.h"

namespace qv::win::ctl {

namespace {

struct Edit {
  std::string text;
  size_t anchor = 0, caret = 0;  // the selection runs between them
  size_t limit = 30000;
  bool modified = false;
  bool focus = false;
  char password = 0;
  int first_line = 0;
  RECT format{};
  bool format_set = false;
  std::string undo;
  bool can_undo = false;
  int x_offset = 0;  // pixels scrolled off at the left
  bool caret_shown = false;
  POINT caret_at{0, 0};  // where the caret was last drawn (client coordinates)
  bool selecting = false;  // the left button is down, dragging the selection
  // The font's character advances and line height, measured once per font
  // through the font services (the fixed metrics of the headless controls
  // without them).
  HFONT font = nullptr;
  bool measured = false;
  int widths[256] = {};
  int line_height = kLineHeight;
};

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }
bool Multi(HWND h) { return (Style(h) & ES_MULTILINE) != 0; }

size_t SelStart(const Edit* e) { return std::min(e->anchor, e->caret); }
size_t SelEnd(const Edit* e) { return std::max(e->anchor, e->caret); }

// One line as shown: where it starts in the text and how many characters
// it shows (a hard line end, "\r\n", is not counted).
struct Line {
  size_t start, length;
};

RECT FormatRect(HWND h, const Edit* e);

void Measure(Edit* e) {
  const UiPainter* p = GetUiPainter();
  if (e->measured) return;
  if (p && p->font_widths && p->font_widths(e->font, e->widths, &e->line_height) && e->line_height > 0) {
    e->measured = true;
    return;
  }
  std::fill(std::begin(e->widths), std::end(e->widths), kCharWidth);
  e->line_height = kLineHeight;
}
// The width of n characters of the text from `from` as shown (password
// characters in place of the text).
int Width(Edit* e, size_t from, size_t n) {
  Measure(e);
  int w = 0;
  for (size_t k = from; k < from + n && k < e->text.size(); ++k)
    w += e->widths[static_cast<unsigned char>(e->password ? e->password : e->text[k])];
  return w;
}
int LineHeight(Edit* e) {
  Measure(e);
  return e->line_height;
}
// The room for text across the formatting rectangle (a pixel kept free at each side).
int Room(HWND h, const Edit* e) {
  const RECT r = FormatRect(h, e);
  return std::max<int>(1, static_cast<int>(r.right - r.left) - 2);
}

// A multi-line edit wraps its lines at the formatting rectangle unless it
// scrolls horizontally (ES_AUTOHSCROLL or WS_HSCROLL).  Lines break after
// the last blank that fits, or inside a word longer than the line, by the
// widths of the edit's font.
bool Wraps(HWND h) {
  const auto st = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
  return (st & ES_MULTILINE) && !(st & ES_AUTOHSCROLL) && !(st & WS_HSCROLL);
}

// How many characters from s, before end, fit the room (at least one).
size_t Fitting(Edit* e, size_t s, size_t end, int room) {
  int w = 0;
  size_t k = s;
  for (; k < end; ++k) {
    w += e->widths[static_cast<unsigned char>(e->text[k])];
    if (w > room) break;
  }
  return std::max<size_t>(1, k - s);
}

std::vector<Line> Lines(HWND h, Edit* e) {
  const std::string& t = e->text;
  std::vector<Line> out;
  const bool wraps = Wraps(h);
  const int room = wraps ? Room(h, e) : 0;
  if (wraps) Measure(e);
  size_t at = 0;
  for (;;) {
    size_t end = t.find("\r\n", at);
    if (end == std::string::npos) end = t.size();
    size_t s = at;
    while (wraps && s < end) {
      const size_t fit = Fitting(e, s, end, room);
      if (s + fit >= end) break;
      size_t cut = s + fit;
      // Break after the last blank that fits; a blank right after the part
      // that fits stays on this line too.
      if (t[cut] == ' ' || t[cut] == '\t') {
        if (++cut >= end) break;
      } else {
        size_t blank = t.find_last_of(" \t", cut - 1);
        if (blank != std::string::npos && blank >= s) cut = blank + 1;
      }
      out.push_back({s, cut - s});
      s = cut;
    }
    out.push_back({s, end - s});
    if (end >= t.size()) break;
    at = end + 2;
  }
  return out;
}
std::vector<size_t> LineStarts(HWND h, Edit* e) {
  std::vector<size_t> starts;
  for (const Line& l : Lines(h, e)) starts.push_back(l.start);
  return starts;
}
// The line of a position: the last line starting at or before it.
int LineOf(const std::vector<Line>& lines, size_t pos) {
  auto it = std::upper_bound(lines.begin(), lines.end(), pos, [](size_t p, const Line& l) { return p < l.start; });
  return std::max(0, static_cast<int>(it - lines.begin()) - 1);
}
int LineOf(HWND h, Edit* e, size_t pos) { return LineOf(Lines(h, e), pos); }

RECT FormatRect(HWND h, const Edit* e) {
  if (e->format_set) return e->format;
  RECT r;
  GetClientRect(h, &r);
  return r;
}
int VisibleLines(HWND h, Edit* e) {
  RECT r = FormatRect(h, e);
  return std::max(1, static_cast<int>((r.bottom - r.top) / LineHeight(e)));
}

// The edit's own scroll bars follow the lines and the first one shown
// (vertical) and the width scrolled (horizontal).
void UpdateBars(HWND h, Edit* e) {
  const auto st = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
  if (!Multi(h) || !(st & (WS_VSCROLL | WS_HSCROLL))) return;
  if (st & WS_VSCROLL) {
    const int lines = static_cast<int>(Lines(h, e).size());
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, lines - 1),
                  static_cast<UINT>(VisibleLines(h, e)), e->first_line, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
  }
  if (st & WS_HSCROLL) {
    const RECT r = FormatRect(h, e);
    int longest = 0;
    for (const Line& l : Lines(h, e)) longest = std::max(longest, Width(e, l.start, l.length));
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::min(longest + kCharWidth, 0x10000 * kCharWidth),
                  static_cast<UINT>(std::max<LONG>(1, r.right - r.left)), e->x_offset, 0};
    SetScrollInfo(h, SB_HORZ, &si, TRUE);
  }
}

void ScrollCaretIntoView(HWND h, Edit* e) {
  if (!Multi(h)) return;
  int line = LineOf(h, e, e->caret);
  int first = e->first_line;
  if (line < first) first = line;
  if (line >= first + VisibleLines(h, e)) first = line - VisibleLines(h, e) + 1;
  if (first != e->first_line) {
    e->first_line = first;
    Notify(h, EN_VSCROLL);
  }
  UpdateBars(h, e);
}

// Applies a text change: EN_UPDATE before the new text is shown, EN_CHANGE after.
void Changed(HWND h, Edit* e) {
  e->modified = true;
  Notify(h, EN_UPDATE);
  InvalidateRect(h, nullptr, TRUE);
  Notify(h, EN_CHANGE);
}

// Filters typed or pasted text for the style; single-line edits keep the
// text up to the first line end.
std::string Filter(HWND h, std::string s) {
  DWORD st = Style(h);
  if (!(st & ES_MULTILINE)) {
    size_t cut = s.find_first_of("\r\n");
    if (cut != std::string::npos) s.resize(cut);
  }
  for (char& c : s) {
    auto u = static_cast<unsigned char>(c);
    if (st & ES_UPPERCASE) c = static_cast<char>(FoldCase1252(u));
    if ((st & ES_LOWERCASE) && u >= 'A' && u <= 'Z') c = static_cast<char>(u + 0x20);
  }
  return s;
}

// Replaces the selection by s (cut to the limit); answers whether the text changed.
bool Replace(HWND h, Edit* e, std::string s, bool notify) {
  size_t a = SelStart(e), b = SelEnd(e);
  size_t room = e->limit - std::min(e->limit, e->text.size() - (b - a));
  bool cut = false;
  if (s.size() > room) {
    s.resize(room);
    // Keep a line end whole.
    if (!s.empty() && s.back() == '\r') s.pop_back();
    cut = true;
  }
  // A single-line edit that does not scroll sideways takes only what fits its width.
  if (!Multi(h) && !(Style(h) & ES_AUTOHSCROLL) && !s.empty()) {
    const int kept = Width(e, 0, a) + Width(e, b, e->text.size() - b);
    int w = kept;
    size_t fit = 0;
    for (; fit < s.size(); ++fit) {
      w += e->widths[static_cast<unsigned char>(e->password ? e->password : s[fit])];
      if (w > Room(h, e)) break;
    }
    if (fit < s.size()) {
      s.resize(fit);
      cut = true;
    }
  }
  if (a == b && s.empty()) {
    if (cut) Notify(h, EN_MAXTEXT);
    return false;
  }
  e->undo = e->text;
  e->can_undo = true;
  e->text.replace(a, b - a, s);
  e->anchor = e->caret = a + s.size();
  ScrollCaretIntoView(h, e);
  if (notify) Changed(h, e);
  if (cut) Notify(h, EN_MAXTEXT);
  return true;
}

// Where a line's text starts across the client area: after the left
// margin and what scrolled off, or placed by ES_CENTER/ES_RIGHT on a
// single line.
int LineX(HWND h, Edit* e, const Line& l) {
  const RECT fr = FormatRect(h, e);
  const DWORD style = Style(h);
  if (Multi(h) || !(style & (ES_CENTER | ES_RIGHT))) return static_cast<int>(fr.left) + 1 - e->x_offset;
  const int width = Width(e, l.start, l.length);
  if (style & ES_CENTER) return static_cast<int>(fr.left + (fr.right - fr.left - width) / 2);
  return static_cast<int>(fr.right) - 1 - width;
}

// The client position of a character's top-left corner; false past the text.
bool PosFromChar(HWND h, Edit* e, size_t pos, POINT* out) {
  if (pos >= e->text.size()) return false;
  const auto lines = Lines(h, e);
  const int line = LineOf(lines, pos);
  const RECT fr = FormatRect(h, e);
  const int first = Multi(h) ? e->first_line : 0;
  const Line& l = lines[static_cast<size_t>(line)];
  out->x = LineX(h, e, l) + Width(e, l.start, pos - l.start);
  out->y = fr.top + (line - first) * LineHeight(e);
  return true;
}

// The character boundary nearest a client point, and its line: the line
// under the point (the first or last when outside), the boundary whose
// side of the character's middle the point is on.
size_t CharFromPos(HWND h, Edit* e, POINT p, int* line_out) {
  const auto lines = Lines(h, e);
  const RECT fr = FormatRect(h, e);
  int line = 0;
  if (Multi(h)) {
    const int dy = static_cast<int>(p.y - fr.top);
    line = e->first_line + (dy < 0 ? -1 - (-dy - 1) / LineHeight(e) : dy / LineHeight(e));
    line = std::clamp(line, 0, static_cast<int>(lines.size()) - 1);
  }
  const Line& l = lines[static_cast<size_t>(line)];
  int x = LineX(h, e, l);
  size_t pos = l.start;
  for (; pos < l.start + l.length; ++pos) {
    const int w = Width(e, pos, 1);
    if (p.x < x + (w + 1) / 2) break;
    x += w;
  }
  if (line_out) *line_out = line;
  return pos;
}

void MoveCaret(Edit* e, size_t pos, bool extend) {
  e->caret = pos;
  if (!extend) e->anchor = pos;
}

void KeyDown(HWND h, Edit* e, WPARAM key) {
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const std::string& t = e->text;
  size_t c = e->caret;
  switch (key) {
    case VK_LEFT:
      if (!shift && e->anchor != e->caret) return MoveCaret(e, SelStart(e), false);
      if (c >= 2 && t.compare(c - 2, 2, "\r\n") == 0) return MoveCaret(e, c - 2, shift);
      return MoveCaret(e, c ? c - 1 : 0, shift);
    case VK_RIGHT:
      if (!shift && e->anchor != e->caret) return MoveCaret(e, SelEnd(e), false);
      if (t.compare(c, 2, "\r\n") == 0) return MoveCaret(e, c + 2, shift);
      return MoveCaret(e, std::min(t.size(), c + 1), shift);
    case VK_HOME: {
      if (!Multi(h)) return MoveCaret(e, 0, shift);
      const auto lines = Lines(h, e);
      return MoveCaret(e, lines[LineOf(lines, c)].start, shift);
    }
    case VK_END: {
      if (!Multi(h)) return MoveCaret(e, t.size(), shift);
      const auto lines = Lines(h, e);
      const Line& l = lines[LineOf(lines, c)];
      return MoveCaret(e, l.start + l.length, shift);
    }
    case VK_UP:
    case VK_DOWN: {
      if (!Multi(h)) return;
      const auto lines = Lines(h, e);
      int line = LineOf(lines, c);
      size_t column = c - lines[line].start;
      int to = key == VK_UP ? line - 1 : line + 1;
      if (to < 0 || to >= static_cast<int>(lines.size())) return;
      MoveCaret(e, lines[to].start + std::min(column, lines[to].length), shift);
      ScrollCaretIntoView(h, e);
      return;
    }
    case VK_DELETE:
      if (Style(h) & ES_READONLY) return;
      if (e->anchor == e->caret) {
        if (c >= t.size()) return;
        e->caret = c + (t.compare(c, 2, "\r\n") == 0 ? 2 : 1);
      }
      Replace(h, e, "", true);
      return;
    default: return;
  }
}

void Char(HWND h, Edit* e, WPARAM w) {
  const auto ch = static_cast<unsigned char>(w);
  if (Style(h) & ES_READONLY) return;
  if (ch == VK_BACK) {
    if (e->anchor == e->caret) {
      size_t c = e->caret;
      if (!c) return;
      e->anchor = c - ((c >= 2 && e->text.compare(c - 2, 2, "\r\n") == 0) ? 2 : 1);
    }
    Replace(h, e, "", true);
    return;
  }
  if (ch == '\r' || ch == '\n') {
    if (Multi(h)) Replace(h, e, "\r\n", true);
    return;
  }
  if (ch == '\t') {
    if (Multi(h)) Replace(h, e, "\t", true);
    return;
  }
  if (ch < 0x20) return;
  if ((Style(h) & ES_NUMBER) && (ch < '0' || ch > '9')) {
    MessageBeep(0);
    return;
  }
  Replace(h, e, Filter(h, std::string(1, static_cast<char>(ch))), true);
}

// The face: the background (the static colour when read-only or
// disabled), the visible lines from the first one, the selection in the
// highlight colours while focused (or with ES_NOHIDESEL), password
// characters in place of the text; single lines aligned by ES_CENTER and
// ES_RIGHT.
// Whether the thread's caret is this edit's (another window may have made
// its own since).
bool TheCaretIsMine(HWND h) {
  // HideCaret succeeds only for the owner; ShowCaret undoes it.
  if (!HideCaret(h)) return false;
  ShowCaret(h);
  return true;
}

void PaintFace(HWND h, Edit* e, HDC dc) {
  const DWORD style = Style(h);
  const bool grey = (style & ES_READONLY) || !IsWindowEnabled(h);
  FacePainter p(h, dc, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, grey ? COLOR_3DFACE : COLOR_WINDOW);
  if (!p) return;
  RECT client;
  GetClientRect(h, &client);
  p.Fill(client, p.background());
  const RECT fr = FormatRect(h, e);
  const int line_height = p.LineHeight();
  const std::string& t = e->text;
  const auto lines = Lines(h, e);
  const bool show_sel = e->focus || (style & ES_NOHIDESEL);
  const size_t a = SelStart(e), b = SelEnd(e);
  const int text_colour = IsWindowEnabled(h) ? -1 : COLOR_GRAYTEXT;
  auto shown_of = [&](size_t line) {
    std::string shown = t.substr(lines[line].start, lines[line].length);
    if (e->password && !Multi(h)) shown.assign(shown.size(), e->password);
    return shown;
  };
  // Horizontal scrolling keeps the caret inside the rectangle, moving by a
  // third of its width at a time.
  const bool left_aligned = Multi(h) || !(style & (ES_CENTER | ES_RIGHT));
  if ((style & ES_AUTOHSCROLL) && left_aligned) {
    const size_t cl = static_cast<size_t>(LineOf(lines, e->caret));
    const int cx = static_cast<int>(p.Extent(shown_of(cl).substr(0, e->caret - lines[cl].start)).cx);
    const int width = std::max<LONG>(1, fr.right - fr.left - 2);
    if (cx - e->x_offset > width) e->x_offset = cx - width + width / 3;
    if (cx < e->x_offset) e->x_offset = std::max(0, cx - width / 3);
  } else if (!(style & WS_HSCROLL)) {
    e->x_offset = 0;
  }
  e->caret_shown = false;
  int y = fr.top;
  for (size_t line = Multi(h) ? static_cast<size_t>(e->first_line) : 0; line < lines.size() && y < fr.bottom; ++line) {
    const size_t from = lines[line].start, len = lines[line].length;
    const std::string shown = shown_of(line);
    int x = fr.left + 1 - (left_aligned ? e->x_offset : 0);
    if (!left_aligned) {
      const int width = static_cast<int>(p.Extent(shown).cx);
      if (style & ES_CENTER) x = fr.left + (fr.right - fr.left - width) / 2;
      else x = fr.right - 1 - width;
    }
    // The caret: a line of the text's height before its character, while
    // focused and nothing is selected.
    if (e->focus && a == b && e->caret >= from && e->caret <= from + len &&
        (line + 1 >= lines.size() || e->caret < lines[line + 1].start || lines[line + 1].start > from + len)) {
      const int cx = x + static_cast<int>(p.Extent(shown.substr(0, e->caret - from)).cx);
      e->caret_at = POINT{cx, y};
      e->caret_shown = true;
    }
    // Three runs: before, inside and after the selection.
    const size_t s0 = show_sel ? std::clamp(a, from, from + len) - from : len;
    const size_t s1 = show_sel ? std::clamp(b, from, from + len) - from : len;
    const std::string runs[3] = {shown.substr(0, s0), shown.substr(s0, s1 - s0), shown.substr(s1)};
    for (int k = 0; k < 3; ++k) {
      if (runs[k].empty()) continue;
      const int w = static_cast<int>(p.Extent(runs[k]).cx);
      RECT at{x, y, x + w, y + line_height};
      if (k == 1) p.Text(runs[k], at, DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS | DT_NOCLIP, COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT);
      else p.Text(runs[k], at, DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS | DT_NOCLIP, text_colour);
      x += w;
    }
    y += line_height;
  }
  // What scrolled or ran past the formatting rectangle's sides is not shown.
  if (fr.left > client.left) p.Fill(RECT{client.left, client.top, fr.left, client.bottom}, p.background());
  if (fr.right < client.right) p.Fill(RECT{fr.right, client.top, client.right, client.bottom}, p.background());
  if (e->caret_shown && e->caret_at.x >= fr.left && e->caret_at.x < fr.right)
    p.Fill(RECT{e->caret_at.x, e->caret_at.y, e->caret_at.x + 1, e->caret_at.y + line_height}, COLOR_WINDOWTEXT);
  if (e->caret_shown) SetCaretPos(e->caret_at.x, e->caret_at.y);
}

}  // namespace

LRESULT EditProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Edit* e = Get<Edit>(h);
  switch (m) {
    case WM_NCCREATE: {
      e = Make<Edit>(h);
      if (Style(h) & ES_PASSWORD) e->password = '*';
      if (Style(h) & ES_MULTILINE) {
        // A multi-line edit keeps its own lines: no automatic horizontal scrolling implies wrapping,
        // which these headless edits leave to the caller.
      }
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(l);
      LRESULT r = DefWindowProc(h, m, w, l);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) e->text = cs->lpszName;
      return r;
    }
    case WM_NCDESTROY:
      if (e && TheCaretIsMine(h)) DestroyCaret();
      Free<Edit>(h);
      return DefWindowProc(h, m, w, l);
    default: break;
  }
  if (!e) return DefWindowProc(h, m, w, l);
  switch (m) {
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (Multi(h)) code |= DLGC_WANTALLKEYS;
      if (Multi(h) && !(Style(h) & ES_WANTRETURN) && l) {
        // A dialog's Enter goes to the default button unless the edit wants it.
        auto* msg = reinterpret_cast<const MSG*>(l);
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
      }
      return code;
    }
    case WM_SETTEXT: {
      const char* s = reinterpret_cast<const char*>(l);
      DefWindowProc(h, m, w, l);
      e->text = s ? s : "";
      e->anchor = e->caret = 0;
      e->first_line = 0;
      e->modified = false;
      e->can_undo = false;
      e->x_offset = 0;
      UpdateBars(h, e);
      InvalidateRect(h, nullptr, TRUE);
      // A single-line edit tells its parent; a multi-line one does not.
      if (!Multi(h)) {
        Notify(h, EN_UPDATE);
        Notify(h, EN_CHANGE);
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      if (!l || !w) return 0;
      size_t n = std::min(static_cast<size_t>(w) - 1, e->text.size());
      std::memcpy(reinterpret_cast<char*>(l), e->text.data(), n);
      reinterpret_cast<char*>(l)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(e->text.size());
    case WM_CHAR: Char(h, e, w); return 0;
    case WM_KEYDOWN:
      KeyDown(h, e, w);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN: {
      // The caret goes to the boundary nearest the click (Shift extends the
      // selection to it); dragging with the button down selects.
      if (GetFocus() != h) SetFocus(h);
      if (GetFocus() != h) return 0;
      const size_t pos = CharFromPos(h, e, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, nullptr);
      MoveCaret(e, pos, (w & MK_SHIFT) != 0);
      e->selecting = true;
      SetCapture(h);
      ScrollCaretIntoView(h, e);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e->selecting && (w & MK_LBUTTON)) {
        const size_t pos = CharFromPos(h, e, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, nullptr);
        if (pos != e->caret) {
          MoveCaret(e, pos, true);
          ScrollCaretIntoView(h, e);
          InvalidateRect(h, nullptr, TRUE);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (e->selecting) {
        e->selecting = false;
        if (GetCapture() == h) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(l) != h) e->selecting = false;
      return 0;
    case WM_LBUTTONDBLCLK: {
      // The word under the pointer (a run of characters other than blanks).
      const size_t pos = CharFromPos(h, e, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, nullptr);
      const auto lines = Lines(h, e);
      const Line& line = lines[static_cast<size_t>(LineOf(lines, pos))];
      auto blank = [&](size_t k) { return e->text[k] == ' ' || e->text[k] == '\t'; };
      size_t a = pos, b = pos;
      while (a > line.start && !blank(a - 1)) --a;
      while (b < line.start + line.length && !blank(b)) ++b;
      e->anchor = a;
      e->caret = b;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case EM_POSFROMCHAR: {
      POINT p{};
      if (!PosFromChar(h, e, static_cast<size_t>(static_cast<UINT>(w)), &p)) return -1;
      return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    case EM_CHARFROMPOS: {
      int line = 0;
      const size_t pos = CharFromPos(h, e, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, &line);
      return MAKELONG(static_cast<WORD>(std::min<size_t>(pos, 0xFFFF)), static_cast<WORD>(line));
    }
    case WM_SETFONT:
      e->font = reinterpret_cast<HFONT>(w);
      e->measured = false;
      UpdateBars(h, e);
      return DefWindowProc(h, m, w, l);
    case WM_SETFOCUS:
      e->focus = true;
      CreateCaret(h, nullptr, 1, LineHeight(e));
      ShowCaret(h);
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->focus = false;
      if (TheCaretIsMine(h)) DestroyCaret();
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, EN_KILLFOCUS);
      return 0;
    case EM_GETSEL: {
      auto a = static_cast<DWORD>(SelStart(e)), b = static_cast<DWORD>(SelEnd(e));
      if (w) *reinterpret_cast<DWORD*>(w) = a;
      if (l) *reinterpret_cast<DWORD*>(l) = b;
      return MAKELONG(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
    }
    case EM_SETSEL: {
      const auto start = static_cast<intptr_t>(static_cast<int>(w));
      const auto end = static_cast<intptr_t>(static_cast<int>(l));
      const size_t n = e->text.size();
      if (start < 0) {
        // -1 removes the selection and leaves the caret where it is.
        e->anchor = e->caret;
      } else {
        e->anchor = std::min(static_cast<size_t>(start), n);
        e->caret = end < 0 ? n : std::min(static_cast<size_t>(end), n);
      }
      ScrollCaretIntoView(h, e);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case EM_REPLACESEL: {
      const char* s = reinterpret_cast<const char*>(l);
      Replace(h, e, Filter(h, s ? s : ""), true);
      if (!w) e->can_undo = false;
      return 0;
    }
    case EM_LIMITTEXT:
      e->limit = w ? static_cast<size_t>(static_cast<UINT>(w)) : 0x7FFFFFFEu;
      return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(e->limit);
    case EM_GETMODIFY: return e->modified ? TRUE : FALSE;
    case EM_SETMODIFY: e->modified = w != 0; return 0;
    case EM_SETREADONLY: {
      LONG st = GetWindowLong(h, GWL_STYLE);
      SetWindowLong(h, GWL_STYLE, w ? (st | ES_READONLY) : (st & ~static_cast<LONG>(ES_READONLY)));
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      if (Multi(h)) return 0;
      e->password = static_cast<char>(w);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(e->password);
    case EM_CANUNDO: return e->can_undo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO: {
      if (!e->can_undo) return FALSE;
      std::swap(e->text, e->undo);
      e->anchor = e->caret = std::min(e->caret, e->text.size());
      Changed(h, e);
      return TRUE;
    }
    case EM_EMPTYUNDOBUFFER: e->can_undo = false; return 0;
    case WM_CLEAR:
      if (!(Style(h) & ES_READONLY)) Replace(h, e, "", true);
      return 0;
    case EM_GETLINECOUNT: return Multi(h) ? static_cast<LRESULT>(Lines(h, e).size()) : 1;
    case EM_LINEINDEX: {
      auto starts = LineStarts(h, e);
      int line = static_cast<int>(w) < 0 ? LineOf(h, e, e->caret) : static_cast<int>(w);
      if (!Multi(h)) return line == 0 ? 0 : -1;
      if (line >= static_cast<int>(starts.size())) return -1;
      return static_cast<LRESULT>(starts[line]);
    }
    case EM_LINEFROMCHAR: {
      if (!Multi(h)) return 0;
      auto c = static_cast<intptr_t>(static_cast<int>(w));
      if (c < 0) return LineOf(h, e, SelStart(e));
      return LineOf(h, e, std::min(static_cast<size_t>(c), e->text.size()));
    }
    case EM_LINELENGTH: {
      auto c = static_cast<intptr_t>(static_cast<int>(w));
      if (!Multi(h)) return static_cast<LRESULT>(e->text.size());
      const auto lines = Lines(h, e);
      if (c < 0) {
        // The unselected characters of the selection's lines.
        if (e->anchor == e->caret) return static_cast<LRESULT>(lines[LineOf(lines, e->caret)].length);
        size_t a = SelStart(e), b = SelEnd(e);
        const Line& la = lines[LineOf(lines, a)];
        const Line& lb = lines[LineOf(lines, b)];
        return static_cast<LRESULT>((a - la.start) + (lb.start + lb.length - std::min(b, lb.start + lb.length)));
      }
      return static_cast<LRESULT>(lines[LineOf(lines, std::min(static_cast<size_t>(c), e->text.size()))].length);
    }
    case EM_GETLINE: {
      char* out = reinterpret_cast<char*>(l);
      if (!out) return 0;
      WORD room = 0;
      std::memcpy(&room, out, sizeof room);
      const auto lines = Lines(h, e);
      size_t line = Multi(h) ? static_cast<size_t>(w) : 0;
      if (line >= lines.size()) return 0;
      size_t n = std::min<size_t>(room, lines[line].length);
      std::memcpy(out, e->text.data() + lines[line].start, n);
      return static_cast<LRESULT>(n);  // not terminated
    }
    case EM_GETFIRSTVISIBLELINE: return Multi(h) ? e->first_line : 0;
    case EM_LINESCROLL: {
      if (!Multi(h)) return FALSE;
      int lines = static_cast<int>(Lines(h, e).size());
      int first = std::clamp(e->first_line + static_cast<int>(l), 0, std::max(0, lines - 1));
      if (first != e->first_line) {
        e->first_line = first;
        InvalidateRect(h, nullptr, TRUE);
      }
      UpdateBars(h, e);
      return TRUE;
    }
    case EM_SCROLL: {
      if (!Multi(h)) return FALSE;
      int by = 0;
      switch (w) {
        case SB_LINEUP: by = -1; break;
        case SB_LINEDOWN: by = 1; break;
        case SB_PAGEUP: by = -VisibleLines(h, e); break;
        case SB_PAGEDOWN: by = VisibleLines(h, e); break;
        default: return FALSE;
      }
      int before = e->first_line;
      SendMessage(h, EM_LINESCROLL, 0, by);
      return MAKELONG(e->first_line - before, TRUE);
    }
    case EM_SCROLLCARET: ScrollCaretIntoView(h, e); return TRUE;
    case EM_GETRECT:
      if (l) *reinterpret_cast<RECT*>(l) = FormatRect(h, e);
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (!l) {
        e->format_set = false;
      } else {
        e->format = *reinterpret_cast<const RECT*>(l);
        e->format_set = true;
      }
      if (m == EM_SETRECT) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_VSCROLL: {
      if (!Multi(h)) return 0;
      const int lines = static_cast<int>(Lines(h, e).size());
      int first = e->first_line;
      switch (LOWORD(w)) {
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: first = static_cast<int>(HIWORD(w)); break;
        case SB_TOP: first = 0; break;
        case SB_BOTTOM: first = lines - VisibleLines(h, e); break;
        case SB_ENDSCROLL: return 0;
        default: SendMessage(h, EM_SCROLL, LOWORD(w), 0); return 0;
      }
      first = std::clamp(first, 0, std::max(0, lines - 1));
      if (first != e->first_line) {
        e->first_line = first;
        InvalidateRect(h, nullptr, TRUE);
        UpdateBars(h, e);
      }
      return 0;
    }
    case WM_HSCROLL: {
      if (!Multi(h) && !(Style(h) & ES_AUTOHSCROLL)) return 0;
      const RECT r = FormatRect(h, e);
      const int page = std::max<LONG>(1, r.right - r.left);
      int x = e->x_offset;
      switch (LOWORD(w)) {
        case SB_LINELEFT: x -= kCharWidth; break;
        case SB_LINERIGHT: x += kCharWidth; break;
        case SB_PAGELEFT: x -= page; break;
        case SB_PAGERIGHT: x += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: x = static_cast<int>(HIWORD(w)); break;
        case SB_LEFT: x = 0; break;
        default: return 0;
      }
      x = std::clamp(x, 0, 0x7FFF * kCharWidth);
      if (x != e->x_offset) {
        e->x_offset = x;
        InvalidateRect(h, nullptr, TRUE);
        UpdateBars(h, e);
        Notify(h, EN_HSCROLL);
      }
      return 0;
    }
    case WM_SIZE: UpdateBars(h, e); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      PaintFace(h, e, dc);
      EndPaint(h, &ps);
      return 0;
    }
    default: break;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace qv::win::ctl
