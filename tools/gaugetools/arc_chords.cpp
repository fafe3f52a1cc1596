// Chord polygons of arcs and the lengths and fan areas of path pieces.
#include "arc_chords.h"

#include <cmath>
#include <numbers>

#include "path_hatch.h"

namespace qv::tools {

namespace {

// Turns the pieces of a path into rows of corners and sums lengths or signed triangle areas over
// them. Arcs become chord polygons, other pieces give their own vertices. Direction does not
// matter for a length, but it sets the sign of an area, so PieceFanArea takes its corners through
// PathOrderCorners. The areas of several pieces add up to that of the path only if all are fanned
// from the same point.
constexpr double kChordsPerRadian = 286.4788975654116;  // 900 / pi: five chords per degree

PathPoint Of(const VertexRecord* v) { return {VertexGetX(v), VertexGetY(v), VertexGetZ(v)}; }

// The piece's corners in path order.
PathPoints PathOrderCorners(GraphicRecord* piece) {
  if (GraphicGetKind(piece) == GRAPHIC_KIND_ARC) return ArcPieceChords(piece);
  PathPoints pts = ReadPathPoints(piece);
  const VertexRecord* r = GraphicGetReferencePoint(piece);
  // A piece is turned round only if its first corner alone lies on the reference point. With both
  // ends there, the direction cannot be told and the order stays.
  if (r && pts.size() > 1) {
    const PathPoint ref = Of(r);
    if (SamePlanePoint(pts.front(), ref) && !SamePlanePoint(pts.back(), ref)) {
      for (size_t i = 0, j = pts.size() - 1; i < j; ++i, --j) std::swap(pts[i], pts[j]);
    }
  }
  return pts;
}

}  // namespace

int32_t ArcChordCount(double sweep) {
  // A sweep of 1 radian gives 286.48 and so 286 chords.
  const double n = std::floor(std::fabs(sweep) * kChordsPerRadian);
  if (!(n >= 1)) return 1;  // also for a sweep that is not a number
  // Capped before the cast, since a double beyond the range of int32_t has no defined result.
  return n > 1e7 ? 10000000 : static_cast<int32_t>(n);
}

PathPoints ArcChordPolygon(const ArcGeometryRecord& arc, double z, bool forward) {
  double start = arc.start, end = arc.end;
  // The arc passes the zero angle: from 6 to 1 the end becomes 7.283 and the sweep 1.283.
  if (!(end > start)) end += 2 * std::numbers::pi;
  const bool complete = arc.complete != 0;
  const double sweep = complete ? 2 * std::numbers::pi : end - start;
  const int32_t n = ArcChordCount(sweep);
  double step = sweep / n, t0 = start;
  if (complete) {
    t0 = 0;
  } else if (!forward) {
    t0 = end;
    step = -step;
  }
  const double r = std::fabs(arc.rotation) <= 1e-7 ? 0 : arc.rotation;
  const double cr = std::cos(r), sr = std::sin(r);
  PathPoints out;
  out.reserve(static_cast<size_t>(n) + 1);
  // Runs to n inclusive, so n chords have n + 1 corners, and a complete arc ends on its first
  // corner again.
  for (int32_t k = 0; k <= n; ++k) {
    const double t = t0 + k * step;
    const double ct = std::cos(t), st = std::sin(t);
    out.push_back({arc.center_x + arc.major * ct * cr - arc.minor * st * sr,
                   arc.center_y + arc.major * ct * sr + arc.minor * st * cr, z});
  }
  return out;
}

PathPoints ArcPieceChords(GraphicRecord* arc) {
  ArcGeometryRecord g{};
  if (!arc || !ArcGetCRRSERotF(arc, nullptr, &g)) return {};
  const VertexRecord* c = ArcGetCenter(arc);
  const VertexRecord* ref = GraphicGetReferencePoint(arc);
  // Compared in x and y only, so the height passed here does not matter.
  const bool forward = ref && SamePlanePoint(Of(ref), PathPoint{g.end_x, g.end_y, 0});
  g.complete = g.complete || ArcIsComplete(arc);
  return ArcChordPolygon(g, c ? VertexGetZ(c) : 0, forward);
}

double PieceLength(GraphicRecord* piece) {
  if (!piece) return 0;
  const PathPoints pts = GraphicGetKind(piece) == GRAPHIC_KIND_ARC ? ArcPieceChords(piece) : ReadPathPoints(piece);
  double sum = 0;
  // Starts at the second corner: an empty or single-corner piece has length 0.
  for (size_t i = 1; i < pts.size(); ++i)
    sum += std::sqrt((pts[i].x - pts[i - 1].x) * (pts[i].x - pts[i - 1].x) +
                     (pts[i].y - pts[i - 1].y) * (pts[i].y - pts[i - 1].y) +
                     (pts[i].z - pts[i - 1].z) * (pts[i].z - pts[i - 1].z));
  return sum;
}

double FanTriangle(const PathPoint& o, const PathPoint& p, const PathPoint& q) {
  // For o (0,0), p (2,0) and q (0,2) this gives 4 / 2 = 2; with p and q exchanged it gives -2.
  return ((q.y - o.y) * p.x + (p.y - q.y) * o.x + (o.y - p.y) * q.x) / 2;
}

double PieceFanArea(GraphicRecord* piece, const PathPoint& o) {
  if (!piece) return 0;
  const PathPoints pts = PathOrderCorners(piece);
  double sum = 0;
  for (size_t i = 1; i < pts.size(); ++i) sum += FanTriangle(o, pts[i - 1], pts[i]);
  return sum;
}

}  // namespace qv::tools
