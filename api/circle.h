// The arc graphics' builders, shared by the circle, arc and ellipse
// commands and by the construction circles.
#pragma once

#include <cstdint>

#include "cmdlib/cmdlib40.h"

namespace cmdlib {

constexpr double kFullTurn = 6.283185307179586;

// Settings a construction circle gets after its undo record has ended:
// the construction layer (in the root only), the unlimited flag and pen
// line style 4.
struct ConstructionMark {
  bool in_root = false;
  uint16_t layer = 0;
};
void ApplyConstructionMark(GraphicRecord* graphic, const ConstructionMark& mark);

// A circle or circular arc (start equal to end: the full circle).
HRESULT MakeArcGraphic(double cx, double cy, double cz, double radius, double start, double end,
                       const DwgContext* context, GraphicRecord** out, uint32_t undo_id, ApiErrorRecord* error,
                       const ConstructionMark* mark = nullptr);
// An ellipse or elliptical arc, rotated by `rotation` about its centre.
HRESULT MakeEllipseArcGraphic(double cx, double cy, double cz, double major, double minor, double rotation,
                              double start, double end, const DwgContext* context, GraphicRecord** out,
                              uint32_t undo_id, ApiErrorRecord* error);

// The circle commands with an undo id of the caller's choosing.
HRESULT CircleCenterAndPoint(const DwgContext* context, const double c[3], const double p[3], GraphicRecord** out,
                             uint32_t undo_id, ApiErrorRecord* error, const ConstructionMark* mark);
HRESULT CircleDoublePoint(const DwgContext* context, const double p1[3], const double p2[3], GraphicRecord** out,
                          uint32_t undo_id, ApiErrorRecord* error, const ConstructionMark* mark);
HRESULT CircleTriplePoint(const DwgContext* context, const double p1[3], const double p2[3], const double p3[3],
                          GraphicRecord** out, uint32_t undo_id, ApiErrorRecord* error, const ConstructionMark* mark);

}  // namespace cmdlib
