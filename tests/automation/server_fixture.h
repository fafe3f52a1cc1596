// A client-mode Application object over a private registry and INI file,
// taken down after each test; helpers for calls by name and for the thread's
// error text.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "application.h"
#include "drawing.h"
#include "drawings.h"
#include "module.h"
#include "modlx40.h"
#include "ole/bstr.h"
#include "ole/error_info.h"
#include "registry_fixture.h"
#include "support/outer_unknown.h"
#include "support/test_env.h"
#include "win/registry.h"

namespace norvaxtest {

inline const char kProfileKey[] = "Software\\NORV\\Quovalen\\4\\SDK\\ProfileName";

// Writes a text value of HKEY_CURRENT_USER (name null: the default value).
inline void SetUserText(const std::string& key, const char* name, const std::string& text) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                static_cast<DWORD>(text.size() + 1));
  RegCloseKey(k);
}

// The description of the thread's error information ("" when none).
inline std::string ErrorText() {
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return "";
  BSTR text = nullptr;
  info->GetDescription(&text);
  std::string s = qv::ole::AnsiFromWideBstr(text);
  SysFreeString(text);
  info->Release();
  return s;
}

inline std::string Take(BSTR b) {
  std::string s = qv::ole::AnsiFromWideBstr(b);
  SysFreeString(b);
  return s;
}

inline VARIANT Missing() {
  VARIANT v{};
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// An outer object that hands every other interface to the inner one.
using qvtest::Outer;

// The host's application object in host mode: the server's object is
// aggregated into it; it answers IHostApplication itself and counts the
// refreshes asked for after a selection change (answering refresh_answer).
struct HostOuter : IHostApplication {
  std::atomic<ULONG> refs{1};
  IUnknown* inner = nullptr;
  int refreshes = 0;
  HRESULT refresh_answer = S_OK;
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown) {
      *out = static_cast<IUnknown*>(this);
    } else if (iid == IID_IQvApp) {
      *out = static_cast<IHostApplication*>(this);
    } else {
      return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT Refresh(int32_t after_selection) override {
    refreshes += after_selection;
    return refresh_answer;
  }
};

// Host mode: an engine application of the host's, over a private
// registry, disposed after each test.
class HostApp : public TempRegistry {
 protected:
  void SetUp() override {
    TempRegistry::SetUp();
    norvax::InstallObjectMakers();
    base_locks_ = norvax::ModuleLockCount();
    engine_ = AppNewEx(nullptr, nullptr, nullptr, nullptr, "Host", 0, nullptr, nullptr);
    ASSERT_NE(engine_, nullptr);
  }
  void TearDown() override {
    if (engine_) AppDispose(&engine_);
    if (outer_.inner) outer_.inner->Release();
    EXPECT_EQ(norvax::GetApplicationObject(false), nullptr);
    EXPECT_EQ(norvax::ModuleLockCount(), base_locks_);
    TempRegistry::TearDown();
  }
  long base_locks_ = 0;
  AppRecord* engine_ = nullptr;
  HostOuter outer_;
};

class ClientApp : public TempRegistry {
 protected:
  void SetUp() override {
    TempRegistry::SetUp();
    norvax::InstallObjectMakers();
    base_locks_ = norvax::ModuleLockCount();
    dir_ = qvtest::NewTempDir("norvax_app");
    ini_ = dir_ + "/client.ini";
    qvtest::WriteFile(ini_, "[System_Defaults]\n$USERNAME=Tester\n");
    SetUserText(kProfileKey, nullptr, ini_);
    ASSERT_EQ(norvax::CreateApplicationObject(nullptr, IID_IApplication, reinterpret_cast<void**>(&app_), nullptr),
              S_OK);
    object_ = norvax::GetApplicationObject(false);
    ASSERT_NE(object_, nullptr);
  }
  void TearDown() override {
    if (app_) app_->Release();
    EXPECT_EQ(norvax::GetApplicationObject(false), nullptr);
    EXPECT_EQ(norvax::ModuleLockCount(), base_locks_);
    TempRegistry::TearDown();
  }
  // The kept Drawings collection (one reference); its IDispatch is its
  // dual interface.
  norvax::IDrawings* Drawings() {
    IDispatch* d = nullptr;
    EXPECT_EQ(app_->get_Drawings(&d), S_OK);
    return reinterpret_cast<norvax::IDrawings*>(d);
  }
  // A new drawing through Drawings.Add (one reference).
  norvax::IDrawing* AddDrawing() {
    norvax::IDrawings* drawings = Drawings();
    IDispatch* made = nullptr;
    EXPECT_EQ(drawings->Add(Missing(), &made), S_OK);
    drawings->Release();
    return reinterpret_cast<norvax::IDrawing*>(made);
  }
  AppRecord* Engine() { return object_->Engine(); }

  long base_locks_ = 0;
  std::string dir_, ini_;
  IApplication* app_ = nullptr;
  norvax::ApplicationObject* object_ = nullptr;
};

}  // namespace norvaxtest
