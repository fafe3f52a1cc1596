// Scroll bars: the "ScrollBar" control and the scroll bars of windows with
// WS_HSCROLL/WS_VSCROLL, their range, page and position, and the SB_ codes
// a scroll-bar control sends its parent (repeated while an arrow or the
// track stays pressed).
#include <algorithm>
#include <cctype>
#include <map>

#include "ctl_internal.h"

namespace qv::win::ctl {

namespace {

struct Bar {
  int min = 0, max = 100;
  UINT page = 0;
  int pos = 0;
  int track = 0;
  bool tracking = false;
  // The pointer: the part pressed (SB_ code, -1 none); for the thumb, where
  // along the bar it was taken and where the thumb then began.
  int pressed = -1;
  int grab = 0, grab_thumb = 0;
  POINT pointer{0, 0};  // where the pointer was last seen while pressed
};

// A held arrow or track part repeats its code: first this long after the
// press, then at the shorter interval, while the pointer stays on it (for
// the track, until the thumb reaches the pointer).
constexpr UINT_PTR kRepeatTimer = 0x5C01;
constexpr UINT kFirstRepeat = 200, kRepeatEvery = 50;

struct WindowBars {
  Bar bars[2];
};

// The scroll bars of ordinary windows, by window; records of windows that
// are gone are dropped as new ones are made.
std::map<HWND, WindowBars>& Windows() {
  static auto* m = new std::map<HWND, WindowBars>;
  return *m;
}

Bar* Find(HWND h, int which, bool make) {
  if (!IsWindow(h)) return nullptr;
  if (which == SB_CTL) {
    char name[16] = {};
    GetClassName(h, name, sizeof name);
    std::string n = name;
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n != "scrollbar") return nullptr;
    return Get<Bar>(h);
  }
  if (which != SB_HORZ && which != SB_VERT) return nullptr;
  auto& m = Windows();
  auto it = m.find(h);
  if (it == m.end()) {
    if (!make) {
      static Bar standard;
      standard = Bar{};
      standard.max = 0;  // a window's bar starts with the range 0 to 0
      return &standard;
    }
    for (auto j = m.begin(); j != m.end();) j = IsWindow(j->first) ? std::next(j) : m.erase(j);
    it = m.emplace(h, WindowBars{}).first;
    it->second.bars[0].max = it->second.bars[1].max = 0;
  }
  return &it->second.bars[which];
}

int Clamp(const Bar& b, int pos) {
  int top = b.max - std::max(0, static_cast<int>(b.page) - 1);
  return std::clamp(pos, b.min, std::max(b.min, top));
}

void Apply(Bar* b, const SCROLLINFO& si) {
  if (si.fMask & SIF_RANGE) {
    b->min = si.nMin;
    b->max = std::max(si.nMin, si.nMax);
  }
  if (si.fMask & SIF_PAGE) {
    int span = b->max - b->min + 1;
    b->page = static_cast<UINT>(std::min<long long>(si.nPage, span));
  }
  if (si.fMask & SIF_POS) b->pos = si.nPos;
  b->pos = Clamp(*b, b->pos);
}

SCROLLINFO Info(const Bar& b) {
  return SCROLLINFO{sizeof(SCROLLINFO), SIF_ALL, b.min, b.max, b.page, b.pos, b.track};
}

// Where a bar lies and whom it tells: a scroll-bar control fills its client
// area and tells its parent (naming itself); a window's own bar lies beside
// its client area (here in screen coordinates) and tells the window.
struct Place {
  RECT rect;
  bool vert;
  HWND to;
  LPARAM from;
};

Place PlaceOf(HWND h, int which) {
  if (which == SB_CTL) {
    RECT r;
    GetClientRect(h, &r);
    return Place{r, (GetWindowLong(h, GWL_STYLE) & SBS_VERT) != 0, GetParent(h), reinterpret_cast<LPARAM>(h)};
  }
  RECT c;
  GetClientRect(h, &c);
  POINT o{0, 0};
  ClientToScreen(h, &o);
  OffsetRect(&c, o.x, o.y);
  if (which == SB_VERT) return Place{RECT{c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom}, true, h, 0};
  return Place{RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)}, false, h, 0};
}

