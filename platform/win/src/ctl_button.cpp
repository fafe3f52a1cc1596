// The "Button" class: push and default push buttons, check boxes (plain,
// automatic, three-state), radio buttons (plain and automatic, with their
// group), group boxes and owner-drawn buttons.
#include "ctl_internal.h"

namespace qv::win::ctl {

namespace {

struct Button {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focus = false;
  bool tracking = false;  // the left button went down on it
};

UINT Kind(HWND h) { return static_cast<UINT>(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK; }

bool IsRadio(UINT kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsCheckable(UINT kind) {
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE ||
         IsRadio(kind);
}

void Redraw(HWND h) { InvalidateRect(h, nullptr, TRUE); }

// The first sibling of the control's group: the nearest one at or before it
// with WS_GROUP, else the first child.
HWND GroupStart(HWND h) {
  HWND cur = h;
  while (cur) {
    if (GetWindowLong(cur, GWL_STYLE) & WS_GROUP) return cur;
    HWND prev = GetWindow(cur, GW_HWNDPREV);
    if (!prev) return cur;
    cur = prev;
  }
  return h;
}

// Checks this automatic radio button and unchecks the other radio buttons
// of its group (those answering DLGC_RADIOBUTTON).
void CheckInGroup(HWND h) {
  HWND cur = GroupStart(h);
  bool first = true;
  while (cur) {
    if (!first && (GetWindowLong(cur, GWL_STYLE) & WS_GROUP)) break;
    first = false;
    if (SendMessage(cur, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
      SendMessage(cur, BM_SETCHECK, cur == h ? BST_CHECKED : BST_UNCHECKED, 0);
    cur = GetWindow(cur, GW_HWNDNEXT);
  }
}

// What a completed click does: the automatic kinds change their state,
// then the parent hears BN_CLICKED.
void Clicked(HWND h, Button* b) {
  switch (Kind(h)) {
    case BS_AUTOCHECKBOX:
      SendMessage(h, BM_SETCHECK, b->check ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      SendMessage(h, BM_SETCHECK, (b->check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      CheckInGroup(h);
      break;
    default: break;
  }
  Notify(h, BN_CLICKED);
}

void SetPushed(HWND h, Button* b, bool pushed) {
  if (b->pushed == pushed) return;
  b->pushed = pushed;
  Redraw(h);
}

void Paint(HWND h, Button* b) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (Kind(h) == BS_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    dis.itemID = 0;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (b->pushed ? ODS_SELECTED : 0u) | (b->focus ? ODS_FOCUS : 0u) |
                    (IsWindowEnabled(h) ? 0u : ODS_DISABLED);
    dis.hwndItem = h;
    dis.hDC = dc;
    GetClientRect(h, &dis.rcItem);
    SendMessage(GetParent(h), WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
  }
  EndPaint(h, &ps);
}

}  // namespace

LRESULT ButtonProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Button* b = Get<Button>(h);
  switch (m) {
    case WM_NCCREATE:
      Make<Button>(h);
      return DefWindowProc(h, m, w, l);
    case WM_NCDESTROY:
      Free<Button>(h);
      return DefWindowProc(h, m, w, l);
    default: break;
  }
  if (!b) return DefWindowProc(h, m, w, l);
  const UINT kind = Kind(h);
  switch (m) {
    case WM_GETDLGCODE:
      if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (kind == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    case BM_GETCHECK:
      return IsCheckable(kind) ? b->check : BST_UNCHECKED;
    case BM_SETCHECK: {
      if (!IsCheckable(kind)) return 0;
      UINT v = static_cast<UINT>(w);
      if (v > BST_INDETERMINATE) v = BST_CHECKED;
      if (v == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE) v = BST_CHECKED;
      if (v != b->check) {
        b->check = v;
        Redraw(h);
      }
      if (IsRadio(kind)) {
        // A checked radio button is the group's tab stop.
        LONG style = GetWindowLong(h, GWL_STYLE);
        SetWindowLong(h, GWL_STYLE, v ? (style | WS_TABSTOP) : (style & ~static_cast<LONG>(WS_TABSTOP)));
      }
      return 0;
    }
    case BM_GETSTATE:
      return (IsCheckable(kind) ? b->check : 0u) | (b->pushed ? BST_PUSHED : 0u) | (b->focus ? BST_FOCUS : 0u);
    case BM_SETSTATE:
      SetPushed(h, b, w != 0);
      return 0;
    case BM_SETSTYLE: {
      LONG style = GetWindowLong(h, GWL_STYLE);
      SetWindowLong(h, GWL_STYLE, static_cast<LONG>((static_cast<DWORD>(style) & ~0xFFFFu) | (w & 0xFFFFu)));
      if (l) Redraw(h);
      return 0;
    }
    case BM_CLICK:
      if (!IsWindowEnabled(h)) return 0;
      SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessage(h, WM_LBUTTONUP, 0, 0);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (IsRadio(kind) || kind == BS_OWNERDRAW || (GetWindowLong(h, GWL_STYLE) & BS_NOTIFY)) {
        Notify(h, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (kind == BS_GROUPBOX) return 0;
      SetCapture(h);
      if (GetFocus() != h) SetFocus(h);
      b->tracking = true;
      SetPushed(h, b, true);
      return 0;
    case WM_MOUSEMOVE:
      if (b->tracking && GetCapture() == h) {
        RECT r;
        GetClientRect(h, &r);
        SetPushed(h, b, PtInRect(&r, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}) != FALSE);
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!b->tracking) return 0;
      b->tracking = false;
      bool inside = b->pushed;
      SetPushed(h, b, false);
      if (GetCapture() == h) ReleaseCapture();
      if (inside) Clicked(h, b);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (b->tracking && reinterpret_cast<HWND>(l) != h) {
        b->tracking = false;
        SetPushed(h, b, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (w == VK_SPACE && kind != BS_GROUPBOX) SetPushed(h, b, true);
      return 0;
    case WM_KEYUP:
      if (w == VK_SPACE && b->pushed) {
        SetPushed(h, b, false);
        Clicked(h, b);
      }
      return 0;
    case WM_SETFOCUS:
      b->focus = true;
      Redraw(h);
      if (GetWindowLong(h, GWL_STYLE) & BS_NOTIFY) Notify(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      b->focus = false;
      if (b->pushed && !b->tracking) SetPushed(h, b, false);
      Redraw(h);
      if (GetWindowLong(h, GWL_STYLE) & BS_NOTIFY) Notify(h, BN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      Redraw(h);
      return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(h, m, w, l);
      Redraw(h);
      return r;
    }
    case WM_PAINT:
      Paint(h, b);
      return 0;
    default: break;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace qv::win::ctl
