// The dragger protocol through the exports, with the single line tool as the
// dragger: reset results and the default tree, field ids and the
// changed-contents walk, locks, unit-change notices, inquiries, conversions.
#include <cmath>
#include <string>

#include "mfc/cstring.h"
#include "modlx/host.h"
#include "tool_fixture.h"

namespace tooltest {
namespace {

using ResetFn = int32_t (*)(void*, DrawingRecord*);
using TextFn = int32_t (*)(void*, CString*);

TEST_F(ToolTest, ResetResults) {
  int32_t r = 0;
  ASSERT_NE(host->Start(plugin, 0, &r), nullptr);
  EXPECT_EQ(r, 82);
  auto reset = Fn<ResetFn>("EDDreset");
  EXPECT_EQ(reset(host->dragger, nullptr), 82);  // the line tool's own value
  Fn<void (*)(void*)>("EDDsleep")(host->dragger);
  // A sleeping dragger resets as an awake one does, and a null drawing above gives the same 82.
  EXPECT_EQ(reset(host->dragger, host->drawing), 82);
  Fn<void (*)(void*, void*)>("EDDwakeup")(host->dragger, nullptr);
  EXPECT_EQ(Fn<void* (*)(void*)>("EDDbyebye")(host->dragger), nullptr);
  EXPECT_EQ(Call0("EDDcurrentcursor"), 32515);
  EXPECT_EQ(Call0("EDDlevel"), 1);
  EXPECT_EQ(Call0("EDDvarnumber"), 2);
  EXPECT_EQ(Call0("EDDgetpromptID"), 400);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29423);
  EXPECT_EQ(Call0("EDDgetfirstLMIDS"), 0);
  EXPECT_EQ(Call0("EDDallowsUndo"), 1);
  EXPECT_EQ(Call0("EDDwantsnextpointfiltered"), 1);
  // Indices 0 and 1 cover the two fields that EDDvarnumber counts; index 2 is past them and
  // answers 0.
  EXPECT_EQ(Call1("EDDpredefined", 0), 1001);
  EXPECT_EQ(Call1("EDDpredefined", 1), 1002);
  EXPECT_EQ(Call1("EDDpredefined", 2), 0);
  EXPECT_EQ(Fn<void* (*)(void*, void*, void*)>("EDDCanYou")(host->dragger, nullptr, nullptr),
            reinterpret_cast<void*>(0x8000));
}

TEST_F(ToolTest, NullDraggerAnswersZero) {
  EXPECT_EQ(Fn<ResetFn>("EDDreset")(nullptr, host->drawing), 0);
  EXPECT_EQ(Fn<int32_t (*)(void*)>("EDDvarnumber")(nullptr), 0);
  // This export returns nothing, so the check is simply that the call comes back with a null
  // dragger.
  Fn<void (*)(void*, int32_t)>("EDDDDragger")(nullptr, 0);
}

TEST_F(ToolTest, ToolTreeInstalledOnceAndRestoredAtCleanup) {
  GraphicRecord* before = DrawingGetDefaultTree(host->drawing);
  ASSERT_NE(host->Start(plugin, 0), nullptr);
  GraphicRecord* tool_tree = DrawingGetDefaultTree(host->drawing);
  // Start has already run the first reset, which installed the tool's tree. If this second reset
  // remembered the current default tree as the one to restore, cleanup would bring back the tool's
  // own tree and not the drawing's.
  Fn<ResetFn>("EDDreset")(host->dragger, host->drawing);
  EXPECT_EQ(DrawingGetDefaultTree(host->drawing), tool_tree);
  Fn<void (*)(void*)>("EDDcleanup")(host->dragger);
  EXPECT_EQ(DrawingGetDefaultTree(host->drawing), before);
}

TEST_F(ToolTest, KeepTreeFlagLeavesToolTree) {
  ASSERT_NE(host->Start(plugin, 0), nullptr);
  GraphicRecord* tool_tree = DrawingGetDefaultTree(host->drawing);
  // The argument 1 asks for the tool's tree to stay, so the default tree after the end is still
  // the one set at the start.
  host->End(1);
  EXPECT_EQ(DrawingGetDefaultTree(host->drawing), tool_tree);
}

TEST_F(ToolTest, FieldIdWalk) {
  ASSERT_NE(host->Start(plugin, 0), nullptr);
  EXPECT_EQ(Call0("EDDmyfirstIDis"), 500);
  // The walk keeps its place in the dragger: EDDgetfirstID begins it, each EDDgetnextID moves on
  // by one, and 0 ends it. Calling them out of order would give other ids.
  EXPECT_EQ(Call0("EDDgetfirstID"), 500);
  EXPECT_EQ(Call0("EDDgetnextID"), 501);
  EXPECT_EQ(Call0("EDDgetnextID"), 502);
  EXPECT_EQ(Call0("EDDgetnextID"), 0);
}

TEST_F(ToolTest, ChangedContentsWalkAndEcho) {
  ASSERT_NE(host->Start(plugin, 0), nullptr);
  CString text;
  auto first = Fn<TextFn>("EDDgetfirstchangedcontents");
  auto next = Fn<TextFn>("EDDgetnextchangedcontents");
  // The reset marked both fields changed.
  EXPECT_EQ(first(host->dragger, &text), 500);
  EXPECT_EQ(next(host->dragger, &text), 501);
  EXPECT_EQ(next(host->dragger, &text), 0);
  // The echo of a fetched text is swallowed once, the next change applies.
  EXPECT_EQ(host->Type(500, "7"), 0);
  EXPECT_EQ(host->Type(500, "7"), 0);
  // Fetching the texts above cleared both changed marks, and a value typed in the edit bar does
  // not set its own field's mark again. The walk therefore ends at once, and the user's text is
  // not written over.
  EXPECT_EQ(first(host->dragger, &text), 0);
}

TEST_F(ToolTest, LockedFieldNotReported) {
  ASSERT_NE(host->Start(plugin, 0), nullptr);
  EXPECT_EQ(host->Lock(500, 1), 0);
  CString text;
  // The reset marked 500 as changed too, but the lock makes the walk pass over it and begin at
  // 501.
  EXPECT_EQ(Fn<TextFn>("EDDgetfirstchangedcontents")(host->dragger, &text), 501);
  EXPECT_EQ(Fn<TextFn>("EDDgetnextchangedcontents")(host->dragger, &text), 0);
}

TEST_F(ToolTest, FieldIdsPastTheArraysAreNoField) {
  ASSERT_NE(host->Start(plugin, 0), nullptr);
  // Lock answers 0 for a valid field as well, so its result does not tell the two apart. Type
  // does: 1 here, against 0 for a field of the tool.
  EXPECT_EQ(host->Lock(508, 1), 0);
  EXPECT_EQ(host->Type(508, "5"), 1);
  EXPECT_EQ(host->Lock(499, 1), 0);    // below ours, no previous dragger
  EXPECT_EQ(host->Type(499, "5"), 1);
}

TEST_F(ToolTest, UnitVariablesPostFieldsChanged) {
  ASSERT_NE(host->Start(plugin, 0), nullptr);
  // Messages left from the start are delivered and dropped first, so that the log later holds just
  // what a change notice causes.
  host->Pump();
  host->log.clear();
  auto change = Fn<int32_t (*)(void*, int32_t, const ChangeNotifyRecord*)>("EDDonMODLXchange");
  for (uint16_t id : {20528, 20529, 20530, 20531, 20595, 20640, 20641}) {
    host->log.clear();
    ChangeNotifyRecord rec{};
    rec.variable_id = id;
    EXPECT_EQ(change(host->dragger, 0, &rec), 0);
    host->Pump();
    // Five of the seven ids post one message each; 20530 and 20641 lie among them but post
    // nothing, so the ids cannot be treated as one range.
    const bool units = id != 20530 && id != 20641;
    ASSERT_EQ(host->log.size(), units ? 1u : 0u) << id;
    if (units) {
      EXPECT_EQ(host->log[0].message, 4525u);
      EXPECT_EQ(host->log[0].wparam, 8u);
      // The message is posted and not sent, which is why the host is pumped before the log is
      // read.
      EXPECT_FALSE(host->log[0].sent);
      EXPECT_EQ(host->fields.count(500), 1u);
      EXPECT_EQ(host->echo_results, 0);  // every echo swallowed
    }
  }
  EXPECT_EQ(change(host->dragger, 0, nullptr), 0);
}

TEST_F(ToolTest, ExtInquiry) {
  ASSERT_NE(host->Start(plugin, 0), nullptr);
  VertexRecord* v = VertexNewEx(12, 34, 5);
  Fn<void (*)(void*, VertexRecord*)>("EDDSaveLastMousePos")(host->dragger, v);
  VertexRecord* back = VertexNewEx(0, 0, 0);
  Fn<void (*)(void*, VertexRecord*)>("EDDGetLastMousePos")(host->dragger, back);
  // The z of 5 survives in the saved position, while the record sent below carries a z of 0. The
  // saved x and y are checked through that record.
  EXPECT_EQ(VertexGetZ(back), 5);
  const size_t before = host->log.size();
  EXPECT_EQ(Call1("EDDExtInquiry", 13), 1);
  // The record was sent (read during the send): the drawing, the mouse's x and y, a zero z.
  ASSERT_EQ(host->log.size(), before + 1);
  const qv::toolhost::LoggedMessage& m = host->log.back();
  EXPECT_EQ(m.message, 4525u);
  EXPECT_EQ(m.wparam, 0u);
  EXPECT_TRUE(m.sent);  // not delivered by the pump
  EXPECT_EQ(m.drawing, host->drawing);
  EXPECT_DOUBLE_EQ(m.x, 12);
  EXPECT_DOUBLE_EQ(m.y, 34);
  EXPECT_EQ(m.z, 0);
  EXPECT_EQ(Call1("EDDExtInquiry", 0), 1);
  // Inquiry 14 is refused although 13 and 15 on either side of it are answered, so the accepted
  // numbers are not a plain range.
  EXPECT_EQ(Call1("EDDExtInquiry", 14), 0);
  EXPECT_EQ(Call1("EDDExtInquiry", 15), 1);
  // Both vertices still belong to the test after the dragger has saved and filled them, so they
  // are disposed of here.
  VertexDispose(&v), VertexDispose(&back);
}

TEST_F(ToolTest, AcceleratorsAbsentForTheLineTool) {
  ASSERT_NE(host->Start(plugin, 0), nullptr);
  EXPECT_EQ(Call0("EDDGetAccTableLength"), 0);
  // The buffers start with text in them, so the empty strings afterwards show that the call
  // cleared them even though it answered 0.
  char key[128] = "x", caption[128] = "y";
  ShortcutInfo info{key, 0, caption};
  EXPECT_EQ(Fn<int32_t (*)(void*, int32_t, ShortcutInfo*)>("EDDGetShotKeyInfo")(host->dragger, 1, &info), 0);
  EXPECT_STREQ(key, "");
  EXPECT_STREQ(caption, "");
}

TEST_F(ToolTest, MyCanYouCountsGraphics) {
  ASSERT_NE(host->Start(plugin, 0), nullptr);
  auto can = Fn<int32_t (*)(void*, int32_t, uint8_t, int32_t, uint16_t, int32_t)>("EDDMyCanYou");
  // The second argument picks the question. With 0 the answer is 1 when a matching graphic exists
  // and 0x400 when none does; with 1 it is 1 when none exists and 0 when one does. The drawing is
  // still empty here, hence 0x400 and then 1.
  EXPECT_EQ(can(host->dragger, 0, 1, 1, 0, 1), 0x400);
  EXPECT_EQ(can(host->dragger, 1, 1, 1, 0, 1), 1);
  // Two clicks make the one line that turns both answers around. The last check asks for another
  // kind, which the line does not satisfy, so it gets 0x400 again.
  host->Point(1, 1);
  host->Point(5, 5);
  EXPECT_EQ(can(host->dragger, 0, 1, 1, 0, 1), 1);
  EXPECT_EQ(can(host->dragger, 1, 1, 1, 0, 1), 0);
  EXPECT_EQ(can(host->dragger, 0, 2, 1, 0, 1), 0x400);  // no arcs
}

}  // namespace
}  // namespace tooltest
