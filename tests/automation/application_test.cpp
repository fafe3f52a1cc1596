// The Application object: one per process in client mode over its own
// engine application, aggregated into a host's object through AppHook, the
// INI path's sources, its identity members, kept children and the members
// that answer E_NOTIMPL.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "errors.h"
#include "hooks.h"
#include "norvax_api.h"
#include "server_fixture.h"
#include "version.h"

namespace {

using norvax::AppChild;
using norvaxtest::ClientApp;
using norvaxtest::HostApp;
using norvaxtest::HostOuter;
using norvaxtest::ErrorText;
using norvaxtest::Take;

TEST_F(ClientApp, IsOneObjectOverItsOwnEngineApplication) {
  ASSERT_NE(Engine(), nullptr);
  EXPECT_EQ(AppGetCurrentApp(), Engine());
  EXPECT_EQ(AppGetWrapper(Engine()), static_cast<IWrapperLink*>(object_));
  // A second client gets the same object; no second engine application.
  IApplication* again = nullptr;
  void* factory = nullptr;
  ASSERT_EQ(DllGetClassObject(norvax::CLSID_XApplication, IID_IClassFactory, &factory), S_OK);
  ASSERT_EQ(static_cast<IClassFactory*>(factory)->CreateInstance(nullptr, IID_IApplication,
                                                                  reinterpret_cast<void**>(&again)),
            S_OK);
  static_cast<IClassFactory*>(factory)->Release();
  EXPECT_EQ(again, app_);
  again->Release();
  EXPECT_EQ(AppGetCurrentApp(), Engine());

  // Identity members.
  IDispatch* self = nullptr;
  ASSERT_EQ(app_->get_Application(&self), S_OK);
  EXPECT_EQ(self, static_cast<IDispatch*>(app_));
  self->Release();
  ASSERT_EQ(app_->get_Parent(&self), S_OK);
  self->Release();
  BSTR text = nullptr;
  ASSERT_EQ(app_->get_ProfileName(&text), S_OK);
  EXPECT_EQ(Take(text), ini_);
  ASSERT_EQ(app_->get_Path(&text), S_OK);
  const std::string module = norvax::ModulePath();
  EXPECT_EQ(Take(text), module.substr(0, module.rfind('/')));
  // ProfileName put: an empty text leaves the path, a null one is refused.
  EXPECT_EQ(app_->put_ProfileName(nullptr), E_INVALIDARG);
  BSTR empty = SysAllocString(u"");
  EXPECT_EQ(app_->put_ProfileName(empty), S_OK);
  SysFreeString(empty);
  ASSERT_EQ(app_->get_ProfileName(&text), S_OK);
  EXPECT_EQ(Take(text), ini_);
  // No active drawing yet.
  IDispatch* active = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(app_->get_ActiveDrawing(&active), E_FAIL);
  EXPECT_EQ(active, nullptr);
  EXPECT_EQ(app_->get_ActiveDrawing(nullptr), E_POINTER);
  EXPECT_EQ(ErrorText(), "Invalid pointer supplied for output parameter.");
}

// The build and version parts of a "FileVersion" text.
TEST(ApplicationVersion, BuildAndVersionOfAFileVersion) {
  struct Case {
    const char* file_version;
    const char* build;
    const char* version;
  } cases[] = {{"4.0.0.1", "1", "4.0.0"}, {"4.0.0.0", "0", "4.0.0"}, {"7", "7", "7"}, {"1.2.", "", "1.2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_version);
    EXPECT_EQ(norvax::FileVersionPart(c.file_version, true), c.build);
    EXPECT_EQ(norvax::FileVersionPart(c.file_version, false), c.version);
  }
}

TEST_F(ClientApp, ReleasingTheLastReferenceDisposesTheDrawingsAndTheEngineApplication) {
  norvax::IDrawing* held = AddDrawing();
  norvax::IDrawing* other = AddDrawing();
  other->Release();
  EXPECT_EQ(AppDrawingCount(Engine()), 2);
  app_->Release();
  app_ = nullptr;
  EXPECT_EQ(AppGetCurrentApp(), nullptr);
  EXPECT_EQ(norvax::GetApplicationObject(false), nullptr);
  // The Drawing object a client still holds outlives its drawing and its
  // Application object: it answers its stale errors.
  BSTR name = nullptr;
  EXPECT_EQ(held->get_Name(&name), OLE_E_BLANK);
  EXPECT_EQ(ErrorText(), "Object no longer exists.");
  IDispatch* app = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(held->get_Application(&app), E_UNEXPECTED);
  EXPECT_EQ(app, nullptr);
  held->Release();
}

TEST_F(ClientApp, AnObjectKeepsNoOldApplicationObjectAtAnewOnesAddress) {
  norvax::IDrawing* held = AddDrawing();
  // Detached from its drawing so that it survives the application's end.
  VARIANT no = norvaxtest::Missing();
  EXPECT_EQ(held->Close(no, no, no), S_OK);
  app_->Release();
  app_ = nullptr;
  // A new Application object, perhaps at the same address.
  ASSERT_EQ(norvax::CreateApplicationObject(nullptr, IID_IApplication, reinterpret_cast<void**>(&app_), nullptr),
            S_OK);
  IDispatch* app = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(held->get_Application(&app), E_UNEXPECTED);
  EXPECT_EQ(app, nullptr);
  held->Release();
}

// Kept children: made once by their row's maker, kept, told before release.
struct Child : qv::ole::ComObject, IDispatch, norvax::IKeptChild {
  explicit Child(IUnknown* outer) : ComObject(outer) {}
  QV_OLE_UNKNOWN_MEMBERS
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  void ForgetOwner() override { ++forgotten; }
  static inline int made = 0, forgotten = 0, destroyed = 0;
  static inline bool fail = false;

 protected:
  ~Child() override { ++destroyed; }
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IDispatch) return static_cast<IDispatch*>(this);
    if (iid == norvax::IID_IKeptChild) return static_cast<norvax::IKeptChild*>(this);
    return nullptr;
  }
};

