// Docking within the library: where a dragged bar goes when let go.
#pragma once

#include "mfc/bars.h"
#include "mfc/frame.h"

namespace qv::mfc {
// The bar let go at a screen point, held at `grab` (a point of the bar):
// near a side of the frame's client area that both allow, docked there;
// elsewhere floating with that point of it under the pointer.
void DropControlBar(CFrameWnd& site, CControlBar& bar, POINT at, POINT grab);
}  // namespace qv::mfc
