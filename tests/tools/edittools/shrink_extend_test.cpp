// The Shrink / Extend Line tool through the tool host: the end choice as a
// table, the refusals and beeps, plain lines shortened and lengthened with
// their ids kept, double lines extended with their walls and end cut line
// and the boundary opened ("Cleanup") where they meet it, the local menu,
// the host's answers, cancel and undo.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "edit_fixture.h"
#include "shrink_extend.h"
#include "win/answers.h"
#include "win/ui.h"

namespace edittest {
namespace {

using qv::tools::CShrinkExtendDragger;

class ShrinkExtendTest : public EditTest {
 protected:
  int32_t Begin() {
    int32_t reset = 0;
    EXPECT_NE(host->Start(plugin, 1, &reset, plugin.first_id), nullptr);
    host->UpdateWindow();
    qv::win::ClearRecorded();
    return reset;
  }
  CShrinkExtendDragger* Tool() { return static_cast<CShrinkExtendDragger*>(host->dragger); }
  std::vector<UINT> Beeps() const { return qv::win::RecordedBeeps(); }
  // The last normal graphic of the root that is not `other`.
  GraphicRecord* LastNormal() const { return Normal().back(); }
};

struct EndCase {
  const char* what;
  std::pair<double, double> click;
  int32_t choice;  // -1 refused with the beep
  std::vector<double> after;
};

TEST_F(ShrinkExtendTest, EndChoiceAsATable) {
  const std::vector<EndCase> cases = {
      {"first segment near its start", {3, 0}, 1, {-20, 0, 20, 0, 40, 0, 60, 0}},
      {"last segment near its end", {57, 0}, 0, {0, 0, 20, 0, 40, 0, 80, 0}},
      {"first segment near its far end", {17, 0}, -1, {}},
      {"last segment near its far end", {43, 0}, -1, {}},
      {"middle segment", {30, 0}, -1, {}},
  };
  for (const EndCase& c : cases) {
    TearDown();
    SetUp();
    Line(-20, -10, -20, 30);
    Line(80, -10, 80, 30);
    GraphicRecord* poly = Poly({{0, 0}, {20, 0}, {40, 0}, {60, 0}});
    const int32_t id = GraphicGetID(poly);
    EXPECT_EQ(Begin(), 1) << c.what;
    EXPECT_EQ(host->Point(c.click.first, c.click.second), 1) << c.what;
    EXPECT_EQ(Tool()->end_choice(), c.choice) << c.what;
    if (c.choice < 0) {
      EXPECT_EQ(Tool()->step(), 0) << c.what;
      EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION}) << c.what;
      continue;
    }
    EXPECT_EQ(Tool()->step(), 1) << c.what;
    EXPECT_TRUE(Tool()->marker().shown()) << c.what;
    EXPECT_EQ(Call0("EDDgetpromptID"), 405);
    EXPECT_EQ(Call0("EDDgetHelpID"), 29269);
    const std::string before = Canonical();
    EXPECT_EQ(host->Point(c.choice == 1 ? -20 : 80, 20), 1) << c.what;
    EXPECT_EQ(Tool()->step(), 0) << c.what;
    EXPECT_FALSE(Tool()->marker().shown()) << c.what;
    EXPECT_FALSE(prGraphicGetFlags(poly) & GRAPHIC_NORMAL) << c.what;
    GraphicRecord* now = LastNormal();
    ExpectNear(XY(now), c.after, c.what);
    EXPECT_EQ(GraphicGetID(now), id) << c.what;
    EXPECT_EQ(UndoTitle(), "Shrink / Extend Line") << c.what;
    const std::string after = Canonical();
    UndoEngineUndo(host->drawing);
    EXPECT_EQ(Canonical(), before) << c.what;
    UndoEngineRedo(host->drawing);
    EXPECT_EQ(Canonical(), after) << c.what;
  }
}

TEST_F(ShrinkExtendTest, OneSegmentLineAtTheNearerEndAndShortening) {
  Line(30, -10, 30, 10);
  GraphicRecord* line = Line(0, 0, 40, 0);
  Begin();
  host->Point(36, 0);  // nearer the end: the last vertex moves
  EXPECT_EQ(Tool()->end_choice(), 0);
  host->Point(30, 5);  // between the segment's vertices: shortened
  ExpectNear(XY(LastNormal()), {0, 0, 30, 0});
  EXPECT_FALSE(prGraphicGetFlags(line) & GRAPHIC_NORMAL);
  GraphicRecord* now = LastNormal();
  host->Point(4, 0);  // nearer the start of the one segment
  EXPECT_EQ(Tool()->end_choice(), 1);
  EXPECT_EQ(Tool()->step(), 1);
  Call0("EDDcancel");
  EXPECT_EQ(LastNormal(), now);
}

