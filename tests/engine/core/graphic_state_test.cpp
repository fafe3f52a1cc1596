// Selection, the normal and deleted states, raw flags and the predicates,
// with the counts a kind-1 root keeps.
#include <random>

#include "graphic_fixture.h"

namespace graphic_test {
namespace {

// The counts as they really are, by walking every child.
struct Truth {
  // Selected and unlimited are counted among normal children alone, so neither can exceed normal.
  int32_t normal = 0, selected = 0, unlimited = 0;
};
// The walk uses -1, which also yields deleted children, and the flags are filtered here, so the
// result owes nothing to the counts under test. A child that is selected but deleted adds to none
// of the three.
Truth Count(GraphicRecord* root) {
  Truth t;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(root, &it, 0, -1); c; c = GraphicNext(root, &it, 0, -1)) {
    uint32_t f = prGraphicGetFlags(c);
    if (!(f & GRAPHIC_NORMAL)) continue;
    ++t.normal;
    if (f & GRAPHIC_SELECTED) ++t.selected;
    if (f & GRAPHIC_UNLIMITED) ++t.unlimited;
  }
  return t;
}

// A scripted mix of the operations that change the counts, on a numbered
// root, an unnumbered kind-1 root and a side-tree root.
TEST_F(GraphicTest, RootCountsStayRightUnderAMixOfOperations) {
  // The setup decides both how the root is made and how it is torn down: the numbered root belongs
  // to the fixture's drawing, the other two are held by the local pointer.
  enum Setup { kNumbered, kUnnumbered, kSideTree };
  for (Setup setup : {kNumbered, kUnnumbered, kSideTree}) {
    SCOPED_TRACE(::testing::Message() << "setup " << setup);
    GraphicRecord* root;
    if (setup == kNumbered) {
      root = drawing_.MakeRoot();
    } else {
      root = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
      if (setup == kSideTree) GraphicAttach(root, drawing_.d());
    }
    std::vector<GraphicRecord*> unlinked;
    // The seeds are fixed at 1234, 1235 and 1236 for the three setups, so a failing step can be
    // reached again by running the test again.
    std::mt19937 rng(1234 + setup);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Picks among all children, deleted ones included, so that they can be made normal again. With
    // no children it answers null without calling pick, since a remainder by zero is undefined.
    auto any_child = [&]() -> GraphicRecord* {
      auto all = Children(root, -1);
      return all.empty() ? nullptr : all[static_cast<size_t>(pick(static_cast<int>(all.size())))];
    };
    for (int step = 0; step < 2000; ++step) {
      switch (pick(7)) {
        case 0: {  // add a new or an unlinked graphic, perhaps selected
          GraphicRecord* g;
          // An unlinked graphic goes back with whatever flags it holds by then, and the insertion
          // has to count it accordingly.
          if (!unlinked.empty() && pick(2)) {
            g = unlinked.back();
            unlinked.pop_back();
          } else {
            g = NewLine(pick(10), pick(10), pick(10) + 1, pick(10) + 1);
            // Selected while it has no parent, so no root can count it yet; the later insertion
            // must read the bit.
            if (pick(3) == 0) GraphicSetSelected(g, 1);
            if (pick(4) == 0) GraphicSetUnlimited(g, 1);
          }
          // Chosen before g is linked, so g can't be picked as its own predecessor.
          GraphicRecord* after = pick(2) ? any_child() : nullptr;
          GraphicInsert(root, after, g);
          break;
        }
        case 1:  // unlink
          if (GraphicRecord* g = any_child()) {
            // The graphic leaves the root but isn't freed. From here the unlinked list holds it
            // until it is inserted again or disposed of after the loop.
            GraphicDelete(root, g);
            unlinked.push_back(g);
          }
          break;
        case 2:
        case 3:  // select or deselect
          if (GraphicRecord* g = any_child()) GraphicSetSelected(g, pick(2));
          break;
        case 4:
        case 5:  // deleted and normal again, as undo does
          // The state asked for may be the one the graphic already has, and then the counts must
          // not move a second time. The same goes for the selection above and the unlimited bit
          // below.
          if (GraphicRecord* g = any_child()) GraphicSetNormal(g, pick(2));
          break;
        case 6:
          if (GraphicRecord* g = any_child()) GraphicSetUnlimited(g, pick(2));
          break;
      }
      // Checked after each step, so the reported step is the first one that went wrong. Mask 1
      // asks for normal children, 5 for normal and selected, 0x201 for normal and unlimited.
      Truth t = Count(root);
      ASSERT_EQ(GraphicCount(root, 0, 1), t.normal) << "step " << step;
      ASSERT_EQ(GraphicCount(root, 0, 5), t.selected) << "step " << step;
      ASSERT_EQ(GraphicCount(root, 0, 0x201), t.unlimited) << "step " << step;
      // The filtered walk has to agree with the kept count too, as the two find their answer in
      // different ways.
      ASSERT_EQ(static_cast<int32_t>(Children(root, 5).size()), t.selected) << "step " << step;
    }
    // These have no parent any more, so dumping the root would not reach them.
    for (GraphicRecord* g : unlinked) GraphicDispose(&g);
    if (setup == kNumbered)
      GraphicDumpAll(&drawing_.root);
    else
      GraphicDumpAll(&root);
  }
}

TEST_F(GraphicTest, DeletedGraphicsAreSkippedAndComeBackWithTheirBox) {
  GraphicRecord* root = drawing_.MakeRoot();
  GraphicRecord* group = GraphicAdd(root, NewGroup());
  GraphicRecord* a = GraphicAdd(group, NewLine(0, 0, 1, 1));
  // This line alone reaches x 8 and y 9, while the other ends at 1, so the ancestors' boxes show
  // at once whether it is included.
  GraphicRecord* far = GraphicAdd(group, NewLine(5, 5, 8, 9));
  EXPECT_EQ(ExtentsGetX2(Box(root)), 8);
  GraphicSetNormal(far, 0);
  // The deleted bit replaces the normal bit; the two are not set together.
  EXPECT_EQ(prGraphicGetFlags(far) & (GRAPHIC_NORMAL | GRAPHIC_DELETED), GRAPHIC_DELETED);
  EXPECT_EQ(Children(group, 1), std::vector<GraphicRecord*>{a});
  EXPECT_EQ(Children(group, -1).size(), 2u);
  EXPECT_EQ(GraphicCount(group, 0, 1), 1);
  EXPECT_EQ(ExtentsGetX2(Box(root)), 1);
  EXPECT_EQ(ExtentsGetY2(Box(group)), 1);
  // Back to normal: the ancestors' clean boxes grow without recomputation.
  ASSERT_FALSE(ExtentsGetDirty(Box(group)));
  GraphicSetNormal(far, 1);
  // The records are read directly instead of through Box, so the checks see the state
  // GraphicSetNormal left: clean, with the upper y grown from 1 to 9.
  EXPECT_FALSE(ExtentsGetDirty(reinterpret_cast<Extents*>(group)));
  EXPECT_FALSE(ExtentsGetDirty(reinterpret_cast<Extents*>(root)));
  EXPECT_EQ(ExtentsGetY2(reinterpret_cast<Extents*>(group)), 9);
  EXPECT_EQ(ExtentsGetY2(reinterpret_cast<Extents*>(root)), 9);
  EXPECT_EQ(GraphicCount(group, 0, 1), 2);
  // A graphic in neither state only gets the new bit.
  GraphicRecord* loose = NewLine(0, 0, 1, 1);
  // The bit is cleared by hand because GraphicSetNormal with 0 would set the deleted bit instead.
  // The returned flags already include the new normal bit.
  loose->header.flags &= ~GRAPHIC_NORMAL;
  EXPECT_EQ(GraphicSetNormal(loose, 1) & GRAPHIC_NORMAL, 1u);
  GraphicDispose(&loose);
}

TEST_F(GraphicTest, RawFlagWritesLeaveTheCountsAlone) {
  GraphicRecord* root = drawing_.MakeRoot();
  GraphicRecord* a = GraphicAdd(root, NewLine(0, 0, 1, 1));
  GraphicRecord* b = GraphicAdd(root, NewLine(0, 0, 1, 1));
  GraphicSetSelected(a, 1);
  GraphicSetNormal(b, 0);
  ASSERT_EQ(GraphicCount(root, 0, 5), 1);
  ASSERT_EQ(GraphicCount(root, 0, 1), 1);
  // b takes a's flags: normal and selected, through their own operations,
  // but the root's counts do not follow.
  GraphicCopyFlags(b, a);
  EXPECT_EQ(prGraphicGetFlags(b) & 0xF, prGraphicGetFlags(a) & 0xF);
  // A walk would now find two normal, selected children, yet both counts still say 1. Code that
  // copies flags below a root can't rely on these counts afterwards.
  EXPECT_EQ(GraphicCount(root, 0, 5), 1);
  EXPECT_EQ(GraphicCount(root, 0, 1), 1);
  // The extents-dirty bit is applied through its own operation.
  Box(a);
  // The bit is added to the current flags, so the selection stays as it was and its count has
  // nothing to follow.
  prGraphicSetFlags(a, prGraphicGetFlags(a) | GRAPHIC_EXTENTS_DIRTY);
  EXPECT_TRUE(ExtentsGetDirty(reinterpret_cast<Extents*>(a)));
  EXPECT_EQ(a->region_mask, 0x5555);
  EXPECT_EQ(GraphicCount(root, 0, 5), 1);
}

TEST_F(GraphicTest, CopiedFlagsKeepTheGraphicsOwnRootBit) {
  GraphicRecord* root = drawing_.MakeRoot();
  GraphicRecord* child = GraphicAdd(root, NewLine(0, 0, 1, 1));
  GraphicRecord* attached = NewLine(0, 0, 1, 1);
  GraphicAttach(attached, drawing_.d());
  // An attached graphic taking a child's flags still answers its drawing,
  // and marking its extents stops at it.
  GraphicCopyFlags(attached, child);
  EXPECT_TRUE(prGraphicGetFlags(attached) & GRAPHIC_ROOT);
  EXPECT_EQ(GraphicGetDrawing(attached), drawing_.d());
  EXPECT_EQ(GraphicGetParent(attached), nullptr);
  // Adding a vertex sets that marking off. There is no value to check: the step only has to end at
  // the attached graphic.
  GraphicVertexAdd(attached, GraphicVertexAt(child, 0));
  // A child taking the attached graphic's flags stays a child.
  GraphicCopyFlags(child, attached);
  EXPECT_FALSE(prGraphicGetFlags(child) & GRAPHIC_ROOT);
  EXPECT_EQ(GraphicGetParent(child), root);
  // Detached before it is freed, since the fixture's drawing lives on.
  GraphicAttach(attached, nullptr);
  GraphicDispose(&attached);
}

TEST_F(GraphicTest, SelectionIsInheritedFromParents) {
  GraphicRecord* root = drawing_.MakeRoot();
  GraphicRecord* group = GraphicAdd(root, NewGroup());
  GraphicRecord* line = GraphicAdd(group, NewLine(0, 0, 1, 1));
  EXPECT_EQ(GraphicGetSelected(line), 0);
  GraphicSetSelected(group, 1);
  // The getter finds this through the parent and nothing is written to the line. Its own bit stays
  // clear, and the root counts one selected child, the group.
  EXPECT_EQ(GraphicGetSelected(line), 1);
  EXPECT_FALSE(prGraphicGetFlags(line) & GRAPHIC_SELECTED);
  EXPECT_EQ(GraphicCount(root, 0, 5), 1);
  GraphicSetSelected(group, 0);
  EXPECT_EQ(GraphicGetSelected(line), 0);
  EXPECT_EQ(GraphicFirst(root, nullptr, 0, 5), nullptr);
}

// Selection by association runs against the real link table in
// links_test.cpp.

uint32_t g_layer_state = 0;

TEST_F(GraphicTest, LayerPredicates) {
  GraphicLayerSeams seams;
  // The lambda captures nothing and reads a namespace variable, so each row can change the answer
  // without installing the seams again.
  seams.layer_state = [](GraphicRecord*) { return g_layer_state; };
  SetGraphicLayerSeams(seams);
  struct Case {
    uint32_t layer;
    uint32_t flags;
    int32_t showable, selectable, changable, changable_or_unlimited;
  };
  // The predicates differ by row: a read-only layer can be shown but not selected, an unlimited
  // graphic passes the last predicate but not the plain changable one, and a graphic that is not
  // changeable can still be selected.
  const Case cases[] = {
      {0, 0, 1, 1, 1, 1},
      {kLayerInvisible, 0, 0, 0, 0, 0},
      {kLayerFrozen, 0, 0, 0, 0, 0},
      {kLayerReadOnly, 0, 1, 0, 0, 0},
      {0, GRAPHIC_UNLIMITED, 1, 0, 0, 1},
      {0, GRAPHIC_NOT_CHANGEABLE, 1, 1, 0, 0},
  };
  GraphicRecord* g = NewLine(0, 0, 1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.layer << " " << c.flags);
    g_layer_state = c.layer;
    // The flags are assigned whole, so no bit of the previous row survives.
    g->header.flags = kNewGraphicFlags | c.flags;
    EXPECT_EQ(GraphicIsShowable(g), c.showable);
    EXPECT_EQ(GraphicIsSelectable(g), c.selectable);
    EXPECT_EQ(GraphicIsChangable(g), c.changable);
    EXPECT_EQ(GraphicIsChangableOrUnlimited(g), c.changable_or_unlimited);
  }
  g_layer_state = 0;
  GraphicSetSegmentsOnly(g, 1);
  EXPECT_EQ(GraphicGetSegmentsOnly(g), 1);
  GraphicSetSegmentsOnly(g, 0);
  EXPECT_EQ(GraphicGetSegmentsOnly(g), 0);
  // The call hands back its graphic, and the bit checked next is the regeneration bit, not the
  // extents-dirty one.
  EXPECT_EQ(GraphicSetDirty(g, 1), g);
  EXPECT_TRUE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  GraphicDispose(&g);
}

