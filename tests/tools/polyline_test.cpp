// The multiline and irregular polygon tools end to end: the figure's vertex
// list and statuses per step, the local menus against the vertex count,
// Close, Finish and One Step Back by menu and accelerator, Enter, Ctrl+Enter,
// double click and Esc, each commit undone and redone.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "polyline_tools.h"
#include "tool_fixture.h"
#include "win/ui.h"

namespace tooltest {
namespace {

using Points = std::vector<std::pair<double, double>>;

// Shared by both tools: Multiline and Polygon are aliases of this class that only give the tests
// their suite names. The tool is chosen by the index passed to StartTool, 1 for the multiline and
// 3 for the irregular polygon.
class ChainTest : public ToolTest {
 protected:
  // Returns void because the ASSERT macros need it. Beeps recorded while starting are dropped, so
  // a test counts only those its own steps cause.
  void StartTool(int32_t index) {
    int32_t r = 0;
    ASSERT_NE(host->Start(plugin, index, &r), nullptr);
    ASSERT_EQ(r, 82);
    qv::win::ClearRecorded();
  }
  // Asks the dragger anew on each call. The answer is null until the second point and again after
  // Finish, Close, Enter, double click or Esc, so tests that inspect a finished figure save the
  // pointer beforehand.
  GraphicRecord* Figure() { return Fn<GraphicRecord* (*)(void*)>("EDDgetAddedGraphic")(host->dragger); }
  // Coordinates are rounded to six decimals so that lists can be compared exactly: 2.9999999999
  // becomes 3, and a tiny negative value becomes -0, which still equals 0.
  static Points Vertices(GraphicRecord* g) {
    Points p;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
      p.emplace_back(std::round(VertexGetX(v) * 1e6) / 1e6, std::round(VertexGetY(v) * 1e6) / 1e6);
    return p;
  }
  // The menu's states by command id (as the host sees them).
  std::vector<std::pair<int32_t, int32_t>> Menu() {
    std::vector<std::pair<int32_t, int32_t>> m;
    // State 0 is an enabled item and 3 a disabled one in these menus. The order matters as well,
    // because ChooseMenu takes the item's position along with its command.
    for (const auto& item : host->LocalMenu()) m.emplace_back(item.command, item.state);
    return m;
  }
  // Plays the running tool's own table entry for the command, so a missing entry fails the test.
  // The -1 then returned differs from the statuses the callers expect.
  int32_t Accel(int32_t command) {
    for (const ACCEL& a : host->Accelerators())
      if (a.cmd == command) return host->ChooseAccelerator(a);
    ADD_FAILURE() << "no accelerator for " << command;
    return -1;
  }
};

using Multiline = ChainTest;

TEST_F(Multiline, StatusesPromptsAndVertexListPerStep) {
  StartTool(1);
  EXPECT_EQ(Call0("EDDgetpromptID"), 400);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29425);
  EXPECT_EQ(Call0("EDDcandragdepressed"), 0);
  EXPECT_EQ(host->Point(0, 0), 0x1040);
  EXPECT_EQ(Call0("EDDgetpromptID"), 402);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29426);
  EXPECT_EQ(Call0("EDDcandragdepressed"), 0);
  // The first click only sets the start; the graphic comes into being with the second, already
  // under the root and with its undo record.
  EXPECT_EQ(Figure(), nullptr);
  host->Drag(3, 4);
  EXPECT_EQ(host->Point(3, 4), 0x1040);
  ASSERT_NE(Figure(), nullptr);
  EXPECT_EQ(GraphicGetParent(Figure()), host->root);
  EXPECT_EQ(Vertices(Figure()), (Points{{0, 0}, {3, 4}}));
  EXPECT_NE(host->Dump().find("undo \"Multiline\""), std::string::npos) << host->Dump();
  EXPECT_EQ(host->Point(3, 0), 0x1040);
  EXPECT_EQ(host->Point(6, 0), 0x1040);
  // Each click appends one vertex, and the drag before the second click left none behind.
  EXPECT_EQ(Vertices(Figure()), (Points{{0, 0}, {3, 4}, {3, 0}, {6, 0}}));
  EXPECT_EQ(GraphicGetClosed(Figure()), 0);
  // Saved before Finish, which clears the dragger's pointer but leaves the graphic and its four
  // vertices in the drawing.
  GraphicRecord* g = Figure();
  // Finish forgets the figure: the next click starts a new one.
  EXPECT_EQ(Menu()[1].first, 3);
  EXPECT_EQ(host->ChooseMenu(1, 3), 82);
  EXPECT_EQ(Figure(), nullptr);
  EXPECT_EQ(Vertices(g).size(), 4u);
  CheckUndoRedo();
}

