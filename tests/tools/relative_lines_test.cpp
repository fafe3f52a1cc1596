// The perpendicular and parallel line tools end to end: the pick of the
// segment, the foot sliding and then fixed, Limit to Segment, the parallel's
// two placements, its turn past the fixed end, the Keep Length question and
// the refusal of unlimited lines.
#include "relative_lines.h"
#include "shape_fixture.h"
#include "win/answers.h"

namespace tooltest {
namespace {

using qv::tools::CLineParallelDragger;

class PerpendicularTest : public ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    StartTool(6, 82);
  }
  int32_t MenuState() {
    const auto items = host->LocalMenu();
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(items.empty() ? 0 : items[0].command, 6);
    return items.empty() ? -1 : items[0].state;
  }
};

TEST_F(PerpendicularTest, SlidesThenKeepsItsFootAndCommits) {
  Line(0, 0, 10, 0);
  EXPECT_EQ(Call0("EDDgetpromptID"), 404);
  EXPECT_EQ(host->Point(3, 0.5), 0x45);
  EXPECT_EQ(Vertices(Temp()), (Points{{3, 0}, {3, 0.5}}));
  EXPECT_EQ(Call0("EDDgetpromptID"), 405);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29430);
  EXPECT_EQ(host->Drag(4, 2), 4);
  EXPECT_EQ(Field(500), Len(2));
  EXPECT_EQ(host->Point(4, 2), 0x45);
  EXPECT_EQ(Call0("EDDgetpromptID"), 401);
  // The foot stays; the length and side follow the pointer.
  EXPECT_EQ(host->Drag(8, -3), 4);
  EXPECT_EQ(Vertices(Temp()), (Points{{4, 0}, {4, -3}}));
  EXPECT_EQ(host->Type(500, "5"), 0);
  EXPECT_EQ(Vertices(Temp()), (Points{{4, 0}, {4, -5}}));
  EXPECT_EQ(host->Point(8, -3), 0x1052);
  EXPECT_EQ(Vertices(Added()), (Points{{4, 0}, {4, -3}}));
  EXPECT_NE(host->Dump().find("undo \"Perpendicular\""), std::string::npos);
  CheckUndoRedo();
  // Nothing near the click: the tool beeps and stays at step 0.
  EXPECT_EQ(host->Point(30, 30), 1);
  EXPECT_EQ(Call0("EDDgetpromptID"), 404);
  EXPECT_EQ(qv::win::RecordedBeeps(), (std::vector<UINT>{MB_ICONEXCLAMATION, MB_ICONEXCLAMATION}));
  EXPECT_EQ(host->Enter(), 1);  // nothing picked: nothing to commit
}

TEST_F(PerpendicularTest, LimitToSegmentClampsTheFoot) {
  Line(0, 0, 10, 0);
  EXPECT_EQ(MenuState(), 0);
  EXPECT_EQ(host->ChooseMenu(0, 6), 0x80);
  EXPECT_EQ(MenuState(), 8);
  EXPECT_EQ(Call1("EDDGetLMHelpID", 6), 29720);
  EXPECT_EQ(Call1("EDDGetLMHelpID", 5), 0);
  EXPECT_EQ(host->Point(9.5, 0.3), 0x45);
  host->Drag(15, 2);
  EXPECT_EQ(Vertices(Temp()), (Points{{10, 0}, {10, 2}}));
  host->Drag(-4, 1);
  EXPECT_EQ(Vertices(Temp()), (Points{{0, 0}, {0, 1}}));
  EXPECT_EQ(host->ChooseMenu(0, 6), 0);
  host->Drag(-4, 1);
  EXPECT_EQ(Vertices(Temp()), (Points{{-4, 0}, {-4, 1}}));
  CheckCancelLeavesAFreshRender();
}

TEST_F(PerpendicularTest, UnlimitedLineDisablesTheLimitAndRefusesThePickWhileItIsOn) {
  ConstructionLine(0, 20, 10, 20);
  EXPECT_EQ(host->Point(30, 20.2), 0x45);  // beyond the two vertices: the line is unlimited
  EXPECT_EQ(MenuState(), 2);
  host->Cancel();
  EXPECT_EQ(MenuState(), 0);
  host->ChooseMenu(0, 6);
  qv::win::ClearRecorded();
  EXPECT_EQ(host->Point(5, 20.2), 1);
  EXPECT_EQ(Beeps(), 1u);
  EXPECT_EQ(Call0("EDDgetpromptID"), 404);
  EXPECT_EQ(MenuState(), 8);
}

class ParallelTest : public ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    StartTool(7, 2);
    Line(0, 0, 10, 0);
  }
  CLineParallelDragger* Tool() {
    return static_cast<CLineParallelDragger*>(static_cast<qv::tools::CDragger*>(host->dragger));
  }
  int32_t MenuState() {
    const auto items = host->LocalMenu();
    return items.size() == 1 && items[0].command == 5 ? items[0].state : -1;
  }
};

