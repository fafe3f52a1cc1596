// The 2.x tables and drawing set-up: pens (width / 240 in scale system 2,
// line-style indices 13 and above as 0, missing styles made with their
// dashes, the invisible pen style kept), brushes (pattern 33 finer than the
// threshold made solid, patterns 1 and 2, the default brush scale by unit),
// layers (named or by number, hidden by the header bits), paper (table,
// custom, turned to the limits) and the set-up's variables and scale text.
#include <cmath>

#include "old_test_support.h"

namespace oldfile {
namespace {

class TablesTest : public OldImportTest {
 protected:
  static Bytes Closed(int pen, int brush, int layer = -1) {
    Head h;
    h.pen = pen, h.brush = brush, h.layer = layer;
    Record r(10019);
    r.WithHead(h).S16(0).S16(0).S16(0).VertexList({{0, 0}, {4, 0}, {4, 4}}).Real(0).U8(1);
    return r.Done();
  }
  static Bytes SetUpRecord(const Writer::SetUp& s) {
    Writer w;
    w.S16(10032).SetUpBody(s);
    return w.b;
  }
  TableRecord* Vars() { return DrawingGetTable(drawing_, "_DrawingDefaults_"); }
};

TEST_F(TablesTest, PensGiveWidthColourAndLineStyle) {
  File f;
  f.Add(Page({Closed(0, -1), Closed(1, -1), Closed(2, -1), Closed(3, -1), Closed(9, -1)},
             Table({TablePen(0x0000FF, 1, 24), TablePen(0x00FF00, 15, 0), TablePen(0, 3, 240), TablePen(0, 6, 1)}),
             Table({})));
  ASSERT_EQ(Read(f), 0);
  const auto top = Top();
  ASSERT_EQ(top.size(), 5u);
  EXPECT_EQ(GraphicGetPenColor(top[0]), 0x0000FF);
  EXPECT_FLOAT_EQ(GraphicGetPenWidth(top[0]), 0.1f);
  EXPECT_EQ(GraphicGetScaleSystem(top[0]), 2);
  EXPECT_EQ(StyleName(GraphicGetPenStyle(top[0])), "CONTINUOUS");
  // Line-style index 15 counts as 0; width 0 stays 0.
  EXPECT_EQ(StyleName(GraphicGetPenStyle(top[1])), "CONTINUOUS");
  EXPECT_DOUBLE_EQ(GraphicGetPenWidth(top[1]), 0.0);
  // A missing style is made with its dashes.
  EXPECT_EQ(StyleName(GraphicGetPenStyle(top[2])), "QVW20_3");
  TableRecord* styles = LineStyleGetHandle(drawing_);
  const int16_t id = LineStyleGetID(styles, "QVW20_3");
  EXPECT_EQ(LineStyleGetDLItems(styles, id), 8);
  EXPECT_EQ(LineStyleGetAlignment(styles, id), 8);
  double dashes[8] = {};
  ASSERT_EQ(LineStyleGetPattern(styles, id, dashes), 8);
  EXPECT_DOUBLE_EQ(dashes[0], 0.05);
  EXPECT_DOUBLE_EQ(dashes[1], -0.05);
  EXPECT_DOUBLE_EQ(GraphicGetPenWidth(top[2]), 1.0);
  EXPECT_EQ(StyleName(GraphicGetPenStyle(top[3])), "$INVISIBLE");
  // No pen of number 9: the template's pen.
  EXPECT_EQ(StyleName(GraphicGetPenStyle(top[4])), "CONTINUOUS");
  EXPECT_EQ(GraphicGetPenColor(top[4]), 0);
}

TEST_F(TablesTest, TheInvisiblePenStyleIsKept) {
  File f;
  f.Add(Page({Closed(0, -1)}, Table({TablePen(0, 6, 0)}), Table({})));
  // A later table gives number 0 another pen: the invisible graphic keeps its own.
  f.Add(Table({TablePen(0x00FF00, 2, 48)}));
  ASSERT_EQ(Read(f), 0);
  GraphicRecord* g = Top()[0];
  EXPECT_EQ(StyleName(GraphicGetPenStyle(g)), "$INVISIBLE");
  EXPECT_EQ(GraphicGetPenColor(g), 0);
  EXPECT_DOUBLE_EQ(GraphicGetPenWidth(g), 0.0);
}

TEST_F(TablesTest, BrushesByPattern) {
  const Writer::SetUp limits;  // 10 x 8 inches: threshold 0.004
  File f;
  f.Add(SetUpRecord(limits));
  f.Add(Page({Closed(-1, 0), Closed(-1, 1), Closed(-1, 2), Closed(-1, 3), Closed(-1, 4), Closed(-1, 5)}, Table({}),
             Table({TableBrush(0x0000FF, 1), TableBrush(0x00FF00, 2), TableBrush(0xFF0000, 33, 0.001),
                    TableBrush(0x00FFFF, 33, 0.5, 0.25, 1), TableBrush(0x00FFFF, 60), TableBrush(0, 9, 0)})));
  const int16_t lines = BrushStyleNew(BrushStyleGetHandle(drawing_), "LINES", 0);
  const int16_t horizontal = BrushStyleNew(BrushStyleGetHandle(drawing_), "WH_HORIZONTAL", 0);
  ASSERT_NE(lines, 0);
  ASSERT_NE(horizontal, 0);
  ASSERT_EQ(Read(f), 0);
  const auto top = Top();
  ASSERT_EQ(top.size(), 6u);
  EXPECT_EQ(GraphicGetBrushStyle(top[0]), 1);
  EXPECT_EQ(GraphicGetBrushColor(top[0]), 0x0000FF);
  EXPECT_EQ(GraphicGetBrushStyle(top[1]), 0);
  // Finer than 0.0005 of the limits' smaller side: solid.
  EXPECT_EQ(GraphicGetBrushStyle(top[2]), 1);
  EXPECT_EQ(GraphicGetBrushColor(top[2]), 0xFF0000);
  EXPECT_EQ(GraphicGetBrushStyle(top[3]), lines);
  EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetBrushScale(top[3])), 0.5f);
  EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetBrushAngle(top[3])), 0.25f);
  EXPECT_EQ(GraphicGetHatchCross(top[3]), 1);
  EXPECT_EQ(GraphicGetBrushColor(top[3]), 0x00FFFF);
  // Pattern 50 and above count as 1.
  EXPECT_EQ(GraphicGetBrushStyle(top[4]), 1);
  // Scale 0 takes the unit's default (inches: 0.08333).
  EXPECT_EQ(GraphicGetBrushStyle(top[5]), horizontal);
  EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetBrushScale(top[5])), 0.08333f);
  // An open polyline takes no brush.
  Head h;
  h.brush = 0;
  Record open(10019);
  open.WithHead(h).S16(0).S16(0).S16(0).VertexList({{0, 0}, {4, 0}, {4, 4}}).Real(0).U8(0);
  File g;
  g.Add(Page({open.Done()}, Table({}), Table({TableBrush(0x0000FF, 1)})));
  DrawingDispose(&drawing_);
  drawing_ = NewDrawing();
  ASSERT_EQ(Read(g), 0);
  EXPECT_EQ(GraphicGetBrushStyle(Top()[0]), 0);
}

