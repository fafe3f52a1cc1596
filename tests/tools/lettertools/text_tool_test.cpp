// The text tool driven as the host drives it: the table and factory, typing,
// the finish and its undo record, the height and angle drags and their
// cancel, the alignment dialog, the caret and its timer, the prompts, the
// local menu and the accelerators of each step.
#include <algorithm>
#include <cmath>
#include <string>

#include "text_tool.h"
#include "tool_fixture.h"
#include "win/dialog.h"
#include "win/win.h"

namespace tooltest {
namespace {

using qv::tools::CTextPlacementDragger;

// Fixture that has tool 0 running before the test body begins. Calls into the plugin go through
// its exports, looked up by name with Fn, while Tool() reads the state those calls leave in the
// dragger. Steps seen in the tests: 0 waits for the insertion point, 3 is typing, 1 drags the
// height and 2 the angle.
class LetterTest : public PluginTest {
 public:
  LetterTest() : PluginTest("LETTERTOOLS40") {}
  void SetUp() override {
    PluginTest::SetUp();
    ASSERT_NE(host->Start(plugin, 0), nullptr);
  }
  // Releases Shift even if a test ended early with it down. The key state is not part of the host
  // object, so it could otherwise turn a plain Enter in the next test into a new line.
  void TearDown() override {
    qv::win::SetKeyDown(VK_SHIFT, false);
    PluginTest::TearDown();
  }
  // Reads host->dragger on each call because End and Start replace the dragger. The cast is
  // unchecked, so it holds only while the running dragger is the text tool.
  CTextPlacementDragger* Tool() { return static_cast<CTextPlacementDragger*>(host->dragger); }
  // The export takes and returns pointer-sized values, so the code is widened and the answer
  // narrowed through intptr_t. The answers met in these tests are 5 for a character taken, 1 for a
  // beep and 0 for a code ignored.
  int32_t Char(int32_t code) {
    auto take = Fn<void* (*)(void*, void*, void*, void*)>("EDDTakeThisChar");
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(
        take(host->dragger, reinterpret_cast<void*>(static_cast<intptr_t>(code)), nullptr, nullptr)));
  }
  // Iterates as unsigned char so that a byte above 127 arrives as 128 to 255 and not as a negative
  // code.
  void Chars(const std::string& s) {
    for (unsigned char c : s) Char(c);
  }
  // Moves the cursor to the place before pressing there, as a mouse would, and returns the press's
  // answer; the drag's answer is dropped.
  int32_t Click(double x, double y) {
    host->Drag(x, y);
    return host->Point(x, y);
  }
  int32_t Step() { return Tool()->step(); }
  int32_t Reset() { return Fn<int32_t (*)(void*, DrawingRecord*)>("EDDreset")(host->dragger, host->drawing); }
  int32_t Enter() { return host->Enter(); }
  std::string AddedText() {
    GraphicRecord* g = Fn<GraphicRecord* (*)(void*)>("EDDgetAddedGraphic")(host->dragger);
    if (!g) return "<none>";
    char b[1024] = "";
    TextGetText(g, b, sizeof b);
    return b;
  }
  int32_t Justify() {
    int32_t v = -1;
    TableGetIntVarEx(DrawingGetTable(host->drawing, "_DrawingDefaults_"), "$EXTERNALJUSTIFY", &v);
    return v;
  }
  int32_t Menu(int32_t position) { return Fn<int32_t (*)(void*, int32_t, int32_t, void*)>("EDDonLocalMenu")(
      host->dragger, position, 0, nullptr); }
  // The drawing's graphics, without the undo and redo titles.
  std::string Graphics() {
    // Undo titles change with a commit or an undo even when the graphics are equal, so the dump is
    // cut at "selection". Without that word, find gives npos and the whole dump is returned.
    const std::string d = host->Dump();
    return d.substr(0, d.find("selection"));
  }
  // Takes the pixels as the tool's own drawing left them, then redraws the view from the drawing.
  // A difference means that a rubber band, caret or temporary text was left behind.
  void ExpectFreshRender() {
    const std::vector<uint32_t> after = host->Pixels();
    DrawingRedraw(host->drawing, host->view, nullptr, 0);
    EXPECT_EQ(after, host->Pixels());
  }
};

TEST_F(LetterTest, TableFactoryAndLocalTree) {
  ASSERT_EQ(plugin.tools.size(), 1u);
  const auto& t = plugin.tools[0];
  EXPECT_EQ(t.caption, "&Text");
  EXPECT_EQ(t.status, "Insert text");
  EXPECT_EQ(t.tooltip, "Text");
  EXPECT_EQ(t.help_id, 29517);
  EXPECT_EQ(t.own_objects, 1);
  auto create = Fn<void* (*)(int32_t, int32_t)>("EDDCDragger");
  // The factory refuses the pair in either order, so one wrong argument is enough for a null.
  EXPECT_EQ(create(1000, 1001), nullptr);
  EXPECT_EQ(create(1001, 1000), nullptr);
  EXPECT_EQ(Fn<int32_t (*)(int32_t)>("EDDIsSelector")(0), 0);
  auto tree = Fn<GraphicRecord* (*)(DrawingRecord*, int32_t)>("EDDFindLocalTree");
  GraphicRecord* local = tree(host->drawing, 0);
  EXPECT_NE(local, nullptr);
  // A second call gives back the same graphic, so the local tree is kept and not built anew for
  // each call.
  EXPECT_EQ(tree(host->drawing, 0), local);
  EXPECT_EQ(tree(host->drawing, 1), nullptr);
  // The reset's answer: the frame's with 0x54 added.
  EXPECT_EQ(Reset(), 4 + 0x54);
}

TEST_F(LetterTest, TypedTextWithABackspaceIsAddedInOneUndoStep) {
  const std::string before = host->Dump();
  EXPECT_EQ(Click(10, 10), 0x1051);
  EXPECT_EQ(Step(), 3);
  EXPECT_EQ(Char('A'), 5);
  EXPECT_EQ(Char('B'), 5);
  // Backspace takes the B away again, which leaves "A" for the C to follow.
  EXPECT_EQ(Char(8), 5);
  EXPECT_EQ(Char('C'), 5);
  EXPECT_STREQ(Tool()->typed(), "AC");
  // While typing, a click elsewhere ends the text. It does not set a new insertion point, hence
  // step 0 afterwards and not 3.
  Click(60, 50);
  EXPECT_EQ(AddedText(), "AC");
  EXPECT_EQ(Step(), 0);
  const std::string done = host->Dump();
  EXPECT_NE(done.find("QVW40TEXT"), std::string::npos) << done;
  EXPECT_NE(done.find("Text"), std::string::npos);
  // A single undo has to remove the text altogether. With one record per character, part of it
  // would still be in the dump.
  ASSERT_TRUE(UndoEngineUndo(host->drawing));
  EXPECT_EQ(host->Dump().find("QVW40TEXT"), std::string::npos);
  ASSERT_TRUE(UndoEngineRedo(host->drawing));
  EXPECT_EQ(host->Dump(), done);
  (void)before;
}

TEST_F(LetterTest, EveryFinishCommitsOnceAndAnEmptyTextNothing) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to plain function pointers and get the fixture
    // as their argument.
    int32_t (*finish)(LetterTest*);
  } cases[] = {
      {"click", [](LetterTest* t) { return t->Click(70, 20); }},
      {"enter", [](LetterTest* t) { return t->Enter(); }},
      {"finish", [](LetterTest* t) { return t->Menu(1); }},
      {"typed enter", [](LetterTest* t) { return t->Char(13); }},
      {"reset", [](LetterTest* t) { return t->Reset(); }},
  };
  for (const Case& c : cases) {
    // Despite its name this is the state before the current case. It holds the texts of the
    // earlier cases, since each case ends with a redo.
    const std::string empty = Graphics();
    Click(20, 20);
    c.finish(this);
    EXPECT_EQ(Graphics(), empty) << c.name << ": nothing typed, nothing added";
    Click(20, 20);
    Chars("xy");
    c.finish(this);
    EXPECT_EQ(AddedText(), "xy") << c.name;
    EXPECT_EQ(Step(), 0) << c.name;
    const std::string once = host->Dump();
    // One more reset after the finish must add neither a graphic nor an undo record. The full dump
    // is compared here because it includes the undo titles.
    Fn<int32_t (*)(void*, DrawingRecord*)>("EDDreset")(host->dragger, host->drawing);
    EXPECT_EQ(host->Dump(), once) << c.name << ": committed once";
    ASSERT_TRUE(UndoEngineUndo(host->drawing)) << c.name;
    EXPECT_EQ(Graphics(), empty) << c.name;
    ASSERT_TRUE(UndoEngineRedo(host->drawing));
    EXPECT_EQ(host->Dump(), once) << c.name;
  }
}

