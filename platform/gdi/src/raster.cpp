// The raster output calls.  Every figure is first turned into the set of
// device pixels it covers, then those pixels are combined with the
// destination by the DC's raster operation, bitwise on the pixel values, so
// that an exclusive-or figure drawn twice leaves the buffer as it was.
//
// One-pixel (cosmetic) lines are walked pixel by pixel with GDI's rules:
// the pixel at point (x, y) is the one whose top-left corner is (x, y), a
// line leaves out its last pixel, styled pens run their dash pattern on
// along a polyline.  Wide lines, polygon interiors and ellipses are
// rasterised by Cairo into a monochrome (A1) mask without antialiasing:
// fills sample pixel centres, so a box leaves out its right and bottom
// edge.  Figures are cut to the clip box before Cairo sees them, so
// coordinates of any size are safe.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

#include "gdi/headless.h"
#include "internal.h"
#include "line_stepper.h"
#include "win/system.h"

using namespace qv::gdi::detail;

namespace {

// ---- raster operations ----

// A ternary raster operation (the code's middle byte) over pattern, source
// and destination.
uint32_t Rop3(uint32_t code, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!((code >> i) & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

bool RopUsesSource(uint32_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }
bool RopUsesPattern(uint32_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

// The dash patterns of cosmetic styled pens, in pixels on and off.
struct Pattern {
  int count;
  int lengths[6];
  int period;
};
const Pattern* PatternOf(int style) {
  static const Pattern kDash{2, {18, 6}, 24};
  static const Pattern kDot{2, {3, 3}, 6};
  static const Pattern kDashDot{4, {9, 6, 3, 6}, 24};
  static const Pattern kDashDotDot{6, {9, 3, 3, 3, 3, 3}, 24};
  switch (style) {
    case PS_DASH: return &kDash;
    case PS_DOT: return &kDot;
    case PS_DASHDOT: return &kDashDot;
    case PS_DASHDOTDOT: return &kDashDotDot;
    default: return nullptr;
  }
}
bool PatternOn(const Pattern* p, int64_t k) {
  if (!p) return true;
  int64_t pos = k % p->period;
  for (int i = 0; i < p->count; ++i) {
    if (pos < p->lengths[i]) return (i & 1) == 0;
    pos -= p->lengths[i];
  }
  return true;
}

bool HatchBit(int hatch, int32_t x, int32_t y) {
  bool h = (y & 7) == 0, v = (x & 7) == 0;
  bool f = ((x - y) & 7) == 0, b = ((x + y) & 7) == 0;
  switch (hatch) {
    case HS_HORIZONTAL: return h;
    case HS_VERTICAL: return v;
    case HS_FDIAGONAL: return f;
    case HS_BDIAGONAL: return b;
    case HS_CROSS: return h || v;
    default: return f || b;
  }
}

// Mask values: what colours a pixel.
enum : uint8_t { kNone = 0, kPen = 1, kGap = 2, kBrush = 3 };

// The pen as it draws on this DC.
struct PenUse {
  bool none = false;
  bool cosmetic = true;
  int32_t width = 1;  // device pixels
  const Pattern* pattern = nullptr;
  cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
  cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
};

struct Paint {
  Dc& dc;
  Surface* s;
  std::vector<RECT> clip;
  RECT box{0, 0, 0, 0};  // bounds of the clip
  PenUse pen;
  uint32_t pen_px = 0, bk_px = 0, brush_px = 0, text_px = 0;
  bool opaque = true, brush_none = true;
  int hatch = -1;
  const Surface* pattern = nullptr;

  // Lines only need the clip's box and, for a clip of several rectangles,
  // the DC's own rectangles (cut to the surface by the box test): they are
  // gathered without building the clip, so a line allocates nothing.
  bool lines = false;
  const std::vector<RECT>* complex = nullptr;

  explicit Paint(Dc& d, bool lines_only = false) : dc(d), s(d.surface()) {
    if (!s) return;
    const DcState& st = d.state;
    if (lines_only) {
      LineClip();
    } else {
      clip = EffectiveClip(d);
      box = Bounds(clip);
    }
    const Pen& p = *st.pen;
    pen.none = p.style == PS_NULL;
    if (!p.extended) {
      pen.cosmetic = p.width == 0;
    } else {
      pen.cosmetic = !p.geometric;
      pen.cap = p.cap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                : p.cap == PS_ENDCAP_FLAT ? CAIRO_LINE_CAP_BUTT
                                          : CAIRO_LINE_CAP_ROUND;
      pen.join = p.join == PS_JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL
                 : p.join == PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                                           : CAIRO_LINE_JOIN_ROUND;
    }
    if (!pen.cosmetic) {
      double w = std::round(p.width * ScaleX(st));
      pen.width = w < 1 ? 1 : w > 32767 ? 32767 : static_cast<int32_t>(w);
    }
    // Pens of one device pixel are walked pixel by pixel; only they carry a
    // dash pattern.
    if (pen.width == 1) {
      pen.cosmetic = true;
      pen.pattern = PatternOf(p.style);
    }
    SetRop(st.rop2);
    opaque = st.bk_mode == OPAQUE;
    pen_px = Px(p.color);
    bk_px = Px(st.bk_color);
    if (!lines) Brushes();
  }
  // The brush and text colours (lines do without).
  void Brushes() {
    const DcState& st = dc.state;
    const Brush& b = *st.brush;
    brush_none = b.style == BS_NULL;
    brush_px = Px(b.color);
    text_px = Px(st.text_color);
    if (b.style == BS_HATCHED) hatch = b.hatch;
    if (b.style == BS_PATTERN && b.pattern && b.pattern->width > 0 && b.pattern->height > 0)
      pattern = b.pattern.get();
  }

  void LineClip() {
    lines = true;
    const DcState& st = dc.state;
    const RECT bounds{0, 0, s->width, s->height};
    box = RECT{0, 0, 0, 0};
    if (!st.has_clip) {
      box = bounds;
    } else if (st.clip.size() == 1) {
      if (!Intersect(st.clip[0], bounds, &box)) box = RECT{0, 0, 0, 0};
    } else {
      bool any = false;
      for (const RECT& c : st.clip) {
        RECT r;
        if (!Intersect(c, bounds, &r)) continue;
        if (!any) box = r;
        box = RECT{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                   std::max(box.bottom, r.bottom)};
        any = true;
      }
      complex = &st.clip;
    }
  }
  // Figures that are not one-pixel lines want the clip itself.
  void FullClip() {
    if (!lines || !s) return;
    lines = false;
    complex = nullptr;
    clip = EffectiveClip(dc);
    box = Bounds(clip);
    Brushes();
  }

  uint32_t Px(COLORREF c) const {
    uint32_t v = DcColorToPixel(dc, c);
    return s && s->mono ? ToMono(v) : v;
  }
  bool Drawable() const {
    if (!s) return false;
    return lines ? box.left < box.right && box.top < box.bottom : !clip.empty();
  }
  // The clip's rectangles when the box alone does not say what is inside.
  const std::vector<RECT>* Rects() const { return lines ? complex : clip.size() == 1 ? nullptr : &clip; }
  bool Inside(int64_t x, int64_t y) const {
    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return false;
    const std::vector<RECT>* rects = Rects();
    if (!rects) return true;
    for (const RECT& r : *rects)
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
  }
  // The raster operation's truth table as masks, so that combining is a
  // few bitwise operations per pixel.
  uint32_t m_pd = 0, m_pnd = 0, m_npd = 0, m_npnd = 0;
  void SetRop(int rop) {
    unsigned t = static_cast<unsigned>(rop - 1) & 15;
    m_pd = t & 8 ? ~0u : 0;
    m_pnd = t & 4 ? ~0u : 0;
    m_npd = t & 2 ? ~0u : 0;
    m_npnd = t & 1 ? ~0u : 0;
  }
  static uint32_t Mix(uint32_t r, uint32_t d) { return (r & 0xFFFFFF) | (d & 0xFF000000u); }
  uint32_t Rop(uint32_t src, uint32_t d) const {
    return Mix((src & d & m_pd) | (src & ~d & m_pnd) | (~src & d & m_npd) | (~src & ~d & m_npnd), d);
  }
  void Apply(int32_t x, int32_t y, uint32_t src) {
    uint32_t& p = s->Row(y)[x];
    p = Rop(src, p);
  }
  // The brush's pattern at a device pixel (the background colour between
  // the lines of a hatch).
  uint32_t PatternAt(int32_t x, int32_t y) const {
    if (pattern) {
      int32_t px = x % pattern->width, py = y % pattern->height;
      if (px < 0) px += pattern->width;
      if (py < 0) py += pattern->height;
      uint32_t v = pattern->px[static_cast<size_t>(py) * static_cast<size_t>(pattern->width) +
                               static_cast<size_t>(px)] & 0xFFFFFF;
      if (pattern->mono) v = v ? bk_px : text_px;
      return s->mono ? ToMono(v) : v;
    }
    if (hatch >= 0 && !HatchBit(hatch, x, y)) return bk_px;
    return brush_px;
  }
  // The brush's colour at a device pixel for figures; false where it
  // leaves the pixel (no brush, a hatch's gaps in transparent mode).
  bool BrushAt(int32_t x, int32_t y, uint32_t* px) const {
    if (brush_none) return false;
    if (hatch >= 0 && !HatchBit(hatch, x, y) && !opaque) return false;
    *px = PatternAt(x, y);
    return true;
  }
};

// A byte per pixel over a rectangle of the device.
struct Mask {
  int32_t x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<uint8_t> m;
  uint8_t& At(int64_t x, int64_t y) {
    return m[static_cast<size_t>(y - y0) * static_cast<size_t>(w) + static_cast<size_t>(x - x0)];
  }
  bool Has(int64_t x, int64_t y) const { return x >= x0 && y >= y0 && x < x0 + w && y < y0 + h; }
};

void Mark(uint8_t& m, uint8_t v) {
  if (m == kNone || (v == kPen && m == kGap)) m = v;
}

// A mask over the part of [minx, maxx) x [miny, maxy) inside the clip box.
bool MakeMask(const Paint& p, int64_t minx, int64_t miny, int64_t maxx, int64_t maxy, Mask* out) {
  int64_t l = std::max<int64_t>(minx, p.box.left), t = std::max<int64_t>(miny, p.box.top);
  int64_t r = std::min<int64_t>(maxx, p.box.right), b = std::min<int64_t>(maxy, p.box.bottom);
  if (l >= r || t >= b) return false;
  out->x0 = static_cast<int32_t>(l);
  out->y0 = static_cast<int32_t>(t);
  out->w = static_cast<int32_t>(r - l);
  out->h = static_cast<int32_t>(b - t);
  out->m.assign(static_cast<size_t>(out->w) * static_cast<size_t>(out->h), kNone);
  return true;
}

// Combines the marked pixels with the destination.
void Combine(Paint& p, Mask& mask) {
  RECT mr{mask.x0, mask.y0, mask.x0 + mask.w, mask.y0 + mask.h};
  bool solid_brush = !p.brush_none && p.hatch < 0 && !p.pattern;
  for (const RECT& c : p.clip) {
    RECT r;
    if (!Intersect(c, mr, &r)) continue;
    for (int32_t y = r.top; y < r.bottom; ++y) {
      const uint8_t* m = &mask.At(r.left, y);
      uint32_t* row = p.s->Row(y);
      for (int32_t x = r.left; x < r.right; ++x, ++m) {
        // Runs of untouched pixels are passed over eight at a time.
        if (((x - r.left) & 7) == 0 && r.right - x >= 8) {
          uint64_t eight;
          std::memcpy(&eight, m, 8);
          if (eight == 0) {
            x += 7;
            m += 7;
            continue;
          }
        }
        switch (*m) {
          case kPen: row[x] = p.Rop(p.pen_px, row[x]); break;
          case kGap:
            if (p.opaque) row[x] = p.Rop(p.bk_px, row[x]);
            break;
          case kBrush: {
            uint32_t px = p.brush_px;
            if (solid_brush || p.BrushAt(x, y, &px)) row[x] = p.Rop(px, row[x]);
            break;
          }
          default: break;
        }
      }
    }
  }
}

// ---- one-pixel lines ----

// A polyline of one-pixel lines through device points, cut to the box; the
// dash pattern runs on from segment to segment (plot gets the pixel's index
// along the whole polyline).
template <class F>
void WalkPolyline(const POINT* pts, size_t n, bool closed, const RECT& box, F plot) {
  int64_t phase = 0;
  size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    const POINT& a = pts[i];
    const POINT& b = pts[(i + 1) % n];
    LineSteps steps;
    if (CutLine(a.x, a.y, b.x, b.y, box, &steps))
      WalkSteps(steps, [&](int64_t x, int64_t y, int64_t k) { plot(x, y, phase + k); });
    phase += steps.n;
  }
}

// The on and off pixels of a dash pattern, one entry per pixel of a period.
struct DashWalk {
  bool on[24] = {};
  int period = 1, pos = 0;
  explicit DashWalk(const Pattern& p) : period(p.period) {
    for (int k = 0; k < period; ++k) on[k] = PatternOn(&p, k);
  }
  void Start(int64_t k) { pos = static_cast<int>(k % period); }
  bool Next() {
    bool v = on[pos];
    if (++pos == period) pos = 0;
    return v;
  }
};

// Runs one segment's pixels through the raster operation: `op(pixel, src)`.
template <class Op>
void RunSegment(Paint& p, const LineSteps& steps, int64_t phase, DashWalk* dash, Op op) {
  uint32_t* px = p.s->px.data();
  const uint32_t pen = p.pen_px, bk = p.bk_px;
  if (!dash) {
    WalkPixels(steps, px, p.s->width, [&](uint32_t& d) { op(d, pen); });
  } else {
    dash->Start(phase + steps.first);
    if (p.opaque)
      WalkPixels(steps, px, p.s->width, [&](uint32_t& d) { op(d, dash->Next() ? pen : bk); });
    else
      WalkPixels(steps, px, p.s->width, [&](uint32_t& d) {
        if (dash->Next()) op(d, pen);
      });
  }
}

template <class Op>
void WalkCosmetic(Paint& p, const POINT* pts, size_t n, Op op) {
  std::optional<DashWalk> dash;
  if (p.pen.pattern) dash.emplace(*p.pen.pattern);
  int64_t phase = 0;
  for (size_t i = 0; i + 1 < n; ++i) {
    LineSteps steps;
    if (CutLine(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, p.box, &steps))
      RunSegment(p, steps, phase, dash ? &*dash : nullptr, op);
    phase += steps.n;
  }
}

// Draws a polyline of one-pixel lines straight onto the pixels, segment by
// segment, so that where it crosses itself an exclusive-or pen toggles the
// pixel twice, as on a display.
void DrawCosmetic(Paint& p, const POINT* pts, size_t n) {
  if (p.Rects()) {
    // A clip of several rectangles: each pixel is tested.
    const Pattern* pat = p.pen.pattern;
    WalkPolyline(pts, n, false, p.box, [&](int64_t x, int64_t y, int64_t k) {
      if (!p.Inside(x, y)) return;
      bool on = PatternOn(pat, k);
      if (on) p.Apply(static_cast<int32_t>(x), static_cast<int32_t>(y), p.pen_px);
      else if (p.opaque) p.Apply(static_cast<int32_t>(x), static_cast<int32_t>(y), p.bk_px);
    });
    return;
  }
  switch (p.dc.state.rop2) {
    case R2_COPYPEN:
      // The pixel is written without being read (its unused top byte is
      // cleared), so that the walk does not wait on the memory it paints.
      WalkCosmetic(p, pts, n, [](uint32_t& d, uint32_t src) { d = src; });
      break;
    case R2_XORPEN:
      WalkCosmetic(p, pts, n, [](uint32_t& d, uint32_t src) { d ^= src; });
      break;
    default:
      WalkCosmetic(p, pts, n, [&p](uint32_t& d, uint32_t src) { d = p.Rop(src, d); });
      break;
  }
}

// ---- Cairo figures ----

using Path = std::vector<DPoint>;

// Cuts a segment to the rectangle (Liang-Barsky); false when it misses.
bool ClipSegment(DPoint& a, DPoint& b, double l, double t, double r, double bt) {
  double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
  auto edge = [&](double pp, double q) {
    if (pp == 0) return q >= 0;
    double u = q / pp;
    if (pp < 0) {
      if (u > t1) return false;
      if (u > t0) t0 = u;
    } else {
      if (u < t0) return false;
      if (u < t1) t1 = u;
    }
    return true;
  };
  if (!edge(-dx, a.x - l) || !edge(dx, r - a.x) || !edge(-dy, a.y - t) || !edge(dy, bt - a.y))
    return false;
  DPoint na{a.x + t0 * dx, a.y + t0 * dy}, nb{a.x + t1 * dx, a.y + t1 * dy};
  a = na;
  b = nb;
  return true;
}

// Cuts a polygon to the rectangle (Sutherland-Hodgman); winding numbers of
// points inside the rectangle are kept, so both fill rules still hold.
Path ClipPolygon(const Path& in, double l, double t, double r, double b) {
  Path cur = in;
  for (int e = 0; e < 4 && !cur.empty(); ++e) {
    auto inside = [&](const DPoint& p) {
      switch (e) {
        case 0: return p.x >= l;
        case 1: return p.x <= r;
        case 2: return p.y >= t;
        default: return p.y <= b;
      }
    };
    auto cross = [&](const DPoint& p, const DPoint& q) {
      double u;
      switch (e) {
        case 0: u = (l - p.x) / (q.x - p.x); break;
        case 1: u = (r - p.x) / (q.x - p.x); break;
        case 2: u = (t - p.y) / (q.y - p.y); break;
        default: u = (b - p.y) / (q.y - p.y); break;
      }
      return DPoint{p.x + u * (q.x - p.x), p.y + u * (q.y - p.y)};
    };
    Path out;
    for (size_t i = 0; i < cur.size(); ++i) {
      const DPoint& p = cur[i];
      const DPoint& q = cur[(i + 1) % cur.size()];
      bool pi = inside(p), qi = inside(q);
      if (pi) out.push_back(p);
      if (pi != qi) out.push_back(cross(p, q));
    }
    cur.swap(out);
  }
  return cur;
}

// Renders into the mask with Cairo; `draw` builds and paints the path in
// device coordinates (Cairo's pixel (x, y) covers [x, x + 1)).
void CairoMask(Mask& mask, uint8_t value, const std::function<void(cairo_t*)>& draw) {
  cairo_surface_t* a1 = cairo_image_surface_create(CAIRO_FORMAT_A1, mask.w, mask.h);
  if (cairo_surface_status(a1) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(a1);
    return;
  }
  cairo_t* cr = cairo_create(a1);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr, -mask.x0, -mask.y0);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(a1);
  const unsigned char* data = cairo_image_surface_get_data(a1);
  int stride = cairo_image_surface_get_stride(a1);
  for (int32_t y = 0; y < mask.h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    uint8_t* out = mask.m.data() + static_cast<size_t>(y) * static_cast<size_t>(mask.w);
    // A1 pixels fill 32-bit words from the low bit up on little-endian;
    // empty words are passed over whole.
    for (int32_t wi = 0; wi * 32 < mask.w; ++wi) {
      uint32_t word = row[wi];
      while (word) {
        int bit = __builtin_ctz(word);
        word &= word - 1;
        int32_t x = wi * 32 + bit;
        if (x >= mask.w) break;
        if (value == kBrush) {
          if (out[x] == kNone) out[x] = kBrush;
        } else {
          Mark(out[x], value);
        }
      }
    }
  }
  cairo_surface_destroy(a1);
}

// Fills a polygon (device coordinates, cut to the mask) into the mask.
void FillPolygon(Mask& mask, const Path& pts, int fill_mode) {
  Path c = ClipPolygon(pts, mask.x0 - 2.0, mask.y0 - 2.0, mask.x0 + mask.w + 2.0,
                       mask.y0 + mask.h + 2.0);
  if (c.size() < 3) return;
  CairoMask(mask, kBrush, [&](cairo_t* cr) {
    cairo_set_fill_rule(cr, fill_mode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_move_to(cr, c[0].x, c[0].y);
    for (size_t i = 1; i < c.size(); ++i) cairo_line_to(cr, c[i].x, c[i].y);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
}

// Builds the stroke of a path in Cairo coordinates with the pen's width,
// ends and joins; pieces farther than the pen's reach outside the given
// box are cut off.
void StrokeInBox(cairo_t* cr, const PenUse& pen, const Path& pts, bool closed, double x0, double y0,
                 double x1, double y1, const std::vector<double>* dashes) {
  double m = pen.width + 4.0;
  double l = x0 - m, t = y0 - m, r = x1 + m, b = y1 + m;
  bool all_inside = true;
  for (const DPoint& p : pts)
    if (p.x < l || p.x > r || p.y < t || p.y > b) all_inside = false;
  cairo_set_line_width(cr, pen.width);
  cairo_set_line_cap(cr, pen.cap);
  cairo_set_line_join(cr, pen.join);
  if (dashes) cairo_set_dash(cr, dashes->data(), static_cast<int>(dashes->size()), 0);
  size_t n = pts.size(), segs = closed ? n : n - 1;
  if (all_inside) {
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (size_t i = 1; i < n; ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
    if (closed) cairo_close_path(cr);
  } else {
    bool open = false;
    for (size_t i = 0; i < segs; ++i) {
      DPoint a = pts[i], c = pts[(i + 1) % n];
      DPoint a0 = a;
      if (!ClipSegment(a, c, l, t, r, b)) {
        open = false;
        continue;
      }
      bool continues = open && a.x == a0.x && a.y == a0.y;
      if (!continues) cairo_move_to(cr, a.x, a.y);
      cairo_line_to(cr, c.x, c.y);
      DPoint c0 = pts[(i + 1) % n];
      open = c.x == c0.x && c.y == c0.y;
    }
  }
  cairo_stroke(cr);
}

// Strokes a path in Cairo coordinates with the pen into the mask.
void StrokeMask(Mask& mask, const PenUse& pen, const Path& pts, bool closed, uint8_t value,
                const std::vector<double>* dashes = nullptr) {
  if (pts.size() < 2) return;
  CairoMask(mask, value, [&](cairo_t* cr) {
    StrokeInBox(cr, pen, pts, closed, mask.x0, mask.y0, mask.x0 + mask.w, mask.y0 + mask.h, dashes);
  });
}

// Strokes a wide line in the pen's colour straight onto the pixels, for the
// copying raster operation: the same coverage as through a mask, without a
// mask as large as the line's bounding box.
void StrokeDirect(Paint& p, const Path& pts) {
  if (pts.size() < 2) return;
  cairo_surface_t* img = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(p.s->px.data()), CAIRO_FORMAT_RGB24, p.s->width, p.s->height,
      p.s->width * 4);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(img);
    return;
  }
  cairo_t* cr = cairo_create(img);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (const RECT& c : p.clip) cairo_rectangle(cr, c.left, c.top, c.right - c.left, c.bottom - c.top);
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(cr, ((p.pen_px >> 16) & 0xFF) / 255.0, ((p.pen_px >> 8) & 0xFF) / 255.0,
                       (p.pen_px & 0xFF) / 255.0);
  StrokeInBox(cr, p.pen, pts, false, p.box.left, p.box.top, p.box.right, p.box.bottom, nullptr);
  cairo_destroy(cr);
  cairo_surface_flush(img);
  cairo_surface_destroy(img);
}

Path Shifted(const std::vector<POINT>& pts) {
  Path p;
  p.reserve(pts.size());
  for (const POINT& q : pts) p.push_back({q.x + 0.5, q.y + 0.5});
  return p;
}

// Marks the outline of a polyline or polygon with the pen.
void MarkOutline(Paint& p, Mask& mask, const std::vector<POINT>& pts, bool closed) {
  if (p.pen.none) return;
  if (p.pen.cosmetic) {
    RECT mr{mask.x0, mask.y0, mask.x0 + mask.w, mask.y0 + mask.h};
    const Pattern* pat = p.pen.pattern;
    WalkPolyline(pts.data(), pts.size(), closed, mr, [&](int64_t x, int64_t y, int64_t k) {
      if (!mask.Has(x, y)) return;
      Mark(mask.At(x, y), PatternOn(pat, k) ? kPen : kGap);
    });
  } else {
    StrokeMask(mask, p.pen, Shifted(pts), closed, kPen);
  }
}

std::vector<POINT> DevicePoints(const DcState& s, const POINT* pts, int count) {
  std::vector<POINT> out(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out[static_cast<size_t>(i)] = ToDevice(s, pts[i]);
  return out;
}

// Whether logical units are device units (every point maps to itself).
bool Unmapped(const DcState& s) {
  return s.window_org.x == 0 && s.window_org.y == 0 && s.viewport_org.x == 0 && s.viewport_org.y == 0 &&
         s.window_ext.cx == 1 && s.window_ext.cy == 1 && s.viewport_ext.cx == 1 && s.viewport_ext.cy == 1;
}

// Device points of a polyline: the points themselves when unmapped, else
// mapped into a buffer kept from call to call.
const POINT* DevicePolyline(const DcState& s, const POINT* pts, int count) {
  if (Unmapped(s)) return pts;
  static auto* scratch = new std::vector<POINT>;
  if (scratch->size() < static_cast<size_t>(count)) scratch->resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) (*scratch)[static_cast<size_t>(i)] = ToDevice(s, pts[i]);
  return scratch->data();
}

void PointBounds(const std::vector<POINT>& pts, int64_t reach, int64_t* l, int64_t* t, int64_t* r,
                 int64_t* b) {
  *l = *t = INT64_MAX;
  *r = *b = INT64_MIN;
  for (const POINT& q : pts) {
    *l = std::min<int64_t>(*l, q.x);
    *t = std::min<int64_t>(*t, q.y);
    *r = std::max<int64_t>(*r, q.x);
    *b = std::max<int64_t>(*b, q.y);
  }
  *l -= reach;
  *t -= reach;
  *r += reach + 1;
  *b += reach + 1;
}

int64_t Reach(const PenUse& pen) { return pen.none ? 1 : pen.width / 2 + 2; }

std::string I(long long v) { return std::to_string(v); }

std::string Hex(DWORD v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", static_cast<unsigned>(v));
  return buf;
}

std::string PointList(const POINT* pts, int count) {
  std::string s = I(count);
  if (!pts) return s;
  for (int i = 0; i < count && i < 100000; ++i) s += " " + Fmt(pts[i]);
  return s;
}

// Draws a polyline of device points with the DC's pen.  One-pixel lines go
// straight onto the pixels; wide lines are one stroke through a mask.
void DrawPolyline(Paint& p, const POINT* pts, size_t n) {
  if (p.pen.none || !p.Drawable()) return;
  if (p.pen.cosmetic) {
    DrawCosmetic(p, pts, n);
    return;
  }
  p.FullClip();
  if (!p.Drawable()) return;
  std::vector<POINT> all(pts, pts + n);
  if (p.dc.state.rop2 == R2_COPYPEN) {
    StrokeDirect(p, Shifted(all));
    return;
  }
  int64_t l, t, r, b;
  PointBounds(all, Reach(p.pen), &l, &t, &r, &b);
  Mask mask;
  if (!MakeMask(p, l, t, r, b, &mask)) return;
  StrokeMask(mask, p.pen, Shifted(all), false, kPen);
  Combine(p, mask);
}

// A box in device units from two logical corners, normalised.
RECT DeviceBox(const DcState& s, int l, int t, int r, int b) {
  POINT a = ToDevice(s, POINT{l, t}), c = ToDevice(s, POINT{r, b});
  return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// An ellipse through Cairo coordinates, as a polygon fine enough that no
// chord strays a tenth of a pixel from the curve.
Path EllipsePath(double cx, double cy, double rx, double ry) {
  double rmax = std::max(std::fabs(rx), std::fabs(ry));
  int n = static_cast<int>(std::min(8192.0, std::ceil(7.0 * std::sqrt(rmax)) + 8.0));
  Path p;
  p.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    double a = 2.0 * M_PI * i / n;
    p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return p;
}

// The arc of the ellipse in the box (Cairo coordinates, through the centres
// of the box's outer pixels) from the ray towards the start point round to
// the ray towards the end point, counter-clockwise as seen on the device.
// A whole turn (start and end on one ray) is the ellipse itself, *full set.
Path ArcPath(const RECT& d, POINT start, POINT end, bool* full) {
  double w = static_cast<double>(d.right) - d.left, h = static_cast<double>(d.bottom) - d.top;
  double cx = d.left + w / 2, cy = d.top + h / 2, rx = (w - 1) / 2, ry = (h - 1) / 2;
  auto param = [&](POINT q) { return std::atan2((q.y + 0.5 - cy) * rx, (q.x + 0.5 - cx) * ry); };
  double t0 = param(start), t1 = param(end);
  // With y growing downwards, counter-clockwise on the device is a falling
  // parameter.
  double sweep = t0 - t1;
  while (sweep <= 1e-12) sweep += 2 * M_PI;
  while (sweep > 2 * M_PI) sweep -= 2 * M_PI;
  *full = sweep >= 2 * M_PI - 1e-12;
  if (*full) return EllipsePath(cx, cy, rx, ry);
  double rmax = std::max(std::fabs(rx), std::fabs(ry));
  double turn = std::min(8192.0, std::ceil(7.0 * std::sqrt(rmax)) + 8.0);
  int n = std::max(2, static_cast<int>(std::ceil(turn * sweep / (2 * M_PI))));
  Path p;
  p.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    double t = t0 - sweep * i / n;
    p.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
  }
  return p;
}

// Strokes a curve given in Cairo coordinates; a cosmetic styled pen runs
// its dash pattern along it, with the gaps in the background colour.
void StrokeCurve(Paint& p, Mask& mask, const Path& curve, bool closed) {
  if (p.pen.none) return;
  if (p.pen.cosmetic && p.pen.pattern) {
    std::vector<double> dashes(p.pen.pattern->lengths, p.pen.pattern->lengths + p.pen.pattern->count);
    StrokeMask(mask, p.pen, curve, closed, kGap);
    StrokeMask(mask, p.pen, curve, closed, kPen, &dashes);
  } else {
    StrokeMask(mask, p.pen, curve, closed, kPen);
  }
}

Path Unshifted(const Path& cairo) {
  Path p = cairo;
  for (DPoint& q : p) {
    q.x -= 0.5;
    q.y -= 0.5;
  }
  return p;
}

bool MaskForBox(const Paint& p, const RECT& d, Mask* mask) {
  return MakeMask(p, int64_t{d.left} - Reach(p.pen), int64_t{d.top} - Reach(p.pen),
                  int64_t{d.right} + Reach(p.pen), int64_t{d.bottom} + Reach(p.pen), mask);
}

bool EmptyBox(const RECT& d) { return int64_t{d.right} - d.left < 1 || int64_t{d.bottom} - d.top < 1; }

// Draws the figures of a path: outlines with the pen, insides with the
// brush under the DC's fill mode.
void DrawFigures(Paint& p, const std::vector<PathFigure>& figures, bool stroke, bool fill) {
  if (!p.Drawable() || figures.empty()) return;
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  for (const PathFigure& f : figures)
    for (const DPoint& q : f.pts) {
      l = std::min(l, q.x);
      t = std::min(t, q.y);
      r = std::max(r, q.x);
      b = std::max(b, q.y);
    }
  if (!(l <= r && t <= b)) return;
  auto clampd = [](double v) { return static_cast<int64_t>(std::clamp(v, -4e18, 4e18)); };
  int64_t reach = Reach(p.pen);
  Mask mask;
  if (!MakeMask(p, clampd(std::floor(l)) - reach, clampd(std::floor(t)) - reach,
                clampd(std::ceil(r)) + reach + 1, clampd(std::ceil(b)) + reach + 1, &mask))
    return;
  if (stroke && !p.pen.none) {
    for (const PathFigure& f : figures) {
      if (f.pts.size() < 2) continue;
      if (p.pen.cosmetic) {
        std::vector<POINT> pts;
        for (const DPoint& q : f.pts) pts.push_back(POINT{RoundToInt(q.x), RoundToInt(q.y)});
        MarkOutline(p, mask, pts, f.closed);
      } else {
        Path shifted = f.pts;
        for (DPoint& q : shifted) {
          q.x += 0.5;
          q.y += 0.5;
        }
        StrokeMask(mask, p.pen, shifted, f.closed, kPen);
      }
    }
  }
  if (fill && !p.brush_none) {
    double m = 2.0;
    std::vector<Path> parts;
    for (const PathFigure& f : figures) {
      Path c = ClipPolygon(f.pts, mask.x0 - m, mask.y0 - m, mask.x0 + mask.w + m, mask.y0 + mask.h + m);
      if (c.size() >= 3) parts.push_back(std::move(c));
    }
    if (!parts.empty()) {
      int mode = p.dc.state.poly_fill;
      CairoMask(mask, kBrush, [&](cairo_t* cr) {
        cairo_set_fill_rule(cr, mode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        for (const Path& c : parts) {
          cairo_move_to(cr, c[0].x, c[0].y);
          for (size_t i = 1; i < c.size(); ++i) cairo_line_to(cr, c[i].x, c[i].y);
          cairo_close_path(cr);
        }
        cairo_fill(cr);
      });
    }
  }
  Combine(p, mask);
}

DPoint D(POINT q) { return DPoint{static_cast<double>(q.x), static_cast<double>(q.y)}; }

void AddFigure(Dc& dc, const std::vector<POINT>& device, bool closed) {
  PathFigure f;
  for (const POINT& q : device) f.pts.push_back(D(q));
  f.closed = closed;
  dc.path.push_back(std::move(f));
}

}  // namespace

// ---- paths ----

BOOL BeginPath(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  Rec(*dc, "BeginPath");
  if (dc->meta) return FALSE;
  dc->path.clear();
  dc->in_path = true;
  dc->path_done = false;
  return TRUE;
}

BOOL EndPath(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  Rec(*dc, "EndPath");
  if (!dc->in_path) return FALSE;
  dc->in_path = false;
  dc->path_done = true;
  return TRUE;
}

BOOL AbortPath(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  Rec(*dc, "AbortPath");
  dc->path.clear();
  dc->in_path = dc->path_done = false;
  return TRUE;
}

namespace {
BOOL RenderPath(HDC hdc, const char* name, bool stroke, bool fill) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  Rec(*dc, name);
  if (!dc->path_done) return FALSE;
  Paint p(*dc);
  DrawFigures(p, dc->path, stroke, fill);
  dc->path.clear();
  dc->path_done = false;
  return TRUE;
}
}  // namespace

BOOL StrokePath(HDC dc) { return RenderPath(dc, "StrokePath", true, false); }
BOOL FillPath(HDC dc) { return RenderPath(dc, "FillPath", false, true); }
BOOL StrokeAndFillPath(HDC dc) { return RenderPath(dc, "StrokeAndFillPath", true, true); }

// ---- output calls ----

namespace {
bool MetaPoints(Dc& dc, uint16_t function, const POINT* pts, int count) {
  if (!dc.meta) return false;
  std::vector<uint16_t> p;
  int n = std::min(count, 32767);
  p.push_back(static_cast<uint16_t>(n));
  auto w = [](LONG v) { return static_cast<uint16_t>(static_cast<int16_t>(std::clamp<LONG>(v, -32768, 32767))); };
  for (int i = 0; i < n; ++i) {
    p.push_back(w(pts[i].x));
    p.push_back(w(pts[i].y));
  }
  return MetaRecordWords(dc, function, p);
}
}  // namespace

// TextOutA is in text_out.cpp.

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (dc->log) Rec(*dc, "MoveToEx " + I(x) + " " + I(y));
  if (old) *old = dc->state.position;
  dc->state.position = POINT{x, y};
  if (MetaRecord(*dc, 0x0214, {y, x})) return TRUE;
  if (dc->in_path) AddFigure(*dc, {ToDevice(dc->state, POINT{x, y})}, false);
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* out) {
  Dc* dc = FindDc(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->state.position;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (dc->log) Rec(*dc, "LineTo " + I(x) + " " + I(y));
  POINT pts[2] = {dc->state.position, POINT{x, y}};
  dc->state.position = pts[1];
  if (MetaRecord(*dc, 0x0213, {y, x})) return TRUE;
  if (dc->in_path) {
    if (dc->path.empty() || dc->path.back().closed)
      AddFigure(*dc, {ToDevice(dc->state, pts[0])}, false);
    dc->path.back().pts.push_back(D(ToDevice(dc->state, pts[1])));
    return TRUE;
  }
  const POINT device[2] = {ToDevice(dc->state, pts[0]), ToDevice(dc->state, pts[1])};
  Paint p(*dc, true);
  DrawPolyline(p, device, 2);
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (dc->log) Rec(*dc, "Polyline " + PointList(points, count));
  if (!points || count < 2) return FALSE;
  if (MetaPoints(*dc, 0x0325, points, count)) return TRUE;
  if (dc->in_path) {
    AddFigure(*dc, DevicePoints(dc->state, points, count), false);
    return TRUE;
  }
  const POINT* device = DevicePolyline(dc->state, points, count);
  Paint p(*dc, true);
  DrawPolyline(p, device, static_cast<size_t>(count));
  return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  // Every part has at least two points, and all of them fit one call.
  uint64_t total = 0;
  bool sound = points && counts && polylines > 0;
  for (DWORD i = 0; sound && i < polylines; ++i) {
    if (counts[i] < 2 || counts[i] > static_cast<DWORD>(INT32_MAX)) sound = false;
    else total += counts[i];
  }
  if (sound && total > static_cast<uint64_t>(INT32_MAX)) sound = false;
  if (dc->log) {
    std::string line = "PolyPolyline " + I(polylines);
    if (sound) {
      const POINT* part = points;
      for (DWORD i = 0; i < polylines; ++i) {
        line += " | " + PointList(part, static_cast<int>(counts[i]));
        part += counts[i];
      }
    }
    Rec(*dc, line);
  }
  if (!sound) return FALSE;
  if (dc->meta) {
    // The metafile has no record of its own for it: one polyline each.
    const POINT* part = points;
    for (DWORD i = 0; i < polylines; ++i) {
      MetaPoints(*dc, 0x0325, part, static_cast<int>(counts[i]));
      part += counts[i];
    }
    return TRUE;
  }
  const POINT* part = points;
  if (dc->in_path) {
    for (DWORD i = 0; i < polylines; ++i) {
      AddFigure(*dc, DevicePoints(dc->state, part, static_cast<int>(counts[i])), false);
      part += counts[i];
    }
    return TRUE;
  }
  Paint p(*dc, true);
  for (DWORD i = 0; i < polylines; ++i) {
    const POINT* device = DevicePolyline(dc->state, part, static_cast<int>(counts[i]));
    DrawPolyline(p, device, counts[i]);
    part += counts[i];
  }
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  Rec(*dc, "Polygon " + PointList(points, count));
  if (!points || count < 2) return FALSE;
  if (MetaPoints(*dc, 0x0324, points, count)) return TRUE;
  if (dc->in_path) {
    AddFigure(*dc, DevicePoints(dc->state, points, count), true);
    return TRUE;
  }
  Paint p(*dc);
  if (!p.Drawable()) return TRUE;
  std::vector<POINT> pts = DevicePoints(dc->state, points, count);
  int64_t l, t, r, b;
  PointBounds(pts, Reach(p.pen), &l, &t, &r, &b);
  Mask mask;
  if (!MakeMask(p, l, t, r, b, &mask)) return TRUE;
  MarkOutline(p, mask, pts, true);
  if (!p.brush_none && count >= 3) {
    Path fill;
    for (const POINT& q : pts) fill.push_back({static_cast<double>(q.x), static_cast<double>(q.y)});
    FillPolygon(mask, fill, dc->state.poly_fill);
  }
  Combine(p, mask);
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  Rec(*dc, "Rectangle " + I(left) + " " + I(top) + " " + I(right) + " " + I(bottom));
  if (MetaRecord(*dc, 0x041B, {bottom, right, top, left})) return TRUE;
  RECT d = DeviceBox(dc->state, left, top, right, bottom);
  if (EmptyBox(d)) return TRUE;
  if (dc->in_path) {
    AddFigure(*dc, {{d.left, d.top}, {d.right - 1, d.top}, {d.right - 1, d.bottom - 1}, {d.left, d.bottom - 1}},
              true);
    return TRUE;
  }
  Paint p(*dc);
  if (!p.Drawable()) return TRUE;
  Mask mask;
  if (!MaskForBox(p, d, &mask)) return TRUE;
  // The figure covers the box without its right and bottom edge; with the
  // null pen the filled area is one pixel smaller still, as in GDI.
  int64_t fr = d.right, fb = d.bottom;
  if (p.pen.none) {
    fr -= 1;
    fb -= 1;
  } else {
    std::vector<POINT> frame = {{d.left, d.top}, {d.right - 1, d.top}, {d.right - 1, d.bottom - 1},
                                {d.left, d.bottom - 1}};
    MarkOutline(p, mask, frame, true);
  }
  if (!p.brush_none) {
    int64_t x0 = std::max<int64_t>(d.left, mask.x0), x1 = std::min<int64_t>(fr, mask.x0 + mask.w);
    for (int64_t y = std::max<int64_t>(d.top, mask.y0); y < std::min<int64_t>(fb, mask.y0 + mask.h); ++y) {
      uint8_t* m = x0 < x1 ? &mask.At(x0, y) : nullptr;
      for (int64_t x = x0; x < x1; ++x, ++m)
        if (*m == kNone) *m = kBrush;
    }
  }
  Combine(p, mask);
  return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  Rec(*dc, "Ellipse " + I(left) + " " + I(top) + " " + I(right) + " " + I(bottom));
  if (MetaRecord(*dc, 0x0418, {bottom, right, top, left})) return TRUE;
  RECT d = DeviceBox(dc->state, left, top, right, bottom);
  if (EmptyBox(d)) return TRUE;
  // The outline runs through the centres of the box's outer pixels; with
  // the null pen the fill keeps one pixel off the right and bottom.
  double w = static_cast<double>(d.right) - d.left, h = static_cast<double>(d.bottom) - d.top;
  double cx = d.left + w / 2, cy = d.top + h / 2;
  if (dc->in_path) {
    dc->path.push_back(PathFigure{Unshifted(EllipsePath(cx, cy, (w - 1) / 2, (h - 1) / 2)), true});
    return TRUE;
  }
  Paint p(*dc);
  if (!p.Drawable()) return TRUE;
  Mask mask;
  if (!MaskForBox(p, d, &mask)) return TRUE;
  if (p.pen.none) {
    cx -= 0.5;
    cy -= 0.5;
  }
  Path outline = EllipsePath(cx, cy, (w - 1) / 2, (h - 1) / 2);
  StrokeCurve(p, mask, outline, true);
  if (!p.brush_none) FillPolygon(mask, outline, ALTERNATE);
  Combine(p, mask);
  return TRUE;
}

namespace {
BOOL ArcOrChord(HDC hdc, const char* name, bool chord, int left, int top, int right, int bottom,
                int sx, int sy, int ex, int ey) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  Rec(*dc, std::string(name) + " " + I(left) + " " + I(top) + " " + I(right) + " " + I(bottom) +
               " " + I(sx) + " " + I(sy) + " " + I(ex) + " " + I(ey));
  if (MetaRecord(*dc, chord ? 0x0830 : 0x0817, {ey, ex, sy, sx, bottom, right, top, left})) return TRUE;
  RECT d = DeviceBox(dc->state, left, top, right, bottom);
  if (EmptyBox(d)) return TRUE;
  bool full = false;
  Path arc = ArcPath(d, ToDevice(dc->state, POINT{sx, sy}), ToDevice(dc->state, POINT{ex, ey}), &full);
  bool closed = chord || full;
  if (dc->in_path) {
    dc->path.push_back(PathFigure{Unshifted(arc), closed});
    return TRUE;
  }
  Paint p(*dc);
  if (!p.Drawable()) return TRUE;
  Mask mask;
  if (!MaskForBox(p, d, &mask)) return TRUE;
  StrokeCurve(p, mask, arc, closed);
  if (chord && !p.brush_none) FillPolygon(mask, arc, ALTERNATE);
  Combine(p, mask);
  return TRUE;
}
}  // namespace

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int sx, int sy, int ex, int ey) {
  return ArcOrChord(dc, "Arc", false, left, top, right, bottom, sx, sy, ex, ey);
}

BOOL Chord(HDC dc, int left, int top, int right, int bottom, int sx, int sy, int ex, int ey) {
  return ArcOrChord(dc, "Chord", true, left, top, right, bottom, sx, sy, ex, ey);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Dc* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  Rec(*dc, "SetPixel " + I(x) + " " + I(y) + " " + Fmt(color));
  if (MetaRecord(*dc, 0x041F, {static_cast<int16_t>(color & 0xFFFF), static_cast<int16_t>(color >> 16), y, x}))
    return color;
  Paint p(*dc);
  POINT d = ToDevice(dc->state, POINT{x, y});
  if (!p.s || !p.Inside(d.x, d.y)) return CLR_INVALID;
  // SetPixel copies the colour whatever the raster operation.
  uint32_t v = p.Px(color);
  uint32_t& px = p.s->Row(d.y)[d.x];
  px = (px & 0xFF000000u) | v;
  return PixelToColor(v);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  Dc* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  Rec(*dc, "GetPixel " + I(x) + " " + I(y));
  Paint p(*dc);
  POINT d = ToDevice(dc->state, POINT{x, y});
  if (!p.s || !p.Inside(d.x, d.y)) return CLR_INVALID;
  return PixelToColor(p.s->Row(d.y)[d.x] & 0xFFFFFF);
}

BOOL LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  const RECT all{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  LineSteps steps;
  if (CutLine(x1, y1, x2, y2, all, &steps))
    WalkSteps(steps, [&](int64_t x, int64_t y, int64_t) { proc(static_cast<int>(x), static_cast<int>(y), data); });
  return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  Rec(*dc, "PatBlt " + I(x) + " " + I(y) + " " + I(width) + " " + I(height) + " " + Hex(rop));
  uint32_t code = (rop >> 16) & 0xFF;
  if (RopUsesSource(code)) return FALSE;
  if (MetaRecord(*dc, 0x061D, {static_cast<int16_t>(rop & 0xFFFF), static_cast<int16_t>(rop >> 16), height, width, y, x}))
    return TRUE;
  Paint p(*dc);
  if (!p.Drawable()) return TRUE;
  if (RopUsesPattern(code) && p.brush_none) return TRUE;
  RECT d = DeviceBox(dc->state, x, y, static_cast<int>(std::clamp<int64_t>(int64_t{x} + width, INT32_MIN, INT32_MAX)),
                     static_cast<int>(std::clamp<int64_t>(int64_t{y} + height, INT32_MIN, INT32_MAX)));
  // With one pattern colour the operation is fixed per destination bit:
  // the result is `ones` where the destination bit is set, `zeros` where
  // it is clear.
  const bool one_colour = p.brush_none || (p.hatch < 0 && !p.pattern);
  const uint32_t pat0 = p.brush_none ? 0 : p.brush_px;
  const uint32_t ones = Rop3(code, pat0, 0, ~0u) & 0xFFFFFF, zeros = Rop3(code, pat0, 0, 0) & 0xFFFFFF;
  for (const RECT& c : p.clip) {
    RECT r;
    if (!Intersect(c, d, &r)) continue;
    for (int32_t yy = r.top; yy < r.bottom; ++yy) {
      uint32_t* row = p.s->Row(yy);
      if (one_colour) {
        for (int32_t xx = r.left; xx < r.right; ++xx)
          row[xx] = (ones & row[xx]) | (zeros & ~row[xx]) | (row[xx] & 0xFF000000u);
        continue;
      }
      for (int32_t xx = r.left; xx < r.right; ++xx) {
        uint32_t pat = p.brush_none ? 0 : p.PatternAt(xx, yy);
        row[xx] = (Rop3(code, pat, 0, row[xx]) & 0xFFFFFF) | (row[xx] & 0xFF000000u);
      }
    }
  }
  return TRUE;
}

namespace qv::gdi::detail {

void BlitSurface(Dc& dest, RECT to, const Surface& src, int32_t sx, int32_t sy, int32_t sw,
                 int32_t sh, DWORD rop, COLORREF src_bk, bool dib) {
  uint32_t code = (rop >> 16) & 0xFF;
  Paint p(dest);
  if (!p.Drawable() || sw == 0 || sh == 0 || EmptyBox(to)) return;
  bool flip_x = sw < 0, flip_y = sh < 0;
  int64_t aw = flip_x ? -int64_t{sw} : sw, ah = flip_y ? -int64_t{sh} : sh;
  int64_t tw = int64_t{to.right} - to.left, th = int64_t{to.bottom} - to.top;
  // The part of the destination that is drawn: the clip, and (without
  // stretching) the part whose source lies on the source surface.
  RECT target = to;
  if (!Intersect(target, p.box, &target)) return;
  // Source index of a destination column / row (-1: off the source).
  auto map = [](int64_t d, int64_t t0, int64_t tn, int64_t s0, int64_t sn, bool flip, int64_t limit) {
    int64_t k = tn == sn ? d - t0 : static_cast<int64_t>(std::floor((static_cast<double>(d - t0) + 0.5) * sn / tn));
    if (k < 0) k = 0;
    if (k >= sn) k = sn - 1;
    int64_t v = flip ? s0 + sn - 1 - k : s0 + k;
    return v < 0 || v >= limit ? int64_t{-1} : v;
  };
  int32_t w = target.right - target.left, h = target.bottom - target.top;
  std::vector<int64_t> xs(static_cast<size_t>(w)), ys(static_cast<size_t>(h));
  for (int32_t i = 0; i < w; ++i) xs[static_cast<size_t>(i)] = map(target.left + i, to.left, tw, sx, aw, flip_x, src.width);
  for (int32_t i = 0; i < h; ++i) ys[static_cast<size_t>(i)] = map(target.top + i, to.top, th, sy, ah, flip_y, src.height);
  // The source is read whole before anything is written (it may be the
  // destination itself).
  std::vector<uint32_t> copy(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  std::vector<uint8_t> on(copy.size(), 0);
  for (int32_t r = 0; r < h; ++r) {
    if (ys[static_cast<size_t>(r)] < 0) continue;
    const uint32_t* srow = src.px.data() + static_cast<size_t>(ys[static_cast<size_t>(r)]) * static_cast<size_t>(src.width);
    for (int32_t c = 0; c < w; ++c) {
      if (xs[static_cast<size_t>(c)] < 0) continue;
      size_t k = static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c);
      copy[k] = srow[xs[static_cast<size_t>(c)]] & 0xFFFFFF;
      on[k] = 1;
    }
  }
  uint32_t bk = ColorToPixel(src_bk, nullptr);
  uint32_t fg = p.Px(dest.state.text_color), bg = p.Px(dest.state.bk_color);
  for (const RECT& c : p.clip) {
    RECT r;
    if (!Intersect(c, target, &r)) continue;
    for (int32_t yy = r.top; yy < r.bottom; ++yy) {
      uint32_t* row = p.s->Row(yy);
      size_t base = static_cast<size_t>(yy - target.top) * static_cast<size_t>(w);
      for (int32_t xx = r.left; xx < r.right; ++xx) {
        size_t k = base + static_cast<size_t>(xx - target.left);
        if (!on[k]) continue;
        uint32_t s = copy[k];
        // Monochrome to colour: black takes the text colour, white the
        // background colour; colour to monochrome: the source's background
        // colour becomes white, everything else black (DIB colours go to
        // the nearer of the two).
        if (src.mono && !p.s->mono) s = s ? bg : fg;
        else if (!src.mono && p.s->mono) s = dib ? ToMono(s) : s == bk ? 0xFFFFFF : 0;
        uint32_t pat = p.brush_none ? 0 : p.PatternAt(xx, yy);
        row[xx] = (Rop3(code, pat, s, row[xx]) & 0xFFFFFF) | (row[xx] & 0xFF000000u);
      }
    }
  }
}

}  // namespace qv::gdi::detail

namespace {

// BitBlt and StretchBlt: both rectangles go through their DC's mapping, so
// a copy between DCs whose mappings differ stretches.
BOOL Blt(const char* name, HDC hdest, int x, int y, int width, int height, HDC hsrc, int src_x,
         int src_y, int src_width, int src_height, DWORD rop, bool stretch) {
  Dc* dc = FindDc(hdest);
  if (!dc) return FALSE;
  Dc* src = hsrc ? FindDc(hsrc) : nullptr;
  std::string line = std::string(name) + " " + I(x) + " " + I(y) + " " + I(width) + " " + I(height) +
                     " " + (src ? "dc" : "0") + " " + I(src_x) + " " + I(src_y);
  if (stretch) line += " " + I(src_width) + " " + I(src_height);
  Rec(*dc, line + " " + Hex(rop));
  uint32_t code = (rop >> 16) & 0xFF;
  bool uses_src = RopUsesSource(code);
  if (uses_src && !src) return FALSE;
  if (!uses_src) return PatBlt(hdest, x, y, width, height, rop);
  auto clamp = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  POINT a = ToDevice(dc->state, POINT{x, y}), b = ToDevice(dc->state, POINT{clamp(int64_t{x} + width), clamp(int64_t{y} + height)});
  POINT c = ToDevice(src->state, POINT{src_x, src_y});
  POINT d = ToDevice(src->state, POINT{clamp(int64_t{src_x} + src_width), clamp(int64_t{src_y} + src_height)});
  Surface* ss = src->surface();
  if (dc->meta) {
    if (!ss) return TRUE;
    // The source's pixels go into the metafile as a DIB.
    RECT from{std::min(c.x, d.x), std::min(c.y, d.y), std::max(c.x, d.x), std::max(c.y, d.y)};
    RECT on_src;
    if (!Intersect(from, RECT{0, 0, ss->width, ss->height}, &on_src)) return TRUE;
    Surface part;
    part.width = on_src.right - on_src.left;
    part.height = on_src.bottom - on_src.top;
    for (int32_t r = on_src.top; r < on_src.bottom; ++r)
      part.px.insert(part.px.end(), ss->Row(r) + on_src.left, ss->Row(r) + on_src.right);
    std::vector<uint8_t> dib = PackSurface24(part);
    std::vector<uint16_t> params = {static_cast<uint16_t>(rop), static_cast<uint16_t>(rop >> 16),
                                    static_cast<uint16_t>(part.height), static_cast<uint16_t>(part.width),
                                    0, 0,
                                    static_cast<uint16_t>(height), static_cast<uint16_t>(width),
                                    static_cast<uint16_t>(y), static_cast<uint16_t>(x)};
    dib.resize((dib.size() + 1) & ~size_t{1}, 0);
    for (size_t i = 0; i < dib.size(); i += 2) params.push_back(static_cast<uint16_t>(dib[i] | (dib[i + 1] << 8)));
    MetaRecordWords(*dc, 0x0B41, params);  // META_DIBSTRETCHBLT
    return TRUE;
  }
  if (!ss) return TRUE;
  // A mirrored rectangle covers the pixels from its start back to just
  // after its end, as in GDI.
  auto span = [](LONG p, LONG q, LONG* lo, LONG* hi) {
    if (q < p) {
      *lo = q + 1;
      *hi = p + 1;
    } else {
      *lo = p;
      *hi = q;
    }
  };
  RECT to, from;
  span(a.x, b.x, &to.left, &to.right);
  span(a.y, b.y, &to.top, &to.bottom);
  span(c.x, d.x, &from.left, &from.right);
  span(c.y, d.y, &from.top, &from.bottom);
  bool flip_x = (b.x < a.x) != (d.x < c.x), flip_y = (b.y < a.y) != (d.y < c.y);
  int64_t fw = int64_t{from.right} - from.left, fh = int64_t{from.bottom} - from.top;
  if (fw <= 0 || fh <= 0 || fw > INT32_MAX || fh > INT32_MAX) return TRUE;
  BlitSurface(*dc, to, *ss, from.left, from.top, static_cast<int32_t>(flip_x ? -fw : fw),
              static_cast<int32_t>(flip_y ? -fh : fh), rop, src->state.bk_color, false);
  return TRUE;
}

}  // namespace

BOOL BitBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int src_x, int src_y,
            DWORD rop) {
  return Blt("BitBlt", hdest, x, y, width, height, hsrc, src_x, src_y, width, height, rop, false);
}

