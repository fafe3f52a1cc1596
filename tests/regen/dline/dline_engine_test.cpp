// Double lines through the engine: regenerated when drawn, measured or
// copied (exploded); copies keeping the block, cut lines and gaps; a uniformly scaled
// copy scaling the width; a width change undone and redone; a new gap
// giving the kind; and the picture of a set of double lines.
#include <cstdlib>

#include "dline_fixture.h"
#include "gdi/headless.h"
#include "support/picture.h"

namespace dltest {
namespace {

// The third factor stays 1, so only x and y grow, and the origin stays where it is: with f = 2 the
// point (10, 0) lands on (20, 0). The vertex only carries the factors and is disposed here; the
// matrix belongs to the caller, who must dispose it.
Matrix* Scale(double f) {
  VertexRecord* v = VertexNewEx(f, f, 1);
  Matrix* m = MatrixScaleEx(nullptr, v, nullptr);
  VertexDispose(&v);
  return m;
}

using qvtest::View;

// Each pass makes a new band and lets one engine path set off the regeneration: asking for
// extents, copying, or redrawing. Regen is deliberately not called, since that would hide an
// engine path that forgets to regenerate.
TEST_F(DlineTest, RegeneratedWhenMeasuredCopiedAndDrawn) {
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    GraphicRecord* g = NewDline({{0, 0}, {10, 0}});
    SetReal(g, 1, 2);
    // Without a dirty flag and a missing outline at the start, the checks at the end of the pass
    // would prove nothing.
    ASSERT_TRUE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
    ASSERT_EQ(Outline(g), nullptr);
    GraphicRecord* copy = nullptr;
    if (how == 0) {
      float box[6] = {};
      ExtentsGetBounds(GraphicGetExtentsSel(g, 0), box);
      // The width of 2 is centred on a path at y = 0, which puts the edges at -1 and 1.
      EXPECT_FLOAT_EQ(box[2], -1);  // the band's extents
      EXPECT_FLOAT_EQ(box[3], 1);
    } else if (how == 1) {
      // An exploding copy takes the generated outline.
      copy = GraphicCopyScaled(g, nullptr, 0, GRAPHIC_COPY_VERTICES, 1, 0);
      ASSERT_NE(copy, nullptr);
      ASSERT_EQ(GraphicCount(copy, 0, 1), 1);
      uintptr_t it = 0;
      // Four corners, with the first repeated to close the outline.
      EXPECT_EQ(Vertices(GraphicFirst(copy, &it, 0, 1)).size(), 5u);
    } else {
      View v(drawing, 80, 60);
      DrawingRedraw(drawing, v.view, nullptr, 1);
    }
    // Checked on the source graphic for every path, so the copying pass must also leave the source
    // itself regenerated.
    EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
    EXPECT_TRUE(SamePoints(OutlineOf(g), {{0, 1}, {10, 1}, {10, -1}, {0, -1}, {0, 1}}));
    // This copy was never added to root, so it is disposed here; on the other passes it is null.
    if (copy) GraphicDispose(&copy);
    GraphicDispose(&g);
  }
}

TEST_F(DlineTest, ACopyKeepsItsBlockCutLinesAndGaps) {
  GraphicRecord* g = NewDline({{0, 0}, {10, 0}});
  SetReal(g, 1, 2);
  SetUint(g, 2, 1);
  CutLine(g, false, {8, -5}, {10, 5});
  // With alignment 1 the band lies to the left of the path, from y = 0 to y = 2, so these points
  // sit on its outer edge.
  Gap(g, {{2, 2}, {3, 2}, {4, 2}});
  Regen(g);
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
  ASSERT_NE(copy, nullptr);
  GraphicAdd(root, copy);
  ASSERT_EQ(DataChildren(copy).size(), 1u);
  // Compared before the copy is regenerated, so the bytes come from the copying alone.
  EXPECT_EQ(BytesOf(DataChildren(copy)[0]), BytesOf(DataChildren(g)[0]));
  EXPECT_EQ(CutLineOf(copy, false).size(), 2u);
  ASSERT_NE(Child(copy, "Gap"), nullptr);
  Regen(copy);
  EXPECT_TRUE(SamePoints(OutlineOf(copy), [&] {
    std::vector<P> p;
    for (const V& v : OutlineOf(g)) p.push_back({v.x, v.y});
    return p;
  }()));
  // Equal points do not show that the gap survived; the pen pattern tells which segments are
  // drawn.
  EXPECT_EQ(PenPattern(OutlineOf(copy)), PenPattern(OutlineOf(g)));
}

TEST_F(DlineTest, AUniformlyScaledCopyScalesTheWidth) {
  GraphicRecord* g = Band({{0, 0}, {10, 0}}, 0.5);
  Matrix* m = Scale(2);
  GraphicRecord* copy = GraphicCopyEx(g, m, 0, GRAPHIC_COPY_PARAMETRIC | GRAPHIC_COPY_VERTICES);
  MatrixDispose(&m);
  ASSERT_NE(copy, nullptr);
  GraphicAdd(root, copy);
  EXPECT_EQ(GraphicGetRegenMethod(copy), method);
  // Both values are already in place before the copy regenerates: the factor 2 in field 7, and the
  // width 0.5 * 2 = 1 in field 1. The source keeps 0.5.
  EXPECT_DOUBLE_EQ(Real(copy, 7), 2);
  EXPECT_DOUBLE_EQ(Real(copy, 1), 1.0);
  EXPECT_DOUBLE_EQ(Real(g, 1), 0.5);
  Regen(copy);
  EXPECT_TRUE(SamePoints(OutlineOf(copy), {{0, 0.5}, {20, 0.5}, {20, -0.5}, {0, -0.5}, {0, 0.5}}));
}

TEST_F(DlineTest, AWidthChangeIsUndoneAndRedone) {
  GraphicRecord* g = Band({{0, 0}, {10, 0}}, 2);
  // A command changes a graphic by replacing it with a changed copy.
  ASSERT_NE(UndoEngineStartRecord(drawing, "Width"), 0);
  GraphicRecord* changed = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
  ASSERT_NE(changed, nullptr);
  GraphicAdd(root, changed);
  SetReal(changed, 1, 4);
  UndoEngineAddGraphic(drawing, changed);
  // The original is hidden, not disposed, so that undo can show it again; both graphics go into
  // the same record and swap together.
  GraphicSetNormal(g, 0);
  UndoEngineAddGraphic(drawing, g);
  UndoEngineEndRecord(drawing);
  // Exactly one of the two graphics may be visible at any step. Its width is returned after
  // checking that its outline really follows, for instance a first vertex at y = 2 for width 4.
  auto visible_width = [&] {
    double w = 0;
    int shown = 0;
    for (GraphicRecord* x : {g, changed})
      if (prGraphicGetFlags(x) & GRAPHIC_NORMAL) {
        ++shown;
        w = Real(x, 1);
        GraphicGetExtentsSel(x, 0);  // regenerates
        EXPECT_NEAR(OutlineOf(x)[0].y, w / 2, 1e-12);
      }
    EXPECT_EQ(shown, 1);
    return w;
  };
  EXPECT_DOUBLE_EQ(visible_width(), 4);
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  EXPECT_DOUBLE_EQ(visible_width(), 2);
  ASSERT_EQ(UndoEngineRedo(drawing), 1);
  EXPECT_DOUBLE_EQ(visible_width(), 4);
  UndoEngineClear(drawing);
}

TEST_F(DlineTest, ANewGapGivesTheDoubleLineKindAndIsSeenByItsRegeneration) {
  // Starts as a plain vertex graphic with no double line data set by the test.
  GraphicRecord* g = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  AddPoints(g, {{0, 0}, {10, 0}});
  GraphicAdd(root, g);
  GraphicSetDirty(g, 0);
  GraphicRecord* gap = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
  // The lower edge is at -0.25 / 2 = -0.125, and the outline runs back along it from right to
  // left, hence the falling x.
  AddPoints(gap, {{6, -0.125}, {5, -0.125}, {4, -0.125}});  // in the outline's order
  ASSERT_EQ(DoubleLineSetGap(g, gap), 1);
  EXPECT_EQ(GraphicGetRegenMethod(g), method);
  EXPECT_TRUE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  // The engine regenerates it with the drawing's width of 0.25.
  GraphicGetExtentsSel(g, 0);
  const std::vector<V> v = OutlineOf(g);
  EXPECT_TRUE(SamePoints(v, {{0, 0.125}, {10, 0.125}, {10, -0.125}, {6, -0.125}, {4, -0.125}, {0, -0.125}, {0, 0.125}}));
  // One letter per vertex, telling how the pen reaches it: down along the top to (10, 0.125), up
  // over the open end, down to (6, -0.125), up across the gap to (4, -0.125), down to (0, -0.125),
  // and up over the other open end.
  EXPECT_EQ(PenPattern(v), "udududu");  // the drawing's caps are off
}

TEST_F(DlineTest, ThePictureOfASetOfDoubleLines) {
  struct Line {
    std::vector<P> path;
    double width;
    int alignment;
    bool caps;
    int32_t colour;
  };
  const Line lines[] = {
      {{{2, 26}, {12, 26}}, 1, 0, true, RGB(0, 0, 0)},                        // straight
      {{{2, 22}, {12, 22}}, 1, 1, true, RGB(200, 0, 0)},                      // left of the path
      {{{2, 18}, {12, 18}}, 1, 2, true, RGB(0, 0, 200)},                      // right of the path
      {{{2, 14}, {12, 14}}, 1, 0, false, RGB(0, 120, 0)},                     // caps off
      {{{16, 16}, {22, 28}, {28, 16}, {36, 24}}, 1.5, 0, true, RGB(0, 0, 0)}, // cornered
      {{{16, 10}, {26, 10}, {18, 10.1}}, 1, 0, true, RGB(160, 0, 160)},       // reversed
      {{{2, 2}, {12, 2}, {12, 10}, {2, 10}, {2, 2}}, 1, 0, true, RGB(0, 0, 0)},   // closed, centred
      {{{30, 2}, {38, 2}, {38, 8}, {30, 8}, {30, 2}}, 1, 1, true, RGB(200, 0, 0)}, // closed, one side
  };
  std::vector<GraphicRecord*> made;
  for (const Line& l : lines) {
    GraphicRecord* g = NewDline(l.path);
    SetReal(g, 1, l.width);
    SetUint(g, 2, static_cast<uint32_t>(l.alignment));
    SetUint(g, 3, l.caps ? 1 : 0);
    SetUint(g, 4, l.caps ? 1 : 0);
    GraphicSetPenColor(g, l.colour);
    made.push_back(g);
  }
  // Slanted ends.
  GraphicRecord* slanted = made[0];
  // The first line is centred and straight, so slants of opposite sign show at its two ends.
  SetReal(slanted, 5, 0.5);
  SetReal(slanted, 6, -0.5);
  // A cut end against a wall and a gap.
  GraphicRecord* wall = NewDline({{16, 2}, {28, 2}, {28, 7}});
  SetReal(wall, 1, 1.2);
  SetUint(wall, 3, 1);
  SetUint(wall, 4, 1);
  // This line crosses the last leg of the wall, x = 28, at y = 6, short of the path's end at y =
  // 7.
  CutLine(wall, false, {26, 5}, {30, 7});
  Regen(wall);
  // On the upper edge of the first leg: y = 2 plus half the width of 1.2.
  Gap(wall, {{19, 2.6}, {20, 2.6}, {21, 2.6}});
  View v(drawing, 400, 300);
  // The redraw regenerates the lines that were only given their settings above; the wall alone was
  // regenerated by hand.
  DrawingRedraw(drawing, v.view, nullptr, 1);
  qvtest::ExpectWindowPicture(v.window, qvtest::ReferencePicture("double_lines.png"));
}

}  // namespace
}  // namespace dltest
