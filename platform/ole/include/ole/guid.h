// GUID text and the task allocator (CoCreateGuid comes with win/system.h).
#pragma once

#include "ole/types.h"
#include "win/system.h"  // CoCreateGuid

// Writes "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hex) and a NUL;
// returns 39, or 0 when size is below 39.
int StringFromGUID2(REFGUID guid, LPOLESTR out, int size);
// The same text in a CoTaskMemAlloc block (free with CoTaskMemFree).
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* out);
HRESULT StringFromIID(REFIID iid, LPOLESTR* out);
// Reads the braced form (hex digits of either case, nothing before or after
// it); CO_E_CLASSSTRING for any other text, *clsid then unchanged.  A null
// text gives CLSID_NULL.
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
HRESULT IIDFromString(LPCOLESTR text, IID* iid);

// The task allocator (the C heap).  CoTaskMemAlloc(0) gives a valid block;
// CoTaskMemFree accepts null.
void* CoTaskMemAlloc(size_t size);
void* CoTaskMemRealloc(void* block, size_t size);
void CoTaskMemFree(void* block);
