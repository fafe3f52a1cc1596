// The filters' help routing up the window chain and their colour swatches.
#include "filters/dialog_help.h"

#include "gdi/uidraw.h"
#include "mfc/wnd.h"

namespace qv::filters {

HWND NextHelpTarget(HWND window) {
  if (!window) return nullptr;
  if (CWnd* known = CWnd::FromHandlePermanent(window)) {
    CWnd* next = known->GetOwner();
    return next ? next->m_hWnd : nullptr;
  }
  if (GetWindowLongPtr(window, GWL_STYLE) & WS_CHILD) return GetParent(window);
  return GetWindow(window, GW_OWNER);
}

bool SendHelpRequest(HWND dialog, uint32_t context) {
  // A chain that loops back on itself is walked once round at most.
  int left = 1024;
  for (HWND w = NextHelpTarget(dialog); w && left-- > 0; w = NextHelpTarget(w))
    if (SendMessage(w, WM_COMMANDHELP, 0, static_cast<LPARAM>(context)) != 0) return true;
  return false;
}

void PaintColorSwatch(HWND control, HDC dc, COLORREF colour) {
  if (!control || !dc) return;
  RECT r{};
  GetClientRect(control, &r);
  InflateRect(&r, -1, -1);
  if (HBRUSH brush = CreateSolidBrush(colour)) {
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  if (GetFocus() == control) DrawFocusRect(dc, &r);
}

}  // namespace qv::filters
