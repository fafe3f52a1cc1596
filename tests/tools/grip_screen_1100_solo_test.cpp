// The grip half-size on a screen 1100 pixels wide (a process of its own).
#include "halfsize_check.h"

TEST(GripHalfSize, Screen1100) { EXPECT_EQ(tooltest::GripWidthOnScreen(1100), 8); }
