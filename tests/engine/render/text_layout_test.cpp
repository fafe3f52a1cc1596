// Text layout: the line-end rule, the height helpers, frames set from a
// reference point per justification, the width flag, reference-point
// classification, mirrored frames, natural widths against FreeType, whole
// long lines, mode derivation, the map matrix and the seams.
#include <cmath>
#include <cstring>

#include "core/vertex.h"
#include "draw_fixture.h"
#include "render/text.h"
#include "text_oracle.h"

namespace qv::test {
namespace {

// The tests go from plain string helpers to text graphics laid out by TextUpdate. A frame is six
// vertices: the reference point, top left, bottom left, bottom right, top right, and top left
// again. A test sets it through TextSetVWHAEx or writes the corners directly, runs the layout
// where one is needed, and reads back vertices, width factor and flags. The 0x7000 bits of
// text_flags are pending work for the layout, so tests with a hand-made frame clear them first.
// The last test changes the shared engine state and puts it back.
TEST(TextLinesTest, LineEndRuleTable) {
  // Two line-end characters in a row, alike or not, make one line end. In "a\n\n\nb" the first two
  // are one end and the third is another, which gives "a", "" and "b". An empty text still has one
  // empty line. The ends value is 1 just for the row that stops at a line end.
  struct Case {
    const char* text;
    std::vector<std::string> lines;
    int32_t ends;
  } cases[] = {
      {"abc", {"abc"}, 0},
      {"abc\r\n", {"abc", ""}, 1},
      {"a\n\nb", {"a", "b"}, 0},
      {"a\n\n\nb", {"a", "", "b"}, 0},
      {"a\r\rb", {"a", "b"}, 0},
      {"a\n\rb", {"a", "b"}, 0},
      {"a\rb\nc", {"a", "b", "c"}, 0},
      {"", {""}, 0},
  };
  for (const Case& c : cases) {
    // -1 is a value no row expects, so an output left unwritten would fail.
    int32_t ends = -1;
    EXPECT_EQ(TextGetLineFrames(c.text, &ends), static_cast<int32_t>(c.lines.size())) << c.text;
    EXPECT_EQ(ends, c.ends) << c.text;
    std::vector<std::string> got;
    int32_t len = 0;
    const char* cursor = nullptr;
    // The first call gives only a length, because the first line starts at the text itself. The
    // cursor carries the position on to the next calls, which also return each line's start.
    ASSERT_EQ(TextGetLineFirst(c.text, &len, &cursor), 1);
    got.emplace_back(c.text, static_cast<size_t>(len));
    const char* line = nullptr;
    while (TextGetLineNext(&line, &len, &cursor)) got.emplace_back(line, static_cast<size_t>(len));
    EXPECT_EQ(got, c.lines) << c.text;
  }
  // The outputs start out non-zero to show that a null text resets them and does not leave them as
  // they were.
  int32_t len = 7;
  const char* cursor = "x";
  EXPECT_EQ(TextGetLineFrames(nullptr, nullptr), 0);
  EXPECT_EQ(TextGetLineFirst(nullptr, &len, &cursor), 0);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(cursor, nullptr);
  EXPECT_EQ(TextGetMaxLineLen(nullptr), 0);
  // The longest line is "abcd"; line-end characters are not counted.
  EXPECT_EQ(TextGetMaxLineLen("ab\r\nabcd\nx"), 4);
}

TEST(TextLinesTest, HeightHelpers) {
  // Three lines of 2 with two gaps of 0.5 between them make 7. The next two rows show that the
  // signs of height and spacing are ignored.
  EXPECT_DOUBLE_EQ(TextEngineHeightOf(2.0, 0.5, "a\nb\nc"), 7.0);
  EXPECT_DOUBLE_EQ(TextEngineHeightOf(2.0, -0.5, "a\nb\nc"), 7.0);
  EXPECT_DOUBLE_EQ(TextEngineHeightOf(-2.0, 0.5, "a\nb\nc"), 7.0);
  EXPECT_DOUBLE_EQ(TextEngineHeightOf(2.0, 0.5, "abc"), 2.0);
  EXPECT_DOUBLE_EQ(TextEngineHeightOf(1.0, 0, ""), 1.0);
  // The inverse of the sum above: (7 - 2 * 0.5) / 3 = 2. A single line has no gap, so the spacing
  // of 9 in the next row plays no part.
  EXPECT_DOUBLE_EQ(TextEngineSingleLineHeightOf(7.0, 0.5, "a\nb\nc"), 2.0);
  EXPECT_DOUBLE_EQ(TextEngineSingleLineHeightOf(-7.0, 9.0, "abc"), 7.0);
  EXPECT_EQ(TextEngineHeightOf(2.0, 0.5, nullptr), 0);
  EXPECT_EQ(TextEngineSingleLineHeightOf(7.0, 0.5, nullptr), 0);
}

class TextTest : public DrawTest {
 protected:
  // The default mode 0 leaves the mode for the layout to derive from the frame. With a null text
  // no string is set here, and the test passes one later.
  GraphicRecord* NewText(const char* text, int16_t mode = 0, double height = 1.0) {
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_TEXT, nullptr, 1);
    EXPECT_NE(g, nullptr);
    GraphicSetTextFont(g, "Arial");
    GraphicSetTextHeight(g, height);
    GraphicSetTextMode(g, mode);
    if (text) GraphicSetInfoString(g, text);
    GraphicAdd(root_, g);
    return g;
  }
  // Counts vertices from 1, as the comments here do, while GraphicVertexAt counts from 0.
  static engine::text::Pt V(GraphicRecord* g, int i) { return engine::text::Get(GraphicVertexAt(g, i - 1)); }
  // Writes x and y only, and raises no flag. A caller that wants a layout afterwards must mark the
  // graphic dirty, and must clear the pending bits if the frame is to count as it stands.
  static void SetFrame(GraphicRecord* g, std::initializer_list<std::pair<double, double>> corners) {
    int i = 0;  // the reference point, then the four corners
    for (auto [x, y] : corners) {
      VertexRecord* v = GraphicVertexAt(g, i++);
      v->x = x, v->y = y;
    }
    VertexRecord* v6 = GraphicVertexAt(g, 5);
    VertexRecord* v2 = GraphicVertexAt(g, 1);
    v6->x = v2->x, v6->y = v2->y;
  }
};

TEST_F(TextTest, NewTextGetsTheInitialFrameAndPendingFlags) {
  GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_TEXT, nullptr, 1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->vertex_count, 6);
  EXPECT_EQ(g->text_flags & 0x7000, 0x7000);
  EXPECT_EQ(g->words.text.justification, TEXT_JUSTIFY_NONE);
  // -1 stands until a layout works out the factor; a natural layout makes it 1.
  EXPECT_DOUBLE_EQ(g->words.text.width_factor, -1.0);
  // Height 1 from the origin down, width 0.
  EXPECT_DOUBLE_EQ(V(g, 3).y, -1.0);
  EXPECT_DOUBLE_EQ(V(g, 4).x, 0.0);
  // This graphic was never added to root_, so the test disposes of it itself.
  GraphicDispose(&g);
}

