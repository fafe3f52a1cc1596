// Number text: digit generation, DoubleToString, and the distance and angle
// formatters, with '.' and ',' as the system decimal character.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/numtext_internal.h"
#include "modlx40.h"
#include "units_decimal.h"

namespace {

namespace nt = qv::engine::numtext;

// The same case read with each system decimal character: `expected` is
// written with '.', and every '.' in it stands for the system's character.
std::string WithDecimal(std::string text, char decimal) {
  for (char& c : text)
    if (c == '.') c = decimal;
  return text;
}

TEST(DigitsTest, ExactExpansionRoundsTiesAwayFromZero) {
  struct Case {
    double value;
    int count;
    const char* digits;
    int point;
  } significant[] = {
      {0.1, 20, "10000000000000000555", 0},
      {1e23, 5, "10000", 24},  // 1e23 is 99999999999999991611392 in binary
      {1e23, 17, "99999999999999992", 23},
      {std::numeric_limits<double>::max(), 17, "17976931348623157", 309},
      {5e-324, 3, "494", -323},  // the smallest denormal
      {0.125, 2, "13", 0},       // an exact tie goes up
      {-0.125, 2, "13", 0},      // ... away from zero on both sides
      {2.5, 1, "3", 1},
      {9.5, 1, "1", 2},  // the carry adds a place
      {0.0, 3, "000", 0},
  };
  for (const Case& c : significant) {
    nt::Digits d = nt::SignificantDigits(c.value, c.count);
    EXPECT_EQ(d.digits, c.digits) << c.value;
    EXPECT_EQ(d.point, c.point) << c.value;
  }
  Case fixed[] = {
      {0.125, 2, "13", 0},
      {2.5, 0, "3", 1},
      {2.675, 2, "267", 1},  // 2.67499999999999982236431605997495353221893310546875
      {1.005, 2, "100", 1},
      {0.05, 1, "1", 0},
      {0.0006, 3, "1", -2},
      {0.0004, 3, "", -3},  // rounds to nothing
      {0.000012, 3, "", -3},
      {0.6, 0, "1", 1},
      {999.9996, 3, "1000000", 4},
      {0.0, 2, "00", 0},  // an exact zero keeps its places
      {0.0, 0, "", 0},
  };
  for (const Case& c : fixed) {
    nt::Digits d = nt::FixedDigits(c.value, c.count);
    EXPECT_EQ(d.digits, c.digits) << c.value;
    EXPECT_EQ(d.point, c.point) << c.value;
  }
  EXPECT_TRUE(nt::FixedDigits(-0.5, 0).negative);
  EXPECT_FALSE(nt::FixedDigits(-0.0, 0).negative);
}

struct FormatCase {
  double value;
  int decimals;
  bool force, strip;
  const char* expected;
};

const FormatCase kFormatCases[] = {
    {0.000012, 3, false, true, "0"},
    {0.000012, 3, true, true, "1.2E-05"},
    {2e12, 2, false, true, "2E+12"},  // above 1e12 always with an exponent
    {2e12, 2, false, false, "2.00E+12"},
    {1e12, 2, false, true, "1E+12"},  // p > 9 with the fixed digits
    {1234.5, 4, true, false, "1.2345E+03"},
    {0.125, 2, false, true, "0.13"},
    {2.5, 0, false, true, "3"},
    {-2.5, 0, false, true, "-3"},
    {0.375, 2, false, true, "0.38"},
    {1.005, 2, false, true, "1"},
    {1.005, 2, false, false, "1.00"},
    {9.9996, 3, false, true, "10"},
    {123456789.0, 2, false, true, "123456789"},
    {1234567890.0, 2, false, true, "1.23456789E+09"},
    {0.00001, 10, false, true, "0.00001"},  // p = -4 is still written plainly
    {0.000001, 10, false, true, "1E-06"},
    {1.23456789012345, 15, false, true, "1.2345678901"},  // at most 10 places
    {1.75, -3, false, true, "2"},
    {-0.0001, 2, false, true, "0"},  // no sign on a text of zeros
    {-0.001, 3, false, true, "-0.001"},
    {0.0, 2, false, false, "0.00"},  // an exact zero has its places too
    {0.0, 2, false, true, "0"},
    {0.0, 0, false, false, "0"},
    {-0.0, 3, false, false, "0.000"},
    {0.0004, 3, false, false, "0"},  // rounding to zero is not an exact zero
    {0.0, 2, true, false, "0.00E+00"},
    {0.0, 2, true, true, "0E+00"},
    {5e-324, 2, true, true, "4.94E-324"},
    {std::numeric_limits<double>::max(), 2, false, true, "1.8E+308"},
    {25.4, 14, false, true, "25.4"},
    {2449702.667959375, 14, false, true, "2449702.6679593748"},  // 10 places at most
};

class NumberTextTest : public ::testing::TestWithParam<char> {};

TEST_P(NumberTextTest, DoubleToStringCases) {
  qvtest::SystemDecimal system(std::string(1, GetParam()).c_str());
  for (const FormatCase& c : kFormatCases) {
    char buffer[40];
    EXPECT_EQ(std::string(DoubleToString(0, c.value, c.decimals, buffer, nullptr, c.force, c.strip)),
              WithDecimal(c.expected, GetParam()))
        << c.value << " " << c.decimals;
    // An explicit character wins over the system's.
    DoubleToString('.', c.value, c.decimals, buffer, nullptr, c.force, c.strip);
    EXPECT_STREQ(buffer, c.expected);
  }
}

TEST_P(NumberTextTest, LinearUnitToTextCases) {
  qvtest::SystemDecimal system(std::string(1, GetParam()).c_str());
  struct Case {
    double value;
    int system, precision;
    const char* expected;
  } cases[] = {
      {0.0, 4, 3, "0\""},
      {11.99, 3, 1, "1'-0\""},  // the inch text rounds to 12 and carries a foot
      {11.99, 3, 2, "11.99\""},
      {-18.5, 3, 2, "-1'-6.5\""},
      {18.5, 3, 2, "1'-6.5\""},
      {2.25, 5, 2, "2 1/4"},
      {2.25, 5, 1, "2 1/2"},  // a quarter rounds up to a half
      {2.25, 5, 0, "2"},
      {0.5, 5, 1, "1/2"},
      {-0.75, 5, 2, "-3/4"},
      {65.5, 4, 4, "5'-5 1/2\""},
      {143.96875, 4, 4, "12'-0\""},  // the fraction rounds up to a whole foot
      {24.0, 4, 40, "2'-0\""},       // precision beyond 2^15 counts as 15
      {1234.5, 1, 4, "1.2345E+03"},
      {-1234.5, 1, 4, "-1.2345E+03"},
      {3.14159, 2, 2, "3.14"},
      {3.14159, 2, -1, "3"},
      {-0.001, 2, 2, "0"},
      {1.0, 0, 2, ""},
      {1.0, 6, 2, ""},
  };
  for (const Case& c : cases) {
    char buffer[64] = "x";
    std::string expected = WithDecimal(c.expected, GetParam());
    EXPECT_EQ(LinearUnitToText(c.value, c.system, buffer, sizeof buffer, c.precision),
              static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::string(buffer), expected) << c.value << " system " << c.system;
  }
}

TEST_P(NumberTextTest, AngularUnitToTextCases) {
  qvtest::SystemDecimal system(std::string(1, GetParam()).c_str());
  struct Case {
    double value;
    int system;
    bool clockwise;
    int precision;
    const char* expected;
  } cases[] = {
      {30.2583, 1, false, 1, "30\xB0" "15'"},  // 15.5 minutes less a little rounds down
      {30.2583, 1, false, 0, "30\xB0"},
      {30.258333333333333, 1, false, 2, "30\xB0" "15'30\""},
      {10.5125, 1, false, 5, "10\xB0" "30'45\""},
      {-30.25, 1, false, 1, "-30\xB0" "15'"},
      {-45.5, 0, false, 2, "-45.5"},
      {100.0, 2, false, 0, "100g"},
      {1.5, 3, false, 2, "1.5r"},
      {60.0, 4, false, 1, "N 30\xB0" "0' E"},
      {150.0, 4, false, 1, "N 60\xB0" "0' W"},
      {200.0, 4, false, 1, "S 70\xB0" "0' W"},
      {300.0, 4, false, 1, "S 30\xB0" "0' E"},
      {60.0, 4, true, 1, "S 30\xB0" "0' E"},
      {200.0, 4, true, 1, "N 70\xB0" "0' W"},
      {-300.0, 4, false, 1, "N 30\xB0" "0' E"},
      {660.0, 4, false, 1, "S 30\xB0" "0' E"},
      {90.0, 4, false, 1, "N 0\xB0" "0' E"},
      {1.0, 5, false, 1, ""},
  };
  for (const Case& c : cases) {
    char buffer[64] = "x";
    std::string expected = WithDecimal(c.expected, GetParam());
    EXPECT_EQ(AngularUnitToText(c.value, c.system, c.clockwise, buffer, sizeof buffer, c.precision),
              static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::string(buffer), expected) << c.value << " system " << c.system;
  }
}

INSTANTIATE_TEST_SUITE_P(SystemDecimal, NumberTextTest, ::testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "Point" : "Comma"; });

