// ReportError and ReportErrorText: the returned HRESULT and the thread's
// error information (description, source ProgID, GUID).
#include <gtest/gtest.h>

#include <string>

#include "errors.h"
#include "module.h"
#include "ole/error_info.h"
#include "registry_fixture.h"

// {5C1D0102-7A11-4E2B-9D00-00A0241580F1}
const IID IID_IFailing = {0x5C1D0102, 0x7A11, 0x4E2B, {0x9D, 0x00, 0x00, 0xA0, 0x24, 0x15, 0x80, 0xF1}};
// A dual interface with one member of its own after those of IDispatch. The protected, non-virtual
// destructor makes a delete through an IFailing pointer a compile error, so the lifetime runs
// through Release.
struct IFailing : IDispatch {
  virtual HRESULT Gone() = 0;

 protected:
  ~IFailing() = default;
};

namespace {

struct Reported {
  std::string description, source;
  GUID guid{};
};

Reported TakeError() {
  Reported r;
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return {"<none>", "<none>", {}};
  BSTR d = nullptr, s = nullptr;
  info->GetDescription(&d);
  info->GetSource(&s);
  info->GetGUID(&r.guid);
  r.description = d ? qv::ole::AnsiFromWideBstr(d) : "";
  r.source = s ? qv::ole::AnsiFromWideBstr(s) : "";
  SysFreeString(d);
  SysFreeString(s);
  info->Release();
  return r;
}

// The ReportErrorTable row for XGraphic depends on this hive: its class has no ProgID here, so its
// source must come back empty while the XDrawing rows name theirs.
class Errors : public TempRegistry {
 protected:
  void SetUp() override {
    TempRegistry::SetUp();
    // Only XDrawing has a ProgID in this hive.
    qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, "CLSID\\{6A481802-E531-11CF-A115-00A024158DAF}\\ProgID", "",
                               "NORVAX.Drawing.4");
  }
};

