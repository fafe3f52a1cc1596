// The one place where a view's painting meets the device-context classes.
#pragma once

class CView;

namespace qv::mfc {
// WM_PAINT of a view: a paint DC for the window handed to OnDraw.
void PaintThroughOnDraw(CView* view);
}  // namespace qv::mfc
