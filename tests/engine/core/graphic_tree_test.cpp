// The graphic tree: creation per kind, linking, numbering, the viewport
// frame order, iteration with masks, disposal and its wrapper calls,
// failures with a counting allocator, the scratch graphic, the work plane.
#include <cstring>

#include "graphic_fixture.h"

namespace graphic_test {
namespace {

// One creation and what it must yield. Flag bits named in neither mask are not checked, so a row
// states just what matters for its kind.
struct KindCase {
  int32_t kind;
  int32_t with_vertices;
  int32_t vertices;
  uint32_t set;    // flag bits that must be set
  uint32_t clear;  // flag bits that must be clear
  int32_t data_length;
};

// The table fixes the starting state of each kind. For example, the mesh and surface rows expect
// 0x60000013 where a plain vertex graphic has 0x70000013: the missing 0x10000000 is the
// two-dimensional bit, which those rows also list as clear.
TEST_F(GraphicTest, NewGraphicsPerKind) {
  const KindCase cases[] = {
      {GRAPHIC_KIND_VERTEX, 1, 0, 0x70000013, GRAPHIC_KIND_FLAG | GRAPHIC_NO_DEFAULT_VERTICES, 0},
      {GRAPHIC_KIND_ROOT, 0, 0, 0x70020013, GRAPHIC_NO_DEFAULT_VERTICES, 0},
      {GRAPHIC_KIND_ARC, 1, 4, 0x70000053, 0, 48},
      {GRAPHIC_KIND_ARC, 0, 0, 0x70000053, GRAPHIC_NO_DEFAULT_VERTICES, 48},
      {GRAPHIC_KIND_TEXT, 1, 6, 0x70000053, 0, 0},
      {GRAPHIC_KIND_TEXT, 0, 0, 0x70000053, 0, 0},
      {GRAPHIC_KIND_MESH, 1, 0, 0x60000013, GRAPHIC_2D, 0},
      {GRAPHIC_KIND_SURFACE, 1, 0, 0x60000013, GRAPHIC_2D, 0},
      {GRAPHIC_KIND_DATA, 1, 0, 0x70000213, 0, 0},
      {GRAPHIC_KIND_VIEWPORT, 0, 0, 0x70000053, 0, 16},
      {GRAPHIC_KIND_OLE, 0, 0, 0x70000053, 0, static_cast<int32_t>(sizeof(OleGraphicData))},
      {GRAPHIC_KIND_INSERT, 0, 0, 0x70000053, 0, 32},
      {GRAPHIC_KIND_EED, 0, 0, 0x70000013, 0, 4},
      {42, 1, 0, 0x70000013, 0, 0},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " with " << c.with_vertices);
    GraphicRecord* g = GraphicNewEx(nullptr, -1, c.kind, nullptr, c.with_vertices);
    ASSERT_NE(g, nullptr);
    uint32_t f = prGraphicGetFlags(g);
    EXPECT_EQ(f & c.set, c.set);
    EXPECT_EQ(f & c.clear, 0u);
    EXPECT_EQ(GraphicVertexCount(g, 0, -1), c.vertices);
    EXPECT_EQ(g->data_length, c.data_length);
    EXPECT_EQ(g->region_mask, 0xAAAA);
    EXPECT_EQ(GraphicGetID(g), 0);
    EXPECT_EQ(g->layer, 1);
    EXPECT_EQ(g->pen, 1);
    EXPECT_EQ(g->brush, 0);
    EXPECT_EQ(g->header.tag, 3);
    // The lower bound starts at the largest float, so the first point measured is bound to replace
    // it. The cast relies on the extents lying at the very start of the graphic record.
    EXPECT_EQ(ExtentsGetX1(reinterpret_cast<Extents*>(g)), static_cast<double>(FLT_MAX));
    for (int32_t i = 0; i < c.vertices; ++i) {
      VertexRecord* v = GraphicVertexAt(g, i);
      // A text's initial frame runs from the origin down by one unit.
      const double y = c.kind == GRAPHIC_KIND_TEXT && (i == 2 || i == 3) ? -1.0 : 0.0;
      EXPECT_TRUE(v->x == 0 && v->y == y && v->z == 0) << i;
      EXPECT_EQ(v->owner, g);
    }
    if (c.kind == GRAPHIC_KIND_TEXT) {
      EXPECT_EQ(g->text_attributes, 1);
      EXPECT_EQ(g->text_flags, 0x7000);
      EXPECT_EQ(g->words.text.justification, 0x1000);
      EXPECT_EQ(g->words.text.width_factor, -1.0);
    }
    if (c.kind == GRAPHIC_KIND_EED) {
      EXPECT_NE(g->data, nullptr);
    }
    // Disposal takes the address of the pointer and sets it to null, which the next line checks.
    GraphicDispose(&g);
    EXPECT_EQ(g, nullptr);
  }
}

// A template hands on more than styles. It passes on the mesh's thread counts and its lack of the
// two-dimensional bit, while part of text_flags is left behind.
TEST_F(GraphicTest, TemplateDecidesTheTwoDimensionalBitAndMeshThreads) {
  GraphicRecord* mesh = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_MESH, nullptr, 0);
  mesh->words.mesh = {3, 5};
  mesh->text_flags = 0xF3;
  GraphicRecord* copy = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_MESH, mesh, 0);
  EXPECT_EQ(copy->words.mesh.horizontal, 3);
  EXPECT_EQ(copy->words.mesh.vertical, 5);
  // 0xF3 arrives as 0x3: the low bits are copied and 0xF0 is dropped.
  EXPECT_EQ(copy->text_flags, 0x3);
  // The mesh lacks 0x10000000, so a graphic made from it lacks it too.
  GraphicRecord* line = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, mesh, 0);
  EXPECT_FALSE(GraphicIs2D(line));
  // The loop disposes through a copy of each pointer, so the three locals still hold the old
  // addresses afterwards and must not be used again.
  for (GraphicRecord* g : {mesh, copy, line}) GraphicDispose(&g);
}

