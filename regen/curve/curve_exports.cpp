// The exports of the curve plug-in: RegenInit and the thirteen
// entries of its one kind, the library's attach and detach, and the id
// lookups (names, property names and types, the property map).
#include "curve.h"
#include "curve_page.h"
#include "win/module.h"

#define SPLINEGEN_API extern "C" __attribute__((visibility("default")))

namespace qv::splinegen {
namespace {

AFX_EXTENSION_MODULE g_module = {};
HMODULE g_instance = nullptr;
CurveSeams g_seams{&CurvePropPage};

__attribute__((constructor)) void Attach() {
  g_instance = qv::win::ModuleFromAddress(&g_module);
  AfxInitExtensionModule(g_module, g_instance);
}

__attribute__((destructor)) void Detach() {
  if (qv::regen::StartedWithApplication()) AfxTermExtensionModule(g_module);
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

// Only the first name is resolved (any case); other names go to the default
// table with the graphic's regen method set to 0 for the call.
SPLINEGEN_API int32_t QVW30CURVEGetIDsOfNames(GraphicRecord* g, char** names, int32_t count, uint32_t locale,
                                              int32_t* ids) {
  return FirstNameGetIDsOfNames(CurveTable(), LookUpKind(kKindName), g, names, count, locale, ids);
}

SPLINEGEN_API int32_t QVW30CURVEGetProperty(GraphicRecord* g, int32_t id, int32_t as_text, VARTYPE wanted,
                                            void* value) {
  return GetProperty(g, id, as_text, wanted, value);
}

SPLINEGEN_API int32_t QVW30CURVESetProperty(GraphicRecord* g, int32_t id, VARTYPE type, void* value) {
  return SetProperty(g, id, type, value);
}

SPLINEGEN_API int32_t QVW30CURVEPropertyCount(GraphicRecord*) { return kProperties; }

SPLINEGEN_API int32_t QVW30CURVEPropertyMap(GraphicRecord*, int32_t* ids) { return KindPropertyMap(CurveTable(), ids); }

SPLINEGEN_API int32_t QVW30CURVEPropertyName(GraphicRecord* g, int32_t id, char* buffer, int32_t size) {
  int32_t number = 0;
  const bool own = OwnId(id, &number);
  return OwnPropertyName(CurveTable(), own, number, g, id, buffer, size);
}

SPLINEGEN_API VARTYPE QVW30CURVEPropertyType(GraphicRecord* g, int32_t id, int32_t extra) {
  int32_t number = 0;
  const bool own = OwnId(id, &number);
  return OwnPropertyType(CurveTable(), own, number, g, id, extra);
}

SPLINEGEN_API void* QVW30CURVEGetPropPage(GraphicRecord* g, void* sheet) {
  return KindPropPage(g, kKindName, g_seams.page, sheet);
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
