// The 2.x conversion of dimensions: linear (horizontal, vertical,
// aligned), angular, radial, diameter and leader dimensions become graphics
// of the dimension kinds with their defining vertices and the properties
// the 2.x body gives (arrows, colours, offsets, rounding, text placement
// and size).
#include <algorithm>
#include <cmath>

#include "old_import.h"

namespace qvwold {

namespace {

// Property numbers of the dimension kinds.
constexpr int32_t kDimAsz = 2, kDimBlk1 = 4, kDimBlk2 = 5, kDimClrt = 8, kDimExo = 11, kDimScale = 13,
                  kDimSe1 = 16, kDimSe2 = 17, kDimTad = 20, kDimTih = 22, kDimToh = 27, kDimTvp = 30,
                  kDimTxt = 31, kDimRnd = 36, kDimAun = 39;

// The first vertex of a linear dimension lacks the bits 0x40 and 0x80 that the other vertices
// have.
constexpr uint32_t kFirstLinearFlags = 0x32;
constexpr uint32_t kDimensionFlags = 0xF2;

// Types 2 and 3 share one arrow, and every type above 3 falls back to 1.
uint16_t Arrow(uint8_t type) {
  if (type == 0) return 5;
  if (type == 1) return 6;
  if (type <= 3) return 7;
  return 1;
}

}  // namespace

// A true return may also mean that the dimension was left out; false ends the import. The order of
// the vertices in v is what tells the dimension kind each point's role, so it must not change.
bool Import::MakeDimension(const DimensionData& d) {
  const char* name = nullptr;
  switch (d.kind) {
    case kDimLinearH:
    case kDimLinearV:
    case kDimAligned: name = "QVW25DimLin"; break;
    case kDimAngular: name = "QVW25DimAng"; break;
    case kDimRadial: name = "QVW25DimRad"; break;
    case kDimDiameter: name = "QVW25DimDia"; break;
    case kDimLeader: name = "QVW25DimLead"; break;
    default: return true;
  }
  const int32_t method = app_ ? RegenMethodFromName(app_, name) : 0;
  // Without the dimension kinds no dimension can be made.
  if (!method) return true;
  Pt p[5];
  for (int i = 0; i < 5; ++i) p[i] = Convert(d.p[i]);
  std::vector<Pt> v;
  const bool linear = d.kind == kDimLinearH || d.kind == kDimLinearV || d.kind == kDimAligned;
  switch (d.kind) {
    case kDimLinearH:
    case kDimLinearV:
    case kDimAligned: {
      // (nx, ny) is the unit normal of the measured direction. An aligned dimension from (0,0) to
      // (3,4) has length 5 and the normal (-0.8, 0.6), so its first vertex is (-0.6, -0.8), one
      // unit back along the line.
      double nx = 0, ny = 1;
      if (d.kind == kDimLinearV) nx = 1, ny = 0;
      if (d.kind == kDimAligned) {
        const double dx = p[1].x - p[0].x, dy = p[1].y - p[0].y, len = std::hypot(dx, dy);
        // Coinciding points give no direction to divide by. The error is noted, but the rest of
        // the drawing is still read.
        if (!(len > 0) || !std::isfinite(len)) {
          errors_ |= kErrorGeometry;
          return true;
        }
        nx = -dy / len;
        ny = dx / len;
      }
      v = {{p[0].x - ny, p[0].y + nx}, p[0], p[1], p[2], p[2], p[2]};
      break;
    }
    case kDimAngular: v = {p[0], p[3], p[4], p[2], p[2], p[2]}; break;
    case kDimRadial: v = {p[1], p[0], p[2], p[2], p[2]}; break;
    case kDimDiameter:
      // The first vertex is the midpoint of the two given points, for instance (2,0) for (0,0) and
      // (4,0).
      v = {{(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2}, p[1], p[2], p[0], p[0]};
      break;
    // Only leaders arrive here, since the first switch has already returned for unknown kinds.
    default: v = {p[1], p[1], p[0], p[1]}; break;
  }
  GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!g) {
    errors_ |= kErrorOutOfMemory;
    return false;
  }
  for (size_t i = 0; i < v.size(); ++i)
    if (!AddVertex(g, v[i], false, linear && i == 0 ? kFirstLinearFlags : kDimensionFlags, true)) {
      GraphicDispose(&g);
      return false;
    }
  GraphicSetRegenMethod(g, method);
  if (!Place(g)) return false;
  AddPending(g, d.head, true, false);

  const bool around = d.kind == kDimRadial || d.kind == kDimDiameter;
  const uint32_t text_colour = static_cast<uint32_t>(d.style.colour);
  SetProperty(g, method, kDimClrt, VT_UI4, &text_colour);
  const double offset = Length(d.extension_offset), scale = 1.0;
  SetProperty(g, method, kDimExo, VT_R8, &offset);
  SetProperty(g, method, kDimScale, VT_R8, &scale);
  // The height stays zero without a style; the text size is then not set, and the arrow size below
  // uses its fixed factor.
  double height = 0;
  if (d.style.present) {
    // Any nonzero height mode selects the points formula here, while MakeText does so only for
    // mode 1.
    height = TextHeight(d.style, d.style.height_mode != 0);
    SetProperty(g, method, kDimTxt, VT_R8, &height);
  }
  const uint16_t arrow = Arrow(d.arrow), zero = 0, one = 1;
  SetProperty(g, method, kDimBlk1, VT_UI2, &arrow);
  SetProperty(g, method, kDimBlk2, VT_UI2, &arrow);
  SetProperty(g, method, kDimTad, VT_UI2, &zero);
  SetProperty(g, method, kDimTih, VT_UI2, around ? &one : &zero);
  SetProperty(g, method, kDimToh, VT_UI2, around ? &one : &zero);
  // Precisions beyond 20 places either way round to nothing useful.
  const int32_t places = std::clamp<int32_t>(d.precision, -20, 20);
  // A precision of 2 rounds to 0.01, 0 to whole units and -1 to tens.
  const double round = std::pow(0.1, places);
  SetProperty(g, method, kDimRnd, VT_R8, &round);
  SetProperty(g, method, kDimAun, VT_UI2, &zero);
  const double tvp = d.text_position == 2 ? 0.65 : d.text_position == 0 ? -0.65 : 0.0;
  SetProperty(g, method, kDimTvp, VT_R8, &tvp);
  // With a factor of 2, a text height of 0.25 gives an arrow of 0.25; without a height it is 0.3.
  const double asz = height != 0 ? d.arrow_factor * height * 0.5 : d.arrow_factor * 0.15;
  SetProperty(g, method, kDimAsz, VT_R8, &asz);
  const uint16_t se1 = d.suppress1, se2 = d.suppress2;
  SetProperty(g, method, kDimSe1, VT_UI2, &se1);
  SetProperty(g, method, kDimSe2, VT_UI2, &se2);
  // The graphic is marked dirty only after the last property, so that it is regenerated with all
  // of them.
  GraphicSetDirty(g, 1);
  GraphicSetExtentsDirty(g, 1);
  return true;
}

}  // namespace qvwold