BOOL StretchBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int src_x, int src_y,
                int src_width, int src_height, DWORD rop) {
  return Blt("StretchBlt", hdest, x, y, width, height, hsrc, src_x, src_y, src_width, src_height, rop, true);
}

// ---- PNG pictures ----

namespace qv::gdi {

namespace {
BOOL WritePng(const Surface* s, const std::string& path) {
  if (!s || s->width <= 0 || s->height <= 0) return FALSE;
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s->width, s->height);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(img);
    return FALSE;
  }
  cairo_surface_flush(img);
  unsigned char* data = cairo_image_surface_get_data(img);
  int stride = cairo_image_surface_get_stride(img);
  for (int32_t y = 0; y < s->height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    const uint32_t* src = s->px.data() + static_cast<size_t>(y) * static_cast<size_t>(s->width);
    for (int32_t x = 0; x < s->width; ++x) row[x] = src[x] & 0xFFFFFF;
  }
  cairo_surface_mark_dirty(img);
  cairo_status_t st = cairo_surface_write_to_png(img, path.c_str());
  cairo_surface_destroy(img);
  return st == CAIRO_STATUS_SUCCESS ? TRUE : FALSE;
}
}  // namespace

BOOL SavePng(HDC hdc, const std::string& path) {
  Dc* dc = FindDc(hdc);
  return WritePng(dc ? dc->surface() : nullptr, path);
}

BOOL SaveWindowPng(HWND window, const std::string& path) {
  Window* w = FindWindow(window);
  return WritePng(w ? &w->buffer->surface : nullptr, path);
}

std::vector<uint32_t> ReadPng(const std::string& path, int32_t* width, int32_t* height) {
  std::vector<uint32_t> out;
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
    const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(rgb);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(rgb);
    const unsigned char* data = cairo_image_surface_get_data(rgb);
    const int stride = cairo_image_surface_get_stride(rgb);
    out.reserve(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
      for (int x = 0; x < w; ++x) out.push_back(row[x] & 0xFFFFFFu);
    }
    cairo_surface_destroy(rgb);
    if (width) *width = w;
    if (height) *height = h;
  }
  cairo_surface_destroy(png);
  return out;
}

BOOL SaveBitmapPng(HBITMAP bitmap, const std::string& path) {
  auto b = SharedAs<Bitmap>(bitmap, Kind::Bitmap);
  return WritePng(b ? &b->surface : nullptr, path);
}

}  // namespace qv::gdi
