// The Line Length tool through the tool host: dragging and typing the new
// length or its change, closed polylines, double lines losing the cut line
// at the moved end, locked fields, the refusals, a collapsed two-vertex
// graphic deleted, the host's answers, cancel and undo.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "edit_fixture.h"
#include "line_length.h"
#include "win/ui.h"

namespace edittest {
namespace {

using qv::tools::CLineLengthDragger;

// Drives tool 0 and checks it from both sides, through the plugin's exports and through the
// dragger object itself. The tests build their graphics, call Begin, pick a segment near the end
// that shall move, set the length by Drag or Type, and commit with another click or Enter. A
// commit normally swaps the graphic for a new record, so results are read from Normal() and not
// from the old pointer. ExpectUndoRedo undoes a single step, so it belongs right after the commit,
// with a dump taken before it.
class LineLengthTest : public EditTest {
 protected:
  // The dragger numbers the same fields from 0: the length is field 0 and the delta field 1.
  static constexpr int32_t kLength = 500, kDelta = 501;  // the host's field ids
  // Returns what the tool wrote to reset at the start, so that a test can check it.
  int32_t Begin() {
    int32_t reset = 0;
    EXPECT_NE(host->Start(plugin, 0, &reset, plugin.first_id), nullptr);
    host->UpdateWindow();
    qv::win::ClearRecorded();
    return reset;
  }
  // The cast is unchecked, so it holds only once Begin has started this tool.
  CLineLengthDragger* Tool() { return static_cast<CLineLengthDragger*>(host->dragger); }
  std::vector<UINT> Beeps() const { return qv::win::RecordedBeeps(); }
  // Commits and checks undo and redo against the dumps.
  void ExpectUndoRedo(const std::string& before) {
    const std::string after = Canonical();
    // Read before the undo, because the title belongs to the step that is next to be undone.
    EXPECT_EQ(UndoTitle(), "Line Length");
    UndoEngineUndo(host->drawing);
    EXPECT_EQ(Canonical(), before);
    UndoEngineRedo(host->drawing);
    EXPECT_EQ(Canonical(), after);
  }
};

TEST_F(LineLengthTest, DraggingPastTheFixedEndReversesTheSegment) {
  GraphicRecord* line = Line(0, 0, 40, 0);
  EXPECT_EQ(Begin(), 6);
  EXPECT_EQ(Call0("EDDgetpromptID"), 400);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29262);
  const std::string before = Canonical();
  // The pick at x = 35 is nearer to (40, 0), so that end moves and (0, 0) stays fixed.
  EXPECT_EQ(host->Point(35, 0), 5);
  EXPECT_EQ(Tool()->step(), 1);
  EXPECT_EQ(Tool()->near_start(), 0);
  EXPECT_EQ(Tool()->segment_index(), 0);
  EXPECT_DOUBLE_EQ(Tool()->current_length(), 40);
  EXPECT_EQ(Call0("EDDgetpromptID"), 401);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29263);
  EXPECT_EQ(Call0("EDDwantsnextpointfiltered"), 1);
  EXPECT_EQ(host->Drag(-10, 3), 4);
  // The mouse point is projected onto the line, which drops its y of 3. The length is signed from
  // the fixed end: -10, and so the delta is -10 - 40 = -50.
  EXPECT_DOUBLE_EQ(Tool()->new_length(), -10);
  EXPECT_DOUBLE_EQ(Tool()->delta(), -50);
  EXPECT_EQ(host->Point(-10, 3), 1);
  EXPECT_EQ(Tool()->step(), 0);
  EXPECT_FALSE(prGraphicGetFlags(line) & GRAPHIC_NORMAL);
  ExpectNear(XY(Normal().back()), {0, 0, -10, 0});
  EXPECT_EQ(GraphicGetID(Normal().back()), GraphicGetID(line));
  ExpectUndoRedo(before);
}

