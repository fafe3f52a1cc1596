// A test window class whose procedure logs the messages it gets, and a
// fixture that destroys the windows a test leaves and puts back the global
// state (focus, input, metrics) it changed.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "win/message.h"
#include "win/metrics.h"
#include "win/system.h"
#include "win/ui.h"
#include "win/window.h"

namespace wintest {

struct Logged {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

inline std::vector<Logged>& Log() {
  static std::vector<Logged> log;
  return log;
}

// Messages the logging procedure leaves out of the log (geometry chatter
// unless a test asks for it).
inline std::vector<UINT>& Quiet() {
  static std::vector<UINT> quiet;
  return quiet;
}

// Per-window answers: what the procedure returns for a message.
struct Answer {
  HWND window;  // null for every window
  UINT message;
  LRESULT result;
};
inline std::vector<Answer>& Answers() {
  static std::vector<Answer> a;
  return a;
}

inline LRESULT LoggingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  bool quiet = false;
  for (UINT q : Quiet()) quiet = quiet || q == m;
  if (!quiet) Log().push_back({h, m, w, l});
  for (const Answer& a : Answers())
    if ((!a.window || a.window == h) && a.message == m) return a.result;
  return DefWindowProc(h, m, w, l);
}

inline const char* LoggingClass() {
  static const char* name = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = LoggingProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursor(nullptr, IDC_CROSS);
    wc.lpszClassName = "WinTestLogging";
    wc.style = CS_GLOBALCLASS;
    RegisterClass(&wc);
    return "WinTestLogging";
  }();
  return name;
}

// The messages of the log for one window (all windows for null).
inline std::vector<UINT> MessagesOf(HWND h) {
  std::vector<UINT> out;
  for (const Logged& l : Log())
    if (!h || l.window == h) out.push_back(l.message);
  return out;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log().clear();
    Quiet().clear();
    Answers().clear();
    live_ = qv::win::LiveWindowCount();
  }
  void TearDown() override {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
      if (IsWindow(*it)) DestroyWindow(*it);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    SetFocus(nullptr);
    ReleaseCapture();
    qv::win::ResetInput();
    qv::win::ResetSystemMetrics();
    Log().clear();
    Quiet().clear();
    Answers().clear();
    EXPECT_EQ(qv::win::LiveWindowCount(), live_);
  }
  HWND Make(DWORD style, HWND parent = nullptr, int id = 0, RECT r = RECT{10, 20, 110, 70},
            DWORD ex_style = 0) {
    HWND h = CreateWindowEx(ex_style, LoggingClass(), "w", style, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, parent,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    if (h) windows_.push_back(h);
    return h;
  }
  std::vector<HWND> windows_;
  size_t live_ = 0;
};

// Stands in for the clock behind GetTickCount (and the timers) while it
// lives; the test moves `now`.
struct Clock {
  DWORD now = 1000;
  std::function<DWORD()> old;
  Clock() : old(qv::win::SetTickCountSource([this] { return now; })) {}
  ~Clock() { qv::win::SetTickCountSource(old); }
};

}  // namespace wintest
