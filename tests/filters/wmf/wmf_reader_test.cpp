// The metafile reader's drawing state and geometry, played without
// placement: the object table, the mapping and its y flip, the text
// alignment, pens by the table, open paths, shapes and texts.
#include <gtest/gtest.h>

#include <cmath>

#include "wmf_records.h"
#include "wmf_test_support.h"

namespace {

using wmftest::Metafile;
using namespace wmf;

// Plays small hand-built metafiles through the fixture's Play and then inspects the reader's state
// or the graphics left in its holder. Since nothing is placed, expected points are the file's own
// coordinates with y negated. Record parameters are 16-bit words in file order, which for moves,
// lines, extents and boxes means y before x and bottom, right, top, left, while point lists of
// polylines and polygons have x first. Several files can be played in one test, each checked after
// its own Play.
class WmfReaderTest : public wmftest::ReaderTest {};

using P = std::vector<std::pair<double, double>>;

TEST_F(WmfReaderTest, ObjectsTakeTheLowestFreeSlotAndReuseDeletedOnes) {
  Metafile m(4);
  m.Rec(kCreateBrushIndirect, {0, 0, 0, 0})
      .Rec(kCreatePenIndirect, {0, 1, 0, 0, 0})
      .Rec(kCreateBrushIndirect, {1, 0, 0, 0})
      .Rec(kDeleteObject, {0})
      .Rec(kCreatePenIndirect, {1, 0, 0, 0, 0});
  ASSERT_EQ(Play(m), 1 - 1);
  const auto& o = reader_->objects();
  // The header declares 4 objects, and the table holds one slot more.
  ASSERT_EQ(o.size(), 5u);
  EXPECT_EQ(o[0].function, kCreatePenIndirect);
  EXPECT_EQ(o[1].function, kCreatePenIndirect);
  EXPECT_EQ(o[2].function, kCreateBrushIndirect);
  // A function of 0 marks a free slot.
  EXPECT_EQ(o[3].function, 0);
}

TEST_F(WmfReaderTest, SelectionFollowsTheStoredFunction) {
  struct Case {
    const char* what;
    Metafile file;
    int32_t result;
  };
  std::vector<Case> cases;
  cases.push_back({"pen", Metafile(2), 0});
  cases.back().file.Rec(kCreatePenIndirect, {0, 0, 0, 0, 0}).Rec(kSelectObject, {0});
  cases.push_back({"free slot selects nothing", Metafile(2), 0});
  cases.back().file.Rec(kSelectObject, {1});
  cases.push_back({"index at the table size names nothing", Metafile(2), 0});
  // A file declaring 2 objects has slots 0 to 2, so 3 is the first index outside. 0xFFFF checks
  // the far end of the word.
  cases.back().file.Rec(kSelectObject, {3}).Rec(kSelectObject, {0xFFFF});
  cases.push_back({"region selects nothing", Metafile(2), 0});
  cases.back().file.Rec(kCreateRegion, {0, 6, 0, 0, 22, 0, 0, 0, 0, 10, 10}).Rec(kSelectObject, {0});
  cases.push_back({"short pen record", Metafile(2), kReadError});
  // One word short of the five a pen needs: style, two width words and two colour words.
  cases.back().file.Rec(kCreatePenIndirect, {0, 0, 0, 0});
  cases.push_back({"short font record", Metafile(2), kReadError});
  // Eight words are 16 bytes, which end before the face name at byte 18.
  cases.back().file.Rec(kCreateFontIndirect, {0, 0, 0, 0, 0, 0, 0, 0});
  cases.push_back({"short brush record", Metafile(2), kReadError});
  cases.back().file.Rec(kCreateBrushIndirect, {0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Play(c.file), c.result);
  }
}

TEST_F(WmfReaderTest, TheYAxisFlipsByTheExtentQuotient) {
  struct Case {
    int16_t window_y, viewport_y;
    // The values fit a whole-number quotient of window by viewport, with y left unflipped only
    // when it is negative. 1000 / -1000 is -1 and gives 1.0; 100 / -1000 truncates to 0 and gives
    // -1.0. A viewport extent of 0 must not be divided by and gives -1.0 as well.
    double sy;
  } cases[] = {{1000, -1000, 1.0}, {100, -1000, -1.0}, {1000, 1000, -1.0}, {-1000, 10, 1.0}, {5, 0, -1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window_y);
    Metafile m;
    m.Rec(kSetWindowExt, {c.window_y, 1000}).Rec(kSetViewportExt, {c.viewport_y, 1000});
    ASSERT_EQ(Play(m), 0);
    EXPECT_EQ(reader_->sy(), c.sy);
  }
}

TEST_F(WmfReaderTest, TextAlignmentValues) {
  struct Case {
    // Both 2 and 6 give 3, and 0x106 gives the same as 6, so bit 0x100 has no influence on the
    // result.
    int16_t align, value;
  } cases[] = {{6, 3}, {2, 3}, {24, 8}, {0, 0}, {4, 1}, {0x106, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    Metafile m;
    m.Rec(kSetTextAlign, {c.align});
    ASSERT_EQ(Play(m), 0);
    EXPECT_EQ(reader_->text_align(), c.value);
  }
}

TEST_F(WmfReaderTest, MapModesOutsideOneToEightFail) {
  for (int16_t mode : {0, 9, -1}) {
    Metafile m;
    m.Rec(kSetMapMode, {mode});
    // A bad mode ends the import with the end-of-file code, not with kReadError as the short
    // object records do.
    EXPECT_EQ(Play(m), kUnexpectedEof) << mode;
  }
  Metafile ok;
  ok.Rec(kSetMapMode, {8});
  EXPECT_EQ(Play(ok), 0);
}

TEST_F(WmfReaderTest, PensGiveLineStylesAndScaleSystems) {
  Metafile m(2);
  // Style 1 with width 0 gives a dashed line in scale system 2. The pen stays selected for both
  // polylines, so they must share one line style.
  m.Rec(kCreatePenIndirect, {1, 0, 0, 0, 0}).Rec(kSelectObject, {0});
  m.Rec(kPolyline, {2, 0, 0, 10, 0}).Rec(kPolyline, {2, 0, 5, 10, 5});
  // The first pen still occupies slot 0, so this one is selected as 1. Its width of 5 goes into
  // the graphic's pen width, with scale system 0.
  m.Rec(kCreatePenIndirect, {0, 5, 0, 0xFF, 0}).Rec(kSelectObject, {1});
  m.Rec(kPolyline, {2, 0, 9, 10, 9});
  ASSERT_EQ(Play(m), 0);
  ASSERT_EQ(Count(), 3);
  TableRecord* styles = DrawingGetTable(d_.drawing, "_LineStyles_");
  char name[64] = {};
  LineStyleGetName(styles, GraphicGetPenStyle(At(0)), name, sizeof name);
  EXPECT_STREQ(name, "DASHED");
  EXPECT_EQ(GraphicGetScaleSystem(At(0)), 2);
  EXPECT_EQ(GraphicGetPenStyle(At(1)), GraphicGetPenStyle(At(0)));
  EXPECT_EQ(GraphicGetScaleSystem(At(2)), 0);
  EXPECT_EQ(GraphicGetPenWidth(At(2)), 5);
  EXPECT_EQ(GraphicGetPenColor(At(2)), 0xFF);
  EXPECT_EQ(GraphicGetPenStyle(At(2)), LineStyleGetID(styles, "CONTINUOUS"));
}

TEST_F(WmfReaderTest, MovesAndLinesMakeOnePathUnclosed) {
  Metafile m;
  // The last line returns to the starting point, but the path stays open: only shape records make
  // closed graphics.
  m.Rec(kMoveTo, {0, 0}).Rec(kLineTo, {0, 10}).Rec(kLineTo, {10, 10}).Rec(kLineTo, {10, 0}).Rec(kLineTo, {0, 0});
  ASSERT_EQ(Play(m), 0);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(Points(At(0)), (P{{0, 0}, {10, 0}, {10, -10}, {0, -10}, {0, 0}}));
  EXPECT_EQ(GraphicGetClosed(At(0)), 0);
  EXPECT_TRUE(VertexGetFlags(GraphicVertexAt(At(0), 0)) & VERTEX_PEN_DOWN);
}

TEST_F(WmfReaderTest, APenSelectionEndsTheOpenPath) {
  Metafile m(1);
  m.Rec(kCreatePenIndirect, {0, 0, 0, 0, 0});
  // The selection finishes the first path but keeps the current position, so the next line starts
  // at (5, 0) where the first one ended.
  m.Rec(kMoveTo, {0, 0}).Rec(kLineTo, {0, 5}).Rec(kSelectObject, {0}).Rec(kLineTo, {5, 5});
  ASSERT_EQ(Play(m), 0);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Points(At(0)), (P{{0, 0}, {5, 0}}));
  EXPECT_EQ(Points(At(1)), (P{{5, 0}, {5, -5}}));
}

TEST_F(WmfReaderTest, AMoveBackToTheLastMoveSplitsThePath) {
  Metafile m;
  m.Rec(kMoveTo, {0, 0}).Rec(kLineTo, {0, 10}).Rec(kMoveTo, {0, 20}).Rec(kLineTo, {0, 30});
  // The line back to (20, 0) reaches the point of the last move and is kept as an ordinary vertex.
  // The final move ends that path and, with no line after it, adds no graphic.
  m.Rec(kLineTo, {10, 30}).Rec(kLineTo, {0, 20}).Rec(kMoveTo, {50, 50});
  ASSERT_EQ(Play(m), 0);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Points(At(0)), (P{{0, 0}, {10, 0}}));
  EXPECT_EQ(Points(At(1)), (P{{20, 0}, {30, 0}, {30, -10}, {20, 0}}));
}