TEST_F(LetterTest, ByebyeCommitsTheTypedTextAndStopsTheTimer) {
  Click(20, 20);
  Chars("bye");
  EXPECT_TRUE(Tool()->timer_running());
  Fn<void* (*)(void*)>("EDDbyebye")(host->dragger);
  EXPECT_FALSE(Tool()->timer_running());
  EXPECT_EQ(AddedText(), "bye");
  // KillTimer returns zero for a timer that does not exist, so this proves the window's timer is
  // gone and not just the tool's flag.
  EXPECT_FALSE(KillTimer(host->main_frame, qv::tools::kCaretTimer));
}

TEST_F(LetterTest, CharactersByCodeAndStep) {
  EXPECT_EQ(Char('a'), 1) << "before the insertion point: a beep";
  EXPECT_STREQ(Tool()->typed(), "");
  Click(10, 10);
  // Control codes are ignored without a beep and add nothing: the length of 5 checked below comes
  // from the five codes of the next loop alone.
  for (int32_t code : {1, 9, 27, 31, 127}) EXPECT_EQ(Char(code), 0) << code;
  for (int32_t code : {32, 65, 128, 200, 255}) EXPECT_EQ(Char(code), 5) << code;
  EXPECT_EQ(Tool()->buffer().length(), 5);
  // Backspace on an empty text beeps.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Char(8), 5);
  EXPECT_EQ(Char(8), 1);
}

