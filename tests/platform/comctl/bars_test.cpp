// Trackbars and progress bars: the values they start with, ranges and
// positions kept in range, and what keys, clicks and drags tell the parent.
#include "comctl_fixture.h"

namespace {

using comctltest::Scroll;

class BarsTest : public comctltest::ComctlTest {};

TEST_F(BarsTest, ATrackbarNeverSetReadsZero) {
  HWND t = Control(TRACKBAR_CLASS, 0, 124, "", RECT{10, 10, 210, 40});
  ShowWindow(t, SW_HIDE);
  EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(SendMessage(t, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessage(t, TBM_GETRANGEMAX, 0, 0), 100);
  EXPECT_EQ(SendMessage(t, TBM_GETPAGESIZE, 0, 0), 20);
  EXPECT_EQ(SendMessage(t, TBM_GETLINESIZE, 0, 0), 1);
}

TEST_F(BarsTest, TrackbarPositionsStayInTheRange) {
  HWND t = Control(TRACKBAR_CLASS, 0, 1103, "", RECT{10, 10, 210, 40});
  SendMessage(t, TBM_SETRANGE, TRUE, MAKELONG(16, 32));
  struct Case {
    LPARAM set;
    LRESULT want;
  };
  for (const Case& c : {Case{20, 20}, Case{5, 16}, Case{40, 32}, Case{-3, 16}, Case{32, 32}}) {
    SendMessage(t, TBM_SETPOS, TRUE, c.set);
    EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), c.want) << c.set;
  }
  EXPECT_TRUE(comctltest::Scrolls().empty());  // setting tells nobody
  // A range that shrinks takes the position with it.
  SendMessage(t, TBM_SETRANGEMAX, FALSE, 24);
  EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 24);
}

TEST_F(BarsTest, TrackbarKeysClicksAndDragsScrollTheParent) {
  HWND t = Control(TRACKBAR_CLASS, 0, 7, "", RECT{0, 0, 216, 30});
  SendMessage(t, TBM_SETPOS, TRUE, 50);
  struct Case {
    WPARAM key;
    int code;
    int want;
  };
  const Case keys[] = {{VK_RIGHT, TB_LINEDOWN, 51}, {VK_LEFT, TB_LINEUP, 50}, {VK_NEXT, TB_PAGEDOWN, 70},
                       {VK_PRIOR, TB_PAGEUP, 50},   {VK_END, TB_BOTTOM, 100}, {VK_HOME, TB_TOP, 0}};
  for (const Case& k : keys) {
    comctltest::Scrolls().clear();
    SendMessage(t, WM_KEYDOWN, k.key, 0);
    SendMessage(t, WM_KEYUP, k.key, 0);
    EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), k.want) << k.key;
    EXPECT_EQ(comctltest::Scrolls(), (std::vector<Scroll>{{WM_HSCROLL, k.code, 0}, {WM_HSCROLL, TB_ENDTRACK, 0}}));
  }
  // A click beside the thumb pages towards the click.
  RECT thumb;
  SendMessage(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  comctltest::Scrolls().clear();
  Mouse(WM_LBUTTONDOWN, POINT{thumb.right + 30, (thumb.top + thumb.bottom) / 2});
  Mouse(WM_LBUTTONUP, POINT{thumb.right + 30, (thumb.top + thumb.bottom) / 2});
  EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 20);
  EXPECT_EQ(comctltest::Scrolls(), (std::vector<Scroll>{{WM_HSCROLL, TB_PAGEDOWN, 0}, {WM_HSCROLL, TB_ENDTRACK, 0}}));
  // Dragging the thumb to the channel's middle: 200 pixels for 100 steps.
  SendMessage(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const int cx = (thumb.left + thumb.right) / 2, cy = (thumb.top + thumb.bottom) / 2;
  comctltest::Scrolls().clear();
  Mouse(WM_LBUTTONDOWN, POINT{cx, cy});
  Mouse(WM_MOUSEMOVE, POINT{108, cy});
  Mouse(WM_LBUTTONUP, POINT{108, cy});
  EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 50);
  EXPECT_EQ(comctltest::Scrolls(), (std::vector<Scroll>{{WM_HSCROLL, TB_THUMBTRACK, 50},
                                                        {WM_HSCROLL, TB_THUMBPOSITION, 50},
                                                        {WM_HSCROLL, TB_ENDTRACK, 0}}));
  // Bad pointers are ignored.
  SendMessage(t, TBM_GETTHUMBRECT, 0, 0);
  SendMessage(t, TBM_GETCHANNELRECT, 0, 0);
}

TEST_F(BarsTest, ProgressBarRangeStepAndPosition) {
  HWND p = Control(PROGRESS_CLASS, 0, 32807, "", RECT{0, 0, 195, 18});
  PBRANGE r{-1, -1};
  EXPECT_EQ(SendMessage(p, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r)), 0);
  EXPECT_EQ(r.iHigh, 100);
  EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), 0);
  struct Case {
    UINT message;
    WPARAM w;
    LRESULT old;
    LRESULT now;
  };
  const Case cases[] = {{PBM_SETPOS, 5, 0, 5},     {PBM_SETPOS, 150, 5, 100}, {PBM_DELTAPOS, static_cast<WPARAM>(-30), 100, 70},
                        {PBM_STEPIT, 0, 70, 80},   {PBM_STEPIT, 0, 80, 90},   {PBM_STEPIT, 0, 90, 100},
                        {PBM_STEPIT, 0, 100, 10},  {PBM_SETPOS, static_cast<WPARAM>(-4), 10, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessage(p, c.message, c.w, 0), c.old) << c.message << " " << c.w;
    EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), c.now);
  }
  EXPECT_EQ(SendMessage(p, PBM_SETRANGE, 0, MAKELPARAM(0, 10)), MAKELONG(0, 100));
  SendMessage(p, PBM_SETPOS, 20, 0);
  EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), 10);
  EXPECT_EQ(SendMessage(p, PBM_GETRANGE, FALSE, 0), 10);
}

TEST_F(BarsTest, AProgressBarPaintsItsShareInTheHighlightColour) {
  HWND p = Control(PROGRESS_CLASS, PBS_SMOOTH, 3, "", RECT{0, 0, 102, 10});
  SendMessage(p, PBM_SETPOS, 50, 0);
  UpdateWindow(p);
  int32_t w = 0;
  std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(p, &w);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y * w + x)]; };
  EXPECT_EQ(at(10, 5), 0x0A246Au);  // highlight
  EXPECT_EQ(at(49, 5), 0x0A246Au);
  EXPECT_EQ(at(60, 5), 0xD4D0C8u);  // button face
}

}  // namespace
