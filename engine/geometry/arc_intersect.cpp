// Intersections of elliptic arcs for picking and snapping: a segment
// against an elliptic arc in closed form, and two elliptic arcs by marching
// the parameter of the smaller one while watching the focal-distance
// function of the larger one for sign changes and turns close to zero.
#include <algorithm>
#include <cmath>

#include "core/vertex.h"
#include "geometry/arc.h"
#include "geometry/intersect.h"
#include "modlx/numeric.h"
#include "modlx/vertex.h"

namespace qv::engine {
namespace {

double At2(double y, double x) { return x == 0 && y == 0 ? 0.0 : std::atan2(y, x); }
double DvD(double a, double b) { return DoubleVsDouble(&a, &b); }

}  // namespace

int32_t SegmentEllipseArcIntersection(const VertexRecord* s1, const VertexRecord* s2, bool limit,
                                      const ArcGeometryRecord* arc, double* first, double* second,
                                      VertexRecord** points) {
  if (!s1 || !s2 || !arc) return 0;
  const double rx = arc->major, ry = arc->minor;
  if (rx == 0 || ry == 0) return 0;
  const double start = arc->start;
  double end = arc->end;
  if (end <= start) end += kTwoPi;
  const double c = std::cos(arc->rotation), s = std::sin(arc->rotation);
  auto frame = [&](const VertexRecord* v, double* x, double* y) {
    const double dx = v->x - arc->center_x, dy = v->y - arc->center_y;
    *x = (c * dx + s * dy) / rx;
    *y = (-s * dx + c * dy) / ry;
  };
  double p1x, p1y, p2x, p2y;
  frame(s1, &p1x, &p1y);
  frame(s2, &p2x, &p2y);
  const double l = std::hypot(p2x - p1x, p2y - p1y);
  if (!(l > 1e-7)) return 0;
  double dx = (p2x - p1x) / l, dy = (p2y - p1y) / l;
  double h = dx * p1y - p1x * dy;
  if (h < 0) h = -h, dx = -dx, dy = -dy;
  if (!(h <= 1.0000000000001)) return 0;
  if (h > 1) h = 1;
  const double f = p1x * dx + p1y * dy, g = p2x * dx + p2y * dy;
  const double root = std::sqrt(1 - h * h);
  double t[2] = {(f - root) / (f - g), (root + f) / (f - g)};
  bool counted[2] = {false, false};
  int32_t count = 0;
  for (int i = 0; i < 2; ++i) {
    if (limit && !(t[i] > -1e-13 && t[i] < 1.0000000000001)) continue;
    const double sv = t[i] * g + (1 - t[i]) * f;
    const double x = sv * dx - h * dy, y = sv * dy + h * dx;
    double a = At2(y, x);
    if (a < start - 1e-6) a += kTwoPi;
    if (!(a <= end + 1e-6)) continue;
    counted[i] = true;
    if (points) {
      VertexRecord* v = VertexNewEx(s1->x + t[i] * (s2->x - s1->x), s1->y + t[i] * (s2->y - s1->y),
                                    s1->z + t[i] * (s2->z - s1->z));
      points[count] = v;
    }
    ++count;
  }
  if (!counted[0] && counted[1]) std::swap(t[0], t[1]);
  if (first) *first = t[0];
  if (second) *second = t[1];
  return count;
}

int32_t EllipseArcsIntersection(ArcGeometryRecord* r1, ArcGeometryRecord* r2,
                                VertexRecord** points, int32_t limit) {
  if (!r1 || !r2) return 0;
  // 1. The larger ellipse is the reference.
  if (r1->major * r1->minor < r2->major * r2->minor) std::swap(r1, r2);
  for (ArcGeometryRecord* r : {r1, r2})
    if (r->end < r->start + 1e-10) r->end += kTwoPi;
  const double rx1 = r1->major, ry1 = r1->minor, rx2 = r2->major, ry2 = r2->minor;
  // 2. The reference sweep as polar angles.
  double s1 = r1->start, e1 = r1->end;
  if (rx1 != ry1) {
    s1 = At2(ry1 * std::sin(s1), rx1 * std::cos(s1));
    e1 = At2(ry1 * std::sin(e1), rx1 * std::cos(e1));
    if (e1 <= s1 + 1e-6) e1 += kTwoPi;
  }
  s1 -= 1e-10;
  e1 += 1e-10;
  // 3. Coincident ellipses report nothing.
  if (DvD(r1->center_x, r2->center_x) == 0 && DvD(r1->center_y, r2->center_y) == 0 &&
      DvD(rx1, rx2) == 0 && DvD(ry1, ry2) == 0 && DvD(r1->rotation, r2->rotation) == 0)
    return 0;
  for (double v : {r1->center_x, r1->center_y, r2->center_x, r2->center_y, rx1, ry1, rx2, ry2,
                   r1->rotation, r2->rotation, r2->start, r2->end})
    if (!std::isfinite(v)) return 0;
  // 4. Foci of the reference in its own frame.
  const double big = std::max(rx1, ry1);
  const double fc = std::sqrt(std::fabs(rx1 * rx1 - ry1 * ry1));
  const double f1x = rx1 > ry1 ? fc : 0, f1y = rx1 > ry1 ? 0 : fc;
  // 5. The marched ellipse in the reference frame.
  const double c1 = std::cos(r1->rotation), sn1 = std::sin(r1->rotation);
  const double ox = r2->center_x - r1->center_x, oy = r2->center_y - r1->center_y;
  const double cx = c1 * ox + sn1 * oy, cy = -sn1 * ox + c1 * oy;
  const double rho = r2->rotation - r1->rotation;
  const double cr = std::cos(rho), sr = std::sin(rho);
  struct Pt {
    double x, y;
  };
  auto point = [&](double t) {
    const double ct = std::cos(t), st = std::sin(t);
    return Pt{cx + rx2 * cr * ct - ry2 * sr * st, cy + rx2 * sr * ct + ry2 * cr * st};
  };
  int32_t evaluations = 0;
  // 6. f and f' at t.
  auto eval = [&](double t, double* f, double* df) {
    ++evaluations;
    const double ct = std::cos(t), st = std::sin(t);
    const Pt p = point(t);
    const Pt d{-rx2 * cr * st - ry2 * sr * ct, -rx2 * sr * st + ry2 * cr * ct};
    double sum = -2 * big, dsum = 0;
    for (int k = 0; k < 2; ++k) {
      const double fx = k ? -f1x : f1x, fy = k ? -f1y : f1y;
      const double qx = p.x - fx, qy = p.y - fy;
      const double dist = std::hypot(qx, qy);
      sum += dist;
      if (dist != 0) dsum += (qx * d.x + qy * d.y) / dist;
    }
    *f = sum;
    *df = dsum;
  };
  int32_t count = 0;
  const double tol = 0.0001 * big;
  // 8. Acceptance of a candidate in the reference frame; true when the
  // routine is done.
  auto accept = [&](Pt p) {
    double a = At2(p.y, p.x);
    if (a < s1) a += kTwoPi;
    if (!(s1 - 1e-7 <= a && a <= e1 + 1e-7)) return false;
    const double wx = r1->center_x + c1 * p.x - sn1 * p.y;
    const double wy = r1->center_y + sn1 * p.x + c1 * p.y;
    ++count;
    if (count <= 4 && points) points[count - 1] = VertexNewEx(wx, wy, 0);
    return count >= 4;
  };
  // 7. The march.
  const double t_end = r2->end + 1e-10;
  double t = r2->start - 1e-10 - 1e-13;
  const double h0 = (t_end - (r2->start - 1e-10) - 1e-13) / 64;
  double h = h0;
  double f0, d0, f1, d1;
  eval(t, &f0, &d0);
  t += h;
  if (t > t_end) return 0;
  auto regrid = [&]() {
    const double n = std::floor((t_end - t) / h0);
    h = (t_end - t - 1e-13) / (n + 1);
  };
  eval(t, &f1, &d1);
  while (evaluations < limit) {
    bool evaluated = false;  // f1, d1 already hold the values at t
    if (f1 * f0 > 0) {
      if (d0 * d1 <= 0 && d0 * f0 < 0) {
        const double k = (d1 - d0) / h;
        const double delta = d1 / k;
        const double g1 = (delta * k / 2 - d1) * delta + f1;
        const double sigma = h - delta;
        const double g0 = (sigma * k / 2 + d0) * sigma + f0;
        if (d1 == 0 || std::fabs(h) < 1e-6) {
          if (std::min(std::fabs(g0), std::fabs(g1)) < tol) {
            if (d1 == 0) {
              if (accept(point(t))) return count;
              t += 1e-6;
              eval(t, &f1, &d1);
            } else if (accept(point(t - delta))) {
              return count;
            }
          }
          regrid();
        } else if (g0 * f0 > 0 || f1 * g1 > 0) {
          if (std::min(std::fabs(g1), std::fabs(g0)) < tol) {
            const double dd = std::min((g0 - f0) / d0, -f0 / d0);
            if (d0 != 0) {
              t += dd - h;
              eval(t, &f1, &d1);
              evaluated = true;
            }
            h = std::min(h / 2, std::fabs(dd - sigma));
          }
        } else {
          t -= h;
          f1 = f0;
          d1 = d0;
          h = sigma / 2;
        }
      }
    } else {
      if (f1 == 0 || std::fabs(h) < 1e-6) {
        if (f1 == 0) {
          if (accept(point(t))) return count;
          t += 1e-6;
          eval(t, &f1, &d1);
        } else if (accept(point(t - h * f1 / (f1 - f0)))) {
          return count;
        }
        regrid();
      } else {
        bool moved = false;
        if (f1 * d1 > 0 && d0 * f0 < 0) {
          const double a = t - h * f1 / (f1 - f0), b = t - f1 / d1, c = (t - h) - f0 / d0;
          const double lo = std::min({a, b, c}), hi = std::max({a, b, c});
          const double w = hi - lo;
          if (w < 0.2 * h) {
            t = std::max(lo - 0.1 * w, t - h);
            h = w / 2;
            eval(t, &f1, &d1);
            evaluated = true;
            moved = true;
          }
        }
        if (!moved) {
          t -= h;
          f1 = f0;
          d1 = d0;
          h = h * 0.333333333333;
        }
      }
    }
    (void)evaluated;
    // c. Step control.
    if (h < 0.01) h = h >= 1e-9 ? h * 1.1 : 1e-9;
    // d. Advance.
    if (t + h > t_end && t < t_end) h = t_end - t;
    t += h;
    f0 = f1;
    d0 = d1;
    if (t > t_end) break;
    eval(t, &f1, &d1);
  }
  return count;
}

}  // namespace qv::engine