// Ids are given out under a numbered root. Below a group without a number the child stays at 0, is
// marked as part of a side tree, and finds no drawing.
TEST_F(GraphicTest, UnnumberedParentLeavesIdsAndMarksSideTree) {
  GraphicRecord* group = NewGroup();
  GraphicRecord* line = NewLine(0, 0, 1, 1);
  GraphicAdd(group, line);
  EXPECT_EQ(GraphicGetID(line), 0);
  EXPECT_TRUE(prGraphicGetFlags(line) & GRAPHIC_SIDE_TREE);
  EXPECT_EQ(GraphicGetDrawing(line), nullptr);
  GraphicDispose(&group);
}

// The subtree is built first and linked last, so a single GraphicAdd has to number all of it. The
// walk goes group 2, a 3, a1 4, then b 5; the deleted line between them gets no id and uses none
// up.
TEST_F(GraphicTest, NumberingUnderARootIsDepthFirstAndSkipsDeleted) {
  GraphicRecord* root = drawing_.MakeRoot();
  EXPECT_EQ(GraphicGetID(root), 1);
  // Cleared so that the 1 checked below comes from linking the group and not from making the root.
  drawing_.modified = 0;
  GraphicRecord* group = NewGroup();
  GraphicRecord* a = NewGroup();
  GraphicRecord* a1 = NewLine(0, 0, 1, 1);
  GraphicRecord* gone = NewLine(0, 0, 1, 1);
  GraphicRecord* b = NewLine(0, 0, 2, 2);
  GraphicAdd(a, a1);
  GraphicAdd(group, a);
  GraphicAdd(group, gone);
  GraphicAdd(group, b);
  // Marked deleted before the group is linked, because the numbering happens at that moment.
  GraphicSetNormal(gone, 0);
  GraphicAdd(root, group);
  EXPECT_EQ(GraphicGetID(group), 2);
  EXPECT_EQ(GraphicGetID(a), 3);
  EXPECT_EQ(GraphicGetID(a1), 4);
  EXPECT_EQ(GraphicGetID(gone), 0);
  EXPECT_EQ(GraphicGetID(b), 5);
  EXPECT_EQ(drawing_.modified, 1);
  EXPECT_EQ(group->region_mask, 0x5555);
  EXPECT_EQ(GraphicGetDrawing(a1), drawing_.d());
  // The side-tree bit given under the unnumbered group is gone.
  EXPECT_FALSE(prGraphicGetFlags(a1) & GRAPHIC_SIDE_TREE);
  // Ids are not reused.
  GraphicDelete(root, group);
  GraphicRecord* next = NewLine(0, 0, 1, 1);
  GraphicAdd(root, next);
  EXPECT_EQ(GraphicGetID(next), 6);
  EXPECT_EQ(group->region_mask, 0xAAAA);
  GraphicDispose(&group);
}

