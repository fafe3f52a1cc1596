// The Shrink / Extend Line tool's steps and its answers to the host, the
// extension of plain lines and polylines, and of double lines with their
// walls, end cut line and the opening of the boundary ("Cleanup").
#include "shrink_extend.h"

#include <cmath>
#include <utility>
#include <vector>

#include "dline_walls.h"
#include "frame.h"
#include "modify_pick.h"
#include "replace_graphic.h"
#include "utilities.h"
#include "win/ui.h"
#include "win/window.h"

namespace qv::tools {

namespace {

constexpr uint32_t kBoundaryPickFlags = 2763;
constexpr int32_t kTitle = 1;
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kCannotExtend = "Cannot extend to this entity.";
constexpr const char* kCurveKind = "QVW30CURVE";

void ToWorld(DrawingRecord* drawing, VertexRecord* v) { WorkPlaneToWorld(drawing, v, v, nullptr); }

// A two-vertex scratch line through a and b (the second pen-down).
GraphicRecord* ScratchLine(const double a[2], const double b[2]) {
  GraphicRecord* g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(a[0], a[1], 0);
  if (!g || !v) {
    if (g) GraphicDispose(&g);
    VertexDispose(&v);
    return nullptr;
  }
  GraphicVertexAdd(g, v);
  VertexSet(v, b[0], b[1], 0);
  // Needed by LineCrossPolyline, which gives no crossing for a pen-up second vertex when called
  // without `all_segments`, as Crossing does.
  prVertexSetFlags(v, VertexGetFlags(v) | VERTEX_PEN_DOWN);
  GraphicVertexAdd(g, v);
  VertexDispose(&v);
  return g;
}

// The index of the first segment of the polyline on which the point lies
// (its perpendicular foot within the segment and equal to it); -1 when none.
int32_t SegmentHolding(const std::vector<VertexRecord*>& v, const VertexRecord* p) {
  // Projects the point on each segment in turn. The walk stops at the first match, so a point at a
  // joint belongs to the earlier segment.
  VertexRecord* foot = VertexNewEx(0, 0, 0);
  int32_t found = -1;
  for (size_t i = 0; foot && i + 1 < v.size() && found < 0; ++i) {
    const double ax = VertexGetX(v[i]), ay = VertexGetY(v[i]);
    const double dx = VertexGetX(v[i + 1]) - ax, dy = VertexGetY(v[i + 1]) - ay;
    const double len2 = dx * dx + dy * dy;
    // A segment of no length would divide by zero below.
    if (!(len2 > 0)) continue;
    // For a segment from (0, 0) to (4, 0) and the point (1, 0), t is 4 / 16 = 0.25 and the foot
    // (1, 0) matches. The point (1, 3) has the same foot but differs from it.
    const double t = ((VertexGetX(p) - ax) * dx + (VertexGetY(p) - ay) * dy) / len2;
    if (t < 0 || t > 1) continue;
    // The foot takes the point's own z, so the comparison rests on x and y.
    VertexSet(foot, ax + t * dx, ay + t * dy, VertexGetZ(p));
    if (VertexEqual(foot, p)) found = static_cast<int32_t>(i);
  }
  VertexDispose(&foot);
  return found;
}

int Sign(double d) { return d > 0 ? 1 : d < 0 ? -1 : 0; }

}  // namespace

CShrinkExtendDragger::~CShrinkExtendDragger() {
  if (segment_) GraphicDispose(&segment_);
}

// segment_ belongs to the tool and is disposed; picked_ belongs to the drawing and is just let go.
// end_choice_ is 1 for the line's start, 0 for its end and -1 for none.
void CShrinkExtendDragger::Forget() {
  if (segment_) GraphicDispose(&segment_);
  picked_ = nullptr;
  end_choice_ = -1;
}

int32_t CShrinkExtendDragger::reset(DrawingRecord* drawing) {
  const int32_t r = CDragger::reset(drawing);
  // With bit 0x4000 set the base class's answer goes back as it is and the pick is left alone.
  if ((r & 0xC000) == 0xC000 || (r & 0x4000)) return r;
  Forget();
  return 1;
}

int32_t CShrinkExtendDragger::OnLocalMenuCommand(int32_t first, void*) {
  if (first == 0) {
    // Read when a double line is extended: it goes into the end cut line and decides whether the
    // boundary is opened.
    cleanup_ = !cleanup_;
  } else {
    MessageBeep(MB_ICONASTERISK);
  }
  return 64;
}

void CShrinkExtendDragger::draw() {
  if (step_ == 1 && viewport_) marker_.UpdateInViewport(viewport_);
}

void CShrinkExtendDragger::paint() {
  CDragger::paint();
  draw();
}

void CShrinkExtendDragger::erase() {
  // Tests the step, so it has to be called before step_ goes back to 0, or the marker would stay
  // on the screen.
  if (step_ == 1) marker_.Hide(1);
}

int32_t CShrinkExtendDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!drawing_ || !point) return 1;
  const int32_t r = step_ == 0 ? PickLine(point) : PickBoundary(point);
  return EngineOutOfMemory() ? 0xC000 : r;
}