TEST_F(Multiline, MenuStatesFollowTheVertexCount) {
  StartTool(1);
  // Finish needs two vertices, while Close and One Step Back need three. With zero or one point
  // all three items are off.
  const int32_t off = 3;
  using M = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(Menu(), (M{{1, off}, {3, off}, {4, off}}));
  host->Point(0, 0);
  EXPECT_EQ(Menu(), (M{{1, off}, {3, off}, {4, off}}));
  host->Point(1, 0);
  EXPECT_EQ(Menu(), (M{{1, off}, {3, 0}, {4, off}}));
  host->Point(1, 1);
  EXPECT_EQ(Menu(), (M{{1, 0}, {3, 0}, {4, 0}}));
  // Help ids of the items, and none for the others.
  for (const auto& h : std::vector<std::pair<int32_t, int32_t>>{{1, 29715}, {3, 29717}, {4, 29718}, {2, 0}, {5, 0}, {0, 0}})
    EXPECT_EQ(Call1("EDDGetLMHelpID", h.first), h.second) << h.first;
  // Accelerator table 50: Alt+C, Alt+F, Backspace.
  const std::vector<ACCEL> acc = host->Accelerators();
  // Fatal because the entries are indexed right after it.
  ASSERT_EQ(acc.size(), 3u);
  EXPECT_EQ(acc[0].key, 'C');
  EXPECT_EQ(acc[2].key, VK_BACK);
}

TEST_F(Multiline, TwoClicksAndFinishGiveOneTwoVertexLine) {
  StartTool(1);
  host->Point(0, 0);
  host->Point(5, 0);
  EXPECT_EQ(host->ChooseMenu(0, 1), 0);  // Close disabled: beeps, nothing changed
  // Checked before the accelerator is tried, since a disabled command chosen that way can beep
  // too, as the polygon's menu test shows.
  EXPECT_EQ(qv::win::RecordedBeeps(), (std::vector<UINT>{MB_ICONASTERISK}));
  EXPECT_EQ(Accel(4), 0);                // One Step Back disabled as well
  EXPECT_EQ(Vertices(Figure()), (Points{{0, 0}, {5, 0}}));
  EXPECT_EQ(Accel(3), 82);               // Alt+F finishes
  EXPECT_EQ(Figure(), nullptr);
  const std::string dump = host->Dump();
  // Counts undo records by their text in the dump. Both clicks and Finish have to share one
  // record, so that a single undo takes the whole line away.
  size_t records = 0;
  for (size_t at = dump.find("undo \""); at != std::string::npos; at = dump.find("undo \"", at + 1)) ++records;
  EXPECT_EQ(records, 1u) << dump;
  CheckUndoRedo();
}

