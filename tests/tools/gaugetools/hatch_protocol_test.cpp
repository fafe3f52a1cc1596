// The hatch tool under random protocol calls in the host's order: points in
// both modes over lines, an arc and a group, moves, Enter, Esc, double
// clicks, local-menu items and accelerators, undo and redo, repaints, with
// the brush kind and without it.  No answer reports a failed engine call,
// and each walk ends with Esc leaving a fresh render.
#include <random>

#include "gauge_fixture.h"

namespace gaugetest {
namespace {

class HatchProtocol : public GaugeTest, public testing::WithParamInterface<bool> {};

TEST_P(HatchProtocol, RandomCalls) {
  if (GetParam()) {
    TableRecord* t = AppGetTable(host->app, "_RegenMethods_");
    const int32_t id = RegenMethodFromName(host->app, "QVW25Brush");
    ASSERT_NE(id, 0);
    ASSERT_NE(TableEntrySetName(t, static_cast<uint16_t>(id), "hidden QVW25Brush"), 0);
  }
  Poly({{0, 0}, {60, 0}});
  Poly({{50, -5}, {50, 50}});
  Poly({{-5, -5}, {55, 55}});
  Arc(25, 25, 15, 0, 0);
  GraphicRecord* group = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  Poly({{0, 40}, {40, 40}}, group);
  GraphicAdd(host->root, group);
  GraphicSetTreeIDs(group, host->drawing);
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed * 7919u);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    auto coord = [&]() {
      const double grid[] = {0, 10, 25, 40, 50, 55, 60};
      return pick(3) ? grid[pick(7)] : (pick(700) - 50) / 10.0;
    };
    BeginHatch();
    for (int step = 0; step < 200 && host->dragger; ++step) {
      int32_t r = 0;
      if (!host->answers().Pending()) host->answers().Push(IDOK);
      switch (pick(12)) {
        case 0: case 1: case 2: case 3: r = host->Point(coord(), coord()); break;
        case 4: case 5: r = host->Drag(coord(), coord()); break;
        case 6: r = host->Enter(); break;
        case 7: r = host->Cancel(); break;
        case 8: r = host->ChooseMenu(pick(4) - 1, pick(6)); break;
        case 9: {
          const auto keys = host->Accelerators();
          if (!keys.empty()) r = host->ChooseAccelerator(keys[static_cast<size_t>(pick(static_cast<int>(keys.size())))]);
          break;
        }
        case 10: r = host->DoubleClick(); break;
        default:
          if (pick(2)) UndoEngineUndo(host->drawing);
          else UndoEngineRedo(host->drawing);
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
  EXPECT_FALSE(host->failed);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HatchProtocol, testing::Values(false, true));

}  // namespace
}  // namespace gaugetest