TEST_F(ShrinkExtendTest, EqualVertexCountsKeepTheLinksAndTheDimensionFollows) {
  Line(60, -10, 60, 10);
  GraphicRecord* line = Line(0, 0, 40, 0);
  ASSERT_NE(LinkedDimension({{40, -10}, {40, 0}, {70, -30}}), nullptr);
  ASSERT_TRUE(prGraphicGetFlags(line) & GRAPHIC_LINK_SUBJECT);
  Begin();
  const std::string before = Canonical();
  host->Point(36, 0);
  host->Point(60, 5);
  GraphicRecord* now = nullptr;
  for (GraphicRecord* g : Normal())
    if (GraphicGetID(g) == GraphicGetID(line)) now = g;
  ASSERT_NE(now, nullptr);
  ExpectNear(XY(now), {0, 0, 60, 0});
  EXPECT_TRUE(prGraphicGetFlags(now) & GRAPHIC_LINK_SUBJECT);
  EXPECT_TRUE(Linked(now));
  GraphicRecord* dim = LastOfKind("QVW25DimLin");
  ASSERT_NE(dim, nullptr);
  ExpectNear({XY(dim)[2], XY(dim)[3]}, {60, 0}, "dimension");
  const std::string after = Canonical();
  UndoEngineUndo(host->drawing);
  EXPECT_EQ(Canonical(), before);
  UndoEngineRedo(host->drawing);
  EXPECT_EQ(Canonical(), after);
}

TEST_F(ShrinkExtendTest, CurveBoundaryIsMetAlongItsOutline) {
  // The control polygon reaches x = 62 at y = 0; the curve itself stays left of it.
  GraphicRecord* curve = Curve({{60, -10}, {62, 0}, {60, 10}});
  ASSERT_NE(curve, nullptr);
  Line(0, 0, 40, 0);
  Begin();
  host->Point(36, 0);
  host->Point(61, 6);
  ASSERT_EQ(Tool()->step(), 0);
  const std::vector<double> xy = XY(LastNormal());
  ASSERT_EQ(xy.size(), 4u);
  EXPECT_GT(xy[2], 60.1);
  EXPECT_LT(xy[2], 61.9);
  EXPECT_NEAR(xy[3], 0, 1e-9);
  EXPECT_TRUE(prGraphicGetFlags(curve) & GRAPHIC_NORMAL);
}

TEST_F(ShrinkExtendTest, RefusalsAndTheFixedEnd) {
  GraphicRecord* arc = Arc(100, 100, 10, 10, 0, 1.5);
  (void)arc;
  Poly({{0, 50}, {40, 50}, {40, 80}}, true);
  Line(0, -10, 0, 10);
  Line(0, 0, 40, 0);
  Begin();
  // An arc at step 0: nothing at all.
  host->Point(110, 100);
  EXPECT_EQ(Tool()->step(), 0);
  EXPECT_TRUE(Beeps().empty());
  // A closed polyline: the message.
  host->answers().Push(IDOK);
  host->Point(20, 50);
  EXPECT_EQ(host->answers().Pending(), 0u);
  EXPECT_EQ(host->answers().Misses(), 0);
  EXPECT_EQ(Tool()->step(), 0);
  // The crossing on the fixed end: the plain beep, nothing changed.
  const std::string before = Canonical();
  host->Point(38, 0);
  ASSERT_EQ(Tool()->step(), 1);
  host->Point(0, 8);
  EXPECT_EQ(Beeps(), std::vector<UINT>{0});
  EXPECT_EQ(Tool()->step(), 0);
  EXPECT_EQ(Canonical(), before);
  // No boundary and no crossing: the beep, step 1 kept.
  host->Point(38, 0);
  qv::win::ClearRecorded();
  host->Point(300, 300);
  EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
  Line(100, 5, 140, 5);  // parallel: no crossing
  host->Point(120, 5);
  EXPECT_EQ(Tool()->step(), 1);
  EXPECT_EQ(Beeps().size(), 2u);
  EXPECT_EQ(Canonical().find("undo"), std::string::npos);
}

