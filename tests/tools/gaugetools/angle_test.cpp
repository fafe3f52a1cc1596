// The angle tool: answers per step, the legs and the preview, the result
// texts and the compensation of the angular settings, One Step Back, By
// Entity and Finish, the picked lines (crossing, parallel, on one axis
// line, refused graphics), Esc at every step, nothing added and nothing
// left, and the failures.
#include <cmath>
#include <array>
#include <numbers>

#include "angle.h"
#include "measure_fixture.h"
#include "modlx/records.h"

namespace gaugetest {
namespace {

using namespace qv::tools;
using V3 = std::array<double, 3>;

class AngleTest : public MeasureToolTest {
 protected:
  void SetUp() override {
    MeasureToolTest::SetUp();
    if (HasFatalFailure()) return;
    TableSetIntVarEx(Vars(), "$LUPREC", 3);
    TableSetIntVarEx(Vars(), "$AUPREC", 1);
    SnapMode(0);
    ASSERT_EQ(Begin(2), 82);
    host->log.clear();
    ClearRecorded();
  }
  CAngleDragger* Tool() const { return static_cast<CAngleDragger*>(static_cast<CDragger*>(host->dragger)); }
  static V3 At(const VertexRecord* v) { return {VertexGetX(v), VertexGetY(v), VertexGetZ(v)}; }
  static std::vector<V3> All(GraphicRecord* g) {
    std::vector<V3> r;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
      r.push_back({std::round(VertexGetX(v) * 1e6) / 1e6 + 0.0, std::round(VertexGetY(v) * 1e6) / 1e6 + 0.0,
                   std::round(VertexGetZ(v) * 1e6) / 1e6 + 0.0});
    return r;
  }
  static std::vector<uint32_t> Flags(GraphicRecord* g) {
    std::vector<uint32_t> r;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
      r.push_back(VertexGetFlags(v) & 0x80);
    return r;
  }
  // The angle's texts: world at $LUPREC, paper at $AUPREC, in the drawing's system and sense.
  std::string AngleText(double radians, int32_t precision) {
    char b[128] = "";
    AngularUnitToText(UnitsAngleIToU(Vars(), radians, 1), UnitsGetAngularSystem(Vars()),
                      UnitsGetAngularDirection(Vars()), b, sizeof b, precision);
    return b;
  }
  std::string Both(double world, double paper) {
    return "WORLD COORDINATES:\r\nAngle =" + AngleText(world, 3) + "\r\n \r\nPAPER COORDINATES:\r\nAngle =" +
           AngleText(paper, 1);
  }
  int32_t Menu(int32_t position) { return host->ChooseMenu(position, 1 + position); }
  void Poly3(const std::vector<V3>& pts) {
    GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (const auto& p : pts) GraphicVertexAdd(g, VertexSet(v, p[0], p[1], p[2]));
    VertexDispose(&v);
    GraphicAdd(host->root, g);
    GraphicSetTreeIDs(g, host->drawing);
  }
  double DimRounding(GraphicRecord* g) {
    const int32_t method = Regen("QVW25DimAng");
    double d = -1;
    RegenMethodGetPropertyEx(host->app, method, g, RegenMethodGetBaseID(host->app, method) + 36, 0, VT_R8, &d);
    return d;
  }
};

constexpr double kRight = std::numbers::pi / 2;

TEST_F(AngleTest, AnswersPerStep) {
  Poly({{0, 0}, {40, 0}});
  Poly({{20, -20}, {20, 20}});
  struct Row {
    const char* what;
    int32_t prompt, help, can;
    std::vector<int32_t> words;
  };
  // Words: Finish (2), One Step Back (1), By Entity (5), 0x30000 disabled, 0x80000 checked.
  const Row rows[] = {
      {"start", 401, 29452, 0, {0x30002, 0x30001, 5}},
      {"vertex", 402, 29453, 1, {0x30002, 0x30001, 5}},
      {"end", 403, 29454, 1, {0x30002, 1, 5}},
      {"done", 401, 29454, 0, {2, 1, 5}},
      {"first line", 404, 29455, 0, {0x30002, 0x30001, 0x80005}},
      {"next line", 405, 29456, 0, {0x30002, 1, 0x80005}},
      {"lines done", 404, 29454, 0, {2, 1, 0x80005}},
  };
  const std::pair<double, double> clicks[] = {{10, 10}, {0, 10}, {0, 20}, {0, 0}, {30, 0}, {20, 10}, {0, 0}};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(rows[i].what);
    if (i == 4) {
      EXPECT_EQ(Menu(2), 82 + 128);
    }
    EXPECT_EQ(Tool()->step(), i);
    EXPECT_EQ(Call0("EDDgetpromptID"), rows[i].prompt);
    EXPECT_EQ(Call0("EDDgetHelpID"), rows[i].help);
    EXPECT_EQ(Call0("EDDcancancel"), rows[i].can);
    EXPECT_EQ(Call0("EDDcandragdepressed"), rows[i].can);
    EXPECT_EQ(Call0("EDDsupportsTemporaryORTHO"), rows[i].can);
    EXPECT_EQ(Tool()->getORTHOOrigin() != nullptr, rows[i].can == 1);
    EXPECT_EQ(MenuWords(), rows[i].words);
    if (i < 3 || i == 4 || i == 5) {
      EXPECT_EQ(host->Point(clicks[i].first, clicks[i].second), 4160);
    }
  }
  const std::pair<int32_t, int32_t> help[] = {{1, 29721}, {2, 29722}, {3, 0}, {4, 0}, {5, 29725}, {6, 0}};
  for (auto [item, id] : help) EXPECT_EQ(Call1("EDDGetLMHelpID", item), id) << item;
  EXPECT_EQ(Call0("EDDGetAccTableLength"), 3);
  const auto items = host->LocalMenu();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].caption, "Finish");
  EXPECT_EQ(items[1].caption, "One Step Back");
  EXPECT_EQ(items[2].caption, "By Entity");
  // By Entity off again: the vertex mode's start.
  EXPECT_EQ(Menu(2), 82);
  EXPECT_EQ(Tool()->step(), 0);
}

