// The tab control: its items (texts, images, data), a row of tabs laid
// out from their texts (rows of them with TCS_MULTILINE), the selection changed by click and arrow keys with
// TCN_SELCHANGING/TCN_SELCHANGE, the display-area arithmetic and painting.
#include <algorithm>
#include <vector>

#include "draw.h"
#include "internal.h"

namespace qv::comctl {

namespace {

constexpr int kPad = 6;       // text padding left and right in a tab
constexpr int kTop = 2;       // the row's distance from the top
constexpr int kFrame = 4;     // display area inside the frame

// One tab as the caller described it. An image of -1 means none, and param is the caller's value,
// stored and returned untouched.
struct Item {
  std::string text;
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
};

// State of one tab control. The selection and focus are indices into items or -1, so inserting and
// deleting must shift them. A fixed size of zero or less means a computed one. The image list
// stays the caller's and is not destroyed here.
struct Tab {
  std::vector<Item> items;
  int sel = -1, focus = -1;
  HIMAGELIST images = nullptr;
  int fixed_cx = 0, fixed_cy = 0;
};

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

// A fixed height wins; otherwise the text line or a taller icon decides, with 4 pixels added: a
// 24-pixel icon above the line height gives 28.
int ItemHeight(const Tab& t) {
  if (t.fixed_cy > 0) return t.fixed_cy;
  int icx = 0, icy = 0;
  if (t.images) ImageList_GetIconSize(t.images, &icx, &icy);
  return std::max(kLineHeight, icy) + 4;
}

// A fixed width counts just with TCS_FIXEDWIDTH. Otherwise a text 40 wide with a 16-pixel icon
// gives 40 + 12 + 19 = 71. Paint places icon and text by the same distances, so both must change
// together.
int ItemWidth(HWND h, const Tab& t, const Item& it) {
  if ((Style(h) & TCS_FIXEDWIDTH) && t.fixed_cx > 0) return t.fixed_cx;
  int icx = 0, icy = 0;
  if (t.images && it.image >= 0) ImageList_GetIconSize(t.images, &icx, &icy);
  return TextWidth(it.text) + 2 * kPad + (icx ? icx + 3 : 0);
}

// Every tab's rectangle.  One row, or with TCS_MULTILINE as many rows as
// the width needs: a tab that would pass the right edge starts a new row;
// with more than one row each full row is stretched to the width (unless
// TCS_RAGGEDRIGHT), and the row of the selected tab lies next to the
// display area, the rows that were between moving to the far side.
std::vector<RECT> Layout(HWND h, const Tab& t, int* rows_out = nullptr) {
  RECT c;
  GetClientRect(h, &c);
  const int n = static_cast<int>(t.items.size());
  // The tabs keep 2 pixels free at each side; the lower bound keeps the edge sensible in a very
  // narrow window.
  const int right = std::max(2, static_cast<int>(c.right) - 2);
  const bool multi = Style(h) & TCS_MULTILINE;
  std::vector<int> row(static_cast<size_t>(n), 0);
  std::vector<int> x(static_cast<size_t>(n), 2), w(static_cast<size_t>(n));
  int rows = 1, at = 2;
  for (int i = 0; i < n; ++i) {
    w[static_cast<size_t>(i)] = ItemWidth(h, t, t.items[static_cast<size_t>(i)]);
    // In a client 200 wide the edge is 198, so of three tabs 80 wide the third, ending at 242,
    // opens a new row. The test at > 2 leaves a too wide tab in its row if it is the first there,
    // so no row is ever empty.
    if (multi && at > 2 && at + w[static_cast<size_t>(i)] > right) {
      ++rows;
      at = 2;
    }
    row[static_cast<size_t>(i)] = rows - 1;
    x[static_cast<size_t>(i)] = at;
    at += w[static_cast<size_t>(i)];
  }
  if (rows > 1 && !(Style(h) & TCS_RAGGEDRIGHT)) {
    // The spare width of each row but the last shared among its tabs.
    for (int r = 0; r + 1 < rows; ++r) {
      // A row's tabs are consecutive and each row has at least one, so first and last are set and
      // the range between them is the whole row.
      int first = -1, last = -1;
      for (int i = 0; i < n; ++i)
        if (row[static_cast<size_t>(i)] == r) {
          if (first < 0) first = i;
          last = i;
        }
      // Negative when a single tab is wider than the row; that tab is then shrunk to fit.
      const int spare = right - (x[static_cast<size_t>(last)] + w[static_cast<size_t>(last)]);
      const int count = last - first + 1;
      int shift = 0;
      for (int i = first; i <= last; ++i) {
        // Differences of running totals share out the rounding: 10 spare pixels over 3 tabs give
        // 3, 3 and 4, together exactly 10.
        const int extra = spare * (i - first + 1) / count - spare * (i - first) / count;
        // Each tab moves by what the tabs before it have gained, so the row stays without gaps.
        x[static_cast<size_t>(i)] += shift;
        w[static_cast<size_t>(i)] += extra;
        shift += extra;
      }
    }
  }
  // Without a selection the last row lies next to the display area.
  const int sel_row = t.sel >= 0 && t.sel < n ? row[static_cast<size_t>(t.sel)] : rows - 1;
  const int th = ItemHeight(t);
  const bool bottom = Style(h) & TCS_BOTTOM;
  std::vector<RECT> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Visual row 0 is the farthest from the display area.
    const int visual = (row[static_cast<size_t>(i)] - sel_row - 1 + 2 * rows) % rows;
    const int from_pane = rows - 1 - visual;  // 0: next to the display area
    // Below the display area the nearest row is the top one.
    const int y = bottom ? static_cast<int>(c.bottom) - kTop - (rows - from_pane) * th : kTop + visual * th;
    out[static_cast<size_t>(i)] = RECT{x[static_cast<size_t>(i)], y, x[static_cast<size_t>(i)] + w[static_cast<size_t>(i)], y + th};
  }
  if (rows_out) *rows_out = rows;
  return out;
}

// The row count depends on the texts, the width and the style, so it is worked out by a full
// layout each time and not stored.
int Rows(HWND h, const Tab& t) {
  int rows = 1;
  Layout(h, t, &rows);
  return rows;
}

// The index must be valid; callers check it or loop over the items. Each call lays out all tabs.
RECT ItemRect(HWND h, const Tab& t, int index) { return Layout(h, t)[static_cast<size_t>(index)]; }

// Returns the tab under a client point or -1. Any hit is reported as on the label, whether icon or
// text lies there; callers without interest in the flags pass null.
int HitTest(HWND h, const Tab& t, POINT p, UINT* flags) {
  for (int i = 0; i < static_cast<int>(t.items.size()); ++i) {
    const RECT r = ItemRect(h, t, i);
    if (PtInRect(&r, p)) {
      if (flags) *flags = TCHT_ONITEMLABEL;
      return i;
    }
  }
  if (flags) *flags = TCHT_NOWHERE;
  return -1;
}

// The user's change of selection: asked, made, told.
void Choose(HWND h, int index) {
  Tab* t = Get<Tab>(h);
  // Choosing the tab already selected sends no notification.
  if (!t || index < 0 || index >= static_cast<int>(t->items.size()) || index == t->sel) return;
  // A nonzero answer from the parent refuses the change, and nothing has been altered yet.
  if (SendNotifyCode(h, TCN_SELCHANGING)) return;
  // The parent's handler may have destroyed the control or removed tabs, so both the state and the
  // index are checked again.
  if (!(t = Get<Tab>(h)) || index >= static_cast<int>(t->items.size())) return;
  // Set before TCN_SELCHANGE goes out, so a parent that asks TCM_GETCURSEL in its handler gets the
  // new tab.
  t->sel = t->focus = index;
  InvalidateRect(h, nullptr, TRUE);
  SendNotifyCode(h, TCN_SELCHANGE);
}

// Fills just the fields named in the caller's mask; the caller's text buffer and its size must be
// set when text is asked for.
void Read(const Item& it, TCITEMA* out) {
  if (out->mask & TCIF_TEXT) CopyOut(it.text, out->pszText, out->cchTextMax);
  if (out->mask & TCIF_IMAGE) out->iImage = it.image;
  if (out->mask & TCIF_PARAM) out->lParam = it.param;
  if (out->mask & TCIF_STATE) out->dwState = it.state & out->dwStateMask;
}

// Serves both insertion and change: fields outside the mask keep their value, which for a new item
// is the default.
void Write(Item* it, const TCITEMA& in) {
  if (in.mask & TCIF_TEXT) it->text = TextIn(in.pszText);
  if (in.mask & TCIF_IMAGE) it->image = in.iImage;
  if (in.mask & TCIF_PARAM) it->param = in.lParam;
  // Bits outside the state mask survive: state 1 with mask 2 and new bits 3 becomes 3, bit 1
  // coming from the old state.
  if (in.mask & TCIF_STATE) it->state = (it->state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
}

void Paint(HWND h, const Tab& t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  draw::Fill(dc, c, draw::Sys(COLOR_BTNFACE));
  // All rows together; the display area's frame takes what is left on the other side.
  const int th = ItemHeight(t) * Rows(h, t);
  RECT pane = c;
  if (Style(h) & TCS_BOTTOM)
    pane.bottom = c.bottom - kTop - th;
  else
    pane.top = kTop + th;
  // The frame comes before the tabs, so that the tabs can be drawn over its edge.
  draw::Raised(dc, pane, false);
  const HFONT font = reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0));
  for (int i = 0; i < static_cast<int>(t.items.size()); ++i) {
    RECT r = ItemRect(h, t, i);
    const bool sel = i == t.sel;
    if (sel) {
      // The selected tab is enlarged over its neighbours' space and by one pixel at the bottom.
      // This changes the drawing alone; hit tests use the plain rectangle.
      r.left -= 2;
      r.right += 2;
      r.top -= 2;
      r.bottom += 1;
    }
    draw::Fill(dc, r, draw::Sys(COLOR_BTNFACE));
    // The lines stop short of the upper corners, and a single pixel joins left and top, which
    // makes the corners look rounded.
    draw::Fill(dc, RECT{r.left, r.top + 2, r.left + 1, r.bottom}, draw::Sys(COLOR_BTNHIGHLIGHT));
    draw::Fill(dc, RECT{r.left + 2, r.top, r.right - 2, r.top + 1}, draw::Sys(COLOR_BTNHIGHLIGHT));
    draw::Fill(dc, RECT{r.left + 1, r.top + 1, r.left + 2, r.top + 2}, draw::Sys(COLOR_BTNHIGHLIGHT));
    draw::Fill(dc, RECT{r.right - 2, r.top + 2, r.right - 1, r.bottom}, draw::Sys(COLOR_BTNSHADOW));
    draw::Fill(dc, RECT{r.right - 1, r.top + 2, r.right, r.bottom}, draw::Sys(COLOR_3DDKSHADOW));
    int x = r.left + kPad;
    const Item& it = t.items[static_cast<size_t>(i)];
    if (t.images && it.image >= 0) {
      int icx = 0, icy = 0;
      ImageList_GetIconSize(t.images, &icx, &icy);
      ImageList_Draw(t.images, it.image, dc, x, r.top + (r.bottom - r.top - icy) / 2, ILD_TRANSPARENT);
      x += icx + 3;
    }
    draw::TextIn(dc, RECT{x, r.top, r.right, r.bottom}, 0, it.text, draw::Sys(COLOR_BTNTEXT), font);
    if (sel && GetFocus() == h) draw::Focus(dc, RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 2});
  }
  EndPaint(h, &ps);
}

}  // namespace

