// SAFEARRAY of one or more dimensions.
#pragma once

#include "ole/types.h"

// The most dimensions an array may have.
inline constexpr UINT kMaxDimensions = 64;

// Arrays have 1 to kMaxDimensions dimensions; `bounds` lists them first
// dimension first (index arrays too: indices[0] is the first dimension's,
// and the first dimension varies fastest in the data).  The descriptor
// keeps them in reverse, as on Win32.  Element types: VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4,
// VT_INT, VT_UINT, VT_I8, VT_UI8, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BOOL,
// VT_ERROR, VT_BSTR, VT_VARIANT, VT_UNKNOWN, VT_DISPATCH.  Elements start
// zeroed (empty variants, null strings).
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lbound, ULONG elements);
// Frees the elements (strings, variants, interface references) and the
// array; DISP_E_ARRAYISLOCKED while locked.  Null is accepted.  Arrays held
// by VARIANT elements are destroyed one after another, not inside each
// other, so any nesting is freed without recursion.
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
// New bounds of the last dimension: elements beyond the new count are
// freed, new ones zeroed.
HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* bound);
// A deep copy (arrays nested in VARIANT elements at most 256 deep, else
// E_OUTOFMEMORY).
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out);

UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT dim, LONG* lbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT dim, LONG* ubound);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt);

HRESULT SafeArrayLock(SAFEARRAY* psa);
// E_UNEXPECTED when the array is not locked.
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
// Locks the array and hands out its data.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* indices, void** element);

// Copies an element out: a BSTR as a new BSTR (byte length kept), a VARIANT
// with VariantCopy into *out taken as uninitialised, an interface with a new
// reference.  DISP_E_BADINDEX outside the bounds.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* indices, void* out);
// Stores a copy of an element.  As in Win32, for VT_BSTR `value` is the BSTR
// itself and for VT_UNKNOWN/VT_DISPATCH the interface pointer; for other
// types it points at the value.  The old element is freed.
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* indices, void* value);
