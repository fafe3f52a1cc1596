// Object coordinate systems of DXF entities: the arbitrary-axis rule that
// turns an extrusion direction into the system's axes, the matrices from
// and to it, and the extrusion of an outline by a thickness.
#pragma once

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
// Adds to an open outline of two or more vertices its copy moved by the
// direction scaled to the thickness, joined at both ends (pen up to the
// first vertex, the copy, down to the last); false when a vertex cannot be
// made.
bool ExtrudeByThickness(GraphicRecord* graphic, const DxfPoint3& n, double thickness);

}  // namespace dxf
