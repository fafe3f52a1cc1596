// Groups and blocks for scripts: a group of copies after the last grouped
// graphic, read-only and empty selections, blocks with their base point,
// names refused, insertions and their matrix, and the hatch switch.
#include "selection_fixture.h"

namespace cmdlib_test {
namespace {

using GroupTest = SelectionTest;

// Checks the script calls that turn a selection into a group or a block, insert a block and switch
// on a graphic's hatch. Grouping puts copies into a new graphic and takes the originals out of the
// normal state, with an undo record. Making a block also copies the selection but leaves the
// drawing and its undo record alone. An insertion then refers to the block by its number, so the
// block must live on when its source graphics are undone and dropped.
TEST_F(GroupTest, AGroupHoldsCopiesOfTheSelectionAfterItsLastGraphic) {
  GraphicRecord* a = Poly({{0, 0}, {1, 0}});
  GraphicRecord* b = Poly({{0, 1}, {1, 1}});
  GraphicRecord* other = Poly({{5, 5}, {6, 5}});
  GraphicRecord* c = Poly({{0, 2}, {1, 2}});
  GraphicRecord* after = Poly({{9, 9}, {9, 8}});
  // Only the second graphic carries the flag. Its copy must have it too, while the copy of the
  // first must not gain it.
  prGraphicSetFlags(b, prGraphicGetFlags(b) | GRAPHIC_LINK_SUBJECT);
  Select({a, b, c});
  const std::string before = State();
  Text name("my group");
  ASSERT_EQ(QVWGroupCreate(&name.b), 0);
  EXPECT_EQ(UndoName(), "Create Group");
  const std::vector<GraphicRecord*> out = Children();
  // Five graphics less the three grouped ones, plus the group, make three. The group stands where
  // c stood, between the unselected graphics.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], other);
  EXPECT_EQ(out[2], after);
  GraphicRecord* group = out[1];
  EXPECT_TRUE(GraphicGetSelected(group));
  EXPECT_NE(prGraphicGetFlags(group) & GRAPHIC_KIND_FLAG, 0u);
  char info[64] = "";
  GraphicGetInfoString(group, info, sizeof info, nullptr);
  EXPECT_STREQ(info, "my group");
  const std::vector<GraphicRecord*> members = Children(group);
  ASSERT_EQ(members.size(), 3u);
  for (GraphicRecord* m : members) EXPECT_EQ(prGraphicGetFlags(m) & GRAPHIC_SELECTED, 0u);
  EXPECT_NE(prGraphicGetFlags(members[1]) & GRAPHIC_LINK_SUBJECT, 0u);
  EXPECT_EQ(prGraphicGetFlags(members[0]) & GRAPHIC_LINK_SUBJECT, 0u);
  for (GraphicRecord* g : {a, b, c}) EXPECT_FALSE(Normal(g));
  ExpectUndoRedo(before, State());
}

TEST_F(GroupTest, AGroupRefusesReadOnlySelectionsAndMakesNothingOfNone) {
  GraphicRecord* a = Poly({{0, 0}, {1, 0}});
  GraphicRecord* locked = Poly({{0, 1}, {1, 1}});
  prGraphicSetFlags(locked, prGraphicGetFlags(locked) | GRAPHIC_NOT_CHANGEABLE);
  Select({a, locked});
  const std::string before = State();
  Text name("g");
  EXPECT_EQ(QVWGroupCreate(&name.b), E_FAIL);
  EXPECT_EQ(cmdlib::GlobalError().message_id, 28);
  EXPECT_EQ(State(), before);
  // A null name leaves the record alone.
  cmdlib::GlobalError() = ApiErrorRecord{};
  // A null name fails without an error being written, unlike the read-only selection above.
  EXPECT_EQ(QVWGroupCreate(nullptr), E_FAIL);
  EXPECT_EQ(cmdlib::GlobalError().result, 0);
  // Nothing selected: nothing made, no record.
  GraphicSetSelected(a, 0);
  GraphicSetSelected(locked, 0);
  const std::string unselected = State();
  // An empty selection is no failure for a group: the call returns 0 and makes nothing.
  EXPECT_EQ(QVWGroupCreate(&name.b), 0);
  EXPECT_EQ(State(), unselected);
  EXPECT_EQ(UndoName(), "");
}

TEST_F(GroupTest, ABlockHoldsCopiesWithItsBasePointAtTheirCentre) {
  GraphicRecord* a = Poly({{0, 0}, {4, 0}});
  GraphicRecord* b = Poly({{0, 2}, {4, 2}});
  Select({a, b});
  const std::string before = State();
  Text name("pair");
  ASSERT_EQ(QVWBlockCreate(&name.b), 0);
  // The selection and the drawing are as they were, with no undo record.
  EXPECT_EQ(State(), before);
  EXPECT_EQ(UndoName(), "");
  TableRecord* blocks = BlocksFromDrawing(drawing_);
  const uint16_t id = BlocksFindBlock(blocks, "pair");
  ASSERT_NE(id, 0);
  GraphicRecord* block = BlockGetGraphic(blocks, id);
  EXPECT_EQ(HandleFromGraphic(block), QVWBlockGet(&name.b));
  EXPECT_EQ(Children(block).size(), 2u);
  // The two lines together reach from 0 to 4 in x and from 0 to 2 in y, so their centre is (2, 1).
  VertexRecord* base = BlockGetBasePoint(blocks, id);
  ASSERT_NE(base, nullptr);
  EXPECT_DOUBLE_EQ(VertexGetX(base), 2);
  EXPECT_DOUBLE_EQ(VertexGetY(base), 1);
  // The name is taken now, and an empty name is no name.
  EXPECT_EQ(QVWBlockCreate(&name.b), E_FAIL);
  EXPECT_EQ(cmdlib::GlobalError().category, 10);
  EXPECT_EQ(cmdlib::GlobalError().message_id, 6);
  // The refused second call must leave the first block under the name, not replace it.
  EXPECT_EQ(BlockGetGraphic(blocks, id), block);
  Text empty("");
  EXPECT_EQ(QVWBlockCreate(&empty.b), E_FAIL);
  EXPECT_EQ(QVWBlockCreate(nullptr), E_FAIL);
  // Nothing selected still makes an empty block.
  GraphicSetSelected(a, 0);
  GraphicSetSelected(b, 0);
  Text none("none");
  ASSERT_EQ(QVWBlockCreate(&none.b), 0);
  ASSERT_NE(QVWBlockGet(&none.b), 0u);
  EXPECT_EQ(Children(GraphicFromHandle(QVWBlockGet(&none.b))).size(), 0u);
}

TEST_F(GroupTest, InsertionsPlaceABlockAndUnknownNamesAreRefused) {
  Text unknown("unknown");
  EXPECT_EQ(QVWBlockGet(&unknown.b), 0u);
  // Looking up an unknown name only returns 0, whereas inserting it also writes an error.
  EXPECT_GE(cmdlib::GlobalError().result, 0);
  EXPECT_EQ(QVWBlockInsert(&unknown.b, 0, 0, 0), 0u);
  EXPECT_EQ(cmdlib::GlobalError().category, 10);
  EXPECT_EQ(cmdlib::GlobalError().message_id, 6);

  GraphicRecord* a = Poly({{0, 0}, {4, 0}});
  Select({a});
  Text name("bar");
  ASSERT_EQ(QVWBlockCreate(&name.b), 0);
  GraphicRecord* insertion = GraphicFromHandle(QVWBlockInsert(&name.b, 10, 20, 0));
  ASSERT_NE(insertion, nullptr);
  EXPECT_EQ(UndoName(), "Insert Block");
  EXPECT_EQ(GraphicGetKind(insertion), GRAPHIC_KIND_INSERT);
  EXPECT_NE(prGraphicGetFlags(insertion) & 0x10000, 0u);
  EXPECT_EQ(GraphicGetParent(insertion), root_);
  EXPECT_EQ(InsertGetBlockID(insertion), BlocksFindBlock(BlocksFromDrawing(drawing_), "bar"));
  const std::vector<Point> v = Vertices(insertion);
  ASSERT_EQ(v.size(), 4u);
  // The first vertex is the insertion point itself, and the second lies one unit from it in x.
  EXPECT_EQ(v[0], (Point{10, 20, 0}));
  EXPECT_EQ(v[1], (Point{11, 20, 0}));
}

TEST_F(GroupTest, ABlockOutlivesTheUndoOfItsCreationAndANewCommand) {
  ASSERT_NE(QVWLineSingle(0, 0, 0, 4, 0, 0), 0u);
  Select({Children()[0]});
  Text name("kept");
  ASSERT_EQ(QVWBlockCreate(&name.b), 0);
  GraphicRecord* insertion = GraphicFromHandle(QVWBlockInsert(&name.b, 10, 0, 0));
  ASSERT_NE(insertion, nullptr);
  // Undo the insertion and the line, then a new command drops them.
  ASSERT_TRUE(UndoEngineUndo(drawing_));
  // Two undos are enough for the insertion and the line, because making the block between them
  // left no record.
  ASSERT_TRUE(UndoEngineUndo(drawing_));
  // A new command ends the chance to redo, and the undone graphics go with it. The block must hold
  // its own copy of the line to survive this.
  ASSERT_NE(QVWLineSingle(0, 5, 0, 4, 5, 0), 0u);
  GraphicRecord* block = GraphicFromHandle(QVWBlockGet(&name.b));
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(Children(block).size(), 1u);
  EXPECT_EQ(Vertices(Children(block)[0]).size(), 2u);
  // A new insertion of it still explodes into its line.
  GraphicRecord* again = GraphicFromHandle(QVWBlockInsert(&name.b, 0, 10, 0));
  ASSERT_NE(again, nullptr);
  // Everything is deselected first, so that the explode works on the new insertion alone.
  for (GraphicRecord* g : Children()) GraphicSetSelected(g, 0);
  Select({again});
  ASSERT_EQ(QVWExplode(), 0);
  // The line drawn at y 5 and the one from the exploded insertion are left.
  EXPECT_EQ(Children().size(), 2u);
}

TEST_F(GroupTest, TheHatchSwitchIsSetOnAGraphic) {
  GraphicRecord* a = Box(0, 0, 2, 2);
  EXPECT_EQ(QVWCreateHatch(0), E_FAIL);
  EXPECT_EQ(cmdlib::GlobalError().message_id, 6);
  ASSERT_EQ(QVWCreateHatch(HandleFromGraphic(a)), 0);
  EXPECT_EQ(GraphicGetHatchCross(a), 1);
  // The handle is still valid here, but without an active drawing the call fails with message 1
  // instead of 6.
  AppSetActiveDrawing(host_->app, nullptr);
  EXPECT_EQ(QVWCreateHatch(HandleFromGraphic(a)), E_FAIL);
  EXPECT_EQ(cmdlib::GlobalError().message_id, 1);
  AppSetActiveDrawing(host_->app, drawing_);
}

}  // namespace
}  // namespace cmdlib_test
