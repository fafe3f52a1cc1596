// `qvhost --debug <script> [--go] [--picture <png>] [--quit-after <ms>]`:
// the script debugger's window on the desktop through the Qt back end, as
// the host opens it (STEPPER40 loaded by name, QVWBasicDebug called).
// --go runs the script at once; with --quit-after the window closes by
// itself after that many milliseconds, first saving its picture (--picture)
// and printing its output pane.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qtpeer/backend.h"
#include "win/message.h"
#include "win/module.h"
#include "win/window.h"

int DebuggerMain(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qvhost --debug <script> [--go] [--picture <png>] [--quit-after <ms>]\n");
    return 2;
  }
  bool go = false;
  int quit_after = -1;
  std::string picture;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--go") == 0) go = true;
    else if (std::strcmp(argv[i], "--picture") == 0 && i + 1 < argc) picture = argv[++i];
    else if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc) quit_after = std::atoi(argv[++i]);
  }
  QApplication app(argc, argv);
  qv::qt::AttachBackEnd();
  HMODULE debugger = LoadLibrary("STEPPER40.DLL");
  auto open = debugger ? reinterpret_cast<void (*)(const char*)>(GetProcAddress(debugger, "QVWBasicDebug")) : nullptr;
  if (!open) {
    std::fprintf(stderr, "qvhost: the debugger (STEPPER40) cannot be loaded\n");
    return 1;
  }
  open(argv[2]);
  HWND window = GetActiveWindow();
  if (!window) return 1;
  if (go) PostMessage(window, WM_COMMAND, 32799, 0);  // Go
  if (quit_after >= 0)
    QTimer::singleShot(quit_after, [window, picture] {
      if (!IsWindow(window)) return;
      if (!picture.empty()) qv::qt::SaveScreenshot(window, picture);
      char text[1 << 16] = "";
      GetWindowText(GetDlgItem(window, 1008), text, sizeof text);
      std::printf("%s", text);
      std::fflush(stdout);
      PostMessage(window, WM_CLOSE, 0, 0);
    });
  // The host's own message loop, while the window lives; Qt's runs inside.
  MSG m;
  while (IsWindow(window) && GetMessage(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  qv::qt::DetachBackEnd();
  return 0;
}
