// Plain geometry of the circle and arc tools: an arc set in the drawing's
// angular direction, the sweep from one angle to another, the foot of a
// perpendicular on a line and the normal of an ellipse at a point.
// Failures set the engine's result code: 2 degenerate input, 1 no memory.
#pragma once

#include <cstdint>

#include "modlx40.h"

namespace qv::tools {

// Whether the drawing's angular direction (variable 20522) is clockwise:
// any value but 0 counts as clockwise.
bool DrawingClockwise(DrawingRecord* drawing);
// Sets the arc to run from `start` to `end` in the drawing's direction
// (counter-clockwise without a drawing); equal angles, or angles 2π apart,
// give the full circle.  The result of ArcSetXYRSE.
int32_t SetArcWithDirection(GraphicRecord* arc, double x, double y, double z, double radius, double start,
                            double end, DrawingRecord* drawing);
// The counter-clockwise turn from `start` to `end`, brought into 0 .. 2π
// (0 for equal angles).
double SweepBetween(double start, double end);
// The turn of the arc drawn from `start` to `end` in the given direction.
double DrawnSweep(double start, double end, bool clockwise);
// The foot of the perpendicular from p on the line through P and Q, a new
// vertex (z 0); null with result code 2 when P and Q coincide, 1 when no
// vertex can be made.
VertexRecord* PerpendicularFoot(const VertexRecord* P, const VertexRecord* Q, const VertexRecord* p);
// The unit normal of the ellipse at (near) p as a new vertex (x, y, 0):
// on the major axis its direction; null with result code 2 when
// degenerate.  Its sign depends on the half of the ellipse.
VertexRecord* ArcNormalAt(GraphicRecord* arc, const VertexRecord* p);

}  // namespace qv::tools
