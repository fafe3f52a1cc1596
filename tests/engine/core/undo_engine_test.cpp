// The undo engine: the ring and its capacity, nesting, prompts, undo and
// redo of graphics and links, freeing of deleted graphics, progress for
// long records and the rebinding of wrappers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copy_fixture.h"
#include "core/app.h"
#include "core/heap_internal.h"
#include "core/seams.h"
#include "core/undo.h"
#include "graphic_fixture.h"
#include "win/system.h"

namespace {

using copytest::DrawingFixture;
using graphic_test::RecordingWrapper;
using graphic_test::WrapperEvent;
using namespace qv::engine;

// The tests make records the way commands do: open one, change a graphic, register the graphic or
// a link, then close it. They then step through the records and check graphic flags, undo_refs,
// prompts and the count of live heap blocks. Block counts show that dropping a record frees what
// it should and nothing more. The seams, the host callbacks and the clock are plain function hooks
// whose lambdas here mostly capture nothing, so what they see is gathered through namespace-level
// pointers and counters. Such a pointer is set just around the step under test.
constexpr uint16_t kUndoBuffers = 20765;

class UndoTest : public DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    graphic_test::g_events = &events_;
  }
  void TearDown() override {
    graphic_test::g_events = nullptr;
    DrawingFixture::TearDown();
  }
  EngineSeamsGuard seams_guard_;  // the undo seams a test changes go back
  void SetBuffers(int32_t n) { TableSetIntVar(app_->system_defaults, kUndoBuffers, n); }
  // If the lookup stores nothing, -99 comes back, which cannot be mistaken for a capacity the
  // tests set or expect.
  int32_t Buffers() {
    int32_t n = -99;
    TableGetIntVar(app_->system_defaults, kUndoBuffers, &n);
    return n;
  }
  // Makes one whole command and returns its graphic, which stays normal and is held by that one
  // record, so its undo_refs is 1.
  GraphicRecord* AddCommand(const char* prompt) {
    UndoEngineStartRecord(drawing_, prompt);
    GraphicRecord* g = NewVertexGraphic({{1, 2}});
    GraphicAdd(root_, g);
    UndoEngineAddGraphic(drawing_, g);
    UndoEngineEndRecord(drawing_);
    return g;
  }
  void DeleteCommand(const char* prompt, GraphicRecord* g) {
    UndoEngineStartRecord(drawing_, prompt);
    // The graphic is hidden before it is registered, the opposite of AddCommand, where it is still
    // normal at that point. Undo flips the flag either way, so one engine call serves both
    // creation and deletion.
    GraphicSetNormal(g, 0);
    UndoEngineAddGraphic(drawing_, g);
    UndoEngineEndRecord(drawing_);
  }
  std::string UndoPrompt() {
    // The buffer starts as "x" so that an expected empty prompt proves the engine wrote the
    // terminator.
    char buffer[64] = "x";
    UndoEngineUndoPrompt(drawing_, buffer, sizeof buffer);
    return buffer;
  }
  std::string RedoPrompt() {
    char buffer[64] = "x";
    UndoEngineRedoPrompt(drawing_, buffer, sizeof buffer);
    return buffer;
  }
  // Whether the tree still holds the graphic of the id (hidden or not);
  // ids are compared, as a freed record's address may be taken again.
  bool InTree(int32_t id) {
    for (GraphicRecord* c : Children(root_)) if (c->id == id) return true;
    return false;
  }
  // Engine blocks of a one-point vertex graphic.
  int64_t PointGraphicBlocks() {
    // Measures the cost by building a graphic outside the tree and disposing it again, so the call
    // leaves the block count as it found it.
    int64_t before = heap::LiveBlocks();
    GraphicRecord* g = NewVertexGraphic({{1, 2}});
    int64_t n = heap::LiveBlocks() - before;
    GraphicDispose(&g);
    return n;
  }
  std::vector<WrapperEvent> events_;
};

