// The trackbar: range, position, line and page sizes, the thumb and channel
// geometry, keys, clicks and thumb drags told to the parent as scroll
// messages, and its painting.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "draw.h"
#include "internal.h"

namespace qv::comctl {

namespace {

constexpr int kThumbWidth = 11;  // across the channel's direction
constexpr int kThumbLength = 20;
// Half the thumb, 5, plus 3 gives 8. The thumb's middle therefore starts 8 from the edge and its
// near side at 3, so it stays inside the client area at both ends of the range.
constexpr int kMargin = kThumbWidth / 2 + 3;

// The state of one control. The range messages keep min <= max and pos between them; page follows
// the range until page_set. At most one of dragging and paging is set by a press, and both are
// cleared by the release or by losing the capture.
struct Trackbar {
  int min = 0, max = 100, pos = 0;
  int line = 1, page = 20;
  bool page_set = false;
  int freq = 1;
  bool dragging = false;
  bool paging = false;
  std::vector<int> tics;         // set with TBM_SETTIC
  std::vector<DWORD> inner;      // the inner ticks as TBM_GETPTICS last gave them
};

DWORD Styles(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

// The inner ticks: the automatic ones and those set, sorted, without
// repeats and without the two ends.
std::vector<int> InnerTicks(HWND h, const Trackbar& t) {
  std::vector<int> out;
  if (Styles(h) & TBS_NOTICKS) return out;
  // The counter is 64 bits wide so that adding freq near the top of the int range cannot overflow,
  // and 4096 bounds the work for a huge range. With 0 to 10 and freq 3 this gives 3, 6, 9; set
  // ticks 5 and 6 then make it 3, 5, 6, 9.
  if ((Styles(h) & TBS_AUTOTICKS) && t.freq > 0)
    for (long long v = static_cast<long long>(t.min) + t.freq; v < t.max && out.size() < 4096; v += t.freq)
      out.push_back(static_cast<int>(v));
  for (int v : t.tics)
    if (v > t.min && v < t.max) out.push_back(v);
  // The sort has to come first, as std::unique drops only neighbouring repeats.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool Vertical(HWND h) { return (GetWindowLong(h, GWL_STYLE) & TBS_VERT) != 0; }

// The length of the client area along the channel and across it.
void Extent(HWND h, int* along, int* across) {
  RECT r;
  GetClientRect(h, &r);
  *along = Vertical(h) ? r.bottom : r.right;
  *across = Vertical(h) ? r.right : r.bottom;
}

// Maps a position to the thumb's middle along the channel. In a window 216 long the span is 200,
// so position 25 of 0 to 100 lies at 8 + 25 * 200 / 100 = 58. An empty range returns the start,
// which also avoids dividing by zero.
int Offset(HWND h, const Trackbar& t, int pos) {
  int along = 0, across = 0;
  Extent(h, &along, &across);
  const int span = std::max(0, along - 2 * kMargin);
  if (t.max <= t.min) return kMargin;
  const long long range = static_cast<long long>(t.max) - t.min;
  return kMargin + static_cast<int>((static_cast<long long>(pos) - t.min) * span / range);
}

// The inverse of Offset, rounded to the nearest position by adding half the span: offset 58 in the
// same window gives (50 * 100 + 100) / 200 = 25. A span of at least 1 keeps the division valid in
// a tiny window, and the clamp takes in pointers dragged outside it.
int PosAt(HWND h, const Trackbar& t, int offset) {
  int along = 0, across = 0;
  Extent(h, &along, &across);
  const int span = std::max(1, along - 2 * kMargin);
  const long long p =
      t.min + (static_cast<long long>(offset - kMargin) * (static_cast<long long>(t.max) - t.min) + span / 2) / span;
  return static_cast<int>(std::clamp<long long>(p, t.min, t.max));
}

// Lets the geometry be worked out once as along (a) and across (c) the channel; a vertical bar
// just swaps the two axes.
RECT Orient(HWND h, int a0, int c0, int a1, int c1) {
  return Vertical(h) ? RECT{c0, a0, c1, a1} : RECT{a0, c0, a1, c1};
}

RECT ThumbRect(HWND h, const Trackbar& t) {
  int along = 0, across = 0;
  Extent(h, &along, &across);
  const int o = Offset(h, t, t.pos);
  // Ticks before the channel move the thumb and channel away from the edge.
  const DWORD st = Styles(h);
  // Paint puts the leading ticks 5 before the thumb and makes them 3 long. Starting at 7 they
  // cover 2 to 4 and leave a gap of 2.
  const int c0 = (st & (TBS_TOP | TBS_BOTH)) && !(st & TBS_NOTICKS) ? 7 : 2;
  const int c1 = std::min(across - 2, c0 + kThumbLength);
  return Orient(h, o - kThumbWidth / 2, c0, o + kThumbWidth / 2 + 1, std::max(c0 + 1, c1));
}

// The channel takes its middle from the thumb rectangle, so a change to the thumb's place across
// the bar moves both together.
RECT ChannelRect(HWND h, const Trackbar& t) {
  int along = 0, across = 0;
  Extent(h, &along, &across);
  const RECT th = ThumbRect(h, t);
  const int mid = Vertical(h) ? (th.left + th.right) / 2 : (th.top + th.bottom) / 2;
  return Orient(h, kMargin - 2, mid - 2, std::max(kMargin - 2, along - kMargin + 2), mid + 2);
}

// Sends the scroll message synchronously, so the parent's handler runs before this returns and
// sees the current position through TBM_GETPOS. The message itself has room for just the low 16
// bits of it, and only with the two thumb codes.
void Tell(HWND h, const Trackbar& t, int code) {
  HWND parent = GetParent(h);
  if (!parent) return;
  const WORD hi = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(t.pos) : 0;
  SendMessage(parent, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, hi), reinterpret_cast<LPARAM>(h));
}

// Moves and repaints but does not notify; callers that act for the user call Tell afterwards. The
// upper bound is raised to min if need be, since std::clamp requires ordered bounds.
void SetPos(HWND h, Trackbar* t, int pos) {
  pos = std::clamp(pos, t->min, std::max(t->min, t->max));
  if (pos == t->pos) return;
  t->pos = pos;
  InvalidateRect(h, nullptr, TRUE);
}

// A fifth of the range, at least 1: 0 to 100 gives 20. The difference is taken in 64 bits because
// the two ends may lie further apart than an int can hold.
void DefaultPage(Trackbar* t) {
  if (!t->page_set) t->page = static_cast<int>(std::max<int64_t>(1, (int64_t{t->max} - t->min) / 5));
}

// A position moved by a step, in 64 bits: sizes and positions are whatever
// a program sent, so their sum may not fit an int (SetPos clamps it).
int Stepped(int pos, int64_t by) {
  return static_cast<int>(std::clamp<int64_t>(int64_t{pos} + by, INT32_MIN, INT32_MAX));
}

void Paint(HWND h, const Trackbar& t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT r;
  GetClientRect(h, &r);
  draw::Fill(dc, r, draw::Sys(COLOR_BTNFACE));
  draw::Sunken(dc, ChannelRect(h, t), true);
  const DWORD st = Styles(h);
  if (!(st & TBS_NOTICKS)) {
    const RECT th = ThumbRect(h, t);
    const int after = Vertical(h) ? th.right + 2 : th.bottom + 2;
    const int before = (Vertical(h) ? th.left : th.top) - 5;
    std::vector<int> at;
    if ((st & TBS_BOTH) || !(st & TBS_TOP)) at.push_back(after);
    if (st & (TBS_BOTH | TBS_TOP)) at.push_back(before);
    std::vector<int> ticks = InnerTicks(h, t);
    ticks.push_back(t.min);
    ticks.push_back(t.max);
    for (int v : ticks) {
      const int o = Offset(h, t, v);
      for (int a : at) draw::Fill(dc, Orient(h, o, a, o + 1, a + 3), draw::Sys(COLOR_BTNTEXT));
    }
  }
  // Drawn after the channel, which it covers.
  if (!(st & TBS_NOTHUMB)) draw::Raised(dc, ThumbRect(h, t), true);
  if (GetFocus() == h) draw::Focus(dc, r);
  EndPaint(h, &ps);
}

}  // namespace

LRESULT TrackbarProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_NCCREATE:
      Make<Trackbar>(h);
      return DefWindowProc(h, m, w, l);
    case WM_NCDESTROY:
      Free<Trackbar>(h);
      return DefWindowProc(h, m, w, l);
    default: break;
  }
  Trackbar* t = Get<Trackbar>(h);
  // Windows sends some messages before WM_NCCREATE, when there is no state yet; they get the
  // default handling.
  if (!t) return DefWindowProc(h, m, w, l);
  switch (m) {
    case TBM_GETPOS: return t->pos;
    case TBM_GETRANGEMIN: return t->min;
    case TBM_GETRANGEMAX: return t->max;
    case TBM_SETPOS:
      SetPos(h, t, static_cast<int>(static_cast<LONG>(l)));
      return 0;
    case TBM_SETRANGE:
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX: {
      if (m == TBM_SETRANGE) {
        // Both ends come packed as signed 16-bit halves, so 0xFFF6 means -10. The separate minimum
        // and maximum messages carry a full 32-bit value.
        t->min = static_cast<SHORT>(LOWORD(l));
        t->max = static_cast<SHORT>(HIWORD(l));
      } else if (m == TBM_SETRANGEMIN) {
        t->min = static_cast<int>(static_cast<LONG>(l));
      } else {
        t->max = static_cast<int>(static_cast<LONG>(l));
      }
      // The maximum gives way whichever end was set: with 10 to 100, a new maximum of 5 leaves 10
      // to 10. This must precede the clamp of pos, which needs ordered bounds.
      if (t->max < t->min) t->max = t->min;
      DefaultPage(t);
      t->pos = std::clamp(t->pos, t->min, t->max);
      if (w) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case TBM_SETTIC: {
      const int v = static_cast<int>(static_cast<LONG>(l));
      // The ends are accepted here although InnerTicks leaves them out. Ticks stay stored when the
      // range later shrinks and are filtered on reading, so they show again if it widens.
      if (v < t->min || v > t->max || t->tics.size() >= 4096) return FALSE;
      t->tics.push_back(v);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TBM_CLEARTICS:
      t->tics.clear();
      if (w) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_GETTIC:
    case TBM_GETTICPOS: {
      const std::vector<int> inner = InnerTicks(h, *t);
      // Index 0 is the first tick after the minimum, not the minimum itself.
      if (w >= inner.size()) return -1;
      return m == TBM_GETTIC ? inner[w] : Offset(h, *t, inner[w]);
    }
    case TBM_GETNUMTICS:
      // The two ends are added: 0 to 10 with automatic ticks at every 1 has 9 inner ticks and
      // returns 11.
      return (Styles(h) & TBS_NOTICKS) ? 0 : static_cast<LRESULT>(InnerTicks(h, *t).size()) + 2;
    case TBM_GETPTICS: {
      const std::vector<int> inner = InnerTicks(h, *t);
      // The caller receives a pointer into this member, so the list has to outlive the message. It
      // holds until the next TBM_GETPTICS or the end of the window.
      t->inner.assign(inner.begin(), inner.end());
      return t->inner.empty() ? 0 : reinterpret_cast<LRESULT>(t->inner.data());
    }
    case TBM_SETTICFREQ:
      t->freq = std::max(1, static_cast<int>(static_cast<LONG>(w)));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_SETPAGESIZE: {
      const int old = t->page;
      t->page = std::max(0, static_cast<int>(static_cast<LONG>(l)));
      // From here on a new range no longer recomputes the page size.
      t->page_set = true;
      return old;
    }
    case TBM_GETPAGESIZE: return t->page;
    case TBM_SETLINESIZE: {
      const int old = t->line;
      t->line = std::max(0, static_cast<int>(static_cast<LONG>(l)));
      return old;
    }
    case TBM_GETLINESIZE: return t->line;
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT:
      if (auto* r = reinterpret_cast<RECT*>(l)) *r = m == TBM_GETTHUMBRECT ? ThumbRect(h, *t) : ChannelRect(h, *t);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
      int code = -1, pos = t->pos;
      switch (w) {
        case VK_LEFT: case VK_UP: code = TB_LINEUP; pos = Stepped(pos, -int64_t{t->line}); break;
        case VK_RIGHT: case VK_DOWN: code = TB_LINEDOWN; pos = Stepped(pos, t->line); break;
        case VK_PRIOR: code = TB_PAGEUP; pos = Stepped(pos, -int64_t{t->page}); break;
        case VK_NEXT: code = TB_PAGEDOWN; pos = Stepped(pos, t->page); break;
        case VK_HOME: code = TB_TOP; pos = t->min; break;
        case VK_END: code = TB_BOTTOM; pos = t->max; break;
        default: break;
      }
      if (code < 0) return 0;
      // The move comes before the message so that a parent asking for the position gets the new
      // one. A key pressed at the end of the range still notifies.
      SetPos(h, t, pos);
      Tell(h, *t, code);
      return 0;
    }
    case WM_KEYUP:
      switch (w) {
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: case VK_PRIOR: case VK_NEXT: case VK_HOME:
        case VK_END:
          Tell(h, *t, TB_ENDTRACK);
          break;
        default: break;
      }
      return 0;
    case WM_LBUTTONDOWN: {
      if (!IsWindowEnabled(h)) return 0;
      SetFocus(h);
      // SetFocus runs other handlers before it returns, and they may destroy the window, so the
      // state is fetched again.
      if (!(t = Get<Trackbar>(h))) return 0;
      const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      const RECT th = ThumbRect(h, *t);
      SetCapture(h);
      if (PtInRect(&th, p)) {
        t->dragging = true;
      } else {
        const int at = Vertical(h) ? p.y : p.x;
        const bool before = at < (Vertical(h) ? th.top : th.left);
        SetPos(h, t, Stepped(t->pos, before ? -int64_t{t->page} : int64_t{t->page}));
        t->paging = true;
        Tell(h, *t, before ? TB_PAGEUP : TB_PAGEDOWN);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (t->dragging) {
        const int at = Vertical(h) ? GET_Y_LPARAM(l) : GET_X_LPARAM(l);
        // The pointer is taken as the thumb's middle; where on the thumb it was pressed is not
        // kept.
        SetPos(h, t, PosAt(h, *t, at));
        Tell(h, *t, TB_THUMBTRACK);
      }
      return 0;
    case WM_LBUTTONUP: {
      // Copied before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once, and
      // that handler clears both flags, so the closing messages would otherwise be lost.
      const bool dragging = t->dragging, paging = t->paging;
      t->dragging = t->paging = false;
      if (GetCapture() == h) ReleaseCapture();
      if (dragging) Tell(h, *t, TB_THUMBPOSITION);
      if (dragging || paging) Tell(h, *t, TB_ENDTRACK);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(l) != h) t->dragging = t->paging = false;
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    // Paint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      Paint(h, *t);
      return 0;
    default: break;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace qv::comctl