TEST_F(AngleTest, ThreePointsTheLegsThePreviewAndTheResult) {
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  EXPECT_EQ(host->Point(10, 0), 4160);
  // Two vertices at the start: the first follows the cursor, the second stays.
  GraphicRecord* legs = Tool()->legs();
  ASSERT_NE(legs, nullptr);
  EXPECT_EQ(All(legs), (std::vector<V3>{{10, 0, 0}, {10, 0, 0}}));
  EXPECT_EQ(Tool()->moving_vertex(), GraphicVertexAt(legs, 0));
  EXPECT_EQ(Tool()->fixed_vertex(), GraphicVertexAt(legs, 1));
  EXPECT_EQ(Tool()->getORTHOOrigin(), Tool()->fixed_vertex());
  EXPECT_EQ(GraphicGetPenColor(legs), 255);
  EXPECT_EQ(Tool()->preview(), nullptr);
  EXPECT_EQ(host->Drag(5, 5), 4);
  EXPECT_EQ(All(legs), (std::vector<V3>{{5, 5, 0}, {10, 0, 0}}));
  // On the fixed vertex the legs stay as they were.
  EXPECT_EQ(host->Drag(10, 0), 4);
  EXPECT_EQ(All(legs), (std::vector<V3>{{5, 5, 0}, {10, 0, 0}}));
  // The start again is ignored.
  EXPECT_EQ(host->Point(10, 0), 4160);
  EXPECT_EQ(Tool()->step(), 1);
  EXPECT_EQ(host->Point(0, 0), 4160);
  // The first leg went into the preview slot; new legs from the start over the vertex.
  ASSERT_NE(Tool()->preview(), nullptr);
  EXPECT_EQ(All(Tool()->preview()), (std::vector<V3>{{0, 0, 0}, {10, 0, 0}}));
  legs = Tool()->legs();
  EXPECT_EQ(All(legs), (std::vector<V3>{{10, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
  EXPECT_EQ(Tool()->moving_vertex(), GraphicVertexAt(legs, 2));
  EXPECT_EQ(Tool()->fixed_vertex(), GraphicVertexAt(legs, 1));
  EXPECT_EQ(GraphicGetPenColor(legs), 255);
  // The path pen under the leg colour.
  EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetPenWidth(legs)), 0.03f);
  EXPECT_EQ(host->Drag(3, 3), 4);
  EXPECT_EQ(All(legs)[2], (V3{3, 3, 0}));
  host->log.clear();
  EXPECT_EQ(host->Point(0, 10), 4160);
  EXPECT_EQ(Tool()->step(), 3);
  EXPECT_EQ(Results(kResultAngle), std::vector<std::string>{Both(kRight, kRight)});
  EXPECT_EQ(Messages(), (std::vector<std::string>{"4520", "4521/4453"}));
  // The preview: centre, start, end, the midpoint three times (the second flagged).
  GraphicRecord* preview = Tool()->preview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(All(preview), (std::vector<V3>{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {5, 5, 0}, {5, 5, 0}, {5, 5, 0}}));
  // (The kind marks its definition points as it regenerates.)
  EXPECT_EQ(Flags(preview)[4], 0x80u);
  ASSERT_NE(Regen("QVW25DimAng"), 0);
  EXPECT_EQ(GraphicGetRegenMethod(preview), Regen("QVW25DimAng"));
  EXPECT_DOUBLE_EQ(DimRounding(preview), 0.001);
  // Without a text record of its own it got one with style 0.
  EXPECT_NE(GraphicGetTextSt(preview), 0);
  EXPECT_EQ(GraphicGetTextStyle(preview), 0);
  EXPECT_EQ(All(Tool()->legs())[2], (V3{0, 10, 0}));
  // Never in the tree.
  for (GraphicRecord* g : Graphics()) EXPECT_NE(g, preview);
  // The next point starts again.
  EXPECT_EQ(host->Point(20, 0), 4160);
  EXPECT_EQ(Tool()->step(), 1);
  EXPECT_EQ(Tool()->preview(), nullptr);
  EXPECT_EQ(All(Tool()->legs()), (std::vector<V3>{{20, 0, 0}, {20, 0, 0}}));
}

TEST_F(AngleTest, RoundingOfThePreviewFollowsTheLinearPrecision) {
  for (int32_t precision : {0, 5, -1}) {
    SCOPED_TRACE(precision);
    host->Point(10, 0);
    host->Point(0, 0);
    host->log.clear();
    // Unread: the variables gone while the tool runs; 4 places, and a record without blocks.
    if (precision < 0) HideVariables();
    else TableSetIntVarEx(Vars(), "$LUPREC", precision);
    host->Point(0, 10);
    RestoreVariables();
    ASSERT_NE(Tool()->preview(), nullptr);
    const double expected = precision < 0 ? 1e-4 : std::pow(10.0, -precision);
    EXPECT_NEAR(DimRounding(Tool()->preview()), expected, expected * 1e-12);
    if (precision < 0) {
      EXPECT_EQ(LastResult(kResultAngle), "");
    }
    host->Cancel();
  }
}

TEST_F(AngleTest, TheAngularSettingsNeverChangeTheMeasuredAngle) {
  // 60 degrees at the origin.
  const double c = 10 * std::cos(std::numbers::pi / 3), s = 10 * std::sin(std::numbers::pi / 3);
  for (int16_t system = 0; system <= 4; ++system) {
    for (int32_t direction : {0, 1, 2}) {
      for (double base : {0.0, 30.0, -135.5}) {
        SCOPED_TRACE(testing::Message() << "system " << system << " dir " << direction << " base " << base);
        UnitsSetAngularSystem(Vars(), system);
        TableSetIntVarEx(Vars(), "$ANGDIR", direction);
        UnitsSetAngularOffset(Vars(), base);
        host->log.clear();
        host->Point(10, 0);
        host->Point(0, 0);
        host->Point(c, s);
        EXPECT_EQ(LastResult(kResultAngle), Both(std::numbers::pi / 3, std::numbers::pi / 3));
        host->Cancel();
      }
    }
  }
}

TEST_F(AngleTest, AZOnlyLegHasNoPaperBlock) {
  host->Point(10, 0);
  host->Point(0, 0);
  // The graphic that lends the end its height comes after the vertex.
  Poly3({{0, 0, 10}, {0, -50, 10}});
  host->log.clear();
  EXPECT_EQ(host->Point(0, 0), 4160);
  EXPECT_EQ(Tool()->step(), 3);
  EXPECT_EQ(LastResult(kResultAngle), "WORLD COORDINATES:\r\nAngle =" + AngleText(kRight, 3) + "\r\n \r\n");
  EXPECT_EQ(All(Tool()->preview())[2], (V3{0, 0, 10}));
}

TEST_F(AngleTest, OneStepBack) {
  // Nothing to take back at the start and at the vertex step: 1, no change.
  EXPECT_EQ(Menu(1), 1);
  EXPECT_EQ(Tool()->step(), 0);
  host->Point(10, 0);
  EXPECT_EQ(Menu(1), 1);
  EXPECT_EQ(Tool()->step(), 1);
  EXPECT_EQ(All(Tool()->legs()).size(), 2u);
  host->Point(0, 0);
  host->log.clear();
  // At the end step: back to the vertex, the display cleared.
  EXPECT_EQ(Menu(1), 4177);
  EXPECT_EQ(Tool()->step(), 1);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"4520", "4521/0"}));
  EXPECT_EQ(Tool()->preview(), nullptr);
  EXPECT_EQ(All(Tool()->legs()), (std::vector<V3>{{0, 0, 0}, {10, 0, 0}}));
  EXPECT_EQ(Tool()->fixed_vertex(), GraphicVertexAt(Tool()->legs(), 1));
  // The vertex again is a new point.
  EXPECT_EQ(host->Point(0, 0), 4160);
  EXPECT_EQ(Tool()->step(), 2);
  host->Point(0, 10);
  ASSERT_EQ(Tool()->step(), 3);
  host->log.clear();
  EXPECT_EQ(Menu(1), 4177);
  EXPECT_EQ(Tool()->step(), 2);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"4520", "4521/0"}));
  EXPECT_EQ(Tool()->preview(), nullptr);
  EXPECT_EQ(All(Tool()->legs()), (std::vector<V3>{{10, 0, 0}, {0, 0, 0}, {0, 10, 0}}));
  EXPECT_EQ(Tool()->fixed_vertex(), GraphicVertexAt(Tool()->legs(), 1));
  EXPECT_EQ(Tool()->moving_vertex(), GraphicVertexAt(Tool()->legs(), 2));
  // A new end measures from the same start and vertex.
  host->log.clear();
  host->Point(-10, 0);
  EXPECT_EQ(LastResult(kResultAngle), Both(std::numbers::pi, std::numbers::pi));
}

