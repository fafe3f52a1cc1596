// The Select tool's transforms end to end through the tool host: the handle
// drags (free and proportional scaling), the move by the reference point,
// the Ctrl copy, the rotation, Shift switching during a scaling drag, the
// typed factors with Enter, the read-only refusal, cancel, and each commit
// undone and redone to the same graphics.
#include <cmath>
#include <string>

#include "select_fixture.h"
#include "select_tool.h"
#include "win/answers.h"

namespace tooltest {
namespace {

class TransformTest : public SelectFixture {
 protected:
  // Two lines with the box A (10,10), B (30,10), C (30,40), D (10,40) around
  // them; the reference point at the centre (20,25).
  void SetUp() override {
    SelectFixture::SetUp();
    Line(10, 10, 30, 10);
    Line(10, 20, 30, 40);
    StartSelect();
    host->UpdateWindow();
    Click(20, 10);
    host->Shift(16, true);
    Click(20, 30, 4);
    host->Shift(16, false);
    qv::win::ClearRecorded();
  }
  qv::tools::CSelectDragger* Tool() {
    return static_cast<qv::tools::CSelectDragger*>(static_cast<qv::tools::CDragger*>(host->dragger));
  }
  int32_t PressAt(double x, double y, int32_t flags = 0) {
    host->Drag(x, y, flags);
    return host->Point(x, y, 1 | flags);
  }
  std::vector<double> Corners() {
    std::vector<double> out;
    GraphicRecord* box = Fn<GraphicRecord* (*)(void*)>("EDDGetSelRect")(host->dragger);
    for (int32_t i = 0; i < 4; ++i) {
      VertexRecord* v = GraphicVertexAt(box, i);
      out.push_back(VertexGetX(v));
      out.push_back(VertexGetY(v));
    }
    return out;
  }
  // The graphics part of the dump (no selection, no titles).
  std::string Graphics() {
    std::string d = host->Dump();
    d = d.substr(0, d.find("selection"));
    for (size_t at = d.find("flags 0x5\n"); at != std::string::npos; at = d.find("flags 0x5\n", at)) d[at + 8] = '1';
    return d;
  }
  std::string UndoTitle() {
    char t[64] = "";
    UndoEngineUndoPrompt(host->drawing, t, sizeof t);
    return t;
  }
  // The vertices of the normal graphics in tree order.
  std::vector<double> Points() {
    std::vector<double> out;
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(host->root, &it, 0, 1); g; g = GraphicNext(host->root, &it, 0, 1))
      for (int32_t i = 0; VertexRecord* v = GraphicVertexAt(g, i); ++i) {
        out.push_back(VertexGetX(v));
        out.push_back(VertexGetY(v));
      }
    return out;
  }
  // After a commit: undo gives the graphics before, redo those after.
  void ExpectUndoRedo(const std::string& before) {
    const std::string after = Graphics();
    ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
    EXPECT_EQ(Graphics(), before);
    ASSERT_EQ(UndoEngineRedo(host->drawing), 1);
    EXPECT_EQ(Graphics(), after);
  }
  void ExpectNear(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "at " << i;
  }
};

// The handle drags: the handle's place, Shift, the pointer; the box corners,
// the factors and the cursor while dragging; the commit scales about the
// fixed point under "Scale".
TEST_F(TransformTest, HandleDragsScaleTheBoxAndTheCommitTheSelection) {
  struct Case {
    double hx, hy;  // the handle pressed
    int32_t number;
    bool shift;
    double px, py;
    std::vector<double> corners;  // A, B, C, D
    double sx, sy;
    int32_t cursor;
    double tx, ty;  // the fixed point
  } cases[] = {
      // Corner A half-way to B: half the width, scaled about C.
      {10, 10, 3, false, 20, 10, {20, 10, 30, 10, 30, 40, 20, 40}, 0.5, 1, 1103, 30, 40},
      {30, 25, 6, false, 40, 25, {10, 10, 40, 10, 40, 40, 10, 40}, 1.5, 1, 32512, 10, 25},
      {20, 40, 8, false, 20, 55, {10, 10, 30, 10, 30, 55, 10, 55}, 1, 1.5, 32512, 20, 10},
      {30, 40, 7, false, 40, 50, {10, 10, 40, 10, 40, 50, 10, 50}, 1.5, 4.0 / 3, 1103, 10, 10},
      // Corner B past A: a mirrored result.
      {30, 10, 5, false, 0, 10, {10, 10, 0, 10, 0, 40, 10, 40}, -0.5, 1, 1104, 10, 40},
      // Proportional: half-way to B leaves everything as it was; further out both factors follow.
      {10, 10, 3, true, 20, 10, {10, 10, 30, 10, 30, 40, 10, 40}, 1, 1, 1103, 30, 40},
      {10, 10, 3, true, 0, -20, {-10, -20, 30, -20, 30, 40, -10, 40}, 2, 2, 1103, 30, 40},
      {30, 25, 6, true, 50, 25, {10, -5, 50, -5, 50, 55, 10, 55}, 2, 2, 32512, 10, 25},
      // Past the fixed side: a mirrored x, y as large.
      {30, 25, 6, true, 0, 25, {10, 17.5, 0, 17.5, 0, 32.5, 10, 32.5}, -0.5, 0.5, 32512, 10, 25},
  };
  const std::vector<double> points = Points();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + (c.shift ? " shift" : ""));
    const std::string before = Graphics();
    const int32_t keys = c.shift ? 4 : 0;
    if (c.shift) host->Shift(16, true);
    ASSERT_EQ(PressAt(c.hx, c.hy, keys), 0x1000);
    EXPECT_EQ(Tool()->active_number(), c.number);
    EXPECT_EQ(host->Drag(c.px, c.py, 1 | keys) & ~2, 4);
    ExpectNear(Corners(), c.corners);
    EXPECT_NEAR(Tool()->scale_x(), c.sx, 1e-12);
    EXPECT_NEAR(Tool()->scale_y(), c.sy, 1e-12);
    EXPECT_EQ(Call0("EDDcurrentcursor"), c.cursor);
    EXPECT_EQ(host->Point(c.px, c.py, keys), 0x1022);
    if (c.shift) host->Shift(16, false);
    const bool unchanged = c.sx == 1 && c.sy == 1;
    // A scaling by 1 changes nothing and records nothing.
    EXPECT_EQ(UndoTitle(), unchanged ? "" : "Scale");
    std::vector<double> want = points;
    for (size_t i = 0; i < want.size(); i += 2) {
      want[i] = c.tx + c.sx * (points[i] - c.tx);
      want[i + 1] = c.ty + c.sy * (points[i + 1] - c.ty);
    }
    ExpectNear(Points(), want);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 2}));
    EXPECT_DOUBLE_EQ(Tool()->scale_x(), 1);
    EXPECT_EQ(Tool()->display_flags(), 7);
    if (c.sx < 0) {
      // A mirrored box turns the diagonal cursors round.
      EXPECT_EQ(Tool()->box_orientation(), 0);
      host->Drag(c.corners[0], c.corners[1], 0);
      EXPECT_EQ(Call0("EDDcurrentcursor"), 1104);
    }
    if (unchanged) continue;
    ExpectUndoRedo(before);
    ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
    host->Cancel();  // a new box around the lines as they were
    Click(20, 10);
    host->Shift(16, true);
    Click(20, 30, 4);
    host->Shift(16, false);
    ASSERT_EQ(Points(), points);
  }
}

