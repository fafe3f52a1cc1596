// The "Button" class: push and default push buttons, check boxes (plain,
// automatic, three-state), radio buttons (plain and automatic, with their
// group), group boxes and owner-drawn buttons; BS_ICON and BS_BITMAP
// buttons show their image (BM_SETIMAGE) in place of the text.
#include "ctl_internal.h"
#include "win/metrics.h"

namespace qv::win::ctl {

namespace {

struct Button {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focus = false;
  bool tracking = false;  // the left button went down on it
  HICON icon = nullptr;   // BM_SETIMAGE's pictures (not owned)
  HBITMAP bitmap = nullptr;
};

// Shows the button's label in r: its image, centred, when the style asks
// for one and it has been given, else its text.
void Label(HWND h, Button* b, FacePainter& p, const std::string& text, RECT r, UINT format, bool enabled) {
  const DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
  const bool icon = (style & BS_ICON) && b->icon, bitmap = (style & BS_BITMAP) && b->bitmap;
  if (!icon && !bitmap) {
    p.Label(text, r, format, enabled, COLOR_BTNTEXT);
    return;
  }
  const SIZE size = icon ? FacePainter::IconSize(b->icon) : p.BitmapSize(b->bitmap);
  const int x = (format & DT_CENTER) ? r.left + (r.right - r.left - size.cx) / 2 : r.left;
  const int y = r.top + (r.bottom - r.top - size.cy) / 2;
  if (icon) p.Icon(x, y, b->icon);
  else p.Bitmap(x, y, b->bitmap);
}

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

// The text of a button as shown: its window text.
std::string Text(HWND h) {
  char buf[512] = {};
  GetWindowText(h, buf, sizeof buf);
  return buf;
}

// Push buttons: the raised face (pushed in while pressed), a black frame
// around the default one, the centred text and the focus rectangle.
void PaintPush(HWND h, Button* b, FacePainter& p, const RECT& client) {
  RECT r = client;
  const bool defaulted = Kind(h) == BS_DEFPUSHBUTTON;
  if (defaulted) {
    p.Frame(r, COLOR_WINDOWFRAME);
    InflateRect(&r, -1, -1);
  }
  if (b->pushed && defaulted) {
    p.Frame(r, COLOR_3DSHADOW);
    RECT in = r;
    InflateRect(&in, -1, -1);
    p.Fill(in, COLOR_3DFACE);
  } else {
    p.FrameControl(r, DFC_BUTTON, DFCS_BUTTONPUSH | (b->pushed ? DFCS_PUSHED : 0u));
  }
  RECT text = r;
  if (b->pushed) OffsetRect(&text, 1, 1);
  const bool enabled = IsWindowEnabled(h) != FALSE;
  const UINT multi = (GetWindowLong(h, GWL_STYLE) & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
  Label(h, b, p, Text(h), text, DT_CENTER | multi, enabled);
  if (b->focus) {
    RECT f = client;
    InflateRect(&f, -4, -4);
    p.Focus(f);
  }
}

// Check boxes and radio buttons: the 13-pixel box or circle beside the
// text (on the right with BS_LEFTTEXT), the focus rectangle round the text.
void PaintCheck(HWND h, Button* b, FacePainter& p, const RECT& client) {
  constexpr int kBox = 13, kGap = 4;
  const UINT kind = Kind(h);
  const bool left_text = (GetWindowLong(h, GWL_STYLE) & BS_LEFTTEXT) != 0;
  p.Fill(client, p.background());
  const int top = client.top + (client.bottom - client.top - kBox) / 2;
  RECT box = left_text ? RECT{client.right - kBox, top, client.right, top + kBox}
                       : RECT{client.left, top, client.left + kBox, top + kBox};
  UINT state = IsRadio(kind) ? DFCS_BUTTONRADIO : (kind == BS_3STATE || kind == BS_AUTO3STATE) ? DFCS_BUTTON3STATE : DFCS_BUTTONCHECK;
  if (b->check) state |= DFCS_CHECKED;
  if (b->pushed) state |= DFCS_PUSHED;
  const bool enabled = IsWindowEnabled(h) != FALSE;
  if (!enabled) state |= DFCS_INACTIVE;
  // An indeterminate box shows its tick greyed; a plain checked one, black.
  if (b->check == BST_CHECKED) state &= ~DFCS_BUTTON3STATE;
  p.FrameControl(box, DFC_BUTTON, state);
  RECT text = left_text ? RECT{client.left, client.top, client.right - kBox - kGap, client.bottom}
                        : RECT{client.left + kBox + kGap, client.top, client.right, client.bottom};
  const std::string t = Text(h);
  Label(h, b, p, t, text, DT_SINGLELINE | DT_VCENTER, enabled);
  if (b->focus && !t.empty()) {
    RECT calc = text;
    p.Text(t, calc, DT_SINGLELINE | DT_CALCRECT);
    SIZE ext = p.Extent(t);
    RECT f{text.left - 1, text.top + (text.bottom - text.top - ext.cy) / 2 - 1, 0, 0};
    f.right = f.left + ext.cx + 2;
    f.bottom = f.top + ext.cy + 2;
    IntersectRect(&f, &f, &client);
    p.Focus(f);
  }
}

// Group boxes: the background, an etched frame from the middle of the
// text's line, the text over it near the left.
void PaintGroup(HWND h, FacePainter& p, const RECT& client) {
  const std::string t = Text(h);
  const int line = p.LineHeight();
  // The inside shows the background (what a screen would show under it).
  p.Fill(client, p.background());
  RECT frame = client;
  frame.top += line / 2;
  p.Edge(&frame, EDGE_ETCHED, BF_RECT);
  if (t.empty()) return;
  SIZE ext = p.Extent(t);
  RECT text{client.left + 8, client.top, client.left + 8 + ext.cx + 4, client.top + line};
  if (text.right > client.right) text.right = client.right;
  p.Fill(text, p.background());
  text.left += 2;
  p.Label(t, text, DT_SINGLELINE | DT_LEFT, IsWindowEnabled(h) != FALSE, COLOR_BTNTEXT);
}

void Paint(HWND h, Button* b) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT client;
  GetClientRect(h, &client);
  const UINT kind = Kind(h);
  if (kind == BS_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    dis.itemID = 0;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (b->pushed ? ODS_SELECTED : 0u) | (b->focus ? ODS_FOCUS : 0u) |
                    (IsWindowEnabled(h) ? 0u : ODS_DISABLED);
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = client;
    SendMessage(GetParent(h), WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
  } else if (GetUiPainter()) {
    FacePainter p(h, dc, WM_CTLCOLORBTN, COLOR_3DFACE);
    if (kind == BS_GROUPBOX) {
      PaintGroup(h, p, client);
    } else if (IsCheckable(kind) && !(GetWindowLong(h, GWL_STYLE) & BS_PUSHLIKE)) {
      PaintCheck(h, b, p, client);
    } else {
      PaintPush(h, b, p, client);
    }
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
    case WM_NCHITTEST:
      // A group box lets the pointer through to the controls it holds.
      if (kind == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProc(h, m, w, l);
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
    case BM_SETIMAGE: {
      // The picture of one kind, the previous one of that kind answered.
      HANDLE old = nullptr;
      if (w == 0 /* IMAGE_BITMAP */) {
        old = b->bitmap;
        b->bitmap = reinterpret_cast<HBITMAP>(l);
      } else if (w == 1 /* IMAGE_ICON */) {
        old = b->icon;
        b->icon = reinterpret_cast<HICON>(l);
      } else {
        return 0;
      }
      Redraw(h);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
      return w == 0 ? reinterpret_cast<LRESULT>(b->bitmap) : w == 1 ? reinterpret_cast<LRESULT>(b->icon) : 0;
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
