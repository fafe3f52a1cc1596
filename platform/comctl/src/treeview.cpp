// The tree view: items under parents (handles checked against the items
// that exist), insertion first/last/sorted/after a sibling, expansion with
// its notifications, the selection, rows of the visible items with their
// rectangles and hit tests, keys and clicks, and painting with lines,
// buttons, state images, images and texts; texts and images asked of the
// parent; label editing.
#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <cstring>
#include <vector>

#include "draw.h"
#include "internal.h"
#include "label_edit.h"

namespace qv::comctl {

namespace {

// One item. It lies on the heap and keeps its address for life, which lets parent, kids and the
// pointers in Tree refer to it directly. The parent program sees just the handle, a number.
struct Node {
  uintptr_t handle = 0;
  std::string text;
  bool callback = false;                      // the text is the parent's
  bool image_asked = false, selimage_asked = false;  // the images are the parent's
  int image = 0, selimage = 0, children = 0;  // children: the TVIF_CHILDREN hint
  LPARAM param = 0;
  UINT state = 0;
  Node* parent = nullptr;
  std::vector<Node*> kids;
};

// The state of one control. The map owns the nodes, while roots, kids, selected, drop, click and
// editing borrow them, so Deleted has to take a node out of all of these before or as it erases
// it. The order shown comes from roots and kids, not from the map.
struct Tree {
  std::map<uintptr_t, std::unique_ptr<Node>> nodes;
  std::vector<Node*> roots;
  // Starts at 1 because 0 is the null handle, and counts up with each insertion, so the handle of
  // a deleted item does not come to mean a newer one.
  uintptr_t next = 1;
  Node* selected = nullptr;
  Node* drop = nullptr;
  size_t top = 0;  // first visible row
  int indent = 19;
  int item_height = 0;  // 0: from the font and the images
  HIMAGELIST normal = nullptr, state_list = nullptr;
  COLORREF back = CLR_NONE, text = CLR_NONE;
  Node* click = nullptr;
  bool edit_armed = false;  // the press was on the label of the selected item
  HWND edit = nullptr;      // the label being edited
  Node* editing = nullptr;
};

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

HTREEITEM Handle(const Node* n) { return n ? reinterpret_cast<HTREEITEM>(n->handle) : nullptr; }

// The handle is looked up as a number and not followed as a pointer, so a stale or made-up one
// gives null.
Node* Find(Tree& t, HTREEITEM item) {
  auto it = t.nodes.find(reinterpret_cast<uintptr_t>(item));
  return it == t.nodes.end() ? nullptr : it->second.get();
}

// A reference to the live list, not a copy: Insert and Deleted change the order of items through
// such lists.
std::vector<Node*>& Siblings(Tree& t, Node* n) { return n->parent ? n->parent->kids : t.roots; }

// The hint lets an item show a button before it has children, so that the parent can add them when
// TVN_ITEMEXPANDING arrives. A hint of zero or below counts as none.
bool HasKids(const Node& n) { return !n.kids.empty() || n.children > 0; }

// A height set by the program wins; otherwise the taller of a text line and the normal images.
// State images do not count, and Paint centres them in the row.
int RowHeight(const Tree& t) {
  if (t.item_height > 0) return t.item_height;
  int cx = 0, cy = 0;
  if (t.normal) ImageList_GetIconSize(t.normal, &cx, &cy);
  return std::max(kLineHeight, cy);
}

// Lists a level depth first and enters expanded items only. With A holding B and C, followed by D,
// the rows are A, B, C, D when A is expanded and A, D when it is not.
void Walk(const std::vector<Node*>& level, std::vector<Node*>* out) {
  for (Node* n : level) {
    out->push_back(n);
    if (n->state & TVIS_EXPANDED) Walk(n->kids, out);
  }
}
// Built anew on each call, so an index into the result holds only until an item is added, removed,
// expanded or collapsed. Rows scrolled out of the window are included.
std::vector<Node*> Visible(const Tree& t) {
  std::vector<Node*> v;
  Walk(t.roots, &v);
  return v;
}

int Level(const Node* n) {
  int l = 0;
  for (const Node* p = n->parent; p; p = p->parent) ++l;
  return l;
}

// The left edge of an item's image (or text) column.
int ItemX(HWND h, const Tree& t, const Node* n) {
  // TVS_LINESATROOT alone adds no column; it needs lines or buttons to put there. With them, an
  // item two levels down and an indent of 19 starts at (2 + 1) * 19 = 57.
  const bool root_lines = (Style(h) & TVS_LINESATROOT) && (Style(h) & (TVS_HASLINES | TVS_HASBUTTONS));
  return (Level(n) + (root_lines ? 1 : 0)) * t.indent;
}

// The 3 extra is the gap before the text, so 16 wide images take 19. The room is kept for each
// item once a list is set, and is 0 without one.
int ImageWidth(const Tree& t) {
  int cx = 0, cy = 0;
  if (t.normal) ImageList_GetIconSize(t.normal, &cx, &cy);
  return cx ? cx + 3 : 0;
}

int StateWidth(const Tree& t) {
  int cx = 0, cy = 0;
  if (t.state_list) ImageList_GetIconSize(t.state_list, &cx, &cy);
  return cx;
}

// The field counts from 1, so an item that has none set gives -1, which Paint takes as nothing to
// draw.
int StateImage(const Node& n) { return static_cast<int>((n.state & TVIS_STATEIMAGEMASK) >> 12) - 1; }

bool Exists(HWND h, const Node* n);

// Asks the parent for what of an item is its (TVIF_TEXT, TVIF_IMAGE,
// TVIF_SELECTEDIMAGE); keeps the answer with TVIF_DI_SETITEM.  The node
// may be gone afterwards.
void Ask(HWND h, Node* n, UINT mask, std::string* text, int* image, int* selimage) {
  char buffer[260] = {};
  NMTVDISPINFOA nm{};
  nm.item.mask = mask;
  nm.item.hItem = reinterpret_cast<HTREEITEM>(n->handle);
  nm.item.state = n->state;
  nm.item.lParam = n->param;
  // The parent may write into the buffer or point pszText at a string of its own, which is why the
  // pointer is read back after the notification.
  nm.item.pszText = buffer;
  nm.item.cchTextMax = sizeof buffer;
  nm.item.iImage = n->image;
  nm.item.iSelectedImage = n->selimage;
  SendNotify(h, &nm.hdr, TVN_GETDISPINFOA);
  const std::string got = AnsweredText(nm.item.pszText, buffer, sizeof buffer);
  // The answers are handed out before the test for TVIF_DI_SETITEM, so the caller gets them even
  // when they are not to be kept. Without that flag the parent is asked again the next time.
  if (text) *text = got;
  if (image) *image = nm.item.iImage;
  if (selimage) *selimage = nm.item.iSelectedImage;
  if (!(nm.item.mask & TVIF_DI_SETITEM) || !Exists(h, n)) return;
  if (mask & TVIF_TEXT) {
    // Storing the text and clearing the flag go together: from then on TextOf returns the stored
    // text and sends no notification.
    n->text = got;
    n->callback = false;
  }
  if (mask & TVIF_IMAGE) {
    n->image = nm.item.iImage;
    n->image_asked = false;
  }
  if (mask & TVIF_SELECTEDIMAGE) {
    n->selimage = nm.item.iSelectedImage;
    n->selimage_asked = false;
  }
}

// The text shown for an item: its own or the parent's.
std::string TextOf(HWND h, Node* n) {
  if (!n->callback) return n->text;
  std::string text;
  Ask(h, n, TVIF_TEXT, &text, nullptr, nullptr);
  return text;
}

// The image shown for an item, selected or not.
int ImageOf(HWND h, Node* n, bool selected) {
  const bool asked = selected ? n->selimage_asked : n->image_asked;
  int image = selected ? n->selimage : n->image;
  // Just the one image wanted is asked for. The stored value goes along in the message and comes
  // back unchanged if the parent does not answer.
  if (asked) Ask(h, n, selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE, nullptr, selected ? nullptr : &image, selected ? &image : nullptr);
  return image;
}

// The columns from the left are indent, state image, image and text, with 4 added to the text's
// width. The caller chooses y, and a hit test that needs only the horizontal edges passes 0.
RECT LabelRect(HWND h, const Tree& t, Node* n, int y) {
  const int x = ItemX(h, t, n) + StateWidth(t) + ImageWidth(t);
  const int w = TextWidth(TextOf(h, n));
  return RECT{x, y, x + w + 4, y + RowHeight(t)};
}

// The item's row counted from the first one shown (negative above it);
// INT32_MIN for an item under a collapsed parent.
int RowOf(const Tree& t, const Node* n) {
  const std::vector<Node*> v = Visible(t);
  auto it = std::find(v.begin(), v.end(), n);
  if (it == v.end()) return INT32_MIN;
  // With top at 5, the item at index 3 gives -2 and the one at index 7 gives 2.
  return static_cast<int>(it - v.begin()) - static_cast<int>(t.top);
}

// A null node gives an item with a null handle and zeros, which is how a notification says there
// is no old or no new item. The text is left out although its mask bit is set.
void FillItem(const Node* n, TVITEMA* it) {
  it->hItem = Handle(n);
  it->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT;
  it->state = n ? n->state : 0;
  it->stateMask = 0xFFFF;
  it->lParam = n ? n->param : 0;
  it->pszText = nullptr;
}

// Returns the parent's answer. Select and Expand read a nonzero answer to the "changing" and
// "expanding" codes as a refusal.
LRESULT Tell(HWND h, UINT code, UINT action, const Node* old_node, const Node* new_node) {
  NMTREEVIEWA nm{};
  nm.action = action;
  FillItem(old_node, &nm.itemOld);
  FillItem(new_node, &nm.itemNew);
  return SendNotify(h, &nm.hdr, code);
}

bool Exists(HWND h, const Node* n) {
  Tree* t = Get<Tree>(h);
  return t && n && t->nodes.count(n->handle);
}

// The item and everything under it, children first.
void Collect(Node* n, std::vector<Node*>* out) {
  for (Node* k : n->kids) Collect(k, out);
  out->push_back(n);
}

bool Select(HWND h, Node* n, UINT action);

void Deleted(HWND h, Tree* t, Node* n) {
  std::vector<Node*> gone;
  Collect(n, &gone);
  // Sent while the items are still in the tree, so the parent can look at each one, for example to
  // free what its lParam refers to.
  for (Node* g : gone) Tell(h, TVN_DELETEITEMA, 0, g, nullptr);
  if (!(t = Get<Tree>(h)) || !t->nodes.count(n->handle)) return;
  // Only the top of the deleted branch has to leave a list of siblings; the lists below it vanish
  // with their nodes.
  auto& sib = Siblings(*t, n);
  sib.erase(std::remove(sib.begin(), sib.end(), n), sib.end());
  for (Node* g : gone)
    if (t->editing == g) {
      // Must be cleared before the edit ends: the callback set in EditLabel reads it, finds no
      // node and returns without sending TVN_ENDLABELEDIT.
      t->editing = nullptr;  // its edit ends without telling anyone
      if (t->edit) EndLabelEdit(t->edit, true);
      if (!(t = Get<Tree>(h))) return;
    }
  for (Node* g : gone) {
    // The selection is simply emptied; no neighbour is chosen and no selection change is sent.
    if (t->selected == g) t->selected = nullptr;
    if (t->drop == g) t->drop = nullptr;
    if (t->click == g) t->click = nullptr;
    t->nodes.erase(g->handle);
  }
  // With fewer rows the first one shown may lie past the end, so it is pulled back to the last
  // row, or to 0 in an empty tree.
  t->top = std::min(t->top, Visible(*t).empty() ? 0 : Visible(*t).size() - 1);
  InvalidateRect(h, nullptr, TRUE);
}

// Expands or collapses; `always` notifies even after the first expansion.
bool Expand(HWND h, Node* n, UINT code, bool always) {
  Tree* t = Get<Tree>(h);
  // The low two bits hold the action: 1 collapse, 2 expand, 3 toggle. TVE_COLLAPSERESET is a
  // separate flag on top of them.
  const UINT action = code & 3u;
  if (!t || !n || action == 0) return false;
  const bool expanded = n->state & TVIS_EXPANDED;
  const bool expand = action == TVE_EXPAND || (action == TVE_TOGGLE && !expanded);
  if (!HasKids(*n)) return false;
  // Nothing to change counts as success and sends nothing. A collapse with reset goes on even when
  // already collapsed, since there may still be children to remove.
  if (expand == expanded && !(code & TVE_COLLAPSERESET)) return true;
  // Expansion asked for by message notifies until the item has been expanded once; keys and clicks
  // pass `always` and notify each time.
  const bool notify = always || !(n->state & TVIS_EXPANDEDONCE);
  const UINT what = expand ? TVE_EXPAND : TVE_COLLAPSE;
  if (notify && expand != expanded && Tell(h, TVN_ITEMEXPANDINGA, what, nullptr, n)) return false;
  if (!Exists(h, n)) return false;
  t = Get<Tree>(h);
  if (expand) {
    n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    // Cleared before the selection moves. Select calls EnsureVisible, which expands the ancestors
    // of n but not n itself, so the item stays collapsed.
    n->state &= ~TVIS_EXPANDED;
    // A selection that the collapse hides moves to the collapsed item.
    for (Node* p = t->selected ? t->selected->parent : nullptr; p; p = p->parent)
      if (p == n) {
        Select(h, n, TVC_UNKNOWN);
        break;
      }
    if (code & TVE_COLLAPSERESET) {
      // Forgetting the first expansion makes the next one notify again, so the parent can refill
      // the item. After the removal it counts as expandable only if its children hint is above 0.
      n->state &= ~TVIS_EXPANDEDONCE;
      while (Exists(h, n) && !n->kids.empty()) Deleted(h, Get<Tree>(h), n->kids.back());
    }
  }
  if (!(t = Get<Tree>(h))) return false;
  const size_t rows = Visible(*t).size();
  // A collapse can leave top beyond the last row; this brings it back into the list.
  t->top = rows ? std::min(t->top, rows - 1) : 0;
  InvalidateRect(h, nullptr, TRUE);
  if (notify && Exists(h, n)) Tell(h, TVN_ITEMEXPANDEDA, what, nullptr, n);
  return true;
}

// The last first row that still fills the window.
size_t MaxTop(HWND h, const Tree& t) {
  RECT c;
  GetClientRect(h, &c);
  const size_t page = static_cast<size_t>(std::max(1, static_cast<int>(c.bottom) / RowHeight(t)));
  const size_t rows = Visible(t).size();
  return rows > page ? rows - page : 0;
}

// Opens the collapsed ancestors, then scrolls by the least amount that shows the row. The parent
// may refuse an expansion; the item then has no row and the scroll position is left as it is.
void EnsureVisible(HWND h, Node* n) {
  for (Node* p = n->parent; p; p = p->parent)
    if (!(p->state & TVIS_EXPANDED)) Expand(h, p, TVE_EXPAND, false);
  Tree* t = Get<Tree>(h);
  if (!t || !Exists(h, n)) return;
  RECT c;
  GetClientRect(h, &c);
  const int per_page = std::max(1, static_cast<int>(c.bottom) / RowHeight(*t));
  const int row = RowOf(*t, n);
  if (row == INT32_MIN) return;
  // With 10 rows to a page and top at 5, the item at index 3 is at row -2 and top becomes 3. The
  // one at index 20 is at row 15, so top grows by 6 to 11 and the item fills the last row.
  if (row < 0)
    t->top = static_cast<size_t>(static_cast<int>(t->top) + row);
  else if (row >= per_page)
    t->top += static_cast<size_t>(row - per_page + 1);
  t->top = std::min(t->top, MaxTop(h, *t));
  InvalidateRect(h, nullptr, TRUE);
}

// The one way the selection moves to another item, which keeps `selected` and the TVIS_SELECTED
// bit in step. A null node clears the selection. Returns false if the parent refuses, and true
// without notifying if the item is already selected.
bool Select(HWND h, Node* n, UINT action) {
  Tree* t = Get<Tree>(h);
  if (!t || n == t->selected) return true;
  Node* old = t->selected;
  if (Tell(h, TVN_SELCHANGINGA, action, old, n)) return false;
  // The parent's handler ran inside Tell and may have destroyed the window, so the state fetched
  // earlier cannot be used further.
  if (!(t = Get<Tree>(h)) || (n && !Exists(h, n))) return false;
  if (old && Exists(h, old)) old->state &= ~TVIS_SELECTED;
  t->selected = n;
  if (n) {
    n->state |= TVIS_SELECTED;
    EnsureVisible(h, n);
  }
  InvalidateRect(h, nullptr, TRUE);
  Tell(h, TVN_SELCHANGEDA, action, old && Exists(h, old) ? old : nullptr, n);
  return true;
}

Node* Insert(HWND h, Tree* t, const TVINSERTSTRUCTA& in) {
  // A null hParent and TVI_ROOT both mean the top level. Any other handle that is not found makes
  // the insertion fail before anything has been changed.
  Node* parent = nullptr;
  if (in.hParent && in.hParent != TVI_ROOT) {
    parent = Find(*t, in.hParent);
    if (!parent) return nullptr;
  }
  if (t->nodes.size() >= 1000000) return nullptr;
  auto node = std::make_unique<Node>();
  Node* n = node.get();
  n->handle = t->next++;
  n->parent = parent;
  const TVITEMA& it = in.item;
  if (it.mask & TVIF_TEXT) {
    n->callback = it.pszText == LPSTR_TEXTCALLBACKA;
    n->text = TextIn(it.pszText);
  }
  if (it.mask & TVIF_IMAGE) {
    n->image = it.iImage;
    n->image_asked = it.iImage == I_IMAGECALLBACK;
  }
  if (it.mask & TVIF_SELECTEDIMAGE) {
    n->selimage = it.iSelectedImage;
    n->selimage_asked = it.iSelectedImage == I_IMAGECALLBACK;
  }
  if (it.mask & TVIF_PARAM) n->param = it.lParam;
  if (it.mask & TVIF_CHILDREN) n->children = it.cChildren;
  // Selection is left to Select and the first expansion to Expand, so a program cannot set either
  // bit here. It may insert an item already expanded.
  if (it.mask & TVIF_STATE) n->state = it.state & it.stateMask & ~(TVIS_SELECTED | TVIS_EXPANDEDONCE);
  std::vector<Node*>& sib = parent ? parent->kids : t->roots;
  size_t at = sib.size();
  if (in.hInsertAfter == TVI_FIRST) {
    at = 0;
  } else if (in.hInsertAfter == TVI_SORT) {
    // Stops at the first sibling with a greater text, so "Elm" goes between "Ash" and "Oak", and
    // equal texts keep their order of insertion. It relies on the siblings being sorted already
    // and compares stored texts without asking the parent.
    at = 0;
    while (at < sib.size() && qv::win::CompareFolded1252(sib[at]->text, n->text) <= 0) ++at;
  } else if (in.hInsertAfter != TVI_LAST && in.hInsertAfter) {
    // A handle that is unknown, or belongs to another level, is not found among the siblings and
    // leaves the item at the end.
    Node* after = Find(*t, in.hInsertAfter);
    auto pos = std::find(sib.begin(), sib.end(), after);
    if (pos != sib.end()) at = static_cast<size_t>(pos - sib.begin()) + 1;
  }
  sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(at), n);
  // Ownership passes to the map. The node itself does not move, so n and the pointer just put
  // among the siblings stay good.
  t->nodes.emplace(n->handle, std::move(node));
  if (!parent || (parent->state & TVIS_EXPANDED)) InvalidateRect(h, nullptr, TRUE);
  if (parent) InvalidateRect(h, nullptr, TRUE);  // its button appears
  return n;
}

// Answers TVM_GETNEXTITEM. The "visible" steps walk the rows not under a collapsed parent, whether
// or not they are scrolled into the window; TVGN_LASTVISIBLE likewise gives the last row of the
// tree.
Node* Next(Tree& t, UINT flag, Node* n) {
  const std::vector<Node*> vis = Visible(t);
  auto at = [&](Node* x) { return std::find(vis.begin(), vis.end(), x); };
  switch (flag) {
    case TVGN_ROOT: return t.roots.empty() ? nullptr : t.roots.front();
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      if (!n) return nullptr;
      auto& sib = Siblings(t, n);
      auto it = std::find(sib.begin(), sib.end(), n);
      if (flag == TVGN_NEXT) return it + 1 < sib.end() ? *(it + 1) : nullptr;
      return it == sib.begin() ? nullptr : *(it - 1);
    }
    case TVGN_PARENT: return n ? n->parent : nullptr;
    case TVGN_CHILD: {
      // No item means the top level, so the first root is returned.
      const std::vector<Node*>& kids = n ? n->kids : t.roots;
      return kids.empty() ? nullptr : kids.front();
    }
    case TVGN_FIRSTVISIBLE: return t.top < vis.size() ? vis[t.top] : nullptr;
    case TVGN_NEXTVISIBLE: {
      auto it = at(n);
      return it != vis.end() && it + 1 != vis.end() ? *(it + 1) : nullptr;
    }
    case TVGN_PREVIOUSVISIBLE: {
      auto it = at(n);
      return it != vis.end() && it != vis.begin() ? *(it - 1) : nullptr;
    }
    case TVGN_DROPHILITE: return t.drop;
    case TVGN_CARET: return t.selected;
    case TVGN_LASTVISIBLE: return vis.empty() ? nullptr : vis.back();
    default: return nullptr;
  }
}

