// The exports of the dimension plug-in: RegenInit, the twelve entries of
// each of the six kinds, the library's attach and detach, and the common
// steps of a dimension's regeneration.
#include "dim.h"
#include "dim_helpers.h"
#include "dim_pages.h"
#include "regen/frame.h"
#include "win/module.h"

// Publishes six dimension kinds as C entry points, each kind's set stamped out by one macro that
// passes the kind's index to shared code. That index selects the name, the property table, the
// minimum vertex count and the regeneration body, so the arrays it indexes must keep the same
// order. Loading the library fills g_module and g_instance, which RegenInit then uses to start up
// and describe the kinds. Regeneration and property pages go through g_seams, which can be
// replaced while running.
#define RULEGEN_API extern "C" __attribute__((visibility("default")))

namespace qv::rulegen {
namespace {

// Its address also serves to find the library's own module handle in Attach.
AFX_EXTENSION_MODULE g_module = {};
HMODULE g_instance = nullptr;
// Each kind's regeneration body, and the pages all kinds share.
DimSeams g_seams{{&DimLinearRegen, &DimAngularRegen, &DimDiameterRegen, &DimRadiusRegen, &DimDatumRegen,
                  &DimLeaderRegen},
                 &DimGetPropPage};

// Runs when the library is loaded, before an export can be called from outside. The handle must be
// found first, as the module's initialisation takes it.
__attribute__((constructor)) void Attach() {
  g_instance = qv::win::ModuleFromAddress(&g_module);
  AfxInitExtensionModule(g_module, g_instance);
}

// Takes the plug-in's link off the chain before its code goes away (only a
// process with an application object has one).
__attribute__((destructor)) void Detach() {
  if (qv::regen::StartedWithApplication()) AfxTermExtensionModule(g_module);
}

// Indexed by kind, in the order of the bodies in g_seams; the datum's 3, for example, are its
// origin, feature point and leader end.
constexpr int32_t kMinimumVertices[kDimKinds] = {4, 6, 5, 5, 3, 4};

// Before the page is asked for, the graphic's regeneration method is set to the one its
// application knows by this kind's name. Without an application, or when the lookup gives 0, the
// method stays as it is. A null page seam gives a null result.
void* GetPropPage(int32_t kind, GraphicRecord* graphic, void* sheet) {
  DrawingRecord* drawing = GraphicGetDrawing(graphic);
  if (AppRecord* app = DrawingGetApp(drawing)) {
    if (int32_t id = RegenMethodFromName(app, kDimKindNames[kind].name)) GraphicSetRegenMethod(graphic, id);
  }
  return g_seams.page ? g_seams.page(kind, graphic, sheet) : nullptr;
}

// Whether the graphic is of the kind in the drawing's application.
bool OfKindIn(int32_t kind, GraphicRecord* graphic, DrawingRecord* drawing) {
  return qv::regen::GraphicOfKind(graphic, drawing, kDimKindNames[kind].name);
}

// Answers 1 when the defaults were applied, and 0, with the graphic untouched here, when it is not
// of this kind.
int32_t SetDefaults(int32_t kind, GraphicRecord* graphic, DrawingRecord* drawing) {
  if (!OfKindIn(kind, graphic, drawing)) return 0;
  DimSetDefaults(graphic, drawing);
  return 1;
}

// The same kind check as SetDefaults, but a mismatch goes unreported.
void UpdateDefaults(int32_t kind, GraphicRecord* graphic, DrawingRecord* drawing) {
  if (OfKindIn(kind, graphic, drawing)) DimUpdateDefaults(graphic, drawing);
}

}  // namespace

// The reference is to the live table, so a caller that means to restore it later must keep a copy.
const DimSeams& GetDimSeams() { return g_seams; }
// Replaces the whole table. To change one entry, copy the current table, alter the copy and pass
// it in.
void SetDimSeams(const DimSeams& seams) { g_seams = seams; }

// An index out of range gives 0 instead of reading past the array.
int32_t DimMinimumVertices(int32_t kind) { return kind >= 0 && kind < kDimKinds ? kMinimumVertices[kind] : 0; }

// Pen and brush are reset before the body runs, so a body may override them. FinishRegen runs even
// when the body is skipped for too few vertices or a null seam, or returns early; only a null
// graphic or a bad kind avoids it.
void DimRegen(int32_t kind, GraphicRecord* graphic) {
  if (!graphic || kind < 0 || kind >= kDimKinds) return;
  GraphicSetPenWidth(graphic, 0);
  GraphicSetPenStyle(graphic, 1);
  GraphicSetBrushStyle(graphic, 0);
  if (GraphicVertexCount(graphic, 0, 0xFFFF) >= kMinimumVertices[kind] && g_seams.regen_body[kind])
    g_seams.regen_body[kind](graphic);
  qv::regen::FinishRegen(graphic);
}

}  // namespace qv::rulegen

