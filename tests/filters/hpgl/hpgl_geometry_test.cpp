// The geometric commands: arcs, circles, wedges, rectangles, polygon mode,
// labels, encoded polylines, fills, line types and the graphics' colours.
#include <cmath>

#include "hpgl_test_support.h"

namespace {

using hpgltest::ReaderTest;
using hpgltest::Vertices;

// Colours keep red in the low byte, so 0xFF is pure red.
constexpr uint32_t kBlack = 0, kRed = 0xFF, kWhite = 0xFFFFFF;

TEST_F(ReaderTest, CircleOutsidePolygonModeIsOneArcAndKeepsTheCentre) {
  // No PD comes before CI: the circle is drawn although the pen was never lowered.
  EXPECT_EQ(Read("IN;PA1000,1000;CI100;"), 1);
  ASSERT_EQ(d_.Count(), 1);
  EXPECT_EQ(GraphicGetKind(d_.At(0)), GRAPHIC_KIND_ARC);
  EXPECT_NEAR(reader_->cur_x(), 1000, 1e-6);
  EXPECT_NEAR(reader_->cur_y(), 1000, 1e-6);
  const auto v = Vertices(d_.At(0));
  ASSERT_GE(v.size(), 3u);
  // Vertices are in millimetres, 0.025 to a plotter unit, so 1000 units become 25.
  EXPECT_NEAR(v[0].x, 25, 1e-6);                    // centre
  EXPECT_NEAR(std::hypot(v[1].x - 25, v[1].y - 25), 2.5, 1e-6);  // radius 100 units
}

TEST_F(ReaderTest, ArcsOfBothSignsLeaveTheirEnd) {
  // The radius runs from the centre (0, 0) to the pen at (1000, 0). A positive sweep turns
  // anticlockwise and ends at (0, 1000), a negative one at (0, -1000).
  Read("IN;PA1000,0;AA0,0,90;");
  EXPECT_NEAR(reader_->cur_x(), 0, 1e-6);
  EXPECT_NEAR(reader_->cur_y(), 1000, 1e-6);
  Read("IN;PA1000,0;AA0,0,-90;");
  EXPECT_NEAR(reader_->cur_x(), 0, 1e-6);
  EXPECT_NEAR(reader_->cur_y(), -1000, 1e-6);
  // AR takes its centre relative to the pen: 1000 - 1000 puts it at the origin, and half a turn
  // ends at (-1000, 0).
  Read("IN;PA1000,0;AR-1000,0,180;");
  EXPECT_NEAR(reader_->cur_x(), -1000, 1e-6);
  EXPECT_NEAR(reader_->cur_y(), 0, 1e-6);
}

TEST_F(ReaderTest, HugeSweepsMakeOneTurnOfPointsAtMost) {
  // Unlimited, a sweep of 1000000000 degrees in 5-degree chords would ask for 200 million points.
  EXPECT_EQ(Read("IN;PA5000,5000;EW10,0,1000000000;"), 1);
  const auto v = Vertices(d_.At(0));
  EXPECT_LE(v.size(), 80u);  // 5-degree chords: 72 and the apex
  EXPECT_GE(v.size(), 70u);
}

TEST_F(ReaderTest, WedgeIsAClosedPolygonFromTheApex) {
  EXPECT_EQ(Read("IN;PA1000,1000;EW400,0,90,10;"), 1);
  GraphicRecord* g = d_.At(0);
  EXPECT_TRUE(GraphicGetClosed(g));
  const auto v = Vertices(g);
  ASSERT_GE(v.size(), 4u);
  // The outline both starts and ends at the apex, 1000 units or 25 mm, so the closing point is
  // stored as a vertex of its own.
  EXPECT_NEAR(v.front().x, 25, 1e-9);
  EXPECT_NEAR(v.back().x, 25, 1e-9);
  EXPECT_EQ(GraphicGetBrushStyle(g), 0);  // EW edges only
}

TEST_F(ReaderTest, RectanglesAreAxisParallelInPlotterSpace) {
  EXPECT_EQ(Read("IN;PA400,400;EA800,1200;PA0,0;ER40,80;"), 2);
  const auto a = Vertices(d_.At(0));
  // Four corners and the first one repeated. The outline goes up in y first: (10, 10), (10, 30),
  // (20, 30), (20, 10).
  ASSERT_EQ(a.size(), 5u);
  EXPECT_NEAR(a[1].x, 10, 1e-9);
  EXPECT_NEAR(a[1].y, 30, 1e-9);
  EXPECT_NEAR(a[2].x, 20, 1e-9);
  EXPECT_NEAR(a[3].y, 10, 1e-9);
  const auto b = Vertices(d_.At(1));
  ASSERT_EQ(b.size(), 5u);
  // ER measures from the pen at (0, 0), so the opposite corner is 40 by 80 units, or 1 by 2 mm.
  EXPECT_NEAR(b[2].x, 1, 1e-9);
  EXPECT_NEAR(b[2].y, 2, 1e-9);
}

TEST_F(ReaderTest, PolygonBufferIsEmittedAgainByEdge) {
  // FP and EP leave the polygon buffer in place, so each of the three commands emits the same
  // outline. The fill carries over to the first EP only; the second finds none left.
  EXPECT_EQ(Read("IN;FT1;PM0;PD100,0,100,100;PM2;FP;EP;EP;"), 3);
  const auto a = Vertices(d_.At(0)), b = Vertices(d_.At(1));
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].x, b[i].x);
  EXPECT_TRUE(GraphicGetClosed(d_.At(0)));
  EXPECT_EQ(GraphicGetBrushStyle(d_.At(0)), 1);  // filled by FP
  EXPECT_EQ(GraphicGetBrushStyle(d_.At(1)), 1);  // EP after FP: filled and edged
  EXPECT_EQ(GraphicGetBrushStyle(d_.At(2)), 0);  // EP alone: edged only
}

