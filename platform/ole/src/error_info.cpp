// The error object and the calling thread's error slot.
#include "ole/error_info.h"

#include <atomic>
#include <new>

#include "ole/bstr.h"

namespace {

// Carries error details from the code that fails to the code that asks why. An ErrorObject is
// filled through ICreateErrorInfo and read through IErrorInfo, both on the same object and
// reference count. SetErrorInfo parks it in a slot private to the calling thread, and GetErrorInfo
// takes it out again, so an error is read once and on the thread that set it. ReportError does the
// create, fill and park steps in one call.
class ErrorObject final : public IErrorInfo, public ICreateErrorInfo {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IErrorInfo)
      *object = static_cast<IErrorInfo*>(this);
    else if (iid == IID_ICreateErrorInfo)
      *object = static_cast<ICreateErrorInfo*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetGUID(GUID* guid) override {
    if (!guid) return E_INVALIDARG;
    *guid = guid_;
    return S_OK;
  }
  HRESULT GetSource(BSTR* out) override { return Give(source_, out); }
  HRESULT GetDescription(BSTR* out) override { return Give(description_, out); }
  HRESULT GetHelpFile(BSTR* out) override { return Give(help_file_, out); }
  HRESULT GetHelpContext(DWORD* context) override {
    if (!context) return E_INVALIDARG;
    *context = help_context_;
    return S_OK;
  }

  HRESULT SetGUID(REFGUID guid) override {
    guid_ = guid;
    return S_OK;
  }
  HRESULT SetSource(LPOLESTR text) override { return Take(&source_, text); }
  HRESULT SetDescription(LPOLESTR text) override { return Take(&description_, text); }
  HRESULT SetHelpFile(LPOLESTR text) override { return Take(&help_file_, text); }
  HRESULT SetHelpContext(DWORD context) override {
    help_context_ = context;
    return S_OK;
  }

 private:
  ~ErrorObject() {
    SysFreeString(source_);
    SysFreeString(description_);
    SysFreeString(help_file_);
  }
  static HRESULT Give(BSTR held, BSTR* out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // A string that was never set is not an error: the caller gets S_OK and a null BSTR.
    if (!held) return S_OK;
    *out = SysAllocStringLen(held, SysStringLen(held));
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  static HRESULT Take(BSTR* slot, LPOLESTR text) {
    // Copies before freeing, so that running out of memory keeps the old text and passing in the
    // held string itself still works. Null text empties the slot.
    BSTR copy = text ? SysAllocString(text) : nullptr;
    if (text && !copy) return E_OUTOFMEMORY;
    SysFreeString(*slot);
    *slot = copy;
    return S_OK;
  }

  std::atomic<ULONG> refs_{1};
  GUID guid_{};
  BSTR source_ = nullptr;
  BSTR description_ = nullptr;
  BSTR help_file_ = nullptr;
  DWORD help_context_ = 0;
};

// The thread's error object, released when the thread ends.
struct Slot {
  IErrorInfo* info = nullptr;
  ~Slot() {
    if (info) info->Release();
  }
};
thread_local Slot t_slot;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** out) {
  if (!out) return E_INVALIDARG;
  ErrorObject* e = new (std::nothrow) ErrorObject();
  *out = e ? static_cast<ICreateErrorInfo*>(e) : nullptr;
  return e ? S_OK : E_OUTOFMEMORY;
}

// Takes the new reference before dropping the old one, so setting the object already in the slot
// cannot destroy it. The slot is updated before the Release, as that may run a destructor. Null
// just empties the slot.
HRESULT SetErrorInfo(ULONG, IErrorInfo* info) {
  if (info) info->AddRef();
  IErrorInfo* old = t_slot.info;
  t_slot.info = info;
  if (old) old->Release();
  return S_OK;
}

// The slot's reference passes to the caller, who must release it; hence no AddRef here. A second
// call in a row gives S_FALSE and null.
HRESULT GetErrorInfo(ULONG, IErrorInfo** info) {
  if (!info) return E_INVALIDARG;
  *info = t_slot.info;
  t_slot.info = nullptr;
  return *info ? S_OK : S_FALSE;
}

namespace qv::ole {

// Returns result whatever happens, so a caller can write return ReportError(...) and a failure to
// record the details never hides the real error.
HRESULT ReportError(HRESULT result, const char* source, const char* description, REFIID iid) {
  ICreateErrorInfo* create = nullptr;
  if (FAILED(CreateErrorInfo(&create))) return result;
  create->SetGUID(iid);
  BSTR s = source ? WideBstrFromAnsi(source) : nullptr;
  BSTR d = description ? WideBstrFromAnsi(description) : nullptr;
  create->SetSource(s);
  create->SetDescription(d);
  SysFreeString(s);
  SysFreeString(d);
  IErrorInfo* info = nullptr;
  if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
    SetErrorInfo(0, info);
    // The references go from one at creation to two after QueryInterface and three after
    // SetErrorInfo; the two releases leave just the slot's.
    info->Release();
  }
  create->Release();
  return result;
}

}  // namespace qv::ole
