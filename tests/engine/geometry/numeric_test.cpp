// The tolerant comparisons, integer conversion, 6-byte reals, hex text,
// angle reduction and quadrature.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "modlx40.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

int Dvd(double a, double b) { return DoubleVsDouble(&a, &b); }
int Fvf(float a, float b) { return FloatVsFloat(&a, &b); }
int Dvf(double a, float b) { return DoubleVsFloat(&a, &b); }

double FromUpper(uint32_t upper, uint32_t lower = 0) {
  return std::bit_cast<double>((static_cast<uint64_t>(upper) << 32) | lower);
}

TEST(DoubleVsDoubleTest, Table) {
  struct Case {
    double a, b;
    int expected;
  } cases[] = {
      {1.0, 1.000005, 0},
      {1.0, 1.00002, -1},
      {1.00002, 1.0, 1},
      {0.0, -0.0, 0},
      {-0.0, 0.0, 0},
      {0.0, 1e-300, -1},
      {-1e-300, 0.0, -1},
      {-2.0, -1.0, -1},
      {-1.0, -2.0, 1},
      {-1.0, 1.0, -1},
      {3.0, -3.0, 1},
      // Denormals: those of opposite signs are zero, those of one sign only
      // equal zero when their key is zero.
      {4.9e-324, -4.9e-324, 0},
      {4.9e-324, 0.0, 0},
      {1e-310, 0.0, 1},
      {1e-310, -0.0, 1},
      {2.0, 2.0, 0},
      {kInf, 1e308, 1},
      {kInf, DBL_MAX, 0},  // the largest double shares infinity's bucket
  };
  for (const auto& c : cases) EXPECT_EQ(Dvd(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

// The bucket of 1.0 runs from 1 - 7 * 2^-21 (inclusive) to 1 + 9 * 2^-20
// (exclusive); values either side of an edge compare unequal however close.
TEST(DoubleVsDoubleTest, BucketEdgesOfOne) {
  const double low = 1.0 - 7.0 * std::ldexp(1.0, -21);
  const double high = 1.0 + 9.0 * std::ldexp(1.0, -20);
  EXPECT_EQ(Dvd(1.0, low), 0);
  EXPECT_EQ(Dvd(1.0, std::nextafter(low, 0.0)), 1);
  EXPECT_EQ(Dvd(1.0, std::nextafter(high, 0.0)), 0);
  EXPECT_EQ(Dvd(1.0, high), -1);
  EXPECT_EQ(Dvd(-1.0, -high), 1);
  // Neighbours across an edge differ, the lower 32 bits play no part.
  EXPECT_EQ(Dvd(std::nextafter(low, 0.0), low), -1);
  EXPECT_EQ(Dvd(FromUpper(0x3FF00008, 0xFFFFFFFF), FromUpper(0x3FF00000, 0)), 0);
}

TEST(FloatCompareTest, FloatVsFloatAndDoubleVsFloat) {
  // The float key keeps the top 16 fraction bits and rounds at 65 of the 7
  // dropped bits.
  const float one = 1.0f;
  const float up64 = std::bit_cast<float>(std::bit_cast<uint32_t>(one) + 64);
  const float up65 = std::bit_cast<float>(std::bit_cast<uint32_t>(one) + 65);
  EXPECT_EQ(Fvf(one, up64), 0);
  EXPECT_EQ(Fvf(one, up65), -1);
  EXPECT_EQ(Fvf(0.0f, -0.0f), 0);
  EXPECT_EQ(Fvf(-2.0f, -1.0f), -1);
  EXPECT_EQ(Fvf(1e-45f, -1e-45f), 0);  // denormals of opposite sign
  EXPECT_EQ(Fvf(1e-40f, 0.0f), 1);
  EXPECT_EQ(Fvf(1.0f, 1.000005f), 0);
  EXPECT_EQ(Fvf(1.0f, 1.0001f), -1);

  EXPECT_EQ(Dvf(1.0, 1.0f), 0);
  EXPECT_EQ(Dvf(1.000005, 1.0f), 0);
  EXPECT_EQ(Dvf(1.0001, 1.0f), 1);
  EXPECT_EQ(Dvf(-3.5, -3.5f), 0);
  EXPECT_EQ(Dvf(-3.6, -3.5f), -1);
  EXPECT_EQ(Dvf(0.1, 0.1f), 0);
  EXPECT_EQ(Dvf(123456.7, 123456.7f), 0);
  EXPECT_EQ(Dvf(0.0, 0.0f), 0);
  EXPECT_EQ(Dvf(-0.0, 0.0f), 0);
  EXPECT_EQ(Dvf(0.0, 1.0f), -1);
  // Each operand is tested with its own type's near-zero mask.
  EXPECT_EQ(Dvf(-4.9e-324, 1e-45f), 0);
  EXPECT_EQ(Dvf(-4.9e-324, 1e-40f), -1);
  EXPECT_EQ(Dvf(-1e-310, 1e-45f), -1);
}

TEST(SignTest, AbsCompareAndDsign) {
  EXPECT_EQ(Dvd(-3.0, 2.0), -1);
  double a = -3.0, b = 2.0;
  EXPECT_EQ(AbsDoubleVsDouble(&a, &b), 1);
  EXPECT_EQ(AbsDoubleVsDouble(&b, &a), -1);
  a = -2.000001;
  EXPECT_EQ(AbsDoubleVsDouble(&a, &b), 0);
  struct Case {
    double v;
    int expected;
  } cases[] = {{-0.0, -1}, {0.0, 0}, {1e-310, 0}, {-1e-310, -1}, {5.0, 1}, {-5.0, -1},
               {kInf, 1},  {-kInf, -1}};
  for (const auto& c : cases) EXPECT_EQ(dsign(&c.v), c.expected) << c.v;
}

TEST(DoubleToIntTest, RoundingAndRange) {
  struct Case {
    double v;
    int result;
    int32_t written;  // checked when result is 0
  } cases[] = {
      {0.9999999999, 0, 0},
      {-0.5, 0, 0},
      {0.0, 0, 0},
      {1e-310, 0, 0},
      {2.9999999999, 0, 3},
      {2.99999999, 0, 2},
      {-2.9999999999, 0, -3},
      {2.5, 0, 2},
      {-7.75, 0, -7},
      {2147483647.4, 0, 2147483647},
      {-2147483647.0, 0, -2147483647},
      {2147483647.9, 1, 0},   // rounds up to 2^31
      {2147483648.0, 1, 0},
      {-2147483648.0, -1, 0},
      {-1e10, -1, 0},
      {kInf, 1, 0},
      {-kInf, -1, 0},
      {kNaN, 1, 0},
      {-kNaN, -1, 0},
  };
  for (const auto& c : cases) {
    int32_t out = 12345;
    EXPECT_EQ(DoubleToInt(&c.v, &out), c.result) << c.v;
    EXPECT_EQ(out, c.result == 0 ? c.written : 12345) << c.v;
  }
}

TEST(RealSixTest, KnownPatternsAndRoundTrip) {
  uint8_t r[6];
  double zero = 0.0, negzero = -0.0;
  std::memset(r, 0xAA, sizeof r);
  EXPECT_EQ(Numeric8to6(&zero, r), 1);
  for (uint8_t b : r) EXPECT_EQ(b, 0);
  std::memset(r, 0xAA, sizeof r);
  EXPECT_EQ(Numeric8to6(&negzero, r), 1);
  for (uint8_t b : r) EXPECT_EQ(b, 0);  // the sign is dropped

  double one = 1.0;
  ASSERT_EQ(Numeric8to6(&one, r), 1);
  const uint8_t one6[6] = {129, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(r, one6, 6), 0);
  double minus_half = -0.5;
  ASSERT_EQ(Numeric8to6(&minus_half, r), 1);
  const uint8_t mh6[6] = {128, 0, 0, 0, 0, 0x80};
  EXPECT_EQ(std::memcmp(r, mh6, 6), 0);
  EXPECT_EQ(*RealToDouble(mh6), -0.5);

  // Byte 0 zero means zero whatever the rest holds.
  const uint8_t junk[6] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  double out = 7.0;
  Numeric6to8(junk, &out);
  EXPECT_EQ(out, 0.0);
  EXPECT_FALSE(std::signbit(out));

  // Too large for the format: nothing written.
  for (double big : {1e300, kInf, -kInf, kNaN, std::ldexp(1.0, 127)}) {
    std::memset(r, 0xAA, sizeof r);
    EXPECT_EQ(Numeric8to6(&big, r), 0) << big;
    EXPECT_EQ(r[0], 0xAA);
  }
  double top = std::ldexp(1.0, 126) * 1.5;
  EXPECT_EQ(Numeric8to6(&top, r), 1);
  EXPECT_EQ(r[0], 255);

  // Exponent underflow: values below 2^-128 become zero.
  for (double tiny : {1e-50, -1e-300, 1e-310, std::ldexp(1.0, -129)}) {
    std::memset(r, 0xAA, sizeof r);
    EXPECT_EQ(Numeric8to6(&tiny, r), 1) << tiny;
    for (uint8_t b : r) EXPECT_EQ(b, 0) << tiny;
  }
  double smallest = std::ldexp(1.0, -128);
  ASSERT_EQ(Numeric8to6(&smallest, r), 1);
  EXPECT_EQ(r[0], 1);
  Numeric6to8(r, &out);
  EXPECT_EQ(out, smallest);

  // A round trip keeps 39 fraction bits, rounded to nearest with a tie
  // going toward zero.
  const uint64_t kKeep = ~((1ull << 13) - 1);
  for (double v : {3.141592653589793, -2.718281828459045, 1e30, -1e-30, 123456.789, 0.1}) {
    ASSERT_EQ(Numeric8to6(&v, r), 1);
    Numeric6to8(r, &out);
    uint64_t in = std::bit_cast<uint64_t>(v), got = std::bit_cast<uint64_t>(out);
    EXPECT_EQ(got & ~kKeep, 0u) << v;
    EXPECT_LE(std::fabs(out - v), std::ldexp(std::fabs(v), -39)) << v;
    EXPECT_EQ(got >> 63, in >> 63) << v;
  }
  uint64_t tie = std::bit_cast<uint64_t>(1.0) | (1ull << 12);  // exactly half a unit
  double t = std::bit_cast<double>(tie);
  ASSERT_EQ(Numeric8to6(&t, r), 1);
  EXPECT_EQ(*RealToDouble(r), 1.0);
  t = std::bit_cast<double>(tie + 1);
  ASSERT_EQ(Numeric8to6(&t, r), 1);
  EXPECT_EQ(*RealToDouble(r), 1.0 + std::ldexp(1.0, -39));
  // A carry out of the fraction moves into the exponent.
  t = std::nextafter(2.0, 0.0);
  ASSERT_EQ(Numeric8to6(&t, r), 1);
  EXPECT_EQ(*RealToDouble(r), 2.0);
}

TEST(RealSixTest, RealToDoubleSharesOneBuffer) {
  const uint8_t a[6] = {129, 0, 0, 0, 0, 0};
  const uint8_t b[6] = {130, 0, 0, 0, 0, 0};
  double* pa = RealToDouble(a);
  double* pb = RealToDouble(b);
  EXPECT_EQ(pa, pb);
  EXPECT_EQ(*pa, 2.0);
}

TEST(HexTest, WritersAndReaders) {
  char buf[9];
  EXPECT_STREQ(ByteToHex(0x1AB, buf), "AB");
  EXPECT_STREQ(WordToHex(0xBEEF1, buf), "EEF1");
  EXPECT_STREQ(WordToHex(0, buf), "0000");
  EXPECT_STREQ(DwordToHex(0x00C0FFEE, buf), "00C0FFEE");
  EXPECT_STREQ(DwordToHex(0xFFFFFFFF, buf), "FFFFFFFF");

  struct Case {
    const char* text;
    uint32_t word, dword;
  } cases[] = {
      {"12G4", 0x12, 0x12},
      {"", 0, 0},
      {"12345", 0x1234, 0x12345},
      {"00ff00FFx", 0x00FF, 0x00FF00FF},
      {"abcdef0123", 0xABCD, 0xABCDEF01},
      {"-1", 0, 0},
      {" 1", 0, 0},
      {"\xC1", 0, 0},  // a byte above 0x7F is not a digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HexToWord(c.text), c.word) << c.text;
    EXPECT_EQ(HexToDword(c.text), c.dword) << c.text;
  }
  EXPECT_EQ(HexToWord(nullptr), 0);
  EXPECT_EQ(HexToDword(nullptr), 0u);
}

TEST(AngleTest, PositiveAngle) {
  const double pi = 3.141592653589793, two_pi = 6.283185307179586;
  struct Case {
    double in, out;
  } cases[] = {{-pi / 2, 3 * pi / 2}, {5 * pi, pi}, {two_pi, two_pi}, {-two_pi, 0.0},
               {0.0, 0.0},          {1.0, 1.0},   {-1000.0, -1000.0 + 160 * two_pi}};
  for (const auto& c : cases) {
    double a = c.in;
    EXPECT_NEAR(NumericPositiveAngle(&a), c.out, 1e-10) << c.in;
    EXPECT_EQ(a, c.in);  // the argument is not changed
  }
  double exact = two_pi;
  EXPECT_EQ(NumericPositiveAngle(&exact), two_pi);
  // Angles that no number of single turns would reduce still end in range.
  for (double far : {1e300, -1e300, 1e20, -123456789.0}) {
    double r = NumericPositiveAngle(&far);
    EXPECT_GE(r, 0.0) << far;
    EXPECT_LE(r, two_pi) << far;
  }
  double inf = kInf, nan = kNaN;
  EXPECT_TRUE(std::isnan(NumericPositiveAngle(&inf)));
  EXPECT_TRUE(std::isnan(NumericPositiveAngle(&nan)));
}

struct Calls {
  int n = 0;
};
double Fifth(void* data, const double* x) {
  ++static_cast<Calls*>(data)->n;
  return std::pow(*x, 5);
}
double Eleventh(void* data, const double* x) {
  ++static_cast<Calls*>(data)->n;
  return std::pow(*x, 11) - 3 * *x;
}

TEST(IntegralTest, SixPointsExactToDegreeEleven) {
  Calls calls;
  double lo = 0.0, hi = 1.0;
  EXPECT_NEAR(Integral6(Fifth, &calls, &lo, &hi), 1.0 / 6.0, 1e-13);
  EXPECT_EQ(calls.n, 6);
  lo = -1.0;
  hi = 2.0;
  calls.n = 0;
  EXPECT_NEAR(Integral6(Eleventh, &calls, &lo, &hi), (4096.0 - 1.0) / 12.0 - 1.5 * (4.0 - 1.0),
              1e-9);
  EXPECT_EQ(calls.n, 6);
  EXPECT_EQ(Integral6(Fifth, &calls, &hi, &hi), 0.0);
}

}  // namespace
