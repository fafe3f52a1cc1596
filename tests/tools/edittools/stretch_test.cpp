// The Stretch tool through the tool host: closed and open windows, vertices
// inside the window moved alone, a double line's cut-line ends, Enter with
// the edit-bar vector, the refusals (empty window, no displacement, a
// read-only graphic), cursors, the local menu, cancel and undo.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "edit_fixture.h"
#include "stretch.h"
#include "win/answers.h"
#include "win/ui.h"

namespace edittest {
namespace {

using qv::tools::CStretchDragger;

class StretchTest : public EditTest {
 protected:
  static constexpr int32_t kDistance = 500, kAngle = 501;
  int32_t Begin() {
    int32_t reset = 0;
    EXPECT_NE(host->Start(plugin, 3, &reset, plugin.first_id), nullptr);
    host->UpdateWindow();
    qv::win::ClearRecorded();
    return reset;
  }
  CStretchDragger* Tool() { return static_cast<CStretchDragger*>(host->dragger); }
  std::vector<UINT> Beeps() const { return qv::win::RecordedBeeps(); }
  // The window from (x1, y1) to (x2, y2).
  void Window(double x1, double y1, double x2, double y2) {
    EXPECT_EQ(host->Point(x1, y1), 1);
    EXPECT_EQ(Tool()->step(), 1);
    host->Drag(x2, y2);
    EXPECT_EQ(host->Point(x2, y2), 1);
  }
  // Window, then base and destination; the dumps before and after.
  void Stretch(double x1, double y1, double x2, double y2, double dx, double dy) {
    before = Canonical();
    Window(x1, y1, x2, y2);
    ASSERT_EQ(Tool()->step(), 2);
    EXPECT_EQ(host->Point(100, 100), 0x1001);
    host->Drag(100 + dx, 100 + dy);
    host->Point(100 + dx, 100 + dy);
    EXPECT_EQ(Tool()->step(), 0);
  }
  void ExpectUndoRedo() {
    const std::string after = Canonical();
    EXPECT_EQ(UndoTitle(), "Stretch");
    UndoEngineUndo(host->drawing);
    EXPECT_EQ(Canonical(), before);
    UndoEngineRedo(host->drawing);
    EXPECT_EQ(Canonical(), after);
  }
  GraphicRecord* WithId(int32_t id) const {
    for (GraphicRecord* g : Normal())
      if (GraphicGetID(g) == id) return g;
    return nullptr;
  }
  std::string before;
};

TEST_F(StretchTest, ClosedWindowLeavesACrossingCircleOpenWindowMovesIt) {
  GraphicRecord* circle = Circle(50, 50, 10);
  const int32_t id = GraphicGetID(circle);
  EXPECT_EQ(Begin(), 6);
  EXPECT_EQ(Call0("EDDgetfirstLMIDS") & 0x80000, 0);
  // Closed window: nothing caught, the beep and step 0.
  Window(0, 0, 55, 100);
  EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
  EXPECT_EQ(Tool()->step(), 0);
  // Open window (the local menu switches $OPENWINDOW).
  EXPECT_EQ(host->ChooseMenu(0, 2), 128);
  EXPECT_NE(Call0("EDDgetfirstLMIDS") & 0x80000, 0);
  Stretch(0, 0, 55, 100, 10, 0);
  GraphicRecord* moved = WithId(id);
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, circle);
  VertexRecord* c = ArcGetCenter(moved);
  EXPECT_NEAR(VertexGetX(c), 60, 1e-9);
  EXPECT_NEAR(VertexGetY(c), 50, 1e-9);
  EXPECT_FALSE(GraphicGetSelected(moved));
  ExpectUndoRedo();
  EXPECT_EQ(host->ChooseMenu(0, 2), 0);
}

TEST_F(StretchTest, OnlyTheVerticesInsideMove) {
  GraphicRecord* poly = Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  GraphicRecord* inside = Line(2, 2, 4, 2);
  GraphicRecord* outside = Line(50, 50, 60, 50);
  Begin();
  Stretch(-5, -5, 15, 5, 0, -5);
  ExpectNear(XY(WithId(GraphicGetID(poly))), {0, -5, 10, -5, 10, 10, 0, 10});
  ExpectNear(XY(WithId(GraphicGetID(inside))), {2, -3, 4, -3});
  EXPECT_EQ(WithId(GraphicGetID(outside)), outside);
  ExpectUndoRedo();
}

TEST_F(StretchTest, DoubleLineCutLineEndsInsideMoveAndItIsRegenerated) {
  GraphicRecord* d = DoubleLine({{0, 0}, {40, 0}}, 4);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(CutLine(d, 1, 40, 2, 40, -2), 1);
  Begin();
  Window(35, -5, 45, 5);
  EXPECT_EQ(Tool()->grip_count(), 3u);  // the path end and the cut line's two ends
  EXPECT_EQ(Tool()->grips_shown(), 1);
  host->Point(0, 0);
  host->Point(10, 0);
  GraphicRecord* now = WithId(GraphicGetID(d));
  ASSERT_NE(now, d);
  ExpectNear(XY(now), {0, 0, 50, 0});
  uintptr_t it = 0;
  GraphicRecord* cut = nullptr;
  for (GraphicRecord* c = GraphicFirst(now, &it, 0, GRAPHIC_NORMAL); c; c = GraphicNext(now, &it, 0, GRAPHIC_NORMAL))
    if (const char* info = prGraphicGetInfoBuffer(c); info && std::strcmp(info, "End") == 0) cut = c;
  ASSERT_NE(cut, nullptr);
  ExpectNear(XY(cut), {50, -2, 50, 2});  // as the cut-line routine stores them
}

TEST_F(StretchTest, LinearDimensionSecondPointInsideMovesItsFirstToo) {
  const int32_t method = RegenMethodFromName(host->app, "QVW25DimLin");
  if (!method) GTEST_SKIP() << "no linear dimension kind";
  GraphicRecord* dim = Poly({{0, 0}, {20, 0}, {10, 10}});
  GraphicSetRegenMethod(dim, method);
  GraphicRecord* other = Poly({{30, 30}, {20, 1}, {40, 40}});  // a polyline's second vertex alone
  Begin();
  Stretch(15, -5, 25, 5, 5, 0);
  GraphicRecord* now = WithId(GraphicGetID(dim));
  ASSERT_NE(now, dim);
  const std::vector<double> xy = XY(now);
  ASSERT_GE(xy.size(), 6u);
  EXPECT_NEAR(xy[0], 5, 1e-9);
  EXPECT_NEAR(xy[2], 25, 1e-9);
  EXPECT_NEAR(xy[4], 10, 1e-9);
  ExpectNear(XY(WithId(GraphicGetID(other))), {30, 30, 25, 1, 40, 40});
}

TEST_F(StretchTest, DiameterDimensionCollectsItsSubjectsAgain) {
  const int32_t method = RegenMethodFromName(host->app, "QVW25DimDia");
  ASSERT_NE(method, 0);
  GraphicRecord* circle = Circle(50, 50, 10);
  // Centre and circle point on the circle, leader end and text outside; not linked yet.
  GraphicRecord* dim = Poly({{50, 50}, {60, 50}, {75, 60}, {75, 60}, {75, 60}});
  GraphicSetRegenMethod(dim, method);
  GraphicSetDirty(dim, 1);
  GraphicRegen(dim);
  uintptr_t it = 0;
  ASSERT_EQ(LinkGetFirst(host->drawing, &it, circle, nullptr), 0);
  Begin();
  Stretch(70, 55, 80, 65, 5, 0);  // the leader end alone
  GraphicRecord* now = WithId(GraphicGetID(dim));
  ASSERT_NE(now, dim);
  EXPECT_NEAR(XY(now)[4], 80, 1e-9);
  EXPECT_TRUE(Linked(circle));  // the copy found the circle under its points
  // The circle's link vertices go with the record's undo.
  ExpectUndoRedo();
}

TEST_F(StretchTest, EnterAtTheBasePointMovesByTheEditBarVector) {
  GraphicRecord* line = Line(2, 2, 4, 2);
  Begin();
  Window(0, 0, 10, 10);
  ASSERT_EQ(Tool()->step(), 2);
  host->Type(kDistance, "10");
  host->Type(kAngle, "90");
  host->Enter();
  EXPECT_EQ(Tool()->step(), 0);
  ExpectNear(XY(WithId(GraphicGetID(line))), {2, 12, 4, 12});
}

TEST_F(StretchTest, NoDisplacementNoUndoAndReadOnlyNothingMoves) {
  GraphicRecord* line = Line(2, 2, 4, 2);
  Begin();
  Window(0, 0, 10, 10);
  host->Point(5, 5);
  host->Point(5, 5);
  EXPECT_EQ(Tool()->step(), 0);
  EXPECT_EQ(UndoTitle(), "");
  EXPECT_EQ(WithId(GraphicGetID(line)), line);
  // A graphic caught by its vertices that cannot change: the message.
  GraphicRecord* fixed = Poly({{1, 1}, {30, 1}});
  prGraphicSetFlags(fixed, prGraphicGetFlags(fixed) | GRAPHIC_NOT_CHANGEABLE);
  const std::string was = Canonical();
  Window(0, 0, 10, 10);
  host->Point(0, 0);
  host->answers().Push(IDOK);
  host->Point(5, 0);
  EXPECT_EQ(host->answers().Pending(), 0u);
  EXPECT_EQ(host->answers().Misses(), 0);
  EXPECT_EQ(Tool()->step(), 0);
  EXPECT_EQ(Canonical(), was);
}

TEST_F(StretchTest, CursorsPromptsAndCancelAtEveryStep) {
  Poly({{0, 0}, {10, 0}, {10, 10}});
  Begin();
  const std::vector<uint32_t> fresh = host->Pixels();
  const std::string was = Canonical();
  const int32_t cursors[4] = {32512, 1008, 32515, 1115};
  for (int32_t step = 0; step <= 3; ++step) {
    if (step >= 1) host->Point(-5, -5);
    if (step >= 2) host->Drag(5, 5), host->Point(5, 5);
    if (step >= 3) host->Point(20, 20), host->Drag(30, 20);
    ASSERT_EQ(Tool()->step(), step);
    EXPECT_EQ(Call0("EDDcurrentcursor"), cursors[step]) << step;
    EXPECT_EQ(Call0("EDDgetpromptID"), 416 + step) << step;
    EXPECT_EQ(Call0("EDDgetHelpID"), 29270 + step) << step;
    EXPECT_EQ(Call0("EDDcandragdepressed"), step == 2 ? 0 : 1) << step;
    EXPECT_EQ(Call0("EDDcancel"), 6) << step;
    EXPECT_EQ(Tool()->step(), 0);
    EXPECT_EQ(Tool()->grips_shown(), 0);
    EXPECT_EQ(Canonical(), was) << step;
    host->UpdateWindow();
    EXPECT_EQ(host->Pixels(), fresh) << step;
  }
}

}  // namespace
}  // namespace edittest
