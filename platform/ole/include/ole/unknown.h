// IDispatch as a C++ abstract class (IUnknown comes from the Win32 base
// layer).  Their Itanium-ABI vtables have the COM layout (slots in
// declaration order, no destructor slots), which is all that modules built
// by this project with one compiler need.
#pragma once

#include "ole/types.h"
#include "win/unknown.h"

extern const IID IID_NULL;
extern const IID IID_IDispatch;   // {00020400-0000-0000-C000-000000000046}
#define GUID_NULL IID_NULL
#define CLSID_NULL IID_NULL

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

struct ITypeInfo;

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* excepinfo, UINT* arg_err) = 0;

 protected:
  ~IDispatch() = default;
};
