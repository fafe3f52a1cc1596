// Internal side of extended entity data: the group-code classes and the
// item copies and transformations that graphic copies and transforms use.
#pragma once

#include <cstdint>

#include "modlx/eed.h"

struct Matrix;

namespace qv::engine::eed {

inline bool IsString(int32_t code) { return code == 1000 || code == 1001 || code == 1003; }
inline bool IsBinary(int32_t code) { return code == 1004; }
// The axis (0 x, 1 y, 2 z) of a coordinate code, -1 for other codes.
inline int Axis(int32_t code) {
  if (code >= 1010 && code <= 1013) return 0;
  if (code >= 1020 && code <= 1023) return 1;
  if (code >= 1030 && code <= 1033) return 2;
  return -1;
}
inline bool IsPoint(int32_t code) { return Axis(code) >= 0; }
// Positions, displacements and directions that follow a transformation.
inline bool FollowsMatrix(int32_t code) { return IsPoint(code) && code % 10 != 0; }
inline bool IsReal(int32_t code) { return code >= 1040 && code <= 1042; }
// A distance and a scale factor that follow a transformation.
inline bool RealFollowsMatrix(int32_t code) { return code == 1041 || code == 1042; }

// Appends to `to` a copy of every item of `from`, in order: each owned
// block copied (one new vertex per source vertex, shared as in the source),
// under the matrix when one is given.  False when a block or an item
// cannot be made; the items appended so far stay in `to` and are freed
// with it.
bool CopyItems(TableRecord* from, TableRecord* to, const Matrix* matrix);
// Transforms the items in place: each point vertex that an item of a
// following code refers to once, and the real items 1041 and 1042.
void TransformItems(TableRecord* table, const Matrix* matrix);

}  // namespace qv::engine::eed
