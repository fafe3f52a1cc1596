// The curve property page's entry: what the kind's GetPropPage export
// answers through the plug-in's page seam.
#pragma once

#include "modlx40.h"

namespace qv::splinegen {

constexpr unsigned kCurvePageId = 10010;

// The curve page of the sheet with the graphic's values merged in, or a new
// one added with them; null without a sheet or an application at start-up.
void* CurvePropPage(GraphicRecord* graphic, void* sheet);

}  // namespace qv::splinegen
