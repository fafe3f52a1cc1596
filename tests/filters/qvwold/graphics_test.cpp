// The 2.x graphic kinds: dimensions as a table over the seven dimension
// records, double lines (alignment, cut lines, gaps, their own brush),
// curves (the Bezier polygon by the one-third rule), points with the
// set-up's size, arcs and ellipses, and bitmaps as OLE graphics (a failing
// picture fails the record).
#include <cmath>

#include "old_import.h"
#include "old_test_support.h"
#include "win/memory.h"

namespace oldfile {
namespace {

constexpr int kAsz = 2, kBlk1 = 4, kBlk2 = 5, kClrd = 6, kClre = 7, kClrt = 8, kExo = 11, kScale = 13, kSe1 = 16,
              kSe2 = 17, kTih = 22, kToh = 27, kTvp = 30, kTxt = 31, kRnd = 36;

struct DimRecordValues {
  int kind;
  std::vector<std::pair<double, double>> points;
  int arrow = 0, text_position = 2, se1 = 1, se2 = 0;
  int children = 6;
  int precision = 3;  // of the child that gives it
  int pen = -1;       // of the body's head
  bool style = true;
  int height_mode = 0;
  double ext = 0.5, factor = 2.0;
};

// A child record of a dimension (kind 10012 with a pen).
Bytes Child(int precision) {
  Head h;
  h.precision = precision;
  Record r(10012);
  r.WithHead(h).S16(0);
  return r.Done();
}

Bytes DimensionRecord(const DimRecordValues& s) {
  Record r(10114);
  r.WithHead({});
  r.S16(s.kind);
  // The body: head, pen?, brush?, style?, children.
  Record body(0);
  body.b.clear();
  Head head;
  head.pen = s.pen;
  body.WithHead(head);
  body.S16(0).S16(0);
  if (s.style) {
    Writer::Style st;
    st.colour = 0x0000FF;
    st.height = 0.25;
    st.mode = s.height_mode;
    st.points = 18;
    body.TextStyle(st);
  } else {
    body.S16(0);
  }
  body.S16(s.children);
  const int k = s.kind == 10105 || s.kind == 10106 || s.kind == 10107 ? 5
                : s.kind == 10108 || s.kind == 10118              ? 3
                : s.kind == 10117                                 ? 2
                                                                  : 0;
  for (int i = 1; i <= s.children; ++i) body.Raw(Child(i == k ? s.precision : 9));
  for (const auto& [x, y] : s.points) body.Point(x, y);
  switch (s.kind) {
    case 10105:
    case 10106:
    case 10107:
      body.U8(s.arrow).U8(0).U8(s.text_position).U8(0).U8(s.se1).U8(s.se2).U8(0);
      break;
    case 10108:
    case 10118:
      body.U8(s.arrow).U8(0).U8(s.text_position).F64(7).F64(7);
      break;
    case 10109:
      body.U8(s.arrow);
      break;
    case 10117:
      body.U8(s.arrow).U8(0).U8(s.text_position).F64(7).F64(7).F64(7).U8(s.se1).U8(s.se2);
      break;
    default:
      // Kinds without a dimension carry nothing more.
      r.Raw(body.b);
      return r.Done();
  }
  body.F64(s.ext).F64(s.factor);
  // The body's own head has no size of interest; the record's covers all.
  r.Raw(body.b);
  return r.Done();
}

using GraphicsTest = OldImportTest;

TEST_F(GraphicsTest, DimensionsOfTheSevenRecords) {
  ASSERT_NE(Method("QVW25DimLin"), 0) << "RULEGEN40 not bound";
  const std::vector<std::pair<double, double>> p3 = {{1, 1}, {4, 1}, {2, 3}};
  const std::vector<std::pair<double, double>> p5 = {{1, 1}, {4, 1}, {2, 3}, {5, 5}, {6, 6}};
  struct Row {
    DimRecordValues values;
    const char* method;
    std::vector<std::pair<double, double>> vertices;
    uint16_t arrow;
    uint16_t tih;
    double tvp;
    uint16_t se1;
  };
  const std::vector<Row> rows = {
      {{10105, p3}, "QVW25DimLin", {{0, 1}, {1, 1}, {4, 1}, {2, 3}, {2, 3}, {2, 3}}, 5, 0, 0.65, 1},
      {{10106, p3, 1, 0}, "QVW25DimLin", {{1, 2}, {1, 1}, {4, 1}, {2, 3}, {2, 3}, {2, 3}}, 6, 0, -0.65, 1},
      {{10107, p3, 3, 1}, "QVW25DimLin", {{0, 1}, {1, 1}, {4, 1}, {2, 3}, {2, 3}, {2, 3}}, 7, 0, 0, 1},
      {{10117, p5, 9}, "QVW25DimAng", {{1, 1}, {5, 5}, {6, 6}, {2, 3}, {2, 3}, {2, 3}}, 1, 0, 0.65, 1},
      {{10108, p3, 2}, "QVW25DimRad", {{4, 1}, {1, 1}, {2, 3}, {2, 3}, {2, 3}}, 7, 1, 0.65, 0},
      {{10118, p3}, "QVW25DimDia", {{2.5, 1}, {4, 1}, {2, 3}, {1, 1}, {1, 1}}, 5, 1, 0.65, 0},
      {{10109, {{1, 1}, {4, 1}}}, "QVW25DimLead", {{4, 1}, {4, 1}, {1, 1}, {4, 1}}, 5, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.values.kind);
    DrawingDispose(&drawing_);
    drawing_ = NewDrawing();
    File f;
    f.Add(Page({DimensionRecord(row.values)}, Table({}), Table({})));
    ASSERT_EQ(Read(f), 0);
    ASSERT_EQ(Top().size(), 1u);
    GraphicRecord* g = Top()[0];
    EXPECT_EQ(GraphicGetRegenMethod(g), Method(row.method));
    const auto v = Points(g);
    ASSERT_GE(v.size(), row.vertices.size());
    for (size_t i = 0; i < row.vertices.size(); ++i) {
      EXPECT_DOUBLE_EQ(v[i].x, row.vertices[i].first) << i;
      EXPECT_DOUBLE_EQ(v[i].y, row.vertices[i].second) << i;
      const bool linear = row.values.kind <= 10107;
      EXPECT_EQ(v[i].flags & 0xFF, linear && i == 0 ? 0x32u : 0xF2u) << i;
    }
    EXPECT_EQ(U2(g, kBlk1), row.arrow);
    EXPECT_EQ(U2(g, kBlk2), row.arrow);
    EXPECT_EQ(U2(g, kTih), row.tih);
    EXPECT_EQ(U2(g, kToh), row.tih);
    EXPECT_DOUBLE_EQ(R8(g, kTvp), row.tvp);
    EXPECT_EQ(U2(g, kSe1), row.se1);
    EXPECT_EQ(U2(g, kSe2), 0);
    EXPECT_EQ(U4(g, kClrt), 0x0000FFu);
    EXPECT_DOUBLE_EQ(R8(g, kExo), 0.5);
    EXPECT_DOUBLE_EQ(R8(g, kScale), 1.0);
    // Rounding from the precision of the child that carries it (the
    // leader's is always 2).
    EXPECT_NEAR(R8(g, kRnd), row.values.kind == 10109 ? 0.01 : 0.001, 1e-12);
    // Height mode 0: the style's height x 1.204.
    EXPECT_NEAR(R8(g, kTxt), 0.25 * 1.204, 1e-12);
    EXPECT_NEAR(R8(g, kAsz), 2.0 * 0.25 * 1.204 * 0.5, 1e-12);
  }
}

TEST_F(GraphicsTest, DimensionTextHeightArrowSizeAndDegenerateCases) {
  ASSERT_NE(Method("QVW25DimLin"), 0);
  const std::vector<std::pair<double, double>> p3 = {{1, 1}, {4, 1}, {2, 3}};
  // Height mode 1: points / (paper inches x paper scale x 72) x drawing scale.
  {
    DimRecordValues s{10105, p3};
    s.height_mode = 1;
    File f;
    f.PaperScale(2);
    f.DrawingScale(4);
    f.Add(Page({DimensionRecord(s)}, Table({}), Table({})));
    ASSERT_EQ(Read(f), 0);
    GraphicRecord* g = Top()[0];
    EXPECT_NEAR(R8(g, kTxt), 18.0 / (1 * 2 * 72) * 4, 1e-12);
  }
  // Without a style: $DIMTXT keeps its default and the arrow size is
  // factor x 0.15.
  {
    DrawingDispose(&drawing_);
    drawing_ = NewDrawing();
    DimRecordValues s{10105, p3};
    s.style = false;
    File f;
    f.Add(Page({DimensionRecord(s)}, Table({}), Table({})));
    ASSERT_EQ(Read(f), 0);
    GraphicRecord* g = Top()[0];
    EXPECT_NEAR(R8(g, kAsz), 2.0 * 0.15, 1e-12);
    EXPECT_NE(R8(g, kTxt), -12345);
  }
  // Fewer children than the precision's child: 2.
  {
    DrawingDispose(&drawing_);
    drawing_ = NewDrawing();
    DimRecordValues s{10105, p3};
    s.children = 4;
    File f;
    f.Add(Page({DimensionRecord(s)}, Table({}), Table({})));
    ASSERT_EQ(Read(f), 0);
    EXPECT_NEAR(R8(Top()[0], kRnd), 0.01, 1e-12);
  }
  // An aligned dimension whose P1 and P2 coincide, and a kind with no
  // dimension, make nothing; the records after them still read.
  {
    DrawingDispose(&drawing_);
    drawing_ = NewDrawing();
    DimRecordValues aligned{10107, {{1, 1}, {1, 1}, {2, 3}}};
    DimRecordValues other{10112, {}};
    other.children = 0;
    File f;
    f.Add(Page({DimensionRecord(aligned), DimensionRecord(other), Line(0, 0, 1, 1)}, Table({}), Table({})));
    ASSERT_EQ(Read(f), 0);
    ASSERT_EQ(Top().size(), 1u);
    EXPECT_EQ(GraphicGetRegenMethod(Top()[0]), 0);
  }
  // The pen of the body's head: its colour goes to the two line colours.
  {
    DrawingDispose(&drawing_);
    drawing_ = NewDrawing();
    DimRecordValues s{10105, p3};
    s.pen = 0;
    File f;
    f.Add(Page({DimensionRecord(s)}, Table({TablePen(0x00FF00, 1, 0)}), Table({})));
    ASSERT_EQ(Read(f), 0);
    GraphicRecord* g = Top()[0];
    EXPECT_EQ(U4(g, kClre), 0x00FF00u);
    EXPECT_EQ(U4(g, kClrd), 0x00FF00u);
  }
}

TEST_F(GraphicsTest, BezierCurveByTheOneThirdRule) {
  ASSERT_NE(Method("QVW30CURVE"), 0) << "SPLINEGEN40 not bound";
  Record r(10115);
  r.WithHead({}).S16(0).S16(0).S16(0).VertexList({{0, 0}, {3, 0}, {3, 0}, {3, 3}}).Real(0).U8(0).S16(12);
  Record s(10031);
  s.WithHead({}).S16(0).S16(0).S16(0).VertexList({{0, 0}, {3, 0}, {3, 3}}).Real(0).U8(0).S16(7);
  File f;
  f.Add(Page({r.Done(), s.Done()}, Table({}), Table({})));
  ASSERT_EQ(Read(f), 0);
  GraphicRecord* bezier = Top()[0];
  EXPECT_EQ(GraphicGetRegenMethod(bezier), Method("QVW30CURVE"));
  EXPECT_EQ(U2(bezier, 3), 1);
  EXPECT_EQ(U2(bezier, 1), 12);
  const auto v = Points(bezier);
  // Knots (0,0), (3,0), (3,3): P0 of the first span mirrored, P3 of the
  // last mirrored.
  const std::vector<std::pair<double, double>> expected = {
      {0, 0}, {2, 0}, {2, -1}, {3, 0}, {4, 1}, {3, 1}, {3, 3}};
  ASSERT_EQ(v.size(), expected.size());
  for (size_t i = 0; i < v.size(); ++i) {
    EXPECT_NEAR(v[i].x, expected[i].first, 1e-12) << i;
    EXPECT_NEAR(v[i].y, expected[i].second, 1e-12) << i;
    const bool control = i % 3 != 0;
    EXPECT_EQ((v[i].flags & 0x1800) != 0, control) << i;
    if (control) {
      EXPECT_EQ(v[i].flags & 0x61, 0u) << i;
    }
  }
  GraphicRecord* spline = Top()[1];
  EXPECT_EQ(U2(spline, 3), 0);
  EXPECT_EQ(U2(spline, 1), 7);
  EXPECT_EQ(Points(spline).size(), 3u);
}

TEST_F(GraphicsTest, ClosedBezierWrapsAround) {
  ASSERT_NE(Method("QVW30CURVE"), 0);
  Record r(10115);
  r.WithHead({}).S16(0).S16(0).S16(0).VertexList({{0, 0}, {3, 0}, {3, 3}}).Real(0).U8(1).S16(8);
  File f;
  f.Add(Page({r.Done()}, Table({}), Table({})));
  ASSERT_EQ(Read(f), 0);
  const auto v = Points(Top()[0]);
  // Knots (0,0) (3,0) (3,3) (0,0): the first span's P0 is (3,3), the
  // last span's P3 is (3,0).
  ASSERT_EQ(v.size(), 10u);
  EXPECT_NEAR(v[1].x, 0 + (3 - 3) / 3.0, 1e-12);
  EXPECT_NEAR(v[1].y, 0 + (0 - 3) / 3.0, 1e-12);
  EXPECT_NEAR(v[8].x, 0 - (3 - 3) / 3.0, 1e-12);
  EXPECT_NEAR(v[8].y, 0 - (0 - 3) / 3.0, 1e-12);
  EXPECT_NE(GraphicGetClosed(Top()[0]), 0);
}

TEST_F(GraphicsTest, PointTakesTheSetUpsSize) {
  ASSERT_NE(Method("QVW30POINT"), 0) << "MARKGEN40 not bound";
  Head h;
  h.ax = 2, h.ay = 3;
  Record r(10110);
  r.WithHead(h).S16(0).U8(3);
  File f;
  f.PaperScale(2);
  f.DrawingScale(36);
  f.Add(Page({r.Done()}, Table({}), Table({})));
  ASSERT_EQ(Read(f), 0);
  GraphicRecord* g = Top()[0];
  EXPECT_EQ(GraphicGetRegenMethod(g), Method("QVW30POINT"));
  EXPECT_EQ(U2(g, 1), 3);
  EXPECT_DOUBLE_EQ(R8(g, 2), 36.0 / (2 * 72) * 5);
  EXPECT_DOUBLE_EQ(Points(g)[0].x, 2.0);
  EXPECT_DOUBLE_EQ(Points(g)[0].y, 3.0);
}

TEST_F(GraphicsTest, ArcsAndEllipses) {
  Head box;
  box.ax = 1, box.ay = 1, box.bx = 5, box.by = 3;
  Record ellipse(10014);
  ellipse.WithHead(box).S16(0).S16(0).Real(2).Real(1).Real(0).S16(0);
  Record arc(10015);
  arc.WithHead({}).S16(0).S16(0).Real(0).Real(0).Real(0).Real(0).Real(7).Real(8).Real(2).Real(2).Real(0.5).Real(1.5);
  arc.Raw(Bytes(6, 0));
  Record zero(10015);
  zero.WithHead({}).S16(0).S16(0).Real(0).Real(0).Real(0).Real(0).Real(7).Real(8).Real(0).Real(2).Real(0).Real(1);
  zero.Raw(Bytes(6, 0));
  File f;
  f.Add(Page({ellipse.Done(), arc.Done(), zero.Done()}, Table({}), Table({})));
  ASSERT_EQ(Read(f), 0);
  const auto top = Top();
  ASSERT_EQ(top.size(), 2u);
  EXPECT_DOUBLE_EQ(VertexGetX(ArcGetCenter(top[0])), 3);
  EXPECT_DOUBLE_EQ(VertexGetY(ArcGetCenter(top[0])), 2);
  EXPECT_DOUBLE_EQ(ArcGetMajor(top[0]), 2);
  EXPECT_DOUBLE_EQ(ArcGetMinor(top[0]), 1);
  EXPECT_NE(ArcIsComplete(top[0]), 0);
  EXPECT_DOUBLE_EQ(VertexGetX(ArcGetCenter(top[1])), 7);
  EXPECT_DOUBLE_EQ(VertexGetY(ArcGetCenter(top[1])), 8);
  EXPECT_DOUBLE_EQ(ArcGetStart(top[1]), 0.5);
  EXPECT_DOUBLE_EQ(ArcGetEnd(top[1]), 1.5);
  EXPECT_EQ(ArcIsComplete(top[1]), 0);
}

Bytes DoubleSegment(int justification, double start_angle, double end_angle,
                    const std::vector<std::pair<double, double>>& gaps1, bool own_brush) {
  Record r(10102);
  r.WithHead({}).S16(0);
  if (own_brush) r.Brush(0x0000FF, 1);
  else r.S16(0);
  r.F64(0).F64(0).F64(10).F64(0).Real(1).Real(start_angle).Real(end_angle).U8(justification);
  if (gaps1.empty()) {
    r.S16(0);
  } else {
    r.S16(10003).VertexList(gaps1).Raw(Bytes(6, 0));
  }
  r.S16(0);
  return r.Done();
}

TEST_F(GraphicsTest, DoubleLinesWithAlignmentCutLinesAndGaps) {
  const int32_t method = Method("QVW25DblLine");
  ASSERT_NE(method, 0) << "TWINGEN40 not bound";
  const double quarter = std::acos(-1.0) / 2;
  File f;
  f.Add(Page({DoubleSegment(0, quarter, 0, {{2, 0}, {4, 0}}, false), DoubleSegment(1, 0, 0, {}, false),
              DoubleSegment(2, 0, 0, {}, true), DoubleSegment(5, 0, 0, {}, false)},
             Table({}), Table({})));
  ASSERT_EQ(Read(f), 0);
  const auto top = Top();
  ASSERT_EQ(top.size(), 4u);
  EXPECT_EQ(GraphicGetRegenMethod(top[0]), method);
  EXPECT_DOUBLE_EQ(R8(top[0], 1), 1.0);
  EXPECT_EQ(U2(top[0], 2), 0);
  EXPECT_EQ(U2(top[1], 2), 2);
  EXPECT_EQ(U2(top[2], 2), 1);
  EXPECT_EQ(U2(top[3], 2), 0);
  // The start cut line: towards (10, 0) turned clockwise by a quarter turn.
  VertexRecord* a = VertexNewEx(0, 0, 0);
  VertexRecord* b = VertexNewEx(0, 0, 0);
  ASSERT_NE(DoubleLineGetCutLine(top[0], GraphicVertexAt(top[0], 0), a, b), 0);
  EXPECT_NEAR(VertexGetX(a), 0, 1e-12);
  EXPECT_NEAR(VertexGetX(b), 0, 1e-9);
  EXPECT_NEAR(VertexGetY(b), -10, 1e-9);
  ASSERT_NE(DoubleLineGetCutLine(top[0], GraphicVertexAt(top[0], 1), a, b), 0);
  EXPECT_NEAR(VertexGetX(b), 0, 1e-9);
  VertexDispose(&a);
  VertexDispose(&b);
  // The gap: a four-vertex child named "Gap" over the left wall from 2 to 4.
  std::vector<GraphicRecord*> gaps;
  for (GraphicRecord* c : Children(top[0], -1))
    if (InfoOf(c) == "Gap") gaps.push_back(c);
  ASSERT_EQ(gaps.size(), 1u);
  const auto q = Points(gaps[0]);
  ASSERT_EQ(q.size(), 4u);
  EXPECT_DOUBLE_EQ(q[0].x, 2);
  EXPECT_DOUBLE_EQ(q[0].y, 1);
  EXPECT_DOUBLE_EQ(q[1].x, 4);
  EXPECT_DOUBLE_EQ(q[2].y, 0);
  for (const auto& p : q) EXPECT_EQ(p.flags & 0xF1, 0u);
  // Its own brush is applied at once.
  EXPECT_EQ(GraphicGetBrushStyle(top[2]), 1);
  EXPECT_EQ(GraphicGetBrushColor(top[2]), 0x0000FF);
}

TEST_F(GraphicsTest, DoublePolylineWithItsOwnBrushIsFilledAndKeepsTheTableBrushOff) {
  ASSERT_NE(Method("QVW25DblLine"), 0);
  Head h;
  h.brush = 0;
  auto record = [&](int own_pattern, int closed) {
    Record r(10116);
    r.WithHead(h).S16(0).S16(0).S16(0).VertexList({{0, 0}, {4, 0}, {4, 4}}).Real(0);
    if (own_pattern >= 0) r.Brush(0x0000FF, own_pattern);
    else r.S16(0);
    r.Real(0.5).Real(0).Real(0).U8(0).U8(closed);
    return r.Done();
  };
  File f;
  f.Add(Page({record(2, 0), record(1, 0), record(-1, 1), record(-1, 0)}, Table({}), Table({TableBrush(0x00FF00, 1)})));
  ASSERT_EQ(Read(f), 0);
  const auto top = Top();
  ASSERT_EQ(top.size(), 6u);
  // The record's own "no fill" kept the table's brush off, then became 0.
  EXPECT_EQ(GraphicGetBrushStyle(top[0]), 0);
  // Its own solid brush: the double line and its fill take it.
  EXPECT_EQ(GraphicGetBrushStyle(top[2]), 1);
  EXPECT_EQ(GraphicGetBrushColor(top[2]), 0x0000FF);
  GraphicRecord* fill = top[3];
  EXPECT_EQ(GraphicGetRegenMethod(fill), 0);
  EXPECT_NE(GraphicGetClosed(fill), 0);
  EXPECT_EQ(StyleName(GraphicGetPenStyle(fill)), "$INVISIBLE");
  EXPECT_EQ(GraphicGetBrushStyle(fill), 1);
  EXPECT_EQ(GraphicGetBrushColor(fill), 0x0000FF);
  // The path turns left: the fill is the left side of the outline, a
  // quarter of the width inside the path, closed.
  const auto side = Points(fill);
  ASSERT_EQ(side.size(), 4u);
  EXPECT_NEAR(side[0].y, 0.25, 1e-9);
  EXPECT_NEAR(side[1].x, 3.75, 1e-9);
  EXPECT_NEAR(side[1].y, 0.25, 1e-9);
  EXPECT_NEAR(side[2].x, 3.75, 1e-9);
  EXPECT_DOUBLE_EQ(side[3].x, side[0].x);
  EXPECT_DOUBLE_EQ(side[3].y, side[0].y);
  // Without its own brush the table's brush applies.
  EXPECT_EQ(GraphicGetBrushStyle(top[4]), 1);
  EXPECT_EQ(GraphicGetBrushColor(top[4]), 0x00FF00);
  EXPECT_NE(GraphicGetClosed(top[4]), 0);
  // A closed double polyline gets no cut lines.
  VertexRecord* a = VertexNewEx(0, 0, 0);
  VertexRecord* b = VertexNewEx(0, 0, 0);
  EXPECT_EQ(DoubleLineGetCutLine(top[4], GraphicVertexAt(top[4], 0), a, b), 0);
  EXPECT_NE(DoubleLineGetCutLine(top[5], GraphicVertexAt(top[5], 0), a, b), 0);
  VertexDispose(&a);
  VertexDispose(&b);
}

// A 2 x 2, 24-bit bitmap: its bits and its info header.
Bytes BitmapRecord(int32_t bits_size, int32_t header_width, bool good_header = true) {
  Head h;
  h.ax = 0, h.ay = 0, h.bx = 4, h.by = 2;
  Record r(10033);
  r.WithHead(h).S16(0).S16(0).S32(0).S32(0).NoRect().U8(0).S16(0).S16(0).U8(0);
  r.S32(bits_size);
  for (int32_t i = 0; i < bits_size; ++i) r.U8(i & 0xFF);
  Writer info;
  info.S32(good_header ? 40 : 41).S32(header_width).S32(2).S16(1).S16(24).S32(0).S32(0).S32(0).S32(0).S32(0).S32(0);
  r.S32(static_cast<int64_t>(info.b.size())).Raw(info.b);
  return r.Done();
}

struct PictureHandler : OleHandler {
  int32_t answer = 1;
  std::vector<Bytes> pictures;
  PictureHandler() { request = &Request; }
  static int32_t Request(OleHandler* self, int32_t code, void* block) {
    auto* h = static_cast<PictureHandler*>(self);
    if (code != OLE_REQUEST_BITMAP) return 0;
    auto* r = static_cast<OleBitmapRequest*>(block);
    HGLOBAL m = static_cast<HGLOBAL>(r->picture);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(m));
    h->pictures.emplace_back(p, p + GlobalSize(m));
    GlobalUnlock(m);
    return h->answer;
  }
};

TEST_F(GraphicsTest, BitmapsBecomeOleGraphicsAndAFailingPictureFailsTheRecord) {
  PictureHandler handler;
  ASSERT_EQ(AppSetOleHandler(app_, &handler), 1);
  File f;
  f.Add(Page({BitmapRecord(16, 2), Line(0, 0, 1, 1)}, Table({}), Table({})));
  EXPECT_EQ(Read(f), 0);
  ASSERT_EQ(Top().size(), 2u);
  EXPECT_EQ(GraphicGetKind(Top()[0]), GRAPHIC_KIND_OLE);
  ASSERT_EQ(handler.pictures.size(), 1u);
  // The packed DIB: the header, then the bits.
  ASSERT_EQ(handler.pictures[0].size(), 40u + 16u);
  EXPECT_EQ(handler.pictures[0][0], 40);
  EXPECT_EQ(handler.pictures[0][40], 0);
  EXPECT_EQ(handler.pictures[0][55], 15);
  // The handler refuses: the graphic goes, the read fails, the line
  // before stays.
  handler.answer = 0;
  DrawingDispose(&drawing_);
  drawing_ = NewDrawing();
  File g;
  g.Add(Page({Line(0, 0, 1, 1), BitmapRecord(16, 2), Line(0, 0, 1, 1)}, Table({}), Table({})));
  EXPECT_EQ(Read(g), -8);
  ASSERT_EQ(Top().size(), 1u);
  EXPECT_EQ(GraphicGetKind(Top()[0]), GRAPHIC_KIND_VERTEX);
  // Bits that do not cover the header's image, or a bad header, never
  // reach the handler.
  handler.answer = 1;
  handler.pictures.clear();
  for (const Bytes& bad : {BitmapRecord(15, 2), BitmapRecord(16, 2, false), BitmapRecord(16, 0),
                           BitmapRecord(16, 40000)}) {
    DrawingDispose(&drawing_);
    drawing_ = NewDrawing();
    File h;
    h.Add(Page({bad}, Table({}), Table({})));
    EXPECT_EQ(Read(h), -8);
  }
  EXPECT_TRUE(handler.pictures.empty());
  AppSetOleHandler(app_, nullptr);
}

TEST_F(GraphicsTest, LargeBitmapBitsSkipTheirFirst64KiB) {
  PictureHandler handler;
  ASSERT_EQ(AppSetOleHandler(app_, &handler), 1);
  const int32_t size = 0x20000 + 16;
  // A 24-bit image of width 16384 and 2 rows needs 98304 bytes.
  File f;
  f.Add(Page({BitmapRecord(size, 16384)}, Table({}), Table({})));
  EXPECT_EQ(Read(f), 0);
  AppSetOleHandler(app_, nullptr);
  ASSERT_EQ(handler.pictures.size(), 1u);
  const Bytes& p = handler.pictures[0];
  ASSERT_EQ(p.size(), 40u + static_cast<size_t>(size));
  // The bits begin with the file's byte 0x10000 (its value 0), the block
  // ends with zeros.
  EXPECT_EQ(p[40], 0x00);
  EXPECT_EQ(p[41], 0x01);
  EXPECT_EQ(p[40 + size - 0x10000 - 1], static_cast<uint8_t>((size - 1) & 0xFF));
  EXPECT_EQ(p.back(), 0);
}

TEST_F(GraphicsTest, BitmapWithoutAHandlerFails) {
  ASSERT_EQ(AppSetOleHandler(app_, nullptr), 1);
  File f;
  f.Add(Page({BitmapRecord(16, 2)}, Table({}), Table({})));
  EXPECT_EQ(Read(f), -8);
  EXPECT_TRUE(Top().empty());
  AppSetOleHandler(app_, nullptr);
}

}  // namespace
}  // namespace oldfile

