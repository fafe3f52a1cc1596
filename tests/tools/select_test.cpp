// The Select tool end to end through the tool host: picking, Shift toggles,
// windows, the associate pass-through, the box and handles, the hand-over to
// node editing, the local menu, cursors, queries, cancel and wake-up, and
// the failures it answers.
#include <cmath>
#include <cstring>

#include "gdi/headless.h"
#include "mfc/cstring.h"
#include "select_fixture.h"
#include "win/answers.h"
#include "win/window.h"

namespace tooltest {
namespace {

class SelectTest : public SelectFixture {
 protected:
  void Begin(int32_t index = 0) {
    StartSelect(index);
    host->UpdateWindow();  // the view's mapping is in place
    qv::win::ClearRecorded();
  }
  GraphicRecord* Box() { return Fn<GraphicRecord* (*)(void*)>("EDDGetSelRect")(host->dragger); }
  // The box's vertices as x, y and the pen-down bit.
  std::vector<double> BoxVertices() {
    std::vector<double> out;
    GraphicRecord* box = Box();
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(box, &it, 0, 0xFFFF); v; v = GraphicVertexNext(box, &it, 0, 0xFFFF)) {
      out.push_back(VertexGetX(v));
      out.push_back(VertexGetY(v));
      out.push_back(VertexGetFlags(v) & 1);
    }
    return out;
  }
  bool RefPoint(double* x, double* y, const char* which = "EDDGetRefPoint") {
    VertexRecord* v = VertexNewEx(0, 0, 0);
    const int32_t ok = Fn<int32_t (*)(void*, VertexRecord*)>(which)(host->dragger, v);
    *x = VertexGetX(v), *y = VertexGetY(v);
    VertexDispose(&v);
    return ok != 0;
  }
  int32_t Menu(int32_t first, int32_t command) { return host->ChooseMenu(first, command); }
  std::string Posted4522() {
    for (const auto& m : host->log)
      if (m.message == 4522) return m.text;
    return "";
  }
  void Hover(double x, double y, int32_t flags = 0) { host->Drag(x, y, flags); }
  // Two lines with the box (10,10)-(30,40) around them.
  void TwoSelected() {
    Line(10, 10, 30, 10);
    Line(10, 20, 30, 40);
    Begin();
    Click(20, 10);
    host->Shift(16, true);
    Click(20, 30, 4);
    host->Shift(16, false);
    ASSERT_EQ(Selected(), (std::vector<int32_t>{1, 2}));
  }
};

TEST_F(SelectTest, ClicksSelectAndClear) {
  Line(10, 10, 30, 10);
  Line(10, 20, 30, 40);
  Begin();
  // Empty space with nothing selected: a beep, nothing selected.
  Click(50, 50);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(Beeps(), 1u);
  EXPECT_EQ(Click(20, 10), 0x1024);
  EXPECT_EQ(Selected(), std::vector<int32_t>{1});
  EXPECT_EQ(Call0("EDDcancancel"), 1);  // the handles are shown
  // Another graphic replaces the selection; empty space clears it without a beep.
  Click(20, 30);
  EXPECT_EQ(Selected(), std::vector<int32_t>{2});
  qv::win::ClearRecorded();
  Click(60, 50);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(Beeps(), 0u);
  EXPECT_EQ(Box(), nullptr);
}

TEST_F(SelectTest, ClickInsideTheBoxOnEmptySpaceKeepsEverything) {
  TwoSelected();
  const size_t rebuilt = Messages(4526, 4364);
  GraphicRecord* box = Box();
  EXPECT_EQ(Click(12, 35), 1);  // inside the box, away from both lines
  EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Messages(4526, 4364), rebuilt);  // no reset, no new handles
  EXPECT_EQ(Box(), box);
}

TEST_F(SelectTest, EqualDistancesPickTheFirstInTreeOrderAgainAndAgain) {
  Line(10, 10, 30, 10);
  Line(10, 10, 30, 10);
  Begin();
  for (int k = 0; k < 3; ++k) {
    Click(20, 10.05);
    EXPECT_EQ(Selected(), std::vector<int32_t>{1}) << k;
  }
}

TEST_F(SelectTest, ShiftClickTogglesAndKeepsTheOthers) {
  TwoSelected();
  host->Shift(16, true);
  Click(15, 10, 4);  // beside the handle at the edge's middle
  EXPECT_EQ(Selected(), std::vector<int32_t>{2});
  Click(15, 10, 4);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 2}));
  // Shift-click on empty space beeps and changes nothing.
  qv::win::ClearRecorded();
  Click(60, 55, 4);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Beeps(), 1u);
}

