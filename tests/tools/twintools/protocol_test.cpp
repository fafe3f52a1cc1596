// The sixteen tools of TWINTOOLS40 and DOTTOOLS40 under random protocol
// calls in the host's order: points, moves with and without the button,
// Enter, Ctrl+Enter, Esc, double clicks, local-menu items and accelerators
// (also ones the tool lacks), typed and locked fields with hostile texts,
// the parallel tool's question answered either way,
// the type variables set to any integer, undo and redo between figures and
// repaints.  No answer reports a failed engine call, and the drawing and
// the view stay consistent (each walk ends in a dump and a fresh render).
#include <random>

#include "twin_fixture.h"
#include "win/answers.h"

namespace tooltest {
namespace {

const char* const kTexts[] = {"", "12", "-3", "0", "1e400", "Indeterminate", "abc", "45", "1.7976931348623157e308",
                              "nan", "  7  ", "999999999999"};

class Protocol : public TwinTest, public testing::WithParamInterface<bool> {};

// With the regen kinds, and without them (the tools then make plain polylines).
TEST_P(Protocol, RandomCallsOverEveryTool) {
  if (GetParam()) HideRegenKinds();
  qv::toolhost::ToolPlugin dots = host->Load("DOTTOOLS40");
  ASSERT_NE(dots.handle, nullptr);
  TableRecord* vars = DrawingGetTable(host->drawing, "_DrawingDefaults_");
  for (int32_t tool = 0; tool < 16; ++tool) {
    const qv::toolhost::ToolPlugin& p = tool < 11 ? plugin : dots;
    const int32_t index = tool < 11 ? tool : tool - 11;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(testing::Message() << "tool " << tool << " seed " << seed);
      std::mt19937 rng(seed * 7919u + static_cast<uint32_t>(tool));
      auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
      auto coord = [&]() { return pick(8) == 0 ? 10.0 : (pick(600) - 100) / 10.0; };
      ASSERT_NE(host->Start(p, index, nullptr, p.first_id), nullptr);
      for (int step = 0; step < 150 && host->dragger; ++step) {
        int32_t r = 0;
        // The parallel tool's Keep Length question, answered either way.
        if (!host->answers().Pending()) host->answers().Push(pick(2) ? IDYES : IDNO);
        switch (pick(16)) {
          case 0: case 1: case 2: r = host->Point(coord(), coord(), pick(2) ? 1 : 0); break;
          case 3: case 4: case 5: r = host->Drag(coord(), coord(), pick(2)); break;
          case 6: r = host->Enter(); break;
          case 7: r = host->CtrlEnter(); break;
          case 8: r = host->Cancel(); break;
          case 9: r = host->DoubleClick(); break;
          case 10: r = host->ChooseMenu(pick(5) - 1, pick(6)); break;
          case 11: {
            const auto keys = host->Accelerators();
            if (!keys.empty()) r = host->ChooseAccelerator(keys[static_cast<size_t>(pick(static_cast<int>(keys.size())))]);
            break;
          }
          case 12: r = host->Type(500 + pick(3), kTexts[pick(12)]); break;
          case 13: r = host->Lock(500 + pick(3), pick(2)); break;
          case 14: {
            const int32_t values[] = {0, 1, 2, 3, 4, 5, -1, 65535, 70000, -70000};
            TableSetIntVar(vars, pick(2) ? 20646 : 20648, values[pick(10)]);
            break;
          }
          default:
            if (Call0("EDDallowsUndo")) {
              if (pick(2)) UndoEngineUndo(host->drawing);
              else UndoEngineRedo(host->drawing);
            }
            host->UpdateWindow();
            break;
        }
        host->Pump();
        EXPECT_NE(r & 0xC000, 0xC000) << "step " << step << " answered " << std::hex << r;
      }
      CheckCancelLeavesFreshRender();
      host->End();
      EXPECT_FALSE(host->Dump().empty());
    }
  }
  EXPECT_EQ(host->answers().Misses(), 0);
  EXPECT_FALSE(host->failed);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Protocol, testing::Values(false, true));

}  // namespace
}  // namespace tooltest

namespace tooltest {
namespace {

class FailedAllocations : public TwinTest {};

// Each engine allocation of a tool's steps failed in turn: no crash, and the
// tool works again once the engine does.
TEST_F(FailedAllocations, EveryStepOfTheDoubleLineCurveSketchAndPointTools) {
  qv::toolhost::ToolPlugin dots = host->Load("DOTTOOLS40");
  ASSERT_NE(dots.handle, nullptr);
  const struct {
    const qv::toolhost::ToolPlugin* plugin;
    int32_t index;
    int32_t commits;  // graphics a clean run of the steps adds
  } tools[] = {{&plugin, 0, 2}, {&plugin, 1, 1}, {&plugin, 9, 1}, {&plugin, 10, 1}, {&dots, 2, 3}};
  for (const auto& t : tools) {
    SCOPED_TRACE(t.index);
    ASSERT_NE(host->Start(*t.plugin, t.index, nullptr, t.plugin->first_id), nullptr);
    // Every answer is one of the tools' statuses, the failure 0xC000, or
    // a commit whose next temporary graphic could not be made (0xD000).
    auto check = [&](int32_t r) {
      static const int32_t kAnswers[] = {1, 2, 4, 0x52, 0x1001, 0x1002, 0x1040, 0x1052, 0x4000, 0xC000, 0xD000};
      bool known = false;
      for (int32_t a : kAnswers) known |= a == r;
      EXPECT_TRUE(known) << std::hex << r;
    };
    auto steps = [&]() {
      check(host->Point(1, 1, 1));
      check(host->Drag(4, 5, 1));
      check(host->Point(4, 5, 0));
      check(host->Drag(8, 2, 1));
      check(host->Point(8, 2, 1));
      check(host->Enter());
      check(host->Drag(9, 3, 1));
    };
    for (int32_t n = 1; n < 60; ++n) {
      host->Cancel();
      MODLXResult(1);
      MODLXTestFailAllocation(n);
      steps();
      host->Cancel();
      MODLXTestFailAllocation(0);
      MODLXResult(1);
    }
    host->Cancel();
    const size_t before = Graphics().size();
    steps();
    EXPECT_EQ(Graphics().size(), before + static_cast<size_t>(t.commits));
  }
}

}  // namespace
}  // namespace tooltest
