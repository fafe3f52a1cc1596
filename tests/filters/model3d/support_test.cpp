// The shared helpers: units, text lines, line styles by pattern and by
// number, vertex and matrix holders against engine matrices made directly.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "model_test_support.h"

namespace {

// Names must match in case too, so "MM" is unknown although "mm" is the first entry. Unknown,
// empty and null names all give index -1 and factors of 0, so a caller has to rule them out before
// dividing by a factor.
TEST(ModelUnitsTest, TableByExactName) {
  struct Case {
    const char* name;
    int32_t index;
    double mm, inches;
    int32_t imperial;
  } cases[] = {{"mm", 0, 1.0, 0.03937007874, 0},   {"cm", 1, 10.0, 0.3937007874, 0},
               {"m", 2, 1000.0, 39.37007874, 0},    {"km", 3, 1e6, 39370.07874, 0},
               {"mil", 4, 0.0254, 0.001, 1},        {"in", 5, 25.4, 1.0, 1},
               {"ft", 6, 304.79999999999995, 12.0, 1}, {"yd", 7, 914.4, 36.0, 1},
               {"mi", 8, 1609344.0, 63360.0, 1},    {"u", 9, 0.001, 3.9370079e-05, 0},
               {"A", 10, 1e-06, 3.937e-08, 0},      {"MM", -1, 0.0, 0.0, 0},
               {"", -1, 0.0, 0.0, 0},               {nullptr, -1, 0.0, 0.0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    EXPECT_EQ(UnitIndexFromName(c.name), c.index);
    // Plain equality on doubles: the table's constants must match to the last bit. Foot is
    // 304.79999999999995 here, and replacing it with 304.8 would fail.
    EXPECT_EQ(MillimetresPerUnit(c.name), c.mm);
    EXPECT_EQ(InchesPerUnit(c.name), c.inches);
    EXPECT_EQ(IsImperialUnit(c.name), c.imperial);
  }
}

TEST(ModelTextLinesTest, CountLinesAndLongest) {
  // Only a newline ends a line, and a carriage return right before it is not counted in the
  // length. A lone carriage return is an ordinary character: "a\rb" is one line of length 3.
  // Breaks separate lines, so "\n\n" has three, and an empty text has one while a null text has
  // none.
  struct Case {
    const char* text;
    int32_t lines, longest;
  } cases[] = {{"ab\ncd", 2, 2}, {"ab\r\ncdef", 2, 4}, {"a\rb", 1, 3}, {"", 1, 0},
               {nullptr, 0, 0},  {"\n\n", 3, 0},        {"abc\r", 1, 4}, {"x\r\n\r\nyz", 3, 2}};
  for (const Case& c : cases) {
    // Starts at -1 so that the 0 expected for a null text proves the output was written.
    int32_t longest = -1;
    EXPECT_EQ(CountTextLines(c.text, &longest), c.lines) << (c.text ? c.text : "(null)");
    EXPECT_EQ(longest, c.longest);
  }
}

TEST(ModelTextLinesTest, ReadTextLineAppendsAndMovesPastTheBreak) {
  const char* text = "ab\r\ncd";
  const char* cursor = text;
  CString line("<");
  // The line read is added behind what the string already holds, and the cursor steps over both
  // characters of the break.
  ReadTextLine(&cursor, line);
  EXPECT_STREQ(line, "<ab");
  EXPECT_EQ(*cursor, 'c');
  ReadTextLine(&cursor, line);
  EXPECT_STREQ(line, "<abcd");
  EXPECT_EQ(*cursor, '\0');
  // At the terminator the cursor stays put and nothing is added, so a further call at the end is
  // harmless.
  ReadTextLine(&cursor, line);
  EXPECT_STREQ(line, "<abcd");
  const char* lone = "a\rb\nc";
  cursor = lone;
  CString first;
  ReadTextLine(&cursor, first);
  EXPECT_STREQ(first, "a\rb");
  EXPECT_EQ(*cursor, 'c');
}

TEST(ModelLineStyleTest, FindByPatternExactAndProportional) {
  modeltest::Drawing d;
  TableRecord* t = d.Styles();
  const double half[] = {1.0, -0.5};
  const double zero_one[] = {0.0, 1.0};
  const int16_t s_half = LineStyleNew(t, "HALF", 0, 1, 2, half);
  ASSERT_NE(s_half, 0);
  // The IDs are known only at run time, so the rows name their style by a negative marker that is
  // translated at the check. An expected scale of 7.0 means the output was left untouched.
  struct Case {
    const char* what;
    double p0, p1;
    int16_t expected;  // 0 none, -1 "HALF", -2 "ZERO_ONE", -3 "ZEROS"
    double scale;
  } cases[] = {{"exact", 1.0, -0.5, -1, 1.0},      {"double", 2.0, -1.0, -1, 2.0},
               {"sign differs", 1.0, 0.5, 0, 7.0}, {"zero kept", 0.0, 3.0, -2, 3.0},
               {"zero lost", 0.5, 3.0, 0, 7.0},    {"all near zero", 1e-9, -1e-9, -3, 0.0},
               {"nan", NAN, -0.5, 0, 7.0}};
  const int16_t s_zero = LineStyleNew(t, "ZERO_ONE", 0, 1, 2, zero_one);
  ASSERT_NE(s_zero, 0);
  const double zeros[] = {0.0, 0.0};
  const int16_t s_zeros = LineStyleNew(t, "ZEROS", 0, 1, 2, zeros);
  ASSERT_NE(s_zeros, 0);
  // A match needs one common factor for all items: 2/1 and -1/-0.5 both give 2. A flipped sign
  // breaks it, and a zero item matches only zero, so {0, 3} fits {0, 1} with scale 3 while {0.5,
  // 3} does not. Items of 1e-9 count as zero and find the all-zero style with scale 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double pattern[] = {c.p0, c.p1};
    double scale = 7.0;
    const int16_t id = FindLineStyleByPattern(t, 2, pattern, &scale);
    EXPECT_EQ(id, c.expected == -1 ? s_half : c.expected == -2 ? s_zero : c.expected == -3 ? s_zeros : 0);
    EXPECT_EQ(scale, c.scale);
  }
  double scale = 7.0;
  EXPECT_EQ(FindLineStyleByPattern(nullptr, 2, half, &scale), 0);
  // The array has only two items, so the item count must rule out every style before a pattern
  // element beyond them is read.
  EXPECT_EQ(FindLineStyleByPattern(t, 1000000, half, &scale), 0);
  EXPECT_EQ(FindLineStyleByPattern(t, 2, nullptr, &scale), 0);
  EXPECT_EQ(scale, 7.0);
}

TEST(ModelLineStyleTest, NumberedStylesSkipTakenNames) {
  modeltest::Drawing d;
  TableRecord* t = d.Styles();
  const double dash[] = {2.0, -1.0};
  // The counter is shared by all drawings in the process, so its value is saved here and put back
  // at the end.
  const uint32_t saved = NumberedLineStyleCounter();
  ASSERT_NE(LineStyleNew(t, "QVAD_LTYPE_0", 0, 1, 2, dash), 0);
  ASSERT_NE(LineStyleNew(t, "QVAD_LTYPE_1", 0, 1, 2, dash), 0);
  // Counting starts at 0, finds 0 and 1 taken, uses 2, and leaves the counter at 3, one past the
  // number used.
  SetNumberedLineStyleCounter(0);
  const int16_t id = NewNumberedLineStyle(t, 0, 1, 2, dash);
  EXPECT_EQ(id, LineStyleGetID(t, "QVAD_LTYPE_2"));
  // Needed beside the comparison above, which would also hold if creation and lookup both returned
  // 0.
  EXPECT_NE(id, 0);
  EXPECT_EQ(NumberedLineStyleCounter(), 3u);
  EXPECT_EQ(LineStyleGetDLItems(t, id), 2);
  SetNumberedLineStyleCounter(saved);
}

// Compares all sixteen elements with an absolute tolerance of 1e-12, because the two sides may
// round differently.
bool SameMatrix(const Matrix* a, const Matrix* b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(MatrixGetElement(a, r, c) - MatrixGetElement(b, r, c)) > 1e-12) return false;
  return true;
}

