// The common controls' shorthands for the GDI layer's user-interface
// calls (FillRect, FrameRect, DrawEdge, DrawFocusRect, DrawTextA): colours
// as COLORREFs instead of brushes and the edges the controls use.  The
// drawing itself is the GDI layer's, shared with the standard controls.
#pragma once

#include <string>

#include "gdi/gdi.h"
#include "gdi/uidraw.h"
#include "win/metrics.h"

namespace qv::comctl::draw {

inline COLORREF Sys(int index) { return GetSysColor(index); }

// The rectangle filled in a colour.
inline void Fill(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// A one-pixel frame inside r.
inline void Frame(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  FrameRect(dc, &r, b);
  DeleteObject(b);
}

// One-pixel line from (x1, y1) to (x2, y2), the end pixel left out.
inline void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
  HPEN p = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, p);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(p);
}

// A raised edge (buttons, thumbs, tabs) of two pixels inside r, the face
// filled when asked.
inline void Raised(HDC dc, const RECT& r, bool fill) {
  RECT e = r;
  DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | (fill ? BF_MIDDLE : 0u));
}

// A sunken edge (wells, channels) of two pixels inside r, the inside in
// the window colour when asked.
inline void Sunken(HDC dc, const RECT& r, bool fill) {
  RECT e = r;
  DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (fill) FillRect(dc, &e, GetSysColorBrush(COLOR_WINDOW));
}

// A one-pixel sunken border (status-bar panes, progress bars).
inline void ThinSunken(HDC dc, const RECT& r) {
  RECT e = r;
  DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
}

// One line of text in the colour on a transparent background, in the font
// (null: the default GUI font), vertically centred in r from r.left + pad
// and clipped to r.
inline void TextIn(HDC dc, const RECT& r, int pad, const std::string& text, COLORREF colour, HFONT font) {
  if (text.empty()) return;
  const int saved = SaveDC(dc);
  SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  RECT in{r.left + pad, r.top, r.right, r.bottom};
  if (in.right < in.left) in.right = in.left;
  DrawTextA(dc, text.data(), static_cast<int>(text.size()), &in, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  RestoreDC(dc, saved);
}

// The dotted focus rectangle.
inline void Focus(HDC dc, const RECT& r) { DrawFocusRect(dc, &r); }

}  // namespace qv::comctl::draw