// A window's bars repeat from a timer of their own (one per bar), so that
// the window's procedure never sees it.
constexpr UINT_PTR kWindowRepeatTimer = 0x5C10;
void CALLBACK WindowBarRepeat(HWND h, UINT, UINT_PTR id, DWORD);

void StartRepeat(HWND h, int which, UINT ms) {
  if (which == SB_CTL) SetTimer(h, kRepeatTimer, ms, nullptr);
  else SetTimer(h, kWindowRepeatTimer + static_cast<UINT_PTR>(which), ms, WindowBarRepeat);
}
void StopRepeat(HWND h, int which) {
  KillTimer(h, which == SB_CTL ? kRepeatTimer : kWindowRepeatTimer + static_cast<UINT_PTR>(which));
}

// The pointer on a bar (p in the place's coordinates): a press on an arrow
// or the track sends its SB_ code, one on the thumb drags it (SB_THUMBTRACK
// with the tracking position on each move); the release ends a drag with
// SB_THUMBPOSITION, and every press with SB_ENDSCROLL.
void Mouse(HWND h, int which, Bar* b, UINT m, POINT p) {
  const Place place = PlaceOf(h, which);
  const bool vert = place.vert;
  const UINT msg = vert ? WM_VSCROLL : WM_HSCROLL;
  auto send = [&](int code, int pos) { SendMessage(place.to, msg, MAKEWPARAM(code, pos & 0xFFFF), place.from); };
  const RECT& r = place.rect;
  const int along = vert ? p.y : p.x;
  if (m == WM_LBUTTONDOWN) {
    const int hit = ScrollBarHit(r, vert, Info(*b), p);
    if (hit < 0 || !IsWindowEnabled(h)) return;
    b->pressed = hit;
    b->pointer = p;
    SetCapture(h);
    if (hit == SB_THUMBTRACK) {
      const ScrollBarParts parts = ScrollBarLayout(r, vert, Info(*b));
      b->grab = along;
      b->grab_thumb = vert ? parts.thumb.top : parts.thumb.left;
      b->tracking = true;
      b->track = b->pos;
      return;
    }
    send(hit, 0);
    StartRepeat(h, which, kFirstRepeat);
    return;
  }
  if (b->pressed < 0) return;
  if (m == WM_TIMER) {
    if (b->pressed == SB_THUMBTRACK) return;
    if (ScrollBarHit(r, vert, Info(*b), b->pointer) == b->pressed) send(b->pressed, 0);
    StartRepeat(h, which, kRepeatEvery);
    return;
  }
  b->pointer = p;
  if (m == WM_MOUSEMOVE) {
    if (b->pressed != SB_THUMBTRACK) return;
    const ScrollBarParts parts = ScrollBarLayout(r, vert, Info(*b));
    const int start = vert ? parts.page_up.top : parts.page_up.left;
    const int end = vert ? parts.page_down.bottom : parts.page_down.right;
    const int thumb = vert ? parts.thumb.bottom - parts.thumb.top : parts.thumb.right - parts.thumb.left;
    const int room = end - start - thumb;
    const long long scrollable = static_cast<long long>(b->max) - b->min + 1 - std::max<long long>(b->page, 1) + 1;
    const int at = std::clamp(b->grab_thumb + (along - b->grab), start, start + std::max(room, 0));
    const int pos = room > 0 ? b->min + static_cast<int>((static_cast<long long>(at - start) * (scrollable - 1) + room / 2) / room) : b->min;
    if (pos != b->track) {
      b->track = Clamp(*b, pos);
      send(SB_THUMBTRACK, b->track);
    }
    return;
  }
  // WM_LBUTTONUP
  const int pressed = b->pressed;
  b->pressed = -1;
  StopRepeat(h, which);
  if (GetCapture() == h) ReleaseCapture();
  if (pressed == SB_THUMBTRACK) {
    send(SB_THUMBPOSITION, b->track);
    b->tracking = false;
  }
  send(SB_ENDSCROLL, 0);
}