TEST_F(LineLengthTest, ClosedPolylineKeepsItsClosingVertexOnTheMovedEnd) {
  struct Case {
    const char* what;
    std::pair<double, double> click;
    std::vector<double> after;
  };
  // Both cases shorten a side from 40 to 30, moving the corner (0, 0) by 10 along that side. The
  // corner is stored twice, as first and as last vertex, and both copies must move or the outline
  // opens.
  const std::vector<Case> cases = {
      {"first segment at its start", {5, 0}, {10, 0, 40, 0, 40, 40, 0, 40, 10, 0}},
      {"last segment at its end", {0, 5}, {0, 10, 40, 0, 40, 40, 0, 40, 0, 10}},
  };
  for (const Case& c : cases) {
    // The fixture is set up once per test, so each case makes its own fresh host and drawing.
    TearDown();
    SetUp();
    Poly({{0, 0}, {40, 0}, {40, 40}, {0, 40}}, true);
    Begin();
    const std::string before = Canonical();
    ASSERT_EQ(host->Point(c.click.first, c.click.second), 5) << c.what;
    EXPECT_EQ(host->Type(kLength, "30"), 4) << c.what;
    EXPECT_DOUBLE_EQ(Tool()->delta(), -10) << c.what;
    // The typed field is not marked as changed; the other one is, because its value was derived
    // from the typing.
    EXPECT_FALSE(Tool()->field_changed(0));
    EXPECT_TRUE(Tool()->field_changed(1));
    EXPECT_EQ(host->Enter(), 1) << c.what;
    ExpectNear(XY(Normal().back()), c.after, c.what);
    ExpectUndoRedo(before);
  }
}

TEST_F(LineLengthTest, EqualVertexCountsKeepTheLinksAndTheDimensionFollows) {
  GraphicRecord* line = Line(0, 0, 40, 0);
  // The second point of the dimension sits on (40, 0), the end that is dragged.
  ASSERT_NE(LinkedDimension({{40, -10}, {40, 0}, {70, -30}}), nullptr);
  ASSERT_TRUE(prGraphicGetFlags(line) & GRAPHIC_LINK_SUBJECT);
  Begin();
  const std::string before = Canonical();
  host->Point(35, 0);
  host->Drag(60, 3);
  host->Point(60, 3);
  GraphicRecord* now = nullptr;
  // Searched by id, because the dimension is in the root too and the last graphic need not be the
  // line.
  for (GraphicRecord* g : Normal())
    if (GraphicGetID(g) == GraphicGetID(line)) now = g;
  ASSERT_NE(now, nullptr);
  ExpectNear(XY(now), {0, 0, 60, 0});
  EXPECT_TRUE(Linked(now));
  GraphicRecord* dim = LastOfKind("QVW25DimLin");
  ASSERT_NE(dim, nullptr);
  ExpectNear({XY(dim)[2], XY(dim)[3]}, {60, 0}, "dimension");
  ExpectUndoRedo(before);
}

TEST_F(LineLengthTest, TypedValues) {
  GraphicRecord* line = Line(10, 0, 50, 0);
  Begin();
  ASSERT_EQ(host->Point(45, 0), 5);
  // A delta of 0 keeps the length and still commits a replacement.
  EXPECT_EQ(host->Type(kDelta, "0"), 4);
  EXPECT_DOUBLE_EQ(Tool()->new_length(), 40);
  EXPECT_EQ(host->Type(kDelta, "0"), 0);  // unchanged
  EXPECT_EQ(host->Type(kDelta, "junk"), 0);
  EXPECT_EQ(host->Type(kLength, "Indeterminate"), 0);
  // Neither the unreadable text nor the word for an undetermined value has disturbed the length.
  EXPECT_DOUBLE_EQ(Tool()->new_length(), 40);
  EXPECT_EQ(host->Enter(), 1);
  EXPECT_FALSE(prGraphicGetFlags(line) & GRAPHIC_NORMAL);
  GraphicRecord* now = Normal().back();
  ExpectNear(XY(now), {10, 0, 50, 0});
  // A new length of exactly 0: the beep, still step 1.
  ASSERT_EQ(host->Point(45, 0), 5);
  EXPECT_EQ(host->Type(kLength, "0"), 4);
  // Clears the recording so that the beep below can only come from this Enter.
  qv::win::ClearRecorded();
  EXPECT_EQ(host->Enter(), 1);
  EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
  EXPECT_EQ(Tool()->step(), 1);
  EXPECT_TRUE(prGraphicGetFlags(now) & GRAPHIC_NORMAL);
  // A length that makes the two vertices equal without being 0 deletes the line.
  const std::string before = Canonical();
  // The refused Enter kept the pick, so typing goes on. In a double, 10 + 1e-13 still differs from
  // 10, so the vertices count as equal by a tolerance.
  EXPECT_EQ(host->Type(kLength, "1e-13"), 4);
  EXPECT_EQ(host->Enter(), 1);
  EXPECT_TRUE(Normal().empty());
  ExpectUndoRedo(before);
}