// First click: picks the segment to move and decides which free end of the line it holds. Each
// failure forgets the pick and leaves the tool at step 0.
int32_t CShrinkExtendDragger::PickLine(VertexRecord* point) {
  Forget();
  segment_ = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* near = VertexNewEx(VertexGetX(point), VertexGetY(point), VertexGetZ(point));
  GraphicRecord* hit = nullptr;
  if (!segment_ || !near || !PickSegment(drawing_, point, near, &hit, segment_, 1) ||
      GraphicGetKind(segment_) == GRAPHIC_KIND_ARC) {
    VertexDispose(&near);
    Forget();
    return 1;
  }
  // The tool works on the graphics' own (world) coordinates.
  ToWorld(drawing_, near);
  // PickSegment hands back work-plane coordinates; without this step the comparisons with the
  // graphic's vertices below would fail in a moved or turned work plane.
  for (VertexRecord* v : VerticesOf(segment_)) ToWorld(drawing_, v);
  if (GraphicGetKind(hit) != GRAPHIC_KIND_VERTEX || (prGraphicGetFlags(hit) & GRAPHIC_KIND_FLAG) ||
      GraphicGetClosed(hit)) {
    VertexDispose(&near);
    Forget();
    ShowToolMessage(kCannotExtend, MB_OK | MB_ICONEXCLAMATION, 0);
    return 1;
  }
  const std::vector<VertexRecord*> v = VerticesOf(hit);
  VertexRecord* s = GraphicVertexAt(segment_, 0);
  VertexRecord* e = GraphicVertexAt(segment_, 1);
  prVertexSetFlags(e, VertexGetFlags(e) | VERTEX_PEN_DOWN);
  const size_t n = v.size();
  // The segment must be the first or the last one, and the click must be nearer to its free end.
  // On (0, 0), (5, 0), (5, 5) a click at (1, 0) picks the start, while one at (4, 0) is nearer to
  // the inner vertex and is refused. A line of two vertices is both first and last, and the nearer
  // end decides.
  const bool first = n >= 2 && VertexEqual(s, v[0]) && VertexEqual(e, v[1]);
  const bool last = n >= 2 && VertexEqual(s, v[n - 2]) && VertexEqual(e, v[n - 1]);
  const bool near_start = Distance3(near, s) < Distance3(near, e);
  VertexDispose(&near);
  if (first && near_start) {
    end_choice_ = 1;
  } else if (last && !near_start) {
    end_choice_ = 0;
  } else {
    MessageBeep(MB_ICONEXCLAMATION);
    Forget();
    return 1;
  }
  picked_ = hit;
  VertexRecord* end = end_choice_ == 1 ? s : e;
  // The marker wants work-plane coordinates, so a copy is converted and segment_ keeps its world
  // coordinates.
  VertexRecord* shown = VertexNewFromEx(end);
  if (shown) {
    WorldToWorkPlane(drawing_, shown, shown, nullptr);
    marker_.SetPosition(VertexGetX(shown), VertexGetY(shown));
    VertexDispose(&shown);
  }
  // Set before draw, which shows the marker at step 1 only.
  step_ = 1;
  draw();
  return 1;
}

