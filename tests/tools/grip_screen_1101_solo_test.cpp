// The grip half-size on a screen 1101 pixels wide (a process of its own).
#include "halfsize_check.h"

TEST(GripHalfSize, Screen1101) { EXPECT_EQ(tooltest::GripWidthOnScreen(1101), 10); }
