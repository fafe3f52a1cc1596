// Arrowheads, extension lines, the vertex runs and marks of generated
// children, and the angular helpers of the dimension kinds.
#include <cmath>
#include <vector>

#include "dim_helpers.h"

namespace qv::rulegen {
namespace {

constexpr double kHalfRoot2 = 0.70710678118654752440;

// The third argument is the mask of flags to touch, so a bit in neither `set` nor `clear` keeps
// its value, and a bit in both ends up set.
void Flags(VertexRecord* v, uint32_t set, uint32_t clear) { prVertexSetSomeFlags(v, set, set | clear); }

void Put(VertexRecord* v, DimPoint p) { VertexSet(v, p.x, p.y, p.z); }

}  // namespace

double DimLength(DimPoint a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
double DimDot(DimPoint a, DimPoint b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
DimPoint DimPointOf(const VertexRecord* v) {
  return v ? DimPoint{VertexGetX(v), VertexGetY(v), VertexGetZ(v)} : DimPoint{};
}
bool DimFinite(DimPoint p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Brings the graphic to `count` vertices, all at one point with the pen up; callers then move them
// into shape. With a count of 1 it reduces an arrowhead to a bare point. The result is the number
// of vertices really there, which is lower than `count` if one could not be made or added.
int32_t DimSetVertexRun(GraphicRecord* graphic, int32_t count, DimPoint at) {
  if (!graphic) return 0;
  if (count < 0) count = 0;
  DimTrimVertices(graphic, count);
  int32_t have = GraphicVertexCount(graphic, 0, 0xFFFF);
  if (have < count) {
    VertexRecord* copy = VertexNewEx(at.x, at.y, at.z);
    if (!copy) return have;
    for (; have < count; ++have)
      if (!GraphicVertexAdd(graphic, copy)) break;
    VertexDispose(&copy);
  }
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(graphic, &it, 0, 0xFFFF); v; v = GraphicVertexNext(graphic, &it, 0, 0xFFFF)) {
    Put(v, at);
    Flags(v, kMark10 | kMark20, kPenDown | kHandle | kMark80);
  }
  return have;
}

// Surplus vertices go from the front, so those left are the last `count`. Vertex pointers taken
// before the call may be stale after it.
void DimTrimVertices(GraphicRecord* graphic, int32_t count) {
  if (!graphic) return;
  if (count < 0) count = 0;
  for (int32_t n = GraphicVertexCount(graphic, 0, 0xFFFF); n > count; --n) {
    VertexRecord* first = GraphicVertexAt(graphic, 0);
    if (!first) break;
    VertexDispose(&first);
  }
}

// Returns the point where the dimension or leader line should join the head: the tail, the
// overshoot end for a tick, or the tip itself when no head is drawn. A kind outside 0 to 12 leaves
// the graphic untouched.
DimPoint DimDrawArrow(GraphicRecord* arrow, DimPoint from, DimPoint tip, double s, int32_t kind, double tick,
                      bool short_line) {
  if (!arrow || kind < 0 || kind > 12) return tip;
  const double dx = tip.x - from.x, dy = tip.y - from.y;
  // Measured in x and y only, so two points that differ just in z count as a line of no length.
  const double len = std::hypot(dx, dy);
  // A line of no length (or none that can be measured) and a size that is
  // no number leave only the tip.
  if (kind == kArrowNone || len == 0 || !std::isfinite(len) || !std::isfinite(s) ||
      (short_line && len < 1.5 * s)) {
    // With `short_line`, a head of size 2 is dropped on any line shorter than 3.
    DimSetVertexRun(arrow, 1, tip);
    return tip;
  }
  if (!std::isfinite(tick)) tick = 0;
  const DimPoint u{dx / len, dy / len, 0};
  const DimPoint p{-u.y, u.x, 0};
  GraphicSetBrushStyle(arrow, 0);
  GraphicSetClosed(arrow, 0);
  const DimPoint tail = tip - s * u;
  const DimPoint half = tip - 0.5 * s * u;
  // The dot is the largest shape and fills all 16 places: two lead-in points, twelve on the circle
  // and two back out. A longer shape needs bigger arrays.
  DimPoint at[16];
  bool down[16] = {}, handle[16] = {};
  int32_t n = 0;
  bool filled = false;
  auto add = [&](DimPoint q, bool pen, bool grip) {
    at[n] = q;
    down[n] = pen;
    handle[n++] = grip;
  };
  if (kind <= 6) {
    // Half the width of the head: at size 3, kinds 1 to 3 reach 0.39 to each side and kinds 4 to 6
    // reach 0.5.
    const double w = kind <= 3 ? 0.13 * s : s / 6;
    const int32_t shape = (kind - 1) % 3;  // 0 filled, 1 open, 2 closed
    add(tail, false, false);
    // A pen-down flag draws the segment that arrives at the vertex, so a filled head gets no shaft
    // line through it.
    add(tip, shape != 0, true);
    add(tail + w * p, true, true);
    add(tail - w * p, shape != 1, true);
    add(tip, true, true);
    filled = shape == 0;
  } else if (kind <= 9) {
    // These heads fill only the front half of the size, 0.5 * s long and 0.5 * s to each side,
    // which makes a right angle at the tip. The shaft from tail to `half` is drawn for all three
    // shapes.
    const int32_t shape = kind - 7;
    add(tail, false, false);
    add(half, true, false);
    add(tip, shape != 0, true);
    add(half + 0.5 * s * p, true, true);
    add(half - 0.5 * s * p, shape != 1, true);
    add(tip, true, true);
    filled = shape == 0;
  } else if (kind == kArrowTick) {
    // The direction turned 45 degrees counterclockwise: (1, 0) becomes about (0.707, 0.707). The
    // stroke runs `s` to both sides of the tip.
    const DimPoint r{kHalfRoot2 * (u.x - u.y), kHalfRoot2 * (u.x + u.y), 0};
    add(tip + s * r, false, true);
    add(tip, true, true);
    add(tip - s * r, true, true);
    add(tip + tick * u, false, false);
  } else {
    add(tail, false, false);
    add(half, true, false);
    // The vector from the tip back to `half`. Turning it in 30-degree steps gives a circle of
    // radius s / 2 around the tip, and step 12 lands on `half` again.
    const DimPoint w{-0.5 * s * u.x, -0.5 * s * u.y, 0};
    for (int k = 1; k <= 12; ++k) {
      const double a = k * M_PI / 6, c = std::cos(a), sn = std::sin(a);
      add(tip + DimPoint{w.x * c - w.y * sn, w.x * sn + w.y * c, 0}, true, false);
    }
    add(half, true, false);
    add(tail, false, false);
    filled = kind == kArrowSolidDot;
  }
  DimSetVertexRun(arrow, n, tip);
  uintptr_t it = 0;
  int32_t i = 0;
  for (VertexRecord* v = GraphicVertexFirst(arrow, &it, 0, 0xFFFF); v && i < n;
       v = GraphicVertexNext(arrow, &it, 0, 0xFFFF), ++i) {
    DimPoint q = at[i];
    q.z = tip.z;
    Put(v, q);
    Flags(v, (down[i] ? kPenDown : 0) | (handle[i] ? kHandle : 0), kPenDown | kHandle);
  }
  if (filled) {
    GraphicSetBrushStyle(arrow, 1);
    // A filled head overwrites the brush colour here, so a caller's own colour has to be set after
    // this call.
    GraphicSetBrushColor(arrow, -5);
    GraphicSetClosed(arrow, 1);
  }
  DimPoint attach = kind == kArrowTick ? at[n - 1] : at[0];
  attach.z = tip.z;
  return attach;
}

// Runs from `offset` past `a` to `extension` beyond `b`: for points 10 apart, offset 1 and
// extension 2, from 1 to 12. The line must already have its two vertices, or nothing happens.
void DimExtensionLine(GraphicRecord* line, DimPoint a, DimPoint b, double offset, double extension) {
  VertexRecord* v0 = GraphicVertexAt(line, 0);
  VertexRecord* v1 = GraphicVertexAt(line, 1);
  if (!v0 || !v1) return;
  DimPoint d = b - a;
  const double len = DimLength(d);
  if (len > kDimTiny) d = (1 / len) * d;
  const DimPoint first = a + offset * d;
  Put(v0, first);
  // The second point falls behind the first: the line is only that point.
  if (offset > len + extension && len + extension > 0)
    Put(v1, first);
  else
    Put(v1, b + extension * d);
}

// The vertices stay in place with the pen up, so their positions can still be read; the linear
// dimension takes its outside text position from a half that may be hidden.
void DimHideGraphic(GraphicRecord* graphic) {
  if (!graphic) return;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(graphic, &it, 0, 0xFFFF); v; v = GraphicVertexNext(graphic, &it, 0, 0xFFFF))
    Flags(v, 0, kPenDown);
  GraphicSetBrushStyle(graphic, 0);
}

// This also lifts the pen, so a caller that wants the line drawn must lower it afterwards.
void DimMarkVertex(VertexRecord* vertex) {
  if (vertex) Flags(vertex, kMark10 | kMark20 | kHandle, kMark80 | kPenDown);
}

void DimMarkGeneratedTree(GraphicRecord* graphic) {
  if (!graphic) return;
  // A list rather than recursion: trees read from files may nest deeply.
  std::vector<GraphicRecord*> work{graphic};
  while (!work.empty()) {
    GraphicRecord* g = work.back();
    work.pop_back();
    // Only graphics carrying this flag get their vertices marked, but the children of the others
    // are still visited.
    if (prGraphicGetFlags(g) & kMark80) {
      uintptr_t vi = 0;
      for (VertexRecord* v = GraphicVertexFirst(g, &vi, 0, 0xFFFF); v; v = GraphicVertexNext(g, &vi, 0, 0xFFFF))
        Flags(v, kMark10, 0);
    }
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, 0x81); c; c = GraphicNext(g, &it, 0, 0x81)) work.push_back(c);
  }
}

