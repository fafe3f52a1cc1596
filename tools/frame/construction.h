// Construction graphics: the unlimited helper lines and circles the drawing
// tools leave in a drawing, on their own layer and dashed line style, both
// made on first use and found by name afterwards.
#pragma once

#include <cstdint>

#include "modlx40.h"

namespace qv::tools {

constexpr const char* kConstructionName = "$CONSTRUCTION";
constexpr int32_t kConstructionColour = 0xD8D8BF;

// The id of line style "$CONSTRUCTION" (dashes 0.2, -0.05, 0, -0.05); 0
// when it cannot be made.
uint16_t GetConstructionLineStyle(DrawingRecord* drawing);
// The id of layer "$CONSTRUCTION" (visible, colour 0xD8D8BF, that style).
uint16_t GetConstructionLayer(DrawingRecord* drawing);
// Makes the graphic a construction graphic: unlimited, at least two
// vertices (flag 0x20 on the first two), with the drawing the construction
// layer and pen taken from it.  Nothing for a null graphic.
void MakeConstructionGraphic(GraphicRecord* graphic, DrawingRecord* drawing);

}  // namespace qv::tools
