// Hostile plot files: truncated, random and huge inputs end with a result
// code, never a crash or a hang, and the graphics made before stay.
#include <random>

#include "hpgl_test_support.h"

namespace {

using hpgltest::ReaderTest;

TEST_F(ReaderTest, TruncatedAndSpinningCommandsStopAtTheEnd) {
  // The cases stop before an argument, inside a number list, or inside a label, an escape sequence
  // or an open polygon.
  for (const char* text : {"IN;BL", "IN;WD abc", "IN;SM", "IN;DT", "IN;\x1b.I81", "IN;PE", "IN;PE7", "IN;LB",
                           "IN;PD1", "IN;AA", "IN;FT3,", "P", "IN;PM0;PD1,1,2,2"}) {
    const int32_t r = Read(text);
    EXPECT_GE(r, hpgl::kUnknown) << text;
  }
}

TEST_F(ReaderTest, GraphicsBeforeAFailureStay) {
  // PD100,100 leaves one graphic before the bytes after PE make the reading fail, so the count
  // must still be 1.
  EXPECT_EQ(Read("IN;PD100,100;PU;PE" + std::string(1, static_cast<char>(200)) + "\x10;"), hpgl::kUnknown);
  EXPECT_EQ(d_.Count(), 1);
}

TEST_F(ReaderTest, RepeatedEdgesOfABigPolygonAreBounded) {
  std::string text = "IN;PM0;PD";
  // Each pair ends in a comma, so the closing 0,0 continues the same list; i = 8 adds "8,1,".
  for (int i = 0; i < 1000; ++i) text += std::to_string(i) + "," + std::to_string(i % 7) + ",";
  text += "0,0;PM2;";
  for (int i = 0; i < 3000; ++i) text += "EP;";
  const int32_t r = Read(text);
  // 3000 edges of about 1000 points would be some three million points, so the reader must give up
  // before drawing them all.
  EXPECT_EQ(r, hpgl::kNoMemory);
  EXPECT_LT(d_.Count(), 3000);
}

TEST_F(ReaderTest, RandomBytesNeverCrash) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(1234);
  const std::string alphabet = "PAPDPUPRCIAAARLBPEEWWGRARRFTFPEPPMSPLTIPSCRO0123456789.,-+;: \n\x03\x1b\x1a<=>?@_~";
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const int n = static_cast<int>(rng() % 400);
    for (int i = 0; i < n; ++i)
      text.push_back(rng() % 4 == 0 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()]);
    const int32_t r = Read(text);
    EXPECT_TRUE(r >= 0 || r == hpgl::kUnknown || r == hpgl::kFormatError || r == hpgl::kNoMemory) << r;
  }
}

TEST_F(ReaderTest, HugeNumbersAreRangeChecked) {
  // These values exceed a signed 64-bit integer, so a plain conversion would overflow.
  EXPECT_GE(Read("IN;SP9999999999999999999;PM9999999999999999999;RO9999999999999999999;LT-9999999999999999999;"
                 "PA9999999999999999999,-9999999999999999999;PD1,1;CI9999999999999999999;"),
            0);
  EXPECT_GE(Read("IN;PA0,0;CI100,0.0000001;"), 0);  // a chord below 1 becomes 5
}

}  // namespace
