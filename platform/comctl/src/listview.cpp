// The list view: items with texts (and subitem texts), images, data and
// selected/focused states (LVN_ITEMCHANGING/LVN_ITEMCHANGED), the icon view
// (cells of the icon spacing, positions got and set) and the report view
// (rows under the header, owner-drawn rows by WM_DRAWITEM), rectangles, hit
// tests, scrolling into view, clicks told as NM_CLICK, the header's
// notifications handed on to the parent, texts and images asked of the
// parent, state images, sorting, label editing, and painting.
#include <algorithm>
#include <cstring>
#include <vector>

#include "draw.h"
#include "internal.h"
#include "label_edit.h"

namespace qv::comctl {

namespace {

// Implements the list view's window procedure over one List object held by the window, from
// WM_NCCREATE to WM_NCDESTROY. Messages change that object, and painting and hit tests both take
// their rectangles from ItemRect, so they agree on where things are. Notifications and requests
// for text go to the parent, which may change the list or destroy the window before it answers.
// Code that goes on afterwards therefore fetches the state again with Get<List> or checks it with
// Exists or Valid.
constexpr int kHeaderHeight = kLineHeight + 4;

// texts and asked run in parallel and are resized together in SetText. Index 0 exists from the
// start, and sorted insertion reads it without a check.
struct Item {
  std::vector<std::string> texts{1};  // by subitem
  std::vector<bool> asked{false};     // by subitem: the text is the parent's (LPSTR_TEXTCALLBACK)
  bool image_asked = false;           // the image is the parent's (I_IMAGECALLBACK)
  int image = 0;
  LPARAM param = 0;
  UINT state = 0;
  POINT pos{};  // icon views: the image's top-left corner
};

// sub names the entry of an item's texts that the column shows, so the order of the columns need
// not follow that of the texts.
struct Column {
  std::string text;
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  int sub = 0;
};

struct List {
  std::vector<Item> items;
  std::vector<Column> columns;
  // Destroyed with the control unless LVS_SHAREIMAGELISTS is set.
  HIMAGELIST normal = nullptr, small = nullptr, state_list = nullptr;
  COLORREF back, text, text_back;
  HWND header = nullptr;
  int top = 0;  // report view: the first row shown
  // 0 means the system's icon spacing; only the large icon view uses these.
  int spacing_cx = 0, spacing_cy = 0;
  // 0 until the parent answers WM_MEASUREITEM; RowHeight works the height out meanwhile.
  int row_height = 0;
  // -1 records a press on empty space, which is still told as a click without an item.
  int click = -2;  // the item under the last button press; -2 for none
  POINT click_at{};
  UINT click_keys = 0;
  bool edit_armed = false;  // the press was on the label of the focused, selected item
  HWND edit = nullptr;      // the label being edited
  // Insert and Remove shift it along with the items, so the edit's end reaches the right one.
  int edit_item = -1;
};

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

// The stored pointer is compared first, so the items of a List already freed are not read.
bool Valid(HWND h, const List& l, int i) {
  return Get<List>(h) == &l && i >= 0 && i < static_cast<int>(l.items.size());
}

// Asks the parent for an item's text (sub-item `sub`) or image; keeps the
// answer with LVIF_DI_SETITEM.  The list may have changed afterwards.
void Ask(HWND h, int i, int sub, UINT mask, std::string* text, int* image) {
  List* l = Get<List>(h);
  if (!l || i < 0 || i >= static_cast<int>(l->items.size())) return;
  // Zeroed, so a parent that writes nothing gives an empty text.
  char buffer[260] = {};
  NMLVDISPINFOA nm{};
  // Good only until the notification is sent, which may move or remove the items.
  const Item& it = l->items[static_cast<size_t>(i)];
  nm.item.mask = mask;
  nm.item.iItem = i;
  nm.item.iSubItem = sub;
  nm.item.pszText = buffer;
  nm.item.cchTextMax = sizeof buffer;
  // The stored values go in first, so an image the parent leaves alone comes back unchanged.
  nm.item.iImage = it.image;
  nm.item.lParam = it.param;
  nm.item.state = it.state;
  SendNotify(h, &nm.hdr, LVN_GETDISPINFOA);
  const std::string got = AnsweredText(nm.item.pszText, buffer, sizeof buffer);
  if (text) *text = got;
  if (image) *image = nm.item.iImage;
  // Without LVIF_DI_SETITEM the answer is used once and asked for again next time. The state is
  // fetched anew because the parent may have removed it or shortened the list.
  if (!(nm.item.mask & LVIF_DI_SETITEM) || !(l = Get<List>(h)) || i >= static_cast<int>(l->items.size())) return;
  Item& kept = l->items[static_cast<size_t>(i)];
  if ((mask & LVIF_TEXT) && static_cast<size_t>(sub) < kept.texts.size()) {
    kept.texts[static_cast<size_t>(sub)] = got;
    // Clearing the mark stops further requests for this text.
    kept.asked[static_cast<size_t>(sub)] = false;
  }
  if (mask & LVIF_IMAGE) {
    kept.image = nm.item.iImage;
    kept.image_asked = false;
  }
}

// An item's text and image as shown: its own, or the parent's.
std::string ItemText(HWND h, const List& l, int i, size_t sub) {
  const Item& it = l.items[static_cast<size_t>(i)];
  // A subitem that was never set reads as empty.
  if (sub >= it.texts.size()) return std::string();
  if (!it.asked[sub]) return it.texts[sub];
  std::string text;
  // The parent runs inside this call, so callers must check the list before they use it again.
  Ask(h, i, static_cast<int>(sub), LVIF_TEXT, &text, nullptr);
  return text;
}

int ItemImage(HWND h, const List& l, int i) {
  const Item& it = l.items[static_cast<size_t>(i)];
  if (!it.image_asked) return it.image;
  // Starts from the stored value in case Ask returns without an answer.
  int image = it.image;
  Ask(h, i, 0, LVIF_IMAGE, nullptr, &image);
  return image;
}

void SetText(Item& it, size_t sub, LPCSTR text) {
  // Setting subitem 3 of a new item makes four entries; those between are empty and not asked for.
  if (it.texts.size() <= sub) {
    it.texts.resize(sub + 1);
    it.asked.resize(sub + 1, false);
  }
  it.texts[sub] = TextIn(text);
  // The marker is a pointer value, not a string, so it is compared and not read; TextIn stores an
  // empty text for it.
  it.asked[sub] = text == LPSTR_TEXTCALLBACKA;
}

void SetImage(Item& it, int image) {
  it.image = image;
  it.image_asked = image == I_IMAGECALLBACK;
}

// The state image of an item (its index in the state bits, 1 the first),
// -1 for none.
int StateImage(const Item& it) { return static_cast<int>((it.state & LVIS_STATEIMAGEMASK) >> 12) - 1; }
UINT View(HWND h) { return Style(h) & LVS_TYPEMASK; }
bool Icons(HWND h) { return View(h) == LVS_ICON || View(h) == LVS_SMALLICON; }

// An image list's own size takes the place of the system's icon size.
void IconSize(HWND h, const List& l, int* cx, int* cy) {
  HIMAGELIST il = View(h) == LVS_ICON ? l.normal : l.small;
  *cx = View(h) == LVS_ICON ? GetSystemMetrics(SM_CXICON) : GetSystemMetrics(SM_CXSMICON);
  *cy = View(h) == LVS_ICON ? GetSystemMetrics(SM_CYICON) : GetSystemMetrics(SM_CYSMICON);
  if (il) ImageList_GetIconSize(il, cx, cy);
}

void Spacing(HWND h, const List& l, int* cx, int* cy) {
  if (View(h) == LVS_ICON) {
    *cx = l.spacing_cx > 0 ? l.spacing_cx : GetSystemMetrics(SM_CXICONSPACING);
    *cy = l.spacing_cy > 0 ? l.spacing_cy : GetSystemMetrics(SM_CYICONSPACING);
  } else {
    // The small views leave room for 16 characters beside the image: a 16 by 16 image gives 16 + 2
    // + 112 = 130 by 18.
    int icx = 0, icy = 0;
    IconSize(h, l, &icx, &icy);
    *cx = icx + 2 + 16 * kCharWidth;
    *cy = std::max(icy, kLineHeight) + 2;
  }
}

int HeaderHeight(HWND h) {
  return View(h) == LVS_REPORT && !(Style(h) & LVS_NOCOLUMNHEADER) ? kHeaderHeight : 0;
}

int RowHeight(HWND h, const List& l) {
  // A height the parent measured wins over the one worked out from text and small images.
  if (l.row_height > 0) return l.row_height;
  int cx = 0, cy = 0;
  if (l.small) ImageList_GetIconSize(l.small, &cx, &cy);
  return std::max(kLineHeight, cy);
}

int ColumnsWidth(const List& l) {
  int w = 0;
  for (const Column& c : l.columns) w += c.cx;
  return w;
}

// The cell origin of an icon-view item from its position.
POINT CellOf(HWND h, const List& l, POINT pos) {
  int scx = 0, scy = 0, icx = 0, icy = 0;
  Spacing(h, l, &scx, &scy);
  IconSize(h, l, &icx, &icy);
  // Undoes what Slot adds: with a spacing of 75 and an image 32 wide, the cell starts 21 to the
  // left of the image and 2 above it.
  if (View(h) == LVS_ICON) return POINT{pos.x - (scx - icx) / 2, pos.y - 2};
  return POINT{pos.x - 1, pos.y - 1};
}

// The position the arrangement gives the n-th item.
POINT Slot(HWND h, const List& l, int n) {
  RECT c;
  GetClientRect(h, &c);
  int scx = 0, scy = 0, icx = 0, icy = 0;
  Spacing(h, l, &scx, &scy);
  IconSize(h, l, &icx, &icy);
  // LVS_ALIGNLEFT fills columns from the top; otherwise rows fill from the left.
  const bool left = Style(h) & LVS_ALIGNLEFT;
  // At least one item per line, so a tiny window doesn't lead to a division by zero.
  const int per = left ? std::max(1, static_cast<int>(c.bottom) / scy) : std::max(1, static_cast<int>(c.right) / scx);
  // With 4 per line and rows filling first, item 6 gets column 2 and row 1.
  const int col = left ? n / per : n % per, row = left ? n % per : n / per;
  const POINT cell{col * scx, row * scy};
  if (View(h) == LVS_ICON) return POINT{cell.x + (scx - icx) / 2, cell.y + 2};
  return POINT{cell.x + 1, cell.y + 1};
}

// 0 without a state image list, and then no room is kept for state images.
int StateWidth(const List& l) {
  int cx = 0, cy = 0;
  if (l.state_list) ImageList_GetIconSize(l.state_list, &cx, &cy);
  return cx;
}

// False for a bad index or an unknown code, or when the list changed while the parent was asked
// for a text. Report rows are placed from the top row and the icon views from each item's pos.
bool ItemRect(HWND h, const List& l, int i, int code, RECT* out) {
  if (i < 0 || i >= static_cast<int>(l.items.size())) return false;
  // Only labels outside the report view depend on the text's width, so only those may ask the
  // parent.
  const bool labels = View(h) != LVS_REPORT && (code == LVIR_LABEL || code == LVIR_BOUNDS || code == LVIR_SELECTBOUNDS);
  const std::string text = labels ? ItemText(h, l, i, 0) : std::string();
  // Must come after the text request and before the item is touched.
  if (!Valid(h, l, i)) return false;
  const Item& it = l.items[static_cast<size_t>(i)];
  const int sw = StateWidth(l);
  int icx = 0, icy = 0;
  IconSize(h, l, &icx, &icy);
  RECT icon{}, label{};
  if (View(h) == LVS_ICON) {
    int scx = 0, scy = 0;
    Spacing(h, l, &scx, &scy);
    const POINT o = CellOf(h, l, it.pos);
    icon = RECT{o.x, o.y, o.x + scx, o.y + icy + 4};
    // The label is centred and held to the cell's width; "abc" takes 21 + 4 = 25 pixels.
    const int tw = std::min(scx, TextWidth(text) + 4);
    label = RECT{o.x + (scx - tw) / 2, icon.bottom, o.x + (scx - tw) / 2 + tw, icon.bottom + kLineHeight};
  } else if (View(h) == LVS_SMALLICON || View(h) == LVS_LIST) {
    const POINT o = CellOf(h, l, it.pos);
    const int rh = std::max(icy, kLineHeight);
    // The state image's width is left free in front of the icon.
    icon = RECT{o.x + sw, o.y, o.x + sw + icx + 2, o.y + rh};
    label = RECT{icon.right, o.y, icon.right + TextWidth(text) + 4, o.y + rh};
  } else {
    const int rh = RowHeight(h, l);
    // Rows above the top come out over the header or higher. With top 5, rows of 16 and a header
    // of 20, row 7 starts at 20 + 32 = 52.
    const int y = HeaderHeight(h) + (i - l.top) * rh;
    const int c0 = l.columns.empty() ? 0 : l.columns[0].cx;
    // Held to the first column, so images can't push the label beyond a narrow one.
    const int iw = std::min(sw + (l.small ? icx : 0), c0);
    icon = RECT{std::min(sw, iw), y, iw, y + rh};
    label = RECT{iw, y, std::max(iw, c0), y + rh};
    // Bounds span the columns, and so does the selection of an owner-drawn row. Other rows take as
    // selection only the first column's icon and label.
    if (code == LVIR_BOUNDS || (code == LVIR_SELECTBOUNDS && (Style(h) & LVS_OWNERDRAWFIXED))) {
      *out = RECT{0, y, ColumnsWidth(l), y + rh};
      return true;
    }
  }
  switch (code) {
    case LVIR_ICON: *out = icon; break;
    case LVIR_LABEL: *out = label; break;
    case LVIR_BOUNDS:
    case LVIR_SELECTBOUNDS: UnionRect(out, &icon, &label); break;
    default: return false;
  }
  return true;
}

// Where an item's state image is drawn: left of its image.
bool StateRect(HWND h, const List& l, int i, RECT* out) {
  // False also means that no state list is set, so callers skip the drawing.
  const int sw = StateWidth(l);
  if (!sw || i < 0 || i >= static_cast<int>(l.items.size())) return false;
  int scx = 0, scy = 0;
  ImageList_GetIconSize(l.state_list, &scx, &scy);
  RECT icon{};
  // Asking for the icon part sends no text request, so the list can't change here.
  ItemRect(h, l, i, LVIR_ICON, &icon);
  // In the large icon view the state image ends level with the image's bottom; elsewhere it is
  // centred in the row.
  if (View(h) == LVS_ICON) {
    const POINT p = l.items[static_cast<size_t>(i)].pos;
    int icx = 0, icy = 0;
    IconSize(h, l, &icx, &icy);
    *out = RECT{p.x - scx, p.y + icy - scy, p.x, p.y + icy};
  } else {
    *out = RECT{icon.left - sw, icon.top + (icon.bottom - icon.top - scy) / 2, icon.left,
                icon.top + (icon.bottom - icon.top - scy) / 2 + scy};
  }
  return true;
}

struct Hit {
  int item = -1, sub = 0;
  UINT flags = LVHT_NOWHERE;
};

// Answers the item, column and part under a client point. In the icon views it may ask the parent
// for texts, so callers should treat the list as possibly changed.
Hit HitTest(HWND h, const List& l, POINT p) {
  Hit hit;
  RECT c;
  GetClientRect(h, &c);
  // The sides add up: a point above and to the left sets both flags.
  UINT out = 0;
  if (p.x < 0) out |= LVHT_TOLEFT;
  if (p.x >= c.right) out |= LVHT_TORIGHT;
  if (p.y < 0) out |= LVHT_ABOVE;
  if (p.y >= c.bottom) out |= LVHT_BELOW;
  if (out) {
    hit.flags = out;
    return hit;
  }
  if (View(h) == LVS_REPORT) {
    if (p.y < HeaderHeight(h)) return hit;
    // With top 5, a header of 20 and rows of 16, y 53 gives 5 + 33 / 16 = row 7.
    const int row = l.top + (p.y - HeaderHeight(h)) / RowHeight(h, l);
    // Right of the last column no item is hit, even beside a row.
    if (row < 0 || row >= static_cast<int>(l.items.size()) || p.x >= ColumnsWidth(l)) return hit;
    hit.item = row;
    RECT icon{};
    ItemRect(h, l, row, LVIR_ICON, &icon);
    hit.flags = p.x < icon.left ? LVHT_ONITEMSTATEICON : p.x < icon.right ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    int x = 0;
    for (size_t k = 0; k < l.columns.size(); ++k) {
      // A column of width 0 spans no pixel and can't be hit.
      if (p.x >= x && p.x < x + l.columns[k].cx) hit.sub = static_cast<int>(k);
      x += l.columns[k].cx;
    }
    return hit;
  }
  // The item drawn last lies on top.
  for (int i = static_cast<int>(l.items.size()) - 1; i >= 0; --i) {
    RECT icon{}, label{}, state{};
    ItemRect(h, l, i, LVIR_ICON, &icon);
    if (!ItemRect(h, l, i, LVIR_LABEL, &label)) return hit;  // the list changed while asked for a text
    const bool on_state = StateRect(h, l, i, &state) && PtInRect(&state, p);
    if (PtInRect(&icon, p) || PtInRect(&label, p) || on_state) {
      hit.item = i;
      // The state image is tested first, so it wins where the areas overlap.
      hit.flags = on_state ? LVHT_ONITEMSTATEICON : PtInRect(&icon, p) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
      return hit;
    }
  }
  return hit;
}

void InvalidateItem(HWND h, const List& l, int i) {
  RECT r{};
  // ItemRect may ask for a text here; when it fails, nothing is marked for painting.
  if (ItemRect(h, l, i, LVIR_BOUNDS, &r)) InvalidateRect(h, &r, TRUE);
}

// Looks the state up afresh, so it may be called after any notification.
bool Exists(HWND h, int i) {
  List* l = Get<List>(h);
  return l && i >= 0 && i < static_cast<int>(l->items.size());
}

LRESULT TellItem(HWND h, UINT code, int i, UINT new_state, UINT old_state, UINT changed) {
  NMLISTVIEW nm{};
  nm.iItem = i;
  nm.uNewState = new_state;
  nm.uOldState = old_state;
  nm.uChanged = changed;
  // Notices about the whole list pass -1 and leave lParam at 0.
  if (Exists(h, i)) nm.lParam = Get<List>(h)->items[static_cast<size_t>(i)].param;
  return SendNotify(h, &nm.hdr, code);
}

// One item's state, asked and told; false when refused or gone.
bool SetState(HWND h, int i, UINT state, UINT mask) {
  List* l = Get<List>(h);
  if (!l || !Exists(h, i)) return false;
  const UINT old = l->items[static_cast<size_t>(i)].state;
  // Only the bits in mask change: old 1, state 2 and mask 2 give 3.
  const UINT now = (old & ~mask) | (state & mask);
  // Nothing changes, so nobody is told, but the call succeeds.
  if (now == old) return true;
  // A nonzero answer refuses the change before any item is touched.
  if (TellItem(h, LVN_ITEMCHANGING, i, now, old, LVIF_STATE)) return false;
  if (!(l = Get<List>(h)) || !Exists(h, i)) return false;
  // One focused item; one selected item with LVS_SINGLESEL.
  const UINT gained = now & ~old;
  // Runs over the other items only to take away a focus, or a single selection, that this item
  // gains.
  for (int k = 0; k < static_cast<int>(l->items.size()); ++k) {
    if (k == i) continue;
    UINT drop = 0;
    if ((gained & LVIS_FOCUSED) && (l->items[static_cast<size_t>(k)].state & LVIS_FOCUSED)) drop |= LVIS_FOCUSED;
    if ((gained & LVIS_SELECTED) && (Style(h) & LVS_SINGLESEL) && (l->items[static_cast<size_t>(k)].state & LVIS_SELECTED))
      drop |= LVIS_SELECTED;
    // This nested call only clears bits, so it gains none and goes no deeper.
    if (drop) SetState(h, k, 0, drop);
    // Each notice may have removed the item or the window.
    if (!(l = Get<List>(h)) || !Exists(h, i)) return false;
  }
  l->items[static_cast<size_t>(i)].state = now;
  InvalidateItem(h, *l, i);
  // Sent once the new state is stored, so a parent that asks for it sees the new value.
  TellItem(h, LVN_ITEMCHANGED, i, now, old, LVIF_STATE);
  return true;
}

// The last top row that still fills the page.
int MaxTop(HWND h, const List& l) {
  RECT c;
  GetClientRect(h, &c);
  // Counts whole rows only, and at least one when the window is lower than a row.
  const int per = std::max(1, (static_cast<int>(c.bottom) - HeaderHeight(h)) / RowHeight(h, l));
  // Ten items at four a page give 6, which shows rows 6 to 9.
  return std::max(0, static_cast<int>(l.items.size()) - per);
}

void EnsureVisible(HWND h, List* l, int i) {
  if (View(h) != LVS_REPORT || i < 0 || i >= static_cast<int>(l->items.size())) return;
  RECT c;
  GetClientRect(h, &c);
  const int per = std::max(1, (static_cast<int>(c.bottom) - HeaderHeight(h)) / RowHeight(h, *l));
  // An item above the page becomes its first row, one below becomes its last: with 4 a page and
  // top 0, item 5 moves top to 2.
  if (i < l->top) l->top = i;
  if (i >= l->top + per) l->top = i - per + 1;
  l->top = std::clamp(l->top, 0, MaxTop(h, *l));
  InvalidateRect(h, nullptr, TRUE);
}

// The report view's vertical scroll bar follows the rows (with WS_VSCROLL).
void SyncScroll(HWND h, const List& l) {
  // Setting the scroll info could bring up a bar, so a list without WS_VSCROLL is left alone.
  if (View(h) != LVS_REPORT || !(Style(h) & WS_VSCROLL)) return;
  RECT c;
  GetClientRect(h, &c);
  const int per = std::max(1, (static_cast<int>(c.bottom) - HeaderHeight(h)) / RowHeight(h, l));
  // The range ends at the last row. With ten items and a page of 4, the furthest thumb position is
  // 9 - 4 + 1 = 6, the same as MaxTop.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, static_cast<int>(l.items.size()) - 1),
                static_cast<UINT>(per), l.top, 0};
  SetScrollInfo(h, SB_VERT, &si, FALSE);
}

void LayoutHeader(HWND h, const List& l) {
  if (!l.header) return;
  RECT c;
  GetClientRect(h, &c);
  // The same test as in HeaderHeight, so the rows start below the header just when it is shown.
  const bool shown = View(h) == LVS_REPORT && !(Style(h) & LVS_NOCOLUMNHEADER);
  SetWindowPos(l.header, nullptr, 0, 0, c.right, kHeaderHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(l.header, shown ? SW_SHOWNA : SW_HIDE);
}

// The header's item i must describe columns[i], so each change of a column is followed by this
// call at the same index.
void SyncHeaderItem(const List& l, int i, bool insert) {
  if (!l.header) return;
  const Column& c = l.columns[static_cast<size_t>(i)];
  HDITEMA it{};
  it.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
  it.cxy = c.cx;
  it.pszText = const_cast<LPSTR>(c.text.c_str());
  // Only the two alignment bits of the column's format carry over.
  it.fmt = (c.fmt & 3) | HDF_STRING;
  SendMessage(l.header, insert ? HDM_INSERTITEMA : HDM_SETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
}

void MeasureRows(HWND h, List* l) {
  if (!(Style(h) & LVS_OWNERDRAWFIXED)) return;
  MEASUREITEMSTRUCT mi{};
  mi.CtlType = ODT_LISTVIEW;
  mi.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
  // Filled with the usual height, so a parent that leaves it alone changes nothing in effect.
  mi.itemHeight = static_cast<UINT>(RowHeight(h, *l));
  SendMessage(GetParent(h), WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
  // Takes answers from 1 to 999 only; the state is fetched again, as the parent has run.
  if ((l = Get<List>(h)) != nullptr && mi.itemHeight > 0 && mi.itemHeight < 1000)
    l->row_height = static_cast<int>(mi.itemHeight);
}

void DrawText(HDC dc, const RECT& r, const std::string& s, COLORREF fg, COLORREF bg, HFONT font, bool centre) {
  // CLR_NONE leaves what is already painted behind the text.
  if (bg != CLR_NONE) draw::Fill(dc, r, bg);
  const int pad = centre ? std::max(0, (static_cast<int>(r.right - r.left) - TextWidth(s)) / 2) : 2;
  draw::TextIn(dc, r, pad, s, fg, font);
}

// Draws only the rows on the page in the report view, and the items one by one in the others. The
// reference l may die while the parent is asked or draws, so the loops test for that before they
// use it again.
void Paint(HWND h, List& l) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  const HFONT font = reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0));
  const bool focused = GetFocus() == h;
  // Without the focus the selection shows only with LVS_SHOWSELALWAYS.
  const bool show_sel = focused || (Style(h) & LVS_SHOWSELALWAYS);
  const int count = static_cast<int>(l.items.size());
  if (View(h) == LVS_REPORT) {
    const int rh = RowHeight(h, l);
    for (int i = std::max(0, l.top); i < count && Valid(h, l, i); ++i) {
      RECT b{};
      ItemRect(h, l, i, LVIR_BOUNDS, &b);
      // Rows go downwards, so the first one below the window ends the loop.
      if (b.top >= c.bottom) break;
      // A copy, since the parent may change the items while this row is drawn.
      const Item it = l.items[static_cast<size_t>(i)];
      if (Style(h) & LVS_OWNERDRAWFIXED) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTVIEW;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
        dis.itemID = static_cast<UINT>(i);
        dis.itemAction = ODA_DRAWENTIRE;
        // An owner-drawn row is told of its selection even while the window lacks the focus; its
        // focus mark needs the window's.
        dis.itemState = ((it.state & LVIS_SELECTED) ? ODS_SELECTED : 0u) |
                        ((it.state & LVIS_FOCUSED) && focused ? ODS_FOCUS : 0u);
        dis.hwndItem = h;
        dis.hDC = dc;
        dis.rcItem = b;
        dis.itemData = static_cast<ULONG_PTR>(it.param);
        SendMessage(GetParent(h), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        // The parent destroyed the list; EndPaint still runs after the loop.
        if (!Get<List>(h)) break;
        continue;
      }
      int x = 0;
      // Copied for the same reason as the item: a text request can change the columns.
      const std::vector<Column> columns = l.columns;
      for (size_t k = 0; k < columns.size() && Valid(h, l, i); ++k) {
        const Column& col = columns[k];
        RECT cell{x, b.top, x + col.cx, b.top + rh};
        x += col.cx;
        const std::string s = ItemText(h, l, i, static_cast<size_t>(std::max(0, col.sub)));
        const int image = k == 0 ? ItemImage(h, l, i) : 0;
        // Checked between asking and drawing, because what follows reads l again.
        if (!Valid(h, l, i)) break;
        RECT state{};
        // The room for a state image is left free even when this item has none.
        if (k == 0 && StateRect(h, l, i, &state)) {
          if (StateImage(it) >= 0) ImageList_Draw(l.state_list, StateImage(it), dc, state.left, state.top, ILD_TRANSPARENT);
          cell.left = state.right;
        }
        if (k == 0 && l.small) {
          ImageList_Draw(l.small, image, dc, cell.left, cell.top, ILD_TRANSPARENT);
          int icx = 0, icy = 0;
          ImageList_GetIconSize(l.small, &icx, &icy);
          // The text and its highlight start after the image.
          cell.left += icx;
        }
        // Only the first column is highlighted.
        const bool sel = k == 0 && (it.state & LVIS_SELECTED) && show_sel;
        DrawText(dc, cell, s, sel ? draw::Sys(COLOR_HIGHLIGHTTEXT) : l.text,
                 sel ? draw::Sys(COLOR_HIGHLIGHT) : l.text_back, font, false);
      }
    }
  } else {
    HIMAGELIST il = View(h) == LVS_ICON ? l.normal : l.small;
    // Later items are drawn over earlier ones, which is why HitTest searches from the end.
    for (int i = 0; i < count && Valid(h, l, i); ++i) {
      const std::string text = ItemText(h, l, i, 0);
      const int image = ItemImage(h, l, i);
      if (!Valid(h, l, i)) break;
      // Copied after the requests, which may have stored an answer in the item.
      const Item it = l.items[static_cast<size_t>(i)];
      const bool sel = (it.state & LVIS_SELECTED) && show_sel;
      // Half blending without a given colour tints a selected image with the highlight colour.
      if (il) ImageList_Draw(il, image, dc, it.pos.x, it.pos.y, ILD_TRANSPARENT | (sel ? ILD_BLEND50 : 0u));
      RECT state{};
      if (StateImage(it) >= 0 && StateRect(h, l, i, &state))
        ImageList_Draw(l.state_list, StateImage(it), dc, state.left, state.top, ILD_TRANSPARENT);
      RECT label{};
      if (!ItemRect(h, l, i, LVIR_LABEL, &label)) break;
      DrawText(dc, label, text, sel ? draw::Sys(COLOR_HIGHLIGHTTEXT) : l.text,
               sel ? draw::Sys(COLOR_HIGHLIGHT) : l.text_back, font, View(h) == LVS_ICON);
      if ((it.state & LVIS_FOCUSED) && focused) draw::Focus(dc, label);
    }
  }
  EndPaint(h, &ps);
}

// Answers the new index, or -1 for a negative index, a subitem or a full list. In a sorted list
// the wished-for index is ignored.
int Insert(HWND h, List* l, const LVITEMA& in) {
  if (in.iItem < 0 || in.iSubItem != 0 || l->items.size() >= 1000000) return -1;
  Item it;
  if (in.mask & LVIF_TEXT) SetText(it, 0, in.pszText);
  if (in.mask & LVIF_IMAGE) SetImage(it, in.iImage);
  if (in.mask & LVIF_PARAM) it.param = in.lParam;
  // An index beyond the end appends.
  int at = std::min(in.iItem, static_cast<int>(l->items.size()));
  if (Style(h) & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
    const bool up = Style(h) & LVS_SORTASCENDING;
    at = 0;
    while (at < static_cast<int>(l->items.size())) {
      const int cmp = qv::win::CompareFolded1252(l->items[static_cast<size_t>(at)].texts[0], it.texts[0]);
      // Stops only at a strictly greater text (smaller when descending), so equal texts keep the
      // order they came in. Stored texts are compared, so one the parent supplies counts as empty.
      if (up ? cmp > 0 : cmp < 0) break;
      ++at;
    }
  }
  // Takes the slot after all present items, not that of the index, so the others keep their
  // places.
  it.pos = Slot(h, *l, static_cast<int>(l->items.size()));
  l->items.insert(l->items.begin() + at, it);
  // Items from here on move up by one. The marks -1 and -2 are below any index and stay.
  if (l->click >= at) ++l->click;
  if (l->edit_item >= at) ++l->edit_item;
  InvalidateRect(h, nullptr, TRUE);
  TellItem(h, LVN_INSERTITEM, at, 0, 0, 0);
  // Goes through SetState after the insertion is told, so the parent gets the usual state notices.
  if ((in.mask & LVIF_STATE) && (in.stateMask & in.state)) SetState(h, at, in.state, in.stateMask);
  return at;
}

// Tells the parent first, while the item and its data can still be read, and then erases it unless
// the list or item has gone meanwhile.
void Remove(HWND h, int i) {
  TellItem(h, LVN_DELETEITEM, i, 0, 0, 0);
  List* l = Get<List>(h);
  if (!l || !Exists(h, i)) return;
  if (l->edit_item == i) {
    l->edit_item = -1;  // its edit ends without telling anyone
    // The end callback finds -1 as its item and returns before it sends LVN_ENDLABELEDITA.
    if (l->edit) EndLabelEdit(l->edit, true);
    if (!(l = Get<List>(h)) || !Exists(h, i)) return;
  } else if (l->edit_item > i) {
    --l->edit_item;
  }
  l->items.erase(l->items.begin() + i);
  // With the pressed item gone, the release is told as a click on no item.
  if (l->click == i) l->click = -1;
  else if (l->click > i) --l->click;
  // With fewer rows, the old top could leave the page partly empty.
  l->top = std::clamp(l->top, 0, MaxTop(h, *l));
  if (Style(h) & LVS_AUTOARRANGE)
    for (int k = 0; k < static_cast<int>(l->items.size()); ++k) l->items[static_cast<size_t>(k)].pos = Slot(h, *l, k);
  InvalidateRect(h, nullptr, TRUE);
}

// Opens an edit over the item's label and answers its window, or null when refused or gone. The
// text typed comes back through the callback given to BeginLabelEdit.
HWND EditLabel(HWND h, int i) {
  List* l = Get<List>(h);
  if (!l) return nullptr;
  // Only one edit at a time: the former one ends first and offers its text to the parent.
  if (l->edit) {
    EndLabelEdit(l->edit, false);
    if (!(l = Get<List>(h))) return nullptr;
  }
  if (!Exists(h, i)) return nullptr;
  std::string text = ItemText(h, *l, i, 0);
  // Asking for the text may have removed the item.
  if (!Exists(h, i)) return nullptr;
  NMLVDISPINFOA begin{};
  begin.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  begin.item.iItem = i;
  begin.item.pszText = text.data();
  begin.item.cchTextMax = static_cast<int>(text.size()) + 1;
  begin.item.lParam = l->items[static_cast<size_t>(i)].param;
  begin.item.state = l->items[static_cast<size_t>(i)].state;
  if (SendNotify(h, &begin.hdr, LVN_BEGINLABELEDITA)) return nullptr;  // refused
  // The parent may have changed the list while it decided.
  if (!(l = Get<List>(h)) || !Exists(h, i)) return nullptr;
  RECT r{};
  ItemRect(h, *l, i, LVIR_LABEL, &r);
  // At least 70 pixels, so short or empty labels leave room to type.
  r.right = std::max<LONG>(r.right, r.left + 10 * kCharWidth);
  const HFONT font = reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0));
  // Set before the edit opens, since the focus change in there can already end it.
  l->edit_item = i;
  // The callback holds the window handle and not the List, which may be gone by the time the edit
  // ends.
  HWND edit = BeginLabelEdit(h, r, text, font, [h](bool cancelled, const std::string& typed) {
    List* s = Get<List>(h);
    if (!s) return;
    const int item = s->edit_item;
    // Cleared before the parent is told, so that it may start another edit from its handler.
    s->edit = nullptr;
    s->edit_item = -1;
    if (!Exists(h, item)) return;
    std::string copy = typed;
    NMLVDISPINFOA end{};
    end.item.mask = LVIF_TEXT | LVIF_PARAM;
    end.item.iItem = item;
    // A null text tells the parent that the edit was cancelled.
    end.item.pszText = cancelled ? nullptr : copy.data();
    end.item.cchTextMax = static_cast<int>(copy.size()) + 1;
    end.item.lParam = s->items[static_cast<size_t>(item)].param;
    const LRESULT keep = SendNotify(h, &end.hdr, LVN_ENDLABELEDITA);
    // The text is kept only when the parent answers nonzero and the item still exists.
    if (cancelled || !keep || !(s = Get<List>(h)) || !Exists(h, item)) return;
    Item& it = s->items[static_cast<size_t>(item)];
    // A text the parent supplies isn't overwritten; it is asked for again when painted.
    if (!it.asked[0]) it.texts[0] = copy;
    InvalidateRect(h, nullptr, TRUE);
  });
  if (!(l = Get<List>(h))) return nullptr;
  if (!edit) l->edit_item = -1;
  l->edit = edit;
  return edit;
}