TEST_F(LetterTest, ShiftEnterStartsALineAndBackspaceJoinsItAgain) {
  Click(10, 10);
  Chars("ab");
  qv::win::SetKeyDown(VK_SHIFT, true);
  // With Shift down, Enter adds a line break to the text where a plain 13 would finish it.
  EXPECT_EQ(Char(13), 5);
  qv::win::SetKeyDown(VK_SHIFT, false);
  Chars("c");
  EXPECT_STREQ(Tool()->typed(), "ab\r\nc");
  EXPECT_EQ(Tool()->lines(), 2);
  // Height over two lines: the distance from the base line halved.
  EXPECT_EQ(Menu(2), 68 + 0x10);
  EXPECT_EQ(Step(), 1);
  // The cursor is 8 above the base line and the text has 2 lines, so the height becomes 8 / 2 = 4.
  host->Drag(10, 10 + 8);
  EXPECT_NEAR(Tool()->height(), 4, 1e-9);
  host->Point(10, 18);
  EXPECT_EQ(Step(), 3);
  // The first backspace removes the c, the second removes CR and LF together. Taking one byte
  // would leave a stray CR and a wrong line count.
  Char(8);
  Char(8);
  EXPECT_STREQ(Tool()->typed(), "ab");
  EXPECT_EQ(Tool()->lines(), 1);
}

TEST_F(LetterTest, AFailedGrowthBeepsAndKeepsTheText) {
  Click(10, 10);
  const std::string full(255, 'm');
  Chars(full);
  // Armed after 255 characters are in, so that the failure strikes the 256th, which needs more
  // room. The refused character must leave the text whole, and the same key must work once
  // allocations succeed again.
  MODLXTestFailAllocation(1);
  EXPECT_EQ(Char('n'), 1);
  MODLXTestFailAllocation(0);
  MODLXResult(1);
  EXPECT_EQ(Tool()->typed(), full);
  EXPECT_EQ(Char('n'), 5);
  EXPECT_EQ(Tool()->typed(), full + "n");
}