// Lays an infinite line through a and b, so a crossing beyond either end or between them counts,
// which serves extending and shrinking alike. Of several the one nearest `reference` is returned,
// and the caller disposes it; null when there is none.
VertexRecord* CShrinkExtendDragger::Crossing(const double a[2], const double b[2], GraphicRecord* piece,
                                             const VertexRecord* reference) {
  GraphicRecord* line = ScratchLine(a, b);
  if (!line) return nullptr;
  NearestIntersection keep(reference);
  if (GraphicGetKind(piece) == GRAPHIC_KIND_ARC) {
    LineCrossArc(line, piece, KeepNearestIntersection, &keep, 0);
  } else {
    LineCrossPolyline(line, piece, KeepNearestIntersection, &keep, 0);
  }
  GraphicDispose(&line);
  VertexRecord* out = keep.nearest;
  // Cleared so that the destructor of `keep` does not dispose the vertex being returned.
  keep.nearest = nullptr;
  return out;
}

// Second click: finds the boundary, meets it with the line of the picked segment and extends. A
// refused click returns before step_ is changed, so the user can pick another boundary.
int32_t CShrinkExtendDragger::PickBoundary(VertexRecord* point) {
  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  VertexRecord* click = VertexNewFromEx(point);
  VertexRecord* out = VertexNewEx(0, 0, 0);
  GraphicRecord* piece = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  // The one way out after the scratch objects are made, so that each return disposes all three.
  auto done = [&](int32_t result) {
    if (piece) GraphicDispose(&piece);
    VertexDispose(&out);
    VertexDispose(&click);
    return result;
  };
  if (!root || !click || !out || !piece) return done(1);
  ToWorld(drawing_, click);
  GraphicRecord* hit = nullptr;
  double d = GraphicGetDistanceEx2(root, click, nullptr, out, piece, &hit, GetPickAperture(drawing_),
                                   kBoundaryPickFlags, 0, 1);
  if (d < 0 || !hit) {
    MessageBeep(MB_ICONEXCLAMATION);
    return done(1);
  }
  const bool dline = IsDoubleLine(picked_);
  if (hit == picked_ && dline) {
    GraphicRecord* again = nullptr;
    // A double line may be extended to another segment of its own. The search is repeated on its
    // own path, since the first may have found a wall, and the segment being moved is refused in
    // either direction.
    d = GraphicGetDistanceEx2(picked_, click, nullptr, out, piece, &again, 1e38, kOwnPathFlags, 0, 1);
    VertexRecord* a = GraphicVertexAt(piece, 0);
    VertexRecord* b = GraphicVertexAt(piece, 1);
    VertexRecord* s = GraphicVertexAt(segment_, 0);
    VertexRecord* e = GraphicVertexAt(segment_, 1);
    const bool same = a && b && ((VertexEqual(a, s) && VertexEqual(b, e)) || (VertexEqual(a, e) && VertexEqual(b, s)));
    if (d < 0 || again != picked_ || same) {
      MessageBeep(MB_ICONEXCLAMATION);
      return done(1);
    }
  }
  const int32_t kind = GraphicGetKind(piece);
  if ((kind != GRAPHIC_KIND_VERTEX && kind != GRAPHIC_KIND_ARC) || GraphicGetRegenMethod(piece) != 0 ||
      (prGraphicGetFlags(picked_) & GRAPHIC_KIND_FLAG)) {
    ShowToolMessage(kCannotExtend, MB_OK | MB_ICONEXCLAMATION, 0);
    return done(1);
  }
  // A double line or curve is met along its generated outline.
  GraphicRecord* geometry = piece;
  // An arc is met along the arc itself, not the pick's flattened piece.
  if (GraphicGetKind(hit) == GRAPHIC_KIND_ARC && GraphicGetRegenMethod(hit) == 0) geometry = hit;
  const bool curve = HasRegenMethodNamed(drawing_, hit, kCurveKind);
  if (IsDoubleLine(hit) || curve) {
    uintptr_t it = 0;
    // When there is no generated outline, the picked piece stays the geometry to meet.
    if (GraphicRecord* outline = GraphicFirst(hit, &it, 0, GRAPHIC_GENERATED)) geometry = outline;
  }
  VertexRecord* s = GraphicVertexAt(segment_, 0);
  VertexRecord* e = GraphicVertexAt(segment_, 1);
  const double a[2] = {VertexGetX(s), VertexGetY(s)}, b[2] = {VertexGetX(e), VertexGetY(e)};
  // The click is the reference, so on a boundary that is crossed several times the user chooses by
  // where he clicks.
  VertexRecord* x = Crossing(a, b, geometry, click);
  if (!x) {
    MessageBeep(MB_ICONEXCLAMATION);
    return done(1);
  }
  if (dline) {
    // A curve is passed as a null boundary: the line is taken up to its outline, but the curve is
    // not opened.
    ExtendDoubleLine(x, curve ? nullptr : hit, geometry, click);
  } else {
    ExtendLine(x);
  }
  VertexDispose(&x);
  // Has to come before step_ is reset, because erase does nothing at another step.
  erase();
  step_ = 0;
  Forget();
  return done(1);
}

