// Planar intersection and clipping in x and y: points in triangles and
// closed outlines, graphics against outlines, segments against segments,
// circular arcs and ellipses, and the hiding of the parts of vertex
// graphics inside a text frame or another outline.
//
// A closed outline is a vertex graphic whose last vertex repeats the first;
// a text frame is vertices 1 to 5 of a text graphic.
#pragma once

#include "modlx/api.h"

struct Matrix;
struct Extents;

MODLX_API int32_t MODLX_CALL VertexInTriangle(const VertexRecord* point, const VertexRecord* a,
                                              const VertexRecord* b, const VertexRecord* c);
MODLX_API int32_t MODLX_CALL VertexInPolyline(const VertexRecord* point, GraphicRecord* outline);
// With whole set, 1 only when the graphic lies entirely inside the outline;
// otherwise 1 when some part of it lies inside.
MODLX_API int32_t MODLX_CALL GraphicInPolyline(GraphicRecord* graphic, GraphicRecord* outline,
                                               int32_t whole);
// 0 when the graphic qualifies (mode 1: entirely inside the box, 0: touching
// it), otherwise a non-zero code.
MODLX_API uint32_t MODLX_CALL GraphicInExtentsEx(GraphicRecord* graphic, const Matrix* matrix,
                                                 const Extents* box, int32_t mode);
// 1 when the segments meet within both; t on a and u on b are written when
// the lines cross (or the ends touch), whether or not within the segments.
MODLX_API int32_t MODLX_CALL SegmentsIntersection(const VertexRecord* a1, const VertexRecord* a2,
                                                  const VertexRecord* b1, const VertexRecord* b2,
                                                  double* t, double* u, VertexRecord* point);
// Crossings of a segment with the circular arc from start to end
// (counter-clockwise, end above start); segment parameters out.
MODLX_API int32_t MODLX_CALL SegmentArcIntersection(const VertexRecord* s1, const VertexRecord* s2,
                                                    const VertexRecord* center, double radius,
                                                    double start, double end, double* first,
                                                    double* second);
// The same crossings as angles on the arc.
MODLX_API int32_t MODLX_CALL ArcSegmentIntersection(const VertexRecord* center, double radius,
                                                    double start, double end,
                                                    const VertexRecord* s1, const VertexRecord* s2,
                                                    double* first, double* second);
// The infinite line through (x1, y1)-(x2, y2) against the whole ellipse of
// the arc (lineXell) or its sweep (lineXarc); each output is x, y.  The bit
// mask of valid outputs.
MODLX_API int32_t MODLX_CALL lineXell(const double* x1, const double* y1, const double* x2,
                                      const double* y2, GraphicRecord* arc, double* point1,
                                      double* point2);
MODLX_API int32_t MODLX_CALL lineXarc(const double* x1, const double* y1, const double* x2,
                                      const double* y2, GraphicRecord* arc, double* point1,
                                      double* point2);
MODLX_API int32_t MODLX_CALL SegmentClipToText(const VertexRecord* s1, const VertexRecord* s2,
                                               GraphicRecord* text, double* lowest,
                                               double* highest);
MODLX_API int32_t MODLX_CALL ArcClipToText(const VertexRecord* center, double radius, double start,
                                           double end, GraphicRecord* text, double* lowest,
                                           double* highest);
MODLX_API int32_t MODLX_CALL GraphicClipToText(GraphicRecord* graphic, GraphicRecord* text);
MODLX_API int32_t MODLX_CALL GraphicClipToGraphic(GraphicRecord* graphic, GraphicRecord* outline);
