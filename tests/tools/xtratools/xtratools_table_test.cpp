// XTRATOOLS40's table and factory: the seven tools' texts and
// requirements with the double-line kind's id looked up at registration,
// the toolbar records and images, the factory's indices, and the answers
// in which every corner tool differs from the frame.
#include <cstring>

#include "motionkit.h"
#include "xtra_fixture.h"

namespace xtratest {
namespace {

// Adds nothing to XtraTest: plugin and host come from the base, and the name only groups the tests
// of this table.
class XtraTableTest : public XtraTest {};

// One expected table row. dline marks the rows whose regen id must equal the one DLineKind() finds
// at run time; a constant table cannot hold that number, so the other rows simply expect 0.
struct ToolRow {
  const char* status;
  const char* tooltip;
  const char* path;
  const char* caption;
  int32_t help, min_count, kind_mask;
  bool dline;
};

// The position in this array is the tool's index for the factory and for Begin. Row 6 is the
// fillet, for example, which FilletAnswersOfItsOwn starts with Begin(6) and checks against the
// same help id, 29464.
const ToolRow kRows[7] = {
    {"Create a chamfer a given distance from an intersection", "Chamfer (Distance and Distance)",
     "Modify\nChamfer\nDistanceDistance", "&Distance/Distance", 29458, 1, 1, false},
    {"Create a chamfer defined by its distance and angle", "Chamfer (Distance and Angle)",
     "Modify\nChamfer\nDistanceAngle", "Distance/&Angle", 29459, 1, 1, false},
    {"Create a chamfer defined by its length and angle", "Chamfer (Length and Angle)",
     "Modify\nChamfer\nLengthAngle", "&Length/Angle", 29460, 1, 1, false},
    {"Extend two lines to a meeting point", "Meet 2 Lines", "Modify\nMeet2Lines", "&Meet 2 Lines", 29466, 2, 1,
     false},
    {"Extend line to a meeting point", "T Meet Double Lines", "Modify\nTMeet2DoubleLines", "T-M&eet 2 Double Lines",
     29468, 1, 1, true},
    {"Clean meeting point", "X Meet Double Lines", "Modify\nIntersect2DoubleLines", "I&ntersect 2 Double Lines",
     29470, 1, 1, true},
    {"Connect two lines with a smooth arc", "Fillet", "Modify\nFillet", "F&illet", 29464, 1, 3, false},
};

TEST_F(XtraTableTest, SevenToolsWithTheirTextsAndRequirements) {
  ASSERT_EQ(plugin.tools.size(), 7u);
  EXPECT_EQ(plugin.Get<int32_t (*)()>("EDDGetDraggersCount")(), 7);
  const int32_t dline = DLineKind();
  // Without this check a failed lookup would go unseen, because the double-line rows would then
  // compare 0 with 0 and pass.
  EXPECT_NE(dline, 0);
  for (size_t i = 0; i < 7; ++i) {
    const auto& t = plugin.tools[i];
    const ToolRow& r = kRows[i];
    EXPECT_EQ(t.status, r.status) << i;
    EXPECT_EQ(t.tooltip, r.tooltip) << i;
    EXPECT_EQ(t.menu_path, r.path) << i;
    EXPECT_EQ(t.caption, r.caption) << i;
    EXPECT_EQ(t.own_objects, 1) << i;
    EXPECT_EQ(t.help_id, r.help) << i;
    // Only the bit of value 2 is required; the other bits of flags may change without failing the
    // test.
    EXPECT_EQ(t.flags & 2, 2) << i;
    EXPECT_EQ(t.walk_flags, 1) << i;
    EXPECT_EQ(t.min_count, r.min_count) << i;
    EXPECT_EQ(t.kind_mask, r.kind_mask) << i;
    EXPECT_EQ(t.regen_id, r.dline ? dline : 0) << i;
  }
}

class StubTableTest : public StubTest {};

TEST_F(StubTableTest, ARegenKindNotRegisteredGivesIdZero) {
  // The stub's third tool names a kind no application has.
  ASSERT_EQ(plugin.tools.size(), 3u);
  EXPECT_EQ(plugin.tools[2].regen_id, 0);
  // A failed lookup costs the row nothing but its regen id: it stays in the table with its help
  // id.
  EXPECT_EQ(plugin.tools[2].help_id, 29470);
}

TEST_F(XtraTableTest, ToolbarRecordsAndImages) {
  // Seven records of 17 bytes and one closing byte, 120 bytes in all.
  ASSERT_EQ(plugin.toolbar.size(), 7u * 17u + 1u);
  for (size_t i = 0; i < plugin.toolbar.size(); ++i) {
    // Only the second byte of a record is set: offsets 1, 18, 35 and so on up to 103. Offset 1
    // holds 0x50, the other six hold 0x10, and the closing byte at offset 119 is 0.
    const uint8_t expected = i % 17 == 1 && i < 7 * 17 ? (i == 1 ? 0x50 : 0x10) : 0;
    EXPECT_EQ(plugin.toolbar[i], expected) << i;
  }
  auto image = plugin.Get<int32_t (*)(int32_t)>("EDDGetImageID");
  EXPECT_EQ(image(0), 46);
  EXPECT_EQ(image(2), 48);
}

TEST_F(XtraTableTest, FactoryMakesEveryToolAndNothingOutsideTheTable) {
  auto make = plugin.Get<void* (*)(int32_t, int32_t)>("EDDCDragger");
  auto drop = plugin.Get<void (*)(void*, int32_t)>("EDDDDragger");
  // Runs one step past each end of the table, so -1 and 7 must give null. The tool's index is the
  // second argument less the first: make(100, 103) asks for tool 3.
  for (int32_t i = -1; i <= 7; ++i) {
    void* d = make(100, 100 + i);
    EXPECT_EQ(d != nullptr, i >= 0 && i <= 6) << i;
    if (d) drop(d, 0);
  }
  EXPECT_EQ(plugin.Get<int32_t (*)(int32_t)>("EDDIsSelector")(6), 0);
  EXPECT_EQ(plugin.Get<GraphicRecord* (*)(DrawingRecord*, int32_t)>("EDDFindLocalTree")(host->drawing, 6), nullptr);
}

TEST_F(XtraTableTest, FilletAnswersOfItsOwn) {
  Poly({{0, 0}, {20, 0}});
  Begin(6);
  // host->dragger is read at each call, not when the lambda is made, so the calls reach whatever
  // tool Begin has started by then.
  auto call = [&](const char* name, int32_t a) { return plugin.Get<int32_t (*)(void*, int32_t)>(name)(host->dragger, a); };
  auto call0 = [&](const char* name) { return plugin.Get<int32_t (*)(void*)>(name)(host->dragger); };
  EXPECT_EQ(call("EDDExtInquiry", 15), 0);
  EXPECT_EQ(call0("EDDgetHelpID"), 29464);
  EXPECT_EQ(call0("EDDgetpromptID"), 406);
  EXPECT_EQ(call("EDDGetLMHelpID", 1), 29728);
  EXPECT_EQ(call("EDDGetLMHelpID", 4), 29731);
  // Item 5 lies past the last item with a help id, and the answer there is 0 rather than the next
  // number.
  EXPECT_EQ(call("EDDGetLMHelpID", 5), 0);
  EXPECT_EQ(call0("EDDvarnumber"), 1);
  EXPECT_EQ(call("EDDpredefined", 0), 1003);
  EXPECT_EQ(call0("EDDcandragdepressed"), 1);
  EXPECT_EQ(call0("EDDonenter"), 0);
  // The point lies on the line from (0, 0) to (20, 0), so the pick succeeds and both the help id
  // and the prompt move on by one.
  Click(10, 0);
  EXPECT_EQ(call0("EDDgetHelpID"), 29465);
  EXPECT_EQ(call0("EDDgetpromptID"), 407);
  EXPECT_EQ(Field(500), Len(0));  // $FILLETRAD is 0 in a new drawing
}

}  // namespace
}  // namespace xtratest

