// Linear dimensions through the engine: regenerated when drawn, measured
// or copied and when a measured point moves; copies and scaled parametric
// copies; a property change undone and redone; new dimensions taking the
// drawing's sizes; a dimension following the stretched line it measures;
// and the picture of the forms.
#include "lin_fixture.h"

namespace dimtest {
namespace {

using LinEngineTest = LinTest;

// The children's vertices and texts, for comparing two states.
std::vector<std::vector<V>> Shape(GraphicRecord* g) {
  // One vertex list per generated child, in child order. A text contributes only its vertices, so
  // tests that care about the wording compare the strings separately.
  std::vector<std::vector<V>> out;
  for (GraphicRecord* c : LinTest::Kids(g)) out.push_back(LinTest::Vertices(c));
  return out;
}
// The coordinates of a are multiplied by k before the comparison, while flags must match exactly
// and z is not looked at. The size assertions guard the indexing below; when one fails it leaves
// this helper only, and the calling test runs on.
void ExpectSameShape(const std::vector<std::vector<V>>& a, const std::vector<std::vector<V>>& b, double k = 1) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].size(), b[i].size()) << i;
    for (size_t j = 0; j < a[i].size(); ++j) {
      EXPECT_NEAR(a[i][j].x * k, b[i][j].x, 1e-6) << i << " " << j;
      EXPECT_NEAR(a[i][j].y * k, b[i][j].y, 1e-6) << i << " " << j;
      EXPECT_EQ(a[i][j].flags, b[i][j].flags) << i << " " << j;
    }
  }
}

// Each pass makes a fresh, dirty dimension without children, so the seven children found at the
// end can only come from the one path tried: an extents query (0), an exploding copy (1) or a
// redraw (2).
TEST_F(LinEngineTest, RegeneratedWhenMeasuredCopiedAndDrawn) {
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    GraphicRecord* g = Linear({2, 2}, {12, 2}, {7, 5});
    SetReal(g, kTxt, 1);
    ASSERT_TRUE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
    ASSERT_TRUE(Kids(g).empty());
    GraphicRecord* copy = nullptr;
    if (how == 0) {
      float box[6] = {};
      ExtentsGetBounds(GraphicGetExtentsSel(g, 0), box);
      // The line lies at y = 5 and the extension lines end 0.18 above it. The text, one unit high
      // and centred on the line, reaches about 5.5, which the wide tolerance takes in.
      EXPECT_NEAR(box[3], 5 + 0.18 + 0, 0.6);  // up to the extension lines' ends
    } else if (how == 1) {
      // An exploding copy takes the generated children.
      copy = GraphicCopyScaled(g, nullptr, 0, GRAPHIC_COPY_VERTICES, 1, 0);
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(GraphicCount(copy, 0, 1), 7);
    } else {
      View v(drawing, 80, 60);
      DrawingRedraw(drawing, v.view, nullptr, 1);
    }
    // The source itself must have been regenerated, also when only its copy was asked for.
    EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
    ASSERT_EQ(Kids(g).size(), 7u);
    EXPECT_EQ(Text(Kids(g)[6]), Formatted(10));
    // This copy was never added to the drawing, so the test releases it.
    if (copy) GraphicDispose(&copy);
    GraphicDispose(&g);
  }
}

TEST_F(LinEngineTest, MovingTheSecondPointRegeneratesIt) {
  GraphicRecord* g = Linear({0, 0}, {4, 0}, {2, 1});
  // The first query generates the children and leaves the dimension clean; without it neither the
  // dirty flag nor the reuse of the children below would prove anything.
  GraphicGetExtentsSel(g, 0);
  const std::vector<GraphicRecord*> before = Kids(g);
  // Vertex 2 is the second measured point, after the direction point and the first one. The
  // dimension is horizontal, so moving it to (9, 3) gives 9 and not the slanted distance of about
  // 9.49.
  VertexSet(GraphicVertexAt(g, 2), 9, 3, 0);
  EXPECT_TRUE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  float box[6] = {};
  ExtentsGetBounds(GraphicGetExtentsSel(g, 0), box);
  EXPECT_EQ(Kids(g), before);
  EXPECT_EQ(Text(before[6]), Formatted(9));
  EXPECT_NEAR(box[1], 9, 0.01);  // the second extension line at x = 9
  // The line point went onto the second extension line.
  EXPECT_NEAR(VertexGetX(GraphicVertexAt(g, 3)), 9, 1e-9);
}

