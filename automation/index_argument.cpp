// Reading an Index argument and comparing names.
#include "index_argument.h"

#include <cwctype>

namespace norvax {

// Turns a caller's VARIANT into a position or an owned name, and compares names by stored length
// first, so embedded zero characters count and a null BSTR equals an empty one.
HRESULT ReadIndexArgument(const VARIANT& index, IndexArgument* out) {
  VARIANT v{};
  HRESULT hr = VariantCopyInd(&v, &index);
  if (FAILED(hr)) return hr;
  if (v.vt == VT_I2 || v.vt == VT_UI2 || v.vt == VT_UI4) {
    // A VT_UI4 above 2147483647 fails here with an overflow result instead of wrapping to a
    // negative position.
    hr = VariantChangeType(&v, &v, 0, VT_I4);
    if (FAILED(hr)) {
      VariantClear(&v);
      return hr;
    }
  }
  switch (v.vt) {
    case VT_I4:
      out->position = v.lVal;
      return S_OK;
    case VT_BSTR:
      out->by_name = true;
      // No VariantClear on this path: IndexArgument's destructor frees the string.
      out->name = v.bstrVal;  // ownership moves
      return S_OK;
    default:
      VariantClear(&v);
      return DISP_E_TYPEMISMATCH;
  }
}

bool SameTextIgnoringCase(BSTR a, BSTR b) {
  const UINT n = SysStringLen(a);
  if (n != SysStringLen(b)) return false;
  for (UINT i = 0; i < n; ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

bool SameText(BSTR a, BSTR b) {
  const UINT n = SysStringLen(a);
  if (n != SysStringLen(b)) return false;
  for (UINT i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace norvax
