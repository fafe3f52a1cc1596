// The "ComboBox" class: simple, drop-down (with the edit child 1001) and
// drop-down list combo boxes, sorted and owner-drawn items, the dropped
// list and its notifications.  The window's own rectangle is the closed
// face; the height given at creation or to SetWindowPos is kept as the
// dropped height, and the open list hangs below the face in a pop-up
// window of the class "ComboLBox", which shows it (the combo box captures
// the pointer while it is open, so clicks on the list come to the combo box
// in its own client coordinates).
#include <algorithm>
#include <cstring>

#include "ctl_items.h"
#include "win/metrics.h"

namespace qv::win::ctl {

namespace {

// The inset on each side of the face: the edit child starts at (3, 3), and a face item 16 high
// gives a window 22 high.
constexpr int kBorder = 3;

// Per-window state, made at WM_NCCREATE and freed at WM_NCDESTROY. A simple combo box has no popup
// and a drop-down list no edit, so code using either handle checks it for null first.
struct Combo {
  Items list;
  // Index of the chosen item, -1 for none. Remove and Added shift it so that it stays on the same
  // item when the list changes before it.
  int cur = -1;
  UINT item_height = kLineHeight;  // of the list's items
  UINT face_height = kLineHeight;  // of the face's item
  // Kept apart from the real window height, which WM_WINDOWPOSCHANGING holds at the face for the
  // kinds that drop.
  int dropped_height = 0;          // the whole height when open
  bool dropped = false;
  bool focus = false;
  // Set while SetEditText writes to the edit child, so that the EN_CHANGE and EN_UPDATE it causes
  // are not passed to the parent as typing.
  bool setting_edit = false;
  HWND edit = nullptr;
  HWND popup = nullptr;  // the "ComboLBox" pop-up showing the open list
  // Index of the first item the open list shows; item positions are counted from it.
  int top = 0;
};

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }
// The low two style bits hold the kind as a number, not as flags: simple 1, drop-down 2, drop-down
// list 3. Compare with ==, since testing a single bit would mix them up.
UINT Kind(HWND h) { return Style(h) & 0x3u; }
bool OwnerDraw(HWND h) { return (Style(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
int FaceWindowHeight(const Combo* c) { return static_cast<int>(c->face_height) + 2 * kBorder; }

// Replaces the edit child's text and selects all of it. Both messages are sent while setting_edit
// is on, because the edit child's notifications come back through WM_COMMAND before SendMessage
// returns.
void SetEditText(HWND h, Combo* c, const std::string& s) {
  if (!c->edit) return;
  c->setting_edit = true;
  SendMessage(c->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.c_str()));
  SendMessage(c->edit, EM_SETSEL, 0, -1);
  c->setting_edit = false;
}

// The face without its border and the drop button's strip. A client area of 100 by 22 with a
// 16-pixel scroll bar width gives {3, 3, 81, 19}.
RECT FaceItemRect(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  InflateRect(&r, -kBorder, -kBorder);
  r.right -= GetSystemMetrics(SM_CXVSCROLL);
  return r;
}

// A dropped item's rectangle in the list window's client coordinates (from
// x = 0, y = 0 for the top item).
RECT ListItemRect(HWND h, const Combo* c, int i) {
  // The width comes from the combo box, since the pop-up is made as wide as the face; the 2 taken
  // off are the pop-up's left and right border lines.
  RECT r;
  GetClientRect(h, &r);
  int y = 0;
  // Adds up the heights of the items between top and i. With top 2 and items 16 high, item 4 lies
  // from 32 to 48.
  for (int k = c->top; k < i; ++k)
    y += (Style(h) & CBS_OWNERDRAWVARIABLE) ? static_cast<int>(c->list.items[k].height) : static_cast<int>(c->item_height);
  int height = (Style(h) & CBS_OWNERDRAWVARIABLE) && c->list.Valid(i) ? static_cast<int>(c->list.items[i].height)
                                                                       : static_cast<int>(c->item_height);
  return RECT{0, y, r.right - 2, y + height};
}

// The height of the open list's window: the dropped height below the face,
// at least one item, never more than the items need (plus its border).
int ListWindowHeight(HWND h, const Combo* c) {
  // With a dropped height of 100, a face of 22 and items 16 high, room is 76. Three items need 48,
  // so the window is 50 high; with ten, the count stops at 80 and the window is 78. The 2 is the
  // pop-up's top and bottom border.
  const int room = std::max(c->dropped_height - FaceWindowHeight(c), static_cast<int>(c->item_height)) - 2;
  int need = 0;
  for (int i = c->top; i < c->list.Count() && need < room; ++i) need = ListItemRect(h, c, i).bottom;
  return std::min(room, std::max(need, static_cast<int>(c->item_height))) + 2;
}

void DrawFace(HWND h, Combo* c, HDC dc) {
  // Just for an owner-drawn drop-down list: with an edit child the child shows the face, and plain
  // items are drawn in Paint.
  if (!OwnerDraw(h) || c->edit) return;
  // ODS_COMBOBOXEDIT tells the parent that this is the face and not a list row. The focus look is
  // dropped while the list is open, as the list then marks the choice.
  UINT state = ODS_COMBOBOXEDIT | (c->focus && !c->dropped ? (ODS_SELECTED | ODS_FOCUS) : 0u);
  DrawItem(h, dc, ODT_COMBOBOX, c->cur, ODA_DRAWENTIRE, state, FaceItemRect(h),
           c->list.Valid(c->cur) ? c->list.items[c->cur].data : 0);
}

// Paints the open list (all of it, or one item with an action) into the
// list window: owner-drawn items by the parent, the others with their text
// and the chosen one in the highlight colours.
void PaintList(HWND h, Combo* c, HDC dc, int only, UINT action) {
  RECT client;
  GetClientRect(c->popup, &client);
  FacePainter p(h, dc, WM_CTLCOLORLISTBOX, COLOR_WINDOW);
  // A single-item repaint must leave the other rows alone, so the background is filled just for a
  // full one.
  if (only < 0 && !OwnerDraw(h)) p.Fill(client, p.background());
  for (int i = c->top; i < c->list.Count(); ++i) {
    if (only >= 0 && i != only) continue;
    RECT r = ListItemRect(h, c, i);
    // Rows run downwards, so the first one starting below the window ends the loop.
    if (r.top >= client.bottom) break;
    const bool chosen = i == c->cur;
    if (OwnerDraw(h)) {
      DrawItem(h, dc, ODT_COMBOBOX, i, action, chosen ? (ODS_SELECTED | ODS_FOCUS) : 0u, r, c->list.items[i].data);
      continue;
    }
    p.Fill(r, chosen ? FacePainter::Sys(COLOR_HIGHLIGHT) : p.background());
    RECT text = r;
    text.left += 2;
    p.Text(c->list.items[i].text, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, chosen ? COLOR_HIGHLIGHTTEXT : -1);
    if (chosen) p.Focus(r);
  }
}

// Draws at once, outside WM_PAINT, so that a change of choice can hand the parent its own action
// (ODA_SELECT) for the two rows concerned. A closed list needs nothing, because ShowList
// invalidates all of it on opening.
void DrawList(HWND h, Combo* c, int only, UINT action) {
  if (!c->dropped || !c->popup) return;
  HDC dc = ControlDC(c->popup);
  PaintList(h, c, dc, only, action);
  ReleaseControlDC(c->popup, dc);
}

void ShowList(HWND h, Combo* c) {
  if (!c->popup) return;
  RECT face;
  GetWindowRect(h, &face);
  // Both rectangles are in screen coordinates, as the pop-up is not a child. SWP_NOACTIVATE
  // matters: activating the pop-up would take the focus from the combo box, and losing the focus
  // closes the list.
  SetWindowPos(c->popup, HWND_TOP, face.left, face.bottom, face.right - face.left, ListWindowHeight(h, c),
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(c->popup, nullptr, TRUE);
}

// Opens the list. The parent is told first, so items it adds while handling CBN_DROPDOWN are
// counted when ShowList works out the height.
void Drop(HWND h, Combo* c) {
  if (c->dropped || Kind(h) == CBS_SIMPLE) return;
  // The parent hears of it before the list opens.
  Notify(h, CBN_DROPDOWN);
  c->dropped = true;
  // Scrolls back if the chosen item lies above the first row: top 5 with item 2 chosen becomes 2.
  // With nothing chosen, -1 is raised to 0.
  c->top = std::max(0, std::min(c->top, c->cur));
  if (c->top > c->cur && c->cur >= 0) c->top = c->cur;
  // Clicks outside the face, on the pop-up or elsewhere, now reach this window, and WM_LBUTTONDOWN
  // sorts them out.
  SetCapture(h);
  ShowList(h, c);
  if (c->popup) UpdateWindow(c->popup);
  InvalidateRect(h, nullptr, TRUE);
}

// Closes the list, telling the parent first whether the choice stands (ok) or was cancelled, and
// last that the list is closed.
void RollUp(HWND h, Combo* c, bool ok) {
  if (Kind(h) == CBS_SIMPLE) return;
  Notify(h, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  // Tested after the notification, since the parent may have closed the list while handling it;
  // CBN_CLOSEUP is then not sent twice.
  if (!c->dropped) return;
  // Cleared before the hiding and the notification, so a parent asking CB_GETDROPPEDSTATE during
  // CBN_CLOSEUP hears FALSE.
  c->dropped = false;
  if (c->popup) ShowWindow(c->popup, SW_HIDE);
  if (GetCapture() == h) ReleaseCapture();
  InvalidateRect(h, nullptr, TRUE);
  Notify(h, CBN_CLOSEUP);
}

// The user picked item i (from the list or by the keys).
void UserSelect(HWND h, Combo* c, int i) {
  // Choosing the current item again changes nothing and tells nobody. The check also covers an
  // empty list, where the arrow keys ask for item 0.
  if (!c->list.Valid(i) || i == c->cur) return;
  const int old = c->cur;
  // Must change before the drawing below, because PaintList marks the row equal to cur: the old
  // row then loses its highlight and the new one gains it.
  c->cur = i;
  if (c->list.strings) SetEditText(h, c, c->list.items[i].text);
  if (c->dropped) {
    DrawList(h, c, old, ODA_SELECT);
    DrawList(h, c, i, ODA_SELECT);
  }
  InvalidateRect(h, nullptr, TRUE);
  // Sent last, so that CB_GETCURSEL and the edit text already give the new choice when the parent
  // asks.
  Notify(h, CBN_SELCHANGE);
}

// Takes out item i, which must be valid; callers check. The choice follows its item: removing item
// 2 while 5 is chosen leaves 4, and removing the chosen one leaves none.
void Remove(HWND h, Combo* c, int i) {
  // A copy, because the item's data is still needed for DeleteItem once the entry is gone.
  const Item it = c->list.items[i];
  c->list.items.erase(c->list.items.begin() + i);
  if (OwnerDraw(h) || it.data) DeleteItem(h, ODT_COMBOBOX, i, it.data);
  if (c->cur == i) c->cur = -1;
  else if (c->cur > i) --c->cur;
}

// Finishes an add or insert at position at; a negative position means that it failed. Variable
// items are measured here one by one, while the others take the common height.
void Added(HWND h, Combo* c, int at) {
  if (at < 0) return;
  c->list.items[at].height = (Style(h) & CBS_OWNERDRAWVARIABLE)
                                 ? MeasureItem(h, ODT_COMBOBOX, at, c->list.items[at].data, c->item_height)
                                 : c->item_height;
  // An item put at or before the chosen one pushes it down: with 3 chosen, inserting at 1 makes it
  // 4.
  if (c->cur >= at) ++c->cur;
  InvalidateRect(h, nullptr, TRUE);
}

// The closed face: a sunken box in the window colour, the drop button at
// the right, and for a drop-down list the chosen item (in the highlight
// colours while focused), or the parent's drawing of it when owner-drawn.
void Paint(HWND h, Combo* c) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  {
    FacePainter p(h, dc, WM_CTLCOLOREDIT, COLOR_WINDOW);
    if (p) {
      RECT r;
      GetClientRect(h, &r);
      RECT inside = r;
      // BF_ADJUST shrinks the rectangle to the area within the edge, so the fill and the button
      // below do not cover the border.
      p.Edge(&inside, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      p.Fill(inside, IsWindowEnabled(h) ? p.background() : FacePainter::Sys(COLOR_3DFACE));
      if (Kind(h) != CBS_SIMPLE) {
        RECT button = inside;
        // Clamped so that a very narrow combo box gets a button no wider than its inside.
        button.left = std::max(inside.left, inside.right - GetSystemMetrics(SM_CXVSCROLL));
        p.FrameControl(button, DFC_SCROLL,
                       DFCS_SCROLLCOMBOBOX | (IsWindowEnabled(h) ? 0u : DFCS_INACTIVE) | (c->dropped ? DFCS_PUSHED : 0u));
      }
      if (!c->edit && !OwnerDraw(h)) {
        RECT item = FaceItemRect(h);
        const bool focused = c->focus && !c->dropped;
        if (focused) p.Fill(item, COLOR_HIGHLIGHT);
        const std::string t = c->list.Valid(c->cur) ? c->list.items[c->cur].text : "";
        RECT text = item;
        text.left += 2;
        p.Text(t, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
               !IsWindowEnabled(h) ? COLOR_GRAYTEXT : focused ? COLOR_HIGHLIGHTTEXT : -1);
        if (focused) p.Focus(item);
      }
    }
  }
  // Outside the painter's block, so the painter is gone before the parent draws with the same dc,
  // and an owner-drawn face is still requested when there is no painter.
  DrawFace(h, c, dc);
  EndPaint(h, &ps);
}

}  // namespace

// The pop-up's procedure: its pixels are the combo box's list.
LRESULT ComboListProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
      // The create parameter is the combo box's handle, given by WM_CREATE below; WM_PAINT finds
      // the list through it.
      SetWindowLongPtr(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
      break;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      auto combo = reinterpret_cast<HWND>(GetWindowLongPtr(w, GWLP_USERDATA));
      // The stored handle may outlive the combo box, so it is checked first, and the state must
      // still name this window as its pop-up. BeginPaint and EndPaint run in either case, which
      // keeps WM_PAINT from coming again and again.
      if (Combo* c = IsWindow(combo) ? Get<Combo>(combo) : nullptr; c && c->popup == w)
        PaintList(combo, c, dc, -1, ODA_DRAWENTIRE);
      EndPaint(w, &ps);
      return 0;
    }
    default: break;
  }
  return DefWindowProc(w, m, wp, lp);
}

LRESULT ComboBoxProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Combo* c = Get<Combo>(h);
  switch (m) {
    case WM_NCCREATE: {
      c = Make<Combo>(h);
      DWORD st = Style(h);
      c->list.sorted = (st & CBS_SORT) != 0;
      // Items keep their own text unless they are owner-drawn without CBS_HASSTRINGS; then text
      // queries answer empty and the edit child is not filled from a choice.
      c->list.strings = !(st & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (st & CBS_HASSTRINGS);
      return DefWindowProc(h, m, w, l);
    }
    case WM_NCDESTROY:
      Free<Combo>(h);
      return DefWindowProc(h, m, w, l);
    default: break;
  }
  // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY find no state.
  if (!c) return DefWindowProc(h, m, w, l);
  // Cut to int and then sign-extended, so that a -1 passed as 0xFFFFFFFF is still -1 in 64-bit
  // code; several messages give -1 a meaning of its own.
  auto index = static_cast<intptr_t>(static_cast<int>(w));
  switch (m) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(l);
      // Measured first, because the edit child's height and the closed window's height both follow
      // from face_height. Item -1 asks for the face; variable items wait until they are added.
      if (OwnerDraw(h)) {
        c->face_height = MeasureItem(h, ODT_COMBOBOX, -1, 0, c->face_height);
        if (Style(h) & CBS_OWNERDRAWFIXED) c->item_height = MeasureItem(h, ODT_COMBOBOX, 0, 0, c->item_height);
      }
      if (Kind(h) != CBS_DROPDOWNLIST) {
        DWORD es = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
        // The width leaves out both borders and the drop button: 120 wide with a 16-pixel button
        // gives 120 - 6 - 16 = 98.
        c->edit = CreateWindowEx(0, "Edit", "", es, kBorder, kBorder, std::max(0, cs->cx - 2 * kBorder - GetSystemMetrics(SM_CXVSCROLL)),
                                 static_cast<int>(c->face_height), h,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(QV_COMBO_EDIT_ID)), cs->hInstance, nullptr);
      }
      c->dropped_height = cs->cy;
      if (Kind(h) != CBS_SIMPLE)
        c->popup = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "ComboLBox", "", WS_POPUP | WS_BORDER, 0, 0, 10,
                                 10, h, nullptr, cs->hInstance, h);
      // Asks for the creation size again so that WM_WINDOWPOSCHANGING shrinks the window to its
      // face. This has to follow the measuring above.
      if (Kind(h) != CBS_SIMPLE)
        SetWindowPos(h, nullptr, 0, 0, cs->cx, cs->cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    // Items go through Remove while the state still exists, so the parent is told of each one that
    // needs it. The last goes first, which spares moving the rest.
    case WM_DESTROY:
      while (c->list.Count()) Remove(h, c, c->list.Count() - 1);
      if (c->popup) DestroyWindow(c->popup);
      c->popup = nullptr;
      return 0;
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(l);
      // With SWP_NOSIZE the height in pos means nothing and must not be taken as a dropped height.
      if (Kind(h) != CBS_SIMPLE && !(pos->flags & SWP_NOSIZE)) {
        // The height asked for is the dropped height; the window keeps its face.
        if (pos->cy != FaceWindowHeight(c)) c->dropped_height = pos->cy;
        // With a face of 22, asking for 150 stores 150 and gives a window 22 high. Asking for 22,
        // as a caller repeating the current size does, keeps the stored height.
        pos->cy = FaceWindowHeight(c);
      }
      return 0;
    }
    case WM_GETDLGCODE: {
      // While the list is open, Enter and Escape close it rather than the dialog.
      const auto* msg = reinterpret_cast<const MSG*>(l);
      // The message pointer is null when the dialog asks in general and not about a key.
      const bool closing_key = msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (c->dropped && closing_key ? DLGC_WANTMESSAGE : 0u);
    }
    case WM_SETFONT:
      // The edit child shows the text in the combo box's font.
      if (c->edit) SendMessage(c->edit, WM_SETFONT, w, FALSE);
      return DefWindowProc(h, m, w, l);
    case WM_COMMAND:
      if (c->edit && reinterpret_cast<HWND>(l) == c->edit) {
        switch (HIWORD(w)) {
          case EN_CHANGE:
            if (!c->setting_edit) Notify(h, CBN_EDITCHANGE);
            break;
          case EN_UPDATE:
            if (!c->setting_edit) Notify(h, CBN_EDITUPDATE);
            break;
          case EN_SETFOCUS:
            // The flag keeps CBN_SETFOCUS from being repeated when the focus comes back to the
            // edit child by way of the combo box itself.
            if (!c->focus) {
              c->focus = true;
              Notify(h, CBN_SETFOCUS);
            }
            break;
          case EN_KILLFOCUS:
            // Focus going to the combo box is no loss, since WM_SETFOCUS hands it straight back to
            // the edit child.
            if (GetFocus() != h) {
              if (c->dropped) RollUp(h, c, false);
              c->focus = false;
              Notify(h, CBN_KILLFOCUS);
            }
            break;
          default: break;
        }
      }
      return 0;
    case WM_SETFOCUS:
      // With an edit child, the parent's notification comes from EN_SETFOCUS and not from here.
      if (c->edit) {
        SetFocus(c->edit);
        return 0;
      }
      c->focus = true;
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (c->edit && reinterpret_cast<HWND>(w) == c->edit) return 0;
      if (c->dropped) RollUp(h, c, false);
      if (!c->focus) return 0;
      c->focus = false;
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, CBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      RECT face;
      GetClientRect(h, &face);
      if (c->dropped) {
        // On the open list: choose the item; elsewhere: close it.
        RECT list{0, face.bottom, face.right, c->dropped_height};
        if (PtInRect(&list, p)) {
          // Moves the point into the pop-up's client area, past its one-pixel border. With a face
          // of 22, a click at (10, 60) becomes (9, 37), which hits the third of items 16 high.
          const POINT in_list{p.x - 1, p.y - face.bottom - 1};
          for (int i = c->top; i < c->list.Count(); ++i) {
            RECT r = ListItemRect(h, c, i);
            if (PtInRect(&r, in_list)) {
              UserSelect(h, c, i);
              break;
            }
          }
          // A click in the list area but on no item still closes the list as accepted, with the
          // choice unchanged.
          RollUp(h, c, true);
        } else {
          // A click on the face accepts and one anywhere else cancels. The return below keeps the
          // same click from opening the list again.
          RollUp(h, c, PtInRect(&face, p) != FALSE);
        }
        return 0;
      }
      if (GetFocus() != h && GetFocus() != c->edit) SetFocus(h);
      // With an edit child just the button's strip opens the list. A simple combo box may get here
      // too, but Drop ignores it.
      if (Kind(h) == CBS_DROPDOWNLIST || p.x >= face.right - GetSystemMetrics(SM_CXVSCROLL)) Drop(h, c);
      return 0;
    }
    case WM_KEYDOWN: {
      switch (w) {
        case VK_F4:
          if (c->dropped) RollUp(h, c, true);
          else Drop(h, c);
          return 0;
        case VK_RETURN:
          if (c->dropped) RollUp(h, c, true);
          return 0;
        case VK_ESCAPE:
          if (c->dropped) RollUp(h, c, false);
          return 0;
        case VK_UP:
          // At the first item the result equals cur, so UserSelect does nothing and no
          // notification is sent; VK_DOWN at the last item works the same way.
          UserSelect(h, c, c->cur < 0 ? 0 : std::max(0, c->cur - 1));
          return 0;
        case VK_DOWN:
          UserSelect(h, c, c->cur < 0 ? 0 : std::min(c->list.Count() - 1, c->cur + 1));
          return 0;
        default: return 0;
      }
    }
    case WM_SETTEXT:
      if (c->edit) {
        SetEditText(h, c, l ? reinterpret_cast<const char*>(l) : "");
        return TRUE;
      }
      return CB_ERR;
    case WM_GETTEXT:
      if (c->edit) return SendMessage(c->edit, m, w, l);
      if (!w || !l) return 0;
      {
        std::string t = c->list.Valid(c->cur) && c->list.strings ? c->list.items[c->cur].text : "";
        // The size w counts the ending zero: "Hello" with w = 4 copies "Hel" and returns 3. The
        // test for w = 0 above keeps the subtraction from wrapping.
        size_t n = std::min(t.size(), static_cast<size_t>(w) - 1);
        std::memcpy(reinterpret_cast<char*>(l), t.data(), n);
        reinterpret_cast<char*>(l)[n] = 0;
        return static_cast<LRESULT>(n);
      }
    case WM_GETTEXTLENGTH:
      if (c->edit) return SendMessage(c->edit, m, w, l);
      return c->list.Valid(c->cur) && c->list.strings ? static_cast<LRESULT>(c->list.items[c->cur].text.size()) : 0;
    case CB_ADDSTRING: {
      // The list picks the position, which depends on sorting, so Added must use the returned
      // index; a failure passes through to the caller.
      int at = c->list.Add(l);
      Added(h, c, at);
      return at;
    }
    case CB_INSERTSTRING: {
      int at = c->list.Insert(index, l);
      Added(h, c, at);
      return at;
    }
    case CB_DELETESTRING:
      if (!c->list.Valid(index)) return CB_ERR;
      Remove(h, c, static_cast<int>(index));
      InvalidateRect(h, nullptr, TRUE);
      return c->list.Count();
    case CB_RESETCONTENT:
      while (c->list.Count()) Remove(h, c, 0);
      c->cur = -1;
      c->top = 0;
      SetEditText(h, c, "");
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case CB_GETCOUNT: return c->list.Count();
    case CB_GETCURSEL: return c->cur;
    case CB_SETCURSEL: {
      // No notification: only what the user does is told.
      if (!c->list.Valid(index)) {
        // Passing -1 is the usual way to clear the choice, and CB_ERR is its normal answer.
        c->cur = -1;
        SetEditText(h, c, "");
        InvalidateRect(h, nullptr, TRUE);
        return CB_ERR;
      }
      c->cur = static_cast<int>(index);
      if (c->list.strings) SetEditText(h, c, c->list.items[index].text);
      InvalidateRect(h, nullptr, TRUE);
      return index;
    }
    case CB_GETLBTEXT: return c->list.GetText(index, reinterpret_cast<char*>(l));
    case CB_GETLBTEXTLEN: return c->list.TextLength(index);
    case CB_GETITEMDATA: return c->list.Valid(index) ? static_cast<LRESULT>(c->list.items[index].data) : CB_ERR;
    case CB_SETITEMDATA:
      if (!c->list.Valid(index)) return CB_ERR;
      c->list.items[index].data = static_cast<ULONG_PTR>(l);
      return TRUE;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
      return c->list.Find(index, reinterpret_cast<const char*>(l), m == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
      int i = c->list.Find(index, reinterpret_cast<const char*>(l), false);
      if (i < 0) return CB_ERR;
      // Sent as CB_SETCURSEL so that the edit text and the repaint are handled in one place, and
      // without CBN_SELCHANGE.
      SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return i;
    }
    case CB_SHOWDROPDOWN:
      if (w) Drop(h, c);
      else if (c->dropped) RollUp(h, c, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return c->dropped ? TRUE : FALSE;
    case CB_GETCOMBOBOXINFO: {
      auto* info = reinterpret_cast<COMBOBOXINFO*>(l);
      // The caller must fill in cbSize beforehand; any other size is refused before anything is
      // written.
      if (!info || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
      info->rcItem = FaceItemRect(h);
      GetClientRect(h, &info->rcButton);
      InflateRect(&info->rcButton, -kBorder, -kBorder);
      info->rcButton.left = std::max(info->rcButton.left, info->rcButton.right - GetSystemMetrics(SM_CXVSCROLL));
      if (Kind(h) == CBS_SIMPLE) info->rcButton = RECT{};
      info->stateButton = Kind(h) == CBS_SIMPLE ? 0x8000u : c->dropped ? 0x0008u : 0u;  // invisible / pressed
      info->hwndCombo = h;
      info->hwndItem = c->edit;
      info->hwndList = c->popup;
      return TRUE;
    }
    case CB_GETTOPINDEX: return c->top;
    case CB_SETTOPINDEX:
      // The first item the open list shows.
      if (!c->list.Valid(index)) return CB_ERR;
      c->top = static_cast<int>(index);
      if (c->dropped && c->popup) InvalidateRect(c->popup, nullptr, TRUE);
      return 0;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!l) return CB_ERR;
      RECT r;
      GetWindowRect(h, &r);
      // In screen coordinates, and never shorter than the face even if a smaller dropped height
      // was stored.
      r.bottom = r.top + std::max(c->dropped_height, FaceWindowHeight(c));
      *reinterpret_cast<RECT*>(l) = r;
      return TRUE;
    }
    case CB_LIMITTEXT:
      if (!c->edit) return CB_ERR;
      SendMessage(c->edit, EM_LIMITTEXT, w, 0);
      return TRUE;
    case CB_SETEDITSEL:
      if (!c->edit) return CB_ERR;
      // The start is in the low word and the end in the high word. Going through SHORT keeps the
      // sign, so an end of 0xFFFF becomes -1, which selects to the end of the text.
      SendMessage(c->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(l))),
                  static_cast<LPARAM>(static_cast<SHORT>(HIWORD(l))));
      return TRUE;
    case CB_GETEDITSEL:
      if (!c->edit) return CB_ERR;
      return SendMessage(c->edit, EM_GETSEL, w, l);
    case CB_GETITEMHEIGHT:
      if (index == -1) return c->face_height;
      if (Style(h) & CBS_OWNERDRAWVARIABLE) return c->list.Valid(index) ? c->list.items[index].height : CB_ERR;
      return c->item_height;
    case CB_SETITEMHEIGHT: {
      UINT height = LOWORD(l);
      // Heights from 1 to 255 are accepted.
      if (!height || height > 255) return CB_ERR;
      if (index == -1) {
        c->face_height = height;
        RECT r;
        GetWindowRect(h, &r);
        // Asks for the dropped height so that WM_WINDOWPOSCHANGING works out the face afresh: a
        // face item of 24 gives a window 30 high, and the dropped height stays as it was.
        SetWindowPos(h, nullptr, 0, 0, r.right - r.left, c->dropped_height, SWP_NOMOVE | SWP_NOZORDER);
      } else if (Style(h) & CBS_OWNERDRAWVARIABLE) {
        if (!c->list.Valid(index)) return CB_ERR;
        c->list.items[index].height = height;
      } else {
        c->item_height = height;
      }
      return 0;
    }
    case WM_PAINT: Paint(h, c); return 0;
    default: break;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace qv::win::ctl
