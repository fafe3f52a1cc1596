// The node edit tool (KNOTTOOLS40) through the tool host: its table, the
// handle sets of the graphics it edits, moving nodes with undo, cancel,
// picking other graphics, hover, the simple answers, a failed copy and the
// Select tool's hand-over.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "knot_fixture.h"

namespace tooltest {
namespace {

// The editing tests build graphics with fixture helpers, start the tool with Begin, feed it
// clicks, drags and keys through the host, then compare the numeric answers, the state behind
// Tool() and the vertices in the drawing. A move takes two clicks: the first on a handle picks it
// up, the second puts a changed copy in place of the graphic. After that second click the original
// pointer no longer names the edited graphic, so tests ask Tool()->edited() again. Tests that need
// a clean drawing for each table row swap the host with TearDown and SetUp inside the loop.
TEST_F(KnotTest, ToolTableAndFactory) {
  using Register = int32_t (*)(ToolRegistration**, int32_t*);
  int32_t flag = 7;
  EXPECT_EQ(Fn<Register>("ETRegisterTools")(nullptr, &flag), 1);
  EXPECT_EQ(flag, 7);  // nothing written without a table
  ASSERT_EQ(plugin.tools.size(), 1u);
  const auto& t = plugin.tools[0];
  EXPECT_EQ(t.menu_path, "NodeEdit");
  EXPECT_EQ(t.caption, "Node Edit");
  EXPECT_EQ(t.status, "Select and node-edit");
  EXPECT_EQ(t.tooltip, "Reshape");
  EXPECT_EQ(t.help_id, 29489);
  EXPECT_EQ(t.own_objects, 0);
  EXPECT_EQ(t.flags, 0);
  EXPECT_EQ(Fn<int32_t (*)()>("EDDGetDraggersCount")(), 1);
  EXPECT_EQ(Fn<int32_t (*)()>("EDDGetTBResourceLength")(), 0);
  // The first byte is a marker: with a resource length of 0 the call must answer 0 and leave this
  // 1 standing.
  char buffer[32] = {1};
  EXPECT_EQ(Fn<int32_t (*)(void*, int32_t)>("EDDGetTBResource")(buffer, sizeof buffer), 0);
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(Fn<int32_t (*)(int32_t)>("EDDIsSelector")(0), 0);
  auto create = Fn<void* (*)(int32_t, int32_t)>("EDDCDragger");
  // The plugin has one dragger, so the ids directly above and below its own must both be refused;
  // checking both sides catches a test that only bounds one end.
  EXPECT_EQ(create(plugin.first_id, plugin.first_id + 1), nullptr);
  EXPECT_EQ(create(plugin.first_id, plugin.first_id - 1), nullptr);
}

TEST_F(KnotTest, HandleSets) {
  // One row per shape of graphic: the points, whether the ring is closed, and the number of
  // handles the tool should build from them.
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> pts;
    bool closed;
    int32_t plain;  // vertex without the node flag, -1 none
    int32_t handles;
  };
  // A closed ring stores its first point again as a closing vertex, yet four points still give
  // four handles, so the repeat gets none. Taking the node flag off vertex 2 drops the count from
  // 4 to 3.
  const Case cases[] = {
      {"open", {{10, 10}, {40, 10}, {40, 40}, {10, 40}}, false, -1, 4},
      {"closed ring", {{10, 10}, {40, 10}, {40, 40}, {10, 40}}, true, -1, 4},
      {"plain vertex", {{10, 10}, {40, 10}, {40, 40}, {10, 40}}, false, 2, 3},
      {"two nodes", {{10, 10}, {40, 10}}, false, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already called SetUp once, so each pass tears down first. The host built
    // in the last pass is left for the framework's own TearDown.
    TearDown();  // a fresh host for each case
    SetUp();
    GraphicRecord* g = Poly(c.pts, c.closed, c.plain);
    EXPECT_EQ(Begin(g), 100);
    EXPECT_EQ(Tool()->handle_count(), c.handles);
    EXPECT_EQ(Tool()->extra_count(), 0);
    EXPECT_EQ(Tool()->closed(), c.closed ? 1 : 0);
    // These graphics have no regeneration method that edits nodes itself, and their handles carry
    // number 20. The scripted kinds and the curve further down give 22 instead.
    for (int32_t i = 0; i < c.handles; ++i) {
      EXPECT_EQ(Tool()->handle(i)->GetHandleNumber(), 20);
      EXPECT_EQ(Tool()->handle(i)->colour(), 0xFF0000u);
      EXPECT_EQ(Tool()->handle(i)->shape(), 3);
    }
    // Handles follow the ring, leaving out the plain vertex.
    const auto* v = reinterpret_cast<const VertexRecord*>(Tool()->handle(c.handles - 1)->datum());
    // The last handle must sit on the last point. Without a plain vertex its index is handles - 1,
    // so 4 handles give point 3. With one vertex left out the index equals the count: 3 handles,
    // again point 3. Its x is 10 while the skipped vertex has 40, so a handle on the wrong vertex
    // shows up.
    EXPECT_EQ(VertexGetX(v), c.pts[static_cast<size_t>(c.handles) - (c.plain >= 0 ? 0 : 1)].first);
  }
}

TEST_F(KnotTest, ResetWithoutAGraphicAnswers6020) {
  // The graphic is in the drawing but is not handed to Begin, which shows that merely existing
  // there is not enough to get handles.
  Poly({{10, 10}, {40, 10}});
  EXPECT_EQ(Begin(nullptr), 0x6020);
  EXPECT_EQ(Tool()->handle_count(), 0);
}

TEST_F(KnotTest, ArcHandles) {
  // Equal radii make a circle, which gets three handles; the ellipse below has two different radii
  // and gets four, with numbers 34 and 35 for the first two.
  GraphicRecord* circle = Arc(20, 20, 0, 0);
  EXPECT_EQ(Begin(circle), 100);
  EXPECT_EQ(Tool()->handle_count(), 3);
  std::vector<int32_t> kinds;
  for (int32_t i = 0; i < Tool()->handle_count(); ++i) kinds.push_back(Tool()->handle(i)->GetHandleNumber());
  EXPECT_EQ(kinds, (std::vector<int32_t>{31, 32, 33}));
  host->End();
  // The circle has to be deselected before the next Begin, or two graphics would be selected when
  // the ellipse is taken up.
  GraphicSetSelected(circle, 0);
  // An ellipse far flatter than a millionth: its minor handle sits at the bound.
  GraphicRecord* ellipse = Arc(1000, 1e-6, 0, 0);
  EXPECT_EQ(Begin(ellipse), 100);
  ASSERT_EQ(Tool()->handle_count(), 4);
  EXPECT_EQ(Tool()->handle(0)->GetHandleNumber(), 34);
  EXPECT_EQ(Tool()->handle(1)->GetHandleNumber(), 35);
  // GetPosition hands over a vertex that the caller must dispose of, as is done below.
  VertexRecord* p = Tool()->handle(1)->GetPosition(nullptr);
  // The minor radius is 1e-6, but the handle is expected 1000 * 1e-6 = 0.001 from the centre at y
  // = 50. The tolerance of 1e-9 is fine enough to tell the two apart.
  EXPECT_NEAR(VertexGetY(p) - 50, 1000 * 1e-6, 1e-9);
  VertexDispose(&p);
  EXPECT_EQ(Tool()->handle(2)->colour(), 0x00FF00u);
  EXPECT_EQ(Tool()->handle(3)->colour(), 0x0000FFu);
}

TEST_F(KnotTest, MovingANodeReplacesTheGraphicWithUndo) {
  GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}});
  Begin(g);
  // Taken after Begin, so that selecting the graphic and starting the tool do not count as
  // differences later.
  const std::string before = host->Dump();
  // MoveNode gives back the answers of both clicks: the one that picks up the node at (40, 10) and
  // the one that drops it at (60, 20).
  auto [press, commit] = MoveNode(40, 10, 60, 20);
  EXPECT_EQ(press, 0x1040);
  EXPECT_EQ(Tool()->step(), 0);
  EXPECT_EQ(commit, 0x61);
  EXPECT_EQ(Vertices(), (std::vector<double>{10, 10, 60, 20, 40, 40}));
  EXPECT_EQ(UndoTitle(), "Move");
  EXPECT_NE(Tool()->edited(), g);  // the copy is edited from now on
  EXPECT_EQ(Tool()->handle_count(), 3);
  const std::string after = host->Dump();
  UndoEngineUndo(host->drawing);
  // Both dumps are cut where the earlier one first says "undo". After an undo the engine holds a
  // step to redo, so that part cannot match; the drawing before it must.
  EXPECT_EQ(host->Dump().substr(0, before.find("undo")), before.substr(0, before.find("undo")));
  EXPECT_EQ(Vertices(), (std::vector<double>{10, 10, 40, 10, 40, 40}));
  UndoEngineRedo(host->drawing);
  EXPECT_EQ(Vertices(), (std::vector<double>{10, 10, 60, 20, 40, 40}));
  (void)after;
}

