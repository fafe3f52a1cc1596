// Private drawing helpers of the common controls: fills, frames, 3-D edges,
// arrows, focus rectangles and text, all through the GDI layer's raster
// calls.  The one place the controls' look is made of.
#include "draw.h"

#include <algorithm>

namespace qv::comctl::draw {

COLORREF Sys(int index) { return GetSysColor(index); }

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  // Empty and inverted rectangles stop here, which lets callers pass the result of Shrunk
  // unchecked.
  if (r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH b = CreateSolidBrush(colour);
  HGDIOBJ old = SelectObject(dc, b);
  PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
  // The old brush goes back first, because a GDI object should not be deleted while it is selected
  // into a DC.
  SelectObject(dc, old);
  DeleteObject(b);
}

void Frame(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, colour);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, colour);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, colour);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, colour);
}

// LineTo leaves out its end point: from (2, 5) to (6, 5) the pixels x = 2 to 5 are drawn.
void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
  HPEN p = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, p);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(p);
}

namespace {

// Top-left in one colour, bottom-right in the other, one pixel inside r.
void Bevel(HDC dc, const RECT& r, COLORREF tl, COLORREF br) {
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
  // The top and left strips stop one pixel short, so the top-right and bottom-left corners belong
  // to br. In a 10 by 10 rectangle at 0 the top strip covers x = 0 to 8 and the right strip x = 9.
  Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, tl);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, tl);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
}

// A small rectangle can come out inverted: 3 pixels wide and shrunk by 2, it runs from 2 to 1.
// Fill and Bevel both draw nothing then.
RECT Shrunk(const RECT& r, int n) { return RECT{r.left + n, r.top + n, r.right - n, r.bottom - n}; }

}  // namespace

// Two nested one-pixel bevels make the edge, so the face is filled from 2 pixels in and the two
// never overlap.
void Raised(HDC dc, const RECT& r, bool fill) {
  if (fill) Fill(dc, Shrunk(r, 2), Sys(COLOR_BTNFACE));
  Bevel(dc, r, Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW));
  Bevel(dc, Shrunk(r, 1), Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW));
}

void Sunken(HDC dc, const RECT& r, bool fill) {
  if (fill) Fill(dc, Shrunk(r, 2), Sys(COLOR_WINDOW));
  Bevel(dc, r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
  Bevel(dc, Shrunk(r, 1), Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT));
}

void ThinSunken(HDC dc, const RECT& r) { Bevel(dc, r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT)); }

void DrawArrow(HDC dc, const RECT& r, Arrow dir, COLORREF colour) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // In a 16 by 16 rectangle size is 4, giving rows of 1, 3, 5 and 7 pixels; for Up the tip is at y
  // = 6 and the base at y = 9. The minimum of 1 keeps a dot visible in tiny rectangles.
  const int size = std::max(1, std::min(w, h) / 4);  // half the base
  const int cx = r.left + w / 2, cy = r.top + h / 2;
  // Rows of the triangle, one pixel shorter at each end per step.
  for (int i = 0; i < size; ++i) {
    switch (dir) {
      case Arrow::Up: Fill(dc, RECT{cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1}, colour); break;
      case Arrow::Down: Fill(dc, RECT{cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1}, colour); break;
      case Arrow::Left: Fill(dc, RECT{cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1}, colour); break;
      case Arrow::Right: Fill(dc, RECT{cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1}, colour); break;
    }
  }
}

void Text(HDC dc, int x, int y, const std::string& text, COLORREF colour, HFONT font, const RECT* clip) {
  if (text.empty()) return;
  // Saving the DC lets one RestoreDC undo the clip, font, background mode and text colour; a clip
  // left behind would cut off later drawing.
  const int saved = SaveDC(dc);
  if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
  SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
  RestoreDC(dc, saved);
}

void TextIn(HDC dc, const RECT& r, int pad, const std::string& text, COLORREF colour, HFONT font) {
  const int h = 13;  // the cell height of the default GUI font
  // A rectangle 21 high puts the text 4 pixels down; one lower than 13 starts it at the top and
  // lets the clip cut the bottom.
  Text(dc, r.left + pad, r.top + std::max(0, (static_cast<int>(r.bottom - r.top) - h) / 2), text, colour, font, &r);
}

void Focus(HDC dc, const RECT& r) {
  const COLORREF c = Sys(COLOR_WINDOWTEXT);
  // Every second pixel is set outright and not inverted, so drawing the rectangle again does not
  // remove it.
  for (int x = r.left; x < r.right; x += 2) {
    SetPixel(dc, x, r.top, c);
    SetPixel(dc, x, r.bottom - 1, c);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    SetPixel(dc, r.left, y, c);
    SetPixel(dc, r.right - 1, y, c);
  }
}

}  // namespace qv::comctl::draw
