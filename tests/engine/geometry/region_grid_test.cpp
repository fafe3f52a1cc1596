// The region grid: bounds, the cell rule and the masks of boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geometry/region_grid.h"
#include "modlx40.h"

namespace {

using namespace qv::engine;

// Builds small region grids of 8 columns by 8 rows from known boxes and checks the bounds, the
// masks and the grid's state against worked values. A mask holds columns in its low byte and rows
// in its high byte, bit 0 being the lowest cell. The fixture's cells are 10 wide and 1 high, so
// expected bits can be read from the coordinates. Box owns the extents passed to the calls.
struct Box {
  Extents* p = ExtentsNewEx();
  Box(double x1, double y1, double x2, double y2) { ExtentsSet(p, x1, y1, 0, x2, y2, 0); }
  ~Box() { ExtentsDispose(&p); }
  operator Extents*() const { return p; }
};

class RegionGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Box area(0, 0, 80, 8);
    ASSERT_EQ(RegionGridBuild(&grid_, area), 1);
    // Set here so that a later change to kRegionGridRebuild can only come from the mask call under
    // test.
    grid_.state = kRegionGridBuilt;
  }
  RegionGrid grid_{};
};

TEST_F(RegionGridTest, Bounds) {
  EXPECT_EQ(grid_.x[0], 0.0f);  // widening is relative: zero stays zero
  EXPECT_EQ(grid_.x[8], 80.0f + 80.0f * std::ldexp(1.0f, -23));
  EXPECT_GT(grid_.x[8], 80.0f);
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(grid_.x[i], 10.0f * i);
    EXPECT_EQ(grid_.y[i], 1.0f * i);
  }
  Box neg(-16, -8, -8, 8);
  RegionGrid g{};
  ASSERT_EQ(RegionGridBuild(&g, neg), 1);
  EXPECT_LT(g.x[0], -16.0f);
  // The margin has to follow the magnitude: scaling -8 itself up would move this bound inwards,
  // below -8.
  EXPECT_GT(g.x[8], -8.0f);  // widened outwards on both sides
  EXPECT_LT(g.x[8], -8.0f + 1e-5f);
  EXPECT_EQ(g.x[4], -12.0f);
  // Invalid extents leave the grid alone.
  RegionGrid before = grid_;
  Extents* unset = ExtentsNewEx();
  EXPECT_EQ(RegionGridBuild(&grid_, unset), 0);
  EXPECT_EQ(RegionGridBuild(&grid_, nullptr), 0);
  ExtentsDispose(&unset);
  EXPECT_EQ(std::memcmp(&before, &grid_, sizeof grid_), 0);
}

TEST_F(RegionGridTest, MasksOfBoxes) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    uint16_t mask, query, corners;
  } cases[] = {
      {"columns 1 and 2", 15, 0, 25, 0.5, 0x0106, 0x0106, 0x0106},
      // A value on an inner bound belongs to the cell above it.
      {"ending on an inner bound", 5, 0, 20, 0.5, 0x0107, 0x0107, 0x0105},
      {"starting on an inner bound", 10, 2, 19, 3, 0x0C02, 0x0C02, 0x0C02},
      {"just below an inner bound", 5, 0, 19.99, 0.5, 0x0103, 0x0103, 0x0103},
      {"everything", 0, 0, 80, 8, 0xFFFF, 0xFFFF, 0x8181},
      {"beyond the grid on both sides", -10, -1, 90, 9, 0xFFFF, 0xFFFF, 0x8181},
      {"corners of a band", 15, 1.5, 55, 6.5, 0x7E3E, 0x7E3E, 0x4222},
  };
  // In the band case x 15 to 55 covers columns 1 to 5 (0x3E) and y 1.5 to 6.5 rows 1 to 6 (0x7E);
  // the corner mask keeps only the end columns and rows, 0x22 and 0x42.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Box b(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(GraphicGetRegionMask(&grid_, b), c.mask);
    EXPECT_EQ(grid_.state, kRegionGridBuilt);
    EXPECT_EQ(RegionMaskOfRect(&grid_, b), c.query);
    EXPECT_EQ(RegionCornerMask(&grid_, b), c.corners);
  }
}

TEST_F(RegionGridTest, WhollyOutsideGivesEverythingAndMarksTheGrid) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    bool outside;
  } cases[] = {
      {"right", 100, 0, 120, 8, true},  {"left", -30, 0, -1, 8, true},
      {"above", 0, 9, 80, 10, true},    {"below", 0, -5, 80, -0.5, true},
      {"touching the left edge", -30, 0, 0, 8, false},
      {"just past the widened right edge", 80.001, 0, 90, 8, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An outside case leaves the state at kRegionGridRebuild, which would spoil the next case.
    grid_.state = kRegionGridBuilt;
    Box b(c.x1, c.y1, c.x2, c.y2);
    uint16_t mask = GraphicGetRegionMask(&grid_, b);
    if (c.outside) {
      EXPECT_EQ(mask, 0xFFFF);
      EXPECT_EQ(grid_.state, kRegionGridRebuild);
    } else {
      // The box shares x = 0 with the grid, so it counts as inside and takes column 0 only.
      EXPECT_NE(mask, 0xFFFF);
      EXPECT_EQ(grid_.state, kRegionGridBuilt);
    }
  }
  // A query area has no outside test: it falls into the border cells.
  grid_.state = kRegionGridBuilt;
  Box right(100, 0, 120, 0.5);
  // Column 7 (0x80) and row 0 (0x01).
  EXPECT_EQ(RegionMaskOfRect(&grid_, right), 0x0180);
  EXPECT_EQ(grid_.state, kRegionGridBuilt);
}

TEST(RegionMaskTest, MasksMeetOnAColumnAndARow) {
  EXPECT_EQ(RegionMasksMeet(0x0106, 0x0102), 1);
  EXPECT_EQ(RegionMasksMeet(0x0106, 0x0201), 0);  // no shared column
  // The masks share column bits 0x0006, so a nonzero AND is not enough; both bytes must overlap.
  EXPECT_EQ(RegionMasksMeet(0x0106, 0x0206), 0);  // no shared row
  EXPECT_EQ(RegionMasksMeet(0xFFFF, 0x5555), 1);
  EXPECT_EQ(RegionMasksMeet(0x00FF, 0xFFFF), 0);
}

}  // namespace
