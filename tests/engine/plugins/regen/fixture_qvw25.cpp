// Stand-in for the drafting kind that other parts look up by name: the
// double-line kind "QVW25DblLine", with the required entries and a
// regeneration that changes nothing.  The brush kind is the real one
// (FILLGEN40), tested in tests/regen/brush.
#include "fixture_common.h"

FIXTURE_EXPORT int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  *names = fixture::BstrVector({"QVW25DblLine"});
  *descriptions = fixture::BstrVector({"Double line (fixture)"});
  return 1;
}

FIXTURE_EXPORT int32_t QVW25DblLinePropertyCount(GraphicRecord*) { return 1; }
FIXTURE_EXPORT int32_t QVW25DblLinePropertyName(GraphicRecord*, int32_t, char* buffer, int32_t size) {
  return fixture::CopyName("Width", buffer, size);
}
FIXTURE_EXPORT VARTYPE QVW25DblLinePropertyType(GraphicRecord*, int32_t, int32_t) { return VT_R8; }
FIXTURE_EXPORT void QVW25DblLineRegen(GraphicRecord*) {}