TEST_F(LinEngineTest, ACopyKeepsItsBlockAndRegeneratesToTheSameChildren) {
  GraphicRecord* g = Linear({1, 1}, {6, 4}, {3, 6}, kAligned);
  // Unequal tolerances give two further texts, so there are nine children and the texts sit at 6,
  // 7 and 8.
  SetFlag(g, kTol, 1);
  SetReal(g, kTp, 0.2);
  SetReal(g, kTm, 0.1);
  SetFlag(g, kBlk1, 7);
  Regen(g);
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
  ASSERT_NE(copy, nullptr);
  GraphicAdd(root, copy);
  EXPECT_EQ(GraphicGetRegenMethod(copy), method[0]);
  ASSERT_EQ(DataChildren(copy).size(), 1u);
  EXPECT_EQ(BytesOf(DataChildren(copy)[0]), BytesOf(DataChildren(g)[0]));
  // Marking the copy dirty makes it rebuild from its own data child, so the comparison does not
  // merely look at copied children.
  GraphicSetDirty(copy, 1);
  Regen(copy);
  ExpectSameShape(Shape(g), Shape(copy));
  for (size_t i : {6u, 7u, 8u}) EXPECT_EQ(Text(Kids(copy)[i]), Text(Kids(g)[i]));
}

TEST_F(LinEngineTest, AScaledParametricCopyShowsTheSameValue) {
  GraphicRecord* g = Linear({1, 1}, {5, 1}, {3, 2});
  Regen(g);
  // Scaling by two moves the measured points to x = 2 and x = 10. They are then 8 apart, yet the
  // text must still read 4, at twice the height.
  VertexRecord* two = VertexNewEx(2, 2, 2);
  Matrix* m = MatrixScaleEx(nullptr, two, nullptr);
  GraphicRecord* copy = GraphicCopyEx(g, m, 0, GRAPHIC_COPY_VERTICES | GRAPHIC_COPY_PARAMETRIC);
  MatrixDispose(&m);
  VertexDispose(&two);
  ASSERT_NE(copy, nullptr);
  GraphicAdd(root, copy);
  EXPECT_EQ(GraphicGetRegenMethod(copy), method[0]);
  GraphicGetExtentsSel(copy, 0);
  const std::vector<GraphicRecord*> a = Kids(g), b = Kids(copy);
  ASSERT_EQ(b.size(), 7u);
  EXPECT_EQ(Text(b[6]), Text(a[6]));
  EXPECT_NEAR(TextGetH(b[6], nullptr), 2 * TextGetH(a[6], nullptr), 1e-9);
  EXPECT_EQ(Flag(copy, kArrowInside), Flag(g, kArrowInside));
  // Every child is the original's scaled by two.
  ExpectSameShape(Shape(g), Shape(copy), 2);
}

TEST_F(LinEngineTest, APropertyChangeIsUndoneAndRedone) {
  GraphicRecord* g = Linear({0, 0}, {4, 0}, {2, 1});
  GraphicGetExtentsSel(g, 0);
  const auto original = Shape(g);
  // A command changes a graphic by replacing it with a changed copy that
  // keeps its id.
  ASSERT_NE(UndoEngineStartRecord(drawing, "Arrows"), 0);
  GraphicRecord* changed = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES | GRAPHIC_COPY_KEEP_ID);
  ASSERT_NE(changed, nullptr);
  GraphicAdd(root, changed);
  SetFlag(changed, kBlk1, 10);
  SetFlag(changed, kBlk2, 11);
  UndoEngineAddGraphic(drawing, changed);
  // The original is only taken out of the normal state, not disposed, so both records stay
  // available for undo and redo to switch between.
  GraphicSetNormal(g, 0);
  UndoEngineAddGraphic(drawing, g);
  UndoEngineEndRecord(drawing);
  GraphicGetExtentsSel(changed, 0);
  const auto after = Shape(changed);
  ASSERT_EQ(after.size(), 7u);
  EXPECT_EQ(after[4].size(), 4u);   // the tick
  EXPECT_EQ(after[5].size(), 16u);  // the dot
  // Exactly one of the two records may be normal at a time. The extents query brings that one up
  // to date before its shape is taken.
  auto shown = [&] {
    GraphicRecord* visible = nullptr;
    int count = 0;
    for (GraphicRecord* x : {g, changed})
      if (prGraphicGetFlags(x) & GRAPHIC_NORMAL) visible = x, ++count;
    EXPECT_EQ(count, 1);
    GraphicGetExtentsSel(visible, 0);
    return Shape(visible);
  };
  ExpectSameShape(shown(), after);
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  ExpectSameShape(shown(), original);
  ASSERT_EQ(UndoEngineRedo(drawing), 1);
  ExpectSameShape(shown(), after);
  UndoEngineClear(drawing);
}

TEST_F(LinEngineTest, ANewDimensionTakesTheDrawingsSizes) {
  // The variables are set before the dimension is made. With the scale of 2 the text becomes 0.5 *
  // 2 = 1.0 high and the arrow 0.3 * 2 = 0.6 long.
  TableSetNumericVar(vars, 20683, 0.5);  // $DIMTXT
  TableSetNumericVar(vars, 20675, 0.3);  // $DIMASZ
  TableSetNumericVar(vars, 20674, 2);    // $DIMSCALE
  GraphicRecord* g = Linear({0, 0}, {10, 0}, {5, 2});
  GraphicGetExtentsSel(g, 0);
  const std::vector<GraphicRecord*> k = Kids(g);
  ASSERT_EQ(k.size(), 7u);
  EXPECT_NEAR(TextGetH(k[6], nullptr), 1.0, 1e-9);
  // The first arrowhead: its tail one scaled arrow size from its tip.
  const std::vector<V> a = Vertices(k[4]);
  EXPECT_NEAR(std::hypot(a[0].x - a[1].x, a[0].y - a[1].y), 0.6, 1e-9);
  EXPECT_EQ(Flag(g, kBlk1), 1);  // the drawing's arrow kind
}

