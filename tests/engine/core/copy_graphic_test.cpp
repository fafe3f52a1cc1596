// Deep copies of graphic trees, copies of parametric graphics under
// scaling, transformation in place and the extended data they carry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "copy_fixture.h"
#include "core/extents.h"
#include "core/heap_internal.h"
#include "graphic_fixture.h"

namespace {

using copytest::DrawingFixture;
using namespace qv::engine;

using CopyTest = DrawingFixture;

// Copies graphics and transforms them in place, then compares ids, flags, points, boxes and
// extended data with the source. A copy comes back without a parent and belongs to the test, which
// disposes it, while sources added to the root go with the drawing. Three fixtures supply the
// sources: plain graphics, one of a registered parametric kind, and one holding extended data. The
// matrices made by the two helpers here belong to the caller; sources must be unharmed by a copy,
// since several tests copy one source repeatedly.
Matrix* Offset(double x, double y, double z) {
  VertexRecord* v = VertexNewEx(x, y, z);
  Matrix* m = MatrixOffsetEx(nullptr, v);
  VertexDispose(&v);
  return m;
}

// Without a centre the scaling is about the origin, so factors (2, 2, 1) take (7, 7) to (14, 14).
Matrix* Scale(double x, double y, double z) {
  VertexRecord* f = VertexNewEx(x, y, z);
  Matrix* m = MatrixScaleEx(nullptr, f, nullptr);
  VertexDispose(&f);
  return m;
}

// In the table an id of -1 stands for the source's id, and 0 for a copy without one. The rows show
// that GRAPHIC_COPY_KEEP_ID alone decides both the id and the link flags; copying vertices has no
// say in it.
TEST_F(CopyTest, IdsAndLinkFlagsFollowTheOptions) {
  struct Case {
    uint32_t flags;
    int32_t options;
    int32_t id;
    uint32_t links;
  } cases[] = {
      {GRAPHIC_LINK_SUBJECT | GRAPHIC_LINK_ASSOCIATE, 0, 0, 0},
      {GRAPHIC_LINK_SUBJECT | GRAPHIC_LINK_ASSOCIATE, GRAPHIC_COPY_KEEP_ID, -1, GRAPHIC_LINK_SUBJECT | GRAPHIC_LINK_ASSOCIATE},
      {GRAPHIC_LINK_SUBJECT, GRAPHIC_COPY_KEEP_ID | GRAPHIC_COPY_VERTICES, -1, GRAPHIC_LINK_SUBJECT},
      {GRAPHIC_LINK_ASSOCIATE, GRAPHIC_COPY_VERTICES, 0, 0},
  };
  for (const Case& c : cases) {
    GraphicRecord* g = NewVertexGraphic({{0, 0}, {1, 1}});
    GraphicAdd(root_, g);
    g->header.flags |= c.flags;
    GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, c.options);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GraphicGetID(copy), c.id == -1 ? GraphicGetID(g) : 0);
    EXPECT_EQ(prGraphicGetFlags(copy) & (GRAPHIC_LINK_SUBJECT | GRAPHIC_LINK_ASSOCIATE), c.links);
    EXPECT_EQ(copy->parent, nullptr);
    GraphicDispose(&copy);
  }
}

// Being deleted is a state of the source and does not pass on: the copy must have the normal flag
// and not the deleted one.
TEST_F(CopyTest, ADeletedGraphicGivesANormalCopy) {
  GraphicRecord* g = NewVertexGraphic({{0, 0}});
  GraphicAdd(root_, g);
  GraphicSetNormal(g, 0);
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(prGraphicGetFlags(copy) & (GRAPHIC_NORMAL | GRAPHIC_DELETED), uint32_t{GRAPHIC_NORMAL});
  GraphicDispose(&copy);
}