TEST_F(LetterTest, HeightAndAngleDragsAndTheirCancel) {
  Click(10, 10);
  Chars("hi");
  const double h = Tool()->height(), a = Tool()->angle();
  EXPECT_EQ(Menu(2), 68 + 0x10);
  EXPECT_EQ(Fn<int32_t (*)(void*)>("EDDgetpromptID")(host->dragger), 400);
  EXPECT_FALSE(Tool()->timer_running());
  // The height is the vertical distance from the insertion point, 22 - 10 = 12; the 30 units
  // sideways do not count.
  host->Drag(40, 22);
  EXPECT_NEAR(Tool()->height(), 12, 1e-9);
  // Cancelling a drag goes back to typing with the height from before the drag and the text kept.
  // Cancelling while typing is different: it finishes the text.
  EXPECT_EQ(Fn<int32_t (*)(void*)>("EDDcancel")(host->dragger), 80);
  EXPECT_EQ(Step(), 3);
  EXPECT_TRUE(Tool()->timer_running());
  EXPECT_DOUBLE_EQ(Tool()->height(), h);
  EXPECT_STREQ(Tool()->typed(), "hi");
  EXPECT_EQ(Menu(3), 68 + 0x10);
  EXPECT_EQ(Step(), 2);
  // The cursor is straight above the insertion point at (10, 10), which makes a quarter turn.
  host->Drag(10, 50);
  EXPECT_NEAR(Tool()->angle(), M_PI / 2, 1e-12);
  Fn<int32_t (*)(void*)>("EDDcancel")(host->dragger);
  EXPECT_DOUBLE_EQ(Tool()->angle(), a);
  // A locked height holds; its menu entry is disabled.
  host->Lock(500, 1);
  Menu(2);
  EXPECT_EQ(Step(), 3);
  const auto menu = host->LocalMenu();
  ASSERT_EQ(menu.size(), 4u);
  // The low two bits are MF_GRAYED and MF_DISABLED. The entry's index in the menu is the position
  // passed to Menu, so 2 is the height and 3 the angle.
  EXPECT_EQ(menu[2].state & 3, 3);
  EXPECT_EQ(menu[3].state & 3, 0);
}

TEST_F(LetterTest, TheAlignmentDialogStoresTheCodeOrChangesNothing) {
  Click(10, 10);
  Chars("al");
  // Dialog steps are queued before the menu command, because the dialog runs inside that call and
  // the test gets no turn until it has closed.
  host->dialog_steps.push_back({qv::toolhost::ToolHost::DialogStep::kClose, 0, ""});
  EXPECT_EQ(Menu(0), 64);
  EXPECT_EQ(Justify(), 0);
  // Button 2 is IDCANCEL. Like closing the window, it must leave the stored code at 0.
  host->dialog_steps.push_back({qv::toolhost::ToolHost::DialogStep::kPress, 2, ""});
  Menu(0);
  EXPECT_EQ(Justify(), 0);
  host->dialog_steps.push_back({qv::toolhost::ToolHost::DialogStep::kPress, 1008, ""});
  host->dialog_steps.push_back({qv::toolhost::ToolHost::DialogStep::kPress, IDOK, ""});
  EXPECT_EQ(Menu(0), 64);
  EXPECT_EQ(Justify(), 10);
  // The choice has to reach both the drawing's variable and the running tool, or the menu caption
  // and the next text would disagree.
  EXPECT_EQ(Tool()->justification(), 10);
  const auto menu = host->LocalMenu();
  ASSERT_FALSE(menu.empty());
  EXPECT_EQ(menu[0].caption, "Align (B R)...");
  EXPECT_FALSE(host->failed);
}

