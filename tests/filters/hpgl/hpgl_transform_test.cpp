// The plotter frame and its transform: IN and DF, IP with two and four
// parameters, SC, RO, relative plotting and the output scale per unit.
#include <cmath>

#include "hpgl_test_support.h"

namespace {

using hpgltest::ReaderTest;

void ExpectMaps(const hpgl::HpglReader& r, double x, double y, double px, double py) {
  double fx, fy, ix, iy;
  r.Forward(x, y, &fx, &fy);
  EXPECT_NEAR(fx, px, 1e-6);
  EXPECT_NEAR(fy, py, 1e-6);
  r.Inverse(fx, fy, &ix, &iy);
  EXPECT_NEAR(ix, x, 1e-6);
  EXPECT_NEAR(iy, y, 1e-6);
}

TEST_F(ReaderTest, ScaleMapsTheWindowOntoP1AndP2) {
  Read("IN;SC0,100,0,100;");
  ExpectMaps(*reader_, 0, 0, 603, 521);
  ExpectMaps(*reader_, 100, 100, 10603, 7721);
  Read("IN;SC10,110,0,100;");
  ExpectMaps(*reader_, 10, 0, 603, 521);
}

TEST_F(ReaderTest, ScaleOffAndIsotropicTypes) {
  Read("IN;SC0,100,0,100;SC;");
  ExpectMaps(*reader_, 50, 50, 50, 50);
  Read("IN;SC0,100,0,100,1;");
  ExpectMaps(*reader_, 100, 100, 10603, 7721);
  // Type 2: the maxima are factors of the minima.
  Read("IN;SC10,2,10,3,2;");
  ExpectMaps(*reader_, 20, 30, 10603, 7721);
  // A fifth parameter of another type is skipped.
  Read("IN;SC0,100,0,100,7;");
  ExpectMaps(*reader_, 50, 50, 50, 50);
}

TEST_F(ReaderTest, InputP1P2WithTwoAndFourParameters) {
  Read("IN;IP100.9,200.9;");
  EXPECT_EQ(reader_->p1x(), 100);
  EXPECT_EQ(reader_->p1y(), 200);
  EXPECT_EQ(reader_->p2x(), 100 + 10000);
  EXPECT_EQ(reader_->p2y(), 200 + 7200);
  // Swapped corners are put in order; equal ones get the +1.
  Read("IN;IP500,600,100,100;");
  EXPECT_EQ(reader_->p1x(), 100);
  EXPECT_EQ(reader_->p2x(), 500);
  EXPECT_EQ(reader_->p1y(), 100);
  EXPECT_EQ(reader_->p2y(), 600);
  Read("IN;IP100,100,100,100;");
  EXPECT_EQ(reader_->p2x(), 101);
  EXPECT_EQ(reader_->p2y(), 101);
}

TEST_F(ReaderTest, DfKeepsTheFrameAndInResetsIt) {
  Read("IN;IP0,0,2000,1000;DF;");
  EXPECT_EQ(reader_->p2x(), 2000);
  Read("IN;IP0,0,2000,1000;IN;");
  EXPECT_EQ(reader_->p2x(), 10603);
}

// Every state of the defaults table changed first, then IN or DF: both
// reset the same list, DF keeping P1 and P2; neither touches the rotation,
// the rotation centre IP set or the brush made by FT.
struct ResetCase {
  const char* command;
  double p2x, p2y;
};
class ResetTable : public ReaderTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetTable, ResetsTheDefaultsAndKeepsTheRest) {
  const std::string changed = "IN;IP0,0,2000,1000;SC0,10,0,10;RO90;SP3;LT2,4;FT3,10,45;CI1,10;"
                              "DI0,1;ES2,3;DT@;PW0.7;PR;PA4,4;PD;";
  ASSERT_GE(Read(changed), 0);
  const int16_t brush = reader_->brush_style();
  const double centre = reader_->rotation_centre_x();
  ASSERT_NE(brush, 0);
  ASSERT_EQ(reader_->pen(), 3);
  ASSERT_EQ(reader_->terminator(), '@');
  ASSERT_TRUE(reader_->pen_is_down());

