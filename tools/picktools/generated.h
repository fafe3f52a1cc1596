// Dropping what a regen method generated, before the graphic is changed.
#pragma once

#include "modlx40.h"

namespace qv::tools {

// For a graphic with a regen method: every generated child is taken out
// and freed, and the graphic is marked for regeneration.  Nothing for a
// null graphic or one without regen method.
void DropGeneratedChildren(GraphicRecord* graphic);

}  // namespace qv::tools
