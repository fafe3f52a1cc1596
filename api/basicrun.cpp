// QVWBasicRun: the script engine's context made, the declaration header,
// the script (a .bas file or statements wrapped into main) and the support
// code added, compiled, run and freed.  The engine's texts come back
// through the message callback and are shown in an OK box.
#include "basicrun.h"

#include <cctype>
#include <cstring>

#include "apidraw.h"
#include "undo.h"
#include "modlx/script.h"
#include "ole/bstr.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/ui.h"
#include "win/window.h"

namespace cmdlib {
namespace {

constexpr int kCaptionSize = 64;  // 63 characters and the terminator

ScriptEngineLoader g_loader = &ENABLE::Load;

// Script runs nest (a script may run another); when the outermost one
// returns, the undo records its scripts left open are ended, else every
// later change of the drawing would join them.
int g_run_depth = 0;
struct RunDepth {
  RunDepth() { ++g_run_depth; }
  ~RunDepth() {
    if (--g_run_depth == 0) EndScriptUndoRecords();
  }
};

int32_t ShowMessage(void*, int32_t, intptr_t, intptr_t text) {
  const char* t = reinterpret_cast<const char*>(text);
  const std::string caption = ApplicationName();
  MessageBox(GetFocus(), t ? t : "", caption.c_str(), MB_OK);
  return 0;
}

void* MessageCallbackAddress(void*, const char*) { return reinterpret_cast<void*>(&ShowMessage); }

std::string ProgramFolder() {
  char path[4096] = "";
  const DWORD n = GetModuleFileName(nullptr, path, sizeof path);
  return HostFolder(std::string(path, n < sizeof path ? n : 0));
}

// The failure every step of the run reports.
HRESULT RunFailed() { return ReportFailure(&GlobalError(), 1, kMsgUnknownGraphic); }

}  // namespace

std::string HostFolder(const std::string& program_path) {
  const size_t cut = program_path.find_last_of("/\\");
  return cut == std::string::npos ? program_path : program_path.substr(0, cut + 1);
}

bool ScriptIsFile(const char* script) {
  const size_t n = std::strlen(script);
  if (n <= 3) return false;
  const char* tail = script + n - 4;
  static const char kBas[] = ".bas";
  for (int i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) != kBas[i]) return false;
  return true;
}

std::string ApplicationName() {
  char name[kCaptionSize] = "";
  if (LoadString(GetModuleHandle(nullptr), kContextNameId, name, sizeof name) <= 0)
    LoadApiString(kContextNameId, name, sizeof name);
  return name;
}

ScriptEngineLoader SetScriptEngineLoader(ScriptEngineLoader loader) {
  ScriptEngineLoader old = g_loader;
  g_loader = loader ? loader : &ENABLE::Load;
  return old;
}

}  // namespace cmdlib

CMDLIB_API HRESULT CMDLIB_CALL QVWBasicRun(BSTR script) {
  using namespace cmdlib;
  QVWClearError();
  RunDepth depth;
  AppRecord* app = AppGetCurrentApp();
  if (!g_loader()) return RunFailed();
  const std::string name = ApplicationName();
  void* context = nullptr;
  if (ENABLECreateContext(name.c_str(), GetModuleHandle(nullptr), reinterpret_cast<intptr_t>(app ? AppGetWindow(app) : nullptr),
                          &context) != 0 ||
      !context)
    return RunFailed();
  // A null string is the empty text; the bytes are the script's ANSI text.
  const std::string text = qv::ole::AnsiFromBstr(script);
  const std::string folder = ProgramFolder();
  const bool ok = ENABLERegisterCallback(context, &ShowMessage) == 0 &&
                  ENABLERegisterGetProcAddrCallback(context, &MessageCallbackAddress) == 0 &&
                  ENABLEAddFile(context, (folder + "qvwapi40.h").c_str()) == 0 &&
                  (ScriptIsFile(text.c_str())
                       ? ENABLEAddFile(context, text.c_str()) == 0
                       : ENABLEAppendText(context, "sub main()\n") == 0 && ENABLEAppendText(context, text.c_str()) == 0 &&
                             ENABLEAppendText(context, "\nend sub\n") == 0) &&
                  ENABLEAddFile(context, (folder + "qvwapi40.app").c_str()) == 0 && ENABLECompile(context) == 0 &&
                  ENABLEExecute(context) == 0;
  const bool freed = ENABLEFreeContext(context) == 0;
  if (!ok || !freed) return RunFailed();
  return 0;
}
