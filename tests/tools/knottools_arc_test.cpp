// The node edit tool's arc editing: radius, axis and angle handles dragged
// (Shift keeping the axis ratio), typed values, the markers following, the
// commit by click or Enter, and the local menu's Close the Arc and Arc Divide.
#include <cmath>
#include <string>
#include <vector>

#include "knot_fixture.h"
#include "win/answers.h"

namespace tooltest {
namespace {

class KnotArcTest : public KnotTest {
 protected:
  std::vector<double> At(int32_t handle) {
    VertexRecord* p = Tool()->handle(handle)->GetPosition(nullptr);
    std::vector<double> xy{VertexGetX(p), VertexGetY(p)};
    VertexDispose(&p);
    return xy;
  }
  // Press on the handle, then drag to (x, y).
  void Grab(int32_t handle, double x, double y, int32_t flags = 0) {
    const std::vector<double> at = At(handle);
    host->Drag(at[0], at[1], flags);
    EXPECT_EQ(host->Point(at[0], at[1], flags) & 0x1000, 0x1000);
    EXPECT_EQ(host->Drag(x, y, flags), 4);
  }
  GraphicRecord* Edited() { return Tool()->edited(); }
  // The marker lines' vertex k (0 start marker, 1 centre, 2 end marker).
  std::vector<double> Marker(int32_t k) {
    VertexRecord* v = GraphicVertexAt(Tool()->reference(), k);
    return v ? std::vector<double>{VertexGetX(v), VertexGetY(v)} : std::vector<double>{};
  }
  static void Near(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
  }
};

TEST_F(KnotArcTest, RadiusHandleAndTheSecondClick) {
  GraphicRecord* circle = Arc(20, 20, 0, M_PI / 2);
  const int32_t id = GraphicGetID(circle);
  Begin(circle);
  EXPECT_EQ(Call0("EDDvarnumber"), 3);
  Grab(0, 50 + 30 / std::sqrt(2.0), 50 + 30 / std::sqrt(2.0));
  EXPECT_EQ(Tool()->step(), 103);
  EXPECT_NEAR(Tool()->arc_state().major, 30, 1e-9);
  EXPECT_NEAR(Tool()->arc_state().minor, 30, 1e-9);
  // The markers followed: the start marker at 1.1 times the radius.
  Near(Marker(0), {83, 50});
  Near(Marker(2), {50, 86});
  EXPECT_EQ(host->Point(50 + 30 / std::sqrt(2.0), 50 + 30 / std::sqrt(2.0), 0), 0x61);
  GraphicRecord* e = Edited();
  ASSERT_NE(e, circle);
  EXPECT_EQ(GraphicGetID(e), id);
  EXPECT_NEAR(ArcGetMajor(e), 30, 1e-9);
  EXPECT_EQ(UndoTitle(), "Move");
  EXPECT_EQ(prGraphicGetFlags(circle) & GRAPHIC_NORMAL, 0u);
  UndoEngineUndo(host->drawing);
  EXPECT_EQ(prGraphicGetFlags(circle) & GRAPHIC_NORMAL, static_cast<uint32_t>(GRAPHIC_NORMAL));
  EXPECT_NEAR(ArcGetMajor(circle), 20, 1e-9);
}

TEST_F(KnotArcTest, AxisHandlesWithAndWithoutShift) {
  struct Case {
    const char* name;
    int32_t handle;  // 0 major, 1 minor
    bool shift;
    double x, y;
    double major, minor;
  };
  const double k = 2;
  const double t = std::atan2(k * 5, 30);
  const Case cases[] = {
      {"major, plain", 0, false, 80, 55, 30, 10},
      {"minor, plain", 1, false, 55, 62, 20, 12},
      {"major onto the minor axis keeps it", 0, false, 50, 70, 20, 10},
      {"minor onto the major axis keeps it", 1, false, 80, 50, 20, 10},
      {"major with Shift keeps the ratio", 0, true, 80, 55, 30 / std::cos(t), 30 / std::cos(t) / k},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    GraphicRecord* ellipse = Arc(20, 10, 0, M_PI / 2);
    Begin(ellipse);
    EXPECT_EQ(Call0("EDDvarnumber"), 4);
    if (c.shift) host->Shift(16, true);
    Grab(c.handle, c.x, c.y, c.shift ? 4 : 0);
    EXPECT_NEAR(Tool()->arc_state().major, c.major, 1e-9);
    EXPECT_NEAR(Tool()->arc_state().minor, c.minor, 1e-9);
    if (c.shift) {
      // Released: the other radius back to its value at start.
      EXPECT_EQ(host->Shift(16, false), 4);
      EXPECT_NEAR(Tool()->arc_state().major, 30, 1e-9);
      EXPECT_NEAR(Tool()->arc_state().minor, 10, 1e-9);
      // Pressed again: the ratio at start at once.
      EXPECT_EQ(host->Shift(16, true), 4);
      EXPECT_NEAR(Tool()->arc_state().major / Tool()->arc_state().minor, 2, 1e-9);
    }
  }
}

TEST_F(KnotArcTest, AngleHandlesMoveTheirMarkers) {
  GraphicRecord* circle = Arc(20, 20, 0, M_PI / 2);
  Begin(circle);
  Grab(1, 50, 30);  // the start to -90 degrees
  EXPECT_NEAR(Tool()->arc_state().start_a, -M_PI / 2, 1e-9);
  Near(Marker(0), {50, 28});
  EXPECT_EQ(host->Point(50, 30, 0), 0x61);
  EXPECT_NEAR(ArcGetStart(Edited()), -M_PI / 2, 1e-9);
}

TEST_F(KnotArcTest, TypedValues) {
  GraphicRecord* circle = Arc(20, 20, 0, M_PI / 2);
  Begin(circle);
  EXPECT_EQ(Call1("EDDpredefined", 0), 1003);
  EXPECT_EQ(Call1("EDDpredefined", 2), 1019);
  EXPECT_EQ(host->Type(500, "30"), 0x20);
  EXPECT_NEAR(Tool()->arc_state().major, 30, 1e-9);
  EXPECT_NEAR(Tool()->arc_state().minor, 30, 1e-9);
  // Unchanged, nothing, "Indeterminate": no change.
  EXPECT_EQ(host->Type(500, "30"), 0);
  EXPECT_EQ(host->Type(500, "0"), 0);
  EXPECT_EQ(host->Type(501, "0"), 0);  // the start angle as it is
  EXPECT_NEAR(Tool()->arc_state().major, 30, 1e-9);
  EXPECT_EQ(host->Enter(), 0x20);
  EXPECT_EQ(UndoTitle(), "Edit Arc");
  EXPECT_NEAR(ArcGetMajor(Edited()), 30, 1e-9);
  EXPECT_EQ(host->Enter(), 1);  // handles shown again: nothing to commit
  GraphicRecord* committed = Edited();
  host->End();
  GraphicSetSelected(committed, 0);
  // An ellipse's first field is its major radius only.
  GraphicRecord* ellipse = Arc(20, 10, 0, M_PI / 2);
  Begin(ellipse);
  EXPECT_EQ(Call1("EDDpredefined", 1), 1039);
  EXPECT_EQ(host->Type(500, "25"), 0x20);
  EXPECT_NEAR(Tool()->arc_state().major, 25, 1e-9);
  EXPECT_NEAR(Tool()->arc_state().minor, 10, 1e-9);
  EXPECT_EQ(host->Type(501, "1.7976931348623157e308"), 0);
  EXPECT_NEAR(Tool()->arc_state().minor, 10, 1e-9);
}

TEST_F(KnotArcTest, CloseAndDivideTheArc) {
  GraphicRecord* arc = Arc(20, 20, 0, M_PI / 2);
  Begin(arc);
  const std::string before = host->Dump();
  host->dialog_steps.push_back({qv::toolhost::ToolHost::DialogStep::kType, 102, "4"});
  host->dialog_steps.push_back({qv::toolhost::ToolHost::DialogStep::kPress, 1, ""});
  host->Drag(90, 90);
  int32_t first = 1, divided = 0;
  for (const auto& m : host->LocalMenu()) {
    if (m.caption == "Arc Divide...") divided = host->ChooseMenu(first, m.command);
    ++first;
  }
  EXPECT_EQ(divided, 0x6000);
  EXPECT_EQ(GraphicCount(host->root, 0, 1), 4);
  EXPECT_EQ(UndoTitle(), "Divide Arc");
  uintptr_t it = 0;
  int32_t k = 0;
  for (GraphicRecord* g = GraphicFirst(host->root, &it, 0, 1); g; g = GraphicNext(host->root, &it, 0, 1), ++k) {
    EXPECT_NEAR(ArcGetStart(g), k * M_PI / 8, 1e-9) << k;
    EXPECT_EQ(prGraphicGetFlags(g) & GRAPHIC_ALWAYS_VISIBLE, 0u);
  }
  UndoEngineUndo(host->drawing);
  EXPECT_EQ(host->Dump().substr(0, host->Dump().find("undo")), before.substr(0, before.find("undo")));
  host->End();
  // Close the Arc on an angle handle.
  Begin(nullptr);
  ASSERT_EQ(Tool()->handle_count(), 3);
  const VertexRecord* p = nullptr;
  (void)p;
  VertexRecord* at = Tool()->handle(2)->GetPosition(nullptr);
  host->Drag(VertexGetX(at), VertexGetY(at));
  VertexDispose(&at);
  first = 1;
  int32_t closed = 0;
  for (const auto& m : host->LocalMenu()) {
    if (m.caption == "Close the Arc") closed = host->ChooseMenu(first, m.command);
    ++first;
  }
  EXPECT_EQ(closed & 0x22, 0x22);
  EXPECT_EQ(UndoTitle(), "Close Arc");
  EXPECT_EQ(ArcIsComplete(Edited()), 1);
  // An ellipse is not divided: a message says so.
  GraphicRecord* complete = Edited();
  host->End();
  GraphicSetSelected(complete, 0);
  GraphicRecord* ellipse = Arc(20, 10, 0, M_PI / 2);
  Begin(ellipse);
  qv::win::ClearRecorded();
  host->answers().Push(IDOK);
  EXPECT_EQ(host->ChooseMenu(1, 106 - 99), 1);
  ASSERT_EQ(qv::win::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(qv::win::RecordedMessageBoxes()[0].text, "Cannot divide an ellipse. Not implemented yet.");
  EXPECT_EQ(qv::win::RecordedMessageBoxes()[0].type & 0xF0, MB_ICONEXCLAMATION);
}

// A flipped (clockwise) arc edited by a handle is committed as the arc the
// user saw, drawn counter-clockwise: the same quarter at the new radius,
// not the rest of the circle.
TEST_F(KnotArcTest, AFlippedArcKeepsItsSweep) {
  auto flipped = [&] {
    GraphicRecord* arc = FlippedQuarter();
    EXPECT_EQ(ArcIsFlipped(arc), 1);
    return arc;
  };
  // Counter-clockwise from (50, 50 - r) to (50 + r, 50): a quarter turn.
  auto quarter = [&](GraphicRecord* e, double r) {
    EXPECT_EQ(ArcIsFlipped(e), 0);
    EXPECT_NEAR(ArcGetMajor(e), r, 1e-9);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    ArcGetXStartVertex(e, nullptr, v);
    Near({VertexGetX(v), VertexGetY(v)}, {50, 50 - r});
    ArcGetXEndVertex(e, nullptr, v);
    Near({VertexGetX(v), VertexGetY(v)}, {50 + r, 50});
    VertexDispose(&v);
    double sweep = ArcGetEnd(e) - ArcGetStart(e);
    if (sweep <= 0) sweep += 2 * M_PI;
    EXPECT_NEAR(sweep, M_PI / 2, 1e-9);
  };
  GraphicRecord* arc = flipped();
  Begin(arc);
  const double d = 30 / std::sqrt(2.0);
  Grab(0, 50 + d, 50 - d);
  EXPECT_EQ(host->Point(50 + d, 50 - d, 0), 0x61);
  ASSERT_NE(Edited(), arc);
  quarter(Edited(), 30);
  // A typed radius, committed by Enter, likewise.
  TearDown();
  SetUp();
  arc = flipped();
  Begin(arc);
  EXPECT_EQ(host->Type(500, "25"), 0x20);
  EXPECT_EQ(host->Enter(), 0x20);
  ASSERT_NE(Edited(), arc);
  quarter(Edited(), 25);
  // The start handle dragged to 45 degrees: clockwise from there to the
  // end at -90 degrees, three eighths of a turn.
  TearDown();
  SetUp();
  arc = flipped();
  Begin(arc);
  ASSERT_EQ(Tool()->handle(1)->GetHandleNumber(), 32);
  const double r = 20 / std::sqrt(2.0);
  Grab(1, 50 + r, 50 + r);
  EXPECT_EQ(host->Point(50 + r, 50 + r, 0), 0x61);
  ASSERT_NE(Edited(), arc);
  double sweep = ArcGetEnd(Edited()) - ArcGetStart(Edited());
  if (sweep <= 0) sweep += 2 * M_PI;
  EXPECT_NEAR(sweep, 3 * M_PI / 4, 1e-9);
  VertexRecord* end = VertexNewEx(0, 0, 0);
  ArcGetXEndVertex(Edited(), nullptr, end);
  Near({VertexGetX(end), VertexGetY(end)}, {50 + r, 50 + r});
  VertexDispose(&end);
  // Divided in two: two eighths of the quarter from (50, 30) to (70, 50).
  TearDown();
  SetUp();
  arc = flipped();
  Begin(arc);
  host->dialog_steps.push_back({qv::toolhost::ToolHost::DialogStep::kPress, 1, ""});
  host->Drag(90, 90);
  EXPECT_EQ(host->ChooseMenu(1, 106 - 99), 0x6000);
  ASSERT_EQ(GraphicCount(host->root, 0, 1), 2);
  uintptr_t it = 0;
  int32_t k = 0;
  for (GraphicRecord* g = GraphicFirst(host->root, &it, 0, 1); g; g = GraphicNext(host->root, &it, 0, 1), ++k) {
    EXPECT_NEAR(ArcGetStart(g), -M_PI / 2 + k * M_PI / 4, 1e-9) << k;
    double sweep = ArcGetEnd(g) - ArcGetStart(g);
    if (sweep <= 0) sweep += 2 * M_PI;
    EXPECT_NEAR(sweep, M_PI / 4, 1e-9) << k;
  }
}

}  // namespace
}  // namespace tooltest