TEST_F(SelectTest, WindowsClosedOpenAndWithShift) {
  Line(10, 10, 30, 10);  // inside the window
  Line(25, 20, 60, 20);  // crosses its edge
  Line(50, 50, 70, 50);  // outside
  Begin();
  struct Case {
    int32_t open;
    std::vector<int32_t> selected;
  } cases[] = {{0, {1}}, {1, {1, 2}}};
  for (const Case& c : cases) {
    TableSetIntVar(DrawingGetTable(host->drawing, "_DrawingDefaults_"), 20641, c.open);
    EXPECT_EQ(Window(5, 5, 40, 30), 0x1024);
    EXPECT_EQ(Selected(), c.selected) << c.open;
  }
  // Shift toggles the graphics inside (open mode: 1 and 2) and leaves the outside one.
  Click(60, 50);
  EXPECT_EQ(Selected(), std::vector<int32_t>{3});
  host->Shift(16, true);
  Click(20, 10, 4);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 3}));
  Window(5, 5, 40, 30, 4);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{2, 3}));
  TableSetIntVar(DrawingGetTable(host->drawing, "_DrawingDefaults_"), 20641, 0);
}

TEST_F(SelectTest, AClickWhereAnAssociateTouchesItsSubjectTakesTheSubject) {
  GraphicRecord* dimension = Line(20, 5, 20, 30);  // first in the tree: it wins the tie
  GraphicRecord* line = Line(10, 10, 30, 10);
  ASSERT_NE(LinkNew(host->drawing, line, dimension), 0);
  ASSERT_TRUE(prGraphicGetFlags(dimension) & GRAPHIC_LINK_ASSOCIATE);
  Begin();
  Click(20, 10);
  EXPECT_EQ(Selected(), std::vector<int32_t>{2});
  // Away from the subject the associate itself is picked.
  Click(20, 25);
  EXPECT_EQ(Selected(), std::vector<int32_t>{1});
  // With Shift at the touching point the associate's toggle decides: turned
  // on, the pick goes to the subject; turned off, the associate keeps it.
  host->Shift(16, true);
  Click(20, 10, 4);
  EXPECT_EQ(Selected(), std::vector<int32_t>{1});
  host->Shift(16, false);
  Click(20, 10);
  ASSERT_EQ(Selected(), std::vector<int32_t>{2});
  host->Shift(16, true);
  Click(20, 10, 4);
  EXPECT_EQ(Selected(), std::vector<int32_t>{2});
}

