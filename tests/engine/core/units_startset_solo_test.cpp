// The unit-name start set is built once per process, from the first
// linear-unit table it is asked of; this program has a process of its own.
#include <gtest/gtest.h>

#include "core/units_internal.h"
#include "modlx40.h"
#include "units_table.h"

namespace {

TEST(UnitNameStartSetTest, BuiltOnceFromTheFirstTable) {
  double v = 0;
  // Before any linear-unit table there are no unit names, and nothing is kept.
  EXPECT_EQ(OnFractDist("3 mm", v, 0), -1);
  EXPECT_EQ(qv::engine::units::UnitNameStartSet(), "");
  {
    // The first table: feet by an apostrophe, inches by name only.
    qvtest::LinearUnits first({{"'", "304.8"}, {"in", "25.4"}, {"mm", "1"}});
    EXPECT_EQ(OnFractDist("3 mm", v, 0), 2);  // up to the unit name
    EXPECT_EQ(qv::engine::units::UnitNameStartSet(), "'");
    EXPECT_EQ(OnArchDist("6'", v, 0), 2);
    EXPECT_EQ(v, 72);
  }
  // A later table with a double quote: the set stays as it was built, so
  // the quote does not start a unit name.
  qvtest::LinearUnits second({{"'", "304.8"}, {"\"", "25.4"}, {"#", "25.4"}});
  EXPECT_EQ(qv::engine::units::UnitNameStartSet(), "'");
  EXPECT_EQ(OnArchDist("6\"", v, 0), -1);
  EXPECT_EQ(OnArchDist("5'-6", v, 0), 4);
  EXPECT_EQ(v, 66);
}

}  // namespace
