// The 2.x record reader: 6-byte reals against their formula, lengths
// divided by the unit's inches, unknown records skipped exactly by their
// size, texts with CR LF or of length 0, nested single groups collapsing,
// table records clearing only the list they start with, and progress
// stepped only every 5 % or more.
#include <cmath>

#include "old_input.h"
#include "old_test_support.h"

namespace oldfile {
namespace {

// The formula of a 6-byte real, computed on its own.
double Formula(const uint8_t r[6]) {
  if (r[0] == 0) return 0.0;
  const uint64_t fraction = static_cast<uint64_t>(r[1]) | (static_cast<uint64_t>(r[2]) << 8) |
                            (static_cast<uint64_t>(r[3]) << 16) | (static_cast<uint64_t>(r[4]) << 24) |
                            (static_cast<uint64_t>(r[5] & 0x7F) << 32);
  const double v = (1.0 + static_cast<double>(fraction) / 549755813888.0) * std::ldexp(1.0, r[0] - 129);
  return (r[5] & 0x80) ? -v : v;
}

TEST(OldRealTest, SixByteRealsFollowTheirFormula) {
  const struct {
    uint8_t bytes[6];
    double expected;
  } rows[] = {
      {{0, 0x12, 0x34, 0x56, 0x78, 0xFF}, 0.0},  // exponent 0: zero whatever follows
      {{0x81, 0, 0, 0, 0, 0}, 1.0},
      {{0x82, 0, 0, 0, 0, 0x80}, -2.0},
      {{0x81, 0, 0, 0, 0, 0x40}, 1.5},
      {{0x80, 0, 0, 0, 0, 0xC0}, -0.75},
      {{0x7E, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}, 0.2},
      {{0x90, 0, 0, 0, 0, 0x7F}, 0.0},  // checked by the formula only
  };
  for (const auto& row : rows) {
    qvwold::MemorySource source(row.bytes, 6);
    qvwold::OldInput in(&source);
    double v = -99;
    ASSERT_TRUE(in.Real(&v));
    EXPECT_DOUBLE_EQ(v, Formula(row.bytes));
    if (row.expected != 0.0 || row.bytes[0] == 0) {
      EXPECT_NEAR(v, row.expected, 1e-11);
    }
  }
  // The test's own encoder gives the same bytes back.
  for (double v : {1.0, -2.0, 0.1, 25.4, -1e-5, 123456.789}) {
    uint8_t r[6];
    EncodeReal(v, r);
    EXPECT_NEAR(Formula(r), v, std::fabs(v) * 1e-11);
  }
  // A read past the end fails.
  const uint8_t five[5] = {0x81, 0, 0, 0, 0};
  qvwold::MemorySource source(five, 5);
  qvwold::OldInput in(&source);
  double v = 0;
  EXPECT_FALSE(in.Real(&v));
}

using ReaderTest = OldImportTest;

TEST_F(ReaderTest, CoordinatesAreDividedByTheUnitsInches) {
  File f;
  f.header[68] = 0;  // mm
  f.Add(Page({Line(1, 0, 0, 2)}, Table({}), Table({})));
  ASSERT_EQ(Read(f), 0);
  ASSERT_EQ(Top().size(), 1u);
  const auto p = Points(Top()[0]);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_NEAR(p[0].x, 25.4000000001016, 1e-9);
  EXPECT_DOUBLE_EQ(p[0].x, 1 / 0.03937007874);
  EXPECT_DOUBLE_EQ(p[1].y, 2 / 0.03937007874);
  // Feet.
  File g;
  g.header[68] = 5;
  g.Add(Page({Line(24, 0, 0, 6)}, Table({}), Table({})));
  DrawingDispose(&drawing_);
  drawing_ = NewDrawing();
  ASSERT_EQ(Read(g), 0);
  EXPECT_DOUBLE_EQ(Points(Top()[0])[0].x, 2.0);
  EXPECT_DOUBLE_EQ(Points(Top()[0])[1].y, 0.5);
}

// An unknown record is skipped by its size: the next kind word is read at
// the start of the skipped kind word plus the size.
TEST_F(ReaderTest, UnknownRecordIsSkippedExactlyByItsSize) {
  Record unknown(12345);
  unknown.WithHead({});
  Bytes u = unknown.Done();
  u.resize(100, 0xAB);
  u[2] = 100;  // the size, counted from the kind word
  u[3] = u[4] = u[5] = 0;
  File f;
  f.Add(Page({u, Line(0, 0, 3, 3)}, Table({}), Table({})));
  ASSERT_EQ(Read(f), 0);
  ASSERT_EQ(Top().size(), 1u);
  EXPECT_DOUBLE_EQ(Points(Top()[0])[1].x, 3.0);
  // One byte short of its size, the next kind word is garbage: an error.
  File g;
  Bytes shorter = u;
  shorter.pop_back();
  g.Add(Page({shorter, Line(0, 0, 3, 3)}, Table({}), Table({})));
  EXPECT_EQ(Read(g), -8);
  // Sizes below what the head already gave, or past the end, fail.
  for (int size : {30, 0, -5, 100000}) {
    SCOPED_TRACE(size);
    Bytes bad = u;
    for (int i = 0; i < 4; ++i) bad[2 + i] = static_cast<uint8_t>((size >> (8 * i)) & 0xFF);
    File h;
    h.Add(Page({bad, Line(0, 0, 3, 3)}, Table({}), Table({})));
    EXPECT_EQ(Read(h), -8);
  }
}

Bytes TextRecord(const std::string& text, const Writer::Style* style = nullptr) {
  Record r(10009);
  r.WithHead({});
  if (style) r.TextStyle(*style);
  else r.S16(0);
  r.Text(text).Point(1, 2).U8(0).U8(0);
  return r.Done();
}

TEST_F(ReaderTest, TextLosesItsTrailingCrLfAndEmptyTextMakesNothing) {
  File f;
  f.Add(Page({TextRecord("abc\r\n"), TextRecord(""), TextRecord("\r\n"), TextRecord("x")}, Table({}), Table({})));
  ASSERT_EQ(Read(f), 0);
  const auto top = Top();
  ASSERT_EQ(top.size(), 3u);
  char text[32] = {};
  TextGetText(top[0], text, sizeof text);
  EXPECT_STREQ(text, "abc");
  TextGetText(top[1], text, sizeof text);
  EXPECT_STREQ(text, "\r\n");  // two characters only: kept
  TextGetText(top[2], text, sizeof text);
  EXPECT_STREQ(text, "x");
  EXPECT_EQ(GraphicGetKind(top[0]), GRAPHIC_KIND_TEXT);
  // The insertion point.
  EXPECT_DOUBLE_EQ(Points(top[0])[0].x, 1.0);
  EXPECT_DOUBLE_EQ(Points(top[0])[0].y, 2.0);
}

Bytes Group(const std::vector<Bytes>& inner, const std::string& info = "") {
  Head h;
  h.info = info;
  Record r(10025);
  r.WithHead(h).S16(0).S16(0).S16(0).S16(static_cast<int>(inner.size()));
  for (const Bytes& b : inner) r.Raw(b);
  return r.Done();
}

TEST_F(ReaderTest, NestedSingleGroupsCollapse) {
  File f;
  f.Add(Page({Group({Group({Group({Line(0, 0, 1, 1), Line(1, 1, 2, 2)})})}), Group({Group({Line(0, 0, 1, 1)})}, "named")},
             Table({}), Table({})));
  ASSERT_EQ(Read(f), 0);
  const auto top = Top();
  ASSERT_EQ(top.size(), 2u);
  // Three nested groups without names become one group of two lines.
  EXPECT_EQ(Children(top[0]).size(), 2u);
  EXPECT_EQ(GraphicGetKind(Children(top[0])[0]), GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(Points(Children(top[0])[0]).size(), 2u);
  // A named group keeps its inner group.
  EXPECT_EQ(InfoOf(top[1]), "named");
  ASSERT_EQ(Children(top[1]).size(), 1u);
  ASSERT_EQ(Children(Children(top[1])[0]).size(), 1u);
}

TEST_F(ReaderTest, GroupsNestAtMost256Deep) {
  auto nest = [](int depth) {
    Bytes b = Line(0, 0, 1, 1);
    for (int i = 0; i < depth; ++i) b = Group({b, Line(0, 0, 1, 1)});
    return b;
  };
  File ok;
  ok.Add(Page({nest(200)}, Table({}), Table({})));
  EXPECT_EQ(Read(ok), 0);
  File deep;
  deep.Add(Page({nest(300)}, Table({}), Table({})));
  DrawingDispose(&drawing_);
  drawing_ = NewDrawing();
  EXPECT_EQ(Read(deep), -8);
}

TEST_F(ReaderTest, TableRecordStartingWithABrushClearsOnlyTheBrushList) {
  Head closed;
  closed.pen = 0;
  closed.brush = 0;
  Record poly(10019);
  poly.WithHead(closed).S16(0).S16(0).S16(0).VertexList({{0, 0}, {1, 0}, {1, 1}}).Real(0).U8(1);
  File f;
  f.Add(Page({poly.Done()}, Table({TablePen(0x0000FF, 1, 0)}), Table({TableBrush(0x00FF00, 1)})));
  // A table of a brush only: the pen list stays.
  f.Add(Table({TableBrush(0xFF0000, 1)}));
  ASSERT_EQ(Read(f), 0);
  GraphicRecord* g = Top()[0];
  EXPECT_EQ(GraphicGetPenColor(g), 0x0000FF);
  EXPECT_EQ(GraphicGetBrushColor(g), 0xFF0000);
  // A table whose first entry is a pen replaces the pens, keeps the brushes.
  File h = f;
  h.Add(Table({TablePen(0x123456, 1, 0)}));
  DrawingDispose(&drawing_);
  drawing_ = NewDrawing();
  ASSERT_EQ(Read(h), 0);
  EXPECT_EQ(GraphicGetPenColor(Top()[0]), 0x123456);
  EXPECT_EQ(GraphicGetBrushColor(Top()[0]), 0xFF0000);
}

struct ProgressLog {
  static inline std::vector<int32_t> steps;
  static inline int32_t total = -1;
  static inline int ends = 0;
  static void Begin(int32_t t, const char*) { total = t; }
  static int16_t Step(int32_t p, const char*) {
    steps.push_back(p);
    return 1;
  }
  static void End() { ++ends; }
};

TEST_F(ReaderTest, ProgressStepsOnlyEveryFivePercentOrMore) {
  ProgressLog::steps.clear();
  ProgressLog::ends = 0;
  HostCallbacks saved{};
  AppGetHostCallbacks(app_, &saved);
  HostCallbacks cb{};
  cb.progress_begin = &ProgressLog::Begin;
  cb.progress_step = &ProgressLog::Step;
  cb.progress_end = &ProgressLog::End;
  AppSetHostCallbacks(app_, &cb);
  std::vector<Bytes> lines;
  for (int i = 0; i < 400; ++i) lines.push_back(Line(i, 0, i, 1));
  File f;
  f.Add(Page(lines, Table({}), Table({})));
  const Bytes bytes = f.Bytes_();
  EXPECT_EQ(Read(bytes), 0);
  AppSetHostCallbacks(app_, &saved);
  EXPECT_EQ(ProgressLog::total, static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(ProgressLog::ends, 1);
  ASSERT_GE(ProgressLog::steps.size(), 15u);
  EXPECT_LE(ProgressLog::steps.size(), 20u);
  int64_t last = 0;
  for (int32_t p : ProgressLog::steps) {
    EXPECT_GE((p - last) * 100 / static_cast<int64_t>(bytes.size()), 5);
    last = p;
  }
}

}  // namespace
}  // namespace oldfile