TEST_F(ShrinkExtendTest, LocalMenuPromptsAndCancel) {
  Line(60, -10, 60, 10);
  Line(0, 0, 40, 0);
  EXPECT_EQ(Begin(), 1);
  EXPECT_EQ(Call0("EDDgetpromptID"), 404);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29268);
  EXPECT_EQ(Call0("EDDcurrentcursor"), 32512);
  EXPECT_EQ(Call0("EDDgetfirstLMIDS"), 1 | 0x80000);  // the command id of string 100
  EXPECT_EQ(Call0("EDDgetnextLMIDS"), 0);
  EXPECT_EQ(Call1("EDDGetLMHelpID", 1), 29702);
  EXPECT_EQ(host->ChooseMenu(0, 1), 64);
  EXPECT_EQ(Tool()->cleanup(), 0);
  EXPECT_EQ(Call0("EDDgetfirstLMIDS"), 1);
  EXPECT_EQ(host->ChooseMenu(0, 1), 64);
  EXPECT_EQ(Tool()->cleanup(), 1);
  qv::win::ClearRecorded();
  EXPECT_EQ(host->ChooseMenu(2, 1), 64);
  EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONASTERISK});
  EXPECT_EQ(Tool()->cleanup(), 1);
  // Cancel at step 1: the marker goes, the view is a fresh render.
  const std::vector<uint32_t> fresh = host->Pixels();
  host->Point(38, 0);
  ASSERT_EQ(Tool()->step(), 1);
  EXPECT_NE(host->Pixels(), fresh);
  EXPECT_EQ(Call0("EDDcancel"), 1);
  EXPECT_EQ(Tool()->step(), 0);
  host->UpdateWindow();
  EXPECT_EQ(host->Pixels(), fresh);
}

// A double line (centred, width 4) from (0,0) to (40,0) extended at its end
// to a boundary near x = 60; both walls meet it at y = 2 and y = -2.
class DoubleLineExtendTest : public ShrinkExtendTest {
 protected:
  GraphicRecord* Extend(std::pair<double, double> boundary_click, bool cleanup = true) {
    dline = DoubleLine({{0, 0}, {40, 0}}, 4);
    EXPECT_NE(dline, nullptr);
    Begin();
    if (!cleanup) host->ChooseMenu(0, 1);
    host->Point(38, 2);  // on the left wall
    EXPECT_EQ(Tool()->step(), 1);
    before = Canonical();
    host->Point(boundary_click.first, boundary_click.second);
    EXPECT_EQ(Tool()->step(), 0) << Beeps().size() << " " << host->answers().Misses();
    for (GraphicRecord* g : Normal())
      if (GraphicGetID(g) == GraphicGetID(dline)) return g;
    return nullptr;
  }
  void ExpectUndoRedo() {
    const std::string after = Canonical();
    UndoEngineUndo(host->drawing);
    EXPECT_EQ(Canonical(), before);
    UndoEngineRedo(host->drawing);
    EXPECT_EQ(Canonical(), after);
  }
  GraphicRecord* dline = nullptr;
  std::string before;
};

TEST_F(DoubleLineExtendTest, WallsAndEndCutLineOnAPolylineOpenedBetweenThem) {
  GraphicRecord* boundary = Poly({{60, -10}, {60, 10}});
  GraphicRecord* now = Extend({60, 8});
  ASSERT_NE(now, nullptr);
  EXPECT_NE(now, dline);
  ExpectNear(XY(now), {0, 0, 60, 0});
  GraphicRecord* cut = Child(now, "End");
  ASSERT_NE(cut, nullptr);
  ExpectNear(XY(cut), {60, -2, 60, 2});
  EXPECT_EQ(Child(now, "Start"), nullptr);
  // The boundary's copy has a gap from one wall point to the other.
  EXPECT_FALSE(prGraphicGetFlags(boundary) & GRAPHIC_NORMAL);
  GraphicRecord* opened = Normal().front();
  ASSERT_EQ(GraphicGetID(opened), GraphicGetID(boundary));
  ExpectNear(XY(opened), {60, -10, 60, -2, 60, 2, 60, 10});
  EXPECT_FALSE(VertexGetFlags(GraphicVertexAt(opened, 2)) & VERTEX_PEN_DOWN);
  EXPECT_TRUE(VertexGetFlags(GraphicVertexAt(opened, 3)) & VERTEX_PEN_DOWN);
  EXPECT_EQ(UndoTitle(), "Shrink / Extend Line");
  ExpectUndoRedo();
}

