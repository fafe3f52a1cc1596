// The 8 by 8 region grid and the cell masks of boxes.
#include "geometry/region_grid.h"

#include <cmath>

#include "core/extents.h"

namespace qv::engine {

namespace {

// Cell of a coordinate: 0 below b[1], else the largest i in 1..7 with
// b[i] <= v, so that values beyond the grid fall into the border cells and
// a value on an inner bound belongs to the cell above it.
int CellIndex(const float b[9], float v) {
  int i = 0;
  for (int k = 1; k <= 7; ++k)
    if (b[k] <= v) i = k;
  return i;
}

uint16_t Bands(int c1, int c2, int r1, int r2) {
  uint16_t mask = 0;
  for (int c = c1; c <= c2; ++c) mask |= static_cast<uint16_t>(1u << c);
  for (int r = r1; r <= r2; ++r) mask |= static_cast<uint16_t>(1u << (8 + r));
  return mask;
}

uint16_t BandsOf(const RegionGrid* grid, const RecordHeader* e) {
  return Bands(CellIndex(grid->x, e->x1), CellIndex(grid->x, e->x2), CellIndex(grid->y, e->y1),
               CellIndex(grid->y, e->y2));
}

void SetAxis(float b[9], float lo, float hi) {
  const float eps = 0x1p-23f;
  b[0] = lo - std::fabs(lo) * eps;
  b[8] = hi + std::fabs(hi) * eps;
  const float step = (hi - lo) * 0.125f;
  for (int i = 1; i <= 7; ++i) b[i] = lo + static_cast<float>(i) * step;
}

}  // namespace

int32_t RegionGridBuild(RegionGrid* grid, const Extents* extents) {
  if (!grid || !ExtentsValid(extents)) return 0;
  const RecordHeader* e = HeaderOf(extents);
  SetAxis(grid->x, e->x1, e->x2);
  SetAxis(grid->y, e->y1, e->y2);
  return 1;
}

uint16_t GraphicGetRegionMask(RegionGrid* grid, const Extents* extents) {
  const RecordHeader* e = HeaderOf(extents);
  if (grid->x[8] < e->x1 || grid->x[0] > e->x2 || grid->y[8] < e->y1 || grid->y[0] > e->y2) {
    grid->state = kRegionGridRebuild;
    return kRegionMaskEverywhere;
  }
  return BandsOf(grid, e);
}

uint16_t RegionMaskOfRect(const RegionGrid* grid, const Extents* extents) {
  return BandsOf(grid, HeaderOf(extents));
}

uint16_t RegionCornerMask(const RegionGrid* grid, const Extents* extents) {
  const RecordHeader* e = HeaderOf(extents);
  int c1 = CellIndex(grid->x, e->x1), c2 = CellIndex(grid->x, e->x2);
  int r1 = CellIndex(grid->y, e->y1), r2 = CellIndex(grid->y, e->y2);
  return static_cast<uint16_t>((1u << c1) | (1u << c2) | (1u << (8 + r1)) | (1u << (8 + r2)));
}

}  // namespace qv::engine
