// ApplicationOptions: the coordinate display style in the host's state
// word (bits 12 to 15; bits 0 to 11 are the snap modes); every other
// option answers E_NOTIMPL.  Its errors name the out-of-process class
// Application as their source.
#include <new>

#include "app_ui.h"
#include "errors.h"
#include "kept_children.h"
#include "module.h"
#include "ole/object.h"
#include "type_info.h"

namespace norvax {
namespace {

// Serves one working property and a row of stubs on behalf of an application object. Reading the
// coordinate style fetches the state word through CallHost and keeps its four style bits; writing
// passes the same mask to ReplaceStateBits. Both reach the host through app_, so once ForgetOwner
// has cleared it they fail with E_FAIL. The object holds a module lock and a type-info use from
// its constructor to its destructor.
constexpr int32_t kStyleMask = 0xF000;
constexpr LONG kCartesianAbsolute = 0x1000;
constexpr LONG kCartesianRelative = 0x2000;
constexpr LONG kPolarRelative = 0x4000;

HRESULT Report(UINT message, HRESULT result) {
  return ReportError(CLSID_QuovalenApplication, message, IID_NULL, result);
}

class ApplicationOptions final : public qv::ole::ComObject,
                                 public IApplicationOptions,
                                 public IKeptChild,
                                 public ISupportErrorInfo {
 public:
  ApplicationOptions(IUnknown* outer, ApplicationObject* app) : ComObject(outer), app_(app) {
    ModuleLock();
    TypeInfo().AddUse();
  }
  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IApplicationOptions, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IApplicationOptions)
  static TypeInfoHolder& TypeInfo() {
    static TypeInfoHolder holder{IID_IApplicationOptions};
    return holder;
  }
  void ForgetOwner() override { app_.Clear(); }

  // The absolute style is stored before anything can fail, so a caller that ignores an error still
  // reads a valid style.
  HRESULT get_CoordinateStyle(LONG* out) override {
    if (!out) return Report(kMsgBadPointer, E_POINTER);
    *out = kCartesianAbsolute;
    if (!app_.Get()) return E_FAIL;
    return CallHost(app_.Get(), [&](IHostApplication* h) {
      int32_t state = 0;
      HRESULT hr = h->GetStateWord(&state);
      if (FAILED(hr)) return hr;
      // A state word of 0x2003 gives 0x2000. Zero style bits keep the preset 0x1000, while a mix
      // such as 0x3000 matches no style and fails.
      const LONG style = state & kStyleMask;
      if (style == kCartesianRelative || style == kPolarRelative) *out = style;
      else if (style != 0 && style != kCartesianAbsolute) return E_FAIL;
      return hr;
    });
  }
  HRESULT put_CoordinateStyle(LONG value) override {
    if (!app_.Get()) return E_FAIL;
    return ReplaceStateBits(app_.Get(), kStyleMask, value);
  }

// The getter stores its first value before failing, so the caller's variable is defined even with
// E_NOTIMPL. A null out pointer skips the store and gives the same error.
#define NORVAX_OPTION(name, type, first)                         \
  HRESULT get_##name(type* out) override {                       \
    if (out) *out = first;                                       \
    return Report(kMsgNotImplemented, E_NOTIMPL);                \
  }                                                              \
  HRESULT put_##name(type) override { return Report(kMsgNotImplemented, E_NOTIMPL); }
  NORVAX_OPTION(ColorButtons, NORV_BOOL, 0xFF)
  NORVAX_OPTION(CreateBackup, NORV_BOOL, 0)
  NORVAX_OPTION(DefaultFilePath, BSTR, nullptr)
  NORVAX_OPTION(DisplayAlerts, NORV_BOOL, 0)
  NORVAX_OPTION(LargeButtons, NORV_BOOL, 0)
  NORVAX_OPTION(PromptForSummaryInfo, NORV_BOOL, 0)
  NORVAX_OPTION(ReplaceSelection, NORV_BOOL, 0)
  NORVAX_OPTION(UpdateLinksAtOpen, NORV_BOOL, 0)
  NORVAX_OPTION(UpdateLinksAtPrint, NORV_BOOL, 0)
#undef NORVAX_OPTION

 protected:
  ~ApplicationOptions() override {
    TypeInfo().ReleaseUse();
    ModuleUnlock();
  }
  void* FindInterface(REFIID iid) override {
    // The casts matter because the result is a void*: with several bases, a plain this could be
    // the wrong address for the requested interface.
    if (iid == IID_IDispatch || iid == IID_IApplicationOptions) return static_cast<IApplicationOptions*>(this);
    if (iid == IID_IKeptChild) return static_cast<IKeptChild*>(this);
    if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
    return nullptr;
  }

 private:
  AppLink app_;
};

}  // namespace

// out must not be null, since it is cleared before any check. A null owner falls back to
// GetApplicationObject, and failing that no object is made.
HRESULT MakeApplicationOptions(ApplicationObject* owner, IUnknown** out) {
  *out = nullptr;
  ApplicationObject* app = owner ? owner : GetApplicationObject(true);
  if (!app) return Report(kMsgEngineFailure, E_FAIL);
  auto* made = new (std::nothrow) ApplicationOptions(nullptr, app);
  if (!made) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  *out = static_cast<IApplicationOptions*>(made);
  return S_OK;
}

}  // namespace norvax
