// The status bar: its place at the parent's bottom (or top), its height,
// the parts with their right edges, texts and drawing flags, simple mode,
// part rectangles, clicks told to the parent, tooltips of the parts, and
// painting (owner-drawn parts through WM_DRAWITEM).
#include <algorithm>
#include <vector>

#include "draw.h"
#include "internal.h"

namespace qv::comctl {

namespace {

// SB_GETBORDERS reports these numbers and PartRect lays the parts out with them, so callers' own
// arithmetic agrees with the painting.
constexpr int kBorderX = 0, kBorderY = 2, kSpacing = 2;
constexpr int kHeight = kLineHeight + 2 * kBorderY + 2;

// One text field of the bar. The flags are the SBT_ bits from the second byte of SB_SETTEXT's
// wParam; data is used instead of text when SBT_OWNERDRAW is among them.
struct Part {
  std::string text;
  UINT flags = 0;
  LPARAM data = 0;  // owner-drawn parts
  std::string tip;  // SB_SETTIPTEXT
};

// State of one bar. The vectors edges and parts have the same length, which SB_SETPARTS must keep,
// because an index checked against one is used with the other. A new bar has one part whose edge
// of -1 reaches to the right border.
struct Status {
  std::vector<int> edges{-1};
  std::vector<Part> parts{1};
  bool simple = false;
  Part simple_part;
  int min_height = 0;
  COLORREF back = CLR_DEFAULT;
  // Set while Place moves the window: SetWindowPos sends WM_SIZE before it returns, and that
  // handler calls Place again.
  bool placing = false;
  HWND tooltip = nullptr;  // with SBARS_TOOLTIPS
  std::string answer;      // the last tip text given, kept while shown
};

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

int Height(const Status& s) { return std::max(kHeight, s.min_height); }

// Docks the bar at its parent's bottom (top with CCS_TOP), the parent's
// full width, unless it was asked to stay where it is.
void Place(HWND h, Status* s) {
  const DWORD st = Style(h);
  HWND parent = GetParent(h);
  if (!parent || (st & (CCS_NOPARENTALIGN | CCS_NORESIZE)) || s->placing) return;
  RECT pc;
  GetClientRect(parent, &pc);
  const int ht = Height(*s);
  // The two low style bits hold the docking side, so they are compared as a value and not tested
  // as single flags.
  const bool top = (st & 3u) == CCS_TOP;
  s->placing = true;
  SetWindowPos(h, nullptr, 0, top ? 0 : pc.bottom - ht, pc.right, ht, SWP_NOZORDER | SWP_NOACTIVATE);
  s->placing = false;
}

// Computes a part's rectangle in client coordinates, or returns false and leaves the output alone
// when there is no such part. With edges 100, 200, -1 in a client area 300 wide, part 1 spans 102
// to 200 and part 2 spans 202 to 300.
bool PartRect(HWND h, const Status& s, int part, RECT* out) {
  RECT c;
  GetClientRect(h, &c);
  if (s.simple) {
    // In simple mode one text covers the bar, and both 0 and SB_SIMPLEID name it.
    if (part != 0 && part != static_cast<int>(SB_SIMPLEID)) return false;
    *out = RECT{kBorderX, kBorderY, c.right - kBorderX, c.bottom};
    return true;
  }
  if (part < 0 || part >= static_cast<int>(s.edges.size())) return false;
  const int left = part == 0 ? kBorderX : s.edges[static_cast<size_t>(part - 1)] + kSpacing;
  const int e = s.edges[static_cast<size_t>(part)];
  // A negative edge stands for the right border. An edge lying left of the part's own start gives
  // an empty rectangle, not an inverted one.
  const int right = e < 0 ? c.right - kBorderX : e;
  *out = RECT{left, kBorderY, std::max(left, right), c.bottom};
  return true;
}

// Finds the part a message addresses, or null. The simple part can be reached in either mode, so
// its text can be set before simple mode is turned on. The pointer holds until SB_SETPARTS resizes
// the vector.
Part* Slot(Status* s, int part) {
  if (part == static_cast<int>(SB_SIMPLEID)) return &s->simple_part;
  if (part < 0 || part >= static_cast<int>(s->parts.size())) return nullptr;
  return &s->parts[static_cast<size_t>(part)];
}

// Repaints a part if it has a rectangle in the current mode; a text set for the mode not shown is
// stored and appears after the switch.
void InvalidatePart(HWND h, const Status& s, int part) {
  RECT r;
  if (PartRect(h, s, part, &r))
    InvalidateRect(h, &r, TRUE);
  else if (part == static_cast<int>(SB_SIMPLEID) && s.simple)
    InvalidateRect(h, nullptr, TRUE);
}

// Draws one part into the given rectangle. An owner-drawn part is handed to the parent while the
// paint DC is still open, and the text code below is skipped for it.
void PaintPart(HWND h, HDC dc, const RECT& r, int part, const Part& p) {
  if (!(p.flags & SBT_NOBORDERS)) draw::ThinSunken(dc, r);
  if (p.flags & SBT_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    dis.itemID = static_cast<UINT>(part);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = h;
    dis.hDC = dc;
    // The owner gets the area inside the one-pixel border, so that drawing within it leaves the
    // edge intact.
    dis.rcItem = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    dis.itemData = static_cast<ULONG_PTR>(p.data);
    SendMessage(GetParent(h), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  const HFONT font = reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0));
  // Tabs start the centred and the right-aligned text.
  std::string left = p.text, centre, right;
  if (!(p.flags & SBT_NOTABPARSING)) {
    // "a\tb\tc" becomes a at the left, b centred and c at the right. A text starting with two tabs
    // has just a right-aligned piece; a third tab stays in the right piece.
    const size_t t1 = left.find('\t');
    if (t1 != std::string::npos) {
      centre = left.substr(t1 + 1);
      left.resize(t1);
      const size_t t2 = centre.find('\t');
      if (t2 != std::string::npos) {
        right = centre.substr(t2 + 1);
        centre.resize(t2);
      }
    }
  }
  const RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  const COLORREF c = draw::Sys(COLOR_BTNTEXT);
  draw::TextIn(dc, in, 2, left, c, font);
  if (!centre.empty()) draw::TextIn(dc, in, (in.right - in.left - TextWidth(centre)) / 2, centre, c, font);
  if (!right.empty()) draw::TextIn(dc, in, in.right - in.left - TextWidth(right) - 2, right, c, font);
}

void Paint(HWND h, const Status& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  draw::Fill(dc, c, s.back == CLR_DEFAULT ? draw::Sys(COLOR_BTNFACE) : s.back);
  RECT r;
  if (s.simple) {
    PartRect(h, s, 0, &r);
    // The rectangle was asked for as part 0, but the part is drawn as SB_SIMPLEID, so an
    // owner-drawn simple part arrives at the parent under that item number.
    PaintPart(h, dc, r, static_cast<int>(SB_SIMPLEID), s.simple_part);
  } else {
    for (int i = 0; i < static_cast<int>(s.parts.size()); ++i)
      if (PartRect(h, s, i, &r)) PaintPart(h, dc, r, i, s.parts[static_cast<size_t>(i)]);
  }
  if (Style(h) & SBARS_SIZEGRIP)
    for (int i = 0; i < 3; ++i) {
      // The grip is three diagonals 4, 8 and 12 pixels from the corner, each a shadow line with a
      // highlight line one pixel nearer the corner.
      const int o = 4 + 4 * i;
      draw::Line(dc, c.right - o, c.bottom - 1, c.right, c.bottom - o - 1, draw::Sys(COLOR_BTNSHADOW));
      draw::Line(dc, c.right - o + 1, c.bottom - 1, c.right, c.bottom - o, draw::Sys(COLOR_BTNHIGHLIGHT));
    }
  EndPaint(h, &ps);
}

// One tool per part (one for the simple text), its rectangle the part's.
void SyncTools(HWND h, const Status& s) {
  // The tools hold copies of the part rectangles, so this must run after each change of size,
  // parts or mode. They are removed and added anew, not matched one by one.
  if (!s.tooltip || !IsWindow(s.tooltip)) return;
  ClearTools(s.tooltip);
  const int n = s.simple ? 1 : static_cast<int>(s.edges.size());
  for (int i = 0; i < n; ++i) {
    const int part = s.simple ? static_cast<int>(SB_SIMPLEID) : i;
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = h;
    // The tool's id is the part number; it comes back as idFrom in TTN_NEEDTEXT and goes from
    // there to TipOf.
    ti.uId = static_cast<UINT_PTR>(part);
    if (!PartRect(h, s, part, &ti.rect)) continue;
    // The tooltip asks for the text when it needs it, so a changed part text or tip text needs no
    // new tools.
    ti.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessage(s.tooltip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

// What the tooltip shows for a part: its tip text, else its text when the
// part cannot show it whole, else nothing.
std::string TipOf(HWND h, Status* s, int part) {
  const Part* p = Slot(s, part);
  RECT r{};
  if (!p || !PartRect(h, *s, part, &r)) return std::string();
  if (!p->tip.empty()) return p->tip;
  // The 4 pixels stand for the border and the text's indent: a text 97 wide does not fit a part
  // 100 wide and is shown as a tip.
  if (!(p->flags & SBT_OWNERDRAW) && TextWidth(p->text) + 4 > r.right - r.left) return p->text;
  return std::string();
}

}  // namespace

// Handles creation and destruction first, as the state does not exist outside them. Where a call
// can run other windows' code, the state is fetched again before further use, since the bar may
// have been destroyed meanwhile.
LRESULT StatusProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_NCCREATE:
      Make<Status>(h);
      return DefWindowProc(h, m, w, l);
    case WM_NCDESTROY:
      // The tooltip goes first, because its handle is kept in the state freed on the next line.
      if (Status* s = Get<Status>(h); s && s->tooltip && IsWindow(s->tooltip)) DestroyWindow(s->tooltip);
      Free<Status>(h);
      return DefWindowProc(h, m, w, l);
    default: break;
  }
  Status* s = Get<Status>(h);
  if (!s) return DefWindowProc(h, m, w, l);
  switch (m) {
    case WM_CREATE: {
      // The window name given at creation becomes the first part's text.
      if (auto* cs = reinterpret_cast<const CREATESTRUCTA*>(l); cs && cs->lpszName) s->parts[0].text = cs->lpszName;
      if (Style(h) & SBARS_TOOLTIPS)
        s->tooltip = MakeTip(h);
      // Making another window can run other code, so the state is looked up again; -1 makes the
      // creation of the bar fail.
      if (!(s = Get<Status>(h))) return -1;
      Place(h, s);
      SyncTools(h, *s);
      return 0;
    }
    case WM_STYLECHANGED:
      // Tooltips come and go with SBARS_TOOLTIPS.
      if (w == static_cast<WPARAM>(GWL_STYLE)) {
        const HWND before = s->tooltip;
        const HWND after = TipForStyle(h, before, (Style(h) & SBARS_TOOLTIPS) != 0);
        if ((s = Get<Status>(h)) == nullptr) return 0;
        s->tooltip = after;
        // A tooltip that was already there keeps its tools; a new one has none yet.
        if (after && !before) SyncTools(h, *s);
      }
      return 0;
    case WM_SIZE:
      // The bar is docked before the tools are rebuilt, because their rectangles are taken from
      // the client area.
      Place(h, s);
      SyncTools(h, *s);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case SB_SETPARTS: {
      auto* edges = reinterpret_cast<const int*>(l);
      // One to 256 edges are accepted. Parts that remain keep their text, flags and tip; added
      // ones start empty.
      if (!edges || w < 1 || w > 256) return FALSE;
      s->edges.assign(edges, edges + w);
      s->parts.resize(w);
      SyncTools(h, *s);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETPARTS: {
      auto* out = reinterpret_cast<int*>(l);
      // Copies no more edges than the caller has room for or the bar has. The full count is
      // returned in either case, so a null pointer just asks for it.
      if (out)
        for (size_t i = 0; i < std::min<size_t>(w, s->edges.size()); ++i) out[i] = s->edges[i];
      return static_cast<LRESULT>(s->edges.size());
    }
    case SB_SETTEXTA: {
      // The low byte is the part and the next byte its flags: 0x0102 sets part 2 without borders.
      const int part = static_cast<int>(w & 0xFF);
      Part* p = Slot(s, part);
      if (!p) return FALSE;
      p->flags = static_cast<UINT>(w & 0xFF00u);
      // For an owner-drawn part lParam is the owner's value and may be no address at all, so it
      // must not be read as a string.
      if (p->flags & SBT_OWNERDRAW) {
        p->data = l;
        p->text.clear();
      } else {
        p->text = TextIn(reinterpret_cast<LPCSTR>(l));
        p->data = 0;
      }
      InvalidatePart(h, *s, part);
      return TRUE;
    }
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA: {
      const Part* p = Slot(s, static_cast<int>(w & 0xFF));
      if (!p) return 0;
      // An owner-drawn part gives back the owner's value and has a text length of 0.
      if (p->flags & SBT_OWNERDRAW) return m == SB_GETTEXTA ? p->data : 0;
      // The caller's buffer holds the text and its terminator (the message
      // carries no size); SB_GETTEXTLENGTH tells how much that is.
      if (m == SB_GETTEXTA && l) CopyOut(p->text, reinterpret_cast<LPSTR>(l), static_cast<int>(p->text.size()) + 1);
      return MAKELONG(static_cast<WORD>(std::min<size_t>(p->text.size(), 0xFFFF)), static_cast<WORD>(p->flags));
    }
    case SB_GETBORDERS: {
      auto* b = reinterpret_cast<int*>(l);
      if (!b) return FALSE;
      b[0] = kBorderX;
      b[1] = kBorderY;
      b[2] = kSpacing;
      return TRUE;
    }
    case SB_SETMINHEIGHT:
      // The cap is applied before the narrowing to int, and the vertical borders are added: 30
      // gives 34. Height uses the result just when it exceeds kHeight.
      s->min_height = static_cast<int>(std::min<WPARAM>(w, 1000)) + 2 * kBorderY;
      Place(h, s);
      return 0;
    case SB_SIMPLE: {
      const bool simple = w != 0;
      // A repeated setting ends here, so SBN_SIMPLEMODECHANGE goes out for real changes alone.
      if (simple == s->simple) return 0;
      s->simple = simple;
      SyncTools(h, *s);
      InvalidateRect(h, nullptr, TRUE);
      // Sent last, after the state, tools and repaint are in order, because the parent may send
      // messages back or destroy the bar in its handler.
      SendNotifyCode(h, SBN_SIMPLEMODECHANGE);
      return 0;
    }
    case SB_ISSIMPLE: return s->simple;
    case SB_SETTIPTEXTA: {
      Part* p = Slot(s, static_cast<int>(w & 0xFF));
      if (!p) return FALSE;
      p->tip = TextIn(reinterpret_cast<LPCSTR>(l));
      return TRUE;
    }
    case SB_GETTIPTEXTA: {
      // The low word is the part and the high word the size of the caller's buffer.
      const Part* p = Slot(s, static_cast<int>(LOWORD(w) & 0xFF));
      auto* out = reinterpret_cast<LPSTR>(l);
      if (out) CopyOut(p ? p->tip : std::string(), out, static_cast<int>(HIWORD(w)));
      return p ? static_cast<LRESULT>(p->tip.size()) : 0;
    }
    case WM_NOTIFY: {
      // The tooltip asks for a part's text; the bar answers itself.
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      if (!hdr || !s->tooltip || hdr->hwndFrom != s->tooltip || hdr->code != TTN_NEEDTEXTA) return 0;
      auto* di = reinterpret_cast<NMTTDISPINFOA*>(l);
      // The text is stored in the state before its address is handed out; a local string would be
      // gone when this handler returns. The next request replaces it.
      s->answer = TipOf(h, s, static_cast<int>(hdr->idFrom));
      di->hinst = nullptr;
      di->lpszText = s->answer.data();
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
      RelayToTip(s->tooltip, h, m, w, l);
      return 0;
    case SB_GETRECT: {
      auto* r = reinterpret_cast<RECT*>(l);
      if (!r) return FALSE;
      return PartRect(h, *s, static_cast<int>(static_cast<LONG>(w)), r);
    }
    case SB_SETBKCOLOR: {
      const COLORREF old = s->back;
      s->back = static_cast<COLORREF>(l);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case WM_SETTEXT: {
      s->parts[0].text = TextIn(reinterpret_cast<LPCSTR>(l));
      // Clearing the flags turns an owner-drawn first part back into a text part. DefWindowProc
      // then stores the window's own title as well.
      s->parts[0].flags = 0;
      InvalidatePart(h, *s, 0);
      return DefWindowProc(h, m, w, l);
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK: {
      RelayToTip(s->tooltip, h, m, w, l);
      if (!(s = Get<Status>(h))) return 0;
      NMMOUSE nm{};
      nm.pt = POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      // This value stays when the click hits no part, for example in the 2-pixel space between two
      // parts.
      nm.dwItemSpec = static_cast<DWORD_PTR>(-1);
      for (int i = 0; i < (s->simple ? 1 : static_cast<int>(s->edges.size())); ++i) {
        RECT r;
        if (PartRect(h, *s, s->simple ? static_cast<int>(SB_SIMPLEID) : i, &r) && PtInRect(&r, nm.pt))
          nm.dwItemSpec = s->simple ? SB_SIMPLEID : static_cast<DWORD_PTR>(i);
      }
      // By now nm holds the client position and the part; the state is not used after this call,
      // as the parent's handler may destroy the bar.
      SendNotify(h, &nm.hdr, m == WM_LBUTTONUP ? NM_CLICK : m == WM_RBUTTONUP ? NM_RCLICK : NM_DBLCLK);
      return 0;
    }
    // Paint fills the whole client area itself, so erasing beforehand would just flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      Paint(h, *s);
      return 0;
    default: break;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace qv::comctl
