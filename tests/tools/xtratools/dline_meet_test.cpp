// The double-line T-meet and X-meet of XTRATOOLS40: cut lines along the
// other's near wall, gaps with and without Cleanup, plain lines, the local
// menu's states and answers, the undo title and the refusal.
#include <algorithm>
#include <cmath>

#include "dline_meet.h"
#include "xtra_fixture.h"

namespace xtratest {
namespace {

constexpr int32_t kTMeet = 4, kXMeet = 5;

class DLineMeetTest : public XtraTest {
 protected:
  void SetUp() override {
    XtraTest::SetUp();
    if (!DLineKind()) GTEST_SKIP() << "no double-line kind";
  }
  void Start(int32_t tool, bool cleanup = true) {
    Begin(tool);
    if (!cleanup) Menu(3);
    Clear();
  }
  int32_t Menu(int32_t position) {
    return plugin.Get<int32_t (*)(void*, int32_t, int32_t, void*)>("EDDonLocalMenu")(host->dragger, position, 0,
                                                                                     nullptr);
  }
  std::vector<int32_t> States() {
    std::vector<int32_t> out;
    auto first = plugin.Get<int32_t (*)(void*)>("EDDgetfirstLMIDS");
    auto next = plugin.Get<int32_t (*)(void*)>("EDDgetnextLMIDS");
    for (int32_t item = first(host->dragger); item; item = next(host->dragger)) out.push_back(item >> 16);
    return out;
  }
  int32_t Gaps(GraphicRecord* g) {
    int32_t n = 0;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, -1); c; c = GraphicNext(g, &it, 0, -1)) {
      char info[8] = "";
      GraphicGetInfoString(c, info, sizeof info, nullptr);
      n += std::string(info) == "Gap";
    }
    return n;
  }
  int32_t Call0(const char* name) { return plugin.Get<int32_t (*)(void*)>(name)(host->dragger); }
  // Two X-meet picks that end in the refusal's message (answered OK).
  void PicksRefused(double x1, double y1, double x2, double y2) {
    Click(x1, y1);
    host->answers().Push(IDOK);
    Click(x2, y2);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].first, "Cannot X_Meet these two segments.");
  }
  // The vertices of each gap child.
  std::vector<Points> GapPoints(GraphicRecord* g) {
    std::vector<Points> out;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, -1); c; c = GraphicNext(g, &it, 0, -1)) {
      char info[8] = "";
      GraphicGetInfoString(c, info, sizeof info, nullptr);
      if (std::string(info) == "Gap") out.push_back(VerticesOf(c));
    }
    return out;
  }
  static double DistanceTo(const std::vector<std::pair<qv::tools::Pt, qv::tools::Pt>>& segments,
                           const std::pair<double, double>& p) {
    double best = 1e300;
    for (const auto& s : segments) {
      const double dx = s.second.x - s.first.x, dy = s.second.y - s.first.y, l2 = dx * dx + dy * dy;
      const double t = l2 > 0 ? std::clamp(((p.first - s.first.x) * dx + (p.second - s.first.y) * dy) / l2, 0.0, 1.0) : 0;
      best = std::min(best, std::hypot(p.first - s.first.x - t * dx, p.second - s.first.y - t * dy));
    }
    return best;
  }
};

TEST_F(DLineMeetTest, TMeetCutsAlongTheNearWallAndOpensTheOtherOnlyWithCleanup) {
  for (bool cleanup : {true, false}) {
    SCOPED_TRACE(cleanup);
    TearDown();
    SetUp();
    DLine({{0, 0}, {20, 0}}, 4);
    DLine({{30, -20}, {30, 20}}, 4);
    Start(kTMeet, cleanup);
    const std::string before = Canon();
    Click(10, 2);
    Click(32, 10);
    EXPECT_TRUE(Boxes().empty());
    const auto g = OfKind(GRAPHIC_KIND_VERTEX);
    ASSERT_EQ(g.size(), 2u);
    // Extended to the other's centre line; the kind puts a cut end onto its cut line.
    EXPECT_EQ(VerticesOf(g[0]), (Points{{0, 0}, {28, 0}}));
    Points cut;
    ASSERT_TRUE(CutAt(g[0], 1, &cut));
    for (const auto& p : cut) EXPECT_NEAR(p.first, 28, 1e-9);
    EXPECT_NEAR(std::fabs(cut[0].second - cut[1].second), 4, 1e-9);
    EXPECT_EQ(Gaps(g[1]), cleanup ? 1 : 0);
    EXPECT_EQ(Gaps(g[0]), 0);
    ExpectUndoRedo(before, "Meet Lines");
  }
}

