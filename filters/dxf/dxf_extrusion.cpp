// The arbitrary-axis rule and the extrusion of outlines.
#include "dxf_extrusion.h"

#include <cmath>
#include <vector>

namespace dxf {

namespace {

// Turns DXF extrusion directions into axes and matrices, and builds what depends on them: outlines
// raised by a thickness, view and block placements, and points along bulge arcs. ExtrusionAxes is
// the base: both matrix functions pass its axes, as they are or transposed, to BasisMatrix.
// BuildPlacementMatrix chains its steps through Then and Offset, which consume the matrix they are
// given, and a null matrix passes down that chain to the result.
DxfPoint3 Cross(const DxfPoint3& a, const DxfPoint3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Scales p to unit length in place; on false p is unchanged. The negated comparison also refuses a
// NaN length, and the finite test refuses components whose squares overflow.
bool Normalise(DxfPoint3& p) {
  const double l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  if (!(l > 1e-300) || !std::isfinite(l)) return false;
  p = {p.x / l, p.y / l, p.z / l};
  return true;
}

Matrix* BasisMatrix(const DxfPoint3& ax, const DxfPoint3& ay, const DxfPoint3& az) {
  Matrix* m = MatrixNewEx();
  VertexRecord* o = VertexNewEx(0, 0, 0);
  VertexRecord* x = VertexNewEx(ax.x, ax.y, ax.z);
  VertexRecord* y = VertexNewEx(ay.x, ay.y, ay.z);
  VertexRecord* z = VertexNewEx(az.x, az.y, az.z);
  const bool ok = m && o && x && y && z;
  if (ok) MatrixSet(m, o, x, y, z);
  VertexDispose(&o);
  VertexDispose(&x);
  VertexDispose(&y);
  VertexDispose(&z);
  if (!ok) MatrixDispose(&m);
  return m;
}

}  // namespace

bool ExtrusionAxes(const DxfPoint3& n, DxfPoint3& ax, DxfPoint3& ay, DxfPoint3& az) {
  az = n;
  if (!Normalise(az)) return false;
  constexpr double kLimit = 1.0 / 64.0;
  // Near the z axis a cross product with world z would be tiny, so world y is used there: n = (0,
  // 0, -1) gives ax = (-1, 0, 0) and ay = (0, 1, 0). n = (1, 0, 0) takes the other branch and
  // gives ax = (0, 1, 0), ay = (0, 0, 1).
  if (std::fabs(az.x) < kLimit && std::fabs(az.y) < kLimit)
    ax = Cross({0, 1, 0}, az);
  else
    ax = Cross({0, 0, 1}, az);
  if (!Normalise(ax)) return false;
  ay = Cross(az, ax);
  return Normalise(ay);
}

bool IsPlainExtrusion(const DxfPoint3& n) { return n.x == 0 && n.y == 0 && n.z == 1; }

Matrix* ExtrusionMatrix(const DxfPoint3& n) {
  DxfPoint3 ax, ay, az;
  if (!ExtrusionAxes(n, ax, ay, az)) return nullptr;
  return BasisMatrix(ax, ay, az);
}

// The inverse of a rotation is its transpose.
Matrix* WorldToExtrusionMatrix(const DxfPoint3& n) {
  DxfPoint3 ax, ay, az;
  if (!ExtrusionAxes(n, ax, ay, az)) return nullptr;
  return BasisMatrix({ax.x, ay.x, az.x}, {ax.y, ay.y, az.y}, {ax.z, ay.z, az.z});
}

bool ApplyExtrusion(GraphicRecord* graphic, const DxfPoint3& n) {
  if (IsPlainExtrusion(n)) return true;
  Matrix* m = ExtrusionMatrix(n);
  if (!m) return false;
  GraphicTransform(graphic, m, 0, 0);
  MatrixDispose(&m);
  return true;
}

namespace {

// Takes the previous matrix and the next step: the step after it.
Matrix* Then(Matrix* previous, Matrix* step) {
  // Both arguments are consumed on every path, so a failed step frees its partner too and the
  // caller must not use either again.
  if (!previous || !step) {
    MatrixDispose(&previous);
    MatrixDispose(&step);
    return nullptr;
  }
  Matrix* m = MatrixMatrixMultiplyEx(step, previous);
  MatrixDispose(&previous);
  MatrixDispose(&step);
  return m;
}

Matrix* Offset(Matrix* previous, double x, double y, double z) {
  if (!previous) return nullptr;
  VertexRecord* v = VertexNewEx(x, y, z);
  Matrix* m = v ? MatrixOffsetEx(previous, v) : nullptr;
  VertexDispose(&v);
  MatrixDispose(&previous);
  return m;
}

}  // namespace

Matrix* BuildPlacementMatrix(const DxfPoint3& at, const DxfPoint2& origin, double numerator, double denominator,
                             const DxfPoint3& target, const DxfPoint3& direction, double twist) {
  Matrix* m = MatrixScaleEx(nullptr, nullptr, nullptr);
  m = Offset(m, -target.x, -target.y, -target.z);
  if (m && !IsPlainExtrusion(direction)) {
    Matrix* to_view = WorldToExtrusionMatrix(direction);
    if (to_view) m = Then(m, to_view);  // a zero direction leaves the view as it is
  }
  if (m && std::fabs(twist) > 1e-5) {
    Matrix* r = MatrixRotateZEx(m, twist, nullptr);
    MatrixDispose(&m);
    m = r;
  }
  m = Offset(m, -origin.x, -origin.y, 0);
  // Equal values need no scaling, and a zero denominator skips it too. With 2 and 1 the difference
  // 1 exceeds the tolerance of 2e-7 and f is 2 on all axes.
  if (m && std::fabs(numerator - denominator) > std::fabs(denominator) * 1e-7 + 1e-7 && denominator != 0) {
    const double f = numerator / denominator;
    VertexRecord* v = std::isfinite(f) ? VertexNewEx(f, f, f) : nullptr;
    Matrix* s = v ? MatrixScaleEx(m, v, nullptr) : nullptr;
    VertexDispose(&v);
    MatrixDispose(&m);
    m = s;
  }
  return Offset(m, at.x, at.y, at.z);
}

bool ExtrudeByThickness(GraphicRecord* graphic, const DxfPoint3& n, double thickness) {
  DxfPoint3 d = n;
  if (!Normalise(d)) return false;
  d = {d.x * thickness, d.y * thickness, d.z * thickness};
  const int32_t count = GraphicVertexCount(graphic, 0, -1);
  if (count < 2) return true;
  // The original vertices are copied out first because the graphic grows while the new edges are
  // appended to it.
  std::vector<DxfPoint3> points;
  points.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    VertexRecord* v = GraphicVertexAt(graphic, i);
    if (!v) return false;
    points.push_back({VertexGetX(v), VertexGetY(v), VertexGetZ(v)});
  }
  const DxfPoint3& first = points.front();
  const DxfPoint3& last = points.back();
  const bool closed = first.x == last.x && first.y == last.y && first.z == last.z;
  VertexRecord* v = VertexNewEx(0, 0, 0);
  if (!v) return false;
  prVertexSetSomeFlags(v, 0xF0, 0xF0);
  bool ok = true;
  const auto add = [&](const DxfPoint3& p, bool pen_down) {
    VertexSet(v, p.x, p.y, p.z);
    prVertexSetSomeFlags(v, pen_down ? VERTEX_PEN_DOWN : 0, VERTEX_PEN_DOWN);
    if (ok && !GraphicVertexAdd(graphic, v)) ok = false;
  };
  // Each segment: up to its start lifted, along the lifted segment and
  // down to its end; an open outline first rises at its first vertex.
  if (!closed) {
    add(first, false);
    add({first.x + d.x, first.y + d.y, first.z + d.z}, true);
  }
  // An open outline of three points gains 2 vertices for the first riser, 2 for its first segment
  // and 3 for the second, 7 in all; a closed one of five points gains 3 for each of four segments,
  // 12 in all.
  for (size_t i = 0; ok && i + 1 < points.size(); ++i) {
    const DxfPoint3& p = points[i];
    const DxfPoint3& q = points[i + 1];
    if (closed || i > 0) add({p.x + d.x, p.y + d.y, p.z + d.z}, false);
    add({q.x + d.x, q.y + d.y, q.z + d.z}, true);
    add(q, true);
  }
  VertexDispose(&v);
  return ok;
}

int32_t BulgeArcPoints(const DxfPoint3& a, const DxfPoint3& b, double bulge, std::vector<DxfPoint3>& out) {
  out.clear();
  if (!std::isfinite(bulge) || bulge == 0 || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
      !std::isfinite(b.y))
    return 0;
  // l places the centre on the chord's perpendicular bisector, as a fraction of the chord's
  // length. For a = (0, 0), b = (2, 0) and bulge 0.5, l is 0.375, the centre (1, 0.75) and r 1.25.
  const double l = (1 / bulge - bulge) / 4;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double cx = a.x + dx / 2 - dy * l, cy = a.y + dx * l + dy / 2;
  const double r = std::hypot(a.x - cx, a.y - cy);
  const auto angle = [](double y, double x) { return y == 0 && x == 0 ? 0.0 : std::atan2(y, x); };
  const double s = angle(a.y - cy, a.x - cx);
  double e = angle(b.y - cy, b.x - cx);
  double sweep;
  double count_d;
  // A full turn is added or taken off where needed, so that a positive bulge sweeps
  // counter-clockwise and a negative one clockwise. The factor is 18 / pi: bulge 0.5 sweeps 106.26
  // degrees, giving trunc(10.626) + 1 = 11 segments and 10 points.
  if (bulge <= 0) {
    if (s < e) e -= 2 * M_PI;
    sweep = e - s;
    count_d = std::trunc((s - e) * 5.729577951308232) + 1;
  } else {
    if (s > e) e += 2 * M_PI;
    sweep = e - s;
    count_d = std::trunc(sweep * 5.729577951308232) + 1;
  }
  // A finite sweep only, and never more than a full turn's points.
  if (!std::isfinite(sweep) || !std::isfinite(r) || !std::isfinite(count_d) || count_d < 1 || count_d > 36) return 0;
  const int32_t count = static_cast<int32_t>(count_d);
  const double step = sweep / count, cs = std::cos(step), sn = std::sin(step);
  double ux = a.x - cx, uy = a.y - cy;
  // Each point is the previous radius vector turned by one step; starting at 1 and stopping before
  // count leaves out a and b.
  for (int32_t k = 1; k < count; ++k) {
    const double nx = ux * cs - uy * sn, ny = ux * sn + uy * cs;
    ux = nx;
    uy = ny;
    out.push_back({cx + ux, cy + uy, a.z});
  }
  return static_cast<int32_t>(out.size());
}

}  // namespace dxf
