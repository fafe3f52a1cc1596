// The plot reader's tokenizer: separators, ESC sequences, lower case,
// numbers cut at 19 characters, the ninth parameter, lone coordinates,
// unknown mnemonics and the text-mode reading of the file.
#include <cmath>

#include "hpgl_test_support.h"

namespace {

using hpgltest::ReaderTest;
using hpgltest::Vertices;

// A plot text and the drawing it must leave. The text counts plotter units of 0.025 mm and the
// vertices are in millimetres, so PD100,100 ends at (2.5, 2.5).
struct PolylineCase {
  const char* name;
  std::string text;
  int32_t polylines;        // graphics created
  double last_x, last_y;    // last vertex of the first graphic (mm)
};

class TokenizerTable : public ReaderTest, public ::testing::WithParamInterface<PolylineCase> {};

TEST_P(TokenizerTable, MakesThePolylines) {
  const PolylineCase& c = GetParam();
  EXPECT_EQ(Read(c.text), c.polylines) << c.name;
  // Stops the test on a wrong count, since At(0) below would then have no graphic to give or the
  // wrong one.
  ASSERT_EQ(d_.Count(), c.polylines) << c.name;
  if (c.polylines == 0) return;
  const auto v = Vertices(d_.At(0));
  ASSERT_FALSE(v.empty());
  EXPECT_NEAR(v.back().x, c.last_x, 1e-9) << c.name;
  EXPECT_NEAR(v.back().y, c.last_y, 1e-9) << c.name;
}

// In the cut number the first 19 digits are zeros and give x = 0; the rest reads as 40 and gives y
// = 40 * 0.025 = 1.0 mm, which leaves the final 0 without a partner. The text with leading zeros
// needs its length, 14, because a plain literal would end at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenizerTable,
    ::testing::Values(
        PolylineCase{"plain", "IN;PD100,100;", 1, 2.5, 2.5},
        PolylineCase{"lower case", "in;pd100,100;", 1, 2.5, 2.5},
        PolylineCase{"spaces and tabs", "IN ; PD 100 \t 100 ;", 1, 2.5, 2.5},
        PolylineCase{"leading zeros and ETX", std::string("\0\0\x03\x03IN;PD40,0;", 14), 1, 1.0, 0},
        PolylineCase{"ESC sequence skipped", "\x1b.I81;;17:IN;PD100,100;", 1, 2.5, 2.5},
        PolylineCase{"ESC inside parameters", "IN;PD100,\x1b.N;19:100;", 1, 2.5, 2.5},
        PolylineCase{"CR LF as LF", "IN;\r\nPD100,\r\n100;\r\n", 1, 2.5, 2.5},
        PolylineCase{"Ctrl-Z ends the file", "IN;PD100,100;\x1aPD400,400;", 1, 2.5, 2.5},
        PolylineCase{"lone number dropped", "IN;PD100,100,300;", 1, 2.5, 2.5},
        PolylineCase{"no separators between commands", "INPD100,100", 1, 2.5, 2.5},
        PolylineCase{"unknown mnemonic skipped", "IN;ZZ1,2,3;QQ;PD100,100;", 1, 2.5, 2.5},
        PolylineCase{"wrong count skipped", "IN;CI1,2,3;PD100,100;", 1, 2.5, 2.5},
        PolylineCase{"number cut at 19 characters", "IN;PD0000000000000000000040,0;", 1, 0.0, 1.0},
        PolylineCase{"commands without effect", "IN;AC;AF;CT1;DV;OI;OP;NR;VS10;PD100,100;", 1, 2.5, 2.5},
        PolylineCase{"pen up makes nothing", "IN;PU100,100;", 0, 0, 0}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores here, so "CR LF as LF" becomes
      // CR_LF_as_LF. The results must stay distinct.
      std::string s = info.param.name;
      for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

TEST_F(ReaderTest, NinthParameterIsDroppedAndTheFirstEightKept) {
  // Each value equals its position, so 8 in the last slot shows that 9 neither replaced it nor
  // shifted the list.
  Read("IN;CT1,2,3,4,5,6,7,8,9;");
  ASSERT_EQ(reader_->params().size(), 8u);
  EXPECT_EQ(reader_->params()[7], 8);
}

TEST_F(ReaderTest, PaMovesAndDropsTheLoneNumber) {
  Read("IN;PA10,20,30;");
  EXPECT_NEAR(reader_->cur_x(), 10, 1e-9);
  EXPECT_NEAR(reader_->cur_y(), 20, 1e-9);
}

TEST_F(ReaderTest, EmptyFileCreatesNothingAndSetsTheViewport) {
  EXPECT_EQ(Read(""), 0);
  EXPECT_EQ(d_.Count(), 0);
  double v = 0;
  ASSERT_TRUE(TableGetNumericVarEx(d_.Vars(), "$VPXMAX", &v));
  EXPECT_NEAR(v, 10603 * 0.025, 1e-9);
  ASSERT_TRUE(TableGetNumericVarEx(d_.Vars(), "$VPYMIN", &v));
  EXPECT_NEAR(v, 521 * 0.025, 1e-9);
}

TEST_F(ReaderTest, ConsecutivePenDownPointsMakeOnePolyline) {
  // PD draws from where the pen stands, so (0, 0) comes before the two given points. PU ends that
  // polyline, and the second PD starts another at (100, 100).
  EXPECT_EQ(Read("IN;PD100,0,100,100;PU;PD0,0;"), 2);
  const auto v = Vertices(d_.At(0));
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(v[0].x, 0, 1e-9);
  EXPECT_NEAR(v[2].y, 2.5, 1e-9);
}

}  // namespace