struct Hit {
  Node* node = nullptr;
  UINT flags = TVHT_NOWHERE;
};

Hit HitTest(HWND h, Tree& t, POINT p) {
  RECT c;
  GetClientRect(h, &c);
  Hit hit;
  // A point outside the client area gets no item, only its sides, and these add up: one beyond the
  // top left corner is both TVHT_ABOVE and TVHT_TOLEFT.
  UINT out = 0;
  if (p.x < 0) out |= TVHT_TOLEFT;
  if (p.x >= c.right) out |= TVHT_TORIGHT;
  if (p.y < 0) out |= TVHT_ABOVE;
  if (p.y >= c.bottom) out |= TVHT_BELOW;
  if (out) {
    hit.flags = out;
    return hit;
  }
  const std::vector<Node*> vis = Visible(t);
  // With rows 16 high and top at 5, y = 35 falls in the third row shown, index 7. Below the last
  // row the result stays TVHT_NOWHERE.
  const size_t row = t.top + static_cast<size_t>(p.y / RowHeight(t));
  if (row >= vis.size()) return hit;
  Node* n = vis[row];
  hit.node = n;
  const int x0 = ItemX(h, t, n);
  const RECT label = LabelRect(h, t, n, 0);
  if (!Exists(h, n)) return Hit{};  // gone while its text was asked for
  if (p.x < x0) {
    // The button has the one indent just left of the item. At level 1 with root lines and an
    // indent of 19, x0 is 38 and the button takes x from 19 to 37. A root item without
    // TVS_LINESATROOT has no such column.
    const bool button = (Style(h) & TVS_HASBUTTONS) && HasKids(*n) && p.x >= x0 - t.indent &&
                        (n->parent || (Style(h) & TVS_LINESATROOT));
    hit.flags = button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  } else if (p.x < x0 + StateWidth(t)) {
    hit.flags = TVHT_ONITEMSTATEICON;
  } else if (p.x < label.left) {
    hit.flags = TVHT_ONITEMICON;
  } else if (p.x < label.right) {
    hit.flags = TVHT_ONITEMLABEL;
  } else {
    hit.flags = TVHT_ONITEMRIGHT;
  }
  return hit;
}

