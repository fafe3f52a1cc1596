// Coordinate systems: conversions of single points between the user
// system, world, viewport, viewport device and work-plane coordinates, and
// the locked conversion by which tools turn a cursor position into a user
// point.
#include "modlx/csystem.h"

#include <cmath>
#include <utility>

#include "core/vertex.h"
#include "geometry/matrix.h"
#include "modlx/viewport.h"
#include "win/ui.h"

namespace {

using qv::engine::kGeometryEpsilon;
using qv::engine::Point3;
using qv::engine::TransformPoint;

enum Axis { kX = 0, kY = 1, kZ = 2 };

void SetCoord(Point3* p, int axis, double value) {
  (axis == kX ? p->x : axis == kY ? p->y : p->z) = value;
}
Point3 Of(const VertexRecord* v) { return {v->x, v->y, v->z}; }
Point3 Unit(int axis) {
  Point3 p{0, 0, 0};
  SetCoord(&p, axis, 1.0);
  return p;
}

// A matrix made here and freed when the scope ends.
class Scratch {
 public:
  explicit Scratch(Matrix* m) : m_(m) {}
  ~Scratch() { MatrixDispose(&m_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const Matrix* get() const { return m_; }

 private:
  Matrix* m_;
};

// The point under the matrix (a copy for none), then to device coordinates.
Point3 ToDevice(const Viewport* viewport, const Matrix* m, Point3 p) {
  Point3 q = TransformPoint(m, p.x, p.y, p.z);
  VertexRecord v{};
  v.x = q.x;
  v.y = q.y;
  v.z = q.z;
  ViewportEVtoWV(viewport, &v, &v, 0);
  return {v.x, v.y, v.z};
}

void Write(VertexRecord* out, Point3 p) { VertexSet(out, p.x, p.y, p.z); }

// The user plane on which coordinate k has the value c: solved for the plane
// coordinates whose viewport image has the viewport point's x and y.
int32_t OnPlane(const Viewport* viewport, const Matrix* user, int k, double c,
                const VertexRecord* point, VertexRecord* out) {
  Matrix plane{};
  if (user) {
    plane = *user;
  } else {
    for (int i = 0; i < 4; ++i) plane.m[i][i] = 1.0;
  }
  Point3 at{0, 0, 0};
  SetCoord(&at, k, c);
  const Point3 from = TransformPoint(user, 0, 0, 0);
  const Point3 to = TransformPoint(user, at.x, at.y, at.z);
  plane.m[3][0] += to.x - from.x;
  plane.m[3][1] += to.y - from.y;
  plane.m[3][2] += to.z - from.z;
  // The plane's own x and y rows span it.
  if (k == kY) std::swap(plane.m[1], plane.m[2]);
  if (k == kX) std::swap(plane.m[0], plane.m[2]);
  const Matrix* view = ViewportGetMatrix(viewport);
  Scratch in_view(view ? MatrixMatrixMultiplyEx(view, &plane) : nullptr);
  const Matrix* solve = view ? in_view.get() : &plane;
  if (view && !solve) return 0;
  VertexRecord uv{};
  uv.flags = VERTEX_FLAGS_DEFAULT;
  if (!VertexTransformToPlane(point, &uv, solve, 0)) return 0;
  const double u = uv.x, v = uv.y;
  switch (k) {
    case kZ: Write(out, {u, v, c}); break;
    case kY: Write(out, {u, c, v}); break;
    default: Write(out, {c, v, u}); break;
  }
  return 1;
}

// The line through the anchor parallel to the user axis f (the anchor's f
// coordinate 0): the viewport point projected onto it in device space.
int32_t OnLine(const Viewport* viewport, const Matrix* user, int f, const VertexRecord* anchor,
               const VertexRecord* point, VertexRecord* out) {
  Point3 base = Of(anchor);
  SetCoord(&base, f, 0.0);
  Write(out, base);
  Scratch product(MatrixMatrixMultiplyEx(ViewportGetMatrix(viewport), user));
  const Matrix* m = product.get();
  VertexRecord s{};
  ViewportEVtoWV(viewport, point, &s, 0);
  const Point3 o = ToDevice(viewport, m, {0, 0, 0});
  const Point3 a = ToDevice(viewport, m, Unit(f));
  const Point3 b = ToDevice(viewport, m, base);
  const Point3 d{a.x - o.x, a.y - o.y, a.z - o.z};
  const double g = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!(g > kGeometryEpsilon)) {
    MessageBeep(MB_ICONWARNING);  // the axis is seen end-on
    return 0;
  }
  const Point3 e{s.x - b.x, s.y - b.y, s.z - b.z};
  const double along = (d.x / g * e.x + d.y / g * e.y + d.z / g * e.z) / g;
  SetCoord(&base, f, along);
  Write(out, base);
  return 1;
}

}  // namespace

MODLX_API void MODLX_CALL CSystemWorldToViewportDC(const Viewport* viewport,
                                                   const VertexRecord* world, VertexRecord* out) {
  if (!viewport || !world || !out) return;
  const Point3 p = ToDevice(viewport, ViewportGetMatrix(viewport), Of(world));
  Write(out, p);
}

MODLX_API int32_t MODLX_CALL CSystemViewportDCToWorld(const Viewport* viewport,
                                                      const VertexRecord* device,
                                                      VertexRecord* out) {
  if (!viewport || !device || !out) return 0;
  ViewportWVtoEV(viewport, device, out, 0);
  if (const Matrix* view = ViewportGetMatrix(viewport)) {
    Scratch inverse(MatrixOrthoInvertEx(view));
    if (inverse.get()) Write(out, TransformPoint(inverse.get(), out->x, out->y, out->z));
  }
  return 0;
}

MODLX_API int32_t MODLX_CALL WorldToWorkPlane(DrawingRecord*, const VertexRecord* world,
                                              VertexRecord* out, const Matrix*) {
  if (world && out && world != out) Write(out, Of(world));
  return 1;
}

MODLX_API int32_t MODLX_CALL WorkPlaneToWorld(DrawingRecord*, const VertexRecord* plane,
                                              VertexRecord* out, const Matrix*) {
  if (plane && out && plane != out) Write(out, Of(plane));
  return 1;
}

MODLX_API int32_t MODLX_CALL CSystemUserToViewport(const Viewport* viewport, const Matrix* user,
                                                   const VertexRecord* point, VertexRecord* out) {
  if (!point || !out) return 1;
  Scratch product(MatrixMatrixMultiplyEx(ViewportGetMatrix(viewport), user));
  Write(out, TransformPoint(product.get(), point->x, point->y, point->z));
  return 1;
}

MODLX_API int32_t MODLX_CALL CSystemUserToViewportEx(const Viewport* viewport, const Matrix* user,
                                                     const VertexRecord* point, VertexRecord* out) {
  return CSystemUserToViewport(viewport, user, point, out);
}

MODLX_API int32_t MODLX_CALL CSystemViewportToUser(const Viewport* viewport, const Matrix* user,
                                                   const VertexRecord* point, VertexRecord* out) {
  if (!point || !out) return 1;
  Scratch product(MatrixMatrixMultiplyEx(ViewportGetMatrix(viewport), user));
  if (!product.get()) {
    Write(out, Of(point));
    return 1;
  }
  Scratch inverse(MatrixOrthoInvertEx(product.get()));
  Write(out, TransformPoint(inverse.get(), point->x, point->y, point->z));
  return 1;
}

MODLX_API int32_t MODLX_CALL CSystemViewportToUserEx(const Viewport* viewport, const Matrix* user,
                                                     uint16_t locks, const VertexRecord* anchor,
                                                     const VertexRecord* point,
                                                     VertexRecord* out) {
  if (!anchor || !point || !out) return 0;
  const Point3 a = Of(anchor);
  VertexRecord p{};  // the inputs may be the out vertex
  p.x = point->x;
  p.y = point->y;
  p.z = point->z;
  VertexRecord b = p;
  b.x = a.x;
  b.y = a.y;
  b.z = a.z;
  point = &p;
  anchor = &b;
  Write(out, a);
  switch (locks & (CSYSTEM_LOCK_X | CSYSTEM_LOCK_Y | CSYSTEM_LOCK_Z)) {
    case 0:
    case CSYSTEM_LOCK_Z: return OnPlane(viewport, user, kZ, a.z, point, out);
    case CSYSTEM_LOCK_Y: return OnPlane(viewport, user, kY, a.y, point, out);
    case CSYSTEM_LOCK_X: return OnPlane(viewport, user, kX, a.x, point, out);
    case CSYSTEM_LOCK_X | CSYSTEM_LOCK_Y: return OnLine(viewport, user, kZ, anchor, point, out);
    case CSYSTEM_LOCK_X | CSYSTEM_LOCK_Z: return OnLine(viewport, user, kY, anchor, point, out);
    case CSYSTEM_LOCK_Y | CSYSTEM_LOCK_Z: return OnLine(viewport, user, kX, anchor, point, out);
    default: return 1;  // all three: the anchor
  }
}
