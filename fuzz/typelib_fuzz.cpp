// A type library anyone may put beside a server as its ".tlb": the bytes go
// through LoadTypeLib's file route, and a library it accepts is walked the
// way clients walk one: every type and member, the names asked back in
// another case, implemented and base interfaces followed to their end (a
// chain longer than the library has types would be a loop), and the
// interface's own registration in a private registry folder.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_temp_file.h"
#include "ole/bstr.h"
#include "ole/typeinfo.h"
#include "win/registry.h"

namespace {

const qvfuzz::TempFile& File() {
  static qvfuzz::TempFile file("typelib_fuzz", "server.tlb");
  return file;
}

void WalkMembers(ITypeInfo* info, WORD count) {
  for (UINT f = 0; f < count; ++f) {
    FUNCDESC* desc = nullptr;
    if (FAILED(info->GetFuncDesc(f, &desc))) continue;
    BSTR names[8] = {};
    UINT got = 0;
    if (SUCCEEDED(info->GetNames(desc->memid, names, 8, &got)) && got > 0) {
      // The member and its parameters asked back with their case turned.
      std::u16string turned[8];
      LPOLESTR asked[8];
      for (UINT n = 0; n < got; ++n) {
        turned[n] = names[n] ? names[n] : u"";
        for (char16_t& c : turned[n])
          if (c < 128) c = static_cast<char16_t>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
        asked[n] = turned[n].data();
      }
      MEMBERID ids[8];
      info->GetIDsOfNames(asked, got, ids);
      for (UINT n = 0; n < got; ++n) SysFreeString(names[n]);
    }
    BSTR doc = nullptr;
    info->GetDocumentation(desc->memid, nullptr, &doc, nullptr, nullptr);
    SysFreeString(doc);
    info->ReleaseFuncDesc(desc);
  }
}

// An enumeration's constants, each asked back by its id and its name.
void WalkConstants(ITypeInfo* info, WORD count) {
  for (UINT v = 0; v < count; ++v) {
    VARDESC* desc = nullptr;
    if (FAILED(info->GetVarDesc(v, &desc))) continue;
    BSTR name = nullptr;
    UINT got = 0;
    if (SUCCEEDED(info->GetNames(desc->memid, &name, 1, &got)) && got == 1) {
      LPOLESTR asked = name;
      MEMBERID id = 0;
      info->GetIDsOfNames(&asked, 1, &id);
      SysFreeString(name);
    }
    info->ReleaseVarDesc(desc);
  }
}

// Follows the first implemented (or base) interface until there is none.
void FollowBases(ITypeInfo* start, UINT types) {
  ITypeInfo* at = start;
  at->AddRef();
  for (UINT steps = 0;; ++steps) {
    if (steps > types + 1) __builtin_trap();  // a base chain that loops
    HREFTYPE ref = 0;
    ITypeInfo* next = nullptr;
    bool more = SUCCEEDED(at->GetRefTypeOfImplType(0, &ref)) && SUCCEEDED(at->GetRefTypeInfo(ref, &next));
    at->Release();
    if (!more) return;
    at = next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registry_ready = [] {
    qv::win::SetRegistryFolder(File().path() + ".registry");
    return true;
  }();
  (void)registry_ready;
  if (!File().Write({}, data, size)) return 0;
  std::u16string path(File().path().begin(), File().path().end());
  ITypeLib* lib = nullptr;
  if (FAILED(LoadTypeLib(path.c_str(), &lib))) return 0;
  TLIBATTR* lib_attr = nullptr;
  if (SUCCEEDED(lib->GetLibAttr(&lib_attr))) lib->ReleaseTLibAttr(lib_attr);
  const UINT types = lib->GetTypeInfoCount();
  for (UINT i = 0; i < types; ++i) {
    ITypeInfo* info = nullptr;
    if (FAILED(lib->GetTypeInfo(i, &info))) continue;
    TYPEATTR* attr = nullptr;
    if (SUCCEEDED(info->GetTypeAttr(&attr))) {
      WalkMembers(info, attr->cFuncs);
      WalkConstants(info, attr->cVars);
      for (UINT k = 0; k < attr->cImplTypes; ++k) {
        INT flags = 0;
        info->GetImplTypeFlags(k, &flags);
      }
      info->ReleaseTypeAttr(attr);
    }
    FollowBases(info, types);
    ITypeInfo* same = nullptr;
    TYPEATTR* again = nullptr;
    if (SUCCEEDED(info->GetTypeAttr(&again))) {
      if (SUCCEEDED(lib->GetTypeInfoOfGuid(again->guid, &same))) same->Release();
      info->ReleaseTypeAttr(again);
    }
    info->Release();
  }
  RegisterTypeLib(lib, path.c_str(), nullptr);
  lib->Release();
  return 0;
}
