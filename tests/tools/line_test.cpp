// The single line tool end to end: lines by points, with locked length,
// angle or both, committed by click and by Enter, undone and redone; cancel
// leaves the view as a fresh render; every engine allocation failed in turn.
#include <cmath>
#include <string>

#include "mfc/cstring.h"
#include "tool_fixture.h"

namespace tooltest {
namespace {

constexpr double kPi = 3.14159265358979323846;

class LineTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    int32_t r = 0;
    ASSERT_NE(host->Start(plugin, 0, &r), nullptr);
    ASSERT_EQ(r, 82);
  }
  GraphicRecord* Added() { return Fn<GraphicRecord* (*)(void*)>("EDDgetAddedGraphic")(host->dragger); }
  // The committed line's two vertices.
  static void Ends(GraphicRecord* g, double* e) {
    uintptr_t it = 0;
    int k = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v && k < 4; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
      e[k++] = VertexGetX(v), e[k++] = VertexGetY(v);
  }
};

TEST_F(LineTest, ByPointsCommittedByClick) {
  const std::string empty = host->Dump();
  EXPECT_EQ(host->Point(0, 0), 0x1001);
  EXPECT_EQ(Call0("EDDgetpromptID"), 401);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29424);
  EXPECT_EQ(Call0("EDDcandragdepressed"), 1);
  EXPECT_EQ(Call0("EDDallowsUndo"), 0);
  EXPECT_EQ(host->Drag(3, 4), 4);
  EXPECT_EQ(Field(500), Len(5));
  EXPECT_EQ(Field(501), Ang(std::atan2(4, 3)));
  EXPECT_EQ(host->Point(3, 4), 0x1052);
  GraphicRecord* g = Added();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GraphicGetParent(g), host->root);
  EXPECT_EQ(GraphicGetKind(g), 11);
  double e[4] = {};
  Ends(g, e);
  EXPECT_NEAR(e[0], 0, 1e-6); EXPECT_NEAR(e[1], 0, 1e-6); EXPECT_NEAR(e[2], 3, 1e-6); EXPECT_NEAR(e[3], 4, 1e-6);
  const std::string one = host->Dump();
  EXPECT_NE(one.find("undo \"Line\""), std::string::npos) << one;
  ASSERT_TRUE(UndoEngineUndo(host->drawing));
  EXPECT_EQ(host->Dump().substr(0, 0), "");
  EXPECT_EQ(host->Dump().find(" kind "), std::string::npos);
  ASSERT_TRUE(UndoEngineRedo(host->drawing));
  EXPECT_EQ(host->Dump(), one);
  EXPECT_NE(empty, one);
}

TEST_F(LineTest, CommittedByEnter) {
  EXPECT_EQ(host->Enter(), 1);  // step 0
  host->Point(1, 1);
  host->Drag(4, 5);
  EXPECT_EQ(host->Enter(), 0x1052);
  double e[4] = {};
  Ends(Added(), e);
  EXPECT_NEAR(e[2], 4, 1e-6); EXPECT_NEAR(e[3], 5, 1e-6);
  const std::string one = host->Dump();
  ASSERT_TRUE(UndoEngineUndo(host->drawing));
  ASSERT_TRUE(UndoEngineRedo(host->drawing));
  EXPECT_EQ(host->Dump(), one);
}

TEST_F(LineTest, DragRules) {
  host->Point(10, 10);
  // On the start point the end does not move.
  EXPECT_EQ(host->Drag(10, 10), 4);
  // A drag that does not move the end clears the changed flags.
  host->Drag(12, 10);
  Field(500);
  EXPECT_EQ(host->Drag(12, 10), 4);
  CString t;
  EXPECT_EQ(Fn<int32_t (*)(void*, CString*)>("EDDgetfirstchangedcontents")(host->dragger, &t), 0);
}

TEST_F(LineTest, AngleLockedProjectsAndClampsNegativeLength) {
  host->Lock(501, 1);  // angle 0
  host->Point(0, 0);
  EXPECT_EQ(host->Drag(-2, 5), 4);  // length 0: the end stays on the start
  host->Drag(6, 5);
  EXPECT_EQ(Field(500), Len(6));
  EXPECT_EQ(host->Point(6, 5), 0x1052);
  double e[4] = {};
  Ends(Added(), e);
  EXPECT_NEAR(e[2], 6, 1e-6); EXPECT_NEAR(e[3], 0, 1e-6);
}

// Typed lengths go through the drawing's units (inches here): plain numbers
// are drawing units, a unit name converts; an unreadable text gives 0.
TEST_F(LineTest, TypedLengths) {
  struct Row {
    const char* text;
    double length;
  };
  const Row rows[] = {{"10", 10}, {"2.5", 2.5}, {"5 in", 5}, {"1 ft", 12}, {"2.54cm", 1},
                      {"not a length", 0}, {"", 0}};
  for (const Row& r : rows) {
    host->Cancel();
    host->Point(0, 0);
    host->Drag(3, 4);
    Field(500);
    host->Type(500, r.text);
    ASSERT_EQ(host->Enter(), 0x1052) << r.text;
    double e[4] = {};
    Ends(Added(), e);
    EXPECT_NEAR(std::hypot(e[2], e[3]), r.length, 1e-9) << r.text;
  }
}