// Builds a new line with the end moved to x and puts it in the place of the old one.
int32_t CShrinkExtendDragger::ExtendLine(VertexRecord* x) {
  VertexRecord* s = GraphicVertexAt(segment_, 0);
  VertexRecord* e = GraphicVertexAt(segment_, 1);
  VertexRecord* moving = end_choice_ == 1 ? s : e;
  VertexRecord* fixed = end_choice_ == 1 ? e : s;
  if (VertexEqual(x, moving)) return 0;
  // Moving the end onto the segment's other end would leave a segment of no length.
  if (VertexEqual(x, fixed)) {
    MessageBeep(0);
    return 0;
  }
  GraphicRecord* line = GraphicCopyEx(picked_, nullptr, 0, GRAPHIC_COPY_KEEP_ID);
  if (!line) {
    MODLXSetResult(1);
    return 0;
  }
  std::vector<VertexRecord*> v = VerticesOf(picked_);
  VertexRecord* moved = VertexNewFromEx(end_choice_ == 1 ? v.front() : v.back());
  if (!moved) {
    GraphicDispose(&line);
    MODLXSetResult(1);
    return 0;
  }
  VertexSet(moved, VertexGetX(x), VertexGetY(x), VertexGetZ(x));
  // The vertices are added in their old order with the moved one in its place: moving the start of
  // (0, 0), (5, 0), (5, 5) to (-2, 0) gives (-2, 0), (5, 0), (5, 5).
  if (end_choice_ == 1) {
    GraphicVertexAdd(line, moved);
    for (size_t i = 1; i < v.size(); ++i) GraphicVertexAdd(line, v[i]);
  } else {
    for (size_t i = 0; i + 1 < v.size(); ++i) GraphicVertexAdd(line, v[i]);
    GraphicVertexAdd(line, moved);
  }
  VertexDispose(&moved);
  // Opened after the last allocation that can fail, so a failure leaves no empty undo record.
  StartTitledRecord(drawing_, kTitle);
  {
    UndoRecordScope record(drawing_);
    PutInPlaceOf(drawing_, viewport_, picked_, line);
    GraphicSetID(line, GraphicGetID(picked_));
    RecordReplaced(drawing_, viewport_, picked_, line, true);
    RelinkWhenSameCount(drawing_, picked_, line);
  }
  return 1;
}

