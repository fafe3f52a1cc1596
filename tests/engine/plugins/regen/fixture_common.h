// Helpers shared by the fixture regen plug-ins: the vectors RegenInit
// hands out, and a call log that a test reads through the fixture's
// export `RegenFixtureLog`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modlx/regen.h"
#include "ole/ole.h"

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

namespace fixture {

inline SAFEARRAY* BstrVector(const std::vector<std::string>& texts) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
  for (LONG i = 0; i < static_cast<LONG>(texts.size()); ++i) {
    BSTR b = qv::ole::AnsiBstr(texts[static_cast<size_t>(i)].c_str());
    SafeArrayPutElement(a, &i, b);
    SysFreeString(b);
  }
  return a;
}

inline SAFEARRAY* I4Vector(const std::vector<int32_t>& values) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(values.size()));
  for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) {
    int32_t v = values[static_cast<size_t>(i)];
    SafeArrayPutElement(a, &i, &v);
  }
  return a;
}

// Copies a name into the engine's buffer, as PropertyName does.
inline int32_t CopyName(const char* name, char* buffer, int32_t size) {
  std::string s = name;
  if (!buffer || size <= 0) return static_cast<int32_t>(s.size());
  size_t k = s.size() < static_cast<size_t>(size - 1) ? s.size() : static_cast<size_t>(size - 1);
  s.copy(buffer, k);
  buffer[k] = 0;
  return static_cast<int32_t>(k);
}

}  // namespace fixture
