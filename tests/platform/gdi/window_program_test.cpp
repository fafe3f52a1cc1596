// End to end: a small program on platform/win windows, driven by posted
// mouse and key messages through its own GetMessage loop, painting on the
// windows' pixel buffers.
#include <gtest/gtest.h>

#include <vector>

#include "gdi/gdi.h"
#include "gdi/headless.h"
#include "win/message.h"
#include "win/metrics.h"
#include "win/ui.h"

namespace {

// The program: a frame with two pads.  A pad takes the focus and the
// capture on a left press, marks the points the pointer drags over (drawn
// in its WM_PAINT), and lets go on release; Tab moves the focus to the
// other pad, "q" ends the program.
struct Program {
  HWND frame = nullptr, pad = nullptr, other = nullptr;
  std::vector<POINT> marks;
  HWND capture_while_dragging = nullptr;
  int paints = 0;
};
Program* g_program = nullptr;

LRESULT PadProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Program& p = *g_program;
  const POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
  switch (m) {
    case WM_LBUTTONDOWN:
      SetFocus(h);
      SetCapture(h);
      p.marks.push_back(at);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_MOUSEMOVE:
      if ((w & MK_LBUTTON) && GetCapture() == h) {
        p.capture_while_dragging = GetCapture();
        SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
        p.marks.push_back(at);
        RECT r{at.x, at.y, at.x + 1, at.y + 1};
        InvalidateRect(h, &r, FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return 0;
    case WM_KEYDOWN:
      if (w == VK_TAB) SetFocus(h == p.pad ? p.other : p.pad);
      return 0;
    case WM_CHAR:
      if (w == 'q') PostQuitMessage(0);
      return 0;
    case WM_PAINT: {
      ++p.paints;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      for (const POINT& pt : p.marks) SetPixel(dc, pt.x, pt.y, RGB(200, 0, 0));
      EndPaint(h, &ps);
      return 0;
    }
    default: return DefWindowProc(h, m, w, l);
  }
}

void RegisterProgramClasses() {
  static const bool done = [] {
    WNDCLASSA frame{};
    frame.lpfnWndProc = DefWindowProc;
    frame.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    frame.lpszClassName = "ProgramFrame";
    RegisterClass(&frame);
    WNDCLASSA pad{};
    pad.lpfnWndProc = PadProc;
    pad.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    pad.hCursor = LoadCursor(nullptr, IDC_CROSS);
    pad.lpszClassName = "ProgramPad";
    RegisterClass(&pad);
    return true;
  }();
  (void)done;
}

uint32_t Px(HWND h, int x, int y) {
  int32_t w = 0;
  std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(h, &w);
  return px.at(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x));
}

}  // namespace

TEST(WindowProgramTest, PostedInputThroughItsOwnLoop) {
  RegisterProgramClasses();
  Program program;
  g_program = &program;
  program.frame = CreateWindowEx(0, "ProgramFrame", "Program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300,
                                 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(program.frame, nullptr);
  program.pad = CreateWindowEx(WS_EX_CLIENTEDGE, "ProgramPad", "", WS_CHILD | WS_VISIBLE, 10, 10, 120, 80,
                               program.frame, reinterpret_cast<HMENU>(1), nullptr, nullptr);
  program.other = CreateWindowEx(0, "ProgramPad", "", WS_CHILD | WS_VISIBLE, 150, 10, 100, 80, program.frame,
                                 reinterpret_cast<HMENU>(2), nullptr, nullptr);
  ASSERT_NE(program.other, nullptr);
  EXPECT_EQ(GetActiveWindow(), program.frame);
  EXPECT_EQ(GetFocus(), program.frame);

  // The pointer over the pad: WM_SETCURSOR gives the pad's class cursor.
  POINT over{20, 20};
  ClientToScreen(program.pad, &over);
  EXPECT_EQ(qv::win::MouseInput(WM_MOUSEMOVE, over), program.pad);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_CROSS));

  PostMessage(program.pad, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  PostMessage(program.pad, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 15));
  PostMessage(program.pad, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 20));
  PostMessage(program.pad, WM_LBUTTONUP, 0, MAKELPARAM(30, 20));
  PostMessage(program.pad, WM_KEYDOWN, VK_TAB, 1);
  // Once all is handled and painted, the user types "q".
  HWND other = program.other;
  auto old_idle = qv::win::SetIdleHandler([other] { PostMessage(other, WM_KEYDOWN, 'Q', 1); });
  MSG m;
  int loops = 0;
  while (GetMessage(&m, nullptr, 0, 0) > 0 && ++loops < 1000) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  qv::win::SetIdleHandler(old_idle);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_LT(loops, 1000);

  EXPECT_EQ(program.capture_while_dragging, program.pad);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetFocus(), program.other);  // Tab moved it
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
  EXPECT_GE(program.paints, 1);
  // The pad's client area (inside its edge): erased white, marks red.
  RECT cr;
  GetClientRect(program.pad, &cr);
  EXPECT_EQ(cr.right, 120 - 4);
  EXPECT_EQ(Px(program.pad, 10, 10), 0xC80000u);
  EXPECT_EQ(Px(program.pad, 20, 15), 0xC80000u);
  EXPECT_EQ(Px(program.pad, 30, 20), 0xC80000u);
  EXPECT_EQ(Px(program.pad, 50, 50), 0xFFFFFFu);
  // The frame was erased with the button face.
  EXPECT_EQ(Px(program.frame, 5, 5), 0xD4D0C8u);
  DestroyWindow(program.frame);
  EXPECT_FALSE(IsWindow(program.pad));
  g_program = nullptr;
  qv::win::ResetInput();
}
