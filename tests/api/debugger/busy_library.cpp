// A routine that scripts under the debugger call by Declare: while the
// step that called it still runs, it asks the active window to exit, as a
// user would from a modal loop of the host (a file dialog, say).
#include "win/message.h"
#include "win/window.h"

extern "C" __attribute__((visibility("default"))) int32_t DebuggerBusyExit() {
  HWND active = GetActiveWindow();
  if (!active) return 0;
  SendMessage(active, WM_COMMAND, 32790, 0);
  return IsWindow(active) ? 1 : 2;
}
