// Object coordinate systems of DXF entities: the arbitrary-axis rule that
// turns an extrusion direction into the system's axes, the matrices from
// and to it, and the extrusion of an outline by a thickness.
#pragma once

#include <vector>

#include "dxf_records.h"
#include "modlx40.h"

namespace dxf {

// The unit axes of the object coordinate system of extrusion direction n
// (normalised; false for a zero or non-finite direction).
bool ExtrusionAxes(const DxfPoint3& n, DxfPoint3& ax, DxfPoint3& ay, DxfPoint3& az);
// Object to world coordinates (a new matrix; null for a bad direction or
// when memory runs out) and its inverse.
Matrix* ExtrusionMatrix(const DxfPoint3& n);
Matrix* WorldToExtrusionMatrix(const DxfPoint3& n);
// True when n is (0, 0, 1) (nothing to apply).
bool IsPlainExtrusion(const DxfPoint3& n);
// Moves the graphic from object to world coordinates; false when the matrix
// could not be made.
bool ApplyExtrusion(GraphicRecord* graphic, const DxfPoint3& n);
// Adds to an outline of two or more vertices its copy moved by the
// direction scaled to the thickness and the edges joining them (one at
// each vertex; an outline whose last vertex is its first is closed);
// false when a vertex cannot be made.
bool ExtrudeByThickness(GraphicRecord* graphic, const DxfPoint3& n, double thickness);
// The placement of a view or block: moved by -target, turned from the view
// direction into the plane, turned about z by the twist, moved by -origin,
// scaled by numerator / denominator (when they differ) and moved to `at`.
// Null when memory runs out.
Matrix* BuildPlacementMatrix(const DxfPoint3& at, const DxfPoint2& origin, double numerator, double denominator,
                             const DxfPoint3& target, const DxfPoint3& direction, double twist);
// The points between a and b of the arc of a's bulge (one segment per 10
// degrees, at a's z; the ends themselves not included): their count, 0 for
// no bulge or a sweep that is not finite.
int32_t BulgeArcPoints(const DxfPoint3& a, const DxfPoint3& b, double bulge, std::vector<DxfPoint3>& out);

}  // namespace dxf
