// The modify tools' segment pick and the line crossings of polylines and
// arcs (see modify_pick.h).
#include "modify_pick.h"

#include <cmath>

#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {

// The shared way out of a refused pick. The callers' own argument checks end here too, so
// `graphic` may still be null.
int32_t Refuse(GraphicRecord** graphic, int32_t beep) {
  if (graphic) *graphic = nullptr;
  if (beep) MessageBeep(MB_ICONEXCLAMATION);
  return 0;
}

// Which regen kinds a segment may come from: double lines and curves of
// the vertex kind, hatch fills of the vertex and the arc kind.
bool KindAccepted(DrawingRecord* drawing, GraphicRecord* g) {
  // Without a regen method the kind does not matter here; PickSegment narrows the choice with its
  // later tests.
  if (GraphicGetRegenMethod(g) == 0) return true;
  const int32_t kind = GraphicGetKind(g);
  if (kind == GRAPHIC_KIND_VERTEX &&
      (HasRegenMethodNamed(drawing, g, "QVW25DblLine") || HasRegenMethodNamed(drawing, g, "QVW30CURVE")))
    return true;
  return (kind == GRAPHIC_KIND_VERTEX || kind == GRAPHIC_KIND_ARC) && HasRegenMethodNamed(drawing, g, "QVW25Brush");
}

// Converts `out` and the vertices of `scratch` in place, so it may run just once per pick and
// after the last distance search, which works in world coordinates.
void ToWorkPlane(DrawingRecord* drawing, VertexRecord* out, GraphicRecord* scratch) {
  WorldToWorkPlane(drawing, out, out, nullptr);
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(scratch, &it, 0, 0xFFFF); v; v = GraphicVertexNext(scratch, &it, 0, 0xFFFF))
    WorldToWorkPlane(drawing, v, v, nullptr);
}

// Hands the crossing (x, y, 0) to the callback and counts it: false when
// the walk stops (the callback's 0, or no memory for the vertex).
bool HandOn(double x, double y, IntersectionCallback callback, void* data, int32_t* count) {
  // The vertex lives for the callback alone, so a callback that wants to keep the point has to
  // copy it.
  VertexRecord* v = VertexNewEx(x, y, 0);
  if (!v) return false;
  const int32_t go_on = callback(v, data);
  VertexDispose(&v);
  // The crossing is counted before the answer is looked at, so the one that stops the walk is part
  // of the count.
  ++*count;
  return go_on != 0;
}

}  // namespace

bool HasRegenMethodNamed(DrawingRecord* drawing, GraphicRecord* graphic, const char* name) {
  const int32_t method = GraphicGetRegenMethod(graphic);
  if (method == 0) return false;
  AppRecord* app = drawing ? DrawingGetApp(drawing) : nullptr;
  if (!app) app = AppGetCurrentApp();
  const int32_t id = RegenMethodFromName(app, name);
  MODLXResult(1);
  // A lookup that gives 0 means the name is not registered, and that must not pass as a match.
  return id != 0 && id == method;
}

