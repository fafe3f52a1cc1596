// BASIC scripts on the tool host and `qvhost --basic`: the logging host
// interface of the application, the view window's command log, the
// printing message-box responder and the run itself.
#include "basic.h"

#include <cstdio>

#include "ole/bstr.h"
#include "script.h"
#include "win/ui.h"
#include "win/win.h"

namespace qv::toolhost {

std::string LoggingHost::Hex(long v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%lX", static_cast<unsigned long>(v) & 0xFFFFFFFFul);
  return b;
}

std::string LoggingHost::Quoted(const char* s) { return s ? "\"" + std::string(s) + "\"" : std::string("null"); }

namespace {

// Message boxes printed and answered OK; a box whose text begins with
// "step " is followed by the drawing's dump, so that a script can show the
// drawing after each of its steps.
class PrintingResponder final : public qv::win::Responder {
 public:
  PrintingResponder(std::string& out, const ToolHost& host) : out_(out), host_(host) {}
  int OnMessageBox(HWND, const std::string& text, const std::string& caption, UINT type) override {
    out_ += "box \"" + caption + "\" \"" + text + "\" type " + LoggingHost::Hex(static_cast<long>(type)) +
            " answered OK\n";
    if (text.rfind("step ", 0) == 0) out_ += host_.Dump();
    return IDOK;
  }

 private:
  std::string& out_;
  const ToolHost& host_;
};

// The view window's commands (the zoom ids), logged while a run is on.
std::string* g_view_log = nullptr;
WNDPROC g_view_proc = nullptr;

LRESULT CALLBACK ViewProc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND && g_view_log) {
    *g_view_log += "view command " + std::to_string(LOWORD(wparam)) + "\n";
    return 0;
  }
  return CallWindowProc(g_view_proc, w, message, wparam, lparam);
}

using BasicRunFn = HRESULT (*)(BSTR);

}  // namespace

bool RunBasicScript(ToolHost& host, const std::string& script, std::string* transcript, std::string* error) {
  HMODULE library = LoadLibrary("CMDLIB40.DLL");
  auto run = library ? reinterpret_cast<BasicRunFn>(GetProcAddress(library, "QVWBasicRun")) : nullptr;
  if (!run) {
    if (library) FreeLibrary(library);
    *error = "cannot load CMDLIB40.DLL";
    return false;
  }
  std::string& out = *transcript;
  LoggingHost logging(host, out);
  AppSetCustomInterface(host.app, &logging);
  PrintingResponder responder(out, host);
  qv::win::Responder* previous_responder = qv::win::SetResponder(&responder);
  g_view_log = &out;
  g_view_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(host.view_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ViewProc)));

  BSTR text = qv::ole::AnsiBstr(script.data(), script.size());
  const HRESULT result = run(text);
  SysFreeString(text);

  SetWindowLongPtr(host.view_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_view_proc));
  g_view_log = nullptr;
  qv::win::SetResponder(previous_responder);
  AppSetCustomInterface(host.app, nullptr);
  FreeLibrary(library);
  out += "result " + LoggingHost::Hex(result) + "\n";
  out += host.Dump();
  if (result != S_OK) {
    *error = "the script failed (" + LoggingHost::Hex(result) + ")";
    return false;
  }
  return true;
}

int BasicMain(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: qvhost --basic <script> [<png>]\n");
    return 2;
  }
  const std::string script = argv[2];
  return RunAndDraw(argv[2], argc > 3 ? argv[3] : "qvhost.png",
                    [&script](ToolHost& host, std::string* transcript, std::string* error) {
                      return RunBasicScript(host, script, transcript, error);
                    });
}

}  // namespace qv::toolhost