// Changes a full copy of the double line and leaves picked_ as it was, because the undo record and
// the relinking still need the old one. `boundary` may be null when nothing is to be opened.
int32_t CShrinkExtendDragger::ExtendDoubleLine(VertexRecord* x, GraphicRecord* boundary, GraphicRecord* piece,
                                               const VertexRecord* click) {
  VertexRecord* s = GraphicVertexAt(segment_, 0);
  VertexRecord* e = GraphicVertexAt(segment_, 1);
  VertexRecord* moving = end_choice_ == 1 ? s : e;
  VertexRecord* fixed = end_choice_ == 1 ? e : s;
  StartTitledRecord(drawing_, kTitle);
  UndoRecordScope record(drawing_);
  GraphicRecord* copy = ReplaceByFullCopy(drawing_, viewport_, picked_);
  if (!copy) return 0;
  double half = 0;
  uint16_t alignment = 0;
  ReadDoubleLineShape(picked_, &half, &alignment);

  // Beyond the fixed end the segment turns round: its walls swap sides.
  double to_moving = Distance3(x, moving), to_fixed = Distance3(x, fixed) + Distance3(s, e);
  // The two lengths agree just when x lies beyond the fixed end. With the moving end at 0 and the
  // fixed one at 10, x = 15 gives 15 and 5 + 10; x = 4 gives 4 and 6 + 10, so the segment keeps
  // its direction.
  const bool reversed = DoubleVsDouble(&to_moving, &to_fixed) == 0;
  const std::vector<VertexRecord*> cv = VerticesOf(copy);
  VertexRecord* end_vertex = end_choice_ == 1 ? cv.front() : cv.back();
  VertexSet(end_vertex, VertexGetX(x), VertexGetY(x), VertexGetZ(end_vertex));

  // These are the old ends. The walls are met as infinite lines, so their position and direction
  // suffice, and their old ends are needed below to measure how far a wall moved.
  double p[2] = {VertexGetX(s), VertexGetY(s)}, q[2] = {VertexGetX(e), VertexGetY(e)};
  // Index of the moving end within p, q.
  int32_t m = end_choice_ == 1 ? 0 : 1;
  if (reversed) {
    std::swap(p, q);
    m = 1 - m;
  }
  SegmentWalls walls{};
  VertexRecord* w1 = nullptr;
  VertexRecord* w2 = nullptr;
  bool both = false;
  // Normally this is the fixed end, because the moving end may lie past the boundary when the line
  // is shrunk. When reversed, the old moving end lies behind the fixed one, seen from the
  // boundary, and serves as well.
  const int32_t away = reversed ? m : 1 - m;  // the wall points away from the boundary
  // Without walls the axis alone is moved: w1 and w2 stay null, so no end cut line is set and no
  // boundary opened.
  if (DoubleLineWalls(half, alignment, p, q, WallDegeneracy::kEachAxis, &walls)) {
    w1 = Crossing(walls.left[0], walls.left[1], piece, click);
    w2 = Crossing(walls.right[0], walls.right[1], piece, click);
    // Noted before a missing crossing is made up below, as the boundary may be opened only where
    // both walls really met it.
    both = w1 && w2;
    // A wall that misses moves as far as the one that met.
    const double* end1 = walls.left[m];
    const double* end2 = walls.right[m];
    if (w1 && !w2) {
      // If the first wall's end went from (0, 1) to (3, 1), the second wall's end at (0, -1) goes
      // to (3, -1).
      w2 = VertexNewEx(end2[0] + VertexGetX(w1) - end1[0], end2[1] + VertexGetY(w1) - end1[1], 0);
    } else if (w2 && !w1) {
      w1 = VertexNewEx(end1[0] + VertexGetX(w2) - end2[0], end1[1] + VertexGetY(w2) - end2[1], 0);
    }
    if (w1 && w2) SetEndCutLine(copy, end_choice_ == 0, w1, w2, cleanup_);
  }
  RecordReplaced(drawing_, viewport_, picked_, copy, true);
  RelinkWhenSameCount(drawing_, picked_, copy);
  // Done while `record` is still in scope, so that the line and its boundary belong to the same
  // undo record.
  if (both && cleanup_ && boundary)
    OpenBoundary(boundary, copy, w1, w2, walls.left[away], walls.right[away]);
  VertexDispose(&w1);
  VertexDispose(&w2);
  return 1;
}