int32_t PickSegment(DrawingRecord* drawing, VertexRecord* point, VertexRecord* out, GraphicRecord** graphic,
                    GraphicRecord* scratch, int32_t beep) {
  if (graphic) *graphic = nullptr;
  GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr;
  if (!root || !point || !out || !graphic || !scratch) return Refuse(graphic, beep);
  // The converted point goes into a vertex of its own, so the caller's point stays in work-plane
  // coordinates. From here on each exit has to dispose it.
  VertexRecord* world = VertexNewFromEx(point);
  if (!world) return Refuse(graphic, beep);
  WorkPlaneToWorld(drawing, point, world, nullptr);
  GraphicRecord* hit = nullptr;
  const double d = GraphicGetDistanceEx2(root, world, nullptr, out, scratch, &hit, GetPickAperture(drawing),
                                         kSegmentPickFlags, 0, 1);
  if (d < 0 || !hit || !KindAccepted(drawing, hit)) {
    VertexDispose(&world);
    return Refuse(graphic, beep);
  }
  const bool arc_piece = GraphicGetKind(scratch) == GRAPHIC_KIND_ARC;
  // A straight piece needs two different vertices, since the modify tools lay a line through them
  // and a piece of no length has no direction. An arc piece is exempt. The tests that follow are
  // chained with ||, so once one refuses, the later ones are not evaluated.
  bool refused = !arc_piece && (GraphicVertexCount(scratch, 0, 0xFFFF) < 2 ||
                                VertexEqual(GraphicVertexAt(scratch, 0), GraphicVertexAt(scratch, 1)));
  // A segment of a group's member names the member, not the group.
  refused = refused || (GraphicGetRegenMethod(hit) == 0 && GraphicGetID(hit) != GraphicGetID(scratch));
  refused = refused || (GraphicGetKind(hit) != GRAPHIC_KIND_ARC &&
                        ((prGraphicGetFlags(hit) & GRAPHIC_KIND_FLAG) || !GraphicIsChangable(hit)));
  GraphicRecord* parent = GraphicGetParent(hit);
  // The parent must be the root itself, which keeps out members of groups. The null test comes
  // first because the flags are read from the parent.
  refused = refused || !parent || !(prGraphicGetFlags(parent) & GRAPHIC_ROOT);
  refused = refused || GraphicVertexCount(hit, 0, 0xFFFF) < 2;
  if (!refused && GraphicGetID(scratch) != GraphicGetID(hit)) {
    // The piece came from a generated child: the graphic's own path instead.
    GraphicRecord* again = nullptr;
    // A graphic without a regen method was refused above when the ids differ, so this second
    // search is for double lines, fills and curves. It looks at the hit alone with a practically
    // unlimited aperture, because the own path may lie farther from the pointer than the outline
    // that was hit. It overwrites `out` and `scratch`.
    const double own = GraphicGetDistanceEx2(hit, world, nullptr, out, scratch, &again, 1e38, kOwnPathFlags, 0, 1);
    refused = own < 0 || again != hit;
  }
  VertexDispose(&world);
  if (refused) return Refuse(graphic, beep);
  // Done last, on success alone: after a refusal `out` and `scratch` may hold world coordinates
  // and must not be used.
  ToWorkPlane(drawing, out, scratch);
  *graphic = hit;
  return 1;
}

// Walks the polyline as pairs a, b and solves each pair against the line. The line's parameter s
// is ignored, which makes the line infinite, while t must lie within the segment.
int32_t LineCrossPolyline(GraphicRecord* line, GraphicRecord* polyline, IntersectionCallback callback, void* data,
                          int32_t all_segments) {
  VertexRecord* l1 = GraphicVertexAt(line, 0);
  VertexRecord* l2 = GraphicVertexAt(line, 1);
  if (!l1 || !l2 || !polyline || !callback) return 0;
  if (!all_segments && !(VertexGetFlags(l2) & VERTEX_PEN_DOWN)) return 0;
  int32_t count = 0;
  uintptr_t it = 0;
  VertexRecord* a = GraphicVertexFirst(polyline, &it, 0, 0xFFFF);
  for (VertexRecord* b = a ? GraphicVertexNext(polyline, &it, 0, 0xFFFF) : nullptr; b;
       a = b, b = GraphicVertexNext(polyline, &it, 0, 0xFFFF)) {
    // The continue still runs the loop's step, so a pen-up vertex becomes the start of the next
    // segment.
    if (!all_segments && !(VertexGetFlags(b) & VERTEX_PEN_DOWN)) continue;
    // Parallel segments that share no end point leave both parameters
    // unwritten: the preset keeps them out of the segment.
    double s = -1, t = -1;
    SegmentsIntersection(l1, l2, a, b, &s, &t, nullptr);
    // The small tolerance lets a crossing at a vertex count although rounding puts t just outside
    // 0 to 1. Written as a negated test, it also drops a t that is not a number.
    if (!(t > -1e-14 && t < 1.00000000000001)) continue;
    const double ax = VertexGetX(a), ay = VertexGetY(a);
    // With a at (2, 0), b at (6, 4) and t = 0.25 the crossing is (3, 1).
    if (!HandOn(ax + t * (VertexGetX(b) - ax), ay + t * (VertexGetY(b) - ay), callback, data, &count)) break;
  }
  return count;
}

int32_t LineCrossArc(GraphicRecord* line, GraphicRecord* arc, IntersectionCallback callback, void* data, int32_t) {
  VertexRecord* l1 = GraphicVertexAt(line, 0);
  VertexRecord* l2 = GraphicVertexAt(line, 1);
  if (!l1 || !l2 || !arc || !callback) return 0;
  const double x1 = VertexGetX(l1), y1 = VertexGetY(l1), x2 = VertexGetX(l2), y2 = VertexGetY(l2);
  double first[2] = {}, second[2] = {};
  // Bit 1 of the mask tells that `first` holds a crossing, bit 2 that `second` does.
  const int32_t mask = lineXarc(&x1, &y1, &x2, &y2, arc, first, second);
  int32_t count = 0;
  // The order matters to a callback that stops early, and to KeepNearestIntersection, where the
  // crossing handed over first wins a tie.
  for (const double* p : {(mask & 2) ? second : nullptr, (mask & 1) ? first : nullptr})
    if (p && !HandOn(p[0], p[1], callback, data, &count)) break;
  return count;
}