TEST_F(CopyTest, TakesOverTheListedFlagsOnly) {
  GraphicRecord* g = NewVertexGraphic({{0, 0}});
  GraphicAdd(root_, g);
  GraphicSetUnlimited(g, 1);
  // Three of these flags and the unlimited mark set above are mixed with two that must stay
  // behind, selection and the sheet mark, so a plain copy of the whole flag word would fail.
  g->header.flags |= GRAPHIC_GENERATED | GRAPHIC_NOT_CHANGEABLE | GRAPHIC_SELECTED | GRAPHIC_SHEET_MARK;
  g->text_flags |= 1;
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, 0);
  ASSERT_NE(copy, nullptr);
  uint32_t f = prGraphicGetFlags(copy);
  EXPECT_TRUE(f & GRAPHIC_GENERATED);
  EXPECT_TRUE(f & GRAPHIC_NOT_CHANGEABLE);
  EXPECT_TRUE(f & GRAPHIC_UNLIMITED);
  EXPECT_FALSE(f & GRAPHIC_SELECTED);
  EXPECT_FALSE(f & GRAPHIC_SHEET_MARK);
  EXPECT_EQ(copy->text_flags & 1, 1);
  GraphicDispose(&copy);
}

// The vertex option concerns the top graphic alone. With options 0 the group's child still brings
// its points, while the same line copied by itself comes out empty.
TEST_F(CopyTest, VerticesUnderTheMatrixAndChildrenAlwaysWithVertices) {
  GraphicRecord* group = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* line = NewVertexGraphic({{0, 0, 0}, {1, 2, 3}});
  GraphicRecord* hidden = NewVertexGraphic({{5, 5}});
  GraphicAdd(group, line);
  GraphicAdd(group, hidden);
  GraphicSetNormal(hidden, 0);
  GraphicAdd(root_, group);
  VertexRecord* at = VertexNewEx(1, 1, 1);
  // The group takes this vertex over, so the test does not dispose it.
  group->reference_point = at;
  Matrix* m = Offset(10, 20, 30);

  GraphicRecord* bare = GraphicCopyEx(group, m, 0, 0);
  ASSERT_NE(bare, nullptr);
  auto kids = Children(bare);
  ASSERT_EQ(kids.size(), 1u);  // the deleted child is not of mask 1
  EXPECT_EQ(Points(kids[0]), (std::vector<std::vector<double>>{{10, 20, 30}, {11, 22, 33}}));
  ASSERT_NE(bare->reference_point, nullptr);
  EXPECT_EQ(bare->reference_point->x, 11);
  // The copy has its own reference point, moved to 1 + 10 = 11; the source's must stay at 1.
  EXPECT_EQ(group->reference_point->x, 1);
  GraphicDispose(&bare);

  // The last argument is the mask for children; -1 brings the deleted one along, where the plain
  // call took one child.
  GraphicRecord* all = GraphicCopyEx2(group, nullptr, 0, 0, -1);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(Children(all).size(), 2u);
  GraphicDispose(&all);

  GraphicRecord* points = GraphicCopyEx(line, nullptr, 0, 0);
  EXPECT_TRUE(Points(points).empty());
  GraphicDispose(&points);
  MatrixDispose(&m);
}

TEST_F(CopyTest, AnUnchangedCopyTakesTheCleanBox) {
  GraphicRecord* g = NewVertexGraphic({{0, 0}, {4, 3}});
  GraphicAdd(root_, g);
  // Asking for the box works it out and leaves it clean, which is the condition for the copy to
  // take it over.
  GraphicGetExtentsSel(g, 0);
  g->header.x2 = 100;  // a box the copy can only have taken over
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(prGraphicGetFlags(copy) & GRAPHIC_EXTENTS_DIRTY);
  EXPECT_EQ(copy->header.x2, 100);
  GraphicDispose(&copy);

  // Under a matrix the stored box no longer fits, so the copy must be marked for a new one.
  Matrix* m = Offset(1, 0, 0);
  copy = GraphicCopyEx(g, m, 0, GRAPHIC_COPY_VERTICES);
  EXPECT_TRUE(prGraphicGetFlags(copy) & GRAPHIC_EXTENTS_DIRTY);
  GraphicDispose(&copy);
  MatrixDispose(&m);
}

// Equal in value but a separate object: source and copy are disposed independently, and a shared
// matrix would be freed twice.
TEST_F(CopyTest, TheOwnMatrixIsCopied) {
  GraphicRecord* g = NewVertexGraphic({{0, 0}});
  GraphicAdd(root_, g);
  g->matrix = Offset(3, 0, 0);
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
  ASSERT_NE(copy->matrix, nullptr);
  EXPECT_NE(copy->matrix, g->matrix);
  EXPECT_TRUE(MatrixEqual(copy->matrix, g->matrix));
  GraphicDispose(&copy);
}

