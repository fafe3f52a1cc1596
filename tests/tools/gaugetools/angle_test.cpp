// The angle tool: answers per step, the legs and the preview, the result
// texts and the compensation of the angular settings, One Step Back, By
// Entity and Finish, the picked lines (crossing, parallel, on one axis
// line, refused graphics), Esc at every step, nothing added and nothing
// left, and the failures.
#include <cmath>
#include <array>
#include <numbers>

#include "angle.h"
#include "angle_coords_fixture.h"
#include "modlx/records.h"

namespace gaugetest {
namespace {

using namespace qv::tools;
using V3 = std::array<double, 3>;

class AngleTest : public AngleCoordsTest {
 protected:
  void SetUp() override {
    AngleCoordsTest::SetUp();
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

class EntityAngleTest : public AngleTest {
 protected:
  void SetUp() override {
    AngleTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Menu(2), 82 + 128);
    ASSERT_EQ(Tool()->step(), 4);
    host->log.clear();
  }
  // Picks at the two points; the answers.
  std::pair<int32_t, int32_t> Pick(double x1, double y1, double x2, double y2) {
    const int32_t a = host->Point(x1, y1);
    return {a, host->Point(x2, y2)};
  }
};

TEST_F(EntityAngleTest, CrossingLinesGiveTheirAngleAndThePreview) {
  Poly({{0, 0}, {40, 0}});
  Poly({{20, -20}, {20, 20}, {50, 50}});
  EXPECT_EQ(host->Point(30, 0), 4160);
  EXPECT_EQ(Tool()->step(), 5);
  // The first line went into the preview slot.
  EXPECT_EQ(All(Tool()->preview()), (std::vector<V3>{{0, 0, 0}, {40, 0, 0}}));
  EXPECT_EQ(GraphicGetPenColor(Tool()->preview()), 255);
  EXPECT_EQ(host->Point(20, 10), 4160);
  EXPECT_EQ(Tool()->step(), 6);
  // The legs from the first two vertices of the picked line: fixed, then moving.
  GraphicRecord* legs = Tool()->legs();
  EXPECT_EQ(All(legs), (std::vector<V3>{{20, -20, 0}, {20, 20, 0}}));
  EXPECT_EQ(Tool()->fixed_vertex(), GraphicVertexAt(legs, 0));
  EXPECT_EQ(Tool()->moving_vertex(), GraphicVertexAt(legs, 1));
  EXPECT_EQ(Results(kResultAngle), std::vector<std::string>{Both(kRight, kRight)});
  // The preview's vertex is where the lines cross, then the two picked points.
  GraphicRecord* preview = Tool()->preview();
  EXPECT_EQ(All(preview), (std::vector<V3>{{20, 0, 0}, {30, 0, 0}, {20, 10, 0}, {25, 5, 0}, {25, 5, 0}, {25, 5, 0}}));
  EXPECT_EQ(GraphicGetRegenMethod(preview), Regen("QVW25DimAng"));
  EXPECT_EQ(Flags(preview)[4], 0x80u);
  // The next pick starts again.
  EXPECT_EQ(host->Point(10, 0), 4160);
  EXPECT_EQ(Tool()->step(), 5);
}

TEST_F(EntityAngleTest, LinesInGroupsWithTheirMatricesAndDoubleLines) {
  // A group whose line is moved up by 10: (0,10)-(40,10).
  GraphicRecord* group = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* line = Poly({{0, 0}, {40, 0}}, group);
  VertexRecord* by = VertexNewEx(0, 10, 0);
  Matrix* m = MatrixOffsetEx(nullptr, by);
  GraphicSetMatrix(line, m);
  MatrixDispose(&m);
  VertexDispose(&by);
  GraphicAdd(host->root, group);
  GraphicSetTreeIDs(group, host->drawing);
  // A double line, vertical through x 20.
  GraphicRecord* dline = GraphicNewEx(host->app, Regen("QVW25DblLine"), GRAPHIC_KIND_VERTEX, nullptr, 0);
  ASSERT_NE(Regen("QVW25DblLine"), 0);
  {
    VertexRecord* v = VertexNewEx(20, -30, 0);
    GraphicVertexAdd(dline, v);
    GraphicVertexAdd(dline, VertexSet(v, 20, 40, 0));
    VertexDispose(&v);
  }
  GraphicSetRegenMethod(dline, Regen("QVW25DblLine"));
  GraphicAdd(host->root, dline);
  GraphicSetTreeIDs(dline, host->drawing);
  RegenMethodSetDefaults(host->app, Regen("QVW25DblLine"), dline, host->drawing);
  EXPECT_EQ(host->Point(30, 10), 4160);
  EXPECT_EQ(All(Tool()->preview()), (std::vector<V3>{{0, 10, 0}, {40, 10, 0}}));
  EXPECT_EQ(host->Point(20, 30), 4160);
  EXPECT_EQ(Tool()->step(), 6);
  // The double line's legs run along x 20 (its middle line or an outline).
  const auto legs = All(Tool()->legs());
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_NEAR(legs[0][0], legs[1][0], 1e-6);
  EXPECT_EQ(LastResult(kResultAngle), Both(kRight, kRight));
}

TEST_F(EntityAngleTest, GraphicsThatAreNotLinesAreRefused) {
  Arc(0, 0, 10, 0, 0);
  GraphicRecord* curve = Poly({{50, 0}, {60, 10}, {70, 0}});
  GraphicSetRegenMethod(curve, Regen("QVW30CURVE"));
  ASSERT_NE(Regen("QVW30CURVE"), 0);
  GraphicRecord* lone = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(100, 100, 0);
  GraphicVertexAdd(lone, v);
  VertexDispose(&v);
  GraphicAdd(host->root, lone);
  GraphicSetTreeIDs(lone, host->drawing);
  Poly({{0, 50}, {40, 50}});
  // The arc, the curve, a one-vertex line and nothing at all; then the same at the second line.
  const std::pair<double, double> refused[] = {{10, 0}, {70, 0}, {100, 100}, {300, 300}};
  for (int round = 0; round < 2; ++round) {
    for (auto [x, y] : refused) {
      SCOPED_TRACE(testing::Message() << round << ": " << x << "," << y);
      ClearRecorded();
      const int32_t step = Tool()->step();
      EXPECT_EQ(host->Point(x, y), 0x1000);
      EXPECT_EQ(Beeps(), std::vector<UINT>{48});
      EXPECT_EQ(Tool()->step(), step);
    }
    if (round == 0) {
      EXPECT_EQ(host->Point(20, 50), 4160);
    }
  }
  EXPECT_EQ(Count(kMsgMeasureResult, true), 0u);
}

TEST_F(EntityAngleTest, ParallelLinesOffAnAxisLineCancel) {
  Poly({{0, 0}, {10, 10}});
  Poly({{0, 5}, {10, 15}});
  host->answers().Push(IDOK);
  EXPECT_EQ(Pick(5, 5, 5, 10), (std::pair<int32_t, int32_t>{4160, 4160}));
  ASSERT_EQ(qv::win::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(Count(kMsgMeasureResult, true), 1u);  // the announcement of the cancel only
  EXPECT_EQ(LastResult(kResultAngle), "");
  EXPECT_EQ(Tool()->step(), 4);
  EXPECT_EQ(Tool()->preview(), nullptr);
  EXPECT_TRUE(All(Tool()->legs()).empty());
}

TEST_F(EntityAngleTest, LinesOnOneAxisLine) {
  struct Row {
    std::vector<std::pair<double, double>> a, b;
    std::pair<double, double> pick_a, pick_b;
    V3 vertex;
  };
  const Row rows[] = {
      // Apart on the x axis: the first line's end nearest the second.
      {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}, {5, 0}, {25, 0}, {10, 0, 0}},
      {{{30, 0}, {20, 0}}, {{0, 0}, {10, 0}}, {25, 0}, {5, 0}, {20, 0, 0}},
      // Overlapping on a vertical line: the end inside the second line.
      {{{0, 0}, {0, 30}}, {{0, 10}, {0, 40}}, {0, 5}, {0, 35}, {0, 30, 0}},
      // Sharing an end.
      {{{0, 0}, {0, 10}}, {{0, 20}, {0, 10}}, {0, 5}, {0, 15}, {0, 10, 0}},
  };
  int i = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(i++);
    GraphicRecord* a = Poly(r.a);
    GraphicRecord* b = Poly(r.b);
    host->log.clear();
    ClearRecorded();
    EXPECT_EQ(Pick(r.pick_a.first, r.pick_a.second, r.pick_b.first, r.pick_b.second),
              (std::pair<int32_t, int32_t>{4160, 4160}));
    EXPECT_EQ(Boxes(), 0u);
    ASSERT_NE(Tool()->preview(), nullptr);
    EXPECT_EQ(All(Tool()->preview())[0], r.vertex);
    EXPECT_EQ(Count(kMsgMeasureResult, true), 1u);
    host->Cancel();
    GraphicDelete(host->root, a);
    GraphicDumpAll(&a);
    GraphicDelete(host->root, b);
    GraphicDumpAll(&b);
  }
}

TEST_F(EntityAngleTest, OneStepBackAndByEntity) {
  Poly({{0, 0}, {40, 0}});
  Poly({{20, -20}, {20, 20}});
  // Nothing to take back before the first line.
  EXPECT_EQ(Menu(1), 1);
  EXPECT_EQ(Tool()->step(), 4);
  host->Point(30, 0);
  EXPECT_EQ(Menu(1), 4177);
  EXPECT_EQ(Tool()->step(), 4);
  EXPECT_EQ(Tool()->preview(), nullptr);
  EXPECT_TRUE(All(Tool()->legs()).empty());
  host->Point(30, 0);
  host->Point(20, 10);
  ASSERT_EQ(Tool()->step(), 6);
  // At the result: the first line picked again, waiting for the second.
  EXPECT_EQ(Menu(1), 4177);
  EXPECT_EQ(Tool()->step(), 5);
  EXPECT_EQ(All(Tool()->preview()), (std::vector<V3>{{0, 0, 0}, {40, 0, 0}}));
  EXPECT_TRUE(All(Tool()->legs()).empty());
  host->log.clear();
  EXPECT_EQ(host->Point(20, -10), 4160);
  EXPECT_EQ(LastResult(kResultAngle), Both(kRight, kRight));
  // By Entity off: 82, the vertex mode's start.
  EXPECT_EQ(Menu(2), 82);
  EXPECT_EQ(Tool()->step(), 0);
  EXPECT_EQ(Tool()->preview(), nullptr);
}

TEST_F(AngleTest, EscAtEveryStepLeavesAFreshRender) {
  Poly({{0, 0}, {40, 0}});
  Poly({{20, -20}, {20, 20}});
  const std::string drawing = host->Dump();
  const std::vector<std::pair<double, double>> vertex_points = {{10, 5}, {30, 10}, {25, 30}};
  for (int k = 0; k <= 3; ++k) {
    SCOPED_TRACE(k);
    for (int i = 0; i < k; ++i) host->Point(vertex_points[i].first, vertex_points[i].second);
    host->Drag(15, 25);
    CheckCancelLeavesFreshRender();
    EXPECT_EQ(Tool()->preview(), nullptr);
    EXPECT_TRUE(All(Tool()->legs()).empty());
    EXPECT_EQ(Tool()->step(), 0);
  }
  Menu(2);
  for (int k = 0; k <= 2; ++k) {
    SCOPED_TRACE(k + 4);
    if (k > 0) host->Point(30, 0);
    if (k > 1) host->Point(20, 10);
    CheckCancelLeavesFreshRender();
    EXPECT_EQ(Tool()->preview(), nullptr);
    EXPECT_TRUE(All(Tool()->legs()).empty());
    EXPECT_EQ(Tool()->step(), 4);
  }
  // Nothing added, no undo record.
  EXPECT_EQ(host->Dump(), drawing);
  char title[64] = "";
  EXPECT_EQ(UndoEngineUndoPrompt(host->drawing, title, sizeof title), 0);
}

TEST_F(AngleTest, NoEngineBlockLeftAfterTheTool) {
  host->End();
  Poly({{0, 0}, {40, 0}});
  Poly({{20, -20}, {20, 20}});
  const int64_t with_lines = MODLXTestLiveBlocks();
  for (int mode = 0; mode < 2; ++mode) {
    SCOPED_TRACE(mode);
    Begin(2);
    if (mode) Menu(2);
    host->Point(30, 0);
    host->Point(20, 10);
    if (!mode) host->Point(0, 10);
    // Deleted with its legs and preview shown.
    ASSERT_NE(Tool()->preview(), nullptr);
    host->End();
    host->Pump();
    EXPECT_EQ(MODLXTestLiveBlocks(), with_lines);
  }
}

TEST_F(AngleTest, Failures) {
  // No drawing variables: reset 0x8000.
  HideVariables();
  EXPECT_EQ(Call0("EDDcancel"), 0x8000);
  RestoreVariables();
  EXPECT_EQ(Call0("EDDcancel"), 82);
  // Every allocation of the last point failed in turn: 0xC000 and no record, or the result.
  auto next = Fn<int32_t (*)(void*, VertexRecord*, int32_t)>("EDDnextpoint");
  VertexRecord* end = VertexNewEx(0, 10, 0);
  int failures = 0;
  for (int32_t n = 1; n <= 40; ++n) {
    SCOPED_TRACE(n);
    host->Cancel();
    host->Point(10, 0);
    host->Point(0, 0);
    host->log.clear();
    MODLXTestFailAllocation(n);
    const int32_t r = next(host->dragger, end, 1);
    MODLXTestFailAllocation(0);
    if ((r & 0xC000) == 0xC000) {
      ++failures;
    } else {
      EXPECT_EQ(r, 4160);
      EXPECT_EQ(LastResult(kResultAngle), Both(kRight, kRight));
    }
  }
  VertexDispose(&end);
  EXPECT_GE(failures, 3);
  CheckCancelLeavesFreshRender();
  // The record itself failed: nothing sent.
  host->Point(10, 0);
  host->Point(0, 0);
  host->log.clear();
  bool record_failed = false;
  for (int32_t n = 1; n <= 40 && !record_failed; ++n) {
    host->log.clear();
    MODLXTestFailAllocation(n);
    const int32_t r = next(host->dragger, end = VertexNewEx(0, 10, 0), 1);
    MODLXTestFailAllocation(0);
    VertexDispose(&end);
    // The tool cancels: only its announcement reaches the host.
    record_failed = r == 0xC000 && Messages() == std::vector<std::string>{"4520", "4521/0", "4521/4453"} &&
                    LastResult(kResultAngle).empty() && Tool()->step() == 0;
    host->Cancel();
    host->Point(10, 0);
    host->Point(0, 0);
  }
  EXPECT_TRUE(record_failed);
}

TEST_F(EntityAngleTest, AnInsertedLineCountsWithItsMatrix) {
  // In a group: a block line (0,0)-(40,0) inserted a quarter turn about the
  // origin and moved by (100, 0), so (100,0)-(100,40); then the group's own
  // line over it, the other way round.
  GraphicRecord* block = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  Poly({{0, 0}, {40, 0}}, block);
  const uint16_t id = BlocksAddBlock(BlocksFromDrawing(host->drawing), "QUARTER", block);
  GraphicRecord* group = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  Matrix* turn = MatrixRotateZEx(nullptr, std::numbers::pi / 2, nullptr);
  VertexRecord* by = VertexNewEx(100, 0, 0);
  Matrix* m = MatrixOffsetEx(turn, by);
  VertexDispose(&by);
  MatrixDispose(&turn);
  GraphicRecord* ins = GraphicNewEx(host->app, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
  InsertSetData(ins, BlocksFromDrawing(host->drawing), id, m);
  MatrixDispose(&m);
  GraphicAdd(group, ins);
  Poly({{100, 80}, {100, 0}}, group);
  GraphicAdd(host->root, group);
  GraphicSetTreeIDs(group, host->drawing);
  Poly({{50, 10}, {150, 10}});
  EXPECT_EQ(host->Point(100, 20), 4160);
  EXPECT_EQ(All(Tool()->preview()), (std::vector<V3>{{100, 0, 0}, {100, 40, 0}}));
  EXPECT_EQ(host->Point(120, 10), 4160);
  EXPECT_EQ(All(Tool()->preview())[0], (V3{100, 10, 0}));
  EXPECT_EQ(LastResult(kResultAngle), Both(kRight, kRight));
}

}  // namespace
}  // namespace gaugetest