TEST_F(LineLengthTest, LockedFieldsApplyAtThePick) {
  Poly({{0, 0}, {40, 0}, {40, 20}});
  Begin();
  // Typed before there is a pick; the lock is what carries the value over to it.
  EXPECT_EQ(host->Type(kLength, "25"), 4);
  host->Lock(kLength, 1);
  ASSERT_TRUE(Tool()->field_locked(0));
  EXPECT_EQ(host->Point(35, 0), 5);
  // The first segment is 40 long, so the locked 25 gives 25 - 40 = -15.
  EXPECT_DOUBLE_EQ(Tool()->delta(), -15);
  EXPECT_EQ(host->Drag(100, 100), 1);  // a locked field: the mouse does nothing
  EXPECT_EQ(host->Point(100, 100), 1);
  ExpectNear(XY(Normal().back()), {0, 0, 25, 0, 40, 20});
  // The locked length survives the reset; the delta locked instead.
  EXPECT_DOUBLE_EQ(Tool()->new_length(), 25);
  host->Lock(kLength, 0);
  EXPECT_EQ(host->Type(kDelta, "5"), 4);
  host->Lock(kDelta, 1);
  // The segment now runs from (25, 0) to (40, 20), and its length is the root of 15 * 15 + 20 *
  // 20, which is 25.
  EXPECT_EQ(host->Point(37, 16), 5);  // the second segment, 25 long, near its end
  EXPECT_DOUBLE_EQ(Tool()->new_length(), 30);
  EXPECT_EQ(host->Point(0, 0), 1);
  // At 30 / 25 = 1.2 times the old length the end is (25 + 15 * 1.2, 20 * 1.2) = (43, 24).
  ExpectNear(XY(Normal().back()), {0, 0, 25, 0, 43, 24});
}

TEST_F(LineLengthTest, DoubleLineLosesOnlyTheCutLineAtTheMovedEnd) {
  GraphicRecord* d = DoubleLine({{0, 0}, {40, 0}}, 4);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(CutLine(d, 0, 0, 2, 0, -2), 1);
  ASSERT_EQ(CutLine(d, 1, 40, 2, 40, -2), 1);
  Begin();
  const std::string before = Canonical();
  // The pick is on the side of the double line, 2 off its path, and near the end at x = 40.
  ASSERT_EQ(host->Point(35, 2), 5);
  EXPECT_EQ(host->Type(kLength, "50"), 4);
  EXPECT_EQ(host->Enter(), 1);
  GraphicRecord* now = Normal().back();
  ASSERT_NE(now, d);
  ExpectNear(XY(now), {0, 0, 50, 0});
  // The cut line at the fixed end stays as the child "Start", while the one at the moved end no
  // longer fits and is dropped.
  EXPECT_NE(Child(now, "Start"), nullptr);
  EXPECT_EQ(Child(now, "End"), nullptr);
  ExpectUndoRedo(before);
}

TEST_F(LineLengthTest, RefusalsAndCancel) {
  Arc(100, 100, 10, 10, 0, 1.5);
  Line(0, 0, 40, 0);
  Begin();
  EXPECT_EQ(host->Point(110, 100), 1);  // an arc
  EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
  EXPECT_EQ(host->Point(300, 300), 1);  // nothing
  // The recording was not cleared in between, so it holds the arc's beep as well as this one.
  EXPECT_EQ(Beeps().size(), 2u);
  EXPECT_EQ(Tool()->step(), 0);
  const std::vector<uint32_t> fresh = host->Pixels();
  const std::string before = Canonical();
  ASSERT_EQ(host->Point(35, 0), 5);
  // Moves the end before the cancel, so that the pixel check at the end also covers what the drag
  // has drawn.
  host->Drag(20, 0);
  EXPECT_EQ(Call0("EDDcancel"), 6);
  EXPECT_EQ(Tool()->step(), 0);
  EXPECT_DOUBLE_EQ(Tool()->new_length(), 0);
  EXPECT_EQ(Canonical(), before);
  host->UpdateWindow();
  EXPECT_EQ(host->Pixels(), fresh);
}

}  // namespace
}  // namespace edittest
