// The Split tool through the tool host: the dispatch and its refusals,
// the line split of lines, polylines, polygons and double lines with the
// proportion fields, and the arc split of arcs and circles; each split
// undone and redone.
#include <cmath>
#include <string>
#include <vector>

#include "edit_fixture.h"
#include "split.h"
#include "win/answers.h"
#include "win/ui.h"

namespace edittest {
namespace {

using qv::tools::CSplitDragger;
constexpr double kPi = 3.14159265358979323846;

// Fixture for the Split tool. A test draws its graphics, calls Begin, keeps a Canonical dump, then
// drives the tool: a Point picks the graphic, a Drag places the cut, and a second Point or Enter
// carries it out. Checked takes the dump from before the split and proves that undo returns to it.
class SplitTest : public EditTest {
 protected:
  // Ids of the two proportion fields, as Type and Lock expect them; field(0) and field(1) read the
  // same pair back. Their sense differs by tool: for a line field 0 belongs to the part before the
  // cut, for an arc to the part after it.
  static constexpr int32_t kField0 = 500, kField1 = 501;
  void Begin() {
    int32_t reset = 0;
    EXPECT_NE(host->Start(plugin, 5, &reset, plugin.first_id), nullptr);
    host->UpdateWindow();
    // Cleared last, so that Beeps holds only what is recorded after the tool has started.
    qv::win::ClearRecorded();
  }
  CSplitDragger* Tool() { return static_cast<CSplitDragger*>(host->dragger); }
  std::vector<UINT> Beeps() const { return qv::win::RecordedBeeps(); }
  // The normal graphics after the undo and redo of the last split.
  std::vector<GraphicRecord*> Checked(const std::string& before, const char* title) {
    // The title has to be read here, while the split is still the latest entry, before the undo
    // below.
    EXPECT_EQ(UndoTitle(), title);
    EXPECT_EQ(Tool()->step(), 0);
    EXPECT_EQ(Call0("EDDgetpromptID"), 415);
    const std::string after = Canonical();
    UndoEngineUndo(host->drawing);
    EXPECT_EQ(Canonical(), before);
    UndoEngineRedo(host->drawing);
    EXPECT_EQ(Canonical(), after);
    // Read after the redo, so the pointers are the graphics that stand in the drawing now. The
    // list holds every normal graphic of the root, so a piece count means something only when the
    // test drew nothing else.
    return Normal();
  }
  static ArcGeometryRecord Geometry(GraphicRecord* arc) {
    // Zeroed first, so a call that filled in nothing would give a sweep of 0 and fail the checks
    // on start and end.
    ArcGeometryRecord r{};
    ArcGetCRRSERotF(arc, nullptr, &r);
    return r;
  }
};

TEST_F(SplitTest, DispatchAndRefusals) {
  GraphicRecord* fixed = Line(0, 50, 40, 50);
  prGraphicSetFlags(fixed, prGraphicGetFlags(fixed) | GRAPHIC_NOT_CHANGEABLE);
  Begin();
  EXPECT_EQ(Call0("EDDgetpromptID"), 415);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29284);
  EXPECT_EQ(Call0("EDDcurrentcursor"), 32512);
  host->Point(300, 300);  // nothing: the beep alone
  EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
  EXPECT_EQ(host->answers().Misses(), 0);
  // The answer must be queued before the click, because the message box takes it during Point.
  // Pending at 0 then shows the box appeared, and Misses at 0 that no second one asked.
  host->answers().Push(IDOK);
  MODLXResult(1);
  host->Point(20, 50);  // a graphic the pick refuses: the message, result code 2
  EXPECT_EQ(host->answers().Pending(), 0u);
  EXPECT_EQ(host->answers().Misses(), 0);
  // The record is not cleared between the clicks: one beep comes from the empty point, the other
  // from the refused graphic.
  EXPECT_EQ(Beeps().size(), 2u);
  EXPECT_EQ(Tool()->step(), 0);
}

TEST_F(SplitTest, LineSplitFieldsAndTwoPieces) {
  GraphicRecord* line = Line(0, 0, 40, 0);
  Begin();
  const std::string before = Canonical();
  host->Point(10, 0);
  ASSERT_EQ(Tool()->step(), 1);
  EXPECT_EQ(Call0("EDDgetpromptID"), 402);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29265);
  // The mouse is 3 off the line, yet only its position along the segment counts: the cut lies at x
  // = 20, and the halves of 20 and 20 show as the proportion 1 : 1, not as lengths.
  host->Drag(20, 3);
  EXPECT_DOUBLE_EQ(Tool()->line().field(0), 1);
  EXPECT_DOUBLE_EQ(Tool()->line().field(1), 1);
  EXPECT_TRUE(Tool()->field_changed(1));
  host->Drag(-5, 3);  // the segment start: 0, field 1 unchanged
  EXPECT_DOUBLE_EQ(Tool()->line().field(0), 0);
  EXPECT_DOUBLE_EQ(Tool()->line().field(1), 1);
  // Typing 0 into both makes the other 1; a negative value counts as 0.
  host->Type(kField1, "0");
  // Field 0 was already 0 from the drag, so a typed 0 would leave 0 : 0, which places no cut;
  // field 0 becomes 1 instead.
  EXPECT_DOUBLE_EQ(Tool()->line().field(0), 1);
  host->Type(kField1, "-3");
  EXPECT_DOUBLE_EQ(Tool()->line().field(1), 0);
  // Field 0 still holds 1, so the cut lies at 40 * 1 / (1 + 3) = 10.
  host->Type(kField1, "3");  // 1 : 3, the split at 10
  host->Enter();
  const std::vector<GraphicRecord*> pieces = Checked(before, "Line Split");
  ASSERT_EQ(pieces.size(), 2u);
  ExpectNear(XY(pieces[0]), {0, 0, 10, 0});
  ExpectNear(XY(pieces[1]), {10, 0, 40, 0});
  // The old record is still there to be read after the split; it has only lost its normal flag,
  // which is why Normal does not list it among the pieces.
  EXPECT_FALSE(prGraphicGetFlags(line) & GRAPHIC_NORMAL);
}