TEST_F(DLineMeetTest, TMeetOfAPlainLineStopsAtTheNearOutline) {
  Poly({{0, 0}, {20, 0}});
  DLine({{30, -20}, {30, 20}}, 4);
  Start(kTMeet);
  Click(10, 0);
  Click(32, 10);
  const auto g = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(g.size(), 2u);
  const Points v = VerticesOf(g[0]);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[1].first, 28, 1e-9);
  EXPECT_NEAR(v[1].second, 0, 1e-9);
  EXPECT_EQ(Gaps(g[1]), 0);
}

// A double line onto a plain line: where both walls cross the line the cut
// runs between the crossings and Cleanup opens the line there; a line too
// short for the walls still takes the end, cut along the line, unopened.
TEST_F(DLineMeetTest, TMeetOfADoubleLineOntoAPlainLine) {
  struct Case {
    double half_length;
    bool opened;
  };
  for (const Case& c : {Case{20, true}, Case{1, false}}) {
    SCOPED_TRACE(c.half_length);
    TearDown();
    SetUp();
    DLine({{0, 0}, {20, 0}}, 4);
    Poly({{30, -c.half_length}, {30, c.half_length}});
    Start(kTMeet);
    const std::string before = Canon();
    Click(10, 2);
    Click(30, c.half_length / 2);
    EXPECT_TRUE(Boxes().empty());
    const auto g = OfKind(GRAPHIC_KIND_VERTEX);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(VerticesOf(g[0]), (Points{{0, 0}, {30, 0}}));
    Points cut;
    ASSERT_TRUE(CutAt(g[0], 1, &cut));
    ASSERT_EQ(cut.size(), 2u);
    for (const auto& p : cut) EXPECT_NEAR(p.first, 30, 1e-9);
    // The kind puts the cut ends onto the walls.
    EXPECT_NEAR(std::min(cut[0].second, cut[1].second), -2, 1e-9);
    EXPECT_NEAR(std::max(cut[0].second, cut[1].second), 2, 1e-9);
    EXPECT_EQ(VerticesOf(g[1]).size() > 2, c.opened);
    ExpectUndoRedo(before, "Meet Lines");
  }
}

// With the outline as the crossers (flag 2) both walls share one set of
// crossings.  A target that reaches only one wall: that wall's point lies
// on its reference and stays there, the other wall's point is derived
// across the double line, whichever wall is searched first.
TEST_F(DLineMeetTest, JoinCutKeepsAPointOnItsReferenceForItsOwnWall) {
  GraphicRecord* d = DLine({{0, 0}, {20, 0}}, 4);
  ASSERT_TRUE(d);
  if (!qv::tools::DoubleLineOutline(d)) GraphicRegen(d);
  ASSERT_TRUE(qv::tools::DoubleLineOutline(d));
  for (double sign : {1.0, -1.0}) {
    SCOPED_TRACE(sign);
    GraphicRecord* t = Poly({{10, 0}, {10, 5 * sign}});
    qv::tools::Pt a{10, -10}, b{10, 10}, j{0, 0};
    ASSERT_EQ(qv::tools::DoubleLineJoinCut(d, 2, 0, false, {0, 0}, {20, 0}, t, &a, &b, &j, {0, 1}, 2), 1);
    const double low = std::min(a.y, b.y), high = std::max(a.y, b.y);
    EXPECT_NEAR(a.x, 10, 1e-9);
    EXPECT_NEAR(b.x, 10, 1e-9);
    EXPECT_NEAR(low, -2, 1e-9);
    EXPECT_NEAR(high, 2, 1e-9);
  }
}

TEST_F(DLineMeetTest, XMeetOpensTheSecondAndWithCleanupBoth) {
  for (bool cleanup : {false, true}) {
    SCOPED_TRACE(cleanup);
    TearDown();
    SetUp();
    DLine({{0, 0}, {40, 0}}, 4);
    DLine({{20, -20}, {20, 20}}, 4);
    Start(kXMeet, cleanup);
    const std::string before = Canon();
    Click(10, 2);
    Click(22, 10);
    EXPECT_TRUE(Boxes().empty());
    const auto g = OfKind(GRAPHIC_KIND_VERTEX);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(Gaps(g[1]), 2);  // one in each wall
    EXPECT_EQ(Gaps(g[0]), cleanup ? 2 : 0);
    ExpectUndoRedo(before, "Meet Lines");
  }
}