namespace xtratest {
namespace {

// Every tool of the plug-in: the help ids before and after the first pick,
// and Esc after it taking the glyphs away (the view as freshly drawn).
TEST_F(XtraTableTest, HelpIdsAndEscAfterTheFirstPickPerTool) {
  // Indexed by tool: the id before the first pick, then the id after it.
  const int32_t help[7][2] = {{29458, 29461}, {29459, 29462}, {29460, 29463}, {29466, 29467},
                              {29468, 29469}, {29470, 29471}, {29464, 29465}};
  for (int32_t tool = 0; tool < 7; ++tool) {
    SCOPED_TRACE(tool);
    // Gives each tool a fresh plug-in and drawing. The TearDown matches the SetUp the framework
    // ran before the body, and the framework's own TearDown matches the last SetUp here, so the
    // calls stay paired.
    TearDown();
    SetUp();
    Poly({{0, 0}, {20, 0}});
    Begin(tool);
    auto help_id = [&]() { return plugin.Get<int32_t (*)(void*)>("EDDgetHelpID")(host->dragger); };
    // The cast is unchecked, so every tool in the table must derive from CCornerDragger.
    auto* corner = static_cast<qv::tools::CCornerDragger*>(host->dragger);
    // The view is brought up to date before the snapshot; otherwise the comparison after Esc could
    // be made against an unfinished picture.
    host->UpdateWindow();
    const std::vector<uint32_t> fresh = host->Pixels();
    const std::string before = host->Dump();
    EXPECT_EQ(help_id(), help[tool][0]);
    Click(10, 0);
    EXPECT_EQ(help_id(), help[tool][1]);
    EXPECT_TRUE(corner->glyphs_shown());
    host->Cancel();
    EXPECT_FALSE(corner->glyphs_shown());
    EXPECT_EQ(help_id(), help[tool][0]);
    EXPECT_EQ(host->Pixels(), fresh);
    EXPECT_EQ(host->Dump(), before);
  }
}

}  // namespace
}  // namespace xtratest
