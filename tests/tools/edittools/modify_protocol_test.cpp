// The Line Length, Shrink / Extend, Stretch, Arc Complement and Split tools
// under random protocol calls in the host's order over a drawing of lines,
// polylines, a polygon, double lines, arcs and circles: points, moves,
// Enter, Esc, double clicks, local-menu items, typed and locked fields with
// hostile texts, undo and redo and repaints.  No answer reports a failed
// engine call, no message box goes unanswered, and the dump stays readable.
#include <random>

#include "edit_fixture.h"
#include "win/answers.h"

namespace edittest {
namespace {

const char* const kTexts[] = {"", "12", "-3", "0", "1e400", "Indeterminate", "abc", "45", "1.7976931348623157e308",
                              "nan", "  7  ", "999999999999", "-1"};

class ModifyProtocol : public EditTest {};

TEST_F(ModifyProtocol, RandomCallsOverTheTools) {
  Line(0, 0, 40, 0);
  Line(20, -10, 20, 30);
  Poly({{0, 10}, {10, 20}, {30, 20}, {40, 35}});
  Poly({{45, 0}, {60, 0}, {60, 15}, {45, 15}}, true);
  DoubleLine({{0, 40}, {30, 40}, {30, 55}}, 3);
  Arc(50, 40, 8, 8, 0.3, 2.5);
  Arc(50, 20, 10, 5, 1, 4, 0.5);
  Circle(15, 30, 5);
  for (int32_t tool : {0, 1, 3, 4, 5}) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(testing::Message() << "tool " << tool << " seed " << seed);
      std::mt19937 rng(seed * 7919u + static_cast<uint32_t>(tool));
      auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
      // Mostly on or near the graphics: their vertices and a few in between.
      auto coord = [&]() { return pick(4) == 0 ? (pick(700) - 100) / 10.0 : 5.0 * pick(13); };
      ASSERT_NE(host->Start(plugin, tool, nullptr, plugin.first_id), nullptr);
      int step = 0;
      for (; step < 120 && host->dragger; ++step) {
        int32_t r = 0;
        while (host->answers().Pending() < 2) host->answers().Push(IDOK);
        switch (pick(14)) {
          case 0: case 1: case 2: case 3: r = host->Point(coord(), coord(), pick(2) ? 1 : 0); break;
          case 4: case 5: case 6: r = host->Drag(coord(), coord(), pick(2)); break;
          case 7: r = host->Enter(); break;
          case 8: r = host->Cancel(); break;
          case 9: r = host->DoubleClick(); break;
          case 10: r = host->ChooseMenu(pick(4) - 1, pick(4)); break;
          case 11: r = host->Type(500 + pick(3), kTexts[pick(13)]); break;
          case 12: r = host->Lock(500 + pick(3), pick(2)); break;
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
      EXPECT_EQ(step, 120);  // the tool stayed active throughout
      if (host->dragger) host->Cancel();
      host->End();
      EXPECT_FALSE(host->Dump().empty());
    }
  }
  EXPECT_FALSE(host->failed);
  // The walks changed the drawing: some commits were made.
  EXPECT_GT(Normal().size(), 8u);
}

}  // namespace
}  // namespace edittest
