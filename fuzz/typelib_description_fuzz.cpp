// The reader of a library's interface description (its type library): any
// bytes either give a type library, whose types and members are then walked
// the way a server scan walks them, or TYPE_E_INVDATAREAD.
#include <cstddef>
#include <cstdint>

#include "ole/bstr.h"
#include "ole/typeinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ITypeLib* lib = nullptr;
  if (FAILED(qv::ole::TypeLibFromDescription(reinterpret_cast<const char*>(data), size, nullptr, &lib))) return 0;
  for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
    ITypeInfo* info = nullptr;
    if (FAILED(lib->GetTypeInfo(i, &info))) continue;
    TYPEATTR* attr = nullptr;
    if (SUCCEEDED(info->GetTypeAttr(&attr))) {
      for (UINT k = 0; k < attr->cImplTypes; ++k) {
        HREFTYPE ref = 0;
        ITypeInfo* impl = nullptr;
        if (SUCCEEDED(info->GetRefTypeOfImplType(k, &ref)) && SUCCEEDED(info->GetRefTypeInfo(ref, &impl)))
          impl->Release();
      }
      for (UINT f = 0; f < attr->cFuncs; ++f) {
        FUNCDESC* desc = nullptr;
        if (FAILED(info->GetFuncDesc(f, &desc))) continue;
        BSTR names[8] = {};
        UINT got = 0;
        if (SUCCEEDED(info->GetNames(desc->memid, names, 8, &got)))
          for (UINT n = 0; n < got; ++n) SysFreeString(names[n]);
        info->ReleaseFuncDesc(desc);
      }
      for (UINT v = 0; v < attr->cVars; ++v) {
        VARDESC* desc = nullptr;
        if (FAILED(info->GetVarDesc(v, &desc))) continue;
        BSTR name = nullptr;
        UINT got = 0;
        if (SUCCEEDED(info->GetNames(desc->memid, &name, 1, &got))) SysFreeString(name);
        info->ReleaseVarDesc(desc);
      }
      info->ReleaseTypeAttr(attr);
    }
    info->Release();
  }
  lib->Release();
  return 0;
}
