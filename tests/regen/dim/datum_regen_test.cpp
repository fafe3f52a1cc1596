// The datum dimension: the stepped leader in both orientations, the signed
// distance, the text's justification in the four directions with and
// without the text above the line, tolerance texts, and the vertices left
// as they are; and the dimension through the engine, with its picture.
#include <cmath>

#include "lin_fixture.h"

namespace dimtest {
namespace {

// Checks the datum dimension: a stepped leader of four points, an arrowhead at its tip, and a text
// giving the signed distance from the origin point to the tip. Up to the last test, each dimension
// gets its vertices (origin, tip, text end) and properties, is regenerated by a direct call, and
// is judged by its children in order: leader, arrowhead, text, then any tolerance texts. The
// larger step from tip to text end sets the orientation, and with it the coordinate measured. The
// last test lets a redraw and an extents query start the regeneration.
void ExpectAt(const V& v, double x, double y, const char* what = "") {
  EXPECT_NEAR(v.x, x, 1e-6) << what;
  EXPECT_NEAR(v.y, y, 1e-6) << what;
}

class DatumTest : public LinTest {
 protected:
  void SetUp() override {
    LinTest::SetUp();
    // The 0.09 here is the gap in the expected positions below. It has to be in place before a
    // dimension's parameters are first made from the variables.
    TableSetNumericVar(vars, 20731, 0.09);
  }
  GraphicRecord* Datum(Pt o, Pt p1, Pt p2) {
    GraphicRecord* g = NewDim(4);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    // All three vertices carry the same flag pattern, so a later comparison shows any bit that
    // regeneration changes.
    prVertexSetFlags(v, 0x1234);
    for (const Pt& p : {o, p1, p2}) {
      VertexSet(v, p.x, p.y, p.z);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    return g;
  }
  void RegenDatum(GraphicRecord* g) { RegenMethodRegen(app, method[4], g); }
  void Flag4(GraphicRecord* g, int32_t number, uint16_t v) { GraphicSetProperty(g, Id(number, 4), VT_UI2, &v); }
  void Real4(GraphicRecord* g, int32_t number, double v) { SetReal(g, number, v, 4); }
};

TEST_F(DatumTest, AHorizontalLeader) {
  GraphicRecord* g = Datum({0, 0}, {3, 2}, {5, 2.5});
  // A vertical position of 0.5 lifts the text by half its height: 0.5 * 0.18 = 0.09.
  Real4(g, kTvp, 0.5);
  RegenDatum(g);
  const std::vector<GraphicRecord*> k = Kids(g);
  ASSERT_EQ(k.size(), 3u);
  const std::vector<V> l = Vertices(k[0]);
  ASSERT_EQ(l.size(), 4u);
  // Its first vertex is the arrowhead's attach point, on the first segment.
  EXPECT_NEAR(l[0].x, 3.18, 1e-6);
  EXPECT_NEAR(l[0].y, 2, 1e-6);
  // The step lies halfway between tip and text end: (3 + 5) / 2 = 4.
  ExpectAt(l[1], 4, 2);
  ExpectAt(l[2], 4, 2.5);
  ExpectAt(l[3], 5, 2.5);
  ExpectAt(Vertices(k[1])[1], 3, 2, "arrow tip");
  EXPECT_EQ(Text(k[2]), Formatted(3));
  ExpectAt(Vertices(k[2])[0], 5.09, 2.5 + 0.5 * 0.18, "text");
  EXPECT_EQ(GraphicTextGetRefPointJustEx(k[2]), 4);
  EXPECT_NEAR(Angle(k[2]), 0, 1e-9);
  // No vertex flag of the dimension changes; nothing is written.
  for (const V& v : Vertices(g)) EXPECT_EQ(v.flags, 0x1234u);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
}

TEST_F(DatumTest, AVerticalLeaderReadsUpward) {
  GraphicRecord* g = Datum({0, 0}, {3, 2}, {3.2, 5});
  Real4(g, kTvp, 0.5);
  RegenDatum(g);
  const std::vector<GraphicRecord*> k = Kids(g);
  const std::vector<V> l = Vertices(k[0]);
  // |dx| = 0.2 is less than |dy| = 3, so the leader runs along y and steps at (2 + 5) / 2 = 3.5.
  ExpectAt(l[1], 3, 3.5);
  ExpectAt(l[2], 3.2, 3.5);
  ExpectAt(l[3], 3.2, 5);
  EXPECT_EQ(Text(k[2]), Formatted(2));
  EXPECT_NEAR(Angle(k[2]), M_PI / 2, 1e-9);
  // With the text turned by 90 degrees, the 0.09 lift goes towards negative x and the gap is added
  // to y.
  ExpectAt(Vertices(k[2])[0], 3.2 - 0.5 * 0.18, 5.09, "text");
}

TEST_F(DatumTest, SignedValuesAndEqualSteps) {
  GraphicRecord* g = Datum({0, 0}, {-3, 2}, {-1, 2.5});
  RegenDatum(g);
  EXPECT_EQ(Text(Kids(g)[2]), Formatted(-3));
  // |dx| = |dy| counts as horizontal.
  GraphicRecord* e = Datum({1, 1}, {3, 2}, {5, 4});
  // Both steps are 2. Read as horizontal, the value is 3 - 1 = 2; read as vertical it would be 2 -
  // 1 = 1, so the text reveals the choice.
  RegenDatum(e);
  EXPECT_EQ(Text(Kids(e)[2]), Formatted(2));
  EXPECT_NEAR(Angle(Kids(e)[2]), 0, 1e-9);
}

TEST_F(DatumTest, TheFourDirectionsWithAndWithoutTheTextAbove) {
  struct Case {
    Pt p2;
    int16_t j_plain, j_above;
  } cases[] = {
      {{6, 2.5}, 4, 8},   // forward, horizontal
      {{0, 2.5}, 6, 10},  // back, horizontal
      {{3.5, 6}, 4, 8},   // forward, vertical
      {{3.5, -2}, 6, 10}, // back, vertical
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.j_plain * 10 + c.p2.y);
    GraphicRecord* g = Datum({0, 0}, {3, 2}, c.p2);
    RegenDatum(g);
    // The pointer is used again after the second regeneration, so the test relies on the text
    // child being reused.
    GraphicRecord* t = Kids(g)[2];
    EXPECT_EQ(GraphicTextGetRefPointJustEx(t), c.j_plain);
    Flag4(g, kTad, 1);
    RegenDatum(g);
    EXPECT_EQ(GraphicTextGetRefPointJustEx(t), c.j_above);
    const bool horizontal = std::fabs(c.p2.y - 2) <= std::fabs(c.p2.x - 3);
    const std::vector<V> tv = Vertices(t);
    if (horizontal) EXPECT_NEAR(tv[0].y, c.p2.y + 0.09, 1e-6);
    else EXPECT_NEAR(tv[0].x, c.p2.x - 0.09, 1e-6);
    // The leader runs on to the text box's far end (past the whole text).
    const V end = Vertices(Kids(g)[0])[3];
    double far_text = 0;
    // Vertex 0 is the reference point and the next four bound the box. The first of them seeds the
    // extreme; the others move it to the largest coordinate for a forward leader, the smallest for
    // a backward one.
    for (size_t i = 1; i <= 4; ++i) {
      const double along = horizontal ? tv[i].x : tv[i].y;
      const bool forward = horizontal ? c.p2.x > 3 : c.p2.y > 2;
      far_text = i == 1 ? along : forward ? std::max(far_text, along) : std::min(far_text, along);
    }
    const double end_along = horizontal ? end.x : end.y;
    // The leader's end is one gap away from the box's far end; the absolute value leaves the side
    // unchecked.
    EXPECT_NEAR(std::fabs(end_along - far_text), 0.09, 1e-6);
  }
}

TEST_F(DatumTest, ToleranceTextsAndOwnText) {
  GraphicRecord* g = Datum({0, 0}, {3, 2}, {5, 2.5});
  Flag4(g, kTol, 1);
  Real4(g, kTp, 0.2);
  Real4(g, kTm, 0.1);
  RegenDatum(g);
  std::vector<GraphicRecord*> k = Kids(g);
  ASSERT_EQ(k.size(), 5u);
  EXPECT_EQ(Text(k[3]), "+" + Formatted(0.2));
  EXPECT_EQ(Text(k[4]), "-" + Formatted(0.1));
  // Equal tolerances share one text, so four children remain instead of five.
  Real4(g, kTm, 0.2);
  RegenDatum(g);
  ASSERT_EQ(Kids(g).size(), 4u);
  Flag4(g, kTol, 0);
  void* data = MODLXNewEx(4);
  std::memcpy(data, "REF", 4);
  MODLXDisposeEx(GraphicSetKindData(g, data, 4));
  RegenDatum(g);
  k = Kids(g);
  ASSERT_EQ(k.size(), 3u);
  EXPECT_EQ(Text(k[2]), "REF");
}

TEST_F(DatumTest, FewerThanThreeVerticesAndHostilePoints) {
  GraphicRecord* g = NewDim(4);
  VertexRecord* v = VertexNewEx(1, 1, 0);
  GraphicVertexAdd(g, v);
  GraphicVertexAdd(g, v);
  VertexDispose(&v);
  // Marked dirty first, so that the cleared flag below proves the call finished its work despite
  // the missing vertex.
  GraphicSetDirty(g, 1);
  RegenDatum(g);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  EXPECT_TRUE(Kids(g).empty());
  GraphicRecord* n = Datum({0, 0}, {HUGE_VAL, 2}, {5, 2.5});
  RegenDatum(n);
  EXPECT_TRUE(Kids(n).empty());
  // Tip and text end coincide, which leaves the arrowhead no length, yet all three children are
  // still made.
  GraphicRecord* same = Datum({0, 0}, {3, 2}, {3, 2});
  Real4(same, kScale, 0);
  RegenDatum(same);
  ASSERT_EQ(Kids(same).size(), 3u);
  EXPECT_EQ(Vertices(Kids(same)[1]).size(), 1u);  // the arrowhead is a point
  EXPECT_NEAR(TextGetH(Kids(same)[2], nullptr), 0.18, 1e-9);  // scale 0 taken as 1
}

TEST_F(DatumTest, ThroughTheEngineAndThePicture) {
  // These come before the Flag4 calls, because writing a property makes the parameter block from
  // the variables as they stand then.
  TableSetNumericVar(vars, 20683, 1.2);  // $DIMTXT
  TableSetNumericVar(vars, 20675, 0.8);  // $DIMASZ
  TableSetNumericVar(vars, 20731, 0.3);  // $DIMGAP
  // a and c run forward, b and d back; a and b are horizontal, c and d vertical.
  GraphicRecord* a = Datum({20, 15}, {24, 17}, {30, 19});
  GraphicRecord* b = Datum({20, 15}, {16, 13}, {8, 11});
  GraphicRecord* c = Datum({20, 15}, {23, 19}, {25, 26});
  GraphicRecord* d = Datum({20, 15}, {17, 11}, {15, 3});
  Flag4(b, kTad, 1);
  Flag4(d, kTad, 1);
  View view(drawing, 800, 600);
  DrawingRedraw(drawing, view.view, nullptr, 1);
  for (GraphicRecord* g : {a, b, c, d}) {
    EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
    EXPECT_EQ(Kids(g).size(), 3u);
  }
  ExpectPicture(view.window, "datum_dimensions.png");
  // A scaled parametric copy shows the same value with a text twice as high.
  VertexRecord* two = VertexNewEx(2, 2, 2);
  Matrix* m = MatrixScaleEx(nullptr, two, nullptr);
  // The doubled points would measure 48 - 40 = 8, but the copy must still read 24 - 20 = 4, while
  // its text height goes from 1.2 to 2.4.
  GraphicRecord* scaled = GraphicCopyEx(a, m, 0, GRAPHIC_COPY_VERTICES | GRAPHIC_COPY_PARAMETRIC);
  MatrixDispose(&m);
  VertexDispose(&two);
  ASSERT_NE(scaled, nullptr);
  GraphicAdd(root, scaled);
  GraphicGetExtentsSel(scaled, 0);
  EXPECT_EQ(Text(Kids(scaled)[2]), Text(Kids(a)[2]));
  EXPECT_NEAR(TextGetH(Kids(scaled)[2], nullptr), 2 * TextGetH(Kids(a)[2], nullptr), 1e-9);
}

}  // namespace
}  // namespace dimtest
