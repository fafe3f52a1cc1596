// Lines and elliptical arcs for the drawing tools.
#include "geometry.h"

#include <cmath>
#include <numbers>

namespace qv::tools {

namespace {

// Computes intersections, projections, containment and tangents for lines and elliptical arcs. The
// arc functions move a point to the arc's centre and turn it by the rotation, so the ellipse lies
// along its axes, then turn and shift the result back. Vertices that are returned belong to the
// caller. Where a failure is reported through MODLXSetResult, code 1 means a vertex could not be
// allocated and 2 means unusable input.
constexpr double kTwoPi = 2 * std::numbers::pi;

// Also demands a centre, so functions that pass this check can read its coordinates without
// testing it again.
bool IsArc(GraphicRecord* arc) { return arc && GraphicGetKind(arc) == GRAPHIC_KIND_ARC && ArcGetCenter(arc); }

// fmod keeps the sign of its input, so a negative remainder needs one more turn: -π/2 becomes
// 3π/2.
double Normalised(double angle) {
  double a = std::fmod(angle, kTwoPi);
  if (a < 0) a += kTwoPi;
  return a;
}

// The polar angle of the ellipse point of parameter t.
double PolarAngle(double major, double minor, double rotation, double t) {
  // The parameter equals the polar angle only on a circle. With radii 2 and 1, t = π/4 gives the
  // point (1.414, 0.707), whose polar angle is about 0.464, not 0.785.
  const double y = minor * std::sin(t), x = major * std::cos(t);
  return (x == 0 && y == 0) ? rotation : std::atan2(y, x) + rotation;
}

VertexRecord* NewVertex(double x, double y) {
  VertexRecord* v = VertexNewEx(x, y, 0);
  if (!v) MODLXSetResult(1);
  return v;
}

}  // namespace

// Finds a, b and c so that a·x + b·y + c = 0 on the line. Points (0,1) and (2,3) give -2, 2 and
// -2. Coinciding points give 0 for both a and b, and the function returns 0.
int32_t LineCoefficients(const VertexRecord* p1, const VertexRecord* p2, double* a, double* b, double* c) {
  const double x1 = VertexGetX(p1), y1 = VertexGetY(p1), x2 = VertexGetX(p2), y2 = VertexGetY(p2);
  *a = y1 - y2;
  *b = x2 - x1;
  *c = x1 * (y2 - y1) + y1 * (x1 - x2);
  return (*a != 0 || *b != 0) ? 1 : 0;
}

VertexRecord* IntersectLines(const VertexRecord* p1, const VertexRecord* p2, const VertexRecord* q1,
                             const VertexRecord* q2) {
  double a1, b1, c1, a2, b2, c2;
  if (!LineCoefficients(p1, p2, &a1, &b1, &c1) || !LineCoefficients(q1, q2, &a2, &b2, &c2)) {
    MODLXSetResult(2);
    return nullptr;
  }
  const double det = a1 * b2 - a2 * b1;
  // Refuses parallel lines. The limit is relative to a1 * b2, so scaling the drawing does not
  // change the verdict, and the negated comparison also refuses a NaN.
  if (!(std::fabs(det) > std::fabs(a1 * b2) * 1e-6)) {
    MODLXSetResult(2);
    return nullptr;
  }
  // Cramer's rule. The line above through (0,1) and (2,3), met by y = 3 with coefficients 0, 2 and
  // -6, has determinant -4 and gives (2,3).
  return NewVertex((b1 * c2 - b2 * c1) / det, (c1 * a2 - c2 * a1) / det);
}

// Projects along the ray from the centre, which is not the nearest point unless the arc is
// circular. The arc's start and end are ignored, so the result can lie on the part that is not
// drawn.
VertexRecord* ArcProjectPoint(GraphicRecord* arc, const VertexRecord* point) {
  if (!IsArc(arc) || !point) return MODLXSetResult(2), nullptr;
  const VertexRecord* centre = ArcGetCenter(arc);
  const double cx = VertexGetX(centre), cy = VertexGetY(centre);
  const double big = ArcGetMajor(arc), small = ArcGetMinor(arc), r = ArcGetRotation(arc);
  const double dx = VertexGetX(point) - cx, dy = VertexGetY(point) - cy;
  const double f = dx * std::cos(r) + dy * std::sin(r), g = dy * std::cos(r) - dx * std::sin(r);
  const double rho = std::sqrt(f * f * small * small + g * g * big * big);
  // Zero for the centre itself, which has no direction to project along.
  if (rho == 0) return MODLXSetResult(2), nullptr;
  // With radii 2 and 1 and an offset of (3,3), rho is about 6.708 and both u and v become 0.894,
  // which satisfies u²/4 + v² = 1.
  const double u = f * small * big / rho, v = g * small * big / rho;
  return NewVertex(cx + u * std::cos(r) - v * std::sin(r), cy + u * std::sin(r) + v * std::cos(r));
}

VertexRecord* ArcPointAtAngle(GraphicRecord* arc, double angle) {
  if (!IsArc(arc)) return MODLXSetResult(2), nullptr;
  const VertexRecord* centre = ArcGetCenter(arc);
  // The angle is measured from the arc's major axis, unlike ArcContainsAngle, which takes an
  // absolute direction.
  const double direction = ArcGetRotation(arc) + angle;
  VertexRecord* towards = NewVertex(VertexGetX(centre) + std::cos(direction), VertexGetY(centre) + std::sin(direction));
  if (!towards) return nullptr;
  VertexRecord* p = ArcProjectPoint(arc, towards);
  // The helper vertex is released whether or not the projection succeeded.
  VertexDispose(&towards);
  return p;
}

int32_t ArcContainsAngle(GraphicRecord* arc, double angle) {
  if (!IsArc(arc)) return 0;
  if (ArcIsComplete(arc)) return 1;
  const double big = ArcGetMajor(arc), small = ArcGetMinor(arc), r = ArcGetRotation(arc);
  // Start and end are ellipse parameters and must become polar angles before they can be compared
  // with the given direction.
  const double s = Normalised(PolarAngle(big, small, r, ArcGetStart(arc)));
  const double e = Normalised(PolarAngle(big, small, r, ArcGetEnd(arc)));
  const double a = Normalised(angle);
  constexpr double kTolerance = 1e-7;
  bool inside;
  // When the start is not below the end, the span runs through angle 0. From 5.5 to 1, the angle 6
  // is inside and 3 is outside.
  if (s < e) inside = a >= s - kTolerance && a <= e + kTolerance;
  else inside = !(a > e + kTolerance && a < s - kTolerance);
  // A flipped arc covers the complementary part, so the answer is inverted.
  return (inside != (ArcIsFlipped(arc) != 0)) ? 1 : 0;
}

int32_t ArcContainsPoint(GraphicRecord* arc, const VertexRecord* point) {
  if (!IsArc(arc) || !point) return 0;
  const VertexRecord* centre = ArcGetCenter(arc);
  // Only the direction from the centre is tested; the point's distance from the curve plays no
  // part.
  return ArcContainsAngle(arc, std::atan2(VertexGetY(point) - VertexGetY(centre), VertexGetX(point) - VertexGetX(centre)));
}

int32_t ArcTangentLineAt(GraphicRecord* arc, const VertexRecord* point, double* a, double* b, double* c) {
  if (!IsArc(arc) || !point) return 0;
  const VertexRecord* centre = ArcGetCenter(arc);
  const double cx = VertexGetX(centre), cy = VertexGetY(centre);
  const double big = ArcGetMajor(arc), small = ArcGetMinor(arc), r = ArcGetRotation(arc);
  const double dx = VertexGetX(point) - cx, dy = VertexGetY(point) - cy;
  const double px = dx * std::cos(r) + dy * std::sin(r), py = dy * std::cos(r) - dx * std::sin(r);
  double fa, fb, fc;
  // On the major axis the tangent is vertical in the arc's own frame and has no finite slope, so
  // it is written as x = px.
  if (std::fabs(py) <= 1e-7) {
    fa = 1, fb = 0, fc = -px;
  } else {
    const double denominator = big * big * py;
    if (denominator == 0) return 0;
    // Slope of the tangent at a point taken to lie on the ellipse. Radii 2 and 1 at (1.414, 0.707)
    // give -0.5.
    const double k = -(small * small * px) / denominator;
    fa = k, fb = -1, fc = py - k * px;
  }
  *a = fa * std::cos(r) - fb * std::sin(r);
  *b = fa * std::sin(r) + fb * std::cos(r);
  *c = fc - *a * cx - *b * cy;
  return 1;
}

// Returns the number of tangent points on the arc, 0 when the point is inside, or -1 for a
// degenerate arc or failed allocation. A null callback just counts. The callback sees one reused
// vertex that is disposed of before returning, so it must copy what it keeps.
int32_t ArcTangentPointsFromPoint(double x, double y, GraphicRecord* arc, TangentPointProc callback, intptr_t user) {
  if (!IsArc(arc)) return 0;
  const double big = ArcGetMajor(arc), small = ArcGetMinor(arc), r = ArcGetRotation(arc);
  const VertexRecord* centre = ArcGetCenter(arc);
  const double cx = VertexGetX(centre), cy = VertexGetY(centre);
  double s = ArcGetStart(arc), e = ArcGetEnd(arc);
  // Swapping the ends makes the range test below cover the flipped arc's part of the ellipse.
  if (ArcIsFlipped(arc)) std::swap(s, e);
  double u = (y - cy) * std::sin(r) + (x - cx) * std::cos(r);
  double v = (y - cy) * std::cos(r) - (x - cx) * std::sin(r);
  // Scaled to a circle of the smaller radius; a zero radius either way is
  // degenerate (the scale-back would divide by it).
  const bool squeeze_u = small < big;
  const double radius = squeeze_u ? small : big;
  if (big == 0 || small == 0) return MODLXSetResult(2), -1;
  // Squeezing one axis turns the ellipse into a circle and keeps tangents tangent. Radii 4 and 2
  // halve u and use radius 2.
  if (squeeze_u) u *= small / big;
  else v *= big / small;
  const double d = std::sqrt(u * u + v * v);
  if (d < radius) return 0;
  if (d == 0) return MODLXSetResult(2), -1;
  const double phi = (u == 0 && v == 0) ? 0 : std::atan2(v, u);
  // w is the distance from the centre to the chord joining both tangent points, and h is half that
  // chord. Radius 3 and distance 5 give w = 1.8 and h = 2.4.
  const double w = radius * radius / d, h2 = radius * radius - w * w;
  if (h2 < 0) return MODLXSetResult(2), -1;
  const double h = std::sqrt(h2);
  double t[2][2] = {{w * std::cos(phi) - h * std::sin(phi), h * std::cos(phi) + w * std::sin(phi)},
                    {w * std::cos(phi) + h * std::sin(phi), -h * std::cos(phi) + w * std::sin(phi)}};
  double theta[2];
  for (int k = 0; k < 2; ++k) {
    // Taken before the scaling is undone, because the angle on the circle is the ellipse
    // parameter, the same measure as s and e.
    theta[k] = (t[k][0] == 0 && t[k][1] == 0) ? 0 : std::atan2(t[k][1], t[k][0]);
    if (squeeze_u) t[k][0] /= small / big;
    else t[k][1] /= big / small;
  }
  // Lifts the end past the start, so equal ends mean a full turn. From 5 to 1 becomes 5 to 7.283,
  // and an angle of 0.5 is raised to 6.783, inside the range.
  if (e <= s) e += kTwoPi;
  for (double& a : theta)
    if (a < s) a += kTwoPi;
  VertexRecord* work = VertexNewEx(0, 0, 0);
  if (!work) return MODLXSetResult(1), -1;
  int32_t count = 0;
  for (int k = 0; k < 2; ++k) {
    if (k == 1 && d == radius) break;  // one point on the curve itself
    if (!(theta[k] - s > -1e-5 && e - theta[k] > -1e-5)) continue;
    VertexSet(work, cx + t[k][0] * std::cos(r) - t[k][1] * std::sin(r), cy + t[k][0] * std::sin(r) + t[k][1] * std::cos(r), 0);
    ++count;
    // A callback result of 0 ends the search; the point it was given is already counted.
    if (callback && !callback(work, user)) break;
  }
  VertexDispose(&work);
  return count;
}

}  // namespace qv::tools