TEST_F(Multiline, CloseWithBothFieldsLockedKeepsTheLocks) {
  StartTool(1);
  host->Point(0, 0);
  host->Point(4, 0);
  host->Point(4, 3);
  // The locked length of 2 must not bend the closing edge: from (4, 3) back to (0, 0) it is 5
  // long, and Close puts the last vertex exactly on the start.
  host->Type(500, "2");
  host->Type(501, "1");
  host->Lock(500, 1);
  host->Lock(501, 1);
  // Read back after typing and locking, then compared without tolerance after Close, because the
  // values must be left untouched rather than recomputed.
  const double length = reinterpret_cast<qv::tools::CLineDragger*>(host->dragger)->length();
  const double angle = reinterpret_cast<qv::tools::CLineDragger*>(host->dragger)->angle();
  GraphicRecord* g = Figure();
  // 82 | 4 is 86; Finish answers plain 82.
  EXPECT_EQ(host->ChooseMenu(0, 1), 82 | 4);
  EXPECT_EQ(Vertices(g), (Points{{0, 0}, {4, 0}, {4, 3}, {0, 0}}));
  EXPECT_EQ(GraphicGetClosed(g), 1);
  EXPECT_EQ(Figure(), nullptr);
  auto* d = reinterpret_cast<qv::tools::CDragger*>(host->dragger);
  EXPECT_TRUE(d->field_locked(0));
  EXPECT_TRUE(d->field_locked(1));
  EXPECT_EQ(reinterpret_cast<qv::tools::CLineDragger*>(host->dragger)->length(), length);
  EXPECT_EQ(reinterpret_cast<qv::tools::CLineDragger*>(host->dragger)->angle(), angle);
  CheckUndoRedo();
}

TEST_F(Multiline, DoubleClickClosesOnlyOnTheFirstPoint) {
  struct Case {
    Points clicks;
    int32_t closed;
  };
  // Closing takes both conditions: the last vertex lies on the first, and there are more than two
  // vertices. The third case meets the first condition but not the second.
  const Case cases[] = {
      {{{0, 0}, {4, 0}, {4, 3}, {0, 0}}, 1},  // ends on the start
      {{{0, 0}, {4, 0}, {4, 3}, {1, 0}}, 0},  // ends elsewhere
      {{{0, 0}, {0, 0}}, 0},                  // two vertices only
  };
  for (const Case& c : cases) {
    StartTool(1);
    for (const auto& p : c.clicks) host->Point(p.first, p.second);
    // Taken before the double click, after which Figure() is null and the closed flag could no
    // longer be read through it.
    GraphicRecord* g = Figure();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(host->DoubleClick(), 82);
    EXPECT_EQ(Figure(), nullptr);
    EXPECT_EQ(GraphicGetClosed(g), c.closed) << c.clicks.size();
    host->End();
  }
}

TEST_F(Multiline, StepBackLeavesTwoAndMovesTheRubberBand) {
  StartTool(1);
  host->Point(0, 0);
  host->Point(4, 0);
  host->Point(4, 3);
  EXPECT_EQ(Accel(4), 0x1041);  // Backspace
  EXPECT_EQ(Vertices(Figure()), (Points{{0, 0}, {4, 0}}));
  // Starts at the origin, so reading 4 for x below proves that the dragger wrote to it.
  VertexRecord* last = VertexNewEx(0, 0, 0);
  // Passes 0 where the next call passes a vertex. The result is ignored; the call only has to
  // return.
  Call1("EDDGetLastPoint", 0);
  Fn<int32_t (*)(void*, VertexRecord*)>("EDDGetLastPoint")(host->dragger, last);
  EXPECT_EQ(VertexGetX(last), 4);
  EXPECT_EQ(VertexGetY(last), 0);
  VertexDispose(&last);
  EXPECT_EQ(Vertices(Fn<GraphicRecord* (*)(void*)>("EDDgetAddedGraphic")(host->dragger)).size(), 2u);
  // Back at two vertices it is disabled again.
  EXPECT_EQ(host->ChooseMenu(2, 4), 0);
  EXPECT_EQ(Vertices(Figure()).size(), 2u);
  // The next click continues from (4, 0): the removed (4, 3) does not come back, and (8, 8) takes
  // its place as the third vertex.
  host->Point(8, 8);
  EXPECT_EQ(Vertices(Figure()), (Points{{0, 0}, {4, 0}, {8, 8}}));
}