TEST_F(UndoTest, TheCapacityBoundsTheRingAndDropsFreeDeletedGraphics) {
  SetBuffers(3);
  GraphicRecord* victim = AddCommand("make");
  int32_t victim_id = GraphicGetID(victim);
  // Clearing drops "make", which leaves "erase" as the only record to hold the victim. The victim
  // survives the clear because it is still normal.
  UndoEngineClear(drawing_);
  DeleteCommand("erase", victim);
  AddCommand("two");
  AddCommand("three");
  EXPECT_TRUE(InTree(victim_id));
  // The ring holds erase, two and three. The fourth command pushes out "erase", and the hidden
  // victim goes with the last record that held it.
  AddCommand("four");
  EXPECT_FALSE(InTree(victim_id));
  int32_t records = 0;
  while (UndoEngineUndo(drawing_)) ++records;
  EXPECT_EQ(records, 3);
}

TEST_F(UndoTest, AGraphicHeldByAnotherRecordIsKeptUntilTheLastDrop) {
  SetBuffers(2);
  GraphicRecord* g = AddCommand("make");
  int32_t g_id = GraphicGetID(g);
  DeleteCommand("erase", g);
  EXPECT_EQ(Buffers(), 2);
  // One reference comes from "make" and one from "erase": references count the records' items, not
  // whether the graphic is visible.
  EXPECT_EQ(g->undo_refs, 2);
  // A command that registers nothing new: its record and item are the
  // only blocks it adds.
  GraphicRecord* spare = NewVertexGraphic({{0, 0}});
  GraphicAdd(root_, spare);
  auto touch = [&](const char* prompt) {
    UndoEngineStartRecord(drawing_, prompt);
    UndoEngineAddGraphic(drawing_, spare);
    UndoEngineEndRecord(drawing_);
  };
  // The ring is full from here on, so each touch adds a record and an item and frees the same two
  // blocks of the oldest record. The count therefore changes only when a graphic is freed as well.
  int64_t live = heap::LiveBlocks();
  touch("other");  // drops "make": g is still held by "erase"
  EXPECT_TRUE(InTree(g_id));
  EXPECT_EQ(g->undo_refs, 1);
  EXPECT_EQ(heap::LiveBlocks(), live);
  touch("last");  // drops "erase": g goes, and only g
  EXPECT_FALSE(InTree(g_id));
  EXPECT_EQ(heap::LiveBlocks(), live - PointGraphicBlocks());
}

TEST_F(UndoTest, ZeroBuffersBecomeOne) {
  SetBuffers(0);
  AddCommand("one");
  // The corrected capacity is written back to the settings table, not just used internally, and it
  // is there once the first command has run.
  EXPECT_EQ(Buffers(), 1);
  AddCommand("two");
  EXPECT_EQ(UndoPrompt(), "two");
  EXPECT_EQ(UndoEngineUndo(drawing_), 1);
  EXPECT_EQ(UndoEngineUndo(drawing_), 0);
}

TEST_F(UndoTest, NestedRecordsAddToTheOuterOne) {
  intptr_t outer = UndoEngineStartRecord(drawing_, "outer");
  // An answer of 2 means that a record was already open and the call only went one level deeper,
  // so the outermost start has to answer something above 2.
  EXPECT_GT(outer, 2);
  EXPECT_EQ(UndoEngineStartRecord(drawing_, "inner"), 2);
  GraphicRecord* g = NewVertexGraphic({{0, 0}});
  GraphicAdd(root_, g);
  EXPECT_NE(UndoEngineAddGraphic(drawing_, g), nullptr);
  EXPECT_EQ(UndoEngineEndRecord(drawing_), 1);
  EXPECT_EQ(UndoEngineEndRecord(drawing_), 1);
  // The inner prompt is ignored and both levels form one step, so a single undo hides the graphic
  // and the second finds nothing.
  EXPECT_EQ(UndoPrompt(), "outer");
  EXPECT_EQ(UndoEngineUndo(drawing_), 1);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NORMAL);
  EXPECT_EQ(UndoEngineUndo(drawing_), 0);
}

TEST_F(UndoTest, AnEmptyRecordIsDroppedAtItsEnd) {
  AddCommand("kept");
  UndoEngineStartRecord(drawing_, "empty");
  // The end still answers 1 although the record is thrown away, so the result tells that a record
  // was open, not that a step was kept.
  EXPECT_EQ(UndoEngineEndRecord(drawing_), 1);
  EXPECT_EQ(UndoPrompt(), "kept");
  EXPECT_EQ(RedoPrompt(), "");
}

