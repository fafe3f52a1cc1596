// Update regions, painting (BeginPaint/EndPaint on the surface's DCs,
// WM_ERASEBKGND, UpdateWindow, RedrawWindow), ScrollWindow, the window
// surface and the rectangle helpers.
#include <algorithm>
#include <string>

#include "wnd_internal.h"
#include "win/system.h"

namespace qv::win::detail {

namespace {

// Keeps each window's update region, the area still to be painted, and sends the messages that
// clear it. Invalidation adds rectangles to the region, validation takes them away, and
// UpdateWindow or RedrawWindow deliver WM_PAINT, whose handler is expected to bracket its drawing
// with BeginPaint and EndPaint. Regions are lists of rectangles that do not overlap, cut and
// joined by the rectangle helpers. Drawing goes through one shared surface, which may be null;
// painting then runs with a null DC. Delivering a message can destroy the window, so records are
// looked up again afterwards.
WindowSurface* g_surface = nullptr;

// Puts reversed edges in order, because IntersectRect treats a reversed rectangle as empty and the
// caller's area would be lost.
RECT Normal(const RECT& r) {
  return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
}

// The parts of a that lie outside b (at most four).
void Minus(const RECT& a, const RECT& b, std::vector<RECT>* out) {
  // With a = (0,0,10,10) and b = (3,3,6,6) the pieces are (0,0,10,3) above, (0,6,10,10) below,
  // (0,3,3,6) left and (6,3,10,6) right. The upper and lower strips take the full width and the
  // side strips only the height of the overlap, so no two pieces overlap.
  RECT i;
  if (!IntersectRect(&i, &a, &b)) {
    out->push_back(a);
    return;
  }
  if (a.top < i.top) out->push_back(RECT{a.left, a.top, a.right, i.top});
  if (i.bottom < a.bottom) out->push_back(RECT{a.left, i.bottom, a.right, a.bottom});
  if (a.left < i.left) out->push_back(RECT{a.left, i.top, i.left, i.bottom});
  if (i.right < a.right) out->push_back(RECT{i.right, i.top, a.right, i.bottom});
}

std::string RectText(const RECT* r) {
  if (!r) return "0";
  return std::to_string(r->left) + " " + std::to_string(r->top) + " " + std::to_string(r->right) + " " +
         std::to_string(r->bottom);
}

RECT ClientArea(const Wnd& w) {
  return RECT{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
}

void Validate(Wnd& w, const RECT* rect) {
  if (!rect)
    w.update.clear();
  else
    w.update = RectDiff(w.update, Normal(*rect));
  // A pending erase has meaning only with a region to erase, so it goes when the last piece does.
  if (w.update.empty()) w.erase = false;
  w.internal_paint = false;
}

void Note(HWND h, const std::string& line) {
  if (g_surface) g_surface->Note(h, line);
}

// Lets a caller skip building the text of a note that nobody records.
bool Recording(HWND h) { return g_surface && g_surface->Records(h); }

// Sends WM_ERASEBKGND for a pending erase; true when it was erased.
void EraseNow(HWND h) {
  Wnd* w = Find(h);
  if (!w || !w->erase || w->update.empty()) return;
  // The surface gets a copy, since the message handler may change the window's own region.
  std::vector<RECT> region = w->update;
  HDC dc = g_surface ? g_surface->GetPaintDC(h, &region) : nullptr;
  LRESULT erased = Deliver(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  if (dc && g_surface) g_surface->ReleasePaintDC(h, dc);
  // Looked up again because the handler may have destroyed the window. When it returned 0 the
  // erase flag stays set, so the next BeginPaint sends WM_ERASEBKGND again. The update region is
  // left as it is either way.
  if ((w = Find(h)) && erased) w->erase = false;
}

// Paints a window before its children, depth first. The region is not cleared here: that is up to
// the WM_PAINT handler, through BeginPaint or ValidateRect. Each window gets at most one WM_PAINT
// per visit, so a handler that validates nothing cannot cause an endless loop.
void PaintNow(HWND h, bool children) {
  Wnd* w = Find(h);
  if (!w || w == Desktop()) return;
  if ((!w->update.empty() || w->internal_paint) && Visible(*w)) {
    Deliver(h, WM_PAINT, 0, 0);
    w = Find(h);
    if (!w) return;
  }
  if (!children) return;
  // A copy, because a child's paint handler may create or destroy siblings while the loop runs. A
  // handle that has gone is skipped by the lookup at the top.
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) PaintNow(c, true);
}

}  // namespace

WindowSurface* Surface() { return g_surface; }

// Adds only those parts of r that no rectangle of a covers, which keeps the list free of overlaps.
// For example (0,0,10,10) joined with (5,0,15,10) gives (0,0,10,10) and (10,0,15,10). If r is
// covered already, the result equals a.
std::vector<RECT> RectUnion(const std::vector<RECT>& a, const RECT& r) {
  std::vector<RECT> pieces{r};
  for (const RECT& e : a) {
    std::vector<RECT> next;
    for (const RECT& p : pieces) Minus(p, e, &next);
    pieces.swap(next);
    if (pieces.empty()) break;
  }
  std::vector<RECT> out = a;
  out.insert(out.end(), pieces.begin(), pieces.end());
  return out;
}

std::vector<RECT> RectDiff(const std::vector<RECT>& a, const RECT& r) {
  std::vector<RECT> out;
  for (const RECT& e : a) Minus(e, r, &out);
  return out;
}

// Starting from an empty rectangle is sound because UnionRect ignores empty operands, so the
// origin is not drawn into the bounds. An empty list gives (0,0,0,0).
RECT RectBounds(const std::vector<RECT>& rects) {
  RECT b{0, 0, 0, 0};
  for (const RECT& r : rects) UnionRect(&b, &b, &r);
  return b;
}

// The most separate rectangles an update region keeps.
constexpr size_t kMaxUpdatePieces = 64;

// Adds an area in client coordinates to the update region; a null rect means the whole client
// area. The erase flag is only ever raised here, so a later call without erase does not cancel an
// earlier request.
void InvalidateOne(Wnd& w, const RECT* rect, bool erase) {
  RECT area = ClientArea(w);
  if (rect) {
    // The part inside the client area (computed here: this runs once per
    // graphic when thousands move).
    const RECT r = Normal(*rect);
    area = RECT{std::max(area.left, r.left), std::max(area.top, r.top), std::min(area.right, r.right),
                std::min(area.bottom, r.bottom)};
  }
  // Nothing of the area is visible in the client area, so neither the erase flag nor the peer is
  // touched.
  if (area.right <= area.left || area.bottom <= area.top) return;
  // An area the region already covers changes nothing but the erase flag
  // (the common case: graphic after graphic inside a region that has become
  // one rectangle), so it costs no new region.  The peer is still told: a
  // control invalidates itself when its state changes, and peers mirror
  // the state then.
  for (const RECT& e : w.update) {
    if (area.left >= e.left && area.top >= e.top && area.right <= e.right && area.bottom <= e.bottom) {
      if (erase) w.erase = true;
      if (w.peer) w.peer->Changed(w.handle, PeerChange::Invalidated);
      return;
    }
  }
  w.update = RectUnion(w.update, area);
  // A region of many pieces (one graphic after another invalidated, as an
  // undo of thousands of graphics does) becomes its bounding rectangle:
  // painting a little more is cheap, a union over every piece is not.
  if (w.update.size() > kMaxUpdatePieces) w.update = {RectBounds(w.update)};
  if (erase) w.erase = true;
  if (w.peer) w.peer->Changed(w.handle, PeerChange::Invalidated);
}

}  // namespace qv::win::detail

using namespace qv::win::detail;

namespace qv::win {

// Returns the previous surface so that a caller can put it back. Neither surface is deleted here;
// ownership stays outside.
WindowSurface* SetWindowSurface(WindowSurface* surface) {
  WindowSurface* old = g_surface;
  g_surface = surface;
  return old;
}

std::vector<RECT> UpdateRegion(HWND window) {
  Wnd* w = Find(window);
  return w ? w->update : std::vector<RECT>{};
}

BOOL UpdateErase(HWND window) {
  Wnd* w = Find(window);
  return w && w->erase ? TRUE : FALSE;
}

}  // namespace qv::win

// A null handle invalidates every window in the table but the desktop, with the rectangle read in
// each window's own client coordinates.
BOOL InvalidateRect(HWND h, const RECT* rect, BOOL erase) {
  if (!h) {
    for (auto& [k, w] : Table()) {
      if (w.get() == Desktop()) continue;
      if (Recording(w->handle))
        Note(w->handle, "InvalidateRect " + RectText(rect) + " " + (erase ? "1" : "0"));
      InvalidateOne(*w, rect, erase != 0);
    }
    return TRUE;
  }
  Wnd* w = Find(h);
  if (!w || w == DesktopRecord()) return FALSE;
  if (Recording(h)) Note(h, "InvalidateRect " + RectText(rect) + " " + (erase ? "1" : "0"));
  InvalidateOne(*w, rect, erase != 0);
  return TRUE;
}

BOOL ValidateRect(HWND h, const RECT* rect) {
  if (!h) {
    for (auto& [k, w] : Table()) {
      if (w.get() == Desktop()) continue;
      Note(w->handle, "ValidateRect " + RectText(rect));
      Validate(*w, rect);
    }
    return TRUE;
  }
  Wnd* w = Find(h);
  if (!w || w == Desktop()) return FALSE;
  Note(h, "ValidateRect " + RectText(rect));
  Validate(*w, rect);
  return TRUE;
}

BOOL GetUpdateRect(HWND h, RECT* out, BOOL erase) {
  Wnd* w = Find(h);
  if (!w) return FALSE;
  if (erase) EraseNow(h);
  // The erase message may have destroyed the window, so the old pointer cannot be used.
  if (!(w = Find(h))) return FALSE;
  if (out) *out = RectBounds(w->update);
  return w->update.empty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND h) {
  if (!IsWindow(h)) return FALSE;
  PaintNow(h, true);
  return TRUE;
}

BOOL RedrawWindow(HWND h, const RECT* rect, void*, UINT flags) {
  if (!h) h = GetDesktopWindow();
  Wnd* w = Find(h);
  if (!w) return FALSE;
  std::vector<HWND> targets{h};
  // The list grows while it is walked, so children of children are reached too, parents before
  // their descendants.
  if (flags & RDW_ALLCHILDREN) {
    // Every descendant (their own client areas, whole).
    for (size_t i = 0; i < targets.size(); ++i)
      if (Wnd* t = Find(targets[i])) targets.insert(targets.end(), t->children.begin(), t->children.end());
  }
  for (size_t i = 0; i < targets.size(); ++i) {
    Wnd* t = Find(targets[i]);
    if (!t || t == Desktop()) continue;
    // The caller's rectangle is in the coordinates of the first window; descendants are handled
    // whole.
    const RECT* r = i == 0 ? rect : nullptr;
    if (flags & RDW_INVALIDATE) InvalidateOne(*t, r, (flags & RDW_ERASE) != 0);
    if (flags & RDW_INTERNALPAINT) t->internal_paint = true;
    // The order of these steps decides how combined flags act: validation comes after invalidation
    // and the internal paint request, and so overrides them.
    if (flags & RDW_VALIDATE) Validate(*t, r);
    if (flags & RDW_NOERASE) t->erase = false;
  }
  if (flags & RDW_ERASENOW)
    for (HWND t : targets) EraseNow(t);
  if (flags & RDW_UPDATENOW) PaintNow(h, (flags & RDW_ALLCHILDREN) != 0);
  return TRUE;
}

HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
  Wnd* w = Find(h);
  if (!w || w == Desktop() || !ps) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  *ps = PAINTSTRUCT{};
  // The region and the erase flag are taken and cleared before any message is sent. Whatever the
  // erase or paint handler invalidates then stays pending for the next WM_PAINT instead of being
  // wiped.
  std::vector<RECT> region = w->update;
  const bool erase = w->erase;
  w->update.clear();
  w->erase = false;
  w->internal_paint = false;
  w->painting = true;
  qv::win::WindowSurface* s = Surface();
  HDC dc = s ? s->GetPaintDC(h, &region) : nullptr;
  ps->hdc = dc;
  ps->rcPaint = RectBounds(region);
  // fErase tells the caller that the background is still to be erased: TRUE when the handler
  // returned 0. It stays FALSE when no erase was pending.
  if (erase) ps->fErase = Deliver(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND h, const PAINTSTRUCT* ps) {
  Wnd* w = Find(h);
  if (w) w->painting = false;
  // The DC is released even if the window has gone in the meantime.
  if (ps && ps->hdc && Surface()) Surface()->ReleasePaintDC(h, ps->hdc);
  Tell(h, qv::win::PeerChange::Painted);
  return TRUE;
}

BOOL ScrollWindow(HWND h, int dx, int dy, const RECT* rect, const RECT* clip) {
  Wnd* w = Find(h);
  if (!w || w == Desktop()) return FALSE;
  RECT area = ClientArea(*w);
  if (rect) IntersectRect(&area, &area, rect);
  if (clip) IntersectRect(&area, &area, clip);
  if (IsRectEmpty(&area)) return TRUE;
  if (Surface()) Surface()->Scroll(h, dx, dy, area);
  // What was to be painted inside the area moves with the pixels.
  std::vector<RECT> moved, kept;
  // Only the part of a piece inside the area moves, and what leaves the area is dropped.
  for (const RECT& u : w->update) {
    RECT in;
    if (IntersectRect(&in, &u, &area)) {
      OffsetRect(&in, dx, dy);
      if (IntersectRect(&in, &in, &area)) moved.push_back(in);
    }
  }
  // The old pieces inside the area are removed before the moved ones are added, or the places they
  // came from would be painted as well.
  kept = RectDiff(w->update, area);
  for (const RECT& m : moved) kept = RectUnion(kept, m);
  w->update = kept;
  // The strip the scroll uncovered wants painting.
  RECT shifted = area;
  OffsetRect(&shifted, dx, dy);
  // With area (0,0,100,100) and dy = -10 the shifted area is (0,-10,100,90), which leaves the
  // strip (0,90,100,100). A scroll further than the area's size leaves the whole area bare.
  for (const RECT& bare : RectDiff({area}, shifted)) InvalidateOne(*w, &bare, true);
  // Children move along only when no scroll rectangle was given, even if a clip was.
  if (!rect) {
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
      Wnd* cw = Find(c);
      if (!cw) continue;
      SetWindowPos(c, nullptr, cw->window.left + dx, cw->window.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
  }
  return TRUE;
}

// ---- rectangles ----

BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
  if (!r) return FALSE;
  *r = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }

BOOL CopyRect(RECT* out, const RECT* r) {
  if (!out || !r) return FALSE;
  *out = *r;
  return TRUE;
}

BOOL InflateRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx;
  r->top -= dy;
  r->right += dx;
  r->bottom += dy;
  return TRUE;
}

