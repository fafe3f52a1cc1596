// Cameras: eye, target, up vector and projection of a view, and the moves
// and turns the view tools make with them.
#include <cmath>

#include "core/heap_internal.h"
#include "geometry/camera.h"
#include "geometry/matrix.h"

namespace {

using qv::engine::kGeometryEpsilon;
using qv::engine::Point3;

Point3 Sub(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 Add(Point3 a, Point3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 Mul(Point3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(Point3 a) { return std::sqrt(Dot(a, a)); }
Point3 Cross(Point3 a, Point3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A free vertex on the stack, for the matrix builders that take vertices.
VertexRecord At(Point3 p) {
  VertexRecord v{};
  v.flags = VERTEX_FLAGS_DEFAULT;
  v.x = p.x;
  v.y = p.y;
  v.z = p.z;
  return v;
}
Point3 Of(const VertexRecord* v) { return {v->x, v->y, v->z}; }

// The derived vectors; false when degenerate (length not above 1e-7).
bool UnitUp(const Camera* c, Point3* out) {
  double l = Length(c->up);
  if (l <= kGeometryEpsilon) return false;
  *out = Mul(c->up, 1.0 / l);
  return true;
}
bool ViewDirection(const Camera* c, Point3* out) {
  Point3 v = Sub(c->eye, c->target);
  double l = Length(v);
  if (l <= kGeometryEpsilon) return false;
  *out = Mul(v, 1.0 / l);
  return true;
}
bool RightVector(const Camera* c, Point3* out) {
  Point3 u, v;
  if (!UnitUp(c, &u) || !ViewDirection(c, &v)) return false;
  *out = Cross(u, v);
  return true;
}

// Makes the up vector unit and perpendicular to the line of sight; 0 when
// that cannot be done (the up vector may be normalised by then).
int32_t Reorthonormalise(Camera* c) {
  double l = Length(c->up);
  if (l <= kGeometryEpsilon) return 0;
  c->up = Mul(c->up, 1.0 / l);
  Point3 v = Sub(c->eye, c->target);
  double vl = Length(v);
  if (vl <= kGeometryEpsilon) return 0;
  v = Mul(v, 1.0 / vl);
  double d = Dot(c->up, v);
  if (std::fabs(d) <= kGeometryEpsilon) return 1;
  Point3 w = Sub(c->up, Mul(v, d));
  double wl = Length(w);
  if (wl <= kGeometryEpsilon) return 0;
  c->up = Mul(w, 1.0 / wl);
  return 1;
}

int32_t SettleOrReset(Camera* c) {
  int32_t r = Reorthonormalise(c);
  if (!r) qv::engine::CameraReset(c);
  return r;
}

// Takes the eye and the point eye + up through the matrix; the target stays
// (every turning axis passes through it).
int32_t TransformCamera(Camera* c, const Matrix* m) {
  Point3 eye = qv::engine::TransformPoint(m, c->eye.x, c->eye.y, c->eye.z);
  Point3 tip = Add(c->eye, c->up);
  tip = qv::engine::TransformPoint(m, tip.x, tip.y, tip.z);
  c->eye = eye;
  c->up = Sub(tip, eye);
  return SettleOrReset(c);
}

int32_t Turn(Camera* c, Point3 axis, double angle) {
  VertexRecord target = At(c->target), a = At(Add(c->target, axis));
  Matrix* m = MatrixRotateAxis(&target, &a, angle);
  if (!m) return 0;
  int32_t r = TransformCamera(c, m);
  MatrixDispose(&m);
  return r;
}

int32_t Move(Camera* c, Point3 by) {
  c->eye = Add(c->eye, by);
  c->target = Add(c->target, by);
  return SettleOrReset(c);
}

}  // namespace

namespace qv::engine {

void CameraReset(Camera* camera) {
  camera->eye = {0, 0, 1};
  camera->target = {0, 0, 0};
  camera->up = {0, 1, 0};
}

}  // namespace qv::engine

MODLX_API Camera* MODLX_CALL CameraNewEx() {
  auto* c = static_cast<Camera*>(MODLXNewEx(sizeof(Camera)));
  if (c) qv::engine::CameraReset(c);
  return c;
}

MODLX_API void MODLX_CALL CameraDispose(Camera** camera) {
  if (!camera) return;
  MODLXDisposeEx(*camera);
  *camera = nullptr;
}

MODLX_API Camera* MODLX_CALL CameraCopyEx(const Camera* camera) {
  if (!camera) return nullptr;
  auto* c = static_cast<Camera*>(MODLXNewEx(sizeof(Camera)));
  if (c) *c = *camera;
  return c;
}

MODLX_API void MODLX_CALL CameraCopyFrom(const Camera* source, Camera* dest) {
  if (source && dest) *dest = *source;
}

MODLX_API int16_t MODLX_CALL CameraGetProjection(const Camera* camera) { return camera ? camera->projection : 0; }

MODLX_API void MODLX_CALL CameraSetProjection(Camera* camera, int16_t projection) {
  if (camera) camera->projection = projection;
}

MODLX_API int32_t MODLX_CALL CameraSetParameters(Camera* camera, const VertexRecord* eye,
                                                 const VertexRecord* target,
                                                 const VertexRecord* up) {
  if (!camera || !eye || !target || !up) return 0;
  camera->eye = Of(eye);
  camera->target = Of(target);
  camera->up = Of(up);
  return SettleOrReset(camera);
}

#define QV_CAMERA_GETTER(name, field, axis) \
  MODLX_API double MODLX_CALL name(const Camera* camera) { return camera ? camera->field.axis : 0.0; }
QV_CAMERA_GETTER(CameraGetPositionX, eye, x)
QV_CAMERA_GETTER(CameraGetPositionY, eye, y)
QV_CAMERA_GETTER(CameraGetPositionZ, eye, z)
QV_CAMERA_GETTER(CameraGetPointX, target, x)
QV_CAMERA_GETTER(CameraGetPointY, target, y)
QV_CAMERA_GETTER(CameraGetPointZ, target, z)
QV_CAMERA_GETTER(CameraGetUpX, up, x)
QV_CAMERA_GETTER(CameraGetUpY, up, y)
QV_CAMERA_GETTER(CameraGetUpZ, up, z)
#undef QV_CAMERA_GETTER

MODLX_API Matrix* MODLX_CALL CameraGetMatrix(const Camera* camera) {
  if (!camera) return nullptr;
  // The x point equals the origin, so the basis takes its x axis from
  // up x (target - eye); view z runs from the eye towards the target.
  VertexRecord o = At(camera->eye), x = At(camera->eye), y = At(Add(camera->eye, camera->up)),
               z = At(camera->target);
  return MatrixBasisTo(&o, &x, &y, &z);
}

MODLX_API Camera* MODLX_CALL CameraFromMatrix(const Matrix* matrix) {
  if (!MatrixIsOrtho(matrix)) return nullptr;
  Matrix* inv = MatrixOrthoInvertEx(matrix);
  if (!inv) return nullptr;
  Point3 eye = qv::engine::TransformPoint(inv, 0, 0, 0);
  Point3 up = Sub(qv::engine::TransformPoint(inv, 0, 1, 0), eye);
  Point3 target = qv::engine::TransformPoint(inv, 0, 0, 1);
  MatrixDispose(&inv);
  Camera* c = CameraNewEx();
  if (!c) return nullptr;
  VertexRecord e = At(eye), t = At(target), u = At(up);
  CameraSetParameters(c, &e, &t, &u);
  return c;
}

MODLX_API int32_t MODLX_CALL CameraMoveUp(Camera* camera, double distance) {
  Point3 u;
  if (!camera || !UnitUp(camera, &u)) return 0;
  return Move(camera, Mul(u, distance));
}

MODLX_API int32_t MODLX_CALL CameraMoveLeft(Camera* camera, double distance) {
  Point3 r;
  if (!camera || !RightVector(camera, &r)) return 0;
  return Move(camera, Mul(r, distance));
}

MODLX_API int32_t MODLX_CALL CameraTurnUp(Camera* camera, double angle) {
  Point3 r;
  if (!camera || !RightVector(camera, &r)) return 0;
  return Turn(camera, r, angle);
}

MODLX_API int32_t MODLX_CALL CameraTurnLeft(Camera* camera, double angle) {
  Point3 u;
  if (!camera || !UnitUp(camera, &u)) return 0;
  return Turn(camera, u, angle);
}

MODLX_API int32_t MODLX_CALL CameraRotateLeft(Camera* camera, double angle) {
  Point3 v;
  if (!camera || !ViewDirection(camera, &v)) return 0;
  return Turn(camera, v, angle);
}