TEST_F(KnotTest, MovesOfEndsAndClosedRings) {
  struct Case {
    const char* name;
    bool closed;
    double x, y;
    std::vector<double> expect;
  };
  // The closed row lists (0, 0) twice: moving the first node must take the closing vertex along,
  // or the ring would come apart at its seam.
  const Case cases[] = {
      {"open first node", false, 10, 10, {0, 0, 40, 10, 40, 40}},
      {"open last node", false, 40, 40, {10, 10, 40, 10, 0, 0}},
      {"closed first node", true, 10, 10, {0, 0, 40, 10, 40, 40, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();  // a fresh host for each case
    SetUp();
    GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}}, c.closed);
    Begin(g);
    host->Point(c.x, c.y, 0);
    // The working graphic holds only the neighbours that exist.
    uintptr_t it = 0;
    // Counts the working graphic's vertices between the two clicks, while the move is still open.
    int32_t n = 0;
    for (VertexRecord* v = GraphicVertexFirst(Tool()->working(), &it, 0, -1); v;
         v = GraphicVertexNext(Tool()->working(), &it, 0, -1))
      ++n;
    // An end node of an open line has one neighbour, so the working graphic holds 2 vertices. In a
    // closed ring the first node has a neighbour on either side, which makes 3.
    EXPECT_EQ(n, c.closed ? 3 : 2);
    EXPECT_EQ(host->Point(0, 0, 0), 0x61);
    EXPECT_EQ(Vertices(), c.expect);
  }
}

TEST_F(KnotTest, SecondClickAtTheSamePlaceStillRecordsAMove) {
  GraphicRecord* g = Poly({{10, 10}, {40, 10}});
  Begin(g);
  host->Point(40, 10, 0);
  // The node moves by nothing, but the second click is still answered as a commit and gets its own
  // undo step; there is no shortcut for a zero distance.
  EXPECT_EQ(host->Point(40, 10, 0), 0x61);
  EXPECT_EQ(UndoTitle(), "Move");
  // The count stays at 1 because the copy takes the place of the original instead of joining it.
  EXPECT_EQ(GraphicCount(host->root, 0, 1), 1);
}

