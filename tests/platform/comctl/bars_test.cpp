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
  // The default page is a fifth of the default range: 100 / 5 = 20. The key and click test below
  // relies on the same page size.
  EXPECT_EQ(SendMessage(t, TBM_GETPAGESIZE, 0, 0), 20);
  EXPECT_EQ(SendMessage(t, TBM_GETLINESIZE, 0, 0), 1);
}

TEST_F(BarsTest, TrackbarPositionsStayInTheRange) {
  HWND t = Control(TRACKBAR_CLASS, 0, 1103, "", RECT{10, 10, 210, 40});
  // The low word is the minimum and the high word the maximum, so the range is 16 to 32.
  SendMessage(t, TBM_SETRANGE, TRUE, MAKELONG(16, 32));
  struct Case {
    LPARAM set;
    LRESULT want;
  };
  // Values outside the range land on the nearer end: 5 gives 16 and 40 gives 32. The -3 shows that
  // the position is read as signed, since as a large unsigned number it would end at 32. The last
  // case leaves the position at 32 for the check after the loop.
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
  // The width of 216 matters to the drag below: position 0 lies at x = 8 and position 100 at x =
  // 208, which puts the middle at 108.
  HWND t = Control(TRACKBAR_CLASS, 0, 7, "", RECT{0, 0, 216, 30});
  SendMessage(t, TBM_SETPOS, TRUE, 50);
  struct Case {
    WPARAM key;
    int code;
    int want;
  };
  // The rows depend on their order, each starting where the one before ended: 50, 51, 50, 70, 50,
  // 100, 0. The last one leaves the thumb at 0 for the click that follows.
  const Case keys[] = {{VK_RIGHT, TB_LINEDOWN, 51}, {VK_LEFT, TB_LINEUP, 50}, {VK_NEXT, TB_PAGEDOWN, 70},
                       {VK_PRIOR, TB_PAGEUP, 50},   {VK_END, TB_BOTTOM, 100}, {VK_HOME, TB_TOP, 0}};
  for (const Case& k : keys) {
    comctltest::Scrolls().clear();
    SendMessage(t, WM_KEYDOWN, k.key, 0);
    SendMessage(t, WM_KEYUP, k.key, 0);
    EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), k.want) << k.key;
    // The key press sends its own code and the release sends TB_ENDTRACK. Both carry 0 as
    // position; only the two thumb codes in the drag below carry the real one.
    EXPECT_EQ(comctltest::Scrolls(), (std::vector<Scroll>{{WM_HSCROLL, k.code, 0}, {WM_HSCROLL, TB_ENDTRACK, 0}}));
  }
  // A click beside the thumb pages towards the click.
  RECT thumb;
  SendMessage(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  comctltest::Scrolls().clear();
  // The thumb is at 0 after VK_HOME, so a click 30 pixels to its right pages up the range once,
  // from 0 to 20.
  Mouse(WM_LBUTTONDOWN, POINT{thumb.right + 30, (thumb.top + thumb.bottom) / 2});
  Mouse(WM_LBUTTONUP, POINT{thumb.right + 30, (thumb.top + thumb.bottom) / 2});
  EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 20);
  EXPECT_EQ(comctltest::Scrolls(), (std::vector<Scroll>{{WM_HSCROLL, TB_PAGEDOWN, 0}, {WM_HSCROLL, TB_ENDTRACK, 0}}));
  // Dragging the thumb to the channel's middle: 200 pixels for 100 steps.
  SendMessage(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // The rectangle was read again because the click moved the thumb. Grabbing it at its centre
  // keeps the grab offset out of the result.
  const int cx = (thumb.left + thumb.right) / 2, cy = (thumb.top + thumb.bottom) / 2;
  comctltest::Scrolls().clear();
  Mouse(WM_LBUTTONDOWN, POINT{cx, cy});
  // x = 108 is 100 pixels into the 200 pixel travel, so the position is 100 * 100 / 200 = 50.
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
  // The -1 values make it visible that the control filled the structure in. With TRUE the message
  // returns the low limit, with FALSE the high one.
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
  // Each message returns the position it replaces, so a row's old value is the now value of the
  // row above. PBM_SETPOS stops at the limits (150 gives 100, -4 gives 0), while PBM_STEPIT, with
  // its default step of 10, reaches 100 and then wraps round to 10.
  const Case cases[] = {{PBM_SETPOS, 5, 0, 5},     {PBM_SETPOS, 150, 5, 100}, {PBM_DELTAPOS, static_cast<WPARAM>(-30), 100, 70},
                        {PBM_STEPIT, 0, 70, 80},   {PBM_STEPIT, 0, 80, 90},   {PBM_STEPIT, 0, 90, 100},
                        {PBM_STEPIT, 0, 100, 10},  {PBM_SETPOS, static_cast<WPARAM>(-4), 10, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessage(p, c.message, c.w, 0), c.old) << c.message << " " << c.w;
    EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), c.now);
  }
  // The answer is the previous range, low limit in the low word. With the new limit of 10, the
  // position 20 set next is kept as 10.
  EXPECT_EQ(SendMessage(p, PBM_SETRANGE, 0, MAKELPARAM(0, 10)), MAKELONG(0, 100));
  SendMessage(p, PBM_SETPOS, 20, 0);
  EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), 10);
  EXPECT_EQ(SendMessage(p, PBM_GETRANGE, FALSE, 0), 10);
}

