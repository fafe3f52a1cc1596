// Stand-in for a drafting kind that the engine-object tests look up by
// name: a neutral kind "QVW25OtherKind", with the required entries and a
// regeneration that changes nothing.  The brush and double-line kinds are
// the real ones (FILLGEN40, TWINGEN40), seen by the tests that load the
// shared engine.
#include "fixture_common.h"

FIXTURE_EXPORT int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  *names = fixture::BstrVector({"QVW25OtherKind"});
  *descriptions = fixture::BstrVector({"Other kind (fixture)"});
  return 1;
}

FIXTURE_EXPORT int32_t QVW25OtherKindPropertyCount(GraphicRecord*) { return 1; }
FIXTURE_EXPORT int32_t QVW25OtherKindPropertyName(GraphicRecord*, int32_t, char* buffer, int32_t size) {
  return fixture::CopyName("Width", buffer, size);
}
FIXTURE_EXPORT VARTYPE QVW25OtherKindPropertyType(GraphicRecord*, int32_t, int32_t) { return VT_R8; }
FIXTURE_EXPORT void QVW25OtherKindRegen(GraphicRecord*) {}

