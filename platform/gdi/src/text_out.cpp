// TextOutA: a line of text at the default alignment (the start point is
// the top-left corner of the character cell), rotated by the font's
// escapement and scaled by its width; underline and strike-out bars; an
// opaque background box or none; recorded into metafiles, added to the
// path between BeginPath and EndPath, else filled onto the pixels in the
// text colour with the current raster operation.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "font_internal.h"
#include "gdi/headless.h"

namespace qv::gdi::detail {
namespace {

std::string I(long long v) { return std::to_string(v); }

// The figures of a line of text in device coordinates.
struct TextFigures {
  std::vector<PathFigure> glyphs;  // closed, non-zero winding
  std::vector<DPoint> box;         // the cell box of the whole line
};

// Walks a pen along an unrotated line, in pixels right of the start and down from the cell top,
// and sends each point through `place`, so glyphs, bars and box turn together about the start
// point.
TextFigures Layout(const RealFont& f, const DPoint& start, const std::string& text) {
  TextFigures out;
  // The escapement is in tenths of a degree: 900 gives 90 degrees, so `place(10, 0)` lands ten
  // pixels above the start and the line runs upwards.
  double a = f.lf.lfEscapement / 10.0 * M_PI / 180.0;
  double ca = std::cos(a), sa = std::sin(a);
  // Device y runs down: along the base line (cos, -sin), down (sin, cos).
  auto place = [&](double x, double down) {
    return DPoint{start.x + x * ca + down * sa, start.y - x * sa + down * ca};
  };
  double ascent = f.tm.tmAscent;
  double sx = f.sx(), sy = f.scale;
  double pen = 0;
  std::vector<OutlineContour> contours;
  for (unsigned char c : text) {
    if (GlyphContours(f, c, &contours)) {
      for (const OutlineContour& k : contours) {
        PathFigure fig;
        fig.closed = true;
        // Font y grows upwards from the base line, so it is subtracted from the ascent to give a
        // distance down from the cell top.
        auto add = [&](const FT_Vector& v) { fig.pts.push_back(place(pen + v.x * sx, ascent - v.y * sy)); };
        FT_Vector cur = k.start;
        add(cur);
        for (const OutlineRecord& r : k.records) {
          if (r.type == TT_PRIM_LINE) {
            for (const FT_Vector& p : r.points) add(cur = p);
            continue;
          }
          size_t m = r.points.size();
          // In a curve record every point but the last is a control point, and between two
          // neighbouring controls the curve passes through their midpoint. Points A, B, C thus
          // give two quadratics: `cur`-A-mid(A,B), then mid(A,B)-B-C.
          for (size_t j = 0; j + 1 < m; ++j) {
            FT_Vector ctl = r.points[j];
            FT_Vector end = j + 2 == m ? r.points[j + 1]
                                       : FT_Vector{(r.points[j].x + r.points[j + 1].x) / 2,
                                                   (r.points[j].y + r.points[j + 1].y) / 2};
            // Each quadratic becomes eight chords. Counting starts at 1 because `cur` is already
            // in the figure; at 8 the weight `w` is 0 and the chord ends exactly on `end`.
            for (int t = 1; t <= 8; ++t) {
              double u = t / 8.0, w = 1 - u;
              FT_Vector q{static_cast<FT_Pos>(w * w * cur.x + 2 * u * w * ctl.x + u * u * end.x),
                          static_cast<FT_Pos>(w * w * cur.y + 2 * u * w * ctl.y + u * u * end.y)};
              fig.pts.push_back(place(pen + q.x * sx, ascent - q.y * sy));
            }
            cur = end;
          }
        }
        out.glyphs.push_back(std::move(fig));
      }
    }
    // The pen moves on even when a character yields no contours, so such characters still take up
    // room. After the loop `pen` is the line's full width, which the bars and the box use.
    pen += Advance(f, c);
  }
  auto bar = [&](double top, double height) {
    PathFigure fig;
    fig.closed = true;
    fig.pts = {place(0, top), place(0, top + height), place(pen, top + height), place(pen, top)};
    out.glyphs.push_back(std::move(fig));
  };
  if (f.lf.lfUnderline) {
    // At least one pixel thick, so a small font keeps its bar: 0.3 rounds to 0 and is raised to 1.
    double size = std::max(1.0, std::round(f.underline_size * sy));
    bar(ascent - std::round(f.underline_position * sy), size);
  }
  if (f.lf.lfStrikeOut) {
    double size = std::max(1.0, std::round(f.strikeout_size * sy));
    bar(ascent - std::round(f.strikeout_position * sy), size);
  }
  out.box = {place(0, 0), place(0, f.tm.tmHeight), place(pen, f.tm.tmHeight), place(pen, 0)};
  return out;
}

// `rop - 1` is a four-bit truth table: bit 3 covers source and destination both set, bit 2 source
// only, bit 1 destination only, bit 0 neither. R2_XORPEN is 7, giving 0110, so a bit is set where
// exactly one of the two is. The destination's top byte is kept.
uint32_t Rop(int rop, uint32_t src, uint32_t d) {
  unsigned t = static_cast<unsigned>(rop - 1) & 15;
  uint32_t pd = t & 8 ? ~0u : 0, pnd = t & 4 ? ~0u : 0, npd = t & 2 ? ~0u : 0, npnd = t & 1 ? ~0u : 0;
  uint32_t r = (src & d & pd) | (src & ~d & pnd) | (~src & d & npd) | (~src & ~d & npnd);
  return (r & 0xFFFFFF) | (d & 0xFF000000u);
}

// Fills the figures (non-zero winding) onto the DC's pixels with a colour.
void Fill(Dc& dc, const std::vector<PathFigure>& figs, COLORREF colour, int rop) {
  Surface* s = dc.surface();
  if (!s || figs.empty()) return;
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  for (const PathFigure& f : figs)
    for (const DPoint& p : f.pts) {
      l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
    }
  std::vector<RECT> clip = EffectiveClip(dc);
  RECT box = Bounds(clip);
  int32_t x0 = std::max<int32_t>(box.left, static_cast<int32_t>(std::floor(std::max(l, -1e9))) - 1);
  int32_t y0 = std::max<int32_t>(box.top, static_cast<int32_t>(std::floor(std::max(t, -1e9))) - 1);
  int32_t x1 = std::min<int32_t>(box.right, static_cast<int32_t>(std::ceil(std::min(r, 1e9))) + 1);
  int32_t y1 = std::min<int32_t>(box.bottom, static_cast<int32_t>(std::ceil(std::min(b, 1e9))) + 1);
  if (x0 >= x1 || y0 >= y1) return;
  // The shape is first drawn as a one-bit mask, without antialiasing, because the raster operation
  // is bitwise and needs a plain in-or-out answer for each pixel.
  cairo_surface_t* a1 = cairo_image_surface_create(CAIRO_FORMAT_A1, x1 - x0, y1 - y0);
  if (cairo_surface_status(a1) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(a1);
    return;
  }
  cairo_t* cr = cairo_create(a1);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // Moves device point (x0, y0) to the mask's origin, so the loops below index the mask with `y -
  // y0` and `x - x0`.
  cairo_translate(cr, -x0, -y0);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  for (const PathFigure& f : figs) {
    if (f.pts.empty()) continue;
    cairo_move_to(cr, f.pts[0].x, f.pts[0].y);
    for (size_t i = 1; i < f.pts.size(); ++i) cairo_line_to(cr, f.pts[i].x, f.pts[i].y);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
  cairo_destroy(cr);
  // Cairo requires a flush before the pixel memory is read directly.
  cairo_surface_flush(a1);
  const unsigned char* data = cairo_image_surface_get_data(a1);
  int stride = cairo_image_surface_get_stride(a1);
  uint32_t px = DcColorToPixel(dc, colour);
  if (s->mono) px = ToMono(px);
  for (int32_t y = y0; y < y1; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y - y0) * stride);
    for (int32_t x = x0; x < x1; ++x) {
      int32_t k = x - x0;
      if (!((row[k >> 5] >> (k & 31)) & 1)) continue;
      bool in = false;
      // The mask covers only the bounds of the clip, so each pixel is tested against the
      // rectangles themselves. The flag lets overlapping rectangles apply the operation once; a
      // second XOR would undo the first.
      for (const RECT& c : clip)
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) in = true;
      if (!in) continue;
      uint32_t& d = s->Row(y)[x];
      d = Rop(rop, px, d);
    }
  }
  cairo_surface_destroy(a1);
}

}  // namespace
}  // namespace qv::gdi::detail