TEST_F(DoubleLineExtendTest, CurveBoundaryIsNeverOpened) {
  GraphicRecord* curve = Curve({{60, -10}, {62, 0}, {60, 10}});
  ASSERT_NE(curve, nullptr);
  const size_t count = Normal().size();
  GraphicRecord* now = Extend({61, 6});
  ASSERT_NE(now, nullptr);
  EXPECT_NE(now, dline);
  const std::vector<double> xy = XY(now);
  ASSERT_EQ(xy.size(), 4u);
  EXPECT_GT(xy[2], 60.1);
  EXPECT_LT(xy[2], 61.9);
  EXPECT_TRUE(prGraphicGetFlags(curve) & GRAPHIC_NORMAL);
  EXPECT_EQ(Normal().size(), count + 1);  // the curve and the new double line
  ExpectUndoRedo();
}

TEST_F(DoubleLineExtendTest, CleanupOffLeavesTheBoundary) {
  GraphicRecord* boundary = Poly({{60, -10}, {60, 10}});
  GraphicRecord* now = Extend({60, 8}, false);
  ExpectNear(XY(now), {0, 0, 60, 0});
  EXPECT_TRUE(prGraphicGetFlags(boundary) & GRAPHIC_NORMAL);
  ExpectNear(XY(boundary), {60, -10, 60, 10});
}

TEST_F(DoubleLineExtendTest, ReadOnlyBoundaryIsLeftWholeWhileTheLineIsExtended) {
  GraphicRecord* boundary = Poly({{60, -10}, {60, 10}});
  prGraphicSetFlags(boundary, prGraphicGetFlags(boundary) | GRAPHIC_NOT_CHANGEABLE);
  GraphicRecord* now = Extend({60, 8});
  ExpectNear(XY(now), {0, 0, 60, 0});
  EXPECT_TRUE(prGraphicGetFlags(boundary) & GRAPHIC_NORMAL);
}

TEST_F(DoubleLineExtendTest, DoubleLineBoundaryGetsTheQuadrilateralGap) {
  GraphicRecord* boundary = DoubleLine({{60, -20}, {60, 20}}, 4);
  GraphicRecord* now = Extend({58, 10});  // on its near wall
  ExpectNear(XY(now), {0, 0, 58, 0});
  GraphicRecord* opened = nullptr;
  for (GraphicRecord* g : Normal())
    if (GraphicGetID(g) == GraphicGetID(boundary)) opened = g;
  ASSERT_NE(opened, nullptr);
  ASSERT_NE(opened, boundary);
  GraphicRecord* gap = Child(opened, "Gap");
  ASSERT_NE(gap, nullptr);
  // e = 1e-5 (dy, -dx) for P1 = (58, 2), P2 = (58, -2).
  const double e = 4e-5;
  ExpectNear(XY(gap), {58 - e, 2, 58 - e, -2, 58 + e, -2, 58 + e, 2, 58 - e, 2});
  ExpectUndoRedo();
}

TEST_F(DoubleLineExtendTest, CircleBoundaryBecomesTheArcOutsideTheWalls) {
  GraphicRecord* circle = Circle(80, 0, 20);
  GraphicRecord* now = Extend({60, 3});
  // The path ends at the middle of the cut line between the wall points.
  ExpectNear(XY(now), {0, 0, 80 - std::sqrt(396.0), 0});
  GraphicRecord* opened = Normal().front();
  ASSERT_NE(opened, circle);
  EXPECT_EQ(GraphicGetKind(opened), GRAPHIC_KIND_ARC);
  EXPECT_FALSE(ArcIsComplete(opened));
  const double a = std::asin(2.0 / 20);
  EXPECT_NEAR(std::remainder(ArcGetStart(opened) - (3.14159265358979323846 + a), 2 * 3.14159265358979323846), 0,
              1e-9);
  EXPECT_NEAR(std::remainder(ArcGetEnd(opened) - (3.14159265358979323846 - a), 2 * 3.14159265358979323846), 0, 1e-9);
  ExpectUndoRedo();
}

}  // namespace
}  // namespace edittest