HRESULT MakeChild(norvax::ApplicationObject*, IUnknown** out) {
  if (Child::fail) return E_OUTOFMEMORY;
  ++Child::made;
  return qv::ole::CreateObject<Child>(nullptr, IID_IUnknown, reinterpret_cast<void**>(out));
}

TEST_F(ClientApp, KeptChildrenAreMadeOnceKeptAndToldBeforeTheyGo) {
  Child::made = Child::forgotten = Child::destroyed = 0;
  Child::fail = true;
  auto previous = norvax::SetAppChildMaker(AppChild::kNamedColors, MakeChild);
  IDispatch* first = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(app_->get_NamedColors(&first), E_OUTOFMEMORY);  // nothing kept; the next request tries again
  EXPECT_EQ(first, nullptr);
  Child::fail = false;
  ASSERT_EQ(app_->get_NamedColors(&first), S_OK);
  first->Release();  // the Application object's reference keeps it
  IDispatch* second = nullptr;
  ASSERT_EQ(app_->get_NamedColors(&second), S_OK);
  EXPECT_EQ(first, second);
  EXPECT_EQ(Child::made, 1);
  app_->Release();
  app_ = nullptr;
  EXPECT_EQ(Child::forgotten, 1);
  EXPECT_EQ(Child::destroyed, 0);  // the client's reference
  second->Release();
  EXPECT_EQ(Child::destroyed, 1);
  norvax::SetAppChildMaker(AppChild::kNamedColors, previous);
}

