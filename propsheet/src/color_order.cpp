// The colour order of the colour picker: RGB_to_HSV, HSV_to_RGB and
// CompareHSVforRGBs (by hue, then value, then saturation).
#include <algorithm>
#include <cmath>

#include "propsheet/propsheet.h"

namespace {
// Converts colours between RGB and HSV, with all parts as reals from 0 to 1, and orders packed
// colours by the result. CompareHSVforRGBs takes red from the lowest byte, converts both colours
// with RGB_to_HSV and compares the parts exactly, without a tolerance. Null output pointers are
// skipped in both conversions.
double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
}  // namespace

ATTRSHEET_API void RGB_to_HSV(double r, double g, double b, double* h, double* s, double* v) {
  double hue = 0, sat = 0;
  const double top = Clamp01(std::max({r, g, b}));
  const double low = Clamp01(std::min({r, g, b}));
  const double d = top - low;
  if (d > 0) {
    const double rr = Clamp01((top - r) / d), gg = Clamp01((top - g) / d), bb = Clamp01((top - b) / d);
    // Exact compares: the first that holds picks the sector.
    if (top == r) hue = low == g ? 5 + bb : 1 - gg;
    else if (top == g) hue = low == b ? 1 + rr : 3 - bb;
    else hue = low == r ? 3 + gg : 5 - rr;
    hue /= 6;
    sat = std::min(d / top, 1.0);
  }
  if (h) *h = hue;
  if (s) *s = sat;
  if (v) *v = top;
}

ATTRSHEET_API void HSV_to_RGB(double h, double s, double v, double* r, double* g, double* b) {
  double p = (1 - s) * v;
  double rr = 0, gg = 0, bb = 0;
  if (v > 0) {
    v = std::min(v, 1.0);
    p = Clamp01(p);
    // Hue 0.5 with s = v = 1 gives i = 3, f = 0, p = 0 and q = 1: cyan.
    const double i = std::floor(6 * h);
    const double f = (6 * h - i) * v * s;
    const double t = Clamp01(p + f);
    double q = v - f;
    if (q < 0 || q > 1) q = 0;
    // Outside 1 to 5 (NaN too) the first sector's formula applies.
    const int sector = i >= 1 && i <= 5 ? static_cast<int>(i) : 0;
    switch (sector) {
      case 1: rr = q, gg = v, bb = p; break;
      case 2: rr = p, gg = v, bb = t; break;
      case 3: rr = p, gg = q, bb = v; break;
      case 4: rr = t, gg = p, bb = v; break;
      case 5: rr = v, gg = p, bb = q; break;
      default: rr = v, gg = t, bb = p; break;
    }
  }
  if (r) *r = rr;
  if (g) *g = gg;
  if (b) *b = bb;
}

ATTRSHEET_API int32_t CompareHSVforRGBs(uint32_t a, uint32_t b) {
  // A value with a non-zero top byte sorts as black; ties between such values fall back to the raw
  // numbers.
  const uint32_t ca = (a >> 24) ? 0 : a, cb = (b >> 24) ? 0 : b;
  if (ca == cb) return a < b ? -1 : (a > b ? 1 : 0);
  double ha, sa, va, hb, sb, vb;
  RGB_to_HSV((ca & 0xFF) / 255.0, ((ca >> 8) & 0xFF) / 255.0, ((ca >> 16) & 0xFF) / 255.0, &ha, &sa, &va);
  RGB_to_HSV((cb & 0xFF) / 255.0, ((cb >> 8) & 0xFF) / 255.0, ((cb >> 16) & 0xFF) / 255.0, &hb, &sb, &vb);
  if (ha != hb) return ha < hb ? -1 : 1;
  if (va != vb) return va < vb ? -1 : 1;
  if (sa != sb) return sa < sb ? -1 : 1;
  return 0;
}