TEST_F(SplitTest, LineSplitCases) {
  struct Case {
    const char* what;
    Points points;
    bool closed;
    // The pick decides which segment is cut, and the cut cannot leave that segment. With the pick
    // at (15, 0), a mouse at (30, 0) is held at the vertex (20, 0); with the pick at (20, 5) on
    // the second segment, a mouse at (20, -5) is held at the same vertex from the other side.
    std::pair<double, double> pick, at;
    std::vector<std::vector<double>> pieces;
  };
  const std::vector<Case> cases = {
      {"open polyline", {{0, 0}, {20, 0}, {20, 20}}, false, {20, 5}, {20, 10},
       {{0, 0, 20, 0, 20, 10}, {20, 10, 20, 20}}},
      {"at an interior vertex", {{0, 0}, {20, 0}, {20, 20}}, false, {15, 0}, {30, 0},
       {{0, 0, 20, 0}, {20, 0, 20, 20}}},
      {"at the start of the second segment", {{0, 0}, {20, 0}, {20, 20}}, false, {20, 5}, {20, -5},
       {{0, 0, 20, 0}, {20, 0, 20, 20}}},
      {"closed polygon", {{0, 0}, {40, 0}, {40, 40}, {0, 40}}, true, {20, 0}, {20, 0},
       {{20, 0, 40, 0, 40, 40, 0, 40, 0, 0, 20, 0}}},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh drawing and host, or the pieces of the case before would be counted
    // in Normal.
    TearDown();
    SetUp();
    Poly(c.points, c.closed);
    Begin();
    const std::string before = Canonical();
    host->Point(c.pick.first, c.pick.second);
    ASSERT_EQ(Tool()->step(), 1) << c.what;
    host->Drag(c.at.first, c.at.second);
    host->Point(c.at.first, c.at.second);
    const std::vector<GraphicRecord*> pieces = Checked(before, "Line Split");
    ASSERT_EQ(pieces.size(), c.pieces.size()) << c.what;
    for (size_t i = 0; i < pieces.size(); ++i) {
      ExpectNear(XY(pieces[i]), c.pieces[i], c.what);
      // This matters for the polygon: its single piece repeats the cut point as first and last
      // vertex, six vertices from four corners, and must not be flagged closed as well.
      EXPECT_FALSE(GraphicGetClosed(pieces[i])) << c.what;
    }
  }
}

