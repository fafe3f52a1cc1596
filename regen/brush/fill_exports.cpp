// The exports of the brush plug-in: RegenInit, the entries of its one
// kind "QVW25Brush" (no properties of its own: every property call goes to
// the engine's default entries) and the library's attach and detach.
#include "fill.h"
#include "regen/plugin.h"
#include "win/module.h"

#define FILLGEN_API extern "C" __attribute__((visibility("default")))

namespace {

AFX_EXTENSION_MODULE g_module = {};
HMODULE g_instance = nullptr;

const qv::regen::RegenKindName kKinds[1] = {{qv::fillgen::kKindName, 100}};

__attribute__((constructor)) void Attach() {
  g_instance = qv::win::ModuleFromAddress(&g_module);
  AfxInitExtensionModule(g_module, g_instance);
}

// Takes the plug-in's link off the chain before its code goes away (only a
// process with an application object has one).
__attribute__((destructor)) void Detach() {
  if (qv::regen::StartedWithApplication()) AfxTermExtensionModule(g_module);
}

}  // namespace

using namespace qv::regen;

FILLGEN_API int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  StartOnce(g_module);
  return MakeInitArrays(kKinds, 1, g_instance, names, descriptions);
}

FILLGEN_API void QVW25BrushRegen(GraphicRecord* g) { qv::fillgen::FillRegen(g); }

// The first name alone, asked of the default entries with the graphic's
// regen method set to 0 for the call, so that they answer from the
// built-in names and do not come back here.
FILLGEN_API int32_t QVW25BrushGetIDsOfNames(GraphicRecord* g, char** names, int32_t count, uint32_t locale,
                                            int32_t* ids) {
  // Nothing to resolve without a name and its slot.
  if (count <= 0 || !names || !ids) return 0;
  for (int32_t i = 0; i < count; ++i) ids[i] = -1;
  if (!g) return DefaultGetIDsOfNames(g, names, 1, locale, ids) != 0;
  const int32_t method = GraphicGetRegenMethod(g);
  GraphicSetRegenMethod(g, 0);
  const int32_t found = DefaultGetIDsOfNames(g, names, 1, locale, ids);
  GraphicSetRegenMethod(g, method);
  return found != 0;
}

FILLGEN_API int32_t QVW25BrushGetProperty(GraphicRecord* g, int32_t id, int32_t as_text, VARTYPE wanted,
                                          void* value) {
  return DefaultGetProperty(g, id, as_text, wanted, value);
}

FILLGEN_API int32_t QVW25BrushSetProperty(GraphicRecord* g, int32_t id, VARTYPE type, void* value) {
  return DefaultSetProperty(g, id, type, value);
}

FILLGEN_API int32_t QVW25BrushPropertyCount(GraphicRecord*) { return 0; }

FILLGEN_API int32_t QVW25BrushPropertyName(GraphicRecord* g, int32_t id, char* buffer, int32_t size) {
  return DefaultPropertyName(g, id, buffer, size);
}

FILLGEN_API VARTYPE QVW25BrushPropertyType(GraphicRecord* g, int32_t id, int32_t extra) {
  return DefaultPropertyType(g, id, extra);
}

FILLGEN_API void* QVW25BrushGetPropPage(GraphicRecord*, void*) { return nullptr; }

FILLGEN_API int32_t QVW25BrushSetDefaults(GraphicRecord* g, DrawingRecord* d) {
  return qv::fillgen::FillSetDefaults(g, d);
}
