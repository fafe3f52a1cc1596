// A stand-in for the automation library NORVAX40: AppHook and DwgHook make
// a small automation object, bind it to the engine record as its wrapper
// and hand out its inner IUnknown; DllGetClassObject knows no class.  The
// environment variables FAKE_NORVAX_APPHOOK and FAKE_NORVAX_DWGHOOK set to
// "fail" make the hooks fail.  Probes tell a test what happened.
#include <cstdlib>
#include <cstring>

#include "modlx40.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr HRESULT kClassNotAvailable = static_cast<HRESULT>(0x80040111u);

int g_live = 0;          // objects alive
int g_attach_zero = 0;   // Attach(0) calls
int g_notifications = 0; // Notify calls

bool Fails(const char* variable) {
  const char* v = std::getenv(variable);
  return v && std::strcmp(v, "fail") == 0;
}

// The automation object: its IUnknown is the inner unknown handed out.
class Object final : public IWrapperLink {
 public:
  Object() { ++g_live; }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(iid == IID_IUnknown)) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) {
      --g_live;
      delete this;
    }
    return n;
  }
  HRESULT Notify(int32_t, intptr_t) override {
    ++g_notifications;
    return S_OK;
  }
  HRESULT Attach(void* engine_object) override {
    if (!engine_object) ++g_attach_zero;
    return S_OK;
  }

 private:
  ~Object() = default;
  ULONG refs_ = 1;
};

}  // namespace

FAKE_EXPORT HRESULT AppHook(AppRecord* app, IUnknown* outer, IUnknown** inner) {
  IUnknown* local = nullptr;
  if (!inner) inner = &local;
  *inner = nullptr;
  if (Fails("FAKE_NORVAX_APPHOOK") || !outer) return E_OUTOFMEMORY;
  auto* object = new Object;
  AppSetWrapper(app, object);
  // The engine holds the wrapper's reference; the host gets one of its own.
  object->AddRef();
  *inner = object;
  return S_OK;
}

FAKE_EXPORT HRESULT DwgHook(DrawingRecord* drawing, IUnknown* outer, IUnknown** inner) {
  if (!inner) return E_POINTER;
  *inner = nullptr;
  if (Fails("FAKE_NORVAX_DWGHOOK") || !outer) return E_FAIL;
  auto* object = new Object;
  DrawingSetWrapper(drawing, object);
  *inner = object;
  return S_OK;
}

FAKE_EXPORT HRESULT DllGetClassObject(REFCLSID, REFIID, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  return kClassNotAvailable;
}

FAKE_EXPORT int fakeLiveObjects() { return g_live; }
FAKE_EXPORT int fakeAttachZeroCount() { return g_attach_zero; }
FAKE_EXPORT int fakeNotifications() { return g_notifications; }
