// The placement of a block insertion as nine numbers (offset, scale and
// rotation along x, y, z) and its first four reference vertices; and the
// blank trimming of view names.
#pragma once

#include <cstddef>

#include "modlx40.h"

namespace attrsheet {

struct InsertionTransform {
  double offset[3] = {0, 0, 0};
  double scale[3] = {1, 1, 1};
  double rotation[3] = {0, 0, 0};  // radians about x, y, z
};

// Reads the insertion's reference vertices into `t`; an insertion with
// fewer than four vertices leaves `t` as it is.  A degenerate axis (length
// 1e-7 or less) gives the rotations 0.
void DecomposeInsertion(GraphicRecord* insertion, InsertionTransform* t);
// Writes the reference vertices of `t`: scale, rotation about z, y, x, then
// the offset.
void ComposeInsertion(GraphicRecord* insertion, const InsertionTransform& t);

// Cuts the leading and trailing blanks (0x20 only) of the text in place;
// its new length.
size_t TrimBlanks(char* text, size_t size);

}  // namespace attrsheet