TEST_F(SelectTest, AVerticalLineGetsItsExactXAndACollapsedBox) {
  Line(25.3, 10, 25.3, 40);
  Begin();
  Click(25.3, 20);
  const std::vector<double> v = BoxVertices();
  ASSERT_EQ(v.size(), 15u);
  for (int k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(v[static_cast<size_t>(k) * 3], 25.3) << k;
  EXPECT_EQ(v[5], 0);   // B on A: no segment
  EXPECT_EQ(v[8], 1);   // C: the line itself
  EXPECT_EQ(v[11], 0);  // D and A' not drawn
  EXPECT_EQ(v[14], 0);
  // A wide box draws all four sides.
  Line(0, 0, 5, 5);
  host->Shift(16, true);
  Click(2.5, 2.5, 4);
  const std::vector<double> w = BoxVertices();
  EXPECT_EQ(w[5] + w[8] + w[11] + w[14], 4);
}

TEST_F(SelectTest, HandlesStartAtTheBoxCentreOrAtTheGraphicsOwnReferencePoint) {
  TwoSelected();
  double x = 0, y = 0;
  ASSERT_TRUE(RefPoint(&x, &y));
  EXPECT_DOUBLE_EQ(x, 20);
  EXPECT_DOUBLE_EQ(y, 25);
  ASSERT_TRUE(RefPoint(&x, &y, "EDDGetRotPoint"));
  EXPECT_NEAR(x, 32, 1e-9);  // 20 pixels right of B at 10 pixels a unit
  EXPECT_DOUBLE_EQ(y, 25);
  // The box carries the reference point for the tools over it.
  const VertexRecord* own = GraphicGetReferencePoint(Box());
  ASSERT_NE(own, nullptr);
  EXPECT_DOUBLE_EQ(VertexGetX(own), 20);
  // One graphic with a reference point of its own.
  VertexRecord* r = VertexNewEx(12, 36, 0);
  uintptr_t it = 0;
  GraphicRecord* second = GraphicNext(host->root, &it, 0, 1), *first = GraphicFirst(host->root, &it, 0, 1);
  second = GraphicNext(host->root, &it, 0, 1);
  GraphicSetReferencePoint(second, r);
  VertexDispose(&r);
  Click(20, 30);
  ASSERT_EQ(Selected(), std::vector<int32_t>{2});
  (void)first;
  ASSERT_TRUE(RefPoint(&x, &y));
  EXPECT_DOUBLE_EQ(x, 12);
  EXPECT_DOUBLE_EQ(y, 36);
  ASSERT_TRUE(RefPoint(&x, &y, "EDDGetRotPoint"));
  EXPECT_NEAR(x, 32 - 8, 1e-9);  // moved by the same offset as the reference point
  EXPECT_NEAR(y, 30 + 6, 1e-9);
}

TEST_F(SelectTest, NodeEditToolHandsOneGraphicOver) {
  Line(10, 10, 30, 10);
  Line(10, 20, 30, 40);
  Begin(1);
  Click(20, 10);
  host->Pump();
  EXPECT_EQ(Posted4522(), "#NodeEdit");
  EXPECT_EQ(Beeps(), 0u);
  host->log.clear();
  Window(5, 5, 40, 45);  // two graphics: no hand-over
  host->Pump();
  EXPECT_EQ(Posted4522(), "");
  EXPECT_EQ(Beeps(), 1u);
}

TEST_F(SelectTest, CtrlClickInTheSelectToolHandsOver) {
  Line(10, 10, 30, 10);
  Begin();
  EXPECT_EQ(host->Shift(17, true), 0x42);
  host->Point(20, 10, 1 | 8);
  host->Point(20, 10, 8);
  host->Pump();
  EXPECT_EQ(Selected(), std::vector<int32_t>{1});
  EXPECT_EQ(Posted4522(), "#NodeEdit");
  // The hand-over cleared the Ctrl flag: a plain click hands nothing over.
  host->log.clear();
  Click(20, 10);
  host->Pump();
  EXPECT_EQ(Posted4522(), "");
}

TEST_F(SelectTest, NodeEditBlockIsFreedWhenItCannotBePosted) {
  Line(10, 10, 30, 10);
  Begin();
  Click(20, 10);
  Fn<void (*)(void*, HWND)>("EDDSetMainFrameWnd")(host->dragger, nullptr);
  EXPECT_EQ(Menu(0, 1), 1);  // the leak check of the sanitizer build sees the block freed
  host->Pump();
  EXPECT_EQ(Posted4522(), "");
}

TEST_F(SelectTest, LocalMenuWordsAndStates) {
  Line(10, 10, 30, 10);
  Begin();
  struct Item {
    int32_t command, state;
    const char* caption;
  };
  auto expect = [&](const std::vector<Item>& want) {
    const std::vector<qv::toolhost::MenuItem> got = host->LocalMenu();
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].command, want[k].command) << k;
      EXPECT_EQ(got[k].state, want[k].state) << got[k].caption;
      EXPECT_EQ(got[k].caption, want[k].caption);
    }
  };
  expect({{1, 2, "Node Edit"}, {2, 0, "Make a Copy"}, {3, 2, "Rubber Stamp"}, {4, 2, "Properties"},
          {5, 0, "Open Window Mode"}, {7, 2, "Default Reference Point"}});
  Click(20, 10);
  EXPECT_EQ(Menu(1, 2), 0x83);
  EXPECT_EQ(Menu(4, 5), 0x81);
  expect({{1, 0, "Node Edit"}, {2, 8, "Make a Copy"}, {3, 0, "Rubber Stamp"}, {4, 0, "Properties"},
          {5, 8, "Open Window Mode"}, {7, 2, "Default Reference Point"}});
  int32_t open = -1;
  TableGetIntVar(DrawingGetTable(host->drawing, "_DrawingDefaults_"), 20641, &open);
  EXPECT_EQ(open, 1);
  EXPECT_EQ(Menu(1, 2), 3);
  EXPECT_EQ(Menu(4, 5), 1);
  TableGetIntVar(DrawingGetTable(host->drawing, "_DrawingDefaults_"), 20641, &open);
  EXPECT_EQ(open, 0);
  // In step 1 Rubber Stamp is disabled even with a selection.
  host->Point(50, 50, 1);
  EXPECT_EQ(host->LocalMenu()[2].state, 2);
}

