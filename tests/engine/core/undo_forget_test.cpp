// Taking a graphic and its subtree out of the undo records before it is
// disposed, and the child-list change counter that positional walks use.
#include <gtest/gtest.h>

#include <string>

#include "copy_fixture.h"
#include "core/undo.h"
#include "graphic_fixture.h"
#include "modlx/records.h"

namespace {

using copytest::DrawingFixture;
using namespace qv::engine;

class UndoForget : public DrawingFixture {
 protected:
  GraphicRecord* Command(const char* prompt, GraphicRecord* parent) {
    UndoEngineStartRecord(drawing_, prompt);
    GraphicRecord* g = NewVertexGraphic({{1, 2}});
    GraphicAdd(parent, g);
    UndoEngineAddGraphic(drawing_, g);
    UndoEngineEndRecord(drawing_);
    return g;
  }
  std::string UndoPrompt() {
    char buffer[64] = "x";
    UndoEngineUndoPrompt(drawing_, buffer, sizeof buffer);
    return buffer;
  }
};

// A group and its child, each made by a command of its own, then a third
// command: forgetting the group takes both items and both emptied records;
// the disposed group is never reached by undo or redo.
TEST_F(UndoForget, TheGraphicAndItsSubtreeLeaveTheRecords) {
  GraphicRecord* group = Command("group", root_);
  GraphicRecord* child = Command("child", group);
  GraphicRecord* other = Command("other", root_);
  EXPECT_EQ(GraphicGetUndoRefs(group), 1);
  EXPECT_EQ(GraphicGetUndoRefs(child), 1);
  EXPECT_EQ(UndoForgetGraphic(drawing_, group), 2);
  EXPECT_EQ(GraphicGetUndoRefs(group), 0);
  EXPECT_EQ(GraphicGetUndoRefs(child), 0);
  EXPECT_EQ(GraphicGetUndoRefs(other), 1);
  EXPECT_EQ(UndoForgetGraphic(drawing_, group), 0);  // nothing left of it
  GraphicDelete(root_, group);
  GraphicDispose(&group);
  EXPECT_EQ(UndoPrompt(), "other");
  EXPECT_EQ(UndoEngineUndo(drawing_), 1);
  EXPECT_EQ(UndoEngineUndo(drawing_), 0);  // the two emptied records went
  EXPECT_EQ(UndoEngineRedo(drawing_), 1);
  EXPECT_EQ(UndoForgetGraphic(nullptr, other), 0);
  EXPECT_EQ(UndoForgetGraphic(drawing_, nullptr), 0);
}

// A record being filled stays even when forgetting empties it.
TEST_F(UndoForget, TheRecordBeingFilledStays) {
  UndoEngineStartRecord(drawing_, "open");
  GraphicRecord* g = NewVertexGraphic({{0, 0}});
  GraphicAdd(root_, g);
  UndoEngineAddGraphic(drawing_, g);
  EXPECT_EQ(UndoForgetGraphic(drawing_, g), 1);
  GraphicRecord* kept = NewVertexGraphic({{3, 3}});
  GraphicAdd(root_, kept);
  UndoEngineAddGraphic(drawing_, kept);
  UndoEngineEndRecord(drawing_);
  EXPECT_EQ(UndoPrompt(), "open");
  GraphicDelete(root_, g);
  GraphicDispose(&g);
}

// The counter rises with every change of the child list and of a child's
// normal flag, and with nothing else.
TEST_F(UndoForget, TheChildChangeCounter) {
  const uint32_t start = GraphicGetChildChanges(root_);
  GraphicRecord* g = NewVertexGraphic({{0, 0}});
  GraphicAdd(root_, g);
  const uint32_t added = GraphicGetChildChanges(root_);
  EXPECT_NE(added, start);
  GraphicSetSelected(g, 1);
  EXPECT_EQ(GraphicGetChildChanges(root_), added);
  GraphicSetNormal(g, 0);
  const uint32_t hidden = GraphicGetChildChanges(root_);
  EXPECT_NE(hidden, added);
  GraphicSetNormal(g, 1);
  EXPECT_NE(GraphicGetChildChanges(root_), hidden);
  const uint32_t before_delete = GraphicGetChildChanges(root_);
  GraphicDelete(root_, g);
  EXPECT_NE(GraphicGetChildChanges(root_), before_delete);
  EXPECT_EQ(GraphicGetChildChanges(nullptr), 0u);
  GraphicDispose(&g);
}

}  // namespace
