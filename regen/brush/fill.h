// The brush kind "QVW25Brush": its regeneration (the hatch child of a
// closed polyline or a complete arc with a vector brush style) and its
// defaults.  Shared by the plug-in's exports and the fuzz target.
#pragma once

#include <cstdint>

#include "modlx40.h"

namespace qv::fillgen {

constexpr const char* kKindName = "QVW25Brush";

// Regenerates the hatch child of the graphic, or takes the kind off a
// graphic that no longer qualifies.
void FillRegen(GraphicRecord* graphic);
// The pen style "$INVISIBLE" (made when missing) and the solid brush for a
// graphic of this kind in the drawing's application; 1 when done.
int32_t FillSetDefaults(GraphicRecord* graphic, DrawingRecord* drawing);

}  // namespace qv::fillgen
