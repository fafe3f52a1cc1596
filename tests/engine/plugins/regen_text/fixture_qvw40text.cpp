// The text regen kind "QVW40TEXT": deletes the text's generated children,
// lays the text out when a layout flag is set, and shows an oblique
// (mode-3) text through its exploded outlines as generated children.
#include "modlx40.h"
#include "ole/ole.h"

// Offers one kind through RegenInit and serves it with exports that start with the kind's name.
// The regen function tags the children it makes with kGenerated, and the next run finds and
// disposes them by that flag before building new ones.
#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr uint32_t kGenerated = 0x80;

SAFEARRAY* One(const char* text) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, 1);
  LONG i = 0;
  BSTR b = qv::ole::AnsiBstr(text);
  // The array stores its own copy of the string, so the local one is freed.
  SafeArrayPutElement(a, &i, b);
  SysFreeString(b);
  return a;
}

}  // namespace

FIXTURE_EXPORT int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  *names = One("QVW40TEXT");
  *descriptions = One("Text (fixture)");
  return 1;
}

FIXTURE_EXPORT int32_t QVW40TEXTPropertyCount(GraphicRecord*) { return 0; }
FIXTURE_EXPORT int32_t QVW40TEXTPropertyName(GraphicRecord*, int32_t, char*, int32_t) { return 0; }
FIXTURE_EXPORT VARTYPE QVW40TEXTPropertyType(GraphicRecord*, int32_t, int32_t) { return VT_EMPTY; }

FIXTURE_EXPORT void QVW40TEXTRegen(GraphicRecord* g) {
  if (!g || GraphicGetKind(g) != GRAPHIC_KIND_TEXT) return;
  uintptr_t it = 0;
  while (GraphicRecord* child = GraphicFirst(g, &it, 0, kGenerated)) {
    GraphicDelete(g, child);
    GraphicDispose(&child);
    // The child the iterator stood on is gone, so the search starts over.
    it = 0;
  }
  // Runs before the mode is read, so a mode changed by the layout is the one that counts.
  if (GraphicGetTextFlags(g) & (TEXT_LAYOUT_REPLACE | TEXT_LAYOUT_HEIGHT | TEXT_LAYOUT_WIDTH)) TextUpdate(g);
  if (GraphicGetTextMode(g) != TEXT_MODE_OBLIQUE) {
    GraphicSetPenWidth(g, 0);
    GraphicSetPenStyle(g, 1);
    return;
  }
  prGraphicSetFlags(g, prGraphicGetFlags(g) | GRAPHIC_KIND_FLAG);
  GraphicSetTextFlags(g, static_cast<uint16_t>(GraphicGetTextFlags(g) & ~1u));
  GraphicSetExtentsDirty(g, 1);
  GraphicRecord* group = TextExplode(g, 1);
  if (group) {
    it = 0;
    while (GraphicRecord* child = GraphicFirst(group, &it, 0, 1)) {
      // Taken out of the group first, so that disposing the group leaves the child alive under the
      // text.
      GraphicDelete(group, child);
      prGraphicSetFlags(child, prGraphicGetFlags(child) | kGenerated);
      GraphicAdd(g, child);
      it = 0;
    }
    GraphicDispose(&group);
  }
  GraphicSetExtentsDirty(g, 1);
  if (prGraphicGetFlags(g) & GRAPHIC_SIDE_TREE)
    GraphicAttachTree(g);
  else
    GraphicDetachTree(g);
  // Comes last, after the steps that change the graphic.
  GraphicSetDirty(g, 0);
}