// A press on the reference point dragged with the button reports 0x800 once
// and then moves the whole selection; the commit moves it under "Move".
TEST_F(TransformTest, ReferencePointPressTurnsIntoAMove) {
  const std::string before = Graphics();
  ASSERT_EQ(PressAt(20, 25), 0x1000);
  EXPECT_EQ(host->Drag(21, 25, 1) & 0x800, 0x800);
  EXPECT_EQ(Tool()->active_number(), 0);
  EXPECT_EQ(host->Drag(25, 30, 1) & 0x800, 0);
  ExpectNear(Corners(), {14, 15, 34, 15, 34, 45, 14, 45});
  EXPECT_EQ(host->Point(25, 30, 0), 0x1022);
  EXPECT_EQ(UndoTitle(), "Move");
  ExpectNear(Points(), {15, 15, 35, 15, 15, 25, 35, 45});
  double x = 0, y = 0;
  VertexRecord* v = VertexNewEx(0, 0, 0);
  Fn<int32_t (*)(void*, VertexRecord*)>("EDDGetRefPoint")(host->dragger, v);
  x = VertexGetX(v), y = VertexGetY(v);
  VertexDispose(&v);
  EXPECT_DOUBLE_EQ(x, 25);
  EXPECT_DOUBLE_EQ(y, 30);
  ExpectUndoRedo(before);
}

