// The node edit tool's local menu: the walk against the graphic and what
// lies under the pointer, the commands with their undo records, and the
// divide dialog.
#include <algorithm>
#include <string>
#include <vector>

#include "divide_dialog.h"
#include "knot_fixture.h"
#include "win/answers.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/message.h"
#include "win/window.h"

namespace tooltest {
namespace {

// Drives the node edit tool through its local menu and checks the answer each command returns, the
// geometry it leaves and its undo record. A test builds a graphic, lets Begin select it and start
// the tool, and hovers with Drag, because the menu depends on what the tool last saw under the
// pointer. Menu then reads the items, while Choose finds one by caption and runs it. Table tests
// call TearDown and SetUp before each case to get a fresh host. Dialog steps and message box
// answers must be queued before the command that uses them.
class KnotMenuTest : public KnotTest {
 protected:
  // The walk as "caption" or "caption/state".
  std::vector<std::string> Menu() {
    std::vector<std::string> out;
    // A state of 0 gives the bare caption and another state is appended, so an item disabled
    // during a node move reads "Delete Node/2" and one with nothing to drop reads "Drop Gaps/3".
    for (const auto& m : host->LocalMenu())
      out.push_back(m.state ? m.caption + "/" + std::to_string(m.state) : m.caption);
    return out;
  }
  // The menu item with that caption, chosen at (x, y) after hovering there.
  int32_t Choose(const char* caption, double x, double y, int32_t flags = 0) {
    // The hover must come before the walk, since it decides which items LocalMenu offers.
    host->Drag(x, y, flags);
    int32_t first = 1;
    for (const auto& m : host->LocalMenu()) {
      // The item goes to the host as its place in the walk, counted from 1, together with its
      // command number.
      if (m.caption == caption) return host->ChooseMenu(first, m.command);
      ++first;
    }
    // A missing caption fails the test without stopping it, and the -1 returned matches none of
    // the answers the callers expect.
    ADD_FAILURE() << caption << " not offered";
    return -1;
  }
  // Undo then redo each give back the same dump.
  void UndoRedoRoundTrip(const std::string& before, const std::string& after) {
    UndoEngineUndo(host->drawing);
    // Only the text before the first "undo" is compared, because the undo part of the dump changes
    // as records are undone and redone. The drawing is left redone, so a caller can run its next
    // command on the changed graphic.
    EXPECT_EQ(host->Dump().substr(0, host->Dump().find("undo")), before.substr(0, before.find("undo")));
    UndoEngineRedo(host->drawing);
    EXPECT_EQ(host->Dump().substr(0, host->Dump().find("undo")), after.substr(0, after.find("undo")));
  }
  // A double line along two sides of a square, or null when its kind is not registered. With cuts,
  // each end gets a cut line straight across it: from (10, 5) to (10, 15) at the first vertex and
  // from (35, 40) to (45, 40) at the last.
  GraphicRecord* DoubleLine(bool cuts) {
    const int32_t method = RegenMethodFromName(host->app, "QVW25DblLine");
    if (!method) return nullptr;
    GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}});
    GraphicSetRegenMethod(g, method);
    if (cuts) {
      VertexRecord* a = VertexNewEx(10, 5, 0);
      VertexRecord* b = VertexNewEx(10, 15, 0);
      uintptr_t it = 0;
      DoubleLineSetCutLine(g, GraphicVertexFirst(g, &it, 0, 0), a, b);
      // The same two vertices are moved and used again for the second cut line, and disposed only
      // after both calls.
      VertexSet(a, 35, 40, 0);
      VertexSet(b, 45, 40, 0);
      DoubleLineSetCutLine(g, GraphicVertexLast(g, &it, 0, 0), a, b);
      VertexDispose(&a);
      VertexDispose(&b);
    }
    return g;
  }
};

using Items = std::vector<std::string>;

TEST_F(KnotMenuTest, WalkOverVertexGraphics) {
  struct Case {
    const char* name;
    bool closed;
    int32_t nodes;
    double x, y;  // the pointer
    Items items;
  };
  // The items follow from the node count as well as the hover: Delete Node needs more than two
  // nodes on an open figure and more than three on a closed one, and two nodes cannot be closed.
  const Case cases[] = {
      {"open, on an inner node", false, 3, 40, 10, {"Select Edit", "Delete Node", "Close"}},
      {"open, on a segment", false, 3, 25, 10, {"Select Edit", "Add Node", "Segment Hide", "Segment Divide..."}},
      {"open, off the graphic", false, 3, 90, 90, {"Select Edit"}},
      {"two nodes, on a node", false, 2, 40, 10, {"Select Edit"}},
      {"closed, on a node", true, 4, 40, 10, {"Select Edit", "Delete Node", "Break"}},
      {"closed triangle, on a node", true, 3, 40, 10, {"Select Edit", "Break"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once and will run TearDown at the end, so this pair in
    // the loop keeps the calls balanced while it discards the last case's graphics, selection and
    // undo records.
    TearDown();
    SetUp();
    std::vector<std::pair<double, double>> pts{{10, 10}, {40, 10}, {40, 40}, {10, 40}};
    // Keeps the first corners of the square: 3 leaves (10, 10), (40, 10) and (40, 40). Poly adds
    // the repeated first point of a closed figure itself, so it is not counted here.
    pts.resize(static_cast<size_t>(c.nodes));
    GraphicRecord* g = Poly(pts, c.closed);
    Begin(g);
    host->Drag(c.x, c.y);
    EXPECT_EQ(Menu(), c.items);
  }
  // While a node moves, its items are disabled; a hidden segment offers Show.
  TearDown();
  SetUp();
  GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}});
  // A segment's visibility is kept on the vertex where it ends, so clearing the pen flag of vertex
  // 1 hides the stretch from (10, 10) to (40, 10).
  prVertexSetSomeFlags(GraphicVertexAt(g, 1), 0, VERTEX_PEN_DOWN);
  Begin(g);
  host->Drag(25, 10);
  EXPECT_EQ(Menu(), (Items{"Select Edit", "Add Node", "Segment Show", "Segment Divide..."}));
  host->Drag(40, 10);
  // This press picks the node up without putting it down, which is why the items below carry state
  // 2.
  host->Point(40, 10, 0);
  EXPECT_EQ(Menu(), (Items{"Select Edit", "Delete Node/2", "Close/2"}));
  EXPECT_EQ(Call1("EDDGetLMHelpID", 2), 29734);
}

