// Helpers the walker's files share: matrices combined on the way down and
// the nesting guard that refuses drawings nested deeper than the readers do.
#pragma once

#include "mfc/exceptions.h"
#include "model3d/errors.h"
#include "model3d/exporter.h"
#include "model3d/support.h"

#include <vector>

namespace model3d {

// A new matrix applying `own` first, then `parent`; none when neither is.
inline Matrix* Combined(const Matrix* parent, const Matrix* own) {
  if (!parent && !own) return nullptr;
  Matrix* m = MatrixMatrixMultiplyEx(parent, own);
  if (!m) AfxThrowMemoryException();
  return m;
}

// Counts one level of nesting for the walk; beyond the limit the drawing is
// refused.  Top-level graphics are at level 1.
struct WalkLevel {
  int& depth;
  explicit WalkLevel(int& d) : depth(d) {
    if (++depth > CDrawingWalker::kMaxDepth + 1) {
      --depth;
      ThrowModelError(kIllegalFormat);
    }
  }
  ~WalkLevel() { --depth; }
  WalkLevel(const WalkLevel&) = delete;
  WalkLevel& operator=(const WalkLevel&) = delete;
};

// Marks a block as being walked for as long as it lives.
struct ActiveBlock {
  std::vector<uint16_t>& blocks;
  ActiveBlock(std::vector<uint16_t>& b, uint16_t id) : blocks(b) { blocks.push_back(id); }
  ~ActiveBlock() { blocks.pop_back(); }
  ActiveBlock(const ActiveBlock&) = delete;
  ActiveBlock& operator=(const ActiveBlock&) = delete;
};

// The mapping of a paper viewport's world window into its frame: the view
// matrix, the shift of the window's lower-left corner onto the frame corner
// `corner`, the scale `k` about that corner, then `placement`.
inline void ViewportMapping(CMatrixHolder& out, Viewport* view, VertexRecord* corner, double wx1, double wy1, double k,
                            const CMatrixHolder& placement) {
  CVertexHolder factors(CVertex3D(k, k, 1.0)),
      shift(CVertex3D(VertexGetX(corner) - wx1, VertexGetY(corner) - wy1, 0.0));
  CMatrixHolder scale(MatrixScaleEx(nullptr, factors.Get(), corner));
  CMatrixHolder offset(MatrixOffsetEx(nullptr, shift.Get()));
  if (!scale.Get() || !offset.Get()) AfxThrowMemoryException();
  CMatrixHolder t;
  CombineMatrices(t, scale, offset);
  CMatrixHolder m(Combined(t.Get(), ViewportGetMatrix(view)));
  CombineMatrices(out, placement, m);
}

}  // namespace model3d
