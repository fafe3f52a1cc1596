// Internal side of intersection and clipping: the outline classification,
// the mapped point tests, the quadratic solver and the elliptic-arc
// intersections that picking and snapping use.
#pragma once

#include <cstdint>

#include "modlx/arc.h"
#include "modlx/intersect.h"

struct GraphicRecord;
struct Extents;
struct Matrix;

namespace qv::engine {

// Relation of a graphic to a closed outline.
constexpr uint32_t kOutlineInside = 0x20;
constexpr uint32_t kOutlineOutside = 0x40;
constexpr uint32_t kOutlineCrossing = 0x60;

uint32_t GraphicOutlineRelation(GraphicRecord* graphic, GraphicRecord* outline,
                                const Matrix* matrix, bool whole, const Extents* outline_extents);
int32_t VertexInMappedPolyline(const VertexRecord* point, const Matrix* matrix,
                               GraphicRecord* outline);
int32_t VertexInTextFrame(const VertexRecord* point, const Matrix* matrix, GraphicRecord* text);
// Real roots of a x^2 + b x + c = 0: 0, 1 (both outputs hold it) or 2.
int32_t SolveQuadratic(double a, double b, double c, double* first, double* second);

// A segment against an elliptic arc (closed form); new vertices at the
// points when an array is given (the caller disposes them).
int32_t SegmentEllipseArcIntersection(const VertexRecord* s1, const VertexRecord* s2, bool limit,
                                      const ArcGeometryRecord* arc, double* first, double* second,
                                      VertexRecord** points);
// The evaluations after which the march stops with the points found.
constexpr int32_t kMarchLimit = 100000;
// Two elliptic arcs (a march over the smaller one); up to four new
// vertices.  A record whose end lies below its start gets a turn added to
// its end.  The march stops after the given number of evaluations.
int32_t EllipseArcsIntersection(ArcGeometryRecord* arc1, ArcGeometryRecord* arc2,
                                VertexRecord** points, int32_t limit = kMarchLimit);

}  // namespace qv::engine
