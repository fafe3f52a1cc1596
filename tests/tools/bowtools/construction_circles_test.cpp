// The construction circles: on the construction layer and unlimited, without
// the drawing's style tree and not restyled by its changes; the first circle
// of radius 0.001, locked sizes applied at the drag; Finish, level,
// inquiry 15 and the cancel answers.
#include "bow_fixture.h"
#include "construction.h"
#include "construction_circles.h"
#include "modlx/host.h"

namespace tooltest {
namespace {

using namespace qv::tools;

using ConstructionTest = BowTest;

// Drives tools 10, 11 and 12 through the host with clicks, drags and typed fields, and compares
// the graphic still being built (Temp) with the one the commit leaves in the drawing (Added).
// Tools 10 and 11 commit on their second click, tool 12 on its third. Answers are checked along
// with the state, since the host acts on them. Within a loop each tool is ended before the next
// one starts, so no step or temporary circle carries over.
TEST_F(ConstructionTest, CommittedOnTheConstructionLayerUnlimited) {
  for (int32_t tool : {10, 11, 12}) {
    EXPECT_EQ(StartTool(tool), tool == 12 ? 2 : 22);
    EXPECT_EQ(Call0("EDDlevel"), 20);
    EXPECT_EQ(Call1("EDDExtInquiry", 15), 0);
    EXPECT_EQ(Call1("EDDExtInquiry", 0), 1);
    EXPECT_EQ(Call0("EDDcancancel"), 1);
    EXPECT_EQ(Click(20, 20), 0x1000) << tool;
    EXPECT_NEAR(Values(Temp()).r, 0.001, 1e-12) << tool;
    Click(30, 20);
    // The third point is off the line through the first two, so a circle exists: (20,20), (30,20)
    // and (25,25) all lie 5 from (25,20).
    if (tool == 12) Click(25, 25);
    GraphicRecord* g = Added();
    ASSERT_NE(g, nullptr) << tool;
    EXPECT_EQ(GraphicGetLayer(g), GetConstructionLayer(host->drawing)) << tool;
    EXPECT_TRUE(prGraphicGetFlags(g) & GRAPHIC_UNLIMITED) << tool;
    EXPECT_EQ(GraphicGetStyleTreeOnly(g), 0) << tool;
    EXPECT_EQ(GraphicGetClosed(g), 1) << tool;
    EXPECT_NE(host->Dump().find(tool == 10 ? "undo \"Constr Circle\"" : tool == 11 ? "undo \"Constr Circle 2 Pt\""
                                                                                   : "undo \"Constr Circle 3 Pt\""),
              std::string::npos);
    CheckUndoRedo();
    host->End();
  }
  // The field ids of the construction sizes.
  StartTool(10);
  EXPECT_EQ(Call1("EDDpredefined", 0), 1047);
  EXPECT_EQ(Call1("EDDpredefined", 1), 1046);
  host->End();
  StartTool(11);
  EXPECT_EQ(Call1("EDDpredefined", 0), 1045);
  EXPECT_EQ(Call1("EDDpredefined", 1), 1046);
  EXPECT_EQ(Call1("EDDpredefined", 2), 1048);
}

TEST_F(ConstructionTest, NotRestyledByChanges) {
  auto change = Fn<int32_t (*)(void*, int32_t, const ChangeNotifyRecord*)>("EDDonMODLXchange");
  for (int32_t tool : {10, 11, 12}) {
    StartTool(tool);
    Click(20, 20);
    GraphicRecord* t = Temp();
    // 77 is just a marker: a restyle that wrote the tree would replace it, so finding it again
    // after the notification proves the circle was skipped.
    prGraphicSetStyleTreeOnly(t, 77);
    const int16_t layer = GraphicGetLayer(t);
    ChangeNotifyRecord rec{};
    EXPECT_EQ(change(host->dragger, 0, &rec), 0);
    EXPECT_EQ(GraphicGetStyleTreeOnly(t), 77) << tool;
    EXPECT_EQ(GraphicGetLayer(t), layer) << tool;
    host->End();
  }
}

TEST_F(ConstructionTest, FinishAndTheCancelAnswers) {
  struct Row {
    // With no click yet, cancel answers 0x4000; after a click it repeats the answer StartTool
    // gave, 22 for tools 10 and 11 and 2 for tool 12.
    int32_t tool, clicks, cancel;
  } rows[] = {{10, 0, 0x4000}, {10, 1, 22}, {11, 0, 0x4000}, {11, 1, 22},
              {12, 0, 0x4000}, {12, 1, 2},  {12, 2, 2}};
  auto cancel = Fn<int32_t (*)(void*)>("EDDcancel");
  for (const Row& row : rows) {
    StartTool(row.tool);
    for (int32_t k = 0; k < row.clicks; ++k) Click(10 + 10 * k, 10 + 3 * k);
    const std::string before = host->Dump();
    // Paints the half-built circle first, so the later render check can notice one that cancel
    // left on screen.
    if (row.clicks) host->UpdateWindow();
    EXPECT_EQ(cancel(host->dragger), row.cancel) << row.tool << " " << row.clicks;
    EXPECT_EQ(host->Dump(), before);
    // Cancel goes straight back to step 0, even after two clicks of tool 12, not one click at a
    // time.
    if (row.cancel != 0x4000) {
      EXPECT_EQ(Step(), 0);
    }
    ExpectFreshRender();
    host->End();
  }
  // "Finish" (menu and Alt+F) answers 0x6000 with nothing changed.
  for (int32_t tool : {10, 11, 12}) {
    StartTool(tool);
    EXPECT_EQ(Call0("EDDgetfirstLMIDS"), 1);  // string 100 as the host's command 1
    EXPECT_EQ(Call0("EDDgetnextLMIDS"), 0);
    EXPECT_EQ(Call1("EDDGetLMHelpID", 1), 29700);
    Click(20, 20);
    const std::string before = host->Dump();
    ASSERT_EQ(host->LocalMenu().size(), 1u);
    EXPECT_EQ(host->LocalMenu()[0].caption, "Finish");
    EXPECT_EQ(host->ChooseMenu(1, 1), 0x6000);
    EXPECT_EQ(host->Dump(), before);
    std::vector<ACCEL> acc = host->Accelerators();
    ASSERT_EQ(acc.size(), 1u) << tool;
    EXPECT_EQ(acc[0].key, 'F');
    // Masked because fVirt can carry other flags beside FALT.
    EXPECT_EQ(acc[0].fVirt & FALT, FALT);
    host->End();
  }
}

// A locked size applies from the first drag on (the first circle keeps 0.001).
TEST_F(ConstructionTest, LockedSizesApplyAtTheDrag) {
  StartTool(10);
  host->Type(500, Len(4).c_str());
  host->Lock(500, 1);
  Click(20, 20);
  EXPECT_NEAR(Values(Temp()).r, 0.001, 1e-12);
  // The pointer is only 2 from the centre, yet the locked 4 wins. The next drag answers 0 because
  // the radius stays 4.
  EXPECT_EQ(host->Drag(22, 20), 4);
  EXPECT_NEAR(Values(Temp()).r, 4, 1e-9);
  EXPECT_EQ(host->Drag(23, 20), 0);
  Click(30, 20);
  EXPECT_NEAR(Values(Added()).r, 4, 1e-9);
  host->End();
  StartTool(11);
  host->Type(500, Len(6).c_str());
  // The locked 6 at 90 degrees puts the second point at (20,26), whatever the pointer does: centre
  // (20,23), radius 3. The pointer at (25,30) alone would give centre (22.5,25) and radius about
  // 5.59.
  host->Type(502, Ang(kPi / 2).c_str());
  host->Lock(500, 1);
  host->Lock(502, 1);
  Click(20, 20);
  EXPECT_NEAR(Values(Temp()).r, 0.001, 1e-12);
  host->Drag(25, 30);
  Click(25, 30);
  const ArcValues v = Values(Added());
  EXPECT_NEAR(v.r, 3, 1e-9);
  EXPECT_NEAR(v.cx, 20, 1e-9);
  EXPECT_NEAR(v.cy, 23, 1e-9);
}

}  // namespace
}  // namespace tooltest