TEST_F(UndoTest, NothingIsRegisteredWithoutAnOpenRecord) {
  GraphicRecord* g = NewVertexGraphic({{0, 0}});
  GraphicAdd(root_, g);
  EXPECT_EQ(UndoEngineAddGraphic(drawing_, g), nullptr);
  EXPECT_EQ(UndoEngineAddLink(drawing_, UNDO_LINK_EXISTS, 1, 2), nullptr);
  EXPECT_EQ(g->undo_refs, 0);
  // With no record open the end answers 0, against 1 for an end that matches a start.
  EXPECT_EQ(UndoEngineEndRecord(drawing_), 0);
}

TEST_F(UndoTest, UndoAndRedoFlipTheNormalFlag) {
  GraphicRecord* g = AddCommand("add");
  EXPECT_EQ(UndoEngineUndo(drawing_), 1);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NORMAL);
  EXPECT_TRUE(prGraphicGetFlags(g) & GRAPHIC_DELETED);
  EXPECT_EQ(UndoPrompt(), "");
  EXPECT_EQ(RedoPrompt(), "add");
  // A step past the end of the ring must answer 0 and leave the flags alone, which the flag check
  // after each surplus undo or redo confirms.
  EXPECT_EQ(UndoEngineUndo(drawing_), 0);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NORMAL);
  EXPECT_EQ(UndoEngineRedo(drawing_), 1);
  EXPECT_TRUE(prGraphicGetFlags(g) & GRAPHIC_NORMAL);
  EXPECT_EQ(RedoPrompt(), "");
  EXPECT_EQ(UndoPrompt(), "add");
  EXPECT_EQ(UndoEngineRedo(drawing_), 0);
  EXPECT_TRUE(prGraphicGetFlags(g) & GRAPHIC_NORMAL);
}

TEST_F(UndoTest, StartingAfterUndoDiscardsTheRedoPart) {
  GraphicRecord* a = AddCommand("a");
  int32_t a_id = GraphicGetID(a);
  AddCommand("b");
  AddCommand("c");
  UndoEngineUndo(drawing_);
  UndoEngineUndo(drawing_);
  // The count takes in hidden children: b and c are undone but still in the tree, because redo may
  // need them.
  EXPECT_EQ(Children(root_, -1).size(), 3u);
  AddCommand("d");
  EXPECT_EQ(Children(root_, -1).size(), 2u);  // b and c were hidden and held by nothing else
  EXPECT_EQ(UndoPrompt(), "d");
  EXPECT_EQ(RedoPrompt(), "");
  // Two undos pass d and then a, so no record is current when "e" starts.
  UndoEngineUndo(drawing_);
  EXPECT_EQ(UndoPrompt(), "a");
  UndoEngineUndo(drawing_);
  EXPECT_FALSE(prGraphicGetFlags(a) & GRAPHIC_NORMAL);
  // Starting with nothing current drops every record.
  AddCommand("e");
  // The undo had hidden a, and only its own record held it, so dropping that record frees it.
  EXPECT_FALSE(InTree(a_id));
}

TEST_F(UndoTest, Prompts) {
  std::string long_name(40, 'p');
  AddCommand(long_name.c_str());
  // A prompt is kept to 31 characters, so the 40 given here lose their last 9.
  EXPECT_EQ(UndoPrompt(), std::string(31, 'p'));
  // A null buffer asks for the length alone.
  EXPECT_EQ(UndoEngineUndoPrompt(drawing_, nullptr, 0), 31);
  char small[5] = "zzzz";
  // With a buffer the answer is the number of characters written, here 4 in 5 bytes with the
  // terminator, and not the full 31.
  EXPECT_EQ(UndoEngineUndoPrompt(drawing_, small, sizeof small), 4);
  EXPECT_STREQ(small, "pppp");
  EXPECT_EQ(UndoEngineRedoPrompt(drawing_, small, sizeof small), 0);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(UndoEngineUndoPrompt(nullptr, small, sizeof small), 0);
  EXPECT_EQ(UndoEngineReselectUndo(12), 0);
}

