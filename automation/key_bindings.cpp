// The KeyBindings and Windows collections of the Application object: they
// stand for parts of the host's user interface that the server does not
// reach, so every member answers E_NOTIMPL after clearing its out value.
#include <new>

#include "app_ui.h"
#include "errors.h"
#include "kept_children.h"
#include "module.h"
#include "ole/object.h"
#include "type_info.h"

namespace norvax {
namespace {

// Provides two placeholder collections that can be created, queried and released, while their
// automation members only clear outputs and report an error. UiCollection carries the shared part;
// KeyBindings and Windows add the members particular to their interfaces. Each maker allocates the
// object, finds an Application object, binds the two and hands out the reference; ForgetOwner
// later cuts that link.
HRESULT NotImplemented() { return ReportError(CLSID_XApplication, kMsgNotImplemented, IID_NULL, E_NOTIMPL); }

template <typename T>
HRESULT ClearedNotImplemented(T* out) {
  // T{} is a null pointer for the object outputs and 0 for get_Count's LONG; a null out is skipped
  // and the same error comes back.
  if (out) *out = T{};
  return NotImplemented();
}

// What both collections share: the object count, the type information and
// the Application object, which no member uses.
template <class Interface, const IID& kIid>
class UiCollection : public qv::ole::ComObject, public Interface, public IKeptChild, public ISupportErrorInfo {
 public:
  explicit UiCollection(IUnknown* outer) : ComObject(outer) {
    // The module lock and the type information use last as long as the object; the destructor
    // gives both back in reverse order.
    ModuleLock();
    TypeInfo().AddUse();
  }
  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(Interface, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(kIid)
  static TypeInfoHolder& TypeInfo() {
    // There is one holder per instantiation: kIid is a template argument, so KeyBindings and
    // Windows do not share theirs.
    static TypeInfoHolder holder{kIid};
    return holder;
  }
  void ForgetOwner() override { app_.Clear(); }
  void Bind(ApplicationObject* app) { app_ = AppLink(app); }

  HRESULT get_Application(IDispatch** out) override { return ClearedNotImplemented(out); }
  HRESULT get_Count(LONG* out) override { return ClearedNotImplemented(out); }
  HRESULT get_Item(VARIANT, IDispatch** out) override { return ClearedNotImplemented(out); }
  HRESULT get_Parent(IDispatch** out) override { return ClearedNotImplemented(out); }
  HRESULT get__NewEnum(IUnknown** out) override { return ClearedNotImplemented(out); }

 protected:
  ~UiCollection() override {
    TypeInfo().ReleaseUse();
    ModuleUnlock();
  }
  void* FindInterface(REFIID iid) override {
    // With several bases, each interface has its own address within the object, so the cast must
    // come before the pointer becomes void*.
    if (iid == IID_IDispatch || iid == kIid) return static_cast<Interface*>(this);
    if (iid == IID_IKeptChild) return static_cast<IKeptChild*>(this);
    if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
    return nullptr;
  }

 private:
  AppLink app_;
};

class KeyBindings final : public UiCollection<IKeyBindings, IID_IKeyBindings> {
 public:
  using UiCollection::UiCollection;
  HRESULT Add(LONG, BSTR, LONG, VARIANT, VARIANT, IDispatch** out) override { return ClearedNotImplemented(out); }
  HRESULT ClearAll() override { return NotImplemented(); }
  HRESULT Open(BSTR) override { return NotImplemented(); }
  HRESULT Key(LONG, VARIANT, IDispatch** out) override { return ClearedNotImplemented(out); }
  HRESULT Save(BSTR) override { return NotImplemented(); }
};

class Windows final : public UiCollection<IWindows, IID_IWindows> {
 public:
  using UiCollection::UiCollection;
  HRESULT Arrange(VARIANT) override { return NotImplemented(); }
};

}  // namespace

HRESULT MakeKeyBindings(ApplicationObject* owner, IUnknown** out) {
  *out = nullptr;
  auto* made = new (std::nothrow) KeyBindings(nullptr);
  if (!made) return ReportError(CLSID_XApplication, kMsgOutOfMemory, IID_NULL, E_OUTOFMEMORY);
  ApplicationObject* app = owner ? owner : GetApplicationObject(true);
  if (!app) {
    // Releasing the one reference runs the destructor, which undoes what the constructor took.
    static_cast<IKeyBindings*>(made)->Release();
    return ReportError(CLSID_XApplication, kMsgEngineFailure, IID_NULL, E_FAIL);
  }
  made->Bind(app);
  *out = static_cast<IKeyBindings*>(made);
  return S_OK;
}

HRESULT MakeWindows(ApplicationObject* owner, IUnknown** out) {
  *out = nullptr;
  auto* made = new (std::nothrow) Windows(nullptr);
  if (!made) return ReportError(CLSID_XApplication, kMsgOutOfMemory, IID_NULL, E_OUTOFMEMORY);
  // A null owner falls back on GetApplicationObject, as in MakeKeyBindings; if that gives none,
  // the new object is released here because out is still null.
  ApplicationObject* app = owner ? owner : GetApplicationObject(true);
  if (!app) {
    static_cast<IWindows*>(made)->Release();
    return E_FAIL;
  }
  made->Bind(app);
  *out = static_cast<IWindows*>(made);
  return S_OK;
}

}  // namespace norvax
