// ReportError and ReportErrorText: the returned HRESULT and the thread's
// error information (description, source ProgID, GUID).
#include <gtest/gtest.h>

#include <string>

#include "errors.h"
#include "module.h"
#include "ole/error_info.h"
#include "registry_fixture.h"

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

class Errors : public TempRegistry {
 protected:
  void SetUp() override {
    TempRegistry::SetUp();
    // Only XDrawing has a ProgID in this hive.
    qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, "CLSID\\{6A481802-E531-11CF-A115-00A024158DAF}\\ProgID", "",
                               "NORVAX.Drawing.4");
  }
};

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

TEST_F(Errors, ReportErrorTextTable) {
  std::string long_text(1500, 'x');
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

}  // namespace
