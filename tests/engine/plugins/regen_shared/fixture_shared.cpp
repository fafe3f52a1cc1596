// A regen plug-in that links the engine, as real ones do: at RegenInit it
// keeps the engine's default entry table (GraphicGetVtbl of a null
// graphic), and it asks the engine for the application's detail level
// when it is opened.
#include "modlx40.h"
#include "ole/ole.h"

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
void** g_defaults = nullptr;
int32_t g_opened = 0;
}  // namespace

FIXTURE_EXPORT void** SharedDefaultTable() { return g_defaults; }
FIXTURE_EXPORT int32_t SharedOpened() { return g_opened; }

FIXTURE_EXPORT int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  g_defaults = GraphicGetVtbl(nullptr);
  *names = SafeArrayCreateVector(VT_BSTR, 0, 1);
  *descriptions = SafeArrayCreateVector(VT_BSTR, 0, 1);
  LONG i = 0;
  BSTR name = qv::ole::AnsiBstr("Shared");
  BSTR text = qv::ole::AnsiBstr("Links the engine");
  SafeArrayPutElement(*names, &i, name);
  SafeArrayPutElement(*descriptions, &i, text);
  SysFreeString(name);
  SysFreeString(text);
  return 1;
}

FIXTURE_EXPORT int32_t SharedPropertyCount(GraphicRecord*) { return 2; }
FIXTURE_EXPORT int32_t SharedPropertyName(GraphicRecord*, int32_t, char*, int32_t) { return 0; }
FIXTURE_EXPORT VARTYPE SharedPropertyType(GraphicRecord*, int32_t, int32_t) { return VT_I4; }
FIXTURE_EXPORT void SharedOpen() { ++g_opened; }
