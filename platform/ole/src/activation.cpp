// In-process activation through the registry, ProgID conversion and the
// running-object table.
#include "ole/activation.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ole/guid.h"
#include "win/module.h"
#include "win/registry.h"

namespace {

using DllGetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using DllCanUnloadNowFn = HRESULT (*)();

// Creates COM objects from servers registered under HKEY_CLASSES_ROOT, converts between class ids
// and program names, and keeps a table of running objects. CoCreateInstance asks CoGetClassObject
// for a factory; that call reads the DLL path from the registry, has LoadServer load or reuse the
// module, and calls its DllGetClassObject. Loaded modules and running objects share one
// process-wide state behind a single mutex, while the initialisation count is kept per thread and
// is not consulted by the activation calls.
std::string GuidText(REFGUID guid) {
  OLECHAR wide[40];
  StringFromGUID2(guid, wide, 40);
  std::string text;
  for (int i = 0; wide[i]; ++i) text += static_cast<char>(wide[i]);
  return text;
}

// ProgIDs and paths in the registry are byte text; the wide forms used by
// the interfaces carry the same characters.
std::string Narrow(LPCOLESTR text) {
  std::string out;
  // Characters of 0x100 and above cannot be stored in a byte, so U+20AC becomes '?'; a null text
  // gives an empty string.
  for (; text && *text; ++text) out += *text < 0x100 ? static_cast<char>(*text) : '?';
  return out;
}

// Returns null when the allocation fails; otherwise the caller owns the block and frees it with
// CoTaskMemFree.
LPOLESTR TaskWide(const std::string& text) {
  auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
  if (!out) return nullptr;
  // The cast prevents sign extension: byte 0xE9 must become 0x00E9, not 0xFFE9.
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<unsigned char>(text[i]);
  out[text.size()] = 0;
  return out;
}

struct Server {
  std::string path;
  HMODULE module;
};

// A strong entry holds one reference, given back on revocation; a weak entry stores the bare
// pointer.
struct ActiveEntry {
  DWORD id;
  CLSID clsid;
  IUnknown* object;
  bool strong;
};

struct State {
  std::mutex lock;
  std::vector<Server> servers;
  std::vector<ActiveEntry> active;
  DWORD next_id = 1;
};

State& S() {
  static State* s = new State;  // lives to the end of the process
  return *s;
}

thread_local int t_init_count = 0;
thread_local DWORD t_init_model = COINIT_APARTMENTTHREADED;

HRESULT LoadServer(const std::string& path, HMODULE* module) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // Keeping one entry per path means one LoadLibrary per entry, which the single FreeLibrary in
  // CoFreeUnusedLibraries balances.
  for (const Server& sv : s.servers)
    if (sv.path == path) {
      *module = sv.module;
      return S_OK;
    }
  HMODULE m = LoadLibrary(path.c_str());
  if (!m) return CO_E_DLLNOTFOUND;
  s.servers.push_back({path, m});
  *module = m;
  return S_OK;
}

}  // namespace

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