TEST_F(TextTest, SetVWHAExOffsetsPerJustification) {
  GraphicRecord* g = NewText("x");
  VertexRecord* ref = VertexNewEx(10, 20, 3);
  // The low two bits of the code pick the column (left, centre, right, with 3 as left) and the
  // next two the row (top, middle, bottom, with 3 as bottom). For code 6, column 2 and row 1, the
  // left edge is 10 - 4 = 6 and the top is 20 + 2 / 2 = 21.
  struct Case {
    int16_t j;
    double left, top;
  } cases[] = {{0, 10, 20}, {1, 8, 20}, {2, 6, 20}, {3, 10, 20}, {4, 10, 21}, {5, 8, 21},
               {6, 6, 21}, {8, 10, 22}, {9, 8, 22}, {10, 6, 22}, {12, 10, 22}};
  for (const Case& c : cases) {
    ASSERT_EQ(TextSetVWHAEx(g, ref, 4, 2, 0, nullptr, c.j), 1);
    EXPECT_DOUBLE_EQ(V(g, 2).x, c.left) << c.j;
    EXPECT_DOUBLE_EQ(V(g, 2).y, c.top) << c.j;
    EXPECT_DOUBLE_EQ(V(g, 3).y, c.top - 2) << c.j;
    EXPECT_DOUBLE_EQ(V(g, 4).x, c.left + 4) << c.j;
    EXPECT_DOUBLE_EQ(V(g, 5).y, c.top) << c.j;
    EXPECT_DOUBLE_EQ(V(g, 6).x, V(g, 2).x) << c.j;
    EXPECT_DOUBLE_EQ(V(g, 4).z, 3) << c.j;
    EXPECT_EQ(g->words.text.justification, static_cast<uint16_t>(c.j));
  }
  // 4096 keeps the stored code; a quarter turn turns the frame about the
  // reference point.
  ASSERT_EQ(TextSetVWHAEx(g, ref, 4, 2, M_PI / 2, "y", TEXT_JUSTIFY_NONE), 1);
  EXPECT_EQ(g->words.text.justification, 12);
  EXPECT_NEAR(V(g, 4).x, 10, 1e-12);  // (4, -2) turned about (10, 20) from (10, 22)
  // The top-left corner lies (0, 2) from the reference point before the turn and (-2, 0) after it,
  // so x is 10 - 2 = 8.
  EXPECT_NEAR(V(g, 2).x, 8, 1e-12);
  EXPECT_NEAR(V(g, 4).y, 24, 1e-12);
  EXPECT_EQ(TextGetText(g, nullptr, 0), 1);
  EXPECT_EQ(TextSetVWHAEx(root_, ref, 4, 2, 0, nullptr, 0), 0);
  VertexDispose(&ref);
}