TEST_F(SelectTest, LocalMenuCommands) {
  Line(10, 10, 30, 10);
  Begin();
  Click(20, 10);
  const std::string before = host->Dump();
  const size_t properties = Messages(4525, 11);
  struct Case {
    int32_t first, command, result;
  } cases[] = {
      {0, 4, 1},   // Properties: the host is asked
      {0, 7, 1},   // Default Reference Point outside the relocation
      {0, 6, 1},   // not an item of the tool
      {-1, 12, 1},  // a handle index outside the handles
      {10, 12, 1},
      {99, 40, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Menu(c.first, c.command), c.result) << c.command << " " << c.first;
  EXPECT_EQ(Messages(4525, 11), properties + 1);
  EXPECT_EQ(host->Dump(), before);
  EXPECT_EQ(Call0("EDDgetpromptID"), 400);
  EXPECT_EQ(Selected(), std::vector<int32_t>{1});
  // Node Edit posts the hand-over and leaves the tool idle.
  EXPECT_EQ(Menu(0, 1), 1);
  host->Pump();
  EXPECT_EQ(Posted4522(), "#NodeEdit");
  // Without handles the handle commands do nothing either.
  Click(60, 50);
  EXPECT_EQ(Menu(0, 12), 1);
}

// The rubber stamp: the box follows the pointer and each click drops one
// set of copies offset by the click minus the reference point (20, 25), one
// undo record each; the sources stay selected and in place.
TEST_F(SelectTest, RubberStampDropsOneSetOfCopiesPerClick) {
  TwoSelected();
  Hover(25, 30);
  EXPECT_EQ(Menu(0, 3), 0x103);
  Hover(40, 25);
  EXPECT_EQ(BoxVertices()[0], 30);  // moved by (20, 0) from (10, 10)
  EXPECT_EQ(BoxVertices()[1], 10);
  EXPECT_EQ(Click(40, 25), 1);
  EXPECT_EQ(Click(20, 65), 1);
  EXPECT_EQ(GraphicCount(host->root, 0, GRAPHIC_NORMAL), 6);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 2}));
  std::vector<std::string> at;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(host->root, &it, 0, GRAPHIC_NORMAL); g; g = GraphicNext(host->root, &it, 0, GRAPHIC_NORMAL)) {
    VertexRecord* v = GraphicVertexAt(g, 0);
    at.push_back(std::to_string(int(VertexGetX(v))) + "," + std::to_string(int(VertexGetY(v))));
  }
  EXPECT_EQ(at, (std::vector<std::string>{"10,10", "10,20", "30,10", "30,20", "10,50", "10,60"}));
  char prompt[32];
  ASSERT_GT(UndoEngineUndoPrompt(host->drawing, prompt, sizeof prompt), 0);
  EXPECT_STREQ(prompt, "Copy");
  ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
  EXPECT_EQ(GraphicCount(host->root, 0, GRAPHIC_NORMAL), 4);
}

// Cancel and a double click end the stamp: the box is back around the
// selection, which stays as it was.
TEST_F(SelectTest, RubberStampEndsWithCancelOrDoubleClick) {
  TwoSelected();
  const std::vector<double> box = BoxVertices();
  for (int ender = 0; ender < 2; ++ender) {
    SCOPED_TRACE(ender);
    ASSERT_EQ(Menu(0, 3), 0x103);
    Hover(50 + ender, 50);
    EXPECT_NE(BoxVertices(), box);
    EXPECT_EQ(ender ? host->DoubleClick() : host->Cancel(), 0x42);
    EXPECT_EQ(BoxVertices(), box);
    EXPECT_EQ(Call0("EDDgetpromptID"), 400);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 2}));
  }
  EXPECT_EQ(GraphicCount(host->root, 0, GRAPHIC_NORMAL), 2);
}

