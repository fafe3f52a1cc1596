// Text conversions of the automation values: arbitrary UTF-16 text is read
// as every number type and as a GUID, and every number read is written back
// as text, which must read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ole/ole.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Half the inputs as UTF-16 pairs, half as bytes widened, so that short
  // ASCII seeds mean something.
  std::vector<OLECHAR> text;
  if (size && (data[0] & 1)) {
    for (size_t i = 1; i + 1 < size; i += 2) text.push_back(static_cast<OLECHAR>(data[i] | data[i + 1] << 8));
  } else {
    for (size_t i = size ? 1 : 0; i < size; ++i) text.push_back(data[i]);
  }
  VARIANT src;
  src.vt = VT_BSTR;
  src.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  static const VARTYPE kTypes[] = {VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4,   VT_UI4, VT_INT,
                                   VT_UINT, VT_I8, VT_UI8, VT_R4, VT_R8, VT_BOOL};
  for (VARTYPE vt : kTypes) {
    VARIANT value;
    VariantInit(&value);
    if (VariantChangeType(&value, &src, 0, vt) != S_OK) continue;
    VARIANT back;
    VariantInit(&back);
    if (VariantChangeType(&back, &value, VARIANT_ALPHABOOL, VT_BSTR) != S_OK) std::abort();
    VARIANT again;
    VariantInit(&again);
    HRESULT hr = VariantChangeType(&again, &back, 0, vt);
    // Integers and booleans read back exactly.  A real read back may differ
    // by the rounding to 15 (7) digits, which can also take the largest
    // doubles beyond the range.
    const bool real = vt == VT_R4 || vt == VT_R8;
    if (hr != S_OK && !(real && hr == DISP_E_OVERFLOW)) std::abort();
    // (Conversion results come zero-filled, so the whole slot compares.)
    if (!real && again.ullVal != value.ullVal) std::abort();
    VariantClear(&again);
    VariantClear(&back);
    VariantClear(&value);
  }
  text.push_back(0);
  CLSID clsid;
  if (CLSIDFromString(text.data(), &clsid) == S_OK) {
    OLECHAR out[39];
    if (StringFromGUID2(clsid, out, 39) != 39) std::abort();
  }
  VariantClear(&src);
  return 0;
}
