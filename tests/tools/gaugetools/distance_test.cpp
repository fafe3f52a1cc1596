// The distance tool: the result texts over vertex, entity and
// single-entity modes, the picks, the mode items, prompts, menus and help
// ids, the unit choices, and its failures.
#include <cmath>
#include <numbers>

#include "distance.h"
#include "measure_tool_fixture.h"
#include "modlx/records.h"

namespace gaugetest {
namespace {

using qv::tools::CDistanceDragger;
using qv::tools::MeasureDirection;
using qv::tools::PathPoint;

constexpr double kPi = std::numbers::pi;

class DistanceTest : public MeasureToolTest {
 protected:
  void SetUp() override {
    MeasureToolTest::SetUp();
    if (!HasFatalFailure()) Begin(1);
    host->log.clear();
  }
  CDistanceDragger* D() const { return As<CDistanceDragger>(); }

  // The expected text: the total, the ends (dx, dy), the world last
  // segment (length, and its offsets when given) and the paper one.
  struct Figures {
    double total;
    bool ends;
    double dx, dy;
    double segment = 0;
    bool segment_offsets = false;
    double sx = 0, sy = 0;
    bool paper_segment = false;
  };
  std::string Offsets(double dx, double dy, bool paper) {
    std::string t = "DeltaX=" + (paper ? Paper(dx) : Length(dx)) + "\r\n";
    t += "DeltaY=" + (paper ? Paper(dy) : Length(dy)) + "\r\n";
    double a = 0;
    if (MeasureDirection({0, 0, 0}, {dx, dy, 0}, &a)) t += "Angle(with 0X)=" + Angle(a) + "\r\n";
    return t;
  }
  std::string Expected(const Figures& f) {
    const std::string ends = "Correspond to the first\r\n and last points:\r\n";
    std::string t = "WORLD COORDINATES:\r\nDist=" + Length(f.total) + "\r\n\r\n";
    if (f.ends) t += ends + Offsets(f.dx, f.dy, false) + "\r\n";
    if (f.segment != 0) {
      t += "For last segment:\r\nDist=" + Length(f.segment) + "\r\n";
      if (f.segment_offsets) t += Offsets(f.sx, f.sy, false);
      t += "\r\n";
    }
    t += "PAPER COORDINATES:\r\nDist=" + Paper(f.total) + "\r\n\r\n";
    if (f.ends) t += ends + Offsets(f.dx, f.dy, true) + "\r\n";
    if (f.paper_segment) {
      t += "For last segment:\r\nDist=" + Paper(std::hypot(f.sx, f.sy)) + "\r\n" + Offsets(f.sx, f.sy, true) + "\r\n";
    }
    return t;
  }
};

TEST_F(DistanceTest, DirectionsOfVectors) {
  struct Row {
    PathPoint b;
    double angle;  // -1: none
  };
  const Row rows[] = {
      {{1, 0, 0}, 0},          {{1, 1, 0}, kPi / 4},     {{0, 1, 0}, kPi / 2},     {{-1, 0, 0}, kPi},
      {{0, -1, 0}, 3 * kPi / 2}, {{1, -1, 0}, 7 * kPi / 4}, {{0, 0, 1}, kPi / 2},     {{10, 0, 0}, 0},
      {{1e-7, 0, 0}, -1},      {{0, 0, 1e-8}, -1},       {{-1e-6, 0, 0}, kPi},
  };
  for (const Row& r : rows) {
    double a = 99;
    const PathPoint from{0, 0, 0};
    const PathPoint to = r.b;
    ASSERT_EQ(MeasureDirection(from, to, &a), r.angle >= 0) << r.b.x << "," << r.b.y << "," << r.b.z;
    if (r.angle >= 0) {
      EXPECT_NEAR(a, r.angle, 1e-9) << r.b.x << "," << r.b.y << "," << r.b.z;
    }
  }
}

TEST_F(DistanceTest, TextsOverTheThreeModes) {
  Poly({{100, 100}, {104, 100}, {104, 103}});  // 7 long
  Poly({{0, 50}, {10, 50}});
  Poly({{10, 50}, {10, 60}});
  Arc(200, 200, 1, 0, 0);  // a circle
  const double circle = 1800 * 2 * std::sin(kPi / 1800);

  // Vertex mode: two points, then the third with the last segment.
  Click(0, 0);
  EXPECT_TRUE(Texts().empty());
  Click(3, 4);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Last(), Expected({5, true, 3, 4}));
  Click(3, 0);
  EXPECT_EQ(Last(), Expected({9, true, 3, 0, 4, true, 0, -4, true}));
  EXPECT_EQ(D()->step(), 3);
  Click(0, 0);
  EXPECT_EQ(Last(), Expected({12, true, 0, 0, 3, true, -3, 0, true}));
  EXPECT_EQ(D()->step(), 3);

