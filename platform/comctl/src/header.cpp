// The header control: its items (texts, widths, formats), their rectangles
// and hit tests (on an item or on the divider at its right edge), the
// layout message, dragging a divider (HDN_BEGINTRACK, HDN_TRACK,
// HDN_ENDTRACK, then HDN_ITEMCHANGING/HDN_ITEMCHANGED), item clicks and
// painting.
#include <algorithm>
#include <vector>

#include "draw.h"
#include "internal.h"
#include "win/ui.h"

namespace qv::comctl {

namespace {

constexpr int kHeight = kLineHeight + 4;
constexpr int kGrip = 4;  // pixels either side of a divider that grab it

// The width is clamped to 0 or more wherever it is stored, so the right edges never decrease from
// one item to the next.
struct Item {
  std::string text;
  int cx = 0;
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM param = 0;
};

// tracking and pressed are indexes into items, with -1 for none; a button press sets one or the
// other.
struct Header {
  std::vector<Item> items;
  int tracking = -1;    // the item whose divider is dragged
  // The pointer's x and the item's width at the press. The dragged width is worked out from these
  // two and not from the last move, so clamping at 0 adds up no error.
  int start_x = 0, start_cx = 0, track_cx = 0;
  int pressed = -1;     // the item held down (a click)
};

// Adds up the widths before item i, so widths 50, 80 and 30 put item 1 at 50 to 130. The index is
// not checked here; callers must pass a valid one.
RECT ItemRect(HWND h, const Header& hd, int i) {
  RECT c;
  GetClientRect(h, &c);
  int x = 0;
  for (int k = 0; k < i; ++k) x += hd.items[static_cast<size_t>(k)].cx;
  return RECT{x, 0, x + hd.items[static_cast<size_t>(i)].cx, c.bottom};
}

int HitTest(HWND h, const Header& hd, POINT p, UINT* flags) {
  RECT c;
  GetClientRect(h, &c);
  UINT out = 0;
  // These flags combine: a point left of and above the control gets HHT_TOLEFT and HHT_ABOVE
  // together.
  if (p.x < 0) out |= HHT_TOLEFT;
  if (p.x >= c.right) out |= HHT_TORIGHT;
  if (p.y < 0) out |= HHT_ABOVE;
  if (p.y >= c.bottom) out |= HHT_BELOW;
  if (out) {
    *flags = out;
    return -1;
  }
  // Dividers first, the rightmost that is near (so that a zero-width item
  // can be widened again).
  for (int i = static_cast<int>(hd.items.size()) - 1; i >= 0; --i) {
    const RECT r = ItemRect(h, hd, i);
    // A right edge at 100 is grabbed from x = 96 to 103, so also from inside the next item. With
    // widths 100 and 0 both dividers lie at 100 and the later item wins.
    if (p.x >= r.right - kGrip && p.x < r.right + kGrip) {
      *flags = HHT_ONDIVIDER;
      return i;
    }
  }
  for (int i = 0; i < static_cast<int>(hd.items.size()); ++i) {
    const RECT r = ItemRect(h, hd, i);
    // The right edge is exclusive, so neighbours never both match and a zero-width item matches
    // nothing.
    if (p.x >= r.left && p.x < r.right) {
      *flags = HHT_ONHEADER;
      return i;
    }
  }
  *flags = HHT_NOWHERE;
  return -1;
}

LRESULT Tell(HWND h, UINT code, int item, const HDITEMA* it) {
  NMHEADERA nm{};
  nm.iItem = item;
  nm.iButton = 0;
  nm.pitem = const_cast<HDITEMA*>(it);
  return SendNotify(h, &nm.hdr, code);
}

// Fetches the state from the window afresh, because a parent may delete items or destroy the
// window while it handles a notification. Call it again after each Tell before using an index or a
// Header pointer.
bool Exists(HWND h, int i) {
  Header* hd = Get<Header>(h);
  return hd && i >= 0 && i < static_cast<int>(hd->items.size());
}

// Changes an item as HDM_SETITEM does: asked, made, told.
bool Change(HWND h, int i, const HDITEMA& in) {
  if (!Exists(h, i)) return false;
  // A non-zero answer refuses the change. The values are read from in only afterwards, so what the
  // parent writes into the struct takes effect.
  if (Tell(h, HDN_ITEMCHANGINGA, i, &in)) return false;
  if (!Exists(h, i)) return false;
  // The reference is taken only after the second check, since the parent's handler may have made
  // the vector move its items.
  Item& it = Get<Header>(h)->items[static_cast<size_t>(i)];
  if (in.mask & HDI_WIDTH) it.cx = std::max(0, in.cxy);
  if (in.mask & HDI_TEXT) it.text = TextIn(in.pszText);
  if (in.mask & HDI_FORMAT) it.fmt = in.fmt;
  if (in.mask & HDI_LPARAM) it.param = in.lParam;
  InvalidateRect(h, nullptr, TRUE);
  Tell(h, HDN_ITEMCHANGEDA, i, &in);
  return true;
}

void Paint(HWND h, const Header& hd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  draw::Fill(dc, c, draw::Sys(COLOR_BTNFACE));
  const HFONT font = reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0));
  int right = 0;
  for (int i = 0; i < static_cast<int>(hd.items.size()); ++i) {
    const RECT r = ItemRect(h, hd, i);
    right = r.right;
    // A zero-width item is not drawn, but its edge has already been noted for the strip after the
    // last item.
    if (r.right <= r.left) continue;
    if (i == hd.pressed)
      draw::Sunken(dc, r, false);
    else
      draw::Raised(dc, r, false);
    const Item& it = hd.items[static_cast<size_t>(i)];
    const int w = TextWidth(it.text);
    int pad = 6;
    // In an item 100 wide, a text of 40 starts at 54 when right-aligned and at 30 when centred. A
    // text too long for its item falls back to 6, so its beginning stays visible.
    if ((it.fmt & 3) == HDF_RIGHT) pad = std::max(6, static_cast<int>(r.right - r.left) - w - 6);
    if ((it.fmt & 3) == HDF_CENTER) pad = std::max(6, (static_cast<int>(r.right - r.left) - w) / 2);
    draw::TextIn(dc, RECT{r.left, r.top, r.right - 2, r.bottom}, pad, it.text, draw::Sys(COLOR_BTNTEXT), font);
  }
  // The strip after the last item runs 2 pixels past the client area, which hides its right edge
  // and makes it look open-ended.
  if (right < c.right) draw::Raised(dc, RECT{right, 0, c.right + 2, c.bottom}, false);
  EndPaint(h, &ps);
}

}  // namespace

