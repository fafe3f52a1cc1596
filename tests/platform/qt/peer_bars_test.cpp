// A toolbar through its painted peer: a click on a button reaches the
// parent as WM_COMMAND, and resting the pointer on it shows the core's
// tooltip window (its text asked of the parent) as a window of its own.
#include "comctl/toolbar.h"
#include "qt_fixture.h"

namespace {

std::vector<UINT>& Commands() {
  static std::vector<UINT> v;
  return v;
}

LRESULT CALLBACK BarParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) Commands().push_back(LOWORD(w));
  if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TTN_NEEDTEXT) {
    auto* di = reinterpret_cast<NMTTDISPINFOA*>(l);
    std::snprintf(di->szText, sizeof di->szText, "Zoom in");
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

class PeerBars : public qttest::PeerTest {};

TEST_F(PeerBars, ToolbarButtonClickedAndItsTooltipShown) {
  const char* cls = qttest::TestClass("QtPeerBarParent", BarParentProc);
  HWND frame = CreateWindowEx(0, cls, "Bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 120, nullptr, nullptr,
                              nullptr, nullptr);
  Keep(frame);
  Commands().clear();
  HWND bar = CreateWindowEx(0, TOOLBARCLASSNAME, "", WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS, 0, 0, 300, 26, frame,
                            reinterpret_cast<HMENU>(17830), nullptr, nullptr);
  SendMessage(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  const TBBUTTON buttons[] = {{0, 32778, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0}};
  ASSERT_TRUE(SendMessage(bar, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(buttons)));
  RECT r;
  ASSERT_TRUE(SendMessage(bar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
  const QPoint on = At(bar, r.left + 4, r.top + 4);
  Click(bar, on);
  EXPECT_EQ(Commands(), std::vector<UINT>{32778});
  HWND tip = reinterpret_cast<HWND>(SendMessage(bar, TB_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tip, nullptr);
  QTest::mouseMove(W(bar), on + QPoint(1, 1));
  for (int i = 0; i < 40 && !IsWindowVisible(tip); ++i) QTest::qWait(25);
  ASSERT_TRUE(IsWindowVisible(tip));
  ASSERT_NE(W(tip), nullptr);
  EXPECT_TRUE(W(tip)->isWindow());
  EXPECT_TRUE(W(tip)->isVisible());
  char text[32] = {};
  GetWindowText(tip, text, sizeof text);
  EXPECT_STREQ(text, "Zoom in");
  // The tip takes no activation from the frame.
  QCoreApplication::processEvents();
  EXPECT_EQ(GetActiveWindow(), frame);
}

}  // namespace
