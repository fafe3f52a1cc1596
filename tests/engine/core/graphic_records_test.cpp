// The graphic tree in real application and drawing records: the scratch
// graphic's life, the root, numbering and the modified flag, the limits
// box of an empty drawing, the work plane and a drawing's disposal.
#include "app_fixture.h"
#include "core/drawing.h"
#include "core/graphic.h"
#include "geometry/region_grid.h"

namespace {

using qv::engine::ScratchGraphic;

class GraphicRecordsTest : public qvtest::LeakCheck {
 protected:
  // The leak check starts before the application exists and ends after it is gone, so the records
  // made here fall inside the measured span.
  void SetUp() override {
    qvtest::LeakCheck::SetUp();
    app_ = AppNewEx(nullptr, nullptr, nullptr, nullptr, "Drafting", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    ASSERT_NE(drawing_, nullptr);
  }
  void TearDown() override {
    // The drawing goes before the application that holds it. A test may already have disposed of
    // either one, so these calls rely on the earlier disposal having cleared the pointer.
    DrawingDispose(&drawing_);
    AppDispose(&app_);
    qvtest::LeakCheck::TearDown();
  }
  // The drawing takes over the root here, which is why no test disposes of it.
  GraphicRecord* SetRoot() {
    GraphicRecord* root = GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing_, root);
    return root;
  }
  static GraphicRecord* Line(double x1, double y1, double x2, double y2) {
    GraphicRecord* g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
    VertexRecord* v = VertexNewEx(x1, y1, 0);
    GraphicVertexAdd(g, v);
    VertexSet(v, x2, y2, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
    return g;
  }
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
};

// Live applications go from one to two, back to one, then to none. The scratch pointer must stay
// the same until the last step, where it becomes null.
TEST_F(GraphicRecordsTest, ScratchGraphicLivesFromTheFirstToTheLastApplication) {
  GraphicRecord* scratch = ScratchGraphic();
  ASSERT_NE(scratch, nullptr);
  EXPECT_EQ(GraphicVertexCount(scratch, 0, -1), 200);
  AppRecord* second = AppNewEx(nullptr, nullptr, nullptr, nullptr, "Second", 0, nullptr, nullptr);
  EXPECT_EQ(ScratchGraphic(), scratch);
  AppDispose(&second);
  EXPECT_EQ(ScratchGraphic(), scratch);
  DrawingDispose(&drawing_);
  AppDispose(&app_);
  EXPECT_EQ(ScratchGraphic(), nullptr);
  // Stored in app_ so that TearDown disposes of it; the drawing is not recreated.
  app_ = AppNewEx(nullptr, nullptr, nullptr, nullptr, "Third", 0, nullptr, nullptr);
  EXPECT_NE(ScratchGraphic(), nullptr);
}

TEST_F(GraphicRecordsTest, RootNumbersTheTreeAndChangesMarkTheDrawing) {
  GraphicRecord* root = SetRoot();
  EXPECT_EQ(GraphicGetID(root), 1);
  EXPECT_EQ(GraphicGetDrawing(root), drawing_);
  GraphicRecord* line = GraphicAdd(root, Line(1, 2, 3, 4));
  EXPECT_EQ(GraphicGetID(line), 2);
  EXPECT_EQ(GraphicGetDrawing(line), drawing_);
  EXPECT_EQ(GraphicGetApp(line), app_);
  EXPECT_EQ(GraphicIsShowable(line), 1);  // on layer "0"
  EXPECT_EQ(GraphicIsChangable(line), 1);
  EXPECT_EQ(drawing_->modified, 1);
  EXPECT_EQ(drawing_->next_graphic_id, 3);
  // A measured root box marks the region grid for rebuilding.
  drawing_->region_grid->state = qv::engine::kRegionGridBuilt;
  // Called for its side effect alone: measuring the root must move the grid from built to rebuild.
  GraphicGetExtentsSel(root, 0);
  EXPECT_EQ(drawing_->region_grid->state, qv::engine::kRegionGridRebuild);
  // The line runs from (1, 2) to (3, 4), so the right edge of the root's box is 3.
  EXPECT_EQ(ExtentsGetX2(GraphicGetExtentsSel(root, 0)), 3);
}

TEST_F(GraphicRecordsTest, AnEmptyRootTakesLimMinAndLimMax) {
  TableRecord* vars = DrawingGetTable(drawing_, "_DrawingDefaults_");
  VertexRecord* lo = VertexNewEx(-5, -4, 0);
  VertexRecord* hi = VertexNewEx(20, 30, 0);
  // Both corners are stored before the root exists, so its first measurement already sees them.
  // With no children added, the box has to come from these: x from -5 to 20 and y from -4 to 30.
  TableSetVertexVar(vars, 20485, lo);
  TableSetVertexVar(vars, 20486, hi);
  GraphicRecord* root = SetRoot();
  Extents* box = GraphicGetExtentsSel(root, 0);
  EXPECT_EQ(ExtentsGetX1(box), -5);
  EXPECT_EQ(ExtentsGetY1(box), -4);
  EXPECT_EQ(ExtentsGetX2(box), 20);
  EXPECT_EQ(ExtentsGetY2(box), 30);
  VertexDispose(&lo);
  VertexDispose(&hi);
}

// The first plane must not be touched once the second is created, since the drawing replaces it.
// The test disposes of neither; only the matrix is its own to free.
TEST_F(GraphicRecordsTest, WorkPlaneIsReplacedAndFreedWithTheDrawing) {
  Matrix* m = MatrixSingle();
  GraphicRecord* first = DrawingCreateWorkPlane(drawing_, m);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(DrawingGetWorkPlane(drawing_), first);
  EXPECT_EQ(GraphicVertexCount(first, 0, -1), 5);
  EXPECT_NE(WorkPlaneGetMatrix(drawing_), nullptr);
  GraphicRecord* second = DrawingCreateWorkPlane(drawing_, nullptr);
  EXPECT_EQ(DrawingGetWorkPlane(drawing_), second);
  EXPECT_EQ(WorkPlaneGetMatrix(drawing_), nullptr);
  // The second plane was created without a matrix, so this checks that one can be given later. The
  // comparison is by value and runs before m is disposed.
  WorkPlaneSetMatrix(drawing_, m);
  EXPECT_TRUE(MatrixEqual(WorkPlaneGetMatrix(drawing_), m));
  MatrixDispose(&m);
  // A tree under the root goes with the drawing (the leak check sees it).
  GraphicRecord* root = SetRoot();
  // Nothing here frees the root or the line, so disposing of the drawing in TearDown has to
  // release both.
  GraphicAdd(root, Line(0, 0, 1, 1));
}

}  // namespace
