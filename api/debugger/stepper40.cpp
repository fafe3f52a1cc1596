// The library's entry points (RunDebugger, QVWBasicDebug), its start as an
// extension module of the class library, and the state that its windows
// share: the live windows, the one keyboard hook, the engine's callbacks
// and where the libraries and the host files are found.
#include <algorithm>

#include "debugger.h"
#include "debugger/stepper40.h"
#include "win/module.h"

namespace stepper {
namespace {

AFX_EXTENSION_MODULE g_extension{};

struct Shared {
  std::vector<CDebuggerDlg*> windows;  // live, oldest first
  HHOOK hook = nullptr;
  std::string stepper_name = "stepper40.dll";
  std::string engine_name = "enable32.dll";
  std::string host_folder;  // empty: the program's folder
};

Shared& Module() {
  static Shared shared;
  return shared;
}

__attribute__((constructor)) void Attach() {
  HMODULE self = qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&Attach));
  AfxInitExtensionModule(g_extension, self);
  // The chain keeps the link until the library goes.
  new CDynLinkLibrary(g_extension);
}

__attribute__((destructor)) void Detach() { AfxTermExtensionModule(g_extension); }

// A key message is about to be handed out: the active debugger window acts
// on its keys; everything else goes on to the next hook.
LRESULT KeyboardProc(int code, WPARAM wparam, LPARAM lparam) {
  HHOOK hook = Module().hook;
  if (code == HC_ACTION) {
    HWND active = GetActiveWindow();
    for (CDebuggerDlg* w : Module().windows) {
      if (w->m_hWnd != active || !active) continue;
      const bool released = (static_cast<uint64_t>(lparam) & 0x80000000u) != 0;
      if (w->HookKey(static_cast<UINT>(wparam), released)) return 1;
      break;
    }
  }
  return CallNextHookEx(hook, code, wparam, lparam);
}

std::string ProgramFolder() {
  char path[4096] = "";
  const DWORD n = GetModuleFileName(nullptr, path, sizeof path);
  const std::string p(path, n < sizeof path ? n : 0);
  const size_t cut = p.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

}  // namespace

HMODULE LoadInstalledLibrary(const std::string& name) {
  const std::string program = ProgramFolder();
  const std::string folders[] = {
      qv::win::ModuleFolder(qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&LoadInstalledLibrary))),
      program, program.empty() ? std::string() : program + "../lib/",
      qv::win::ModuleFolder(qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&LoadLibraryPath)))};
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    if (HMODULE m = LoadLibraryPath((folder + name).c_str())) return m;
  }
  return nullptr;
}

const std::string& StepperLibraryName() { return Module().stepper_name; }
const std::string& EngineLibraryName() { return Module().engine_name; }

std::string HostFolder() { return Module().host_folder.empty() ? ProgramFolder() : Module().host_folder; }

void SetLibraryNames(const std::string& stepper, const std::string& engine) {
  Module().stepper_name = stepper.empty() ? "stepper40.dll" : stepper;
  Module().engine_name = engine.empty() ? "enable32.dll" : engine;
}

void SetHostFolder(const std::string& folder) { Module().host_folder = folder; }

CDebuggerDlg* LibraryWindow() { return Module().windows.empty() ? nullptr : Module().windows.back(); }
const std::vector<CDebuggerDlg*>& LiveWindows() { return Module().windows; }

CDebuggerDlg* WindowOfContext(void* context) {
  for (CDebuggerDlg* w : Module().windows)
    if (context && w->Context() == context) return w;
  return nullptr;
}

void WindowCreated(CDebuggerDlg* window) {
  Shared& s = Module();
  s.windows.push_back(window);
  if (!s.hook) s.hook = SetWindowsHookEx(WH_KEYBOARD, &KeyboardProc, nullptr, GetCurrentThreadId());
}

void WindowDestroyed(CDebuggerDlg* window) {
  Shared& s = Module();
  s.windows.erase(std::remove(s.windows.begin(), s.windows.end(), window), s.windows.end());
  if (s.windows.empty() && s.hook) {
    UnhookWindowsHookEx(s.hook);
    s.hook = nullptr;
  }
}

HHOOK KeyboardHook() { return Module().hook; }

int32_t EngineMessage(void* context, int32_t, intptr_t, intptr_t text) {
  // The window whose context speaks; output of a context no live window
  // owns (one being made) goes to the library's window.
  CDebuggerDlg* w = WindowOfContext(context);
  if (!w) w = LibraryWindow();
  if (w) w->Output(text ? reinterpret_cast<const char*>(text) : "");
  return 0;
}

void* EngineProcAddress(void*, const char*) { return reinterpret_cast<void*>(&EngineMessage); }

}  // namespace stepper

STEPPER_API void RunDebugger(const char* script, const char* folder) {
  using namespace stepper;
  // This library once more, never released: it stays loaded while windows live.
  HMODULE self = LoadInstalledLibrary(StepperLibraryName());
  if (!self) AfxMessageBox("Failed to load stepper40.dll");
  auto* window = new CDebuggerDlg(script ? script : "", folder ? folder : "");
  if (!window->Create(kDialogId, nullptr)) {
    delete window;
    return;
  }
  window->ShowWindow(SW_SHOW);
}

STEPPER_API void QVWBasicDebug(const char* script) { RunDebugger(script, ""); }