TEST_F(ParallelTest, KeepLengthOnAndOffPlaceTheLine) {
  EXPECT_EQ(Call0("EDDgetpromptID"), 403);
  EXPECT_EQ(MenuState(), 8);  // Keep Length is on after construction
  EXPECT_EQ(host->Point(2, 0.5), 5);
  EXPECT_EQ(Call0("EDDgetpromptID"), 405);
  EXPECT_EQ(Vertices(Temp()), (Points{{0, 0.5}, {10, 0.5}}));
  EXPECT_EQ(Field(500), Len(0.5));
  EXPECT_EQ(Field(501), Len(10));
  EXPECT_EQ(host->Drag(3, 3), 4);
  EXPECT_EQ(host->Point(3, 3), 0x1002);
  EXPECT_EQ(Vertices(Added()), (Points{{0, 3}, {10, 3}}));
  EXPECT_NE(host->Dump().find("undo \"Parallel\""), std::string::npos);
  CheckUndoRedo();
  // Keep Length off: from the projection of the click to the far end.
  EXPECT_EQ(host->ChooseMenu(0, 5), 0);
  EXPECT_EQ(MenuState(), 0);
  EXPECT_EQ(host->Point(2, 0.5), 5);
  EXPECT_EQ(Vertices(Temp()), (Points{{2, 0.5}, {10, 0.5}}));
  // Switched on again at step 1: back to the picked length (and 4 or'ed in).
  EXPECT_EQ(host->ChooseMenu(0, 5), 0x84);
  EXPECT_EQ(Vertices(Temp()), (Points{{0, 0.5}, {10, 0.5}}));
  // Near the second vertex the first end is the fixed one.
  host->Cancel();
  host->ChooseMenu(0, 5);
  EXPECT_EQ(host->Point(8, -0.5), 5);
  EXPECT_EQ(Vertices(Temp()), (Points{{0, -0.5}, {8, -0.5}}));
}

TEST_F(ParallelTest, DraggingPastTheFixedEndTurnsTheLineUnlessTheLengthIsKept) {
  host->ChooseMenu(0, 5);  // Keep Length off
  host->Point(2, 0.5);
  EXPECT_EQ(host->Drag(14, 3), 4);
  EXPECT_EQ(Vertices(Temp()), (Points{{14, 3}, {10, 3}}));
  EXPECT_EQ(host->Drag(4, 2), 4);
  EXPECT_EQ(Vertices(Temp()), (Points{{4, 2}, {10, 2}}));
  host->Cancel();
  host->ChooseMenu(0, 5);  // on again
  host->Point(2, 0.5);
  host->Drag(14, 3);
  EXPECT_EQ(Vertices(Temp()), (Points{{0, 3}, {10, 3}}));
  // The pointer exactly on the picked line changes nothing (the length kept).
  Field(501);
  EXPECT_EQ(host->Drag(14, 0), 1);
  EXPECT_EQ(Vertices(Temp()), (Points{{0, 3}, {10, 3}}));
  CheckCancelLeavesAFreshRender();
}

TEST_F(ParallelTest, TypedLengthAsksWhileKeepLengthIsOn) {
  host->Point(2, 0.5);
  Field(501);
  host->answers().Push(IDNO);
  EXPECT_EQ(host->Type(501, "4"), 4);
  EXPECT_DOUBLE_EQ(Tool()->length(), 10);
  EXPECT_TRUE(Tool()->keep_length());
  EXPECT_EQ(Field(501), Len(10));  // shown again
  host->answers().Push(IDYES);
  EXPECT_EQ(host->Type(501, "4"), 0x40);
  EXPECT_FALSE(Tool()->keep_length());
  EXPECT_EQ(Vertices(Temp()), (Points{{6, 0.5}, {10, 0.5}}));
  EXPECT_EQ(host->Type(501, "5"), 0);  // no question once it is off
  EXPECT_EQ(host->answers().Pending(), 0u);
  EXPECT_EQ(Vertices(Temp()), (Points{{5, 0.5}, {10, 0.5}}));
  // A typed distance puts the line on the left of its direction.
  EXPECT_EQ(host->Type(500, "2"), 0);
  EXPECT_EQ(Vertices(Temp()), (Points{{5, 2}, {10, 2}}));
}

TEST_F(ParallelTest, LengthLockAnswersAndDisablesTheItem) {
  EXPECT_EQ(host->Lock(501, 1), 0x40);
  EXPECT_EQ(MenuState(), 8 | 2);
  EXPECT_EQ(host->Lock(500, 1), 0);
  EXPECT_EQ(host->Lock(500, 0), 0);
  EXPECT_EQ(host->Lock(501, 0), 0x40);
  EXPECT_EQ(MenuState(), 8);
  EXPECT_EQ(Call1("EDDGetLMHelpID", 5), 29719);
}

TEST_F(ParallelTest, UnlimitedLinesAreAlwaysRefused) {
  ConstructionLine(0, 20, 10, 20);
  EXPECT_EQ(host->Point(5, 20.2), 1);
  EXPECT_GE(Beeps(), 1u);
  EXPECT_EQ(Call0("EDDgetpromptID"), 403);
  EXPECT_EQ(GraphicVertexCount(Temp(), 0, 0xFFFF), 0);
  EXPECT_EQ(host->Enter(), 0);
}

}  // namespace
}  // namespace tooltest
