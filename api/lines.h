// The line commands' shared builders: the polyline of given points and the
// point sets of the rectangles and the regular polygon, reused by the
// double-line commands with their own style.
#pragma once

#include <cstdint>

#include "cmdlib/cmdlib40.h"

namespace cmdlib {

// The drawing variable of the polygon's side count.
constexpr uint16_t kPolySidesVariable = 20639;

// What a polyline is made as.
struct PolylineStyle {
  int32_t regen_method;
  const char* style;
  int32_t tree_kind;
};
constexpr PolylineStyle kPlainLines{0, "Generic Properties", 11};

// The polyline through `count` points, closed when asked.
HRESULT BuildPolyline(int32_t count, const double* x, const double* y, const double* z, int32_t close,
                      const PolylineStyle& style, const DwgContext* context, GraphicRecord** out, uint32_t undo_id,
                      ApiErrorRecord* error);
HRESULT RectanglePolyline(const double p1[3], const double p2[3], const PolylineStyle& style, const DwgContext* context,
                          GraphicRecord** out, uint32_t undo_id, ApiErrorRecord* error);
HRESULT RotatedRectanglePolyline(const double p1[3], const double p2[3], double width, const PolylineStyle& style,
                                 const DwgContext* context, GraphicRecord** out, uint32_t undo_id,
                                 ApiErrorRecord* error);
HRESULT RegularPolygonPolyline(const double centre[3], const double corner[3], int32_t sides,
                               const PolylineStyle& style, const DwgContext* context, GraphicRecord** out,
                               uint32_t undo_id, ApiErrorRecord* error);

// A two-vertex line from P1 to P2.
HRESULT MakeTwoPointLine(const double p1[3], const double p2[3], const PolylineStyle& style, const DwgContext* context,
                         GraphicRecord** out, uint32_t undo_id, ApiErrorRecord* error);
// The one-vertex start of an open polyline, in the drawing and recorded at once.
HRESULT StartOpenGraphic(const double point[3], const PolylineStyle& style, const DwgContext* context,
                         GraphicRecord** out, uint32_t undo_id, ApiErrorRecord* error);
// The line from the reference graphic's line (its first two vertices) to
// the point: parallel to it, or perpendicular.
enum class ReferenceUse { kParallel, kPerpendicular };
HRESULT ReferenceLineCommand(ReferenceUse use, const PolylineStyle& style, const DwgContext* context,
                             GraphicRecord* reference, const double point[3], GraphicRecord** out, uint32_t undo_id,
                             ApiErrorRecord* error);

}  // namespace cmdlib
