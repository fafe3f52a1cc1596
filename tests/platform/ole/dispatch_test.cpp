// Type information from a library's interface description, and dispatch
// through it: Invoke of the test server's dual interface with arguments in
// reverse order, missing optional arguments, failures with error
// information, the invoke helpers, and the registration of type libraries.
#include "ole/dispatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixture_server.h"
#include "ole/activation.h"
#include "ole/bstr.h"
#include "ole/error_info.h"
#include "ole/object.h"
#include "ole/variant.h"
#include "support/test_env.h"
#include "win/module.h"
#include "win/registry.h"

namespace {

// Drives a COM object through IDispatch and checks the type information that steers those calls.
// The fixture registers the server in a private registry folder, creates the counter through
// CoCreateInstance and releases it after the test, so the server module can unload. The counter
// keeps a running value that Add changes to value * times + amount, so an expected number depends
// on the calls before it in the same test. The later tests need no server module: they build type
// libraries from description text, and one of them dispatches to an object defined here.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Gives each test a fresh counter object and a registry folder of its own, so registrations made
// by one test cannot be seen by the next.
class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is process-wide state, so the old one is kept for TearDown. The redirect has to
    // come before the class is written, or the entry would land in the previous folder.
    saved_ = qv::win::RegistryFolder();
    qv::win::SetRegistryFolder(qvtest::NewTempDir("dispatch"));
    qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, "CLSID\\{5C1D0001-7A11-4E2B-9D00-00A0241580F1}\\InprocServer32",
                               "", FIXTURE_SERVER_PATH);
    // If this fails, SetUp ends with dispatch_ still null, which is why TearDown tests the pointer
    // before releasing it.
    ASSERT_EQ(CoCreateInstance(CLSID_FixtureCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&dispatch_)),
              S_OK);
  }
  // The order matters: the object's code lives in the server module, so the reference goes first,
  // then the unused module is unloaded, and then the handle check can find it gone. A test that
  // leaks an object of the server fails here, not in its own body.
  void TearDown() override {
    if (dispatch_) dispatch_->Release();
    CoFreeUnusedLibraries();
    EXPECT_EQ(GetModuleHandle(FIXTURE_SERVER_PATH), nullptr);
    qv::win::SetRegistryFolder(saved_);
  }
  // Looks up a single member name and returns its id. The start value 99 is no id these tests
  // expect, so a lookup that writes nothing shows up in the caller's comparison. EXPECT is used
  // because ASSERT cannot return from a function with a result.
  DISPID Id(const char16_t* name) {
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    DISPID id = 99;
    EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, names, 1, 0x400, &id), S_OK);
    return id;
  }
  std::string saved_;
  IDispatch* dispatch_ = nullptr;
};