TEST_F(LetterTest, PromptsHelpAndAcceleratorsPerStep) {
  auto prompt = Fn<int32_t (*)(void*)>("EDDgetpromptID");
  auto help = Fn<int32_t (*)(void*)>("EDDgetHelpID");
  EXPECT_EQ(prompt(host->dragger), 402);
  EXPECT_EQ(help(host->dragger), 29517);
  // Outside typing the tool claims no keys, so the table is empty at step 0 and again during the
  // angle drag below.
  EXPECT_TRUE(host->Accelerators().empty());
  EXPECT_EQ(host->LocalMenu().size(), 1u);
  EXPECT_EQ(host->LocalMenu()[0].caption, "Align (T L)...");
  Click(10, 10);
  EXPECT_EQ(prompt(host->dragger), 403);
  EXPECT_EQ(help(host->dragger), 29518);
  const auto keys = host->Accelerators();
  EXPECT_GT(keys.size(), 60u);
  int32_t typing = 0;
  // Adds 1 for each entry whose command is 0. The check after the loop then requires that exactly
  // three entries carry a command of their own.
  for (const ACCEL& k : keys) typing += k.cmd == 0;
  EXPECT_EQ(typing + 3, static_cast<int32_t>(keys.size()));
  EXPECT_EQ(host->LocalMenu().size(), 4u);
  Menu(3);
  EXPECT_EQ(prompt(host->dragger), 401);
  EXPECT_EQ(help(host->dragger), 29516);
  EXPECT_TRUE(host->Accelerators().empty());
  auto lm_help = Fn<int32_t (*)(void*, int32_t)>("EDDGetLMHelpID");
  EXPECT_EQ(lm_help(host->dragger, 1), 29756);
  EXPECT_EQ(lm_help(host->dragger, 3), 29758);
  EXPECT_EQ(lm_help(host->dragger, 0), 29759);
}

TEST_F(LetterTest, TheCaretBlinksOnlyWithFocusAndTwoDrawsRestoreThePixels) {
  SetFocus(host->view_window);
  host->Type(500, "2");  // large enough not to be greeked
  Click(20, 30);
  Chars("caret");
  EXPECT_TRUE(Tool()->caret_shown());
  auto tick = Fn<void (*)(void*, int32_t)>("EDDOnTimer");
  host->UpdateWindow();
  // With forcing off, a tick follows the focus rule. The window is brought up to date first so
  // that the pixels compared below differ by the caret alone.
  Tool()->set_caret_forced(false);
  const bool shown = Tool()->caret_shown();
  const std::vector<uint32_t> with = host->Pixels();
  tick(host->dragger, 30);
  EXPECT_NE(Tool()->caret_shown(), shown);
  EXPECT_NE(host->Pixels(), with);
  // The second tick must give back the exact pixels, which shows that removing the caret leaves no
  // trace on what lies under it.
  tick(host->dragger, 30);
  EXPECT_EQ(Tool()->caret_shown(), shown);
  EXPECT_EQ(host->Pixels(), with);
  // Another timer id is not the caret's and must not toggle it.
  tick(host->dragger, 31);
  EXPECT_EQ(Tool()->caret_shown(), shown);
  // Without the focus it is not drawn.
  if (Tool()->caret_shown()) tick(host->dragger, 30);
  SetFocus(nullptr);
  const std::vector<uint32_t> unfocused = host->Pixels();
  tick(host->dragger, 30);
  EXPECT_FALSE(Tool()->caret_shown());
  EXPECT_EQ(host->Pixels(), unfocused);
  // Forcing overrides the focus rule: the focus is still nowhere, yet the tick shows the caret.
  Tool()->set_caret_forced(true);
  tick(host->dragger, 30);
  EXPECT_TRUE(Tool()->caret_shown());
}

TEST_F(LetterTest, TheCaretStandsInTheWindowAtTheEndOfTheText) {
  SetFocus(host->view_window);
  host->Type(500, "2");
  Click(20, 30);
  Chars("caret");
  host->UpdateWindow();
  auto tick = Fn<void (*)(void*, int32_t)>("EDDOnTimer");
  // Typing may leave the caret in either phase. It is brought to the shown one, so that the next
  // tick hides it and the two pictures differ by the caret.
  if (!Tool()->caret_shown()) tick(host->dragger, 30);
  ASSERT_TRUE(Tool()->caret_shown());
  const std::vector<uint32_t> with = host->Pixels();
  tick(host->dragger, 30);
  const std::vector<uint32_t> without = host->Pixels();
  ASSERT_EQ(with.size(), 800u * 600u);
  // The bounds start inside out, so x2 stays -1 if no pixel differs. Otherwise they close around
  // the changed pixels.
  int x1 = 800, x2 = -1, y1 = 600, y2 = -1;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      if (with[y * 800 + x] != without[y * 800 + x])
        x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
  ASSERT_GE(x2, 0) << "the caret changed no pixel";
  // The text's box in the window: the caret is an upright line at its right end.
  GraphicRecord* text = Tool()->capture()->graphic;
  ASSERT_NE(text, nullptr);
  Extents* box = GraphicGetExtentsSel(text, 0);
  ASSERT_NE(box, nullptr);
  VertexRecord* low = VertexNewEx(ExtentsGetX1(box), ExtentsGetY1(box), 0);
  VertexRecord* high = VertexNewEx(ExtentsGetX2(box), ExtentsGetY2(box), 0);
  // Source and target are the same vertex, so the drawing coordinates are replaced in place by
  // window coordinates. The axes may run the other way there, hence the max and the fabs below.
  ViewportEVtoWV(host->view, low, low, 1);
  ViewportEVtoWV(host->view, high, high, 1);
  const double right = std::max(VertexGetX(low), VertexGetX(high));
  const double height = std::fabs(VertexGetY(high) - VertexGetY(low));
  VertexDispose(&low);
  VertexDispose(&high);
  // A difference of 2 allows a caret three columns wide. It may stand up to 4 pixels from the
  // text's right edge and must be at least half as tall as the text's box.
  EXPECT_LE(x2 - x1, 2);
  EXPECT_NEAR(x1, right, 4);
  EXPECT_GE(y2 - y1, height / 2);
}