BOOL OffsetRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}

// Reversed rectangles and a null pointer count as empty too.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top ? TRUE : FALSE; }

BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom
             ? TRUE
             : FALSE;
}

// The left and top edges belong to the rectangle, the right and bottom edges do not, so adjoining
// rectangles never share a point.
BOOL PtInRect(const RECT* r, POINT p) {
  return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom ? TRUE : FALSE;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // Built in a local first, so out may be the same rectangle as a or b, as ScrollWindow relies on.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *out = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *out = r;
  return TRUE;
}

BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  const bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    *out = RECT{0, 0, 0, 0};
    return FALSE;
  }
  if (ea) {
    *out = *b;
    return TRUE;
  }
  if (eb) {
    *out = *a;
    return TRUE;
  }
  *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return TRUE;
}

// (0,0,10,10) minus (0,0,4,10) gives (4,0,10,10). Minus (3,0,6,10), which would leave two parts, a
// comes back unchanged.
BOOL SubtractRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  RECT r = *a;
  RECT i;
  if (IntersectRect(&i, a, b)) {
    // Only a whole side cut off leaves a rectangle.
    if (i.top == r.top && i.bottom == r.bottom) {
      if (i.left == r.left) r.left = i.right;
      else if (i.right == r.right) r.right = i.left;
    } else if (i.left == r.left && i.right == r.right) {
      if (i.top == r.top) r.top = i.bottom;
      else if (i.bottom == r.bottom) r.bottom = i.top;
    }
  }
  // Reached when b covers a entirely, or when a was empty to begin with.
  if (IsRectEmpty(&r)) {
    *out = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *out = r;
  return TRUE;
}
