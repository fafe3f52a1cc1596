// Every control message of every class with null and zeroed structures and
// with indexes that do not exist: nothing crashes, and the controls still
// paint afterwards (bogus image lists and handles are refused when used).
#include <cstring>

#include "comctl_fixture.h"

namespace {

class HostileTest : public comctltest::ComctlTest {};

TEST_F(HostileTest, MessagesWithBadParametersAreSurvived) {
  struct Target {
    const char* cls;
    DWORD style;
  };
  const Target targets[] = {{UPDOWN_CLASS, UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT},
                            {TRACKBAR_CLASS, TBS_AUTOTICKS},
                            {PROGRESS_CLASS, 0},
                            {WC_TABCONTROL, 0},
                            {STATUSCLASSNAME, SBARS_SIZEGRIP},
                            {TOOLBARCLASSNAME, TBSTYLE_TOOLTIPS},
                            {TOOLTIPS_CLASS, 0},
                            {WC_TREEVIEW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT},
                            {WC_LISTVIEW, LVS_REPORT},
                            {WC_LISTVIEW, LVS_ICON},
                            {WC_HEADER, HDS_BUTTONS}};
  struct Range {
    UINT first, count;
  };
  const Range ranges[] = {{WM_USER, 120}, {TCM_FIRST, 64}, {TV_FIRST, 40}, {LVM_FIRST, 70}, {HDM_FIRST, 20},
                          {CCM_FIRST, 10}};
  alignas(16) static uint8_t buffer[1024];
  for (const Target& t : targets) {
    HWND h = Control(t.cls, t.style, 77, "", RECT{0, 0, 200, 120});
    ASSERT_NE(h, nullptr) << t.cls;
    for (const Range& r : ranges)
      for (UINT m = r.first; m < r.first + r.count; ++m)
        for (WPARAM w : {WPARAM{0}, WPARAM{1}, WPARAM{7}, static_cast<WPARAM>(-1)})
          for (bool with_buffer : {false, true}) {
            // wParam is a pointer for this one message; counts in wParam
            // stay within the 1024 bytes given.
            if (std::strcmp(t.cls, UPDOWN_CLASS) == 0 && m == UDM_GETRANGE32 && w) continue;
            // wParam is a module handle (a pointer) for this one.
            if (std::strcmp(t.cls, TOOLBARCLASSNAME) == 0 && m == TB_ADDSTRINGA && w) continue;
            std::memset(buffer, 0, sizeof buffer);
            SendMessage(h, m, w, with_buffer ? reinterpret_cast<LPARAM>(buffer) : 0);
            ASSERT_TRUE(IsWindow(h)) << t.cls << " " << m;
          }
    // Bogus image lists and fonts are refused when painting.
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    for (int x : {5, 50, 150})
      for (int y : {5, 30, 100}) {
        SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessage(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 7, y));
        SendMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(x + 7, y));
      }
    for (WPARAM key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_PRIOR, VK_NEXT}) {
      SendMessage(h, WM_KEYDOWN, key, 0);
      SendMessage(h, WM_KEYUP, key, 0);
    }
    UpdateWindow(h);
    DestroyWindow(h);
  }
}

// Page and line sizes of any value, from the ends of the range: the
// steps of the keys and of a click beside the thumb stop at the range's
// ends instead of overflowing.
TEST_F(HostileTest, TrackbarStepsOfAnySizeStopAtTheEnds) {
  HWND h = Control(TRACKBAR_CLASS, 0, 78, "", RECT{0, 0, 200, 40});
  ASSERT_NE(h, nullptr);
  SendMessage(h, TBM_SETRANGEMIN, FALSE, INT32_MIN + 1);
  SendMessage(h, TBM_SETRANGEMAX, FALSE, INT32_MAX - 1);
  SendMessage(h, TBM_SETPAGESIZE, 0, INT32_MAX);
  SendMessage(h, TBM_SETLINESIZE, 0, INT32_MAX);
  for (UINT key : {VK_NEXT, VK_RIGHT}) {
    SendMessage(h, TBM_SETPOS, TRUE, INT32_MAX - 2);
    SendMessage(h, WM_KEYDOWN, key, 0);
    EXPECT_EQ(SendMessage(h, TBM_GETPOS, 0, 0), INT32_MAX - 1) << key;
  }
  for (UINT key : {VK_PRIOR, VK_LEFT}) {
    SendMessage(h, TBM_SETPOS, TRUE, INT32_MIN + 2);
    SendMessage(h, WM_KEYDOWN, key, 0);
    EXPECT_EQ(SendMessage(h, TBM_GETPOS, 0, 0), INT32_MIN + 1) << key;
  }
  SendMessage(h, TBM_SETPOS, TRUE, INT32_MIN + 2);
  SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(195, 20));  // beyond the thumb
  SendMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(195, 20));
  EXPECT_GT(SendMessage(h, TBM_GETPOS, 0, 0), INT32_MIN + 2);
  DestroyWindow(h);
}

}  // namespace
