// The two loops as one: with only Qt's loop running, the core's posted
// messages and timers arrive; a program's own GetMessage loop runs Qt's
// loop while it waits, so a click on screen reaches it and WM_QUIT ends it.
#include "qt_fixture.h"

namespace {

std::vector<UINT>& Got() {
  static std::vector<UINT> v;
  return v;
}

LRESULT CALLBACK LoopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_TIMER || m == WM_APP + 1 || m == WM_LBUTTONDOWN) {
    Got().push_back(m);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

class PeerLoop : public qttest::PeerTest {
 protected:
  HWND MakeWindow() {
    const char* cls = qttest::TestClass("QtPeerLoop", LoopProc);
    HWND h = CreateWindowEx(0, cls, "Loop", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr,
                            nullptr, nullptr);
    Keep(h);
    Got().clear();
    return h;
  }
  static size_t Count(UINT m) { return static_cast<size_t>(std::count(Got().begin(), Got().end(), m)); }
};

TEST_F(PeerLoop, PostedMessagesAndTimersRunFromQtsLoop) {
  HWND h = MakeWindow();
  PostMessage(h, WM_APP + 1, 0, 0);
  EXPECT_EQ(Count(WM_APP + 1), 0u);  // posted: not before a loop runs
  SetTimer(h, 7, 20, nullptr);
  QTest::qWait(150);
  KillTimer(h, 7);
  EXPECT_EQ(Count(WM_APP + 1), 1u);
  EXPECT_GE(Count(WM_TIMER), 2u);
}

TEST_F(PeerLoop, ProgramsOwnLoopRunsQtsAndEndsOnQuit) {
  HWND h = MakeWindow();
  QTimer::singleShot(0, [h] { QTest::mouseClick(W(h), Qt::LeftButton, {}, QPoint(20, 20)); });
  QTimer::singleShot(40, [] { PostQuitMessage(3); });
  MSG m;
  int dispatched = 0;
  while (GetMessage(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessage(&m);
    ++dispatched;
  }
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_EQ(Count(WM_LBUTTONDOWN), 1u);
  EXPECT_GT(dispatched, 0);
}

}  // namespace