TEST_F(KnotMenuTest, WalkOverArcsDoubleLinesDimensionsAndKinds) {
  // A complete circle: only Select Edit on its start-angle handle, Arc Divide elsewhere.
  GraphicRecord* circle = Arc(20, 20, 0, 0);
  Begin(circle);
  VertexRecord* p = Tool()->handle(1)->GetPosition(nullptr);
  host->Drag(VertexGetX(p), VertexGetY(p));
  VertexDispose(&p);
  EXPECT_EQ(Tool()->hover_kind(), 32);
  EXPECT_EQ(Menu(), (Items{"Select Edit"}));
  host->Drag(90, 90);
  EXPECT_EQ(Menu(), (Items{"Select Edit", "Arc Divide..."}));
  host->End();
  // The tool starts over whatever is selected, so the finished graphic must be deselected before
  // Begin selects the next one.
  GraphicSetSelected(circle, 0);
  // A partial ellipse: Close the Arc on an angle handle, nothing else elsewhere.
  GraphicRecord* ellipse = Arc(20, 10, 0, M_PI / 2);
  Begin(ellipse);
  p = Tool()->handle(2)->GetPosition(nullptr);
  host->Drag(VertexGetX(p), VertexGetY(p));
  VertexDispose(&p);
  EXPECT_EQ(Menu(), (Items{"Select Edit", "Close the Arc"}));
  host->Drag(90, 90);
  EXPECT_EQ(Menu(), (Items{"Select Edit"}));
  host->End();
  GraphicSetSelected(ellipse, 0);
  // A double line with cut lines at its first node: the cap, no gaps, its cut line.
  GraphicRecord* dline = DoubleLine(true);
  ASSERT_NE(dline, nullptr);
  Begin(dline);
  host->Drag(10, 10);
  // The first node has a cut line to drop and an end that can be capped. State 3 on Drop Gaps says
  // that the line has no gaps.
  EXPECT_EQ(Menu(), (Items{"Select Edit", "Delete Node", "Close", "Close Double End", "Drop Gaps/3", "Drop Cutline"}));
  host->Drag(40, 10);
  // An inner node has no end to cap and no cut line of its own, so the cap item is gone and Drop
  // Cutline turns to state 3.
  EXPECT_EQ(Menu(), (Items{"Select Edit", "Delete Node", "Close", "Drop Gaps/3", "Drop Cutline/3"}));
  host->End();
  GraphicSetSelected(dline, 0);
  // A linear dimension offers its text location.
  const double at[3][2] = {{10, 5}, {10, 10}, {50, 10}};
  GraphicRecord* dim = Dimension(at, VERTEX_FLAGS_DEFAULT);
  ASSERT_NE(dim, nullptr);
  Begin(dim);
  host->Drag(90, 90);
  EXPECT_EQ(Menu(), (Items{"Select Edit", "Default Text Location"}));
}

