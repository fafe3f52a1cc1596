// Positions along polylines, their cuts, and the cuts of arc sweeps.
#include "path_geometry.h"

#include <cmath>
#include <numbers>

namespace qv::tools {

namespace {

// Finds points on polylines and arc sweeps and cuts both there. PolylinePosition turns a point
// into a segment index and a distance from the first vertex, and the polyline cuts copy vertices
// by those values. The sweep functions turn an angle into its counter-clockwise offset from the
// sweep's start, so a sweep across angle 0 needs no special case. A return of 0 leaves the output
// untouched.
constexpr double kTwoPi = 2 * std::numbers::pi;

// fmod keeps the sign of its first argument, so a negative remainder is lifted by one turn: -pi/2
// becomes 3*pi/2.
double Normalised(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

double SegmentLength(const PathPoint& a, const PathPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The distance along the sweep from its start to the angle.
double SweepOffset(const ArcSweep& sweep, double angle) { return Normalised(angle - sweep.start); }

}  // namespace

bool SamePlanePoint(const PathPoint& a, const PathPoint& b) {
  double d = std::fabs(a.x - b.x);
  double m = std::fabs(a.x);
  // The tolerance grows with the coordinates of a: at x = 1000 this test allows about 1e-7.
  // Written as a negation, it also rejects NaN.
  if (!(m * 1e-10 + 1e-10 > d)) return false;
  d += std::fabs(a.y - b.y);
  m += std::fabs(a.y);
  return m * 1e-10 + 1e-12 > d || d < 1e-9;
}

double PolylineLength(const PathPoints& pts) {
  double length = 0;
  for (size_t i = 1; i < pts.size(); ++i) length += SegmentLength(pts[i - 1], pts[i]);
  return length;
}

int32_t PolylinePosition(const PathPoints& pts, const PathPoint& p, int32_t* segment, double* position) {
  double before = 0;
  for (size_t i = 1; i < pts.size(); ++i) {
    const PathPoint& a = pts[i - 1];
    const PathPoint& b = pts[i];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // A zero-length segment gets parameter 1, which avoids the division by zero and puts the foot
    // on its own vertex.
    const double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 1.0;
    const PathPoint foot{a.x + t * dx, a.y + t * dy, 0};
    const double len = std::sqrt(len2);
    if (t >= -1e-10 && t <= 1 && SamePlanePoint(foot, p)) {
      if (segment) *segment = static_cast<int32_t>(i - 1);
      if (position) *position = before + std::fmax(t, 0.0) * len;
      return 1;
    }
    before += len;
  }
  // A point on the last vertex belongs to the last segment's end.
  if (!pts.empty() && SamePlanePoint(pts.back(), p) && pts.size() >= 2) {
    // Rounding can push the parameter just past 1 at the last vertex, so the loop misses it;
    // before now holds the whole length.
    if (segment) *segment = static_cast<int32_t>(pts.size() - 2);
    if (position) *position = before;
    return 1;
  }
  return 0;
}

int32_t CutPolylineAt(const PathPoints& pts, const PathPoint& p, PathPoints* out) {
  int32_t segment = 0;
  if (!PolylinePosition(pts, p, &segment, nullptr)) return 0;
  out->assign(pts.begin(), pts.begin() + segment + 1);
  out->push_back(p);
  return 1;
}

int32_t CutPolylineBetween(const PathPoints& pts, const PathPoint& from, const PathPoint& to, PathPoints* out) {
  int32_t sa = 0, sb = 0;
  double pa = 0, pb = 0;
  if (!PolylinePosition(pts, from, &sa, &pa) || !PolylinePosition(pts, to, &sb, &pb)) return 0;
  out->clear();
  if (pa == pb) return 1;
  const bool closed = pts.size() > 2 && SamePlanePoint(pts.front(), pts.back());
  const bool forward = pa < pb;
  // On a square of side 10, going from position 5 to 35 is 30 directly, more than half of 40, so
  // the walk passes the first vertex instead and is 10 long.
  const bool around = closed && std::fabs(pb - pa) > PolylineLength(pts) / 2;
  out->push_back(from);
  const int32_t n = static_cast<int32_t>(pts.size());
  if (!around) {
    if (forward) {
      for (int32_t i = sa + 1; i <= sb; ++i) out->push_back(pts[i]);
    } else {
      for (int32_t i = sa; i > sb; --i) out->push_back(pts[i]);
    }
  } else if (forward) {
    // Backwards from `from` through the first vertex, then from the last down to `to`.
    for (int32_t i = sa; i >= 0; --i) out->push_back(pts[i]);
    for (int32_t i = n - 2; i > sb; --i) out->push_back(pts[i]);
  } else {
    // Forwards from `from` through the last vertex, then from the first up to `to`.
    for (int32_t i = sa + 1; i < n; ++i) out->push_back(pts[i]);
    for (int32_t i = 1; i <= sb; ++i) out->push_back(pts[i]);
  }
  out->push_back(to);
  // Drop a point repeated by a cut on a vertex.
  PathPoints unique;
  for (const auto& q : *out)
    if (unique.empty() || !SamePlanePoint(unique.back(), q)) unique.push_back(q);
  *out = std::move(unique);
  return 1;
}

// A full turn normalises to length 0, hence the separate complete flag. An offset just under a
// full turn is the start angle missed by rounding and counts as inside.
bool SweepContains(const ArcSweep& sweep, double angle) {
  if (sweep.complete) return true;
  const double length = Normalised(sweep.end - sweep.start);
  const double offset = SweepOffset(sweep, angle);
  return offset <= length + 1e-9 || offset >= kTwoPi - 1e-9;
}

int32_t CutSweepAt(const ArcSweep& sweep, double angle, ArcSweep* out) {
  if (!SweepContains(sweep, angle)) return 0;
  *out = ArcSweep{sweep.start, sweep.start + SweepOffset(sweep, angle), false};
  return 1;
}

int32_t CutSweepBetween(const ArcSweep& sweep, double from, double to, ArcSweep* out) {
  if (!SweepContains(sweep, from) || !SweepContains(sweep, to)) return 0;
  if (sweep.complete) {
    *out = ArcSweep{from, from + Normalised(to - from), false};
    return 1;
  }
  double a = SweepOffset(sweep, from), b = SweepOffset(sweep, to);
  if (a >= kTwoPi - 1e-9) a = 0;
  if (b >= kTwoPi - 1e-9) b = 0;
  // The ends are ordered by offset, so from and to may come in either order on an arc that is not
  // complete.
  if (a > b) std::swap(a, b);
  *out = ArcSweep{sweep.start + a, sweep.start + b, false};
  return 1;
}

}  // namespace qv::tools
