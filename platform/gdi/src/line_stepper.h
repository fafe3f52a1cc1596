// The walker of one-pixel lines.  A line from a to b covers, for k = 0 ..
// n - 1 (n the larger of |dx| and |dy|, so b itself is left out), the pixel
// whose major coordinate is k steps from a's and whose minor coordinate is
// k * minor / n rounded to the nearest pixel, halves away from the start.
// CutLine cuts the line to a box once, with exact integer arithmetic, and
// works out the error term at the first pixel inside; the walk is then one
// addition and one comparison per pixel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gdi/gdi.h"

namespace qv::gdi::detail {

struct LineSteps {
  int64_t n = 0;      // pixels of the whole line (its end left out)
  int64_t first = 0;  // index along the line of the first pixel walked
  int64_t count = 0;  // pixels walked; 0 when the line misses the box
  int32_t x = 0, y = 0;              // the first pixel walked
  int32_t major_x = 0, major_y = 0;  // one step along the line's long axis
  int32_t minor_x = 0, minor_y = 0;  // the step across it when the error carries
  uint64_t error = 0, add = 0, limit = 1;  // error in [0, limit); add per pixel
};

// The general case of CutLine: a line with an end outside the box.
bool CutLineAtBox(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const RECT& box, LineSteps* out);

// Sets up the walk of the pixels of the line from (x0, y0) to (x1, y1) that
// lie in the box (left and top inside, right and bottom outside).  *out
// always gets the line's length n; false when no pixel is in the box.
inline bool CutLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const RECT& box,
                    LineSteps* out) {
  if (x0 < box.left || x0 >= box.right || x1 < box.left || x1 >= box.right || y0 < box.top ||
      y0 >= box.bottom || y1 < box.top || y1 >= box.bottom)
    return CutLineAtBox(x0, y0, x1, y1, box, out);
  // Both ends in the box: every pixel is, the walk starts at the start.
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xmajor = adx >= ady;
  const int64_t n = xmajor ? adx : ady;
  const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  out->n = n;
  out->first = 0;
  out->count = n;
  out->x = static_cast<int32_t>(x0);
  out->y = static_cast<int32_t>(y0);
  out->major_x = xmajor ? sx : 0;
  out->major_y = xmajor ? 0 : sy;
  out->minor_x = xmajor ? 0 : sx;
  out->minor_y = xmajor ? sy : 0;
  out->error = static_cast<uint64_t>(n);
  out->add = 2 * static_cast<uint64_t>(xmajor ? ady : adx);
  out->limit = 2 * static_cast<uint64_t>(n);
  return n > 0;
}

// Calls plot(x, y, k) for every pixel of the walk, k its index along the line.
template <class F>
void WalkSteps(const LineSteps& s, F&& plot) {
  int64_t x = s.x, y = s.y;
  uint64_t e = s.error;
  for (int64_t i = 0; i < s.count; ++i) {
    plot(x, y, s.first + i);
    x += s.major_x;
    y += s.major_y;
    e += s.add;
    if (e >= s.limit) {
      e -= s.limit;
      x += s.minor_x;
      y += s.minor_y;
    }
  }
}

// Calls set(pixel) for every pixel of the walk in a buffer of `width`
// pixels a row (the walk lies inside it).
template <class F>
void WalkPixels(const LineSteps& s, uint32_t* px, int32_t width, F&& set) {
  const ptrdiff_t w = width;
  ptrdiff_t at = static_cast<ptrdiff_t>(s.y) * w + s.x;
  const ptrdiff_t major = s.major_y * w + s.major_x, minor = s.minor_y * w + s.minor_x;
  uint64_t e = s.error;
  const uint64_t add = s.add, limit = s.limit;
  for (int64_t i = s.count; i > 0; --i) {
    set(px[at]);
    at += major;
    e += add;
    if (e >= limit) {
      e -= limit;
      at += minor;
    }
  }
}

}  // namespace qv::gdi::detail