TEST_F(KnotTest, CancelLeavesTheDrawingUnchanged) {
  GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}});
  Begin(g);
  // This dump is compared whole at the end, undo part included, since a cancelled move may not
  // leave an undo step behind.
  const std::string before = host->Dump();
  // Cancel gives the same answer with no move under way as it does below in the middle of one, so
  // the answer alone does not tell whether something was dropped.
  EXPECT_EQ(host->Cancel(), 0x6000);  // idle
  host->Point(40, 10, 0);
  host->Drag(70, 70);
  EXPECT_EQ(Call0("EDDcandragdepressed"), 1);
  EXPECT_EQ(host->Cancel(), 0x6000);
  // Both helper graphics of the move must be gone and the step back at 0, or the next click would
  // be taken for the second one of a move.
  EXPECT_EQ(Tool()->working(), nullptr);
  EXPECT_EQ(Tool()->reference(), nullptr);
  EXPECT_EQ(Tool()->step(), 0);
  EXPECT_EQ(host->Dump(), before);
  EXPECT_EQ(UndoTitle(), "");
}

TEST_F(KnotTest, ClicksOffTheHandles) {
  GraphicRecord* a = Poly({{10, 10}, {40, 10}});
  GraphicRecord* b = Poly({{10, 60}, {40, 60}, {40, 90}});
  Begin(a);
  // The same graphic, then another one: selected, 0x2040; the host's reset builds its handles.
  EXPECT_EQ(host->Point(25, 10, 0), 0x2040);
  EXPECT_EQ(GraphicGetSelected(a), 1);
  // The answer is kept because the click only changes the selection. The tool goes on with the old
  // handles until ApplyAnswer acts on this value and the host resets it.
  const int32_t r = host->Point(25, 60, 0);
  EXPECT_EQ(r, 0x2040);
  EXPECT_EQ(GraphicGetSelected(a), 0);
  EXPECT_EQ(GraphicGetSelected(b), 1);
  host->ApplyAnswer(r);
  EXPECT_EQ(Tool()->edited(), b);
  EXPECT_EQ(Tool()->handle_count(), 3);
  // Empty space deselects.
  EXPECT_EQ(host->Point(90, 10, 0), 0x6040);
  EXPECT_EQ(GraphicGetSelected(b), 0);
}

TEST_F(KnotTest, UnlimitedGraphicCountsAsEmptySpace) {
  GraphicRecord* a = Poly({{10, 10}, {40, 10}});
  // This line runs exactly through the click at (50, 50), so only its unlimited flag can keep it
  // from being picked.
  GraphicRecord* u = Poly({{0, 50}, {100, 50}});
  GraphicSetUnlimited(u, 1);
  Begin(a);
  // The answer is the one given for empty space, and as there the current graphic loses its
  // selection.
  EXPECT_EQ(host->Point(50, 50, 0), 0x6040);
  EXPECT_EQ(GraphicGetSelected(a), 0);
  EXPECT_EQ(GraphicGetSelected(u), 0);
}

TEST_F(KnotTest, HoverKindsAndCursors) {
  GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}});
  Begin(g);
  EXPECT_EQ(Call0("EDDcurrentcursor"), 1015);
  // Moving onto the node answers 0x46, and staying there answers 4. The difference, 0x42, is
  // therefore what comes with a change of hover, and the segment check below masks for those bits.
  EXPECT_EQ(host->Drag(40, 10), 0x46);  // onto a node
  EXPECT_EQ(Tool()->hover_kind(), 20);
  EXPECT_EQ(Call0("EDDcurrentcursor"), 1106);
  EXPECT_EQ(host->Drag(40, 10), 4);  // unchanged
  // With Ctrl and more than two nodes: the delete cursor.
  host->Drag(40, 10, 8);
  EXPECT_EQ(Call0("EDDcurrentcursor"), 1112);
  // Over the middle of a segment: picked, the add cursor with Ctrl.
  const int32_t r = host->Drag(25, 10, 8);
  EXPECT_EQ(r & 0x42, 0x42);
  EXPECT_EQ(Tool()->hover_kind(), 0);
  // A picked segment is not a handle, so the hover kind is 0 and this separate flag carries the
  // state. Leaving the graphic must clear it again.
  EXPECT_EQ(Tool()->segment_picked(), 1);
  EXPECT_EQ(Call0("EDDcurrentcursor"), 1111);
  // The tool asks for a filtered point while a segment is picked, although no move has begun; idle
  // with nothing picked it answers 0.
  EXPECT_EQ(Call0("EDDwantsnextpointfiltered"), 1);
  host->Drag(90, 90);
  EXPECT_EQ(Tool()->segment_picked(), 0);
  // Moving: the move cursor; Ctrl+click on a node of a two-node line changes nothing.
  host->Point(40, 10, 0);
  EXPECT_EQ(Call0("EDDcurrentcursor"), 1106);
}

TEST_F(KnotTest, SegmentCountsOnlyWhenItsSecondVertexIsANode) {
  // Vertex 2 is no node: the segment from 1 to 2 is not picked, the one from 0 to 1 is.
  GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}}, false, 2);
  Begin(g);
  // (40, 25) is the middle of the segment from vertex 1 to vertex 2. Ctrl is held, yet the cursor
  // keeps its idle value because nothing is picked.
  host->Drag(40, 25, 8);
  EXPECT_EQ(Tool()->segment_picked(), 0);
  EXPECT_EQ(Call0("EDDcurrentcursor"), 1015);
  host->Drag(25, 10, 8);
  EXPECT_EQ(Tool()->segment_picked(), 1);
}

