// The text plug-in: RegenInit and the entries of its one kind.  The kind has
// no properties of its own (ids pass to the engine's default table) and no
// page; its regeneration shows an oblique (mode-3) text through its
// exploded glyph outlines, kept as generated children.
#include "modlx40.h"
#include "regen/plugin.h"
#include "win/module.h"

#define LETTERGEN_API extern "C" __attribute__((visibility("default")))

namespace {

using namespace qv::regen;

constexpr const char* kKindName = "QVW40TEXT";
const RegenKindName kKind = {kKindName, 100};
constexpr uint32_t kGenerated = 0x80;
constexpr uint32_t kLayoutFlags = 0x7000;

AFX_EXTENSION_MODULE g_module = {};
HMODULE g_instance = nullptr;

__attribute__((constructor)) void Attach() {
  g_instance = qv::win::ModuleFromAddress(&g_module);
  AfxInitExtensionModule(g_module, g_instance);
}

// Takes the plug-in's link off the chain before its code goes away (only a
// process with an application object has one).
__attribute__((destructor)) void Detach() {
  if (StartedWithApplication()) AfxTermExtensionModule(g_module);
}

// The kind's method id in the graphic's application (its drawing's, else
// the current one); 0 when the kind is not bound there.
int32_t OwnMethod(GraphicRecord* g) {
  AppRecord* app = g ? DrawingGetApp(GraphicGetDrawing(g)) : nullptr;
  if (!app) app = AppGetCurrentApp();
  return app ? RegenMethodFromName(app, kKindName) : 0;
}

// Unlinks and disposes the children that `filter` finds, first one first,
// until none is left.
void DropChildren(GraphicRecord* g, uint32_t filter) {
  uintptr_t it = 0;
  while (GraphicRecord* child = GraphicFirst(g, &it, 0, filter)) {
    GraphicDelete(g, child);
    GraphicDispose(&child);
    it = 0;
  }
}

void Regen(GraphicRecord* g) {
  if (!g || GraphicGetKind(g) != GRAPHIC_KIND_TEXT) return;
  DropChildren(g, kGenerated);
  if (GraphicGetTextFlags(g) & kLayoutFlags) TextUpdate(g);
  if (GraphicGetTextMode(g) != TEXT_MODE_OBLIQUE) {
    // The engine writes the text itself; the mark stays for the next pass.
    GraphicSetPenWidth(g, 0);
    GraphicSetPenStyle(g, 1);
    return;
  }
  prGraphicSetFlags(g, prGraphicGetFlags(g) | GRAPHIC_KIND_FLAG);
  GraphicSetTextFlags(g, static_cast<uint16_t>(GraphicGetTextFlags(g) & ~1u));
  GraphicSetExtentsDirty(g, 1);
  if (GraphicRecord* group = TextExplode(g, 1)) {
    uintptr_t it = 0;
    while (GraphicRecord* child = GraphicFirst(group, &it, 0, -1)) {
      GraphicDelete(group, child);
      prGraphicSetFlags(child, prGraphicGetFlags(child) | kGenerated);
      GraphicAdd(g, child);
      it = 0;
    }
    GraphicDispose(&group);
    GraphicSetExtentsDirty(g, 1);
  }
  if (prGraphicGetFlags(g) & GRAPHIC_SIDE_TREE)
    GraphicAttachTree(g);
  else
    GraphicDetachTree(g);
  GraphicSetDirty(g, 0);
}

}  // namespace

LETTERGEN_API int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  StartOnce(g_module);
  return MakeInitArrays(&kKind, 1, g_instance, names, descriptions);
}

LETTERGEN_API void QVW40TEXTRegen(GraphicRecord* g) { Regen(g); }

// Only the first name is resolved, by the default table, asked with the
// graphic's regen method set to 0 for the call so that the engine does not
// come back into this kind.
LETTERGEN_API int32_t QVW40TEXTGetIDsOfNames(GraphicRecord* g, char** names, int32_t count, uint32_t locale,
                                            int32_t* ids) {
  if (count <= 0 || !names || !ids) return 0;
  for (int32_t i = 0; i < count; ++i) ids[i] = -1;
  if (!names[0]) return 0;
  const int32_t method = g ? GraphicGetRegenMethod(g) : 0;
  const int32_t own = g ? OwnMethod(g) : 0;
  const bool of_this_kind = own != 0 && method == own;
  if (of_this_kind) GraphicSetRegenMethod(g, 0);
  const int32_t found = DefaultGetIDsOfNames(g, names, 1, locale, ids);
  if (of_this_kind) GraphicSetRegenMethod(g, method);
  return found ? 1 : 0;
}

LETTERGEN_API int32_t QVW40TEXTGetProperty(GraphicRecord* g, int32_t id, int32_t as_text, VARTYPE wanted,
                                          void* value) {
  return DefaultGetProperty(g, id, as_text, wanted, value);
}

LETTERGEN_API int32_t QVW40TEXTSetProperty(GraphicRecord* g, int32_t id, VARTYPE type, void* value) {
  return DefaultSetProperty(g, id, type, value);
}

// No properties and no page: these answer 0 and touch nothing.
LETTERGEN_API int32_t QVW40TEXTPropertyCount(GraphicRecord*) { return 0; }
LETTERGEN_API int32_t QVW40TEXTPropertyName(GraphicRecord*, int32_t, char*, int32_t) { return 0; }
LETTERGEN_API VARTYPE QVW40TEXTPropertyType(GraphicRecord*, int32_t, int32_t) { return VT_EMPTY; }
LETTERGEN_API void* QVW40TEXTGetPropPage(GraphicRecord*, void*) { return nullptr; }
