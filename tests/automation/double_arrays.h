// VT_R8 arrays for the dash-array tests, and the VARIANT that carries one.
#pragma once

#include <vector>

#include "ole/safearray.h"

namespace norvaxtest {

// A VT_R8 array of the values with the given first-dimension lower bound
// and, for more dimensions, further element counts.
inline SAFEARRAY* Doubles(const std::vector<double>& values, LONG lower = 0, std::vector<ULONG> more = {}) {
  std::vector<SAFEARRAYBOUND> bounds{{0, lower}};
  ULONG rest = 1;
  for (ULONG n : more) {
    bounds.push_back({n, 0});
    rest *= n;
  }
  bounds[0].cElements = rest ? static_cast<ULONG>(values.size()) / rest : static_cast<ULONG>(values.size());
  SAFEARRAY* a = SafeArrayCreate(VT_R8, static_cast<UINT>(bounds.size()), bounds.data());
  void* data = nullptr;
  if (a && SafeArrayAccessData(a, &data) == S_OK) {
    const size_t total = rest ? values.size() : 0;
    for (size_t i = 0; i < total; ++i) static_cast<double*>(data)[i] = values[i];
    SafeArrayUnaccessData(a);
  }
  return a;
}

// The array, not owned, as a VARIANT of the given type.
inline VARIANT ArrayOf(SAFEARRAY* a, VARTYPE vt = VT_ARRAY | VT_R8) {
  VARIANT v{};
  v.vt = vt;
  v.parray = a;
  return v;
}

}  // namespace norvaxtest