TEST_F(KnotTest, CtrlClickKeepsTheLastNodesAndDimensions) {
  // A line keeps its two nodes, a closed triangle its three; Ctrl+click off
  // the graphic does nothing; a dimension's nodes and segments are its own.
  GraphicRecord* line = Poly({{10, 10}, {40, 10}});
  GraphicRecord* triangle = Poly({{10, 50}, {40, 50}, {40, 80}}, true);
  // Both graphics have a node at (40, y), with y = 10 for the line and 50 for the triangle. (90,
  // 30) touches neither of them.
  for (GraphicRecord* g : {line, triangle}) {
    SCOPED_TRACE(g == line ? "line" : "triangle");
    Begin(g);
    const std::string before = host->Dump();
    const double y = g == line ? 10 : 50;
    // The hover comes before the click, as with a real mouse, so the click meets the state that
    // the hover left.
    host->Drag(40, y, 8);
    EXPECT_EQ(host->Point(40, y, 8), 0x41);
    host->Drag(90, 30, 8);
    EXPECT_EQ(host->Point(90, 30, 8), 0x41);
    EXPECT_EQ(host->Dump(), before);
    host->End();
    // Deselected so that the next Begin finds only its own graphic selected.
    GraphicSetSelected(g, 0);
  }
  const double at[3][2] = {{10, 95}, {10, 90}, {50, 90}};
  GraphicRecord* d = Dimension(at, VERTEX_FLAGS_DEFAULT);
  ASSERT_NE(d, nullptr);
  Begin(d);
  const std::string before = host->Dump();
  // (30, 90) is halfway between the dimension's vertices 1 and 2, where an ordinary line would
  // accept a new node.
  host->Drag(30, 90, 8);
  EXPECT_EQ(host->Point(30, 90, 8), 0x41);
  EXPECT_EQ(host->Dump(), before);
}

TEST_F(KnotTest, SimpleAnswers) {
  GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}});
  Begin(g);
  // Each entry is asked twice, once before and once after the click that picks up a node, with the
  // expected answer for each state.
  struct Row {
    const char* name;
    int32_t idle, moving;
  };
  const Row rows[] = {
      {"EDDcancancel", 1, 1},         {"EDDcandragdepressed", 0, 1}, {"EDDcangetimmediate", 0, 0},
      {"EDDwantsnextpointfiltered", 0, 1}, {"EDDsupportsTemporaryORTHO", 0, 1}, {"EDDlevel", 2, 2},
      {"EDDgetpromptID", 400, 401},   {"EDDgetHelpID", 29489, 29490},
  };
  for (const Row& r : rows) EXPECT_EQ(Call0(r.name), r.idle) << r.name;
  EXPECT_EQ(Fn<void* (*)(void*)>("EDDgetORTHOOrigin")(host->dragger), nullptr);
  host->Point(40, 10, 0);
  for (const Row& r : rows) EXPECT_EQ(Call0(r.name), r.moving) << r.name;
  // The origin exists only during a move and lies at the picked-up node, here x = 40; while idle
  // the same call gives null.
  auto* origin = Fn<VertexRecord* (*)(void*)>("EDDgetORTHOOrigin")(host->dragger);
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(VertexGetX(origin), 40);
  // The ids run on from a fixed base: 29732 + 1 = 29733 and 29732 + 15 = 29747. Items 0 and 16 lie
  // just outside the range and give 0.
  EXPECT_EQ(Call1("EDDGetLMHelpID", 1), 29733);
  EXPECT_EQ(Call1("EDDGetLMHelpID", 15), 29747);
  EXPECT_EQ(Call1("EDDGetLMHelpID", 16), 0);
  EXPECT_EQ(Call1("EDDGetLMHelpID", 0), 0);
  EXPECT_EQ(Call1("EDDExtInquiry", 15), 0);
  // Shift and Ctrl keys are kept.
  EXPECT_EQ(host->Shift(17, true), 2);
  EXPECT_EQ(Tool()->ctrl_down(), 1);
  // A repeated key-down, as the keyboard sends while a key is held, changes nothing and so answers
  // 0. Pressing and releasing Ctrl each answer 2.
  EXPECT_EQ(host->Shift(17, true), 0);
  EXPECT_EQ(host->Shift(17, false), 2);
  // Shift is remembered like Ctrl, but pressing it answers 0 because it asks for no further
  // action.
  EXPECT_EQ(host->Shift(16, true), 0);
  EXPECT_EQ(Tool()->shift_down(), 1);
  EXPECT_EQ(host->Shift(16, false), 0);
  EXPECT_EQ(Tool()->shift_down(), 0);
}

TEST_F(KnotTest, FailedCopyAnswersC000AndChangesNothing) {
  // The n-th allocation of the second click fails: the click fails whole
  // (0xC000, the drawing as it was), or the failure came too late to matter,
  // or the host could not even make the point.
  int32_t failures = 0;
  for (int32_t n = 1; n <= 16; ++n) {
    SCOPED_TRACE(n);
    TearDown();
    SetUp();
    GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}});
    Begin(g);
    const std::string before = host->Dump();
    host->Point(40, 10, 0);
    // Armed after the first click, so the count starts with the second one and the pick-up itself
    // cannot fail.
    MODLXTestFailAllocation(n);
    const int32_t r = host->Point(60, 60, 0);
    // Disarmed at once, or the allocations of the dumps and checks below could be the ones that
    // fail.
    MODLXTestFailAllocation(0);
    if (r == 0x61 || r == 0x41) continue;
    // The 0xC000 of the failure comes together with the bit 0x40, which other click answers carry
    // as well.
    EXPECT_EQ(r, 0xC040);
    ++failures;
    EXPECT_EQ(host->Dump(), before);
    EXPECT_EQ(Tool()->step(), 0);
    EXPECT_EQ(Tool()->working(), nullptr);
  }
  // Without this the test would pass even if no allocation failure ever reached the copy, having
  // checked nothing.
  EXPECT_GT(failures, 0);
}