// Turning leaves the width factor at 0.75. Stretching x by 2 does not give 1.5 but resets the
// factor to -1.0. The justification is kept in each case, and the copy is not left with its layout
// pending.
TEST_F(CopyTest, TextWidthFactorOnlyUnderOrthogonalMatrices) {
  GraphicRecord* t = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_TEXT, nullptr, 0);
  GraphicAdd(root_, t);
  t->words.text.width_factor = 0.75;
  t->words.text.justification = 0x2003;
  Matrix* rotate = MatrixRotateZEx(nullptr, 0.5, nullptr);
  Matrix* stretch = Scale(2, 1, 1);
  struct Case {
    const Matrix* m;
    double width;
  } cases[] = {{nullptr, 0.75}, {rotate, 0.75}, {stretch, -1.0}};
  for (const Case& c : cases) {
    GraphicRecord* copy = GraphicCopyEx(t, c.m, 0, GRAPHIC_COPY_VERTICES);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->words.text.width_factor, c.width);
    EXPECT_EQ(copy->words.text.justification, 0x2003);
    EXPECT_EQ(copy->text_flags & kTextLayoutPending, 0);
    GraphicDispose(&copy);
  }
  MatrixDispose(&rotate);
  MatrixDispose(&stretch);
}

TEST_F(CopyTest, KindDataIsCopied) {
  GraphicRecord* data = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_DATA, nullptr, 0);
  data->data = MODLXNewEx(5);
  // The length of 5 counts the closing zero of "abcd", so the copied bytes can be compared as a
  // string.
  data->data_length = 5;
  std::memcpy(data->data, "abcd", 5);
  GraphicAdd(root_, data);
  GraphicRecord* copy = GraphicCopyEx(data, nullptr, 0, 0);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->data_length, 5);
  EXPECT_NE(copy->data, data->data);
  EXPECT_STREQ(static_cast<const char*>(copy->data), "abcd");
  GraphicDispose(&copy);
}

// The application is disposed before the graphic is made, so the graphic belongs to no drawing and
// the test disposes it itself.
TEST_F(CopyTest, NoCopyWithoutACurrentApplication) {
  DrawingDispose(&drawing_);
  AppDispose(&app_);
  GraphicRecord* g = NewVertexGraphic({{0, 0}});
  EXPECT_EQ(GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES), nullptr);
  GraphicDispose(&g);
}

// Makes the first allocation fail, then the second, and so on until a copy gets through. Each
// round must end with as many live blocks as it began, whether the copy failed halfway or
// succeeded and was disposed.
TEST_F(CopyTest, AFailedAllocationAnywhereLeavesNothingBehind) {
  GraphicRecord* group = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  for (int i = 0; i < 3; ++i) GraphicAdd(group, NewVertexGraphic({{0, 0}, {1, double(i)}}));
  // Extended data is included because its entries own text and point blocks of their own, which a
  // half-made copy must release too.
  GraphicRecord* eed = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_EED, nullptr, 0);
  auto* table = static_cast<TableRecord*>(eed->data);
  EEDNew(table, 1000, EEDFromPtr(1000, "name", nullptr, EED_MODE_TEXT));
  EEDNew(table, 1011, EEDFromPtr(1011, "2", nullptr, EED_MODE_TEXT));
  GraphicAdd(group, eed);
  GraphicAdd(root_, group);
  bool succeeded = false;
  for (int64_t n = 1; n < 200 && !succeeded; ++n) {
    int64_t live = heap::LiveBlocks();
    heap::FailAllocation(n);
    GraphicRecord* copy = GraphicCopyEx(group, nullptr, 0, GRAPHIC_COPY_VERTICES);
    // Switched off at once, so that the disposal and checks below do not run into the failure.
    heap::FailAllocation(0);
    MODLXResult(1);
    if (copy) {
      succeeded = true;
      // Three lines and the extended data make four children; a copy that dropped a child after a
      // failed allocation would be caught here.
      EXPECT_EQ(Children(copy).size(), 4u);
      GraphicDispose(&copy);
    }
    EXPECT_EQ(heap::LiveBlocks(), live) << n;
  }
  // Without this check the test would also pass if no round up to the limit ever produced a copy.
  EXPECT_TRUE(succeeded);
}

