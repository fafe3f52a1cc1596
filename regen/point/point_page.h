// The point property page's entry: what the kind's GetPropPage export
// answers through the plug-in's page seam.
#pragma once

#include "modlx40.h"

namespace qv::markgen {

constexpr unsigned kPointPageId = 10040;

// The point page of the sheet with the graphic's values merged in, or a
// new one added with them; null without a sheet or an application at
// start-up.
void* PointPropPage(GraphicRecord* graphic, void* sheet);

}  // namespace qv::markgen
