// Helpers the walker's files share: matrices combined on the way down and
// the nesting guard that refuses drawings nested deeper than the readers do.
#pragma once

#include "mfc/exceptions.h"
#include "model3d/errors.h"
#include "model3d/exporter.h"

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

}  // namespace model3d
