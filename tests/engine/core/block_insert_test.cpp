// Blocks of a drawing and their insertions: adding and replacing blocks,
// base points, insertion data and matrices, view insertions, insertion
// extents and preview counts, metrics and the search for uses, and blocks
// that insert themselves.
#include <gtest/gtest.h>

#include "copy_fixture.h"
#include "core/block.h"
#include "core/extents.h"
#include "graphic_fixture.h"

namespace {

using copytest::DrawingFixture;
using namespace qv::engine;

// Builds blocks in the drawing's block table and insertion graphics that refer to them by table
// and id, then reads back ids, points, boxes, counts and reports. A block graphic hangs beside the
// drawing's tree, while an insertion is a child of the root or of another block, so a walk has to
// go through the table to reach the block's shapes. The base SetUp must run first, since the table
// comes from the drawing it makes. Graphics given to the table or to a parent are left to them;
// matrices, loose vertices and report texts are disposed by the test that asked for them.
class BlockTest : public DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    blocks_ = BlocksFromDrawing(drawing_);
    ASSERT_NE(blocks_, nullptr);
  }
  // A block graphic: a unit square with its base point first.
  static GraphicRecord* Square(double base_x = 0, double base_y = 0) {
    // The base point is the graphic's own first vertex, while the square is a child. With its
    // closing point the square has five vertices, so one block counts six in the previews below.
    GraphicRecord* g = NewVertexGraphic({{base_x, base_y}});
    GraphicAdd(g, NewVertexGraphic({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
    return g;
  }
  // A null matrix places the block unscaled at the origin, and a null parent means the drawing's
  // root. Passing a block's graphic as parent nests one block in another. The data is set before
  // the insertion joins its parent.
  GraphicRecord* Insert(uint16_t block, const Matrix* m = nullptr, GraphicRecord* parent = nullptr) {
    GraphicRecord* ins = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
    InsertSetData(ins, blocks_, block, m);
    GraphicAdd(parent ? parent : root_, ins);
    return ins;
  }
  // Borrowed from the drawing, so the tests do not dispose it.
  TableRecord* blocks_ = nullptr;
};

// Adding a block ties its graphic to the drawing without putting it under the root. The base point
// is handed out as the graphic's own first vertex, not a copy, so writing to it changes the block.
TEST_F(BlockTest, ABlockIsASideTreeOfTheDrawing) {
  GraphicRecord* g = Square();
  uint16_t id = BlocksAddBlock(blocks_, "DOOR", g);
  ASSERT_NE(id, 0);
  EXPECT_EQ(BlocksFindBlock(blocks_, "DOOR"), id);
  EXPECT_EQ(BlockGetGraphic(blocks_, id), g);
  EXPECT_EQ(GraphicGetDrawing(g), drawing_);
  EXPECT_TRUE(prGraphicGetFlags(g) & GRAPHIC_SIDE_TREE);
  EXPECT_EQ(BlockGetBasePoint(blocks_, id), g->first_vertex);
}

// The old graphic's disposal is seen through its wrapper, which must report exactly one event. The
// id stays the same, so an insertion that stored it finds the new graphic.
TEST_F(BlockTest, AddingTheSameNameReplacesAndDisposesTheOldGraphic) {
  std::vector<graphic_test::WrapperEvent> events;
  graphic_test::g_events = &events;
  graphic_test::RecordingWrapper first_wrapper("first");
  GraphicRecord* first = Square();
  GraphicSetWrapper(first, &first_wrapper);
  uint16_t id = BlocksAddBlock(blocks_, "DOOR", first);
  GraphicRecord* second = Square();
  EXPECT_EQ(BlocksAddBlock(blocks_, "DOOR", second), id);
  EXPECT_EQ(TableCount(blocks_), 1);
  EXPECT_EQ(BlockGetGraphic(blocks_, id), second);
  EXPECT_EQ(events, (std::vector<graphic_test::WrapperEvent>{{"first", -1, 0}}));
  // The global points at a vector local to this test and must be cleared before that goes out of
  // scope.
  graphic_test::g_events = nullptr;
}

// Id 0 stands for no block, both as a result of a failed search and as an argument.
TEST_F(BlockTest, LookupsOfNothingGiveNothing) {
  EXPECT_EQ(BlocksFindBlock(nullptr, "DOOR"), 0);
  EXPECT_EQ(BlocksFindBlock(blocks_, "NONE"), 0);
  EXPECT_EQ(BlockGetGraphic(nullptr, 1), nullptr);
  EXPECT_EQ(BlockGetGraphic(blocks_, 0), nullptr);
  EXPECT_EQ(BlockGetBasePoint(blocks_, 0), nullptr);
  // The two setters have nothing to return; the point is that they accept id 0 quietly, and that
  // the vertex stays the caller's to dispose.
  BlockSetLayer(blocks_, 0, 3);
  VertexRecord* p = VertexNewEx(1, 1, 1);
  BlockSetBasePoint(blocks_, 0, p);
  VertexDispose(&p);
}

// A block without vertices gets one when its base point is set. Setting it again writes into that
// same vertex, so pointers to it stay good and the vertex count stays 1.
TEST_F(BlockTest, BasePoints) {
  GraphicRecord* empty = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  uint16_t id = BlocksAddBlock(blocks_, "EMPTY", empty);
  VertexRecord* p = VertexNewEx(2, 3, 4);
  BlockSetBasePoint(blocks_, id, p);
  VertexRecord* base = BlockGetBasePoint(blocks_, id);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->flags, 0x2);
  EXPECT_EQ(base->x, 2);
  // The caller's vertex is changed and handed in again to show that the block holds its own copy
  // of the coordinates: y goes from 3 to 6 in the block's vertex, not through a shared pointer.
  VertexSet(p, 5, 6, 7);
  BlockSetBasePoint(blocks_, id, p);
  EXPECT_EQ(BlockGetBasePoint(blocks_, id), base);
  EXPECT_EQ(base->y, 6);
  EXPECT_EQ(GraphicVertexCount(empty, 0, 0xFFFF), 1);
  // A null point leaves the present one as it is; it does not remove it.
  BlockSetBasePoint(blocks_, id, nullptr);
  EXPECT_EQ(base->y, 6);
  VertexDispose(&p);
  BlockSetLayer(blocks_, id, 7);
  EXPECT_EQ(empty->layer, 7);
}

// The two calls differ in who owns the graphic afterwards. Both take the entry out of the table
// and return 0 on success.
TEST_F(BlockTest, DeleteKeepsTheGraphicAndDisposeFreesIt) {
  GraphicRecord* kept = Square();
  uint16_t id = BlocksAddBlock(blocks_, "KEPT", kept);
  EXPECT_EQ(BlockDelete(blocks_, id), 0);
  EXPECT_EQ(BlocksFindBlock(blocks_, "KEPT"), 0);
  GraphicDispose(&kept);  // still alive: the caller's now
  uint16_t gone = BlocksAddBlock(blocks_, "GONE", Square());
  EXPECT_EQ(BlockDispose(blocks_, gone), 0);
  EXPECT_EQ(TableCount(blocks_), 0);
}

// An insertion keeps its placement as four vertices: the origin and the tips of the three unit
// axes, each put through the matrix. Scaled by (2, 3, 4) and moved by (10, 20, 30), the x tip (1,
// 0, 0) becomes (2, 0, 0) and then (12, 20, 30).
TEST_F(BlockTest, InsertionVerticesFromTheMatrix) {
  uint16_t id = BlocksAddBlock(blocks_, "DOOR", Square());
  GraphicRecord* plain = Insert(id);
  EXPECT_EQ(Points(plain), (std::vector<std::vector<double>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  EXPECT_EQ(InsertGetBlockID(plain), id);
  EXPECT_EQ(InsertGetFlags(plain), 0);
  VertexRecord* by = VertexNewEx(10, 20, 30);
  VertexRecord* f = VertexNewEx(2, 3, 4);
  // Scaling comes first, then the move. The other way round the move would be scaled too and the
  // origin would land at x = 20 instead of 10.
  Matrix* s = MatrixScaleEx(nullptr, f, nullptr);
  Matrix* m = MatrixOffsetEx(s, by);
  GraphicRecord* placed = Insert(id, m);
  EXPECT_EQ(Points(placed),
            (std::vector<std::vector<double>>{{10, 20, 30}, {12, 20, 30}, {10, 23, 30}, {10, 20, 34}}));
  MatrixDispose(&m);
  MatrixDispose(&s);
  VertexDispose(&f);
  VertexDispose(&by);
}

// The block's base point has to land on the insertion's origin, so the matrix first takes the base
// point away: (5, 5) less (5, 5) gives (0, 0).
TEST_F(BlockTest, TheMatrixMovesTheBasePointToTheOrigin) {
  GraphicRecord* block = Square(5, 5);
  uint16_t id = BlocksAddBlock(blocks_, "DOOR", block);
  GraphicRecord* ins = Insert(id);
  Matrix* m = InsertGetMatrix(ins, block);
  ASSERT_NE(m, nullptr);
  VertexRecord* p = VertexNewEx(5, 5, 0);
  VertexTransform(p, m);
  EXPECT_NEAR(p->x, 0, 1e-12);
  EXPECT_NEAR(p->y, 0, 1e-12);
  MatrixDispose(&m);
  // Without a base point the insertion's axes alone.
  GraphicRecord* bare = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  // The second argument decides the base point, not the id stored in the insertion; this graphic
  // has no vertex, so 5 stays 5.
  m = InsertGetMatrix(ins, bare);
  VertexSet(p, 5, 5, 0);
  VertexTransform(p, m);
  EXPECT_EQ(p->x, 5);
  MatrixDispose(&m);
  GraphicDispose(&bare);
  VertexDispose(&p);
}

// A view needs both a child holding its outline and the view flag; with either one absent there is
// no view box.
TEST_F(BlockTest, ViewFlagsAndViewExtents) {
  uint16_t id = BlocksAddBlock(blocks_, "DOOR", Square());
  GraphicRecord* ins = Insert(id);
  EXPECT_EQ(InsertIsView(ins), 0);
  EXPECT_EQ(InsertGetViewGraphic(ins), nullptr);
  EXPECT_EQ(InsertGetViewExtents(ins), nullptr);
  // The fifth point lies far outside the box expected below, so it must not widen the view: x runs
  // from 1 to 4 and y from 2 to 7.
  GraphicAdd(ins, NewVertexGraphic({{1, 2}, {4, 2}, {4, 7}, {1, 7}, {100, 100}}));
  EXPECT_EQ(InsertGetViewExtents(ins), nullptr);
  InsertSetFlags(ins, INSERT_VIEW);
  EXPECT_EQ(InsertIsView(ins), 1);
  EXPECT_TRUE(prGraphicGetFlags(ins) & GRAPHIC_ALWAYS_VISIBLE);
  ASSERT_NE(InsertGetViewGraphic(ins), nullptr);
  Extents* box = InsertGetViewExtents(ins);
  ASSERT_NE(box, nullptr);
  const RecordHeader& h = box->header;
  EXPECT_EQ(h.x1, 1);
  EXPECT_EQ(h.x2, 4);
  EXPECT_EQ(h.y1, 2);
  EXPECT_EQ(h.y2, 7);
  ExtentsDispose(&box);
  // Clearing the view flag does not take back the always-visible mark that setting it brought
  // along.
  InsertSetFlags(ins, 0);
  EXPECT_EQ(InsertIsView(ins), 0);
  EXPECT_TRUE(prGraphicGetFlags(ins) & GRAPHIC_ALWAYS_VISIBLE);
}

// The box is the block's box under the insertion's matrix: x from 0..1 to 10..11, and the top from
// 1 to 21. The count of 6 is the block's base point and five square vertices; the insertion's own
// four are not in it.
TEST_F(BlockTest, AnInsertionsBoxAndPreviewCountComeFromItsBlock) {
  uint16_t id = BlocksAddBlock(blocks_, "DOOR", Square());
  VertexRecord* by = VertexNewEx(10, 20, 0);
  Matrix* m = MatrixOffsetEx(nullptr, by);
  GraphicRecord* ins = Insert(id, m);
  Extents* box = GraphicGetExtentsSel(ins, 0);
  EXPECT_FALSE(box->header.flags & GRAPHIC_EXTENTS_DIRTY);
  EXPECT_FLOAT_EQ(box->header.x1, 10);
  EXPECT_FLOAT_EQ(box->header.x2, 11);
  EXPECT_FLOAT_EQ(box->header.y2, 21);
  EXPECT_EQ(GraphicPreviewCount(ins, 0), 6);
  // A deleted block leaves the insertion without a block.
  EXPECT_EQ(BlockDispose(blocks_, id), 0);
  EXPECT_EQ(BlockGetGraphic(blocks_, InsertGetBlockID(ins)), nullptr);
  EXPECT_EQ(GraphicPreviewCount(ins, 0), 0);
  // The box worked out earlier is still stored, so it is marked dirty to force a new one, which
  // without a block is not valid.
  GraphicSetExtentsDirty(ins, 1);
  EXPECT_FALSE(ExtentsValid(GraphicGetExtentsSel(ins, 0)));
  MatrixDispose(&m);
  VertexDispose(&by);
}

TEST_F(BlockTest, MetricsNameTheBlock) {
  uint16_t id = BlocksAddBlock(blocks_, "DOOR", Square());
  GraphicRecord* ins = Insert(id);
  char* text = GraphicGetMetrics(ins, 1, GRAPHIC_METRICS_DETAIL | GRAPHIC_METRICS_BARS);
  EXPECT_STREQ(text, "|Graphic Type|Block insertion|Name|DOOR|");
  MODLXDisposeEx(text);
  // The id is kept but the table is taken away, so no block can be looked up and the report ends
  // after its first field name.
  InsertSetDataEx(ins, nullptr, id);
  text = GraphicGetMetrics(ins, 1, GRAPHIC_METRICS_DETAIL | GRAPHIC_METRICS_BARS);
  EXPECT_STREQ(text, "|Graphic Type|");
  MODLXDisposeEx(text);
}

// An insertion counts as a use wherever it stands, even in a block that the drawing itself does
// not insert. The mask selects which insertions count: 1 takes normal ones, GRAPHIC_DELETED
// deleted ones, -1 both.
TEST_F(BlockTest, UsesOfBlocks) {
  uint16_t a = BlocksAddBlock(blocks_, "A", Square());
  uint16_t b = BlocksAddBlock(blocks_, "B", Square());
  uint16_t c = BlocksAddBlock(blocks_, "C", Square());
  uint16_t d = BlocksAddBlock(blocks_, "D", Square());
  BlocksAddBlock(blocks_, "E", Square());
  // A and B insert each other; C is inserted only inside B; D only by a
  // deleted insertion in the drawing.
  Insert(b, nullptr, BlockGetGraphic(blocks_, a));
  // With A and B inside each other, a search that followed blocks without remembering them would
  // not end.
  Insert(a, nullptr, BlockGetGraphic(blocks_, b));
  Insert(c, nullptr, BlockGetGraphic(blocks_, b));
  GraphicRecord* hidden = Insert(d);
  GraphicSetNormal(hidden, 0);
  struct Case {
    const char* name;
    int32_t mask;
    int32_t used;
  } cases[] = {{"A", 1, 1}, {"B", 1, 1}, {"C", 1, 1}, {"D", 1, 0}, {"D", -1, 1},
               {"D", GRAPHIC_DELETED, 1}, {"E", 1, 0}, {"E", -1, 0}, {"NONE", 1, 0}};
  for (const Case& k : cases) EXPECT_EQ(DrawingIsBlockUsed(drawing_, k.name, k.mask), k.used) << k.name << k.mask;
  Insert(BlocksFindBlock(blocks_, "E"));
  EXPECT_EQ(DrawingIsBlockUsed(drawing_, "E", 1), 1);
}

// Blocks that insert themselves: A holds an insertion of A before or after
// its square, or A holds B (moved by 10 in x) and B holds A.  The drawing
// holds one insertion of A.  The insertions inside the blocks are
// generated children, so that the always-visible marking follows them too.
// Every walk through the insertions ends, and an insertion met again inside
// its own block counts as no block.
enum class Shape { kSelfFirst, kSelfLast, kThroughB };
// The expected numbers differ by where the walk begins. From an insertion of A, A is already open
// when its inner insertion is met; from A's graphic it is not, so that insertion is followed once
// before the repeat stops it.
struct CycleCase {
  Shape shape;
  const char* name;
  int32_t preview;        // base point and square of each block walked once
  int32_t block_preview;  // from A's own graphic, A is walked once more
  float right;            // the drawing's box reaches this far in x
};

class BlockCycleTest : public BlockTest, public ::testing::WithParamInterface<CycleCase> {
 protected:
  // Blocks enter the table while still nearly empty, because an insertion needs the id of the
  // block it refers to. The drawing's own insertion is made last, once the loop is closed.
  GraphicRecord* Build(Shape shape) {
    GraphicRecord* a = NewVertexGraphic({{0, 0}});
    a_ = BlocksAddBlock(blocks_, "A", a);
    GraphicRecord* square = NewVertexGraphic({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    // Before the square, the repeat is met first, so stopping there must not lose the siblings
    // that follow it.
    if (shape == Shape::kSelfFirst) Generated(Insert(a_, nullptr, a));
    GraphicAdd(a, square);
    if (shape == Shape::kSelfLast) Generated(Insert(a_, nullptr, a));
    if (shape == Shape::kThroughB) {
      GraphicRecord* b = NewVertexGraphic({{0, 0}});
      b_ = BlocksAddBlock(blocks_, "B", b);
      Generated(Insert(a_, nullptr, b));
      GraphicAdd(b, NewVertexGraphic({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
      VertexRecord* by = VertexNewEx(10, 0, 0);
      Matrix* m = MatrixOffsetEx(nullptr, by);
      Generated(Insert(b_, m, a));
      MatrixDispose(&m);
      VertexDispose(&by);
    }
    return Insert(a_);
  }
  static void Generated(GraphicRecord* g) { g->header.flags |= GRAPHIC_GENERATED; }
  // b_ stays 0 unless the shape goes through B, and the test uses that to skip the check on B.
  uint16_t a_ = 0, b_ = 0;
};

TEST_P(BlockCycleTest, EveryWalkThroughInsertionsEndsAtARepeatedBlock) {
  const CycleCase& k = GetParam();
  GraphicRecord* ins = Build(k.shape);
  GraphicRecord* a = BlockGetGraphic(blocks_, a_);
  // Preview count.
  EXPECT_EQ(GraphicPreviewCount(ins, 0), k.preview);
  EXPECT_EQ(GraphicPreviewCount(a, 0), k.block_preview);
  // Extents of the drawing, recomputed through the insertion boxes.
  Extents* box = GraphicGetExtentsSel(root_, 0);
  ASSERT_TRUE(ExtentsValid(box));
  EXPECT_FLOAT_EQ(box->header.x1, 0);
  EXPECT_FLOAT_EQ(box->header.x2, k.right);
  EXPECT_FLOAT_EQ(box->header.y2, 1);
  // Always visible, into every block.
  GraphicSetAlwaysVisibleEx(ins, drawing_);
  EXPECT_TRUE(prGraphicGetFlags(a) & GRAPHIC_ALWAYS_VISIBLE);
  if (b_) {
    EXPECT_TRUE(prGraphicGetFlags(BlockGetGraphic(blocks_, b_)) & GRAPHIC_ALWAYS_VISIBLE);
  }
  // Copies of the insertion and of the block, and their boxes.
  for (GraphicRecord* source : {ins, a}) {
    GraphicRecord* copy = GraphicCopyEx(source, nullptr, 0, GRAPHIC_COPY_VERTICES);
    ASSERT_NE(copy, nullptr);
    Extents* copied = GraphicGetExtentsSel(copy, 0);
    ASSERT_TRUE(ExtentsValid(copied));
    EXPECT_FLOAT_EQ(copied->header.x2, k.right);
    GraphicDispose(&copy);
  }
  // Metrics.
  char* text = GraphicGetMetrics(ins, 1, GRAPHIC_METRICS_DETAIL | GRAPHIC_METRICS_BARS);
  EXPECT_STREQ(text, "|Graphic Type|Block insertion|Name|A|");
  MODLXDisposeEx(text);
  text = GraphicGetMetrics(a, 1, GRAPHIC_METRICS_DETAIL | GRAPHIC_METRICS_BARS);
  EXPECT_NE(text, nullptr);
  MODLXDisposeEx(text);
}

// One block gives 1 + 5 = 6 points. SelfFirst and SelfLast give 6 from the insertion and 6 + 6 =
// 12 from A's graphic. ThroughB gives A + B = 12, and A + B + A = 18 from the graphic. Its right
// edge is B's square moved by 10, 1 + 10 = 11.
INSTANTIATE_TEST_SUITE_P(Cycles, BlockCycleTest,
                         ::testing::Values(CycleCase{Shape::kSelfFirst, "SelfFirst", 6, 12, 1},
                                           CycleCase{Shape::kSelfLast, "SelfLast", 6, 12, 1},
                                           CycleCase{Shape::kThroughB, "ThroughB", 12, 18, 11}),
                         [](const ::testing::TestParamInfo<CycleCase>& info) { return info.param.name; });

}  // namespace
