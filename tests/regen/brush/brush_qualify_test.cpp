// Which graphics the brush kind hatches and what becomes of those it does
// not; the hatch child's kind and pen.
#include "brush_fixture.h"

namespace brushtest {
namespace {

using QualifyTest = BrushTest;

TEST_F(QualifyTest, GraphicsThatStopQualifyingLoseTheKindAndTheHatch) {
  const int16_t hatch = Style({{0, 0, 0, 0, 1}});
  const int16_t bitmap = BrushStyleNew(styles, "BITMAP", MODLX_BRUSHSTYLE_BITMAP);
  const int16_t stock = BrushStyleNew(styles, "STOCK", MODLX_BRUSHSTYLE_HATCH);
  const int16_t half = BrushStyleNew(styles, "HALF", 0x1);  // flag 0x1 without 0x2
  struct Case {
    const char* what;
    bool arc;
    int16_t style;
    bool open;  // the outline fails: the mark is cleared too
  } cases[] = {{"no brush", false, 0, false},  {"solid", false, 1, false},     {"bitmap style", false, bitmap, false},
               {"stock hatch", false, stock, false}, {"flag 0x1 alone", false, half, false},
               {"open polyline", false, hatch, true},
               {"partial arc", true, hatch, true},  {"arc, solid", true, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GraphicRecord* g = c.arc ? Ellipse(0, 0, 5, 5, 0, {hatch}) : Square(0, 0, 10, 10, {hatch});
    Regen(g);
    ASSERT_EQ(Generated(g), 1);
    Brush b{c.style};
    SetBrush(g, b);
    if (c.open && c.arc) ArcSetXYRRSERot(g, 0, 0, 0, 5, 5, 0, M_PI, 0);
    if (c.open && !c.arc) GraphicSetClosed(g, 0);
    GraphicSetDirty(g, 1);
    Regen(g);
    EXPECT_EQ(GraphicGetRegenMethod(g), 0);
    EXPECT_EQ(Generated(g), 0);
    // An arc's mark also stands for its geometry, which reading the arc
    // brings up to date: only a polyline keeps it.
    EXPECT_EQ((prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN) != 0, !c.open && !c.arc);
  }
}

TEST_F(QualifyTest, ArcHatchChildGivesWayToAVertexGraphic) {
  GraphicRecord* g = Square(0, 0, 10, 10, {Style({{0, 0, 0, 0, 1}})});
  GraphicRecord* arc = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_ARC, nullptr, 1);
  prGraphicSetFlags(arc, prGraphicGetFlags(arc) | GRAPHIC_GENERATED);
  GraphicAdd(g, arc);
  Regen(g);
  ASSERT_EQ(Generated(g), 1);
  EXPECT_EQ(GraphicGetKind(Child(g)), GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(Segments(Child(g)).size(), 9u);
}

TEST_F(QualifyTest, ChildIsReusedAndDrawnContinuousInTheBrushColour) {
  const int16_t s = Style({{0, 0, 0, 0, 1, {1, -1}}});
  TableRecord* pens = DrawingGetTable(drawing, "_LineStyles_");
  const int16_t continuous = LineStyleGetID(pens, "CONTINUOUS");
  ASSERT_GT(continuous, 0);
  Brush red{s};
  red.colour = RGB(200, 0, 0);
  GraphicRecord* g = Square(0, 0, 10, 10, red);
  Regen(g);
  GraphicRecord* h = Child(g);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GraphicGetPenStyle(h), continuous);
  EXPECT_EQ(GraphicGetPenColor(h), RGB(200, 0, 0));
  EXPECT_EQ(GraphicGetRegenMethod(h), 0);
  EXPECT_EQ(GraphicGetBrushStyle(h), 0);
  for (const HV& v : Vertices(h)) (void)v;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(h, &it, 0, 0); v; v = GraphicVertexNext(h, &it, 0, 0))
    EXPECT_EQ(VertexGetFlags(v) & 0xF0, 0u);
  // By pen: the child takes the graphic's pen colour.  The child is kept.
  SetBrush(g, {s});
  GraphicSetPenColor(g, RGB(0, 0, 150));
  GraphicSetDirty(g, 1);
  Regen(g);
  EXPECT_EQ(Child(g), h);
  EXPECT_EQ(Generated(g), 1);
  EXPECT_EQ(GraphicGetPenColor(h), RGB(0, 0, 150));
  EXPECT_EQ(Segments(h).size(), 9u * 5);
}

TEST_F(QualifyTest, ChildOfFewerThanTwoVerticesIsDisposed) {
  const int16_t fine = Style({{0, 0, 0, 0, 1}}, "FINE");
  const int16_t wide = Style({{0, 0, 0, 0, 100}}, "WIDE");
  GraphicRecord* g = Square(0, 0, 10, 10, {fine});
  Regen(g);
  ASSERT_EQ(Generated(g), 1);
  SetBrush(g, {wide});
  GraphicSetDirty(g, 1);
  Regen(g);
  EXPECT_EQ(Generated(g), 0);
  EXPECT_EQ(GraphicGetRegenMethod(g), kind);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
}

}  // namespace
}  // namespace brushtest