TEST_F(TextTest, WidthFlagOnlyForZeroWidthAndRealHeight) {
  GraphicRecord* g = NewText("x");
  struct Case {
    double w, h;
    bool flag;
  } cases[] = {{0, 10, true}, {0, 0, false}, {0, 1e-8, false}, {1, 10, false}, {0, -10, false}};
  for (const Case& c : cases) {
    // All three bits are raised before each call, so the checks see both that the call clears them
    // and that it leaves 0x4000 alone for a zero width with a real, positive height. A height of
    // 1e-8 counts as zero.
    g->text_flags |= 0x7000;
    TextSetVWHAEx(g, nullptr, c.w, c.h, 0, nullptr, 0);
    EXPECT_EQ((g->text_flags & 0x7000) == 0x4000, c.flag) << c.w << " " << c.h;
    EXPECT_EQ(g->text_flags & 0x3000, 0);
    EXPECT_DOUBLE_EQ(g->words.text.width_factor, -1.0);
    EXPECT_TRUE(g->header.flags & GRAPHIC_NEEDS_REGEN);
  }
}

TEST_F(TextTest, ReferencePointClassification) {
  GraphicRecord* g = NewText("x");
  VertexRecord* ref = VertexNewEx(0, 0, 0);
  TextSetVWHAEx(g, ref, 4, 2, 0.3, nullptr, 0);
  const double c = std::cos(0.3), s = std::sin(0.3);
  // The codes are row * 4 + column, as in the justification. The last row is 0.001 off the top
  // centre and already matches no point, which gives 4096.
  struct Case {
    double x, y;  // in frame units from the top-left corner
    int16_t code;
  } cases[] = {{0, 0, 0}, {2, 0, 1}, {4, 0, 2}, {0, -1, 4}, {2, -1, 5},
               {4, -1, 6}, {0, -2, 8}, {2, -2, 9}, {4, -2, 10}, {2.001, 0, 4096}};
  for (const Case& k : cases) {
    // Only the reference point moves; the frame stays. The offset is turned by the frame's own 0.3
    // radians, with y negative going down from the top edge.
    VertexRecord* v1 = GraphicVertexAt(g, 0);
    v1->x = k.x * c - k.y * s;
    v1->y = k.x * s + k.y * c;
    EXPECT_EQ(GraphicTextGetRefPointJustEx(g), k.code) << k.x << " " << k.y;
  }
  // A null graphic gives the same 0 as a top-left reference point.
  EXPECT_EQ(GraphicTextGetRefPointJustEx(nullptr), 0);
  VertexDispose(&ref);
}