TEST_F(DispatchTest, InvokeThroughTheGeneratedTypeInformation) {
  UINT count = 0;
  EXPECT_EQ(dispatch_->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(Id(u"add"), 1);  // names ignore case
  EXPECT_EQ(Id(u"VALUE"), 0);

  // Property put: the value is the named argument DISPID_PROPERTYPUT.
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_BSTR;  // coerced to the parameter's long
  arg.bstrVal = SysAllocString(u"40");
  DISPID put = DISPID_PROPERTYPUT;
  // The order of the fields is arguments, ids of the named ones, argument count, named count. Here
  // the single argument is also the single named one.
  DISPPARAMS dp{&arg, &put, 1, 1};
  ASSERT_EQ(dispatch_->Invoke(0, IID_NULL, 0x400, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr), S_OK);
  // Arguments stay the caller's property across Invoke, so the string allocated above is freed
  // here.
  VariantClear(&arg);

  // Add(amount, times): rgvarg holds the arguments in reverse order
  // (40 * 3 + 2).
  VARIANT args[2];
  args[1].vt = VT_I2;
  args[1].iVal = 2;  // amount
  args[0].vt = VT_I4;
  args[0].lVal = 3;  // times
  // No named arguments, so position alone decides: the last element, args[1], is the first
  // parameter.
  DISPPARAMS two{args, nullptr, 2, 0};
  VARIANT result;
  VariantInit(&result);
  ASSERT_EQ(dispatch_->Invoke(1, IID_NULL, 0x400, DISPATCH_METHOD, &two, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 122);
  // The optional argument left out arrives as VT_ERROR DISP_E_PARAMNOTFOUND
  // (the server then takes 1).
  DISPPARAMS one{&args[1], nullptr, 1, 0};
  ASSERT_EQ(dispatch_->Invoke(1, IID_NULL, 0x400, DISPATCH_METHOD, &one, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result.lVal, 124);
  // A get of the property through the member's id.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  ASSERT_EQ(dispatch_->Invoke(0, IID_NULL, 0x400, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result.lVal, 124);
  // Both flags together are what a caller passes when its syntax cannot tell a property read from
  // a method call; the member must answer to either one.
  ASSERT_EQ(dispatch_->Invoke(3, IID_NULL, 0x400, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none, &result, nullptr,
                              nullptr),
            S_OK);
  // Must stop the test on a mismatch, since the next line reads the union as a string pointer.
  ASSERT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(result.bstrVal), u"counter");
  // The earlier results were plain longs that own nothing; this one holds a string the caller has
  // to free.
  VariantClear(&result);
}

// The counter starts at 0 and none of the refused calls may change it. The first successful Add
// below relies on that: its result of 2 would differ if a refused call had reached the member.
TEST_F(DispatchTest, InvokeFailures) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(dispatch_->Invoke(77, IID_NULL, 0x400, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  // The interface id parameter of Invoke is reserved and has to be IID_NULL, even though the
  // member id 1 is valid here.
  EXPECT_EQ(dispatch_->Invoke(1, IID_IDispatch, 0x400, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  // Add needs its amount.
  EXPECT_EQ(dispatch_->Invoke(1, IID_NULL, 0x400, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
            DISP_E_PARAMNOTOPTIONAL);
  VARIANT args[3];
  // All three elements are valid longs, so the next call can fail on the count alone.
  for (auto& a : args) {
    VariantInit(&a);
    a.vt = VT_I4;
    a.lVal = 1;
  }
  // Add has three parameters in its type information, but the last is the return value, which
  // callers do not pass. Two is therefore the most it accepts.
  DISPPARAMS three{args, nullptr, 3, 0};
  EXPECT_EQ(dispatch_->Invoke(1, IID_NULL, 0x400, DISPATCH_METHOD, &three, &result, nullptr, nullptr),
            DISP_E_BADPARAMCOUNT);
  // A text that is no number, in the first argument (rgvarg index 1).
  args[1].vt = VT_BSTR;
  args[1].bstrVal = SysAllocString(u"many");
  DISPPARAMS two{args, nullptr, 2, 0};
  // Starts at a value that is no valid index, so the 1 expected below must have been written by
  // Invoke. It is an index into rgvarg, not a parameter position.
  UINT arg_err = 99;
  EXPECT_EQ(dispatch_->Invoke(1, IID_NULL, 0x400, DISPATCH_METHOD, &two, &result, nullptr, &arg_err),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(arg_err, 1u);
  // Frees the string before the element is reused as a long; overwriting the union first would
  // lose the pointer.
  VariantClear(&args[1]);
  // A named argument by its index: times (1) named, amount positional.
  args[0].lVal = 5;
  args[1].vt = VT_I4;
  args[1].lVal = 2;
  // Named arguments come first in rgvarg and pair up with the id array by index: args[0] = 5 goes
  // to parameter 1, times. The remaining args[1] = 2 fills the first position, amount.
  DISPID named = 1;
  DISPPARAMS with_name{args, &named, 2, 1};
  ASSERT_EQ(dispatch_->Invoke(1, IID_NULL, 0x400, DISPATCH_METHOD, &with_name, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result.lVal, 2);  // 0 * 5 + 2

  // A failing member: DISP_E_EXCEPTION with the server's error information.
  EXCEPINFO e{};
  EXPECT_EQ(dispatch_->Invoke(2, IID_NULL, 0x400, DISPATCH_METHOD, &none, nullptr, &e, nullptr), DISP_E_EXCEPTION);
  EXPECT_EQ(e.scode, E_FAIL);
  EXPECT_EQ(qv::ole::AnsiFromWideBstr(e.bstrSource), "Counter");
  EXPECT_EQ(qv::ole::AnsiFromWideBstr(e.bstrDescription), "Nothing to reset.");
  // The strings in a filled EXCEPINFO belong to the caller, so they are given up once they have
  // been compared.
  qv::ole::ClearExcepInfo(&e);
  // The object tells which interface reports errors so.
  ISupportErrorInfo* support = nullptr;
  ASSERT_EQ(dispatch_->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IFixtureCounter), S_OK);
  // S_FALSE is a success code, so a caller has to compare with S_OK; SUCCEEDED would accept both
  // answers.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
  support->Release();
  // Without an EXCEPINFO the member's own result, its error object left
  // for the caller.
  EXPECT_EQ(dispatch_->Invoke(2, IID_NULL, 0x400, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), E_FAIL);
  IErrorInfo* info = nullptr;
  // Reading the slot hands its reference to the caller, hence the Release below.
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  GUID guid{};
  info->GetGUID(&guid);
  EXPECT_TRUE(guid == IID_IFixtureCounter);
  info->Release();

  // The first name is the member, the following ones are its parameters. One unknown parameter
  // name fails the whole call, yet the ids that were found are still filled in and the missing one
  // is set to DISPID_UNKNOWN.
  LPOLESTR names[2] = {const_cast<LPOLESTR>(u"Add"), const_cast<LPOLESTR>(u"nosuch")};
  DISPID ids[2];
  EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, names, 2, 0x400, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  names[1] = const_cast<LPOLESTR>(u"Times");
  EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, names, 2, 0x400, ids), S_OK);
  // A parameter's id is its position counted from 0, so times gets 1. This is the number a named
  // argument uses.
  EXPECT_EQ(ids[1], 1);
}

// The helpers take arguments in their natural order, first parameter first, and the numbers prove
// it: Add("3", 2) on 9 gives 9 * 2 + 3 = 21, while swapped arguments would give 9 * 3 + 2 = 29.
TEST_F(DispatchTest, InvokeHelpersByNameAndId) {
  VARIANT result;
  ASSERT_EQ(qv::ole::InvokeByName(dispatch_, "Value", DISPATCH_PROPERTYPUT, nullptr, {7}), S_OK);
  // The double is converted to the long amount, and the missing marker lets times fall back to 1:
  // 7 * 1 + 2 = 9.
  ASSERT_EQ(qv::ole::InvokeByName(dispatch_, "Add", DISPATCH_METHOD, &result, {2.0, qv::ole::Arg::Missing()}), S_OK);
  EXPECT_EQ(result.lVal, 9);
  ASSERT_EQ(qv::ole::InvokeById(dispatch_, 1, DISPATCH_METHOD, &result, {"3", 2}), S_OK);
  EXPECT_EQ(result.lVal, 21);  // 9 * 2 + 3
  EXPECT_EQ(qv::ole::DispatchIdOfName(dispatch_, "Reset"), 2);
  EXPECT_EQ(qv::ole::DispatchIdOfName(dispatch_, "Nothing"), DISPID_UNKNOWN);
  EXPECT_EQ(qv::ole::InvokeByName(dispatch_, "Nothing", DISPATCH_METHOD, &result), DISP_E_UNKNOWNNAME);
  ASSERT_EQ(qv::ole::InvokeByName(dispatch_, "Value", DISPATCH_PROPERTYGET, &result), S_OK);
  EXPECT_EQ(result.lVal, 21);
}

TEST_F(DispatchTest, TypeInformationOfTheLibrary) {
  ITypeLib* lib = nullptr;
  // Besides loading, REGKIND_REGISTER writes the library's registry entries. They go to the
  // fixture's folder and are looked up at the end of the test.
  ASSERT_EQ(LoadTypeLibEx(Wide(FIXTURE_SERVER_PATH).c_str(), REGKIND_REGISTER, &lib), S_OK);
  EXPECT_EQ(lib->GetTypeInfoCount(), 2u);
  TLIBATTR* lattr = nullptr;
  lib->GetLibAttr(&lattr);
  EXPECT_TRUE(lattr->guid == LIBID_FixtureServer);
  EXPECT_EQ(lattr->wMajorVerNum, 1);
  // Attribute blocks go back to the object that handed them out, and may not be read afterwards.
  lib->ReleaseTLibAttr(lattr);

  // The coclass and its default, dual interface, as a server walk sees them.
  ITypeInfo* coclass = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(CLSID_FixtureCounter, &coclass), S_OK);
  TYPEATTR* attr = nullptr;
  coclass->GetTypeAttr(&attr);
  EXPECT_EQ(attr->typekind, TKIND_COCLASS);
  EXPECT_EQ(attr->cImplTypes, 1);
  coclass->ReleaseTypeAttr(attr);
  HREFTYPE ref = 0;
  INT flags = 0;
  // The reference handle has meaning only to the type information that returned it, so the same
  // coclass object resolves it below.
  ASSERT_EQ(coclass->GetRefTypeOfImplType(0, &ref), S_OK);
  coclass->GetImplTypeFlags(0, &flags);
  EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
  ITypeInfo* dual = nullptr;
  ASSERT_EQ(coclass->GetRefTypeInfo(ref, &dual), S_OK);
  dual->GetTypeAttr(&attr);
  EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
  // A property counts once for its get and once for its put, so five functions stand for four
  // member ids. The table size adds the 7 slots of IDispatch: 7 + 5 = 12.
  EXPECT_EQ(attr->cFuncs, 5);
  EXPECT_EQ(attr->cbSizeVft, 12 * sizeof(void*));
  dual->ReleaseTypeAttr(attr);
  FUNCDESC* f = nullptr;
  // The argument is a position in the function list, not a member id. Position 2 follows the two
  // Value accessors, and its slot is 7 + 2 = 9.
  ASSERT_EQ(dual->GetFuncDesc(2, &f), S_OK);  // Add
  EXPECT_EQ(f->memid, 1);
  EXPECT_EQ(f->cParams, 3);
  EXPECT_EQ(f->cParamsOpt, 1);
  EXPECT_EQ(f->oVft, static_cast<SHORT>(9 * sizeof(void*)));
  EXPECT_EQ(f->lprgelemdescParam[2].paramdesc.wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
  dual->ReleaseFuncDesc(f);
  BSTR names[4] = {};
  UINT got = 0;
  // Here the argument is the member id. The member's own name comes first, then its parameters:
  // Add, amount, times. The return value has no name in the list, so 3 of the 4 places are filled.
  ASSERT_EQ(dual->GetNames(1, names, 4, &got), S_OK);
  ASSERT_EQ(got, 3u);
  EXPECT_EQ(qv::ole::AnsiFromWideBstr(names[2]), "times");
  for (UINT i = 0; i < got; ++i) SysFreeString(names[i]);
  // Its vtable view, and an object made through the coclass.
  ITypeInfo* vtable_view = nullptr;
  // Index -1 asks a dual interface for its other half, the same interface seen as a vtable.
  ASSERT_EQ(dual->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref), S_OK);
  ASSERT_EQ(dual->GetRefTypeInfo(ref, &vtable_view), S_OK);
  vtable_view->GetTypeAttr(&attr);
  EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
  vtable_view->ReleaseTypeAttr(attr);
  vtable_view->Release();
  IFixtureCounter* counter = nullptr;
  ASSERT_EQ(coclass->CreateInstance(nullptr, IID_IFixtureCounter, reinterpret_cast<void**>(&counter)), S_OK);
  VARIANT amount;
  VariantInit(&amount);
  amount.vt = VT_I4;
  amount.lVal = 4;
  DISPPARAMS dp{&amount, nullptr, 1, 0};
  VARIANT result;
  VariantInit(&result);
  // Type information can invoke on an instance pointer directly, without going through the
  // object's own Invoke. The pointer has to be of the described interface, because the call goes
  // through its vtable slots. A new counter starts at 0: 0 * 1 + 4 = 4.
  EXPECT_EQ(dual->Invoke(counter, 1, DISPATCH_METHOD, &dp, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result.lVal, 4);
  // The second object comes from the server module too; keeping it would make the unload check in
  // TearDown fail.
  counter->Release();
  dual->Release();
  coclass->Release();
  lib->Release();

  // Registered by REGKIND_REGISTER: found again by its id and version.
  std::string path;
  EXPECT_TRUE(qv::win::RegistryReadText(HKEY_CLASSES_ROOT,
                                        "TypeLib\\{5C1D0003-7A11-4E2B-9D00-00A0241580F1}\\1.0\\0\\win32", "", &path));
  EXPECT_EQ(path, FIXTURE_SERVER_PATH);
  ASSERT_EQ(LoadRegTypeLib(LIBID_FixtureServer, 1, 0, 0, &lib), S_OK);
  lib->Release();
  // The major version has to match, so a request for 2 is not answered by the registered 1.0.
  EXPECT_EQ(LoadRegTypeLib(LIBID_FixtureServer, 2, 0, 0, &lib), TYPE_E_LIBNOTREGISTERED);
  EXPECT_EQ(LoadTypeLibEx(u"/nowhere/libnothing.so", REGKIND_NONE, &lib), TYPE_E_CANTLOADLIBRARY);
}

// Each bad text is the valid head plus one defect, so a refusal can be traced to a single rule.
// The NUL case passes its length explicitly, because the string constructor would otherwise stop
// before the NUL.
TEST(TypeLibDescriptionTest, BadDescriptionsAreRefused) {
  const std::string head = "library L {5C1D0003-7A11-4E2B-9D00-00A0241580F1} 1.0\n";
  const std::string iface = "interface I {5C1D0002-7A11-4E2B-9D00-00A0241580F1} dual\n";
  const std::string good = head + iface + "  method M 1 (long a, optional variant b) : long\n";
  ITypeLib* lib = nullptr;
  // The undamaged text must load first; without this, a parser that refused everything would pass
  // the loop.
  ASSERT_EQ(qv::ole::TypeLibFromDescription(good.data(), good.size(), nullptr, &lib), S_OK);
  lib->Release();
  const std::string bad[] = {
      "",
      "library L {bad} 1.0\n",
      head + "  method M 1\n",                                             // member outside a type
      head + iface + "  method M 1 (long a\n",                             // open list
      head + iface + "  method M 1 (optional variant a, long b)\n",        // required after optional
      head + iface + "  method M 1 (optional long a)\n",                   // optional non-variant
      head + iface + "  method M 1 (lcid bstr a)\n",                       // a locale that is no long
      head + iface + "  method M 1 (lcid out long a)\n",                   // a locale out
      head + iface + "  method M 1\n  method N 1\n",                       // one id twice
      head + iface + "  propget P 1\n",                                    // get without a type
      head + iface + "  propput P 1 (long v) : long\n",                    // put with a result
      head + iface + "  method M x\n",                                     // bad id
      head + iface + "  method M 1 (long a,)\n",                           // empty parameter
      head + iface + "  method M 1 (string a)\n",                          // unknown type
      head + iface + iface,                                                // type twice
      head + "coclass C {5C1D0001-7A11-4E2B-9D00-00A0241580F1}\n  implements Nothing\n",
      head + "interface J {5C1D0005-7A11-4E2B-9D00-00A0241580F1} dual : Nothing\n",
      head + iface + std::string("  method M 1\0", 13),                    // a NUL inside
  };
  for (const std::string& text : bad) {
    EXPECT_EQ(qv::ole::TypeLibFromDescription(text.data(), text.size(), nullptr, &lib), TYPE_E_INVDATAREAD) << text;
    // On the first pass lib still holds the pointer released above, so finding null shows that a
    // refused call clears its output.
    EXPECT_EQ(lib, nullptr);
  }
  // A derived dual interface continues the base's slots.
  const std::string derived = good + "interface J {5C1D0005-7A11-4E2B-9D00-00A0241580F1} dual : I\n  method N 2\n";
  ASSERT_EQ(qv::ole::TypeLibFromDescription(derived.data(), derived.size(), nullptr, &lib), S_OK);
  ITypeInfo* j = nullptr;
  // Index 1 is J, the second type in the text.
  lib->GetTypeInfo(1, &j);
  FUNCDESC* f = nullptr;
  j->GetFuncDesc(0, &f);
  // J lists its own functions only, so N is at index 0. Its slot still comes after the 7 of
  // IDispatch and the inherited M: 7 + 1 = 8.
  EXPECT_EQ(f->oVft, static_cast<SHORT>(8 * sizeof(void*)));
  j->ReleaseFuncDesc(f);
  j->Release();
  lib->Release();
}

// A locale parameter is not passed by callers: Invoke fills it in, and
// positions and named arguments count the other parameters.
struct ILocaleTarget : IDispatch {
  // The order of these two methods and of their parameters has to match the description text in
  // LocaleTypeInfo, since Invoke finds them by vtable slot. The return value is the trailing
  // pointer.
  virtual HRESULT get_Text(LONG locale, LONG index, LONG* out) = 0;
  virtual HRESULT put_Text(LONG locale, LONG index, LONG value) = 0;

 protected:
  // Protected so that nobody deletes the object through the interface; its life ends with Release.
  ~ILocaleTarget() = default;
};
// The same id appears as text in the description, and LocaleTypeInfo searches the library by it,
// so the two must change together.
const IID IID_ILocaleTarget = {0x5C1D0206, 0x7A11, 0x4E2B, {0x9D, 0x00, 0x00, 0xA0, 0x24, 0x15, 0x80, 0xF1}};

// Parses the description on the first call and returns the same pointer from then on. The static
// keeps its reference for the whole run, so callers must not release it. A description that fails
// to parse gives null.
ITypeInfo* LocaleTypeInfo() {
  static const char kText[] =
      "library LocaleLib {5C1D0207-7A11-4E2B-9D00-00A0241580F1} 1.0\n"
      "interface ILocaleTarget {5C1D0206-7A11-4E2B-9D00-00A0241580F1} dual\n"
      "  propget Text 0 (lcid long lcid, long index) : long\n"
      "  propput Text 0 (lcid long lcid, long index, long value)\n";
  static ITypeInfo* info = [] {
    ITypeLib* lib = nullptr;
    ITypeInfo* found = nullptr;
    // The length leaves out the closing NUL, because a description with a NUL in it is refused.
    if (SUCCEEDED(qv::ole::TypeLibFromDescription(kText, sizeof kText - 1, nullptr, &lib))) {
      lib->GetTypeInfoOfGuid(IID_ILocaleTarget, &found);
      lib->Release();
    }
    return found;
  }();
  return info;
}

// Implements the described interface with members that make the received arguments visible: the
// getter mixes index and locale into one number, the setter stores what it was given.
class LocaleTarget final : public qv::ole::ComObject, public ILocaleTarget {
 public:
  explicit LocaleTarget(IUnknown* outer) : ComObject(outer) {}
  QV_OLE_UNKNOWN_MEMBERS
  QV_OLE_DISPATCH_MEMBERS(ILocaleTarget, LocaleTypeInfo())
  HRESULT get_Text(LONG locale, LONG index, LONG* out) override {
    *out = index * 10 + locale;
    return S_OK;
  }
  HRESULT put_Text(LONG locale, LONG index, LONG value) override {
    last_locale = locale;
    last_index = index;
    last_value = value;
    return S_OK;
  }
  // Starting at -1 makes the locale 0 expected by the test distinguishable from a setter that
  // never ran.
  LONG last_locale = -1, last_index = -1, last_value = -1;

 protected:
  // Both ids lead to the same pointer, as a dual interface is its own IDispatch. The cast picks
  // the right base, which matters because the class has two.
  void* FindInterface(REFIID iid) override {
    return iid == IID_ILocaleTarget || iid == IID_IDispatch ? static_cast<ILocaleTarget*>(this) : nullptr;
  }
};

TEST(LocaleParameterTest, InvokeFillsInTheLocale) {
  ASSERT_NE(LocaleTypeInfo(), nullptr);
  auto* target = new LocaleTarget(nullptr);
  IDispatch* d = static_cast<ILocaleTarget*>(target);
  VARIANT index;
  VariantInit(&index);
  index.vt = VT_I4;
  index.lVal = 4;
  DISPPARAMS get{&index, nullptr, 1, 0};
  VARIANT result;
  VariantInit(&result);
  ASSERT_EQ(d->Invoke(0, IID_NULL, 0, DISPATCH_PROPERTYGET, &get, &result, nullptr, nullptr), S_OK);
  // The caller passed only the index, and the lcid argument of Invoke was 0: 4 * 10 + 0 = 40.
  EXPECT_EQ(result.lVal, 40);
  // The value of a put is the named DISPID_PROPERTYPUT argument.
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  args[0].vt = VT_I4;
  args[0].lVal = 77;  // value
  args[1].vt = VT_I4;
  args[1].lVal = 3;  // index
  DISPID put_id = DISPID_PROPERTYPUT;
  // The value is named and so comes first in the array; the index is the one positional argument
  // after it.
  DISPPARAMS put{args, &put_id, 2, 1};
  ASSERT_EQ(d->Invoke(0, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(target->last_locale, 0);
  EXPECT_EQ(target->last_index, 3);
  EXPECT_EQ(target->last_value, 77);
  // No index: the one parameter a caller passes is missing.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(d->Invoke(0, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
            DISP_E_PARAMNOTOPTIONAL);
  // Named arguments: "index" is the first parameter callers pass.
  LPOLESTR names[2] = {const_cast<LPOLESTR>(u"Text"), const_cast<LPOLESTR>(u"index")};
  DISPID ids[2] = {-1, -1};
  ASSERT_EQ(d->GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
  // In the description index is the second parameter, after the locale. Its id is 0 all the same,
  // and the named call below uses that id.
  EXPECT_EQ(ids[1], 0);
  DISPPARAMS named{&index, &ids[1], 1, 1};
  ASSERT_EQ(d->Invoke(0, IID_NULL, 0, DISPATCH_PROPERTYGET, &named, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result.lVal, 40);
  FUNCDESC* f = nullptr;
  ASSERT_EQ(LocaleTypeInfo()->GetFuncDesc(0, &f), S_OK);
  // The type information itself still lists the locale as parameter 0, marked by a flag; only the
  // numbering for callers skips it.
  EXPECT_EQ(f->lprgelemdescParam[0].paramdesc.wParamFlags & PARAMFLAG_FLCID, PARAMFLAG_FLCID);
  LocaleTypeInfo()->ReleaseFuncDesc(f);
  d->Release();
}

}  // namespace