TEST_F(DLineMeetTest, XMeetOfTwoLinesChangesNothingVisibleButIsOneUndoStep) {
  Poly({{0, 0}, {40, 0}});
  Poly({{20, -20}, {20, 20}});
  Start(kXMeet);
  const std::string before = Canon();
  Click(10, 0);
  Click(20, 10);
  EXPECT_EQ(Canon(), before);
  ExpectUndoRedo(before, "Meet Lines");
}

TEST_F(DLineMeetTest, XMeetThatCannotOpenBeepsAndShowsTheMessage) {
  DLine({{0, 0}, {40, 0}}, 4);
  DLine({{20, -20}, {20, 1}}, 4);  // ends inside the first one's width
  Start(kXMeet);
  const std::string before = host->Dump();
  PicksRefused(10, 2, 22, -10);
  EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
  EXPECT_EQ(static_cast<qv::tools::CDragger*>(host->dragger)->step(), 0);  // the cycle ends
  EXPECT_EQ(host->Dump(), before);
}

TEST_F(DLineMeetTest, MenuStatesAnswersAndHelpIdsPerTool) {
  struct Tool {
    int32_t index, help, beep_answer;
  };
  for (const Tool& t : {Tool{kTMeet, 29468, 0x40}, Tool{kXMeet, 29470, 0}}) {
    SCOPED_TRACE(t.index);
    TearDown();
    SetUp();
    DLine({{0, 0}, {40, 0}}, 4);
    Start(t.index);
    EXPECT_EQ(States(), (std::vector<int32_t>{3, 3, 3, 8}));
    EXPECT_EQ(Call0("EDDgetHelpID"), t.help);
    EXPECT_EQ(Menu(1), t.beep_answer);  // nothing picked
    EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONASTERISK});
    EXPECT_EQ(Menu(3), 0x40);
    EXPECT_EQ(States(), (std::vector<int32_t>{3, 3, 3, 0}));
    Menu(3);
    Click(10, 2);
    EXPECT_EQ(States(), (std::vector<int32_t>{3, 0, 0, 8}));
    EXPECT_EQ(Call0("EDDgetHelpID"), t.help + 1);
    EXPECT_EQ(Call0("EDDgetpromptID"), 407);
    // Delete Gaps after one pick, in its own undo record.
    EXPECT_NE(Menu(1), 0);
    EXPECT_EQ(static_cast<qv::tools::CDragger*>(host->dragger)->step(), 0);
    char prompt[64] = "";
    UndoEngineUndoPrompt(host->drawing, prompt, sizeof prompt);
    EXPECT_STREQ(prompt, "Delete Gaps");
  }
}