// Rows not filled yet, and members not built yet.
TEST_F(ClientApp, MembersNotBuiltYetAnswerNotImplementedAfterTheirChecks) {
  IDispatch* out = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(app_->get_ActiveWindow(&out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(app_->get_Windows(nullptr), E_POINTER);
  BSTR text = reinterpret_cast<BSTR>(1);
  EXPECT_EQ(app_->get_Caption(&text), E_NOTIMPL);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(ErrorText(), "Method not implemented.");
  double value = 5;
  EXPECT_EQ(app_->get_Height(&value), E_NOTIMPL);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(app_->get_Height(nullptr), E_POINTER);
  EXPECT_EQ(app_->put_Caption(nullptr), E_NOTIMPL);
  EXPECT_EQ(app_->Quit(), S_OK);  // before Drawings was ever asked for: nothing to close
}

// Host mode: the object aggregated into the host's application object.
TEST_F(HostApp, AppHookAggregatesTheObjectAndReachesTheHostThroughIt) {
  ASSERT_EQ(AppHook(engine_, &outer_, &outer_.inner), S_OK);
  ASSERT_NE(outer_.inner, nullptr);
  EXPECT_NE(AppGetWrapper(engine_), nullptr);
  IApplication* app = nullptr;
  ASSERT_EQ(outer_.inner->QueryInterface(IID_IApplication, reinterpret_cast<void**>(&app)), S_OK);
  const ULONG outer_refs = outer_.refs;
  app->AddRef();  // goes to the outer object
  EXPECT_EQ(outer_.refs, outer_refs + 1);
  app->Release();
  EXPECT_EQ(norvax::GetApplicationObject(false)->NotifySelectionChanged(), S_OK);
  EXPECT_EQ(outer_.refreshes, 1);
  BSTR name = nullptr;
  EXPECT_EQ(app->get_ProfileName(&name), S_OK);
  SysFreeString(name);

  // A second aggregated object is refused; an interface other than
  // IUnknown with an outer object too.
  IUnknown* second = nullptr;
  EXPECT_EQ(AppHook(engine_, &outer_, &second), E_FAIL);
  EXPECT_EQ(second, nullptr);
  void* typed = nullptr;
  EXPECT_EQ(norvax::CreateApplicationObject(&outer_, IID_IApplication, &typed, engine_), E_NOINTERFACE);

  // The host disposes its engine application: the object is detached but
  // still answers.
  outer_.refs = 100;  // the engine releases its link through the outer object
  AppDispose(&engine_);
  EXPECT_EQ(app->get_Name(&name), OLE_E_BLANK);
  EXPECT_EQ(ErrorText(), "Object no longer exists.");
  IDispatch* d = nullptr;
  EXPECT_EQ(app->get_Drawings(&d), OLE_E_BLANK);
  void* again = nullptr;
  EXPECT_EQ(app->QueryInterface(IID_IApplication, &again), S_OK);
  static_cast<IApplication*>(again)->Release();
  app->Release();
}

TEST(ApplicationIni, ThePathComesFromTheRegistryKeyOrItsProfileNameValue) {
  struct Case {
    bool default_value, profile_value;
    const char* want;
  } cases[] = {{true, true, "/from/default.ini"}, {false, true, "/from/value.ini"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    const std::string saved = qv::win::RegistryFolder();
    qv::win::SetRegistryFolder(qvtest::NewTempDir("norvax_ini_registry"));
    norvax::InstallObjectMakers();
    if (c.default_value) norvaxtest::SetUserText(norvaxtest::kProfileKey, nullptr, "/from/default.ini");
    if (c.profile_value)
      norvaxtest::SetUserText("Software\\NORV\\Quovalen\\4\\SDK", "ProfileName", "/from/value.ini");
    IApplication* app = nullptr;
    ASSERT_EQ(norvax::CreateApplicationObject(nullptr, IID_IApplication, reinterpret_cast<void**>(&app), nullptr),
              S_OK);
    BSTR text = nullptr;
    ASSERT_EQ(app->get_ProfileName(&text), S_OK);
    EXPECT_EQ(Take(text), c.want);
    app->Release();
    qv::win::SetRegistryFolder(saved);
  }
}

}  // namespace