// A selection that cannot be changed is refused at every stamp, with the
// message and a beep, and nothing is copied.
TEST_F(SelectTest, RubberStampRefusesAReadOnlySelectionEachTime) {
  TwoSelected();
  Menu(0, 3);
  uintptr_t it = 0;
  GraphicRecord* first = GraphicFirst(host->root, &it, 0, GRAPHIC_NORMAL);
  prGraphicSetFlags(first, prGraphicGetFlags(first) | GRAPHIC_NOT_CHANGEABLE);
  for (int i = 0; i < 2; ++i) {
    host->answers().Push(IDOK);
    Hover(40 + i, 25);
    EXPECT_EQ(Click(40 + i, 25), 1);
  }
  EXPECT_EQ(qv::win::RecordedMessageBoxes().size(), 2u);
  EXPECT_EQ(Beeps(), 2u);
  EXPECT_EQ(GraphicCount(host->root, 0, GRAPHIC_NORMAL), 2);
  char prompt[32];
  EXPECT_EQ(UndoEngineUndoPrompt(host->drawing, prompt, sizeof prompt), 0);
}

// Relocating the reference point of one selected line (box (10,10)-(30,10),
// reference (20,10), rotation handle 20 device units to the right): a Ctrl
// press on the reference handle, then the next point.  The line is replaced
// by a copy holding the point, in one undo record; a point at the box centre
// removes it again.
TEST_F(SelectTest, ReferencePointRelocatedAndStored) {
  Line(10, 10, 30, 10);
  Begin();
  Click(20, 10);
  double rx = 0, ry = 0, qx = 0, qy = 0;
  ASSERT_TRUE(RefPoint(&rx, &ry));
  ASSERT_TRUE(RefPoint(&qx, &qy, "EDDGetRotPoint"));
  host->Shift(17, true);
  Hover(rx, ry, 8);
  EXPECT_EQ(host->Point(rx, ry, 1 | 8), 0x1002);
  host->Shift(17, false);
  EXPECT_EQ(host->Point(25, 14, 0), 0x1042);
  double x = 0, y = 0;
  ASSERT_TRUE(RefPoint(&x, &y));
  EXPECT_DOUBLE_EQ(x, 25);
  EXPECT_DOUBLE_EQ(y, 14);
  ASSERT_TRUE(RefPoint(&x, &y, "EDDGetRotPoint"));  // the rotation handle went along
  EXPECT_DOUBLE_EQ(x, qx + 5);
  EXPECT_DOUBLE_EQ(y, qy + 4);
  uintptr_t it = 0;
  GraphicRecord* now = GraphicFirst(host->root, &it, 0, GRAPHIC_NORMAL);
  ASSERT_NE(now, nullptr);
  EXPECT_TRUE(GraphicGetSelected(now));
  ASSERT_NE(GraphicGetReferencePoint(now), nullptr);
  EXPECT_DOUBLE_EQ(VertexGetX(GraphicGetReferencePoint(now)), 25);
  EXPECT_EQ(GraphicCount(host->root, 0, GRAPHIC_NORMAL), 1);
  char prompt[32];
  ASSERT_GT(UndoEngineUndoPrompt(host->drawing, prompt, sizeof prompt), 0);
  EXPECT_STREQ(prompt, "Reference Point");
  // Command 110 ('D') and then Default Reference Point: back at the centre, none stored.
  EXPECT_EQ(Menu(0, 11), 0x43);
  EXPECT_EQ(Menu(0, 7), 0x1042);
  it = 0;
  now = GraphicFirst(host->root, &it, 0, GRAPHIC_NORMAL);
  EXPECT_EQ(GraphicGetReferencePoint(now), nullptr);
  ASSERT_TRUE(RefPoint(&x, &y));
  EXPECT_DOUBLE_EQ(x, 20);
  EXPECT_DOUBLE_EQ(y, 10);
  // Undo twice: the line as it was, without a reference point.
  ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
  ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
  it = 0;
  now = GraphicFirst(host->root, &it, 0, GRAPHIC_NORMAL);
  EXPECT_EQ(GraphicGetReferencePoint(now), nullptr);
  EXPECT_EQ(GraphicCount(host->root, 0, GRAPHIC_NORMAL), 1);
}

