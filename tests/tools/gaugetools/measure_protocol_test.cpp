// The distance and area tools under random protocol calls: clicks in all
// modes over lines, a circle and an arc, mode switches, unit keys, step
// backs and Close by menu and key, Enter, Esc and repaints.  No answer
// reports a failed engine call, nothing enters the drawing or the undo
// list, and each walk ends with Esc leaving a fresh render.
#include <random>

#include "measure_tool_fixture.h"

namespace gaugetest {
namespace {

class MeasureProtocol : public MeasureToolTest, public testing::WithParamInterface<int32_t> {};

TEST_P(MeasureProtocol, RandomCalls) {
  Poly({{0, 0}, {60, 0}});
  Poly({{50, -5}, {50, 50}});
  Poly({{55, 55}, {-5, -5}});
  Arc(25, 25, 15, 0, 0);
  Arc(10, 40, 8, 0.5, 2.5);
  const std::string before = host->Dump();
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed * 104729u + static_cast<uint32_t>(GetParam()));
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    auto coord = [&]() {
      const double grid[] = {0, 10, 25, 40, 50, 55, 60};
      return pick(3) ? grid[pick(7)] : (pick(700) - 50) / 10.0;
    };
    Begin(GetParam());
    for (int step = 0; step < 200 && host->dragger; ++step) {
      int32_t r = 0;
      if (!host->answers().Pending()) host->answers().Push(IDOK);
      switch (pick(10)) {
        case 0: case 1: case 2: case 3: r = host->Point(coord(), coord()); break;
        case 4: r = host->Drag(coord(), coord()); break;
        case 5: r = pick(4) ? host->ChooseMenu(pick(15) - 1, 0) : host->Enter(); break;
        case 6: {
          const auto keys = host->Accelerators();
          if (!keys.empty()) r = host->ChooseAccelerator(keys[static_cast<size_t>(pick(static_cast<int>(keys.size())))]);
          break;
        }
        case 7: r = host->ChooseMenu(pick(3) + 1, 0); break;  // Close, step back, modes
        case 8: r = host->Cancel(); break;
        default: host->UpdateWindow(); break;
      }
      host->Pump();
      EXPECT_NE(r & 0xC000, 0xC000) << "step " << step << " answered " << std::hex << r;
    }
    CheckCancelLeavesFreshRender();
    host->End();
    EXPECT_EQ(host->Dump(), before);
  }
  EXPECT_FALSE(host->failed);
}

INSTANTIATE_TEST_SUITE_P(Tools, MeasureProtocol, testing::Values(1, 3));

}  // namespace
}  // namespace gaugetest
