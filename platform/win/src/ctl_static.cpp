// The "Static" class: text (left, centred, right), rectangles, frames,
// etched lines, icons and owner-drawn statics.
#include "ctl_internal.h"

namespace qv::win::ctl {

namespace {

struct Static {
  HICON icon = nullptr;
};

UINT Kind(HWND h) { return static_cast<UINT>(GetWindowLong(h, GWL_STYLE)) & SS_TYPEMASK; }

// The face: text kinds on the background (word-wrapped unless
// SS_LEFTNOWORDWRAP or SS_SIMPLE), filled and framed rectangles, etched
// lines and frames, the icon; SS_SUNKEN adds a sunken edge.
void PaintFace(HWND h, Static* s, HDC dc) {
  FacePainter p(h, dc, WM_CTLCOLORSTATIC, COLOR_3DFACE);
  if (!p) return;
  RECT r;
  GetClientRect(h, &r);
  const DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
  const UINT kind = style & SS_TYPEMASK;
  if (style & SS_SUNKEN) p.Edge(&r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  // Frames and lines stand on the background.
  if (kind >= SS_BLACKFRAME && kind <= SS_WHITEFRAME) p.Fill(r, p.background());
  if (kind >= SS_ETCHEDHORZ && kind <= SS_ETCHEDFRAME) p.Fill(r, p.background());
  switch (kind) {
    case SS_BLACKRECT: p.Fill(r, COLOR_3DDKSHADOW); return;
    case SS_GRAYRECT: p.Fill(r, COLOR_3DSHADOW); return;
    case SS_WHITERECT: p.Fill(r, COLOR_3DHILIGHT); return;
    case SS_BLACKFRAME: p.Frame(r, COLOR_3DDKSHADOW); return;
    case SS_GRAYFRAME: p.Frame(r, COLOR_3DSHADOW); return;
    case SS_WHITEFRAME: p.Frame(r, COLOR_3DHILIGHT); return;
    case SS_ETCHEDFRAME: p.Edge(&r, EDGE_ETCHED, BF_RECT); return;
    case SS_ETCHEDHORZ: p.Edge(&r, EDGE_ETCHED, BF_TOP); return;
    case SS_ETCHEDVERT: p.Edge(&r, EDGE_ETCHED, BF_LEFT); return;
    case SS_ICON:
      p.Fill(r, p.background());
      p.Icon(r.left, r.top, s->icon);
      return;
    case SS_BITMAP:
      p.Fill(r, p.background());
      return;
    default: break;
  }
  p.Fill(r, p.background());
  char buf[1024] = {};
  GetWindowText(h, buf, sizeof buf);
  UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0u;
  if (kind == SS_CENTER) format |= DT_CENTER;
  else if (kind == SS_RIGHT) format |= DT_RIGHT;
  if (style & SS_CENTERIMAGE) format |= DT_SINGLELINE | DT_VCENTER;
  else if (kind == SS_LEFTNOWORDWRAP || kind == SS_SIMPLE) format |= DT_EXPANDTABS;
  else format |= DT_WORDBREAK | DT_EXPANDTABS;
  p.Text(buf, r, format, IsWindowEnabled(h) ? -1 : COLOR_GRAYTEXT);
}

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
      } else {
        PaintFace(h, s, dc);
      }
      EndPaint(h, &ps);
      return 0;
    }
    default: break;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace qv::win::ctl
