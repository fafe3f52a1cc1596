// The exports of the curve plug-in: RegenInit and the thirteen
// entries of its one kind, the library's attach and detach, and the id
// lookups (names, property names and types, the property map).
#include <cstring>

#include "curve.h"
#include "win/module.h"

#define SPLINEGEN_API extern "C" __attribute__((visibility("default")))

namespace qv::splinegen {
namespace {

AFX_EXTENSION_MODULE g_module = {};
HMODULE g_instance = nullptr;
CurveSeams g_seams;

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

const CurveSeams& GetCurveSeams() { return g_seams; }
void SetCurveSeams(const CurveSeams& seams) { g_seams = seams; }

}  // namespace qv::splinegen

using namespace qv::splinegen;
using namespace qv::regen;

SPLINEGEN_API int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  StartOnce(g_module);
  return MakeInitArrays(&kKind, 1, g_instance, names, descriptions);
}

SPLINEGEN_API void QVW30CURVERegen(GraphicRecord* g) { Regen(g); }

// Only the first name is resolved: one of the five (any case), or the
// default table's answer, asked with the graphic's regen method set to 0 for
// the call so that the engine does not come back into this kind.
SPLINEGEN_API int32_t QVW30CURVEGetIDsOfNames(GraphicRecord* g, char** names, int32_t count, uint32_t locale,
                                              int32_t* ids) {
  if (count <= 0 || !names || !ids) return 0;
  for (int32_t i = 0; i < count; ++i) ids[i] = -1;
  const char* name = names[0];
  if (!name) return 0;
  const KindTable& table = CurveTable();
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

SPLINEGEN_API int32_t QVW30CURVEGetProperty(GraphicRecord* g, int32_t id, int32_t as_text, VARTYPE wanted,
                                            void* value) {
  return GetProperty(g, id, as_text, wanted, value);
}

SPLINEGEN_API int32_t QVW30CURVESetProperty(GraphicRecord* g, int32_t id, VARTYPE type, void* value) {
  return SetProperty(g, id, type, value);
}

SPLINEGEN_API int32_t QVW30CURVEPropertyCount(GraphicRecord*) { return kProperties; }

SPLINEGEN_API int32_t QVW30CURVEPropertyMap(GraphicRecord*, int32_t* ids) {
  if (!ids) return 0;
  const KindTable& table = CurveTable();
  for (int32_t r = 0; r < table.count; ++r) ids[r] = table.rows[r].number;
  return table.count;
}

SPLINEGEN_API int32_t QVW30CURVEPropertyName(GraphicRecord* g, int32_t id, char* buffer, int32_t size) {
  if (!buffer || size < 1) return 0;
  buffer[0] = 0;
  int32_t number = 0;
  if (!OwnId(id, &number)) return DefaultPropertyName(g, id, buffer, size);
  const RegenPropertyRow* row = CurveTable().Row(number);
  size_t n = std::strlen(row->name);
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(buffer, row->name, n);
  buffer[n] = 0;
  return static_cast<int32_t>(n);
}

SPLINEGEN_API VARTYPE QVW30CURVEPropertyType(GraphicRecord* g, int32_t id, int32_t extra) {
  int32_t number = 0;
  if (!OwnId(id, &number)) return DefaultPropertyType(g, id, extra);
  return static_cast<VARTYPE>(CurveTable().Row(number)->type);
}

SPLINEGEN_API void* QVW30CURVEGetPropPage(GraphicRecord* g, void* sheet) {
  if (AppRecord* app = DrawingGetApp(GraphicGetDrawing(g)))
    if (int32_t id = RegenMethodFromName(app, kKindName)) GraphicSetRegenMethod(g, id);
  return g_seams.page ? g_seams.page(g, sheet) : nullptr;
}

SPLINEGEN_API int32_t QVW30CURVESetDefaults(GraphicRecord* g, DrawingRecord* d) { return SetDefaults(g, d); }
SPLINEGEN_API void QVW30CURVEUpdateDefaults(GraphicRecord* g, DrawingRecord* d) { UpdateDefaults(g, d); }
SPLINEGEN_API void QVW30CURVEOpen() { ForgetKinds(); }
SPLINEGEN_API void QVW30CURVEClose() { ForgetKinds(); }

// Node editing and the requests of the node-edit tool.
SPLINEGEN_API int32_t QVW30CURVECanNODEED(GraphicRecord*) { return 1; }

SPLINEGEN_API intptr_t QVW30CURVEGetNODEEDData(GraphicRecord* g, intptr_t vertices, intptr_t, intptr_t fill) {
  return GetNodeEditData(g, reinterpret_cast<VertexRecord**>(vertices), fill);
}

SPLINEGEN_API intptr_t QVW30CURVESetNODEEDVertex(GraphicRecord* g, intptr_t vertex, intptr_t to) {
  return SetNodeEditVertex(g, reinterpret_cast<VertexRecord*>(vertex), reinterpret_cast<const VertexRecord*>(to));
}

// Node editing uses the ordinary work plane.
SPLINEGEN_API int32_t QVW30CURVEGetNODEEDWorkPlaneMatrix(GraphicRecord*, Matrix*) { return 0; }

SPLINEGEN_API intptr_t QVW30CURVERequest(GraphicRecord* g, int32_t code, intptr_t data) {
  return Request(g, code, data);
}