TEST(NumberTextTest, SignOutAndNonFiniteValues) {
  char buffer[40];
  int32_t sign = -7;
  EXPECT_STREQ(DoubleToString('.', -1.5, 1, buffer, &sign, 0, 1), "1.5");
  EXPECT_EQ(sign, 1);
  EXPECT_STREQ(DoubleToString('.', -0.0001, 2, buffer, &sign, 0, 1), "0");
  EXPECT_EQ(sign, 0);  // nothing left: "0" with a positive sign
  EXPECT_STREQ(DoubleToString('.', 2.0, 1, buffer, &sign, 0, 0), "2.0");
  EXPECT_EQ(sign, 0);
  EXPECT_STREQ(DoubleToString('.', HUGE_VAL, 2, buffer, nullptr, 0, 1), "INF");
  EXPECT_STREQ(DoubleToString('.', -HUGE_VAL, 2, buffer, nullptr, 0, 1), "-INF");
  EXPECT_STREQ(DoubleToString('.', std::nan(""), 2, buffer, nullptr, 0, 1), "NAN");
  EXPECT_EQ(DoubleToString('.', 1.0, 2, nullptr, nullptr, 0, 1), nullptr);

  // Out-of-range values in the feet and fraction forms are written as
  // short texts: given room for far more, the formatters write fewer than
  // 64 characters, answer their length and write nothing beyond.
  for (double v : {1e300, -1e300, HUGE_VAL, std::nan("")}) {
    for (int system = 1; system <= 5; ++system) {
      SCOPED_TRACE(::testing::Message() << v << " linear " << system);
      std::string text(512, '\x7f');
      const int32_t n = LinearUnitToText(v, system, text.data(), 500, 4);
      ASSERT_GE(n, 1);
      EXPECT_LT(n, 64);
      EXPECT_EQ(std::strlen(text.c_str()), static_cast<size_t>(n));
      EXPECT_EQ(text.find_first_not_of('\x7f', static_cast<size_t>(n) + 1), std::string::npos);
    }
    for (int system = 0; system <= 4; ++system) {
      SCOPED_TRACE(::testing::Message() << v << " angular " << system);
      std::string text(512, '\x7f');
      const int32_t n = AngularUnitToText(v, system, 0, text.data(), 500, 6);
      ASSERT_GE(n, 1);
      EXPECT_LT(n, 64);
      EXPECT_EQ(std::strlen(text.c_str()), static_cast<size_t>(n));
      EXPECT_EQ(text.find_first_not_of('\x7f', static_cast<size_t>(n) + 1), std::string::npos);
    }
  }
}

TEST(NumberTextTest, FormattersCutToTheBuffer) {
  char buffer[8];
  EXPECT_EQ(LinearUnitToText(18.5, 3, buffer, 4, 2), 3);
  EXPECT_STREQ(buffer, "1'-");
  EXPECT_EQ(LinearUnitToText(18.5, 3, buffer, 0, 2), 0);
  EXPECT_EQ(LinearUnitToText(18.5, 3, nullptr, 8, 2), 0);
  EXPECT_EQ(AngularUnitToText(60.0, 4, 0, buffer, sizeof buffer, 1), 7);
  EXPECT_STREQ(buffer, "N 30\xB0 E");  // the degrees text gets 4 characters less
}

TEST(NumberTextTest, NegSign) {
  struct Case {
    const char* text;
    int flag;
    const char* expected;
  } cases[] = {
      {"0.001", 1, "-0.001"}, {"0.000", 1, "0.000"}, {"0", 1, "0"},
      {"12", 0, "12"},        {"E+05", 1, "-E+05"},  {"", 1, ""},
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s", c.text);
    EXPECT_STREQ(NegSign(buffer, c.flag), c.expected) << c.text;
  }
  EXPECT_EQ(NegSign(nullptr, 1), nullptr);
}

}  // namespace
