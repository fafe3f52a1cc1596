// VARIANT life cycle and conversions.
#pragma once

#include "ole/types.h"

// Sets the type to VT_EMPTY.
void VariantInit(VARIANT* v);
// Frees what the variant owns (BSTR, array, interface reference) and sets
// VT_EMPTY.  By-reference variants own nothing.
HRESULT VariantClear(VARIANT* v);
// Clears dest, then copies src into it: BSTRs and arrays are duplicated,
// interfaces get a reference, by-reference variants copy the reference.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// As VariantCopy, but a by-reference source is copied as the value it
// refers to.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);

// Converts src into dest of type vt (dest may be src).  On failure dest is
// left as it was.  See variant.cpp for the conversion rules.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID lcid, USHORT flags, VARTYPE vt);
