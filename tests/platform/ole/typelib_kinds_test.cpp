// The kinds of an interface description beyond dual interfaces and classes:
// enumerations and their constants, dispatch-only (event) interfaces, a
// class's source interfaces, and members that state their slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ole/ole.h"
#include "ole/typeinfo.h"

namespace {

const std::string kHead = "library L {5C1D0403-7A11-4E2B-9D00-00A0241580F1} 1.0\n";

ITypeLib* Read(const std::string& body) {
  std::string text = kHead + body;
  ITypeLib* lib = nullptr;
  EXPECT_EQ(qv::ole::TypeLibFromDescription(text.data(), text.size(), nullptr, &lib), S_OK) << body;
  return lib;
}

std::string Name(BSTR b) {
  std::string s = b ? qv::ole::AnsiFromWideBstr(b) : std::string();
  SysFreeString(b);
  return s;
}

TEST(TypeLibKinds, EnumerationConstants) {
  ITypeLib* lib = Read(
      "enum Shade\n"
      "  shadeNone = 0\n"
      "  shadeDark = -5\n"
      "  shadeTop = 0x8000000\n"
      "  shadeLow = -2147483648\n"
      "enum Side {5C1D0405-7A11-4E2B-9D00-00A0241580F1}\n"
      "  sideLeft = 1\n");
  ASSERT_NE(lib, nullptr);
  ASSERT_EQ(lib->GetTypeInfoCount(), 2u);
  TYPEKIND kind;
  ASSERT_EQ(lib->GetTypeInfoType(0, &kind), S_OK);
  EXPECT_EQ(kind, TKIND_ENUM);
  ITypeInfo* shade = nullptr;
  ASSERT_EQ(lib->GetTypeInfo(0, &shade), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(shade->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_ENUM);
  EXPECT_EQ(attr->cVars, 4);
  EXPECT_EQ(attr->cFuncs, 0);
  EXPECT_EQ(attr->cbSizeInstance, 4u);
  EXPECT_TRUE(attr->guid == GUID_NULL);
  shade->ReleaseTypeAttr(attr);
  struct Want {
    const char* name;
    LONG value;
  } want[] = {{"shadeNone", 0}, {"shadeDark", -5}, {"shadeTop", 0x8000000}, {"shadeLow", INT32_MIN}};
  for (UINT i = 0; i < 4; ++i) {
    SCOPED_TRACE(want[i].name);
    VARDESC* v = nullptr;
    ASSERT_EQ(shade->GetVarDesc(i, &v), S_OK);
    EXPECT_EQ(v->varkind, VAR_CONST);
    EXPECT_EQ(v->memid, 0x40000000 + static_cast<MEMBERID>(i));
    ASSERT_NE(v->lpvarValue, nullptr);
    EXPECT_EQ(v->lpvarValue->vt, VT_I4);
    EXPECT_EQ(v->lpvarValue->lVal, want[i].value);
    BSTR name = nullptr;
    UINT got = 0;
    ASSERT_EQ(shade->GetNames(v->memid, &name, 1, &got), S_OK);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(Name(name), want[i].name);
    ASSERT_EQ(shade->GetDocumentation(v->memid, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Name(name), want[i].name);
    shade->ReleaseVarDesc(v);
  }
  VARDESC* none = reinterpret_cast<VARDESC*>(1);
  EXPECT_EQ(shade->GetVarDesc(4, &none), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(none, nullptr);
  // Constants are found by name, whatever the case, in the library too.
  std::u16string dark = u"SHADEDARK";
  LPOLESTR names[] = {dark.data()};
  MEMBERID id = 0;
  EXPECT_EQ(shade->GetIDsOfNames(names, 1, &id), S_OK);
  EXPECT_EQ(id, 0x40000001);
  BOOL found = FALSE;
  EXPECT_EQ(lib->IsName(dark.data(), 0, &found), S_OK);
  EXPECT_TRUE(found);
  // Nothing to call on an enumeration.
  int dummy = 0;
  EXPECT_EQ(shade->Invoke(&dummy, 0x40000000, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr, nullptr),
            TYPE_E_ELEMENTNOTFOUND);
  shade->Release();
  // An enumeration without an id is not found by the null id; one with an id is.
  ITypeInfo* info = nullptr;
  EXPECT_EQ(lib->GetTypeInfoOfGuid(GUID_NULL, &info), TYPE_E_ELEMENTNOTFOUND);
  const GUID side = {0x5C1D0405, 0x7A11, 0x4E2B, {0x9D, 0x00, 0x00, 0xA0, 0x24, 0x15, 0x80, 0xF1}};
  ASSERT_EQ(lib->GetTypeInfoOfGuid(side, &info), S_OK);
  info->Release();
  lib->Release();
}

TEST(TypeLibKinds, DispatchOnlyInterfaceAsAClassSource) {
  ITypeLib* lib = Read(
      "interface I {5C1D0402-7A11-4E2B-9D00-00A0241580F1} dual\n"
      "  method M 1\n"
      "dispinterface Events {5C1D0406-7A11-4E2B-9D00-00A0241580F1}\n"
      "  method Started 1\n"
      "  method Moved 2 (double x, double y)\n"
      "  method Closing 3 (out byte cancel)\n"
      "coclass C {5C1D0401-7A11-4E2B-9D00-00A0241580F1}\n"
      "  implements I default\n"
      "  implements Events default source\n");
  ASSERT_NE(lib, nullptr);
  ITypeInfo* events = nullptr;
  ASSERT_EQ(lib->GetTypeInfo(1, &events), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(events->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
  EXPECT_EQ(attr->wTypeFlags & TYPEFLAG_FDUAL, 0);
  EXPECT_EQ(attr->cFuncs, 3);
  EXPECT_EQ(attr->cbSizeVft, 7 * sizeof(void*));  // IDispatch's alone
  events->ReleaseTypeAttr(attr);
  FUNCDESC* f = nullptr;
  ASSERT_EQ(events->GetFuncDesc(2, &f), S_OK);
  EXPECT_EQ(f->funckind, FUNC_DISPATCH);
  EXPECT_EQ(f->oVft, 0);
  EXPECT_EQ(f->memid, 3);
  EXPECT_EQ(f->lprgelemdescParam[0].tdesc.vt, VT_BYREF | VT_UI1);
  events->ReleaseFuncDesc(f);
  // No virtual-table view and nothing to call through one.
  HREFTYPE ref = 0;
  EXPECT_EQ(events->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref), TYPE_E_ELEMENTNOTFOUND);
  int dummy = 0;
  EXPECT_EQ(events->Invoke(&dummy, 1, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);
  events->Release();
  ITypeInfo* coclass = nullptr;
  ASSERT_EQ(lib->GetTypeInfo(2, &coclass), S_OK);
  INT flags = 0;
  ASSERT_EQ(coclass->GetImplTypeFlags(0, &flags), S_OK);
  EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
  ASSERT_EQ(coclass->GetImplTypeFlags(1, &flags), S_OK);
  EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
  coclass->Release();
  lib->Release();
}

// A member's stated slot must be where it is.
TEST(TypeLibKinds, StatedSlots) {
  const std::string iface = "interface I {5C1D0402-7A11-4E2B-9D00-00A0241580F1} dual\n";
  ITypeLib* lib = Read(iface + "  method A 1 slot 7\n  propget B 2 slot 8 hidden : long\n");
  ASSERT_NE(lib, nullptr);
  lib->Release();
  lib = Read(iface + "  method A 1\ninterface J {5C1D0405-7A11-4E2B-9D00-00A0241580F1} dual : I\n  method B 2 slot 8\n");
  ASSERT_NE(lib, nullptr);
  lib->Release();
}

// A description near the size limit made of constants reads in one pass
// (names are checked against sets, not against every earlier constant).
TEST(TypeLibKinds, ManyConstantsAreRead) {
  std::string body;
  for (int e = 0; e < 90; ++e) {
    body += "enum E" + std::to_string(e) + "\n";
    for (int k = 0; k < 1000; ++k) body += "c" + std::to_string(10000 + e * 1000 + k) + " = 1\n";
  }
  ASSERT_LT(kHead.size() + body.size(), size_t{1} << 20);
  ITypeLib* lib = Read(body);
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(lib->GetTypeInfoCount(), 90u);
  lib->Release();
  // One name again, in another case, is refused.
  std::string twice = body + "enum Last\n  C10000 = 2\n";
  std::string text = kHead + twice;
  lib = nullptr;
  EXPECT_EQ(qv::ole::TypeLibFromDescription(text.data(), text.size(), nullptr, &lib), TYPE_E_INVDATAREAD);
}

TEST(TypeLibKinds, BadFormsAreRefused) {
  const std::string iface = "interface I {5C1D0402-7A11-4E2B-9D00-00A0241580F1} dual\n";
  const std::string events = "dispinterface E {5C1D0406-7A11-4E2B-9D00-00A0241580F1}\n";
  const std::string coclass = "coclass C {5C1D0401-7A11-4E2B-9D00-00A0241580F1}\n";
  const std::string bad[] = {
      iface + "  method A 1 slot 8\n",                                   // slot elsewhere
      iface + "  method A 1 slot\n",                                     // slot without a number
      iface + "  method A 1 slot 7 slot 7\n",                            // slot twice
      iface + "  method A 1 slot x\n",                                   // slot not a number
      events + "  method A 1 slot 7\n",                                  // a dispinterface has no slots
      events + "  method A 1\n  method B 1\n",                           // one id twice
      "dispinterface E {5C1D0406-7A11-4E2B-9D00-00A0241580F1} dual\n",    // text after the header
      events + "interface J {5C1D0405-7A11-4E2B-9D00-00A0241580F1} dual : E\n",  // a dispinterface as base
      "enum N\n  a = 1\n  a = 2\n",                                      // constant twice
      "enum N\n  a = 1\nenum M\n  A = 2\n",                              // across enumerations, any case
      "enum N\n  a 1\n",                                                 // no '='
      "enum N\n  a = 2147483648\n",                                      // beyond 32 bits
      "enum N\n  a = one\n",                                             // not a number
      "enum N\n  method A 1\n",                                          // a member in an enumeration
      "enum N {bad}\n",                                                  // bad id
      "enum N\nenum N\n",                                                // type twice
      "enum N\ninterface J {5C1D0405-7A11-4E2B-9D00-00A0241580F1} dual : N\n",  // enumeration as base
      "enum N\n" + coclass + "  implements N\n",                         // enumeration implemented
      iface + coclass + "  implements I source source\n",                // flag twice
      iface + coclass + "  implements I default\n  implements I\n",      // interface twice
      iface + events + coclass + "  implements I default\n  implements E default\n",  // two defaults
      iface + coclass + "  implements I sink\n",                         // unknown flag
  };
  for (const std::string& body : bad) {
    std::string text = kHead + body;
    ITypeLib* lib = nullptr;
    EXPECT_EQ(qv::ole::TypeLibFromDescription(text.data(), text.size(), nullptr, &lib), TYPE_E_INVDATAREAD) << body;
    EXPECT_EQ(lib, nullptr);
  }
}

}  // namespace
