// CGlyph and CHandleGlyph: positioning for a viewport, XOR and copy
// drawing of the eight shapes, the backing store of copy glyphs and the
// handle hit test; the module-wide grip half-sizes.
#include "glyph.h"

#include <cstdlib>

#include "frame.h"
#include "gdi/gdi.h"
#include "win/metrics.h"
#include "win/system.h"
#include "win/window.h"

namespace qv::tools {
namespace {

// Fixed when the module loads, like the screen it is shown on.
const int32_t g_pixel_half = GripHalfSizeForScreen(GetSystemMetrics(SM_CXSCREEN));
// One value serves every glyph: UpdateInViewport rewrites it from the DC it has just attached, and
// GripRect and Draw read it. While it is still 0, the grip rectangle shrinks to the centre point.
int32_t g_logical_half = 0;
bool g_backing_store = true;

// Null when no getter is registered or the getter yields no DC. SavePixels and RestorePixels then
// return false, and Hide falls back to invalidating the window.
HDC GlyphMemoryDC() {
  void* (*proc)() = GetGlyphDCProc();
  return proc ? static_cast<HDC>(proc()) : nullptr;
}

bool LiveWindow(HWND window) { return window && IsWindow(window); }

}  // namespace

int32_t GripHalfSizeForScreen(int32_t screen_width) { return screen_width <= 700 ? 3 : screen_width <= 1100 ? 4 : 5; }
int32_t GripHalfSizePixels() { return g_pixel_half; }
int32_t GripHalfSizeLogical() { return g_logical_half; }
void SetGlyphBackingStore(bool on) { g_backing_store = on; }

// With 4 pixels, a window extent of 1000 and a viewport extent of 500 the result is 8 logical
// units. The zero check matters because MulDiv answers -1 for a zero divisor. Extents of opposite
// sign give a negative half-size.
int32_t LogicalHalfSize(int32_t pixels, int32_t window_extent, int32_t viewport_extent) {
  if (viewport_extent == 0) return pixels;
  return MulDiv(pixels, window_extent, viewport_extent);
}

CGlyph::CGlyph(int32_t shape, COLORREF colour, int32_t xor_mode)
    : position_(VertexNewEx(0, 0, 0)), shape_(shape), xor_(xor_mode), colour_(colour) {}

// Hide comes first because it may still need the bitmap to put the covered pixels back. Inside a
// destructor the call reaches CGlyph::Hide, not an override in a derived class.
CGlyph::~CGlyph() {
  if (shown_) Hide(1);
  VertexDispose(&position_);
  if (store_.bitmap) DeleteObject(store_.bitmap);
}

// A hidden glyph only stores the new position; its device and logical coordinates stay as they
// were until UpdateInViewport runs. Hide works from window_ and the old logical centre, so
// rebinding viewport_ before it does not disturb the removal.
void CGlyph::SetPosition(double x, double y) {
  AppRecord* app = AppGetCurrentApp();
  DrawingRecord* drawing = app ? AppGetActiveDrawing(app) : nullptr;
  viewport_ = drawing ? DrawingGetActiveViewport(drawing) : nullptr;
  const int32_t was_shown = shown_;
  if (was_shown) Hide(0);
  if (position_) VertexSet(position_, x, y, VertexGetZ(position_));
  if (was_shown && viewport_) UpdateInViewport(viewport_);
}

void CGlyph::UpdateInViewport(Viewport* viewport) {
  if (!viewport || viewport != viewport_ || !position_) return;
  // Clearing this first also makes Draw save fresh pixels for a copy glyph. Every early return
  // below therefore leaves the glyph counted as hidden.
  shown_ = 0;  // the redraw took it away
  VertexRecord* device = VertexCopy(position_, nullptr);
  if (!device) return;
  ViewportEVtoWV(viewport, device, device, 1);
  const double fx = VertexGetX(device), fy = VertexGetY(device);
  int32_t x = 0, y = 0;
  // A non-zero result means the coordinate does not fit an int; the previous device position is
  // then kept and nothing is drawn.
  const bool fits = DoubleToInt(&fx, &x) == 0 && DoubleToInt(&fy, &y) == 0;
  VertexDispose(&device);
  if (!fits) return;
  device_x_ = x, device_y_ = y;
  // No return may be added between here and ViewportDetachDC, or the viewport's DC would stay
  // attached.
  ViewportAttachDC(viewport);
  HDC dc = ViewportGetDC(viewport);
  if (dc) {
    SIZE window_extent{}, viewport_extent{};
    GetWindowExtEx(dc, &window_extent);
    GetViewportExtEx(dc, &viewport_extent);
    // Must precede Draw, which sizes both the shape and the saved rectangle from this value.
    g_logical_half = LogicalHalfSize(g_pixel_half, window_extent.cx, viewport_extent.cx);
    POINT p{x, y};
    ViewportDPtoLP(viewport, &p, 1);
    logical_x_ = p.x, logical_y_ = p.y;
    DrawingRecord* drawing = ViewportGetDrawing(viewport);
    VertexRecord* view_point = VertexNewEx(0, 0, 0);
    if (view_point) {
      // Visibility is tested on a second, separately transformed point, not on the device pixels.
      // A glyph outside the extents is not drawn, yet its device and logical coordinates are
      // already up to date.
      CSystemUserToViewport(viewport, drawing ? WorkPlaneGetMatrix(drawing) : nullptr, position_, view_point);
      if (VertexInExtentsAtAll(view_point, ViewportGetExtents(viewport), 0)) Draw(ViewportGetWindow(viewport), dc);
      VertexDispose(&view_point);
    }
  }
  ViewportDetachDC(viewport);
  MODLXResult(1);
}

// The edges are inclusive for the backing store: centre 100 with half-size 4 gives 96 to 104,
// which SavePixels counts as 9 columns.
RECT CGlyph::GripRect() const {
  const int32_t h = g_logical_half;
  return RECT{logical_x_ - h, logical_y_ - h, logical_x_ + h, logical_y_ + h};
}

void CGlyph::GetLogicalCenter(POINT* out) const {
  if (out) *out = POINT{logical_x_, logical_y_};
}

// Remembers the window so that Hide can later find where the glyph was drawn. A null window is
// accepted, but then no pixels are saved and Hide only clears the shown flag.
void CGlyph::Draw(HWND window, HDC dc) {
  if (!dc || (window && !IsWindow(window))) return;
  window_ = window;
  HBRUSH brush = CreateSolidBrush(colour_);
  const bool filled = shape_ == kGlyphFilledSquare || shape_ == kGlyphFilledCircle || shape_ == kGlyphFilledDiamond;
  int rop = R2_COPYPEN;
  COLORREF pen_colour = colour_;
  if (xor_) {
    // XOR is its own inverse, so the same drawing repeated at the same place restores the screen.
    // The mode applies to the brush of a filled shape as well as to the white pen.
    rop = R2_XORPEN;
    pen_colour = 0xFFFFFF;
  } else {
    // Only a glyph not yet shown saves its background; otherwise the store would pick up the
    // glyph's own pixels.
    if (g_backing_store && !shown_) SavePixels(window, dc, GripRect());
    if (filled) pen_colour = 0;
  }
  HPEN pen = CreatePen(PS_SOLID, 1, pen_colour);
  const int old_rop = SetROP2(dc, rop);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  // Keeps the DC's original brush for the end. The later selection of the solid brush merely
  // replaces this stock one, so its return value can be dropped.
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const int32_t h = g_logical_half, x = logical_x_, y = logical_y_;
  auto line = [dc](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
  };
  const POINT diamond[4] = {{x - h, y}, {x, y - h}, {x + h, y}, {x, y + h}};
  const POINT square[5] = {{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}, {x - h, y - h}};
  if (filled) SelectObject(dc, brush);
  switch (shape_) {
    case kGlyphPlus:
      line(x - h, y, x + h, y);
      line(x, y - h, x, y + h);
      break;
    case kGlyphCross:
      line(x - h, y - h, x + h, y + h);
      line(x + h, y - h, x - h, y + h);
      break;
    case kGlyphFilledSquare:
      // GDI leaves out the right and bottom edges here: centre 100 with half-size 4 paints 96 to
      // 103, still inside the saved rectangle.
      Rectangle(dc, x - h, y - h, x + h, y + h);
      break;
    case kGlyphSquare:
      Polyline(dc, square, 5);
      break;
    case kGlyphFilledCircle:
    case kGlyphCircle:
      Ellipse(dc, x - h, y - h, x + h, y + h);
      break;
    case kGlyphFilledDiamond:
    case kGlyphDiamond:
      Polygon(dc, diamond, 4);
      break;
    default:
      break;
  }
  // The original objects go back before the deletes, since GDI does not delete a pen or brush that
  // is still selected.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  SetROP2(dc, old_rop);
  DeleteObject(pen);
  DeleteObject(brush);
  shown_ = 1;
}

// Does nothing for a hidden glyph, so repeated calls are harmless to an XOR glyph, which a second
// drawing would bring back. The update flag matters only on the invalidation path, where it forces
// the repaint at once.
void CGlyph::Hide(int32_t update) {
  if (!shown_) return;
  if (LiveWindow(window_)) {
    if (xor_) {
      HDC dc = GetDC(window_);
      if (dc) {
        Draw(window_, dc);
        ReleaseDC(window_, dc);
      }
    } else {
      const RECT r = GripRect();
      if (!(g_backing_store && RestorePixels(window_, nullptr, r))) {
        InvalidateRect(window_, &r, TRUE);
        if (update) UpdateWindow(window_);
      }
    }
  }
  // Has to come last, because the XOR path goes through Draw, which sets the flag to 1.
  shown_ = 0;
}

VertexRecord* CGlyph::GetPosition(const Matrix* matrix) { return position_ ? VertexCopy(position_, matrix) : nullptr; }

// The whole rectangle (right and bottom included) is kept, so that the
// restore puts back exactly what the glyph covered.
bool CGlyph::SavePixels(HWND window, HDC dc, const RECT& rect) {
  if (!LiveWindow(window)) return false;
  const int32_t w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1;
  if (w <= 0 || h <= 0) return false;
  // The first save fixes the bitmap's size. A grip of another size is refused and later removed by
  // invalidation.
  if (store_.width && (store_.width != w || store_.height != h)) return false;
  HDC memory = GlyphMemoryDC();
  if (!memory) return false;
  HDC source = dc ? dc : GetDC(window);
  if (!source) return false;
  if (!store_.bitmap) {
    store_.bitmap = CreateCompatibleBitmap(source, w, h);
    if (store_.bitmap) store_.width = w, store_.height = h;
  }
  bool saved = false;
  if (store_.bitmap) {
    HGDIOBJ old = SelectObject(memory, store_.bitmap);
    RECT clip{}, visible{};
    // Win32 rectangles exclude their right and bottom edges, so the inclusive 96 to 104 becomes 96
    // to 105 before it is intersected with the clip box.
    const RECT whole{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    const int kind = GetClipBox(source, &clip);
    if (kind != RGN_ERROR && kind != NULLREGION && IntersectRect(&visible, &clip, &whole))
      BitBlt(memory, visible.left - rect.left, visible.top - rect.top, visible.right - visible.left,
             visible.bottom - visible.top, source, visible.left, visible.top, SRCCOPY);
    // The memory DC is shared and a bitmap can be selected into only one DC at a time; the
    // destructor's DeleteObject also needs it deselected.
    SelectObject(memory, old);
    store_.window = window;
    store_.rect = rect;
    saved = true;
  }
  if (!dc) ReleaseDC(window, source);
  return saved;
}

// Works once per save: clearing store_.window at the end makes a second restore fail until
// SavePixels runs again, while the bitmap is kept for reuse.
bool CGlyph::RestorePixels(HWND window, HDC dc, const RECT& rect) {
  if (!store_.bitmap || !store_.window || store_.window != window || !LiveWindow(window)) return false;
  if (rect.right - rect.left + 1 != store_.width || rect.bottom - rect.top + 1 != store_.height) return false;
  HDC memory = GlyphMemoryDC();
  if (!memory) return false;
  HDC target = dc ? dc : GetDC(window);
  if (!target) return false;
  HGDIOBJ old = SelectObject(memory, store_.bitmap);
  BitBlt(target, rect.left, rect.top, store_.width, store_.height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  if (!dc) ReleaseDC(window, target);
  store_.window = nullptr;
  return true;
}

// Compares in device pixels, hence the pixel half-size and not the logical one. With half-size 4,
// an offset of 3 and 2 sums to 5: a circle is hit (limit 5), a diamond is not (limit 4). Plus and
// cross shapes are never hit. The 64-bit differences cannot overflow.
int32_t CHandleGlyph::HitTest(int32_t x, int32_t y) {
  const int64_t p = g_pixel_half;
  const int64_t dx = std::llabs(static_cast<int64_t>(device_x_) - x), dy = std::llabs(static_cast<int64_t>(device_y_) - y);
  switch (shape_) {
    case kGlyphFilledSquare:
    case kGlyphSquare:
      return dx <= p && dy <= p;
    case kGlyphFilledCircle:
    case kGlyphCircle:
      return dx + dy <= p + 1;
    case kGlyphFilledDiamond:
    case kGlyphDiamond:
      return dx + dy <= p;
    default:
      return 0;
  }
}

int32_t CHandleGlyph::GetHandleNumber() { return number_; }

// Converts a copy, so the caller's point stays unchanged. A null viewport counts as out of range,
// and x may already be written when y fails, so use the outputs only on kOk.
DevicePointResult ToDevicePoint(Viewport* viewport, const VertexRecord* point, int32_t* x, int32_t* y) {
  VertexRecord* d = VertexCopy(point, nullptr);
  if (!d) {
    MODLXResult(1);
    return DevicePointResult::kNoMemory;
  }
  if (viewport) ViewportEVtoWV(viewport, d, d, 1);
  const double fx = VertexGetX(d), fy = VertexGetY(d);
  VertexDispose(&d);
  if (!viewport || DoubleToInt(&fx, x) != 0 || DoubleToInt(&fy, y) != 0) return DevicePointResult::kOutOfRange;
  return DevicePointResult::kOk;
}

}  // namespace qv::tools
