// The measures of a boundary path's pieces: an arc's chord polygon (five
// chords per degree, at least one), the length of a piece and its signed
// area contribution as triangles fanned from one point.
#pragma once

#include <cstdint>

#include "modlx40.h"
#include "path_geometry.h"

namespace qv::tools {

// The number of chords for a sweep (radians): the integer part of |sweep|
// times 900/pi, and at least one.
int32_t ArcChordCount(double sweep);

// The corners of the chord polygon of the arc (its counter-clockwise
// geometry as ArcGetCRRSERotF gives it): a complete arc from parameter 0
// once round; another from its start point towards its end point when
// `forward`, else from its end point back to its start point.  All
// corners lie in the plane z.
PathPoints ArcChordPolygon(const ArcGeometryRecord& arc, double z, bool forward);

// The chord polygon of an arc piece, walked towards its reference point
// (from its end point back to its start point when the reference point is
// not its end point); empty when the arc cannot be read.
PathPoints ArcPieceChords(GraphicRecord* arc);

// The length of a piece: a polyline's 3D segment lengths, an arc's chord
// polygon in its plane.
double PieceLength(GraphicRecord* piece);

// The signed area of the triangle (o, p, q) in x and y.
double FanTriangle(const PathPoint& o, const PathPoint& p, const PathPoint& q);

// A piece's signed area contribution fanned from o, its corners taken in
// path order: from its joined end towards its reference point (a polyline
// whose reference point is its first vertex is walked backwards).
double PieceFanArea(GraphicRecord* piece, const PathPoint& o);

}  // namespace qv::tools