TEST_F(TextTest, ReadOutsOfNormalAndMirroredFrames) {
  GraphicRecord* g = NewText("x", 2);
  SetFrame(g, {{0, 0}, {0, 0}, {0, -2}, {5, -2}, {5, 0}});
  g->header.flags &= ~GRAPHIC_NEEDS_REGEN;
  // With the regeneration mark and the pending bits cleared, the hand-made corners stand as a
  // finished frame.
  g->text_flags &= ~0x7000;
  double w, h, a, o;
  int32_t r;
  ASSERT_EQ(TextGetWHAOR(g, nullptr, &w, &h, &a, &o, &r), 1);
  EXPECT_DOUBLE_EQ(w, 5);
  EXPECT_DOUBLE_EQ(h, 2);
  EXPECT_DOUBLE_EQ(a, 0);
  EXPECT_DOUBLE_EQ(o, 0);
  EXPECT_EQ(r, 1);
  // Mirrored along the base line.
  SetFrame(g, {{0, 0}, {0, 0}, {0, -2}, {-5, -2}, {-5, 0}});
  ASSERT_EQ(TextGetWHAOR(g, nullptr, &w, &h, &a, &o, &r), 1);
  EXPECT_EQ(r, 0);
  // Mirroring shows in the sign of the height, not in the width: the frame is still 2 high but
  // reads -2. The horizontal scale below takes the same sign, so a factor of 1.5 reads -1.5.
  EXPECT_DOUBLE_EQ(TextGetH(g, nullptr), -2);
  g->words.text.width_factor = 1.5;
  EXPECT_DOUBLE_EQ(TextGetXScale(g), -1.5);
  // It stays mirrored through a layout.
  GraphicSetDirty(g, 1);
  TextUpdate(g);
  ASSERT_EQ(TextGetWHAOR(g, nullptr, &w, &h, &a, &o, &r), 1);
  EXPECT_EQ(r, 0);
  EXPECT_NEAR(h, -2, 1e-9);
  // A sheared frame reports its obliquity.
  SetFrame(g, {{0, 0}, {1, 0}, {0, -2}, {5, -2}, {6, 0}});
  // The left edge runs from (0, -2) to (1, 0), a direction of atan2(2, 1), about 63.4 degrees.
  // Upright would be 90, so the obliquity is about -26.6 degrees.
  EXPECT_NEAR(TextGetO(g, nullptr) + 0, std::atan2(2, 1) - M_PI / 2, 1e-12);
}

TEST_F(TextTest, NaturalWidthOfArialMatchesFreeType) {
  FaceOracle oracle;
  GraphicRecord* g = NewText(nullptr, 1, 10.0);
  VertexRecord* ref = VertexNewEx(0, 0, 0);
  // Width 0 with a real height raises the width flag, which asks the layout for the natural width.
  TextSetVWHAEx(g, ref, 0, 10, 0, "jolly World", 0);
  TextUpdate(g);
  // The frame height of 10 covers one font cell, so font units turn into drawing units by 10 /
  // Cell().
  double expected = 10.0 * oracle.InkWidth("jolly World") / oracle.Cell();
  EXPECT_NEAR(TextGetW(g, nullptr), expected, 1e-9);
  EXPECT_NEAR(TextGetH(g, nullptr), 10.0, 1e-9);
  EXPECT_DOUBLE_EQ(g->words.text.width_factor, 1.0);
  EXPECT_FALSE(g->header.flags & GRAPHIC_NEEDS_REGEN);
  EXPECT_EQ(g->text_flags & 0x7000, 0);
  // Vertex flags after layout.
  EXPECT_EQ(GraphicVertexAt(g, 0)->flags & 0xF1, 0);
  // The low bit is pen-down: clear on the top-left corner, where the outline starts, and set on
  // the corner checked next.
  EXPECT_EQ(GraphicVertexAt(g, 1)->flags & 0xF1, 0x50);
  EXPECT_EQ(GraphicVertexAt(g, 3)->flags & 0xF1, 0x51);
  // A natural text gets its natural width back after a width was set.
  TextSetVWHAEx(g, ref, 3, 10, 0, nullptr, 0);
  TextUpdate(g);
  EXPECT_NEAR(TextGetW(g, nullptr), expected, 1e-9);
  VertexDispose(&ref);
}

