// Many short lines at once: the redraw hands the GDI layer the lines it
// gathered while the pen stayed the same, so that the pen, the clip and the
// raster operation are looked at once for all of them.
#pragma once

#include <cstddef>

#include "gdi/gdi.h"

namespace qv::gdi {

// Draws points[2k] to points[2k + 1] for k = 0 .. pairs - 1 exactly as that
// many Polyline(dc, points + 2k, 2) calls would, in that order: a recording
// DC logs one "Polyline" line each, a metafile gets one record each, a path
// one figure each.  FALSE for an unknown DC or no points.
BOOL PolylinePairs(HDC dc, const POINT* points, size_t pairs);

}  // namespace qv::gdi
