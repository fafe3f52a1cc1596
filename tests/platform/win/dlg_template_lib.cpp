// A test library whose own resources hold a dialog of "WinDlgGlobal"
// controls (a class another library registers); it runs the dialog from
// its own module.
#include "win/dialog.h"
#include "win/module.h"

extern "C" __attribute__((visibility("default"))) INT_PTR RunGlobalClassDialog(DLGPROC proc, LPARAM param) {
  HMODULE self = qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&RunGlobalClassDialog));
  return DialogBoxParam(self, MAKEINTRESOURCE(2000), nullptr, proc, param);
}
