// A regen plug-in that answers garbage, chosen by the environment variable
// REGEN_GARBAGE_MODE when RegenInit runs:
//   null-names, null-descriptions  one of the arrays is not given
//   wrong-type                     the names are an array of integers
//   short                          the count is above the arrays' length
//   zero                           no kinds
//   negative                       a kind whose PropertyCount is negative
//   name-103, name-104             a kind name of 103 or 104 characters
//   duplicate                      the kind "twoa" (4 properties)
//   empty-name                     a kind with an empty name
#include <cstdlib>
#include <cstring>
#include <string>

#include "fixture_common.h"

namespace {
constexpr const char* kName103 = "Kxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
constexpr const char* kName104 = "Kyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy";
}  // namespace

FIXTURE_EXPORT int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  const char* m = std::getenv("REGEN_GARBAGE_MODE");
  std::string mode = m ? m : "";
  if (mode == "null-names") {
    *descriptions = fixture::BstrVector({"d"});
    return 1;
  }
  if (mode == "null-descriptions") {
    *names = fixture::BstrVector({"Neg"});
    return 1;
  }
  if (mode == "wrong-type") {
    *names = fixture::I4Vector({1});
    *descriptions = fixture::BstrVector({"d"});
    return 1;
  }
  if (mode == "short") {
    *names = fixture::BstrVector({"Neg"});
    *descriptions = fixture::BstrVector({"d"});
    return 3;
  }
  if (mode == "zero") {
    *names = fixture::BstrVector({"twoa"});
    *descriptions = fixture::BstrVector({"d"});
    return 0;
  }
  std::string name = mode == "negative" ? "Neg" : mode == "name-103" ? kName103 : mode == "name-104" ? kName104
                   : mode == "duplicate" ? "twoa" : mode == "empty-name" ? "" : "Unknown";
  *names = fixture::BstrVector({name});
  *descriptions = fixture::BstrVector({"Garbage " + mode});
  return 1;
}

FIXTURE_EXPORT int32_t NegPropertyCount(GraphicRecord*) { return -5; }
FIXTURE_EXPORT int32_t NegPropertyName(GraphicRecord*, int32_t, char*, int32_t) { return 0; }
FIXTURE_EXPORT VARTYPE NegPropertyType(GraphicRecord*, int32_t, int32_t) { return VT_I4; }

FIXTURE_EXPORT int32_t twoaPropertyCount(GraphicRecord*) { return 4; }
FIXTURE_EXPORT int32_t twoaPropertyName(GraphicRecord*, int32_t, char*, int32_t) { return 0; }
FIXTURE_EXPORT VARTYPE twoaPropertyType(GraphicRecord*, int32_t, int32_t) { return VT_I4; }

// The empty name: its entries are the bare suffixes.
FIXTURE_EXPORT int32_t PropertyCount(GraphicRecord*) { return 1; }
FIXTURE_EXPORT int32_t PropertyName(GraphicRecord*, int32_t, char*, int32_t) { return 0; }
FIXTURE_EXPORT VARTYPE PropertyType(GraphicRecord*, int32_t, int32_t) { return VT_I4; }

FIXTURE_EXPORT int32_t KxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxPropertyCount(GraphicRecord*) { return 2; }
FIXTURE_EXPORT int32_t KxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxPropertyName(GraphicRecord*, int32_t, char*, int32_t) { return 0; }
FIXTURE_EXPORT VARTYPE KxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxPropertyType(GraphicRecord*, int32_t, int32_t) { return VT_I4; }

FIXTURE_EXPORT int32_t KyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyPropertyCount(GraphicRecord*) { return 2; }
FIXTURE_EXPORT int32_t KyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyPropertyName(GraphicRecord*, int32_t, char*, int32_t) { return 0; }
FIXTURE_EXPORT VARTYPE KyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyPropertyType(GraphicRecord*, int32_t, int32_t) { return VT_I4; }
