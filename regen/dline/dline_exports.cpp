// The exports of the double-line plug-in: RegenInit and the fourteen
// entries of its one kind, the library's attach and detach, and the id
// lookups (names, property names and types, the property map).
#include "dline.h"
#include "dline_page.h"
#include "win/module.h"

#define TWINGEN_API extern "C" __attribute__((visibility("default")))

namespace qv::twingen {
namespace {

AFX_EXTENSION_MODULE g_module = {};
HMODULE g_instance = nullptr;
DlineSeams g_seams{&DoubleLinePropPage};

__attribute__((constructor)) void Attach() {
  g_instance = qv::win::ModuleFromAddress(&g_module);
  AfxInitExtensionModule(g_module, g_instance);
}

__attribute__((destructor)) void Detach() {
  if (qv::regen::StartedWithApplication()) AfxTermExtensionModule(g_module);
}

}  // namespace

const DlineSeams& GetDlineSeams() { return g_seams; }
void SetDlineSeams(const DlineSeams& seams) { g_seams = seams; }

}  // namespace qv::twingen

using namespace qv::twingen;
using namespace qv::regen;

TWINGEN_API int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  StartOnce(g_module);
  return MakeInitArrays(&kKind, 1, g_instance, names, descriptions);
}

TWINGEN_API void QVW25DblLineRegen(GraphicRecord* g) { Regen(g); }

// Only the first name is resolved (any case); other names go to the default
// table with the graphic's regen method set to 0 for the call.
TWINGEN_API int32_t QVW25DblLineGetIDsOfNames(GraphicRecord* g, char** names, int32_t count, uint32_t locale,
                                              int32_t* ids) {
  return FirstNameGetIDsOfNames(DlineTable(), LookUpKind(kKindName), g, names, count, locale, ids);
}

TWINGEN_API int32_t QVW25DblLineGetProperty(GraphicRecord* g, int32_t id, int32_t as_text, VARTYPE wanted,
                                            void* value) {
  return GetProperty(g, id, as_text, wanted, value);
}

TWINGEN_API int32_t QVW25DblLineSetProperty(GraphicRecord* g, int32_t id, VARTYPE type, void* value) {
  return SetProperty(g, id, type, value);
}

TWINGEN_API int32_t QVW25DblLinePropertyCount(GraphicRecord*) { return kProperties; }

TWINGEN_API int32_t QVW25DblLinePropertyMap(GraphicRecord*, int32_t* ids) { return KindPropertyMap(DlineTable(), ids); }

TWINGEN_API int32_t QVW25DblLinePropertyName(GraphicRecord* g, int32_t id, char* buffer, int32_t size) {
  int32_t number = 0;
  const bool own = OwnId(id, &number);
  return OwnPropertyName(DlineTable(), own, number, g, id, buffer, size);
}

TWINGEN_API VARTYPE QVW25DblLinePropertyType(GraphicRecord* g, int32_t id, int32_t extra) {
  int32_t number = 0;
  const bool own = OwnId(id, &number);
  return OwnPropertyType(DlineTable(), own, number, g, id, extra);
}

TWINGEN_API void* QVW25DblLineGetPropPage(GraphicRecord* g, void* sheet) {
  return KindPropPage(g, kKindName, g_seams.page, sheet);
}

TWINGEN_API int32_t QVW25DblLineSetDefaults(GraphicRecord* g, DrawingRecord* d) { return SetDefaults(g, d); }
TWINGEN_API void QVW25DblLineUpdateDefaults(GraphicRecord* g, DrawingRecord* d) { UpdateDefaults(g, d); }
TWINGEN_API void QVW25DblLineOpen() { ForgetKinds(); }
TWINGEN_API void QVW25DblLineClose() { ForgetKinds(); }
