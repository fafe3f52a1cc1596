// The corner tools' local menu: item order and states, the 0x40 added to
// its answers, the commands that need exactly one pick, Cleanup toggled at
// any time and kept across cycles, and Delete Gaps and Delete CutLines
// with their undo records.
#include <algorithm>

#include "utilities.h"
#include "xtra_fixture.h"

namespace xtratest {
namespace {

using qv::tools::CRecordingCorner;

class CornerMenuTest : public StubTest {
 protected:
  CRecordingCorner* Tool() { return static_cast<CRecordingCorner*>(host->dragger); }
  std::vector<int32_t> Words() {
    std::vector<int32_t> out;
    auto first = plugin.Get<int32_t (*)(void*)>("EDDgetfirstLMIDS");
    auto next = plugin.Get<int32_t (*)(void*)>("EDDgetnextLMIDS");
    for (int32_t w = first(host->dragger); w; w = next(host->dragger)) out.push_back(w);
    return out;
  }
  int32_t Command(int32_t position) {
    return plugin.Get<int32_t (*)(void*, int32_t, int32_t, void*)>("EDDonLocalMenu")(host->dragger, position,
                                                                                      101 + position, nullptr);
  }
  // The "Gap" and cut-line children of a graphic, by name.
  std::vector<std::string> Children(GraphicRecord* g) {
    std::vector<std::string> out;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, 1); c; c = GraphicNext(g, &it, 0, 1)) {
      char info[16] = "";
      GraphicGetInfoString(c, info, sizeof info, nullptr);
      if (info[0]) out.push_back(info);
    }
    return out;
  }
  GraphicRecord* Normal(int32_t place) { return Graphics().at(static_cast<size_t>(place)); }
};

constexpr int32_t kDisabled = 3 << 16, kChecked = 8 << 16;

TEST_F(CornerMenuTest, ItemsInTheirOrderWithTheirStates) {
  Poly({{0, 0}, {20, 0}, {20, 20}});
  GraphicRecord* d = DLine({{0, 40}, {40, 40}}, 4);
  Begin(0);
  // The host sees the command ids (string id - 99): Multiline, Delete Gaps, Delete CutLines, Cleanup.
  EXPECT_EQ(Words(), (std::vector<int32_t>{1 | kDisabled, 2 | kDisabled, 4 | kDisabled, 3 | kDisabled}));
  Click(10, 0);
  EXPECT_EQ(Words(), (std::vector<int32_t>{1, 2 | kDisabled, 4 | kDisabled, 3 | kDisabled}));
  host->Cancel();
  if (!d) GTEST_SKIP() << "no double-line kind";
  Click(20, 42);  // on a wall
  ASSERT_EQ(Tool()->first().graphic, d);
  EXPECT_EQ(Words(), (std::vector<int32_t>{1, 2, 4, 3 | kChecked}));
  EXPECT_EQ(Command(3), 0x40);
  EXPECT_EQ(Words(), (std::vector<int32_t>{1, 2, 4, 3}));
}

TEST_F(CornerMenuTest, CommandsNeedExactlyTheFirstPickAndCleanupTogglesAnyTime) {
  Poly({{0, 0}, {20, 0}, {20, 20}});
  Begin(0);
  for (int32_t position = 0; position < 3; ++position) {
    Clear();
    EXPECT_EQ(Command(position), 0) << position;
    EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONASTERISK}) << position;
  }
  EXPECT_TRUE(Tool()->ran.empty());
  // Cleanup with nothing picked; the option lasts through the cycles.
  EXPECT_EQ(Tool()->cleanup_option(), 1);
  EXPECT_EQ(Command(3), 0x40);
  EXPECT_EQ(Tool()->cleanup_option(), 0);
  Click(10, 0);
  EXPECT_EQ(Command(0), 0x41);  // Multiline, then the cycle starts again
  EXPECT_EQ(Tool()->ran, std::vector<std::string>{"WholePolyline"});
  EXPECT_EQ(Tool()->first().graphic, nullptr);
  EXPECT_EQ(Tool()->cleanup_option(), 0);
  host->Cancel();
  EXPECT_EQ(Tool()->cleanup_option(), 0);
  EXPECT_EQ(Command(3), 0x40);
  EXPECT_EQ(Tool()->cleanup_option(), 1);
}