TEST_F(UndoTest, DropLastDiscardsAFailedStep) {
  GraphicRecord* kept = AddCommand("kept");
  UndoEngineStartRecord(drawing_, "failed");
  GraphicRecord* hidden = NewVertexGraphic({{0, 0}});
  GraphicAdd(root_, hidden);
  int32_t hidden_id = GraphicGetID(hidden);
  // Hidden before the drop, so that the failed step's record is all that keeps this graphic in the
  // tree.
  GraphicSetNormal(hidden, 0);
  UndoEngineAddGraphic(drawing_, hidden);
  UndoEngineEndRecord(drawing_);
  EXPECT_EQ(UndoEngineDropLast(drawing_), 1);
  EXPECT_FALSE(InTree(hidden_id));
  EXPECT_EQ(UndoPrompt(), "kept");
  EXPECT_EQ(kept->undo_refs, 1);
  // Clearing releases the hold on the graphic but leaves it in the tree, since it is normal.
  UndoEngineClear(drawing_);
  EXPECT_EQ(kept->undo_refs, 0);
  EXPECT_TRUE(InTree(GraphicGetID(kept)));
  // Dropping with no record left still answers 1.
  EXPECT_EQ(UndoEngineDropLast(drawing_), 1);
}

TEST_F(UndoTest, ClearFreesTheHiddenGraphicsAndDisposeNone) {
  GraphicRecord* a = AddCommand("a");
  int32_t a_id = GraphicGetID(a);
  int32_t b_id = GraphicGetID(AddCommand("b"));
  // Hides b, so the clear that follows meets one normal graphic, which it must keep, and one
  // hidden graphic, which it must free.
  UndoEngineUndo(drawing_);
  UndoEngineClear(drawing_);
  EXPECT_TRUE(InTree(a_id));
  EXPECT_FALSE(InTree(b_id));
  EXPECT_EQ(UndoEngineUndo(drawing_), 0);
  EXPECT_EQ(UndoEngineRedo(drawing_), 0);
  GraphicRecord* c = AddCommand("c");
  UndoEngineUndo(drawing_);
  // Unlike the clear above, disposing only releases the references: c is hidden by the undo and
  // yet stays in the tree.
  UndoEngineDispose(drawing_);
  EXPECT_TRUE(InTree(GraphicGetID(c)));
  EXPECT_EQ(c->undo_refs, 0);
}

TEST_F(UndoTest, AFailedItemSetsTheResultCode) {
  UndoEngineStartRecord(drawing_, "x");
  GraphicRecord* g = NewVertexGraphic({{0, 0}});
  GraphicAdd(root_, g);
  // Armed after the graphic is built and added, so that the allocation that fails is the one for
  // the undo item.
  heap::FailAllocation(1);
  EXPECT_EQ(UndoEngineAddGraphic(drawing_, g), nullptr);
  EXPECT_EQ(MODLXResult(1), 1);
  EXPECT_EQ(g->undo_refs, 0);
  // The record got no item, so it is dropped here as an empty one and leaves no prompt.
  UndoEngineEndRecord(drawing_);
  EXPECT_EQ(UndoPrompt(), "");
}

// --- Seams: invalidation ---------------------------------------------------

std::vector<std::string>* g_calls = nullptr;

// Undo and redo of link changes run against the real link table in
// links_test.cpp.

int g_finds = 0;