TEST_F(TablesTest, DefaultBrushScaleFollowsTheDrawingUnit) {
  const struct {
    int unit;
    double scale;
  } rows[] = {{0, 0.003}, {1, 0.03}, {2, 0.333}, {3, 2000}, {9, 2000}, {6, 0.08333}, {8, 3.0}, {5, 1.0}, {11, 1.0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.unit);
    DrawingDispose(&drawing_);
    drawing_ = NewDrawing();
    ASSERT_NE(BrushStyleNew(BrushStyleGetHandle(drawing_), "WH_HORIZONTAL", 0), 0);
    File f;
    f.header[68] = static_cast<uint8_t>(row.unit);
    f.Add(Page({Closed(-1, 0)}, Table({}), Table({TableBrush(0, 9, 0)})));
    ASSERT_EQ(Read(f), 0);
    EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetBrushScale(Top()[0])), static_cast<float>(row.scale));
  }
}

TEST_F(TablesTest, LayersByNameOrNumberHiddenByTheHeaderBits) {
  Writer names;
  names.S16(10305).S16(2).S32(0).U8(0);
  names.U8(0).U8(7).Text("Walls").U8(0);
  names.U8(0).U8(9).S16(0);  // no name
  File f;
  f.Hide(5);
  f.Hide(9);
  f.Add(names.b);
  f.Add(Page({Closed(-1, -1, 5), Closed(-1, -1, 7), Closed(-1, -1, 9), Closed(-1, -1, -1)}, Table({}), Table({})));
  ASSERT_EQ(Read(f), 0);
  const auto top = Top();
  EXPECT_EQ(LayerName(top[0]), "5");
  EXPECT_EQ(LayerGetVisible(drawing_, static_cast<uint16_t>(GraphicGetLayer(top[0]))), 0);
  EXPECT_EQ(LayerName(top[1]), "Walls");
  EXPECT_NE(LayerGetVisible(drawing_, static_cast<uint16_t>(GraphicGetLayer(top[1]))), 0);
  EXPECT_EQ(LayerName(top[2]), "9");
  EXPECT_EQ(LayerGetVisible(drawing_, static_cast<uint16_t>(GraphicGetLayer(top[2]))), 0);
  // A negative index keeps the template's layer "0".
  EXPECT_EQ(LayerName(top[3]), "0");
}

// A layer named after the graphics of its number were given theirs: the
// next table record moves every one of them to the named layer (the first
// looks the name up, the others find it known).
TEST_F(TablesTest, ALayerNamedLaterReachesEveryGraphicOfItsNumber) {
  Writer names;
  names.S16(10305).S16(1).S32(0).U8(0);
  names.U8(0).U8(3).Text("Walls").U8(0);
  File f;
  f.Add(Page({Closed(-1, -1, 3), Closed(-1, -1, 3), Closed(-1, -1, 4)}, Table({}), Table({})));
  f.Add(names.b);
  f.Add(Table({TablePen(0xFF, 1, 0)}));
  ASSERT_EQ(Read(f), 0);
  const auto top = Top();
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(LayerName(top[0]), "Walls");
  EXPECT_EQ(LayerName(top[1]), "Walls");
  EXPECT_EQ(LayerName(top[2]), "4");
}

