// The explode operations the selection functions and tests reach.
#pragma once

#include <cstdint>

#include "cmdlib/cmdlib40.h"

namespace cmdlib {

// 1 when the graphic is changeable and of a kind that explodes (a vertex
// graphic needs children or a drawn segment).
int32_t CanExplode(GraphicRecord* graphic);
// 1 when the graphic was replaced; `own_record` opens its own undo record.
int32_t ExplodeGraphic(GraphicRecord* graphic, GraphicRecord* root, DrawingRecord* drawing, Viewport* viewport,
                       int32_t own_record);
// Explodes the root's selected graphics (one shared record for several);
// 1 when anything was exploded.  A cancel stops the run.
int32_t ExplodeSelectionInRoot(GraphicRecord* root, DrawingRecord* drawing, Viewport* viewport);
int32_t CanExplodeSelection(DrawingRecord* drawing);
int32_t HasExplodableSelection(GraphicRecord* root);

}  // namespace cmdlib