TEST_F(WmfReaderTest, PolylinesAreContinuedByLineTo) {
  Metafile m;
  // The polyline leaves its last point (10, 0) as the current position and its path open, so the
  // line adds a third vertex instead of a second graphic.
  m.Rec(kPolyline, {2, 0, 0, 10, 0}).Rec(kLineTo, {10, 10});
  ASSERT_EQ(Play(m), 0);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(Points(At(0)), (P{{0, 0}, {10, 0}, {10, -10}}));
}

TEST_F(WmfReaderTest, APolylineOfOnePointDrawsNothingAndEndsThePath) {
  Metafile m;
  m.Rec(kMoveTo, {0, 0}).Rec(kLineTo, {0, 4}).Rec(kPolyline, {1, 7, 7}).Rec(kLineTo, {9, 9});
  ASSERT_EQ(Play(m), 0);
  // The two graphics are the path before the polyline and the one begun by the line after it; the
  // single point gives none.
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Points(At(0)), (P{{0, 0}, {4, 0}}));
}

TEST_F(WmfReaderTest, PolygonsAndRectanglesAreClosed) {
  Metafile m;
  // A polygon of 0 points is accepted and adds nothing, hence two graphics from three records.
  m.Rec(kPolygon, {3, 0, 0, 10, 0, 10, 10}).Rec(kRectangle, {20, 30, 10, 0}).Rec(kPolygon, {0});
  EXPECT_EQ(Play(m), 0);
  ASSERT_EQ(Count(), 2);
  // Closing repeats the first point as the last vertex, in addition to setting the closed flag.
  EXPECT_EQ(Points(At(0)), (P{{0, 0}, {10, 0}, {10, -10}, {0, 0}}));
  EXPECT_EQ(GraphicGetClosed(At(0)), 1);
  EXPECT_EQ(Points(At(1)), (P{{0, -10}, {30, -10}, {30, -20}, {0, -20}, {0, -10}}));
}