// Generated children can be made again, so removing one does not count as a change to the drawing.
// The same steps with a plain child follow as the counterpart.
TEST_F(GraphicTest, GeneratedChildrenLeaveTheDrawingUnmodified) {
  GraphicRecord* root = drawing_.MakeRoot();
  GraphicRecord* parent = NewGroup();
  GraphicAdd(root, parent);
  GraphicRecord* child = NewLine(0, 0, 1, 1);
  child->header.flags |= GRAPHIC_GENERATED;
  GraphicAdd(parent, child);
  // Linking the children may have set the mark, so it is cleared right before each removal that is
  // being judged.
  drawing_.modified = 0;
  GraphicDelete(parent, child);
  EXPECT_EQ(drawing_.modified, 0);
  GraphicRecord* plain = NewLine(0, 0, 1, 1);
  GraphicAdd(parent, plain);
  drawing_.modified = 0;
  GraphicDelete(parent, plain);
  EXPECT_EQ(drawing_.modified, 1);
  // Both children were unlinked above, so disposing of the root would not reach them.
  GraphicDispose(&child);
  GraphicDispose(&plain);
}

// The ring keeps one invariant through each insertion: ordinary children first, viewport frames
// last. Where the position asked for would break it, the new child is moved to the nearest place
// that keeps it, and the expected orders below follow from that.
TEST_F(GraphicTest, ViewportFramesStayAfterOtherChildren) {
  GraphicRecord* parent = NewGroup();
  auto make = [&](int32_t kind) {
    return GraphicNewEx(nullptr, -1, kind, nullptr, 0);
  };
  GraphicRecord* a = GraphicAdd(parent, make(GRAPHIC_KIND_VERTEX));
  GraphicRecord* f1 = GraphicAdd(parent, make(GRAPHIC_KIND_VIEWPORT));
  GraphicRecord* f2 = GraphicAdd(parent, make(GRAPHIC_KIND_VIEWPORT));
  // A frame inserted first goes before the frames at the end.
  GraphicRecord* f0 = GraphicInsert(parent, nullptr, make(GRAPHIC_KIND_VIEWPORT));
  EXPECT_EQ(Children(parent, -1), (std::vector<GraphicRecord*>{a, f0, f1, f2}));
  // An ordinary child inserted after a frame goes before the frames.
  GraphicRecord* b = GraphicInsert(parent, f1, make(GRAPHIC_KIND_VERTEX));
  EXPECT_EQ(Children(parent, -1), (std::vector<GraphicRecord*>{a, b, f0, f1, f2}));
  // A frame inserted after an ordinary child goes at the very end; after a
  // frame it goes there.
  GraphicRecord* f3 = GraphicInsert(parent, a, make(GRAPHIC_KIND_VIEWPORT));
  // Here the position asked for is itself a frame, so it is honoured exactly and f4 follows f0
  // directly.
  GraphicRecord* f4 = GraphicInsert(parent, f0, make(GRAPHIC_KIND_VIEWPORT));
  EXPECT_EQ(Children(parent, -1), (std::vector<GraphicRecord*>{a, b, f0, f4, f1, f2, f3}));
  // An ordinary child inserted first goes first.
  GraphicRecord* c = GraphicInsert(parent, nullptr, make(GRAPHIC_KIND_VERTEX));
  EXPECT_EQ(Children(parent, -1).front(), c);
  // Into a ring of frames only, a frame inserted first goes first.
  GraphicRecord* frames = NewGroup();
  GraphicRecord* g1 = GraphicAdd(frames, make(GRAPHIC_KIND_VIEWPORT));
  GraphicRecord* g0 = GraphicInsert(frames, nullptr, make(GRAPHIC_KIND_VIEWPORT));
  GraphicRecord* o = GraphicInsert(frames, g1, make(GRAPHIC_KIND_VERTEX));
  EXPECT_EQ(Children(frames, -1), (std::vector<GraphicRecord*>{o, g0, g1}));
  // Moving a child to the front.
  GraphicSetFirstChild(parent, b);
  EXPECT_EQ(Children(parent, -1).front(), b);
  // Eight children: a, b and c, and the frames f0 to f4.
  EXPECT_EQ(GraphicCount(parent, 0, 1), 8);
  GraphicDispose(&parent);
  GraphicDispose(&frames);
}

