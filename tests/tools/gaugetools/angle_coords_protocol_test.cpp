// The angle and coordinates tools under random protocol calls in the
// host's order: points in both modes over lines, a double line, an arc and
// a group, moves, Enter, Esc, double clicks, local-menu items and
// accelerators, coordinate modes and the host's origin changing, repaints,
// with the dimension and double-line kinds and without them.  No answer
// reports a failed engine call, nothing joins the drawing, and each walk
// ends with Esc leaving a fresh render and no engine block behind.
#include <random>

#include "coordinates.h"
#include "angle_coords_fixture.h"

namespace gaugetest {
namespace {

class AngleCoordsProtocol : public AngleCoordsTest, public testing::WithParamInterface<std::tuple<int32_t, bool>> {};

TEST_P(AngleCoordsProtocol, RandomCalls) {
  const auto [tool, hide] = GetParam();
  if (hide) {
    TableRecord* t = AppGetTable(host->app, "_RegenMethods_");
    for (const char* name : {"QVW25DimAng", "QVW25DblLine"}) {
      const int32_t id = RegenMethodFromName(host->app, name);
      ASSERT_NE(id, 0);
      ASSERT_NE(TableEntrySetName(t, static_cast<uint16_t>(id), (std::string("hidden ") + name).c_str()), 0);
    }
  }
  Poly({{0, 0}, {60, 0}});
  Poly({{50, -5}, {50, 50}});
  Poly({{-5, -5}, {55, 55}});
  Poly({{0, 10}, {60, 10}});
  Arc(25, 25, 15, 0, 0);
  GraphicRecord* group = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  Poly({{0, 40}, {40, 40}}, group);
  GraphicAdd(host->root, group);
  GraphicSetTreeIDs(group, host->drawing);
  if (const int32_t dline = RegenMethodFromName(host->app, "QVW25DblLine")) {
    GraphicRecord* d = Poly({{10, -20}, {10, 60}});
    GraphicSetRegenMethod(d, dline);
    RegenMethodSetDefaults(host->app, dline, d, host->drawing);
  }
  // Painted once (the double line regenerates its outline) and the tool
  // started once (the drawing keeps the property tree it installs).
  host->UpdateWindow();
  Begin(tool);
  host->End();
  host->Pump();
  const std::string drawing = host->Dump();
  const int64_t blocks = MODLXTestLiveBlocks();
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed * 104729u + static_cast<uint32_t>(tool));
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    auto coord = [&]() {
      const double grid[] = {0, 10, 25, 40, 50, 55, 60};
      return pick(3) ? grid[pick(7)] : (pick(700) - 50) / 10.0;
    };
    Begin(tool);
    for (int step = 0; step < 200 && host->dragger; ++step) {
      int32_t r = 0;
      if (!host->answers().Pending()) host->answers().Push(IDOK);
      switch (pick(13)) {
        case 0: case 1: case 2: case 3: r = host->Point(coord(), coord()); break;
        case 4: case 5: r = host->Drag(coord(), coord()); break;
        case 6: r = host->Enter(); break;
        case 7: r = host->Cancel(); break;
        case 8: r = host->ChooseMenu(pick(12) - 1, pick(16)); break;
        case 9: {
          const auto keys = host->Accelerators();
          if (!keys.empty()) r = host->ChooseAccelerator(keys[static_cast<size_t>(pick(static_cast<int>(keys.size())))]);
          break;
        }
        case 10: r = host->DoubleClick(); break;
        case 11:
          SnapMode(static_cast<int32_t>(rng() & 0xFFFF));
          host->relative_origin[0] = coord(), host->relative_origin[1] = coord(), host->relative_origin[2] = coord();
          break;
        default:
          host->UpdateWindow();
          break;
      }
      host->Pump();
      EXPECT_NE(r & 0xC000, 0xC000) << "step " << step << " answered " << std::hex << r;
    }
    CheckCancelLeavesFreshRender();
    host->End();
    host->Pump();
    EXPECT_EQ(host->Dump(), drawing);
    EXPECT_EQ(MODLXTestLiveBlocks(), blocks);
  }
  EXPECT_FALSE(host->failed);
}

INSTANTIATE_TEST_SUITE_P(Tools, AngleCoordsProtocol,
                         testing::Combine(testing::Values(0, 2), testing::Values(false, true)));

}  // namespace
}  // namespace gaugetest