TEST_F(Multiline, EnterAndCtrlEnter) {
  StartTool(1);
  // Before the first click there is no point to work from, so both keys answer 1 and create
  // nothing.
  EXPECT_EQ(host->Enter(), 1);
  EXPECT_EQ(host->CtrlEnter(), 1);
  host->Point(0, 0);
  host->Drag(2, 0);
  EXPECT_EQ(host->CtrlEnter(), 0x1040);  // the pointer becomes a point, the line goes on
  host->Drag(2, 2);
  EXPECT_EQ(host->CtrlEnter(), 0x1040);
  ASSERT_NE(Figure(), nullptr);
  EXPECT_EQ(Vertices(Figure()), (Points{{0, 0}, {2, 0}, {2, 2}}));
  GraphicRecord* g = Figure();
  host->Drag(0, 2);
  // Enter takes the pointer position as the last vertex and finishes in one go, so the dragged (0,
  // 2) ends up fourth in the list.
  EXPECT_EQ(host->Enter(), 82);
  EXPECT_EQ(Figure(), nullptr);
  EXPECT_EQ(Vertices(g), (Points{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
  CheckUndoRedo();
}

// Esc leaves the root, the undo ring and the view as before the first click.
TEST_F(Multiline, EscRemovesTheWholeFigure) {
  for (int32_t tool : {1, 3}) {
    StartTool(tool);
    // Brings the window up to date before its pixels are read; the same call precedes the second
    // reading, so both compare finished paintings.
    host->UpdateWindow();
    const std::string before = host->Dump();
    const std::vector<uint32_t> pixels = host->Pixels();
    host->Point(10, 10);
    host->Point(40, 10);
    host->Point(40, 30);
    host->Drag(20, 30);
    host->UpdateWindow();
    // Without a figure in the drawing the comparisons after Esc would prove nothing.
    ASSERT_NE(Figure(), nullptr);
    host->Cancel();
    EXPECT_EQ(Figure(), nullptr);
    EXPECT_EQ(host->Dump(), before) << tool;
    host->UpdateWindow();
    EXPECT_EQ(host->Pixels(), pixels) << tool;
    host->End();
  }
}

// A change recorded after the figure's own record keeps its undo: the
// figure goes in a record of its own instead.
TEST_F(Multiline, EscAfterAnotherRecordKeepsIt) {
  StartTool(1);
  host->Point(0, 0);
  host->Point(4, 0);
  GraphicRecord* g = Figure();
  // A complete record placed on top of the figure's own, so the figure's record is no longer the
  // latest when Esc comes.
  UndoEngineStartRecord(host->drawing, "Other");
  GraphicRecord* other = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* added = GraphicAdd(host->root, other);
  UndoEngineAddGraphic(host->drawing, added);
  UndoEngineEndRecord(host->drawing);
  host->Cancel();
  // The figure stays a child of the root and merely loses GRAPHIC_NORMAL. Keeping the graphic is
  // what lets the undo below bring it back by restoring the flag.
  EXPECT_EQ(GraphicGetParent(g), host->root);
  EXPECT_EQ((prGraphicGetFlags(g) & GRAPHIC_NORMAL), 0);
  char prompt[64] = "";
  UndoEngineUndoPrompt(host->drawing, prompt, sizeof prompt);
  // The newest record is now the one for the figure's removal. Once it is undone, "Other" must be
  // next in line, which shows that its record survived.
  EXPECT_STREQ(prompt, "Multiline");
  ASSERT_TRUE(UndoEngineUndo(host->drawing));
  EXPECT_EQ((prGraphicGetFlags(g) & GRAPHIC_NORMAL), 1);
  UndoEngineUndoPrompt(host->drawing, prompt, sizeof prompt);
  EXPECT_STREQ(prompt, "Other");
}

using Polygon = ChainTest;

TEST_F(Polygon, VertexListStatusesAndEnter) {
  StartTool(3);
  EXPECT_EQ(Call0("EDDgetpromptID"), 400);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29447);
  EXPECT_EQ(host->Enter(), 1);
  EXPECT_EQ(host->Point(0, 0), 0x1001);
  EXPECT_EQ(Call0("EDDgetpromptID"), 401);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29448);
  EXPECT_EQ(host->Enter(), 1);
  EXPECT_EQ(host->Point(4, 0), 0x1001);
  ASSERT_NE(Figure(), nullptr);
  // Closed from the second corner on, where the multiline stays open until Close or a double click
  // on its start.
  EXPECT_EQ(GraphicGetClosed(Figure()), 1);
  EXPECT_NE(host->Dump().find("undo \"Irregular Polygon\""), std::string::npos) << host->Dump();
  // From the third corner the status gains 0x40: 0x1001 | 0x40 is 0x1041.
  EXPECT_EQ(host->Point(4, 3), 0x1041);
  GraphicRecord* g = Figure();
  // The list opens with a copy of the newest corner, so three corners give four entries. A further
  // corner is appended and also overwrites that first entry, as the list after Enter shows with
  // (0, 3) at both ends.
  EXPECT_EQ(Vertices(g), (Points{{4, 3}, {0, 0}, {4, 0}, {4, 3}}));
  host->Drag(0, 3);
  EXPECT_EQ(host->Enter(), 82);
  EXPECT_EQ(Figure(), nullptr);
  EXPECT_EQ(Vertices(g), (Points{{0, 3}, {0, 0}, {4, 0}, {4, 3}, {0, 3}}));
  EXPECT_EQ(GraphicGetClosed(g), 1);
  CheckUndoRedo();
}

TEST_F(Polygon, MenuStepBackAndCtrlEnter) {
  StartTool(3);
  using M = std::vector<std::pair<int32_t, int32_t>>;
  // Only Finish and One Step Back are offered, so their positions are 0 and 1 here, against 1 and
  // 2 in the multiline's menu.
  EXPECT_EQ(Menu(), (M{{3, 3}, {4, 3}}));
  EXPECT_EQ(host->CtrlEnter(), 1);
  host->Point(0, 0);
  host->Point(4, 0);
  // Two corners are enough for Finish, but One Step Back waits for a third.
  EXPECT_EQ(Menu(), (M{{3, 0}, {4, 3}}));
  EXPECT_EQ(Accel(4), 0);
  EXPECT_EQ(qv::win::RecordedBeeps().size(), 1u);
  host->Drag(4, 3);
  EXPECT_EQ(host->CtrlEnter(), 0x1041);
  EXPECT_EQ(Menu(), (M{{3, 0}, {4, 0}}));
  EXPECT_EQ(Vertices(Figure()), (Points{{4, 3}, {0, 0}, {4, 0}, {4, 3}}));
  EXPECT_EQ(host->ChooseMenu(1, 4), 0x1041);
  // Removing (4, 3) also resets the leading copy, which becomes (4, 0), the corner that is now
  // last.
  EXPECT_EQ(Vertices(Figure()), (Points{{4, 0}, {0, 0}, {4, 0}}));
  for (const auto& h : std::vector<std::pair<int32_t, int32_t>>{{3, 29717}, {4, 29718}, {1, 0}})
    EXPECT_EQ(Call1("EDDGetLMHelpID", h.first), h.second) << h.first;
  EXPECT_EQ(host->Accelerators().size(), 2u);
  EXPECT_EQ(host->ChooseMenu(0, 3), 82);  // Finish
  EXPECT_EQ(Figure(), nullptr);
  EXPECT_EQ(host->ChooseMenu(0, 3), 0);   // nothing to finish
}

TEST_F(Polygon, LockedLengthPutsEachCornerAtTheDistance) {
  StartTool(3);
  host->Point(0, 0);
  host->Type(500, "5");
  host->Lock(500, 1);
  // The click gives only the direction: from (0, 0) towards (10, 0) at length 5 the corner lands
  // on (5, 0).
  host->Point(10, 0);   // along the click's direction
  host->Point(5, 10);   // from (5, 0) straight up
  EXPECT_EQ(Vertices(Figure()), (Points{{5, 5}, {0, 0}, {5, 0}, {5, 5}}));
  // With both fields locked the click's position no longer counts: from (5, 5), 5 units at 180
  // degrees lead to (0, 5).
  host->Type(501, "180");
  host->Lock(501, 1);
  host->Point(100, 100);  // the locked angle wins over the click
  EXPECT_EQ(Vertices(Figure()), (Points{{0, 5}, {0, 0}, {5, 0}, {5, 5}, {0, 5}}));
}

// A drawing-wide change re-styles the figure under construction.
TEST_F(ChainTest, ChangeReappliesTheDefaultTree) {
  auto change = Fn<int32_t (*)(void*, int32_t, const ChangeNotifyRecord*)>("EDDonMODLXchange");
  for (int32_t tool : {1, 3}) {
    StartTool(tool);
    host->Point(0, 0);
    host->Point(4, 0);
    GraphicRecord* g = Figure();
    ASSERT_NE(g, nullptr);
    const uint16_t tree = GraphicGetStyleTreeOnly(g);
    // Any different value will do. It shows that the handler really assigns the tree again, since
    // otherwise the altered number would remain.
    prGraphicSetStyleTreeOnly(g, static_cast<uint16_t>(tree + 77));
    ChangeNotifyRecord rec{};
    change(host->dragger, 0, &rec);
    EXPECT_EQ(GraphicGetStyleTreeOnly(g), tree) << tool;
    host->End();
  }
}

// Each engine allocation of a figure's steps failed in turn: a status, no crash.
TEST_F(ChainTest, FailedAllocationsAnswerWithoutCrash) {
  for (int32_t tool : {1, 3}) {
    StartTool(tool);
    for (int32_t n = 1; n < 40; ++n) {
      // Each round starts at the first step with the engine's result reset, so a failure in one
      // round does not carry over into the next.
      host->Cancel();
      MODLXResult(1);
      MODLXTestFailAllocation(n);
      // Elements of a braced list are evaluated from left to right, so these steps run in the
      // order written.
      std::vector<int32_t> r = {host->Point(1, 1), host->Point(4, 5), host->Point(4, 9), host->Drag(0, 9),
                                host->CtrlEnter()};
      // Failing is switched off before the menu is read, so the step back that follows runs with
      // normal allocation on whatever figure the round left.
      MODLXTestFailAllocation(0);
      MODLXResult(1);
      r.push_back(host->ChooseMenu(Menu().size() == 3 ? 2 : 1, 4));
      // Which step meets the failure shifts with n, so each answer is checked against the set of
      // known statuses instead of one value.
      for (int32_t v : r)
        EXPECT_TRUE(v == 0 || v == 1 || v == 4 || v == 0x1001 || v == 0x1040 || v == 0x1041 || v == 0xC000 ||
                    v == 0x4000)
            << tool << " " << n << ": " << std::hex << v;
    }
    host->Cancel();
    // After all the failed rounds the tool must still take a first click with its usual status.
    EXPECT_EQ(host->Point(1, 1), tool == 1 ? 0x1040 : 0x1001);
    host->End();
  }
}

TEST_F(ChainTest, DraggerDestroyedBeforeTheFigureFreesItsBlocks) {
  for (int32_t tool : {1, 3}) {
    StartTool(tool);
    // One full start and end comes before the baseline, so blocks that a first start leaves
    // allocated are not mistaken for a leak.
    host->End();
    const int64_t before = MODLXTestLiveBlocks();
    StartTool(tool);
    // With a single click the figure is not yet in the drawing, so ending the tool has to free
    // whatever the click and the drag allocated.
    host->Point(1, 1);
    host->Drag(4, 5);
    host->End();
    EXPECT_EQ(MODLXTestLiveBlocks(), before) << tool;
  }
}

}  // namespace
}  // namespace tooltest