  // Entity mode: the first click sends nothing, the second the path of
  // both lines cut at their common end and the last piece's figures.
  Call0("EDDcancel");
  EXPECT_EQ(Item(3), 208);
  host->log.clear();
  Click(5, 50);
  EXPECT_TRUE(Texts().empty());
  Click(10, 53);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Last(), Expected({13, true, 10, 3, 3, true, 0, 3}));

  // Single entity: each click measures its graphic alone, a polyline by
  // its first and last vertices, a circle without ends.
  EXPECT_EQ(Item(4), 208);
  host->log.clear();
  Click(102, 100);
  EXPECT_EQ(Last(), Expected({7, true, 4, 3}));
  Click(201, 200);
  EXPECT_EQ(Last(), Expected({circle, false, 0, 0}));
  EXPECT_NEAR(D()->total(), circle, 1e-12);
  EXPECT_EQ(Texts().size(), 2u);
  EXPECT_EQ(D()->pieces().size(), 1u);
}

TEST_F(DistanceTest, EveryRecordFollowsAClearAndTheAnnouncementAtReset) {
  Click(0, 0);
  Click(3, 4);
  Click(3, 0);
  Key('1');
  const auto m = Messages();
  ASSERT_EQ(m.size(), 6u);
  for (size_t i = 0; i < m.size(); i += 2) {
    EXPECT_EQ(m[i], "4520");
    EXPECT_EQ(m[i + 1], "4521 4452");
  }
  // A new drawing: the tool has a path graphic, so no announcement.
  host->log.clear();
  Call0("EDDcancel");
  EXPECT_TRUE(Messages().empty());
  // A fresh tool announces itself.
  host->End();
  host->log.clear();
  int32_t r = 0;
  ASSERT_NE(host->Start(plugin, 1, &r, plugin.first_id), nullptr);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"4520", "4521", "4521 4452"}));
  EXPECT_EQ(Texts(), std::vector<std::string>{""});
}

TEST_F(DistanceTest, EntityPicks) {
  GraphicRecord* a = Poly({{0, 0}, {10, 0}});
  GraphicRecord* b = Poly({{10, 0}, {10, 10}});
  Item(3);
  // Nothing at the first click: a beep, the count stays 0.
  Click(50, 50);
  EXPECT_EQ(Beeps(), std::vector<UINT>{48});
  EXPECT_EQ(D()->step(), 0);
  EXPECT_EQ(D()->picked_graphic(), nullptr);
  Click(5, 0);
  EXPECT_EQ(D()->picked_graphic(), a);
  EXPECT_EQ(D()->previous_graphic(), a);
  EXPECT_EQ(MenuWords()[0], 0x30002);  // no Finish with one pick
  // Nothing at the second: the previous pick is kept, nothing sent.
  Click(50, 50);
  EXPECT_EQ(D()->picked_graphic(), a);
  EXPECT_EQ(D()->step(), 1);
  EXPECT_TRUE(Texts().empty());
  Click(10, 5);
  EXPECT_EQ(D()->picked_graphic(), b);
  EXPECT_EQ(Texts().size(), 1u);
  EXPECT_EQ(MenuWords()[0], 2);
  EXPECT_NEAR(D()->total(), 15, 1e-12);

  // The same graphic twice: a beep and a restart.
  Call0("EDDcancel");
  ClearRecorded();
  host->log.clear();
  Click(5, 0);
  Click(7, 0);
  EXPECT_EQ(Beeps(), std::vector<UINT>{48});
  EXPECT_TRUE(Texts().empty());
  EXPECT_TRUE(D()->pieces().empty());
  EXPECT_EQ(D()->step(), 0);
  EXPECT_EQ(D()->picked_graphic(), nullptr);
}

