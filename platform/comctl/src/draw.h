// Private drawing helpers of the common controls, built on the GDI layer's
// raster calls (PatBlt, MoveToEx/LineTo, Polygon, TextOutA).  Colours are
// COLORREFs; rectangles are client coordinates of the DC.
#pragma once

#include <string>

#include "gdi/gdi.h"
#include "win/metrics.h"

namespace qv::comctl::draw {

COLORREF Sys(int index);
void Fill(HDC dc, const RECT& r, COLORREF colour);
// A one-pixel frame inside r.
void Frame(HDC dc, const RECT& r, COLORREF colour);
// One-pixel line from (x1, y1) to (x2, y2), the end pixel left out.
void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour);
// A raised (buttons, thumbs, tabs) or sunken (wells, panes) edge of two
// pixels inside r, the face filled when fill is set.
void Raised(HDC dc, const RECT& r, bool fill);
void Sunken(HDC dc, const RECT& r, bool fill);
// A one-pixel sunken border (status-bar panes).
void ThinSunken(HDC dc, const RECT& r);
// A solid triangle pointing up, down, left or right, centred in r.
enum class Arrow { Up, Down, Left, Right };
void DrawArrow(HDC dc, const RECT& r, Arrow dir, COLORREF colour);
// Text at (x, y) in the colour, transparent background, clipped to clip
// when given, in the font (null: the default GUI font).
void Text(HDC dc, int x, int y, const std::string& text, COLORREF colour, HFONT font,
          const RECT* clip = nullptr);
// Text vertically centred in r, left aligned at r.left + pad.
void TextIn(HDC dc, const RECT& r, int pad, const std::string& text, COLORREF colour, HFONT font);
// The dotted focus rectangle (every other pixel of the frame).
void Focus(HDC dc, const RECT& r);

}  // namespace qv::comctl::draw