TEST_F(WmfReaderTest, PolyPolygonsJoinPiecesByPenUpMovesBackToTheAnchor) {
  Metafile m;
  m.Rec(kSetPolyFillMode, {2});
  // The words are the number of pieces, the size of each piece, then all points as x, y. The
  // pieces are not closed one by one as a single polygon is.
  m.Rec(kPolyPolygon, {2, 3, 3, 0, 0, 10, 0, 10, 10, 20, 20, 30, 20, 30, 30});
  ASSERT_EQ(Play(m), 0);
  ASSERT_EQ(Count(), 1);
  GraphicRecord* g = At(0);
  EXPECT_EQ(Points(g), (P{{0, 0}, {10, 0}, {10, -10}, {20, -20}, {30, -20}, {30, -30}, {0, 0}}));
  // Vertex 3 starts the second piece and vertex 6 is the return to the anchor (0, 0). Both are
  // reached with the pen up, so no line is drawn between the pieces.
  EXPECT_FALSE(VertexGetFlags(GraphicVertexAt(g, 3)) & VERTEX_PEN_DOWN);
  EXPECT_FALSE(VertexGetFlags(GraphicVertexAt(g, 6)) & VERTEX_PEN_DOWN);
  // Fill mode 2 is GDI's WINDING, and the brush reports it as 0.
  EXPECT_EQ(GraphicGetBrushWinding(g), 0);
}

