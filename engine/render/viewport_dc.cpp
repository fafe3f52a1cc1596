// Viewports on device contexts: the window or outside DC, the nested
// attach and detach with the drawing state they set up and restore, the
// GDI conversions, device distances, the line-style selection and the gray
// rectangle.
#include <cmath>

#include "core/app.h"
#include "core/drawing.h"
#include "core/linestyle.h"
#include "geometry/matrix.h"
#include "modlx/table.h"
#include "render/device_output.h"
#include "render/viewport.h"

namespace {

// While a viewport is attached GDI may collect up to 128 drawing calls per batch; the last detach
// flushes them and sets 0, which gives the default limit back.
constexpr DWORD kAttachedBatchLimit = 128;
constexpr DWORD kDefaultBatchLimit = 0;
// A palette-relative black: the text colour on a realised palette.
constexpr COLORREF kPaletteBlack = 0x2000000;
// A device with a smaller palette, say 16 entries, fails IsPaletteSupported and is drawn on
// without the application's palette.
constexpr int kMinPaletteSize = 256;
constexpr int32_t kDeviceScaleSystem = 2;

// The id of the first entry of that name, 0 when none.
uint16_t IdOf(TableRecord* table, const char* name) {
  // A viewport without a drawing has null tables, so its layer and CONTINUOUS ids come out as 0.
  if (!table) return 0;
  uintptr_t it = 0;
  return TableEntryGetIDFirst(table, &it, name);
}

// What the first attach caches of the drawing and resets of the pen state.
void ResetPenState(Viewport* v) {
  // Runs at the first attach only, so nested attaches keep the layer, line style and colour chosen
  // in between. The tables have to be fetched before the two ids, which are looked up in them.
  qv::engine::ViewportPenState& p = v->pen;
  DrawingRecord* d = v->drawing;
  p.blocks = d ? qv::engine::DrawingTable(d, qv::engine::kBlocksSuffix) : nullptr;
  p.layers = d ? qv::engine::DrawingTable(d, qv::engine::kLayersSuffix) : nullptr;
  p.line_styles = d ? qv::engine::DrawingTable(d, qv::engine::kLineStylesSuffix) : nullptr;
  p.layer = IdOf(p.layers, "0");
  p.continuous = IdOf(p.line_styles, "CONTINUOUS");
  p.stroke_x = p.stroke_y = 0;
  p.stroke_outcode = 0;
  p.stroke_flags = 0;
  p.dash_scale = 1.0;
  p.width = 0;
  p.scale_system = 0;
  p.line_style = 0;
  p.styled = 0;
  p.colour = -2;
  p.half_width = 0;
  p.all_layers_visible = 0;
  p.all_inside = 0;
  p.layer_order = 0;
  p.drawing = d;
}

void* CurrentPalette() {
  AppRecord* app = AppGetCurrentApp();
  return app ? app->palette : nullptr;
}

}  // namespace

namespace qv::engine {

// One zero-initialised record serves all viewports, which is why the first attach has to bring it
// in line with the DC it has just set up.
GdiCache& EngineGdiCache() {
  static GdiCache cache{};
  return cache;
}

double ViewportDeviceDistance(void* viewport, double distance) {
  return ViewportGetScaleSystemDistance(static_cast<Viewport*>(viewport), distance,
                                        kDeviceScaleSystem);
}

}  // namespace qv::engine

MODLX_API void MODLX_CALL ViewportSetGDIStuff(Viewport* viewport, HWND window, HDC dc,
                                              int32_t map_mode, int32_t outside_dc) {
  if (!viewport) return;
  // The nested attaches are unwound while the old window and DC are still stored, because the last
  // detach needs both to restore the pen and brush and to release the DC. Each detach lowers the
  // count by one, so the loop ends.
  if (viewport->window)
    while (viewport->attach_count > 0) ViewportDetachDC(viewport);
  viewport->attach_count = 0;
  viewport->window = window;
  viewport->dc = dc;
  viewport->map_mode = map_mode;
  viewport->outside_dc = outside_dc;
}

MODLX_API HDC MODLX_CALL ViewportGetDC(const Viewport* viewport) {
  return viewport ? viewport->dc : nullptr;
}
MODLX_API HWND MODLX_CALL ViewportGetWindow(const Viewport* viewport) {
  return viewport ? viewport->window : nullptr;
}
MODLX_API int32_t MODLX_CALL ViewportGetMapMode(const Viewport* viewport) {
  return viewport ? viewport->map_mode : 0;
}
MODLX_API int32_t MODLX_CALL ViewportGetAttachCount(const Viewport* viewport) {
  return viewport ? viewport->attach_count : 0;
}

