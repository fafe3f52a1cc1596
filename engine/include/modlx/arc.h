// Arcs, circles and ellipses (graphic kind 2).  The shape lives in the
// arc's first four vertices: the centre, the start point, the end point and
// the axis point a quarter turn of the parameter after the start; further
// vertices are link vertices tying points of other graphics to the arc.
// The arc data is derived from the vertices whenever the arc needs
// regeneration.  Angles are radians; start and end are ellipse parameters.
//
// Every operation first checks that it was given an arc with arc data and
// its four defining vertices; otherwise it changes nothing and answers 0
// (HUGE_VAL for the value getters).
#pragma once

#include "modlx/api.h"

struct Matrix;

// The kind data of an arc graphic (derived, never the master copy).
struct ArcKindData {
  double major;     // the semi-axis along the rotation direction
  double minor;     // the other semi-axis
  double start;     // parameter of the start vertex
  double end;       // parameter of the end vertex
  double rotation;  // 0, or in the open range 0 to pi/2
  uint8_t flipped;  // 1 when the arc runs clockwise
};

// The caller's record filled by ArcGetCRRSERotF: always a counter-clockwise
// sweep from start to end (end >= start, flipped 0).
struct ArcGeometryRecord {
  double center_x, center_y;
  double start_x, start_y;
  double end_x, end_y;
  double major, minor;
  double start, end;
  double rotation;
  int32_t flipped;
  int32_t complete;  // start and end points coincide within 1e-7
};

MODLX_API int32_t MODLX_CALL ArcUpdate(GraphicRecord* arc);
MODLX_API VertexRecord* MODLX_CALL ArcGetCenter(GraphicRecord* arc);
MODLX_API double MODLX_CALL ArcGetMajor(GraphicRecord* arc);
MODLX_API double MODLX_CALL ArcGetMinor(GraphicRecord* arc);
MODLX_API double MODLX_CALL ArcGetStart(GraphicRecord* arc);
MODLX_API double MODLX_CALL ArcGetEnd(GraphicRecord* arc);
MODLX_API double MODLX_CALL ArcGetRotation(GraphicRecord* arc);
MODLX_API int32_t MODLX_CALL ArcIsFlipped(GraphicRecord* arc);
MODLX_API int32_t MODLX_CALL ArcIsCircular(GraphicRecord* arc);
MODLX_API int32_t MODLX_CALL ArcIsComplete(GraphicRecord* arc);

// The defining vertices copied into the caller's vertex, through the
// matrix when one is given; 1, or 0 with the vertex untouched.
MODLX_API int32_t MODLX_CALL ArcGetXCenterVertex(GraphicRecord* arc, const Matrix* matrix,
                                                 VertexRecord* out);
MODLX_API int32_t MODLX_CALL ArcGetXStartVertex(GraphicRecord* arc, const Matrix* matrix,
                                                VertexRecord* out);
MODLX_API int32_t MODLX_CALL ArcGetXEndVertex(GraphicRecord* arc, const Matrix* matrix,
                                              VertexRecord* out);
// The values of the arc as seen through the matrix (the plain values
// without one).
MODLX_API double MODLX_CALL ArcGetXMajor(GraphicRecord* arc, const Matrix* matrix);
MODLX_API double MODLX_CALL ArcGetXMinor(GraphicRecord* arc, const Matrix* matrix);
MODLX_API double MODLX_CALL ArcGetXRotation(GraphicRecord* arc, const Matrix* matrix);
MODLX_API double MODLX_CALL ArcGetXStartAngle(GraphicRecord* arc, const Matrix* matrix);
MODLX_API double MODLX_CALL ArcGetXEndAngle(GraphicRecord* arc, const Matrix* matrix);
MODLX_API int32_t MODLX_CALL ArcGetXFlipped(GraphicRecord* arc, const Matrix* matrix);
MODLX_API int32_t MODLX_CALL ArcGetCRRSERotF(GraphicRecord* arc, const Matrix* matrix,
                                             ArcGeometryRecord* out);

// Setters: the result of ArcUpdate; 0 for a degenerate radius or a
// non-finite argument, with nothing changed.
MODLX_API int32_t MODLX_CALL ArcSetXYR(GraphicRecord* arc, double x, double y, double z,
                                       double radius);
MODLX_API int32_t MODLX_CALL ArcSetXYRSE(GraphicRecord* arc, double x, double y, double z,
                                         double radius, double start, double end);
MODLX_API int32_t MODLX_CALL ArcSetXYRRSE(GraphicRecord* arc, double x, double y, double z,
                                          double major, double minor, double start, double end);
MODLX_API int32_t MODLX_CALL ArcSetXYRRSERot(GraphicRecord* arc, double x, double y, double z,
                                             double major, double minor, double start,
                                             double end, double rotation);

// Ties the handle points of the other graphic that lie on the arc (or at
// its centre) to it as link vertices; the number of vertices added.
MODLX_API int32_t MODLX_CALL ArcAddAssociate(GraphicRecord* arc, GraphicRecord* other,
                                             DrawingRecord* drawing);
// Moves the link vertices back onto the changed arc.
MODLX_API void MODLX_CALL ArcUpdateLinkVertices(GraphicRecord* arc);
