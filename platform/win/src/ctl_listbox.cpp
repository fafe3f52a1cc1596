// The "ListBox" class: single and multiple selection, sorted lists,
// owner-drawn items (fixed and variable), item data and rectangles, the
// searches and the LBN_ notifications.
#include <algorithm>

#include "ctl_items.h"

namespace qv::win::ctl {

namespace {

// Runs a list box from its window messages. Single-selection lists keep the selection in `cur`,
// the others in the `selected` flag of the items, while `caret` and `anchor` serve focus and
// ranges. The helpers change this state first and then call DrawOne, which invalidates the item's
// rectangle or has the parent draw it at once from the new state. Mouse selection is reported when
// the button is released, key selection immediately, and changes made through LB_ messages send no
// selection notification.
struct ListBox {
  Items list;
  int cur = -1;    // the selection of a single-selection list
  int caret = -1;  // the focus item
  // Index of the first item shown; ItemRect measures positions from it, so changing it moves all
  // rectangles and needs a full repaint.
  int top = 0;
  int anchor = -1;  // where an extended selection's range starts
  // The height of all rows, except in LBS_OWNERDRAWVARIABLE lists, where it is only the height
  // proposed to the parent and the fallback for an invalid index.
  UINT item_height = kLineHeight;
  bool focus = false;
  // Set from a press on an item until the button is released; a release without it is ignored.
  bool tracking = false;
  bool cancelled = false;  // the press took the selection away (LBN_SELCANCEL)
};

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }
bool OwnerDraw(HWND h) { return (Style(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
bool Multi(HWND h) { return (Style(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool Extended(HWND h) { return (Style(h) & LBS_EXTENDEDSEL) != 0; }

RECT ItemRect(HWND h, const ListBox* lb, int i) {
  RECT c;
  GetClientRect(h, &c);
  if (Style(h) & LBS_OWNERDRAWVARIABLE) {
    // Each item has its own height: items above the top one lie above 0.
    int y = 0;
    // For an item below the top one, add up the heights in between; the next loop does the reverse
    // for an item above. With top = 1 and heights 10, 20, 30, item 2 starts at 20 and item 0 at
    // -10.
    for (int k = lb->top; k < i && k < lb->list.Count(); ++k) y += static_cast<int>(lb->list.items[k].height);
    for (int k = i; k < lb->top; ++k)
      if (lb->list.Valid(k)) y -= static_cast<int>(lb->list.items[k].height);
    int height = lb->list.Valid(i) ? static_cast<int>(lb->list.items[i].height) : static_cast<int>(lb->item_height);
    return RECT{0, y, c.right, y + height};
  }
  // With top = 2 and a height of 16, item 5 spans 48 to 64 and item 1 spans -16 to 0, above the
  // client area.
  const int y = (i - lb->top) * static_cast<int>(lb->item_height);
  return RECT{0, y, c.right, y + static_cast<int>(lb->item_height)};
}

int ItemAt(HWND h, const ListBox* lb, int y) {
  for (int i = lb->top; i < lb->list.Count(); ++i) {
    RECT r = ItemRect(h, lb, i);
    if (y >= r.top && y < r.bottom) return i;
    // Rectangles only go downwards from here, so no later item can contain y. This also ends the
    // search at once for a negative y.
    if (r.top > y) break;
  }
  return -1;
}

// Scrolls so that item i is wholly visible (or at the top when taller
// than the list).
void EnsureVisible(HWND h, ListBox* lb, int i) {
  if (!lb->list.Valid(i)) return;
  RECT c;
  GetClientRect(h, &c);
  const int old = lb->top;
  // An item above the view becomes the top one; for one below, the loop drops rows from the top
  // until it fits. In a client area 40 high with 16-pixel rows and top = 0, item 3 ends at 64,
  // then 48, then 32, which leaves top = 2.
  if (i < lb->top) lb->top = i;
  while (lb->top < i && ItemRect(h, lb, i).bottom > c.bottom) ++lb->top;
  if (lb->top != old) InvalidateRect(h, nullptr, TRUE);
}

bool Selected(const ListBox* lb, HWND h, int i) {
  if (!lb->list.Valid(i)) return false;
  // The two kinds of list keep their selection in different places, so code that asks about either
  // kind should go through here.
  return Multi(h) ? lb->list.items[i].selected : lb->cur == i;
}

UINT StateOf(HWND h, const ListBox* lb, int i) {
  return (Selected(lb, h, i) ? ODS_SELECTED : 0u) | (lb->focus && lb->caret == i ? ODS_FOCUS : 0u);
}

// Draws one item with an action (owner-drawn lists ask the parent).
void DrawOne(HWND h, ListBox* lb, int i, UINT action) {
  // Callers pass -1 freely for "no item" (an old selection or focus that never was), and this
  // check turns that into nothing to draw.
  if (!lb->list.Valid(i)) return;
  // Ordinary items are only invalidated and appear at the next WM_PAINT; owner-drawn ones are
  // drawn right away, so the state must be up to date before the call.
  if (!OwnerDraw(h)) {
    RECT r = ItemRect(h, lb, i);
    InvalidateRect(h, &r, TRUE);
    return;
  }
  HDC dc = ControlDC(h);
  DrawItem(h, dc, ODT_LISTBOX, i, action, StateOf(h, lb, i), ItemRect(h, lb, i), lb->list.items[i].data);
  ReleaseControlDC(h, dc);
}

// Moves the single selection (and the focus item) to i, drawing what changed.
void Select(HWND h, ListBox* lb, int i) {
  const int old = lb->cur, old_caret = lb->caret;
  if (old == i && old_caret == i) return;
  // Scroll first, so that the rectangles drawn below are worked out from the final top item.
  EnsureVisible(h, lb, i);
  if (lb->focus && old_caret >= 0 && old_caret != i) {
    // StateOf compares with `caret`, so it is cleared for a moment to have the old item drawn
    // without ODS_FOCUS.
    lb->caret = -1;
    DrawOne(h, lb, old_caret, ODA_FOCUS);
  }
  // Changed before both draws: the old item then reports itself unselected and the new one
  // selected.
  lb->cur = i;
  if (old != i) {
    DrawOne(h, lb, old, ODA_SELECT);
    DrawOne(h, lb, i, ODA_SELECT);
  }
  lb->caret = i;
  if (lb->focus && old_caret != i) DrawOne(h, lb, i, ODA_FOCUS);
}

// An extended selection: the items from the anchor to i selected (the
// others cleared unless kept), the focus on i.
void SelectRange(HWND h, ListBox* lb, int i, bool keep_others) {
  // Without an anchor the range is item i alone. With the anchor at 2, going to 5 selects 2 to 5,
  // and going on to 1 selects 1 to 2, since the anchor is not moved here.
  const int a = lb->anchor < 0 ? i : lb->anchor;
  const int lo = std::min(a, i), hi = std::max(a, i);
  for (int k = 0; k < lb->list.Count(); ++k) {
    const bool want = (k >= lo && k <= hi) || (keep_others && lb->list.items[k].selected);
    // Only items whose state really changes are redrawn, which spares the parent needless
    // WM_DRAWITEM messages.
    if (lb->list.items[k].selected != want) {
      lb->list.items[k].selected = want;
      DrawOne(h, lb, k, ODA_SELECT);
    }
  }
  const int old = lb->caret;
  lb->caret = i;
  if (lb->focus && old != i) {
    DrawOne(h, lb, old, ODA_FOCUS);
    DrawOne(h, lb, i, ODA_FOCUS);
  }
}

void Remove(HWND h, ListBox* lb, int i) {
  // A copy, because the erase below destroys the item while its data is still needed for
  // WM_DELETEITEM.
  const Item it = lb->list.items[i];
  lb->list.items.erase(lb->list.items.begin() + i);
  // Items with strings are reported too when they carry nonzero data, so the parent can release
  // what it attached.
  if (OwnerDraw(h) || it.data) DeleteItem(h, ODT_LISTBOX, i, it.data);
  // The selection follows its item: with cur = 3, removing item 1 makes it 2, and removing item 3
  // leaves none.
  if (lb->cur == i) lb->cur = -1;
  else if (lb->cur > i) --lb->cur;
  if (lb->caret >= lb->list.Count()) lb->caret = lb->list.Count() - 1;
  if (lb->top >= lb->list.Count()) lb->top = std::max(0, lb->list.Count() - 1);
}

void Added(HWND h, ListBox* lb, int at) {
  // Insert answers LB_ERR for a bad index; there is then no item to measure.
  if (at < 0) return;
  if (Style(h) & LBS_OWNERDRAWVARIABLE)
    lb->list.items[at].height = MeasureItem(h, ODT_LISTBOX, at, lb->list.items[at].data, lb->item_height);
  else
    lb->list.items[at].height = lb->item_height;
  // An item put at or before the selected one pushes it down: with cur = 2, adding at 1 makes it
  // 3. Multiple-selection lists need no such step, as their flags move with the items.
  if (lb->cur >= at && lb->cur >= 0 && !Multi(h)) ++lb->cur;
  InvalidateRect(h, nullptr, TRUE);
}

// The face: the background, then each visible item (owner-drawn ones by
// the parent; the others with their text, the selection in the highlight
// colours and the focus rectangle on the focus item).
void Paint(HWND h, ListBox* lb) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  {
    // The block ends the painter's life before EndPaint, so its destructor puts the font back
    // while the DC is still valid.
    FacePainter p(h, dc, WM_CTLCOLORLISTBOX, COLOR_WINDOW);
    p.Fill(c, p.background());
    for (int i = lb->top; i < lb->list.Count(); ++i) {
      RECT r = ItemRect(h, lb, i);
      // Compared by the top edge, so a last row that is only partly visible is still drawn.
      if (r.top >= c.bottom) break;
      if (OwnerDraw(h)) {
        DrawItem(h, dc, ODT_LISTBOX, i, ODA_DRAWENTIRE, StateOf(h, lb, i), r, lb->list.items[i].data);
        continue;
      }
      const bool selected = Selected(lb, h, i);
      if (selected) p.Fill(r, COLOR_HIGHLIGHT);
      RECT text = r;
      text.left += 2;
      // -1 leaves the text colour that the parent may have set in answer to WM_CTLCOLORLISTBOX.
      const int colour = !IsWindowEnabled(h) ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : -1;
      UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
      if (Style(h) & LBS_USETABSTOPS) format |= DT_EXPANDTABS;
      p.Text(lb->list.items[i].text, text, format, colour);
      if (lb->focus && lb->caret == i) p.Focus(r);
    }
  }
  EndPaint(h, &ps);
}

// Without LBS_NOTIFY the parent hears nothing of focus, selection or double clicks.
void NotifyIf(HWND h, int code) {
  if (Style(h) & LBS_NOTIFY) Notify(h, code);
}

}  // namespace

LRESULT ListBoxProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  ListBox* lb = Get<ListBox>(h);
  switch (m) {
    case WM_NCCREATE: {
      lb = Make<ListBox>(h);
      DWORD st = Style(h);
      // Sorting and string storage are fixed here from the creation style; the other style tests
      // read the window's style afresh each time.
      lb->list.sorted = (st & LBS_SORT) != 0;
      lb->list.strings = !(st & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (st & LBS_HASSTRINGS);
      return DefWindowProc(h, m, w, l);
    }
    case WM_NCDESTROY:
      Free<ListBox>(h);
      return DefWindowProc(h, m, w, l);
    default: break;
  }
  // There is no state before WM_NCCREATE or after WM_NCDESTROY, and the cases below all rely on
  // it.
  if (!lb) return DefWindowProc(h, m, w, l);
  // Narrowing to int first keeps the sign: a -1 passed as 0xFFFFFFFF in a 64-bit WPARAM would
  // otherwise become a large positive index.
  auto index = static_cast<intptr_t>(static_cast<int>(w));
  switch (m) {
    case WM_CREATE:
      // Fixed-height lists ask once, before there are items, hence index 0 and data 0; variable
      // ones ask for each item in Added.
      if (Style(h) & LBS_OWNERDRAWFIXED) lb->item_height = MeasureItem(h, ODT_LISTBOX, 0, 0, lb->item_height);
      return 0;
    // Emptied here rather than when the state is freed, so that the WM_DELETEITEM messages go out
    // while the window still exists.
    case WM_DESTROY:
      while (lb->list.Count()) Remove(h, lb, lb->list.Count() - 1);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: {
      int at = lb->list.Add(l);
      Added(h, lb, at);
      return at;
    }
    case LB_INSERTSTRING: {
      int at = lb->list.Insert(index, l);
      Added(h, lb, at);
      return at;
    }
    case LB_DELETESTRING:
      if (!lb->list.Valid(index)) return LB_ERR;
      Remove(h, lb, static_cast<int>(index));
      InvalidateRect(h, nullptr, TRUE);
      return lb->list.Count();
    case LB_RESETCONTENT:
      while (lb->list.Count()) Remove(h, lb, 0);
      lb->cur = lb->caret = -1;
      lb->top = 0;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LB_GETCOUNT: return lb->list.Count();
    // In a multiple-selection list this answers the focus item, which need not be selected.
    case LB_GETCURSEL: return Multi(h) ? lb->caret : lb->cur;
    case LB_SETCURSEL:
      if (Multi(h)) return LB_ERR;
      // An invalid index, -1 included, clears the selection, and LB_ERR is the answer even though
      // that worked.
      if (!lb->list.Valid(index)) {
        Select(h, lb, -1);
        return LB_ERR;
      }
      Select(h, lb, static_cast<int>(index));
      return index;
    case LB_GETSEL: return lb->list.Valid(index) ? (Selected(lb, h, static_cast<int>(index)) ? 1 : 0) : LB_ERR;
    case LB_SETSEL: {
      if (!Multi(h)) return LB_ERR;
      // Here the index is in lParam and the on/off flag in wParam, so `index` is of no use; -1
      // means all items.
      auto i = static_cast<intptr_t>(static_cast<int>(l));
      if (i == -1) {
        for (Item& it : lb->list.items) it.selected = w != 0;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
      }
      if (!lb->list.Valid(i)) return LB_ERR;
      lb->list.items[i].selected = w != 0;
      DrawOne(h, lb, static_cast<int>(i), ODA_SELECT);
      return 0;
    }
    case LB_GETSELCOUNT: {
      if (!Multi(h)) return LB_ERR;
      return std::count_if(lb->list.items.begin(), lb->list.items.end(), [](const Item& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
      if (!Multi(h)) return LB_ERR;
      int* out = reinterpret_cast<int*>(l);
      int n = 0;
      // wParam is the capacity of the caller's array, and the loop stops when it is full.
      for (int i = 0; i < lb->list.Count() && n < static_cast<int>(w); ++i)
        if (lb->list.items[i].selected) out[n++] = i;
      return n;
    }
    case LB_GETTEXT: return lb->list.GetText(index, reinterpret_cast<char*>(l));
    case LB_GETTEXTLEN: return lb->list.TextLength(index);
    case LB_GETITEMDATA: return lb->list.Valid(index) ? static_cast<LRESULT>(lb->list.items[index].data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!lb->list.Valid(index)) return LB_ERR;
      lb->list.items[index].data = static_cast<ULONG_PTR>(l);
      return TRUE;
    case LB_GETITEMRECT:
      // Index 0 is accepted even in an empty list and gives the rectangle a first item would have.
      if (!l || (!lb->list.Valid(index) && index != 0)) return LB_ERR;
      *reinterpret_cast<RECT*>(l) = ItemRect(h, lb, static_cast<int>(index));
      return 1;
    case LB_GETTOPINDEX: return lb->top;
    case LB_ITEMFROMPOINT: {
      // The item nearest the point (client coordinates) and, in the high
      // word, 1 when the point lies outside the client area.
      const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      RECT c;
      GetClientRect(h, &c);
      const int n = lb->list.Count();
      if (!n) return MAKELONG(0, 1);
      int i = ItemAt(h, lb, p.y);
      if (i < 0) i = p.y < 0 ? lb->top : n - 1;
      // The high word is also 1 in the blank space below the last item. With three 16-pixel rows
      // from top 0 in a taller client area, y = 60 gives item 2 and 1.
      return MAKELONG(i, PtInRect(&c, p) && ItemAt(h, lb, p.y) >= 0 ? 0 : 1);
    }
    case LB_SETTOPINDEX:
      if (!lb->list.Valid(index)) return LB_ERR;
      lb->top = static_cast<int>(index);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LB_GETITEMHEIGHT:
      if (Style(h) & LBS_OWNERDRAWVARIABLE) return lb->list.Valid(index) ? lb->list.items[index].height : LB_ERR;
      return lb->item_height;
    case LB_SETITEMHEIGHT: {
      UINT height = LOWORD(l);
      if (!height || height > 255) return LB_ERR;
      if (Style(h) & LBS_OWNERDRAWVARIABLE) {
        if (!lb->list.Valid(index)) return LB_ERR;
        lb->list.items[index].height = height;
      } else {
        lb->item_height = height;
      }
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case LB_GETCARETINDEX: return lb->caret;
    case LB_SETCARETINDEX:
      if (!lb->list.Valid(index)) return LB_ERR;
      lb->caret = static_cast<int>(index);
      return 0;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return lb->list.Find(index, reinterpret_cast<const char*>(l), m == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      int i = lb->list.Find(index, reinterpret_cast<const char*>(l), false);
      if (i < 0) return LB_ERR;
      if (Multi(h)) {
        lb->list.items[i].selected = true;
        lb->caret = i;
      } else {
        Select(h, lb, i);
      }
      return i;
    }
    case WM_SETFOCUS:
      lb->focus = true;
      // The focus starts on the selected item, or on the first when nothing is selected.
      if (lb->caret < 0 && lb->list.Count()) lb->caret = std::max(0, lb->cur);
      DrawOne(h, lb, lb->caret, ODA_FOCUS);
      NotifyIf(h, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      lb->focus = false;
      DrawOne(h, lb, lb->caret, ODA_FOCUS);
      NotifyIf(h, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      // Taking the focus first lets WM_SETFOCUS set `focus`, so the drawing below already shows
      // it.
      if (GetFocus() != h) SetFocus(h);
      int i = ItemAt(h, lb, GET_Y_LPARAM(l));
      // A press below the last item changes nothing and starts no tracking, so its release sends
      // no notification.
      if (i < 0) return 0;
      if (Extended(h)) {
        // A click selects the item alone, Shift extends from the anchor,
        // Ctrl adds or removes the item.
        const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0, ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        if (shift) {
          SelectRange(h, lb, i, ctrl);
        } else if (ctrl) {
          lb->list.items[i].selected = !lb->list.items[i].selected;
          DrawOne(h, lb, i, ODA_SELECT);
          lb->anchor = lb->caret = i;
        } else {
          lb->anchor = i;
          SelectRange(h, lb, i, false);
        }
      } else if (Multi(h)) {
        lb->list.items[i].selected = !lb->list.items[i].selected;
        DrawOne(h, lb, i, ODA_SELECT);
        lb->caret = i;
      } else if ((GetKeyState(VK_CONTROL) & 0x8000) && lb->cur == i) {
        // Ctrl and a press on the selected item take the selection away.
        lb->cur = -1;
        DrawOne(h, lb, i, ODA_SELECT);
        lb->cancelled = true;
      } else {
        Select(h, lb, i);
      }
      SetCapture(h);
      // The capture brings the release here even when the pointer has left the list, and the
      // notification waits for it.
      lb->tracking = true;
      return 0;
    }
    case WM_LBUTTONUP:
      if (!lb->tracking) return 0;
      lb->tracking = false;
      if (GetCapture() == h) ReleaseCapture();
      NotifyIf(h, lb->cancelled ? LBN_SELCANCEL : LBN_SELCHANGE);
      lb->cancelled = false;
      return 0;
    case WM_LBUTTONDBLCLK:
      NotifyIf(h, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN: {
      int n = lb->list.Count();
      if (!n) return 0;
      // With no item yet this is -1, and both VK_UP and VK_DOWN then lead to item 0.
      int from = Multi(h) ? lb->caret : lb->cur;
      int to = from;
      switch (w) {
        case VK_UP: to = std::max(0, from - 1); break;
        case VK_DOWN: to = std::min(n - 1, from + 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        default: return 0;
      }
      EnsureVisible(h, lb, to);
      if (Extended(h)) {
        // Arrows select the item reached; with Shift the range from the anchor.
        if ((GetKeyState(VK_SHIFT) & 0x8000) == 0) lb->anchor = to;
        SelectRange(h, lb, to, false);
        NotifyIf(h, LBN_SELCHANGE);
        return 0;
      }
      if (Multi(h)) {
        // Arrows in a plain multiple-selection list move only the focus; the flags stay as they
        // are and no LBN_SELCHANGE is sent.
        int old = lb->caret;
        lb->caret = to;
        DrawOne(h, lb, old, ODA_FOCUS);
        DrawOne(h, lb, to, ODA_FOCUS);
        return 0;
      }
      if (to != from) {
        Select(h, lb, to);
        NotifyIf(h, LBN_SELCHANGE);
      }
      return 0;
    }
    case WM_CHAR: {
      // Type-ahead: the next item after the focus starting with the
      // character (case folded, wrapping round).
      if (!lb->list.strings || w < 0x20 || w > 0xFF) return 0;
      const char key[2] = {static_cast<char>(w), 0};
      const int from = Multi(h) ? lb->caret : lb->cur;
      const int i = lb->list.Find(from, key, false);
      // Find tries the starting item last, so getting `from` back means no other item matches.
      if (i < 0 || i == from) return 0;
      if (Extended(h)) {
        lb->anchor = i;
        SelectRange(h, lb, i, false);
      } else if (Multi(h)) {
        const int old = lb->caret;
        lb->caret = i;
        DrawOne(h, lb, old, ODA_FOCUS);
        DrawOne(h, lb, i, ODA_FOCUS);
        return 0;
      } else {
        Select(h, lb, i);
      }
      NotifyIf(h, LBN_SELCHANGE);
      return 0;
    }
    case WM_PAINT: Paint(h, lb); return 0;
    default: break;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace qv::win::ctl
