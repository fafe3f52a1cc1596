// The arbitrary-axis rule and the extrusion of outlines.
#include "dxf_extrusion.h"

#include <cmath>
#include <vector>

namespace dxf {

namespace {

DxfPoint3 Cross(const DxfPoint3& a, const DxfPoint3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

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

bool ExtrudeByThickness(GraphicRecord* graphic, const DxfPoint3& n, double thickness) {
  DxfPoint3 d = n;
  if (!Normalise(d)) return false;
  d = {d.x * thickness, d.y * thickness, d.z * thickness};
  const int32_t count = GraphicVertexCount(graphic, 0, -1);
  if (count < 2) return true;
  std::vector<DxfPoint3> points;
  for (int32_t i = 0; i < count; ++i) {
    VertexRecord* v = GraphicVertexAt(graphic, i);
    if (!v) return false;
    points.push_back({VertexGetX(v), VertexGetY(v), VertexGetZ(v)});
  }
  auto add = [&](const DxfPoint3& p, bool pen_down) {
    VertexRecord* v = VertexNewEx(p.x, p.y, p.z);
    if (!v) return false;
    if (!pen_down) prVertexSetSomeFlags(v, 0, VERTEX_PEN_DOWN);
    VertexRecord* added = GraphicVertexAdd(graphic, v);
    VertexDispose(&v);
    return added != nullptr;
  };
  if (!add(points.front(), false)) return false;
  for (const DxfPoint3& p : points)
    if (!add({p.x + d.x, p.y + d.y, p.z + d.z}, true)) return false;
  return add(points.back(), true);
}

}  // namespace dxf
