// A property of the undo engine: random command sequences, recorded the way
// commands record them, come back to the same drawing after undoing and
// redoing everything; clearing the records then frees exactly the graphics
// that are not normal.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "copy_fixture.h"
#include "core/app.h"
#include "core/heap_internal.h"
#include "core/undo.h"

namespace {

using copytest::DrawingFixture;
using namespace qv::engine;

// Each seed drives one random run of commands that add, hide or replace graphics under the root.
// Text dumps of the visible tree are compared before the commands, after them, after undoing all
// and after redoing all. Meanwhile the fixture keeps count of the records, the items and the
// engine blocks of every graphic it builds. These counts predict exactly how many blocks the final
// clear must free. They hold only while no record is dropped early, so the capacity equals the
// number of commands.
constexpr uint16_t kUndoBuffers = 20765;
// Bits that describe a graphic's cached state, not its content.
constexpr uint32_t kStateBits = GRAPHIC_DELETED;

class UndoPropertyTest : public DrawingFixture, public ::testing::WithParamInterface<uint32_t> {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    // Seeded from the parameter, so a failing sequence can be run again by its seed.
    rng_.seed(GetParam());
    blocks_ = BlocksFromDrawing(drawing_);
    block_ = BlocksAddBlock(blocks_, "PART", NewVertexGraphic({{0, 0}, {1, 1}}));
  }

  // Quarter steps from -12.5 to 12.5, which a double holds exactly.
  double Coordinate() { return static_cast<double>(std::uniform_int_distribution<int>(-50, 50)(rng_)) / 4; }
  // Gives 0 to n - 1, so n must be at least 1.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // A new graphic, its engine blocks counted.
  GraphicRecord* Build() {
    int64_t before = heap::LiveBlocks();
    GraphicRecord* g = nullptr;
    if (Pick(3) == 0) {
      g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_EED, nullptr, 0);
      auto* t = static_cast<TableRecord*>(g->data);
      EEDNew(t, 1000, EEDFromPtr(1000, "tag", nullptr, EED_MODE_TEXT));
      // In extended data 1011 and 1021 carry the x and y of one point. The vertex made from the
      // first text is therefore handed to the parse of the second.
      intptr_t v = EEDFromPtr(1011, "1.5", nullptr, EED_MODE_TEXT);
      EEDNew(t, 1011, v);
      EEDNew(t, 1021, EEDFromPtr(1021, "-2", reinterpret_cast<VertexRecord*>(v), EED_MODE_TEXT));
      EEDNew(t, 1041, EEDFromPtr(1041, "3", nullptr, EED_MODE_TEXT));
    } else {
      std::vector<std::vector<double>> points;
      for (int i = 0, n = 1 + Pick(3); i < n; ++i) points.push_back({Coordinate(), Coordinate(), Coordinate()});
      g = NewVertexGraphic(points);
    }
    // Keyed by address, which works because no graphic is freed until the final clear, so no
    // address is used twice.
    blocks_of_[g] = heap::LiveBlocks() - before;
    return g;
  }

  // A changed copy of the graphic with its id.
  GraphicRecord* Changed(GraphicRecord* g) {
    int64_t before = heap::LiveBlocks();
    GraphicRecord* copy = nullptr;
    int how = Pick(3);
    if (how == 0) {
      copy = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
      VertexRecord* at = VertexNewEx(Coordinate(), Coordinate(), 0);
      Matrix* m = MatrixOffsetEx(nullptr, at);
      InsertSetData(copy, blocks_, block_, m);
      MatrixDispose(&m);
      VertexDispose(&at);
      // The replacement is of another kind but takes over the id, so undo also has to swap
      // graphics that share nothing else.
      GraphicSetID(copy, GraphicGetID(g));
    } else {
      copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_KEEP_ID | GRAPHIC_COPY_VERTICES);
      if (how == 1 && copy->kind == GRAPHIC_KIND_EED) {
        EEDNew(static_cast<TableRecord*>(copy->data), 1070, Pick(1000));
      } else {
        VertexRecord* by = VertexNewEx(Coordinate(), Coordinate(), 0);
        Matrix* m = MatrixRotateZEx(nullptr, Coordinate(), by);
        GraphicTransform(copy, m, 0, 0);
        // The helper objects are freed before the blocks are counted, so the count holds only what
        // the copy itself keeps.
        MatrixDispose(&m);
        VertexDispose(&by);
      }
    }
    blocks_of_[copy] = heap::LiveBlocks() - before;
    return copy;
  }

  // Hidden graphics belong to earlier steps and are never picked. The result is null once every
  // child is hidden, and the command then has to build something new.
  GraphicRecord* RandomNormal() {
    auto kids = Children(root_, 1);
    return kids.empty() ? nullptr : kids[static_cast<size_t>(Pick(static_cast<int>(kids.size())))];
  }

  void RunCommand(int n) {
    char prompt[32];
    std::snprintf(prompt, sizeof prompt, "command %d", n);
    UndoEngineStartRecord(drawing_, prompt);
    GraphicRecord* target = RandomNormal();
    int what = target ? Pick(3) : 0;
    if (what == 0) {
      GraphicRecord* g = Build();
      GraphicAdd(root_, g);
      UndoEngineAddGraphic(drawing_, g);
      ++items_;
    } else if (what == 1) {
      GraphicSetNormal(target, 0);
      UndoEngineAddGraphic(drawing_, target);
      ++items_;
    } else {
      // The copy is made while the target is still normal, and the target is hidden only
      // afterwards.
      GraphicRecord* copy = Changed(target);
      GraphicSetNormal(target, 0);
      GraphicAdd(root_, copy);
      // Both graphics go into the same record, so one undo shows the target and hides its copy
      // together.
      UndoEngineAddGraphic(drawing_, target);
      UndoEngineAddGraphic(drawing_, copy);
      items_ += 2;
    }
    UndoEngineEndRecord(drawing_);
    ++records_;
  }

  // Writes only the normal children, in tree order and with their own children nested, so hidden
  // leftovers do not count as a difference. The 17 digits tell any two different doubles apart, so
  // a coordinate that comes back slightly changed is noticed.
  static std::string Dump(GraphicRecord* parent) {
    std::string out;
    for (GraphicRecord* g : Children(parent, 1)) {
      char line[128];
      std::snprintf(line, sizeof line, "[k%d i%d f%X", g->kind, g->id, prGraphicGetFlags(g) & ~kStateBits);
      out += line;
      uintptr_t it = 0;
      for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF)) {
        std::snprintf(line, sizeof line, " (%.17g %.17g %.17g %X)", v->x, v->y, v->z, v->flags);
        out += line;
      }
      if (g->kind == GRAPHIC_KIND_EED) {
        auto* t = static_cast<TableRecord*>(g->data);
        uintptr_t e = 0;
        for (uint16_t id = TableEntryFirst(t, &e); id; id = TableEntryNext(t, &e)) {
          char text[64] = "";
          EEDToPtr(EEDGetGroup(t, id), text, TableEntryGetData(t, id), sizeof text, EED_MODE_TEXT);
          out += " " + std::to_string(EEDGetGroup(t, id)) + "=" + text;
        }
      }
      if (g->kind == GRAPHIC_KIND_INSERT) out += " block " + std::to_string(InsertGetBlockID(g));
      out += Dump(g) + "]\n";
    }
    return out;
  }

  std::mt19937 rng_;
  TableRecord* blocks_ = nullptr;
  uint16_t block_ = 0;
  std::map<GraphicRecord*, int64_t> blocks_of_;
  // Each record and each item takes one engine block, so these two counts go straight into the sum
  // expected of the clear.
  int64_t records_ = 0;
  int64_t items_ = 0;
};