TEST_F(LetterTest, TheTimerRunsExactlyWhileTyping) {
  EXPECT_FALSE(Tool()->timer_running());
  Click(10, 10);
  EXPECT_TRUE(Tool()->timer_running());
  Menu(2);
  EXPECT_FALSE(Tool()->timer_running());
  // Enter during a height drag confirms the height and returns to typing, which starts the timer
  // again; it does not finish the text.
  host->Enter();
  EXPECT_EQ(Step(), 3);
  EXPECT_TRUE(Tool()->timer_running());
  Chars("t");
  Click(5, 5);
  EXPECT_FALSE(Tool()->timer_running());
}

TEST_F(LetterTest, CancelWhileTypingFinishesTheTextAndLeavesAFreshRender) {
  host->UpdateWindow();
  Click(10, 10);
  Chars("kept");
  Fn<int32_t (*)(void*)>("EDDcancel")(host->dragger);
  EXPECT_EQ(AddedText(), "kept");
  EXPECT_EQ(Step(), 0);
  // Pending painting is done first, so that the comparison tests the tool's drawing and not an
  // area still waiting for its update.
  host->UpdateWindow();
  ExpectFreshRender();
}

TEST_F(LetterTest, NoEngineBlockLeftAfterTheToolEnds) {
  // The tool started by SetUp is ended first, so the baseline counts no block belonging to a
  // dragger.
  host->End();
  const int64_t blocks = MODLXTestLiveBlocks();
  ASSERT_NE(host->Start(plugin, 0), nullptr);
  Click(10, 10);
  Chars(std::string(300, 'k'));
  EXPECT_TRUE(Tool()->buffer().in_block());
  // Erasing the 300 characters takes the buffer back down from its block. The tool is then ended
  // in the middle of a height drag, so cleanup is tested with text typed and a drag open.
  for (int i = 0; i < 300; ++i) Char(8);
  Chars("ab");
  Menu(2);
  host->End();
  EXPECT_EQ(MODLXTestLiveBlocks(), blocks);
  EXPECT_FALSE(KillTimer(host->main_frame, qv::tools::kCaretTimer));
}

TEST_F(LetterTest, TheDefaultHeightIsStoredQuietlyThenTheHostIsToldOnce) {
  Click(10, 10);
  Chars("h");
  Menu(2);
  EXPECT_TRUE(Tool()->height_pending());
  host->Drag(10, 13);
  EXPECT_NEAR(Tool()->height(), 3, 1e-9);
  // Notes from the typing and the drag are dropped, so what is counted below comes from the
  // confirming Enter.
  host->notes.clear();
  EXPECT_EQ(Enter(), 80);
  EXPECT_FALSE(Tool()->height_pending());
  // The confirmed height must be in two places, the drawing's default graphic and the $TEXTSIZE
  // variable.
  EXPECT_NEAR(GraphicGetTextHeight(DrawingGetDefaults(host->drawing)), 3, 1e-9);
  double size = 0;
  TableRecord* vars = DrawingGetTable(host->drawing, "_DrawingDefaults_");
  ASSERT_TRUE(TableGetNumericVarEx(vars, "$TEXTSIZE", &size));
  EXPECT_NEAR(size, 3, 1e-9);
  int32_t told = 0;
  for (const std::string& n : host->notes) told += n == "variable 20665 changed";
  EXPECT_EQ(told, 1);
  // Both switches are on again: the next change is reported by the engine.
  EXPECT_EQ(TableGetIsNotifyChanges(vars), 1);
  host->notes.clear();
  // Sets the variable directly, without the tool. Had the tool left notification off after its
  // quiet store, no note would arrive here.
  TableSetNumericVarEx(vars, "$TEXTSIZE", 1.5);
  told = 0;
  for (const std::string& n : host->notes) told += n == "variable 20665 changed";
  EXPECT_EQ(told, 1);
}