// Sorts by the items' data through the caller's function. False when there is no function, or when
// the list went away or changed its length during the sort.
bool Sort(HWND h, List* l, PFNLVCOMPARE compare, LPARAM value) {
  if (!compare) return false;
  if (l->edit) {
    // Ended as cancelled, since edit_item would point at another item after the sort.
    EndLabelEdit(l->edit, true);
    if (!(l = Get<List>(h))) return false;
  }
  // The comparison may look at the list: it sorts a copy.
  std::vector<Item> items = l->items;
  // Stable, so items that compare equal keep their order.
  std::stable_sort(items.begin(), items.end(),
                   [&](const Item& a, const Item& b) { return compare(a.param, b.param, value) < 0; });
  // The comparison is the caller's code; if the number of items changed meanwhile, the sorted copy
  // is dropped.
  if (!(l = Get<List>(h)) || l->items.size() != items.size()) return false;
  l->items = std::move(items);
  // The pressed item's index no longer holds.
  l->click = -2;
  // Without auto-arrange the positions move with their items, so the icons stay where they were on
  // screen.
  if (Icons(h) && (Style(h) & LVS_AUTOARRANGE))
    for (int k = 0; k < static_cast<int>(l->items.size()); ++k) l->items[static_cast<size_t>(k)].pos = Slot(h, *l, k);
  InvalidateRect(h, nullptr, TRUE);
  return true;
}

}  // namespace