// --- Parametric graphics -------------------------------------------------------

class ParametricCopyTest : public DrawingFixture {
 protected:
  // The source has one vertex of its own, two children flagged as generated and one ordinary child
  // at (7, 7). The tests tell the outcomes apart by which of these reach the copy. The kind must
  // be registered first, since its method id goes into the new graphic.
  void SetUp() override {
    DrawingFixture::SetUp();
    method_ = RegisterParametric();
    ASSERT_NE(method_, 0);
    source_ = GraphicNewEx(app_, method_, GRAPHIC_KIND_VERTEX, nullptr, 0);
    ASSERT_NE(source_, nullptr);
    VertexRecord* v = VertexNewEx(1, 1, 0);
    GraphicVertexAdd(source_, v);
    VertexDispose(&v);
    for (int i = 0; i < 2; ++i) {
      GraphicRecord* gen = NewVertexGraphic({{0, 0}, {1, double(i)}});
      gen->header.flags |= GRAPHIC_GENERATED;
      GraphicAdd(source_, gen);
    }
    GraphicAdd(source_, NewVertexGraphic({{7, 7}}));  // an ordinary child
    GraphicAdd(root_, source_);
  }
  int32_t method_ = 0;
  GraphicRecord* source_ = nullptr;
};

// Equal factors in x and y can be expressed as one number, so the copy stays parametric and is
// told 2.0 through the property. The ordinary child and the own vertex are scaled as points: (7,
// 7) to (14, 14) and (1, 1) to (2, 2).
TEST_F(ParametricCopyTest, UniformScalingKeepsTheKindAndSetsExplodeScale) {
  Matrix* m = Scale(2, 2, 1);
  GraphicRecord* copy = GraphicCopyEx(source_, m, 0, GRAPHIC_COPY_PARAMETRIC | GRAPHIC_COPY_VERTICES);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->regen_id, method_);
  EXPECT_EQ(parametric_.explode_scales, std::vector<double>{2.0});
  auto kids = Children(copy);
  ASSERT_EQ(kids.size(), 1u);  // generated children are skipped
  EXPECT_EQ(Points(kids[0]), (std::vector<std::vector<double>>{{14, 14, 0}}));
  EXPECT_EQ(Points(copy), (std::vector<std::vector<double>>{{2, 2, 0}}));
  // The copy has no parent yet but already knows its drawing, unlike an exploded copy.
  EXPECT_EQ(GraphicGetDrawing(copy), drawing_);
  EXPECT_EQ(copy->matrix, nullptr);
  EXPECT_GE(parametric_.copies, 1);
  GraphicDispose(&copy);
  MatrixDispose(&m);
}

// Factors 2 and 1 do not fit in a single scale, so the copy gives up its kind and consists of what
// the source had generated. Those children lose the generated flag; the source's own vertex and
// its ordinary child are left out. The second child's point (1, 1) becomes (2, 1).
TEST_F(ParametricCopyTest, NonUniformScalingExplodesIntoTheGeneratedChildren) {
  Matrix* m = Scale(2, 1, 1);
  GraphicRecord* copy = GraphicCopyEx(source_, m, 0, GRAPHIC_COPY_PARAMETRIC | GRAPHIC_COPY_VERTICES);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->regen_id, 0);
  EXPECT_TRUE(parametric_.explode_scales.empty());
  auto kids = Children(copy);
  ASSERT_EQ(kids.size(), 2u);
  for (GraphicRecord* k : kids) EXPECT_FALSE(prGraphicGetFlags(k) & GRAPHIC_GENERATED);
  EXPECT_EQ(Points(kids[1]), (std::vector<std::vector<double>>{{0, 0, 0}, {2, 1, 0}}));
  EXPECT_TRUE(Points(copy).empty());
  EXPECT_EQ(GraphicGetDrawing(copy), nullptr);
  GraphicDispose(&copy);
  MatrixDispose(&m);
}

