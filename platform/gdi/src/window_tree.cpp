// Pictures of whole windows: the frame that a screen would draw around a
// window's client area (borders, caption, client edges, its own scroll
// bars) and the client pixels of the window and its visible children,
// composed into one surface (qv::gdi::CopyWindowTreePixels).
#include <strings.h>

#include <algorithm>

#include "gdi/headless.h"
#include "gdi/uidraw.h"
#include "internal.h"
#include "win/controls.h"
#include "win/menu.h"
#include "win/metrics.h"

namespace qv::gdi::detail {

namespace {

HBRUSH Sys(int c) { return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(c + 1)); }

// A menu bar across the top of r (taken off it): the top-level items'
// texts in a row, greyed ones in the grey text colour, a highlighted one
// (its pop-up open) pressed in: a thin sunken edge, the text a pixel down
// and right.
void MenuBar(HDC dc, HMENU menu, RECT* r) {
  RECT bar{r->left, r->top, r->right, std::min(r->bottom, r->top + GetSystemMetrics(SM_CYMENU))};
  FillRect(dc, &bar, Sys(COLOR_MENU));
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  int x = bar.left;
  for (int i = 0; i < GetMenuItemCount(menu) && x < bar.right; ++i) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) continue;
    char text[256] = {};
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    RECT item{x, bar.top, bar.right, bar.bottom};
    DrawTextA(dc, text, -1, &item, DT_SINGLELINE | DT_CALCRECT);
    const int width = (item.right - item.left) + 12;
    item = RECT{x, bar.top, x + width, bar.bottom};
    if (state & MF_HILITE) {
      RECT edge = item;
      DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
      OffsetRect(&item, 1, 1);
    }
    SetTextColor(dc, GetSysColor((state & MF_GRAYED) ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    DrawTextA(dc, text, -1, &item, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    x += width;
  }
  SelectObject(dc, old);
  r->top = bar.bottom;
}

// The non-client parts of one window, drawn on the picture's DC with the
// window rectangle at r (picture coordinates).
void Frame(HDC dc, HWND h, RECT r) {
  const DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
  const DWORD ex = static_cast<DWORD>(GetWindowLong(h, GWL_EXSTYLE));
  if (style & WS_THICKFRAME) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    for (int i = 2; i < GetSystemMetrics(SM_CXFRAME); ++i) {
      FrameRect(dc, &r, Sys(COLOR_3DFACE));
      InflateRect(&r, -1, -1);
    }
  } else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    FrameRect(dc, &r, Sys(COLOR_3DFACE));
    InflateRect(&r, -1, -1);
  } else if (style & WS_BORDER) {
    FrameRect(dc, &r, Sys(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if ((style & WS_CAPTION) == WS_CAPTION) {
    RECT bar{r.left, r.top, r.right, r.top + GetSystemMetrics(SM_CYCAPTION)};
    FillRect(dc, &bar, Sys(COLOR_ACTIVECAPTION));
    char text[256] = {};
    GetWindowText(h, text, sizeof text);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT t = bar;
    t.left += 4;
    DrawTextA(dc, text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    r.top = bar.bottom;
  }
  if (HMENU menu = (style & WS_CHILD) ? nullptr : GetMenu(h)) MenuBar(dc, menu, &r);
  if (ex & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (ex & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  const bool v = (style & WS_VSCROLL) != 0, hz = (style & WS_HSCROLL) != 0;
  auto info = [&](int which) {
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(h, which, &si);
    si.nPos = si.nTrackPos;  // a thumb being dragged shows where it is
    return si;
  };
  if (v) {
    RECT bar{r.right - cx, r.top, r.right, r.bottom - (hz ? cy : 0)};
    qv::win::PaintScrollBar(dc, bar, true, info(SB_VERT), IsWindowEnabled(h) != FALSE);
  }
  if (hz) {
    RECT bar{r.left, r.bottom - cy, r.right - (v ? cx : 0), r.bottom};
    qv::win::PaintScrollBar(dc, bar, false, info(SB_HORZ), IsWindowEnabled(h) != FALSE);
  }
  if (v && hz) {
    RECT corner{r.right - cx, r.bottom - cy, r.right, r.bottom};
    FillRect(dc, &corner, Sys(COLOR_3DFACE));
  }
}

// Draws a window and its children; origin is the root window's top-left
// corner on the screen, clip the part of the picture it may cover.
void Compose(HDC dc, Surface& out, HWND h, POINT origin, RECT clip) {
  UpdateWindow(h);
  RECT wr;
  GetWindowRect(h, &wr);
  OffsetRect(&wr, -origin.x, -origin.y);
  {
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    Frame(dc, h, wr);
    RestoreDC(dc, saved);
  }
  POINT c{0, 0};
  ClientToScreen(h, &c);
  RECT cr;
  GetClientRect(h, &cr);
  OffsetRect(&cr, c.x - origin.x, c.y - origin.y);
  RECT inner;
  if (!IntersectRect(&inner, &cr, &clip)) return;
  if (Window* w = FindWindow(h)) {
    const Surface& s = w->buffer->surface;
    for (int y = inner.top; y < inner.bottom; ++y) {
      const int sy = y - cr.top;
      if (sy < 0 || sy >= s.height || y < 0 || y >= out.height) continue;
      for (int x = inner.left; x < inner.right; ++x) {
        const int sx = x - cr.left;
        if (sx < 0 || sx >= s.width || x < 0 || x >= out.width) continue;
        out.Row(y)[x] = s.px[static_cast<size_t>(sy) * static_cast<size_t>(s.width) + static_cast<size_t>(sx)] & 0xFFFFFF;
      }
    }
  }
  // Bottom of the z-order first.  Group boxes paint only their frame and
  // label and leave the rest to what lies under them, so they go beneath
  // their siblings here (a picture has no shared screen to leave alone).
  std::vector<HWND> children, groups;
  for (HWND k = GetWindow(h, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) {
    char cls[16] = {};
    GetClassName(k, cls, sizeof cls);
    const bool group = strcasecmp(cls, "Button") == 0 && (GetWindowLong(k, GWL_STYLE) & 0xF) == BS_GROUPBOX;
    (group ? groups : children).push_back(k);
  }
  for (auto it = groups.rbegin(); it != groups.rend(); ++it)
    if (IsWindowVisible(*it)) Compose(dc, out, *it, origin, inner);
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (IsWindowVisible(*it)) Compose(dc, out, *it, origin, inner);
}

}  // namespace

}  // namespace qv::gdi::detail

namespace qv::gdi {

using namespace detail;

namespace {

// The picture on a memory DC of the window's size (null when it has none).
struct Picture {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Surface* surface = nullptr;
  explicit Picture(HWND h) {
    RECT wr;
    if (!IsWindow(h) || !GetWindowRect(h, &wr)) return;
    const int w = wr.right - wr.left, ht = wr.bottom - wr.top;
    if (w <= 0 || ht <= 0 || w > kMaxBitmapSide || ht > kMaxBitmapSide || int64_t{w} * ht > kMaxBitmapPixels) return;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(w, ht, 1, 32, nullptr);
    old = SelectObject(dc, bitmap);
    surface = FindDc(dc)->surface();
    Compose(dc, *surface, h, POINT{wr.left, wr.top}, RECT{0, 0, w, ht});
    // The visible pop-ups the window owns (an open combo box's list) lie
    // above it: they go on top, bottom of the z-order first, within the
    // picture.
    struct Owned {
      HWND root;
      std::vector<HWND> found;
    } owned{h, {}};
    EnumWindows(
        [](HWND k, LPARAM data) -> BOOL {
          auto* o = reinterpret_cast<Owned*>(data);
          if (k != o->root && IsWindowVisible(k) && GetWindow(k, GW_OWNER) == o->root) o->found.push_back(k);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&owned));
    for (auto it = owned.found.rbegin(); it != owned.found.rend(); ++it)
      Compose(dc, *surface, *it, POINT{wr.left, wr.top}, RECT{0, 0, w, ht});
  }
  ~Picture() {
    if (!dc) return;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

}  // namespace

std::vector<uint32_t> CopyWindowTreePixels(HWND window, int32_t* width, int32_t* height) {
  Picture p(window);
  if (width) *width = p.surface ? p.surface->width : 0;
  if (height) *height = p.surface ? p.surface->height : 0;
  std::vector<uint32_t> out;
  if (p.surface) {
    out = p.surface->px;
    for (auto& px : out) px &= 0xFFFFFF;
  }
  return out;
}

BOOL SaveWindowTreePng(HWND window, const std::string& path) {
  Picture p(window);
  return p.surface ? SaveBitmapPng(p.bitmap, path) : FALSE;
}

}  // namespace qv::gdi
