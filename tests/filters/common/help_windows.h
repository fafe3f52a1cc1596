// Windows the filters' dialog tests put behind a dialog to see where its
// help requests go: one that answers WM_COMMANDHELP and records the context
// ids it was asked for, one that counts the requests and passes them on.
#pragma once

#include <vector>

#include "win/window.h"

namespace filtertest {

inline std::vector<LPARAM> g_help;
inline int g_silent_asked = 0;

inline LRESULT CALLBACK AnsweringProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMANDHELP) {
    g_help.push_back(lp);
    return 1;
  }
  return DefWindowProc(w, m, wp, lp);
}

inline LRESULT CALLBACK SilentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMANDHELP) {
    ++g_silent_asked;
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

// A visible 300 by 200 window of its own class `cls` with `proc`.
inline HWND MakeWindow(const char* cls, WNDPROC proc, HWND owner) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = cls;
  RegisterClass(&wc);
  return CreateWindowEx(0, cls, cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, owner, nullptr, nullptr,
                        nullptr);
}

}  // namespace filtertest
