// Picking: the nearest graphic to a point within an aperture, searched
// depth first through a graphic tree, with snapping, the collection of
// every piece near the point and the intersections of two graphics near
// it.  Distances are measured in x and y only; the queries answer squared
// distances (the square root on request) and -1 when nothing lies within
// the aperture.
#pragma once

#include "modlx/api.h"

struct Matrix;

// Pick flags: the kinds to measure in the low byte (0xFF: every kind; 0:
// the queries answer -1 at once), which graphics and vertices count, and
// the snap requests (SNAP_*, modlx/distance.h).
#define PICK_VERTEX_GRAPHICS 0x01
#define PICK_ARCS 0x02
#define PICK_TEXT 0x04
#define PICK_INSERTS 0x08
#define PICK_OLE 0x10
#define PICK_VIEWPORTS 0x20
#define PICK_SURFACES 0x40
#define PICK_MESHES 0x80
#define PICK_ALL_KINDS 0xFF
#define PICK_REGEN_FIRST 0x100     // a regen method measures first
#define PICK_SNAP_VERTICES 0x200   // graphics with 0x20 vertices; those count
#define PICK_FRAME_VERTICES 0x400  // graphics with 0x80 vertices; those count
#define PICK_SELECTABLE 0x800      // selectable and unlimited graphics; 0x10 vertices count
#define PICK_ALL_GRAPHICS 0xE00
#define PICK_ALL_PEN_DOWN 0x1000   // every counted vertex draws its segment

// The squared distance of the nearest hit (its square root when sqrt is
// non-zero and the distance positive), -1 for none.  The out vertex gets
// the nearest point; the result graphic (a vertex graphic of the caller)
// gets the hit piece; *hit the top-level child hit.  Without a hit pointer
// only the intersection snap (0x2000) can answer.
MODLX_API double MODLX_CALL GraphicGetDistanceEx2(GraphicRecord* graphic, VertexRecord* point,
                                                  const Matrix* matrix, VertexRecord* out,
                                                  GraphicRecord* result, GraphicRecord** hit,
                                                  double aperture, uint32_t flags, int32_t regen_id,
                                                  int32_t square_root);
// With a null continuation GraphicGetDistanceEx2; otherwise the first
// child hit after *continuation, which then holds that child.
MODLX_API double MODLX_CALL GraphicGetDistanceEx(GraphicRecord* graphic, GraphicRecord** continuation,
                                                 VertexRecord* point, const Matrix* matrix,
                                                 VertexRecord* out, GraphicRecord* result,
                                                 GraphicRecord** hit, double aperture, uint32_t flags,
                                                 int32_t regen_id, int32_t square_root);
// The distance (not squared) from the point to the nearest intersection of
// the two graphics' pieces near it; -1 when none or a graphic is missing.
// The intersection points are appended to the result graphic when given.
// The caller removes the arguments.
MODLX_API double GetIntersections(GraphicRecord* first, GraphicRecord* second, VertexRecord* point,
                                  const Matrix* matrix, VertexRecord* out, GraphicRecord* result,
                                  double aperture);
// The distance from the point to the graphic's nearest point (written to
// nearest), with the pick flags given as option.
MODLX_API double MODLX_CALL GraphicGetNearestPoint(GraphicRecord* graphic, VertexRecord* point,
                                                   VertexRecord* nearest, intptr_t ignored,
                                                   uint32_t option);
