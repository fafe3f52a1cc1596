// AIDTOOLS40's table, requirements, strings, toolbar, accelerators and
// factory, and the answers of each tool to the host's inquiries by step.
#include <cstdlib>
#include <cstring>

#include "aid_fixture.h"

namespace tooltest {
namespace {

// One expected table row. A row's position in kRows is the tool number, since the test compares
// plugin.tools[i] with kRows[i], so the rows can't be reordered or have one inserted without
// moving the numbers the other tests use.
struct Row {
  const char* path;
  const char* caption;
  const char* status;
  const char* tooltip;
  // Compared with the tool's help_id; the three pick rows at the end expect 0.
  int32_t command;
};
constexpr Row kRows[14] = {
    {"Insert\nConstruction\nAngularLine", "&Angular Line", "Insert an oblique construction line", "Angular Constr",
     29480},
    {"Insert\nConstruction\nVerticalLine", "&Vertical Line", "Insert a vertical construction line", "Vertical Constr",
     29482},
    {"Insert\nConstruction\nHorizontalLine", "&Horizontal Line", "Insert a horizontal construction line",
     "Horizontal Constr", 29483},
    {"Edit\nClear\nConstruction", "&Construction", "Delete construction lines or circles", "Delete Construction",
     29484},
    {"View\nZoom\nWindow", "Zoom &Window", "Select a rectangular area to fill the window", "Zoom Window", 29472},
    {"View\nCreateView", "Create &View", "Select a rectangular area to save as a named view", "Save Named View",
     29474},
    {"View\nPanToPoint", "&Pan to Point", "Center the view around defined point", "Point pan", 29476},
    {"View\nVectorPan", "Vector Pa&n", "Change the view by moving defined point", "Vector pan", 29477},
    {"Modes\nCoordinate\nRelocateOrigin", "Re&locate Origin", "Relocate the Relative/Polar origin",
     "Relocate Origin", 29479},
    {"Insert\nViewport", "&Viewport", "Select a rectangular area to create the viewport", "Insert Viewport", 29485},
    {"View\nAerial", "&Aerial View", "Select a rectangular area to create the aerial view", "Aerial View", 29544},
    {"View\nPick\nPoint", "&Point", "Pick objects at a point", "Pick Point", 0},
    {"View\nPick\nRectangle", "&Rectangle", "Pick objects within a rectangular area", "Pick Rect", 0},
    {"View\nPick\nIntersection", "&Intersection", "Pick an intersection point", "Pick Xpoint", 0},
};

// Checks the raw registration call first, including who frees what, then the tools in the
// fixture's plugin against kRows.
TEST_F(AidTest, FourteenRowsWithTheirRequirements) {
  using Register = int32_t (*)(ToolRegistration**, int32_t*);
  // Starts at 7 because a call that fills the table sets the flag to 1: a value other than 1 shows
  // that the null call left it alone.
  int32_t flag = 7;
  EXPECT_EQ(Fn<Register>("ETRegisterTools")(nullptr, &flag), 14);
  EXPECT_EQ(flag, 7);  // a null table: nothing made, nothing set
  ToolRegistration* table = nullptr;
  EXPECT_EQ(Fn<Register>("ETRegisterTools")(&table, &flag), 14);
  EXPECT_EQ(flag, 1);
  // Stops the test here, as the loop below indexes the table.
  ASSERT_NE(table, nullptr);
  for (int32_t i = 0; i < 14; ++i) {
    EXPECT_EQ(table[i].requirement_size, 28) << i;
    // The caller owns the four strings and the requirement block of each row, all from malloc.
    // They have to go before the table itself, which holds the only pointers to them.
    for (char* text : {table[i].menu_path, table[i].menu_caption, table[i].status_text, table[i].tooltip}) std::free(text);
    std::free(table[i].requirement);
  }
  std::free(table);
  EXPECT_EQ(Fn<int32_t (*)()>("EDDGetDraggersCount")(), 14);
  // Must hold before the loop, which indexes plugin.tools up to 13.
  ASSERT_EQ(plugin.tools.size(), 14u);
  for (size_t i = 0; i < 14; ++i) {
    const auto& t = plugin.tools[i];
    const Row& r = kRows[i];
    EXPECT_EQ(t.menu_path, r.path) << i;
    EXPECT_EQ(t.caption, r.caption) << i;
    EXPECT_EQ(t.status, r.status) << i;
    EXPECT_EQ(t.tooltip, r.tooltip) << i;
    EXPECT_EQ(t.own_objects, 1) << i;
    EXPECT_EQ(t.help_id, r.command) << i;
    EXPECT_EQ(t.flags & 1, 0) << i;
    // Only row 3, the delete tool, has bit 2 set and walks with 512 in place of 1. Bit 1 is clear
    // in every row.
    EXPECT_EQ(t.flags & 2, i == 3 ? 2 : 0) << i;
    EXPECT_EQ(t.walk_flags, i == 3 ? 512 : 1) << i;
    EXPECT_EQ(t.regen_id, 0) << i;
    EXPECT_EQ(t.min_count, 1) << i;
    EXPECT_EQ(t.kind_mask, 3) << i;
    EXPECT_EQ(Fn<int32_t (*)(int32_t)>("EDDIsSelector")(static_cast<int32_t>(i)), 0) << i;
  }
}

TEST_F(AidTest, FactoryMakesEveryTool) {
  using Create = void* (*)(int32_t, int32_t);
  using Destroy = void (*)(void*, int32_t);
  auto create = Fn<Create>("EDDCDragger");
  // Runs past both ends: -1, 14 and 15 must give null, 0 to 13 a dragger. The tool is the
  // difference of the two arguments, so create(5000, 5003) asks for tool 3 and create(5000, 4999)
  // for none.
  for (int32_t i = -1; i <= 15; ++i) {
    const bool made = i >= 0 && i <= 13;
    const int64_t before = MODLXTestLiveBlocks();
    void* d = create(5000, 5000 + i);
    EXPECT_EQ(d != nullptr, made) << i;
    if (d) Fn<Destroy>("EDDDDragger")(d, 0);
    // Checked for refused numbers too: a null answer may not leave a block behind, and a made
    // dragger must give back all it took.
    EXPECT_EQ(MODLXTestLiveBlocks(), before) << i;
  }
  auto local = Fn<GraphicRecord* (*)(DrawingRecord*, int32_t)>("EDDFindLocalTree");
  // A sample of tools with no tree of their own. Tool 9 is not among them: the viewport test
  // expects its local tree to be the drawing's default tree.
  for (int32_t i : {0, 3, 4, 8, 13}) EXPECT_EQ(local(host->drawing, i), nullptr) << i;
}

TEST_F(AidTest, ToolbarImagesAndAccelerators) {
  // Nine records of 17 bytes and one byte more, 154 in all.
  EXPECT_EQ(Fn<int32_t (*)()>("EDDGetTBResourceLength")(), 9 * 17 + 1);
  auto button = Fn<int32_t (*)(int32_t, void*, int32_t)>("EDDGetTBRButton");
  for (int32_t i = 0; i < 9; ++i) {
    uint8_t record[17];
    // Filled with 0xAA so that a byte the call leaves unwritten fails the comparison; zeros would
    // hide it, as 16 of the 17 expected bytes are 0.
    std::memset(record, 0xAA, sizeof record);
    ASSERT_EQ(button(i, record, 17), 1) << i;
    const uint8_t want[17] = {0, 0x10};
    EXPECT_EQ(std::memcmp(record, want, 17), 0) << i;
  }
  uint8_t past[17] = {};
  // The records are numbered 0 to 8, so 9 is the first number past the end.
  EXPECT_EQ(button(9, past, 17), 0);
  auto image = Fn<int32_t (*)(int32_t)>("EDDGetImageID");
  EXPECT_EQ(image(0), 46);
  EXPECT_EQ(image(2), 48);
  // The line tools' Finish: the local menu, Ctrl+F and the help id of host item 1.
  for (int32_t tool : {0, 1, 2}) {
    StartTool(tool);
    const auto menu = host->LocalMenu();
    ASSERT_EQ(menu.size(), 1u) << tool;
    EXPECT_EQ(menu[0].caption, "Finish") << tool;
    const auto keys = host->Accelerators();
    ASSERT_EQ(keys.size(), 1u) << tool;
    EXPECT_EQ(keys[0].key, 'F') << tool;
    EXPECT_TRUE(keys[0].fVirt & FCONTROL) << tool;
    EXPECT_FALSE(keys[0].fVirt & FALT) << tool;
    // The shortcut gives the same 0x6000 as choosing Finish from the local menu.
    EXPECT_EQ(host->ChooseAccelerator(keys[0]), 0x6000) << tool;
    EXPECT_EQ(Call1("EDDGetLMHelpID", 1), 29732) << tool;
    // The menu has one item, so item 2 has no help id.
    EXPECT_EQ(Call1("EDDGetLMHelpID", 2), 0) << tool;
    host->End();
  }
}

// What each tool answers before its first point and after it.
struct Answers {
  // The rows are found by this number, not by position: tool 5 stands after 8.
  int32_t tool;
  // A name ending in 0 is the answer before the first point, in 1 the answer after it. The second
  // kind is read only for the tools that the test clicks, so in the rows of tools 1, 2, 3, 6, 8
  // and 11 those values are not checked.
  int32_t level, prompt0, prompt1, help0, help1, cancancel, dragdepressed1, filtered, coordmodes, inquiry0,
      inquiry15, predefined0, varnumber, cursor;
};
// cursor -1: the frame's default cursor of a graphic tool.
constexpr Answers kAnswers[] = {
    {0, 20, 406, 407, 29480, 29481, 1, 1, 1, 0, 1, 0, 1017, 1, -1},
    {1, 20, 408, 408, 29482, 29482, 1, 0, 1, 0, 1, 1, 0, 0, -1},
    {2, 20, 409, 409, 29483, 29483, 1, 0, 1, 0, 1, 1, 0, 0, -1},
    {3, 1, 410, 410, 29484, 29484, 1, 0, 1, 0, 1, 1, 0, 0, -1},
    {4, 100, 400, 401, 29472, 29473, 1, 1, 0, 0, 1, 1, 0, 0, 1116},
    {6, 101, 402, 402, 29476, 29476, 1, 0, 0, 0, 0, 1, 0, 0, 1114},
    {7, 101, 403, 404, 29477, 29478, 1, 1, 0, 0, 0, 1, 0, 0, 1115},
    {8, 99, 405, 405, 29479, 29479, 1, 0, 1, 1, 1, 1, 0, 0, 1120},
    {5, 100, 400, 401, 29474, 29475, 1, 1, 0, 0, 1, 1, 0, 0, 1116},
    {9, 100, 400, 401, 29485, 29486, 0, 1, 1, 0, 1, 1, 0, 0, 1116},
    {10, 100, 400, 401, 29544, 29545, 1, 1, 0, 0, 1, 1, 0, 0, 1116},
    {11, 100, 400, 400, 29544, 29544, 1, 0, 0, 0, 1, 1, 0, 0, 1116},
    {12, 100, 400, 401, 29544, 29545, 1, 1, 0, 0, 1, 1, 0, 0, 1116},
    {13, 999, 411, 412, 29487, 29488, 0, 0, 0, 0, 1, 1, 0, 0, 32512},
};

TEST_F(AidTest, AnswersPerToolAndStep) {
  for (const Answers& a : kAnswers) {
    StartTool(a.tool);
    const int32_t cursor = Call0("EDDcurrentcursor");
    EXPECT_EQ(Call0("EDDlevel"), a.level) << a.tool;
    EXPECT_EQ(Call0("EDDgetpromptID"), a.prompt0) << a.tool;
    EXPECT_EQ(Call0("EDDgetHelpID"), a.help0) << a.tool;
    EXPECT_EQ(Call0("EDDcancancel"), a.cancancel) << a.tool;
    EXPECT_EQ(Call0("EDDcandragdepressed"), 0) << a.tool;
    EXPECT_EQ(Call0("EDDwantsnextpointfiltered"), a.filtered) << a.tool;
    EXPECT_EQ(Call0("EDDOnCommandCoordModes"), a.coordmodes) << a.tool;
    EXPECT_EQ(Call1("EDDExtInquiry", 0), a.inquiry0) << a.tool;
    EXPECT_EQ(Call1("EDDExtInquiry", 15), a.inquiry15) << a.tool;
    EXPECT_EQ(Call1("EDDpredefined", 0), a.predefined0) << a.tool;
    EXPECT_EQ(Call0("EDDvarnumber"), a.varnumber) << a.tool;
    // A cursor of -1 is not compared.
    if (a.cursor >= 0) {
      EXPECT_EQ(cursor, a.cursor) << a.tool;
    }
    if (a.tool == 13) {
      // The click at (20, 20) below needs a graphic under it: on an empty spot this tool beeps and
      // stays at step 0.
      Line(0, 20, 80, 20);
      EXPECT_EQ(Call0("EDDallowsUndo"), 1);
    }
    // The tools whose first click leads to a second step. Pick point (11), for one, is done with
    // its single click and back at step 0.
    if (a.tool == 0 || a.tool == 4 || a.tool == 7 || a.tool == 5 || a.tool == 9 || a.tool == 10 || a.tool == 12 ||
        a.tool == 13) {
      Click(20, 20);
      EXPECT_EQ(Step(), 1) << a.tool;
      EXPECT_EQ(Call0("EDDgetpromptID"), a.prompt1) << a.tool;
      EXPECT_EQ(Call0("EDDgetHelpID"), a.help1) << a.tool;
      EXPECT_EQ(Call0("EDDcandragdepressed"), a.dragdepressed1) << a.tool;
      // After the first point every one of these can be cancelled, also 9 and 13, which answer 0
      // before it.
      EXPECT_EQ(Call0("EDDcancancel"), 1) << a.tool;
    }
    // Tools 4, 5, 7, 10 and 12 are asked at step 1 here, after their click; 6, 8 and 11 are still
    // before their first point.
    if (a.tool >= 4 && a.tool != 9 && a.tool != 13) {
      EXPECT_EQ(Call0("EDDonenter"), 0) << a.tool;
      EXPECT_EQ(Call1("EDDshiftdown", 16), 0) << a.tool;
      EXPECT_EQ(Call1("EDDshiftup", 16), 0) << a.tool;
    }
    host->End();
  }
}

}  // namespace
}  // namespace tooltest

namespace tooltest {
namespace {

// "Undefined" is no style of the host: the tools run without a default
// tree; a view tool interrupting the delete tool hands its tree back.
TEST_F(AidTest, UndefinedToolsRunWithoutADefaultTree) {
  for (int32_t tool : {0, 1, 2}) {
    StartTool(tool);
    EXPECT_EQ(DrawingGetDefaultTree(host->drawing), nullptr) << tool;
    host->End();
  }
  StartTool(3);  // "Generic Properties"
  GraphicRecord* generic = DrawingGetDefaultTree(host->drawing);
  ASSERT_NE(generic, nullptr);
  for (int32_t tool : {4, 6, 7, 8}) {
    // Started through the host with the delete tool still running, so that it is interrupted and
    // not ended.
    host->StartTool(plugin, tool);
    EXPECT_EQ(DrawingGetDefaultTree(host->drawing), nullptr) << tool;
    host->ApplyAnswer(0x6000);  // done: the delete tool resumes
    // The very same tree, by pointer, and not an equal one made anew. Each round needs it back, as
    // the next view tool interrupts the same delete tool again.
    EXPECT_EQ(DrawingGetDefaultTree(host->drawing), generic) << tool;
  }
}

}  // namespace
}  // namespace tooltest