TEST(ModelHoldersTest, VertexHolderPenBit) {
  // 5 is binary 101, so its lowest bit is set and the pen is down; the other bit must not show up
  // in the masked flag.
  CVertexHolder down(CVertex3D(1, 2, 3, 5));
  CVertexHolder up(CVertex3D(1, 2, 3, 0));
  EXPECT_EQ(VertexGetFlags(down.Get()) & VERTEX_PEN_DOWN, 1u);
  EXPECT_EQ(VertexGetFlags(up.Get()) & VERTEX_PEN_DOWN, 0u);
  EXPECT_EQ(VertexGetZ(down.Get()), 3.0);
}

TEST(ModelHoldersTest, MatrixOperationsMatchTheEngine) {
  const CVertex3D base(1, 2, 0), offset(5, -3, 0), factors(2, 3, 1), centre(1, 1, 0);
  VertexRecord* vb = VertexNewEx(1, 2, 0);
  VertexRecord* vo = VertexNewEx(5, -3, 0);
  VertexRecord* vf = VertexNewEx(2, 3, 1);
  VertexRecord* vc = VertexNewEx(1, 1, 0);
  Matrix* start = MatrixNewOSRzEx(vb, vo, vf, 0.3);
  CMatrixHolder h(base, offset, factors, 0.3);
  EXPECT_TRUE(SameMatrix(h.Get(), start));
  // Each step pairs a holder call, which changes the holder in place, with the engine call that
  // returns a new matrix.
  struct Step {
    const char* what;
    std::function<void(CMatrixHolder&)> model;
    std::function<Matrix*(const Matrix*)> engine;
  } steps[] = {
      {"offset", [&](CMatrixHolder& m) { m.Offset(offset); }, [&](const Matrix* m) { return MatrixOffsetEx(m, vo); }},
      {"rotate Y", [&](CMatrixHolder& m) { m.Rotate('Y', 0.7, centre); },
       [&](const Matrix* m) { return MatrixRotateEx(m, 'Y', 0.7, vc); }},
      {"rotate x", [&](CMatrixHolder& m) { m.RotateX(0.2, centre); },
       [&](const Matrix* m) { return MatrixRotateXEx(m, 0.2, vc); }},
      {"rotate y", [&](CMatrixHolder& m) { m.RotateY(-0.4, centre); },
       [&](const Matrix* m) { return MatrixRotateYEx(m, -0.4, vc); }},
      {"rotate z", [&](CMatrixHolder& m) { m.RotateZ(1.1, centre); },
       [&](const Matrix* m) { return MatrixRotateZEx(m, 1.1, vc); }},
      {"scale", [&](CMatrixHolder& m) { m.Scale(factors, centre); },
       [&](const Matrix* m) { return MatrixScaleEx(m, vf, vc); }},
  };
  // Takes over ownership of start, which must not be used once the loop has disposed of it. The
  // steps build on each other, so a mismatch in one can carry into those after it.
  Matrix* expected = start;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.model(h);
    Matrix* next = s.engine(expected);
    // The old matrix can go only now, because the engine call above has just read it.
    MatrixDispose(&expected);
    expected = next;
    EXPECT_TRUE(SameMatrix(h.Get(), expected));
  }
  MatrixDispose(&expected);
  CMatrixHolder empty;
  // The holder starts without a matrix, and setting an element makes one. The arguments are value,
  // row, column.
  empty.SetElement(4.0, 3, 0);
  EXPECT_EQ(MatrixGetElement(empty.Get(), 3, 0), 4.0);
  EXPECT_EQ(MatrixGetElement(empty.Get(), 0, 0), 0.0) << "made from three origin vertices: scale 0";
  // The loop variable is a copy of each pointer, so vb, vo, vf and vc are not reset and must not
  // be used after this.
  for (VertexRecord* v : {vb, vo, vf, vc}) VertexDispose(&v);
}

