// The plane geometry of a hatch boundary's pieces: positions along a
// polyline measured in x and y, the cut of a polyline at a point or between
// two points (the shorter way round a closed one), and the sweep of an
// elliptical arc cut at points given by their angles.
#pragma once

#include <cstdint>
#include <vector>

namespace qv::tools {

struct PathPoint {
  double x = 0, y = 0, z = 0;
};
using PathPoints = std::vector<PathPoint>;

// Points equal as the engine compares vertices (x and y only).
bool SamePlanePoint(const PathPoint& a, const PathPoint& b);
// The polyline's length in x and y.
double PolylineLength(const PathPoints& pts);
// The position of a point on the polyline: the first segment whose
// perpendicular foot from the point lies at a parameter in [-1e-10, 1] and
// equals it.  1 with the segment's start index and the position; 0 when the
// point is not on the polyline.
int32_t PolylinePosition(const PathPoints& pts, const PathPoint& p, int32_t* segment, double* position);
// The vertices up to the start of the segment holding the point, then the
// point; 0 when the point is not on the polyline.
int32_t CutPolylineAt(const PathPoints& pts, const PathPoint& p, PathPoints* out);
// The part between the two points, from `from` to `to`, the points as its
// ends (empty when both lie at one position); a closed polyline (first
// vertex equal to the last) is walked the shorter way round.  0 when a
// point is not on the polyline.
int32_t CutPolylineBetween(const PathPoints& pts, const PathPoint& from, const PathPoint& to, PathPoints* out);

// An arc's sweep: start and end parameter angles (counter-clockwise,
// radians); complete when the sweep is the whole ellipse.
struct ArcSweep {
  double start = 0, end = 0;
  bool complete = false;
};
// Whether the angle lies within the sweep (every angle for a complete one).
bool SweepContains(const ArcSweep& sweep, double angle);
// The sweep kept up to the angle; 0 when the angle lies outside it.
int32_t CutSweepAt(const ArcSweep& sweep, double angle, ArcSweep* out);
// The sweep between the two angles, in sweep order (from `from` on for a
// complete arc); 0 when either lies outside it.
int32_t CutSweepBetween(const ArcSweep& sweep, double from, double to, ArcSweep* out);

}  // namespace qv::tools