using namespace qv::rulegen;
using namespace qv::regen;

// The start-up step comes before the arrays of names and descriptions are made; the result is that
// of MakeInitArrays.
RULEGEN_API int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  StartOnce(g_module);
  return MakeInitArrays(kDimKindNames, kDimKinds, g_instance, names, descriptions);
}

// K is pasted in front of each entry's name and INDEX is passed on: QVW25DimDat with kDimDat
// yields QVW25DimDatRegen, which calls DimRegen(kDimDat, g). Open and Close both drop the
// remembered kinds, so lookups do not carry over from one session to the next.
#define DIM_KIND_EXPORTS(K, INDEX)                                                                               \
  RULEGEN_API void K##Regen(GraphicRecord* g) { DimRegen(INDEX, g); }                                           \
  RULEGEN_API int32_t K##GetIDsOfNames(GraphicRecord* g, char** names, int32_t count, uint32_t locale,          \
                                       int32_t* ids) {                                                          \
    return KindGetIDsOfNames(DimTable(INDEX), g, names, count, locale, ids);                                    \
  }                                                                                                             \
  RULEGEN_API int32_t K##GetProperty(GraphicRecord* g, int32_t id, int32_t as_text, VARTYPE wanted,             \
                                     void* value) {                                                             \
    return DimGetProperty(INDEX, g, id, as_text, wanted, value);                                                \
  }                                                                                                             \
  RULEGEN_API int32_t K##SetProperty(GraphicRecord* g, int32_t id, VARTYPE type, void* value) {                 \
    return DimSetProperty(INDEX, g, id, type, value);                                                           \
  }                                                                                                             \
  RULEGEN_API int32_t K##PropertyCount(GraphicRecord*) { return kDimProperties; }                               \
  RULEGEN_API int32_t K##PropertyName(GraphicRecord* g, int32_t id, char* buffer, int32_t size) {               \
    return KindPropertyName(DimTable(INDEX), g, id, buffer, size);                                              \
  }                                                                                                             \
  RULEGEN_API VARTYPE K##PropertyType(GraphicRecord* g, int32_t id, int32_t extra) {                            \
    return KindPropertyType(DimTable(INDEX), g, id, extra);                                                     \
  }                                                                                                             \
  RULEGEN_API void* K##GetPropPage(GraphicRecord* g, void* sheet) { return GetPropPage(INDEX, g, sheet); }      \
  RULEGEN_API int32_t K##SetDefaults(GraphicRecord* g, DrawingRecord* d) { return SetDefaults(INDEX, g, d); }   \
  RULEGEN_API void K##UpdateDefaults(GraphicRecord* g, DrawingRecord* d) { UpdateDefaults(INDEX, g, d); }       \
  RULEGEN_API void K##Open() { ForgetKinds(); }                                                                 \
  RULEGEN_API void K##Close() { ForgetKinds(); }

// The first argument becomes part of the exported symbol, so changing it changes the name callers
// must look up.
DIM_KIND_EXPORTS(QVW25DimLin, kDimLin)
DIM_KIND_EXPORTS(QVW25DimAng, kDimAng)
DIM_KIND_EXPORTS(QVW25DimDia, kDimDia)
DIM_KIND_EXPORTS(QVW25DimRad, kDimRad)
DIM_KIND_EXPORTS(QVW25DimDat, kDimDat)
DIM_KIND_EXPORTS(QVW25DimLead, kDimLead)