TEST_F(SplitTest, SplitAtAnOpenEndBeeps) {
  Line(0, 0, 40, 0);
  Begin();
  host->Point(35, 0);
  // The mouse lies beyond the line, so the cut is held at its end (40, 0), where the second piece
  // would have no length.
  host->Drag(50, 0);
  qv::win::ClearRecorded();
  host->Point(50, 0);
  EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
  // The refusal keeps the pick, so the user can move the cut and try again; only the cancel below
  // returns to step 0.
  EXPECT_EQ(Tool()->step(), 1);
  EXPECT_EQ(UndoTitle(), "");
  EXPECT_EQ(Call0("EDDcancel") & 0xC000, 0);
  EXPECT_EQ(Tool()->step(), 0);
}

TEST_F(SplitTest, DoubleLineSplitKeepsItsEndsAndCutsAtTheSplit) {
  GraphicRecord* d = DoubleLine({{0, 0}, {40, 0}}, 4);
  ASSERT_NE(d, nullptr);
  // Cut lines at both ends, from wall to wall (y = 2 to y = -2). The second argument picks the
  // end: 0 gives the child "Start", 1 the child "End".
  ASSERT_EQ(CutLine(d, 0, 0, 2, 0, -2), 1);
  ASSERT_EQ(CutLine(d, 1, 40, 2, 40, -2), 1);
  Begin();
  const std::string before = Canonical();
  host->Point(10, 2);
  ASSERT_EQ(Tool()->step(), 1);
  host->Drag(20, 0);
  host->Point(20, 0);
  const std::vector<GraphicRecord*> pieces = Checked(before, "Line Split");
  ASSERT_EQ(pieces.size(), 2u);
  ExpectNear(XY(pieces[0]), {0, 0, 20, 0});
  ExpectNear(XY(pieces[1]), {20, 0, 40, 0});
  ASSERT_NE(Child(pieces[0], "Start"), nullptr);
  // The outer ends must carry over unchanged, so they are compared with the children of the old
  // double line, which can still be read after the split.
  ExpectNear(XY(Child(pieces[0], "Start")), XY(Child(d, "Start")));
  ASSERT_NE(Child(pieces[0], "End"), nullptr);
  std::vector<double> end = XY(Child(pieces[0], "End"));
  ASSERT_EQ(end.size(), 4u);
  EXPECT_NEAR(end[0], 20, 1e-9);
  EXPECT_NEAR(std::fabs(end[1] - end[3]), 4, 1e-9);  // the half width each side
  ASSERT_NE(Child(pieces[1], "Start"), nullptr);
  EXPECT_NEAR(XY(Child(pieces[1], "Start"))[0], 20, 1e-9);
  ASSERT_NE(Child(pieces[1], "End"), nullptr);
  ExpectNear(XY(Child(pieces[1], "End")), XY(Child(d, "End")));
}

TEST_F(SplitTest, EveryLinkOfTheOldGraphicGoesWithUndoItems) {
  GraphicRecord* line = Line(0, 0, 40, 0);
  ASSERT_NE(LinkedDimension({{40, -10}, {40, 0}, {70, -30}}), nullptr);
  ASSERT_TRUE(Linked(line));
  Begin();
  const std::string before = Canonical();
  host->Point(10, 0);
  host->Drag(20, 0);
  host->Point(20, 0);
  const std::vector<GraphicRecord*> pieces = Checked(before, "Line Split");
  // Checked leaves the split redone, so the link must be gone here. The undo and redo that follow
  // watch the link on the old record itself, beside the dumps Checked has compared.
  EXPECT_FALSE(Linked(line));
  for (GraphicRecord* p : pieces) EXPECT_FALSE(Linked(p));
  UndoEngineUndo(host->drawing);
  EXPECT_TRUE(Linked(line));
  UndoEngineRedo(host->drawing);
  EXPECT_FALSE(Linked(line));
}

