// The Arc Complement tool through the tool host: arcs, circles, ellipses
// and flipped arcs replaced by their complements under "Draw" (ids kept,
// undone and redone), Enter and the double click, the refusals, the host's
// answers and cancel.
#include <cmath>
#include <string>
#include <vector>

#include "edit_fixture.h"
#include "win/ui.h"

namespace edittest {
namespace {

// Each test builds its graphics first and then calls Begin, which starts the tool, paints and
// drops the recorded beeps, so later beeps come from the picks alone. Complement walks the normal
// path: the first click picks the arc, the second commits, and the dumps are compared across one
// undo and one redo. A commit leaves the old record in memory without its normal flag and puts a
// new one in the root. The tests therefore read geometry from the returned pointer and use the old
// one just for its id, flags or address.
constexpr double kPi = 3.14159265358979323846;

class ArcComplementTest : public EditTest {
 protected:
  // Tool 4 is the Arc Complement entry in the order of registration, counted from 0.
  void Begin() {
    int32_t reset = 0;
    EXPECT_NE(host->Start(plugin, 4, &reset, plugin.first_id), nullptr);
    host->UpdateWindow();
    qv::win::ClearRecorded();
  }
  // The step is read off the prompt: 413 means the tool waits for a pick, and any other id counts
  // as step 1.
  int32_t Step() { return Call0("EDDgetpromptID") == 413 ? 0 : 1; }
  static ArcGeometryRecord Geometry(GraphicRecord* arc) {
    ArcGeometryRecord r{};
    ArcGetCRRSERotF(arc, nullptr, &r);
    return r;
  }
  // Picks the arc at the point and complements it with a click elsewhere;
  // the new arc, checked for its id, undo and redo.
  GraphicRecord* Complement(GraphicRecord* arc, double x, double y) {
    // Must be taken before the first click, since it is what the undo has to restore.
    const std::string before = Canonical();
    EXPECT_EQ(host->Point(x, y), 1);
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(Call0("EDDgetHelpID"), 29278);
    EXPECT_EQ(host->Point(500, 500), 1);
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(UndoTitle(), "Draw");
    // The old arc is only taken out of the normal graphics, so its pointer can still be asked for
    // its id below.
    EXPECT_FALSE(prGraphicGetFlags(arc) & GRAPHIC_NORMAL);
    GraphicRecord* now = nullptr;
    // The last normal arc wins, so the drawing must hold no other arc that comes later in the
    // root.
    for (GraphicRecord* g : Normal())
      if (GraphicGetKind(g) == GRAPHIC_KIND_ARC) now = g;
    EXPECT_NE(now, nullptr);
    EXPECT_EQ(GraphicGetID(now), GraphicGetID(arc));
    const std::string after = Canonical();
    UndoEngineUndo(host->drawing);
    EXPECT_EQ(Canonical(), before);
    UndoEngineRedo(host->drawing);
    EXPECT_EQ(Canonical(), after);
    // Callers read this record after the redo, so it has to survive the undo and become normal
    // again.
    return now;
  }
};

TEST_F(ArcComplementTest, QuarterArcBecomesTheThreeQuarterArc) {
  GraphicRecord* arc = Arc(50, 50, 10, 10, 0, kPi / 2);
  Begin();
  EXPECT_EQ(Call0("EDDgetpromptID"), 413);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29277);
  EXPECT_EQ(Call0("EDDcurrentcursor"), 32515);
  // The pick lies at 45 degrees, in the middle of the sweep, at about (57.07, 57.07).
  GraphicRecord* now = Complement(arc, 50 + 10 * std::cos(kPi / 4), 50 + 10 * std::sin(kPi / 4));
  const ArcGeometryRecord g = Geometry(now);
  // The remainder drops whole turns, so a start of pi / 2 or of -3 pi / 2 passes alike. The sweep
  // is 2 pi - pi / 2 = 1.5 pi.
  EXPECT_NEAR(std::remainder(g.start - kPi / 2, 2 * kPi), 0, 1e-9);
  EXPECT_NEAR(g.end - g.start, 1.5 * kPi, 1e-9);
  EXPECT_NEAR(g.major, 10, 1e-9);
}

TEST_F(ArcComplementTest, LinkedDimensionFollows) {
  GraphicRecord* arc = Arc(50, 50, 10, 10, 0, kPi / 2);
  // The second point, (60, 50), is the start of the arc, which gives the dimension something to
  // link to.
  GraphicRecord* dim = LinkedDimension({{70, 40}, {60, 50}, {90, 20}});
  ASSERT_NE(dim, nullptr);
  ASSERT_TRUE(prGraphicGetFlags(arc) & GRAPHIC_LINK_SUBJECT);
  Begin();
  GraphicRecord* now = Complement(arc, 50 + 10 * std::cos(kPi / 4), 50 + 10 * std::sin(kPi / 4));
  EXPECT_TRUE(prGraphicGetFlags(now) & GRAPHIC_LINK_SUBJECT);
  EXPECT_TRUE(Linked(now));
  GraphicRecord* moved = LastOfKind("QVW25DimLin");
  ASSERT_NE(moved, nullptr);
  // The dimension was updated to the new arc, whose end is the old start.
  EXPECT_NE(moved, dim);
  // XY is a flat list of x and y, so entries 2 and 3 are the second vertex. The point stays at
  // (60, 50) although it is now the arc's end.
  ExpectNear({XY(moved)[2], XY(moved)[3]}, {60, 50}, "dimension");
}

TEST_F(ArcComplementTest, GroupedArcBeeps) {
  GraphicRecord* group = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* arc = GraphicNewEx(host->app, -1, GRAPHIC_KIND_ARC, nullptr, 1);
  ArcSetXYRRSERot(arc, 50, 50, 0, 10, 10, 0, kPi / 2, 0);
  GraphicAdd(group, arc);
  VertexRecord* own = VertexNewEx(200, 200, 0);
  GraphicVertexAdd(group, own);
  VertexSet(own, 210, 200, 0);
  GraphicVertexAdd(group, own);
  VertexDispose(&own);
  // Only the group is added to the root; the arc hangs below it as a child, and the pick at (60,
  // 50) hits that child.
  Numbered(group);
  Begin();
  const std::string before = Canonical();
  EXPECT_EQ(host->Point(60, 50), 1);
  EXPECT_EQ(qv::win::RecordedBeeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(Canonical(), before);
}

TEST_F(ArcComplementTest, EllipticalArcKeepsItsEndsOnTheEllipse) {
  GraphicRecord* arc = Arc(50, 50, 20, 10, 0.3, 1.2, 0.4);
  const ArcGeometryRecord old = Geometry(arc);
  Begin();
  // The parameter 0.7 lies inside the sweep from 0.3 to 1.2. The point on the unrotated ellipse,
  // about (15.30, 6.44), is turned by 0.4 and shifted to the centre, giving about (61.58, 61.89).
  const double t = 0.7;
  const double ex = 20 * std::cos(t), ey = 10 * std::sin(t);
  GraphicRecord* now = Complement(arc, 50 + ex * std::cos(0.4) - ey * std::sin(0.4),
                                  50 + ex * std::sin(0.4) + ey * std::cos(0.4));
  const ArcGeometryRecord g = Geometry(now);
  EXPECT_NEAR(g.major, 20, 1e-9);
  EXPECT_NEAR(g.minor, 10, 1e-9);
  EXPECT_NEAR(g.rotation, 0.4, 1e-9);
  // The complement runs on from where the old arc stopped, so the two ends change places.
  EXPECT_NEAR(g.start_x, old.end_x, 1e-7);
  EXPECT_NEAR(g.start_y, old.end_y, 1e-7);
  EXPECT_NEAR(g.end_x, old.start_x, 1e-7);
  EXPECT_NEAR(g.end_y, old.start_y, 1e-7);
}

TEST_F(ArcComplementTest, FlippedArcGivesItsComplementToo) {
  GraphicRecord* arc = FlippedQuarterArc();
  ASSERT_EQ(ArcIsFlipped(arc), 1);
  Begin();
  // The mirrored arc covers the second quadrant, so the pick is at 135 degrees, about (42.93,
  // 57.07).
  GraphicRecord* now = Complement(arc, 50 - 10 * std::cos(kPi / 4), 50 + 10 * std::sin(kPi / 4));
  const ArcGeometryRecord g = Geometry(now);
  // Counter-clockwise from the old start (pi) round to the old end (pi / 2).
  EXPECT_NEAR(std::remainder(g.start - kPi, 2 * kPi), 0, 1e-9);
  EXPECT_NEAR(g.end - g.start, 1.5 * kPi, 1e-9);
}

TEST_F(ArcComplementTest, CircleAcceptedEnterDoesNothingDoubleClickCommits) {
  GraphicRecord* circle = Circle(50, 50, 10);
  Begin();
  EXPECT_EQ(host->Point(60, 50), 1);
  ASSERT_EQ(Step(), 1);
  // Enter is answered with 1 but neither commits nor drops the pick, so the double click below
  // still has a circle to work on.
  EXPECT_EQ(host->Enter(), 1);
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(UndoTitle(), "");
  host->DoubleClick();
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(UndoTitle(), "Draw");
  EXPECT_FALSE(prGraphicGetFlags(circle) & GRAPHIC_NORMAL);
  EXPECT_EQ(GraphicGetID(Normal().back()), GraphicGetID(circle));
}

TEST_F(ArcComplementTest, RefusalsAndCancel) {
  GraphicRecord* arc = Arc(50, 50, 10, 10, 0, kPi / 2);
  prGraphicSetFlags(arc, prGraphicGetFlags(arc) | GRAPHIC_NOT_CHANGEABLE);
  Line(0, 0, 20, 0);
  Begin();
  EXPECT_EQ(host->Point(60, 50), 1);  // read-only
  EXPECT_EQ(host->Point(10, 0), 1);   // not an arc
  EXPECT_EQ(host->Point(300, 300), 1);
  // One beep for each of the three refused picks, in a single recording since Begin.
  EXPECT_EQ(qv::win::RecordedBeeps(), (std::vector<UINT>(3, MB_ICONEXCLAMATION)));
  EXPECT_EQ(Step(), 0);
  // With the flag cleared the same pick succeeds below, which shows that the flag caused the
  // refusal.
  prGraphicSetFlags(arc, prGraphicGetFlags(arc) & ~static_cast<uint32_t>(GRAPHIC_NOT_CHANGEABLE));
  const std::vector<uint32_t> fresh = host->Pixels();
  const std::string before = Canonical();
  EXPECT_EQ(host->Point(60, 50), 1);
  EXPECT_NE(host->Pixels(), fresh);  // highlighted
  Call0("EDDcancel");
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(Canonical(), before);
  // The highlight is gone from the pixels only after a repaint, so this comes before the
  // comparison.
  host->UpdateWindow();
  EXPECT_EQ(host->Pixels(), fresh);
}

}  // namespace
}  // namespace edittest
