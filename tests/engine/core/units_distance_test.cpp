// Distances with unit names: architectural, engineering and fractional
// texts, and plain numbers followed by a unit, read against a linear-unit
// table of the test's own.
#include <gtest/gtest.h>

#include <string>

#include "modlx40.h"
#include "units_decimal.h"
#include "units_table.h"

namespace {

// Feeds distance texts to the architectural, engineering and fractional readers and to
// LinearTextToUnit, which picks a reader by system number. Every test runs once with '.' and once
// with ',' as its parameter. Where a test has decimals, it sets that character as the system's and
// rewrites its texts to match. The readers answer how many characters they took, or -1 for a text
// they refuse.
class DistanceTest : public ::testing::TestWithParam<char> {
 protected:
  std::string Text(std::string t) const {
    for (char& c : t)
      if (c == '.') c = GetParam();
    return t;
  }
  qvtest::LinearUnits units_;
};

TEST_P(DistanceTest, ArchitecturalAndEngineering) {
  // Puts '.' back when it goes out of scope, even after a failed assertion.
  qvtest::SystemDecimal system(std::string(1, GetParam()).c_str());
  struct Case {
    bool engineering;
    const char* text;
    int consumed;
    double inches;
  } cases[] = {
      {false, "5'-6 1/2\"", 9, 66.5},
      {false, "5' 6", 4, 66},  // the inch unit is optional
      {false, "12-1/2\"", 7, 12.5},
      {false, "6'", 2, 72},
      {false, "-6'  ", 5, -72},  // trailing blanks are consumed
      {false, "5 ft 6 in", 9, 66},
      {false, "5'6", -1, 0},  // no separator
      {false, "5'-6.5\"", -1, 0},
      {false, "12", -1, 0},  // a unit is needed
      {false, "3 1/2 mm", -1, 0},
      {false, "6' x", -1, 0},
      {true, "5' 6.25", 7, 66.25},
      {true, "1.5'", 4, 18},
      {true, "-1'-6.5\"", 8, -18.5},
      {true, "6.5\"", 4, 6.5},
      {true, "5' 6 1/2", -1, 0},
  };
  // For example 5'-6 1/2" takes all 9 characters and gives 5 * 12 + 6.5 = 66.5 inches. For refused
  // texts only the -1 is checked, not the value.
  for (const Case& c : cases) {
    std::string t = Text(c.text);
    double v = -99;
    int32_t n = c.engineering ? OnEngDist(t.c_str(), v, 0) : OnArchDist(t.c_str(), v, 0);
    EXPECT_EQ(n, c.consumed) << t;
    if (c.consumed >= 0) {
      EXPECT_NEAR(v, c.inches, 1e-9) << t;
    }
  }
}

TEST_P(DistanceTest, FractionalStopsBeforeAUnit) {
  double v = 0;
  // The 6 characters include the blank before the unit, so the rest begins right at "mm".
  EXPECT_EQ(OnFractDist("3 1/2 mm", v, 0), 6);
  EXPECT_EQ(v, 3.5);
  EXPECT_EQ(OnFractDist("3 1/2 parsecs", v, 0), -1);  // not a unit of the table

  double size = -1;
  char* end = nullptr;
  const char* text = "3 1/2 mm";
  ASSERT_EQ(LinearTextToUnit(0xFFFF, text, &v, &size, &end, 0), 1);
  EXPECT_EQ(v, 3.5);
  EXPECT_EQ(size, 0);  // a fraction gives no unit size
  EXPECT_STREQ(end, "mm");
}

TEST_P(DistanceTest, LinearTextToUnitBySystem) {
  qvtest::SystemDecimal system(std::string(1, GetParam()).c_str());
  struct Case {
    uint16_t system;
    const char* text;
    int32_t result;
    double value, size;
    const char* rest;
  } cases[] = {
      {4, "5'-6 1/2\"", 1, 66.5, 25.4, ""},
      {0xFFFF, " 5'-6 1/2\" ", 1, 66.5, 25.4, ""},
      {3, "5' 6.25", 1, 66.25, 25.4, ""},
      {0xFFFF, "1.5'", 1, 18, 25.4, ""},
      {2, "12.5 mm", 1, 12.5, 0, "mm"},
      {1, "1.5E+01cm", 1, 15, 0, "cm"},
      {2, "12.5 parsecs", 0, 0, 0, nullptr},
      {5, "2 1/4 in", 1, 2.25, 0, "in"},
      {4, "12.5 mm", 0, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    std::string t = Text(c.text);
    // Both start at -1, so the zeros expected for refused texts show that the function writes its
    // outputs on failure too.
    double v = -1, size = -1;
    char* end = nullptr;
    EXPECT_EQ(LinearTextToUnit(c.system, t.c_str(), &v, &size, &end, 0), c.result) << t;
    EXPECT_NEAR(v, c.value, 1e-9) << t;
    // Forms in feet and inches fix the unit and give 25.4, the millimetres in an inch. The others
    // give 0 and leave the unit name in the rest.
    EXPECT_EQ(size, c.size) << t;
    if (c.rest) {
      EXPECT_STREQ(end, c.rest) << t;
    }
  }
}

// The characters get names because a test name may not contain '.' or ','.
INSTANTIATE_TEST_SUITE_P(SystemDecimal, DistanceTest, ::testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "Point" : "Comma"; });

}  // namespace
