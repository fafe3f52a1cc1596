// Every made tool through the protocol: cancel at every step leaves a
// fresh render, a dragger ended at any step leaves no engine block, and
// random sessions (clicks, drags, typed angles, locks, keys, menu
// commands, view changes and the other drawing) end without a crash with
// every record undone back to the drawing as it was.
#include <random>

#include "aid_fixture.h"

namespace tooltest {
namespace {

using ProtocolTest = AidTest;

TEST_F(ProtocolTest, CancelAtEveryStepLeavesAFreshRender) {
  Line(0, 10, 80, 10);
  for (int32_t tool : kMadeTools) {
    const std::vector<Point2> clicks = ToolClicks(tool);
    for (size_t step = 0; step < clicks.size(); ++step) {
      StartTool(tool);
      host->UpdateWindow();
      for (size_t k = 0; k < step; ++k) Click(clicks[k].x, clicks[k].y);
      host->Drag(clicks[step].x + 1, clicks[step].y + 2);
      const int32_t r = Call0("EDDcancel");
      // 0x6000 and 0x4000 send the host away: the tool's end clears the view.
      if (r == 0x6000 || r == 0x4000) Fn<void* (*)(void*)>("EDDbyebye")(host->dragger);
      EXPECT_EQ(Step(), 0) << tool << " " << step;
      ExpectFreshRender();
      host->End();
    }
  }
}

TEST_F(ProtocolTest, DraggerEndedAtAnyStepFreesItsBlocks) {
  for (int32_t tool : kMadeTools) {
    const std::vector<Point2> clicks = ToolClicks(tool);
    StartTool(tool);  // once through: the layer and styles a first use makes
    for (const Point2& p : clicks) Click(p.x, p.y);
    host->End();
    // The view tools go through all their clicks too: they add nothing
    // (the viewport tool adds its graphic).
    const size_t steps = tool >= 4 && tool != 9 ? clicks.size() : clicks.size() - 1;
    for (size_t step = 0; step <= steps; ++step) {
      const int64_t before = MODLXTestLiveBlocks();
      StartTool(tool);
      for (size_t k = 0; k < step; ++k) Click(clicks[k].x, clicks[k].y);
      host->Drag(clicks[0].x + 1, clicks[0].y + 1);
      host->End();
      EXPECT_EQ(MODLXTestLiveBlocks(), before) << tool << " " << step;
    }
  }
}

TEST_F(ProtocolTest, RandomSessions) {
  static const char* const kTexts[] = {"0", "-30", "45", "1e300", "junk", "", "720", "-0", "99999999999999999999"};
  for (int32_t tool : kMadeTools) {
    TearDown();
    SetUp();
    Line(0, 10, 80, 10);
    DrawingRecord* other = AppDrawingNewEx(host->app, 0, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    const std::string initial = host->Dump();
    std::mt19937 random(2000 + static_cast<unsigned>(tool));
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto coordinate = [&](double range) { return std::uniform_real_distribution<double>(-5, range)(random); };
    StartTool(tool);
    for (int32_t op = 0; op < 300; ++op) {
      if (!host->dragger) StartTool(tool);
      int32_t answer = 0;
      switch (pick(15)) {
        case 0: case 1: case 2: answer = Click(coordinate(85), coordinate(65)); break;
        case 3: case 4: answer = host->Drag(coordinate(85), coordinate(65)); break;
        case 5: answer = host->Type(500, kTexts[pick(9)]); break;
        case 6: answer = host->Lock(500, pick(2)); break;
        case 7: answer = host->Enter(); break;
        case 8: answer = host->Cancel(); break;
        case 9: answer = host->Shift(16, pick(2) != 0); break;
        case 10: if (!host->LocalMenu().empty()) answer = host->ChooseMenu(1, 1); break;
        case 11: {
          const double c = coordinate(60), h = 20 + coordinate(40);
          ViewportSetExtentsEx(host->view, c - h, c - h, 0, c + h, c + h, 0, 2);
          host->UpdateWindow();
          break;
        }
        case 12: answer = Reset(pick(2) ? other : host->drawing); break;
        case 13:  // the host's answers to the viewport and grid messages
          host->viewport_answer = static_cast<qv::toolhost::ToolHost::ViewportAnswer>(pick(3));
          host->grid_answers = pick(2) != 0;
          host->grid_valid = pick(3) - 1;
          break;
        case 14: answer = 0x4000; break;  // the host ends the tool (byebye)
      }
      host->ApplyAnswer(answer);
      host->Pump();
    }
    host->End();
    while (UndoEngineUndo(host->drawing)) {
    }
    const std::string undone = host->Dump();
    EXPECT_EQ(undone.substr(0, undone.find("selection")), initial.substr(0, initial.find("selection"))) << tool;
  }
}

}  // namespace
}  // namespace tooltest