namespace oldfile {
namespace {

Bytes StyledText(const Writer::Style& st, int horizontal, int vertical, double rotation = 0) {
  Head h;
  h.rotation = rotation;
  Record r(10009);
  r.WithHead(h).TextStyle(st).Text("Txt").Point(2, 1).U8(horizontal).U8(vertical);
  return r.Done();
}

TEST_F(GraphicsTest, TextsTakeFontHeightJustificationAndStyleFlags) {
  Writer::Style stock;
  stock.font = 8;
  stock.colour = 0x0000FF;
  stock.bits = 0x02 | 0x08;
  stock.height = 0.5;
  Writer::Style named;
  named.font = 12;
  named.font_name = "Arial";
  named.bits = 0x04 | 0x10;
  named.mode = 1;
  named.points = 36;
  Writer::Style beyond;
  beyond.font = 31;
  File f;
  f.PaperScale(2);
  f.DrawingScale(4);
  f.Add(Page({StyledText(stock, 1, 2, 0.5), StyledText(named, 2, 1), StyledText(beyond, 0, 0)}, Table({}),
             Table({})));
  ASSERT_EQ(Read(f), 0);
  const auto top = Top();
  ASSERT_EQ(top.size(), 3u);
  // Stock index 8 names "Roman" (as the engine resolves that face here).
  auto resolved = [&](const char* face) {
    GraphicRecord* t = GraphicNewEx(app_, -1, GRAPHIC_KIND_TEXT, nullptr, 1);
    GraphicSetTextFont(t, face);
    char b[64] = {};
    GraphicGetTextFont(t, b, sizeof b);
    GraphicDispose(&t);
    return std::string(b);
  };
  char font[64] = {};
  GraphicGetTextFont(top[0], font, sizeof font);
  EXPECT_EQ(font, resolved("Roman"));
  EXPECT_EQ(GraphicGetPenColor(top[0]), 0x0000FF);
  EXPECT_EQ(GraphicGetScaleSystem(top[0]), 0);
  EXPECT_EQ(GraphicGetTextFormat(top[0]), 1 | 8);
  EXPECT_EQ(GraphicGetTextStyle(top[0]), 2 | 4);
  // Height mode 0: the style's height x 1.204.
  EXPECT_NEAR(TextGetH(top[0], nullptr), 0.5 * 1.204, 1e-6);
  EXPECT_NEAR(TextGetA(top[0], nullptr), 0.5, 1e-9);
  GraphicGetTextFont(top[1], font, sizeof font);
  EXPECT_EQ(font, resolved("Arial"));
  EXPECT_EQ(GraphicGetTextFormat(top[1]), 2 | 4);
  EXPECT_EQ(GraphicGetTextStyle(top[1]), 1 | 0x100);
  // Height mode 1: points / (paper inches x paper scale x 72) x drawing scale.
  EXPECT_NEAR(TextGetH(top[1], nullptr), 36.0 / (1 * 2 * 72) * 4, 1e-6);
  // A font index above 30 names no font: the text keeps the template's.
  char kept[64] = {};
  GraphicRecord* plain = GraphicNewEx(app_, -1, GRAPHIC_KIND_TEXT, nullptr, 1);
  GraphicGetTextFont(plain, kept, sizeof kept);
  GraphicDispose(&plain);
  GraphicGetTextFont(top[2], font, sizeof font);
  EXPECT_STREQ(font, kept);
  EXPECT_EQ(GraphicGetTextFormat(top[2]), 0);
}

TEST_F(GraphicsTest, ClosedPolylinesGetTheirFirstVertexAgainOnlyWhenNeeded) {
  Record open_end(10019);
  open_end.WithHead({}).S16(0).S16(0).S16(0).VertexList({{0, 0}, {4, 0}, {4, 4}}).Real(0).U8(1);
  Record already(10111);
  already.WithHead({}).S16(0).S16(0).S16(0).VertexList({{0, 0}, {4, 0}, {4, 4}, {0, 0}}).Real(0).U8(1);
  Record open(10019);
  open.WithHead({}).S16(0).S16(0).S16(0).VertexList({{0, 0}, {4, 0}, {4, 4}}).Real(0).U8(0);
  File f;
  f.Add(Page({open_end.Done(), already.Done(), open.Done()}, Table({}), Table({})));
  ASSERT_EQ(Read(f), 0);
  const auto top = Top();
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(Points(top[0]).size(), 4u);
  EXPECT_DOUBLE_EQ(Points(top[0])[3].x, 0);
  EXPECT_NE(GraphicGetClosed(top[0]), 0);
  EXPECT_EQ(Points(top[1]).size(), 4u);
  EXPECT_NE(GraphicGetClosed(top[1]), 0);
  EXPECT_EQ(Points(top[2]).size(), 3u);
  EXPECT_EQ(GraphicGetClosed(top[2]), 0);
}

}  // namespace
}  // namespace oldfile