// Returns 1 in each case, so the walk goes on to the last crossing and the nearest is known only
// after it. Squared distances are enough to compare: from a reference at the origin (3, 4, 0)
// gives 25, and a later (0, 5, 0) with 25 as well does not replace it.
int32_t KeepNearestIntersection(VertexRecord* intersection, void* data) {
  auto* keep = static_cast<NearestIntersection*>(data);
  if (!keep || !intersection || !keep->reference) return 1;
  const double dx = VertexGetX(intersection) - VertexGetX(keep->reference);
  const double dy = VertexGetY(intersection) - VertexGetY(keep->reference);
  const double dz = VertexGetZ(intersection) - VertexGetZ(keep->reference);
  const double d2 = dx * dx + dy * dy + dz * dz;
  // A null `nearest` marks that nothing is kept yet; distance2 starts at 0 and could not be
  // beaten. If the copy fails, the pointer stays null and the next crossing is tried as the first.
  if (!keep->nearest) {
    keep->nearest = VertexNewFromEx(intersection);
    keep->distance2 = d2;
  } else if (d2 < keep->distance2) {
    VertexSetFrom(keep->nearest, intersection, 0, 0, 0);
    keep->distance2 = d2;
  }
  return 1;
}

// The sign tells on which side of the direction b to c the point a lies: negative to the left,
// positive to the right, 0 on the line. For a (0, 1), b (0, 0), c (1, 0) it is -1.
double Cross2D(const VertexRecord* a, const VertexRecord* b, const VertexRecord* c) {
  return (VertexGetX(a) - VertexGetX(b)) * (VertexGetY(c) - VertexGetY(b)) -
         (VertexGetY(a) - VertexGetY(b)) * (VertexGetX(c) - VertexGetX(b));
}

}  // namespace qv::tools

namespace qv::tools {

int32_t PickArcAt(DrawingRecord* drawing, VertexRecord* point, VertexRecord* out, GraphicRecord** arc, int32_t beep) {
  constexpr uint32_t kArcPickFlags = 2050;
  if (arc) *arc = nullptr;
  GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr;
  if (!root || !point || !out || !arc) return Refuse(arc, beep);
  VertexRecord* world = VertexNewFromEx(point);
  GraphicRecord* scratch = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* hit = nullptr;
  // Stays negative when a vertex or the scratch graphic could not be made, so that case runs
  // through the same refusal and cleanup below.
  double d = -1;
  if (world && scratch) {
    WorkPlaneToWorld(drawing, point, world, nullptr);
    d = GraphicGetDistanceEx2(root, world, nullptr, out, scratch, &hit, GetPickAperture(drawing), kArcPickFlags, 0, 1);
  }
  // The order of the tests guards the pointers: with no search made d is negative, and neither
  // `hit` nor `scratch` is read. Differing ids mean that the piece found belongs to a member of
  // the hit.
  bool refused = d < 0 || !hit || GraphicGetID(hit) != GraphicGetID(scratch) || !GraphicIsChangable(hit) ||
                 GraphicGetKind(hit) != GRAPHIC_KIND_ARC || GraphicVertexCount(hit, 0, 0xFFFF) <= 3;
  GraphicRecord* parent = hit ? GraphicGetParent(hit) : nullptr;
  refused = refused || !parent || !(prGraphicGetFlags(parent) & GRAPHIC_ROOT);
  if (scratch) GraphicDispose(&scratch);
  VertexDispose(&world);
  if (refused) return Refuse(arc, beep);
  // Converted on success alone; after a refusal `out` may still hold world coordinates.
  WorldToWorkPlane(drawing, out, out, nullptr);
  *arc = hit;
  return 1;
}

}  // namespace qv::tools

namespace qv::tools {

// The pointers are the graphic's own vertices, so a change through them changes the graphic, and a
// pointer is dead once its vertex is deleted.
std::vector<VertexRecord*> VerticesOf(GraphicRecord* g) {
  std::vector<VertexRecord*> out;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
    out.push_back(v);
  return out;
}

double Distance3(const VertexRecord* a, const VertexRecord* b) {
  const double dx = VertexGetX(b) - VertexGetX(a), dy = VertexGetY(b) - VertexGetY(a),
               dz = VertexGetZ(b) - VertexGetZ(a);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace qv::tools
