// Loading the query library for one query set, and the query set itself.
#include "query_library.h"

#include <mutex>

#include "drawing.h"
#include "graphic_sets.h"
#include "module.h"
#include "modlx40.h"
#include "modlx/app.h"
#include "win/module.h"
#include "win/resource.h"

namespace norvax {
namespace {

constexpr UINT kQueryLibraryString = 29;  // "QVDB.DLL"
constexpr size_t kLibraryNameChars = 127;

std::mutex g_name_lock;
std::string& NameOverride() {
  static auto* name = new std::string;
  return *name;
}

std::string LibraryName() {
  {
    std::lock_guard<std::mutex> hold(g_name_lock);
    if (!NameOverride().empty()) return NameOverride();
  }
  char buffer[kLibraryNameChars + 1] = {};
  const int n = LoadString(ModuleInstance(), kQueryLibraryString, buffer, sizeof buffer);
  return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace

std::string SetQueryLibraryName(const char* name) {
  std::lock_guard<std::mutex> hold(g_name_lock);
  std::string old = NameOverride();
  NameOverride() = name ? name : "";
  return old;
}

bool LoadQueryLibrary(QueryLibraryBinding* binding) {
  *binding = {};
  const std::string name = LibraryName();
  if (name.empty()) return false;
  binding->module = LoadLibraryCWD(name.c_str());
  if (!binding->module) return false;
  binding->compile = reinterpret_cast<QueryCompileFn>(GetProcAddress(binding->module, "SDKCompileQuery"));
  binding->eval = reinterpret_cast<QueryEvalFn>(GetProcAddress(binding->module, "SDKEvalQuery"));
  binding->destroy = reinterpret_cast<QueryDestroyFn>(GetProcAddress(binding->module, "SDKDestroyQuery"));
  return binding->compile && binding->eval && binding->destroy;
}

void UnloadQueryLibrary(QueryLibraryBinding* binding) {
  if (binding->module) FreeLibrary(binding->module);
  *binding = {};
}

HRESULT QueryIntoSet(BSTR query, const QueryCandidates& candidates, DrawingObject* drawing, ApplicationObject* app,
                     IDispatch** out) {
  *out = nullptr;
  QueryLibraryBinding library;
  if (!LoadQueryLibrary(&library)) {
    UnloadQueryLibrary(&library);
    return E_FAIL;
  }
  uint32_t handle = 0;
  HRESULT hr = library.compile(query, &handle);
  if (FAILED(hr)) {
    UnloadQueryLibrary(&library);
    return hr;
  }
  GraphicSetObject* set = nullptr;
  hr = drawing ? MakeTemporarySet(drawing, &set) : E_FAIL;
  uintptr_t it = 0;
  for (GraphicRecord* g = SUCCEEDED(hr) ? GraphicFirst(candidates.parent, &it, 0, 1) : nullptr; g;
       g = GraphicNext(candidates.parent, &it, 0, 1)) {
    if (candidates.layer && static_cast<uint16_t>(GraphicGetLayer(g)) != candidates.layer) continue;
    if (library.eval(handle, g) != 0) continue;
    hr = set->AddEngineGraphic(g, app);
    if (FAILED(hr)) break;
  }
  library.destroy(handle);
  UnloadQueryLibrary(&library);
  if (FAILED(hr)) {
    if (set) set->ReleaseSet();
    return hr;
  }
  *out = set->Dispatch();  // the creation's reference
  return S_OK;
}

}  // namespace norvax