LRESULT TabProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_NCCREATE:
      Make<Tab>(h);
      return DefWindowProc(h, m, w, l);
    case WM_NCDESTROY:
      Free<Tab>(h);
      return DefWindowProc(h, m, w, l);
    default: break;
  }
  Tab* t = Get<Tab>(h);
  if (!t) return DefWindowProc(h, m, w, l);
  // Counted on entry, so it is good for checks before a handler changes the items or sends a
  // notification, not after.
  const int count = static_cast<int>(t->items.size());
  switch (m) {
    case TCM_GETITEMCOUNT: return count;
    case TCM_INSERTITEMA: {
      auto* in = reinterpret_cast<const TCITEMA*>(l);
      const int at = static_cast<int>(static_cast<LONG>(w));
      if (!in || at < 0) return -1;
      // An index beyond the end appends.
      const int index = std::min(at, count);
      Item it;
      Write(&it, *in);
      t->items.insert(t->items.begin() + index, it);
      if (t->sel < 0) t->sel = 0;  // the first tab is selected
      else if (index <= t->sel) ++t->sel;
      // The focus follows its tab like the selection does; a focus of -1 stays as it is.
      if (t->focus >= index) ++t->focus;
      InvalidateRect(h, nullptr, TRUE);
      return index;
    }
    case TCM_SETITEMA:
    case TCM_GETITEMA: {
      const int i = static_cast<int>(static_cast<LONG>(w));
      auto* io = reinterpret_cast<TCITEMA*>(l);
      if (!io || i < 0 || i >= count) return FALSE;
      if (m == TCM_GETITEMA) {
        Read(t->items[static_cast<size_t>(i)], io);
      } else {
        Write(&t->items[static_cast<size_t>(i)], *io);
        InvalidateRect(h, nullptr, TRUE);
      }
      return TRUE;
    }
    case TCM_DELETEITEM: {
      const int i = static_cast<int>(static_cast<LONG>(w));
      if (i < 0 || i >= count) return FALSE;
      t->items.erase(t->items.begin() + i);
      // Deleting the selected tab leaves none selected and tells the parent nothing. The next
      // insertion then selects tab 0.
      if (t->sel == i) t->sel = -1;
      else if (t->sel > i) --t->sel;
      if (t->focus == i) t->focus = -1;
      else if (t->focus > i) --t->focus;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      t->items.clear();
      t->sel = t->focus = -1;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMRECT: {
      const int i = static_cast<int>(static_cast<LONG>(w));
      auto* r = reinterpret_cast<RECT*>(l);
      if (!r || i < 0 || i >= count) return FALSE;
      *r = ItemRect(h, *t, i);
      return TRUE;
    }
    case TCM_GETCURSEL: return t->sel;
    case TCM_SETCURSEL: {
      const int i = static_cast<int>(static_cast<LONG>(w));
      if (i < 0 || i >= count) return -1;
      const int old = t->sel;
      // Changes the selection without asking or telling the parent, unlike TCM_SETCURFOCUS, which
      // goes through Choose.
      t->sel = t->focus = i;
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS: return t->focus;
    case TCM_SETCURFOCUS: {
      const int i = static_cast<int>(static_cast<LONG>(w));
      if (i >= 0 && i < count) Choose(h, i);
      return 0;
    }
    case TCM_HITTEST: {
      auto* hi = reinterpret_cast<TCHITTESTINFO*>(l);
      if (!hi) return -1;
      return HitTest(h, *t, hi->pt, &hi->flags);
    }
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(l);
      if (!r) return 0;
      const int row = kTop + ItemHeight(*t) * Rows(h, *t);
      const bool bottom = Style(h) & TCS_BOTTOM;
      // A nonzero wParam turns a display area into the window rectangle around it, zero the
      // reverse. With one row of 20 pixels at the top, 0,0,200,100 shrinks to 4,26,196,96, and the
      // other sign restores it.
      const int s = w ? -1 : 1;
      r->left += s * kFrame;
      r->right -= s * kFrame;
      r->top += s * (bottom ? kFrame : row + kFrame);
      r->bottom -= s * (bottom ? row + kFrame : kFrame);
      return 0;
    }
    case TCM_SETITEMSIZE: {
      // The old height returned is the one in effect, computed or fixed, while the width is the
      // fixed one and may be 0.
      const LRESULT old = MAKELONG(static_cast<WORD>(t->fixed_cx), static_cast<WORD>(ItemHeight(*t)));
      t->fixed_cx = static_cast<SHORT>(LOWORD(l));
      t->fixed_cy = static_cast<SHORT>(HIWORD(l));
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_GETROWCOUNT: return Rows(h, *t);
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(t->images);
    case TCM_SETIMAGELIST: {
      HIMAGELIST old = t->images;
      t->images = reinterpret_cast<HIMAGELIST>(l);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_LBUTTONDOWN: {
      // The tab is found before SetFocus, which sends messages that can reach other code. Choose
      // then fetches the state itself and checks the index.
      const int i = HitTest(h, *t, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, nullptr);
      if ((Style(h) & TCS_FOCUSONBUTTONDOWN) && !(Style(h) & TCS_FOCUSNEVER)) SetFocus(h);
      if (i >= 0) Choose(h, i);
      return 0;
    }
    // Without this a dialog would use the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: {
      NMTCKEYDOWN nm{};
      nm.wVKey = static_cast<WORD>(w);
      nm.flags = static_cast<UINT>(HIWORD(l));
      SendNotify(h, &nm.hdr, TCN_KEYDOWN);
      // The parent may have destroyed the control while handling TCN_KEYDOWN.
      if (!(t = Get<Tab>(h))) return 0;
      const int from = t->focus >= 0 ? t->focus : t->sel;
      // The two keys exclude each other, so the state is not read again after a Choose that may
      // have ended the control. With neither focus nor selection, the right arrow chooses tab 0.
      if (w == VK_LEFT && from > 0) Choose(h, from - 1);
      if (w == VK_RIGHT && from + 1 < static_cast<int>(t->items.size())) Choose(h, from + 1);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focus rectangle on the selected tab appears or goes.
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      Paint(h, *t);
      return 0;
    default: break;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace qv::comctl