TEST_F(DistanceTest, ByEntityAndSingleEntitySwitchEachOther) {
  struct Row {
    int32_t position;
    int32_t answer;
    int32_t by_entity, single;
  };
  const Row rows[] = {
      {3, 208, 1, 0}, {3, 80, 0, 0}, {4, 208, 1, 1}, {4, 80, 1, 0},
      {4, 208, 1, 1}, {3, 80, 0, 0}, {3, 208, 1, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Item(r.position), r.answer) << r.position;
    EXPECT_EQ(D()->by_entity(), r.by_entity) << r.position;
    EXPECT_EQ(D()->single(), r.single) << r.position;
  }
  // Single entity cancels first: the path is dropped.
  Item(3);
  Click(0, 0);
  Click(5, 5);
  Item(4);
  EXPECT_TRUE(D()->pieces().empty());
}

TEST_F(DistanceTest, PromptsOriginsAndMenuWordsPerState) {
  auto origin = [&] { return Fn<VertexRecord* (*)(void*)>("EDDgetORTHOOrigin")(host->dragger); };
  EXPECT_EQ(Call0("EDDgetHelpID"), 29450);
  EXPECT_EQ(Call0("EDDgetpromptID"), 408);
  EXPECT_EQ(origin(), nullptr);
  // 101 to 105, then the units 106 to 114 with the default checked.
  const std::vector<int32_t> units = {0x80007, 8, 9, 10, 11, 12, 13, 14, 15};
  auto words = [&](std::vector<int32_t> head) {
    head.insert(head.end(), units.begin(), units.end());
    return head;
  };
  EXPECT_EQ(MenuWords(), words({0x30002, 0x30003, 0x30004, 5, 6}));
  Click(0, 0);
  EXPECT_EQ(Call0("EDDgetpromptID"), 409);
  ASSERT_NE(origin(), nullptr);
  EXPECT_EQ(VertexGetX(origin()), 0);
  EXPECT_EQ(MenuWords(), words({0x30002, 0x30003, 0x30004, 5, 6}));
  Click(10, 0);
  EXPECT_EQ(MenuWords(), words({2, 0x30003, 4, 5, 6}));
  Click(10, 10);
  EXPECT_EQ(VertexGetY(origin()), 10);
  EXPECT_EQ(MenuWords(), words({2, 3, 4, 5, 6}));
  Item(3);
  EXPECT_EQ(origin(), nullptr);
  EXPECT_EQ(MenuWords(), words({2, 3, 4, 0x80005, 6}));
  Item(3);
  EXPECT_EQ(Item(0), 208);  // Finish
  EXPECT_EQ(origin(), nullptr);
  EXPECT_EQ(MenuWords(), words({0x30002, 0x30003, 4, 5, 6}));
  // Entity and single-entity prompts; single forces entity mode on in the list.
  Call0("EDDcancel");
  Item(3);
  EXPECT_EQ(Call0("EDDgetpromptID"), 410);
  EXPECT_EQ(MenuWords(), words({0x30002, 0x30003, 0x30004, 0x80005, 6}));
  Item(4);
  EXPECT_EQ(MenuWords(), words({0x30002, 0x30003, 0x30004, 0x80005, 0x80006}));
  // Help ids of the local-menu items (host ids: string id less 99).
  const std::pair<int32_t, int32_t> help[] = {{1, 29727}, {2, 29722}, {3, 29723}, {4, 29724},
                                              {5, 29725}, {6, 29726}, {7, 29727}, {15, 29727}};
  for (const auto& [item, id] : help) EXPECT_EQ(Call1("EDDGetLMHelpID", item), id) << item;
}

