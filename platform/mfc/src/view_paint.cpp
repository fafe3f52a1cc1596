// The one place where a view's painting meets the device-context classes.
#include "view_paint.h"

#include "mfc/dc.h"
#include "mfc/docview.h"

void qv::mfc::PaintThroughOnDraw(CView* view) {
  CPaintDC dc(view);
  view->OnDraw(&dc);
}