TEST_F(LetterTest, AChangedJustifyVariableSetsTheLowTwoBits) {
  TableRecord* vars = DrawingGetTable(host->drawing, "_DrawingDefaults_");
  host->dialog_steps.push_back({qv::toolhost::ToolHost::DialogStep::kPress, 1006, ""});
  host->dialog_steps.push_back({qv::toolhost::ToolHost::DialogStep::kPress, IDOK, ""});
  Click(10, 10);
  Menu(0);
  ASSERT_EQ(Tool()->justification(), 8);
  struct Case {
    const char* name;
    uint16_t id;
    int32_t value, expect;
  } cases[] = {{"$EXTERNALJUSTIFY", 20643, 6, 10}, {"$TEXTFORMAT", 20661, 1, 9}, {"$EXTERNALJUSTIFY", 20643, 4, 8}};
  for (const Case& c : cases) {
    TableSetIntVarEx(vars, c.name, c.value);
    ChangeNotifyRecord change{vars, nullptr, c.id, 0, c.id};
    Fn<int32_t (*)(void*, int32_t, const ChangeNotifyRecord*)>("EDDonMODLXchange")(host->dragger, 0, &change);
    EXPECT_EQ(Tool()->justification(), c.expect) << c.name << " " << c.value;
  }
  // A stored value that is none of the nine codes: "Align ...".
  TableSetIntVarEx(vars, "$EXTERNALJUSTIFY", 77777);
  // Restarted so that the tool takes its justification from the stored variable and not from the 8
  // it held.
  host->End();
  ASSERT_NE(host->Start(plugin, 0), nullptr);
  EXPECT_EQ(host->LocalMenu()[0].caption, "Align ...");
  host->dialog_steps.push_back({qv::toolhost::ToolHost::DialogStep::kPress, IDOK, ""});
  EXPECT_EQ(Menu(0), 64);
  EXPECT_EQ(Justify(), 77777) << "no button checked: nothing chosen";
}

TEST_F(LetterTest, FieldsHaveTheirTypesAndTheHeightItsFloor) {
  auto predefined = Fn<int32_t (*)(void*, int32_t)>("EDDpredefined");
  EXPECT_EQ(predefined(host->dragger, 0), 1030);
  EXPECT_EQ(predefined(host->dragger, 1), 1002);
  EXPECT_EQ(Fn<int32_t (*)(void*)>("EDDvarnumber")(host->dragger), 2);
  Click(10, 10);
  Chars("f");
  // Zero and negative heights both end at the floor of 1e-7, so the text keeps a positive size.
  host->Type(500, "0");
  EXPECT_DOUBLE_EQ(Tool()->height(), 1e-7);
  host->Type(500, "-3");
  EXPECT_DOUBLE_EQ(Tool()->height(), 1e-7);
  host->Type(500, "2.5");
  EXPECT_DOUBLE_EQ(Tool()->height(), 2.5);
  host->Type(501, Ang(M_PI / 4).c_str());
  EXPECT_NEAR(Tool()->angle(), M_PI / 4, 1e-9);
  CString text;
  EXPECT_EQ(Tool()->GetFieldText(0, &text), 1030);
  EXPECT_EQ(std::string(static_cast<const char*>(text)), Len(2.5));
  EXPECT_EQ(Tool()->GetFieldText(1, &text), 1002);
}

