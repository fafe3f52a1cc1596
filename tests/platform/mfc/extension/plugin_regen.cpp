// Test plug-in that starts like a regen plug-in: an extension module of the
// class library that links its resources only when the process has an
// application object.
#include "mfc/app.h"
#include "mfc/module.h"
#include "plugin.h"
#include "win/module.h"

namespace {

AFX_EXTENSION_MODULE g_module = {};
bool g_started = false;
bool g_linked = false;

__attribute__((constructor)) void Attach() {
  AfxInitExtensionModule(g_module, qv::win::ModuleFromAddress(&g_module));
}

__attribute__((destructor)) void Detach() { AfxTermExtensionModule(g_module); }

}  // namespace

PLUGIN_API int ExtStart() {
  if (!g_started) {
    g_started = true;
    if (AfxGetApp()) {
      new CDynLinkLibrary(g_module);
      g_linked = true;
    }
  }
  return g_linked ? 1 : 0;
}

PLUGIN_API void ExtAppend(CString* s) { *s += " +regen"; }
