// Glyph outlines: the contours of a TrueType glyph from its unscaled
// points, grouped into line and quadratic-spline records the way GDI's
// native outline format groups them, and GetGlyphOutlineA over them.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "font_internal.h"

namespace qv::gdi::detail {

// Turns glyphs into GDI's native outline data in two stages. The first loads a glyph unscaled and
// regroups its FreeType points, contour by contour, into line and spline records that end on the
// start point. The second, GetGlyphOutlineA, scales those points, applies the caller's matrix,
// converts them to 16.16 fixed point and packs them into bytes. Coordinates stay in font units
// until that last stage. The glyph is read from the face's shared slot, so no other load may come
// between loading and reading. On false, the list may already hold earlier contours.
bool GlyphContours(const RealFont& f, unsigned char c, std::vector<OutlineContour>* out) {
  out->clear();
  if (!f.truetype || !LoadUnscaled(f, GlyphOf(f, c))) return false;
  FT_GlyphSlot slot = f.face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return slot->outline.n_contours == 0;
  const FT_Outline& o = slot->outline;
  int first = 0;
  for (int k = 0; k < o.n_contours; ++k) {
    int last = o.contours[k];
    // Also rejects an empty contour, so n is at least 1 and the modulo below never divides by
    // zero.
    if (last < first || last >= o.n_points) return false;
    int n = last - first + 1;
    auto on = [&](int i) { return (FT_CURVE_TAG(o.tags[first + i]) == FT_CURVE_TAG_ON); };
    // Below, a point that is not on the curve is taken as a quadratic control point, so cubic ones
    // must be ruled out first.
    for (int i = 0; i < n; ++i)
      if (FT_CURVE_TAG(o.tags[first + i]) == FT_CURVE_TAG_CUBIC) return false;
    auto pt = [&](int i) { return o.points[first + ((i % n) + n) % n]; };
    OutlineContour contour;
    // The start: the first on-curve point, or the midpoint of the first
    // two off-curve points.
    int s = -1;
    for (int i = 0; i < n && s < 0; ++i)
      if (on(i)) s = i;
    std::vector<std::pair<FT_Vector, bool>> seq;
    if (s >= 0) {
      contour.start = pt(s);
      for (int i = 1; i <= n; ++i) seq.push_back({pt(s + i), on((s + i) % n)});
    } else {
      FT_Vector a = pt(0), b = pt(1 % n);
      contour.start = FT_Vector{(a.x + b.x) / 2, (a.y + b.y) / 2};
      // Begins at point 1 because the start lies between points 0 and 1; three off-curve points
      // give one spline of p1, p2, p0 and the start.
      for (int i = 1; i <= n; ++i) seq.push_back({pt(i), false});
      seq.push_back({contour.start, true});
    }
    bool open_spline = false;
    // An off-curve point opens or extends a spline and the next on-curve point closes it; other
    // on-curve points join the current line record. Points on, on, off, on give a line to p1, a
    // spline p2 p3 and a line back to p0.
    for (const auto& [p, is_on] : seq) {
      auto& recs = contour.records;
      if (is_on) {
        if (open_spline) {
          recs.back().points.push_back(p);
          open_spline = false;
        } else if (!recs.empty() && recs.back().type == TT_PRIM_LINE) {
          recs.back().points.push_back(p);
        } else {
          recs.push_back({TT_PRIM_LINE, {p}});
        }
      } else {
        if (open_spline) {
          recs.back().points.push_back(p);
        } else {
          recs.push_back({TT_PRIM_QSPLINE, {p}});
          open_spline = true;
        }
      }
    }
    out->push_back(std::move(contour));
    first = last + 1;
  }
  return true;
}

}  // namespace qv::gdi::detail

using namespace qv::gdi::detail;

