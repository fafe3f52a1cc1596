// Window geometry (frames, positions, z-order, placement, point mapping,
// hit-testing) and the show and enable state.
#include <algorithm>

#include "wnd_internal.h"
#include "win/metrics.h"
#include "win/system.h"

namespace qv::win::detail {

// Turns stored window records into screen positions, and changes their position, z-order and show
// state. Both rectangles of a window are kept in its parent's client coordinates, so screen
// coordinates come from adding up client corners to the desktop, whose origin counts as (0,0).
// Moves go through SetWindowPos into ApplyPosition, which updates the record, sends the messages
// and tells the peer; ShowWindow and SetWindowPlacement build on the same path. A message handler
// may destroy the window, so a record is looked up again with Find after a delivery before it is
// used further.
POINT ClientOrigin(const Wnd& w) {
  POINT p{w.client.left, w.client.top};
  const Wnd* cur = &w;
  while (Wnd* parent = Find(cur->parent)) {
    if (parent == Desktop()) break;
    p.x += parent->client.left;
    p.y += parent->client.top;
    cur = parent;
  }
  return p;
}

// Shrinks a window rectangle in place to its client rectangle: one border width first, then
// caption, edges and scroll bars. The result never has a negative size, because the last two lines
// pull right and bottom back to left and top.
void Frame(DWORD style, DWORD ex_style, RECT* r) {
  auto inset = [&](int dx, int dy) {
    r->left += dx;
    r->right -= dx;
    r->top += dy;
    r->bottom -= dy;
  };
  // At most one of the three border widths applies, the thickest style first. A captioned window
  // carries the WS_DLGFRAME bit too, so without WS_THICKFRAME it gets the dialog frame and not the
  // thin border.
  if (style & WS_THICKFRAME)
    inset(GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME));
  else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME))
    inset(GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME));
  else if (style & WS_BORDER)
    inset(GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so both must be set; a plain
  // non-zero test would give every bordered window a caption.
  if ((style & WS_CAPTION) == WS_CAPTION) r->top += GetSystemMetrics(SM_CYCAPTION);
  if (ex_style & WS_EX_CLIENTEDGE) inset(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
  if (ex_style & WS_EX_STATICEDGE) inset(GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
  if (style & WS_VSCROLL) r->right -= GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) r->bottom -= GetSystemMetrics(SM_CYHSCROLL);
  if (r->right < r->left) r->right = r->left;
  if (r->bottom < r->top) r->bottom = r->top;
}

// Climbs the parents until the desktop. One hidden ancestor hides the window, and a chain that
// breaks off before the desktop counts as hidden too.
bool Visible(const Wnd& w) {
  const Wnd* cur = &w;
  while (cur && cur != Desktop()) {
    if (!(cur->style & WS_VISIBLE)) return false;
    cur = Find(cur->parent);
  }
  return cur != nullptr;
}

void ApplyPosition(HWND h, WINDOWPOS pos, bool send_changing) {
  // The handler gets a pointer to this function's own copy of pos, so what it writes there (size,
  // place, flags) is what the rest of the function applies.
  if (send_changing && !(pos.flags & SWP_NOSENDCHANGING))
    Deliver(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  Wnd* w = Find(h);
  if (!w) return;
  const RECT old_window = w->window, old_client = w->client;
  const bool was_visible = (w->style & WS_VISIBLE) != 0;
  RECT nw = old_window;
  if (!(pos.flags & SWP_NOMOVE)) OffsetRect(&nw, pos.x - nw.left, pos.y - nw.top);
  // The size is applied to the already moved corner, so a move and a resize in one call combine.
  // Width and height are held to 0..32767; a request of -5 gives 0.
  if (!(pos.flags & SWP_NOSIZE)) {
    nw.right = nw.left + std::clamp(pos.cx, 0, 32767);
    nw.bottom = nw.top + std::clamp(pos.cy, 0, 32767);
  }
  bool zorder = false;
  if (!(pos.flags & SWP_NOZORDER)) {
    if (Wnd* p = Find(w->parent)) {
      auto& s = p->children;
      auto it = std::find(s.begin(), s.end(), h);
      if (it != s.end()) {
        // The window is taken out before its new place is searched, so positions refer to the list
        // without it. With children A, B, C, placing A after B leaves B, C and then gives B, A, C.
        // If the given sibling isn't found, the window goes to the top.
        s.erase(it);
        HWND after = pos.hwndInsertAfter;
        if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
          s.insert(s.begin(), h);
        } else if (after == HWND_BOTTOM) {
          s.push_back(h);
        } else {
          auto at = std::find(s.begin(), s.end(), after);
          s.insert(at == s.end() ? s.begin() : at + 1, h);
        }
        zorder = true;
      }
    }
  }
  if (pos.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (pos.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  w->window = nw;
  // Compares sizes and corners rather than trusting the flags, so a request for the present
  // rectangle counts as neither sized nor moved.
  const bool sized = (nw.right - nw.left) != (old_window.right - old_window.left) ||
                     (nw.bottom - nw.top) != (old_window.bottom - old_window.top);
  const bool moved = nw.left != old_window.left || nw.top != old_window.top;
  // The window procedure is asked for the client area only when the size changed or
  // SWP_FRAMECHANGED forces it. It receives the window rectangle and overwrites it with the client
  // rectangle, both in the parent's coordinates.
  if (sized || (pos.flags & SWP_FRAMECHANGED)) {
    RECT rc = nw;
    Deliver(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
    if (!(w = Find(h))) return;
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    w->client = rc;
  } else {
    // A pure move shifts the client area by the same distance as the window, so the frame around
    // it stays as it was.
    w->client = old_client;
    OffsetRect(&w->client, nw.left - old_window.left, nw.top - old_window.top);
  }
  const int cw = w->client.right - w->client.left, ch = w->client.bottom - w->client.top;
  const bool client_sized =
      cw != old_client.right - old_client.left || ch != old_client.bottom - old_client.top;
  // The client area is compared on its own, since a frame change can alter it while the outer size
  // stays the same. The surface hears of the new size before the area is invalidated.
  if (client_sized) {
    if (WindowSurface* s = Surface()) s->Resized(h, cw, ch);
    if (!(w = Find(h))) return;
    // The pixels were lost with the old size: all of it wants painting.
    w->update.clear();
    if (!(pos.flags & SWP_NOREDRAW)) InvalidateOne(*w, nullptr, true);
  }
  const bool visible = (w->style & WS_VISIBLE) != 0;
  if (visible && !was_visible && !(pos.flags & SWP_NOREDRAW)) InvalidateOne(*w, nullptr, true);
  WINDOWPOS done{h, pos.hwndInsertAfter, nw.left, nw.top, nw.right - nw.left, nw.bottom - nw.top,
                 pos.flags};
  // The flags reported are corrected to what really happened, so a handler of WM_WINDOWPOSCHANGED
  // isn't told of a move or a size that changed nothing.
  if (!moved) done.flags |= SWP_NOMOVE;
  if (!client_sized && !sized) done.flags |= SWP_NOSIZE;
  Deliver(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
  if (moved) Tell(h, PeerChange::Moved);
  if (sized || client_sized) Tell(h, PeerChange::Sized);
  if (zorder) Tell(h, PeerChange::ZOrder);
  if (visible != was_visible) Tell(h, visible ? PeerChange::Shown : PeerChange::Hidden);
  w = Find(h);
  if (!w) return;
  const bool top_level = !(w->style & WS_CHILD);
  // Activation happens only on the step from hidden to shown, for a window without WS_CHILD.
  // ShowWindow relies on this when it leaves out SWP_NOACTIVATE.
  if (top_level && visible && !was_visible && !(pos.flags & SWP_NOACTIVATE)) Activate(h, false);
  if (!visible && was_visible) WindowGoing(h);
}

}  // namespace qv::win::detail

using namespace qv::win::detail;

namespace {
// Lookup for calls that change a window: the desktop is refused like an unknown handle, and the
// error is set here. Queries that may be asked about the desktop use Find instead.
Wnd* Live(HWND h) {
  Wnd* w = Find(h);
  if (!w || w == Desktop()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return w;
}
}  // namespace

BOOL GetWindowRect(HWND h, RECT* out) {
  Wnd* w = Find(h);
  if (!w || !out) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *out = w->window;
  // The stored rectangle is relative to the parent's client area, so the parent's screen origin is
  // added. For a window at (10,20) in a parent whose client starts at (100,130), the result starts
  // at (110,150).
  if (Wnd* p = Find(w->parent)) {
    POINT o = p == Desktop() ? POINT{0, 0} : ClientOrigin(*p);
    OffsetRect(out, o.x, o.y);
  }
  return TRUE;
}

BOOL GetClientRect(HWND h, RECT* out) {
  Wnd* w = Find(h);
  if (!w || !out) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *out = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL SetWindowPos(HWND h, HWND insert_after, int x, int y, int width, int height, UINT flags) {
  if (!Live(h)) return FALSE;
  ApplyPosition(h, WINDOWPOS{h, insert_after, x, y, width, height, flags}, true);
  return TRUE;
}

BOOL MoveWindow(HWND h, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(h, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

// Shifts points by the difference of the two client origins, where a null handle or the desktop
// means the screen. From origin (100,50) to (30,20) adds (70,30). The shift is returned with x in
// the low and y in the high 16 bits, so -5 appears as 0xFFFB. Windows with equal origins also give
// 0, the same value as a failure.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  auto origin = [](HWND h, bool* ok) {
    if (!h) return POINT{0, 0};
    Wnd* w = Find(h);
    if (!w) {
      *ok = false;
      return POINT{0, 0};
    }
    return w == Desktop() ? POINT{0, 0} : ClientOrigin(*w);
  };
  bool ok = true;
  POINT a = origin(from, &ok), b = origin(to, &ok);
  if (!ok) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL ScreenToClient(HWND h, POINT* p) {
  if (!Find(h) || !p) return FALSE;
  MapWindowPoints(nullptr, h, p, 1);
  return TRUE;
}

BOOL ClientToScreen(HWND h, POINT* p) {
  if (!Find(h) || !p) return FALSE;
  MapWindowPoints(h, nullptr, p, 1);
  return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (!rect) return FALSE;
  // The frame of a large window, taken off a rectangle of the frame's own.
  RECT probe{0, 0, 10000, 10000};
  // Frame is run on a big probe so its clamping never cuts in, and the insets are then added
  // outwards. With a border of 1 and a caption of 20, the probe becomes {1,21,9999,9999} and a
  // rectangle {0,0,100,50} becomes {-1,-21,101,51}. Scroll bars are masked out and get no room.
  Frame(style & ~(WS_VSCROLL | WS_HSCROLL), ex_style, &probe);
  rect->left -= probe.left;
  rect->top -= probe.top;
  rect->right += 10000 - probe.right;
  rect->bottom += 10000 - probe.bottom;
  if (menu && !(style & WS_CHILD)) rect->top -= GetSystemMetrics(SM_CYMENU);
  return TRUE;
}

// Looks one level down, in the parent's client coordinates. A point outside the client area gives
// null, a point on no child gives the parent itself. Disabled children are found here, unlike in
// WindowFromPoint.
HWND ChildWindowFromPoint(HWND parent, POINT p) {
  Wnd* w = Find(parent);
  if (!w) return nullptr;
  RECT cr{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  if (w != Desktop() && !PtInRect(&cr, p)) return nullptr;
  for (HWND c : w->children) {
    Wnd* cw = Find(c);
    if (cw && (cw->style & WS_VISIBLE) && PtInRect(&cw->window, p)) return c;
  }
  return parent;
}

HWND WindowFromPoint(POINT p) {
  HWND h = Desktop()->handle;
  // Down the tree: the topmost visible, enabled window at each level.
  for (;;) {
    Wnd* w = Find(h);
    POINT local = p;
    if (w != Desktop()) {
      POINT o = ClientOrigin(*w);
      local.x -= o.x;
      local.y -= o.y;
    }
    HWND next = nullptr;
    // Children are topmost first, so the first hit wins. A disabled window is passed over and the
    // point falls to whatever lies beneath, in the end to the parent.
    for (HWND c : w->children) {
      Wnd* cw = Find(c);
      if (cw && (cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED) && PtInRect(&cw->window, local)) {
        next = c;
        break;
      }
    }
    if (!next) return w == Desktop() ? nullptr : h;
    h = next;
  }
}

BOOL GetWindowPlacement(HWND h, WINDOWPLACEMENT* out) {
  Wnd* w = Live(h);
  if (!w || !out) return FALSE;
  out->length = sizeof(WINDOWPLACEMENT);
  out->flags = 0;
  // Both flags can be set, when a maximized window was minimized; minimized is then reported.
  out->showCmd = w->minimized ? SW_SHOWMINIMIZED : w->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  out->ptMinPosition = w->min_pos;
  out->ptMaxPosition = w->max_pos;
  out->rcNormalPosition = (w->minimized || w->maximized) ? w->normal : w->window;
  return TRUE;
}

BOOL SetWindowPlacement(HWND h, const WINDOWPLACEMENT* p) {
  Wnd* w = Live(h);
  if (!w || !p || p->length != sizeof(WINDOWPLACEMENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  w->min_pos = p->ptMinPosition;
  w->max_pos = p->ptMaxPosition;
  const RECT& r = p->rcNormalPosition;
  // While minimized or maximized, only the rectangle to restore to is replaced and nothing moves
  // yet. Otherwise the window is moved at once, before ShowWindow applies the requested state.
  if (w->minimized || w->maximized) {
    w->normal = r;
  } else {
    SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(h, static_cast<int>(p->showCmd));
  return TRUE;
}

// ---- show and enable ----

BOOL ShowWindow(HWND h, int command) {
  Wnd* w = Live(h);
  if (!w) return FALSE;
  const BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  // Child windows and WS_EX_NOACTIVATE windows are never activated from here, whatever the
  // command.
  bool show = true, activate = !(w->style & WS_CHILD) && !(w->ex_style & WS_EX_NOACTIVATE);
  switch (command) {
    case SW_HIDE: show = false; break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
    case SW_SHOWMINNOACTIVE: activate = false; break;
    default: break;
  }
  // Clears both states at once. A maximized window must be moved back to its normal rectangle;
  // minimizing never changed the rectangle, so there a WM_SIZE message is enough.
  auto restore_from = [&](bool sized_out) {
    Wnd* c = Find(h);
    if (!c) return;
    const bool was_max = c->maximized;
    c->minimized = c->maximized = false;
    c->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    const RECT n = c->normal;
    if (was_max)
      SetWindowPos(h, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top, SWP_NOZORDER | SWP_NOACTIVATE);
    else if (sized_out)
      Deliver(h, WM_SIZE, SIZE_RESTORED,
              MAKELPARAM(c->client.right - c->client.left, c->client.bottom - c->client.top));
  };
  switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      if (!w->minimized) {
        // A maximized window already holds its normal rectangle; saving the current one would
        // replace it with the full-screen size.
        if (!w->maximized) w->normal = w->window;
        w->minimized = true;
        w->style |= WS_MINIMIZE;
        Deliver(h, WM_SIZE, SIZE_MINIMIZED, 0);
      }
      if (command == SW_MINIMIZE) activate = false;
      break;
    case SW_MAXIMIZE: {
      if (w->minimized) restore_from(true);
      if (!(w = Find(h))) return was;
      if (!w->maximized) {
        w->normal = w->window;
        w->maximized = true;
        w->style |= WS_MAXIMIZE;
        // A child fills its parent's client area. A top-level window is enlarged by its frame:
        // with a thick frame of 4 on a 1024 by 768 screen it gets {-4,-4,1028,772}.
        RECT full{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (w->style & WS_CHILD) {
          if (Wnd* p = Find(w->parent)) full = RECT{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
        } else {
          // The frame lies outside the screen, the caption inside.
          AdjustWindowRectEx(&full, w->style & ~WS_CAPTION, FALSE, w->ex_style);
        }
        SetWindowPos(h, nullptr, full.left, full.top, full.right - full.left, full.bottom - full.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (Find(h)) {
          Wnd* m = Find(h);
          Deliver(h, WM_SIZE, SIZE_MAXIMIZED,
                  MAKELPARAM(m->client.right - m->client.left, m->client.bottom - m->client.top));
        }
      }
      break;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
      if (w->minimized || w->maximized) restore_from(w->minimized);
      break;
    default: break;
  }
  if (!(w = Find(h))) return was;
  const bool now = (w->style & WS_VISIBLE) != 0;
  // Only a real change of visibility sends WM_SHOWWINDOW, and it arrives before the style bit
  // changes. The zeros passed next are ignored because of SWP_NOMOVE and SWP_NOSIZE.
  if (show != now) {
    Deliver(h, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!Find(h)) return was;
    SetWindowPos(h, nullptr, 0, 0, 0, 0,
                 (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                     (activate ? 0u : SWP_NOACTIVATE));
  } else if (show && activate) {
    Activate(h, false);
  }
  return was;
}

BOOL IsWindowVisible(HWND h) {
  Wnd* w = Find(h);
  return w && w != Desktop() && Visible(*w) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND h, BOOL enable) {
  Wnd* w = Live(h);
  if (!w) return FALSE;
  const BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  // No message goes out when the state stays the same. The result is the earlier disabled state,
  // not success.
  if (static_cast<bool>(enable) == !was_disabled) return was_disabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    HWND f = GetFocus();
    // A disabled window must not keep the keyboard, nor may a descendant of it, so focus is
    // dropped before WM_ENABLE is sent. Capture is released only if this very window holds it.
    if (f == h || IsChild(h, f)) SetFocus(nullptr);
    if (GetCapture() == h) ReleaseCapture();
  }
  Deliver(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
  Tell(h, enable ? qv::win::PeerChange::Enabled : qv::win::PeerChange::Disabled);
  return was_disabled;
}

BOOL IsWindowEnabled(HWND h) {
  Wnd* w = Find(h);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsIconic(HWND h) {
  Wnd* w = Find(h);
  return w && w->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND h) {
  Wnd* w = Find(h);
  return w && w->maximized ? TRUE : FALSE;
}
