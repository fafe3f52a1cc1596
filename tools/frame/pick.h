// Picking the line or the arc nearest a point within the pick aperture, for
// the drawing tools that start from an existing graphic.
#pragma once

#include <cstdint>

#include "modlx40.h"
#include "win/types.h"

namespace qv::tools {

// The record a pick sends to the host's window (message 4519, wParam 0)
// when the picked graphic lies in another plane than the work plane.  It
// lives only for the call.
struct MatrixReport {
  DrawingRecord* drawing;
  const Matrix* matrix;  // the picked graphic's, owned by it
  intptr_t zero;
};

// The straight piece nearest the point (work-plane coordinates) into the
// scratch graphic, the nearest point into `out`: a plain graphic, or a
// double line, hatch fill or curve of the vertex kind (a hatch fill of the
// arc kind too), whose first segment is longer than 1e-7.  1 picked; 0
// otherwise, with the exclamation beep when `beep` is set.
int32_t PickLineGraphic(DrawingRecord* drawing, VertexRecord* point, VertexRecord* out, GraphicRecord* scratch,
                        int32_t beep, HWND window);
// The arc piece (kind 2, more than 3 vertices) nearest the point.
int32_t PickArcGraphic(DrawingRecord* drawing, VertexRecord* point, VertexRecord* out, GraphicRecord* scratch,
                       int32_t beep, HWND window);

// The search flags of the two picks.
constexpr uint32_t kPickLineFlags = 0x809;
constexpr uint32_t kPickArcFlags = 0x80A;

}  // namespace qv::tools
