// STEPPER40, the script debugger: a modeless window in which BASIC scripts
// are edited, compiled, run and stepped with breakpoints and a watch list.
// Both calls return at once; the window lives on in the caller's thread,
// whose message loop drives it.
#pragma once

#define STEPPER_API extern "C" __attribute__((visibility("default")))

// Opens a debugger window on `script` (the path of a .bas file, or BASIC
// statements run as the body of main); `folder` is where its file dialogs
// open.  Both are copied; null stands for the empty text.
STEPPER_API void RunDebugger(const char* script, const char* folder);
// RunDebugger(script, "") for scripts and hosts.
STEPPER_API void QVWBasicDebug(const char* script);