TEST_F(DistanceTest, UnitChoicesResendWithoutRecomputing) {
  UnitsSetLinearUnit(Vars(), "mm");
  Click(0, 0);
  Click(25.4, 0);
  Click(25.4, 25.4);
  ASSERT_EQ(Texts().size(), 2u);
  // The path changed behind the tool's back: a unit choice keeps the total.
  qv::tools::PathPoints moved = qv::tools::ReadPathPoints(D()->pieces()[0]);
  moved[1].x = 50.8;
  qv::tools::WritePathPoints(D()->pieces()[0], moved);
  struct Row {
    char key;
    int32_t answer;
    const char* dist;
  };
  const Row rows[] = {
      {'1', 208, "Dist=2 in\r\n"},     {'2', 208, "Dist=2 in\r\n"},    {'3', 208, "Dist=0.17 ft\r\n"},
      {'5', 208, "Dist=2\"\r\n"},       {'7', 208, "Dist=50.8 mm\r\n"}, {'8', 208, "Dist=0.05 m\r\n"},
      {'8', 16, nullptr},              {'0', 208, "Dist=50.8 mm\r\n"}, {'0', 16, nullptr},
  };
  for (const Row& r : rows) {
    host->log.clear();
    EXPECT_EQ(Key(r.key), r.answer) << r.key;
    if (!r.dist) {
      EXPECT_TRUE(Messages().empty()) << r.key;
      continue;
    }
    ASSERT_EQ(Texts().size(), 1u) << r.key;
    EXPECT_NE(Last().find(std::string("WORLD COORDINATES:\r\n") + r.dist), std::string::npos) << r.key << Last();
  }
  EXPECT_DOUBLE_EQ(D()->total(), 50.8);

  // The menu by position does the same: item 12 is "Unit:Dec mm".
  host->log.clear();
  EXPECT_EQ(Item(12), 208);
  EXPECT_EQ(Texts().size(), 1u);
  EXPECT_EQ(D()->units().choice(), 113);
  // The last segment is given again in the unit.
  EXPECT_NE(Last().find("For last segment:\r\nDist=25.4 mm\r\nDeltaX=0 mm\r\nDeltaY=25.4 mm\r\n"), std::string::npos)
      << Last();
}

TEST_F(DistanceTest, StepBackAndClose) {
  Click(0, 0);
  Click(10, 0);
  Click(10, 10);
  host->log.clear();
  EXPECT_EQ(Item(2), 81);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Last(), Expected({10, true, 10, 0}));
  EXPECT_EQ(D()->step(), 3);
  Click(10, 10);
  EXPECT_EQ(Last(), Expected({20, true, 10, 10, 10, true, 0, 10, true}));
  // Close joins the ends and sends the whole ring.
  host->log.clear();
  EXPECT_EQ(Item(1), 81);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NEAR(D()->total(), 20 + std::sqrt(200), 1e-12);
}

TEST_F(DistanceTest, Failures) {
  Click(0, 0);
  // A unit that is not found: no record, the point still taken.
  UnitsSetLinearUnit(Vars(), "no such unit");
  host->log.clear();
  EXPECT_EQ(Click(3, 4), 65);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(D()->AfterFinish(0), 0);
  UnitsSetLinearUnit(Vars(), "mm");
  // The record cannot be made: the engine failure, nothing sent.
  host->log.clear();
  MODLXTestFailAllocation(1);
  const int32_t failed = Item(6);
  MODLXTestFailAllocation(0);
  EXPECT_EQ(failed, 0xC000);
  EXPECT_TRUE(Texts().empty());
  // A paper text that cannot be made (no paper factor) ends the output:
  // nothing is sent.
  VertexRecord* none = VertexNewEx(0, 0, 0);
  UnitsSetLinearFactors(Vars(), none);
  VertexDispose(&none);
  host->log.clear();
  EXPECT_EQ(Item(12), 208);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DistanceTest, APointCuttingAPickedPieceSendsOneRecord) {
  Poly({{0, 0}, {10, 0}});
  Item(3);
  Click(2, 0);
  Item(3);
  host->log.clear();
  Click(6, 0);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"4520", "4521 4452"}));
}

TEST_F(DistanceTest, CancelLeavesAFreshRenderAndNoBlocksRemain) {
  Poly({{0, 0}, {30, 0}});
  const std::string before = host->Dump();
  Click(0, 10);
  Click(20, 10);
  Click(20, 30);
  CheckCancelLeavesFreshRender();
  Item(3);
  Click(10, 0);
  CheckCancelLeavesFreshRender();
  EXPECT_EQ(host->Dump(), before);
  host->End();
  const int64_t blocks = MODLXTestLiveBlocks();
  int32_t r = 0;
  ASSERT_NE(host->Start(plugin, 1, &r, plugin.first_id), nullptr);
  Click(0, 10);
  Click(20, 10);
  Item(3);
  Click(10, 0);
  host->End();
  EXPECT_EQ(MODLXTestLiveBlocks(), blocks);
}

}  // namespace
}  // namespace gaugetest