TEST_F(BarsTest, AProgressBarPaintsItsShareInTheHighlightColour) {
  // PBS_SMOOTH asks for an unbroken bar, so no gap between blocks can fall on a sampled pixel. At
  // 50 of 100 the fill ends near the middle of the 102 pixels: x = 49 is still inside it and x =
  // 60 is past it.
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

namespace {

// The columns of a horizontal trackbar painted in the text colour on one
// row: where its ticks are.
std::vector<int> TickColumns(HWND t, int row) {
  // Carries out any pending repaint first; otherwise the copied pixels could show the ticks from
  // before the last change.
  UpdateWindow(t);
  int32_t w = 0;
  std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(t, &w);
  std::vector<int> out;
  // Scanning from left to right returns the columns in ascending order, so the middle one of three
  // ticks is at index 1.
  for (int x = 0; x < w; ++x)
    if (px[static_cast<size_t>(row * w + x)] == (GetSysColor(COLOR_BTNTEXT) & 0xFFFFFF)) out.push_back(x);
  return out;
}

TEST_F(BarsTest, TrackbarTicksAutomaticSetClearedAndOnEitherSide) {
  HWND t = Control(TRACKBAR_CLASS, TBS_AUTOTICKS, 9, "", RECT{0, 0, 216, 40});
  SendMessage(t, TBM_SETRANGE, TRUE, MAKELONG(0, 10));
  RECT thumb{};
  SendMessage(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // A row through the ticks under the thumb. It holds only while the thumb stays where it is now;
  // the TBS_BOTH and TBS_TOP checks work out their rows anew.
  const int below = thumb.bottom + 3;
  auto above = [&] {  // the middle row of ticks before the channel, once they are there
    RECT th{};
    SendMessage(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&th));
    return th.top - 4;
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    LRESULT count;            // TBM_GETNUMTICS
    std::vector<int> inner;   // TBM_GETTIC of each index
  };
  // The cases build on each other, so their order matters. The count includes the ticks at both
  // ends, which TBM_GETTIC leaves out: a frequency of 5 over 0 to 10 gives 0, 5 and 10, so the
  // count is 3 and the inner list is {5}. Setting 3 makes it 4, and clearing removes that tick but
  // keeps the automatic ones.
  const Case cases[] = {
      {"every step", [] {}, 11, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"every fifth", [&] { SendMessage(t, TBM_SETTICFREQ, 5, 0); }, 3, {5}},
      {"set ones join", [&] {
         EXPECT_TRUE(SendMessage(t, TBM_SETTIC, 0, 3));
         EXPECT_TRUE(SendMessage(t, TBM_SETTIC, 0, 5));  // already there: counted once
         EXPECT_FALSE(SendMessage(t, TBM_SETTIC, 0, 11));  // outside the range
       }, 4, {3, 5}},
      {"cleared", [&] { SendMessage(t, TBM_CLEARTICS, TRUE, 0); }, 3, {5}},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(SendMessage(t, TBM_GETNUMTICS, 0, 0), c.count) << c.what;
    std::vector<int> got;
    // -1 marks the first index past the inner ticks and ends the walk.
    for (WPARAM i = 0; SendMessage(t, TBM_GETTIC, i, 0) != -1; ++i)
      got.push_back(static_cast<int>(SendMessage(t, TBM_GETTIC, i, 0)));
    EXPECT_EQ(got, c.inner) << c.what;
    const auto* p = reinterpret_cast<const DWORD*>(SendMessage(t, TBM_GETPTICS, 0, 0));
    ASSERT_TRUE(p) << c.what;
    for (size_t i = 0; i < c.inner.size(); ++i) EXPECT_EQ(p[i], static_cast<DWORD>(c.inner[i])) << c.what;
  }
  // Painted where TBM_GETTICPOS says, below the channel only.
  std::vector<int> want{static_cast<int>(SendMessage(t, TBM_GETTICPOS, 0, 0))};
  EXPECT_EQ(SendMessage(t, TBM_GETTICPOS, 1, 0), -1);
  RECT channel{};
  SendMessage(t, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  const std::vector<int> painted = TickColumns(t, below);
  // Three columns for the ticks 0, 5 and 10. The middle one must be where TBM_GETTICPOS puts inner
  // tick 0.
  ASSERT_EQ(painted.size(), 3u);
  EXPECT_EQ(painted[1], want[0]);
  EXPECT_EQ(thumb.top, 2);  // no room taken above
  // TBS_BOTH: above as well; TBS_TOP: above only; TBS_NOTICKS: none.
  SetWindowLong(t, GWL_STYLE, static_cast<LONG>(GetWindowLong(t, GWL_STYLE) | TBS_BOTH));
  // Changing the style bits alone need not repaint the control. Invalidating it lets the
  // UpdateWindow in TickColumns draw the new look.
  InvalidateRect(t, nullptr, TRUE);
  // Row 3 means the thumb's top is now at 7, five pixels lower than the 2 checked above, which
  // makes room for the upper ticks.
  EXPECT_EQ(above(), 3);
  EXPECT_EQ(TickColumns(t, above()), painted);
  // The row is 3 + 5 + 20 + 3 = 31, under the lowered thumb.
  EXPECT_EQ(TickColumns(t, above() + 5 + 20 + 3), painted);  // and below, after the thumb moved down
  // TBS_BOTH is taken out before TBS_TOP goes in; left set, it would still ask for ticks on both
  // sides.
  SetWindowLong(t, GWL_STYLE, static_cast<LONG>((GetWindowLong(t, GWL_STYLE) & ~TBS_BOTH) | TBS_TOP));
  InvalidateRect(t, nullptr, TRUE);
  EXPECT_EQ(TickColumns(t, above()), painted);
  EXPECT_TRUE(TickColumns(t, above() + 5 + 20 + 3).empty());
  SetWindowLong(t, GWL_STYLE, static_cast<LONG>(GetWindowLong(t, GWL_STYLE) | TBS_NOTICKS));
  // With TBS_NOTICKS even the two end ticks drop out of the count, though the range is unchanged.
  EXPECT_EQ(SendMessage(t, TBM_GETNUMTICS, 0, 0), 0);
  EXPECT_EQ(SendMessage(t, TBM_GETTIC, 0, 0), -1);
}

}  // namespace
