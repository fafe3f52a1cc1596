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

namespace {

class ScrollMouseTest : public wintest::ControlTest {
 protected:
  std::vector<std::pair<int, int>> Codes() {
    std::vector<std::pair<int, int>> out;
    for (const auto& l : wintest::Log())
      if (l.window == parent_ && (l.message == WM_HSCROLL || l.message == WM_VSCROLL))
        out.push_back({LOWORD(l.wparam), HIWORD(l.wparam)});
    wintest::Log().clear();
    return out;
  }
};

}  // namespace

TEST_F(ScrollMouseTest, PressesOnThePartsSendTheirCodes) {
  // 200 by 16: arrows 16 wide, a track of 168, a page of 10 in 0..99: a
  // thumb of 16 at the position's share of the rest.
  HWND bar = Control("ScrollBar", SBS_HORZ, 3, "", RECT{0, 0, 200, 16});
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 45, 0};
  SetScrollInfo(bar, SB_CTL, &si, FALSE);
  RECT r{0, 0, 200, 16};
  const qv::win::ScrollBarParts parts = qv::win::ScrollBarLayout(r, false, si);
  EXPECT_EQ(parts.up.right, 16);
  EXPECT_EQ(parts.down.left, 184);
  EXPECT_EQ(parts.thumb.right - parts.thumb.left, 16);
  EXPECT_EQ(parts.thumb.left, 16 + (168 - 16) * 45 / 90);
  struct Case {
    int x;
    int code;
  } cases[] = {{5, SB_LINELEFT}, {195, SB_LINERIGHT}, {30, SB_PAGELEFT}, {170, SB_PAGERIGHT}};
  Codes();
  for (const Case& c : cases) {
    Mouse(WM_LBUTTONDOWN, POINT{c.x, 8});
    Mouse(WM_LBUTTONUP, POINT{c.x, 8});
    EXPECT_EQ(Codes(), (std::vector<std::pair<int, int>>{{c.code, 0}, {SB_ENDSCROLL, 0}})) << c.x;
    EXPECT_EQ(qv::win::ScrollBarHit(r, false, si, POINT{c.x, 8}), c.code);
  }
  EXPECT_EQ(qv::win::ScrollBarHit(r, false, si, POINT{parts.thumb.left + 2, 8}), SB_THUMBTRACK);
  EXPECT_EQ(qv::win::ScrollBarHit(r, false, si, POINT{250, 8}), -1);
}

TEST_F(ScrollMouseTest, TheThumbDraggedByThePointerTracks) {
  HWND bar = Control("ScrollBar", SBS_VERT, 4, "", RECT{0, 0, 16, 200});
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  SetScrollInfo(bar, SB_CTL, &si, FALSE);
  // The thumb (16 high) starts at the top of the track (y 16); each pixel
  // of the remaining 152 is 90/152 of a position.
  Codes();
  Mouse(WM_LBUTTONDOWN, POINT{8, 20});
  EXPECT_EQ(GetCapture(), bar);
  Mouse(WM_MOUSEMOVE, POINT{8, 96});   // 76 pixels down: half way
  Mouse(WM_MOUSEMOVE, POINT{8, 400});  // past the end: the last position
  SCROLLINFO got{sizeof got, SIF_TRACKPOS, 0, 0, 0, 0, 0};
  GetScrollInfo(bar, SB_CTL, &got);
  EXPECT_EQ(got.nTrackPos, 90);
  Mouse(WM_LBUTTONUP, POINT{8, 400});
  EXPECT_EQ(Codes(), (std::vector<std::pair<int, int>>{
                         {SB_THUMBTRACK, 45}, {SB_THUMBTRACK, 90}, {SB_THUMBPOSITION, 90}, {SB_ENDSCROLL, 0}}));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);  // the parent decides
}

TEST_F(ScrollMouseTest, AHeldArrowOrTrackRepeatsWhileThePointerStaysOnIt) {
  wintest::Clock clock;
  // 200 by 16 as above: the right arrow from x 184, the thumb at 16 + 152 * pos / 90.
  HWND bar = Control("ScrollBar", SBS_HORZ, 3, "", RECT{0, 0, 200, 16});
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  SetScrollInfo(bar, SB_CTL, &si, FALSE);
  using Codes_t = std::vector<std::pair<int, int>>;
  auto after = [&](DWORD ms) {
    clock.now += ms;
    Pump();
    return Codes();
  };
  Codes();
  Mouse(WM_LBUTTONDOWN, POINT{195, 8});
  EXPECT_EQ(Codes(), (Codes_t{{SB_LINERIGHT, 0}}));
  EXPECT_EQ(after(199), Codes_t{});
  EXPECT_EQ(after(1), (Codes_t{{SB_LINERIGHT, 0}}));  // the first repeat
  EXPECT_EQ(after(49), Codes_t{});
  EXPECT_EQ(after(1), (Codes_t{{SB_LINERIGHT, 0}}));  // then at the shorter interval
  // Off the arrow: no repeats; back on it: they go on.
  Mouse(WM_MOUSEMOVE, POINT{100, 8});
  EXPECT_EQ(after(50), Codes_t{});
  EXPECT_EQ(after(50), Codes_t{});
  Mouse(WM_MOUSEMOVE, POINT{190, 8});
  EXPECT_EQ(after(50), (Codes_t{{SB_LINERIGHT, 0}}));
  Mouse(WM_LBUTTONUP, POINT{190, 8});
  EXPECT_EQ(Codes(), (Codes_t{{SB_ENDSCROLL, 0}}));
  EXPECT_EQ(after(1000), Codes_t{});
  // The track pages until the thumb comes under the pointer.
  Mouse(WM_LBUTTONDOWN, POINT{120, 8});
  EXPECT_EQ(Codes(), (Codes_t{{SB_PAGERIGHT, 0}}));
  SetScrollPos(bar, SB_CTL, 40, FALSE);  // the parent scrolled: thumb at 83..99
  EXPECT_EQ(after(200), (Codes_t{{SB_PAGERIGHT, 0}}));
  SetScrollPos(bar, SB_CTL, 60, FALSE);  // thumb at 117..133, under the pointer
  EXPECT_EQ(after(50), Codes_t{});
  EXPECT_EQ(after(50), Codes_t{});
  Mouse(WM_LBUTTONUP, POINT{120, 8});
  EXPECT_EQ(Codes(), (Codes_t{{SB_ENDSCROLL, 0}}));
  EXPECT_EQ(after(1000), Codes_t{});
}

