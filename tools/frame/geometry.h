// Geometry the drawing tools share: straight lines as coefficients
// a·x + b·y + c = 0, their intersection, and elliptical arcs (kind-2
// graphics): a point on the ellipse along a ray, the tangent at a point,
// the tangent points seen from a point, whether a direction lies within the
// sweep.  Angles are radians, counter-clockwise.  Failures set the engine's
// result code: 2 degenerate geometry, 1 no memory.
#pragma once

#include <cstdint>

#include "modlx40.h"

namespace qv::tools {

// Called with each tangent point (a scratch vertex, valid only for the call)
// and the user value; 0 stops the walk.
using TangentPointProc = int32_t (*)(VertexRecord* point, intptr_t user);

// 1 when a or b is non-zero, 0 for coincident points.
int32_t LineCoefficients(const VertexRecord* p1, const VertexRecord* p2, double* a, double* b, double* c);
// The crossing of the infinite lines p1p2 and q1q2, a new vertex; null with
// result code 2 for parallel or degenerate lines.
VertexRecord* IntersectLines(const VertexRecord* p1, const VertexRecord* p2, const VertexRecord* q1,
                             const VertexRecord* q2);
// Where the ray from the centre through the point meets the ellipse; a new
// vertex; null with result code 2 at the centre.
VertexRecord* ArcProjectPoint(GraphicRecord* arc, const VertexRecord* point);
// The ellipse's point in the direction rotation + angle from the centre.
VertexRecord* ArcPointAtAngle(GraphicRecord* arc, double angle);
// Whether the direction lies within the arc's sweep (every one for a complete arc).
int32_t ArcContainsAngle(GraphicRecord* arc, double angle);
int32_t ArcContainsPoint(GraphicRecord* arc, const VertexRecord* point);
// The tangent a·x + b·y + c = 0 at a point of the ellipse; 0 when degenerate.
int32_t ArcTangentLineAt(GraphicRecord* arc, const VertexRecord* point, double* a, double* b, double* c);
// The tangent points within the sweep seen from (x, y), each reported to
// the callback; their count (0 from inside the ellipse), -1 on failure.
int32_t ArcTangentPointsFromPoint(double x, double y, GraphicRecord* arc, TangentPointProc callback, intptr_t user);

}  // namespace qv::tools