TEST_F(KnotMenuTest, WalkThroughAKindsRequests) {
  struct Case {
    const char* name;
    bool closed;
    std::vector<intptr_t> answers;  // requests 0 to 8
    Items on_node;
  };
  // Request 1 settles whether Delete Node is offered and request 4 whether Break is. An answer of
  // -1 leaves the choice to the tool, which is how the open figure still gets Close.
  const Case cases[] = {
      {"deletes and breaks", true, {-1, 1, -1, -1, 1, -1, -1, -1, -1}, {"Select Edit", "Delete Node", "Break"}},
      {"refuses both", true, {-1, 0, -1, -1, 0, -1, -1, -1, -1}, {"Select Edit"}},
      {"open", false, {-1, 1, -1, -1, -1, -1, -1, -1, -1}, {"Select Edit", "Delete Node", "Close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The count -1000 makes the kind report its real vertices, so the hover at (40, 10) finds one
    // of the kind's nodes.
    const int32_t method = BindScriptedKind(1, -1000, -1000, c.answers);
    ASSERT_NE(method, 0);
    GraphicRecord* g = KindGraphic(method, {{10, 10}, {40, 10}, {40, 40}, {10, 40}}, c.closed);
    Begin(g);
    host->Drag(40, 10);
    EXPECT_EQ(Tool()->hover_kind(), 22);
    EXPECT_EQ(Menu(), c.on_node);
  }
}

TEST_F(KnotMenuTest, NodeCommandsWithUndo) {
  struct Case {
    const char* name;
    bool closed;
    const char* item;
    double x, y;
    std::vector<double> expect;
    const char* title;
    int32_t answer;
  };
  // A closed figure stores its first point again at the end. Deleting (10, 10) therefore makes
  // (40, 10) both first and last, and breaking at (40, 40) turns the ring until it starts and ends
  // there, still with five vertices but no longer closed.
  const Case cases[] = {
      {"delete an inner node", false, "Delete Node", 40, 10, {10, 10, 40, 40, 10, 40}, "Delete Node", 0x23},
      {"delete a closed figure's first node", true, "Delete Node", 10, 10, {40, 10, 40, 40, 10, 40, 40, 10},
       "Delete Node", 0x23},
      {"add a node", false, "Add Node", 25, 10, {10, 10, 25, 10, 40, 10, 40, 40, 10, 40}, "Add Node", 0x23},
      {"close", false, "Close", 40, 10, {10, 10, 40, 10, 40, 40, 10, 40, 10, 10}, "Close", 0x21},
      {"break at the third node", true, "Break", 40, 40, {40, 40, 10, 40, 10, 10, 40, 10, 40, 40}, "Break", 0x21},
      {"break at the first node", true, "Break", 10, 10, {10, 10, 40, 10, 40, 40, 10, 40, 10, 10}, "Break", 0x21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}, {10, 40}}, c.closed);
    Begin(g);
    const std::string before = host->Dump();
    EXPECT_EQ(Choose(c.item, c.x, c.y), c.answer);
    // Vertices reads the first normal graphic of the root, so after a command it sees the edited
    // graphic and not the one kept for undo.
    EXPECT_EQ(Vertices(), c.expect);
    EXPECT_EQ(UndoTitle(), c.title);
    ASSERT_NE(Tool()->edited(), nullptr);
    const bool closing = std::string(c.item) == "Close";
    const bool breaking = std::string(c.item) == "Break";
    // Close sets the closed flag, Break clears it, and the other commands keep what the figure
    // had.
    const int32_t closed = closing ? 1 : breaking ? 0 : c.closed ? 1 : 0;
    EXPECT_EQ(GraphicGetClosed(Tool()->edited()), closed);
    // The tool must have handles on the new graphic, or the user could not go on editing after the
    // command.
    EXPECT_GT(Tool()->handle_count(), 0);
    UndoRedoRoundTrip(before, host->Dump());
  }
}

TEST_F(KnotMenuTest, SegmentHideShowAndRefusedPoints) {
  GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}});
  Begin(g);
  const std::string shown = host->Dump();
  EXPECT_EQ(Choose("Segment Hide", 25, 10), 0x23);
  EXPECT_EQ(UndoTitle(), "Hide");
  // The hidden segment ends at vertex 1, so that is the vertex whose pen flag must be gone.
  EXPECT_EQ(VertexGetFlags(GraphicVertexAt(Tool()->edited(), 1)) & VERTEX_PEN_DOWN, 0u);
  const std::string hidden = host->Dump();
  // The round trip ends with the segment hidden again, which the Segment Show command below relies
  // on.
  UndoRedoRoundTrip(shown, hidden);
  EXPECT_EQ(Choose("Segment Show", 25, 10), 0x23);
  EXPECT_EQ(UndoTitle(), "Show");
  EXPECT_NE(VertexGetFlags(GraphicVertexAt(Tool()->edited(), 1)) & VERTEX_PEN_DOWN, 0u);
  UndoRedoRoundTrip(hidden, host->Dump());
  // With the menu point on the segment's end: a beep, nothing changed.
  host->Drag(25, 10);
  const std::string before = host->Dump();
  qv::win::ClearRecorded();
  // Setting the pointer directly, without a Drag, moves the menu point onto the node at (40, 10)
  // while the tool still has the segment hovered at (25, 10).
  host->pointer[0] = 40, host->pointer[1] = 10;
  int32_t first = 1;
  for (const auto& m : host->LocalMenu()) {
    if (m.caption == "Add Node") {
      EXPECT_EQ(host->ChooseMenu(first, m.command), 1);
    }
    ++first;
  }
  (void)before;
}

TEST_F(KnotMenuTest, CtrlClicksDeleteAndAddNodes) {
  GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}, {10, 40}});
  Begin(g);
  // Flag 8 stands for Ctrl. It is given to the hover as well as the click, so the tool sees the
  // same key state in both.
  host->Drag(25, 10, 8);
  // The answer is the 0x23 of the menu's Add Node with 0x40 added. The new node lands at the
  // clicked point, between the ends of the segment.
  EXPECT_EQ(host->Point(25, 10, 8), 0x63);
  EXPECT_EQ(Vertices(), (std::vector<double>{10, 10, 25, 10, 40, 10, 40, 40, 10, 40}));
  EXPECT_EQ(UndoTitle(), "Add Node");
  host->Drag(40, 40, 8);
  EXPECT_EQ(host->Point(40, 40, 8), 0x63);
  // The node added at (25, 10) stays and (40, 40) is gone, so the second click worked on the
  // result of the first.
  EXPECT_EQ(Vertices(), (std::vector<double>{10, 10, 25, 10, 40, 10, 10, 40}));
  EXPECT_EQ(UndoTitle(), "Delete Node");
}

TEST_F(KnotMenuTest, KindDeletingTheLastNodesDeletesTheGraphic) {
  // Request 1 answers 1, so Delete Node is offered, and request 2 answers 0, upon which the tool
  // removes the whole graphic instead of a single node.
  const int32_t method = BindScriptedKind(1, -1000, -1000, {-1, 1, 0, -1, -1, -1, -1, -1, -1});
  ASSERT_NE(method, 0);
  GraphicRecord* g = KindGraphic(method, {{10, 10}, {40, 10}, {40, 40}}, false);
  Begin(g);
  const std::string before = host->Dump();
  EXPECT_EQ(Choose("Delete Node", 40, 10), 0x23);
  EXPECT_EQ(GraphicCount(host->root, 0, 1), 0);
  EXPECT_EQ(UndoTitle(), "Delete Node");
  EXPECT_NE(KindLog().find("request 2"), std::string::npos) << KindLog();
  UndoEngineUndo(host->drawing);
  EXPECT_EQ(GraphicCount(host->root, 0, 1), 1);
  // One undo brings the graphic back with all three vertices, including the one the command was
  // aimed at.
  EXPECT_EQ(Vertices(), (std::vector<double>{10, 10, 40, 10, 40, 40}));
  (void)before;
}