TEST_F(KnotTest, CurveNodesMoveThroughTheKind) {
  GraphicRecord* g = Curve({{10, 10}, {30, 40}, {50, 10}});
  ASSERT_NE(g, nullptr);
  // Remembered to show later that the edited copy keeps the method of the original; a copy that
  // lost it would no longer regenerate as a curve.
  const int32_t method = GraphicGetRegenMethod(g);
  EXPECT_EQ(Begin(g), 100);
  ASSERT_EQ(Tool()->handle_count(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Tool()->handle(i)->GetHandleNumber(), 22);
  EXPECT_EQ(host->Point(30, 40, 0), 0x1040);
  // Here the step during the move equals the number of the grabbed handle, 22, and the scripted
  // kind below shows the same.
  EXPECT_EQ(Tool()->step(), 22);
  EXPECT_EQ(host->Drag(35, 45), 1);
  EXPECT_EQ(host->Point(40, 50, 0), 0x61);
  EXPECT_EQ(Vertices(), (std::vector<double>{10, 10, 40, 50, 50, 10}));
  EXPECT_EQ(UndoTitle(), "Move");
  EXPECT_EQ(GraphicGetRegenMethod(Tool()->edited()), method);
  UndoEngineUndo(host->drawing);
  EXPECT_EQ(Vertices(), (std::vector<double>{10, 10, 30, 40, 50, 10}));
}

TEST_F(KnotTest, LinearDimensionVertexOneTakesVertexZeroAlong) {
  // Vertices 1 and 2 get handles, vertex 0 does not. Moving vertex 1 by (10, 20) must shift vertex
  // 0 by the same amount, from (10, 5) to (20, 25), while vertex 2 stays at (50, 10).
  const double at[3][2] = {{10, 5}, {10, 10}, {50, 10}};
  GraphicRecord* d = Dimension(at, VERTEX_FLAGS_DEFAULT);
  ASSERT_NE(d, nullptr);
  Begin(d);
  ASSERT_EQ(Tool()->handle_count(), 2);
  host->Point(10, 10, 0);
  EXPECT_EQ(host->Point(20, 30, 0), 0x61);
  const std::vector<double> got = Vertices();
  // There may be more vertices than the three given, so only the first six numbers are compared,
  // after making sure that they exist.
  ASSERT_GE(got.size(), 6u);
  EXPECT_EQ(std::vector<double>(got.begin(), got.begin() + 6), (std::vector<double>{20, 25, 20, 30, 50, 10}));
}

TEST_F(KnotTest, DoubleLineCutLineHandlesAndMoves) {
  const int32_t method = RegenMethodFromName(host->app, "QVW25DblLine");
  ASSERT_NE(method, 0);
  GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}});
  GraphicSetRegenMethod(g, method);
  // Puts a cut line on the first or last vertex of g. The two points belong to the test, which
  // disposes of them after the call.
  auto cut = [&](bool start, double x1, double y1, double x2, double y2) {
    VertexRecord* a = VertexNewEx(x1, y1, 0);
    VertexRecord* b = VertexNewEx(x2, y2, 0);
    uintptr_t it = 0;
    VertexRecord* end = start ? GraphicVertexFirst(g, &it, 0, 0) : GraphicVertexLast(g, &it, 0, 0);
    EXPECT_EQ(DoubleLineSetCutLine(g, end, a, b), 1);
    VertexDispose(&a);
    VertexDispose(&b);
  };
  // Each cut line is centred on its end node: (10, 5) to (10, 15) around (10, 10), and (35, 40) to
  // (45, 40) around (40, 40).
  cut(true, 10, 5, 10, 15);
  cut(false, 35, 40, 45, 40);
  EXPECT_EQ(Begin(g), 100);
  // The nodes, then four hollow cut-line handles.
  ASSERT_EQ(Tool()->handle_count(), 7);
  EXPECT_EQ(Tool()->extra_count(), 4);
  // Three nodes come first, then two ends for each of the two cut lines; extra_count covers only
  // those last four.
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(Tool()->handle(i)->GetHandleNumber(), i < 3 ? 20 : 21) << i;
    EXPECT_EQ(Tool()->handle(i)->shape(), i < 3 ? 3 : 4) << i;
  }
  // A cut line's end moves.
  EXPECT_EQ(host->Point(10, 5, 0), 0x1040);
  EXPECT_EQ(host->Point(14, 2, 0), 0x61);
  GraphicRecord* edited = Tool()->edited();
  ASSERT_NE(edited, g);
  // The getter fills vertices that the caller has made, so both must exist before the call.
  VertexRecord* p1 = VertexNewEx(0, 0, 0);
  VertexRecord* p2 = VertexNewEx(0, 0, 0);
  uintptr_t it = 0;
  ASSERT_EQ(DoubleLineGetCutLine(edited, GraphicVertexFirst(edited, &it, 0, 0), p1, p2), 1);
  // (The kind fits the other end to the line's width when it regenerates.)
  EXPECT_EQ(std::vector<double>({VertexGetX(p1), VertexGetY(p1), VertexGetX(p2)}), std::vector<double>({14, 2, 10}));
  VertexDispose(&p1);
  VertexDispose(&p2);
  EXPECT_EQ(Vertices(), (std::vector<double>{10, 10, 40, 10, 40, 40}));  // the nodes stay
}

TEST_F(KnotTest, LinkedDimensionFollowsAMovedNodeOfItsSubject) {
  GraphicRecord* line = Poly({{10, 10}, {40, 10}});
  // The dimension's vertices 1 and 2 lie exactly on the two nodes of the line, which is what lets
  // the collecting call below link them.
  const double at[3][2] = {{10, 5}, {10, 10}, {40, 10}};
  GraphicRecord* d = Dimension(at, (VERTEX_FLAGS_DEFAULT | VERTEX_HANDLE) & ~0xA0u);
  ASSERT_NE(d, nullptr);
  LinkCollectAllSubjects(host->drawing, d);
  // The flag on the line proves that the link was made; without it the rest would test a dimension
  // that has no reason to follow.
  ASSERT_TRUE(prGraphicGetFlags(line) & GRAPHIC_LINK_SUBJECT);
  Begin(line);
  host->Point(40, 10, 0);
  EXPECT_EQ(host->Point(40, 30, 0), 0x61);
  // The dimension (second in the root) has its end on the moved node.
  const std::vector<double> got = Vertices(2);
  ASSERT_GE(got.size(), 6u);
  // Numbers 4 and 5 are the x and y of vertex 2, which started at (40, 10).
  EXPECT_EQ(got[4], 40);
  EXPECT_EQ(got[5], 30);
  EXPECT_TRUE(prGraphicGetFlags(Tool()->edited()) & GRAPHIC_LINK_SUBJECT);
}