// With two selected graphics nothing is stored; a placed rotation handle
// stays where it was put when the reference point moves.
TEST_F(SelectTest, RotationHandlePlacedAndKeptWithTwoSelected) {
  TwoSelected();
  double qx = 0, qy = 0;
  ASSERT_TRUE(RefPoint(&qx, &qy, "EDDGetRotPoint"));
  host->Shift(17, true);
  Hover(qx, qy, 8);
  EXPECT_EQ(host->Point(qx, qy, 1 | 8), 0x1002);
  host->Shift(17, false);
  EXPECT_EQ(host->Point(50, 60, 0), 0x1042);
  EXPECT_EQ(Menu(0, 11), 0x43);
  EXPECT_EQ(host->Point(15, 15, 0), 0x1042);
  double x = 0, y = 0;
  ASSERT_TRUE(RefPoint(&x, &y, "EDDGetRotPoint"));
  EXPECT_DOUBLE_EQ(x, 50);
  EXPECT_DOUBLE_EQ(y, 60);
  ASSERT_TRUE(RefPoint(&x, &y));
  EXPECT_DOUBLE_EQ(x, 15);
  char prompt[32];
  EXPECT_EQ(UndoEngineUndoPrompt(host->drawing, prompt, sizeof prompt), 0);
  EXPECT_EQ(GraphicCount(host->root, 0, GRAPHIC_NORMAL), 2);
  // Cancel in the relocation leaves the reference point where it was.
  EXPECT_EQ(Menu(0, 11), 0x43);
  EXPECT_EQ(host->Cancel(), 0x42);
  ASSERT_TRUE(RefPoint(&x, &y));
  EXPECT_DOUBLE_EQ(x, 15);
  EXPECT_EQ(Call0("EDDgetpromptID"), 400);
}

TEST_F(SelectTest, CursorsByHoverKeysAndMode) {
  TwoSelected();
  struct Case {
    double x, y;
    int32_t ctrl, cursor;
  } cases[] = {
      {10, 10, 0, 1103}, {20, 10, 0, 1101}, {30, 10, 0, 1104}, {30, 25, 0, 1102}, {30, 40, 0, 1103},
      {20, 40, 0, 1101}, {10, 40, 0, 1104}, {10, 25, 0, 1102}, {20, 25, 0, 1106}, {32, 25, 0, 1105},
      {20, 25, 1, 1110}, {32, 25, 1, 1110}, {50, 50, 0, 32512}, {50, 50, 1, 1015},
  };
  for (const Case& c : cases) {
    if (c.ctrl) host->Shift(17, true);
    Hover(c.x, c.y, c.ctrl ? 8 : 0);
    EXPECT_EQ(Call0("EDDcurrentcursor"), c.cursor) << c.x << "," << c.y << " ctrl " << c.ctrl;
    if (c.ctrl) host->Shift(17, false);
  }
  host->Shift(16, true);
  Hover(50, 50, 4);
  EXPECT_EQ(Call0("EDDcurrentcursor"), 1014);
  host->Point(50, 50, 5);  // a window starts: step 1
  EXPECT_EQ(Call0("EDDcurrentcursor"), 1014);
  host->Shift(16, false);
  EXPECT_EQ(Call0("EDDcurrentcursor"), 32512);
}

TEST_F(SelectTest, NodeEditModeIdleCursor) {
  Begin(1);
  EXPECT_EQ(Call0("EDDcurrentcursor"), 1015);
  host->Shift(16, true);
  EXPECT_EQ(Call0("EDDcurrentcursor"), 1014);
}

TEST_F(SelectTest, KeysAndTheCursorRefresh) {
  Begin();
  struct Case {
    int32_t key;
    bool down;
    int32_t result;
  } cases[] = {{16, true, 0x42}, {16, true, 0}, {17, true, 0x42}, {17, true, 0}, {18, true, 0x42},
               {16, false, 0x42}, {17, false, 0x42}};
  for (const Case& c : cases) EXPECT_EQ(host->Shift(c.key, c.down), c.result) << c.key << " " << c.down;
  // shiftup asks the next drag to have the cursor refreshed, until the cursor is read.
  EXPECT_EQ(host->Drag(50, 50, 0), 3);
  Call0("EDDcurrentcursor");
  EXPECT_EQ(host->Drag(50, 50, 0), 1);
  // A drag without the flags of held keys releases them.
  host->Shift(17, true);
  Call0("EDDcurrentcursor");
  EXPECT_EQ(host->Drag(50, 50, 0) & 2, 2);
  EXPECT_EQ(Call0("EDDcurrentcursor"), 32512);
}