// The crossings are sought where the outlines really cross, not on the
// picked segments' walls: a double line that bends inside the other, or
// is crossed just before its mitred bend, opens along its outline, round
// the bend when the crossing takes it in; a closed double line opens both
// its rings.  Every gap end lies on both outlines as they were, and with
// Cleanup both double lines open.
TEST_F(DLineMeetTest, XMeetOpensWhereTheOutlinesCross) {
  struct Case {
    const char* name;
    Points first, second;
    std::pair<double, double> p, q;
    bool closed = false;  // the second
  };
  for (const Case& c : {Case{"the second bends", {{0, 0}, {40, 0}}, {{20, -20}, {20, 1.5}, {40, 21.5}}, {10, 2}, {22, -10}},
                        Case{"the first bends", {{0, 0}, {19, 0}, {40, 10}}, {{20, -20}, {20, 20}}, {30, 7}, {22, -10}},
                        Case{"the second is closed", {{0, 0}, {40, 0}}, {{10, -10}, {30, -10}, {30, 10}, {10, 10}},
                             {5, 2}, {12, -5}, true}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    GraphicRecord* d[2] = {DLine(c.first, 4), DLine(c.second, 4, 0, 0, c.closed)};
    std::vector<std::pair<qv::tools::Pt, qv::tools::Pt>> outlines[2];
    for (int i = 0; i < 2; ++i) outlines[i] = qv::tools::GraphicSegments(qv::tools::DoubleLineOutline(d[i]));
    Start(kXMeet);
    const std::string before = Canon();
    Click(c.p.first, c.p.second);
    Click(c.q.first, c.q.second);
    EXPECT_TRUE(Boxes().empty());
    const auto g = OfKind(GRAPHIC_KIND_VERTEX);
    ASSERT_EQ(g.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const auto gaps = GapPoints(g[i]);
      EXPECT_EQ(gaps.size(), 2u);
      for (const Points& gap : gaps)
        for (const auto& end : {gap.front(), gap.back()}) {
          EXPECT_LT(DistanceTo(outlines[0], end), 1e-7) << end.first << " " << end.second;
          EXPECT_LT(DistanceTo(outlines[1], end), 1e-7) << end.first << " " << end.second;
        }
    }
    ExpectUndoRedo(before, "Meet Lines");
  }
}

// A double line and a line: the line opens (with Cleanup) between the
// points where it crosses the double line's outline, also where that
// outline bends away from the picked segment's walls; without Cleanup
// nothing visible changes, yet the step is recorded.
TEST_F(DLineMeetTest, XMeetOfADoubleLineAndALineOpensTheLineAlongTheOutline) {
  struct Case {
    bool dline_first, cleanup;
    std::pair<double, double> gap_low, gap_high;  // the opened stretch of the line
  };
  // Where the bent line meets the first's wall at y 2, and where the line
  // at y 1 meets the bent double line's inner wall past its mitre.
  const double bend = 20.5, inner = 22 + 2 * std::sqrt(2.0) - 2.5;
  for (const Case& c : {Case{true, true, {20, -2}, {bend, 2}}, Case{true, false, {}, {}},
                        Case{false, true, {18, 1}, {inner, 1}}, Case{false, false, {}, {}}}) {
    SCOPED_TRACE(testing::Message() << c.dline_first << c.cleanup);
    TearDown();
    SetUp();
    if (c.dline_first) {
      DLine({{0, 0}, {40, 0}}, 4);
      Poly({{20, -20}, {20, 1.5}, {40, 21.5}});
    } else {
      Poly({{0, 1}, {40, 1}});
      DLine({{20, -20}, {20, 1.5}, {40, 21.5}}, 4);
    }
    Start(kXMeet, c.cleanup);
    const std::string before = Canon();
    if (c.dline_first) {
      Click(10, 2);
      Click(20, -10);
    } else {
      Click(5, 1);
      Click(22, -10);
    }
    EXPECT_TRUE(Boxes().empty());
    const auto g = OfKind(GRAPHIC_KIND_VERTEX);
    ASSERT_EQ(g.size(), 2u);
    GraphicRecord* line = g[c.dline_first ? 1 : 0];
    const Points v = VerticesOf(line);
    if (!c.cleanup) {
      EXPECT_EQ(Canon(), before);
    } else {
      // The line's two new vertices bound its hidden stretch.
      ASSERT_EQ(v.size(), c.dline_first ? 5u : 4u);
      EXPECT_NEAR(v[1].first, c.gap_low.first, 1e-9);
      EXPECT_NEAR(v[1].second, c.gap_low.second, 1e-9);
      const auto& high = v[c.dline_first ? 3 : 2];
      EXPECT_NEAR(high.first, c.gap_high.first, 1e-9);
      EXPECT_NEAR(high.second, c.gap_high.second, 1e-9);
    }
    ExpectUndoRedo(before, "Meet Lines");
  }
}


// A double line that crosses itself opens at its own crossing: the walls
// of the second picked segment, with Cleanup those of the first as well.
// The opened crossing has nothing left to open: a second X-meet there is
// refused and changes nothing.
TEST_F(DLineMeetTest, XMeetOfADoubleLineCrossingItselfOpensItOnce) {
  for (bool cleanup : {false, true}) {
    SCOPED_TRACE(cleanup);
    TearDown();
    SetUp();
    DLine({{0, 0}, {40, 0}, {40, 20}, {20, 20}, {20, -20}}, 4);
    Start(kXMeet, cleanup);
    const std::string before = Canon();
    Click(10, 2);
    Click(22, -10);
    EXPECT_TRUE(Boxes().empty());
    const auto g = OfKind(GRAPHIC_KIND_VERTEX);
    ASSERT_EQ(g.size(), 1u);
    std::vector<Points> gaps = GapPoints(g[0]);
    for (Points& gap : gaps) {
      for (auto& p : gap) p = {std::round(p.first * 1e6) / 1e6, std::round(p.second * 1e6) / 1e6};
      if (gap.front() > gap.back()) std::swap(gap.front(), gap.back());
    }
    std::sort(gaps.begin(), gaps.end());
    std::vector<Points> want{{{18, -2}, {18, 0}, {18, 2}}, {{22, -2}, {22, 0}, {22, 2}}};
    if (cleanup) want.insert(want.end(), {{{18, -2}, {20, -2}, {22, -2}}, {{18, 2}, {20, 2}, {22, 2}}});
    std::sort(want.begin(), want.end());
    EXPECT_EQ(gaps, want);
    ExpectUndoRedo(before, "Meet Lines");
    const std::string opened = host->Dump();
    PicksRefused(10, 2, 22, -10);
    EXPECT_EQ(host->Dump(), opened);
  }
}

}  // namespace
}  // namespace xtratest