// The mask selects by state: 0 and 1 both give the children that are not deleted, -1 gives
// everything, and a single flag gives just the children that carry it. Backward walks must select
// the same children in reverse order.
TEST_F(GraphicTest, MasksAndWalks) {
  GraphicRecord* parent = NewGroup();
  GraphicRecord* a = GraphicAdd(parent, NewLine(0, 0, 1, 1));
  GraphicRecord* b = GraphicAdd(parent, NewLine(0, 0, 1, 1));
  GraphicRecord* c = GraphicAdd(parent, NewLine(0, 0, 1, 1));
  GraphicSetNormal(b, 0);
  GraphicSetSelected(c, 1);
  using V = std::vector<GraphicRecord*>;
  EXPECT_EQ(Children(parent, 1), (V{a, c}));
  EXPECT_EQ(Children(parent, 0), (V{a, c}));
  EXPECT_EQ(Children(parent, -1), (V{a, b, c}));
  EXPECT_EQ(Children(parent, GRAPHIC_DELETED), (V{b}));
  EXPECT_EQ(Children(parent, GRAPHIC_SELECTED), (V{c}));
  EXPECT_EQ(ChildrenBackwards(parent, -1), (V{c, b, a}));
  EXPECT_EQ(ChildrenBackwards(parent, 1), (V{c, a}));
  EXPECT_EQ(ChildrenBackwards(parent, GRAPHIC_DELETED), (V{b}));
  EXPECT_EQ(GraphicCount(parent, 0, 1), 2);
  EXPECT_EQ(GraphicCount(parent, 0, -1), 3);
  EXPECT_EQ(GraphicCount(parent, 0, GRAPHIC_SELECTED), 1);
  GraphicDispose(&parent);

  GraphicRecord* single = NewGroup();
  GraphicRecord* only = GraphicAdd(single, NewLine(0, 0, 1, 1));
  // With one child the ring leads straight back to it, so this checks that a walk in either
  // direction stops after one step instead of going round again.
  EXPECT_EQ(ChildrenBackwards(single, 1), (V{only}));
  EXPECT_EQ(Children(single, 1), (V{only}));
  GraphicDispose(&single);
  EXPECT_EQ(GraphicFirst(nullptr, nullptr, 0, 1), nullptr);
}

// The parent keeps a running count of its unlimited children that are not deleted, so each change
// of state has to adjust it by exactly one. Here it goes 1, 2, 1, 2, 1, 0.
TEST_F(GraphicTest, EveryGraphicCountsItsUnlimitedChildren) {
  // A block-like root (a side tree) of another kind than 1: its kind words
  // are not counts.
  GraphicRecord* block = NewGroup();
  block->header.flags |= GRAPHIC_ROOT | GRAPHIC_SIDE_TREE;
  GraphicRecord* data = GraphicAdd(block, GraphicNewEx(nullptr, -1, GRAPHIC_KIND_DATA, nullptr, 0));
  GraphicRecord* line = GraphicAdd(block, NewLine(0, 0, 1, 1));
  // The data graphic is unlimited from the start, so it counts without a call to
  // GraphicSetUnlimited.
  EXPECT_EQ(block->unlimited_children, 1);
  GraphicSetUnlimited(line, 1);
  EXPECT_EQ(block->unlimited_children, 2);
  // Marking the line deleted takes it out of the count although it stays unlimited, and restoring
  // it brings the count back to 2.
  GraphicSetNormal(line, 0);
  EXPECT_EQ(block->unlimited_children, 1);
  GraphicSetNormal(line, 1);
  EXPECT_EQ(block->unlimited_children, 2);
  GraphicDelete(block, data);
  EXPECT_EQ(block->unlimited_children, 1);
  GraphicSetUnlimited(line, 0);
  EXPECT_EQ(block->unlimited_children, 0);
  EXPECT_EQ(GraphicCount(block, 0, GRAPHIC_NORMAL | GRAPHIC_UNLIMITED), 0);
  // Only unlimited children: the root's box is measured again when a
  // graphic joins them; with a limited child it grows.
  GraphicRecord* other = NewGroup();
  other->header.flags |= GRAPHIC_ROOT | GRAPHIC_SIDE_TREE;
  // The data graphic was unlinked from the block above, so it is free to join another parent,
  // which frees it from then on.
  GraphicAdd(other, data);
  // Measuring the box first clears the dirty mark, so a mark seen after the next GraphicAdd is
  // that call's doing.
  Box(other);
  GraphicAdd(other, NewLine(2, 2, 3, 3));
  EXPECT_TRUE(ExtentsGetDirty(reinterpret_cast<Extents*>(other)));
  Box(other);
  // With a limited child present the stored box can simply be enlarged: its right edge becomes 5
  // and no new measurement is requested.
  GraphicAdd(other, NewLine(4, 4, 5, 5));
  EXPECT_FALSE(ExtentsGetDirty(reinterpret_cast<Extents*>(other)));
  EXPECT_EQ(ExtentsGetX2(reinterpret_cast<Extents*>(other)), 5);
  GraphicDispose(&other);
  GraphicDispose(&block);
}