TEST_F(SelectTest, QueriesByStep) {
  Line(10, 10, 30, 10);
  Begin();
  auto queries = [&] {
    return std::vector<int32_t>{Call0("EDDgetpromptID"), Call0("EDDgetHelpID"), Call0("EDDcangetimmediate"),
                                Call0("EDDwantsnextpointfiltered"), Call0("EDDsupportsTemporaryORTHO"),
                                Call0("EDDcancancel")};
  };
  EXPECT_EQ(queries(), (std::vector<int32_t>{400, 29496, 0, 0, 0, 0}));
  host->Point(50, 50, 1);  // step 1
  EXPECT_EQ(queries(), (std::vector<int32_t>{401, 29497, 1, 0, 0, 1}));
  host->Point(20, 10, 0);  // released on the line
  EXPECT_EQ(queries(), (std::vector<int32_t>{400, 29496, 0, 0, 0, 1}));
  host->Point(12, 10.0, 1);  // inside the (collapsed) box? no: it is a line, so a window starts
  host->Cancel();
  EXPECT_EQ(Call0("EDDvarnumber"), 3);
  EXPECT_EQ(Call0("EDDcandragdepressed"), 1);
  EXPECT_EQ(Call0("EDDCanEditSelect"), 1);
  EXPECT_EQ(Call0("EDDlevel"), 1);
  EXPECT_EQ(Call0("EDDondblclk"), 0x200);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Call1("EDDpredefined", i), i < 3 ? 1006 + i : 0);
  const int32_t help[][2] = {{1, 29748}, {2, 29749}, {3, 29750}, {4, 29751}, {5, 29752}, {6, 0}, {7, 29754}, {11, 0}};
  for (const auto& h : help) EXPECT_EQ(Call1("EDDGetLMHelpID", h[0]), h[1]) << h[0];
  EXPECT_EQ(Fn<VertexRecord* (*)(void*)>("EDDgetORTHOOrigin")(host->dragger), nullptr);
  EXPECT_EQ(Fn<GraphicRecord* (*)(void*)>("EDDgetAddedGraphic")(host->dragger), Box());
}

TEST_F(SelectTest, FieldTextsAfterAReset) {
  Begin();
  auto text = Fn<int32_t (*)(void*, CString*)>("EDDgetfirstchangedcontents");
  CString t;
  std::vector<std::pair<int32_t, std::string>> fields;
  for (int32_t id = text(host->dragger, &t); id;
       id = Fn<int32_t (*)(void*, CString*)>("EDDgetnextchangedcontents")(host->dragger, &t))
    fields.push_back({id, static_cast<const char*>(t)});
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].first, 500);
  EXPECT_EQ(fields[0].second, "1");
  EXPECT_EQ(fields[1].second, "1");
  char angle[64] = "";
  DrawingStdAngleToText(host->drawing, 0, angle, sizeof angle, 0);
  EXPECT_EQ(fields[2].second, angle);
}

TEST_F(SelectTest, CanYouAnswersByTheBox) {
  Line(10, 10, 30, 10);
  Begin();
  auto can = [&](intptr_t code, intptr_t value) {
    return reinterpret_cast<intptr_t>(Fn<void* (*)(void*, void*, void*)>("EDDCanYou")(
        host->dragger, reinterpret_cast<void*>(code), reinterpret_cast<void*>(value)));
  };
  for (intptr_t code = 2; code <= 10; ++code) EXPECT_EQ(can(code, 0), 0x400) << code;
  Click(20, 10);
  for (intptr_t code = 2; code <= 10; ++code) {
    EXPECT_EQ(can(code, 0), 1) << code;
    EXPECT_EQ(can(code, 1), 0) << code;
  }
  EXPECT_EQ(can(1, 0), 0x8000);
  EXPECT_EQ(can(11, 0), 0x8000);
}

TEST_F(SelectTest, CancelInTheIdleStepClearsTheSelection) {
  TwoSelected();
  EXPECT_EQ(host->Cancel(), 0x66);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(Box(), nullptr);
  EXPECT_EQ(Call0("EDDcancancel"), 0);
  EXPECT_EQ(Call0("EDDondblclk"), 0);
}

TEST_F(SelectTest, CancelledWindowLeavesTheViewAsBeforeThePress) {
  TwoSelected();
  host->UpdateWindow();
  const std::vector<uint32_t> before = host->Pixels();
  host->Point(50, 50, 1);
  host->Drag(70, 20, 1);
  EXPECT_NE(host->Pixels(), before);  // the rubber band is shown
  EXPECT_EQ(host->Cancel(), 0x42);
  EXPECT_EQ(Call0("EDDgetpromptID"), 400);
  EXPECT_EQ(host->Pixels(), before);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 2}));
}