TEST_F(LetterTest, OnlyTheLastKeyOfABurstLaysTheTextOut) {
  Click(10, 10);
  Chars("a");
  SetActiveWindow(host->main_frame);
  // A key press waiting in the queue tells the tool that more typing follows, so it puts off the
  // layout. Characters are still accepted with 5, but the temporary graphic goes on showing "a".
  ASSERT_TRUE(PostMessage(host->main_frame, WM_KEYDOWN, 'B', 0));
  for (int i = 0; i < 49; ++i) EXPECT_EQ(Char('b'), 5);
  char shown[128] = "";
  TextGetText(Tool()->temp_graphic(), shown, sizeof shown);
  EXPECT_STREQ(shown, "a");
  MSG m;
  // Empties the queue, so that the next character counts as the last of the burst and lays out
  // what was held back: a, 49 times b, and c.
  while (PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
  }
  EXPECT_EQ(Char('c'), 5);
  TextGetText(Tool()->temp_graphic(), shown, sizeof shown);
  EXPECT_EQ(std::string(shown), "a" + std::string(49, 'b') + "c");
}

TEST_F(LetterTest, AFailedTimerStartFails) {
  HWND gone = CreateWindowEx(0, "Static", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(gone, nullptr);
  // A destroyed window leaves a handle that no timer can be started on, which makes the click that
  // begins typing fail with 0xC000.
  DestroyWindow(gone);
  Fn<void (*)(void*, HWND)>("EDDSetMainFrameWnd")(host->dragger, gone);
  EXPECT_EQ(Click(10, 10), 0xC000);
  // The real frame is put back before TearDown, so that the tool ends against a window that
  // exists.
  Fn<void (*)(void*, HWND)>("EDDSetMainFrameWnd")(host->dragger, host->main_frame);
}

TEST_F(LetterTest, ModeChangesAreToldAndACharacterConfirmsADrag) {
  // Counts over the whole log, which is not cleared in between, so the checks compare with the
  // count at the start. Pumping first brings in messages still waiting.
  auto mode_changes = [this] {
    host->Pump();
    int32_t n = 0;
    for (const auto& m : host->log) n += m.message == 4525 && m.wparam == 9;
    return n;
  };
  const int32_t at_start = mode_changes();
  Click(10, 10);
  EXPECT_EQ(mode_changes(), at_start + 1);
  Chars("q");
  Menu(2);
  EXPECT_EQ(mode_changes(), at_start + 2);
  host->Drag(10, 15);
  EXPECT_NEAR(Tool()->height(), 5, 1e-9);
  // The character confirms the dragged height (a beep), then is typed.
  EXPECT_EQ(Char('r'), 5);
  EXPECT_EQ(Step(), 3);
  EXPECT_NEAR(Tool()->height(), 5, 1e-9);
  EXPECT_STREQ(Tool()->typed(), "qr");
  // One character made one step change, from the height drag to typing; taking the r itself adds
  // none.
  EXPECT_EQ(mode_changes(), at_start + 3);
  Click(30, 30);
  EXPECT_EQ(mode_changes(), at_start + 4);
  EXPECT_EQ(AddedText(), "qr");
}

TEST_F(LetterTest, LongTextsTypedIntoTheToolAndErasedBack) {
  Click(10, 10);
  std::string expect;
  for (int i = 0; i < 700; ++i) {
    const char c = static_cast<char>('a' + i % 26);
    ASSERT_EQ(Char(c), 5) << i;
    expect += c;
    // Compares at lengths 255, 256 and 257, around the point where the text outgrows its first
    // storage, and at the full 700.
    if (i == 254 || i == 255 || i == 256 || i == 699) {
      ASSERT_EQ(Tool()->typed(), expect) << i;
    }
  }
  while (!expect.empty()) {
    ASSERT_EQ(Char(8), 5);
    expect.pop_back();
    // Spot checks on the way down, at 679, 582 and so on to 97 and finally 0, since 0 % 97 is 0
    // too.
    if (expect.size() % 97 == 0) {
      ASSERT_EQ(Tool()->typed(), expect);
    }
  }
  // Once erased, the text must have left its allocated block, and a further backspace finds
  // nothing to remove and beeps.
  EXPECT_FALSE(Tool()->buffer().in_block());
  EXPECT_EQ(Char(8), 1);
}

}  // namespace
}  // namespace tooltest
