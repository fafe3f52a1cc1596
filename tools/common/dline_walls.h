// Double lines as the modify tools see them: the regen kind's id, a double
// line's half width and alignment, the offsets of its two walls from the
// centre path, the walls of one path segment, and the cut line at one of
// its two ends.
#pragma once

#include <cstdint>

#include "modlx40.h"

namespace qv::tools {

constexpr const char* kDoubleLineKind = "QVW25DblLine";

// The id of the double-line kind in the application (the current one when
// null); 0 when it is not registered.
int32_t DoubleLineKindId(AppRecord* app);
// Whether the graphic is a vertex graphic of the double-line kind.
bool IsDoubleLine(GraphicRecord* graphic);
// Half the width property and the alignment property of a double line;
// false (both 0) for any other graphic.
bool ReadDoubleLineShape(GraphicRecord* graphic, double* half_width, uint16_t* alignment);

// Where the two walls lie from the centre path, along its left normal:
// alignment 1 the centre line and twice the half width on the left,
// 2 the centre line and twice the half width on the right, any other
// value the half width on each side.
struct WallOffsets {
  double left;   // the left wall at +left
  double right;  // the right wall at -right
};
WallOffsets WallOffsetsFor(double half_width, int32_t alignment);

// When a segment is too short to have walls: its length below 1e-7, or
// both its x and its y changing by less than 1e-7.
enum class WallDegeneracy { kLength, kEachAxis };

// The walls of the segment P->Q: left wall from left[0] (beside P) to
// left[1] (beside Q), right wall likewise.  False for a degenerate segment.
struct SegmentWalls {
  double left[2][2];
  double right[2][2];
};
bool DoubleLineWalls(double half_width, int32_t alignment, const double p[2], const double q[2],
                     WallDegeneracy rule, SegmentWalls* out);

// The cut line at the double line's first (at_last false) or last vertex
// set from point1 to point2, that end's cap switched off when cleanup is
// set; without point1 the cut line is removed.  1 done, 0 otherwise.
int32_t SetEndCutLine(GraphicRecord* dline, bool at_last, const VertexRecord* point1, const VertexRecord* point2,
                      int32_t cleanup);

// Where the walls of the segments prev->at and at->next meet at the path
// vertex `at`: the crossing of their left walls and that of their right
// walls.  False when a segment is degenerate or the two run on in one line.
bool DoubleLineCornerPoints(double half_width, int32_t alignment, const double prev[2], const double at[2],
                            const double next[2], double left[2], double right[2]);

}  // namespace qv::tools
