// Stand-ins for the drafting kinds that other parts look up by name: the
// double-line kind "QVW25DblLine" and the brush kind "QVW25Brush", with the
// required entries and a regeneration that changes nothing.
#include "fixture_common.h"

FIXTURE_EXPORT int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  *names = fixture::BstrVector({"QVW25DblLine", "QVW25Brush"});
  *descriptions = fixture::BstrVector({"Double line (fixture)", "Brush (fixture)"});
  return 2;
}

FIXTURE_EXPORT int32_t QVW25DblLinePropertyCount(GraphicRecord*) { return 1; }
FIXTURE_EXPORT int32_t QVW25DblLinePropertyName(GraphicRecord*, int32_t, char* buffer, int32_t size) {
  return fixture::CopyName("Width", buffer, size);
}
FIXTURE_EXPORT VARTYPE QVW25DblLinePropertyType(GraphicRecord*, int32_t, int32_t) { return VT_R8; }
FIXTURE_EXPORT void QVW25DblLineRegen(GraphicRecord*) {}

FIXTURE_EXPORT int32_t QVW25BrushPropertyCount(GraphicRecord*) { return 1; }
FIXTURE_EXPORT int32_t QVW25BrushPropertyName(GraphicRecord*, int32_t, char* buffer, int32_t size) {
  return fixture::CopyName("Style", buffer, size);
}
FIXTURE_EXPORT VARTYPE QVW25BrushPropertyType(GraphicRecord*, int32_t, int32_t) { return VT_I4; }
FIXTURE_EXPORT void QVW25BrushRegen(GraphicRecord*) {}