// Sets every second pixel, both ends of the range allowed. It serves for horizontal and vertical
// lines, where one pair of coordinates is equal and its loop runs once.
void DottedLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF c) {
  for (int x = x1; x <= x2; x += 2)
    for (int y = y1; y <= y2; y += 2) SetPixel(dc, x, y, c);
}

// The vertical scroll bar follows the rows shown (with WS_VSCROLL).
void SyncScroll(HWND h, const Tree& t) {
  if (!(Style(h) & WS_VSCROLL)) return;
  RECT c;
  GetClientRect(h, &c);
  const int rows = static_cast<int>(Visible(t).size());
  // Windows lets the thumb go as far as the maximum less the page plus 1. For 30 rows and a page
  // of 10 that is 29 - 10 + 1 = 20, the same limit as MaxTop.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, rows - 1),
                static_cast<UINT>(std::max(1, static_cast<int>(c.bottom) / RowHeight(t))), static_cast<int>(t.top), 0};
  SetScrollInfo(h, SB_VERT, &si, FALSE);
}

void Paint(HWND h, Tree& t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  const COLORREF back = t.back == CLR_NONE ? draw::Sys(COLOR_WINDOW) : t.back;
  draw::Fill(dc, c, back);
  // A snapshot of the rows. Asking for texts and images below runs the parent's code, which may
  // alter the tree while this list is being walked.
  const std::vector<Node*> vis = Visible(t);
  const int rh = RowHeight(t);
  const DWORD st = Style(h);
  const HFONT font = reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0));
  const COLORREF line = draw::Sys(COLOR_GRAYTEXT);
  const bool focused = GetFocus() == h;
  for (size_t i = t.top; i < vis.size(); ++i) {
    const int y = static_cast<int>(i - t.top) * rh;
    if (y >= c.bottom) break;
    Node* n = vis[i];
    if (!Exists(h, n)) break;  // the tree changed while the parent was asked
    const int x0 = ItemX(h, t, n);
    // The middle of the indent column left of the item, where the lines cross and the button sits.
    const int cx = x0 - t.indent / 2, cy = y + rh / 2;
    const bool has_column = n->parent || (st & TVS_LINESATROOT);
    if ((st & TVS_HASLINES) && has_column) {
      DottedLine(dc, cx, cy, x0 - 1, cy, line);
      const auto& sib = Siblings(t, n);
      const bool last = sib.back() == n;
      const bool first_root = !n->parent && sib.front() == n;
      // The upright line starts at the middle for the first root, as nothing lies above it, and
      // ends at the middle for the last sibling; otherwise it spans the row and joins those of its
      // neighbours.
      DottedLine(dc, cx, first_root ? cy : y, cx, last ? cy : y + rh - 1, line);
      // The lines of the ancestors that have siblings below.
      int ax = cx - t.indent;
      // Each step up the tree moves one indent to the left. An ancestor that is its parent's last
      // child has no line here, since nothing further down belongs to its level.
      for (Node* a = n->parent; a; a = a->parent, ax -= t.indent) {
        if (!a->parent && !(st & TVS_LINESATROOT)) break;
        const auto& asib = Siblings(t, a);
        if (asib.back() != a) DottedLine(dc, ax, y, ax, y + rh - 1, line);
      }
    }
    if ((st & TVS_HASBUTTONS) && HasKids(*n) && has_column) {
      // A box 9 wide and high around the crossing. The bar across makes a minus, and the upright
      // added for a collapsed item turns it into a plus.
      const RECT b{cx - 4, cy - 4, cx + 5, cy + 5};
      draw::Fill(dc, b, draw::Sys(COLOR_WINDOW));
      draw::Frame(dc, b, draw::Sys(COLOR_BTNSHADOW));
      draw::Fill(dc, RECT{cx - 2, cy, cx + 3, cy + 1}, draw::Sys(COLOR_WINDOWTEXT));
      if (!(n->state & TVIS_EXPANDED)) draw::Fill(dc, RECT{cx, cy - 2, cx + 1, cy + 3}, draw::Sys(COLOR_WINDOWTEXT));
    }
    const bool sel = n->state & TVIS_SELECTED;
    const int sw = StateWidth(t);
    if (sw && StateImage(*n) >= 0) {
      int scx = 0, scy = 0;
      ImageList_GetIconSize(t.state_list, &scx, &scy);
      ImageList_Draw(t.state_list, StateImage(*n), dc, x0, y + (rh - scy) / 2, ILD_TRANSPARENT);
    }
    const std::string text = TextOf(h, n);
    // Without an image list the image is not asked for, which spares the parent a notification.
    const int image = t.normal && Exists(h, n) ? ImageOf(h, n, sel) : 0;
    if (!Exists(h, n)) break;
    if (t.normal) {
      int icx = 0, icy = 0;
      ImageList_GetIconSize(t.normal, &icx, &icy);
      ImageList_Draw(t.normal, image, dc, x0 + sw, y + (rh - icy) / 2, ILD_TRANSPARENT);
    }
    const int lx = x0 + sw + ImageWidth(t);
    const RECT label{lx, y, lx + TextWidth(text) + 4, y + rh};
    COLORREF tc = t.text == CLR_NONE ? draw::Sys(COLOR_WINDOWTEXT) : t.text;
    // Without the focus the selection is hidden, or shown in the button colour with
    // TVS_SHOWSELALWAYS.
    if (sel && (focused || (st & TVS_SHOWSELALWAYS))) {
      draw::Fill(dc, label, focused ? draw::Sys(COLOR_HIGHLIGHT) : draw::Sys(COLOR_BTNFACE));
      if (focused) tc = draw::Sys(COLOR_HIGHLIGHTTEXT);
    }
    draw::TextIn(dc, label, 2, text, tc, font);
    if (sel && focused) draw::Focus(dc, label);
  }
  EndPaint(h, &ps);
}

