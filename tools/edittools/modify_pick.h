// The pick and intersection routines the modify tools share: one straight
// segment of a line-like graphic under the pointer, the crossings of an
// infinite line with a polyline's segments or with an arc, the callback
// that keeps the crossing nearest a reference point, and the 2D
// orientation product.
#pragma once

#include <cstdint>
#include <vector>

#include "modlx40.h"

namespace qv::tools {

// The segment search flags of the pick and those of the search again
// within the picked graphic alone.
constexpr uint32_t kSegmentPickFlags = 3587;
constexpr uint32_t kOwnPathFlags = 0x1401;

// Picks the straight segment nearest the point (work-plane coordinates)
// within the pick aperture: a top-level, changeable graphic without regen
// method, or a double line, hatch fill or curve; a double line's piece of
// its generated outline is replaced by the segment of its own path.  The
// nearest point goes to `out`, the segment (or an arc piece) to `scratch`,
// both in work-plane coordinates, and the graphic to *graphic.  1 when
// picked; 0 with *graphic cleared otherwise (the exclamation beep when
// `beep` is set).
int32_t PickSegment(DrawingRecord* drawing, VertexRecord* point, VertexRecord* out, GraphicRecord** graphic,
                    GraphicRecord* scratch, int32_t beep);

// Called with each crossing (a vertex of the enumerator, disposed after
// the call); 0 stops the walk.
using IntersectionCallback = int32_t (*)(VertexRecord* intersection, void* data);

// The crossings of the infinite line through the line graphic's first two
// vertices with the polyline's segments (a crossing at a vertex counts for
// both segments).  Without `all_segments` a pen-up second line vertex
// gives none and pen-up segments of the polyline are passed over.  The
// number of crossings handed to the callback.
int32_t LineCrossPolyline(GraphicRecord* line, GraphicRecord* polyline, IntersectionCallback callback, void* data,
                          int32_t all_segments);
// The crossings (0, 1 or 2) of that line with the arc's sweep, the second
// root first.  `all_segments` is not read: an arc has one piece.
int32_t LineCrossArc(GraphicRecord* line, GraphicRecord* arc, IntersectionCallback callback, void* data,
                     int32_t all_segments);

// What KeepNearestIntersection keeps: the reference point (the caller's),
// and the nearest crossing so far (a copy owned here) with its squared
// distance from the reference.
struct NearestIntersection {
  const VertexRecord* reference = nullptr;
  VertexRecord* nearest = nullptr;
  double distance2 = 0;

  NearestIntersection() = default;
  explicit NearestIntersection(const VertexRecord* ref) : reference(ref) {}
  ~NearestIntersection() { VertexDispose(&nearest); }
  NearestIntersection(const NearestIntersection&) = delete;
  NearestIntersection& operator=(const NearestIntersection&) = delete;
};
// The intersection callback over a NearestIntersection: the first crossing
// is copied, a later one moves it only when strictly nearer (3D).  1.
int32_t KeepNearestIntersection(VertexRecord* intersection, void* nearest);

// (a.x - b.x) * (c.y - b.y) - (a.y - b.y) * (c.x - b.x).
double Cross2D(const VertexRecord* a, const VertexRecord* b, const VertexRecord* c);

// Whether the graphic's regen method is the one registered under the name
// in the drawing's application (the current one without).
bool HasRegenMethodNamed(DrawingRecord* drawing, GraphicRecord* graphic, const char* name);

}  // namespace qv::tools

namespace qv::tools {

// Picks the arc, circle or ellipse nearest the point (work-plane
// coordinates) within the pick aperture: a changeable, top-level arc that
// is not a member of a group.  The nearest point goes to `out` and the arc
// to *arc; 1 when picked, else 0 with *arc cleared (the exclamation beep
// when `beep` is set).
int32_t PickArcAt(DrawingRecord* drawing, VertexRecord* point, VertexRecord* out, GraphicRecord** arc, int32_t beep);

}  // namespace qv::tools

namespace qv::tools {

// The graphic's vertices in order.
std::vector<VertexRecord*> VerticesOf(GraphicRecord* graphic);
// The distance of two points in x, y and z.
double Distance3(const VertexRecord* a, const VertexRecord* b);

}  // namespace qv::tools
