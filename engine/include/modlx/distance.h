// Distances in x and y from a point to a segment or an infinite line
// within an aperture, and the projection of a point on a line.  Output
// points get a z interpolated along the segment or line.  -1 means farther
// than the aperture (the comparisons are strict).
#pragma once

#include "modlx/api.h"

// Snap requests of the distance queries.
#define SNAP_INTERSECTION 0x2000
#define SNAP_END_POINTS 0x4000
#define SNAP_CENTRES 0x8000
#define SNAP_MIDDLE_POINTS 0x10000
#define SNAP_QUADRANTS 0x20000

// Distance from p to the segment a-b (or to the snapped end or middle
// point), writing that point to out; -1 when beyond the aperture or when
// the snap requests leave nothing that a segment can answer.
MODLX_API double MODLX_CALL SegmentGetDistance(const VertexRecord* a, const VertexRecord* b,
                                               const VertexRecord* p, VertexRecord* out,
                                               double aperture, uint32_t snap);
// The squared distance within a squared aperture, or -1.
MODLX_API double MODLX_CALL SegmentGetDistanceSQR(const VertexRecord* a, const VertexRecord* b,
                                                  const VertexRecord* p, VertexRecord* out,
                                                  double aperture_squared, uint32_t snap);
// Distance from p to the infinite line through a and b, writing the foot.
MODLX_API double MODLX_CALL LineGetDistance(const VertexRecord* a, const VertexRecord* b,
                                            const VertexRecord* p, VertexRecord* out,
                                            double aperture);
MODLX_API double MODLX_CALL LineGetDistanceSQR(const VertexRecord* a, const VertexRecord* b,
                                               const VertexRecord* p, VertexRecord* out,
                                               double aperture_squared);
// Writes t with foot = a + t (b - a) (t = 1 when a and b share x and y) and
// the foot, z included; either output may be null; returns 1.
MODLX_API int32_t MODLX_CALL Perpendicular(const VertexRecord* p, const VertexRecord* a,
                                           const VertexRecord* b, double* t, VertexRecord* foot);
