// The test kind's exports: RegenInit (which links the property sheet
// library through the frame's start-up), the entries of its one kind, and
// the picker counts its page saw.
#include "regen/plugin.h"
#include "sheet_kind.h"
#include "win/module.h"

// C linkage keeps the entry names unmangled, and default visibility exports them even if the
// library is built with hidden symbols.
#define SHEETKIND_API extern "C" __attribute__((visibility("default")))

namespace {

using namespace qv::regen;

AFX_EXTENSION_MODULE g_module = {};
HMODULE g_instance = nullptr;

// Runs as the library loads, before an export can be called. The address of g_module, an object of
// this library, leads to the library's own handle, which RegenInit later hands to MakeInitArrays.
__attribute__((constructor)) void Attach() {
  g_instance = qv::win::ModuleFromAddress(&g_module);
  AfxInitExtensionModule(g_module, g_instance);
}
__attribute__((destructor)) void Detach() {
  if (StartedWithApplication()) AfxTermExtensionModule(g_module);
}

constexpr int32_t kWidth = 1;
const RegenKindName kKind = {qvsheetkind::kKindName, 100};
const RegenPropertyRow kRows[] = {{kWidth, VT_R8, "BoxWidth"}};
// The last value is the number of rows. A second property would also need the 1 in Own, the 1 in
// QVTestBoxPropertyCount and the get and set entries changed.
const KindTable kTable = {qvsheetkind::kKindName, kRows, 1};

// Looks the ids up afresh on each call and caches nothing. Without a current app, or when the name
// gives no method, the base is not asked for and keeps its initial value.
KindIds Current() {
  KindIds ids;
  if (AppRecord* app = AppGetCurrentApp()) {
    ids.method = RegenMethodFromName(app, qvsheetkind::kKindName);
    if (ids.method) ids.base = RegenMethodGetBaseID(app, ids.method);
  }
  return ids;
}

bool Own(int32_t id, int32_t* number) { return IdInBlock(Current(), 1, id, number); }

}  // namespace

SHEETKIND_API int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  StartOnce(g_module);
  return MakeInitArrays(&kKind, 1, g_instance, names, descriptions);
}

// Regeneration changes nothing here; the tests count the calls.
int32_t g_regens = 0;
SHEETKIND_API void QVTestBoxRegen(GraphicRecord*) { ++g_regens; }

SHEETKIND_API int32_t QVTestBoxGetIDsOfNames(GraphicRecord* g, char** names, int32_t count, uint32_t locale,
                                            int32_t* ids) {
  return FirstNameGetIDsOfNames(kTable, Current(), g, names, count, locale, ids);
}

SHEETKIND_API int32_t QVTestBoxGetProperty(GraphicRecord* g, int32_t id, int32_t as_text, VARTYPE wanted,
                                          void* value) {
  int32_t number = 0;
  // Ids outside the kind's block go to the default handler. An own id needs no switch on number,
  // because the block holds one property.
  if (!Own(id, &number)) return DefaultGetProperty(g, id, as_text, wanted, value);
  // The kind's own property is handed out as a double only; as_text is not consulted, and another
  // type or a null value answers 0.
  if (wanted != VT_R8 || !value) return 0;
  *static_cast<double*>(value) = GraphicGetPenWidth(g);
  return 1;
}

SHEETKIND_API int32_t QVTestBoxSetProperty(GraphicRecord* g, int32_t id, VARTYPE type, void* value) {
  int32_t number = 0;
  if (!Own(id, &number)) return DefaultSetProperty(g, id, type, value);
  if (type != VT_R8 || !value) return 0;
  // The width has no storage of its own: it is the graphic's pen width, so changing either changes
  // both.
  GraphicSetPenWidth(g, *static_cast<double*>(value));
  return 1;
}

SHEETKIND_API int32_t QVTestBoxPropertyCount(GraphicRecord*) { return 1; }
SHEETKIND_API int32_t QVTestBoxPropertyMap(GraphicRecord*, int32_t* ids) { return KindPropertyMap(kTable, ids); }

SHEETKIND_API int32_t QVTestBoxPropertyName(GraphicRecord* g, int32_t id, char* buffer, int32_t size) {
  int32_t number = 0;
  // Ownership is passed on with the number instead of being branched on here, so OwnPropertyName
  // gets what it needs for both own and foreign ids.
  const bool own = Own(id, &number);
  return OwnPropertyName(kTable, own, number, g, id, buffer, size);
}

SHEETKIND_API VARTYPE QVTestBoxPropertyType(GraphicRecord* g, int32_t id, int32_t extra) {
  int32_t number = 0;
  const bool own = Own(id, &number);
  return OwnPropertyType(kTable, own, number, g, id, extra);
}

SHEETKIND_API void* QVTestBoxGetPropPage(GraphicRecord* g, void* sheet) {
  return KindPropPage(g, qvsheetkind::kKindName, &qvsheetkind::AddPages, sheet);
}

SHEETKIND_API void testBoxPickerCountsAtInit(int32_t* layers, int32_t* colours) {
  qvsheetkind::PickerCountsAtInit(layers, colours);
}

SHEETKIND_API int32_t testBoxRegenCount() { return g_regens; }