MODLX_API int32_t MODLX_CALL IsPaletteSupported(HDC dc) {
  // A metafile DC is refused before its raster capabilities are looked at.
  if (GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE) return 0;
  if (!(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)) return 0;
  return GetDeviceCaps(dc, SIZEPALETTE) >= kMinPaletteSize ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL ViewportAttachDC(Viewport* viewport) {
  if (!viewport) return 0;
  Viewport* v = viewport;
  // Only the step from 0 to 1 sets up the DC; deeper calls just count, and each needs its own
  // detach. ViewportGetScaleSystemDistance attaches and then calls ViewportDPtoLP, so from an idle
  // viewport the count runs 1, 2, 1, 0 with one setup and one teardown.
  if (++v->attach_count > 1) return v->attach_count;
  if (v->window) {
    // The viewport fetches a DC only for its own window; an outside DC is used as it was given.
    // Without a window the caller's map mode is left alone.
    if (!v->outside_dc) v->dc = GetDC(v->window);
    SetMapMode(v->dc, v->map_mode);
  }
  HDC dc = v->dc;
  // The palette is selected as a foreground palette and must be realised after that to take
  // effect. The selected flag tells the last detach whether there is an old palette to put back.
  if (void* palette = CurrentPalette(); palette && !v->palette_selected && IsPaletteSupported(dc)) {
    v->old_palette = SelectPalette(dc, static_cast<HPALETTE>(palette), FALSE);
    RealizePalette(dc);
    v->palette_realised = 1;
    v->palette_selected = 1;
  }
  // The objects found in the DC are kept for the last detach. The null brush leaves shapes
  // unfilled until something else is selected.
  v->old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  v->old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  v->pen.raw_colour = 0;
  v->pen.gdi_style = 0;
  v->pen.device_width = 0;
  // The cache is shared and may still describe another DC, so it is set to what this one now
  // holds: a solid black pen of width 0, the text colour and the copy raster operation.
  qv::engine::GdiCache& cache = qv::engine::EngineGdiCache();
  cache.colour = 0;
  cache.width = 0;
  cache.style = 0;
  cache.text_colour = v->palette_realised ? kPaletteBlack : 0;
  SetTextColor(dc, cache.text_colour);
  v->pen.rop = R2_COPYPEN;
  cache.rop = R2_COPYPEN;
  SetROP2(dc, R2_COPYPEN);
  SetBkMode(dc, TRANSPARENT);
  ResetPenState(v);
  GdiSetBatchLimit(kAttachedBatchLimit);
  return v->attach_count;
}

MODLX_API int32_t MODLX_CALL ViewportDetachDC(Viewport* viewport) {
  // A detach without a matching attach answers 0 and changes nothing, so the count cannot go
  // negative.
  if (!viewport || viewport->attach_count <= 0) return 0;
  Viewport* v = viewport;
  if (--v->attach_count > 0) return v->attach_count;
  HDC dc = v->dc;
  // SelectObject hands back the pen and brush in use at the end. They are deleted only once they
  // are out of the DC, since a selected object must not be deleted, and stock objects are left
  // alone.
  HGDIOBJ pen = SelectObject(dc, v->old_pen);
  HGDIOBJ brush = SelectObject(dc, v->old_brush);
  if (pen && !qv::engine::IsStockPen(pen)) DeleteObject(pen);
  if (brush && !qv::engine::IsStockBrush(brush)) DeleteObject(brush);
  v->old_pen = nullptr;
  v->old_brush = nullptr;
  GdiFlush();
  GdiSetBatchLimit(kDefaultBatchLimit);
  // Selected back as a background palette; this must come before ReleaseDC, while the DC is still
  // valid.
  if (v->palette_selected) {
    SelectPalette(dc, v->old_palette, TRUE);
    RealizePalette(dc);
    v->old_palette = nullptr;
    v->palette_selected = 0;
    v->palette_realised = 0;
  }
  // An outside DC stays with its caller, so it is neither released nor forgotten here.
  if (v->window && !v->outside_dc) {
    ReleaseDC(v->window, dc);
    v->dc = nullptr;
  }
  v->pen.drawing = nullptr;
  return 0;
}

namespace {

// The conversion depends on the DC's map mode, so the viewport is attached around it; when it is
// attached already, this only moves the count up and down.
BOOL Convert(Viewport* v, POINT* points, int32_t count, BOOL (*convert)(HDC, POINT*, int)) {
  if (!v) return FALSE;
  ViewportAttachDC(v);
  BOOL r = convert(v->dc, points, count);
  ViewportDetachDC(v);
  return r;
}

}  // namespace

MODLX_API BOOL MODLX_CALL ViewportDPtoLP(Viewport* viewport, POINT* points, int32_t count) {
  return Convert(viewport, points, count, DPtoLP);
}

MODLX_API BOOL MODLX_CALL ViewportLPtoDP(Viewport* viewport, POINT* points, int32_t count) {
  return Convert(viewport, points, count, LPtoDP);
}

MODLX_API double MODLX_CALL ViewportGetScaleSystemDistance(Viewport* viewport, double distance,
                                                           int32_t scale_system) {
  if (scale_system != kDeviceScaleSystem || !viewport) return std::fabs(distance);
  Viewport* v = viewport;
  // The scale is a divisor in both formulas below, so a scale near zero gives the distance 0.
  if (std::fabs(v->scale_x) <= qv::engine::kGeometryEpsilon) return 0;
  ViewportAttachDC(v);
  int dpi = GetDeviceCaps(v->dc, LOGPIXELSX);
  if (dpi == 0) dpi = v->logpixelsx;
  double result;
  // With no resolution from the DC or the viewport, the distance counts as a fraction of the
  // rectangle's width: 0.5 on a width of 800 at scale 4 gives 0.5 * 800 / 4 = 100.
  if (dpi == 0) {
    const double width = static_cast<double>(v->rect.right) - v->rect.left;
    result = std::fabs(distance * width / v->scale_x);
  } else {
    // The distance is in inches here. Converting 100 device units instead of one keeps the integer
    // rounding small. If they give 100 logical units, distance 1 at 96 dpi and scale 2 becomes 1 *
    // 100 * 96 / (2 * 100) = 48 world units.
    POINT p[2] = {{0, 0}, {100, 0}};
    if (ViewportDPtoLP(v, p, 2)) {
      const double logical = static_cast<double>(p[1].x) - p[0].x;
      result = std::fabs(distance * logical * dpi / (v->scale_x * 100));
    } else {
      result = 0;
    }
  }
  ViewportDetachDC(v);
  return result;
}

MODLX_API uint16_t MODLX_CALL ViewportGetLineStyle(const Viewport* viewport) {
  return viewport ? viewport->pen.line_style : 0;
}

// Answers the style that was current, so a caller can put it back later; putting back 0 needs
// force, because a plain 0 is ignored.
MODLX_API uint16_t MODLX_CALL ViewportSetLineStyle(Viewport* viewport, uint16_t id, int32_t force) {
  if (!viewport) return 0;
  qv::engine::ViewportPenState& p = viewport->pen;
  const uint16_t previous = p.line_style;
  if (!p.line_styles) {
    p.line_style = 0;
    return previous;
  }
  if (id == p.line_style || (id == 0 && !force)) return previous;
  p.line_style = id;
  if (id == 0) return previous;
  const qv::engine::LineStyleRecord* r =
      qv::engine::LineStyleGetRecord(p.line_styles, static_cast<int16_t>(id));
  // An id without a record falls back to style 0; the dash fields keep their earlier values.
  if (!r) {
    p.line_style = 0;
    return previous;
  }
  p.alignment = r->alignment;
  p.dash_count = r->dash_count > qv::engine::kMaxViewportDashes
                     ? static_cast<uint16_t>(qv::engine::kMaxViewportDashes)
                     : r->dash_count;
  // The dashes are copied into the pen state and the pattern starts again at its first dash. A
  // style without dashes leaves the old pattern in place, with a count of 0.
  if (p.dash_count) {
    for (int i = 0; i < p.dash_count; ++i) p.dashes[i] = r->dashes[i];
    p.pattern_length = r->pattern_length;
    p.dash_phase = 0;
    p.dash_index = 0;
  }
  return previous;
}

MODLX_API uint16_t MODLX_CALL ViewportGetCID(const Viewport* viewport) {
  return viewport ? viewport->pen.continuous : 0;
}

MODLX_API int32_t MODLX_CALL ViewportGetColor(const Viewport* viewport) {
  return viewport ? viewport->pen.colour : 0;
}

MODLX_API int32_t MODLX_CALL ViewportGetIsStyled(const Viewport* viewport) {
  return viewport ? viewport->pen.styled : 0;
}

MODLX_API void MODLX_CALL ViewportDrawGrayRect(Viewport* viewport, const Extents* extents) {
  if (!viewport || !extents) return;
  Viewport* v = viewport;
  ViewportAttachDC(v);
  RECT clip{}, r{};
  GetClipBox(v->dc, &clip);
  ViewportExtentsToLP(v, extents, &r, &clip);
  // With world y growing upwards the rectangle comes upside down; its
  // emptiness does not depend on that.
  if (r.right != r.left && r.bottom != r.top) {
    // The null pen keeps the gray area free of an outline. The previous brush and pen are put back
    // because the viewport may be attached further out, with drawing still to follow.
    HGDIOBJ brush = SelectObject(v->dc, GetStockObject(GRAY_BRUSH));
    HGDIOBJ pen = SelectObject(v->dc, GetStockObject(NULL_PEN));
    Rectangle(v->dc, r.left, r.top, r.right, r.bottom);
    SelectObject(v->dc, brush);
    SelectObject(v->dc, pen);
  }
  ViewportDetachDC(v);
}
