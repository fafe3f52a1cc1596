// Number, distance and angle parsing that needs no unit names: plain and
// scientific numbers, fractions, degrees-minutes-seconds and bearings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "modlx40.h"
#include "units_decimal.h"
#include "win/ui.h"

namespace {

// Beeps sounded while the object lived.
class BeepCounter {
 public:
  // The record of beeps is shared, so clearing it here makes the count start at this object's
  // construction. A second counter made while one is alive would reset the first one's count as
  // well.
  BeepCounter() { qv::win::ClearRecorded(); }
  size_t Count() const {
    // A beep of another kind fails the running test but is still counted, since EXPECT_EQ does not
    // leave the loop.
    for (UINT b : qv::win::RecordedBeeps()) EXPECT_EQ(b, MB_ICONWARNING);
    return qv::win::RecordedBeeps().size();
  }
};

// The end offsets count from the start of the text, leading spaces included: "  -2.5e3x" stops at
// 8, two spaces plus six characters of number. An exponent mark without digits is given back, so
// "1e" ends at 1, and "0x10" ends after its first 0 because hexadecimal is not read. When no
// number is found the end stays at the start. An overflowing number yields HUGE_VAL but is still
// consumed whole.
TEST(StringToDoubleTest, FullStopReadsTheTextAsItStands) {
  struct Case {
    const char* text;
    double value;
    int end;
  } cases[] = {
      {"1.5", 1.5, 3},       {"  -2.5e3x", -2500, 8}, {"abc", 0, 0},      {"0x10", 0, 1},
      {"inf", 0, 0},         {"nan", 0, 0},           {"1e", 1, 1},       {"1e+", 1, 1},
      {".5", 0.5, 2},        {".", 0, 0},             {"+7", 7, 2},       {"1,5", 1, 1},
      {"", 0, 0},            {"- 1", 0, 0},           {"12 34", 12, 2},   {"1e400", HUGE_VAL, 5},
  };
  for (const Case& c : cases) {
    char* end = nullptr;
    EXPECT_EQ(StringToDouble('.', c.text, &end), c.value) << c.text;
    EXPECT_EQ(end - c.text, c.end) << c.text;
  }
  // Neither a text nor an end pointer is required; a null text reads as 0.
  EXPECT_EQ(StringToDouble('.', nullptr, nullptr), 0.0);
}

TEST(StringToDoubleTest, OtherDecimalCharactersReadACopy) {
  qvtest::SystemDecimal system(",");
  struct Case {
    const char* text;
    double value;
    int end;
  } cases[] = {
      {"1,5", 1.5, 3},
      {"  1,5 rest", 1.5, 5},
      {"1.5", 1.5, 3},  // a full stop in the copy still reads as one
      {"1,5,7", 1.5, 3},
      {"x", 0, 0},
      {"   ", 0, 0},
      {"-2,5e1mm", -25, 6},
  };
  for (const Case& c : cases) {
    char* end = nullptr;
    // Passing 0 as the decimal character asks for the system's, the comma set above. In "1,5,7"
    // the second comma ends the number at offset 3.
    EXPECT_EQ(StringToDouble(0, c.text, &end), c.value) << c.text;
    EXPECT_EQ(end - c.text, c.end) << c.text;
  }
  // The copy holds at most 99 characters: a longer number ends there.
  std::string digits(150, '1');
  char* end = nullptr;
  double v = StringToDouble(0, digits.c_str(), &end);
  EXPECT_EQ(end - digits.c_str(), 99);
  // Ninety-nine ones make about 1.11e98, so the value is checked as a ratio; an absolute tolerance
  // of 1e-15 would mean nothing at that size.
  EXPECT_NEAR(v / 1.1111111111111111e98, 1.0, 1e-15);
  // The character the caller names wins over the system's.
  EXPECT_EQ(StringToDouble('.', "1,5", nullptr), 1.0);
  EXPECT_EQ(StringToDouble(';', "1;5", nullptr), 1.5);
}

// The sign covers the whole angle: "-30d15'" is -(30 + 15/60) = -30.25, not -29.75. The literal
// with the degree sign is split in two because a hex escape takes in all hex digits that follow
// and would swallow the 15.
TEST(ParserTest, DegreesMinutesSeconds) {
  struct Case {
    const char* text;
    int consumed;
    double degrees;
  } cases[] = {
      {"30\xB0" "15'30\"", 9, 30.258333333333333},
      {"-30d15'", 7, -30.25},
      {"+30d15'", 7, 30.25},
      {"30deg15min30sec", 15, 30.258333333333333},
      {"30d15.5'", 8, 30.258333333333333},
      {"30d15'30", 8, 30.258333333333333},  // the second mark is optional
      {"30d15", 5, 30.25},
      {"30", -1, 0},  // degrees alone are not strict degrees-minutes-seconds
      {"30d", -1, 0},
      {"30d15' ", -1, 0},  // the whole text must be read
      {"30d 15'", -1, 0},
      {"d15'", -1, 0},
      {"", -1, 0},
  };
  for (const Case& c : cases) {
    // The -99 shows that a failed parse leaves the caller's value untouched.
    double v = -99;
    EXPECT_EQ(OnDMSAngle(c.text, v, 0), c.consumed) << c.text;
    if (c.consumed >= 0) {
      EXPECT_NEAR(v, c.degrees, 1e-12) << c.text;
    } else {
      EXPECT_EQ(v, -99) << c.text;
    }
  }
}

// A bearing starts at 90 for north or 270 for south, counted counterclockwise from east, and turns
// towards the second letter: "N 30 E" is 90 - 30 = 60 and "s 45 w" is 270 - 45 = 225. Clockwise
// gives 360 minus that, so "N30d15'W" goes from 120.25 to 239.75. Unlike the strict
// degrees-minutes-seconds parser, this one stops after the bearing and leaves other text unread,
// as in "S 10 E rest".
TEST(ParserTest, SurveyorsBearings) {
  struct Case {
    const char* text;
    int clockwise;
    int consumed;
    double degrees;
  } cases[] = {
      {"N 30 E", 0, 6, 60},
      {"N 30 E", 1, 6, 300},
      {"N", 0, 1, 90},
      {"N", 1, 1, 270},
      {"  S  ", 0, 5, 270},
      {"S", 1, 1, 90},
      {"s 45 w", 1, 6, 135},
      {"s 45 w", 0, 6, 225},
      {"N 30", 1, 4, 300},  // E when no letter follows
      {"N30d15'W", 1, 8, 239.75},
      {"S 10 E rest", 1, 6, 80},
      {"N 0 E", 0, 5, 90},
      {"X 30 E", 0, -1, 0},
      {"", 0, -1, 0},
  };
  for (const Case& c : cases) {
    double v = -99;
    EXPECT_EQ(OnSurvAngle(c.text, v, c.clockwise), c.consumed) << c.text;
    if (c.consumed >= 0) {
      EXPECT_NEAR(v, c.degrees, 1e-12) << c.text;
    }
  }
}

// A space or hyphen joins a whole number to its fraction, so "12-1/2" is 12.5 and not 11.5, while
// "31/2" has no separator and is 31 divided by 2. A leading minus covers both parts: "-3 1/2" is
// -3.5. Trailing spaces are consumed, but other text left over fails the parse.
TEST(ParserTest, FractionsAndMixedNumbers) {
  struct Case {
    const char* text;
    int consumed;
    double value;
  } cases[] = {
      {"3 1/2", 5, 3.5},   {"-3 1/2", 6, -3.5}, {"12-1/2", 6, 12.5}, {"12 - 1/2", 8, 12.5},
      {"31/2", 4, 15.5},   {"3", 1, 3},         {"3  ", 3, 3},       {"3 -", -1, 0},
      {"3 - x", -1, 0},    {"3 1/2 x", -1, 0},  {"x", -1, 0},        {"1/32766", 7, 1.0 / 32766},
  };
  for (const Case& c : cases) {
    double v = -99;
    EXPECT_EQ(OnFractDist(c.text, v, 0), c.consumed) << c.text;
    if (c.consumed >= 0) {
      EXPECT_NEAR(v, c.value, 1e-12) << c.text;
    }
  }
  double v = 0;
  EXPECT_EQ(OnFractDist("1/0", v, 0), 3);  // left to the callers' range checks
  EXPECT_TRUE(std::isinf(v));
}

TEST(ParserTest, OutOfRangeNumbersBeepAndFail) {
  struct Case {
    const char* text;
    int system;
    bool linear;
  } cases[] = {
      {"1/40000", 5, true},  // a fraction's parts stay below 32767
      {"40000/2", 5, true},
      {"1e39", 2, true},     // above the largest single float
      {"-1e39", 2, true},
      {"1e999", 2, true},
      {"1e39", 0, false},
      {"-1e39", 0xFFFF, false},
  };
  for (const Case& c : cases) {
    // A fresh counter per row holds each failure to exactly one beep. The value starts at 5 so
    // that the 0 expected below proves the failing call wrote it.
    BeepCounter beeps;
    double v = 5, f = 5;
    char* end = nullptr;
    int32_t r = c.linear ? LinearTextToUnit(static_cast<uint16_t>(c.system), c.text, &v, &f, &end, 0)
                         : AngularTextToUnit(static_cast<uint16_t>(c.system), c.text, &v, &f, &end, 0);
    EXPECT_EQ(r, 0) << c.text;
    EXPECT_EQ(v, 0) << c.text;
    EXPECT_EQ(beeps.Count(), 1u) << c.text;
  }
  // The failures above left beeps on record, and this counter clears them. 1e38 still fits below
  // the largest single float, about 3.4e38.
  BeepCounter beeps;
  double v = 0;
  EXPECT_EQ(LinearTextToUnit(2, "1e38", &v, nullptr, nullptr, 0), 1);
  EXPECT_EQ(LinearTextToUnit(0xFFFF, "40000", &v, nullptr, nullptr, 0), 1);  // no fraction, no beep
  EXPECT_EQ(v, 40000);
  EXPECT_EQ(beeps.Count(), 0u);
}

class PlainNumberTest : public ::testing::TestWithParam<char> {};

TEST_P(PlainNumberTest, LinearPlainNumbers) {
  qvtest::SystemDecimal system(std::string(1, GetParam()).c_str());
  // Rows are written with a full stop and respelt for the run: "12.5" becomes "12,5" when the
  // parameter is a comma.
  auto text = [&](std::string t) {
    for (char& c : t)
      if (c == '.') c = GetParam();
    return t;
  };
  struct Case {
    int system;
    const char* text;
    int32_t result;
    double value;
    int end;  // -1: at the end of the text
  } cases[] = {
      {2, "12.5", 1, 12.5, -1},
      {1, "  1.25E+02  ", 1, 125, -1},
      {2, "abc", 0, 0, 0},
      {2, "0", 1, 0, -1},
      {2, "-0", 0, 0, 0},  // a zero must begin with '0'
      {2, ".0", 0, 0, 0},
      {2, "0.0", 1, 0, -1},
      {2, "12x", 0, 0, 0},
      {5, "3 1/2", 1, 3.5, -1},
      {0xFFFF, "12", 1, 12, -1},
      {0xFFFF, "1.5", 1, 1.5, -1},
      {0xFFFF, "-2", 1, -2, -1},
      {9, "1", 0, 0, 0},
      {3, "12", 0, 0, 0},  // feet and inches need their unit marks
  };
  for (const Case& c : cases) {
    std::string t = text(c.text);
    // Starting both at -1 proves that they are set to 0 even when the parse fails. A size of 0 on
    // success means that no unit was typed.
    double v = -1, size = -1;
    char* end = nullptr;
    EXPECT_EQ(LinearTextToUnit(static_cast<uint16_t>(c.system), t.c_str(), &v, &size, &end, 0), c.result)
        << t;
    EXPECT_EQ(v, c.value) << t;
    EXPECT_EQ(size, 0) << t;
    if (c.result) {
      EXPECT_EQ(end - t.c_str(), c.end < 0 ? static_cast<long>(t.size()) : c.end) << t;
    }
  }
}

// The texts hold no decimal character, so both runs must agree. The factor is the typed unit's
// size in degrees, 0.9 for "g", and 0 when no unit was recognised. The value stays as typed, so
// "45 R" gives 45 and not its degrees. Degrees-minutes-seconds and bearings come back already in
// degrees, with factor 1.
TEST_P(PlainNumberTest, AngularTexts) {
  qvtest::SystemDecimal system(std::string(1, GetParam()).c_str());
  struct Case {
    int system;
    const char* text;
    bool want_factor;
    double value, factor;
    int end;
  } cases[] = {
      {0, "100 g", true, 100, 0.9, 5},
      {0, "100 gr", true, 100, 0, 4},  // two letters are no unit
      {0, "100 g", false, 100, 0, 4},
      {0, "90d", true, 90, 1, 3},
      {0, "30 '", true, 30, 1.0 / 60, 4},
      {0, "30 \" ", true, 30, 1.0 / 3600, 5},
      {3, "45 R", true, 45, 57.29577951308232, 4},
      {2, "1\xB0", true, 1, 1, 2},
      {1, "30d15'", true, 30.25, 1, 6},
      {4, "N 30 E", true, 60, 1, 6},
      {0xFFFF, "N 30 E", true, 60, 1, 6},
      {0xFFFF, "30d15'", true, 30.25, 1, 6},
      {0xFFFF, "42", true, 42, 0, 2},
      {0xFFFF, " 0 ", true, 0, 0, 3},
  };
  for (const Case& c : cases) {
    double v = -1, f = -1;
    char* end = nullptr;
    // Without a factor pointer the unit is not read: "100 g" then ends at 4, before the letter,
    // instead of at 5.
    EXPECT_EQ(AngularTextToUnit(static_cast<uint16_t>(c.system), c.text, &v, c.want_factor ? &f : nullptr,
                                &end, 0),
              1)
        << c.text;
    EXPECT_NEAR(v, c.value, 1e-12) << c.text;
    if (c.want_factor) {
      EXPECT_EQ(f, c.factor) << c.text;
    }
    EXPECT_EQ(end - c.text, c.end) << c.text;
  }
  // System 1 accepts strict degrees-minutes-seconds, which is why a bare "30" fails here.
  for (const char* bad : {"-0", "abc", "", "30"}) {
    double v = -1, f = -1;
    EXPECT_EQ(AngularTextToUnit(1, bad, &v, &f, nullptr, 0), 0) << bad;
    EXPECT_EQ(v, 0);
    EXPECT_EQ(f, 0);
  }
  double v = 0;
  EXPECT_EQ(AngularTextToUnit(0, "-0", &v, nullptr, nullptr, 0), 0);
  EXPECT_EQ(AngularTextToUnit(0, "0", &v, nullptr, nullptr, 0), 1);
  EXPECT_EQ(AngularTextToUnit(7, "1", &v, nullptr, nullptr, 0), 0);
}

// GoogleTest allows letters, digits and underscores in these names, so the decimal characters
// cannot name the runs themselves.
INSTANTIATE_TEST_SUITE_P(SystemDecimal, PlainNumberTest, ::testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "Point" : "Comma"; });

}  // namespace