// A drag from inside the box with Ctrl held at the release leaves the
// sources in place and adds selected copies under "Copy".
TEST_F(TransformTest, CtrlAtTheReleaseCopies) {
  const std::string before = Graphics();
  EXPECT_EQ(host->Point(15, 30, 1), 1);  // inside the box, on no line
  EXPECT_EQ(host->Drag(25, 30, 1 | 8) & 2, 2);
  EXPECT_EQ(host->Point(25, 30, 8), 0x1022);
  EXPECT_EQ(UndoTitle(), "Copy");
  ExpectNear(Points(), {10, 10, 30, 10, 10, 20, 30, 40, 20, 10, 40, 10, 20, 20, 40, 40});
  EXPECT_EQ(Selected(), (std::vector<int32_t>{3, 4}));
  ExpectUndoRedo(before);
}

// A quarter turn of the rotation handle rotates the selection by 90 degrees
// about the reference point; the angle field shows the box's new angle.
TEST_F(TransformTest, RotationHandleTurnsTheSelection) {
  VertexRecord* v = VertexNewEx(0, 0, 0);
  Fn<int32_t (*)(void*, VertexRecord*)>("EDDGetRotPoint")(host->dragger, v);
  const double qx = VertexGetX(v), qy = VertexGetY(v);
  VertexDispose(&v);
  const std::string before = Graphics();
  ASSERT_EQ(PressAt(qx, qy), 0x1000);
  EXPECT_EQ(Tool()->active_number(), 2);
  EXPECT_EQ(host->Drag(20, 25 + (qx - 20), 1) & ~2, 4);
  EXPECT_NEAR(Tool()->rotation(), std::acos(-1.0) / 2, 1e-12);
  ExpectNear(Corners(), {35, 15, 35, 35, 5, 35, 5, 15});
  EXPECT_EQ(host->Point(20, 25 + (qx - 20), 0), 0x1022);
  EXPECT_EQ(UndoTitle(), "Rotate");
  ExpectNear(Points(), {35, 15, 35, 35, 25, 15, 5, 35});
  ExpectUndoRedo(before);
  // Dragged a full turn further and back: the angle stays in [0, 2 pi).
  ASSERT_EQ(PressAt(20, 25 + (qx - 20)), 0x1000);
  host->Drag(20 + (qx - 20), 25 - 1e-9, 1);
  EXPECT_GE(Tool()->rotation(), 0);
  EXPECT_LT(Tool()->rotation(), 2 * std::acos(-1.0));
  host->Cancel();
}

// Shift pressed and released during a scaling drag switches between free
// and proportional scaling at the same point.
TEST_F(TransformTest, ShiftSwitchesFreeAndProportionalScalingAtThePoint) {
  ASSERT_EQ(PressAt(10, 10), 0x1000);
  host->Drag(0, -20, 1);
  const std::vector<double> free = Corners();
  ExpectNear(free, {0, -20, 30, -20, 30, 40, 0, 40});
  EXPECT_EQ(host->Shift(16, true), 4);
  ExpectNear(Corners(), {-10, -20, 30, -20, 30, 40, -10, 40});
  EXPECT_DOUBLE_EQ(Tool()->scale_x(), 2);
  EXPECT_EQ(host->Shift(16, false), 4);
  ExpectNear(Corners(), free);
  EXPECT_DOUBLE_EQ(Tool()->scale_x(), 1.5);
  EXPECT_DOUBLE_EQ(Tool()->scale_y(), 2);
  // Outside a scaling drag the keys only ask for the cursor.
  host->Cancel();
  EXPECT_EQ(host->Shift(16, true), 0x42);
  EXPECT_EQ(host->Shift(16, true), 0);
  EXPECT_EQ(host->Shift(16, false), 0x42);
}

