// Selection align: the six rules on two boxes, the returned rectangle, the
// geometric-extents switch on a wide pen, empty selections and dimensions
// selected by association copied in place and carried along.
#include "selection_fixture.h"

namespace cmdlib_test {
namespace {

using AlignTest = SelectionTest;

struct Box2 {
  double x1, y1, x2, y2;
  bool operator==(const Box2&) const = default;
};

Box2 BoxOf(GraphicRecord* g) {
  Box2 b{1e9, 1e9, -1e9, -1e9};
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, -1); v; v = GraphicVertexNext(g, &it, 0, -1)) {
    b.x1 = std::min(b.x1, VertexGetX(v));
    b.y1 = std::min(b.y1, VertexGetY(v));
    b.x2 = std::max(b.x2, VertexGetX(v));
    b.y2 = std::max(b.y2, VertexGetY(v));
  }
  return b;
}

TEST_F(AlignTest, TheSixRulesAlignToTheSelectionsBox) {
  using Fn = uint32_t (*)();
  const struct {
    const char* name;
    Fn align;
    Box2 a, b;
  } cases[] = {
      {"Align Left", QVWAlignLeft, {0, 0, 1, 1}, {0, 2, 2, 5}},
      {"Align Right", QVWAlignRight, {6, 0, 7, 1}, {5, 2, 7, 5}},
      {"Align Top", QVWAlignTop, {0, 4, 1, 5}, {5, 2, 7, 5}},
      {"Align Bottom", QVWAlignBottom, {0, 0, 1, 1}, {5, 0, 7, 3}},
      {"Align Center", QVWAlignCenter, {3, 0, 4, 1}, {2.5, 2, 4.5, 5}},
      {"Align Middle", QVWAlignMiddle, {0, 2, 1, 3}, {5, 1, 7, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();  // a fresh host each round
    SetUp();
    Select({Box(0, 0, 1, 1), Box(5, 2, 7, 5)});
    const std::string before = State();
    GraphicRecord* rectangle = GraphicFromHandle(c.align());
    ASSERT_NE(rectangle, nullptr);
    EXPECT_EQ(UndoName(), c.name);
    const std::vector<GraphicRecord*> out = SelectedChildren();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(BoxOf(out[0]), c.a);
    EXPECT_EQ(BoxOf(out[1]), c.b);
    // The rectangle around the aligned selection, outside the drawing.
    const Box2 around{std::min(c.a.x1, c.b.x1), std::min(c.a.y1, c.b.y1), std::max(c.a.x2, c.b.x2),
                      std::max(c.a.y2, c.b.y2)};
    EXPECT_EQ(BoxOf(rectangle), around);
    EXPECT_EQ(Vertices(rectangle).size(), 4u);
    EXPECT_EQ(GraphicGetParent(rectangle), nullptr);
    GraphicDispose(&rectangle);
    ExpectUndoRedo(before, State());
  }
}

TEST_F(AlignTest, AWidePenCountsUnlessExtentsAreGeometric) {
  for (int32_t geometric : {0, 1}) {
    SCOPED_TRACE(geometric);
    TearDown();  // a fresh host each round
    SetUp();
    TableSetIntVar(AppGetTable(host_->app, "_SystemDefaults_"), 20804, geometric);
    // A thin reference edge and a wide box moved to it: only geometric
    // extents put the box's own line on the edge.
    GraphicRecord* wide = Box(5, 0, 7, 1);
    GraphicSetPenWidth(wide, 0.5);
    Select({Box(0, 0, 1, 1), wide});
    GraphicRecord* rectangle = GraphicFromHandle(QVWAlignLeft());
    GraphicDispose(&rectangle);
    const std::vector<GraphicRecord*> out = SelectedChildren();
    ASSERT_EQ(out.size(), 2u);
    // The wide box was drawn first.
    if (geometric) EXPECT_DOUBLE_EQ(BoxOf(out[0]).x1, 0);
    else EXPECT_GT(BoxOf(out[0]).x1, 0);
  }
}

TEST_F(AlignTest, NothingSelectedLeavesNoRecordAndNoDrawingFails) {
  Box(0, 0, 1, 1);
  const std::string before = State();
  EXPECT_EQ(QVWAlignRight(), 0u);
  EXPECT_EQ(State(), before);
  EXPECT_EQ(UndoName(), "");
  AppSetActiveDrawing(host_->app, nullptr);
  EXPECT_EQ(QVWAlignTop(), 0u);
  EXPECT_EQ(cmdlib::GlobalError().message_id, 1);
  AppSetActiveDrawing(host_->app, drawing_);
  // An id that is no align command does nothing.
  SelectionAlign(drawing_, nullptr, 38087);
  EXPECT_EQ(UndoName(), "");
}

TEST_F(AlignTest, ADimensionSelectedByAssociationIsCopiedInPlaceAndRecorded) {
  GraphicRecord* line = Poly({{0, 0}, {4, 0}});
  GraphicRecord* dim = Poly({{0, -2}, {0, 0}, {4, 0}});
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(dim, &it, 0, -1); v; v = GraphicVertexNext(dim, &it, 0, -1))
    if (VertexGetY(v) == 0) prVertexSetFlags(v, VertexGetFlags(v) | 0x40);
  ASSERT_NE(LinkNew(drawing_, line, dim), 0);
  Select({line});
  GraphicSetSelectedByAssoc(dim, 1);
  GraphicRecord* reference = Box(-10, 0, -9, 1);
  GraphicSetSelected(reference, 0);
  const std::string before = State();
  SelectionAlign(drawing_, reference, 38081);
  EXPECT_EQ(UndoName(), "Align Left");
  EXPECT_FALSE(Normal(line));
  EXPECT_FALSE(Normal(dim));
  const std::vector<GraphicRecord*> out = Children();
  ASSERT_EQ(out.size(), 3u);
  // The dimension's copy keeps its link to the moved line's copy.
  GraphicRecord* line_copy = out[0];
  GraphicRecord* dim_copy = out[1];
  EXPECT_EQ(BoxOf(line_copy), (Box2{-10, 0, -6, 0}));
  uintptr_t li = 0;
  EXPECT_NE(LinkGetFirst(drawing_, &li, line_copy, dim_copy), 0);
  // Its attach points moved with the line.
  const std::vector<Point> attach = Vertices(dim_copy);
  ASSERT_EQ(attach.size(), 3u);
  EXPECT_EQ(attach[1], (Point{-10, 0, 0}));
  EXPECT_EQ(attach[2], (Point{-6, 0, 0}));
  ExpectUndoRedo(before, State());
}

}  // namespace
}  // namespace cmdlib_test
