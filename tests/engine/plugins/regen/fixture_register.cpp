// A library that registers itself (DllRegisterServer) and also exports
// RegenInit: it is treated as an automation server only.  Built twice: one
// registration succeeds, the other (FIXTURE_REGISTER_FAILS) fails.  Each
// call counts up an environment variable, which outlives the library.
// (Nothing here may make a unique symbol, which would keep the library
// loaded after its last FreeLibrary.)
#include <cstdio>
#include <cstdlib>

#include "fixture_common.h"

#ifdef FIXTURE_REGISTER_FAILS
#define COUNTER "REGEN_FIXTURE_REGISTER_FAILS"
#define ANSWER E_FAIL
#else
#define COUNTER "REGEN_FIXTURE_REGISTER"
#define ANSWER S_OK
#endif

FIXTURE_EXPORT HRESULT DllRegisterServer() {
  const char* v = std::getenv(COUNTER);
  int n = v ? std::atoi(v) : 0;
  char text[16];
  std::snprintf(text, sizeof text, "%d", n + 1);
  setenv(COUNTER, text, 1);
  return ANSWER;
}

FIXTURE_EXPORT int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  *names = fixture::BstrVector({"Registered"});
  *descriptions = fixture::BstrVector({"Never bound as a library"});
  return 1;
}
FIXTURE_EXPORT int32_t RegisteredPropertyCount(GraphicRecord*) { return 1; }
FIXTURE_EXPORT int32_t RegisteredPropertyName(GraphicRecord*, int32_t, char*, int32_t) { return 0; }
FIXTURE_EXPORT VARTYPE RegisteredPropertyType(GraphicRecord*, int32_t, int32_t) { return VT_I4; }
