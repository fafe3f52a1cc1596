// Every tool of the plug-in through the whole protocol: cancel at every step
// leaves a fresh render, each allocation failed in turn at the commit either
// commits or keeps the step with 0xC000, a dragger ended at any step leaves
// no engine block, and random sessions (clicks, drags, field texts, locks,
// keys, menu commands) end without a crash with every record undone back to
// the drawing as it was.
#include <random>

#include "bow_fixture.h"

namespace tooltest {
namespace {

using ProtocolTest = BowTest;

TEST_F(ProtocolTest, CancelAtEveryStepLeavesAFreshRender) {
  AddTargets();
  host->UpdateWindow();
  for (int32_t tool = 0; tool < 13; ++tool) {
    const std::vector<Point2> clicks = ToolClicks(tool);
    for (size_t step = 0; step < clicks.size(); ++step) {
      StartTool(tool);
      for (size_t k = 0; k < step; ++k) Click(clicks[k].x, clicks[k].y);
      host->Drag(clicks[step].x + 1, clicks[step].y + 2);
      host->UpdateWindow();
      const int32_t r = Call0("EDDcancel");
      if (r != 0x4000) {
        EXPECT_EQ(Step(), tool == 6 ? Step() : 0) << tool << " " << step;
        ExpectFreshRender();
      }
      host->End();
    }
  }
}

TEST_F(ProtocolTest, FailedAllocationsAtTheCommitCommitOrKeepTheStep) {
  for (int32_t tool = 0; tool < 13; ++tool) {
    const std::vector<Point2> clicks = ToolClicks(tool);
    TearDown();
    SetUp();
    AddTargets();
    for (int32_t n = 1; n < 30; ++n) {
      StartTool(tool);
      for (size_t k = 0; k + 1 < clicks.size(); ++k) Click(clicks[k].x, clicks[k].y);
      const int32_t step = Step();
      const Point2 last = clicks.back();
      host->Drag(last.x, last.y);
      const std::string before = host->Dump();
      MODLXResult(1);
      MODLXTestFailAllocation(n);
      const int32_t r = host->Point(last.x, last.y);
      MODLXTestFailAllocation(0);
      MODLXResult(1);
      if (host->Dump() == before) {
        // 1 when the host's own point could not be made.
        EXPECT_TRUE((r & 0xC000) == 0xC000 || r == 1) << tool << " " << n << " " << std::hex << r;
        EXPECT_EQ(Step(), step) << tool << " " << n;
        // The step goes on: the next click commits.
        host->Point(last.x, last.y);
        EXPECT_NE(host->Dump(), before) << tool << " " << n;
      }
      host->End();
    }
  }
}

// A temporary graphic that cannot be made: the first click answers 0xC000
// at step 0, and works once memory is back.
TEST_F(ProtocolTest, FailedTemporaryGraphicKeepsStepZero) {
  AddTargets();
  auto reset = Fn<int32_t (*)(void*, DrawingRecord*)>("EDDreset");
  for (int32_t tool = 0; tool < 13; ++tool) {
    StartTool(tool);
    int32_t without = 0;
    for (int32_t n = 1; n < 12; ++n) {
      MODLXTestFailAllocation(n);
      reset(host->dragger, host->drawing);
      MODLXTestFailAllocation(0);
      MODLXResult(1);
      if (Temp() || Step() != 0) continue;
      ++without;
      const Point2 p = ToolClicks(tool)[0];
      MODLXTestFailAllocation(2);  // the host's point is the first
      EXPECT_EQ(host->Point(p.x, p.y) & 0xC000, 0xC000) << tool << " " << n;
      MODLXTestFailAllocation(0);
      MODLXResult(1);
      EXPECT_EQ(Step(), 0) << tool << " " << n;
      EXPECT_EQ(Click(p.x, p.y) & 0xC000, 0) << tool << " " << n;
      EXPECT_EQ(Step(), 1) << tool << " " << n;
      reset(host->dragger, host->drawing);
    }
    EXPECT_GT(without, 0) << tool;
    host->End();
  }
}

TEST_F(ProtocolTest, DraggerEndedAtAnyStepFreesItsBlocks) {
  AddTargets();
  for (int32_t tool = 0; tool < 13; ++tool) {
    const std::vector<Point2> clicks = ToolClicks(tool);
    // Once through first: what the drawing keeps from a first use (the
    // auxiliary and construction styles and layer) is made then.
    StartTool(tool);
    for (const Point2& p : clicks) Click(p.x, p.y);
    host->End();
    for (size_t step = 0; step < clicks.size(); ++step) {
      const int64_t before = MODLXTestLiveBlocks();
      StartTool(tool);
      for (size_t k = 0; k < step; ++k) Click(clicks[k].x, clicks[k].y);
      host->Drag(clicks[step].x + 1, clicks[step].y + 1);
      host->End();
      EXPECT_EQ(MODLXTestLiveBlocks(), before) << tool << " " << step;
    }
  }
}

TEST_F(ProtocolTest, RandomSessions) {
  static const char* const kTexts[] = {"0", "-3", "5", "12.5", "1e300", "junk", "Indeterminate", "45", "", "1e-9",
                                       "-0", "720", "3 in", "99999999999999999999"};
  for (int32_t tool = 0; tool < 13; ++tool) {
    TearDown();
    SetUp();
    AddTargets();
    const std::string initial = host->Dump();
    std::mt19937 random(1000 + static_cast<unsigned>(tool));
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto coordinate = [&](double range) { return std::uniform_real_distribution<double>(-5, range)(random); };
    StartTool(tool);
    for (int32_t op = 0; op < 400; ++op) {
      if (!host->dragger) StartTool(tool);
      int32_t answer = 0;
      switch (pick(12)) {
        case 0: case 1: case 2: answer = Click(coordinate(85), coordinate(65)); break;
        case 3: case 4: answer = host->Drag(coordinate(85), coordinate(65)); break;
        case 5: {
          const int32_t fields = Call0("EDDvarnumber");
          if (fields > 0) answer = host->Type(500 + pick(fields + 1), kTexts[pick(14)]);
          break;
        }
        case 6: {
          const int32_t fields = Call0("EDDvarnumber");
          if (fields > 0) answer = host->Lock(500 + pick(fields), pick(2));
          break;
        }
        case 7: answer = host->Enter(); break;
        case 8: answer = host->CtrlEnter(); break;
        case 9: answer = host->Cancel(); break;
        case 10: answer = host->Shift(pick(2) ? 16 : 17, pick(2) != 0); break;
        case 11: {
          if (!host->LocalMenu().empty()) answer = host->ChooseMenu(1, 1);
          break;
        }
      }
      host->ApplyAnswer(answer);
      host->Pump();
    }
    host->End();
    // Every record undone gives the drawing back.
    while (UndoEngineUndo(host->drawing)) {
    }
    const std::string undone = host->Dump();
    EXPECT_EQ(undone.substr(0, undone.find("selection")), initial.substr(0, initial.find("selection"))) << tool;
  }
}

}  // namespace
}  // namespace tooltest