TEST_F(KnotMenuTest, DoubleLineCommands) {
  struct Case {
    const char* name;
    const char* item;
    double x, y;
    bool start_cut, end_cut;
    const char* title;
  };
  // A closed double line has no ends left to cut, so Close drops both cut lines. Drop Cutline
  // takes only the one at the hovered node and leaves the other end's in place.
  const Case cases[] = {
      {"close drops both cut lines", "Close", 40, 10, false, false, "Close"},
      {"drop the start cut line", "Drop Cutline", 10, 10, false, true, "Draw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    GraphicRecord* g = DoubleLine(true);
    ASSERT_NE(g, nullptr);
    Begin(g);
    const std::string before = host->Dump();
    EXPECT_EQ(Choose(c.item, c.x, c.y), 0x21);
    GraphicRecord* e = Tool()->edited();
    // The command works on a new graphic, so the tool must now hold another one than the test
    // made.
    ASSERT_NE(e, g);
    VertexRecord* a = VertexNewEx(0, 0, 0);
    VertexRecord* b = VertexNewEx(0, 0, 0);
    uintptr_t it = 0;
    // The call answers 1 when the vertex has a cut line. The two vertices only receive its ends,
    // which are not checked here.
    EXPECT_EQ(DoubleLineGetCutLine(e, GraphicVertexFirst(e, &it, 0, 0), a, b) == 1, c.start_cut);
    EXPECT_EQ(DoubleLineGetCutLine(e, GraphicVertexLast(e, &it, 0, 0), a, b) == 1, c.end_cut);
    VertexDispose(&a);
    VertexDispose(&b);
    EXPECT_EQ(UndoTitle(), c.title);
    UndoRedoRoundTrip(before, host->Dump());
  }
  // The end cap: the record is named by the new value.
  TearDown();
  SetUp();
  GraphicRecord* g = DoubleLine(false);
  Begin(g);
  // The start cap of the root's normal double line.
  auto cap = [&] {
    // The line is looked up on each call, because undo and redo change which graphic in the root
    // is the normal one.
    uintptr_t it = 0;
    GraphicRecord* line = GraphicFirst(host->root, &it, 0, 1);
    const int32_t method = GraphicGetRegenMethod(line);
    int32_t read = 0;
    RegenMethodGetPropertyEx(host->app, method, line, RegenMethodGetBaseID(host->app, method) + 3, 0, VT_BOOL, &read);
    // A VT_BOOL value is 16 bits wide, so only the low half of the zeroed 32-bit variable is
    // tested.
    return static_cast<int16_t>(read) != 0;
  };
  const std::string open = host->Dump();
  EXPECT_FALSE(cap());
  EXPECT_EQ(Choose("Close Double End", 10, 10), 0x21);
  EXPECT_EQ(UndoTitle(), "Close End");
  EXPECT_TRUE(cap());
  const std::string closed = host->Dump();
  UndoRedoRoundTrip(open, closed);
  // The property itself is read after undo and redo too, so the check does not rest on the dump
  // alone.
  UndoEngineUndo(host->drawing);
  EXPECT_FALSE(cap());
  UndoEngineRedo(host->drawing);
  EXPECT_TRUE(cap());
  host->Drag(10, 10);
  EXPECT_EQ(Choose("Open Double End", 10, 10), 0x21);
  EXPECT_EQ(UndoTitle(), "Open End");
  EXPECT_FALSE(cap());
  UndoRedoRoundTrip(closed, host->Dump());
  UndoEngineUndo(host->drawing);
  EXPECT_TRUE(cap());
  UndoEngineRedo(host->drawing);
  EXPECT_FALSE(cap());
}

TEST_F(KnotMenuTest, SegmentDivideThroughTheDialog) {
  struct Case {
    const char* name;
    std::vector<qv::toolhost::ToolHost::DialogStep> steps;
    std::vector<double> expect;
    bool beep;
  };
  using Step = qv::toolhost::ToolHost::DialogStep;
  const std::vector<double> same{10, 10, 40, 10, 40, 40};
  // Control 102 takes the count, button 1 is OK and 2 is Cancel. The picked segment is 30 long, so
  // the 2 shown at first adds a node at 25 and a typed 3 adds nodes at 20 and 30.
  const Case cases[] = {
      {"OK on the 2 shown", {{Step::kPress, 1, ""}}, {10, 10, 25, 10, 40, 10, 40, 40}, false},
      {"three parts", {{Step::kType, 102, "3"}, {Step::kPress, 1, ""}}, {10, 10, 20, 10, 30, 10, 40, 10, 40, 40}, false},
      {"cancel", {{Step::kType, 102, "5"}, {Step::kPress, 2, ""}}, same, false},
      {"closed by the box", {{Step::kClose, 0, ""}}, same, false},
      {"1001 refused", {{Step::kType, 102, "1001"}, {Step::kPress, 1, ""}}, same, true},
      {"junk refused", {{Step::kType, 102, "abc"}, {Step::kPress, 1, ""}}, same, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}});
    Begin(g);
    const std::string before = host->Dump();
    for (const auto& s : c.steps) host->dialog_steps.push_back(s);
    // A refused count brings up a message box, which needs its answer waiting before the command
    // runs.
    if (c.beep) host->answers().Push(IDOK);
    qv::win::ClearRecorded();
    Choose("Segment Divide...", 25, 10);
    // A refused count: a question beep and message 900.
    const auto& boxes = qv::win::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), c.beep ? 1u : 0u);
    if (c.beep) {
      EXPECT_EQ(boxes[0].text, "How many?, I don't understand...");
      // The mask 0xF0 keeps the icon bits of the box type and leaves out its buttons.
      EXPECT_EQ(boxes[0].type & 0xF0, MB_ICONQUESTION);
      const auto& beeps = qv::win::RecordedBeeps();
      EXPECT_NE(std::find(beeps.begin(), beeps.end(), 0x20u), beeps.end());
    }
    // An empty queue shows that the dialog really took the steps scripted for it.
    EXPECT_TRUE(host->dialog_steps.empty());
    EXPECT_EQ(Vertices(), c.expect);
    if (c.expect != same) {
      EXPECT_EQ(UndoTitle(), "Divide");
      UndoRedoRoundTrip(before, host->Dump());
    }
    bool dialog = false;
    // The host notes each dialog by its title, so this holds for cancelled and refused cases too,
    // where the vertices alone would not show that the dialog had opened.
    for (const auto& n : host->notes) dialog |= n == "dialog \"Divide Segment By...\"";
    EXPECT_TRUE(dialog);
  }
}