// Deals first with the messages that make and free the state, then with those that need it. Sent
// values are treated as untrusted: indexes and pointers are tested per message, and a failed test
// gives FALSE, 0 or -1.
LRESULT ListProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_NCCREATE: {
      List* s = Make<List>(h);
      s->back = s->text_back = GetSysColor(COLOR_WINDOW);
      s->text = GetSysColor(COLOR_WINDOWTEXT);
      return DefWindowProc(h, m, w, l);
    }
    case WM_NCDESTROY:
      if (List* s = Get<List>(h); s && !(Style(h) & LVS_SHAREIMAGELISTS)) {
        // One handle may sit in two slots; the second destroy no longer finds it and does nothing.
        for (HIMAGELIST il : {s->normal, s->small, s->state_list})
          if (il) ImageList_Destroy(il);
      }
      Free<List>(h);
      return DefWindowProc(h, m, w, l);
    default: break;
  }
  List* s = Get<List>(h);
  // Messages can come before the state is made or after it is freed; they get the default
  // handling.
  if (!s) return DefWindowProc(h, m, w, l);
  // Messages that change the rows shown bring the scroll bar up to date.
  struct Sync {
    HWND h;
    bool on;
    // Runs on whichever return is taken, and looks the state up again since the message may have
    // destroyed the window.
    ~Sync() {
      if (List* l = on ? Get<List>(h) : nullptr) SyncScroll(h, *l);
    }
  } sync{h, m == LVM_INSERTITEMA || m == LVM_DELETEITEM || m == LVM_DELETEALLITEMS || m == LVM_ENSUREVISIBLE ||
                m == LVM_SCROLL || m == WM_VSCROLL || m == WM_SIZE || m == WM_KEYDOWN};
  // A snapshot: it may be out of date once a notification was sent.
  const int count = static_cast<int>(s->items.size());
  // Cut to a signed 32-bit value, so that an index of -1 arrives as -1.
  const int iw = static_cast<int>(static_cast<LONG>(w));
  switch (m) {
    case WM_CREATE:
      // Made without a size; LayoutHeader gives it one and hides it outside the report view.
      s->header = CreateWindowEx(0, WC_HEADER, "", WS_CHILD | HDS_BUTTONS | HDS_HORZ, 0, 0, 0, 0, h, nullptr,
                                 nullptr, nullptr);
      // -1 from WM_CREATE makes the creation of the window fail.
      if ((s = Get<List>(h)) == nullptr) return -1;
      LayoutHeader(h, *s);
      MeasureRows(h, s);
      return 0;
    case WM_SIZE:
      LayoutHeader(h, *s);
      return 0;
    case WM_STYLECHANGED:
      LayoutHeader(h, *s);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LVM_GETBKCOLOR: return s->back;
    case LVM_SETBKCOLOR:
      s->back = static_cast<COLORREF>(l);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case LVM_GETTEXTCOLOR: return s->text;
    case LVM_SETTEXTCOLOR:
      s->text = static_cast<COLORREF>(l);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case LVM_GETTEXTBKCOLOR: return s->text_back;
    case LVM_SETTEXTBKCOLOR:
      s->text_back = static_cast<COLORREF>(l);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case LVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(w == LVSIL_NORMAL ? s->normal : w == LVSIL_SMALL ? s->small
                                       : w == LVSIL_STATE ? s->state_list : nullptr);
    case LVM_SETIMAGELIST: {
      if (w != LVSIL_NORMAL && w != LVSIL_SMALL && w != LVSIL_STATE) return 0;
      HIMAGELIST& slot = w == LVSIL_NORMAL ? s->normal : w == LVSIL_SMALL ? s->small : s->state_list;
      // The former list is handed back and not destroyed here, so it is the caller's from now on.
      HIMAGELIST old = slot;
      slot = reinterpret_cast<HIMAGELIST>(l);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETITEMCOUNT: return count;
    case LVM_INSERTITEMA: {
      auto* in = reinterpret_cast<const LVITEMA*>(l);
      return in ? Insert(h, s, *in) : -1;
    }
    case LVM_GETITEMA:
    case LVM_SETITEMA: {
      auto* io = reinterpret_cast<LVITEMA*>(l);
      // The bound on subitems limits how far SetText can grow an item's texts.
      if (!io || io->iItem < 0 || io->iItem >= count || io->iSubItem < 0 || io->iSubItem > 4096) return FALSE;
      const size_t sub = static_cast<size_t>(io->iSubItem);
      if (m == LVM_GETITEMA) {
        const int i = io->iItem;
        if (io->mask & LVIF_TEXT) CopyOut(ItemText(h, *s, i, sub), io->pszText, io->cchTextMax);
        // Both reads may ask the parent, so the index is tested before the image and again before
        // the item is used.
        const int image = sub == 0 && (io->mask & LVIF_IMAGE) && Valid(h, *s, i) ? ItemImage(h, *s, i) : 0;
        if (!Valid(h, *s, i)) return FALSE;
        const Item& it = s->items[static_cast<size_t>(i)];
        // Image, data and state belong to the whole item; for a subitem only the text counts.
        if (sub == 0) {
          if (io->mask & LVIF_IMAGE) io->iImage = image;
          if (io->mask & LVIF_PARAM) io->lParam = it.param;
          if (io->mask & LVIF_STATE) io->state = it.state & io->stateMask;
        }
        return TRUE;
      }
      Item& it = s->items[static_cast<size_t>(io->iItem)];
      if (io->mask & LVIF_TEXT) SetText(it, sub, io->pszText);
      if (sub == 0) {
        if (io->mask & LVIF_IMAGE) SetImage(it, io->iImage);
        if (io->mask & LVIF_PARAM) it.param = io->lParam;
      }
      InvalidateItem(h, *s, io->iItem);
      // Last, since its notices may change the list; a refusal by the parent becomes the answer.
      if (sub == 0 && (io->mask & LVIF_STATE)) return SetState(h, io->iItem, io->state, io->stateMask);
      return TRUE;
    }
    case LVM_SETITEMTEXTA:
    case LVM_GETITEMTEXTA: {
      auto* io = reinterpret_cast<LVITEMA*>(l);
      // These two messages take the item's index from wParam; the structure gives only subitem and
      // text.
      if (!io || iw < 0 || iw >= count || io->iSubItem < 0 || io->iSubItem > 4096) return m == LVM_GETITEMTEXTA ? 0 : FALSE;
      const size_t sub = static_cast<size_t>(io->iSubItem);
      if (m == LVM_GETITEMTEXTA) return CopyOut(ItemText(h, *s, iw, sub), io->pszText, io->cchTextMax);
      SetText(s->items[static_cast<size_t>(iw)], sub, io->pszText);
      InvalidateItem(h, *s, iw);
      return TRUE;
    }
    case LVM_DELETEITEM:
      if (iw < 0 || iw >= count) return FALSE;
      Remove(h, iw);
      return TRUE;
    case LVM_DELETEALLITEMS: {
      const bool quiet = TellItem(h, LVN_DELETEALLITEMS, -1, 0, 0, 0) != 0;
      if (!(s = Get<List>(h))) return FALSE;
      // A nonzero answer spares the parent one LVN_DELETEITEM per item. Otherwise the items go one
      // by one from the end, and the list is looked up anew each time.
      if (quiet) {
        s->items.clear();
        s->top = 0;
        s->click = -2;
        InvalidateRect(h, nullptr, TRUE);
      } else {
        while (Get<List>(h) && !Get<List>(h)->items.empty()) Remove(h, static_cast<int>(Get<List>(h)->items.size()) - 1);
      }
      return TRUE;
    }
    case LVM_GETNEXTITEM: {
      // With no flag given, want is 0 and the very next item matches.
      const UINT want = static_cast<UINT>(l) & (LVNI_FOCUSED | LVNI_SELECTED);
      // The search starts after the given item, so -1 starts at item 0.
      for (int i = std::max(-1, iw) + 1; i < count; ++i)
        if ((s->items[static_cast<size_t>(i)].state & want) == want) return i;
      return -1;
    }
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(l);
      if (!r) return FALSE;
      // The caller passes the wanted part in r->left; it is read before the rectangle is written.
      return ItemRect(h, *s, iw, r->left, r);
    }
    case LVM_SETITEMPOSITION:
      if (iw < 0 || iw >= count || !Icons(h)) return FALSE;
      // Signed 16-bit halves, so positions left of or above the window survive.
      s->items[static_cast<size_t>(iw)].pos = POINT{static_cast<SHORT>(LOWORD(l)), static_cast<SHORT>(HIWORD(l))};
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case LVM_GETITEMPOSITION: {
      auto* p = reinterpret_cast<POINT*>(l);
      if (!p || iw < 0 || iw >= count) return FALSE;
      if (Icons(h)) {
        *p = s->items[static_cast<size_t>(iw)].pos;
      } else {
        RECT b{};
        ItemRect(h, *s, iw, LVIR_BOUNDS, &b);
        *p = POINT{b.left, b.top};
      }
      return TRUE;
    }
    case LVM_GETSTRINGWIDTHA: return TextWidth(TextIn(reinterpret_cast<LPCSTR>(l)));
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* hi = reinterpret_cast<LVHITTESTINFO*>(l);
      if (!hi) return -1;
      const Hit hit = HitTest(h, *s, hi->pt);
      hi->flags = hit.flags;
      hi->iItem = hit.item;
      // On a miss the subitem is 0.
      if (m == LVM_SUBITEMHITTEST) hi->iSubItem = hit.item >= 0 ? hit.sub : 0;
      return hit.item;
    }
    case LVM_ENSUREVISIBLE:
      if (iw < 0 || iw >= count) return FALSE;
      EnsureVisible(h, s, iw);
      return TRUE;
    case LVM_SCROLL:
      if (View(h) == LVS_REPORT) {
        // The distance comes in pixels and is cut to whole rows: 40 with rows of 16 moves two.
        const int rows = static_cast<int>(static_cast<LONG>(l)) / RowHeight(h, *s);
        s->top = std::clamp(s->top + rows, 0, MaxTop(h, *s));
        InvalidateRect(h, nullptr, TRUE);
      }
      return TRUE;
    case LVM_REDRAWITEMS: {
      // Held to the items present, so a range that is too wide does no harm.
      const int first = std::max(0, iw), last = std::min(count - 1, static_cast<int>(static_cast<LONG>(l)));
      for (int i = first; i <= last; ++i) InvalidateItem(h, *s, i);
      return TRUE;
    }
    case LVM_UPDATE:
      if (iw < 0 || iw >= count) return FALSE;
      InvalidateItem(h, *s, iw);
      return TRUE;
    case LVM_ARRANGE:
      if (!Icons(h)) return FALSE;
      for (int i = 0; i < count; ++i) s->items[static_cast<size_t>(i)].pos = Slot(h, *s, i);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case LVM_GETCOLUMNA:
    case LVM_SETCOLUMNA:
    case LVM_INSERTCOLUMNA: {
      auto* c = reinterpret_cast<LVCOLUMNA*>(l);
      const int ncol = static_cast<int>(s->columns.size());
      if (!c || iw < 0) return m == LVM_INSERTCOLUMNA ? -1 : FALSE;
      if (m == LVM_INSERTCOLUMNA) {
        if (ncol >= 4096) return -1;
        Column col;
        // Without LVCF_SUBITEM a new column shows the subitem of its own position.
        col.sub = (c->mask & LVCF_SUBITEM) ? std::clamp(c->iSubItem, 0, 4096) : std::min(iw, ncol);
        const int at = std::min(iw, ncol);
        s->columns.insert(s->columns.begin() + at, col);
        // Taken after the insertion, which may move the columns in memory.
        Column& nc = s->columns[static_cast<size_t>(at)];
        if (c->mask & LVCF_TEXT) nc.text = TextIn(c->pszText);
        if (c->mask & LVCF_FMT) nc.fmt = c->fmt;
        if (c->mask & LVCF_WIDTH) nc.cx = std::max(0, c->cx);
        SyncHeaderItem(*s, at, true);
        InvalidateRect(h, nullptr, TRUE);
        return at;
      }
      if (iw >= ncol) return FALSE;
      Column& col = s->columns[static_cast<size_t>(iw)];
      if (m == LVM_GETCOLUMNA) {
        if (c->mask & LVCF_TEXT) CopyOut(col.text, c->pszText, c->cchTextMax);
        if (c->mask & LVCF_FMT) c->fmt = col.fmt;
        if (c->mask & LVCF_WIDTH) c->cx = col.cx;
        if (c->mask & LVCF_SUBITEM) c->iSubItem = col.sub;
        return TRUE;
      }
      // Only the fields named in the mask change; the header then gets the whole column again.
      if (c->mask & LVCF_TEXT) col.text = TextIn(c->pszText);
      if (c->mask & LVCF_FMT) col.fmt = c->fmt;
      if (c->mask & LVCF_WIDTH) col.cx = std::max(0, c->cx);
      if (c->mask & LVCF_SUBITEM) col.sub = std::clamp(c->iSubItem, 0, 4096);
      SyncHeaderItem(*s, iw, false);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_DELETECOLUMN:
      if (iw < 0 || iw >= static_cast<int>(s->columns.size())) return FALSE;
      // The items keep their texts, and the other columns go on showing the subitems they named.
      s->columns.erase(s->columns.begin() + iw);
      if (s->header) SendMessage(s->header, HDM_DELETEITEM, w, 0);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      if (View(h) == LVS_REPORT) return iw >= 0 && iw < static_cast<int>(s->columns.size()) ? s->columns[static_cast<size_t>(iw)].cx : 0;
      {
        // Outside the report view the width of a cell is the answer.
        int cx = 0, cy = 0;
        Spacing(h, *s, &cx, &cy);
        return cx;
      }
    case LVM_SETCOLUMNWIDTH: {
      if (iw < 0 || iw >= static_cast<int>(s->columns.size())) return FALSE;
      int cx = static_cast<SHORT>(LOWORD(l));
      Column& col = s->columns[static_cast<size_t>(iw)];
      if (cx == -1 || cx == -2) {  // fit the texts (and with -2 the heading)
        // Ten characters give 70 + 12 = 82; with -2 a longer heading counts as well. Only stored
        // texts are measured; the parent isn't asked.
        int widest = cx == -2 ? TextWidth(col.text) : 0;
        for (const Item& it : s->items)
          if (static_cast<size_t>(col.sub) < it.texts.size()) widest = std::max(widest, TextWidth(it.texts[static_cast<size_t>(col.sub)]));
        cx = widest + 12;
      }
      col.cx = std::max(0, cx);
      SyncHeaderItem(*s, iw, false);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(s->header);
    case LVM_SORTITEMS: return Sort(h, s, reinterpret_cast<PFNLVCOMPARE>(l), static_cast<LPARAM>(w)) ? TRUE : FALSE;
    case LVM_EDITLABELA: return reinterpret_cast<LRESULT>(EditLabel(h, iw));
    case LVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(s->edit);
    case LVM_CANCELEDITLABEL:
      if (s->edit) EndLabelEdit(s->edit, true);
      return 0;
    case LVM_GETVIEWRECT: {
      auto* r = reinterpret_cast<RECT*>(l);
      if (!r || View(h) == LVS_REPORT) return FALSE;
      *r = RECT{0, 0, 0, 0};
      for (int i = 0; i < count; ++i) {
        RECT b{};
        ItemRect(h, *s, i, LVIR_BOUNDS, &b);
        // UnionRect ignores an empty rectangle, so the first item alone sets the start.
        UnionRect(r, r, &b);
      }
      return TRUE;
    }
    case LVM_GETTOPINDEX: return View(h) == LVS_REPORT ? s->top : 0;
    case LVM_GETCOUNTPERPAGE: {
      RECT c;
      GetClientRect(h, &c);
      // May be 0 here, unlike the page used for scrolling, which is at least 1.
      if (View(h) == LVS_REPORT) return std::max(0, (static_cast<int>(c.bottom) - HeaderHeight(h)) / RowHeight(h, *s));
      return count;
    }
    case LVM_GETORIGIN: {
      auto* p = reinterpret_cast<POINT*>(l);
      if (!p || View(h) == LVS_REPORT) return FALSE;
      *p = POINT{0, 0};
      return TRUE;
    }
    case LVM_SETITEMSTATE: {
      auto* io = reinterpret_cast<const LVITEMA*>(l);
      if (!io) return FALSE;
      // -1 means all items. The size is read anew each turn, as the notices may change it, and
      // each item is tried even after one refused.
      if (iw == -1) {
        bool ok = true;
        for (int i = 0; Get<List>(h) && i < static_cast<int>(Get<List>(h)->items.size()); ++i)
          ok = SetState(h, i, io->state, io->stateMask) && ok;
        return ok;
      }
      return SetState(h, iw, io->state, io->stateMask);
    }
    case LVM_GETITEMSTATE:
      return iw >= 0 && iw < count ? (s->items[static_cast<size_t>(iw)].state & static_cast<UINT>(l)) : 0;
    case LVM_GETSELECTEDCOUNT: {
      LRESULT n = 0;
      for (const Item& it : s->items) n += (it.state & LVIS_SELECTED) ? 1 : 0;
      return n;
    }
    case LVM_GETITEMSPACING: {
      int cx = 0, cy = 0;
      Spacing(h, *s, &cx, &cy);
      return MAKELONG(static_cast<WORD>(cx), static_cast<WORD>(cy));
    }
    case LVM_SETICONSPACING: {
      int ocx = 0, ocy = 0;
      // The old spacing is read before the change, as it is the answer.
      Spacing(h, *s, &ocx, &ocy);
      const int cx = static_cast<SHORT>(LOWORD(l)), cy = static_cast<SHORT>(HIWORD(l));
      // Zero or less goes back to the system's spacing. Items keep their positions until they are
      // arranged again.
      s->spacing_cx = cx > 0 ? std::min(cx, 4096) : 0;
      s->spacing_cy = cy > 0 ? std::min(cy, 4096) : 0;
      return MAKELONG(static_cast<WORD>(ocx), static_cast<WORD>(ocy));
    }
    case WM_NOTIFY: {
      // The header tells its parent (this list), which hands it on.
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      // Other children's notices end here and don't reach the parent.
      if (!hdr || hdr->hwndFrom != s->header) return 0;
      auto* nm = reinterpret_cast<NMHEADERA*>(l);
      if (hdr->code == HDN_ITEMCHANGEDA && nm->iItem >= 0 && nm->iItem < static_cast<int>(s->columns.size()) &&
          nm->pitem && (nm->pitem->mask & HDI_WIDTH)) {
        // Keeps the column's width in step when the header's item changes.
        s->columns[static_cast<size_t>(nm->iItem)].cx = std::max(0, nm->pitem->cxy);
        InvalidateRect(h, nullptr, TRUE);
      }
      // A click on a heading is told twice: as LVN_COLUMNCLICK with the column in iSubItem, and
      // then as the header's own notice.
      if (hdr->code == HDN_ITEMCLICKA) {
        NMLISTVIEW lv{};
        lv.iItem = -1;
        lv.iSubItem = nm->iItem;
        SendNotify(h, &lv.hdr, LVN_COLUMNCLICK);
      }
      return SendMessage(GetParent(h), WM_NOTIFY, w, l);
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Read before SetFocus, so a click that only brings the focus can't start an edit.
      const bool had_focus = GetFocus() == h;
      SetFocus(h);
      if (!(s = Get<List>(h))) return 0;
      const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      const Hit hit = HitTest(h, *s, p);
      const bool ctrl = w & MK_CONTROL;
      if (!(s = Get<List>(h))) return 0;
      const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
      // Tested before the selection changes below, so the item must have been chosen already
      // before this press.
      s->edit_armed = m == WM_LBUTTONDOWN && had_focus && !ctrl && (Style(h) & LVS_EDITLABELS) && hit.item >= 0 &&
                      (hit.flags & LVHT_ONITEMLABEL) && (s->items[static_cast<size_t>(hit.item)].state & both) == both;
      if (hit.item >= 0) {
        if (!ctrl) {
          // The others are cleared before the hit item is set, which leaves just one selected
          // unless the parent refuses.
          for (int i = 0; Get<List>(h) && i < static_cast<int>(Get<List>(h)->items.size()); ++i)
            if (i != hit.item) SetState(h, i, 0, LVIS_SELECTED);
          SetState(h, hit.item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        } else if (Exists(h, hit.item)) {
          const UINT st = Get<List>(h)->items[static_cast<size_t>(hit.item)].state;
          // With Ctrl the selection is toggled and the focus moves here; the others stay selected.
          SetState(h, hit.item, (st ^ LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
      } else if (!ctrl) {
        for (int i = 0; Get<List>(h) && i < static_cast<int>(Get<List>(h)->items.size()); ++i) SetState(h, i, 0, LVIS_SELECTED);
      }
      if (!(s = Get<List>(h))) return 0;
      // The release reports this item, or -1 for empty space.
      s->click = hit.item;
      s->click_at = p;
      s->click_keys = static_cast<UINT>(w);
      if (m == WM_LBUTTONDBLCLK) {
        NMITEMACTIVATE nm{};
        nm.iItem = hit.item;
        nm.iSubItem = hit.sub;
        nm.ptAction = p;
        nm.uKeyFlags = static_cast<UINT>(w);
        SendNotify(h, &nm.hdr, NM_DBLCLK);
        // A double click is told at once; -2 keeps the following release from telling a click too.
        if ((s = Get<List>(h)) != nullptr) s->click = -2;
        return 0;
      }
      // Captured so that the release arrives even outside the window.
      SetCapture(h);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      const int item = s->click;
      // Cleared first, so that one press gives one click.
      s->click = -2;
      if (GetCapture() == h) ReleaseCapture();
      if (item == -2) return 0;
      NMITEMACTIVATE nm{};
      // The item may have been removed between press and release.
      nm.iItem = Exists(h, item) ? item : -1;
      nm.ptAction = Get<List>(h)->click_at;
      nm.uKeyFlags = Get<List>(h)->click_keys;
      if (nm.iItem >= 0) nm.iSubItem = HitTest(h, *Get<List>(h), nm.ptAction).sub;
      const bool edit = m == WM_LBUTTONUP && Get<List>(h) && Get<List>(h)->edit_armed && nm.iItem == item;
      // Disarmed before the parent is told, whichever button was released.
      if (Get<List>(h)) Get<List>(h)->edit_armed = false;
      // The parent hears of the click before the edit opens, and may remove the item; hence the
      // test that follows.
      SendNotify(h, &nm.hdr, m == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK);
      // A click on the label of the item already chosen edits it.
      if (edit && Exists(h, item)) EditLabel(h, item);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: {
      struct {
        NMHDR hdr;
        WORD wVKey;
        UINT flags;
      } nm{};
      nm.wVKey = static_cast<WORD>(w);
      // Told for each key, even in an empty list, and before the focus moves.
      SendNotify(h, &nm.hdr, LVN_KEYDOWN);
      if (!(s = Get<List>(h)) || s->items.empty()) return 0;
      // With no focused item, both Down and Up lead to item 0.
      int focus = -1;
      for (int i = 0; i < static_cast<int>(s->items.size()); ++i)
        if (s->items[static_cast<size_t>(i)].state & LVIS_FOCUSED) focus = i;
      int to = -1;
      const int n = static_cast<int>(s->items.size());
      switch (w) {
        case VK_DOWN: case VK_RIGHT: to = std::min(n - 1, focus + 1); break;
        case VK_UP: case VK_LEFT: to = std::max(0, focus - 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        default: break;
      }
      // Other keys have no effect beyond the notice.
      if (to < 0) return 0;
      // As with a plain click, the others lose their selection before the new item gains it.
      for (int i = 0; Get<List>(h) && i < static_cast<int>(Get<List>(h)->items.size()); ++i)
        if (i != to) SetState(h, i, 0, LVIS_SELECTED);
      SetState(h, to, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      if ((s = Get<List>(h)) != nullptr) EnsureVisible(h, s, to);
      return 0;
    }
    case WM_VSCROLL: {
      if (View(h) != LVS_REPORT) return 0;
      RECT c;
      GetClientRect(h, &c);
      const int page = std::max(1, (static_cast<int>(c.bottom) - HeaderHeight(h)) / RowHeight(h, *s));
      int top = s->top;
      switch (LOWORD(w)) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= page; break;
        case SB_PAGEDOWN: top += page; break;
        // The position comes in the high word, so a drag reaches no further than row 65535.
        case SB_THUMBPOSITION: case SB_THUMBTRACK: top = HIWORD(w); break;
        case SB_TOP: top = 0; break;
        // Too far on purpose; the clamp below brings it back to the last full page.
        case SB_BOTTOM: top = count; break;
        default: break;
      }
      s->top = std::clamp(top, 0, MaxTop(h, *s));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(h, nullptr, TRUE);
      SendNotifyCode(h, m == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    case WM_SETFONT: {
      const LRESULT r = DefWindowProc(h, m, w, l);
      // The header is a window of its own and has to be told of the font.
      if (s->header) SendMessage(s->header, WM_SETFONT, w, l);
      return r;
    }
    case WM_ERASEBKGND: {
      // With CLR_NONE nothing is filled, and answering 1 keeps what lies behind.
      if (s->back == CLR_NONE) return 1;
      RECT c;
      GetClientRect(h, &c);
      draw::Fill(reinterpret_cast<HDC>(w), c, s->back);
      return 1;
    }
    case WM_PAINT:
      Paint(h, *s);
      return 0;
    default: break;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace qv::comctl