// Opens an edit over the item's label and returns its window, or null if the item is unknown, the
// parent refuses or the label has no row. Much of it runs the parent's code, so the state is
// fetched again after such steps.
HWND EditLabel(HWND h, Node* n) {
  Tree* t = Get<Tree>(h);
  if (!t) return nullptr;
  if (t->edit) {
    // Only one edit is open at a time. The old one ends as not cancelled, so its text is offered
    // to the parent first.
    EndLabelEdit(t->edit, false);
    if (!(t = Get<Tree>(h))) return nullptr;
  }
  if (!Exists(h, n)) return nullptr;
  EnsureVisible(h, n);
  if (!(t = Get<Tree>(h)) || !Exists(h, n)) return nullptr;
  std::string text = TextOf(h, n);
  if (!Exists(h, n)) return nullptr;
  NMTVDISPINFOA begin{};
  begin.item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
  begin.item.hItem = Handle(n);
  begin.item.pszText = text.data();
  begin.item.cchTextMax = static_cast<int>(text.size()) + 1;
  begin.item.lParam = n->param;
  begin.item.state = n->state;
  if (SendNotify(h, &begin.hdr, TVN_BEGINLABELEDITA)) return nullptr;  // refused
  if (!(t = Get<Tree>(h)) || !Exists(h, n)) return nullptr;
  // Taken after the notifications, as they may have scrolled the tree or changed its rows.
  const int row = RowOf(*t, n);
  if (row == INT32_MIN) return nullptr;
  RECT r = LabelRect(h, *t, n, row * RowHeight(*t));
  // A short label still gets room for ten characters to type in.
  r.right = std::max<LONG>(r.right, r.left + 10 * kCharWidth);
  const HFONT font = reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0));
  // Set before the edit is created because the callback finds its item here. If no edit results it
  // is cleared again below.
  t->editing = n;
  // The callback captures the window and looks up the tree when it runs; a pointer captured now
  // could be out of date by then.
  HWND edit = BeginLabelEdit(h, r, text, font, [h](bool cancelled, const std::string& typed) {
    Tree* s = Get<Tree>(h);
    if (!s) return;
    Node* node = s->editing;
    // Both are cleared before the parent is told, so a handler that asks for the edit control or
    // starts another edit finds none open.
    s->edit = nullptr;
    s->editing = nullptr;
    if (!Exists(h, node)) return;
    std::string copy = typed;
    NMTVDISPINFOA end{};
    end.item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
    end.item.hItem = Handle(node);
    // A null text tells the parent that the edit was cancelled.
    end.item.pszText = cancelled ? nullptr : copy.data();
    end.item.cchTextMax = static_cast<int>(copy.size()) + 1;
    end.item.lParam = node->param;
    const LRESULT keep = SendNotify(h, &end.hdr, TVN_ENDLABELEDITA);
    if (cancelled || !keep || !Exists(h, node)) return;
    // The new text is stored only if the parent answered nonzero. A callback item's text belongs
    // to the parent, which has to take it over itself.
    if (!node->callback) node->text = copy;
    InvalidateRect(h, nullptr, TRUE);
  });
  if (!(t = Get<Tree>(h))) return nullptr;
  if (!edit) t->editing = nullptr;
  t->edit = edit;
  return edit;
}

}  // namespace

