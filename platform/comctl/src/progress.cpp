// The progress bar: range, position and step, and its painting as blocks
// (or one smooth bar) in the highlight colour on the button face.
#include <algorithm>

#include "draw.h"
#include "internal.h"

namespace qv::comctl {

namespace {

// State of one bar, made in WM_NCCREATE and freed in WM_NCDESTROY. The position is kept within
// min..max by SetPos and by the range messages. CLR_DEFAULT in either colour means that Paint
// looks up the system colour at each painting.
struct Progress {
  int min = 0, max = 100, pos = 0, step = 10;
  COLORREF bar = CLR_DEFAULT, back = CLR_DEFAULT;
};

// The position comes in as long long so that callers can add a step or delta without overflowing
// an int. A clamped result equal to the old position causes no repaint; the old position is the
// messages' return value.
int SetPos(HWND h, Progress* p, long long pos) {
  const int old = p->pos;
  p->pos = static_cast<int>(std::clamp<long long>(pos, p->min, std::max(p->min, p->max)));
  if (p->pos != old) InvalidateRect(h, nullptr, TRUE);
  return old;
}

void Paint(HWND h, const Progress& p) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT r;
  GetClientRect(h, &r);
  draw::Fill(dc, r, p.back == CLR_DEFAULT ? draw::Sys(COLOR_BTNFACE) : p.back);
  draw::ThinSunken(dc, r);
  const bool vert = GetWindowLong(h, GWL_STYLE) & PBS_VERTICAL;
  const RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  const int length = vert ? in.bottom - in.top : in.right - in.left;
  // The product is formed in 64 bits and divided last: position 50 in 0..100 over 198 pixels fills
  // 99. An empty range fills nothing and avoids a division by zero.
  const int filled = p.max > p.min
                         ? static_cast<int>(static_cast<long long>(p.pos - p.min) * length / (p.max - p.min))
                         : 0;
  const COLORREF c = p.bar == CLR_DEFAULT ? draw::Sys(COLOR_HIGHLIGHT) : p.bar;
  const bool smooth = GetWindowLong(h, GWL_STYLE) & PBS_SMOOTH;
  const int across = vert ? in.right - in.left : in.bottom - in.top;
  // A block is two thirds of the bar's thickness, so 18 pixels across give blocks of 12 with gaps
  // of 2. A smooth bar is one block of the whole length.
  const int block = smooth ? length : std::max(2, across * 2 / 3), gap = smooth ? 0 : 2;
  for (int at = 0; at < filled; at += block + gap) {
    // The last block is cut at the exact position: 30 filled pixels show as 0-12, 14-26 and 28-30.
    const int end = std::min(filled, at + block);
    const RECT b = vert ? RECT{in.left + 1, in.bottom - end, in.right - 1, in.bottom - at}
                        : RECT{in.left + at, in.top + 1, in.left + end, in.bottom - 1};
    draw::Fill(dc, b, c);
  }
  EndPaint(h, &ps);
}

}  // namespace

LRESULT ProgressProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_NCCREATE:
      Make<Progress>(h);
      return DefWindowProc(h, m, w, l);
    case WM_NCDESTROY:
      Free<Progress>(h);
      return DefWindowProc(h, m, w, l);
    default: break;
  }
  Progress* p = Get<Progress>(h);
  if (!p) return DefWindowProc(h, m, w, l);
  switch (m) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      const LRESULT old = MAKELONG(static_cast<WORD>(p->min), static_cast<WORD>(p->max));
      if (m == PBM_SETRANGE) {
        p->min = LOWORD(l);
        p->max = HIWORD(l);
      } else {
        p->min = static_cast<int>(static_cast<LONG>(w));
        p->max = static_cast<int>(static_cast<LONG>(l));
      }
      // A reversed range is swapped, since std::clamp needs its lower bound not above the upper
      // one.
      if (p->max < p->min) std::swap(p->min, p->max);
      p->pos = std::clamp(p->pos, p->min, p->max);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case PBM_GETRANGE:
      if (auto* r = reinterpret_cast<PBRANGE*>(l)) *r = PBRANGE{p->min, p->max};
      return w ? p->min : p->max;
    case PBM_SETPOS: return SetPos(h, p, static_cast<LONG>(w));
    case PBM_GETPOS: return p->pos;
    case PBM_DELTAPOS: return SetPos(h, p, static_cast<long long>(p->pos) + static_cast<LONG>(w));
    case PBM_SETSTEP: {
      const int old = p->step;
      p->step = static_cast<int>(static_cast<LONG>(w));
      return old;
    }
    case PBM_STEPIT: {
      long long next = static_cast<long long>(p->pos) + p->step;
      // Stepping past the maximum wraps around: in 0..100 a step of 10 from 95 gives 5. Landing
      // exactly on 100 stays there, and a negative step below the minimum is clamped by SetPos.
      if (p->max > p->min && next > p->max) next = p->min + (next - p->min) % (p->max - p->min);
      return SetPos(h, p, next);
    }
    case PBM_SETBARCOLOR:
    case PBM_SETBKCOLOR: {
      COLORREF& slot = m == PBM_SETBARCOLOR ? p->bar : p->back;
      const COLORREF old = slot;
      slot = static_cast<COLORREF>(l);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      Paint(h, *p);
      return 0;
    default: break;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace qv::comctl