  ASSERT_GE(Read(changed + GetParam().command), 0);
  const hpgl::HpglReader& r = *reader_;
  // Read after the page set-up, which turns P1 and P2 for the kept quarter turn.
  EXPECT_EQ(r.p2x(), GetParam().p2y);
  EXPECT_EQ(r.p2y(), GetParam().p2x);
  EXPECT_EQ(r.window_xmax(), GetParam().p2x);
  EXPECT_EQ(r.window_ymax(), GetParam().p2y);
  EXPECT_TRUE(r.absolute());
  EXPECT_FALSE(r.pen_is_down());
  EXPECT_EQ(r.polygon_state(), 0);
  EXPECT_EQ(r.pen(), 1);
  EXPECT_EQ(r.fill_pen(), 1);
  EXPECT_EQ(r.line_type(), 0);
  EXPECT_EQ(r.chord(), 5);
  EXPECT_EQ(r.fill_type(), 0);
  EXPECT_EQ(r.hatch_angle(), 0);
  EXPECT_EQ(r.cur_x(), 0);
  EXPECT_EQ(r.cur_y(), 0);
  EXPECT_EQ(r.prev_x(), 0);
  EXPECT_EQ(r.label_run(), 1);
  EXPECT_EQ(r.label_rise(), 0);
  EXPECT_EQ(r.pen_width(), 0.3);
  EXPECT_EQ(r.extra_x(), 0);
  EXPECT_EQ(r.extra_y(), 0);
  EXPECT_EQ(r.terminator(), 3);
  // Not reset.
  EXPECT_EQ(r.rotation(), 90);
  EXPECT_EQ(r.brush_style(), brush);
  EXPECT_EQ(r.rotation_centre_x(), centre);
}

INSTANTIATE_TEST_SUITE_P(InAndDf, ResetTable,
                         ::testing::Values(ResetCase{"IN;", 10603, 7721}, ResetCase{"DF;", 2000, 1000}));

TEST_F(ReaderTest, InSetsTheRotationCentreOnlyWhileIpHasNot) {
  Read("IN;RO90;IN;");
  EXPECT_EQ(reader_->rotation_centre_x(), 5603);
  Read("IN;IP0,0,2000,1000;IN;");
  EXPECT_NE(reader_->rotation_centre_x(), 5603);
}

TEST_F(ReaderTest, RotationIsTakenModulo360AndNegativeKept) {
  Read("IN;RO450;");
  EXPECT_EQ(reader_->rotation(), 90);
  Read("IN;RO-90;");
  EXPECT_EQ(reader_->rotation(), -90);
  // Rotated 90 degrees about the frame's centre (5603, 4121).
  Read("IN;RO90;");
  ExpectMaps(*reader_, 5603 + 100, 4121, 5603, 4121 + 100);
}

TEST_F(ReaderTest, RotationCentreIsSetOnceByIp) {
  Read("IN;IP0,0,1000,1000;IP2000,2000,4000,4000;RO90;");
  // Centre (500, 500) from the first IP.
  ExpectMaps(*reader_, 600, 500, 500, 600);
}

TEST_F(ReaderTest, RelativePlottingAddsToTheCurrentPoint) {
  EXPECT_EQ(Read("IN;PA100,100;PR;PD100,0,0,100;"), 1);
  EXPECT_NEAR(reader_->cur_x(), 200, 1e-9);
  EXPECT_NEAR(reader_->cur_y(), 200, 1e-9);
}

struct UnitCase {
  const char* unit;
  double scale;
};
class UnitTable : public ReaderTest, public ::testing::WithParamInterface<UnitCase> {};
TEST_P(UnitTable, OutputScale) {
  UnitsSetLinearUnit(d_.Vars(), GetParam().unit);
  Read("IN;");
  EXPECT_NEAR(reader_->sx(), GetParam().scale, 1e-12) << GetParam().unit;
}
INSTANTIATE_TEST_SUITE_P(Units, UnitTable,
                         ::testing::Values(UnitCase{"mm", 0.025}, UnitCase{"cm", 0.0025}, UnitCase{"in", 0.025 / 25.4},
                                           UnitCase{"parsec", 0.025}));

TEST_F(ReaderTest, ZeroWidthOrHeightWindowIsAFormatError) {
  EXPECT_EQ(Read("IN;SC0,0,0,100;PD100,100;"), hpgl::kFormatError);
  EXPECT_EQ(Read("IN;SC0,100,5,5;PD100,100;"), hpgl::kFormatError);
}

}  // namespace