TEST_F(SelectTest, ResetWokenWithAMatrixMovesBoxAndHandles) {
  TwoSelected();
  VertexRecord* by = VertexNewEx(5, -2, 0);
  Matrix* m = MatrixOffsetEx(nullptr, by);
  VertexDispose(&by);
  Fn<void (*)(void*, void*)>("EDDwakeup")(host->dragger, m);
  const size_t rebuilt = Messages(4526, 4364);
  EXPECT_EQ(Fn<int32_t (*)(void*, DrawingRecord*)>("EDDreset")(host->dragger, host->drawing), 0x26);
  MatrixDispose(&m);
  const std::vector<double> v = BoxVertices();
  EXPECT_DOUBLE_EQ(v[0], 15);
  EXPECT_DOUBLE_EQ(v[1], 8);
  EXPECT_DOUBLE_EQ(v[6], 35);
  EXPECT_DOUBLE_EQ(v[7], 38);
  double x = 0, y = 0;
  ASSERT_TRUE(RefPoint(&x, &y));
  EXPECT_DOUBLE_EQ(x, 25);
  EXPECT_DOUBLE_EQ(y, 23);
  EXPECT_EQ(Messages(4526, 4364), rebuilt);  // moved, not rebuilt
  EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 2}));  // the selection stays
  // The matrix is used once: the next reset builds the box afresh.
  EXPECT_EQ(Fn<int32_t (*)(void*, DrawingRecord*)>("EDDreset")(host->dragger, host->drawing), 0x1066);
  EXPECT_DOUBLE_EQ(BoxVertices()[0], 10);
}

TEST_F(SelectTest, ResetWithoutDrawingBuildsNothing) {
  Line(10, 10, 30, 10);
  Begin();
  Click(20, 10);
  EXPECT_EQ(Fn<int32_t (*)(void*, DrawingRecord*)>("EDDreset")(host->dragger, nullptr), 0x26);
  EXPECT_EQ(Box(), nullptr);
}

TEST_F(SelectTest, EveryRebuildSendsTheHandlesNotice) {
  TwoSelected();  // three resets with a selection: two with a box
  size_t sent = 0;
  for (const auto& m : host->log)
    if (m.message == 4526) {
      EXPECT_EQ(m.wparam, 4364u);
      EXPECT_EQ(m.lparam, 0);
      EXPECT_TRUE(m.sent);
      ++sent;
    }
  EXPECT_EQ(sent, 2u);
  Window(5, 5, 40, 45);
  EXPECT_EQ(Messages(4526, 4364), 3u);
}

TEST_F(SelectTest, AReleaseShowsTheWaitCursorAndPutsTheOldOneBack) {
  Line(10, 10, 30, 10);
  Begin();
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  SetCursor(arrow);
  host->Point(20, 10, 1);
  qv::win::ClearRecorded();
  host->Point(20, 10, 0);
  const std::vector<HCURSOR>& set = qv::win::RecordedCursors();
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set[0], LoadCursor(nullptr, IDC_WAIT));
  EXPECT_EQ(set[1], arrow);
}

TEST_F(SelectTest, SelectionChangesOpenNoUndoRecord) {
  Line(10, 10, 30, 10);
  Begin();
  Click(20, 10);
  Window(0, 0, 40, 40);
  host->Cancel();
  char title[64] = "?";
  EXPECT_EQ(UndoEngineUndoPrompt(host->drawing, title, sizeof title), 0);
  EXPECT_EQ(UndoEngineUndo(host->drawing), 0);
}

TEST_F(SelectTest, FailedAllocationsAnswerNotReady) {
  Line(10, 10, 30, 10);
  Begin();
  const int64_t live = MODLXTestLiveBlocks();
  MODLXTestFailAllocation(2);  // the window graphic (the host's point first)
  EXPECT_EQ(host->Point(50, 50, 1), 0x4000);
  MODLXTestFailAllocation(0);
  EXPECT_EQ(Call0("EDDgetpromptID"), 400);
  EXPECT_EQ(MODLXTestLiveBlocks(), live);
  Click(20, 10);
  MODLXTestFailAllocation(2);  // the drag's scratch vertex (the host's point first)
  EXPECT_EQ(host->Drag(22, 12, 0), 0x4000);
  MODLXTestFailAllocation(0);
  EXPECT_EQ(host->Drag(22, 12, 0) & 0x4000, 0);
}

TEST_F(SelectTest, DestroyingTheToolDeselectsEverything) {
  TwoSelected();
  host->End();
  EXPECT_TRUE(Selected().empty());
}

}  // namespace
}  // namespace tooltest