TEST(ModelHoldersTest, CombineMatricesFourCases) {
  const CVertex3D o(0, 0, 0), f(1, 1, 1);
  CMatrixHolder a(o, CVertex3D(10, 0, 0), f, 0.0), b(o, o, CVertex3D(2, 2, 1), 0.0), none;
  // The result starts with an offset of its own, so a case that failed to replace it would be
  // noticed.
  CMatrixHolder result(o, CVertex3D(1, 1, 1), f, 0.0);
  CombineMatrices(result, a, b);
  Matrix* product = MatrixMatrixMultiplyEx(a.Get(), b.Get());
  EXPECT_TRUE(SameMatrix(result.Get(), product));
  MatrixDispose(&product);
  CombineMatrices(result, a, none);
  EXPECT_TRUE(SameMatrix(result.Get(), a.Get()));
  // The result gets a copy and not the same pointer, so the two holders never share one matrix.
  EXPECT_NE(result.Get(), a.Get());
  CombineMatrices(result, none, b);
  EXPECT_TRUE(SameMatrix(result.Get(), b.Get()));
  // With neither input present the result loses the matrix it had and becomes null, rather than an
  // identity.
  CombineMatrices(result, none, none);
  EXPECT_EQ(result.Get(), nullptr);
}

TEST(ModelHoldersTest, FindVertexIndex) {
  GraphicRecord* g = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
  for (int i = 0; i < 3; ++i) {
    CVertexHolder v(CVertex3D(i, i * 2, 0, 1));
    GraphicVertexAdd(g, v.Get());
  }
  CVertexHolder hit(CVertex3D(2, 4, 0, 1)), miss(CVertex3D(9, 9, 0, 1));
  // The searched vertex is a separate record, so it is found by content and not by address.
  // Indexes start at 0, and -1 means no match.
  EXPECT_EQ(FindVertexIndex(g, hit.Get()), 2);
  EXPECT_EQ(FindVertexIndex(g, miss.Get()), -1);
  GraphicDispose(&g);
}

}  // namespace