LRESULT TreeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_NCCREATE:
      Make<Tree>(h);
      return DefWindowProc(h, m, w, l);
    case WM_NCDESTROY:
      Free<Tree>(h);
      return DefWindowProc(h, m, w, l);
    default: break;
  }
  Tree* t = Get<Tree>(h);
  if (!t) return DefWindowProc(h, m, w, l);
  // Messages that change the rows shown bring the scroll bar up to date.
  struct Sync {
    HWND h;
    bool on;
    ~Sync() {
      if (Tree* t = on ? Get<Tree>(h) : nullptr) SyncScroll(h, *t);
    }
  } sync{h, m == TVM_INSERTITEMA || m == TVM_DELETEITEM || m == TVM_EXPAND || m == TVM_ENSUREVISIBLE ||
                m == TVM_SELECTITEM || m == WM_VSCROLL || m == WM_SIZE || m == WM_KEYDOWN || m == WM_LBUTTONDOWN ||
                m == WM_LBUTTONDBLCLK};
  switch (m) {
    case TVM_INSERTITEMA: {
      auto* in = reinterpret_cast<const TVINSERTSTRUCTA*>(l);
      return in ? reinterpret_cast<LRESULT>(Handle(Insert(h, t, *in))) : 0;
    }
    case TVM_DELETEITEM: {
      auto item = reinterpret_cast<HTREEITEM>(l);
      // A null item means the whole tree here, just as TVI_ROOT does. The state is fetched anew
      // for each root because the notifications may destroy the window.
      if (item == TVI_ROOT || !item) {
        while (Get<Tree>(h) && !Get<Tree>(h)->roots.empty()) Deleted(h, Get<Tree>(h), Get<Tree>(h)->roots.back());
        return TRUE;
      }
      Node* n = Find(*t, item);
      if (!n) return FALSE;
      Deleted(h, t, n);
      return TRUE;
    }
    case TVM_EXPAND: {
      Node* n = Find(*t, reinterpret_cast<HTREEITEM>(l));
      return Expand(h, n, static_cast<UINT>(w), false);
    }
    case TVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(l);
      if (!r) return FALSE;
      HTREEITEM item;
      // On entry the rectangle's first bytes hold the item's handle. It is copied out by memcpy,
      // as reading it through a cast pointer would break the aliasing rules, and before the result
      // overwrites it.
      std::memcpy(&item, r, sizeof item);
      Node* n = Find(*t, item);
      if (!n) return FALSE;
      const std::vector<Node*> vis = Visible(*t);
      auto pos = std::find(vis.begin(), vis.end(), n);
      if (pos == vis.end()) return FALSE;  // under a collapsed parent
      const int y = (static_cast<int>(pos - vis.begin()) - static_cast<int>(t->top)) * RowHeight(*t);
      RECT c;
      GetClientRect(h, &c);
      *r = w ? LabelRect(h, *t, n, y) : RECT{0, y, c.right, y + RowHeight(*t)};
      return TRUE;
    }
    case TVM_GETCOUNT: return static_cast<LRESULT>(t->nodes.size());
    case TVM_GETINDENT: return t->indent;
    case TVM_SETINDENT:
      t->indent = std::clamp(static_cast<int>(static_cast<LONG>(w)), 5, 200);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(w == TVSIL_STATE ? t->state_list : t->normal);
    case TVM_SETIMAGELIST: {
      HIMAGELIST& slot = w == TVSIL_STATE ? t->state_list : t->normal;
      // Tested before anything is written, so an unknown kind leaves both lists alone. The
      // replaced list is returned and not destroyed; it remains the caller's.
      if (w != TVSIL_STATE && w != TVSIL_NORMAL) return 0;
      HIMAGELIST old = slot;
      slot = reinterpret_cast<HIMAGELIST>(l);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM: {
      auto item = reinterpret_cast<HTREEITEM>(l);
      Node* n = item == TVI_ROOT ? nullptr : Find(*t, item);
      // An unknown handle fails except for the flags that do not depend on an item, such as
      // TVGN_CARET.
      if (item && item != TVI_ROOT && !n && w != TVGN_ROOT && w != TVGN_CARET && w != TVGN_FIRSTVISIBLE &&
          w != TVGN_DROPHILITE && w != TVGN_LASTVISIBLE)
        return 0;
      return reinterpret_cast<LRESULT>(Handle(Next(*t, static_cast<UINT>(w), n)));
    }
    case TVM_SELECTITEM: {
      auto item = reinterpret_cast<HTREEITEM>(l);
      Node* n = Find(*t, item);
      if (item && !n) return FALSE;
      if (w == TVGN_CARET) return Select(h, n, TVC_UNKNOWN);
      // The drop mark is separate from the selection: it moves its state bit from the old item to
      // the new one and sends no notification. A null item removes it.
      if (w == TVGN_DROPHILITE) {
        if (t->drop) t->drop->state &= ~TVIS_DROPHILITED;
        t->drop = n;
        if (n) n->state |= TVIS_DROPHILITED;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
      }
      if (w == TVGN_FIRSTVISIBLE && n) {
        EnsureVisible(h, n);
        // EnsureVisible may leave the item further down the window, so top is moved on to it, but
        // not past MaxTop. Near the end of the tree the item therefore stays below the first row.
        if ((t = Get<Tree>(h)) != nullptr && RowOf(*t, n) > 0)
          t->top = std::min(t->top + static_cast<size_t>(RowOf(*t, n)), MaxTop(h, *t));
        return TRUE;
      }
      return FALSE;
    }
    case TVM_GETITEMA:
    case TVM_SETITEMA: {
      auto* it = reinterpret_cast<TVITEMA*>(l);
      if (!it) return FALSE;
      Node* n = Find(*t, it->hItem);
      if (!n) return FALSE;
      if (m == TVM_GETITEMA) {
        if (it->mask & TVIF_TEXT) CopyOut(TextOf(h, n), it->pszText, it->cchTextMax);
        const int image = (it->mask & TVIF_IMAGE) && Exists(h, n) ? ImageOf(h, n, false) : 0;
        const int selimage = (it->mask & TVIF_SELECTEDIMAGE) && Exists(h, n) ? ImageOf(h, n, true) : 0;
        if (!Exists(h, n)) return FALSE;
        if (it->mask & TVIF_IMAGE) it->iImage = image;
        if (it->mask & TVIF_SELECTEDIMAGE) it->iSelectedImage = selimage;
        if (it->mask & TVIF_PARAM) it->lParam = n->param;
        if (it->mask & TVIF_STATE) it->state = n->state & it->stateMask;
        if (it->mask & TVIF_CHILDREN) it->cChildren = n->kids.empty() ? (n->children > 0 ? 1 : 0) : 1;
      } else {
        if (it->mask & TVIF_TEXT) {
          n->text = TextIn(it->pszText);
          n->callback = it->pszText == LPSTR_TEXTCALLBACKA;
        }
        if (it->mask & TVIF_IMAGE) {
          n->image = it->iImage;
          n->image_asked = it->iImage == I_IMAGECALLBACK;
        }
        if (it->mask & TVIF_SELECTEDIMAGE) {
          n->selimage = it->iSelectedImage;
          n->selimage_asked = it->iSelectedImage == I_IMAGECALLBACK;
        }
        if (it->mask & TVIF_PARAM) n->param = it->lParam;
        if (it->mask & TVIF_CHILDREN) n->children = it->cChildren;
        if (it->mask & TVIF_STATE) {
          // These bits are left to Select and Expand, which also notify and keep `selected` right.
          // A mask of TVIS_BOLD and TVIS_SELECTED changes only the bold bit.
          const UINT keep = TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE;
          const UINT mask = it->stateMask & ~keep;
          n->state = (n->state & ~mask) | (it->state & mask);
        }
        InvalidateRect(h, nullptr, TRUE);
      }
      return TRUE;
    }
    case TVM_EDITLABELA: return reinterpret_cast<LRESULT>(EditLabel(h, Find(*t, reinterpret_cast<HTREEITEM>(l))));
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(t->edit);
    case TVM_ENDEDITLABELNOW:
      if (!t->edit) return FALSE;
      EndLabelEdit(t->edit, w != 0);
      return TRUE;
    case TVM_GETVISIBLECOUNT: {
      RECT c;
      GetClientRect(h, &c);
      return c.bottom / RowHeight(*t);
    }
    case TVM_HITTEST: {
      auto* hi = reinterpret_cast<TVHITTESTINFO*>(l);
      if (!hi) return 0;
      const Hit hit = HitTest(h, *t, hi->pt);
      hi->flags = hit.flags;
      hi->hItem = Handle(hit.node);
      return reinterpret_cast<LRESULT>(hi->hItem);
    }
    case TVM_ENSUREVISIBLE: {
      Node* n = Find(*t, reinterpret_cast<HTREEITEM>(l));
      if (!n) return FALSE;
      EnsureVisible(h, n);
      return TRUE;
    }
    case TVM_SETITEMHEIGHT: {
      const int old = RowHeight(*t);
      const int v = static_cast<int>(static_cast<SHORT>(LOWORD(w)));
      // Below 1, the usual -1 included, returns to the automatic height. The value returned is the
      // height that was in effect, automatic or set.
      t->item_height = v < 1 ? 0 : std::min(v, 1000);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TVM_GETITEMHEIGHT: return RowHeight(*t);
    case TVM_SETBKCOLOR:
    case TVM_SETTEXTCOLOR: {
      COLORREF& slot = m == TVM_SETBKCOLOR ? t->back : t->text;
      const COLORREF old = slot;
      slot = static_cast<COLORREF>(l);
      InvalidateRect(h, nullptr, TRUE);
      // The cast to a signed 32-bit value makes CLR_NONE come back as -1 where LRESULT has 64
      // bits. Setting -1 restores the system colour.
      return static_cast<LRESULT>(static_cast<int32_t>(old));
    }
    case TVM_GETBKCOLOR: return static_cast<LRESULT>(static_cast<int32_t>(t->back));
    case TVM_GETTEXTCOLOR: return static_cast<LRESULT>(static_cast<int32_t>(t->text));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Read before SetFocus, so the click that brings the focus to the tree does not also start
      // an edit.
      const bool had_focus = GetFocus() == h;
      SetFocus(h);
      if (!(t = Get<Tree>(h))) return 0;
      const Hit hit = HitTest(h, *t, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      if (!(t = Get<Tree>(h))) return 0;
      t->click = hit.node;
      // Decided before Select runs below: afterwards the item clicked would be the selected one in
      // any case, and a first click would already edit it.
      t->edit_armed = m == WM_LBUTTONDOWN && had_focus && (Style(h) & TVS_EDITLABELS) && hit.node &&
                      hit.node == t->selected && (hit.flags & TVHT_ONITEMLABEL);
      if (!hit.node) return 0;
      if (hit.flags == TVHT_ONITEMBUTTON) {
        Expand(h, hit.node, TVE_TOGGLE, true);
      } else if (hit.flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT)) {
        Select(h, hit.node, TVC_BYMOUSE);
        // A nonzero answer to NM_DBLCLK keeps the double click from expanding or collapsing the
        // item.
        if (m == WM_LBUTTONDBLCLK && Exists(h, hit.node) && SendNotifyCode(h, NM_DBLCLK) == 0 && Exists(h, hit.node))
          Expand(h, hit.node, TVE_TOGGLE, true);
      }
      // A double click takes no capture, so the release after it is ignored and sends no second
      // NM_CLICK.
      if ((t = Get<Tree>(h)) != nullptr && m == WM_LBUTTONDOWN) SetCapture(h);
      return 0;
    }
    case WM_LBUTTONUP:
      if (GetCapture() == h) {
        ReleaseCapture();
        // Taken and disarmed before NM_CLICK is sent, because the tree's state may be gone once
        // the parent has handled it.
        Node* armed = t->edit_armed ? t->click : nullptr;
        t->edit_armed = false;
        SendNotifyCode(h, NM_CLICK);
        // A click on the label of the selected item edits it.
        if (armed && Exists(h, armed)) EditLabel(h, armed);
      }
      return 0;
    case WM_RBUTTONUP: SendNotifyCode(h, NM_RCLICK); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: {
      struct {
        NMHDR hdr;
        WORD wVKey;
        UINT flags;
      } nm{};
      nm.wVKey = static_cast<WORD>(w);
      SendNotify(h, &nm.hdr, TVN_KEYDOWN);
      if (!(t = Get<Tree>(h))) return 0;
      // Listed after TVN_KEYDOWN, whose handler may have changed the tree.
      const std::vector<Node*> vis = Visible(*t);
      if (vis.empty()) return 0;
      Node* cur = t->selected;
      auto it = std::find(vis.begin(), vis.end(), cur);
      Node* to = nullptr;
      switch (w) {
        // With no selection among the rows, up and down both begin at the first row. At either end
        // there is nowhere to go and the selection stays.
        case VK_DOWN: to = it == vis.end() ? vis.front() : (it + 1 != vis.end() ? *(it + 1) : nullptr); break;
        case VK_UP: to = it == vis.end() ? vis.front() : (it != vis.begin() ? *(it - 1) : nullptr); break;
        case VK_HOME: to = vis.front(); break;
        case VK_END: to = vis.back(); break;
        case VK_LEFT:
          // Left first collapses an expanded item, and on the next press goes to its parent. Right
          // mirrors this: it expands, then goes to the first child.
          if (cur && (cur->state & TVIS_EXPANDED)) Expand(h, cur, TVE_COLLAPSE, true);
          else if (cur) to = cur->parent;
          break;
        case VK_RIGHT:
          if (cur && HasKids(*cur) && !(cur->state & TVIS_EXPANDED)) Expand(h, cur, TVE_EXPAND, true);
          else if (cur && !cur->kids.empty()) to = cur->kids.front();
          break;
        case 0x6B: if (cur) Expand(h, cur, TVE_EXPAND, true); break;    // numeric +
        case 0x6D: if (cur) Expand(h, cur, TVE_COLLAPSE, true); break;  // numeric -
        default: break;
      }
      if (to && Exists(h, to)) Select(h, to, TVC_BYKEYBOARD);
      return 0;
    }
    case WM_VSCROLL: {
      const size_t rows = Visible(*t).size();
      RECT c;
      GetClientRect(h, &c);
      const int page = std::max(1, static_cast<int>(c.bottom) / RowHeight(*t));
      // Signed and wide, so that a line up from row 0 gives -1 for the clamp below instead of
      // wrapping round. SB_BOTTOM likewise aims past the end and is cut to MaxTop.
      long long top = static_cast<long long>(t->top);
      switch (LOWORD(w)) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= page; break;
        case SB_PAGEDOWN: top += page; break;
        case SB_THUMBPOSITION: case SB_THUMBTRACK: top = HIWORD(w); break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = static_cast<long long>(rows); break;
        default: break;
      }
      (void)rows;
      t->top = static_cast<size_t>(std::clamp<long long>(top, 0, static_cast<long long>(MaxTop(h, *t))));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The selection is drawn differently with and without the focus.
      InvalidateRect(h, nullptr, TRUE);
      SendNotifyCode(h, m == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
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