TEST_F(KnotTest, SelectToolHandsOverToNodeEditing) {
  ASSERT_NE(host->Load("PICKTOOLS40").handle, nullptr);
  GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}});
  (void)g;
  ASSERT_TRUE(host->StartSelect());
  host->UpdateWindow();
  host->Shift(17, true);
  host->Point(25, 10, 1 | 8);
  host->Point(25, 10, 8);
  // The hand-over is carried out by queued work, so the notes and the active tool are looked at
  // only after pumping.
  host->Pump();
  bool switched = false;
  // rfind with position 0 succeeds only when the note begins with the text, and one such note
  // among all of them is enough.
  for (const auto& n : host->notes) switched |= n.rfind("switched to NodeEdit (KNOTTOOLS40 0), reset 100", 0) == 0;
  EXPECT_TRUE(switched);
  // From here on Tool() is used, which makes sense only once the node edit tool is the active one.
  ASSERT_EQ(host->active.name, "KNOTTOOLS40");
  host->UpdateWindow();
  // Ctrl was held for the hand-over and is let go first, so that the clicks below make an ordinary
  // move.
  host->Shift(17, false);
  EXPECT_EQ(Tool()->handle_count(), 3);
  EXPECT_EQ(MoveNode(40, 40, 50, 50).second, 0x61);
  EXPECT_EQ(Vertices(), (std::vector<double>{10, 10, 40, 10, 50, 50}));
}

TEST_F(KnotTest, MovedAssociateLinksToTheSubjectItLandsOn) {
  GraphicRecord* line = Poly({{10, 10}, {40, 10}});
  GraphicRecord* other = Poly({{80, 50}, {90, 70}});
  const double at[3][2] = {{10, 5}, {10, 10}, {40, 10}};
  GraphicRecord* d = Dimension(at, VERTEX_FLAGS_DEFAULT);
  ASSERT_NE(d, nullptr);
  LinkCollectAllSubjects(host->drawing, d);
  ASSERT_TRUE(Linked(line, d));
  // The line is deselected so that Begin takes the dimension; the assertion on edited() makes sure
  // of it.
  GraphicSetSelected(line, 0);
  Begin(d);
  ASSERT_EQ(Tool()->edited(), d);
  // The dimension's end leaves the line for the other line's first node.
  host->Point(40, 10, 0);
  EXPECT_EQ(host->Point(80, 50, 0), 0x61);
  GraphicRecord* copy = Tool()->edited();
  ASSERT_NE(copy, d);
  // The new link belongs to the copy, so it is looked up there and not on d. After the undo d is
  // back in the drawing and must show only its old link.
  EXPECT_TRUE(Linked(other, copy));
  EXPECT_TRUE(Linked(line, copy));  // still held at (10, 10)
  EXPECT_TRUE(prGraphicGetFlags(copy) & GRAPHIC_LINK_ASSOCIATE);
  EXPECT_TRUE(prGraphicGetFlags(other) & GRAPHIC_LINK_SUBJECT);
  // Undone, the links are as they were.
  UndoEngineUndo(host->drawing);
  EXPECT_FALSE(Linked(other, d));
  EXPECT_TRUE(Linked(line, d));
}