TEST_F(LinEngineTest, ADimensionFollowsTheStretchedLineItMeasures) {
  VertexRecord* v = VertexNewEx(0, 0, 0);
  GraphicRecord* line = GraphicNewEx(app, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 0);
  for (Pt p : {Pt{0, 0}, Pt{10, 0}}) {
    VertexSet(v, p.x, p.y, 0);
    GraphicVertexAdd(line, v);
  }
  VertexDispose(&v);
  GraphicAdd(root, line);
  GraphicRecord* dim = Linear({0, 0}, {10, 0}, {5, -3});
  GraphicGetExtentsSel(dim, 0);  // marks its attach points
  LinkCollectAllSubjects(drawing, dim);
  ASSERT_NE(LinkGetFirst(drawing, nullptr, line, dim), 0);
  // The update may put another record in the dimension's place, so from here on it is looked up by
  // id and the old pointer is not used.
  const int32_t dim_id = GraphicGetID(dim);
  // The stretch: the line is replaced by a copy with its end moved.
  UndoEngineStartRecord(drawing, "Stretch");
  GraphicRecord* stretched = GraphicCopyEx(line, nullptr, 0, GRAPHIC_COPY_KEEP_ID | GRAPHIC_COPY_VERTICES);
  ASSERT_NE(stretched, nullptr);
  VertexSet(GraphicVertexAt(stretched, 1), 14, 0, 0);
  GraphicAdd(root, stretched);
  UndoEngineAddGraphic(drawing, stretched);
  GraphicSetNormal(line, 0);
  UndoEngineAddGraphic(drawing, line);
  // The associates are updated inside the open undo record, so that the single undo below takes
  // back the line and the dimension together.
  LinkUpdateAssociates(drawing, line, stretched, 0, root);
  UndoEngineEndRecord(drawing);
  GraphicRecord* now = DrawingGetGraphicFromID(drawing, dim_id);
  ASSERT_NE(now, nullptr);
  GraphicGetExtentsSel(now, 0);
  ASSERT_EQ(Kids(now).size(), 7u);
  EXPECT_EQ(Text(Kids(now)[6]), Formatted(14));
  EXPECT_NEAR(Vertices(Kids(now)[1])[0].x, 14, 1e-9);
  UndoEngineUndo(drawing);
  GraphicRecord* back = DrawingGetGraphicFromID(drawing, dim_id);
  GraphicGetExtentsSel(back, 0);
  EXPECT_EQ(Text(Kids(back)[6]), Formatted(10));
  UndoEngineClear(drawing);
}

TEST_F(LinEngineTest, ThePictureOfTheForms) {
  TableSetNumericVar(vars, 20683, 1.2);   // $DIMTXT
  TableSetNumericVar(vars, 20675, 0.8);   // $DIMASZ
  TableSetNumericVar(vars, 20676, 0.3);   // $DIMEXO
  TableSetNumericVar(vars, 20680, 0.6);   // $DIMEXE
  TableSetNumericVar(vars, 20731, 0.3);   // $DIMGAP
  GraphicRecord* h = Linear({2, 2}, {14, 2}, {8, 5});
  GraphicRecord* v = Linear({18, 2}, {18, 12}, {22, 7}, kVertical);
  // The line point is (-1.25, 1.56) from the second point, almost at right angles to the measured
  // direction (10, 8), so the line runs about 2 units away.
  GraphicRecord* a = Linear({2, 10}, {12, 18}, {10.75, 19.56}, kAligned);
  // Only 1.2 is measured, less than two arrows of 0.8, so this one shows the arrows outside.
  GraphicRecord* o = Linear({27, 3}, {28.2, 3}, {28, 6});
  GraphicRecord* t = Linear({26, 11}, {37, 11}, {30, 15});
  SetFlag(t, kTol, 1);
  SetReal(t, kTp, 0.2);
  SetReal(t, kTm, 0.1);
  SetReal(t, kTfac, 0.6);
  GraphicRecord* up = Linear({20, 23}, {36, 23}, {28, 26});
  SetFlag(up, kTad, 1);
  SetFlag(up, kBlk1, 10);
  SetFlag(up, kBlk2, 12);
  // The three pen colours go to different dimensions: line and arrows on the first, text on the
  // second, extension lines on the third.
  SetUint(h, kClrd, RGB(200, 0, 0));
  SetUint(v, kClrt, RGB(0, 0, 200));
  SetUint(a, kClre, RGB(0, 120, 0));
  (void)o;
  View view(drawing, 800, 600);
  DrawingRedraw(drawing, view.view, nullptr, 1);
  ExpectPicture(view.window, "linear_dimensions.png");
}

}  // namespace
}  // namespace dimtest
