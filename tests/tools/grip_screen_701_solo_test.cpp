// The grip half-size on a screen 701 pixels wide (a process of its own).
#include "halfsize_check.h"

TEST(GripHalfSize, Screen701) { EXPECT_EQ(tooltest::GripWidthOnScreen(701), 8); }
