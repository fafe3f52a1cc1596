// A test library that registers the control class "WinDlgGlobal" as
// CS_GLOBALCLASS while it is loaded, so that another module's dialog
// template can use it.
#include "win/dialog.h"
#include "win/module.h"

namespace {

LRESULT GlobalProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_GETDLGCODE) return (GetWindowLong(h, GWL_STYLE) & 1) ? DLGC_DEFPUSHBUTTON : 0;
  return DefWindowProc(h, m, w, l);
}

struct Registration {
  HMODULE self = qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&GlobalProc));
  Registration() {
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = GlobalProc;
    wc.hInstance = self;
    wc.lpszClassName = "WinDlgGlobal";
    RegisterClass(&wc);
  }
  ~Registration() { UnregisterClass("WinDlgGlobal", self); }
} registration;

}  // namespace