TEST_F(TablesTest, PaperFromTheTableCustomOrTurned) {
  const struct {
    int index;
    double custom_w, custom_h;
    bool landscape_limits;
    int32_t width, height;  // expected; 0: the drawing's own, turned
  } rows[] = {
      {17, 0, 0, true, 5940, 8400},
      {0, 0, 0, false, 2794, 2159},
      {20, 10, 5, false, 2540, 1270},
      {20, 200, 5, false, -1, -1},  // a side out of range: nothing set
      {25, 0, 0, true, 0, 0},
      {25, 0, 0, false, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.index);
    DrawingDispose(&drawing_);
    drawing_ = NewDrawing();
    DrawingSetPaperSize(drawing_, 2000, 3000);
    File f;
    f.header[22] = static_cast<uint8_t>(row.index);
    f.PutReal(23, row.custom_w);
    f.PutReal(29, row.custom_h);
    Writer::SetUp s;
    if (!row.landscape_limits) s.x2 = 5, s.y2 = 8;
    f.Add(SetUpRecord(s));
    ASSERT_EQ(Read(f), 0);
    int32_t w = 0, h = 0;
    DrawingGetPaperSize(drawing_, &w, &h);
    if (row.width > 0) {
      EXPECT_EQ(w, row.width);
      EXPECT_EQ(h, row.height);
    } else if (row.width < 0) {
      EXPECT_EQ(w, 2000);
      EXPECT_EQ(h, 3000);
    } else if (row.landscape_limits) {
      EXPECT_EQ(w, 3000);
      EXPECT_EQ(h, 2000);
    } else {
      EXPECT_EQ(w, 2000);
      EXPECT_EQ(h, 3000);
    }
  }
}

TEST_F(TablesTest, SetUpGivesVariablesAndTheScaleText) {
  File f;
  f.header[68] = 0;  // mm
  f.header[61] = 4;  // paper in inches
  f.PaperScale(1);
  f.DrawingScale(50);
  f.header[41] = 3;
  f.header[104] = 1;
  Writer::SetUp s;
  s.x1 = 0, s.y1 = 0, s.x2 = 3.937007874, s.y2 = 1.968503937;
  s.step = 0.3937007874;
  s.origin_x = 0.03937007874;
  f.Add(SetUpRecord(s));
  ASSERT_EQ(Read(f), 0);
  TableRecord* vars = Vars();
  ASSERT_NE(vars, nullptr);
  double v = 0;
  TableGetNumericVarEx(vars, "$VPXMAX", &v);
  EXPECT_NEAR(v, 100, 1e-9);
  TableGetNumericVarEx(vars, "$VPYMAX", &v);
  EXPECT_NEAR(v, 50, 1e-9);
  VertexRecord* p = VertexNewEx(0, 0, 0);
  TableGetVertexVarEx(vars, "$LIMMAX", p);
  EXPECT_NEAR(VertexGetX(p), 100, 1e-9);
  TableGetVertexVarEx(vars, "$GRIDORTHOSTEP", p);
  EXPECT_NEAR(VertexGetX(p), 10, 1e-9);
  EXPECT_NEAR(VertexGetY(p), 10, 1e-9);
  TableGetVertexVarEx(vars, "$GRIDORTHOORIGIN", p);
  EXPECT_NEAR(VertexGetX(p), 1, 1e-9);
  VertexDispose(&p);
  char text[64] = {};
  TableGetStringVarEx(vars, "$LUNAME", text, sizeof text);
  EXPECT_STREQ(text, "mm");
  TableGetStringVarEx(vars, "$LUPAPER1", text, sizeof text);
  EXPECT_STREQ(text, "in");
  TableGetStringVarEx(vars, "$LUPAPER2", text, sizeof text);
  EXPECT_STREQ(text, "mm");
  int32_t i = 0;
  TableGetIntVarEx(vars, "$LUPREC", &i);
  EXPECT_EQ(i, 3);
  TableGetIntVarEx(vars, "$GRIDS", &i);
  EXPECT_EQ(i, 1);
  TableGetIntVarEx(vars, "$LUNITSYS", &i);
  EXPECT_EQ(i, 2);
  char scale[128] = {};
  TableGetStringVarEx(vars, "$PSCALE", scale, sizeof scale);
  EXPECT_STREQ(scale, "1 in = 50 mm");
  // Feet and inches (index 6) set $LUNITS 3.
  DrawingDispose(&drawing_);
  drawing_ = NewDrawing();
  File g;
  g.header[68] = 6;
  g.Add(SetUpRecord({}));
  ASSERT_EQ(Read(g), 0);
  TableGetIntVarEx(Vars(), "$LUNITS", &i);
  EXPECT_EQ(i, 3);
  TableGetIntVarEx(Vars(), "$LUNITSYS", &i);
  EXPECT_EQ(i, 1);
}

}  // namespace
}  // namespace oldfile