TEST_F(ReaderTest, SubpolygonsAndCirclesInPolygonMode) {
  // PM1 ends the triangle but stays in polygon mode, so the move and the circle go into the same
  // buffer until PM2.
  EXPECT_EQ(Read("IN;PA0,0;PM0;PD100,0,100,100;PM1;PU400,400;CI50;PM2;EP;"), 3);
}

TEST_F(ReaderTest, FillTypesMakeBrushes) {
  EXPECT_EQ(Read("IN;FT3,50,45;RA100,100;"), 1);
  TableRecord* brushes = DrawingGetTable(d_.drawing, "_BrushStyles_");
  // Each new hatch is stored as a brush style under a numbered name, and the rectangle refers to
  // it by ID.
  const int16_t id = BrushStyleGetID(brushes, "HPGL_BRUSH_0");
  EXPECT_GT(id, 0);
  EXPECT_EQ(GraphicGetBrushStyle(d_.At(0)), id);
  double angle = 0, spacing = 0;
  // The walk over the patterns starts from a null iterator, which is why it is cleared again
  // before the second brush is examined.
  BrushPatternRecord* it = nullptr;
  BrushPatternRecord* line = BrushStyleGetFirstPattern(brushes, id, &it);
  ASSERT_NE(line, nullptr);
  BrushPatternGetData(line, &angle, nullptr, nullptr, nullptr, &spacing, nullptr, nullptr);
  // The angle is given in degrees and stored in radians.
  EXPECT_NEAR(angle, 45 * 0.01745329251993889, 1e-12);
  EXPECT_EQ(spacing, 50);
  // The counter runs on within one file; spacing 0 becomes 100.
  Read("IN;FT3;FT4,0;RA100,100;");
  // Number 1 belongs to FT4, as the cross flag below confirms; the bare FT3 before it used up no
  // number.
  const int16_t second = BrushStyleGetID(brushes, "HPGL_BRUSH_1");
  EXPECT_GT(second, 0);
  EXPECT_EQ(GraphicGetBrushStyle(d_.At(1)), second);
  EXPECT_EQ(GraphicGetHatchCross(d_.At(1)), 1);
  it = nullptr;
  line = BrushStyleGetFirstPattern(brushes, second, &it);
  ASSERT_NE(line, nullptr);
  BrushPatternGetData(line, nullptr, nullptr, nullptr, nullptr, &spacing, nullptr, nullptr);
  EXPECT_EQ(spacing, 100);
  Read("IN;FT5;RA100,100;");
  EXPECT_EQ(GraphicGetBrushStyle(d_.At(2)), 0);
}

