// The exports of the double-line plug-in: RegenInit and the fourteen
// entries of its one kind, the library's attach and detach, and the id
// lookups (names, property names and types, the property map).
#include <cstring>

#include "dline.h"
#include "win/module.h"

#define TWINGEN_API extern "C" __attribute__((visibility("default")))

namespace qv::twingen {
namespace {

AFX_EXTENSION_MODULE g_module = {};
HMODULE g_instance = nullptr;
DlineSeams g_seams;

__attribute__((constructor)) void Attach() {
  g_instance = qv::win::ModuleFromAddress(&g_module);
  AfxInitExtensionModule(g_module, g_instance);
}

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

// Only the first name is resolved: one of the seven (any case), or the
// default table's answer, asked with the graphic's regen method set to 0 for
// the call so that the engine does not come back into this kind.
TWINGEN_API int32_t QVW25DblLineGetIDsOfNames(GraphicRecord* g, char** names, int32_t count, uint32_t locale,
                                              int32_t* ids) {
  if (count <= 0 || !names || !ids) return 0;
  for (int32_t i = 0; i < count; ++i) ids[i] = -1;
  const char* name = names[0];
  if (!name) return 0;
  const KindTable& table = DlineTable();
  const KindIds own = LookUpKind(kKindName);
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

TWINGEN_API int32_t QVW25DblLineGetProperty(GraphicRecord* g, int32_t id, int32_t as_text, VARTYPE wanted,
                                            void* value) {
  return GetProperty(g, id, as_text, wanted, value);
}

TWINGEN_API int32_t QVW25DblLineSetProperty(GraphicRecord* g, int32_t id, VARTYPE type, void* value) {
  return SetProperty(g, id, type, value);
}

TWINGEN_API int32_t QVW25DblLinePropertyCount(GraphicRecord*) { return kProperties; }

TWINGEN_API int32_t QVW25DblLinePropertyMap(GraphicRecord*, int32_t* ids) {
  if (!ids) return 0;
  const KindTable& table = DlineTable();
  for (int32_t r = 0; r < table.count; ++r) ids[r] = table.rows[r].number;
  return table.count;
}

TWINGEN_API int32_t QVW25DblLinePropertyName(GraphicRecord* g, int32_t id, char* buffer, int32_t size) {
  if (!buffer || size < 1) return 0;
  buffer[0] = 0;
  int32_t number = 0;
  if (!OwnId(id, &number)) return DefaultPropertyName(g, id, buffer, size);
  const RegenPropertyRow* row = DlineTable().Row(number);
  size_t n = std::strlen(row->name);
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(buffer, row->name, n);
  buffer[n] = 0;
  return static_cast<int32_t>(n);
}

TWINGEN_API VARTYPE QVW25DblLinePropertyType(GraphicRecord* g, int32_t id, int32_t extra) {
  int32_t number = 0;
  if (!OwnId(id, &number)) return DefaultPropertyType(g, id, extra);
  return static_cast<VARTYPE>(DlineTable().Row(number)->type);
}

TWINGEN_API void* QVW25DblLineGetPropPage(GraphicRecord* g, void* sheet) {
  if (AppRecord* app = DrawingGetApp(GraphicGetDrawing(g)))
    if (int32_t id = RegenMethodFromName(app, kKindName)) GraphicSetRegenMethod(g, id);
  return g_seams.page ? g_seams.page(g, sheet) : nullptr;
}

TWINGEN_API int32_t QVW25DblLineSetDefaults(GraphicRecord* g, DrawingRecord* d) { return SetDefaults(g, d); }
TWINGEN_API void QVW25DblLineUpdateDefaults(GraphicRecord* g, DrawingRecord* d) { UpdateDefaults(g, d); }
TWINGEN_API void QVW25DblLineOpen() { ForgetKinds(); }
TWINGEN_API void QVW25DblLineClose() { ForgetKinds(); }
