// Stand-ins for the drafting kinds that the engine-object tests look up by
// name: the brush kind "QVW25Brush" and a neutral second kind
// "QVW25OtherKind", with the required entries and a regeneration that
// changes nothing.  The double-line kind is the real one (TWINGEN40), seen
// by the tests that load the shared engine.
#include "fixture_common.h"

FIXTURE_EXPORT int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  *names = fixture::BstrVector({"QVW25OtherKind", "QVW25Brush"});
  *descriptions = fixture::BstrVector({"Other kind (fixture)", "Brush (fixture)"});
  return 2;
}

FIXTURE_EXPORT int32_t QVW25OtherKindPropertyCount(GraphicRecord*) { return 1; }
FIXTURE_EXPORT int32_t QVW25OtherKindPropertyName(GraphicRecord*, int32_t, char* buffer, int32_t size) {
  return fixture::CopyName("Width", buffer, size);
}
FIXTURE_EXPORT VARTYPE QVW25OtherKindPropertyType(GraphicRecord*, int32_t, int32_t) { return VT_R8; }
FIXTURE_EXPORT void QVW25OtherKindRegen(GraphicRecord*) {}

FIXTURE_EXPORT int32_t QVW25BrushPropertyCount(GraphicRecord*) { return 1; }
FIXTURE_EXPORT int32_t QVW25BrushPropertyName(GraphicRecord*, int32_t, char* buffer, int32_t size) {
  return fixture::CopyName("Style", buffer, size);
}
FIXTURE_EXPORT VARTYPE QVW25BrushPropertyType(GraphicRecord*, int32_t, int32_t) { return VT_I4; }
FIXTURE_EXPORT void QVW25BrushRegen(GraphicRecord*) {}
