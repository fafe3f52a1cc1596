// Radial Copy, Radial Fit Copy, Mirror Copy and Vector Copy over the Select
// tool through the tool host: counts typed before any angle, the places and
// turns of the copies, the start angle, the answers of each step, the mirror
// line through two points or at a typed angle, the vector by two points or
// typed, the arrowhead's screen size, undo and redo.
#include <cmath>
#include <string>

#include "copy_tools.h"
#include "mirror_vector.h"
#include "radial_tools.h"
#include "select_fixture.h"
#include "select_tool.h"

namespace tooltest {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The angle brought into [0, 2 pi).
double Turn(double a) {
  a = std::fmod(a, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  return a > 2 * kPi - 1e-9 ? 0 : a;
}

class CopyAroundTest : public SelectFixture {
 protected:
  // The line (0,0)-(2,0) selected: the reference point and the transform centre at (1,0).
  void SelectLine() {
    Line(0, 0, 2, 0);
    StartSelect();
    host->UpdateWindow();
    Window(-1, -1, 3, 1);
    ASSERT_EQ(Selected(), (std::vector<int32_t>{1}));
  }
  int32_t Field(int32_t index) { return Call0("EDDmyfirstIDis") + index; }
  template <class T>
  T* Tool() {
    return static_cast<T*>(static_cast<qv::tools::CDragger*>(host->dragger));
  }
  std::string UndoTitle() {
    char t[64] = "";
    UndoEngineUndoPrompt(host->drawing, t, sizeof t);
    return t;
  }
  // The normal graphics after the first `skip`, as their two vertices.
  struct Segment {
    double x0, y0, x1, y1;
    double mx() const { return (x0 + x1) / 2; }
    double my() const { return (y0 + y1) / 2; }
    double direction() const { return Turn(std::atan2(y1 - y0, x1 - x0)); }
  };
  std::vector<Segment> Copies(int32_t skip = 1) {
    std::vector<Segment> out;
    uintptr_t it = 0;
    int32_t k = 0;
    for (GraphicRecord* g = GraphicFirst(host->root, &it, 0, 1); g; g = GraphicNext(host->root, &it, 0, 1)) {
      if (k++ < skip) continue;
      VertexRecord* a = GraphicVertexAt(g, 0);
      VertexRecord* b = GraphicVertexAt(g, 1);
      out.push_back({VertexGetX(a), VertexGetY(a), VertexGetX(b), VertexGetY(b)});
      EXPECT_EQ(GraphicGetSelected(g), 0);  // the copies are never selected
    }
    return out;
  }
  void ExpectUndoRedo(int32_t graphics_before) {
    const std::string after = host->Dump();
    ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
    EXPECT_EQ(GraphicCount(host->root, 0, 1), graphics_before);
    ASSERT_EQ(UndoEngineRedo(host->drawing), 1);
    EXPECT_EQ(host->Dump(), after);
  }
};

// A count typed before any angle sets the angle and the copy rotation; Enter
// at the angle keeps them; copy k is carried k steps around the centre and
// turned k times the copy rotation.  Both tools, n = 1 to 4.
TEST_F(CopyAroundTest, CountTypedFirstSetsTheAngleAndPlacesTheCopies) {
  SelectLine();
  const double cx = 1, cy = -5;  // start angle pi/2 (towards the transform centre)
  for (int32_t tool : {4, 7}) {
    for (int32_t n = 1; n <= 4; ++n) {
      SCOPED_TRACE(testing::Message() << "tool " << tool << " n " << n);
      const bool fit = tool == 7;
      ASSERT_EQ(host->StartTool(plugin, tool), 4);
      auto* radial = Tool<qv::tools::CRadialCopyDragger>();
      EXPECT_EQ(host->Type(Field(0), std::to_string(n).c_str()), 4);
      const double angle = fit ? kPi : n > 1 ? 2 * kPi / n : 0;
      EXPECT_NEAR(radial->angle(), angle, 1e-12);
      EXPECT_NEAR(radial->copy_rotation(), fit ? (n > 1 ? kPi / (n - 1) : 0) : angle, 1e-12);
      host->Drag(cx, cy, 0);
      EXPECT_EQ(host->Point(cx, cy, 1), fit ? 0x1004 : 0x1001);
      EXPECT_NEAR(radial->start_angle(), kPi / 2, 1e-12);
      EXPECT_NEAR(radial->radius(), 5, 1e-12);
      const std::string title = UndoTitle();
      const int32_t r = host->Enter();
      EXPECT_EQ(r, 0x5000);
      const double s = fit ? (n > 1 ? kPi / (n - 1) : 0) : angle;
      const std::vector<Segment> copies = Copies();
      ASSERT_EQ(static_cast<int32_t>(copies.size()), n - 1);
      for (int32_t k = 1; k < n; ++k) {
        const Segment& c = copies[static_cast<size_t>(k - 1)];
        const double at = kPi / 2 + k * s;
        EXPECT_NEAR(c.mx(), cx + 5 * std::cos(at), 1e-9) << k;
        EXPECT_NEAR(c.my(), cy + 5 * std::sin(at), 1e-9) << k;
        EXPECT_NEAR(c.direction(), Turn(k * s), 1e-9) << k;
      }
      if (n > 1) {
        EXPECT_EQ(UndoTitle(), fit ? "Radial Fit Copy" : "Radial Copy");
        ExpectUndoRedo(1);
      } else {
        EXPECT_EQ(UndoTitle(), title);  // a count of 1 records nothing
      }
      EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
      host->ApplyAnswer(r);  // back to the Select tool
      EXPECT_EQ(host->active_tool_id - plugin.first_id, 0);
      while (GraphicCount(host->root, 0, 1) > 1) ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
    }
  }
}

// The copy rotation typed (0, or 90 degrees while placed at 45 and 90), or
// following the dragged angle; the angle dragged just below the start
// direction is close to a full turn.
TEST_F(CopyAroundTest, CopyRotationTypedUntypedAndZero) {
  SelectLine();
  struct Case {
    int32_t tool;
    const char* count;
    const char* angle;     // typed after the centre click (then Enter), null for none
    const char* rotation;  // typed after the centre click, null for none
    double drag_angle;     // the pointer's direction from the centre, after the start
    double place, turn;    // per copy
  } cases[] = {
      {4, "4", nullptr, "0", kPi / 2, kPi / 2, 0},
      {4, "3", nullptr, nullptr, kPi / 3, kPi / 3, kPi / 3},
      {7, "3", nullptr, nullptr, kPi / 2, kPi / 4, kPi / 4},
      {7, "3", "90", nullptr, kPi, kPi / 4, kPi / 4},
      {7, "3", "90", "90", kPi, kPi / 4, kPi / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tool << " " << c.count);
    host->StartTool(plugin, c.tool);
    host->Type(Field(0), c.count);
    host->Point(1, -5, 1);
    if (c.angle) host->Type(Field(1), c.angle);
    if (c.rotation) host->Type(Field(2), c.rotation);
    const double a = kPi / 2 + c.drag_angle;
    if (c.angle) {
      EXPECT_EQ(host->Enter(), 0x5000);  // a drag would take the pointer's angle
    } else {
      host->Drag(1 + 5 * std::cos(a), -5 + 5 * std::sin(a), 0);
      EXPECT_EQ(host->Point(1 + 5 * std::cos(a), -5 + 5 * std::sin(a), 1), 0x5000);
    }
    const std::vector<Segment> copies = Copies();
    ASSERT_EQ(copies.size(), static_cast<size_t>(std::atoi(c.count) - 1));
    for (size_t k = 1; k <= copies.size(); ++k) {
      const double at = kPi / 2 + static_cast<double>(k) * c.place;
      EXPECT_NEAR(copies[k - 1].mx(), 1 + 5 * std::cos(at), 1e-9);
      EXPECT_NEAR(copies[k - 1].my(), -5 + 5 * std::sin(at), 1e-9);
      EXPECT_NEAR(copies[k - 1].direction(), Turn(static_cast<double>(k) * c.turn), 1e-9);
    }
    host->ApplyAnswer(0x5000);
    while (GraphicCount(host->root, 0, 1) > 1) ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
  }
  // Dragged clockwise just below the start direction: close to a full turn.
  host->StartTool(plugin, 4);
  auto* radial = Tool<qv::tools::CRadialCopyDragger>();
  host->Type(Field(0), "2");
  host->Point(1, -5, 1);
  const double below = kPi / 2 - 0.01;
  EXPECT_EQ(host->Drag(1 + 5 * std::cos(below), -5 + 5 * std::sin(below), 0), 4);
  EXPECT_NEAR(radial->angle(), 2 * kPi - 0.01, 1e-9);
  EXPECT_NEAR(radial->copy_rotation(), 2 * kPi - 0.01, 1e-9);
  // Enter keeps a typed angle whatever the pointer did.
  host->Type(Field(1), "45");
  EXPECT_NEAR(radial->angle(), kPi / 4, 1e-12);
  EXPECT_EQ(host->Enter(), 0x5000);
  ASSERT_EQ(Copies().size(), 1u);
  EXPECT_NEAR(Copies()[0].mx(), 1 + 5 * std::cos(kPi / 2 + kPi / 4), 1e-9);
}

// A centre on the transform centre gives start angle 0; bad counts keep the
// old one; a second reset on a drawing ends the tool; a count stored in the
// drawing is read (bounded) and shared with Linear Copy.
TEST_F(CopyAroundTest, RadialStartAngleCountsAndResets) {
  SelectLine();
  TableRecord* vars = DrawingGetTable(host->drawing, "_DrawingDefaults_");
  TableSetIntVar(vars, qv::tools::kVarCopySets, 40000);
  host->StartTool(plugin, 4);
  auto* radial = Tool<qv::tools::CRadialCopyDragger>();
  EXPECT_EQ(radial->count(), 32699);
  for (const char* text : {"0", "-3", "32700", "x"}) EXPECT_EQ(host->Type(Field(0), text), 0) << text;
  EXPECT_EQ(radial->count(), 32699);
  EXPECT_EQ(host->Type(Field(0), "5"), 4);
  EXPECT_EQ(host->Point(1, 0, 1), 0x1001);
  EXPECT_EQ(radial->start_angle(), 0);
  EXPECT_EQ(Fn<int32_t (*)(void*, DrawingRecord*)>("EDDreset")(host->dragger, host->drawing), 0x4000);
  host->ApplyAnswer(0x4000);  // byebye writes the count back, Linear Copy reads it
  host->StartTool(plugin, 2);
  EXPECT_EQ(Tool<qv::tools::CLinearCopyDragger>()->count(), 5);
  host->ApplyAnswer(host->Cancel());
  TableSetIntVar(vars, qv::tools::kVarCopySets, -7);
  host->StartTool(plugin, 7);
  EXPECT_EQ(Tool<qv::tools::CRadialCopyDragger>()->count(), 0);
}

// A long radial run shows progress through the host (the tick clock steps
// 10 per reading): the total is the copies to make, an answer of 0 stops the
// run with the copies made so far kept in its record; the tool still ends.
TEST_F(CopyAroundTest, RadialProgressAndStop) {
  SelectLine();
  host->StartTool(plugin, 4);
  host->Type(Field(0), "301");
  host->Point(1, -5, 1);
  host->progress_answers = {1, 0};
  host->notes.clear();
  EXPECT_EQ(host->Enter(), 0x5000);
  std::vector<std::string> progress;
  for (const std::string& n : host->notes)
    if (n.rfind("progress", 0) == 0) progress.push_back(n);
  EXPECT_EQ(progress, (std::vector<std::string>{"progress begin 300 \"Copying...\"",
                                                "progress step 30 \"Copying...\" answered 1",
                                                "progress step 60 \"Copying...\" answered 0", "progress end"}));
  EXPECT_EQ(GraphicCount(host->root, 0, 1), 61);
  EXPECT_EQ(UndoTitle(), "Radial Copy");
}

// Mirror Copy: the reflection in the line through the two points; equal
// points mirror about the horizontal; a typed angle with Enter; one record,
// the source unchanged and selected, the copy unselected.
TEST_F(CopyAroundTest, MirrorCopyReflectsInTheLine) {
  SelectLine();
  struct Case {
    double x1, y1, x2, y2;
    const char* angle;  // typed after the first point, then Enter
    Segment copy;
  } cases[] = {
      {5, 0, 5, 3, nullptr, {10, 0, 8, 0}},     // a vertical line: x -> 10 - x
      {5, 1, 5, 1, nullptr, {0, 2, 2, 2}},      // equal points: the horizontal y = 1
      {5, 0, 7, 7, "90", {10, 0, 8, 0}},        // typed 90 degrees
      {0, 0, 1, 1, nullptr, {0, 0, 0, 2}},      // the diagonal swaps x and y
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x2 << "," << c.y2);
    ASSERT_EQ(host->StartTool(plugin, 8), 4);
    host->Drag(c.x1, c.y1, 0);
    EXPECT_EQ(host->Point(c.x1, c.y1, 1), 6);
    host->Drag(c.x2, c.y2, 0);
    int32_t r = 0;
    if (c.angle) {
      EXPECT_EQ(host->Type(Field(0), c.angle), 0);
      r = host->Enter();
    } else {
      r = host->Point(c.x2, c.y2, 1);
    }
    EXPECT_EQ(r, 0x4000);
    const std::vector<Segment> copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NEAR(copies[0].x0, c.copy.x0, 1e-9);
    EXPECT_NEAR(copies[0].y0, c.copy.y0, 1e-9);
    EXPECT_NEAR(copies[0].x1, c.copy.x1, 1e-9);
    EXPECT_NEAR(copies[0].y1, c.copy.y1, 1e-9);
    uintptr_t it = 0;
    GraphicRecord* source = GraphicFirst(host->root, &it, 0, 1);
    EXPECT_EQ(VertexGetX(GraphicVertexAt(source, 1)), 2);  // the source as it was, still selected
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
    EXPECT_EQ(UndoTitle(), "Mirror Copy");
    ExpectUndoRedo(1);
    host->ApplyAnswer(r);
    EXPECT_EQ(host->active_tool_id - plugin.first_id, 0);
    ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
  }
}

// Vector Copy: a zero vector copies and records nothing yet finishes; a
// length and angle typed before the first point copy by that vector with
// Enter; "Indeterminate" is no length; the arrowhead is 10 window units at
// any zoom, its fourth vertex pen-up.
TEST_F(CopyAroundTest, VectorCopyByPointsOrTypedAndItsArrow) {
  SelectLine();
  EXPECT_EQ(host->StartTool(plugin, 9), 0x1004);
  const std::string title = UndoTitle();
  EXPECT_EQ(host->Point(3, 3, 1), 0x1006);
  EXPECT_EQ(host->Point(3, 3, 1), 0x5000);
  EXPECT_EQ(GraphicCount(host->root, 0, 1), 1);
  EXPECT_EQ(UndoTitle(), title);
  host->ApplyAnswer(0x5000);

  host->StartTool(plugin, 9);
  auto* vector = Tool<qv::tools::CVectorCopyDragger>();
  host->Type(Field(0), "10");
  host->Type(Field(1), "45");
  host->Type(Field(0), "Indeterminate");
  EXPECT_DOUBLE_EQ(vector->length(), 10);
  EXPECT_EQ(host->Point(4, 4, 1), 0x1006);
  ASSERT_NE(vector->arrow(), nullptr);
  EXPECT_EQ(VertexGetFlags(GraphicVertexAt(vector->arrow(), 3)) & VERTEX_PEN_DOWN, 0u);
  EXPECT_NE(VertexGetFlags(GraphicVertexAt(vector->arrow(), 2)) & VERTEX_PEN_DOWN, 0u);
  // The head: the barbs 10 window units back from the middle, at two zoom factors.
  Viewport* view = host->ActiveView();
  double sizes[2] = {0, 0};
  for (int32_t zoom = 0; zoom < 2; ++zoom) {
    if (zoom) ViewportZoomIn(view, 400, 300);
    Fn<void (*)(void*)>("EDDpaint")(host->dragger);
    const double h = ViewportDistanceWtoE(view, 10, 'X');
    VertexRecord* m = GraphicVertexAt(vector->arrow(), 1);
    VertexRecord* barb = GraphicVertexAt(vector->arrow(), 2);
    const double back = ((VertexGetX(m) - VertexGetX(barb)) + (VertexGetY(m) - VertexGetY(barb))) / std::sqrt(2.0);
    EXPECT_NEAR(back, h, 1e-9) << zoom;
    EXPECT_NEAR(std::hypot(VertexGetX(m) - 4, VertexGetY(m) - 4), 5, 1e-9);
    sizes[zoom] = h;
  }
  EXPECT_LT(sizes[1], 0.9 * sizes[0]);  // zoomed in: fewer world units
  EXPECT_EQ(host->Enter(), 0x5000);
  const std::vector<Segment> copies = Copies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_NEAR(copies[0].x0, 7.0710678, 1e-7);
  EXPECT_NEAR(copies[0].y0, 7.0710678, 1e-7);
  EXPECT_EQ(UndoTitle(), "Vector Copy");
  ExpectUndoRedo(1);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
  host->ApplyAnswer(0x5000);
  // Dragged: the vector from the first to the second point.
  host->StartTool(plugin, 9);
  host->Point(1, 1, 1);
  host->Drag(4, 5, 0);
  EXPECT_EQ(host->Point(4, 5, 1), 0x5000);
  EXPECT_EQ(Copies(2).size(), 1u);
  EXPECT_NEAR(Copies(2)[0].x0, 3, 1e-9);
  EXPECT_NEAR(Copies(2)[0].y0, 4, 1e-9);
}

// Without the Select tool under them the four tools answer 0x4000 and draw nothing.
TEST_F(CopyAroundTest, NeedTheSelectTool) {
  Line(0, 0, 2, 0);
  host->UpdateWindow();
  const std::vector<uint32_t> view = host->Pixels();
  for (int32_t tool : {4, 7, 8, 9}) {
    int32_t r = 0;
    ASSERT_NE(host->Start(plugin, tool, &r, plugin.first_id), nullptr);
    EXPECT_EQ(r, 0x4000) << tool;
    host->End();
  }
  host->UpdateWindow();
  EXPECT_EQ(host->Pixels(), view);
}

}  // namespace
}  // namespace tooltest
