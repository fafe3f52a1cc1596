// Vertices: free points and the positions of a graphic's ring.
#include "core/ring_walk.h"
#include "core/vertex.h"

#include <cmath>

#include "core/record_header.h"
#include "core/wrapper.h"
#include "core/handles.h"
#include "geometry/matrix.h"
#include "modlx/heap.h"
#include "modlx/numeric.h"

namespace {

// Creates, moves, compares, transforms and frees points, which may stand alone or belong to an
// owner. Moves of an existing vertex funnel through VertexSet, which stores the coordinates and
// then tells the owner through the moved hook; disposing of a single vertex uses the unlink hook
// instead. Changes to flags or the wrapper pointer do not notify the owner. The hooks are shared
// by all vertices, and each is tested for null before it is called.
qv::engine::VertexOwnerHooks g_owner_hooks;

// The bound of one side of a box widened by the tolerance, and the
// engine's comparison of the coordinate against it.
bool Below(double v, float bound, double tolerance) {
  // The float bound is widened first because float arithmetic could lose the tolerance: near
  // 1000000 floats are 0.0625 apart, so 0.01 would vanish.
  double edge = static_cast<double>(bound) - tolerance;
  return DoubleVsDouble(&v, &edge) < 0;
}
bool Above(double v, float bound, double tolerance) {
  double edge = static_cast<double>(bound) + tolerance;
  return DoubleVsDouble(&v, &edge) > 0;
}

}  // namespace

namespace qv::engine {

void SetVertexOwnerHooks(const VertexOwnerHooks& hooks) { g_owner_hooks = hooks; }
const VertexOwnerHooks& GetVertexOwnerHooks() { return g_owner_hooks; }

// Sets only the flags and coordinates; the other fields stay as MODLXNewEx delivers them. Null
// when the allocation fails.
VertexRecord* NewVertex(double x, double y, double z, uint16_t flags) {
  auto* v = static_cast<VertexRecord*>(MODLXNewEx(sizeof(VertexRecord)));
  if (!v) return nullptr;
  v->flags = flags;
  v->x = x;
  v->y = y;
  v->z = z;
  return v;
}

// Frees the vertices without calling the unlink hook, so the owner must drop its own pointers to
// the ring. Each vertex is freed inside the callback, so the walk must not touch it afterwards.
void VertexRingDispose(VertexRecord* first) {
  RingForEach(first, [](VertexRecord* v) {
    HandleDrop(v);
    WrapperAttach(v->wrapper, nullptr);
    MODLXDisposeEx(v);
  });
}

// Treats the point as a row vector, with the translation in row 3; the fourth column is not read.
// A null matrix leaves the point as it is.
Point3 TransformPoint(const Matrix* matrix, double x, double y, double z) {
  if (!matrix) return {x, y, z};
  const auto& m = matrix->m;
  return {x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0],
          x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1],
          x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]};
}

}  // namespace qv::engine

MODLX_API VertexRecord* MODLX_CALL VertexNewEx(double x, double y, double z) {
  return qv::engine::NewVertex(x, y, z, VERTEX_FLAGS_DEFAULT);
}

MODLX_API VertexRecord* MODLX_CALL VertexNewFromEx(const VertexRecord* from) {
  if (!from) return qv::engine::NewVertex(0, 0, 0, VERTEX_FLAGS_DEFAULT);
  return qv::engine::NewVertex(from->x, from->y, from->z, VERTEX_FLAGS_DEFAULT);
}

MODLX_API void MODLX_CALL VertexDispose(VertexRecord** vertex) {
  if (!vertex || !*vertex) return;
  VertexRecord* v = *vertex;
  qv::engine::HandleDrop(v);
  qv::engine::WrapperAttach(v->wrapper, nullptr);
  // The owner must unlink the vertex while its memory is still valid, hence before the block is
  // freed.
  if (v->owner && g_owner_hooks.unlink) g_owner_hooks.unlink(v->owner, v);
  MODLXDisposeEx(v);
  *vertex = nullptr;
}

MODLX_API VertexRecord* MODLX_CALL VertexSet(VertexRecord* vertex, double x, double y, double z) {
  if (!vertex) return nullptr;
  // An exact match returns early, so setting the same position again does not notify the owner.
  if (vertex->x == x && vertex->y == y && vertex->z == z) return vertex;
  vertex->x = x;
  vertex->y = y;
  vertex->z = z;
  if (vertex->owner && g_owner_hooks.moved) g_owner_hooks.moved(vertex->owner);
  return vertex;
}

MODLX_API VertexRecord* MODLX_CALL VertexSetFrom(VertexRecord* vertex, const VertexRecord* base,
                                                 double dx, double dy, double dz) {
  // With a base the deltas are added to it, and the base may be the vertex itself; without one
  // they are the absolute position.
  if (base) return VertexSet(vertex, base->x + dx, base->y + dy, base->z + dz);
  return VertexSet(vertex, dx, dy, dz);
}