// Each row lacks one condition: the option, a scaling in the matrix, or the matrix itself. The
// copy then keeps the kind with all three children, generated ones included, and is told no scale.
TEST_F(ParametricCopyTest, WithoutTheOptionOrUnscaledTheCopyIsOrdinary) {
  Matrix* twice = Scale(2, 2, 1);
  Matrix* moved = Offset(5, 0, 0);
  struct Case {
    const Matrix* m;
    int32_t options;
  } cases[] = {{twice, GRAPHIC_COPY_VERTICES}, {moved, GRAPHIC_COPY_PARAMETRIC | GRAPHIC_COPY_VERTICES},
               {nullptr, GRAPHIC_COPY_PARAMETRIC}};
  for (const Case& c : cases) {
    GraphicRecord* copy = GraphicCopyEx(source_, c.m, 0, c.options);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->regen_id, method_);
    EXPECT_EQ(Children(copy).size(), 3u);
    GraphicDispose(&copy);
  }
  EXPECT_TRUE(parametric_.explode_scales.empty());
  MatrixDispose(&twice);
  MatrixDispose(&moved);
}

// The wrapper belongs to the source, yet a copy that keeps the id must be announced to it, with
// the copy's address as the event's value. The whole list is compared, so a second event would
// fail too.
TEST_F(ParametricCopyTest, KeepingTheIdTellsTheSourcesWrapper) {
  std::vector<graphic_test::WrapperEvent> events;
  graphic_test::g_events = &events;
  graphic_test::RecordingWrapper w("source");
  GraphicSetWrapper(source_, &w);
  Matrix* m = Scale(3, 3, 1);
  GraphicRecord* copy = GraphicCopyScaled(source_, m, 0, GRAPHIC_COPY_KEEP_ID, 1, 3.0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(GraphicGetID(copy), GraphicGetID(source_));
  EXPECT_EQ(events, (std::vector<graphic_test::WrapperEvent>{{"source", 15, reinterpret_cast<intptr_t>(copy)}}));
  GraphicDispose(&copy);
  // The source lives on until TearDown, longer than this local wrapper, so the link must be cut
  // here.
  GraphicSetWrapper(source_, nullptr);
  graphic_test::g_events = nullptr;
  MatrixDispose(&m);
}

// The kind's copy entry returns 0. The call must then give null and release what it had already
// built, which the block count shows.
TEST_F(ParametricCopyTest, ARefusedCopyIsDisposed) {
  parametric_.refuse_copies = 1;
  int64_t live = heap::LiveBlocks();
  EXPECT_EQ(GraphicCopyEx(source_, nullptr, 0, GRAPHIC_COPY_VERTICES), nullptr);
  EXPECT_EQ(heap::LiveBlocks(), live);
}

// --- Transform and extended data ----------------------------------------------------

TEST_F(CopyTest, TransformMovesVerticesChildrenAndTheReferencePoint) {
  // In-place work follows the same child rule as copying: with these arguments the deleted child
  // keeps its points, while the normal child is moved by 5 in y and its box marked dirty. The
  // graphic passed in is also the result.
  GraphicRecord* group = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* line = NewVertexGraphic({{0, 0}, {1, 0}});
  GraphicRecord* hidden = NewVertexGraphic({{0, 0}});
  GraphicAdd(group, line);
  GraphicAdd(group, hidden);
  GraphicSetNormal(hidden, 0);
  GraphicAdd(root_, group);
  group->reference_point = VertexNewEx(1, 0, 0);
  Matrix* m = Offset(0, 5, 0);
  EXPECT_EQ(GraphicTransform(group, m, 0, 0), group);
  EXPECT_EQ(Points(line), (std::vector<std::vector<double>>{{0, 5, 0}, {1, 5, 0}}));
  EXPECT_EQ(Points(hidden), (std::vector<std::vector<double>>{{0, 0, 0}}));
  EXPECT_EQ(group->reference_point->y, 5);
  EXPECT_TRUE(prGraphicGetFlags(line) & GRAPHIC_EXTENTS_DIRTY);
  MatrixDispose(&m);
}

// Holds one graphic with nine entries, addressed below by position: 0 a text, 1 to 3 one shared
// point, 4 a point that stays put, 5 the "0A1B" entry, 6 a distance, 7 a scale factor, 8 a plain
// number. Changing the order in SetUp shifts those positions.
class EedCopyTest : public DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    eed_ = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_EED, nullptr, 0);
    auto* t = Table(eed_);
    // The first call makes the vertex and sets x; the next is given that vertex and fills in y, so
    // the point is (1, 2).
    moving_ = reinterpret_cast<VertexRecord*>(EEDFromPtr(1011, "1", nullptr, EED_MODE_TEXT));
    EEDFromPtr(1021, "2", moving_, EED_MODE_TEXT);
    EEDNew(t, 1000, EEDFromPtr(1000, "label", nullptr, EED_MODE_TEXT));
    // Groups 1011, 1021 and 1031 carry the same vertex, one entry per coordinate. Copying,
    // transforming and freeing must therefore treat the three entries as one point.
    EEDNew(t, 1011, reinterpret_cast<intptr_t>(moving_));
    EEDNew(t, 1021, reinterpret_cast<intptr_t>(moving_));
    EEDNew(t, 1031, reinterpret_cast<intptr_t>(moving_));
    fixed_ = reinterpret_cast<VertexRecord*>(EEDFromPtr(1010, "1", nullptr, EED_MODE_TEXT));
    EEDNew(t, 1010, reinterpret_cast<intptr_t>(fixed_));
    EEDNew(t, 1004, EEDFromPtr(1004, "0A1B", nullptr, EED_MODE_TEXT));
    EEDNew(t, 1041, EEDFromPtr(1041, "2", nullptr, EED_MODE_TEXT));
    EEDNew(t, 1042, EEDFromPtr(1042, "3", nullptr, EED_MODE_TEXT));
    EEDNew(t, 1040, EEDFromPtr(1040, "4", nullptr, EED_MODE_TEXT));
    GraphicAdd(root_, eed_);
  }
  static TableRecord* Table(GraphicRecord* g) { return static_cast<TableRecord*>(g->data); }
  // Returns the raw entry values in table order. For texts and points these are addresses, which
  // is how the tests see whether two entries share a block.
  static std::vector<intptr_t> Data(GraphicRecord* g) {
    std::vector<intptr_t> out;
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(Table(g), &it); id; id = TableEntryNext(Table(g), &it))
      out.push_back(TableEntryGetData(Table(g), id));
    return out;
  }
  // Steps from the first entry to the wanted position, so index must be below the number of
  // entries. The buffer starts empty and bounds the text at 63 characters.
  static std::string TextOf(GraphicRecord* g, size_t index) {
    TableRecord* t = Table(g);
    uintptr_t it = 0;
    uint16_t id = TableEntryFirst(t, &it);
    for (size_t i = 0; i < index; ++i) id = TableEntryNext(t, &it);
    char buffer[64] = "";
    EEDToPtr(EEDGetGroup(t, id), buffer, TableEntryGetData(t, id), sizeof buffer, EED_MODE_TEXT);
    return buffer;
  }
  GraphicRecord* eed_ = nullptr;
  VertexRecord* moving_ = nullptr;
  VertexRecord* fixed_ = nullptr;
};