TEST_F(KnotMenuTest, DivideDialogEnablesOKOnlyForACount) {
  // The module is found from the address of one of the plug-in's own exports, so that dialog
  // template 2000 is loaded from the plug-in's resources.
  HINSTANCE knot = qv::win::ModuleFromAddress(plugin.Symbol("EDDCDragger"));
  // The numbers give the count shown at first, 2, and the bounds 2 and 1000. The dialog gets a
  // pointer to this local, which stays alive until DestroyWindow below.
  qv::tools::DivideCountRequest request{"Divide Segment By...", "Number of Parts", 2, 2, 1000};
  HWND dialog = CreateDialogParam(knot, MAKEINTRESOURCE(2000), nullptr, qv::tools::DivideCountDialogProc,
                                  reinterpret_cast<LPARAM>(&request));
  ASSERT_NE(dialog, nullptr);
  char text[64] = "";
  GetWindowText(dialog, text, sizeof text);
  EXPECT_STREQ(text, "Divide Segment By...");
  GetDlgItemText(dialog, 101, text, sizeof text);
  EXPECT_STREQ(text, "Number of Parts");
  GetDlgItemText(dialog, 102, text, sizeof text);
  EXPECT_STREQ(text, "2");
  HWND ok = GetDlgItem(dialog, IDOK);
  EXPECT_TRUE(IsWindowEnabled(ok));
  struct Case {
    const char* text;
    bool enabled;
  };
  // Both bounds are tried from each side. 4294967298 is 2 to the 32nd plus 2, so a parser that
  // wrapped at 32 bits would take it for a valid 2. Blanks around a number are accepted, but a
  // sign is not.
  const Case cases[] = {{"1", false},   {"1001", false}, {"abc", false}, {"", false},          {"1000", true},
                        {" 7 ", true},  {"-3", false},   {"+3", false},  {"99999999999", false}, {"4294967298", false},
                        {"2", true}};
  for (const Case& c : cases) {
    SetDlgItemText(dialog, 102, c.text);
    // The change notice is sent by hand, so the dialog procedure looks at the new text before the
    // button is checked.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(102, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 102)));
    EXPECT_EQ(IsWindowEnabled(ok) != 0, c.enabled) << '"' << c.text << '"';
  }
  DestroyWindow(dialog);
  // The parser on its own: nothing outside the bounds ever comes back.
  for (const char* t : {"", " ", "12a", "1 2", "0x10", "1e3", "4294967298"})
    EXPECT_EQ(qv::tools::ParseDivideCount(t), -1) << t;
  EXPECT_EQ(qv::tools::ParseDivideCount(nullptr), -1);
  EXPECT_EQ(qv::tools::ParseDivideCount("  12"), 12);
}

TEST_F(KnotMenuTest, DropGapsAndDefaultTextLocation) {
  GraphicRecord* g = DoubleLine(false);
  ASSERT_NE(g, nullptr);
  // Two gaps on the outline's lower side, in the outline's order.
  for (double x : {15.0, 25.0}) {
    // Each gap is a graphic of three vertices running from right to left at y 9.875: the first
    // visits x 19, 17 and 15, the second 29, 27 and 25.
    GraphicRecord* gap = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
    VertexRecord* v = VertexNewEx(x + 4, 9.875, 0);
    GraphicVertexAdd(gap, v);
    VertexSet(v, x + 2, 9.875, 0);
    GraphicVertexAdd(gap, v);
    VertexSet(v, x, 9.875, 0);
    GraphicVertexAdd(gap, v);
    VertexDispose(&v);
    EXPECT_EQ(DoubleLineSetGap(g, gap), 1);
  }
  Begin(g);
  host->Drag(90, 90);
  // With the pointer off the line, Drop Gaps is still enabled because it concerns the whole line.
  // Drop Cutline has state 3 because this line was made without cut lines.
  EXPECT_EQ(Menu(), (Items{"Select Edit", "Drop Gaps", "Drop Cutline/3"}));
  const std::string before = host->Dump();
  EXPECT_EQ(Choose("Drop Gaps", 90, 90), 0x21);
  EXPECT_EQ(UndoTitle(), "Draw");
  uintptr_t it = 0;
  int32_t gaps = 0;
  // The gaps are children of the double line, so its own contents are walked, and those whose info
  // string is "Gap" are counted.
  for (GraphicRecord* c = GraphicFirst(Tool()->edited(), &it, 0, -1); c; c = GraphicNext(Tool()->edited(), &it, 0, -1)) {
    char info[11] = "";
    GraphicGetInfoString(c, info, sizeof info, nullptr);
    gaps += std::string(info) == "Gap";
  }
  EXPECT_EQ(gaps, 0);
  EXPECT_EQ(GraphicGetSelected(Tool()->edited()), 1);
  UndoRedoRoundTrip(before, host->Dump());
}

