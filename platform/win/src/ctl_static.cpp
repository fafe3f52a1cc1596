// The "Static" class: text (left, centred, right), rectangles, frames,
// etched lines, icons and owner-drawn statics.
#include "ctl_internal.h"

namespace qv::win::ctl {

namespace {

struct Static {
  HICON icon = nullptr;
};

UINT Kind(HWND h) { return static_cast<UINT>(GetWindowLong(h, GWL_STYLE)) & SS_TYPEMASK; }

}  // namespace

LRESULT StaticProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Static* s = Get<Static>(h);
  switch (m) {
    case WM_NCCREATE: {
      s = Make<Static>(h);
      // An icon static names its icon in the window text.
      LRESULT r = DefWindowProc(h, m, w, l);
      return r;
    }
    case WM_NCDESTROY:
      Free<Static>(h);
      return DefWindowProc(h, m, w, l);
    default: break;
  }
  if (!s) return DefWindowProc(h, m, w, l);
  switch (m) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST:
      return (GetWindowLong(h, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (GetWindowLong(h, GWL_STYLE) & SS_NOTIFY) Notify(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (GetWindowLong(h, GWL_STYLE) & SS_NOTIFY) Notify(h, STN_DBLCLK);
      return 0;
    case STM_SETICON:
    case STM_SETIMAGE: {
      HICON old = s->icon;
      s->icon = reinterpret_cast<HICON>(m == STM_SETICON ? w : static_cast<WPARAM>(l));
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
    case STM_GETIMAGE:
      return reinterpret_cast<LRESULT>(s->icon);
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(h, m, w, l);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (Kind(h) == SS_OWNERDRAW) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_STATIC;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hwndItem = h;
        dis.hDC = dc;
        GetClientRect(h, &dis.rcItem);
        SendMessage(GetParent(h), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      }
      EndPaint(h, &ps);
      return 0;
    }
    default: break;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace qv::win::ctl