// The walk returns the last callback result, 7 here, and a 0 from the callback ends it. A group is
// visited before its children, and the second argument decides whether those are visited at all.
TEST_F(GraphicTest, ForEachStopsOnZeroAndRecursesIntoGroups) {
  GraphicRecord* parent = NewGroup();
  GraphicRecord* group = GraphicAdd(parent, NewGroup());
  GraphicRecord* inner = GraphicAdd(group, NewLine(0, 0, 1, 1));
  GraphicRecord* last = GraphicAdd(parent, NewLine(0, 0, 1, 1));
  struct Seen {
    std::vector<GraphicRecord*> order;
    GraphicRecord* stop_at = nullptr;
  } seen;
  // The callback has no captures, so the recorder travels through the integer argument. Any
  // non-zero result continues the walk; 7 is chosen so that it can be recognized in the return
  // value.
  auto cb = +[](GraphicRecord* g, intptr_t data) -> int32_t {
    auto* s = reinterpret_cast<Seen*>(data);
    s->order.push_back(g);
    return g == s->stop_at ? 0 : 7;
  };
  EXPECT_EQ(GraphicForEach(parent, 1, 1, cb, reinterpret_cast<intptr_t>(&seen)), 7);
  EXPECT_EQ(seen.order, (std::vector<GraphicRecord*>{group, inner, last}));
  // Assigning a fresh value empties the order and also sets stop_at back to null.
  seen = {};
  EXPECT_EQ(GraphicForEach(parent, 0, 1, cb, reinterpret_cast<intptr_t>(&seen)), 7);
  EXPECT_EQ(seen.order, (std::vector<GraphicRecord*>{group, last}));
  seen = {};
  seen.stop_at = inner;
  // The stop comes from inside the nested group and must end the outer walk as well, so the last
  // child is never seen.
  EXPECT_EQ(GraphicForEach(parent, 1, 1, cb, reinterpret_cast<intptr_t>(&seen)), 0);
  EXPECT_EQ(seen.order, (std::vector<GraphicRecord*>{group, inner}));
  // Without a callback the result stays 0; nothing else happens.
  EXPECT_EQ(GraphicForEach(parent, 1, 1, nullptr, 0), 0);
  GraphicRecord* empty = NewGroup();
  // No child, so the callback never runs and the result keeps its initial 0.
  EXPECT_EQ(GraphicForEach(empty, 1, 1, cb, reinterpret_cast<intptr_t>(&seen)), 0);
  GraphicDispose(&empty);
  GraphicDispose(&parent);
}

