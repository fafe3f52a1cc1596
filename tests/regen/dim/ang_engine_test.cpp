// Angular dimensions through the engine: regenerated when drawn, measured
// or copied; a copy and a scaled parametric copy; a property change and a
// text drag undone and redone; the drawing's sizes; and the picture of both
// forms with arrows inside and outside and a dragged text.
#include "ang_fixture.h"

namespace dimtest {
namespace {

class AngEngineTest : public AngTest {
 protected:
  // Builds a right angle at c with arms of length 2r along +x and +y. The last point lies on the
  // arc of radius r, since 0.6 and 0.8 are the sides of a unit right triangle: with the defaults
  // it is (13,14), 5 from (10,10).
  GraphicRecord* Right(double r = 5, Pt c = {10, 10}) {
    return ThreePoint(c, {c.x + 2 * r, c.y}, {c.x, c.y + 2 * r}, {c.x + r * 0.6, c.y + r * 0.8});
  }
};

TEST_F(AngEngineTest, RegeneratedWhenMeasuredCopiedAndDrawn) {
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    GraphicRecord* g = Right();
    // The new dimension is marked and has no children, so the seven found later must come from the
    // call under test.
    ASSERT_TRUE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
    ASSERT_TRUE(Kids(g).empty());
    GraphicRecord* copy = nullptr;
    if (how == 0) {
      GraphicGetExtentsSel(g, 0);
    } else if (how == 1) {
      // Copying has to regenerate the source first; the copy then holds the seven children without
      // a regeneration of its own.
      copy = GraphicCopyScaled(g, nullptr, 0, GRAPHIC_COPY_VERTICES, 1, 0);
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(GraphicCount(copy, 0, 1), 7);
    } else {
      View v(drawing, 80, 60);
      DrawingRedraw(drawing, v.view, nullptr, 1);
    }
    EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
    ASSERT_EQ(Kids(g).size(), 7u);
    // The text is the last child and ends in 0xB0, the degree sign in Latin-1.
    EXPECT_EQ(Text(Kids(g)[6]).back(), '\xB0');
    if (copy) GraphicDispose(&copy);
    GraphicDispose(&g);
  }
}

TEST_F(AngEngineTest, ACopyAndAScaledCopy) {
  GraphicRecord* g = Right();
  RegenAng(g);
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
  ASSERT_NE(copy, nullptr);
  GraphicAdd(root, copy);
  // Marking the copy forces it to be rebuilt from its own points and settings, so a value lost in
  // copying would show as a different shape.
  GraphicSetDirty(copy, 1);
  RegenAng(copy);
  ExpectSame(Shape(g), Shape(copy));
  // This vertex holds the scale factors for x, y and z, not a position.
  VertexRecord* two = VertexNewEx(2, 2, 2);
  Matrix* m = MatrixScaleEx(nullptr, two, nullptr);
  GraphicRecord* scaled = GraphicCopyEx(g, m, 0, GRAPHIC_COPY_VERTICES | GRAPHIC_COPY_PARAMETRIC);
  MatrixDispose(&m);
  VertexDispose(&two);
  ASSERT_NE(scaled, nullptr);
  GraphicAdd(root, scaled);
  GraphicGetExtentsSel(scaled, 0);
  EXPECT_EQ(Text(Kids(scaled)[6]), Text(Kids(g)[6]));  // the same angle
  // The measured angle does not change under uniform scaling, but lengths such as the text height
  // double.
  EXPECT_NEAR(TextGetH(Kids(scaled)[6], nullptr), 2 * TextGetH(Kids(g)[6], nullptr), 1e-9);
  const std::vector<V> a = Vertices(Kids(g)[4]), b = Vertices(Kids(scaled)[4]);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_NEAR(b[1].x, 2 * a[1].x, 1e-6);  // the start tip, scaled about the origin
  EXPECT_NEAR(b[1].y, 2 * a[1].y, 1e-6);
}

TEST_F(AngEngineTest, APropertyChangeAndATextDragAreUndoneAndRedone) {
  GraphicRecord* g = Right();
  GraphicGetExtentsSel(g, 0);
  const auto first = Shape(g);
  // Records an edit as a pair: a changed copy that keeps the id, and the former graphic with its
  // normal flag cleared. Both go into one undo record, so a single undo swaps them back. The
  // former graphic is hidden and not disposed of, because undo has to show it again.
  auto change = [&](GraphicRecord* from, const char* name, auto&& edit) {
    UndoEngineStartRecord(drawing, name);
    GraphicRecord* changed = GraphicCopyEx(from, nullptr, 0, GRAPHIC_COPY_VERTICES | GRAPHIC_COPY_KEEP_ID);
    GraphicAdd(root, changed);
    edit(changed);
    UndoEngineAddGraphic(drawing, changed);
    GraphicSetNormal(from, 0);
    UndoEngineAddGraphic(drawing, from);
    UndoEngineEndRecord(drawing);
    GraphicGetExtentsSel(changed, 0);
    return changed;
  };
  GraphicRecord* bigger = change(g, "Arrows", [&](GraphicRecord* c) { Real1(c, kAsz, 0.5); });
  const auto second = Shape(bigger);
  // Point 4 holds the text position; after regeneration the centre of the text must lie there.
  GraphicRecord* dragged =
      change(bigger, "Drag", [&](GraphicRecord* c) { VertexSet(GraphicVertexAt(c, 4), 30, 25, 0); });
  const auto third = Shape(dragged);
  const Pt c = Centre(Kids(dragged)[6]);
  EXPECT_NEAR(c.x, 30, 1e-6);
  EXPECT_NEAR(c.y, 25, 1e-6);
  // Finds which of the three graphics is shown after an undo or redo by its normal flag, and
  // measures it so that its shape is up to date.
  auto shown = [&] {
    GraphicRecord* visible = nullptr;
    for (GraphicRecord* x : {g, bigger, dragged})
      if (prGraphicGetFlags(x) & GRAPHIC_NORMAL) visible = x;
    GraphicGetExtentsSel(visible, 0);
    return Shape(visible);
  };
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  ExpectSame(shown(), second);
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  ExpectSame(shown(), first);
  ASSERT_EQ(UndoEngineRedo(drawing), 1);
  ExpectSame(shown(), second);
  ASSERT_EQ(UndoEngineRedo(drawing), 1);
  ExpectSame(shown(), third);
  UndoEngineClear(drawing);
}

TEST_F(AngEngineTest, ANewAngularDimensionTakesTheDrawingsSizes) {
  // The drawing's variables are set before the dimension is created, which then has to pick them
  // up.
  TableSetNumericVar(vars, 20683, 0.5);  // $DIMTXT
  TableSetNumericVar(vars, 20675, 0.4);  // $DIMASZ
  GraphicRecord* g = Right();
  GraphicGetExtentsSel(g, 0);
  const std::vector<GraphicRecord*> k = Kids(g);
  ASSERT_EQ(k.size(), 7u);
  EXPECT_NEAR(TextGetH(k[6], nullptr), 0.5, 1e-9);
  const std::vector<V> a = Vertices(k[4]);
  // The first two vertices of child 4 span the arrow's length, here the 0.4 set above.
  EXPECT_NEAR(std::hypot(a[0].x - a[1].x, a[0].y - a[1].y), 0.4, 1e-9);
}

TEST_F(AngEngineTest, ThePictureOfTheForms) {
  TableSetNumericVar(vars, 20683, 1.2);  // $DIMTXT
  TableSetNumericVar(vars, 20675, 0.8);  // $DIMASZ
  TableSetNumericVar(vars, 20731, 0.3);  // $DIMGAP
  // Three-point, arrows inside.
  ThreePoint({2, 2}, {16, 2}, {2, 14}, {9, 9});
  // Two-line, the lines drawn too.
  const Pt a{22, 2}, q1{38, 4}, b{24, 8}, q2{34, 14};
  // The two segments do not touch. Extended, they meet near (11.9, 0.74), which is the vertex of
  // the measured angle of about 24 degrees.
  GraphicRecord* t = TwoLine(a, q1, b, q2, {36, 9});
  for (auto [from, to] : {std::pair{a, q1}, std::pair{b, q2}}) {
    GraphicRecord* line = GraphicNewEx(app, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 0);
    // One vertex record serves for both ends of the line and is disposed of after the second has
    // been added.
    VertexRecord* v = VertexNewEx(from.x, from.y, 0);
    GraphicVertexAdd(line, v);
    VertexSet(v, to.x, to.y, 0);
    GraphicVertexAdd(line, v);
    VertexDispose(&v);
    GraphicAdd(root, line);
  }
  Flag1(t, kBlk1, 10);
  Real1(t, kDle, 0.5);
  Flag1(t, kBlk2, 12);
  // Arrows outside a small angle, its text dragged clear.
  const double s = 12 * M_PI / 180;
  // The arc point lies at radius 7 on the bisector of 12 degrees. The arc is about 7 * 0.209 =
  // 1.47 long, less than two arrows of 0.8, so they do not fit inside.
  GraphicRecord* o = ThreePoint({4, 18}, {4 + 9 * std::cos(s), 18 + 9 * std::sin(s)}, {13, 18},
                                {4 + 7 * std::cos(s / 2), 18 + 7 * std::sin(s / 2)});
  // Regenerated once before point 4 is moved, in the same order as the drag in the undo test.
  GraphicGetExtentsSel(o, 0);
  VertexSet(GraphicVertexAt(o, 4), 15, 26, 0);
  Colour1(o, kClrd, RGB(200, 0, 0));
  View view(drawing, 800, 600);
  // One redraw also regenerates the dimensions that were not measured before, so the picture shows
  // all three.
  DrawingRedraw(drawing, view.view, nullptr, 1);
  ExpectPicture(view.window, "angular_dimensions.png");
}

}  // namespace
}  // namespace dimtest