void DimCentreMark(GraphicRecord* mark, DimPoint centre, double size, bool show) {
  if (!mark) return;
  const double h = size / 2;
  const DimPoint at[4] = {centre - DimPoint{h, 0, 0}, centre + DimPoint{h, 0, 0}, centre - DimPoint{0, h, 0},
                          centre + DimPoint{0, h, 0}};
  uintptr_t it = 0;
  int32_t i = 0;
  for (VertexRecord* v = GraphicVertexFirst(mark, &it, 0, 0xFFFF); v; v = GraphicVertexNext(mark, &it, 0, 0xFFFF), ++i) {
    if (!show) {
      Flags(v, 0, kPenDown | kHandle);
      continue;
    }
    // Vertices 0 and 1 form the horizontal stroke, 2 and 3 the vertical one, each `size` long in
    // total. Any further vertices are left alone.
    if (i >= 4) continue;
    Put(v, at[i]);
    if (i == 1 || i == 3)
      Flags(v, kPenDown | kMark10 | kMark20, kHandle | kMark80);
    else
      Flags(v, i == 2 ? kHandle : 0, kPenDown);
  }
}

// The angle a chord `c` spans at the centre of a circle of radius `r`, from 0 up to a full turn.
// For r = 5 and c = 6, q is 16 and the angle is 2 * atan2(3, 4), about 1.287.
double DimChordAngle(double r, double c) {
  const double q = r * r - c * c / 4;
  // Written as a negated test so that a NaN also returns 0.
  if (!(q > 0)) return 0;
  double a = 2 * std::atan2(c / 2, std::sqrt(q));
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 2 * M_PI);
  // A negative chord gives a negative angle, which wraps to the rest of the turn: c = -6 with r =
  // 5 gives about 4.996.
  if (a < 0) a += 2 * M_PI;
  return a;
}

void DimSetPolar(VertexRecord* vertex, DimPoint centre, double radius, double angle) {
  if (!vertex) return;
  VertexSet(vertex, centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), VertexGetZ(vertex));
}

void DimSwapPoints(VertexRecord* a, VertexRecord* b) {
  if (!a || !b) return;
  // Both points are read before either is written. Only positions change places; the flags stay
  // with their vertices.
  const DimPoint pa = DimPointOf(a), pb = DimPointOf(b);
  Put(a, pb);
  Put(b, pa);
}

}  // namespace qv::rulegen