TEST_F(WmfReaderTest, EllipsesArcsPiesAndRoundRectangles) {
  Metafile m;
  m.Rec(kSetWindowOrg, {100, 100}).Rec(kEllipse, {10, 20, 0, 0});
  ASSERT_EQ(Play(m), 0);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(GraphicGetKind(At(0)), GRAPHIC_KIND_ARC);
  // The box is 20 wide and 10 high, and the values are its half axes. The shifted window origin
  // moves the ellipse but must not alter them.
  EXPECT_DOUBLE_EQ(ArcGetMajor(At(0)), 10);
  EXPECT_DOUBLE_EQ(ArcGetMinor(At(0)), 5);

  Metafile arc;  // start and end on one ray: a full closed ellipse
  arc.Rec(kArc, {0, 20, 0, 20, 20, 20, 0, 0});
  ASSERT_EQ(Play(arc), 0);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(GraphicGetClosed(At(0)), 1);

  Metafile pie;
  // The first four words are the end ray and then the start ray, each y before x: the end is (0,
  // 10), the start (10, 0), and the box's centre (10, 10).
  pie.Rec(kPie, {10, 0, 0, 10, 20, 20, 0, 0}).Rec(kChord, {10, 0, 0, 10, 20, 20, 0, 0});
  ASSERT_EQ(Play(pie), 0);
  ASSERT_EQ(Count(), 4);
  // Each record gives two graphics, the straight part being the second. A pie runs from the start
  // through the centre to the end, a chord directly from start to end.
  EXPECT_EQ(Points(At(1)), (P{{10, 0}, {10, -10}, {0, -10}}));
  EXPECT_EQ(Points(At(3)), (P{{10, 0}, {0, -10}}));

  Metafile round;
  round.Rec(kRoundRect, {4, 4, 20, 20, 0, 0});
  ASSERT_EQ(Play(round), 0);
  ASSERT_EQ(Count(), 5);
  // The last of the five graphics holds the four straight edges, two vertices each. Vertex 2
  // begins the second edge and is reached with the pen up, which leaves the corner open for its
  // arc.
  EXPECT_EQ(GraphicVertexCount(At(4), 0, -1), 8);
  EXPECT_FALSE(VertexGetFlags(GraphicVertexAt(At(4), 2)) & VERTEX_PEN_DOWN);
}

TEST_F(WmfReaderTest, TheThreeTextRecords) {
  std::vector<uint8_t> out = {2, 0, 'A', 'B', 7, 0, 5, 0};
  // The words are y 7, x 5, a count of 3 and options 4, which is GDI's clipping flag. With it a
  // rectangle of 8 bytes stands before the characters; without skipping it the text would be read
  // from the zeros.
  std::vector<uint8_t> ext = {7, 0, 5, 0, 3, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'X', 'Y', 'Z', 0};
  std::vector<uint8_t> draw = {2, 0, 0, 0, 5, 0, 7, 0, 0, 0, 0, 0, 'H', 'i', 0, 0};
  Metafile m;
  m.Raw(kTextOut, out).Raw(kExtTextOut, ext).Raw(kDrawText, draw);
  ASSERT_EQ(Play(m), 0);
  ASSERT_EQ(Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(GraphicGetKind(At(i)), GRAPHIC_KIND_TEXT);
    // No font record is played, so 24 is the height the reader uses by default.
    EXPECT_EQ(GraphicGetTextHeight(At(i)), 24);
  }
  EXPECT_EQ(reader_->text_align(), 2);
  double x0, y0, x1, y1;
  reader_->bounds(&x0, &y0, &x1, &y1);
  EXPECT_LT(x0, x1);
  EXPECT_LT(y0, y1);
}

TEST_F(WmfReaderTest, FontStyleBitsAndEscapement) {
  std::vector<uint8_t> font(50, 0);
  font[0] = 40;                  // height
  // Words are stored low byte first: 0x0384 is 900 tenths of a degree, a quarter turn, and 0x02BC
  // below is 700.
  font[4] = 0x84, font[5] = 3;   // escapement 900
  font[8] = 0xBC, font[9] = 2;   // weight 700
  // These three bytes are the italic, underline and strike-out flags.
  font[10] = 1, font[11] = 1, font[12] = 1;
  const char face[] = "Arial";
  // Only the five letters are copied; the zero-filled vector supplies the terminator.
  std::copy(face, face + 5, font.begin() + 18);
  Metafile m(1);
  // There is no kSelectObject between the two records, so creating the font alone has to make it
  // the current one for the text.
  m.Raw(kCreateFontIndirect, font).Raw(kTextOut, {1, 0, 'A', 0, 0, 0, 0, 0});
  ASSERT_EQ(Play(m), 0);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(GraphicGetTextStyle(At(0)), 2 | 1 | 0x100 | 4);
  EXPECT_EQ(GraphicGetTextHeight(At(0)), 40);
  char got[64] = {};
  GraphicGetTextFont(At(0), got, sizeof got);
  EXPECT_STREQ(got, "Arial");
}

}  // namespace
