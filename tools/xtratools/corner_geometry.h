// The plane geometry of the corner tools, on plain coordinates: the end
// choice of two picked segments against their meeting point and the
// reference point, and the fillet arc between two segments.
#pragma once

#include <cstdint>

namespace qv::tools {

struct Pt {
  double x = 0, y = 0;
};

// How two segments lie against each other's lines: 0 a degenerate
// segment, 1 neither crosses the other's line, 2 exactly one does, 3 both.
int32_t SegmentCrossingType(const Pt a[2], const Pt b[2]);

// Which end of each segment stays.  Each segment is given inner end first
// (index 0), free end second; x is where their lines meet and reference
// the point that marks the inner side of the corner.  On success *kept_a
// and *kept_b are 0 (the inner end) or 1 (the free end) and the crossing
// type is answered; 0 when the choice fails (or a segment is degenerate).
int32_t ChooseKeptEnds(const Pt a[2], const Pt b[2], const Pt& x, const Pt& reference, int32_t* kept_a,
                       int32_t* kept_b);

// The fillet of radius r between the segments A (far end a1, near end a2)
// and B (b1, b2): the tangent points t1 on A and t2 on B, the centre and
// the arc from start to end counter-clockwise.  False when the lines do
// not meet, the turn is straight or a tangent point lies beyond a far end.
struct FilletSolution {
  Pt meet;           // where the two lines cross
  Pt t1, t2;         // the tangent points
  Pt centre;
  double start = 0;  // the arc's angles, counter-clockwise from start to end
  double end = 0;
};
bool SolveFillet(double r, const Pt& a1, const Pt& a2, const Pt& b1, const Pt& b2, FilletSolution* out);

// The crossing of the infinite lines p1p2 and q1q2; false for parallel or
// degenerate lines (the tolerance of IntersectLines).
bool CrossLines(const Pt& p1, const Pt& p2, const Pt& q1, const Pt& q2, Pt* out);

}  // namespace qv::tools
