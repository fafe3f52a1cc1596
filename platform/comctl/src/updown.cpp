// The up-down control: its range and position, the buddy window (found at
// creation with UDS_AUTOBUDDY, aligned beside it, given the integer with
// UDS_SETBUDDYINT, subclassed for the arrow keys with UDS_ARROWKEYS), steps
// by click, key and auto-repeat, and its painting.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "draw.h"
#include "internal.h"
#include "win/ui.h"

namespace qv::comctl {

namespace {

// One timer serves both delays: setting it again under the same id replaces its interval, so the
// first tick switches from 500 to 100 ms.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstDelay = 500, kRepeatDelay = 100;

// Made at WM_NCCREATE and freed at WM_NCDESTROY. Each write to pos goes through Clamp or the bound
// checks in Step, so it stays inside the range. The initial range is inverted (lower 100, upper
// 0): an increasing step moves towards 0 and a decreasing one towards 100.
struct UpDown {
  int lower = 100, upper = 0, pos = 0;
  HWND buddy = nullptr;
  // Step takes its increment from the first entry; the whole table is kept for UDM_GETACCEL.
  std::vector<UDACCEL> accel{{0, 1}};
  int base = 10;
  int pressed = 0;  // +1 the increasing half is held, -1 the other, 0 none
};

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

// Buddies subclassed for the arrow keys: the up-down and the procedure
// that was there before.
struct Subclass {
  HWND updown;
  WNDPROC old;
};
// The map is left allocated for the life of the process, so a window procedure that runs during
// static destruction still finds it.
std::map<HWND, Subclass>& Buddies() {
  static auto* m = new std::map<HWND, Subclass>;
  return *m;
}

// The range may be inverted, and std::clamp requires its low bound not to exceed its high one, so
// the bounds are ordered first.
int Lo(const UpDown& u) { return std::min(u.lower, u.upper); }
int Hi(const UpDown& u) { return std::max(u.lower, u.upper); }
int Clamp(const UpDown& u, int v) { return std::clamp(v, Lo(u), Hi(u)); }

std::string Format(HWND h, const UpDown& u, int v) {
  char buf[32];
  if (u.base == 16) {
    // Hexadecimal shows the bit pattern without prefix or separators: -1 gives FFFFFFFF.
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(v));
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%d", v);
  const std::string s = buf;
  if (Style(h) & UDS_NOTHOUSANDS) return s;
  // A separator before every group of three digits counted from the right.
  const size_t first = s[0] == '-' ? 1 : 0;
  std::string out = s.substr(0, first);
  const size_t digits = s.size() - first;
  // For -1234567 there are 7 digits after the sign; commas go in at i = 1 and i = 4, giving
  // -1,234,567. The test on i keeps a comma from leading a number such as 123456.
  for (size_t i = 0; i < digits; ++i) {
    if (i && (digits - i) % 3 == 0) out += ',';
    out += s[first + i];
  }
  return out;
}

// The integer in the buddy's text (thousands separators and blanks around
// it allowed); false when the text is not one.
bool ReadBuddy(const UpDown& u, int* out) {
  if (!u.buddy || !IsWindow(u.buddy)) return false;
  char buf[64] = {};
  GetWindowText(u.buddy, buf, sizeof buf);
  std::string s;
  // Commas and blanks are dropped wherever they stand, so "1,234" is parsed as 1234 and the
  // grouping is not checked.
  for (const char* p = buf; *p; ++p)
    if (*p != ',' && *p != ' ') s += *p;
  if (s.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, u.base == 16 ? 16 : 10);
  // The parse must reach the terminator, so "12a" fails in base 10. On failure *out is untouched,
  // and callers keep their old position.
  if (!end || *end || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

void WriteBuddy(HWND h, const UpDown& u) {
  if ((Style(h) & UDS_SETBUDDYINT) && u.buddy && IsWindow(u.buddy))
    SetWindowText(u.buddy, Format(h, u, u.pos).c_str());
}

void ScrollParent(HWND h, const UpDown& u, int code) {
  HWND parent = GetParent(h);
  if (!parent) return;
  const UINT msg = (Style(h) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
  // The position travels in a 16-bit word: 70000 arrives as 4464. UDM_GETPOS32 returns the full
  // value.
  SendMessage(parent, msg, MAKEWPARAM(code, static_cast<WORD>(u.pos)), reinterpret_cast<LPARAM>(h));
}

// One step: +1 towards the upper bound, -1 away from it.
void Step(HWND h, int dir) {
  UpDown* u = Get<UpDown>(h);
  if (!u || !IsWindowEnabled(h)) return;
  // Text typed since the last step counts: with 42 in the buddy the step starts from 42.
  // Unreadable text leaves the stored position as the start.
  if (Style(h) & UDS_SETBUDDYINT) {
    int v = 0;
    if (ReadBuddy(*u, &v)) u->pos = Clamp(*u, v);
  }
  // nInc is unsigned; capped at INT_MAX it stays positive after the cast, and its negation fits in
  // an int too.
  const int inc = static_cast<int>(std::min<UINT>(u->accel.empty() ? 1u : u->accel[0].nInc, 0x7FFFFFFFu));
  const int delta = dir * inc;
  NMUPDOWN nm{};
  nm.iPos = u->pos;
  nm.iDelta = delta;
  // A non-zero answer from the parent cancels the step, though a position just read from the buddy
  // is kept.
  if (SendNotify(h, &nm.hdr, UDN_DELTAPOS)) return;
  u = Get<UpDown>(h);  // the parent may have destroyed it
  if (!u) return;
  // The sum is taken in 64 bits because a position near INT_MAX plus the increment would overflow
  // an int. With an inverted range the sign flips: from 50 in 100..0, a step of +1 gives 49.
  const long long moved = static_cast<long long>(u->pos) + (u->upper >= u->lower ? delta : -delta);
  int next;
  // Wrapping lands exactly on the other bound, whatever the overshoot: in 0..10, 9 plus 5 becomes
  // 0 with UDS_WRAP and 10 without.
  if (moved > Hi(*u))
    next = (Style(h) & UDS_WRAP) ? Lo(*u) : Hi(*u);
  else if (moved < Lo(*u))
    next = (Style(h) & UDS_WRAP) ? Hi(*u) : Lo(*u);
  else
    next = static_cast<int>(moved);
  // At a bound without wrapping nothing changes, so the buddy's text is not rewritten and the
  // parent gets no scroll message.
  if (next == u->pos) return;
  u->pos = next;
  WriteBuddy(h, *u);
  ScrollParent(h, *u, SB_THUMBPOSITION);
}

LRESULT BuddyProc(HWND b, UINT m, WPARAM w, LPARAM l) {
  auto it = Buddies().find(b);
  if (it == Buddies().end()) return DefWindowProc(b, m, w, l);
  // Copied, because Step can run code that changes the map and the erase below removes the entry,
  // while sc.old is still needed for the final call.
  const Subclass sc = it->second;
  if (m == WM_KEYDOWN && sc.updown && IsWindow(sc.updown)) {
    const bool horz = Style(sc.updown) & UDS_HORZ;
    const int up = horz ? VK_RIGHT : VK_UP, down = horz ? VK_LEFT : VK_DOWN;
    // The arrow is consumed even when the position cannot move, so an edit buddy does not move its
    // caret as well.
    if (static_cast<int>(w) == up || static_cast<int>(w) == down) {
      Step(sc.updown, static_cast<int>(w) == up ? 1 : -1);
      return 0;
    }
  }
  // The entry goes with the window, so a later window given the same handle value is not taken for
  // this one. The old procedure still receives the message below.
  if (m == WM_NCDESTROY) {
    if (GetWindowLongPtr(b, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&BuddyProc))
      SetWindowLongPtr(b, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sc.old));
    Buddies().erase(b);
  }
  return CallWindowProc(sc.old, b, m, w, l);
}

void Unhook(HWND h, HWND buddy) {
  auto it = Buddies().find(buddy);
  // Another up-down may have taken this buddy over since; its hook must stay.
  if (it == Buddies().end() || it->second.updown != h) return;
  // The old procedure goes back only while BuddyProc is the outermost one. Otherwise restoring it
  // would cut out the later subclass, which still calls BuddyProc and so needs the entry.
  if (IsWindow(buddy) && GetWindowLongPtr(buddy, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&BuddyProc)) {
    SetWindowLongPtr(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.old));
    Buddies().erase(it);
  } else {
    it->second.updown = nullptr;  // subclassed again after us: pass everything on
  }
}

// Places the up-down inside the buddy's right (left) edge and narrows the
// buddy by its width.
void Align(HWND h, HWND buddy) {
  const DWORD st = Style(h);
  if (!(st & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
  HWND parent = GetParent(h);
  RECT b, me;
  GetWindowRect(buddy, &b);
  GetWindowRect(h, &me);
  // SetWindowPos places a child in its parent's client coordinates, while GetWindowRect gives
  // screen ones.
  POINT tl{b.left, b.top};
  ScreenToClient(parent, &tl);
  const int uw = me.right - me.left, bw = b.right - b.left, bh = b.bottom - b.top;
  // A buddy 100 wide at x = 10 and an up-down 16 wide give nbw = 84. Right alignment puts the
  // up-down at 94; left alignment puts it at 10 and the buddy at 26.
  const int nbw = std::max(0, bw - uw);
  if (st & UDS_ALIGNRIGHT) {
    SetWindowPos(buddy, nullptr, 0, 0, nbw, bh, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(h, nullptr, tl.x + nbw, tl.y, uw, bh, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(buddy, nullptr, tl.x + uw, tl.y, nbw, bh, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(h, nullptr, tl.x, tl.y, uw, bh, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

HWND SetBuddy(HWND h, UpDown* u, HWND buddy) {
  HWND old = u->buddy;
  // The old buddy is released first, so setting the same one again restores its procedure before
  // hooking it anew.
  if (old) Unhook(h, old);
  u->buddy = (buddy && IsWindow(buddy) && buddy != h) ? buddy : nullptr;
  if (!u->buddy) return old;
  Align(h, u->buddy);
  // A buddy that already has an entry is only pointed at this up-down. Hooking it twice could
  // record BuddyProc as its own predecessor, and CallWindowProc would then recurse without end.
  if ((Style(h) & UDS_ARROWKEYS) && !Buddies().count(u->buddy)) {
    auto old_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(u->buddy, GWLP_WNDPROC));
    // Recorded before the procedure is swapped, so BuddyProc finds its entry from the first
    // message on.
    Buddies()[u->buddy] = Subclass{h, old_proc};
    SetWindowLongPtr(u->buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
  } else if (Buddies().count(u->buddy)) {
    Buddies()[u->buddy].updown = h;
  }
  return old;
}

// +1 for a point on the increasing half (top, or right with UDS_HORZ).
int HalfAt(HWND h, int x, int y) {
  // The split must match the one in Paint. An odd pixel goes to the right or lower half: at width
  // 17, x from 0 to 7 is the decreasing half and 8 to 16 the increasing one.
  RECT r;
  GetClientRect(h, &r);
  if (Style(h) & UDS_HORZ) return x >= r.right / 2 ? 1 : -1;
  return y < r.bottom / 2 ? 1 : -1;
}

void Paint(HWND h, const UpDown& u) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT r;
  GetClientRect(h, &r);
  const bool horz = Style(h) & UDS_HORZ;
  RECT inc = r, dec = r;
  if (horz) {
    inc.left = dec.right = r.right / 2;
  } else {
    inc.bottom = dec.top = r.bottom / 2;
  }
  const UINT disabled = IsWindowEnabled(h) ? 0u : DFCS_INACTIVE;
  for (int half : {1, -1}) {
    RECT b = half > 0 ? inc : dec;
    const UINT arrow = horz ? (half > 0 ? DFCS_SCROLLRIGHT : DFCS_SCROLLLEFT) : (half > 0 ? DFCS_SCROLLUP : DFCS_SCROLLDOWN);
    DrawFrameControl(dc, &b, DFC_SCROLL, arrow | disabled | (u.pressed == half ? DFCS_PUSHED : 0u));
  }
  EndPaint(h, &ps);
}

}  // namespace

LRESULT UpDownProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_NCCREATE:
      Make<UpDown>(h);
      return DefWindowProc(h, m, w, l);
    case WM_NCDESTROY:
      // Unhooking needs the state, so it comes before Free; afterwards BuddyProc no longer steps
      // this window.
      if (UpDown* u = Get<UpDown>(h); u && u->buddy) Unhook(h, u->buddy);
      Free<UpDown>(h);
      return DefWindowProc(h, m, w, l);
    default: break;
  }
  UpDown* u = Get<UpDown>(h);
  // Messages can arrive before WM_NCCREATE has made the state.
  if (!u) return DefWindowProc(h, m, w, l);
  switch (m) {
    case WM_CREATE:
      if (Style(h) & UDS_AUTOBUDDY) SetBuddy(h, u, GetWindow(h, GW_HWNDPREV));
      return 0;
    case UDM_SETRANGE:
      // The casts to SHORT restore the sign: a word of 0xFFFF is -1. The upper bound is in the low
      // word here, whereas UDM_SETRANGE32 takes the lower bound first.
      u->upper = static_cast<SHORT>(LOWORD(l));
      u->lower = static_cast<SHORT>(HIWORD(l));
      u->pos = Clamp(*u, u->pos);
      return 0;
    case UDM_GETRANGE: return MAKELONG(static_cast<WORD>(u->upper), static_cast<WORD>(u->lower));
    case UDM_SETRANGE32:
      u->lower = static_cast<int>(static_cast<LONG>(w));
      u->upper = static_cast<int>(static_cast<LONG>(l));
      u->pos = Clamp(*u, u->pos);
      return 0;
    case UDM_GETRANGE32:
      if (w) *reinterpret_cast<int*>(w) = u->lower;
      if (l) *reinterpret_cast<int*>(l) = u->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int old = u->pos;
      u->pos = Clamp(*u, m == UDM_SETPOS ? static_cast<SHORT>(LOWORD(l)) : static_cast<int>(static_cast<LONG>(l)));
      WriteBuddy(h, *u);
      return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
      bool error = false;
      // Reading the position also adopts the buddy's text. A number outside the range is clamped
      // without an error; the error flag means no live buddy or no readable integer.
      if (Style(h) & UDS_SETBUDDYINT) {
        int v = 0;
        if (ReadBuddy(*u, &v))
          u->pos = Clamp(*u, v);
        else
          error = true;
      }
      if (m == UDM_GETPOS32) {
        if (l) *reinterpret_cast<BOOL*>(l) = error;
        return u->pos;
      }
      return MAKELONG(static_cast<WORD>(u->pos), error ? 1 : 0);
    }
    case UDM_SETBUDDY: return reinterpret_cast<LRESULT>(SetBuddy(h, u, reinterpret_cast<HWND>(w)));
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(u->buddy && IsWindow(u->buddy) ? u->buddy : nullptr);
    case UDM_SETACCEL: {
      auto* a = reinterpret_cast<const UDACCEL*>(l);
      // Refusing an empty table keeps at least one entry for Step. The entries are copied, so the
      // caller's array need not outlive the call.
      if (!a || w == 0 || w > 64) return FALSE;
      u->accel.assign(a, a + w);
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* a = reinterpret_cast<UDACCEL*>(l);
      const size_t n = std::min<size_t>(w, u->accel.size());
      if (a)
        for (size_t i = 0; i < n; ++i) a[i] = u->accel[i];
      // The full count is returned even when fewer entries were copied, so a caller can ask for
      // the size first.
      return static_cast<LRESULT>(u->accel.size());
    }
    case UDM_SETBASE: {
      if (w != 10 && w != 16) return 0;
      const int old = u->base;
      u->base = static_cast<int>(w);
      return old;
    }
    case UDM_GETBASE: return u->base;
    case WM_LBUTTONDOWN: {
      if (!IsWindowEnabled(h)) return 0;
      const int half = HalfAt(h, GET_X_LPARAM(l), GET_Y_LPARAM(l));
      // With the capture held, the button's release reaches this window even outside its bounds.
      SetCapture(h);
      u->pressed = half;
      InvalidateRect(h, nullptr, FALSE);
      Step(h, half);
      // Step calls out to the parent, which may destroy the window or take the capture. The state
      // is fetched again, and the timer starts only if the half is still held.
      if ((u = Get<UpDown>(h)) != nullptr && u->pressed) SetTimer(h, kRepeatTimer, kFirstDelay, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (w == kRepeatTimer && u->pressed) {
        SetTimer(h, kRepeatTimer, kRepeatDelay, nullptr);
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(h, &p);
        RECT r;
        GetClientRect(h, &r);
        // Off the held half the timer keeps running without stepping, so the repeat resumes when
        // the pointer returns.
        if (PtInRect(&r, p) && HalfAt(h, p.x, p.y) == u->pressed) Step(h, u->pressed);
      }
      return 0;
    case WM_LBUTTONUP:
      if (!u->pressed) return 0;
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler then
      // finds nothing held.
      u->pressed = 0;
      KillTimer(h, kRepeatTimer);
      if (GetCapture() == h) ReleaseCapture();
      InvalidateRect(h, nullptr, FALSE);
      ScrollParent(h, *u, SB_ENDSCROLL);
      return 0;
    case WM_CAPTURECHANGED:
      if (u->pressed && reinterpret_cast<HWND>(l) != h) {
        u->pressed = 0;
        KillTimer(h, kRepeatTimer);
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
      if (!(Style(h) & UDS_ARROWKEYS)) return 0;
      const bool horz = Style(h) & UDS_HORZ;
      // Step may free the state, so u is not read after it.
      if (static_cast<int>(w) == (horz ? VK_RIGHT : VK_UP)) Step(h, 1);
      if (static_cast<int>(w) == (horz ? VK_LEFT : VK_DOWN)) Step(h, -1);
      return 0;
    }
    case WM_ENABLE:
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    // The two halves cover the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      Paint(h, *u);
      return 0;
    default: break;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace qv::comctl
