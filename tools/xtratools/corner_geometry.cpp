// End choice and fillet arcs of the corner tools, on plain coordinates.
#include "corner_geometry.h"

#include <cmath>

namespace qv::tools {

namespace {

// Turns point pairs into line equations and uses the sign of a point's value in them to tell which
// side it lies on. ChooseKeptEnds sorts the pair by crossing type, then picks ends by distance or
// by the reference point's side. SolveFillet starts from CrossLines and measures everything from
// that meeting point.
struct Line {
  double a, b, c;
  bool ok;
};

Line LineOf(const Pt& p, const Pt& q) {
  const double a = p.y - q.y, b = q.x - p.x;
  const double c = p.x * (q.y - p.y) + p.y * (p.x - q.x);
  return {a, b, c, a != 0 || b != 0};
}

int32_t Side(const Line& l, const Pt& p) {
  // Positive lies left of the direction p to q: for (0,0) to (1,0) this is just y. It scales with
  // segment length, so only the sign is usable.
  const double v = l.a * p.x + l.b * p.y + l.c;
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

double Distance2(const Pt& p, const Pt& q) { return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y); }

// The end a segment keeps by its distance from the meeting point: the
// farther one, the free end (1) on a tie.
int32_t FartherEnd(const Pt s[2], const Pt& x) { return Distance2(s[0], x) > Distance2(s[1], x) ? 0 : 1; }

// The kept end of segment s against the other segment's line; -1 fails.
int32_t KeptAgainst(const Pt s[2], const Line& other, const Pt& x, const Pt& reference) {
  const int32_t inner = Side(other, s[0]), free = Side(other, s[1]), ref = Side(other, reference);
  // Both ends lie on one side, so the reference can only veto; a reference on the line itself does
  // not.
  if (inner != 0 && inner == free) return ref == -inner ? -1 : FartherEnd(s, x);
  if (inner != 0 && inner == ref) return 0;
  if (free != 0 && free == ref) return 1;
  return -1;
}

}  // namespace

int32_t SegmentCrossingType(const Pt a[2], const Pt b[2]) {
  const Line la = LineOf(a[0], a[1]), lb = LineOf(b[0], b[1]);
  if (!la.ok || !lb.ok) return 0;
  // Strictly negative, so an end exactly on the other line is not a crossing.
  const bool a_crosses = Side(lb, a[0]) * Side(lb, a[1]) < 0;
  const bool b_crosses = Side(la, b[0]) * Side(la, b[1]) < 0;
  if (a_crosses && b_crosses) return 3;
  return a_crosses || b_crosses ? 2 : 1;
}

int32_t ChooseKeptEnds(const Pt a[2], const Pt b[2], const Pt& x, const Pt& reference, int32_t* kept_a,
                       int32_t* kept_b) {
  const int32_t type = SegmentCrossingType(a, b);
  if (type == 0) return 0;
  int32_t ka, kb;
  if (type == 1) {
    ka = FartherEnd(a, x);
    kb = FartherEnd(b, x);
  } else {
    ka = KeptAgainst(a, LineOf(b[0], b[1]), x, reference);
    kb = KeptAgainst(b, LineOf(a[0], a[1]), x, reference);
    if (ka < 0 || kb < 0) return 0;
  }
  if (kept_a) *kept_a = ka;
  if (kept_b) *kept_b = kb;
  return type;
}

bool CrossLines(const Pt& p1, const Pt& p2, const Pt& q1, const Pt& q2, Pt* out) {
  const Line l1 = LineOf(p1, p2), l2 = LineOf(q1, q2);
  if (!l1.ok || !l2.ok) return false;
  const double det = l1.a * l2.b - l2.a * l1.b;
  // Negated so that NaN fails too. *out stays untouched on failure, and DoubleLineJoinCut relies
  // on that to keep its default reference.
  if (!(std::fabs(det) > std::fabs(l1.a * l2.b) * 1e-6)) return false;
  out->x = (l1.b * l2.c - l2.b * l1.c) / det;
  out->y = (l1.c * l2.a - l2.c * l1.a) / det;
  return true;
}

bool SolveFillet(double r, const Pt& a1, const Pt& a2, const Pt& b1, const Pt& b2, FilletSolution* out) {
  Pt x;
  if (!CrossLines(a1, a2, b1, b2, &x)) return false;
  const double ax = a1.x - x.x, ay = a1.y - x.y, bx = b1.x - x.x, by = b1.y - x.y;
  const double h = std::hypot(ax, ay), l = std::hypot(bx, by);
  const double c = h > 0 && l > 0 ? (ax * bx + ay * by) / (h * l) : 0;
  if (1 - c == 0) return false;
  // With c the cosine of the corner angle, k is the squared cotangent of half of it: a right angle
  // gives c = 0, k = 1, d = r.
  const double k = (1 + c) / (1 - c);
  if (k < 0) return false;
  const double d = r * std::sqrt(k);
  if (h == 0 || std::fabs(d) >= h) return false;
  if (l == 0 || l <= std::fabs(d)) return false;
  const Pt t1{x.x + d * ax / h, x.y + d * ay / h};
  const Pt t2{x.x + d * bx / l, x.y + d * by / l};
  // Left normal of the ray from the meeting point to a1, flipped when B lies clockwise so the
  // centre falls inside the corner.
  double nx = x.y - a1.y, ny = a1.x - x.x;
  const bool clockwise = by * ax - bx * ay < 0;
  if (clockwise) nx = -nx, ny = -ny;
  const double n = std::hypot(nx, ny);
  if (n == 0) return false;
  out->meet = x;
  out->t1 = t1;
  out->t2 = t2;
  out->centre = {t1.x + r * nx / n, t1.y + r * ny / n};
  // With A along +x, B along +y and r = 1, start is pi and end -pi/2, so end can be numerically
  // below start.
  out->start = std::atan2(t2.y - out->centre.y, t2.x - out->centre.x);
  out->end = std::atan2(t1.y - out->centre.y, t1.x - out->centre.x);
  if (clockwise) {
    const double s = out->start;
    out->start = out->end;
    out->end = s;
  }
  (void)a2;
  (void)b2;
  return true;
}

}  // namespace qv::tools