TEST_F(SplitTest, DoubleLineGapIsCopiedToThePieceItLiesOn) {
  GraphicRecord* d = DoubleLine({{0, 0}, {40, 0}}, 4);
  ASSERT_NE(d, nullptr);
  // A gap in the left wall from 25 through 30 to 35.
  GraphicRecord* hole = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
  // One vertex record serves all three points and is disposed after the loop, so the gap must hold
  // the values and not this pointer.
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (const double x : {25.0, 30.0, 35.0}) {
    VertexSet(v, x, 2, 0);
    GraphicVertexAdd(hole, v);
  }
  VertexDispose(&v);
  ASSERT_EQ(DoubleLineSetGap(d, hole), 1);
  GraphicRegen(d);
  ASSERT_NE(Child(d, "Gap"), nullptr);
  // Taken before the split as the reference: the gap must keep its place in the drawing, not shift
  // with the start of the new piece.
  const std::vector<double> gap = XY(Child(d, "Gap"));
  Begin();
  const std::string before = Canonical();
  host->Point(10, 2);
  // The cut at x = 10 leaves the gap, 25 to 35, wholly on the second piece.
  host->Drag(10, 0);
  host->Point(10, 0);
  const std::vector<GraphicRecord*> pieces = Checked(before, "Line Split");
  ASSERT_EQ(pieces.size(), 2u);
  // Both get a copy; the regeneration keeps it only where it lies on the walls.
  EXPECT_EQ(Child(pieces[0], "Gap"), nullptr);
  ASSERT_NE(Child(pieces[1], "Gap"), nullptr);
  ExpectNear(XY(Child(pieces[1], "Gap")), gap, "gap");
}

TEST_F(SplitTest, ArcSplitTypedAndLockedProportions) {
  for (const bool locked : {false, true}) {
    TearDown();
    SetUp();
    Arc(50, 50, 10, 10, 0, kPi);
    Begin();
    const std::string before = Canonical();
    host->Point(50, 60);
    host->Drag(50, 70);
    // From the cut to the end 3, from the start to the cut 1: the cut at a quarter of the sweep.
    host->Type(kField0, "3");
    if (locked) {
      host->Lock(kField0, 1);
      // Seen from the centre, (40, 55) lies at about 153 degrees. An unlocked field would follow
      // the mouse there; the locked one holds the cut at 45 degrees, so both rounds expect the
      // same pieces.
      host->Drag(40, 55);  // the mouse leaves the cut where it is
      host->Point(40, 55);
    } else {
      host->Enter();
    }
    const std::vector<GraphicRecord*> pieces = Checked(before, "Arc Split");
    ASSERT_EQ(pieces.size(), 2u) << locked;
    const ArcGeometryRecord g0 = Geometry(pieces[0]), g1 = Geometry(pieces[1]);
    EXPECT_NEAR(g0.end - g0.start, kPi / 4, 1e-9) << locked;
    EXPECT_NEAR(g1.end - g1.start, 3 * kPi / 4, 1e-9) << locked;
  }
}

TEST_F(SplitTest, FlippedArcSplitAsRunningFromItsEnd) {
  GraphicRecord* arc = FlippedQuarterArc();
  ASSERT_EQ(ArcIsFlipped(arc), 1);
  Begin();
  const std::string before = Canonical();
  // The point at 135 degrees on the radius of 10, the middle of the quarter arc. The drag goes to
  // twice that distance in the same direction, since only the angle places the cut.
  const double c = 10 * std::cos(kPi / 4);
  host->Point(50 - c, 50 + c);
  ASSERT_EQ(Tool()->step(), 1);
  host->Drag(50 - 2 * c, 50 + 2 * c);
  EXPECT_NEAR(Tool()->arc().field(0), 1, 1e-9);
  EXPECT_NEAR(Tool()->arc().field(1), 1, 1e-9);
  host->Point(50 - 2 * c, 50 + 2 * c);
  const std::vector<GraphicRecord*> pieces = Checked(before, "Arc Split");
  ASSERT_EQ(pieces.size(), 2u);
  for (GraphicRecord* p : pieces) {
    const ArcGeometryRecord g = Geometry(p);
    // The absolute value, because a flipped arc may store its end below its start; only the size
    // of each half is checked.
    EXPECT_NEAR(std::fabs(g.end - g.start), kPi / 4, 1e-9);
  }
}