// Entries with a block must point to a different one in the copy, while the three entries of the
// shared point must agree with each other. The distance at position 6 has no block and is carried
// over as it is.
TEST_F(EedCopyTest, ACopyOwnsItsBlocksAndKeepsTheSharing) {
  GraphicRecord* copy = GraphicCopyEx(eed_, nullptr, 0, 0);
  ASSERT_NE(copy, nullptr);
  auto from = Data(eed_), to = Data(copy);
  ASSERT_EQ(to.size(), from.size());
  for (size_t i : {0u, 1u, 4u, 5u}) EXPECT_NE(to[i], from[i]) << i;
  EXPECT_EQ(to[1], to[2]);
  EXPECT_EQ(to[1], to[3]);
  EXPECT_EQ(to[6], from[6]);
  EXPECT_EQ(TextOf(copy, 0), "label");
  EXPECT_EQ(TextOf(copy, 5), "0A1B");
  EXPECT_EQ(TextOf(copy, 2), "2");
  GraphicDispose(&copy);
}

TEST_F(EedCopyTest, PointsDistancesAndScalesFollowTheMatrix) {
  VertexRecord* centre = VertexNewEx(0, 0, 0);
  Matrix* rotate = MatrixRotateZEx(nullptr, M_PI / 2, centre);
  VertexRecord* by = VertexNewEx(10, 0, 0);
  Matrix* m = MatrixOffsetEx(rotate, by);  // rotate a quarter turn, then move
  GraphicRecord* copy = GraphicCopyEx(eed_, m, 0, 0);
  ASSERT_NE(copy, nullptr);
  auto* v = reinterpret_cast<VertexRecord*>(Data(copy)[1]);
  EXPECT_NEAR(v->x, 8, 1e-12);  // (1, 2) turned to (-2, 1), moved by 10: transformed once
  EXPECT_NEAR(v->y, 1, 1e-12);
  auto* f = reinterpret_cast<VertexRecord*>(Data(copy)[4]);
  // A point of group 1010 is not tied to the geometry, so x stays 1 although the matrix turns and
  // moves.
  EXPECT_EQ(f->x, 1);
  // Turning and moving change no lengths, so the numbers stay as they were.
  EXPECT_EQ(TextOf(copy, 6), "2");
  EXPECT_EQ(TextOf(copy, 7), "3");
  EXPECT_EQ(TextOf(copy, 8), "4");
  GraphicDispose(&copy);

  Matrix* twice = Scale(2, 2, 2);
  // Doubled in place: the distance goes from 2 to 4 and the scale factor from 3 to 6, while the
  // plain number of group 1040 stays 4.
  GraphicTransform(eed_, twice, 0, 0);
  // The shared point must be transformed once. Done once per entry, x would come out as 1 * 2 * 2
  // * 2 = 8 instead of 2.
  EXPECT_EQ(moving_->x, 2);
  EXPECT_EQ(moving_->y, 4);
  EXPECT_EQ(fixed_->x, 1);
  EXPECT_EQ(TextOf(eed_, 6), "4");
  EXPECT_EQ(TextOf(eed_, 7), "6");
  EXPECT_EQ(TextOf(eed_, 8), "4");
  MatrixDispose(&twice);
  MatrixDispose(&m);
  MatrixDispose(&rotate);
  VertexDispose(&by);
  VertexDispose(&centre);
}

