// A routine that scripts under the debugger call by Declare: while the
// step that called it still runs, it gives the active window a command
// (Exit, Compile), as a user would from a modal loop of the host (a file
// dialog, say).  Answers 1 while the window still lives, 2 when it went.
#include "win/message.h"
#include "win/window.h"

extern "C" __attribute__((visibility("default"))) int32_t DebuggerBusyCommand(int32_t command) {
  HWND active = GetActiveWindow();
  if (!active) return 0;
  SendMessage(active, WM_COMMAND, static_cast<WPARAM>(command), 0);
  return IsWindow(active) ? 1 : 2;
}
