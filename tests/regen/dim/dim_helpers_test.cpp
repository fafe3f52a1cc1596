// The geometry the dimension kinds share, operation by operation: the
// arrowheads of every kind, the vertex runs and marks, extension lines,
// the text block (size, placement, box, hits, hiding and cutting) and the
// formatting of measured values.
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dim_helpers.h"
#include "lin_fixture.h"
#include "support/test_env.h"

namespace dimtest {
namespace {

using namespace qv::rulegen;

// Each test draws small graphics with known coordinates, applies one shared helper or a
// DimTextBlock to them, and compares vertices, flags, brush and text with values worked out by
// hand. HelperTest supplies the graphics, and the drawing's defaults table supplies the units and
// precision that the number helpers read. Changes to that table stay in force until the end of a
// test, so the order of statements matters in the rounding and padding tests. Expected positions
// often depend on the measured width of a text, so they are computed from TextGetW and not written
// as constants.
constexpr double kEps = 1e-9;

class HelperTest : public LinTest {
 protected:
  GraphicRecord* Graphic(int32_t kind = GRAPHIC_KIND_VERTEX) {
    GraphicRecord* g = GraphicNewEx(app, 0xFFFF, kind, nullptr, 0);
    GraphicAdd(root, g);
    return g;
  }
  // One scratch vertex is refilled for each point and disposed of at the end, so the graphic has
  // to keep its own copy of each. The new vertices come out with the pen down.
  GraphicRecord* Line(const std::vector<Pt>& pts, GraphicRecord* parent = nullptr) {
    GraphicRecord* g = GraphicNewEx(app, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (const Pt& p : pts) {
      VertexSet(v, p.x, p.y, p.z);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    GraphicAdd(parent ? parent : root, g);
    return g;
  }
  // A text graphic of the given height, laid out at the origin.
  GraphicRecord* TextOf(const char* s, double height, int16_t justification = 0) {
    GraphicRecord* t = GraphicNewEx(app, 0xFFFF, GRAPHIC_KIND_TEXT, nullptr, 1);
    GraphicAdd(root, t);
    VertexRecord* at = VertexNewEx(0, 0, 0);
    TextSetVWHAEx(t, at, 0, height, 0, s, justification);
    VertexDispose(&at);
    TextUpdate(t);
    return t;
  }
  static DimPoint P(double x, double y) { return {x, y, 0}; }
};

void ExpectAt(const V& v, double x, double y, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-9) << what;
  EXPECT_NEAR(v.y, y, 1e-9) << what;
}

// One row of the arrow table: the kind's vertices from (0, 0) to the tip
// (1, 0) at size 0.5 with tick extension 0.05.
struct ArrowVertex {
  double x, y;
  // `down` is the pen state on the way to this vertex; `handle` is the flag bit 0x40.
  bool down, handle;
};
struct ArrowRow {
  int32_t kind;
  std::vector<ArrowVertex> vertices;
  bool filled;
  double ax, ay;  // attach point
};

std::vector<ArrowRow> ArrowTable() {
  // For size 0.5 these are the half widths of the two slim heads, 0.065 and about 0.0833, and the
  // x and y reach of half a tick, about 0.3536. Each half of the tick is then 0.5 long.
  const double w15 = 0.13 * 0.5, w30 = 0.5 / 6, r = 0.5 * std::sqrt(0.5);
  // The path runs from the attach point to the tip, back to the upper and lower corners and to the
  // tip again. v1 draws the shaft through the head and v3 the base: shaft only is an open head,
  // base only a filled one, both an outlined one.
  auto head = [](double w, bool v1, bool v3) {
    return std::vector<ArrowVertex>{{0.5, 0, false, false}, {1, 0, v1, true}, {0.5, w, true, true},
                                    {0.5, -w, v3, true},    {1, 0, true, true}};
  };
  // This head is half a size long and a quarter of a size wide on each side, so the angle at the
  // tip is a right angle. v2 and v4 draw the shaft inside the head and the base; the piece from
  // 0.5 to 0.75 is drawn either way.
  auto wide = [](bool v2, bool v4) {
    return std::vector<ArrowVertex>{{0.5, 0, false, false},  {0.75, 0, true, false},   {1, 0, v2, true},
                                    {0.75, 0.25, true, true}, {0.75, -0.25, v4, true}, {1, 0, true, true}};
  };
  // The tick of kind 10 ends in a pen-up point, the tip moved on by the extension: 1 + 0.05 =
  // 1.05. That point is also its attach point, while the heads attach one size behind the tip.
  std::vector<ArrowRow> rows = {
      {0, {{1, 0, false, false}}, false, 1, 0},
      {1, head(w15, false, true), true, 0.5, 0},
      {2, head(w15, true, false), false, 0.5, 0},
      {3, head(w15, true, true), false, 0.5, 0},
      {4, head(w30, false, true), true, 0.5, 0},
      {5, head(w30, true, false), false, 0.5, 0},
      {6, head(w30, true, true), false, 0.5, 0},
      {7, wide(false, true), true, 0.5, 0},
      {8, wide(true, false), false, 0.5, 0},
      {9, wide(true, true), false, 0.5, 0},
      {10, {{1 + r, r, false, true}, {1, 0, true, true}, {1 - r, -r, true, true}, {1.05, 0, false, false}}, false,
       1.05, 0},
  };
  // The two dots differ in the fill alone. The circle has radius 0.25 round the tip and begins at
  // (0.75, 0), where the shaft ends.
  for (int32_t kind : {11, 12}) {
    ArrowRow dot{kind, {{0.5, 0, false, false}, {0.75, 0, true, false}}, kind == 12, 0.5, 0};
    // Twelve steps of 30 degrees: k = 1 gives about (0.7835, -0.125), and k = 12 is back at (0.75,
    // 0). That point is then repeated before the pen-up return to the attach point, which makes 16
    // vertices in all.
    for (int k = 1; k <= 12; ++k)
      dot.vertices.push_back({1 - 0.25 * std::cos(k * M_PI / 6), -0.25 * std::sin(k * M_PI / 6), true, false});
    dot.vertices.push_back({0.75, 0, true, false});
    dot.vertices.push_back({0.5, 0, false, false});
    rows.push_back(dot);
  }
  return rows;
}

TEST_F(HelperTest, ArrowheadsOfEveryKind) {
  for (const ArrowRow& row : ArrowTable()) {
    SCOPED_TRACE(row.kind);
    // The graphic starts with two foreign vertices and a brush style that is neither 0 nor 1, so
    // leftovers of the old state would fail the checks below.
    GraphicRecord* a = Line({{7, 7}, {8, 8}});
    GraphicSetBrushStyle(a, 3);
    const DimPoint k = DimDrawArrow(a, P(0, 0), P(1, 0), 0.5, row.kind, 0.05, false);
    EXPECT_NEAR(k.x, row.ax, kEps);
    EXPECT_NEAR(k.y, row.ay, kEps);
    const std::vector<V> vs = Vertices(a);
    ASSERT_EQ(vs.size(), row.vertices.size());
    for (size_t i = 0; i < vs.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectAt(vs[i], row.vertices[i].x, row.vertices[i].y, "vertex");
      EXPECT_EQ(vs[i].down(), row.vertices[i].down);
      EXPECT_EQ((vs[i].flags & 0x40) != 0, row.vertices[i].handle);
      EXPECT_EQ(vs[i].flags & 0xB0, 0x30u);  // 0x10 and 0x20 set, 0x80 clear
    }
    if (row.kind == 0) continue;  // a lone point keeps its brush
    // A filled head gets a brush and is closed; the others end with neither, even though style 3
    // was set before.
    EXPECT_EQ(GraphicGetBrushStyle(a), row.filled ? 1 : 0);
    EXPECT_EQ(GraphicGetClosed(a), row.filled ? 1 : 0);
    if (row.filled) {
      EXPECT_EQ(GraphicGetBrushColor(a), -5);
    }
  }
}

TEST_F(HelperTest, AnArrowOfAKindAboveTwelveLeavesTheGraphic) {
  GraphicRecord* a = Line({{7, 7}, {8, 8}, {9, 7}});
  const DimPoint k = DimDrawArrow(a, P(0, 0), P(1, 0), 0.5, 13, 0, false);
  // The tip is still returned, so a caller can go on with it although nothing was drawn.
  EXPECT_EQ(k.x, 1);
  EXPECT_EQ(k.y, 0);
  const std::vector<V> vs = Vertices(a);
  ASSERT_EQ(vs.size(), 3u);
  ExpectAt(vs[2], 9, 7, "untouched");
}

TEST_F(HelperTest, ArrowsCollapseOnAZeroLineAndOnShortLinesWhenAsked) {
  GraphicRecord* a = Line({});
  // Zero length: one vertex at the tip.
  DimPoint k = DimDrawArrow(a, P(2, 3), P(2, 3), 0.5, 1, 0, false);
  ASSERT_EQ(Vertices(a).size(), 1u);
  EXPECT_EQ(k.x, 2);
  // Short: only with the flag, below 1.5 sizes.
  DimDrawArrow(a, P(0, 0), P(1, 0), 0.7, 1, 0, false);
  EXPECT_EQ(Vertices(a).size(), 5u);
  // 1.5 times 0.7 is 1.05, more than the line's length of 1, so the head shrinks to its tip.
  // Without the flag the same sizes gave all five vertices.
  k = DimDrawArrow(a, P(0, 0), P(1, 0), 0.7, 1, 0, true);
  ASSERT_EQ(Vertices(a).size(), 1u);
  EXPECT_EQ(k.x, 1);
  // 1.5 times 0.6 is 0.9, which fits into the length of 1, so the flag has no effect. The graphic
  // also grows back from one vertex to five.
  DimDrawArrow(a, P(0, 0), P(1, 0), 0.6, 1, 0, true);
  EXPECT_EQ(Vertices(a).size(), 5u);
}

// The examples of the helpers' own behaviour.
TEST_F(HelperTest, AClosed30ArrowAndATick) {
  GraphicRecord* a = Line({});
  DimPoint k = DimDrawArrow(a, P(0, 0), P(1, 0), 0.18, 6, 0, false);
  std::vector<V> vs = Vertices(a);
  ASSERT_EQ(vs.size(), 5u);
  // The head starts at 1 - 0.18 = 0.82 and its half width is a sixth of the size, 0.18 / 6 = 0.03.
  const double want[5][2] = {{0.82, 0}, {1, 0}, {0.82, 0.03}, {0.82, -0.03}, {1, 0}};
  for (int i = 0; i < 5; ++i) {
    ExpectAt(vs[i], want[i][0], want[i][1], "closed 30");
    EXPECT_EQ(vs[i].down(), i > 0);
  }
  EXPECT_NEAR(k.x, 0.82, kEps);
  k = DimDrawArrow(a, P(0, 0), P(1, 0), 0.1, 10, 0.05, false);
  vs = Vertices(a);
  ASSERT_EQ(vs.size(), 4u);
  // The tick reaches 0.1 times the root of one half, about 0.0707, to each side of the tip. The
  // wanted values are rounded to four places, hence the wider tolerance.
  EXPECT_NEAR(vs[0].x, 1.0707, 1e-4);
  EXPECT_NEAR(vs[0].y, 0.0707, 1e-4);
  EXPECT_NEAR(vs[2].x, 0.9293, 1e-4);
  EXPECT_NEAR(vs[2].y, -0.0707, 1e-4);
  EXPECT_NEAR(k.x, 1.05, kEps);
  EXPECT_NEAR(k.y, 0, kEps);
}

TEST_F(HelperTest, VertexRunsTrimsAndMarks) {
  GraphicRecord* g = Line({{1, 0}, {2, 0}, {3, 0}, {4, 0}});
  DimTrimVertices(g, 2);
  std::vector<V> vs = Vertices(g);
  ASSERT_EQ(vs.size(), 2u);
  EXPECT_EQ(vs[0].x, 3);  // deleted from the front
  // The run brings the graphic to exactly the count asked for, here from 2 up to 5 and further
  // down from 5 to 1, and moves the vertices to the point.
  EXPECT_EQ(DimSetVertexRun(g, 5, P(6, 7)), 5);
  for (const V& v : Vertices(g)) {
    ExpectAt(v, 6, 7, "run");
    // The mask covers the pen bit 0x01 and the bits 0x10 to 0x80; just 0x10 and 0x20 may be set,
    // so the run is invisible until someone lowers the pen.
    EXPECT_EQ(v.flags & 0xF1, 0x30u);
  }
  EXPECT_EQ(DimSetVertexRun(g, 1, P(1, 1)), 1);
  EXPECT_EQ(Vertices(g).size(), 1u);
  VertexRecord* v = GraphicVertexAt(g, 0);
  // Marking clears 0x01 and 0x80, sets 0x10, 0x20 and 0x40, and leaves the unrelated bit 0x800:
  // 0x881 becomes 0x870.
  prVertexSetFlags(v, 0x881);
  DimMarkVertex(v);
  EXPECT_EQ(VertexGetFlags(v), 0x870u);
  GraphicSetBrushStyle(g, 1);
  DimSetVertexRun(g, 3, P(0, 0));
  // The loop ends after one pass, so the first vertex alone gets its pen down. Without it the
  // check after hiding would pass on a run that was already pen-up.
  for (VertexRecord* w = GraphicVertexAt(g, 0); w; w = nullptr) prVertexSetFlags(w, 0xF3);
  DimHideGraphic(g);
  for (const V& x : Vertices(g)) EXPECT_FALSE(x.down());
  EXPECT_EQ(GraphicGetBrushStyle(g), 0);
}

TEST_F(HelperTest, MarkingAGeneratedTreeGoesThroughFlaggedChildrenOnly) {
  GraphicRecord* top = Line({{0, 0}});
  GraphicRecord* kid = Line({{1, 1}}, top);
  GraphicRecord* plain = Line({{2, 2}}, top);
  GraphicRecord* grandkid = Line({{3, 3}}, kid);
  // `plain` stays without the flag, while `grandkid` can be reached through the flagged `kid`.
  for (GraphicRecord* g : {top, kid, grandkid}) prGraphicSetFlags(g, prGraphicGetFlags(g) | GRAPHIC_GENERATED);
  // Cleared first, so that a 0x10 found later can come from the marking alone.
  for (GraphicRecord* g : {top, kid, plain, grandkid}) prVertexSetFlags(GraphicVertexAt(g, 0), 0);
  DimMarkGeneratedTree(top);
  EXPECT_EQ(VertexGetFlags(GraphicVertexAt(top, 0)), 0x10u);
  EXPECT_EQ(VertexGetFlags(GraphicVertexAt(kid, 0)), 0x10u);
  EXPECT_EQ(VertexGetFlags(GraphicVertexAt(grandkid, 0)), 0x10u);
  EXPECT_EQ(VertexGetFlags(GraphicVertexAt(plain, 0)), 0u);
}

TEST_F(HelperTest, ExtensionLinesWithOffsetExtensionAndShrinking) {
  GraphicRecord* l = Line({{0, 0}, {0, 0}});
  DimExtensionLine(l, P(0, 0), P(0, 1), 0.0625, 0.18);
  std::vector<V> vs = Vertices(l);
  // Both distances are measured along the line from the first point to the second: the start moves
  // to 0.0625, the end to 1 + 0.18 = 1.18.
  ExpectAt(vs[0], 0, 0.0625, "offset");
  ExpectAt(vs[1], 0, 1.18, "extension");
  // The second point falls behind the first: the line is one point.
  DimExtensionLine(l, P(0, 0), P(0, 1), 1.5, 0.2);
  vs = Vertices(l);
  // The end would lie at 1.2, before the start at 1.5, so it is moved onto the start and the line
  // never runs backwards.
  ExpectAt(vs[0], 0, 1.5, "offset");
  ExpectAt(vs[1], 0, 1.5, "shrunk");
  // Coincident points: the direction is left as it is (zero).
  DimExtensionLine(l, P(3, 3), P(3, 3), 1, 1);
  vs = Vertices(l);
  ExpectAt(vs[0], 3, 3, "no direction");
  ExpectAt(vs[1], 3, 3, "no direction");
}

TEST_F(HelperTest, TextBlockSizeWithOneAndTwoToleranceTexts) {
  GraphicRecord* dim = Linear({0, 0}, {4, 0}, {2, 1});
  GraphicRecord* main = TextOf("12.5", 1);
  GraphicRecord* up = TextOf("+0.5", 0.4);
  GraphicRecord* low = TextOf("-0.25", 0.5);
  const double wm = TextGetW(main, nullptr), wu = TextGetW(up, nullptr), wl = TextGetW(low, nullptr);
  ASSERT_GT(wm, 0);
  // The lower text must be the wider one, or the width check further down could not tell the wider
  // text from the upper one.
  ASSERT_GT(wl, wu);
  {
    DimTextBlock b(dim, main, nullptr, nullptr);
    EXPECT_NEAR(b.Height(), 1, 1e-6);
    EXPECT_NEAR(b.Width(), wm, 1e-6);
  }
  {
    DimTextBlock b(dim, main, up, nullptr);
    // The upper text, 0.4 high, fits beside the main text, so it adds to the width but not to the
    // height.
    EXPECT_NEAR(b.Height(), 1, 1e-6);
    EXPECT_NEAR(b.Width(), wm + wu, 1e-6);
  }
  {
    DimTextBlock b(dim, main, up, low);
    EXPECT_NEAR(b.Height(), 1, 1e-6);  // 0.9 below the main text
    // Stacked texts share one column, so the wider of the two counts and not their sum.
    EXPECT_NEAR(b.Width(), wm + wl, 1e-6);
  }
  GraphicRecord* tall = TextOf("-0.25", 0.8);
  DimTextBlock b(dim, main, up, tall);
  // Now the stack is the taller part: 0.4 + 0.8 = 1.2 against a main text of 1.
  EXPECT_NEAR(b.Height(), 1.2, 1e-6);
}

TEST_F(HelperTest, PlaceJustifiesTheBlockBesideATallerToleranceStack) {
  GraphicRecord* dim = Linear({0, 0}, {4, 0}, {2, 1});
  // The low two bits choose left, centre or right, and the bits 4 and 8 choose middle or bottom
  // instead of top. Placing alters position and justification of the texts, so each pass builds
  // new ones.
  for (int16_t j : {0, 1, 2, 4, 5, 6, 8, 9, 10}) {
    SCOPED_TRACE(j);
    GraphicRecord* main = TextOf("12", 1);
    GraphicRecord* up = TextOf("+0.5", 0.7);
    GraphicRecord* low = TextOf("-0.25", 0.7);
    DimTextBlock b(dim, main, up, low);
    const double w = std::max(TextGetW(up, nullptr), TextGetW(low, nullptr));
    const DimPoint ref{10, 20, 0};
    b.Place(&ref, j);
    // The stack is 0.4 taller than the main text, so the main text sits
    // 0.2 lower than a top-justified block's top, 0.2 higher for bottom.
    const double dx = (j & 1) ? -w / 2 : (j & 2) ? -w : 0;
    const double dy = (j & 8) ? 0.2 : (j & 4) ? 0 : -0.2;
    // Vertex 0 of a laid-out text is its reference point, 1 and 2 are the top and bottom of its
    // left edge, and 3 and 4 are the ends of its right edge.
    const std::vector<V> mv = Vertices(main);
    ExpectAt(mv[0], 10 + dx, 20 + dy, "main reference");
    EXPECT_EQ(GraphicTextGetRefPointJustEx(main), j);
    // The tolerance texts meet at the middle of the main text's right edge.
    const double mx = (mv[3].x + mv[4].x) / 2, my = (mv[3].y + mv[4].y) / 2;
    ExpectAt(Vertices(up)[0], mx, my, "upper");
    ExpectAt(Vertices(low)[0], mx, my, "lower");
    EXPECT_NEAR(Vertices(up)[2].y, my, 1e-9);   // its bottom on the point
    EXPECT_NEAR(Vertices(low)[1].y, my, 1e-9);  // its top on the point
    EXPECT_NEAR(Vertices(up)[1].x, mx, 1e-9);   // both left-justified
    EXPECT_NEAR(Vertices(low)[1].x, mx, 1e-9);
    // The block keeps the point it was given, even where the main text's own reference had to move
    // away from it.
    EXPECT_NEAR(b.Reference().x, 10, kEps);
  }
}

TEST_F(HelperTest, AnUpperTextAloneIsCentredOnTheRightEdge) {
  GraphicRecord* dim = Linear({0, 0}, {4, 0}, {2, 1});
  GraphicRecord* main = TextOf("12", 1);
  // The literal is split because a hex escape takes in every hex digit that follows; joined, it
  // would read B10 as one character code.
  GraphicRecord* up = TextOf("\xB1" "0.5", 0.5);
  DimTextBlock b(dim, main, up, nullptr);
  const DimPoint ref{0, 0, 0};
  b.Place(&ref, 5);
  const std::vector<V> mv = Vertices(main), uv = Vertices(up);
  // With no lower text the upper one is not pushed above the middle; the centres of both edges
  // meet, and it gets justification 4, left and middle.
  EXPECT_NEAR((uv[1].y + uv[2].y) / 2, (mv[3].y + mv[4].y) / 2, 1e-9);
  EXPECT_EQ(GraphicTextGetRefPointJustEx(up), 4);
}

TEST_F(HelperTest, TheBoxWithGapTrimAndAngle) {
  GraphicRecord* dim = Linear({0, 0}, {4, 0}, {2, 1});
  GraphicRecord* main = TextOf("12", 1, 5);
  const double w = TextGetW(main, nullptr);
  DimTextBlock b(dim, main, nullptr, nullptr);
  // The gap widens the box sideways only. The height has a margin of its own: half the text
  // height, 0.5, plus 0.1 gives 0.6, and this stays so with the gap at 0 further down.
  b.SetGap(0.25, 0);
  b.ComputeBox();
  const DimPoint c0 = b.Corner(0), c1 = b.Corner(1), c2 = b.Corner(2), c3 = b.Corner(3), c4 = b.Corner(4);
  EXPECT_NEAR(c0.x, -w / 2 - 0.25, 1e-9);
  EXPECT_NEAR(c0.y, 0.6, 1e-9);
  EXPECT_NEAR(c1.y, -0.6, 1e-9);
  EXPECT_NEAR(c2.x, w / 2 + 0.25, 1e-9);
  EXPECT_NEAR(c3.y, 0.6, 1e-9);
  // The fifth corner repeats the first, so the four edges can be walked as pairs of neighbouring
  // corners.
  EXPECT_EQ(c4.x, c0.x);
  EXPECT_EQ(c4.y, c0.y);
  // A positive trim lowers the top, a negative one raises the bottom.
  b.SetGap(0.25, 0.3);
  b.ComputeBox();
  // The trim acts on one side at a time: 0.6 - 0.3 = 0.3 at the top, while the bottom remains at
  // -0.6.
  EXPECT_NEAR(b.Corner(0).y, 0.3, 1e-9);
  EXPECT_NEAR(b.Corner(1).y, -0.6, 1e-9);
  b.SetGap(0.25, -0.3);
  b.ComputeBox();
  EXPECT_NEAR(b.Corner(0).y, 0.6, 1e-9);
  EXPECT_NEAR(b.Corner(1).y, -0.3, 1e-9);
  // Turned by a quarter: the box turns with the text.
  b.SetGap(0, 0);
  b.SetAngle(M_PI / 2);
  b.ComputeBox();
  // A quarter turn takes (x, y) to (-y, x), so the lower left corner (-w/2, -0.6) arrives at (0.6,
  // -w/2).
  EXPECT_NEAR(b.Corner(1).x, 0.6, 1e-6);  // the bottom edge lies on the right
  EXPECT_NEAR(b.Corner(1).y, -w / 2, 1e-6);
}

TEST_F(HelperTest, SegmentHitGivesTheEntryAndExitOfTheBox) {
  GraphicRecord* dim = Linear({0, 0}, {4, 0}, {2, 1});
  GraphicRecord* main = TextOf("12", 1, 5);
  const double w = TextGetW(main, nullptr);
  DimTextBlock b(dim, main, nullptr, nullptr);
  b.SetGap(0.5, 0);
  b.ComputeBox();
  double t1 = 0, t2 = 0;
  EXPECT_TRUE(b.SegmentHit(P(-10, 0), P(10, 0), &t1, &t2));
  // The results are fractions of the segment, which is 20 long and starts 10 left of the text's
  // centre.
  EXPECT_NEAR(t1, (10 - w / 2 - 0.5) / 20, 1e-9);
  EXPECT_NEAR(t2, (10 + w / 2 + 0.5) / 20, 1e-9);
  // Inside the box: the line's crossings lie beyond the segment's ends.
  EXPECT_TRUE(b.SegmentHit(P(-0.1, 0), P(0.1, 0), &t1, &t2));
  // Both values are reported unclamped, so a caller that cuts at them must first check that they
  // lie between 0 and 1.
  EXPECT_LT(t1, 0);
  EXPECT_GT(t2, 1);
  EXPECT_FALSE(b.SegmentHit(P(-10, 5), P(10, 5), &t1, &t2));
  // The line through this segment does cross the box, but at negative fractions, so the stretch
  // between entry and exit misses the segment itself.
  EXPECT_FALSE(b.SegmentHit(P(5, 0), P(10, 0), &t1, &t2));  // before the segment
}

TEST_F(HelperTest, ArcHitRaisesAnglesBelowTheStart) {
  GraphicRecord* dim = Linear({0, 0}, {4, 0}, {2, 1});
  GraphicRecord* main = TextOf("12", 1, 5);
  DimTextBlock b(dim, main, nullptr, nullptr);
  b.SetGap(0.2, 0);
  b.ComputeBox();
  // A circle round the text's centre, wider than the box is high but
  // narrower than it is wide, crosses the long edges twice each.
  double lo = 0, hi = 0;
  // A crossing angle below the start is raised by a full turn: with a start of 1.0, a crossing at
  // 0.5 comes back as about 6.78. The results can then be compared with the arc's end directly.
  const int32_t n = b.ArcHit(P(0, 0), 0.7, 1.0, 1.0 + 2 * M_PI, &lo, &hi);
  ASSERT_GE(n, 2);
  // Every crossing angle lies at or above the start.
  EXPECT_GE(lo, 1.0);
  EXPECT_LE(hi, 1.0 + 2 * M_PI + 1e-9);
  double lo0 = 0, hi0 = 0;
  // The start changes how angles are expressed and not how many crossings a full circle has, so
  // the count must agree.
  EXPECT_EQ(b.ArcHit(P(0, 0), 0.7, 0, 2 * M_PI, &lo0, &hi0), n);
  EXPECT_LT(lo0, 1.0);  // from the start 0, a crossing below 1 exists
  // A circle far from the box has no crossing, and the count of 0 tells the caller so; the two
  // angles are not looked at here.
  EXPECT_EQ(b.ArcHit(P(50, 50), 1, 0, 2 * M_PI, &lo, &hi), 0);
}

TEST_F(HelperTest, HideIfInsideLooksAtTwentyVerticesAtMost) {
  GraphicRecord* dim = Linear({0, 0}, {4, 0}, {2, 1});
  GraphicRecord* main = TextOf("12", 1, 5);
  DimTextBlock b(dim, main, nullptr, nullptr);
  std::vector<Pt> far(20, Pt{30, 30});
  std::vector<Pt> late = far;
  late.push_back({-0.2, -0.2});  // the 21st vertex lies in the box
  GraphicRecord* g = Line(late);
  GraphicSetBrushStyle(g, 1);
  b.HideIfInside(g);
  // The only vertex inside the box is at index 20, past the ones examined, so brush and pen states
  // stay as they were.
  EXPECT_EQ(GraphicGetBrushStyle(g), 1);
  for (const V& v : Vertices(g)) EXPECT_TRUE(v.down());
  std::vector<Pt> early = far;
  // Index 19 is the last vertex examined, and a single one inside is enough to hide the graphic.
  early[19] = {-0.2, -0.2};
  early.push_back({40, 40});
  GraphicRecord* h = Line(early);
  GraphicSetBrushStyle(h, 1);
  b.HideIfInside(h);
  EXPECT_EQ(GraphicGetBrushStyle(h), 0);
  const std::vector<V> hv = Vertices(h);
  // Hiding clears the pen bit 0x01 and the handle bit 0x40 on the examined vertices.
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(hv[i].flags & 0x41, 0u) << i;
  EXPECT_TRUE(hv[20].down());  // beyond the twenty: untouched
}

TEST_F(HelperTest, CutLinesBreaksDrawnSegmentsAtTheBox) {
  GraphicRecord* dim = Linear({0, 0}, {4, 0}, {2, 1});
  GraphicRecord* main = TextOf("12", 1, 5);
  const double w = TextGetW(main, nullptr);
  DimTextBlock b(dim, main, nullptr, nullptr);
  b.SetGap(0.5, 0);
  // No ComputeBox stands between SetGap and the cuts, so finding them at this edge also shows that
  // the new gap takes effect without it.
  const double edge = w / 2 + 0.5;
  // Through the box: entry (pen down) and exit (pen up) inserted.
  GraphicRecord* through = Line({{-10, 0}, {10, 0}});
  b.CutLines(through);
  std::vector<V> vs = Vertices(through);
  ASSERT_EQ(vs.size(), 4u);
  ExpectAt(vs[1], -edge, 0, "entry");
  // The pen state belongs to the vertex at which a segment ends. A lowered entry draws the line up
  // to the box, and a raised exit leaves the gap.
  EXPECT_TRUE(vs[1].down());
  ExpectAt(vs[2], edge, 0, "exit");
  EXPECT_FALSE(vs[2].down());
  EXPECT_TRUE(vs[3].down());
  // Starting inside: only the part from the exit is drawn.
  GraphicRecord* from_inside = Line({{0, 0}, {10, 0}});
  b.CutLines(from_inside);
  vs = Vertices(from_inside);
  // One crossing lies on the segment, so one vertex is inserted: the pen moves up to the exit,
  // then draws to the old end.
  ASSERT_EQ(vs.size(), 3u);
  ExpectAt(vs[1], edge, 0, "exit");
  EXPECT_FALSE(vs[1].down());
  EXPECT_TRUE(vs[2].down());
  // Ending inside: the end itself is lifted.
  GraphicRecord* into = Line({{-10, 0}, {0, 0}});
  b.CutLines(into);
  vs = Vertices(into);
  ASSERT_EQ(vs.size(), 3u);
  EXPECT_TRUE(vs[1].down());
  EXPECT_FALSE(vs[2].down());
  // A pen-up segment is left alone.
  GraphicRecord* up = Line({{-10, 0}, {10, 0}});
  // Clears the pen bit of the end vertex, which makes the whole segment a move; there is nothing
  // drawn to break, so no vertex is added.
  prVertexSetSomeFlags(GraphicVertexAt(up, 1), 0, 1);
  b.CutLines(up);
  EXPECT_EQ(Vertices(up).size(), 2u);
}

TEST_F(HelperTest, CutLinesRecursesIntoVertexGraphicsOnly) {
  GraphicRecord* dim = Linear({0, 0}, {4, 0}, {2, 1});
  GraphicRecord* main = TextOf("12", 1, 5);
  DimTextBlock b(dim, main, nullptr, nullptr);
  GraphicRecord* top = Line({{-10, 0}, {10, 0}});
  // At y = 0.1 this line passes through the box as well, so a cut gives it four vertices like its
  // parent.
  GraphicRecord* kid = Line({{-10, 0.1}, {10, 0.1}}, top);
  // A root graphic holding a line: neither is cut.
  GraphicRecord* group = GraphicNewEx(app, 0xFFFF, GRAPHIC_KIND_ROOT, nullptr, 0);
  GraphicAdd(top, group);
  GraphicRecord* hidden = Line({{-10, -0.1}, {10, -0.1}}, group);
  b.CutLines(top);
  EXPECT_EQ(Vertices(top).size(), 4u);
  EXPECT_EQ(Vertices(kid).size(), 4u);
  // The line would be cut by its position; it stays whole because the recursion stops at the root
  // graphic above it.
  EXPECT_EQ(Vertices(hidden).size(), 2u);
  // Data and extended-data graphics are left alone, as every other kind.
  for (int32_t kind : {GRAPHIC_KIND_DATA, GRAPHIC_KIND_EED, GRAPHIC_KIND_TEXT}) {
    SCOPED_TRACE(kind);
    GraphicRecord* other = Graphic(kind);
    // Compared with the count before, since a text graphic may bring vertices of its own.
    const int32_t before = GraphicVertexCount(other, 0, 0xFFFF);
    b.CutLines(other);
    EXPECT_EQ(GraphicVertexCount(other, 0, 0xFFFF), before);
  }
}

TEST_F(HelperTest, SetAngleKeepsALongTextWhole) {
  GraphicRecord* dim = Linear({0, 0}, {4, 0}, {2, 1});
  const std::string long_text(120, 'x');
  GraphicRecord* main = TextOf(long_text.c_str(), 1);
  DimTextBlock b(dim, main, nullptr, nullptr);
  b.SetAngle(0.5);
  // A change of angle must not shorten the string: all 120 characters have to be read back.
  EXPECT_EQ(Text(main), long_text);
  EXPECT_NEAR(Angle(main), 0.5, 1e-9);
}

TEST_F(HelperTest, ToleranceTextsWithThePlusMinusSignOrBothSigns) {
  GraphicRecord* dim = Linear({0, 0}, {4, 0}, {2, 1});
  GraphicRecord* main = TextOf("12", 1);
  GraphicSetPenColor(main, RGB(1, 2, 3));
  GraphicRecord* up = TextOf("", 1);
  GraphicRecord* low = TextOf("", 1);
  DimTextBlock b(dim, main, up, low);
  b.SetTolerance(0.01, 0.01, 0, 1, 0.5);
  EXPECT_EQ(Text(up), "");  // no flag, nothing
  // Equal tolerances share the upper text behind one plus-minus sign, and the lower text stays
  // empty.
  b.SetTolerance(0.01, 0.01, 1, 1, 0.5);
  EXPECT_EQ(Text(up), "\xB1" + Formatted(0.01));
  EXPECT_EQ(Text(low), "");
  // The text was laid out with height 1 and now has 0.5; its pen colour follows the main text.
  EXPECT_NEAR(TextGetH(up, nullptr), 0.5, 1e-9);
  EXPECT_EQ(GraphicGetPenColor(up), RGB(1, 2, 3));
  b.SetTolerance(0.02, 0.01, 1, 1, 0.5);
  // Unequal values need both texts: the first goes up with a plus, the second down with a minus.
  EXPECT_EQ(Text(up), "+" + Formatted(0.02));
  EXPECT_EQ(Text(low), "-" + Formatted(0.01));
}

TEST_F(HelperTest, RoundOffAndSnapStep) {
  EXPECT_DOUBLE_EQ(DimRoundOff(2.34, 0.25, vars), 2.25);
  EXPECT_DOUBLE_EQ(DimRoundOff(2.375, 0.25, vars), 2.5);  // halves round up
  EXPECT_DOUBLE_EQ(DimRoundOff(2.34, 0, vars), 2.34);
  EXPECT_DOUBLE_EQ(DimRoundOff(2.34, -0.0, vars), 2.34);
  // Dividing by so small a step overflows to infinity, so the value has to come back unchanged, as
  // with a step of zero.
  EXPECT_DOUBLE_EQ(DimRoundOff(2.34, 1e-320, vars), 2.34);  // no multiple to be had
  // Decimal units keep the step.
  EXPECT_DOUBLE_EQ(DimSnapStep(vars, 0.3), 0.3);
  TableSetIntVar(vars, 20528, 5);  // fractional
  TableSetIntVar(vars, 20529, 3);
  // Precision 3 means eighths: 0.3 * 8 = 2.4 rounds to 2, and 2 / 8 = 0.25.
  EXPECT_DOUBLE_EQ(DimSnapStep(vars, 0.3), 0.25);
  // The fraction 0.97 * 8 = 7.76 rounds to 8 eighths, a whole unit more.
  EXPECT_DOUBLE_EQ(DimSnapStep(vars, 2.97), 3.0);  // n = 8 carries to f + 1
  // The step is snapped before it is used: 1.2 / 0.25 = 4.8 rounds to 5 steps, or 1.25. The raw
  // step of 0.3 would have left 1.2.
  EXPECT_DOUBLE_EQ(DimRoundOff(1.2, 0.3, vars), 1.25);
  TableSetIntVar(vars, 20529, 40);  // held at 15
  EXPECT_DOUBLE_EQ(DimSnapStep(vars, 0.3), std::floor(0.3 * 32768 + 0.5) / 32768);
  // Paper space shows decimal units: the step stays.
  TableSetIntVar(vars, 20536, 1);
  EXPECT_DOUBLE_EQ(DimSnapStep(vars, 0.3), 0.3);
}

TEST_F(HelperTest, PadTrailingZerosToThePrecision) {
  TableSetIntVar(vars, 20529, 3);
  auto pad = [&](const char* in, int32_t flag = 1) {
    // The function is given no size and may fill up to 256 bytes, so each caller has to provide
    // that much, however short the text.
    char b[256];
    std::snprintf(b, sizeof b, "%s", in);
    DimPadTrailingZeros(b, vars, flag);
    return std::string(b);
  };
  EXPECT_EQ(pad("12"), "12.000");
  EXPECT_EQ(pad("12.5"), "12.500");
  // Zeros go directly after the digits, in front of a suffix. Digits beyond the precision are
  // kept, as the next line shows, since this pads and does not round.
  EXPECT_EQ(pad("12.5 in"), "12.500 in");
  EXPECT_EQ(pad("12.5678"), "12.5678");
  EXPECT_EQ(pad("-4.5"), "-4.500");
  EXPECT_EQ(pad("12", 0), "12");
  // A text without a number has no place for zeros and is returned as it came.
  EXPECT_EQ(pad("Indeterminate"), "Indeterminate");
  TableSetIntVar(vars, 20529, 0);
  // Precision 0 still adds the separator, with no zeros after it.
  EXPECT_EQ(pad("12"), "12.");
  TableSetIntVar(vars, 20529, 3);
  TableSetIntVar(vars, 20528, 4);
  // With this unit setting no padding takes place, although the precision is 3 again.
  EXPECT_EQ(pad("12"), "12");
}

TEST_F(HelperTest, PadTrailingZerosStaysInItsBuffer) {
  TableSetIntVar(vars, 20529, 300);
  // One byte more than the function may use; the last one is a guard that must survive.
  char b[257];
  std::memset(b, '#', sizeof b);
  std::snprintf(b, 256, "1.5 in");
  b[256] = '!';
  DimPadTrailingZeros(b, vars, 1);
  // 300 zeros do not fit, so the padding stops at 255 characters and leaves the last byte for the
  // terminator.
  EXPECT_EQ(std::strlen(b), 255u);
  EXPECT_EQ(b[256], '!');
  EXPECT_EQ(std::string(b, 3), "1.5");
  // An unterminated text of 256 bytes is read as its first 255.
  char full[257];
  std::memset(full, '7', 256);
  full[256] = '!';
  TableSetIntVar(vars, 20529, 3);
  DimPadTrailingZeros(full, vars, 1);
  // The text already fills the buffer: its last character gives way to the terminator, and there
  // is no room for zeros.
  EXPECT_EQ(std::strlen(full), 255u);
  EXPECT_EQ(full[256], '!');
}

// The separator comes from the run time's numeric locale.
TEST_F(HelperTest, PadTrailingZerosUsesTheLocalesSeparator) {
  // A folder of this process's own: the test's programs run side by side.
  const std::filesystem::path dir = qvtest::NewTempDir("dim_locale");
  const std::string build = "localedef -i de_DE -f UTF-8 " + (dir / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
  if (std::system(build.c_str()) != 0) GTEST_SKIP() << "no locale can be built here";
  const char* old_path = std::getenv("LOCPATH");
  // Copied before setenv, which may invalidate the string that getenv returned. From here on
  // old_path only tells whether the variable was set at all.
  const std::string kept = old_path ? old_path : "";
  setenv("LOCPATH", dir.c_str(), 1);
  // Copied as well, because a later setlocale call may overwrite the string it points to.
  const std::string old_locale = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    // Skipping leaves the test at once, so the environment has to be put back first.
    old_path ? setenv("LOCPATH", kept.c_str(), 1) : unsetenv("LOCPATH");
    GTEST_SKIP() << "the locale does not load";
  }
  EXPECT_EQ(DimDecimalSeparator(), ',');
  TableSetIntVar(vars, 20529, 2);
  char a[256] = "12,5", b[256] = "7";
  DimPadTrailingZeros(a, vars, 1);
  DimPadTrailingZeros(b, vars, 1);
  // Restored before the comparisons, so later code formats numbers as before; the last check
  // depends on it too.
  std::setlocale(LC_NUMERIC, old_locale.c_str());
  old_path ? setenv("LOCPATH", kept.c_str(), 1) : unsetenv("LOCPATH");
  std::filesystem::remove_all(dir);
  EXPECT_STREQ(a, "12,50");
  EXPECT_STREQ(b, "7,00");
  EXPECT_EQ(DimDecimalSeparator(), '.');
}

TEST_F(HelperTest, TextHeightCountsLines) {
  // Height is the number of line feeds plus one, times the text height. A carriage return adds
  // nothing, so CR LF counts once, and empty or null text still counts as one line.
  EXPECT_DOUBLE_EQ(DimTextHeight("one\r\ntwo", 0.5), 1.0);
  EXPECT_DOUBLE_EQ(DimTextHeight("one", 0.5), 0.5);
  EXPECT_DOUBLE_EQ(DimTextHeight("", 0.5), 0.5);
  EXPECT_DOUBLE_EQ(DimTextHeight(nullptr, 0.5), 0.5);
  EXPECT_DOUBLE_EQ(DimTextHeight("a\nb\nc", 1), 3);
  // Two line feeds in a row leave an empty line between, and it counts: three lines.
  EXPECT_DOUBLE_EQ(DimTextHeight("a\r\n\r\nb", 1), 3);
}

TEST_F(HelperTest, UserTextIsBoundedAndTerminated) {
  GraphicRecord* g = Graphic();
  char b[8];
  std::memset(b, '#', sizeof b);
  // Without kind data the buffer still becomes an empty string, so the caller can use it without
  // checking the result.
  EXPECT_EQ(DimGetUserText(g, b, sizeof b), 0);
  EXPECT_EQ(b[0], '\0');
  // Kind data of 12 bytes without a terminator.
  void* data = MODLXNewEx(12);
  std::memcpy(data, "ABCDEFGHIJKL", 12);
  MODLXDisposeEx(GraphicSetKindData(g, data, 12));
  // The size includes the terminator: 8 bytes hold 7 characters, and the result is the number
  // copied.
  EXPECT_EQ(DimGetUserText(g, b, sizeof b), 7);
  EXPECT_STREQ(b, "ABCDEFG");
  char big[64];
  EXPECT_EQ(DimGetUserText(g, big, sizeof big), 12);
  EXPECT_STREQ(big, "ABCDEFGHIJKL");
  // Up to the first zero byte.
  static_cast<char*>(data)[3] = 0;
  // The zero was written through the old pointer after the hand-over, so the graphic holds that
  // very block and not a copy.
  EXPECT_EQ(DimGetUserText(g, big, sizeof big), 3);
  EXPECT_STREQ(big, "ABC");
  // With size 0 there is no room even for a terminator.
  EXPECT_EQ(DimGetUserText(g, big, 0), 0);
}

TEST_F(HelperTest, AngularHelpers) {
  // A chord c in a circle of radius r spans 2 asin(c / 2r): 2 asin(0.7071) is a quarter turn.
  EXPECT_NEAR(DimChordAngle(1, std::sqrt(2.0)), M_PI / 2, 1e-12);
  // The diameter gives 0 and not half a turn, the same answer as for a chord that is too long.
  EXPECT_NEAR(DimChordAngle(1, 2), 0, 1e-12);  // a diameter does not fit strictly
  EXPECT_EQ(DimChordAngle(1, 3), 0);
  VertexRecord* a = VertexNewEx(0, 0, 5);
  VertexRecord* b = VertexNewEx(1, 2, 3);
  DimSetPolar(a, P(1, 1), 2, M_PI / 2);
  // Two units straight up from (1, 1) end at (1, 3). The vertex keeps its own z of 5 and does not
  // take the centre's 0.
  EXPECT_NEAR(VertexGetX(a), 1, 1e-12);
  EXPECT_NEAR(VertexGetY(a), 3, 1e-12);
  EXPECT_EQ(VertexGetZ(a), 5);
  DimSwapPoints(a, b);
  EXPECT_EQ(VertexGetX(a), 1);
  EXPECT_EQ(VertexGetY(a), 2);
  // The swap includes z: the 3 of b arrives in a, and the 5 that a kept goes to b.
  EXPECT_EQ(VertexGetZ(a), 3);
  EXPECT_EQ(VertexGetZ(b), 5);
  VertexDispose(&a);
  VertexDispose(&b);
}

}  // namespace
}  // namespace dimtest