TEST_F(SplitTest, CurveAndHatchOutlinesSplit) {
  for (const char* kind : {"QVW30CURVE", "QVW25Brush"}) {
    TearDown();
    SetUp();
    const int32_t method = RegenMethodFromName(host->app, kind);
    ASSERT_NE(method, 0) << kind;
    // Only the hatch gets a closed outline, which is why it ends up as one opened piece and the
    // curve as two.
    GraphicRecord* g = Poly({{0, 0}, {40, 0}, {40, 40}}, std::string(kind) == "QVW25Brush");
    GraphicSetRegenMethod(g, method);
    // The new kind takes effect through a regeneration, so the graphic is marked dirty and
    // regenerated before the tool picks it.
    GraphicSetDirty(g, 1);
    GraphicRegen(g);
    Begin();
    const std::string before = Canonical();
    host->Point(20, 0);
    ASSERT_EQ(Tool()->step(), 1) << kind;
    host->Drag(20, 0);
    host->Point(20, 0);
    const std::vector<GraphicRecord*> pieces = Checked(before, "Line Split");
    if (std::string(kind) == "QVW30CURVE") {
      // Two curves along the control points.
      ASSERT_EQ(pieces.size(), 2u);
      ExpectNear(XY(pieces[0]), {0, 0, 20, 0}, kind);
      ExpectNear(XY(pieces[1]), {20, 0, 40, 0, 40, 40}, kind);
      for (GraphicRecord* p : pieces) EXPECT_EQ(GraphicGetRegenMethod(p), method);
    } else {
      // The closed outline opened at the split point.
      ASSERT_EQ(pieces.size(), 1u);
      ExpectNear(XY(pieces[0]), {20, 0, 40, 0, 40, 40, 0, 0, 20, 0}, kind);
      EXPECT_FALSE(GraphicGetClosed(pieces[0]));
    }
    EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NORMAL) << kind;
  }
}

// The two ends of a cut line, in either order.
void ExpectCutEnds(GraphicRecord* cut, std::vector<double> a, std::vector<double> b, const char* what) {
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller goes on to
  // its next check.
  ASSERT_NE(cut, nullptr) << what;
  std::vector<double> got = EditTest::XY(cut);
  ASSERT_EQ(got.size(), 4u) << what;
  // If the first stored end is not at a, the expected ends are swapped. A wrong cut line still
  // fails, since both ends are then compared.
  if (std::hypot(got[0] - a[0], got[1] - a[1]) > 1e-6) std::swap(a, b);
  ExpectNear(got, {a[0], a[1], b[0], b[1]}, what);
}

TEST_F(SplitTest, DoubleLineSplitAtAVertexCutsWhereTheWallsCross) {
  // Centred walls 2 each side: y = 2 and x = 18 on the left, y = -2 and x = 22 on the right.
  ASSERT_NE(DoubleLine({{0, 0}, {20, 0}, {20, 20}}, 4), nullptr);
  Begin();
  const std::string before = Canonical();
  host->Point(15, 2);
  ASSERT_EQ(Tool()->step(), 1);
  host->Drag(30, 0);
  host->Point(30, 0);
  const std::vector<GraphicRecord*> pieces = Checked(before, "Line Split");
  ASSERT_EQ(pieces.size(), 2u);
  ExpectNear(XY(pieces[0]), {0, 0, 20, 0});
  ExpectNear(XY(pieces[1]), {20, 0, 20, 20});
  // A cut square to the path would end at (20, 2) and (20, -2), off the corners of the walls. The
  // expected ends are where the left walls cross, (18, 2), and the right walls, (22, -2).
  ExpectCutEnds(Child(pieces[0], "End"), {18, 2}, {22, -2}, "first piece");
  ExpectCutEnds(Child(pieces[1], "Start"), {18, 2}, {22, -2}, "second piece");
}

