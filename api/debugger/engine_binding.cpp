// The BASIC engine bound by name: "enable32.dll" from the installation's
// folders and its fifteen entries, all of them or none.
#include "debugger.h"

namespace stepper {
namespace {

template <typename F>
bool Bind(HMODULE module, const char* name, F* slot) {
  *slot = reinterpret_cast<F>(GetProcAddress(module, name));
  return *slot != nullptr;
}

}  // namespace

bool EngineApi::Load() {
  Unload();
  HMODULE m = LoadInstalledLibrary(EngineLibraryName());
  if (!m) return false;
  bool all = true;
  all &= Bind(m, "enaCreateContext", &CreateContext);
  all &= Bind(m, "enaRegisterCallback", &RegisterCallback);
  all &= Bind(m, "enaRegisterGetProcAddrCallback", &RegisterGetProcAddrCallback);
  all &= Bind(m, "enaAddFile", &AddFile);
  all &= Bind(m, "enaAppendText", &AppendText);
  all &= Bind(m, "enaCompile", &Compile);
  all &= Bind(m, "enaExecute", &Execute);
  all &= Bind(m, "enaFreeContext", &FreeContext);
  all &= Bind(m, "enaDebugStep", &DebugStep);
  all &= Bind(m, "enaDebugStepInto", &DebugStepInto);
  all &= Bind(m, "enaGetVarValueString", &GetVarValueString);
  all &= Bind(m, "enaSaveCompiledCode", &SaveCompiledCode);
  all &= Bind(m, "enaSetGlobalStringVar", &SetGlobalStringVar);
  all &= Bind(m, "enaDebugGo", &DebugGo);
  all &= Bind(m, "enaLoadCompiledCode", &LoadCompiledCode);
  module = m;
  if (!all) {
    Unload();
    return false;
  }
  // The engine keeps state of its own for the life of its code: once bound
  // it stays loaded, each window's reference released as the window goes.
  static HMODULE pinned = nullptr;
  if (!pinned) {
    char path[4096] = "";
    const DWORD n = GetModuleFileName(m, path, sizeof path);
    if (n > 0 && n < sizeof path) pinned = LoadLibraryPath(path);
  }
  return true;
}

void EngineApi::Unload() {
  HMODULE m = module;
  *this = EngineApi{};
  if (m) FreeLibrary(m);
}

}  // namespace stepper