namespace {

double FixedValue(const FIXED& f) { return f.value + f.fract / 65536.0; }

FIXED ToFixed(double v) {
  // Rounding down keeps the fraction non-negative: -1.25 becomes value -2 and fract 49152.
  double w = std::floor(v);
  long long frac = std::llround((v - w) * 65536.0);
  // A fraction just below 1 can round up to 65536, which does not fit a WORD, so it carries into
  // the whole part.
  if (frac >= 65536) {
    frac -= 65536;
    w += 1;
  }
  FIXED f;
  f.value = static_cast<SHORT>(std::clamp(w, -32768.0, 32767.0));
  f.fract = static_cast<WORD>(frac);
  return f;
}

// Scales font units to device units first, then applies the matrix, with m21 and m12 mixing the
// axes.
struct Mapper {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, sx = 1, sy = 1;
  POINTFX operator()(const FT_Vector& v) const {
    double x = v.x * sx, y = v.y * sy;
    return POINTFX{ToFixed(x * m11 + y * m21), ToFixed(x * m12 + y * m22)};
  }
};

}  // namespace

DWORD GetGlyphOutlineA(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size,
                       void* buffer, const MAT2* transform) {
  const RealFont* f = DcFont(dc);
  if (!f || !transform || !metrics || character > 0xFF) return GDI_ERROR;
  if (format != GGO_METRICS && format != GGO_NATIVE) return GDI_ERROR;
  auto c = static_cast<unsigned char>(character);
  const FT_Glyph_Metrics* unscaled = UnscaledMetrics(*f, c);
  if (!unscaled) return GDI_ERROR;
  Mapper map;
  map.m11 = FixedValue(transform->eM11);
  map.m12 = FixedValue(transform->eM12);
  map.m21 = FixedValue(transform->eM21);
  map.m22 = FixedValue(transform->eM22);
  map.sx = f->sx();
  map.sy = f->scale;
  const FT_Glyph_Metrics& gm = *unscaled;
  GLYPHMETRICS m{};
  // Rounded up, and at least 1 even for a glyph with no ink: a scaled width of 12.5 gives 13.
  m.gmBlackBoxX = static_cast<UINT>(std::max<long>(1, std::lround(std::ceil(gm.width * map.sx))));
  m.gmBlackBoxY = static_cast<UINT>(std::max<long>(1, std::lround(std::ceil(gm.height * map.sy))));
  m.gmptGlyphOrigin = POINT{static_cast<LONG>(std::lround(gm.horiBearingX * map.sx)),
                            static_cast<LONG>(std::lround(gm.horiBearingY * map.sy))};
  m.gmCellIncX = static_cast<SHORT>(std::lround(gm.horiAdvance * map.sx));
  m.gmCellIncY = 0;
  *metrics = m;
  // The metrics are already stored, so a native request fills them too, even if it fails later.
  if (format == GGO_METRICS) return 0;
  std::vector<OutlineContour> contours;
  if (!GlyphContours(*f, c, &contours)) return GDI_ERROR;
  std::vector<uint8_t> bytes;
  for (const OutlineContour& k : contours) {
    size_t head = bytes.size();
    // Space is held for the header, which is written last because its byte count is known only
    // after the records. It is addressed by offset, since growing the vector can move the data.
    bytes.resize(head + sizeof(TTPOLYGONHEADER));
    for (const OutlineRecord& r : k.records) {
      size_t at = bytes.size();
      // Four bytes hold type and count, then 8 per point, so a two-point spline takes 20 bytes.
      bytes.resize(at + 4 + r.points.size() * sizeof(POINTFX));
      WORD type = static_cast<WORD>(r.type), count = static_cast<WORD>(r.points.size());
      std::memcpy(&bytes[at], &type, 2);
      std::memcpy(&bytes[at + 2], &count, 2);
      for (size_t i = 0; i < r.points.size(); ++i) {
        POINTFX p = map(r.points[i]);
        std::memcpy(&bytes[at + 4 + i * sizeof(POINTFX)], &p, sizeof p);
      }
    }
    TTPOLYGONHEADER h{static_cast<DWORD>(bytes.size() - head), TT_POLYGON_TYPE, map(k.start)};
    std::memcpy(&bytes[head], &h, sizeof h);
  }
  // Without a buffer the call is a size query; a buffer that is too small fails with nothing
  // copied.
  if (!buffer || size == 0) return static_cast<DWORD>(bytes.size());
  if (size < bytes.size()) return GDI_ERROR;
  std::memcpy(buffer, bytes.data(), bytes.size());
  return static_cast<DWORD>(bytes.size());
}