TEST_F(ReaderTest, PensAndLineTypes) {
  Read("IN;SP9;");
  // A pen number out of range selects pen 1, and so does one too large for an integer further
  // down. Pen 0 is kept as it is.
  EXPECT_EQ(reader_->pen(), 1);
  Read("IN;SP0;");
  EXPECT_EQ(reader_->pen(), 0);
  Read("IN;SP1e;");  // 'e' is a letter: SP1 then an unknown command
  EXPECT_EQ(reader_->pen(), 1);
  Read("IN;LT7;");
  EXPECT_EQ(reader_->line_type(), 0);
  Read("IN;LT2,4;");
  EXPECT_EQ(reader_->line_type(), 2);
  // The length is given in millimetres and kept in inches: 4 / 25.4 is about 0.157.
  EXPECT_NEAR(reader_->pattern_length(), 4 * 0.03937007874015748, 1e-12);
  Read("IN;SP99999999999999999;");
  EXPECT_EQ(reader_->pen(), 1);
}

TEST_F(ReaderTest, PolylinesTakeThePenColourArcsTheTemplates) {
  // The first circle comes before any SP and so shows pen 0; after SP2 both the line and the
  // second circle are red.
  EXPECT_EQ(Read("IN;PA1000,1000;CI100;SP2;PD0,0;CI50;"), 3);
  EXPECT_EQ(static_cast<uint32_t>(GraphicGetPenColor(d_.At(0))), kWhite);  // pen 0's colour
  EXPECT_EQ(static_cast<uint32_t>(GraphicGetPenColor(d_.At(1))), kRed);
  EXPECT_EQ(static_cast<uint32_t>(GraphicGetPenColor(d_.At(2))), kRed);
  (void)kBlack;
}

TEST_F(ReaderTest, LabelsEndAtTheTerminatorOrALineFeed) {
  EXPECT_EQ(Read("IN;DT#;LBABC#"), 0);  // texts are not counted
  ASSERT_EQ(d_.Count(), 1);
  char text[16] = {};
  TextGetText(d_.At(0), text, sizeof text);
  EXPECT_STREQ(text, "ABC");
  // The line feed splits the label into two texts, taking the count from 1 to 3. The terminator is
  // \x03 again, so the # of the previous read has not carried over.
  Read("IN;LBone\ntwo\x03");
  EXPECT_EQ(d_.Count(), 3);
  // Without its terminator the last line makes nothing.
  Read("IN;LBopen");
  EXPECT_EQ(d_.Count(), 3);
  // DT without a character restores the default terminator, code 3.
  Read("IN;DT#;DT;");
  EXPECT_EQ(reader_->terminator(), 3);
}

TEST_F(ReaderTest, LabelKeepsItsWholeText) {
  // 600 characters are long enough to expose a cut at a small fixed buffer, and the 700 bytes
  // below leave room for the whole text.
  const std::string long_text(600, 'x');
  Read("IN;LB" + long_text + "\x03");
  char text[700] = {};
  TextGetText(d_.At(0), text, sizeof text);
  EXPECT_EQ(std::string(text), long_text);
}

