// Point-to-segment and point-to-line distances with snapping, and the
// perpendicular projection.  Picking rests on these, so the aperture
// comparisons are strict: a point exactly at the aperture is not near.
#include <cmath>

#include "core/vertex.h"
#include "modlx/distance.h"

namespace {

constexpr uint32_t kAllSnaps =
    SNAP_INTERSECTION | SNAP_END_POINTS | SNAP_CENTRES | SNAP_MIDDLE_POINTS | SNAP_QUADRANTS;
// The requests a straight segment can answer.
constexpr uint32_t kSegmentSnaps = SNAP_INTERSECTION | SNAP_END_POINTS | SNAP_MIDDLE_POINTS;
constexpr uint16_t kSnapEndFlag = 0x20;  // a vertex that snaps even when not drawn

double Distance2D(const VertexRecord* p, double x, double y) {
  const double ex = p->x - x, ey = p->y - y;
  return std::sqrt(ex * ex + ey * ey);
}

void Write(VertexRecord* out, double x, double y, double z) {
  if (out) VertexSet(out, x, y, z);
}

void WriteVertex(VertexRecord* out, const VertexRecord* v) { Write(out, v->x, v->y, v->z); }

// The point at s = D / L along a-b, z included.
void WriteAlong(VertexRecord* out, const VertexRecord* a, const VertexRecord* b, double s) {
  Write(out, a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z));
}

double Squared(double r) { return r < 0 ? r : r * r; }

}  // namespace

MODLX_API double MODLX_CALL SegmentGetDistance(const VertexRecord* a, const VertexRecord* b,
                                               const VertexRecord* p, VertexRecord* out,
                                               double aperture, uint32_t snap) {
  if (!a || !b || !p) return -1;
  if ((snap & kAllSnaps) && !(snap & kSegmentSnaps)) return -1;
  const double dx = b->x - a->x, dy = b->y - a->y;
  const double dA = Distance2D(p, a->x, a->y);
  if (dx * dx + dy * dy == 0) {
    if (!(dA < aperture)) return -1;
    WriteVertex(out, a);
    return dA;
  }
  const double len = std::sqrt(dx * dx + dy * dy);
  const double along = ((p->x - a->x) * dx + (p->y - a->y) * dy) / len;
  const double dB = Distance2D(p, b->x, b->y);
  double result;
  if (along < 0) {
    if (!(dA < aperture)) return -1;
    WriteVertex(out, a);
    result = dA;
  } else if (along > len) {
    if (!(dB < aperture)) return -1;
    WriteVertex(out, b);
    result = dB;
  } else {
    double k = std::fabs(dx * (p->y - a->y) - dy * (p->x - a->x)) / len;
    if (!(k < aperture)) return -1;
    WriteAlong(out, a, b, along / len);
    result = k;
  }
  if (!(snap & (SNAP_END_POINTS | SNAP_MIDDLE_POINTS))) return result;

  // Snapping: a drawn segment (either end pen-down) snaps its middle and
  // ends; an undrawn one only where its vertices ask for it.
  double limit = 2 * std::fmax(dA, dB);
  const bool drawn = (a->flags & VERTEX_PEN_DOWN) || (b->flags & VERTEX_PEN_DOWN);
  if (snap & SNAP_MIDDLE_POINTS) {
    const double mx = (a->x + b->x) / 2, my = (a->y + b->y) / 2, mz = (a->z + b->z) / 2;
    const double dM = Distance2D(p, mx, my);
    if (dM < limit && (drawn || ((a->flags & kSnapEndFlag) && (b->flags & kSnapEndFlag)))) {
      Write(out, mx, my, mz);
      result = limit = dM;
    }
  }
  if (snap & SNAP_END_POINTS) {
    if (dA < limit && (drawn || (a->flags & kSnapEndFlag))) {
      WriteVertex(out, a);
      result = limit = dA;
    }
    if (dB < limit && (drawn || (b->flags & kSnapEndFlag))) {
      WriteVertex(out, b);
      result = dB;
    }
  }
  return result;
}

MODLX_API double MODLX_CALL SegmentGetDistanceSQR(const VertexRecord* a, const VertexRecord* b,
                                                  const VertexRecord* p, VertexRecord* out,
                                                  double aperture_squared, uint32_t snap) {
  return Squared(SegmentGetDistance(a, b, p, out, std::sqrt(aperture_squared), snap));
}

MODLX_API double MODLX_CALL LineGetDistance(const VertexRecord* a, const VertexRecord* b,
                                            const VertexRecord* p, VertexRecord* out,
                                            double aperture) {
  if (!a || !b || !p) return -1;
  const double dx = b->x - a->x, dy = b->y - a->y;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len == 0) {
    double dA = Distance2D(p, a->x, a->y);
    if (!(dA < aperture)) return -1;
    WriteVertex(out, a);
    return dA;
  }
  double k = std::fabs(dx * (p->y - a->y) - dy * (p->x - a->x)) / len;
  if (!(k < aperture)) return -1;
  const double along = ((p->x - a->x) * dx + (p->y - a->y) * dy) / len;
  WriteAlong(out, a, b, along / len);
  return k;
}

MODLX_API double MODLX_CALL LineGetDistanceSQR(const VertexRecord* a, const VertexRecord* b,
                                               const VertexRecord* p, VertexRecord* out,
                                               double aperture_squared) {
  return Squared(LineGetDistance(a, b, p, out, std::sqrt(aperture_squared)));
}

MODLX_API int32_t MODLX_CALL Perpendicular(const VertexRecord* p, const VertexRecord* a,
                                           const VertexRecord* b, double* t, VertexRecord* foot) {
  if (!p || !a || !b) return 0;
  const double dx = b->x - a->x, dy = b->y - a->y;
  const double dd = dx * dx + dy * dy;
  const double s = dd != 0 ? ((p->x - a->x) * dx + (p->y - a->y) * dy) / dd : 1.0;
  if (t) *t = s;
  WriteAlong(foot, a, b, s);
  return 1;
}