// Typed factors applied with Enter: "Modify" about the reference point,
// again at a second Enter; a factor beyond the bound beeps and answers 5,
// and Enter then sets both factors back to 1.
TEST_F(TransformTest, TypedScaleAppliedByEnterAndBoundsChecked) {
  const int32_t first = Call0("EDDmyfirstIDis");
  const std::string before = Graphics();
  EXPECT_EQ(host->Type(first, "2"), 0);
  EXPECT_EQ(host->Enter(), 0x25);
  EXPECT_EQ(UndoTitle(), "Modify");
  ExpectNear(Points(), {0, 10, 40, 10, 0, 20, 40, 40});
  ExpectUndoRedo(before);
  EXPECT_EQ(host->Enter(), 0x25);
  ExpectNear(Points(), {-20, 10, 60, 10, -20, 20, 60, 40});
  ExpectNear(Corners(), {-20, 10, 60, 10, 60, 40, -20, 40});
  qv::win::ClearRecorded();
  EXPECT_EQ(host->Type(first, "1e20"), 5);
  EXPECT_EQ(Beeps(), 1u);
  EXPECT_EQ(host->Enter(), 5);
  EXPECT_EQ(Beeps(), 2u);
  EXPECT_DOUBLE_EQ(Tool()->scale_x(), 1);
  EXPECT_TRUE(Tool()->field_changed(0));
  ExpectNear(Points(), {-20, 10, 60, 10, -20, 20, 60, 40});
}

// A typed angle applied with Enter turns the selection about the reference
// point from the box's angle to the typed one, under "Modify".
TEST_F(TransformTest, TypedAngleAppliedByEnter) {
  const std::string before = Graphics();
  EXPECT_EQ(host->Type(Call0("EDDmyfirstIDis") + 2, "90"), 0);
  EXPECT_EQ(host->Enter(), 0x25);
  EXPECT_EQ(UndoTitle(), "Modify");
  ExpectNear(Points(), {35, 15, 35, 35, 25, 15, 5, 35});
  ExpectUndoRedo(before);
}

// Moving a selected dimension linked to an unselected line: its links go
// (undoably) and the moved dimension is linked to the line at its new place.
TEST_F(TransformTest, MovedDimensionLeavesItsLineAndJoinsTheOneThere) {
  const int32_t method = RegenMethodFromName(host->app, "QVW25DimLin");
  ASSERT_NE(method, 0);
  Click(200, 200);  // nothing selected
  GraphicRecord* a = Line(100, 100, 110, 100);
  GraphicRecord* b = Line(100, 105, 110, 105);
  GraphicRecord* d = LinearDimension(100, 100, 110, 100, 97);
  const int32_t id = GraphicGetID(d);
  auto linked = [&](GraphicRecord* s) {
    uintptr_t it = 0;
    return LinkGetFirst(host->drawing, &it, s, DrawingGetGraphicFromID(host->drawing, id)) != 0;
  };
  ASSERT_TRUE(linked(a));
  GraphicSetSelected(d, 1);
  Fn<int32_t (*)(void*, DrawingRecord*)>("EDDreset")(host->dragger, host->drawing);
  host->answers().Push(IDOK);  // in case the dimension is reported as detached
  const std::string before = Graphics();
  ASSERT_EQ(host->Point(102, 98.2, 1), 1);  // inside the box, on no handle
  host->Drag(102, 103.2, 1);
  EXPECT_EQ(host->Point(102, 103.2, 0), 0x1022);
  EXPECT_EQ(UndoTitle(), "Move");
  EXPECT_FALSE(linked(a));
  EXPECT_TRUE(linked(b));
  ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
  EXPECT_TRUE(linked(a));
  EXPECT_FALSE(linked(b));
  EXPECT_EQ(Graphics(), before);
}

