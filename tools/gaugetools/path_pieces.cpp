// The pieces of a boundary path: reading and writing their points, their
// ends, the distance of a point to them, and the cuts of polylines and arcs.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "dragger.h"
#include "modlx/intersect.h"

#include "path_hatch.h"

namespace qv::tools {

namespace {

PathPoint Of(const VertexRecord* v) { return {VertexGetX(v), VertexGetY(v), VertexGetZ(v)}; }

// The arc's parameter angle of a point (relative to its rotation).
double ArcAngleOf(GraphicRecord* arc, const PathPoint& p) {
  const VertexRecord* c = ArcGetCenter(arc);
  const double r = ArcGetRotation(arc);
  const double dx = p.x - VertexGetX(c), dy = p.y - VertexGetY(c);
  // The offset is turned back by the rotation and each part divided by its axis, so the result is
  // the ellipse parameter, not the plain direction. With rotation 0, axes 2 and 1 and an offset of
  // (1.414, 0.707), both parts become 0.707 and the answer is 45 degrees, though the point lies at
  // about 26.6. An axis of zero is left out of the division.
  const double px = dx * std::cos(r) + dy * std::sin(r), py = dy * std::cos(r) - dx * std::sin(r);
  const double major = ArcGetMajor(arc), minor = ArcGetMinor(arc);
  return std::atan2(minor > 0 ? py / minor : py, major > 0 ? px / major : px);
}

ArcSweep SweepOf(GraphicRecord* arc) { return {ArcGetStart(arc), ArcGetEnd(arc), ArcIsComplete(arc) != 0}; }

// Changes the sweep only: centre, axes and rotation are written back with the arc's own values.
// Failure shows in the engine's memory state, which is why that is asked afterwards.
bool SetSweep(GraphicRecord* arc, const ArcSweep& s) {
  const VertexRecord* c = ArcGetCenter(arc);
  ArcSetXYRRSERot(arc, VertexGetX(c), VertexGetY(c), VertexGetZ(c), ArcGetMajor(arc), ArcGetMinor(arc), s.start,
                  s.end, ArcGetRotation(arc));
  return !EngineOutOfMemory();
}

}  // namespace

PathPoints ReadPathPoints(GraphicRecord* g) {
  PathPoints pts;
  // The clamp keeps a negative count from turning into a huge size_t.
  pts.reserve(static_cast<size_t>(std::max(0, GraphicVertexCount(g, 0, 0xFFFF))));
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
    pts.push_back(Of(v));
  return pts;
}

// Replaces all the points of g. The old ones are gone before the first new one is added, so a
// false answer can leave the graphic empty or with part of its points. A count of 0 empties it and
// succeeds.
bool WritePathPoints(GraphicRecord* g, const PathPoint* first, size_t count) {
  while (VertexRecord* v = GraphicVertexAt(g, 0)) {
    GraphicVertexDelete(g, v);
    VertexDispose(&v);
  }
  VertexRecord* v = VertexNewEx(0, 0, 0);
  if (!v) return false;
  bool ok = true;
  // One scratch vertex serves all the points, so its flags need setting only once.
  prVertexSetFlags(v, kPathVertexFlags);
  for (size_t i = 0; i < count; ++i) {
    VertexSet(v, first[i].x, first[i].y, first[i].z);
    // A failed add is remembered but does not end the loop; the later points are still tried.
    if (!GraphicVertexAdd(g, v)) ok = false;
  }
  VertexDispose(&v);
  GraphicSetExtentsDirty(g, 1);
  return ok;
}

bool WritePathPoints(GraphicRecord* g, const PathPoints& pts) { return WritePathPoints(g, pts.data(), pts.size()); }

// The caller owns the copy and frees it with GraphicDumpAll. The answer is null for a null piece
// and when memory runs out halfway, in which case the partial copy is disposed here.
GraphicRecord* ClonePiece(GraphicRecord* g) {
  if (!g) return nullptr;
  const bool arc = GraphicGetKind(g) == GRAPHIC_KIND_ARC;
  GraphicRecord* copy = GraphicNewEx(GraphicGetApp(g), -1, GraphicGetKind(g), g, arc ? 1 : 0);
  if (!copy) return nullptr;
  bool ok;
  if (arc) {
    const VertexRecord* c = ArcGetCenter(g);
    ArcSetXYRRSERot(copy, VertexGetX(c), VertexGetY(c), VertexGetZ(c), ArcGetMajor(g), ArcGetMinor(g),
                    ArcGetStart(g), ArcGetEnd(g), ArcGetRotation(g));
    ok = !EngineOutOfMemory();
  } else {
    // The points in one pass, every segment drawn.
    ok = GraphicVertexAddCopies(copy, g, 0, -1, nullptr, kPathVertexFlags, 0xFFFF) >= 0;
    GraphicSetExtentsDirty(copy, 1);
  }
  if (!ok) GraphicDumpAll(&copy);
  return copy;
}

// The outputs are written only on success. A polyline with a single vertex gives the same point
// for both ends.
bool PieceEnds(GraphicRecord* g, PathPoint* first, PathPoint* last) {
  if (!g) return false;
  if (GraphicGetKind(g) == GRAPHIC_KIND_ARC) {
    VertexRecord* a = VertexNewEx(0, 0, 0);
    VertexRecord* b = VertexNewEx(0, 0, 0);
    bool ok = a && b && ArcGetXStartVertex(g, nullptr, a) && ArcGetXEndVertex(g, nullptr, b);
    if (ok) *first = Of(a), *last = Of(b);
    if (a) VertexDispose(&a);
    if (b) VertexDispose(&b);
    return ok;
  }
  const int32_t n = GraphicVertexCount(g, 0, 0xFFFF);
  if (n < 1) return false;
  // The count above has ruled out an empty ring, so both vertices read below exist.
  uintptr_t it = 0;
  *first = Of(GraphicVertexAt(g, 0));
  // The last vertex straight from the ring, not by walking to it.
  *last = Of(GraphicVertexLast(g, &it, 0, 0xFFFF));
  return true;
}

// The answer -1 means no distance, so callers must test for >= 0 before comparing with a
// tolerance, as Search does; -1 would otherwise pass as very near.
double DistanceToPiece(GraphicRecord* g, const PathPoint& p) {
  if (!g) return -1;
  if (GraphicGetKind(g) == GRAPHIC_KIND_ARC) {
    // A point whose angle falls outside the sweep has no distance, even when it is close to one of
    // the arc's ends.
    if (!SweepContains(SweepOf(g), ArcAngleOf(g, p))) return -1;
    const VertexRecord* c = ArcGetCenter(g);
    const double t = ArcAngleOf(g, p), r = ArcGetRotation(g);
    // Measures to the arc's point at the same parameter angle. On a circle that is the radial
    // distance: radius 5 about the origin and p at (6, 8) meet at (3, 4), giving 5. On an ellipse
    // it is not the shortest distance, but it is still zero for a point on the curve.
    const double lx = ArcGetMajor(g) * std::cos(t), ly = ArcGetMinor(g) * std::sin(t);
    const double x = VertexGetX(c) + lx * std::cos(r) - ly * std::sin(r);
    const double y = VertexGetY(c) + lx * std::sin(r) + ly * std::cos(r);
    return std::hypot(x - p.x, y - p.y);
  }
  const PathPoints pts = ReadPathPoints(g);
  if (pts.size() == 1) return std::hypot(pts[0].x - p.x, pts[0].y - p.y);
  double best = -1;
  for (size_t i = 1; i < pts.size(); ++i) {
    const PathPoint& a = pts[i - 1];
    const PathPoint& b = pts[i];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // A segment of no length takes t = 0 and so measures to its start.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    // Clamping makes the nearer end count beyond the segment. From (0, 0) to (10, 0) with p at
    // (13, 4), t is 1.3, becomes 1, and the distance is 5.
    t = std::fmin(1, std::fmax(0, t));
    const double d = std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
    if (best < 0 || d < best) best = d;
  }
  return best;
}

void ForEachCrossing(GraphicRecord* a, GraphicRecord* b, const std::function<void(const PathPoint&)>& report) {
  if (!a || !b) return;
  const bool a_arc = GraphicGetKind(a) == GRAPHIC_KIND_ARC, b_arc = GraphicGetKind(b) == GRAPHIC_KIND_ARC;
  // Two arcs are not intersected; nothing is reported for them.
  if (a_arc && b_arc) return;
  // After the swap a is always the polyline. The two flags are not swapped with it, so the code
  // below tests both of them or asks b for its kind again.
  if (a_arc) std::swap(a, b);
  const PathPoints pa = ReadPathPoints(a);
  VertexRecord* s1 = VertexNewEx(0, 0, 0);
  VertexRecord* s2 = VertexNewEx(0, 0, 0);
  VertexRecord* t1 = VertexNewEx(0, 0, 0);
  VertexRecord* t2 = VertexNewEx(0, 0, 0);
  VertexRecord* at = VertexNewEx(0, 0, 0);
  if (s1 && s2 && t1 && t2 && at) {
    const PathPoints pb = a_arc || b_arc ? PathPoints{} : ReadPathPoints(b);
    for (size_t i = 1; i < pa.size(); ++i) {
      VertexSet(s1, pa[i - 1].x, pa[i - 1].y, 0);
      VertexSet(s2, pa[i].x, pa[i].y, 0);
      if (GraphicGetKind(b) == GRAPHIC_KIND_ARC) {
        // Only circular arcs are handled, as the intersection takes a single radius.
        if (std::fabs(ArcGetMajor(b) - ArcGetMinor(b)) > 1e-12) continue;
        const ArcSweep s = SweepOf(b);
        constexpr double kTwoPi = 2 * std::numbers::pi;
        // The end is lifted above the start so the length is positive: 350 to 10 degrees becomes
        // 350 to 370, length 20.
        double start = s.complete ? 0 : s.start, end = s.complete ? kTwoPi : s.end;
        while (end <= start) end += kTwoPi;
        const double length = end - start;
        // The rotation turns the arc's own angles into angles of the plane, with the start brought
        // into 0 to 2 pi. In the example above, a rotation of 30 degrees gives 380, hence 20, and
        // a span of 20 to 40.
        start = std::fmod(start + ArcGetRotation(b), kTwoPi);
        if (start < 0) start += kTwoPi;
        double u[2] = {0, 0};
        // The sweep is widened by 1e-9 at both ends so that rounding does not lose a crossing
        // right at an arc's end.
        const int32_t n = SegmentArcIntersection(s1, s2, ArcGetCenter(b), ArcGetMajor(b), start - 1e-9,
                                                 start + length + 1e-9, &u[0], &u[1]);
        // Each u is a fraction along the segment and is turned into a point below, at z 0.
        for (int32_t k = 0; k < n && k < 2; ++k)
          report({pa[i - 1].x + u[k] * (pa[i].x - pa[i - 1].x), pa[i - 1].y + u[k] * (pa[i].y - pa[i - 1].y), 0});
        continue;
      }
      for (size_t j = 1; j < pb.size(); ++j) {
        VertexSet(t1, pb[j - 1].x, pb[j - 1].y, 0);
        VertexSet(t2, pb[j].x, pb[j].y, 0);
        double t = 0, u = 0;
        // Crossings go out in segment order and repeats are not filtered.
        if (SegmentsIntersection(s1, s2, t1, t2, &t, &u, at)) report({VertexGetX(at), VertexGetY(at), 0});
      }
    }
  }
  for (VertexRecord* v : {s1, s2, t1, t2, at})
    if (v) VertexDispose(&v);
}

// Cuts g itself, not a copy. When no cut can be found between the two points, g stays as it was.
bool CPathHatchDragger::CutBetween(GraphicRecord* g, const PathPoint& from, const PathPoint& to) {
  if (GraphicGetKind(g) == GRAPHIC_KIND_ARC) {
    ArcSweep s;
    if (!CutSweepBetween(SweepOf(g), ArcAngleOf(g, from), ArcAngleOf(g, to), &s)) return false;
    return SetSweep(g, s);
  }
  PathPoints out;
  if (!CutPolylineBetween(ReadPathPoints(g), from, to, &out)) return false;
  return WritePathPoints(g, out);
}

// The piece is cut anew from its twin, the whole graphic, so moving the cut can lengthen it again
// as well as shorten it. The index must be valid in both lists, which run in parallel.
bool CPathHatchDragger::CutPieceAt(size_t index, const PathPoint& p) {
  GraphicRecord* piece = pieces_[index];
  GraphicRecord* twin = twins_[index];
  const VertexRecord* ref = GraphicGetReferencePoint(piece);
  PathPoint a, b, joined;
  bool has_joined = false;
  // The reference point marks the free end, so the other end is the one joined to the path and has
  // to stay. With a twin from (0, 0) to (10, 0), joined at (0, 0) and free at (4, 0), a cut at (7,
  // 0) keeps the stretch between 0 and 7.
  if (ref && PieceEnds(piece, &a, &b)) {
    const PathPoint r = Of(ref);
    joined = SamePlanePoint(a, r) ? b : a;
    has_joined = true;
  }
  if (GraphicGetKind(piece) == GRAPHIC_KIND_ARC) {
    ArcSweep s;
    const ArcSweep whole = SweepOf(twin);
    const int32_t ok = has_joined ? CutSweepBetween(whole, ArcAngleOf(twin, joined), ArcAngleOf(twin, p), &s)
                                  : CutSweepAt(whole, ArcAngleOf(twin, p), &s);
    if (!ok || !SetSweep(piece, s)) return false;
  } else {
    PathPoints out;
    const PathPoints pts = ReadPathPoints(twin);
    const int32_t ok = has_joined ? CutPolylineBetween(pts, joined, p, &out) : CutPolylineAt(pts, p, &out);
    if (!ok || !WritePathPoints(piece, out)) return false;
  }
  // The cut point becomes the new free end, from which the next call works out the joined one.
  VertexRecord* v = VertexNewEx(p.x, p.y, p.z);
  if (!v) return false;
  GraphicSetReferencePoint(piece, v);
  VertexDispose(&v);
  return true;
}

}  // namespace qv::tools