// The bar of a window that the pointer holds (SB_VERT, SB_HORZ), or -1.
int HeldWindowBar(HWND h) {
  auto it = Windows().find(h);
  if (it == Windows().end() || GetCapture() != h) return -1;
  for (int which : {SB_HORZ, SB_VERT})
    if (it->second.bars[which].pressed >= 0) return which;
  return -1;
}

void EndWindowBarPress(HWND h) {
  auto it = Windows().find(h);
  if (it == Windows().end()) return;
  for (int which : {SB_HORZ, SB_VERT}) {
    Bar& b = it->second.bars[which];
    if (b.pressed < 0) continue;
    b.pressed = -1;
    b.tracking = false;
    StopRepeat(h, which);
  }
}

void CALLBACK WindowBarRepeat(HWND h, UINT, UINT_PTR id, DWORD) {
  const int which = static_cast<int>(id - kWindowRepeatTimer);
  if (HeldWindowBar(h) != which) {
    // The capture went elsewhere: the press is over.
    EndWindowBarPress(h);
    return;
  }
  Bar& b = Windows()[h].bars[which];
  Mouse(h, which, &b, WM_TIMER, b.pointer);
}

}  // namespace

LRESULT ScrollBarProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_NCCREATE:
      Make<Bar>(h);
      return DefWindowProc(h, m, w, l);
    case WM_NCDESTROY:
      Free<Bar>(h);
      return DefWindowProc(h, m, w, l);
    default: break;
  }
  Bar* b = Get<Bar>(h);
  if (!b) return DefWindowProc(h, m, w, l);
  switch (m) {
    case SBM_SETPOS: {
      int old = b->pos;
      b->pos = Clamp(*b, static_cast<int>(w));
      if (l) InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case SBM_GETPOS: return b->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      SCROLLINFO si{sizeof si, SIF_RANGE, static_cast<int>(w), static_cast<int>(l), 0, 0, 0};
      int old = b->pos;
      Apply(b, si);
      if (m == SBM_SETRANGEREDRAW) InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case SBM_GETRANGE:
      if (w) *reinterpret_cast<int*>(w) = b->min;
      if (l) *reinterpret_cast<int*>(l) = b->max;
      return 0;
    case SBM_SETSCROLLINFO: {
      auto* si = reinterpret_cast<const SCROLLINFO*>(l);
      if (si) Apply(b, *si);
      if (w) InvalidateRect(h, nullptr, TRUE);
      return b->pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(l);
      if (!si) return FALSE;
      if (si->fMask & SIF_RANGE) {
        si->nMin = b->min;
        si->nMax = b->max;
      }
      if (si->fMask & SIF_PAGE) si->nPage = b->page;
      if (si->fMask & SIF_POS) si->nPos = b->pos;
      if (si->fMask & SIF_TRACKPOS) si->nTrackPos = b->tracking ? b->track : b->pos;
      return TRUE;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      Mouse(h, SB_CTL, b, m, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      return 0;
    case WM_TIMER:
      if (w != kRepeatTimer) break;
      Mouse(h, SB_CTL, b, m, b->pointer);
      return 0;
    case WM_CAPTURECHANGED:
      if (b->pressed >= 0 && reinterpret_cast<HWND>(l) != h) {
        b->pressed = -1;
        b->tracking = false;
        KillTimer(h, kRepeatTimer);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      SCROLLINFO si{sizeof si, SIF_ALL, b->min, b->max, b->page, b->tracking ? b->track : b->pos, b->track};
      PaintScrollBar(dc, r, (GetWindowLong(h, GWL_STYLE) & SBS_VERT) != 0, si, IsWindowEnabled(h) != FALSE);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_KEYDOWN: {
      const bool vert = (GetWindowLong(h, GWL_STYLE) & SBS_VERT) != 0;
      int code = -1;
      switch (w) {
        case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
      }
      if (code < 0) return 0;
      HWND parent = GetParent(h);
      UINT msg = vert ? WM_VSCROLL : WM_HSCROLL;
      SendMessage(parent, msg, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(h));
      SendMessage(parent, msg, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(h));
      return 0;
    }
    default: break;
  }
  return DefWindowProc(h, m, w, l);
}

int TrackedWindowBar(HWND h) {
  const int which = HeldWindowBar(h);
  return which == SB_VERT ? HTVSCROLL : which == SB_HORZ ? HTHSCROLL : 0;
}

void WindowBarMouse(HWND h, UINT message, WPARAM hit, POINT screen) {
  if (message == WM_NCLBUTTONDOWN) {
    if (hit != HTVSCROLL && hit != HTHSCROLL) return;
    const int which = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
    if (Bar* b = Find(h, which, true)) Mouse(h, which, b, WM_LBUTTONDOWN, screen);
    return;
  }
  const int which = HeldWindowBar(h);
  if (which < 0) return;
  Mouse(h, which, &Windows()[h].bars[which], message == WM_NCMOUSEMOVE ? WM_MOUSEMOVE : WM_LBUTTONUP, screen);
}

void WindowBarCaptureLost(HWND h, HWND to) {
  if (to != h) EndWindowBarPress(h);
}

}  // namespace qv::win::ctl

namespace qv::win {

// Drags the thumb of a scroll-bar control to pos: SB_THUMBTRACK for each
// step with the tracking position, then SB_THUMBPOSITION and SB_ENDSCROLL,
// as a user dragging it would.
void TrackScrollThumb(HWND bar, const std::vector<int>& steps) {
  using namespace ctl;
  Bar* b = Find(bar, SB_CTL, false);
  if (!b || steps.empty()) return;
  HWND parent = GetParent(bar);
  UINT msg = (GetWindowLong(bar, GWL_STYLE) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  b->tracking = true;
  for (int p : steps) {
    b->track = Clamp(*b, p);
    SendMessage(parent, msg, MAKEWPARAM(SB_THUMBTRACK, b->track & 0xFFFF), reinterpret_cast<LPARAM>(bar));
  }
  SendMessage(parent, msg, MAKEWPARAM(SB_THUMBPOSITION, b->track & 0xFFFF), reinterpret_cast<LPARAM>(bar));
  b->tracking = false;
  SendMessage(parent, msg, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(bar));
}

}  // namespace qv::win

using namespace qv::win::ctl;

int SetScrollInfo(HWND h, int which, const SCROLLINFO* info, BOOL redraw) {
  if (!info) return 0;
  if (which == SB_CTL) return static_cast<int>(SendMessage(h, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  Bar* b = Find(h, which, true);
  if (!b) return 0;
  Apply(b, *info);
  if (redraw) InvalidateRect(h, nullptr, TRUE);
  return b->pos;
}

BOOL GetScrollInfo(HWND h, int which, SCROLLINFO* info) {
  if (!info) return FALSE;
  if (which == SB_CTL) return static_cast<BOOL>(SendMessage(h, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  Bar* b = Find(h, which, false);
  if (!b) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = b->min;
    info->nMax = b->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = b->page;
  if (info->fMask & SIF_POS) info->nPos = b->pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b->tracking ? b->track : b->pos;
  return TRUE;
}

int SetScrollPos(HWND h, int which, int pos, BOOL redraw) {
  SCROLLINFO old{sizeof old, SIF_POS, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(h, which, &old)) return 0;
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(h, which, &si, redraw);
  return old.nPos;
}

int GetScrollPos(HWND h, int which) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(h, which, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND h, int which, int min, int max, BOOL redraw) {
  SCROLLINFO si{sizeof si, SIF_RANGE, min, max, 0, 0, 0};
  if (which != SB_CTL && !Find(h, which, true)) return FALSE;
  SetScrollInfo(h, which, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND h, int which, int* min, int* max) {
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(h, which, &si)) return FALSE;
  if (min) *min = si.nMin;
  if (max) *max = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND h, int which, BOOL show) {
  if (!IsWindow(h)) return FALSE;
  if (which == SB_CTL) return ShowWindow(h, show ? SW_SHOW : SW_HIDE), TRUE;
  DWORD bits = which == SB_HORZ ? WS_HSCROLL : which == SB_VERT ? WS_VSCROLL : (WS_HSCROLL | WS_VSCROLL);
  LONG st = GetWindowLong(h, GWL_STYLE);
  SetWindowLong(h, GWL_STYLE, show ? (st | static_cast<LONG>(bits)) : (st & ~static_cast<LONG>(bits)));
  return TRUE;
}
