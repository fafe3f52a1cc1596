// The pick-intersection tool: the answers per step, misses and parallel
// graphics beeping with the step kept, the record with the intersection
// nearest the second click, the first graphic highlighted and disposed,
// the cancelled record, and the view after the end.
#include "aid_fixture.h"
#include "pick_intersection.h"

namespace tooltest {
namespace {

using namespace qv::tools;
using qv::toolhost::LoggedMessage;

class PickIntersectionTest : public AidTest {
 protected:
  std::vector<LoggedMessage> Picks(size_t mark) {
    std::vector<LoggedMessage> out;
    for (size_t k = mark; k < host->log.size(); ++k)
      if (host->log[k].message == 4525 && host->log[k].wparam == 10) out.push_back(host->log[k]);
    return out;
  }
  CPickIntersectionDragger* Tool13() { return Tool<CPickIntersectionDragger>(); }
  // The first graphic's place was invalidated (its highlight goes with
  // the host's next paint) since `Validate`.
  void Validate() { ValidateRect(host->view_window, nullptr); }
  bool Invalidated() {
    RECT r{};
    return GetUpdateRect(host->view_window, &r, FALSE) && r.right > r.left;
  }
};

// A line through a circle crosses it twice: the record holds the crossing
// nearest the second click.
TEST_F(PickIntersectionTest, RecordHoldsTheCrossingNearestTheSecondClick) {
  Line(0, 30, 80, 30);
  Circle(40, 30, 10);
  for (double side : {-1.0, 1.0}) {
    EXPECT_EQ(StartTool(13), 18);
    host->UpdateWindow();
    const std::vector<uint32_t> plain = host->Pixels();
    const size_t mark = host->log.size();
    EXPECT_EQ(Click(40 + side * 9, 30), 17);  // the line, inside the circle
    EXPECT_EQ(Step(), 1);
    ASSERT_NE(Tool13()->first(), nullptr);
    EXPECT_EQ(Call0("EDDgetpromptID"), 412);
    EXPECT_NE(host->Pixels(), plain);  // highlighted
    EXPECT_TRUE(Picks(mark).empty());
    host->Drag(40 + side * 7.2, 30 + 7);
    Validate();
    EXPECT_EQ(host->Point(40 + side * 7.2, 30 + 7), 0x4000);  // the circle, near one crossing
    const std::vector<LoggedMessage> sent = Picks(mark);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].sent);
    EXPECT_EQ(sent[0].kind, 2);
    EXPECT_EQ(sent[0].drawing, host->drawing);
    EXPECT_NEAR(sent[0].x, 40 + side * 10, 1e-6);
    EXPECT_NEAR(sent[0].y, 30, 1e-6);
    EXPECT_EQ(Step(), 2);
    // The finished pick shows the drawing as it is.
    EXPECT_TRUE(Invalidated());
    ExpectFreshRender();
    host->End();
  }
}

TEST_F(PickIntersectionTest, MissesAndParallelsBeepAndKeepTheStep) {
  Line(0, 10, 80, 10);
  Line(0, 20, 80, 20);
  StartTool(13);
  size_t beeps = Beeps();
  const size_t mark = host->log.size();
  EXPECT_EQ(Click(40, 50), 17);  // nothing there
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(Tool13()->first(), nullptr);
  EXPECT_EQ(Click(40, 10), 17);
  EXPECT_EQ(Step(), 1);
  beeps = Beeps();
  EXPECT_EQ(Click(40, 20), 17);  // parallel: no intersection
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(Click(40, 50), 17);  // a miss at step 1
  EXPECT_EQ(Beeps(), beeps + 2);
  EXPECT_EQ(Step(), 1);
  EXPECT_NE(Tool13()->first(), nullptr);
  EXPECT_TRUE(Picks(mark).empty());
}

// The first graphic takes the hit's selected state: a selected graphic is
// drawn as it is (mode 1), another one highlighted (mode 2).
TEST_F(PickIntersectionTest, FirstGraphicTakesTheSelectedState) {
  GraphicRecord* line = Line(0, 30, 80, 30);
  for (int32_t selected : {0, 1}) {
    GraphicSetSelected(line, selected);
    StartTool(13);
    Click(20, 30);
    ASSERT_NE(Tool13()->first(), nullptr);
    EXPECT_EQ(GraphicGetSelected(Tool13()->first()) != 0, selected != 0);
    host->End();
  }
  GraphicSetSelected(line, 0);
}

// The first graphic goes at a reset, at cancel (with the cancelled
// record), at the host's end of the tool and with the dragger, its place
// invalidated each time (the highlight goes with the next paint).
TEST_F(PickIntersectionTest, FirstGraphicDisposedAndCancelRecord) {
  Line(0, 30, 80, 30);
  StartTool(13);
  Click(20, 30);
  host->End();  // once through: what a first pick makes
  for (int32_t how = 0; how < 3; ++how) {
    const int64_t blocks = MODLXTestLiveBlocks();
    StartTool(13);
    host->UpdateWindow();
    Click(20, 30);
    ASSERT_NE(Tool13()->first(), nullptr);
    const size_t mark = host->log.size();
    Validate();
    if (how == 0) {
      EXPECT_EQ(Reset(nullptr), 18);
      EXPECT_TRUE(Picks(mark).empty());
    } else if (how == 1) {
      EXPECT_EQ(Call0("EDDcancel"), 18);
      const std::vector<LoggedMessage> sent = Picks(mark);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].kind, 0);
      EXPECT_EQ(sent[0].drawing, host->drawing);
    }
    if (how < 2) {
      EXPECT_EQ(Tool13()->first(), nullptr) << how;
      EXPECT_EQ(Step(), 0);
      EXPECT_TRUE(Invalidated()) << how;
      ExpectFreshRender();
    }
    if (how == 2) {  // the host's end of the tool
      Fn<void* (*)(void*)>("EDDbyebye")(host->dragger);
      EXPECT_TRUE(Invalidated());
      EXPECT_EQ(Tool13()->first(), nullptr);
    }
    host->End();
    EXPECT_EQ(MODLXTestLiveBlocks(), blocks) << how;
  }
}

// Each engine allocation of a click failed in turn: 0xC000 (or, inside the
// intersection search, a beep), the step kept, nothing sent, no block left.
TEST_F(PickIntersectionTest, FailedAllocationsAnswerFailure) {
  Line(0, 30, 80, 30);
  Line(40, 0, 40, 60);
  for (int32_t click = 0; click < 2; ++click) {
    int32_t failures = 0;
    for (int32_t n = 1; n < 40; ++n) {
      StartTool(13);
      if (click) Click(20, 30);
      host->Drag(41, 35);
      const int64_t blocks = MODLXTestLiveBlocks();
      const size_t mark = host->log.size();
      MODLXResult(1);
      MODLXTestFailAllocation(n + 1);
      const int32_t r = host->Point(41, 35);
      MODLXTestFailAllocation(0);
      MODLXResult(1);
      if (click ? r == 0x4000 : Step() == 1) {
        host->End();
        break;
      }
      // A failure inside the engine's intersection search reads as none
      // found: a beep, the step kept.
      EXPECT_TRUE(r == 0xC000 || r == 17) << n;
      failures += r == 0xC000;
      EXPECT_EQ(Step(), click) << n;
      EXPECT_TRUE(Picks(mark).empty()) << n;
      EXPECT_EQ(MODLXTestLiveBlocks(), blocks) << n;
      host->End();
    }
    EXPECT_GT(failures, 0) << click;
  }
}

}  // namespace
}  // namespace tooltest