TEST_F(TextTest, LongLinesAreMeasuredWhole) {
  FaceOracle oracle;
  // At 300 characters the line would not fit a 256-byte buffer, so a cut line would show as a
  // smaller width.
  std::string line(300, 'x');
  GraphicRecord* g = NewText(nullptr, 1, 1.0);
  TextSetVWHAEx(g, nullptr, 0, 1, 0, line.c_str(), 0);
  TextUpdate(g);
  EXPECT_NEAR(TextGetW(g, nullptr), static_cast<double>(oracle.InkWidth(line)) / oracle.Cell(), 1e-9);
  // The measuring export too: 300 characters are three times 100.
  TextEngineSetup(0, 0, 1, 1);
  double w100 = TextEngineWidthOf(100, 0, 0, 0, 0, 0, 0, "Arial", 0, std::string(100, 'x').c_str(), 0);
  double w300 = TextEngineWidthOf(100, 0, 0, 0, 0, 0, 0, "Arial", 0, line.c_str(), 0);
  EXPECT_GT(w100, 0);
  EXPECT_NEAR(w300 / w100, 3.0, 0.01);
  EXPECT_EQ(TextEngineWidthOf(100, 0, 0, 0, 0, 0, 0, "Arial", 0, "", 0), 0);
  // With 0 as the third setup value the measuring call gives 0 even for a real character, so the
  // setup above has to come before the measurements.
  TextEngineSetup(0, 0, 0, 1);
  EXPECT_EQ(TextEngineWidthOf(100, 0, 0, 0, 0, 0, 0, "Arial", 0, "x", 0), 0);
}

TEST_F(TextTest, HeightFlagMakesLinesTimesAttributeHeight) {
  GraphicRecord* g = NewText(nullptr, 1, 2.0);
  VertexRecord* ref = VertexNewEx(1, 1, 0);
  TextSetVWHAEx(g, ref, 0, 5, 0, nullptr, 0);
  // The text is set after the frame on purpose. The frame call clears the height bit, and the new
  // text makes the layout replace the height of 5 with 3 lines * 2.0 = 6.
  GraphicSetInfoString(g, "ab\ncd\nef");
  TextUpdate(g);
  EXPECT_NEAR(TextGetH(g, nullptr), 6.0, 1e-9);
  EXPECT_NEAR(TextGetSLH(g, nullptr), 2.0, 1e-9);
  EXPECT_DOUBLE_EQ(V(g, 2).x, 1);
  EXPECT_DOUBLE_EQ(V(g, 2).y, 1);
  // Justification 12 lays out like top.
  g->words.text.justification = 12;
  GraphicSetDirty(g, 1);
  TextUpdate(g);
  EXPECT_NEAR(V(g, 2).y, 1, 1e-9);
  VertexDispose(&ref);
}