TEST_F(CornerMenuTest, DeleteGapsReplacesTheDoubleLineInOneUndoRecord) {
  GraphicRecord* d = DLine({{0, 0}, {40, 0}}, 4);
  if (!d) GTEST_SKIP() << "no double-line kind";
  // A gap in the lower wall, its points in the outline's order.
  GraphicRecord* gap = GraphicNewEx(host->app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (double x : {20.0, 15.0, 10.0}) {
    VertexSet(v, x, -2, 0);
    GraphicVertexAdd(gap, v);
  }
  VertexDispose(&v);
  ASSERT_EQ(DoubleLineSetGap(d, gap), 1);
  GraphicRegen(d);
  ASSERT_EQ(Children(d), std::vector<std::string>{"Gap"});
  GraphicRecord* plain = Poly({{0, 20}, {40, 20}});
  (void)plain;
  Begin(0);
  Click(20, 2);
  EXPECT_EQ(Command(1), 0x41);
  ASSERT_EQ(Graphics().size(), 2u);
  GraphicRecord* copy = Normal(0);
  EXPECT_NE(copy, d);
  EXPECT_EQ(Children(copy), std::vector<std::string>{});
  char prompt[64] = "";
  UndoEngineUndoPrompt(host->drawing, prompt, sizeof prompt);
  EXPECT_STREQ(prompt, "Delete Gaps");
  ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
  EXPECT_EQ(Normal(0), d);
  EXPECT_EQ(Children(d), std::vector<std::string>{"Gap"});
  // Without gaps the record is written all the same.
  ASSERT_EQ(UndoEngineRedo(host->drawing), 1);
  Click(20, 2);
  EXPECT_EQ(Command(1), 0x41);
  UndoEngineUndoPrompt(host->drawing, prompt, sizeof prompt);
  EXPECT_STREQ(prompt, "Delete Gaps");
  EXPECT_EQ(Graphics().size(), 2u);
}

TEST_F(CornerMenuTest, DeleteCutLinesRemovesTheNearerEndsCutLine) {
  GraphicRecord* d = DLine({{0, 0}, {40, 0}}, 4);
  if (!d) GTEST_SKIP() << "no double-line kind";
  VertexRecord* a = VertexNewEx(-1, 2, 0);
  VertexRecord* b = VertexNewEx(1, -2, 0);
  ASSERT_EQ(DoubleLineSetCutLine(d, GraphicVertexAt(d, 0), a, b), 1);
  VertexSet(a, 41, 2, 0);
  VertexSet(b, 39, -2, 0);
  ASSERT_EQ(DoubleLineSetCutLine(d, GraphicVertexAt(d, 1), a, b), 1);
  VertexDispose(&a);
  VertexDispose(&b);
  GraphicRegen(d);
  Begin(0);
  Click(30, 2);  // nearer the end
  EXPECT_EQ(Command(2), 0x41);
  GraphicRecord* copy = Normal(0);
  std::vector<std::string> kids = Children(copy);
  EXPECT_NE(std::find(kids.begin(), kids.end(), "Start"), kids.end());
  EXPECT_EQ(std::find(kids.begin(), kids.end(), "End"), kids.end());
  char prompt[64] = "";
  UndoEngineUndoPrompt(host->drawing, prompt, sizeof prompt);
  EXPECT_STREQ(prompt, "Delete Cutline");
  ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
  kids = Children(Normal(0));
  EXPECT_NE(std::find(kids.begin(), kids.end(), "End"), kids.end());
}

}  // namespace
}  // namespace xtratest