// Wrappers mirror records on the outside, so both the order of the calls and the state of the
// record at each call matter. The test logs code by code what linking, editing, disposal and
// dumping tell them.
TEST_F(GraphicTest, WrappersHearLinkingAndDisposalInOrder) {
  RecordingWrapper pw("parent"), cw("child"), vw("vertex");
  GraphicRecord* parent = NewGroup();
  GraphicRecord* child = NewLine(0, 0, 1, 1);
  GraphicSetWrapper(parent, &pw);
  GraphicSetWrapper(child, &cw);
  EXPECT_EQ(GraphicGetWrapper(child), &cw);
  GraphicAdd(parent, child);
  GraphicDelete(parent, child);
  // One link and one unlink taken together: the child hears 11 twice, and the parent hears 13.
  EXPECT_EQ(events_, (std::vector<WrapperEvent>{{"child", 11, 0}, {"child", 11, 0}, {"parent", 13, 0}}));
  events_.clear();
  AddPoint(child, 5, 5);
  // The line was made with two vertices, so the point just added has index 2.
  VertexRecord* v = GraphicVertexAt(child, 2);
  VertexSetWrapper(v, &vw);
  VertexDispose(&v);
  EXPECT_EQ(events_, (std::vector<WrapperEvent>{{"child", 14, 0},
                                                {"vertex", -1, 0},
                                                {"vertex", 22, 0},
                                                {"child", 14, 0}}));
  events_.clear();
  GraphicAdd(parent, child);
  // With the record known, the wrapper can read its header tag when it is detached. The tag must
  // still be 3, the value a new graphic carries, which shows that the record was not torn down
  // before the call.
  cw.record = child;
  pw.record = parent;
  events_.clear();
  GraphicDispose(&parent);
  // The parent is told first (and hears nothing more), then its child is
  // unlinked and told; each record is still whole when its wrapper is
  // detached.
  EXPECT_EQ(events_, (std::vector<WrapperEvent>{{"parent", -1, 0}, {"child", 11, 0}, {"child", -1, 0}}));
  EXPECT_EQ(pw.record_tag_at_attach, 3);
  EXPECT_EQ(cw.record_tag_at_attach, 3);

  // Dumping a tree tells every wrapper, parents before children.
  GraphicRecord* top = NewGroup();
  GraphicRecord* below = GraphicAdd(top, NewLine(0, 0, 1, 1));
  GraphicSetWrapper(top, &pw);
  GraphicSetWrapper(below, &cw);
  cw.record = below;
  pw.record = top;
  events_.clear();
  // Dumping differs from disposal: the child gets its detach call but no 11 beforehand, because it
  // is not unlinked from its parent first.
  GraphicDumpAll(&top);
  EXPECT_EQ(top, nullptr);
  EXPECT_EQ(events_, (std::vector<WrapperEvent>{{"parent", -1, 0}, {"child", -1, 0}}));
}

// Attaching a tree to a drawing marks its top as the root of a side tree and marks the graphics
// below, which is how a child finds the drawing and, through it, the application. Attaching to
// null undoes all of this.
TEST_F(GraphicTest, AttachAndDetachSideTrees) {
  GraphicRecord* g = NewGroup();
  GraphicRecord* c = GraphicAdd(g, NewLine(0, 0, 1, 1));
  GraphicDetachTree(g);
  EXPECT_FALSE(prGraphicGetFlags(c) & GRAPHIC_SIDE_TREE);
  GraphicAttach(g, drawing_.d());
  EXPECT_EQ(prGraphicGetFlags(g) & (GRAPHIC_ROOT | GRAPHIC_SIDE_TREE), 0x2100u);
  EXPECT_TRUE(prGraphicGetFlags(c) & GRAPHIC_SIDE_TREE);
  EXPECT_EQ(GraphicGetDrawing(c), drawing_.d());
  // The address of a fixture field serves as an application pointer; the test compares it and
  // reads nothing through it.
  AppRecord* app = reinterpret_cast<AppRecord*>(&drawing_.limmax);
  drawing_.app = app;
  EXPECT_EQ(GraphicGetApp(c), app);
  GraphicAttach(g, nullptr);
  EXPECT_EQ(prGraphicGetFlags(g) & (GRAPHIC_ROOT | GRAPHIC_SIDE_TREE), 0u);
  EXPECT_FALSE(prGraphicGetFlags(c) & GRAPHIC_SIDE_TREE);
  EXPECT_EQ(GraphicGetDrawing(c), nullptr);
  EXPECT_EQ(GraphicGetApp(c), nullptr);
  // Unlike GraphicAttach this takes no drawing; the check is that the child's side-tree mark comes
  // back.
  GraphicAttachTree(g);
  EXPECT_TRUE(prGraphicGetFlags(c) & GRAPHIC_SIDE_TREE);
  GraphicDispose(&g);
}

