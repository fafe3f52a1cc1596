// The grip half-size on a screen 700 pixels wide (a process of its own).
#include "halfsize_check.h"

TEST(GripHalfSize, Screen700) { EXPECT_EQ(tooltest::GripWidthOnScreen(700), 6); }