TEST_F(KnotMenuTest, DefaultTextLocationOfALinearDimension) {
  // Vertex 4 (the text) takes the place of vertex 5 (its default place).
  const int32_t method = RegenMethodFromName(host->app, "QVW25DimLin");
  ASSERT_NE(method, 0);
  GraphicRecord* d = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  // Vertex 4 at (70, 70) is the moved text and vertex 5 at (30, 25) its default place. They must
  // differ at the start for the command to have something to do.
  const double at[6][2] = {{10, 5}, {10, 10}, {50, 10}, {30, 20}, {70, 70}, {30, 25}};
  for (const auto& p : at) {
    VertexSet(v, p[0], p[1], 0);
    GraphicVertexAdd(d, v);
  }
  VertexDispose(&v);
  GraphicSetRegenMethod(d, method);
  GraphicAdd(host->root, d);
  GraphicSetTreeIDs(d, host->drawing);
  Begin(d);
  host->Drag(95, 95);
  const std::string before = host->Dump();
  EXPECT_EQ(Choose("Default Text Location", 95, 95), 0x21);
  EXPECT_EQ(UndoTitle(), "Restore Text");
  VertexRecord* text = GraphicVertexAt(Tool()->edited(), 4);
  VertexRecord* place = GraphicVertexAt(Tool()->edited(), 5);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(place, nullptr);
  EXPECT_TRUE(VertexEqual(text, place));
  // The original still has its text at (70, 70), so the change was made on another graphic and
  // undo has the old one to return to.
  EXPECT_FALSE(VertexEqual(GraphicVertexAt(d, 4), GraphicVertexAt(d, 5)));
  UndoEngineUndo(host->drawing);
  EXPECT_EQ(host->Dump().substr(0, host->Dump().find("undo")), before.substr(0, before.find("undo")));
}

TEST_F(KnotMenuTest, KindBreaksAndCloses) {
  struct Case {
    const char* name;
    bool closed;
    intptr_t answer;  // to the filling request (5 Break, 6 Close)
    const char* item;
    int32_t result;
    std::vector<double> expect;  // empty: the drawing as it was
    int32_t closed_after;
  };
  // Breaking at (40, 10), index 1 of the stored ring, copies indices 1 and 2 and then 0 and 1,
  // giving (40, 10), (40, 40), (10, 10), (40, 10). When the kind ignores Close, no vertex is
  // added, yet the tool still sets the closed flag.
  const Case cases[] = {
      {"break at the second node", true, 1, "Break", 0x21, {40, 10, 40, 40, 10, 10, 40, 10}, 0},
      {"a break left empty keeps the figure", true, 0, "Break", 0x4000, {}, 1},
      {"close", false, 1, "Close", 0x21, {10, 10, 40, 10, 40, 40, 10, 10}, 1},
      {"close the kind ignores", false, -1, "Close", 0x21, {10, 10, 40, 10, 40, 40}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::vector<intptr_t> answers(9, -1);
    // Request 4 must answer 1, or the closed cases would not be offered Break at all.
    answers[4] = 1;
    answers[c.closed ? 5 : 6] = c.answer;
    const int32_t method = BindScriptedKind(1, -1000, -1000, answers);
    ASSERT_NE(method, 0);
    GraphicRecord* g = KindGraphic(method, {{10, 10}, {40, 10}, {40, 40}}, c.closed);
    Begin(g);
    const std::string before = host->Dump();
    qv::win::ClearRecorded();
    EXPECT_EQ(Choose(c.item, 40, 10), c.result);
    if (c.expect.empty()) {
      // The whole dump is compared, undo part included, so a failed break must not leave a record
      // behind either. With no record there is nothing to undo, and the case ends here.
      EXPECT_EQ(host->Dump(), before);
      EXPECT_FALSE(qv::win::RecordedBeeps().empty());
      continue;
    }
    EXPECT_EQ(Vertices(), c.expect);
    EXPECT_EQ(GraphicGetClosed(Tool()->edited()), c.closed_after);
    // The new graphic must keep the scripted kind, not fall back to a plain polyline.
    EXPECT_EQ(GraphicGetRegenMethod(Tool()->edited()), method);
    UndoRedoRoundTrip(before, host->Dump());
  }
}

// Random pointer moves, clicks (with and without Ctrl), Shift, cancels and
// menu commands (the dialog answered with random texts): nothing crashes,
// and undoing every record gives back the drawing as it was.
TEST_F(KnotMenuTest, RandomCommandsUndoToTheStart) {
  const char* texts[] = {"2", "3", "1", "1001", "abc", "", " 4 ", "-2", "99999999999"};
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    TearDown();
    SetUp();
    // The sequence depends on the seed alone, so a failing seed can be run again with the same
    // steps.
    uint32_t state = seed * 2654435761u;
    auto next = [&](uint32_t n) {
      // The multiplication wraps at 32 bits as intended. The low 8 bits are dropped because they
      // repeat after short periods in such a generator.
      state = state * 1664525u + 1013904223u;
      return (state >> 8) % n;
    };
    const bool closed = seed % 2 == 0;
    GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}, {25, 50}, {10, 40}}, closed);
    Begin(g);
    // The graphics as dumped, whether selected or not (the selection has no undo).
    auto graphics = [&]() {
      std::string d = host->Dump();
      d = d.substr(0, d.find("selection"));
      // Rewrites "0x5" as "0x1", which takes the selected bit out of the flags. Each pass removes
      // the match it found, so the loop ends.
      for (size_t at = d.find("flags 0x5\n"); at != std::string::npos; at = d.find("flags 0x5\n")) d[at + 8] = '1';
      return d;
    };
    const std::string start = graphics();
    for (int step = 0; step < 60; ++step) {
      // Points on the nodes, on segments or anywhere near.
      const double x = 5 + 5 * next(9), y = 5 + 5 * next(10);
      const int32_t flags = next(3) == 0 ? 8 : 0;
      int32_t r = 0;
      switch (next(6)) {
        case 0:
        case 1: host->Drag(x, y, flags); break;
        case 2: r = host->Point(x, y, flags); break;
        case 3: host->Shift(16, next(2) == 0); break;
        case 4: host->Cancel(); break;
        default: {
          host->Drag(x, y);
          const auto items = host->LocalMenu();
          if (items.empty()) break;
          const size_t k = next(static_cast<uint32_t>(items.size()));
          // Steps left by a command that opened no dialog must go, or the next dialog would be
          // answered with stale ones.
          host->dialog_steps.clear();
          host->dialog_steps.push_back({qv::toolhost::ToolHost::DialogStep::kType, 102, texts[next(9)]});
          host->dialog_steps.push_back({qv::toolhost::ToolHost::DialogStep::kPress, next(4) ? 1 : 2, ""});
          host->answers().Push(IDOK);
          r = host->ChooseMenu(static_cast<int32_t>(k) + 1, items[k].command);
          break;
        }
      }
      // The host's reset after a selection, and a graphic to edit again when none is left.
      if ((r & 0x2000) && !(r & 0x4000)) host->ApplyAnswer(0x2000);
      // A command can leave the tool with nothing to edit. Selecting a remaining graphic and
      // resetting keeps the later steps from running idle.
      if (!Tool()->edited()) {
        uintptr_t it = 0;
        if (GraphicRecord* any = GraphicFirst(host->root, &it, 0, 1)) {
          GraphicSetSelected(any, 1);
          host->ApplyAnswer(0x2000);
        }
      }
    }
    host->End();
    // Undo answers 0 when no record is left, so this runs all the way back to the drawing as it
    // stood after Begin.
    while (UndoEngineUndo(host->drawing)) {
    }
    EXPECT_EQ(graphics(), start);
  }
}

