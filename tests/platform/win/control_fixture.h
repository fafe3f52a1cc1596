// A parent window that logs what its controls tell it, and helpers to make
// controls by class name and read the notifications back.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "win/controls.h"
#include "window_fixture.h"

namespace wintest {

struct Command {
  int id;
  int code;
  bool operator==(const Command&) const = default;
};

// What the parent was asked to measure and draw (copied during the send).
inline std::vector<DRAWITEMSTRUCT>& Draws() {
  static std::vector<DRAWITEMSTRUCT> v;
  return v;
}
inline std::vector<MEASUREITEMSTRUCT>& Measures() {
  static std::vector<MEASUREITEMSTRUCT> v;
  return v;
}
inline std::vector<DELETEITEMSTRUCT>& Deletes() {
  static std::vector<DELETEITEMSTRUCT> v;
  return v;
}
// The height the parent answers to WM_MEASUREITEM (item -1 gets face_height).
inline UINT& MeasureHeight() {
  static UINT h = 18;
  return h;
}
inline UINT& FaceHeight() {
  static UINT h = 20;
  return h;
}
// When set, answers WM_MEASUREITEM's height in place of the two above.
inline std::function<UINT(const MEASUREITEMSTRUCT&)>& MeasureFor() {
  static std::function<UINT(const MEASUREITEMSTRUCT&)> f;
  return f;
}

// Called for each WM_COMMAND the parent gets, while it is sent.
inline std::function<void(int id, int code, HWND control)>& OnCommand() {
  static std::function<void(int, int, HWND)> f;
  return f;
}

inline LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && OnCommand()) OnCommand()(LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l));
  if (m == WM_DRAWITEM) Draws().push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
  if (m == WM_DELETEITEM) Deletes().push_back(*reinterpret_cast<DELETEITEMSTRUCT*>(l));
  if (m == WM_MEASUREITEM) {
    auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
    mi->itemHeight = MeasureFor()                            ? MeasureFor()(*mi)
                     : mi->itemID == static_cast<UINT>(-1) ? FaceHeight()
                                                           : MeasureHeight();
    Measures().push_back(*mi);
    LoggingProc(h, m, w, l);
    return TRUE;
  }
  return LoggingProc(h, m, w, l);
}

inline const char* ParentClass() {
  static const char* name = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ParentProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = "WinTestControlParent";
    wc.style = CS_GLOBALCLASS;
    RegisterClass(&wc);
    return "WinTestControlParent";
  }();
  return name;
}

class ControlTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OnCommand() = nullptr;
    MeasureFor() = nullptr;
    Draws().clear();
    Measures().clear();
    Deletes().clear();
    MeasureHeight() = 18;
    FaceHeight() = 20;
    parent_ = CreateWindowEx(0, ParentClass(), "parent", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                             nullptr, nullptr, nullptr);
    windows_.push_back(parent_);
    Log().clear();
  }
  HWND Control(const char* cls, DWORD style, int id, const char* text = "", RECT r = RECT{10, 10, 110, 34}) {
    HWND h = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, parent_, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
                            nullptr, nullptr);
    EXPECT_NE(h, nullptr) << cls;
    if (h) windows_.push_back(h);
    return h;
  }
  // The WM_COMMAND notifications the parent got since the last call.
  std::vector<Command> Commands() {
    std::vector<Command> out;
    for (const Logged& l : Log())
      if (l.window == parent_ && l.message == WM_COMMAND)
        out.push_back({LOWORD(l.wparam), static_cast<int>(HIWORD(l.wparam))});
    Log().clear();
    return out;
  }
  void TearDown() override {
    OnCommand() = nullptr;
    MeasureFor() = nullptr;
    WindowTest::TearDown();
  }
  // Delivers the queued input.
  static void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  // A mouse message at a point of the parent's client area, delivered.
  void Mouse(UINT message, POINT client) {
    ClientToScreen(parent_, &client);
    qv::win::MouseInput(message, client);
    Pump();
  }
  HWND parent_ = nullptr;
};

}  // namespace wintest
