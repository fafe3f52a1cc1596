// The property script functions against the automation server itself
// (NORVAX40, bound to the tool host's application through its AppHook as
// the host binds it): the application's and the drawing's variables are
// read and written through its Properties collections.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "modlx/automation.h"
#include "property_checks.h"
#include "results.h"
#include "script_fixture.h"

namespace cmdlib_test {
namespace {

// The host's outer object: the aggregated application answers through it.
struct HostOuter : IUnknown {
  IUnknown* inner = nullptr;
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
};

class ServerVariableTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    saved_.Save();
    server_ = dlopen(QV_NORVAX40, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(server_, nullptr) << dlerror();
    using Hook = HRESULT (*)(AppRecord*, IUnknown*, IUnknown**);
    auto hook = reinterpret_cast<Hook>(dlsym(server_, "AppHook"));
    ASSERT_NE(hook, nullptr);
    ASSERT_EQ(hook(host_->app, &outer_, &outer_.inner), S_OK);
  }
  void TearDown() override {
    ScriptTest::TearDown();  // the application lets its wrapper go
    if (outer_.inner) outer_.inner->Release();
    outer_.inner = nullptr;
    if (server_) dlclose(server_);
    saved_.Restore();
    // The unknown names leave the library's error record set; the tests after
    // these ones (which may share the library) start from a clear record.
    QVWClearError();
  }
  KeptResults saved_;
  void* server_ = nullptr;
  HostOuter outer_;
};

TEST_F(ServerVariableTest, DrawingAndApplicationVariablesReadAndWritten) {
  CheckVariablesReadAndWritten(drawing_, host_->app);
}

TEST_F(ServerVariableTest, VariablesByAutomationNameAndUnknownNames) {
  using Name = PropertyName;
  ASSERT_EQ(QVWDrawingPropertySetLong(Name("PaperHeight"), 2970), 0);
  char text[64] = "";
  TableGetStringVarEx(DrawingGetTable(drawing_, "_DrawingDefaults_"), "$PAPERH", text, sizeof text);
  EXPECT_STREQ(text, "2970");
  EXPECT_EQ(QVWDrawingPropertyGetX(Name("PaperHeight")), 2);
  EXPECT_EQ(QVWGetIntResult(), 2970);
  // A boolean variable that is true reads as -1 with code 11.
  ASSERT_EQ(QVWDrawingPropertySetInt(Name("ReplaceDuplicates"), 1), 0);
  EXPECT_EQ(QVWDrawingPropertyGetX(Name("ReplaceDuplicates")), 11);
  EXPECT_EQ(QVWGetIntResult(), -1);
  BSTR value = qv::ole::AnsiBstr("Drafter");
  ASSERT_EQ(QVWAppPropertySetString(Name("UserName"), value), 0);
  SysFreeString(value);
  EXPECT_EQ(QVWAppPropertyGetX(Name("UserName")), 8);
  BSTR s = nullptr;
  QVWGetStringResult(&s);
  EXPECT_EQ(qv::ole::AnsiFromBstr(s), "Drafter");
  SysFreeString(s);
  EXPECT_EQ(QVWDrawingPropertyGetX(Name("NoSuchProperty")), 0);
  ExpectGlobal(1, 17);
  BSTR text_value = qv::ole::AnsiBstr("x");
  EXPECT_EQ(QVWDrawingPropertySetString(Name("NoSuchProperty"), text_value), DISP_E_BADINDEX);
  SysFreeString(text_value);
}

}  // namespace
}  // namespace cmdlib_test
