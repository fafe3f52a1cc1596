// The stroke engine: move-to and line-to in world units, each segment
// clipped against the view widened by half the pen width, the dash pattern
// walked along it with a phase carried from segment to segment, and turned
// into MoveToEx/LineTo calls, dots or per-pixel patterns; and the polygon
// fill with the graphic's brush.
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/app.h"
#include "core/brushstyle.h"
#include "core/drawing.h"
#include "core/graphic.h"
#include "core/pen_brush_text.h"
#include "core/vertex.h"
#include "modlx40.h"
#include "render/device_output.h"
#include "render/draw.h"

namespace qv::engine {

namespace {

// Turns a chain of move-to and line-to calls into GDI output, keeping the last point, its outcode
// and the dash phase and index in the viewport's pen state. ViewportStrokeMoveTo resets that state
// and must precede the first ViewportStrokeLineTo, which classifies the new end, chooses hidden,
// whole, clipped or unlimited drawing, and stores the end as the next start. Solid segments also
// rely on the DC's current position carrying over. Fills take a separate path: clip to the view,
// make a brush, draw with a null pen, then undo the DC changes.
constexpr double kTiny = 1e-7;

// The shared pixel pattern of line styles -4 and -5.
struct PixelPattern {
  uint16_t counter;
  uint32_t bits;
  uint16_t period;
  HDC dc;
  COLORREF colour;
};
// One zeroed instance serves the whole process. Until PreparePixelPattern fills it no bit is set,
// so PatternPixel draws nothing. It holds the DC handle without owning it and must be prepared
// again for another DC.
PixelPattern& Pattern() {
  static PixelPattern pattern{};
  return pattern;
}

// LineDDA callback. The counter selects a bit and wraps at the period; it is not reset between
// lines, so the pattern runs on from one line into the next. The period must not exceed 32, the
// width of the mask being shifted.
void PatternPixel(int x, int y, LPARAM data) {
  auto* p = reinterpret_cast<PixelPattern*>(data);
  if (p->counter >= p->period) p->counter = 0;
  if (p->bits & (1u << p->counter)) SetPixel(p->dc, x, y, p->colour);
  ++p->counter;
}

// Bits 1 and 2 mean left and right of the widened view, 8 and 4 below its y1 and above its y2; a
// point exactly on the bound is inside. 0x80 is added whatever the position, so the code of an
// unlimited graphic is nonzero even for a visible point.
uint8_t OutCode(const Viewport* v, double x, double y, uint32_t graphic_flags) {
  const double m = v->pen.half_width;
  const RecordHeader& e = v->world->header;
  uint8_t code = 0;
  if (x < e.x1 - m) code |= 1;
  else if (x > e.x2 + m) code |= 2;
  if (y < e.y1 - m) code |= 8;
  else if (y > e.y2 + m) code |= 4;
  if (graphic_flags & GRAPHIC_UNLIMITED) code |= 0x80;
  return code;
}

void MoveTo(Viewport* v, double x, double y) {
  const POINT p = WorldToDevice(v, x, y);
  MoveToEx(v->dc, p.x, p.y, nullptr);
}
void LineToW(Viewport* v, double x, double y) {
  const POINT p = WorldToDevice(v, x, y);
  LineTo(v->dc, p.x, p.y);
}

// A usable dash pattern: entries and a finite, positive length.
bool HasDashes(const Viewport* v) {
  // The dash code takes fmod by pattern_length and wraps indexes modulo dash_count, so zero must
  // be excluded for both before any of it runs.
  const ViewportPenState& p = v->pen;
  return p.line_style != 0 && p.dash_count > 0 && std::isfinite(p.pattern_length) &&
         p.pattern_length > 0;
}

// The sign of an entry is its kind: positive a dash, negative a gap, zero a dot. Its magnitude is
// its length.
double Entry(const ViewportPenState& p, int i) { return std::fabs(p.dashes[i]); }

// Moves the phase, the distance into entry dash_index, on by s. With dashes 3, -2 and length 5,
// advancing 9 from the start gives 9, reduced to 4, then 4 - 3 = 1 at index 1: one unit into the
// gap. Passing negative_case as false keeps a negative phase, which StartSegment uses to lengthen
// the first entry.
void Advance(ViewportPenState& p, double s, bool negative_case = true) {
  const double P = p.pattern_length;
  p.dash_phase += s;
  if (p.dash_phase > P)
    p.dash_phase = std::fmod(p.dash_phase, P);
  else if (negative_case && p.dash_phase < 0)
    p.dash_phase = std::fmod(p.dash_phase, P) + P;
  // The comparison is strict, so a phase equal to the entry's length stays on that entry and its
  // end is still handled by the walk. The guard ends the loop if the entries do not add up to
  // pattern_length.
  for (int guard = 0; Entry(p, p.dash_index) < p.dash_phase && guard <= p.dash_count; ++guard) {
    p.dash_phase -= Entry(p, p.dash_index);
    p.dash_index = static_cast<uint16_t>((p.dash_index + 1) % p.dash_count);
  }
}

void StartSegment(ViewportPenState& p, double a, double b) {
  // With alignment set, each segment starts its own pattern, fitted to its full length b;
  // otherwise the phase carries on from the previous segment.
  if (p.alignment) {
    const double P = p.pattern_length;
    p.dash_index = 0;
    if (P > b && p.dashes[0] != 0) {
      // A segment shorter than one pattern gets a phase of -b, which makes t_end negative in
      // DashedSegment, so the visible part is drawn as one solid line.
      p.dash_phase = -b;
    } else if (p.dashes[0] != 0) {
      // Splits the remainder between both ends. With dashes 3, -2 and b = 12 the remainder is 2
      // and the phase 0.5, so the segment begins and ends with a dash of 2.5.
      p.dash_phase = (p.dashes[0] - std::fmod(b, P)) * 0.5;
    } else {
      // A pattern that begins with a dot is fitted on its second entry, since the dot has no
      // length to share out. The modulo keeps the index valid for a pattern of one entry.
      p.dash_phase = (Entry(p, 1 % p.dash_count) - std::fmod(b, P)) * 0.5;
      p.dash_index = static_cast<uint16_t>(1 % p.dash_count);
    }
  }
  Advance(p, a, false);
}

void Next(ViewportPenState& p) {
  p.dash_index = static_cast<uint16_t>((p.dash_index + 1) % p.dash_count);
}

// The dash walk from P0 along D over [t0, t1].
void DashedSegment(Viewport* v, double x0, double y0, double dx, double dy, double t0, double t1,
                   bool was_outside) {
  ViewportPenState& p = v->pen;
  const double L = std::hypot(dx, dy);
  if (!(L > 0)) return;
  StartSegment(p, 0, L);
  const bool centred = p.alignment != 0;
  double t_end = 1;
  // A negative phase means longer end dashes, so the walk must stop early or it would open a gap
  // just before the end. With dashes 3, -2 and L = 14 the phase is -0.5 and the walk stops at 12;
  // the last dash then runs from 10.5 to 14 instead of ending at 13.5.
  if (p.dash_phase < 0) t_end = (p.dash_phase - Entry(p, 0) * 0.5 + L) / L;
  // A start outside the view never set the DC position, so move to the entry point and skip the
  // pattern over the hidden length.
  if (was_outside) {
    MoveTo(v, x0 + t0 * dx, y0 + t0 * dy);
    Advance(p, L * t0);
  } else if (centred && p.dashes[0] == 0) {
    ViewportDrawPoint(v, x0, y0);
  }
  if (t0 > t_end) {
    LineToW(v, x0 + t1 * dx, y0 + t1 * dy);
    return;
  }
  const double t_m = std::fmin(t_end, t1);
  // s is the distance from P0 at which the current entry ends. Each step below draws the entry
  // that ends there, then adds the length of the next one.
  double s = L * t0 + Entry(p, p.dash_index) - p.dash_phase;
  for (int guard = 0; s < L * t_m && guard < 1000000; ++guard) {
    const double x = x0 + s / L * dx, y = y0 + s / L * dy;
    const double d = p.dashes[p.dash_index];
    if (d > 0) LineToW(v, x, y);
    else if (d < 0) MoveTo(v, x, y);
    else ViewportDrawPoint(v, x, y);
    Next(p);
    s += Entry(p, p.dash_index);
  }
  // Finishes the entry that was cut off: an open dash runs to the visible end, as does the last
  // dash of a centred pattern stopped by t_end.
  if ((t1 == t_m && p.dashes[p.dash_index] > 0) || (t_end == t_m && centred && p.dashes[0] > 0))
    LineToW(v, x0 + t1 * dx, y0 + t1 * dy);
  else if (p.dashes[p.dash_index] == 0 || (centred && p.dashes[0] == 0))
    ViewportDrawPoint(v, x0 + t1 * dx, y0 + t1 * dy);
  if (!centred) {
    // Recovers the distance into the current entry, then adds the clipped tail. With dashes 3, -2
    // and L = 4 the walk leaves s = 5 at index 1, so the phase is 4 + 2 - 5 = 1 and the next
    // segment starts one unit into the gap.
    p.dash_phase = L * t_m + Entry(p, p.dash_index) - s;
    Advance(p, L * (1 - t_m));
  }
}

void Unlimited(Viewport* v, double x0, double y0, double x, double y, uint8_t a, uint8_t b) {
  ViewportPenState& p = v->pen;
  const double dx = x - x0, dy = y - y0;
  // t is 0 at the first point and 1 at the second. An end marked 0x80 opens its side of the range,
  // which the view bounds then narrow; an unmarked end stays at 0 or 1.
  double lo = (a & 0x80) ? -DBL_MAX : 0, hi = (b & 0x80) ? DBL_MAX : 1;
  const double m = p.half_width;
  const RecordHeader& e = v->world->header;
  const double ex1 = e.x1 - m, ex2 = e.x2 + m, ey1 = e.y1 - m, ey2 = e.y2 + m;
  if (std::fabs(dx) > kTiny) {
    double ta = (ex1 - x0) / dx, tb = (ex2 - x0) / dx;
    if (dx < 0) std::swap(ta, tb);
    lo = std::fmax(lo, ta);
    hi = std::fmin(hi, tb);
  } else if (std::fabs(dy) <= kTiny || (b & 3)) {
    // With no extent in x there is no bound to divide by: the line is dropped if it is a single
    // point or lies left or right of the view. The y case below mirrors this.
    return;
  }
  if (std::fabs(dy) > kTiny) {
    double ta = (ey1 - y0) / dy, tb = (ey2 - y0) / dy;
    if (dy < 0) std::swap(ta, tb);
    lo = std::fmax(lo, ta);
    hi = std::fmin(hi, tb);
  } else if (std::fabs(dx) <= kTiny || (b & 0xC)) {
    return;
  }
  if (!(hi > lo)) return;
  const POINT pl = WorldToDevice(v, x0 + lo * dx, y0 + lo * dy);
  const POINT ph = WorldToDevice(v, x0 + hi * dx, y0 + hi * dy);
  if (p.line_style == kStyleDotted || p.line_style == kStyleDashed) {
    LineDDA(pl.x, pl.y, ph.x, ph.y, PatternPixel, reinterpret_cast<LPARAM>(&Pattern()));
    return;
  }
  MoveToEx(v->dc, pl.x, pl.y, nullptr);
  const double L = std::hypot(dx, dy);
  if (HasDashes(v) && L > 0) {
    // The phase is measured from the first point, not from the clipped entry, so dashes stay fixed
    // to the graphic when the view moves. lo may be negative and fmod keeps the sign: -12 with
    // length 5 gives -2, corrected to 3.
    p.dash_phase = std::fmod(L * lo, p.pattern_length);
    if (p.dash_phase < 0) p.dash_phase += p.pattern_length;
    p.dash_index = 0;
    Advance(p, 0);
    double s = L * lo + Entry(p, p.dash_index) - p.dash_phase;
    for (int guard = 0; s < L * hi && guard < 1000000; ++guard) {
      const double t = s / L;
      const double d = p.dashes[p.dash_index];
      if (d > 0) LineToW(v, x0 + t * dx, y0 + t * dy);
      else if (d < 0) MoveTo(v, x0 + t * dx, y0 + t * dy);
      else ViewportDrawPoint(v, x0 + t * dx, y0 + t * dy);
      Next(p);
      s += Entry(p, p.dash_index);
    }
    if (p.dashes[p.dash_index] > 0) LineTo(v->dc, ph.x, ph.y);
    return;
  }
  LineTo(v->dc, ph.x, ph.y);
}

}  // namespace

// Prepares the pixel pattern of line style -4 or -5.
void PreparePixelPattern(HDC dc, uint16_t style, COLORREF colour) {
  PixelPattern& p = Pattern();
  p.counter = 0;
  // Mask 7 over 4 pixels gives three on and one off; mask 1 over 2 gives every other pixel.
  p.bits = style == kStyleDashed ? 7u : 1u;
  p.period = style == kStyleDashed ? 4 : 2;
  p.dc = dc;
  p.colour = colour;
}

// Rounds to the nearest pixel without a range check, so coordinates far outside the view must be
// clipped first for the result to fit a LONG.
POINT WorldToDevice(const Viewport* v, double x, double y) {
  return POINT{static_cast<LONG>(std::lround((x - v->origin_x) * v->scale_x)),
               static_cast<LONG>(std::lround((y - v->origin_y) * v->scale_y))};
}

void ViewportStrokeMoveTo(Viewport* v, const VertexRecord* p, uint32_t graphic_flags) {
  ViewportPenState& s = v->pen;
  s.stroke_x = p->x;
  s.stroke_y = p->y;
  s.stroke_flags = p->flags;
  s.stroke_outcode = OutCode(v, p->x, p->y, graphic_flags);
  s.dash_phase = 0;
  s.dash_index = 0;
  // A hidden start leaves the DC position alone; the segment that enters the view sets it at its
  // clip point.
  if (s.stroke_outcode == 0) MoveTo(v, p->x, p->y);
}

void ViewportStrokeLineTo(Viewport* v, const VertexRecord* p, uint32_t graphic_flags) {
  ViewportPenState& s = v->pen;
  const uint8_t a = s.stroke_outcode;
  const uint8_t b = OutCode(v, p->x, p->y, graphic_flags);
  const double x0 = s.stroke_x, y0 = s.stroke_y;
  const double dx = p->x - x0, dy = p->y - y0;
  const bool dashed = HasDashes(v);
  // Skipped segments still use up pattern length, so the dashes that follow do not shift. Aligned
  // patterns restart on each segment and need no advance.
  auto hidden = [&] {
    if (dashed && s.alignment == 0) Advance(s, std::hypot(dx, dy));
  };
  if ((a | b) & 0x80) {
    Unlimited(v, x0, y0, p->x, p->y, a, b);
  } else if (a == 0 && b == 0) {
    if (dashed) {
      if (dx != 0 || dy != 0) DashedSegment(v, x0, y0, dx, dy, 0, 1, false);
    } else {
      LineToW(v, p->x, p->y);
    }
  } else if ((a & b) & 0x0F) {
    // Both ends lie beyond the same side, so the segment cannot cross the view.
    hidden();
  } else {
    const double m = s.half_width;
    const RecordHeader& e = v->world->header;
    double t0 = 0, t1 = 1;
    // Differing x codes imply different x values, so dx is not zero in these divisions. Equal
    // codes here mean both ends are within the x range. For example, a left bound of 0 with x0 =
    // -10 and dx = 40 gives t0 = 0.25. The y test works the same way.
    if ((a & 3) != (b & 3)) {
      if (a & 1) t0 = (e.x1 - m - x0) / dx;
      if (a & 2) t0 = (e.x2 + m - x0) / dx;
      if (b & 1) t1 = (e.x1 - m - x0) / dx;
      if (b & 2) t1 = (e.x2 + m - x0) / dx;
    }
    if ((a & 0xC) != (b & 0xC)) {
      if (a & 8) t0 = std::fmax(t0, (e.y1 - m - y0) / dy);
      if (a & 4) t0 = std::fmax(t0, (e.y2 + m - y0) / dy);
      if (b & 8) t1 = std::fmin(t1, (e.y1 - m - y0) / dy);
      if (b & 4) t1 = std::fmin(t1, (e.y2 + m - y0) / dy);
    }
    if (t1 > t0) {
      if (dashed) {
        DashedSegment(v, x0, y0, dx, dy, t0, t1, a != 0);
      } else {
        if (t0 > 0) MoveTo(v, x0 + t0 * dx, y0 + t0 * dy);
        if (t1 >= 1) LineToW(v, p->x, p->y);
        else LineToW(v, x0 + t1 * dx, y0 + t1 * dy);
      }
    } else {
      // The ends are beyond different sides, but the segment passes a corner without entering the
      // view.
      hidden();
    }
  }
  s.stroke_x = p->x;
  s.stroke_y = p->y;
  s.stroke_flags = p->flags;
  s.stroke_outcode = b;
}

namespace {

struct WorldPoint {
  double x, y;
};

// One Sutherland-Hodgman pass against the half-plane coordinate (axis 0 x,
// 1 y) >= bound (keep_above) or <= bound.
std::vector<WorldPoint> ClipPass(const std::vector<WorldPoint>& in, int axis, double bound,
                                 bool keep_above) {
  std::vector<WorldPoint> out;
  if (in.empty()) return out;
  auto coord = [axis](const WorldPoint& p) { return axis == 0 ? p.x : p.y; };
  auto inside = [&](const WorldPoint& p) {
    return keep_above ? coord(p) >= bound : coord(p) <= bound;
  };
  // Called when one point is inside and the other outside, so the divisor is not zero. For bound 0
  // on x, (-2, 0) to (6, 4) gives t = 0.25 and the point (0, 1).
  auto cross = [&](const WorldPoint& a, const WorldPoint& b) {
    const double t = (bound - coord(a)) / (coord(b) - coord(a));
    return WorldPoint{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
  };
  // Starting from the last point includes the closing edge of the polygon.
  WorldPoint prev = in.back();
  for (const WorldPoint& cur : in) {
    const bool ci = inside(cur), pi = inside(prev);
    if (ci) {
      if (!pi) out.push_back(cross(prev, cur));
      out.push_back(cur);
    } else if (pi) {
      out.push_back(cross(prev, cur));
    }
    prev = cur;
  }
  return out;
}

}  // namespace

namespace {

// What a fill changed on the DC besides selecting its brush.
struct FillBrush {
  // Owns both GDI handles until EndFill deletes them; deleting a pattern brush does not delete its
  // bitmap.
  HBRUSH brush = nullptr;
  HBITMAP pattern = nullptr;  // the device bitmap behind a pattern brush
  bool drag2 = false;
  bool opaque = false;
};

// The brush of a graphic's fill by the colour and brush-style rules; no
// brush when the style draws nothing here (a vector hatch regenerates the
// graphic through the hatch brush kind instead).
FillBrush MakeFillBrush(Viewport* v, GraphicRecord* g, const DrawContext* ctx,
                        int16_t style_override) {
  FillBrush out;
  const BrushAttributes* brush = BrushRecord(CurrentBrushTable(), g->brush);
  const BrushAttributes defaults = kBrushDefaults;
  if (!brush) brush = &defaults;
  // Colour.
  const ViewportPenState& p = v->pen;
  const int32_t mode = p.draw_mode;
  int32_t colour;
  if (mode == kDrawHighlight || (mode == kDrawAuto && GraphicGetSelected(g))) {
    colour = static_cast<int32_t>(CurrentDisplayColours().highlight);
  } else {
    colour = brush->colour;
    if (colour == kColourByPen || colour == kColourNone) colour = p.raw_colour;
    else if (colour == kColourByBlock) colour = p.colour;
    else if (colour == kColourByLayer)
      colour = p.drawing ? LayerGetColor(p.drawing, p.layer) : p.raw_colour;
  }
  // Colour codes still negative after the rules above become black; in monochrome so does any
  // colour but white.
  COLORREF rgb = colour < 0 ? 0 : static_cast<COLORREF>(colour);
  if (ctx && ctx->monochrome && rgb != kColourWhite) rgb = 0;
  const bool drag2 = mode == kDrawDrag2;
  out.drag2 = drag2;
  const int16_t style = style_override ? style_override : brush->style;
  HBRUSH made = nullptr;
  if (style == 1) {
    if (drag2) {
      SetROP2(v->dc, R2_COPYPEN);
      rgb = GetBkColor(v->dc);
    }
    if (v->palette_realised && !(rgb & 0x1000000)) rgb |= 0x2000000;
    made = CreateSolidBrush(rgb);
  } else {
    TableRecord* styles = ctx && ctx->brush_styles ? ctx->brush_styles
                          : p.drawing ? DrawingGetTable(p.drawing, kBrushStylesSuffix)
                                      : nullptr;
    const BrushStyleEntry* entry = styles ? BrushStyleGetEntry(styles, style) : nullptr;
    if (!entry) return out;
    // Replaces rgb with the background colour in drag2 mode, so it must run before the brush is
    // created. The opaque mode makes the spaces between hatch lines painted too.
    auto hatch_mode = [&] {
      if (drag2) {
        SetROP2(v->dc, R2_COPYPEN);
        SetBkMode(v->dc, OPAQUE);
        out.opaque = true;
        rgb = GetBkColor(v->dc);
      }
    };
    if (entry->flags & kBrushStyleVector) {
      AppRecord* app = ctx ? ctx->app : GraphicGetApp(g);
      const uint16_t detail = ctx ? ctx->detail : 0;
      if (detail & kDetailSimpleHatch) {
        hatch_mode();
        made = CreateHatchBrush(HS_FDIAGONAL, rgb);
      } else {
        const int32_t kind = ctx ? ctx->brush_kind : RegenMethodFromName(app, "QVW25Brush");
        if (kind > 0) {
          // This changes g itself: the regen method is set and run at once. The empty result then
          // tells the caller to draw nothing more.
          GraphicSetRegenMethod(g, kind);
          RegenMethodRegen(app, kind, g);
        }
        return out;
      }
    } else if (entry->flags & kBrushStyleHatch) {
      hatch_mode();
      made = CreateHatchBrush(static_cast<int>(entry->data), rgb);
    } else {
      // A bitmap style: a pattern brush of a device bitmap made from its
      // DIB (none on a metafile DC).
      if (!entry->data || entry->bitmap_size <= 0) return out;
      HBITMAP pattern = DeviceBitmapFromDib(v->dc, reinterpret_cast<const void*>(entry->data), entry->bitmap_size);
      if (!pattern) return out;
      made = CreatePatternBrush(pattern);
      out.pattern = pattern;
      if (!made) {
        DeleteObject(pattern);
        out.pattern = nullptr;
        return out;
      }
      if (drag2) SetROP2(v->dc, R2_NOTXORPEN);
    }
  }
  out.brush = made;
  return out;
}

// Restores what the fill changed and deletes its brush.
void EndFill(Viewport* v, const FillBrush& f) {
  // The brush must already be deselected from the DC. The raster operation comes back from the GDI
  // cache, not from a value saved by the fill.
  DeleteObject(f.brush);
  if (f.pattern) DeleteObject(f.pattern);
  if (f.drag2) {
    SetROP2(v->dc, EngineGdiCache().rop);
    if (f.opaque) SetBkMode(v->dc, TRANSPARENT);
  }
}

}  // namespace

void ViewportFillPolygon(Viewport* v, GraphicRecord* g, const Matrix* matrix, int32_t limit,
                         const DrawContext* ctx, int16_t style_override) {
  if (!v || !g || !v->dc) return;
  // An arc's outline is its tessellation in the scratch graphic.
  const GraphicRecord* outline = g->kind == GRAPHIC_KIND_ARC ? ScratchGraphic() : g;
  if (!outline) return;
  const int32_t count = outline->vertex_count;
  if (count <= 0 || count > kMaxFillVertices || !outline->first_vertex) return;
  const BrushAttributes* brush = BrushRecord(CurrentBrushTable(), g->brush);
  const BrushAttributes defaults = kBrushDefaults;
  if (!brush) brush = &defaults;
  const int fill_rule = ((brush->flags >> 2) & 3) ? WINDING : ALTERNATE;
  std::vector<WorldPoint> pts;
  // A limit of zero or less, or one not below the count, takes all vertices. The chain must hold
  // at least n of them, since the loop goes by count and does not test for its end.
  const int32_t n = limit > 0 && limit < count ? limit : count;
  const VertexRecord* vx = outline->first_vertex;
  for (int32_t i = 0; i < n; ++i, vx = vx->next) {
    Point3 q = matrix ? TransformPoint(matrix, vx->x, vx->y, vx->z) : Point3{vx->x, vx->y, vx->z};
    pts.push_back({q.x, q.y});
  }
  const RecordHeader& e = v->world->header;
  // Clipping follows the matrix because the bounds are in world units. No pen margin is needed, as
  // the fill has no outline.
  pts = ClipPass(pts, 0, e.x1, true);
  pts = ClipPass(pts, 0, e.x2, false);
  pts = ClipPass(pts, 1, e.y1, true);
  pts = ClipPass(pts, 1, e.y2, false);
  std::vector<POINT> device;
  for (const WorldPoint& w : pts) device.push_back(WorldToDevice(v, w.x, w.y));
  // Fewer than three points enclose no area. Testing before MakeFillBrush also avoids regenerating
  // a vector hatch for a shape outside the view.
  if (device.size() <= 2) return;
  const FillBrush f = MakeFillBrush(v, g, ctx, style_override);
  if (!f.brush) return;
  HGDIOBJ old_brush = SelectObject(v->dc, f.brush);
  const int old_rule = SetPolyFillMode(v->dc, fill_rule);
  HGDIOBJ old_pen = SelectObject(v->dc, GetStockObject(NULL_PEN));
  Polygon(v->dc, device.data(), static_cast<int>(device.size()));
  // GDI cannot delete a brush while it is selected, so the old one goes back before EndFill.
  SelectObject(v->dc, old_pen);
  SetPolyFillMode(v->dc, old_rule);
  SelectObject(v->dc, old_brush);
  EndFill(v, f);
}

void ViewportFillEllipse(Viewport* v, GraphicRecord* g, const ArcGeometryRecord* arc,
                         const DrawContext* ctx) {
  if (!v || !g || !arc || !v->dc) return;
  auto dev = [](double w, double origin, double scale) {
    const double d = std::nearbyint((w - origin) * scale);
    // The ellipse is not clipped beforehand, so its box is clamped instead, to a limit that leaves
    // room for the + 1 added to right and bottom.
    return static_cast<int>(std::fmax(std::fmin(d, 2147483000.0), -2147483000.0));
  };
  const int left = dev(arc->center_x - arc->major, v->origin_x, v->scale_x);
  const int top = dev(arc->center_y + arc->minor, v->origin_y, v->scale_y);
  // GDI leaves out the right and bottom edges of the bounding box, hence the extra pixel.
  const int right = dev(arc->center_x + arc->major, v->origin_x, v->scale_x) + 1;
  const int bottom = dev(arc->center_y - arc->minor, v->origin_y, v->scale_y) + 1;
  const FillBrush f = MakeFillBrush(v, g, ctx, 0);
  if (!f.brush) return;
  HGDIOBJ old_brush = SelectObject(v->dc, f.brush);
  HGDIOBJ old_pen = SelectObject(v->dc, GetStockObject(NULL_PEN));
  if (arc->complete) {
    Ellipse(v->dc, left, top, right, bottom);
  } else {
    POINT s = WorldToDevice(v, arc->start_x, arc->start_y);
    POINT e = WorldToDevice(v, arc->end_x, arc->end_y);
    // Chord runs from its first radial point to its second in the DC's arc direction, so swapping
    // them selects the other part of the ellipse.
    if (arc->flipped) std::swap(s, e);
    Chord(v->dc, left, top, right, bottom, s.x, s.y, e.x, e.y);
  }
  SelectObject(v->dc, old_pen);
  SelectObject(v->dc, old_brush);
  EndFill(v, f);
}

}  // namespace qv::engine