// A window's own scroll bars, pressed by the pointer, work as the control's
// parts do: the window itself is told (WM_VSCROLL/WM_HSCROLL without a
// control), the press never reaches it as a client click, a dragged thumb
// tracks, and a held arrow repeats without the window seeing a timer.
TEST_F(ScrollMouseTest, AWindowsOwnBarsWorkLikeTheControl) {
  wintest::Clock clock;
  // Its client area 200 by 200 at (20, 20) of the parent: the vertical bar
  // at x 220..236, the horizontal one at y 220..236, each with 16-pixel
  // arrows and a 16-pixel thumb at 16 + 152 * pos / 90.
  HWND win = CreateWindowEx(0, wintest::ParentClass(), "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 20, 20,
                            216, 216, parent_, nullptr, nullptr, nullptr);
  ASSERT_NE(win, nullptr);
  RECT client;
  GetClientRect(win, &client);
  ASSERT_EQ(client.right, 200);
  ASSERT_EQ(client.bottom, 200);
  for (int which : {SB_VERT, SB_HORZ}) {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(win, which, &si, FALSE);
  }
  using Codes_t = std::vector<std::pair<UINT, int>>;
  std::vector<UINT> clicks;
  auto codes = [&] {
    Codes_t out;
    for (const auto& l : wintest::Log()) {
      if (l.window != win) continue;
      if (l.message == WM_VSCROLL || l.message == WM_HSCROLL) {
        EXPECT_EQ(l.lparam, 0);
        out.push_back({l.message, LOWORD(l.wparam) | (HIWORD(l.wparam) << 8)});
      }
      if (l.message == WM_LBUTTONDOWN || l.message == WM_LBUTTONUP || l.message == WM_TIMER)
        clicks.push_back(l.message);
    }
    wintest::Log().clear();
    return out;
  };
  const struct {
    POINT at;
    UINT message;
    int code;
  } parts[] = {{{228, 25}, WM_VSCROLL, SB_LINEUP},     {{228, 215}, WM_VSCROLL, SB_LINEDOWN},
               {{228, 120}, WM_VSCROLL, SB_PAGEDOWN},  {{25, 228}, WM_HSCROLL, SB_LINELEFT},
               {{215, 228}, WM_HSCROLL, SB_LINERIGHT}, {{120, 228}, WM_HSCROLL, SB_PAGERIGHT}};
  codes();
  for (const auto& p : parts) {
    Mouse(WM_LBUTTONDOWN, p.at);
    EXPECT_EQ(GetCapture(), win);
    Mouse(WM_LBUTTONUP, p.at);
    EXPECT_EQ(codes(), (Codes_t{{p.message, p.code}, {p.message, SB_ENDSCROLL}})) << p.at.x << "," << p.at.y;
    EXPECT_EQ(GetCapture(), nullptr);
  }
  // The vertical thumb (y 36..52 in the parent) dragged half way down.
  Mouse(WM_LBUTTONDOWN, POINT{228, 40});
  Mouse(WM_MOUSEMOVE, POINT{228, 116});
  SCROLLINFO got{sizeof got, SIF_TRACKPOS, 0, 0, 0, 0, 0};
  GetScrollInfo(win, SB_VERT, &got);
  EXPECT_EQ(got.nTrackPos, 45);
  Mouse(WM_LBUTTONUP, POINT{228, 116});
  EXPECT_EQ(codes(), (Codes_t{{WM_VSCROLL, SB_THUMBTRACK | (45 << 8)},
                              {WM_VSCROLL, SB_THUMBPOSITION | (45 << 8)},
                              {WM_VSCROLL, SB_ENDSCROLL}}));
  EXPECT_EQ(GetScrollPos(win, SB_VERT), 0);  // the window decides
  // A held arrow repeats.
  Mouse(WM_LBUTTONDOWN, POINT{228, 215});
  clock.now += 200;
  Pump();
  clock.now += 50;
  Pump();
  Mouse(WM_LBUTTONUP, POINT{228, 215});
  EXPECT_EQ(codes(), (Codes_t{{WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_LINEDOWN},
                              {WM_VSCROLL, SB_ENDSCROLL}}));
  clock.now += 1000;
  Pump();
  EXPECT_EQ(codes(), Codes_t{});
  // A press that loses the pointer stops repeating.
  Mouse(WM_LBUTTONDOWN, POINT{228, 215});
  SetCapture(parent_);
  clock.now += 1000;
  Pump();
  clock.now += 1000;
  Pump();
  EXPECT_EQ(codes(), (Codes_t{{WM_VSCROLL, SB_LINEDOWN}}));
  ReleaseCapture();
  EXPECT_TRUE(clicks.empty());
  // The client area still takes clicks as before.
  Mouse(WM_LBUTTONDOWN, POINT{100, 100});
  Mouse(WM_LBUTTONUP, POINT{100, 100});
  codes();
  EXPECT_EQ(clicks, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  DestroyWindow(win);
}
