// The "Static" class: text (left, centred, right), rectangles, frames,
// etched lines, icons, bitmaps and owner-drawn statics.  An icon or
// bitmap static given a resource name or ordinal as its text (a dialog
// template's ordinal, which reaches it as "#id", or "\xFF" and the id)
// loads the picture from its module.
#include <cstring>

#include "ctl_internal.h"
#include "win/icon_resource.h"
#include "win/metrics.h"

namespace qv::win::ctl {

namespace {

struct Static {
  HICON icon = nullptr;
  HBITMAP bitmap = nullptr;
  bool own_icon = false, own_bitmap = false;  // loaded by the static itself
};

void ReleaseIcon(Static* s) {
  if (s->own_icon && s->icon) DestroyIcon(s->icon);
  s->own_icon = false;
}
void ReleaseBitmap(Static* s) {
  const UiPainter* p = GetUiPainter();
  if (s->own_bitmap && s->bitmap && p && p->delete_bitmap) p->delete_bitmap(s->bitmap);
  s->own_bitmap = false;
}

// The resource a creation text names: "\xFF" and a 16-bit id (as a dialog
// template's ordinal reaches the window), "#id", or a name.
LPCSTR ResourceName(const char* text, std::string* keep) {
  if (!text || !*text) return nullptr;
  const auto* u = reinterpret_cast<const unsigned char*>(text);
  // (A zero low byte would end the text: such an id is read as none.)
  if (u[0] == 0xFF) return u[1] ? MAKEINTRESOURCE(u[1] | (u[2] << 8)) : nullptr;
  *keep = text;
  return keep->c_str();
}

// Sizes an icon or bitmap static to its picture (as the picture arrives).
void FitTo(HWND h, SIZE size) {
  if (size.cx <= 0 || size.cy <= 0) return;
  if (GetWindowLong(h, GWL_STYLE) & (SS_CENTERIMAGE | SS_REALSIZEIMAGE)) return;
  SetWindowPos(h, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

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
    case SS_BITMAP: {
      // At the top-left corner, or centred with SS_CENTERIMAGE.
      p.Fill(r, p.background());
      const SIZE size = kind == SS_ICON ? FacePainter::IconSize(s->icon) : p.BitmapSize(s->bitmap);
      int x = r.left, y = r.top;
      if (style & SS_CENTERIMAGE) {
        x += (r.right - r.left - size.cx) / 2;
        y += (r.bottom - r.top - size.cy) / 2;
      }
      if (kind == SS_ICON) p.Icon(x, y, s->icon);
      else p.Bitmap(x, y, s->bitmap);
      return;
    }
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
  if (IsWindowEnabled(h)) p.Text(buf, r, format);
  else p.DisabledText(buf, r, format);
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
      ReleaseIcon(s);
      ReleaseBitmap(s);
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
    case WM_CREATE: {
      // A picture named by the creation text, from the creating module.
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(l);
      const UINT kind = Kind(h);
      if (!cs || (kind != SS_ICON && kind != SS_BITMAP)) return 0;
      std::string keep;
      LPCSTR name = ResourceName(cs->lpszName, &keep);
      if (!name || !cs->hInstance) return 0;
      if (kind == SS_ICON) {
        s->icon = LoadIconResource(cs->hInstance, name, false, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
        s->own_icon = s->icon != nullptr;
        FitTo(h, FacePainter::IconSize(s->icon));
      } else if (const UiPainter* p = GetUiPainter(); p && p->load_bitmap) {
        s->bitmap = p->load_bitmap(cs->hInstance, name);
        s->own_bitmap = s->bitmap != nullptr;
        SIZE size{0, 0};
        if (s->bitmap) p->draw_bitmap(nullptr, 0, 0, s->bitmap, &size);
        FitTo(h, size);
      }
      return 0;
    }
    case STM_SETICON:
    case STM_SETIMAGE: {
      // The picture of one kind (icons and cursors alike), the previous
      // one of that kind answered; a picture the static loaded itself is
      // freed when replaced.
      const bool bitmap = m == STM_SETIMAGE && w == 0 /* IMAGE_BITMAP */;
      if (m == STM_SETIMAGE && w > 2) return 0;
      HANDLE old = bitmap ? static_cast<HANDLE>(s->bitmap) : static_cast<HANDLE>(s->icon);
      if (bitmap ? s->own_bitmap : s->own_icon) old = nullptr;
      if (bitmap) ReleaseBitmap(s);
      else ReleaseIcon(s);
      if (bitmap) s->bitmap = reinterpret_cast<HBITMAP>(l);
      else s->icon = reinterpret_cast<HICON>(m == STM_SETICON ? w : static_cast<WPARAM>(l));
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON: return reinterpret_cast<LRESULT>(s->icon);
    case STM_GETIMAGE:
      return w == 0 ? reinterpret_cast<LRESULT>(s->bitmap) : reinterpret_cast<LRESULT>(s->icon);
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