using namespace qv::gdi::detail;

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  // A null pointer is accepted only with a length of zero.
  if (length < 0 || (length > 0 && !text)) return FALSE;
  std::string t(text ? text : "", static_cast<size_t>(length));
  Rec(*dc, "TextOut " + I(x) + " " + I(y) + " " + t);
  // A metafile DC only records the call: no font is looked up and no pixel or path is touched.
  if (dc->meta) {
    std::vector<uint16_t> p = {static_cast<uint16_t>(std::min<size_t>(t.size(), 32767))};
    std::string m = t.substr(0, std::min<size_t>(t.size(), 32767));
    // Characters are packed two to a word, low byte first, so an odd count gets a zero byte. "ABC"
    // becomes 3, 0x4241, 0x0043; the count word excludes the padding.
    if (m.size() & 1) m.push_back('\0');
    for (size_t i = 0; i < m.size(); i += 2)
      p.push_back(static_cast<uint16_t>(static_cast<uint8_t>(m[i]) | (static_cast<uint8_t>(m[i + 1]) << 8)));
    // Coordinates outside 16 bits saturate instead of wrapping: 40000 is stored as 32767.
    auto w = [](int v) { return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767))); };
    p.push_back(w(y));
    p.push_back(w(x));
    MetaRecordWords(*dc, 0x0521, p);
    return TRUE;
  }
  const RealFont* f = DcFont(*dc);
  if (!f || t.empty()) return TRUE;
  // Only the start point goes through the DC's transform here; `Layout` takes its sizes from the
  // font.
  POINT d = ToDevice(dc->state, POINT{x, y});
  TextFigures figs = Layout(*f, DPoint{static_cast<double>(d.x), static_cast<double>(d.y)}, t);
  // Glyphs and bars join the path, but the background box does not, and nothing is painted yet.
  if (dc->in_path) {
    for (PathFigure& g : figs.glyphs) dc->path.push_back(std::move(g));
    return TRUE;
  }
  // The box must go down before the text or it would cover it. It uses R2_COPYPEN whatever the
  // DC's raster operation, which applies to the text alone.
  if (dc->state.bk_mode == OPAQUE) {
    PathFigure box;
    box.pts = figs.box;
    box.closed = true;
    Fill(*dc, {box}, dc->state.bk_color, R2_COPYPEN);
  }
  Fill(*dc, figs.glyphs, dc->state.text_color, dc->state.rop2);
  return TRUE;
}
