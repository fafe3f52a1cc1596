// The default window procedure and WinHelp.
#include <algorithm>
#include <cstring>

#include "ctl_internal.h"
#include "wnd_internal.h"
#include "win/menu.h"
#include "win/metrics.h"
#include "win/ui.h"

using namespace qv::win::detail;

namespace {

// Gives a window the behaviour it has when its own procedure leaves a message unhandled, and
// records WinHelp requests. HitTest sorts a screen point into client area, caption, border or
// scroll bar; the code comes back in WM_SETCURSOR, where CursorFor turns non-client hits into a
// cursor, and in the non-client mouse messages, which go to the scroll bar code. State lives in
// the Wnd that Find returns, and changes to text or icon are passed on through Tell. Messages sent
// from here can run handlers that destroy the window, so it must be looked up again before further
// use.
LRESULT HitTest(Wnd& w, POINT screen) {
  RECT wr;
  GetWindowRect(w.handle, &wr);
  if (!PtInRect(&wr, screen)) return HTNOWHERE;
  const POINT o = ClientOrigin(w);
  RECT cr{o.x, o.y, o.x + (w.client.right - w.client.left), o.y + (w.client.bottom - w.client.top)};
  if (PtInRect(&cr, screen)) return HTCLIENT;
  if ((w.style & WS_CAPTION) == WS_CAPTION && screen.y < cr.top && screen.y >= cr.top - GetSystemMetrics(SM_CYCAPTION) &&
      screen.x >= cr.left && screen.x < cr.right)
    return HTCAPTION;
  if (w.style & WS_THICKFRAME) {
    const bool left = screen.x < cr.left, right = screen.x >= cr.right;
    const bool top = screen.y < cr.top, bottom = screen.y >= cr.bottom;
    if (top && left) return HTTOPLEFT;
    if (top && right) return HTTOPRIGHT;
    if (bottom && left) return HTBOTTOMLEFT;
    if (bottom && right) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  if ((w.style & WS_VSCROLL) && screen.x >= cr.right) return HTVSCROLL;
  if ((w.style & WS_HSCROLL) && screen.y >= cr.bottom) return HTHSCROLL;
  return HTBORDER;
}

// Opposite corners share a diagonal cursor and opposite edges a straight one. The default arm
// gives the arrow to the other codes, such as the caption and scroll bars.
LPCSTR CursorFor(LRESULT hit) {
  switch (hit) {
    case HTLEFT: case HTRIGHT: return IDC_SIZEWE;
    case HTTOP: case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT: case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT: case HTBOTTOMLEFT: return IDC_SIZENESW;
    default: return IDC_ARROW;
  }
}

}  // namespace

LRESULT DefWindowProc(HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
  Wnd* w = Find(h);
  if (!w || w == Desktop()) return 0;
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lparam);
      // An integer resource id can travel in the name pointer, so it is filtered out before the
      // name is read as a string.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_NCCALCSIZE:
      if (lparam) {
        // wParam TRUE passes NCCALCSIZE_PARAMS, whose first rectangle is the window's.
        RECT* r = wparam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0] : reinterpret_cast<RECT*>(lparam);
        // The rectangle is changed in place: it enters as the window's and leaves as the client
        // area. The menu bar then takes its height off the top, clamped at the bottom edge so a
        // very low window gets an empty client area, not an inverted one.
        Frame(w->style, w->ex_style, r);
        // A top-level window's menu bar lies above its client area.
        if (!(w->style & WS_CHILD) && w->id && IsMenu(reinterpret_cast<HMENU>(w->id)))
          r->top = std::min(r->bottom, r->top + GetSystemMetrics(SM_CYMENU));
      }
      return 0;
    case WM_NCHITTEST: return HitTest(*w, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONUP:
      // A double click is passed on as a plain press, so the second of two quick clicks works the
      // bar like the first.
      qv::win::ctl::WindowBarMouse(h, message == WM_NCLBUTTONDBLCLK ? WM_NCLBUTTONDOWN : message, wparam,
                                   POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      return 0;
    case WM_CAPTURECHANGED:
      qv::win::ctl::WindowBarCaptureLost(h, reinterpret_cast<HWND>(lparam));
      return 0;
    case WM_SETTEXT:
      w->text = lparam ? reinterpret_cast<LPCSTR>(lparam) : "";
      Tell(h, qv::win::PeerChange::Text);
      return TRUE;
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPSTR>(lparam);
      if (!out || wparam == 0) return 0;
      // The size in wParam counts the terminator: with wParam 5 and the text "Window", "Wind" is
      // copied and 4 returned. Zero has to be turned away first, because subtracting 1 from it
      // would wrap to a huge count.
      const size_t n = std::min(w->text.size(), static_cast<size_t>(wparam) - 1);
      std::memcpy(out, w->text.data(), n);
      out[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = w->cls ? w->cls->background : nullptr;
      qv::win::WindowSurface* s = Surface();
      // Returning 0 reports that the background was not erased; 1 is returned only after the fill.
      if (!brush || !wparam || !s) return 0;
      RECT all{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
      s->Fill(reinterpret_cast<HDC>(wparam), all, brush);
      return 1;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
      if (!pos) return 0;
      // The rectangle is copied because the WM_SIZE handler may destroy the window, after which w
      // must not be read. WM_MOVE is skipped in that case, and otherwise carries the position held
      // here.
      const RECT c = w->client;
      if (!(pos->flags & SWP_NOSIZE))
        Deliver(h, WM_SIZE, IsZoomed(h) ? SIZE_MAXIMIZED : IsIconic(h) ? SIZE_MINIMIZED : SIZE_RESTORED,
                MAKELPARAM(c.right - c.left, c.bottom - c.top));
      if (!(pos->flags & SWP_NOMOVE) && Find(h)) Deliver(h, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE && !IsIconic(h)) {
        HWND f = GetFocus();
        // Focus already on the window or one of its descendants stays put, so activation doesn't
        // take it from a child control.
        if (f != h && !IsChild(h, f)) SetFocus(h);
      }
      return 0;
    case WM_NCACTIVATE: return TRUE;
    case WM_MOUSEACTIVATE:
      if ((w->style & WS_CHILD) && Find(w->parent) != Desktop()) {
        // The parent is asked first, and a nonzero answer from it replaces the default of
        // activating.
        LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wparam, lparam);
        if (r) return r;
      }
      return 1;  // MA_ACTIVATE
    case WM_CLOSE: DestroyWindow(h); return 0;
    case WM_SETCURSOR: {
      if ((w->style & WS_CHILD) && Find(w->parent) != Desktop()) {
        if (SendMessage(w->parent, WM_SETCURSOR, wparam, lparam)) return TRUE;
        // The parent's handler may have destroyed this window, so the pointer is fetched again
        // before its class is read.
        if (!(w = Find(h))) return FALSE;
      }
      // Hit codes can be negative, and the sign has to be restored from the 16-bit half: 0xFFFE
      // becomes -2, which is HTERROR.
      const LRESULT hit = static_cast<SHORT>(LOWORD(lparam));
      if (hit == HTCLIENT) {
        if (w->cls && w->cls->cursor) {
          SetCursor(w->cls->cursor);
          return TRUE;
        }
        return FALSE;
      }
      if (hit == HTERROR) return FALSE;
      SetCursor(LoadCursor(nullptr, CursorFor(hit)));
      return TRUE;
    }
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wparam);
      if (LOWORD(lparam)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_SETICON: {
      // Any wParam other than ICON_SMALL selects the big icon. The previous handle is returned and
      // not destroyed here.
      HICON& slot = wparam == ICON_SMALL ? w->icon_small : w->icon_big;
      HICON old = slot;
      slot = reinterpret_cast<HICON>(lparam);
      if (old != slot) Tell(h, qv::win::PeerChange::Icon);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(wparam == ICON_SMALL ? w->icon_small : w->icon_big);
    case WM_QUERYDRAGICON: return reinterpret_cast<LRESULT>(w->cls ? w->cls->icon : nullptr);
    case WM_CONTEXTMENU:
    case WM_HELP:
      // Children hand these up to their parent.
      if ((w->style & WS_CHILD) && Find(w->parent) != Desktop()) return SendMessage(w->parent, message, wparam, lparam);
      return 0;
    case WM_GETDLGCODE: return 0;
    case WM_QUERYNEWPALETTE: return FALSE;
    default: return 0;
  }
}

// Nothing is opened: the request is only recorded, with a null file name stored as an empty
// string, and success is reported.
BOOL WinHelp(HWND window, LPCSTR file, UINT command, ULONG_PTR data) {
  qv::win::RecordWinHelp(window, file ? file : "", command, data);
  return TRUE;
}