TEST_F(KnotTest, ScriptedKindHandleSets) {
  // Stands for "let the kind give its true count". It is far from -1 because -1 is itself one of
  // the answers under test.
  constexpr intptr_t real = -1000;
  struct Case {
    const char* name;
    int32_t can;
    bool closed;
    // What the kind answers when asked for its node count the first and the second time.
    intptr_t first, second;
    int32_t reset, handles, kind;
  };
  // The handles are limited by the first count and by the vertices present: 2 then 50 gives 2, and
  // 9 for a graphic of four gives 4. A count of 0 or -1 ends in 0x6020 without handles. A kind
  // that does no node editing falls back to the ordinary handles with number 20.
  const Case cases[] = {
      {"listed by the kind", 1, false, real, real, 100, 4, 22},
      {"closed, the repeated vertex left out", 1, true, real, real, 100, 4, 22},
      {"count -1", 1, false, -1, real, 0x6020, 0, 0},
      {"count 0", 1, false, 0, real, 0x6020, 0, 0},
      {"count 0 of a closed graphic", 1, true, 0, real, 0x6020, 0, 0},
      {"a larger second count", 1, false, 2, 50, 100, 2, 22},
      {"a second count of -1", 1, false, real, -1, 0x6020, 0, 0},
      {"a first count above the vertices", 1, false, 9, real, 100, 4, 22},
      {"no node editing by the kind", 0, false, real, real, 100, 4, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();  // a fresh host for each case
    SetUp();
    const int32_t method = BindScriptedKind(c.can, c.first, c.second);
    ASSERT_NE(method, 0);
    // The last argument makes vertex 1 a control point, which the colour check below relies on.
    GraphicRecord* g = KindGraphic(method, {{10, 10}, {40, 10}, {40, 40}, {10, 40}}, c.closed, {1});
    EXPECT_EQ(Begin(g), c.reset);
    ASSERT_EQ(Tool()->handle_count(), c.handles);
    for (int32_t i = 0; i < c.handles; ++i) {
      EXPECT_EQ(Tool()->handle(i)->GetHandleNumber(), c.kind) << i;
      // A control point's handle is green where the kind lists the nodes.
      EXPECT_EQ(Tool()->handle(i)->colour(), c.kind == 22 && i == 1 ? 0x00FF00u : 0xFF0000u) << i;
      // The datum must be the graphic's own vertex, not a copy, since the tool finds the node to
      // move through it.
      EXPECT_EQ(reinterpret_cast<VertexRecord*>(Tool()->handle(i)->datum()), GraphicVertexAt(g, i)) << i;
    }
  }
}

TEST_F(KnotTest, ScriptedKindMovesTheClosedTwinAlong) {
  const int32_t method = BindScriptedKind(1, -1000, -1000);
  ASSERT_NE(method, 0);
  GraphicRecord* g = KindGraphic(method, {{10, 10}, {40, 10}, {40, 40}}, true);
  EXPECT_EQ(Begin(g), 100);
  ASSERT_EQ(Tool()->handle_count(), 3);
  // Two vertices lie at (10, 10), the first and the closing one, so this click can mean either.
  EXPECT_EQ(host->Point(10, 10, 0), 0x1040);
  EXPECT_EQ(Tool()->step(), 22);
  EXPECT_EQ(host->Drag(5, 5), 1);
  // The moved copy vertex is searched from the last backwards: the closing
  // vertex, whose twin is the first.
  EXPECT_NE(KindLog().find("set 3 set 0"), std::string::npos) << KindLog();
  EXPECT_EQ(host->Point(0, 0, 0), 0x61);
  EXPECT_EQ(Vertices(), (std::vector<double>{0, 0, 40, 10, 40, 40, 0, 0}));
  EXPECT_EQ(UndoTitle(), "Move");
  EXPECT_EQ(GraphicGetRegenMethod(Tool()->edited()), method);
  EXPECT_EQ(GraphicGetClosed(Tool()->edited()), 1);
  UndoEngineUndo(host->drawing);
  EXPECT_EQ(Vertices(), (std::vector<double>{10, 10, 40, 10, 40, 40, 10, 10}));
  // An inner node has no twin.
  UndoEngineRedo(host->drawing);
  // The redo swapped graphics behind the tool's back, so it is ended and begun again to take its
  // handles from the graphic now in the drawing.
  host->End();
  Begin(nullptr);
  ASSERT_EQ(Tool()->handle_count(), 3);
  host->Point(40, 10, 0);
  host->Drag(45, 15);
  EXPECT_EQ(host->Point(50, 20, 0), 0x61);
  // Only the second pair changes; the first and the closing vertex stay together at (0, 0).
  EXPECT_EQ(Vertices(), (std::vector<double>{0, 0, 50, 20, 40, 40, 0, 0}));
}

TEST_F(KnotTest, ScriptedKindPreviewAndPath) {
  struct Case {
    const char* name;
    // The kind's scripted answers when it is asked for a path and for a preview; -1 means that it
    // does not take the request.
    intptr_t path, preview;
    bool shown, picked;
  };
  // Only a preview answer of exactly 1 shows one: 0, 2 and -1 do not. The segment is picked in
  // each row, because without a path from the kind the graphic's own segments serve.
  const Case cases[] = {
      {"both answered", 1, 1, true, true},
      {"no requests", -1, -1, false, true},  // segments of the graphic itself
      {"preview refused with 0", 1, 0, false, true},
      {"preview answered 2", 1, 2, false, true},
      {"a path refused with 2", 2, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The place in the list is the request number: the path is request 0 and the preview request
    // 8.
    const int32_t method = BindScriptedKind(1, -1000, -1000, {c.path, -1, -1, -1, -1, -1, -1, -1, c.preview});
    ASSERT_NE(method, 0);
    GraphicRecord* g = KindGraphic(method, {{10, 10}, {40, 10}, {40, 40}}, false);
    EXPECT_EQ(Begin(g), 100);
    EXPECT_EQ(Tool()->preview() != nullptr, c.shown);
    if (c.shown) {
      EXPECT_EQ(GraphicVertexCount(Tool()->preview(), 0, -1), 3);
    }
    host->Drag(25, 10, 8);
    EXPECT_EQ(Tool()->segment_picked() != 0, c.picked);
    // The path is asked for even in the row where the kind answers no requests.
    EXPECT_NE(KindLog().find("request 0"), std::string::npos);
    host->Drag(40, 40);
    // During a move the preview is asked again for the working copy.
    host->Point(40, 40, 0);
    host->Drag(60, 60);
    EXPECT_EQ(Tool()->preview() != nullptr, c.shown);
    EXPECT_EQ(host->Point(70, 70, 0), 0x61);
  }
}

TEST_F(KnotTest, CancelledMovesLeaveAFreshSelectPicture) {
  ASSERT_NE(host->Load("PICKTOOLS40").handle, nullptr);
  // Request 8 alone is answered, so this kind draws a preview but leaves the path to the graphic
  // itself.
  const int32_t method = BindScriptedKind(1, -1000, -1000, {-1, -1, -1, -1, -1, -1, -1, -1, 1});
  ASSERT_NE(method, 0);
  GraphicRecord* line = Poly({{10, 10}, {40, 10}, {40, 40}});
  GraphicRecord* kind = KindGraphic(method, {{50, 20}, {80, 20}, {80, 50}}, false);
  // The picture of the Select tool over the selected graphic.
  auto select_picture = [&](GraphicRecord* g) {
    GraphicSetSelected(g, 1);
    EXPECT_TRUE(host->StartSelect());
    host->UpdateWindow();
    std::vector<uint32_t> pixels = host->Pixels();
    host->End();
    return pixels;
  };
  for (GraphicRecord* g : {line, kind}) {
    SCOPED_TRACE(g == line ? "vertex move" : "move through the kind");
    // Must be taken before the move, as it is the picture that the window has to return to.
    const std::vector<uint32_t> fresh = select_picture(g);
    Begin(g);
    const double x = g == line ? 40 : 80;
    // Picks up the middle node of either graphic: (40, 10) on the line and (80, 20) on the kind's.
    host->Point(x, 10 + (g == line ? 0 : 10), 0);
    host->Drag(70, 45);
    // A second drag, so that leftovers of an earlier position would show as well as those of the
    // last one.
    host->Drag(85, 55);
    // Cancelled, the host goes back to Select and paints what was invalidated.
    const int32_t r = host->Cancel();
    EXPECT_EQ(r, 0x6000);
    host->ApplyAnswer(r);
    host->Pump();
    EXPECT_TRUE(host->Pixels() == fresh);
    host->End();
    GraphicSetSelected(g, 0);
  }
}

TEST_F(KnotTest, FlippedArcStartHandle) {
  GraphicRecord* arc = FlippedQuarter();
  ASSERT_EQ(ArcIsFlipped(arc), 1);
  EXPECT_EQ(Begin(arc), 100);
  ASSERT_EQ(Tool()->handle_count(), 3);
  EXPECT_EQ(Tool()->handle(1)->GetHandleNumber(), 32);
  // The start handle at the start marker of the clockwise sweep, the end
  // handle at its end, the radius handle on the arc between them.
  auto at = [&](int32_t i) {
    VertexRecord* p = Tool()->handle(i)->GetPosition(nullptr);
    std::vector<double> xy{std::round(VertexGetX(p) * 100) / 100, std::round(VertexGetY(p) * 100) / 100};
    VertexDispose(&p);
    return xy;
  };
  EXPECT_EQ(at(1), (std::vector<double>{72, 50}));
  EXPECT_EQ(Tool()->handle(2)->GetHandleNumber(), 33);
  // The start handle is 22 from (50, 50) and the end handle 24. The radius handle is 14.14 off in
  // both directions, which is 20 * cos 45°, halfway along a quarter of radius 20.
  EXPECT_EQ(at(2), (std::vector<double>{50, 26}));
  EXPECT_EQ(at(0), (std::vector<double>{64.14, 35.86}));
}

TEST_F(KnotTest, DoubleLineNodeMoveMendsItsCutLines) {
  // A moved end node takes its cut line along; the kind fits the cut line
  // to the line's width about the end when it regenerates.
  struct Case {
    const char* name;
    double x, y, nx, ny;
    std::vector<double> nodes, start, end;
  };
  // The cut lines are set 10 long but come back 0.25 long, 0.125 to either side of their node.
  // Moving the first node to x = 0 brings its cut line to x = 0. Moving the inner node makes the
  // last segment slant, yet the cut line there stays level.
  const Case cases[] = {
      {"first node", 10, 10, 0, 10, {0, 10, 40, 10, 40, 40}, {0, 10.125, 0, 9.875}, {40.125, 40, 39.875, 40}},
      {"inner node", 40, 10, 50, 10, {10, 10, 50, 10, 40, 40}, {10, 10.125, 10, 9.875}, {40.125, 40, 39.875, 40}},
      {"last node", 40, 40, 40, 60, {10, 10, 40, 10, 40, 60}, {10, 10.125, 10, 9.875}, {40.125, 60, 39.875, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const int32_t method = RegenMethodFromName(host->app, "QVW25DblLine");
    ASSERT_NE(method, 0);
    GraphicRecord* g = Poly({{10, 10}, {40, 10}, {40, 40}});
    GraphicSetRegenMethod(g, method);
    auto end_of = [](GraphicRecord* d, bool start) {
      uintptr_t vi = 0;
      return start ? GraphicVertexFirst(d, &vi, 0, 0) : GraphicVertexLast(d, &vi, 0, 0);
    };
    auto set = [&](bool start, double x1, double y1, double x2, double y2) {
      VertexRecord* a = VertexNewEx(x1, y1, 0);
      VertexRecord* b = VertexNewEx(x2, y2, 0);
      EXPECT_EQ(DoubleLineSetCutLine(g, end_of(g, start), a, b), 1);
      VertexDispose(&a);
      VertexDispose(&b);
    };
    // Leaves the result empty when there is no cut line, so a lost one fails the comparison
    // instead of passing with zeros.
    auto cut = [&](GraphicRecord* d, bool start) {
      VertexRecord* a = VertexNewEx(0, 0, 0);
      VertexRecord* b = VertexNewEx(0, 0, 0);
      std::vector<double> out;
      if (DoubleLineGetCutLine(d, end_of(d, start), a, b) == 1)
        out = {VertexGetX(a), VertexGetY(a), VertexGetX(b), VertexGetY(b)};
      VertexDispose(&a);
      VertexDispose(&b);
      return out;
    };
    set(true, 10, 5, 10, 15);
    set(false, 35, 40, 45, 40);
    Begin(g);
    host->Point(c.x, c.y, 0);
    EXPECT_EQ(Tool()->step(), 102);
    EXPECT_EQ(host->Point(c.nx, c.ny, 0), 0x61);
    GraphicRecord* edited = Tool()->edited();
    ASSERT_NE(edited, g);
    EXPECT_EQ(Vertices(), c.nodes);
    EXPECT_EQ(cut(edited, true), c.start);
    EXPECT_EQ(cut(edited, false), c.end);
    UndoEngineUndo(host->drawing);
    EXPECT_EQ(Vertices(), (std::vector<double>{10, 10, 40, 10, 40, 40}));
  }
}

}  // namespace
}  // namespace tooltest
