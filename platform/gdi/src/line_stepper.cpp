// Cutting a one-pixel line to a box: the range of pixel indexes whose major
// coordinate lies in the box, narrowed to those whose minor coordinate does
// too, and the error term at the first of them.  Coordinates are 32-bit,
// so products of two of them need 128 bits; those divisions run once per
// line and only for lines that leave the box.
#include "line_stepper.h"

#include <algorithm>

namespace qv::gdi::detail {

namespace {

using Wide = __int128;

// Rounding divisions by a positive divisor.
Wide FloorDiv(Wide a, Wide b) {
  Wide q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}
Wide CeilDiv(Wide a, Wide b) { return -FloorDiv(-a, b); }

int64_t Clamp64(Wide v) {
  if (v > INT64_MAX) return INT64_MAX;
  if (v < INT64_MIN) return INT64_MIN;
  return static_cast<int64_t>(v);
}

}  // namespace

bool CutLineAtBox(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const RECT& box,
                  LineSteps* out) {
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const int64_t n = std::max(adx, ady);
  out->n = n;
  out->count = 0;
  if (n == 0) return false;
  const bool xmajor = adx >= ady;
  const int64_t a = xmajor ? ady : adx;  // the minor distance, 0 <= a <= n
  const int64_t major0 = xmajor ? x0 : y0, minor0 = xmajor ? y0 : x0;
  const int64_t step = (xmajor ? dx : dy) < 0 ? -1 : 1;
  const int64_t minor_step = (xmajor ? dy : dx) < 0 ? -1 : 1;
  // Pixels whose major coordinate is in the box.
  const int64_t lo = xmajor ? box.left : box.top;
  const int64_t hi = int64_t{xmajor ? box.right : box.bottom} - 1;
  int64_t kmin = step > 0 ? lo - major0 : major0 - hi;
  int64_t kmax = step > 0 ? hi - major0 : major0 - lo;
  kmin = std::max<int64_t>(kmin, 0);
  kmax = std::min<int64_t>(kmax, n - 1);
  if (kmin > kmax) return false;
  // The minor offset of pixel k is off(k) = floor((2 k a + n) / 2n), rising
  // with k from 0 to at most a; keep the k whose minor coordinate is in the
  // box, unless the whole line is.
  const int64_t mlo = xmajor ? box.top : box.left;
  const int64_t mhi = int64_t{xmajor ? box.bottom : box.right} - 1;
  const int64_t minor1 = minor0 + minor_step * a;
  if (std::min(minor0, minor1) < mlo || std::max(minor0, minor1) > mhi) {
    const int64_t low = minor_step > 0 ? mlo - minor0 : minor0 - mhi;   // off(k) >= low
    const int64_t high = minor_step > 0 ? mhi - minor0 : minor0 - mlo;  // off(k) <= high
    if (high < 0 || low > a) return false;
    if (a > 0) {
      // off(k) >= low  <=>  k >= (2 n low - n) / 2a;
      // off(k) <= high <=>  k <  (2 n (high + 1) - n) / 2a.
      if (low > 0) kmin = std::max(kmin, Clamp64(CeilDiv(Wide{2} * n * low - n, Wide{2} * a)));
      if (high < a)
        kmax = std::min(kmax, Clamp64(CeilDiv(Wide{2} * n * (high + 1) - n, Wide{2} * a) - 1));
    }
    if (kmin > kmax) return false;
  }
  // The error term at kmin.
  int64_t off;
  uint64_t error;
  if (kmin == 0) {
    off = 0;
    error = static_cast<uint64_t>(n);
  } else if (n < (int64_t{1} << 31)) {
    const uint64_t num =
        2 * static_cast<uint64_t>(kmin) * static_cast<uint64_t>(a) + static_cast<uint64_t>(n);
    off = static_cast<int64_t>(num / (2 * static_cast<uint64_t>(n)));
    error = num % (2 * static_cast<uint64_t>(n));
  } else {
    const Wide num = Wide{2} * kmin * a + n;
    off = static_cast<int64_t>(num / (Wide{2} * n));
    error = static_cast<uint64_t>(num % (Wide{2} * n));
  }
  const int64_t major = major0 + step * kmin, minor = minor0 + minor_step * off;
  out->first = kmin;
  out->count = kmax - kmin + 1;
  out->x = static_cast<int32_t>(xmajor ? major : minor);
  out->y = static_cast<int32_t>(xmajor ? minor : major);
  out->major_x = xmajor ? static_cast<int32_t>(step) : 0;
  out->major_y = xmajor ? 0 : static_cast<int32_t>(step);
  out->minor_x = xmajor ? 0 : static_cast<int32_t>(minor_step);
  out->minor_y = xmajor ? static_cast<int32_t>(minor_step) : 0;
  out->error = error;
  out->add = 2 * static_cast<uint64_t>(a);
  out->limit = 2 * static_cast<uint64_t>(n);
  return true;
}

}  // namespace qv::gdi::detail