// A graphic's size is 48 for each vertex, plus its data length, plus 1, plus the sizes of its
// children that are not deleted.
TEST_F(GraphicTest, SizeCountsVerticesDataAndNormalChildren) {
  GraphicRecord* g = NewGroup();
  GraphicRecord* line = GraphicAdd(g, NewLine(0, 0, 1, 1));
  GraphicRecord* data = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_DATA, nullptr, 0);
  // The block is handed over to the graphic, and data_length has to be set along with it because
  // the size is taken from that field.
  data->data = MODLXNewEx(10);
  data->data_length = 10;
  GraphicAdd(g, data);
  GraphicRecord* gone = GraphicAdd(g, NewLine(0, 0, 1, 1));
  GraphicSetNormal(gone, 0);
  EXPECT_EQ(GraphicSize(line), 2 * 48 + 1);
  // The line gives 97, the data graphic 11 and the group itself 1, so 109. The deleted line adds
  // nothing.
  EXPECT_EQ(GraphicSize(g), (2 * 48 + 1) + (10 + 1) + 1);
  EXPECT_EQ(GraphicSize(nullptr), 0);
  GraphicDispose(&g);
}

// A regen kind that refuses or accepts new graphics.
int32_t g_accept = 1;
// Filled in by the hook below, so the test can check which application it was given and what the
// flags were at that moment.
AppRecord* g_seen_app = nullptr;
uint32_t g_seen_flags = 0;

// A graphic with a regen method comes into being only if the method's hook accepts it, and the
// hook needs an application: the one passed in or else the current one. A refusal must leave no
// memory behind.
TEST_F(GraphicTest, RegenMethodMustAcceptAndNeedsAnApplication) {
  GraphicRegenSeams seams;
  seams.on_new_graphic = [](AppRecord* app, GraphicRecord* g) {
    g_seen_app = app;
    g_seen_flags = prGraphicGetFlags(g);
    return g_accept;
  };
  SetGraphicRegenSeams(seams);
  AppRecord* app = reinterpret_cast<AppRecord*>(&drawing_);
  // No application at all: refused, nothing left behind.
  int64_t live = heap::LiveBlocks();
  EXPECT_EQ(GraphicNewEx(nullptr, 7, GRAPHIC_KIND_VERTEX, nullptr, 0), nullptr);
  EXPECT_EQ(heap::LiveBlocks(), live);
  // The current application stands in for a missing argument.
  static AppRecord* current = nullptr;
  current = app;
  SetCurrentAppSeam([] { return current; });
  GraphicRecord* g = GraphicNewEx(nullptr, 7, GRAPHIC_KIND_VERTEX, nullptr, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g_seen_app, app);
  // The kind sees the copy flag of a graphic made without default vertices.
  EXPECT_TRUE(g_seen_flags & GRAPHIC_NO_DEFAULT_VERTICES);
  EXPECT_EQ(g->regen_id, 7);
  EXPECT_EQ(g->text_attributes, 1);
  // The flag was set while the hook ran and is gone from the finished graphic, so code that needs
  // it has to look during the hook.
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NO_DEFAULT_VERTICES);
  GraphicDispose(&g);
  // Refused: 0 and the partial graphic (with its default vertices) freed.
  g_accept = 0;
  // Refused after the text's default vertices were made, so the vertices have to be freed along
  // with the graphic.
  EXPECT_EQ(GraphicNewEx(app, 7, GRAPHIC_KIND_TEXT, nullptr, 1), nullptr);
  EXPECT_EQ(heap::LiveBlocks(), live);
  g_accept = 1;
  // A template's regen method is kept with -1 and with 0xFFFF.
  GraphicRecord* t = GraphicNewEx(app, 7, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* k1 = GraphicNewEx(app, -1, GRAPHIC_KIND_VERTEX, t, 0);
  GraphicRecord* k2 = GraphicNewEx(app, 0xFFFF, GRAPHIC_KIND_VERTEX, t, 0);
  // An explicit 0 means "no regen method" and overrides the template, unlike -1 and 0xFFFF, which
  // leave the choice to it.
  GraphicRecord* k3 = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, t, 0);
  EXPECT_EQ(k1->regen_id, 7);
  EXPECT_EQ(k2->regen_id, 7);
  EXPECT_EQ(k3->regen_id, 0);
  for (GraphicRecord* x : {t, k1, k2, k3}) GraphicDispose(&x);
  // Without a regen method the default entry table is answered.
  EXPECT_NE(GraphicGetVtbl(nullptr), nullptr);
}

