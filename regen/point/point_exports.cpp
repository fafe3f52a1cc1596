// The exports of the point plug-in: RegenInit and the entries of its one
// kind (no Open or Close), the library's attach and detach, and the id
// lookups (names, property names and types, the property map).
#include "point.h"
#include "point_page.h"
#include "win/module.h"

#define MARKGEN_API extern "C" __attribute__((visibility("default")))

namespace qv::markgen {
namespace {

AFX_EXTENSION_MODULE g_module = {};
HMODULE g_instance = nullptr;
PointSeams g_seams{&PointPropPage};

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

const PointSeams& GetPointSeams() { return g_seams; }
void SetPointSeams(const PointSeams& seams) { g_seams = seams; }

}  // namespace qv::markgen

using namespace qv::markgen;
using namespace qv::regen;

MARKGEN_API int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  StartOnce(g_module);
  return MakeInitArrays(&kKind, 1, g_instance, names, descriptions);
}

MARKGEN_API void QVW30POINTRegen(GraphicRecord* g) { Regen(g); }

// Only the first name is resolved (any case); other names go to the default
// table with the graphic's regen method set to 0 for the call.
MARKGEN_API int32_t QVW30POINTGetIDsOfNames(GraphicRecord* g, char** names, int32_t count, uint32_t locale,
                                            int32_t* ids) {
  return FirstNameGetIDsOfNames(PointTable(), CurrentKind(), g, names, count, locale, ids);
}

MARKGEN_API int32_t QVW30POINTGetProperty(GraphicRecord* g, int32_t id, int32_t as_text, VARTYPE wanted,
                                          void* value) {
  return GetProperty(g, id, as_text, wanted, value);
}

MARKGEN_API int32_t QVW30POINTSetProperty(GraphicRecord* g, int32_t id, VARTYPE type, void* value) {
  return SetProperty(g, id, type, value);
}

MARKGEN_API int32_t QVW30POINTPropertyCount(GraphicRecord*) { return kProperties; }

MARKGEN_API int32_t QVW30POINTPropertyMap(GraphicRecord*, int32_t* ids) { return KindPropertyMap(PointTable(), ids); }

MARKGEN_API int32_t QVW30POINTPropertyName(GraphicRecord* g, int32_t id, char* buffer, int32_t size) {
  int32_t number = 0;
  const bool own = OwnId(id, &number);
  return OwnPropertyName(PointTable(), own, number, g, id, buffer, size);
}

MARKGEN_API VARTYPE QVW30POINTPropertyType(GraphicRecord* g, int32_t id, int32_t extra) {
  int32_t number = 0;
  const bool own = OwnId(id, &number);
  return OwnPropertyType(PointTable(), own, number, g, id, extra);
}

MARKGEN_API void* QVW30POINTGetPropPage(GraphicRecord* g, void* sheet) {
  return KindPropPage(g, kKindName, g_seams.page, sheet);
}

MARKGEN_API int32_t QVW30POINTSetDefaults(GraphicRecord* g, DrawingRecord* d) { return SetDefaults(g, d); }
MARKGEN_API void QVW30POINTUpdateDefaults(GraphicRecord* g, DrawingRecord* d) { UpdateDefaults(g, d); }