// A selection with a read-only graphic is refused with the message at the
// commit (copy mode off) and at Enter; nothing changes and no record opens.
TEST_F(TransformTest, ReadOnlySelectionRefusedAtCommitAndEnter) {
  uintptr_t it = 0;
  GraphicRecord* first = GraphicFirst(host->root, &it, 0, GRAPHIC_NORMAL);
  prGraphicSetFlags(first, prGraphicGetFlags(first) | GRAPHIC_NOT_CHANGEABLE);
  const std::vector<double> points = Points();
  host->answers().Push(IDOK);
  ASSERT_EQ(PressAt(10, 10), 0x1000);
  host->Drag(20, 10, 1);
  EXPECT_EQ(host->Point(20, 10, 0), 0x1022);
  host->answers().Push(IDOK);
  host->Type(Call0("EDDmyfirstIDis"), "2");
  EXPECT_EQ(host->Enter(), 0x25);
  EXPECT_EQ(qv::win::RecordedMessageBoxes().size(), 2u);
  EXPECT_EQ(Points(), points);
  EXPECT_EQ(UndoTitle(), "");
}

// Cancel in steps 2, 21 and 22 leaves the drawing and the view as before the press.
TEST_F(TransformTest, CancelInEveryDragStepLeavesDrawingAndView) {
  host->UpdateWindow();
  const std::vector<uint32_t> view = host->Pixels();
  const std::string before = Graphics();
  struct Case {
    double x, y;
    bool drag, button;
    int32_t step;
  } cases[] = {{10, 10, false, false, 22}, {10, 10, true, false, 2}, {30, 25, true, true, 22},
               {15, 30, false, false, 21}, {15, 30, true, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    PressAt(c.x, c.y);
    if (c.drag) host->Drag(c.x + 7, c.y + 3, c.button ? 1 : 0);
    EXPECT_EQ(Tool()->step(), c.step);
    EXPECT_EQ(host->Cancel(), 0x42);
    EXPECT_EQ(Graphics(), before);
    EXPECT_EQ(host->Pixels(), view);
    EXPECT_DOUBLE_EQ(Tool()->scale_x(), 1);
  }
}

// A copy that cannot be made ends the commit with 0xC000; what was done
// stays in the closed record.
TEST_F(TransformTest, FailedCopyInTheCommitEndsItWithWhatWasDone) {
  const std::vector<double> was = {10, 10, 30, 10, 10, 20, 30, 40};
  int partial = 0;
  for (int n = 1; n < 120; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(PressAt(15, 30), 1);
    host->Drag(25, 30, 1);
    MODLXTestFailAllocation(n);
    const int32_t r = host->Point(25, 30, 0);
    MODLXTestFailAllocation(0);
    // Each line either stays or moves whole by (10, 0).
    const std::vector<double> p = Points();
    ASSERT_EQ(p.size(), 8u);
    int moved = 0;
    for (size_t g = 0; g < 8; g += 4) {
      const double dx = p[g] - was[g];
      EXPECT_TRUE(dx == 0 || dx == 10);
      EXPECT_EQ(p[g + 2] - was[g + 2], dx);
      EXPECT_EQ(p[g + 1], was[g + 1]);
      moved += dx == 10;
    }
    if (moved == 1) {
      EXPECT_EQ(r, 0xC000);
      EXPECT_EQ(UndoTitle(), "Move");
      ++partial;
    }
    if (moved) {
      ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
    }
    ASSERT_EQ(Points(), was);
    host->Cancel();
    Click(20, 10);
    host->Shift(16, true);
    Click(20, 30, 4);
    host->Shift(16, false);
  }
  EXPECT_GT(partial, 0);
}

}  // namespace
}  // namespace tooltest