TEST_F(ReaderTest, CharacterCommands) {
  Read("IN;SI0.1,0.2;");
  // SI is in centimetres: 0.1 cm is 1 mm, or 40 units of 0.025 mm.
  EXPECT_NEAR(reader_->char_width(), 40, 1e-9);
  EXPECT_NEAR(reader_->char_height(), 80, 1e-9);
  Read("IN;SR1,2;");
  // SR is in percent of the frame, whose default size is 10000 by 7200 units: 1% is 100 and 2% is
  // 144.
  EXPECT_NEAR(reader_->char_width(), 100, 1e-9);
  EXPECT_NEAR(reader_->char_height(), 144, 1e-9);
  Read("IN;DI0,1;");
  EXPECT_EQ(reader_->label_rise(), 1);
  Read("IN;DR1,1;");
  EXPECT_NEAR(reader_->label_run(), 100, 1e-9);
  Read("IN;ES1,1;");
  EXPECT_NEAR(reader_->extra_x(), 75 * 0.0033, 1e-9);
  Read("IN;PA0,0;CP2,1;");
  EXPECT_NEAR(reader_->cur_x(), 150, 1e-9);
  EXPECT_NEAR(reader_->cur_y(), 216, 1e-9);
}

// Base-64 digits: a non-terminating digit is 63 + d, a terminating one
// 191 + d; the value is doubled and its low bit is the sign.
std::string Pe64(std::initializer_list<int> values) {
  // 100 doubles to 200 = 3 * 64 + 8, sent low digit first as bytes 71 and 194. -300 becomes 601 =
  // 9 * 64 + 25, sent as 88 and 200. Zero skips the loop and is the single byte 191.
  std::string s;
  for (int v : values) {
    unsigned u = v < 0 ? static_cast<unsigned>(-v) * 2 + 1 : static_cast<unsigned>(v) * 2;
    while (u >= 64) {
      s.push_back(static_cast<char>(63 + (u % 64)));
      u /= 64;
    }
    s.push_back(static_cast<char>(191 + u));
  }
  return s;
}

TEST_F(ReaderTest, EncodedPolylinesInBase64) {
  // The < makes the first pair a move with the pen up; the pairs after it are relative, so y ends
  // at 100 - 300 = -200 units, or -5 mm.
  EXPECT_EQ(Read("IN;PE<" + Pe64({100, 100}) + Pe64({200, 0, 0, -300}) + ";"), 1);
  const auto v = Vertices(d_.At(0));
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(v[0].x, 2.5, 1e-9);
  EXPECT_NEAR(v[1].x, 7.5, 1e-9);
  EXPECT_NEAR(v[2].y, -5, 1e-9);
}

TEST_F(ReaderTest, EncodedPenChangeAndAbsolutePoint) {
  // The : selects pen 2 and = makes just the next pair absolute. The pair after it is relative
  // again: 400 + 40 units is 11 mm.
  EXPECT_EQ(Read("IN;PE:" + Pe64({2}) + "<=" + Pe64({400, 400}) + Pe64({40, 0}) + ";"), 1);
  EXPECT_EQ(reader_->pen(), 2);
  const auto v = Vertices(d_.At(0));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0].x, 10, 1e-9);
  EXPECT_NEAR(v[1].x, 11, 1e-9);
}

TEST_F(ReaderTest, EncodedBase32AndFractionBits) {
  // Base 32: terminating digits 95 + d.  Fraction bits 1 halves the values.
  std::string s = "IN;PE7>";
  s.push_back(static_cast<char>(95 + 2));  // 1 fraction bit
  s.push_back(static_cast<char>(95 + 16)); // x = 8 -> 4
  s.push_back(static_cast<char>(95 + 0));  // y = 0
  s += ";";
  // The 7 switches to base 32. Digit 2 halves to 1 fraction bit, and digit 16 halves to 8, which
  // that bit halves again to 4.
  EXPECT_EQ(Read(s), 1);
  const auto v = Vertices(d_.At(0));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[1].x, 4 * 0.025, 1e-9);
}

TEST_F(ReaderTest, InvalidEncodedNumberEndsTheRead) {
  // The space arrives where the y of the pair is due. The result is the error code rather than a
  // count, even with a valid PD behind it.
  EXPECT_EQ(Read("IN;PE" + Pe64({100}) + "\x20;PD100,100;"), hpgl::kUnknown);
}

}  // namespace
