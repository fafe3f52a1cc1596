// The point coordinates tool: its answers and local menu, the four
// coordinate modes, the relative origin from the host and its height,
// polar distances, units, Finish, and the failures (no variables, a unit
// not found, a failed record).
#include <array>
#include <cmath>
#include <cstring>

#include "coordinates.h"
#include "angle_coords_fixture.h"

namespace gaugetest {
namespace {

using namespace qv::tools;

class CoordinatesTest : public AngleCoordsTest {
 protected:
  void SetUp() override {
    AngleCoordsTest::SetUp();
    if (HasFatalFailure()) return;
    UnitsSetLinearUnit(Vars(), "mm");
    UnitsSetLinearSystem(Vars(), 2);
    TableSetIntVarEx(Vars(), "$LUPREC", 2);
    SnapMode(kSnapAbsolute);
  }
  CCoordinatesDragger* Tool() const {
    return static_cast<CCoordinatesDragger*>(static_cast<CDragger*>(host->dragger));
  }
  std::string Paper(double v) {
    char b[128] = "";
    FormatPaperLength(host->drawing, v, b, sizeof b);
    return b;
  }
  std::string Angle(double radians) {
    char b[128] = "";
    FormatMeasureAngle(host->drawing, radians, b, sizeof b);
    return b;
  }
  // The record of a Cartesian or polar point (world values with their unit text).
  std::string Cartesian(const std::string& x, const std::string& y, double px, double py) {
    return "WORLD COORDINATES:\r\nX = " + x + "\r\nY = " + y + "\r\n \r\nPAPER COORDINATES:\r\nX = " + Paper(px) +
           "\r\nY = " + Paper(py) + "\r\n";
  }
  std::string Polar(const std::string& dist, double angle, double paper_dist) {
    return "WORLD COORDINATES:\r\nDist = " + dist + "\r\nAng = " + Angle(angle) +
           "\r\n \r\nPAPER COORDINATES:\r\nDist = " + Paper(paper_dist) + "\r\nAng = " + Angle(angle) + "\r\n";
  }
  int32_t Menu(int32_t position) { return host->ChooseMenu(position, 2 + position); }
};

TEST_F(CoordinatesTest, AnswersAndTheLocalMenu) {
  host->log.clear();
  EXPECT_EQ(Begin(0), 82);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"4520", "4521/0", "4521/4451"}));
  EXPECT_EQ(Call0("EDDgetpromptID"), 400);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29449);
  EXPECT_EQ(Call0("EDDvarnumber"), 1);
  EXPECT_EQ(Call0("EDDonenter"), 0x4000);
  EXPECT_EQ(Call0("EDDcancancel"), 1);
  EXPECT_EQ(Call0("EDDsupportsTemporaryORTHO"), 0);
  EXPECT_EQ(Tool()->getORTHOOrigin(), nullptr);
  for (auto [item, help] : std::vector<std::pair<int32_t, int32_t>>{{1, 29727}, {2, 29722}, {3, 29727}, {10, 29727}})
    EXPECT_EQ(Call1("EDDGetLMHelpID", item), help) << item;
  // Finish disabled before the first point; the units 106 to 114, the default checked.
  const std::vector<int32_t> before{0x30002, 0x80007, 8, 9, 10, 11, 12, 13, 14, 15};
  EXPECT_EQ(MenuWords(), before);
  const auto items = host->LocalMenu();
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items[0].caption, "Finish");
  EXPECT_EQ(items[8].caption, "Unit:Dec mm");
  EXPECT_EQ(host->Point(3, 4), 4097 + 0x40);
  EXPECT_EQ(MenuWords()[0], 2);
  EXPECT_EQ(Call0("EDDsupportsTemporaryORTHO"), 1);
  // The saved point is the ORTHO origin, at z 0.
  VertexRecord* o = Tool()->getORTHOOrigin();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(VertexGetX(o), 3);
  EXPECT_EQ(VertexGetY(o), 4);
  EXPECT_EQ(VertexGetZ(o), 0);
  EXPECT_EQ(Call0("EDDGetAccTableLength"), 10);
  // Finish: not cancellable, Finish disabled until the next point.
  EXPECT_EQ(Menu(0), 208);
  EXPECT_EQ(Call0("EDDcancancel"), 0);
  EXPECT_EQ(MenuWords()[0], 0x30002);
  host->Point(5, 5);
  EXPECT_EQ(Call0("EDDcancancel"), 1);
  EXPECT_EQ(MenuWords()[0], 2);
  EXPECT_EQ(Menu(12), 64);
}

