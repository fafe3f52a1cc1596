// IEnumVARIANT, the enumerator of automation collections, and an
// enumerator over a copied list of VARIANTs.
#pragma once

#include "ole/types.h"
#include "win/unknown.h"

// {00020404-0000-0000-C000-000000000046}
inline constexpr IID IID_IEnumVARIANT = {0x00020404, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IEnumVARIANT : IUnknown {
  // Copies up to count items from the position into items (cleared
  // first); S_OK when all were there, S_FALSE when fewer.  fetched may be
  // null only for a count of 1.
  virtual HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) = 0;
  // S_FALSE when fewer than count items were left (the position is then
  // at the end).
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  // A new enumerator over the same items at the same position.
  virtual HRESULT Clone(IEnumVARIANT** copy) = 0;

 protected:
  ~IEnumVARIANT() = default;
};

namespace qv::ole {

// A new enumerator (one reference) over copies of the count items.
HRESULT CreateEnumVariant(const VARIANT* items, ULONG count, IEnumVARIANT** out);

}  // namespace qv::ole
