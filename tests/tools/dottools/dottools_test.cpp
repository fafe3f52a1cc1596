// DOTTOOLS40: its table, resources, factory and local tree, and the point
// tool's clicks, $POINTTYPE written once and followed when changed
// elsewhere, Enter and Esc, each point undone and redone.
#include "twin_fixture.h"

namespace tooltest {
namespace {

// Starts the five point tools in the host's drawing and judges each by what it leaves there: the
// variable's value, the graphics, the undo titles and the dump. The variable 20648 is the state
// that the tool and the drawing share. A tool's first reset stores its index there, and a later
// outside change to another tool's index makes the host switch tools. A click passes through the
// host to the active tool, which answers 0x1002 and adds one graphic under its own undo record.
constexpr uint16_t kPointType = 20648;

class PointTools : public TwinTest {
 protected:
  PointTools() : TwinTest("DOTTOOLS40") {}
};

TEST_F(PointTools, TableResourcesFactoryAndTree) {
  auto reg = Fn<int32_t (*)(void*, int32_t*)>("ETRegisterTools");
  int32_t flag = 7;
  const int64_t blocks = MODLXTestLiveBlocks();
  // A null first argument still gets the tool count, with the flag left at 7 and no block left
  // allocated.
  EXPECT_EQ(reg(nullptr, &flag), 5);
  EXPECT_EQ(flag, 7);
  EXPECT_EQ(MODLXTestLiveBlocks(), blocks);
  EXPECT_EQ(Fn<int32_t (*)()>("EDDGetDraggersCount")(), 5);
  const char* names[] = {"Dot", "Star", "Square", "Cross", "Circle"};
  const char* captions[] = {"&Dot", "&Star", "S&quare", "C&ross", "&Circle"};
  ASSERT_EQ(plugin.tools.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const auto& t = plugin.tools[i];
    EXPECT_EQ(t.menu_path, std::string("Insert\nPoint\n") + names[i]);
    EXPECT_EQ(t.caption, captions[i]);
    EXPECT_EQ(t.status, std::string("Insert a ") + (i == 0 ? "dot" : i == 1 ? "star" : i == 2 ? "square" : i == 3 ? "cross" : "circle") + " point");
    EXPECT_EQ(t.tooltip, names[i]);
    EXPECT_EQ(t.own_objects, 1);
    EXPECT_EQ(t.help_id, 29491);
    EXPECT_EQ(t.flags + t.walk_flags + t.regen_id + t.min_count + t.kind_mask, 0);
  }
  char b[256];
  ASSERT_EQ(Fn<int32_t (*)(char*, int32_t, int32_t)>("EDDLoadPromptString")(b, 400, sizeof b), 1);
  EXPECT_STREQ(b, "Define the position of the marker");
  CheckToolbarAndImages(5, {0});
  CheckFactoryRefuses({5, 6, -1});
  EXPECT_TRUE(SameClass(0, 4));
  auto find = Fn<GraphicRecord* (*)(DrawingRecord*, int32_t)>("EDDFindLocalTree");
  TableRecord* styles = DrawingGetPropertyStyles(host->drawing);
  const uint16_t count = TableCount(styles);
  // Indices just past either end, 5 and -1, find no tree and add no property style. Indices 0 and
  // 4 then share a single tree, which starting tool 2 makes the drawing's default.
  EXPECT_EQ(find(host->drawing, 5), nullptr);
  EXPECT_EQ(find(host->drawing, -1), nullptr);
  EXPECT_EQ(TableCount(styles), count);
  GraphicRecord* tree = find(host->drawing, 0);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(find(host->drawing, 4), tree);
  StartTool(2);
  EXPECT_EQ(DrawingGetDefaultTree(host->drawing), tree);
  EXPECT_EQ(Call0("EDDGetRegenMethod"), Regen("QVW30POINT"));
}

TEST_F(PointTools, FirstResetWritesTheTypeOnce) {
  SetVar(kPointType, 0);
  EXPECT_EQ(StartTool(2), 2);
  EXPECT_EQ(Var(kPointType), 2);
  // With notices off, the variable goes from 2 to 0 unheard; otherwise the change would switch to
  // tool 0. Neither the click nor the second reset may put the 2 back.
  MODLXSetGlobalNotify(0);
  SetVar(kPointType, 0);
  MODLXSetGlobalNotify(1);
  EXPECT_EQ(host->Point(1, 1), 0x1002);
  EXPECT_EQ(Call1("EDDreset", 0), 2);
  EXPECT_EQ(Var(kPointType), 0);
  EXPECT_EQ(Call0("EDDgetpromptID"), 400);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29491);
  EXPECT_EQ(Call0("EDDvarnumber"), 0);
}

TEST_F(PointTools, EachClickIsAPointWithItsOwnUndoRecord) {
  StartTool(0);
  const Points at = {{1, 2}, {5, 5}, {9, 1}, {12, 7}, {20, 3}};
  for (const auto& p : at) {
    // The click at (9,1) follows a drag to (12,0), yet the vertex must be (9,1): the position
    // comes from the click and not from the last move.
    if (p.first > 5) host->Drag(p.first + 3, p.second - 1);  // the pointer elsewhere before the click
    EXPECT_EQ(host->Point(p.first, p.second), 0x1002);
    EXPECT_EQ(UndoTitle(), "Dot");
    CheckUndoRedo();
  }
  const auto g = Graphics();
  ASSERT_EQ(g.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(GraphicGetKind(g[i]), 11);
    EXPECT_EQ(GraphicGetRegenMethod(g[i]), Regen("QVW30POINT"));
    EXPECT_EQ(Vertices(g[i]), Points{at[i]});
    EXPECT_EQ(VertexGetZ(GraphicVertexAt(g[i], 0)), 0.0);
  }
  // Five undos for five clicks, after which the dump may list no graphic at all.
  for (int k = 0; k < 5; ++k) ASSERT_TRUE(UndoEngineUndo(host->drawing));
  EXPECT_EQ(host->Dump().find(" kind "), std::string::npos) << host->Dump();
}

TEST_F(PointTools, OutsideChangeSwitchesTheTool) {
  StartTool(0);
  host->log.clear();
  SetVar(kPointType, 3);
  // Ids are the first id plus the index, so the value 3 moves the host from 1000 to 1003.
  EXPECT_EQ(Switches(), (std::vector<std::pair<int32_t, int32_t>>{{1000, 1003}}));
  EXPECT_EQ(host->active_tool_id, 1003);
  host->Point(4, 4);
  EXPECT_EQ(UndoTitle(), "Cross");
  host->log.clear();
  // None of these is an index from 0 to 4, so Cross stays active. 65539 has 3 in its low 16 bits,
  // but that is the current tool.
  for (int32_t v : {5, -1, 65539, 100}) SetVar(kPointType, v);
  EXPECT_TRUE(Switches().empty());
  host->Point(6, 4);
  EXPECT_EQ(UndoTitle(), "Cross");
}

TEST_F(PointTools, ChangeBeforeTheToolsOwnWriteIsIgnored) { ExpectChangeBeforeOwnWriteIgnored(1, kPointType, 3); }

TEST_F(PointTools, EnterOnlyResetsAndEscAnswersNotReady) {
  StartTool(4);
  host->Drag(10, 10);
  // Enter answers 2, as a reset does, and places no point although the pointer is over the
  // drawing.
  EXPECT_EQ(host->Enter(), 2);
  EXPECT_TRUE(Graphics().empty());
  EXPECT_EQ(Call0("EDDcancancel"), 1);
  host->Drag(20, 10);
  EXPECT_EQ(host->Cancel(), 0x4000);
  host->Drag(20, 10);
  CheckCancelLeavesFreshRender();
  // The next move shows the marker again and a click places it.
  host->Drag(30, 10);
  EXPECT_EQ(host->Point(30, 10), 0x1002);
  EXPECT_EQ(Graphics().size(), 1u);
}

TEST_F(PointTools, WithoutThePointKindAPointIsAPlainVertexGraphic) {
  HideRegenKinds();
  StartTool(3);
  EXPECT_EQ(host->Point(2, 3), 0x1002);
  ASSERT_EQ(Graphics().size(), 1u);
  // Only the regen method falls back to 0. The graphic, its vertex and its undo title are the same
  // as with the kind present.
  EXPECT_EQ(GraphicGetRegenMethod(LastGraphic()), 0);
  EXPECT_EQ(Vertices(LastGraphic()), (Points{{2, 3}}));
  EXPECT_EQ(UndoTitle(), "Cross");
}

}  // namespace
}  // namespace tooltest