TEST_P(UndoPropertyTest, UndoAllRedoAllAndClear) {
  constexpr int kCommands = 60;
  TableSetIntVar(app_->system_defaults, kUndoBuffers, kCommands);
  // These four are added outside any record, so undoing everything leaves them in place and the
  // first dump is not empty.
  for (int i = 0; i < 4; ++i) GraphicAdd(root_, Build());
  std::string before = Dump(root_);
  for (int n = 0; n < kCommands; ++n) RunCommand(n);
  std::string after = Dump(root_);
  // Without a visible change the comparisons below would prove nothing.
  ASSERT_NE(after, before);

  int undone = 0;
  while (UndoEngineUndo(drawing_)) ++undone;
  EXPECT_EQ(undone, kCommands);
  EXPECT_EQ(Dump(root_), before);
  int redone = 0;
  while (UndoEngineRedo(drawing_)) ++redone;
  EXPECT_EQ(redone, kCommands);
  EXPECT_EQ(Dump(root_), after);

  // Clearing frees the records, their items and every graphic that is not
  // normal, and nothing else.
  int64_t hidden_blocks = 0;
  size_t hidden = 0;
  for (GraphicRecord* g : Children(root_, GRAPHIC_DELETED)) {
    // Indexing the map with an unknown graphic would add it with a count of 0 and spoil the sum,
    // so its presence is checked first.
    ASSERT_EQ(blocks_of_.count(g), 1u);
    hidden_blocks += blocks_of_[g];
    ++hidden;
  }
  EXPECT_GT(hidden, 0u);
  int64_t live = heap::LiveBlocks();
  UndoEngineClear(drawing_);
  // A run of 60 records with 80 items, whose hidden graphics hold 100 blocks, would have to free
  // 60 + 80 + 100 = 240.
  EXPECT_EQ(live - heap::LiveBlocks(), records_ + items_ + hidden_blocks) << hidden << " hidden";
  EXPECT_TRUE(Children(root_, GRAPHIC_DELETED).empty());
  EXPECT_EQ(Dump(root_), after);
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoPropertyTest, ::testing::Values(1u, 2u, 3u, 42u, 2024u, 77777u));

}  // namespace