// Distances and scales are multiplied by the size of the matrix's scaling, not by a signed factor.
// Scaling by 2 takes -5 to -10 and -0.5 to -1, while mirroring in x has size 1 and leaves both
// alone.
TEST_F(EedCopyTest, NegativeDistancesAndScalesKeepTheirSign) {
  GraphicRecord* g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_EED, nullptr, 0);
  EEDNew(Table(g), 1041, EEDFromPtr(1041, "-5", nullptr, EED_MODE_TEXT));
  EEDNew(Table(g), 1042, EEDFromPtr(1042, "-0.5", nullptr, EED_MODE_TEXT));
  // Off the origin on purpose: turning about (3, 4) puts a move into the matrix, and that part
  // must not leak into the distances.
  VertexRecord* centre = VertexNewEx(3, 4, 0);
  struct Case {
    const char* what;
    Matrix* m;
    const char* distance;
    const char* scale;
  } cases[] = {
      {"no matrix", nullptr, "-5", "-0.5"},
      {"identity", Scale(1, 1, 1), "-5", "-0.5"},
      {"scaled by 2", Scale(2, 2, 2), "-10", "-1"},
      {"turned a quarter about (3, 4)", MatrixRotateZEx(nullptr, M_PI / 2, centre), "-5", "-0.5"},
      {"mirrored in x", Scale(-1, 1, 1), "-5", "-0.5"},
  };
  // The cases are taken by reference and keep their matrices, which are released in the loop at
  // the end.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    GraphicRecord* copy = GraphicCopyEx(g, c.m, 0, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(TextOf(copy, 0), c.distance);
    EXPECT_EQ(TextOf(copy, 1), c.scale);
    GraphicDispose(&copy);
  }
  // Transformed in place by the identity.
  Matrix* one = Scale(1, 1, 1);
  // The identity must not change the sign here either; this goes through the in-place path instead
  // of the copy.
  GraphicTransform(g, one, 0, 0);
  EXPECT_EQ(TextOf(g, 0), "-5");
  EXPECT_EQ(TextOf(g, 1), "-0.5");
  for (Case& c : cases) MatrixDispose(&c.m);
  MatrixDispose(&one);
  VertexDispose(&centre);
  // This graphic was not added to the root, so the drawing will not dispose it.
  GraphicDispose(&g);
}

}  // namespace
