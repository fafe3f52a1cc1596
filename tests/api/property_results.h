// Helpers of the property function tests: a name as the functions take
// it, the kept string result, the process's kept results saved for a test
// and given back after it, and a fixture that binds an automation library
// (the test one or the server) to the tool host's application.
#pragma once

#include <dlfcn.h>

#include <string>

#include "ole/bstr.h"
#include "results.h"
#include "script_fixture.h"
#include "support/outer_unknown.h"

namespace cmdlib_test {

// A name as the functions take it (ANSI bytes in a BSTR), freed at the end
// of the statement.
struct Name {
  explicit Name(const std::string& s) : b(qv::ole::AnsiBstr(s.data(), s.size())) {}
  ~Name() { SysFreeString(b); }
  Name(const Name&) = delete;
  Name& operator=(const Name&) = delete;
  operator BSTR() const { return b; }
  BSTR b;
};

inline std::string StringResult() {
  BSTR s = nullptr;
  QVWGetStringResult(&s);
  std::string out = qv::ole::AnsiFromBstr(s);
  SysFreeString(s);
  return out;
}

// The kept results are the process's: taken when made, given back when
// Restore is called.
struct KeptResults {
  KeptResults() { Save(); }
  // Takes the results anew.
  void Save() {
    BSTR kept = QVWGetStringResult(nullptr);
    text = qv::ole::AnsiFromBstr(kept);
    SysFreeString(kept);
    int_result = QVWGetIntResult();
    long_result = QVWGetLongResult();
    double_result = QVWGetDoubleResult();
  }
  void Restore() const {
    cmdlib::KeepStringResult(text);
    cmdlib::KeepIntResult(int_result);
    cmdlib::KeepLongResult(long_result);
    cmdlib::KeepDoubleResult(double_result);
  }
  std::string text;
  int16_t int_result = 0;
  int32_t long_result = 0;
  double double_result = 0;
};

// The library at `path` bound to the tool host's application through its
// AppHook, the host's outer object handing every other interface to the
// library's object; unbound and unloaded after the test.
class BoundAutomationTest : public ScriptTest {
 protected:
  void Bind(const char* path) {
    server_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(server_, nullptr) << dlerror();
    using Hook = HRESULT (*)(AppRecord*, IUnknown*, IUnknown**);
    auto hook = reinterpret_cast<Hook>(dlsym(server_, "AppHook"));
    ASSERT_NE(hook, nullptr);
    ASSERT_EQ(hook(host_->app, &outer_, &outer_.inner), S_OK);
  }
  void TearDown() override {
    ScriptTest::TearDown();  // the application releases its wrapper
    if (outer_.inner) outer_.inner->Release();
    if (server_) dlclose(server_);
    kept_.Restore();
  }

  KeptResults kept_;
  void* server_ = nullptr;
  qvtest::Outer outer_;
};

}  // namespace cmdlib_test