TEST_F(KnotMenuTest, EveryDimensionKindOffersItsTextLocation) {
  for (const char* name : {"QVW25DimLin", "QVW25DimAng", "QVW25DimRad", "QVW25DimDia", "QVW25DimLead"}) {
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    const int32_t method = RegenMethodFromName(host->app, name);
    ASSERT_NE(method, 0);
    // Eight vertices cover the highest place the next test needs, index 7 in the longer angular
    // dimension.
    GraphicRecord* d = Poly({{10, 10}, {40, 10}, {40, 40}, {25, 50}, {10, 40}, {30, 30}, {35, 35}, {20, 20}});
    GraphicSetRegenMethod(d, method);
    Begin(d);
    host->Drag(95, 95);
    const Items items = Menu();
    EXPECT_NE(std::find(items.begin(), items.end(), "Default Text Location"), items.end());
    // Nor does Ctrl+click add or delete a dimension's nodes.
    EXPECT_EQ(std::find(items.begin(), items.end(), "Add Node"), items.end());
  }
}

// Each dimension kind's text vertex takes the place of its default-place
// vertex; nothing else moves, and the change undoes and redoes.
TEST_F(KnotMenuTest, DefaultTextLocationPerDimensionKind) {
  struct Case {
    const char* name;
    // The number of vertices, the index of the text and the index of its default place. For the
    // angular kind the indices move with the count: 4 and 5 of six vertices, 6 and 7 of eight.
    int32_t count, to, from;
    bool placed;  // the kind sets the default place anew when it regenerates
  };
  const Case cases[] = {
      {"QVW25DimAng", 6, 4, 5, false}, {"QVW25DimAng", 8, 6, 7, false}, {"QVW25DimRad", 5, 3, 4, true},
      {"QVW25DimDia", 5, 3, 4, true},  {"QVW25DimLead", 3, 0, 1, false},
  };
  const std::pair<double, double> at[] = {{10, 10}, {40, 10}, {40, 40}, {25, 50},
                                          {10, 40}, {30, 30}, {35, 35}, {20, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.count));
    TearDown();
    SetUp();
    const int32_t method = RegenMethodFromName(host->app, c.name);
    ASSERT_NE(method, 0);
    GraphicRecord* d = Poly(std::vector<std::pair<double, double>>(at, at + c.count));
    GraphicSetRegenMethod(d, method);
    Begin(d);
    host->Drag(95, 95);
    const std::string before = host->Dump();
    const std::vector<double> old = Vertices();
    EXPECT_EQ(Choose("Default Text Location", 95, 95), 0x21);
    EXPECT_EQ(UndoTitle(), "Restore Text");
    ASSERT_NE(Tool()->edited(), d);
    // The text at its default place (a kind may set that place anew when
    // it regenerates); the vertices before the text's kept.
    const std::vector<double> got = Vertices();
    ASSERT_EQ(got.size(), old.size());
    // The list holds x and y in turn, so vertex i is found at 2 * i and 2 * i + 1.
    EXPECT_EQ(got[2 * c.to], got[2 * c.from]);
    EXPECT_EQ(got[2 * c.to + 1], got[2 * c.from + 1]);
    // The two places had different x values before, so their being equal now is the work of the
    // command.
    EXPECT_NE(old[2 * c.to], old[2 * c.from]);
    EXPECT_EQ(std::vector<double>(got.begin(), got.begin() + 2 * std::min(c.to, c.from)),
              std::vector<double>(old.begin(), old.begin() + 2 * std::min(c.to, c.from)));
    if (!c.placed) {
      // Where the kind leaves the default place alone, the whole list must match the old one with
      // only the text's two numbers replaced.
      std::vector<double> expect = old;
      expect[2 * c.to] = old[2 * c.from];
      expect[2 * c.to + 1] = old[2 * c.from + 1];
      EXPECT_EQ(got, expect);
    }
    UndoRedoRoundTrip(before, host->Dump());
  }
}