TEST_F(AngleTest, FinishThenTheNextPointRestarts) {
  host->Point(10, 0);
  host->Point(0, 0);
  host->Point(0, 10);
  EXPECT_EQ(Menu(0), 208);
  EXPECT_EQ(Tool()->finished(), 1);
  EXPECT_EQ(MenuWords()[0], 0x30002);
  host->log.clear();
  EXPECT_EQ(host->Point(5, 5), 4160);
  // Cancelled first (the display announced again), then a new start.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"4520", "4521/0", "4521/4453"}));
  EXPECT_EQ(Tool()->finished(), 0);
  EXPECT_EQ(Tool()->step(), 1);
  EXPECT_EQ(Tool()->preview(), nullptr);
}

TEST_F(AngleTest, WithoutTheDimensionKindThePreviewHasNoRegenMethod) {
  TableRecord* t = AppGetTable(host->app, "_RegenMethods_");
  const int32_t id = Regen("QVW25DimAng");
  ASSERT_NE(id, 0);
  ASSERT_NE(TableEntrySetName(t, static_cast<uint16_t>(id), "hidden QVW25DimAng"), 0);
  host->Point(10, 0);
  host->Point(0, 0);
  EXPECT_EQ(host->Point(0, 10), 4160);
  GraphicRecord* preview = Tool()->preview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(GraphicGetRegenMethod(preview), 0);
  EXPECT_EQ(All(preview).size(), 6u);
  EXPECT_EQ(Flags(preview), (std::vector<uint32_t>{0, 0, 0, 0, 0x80, 0}));
  EXPECT_EQ(LastResult(kResultAngle), Both(kRight, kRight));
  CheckCancelLeavesFreshRender();
  TableEntrySetName(t, static_cast<uint16_t>(id), "QVW25DimAng");
}

}  // namespace
}  // namespace gaugetest
