// Start-up of the property sheet library: the extension-module set-up and
// the pickers' window classes when the library is loaded, the shared font's
// release when it is unloaded, and PropPageInit.
#include "mfc/module.h"
#include "picker_startup.h"
#include "propsheet/propsheet.h"
#include "stock_pages.h"
#include "win/module.h"

namespace {

AFX_EXTENSION_MODULE g_module = {};
bool g_linked = false;

__attribute__((constructor)) void Attach() {
  HINSTANCE instance = qv::win::ModuleFromAddress(&g_module);
  AfxInitExtensionModule(g_module, instance);
  qv::propsheet::RegisterPickerClasses(instance);
  attrsheet::InstallStockPages();
}

// Takes the library's link off the chain before its code goes away (only
// after PropPageInit is there one).
__attribute__((destructor)) void Detach() {
  qv::propsheet::DeleteSharedPickerFont();
  if (g_linked) AfxTermExtensionModule(g_module);
}

}  // namespace

ATTRSHEET_API int32_t PropPageInit() {
  if (!g_linked) {
    g_linked = true;
    new CDynLinkLibrary(g_module);
  }
  return 1;
}