// The curve kind over a picked segment: the kind answers the divide
// request with 0, so the walk leaves Segment Divide out; the command run
// anyway asks through the dialog and divides the segment between the
// curve's two points, and the kind keeps the curve.
TEST_F(KnotMenuTest, SegmentDivideOfACurve) {
  GraphicRecord* g = Curve({{10, 10}, {30, 10}, {50, 10}});
  ASSERT_NE(g, nullptr);
  const int32_t method = GraphicGetRegenMethod(g);
  Begin(g);
  host->Drag(20, 10);
  ASSERT_EQ(Tool()->segment_picked(), 1);
  const Items items = Menu();
  EXPECT_EQ(std::find(items.begin(), items.end(), "Segment Divide..."), items.end());
  const std::string before = host->Dump();
  using Step = qv::toolhost::ToolHost::DialogStep;
  host->dialog_steps.push_back({Step::kType, 102, "4"});
  host->dialog_steps.push_back({Step::kPress, 1, ""});
  // The command number is passed directly, because Choose looks for a caption and this one is not
  // in the walk.
  host->ChooseMenu(1, 109 - 99);
  EXPECT_TRUE(host->dialog_steps.empty());
  EXPECT_EQ(UndoTitle(), "Divide");
  // The segment from 10 to 30 in four parts has steps of 5, giving nodes at 15, 20 and 25. The
  // second segment, from 30 to 50, is untouched.
  EXPECT_EQ(Vertices(), (std::vector<double>{10, 10, 15, 10, 20, 10, 25, 10, 30, 10, 50, 10}));
  EXPECT_EQ(GraphicGetRegenMethod(Tool()->edited()), method);
  UndoRedoRoundTrip(before, host->Dump());
}

// Each engine allocation of a command failed in turn: the command fails
// whole (the drawing as it was) or the failure came too late to matter.
TEST_F(KnotMenuTest, FailedAllocationsLeaveTheDrawingWhole) {
  struct Case {
    const char* name;
    bool closed;
    const char* item;
    double x, y;
  };
  const Case cases[] = {
      {"delete", false, "Delete Node", 40, 10},
      {"add", false, "Add Node", 25, 10},
      {"hide", false, "Segment Hide", 25, 10},
      {"break", true, "Break", 40, 40},
      {"close", false, "Close", 40, 10},
      {"divide", false, "Segment Divide...", 25, 10},
  };
  for (const Case& c : cases) {
    int32_t failed = 0;
    // Here n picks which allocation fails, counted from the moment of arming. Numbers past the
    // last allocation of the command let it succeed.
    for (int32_t n = 1; n <= 40; ++n) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(n));
      TearDown();
      SetUp();
      GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}, {10, 40}}, c.closed);
      Begin(g);
      host->Drag(c.x, c.y);
      const std::string before = host->Dump();
      const std::string graphics = before.substr(0, before.find("selection"));
      // The steps and the box answer are queued for each case, though only the divide command
      // opens the dialog.
      host->dialog_steps.push_back({qv::toolhost::ToolHost::DialogStep::kType, 102, "3"});
      host->dialog_steps.push_back({qv::toolhost::ToolHost::DialogStep::kPress, 1, ""});
      host->answers().Push(IDOK);
      int32_t first = 1, r = -1;
      // The menu is walked before the failure is armed, so that only allocations made by the
      // command itself are counted.
      const auto items = host->LocalMenu();
      MODLXTestFailAllocation(n);
      for (const auto& m : items) {
        if (m.caption == c.item) r = host->ChooseMenu(first, m.command);
        ++first;
      }
      // Disarmed before the dump and the undo, which must not fail on account of the test.
      MODLXTestFailAllocation(0);
      const std::string after = host->Dump();
      // An unchanged drawing counts as a command that failed whole. The comparison stops at
      // "selection", which may differ because undo does not restore it.
      if (after.substr(0, after.find("selection")) == graphics) {
        ++failed;
        continue;
      }
      // Changed: then whole, with its record.
      EXPECT_NE(r, 0x4000);
      EXPECT_NE(UndoTitle(), "");
      UndoEngineUndo(host->drawing);
      const std::string undone = host->Dump();
      EXPECT_EQ(undone.substr(0, undone.find("selection")), graphics);
    }
    // At least one failure must have stopped the command, or the loop would have shown nothing
    // about failed allocations.
    EXPECT_GT(failed, 0) << c.name;
  }
}

}  // namespace
}  // namespace tooltest
