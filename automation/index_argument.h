// The Index argument of the sets' and the Layer's and Selection's Item and
// Remove: read through a reference, VT_I2, VT_UI2 and VT_UI4 changed to a
// 32-bit position, VT_I4 a position, VT_BSTR a name; anything else is a
// type mismatch.
#pragma once

#include <cstdint>

#include "ole/ole.h"

namespace norvax {

struct IndexArgument {
  IndexArgument() = default;
  IndexArgument(const IndexArgument&) = delete;
  IndexArgument& operator=(const IndexArgument&) = delete;
  ~IndexArgument() { SysFreeString(name); }

  bool by_name = false;
  int32_t position = 0;
  BSTR name = nullptr;  // owned
};

// S_OK and the argument; a failed read or change returns its result;
// another type DISP_E_TYPEMISMATCH (unreported: the caller reports).
HRESULT ReadIndexArgument(const VARIANT& index, IndexArgument* out);

// Wide-character comparison, with or without regard to case.
bool SameTextIgnoringCase(BSTR a, BSTR b);
bool SameText(BSTR a, BSTR b);

}  // namespace norvax
