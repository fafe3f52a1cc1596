// The region grid of a drawing: its area split into 8 columns and 8 rows,
// so that each graphic carries a 16-bit mask of the columns (low byte) and
// rows (high byte) that its extents cover, and the redraw and the picking
// can skip graphics whose masks do not meet the mask of their area.
#pragma once

#include <cstdint>

struct Extents;

namespace qv::engine {

// Special masks.
constexpr uint16_t kRegionMaskRecompute = 0x5555;  // also "no region filter" as a query
constexpr uint16_t kRegionMaskNoDrawing = 0xAAAA;  // a graphic outside any drawing
constexpr uint16_t kRegionMaskEverywhere = 0xFFFF;

// Grid states.
constexpr uint16_t kRegionGridRebuild = 1;  // also the state of a new drawing's grid
constexpr uint16_t kRegionGridBuilt = 4;

struct RegionGrid {
  float x[9];  // column bounds, x[0] <= ... <= x[8]
  float y[9];  // row bounds
  uint16_t state;
};

// Sets the 18 bounds from valid extents (the outer ones widened by one
// float epsilon, relative) and returns 1; 0 for invalid extents.  The
// caller sets the state.
int32_t RegionGridBuild(RegionGrid* grid, const Extents* extents);
// The cell mask of the extents; 0xFFFF, with the grid's state set back to
// 1, when they lie wholly outside the grid.
uint16_t GraphicGetRegionMask(RegionGrid* grid, const Extents* extents);
// The query mask of a view or pick area (no outside test).
uint16_t RegionMaskOfRect(const RegionGrid* grid, const Extents* extents);
// Only the first and last column and row that the area touches.
uint16_t RegionCornerMask(const RegionGrid* grid, const Extents* extents);
// 1 when the two masks share a column bit and a row bit.
inline int32_t RegionMasksMeet(uint16_t mask, uint16_t query) {
  uint16_t both = mask & query;
  return (both & 0x00FF) && (both & 0xFF00);
}

}  // namespace qv::engine
