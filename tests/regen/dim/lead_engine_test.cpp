// Leaders through the engine: regenerated when drawn, measured or copied;
// a copy and a scaled parametric copy; a property change and a text drag
// undone and redone; the drawing's sizes; and the picture of leaders to
// both sides, above and on the line, and with a dragged text.
#include "lin_fixture.h"

namespace dimtest {
namespace {

class LeadEngineTest : public LinTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since the next line already uses the variables table.
    LinTest::SetUp();
    TableSetNumericVar(vars, 20731, 0.09);
  }
  // Kind 5 is the leader, so the ids are built for that kind and not for the linear one that the
  // helpers take by default.
  void Flag5(GraphicRecord* g, int32_t number, uint16_t v) { GraphicSetProperty(g, Id(number, 5), VT_UI2, &v); }
  void Colour5(GraphicRecord* g, int32_t number, uint32_t v) { SetUint(g, number, v, 5); }
  // Copies the vertices of each child by value, so a shape taken earlier stays valid after a
  // regeneration has replaced the children.
  static std::vector<std::vector<V>> Shape(GraphicRecord* g) {
    std::vector<std::vector<V>> out;
    for (GraphicRecord* c : Kids(g)) out.push_back(Vertices(c));
    return out;
  }
  // Multiplies the first shape by k before comparing, so the unscaled shape goes first. The size
  // checks stop the helper before it could index past the end of the shorter shape.
  static void ExpectSame(const std::vector<std::vector<V>>& a, const std::vector<std::vector<V>>& b, double k = 1) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].size(), b[i].size()) << i;
      for (size_t j = 0; j < a[i].size(); ++j) {
        EXPECT_NEAR(a[i][j].x * k, b[i][j].x, 1e-6) << i << " " << j;
        EXPECT_NEAR(a[i][j].y * k, b[i][j].y, 1e-6) << i << " " << j;
      }
    }
  }
};

TEST_F(LeadEngineTest, RegeneratedWhenMeasuredCopiedAndDrawn) {
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    GraphicRecord* g = Leader({9, 9}, {{2, 2}, {6, 5}});
    // The mark is set by hand and RegenLead is not called, so the children checked below can only
    // come from the engine's own regeneration.
    GraphicSetDirty(g, 1);
    GraphicRecord* copy = nullptr;
    if (how == 0) {
      GraphicGetExtentsSel(g, 0);
    } else if (how == 1) {
      copy = GraphicCopyScaled(g, nullptr, 0, GRAPHIC_COPY_VERTICES, 1, 0);
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(GraphicCount(copy, 0, 1), 3);
    } else {
      View v(drawing, 80, 60);
      DrawingRedraw(drawing, v.view, nullptr, 1);
    }
    // Holds for the copying case too: the source itself is regenerated, not just its copy.
    EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
    ASSERT_EQ(Kids(g).size(), 3u);
    EXPECT_EQ(Text(Kids(g)[2]), "NOTE");
    if (copy) GraphicDispose(&copy);
    GraphicDispose(&g);
  }
}

TEST_F(LeadEngineTest, ACopyAndAScaledCopy) {
  GraphicRecord* g = Leader({1, 1}, {{1, 1}, {3, 2}, {5, 2}});
  RegenLead(g);
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
  ASSERT_NE(copy, nullptr);
  GraphicAdd(root, copy);
  // Marked dirty and regenerated, so the comparison is with newly made children and not with
  // copied ones.
  GraphicSetDirty(copy, 1);
  RegenLead(copy);
  ExpectSame(Shape(g), Shape(copy));
  VertexRecord* two = VertexNewEx(2, 2, 2);
  Matrix* m = MatrixScaleEx(nullptr, two, nullptr);
  GraphicRecord* scaled = GraphicCopyEx(g, m, 0, GRAPHIC_COPY_VERTICES | GRAPHIC_COPY_PARAMETRIC);
  // The matrix and vertex can go at once, before the scaled copy is regenerated below.
  MatrixDispose(&m);
  VertexDispose(&two);
  ASSERT_NE(scaled, nullptr);
  GraphicAdd(root, scaled);
  GraphicGetExtentsSel(scaled, 0);
  EXPECT_EQ(Text(Kids(scaled)[2]), "NOTE");
  EXPECT_NEAR(TextGetH(Kids(scaled)[2], nullptr), 2 * TextGetH(Kids(g)[2], nullptr), 1e-9);
  // With k = 2 a vertex at (3, 2) in the original must lie at (6, 4) in the scaled copy, up to
  // 1e-6.
  ExpectSame(Shape(g), Shape(scaled), 2);
}