// The first call of a thread fixes its concurrency model; later calls
// count only when they ask for the same one.
HRESULT CoInitializeEx(void* reserved, DWORD flags) {
  if (reserved) return E_INVALIDARG;
  const DWORD model = flags & COINIT_APARTMENTTHREADED;
  // A refused call is not counted, so it needs no CoUninitialize. For example, two
  // apartment-threaded calls return S_OK and S_FALSE, and a multithreaded call after them gets
  // RPC_E_CHANGED_MODE with the count still 2.
  if (t_init_count > 0 && model != t_init_model) return RPC_E_CHANGED_MODE;
  t_init_model = model;
  return t_init_count++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  // Once the count is back at zero, the next CoInitializeEx may choose another model.
  if (t_init_count > 0) --t_init_count;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* server_info, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (server_info) return E_INVALIDARG;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  std::string path;
  if (!qv::win::RegistryReadText(HKEY_CLASSES_ROOT, "CLSID\\" + GuidText(clsid) + "\\InprocServer32", "", &path) ||
      path.empty())
    return REGDB_E_CLASSNOTREG;
  HMODULE module = nullptr;
  HRESULT hr = LoadServer(path, &module);
  if (FAILED(hr)) return hr;
  auto get = reinterpret_cast<DllGetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
  if (!get) return CO_E_ERRORINDLL;
  return get(clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // An aggregated object must first hand its outer object the inner IUnknown, so no other
  // interface may be requested here.
  if (outer && !(iid == IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  if (!factory) return E_UNEXPECTED;
  hr = factory->CreateInstance(outer, iid, object);
  // The factory reference is dropped whether or not creation succeeded.
  factory->Release();
  if (FAILED(hr)) *object = nullptr;
  return hr;
}

void CoFreeUnusedLibraries() {
  State& s = S();
  // Modules are collected under the lock but freed after it, because unloading runs the DLL's
  // teardown code, which could call back into functions taking this non-recursive mutex.
  std::vector<HMODULE> unload;
  {
    std::lock_guard<std::mutex> g(s.lock);
    for (size_t i = 0; i < s.servers.size();) {
      auto can = reinterpret_cast<DllCanUnloadNowFn>(GetProcAddress(s.servers[i].module, "DllCanUnloadNow"));
      // A server that does not export DllCanUnloadNow stays loaded. Erasing moves the next entry
      // into slot i, so i advances only when nothing was erased.
      if (can && can() == S_OK) {
        unload.push_back(s.servers[i].module);
        s.servers.erase(s.servers.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  }
  for (HMODULE m : unload) FreeLibrary(m);
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* prog_id) {
  if (!prog_id) return E_POINTER;
  *prog_id = nullptr;
  std::string text;
  if (!qv::win::RegistryReadText(HKEY_CLASSES_ROOT, "CLSID\\" + GuidText(clsid) + "\\ProgID", "", &text) ||
      text.empty())
    return REGDB_E_CLASSNOTREG;
  *prog_id = TaskWide(text);
  return *prog_id ? S_OK : E_OUTOFMEMORY;
}

HRESULT CLSIDFromProgID(LPCOLESTR prog_id, LPCLSID clsid) {
  if (!prog_id || !clsid) return E_INVALIDARG;
  std::string name = Narrow(prog_id);
  std::string text;
  // A backslash would make the name address a deeper registry key instead of a ProgID directly
  // under the root.
  if (name.empty() || name.find('\\') != std::string::npos ||
      !qv::win::RegistryReadText(HKEY_CLASSES_ROOT, name + "\\CLSID", "", &text))
    return CO_E_CLASSSTRING;
  std::u16string wide(text.begin(), text.end());
  CLSID found;
  if (FAILED(CLSIDFromString(wide.c_str(), &found))) return CO_E_CLASSSTRING;
  *clsid = found;
  return S_OK;
}

HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* registration) {
  if (!object || !registration) return E_INVALIDARG;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  bool strong = (flags & ACTIVEOBJECT_WEAK) == 0;
  if (strong) object->AddRef();
  DWORD id = s.next_id++;
  // Ids start at 1 and skip 0 when the 32-bit counter wraps.
  if (s.next_id == 0) s.next_id = 1;
  s.active.push_back({id, clsid, object, strong});
  *registration = id;
  return S_OK;
}

HRESULT RevokeActiveObject(DWORD registration, void*) {
  State& s = S();
  IUnknown* release = nullptr;
  {
    std::lock_guard<std::mutex> g(s.lock);
    auto it = s.active.begin();
    while (it != s.active.end() && it->id != registration) ++it;
    if (it == s.active.end()) return E_INVALIDARG;
    // The table's reference is released only after the lock is left, since the final Release may
    // run a destructor that calls back in here.
    if (it->strong) release = it->object;
    s.active.erase(it);
  }
  if (release) release->Release();
  return S_OK;
}

HRESULT GetActiveObject(REFCLSID clsid, void*, IUnknown** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  IUnknown* found = nullptr;
  {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    // Searching from the back makes the latest registration win when a class is registered more
    // than once.
    for (auto it = s.active.rbegin(); it != s.active.rend(); ++it)
      if (it->clsid == clsid) {
        found = it->object;
        // Taking this reference under the lock keeps the object alive through QueryInterface even
        // if another thread revokes the entry meanwhile.
        found->AddRef();
        break;
      }
  }
  if (!found) return MK_E_UNAVAILABLE;
  HRESULT hr = found->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(object));
  found->Release();
  return hr;
}
