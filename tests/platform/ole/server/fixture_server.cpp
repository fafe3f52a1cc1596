// A small in-process server for the activation tests: DllGetClassObject
// with one class factory, DllCanUnloadNow over its live objects, and the
// Counter class, which can be aggregated and dispatches through the type
// library in its resources.
#include "fixture_server.h"

#include <atomic>

#include "ole/error_info.h"

// Hands out Counter objects through a chain of calls: DllGetClassObject makes a factory around
// CreateCounter, and that function builds the object for whichever outer object and interface are
// asked for. Counters add themselves to g_objects while they live, and the factory gets the
// address of g_locks. DllCanUnloadNow agrees to unloading when both are zero. The macro gives the
// entry points C names and default visibility, so a loader can find them by name.
#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<long> g_locks{0};
std::atomic<long> g_objects{0};

ITypeInfo* CounterTypeInfo() {
  static qv::ole::TypeInfoSlot slot{IID_IFixtureCounter};
  return slot.Get();
}

class Counter final : public qv::ole::ComObject, public IFixtureCounter, public ISupportErrorInfo {
 public:
  explicit Counter(IUnknown* outer) : ComObject(outer) { ++g_objects; }
  QV_OLE_UNKNOWN_MEMBERS

  QV_OLE_DISPATCH_MEMBERS(IFixtureCounter, CounterTypeInfo())

  HRESULT get_Value(LONG* value) override {
    if (!value) return E_POINTER;
    *value = value_;
    return S_OK;
  }
  HRESULT put_Value(LONG value) override {
    value_ = value;
    return S_OK;
  }
  HRESULT Add(LONG amount, VARIANT times, LONG* result) override {
    LONG n = 1;
    // With a value of 5, times 3 and amount 2 give 17. An omitted argument arrives as VT_ERROR
    // with DISP_E_PARAMNOTFOUND; other types are refused before value_ changes.
    if (times.vt == VT_I4) n = times.lVal;
    else if (times.vt == VT_I2) n = times.iVal;
    else if (!(times.vt == VT_ERROR && times.scode == DISP_E_PARAMNOTFOUND)) return DISP_E_TYPEMISMATCH;
    value_ = value_ * n + amount;
    if (result) *result = value_;
    return S_OK;
  }
  HRESULT Reset() override { return qv::ole::ReportError(E_FAIL, "Counter", "Nothing to reset.", IID_IFixtureCounter); }
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override { return iid == IID_IFixtureCounter ? S_OK : S_FALSE; }
  HRESULT get_Name(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = SysAllocString(u"counter");
    return S_OK;
  }

 protected:
  ~Counter() override { --g_objects; }
  void* FindInterface(REFIID iid) override {
    // The casts matter because the result is a void pointer and the bases lie at different
    // addresses in the object.
    if (iid == IID_IFixtureCounter || iid == IID_IDispatch) return static_cast<IFixtureCounter*>(this);
    if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
    return nullptr;
  }

 private:
  LONG value_ = 0;
};

HRESULT CreateCounter(IUnknown* outer, REFIID iid, void** object) {
  return qv::ole::CreateObject<Counter>(outer, iid, object);
}

}  // namespace

FIXTURE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!(clsid == CLSID_FixtureCounter)) return CLASS_E_CLASSNOTAVAILABLE;
  qv::ole::ClassFactory* factory = qv::ole::ClassFactory::Create(CreateCounter, &g_locks);
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(iid, object);
  // Drops the creator's reference. After a successful query the caller's reference keeps the
  // factory alive; after a failed one nothing does.
  factory->Release();
  return hr;
}

FIXTURE_EXPORT HRESULT DllCanUnloadNow() { return g_locks == 0 && g_objects == 0 ? S_OK : S_FALSE; }

FIXTURE_EXPORT long fixtureLiveObjects() { return g_objects; }