TEST_F(UndoTest, LinkChangesLookNothingUpWithoutTheLinkOperations) {
  const undo::UndoSeams saved = undo::GetUndoSeams();
  // Starts from the current seams, so only the lookup and the two link operations differ from the
  // normal setup.
  undo::UndoSeams seams = saved;
  seams.find = [](DrawingRecord*, int32_t) -> GraphicRecord* {
    ++g_finds;
    return nullptr;
  };
  seams.link_new = nullptr;
  seams.link_delete = nullptr;
  undo::SetUndoSeams(seams);
  g_finds = 0;
  GraphicRecord* s = AddCommand("s");
  UndoEngineStartRecord(drawing_, "links");
  UndoItem* made = UndoEngineAddLink(drawing_, UNDO_LINK_EXISTS, GraphicGetID(s), 1);
  UndoItem* removed = UndoEngineAddLink(drawing_, UNDO_LINK_GONE, 1, GraphicGetID(s));
  UndoEngineEndRecord(drawing_);
  UndoEngineUndo(drawing_);
  UndoEngineRedo(drawing_);
  // Both changes ran once in each direction. With neither operation set, the engine must not
  // search for graphics it has no use for.
  EXPECT_EQ(g_finds, 0);
  // The changes still flip their states.
  EXPECT_EQ(static_cast<UndoLinkChange*>(made->target)->state, UNDO_LINK_EXISTS);
  // The undo turns the added link to UNDO_LINK_GONE and the removed one to UNDO_LINK_EXISTS, so
  // the next redo has one change to make in each direction.
  UndoEngineUndo(drawing_);
  EXPECT_EQ(static_cast<UndoLinkChange*>(made->target)->state, UNDO_LINK_GONE);
  EXPECT_EQ(static_cast<UndoLinkChange*>(removed->target)->state, UNDO_LINK_EXISTS);
  // With the operation of one direction only its changes look up their two graphics.
  seams.link_new = [](DrawingRecord*, GraphicRecord*, GraphicRecord*) {};
  undo::SetUndoSeams(seams);
  UndoEngineRedo(drawing_);
  // On this redo the two changes go opposite ways and link_delete is still null, so one of them
  // looks up its two graphics and the other none.
  EXPECT_EQ(g_finds, 2);
  undo::SetUndoSeams(saved);
}

TEST_F(UndoTest, GraphicsAreInvalidatedWhileVisible) {
  std::vector<std::string> calls;
  g_calls = &calls;
  undo::UndoSeams seams;
  seams.invalidate = [](DrawingRecord*, GraphicRecord* g) {
    g_calls->push_back(prGraphicGetFlags(g) & GRAPHIC_NORMAL ? "visible" : "hidden");
  };
  undo::SetUndoSeams(seams);
  AddCommand("add");
  UndoEngineUndo(drawing_);
  UndoEngineRedo(drawing_);
  // The undo must invalidate before it hides the graphic and the redo after it shows it, otherwise
  // "hidden" would appear. Recording the command adds no call of its own.
  EXPECT_EQ(calls, (std::vector<std::string>{"visible", "visible"}));
  g_calls = nullptr;
}

// --- Wrappers --------------------------------------------------------------------------

TEST_F(UndoTest, WrappersFollowTheVisibleGraphicOfTheSameId) {
  GraphicRecord* original = AddCommand("add");
  RecordingWrapper w("w");
  GraphicSetWrapper(original, &w);
  UndoEngineStartRecord(drawing_, "change");
  // The copy keeps the id, so once it is added two records share one id, and only the normal flag
  // tells which one the wrapper belongs to.
  GraphicRecord* changed = GraphicCopyEx(original, nullptr, 0, GRAPHIC_COPY_KEEP_ID | GRAPHIC_COPY_VERTICES);
  ASSERT_NE(changed, nullptr);
  GraphicSetNormal(original, 0);
  UndoEngineAddGraphic(drawing_, original);
  GraphicAdd(root_, changed);
  UndoEngineAddGraphic(drawing_, changed);
  // Emptied right before the end, so the attach that is expected next must come from closing the
  // record.
  events_.clear();
  UndoEngineEndRecord(drawing_);
  auto attach = [](GraphicRecord* g) { return WrapperEvent{"w", -1, reinterpret_cast<intptr_t>(g)}; };
  EXPECT_EQ(events_, (std::vector<WrapperEvent>{attach(changed)}));
  EXPECT_EQ(GraphicGetWrapper(changed), &w);
  EXPECT_EQ(GraphicGetWrapper(original), nullptr);
  events_.clear();
  UndoEngineUndo(drawing_);
  EXPECT_EQ(events_, (std::vector<WrapperEvent>{attach(original)}));
  events_.clear();
  UndoEngineRedo(drawing_);
  EXPECT_EQ(events_, (std::vector<WrapperEvent>{attach(changed)}));
  events_.clear();
  // Undoing the add as well leaves the wrapper's graphic gone.
  UndoEngineUndo(drawing_);
  UndoEngineUndo(drawing_);
  // Only the last event is checked, because the first of the two undos attaches the wrapper to the
  // original once more before the second takes that graphic away.
  EXPECT_EQ(events_.back(), (WrapperEvent{"w", kWrapperGraphicGone, 0}));
  // The wrapper is a local and is destroyed before TearDown runs, so neither record may still
  // point to it by then.
  GraphicSetWrapper(original, nullptr);
  GraphicSetWrapper(changed, nullptr);
}

