// Argument values for the tests of the server's members: numbers, texts
// and objects as a client passes them.
#pragma once

#include "ole/bstr.h"
#include "ole/ole.h"

namespace norvaxtest {

inline VARIANT Real(double d) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R8;
  v.dblVal = d;
  return v;
}
inline VARIANT Long(LONG l) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = l;
  return v;
}
// A new BSTR the caller clears.
inline VARIANT Str(const char* s) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = qv::ole::WideBstrFromAnsi(s);
  return v;
}

}  // namespace norvaxtest
