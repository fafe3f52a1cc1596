// Registration of the server: the replacement values of the registry
// script, each map row's registry update, the type library, and the entry
// points DllRegisterServer and DllUnregisterServer.
#include <atomic>

#include "module.h"
#include "norvax_api.h"
#include "ole/registrar.h"
#include "win/resource.h"

namespace norvax {
namespace {

std::string LoadText(UINT id) {
  char buffer[260];
  int n = LoadString(ModuleInstance(), id, buffer, sizeof buffer);
  return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

// The module's folder with the file name replaced (the folder's separator
// kept).
std::string BesideModule(const std::string& module_path, const std::string& file) {
  size_t slash = module_path.rfind('/');
  return slash == std::string::npos ? file : module_path.substr(0, slash + 1) + file;
}

// The XApplication row: applies the registry script REGISTRY 102.
HRESULT ApplyRegistryResource(bool do_register, const Replacements& replacements, const std::string& module_path) {
  HMODULE module = ModuleInstance();
  HRSRC found = FindResource(module, MAKEINTRESOURCE(kRegistryScriptId), "REGISTRY");
  if (!found) return TYPE_E_CANTLOADLIBRARY;
  HGLOBAL data = LoadResource(module, found);
  const char* text = static_cast<const char*>(LockResource(data));
  if (!text) return TYPE_E_CANTLOADLIBRARY;
  qv::ole::RegistryReplacements all(replacements.begin(), replacements.end());
  all.emplace_back("Module", module_path);
  return qv::ole::ApplyRegistryScript(text, SizeofResource(module, found), all, do_register);
}

HRESULT NothingToRegister(bool, const Replacements&, const std::string&) { return S_OK; }

RegistryUpdate BuiltInUpdate(MapRow row) {
  return row == MapRow::kApplication ? ApplyRegistryResource : NothingToRegister;
}

std::atomic<RegistryUpdate> g_updates[static_cast<int>(MapRow::kCount)] = {
    ApplyRegistryResource, NothingToRegister, NothingToRegister, NothingToRegister};

HRESULT RunUpdates(bool do_register, const std::string& module_path) {
  Replacements replacements = BuildRegistryReplacements(module_path);
  for (auto& update : g_updates) {
    HRESULT hr = update.load()(do_register, replacements, module_path);
    if (FAILED(hr) && do_register) return hr;
  }
  return S_OK;
}

BSTR Wide(const std::string& text) { return qv::ole::WideBstrFromAnsi(text.c_str()); }

}  // namespace

RegistryUpdate SetRegistryUpdate(MapRow row, RegistryUpdate update) {
  return g_updates[static_cast<int>(row)].exchange(update ? update : BuiltInUpdate(row));
}

Replacements BuildRegistryReplacements(const std::string& module_path, const char* app_override) {
  std::string app = app_override ? std::string(app_override) : BesideModule(module_path, LoadText(kHostProgramString));
  std::string profile = BesideModule(module_path, LoadText(kProfileFileString));
  // The folder without its last separator; the root folder keeps its "/".
  size_t slash = module_path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : module_path.substr(0, slash == 0 ? 1 : slash);
  return {{"APP", app}, {"MODULEPATH", folder}, {"PROFNAME", profile}};
}

HRESULT RegisterModuleAt(const std::string& module_path) {
  HRESULT hr = RunUpdates(true, module_path);
  if (FAILED(hr)) return hr;
  // The type library: from the module, else from the ".tlb" beside it.
  std::string lib_path = module_path;
  BSTR path = Wide(lib_path);
  ITypeLib* lib = nullptr;
  hr = LoadTypeLib(path, &lib);
  if (FAILED(hr)) {
    size_t slash = module_path.rfind('/');
    size_t dot = module_path.rfind('.');
    lib_path = (dot == std::string::npos || (slash != std::string::npos && dot < slash) ? module_path
                                                                                        : module_path.substr(0, dot)) +
               ".tlb";
    SysFreeString(path);
    path = Wide(lib_path);
    hr = LoadTypeLib(path, &lib);
  }
  if (SUCCEEDED(hr)) {
    size_t slash = lib_path.rfind('/');
    BSTR help = Wide(slash == std::string::npos ? std::string() : lib_path.substr(0, slash == 0 ? 1 : slash));
    hr = RegisterTypeLib(lib, path, help);
    SysFreeString(help);
    lib->Release();
  }
  SysFreeString(path);
  return hr;
}

HRESULT UnregisterModuleAt(const std::string& module_path) {
  RunUpdates(false, module_path);
  return S_OK;
}

}  // namespace norvax

NORVAX_API HRESULT DllRegisterServer() { return norvax::RegisterModuleAt(norvax::ModulePath()); }

NORVAX_API HRESULT DllUnregisterServer() { return norvax::UnregisterModuleAt(norvax::ModulePath()); }
