// Module state of the automation server, its attach and detach (the
// library's constructor and destructor), the object map and the entry
// points DllCanUnloadNow and DllGetClassObject.
#include <atomic>
#include <mutex>
#include <type_traits>

#include "application.h"
#include "class_factory.h"
#include "norvax_api.h"
#include "win/module.h"

namespace norvax {
namespace {

HRESULT NotImplementedMaker(IUnknown*, REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOTIMPL;
}

struct MapEntry {
  const CLSID* clsid;
  std::atomic<InstanceMaker> maker;
  IClassFactory* factory;  // cached; guarded by the class-factory lock
};

struct ModuleState {
  HMODULE instance = nullptr;
  std::atomic<long> lock_count{0};
  std::atomic<long> factories_made{0};
  std::mutex factory_lock;
  VARIANT missing{};
  MapEntry map[static_cast<int>(MapRow::kCount)] = {
      {&CLSID_XApplication, NotImplementedMaker, nullptr},
      {&CLSID_XDrawing, NotImplementedMaker, nullptr},
      {&CLSID_XGraphic, NotImplementedMaker, nullptr},
      {&CLSID_XVertex, NotImplementedMaker, nullptr},
  };
};

// Constant-initialised and trivially destroyed, so process detach can
// still read it after the library's other static objects are gone.
constinit ModuleState g_state;
static_assert(std::is_trivially_destructible_v<ModuleState>);

ModuleState& State() { return g_state; }

// Process attach: the module handle, a zero lock count, the missing
// argument.
__attribute__((constructor)) void ProcessAttach() {
  ModuleState& s = State();
  s.instance = qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&ProcessAttach));
  s.lock_count = 0;
  s.missing.vt = VT_ERROR;
  s.missing.scode = DISP_E_PARAMNOTFOUND;
  InstallObjectMakers();
}

// Process detach: the cached factories go, in map order.
__attribute__((destructor)) void ProcessDetach() { ReleaseCachedFactories(); }

}  // namespace

long ModuleLockCount() { return State().lock_count.load(); }
void ModuleLock() { ++State().lock_count; }
void ModuleUnlock() { --State().lock_count; }
HMODULE ModuleInstance() { return State().instance; }
const VARIANT& MissingArgument() { return State().missing; }
long FactoriesMade() { return State().factories_made.load(); }

InstanceMaker SetInstanceMaker(MapRow row, InstanceMaker maker) {
  return State().map[static_cast<int>(row)].maker.exchange(maker ? maker : NotImplementedMaker);
}

InstanceMaker RowMaker(MapRow row) { return State().map[static_cast<int>(row)].maker.load(); }

void ReleaseCachedFactories() {
  ModuleState& s = State();
  for (MapEntry& e : s.map) {
    IClassFactory* factory;
    {
      std::lock_guard<std::mutex> hold(s.factory_lock);
      factory = e.factory;
      e.factory = nullptr;
    }
    if (factory) factory->Release();
  }
}

std::string ModulePath() {
  // The path is read whole, however deep its folder.
  std::string path(260, '\0');
  for (;;) {
    DWORD n = GetModuleFileName(State().instance, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size() - 1) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  ModuleState& s = State();
  int row = 0;
  while (row < static_cast<int>(MapRow::kCount) && !(*s.map[row].clsid == clsid)) ++row;
  if (row == static_cast<int>(MapRow::kCount)) return CLASS_E_CLASSNOTAVAILABLE;
  IClassFactory* factory;
  {
    std::lock_guard<std::mutex> hold(s.factory_lock);
    if (!s.map[row].factory) {
      void* made = nullptr;
      HRESULT hr = ModuleClassFactory::Create(static_cast<MapRow>(row), IID_IUnknown, &made);
      if (FAILED(hr)) return hr;
      ++s.factories_made;
      s.map[row].factory = static_cast<IClassFactory*>(static_cast<IUnknown*>(made));
    }
    factory = s.map[row].factory;
    factory->AddRef();  // kept alive while asked, even against a detach
  }
  HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

}  // namespace norvax

NORVAX_API HRESULT DllCanUnloadNow() { return norvax::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

NORVAX_API HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return norvax::GetClassObject(clsid, iid, object);
}
