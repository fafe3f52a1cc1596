// Unit settings, angle and distance conversions, and distances and angles
// written and read in a drawing's units.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/heap_internal.h"
#include "core/variables_internal.h"
#include "core/vertex.h"
#include "modlx40.h"
#include "units_decimal.h"
#include "units_table.h"

namespace {

constexpr double kPi = 3.141592653589793;
// These ids name settings that hold a unit. As a source or target they stand for that setting's
// unit, while 0 stands for millimetres: 254 from 0 to kLUName comes out as 10 inches.
constexpr uint16_t kLUName = 20531, kLUPaper1 = 20532;

class UnitsTest : public ::testing::Test {
 protected:
  // The tests count on the drawing defaults filled in here, such as inches as the linear unit and
  // decimal as the linear system.
  void SetUp() override {
    table_ = TableNewVar("00000003_DrawingDefaults_", VARIABLE_DRAWING_FIRST, 250, 10, 32);
    qv::engine::variables::FillTable(table_, VARIABLE_DRAWING_FIRST, VARIABLE_DRAWING_LAST);
  }
  void TearDown() override { TableDestroy(table_, 2); }
  // A failed ASSERT leaves this helper but not the calling test, which carries on with the old
  // point.
  void SetPoint(const char* name, double x, double y, double z) {
    VertexRecord v{};
    VertexSet(&v, x, y, z);
    ASSERT_EQ(TableSetVertexVarEx(table_, name, &v), 1);
  }
  // The size is what the call is told, while the buffer always has 64 characters, so a caller must
  // not pass more than 64. The buffer starts as "x" so that a failure, which returns 0, passes the
  // length check only if the call emptied the text.
  std::string ToText(uint16_t source, uint16_t target, double value, const char* unit, int append,
                     int32_t size = 64) {
    char buffer[64] = "x";
    int32_t n = UnitsNumericToTextEx(table_, source, target, value, buffer, size, unit, append);
    EXPECT_EQ(n, static_cast<int32_t>(std::string(buffer).size()));
    return n ? buffer : "(failed)";
  }
  // Being a member, this is made before SetUp and destroyed after TearDown, so its unit sizes are
  // the current ones throughout a test.
  qvtest::LinearUnits units_;
  TableRecord* table_ = nullptr;
};

TEST_F(UnitsTest, SettingsAndWhatMissingSettingsRead) {
  EXPECT_EQ(UnitsGetLinearSystem(table_), 2);
  EXPECT_EQ(UnitsGetLinearPrec(table_), 2);
  EXPECT_EQ(UnitsGetMeasureSystem(table_), 1);
  EXPECT_EQ(UnitsGetAngularSystem(table_), 0);
  EXPECT_EQ(UnitsGetAngularPrec(table_), 2);
  EXPECT_EQ(UnitsGetLinearUnitInMm(table_), 25.4);
  char name[16];
  EXPECT_EQ(UnitsGetLinearUnit(table_, name, sizeof name), 2);
  EXPECT_STREQ(name, "in");

  EXPECT_EQ(UnitsSetLinearSystem(table_, 4), 1);
  EXPECT_EQ(UnitsGetLinearSystem(table_), 4);
  EXPECT_EQ(TableSetIntVarEx(table_, "$GDSPACE", 1), 1);  // paper space: decimal, 4 places
  EXPECT_EQ(UnitsGetLinearSystem(table_), 2);
  EXPECT_EQ(UnitsGetLinearPrec(table_), 4);
  // A nonzero direction is read back as 1.
  EXPECT_EQ(UnitsSetAngularDirection(table_, 5), 1);
  EXPECT_EQ(UnitsGetAngularDirection(table_), 1);
  EXPECT_EQ(UnitsSetAngularOffset(table_, 90), 1);
  EXPECT_EQ(UnitsGetAngularOffset(table_), 90);
  EXPECT_EQ(UnitsSetLinearUnit(table_, "mm"), 1);
  EXPECT_EQ(UnitsGetLinearUnitInMm(table_), 1);
  // Setting the unit does not check the name. The lookup is what fails, returning 0 and giving a
  // size of 1.
  EXPECT_EQ(UnitsSetLinearUnit(table_, "parsec"), 1);
  double size = 0;
  EXPECT_EQ(UnitsGetLUnitValue(table_, kLUName, &size), 0);
  EXPECT_EQ(size, 1.0);

  // Without a table every setting reads as missing.
  EXPECT_EQ(UnitsGetLinearSystem(nullptr), 2);
  EXPECT_EQ(UnitsGetLinearPrec(nullptr), 4);
  EXPECT_EQ(UnitsGetMeasureSystem(nullptr), 1);
  EXPECT_EQ(UnitsGetAngularPrec(nullptr), 0);
  VertexRecord f{};
  // The call reports 0 yet still fills in neutral factors. The zero z matters, because point
  // conversion leaves points alone when a factor is 0.
  EXPECT_EQ(UnitsGetLinearFactors(nullptr, &f), 0);
  EXPECT_EQ(f.x, 1);
  EXPECT_EQ(f.y, 1);
  EXPECT_EQ(f.z, 0);
}

// The base angle is where the user's zero lies, and the direction gives the sense of counting.
// With base 90, half a turn reads as 180 - 90 = 90 counterclockwise, and as 90 - 180 = -90,
// brought to 270, clockwise.
TEST_F(UnitsTest, AngleConversions) {
  struct Case {
    int system;
    int clockwise;
    double base;
    double radians;
    int relative;
    double user;
  } cases[] = {
      {0, 0, 0, 2 * kPi, 1, 0},     // a whole turn is 0
      {0, 0, 0, -kPi / 2, 1, 270},  // relative angles are brought into a turn too
      {0, 0, 0, kPi / 4, 0, 45},
      {0, 0, 90, kPi, 0, 90},
      {0, 1, 90, kPi, 0, 270},
      {2, 0, 0, kPi / 2, 1, 100},
      {3, 0, 0, kPi, 1, kPi},
      {1, 0, 0, 1e-9, 0, 0},
  };
  for (const Case& c : cases) {
    // All three settings are written for each row because the table keeps those of the row before.
    UnitsSetAngularSystem(table_, static_cast<int16_t>(c.system));
    UnitsSetAngularDirection(table_, c.clockwise);
    UnitsSetAngularOffset(table_, c.base);
    EXPECT_NEAR(UnitsAngleIToU(table_, c.radians, c.relative), c.user, 1e-9) << c.radians;
    if (c.user != 0) {
      double back = UnitsAngleUToI(table_, c.user, c.relative);
      // The way back may differ by whole turns: -90 degrees reads as 270 and can return as three
      // quarters of a turn. The remainder removes such turns before comparing.
      EXPECT_NEAR(std::remainder(back - c.radians, 2 * kPi), 0, 1e-9) << c.user;
    }
  }
}

// The letter, in either case, picks the axis factor, and the distance loses its sign: -5 along Y
// is 5 * 3 = 15.
TEST_F(UnitsTest, DistanceAndPointConversions) {
  SetPoint("$LUFACTORS", 2, 3, 0);
  EXPECT_EQ(UnitsDistanceIToU(table_, 5, 'x'), 10);
  EXPECT_EQ(UnitsDistanceIToU(table_, -5, 'Y'), 15);
  EXPECT_EQ(UnitsDistanceUToI(table_, 10, 'X'), 5);
  VertexRecord in{}, out{};
  VertexSet(&in, 1, 2, 3);
  UnitsVertexIToU(table_, &in, &out);  // a zero factor leaves points alone
  EXPECT_EQ(out.x, 1);
  EXPECT_EQ(out.y, 2);
  EXPECT_EQ(out.z, 3);
  SetPoint("$LUFACTORS", 2, 2, 2);
  SetPoint("$LUORIGIN", 1, 1, 1);
  // Points are scaled first and then moved by the origin: x is 1 * 2 + 1 = 3. The way back
  // subtracts the origin before dividing.
  UnitsVertexIToU(table_, &in, &out);
  EXPECT_EQ(out.x, 3);
  EXPECT_EQ(out.y, 5);
  EXPECT_EQ(out.z, 7);
  VertexRecord back{};
  UnitsVertexUToI(table_, &out, &back);
  EXPECT_EQ(back.x, 1);
  EXPECT_EQ(back.y, 2);
  EXPECT_EQ(back.z, 3);
  SetPoint("$LUFACTORS", 0, 0, 0);
  // A zero factor counts as 1 for distances, and the sign is still dropped.
  EXPECT_EQ(UnitsDistanceIToU(table_, -5, 'x'), 5);
}

// An unknown unit name is an error unless the unit is to be appended; then the target setting's
// own unit is used and the typed name is still written after the number.
TEST_F(UnitsTest, NumericToText) {
  EXPECT_EQ(ToText(0, kLUName, 254, nullptr, 0), "(failed)");  // no unit to write in
  EXPECT_EQ(ToText(0, kLUName, 254, "in", 0), "10");
  EXPECT_EQ(ToText(0, kLUName, 254, nullptr, 1), "10 in");
  EXPECT_EQ(ToText(0, kLUName, 254, "cm", 1), "25.4 cm");
  EXPECT_EQ(ToText(0, kLUName, 254, "parsec", 1), "10 parsec");  // the target's unit stands in
  EXPECT_EQ(ToText(0, kLUName, 254, "parsec", 0), "(failed)");
  EXPECT_EQ(ToText(kLUName, kLUName, 3.25, nullptr, 1), "3.25 in");  // no conversion
  EXPECT_EQ(ToText(kLUName, kLUPaper1, 2, nullptr, 1), "2 in");
  EXPECT_EQ(ToText(kLUName, kLUPaper1, 2, "mm", 0), "50.8");
  // "10 in" needs five characters and the terminator, so 6 is the smallest size that keeps the
  // unit.
  EXPECT_EQ(ToText(0, kLUName, 254, nullptr, 1, 6), "10 in");
  EXPECT_EQ(ToText(0, kLUName, 254, nullptr, 1, 5), "10");  // no room for the unit

  UnitsSetLinearSystem(table_, 4);
  TableSetIntVarEx(table_, "$LUPREC", 4);
  // 1676.4 / 25.4 is 66 inches, which is 5 feet 6.
  EXPECT_EQ(ToText(0, kLUName, 1676.4, nullptr, 1), "5'-6\"");  // the marks stand for the unit
  EXPECT_EQ(ToText(kLUName, kLUName, 65.5, nullptr, 1), "5'-5 1/2\"");
  EXPECT_EQ(ToText(0, kLUName, 1676.4, "in", 0), "66");  // fractional without the marks
  UnitsSetLinearSystem(table_, 3);
  EXPECT_EQ(ToText(kLUName, kLUName, 18.5, nullptr, 1), "1'-6.5\"");
  EXPECT_EQ(ToText(kLUName, kLUName, 18.5, "in", 0), "18.5");
  UnitsSetLinearSystem(table_, 1);
  EXPECT_EQ(ToText(kLUName, kLUPaper1, 1234.5, "in", 0), "1.2345E+03");  // precision 4 off $LUNAME

  char tiny[1];
  // A zero size or a null buffer returns 0 with nothing written.
  EXPECT_EQ(UnitsNumericToTextEx(table_, 0, kLUName, 1, tiny, 0, "in", 0), 0);
  EXPECT_EQ(UnitsNumericToTextEx(table_, 0, kLUName, 1, nullptr, 10, "in", 0), 0);
}

// UnitsAngleToText writes an angle already in the user's units, while UnitsAngleToTextEx takes
// radians and converts them first.
TEST_F(UnitsTest, AnglesAsText) {
  qvtest::SystemDecimal system(",");
  char buffer[32];
  EXPECT_EQ(UnitsAngleToText(table_, -45.5, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "-45,5");
  UnitsAngleToTextEx(table_, kPi / 4, buffer, sizeof buffer, 0);
  EXPECT_STREQ(buffer, "45");
  UnitsSetAngularSystem(table_, 4);
  TableSetIntVarEx(table_, "$AUPREC", 1);
  UnitsAngleToText(table_, 60, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "N 30\xB0" "0' E");
}

// The base is added to absolute angles only: with base 90, "0" gives a quarter turn, but 0 when
// relative. A typed unit overrides the drawing's, so "100 g" is 90 degrees in a degrees drawing.
// Results are not brought into a turn, hence the negative value for clockwise "90d".
TEST_F(UnitsTest, TextToAngle) {
  struct Case {
    int system, clockwise;
    double base;
    const char* text;
    int relative;
    int32_t result;
    double radians;
  } cases[] = {
      {0, 0, 0, "90", 0, 1, kPi / 2},
      {0, 0, 0, "100 g", 0, 1, kPi / 2},
      {0, 0, 0, "N 30 E", 0, 1, kPi / 3},
      {0, 0, 90, "0", 0, 1, kPi / 2},
      {0, 0, 90, "0", 1, 1, 0},
      {0, 1, 0, "90d", 0, 1, -kPi / 2},
      {2, 0, 0, "100", 1, 1, kPi / 2},  // no unit: the drawing's grads
      {0, 0, 0, "abc", 0, 0, 0},
      {0, 0, 0, "-0", 0, 0, 0},
  };
  for (const Case& c : cases) {
    UnitsSetAngularSystem(table_, static_cast<int16_t>(c.system));
    UnitsSetAngularDirection(table_, c.clockwise);
    UnitsSetAngularOffset(table_, c.base);
    double r = -7;
    EXPECT_EQ(UnitsTextToAngleEx(table_, c.text, &r, c.relative), c.result) << c.text;
    if (c.result) {
      EXPECT_NEAR(r, c.radians, 1e-12) << c.text;
    }
  }
  UnitsSetAngularSystem(table_, 1);
  EXPECT_NEAR(UnitsTextToAngle(table_, "30d15'"), 30.25, 1e-12);
  // This form returns the angle itself, so a failed parse looks the same as a real 0;
  // UnitsTextToAngleEx reports the two apart.
  EXPECT_EQ(UnitsTextToAngle(table_, "30"), 0.0);  // not degrees-minutes-seconds
}

// The number is scaled by the typed unit, or else by the default one, and then divided by the
// target's size: "254 mm" into inches is 254 / 25.4 = 10. With target 0 the result stays in
// millimetres, so "3 1/2 cm" gives 35.
TEST_F(UnitsTest, TextToNumeric) {
  struct Case {
    uint16_t default_unit, target;
    const char* text;
    int32_t result;
    double value;
  } cases[] = {
      {0, 0, "10", 1, 254},        // the default unit is $LUNAME's inch
      {0, 0, "10 mm", 1, 10},      // a typed unit wins
      {0, 0, "3 1/2 cm", 1, 35},
      {0, 0, "5'-6\"", 1, 1676.4},  // feet and inches are inches
      {0, kLUName, "254 mm", 1, 10},
      {kLUPaper1, 0, "2", 1, 50.8},
      {0, 0, "10 parsecs", 0, 0},
      {0, 0, "abc", 0, 0},
  };
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(UnitsTextToNumericEx(table_, c.default_unit, c.target, c.text, &v), c.result) << c.text;
    if (c.result) {
      EXPECT_NEAR(v, c.value, 1e-9) << c.text;
    }
  }
  // The table of units has no such name, so a number typed without a unit now has no size to be
  // scaled by.
  UnitsSetLinearUnit(table_, "parsec");
  double v = 0;
  EXPECT_EQ(UnitsTextToNumericEx(table_, 0, 0, "10", &v), 0);  // no unit to read in
  EXPECT_EQ(UnitsTextToNumericEx(nullptr, 0, 0, "12", &v), 1);  // no table: as read
  EXPECT_EQ(v, 12);
}

}  // namespace