TEST_F(LeadEngineTest, APropertyChangeAndATextDragAreUndoneAndRedone) {
  GraphicRecord* g = Leader({5, 2}, {{0, 0}, {3, 2}});
  GraphicGetExtentsSel(g, 0);
  const auto first = Shape(g);
  // One undoable edit: a copy with the same id is edited and recorded, then the old graphic is
  // hidden and recorded in the same step. Undo can thus swap the two back together. The new
  // graphic is measured last, so its shape is ready for the caller.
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
  GraphicRecord* above = change(g, "Above", [&](GraphicRecord* c) { Flag5(c, kTad, 1); });
  const auto second = Shape(above);
  // Vertex 0 carries the text position. Moving it to (8, 8) must put the text, which is the third
  // child, at x = 8.
  GraphicRecord* dragged = change(above, "Drag", [&](GraphicRecord* c) { VertexSet(GraphicVertexAt(c, 0), 8, 8, 0); });
  const auto third = Shape(dragged);
  EXPECT_NEAR(third[2][0].x, 8, 1e-9);
  // Each undo or redo should leave one of the three graphics with the normal flag. That one is
  // measured first, so that its children are up to date before the shape is taken.
  auto shown = [&] {
    GraphicRecord* visible = nullptr;
    for (GraphicRecord* x : {g, above, dragged})
      if (prGraphicGetFlags(x) & GRAPHIC_NORMAL) visible = x;
    GraphicGetExtentsSel(visible, 0);
    return Shape(visible);
  };
  // Two edits give the states first, second and third. Undoing twice walks back to first, redoing
  // twice returns to third.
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

TEST_F(LeadEngineTest, ANewLeaderTakesTheDrawingsSizes) {
  TableSetNumericVar(vars, 20683, 0.5);  // $DIMTXT
  TableSetNumericVar(vars, 20675, 0.4);  // $DIMASZ
  GraphicRecord* g = Leader({5, 2}, {{0, 0}, {3, 2}});
  GraphicGetExtentsSel(g, 0);
  EXPECT_NEAR(TextGetH(Kids(g)[2], nullptr), 0.5, 1e-9);
  // The last leader point is at x = 3 and the line comes from the left, so the landing runs on to
  // 3 + 0.4 = 3.4.
  EXPECT_NEAR(Vertices(Kids(g)[0])[2].x, 3.4, 1e-9);  // the landing, one arrow size long
}

TEST_F(LeadEngineTest, ThePictureOfLeaders) {
  TableSetNumericVar(vars, 20683, 1.2);  // $DIMTXT
  TableSetNumericVar(vars, 20675, 0.8);  // $DIMASZ
  TableSetNumericVar(vars, 20731, 0.3);  // $DIMGAP
  Leader({0, 0}, {{4, 4}, {10, 9}}, "RIGHT");
  // The mirror image of the leader above: it runs from x = 36 back to 30, so its text belongs on
  // the left.
  Leader({0, 0}, {{36, 4}, {30, 9}}, "LEFT");
  GraphicRecord* a = Leader({0, 0}, {{4, 16}, {10, 21}}, "ABOVE\r\nTWO LINES");
  Flag5(a, kTad, 1);
  GraphicRecord* b = Leader({0, 0}, {{36, 16}, {30, 21}}, "ABOVE LEFT");
  Flag5(b, kTad, 1);
  Flag5(b, kBlk1, 12);
  GraphicRecord* d = Leader({14, 27}, {{20, 12}, {22, 14}}, "DRAGGED");
  // Measuring regenerates the leader once before its text vertex is set, so the picture shows a
  // text moved after generation.
  GraphicGetExtentsSel(d, 0);
  VertexSet(GraphicVertexAt(d, 0), 14, 27, 0);
  GraphicRecord* t = Leader({0, 0}, {{18, 2}, {24, 5}}, "ALONG");
  // Both flags have to be cleared, because one left set would make the other read as set too.
  Flag5(t, kTih, 0);
  Flag5(t, kToh, 0);
  Colour5(t, kClrd, RGB(200, 0, 0));
  View view(drawing, 800, 600);
  DrawingRedraw(drawing, view.view, nullptr, 1);
  ExpectPicture(view.window, "leaders.png");
}

}  // namespace
}  // namespace dimtest
