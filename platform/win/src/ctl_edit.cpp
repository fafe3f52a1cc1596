// The "Edit" class: single-line and multi-line edits, typing, the
// selection, replacing, the limit, read-only and password edits, the line
// calls of multi-line edits and the change notifications.
#include <algorithm>
#include <cstring>

#include "ctl_internal.h"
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
};

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }
bool Multi(HWND h) { return (Style(h) & ES_MULTILINE) != 0; }

size_t SelStart(const Edit* e) { return std::min(e->anchor, e->caret); }
size_t SelEnd(const Edit* e) { return std::max(e->anchor, e->caret); }

// The starts of the lines ("\r\n" ends a line).
std::vector<size_t> LineStarts(const std::string& t) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == '\r' && t[i + 1] == '\n') starts.push_back(i + 2);
  return starts;
}
int LineOf(const std::string& t, size_t pos) {
  auto starts = LineStarts(t);
  auto it = std::upper_bound(starts.begin(), starts.end(), pos);
  return static_cast<int>(it - starts.begin()) - 1;
}
size_t LineLength(const std::string& t, size_t start) {
  size_t end = t.find("\r\n", start);
  return (end == std::string::npos ? t.size() : end) - start;
}

RECT FormatRect(HWND h, const Edit* e) {
  if (e->format_set) return e->format;
  RECT r;
  GetClientRect(h, &r);
  return r;
}
int VisibleLines(HWND h, const Edit* e) {
  RECT r = FormatRect(h, e);
  return std::max(1, static_cast<int>((r.bottom - r.top) / kLineHeight));
}

void ScrollCaretIntoView(HWND h, Edit* e) {
  if (!Multi(h)) return;
  int line = LineOf(e->text, e->caret);
  int first = e->first_line;
  if (line < first) first = line;
  if (line >= first + VisibleLines(h, e)) first = line - VisibleLines(h, e) + 1;
  if (first != e->first_line) {
    e->first_line = first;
    Notify(h, EN_VSCROLL);
  }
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
      auto starts = LineStarts(t);
      return MoveCaret(e, Multi(h) ? starts[LineOf(t, c)] : 0, shift);
    }
    case VK_END: {
      if (!Multi(h)) return MoveCaret(e, t.size(), shift);
      auto starts = LineStarts(t);
      size_t s = starts[LineOf(t, c)];
      return MoveCaret(e, s + LineLength(t, s), shift);
    }
    case VK_UP:
    case VK_DOWN: {
      if (!Multi(h)) return;
      auto starts = LineStarts(t);
      int line = LineOf(t, c);
      size_t column = c - starts[line];
      int to = key == VK_UP ? line - 1 : line + 1;
      if (to < 0 || to >= static_cast<int>(starts.size())) return;
      MoveCaret(e, starts[to] + std::min(column, LineLength(t, starts[to])), shift);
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
  const auto starts = LineStarts(t);
  const bool show_sel = e->focus || (style & ES_NOHIDESEL);
  const size_t a = SelStart(e), b = SelEnd(e);
  const int text_colour = IsWindowEnabled(h) ? -1 : COLOR_GRAYTEXT;
  int y = fr.top;
  for (size_t line = Multi(h) ? static_cast<size_t>(e->first_line) : 0; line < starts.size() && y < fr.bottom; ++line) {
    const size_t from = starts[line], len = LineLength(t, from);
    std::string shown = t.substr(from, len);
    if (e->password && !Multi(h)) shown.assign(shown.size(), e->password);
    int x = fr.left + 1;
    if (!Multi(h)) {
      const int width = static_cast<int>(p.Extent(shown).cx);
      if (style & ES_CENTER) x = fr.left + (fr.right - fr.left - width) / 2;
      else if (style & ES_RIGHT) x = fr.right - 1 - width;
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
    case WM_KEYDOWN: KeyDown(h, e, w); return 0;
    case WM_LBUTTONDOWN:
      if (GetFocus() != h) SetFocus(h);
      return 0;
    case WM_SETFOCUS:
      e->focus = true;
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->focus = false;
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
    case EM_GETLINECOUNT: return Multi(h) ? static_cast<LRESULT>(LineStarts(e->text).size()) : 1;
    case EM_LINEINDEX: {
      auto starts = LineStarts(e->text);
      int line = static_cast<int>(w) < 0 ? LineOf(e->text, e->caret) : static_cast<int>(w);
      if (!Multi(h)) return line == 0 ? 0 : -1;
      if (line >= static_cast<int>(starts.size())) return -1;
      return static_cast<LRESULT>(starts[line]);
    }
    case EM_LINEFROMCHAR: {
      if (!Multi(h)) return 0;
      auto c = static_cast<intptr_t>(static_cast<int>(w));
      if (c < 0) return LineOf(e->text, SelStart(e));
      return LineOf(e->text, std::min(static_cast<size_t>(c), e->text.size()));
    }
    case EM_LINELENGTH: {
      auto c = static_cast<intptr_t>(static_cast<int>(w));
      if (!Multi(h)) return static_cast<LRESULT>(e->text.size());
      auto starts = LineStarts(e->text);
      if (c < 0) {
        // The unselected characters of the selection's lines.
        if (e->anchor == e->caret) return static_cast<LRESULT>(LineLength(e->text, starts[LineOf(e->text, e->caret)]));
        size_t a = SelStart(e), b = SelEnd(e);
        size_t sa = starts[LineOf(e->text, a)], sb = starts[LineOf(e->text, b)];
        return static_cast<LRESULT>((a - sa) + (sb + LineLength(e->text, sb) - b));
      }
      size_t s = starts[LineOf(e->text, std::min(static_cast<size_t>(c), e->text.size()))];
      return static_cast<LRESULT>(LineLength(e->text, s));
    }
    case EM_GETLINE: {
      char* out = reinterpret_cast<char*>(l);
      if (!out) return 0;
      WORD room = 0;
      std::memcpy(&room, out, sizeof room);
      auto starts = LineStarts(e->text);
      size_t line = Multi(h) ? static_cast<size_t>(w) : 0;
      if (line >= starts.size()) return 0;
      size_t n = std::min<size_t>(room, LineLength(e->text, starts[line]));
      std::memcpy(out, e->text.data() + starts[line], n);
      return static_cast<LRESULT>(n);  // not terminated
    }
    case EM_GETFIRSTVISIBLELINE: return Multi(h) ? e->first_line : 0;
    case EM_LINESCROLL: {
      if (!Multi(h)) return FALSE;
      int lines = static_cast<int>(LineStarts(e->text).size());
      int first = std::clamp(e->first_line + static_cast<int>(l), 0, std::max(0, lines - 1));
      if (first != e->first_line) {
        e->first_line = first;
        InvalidateRect(h, nullptr, TRUE);
      }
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
    case WM_VSCROLL:
      if (Multi(h)) SendMessage(h, EM_SCROLL, LOWORD(w), 0);
      return 0;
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
