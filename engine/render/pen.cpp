// Draw modes and pen selection: the raster operation and colour of a draw
// mode, "by layer" and "by block" resolved through the viewport of the
// level above, line styles scaled to the view, pen widths in device pixels
// and the pen cache shared by every viewport.
#include <climits>
#include <cmath>

#include "core/app.h"
#include "core/graphic.h"
#include "core/linestyle.h"
#include "core/pen_brush_text.h"
#include "modlx40.h"
#include "render/device_output.h"
#include "render/draw.h"

namespace qv::engine {

namespace {

// Turns a graphic's pen record, layer and draw mode into a GDI pen selected on a viewport's DC.
// SelectGraphicPen does this for redraws with the caches of a DrawContext, while the exported
// ViewportSetupDC works from the state kept in the viewport. Both resolve layer, colour, line
// style and width in that order, store the results in the viewport's pen state and end in
// CreateViewportPen, which makes a pen only when the shared GDI cache differs. The pen state
// carries over between calls, so a value left unresolved keeps its previous setting.
constexpr double kTiny = 1e-7;
constexpr double kTinyFactor = 1e-13;
// Average dash length, in inches on the device, at or below which a pattern is replaced by a
// dotted pen.
constexpr double kDottedInch = 0.02;
// Solid pens wider than this many pixels are made as geometric pens.
constexpr int32_t kGeometricAbove = 3;
constexpr uint8_t kDeviceSystem = 2;
// The high byte of a COLORREF tells GDI how to read it: 1 marks a palette index, 2 a
// palette-relative RGB value.
constexpr COLORREF kPaletteIndex = 0x1000000;
constexpr COLORREF kPaletteRelative = 0x2000000;

// Modes without a display colour return the pen's own, which may still be a by-layer or by-block
// code for the caller to resolve.
int32_t ModeColour(int32_t mode, int32_t own) {
  const DisplayColours& c = CurrentDisplayColours();
  switch (mode) {
    case kDrawHighlight: return static_cast<int32_t>(c.highlight);
    case kDrawDrag1: return static_cast<int32_t>(c.drag1);
    case kDrawDrag2: return static_cast<int32_t>(c.drag2);
    case kDrawSelection: return static_cast<int32_t>(c.fixed[0]);
    default: return own;
  }
}

// Alignment override of graphic flag bits 23-24.
void OverrideAlignment(Viewport* v, const GraphicRecord* g) {
  const uint32_t bits = (g->header.flags >> 23) & 3;
  // Values 2 and 3 leave the alignment as it is; both bits clear force it to 0, even over the line
  // style's own alignment.
  if (bits == 1) v->pen.alignment = 1;
  if (bits == 0) v->pen.alignment = 0;
}

// Truncates, so 2.9 gives 2, but never goes below one pixel. The upper bound is tested first
// because converting a double too large for int32_t is undefined.
int32_t DeviceWidthOf(const Viewport* v, double world) {
  const double device = ViewportDistanceEtoW(v, world, 'x');
  if (device < 1) return 1;
  if (device >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(device);
}

}  // namespace

int32_t DrawModeRop(int32_t mode, int32_t keep) {
  switch (mode) {
    case kDrawNormal:
    case kDrawHighlight:
    case kDrawSelection: return R2_COPYPEN;
    case kDrawDrag1:
    case kDrawDrag2:
    case kDrawXor: return R2_XORPEN;
    case kDrawInvalidate: return 0;
    default: return keep;
  }
}

// Tries the id, then record 1, then the built-in defaults, so callers can use the result without a
// null test.
const PenAttributes* PenOrDefault(uint16_t id) {
  static constexpr PenAttributes kFallback = kPenDefaults;
  TableRecord* table = CurrentPenTable();
  if (const PenAttributes* p = PenRecord(table, id)) return p;
  if (const PenAttributes* p = PenRecord(table, 1)) return p;
  return &kFallback;
}

int32_t CreateViewportPen(Viewport* v, bool monochrome) {
  GdiCache& cache = EngineGdiCache();
  ViewportPenState& p = v->pen;
  int32_t made = -1;
  if (p.raw_colour != cache.colour || p.device_width != cache.width ||
      p.gdi_style != cache.style) {
    // The cache is keyed on the unresolved raw colour; the COLORREF derived from it below goes to
    // text_colour.
    cache.colour = p.raw_colour;
    cache.width = p.device_width;
    cache.style = p.gdi_style;
    COLORREF colour = p.raw_colour < 0 ? 0 : static_cast<COLORREF>(p.raw_colour);
    // On a one-colour device everything but white becomes black.
    if (monochrome && colour != kColourWhite) colour = 0;
    // With a realised palette 0x0000FF becomes 0x20000FF, so GDI matches it to the palette; a
    // palette index is left as it is.
    if (v->palette_realised && !(colour & kPaletteIndex)) colour |= kPaletteRelative;
    cache.text_colour = colour;
    HPEN pen;
    // Width 4 takes this branch, with round ends and joins; width 3 goes to CreatePen.
    if (p.gdi_style == PS_SOLID && p.device_width > kGeometricAbove) {
      LOGBRUSH brush{BS_SOLID, colour, 0};
      pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                         static_cast<DWORD>(p.device_width), &brush, 0, nullptr);
      made = 1;
    } else {
      pen = CreatePen(p.gdi_style, p.device_width, colour);
      made = 0;
    }
    HGDIOBJ old = SelectObject(v->dc, pen);
    // A selected pen cannot be deleted, so the old one goes only after the new one replaces it. A
    // non-stock pen found on the DC is treated as the engine's own, so do not leave another
    // owner's pen selected there.
    if (old && old != pen && !IsStockPen(old)) DeleteObject(old);
  }
  // Checked apart from the pen, as a new raster operation needs no new pen.
  if (p.rop != cache.rop) {
    cache.rop = p.rop;
    SetROP2(v->dc, p.rop);
  }
  return made;
}

void DrawContextLayer(DrawContext* ctx, uint16_t id) {
  if (ctx->layer_id == id) return;
  ctx->layer_id = id;
  // Id 0 or an id without a table entry yields no colour, style 0 and a visible layer, so graphics
  // on an unknown layer are still drawn.
  const bool known = ctx->layers && id != 0 && TableEntryGetData(ctx->layers, id) != 0;
  ctx->layer_colour = known ? LayerGetColor(ctx->drawing, id) : kColourNone;
  ctx->layer_style = known ? LayerGetType(ctx->drawing, id) : 0;
  ctx->layer_visible =
      !known || (LayerGetVisible(ctx->drawing, id) && !LayerGetFrozen(ctx->drawing, id));
}

bool SelectGraphicPen(DrawContext* ctx, Viewport* v, GraphicRecord* g, int32_t mode) {
  if (!v->dc) return false;
  // The viewport of the level above supplies whatever is inherited: the layer for graphics on
  // layer "0", and by-block colour and style.
  Viewport* top = ctx->top ? ctx->top : v;
  ViewportPenState& p = v->pen;
  p.draw_mode = mode;
  const PenAttributes* pen = PenOrDefault(g->pen);
  // Mode.
  if (mode == kDrawInvalidate) return false;
  p.rop = DrawModeRop(mode, p.rop);
  int32_t colour = ModeColour(mode, pen->colour);
  // Layer.
  uint16_t layer = g->layer;
  if (layer == 0xFFFF) layer = ctx->layer0;
  // A graphic on layer "0" takes the layer of the level above: if that is 7, it gets the colour
  // and style of layer 7.
  if (layer == ctx->layer0 || layer == 0) layer = top->pen.layer;
  p.layer = layer;
  // Must come before the colour and style steps, which read the layer values cached here.
  DrawContextLayer(ctx, layer);
  // Colour.
  if (colour == kColourByLayer)
    colour = ctx->layer_colour;
  else if (colour == kColourByBlock || colour == kColourNone)
    colour = top->pen.colour;
  p.colour = colour;
  // Line style.
  uint16_t style = static_cast<uint16_t>(pen->line_style);
  if (style == kStyleByLayer) {
    style = ctx->layer_style ? ctx->layer_style : ctx->continuous;
  } else if (style == kStyleByBlock || style == 0) {
    style = top->pen.line_style ? top->pen.line_style : ctx->continuous;
  }
  const double ppi = ctx->ppi;
  const double sx = std::fabs(v->scale_x);
  int32_t gdi_style = PS_SOLID;
  // Starts from the last device width, which stays in force unless a step below changes it.
  int32_t device_width = p.device_width;
  bool width_step = false;
  bool pixel_pattern = style == kStyleDotted || style == kStyleDashed;
  if (ctx->line_styles && style != ctx->continuous && !pixel_pattern) {
    if (ctx->detail & kDetailSolidLines) {
      p.line_style = ctx->continuous;
      p.dash_count = 0;
      // Solid-line detail swaps the dash pattern for GDI's own dashed pen. CreatePen honours dash
      // and dot styles only for pens one pixel wide, hence width 0.
      gdi_style = PS_DASH;
      device_width = 0;
    } else {
      if (ctx->line_style_id != style) {
        ctx->line_style_id = style;
        ctx->line_style = LineStyleGetRecord(ctx->line_styles, static_cast<int16_t>(style));
      }
      const LineStyleRecord* r = ctx->line_style;
      // A style without a record is drawn as continuous.
      if (!r) {
        p.line_style = ctx->continuous;
        p.dash_count = 0;
      } else {
        p.line_style = style;
        p.alignment = r->alignment;
        // Limited to the number of dashes the viewport can hold.
        p.dash_count = r->dash_count > kMaxViewportDashes ? kMaxViewportDashes : r->dash_count;
        double factor = pen->scale;
        if (pen->scale_system == kDeviceSystem) {
          const double tsx = std::fabs(top->scale_x);
          // A device-system scale is in inches, turned into world units by the upper level's
          // scale: 0.5 at 96 ppi and 48 pixels per unit gives 1.
          factor = tsx <= kTiny ? 0 : std::fabs(pen->scale * ppi / tsx);
        }
        // A scale of practically zero would collapse the dashes, so the line is drawn without
        // them.
        if (std::fabs(factor) < kTinyFactor) {
          p.dash_count = 0;
          factor = 1;
        }
        for (int i = 0; i < p.dash_count; ++i) p.dashes[i] = r->dashes[i] * factor;
        p.pattern_length = r->pattern_length * factor;
        // The pattern restarts with each selection.
        p.dash_phase = 0;
        p.dash_index = 0;
      }
      // Runs after the record's alignment is stored, so the graphic's flags win.
      OverrideAlignment(v, g);
      width_step = true;
    }
  } else {
    p.line_style = style;
    p.dash_count = 0;
    if ((ctx->detail & kDetailSolidLines) || pixel_pattern) {
      device_width = 0;
      gdi_style = style == kStyleDashed ? PS_DASH : style == kStyleDotted ? PS_DOT : PS_SOLID;
      if (pixel_pattern)
        PreparePixelPattern(v->dc, style, colour < 0 ? 0 : static_cast<COLORREF>(colour));
    } else {
      width_step = true;
    }
  }
  if (width_step) {
    // Width.
    if (pen->width != p.width || pen->scale_system != p.scale_system) {
      p.width = pen->width;
      p.scale_system = pen->scale_system;
      // Zero width means the context's standard width, already in pixels.
      if (pen->width == 0) {
        p.half_width = 0;
        device_width = static_cast<int32_t>(ctx->standard_width);
      } else {
        double world = pen->width;
        // Inches to world units: width 0.5 at 96 ppi and 48 pixels per unit gives 1, so half_width
        // is 0.5.
        if (pen->scale_system == kDeviceSystem) world = sx <= kTiny ? 0 : std::fabs(world * ppi / sx);
        // Keeps a pen from being wider than the view.
        if (ctx->view_width > 0 && world > ctx->view_width) world = ctx->view_width;
        p.half_width = world / 2;
        device_width = DeviceWidthOf(v, world);
      }
    }
    p.dash_scale = pen->scale;
    // Dotted fallback.
    if (p.dash_count && pen->scale_system != kDeviceSystem && sx > kTiny &&
        p.pattern_length / p.dash_count <= ppi / sx * kDottedInch) {
      // Too fine to show as dashes: a pattern of 0.03 with 2 dashes averages 0.015, under the
      // limit of 0.02 when ppi and scale are both 96.
      p.dash_count = 0;
      p.styled = 0;
      gdi_style = PS_DOT;
    }
  }
  // An unresolved colour leaves the previous raw colour in place.
  if (colour != kColourNone) p.raw_colour = colour;
  if (style != 0) {
    p.device_width = device_width;
    p.gdi_style = gdi_style;
  }
  const int32_t made = CreateViewportPen(v, ctx->monochrome);
  // A result of -1 means the selected pen was kept, so pen_kind still describes it.
  if (made >= 0) ctx->pen_kind = made;
  // Set last, because the steps above may have cleared the dash count.
  p.styled = p.dash_count ? 1 : 0;
  ctx->pen_selected = true;
  ++ctx->pen_selections;
  return true;
}

}  // namespace qv::engine


