// Datum dimensions through the engine: a plain copy regenerating to the
// same children, a property change and a moved text end undone and redone,
// and a new datum dimension taking the drawing's sizes.
#include "ang_fixture.h"

namespace dimtest {
namespace {

class DatumEngineTest : public AngTest {
 protected:
  GraphicRecord* Datum(Pt o, Pt p1, Pt p2) {
    GraphicRecord* g = NewDim(4);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (const Pt& p : {o, p1, p2}) {
      VertexSet(v, p.x, p.y, p.z);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    return g;
  }
  void RegenDatum(GraphicRecord* g) { RegenMethodRegen(app, method[4], g); }
};

TEST_F(DatumEngineTest, APlainCopyRegeneratesToTheSameChildren) {
  GraphicRecord* g = Datum({0, 0}, {3, 2}, {5, 2.5});
  RegenDatum(g);
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
  ASSERT_NE(copy, nullptr);
  GraphicAdd(root, copy);
  GraphicSetDirty(copy, 1);
  RegenDatum(copy);
  ASSERT_EQ(Kids(copy).size(), 3u);
  ExpectSame(Shape(g), Shape(copy));
  EXPECT_EQ(Text(Kids(copy)[2]), Text(Kids(g)[2]));
}

TEST_F(DatumEngineTest, APropertyChangeAndAMovedTextAreUndoneAndRedone) {
  GraphicRecord* g = Datum({0, 0}, {3, 2}, {5, 2.5});
  GraphicGetExtentsSel(g, 0);
  const auto first = Shape(g);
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
  GraphicRecord* above = change(g, "Above", [&](GraphicRecord* c) {
    uint16_t one = 1;
    GraphicSetProperty(c, Id(kTad, 4), VT_UI2, &one);
  });
  const auto second = Shape(above);
  EXPECT_GT(std::fabs(second[2][0].y - first[2][0].y), 0.01);  // the text above the line
  GraphicRecord* moved = change(above, "Move", [&](GraphicRecord* c) { VertexSet(GraphicVertexAt(c, 2), 8, 6, 0); });
  const auto third = Shape(moved);
  EXPECT_GE(third[0][3].x, 8);  // the leader runs on to the text at (8, 6)
  auto shown = [&] {
    GraphicRecord* visible = nullptr;
    for (GraphicRecord* x : {g, above, moved})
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

TEST_F(DatumEngineTest, ANewDatumDimensionTakesTheDrawingsSizes) {
  TableSetNumericVar(vars, 20683, 0.5);  // $DIMTXT
  TableSetNumericVar(vars, 20675, 0.4);  // $DIMASZ
  GraphicRecord* g = Datum({0, 0}, {3, 2}, {5, 2.5});
  GraphicGetExtentsSel(g, 0);
  const std::vector<GraphicRecord*> k = Kids(g);
  ASSERT_EQ(k.size(), 3u);
  EXPECT_NEAR(TextGetH(k[2], nullptr), 0.5, 1e-9);
  EXPECT_NEAR(Vertices(k[0])[0].x, 3.4, 1e-9);  // the leader starts one arrow size from the tip
}

}  // namespace
}  // namespace dimtest
