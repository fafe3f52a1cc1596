// The area tool: typed and picked boundaries of either orientation, arcs
// through their chord polygons, the fill preview outside the tree, Close,
// the squared-unit texts, the menus, the unit choices and the failures.
#include <cmath>
#include <numbers>

#include "area.h"
#include "measure_tool_fixture.h"
#include "modlx/records.h"

namespace gaugetest {
namespace {

using qv::tools::CAreaDragger;
using qv::tools::SquaredUnitText;

constexpr double kPi = std::numbers::pi;

class AreaTest : public MeasureToolTest {
 protected:
  void SetUp() override {
    MeasureToolTest::SetUp();
    if (!HasFatalFailure()) Begin(3);
    host->log.clear();
  }
  CAreaDragger* A() const { return As<CAreaDragger>(); }
  std::string Expected(double area) {
    char b[128] = "";
    qv::tools::FormatPaperLength(host->drawing, area, b, 128);
    double v = 0;
    DrawingStdTextToNumericEx(host->drawing, std::string(b, strcspn(b, " ")).c_str(), &v, 0, 20531);
    return "WORLD COORDINATES:\r\nArea =" + SquaredUnitText(Length(area)) + "\r\n \r\nPAPER COORDINATES:\r\nArea =" +
           SquaredUnitText(Paper(v)) + "\r\n";
  }
  void Typed(const Points& pts) {
    for (const auto& [x, y] : pts) Click(x, y);
  }
};

TEST(SquaredUnitTextTest, SquareBeforeTheLastWord) {
  const std::pair<const char*, const char*> rows[] = {
      {"12.5 mm", "12.5  Square mm"},
      {"4", " Square 4"},
      {"1 1/2 in", "1 1/2  Square in"},
      {"", " Square "},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(SquaredUnitText(in), out) << in;
}

TEST_F(AreaTest, ATypedSquareClosedByTheMenuEitherWayRound) {
  const size_t graphics = Graphics().size();
  for (const Points& square : {Points{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, Points{{0, 0}, {0, 2}, {2, 2}, {2, 0}}}) {
    Call0("EDDcancel");
    ClearRecorded();
    host->log.clear();
    Typed(square);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(A()->preview(), nullptr);
    EXPECT_EQ(Item(1), 81);
    // Closing finishes once: one beep, one preview, one record.
    EXPECT_EQ(Beeps(), std::vector<UINT>{48});
    ASSERT_NE(A()->preview(), nullptr);
    EXPECT_EQ(GraphicGetParent(A()->preview()), nullptr);
    EXPECT_EQ(Added(), A()->preview());
    EXPECT_EQ(GraphicGetBrushStyle(A()->preview()), 1);
    EXPECT_EQ(GraphicGetTextFlags(A()->preview()) & 1, 1);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Last(), Expected(4));
    EXPECT_DOUBLE_EQ(A()->area(), 4);
    // In vertex mode the path and the preview stay.
    EXPECT_EQ(A()->pieces().size(), 2u);
  }
  // Nothing was added to the drawing and no undo record made.
  EXPECT_EQ(Graphics().size(), graphics);
  EXPECT_EQ(UndoTitle(), "");
}

TEST_F(AreaTest, ThePreviewStaysUntilTheNextPointOrAStepBack) {
  Typed({{0, 0}, {4, 0}, {4, 3}, {0, 0}});
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Last(), Expected(6));
  ASSERT_NE(A()->preview(), nullptr);
  EXPECT_EQ(MenuWords(), (std::vector<int32_t>{2, 0x30003, 4, 5, 0x80007, 8, 9, 10, 11, 14, 15}));
  // The next point drops it and clears the host's display.
  host->log.clear();
  Click(10, 10);
  EXPECT_EQ(A()->preview(), nullptr);
  EXPECT_EQ(Messages(), std::vector<std::string>{"4521"});
  Click(0, 0);
  ASSERT_NE(A()->preview(), nullptr);
  host->log.clear();
  EXPECT_EQ(Item(2), 81);
  EXPECT_EQ(A()->preview(), nullptr);
  EXPECT_EQ(Messages(), std::vector<std::string>{"4521"});
  // Finish: the next point starts a new measurement.
  Click(0, 0);
  EXPECT_EQ(Item(0), 208);
  EXPECT_EQ(MenuWords()[0], 0x30002);
  Click(50, 50);
  EXPECT_EQ(A()->preview(), nullptr);
  EXPECT_EQ(A()->pieces().size(), 1u);
  EXPECT_EQ(A()->TotalVertices(), 1);
}

TEST_F(AreaTest, PickedLinesDrawnEitherWayAndACircle) {
  // Lines that do not meet, two of them drawn against the path: they are
  // joined by straight lines and taken whole, each walked towards its
  // free end.
  Poly({{0, 0}, {4, 0}});
  Poly({{4, 4}, {4, 0.5}});
  Poly({{0, 4}, {3.5, 4}});
  Arc(10, 10, 1, 0, 0);
  EXPECT_EQ(Item(3), 144);
  Click(2, 0);
  Click(4, 2);
  Click(2, 4);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(Pieces(), (std::vector<Points>{{{0, 0}, {4, 0}}, {{4, 0}, {4, 0.5}}, {{4, 4}, {4, 0.5}},
                                           {{4, 4}, {3.5, 4}}, {{0, 4}, {3.5, 4}}}));
  EXPECT_EQ(Item(1), 81);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NEAR(A()->area(), 16, 1e-12);
  EXPECT_EQ(Last(), Expected(16));
  // Lines meeting at their ends, closed by a click at the start: entity
  // mode restarts at once; the preview stays until the next point.
  Call0("EDDcancel");
  Poly({{20, 0}, {22, 0}});
  Poly({{22, 2}, {22, 0}});
  Poly({{22, 2}, {20, 2}});
  Poly({{20, 0}, {20, 2}});
  host->log.clear();
  Click(21, 0);
  Click(22, 1);
  Click(21, 2);
  Click(20, 1);
  EXPECT_EQ(Item(1), 81);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NEAR(A()->area(), 4, 1e-12);
  // A circle closed by the menu: its 1800-chord polygon.
  Call0("EDDcancel");
  Click(11, 10);
  host->log.clear();
  ClearRecorded();
  EXPECT_EQ(Item(1), 81);
  EXPECT_EQ(Beeps(), std::vector<UINT>{48});
  EXPECT_NEAR(A()->area(), 900 * std::sin(2 * kPi / 1800), 1e-9);
  EXPECT_EQ(Texts().size(), 1u);
}

TEST_F(AreaTest, EntityModeRestartsAtOnceWhenAClickCloses) {
  // Three lines of a triangle; a second click on the third line, at the
  // path's start, closes the path.
  Poly({{0, 0}, {4, 0}});
  Poly({{4, 0}, {0, 3}});
  Poly({{0, 3}, {0, 0}});
  Item(3);
  Click(2, 0);
  Click(2, 1.5);
  Click(0, 1);
  Click(0, 0);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NEAR(A()->area(), 6, 1e-12);
  EXPECT_TRUE(A()->pieces().empty());
  ASSERT_NE(A()->preview(), nullptr);
  host->log.clear();
  Click(2, 0);
  EXPECT_EQ(A()->preview(), nullptr);
  EXPECT_EQ(Messages(), std::vector<std::string>{"4521"});
}

TEST_F(AreaTest, UnitChoicesResendWithoutRecomputing) {
  Typed({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  Item(1);
  // The path moved behind the tool's back: a unit choice keeps the area.
  qv::tools::PathPoints moved = qv::tools::ReadPathPoints(A()->pieces()[0]);
  moved[1].x = 20;
  qv::tools::WritePathPoints(A()->pieces()[0], moved);
  struct Row {
    char key;
    int32_t answer;
    const char* area;
  };
  const Row rows[] = {
      {'7', 208, "Area =100  Square mm\r\n"}, {'7', 16, nullptr}, {'8', 208, "Area =0  Square m\r\n"},
      {'1', 208, "Area =0.16  Square in\r\n"}, {'0', 208, "Area =100  Square mm\r\n"}, {'0', 16, nullptr},
  };
  for (const Row& r : rows) {
    host->log.clear();
    EXPECT_EQ(Key(r.key), r.answer) << r.key;
    if (!r.area) {
      EXPECT_TRUE(Messages().empty()) << r.key;
      continue;
    }
    ASSERT_EQ(Texts().size(), 1u) << r.key;
    EXPECT_NE(Last().find(std::string("WORLD COORDINATES:\r\n") + r.area), std::string::npos) << r.key << Last();
  }
  EXPECT_DOUBLE_EQ(A()->area(), 100);
  // No feet-inch items and no keys 5 and 6.
  for (const ACCEL& a : host->Accelerators()) EXPECT_TRUE(a.key != '5' && a.key != '6') << a.key;
}

TEST_F(AreaTest, PromptsHelpAndMenuWords) {
  EXPECT_EQ(Call0("EDDgetHelpID"), 29451);
  EXPECT_EQ(Call0("EDDgetpromptID"), 406);
  const std::vector<int32_t> units = {0x80007, 8, 9, 10, 11, 14, 15};
  auto words = [&](std::vector<int32_t> head) {
    head.insert(head.end(), units.begin(), units.end());
    return head;
  };
  EXPECT_EQ(MenuWords(), words({0x30002, 0x30003, 0x30004, 5}));
  Typed({{0, 0}, {5, 0}});
  EXPECT_EQ(MenuWords(), words({0x30002, 0x30003, 4, 5}));
  Click(5, 5);
  EXPECT_EQ(MenuWords(), words({0x30002, 3, 4, 5}));
  EXPECT_EQ(Item(3), 144);
  EXPECT_EQ(Call0("EDDgetpromptID"), 407);
  EXPECT_EQ(Fn<VertexRecord* (*)(void*)>("EDDgetORTHOOrigin")(host->dragger), nullptr);
  EXPECT_EQ(MenuWords(), words({0x30002, 3, 4, 0x80005}));
  EXPECT_EQ(Item(3), 16);
  EXPECT_NE(Fn<VertexRecord* (*)(void*)>("EDDgetORTHOOrigin")(host->dragger), nullptr);
  const std::pair<int32_t, int32_t> help[] = {{1, 29727}, {2, 29722}, {3, 29723}, {4, 29727}, {5, 29725}, {6, 29727}};
  for (const auto& [item, id] : help) EXPECT_EQ(Call1("EDDGetLMHelpID", item), id) << item;
}

TEST_F(AreaTest, DegenerateBoundariesSendNothing) {
  // An area of 1e-8: a beep and a preview, no record.
  Typed({{0, 0}, {1e-4, 0}, {0, 2e-4}});
  EXPECT_EQ(Item(1), 81);
  EXPECT_NEAR(A()->area(), 1e-8, 1e-20);
  EXPECT_TRUE(Texts().empty());
  // Coinciding points and zero-length segments.
  Call0("EDDcancel");
  Typed({{1, 1}, {1, 1}, {1, 1}, {1, 1}});
  Item(1);
  EXPECT_EQ(A()->area(), 0);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(AreaTest, Failures) {
  Typed({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  Item(1);
  ASSERT_EQ(Texts().size(), 1u);
  // A unit that is not found: 0x8000 and no record.
  UnitsSetLinearUnit(Vars(), "no such unit");
  host->log.clear();
  EXPECT_EQ(A()->AfterFinish(0), 0x8000);
  EXPECT_TRUE(Texts().empty());
  UnitsSetLinearUnit(Vars(), "mm");
  // The record cannot be made: the engine failure.
  host->log.clear();
  MODLXTestFailAllocation(1);
  const int32_t failed = Item(5);
  MODLXTestFailAllocation(0);
  EXPECT_EQ(failed, 0xC000);
  EXPECT_TRUE(Texts().empty());
  // The paper steps fail: the world figure alone.
  VertexRecord* none = VertexNewEx(0, 0, 0);
  UnitsSetLinearFactors(Vars(), none);
  VertexDispose(&none);
  host->log.clear();
  EXPECT_EQ(Item(9), 208);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Last(), "WORLD COORDINATES:\r\nArea =" + SquaredUnitText(Length(4)) +
                        "\r\n \r\nPAPER COORDINATES:\r\nArea =\r\n");
}

TEST_F(AreaTest, CancelLeavesAFreshRenderAndNoBlocksRemain) {
  Typed({{0, 0}, {20, 0}, {20, 20}, {0, 0}});
  ASSERT_NE(A()->preview(), nullptr);
  CheckCancelLeavesFreshRender();
  EXPECT_EQ(A()->preview(), nullptr);
  // A preview removed by One Step Back leaves the view as a fresh render too.
  Typed({{0, 0}, {20, 0}, {20, 20}, {0, 0}});
  ValidateRect(host->view_window, nullptr);
  host->UpdateWindow();
  const std::vector<uint32_t> shown = host->Pixels();
  EXPECT_EQ(Item(2), 81);
  EXPECT_EQ(A()->preview(), nullptr);
  PaintInvalidArea();
  EXPECT_NE(host->Pixels(), shown);
  CheckCancelLeavesFreshRender();
  // The preview goes with the tool: no engine block is left.
  host->End();
  const int64_t before = MODLXTestLiveBlocks();
  int32_t r = 0;
  host->log.clear();
  ASSERT_NE(host->Start(plugin, 3, &r, plugin.first_id), nullptr);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"4520", "4521", "4521 4454"}));
  Typed({{0, 0}, {20, 0}, {20, 20}, {0, 0}});
  Item(2);
  Click(0, 0);
  ASSERT_NE(A()->preview(), nullptr);
  host->End();
  EXPECT_EQ(MODLXTestLiveBlocks(), before);
}

}  // namespace
}  // namespace gaugetest