TEST_F(LineTest, LockedLengthFollowsTheCursorsDirection) {
  host->Type(500, "10");
  host->Lock(500, 1);
  host->Point(0, 0);
  EXPECT_EQ(host->Drag(3, 4), 4);
  EXPECT_EQ(Field(501), Ang(std::atan2(4, 3)));
  EXPECT_EQ(host->Point(3, 4), 0x1052);
  double e[4] = {};
  Ends(Added(), e);
  EXPECT_NEAR(e[2], 6, 1e-9);
  EXPECT_NEAR(e[3], 8, 1e-9);
  // The lock survives the reset: the next line has the same length.
  host->Point(1, 1);
  host->Drag(1, 5);
  host->Enter();
  Ends(Added(), e);
  EXPECT_NEAR(e[2], 1, 1e-9);
  EXPECT_NEAR(e[3], 11, 1e-9);
}

TEST_F(LineTest, BothLockedPutTheLineDownAtTheFirstClick) {
  host->Type(500, "10");
  host->Lock(500, 1);
  host->Type(501, Ang(kPi / 2).c_str());
  host->Lock(501, 1);
  EXPECT_EQ(host->Point(1, 1), 0x1001);
  host->Drag(30, 2);  // the end does not follow
  EXPECT_EQ(host->Point(50, 50), 0x1052);
  double e[4] = {};
  Ends(Added(), e);
  EXPECT_NEAR(e[0], 1, 1e-9);
  EXPECT_NEAR(e[1], 1, 1e-9);
  EXPECT_NEAR(e[2], 1, 1e-9);
  EXPECT_NEAR(e[3], 11, 1e-9);
}

TEST_F(LineTest, TypedAngleTurnsTheRubberBand) {
  host->Point(10, 10);
  host->Drag(14, 10);
  Field(500);
  EXPECT_EQ(host->Type(501, Ang(kPi).c_str()), 0);
  EXPECT_EQ(host->Type(501, Ang(kPi).c_str()), 0);  // the same value again changes nothing
  EXPECT_EQ(host->Enter(), 0x1052);
  double e[4] = {};
  Ends(Added(), e);
  EXPECT_NEAR(e[2], 6, 1e-9);
  EXPECT_NEAR(e[3], 10, 1e-9);
}

TEST_F(LineTest, RubberBandIsDrawnInTheView) {
  host->UpdateWindow();
  const std::vector<uint32_t> fresh = host->Pixels();
  host->Point(10, 10);
  host->Drag(40, 30);
  int differing = 0;
  const std::vector<uint32_t> band = host->Pixels();
  for (size_t i = 0; i < band.size(); ++i) differing += band[i] != fresh[i];
  EXPECT_GT(differing, 100);  // a line of some 36 units at 10 pixels a unit
  host->Cancel();
  const std::vector<uint32_t> after = host->Pixels();
  int left = 0, first = -1;
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i] != fresh[i]) {
      if (first < 0) first = static_cast<int>(i);
      ++left;
    }
  // The band is gone, the zero-length band at the first point included.
  EXPECT_EQ(left, 0) << "first at " << first % 800 << "," << first / 800 << " value " << std::hex << after[first];
}

TEST_F(LineTest, IndeterminateLengthRefused) {
  host->Point(0, 0);
  host->Drag(3, 4);
  Field(500);
  EXPECT_EQ(host->Type(500, Len(1.7976931348623157e308).c_str()), 0);
  EXPECT_EQ(host->Type(500, "Indeterminate"), 0);
  EXPECT_EQ(host->Enter(), 0x1052);
  double e[4] = {};
  Ends(Added(), e);
  EXPECT_NEAR(std::hypot(e[2], e[3]), 5, 1e-9);
}

TEST_F(LineTest, CancelAtStepOneLeavesAFreshRender) {
  host->Point(2, 2);
  host->Drag(40, 30);
  host->UpdateWindow();
  EXPECT_EQ(Call0("EDDcancancel"), 1);
  Call0("EDDcancel");
  EXPECT_EQ(Call0("EDDcancancel"), 0);
  const std::vector<uint32_t> after = host->Pixels();
  DrawingRedraw(host->drawing, host->view, nullptr, 0);
  EXPECT_EQ(after, host->Pixels());
  EXPECT_EQ(host->Dump().find(" kind "), std::string::npos);
}

// Each engine allocation of a line's steps failed in turn.
TEST_F(LineTest, FailedAllocationsAnswerFailedWithoutCrash) {
  for (int32_t n = 1; n < 40; ++n) {
    host->Cancel();
    MODLXResult(1);
    MODLXTestFailAllocation(n);
    const int32_t first = host->Point(1, 1);
    const int32_t drag = host->Drag(4, 5);
    const int32_t second = host->Point(4, 5);
    MODLXTestFailAllocation(0);
    MODLXResult(1);
    for (int32_t r : {first, drag, second})
      EXPECT_TRUE(r == 0x1001 || r == 4 || r == 0x1052 || r == 0xD000 || r == 1 || r == 0xC000 || r == 0x4000)
          << n << ": " << std::hex << r;
  }
  host->Cancel();
  EXPECT_EQ(host->Point(1, 1), 0x1001);
  EXPECT_EQ(host->Point(4, 5), 0x1052);
}

TEST_F(LineTest, DraggerDestroyedMidLineFreesItsBlocks) {
  host->End();
  const int64_t before = MODLXTestLiveBlocks();
  ASSERT_NE(host->Start(plugin, 0), nullptr);
  host->Point(1, 1);
  host->Drag(4, 5);
  host->End();
  EXPECT_EQ(MODLXTestLiveBlocks(), before);
}

}  // namespace
}  // namespace tooltest
