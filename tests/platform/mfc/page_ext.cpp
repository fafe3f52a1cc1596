// An extension module carrying a page template and its caption string,
// found through the resource chain once linked.
#include "mfc/module.h"
#include "page_lib.h"
#include "win/module.h"

namespace {
AFX_EXTENSION_MODULE g_module = {FALSE, nullptr, nullptr, nullptr};
CDynLinkLibrary* g_link = nullptr;
}  // namespace

void PageExtLink() {
  if (g_link) return;
  AfxInitExtensionModule(g_module, qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&PageExtLink)));
  g_link = new CDynLinkLibrary(g_module);
}

void PageExtUnlink() {
  delete g_link;
  g_link = nullptr;
}
