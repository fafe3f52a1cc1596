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