// Pen setup for callers without a draw context. It returns 1 once the pen state is applied, and 0
// when the viewport has no attached DC, the graphic is of a data kind or the mode is 3.
MODLX_API int32_t MODLX_CALL ViewportSetupDC(Viewport* viewport, GraphicRecord* graphic,
                                             int32_t mode) {
  using namespace qv::engine;
  if (!viewport || !graphic || !viewport->dc || viewport->attach_count <= 0) return 0;
  if (graphic->kind == GRAPHIC_KIND_DATA || graphic->kind == GRAPHIC_KIND_EED) return 0;
  Viewport* v = viewport;
  ViewportPenState& p = v->pen;
  p.draw_mode = mode;
  const PenAttributes* pen = PenOrDefault(graphic->pen);
  if (mode == kDrawInvalidate) return 0;
  int32_t colour = pen->colour;
  // Automatic mode falls outside this range and keeps the current raster operation and the pen's
  // own colour.
  if (mode >= kDrawNormal && mode <= kDrawSelection) {
    p.rop = DrawModeRop(mode, p.rop);
    colour = ModeColour(mode, colour);
  }
  DrawingRecord* d = p.drawing;
  TableRecord* layers = p.layers;
  const uint16_t layer0 = layers ? LayerGetID(d, "0") : 0;
  const uint16_t layer = graphic->layer;
  // Layer "0" does not replace a layer already set: with p.layer at 7, a graphic on "0" stays on
  // 7, while one on 9 moves p.layer to 9 for later calls too.
  if (layer != 0xFFFF && layer != 0 && !(layer == layer0 && p.layer != 0)) p.layer = layer;
  const uint16_t effective = p.layer ? p.layer : layer0;
  if (colour == kColourByLayer)
    colour = d ? LayerGetColor(d, effective) : kColourNone;
  else if (colour == kColourByBlock || colour == kColourNone)
    colour = p.colour;
  // Stored so that a later by-block graphic can inherit it.
  p.colour = colour;
  uint16_t style = static_cast<uint16_t>(pen->line_style);
  if (style == kStyleByLayer)
    style = d ? LayerGetType(d, effective) : 0;
  else if (style == kStyleByBlock || style == 0)
    style = p.line_style;
  // Loads the style first, since the alignment override and dash scaling below alter what it sets.
  ViewportSetLineStyle(v, style, 0);
  OverrideAlignment(v, graphic);
  int32_t device_width = p.device_width;
  int32_t gdi_style = p.gdi_style;
  // The tolerance grows with the value, about 1e-5 at width 100, so rounding noise does not count
  // as a change.
  if (style != 0 && (std::fabs(pen->width - p.width) > 1e-7 * (1 + std::fabs(p.width)) ||
                     pen->scale_system != p.scale_system ||
                     std::fabs(pen->scale - p.dash_scale) > 1e-7 * (1 + std::fabs(p.dash_scale)))) {
    p.width = pen->width;
    p.scale_system = pen->scale_system;
    p.dash_scale = pen->scale;
    const double world = ViewportGetScaleSystemDistance(v, pen->width, pen->scale_system);
    p.half_width = world / 2;
    const double device = ViewportDistanceEtoW(v, world, 'x');
    device_width = pen->width == 0 ? 0
                   : device >= static_cast<double>(INT32_MAX) ? INT32_MAX
                                                              : static_cast<int32_t>(device);
    const double factor = pen->scale_system == kDeviceSystem
                              ? ViewportGetScaleSystemDistance(v, pen->scale, kDeviceSystem)
                              : pen->scale;
    for (int i = 0; i < p.dash_count; ++i) p.dashes[i] *= factor;
    p.pattern_length *= factor;
    gdi_style = PS_SOLID;
  }
  if (p.dash_count && pen->scale_system != kDeviceSystem &&
      p.pattern_length / p.dash_count <=
          ViewportGetScaleSystemDistance(v, kDottedInch, kDeviceSystem)) {
    p.dash_count = 0;
    gdi_style = PS_DOT;
    // Width 0 because GDI would draw a wider dotted pen solid.
    device_width = 0;
  }
  // With neither colour nor style resolved, the previous pen settings stay.
  if (colour != kColourNone || style != 0) {
    if (colour != kColourNone) p.raw_colour = colour;
    if (style != 0) {
      p.device_width = device_width;
      p.gdi_style = gdi_style;
    }
  }
  // The redraw's rule for one-colour devices: 1-bit plotters and printers
  // draw black too.
  const bool monochrome = (mode & kDrawMonochrome) != 0 || MonochromeDevice(v->dc);
  CreateViewportPen(v, monochrome);
  p.styled = p.dash_count ? 1 : 0;
  return 1;
}