// --- Progress ------------------------------------------------------------------------

std::vector<std::string>* g_progress = nullptr;

struct ProgressCase {
  const char* name;
  DWORD (*tick)(int64_t call);  // the clock at its n-th reading
  std::vector<std::string> expected;
};

// The calls expected for 10000 items: one begin with the total, a step after every 1000 items and
// one end.
std::vector<std::string> FullProgress() {
  std::vector<std::string> out{"begin 10000 Undo in progress..."};
  for (int i = 1; i <= 10; ++i) out.push_back("step " + std::to_string(i * 1000));
  out.push_back("end");
  return out;
}

TEST_F(UndoTest, ProgressOnlyWhenTheRecordIsPredictedToBeSlow) {
  HostCallbacks callbacks{};
  callbacks.progress_begin = [](int32_t total, const char* text) {
    g_progress->push_back("begin " + std::to_string(total) + " " + text);
  };
  callbacks.progress_step = [](int32_t position, const char*) -> int16_t {
    g_progress->push_back("step " + std::to_string(position));
    return 1;
  };
  callbacks.progress_end = [] { g_progress->push_back("end"); };
  AppSetHostCallbacks(app_, &callbacks);
  // The clocks differ in how soon they move. One that stands still, or moves by a single tick
  // after 5000 readings, foretells a quick undo and shows nothing. One that gains a tick at each
  // reading, or jumps by 3000 at the second, foretells a slow one and shows the full progress.
  const ProgressCase cases[] = {
      {"fast", [](int64_t) -> DWORD { return 1000; }, {}},
      {"slow", [](int64_t call) -> DWORD { return static_cast<DWORD>(call); }, FullProgress()},
      {"late tick", [](int64_t call) -> DWORD { return call < 5000 ? 0 : 1; }, {}},
      {"long first tick", [](int64_t call) -> DWORD { return call == 0 ? 0 : 3000; }, FullProgress()},
  };
  for (const ProgressCase& c : cases) {
    UndoEngineStartRecord(drawing_, "many");
    for (int i = 0; i < 10000; ++i) UndoEngineAddLink(drawing_, UNDO_LINK_GONE, 0, 0);
    UndoEngineEndRecord(drawing_);
    std::vector<std::string> seen;
    g_progress = &seen;
    int64_t calls = 0;
    // Installed after the record is filled, so reading 0 belongs to the undo. The lambda holds
    // references to this loop's locals, which is why the former source goes back before they end.
    auto clock = qv::win::SetTickCountSource([&c, &calls] { return c.tick(calls++); });
    UndoEngineUndo(drawing_);
    qv::win::SetTickCountSource(clock);
    g_progress = nullptr;
    EXPECT_EQ(seen, c.expected) << c.name;
    UndoEngineClear(drawing_);
  }
}

TEST(UndoWithoutApplication, ADrawingWithoutApplicationKeepsOneRecord) {
  // Taken before the drawing exists, so the final check covers the drawing, its root and the
  // record left in the undo ring.
  int64_t live = heap::LiveBlocks();
  DrawingRecord* d = DrawingNewEx(nullptr, nullptr);
  GraphicRecord* root = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
  DrawingSetGraphic(d, root);
  for (const char* prompt : {"one", "two"}) {
    UndoEngineStartRecord(d, prompt);
    UndoEngineAddLink(d, UNDO_LINK_GONE, 0, 0);
    UndoEngineEndRecord(d);
  }
  // With no application there is no settings table to give a capacity. The record "two" has
  // replaced "one", and a single undo uses it up.
  EXPECT_EQ(UndoEngineUndo(d), 1);
  EXPECT_EQ(UndoEngineUndo(d), 0);
  DrawingDispose(&d);
  EXPECT_EQ(heap::LiveBlocks(), live);
}

}  // namespace