// Fails the first allocation, then the second, and so on, until creation succeeds because the
// failing one lies beyond those it makes. After each failure the result must be null and the block
// count unchanged, which covers each point at which creation can break off.
TEST_F(GraphicTest, EveryFailedAllocationFreesThePartialGraphic) {
  for (int32_t kind : {GRAPHIC_KIND_TEXT, GRAPHIC_KIND_ARC, GRAPHIC_KIND_EED}) {
    int failures = 0;
    for (int64_t n = 1; n < 64; ++n) {
      SCOPED_TRACE(::testing::Message() << "kind " << kind << " allocation " << n);
      int64_t live = heap::LiveBlocks();
      MODLXResult(1);
      heap::FailAllocation(n);
      GraphicRecord* g = GraphicNewEx(nullptr, -1, kind, nullptr, 1);
      // Disarmed before anything else runs, so the disposal and the test's own bookkeeping are not
      // hit by the failure.
      heap::FailAllocation(0);
      if (g) {
        GraphicDispose(&g);
        break;
      }
      ++failures;
      EXPECT_EQ(MODLXResult(1), 1);
      EXPECT_EQ(heap::LiveBlocks(), live);
    }
    // At least two failures show that a partly built graphic was really cleaned up, and not just
    // that the first allocation was refused.
    EXPECT_GE(failures, 2);
  }
}

// One shared graphic with 200 vertices is made on first demand. Making it again keeps the same
// one, and freeing it again does nothing, so callers need not track whether it exists.
TEST_F(GraphicTest, ScratchGraphicIsMadeOnceAndFreedOnce) {
  EXPECT_EQ(ScratchGraphic(), nullptr);
  ASSERT_TRUE(ScratchGraphicMake());
  GraphicRecord* s = ScratchGraphic();
  ASSERT_TRUE(ScratchGraphicMake());
  EXPECT_EQ(ScratchGraphic(), s);
  EXPECT_EQ(GraphicVertexCount(s, 0, -1), 200);
  EXPECT_EQ(GraphicVertexCount(s, 0, VERTEX_HANDLE), 0);
  EXPECT_EQ(s->regen_id, 0);
  EXPECT_EQ(s->text_flags & 1, 0);
  ScratchGraphicFree();
  EXPECT_EQ(ScratchGraphic(), nullptr);
  ScratchGraphicFree();
  // Out of memory half way: nothing is kept.
  int64_t live = heap::LiveBlocks();
  // The failure comes while the vertices are being made, when the graphic and part of its vertices
  // exist. These have to be freed, and the shared pointer must stay null so that a later call can
  // start afresh.
  heap::FailAllocation(50);
  EXPECT_FALSE(ScratchGraphicMake());
  heap::FailAllocation(0);
  EXPECT_EQ(ScratchGraphic(), nullptr);
  EXPECT_EQ(heap::LiveBlocks(), live);
}

}  // namespace
}  // namespace graphic_test

namespace graphic_test {
namespace {

// The entries hold addresses and plain numbers in the same integer field, and three of them hold
// the same point. Disposal has to tell by the entry's key what may be freed, and has to free the
// shared point once.
TEST_F(GraphicTest, ExtendedDataItemsAreFreedOnceWhenTheyShareAPoint) {
  GraphicRecord* eed = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_EED, nullptr, 0);
  auto* table = static_cast<TableRecord*>(eed->data);
  char* text = static_cast<char*>(MODLXNewEx(4));
  VertexRecord* point = VertexNewEx(1, 2, 3);
  TableEntryNew(table, "1000", reinterpret_cast<intptr_t>(text));
  TableEntryNew(table, "1010", reinterpret_cast<intptr_t>(point));
  TableEntryNew(table, "1020", reinterpret_cast<intptr_t>(point));
  TableEntryNew(table, "1030", reinterpret_cast<intptr_t>(point));
  // These two values are numbers, not addresses; treating 5 or 0x1234 as a block to free would
  // crash.
  TableEntryNew(table, "1070", 5);
  TableEntryNew(table, "1005", 0x1234);
  GraphicDispose(&eed);
  // The fixture checks that every block is back.
}

}  // namespace
}  // namespace graphic_test