// Takes out the part of the boundary between the wall crossings p1 and p2. A double line gets a
// gap, a polyline a pen-up stretch or a cut at both ends, an arc a smaller sweep or a second arc.
// fixed1 and fixed2 are points on the walls away from the boundary and tell from which side the
// line comes.
void CShrinkExtendDragger::OpenBoundary(GraphicRecord* boundary, GraphicRecord* dline_copy, const VertexRecord* p1,
                                        const VertexRecord* p2, const double fixed1[2], const double fixed2[2]) {
  // Only what may be changed is opened; the line is extended either way.
  if (boundary != picked_ && (!GraphicIsChangable(boundary) || (prGraphicGetFlags(boundary) & GRAPHIC_UNLIMITED))) return;
  const bool dline = IsDoubleLine(boundary);
  const int32_t kind = GraphicGetKind(boundary);
  if (!dline && (GraphicGetRegenMethod(boundary) != 0 || (kind != GRAPHIC_KIND_VERTEX && kind != GRAPHIC_KIND_ARC)))
    return;
  // When the line meets itself, picked_ has already been replaced, so the opening goes into that
  // copy instead of a second one.
  GraphicRecord* target = boundary == picked_ ? dline_copy : nullptr;
  // Called after a branch's own tests have passed, so a boundary that cannot be opened is neither
  // copied nor recorded.
  auto replace = [&]() {
    if (target) return target;
    target = ReplaceByFullCopy(drawing_, viewport_, boundary);
    if (target) RecordReplaced(drawing_, nullptr, boundary, target, true);
    return target;
  };
  if (dline) {
    if (!replace()) return;
    const double dx = VertexGetX(p2) - VertexGetX(p1), dy = VertexGetY(p2) - VertexGetY(p1);
    // A vector square to p1-p2 and 1e-5 of its length: for p1 (0, 0) and p2 (0, 2) it is (2e-5,
    // 0).
    const double ex = 1e-5 * dy, ey = -1e-5 * dx;
    GraphicRecord* gap = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    if (!gap || !v) {
      if (gap) GraphicDispose(&gap);
      VertexDispose(&v);
      MODLXSetResult(1);
      return;
    }
    // Runs round a very thin rectangle, along p1-p2 on one side and back on the other, and ends at
    // its first corner.
    const VertexRecord* corner[5] = {p1, p2, p2, p1, p1};
    const double side[5] = {1, 1, -1, -1, 1};
    for (int i = 0; i < 5; ++i) {
      VertexSet(v, VertexGetX(corner[i]) + side[i] * ex, VertexGetY(corner[i]) + side[i] * ey, VertexGetZ(corner[i]));
      GraphicVertexAdd(gap, v);
    }
    VertexDispose(&v);
    GraphicSetClosed(gap, 1);
    DoubleLineSetGap(target, gap);
    GraphicRegen(target);
    if (viewport_) GraphicDrawEx2(target, nullptr, viewport_, 1, 0);
    return;
  }
  if (kind == GRAPHIC_KIND_VERTEX) {
    const std::vector<VertexRecord*> v = VerticesOf(boundary);
    const int32_t i1 = SegmentHolding(v, p1), i2 = SegmentHolding(v, p2);
    // A point off the boundary's segments leaves it untouched.
    if (i1 < 0 || i2 < 0) return;
    VertexRecord* f1 = VertexNewEx(fixed1[0], fixed1[1], 0);
    VertexRecord* f2 = VertexNewEx(fixed2[0], fixed2[1], 0);
    const int s1 = f1 ? Sign(Cross2D(f1, v[i1], v[i1 + 1])) : 0;
    const int s2 = f2 ? Sign(Cross2D(f2, v[i2], v[i2 + 1])) : 0;
    VertexDispose(&f1);
    VertexDispose(&f2);
    // Both walls must come from the same side, and neither may start on the boundary's line;
    // otherwise inside and outside cannot be told apart.
    if (s1 != s2 || s1 == 0) return;
    if (!replace()) return;
    std::vector<VertexRecord*> t = VerticesOf(target);
    // The side and the order of the points along the boundary decide which part goes. Two points
    // on one segment always satisfy one of these conditions, so they give a gap.
    if ((s1 > 0 && i1 <= i2) || (s1 < 0 && i2 <= i1)) {
      // A gap from the first point met along the boundary to the other.
      const VertexRecord* from = s1 > 0 ? p1 : p2;
      const VertexRecord* to = s1 > 0 ? p2 : p1;
      const int32_t a = s1 > 0 ? i1 : i2, b = s1 > 0 ? i2 : i1;
      // With a = 1 and b = 3 the vertices 2 and 3 go, then `from` and `to` are put in after vertex
      // 1. Vertex a has to stay, as it is the anchor of the insertion.
      for (int32_t k = b; k > a; --k) GraphicVertexDelete(target, t[k]);
      VertexRecord* in = GraphicVertexInsert(target, t[a], from);
      if (in) prVertexSetFlags(in, VertexGetFlags(in) | VERTEX_PEN_DOWN);
      VertexRecord* out = in ? GraphicVertexInsert(target, in, to) : nullptr;
      // Pen-up here makes the gap: the boundary is drawn to `from`, jumps to `to` and goes on to
      // the next old vertex.
      if (out) prVertexSetFlags(out, VertexGetFlags(out) & ~static_cast<uint32_t>(VERTEX_PEN_DOWN));
    } else {
      // The boundary cut down to the run between the points.
      const bool first_low = i1 < i2;
      const VertexRecord* low = first_low ? p1 : p2;
      const VertexRecord* high = first_low ? p2 : p1;
      const int32_t lo = first_low ? i1 : i2, hi = first_low ? i2 : i1;
      // With lo = 1, hi = 3 and six vertices, vertex 5 is deleted, 4 moves to `high`, 1 moves to
      // `low` and 0 is deleted, which leaves low, 2, 3, high. Counting down keeps the unsigned
      // index from passing below 0.
      for (size_t k = t.size(); k-- > static_cast<size_t>(hi) + 2;) GraphicVertexDelete(target, t[k]);
      VertexSet(t[hi + 1], VertexGetX(high), VertexGetY(high), VertexGetZ(t[hi + 1]));
      VertexSet(t[lo], VertexGetX(low), VertexGetY(low), VertexGetZ(t[lo]));
      for (int32_t k = lo - 1; k >= 0; --k) GraphicVertexDelete(target, t[k]);
      // The new first vertex has no segment before it, so its pen-down flag is taken off.
      if (VertexRecord* head = GraphicVertexAt(target, 0))
        prVertexSetFlags(head, VertexGetFlags(head) & ~static_cast<uint32_t>(VERTEX_PEN_DOWN));
    }
    GraphicSetDirty(target, 1);
    GraphicSetExtentsDirty(target, 1);
    if (viewport_) GraphicDrawEx2(target, nullptr, viewport_, 1, 0);
    return;
  }
  // An arc boundary.
  VertexRecord* centre = ArcGetCenter(boundary);
  if (!centre) return;
  const double cx = VertexGetX(centre), cy = VertexGetY(centre), cz = VertexGetZ(centre);
  const double rotation = ArcGetRotation(boundary);
  double start = ArcGetStart(boundary), end = ArcGetEnd(boundary);
  if (ArcIsFlipped(boundary)) std::swap(start, end);
  // Puts the end after the start on one rising scale: start 3pi/2 and end pi/2 become 3pi/2 and
  // 5pi/2.
  if (!(end > start)) end += 2 * kPi;
  auto polar = [&](const VertexRecord* v) {
    // Brings the angle onto the same scale by adding turns until it is not below the start. With
    // start 3pi/2 a point at 0 becomes 2pi and so falls within the arc.
    double a = std::atan2(VertexGetY(v) - cy, VertexGetX(v) - cx) - rotation;
    while (a < start) a += 2 * kPi;
    return a;
  };
  double a1 = polar(p1), a2 = polar(p2);
  if (a1 > a2) std::swap(a1, a2);
  // a2 is the larger one, so this test covers both points; one off the arc's sweep leaves the
  // boundary as it is.
  if (a2 >= end) return;
  const double major = ArcGetMajor(boundary), minor = ArcGetMinor(boundary);
  const bool complete = ArcIsComplete(boundary) != 0;
  if (!replace()) return;
  // Points half a turn or more apart enclose the opening on the other side, across the start, so
  // a1 to a2 is kept. Otherwise a full circle keeps the long way round: pi/6 and pi/3 leave pi/3
  // round to pi/6, whereas pi/6 and 11pi/6 leave the part between them.
  if (a2 - a1 >= kPi || complete) {
    GraphicSetClosed(target, 0);
    if (a2 - a1 >= kPi) {
      ArcSetXYRRSERot(target, cx, cy, cz, major, minor, a1, a2, rotation);
    } else {
      ArcSetXYRRSERot(target, cx, cy, cz, major, minor, a2, a1, rotation);
    }
  } else if (DoubleVsDouble(&a1, &start) == 0) {
    // The opening begins at the arc's start, so just the part behind it remains.
    ArcSetXYRRSERot(target, cx, cy, cz, major, minor, a2, end, rotation);
  } else {
    // The opening lies inside the arc: 0 to pi opened from pi/4 to pi/2 leaves 0 to pi/4 here and
    // pi/2 to pi in a second arc. When a2 is the arc's end no second one is needed.
    ArcSetXYRRSERot(target, cx, cy, cz, major, minor, start, a1, rotation);
    if (DoubleVsDouble(&a2, &end) != 0) {
      GraphicRecord* second = GraphicCopyEx(target, nullptr, 0, 5);
      if (second) {
        GraphicInsert(DrawingGetRootGraphic(drawing_), target, second);
        ArcSetXYRRSERot(second, cx, cy, cz, major, minor, a2, end, rotation);
        // The second arc replaces nothing, so it is recorded by itself, once its angles are set.
        UndoEngineAddGraphic(drawing_, second);
        if (viewport_) GraphicDrawEx2(second, nullptr, viewport_, 1, 0);
      } else {
        MODLXSetResult(1);
      }
    }
  }
  GraphicSetDirty(target, 1);
  GraphicSetExtentsDirty(target, 1);
  if (viewport_) GraphicDrawEx2(target, nullptr, viewport_, 1, 0);
}

}  // namespace qv::tools
