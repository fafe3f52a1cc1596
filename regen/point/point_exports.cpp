// The exports of the point plug-in: RegenInit and the entries of its one
// kind (no Open or Close), the library's attach and detach, and the id
// lookups (names, property names and types, the property map).
#include <cstring>

#include "point.h"
#include "win/module.h"

#define MARKGEN_API extern "C" __attribute__((visibility("default")))

namespace qv::markgen {
namespace {

AFX_EXTENSION_MODULE g_module = {};
HMODULE g_instance = nullptr;
PointSeams g_seams;

__attribute__((constructor)) void Attach() {
  g_instance = qv::win::ModuleFromAddress(&g_module);
  AfxInitExtensionModule(g_module, g_instance);
}

// Takes the plug-in's link off the chain before its code goes away (only a
// process with an application object has one).
__attribute__((destructor)) void Detach() {
  if (qv::regen::StartedWithApplication()) AfxTermExtensionModule(g_module);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (Lower(*a) != Lower(*b)) return false;
    if (!*a) return true;
  }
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

// Only the first name is resolved: one of the two (any case), or the
// default table's answer, asked with the graphic's regen method set to 0 for
// the call so that the engine does not come back into this kind.
MARKGEN_API int32_t QVW30POINTGetIDsOfNames(GraphicRecord* g, char** names, int32_t count, uint32_t locale,
                                            int32_t* ids) {
  if (count <= 0 || !names || !ids) return 0;
  for (int32_t i = 0; i < count; ++i) ids[i] = -1;
  const char* name = names[0];
  if (!name) return 0;
  const KindTable& table = PointTable();
  const KindIds own = CurrentKind();
  for (int32_t r = 0; r < table.count; ++r) {
    if (!EqualNoCase(table.rows[r].name, name)) continue;
    if (own.method == 0) return 0;  // no id block to name
    ids[0] = own.base + table.rows[r].number;
    return 1;
  }
  const int32_t method = g ? GraphicGetRegenMethod(g) : 0;
  const bool of_this_kind = g && own.method != 0 && method == own.method;
  if (of_this_kind) GraphicSetRegenMethod(g, 0);
  const int32_t found = DefaultGetIDsOfNames(g, names, 1, locale, ids);
  if (of_this_kind) GraphicSetRegenMethod(g, method);
  return found ? 1 : 0;
}

MARKGEN_API int32_t QVW30POINTGetProperty(GraphicRecord* g, int32_t id, int32_t as_text, VARTYPE wanted,
                                          void* value) {
  return GetProperty(g, id, as_text, wanted, value);
}

MARKGEN_API int32_t QVW30POINTSetProperty(GraphicRecord* g, int32_t id, VARTYPE type, void* value) {
  return SetProperty(g, id, type, value);
}

MARKGEN_API int32_t QVW30POINTPropertyCount(GraphicRecord*) { return kProperties; }

MARKGEN_API int32_t QVW30POINTPropertyMap(GraphicRecord*, int32_t* ids) {
  if (!ids) return 0;
  const KindTable& table = PointTable();
  for (int32_t r = 0; r < table.count; ++r) ids[r] = table.rows[r].number;
  return table.count;
}

MARKGEN_API int32_t QVW30POINTPropertyName(GraphicRecord* g, int32_t id, char* buffer, int32_t size) {
  if (!buffer || size < 1) return 0;
  buffer[0] = 0;
  int32_t number = 0;
  if (!OwnId(id, &number)) return DefaultPropertyName(g, id, buffer, size);
  const RegenPropertyRow* row = PointTable().Row(number);
  size_t n = std::strlen(row->name);
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(buffer, row->name, n);
  buffer[n] = 0;
  return static_cast<int32_t>(n);
}

MARKGEN_API VARTYPE QVW30POINTPropertyType(GraphicRecord* g, int32_t id, int32_t extra) {
  int32_t number = 0;
  if (!OwnId(id, &number)) return DefaultPropertyType(g, id, extra);
  return static_cast<VARTYPE>(PointTable().Row(number)->type);
}

MARKGEN_API void* QVW30POINTGetPropPage(GraphicRecord* g, void* sheet) {
  if (AppRecord* app = DrawingGetApp(GraphicGetDrawing(g)))
    if (int32_t id = RegenMethodFromName(app, kKindName)) GraphicSetRegenMethod(g, id);
  return g_seams.page ? g_seams.page(g, sheet) : nullptr;
}

MARKGEN_API int32_t QVW30POINTSetDefaults(GraphicRecord* g, DrawingRecord* d) { return SetDefaults(g, d); }
MARKGEN_API void QVW30POINTUpdateDefaults(GraphicRecord* g, DrawingRecord* d) { UpdateDefaults(g, d); }