TEST_F(TextTest, ModeIsDerivedOnceFromTheFrame) {
  // Each row starts from the natural frame and changes one thing: nothing gives mode 1, double
  // width gives mode 2, and a top edge moved by 0.5 gives mode 3.
  struct Case {
    bool shear;
    double width_scale;
    int16_t mode;
  } cases[] = {{false, 1.0, 1}, {false, 2.0, 2}, {true, 1.0, 3}};
  for (const Case& c : cases) {
    GraphicRecord* g = NewText(nullptr, 1, 1.0);
    TextSetVWHAEx(g, nullptr, 0, 1, 0, "Wide", 0);
    // This first layout is needed for the natural width, from which the changed frame is built.
    TextUpdate(g);
    double w = TextGetW(g, nullptr) * c.width_scale;
    SetFrame(g, {{0, 0}, {c.shear ? 0.5 : 0, 0}, {0, -1}, {w, -1}, {w + (c.shear ? 0.5 : 0), 0}});
    GraphicSetTextMode(g, 0);
    // Cleared after the mode is set, so that no bit raised by the setter makes the layout replace
    // the hand-made frame.
    g->text_flags &= ~0x7000;
    GraphicSetDirty(g, 1);
    TextUpdate(g);
    EXPECT_EQ(GraphicGetTextMode(g), c.mode) << c.width_scale << c.shear;
    if (c.mode == 2) {
      // The factor is frame width over natural width, here 2. Mode 2 keeps the frame as it was
      // set.
      EXPECT_NEAR(g->words.text.width_factor, 2.0, 1e-6);
      EXPECT_NEAR(TextGetW(g, nullptr), w, 1e-9);
    }
    if (c.mode == 3) {
      // In mode 3 the graphic is still marked for regeneration after the layout.
      EXPECT_TRUE(g->header.flags & GRAPHIC_NEEDS_REGEN);
    }
  }
}

// A text in its natural frame whose mode is derived from the frame is laid
// out exactly as the same text whose mode was already decided (the layout
// made to decide the mode serves the layout itself): lines, alignments and
// styles alike.
TEST_F(TextTest, DerivingTheModeLaysOutAsADecidedMode) {
  struct Case {
    const char* text;
    int16_t format, style;
  } cases[] = {
      {"Wide", 0, 0}, {"one\ntwo lines\nthree", 2, 0}, {"one\ntwo lines", 1, 0},
      {"Bold\nlines", 6, TEXT_STYLE_BOLD}, {"all in capitals", 0, TEXT_STYLE_CAPITALS}, {"x", 0, TEXT_STYLE_ITALIC},
  };
  // Lays the text out once in mode 1, then rewrites the corners from the measured width and
  // height. Both graphics of a row are built this way, so they start from the same frame.
  auto make = [&](const Case& c) {
    GraphicRecord* g = NewText(nullptr, 1, 1.0);
    GraphicSetTextFormat(g, c.format);
    GraphicSetTextStyle(g, c.style);
    TextSetVWHAEx(g, nullptr, 0, 1, 0, c.text, 0);
    TextUpdate(g);
    const double w = TextGetW(g, nullptr), h = TextGetH(g, nullptr);
    SetFrame(g, {{0, 0}, {0, 0}, {0, -h}, {w, -h}, {w, 0}});
    g->text_flags &= ~0x7000;
    return g;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " format " << c.format << " style " << c.style);
    GraphicRecord* derived = make(c);
    GraphicSetTextMode(derived, 0);
    GraphicSetDirty(derived, 1);
    TextUpdate(derived);
    const int16_t mode = GraphicGetTextMode(derived);
    // A mode still at 0 would mean nothing was derived, and the second graphic would then not be a
    // decided one to compare with.
    ASSERT_NE(mode, 0);
    GraphicRecord* decided = make(c);
    const uint16_t flags = decided->text_flags;
    GraphicSetTextMode(decided, mode);
    // Putting the flags back undoes what setting the mode did to them, so this text goes into the
    // layout with no pending bits.
    decided->text_flags = flags;
    GraphicSetDirty(decided, 1);
    TextUpdate(decided);
    for (int i = 1; i <= 6; ++i) {
      EXPECT_NEAR(V(derived, i).x, V(decided, i).x, 1e-12) << i;
      EXPECT_NEAR(V(derived, i).y, V(decided, i).y, 1e-12) << i;
    }
    // The factors must be equal exactly, while the corners above may differ by rounding.
    EXPECT_EQ(derived->words.text.width_factor, decided->words.text.width_factor);
  }
}

