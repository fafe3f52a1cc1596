// What the regeneration benchmarks draw into: a 32-bit memory bitmap of a
// given side selected into a memory DC, and a viewport over it that shows
// the world square (0, 0) to (side, side) of one drawing.
#pragma once

#include "gdi/gdi.h"
#include "modlx40.h"

namespace qvbench {

struct BitmapView {
  Viewport* view = nullptr;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;

  void Open(DrawingRecord* drawing, int side) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, side, side);
    old = SelectObject(dc, bitmap);
    view = ViewportNewEx();
    RECT r{0, 0, side, side};
    ViewportSetRect(view, &r);
    ViewportSetExtentsEx(view, 0, 0, 0, side, side, 0, 0);
    ViewportSetGDIStuff(view, nullptr, dc, MM_TEXT, 1);
    ViewportSetDrawing(view, drawing);
    ViewportSetMultiView(view, 0);
  }
  void Close() {
    ViewportDispose(&view);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

}  // namespace qvbench