// A given code of 0 makes the result from the message number, 0x80040000 plus the number: message
// 8 returns 0x80040008 and message 3 returns 0x80040003. A nonzero code is returned unchanged.
// Numbers 3 and 9999 get the fallback description, yet the returned code follows the same rule.
TEST_F(Errors, ReportErrorTable) {
  const IID some_iid = {0x6A481101, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
  struct Case {
    const CLSID* clsid;
    UINT message;
    const IID* iid;
    HRESULT given, returned;
    const char *description, *source;
  } cases[] = {
      {&norvax::CLSID_XDrawing, 8, &IID_NULL, 0, static_cast<HRESULT>(0x80040008u), "Object no longer exists.",
       "NORVAX.Drawing.4"},
      {&norvax::CLSID_XDrawing, 16, &IID_NULL, DISP_E_TYPEMISMATCH, DISP_E_TYPEMISMATCH,
       "Input parameter type mismatch.", "NORVAX.Drawing.4"},
      {&norvax::CLSID_XGraphic, 2, &some_iid, E_POINTER, E_POINTER, "Invalid pointer supplied for output parameter.",
       ""},
      {&norvax::CLSID_XDrawing, 22, &IID_NULL, static_cast<HRESULT>(0x80070005u), static_cast<HRESULT>(0x80070005u),
       "I/O error.", "NORVAX.Drawing.4"},
      {&norvax::CLSID_XDrawing, 9999, &IID_NULL, E_FAIL, E_FAIL, "Error getting error description.",
       "NORVAX.Drawing.4"},
      {&norvax::CLSID_XDrawing, 3, &IID_NULL, 0, static_cast<HRESULT>(0x80040003u), "Error getting error description.",
       "NORVAX.Drawing.4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(norvax::ReportError(*c.clsid, c.message, *c.iid, c.given, __LINE__, __FILE__), c.returned);
    Reported r = TakeError();
    EXPECT_EQ(r.description, c.description);
    EXPECT_EQ(r.source, c.source);
    EXPECT_TRUE(r.guid == *c.iid);
  }
}

// Here a given code of 0 becomes DISP_E_EXCEPTION, as there is no message number to build one
// from. An empty text still sets error information, with an empty description and the usual
// source.
TEST_F(Errors, ReportErrorTextTable) {
  std::string long_text(1500, 'x');
  // Index 1022 is the last character kept when 1500 are cut to 1023. The 'y' must therefore end
  // the description: a shorter cut would lose it and a longer one would add an 'x' after it.
  long_text[1022] = 'y';
  struct Case {
    const char* text;
    HRESULT given, returned;
    std::string description;
  } cases[] = {
      {"Drawing 3 could not be saved.", 0, DISP_E_EXCEPTION, "Drawing 3 could not be saved."},
      {"given code", E_FAIL, E_FAIL, "given code"},
      {long_text.c_str(), E_FAIL, E_FAIL, long_text.substr(0, 1023)},
      {"", OLE_E_BLANK, OLE_E_BLANK, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description.size());
    EXPECT_EQ(norvax::ReportErrorText(norvax::CLSID_XDrawing, c.text, IID_NULL, c.given), c.returned);
    Reported r = TakeError();
    EXPECT_EQ(r.description, c.description);
    EXPECT_EQ(r.source, "NORVAX.Drawing.4");
  }
}

// The static initialiser runs once, and its reference to the type info is kept until the process
// ends. A failed parse is remembered as null too, which is why the test asserts on the result
// before it makes an object.
ITypeInfo* FailingTypeInfo() {
  static ITypeInfo* info = [] {
    static const char kText[] =
        "library FailingLib {5C1D0103-7A11-4E2B-9D00-00A0241580F1} 1.0\n"
        "interface IFailing {5C1D0102-7A11-4E2B-9D00-00A0241580F1} dual\n"
        "  method Gone 1\n";
    ITypeLib* lib = nullptr;
    ITypeInfo* found = nullptr;
    // The length leaves out the literal's terminating zero.
    if (SUCCEEDED(qv::ole::TypeLibFromDescription(kText, sizeof kText - 1, nullptr, &lib))) {
      lib->GetTypeInfoOfGuid(IID_IFailing, &found);
      lib->Release();
    }
    return found;
  }();
  return info;
}

// A member that reports its object as gone, as every stale object does.
class Failing final : public qv::ole::ComObject, public IFailing {
 public:
  explicit Failing(IUnknown* outer) : ComObject(outer) {}
  QV_OLE_UNKNOWN_MEMBERS
  QV_OLE_DISPATCH_MEMBERS(IFailing, FailingTypeInfo())
  HRESULT Gone() override { return norvax::ReportError(norvax::CLSID_XDrawing, 8, IID_NULL, OLE_E_BLANK); }

 protected:
  // With two base classes the cast matters: it yields the address of the IFailing part, whose
  // table starts with the IDispatch members, so one pointer serves both ids.
  void* FindInterface(REFIID iid) override {
    return iid == IID_IFailing || iid == IID_IDispatch ? static_cast<IFailing*>(this) : nullptr;
  }
};

// The member's own HRESULT does not come back from the call: Invoke answers DISP_E_EXCEPTION and
// OLE_E_BLANK moves into scode. The name is asked for as "gone" although the type description says
// "Gone", so the lookup must ignore case.
TEST_F(Errors, FailingMemberFillsExcepinfoThroughInvoke) {
  ASSERT_NE(FailingTypeInfo(), nullptr);
  IDispatch* object = nullptr;
  ASSERT_EQ(qv::ole::CreateObject<Failing>(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
  EXCEPINFO info{};
  EXPECT_EQ(qv::ole::InvokeByName(object, "gone", DISPATCH_METHOD, nullptr, {}, &info), DISP_E_EXCEPTION);
  EXPECT_EQ(info.scode, OLE_E_BLANK);
  // A null BSTR stands for an empty string, but a std::u16string may not be built from a null
  // pointer, hence the fallback.
  EXPECT_EQ(std::u16string(info.bstrDescription ? info.bstrDescription : u""), u"Object no longer exists.");
  EXPECT_EQ(std::u16string(info.bstrSource ? info.bstrSource : u""), u"NORVAX.Drawing.4");
  qv::ole::ClearExcepInfo(&info);
  object->Release();
}

}  // namespace