TEST_F(SplitTest, ClosedDoubleLineSplitAtItsFirstVertexCutsWhereTheWallsCross) {
  ASSERT_NE(DoubleLine({{0, 0}, {40, 0}, {40, 40}, {0, 40}}, 4, true), nullptr);
  Begin();
  const std::string before = Canonical();
  host->Point(5, 2);
  ASSERT_EQ(Tool()->step(), 1);
  // Held at the start of the picked segment, the first vertex (0, 0). The ring opens there into
  // one piece whose start and end both get the same cut, from the inner corner (2, 2) to the outer
  // (-2, -2).
  host->Drag(-10, 0);
  host->Point(-10, 0);
  const std::vector<GraphicRecord*> pieces = Checked(before, "Line Split");
  ASSERT_EQ(pieces.size(), 1u);
  ExpectNear(XY(pieces[0]), {0, 0, 40, 0, 40, 40, 0, 40, 0, 0});
  ExpectCutEnds(Child(pieces[0], "Start"), {2, 2}, {-2, -2}, "start");
  ExpectCutEnds(Child(pieces[0], "End"), {2, 2}, {-2, -2}, "end");
}

TEST_F(SplitTest, ArcSplitAtItsMiddleAndOutsideItsSweep) {
  GraphicRecord* arc = Arc(50, 50, 10, 10, 0, kPi);
  Begin();
  const std::string before = Canonical();
  host->Point(50, 60);
  ASSERT_EQ(Tool()->step(), 1);
  EXPECT_EQ(Tool()->kind(), GRAPHIC_KIND_ARC);
  EXPECT_EQ(Call0("EDDgetpromptID"), 411);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29280);
  host->Drag(50, 70);
  EXPECT_NEAR(Tool()->arc().field(0), 1, 1e-9);
  EXPECT_NEAR(Tool()->arc().field(1), 1, 1e-9);
  // Below the semicircle: the cut goes to an end, which is refused.
  host->Drag(45, 40);
  qv::win::ClearRecorded();
  host->Point(45, 40);
  EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
  EXPECT_EQ(Tool()->step(), 1);
  // The pick has survived the refusal, so moving the cut back to the middle is enough to finish.
  host->Drag(50, 70);
  host->Point(50, 70);
  const std::vector<GraphicRecord*> pieces = Checked(before, "Arc Split");
  ASSERT_EQ(pieces.size(), 2u);
  const ArcGeometryRecord a = Geometry(pieces[0]), b = Geometry(pieces[1]);
  EXPECT_NEAR(a.end - a.start, kPi / 2, 1e-9);
  EXPECT_NEAR(b.end - b.start, kPi / 2, 1e-9);
  // Compared modulo a full turn, as a start of 0 may also be stored as 2 pi.
  EXPECT_NEAR(std::remainder(a.start, 2 * kPi), 0, 1e-9);
  EXPECT_FALSE(prGraphicGetFlags(arc) & GRAPHIC_NORMAL);
}

TEST_F(SplitTest, CircleSplitTwiceAtTheSameAngleWaits) {
  Circle(50, 50, 10);
  Begin();
  const std::string before = Canonical();
  host->Point(60, 50);
  ASSERT_EQ(Tool()->step(), 1);
  host->Drag(60, 50);
  host->Point(60, 50);
  // A circle has no ends, so one cut divides nothing; the first click only fixes an angle and the
  // tool waits for the second.
  EXPECT_EQ(Tool()->step(), 2);
  EXPECT_EQ(Call0("EDDgetpromptID"), 412);
  host->Drag(60, 50);
  host->Point(60, 50);  // the same angle: nothing
  EXPECT_EQ(Tool()->step(), 2);
  host->Drag(40, 50);
  host->Point(40, 50);
  const std::vector<GraphicRecord*> pieces = Checked(before, "Circle Split");
  ASSERT_EQ(pieces.size(), 2u);
  for (GraphicRecord* p : pieces) {
    const ArcGeometryRecord g = Geometry(p);
    // The difference must be plus pi for both halves, so the arc that runs on through angle 0 has
    // to keep its end above its start.
    EXPECT_NEAR(g.end - g.start, kPi, 1e-9);
  }
}

}  // namespace
}  // namespace edittest