TEST_F(TextTest, MapMatrixPutsLayoutOnTheFrame) {
  GraphicRecord* g = NewText(nullptr, 1, 1.0);
  VertexRecord* ref = VertexNewEx(3, 4, 0);
  TextSetVWHAEx(g, ref, 0, 2, 0.5, "Map", 0);
  TextUpdate(g);
  Matrix* m = GraphicTextGetMapMatrix(g, 0);
  ASSERT_NE(m, nullptr);
  engine::text::Layout l;
  ASSERT_TRUE(engine::text::LayoutFromGraphic(g, &l));
  // Two opposite corners are checked: the layout's top right must land on vertex 5 and its bottom
  // left on vertex 3. The caller owns the matrix and disposes of it.
  engine::text::Pt tr = engine::text::Apply(*m, l.frames[0].tr);
  engine::text::Pt bl = engine::text::Apply(*m, l.frames[0].bl);
  EXPECT_NEAR(tr.x, V(g, 5).x, 1e-9);
  EXPECT_NEAR(tr.y, V(g, 5).y, 1e-9);
  EXPECT_NEAR(bl.x, V(g, 3).x, 1e-9);
  EXPECT_NEAR(bl.y, V(g, 3).y, 1e-9);
  MatrixDispose(&m);
  // An empty text maps only onto a frame of zero width.
  GraphicSetInfoString(g, "");
  // With nothing pending the frame keeps the width of "Map", which an empty layout of width 0
  // cannot be scaled to, so no matrix comes back.
  g->text_flags = 0;
  EXPECT_EQ(GraphicTextGetMapMatrix(g, 0), nullptr);
  TextSetVWHAEx(g, ref, 0, 0, 0, nullptr, 0);
  // Left and right edges both lie at x 3, which makes a frame 2 high and of no width.
  SetFrame(g, {{3, 4}, {3, 4}, {3, 2}, {3, 2}, {3, 4}});
  m = GraphicTextGetMapMatrix(g, 0);
  EXPECT_NE(m, nullptr);
  MatrixDispose(&m);
  VertexDispose(&ref);
}

TEST_F(TextTest, RotateAndExternalJustify) {
  GraphicRecord* g = NewText("x", 1);
  VertexRecord* ref = VertexNewEx(0, 0, 0);
  TextSetVWHAEx(g, ref, 4, 2, 0, nullptr, 0);
  // Cleared so the check after the turn shows that setting the angle does not mark the graphic.
  g->header.flags &= ~GRAPHIC_NEEDS_REGEN;
  EXPECT_EQ(TextSetA(g, M_PI / 2), 1);
  EXPECT_NEAR(TextGetA(g, nullptr), M_PI / 2, 1e-12);
  EXPECT_FALSE(g->header.flags & GRAPHIC_NEEDS_REGEN);
  // 0x15 is 16 + 5. As with the dragger, the low four bits are kept, and bit 0x1000 asks the
  // layout to apply the new justification.
  TextExternalJustify(g, 0x15);
  EXPECT_EQ(g->words.text.justification, 5);
  EXPECT_TRUE(g->text_flags & 0x1000);
  VertexDispose(&ref);
}

TEST(TextEngineTest, UsersCountWithApplications) {
  // Other applications may already be counted, so the test compares with the count it finds and
  // does not expect 0.
  int32_t before = engine::text::State().users;
  AppRecord* app = AppNewEx(nullptr, nullptr, "", nullptr, "Drafting", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(engine::text::State().users, before + 1);
  AppDispose(&app);
  EXPECT_EQ(engine::text::State().users, before);
  // The state is shared by the whole process. It is copied before the count is forced to 0 and
  // written back at the end, so later tests find it unchanged.
  engine::text::EngineState saved = engine::text::State();
  engine::text::State().users = 0;
  EXPECT_EQ(TextEngineDone(), 0);  // never below 0
  EXPECT_EQ(TextEngineInit(), 1);
  EXPECT_EQ(engine::text::State().users, 1);
  // A third value of 1e-8 is refused as zero, while a negative fourth value is accepted in the
  // next call.
  EXPECT_EQ(TextEngineSetup(0, 0, 1e-8, 1), 0);
  EXPECT_EQ(TextEngineSetup(0, 0, 2, -3), 1);
  EXPECT_EQ(TextEngineGetAveWidth(), 0);
  engine::text::State() = saved;
}

}  // namespace
}  // namespace qv::test
