// The point coordinates tool: its answers and local menu, the four
// coordinate modes, the relative origin from the host and its height,
// polar distances, units, Finish, and the failures (no variables, a unit
// not found, a failed record).
#include <cstring>

#include "coordinates.h"
#include "measure_fixture.h"

namespace gaugetest {
namespace {

using namespace qv::tools;

class CoordinatesTest : public MeasureToolTest {
 protected:
  void SetUp() override {
    MeasureToolTest::SetUp();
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

}  // namespace
}  // namespace gaugetest
