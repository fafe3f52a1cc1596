// The core's capture through the peers: while a window has captured the
// pointer, the pointer's moves and clicks reach it even where the pointer is
// over no peer at all (Qt's mouse grab follows the capture), at the client
// point of the capture window; once the capture ends they do not.
#include "qt_fixture.h"

namespace {

using qttest::MouseNote;

std::vector<MouseNote>& Tracked() {
  static std::vector<MouseNote> v;
  return v;
}

// A window that records its pointer messages, as a tool's view does while
// it drags.
LRESULT CALLBACK TrackerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: Tracked().push_back({m, w, GET_X_LPARAM(l), GET_Y_LPARAM(l)}); return 0;
    default: return DefWindowProc(h, m, w, l);
  }
}

class PeerCapture : public qttest::PeerTest {};

TEST_F(PeerCapture, PointerOverNoPeerGoesToTheCaptureWindowWhileItHoldsIt) {
  const char* cls = qttest::TestClass("QtPeerTracker", TrackerProc, 0, nullptr,
                                      static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HWND tracker = CreateWindowEx(0, cls, "Tracker", WS_POPUP | WS_VISIBLE, 30, 30, 200, 150, nullptr, nullptr,
                                nullptr, nullptr);
  Keep(tracker);
  ASSERT_NE(W(tracker), nullptr);
  // A window of another program, for all the core knows: no peer of ours.
  QWidget elsewhere;
  elsewhere.setGeometry(400, 300, 120, 90);
  elsewhere.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
  ASSERT_EQ(qv::qt::PeerWindow(&elsewhere), nullptr);
  POINT origin{0, 0};
  ClientToScreen(tracker, &origin);
  const QPoint over(10, 20);
  const int x = 400 + over.x() - origin.x, y = 300 + over.y() - origin.y;

  SetCapture(tracker);
  Tracked().clear();
  QTest::mouseMove(elsewhere.windowHandle(), over);
  QTest::mouseClick(elsewhere.windowHandle(), Qt::LeftButton, {}, over);
  qv::qt::PumpMessages();
  std::vector<UINT> messages;
  for (const MouseNote& n : Tracked()) {
    messages.push_back(n.message);
    EXPECT_EQ(n.x, x);
    EXPECT_EQ(n.y, y);
  }
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_NE(std::find(messages.begin(), messages.end(), WM_LBUTTONDOWN), messages.end());
  EXPECT_EQ(messages.back(), static_cast<UINT>(WM_LBUTTONUP));

  // Capture ended: the other window has its pointer back.
  ReleaseCapture();
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  Tracked().clear();
  QTest::mouseMove(elsewhere.windowHandle(), over + QPoint(5, 5));
  QTest::mouseClick(elsewhere.windowHandle(), Qt::LeftButton, {}, over + QPoint(5, 5));
  qv::qt::PumpMessages();
  EXPECT_TRUE(Tracked().empty());

  // Captured by a window not shown: its shown parent's widget takes the
  // pointer for it.
  HWND hidden = CreateWindowEx(0, cls, "", WS_CHILD, 0, 0, 20, 20, tracker, nullptr, nullptr, nullptr);
  SetCapture(hidden);
  EXPECT_EQ(QWidget::mouseGrabber(), W(tracker));
  ReleaseCapture();
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

}  // namespace