LRESULT HeaderProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_NCCREATE:
      Make<Header>(h);
      return DefWindowProc(h, m, w, l);
    case WM_NCDESTROY:
      Free<Header>(h);
      return DefWindowProc(h, m, w, l);
    default: break;
  }
  // State exists only between WM_NCCREATE and WM_NCDESTROY; messages outside that span get the
  // default handling.
  Header* hd = Get<Header>(h);
  if (!hd) return DefWindowProc(h, m, w, l);
  const int count = static_cast<int>(hd->items.size());
  switch (m) {
    case HDM_GETITEMCOUNT: return count;
    case HDM_INSERTITEMA: {
      auto* in = reinterpret_cast<const HDITEMA*>(l);
      // Narrowing to LONG turns an index passed as 0xFFFFFFFF back into -1, which is then refused.
      const int at = static_cast<int>(static_cast<LONG>(w));
      if (!in || at < 0 || count >= 4096) return -1;
      Item it;
      if (in->mask & HDI_WIDTH) it.cx = std::max(0, in->cxy);
      if (in->mask & HDI_TEXT) it.text = TextIn(in->pszText);
      if (in->mask & HDI_FORMAT) it.fmt = in->fmt;
      if (in->mask & HDI_LPARAM) it.param = in->lParam;
      // An index past the end appends: 10 with three items becomes 3, and the answer is the index
      // really used.
      const int index = std::min(at, count);
      hd->items.insert(hd->items.begin() + index, it);
      InvalidateRect(h, nullptr, TRUE);
      return index;
    }
    case HDM_DELETEITEM: {
      const int i = static_cast<int>(static_cast<LONG>(w));
      if (i < 0 || i >= count) return FALSE;
      hd->items.erase(hd->items.begin() + i);
      // Deleting shifts the later indexes, so a drag or press in progress is dropped instead of
      // passing to another item.
      hd->tracking = hd->pressed = -1;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case HDM_GETITEMA: {
      const int i = static_cast<int>(static_cast<LONG>(w));
      auto* out = reinterpret_cast<HDITEMA*>(l);
      if (!out || i < 0 || i >= count) return FALSE;
      const Item& it = hd->items[static_cast<size_t>(i)];
      if (out->mask & HDI_WIDTH) out->cxy = it.cx;
      if (out->mask & HDI_TEXT) CopyOut(it.text, out->pszText, out->cchTextMax);
      if (out->mask & HDI_FORMAT) out->fmt = it.fmt;
      if (out->mask & HDI_LPARAM) out->lParam = it.param;
      return TRUE;
    }
    case HDM_SETITEMA: {
      auto* in = reinterpret_cast<const HDITEMA*>(l);
      if (!in) return FALSE;
      // FALSE also comes back when the parent refuses the change.
      return Change(h, static_cast<int>(static_cast<LONG>(w)), *in);
    }
    case HDM_GETITEMRECT: {
      const int i = static_cast<int>(static_cast<LONG>(w));
      auto* r = reinterpret_cast<RECT*>(l);
      if (!r || i < 0 || i >= count) return FALSE;
      *r = ItemRect(h, *hd, i);
      return TRUE;
    }
    case HDM_HITTEST: {
      auto* hi = reinterpret_cast<HDHITTESTINFO*>(l);
      if (!hi) return -1;
      hi->iItem = HitTest(h, *hd, hi->pt, &hi->flags);
      return hi->iItem;
    }
    case HDM_LAYOUT: {
      auto* lay = reinterpret_cast<HDLAYOUT*>(l);
      if (!lay || !lay->prc || !lay->pwpos) return FALSE;
      const bool hidden = GetWindowLong(h, GWL_STYLE) & HDS_HIDDEN;
      const int ht = hidden ? 0 : kHeight;
      *lay->pwpos = WINDOWPOS{h, nullptr, lay->prc->left, lay->prc->top, lay->prc->right - lay->prc->left, ht, 0};
      // Must follow the filling of pwpos, which needs the old top. The header gets that top and
      // the rest of the rectangle starts below it; nothing is moved here. A hidden header has
      // height 0 and leaves the rectangle as it was.
      lay->prc->top += ht;
      return TRUE;
    }
    case WM_LBUTTONDOWN: {
      UINT flags = 0;
      const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      const int i = HitTest(h, *hd, p, &flags);
      if (i < 0) return 0;
      if (flags == HHT_ONDIVIDER) {
        HDITEMA it{};
        it.mask = HDI_WIDTH;
        it.cxy = hd->items[static_cast<size_t>(i)].cx;
        if (Tell(h, HDN_BEGINTRACKA, i, &it)) return 0;  // the parent forbids it
        if (!Exists(h, i)) return 0;
        hd = Get<Header>(h);
        hd->tracking = i;
        hd->start_x = p.x;
        // The width is read again after the notification, as the parent may have changed it while
        // answering.
        hd->start_cx = hd->track_cx = hd->items[static_cast<size_t>(i)].cx;
        // With the capture, moves and the release arrive even when the pointer leaves the narrow
        // header.
        SetCapture(h);
      } else if (GetWindowLong(h, GWL_STYLE) & HDS_BUTTONS) {
        hd->pressed = i;
        SetCapture(h);
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (hd->tracking >= 0 && Exists(h, hd->tracking)) {
        const int i = hd->tracking;
        HDITEMA it{};
        it.mask = HDI_WIDTH;
        // Pressed at x = 98 on a width of 100, a move to 130 gives 132; a move to -20 gives -18,
        // held at 0.
        it.cxy = std::max(0, hd->start_cx + GET_X_LPARAM(l) - hd->start_x);
        if (Tell(h, HDN_TRACKA, i, &it)) {
          // Tracking is cleared so that the later button release neither ends a drag nor changes
          // the width; widths already applied with HDS_FULLDRAG stay.
          if ((hd = Get<Header>(h)) != nullptr) hd->tracking = -1;
          if (GetCapture() == h) ReleaseCapture();
          return 0;
        }
        if (!(hd = Get<Header>(h))) return 0;
        hd->track_cx = it.cxy;
        // Without HDS_FULLDRAG the item keeps its old width until the button is released.
        if (GetWindowLong(h, GWL_STYLE) & HDS_FULLDRAG) Change(h, i, it);
      }
      return 0;
    case WM_LBUTTONUP: {
      // Copied first, because ReleaseCapture sends WM_CAPTURECHANGED, whose handler clears both
      // fields too.
      const int tracking = hd->tracking, pressed = hd->pressed;
      hd->tracking = hd->pressed = -1;
      if (GetCapture() == h) ReleaseCapture();
      if (tracking >= 0 && Exists(h, tracking)) {
        HDITEMA it{};
        it.mask = HDI_WIDTH;
        it.cxy = std::max(0, Get<Header>(h)->start_cx + GET_X_LPARAM(l) - Get<Header>(h)->start_x);
        Tell(h, HDN_ENDTRACKA, tracking, &it);
        // Change checks the index once more, so a parent that removes the item while handling
        // HDN_ENDTRACK does no harm.
        Change(h, tracking, it);
      } else if (pressed >= 0 && Exists(h, pressed)) {
        InvalidateRect(h, nullptr, TRUE);
        UINT flags = 0;
        // A click counts only when the button comes up over the same item and clear of the
        // dividers.
        if (HitTest(h, *Get<Header>(h), POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, &flags) == pressed &&
            flags == HHT_ONHEADER)
          Tell(h, HDN_ITEMCLICKA, pressed, nullptr);
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture to another window drops the drag or press without telling the parent.
      if (reinterpret_cast<HWND>(l) != h) hd->tracking = hd->pressed = -1;
      return 0;
    case WM_SETCURSOR: {
      POINT p;
      // WM_SETCURSOR carries no position, so the pointer is asked for and converted to client
      // coordinates for HitTest.
      GetCursorPos(&p);
      ScreenToClient(h, &p);
      UINT flags = 0;
      HitTest(h, *hd, p, &flags);
      if (flags == HHT_ONDIVIDER) {
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return TRUE;
      }
      return DefWindowProc(h, m, w, l);
    }
    // Paint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      Paint(h, *hd);
      return 0;
    default: break;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace qv::comctl