TEST_F(CoordinatesTest, TheFourCoordinateModes) {
  // The host's origin at (1, 1): relative points count from it, then from the previous point.
  host->relative_origin[0] = 1, host->relative_origin[1] = 1;
  struct Row {
    int32_t mode;
    std::vector<std::string> texts;
  };
  const std::vector<Row> rows = {
      {kSnapAbsolute, {Cartesian("1 mm", "1 mm", 1, 1), Cartesian("4 mm", "5 mm", 4, 5)}},
      {0, {Cartesian("0 mm", "0 mm", 0, 0), Cartesian("3 mm", "4 mm", 3, 4)}},
      {kSnapAbsolute | kSnapPolar,
       {Polar("1.41 mm", std::atan2(1, 1), std::sqrt(2.0)), Polar("6.4 mm", std::atan2(5, 4), std::hypot(4, 5))}},
      {kSnapPolar, {Polar("0 mm", 0, 0), Polar("5 mm", std::atan2(4, 3), 5)}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    // Low bits of any value are snap modes only.
    SnapMode(r.mode | 0x1FF);
    Begin(0);
    host->log.clear();
    host->Point(1, 1);
    host->Point(4, 5);
    EXPECT_EQ(Results(kResultCoordinates), r.texts);
    EXPECT_EQ(Count(kMsgRelativeOrigin), 0u);
    host->End();
  }
}

// A 3D polyline vertex at (x, y, z) lends its height to a point given there.
GraphicRecord* Poly3(AppRecord* app, GraphicRecord* root, DrawingRecord* drawing,
                     const std::vector<std::array<double, 3>>& pts) {
  GraphicRecord* g = GraphicNewEx(app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (const auto& p : pts) GraphicVertexAdd(g, VertexSet(v, p[0], p[1], p[2]));
  VertexDispose(&v);
  GraphicAdd(root, g);
  GraphicSetTreeIDs(g, drawing);
  return g;
}

TEST_F(CoordinatesTest, RelativeOriginAskedAtEveryResetWithItsHeight) {
  SnapMode(0);
  // The origin lies on a graphic point 7 high.
  Poly3(host->app, host->root, host->drawing, {{2, 3, 7}, {20, 3, 7}});
  host->relative_origin[0] = 2, host->relative_origin[1] = 3;
  host->log.clear();
  Begin(0);
  ASSERT_EQ(Count(kMsgRelativeOrigin), 1u);
  EXPECT_EQ(Tool()->relative_origin()[0], 2);
  EXPECT_EQ(Tool()->relative_origin()[1], 3);
  EXPECT_EQ(Tool()->relative_origin()[2], 7);
  // A point on nothing: z 0, so 7 below the origin; the polar distance with z.
  SnapMode(kSnapPolar);
  host->Point(5, 7);
  EXPECT_EQ(LastResult(kResultCoordinates), Polar("8.6 mm", std::atan2(4, 3), 5));
  // The next one from this point; the origin moves with each point.
  host->Point(8, 11);
  EXPECT_EQ(LastResult(kResultCoordinates), Polar("5 mm", std::atan2(4, 3), 5));
  EXPECT_EQ(Tool()->relative_origin()[0], 8);
  // A unit chosen reports the same point again, still from the previous one.
  host->log.clear();
  EXPECT_EQ(host->ChooseMenu(9, 11), 208);
  EXPECT_EQ(LastResult(kResultCoordinates), Polar("0.01 m", std::atan2(4, 3), 5));
  // Esc resets: the host is asked again (a saved point: no announcement).
  host->log.clear();
  host->relative_origin[0] = 100;
  host->Cancel();
  EXPECT_EQ(Count(kMsgRelativeOrigin), 1u);
  EXPECT_EQ(Tool()->relative_origin()[0], 100);
  EXPECT_EQ(Tool()->relative_origin()[2], 0);
  // The absolute mode asks nothing.
  SnapMode(kSnapAbsolute);
  host->log.clear();
  host->Cancel();
  EXPECT_EQ(Count(kMsgRelativeOrigin), 0u);
}

TEST_F(CoordinatesTest, PolarDistancesAndUnits) {
  SnapMode(kSnapAbsolute | kSnapPolar);
  Poly3(host->app, host->root, host->drawing, {{3, 4, 12}, {30, 4, 12}});
  Begin(0);
  host->Point(3, 4);
  // The world distance with z, the paper one without.
  EXPECT_EQ(LastResult(kResultCoordinates), Polar("13 mm", std::atan2(4, 3), 5));
  struct Row {
    int32_t position;
    const char* dist;
  };
  const Row rows[] = {{2, "0.51 in"}, {4, "0.04 ft"}, {8, "13 mm"}, {9, "0.01 m"}, {1, "13 mm"}};
  for (const Row& r : rows) {
    host->log.clear();
    EXPECT_EQ(host->ChooseMenu(r.position, 2 + r.position), 208) << r.position;
    EXPECT_EQ(LastResult(kResultCoordinates), Polar(r.dist, std::atan2(4, 3), 5)) << r.position;
  }
  // The current unit again sends nothing.
  host->log.clear();
  EXPECT_EQ(host->ChooseMenu(1, 3), 16);
  EXPECT_TRUE(host->log.empty());
  EXPECT_EQ(Tool()->units().choice(), 106);
  // Feet and inches carry no unit name; the checked item follows the choice.
  host->ChooseMenu(6, 8);
  EXPECT_EQ(MenuWords()[6], 0x80000 | (111 - 99));
  EXPECT_EQ(Tool()->units().system(), 3);
  // The choice survives Esc.
  host->Cancel();
  EXPECT_EQ(Tool()->units().unit(), "ft");
  EXPECT_EQ(Tool()->units().system(), 3);
  host->log.clear();
  host->Point(3, 4);
  EXPECT_EQ(LastResult(kResultCoordinates).find(" ft"), std::string::npos);
}

TEST_F(CoordinatesTest, Failures) {
  Begin(0);
  // A unit that is not found: no record, 0 (with the point bit).
  UnitsSetLinearUnit(Vars(), "no such unit");
  host->log.clear();
  EXPECT_EQ(host->Point(1, 2), 0x40);
  EXPECT_EQ(Count(kMsgMeasureResult), 0u);
  UnitsSetLinearUnit(Vars(), "mm");
  // Every engine allocation of a point failed in turn (the record's among
  // them): 0xC000 and no record, or the whole result.
  auto next = Fn<int32_t (*)(void*, VertexRecord*, int32_t)>("EDDnextpoint");
  VertexRecord* at = VertexNewEx(1, 2, 0);
  int failures = 0;
  for (int32_t n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    host->log.clear();
    MODLXTestFailAllocation(n);
    const int32_t r = next(host->dragger, at, 1);
    MODLXTestFailAllocation(0);
    if ((r & 0xC000) == 0xC000) {
      ++failures;
      EXPECT_EQ(Count(kMsgMeasureResult, true), 0u);
    } else {
      EXPECT_EQ(r, 4097 + 0x40);
      EXPECT_EQ(Count(kMsgMeasureResult, true), 1u);
    }
  }
  VertexDispose(&at);
  EXPECT_GE(failures, 4);
  // No drawing variables: reset 0x8000, a point 4097 without text.
  HideVariables();
  host->log.clear();
  EXPECT_EQ(host->Point(1, 2), 4097 + 0x40);
  EXPECT_EQ(Count(kMsgMeasureResult), 0u);
  EXPECT_EQ(Call0("EDDcancel"), 0x8000);
  RestoreVariables();
  EXPECT_EQ(Call0("EDDcancel"), 82);
}

TEST_F(CoordinatesTest, NothingAddedAndNothingLeft) {
  const int64_t before = MODLXTestLiveBlocks();
  {
    const std::string drawing = host->Dump();
    SnapMode(0);
    Begin(0);
    host->Point(1, 1);
    host->Point(2, 5);
    host->ChooseMenu(8, 10);
    host->ChooseMenu(0, 2);
    EXPECT_EQ(host->Dump(), drawing);
    char title[64] = "";
    EXPECT_EQ(UndoEngineUndoPrompt(host->drawing, title, sizeof title), 0);
    CheckCancelLeavesFreshRender();
    host->End();
  }
  EXPECT_EQ(MODLXTestLiveBlocks(), before);
}

// A main frame that frees result records but leaves the 4527 vertex alone.
LRESULT CALLBACK SilentFrame(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == 4521 && lparam) {
    MODLXDisposeEx(reinterpret_cast<void*>(lparam));
    return 0;
  }
  return DefWindowProc(window, message, wparam, lparam);
}

TEST_F(CoordinatesTest, AnOriginTheHostLeavesUntouchedIsTheDrawingsOrigin) {
  SnapMode(0);
  host->relative_origin[0] = 50;
  Begin(0);
  ASSERT_EQ(Tool()->relative_origin()[0], 50);
  WNDCLASS wc{};
  wc.lpfnWndProc = SilentFrame;
  wc.lpszClassName = "GaugeSilentFrame";
  RegisterClass(&wc);
  HWND silent = CreateWindowEx(0, "GaugeSilentFrame", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(silent, nullptr);
  Fn<void (*)(void*, HWND)>("EDDSetMainFrameWnd")(host->dragger, silent);
  EXPECT_EQ(Call0("EDDcancel"), 82);
  EXPECT_EQ(Tool()->relative_origin()[0], 0);
  EXPECT_EQ(Tool()->relative_origin()[1], 0);
  EXPECT_EQ(Tool()->relative_origin()[2], 0);
  Fn<void (*)(void*, HWND)>("EDDSetMainFrameWnd")(host->dragger, host->main_frame);
  DestroyWindow(silent);
}

}  // namespace
}  // namespace gaugetest
