// Scroll bars: range, page and position of controls and window bars, and
// what a dragged thumb tells the parent.
#include "control_fixture.h"

namespace {

class ScrollTest : public wintest::ControlTest {};

TEST_F(ScrollTest, InfoIsSetAtOnceAndThePositionKeptInRange) {
  HWND bar = Control("ScrollBar", SBS_HORZ, 3, "", RECT{0, 0, 200, 16});
  struct Target {
    HWND window;
    int which;
  };
  const Target targets[] = {{bar, SB_CTL}, {parent_, SB_VERT}, {parent_, SB_HORZ}};
  for (const Target& t : targets) {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
    EXPECT_EQ(SetScrollInfo(t.window, t.which, &si, TRUE), 90) << t.which;  // max - page + 1
    SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(t.window, t.which, &got));
    EXPECT_EQ(got.nMin, 0);
    EXPECT_EQ(got.nMax, 99);
    EXPECT_EQ(got.nPage, 10u);
    EXPECT_EQ(got.nPos, 90);
    EXPECT_EQ(SetScrollPos(t.window, t.which, 5, FALSE), 90);
    EXPECT_EQ(GetScrollPos(t.window, t.which), 5);
    EXPECT_TRUE(SetScrollRange(t.window, t.which, 10, 20, FALSE));
    int lo = 0, hi = 0;
    GetScrollRange(t.window, t.which, &lo, &hi);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 20);
    EXPECT_EQ(GetScrollPos(t.window, t.which), 10);
  }
  // The horizontal and vertical bars of a window are separate.
  SetScrollPos(parent_, SB_VERT, 12, FALSE);
  EXPECT_EQ(GetScrollPos(parent_, SB_HORZ), 10);
}

TEST_F(ScrollTest, ADraggedThumbTracksThenSetsThePosition) {
  HWND bar = Control("ScrollBar", SBS_VERT, 4, "", RECT{0, 0, 16, 200});
  SetScrollRange(bar, SB_CTL, 0, 50, FALSE);
  std::vector<int> tracked;
  qv::win::TrackScrollThumb(bar, {10, 20, 70});
  std::vector<std::pair<int, int>> codes;
  for (const auto& l : wintest::Log())
    if (l.window == parent_ && l.message == WM_VSCROLL) {
      EXPECT_EQ(reinterpret_cast<HWND>(l.lparam), bar);
      codes.push_back({LOWORD(l.wparam), HIWORD(l.wparam)});
    }
  EXPECT_EQ(codes, (std::vector<std::pair<int, int>>{
                       {SB_THUMBTRACK, 10}, {SB_THUMBTRACK, 20}, {SB_THUMBTRACK, 50}, {SB_THUMBPOSITION, 50},
                       {SB_ENDSCROLL, 0}}));
  // The parent decides the position.
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
}

TEST_F(ScrollTest, KeysOnTheControlScrollItsParent) {
  HWND bar = Control("ScrollBar", SBS_HORZ, 4, "", RECT{0, 0, 200, 16});
  SendMessage(bar, WM_KEYDOWN, VK_RIGHT, 1);
  SendMessage(bar, WM_KEYDOWN, VK_PRIOR, 1);
  std::vector<int> codes;
  for (const auto& l : wintest::Log())
    if (l.window == parent_ && l.message == WM_HSCROLL) codes.push_back(LOWORD(l.wparam));
  EXPECT_EQ(codes, (std::vector<int>{SB_LINERIGHT, SB_ENDSCROLL, SB_PAGELEFT, SB_ENDSCROLL}));
}

}  // namespace
