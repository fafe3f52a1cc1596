// Diameter and radial dimensions through the engine: regenerated when
// drawn, measured or copied; a copy and a scaled parametric copy; the
// leader end moved into the circle, a property change and a dragged text
// undone and redone; the drawing's sizes; and
// the picture of both kinds with arrows inside and outside, ticks, the
// text inside, above the line and on the left.
#include <functional>

#include "rad_fixture.h"

namespace dimtest {
namespace {

class RadEngineTest : public RadTest {
 protected:
  GraphicRecord* Circle5(Circle kind, Pt p) { return Dim(kind, {10, 10}, {15, 10}, p); }
  // A change as the undo engine records one: a copy keeping the id takes
  // the edit, the original is deleted.
  GraphicRecord* Change(GraphicRecord* from, const char* name, const std::function<void(GraphicRecord*)>& edit) {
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
  }
};

TEST_F(RadEngineTest, RegeneratedWhenMeasuredCopiedAndDrawn) {
  for (Circle kind : {kDia, kRad})
    for (int how = 0; how < 3; ++how) {
      SCOPED_TRACE(testing::Message() << kind << " " << how);
      GraphicRecord* g = Circle5(kind, {25, 10});
      ASSERT_TRUE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
      ASSERT_TRUE(Kids(g).empty());
      GraphicRecord* copy = nullptr;
      if (how == 0) {
        float box[6] = {};
        ExtentsGetBounds(GraphicGetExtentsSel(g, 0), box);
        EXPECT_GT(box[1], 25);  // out to the text beyond the leader end
      } else if (how == 1) {
        copy = GraphicCopyScaled(g, nullptr, 0, GRAPHIC_COPY_VERTICES, 1, 0);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(GraphicCount(copy, 0, 1), 5);
      } else {
        View v(drawing, 80, 60);
        DrawingRedraw(drawing, v.view, nullptr, 1);
      }
      EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
      ASSERT_EQ(Kids(g).size(), 5u);
      EXPECT_EQ(Text(Kids(g)[kText]), std::string(kind == kDia ? "\xD8" : "R") + Formatted(kind == kDia ? 10 : 5));
      if (copy) GraphicDispose(&copy);
      GraphicDispose(&g);
    }
}

TEST_F(RadEngineTest, ACopyAndAScaledCopy) {
  for (Circle kind : {kDia, kRad}) {
    SCOPED_TRACE(kind);
    GraphicRecord* g = Circle5(kind, {20, 14});
    Regen(g);
    GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
    ASSERT_NE(copy, nullptr);
    GraphicAdd(root, copy);
    GraphicSetDirty(copy, 1);
    Regen(copy);
    ExpectSame(Shape(g), Shape(copy));
    VertexRecord* two = VertexNewEx(2, 2, 2);
    Matrix* m = MatrixScaleEx(nullptr, two, nullptr);
    GraphicRecord* scaled = GraphicCopyEx(g, m, 0, GRAPHIC_COPY_VERTICES | GRAPHIC_COPY_PARAMETRIC);
    MatrixDispose(&m);
    VertexDispose(&two);
    ASSERT_NE(scaled, nullptr);
    GraphicAdd(root, scaled);
    GraphicGetExtentsSel(scaled, 0);
    EXPECT_EQ(Text(Kids(scaled)[kText]), Text(Kids(g)[kText]));  // the same value
    EXPECT_NEAR(TextGetH(Kids(scaled)[kText], nullptr), 2 * TextGetH(Kids(g)[kText], nullptr), 1e-9);
    // The whole picture twice the size about the origin.
    ExpectSame(Shape(g), Shape(scaled), 2);
  }
}

TEST_F(RadEngineTest, ATextMoveAndAPropertyChangeAreUndoneAndRedone) {
  GraphicRecord* g = Circle5(kRad, {25, 10});
  GraphicGetExtentsSel(g, 0);
  const auto first = Shape(g);
  EXPECT_EQ(Inside(g), 0);
  // The text moved into the circle: the arrow goes inside.
  GraphicRecord* moved = Change(g, "Move text", [&](GraphicRecord* c) {
    Move(c, 2, {12, 11});
  });
  EXPECT_EQ(Inside(moved), 1);
  const auto second = Shape(moved);
  GraphicRecord* bigger = Change(moved, "Arrows", [&](GraphicRecord* c) { Length(c, kAsz, 0.6); });
  const auto third = Shape(bigger);
  // The text handle dragged: the text stays where it was put.
  GraphicRecord* dragged = Change(bigger, "Drag text", [&](GraphicRecord* c) { Move(c, 4, {30, 25}); });
  const auto fourth = Shape(dragged);
  ExpectAt(Centre(Kids(dragged)[kText]), 30, 25);
  auto shown = [&] {
    GraphicRecord* visible = nullptr;
    for (GraphicRecord* x : {g, moved, bigger, dragged})
      if (prGraphicGetFlags(x) & GRAPHIC_NORMAL) visible = x;
    GraphicGetExtentsSel(visible, 0);
    return std::pair{visible, Shape(visible)};
  };
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  ExpectSame(shown().second, third);
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  ExpectSame(shown().second, second);
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  auto [back, shape] = shown();
  ExpectSame(shape, first);
  EXPECT_EQ(Inside(back), 0);
  ASSERT_EQ(UndoEngineRedo(drawing), 1);
  ExpectSame(shown().second, second);
  ASSERT_EQ(UndoEngineRedo(drawing), 1);
  ExpectSame(shown().second, third);
  ASSERT_EQ(UndoEngineRedo(drawing), 1);
  ExpectSame(shown().second, fourth);
  UndoEngineClear(drawing);
}

TEST_F(RadEngineTest, ANewDimensionTakesTheDrawingsSizes) {
  TableSetNumericVar(vars, 20683, 0.5);  // $DIMTXT
  TableSetNumericVar(vars, 20675, 0.4);  // $DIMASZ
  for (Circle kind : {kDia, kRad}) {
    GraphicRecord* g = NewDim(kind);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (const Pt& q : {Pt{0, 0}, Pt{3, 0}, Pt{6, 0}, Pt{6, 0}, Pt{6, 0}}) {
      VertexSet(v, q.x, q.y, 0);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    GraphicGetExtentsSel(g, 0);
    const std::vector<GraphicRecord*> k = Kids(g);
    ASSERT_EQ(k.size(), 5u);
    EXPECT_NEAR(TextGetH(k[kText], nullptr), 0.5, 1e-9);
    const std::vector<V> a = Vertices(k[kArrow2]);
    ASSERT_GE(a.size(), 2u);
    EXPECT_NEAR(std::hypot(a[0].x - a[1].x, a[0].y - a[1].y), 0.4, 1e-9);
  }
}

TEST_F(RadEngineTest, ThePictureOfTheKinds) {
  auto sized = [&](Circle kind, Pt c, Pt v1, Pt p) {
    GraphicRecord* g = Dim(kind, c, v1, p);
    Length(g, kTxt, 1.0);
    Length(g, kAsz, 0.7);
    Length(g, kGap, 0.25);
    return g;
  };
  auto circle = [&](Pt c, double r) {
    GraphicRecord* arc = GraphicNewEx(app, 0xFFFF, GRAPHIC_KIND_ARC, nullptr, 0);
    ArcSetXYR(arc, c.x, c.y, 0, r);
    GraphicAdd(root, arc);
  };
  // A diameter, its text outside on the right; a radial one with its arrow
  // inside and its text on the left.
  circle({7, 22}, 4);
  sized(kDia, {7, 22}, {11, 22}, {14, 27});
  sized(kRad, {7, 22}, {11, 22}, {5, 21});
  // Ticks on a diameter with the text inside ($DIMTIX) and the text above
  // a radial dimension's landing ($DIMTAD 1), leader to the left.
  circle({28, 21}, 5);
  GraphicRecord* t = sized(kDia, {28, 21}, {33, 21}, {35, 25});
  Flag(t, kTix, 1);
  Flag(t, kBlk1, 10);
  Flag(t, kBlk2, 10);
  Length(t, kDle, 0.5);
  GraphicRecord* above = sized(kRad, {28, 21}, {33, 21}, {19, 27});
  Flag(above, kTad, 1);
  Colour(above, kClrd, RGB(200, 0, 0));
  // A small circle: arrows outside and the centre mark, without $DIMTOFL;
  // and a radial dimension along its leader.
  circle({8, 7}, 1.5);
  GraphicRecord* small = sized(kRad, {8, 7}, {9.5, 7}, {13, 9});
  Flag(small, kTofl, 0);
  circle({28, 7}, 3);
  GraphicRecord* along = sized(kRad, {28, 7}, {31, 7}, {34, 3});
  Flag(along, kToh, 0);
  Flag(along, kTih, 0);
  Colour(along, kClrt, RGB(0, 0, 200));
  View view(drawing, 800, 600);
  DrawingRedraw(drawing, view.view, nullptr, 1);
  ExpectPicture(view.window, "radial_dimensions.png");
}

}  // namespace
}  // namespace dimtest