// The tolerance grows with a's magnitude; the absolute part shrinks from
// 1e-10 to 1e-12 to 1e-15 as each coordinate is added, and the first two
// tests are strict.
MODLX_API int32_t MODLX_CALL VertexEqual(const VertexRecord* a, const VertexRecord* b) {
  if (!a || !b) return a == b;
  // Differences and magnitudes accumulate over the coordinates, so all three share one tolerance.
  // With a at the origin, a z difference of 1e-12 passes the first two tests but fails the last,
  // 1e-15 >= 1e-12. Only a's magnitude counts, so swapping the arguments can change a borderline
  // answer.
  double d = std::fabs(a->x - b->x);
  double m = std::fabs(a->x);
  if (!(m * 1e-10 + 1e-10 > d)) return 0;
  d += std::fabs(a->y - b->y);
  m += std::fabs(a->y);
  if (!(m * 1e-10 + 1e-12 > d)) return 0;
  d += std::fabs(a->z - b->z);
  m += std::fabs(a->z);
  return m * 1e-10 + 1e-15 >= d ? 1 : 0;
}

MODLX_API uint16_t MODLX_CALL VertexInExtents(const VertexRecord* vertex, const Extents* extents,
                                              double tolerance) {
  const auto& h = extents->header;
  // The bits combine for corners: with a box from 0 to 10 on both axes and tolerance 0.5, the
  // point (11, -1) gives 2 | 8 = 10. Zero means inside; z is ignored.
  uint16_t code = 0;
  if (Below(vertex->x, h.x1, tolerance)) code |= 1;
  if (Above(vertex->x, h.x2, tolerance)) code |= 2;
  if (Below(vertex->y, h.y1, tolerance)) code |= 8;
  if (Above(vertex->y, h.y2, tolerance)) code |= 4;
  return code;
}

MODLX_API int32_t MODLX_CALL VertexInExtentsAtAll(const VertexRecord* vertex,
                                                  const Extents* extents, double tolerance) {
  return VertexInExtents(vertex, extents, tolerance) == 0;
}

MODLX_API VertexRecord* MODLX_CALL VertexTransform(VertexRecord* vertex, const Matrix* matrix) {
  if (!vertex || !matrix) return vertex;
  auto p = qv::engine::TransformPoint(matrix, vertex->x, vertex->y, vertex->z);
  return VertexSet(vertex, p.x, p.y, p.z);
}

// Unlike VertexNewFromEx this keeps the source's flags; a null matrix gives an untransformed copy.
MODLX_API VertexRecord* MODLX_CALL VertexCopy(const VertexRecord* vertex, const Matrix* matrix) {
  if (!vertex) return nullptr;
  auto p = qv::engine::TransformPoint(matrix, vertex->x, vertex->y, vertex->z);
  return qv::engine::NewVertex(p.x, p.y, p.z, vertex->flags);
}

MODLX_API int32_t MODLX_CALL VertexTransformToPlane(const VertexRecord* vertex, VertexRecord* out,
                                                    const Matrix* plane, double offset) {
  if (!vertex || !out) return 0;
  // Copied before out is written, so out may be the same record as vertex.
  const double vx = vertex->x, vy = vertex->y;
  VertexSet(out, vx, vy, vertex->z);
  if (!plane) return 1;
  Matrix moved = *plane;
  if (std::fabs(offset) > qv::engine::kGeometryEpsilon) {
    // The plane followed by a move of (0, 0, offset).
    for (int i = 0; i < 4; ++i) moved.m[i][2] += plane->m[i][3] * offset;
  }
  // The images of the origin and the unit points give the plane's axes as seen in x and y.
  auto o = qv::engine::TransformPoint(&moved, 0, 0, 0);
  auto px = qv::engine::TransformPoint(&moved, 1, 0, 0);
  auto py = qv::engine::TransformPoint(&moved, 0, 1, 0);
  double ux = px.x - o.x, uy = px.y - o.y;
  double wx = py.x - o.x, wy = py.y - o.y;
  double dx = vx - o.x, dy = vy - o.y;
  double det = ux * wy - wx * uy;
  if (std::fabs(det) > qv::engine::kGeometryEpsilon) {
    // Cramer's rule solves for the plane coordinates. With origin (10, 0), axes (0, 1) and (-1,
    // 0), the point (10, 5) has det 1 and becomes (5, 0, 0).
    VertexSet(out, (wy * dx - wx * dy) / det, (ux * dy - uy * dx) / det, 0.0);
    return 1;
  }
  // The axes are parallel or vanish in x and y, so no unique solution exists; out keeps x and y
  // with z 0.
  VertexSet(out, vx, vy, 0.0);
  return 0;
}

MODLX_API VertexRecord* MODLX_CALL VertexCopyFlags(VertexRecord* vertex, const VertexRecord* source) {
  if (vertex && source) vertex->flags = source->flags;
  return vertex;
}

MODLX_API VertexRecord* MODLX_CALL prVertexSetFlags(VertexRecord* vertex, uint32_t flags) {
  if (vertex) vertex->flags = static_cast<uint16_t>(flags);
  return vertex;
}

MODLX_API VertexRecord* MODLX_CALL prVertexSetSomeFlags(VertexRecord* vertex, uint32_t bits,
                                                        uint32_t mask) {
  // Bits outside the mask are set too: flags 0x0F, mask 0x03 and bits 0x10 give 0x1C.
  if (vertex) vertex->flags = static_cast<uint16_t>((vertex->flags & ~mask) | bits);
  return vertex;
}

MODLX_API IWrapperLink* MODLX_CALL VertexGetWrapper(const VertexRecord* vertex) {
  return vertex ? vertex->wrapper : nullptr;
}

MODLX_API VertexRecord* MODLX_CALL VertexSetWrapper(VertexRecord* vertex, IWrapperLink* wrapper) {
  if (vertex) vertex->wrapper = wrapper;
  return vertex;
}