// A deleted child counts as no child, and a point of its own ends the group state even beside a
// normal child.
TEST_F(GraphicTest, GroupsAreVertexGraphicsWithChildrenOnly) {
  GraphicRecord* group = NewGroup();
  EXPECT_EQ(GraphicGetIsGroup(group), 0);
  GraphicRecord* child = GraphicAdd(group, NewLine(0, 0, 1, 1));
  EXPECT_EQ(GraphicGetIsGroup(group), 1);
  GraphicSetNormal(child, 0);
  EXPECT_EQ(GraphicGetIsGroup(group), 0);
  // The child is restored first, so the added point is the one reason left for the answer 0.
  GraphicSetNormal(child, 1);
  AddPoint(group, 1, 1);
  EXPECT_EQ(GraphicGetIsGroup(group), 0);
  GraphicDispose(&group);
}

}  // namespace
}  // namespace graphic_test

namespace graphic_test {
namespace {

// The template sits under the root and the child under a separate group, so a child moved to its
// template's parent would be noticed.
TEST_F(GraphicTest, StylesFromATemplateKeepALinkedGraphicInItsParent) {
  GraphicRecord* root = drawing_.MakeRoot();
  GraphicRecord* templ = GraphicAdd(root, NewLine(0, 0, 1, 1));
  templ->layer = 7;
  GraphicRecord* group = NewGroup();
  GraphicRecord* child = GraphicAdd(group, NewLine(0, 0, 1, 1));
  GraphicSetStyles(child, templ);
  EXPECT_EQ(child->layer, 7);
  EXPECT_EQ(child->parent, group);
  EXPECT_EQ(Children(group, 1), std::vector<GraphicRecord*>{child});
  // An unlinked graphic is attached for the duration only.
  GraphicRecord* loose = NewLine(0, 0, 1, 1);
  GraphicSetStyles(loose, templ);
  EXPECT_EQ(loose->layer, 7);
  EXPECT_EQ(loose->parent, nullptr);
  // Neither attachment bit may remain, or the graphic would pass for attached after the call.
  EXPECT_EQ(prGraphicGetFlags(loose) & (GRAPHIC_ROOT | GRAPHIC_SIDE_TREE), 0u);
  GraphicDispose(&loose);
  GraphicDispose(&group);
}

}  // namespace
}  // namespace graphic_test
