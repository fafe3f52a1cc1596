// Node editing of a curve: the control points offered to the node-edit
// tool, moving one (with the Bezier handles that go with it) and the
// tool's requests (delete, insert, split, copy, close, the handle frame).
#include <cmath>
#include <vector>

#include "curve.h"

namespace qv::splinegen {
namespace {

struct Pt {
  double x = 0, y = 0, z = 0;
};
// Positions here carry z as well, but Distance ignores it: all lengths and directions in this file
// are measured in the xy plane.
Pt PointOf(const VertexRecord* v) { return {VertexGetX(v), VertexGetY(v), VertexGetZ(v)}; }
double Distance(Pt a, Pt b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Takes a snapshot of the vertex handles in drawing order. It does not follow later inserts or
// removals, so callers that change the curve go on using the old indexes on purpose.
std::vector<VertexRecord*> ControlPoints(GraphicRecord* curve) {
  std::vector<VertexRecord*> out;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(curve, &it, 0, 0); v; v = GraphicVertexNext(curve, &it, 0, 0))
    out.push_back(v);
  return out;
}

// The position of the vertex among the control points, -1 when it is not
// one of them.
int IndexOf(const std::vector<VertexRecord*>& v, const VertexRecord* p) {
  if (!p) return -1;
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == p) return static_cast<int>(i);
  return -1;
}

bool IsBezier(GraphicRecord* curve) { return Value(curve, kType, 0) != 0; }

void Move(VertexRecord* v, Pt p) { VertexSet(v, p.x, p.y, p.z); }
void Shift(VertexRecord* v, double dx, double dy, double dz) {
  VertexSet(v, VertexGetX(v) + dx, VertexGetY(v) + dy, VertexGetZ(v) + dz);
}

// Request data: a vertex handle, a graphic handle, or a pair of handles.
VertexRecord* VertexRef(intptr_t data) {
  auto** ref = reinterpret_cast<VertexRecord**>(data);
  return ref ? *ref : nullptr;
}
template <typename T>
T* PairPart(intptr_t data, int part) {
  auto** pair = reinterpret_cast<void**>(data);
  if (!pair || !pair[part]) return nullptr;
  return *static_cast<T**>(pair[part]);
}
// For the handle frame the second slot points straight at an integer, so there is one indirection
// less than in PairPart.
const int32_t* PairIndex(intptr_t data) {
  auto** pair = reinterpret_cast<void**>(data);
  return pair ? static_cast<const int32_t*>(pair[1]) : nullptr;
}

VertexRecord* InsertCopy(GraphicRecord* curve, VertexRecord* after, const VertexRecord* v, uint32_t flags) {
  VertexRecord* made = GraphicVertexInsert(curve, after, v);
  if (made) prVertexSetFlags(made, flags);
  return made;
}

// The insert makes its own vertex, so the temporary one is disposed here and the inserted one is
// returned. That result is null when either step fails, and callers chain on it.
VertexRecord* InsertPoint(GraphicRecord* curve, VertexRecord* after, Pt p, uint32_t flags) {
  VertexRecord* v = VertexNewEx(p.x, p.y, p.z);
  if (!v) return nullptr;
  VertexRecord* made = InsertCopy(curve, after, v, flags);
  VertexDispose(&v);
  return made;
}

VertexRecord* AppendPoint(GraphicRecord* curve, Pt p, uint32_t flags) {
  VertexRecord* v = VertexNewEx(p.x, p.y, p.z);
  if (!v) return nullptr;
  VertexRecord* made = GraphicVertexAdd(curve, v);
  if (made) prVertexSetFlags(made, flags);
  VertexDispose(&v);
  return made;
}

int32_t Count(GraphicRecord* g) { return GraphicVertexCount(g, 0, 0); }

// Disposes through a local pointer, so the entry in a ControlPoints list keeps the old address.
// Code that removes points must not read that entry again.
void Remove(VertexRecord* v) {
  if (v) VertexDispose(&v);
}

// Moving a handle with the curve kept smooth: the opposite handle of the
// same knot goes onto the line from the new position through the knot.
intptr_t MoveSmoothHandle(GraphicRecord* curve, const std::vector<VertexRecord*>& v, int i, Pt to) {
  const int n = static_cast<int>(v.size());
  const bool closed = GraphicGetClosed(curve) != 0;
  int knot = -1, opposite = -1;
  // A handle belongs to the knot directly before it or, failing that, directly after it. On a
  // closed curve the last point repeats the first, so the handle opposite index 1 is n - 2 and the
  // reverse; at an open end there is no opposite handle.
  if (i > 0 && !IsHandle(v[static_cast<size_t>(i - 1)])) {
    knot = i - 1;
    if (knot > 0)
      opposite = knot - 1;
    else if (closed)
      opposite = n - 2;
  } else if (i + 1 < n) {
    knot = i + 1;
    if (knot < n - 1)
      opposite = knot + 1;
    else if (closed)
      opposite = 1;
  }
  bool moved = false;
  if (knot >= 0 && opposite >= 0 && opposite < n && opposite != i && IsHandle(v[static_cast<size_t>(opposite)])) {
    const Pt k = PointOf(v[static_cast<size_t>(knot)]);
    VertexRecord* o = v[static_cast<size_t>(opposite)];
    const double kp = Distance(to, k);
    // A handle dropped on its knot gives no direction: only it moves.
    if (kp > kTiny) {
      // The factor stretches the vector from the new position to the knot so that the opposite
      // handle keeps its own distance beyond the knot. With the handle at x = 0, the knot at 3 and
      // the opposite handle 6 away, f is 1 + 6/3 = 3 and the opposite handle lands at 9.
      const double f = 1 + Distance(PointOf(o), k) / kp;
      VertexSet(o, to.x + (k.x - to.x) * f, to.y + (k.y - to.y) * f, VertexGetZ(o));
      moved = true;
    }
  }
  Move(v[static_cast<size_t>(i)], to);
  // The result is the number of points moved, counting the dragged handle.
  return moved ? 2 : 1;
}

// Code 2: deleting a control point.
intptr_t DeleteSplinePoint(GraphicRecord* curve, VertexRecord* p) {
  std::vector<VertexRecord*> v = ControlPoints(curve);
  const int i = IndexOf(v, p);
  if (i < 0) return Count(curve);
  const int n = static_cast<int>(v.size());
  // Both ends of a closed spline are the same point stored twice. Deleting either one takes its
  // twin too and opens the curve; otherwise the twin would stay behind as an end point.
  if (GraphicGetClosed(curve) && n > 1 && (i == 0 || i == n - 1)) {
    Remove(v[i == 0 ? static_cast<size_t>(n - 1) : 0]);
    GraphicSetClosed(curve, 0);
  }
  Remove(p);
  return Count(curve);
}

// Removes a knot together with two handles, so that the rest still reads knot, handle, handle,
// knot. A handle is refused, and the count of points left is returned in every case.
intptr_t DeleteBezierKnot(GraphicRecord* curve, VertexRecord* p) {
  std::vector<VertexRecord*> v = ControlPoints(curve);
  const int i = IndexOf(v, p);
  if (i < 0 || IsHandle(p)) return Count(curve);
  const int32_t closed = GraphicGetClosed(curve);
  // The flag is down while points are removed and appended, and the value saved above is put back
  // at the end.
  GraphicSetClosed(curve, 0);
  const int n = static_cast<int>(v.size());
  int knots = 0;
  for (VertexRecord* q : v) knots += IsHandle(q) ? 0 : 1;
  auto handle_at = [&](int j) { return j >= 0 && j < n && IsHandle(v[static_cast<size_t>(j)]) ? v[static_cast<size_t>(j)] : nullptr; };
  // A closed curve counts its first knot twice, so its limit is one higher. An open curve needs
  // three knots for one span to remain after the deletion; below the limit all points go.
  if (knots < (closed ? 4 : 3)) {
    for (VertexRecord* q : v) Remove(q);
  } else if (!closed || (i != 0 && i != n - 1) || n < 6) {
    if (i == 0) {
      Remove(handle_at(1));
      Remove(handle_at(2));
    } else if (i == n - 1) {
      Remove(handle_at(n - 2));
      Remove(handle_at(n - 3));
    } else {
      // An inner knot takes its two adjacent handles with it. The outer handles of the two spans
      // stay and shape the single span that replaces them.
      Remove(handle_at(i - 1));
      Remove(handle_at(i + 1));
    }
    Remove(p);
  } else {
    // The closing knot goes with the first: the last segment is led through
    // the first segment's second handle into the new first knot.
    VertexRecord* last_first = v[static_cast<size_t>(n - 3)];
    VertexRecord* first_second = v[2];
    Remove(v[0]);
    Remove(v[static_cast<size_t>(n - 1)]);
    Remove(handle_at(1));
    Remove(handle_at(n - 2));
    for (VertexRecord* q : {last_first, first_second}) {
      // Moving a point to the end means copying it, removing the original and appending the copy.
      // The copy and its flags must be taken before the original is disposed.
      VertexRecord* copy = VertexNewFromEx(q);
      if (copy) prVertexSetFlags(copy, VertexGetFlags(q));
      Remove(q);
      if (copy) GraphicVertexAdd(curve, copy);
      VertexDispose(&copy);
    }
    uintptr_t it = 0;
    // After the removals the list starts at the former second knot, which has to be looked up
    // afresh and repeated as the closing point.
    if (VertexRecord* first = GraphicVertexFirst(curve, &it, 0, 0)) {
      VertexRecord* copy = VertexNewFromEx(first);
      if (copy) {
        prVertexSetFlags(copy, VertexGetFlags(first));
        GraphicVertexAdd(curve, copy);
      }
      VertexDispose(&copy);
    }
  }
  GraphicSetClosed(curve, closed);
  return Count(curve);
}

// Code 3 on a spline: the new point between the control points at the
// picked segment's ends.
intptr_t InsertSplinePoint(GraphicRecord* curve, GraphicRecord* segment, VertexRecord* point) {
  if (!point) return 1;
  std::vector<VertexRecord*> v = ControlPoints(curve);
  // With fewer than three points the segment is not consulted: the new point goes after the first
  // one, or into the empty curve. The answer is 1 whether or not a point was inserted.
  if (v.size() < 3) {
    InsertCopy(curve, v.empty() ? nullptr : v[0], point, VertexGetFlags(point));
    return 1;
  }
  if (!segment) return 1;
  uintptr_t it = 0;
  VertexRecord* a = GraphicVertexFirst(segment, &it, 0, 0);
  VertexRecord* b = a ? GraphicVertexNext(segment, &it, 0, 0) : nullptr;
  if (!a || !b) return 1;
  for (size_t i = 0; i + 1 < v.size(); ++i)
    if (VertexEqual(v[i], a) && VertexEqual(v[i + 1], b)) {
      InsertCopy(curve, v[i], point, VertexGetFlags(v[i]));
      break;
    }
  return 1;
}

// Code 3 on a Bezier curve: the span that the picked piece of the curve
// polyline lies on, split at the piece's middle.
intptr_t SplitBezierSpan(GraphicRecord* curve, GraphicRecord* piece, VertexRecord* point) {
  if (!point) return 1;
  std::vector<VertexRecord*> v = ControlPoints(curve);
  if (v.size() < 3) {
    InsertCopy(curve, v.empty() ? nullptr : v[0], point, VertexGetFlags(point));
    return 1;
  }
  uintptr_t it = 0;
  VertexRecord* end = piece ? GraphicVertexFirst(piece, &it, 0, 0) : nullptr;
  GraphicRecord* polyline = CurvePolyline(curve);
  if (!end || !polyline) return 0;
  std::vector<VertexRecord*> poly = ControlPoints(polyline);
  std::vector<size_t> knots;
  for (size_t i = 0; i < v.size(); ++i)
    if (!IsHandle(v[i])) knots.push_back(i);
  size_t pi = 0, span = 0;
  int j = -1;
  for (size_t r = 1; r < knots.size() && j < 0; ++r) {
    // The index into the polyline runs on from span to span while the count restarts at 0, so j is
    // the sample number within its span. A span's end knot stops the inner loop and becomes sample
    // 0 of the next span.
    for (int count = 0; pi < poly.size(); ++pi, ++count) {
      if (VertexEqual(poly[pi], v[knots[r]])) break;
      if (VertexEqual(poly[pi], end)) {
        j = count;
        span = r;
        break;
      }
    }
    if (pi >= poly.size()) break;
  }
  // Not found, a piece at a span's first knot, or a span without its two
  // handles.
  if (j <= 0 || knots[span] - knots[span - 1] != 3) return 0;
  const int32_t n = Value(curve, kSegments, 30);
  // Samples are 1/n apart and the piece starts at sample j, so its middle is half a step further
  // on. With 30 segments and j = 10, t is 10.5/30 = 0.35.
  const double t = (j + 0.5) / (n > 0 ? n : 1);
  if (!(t > 0 && t < 1)) return 0;
  const size_t k0 = knots[span - 1];
  VertexRecord* h1v = v[k0 + 1];
  VertexRecord* h2v = v[k0 + 2];
  // The four positions are copied out before any handle is moved, since the formulas below need
  // the old values.
  const Pt p0 = PointOf(v[k0]), h1 = PointOf(h1v), h2 = PointOf(h2v), p3 = PointOf(v[k0 + 3]);
  const double r = 1 - t;
  auto mix = [](Pt a, Pt b, double t) { return Pt{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)}; };
  // This is de Casteljau's subdivision, which leaves the shape of the span unchanged in plan. For
  // x values 0, 0, 8, 8 and t = 0.5, a01 is 0, a12 is 4, a23 is 8, x is 2, a123 is 6 and the new
  // knot b is 4.
  const Pt a01 = mix(p0, h1, t), a12 = mix(h1, h2, t), a23 = mix(h2, p3, t);
  const Pt x{r * r * p0.x + 2 * t * r * h1.x + t * t * h2.x, r * r * p0.y + 2 * t * r * h1.y + t * t * h2.y, h1.z};
  const Pt a123 = mix(a12, a23, t);
  const Pt b = mix(x, a123, t);
  // Extends the line from x through b by r/t of its length, which lands on a123 in plan: in the
  // example above 4 + 2 * 1 = 6. Both new inner handles take their z from the first handle.
  const Pt y{b.x + (b.x - x.x) * r / t, b.y + (b.y - x.y) * r / t, h1.z};
  const uint32_t handle_flags = VertexGetFlags(h1v);
  Move(h1v, a01);
  // The caller's own vertex is moved onto the curve, keeping its z, and is then the source of the
  // inserted knot.
  VertexSet(point, b.x, b.y, VertexGetZ(point));
  // Each insert goes after the one before, giving knot, a01, x, b, y, a23, knot. A failed insert
  // stops the later ones, but the second old handle is still moved.
  VertexRecord* hx = InsertPoint(curve, h1v, x, handle_flags);
  VertexRecord* knot = hx ? InsertCopy(curve, hx, point, VertexGetFlags(v[k0 + 3])) : nullptr;
  if (knot) InsertPoint(curve, knot, y, handle_flags);
  Move(h2v, a23);
  return 1;
}

// Code 5: the control points from the start point on into the target.
intptr_t CopyFrom(GraphicRecord* curve, GraphicRecord* target, VertexRecord* start) {
  std::vector<VertexRecord*> v = ControlPoints(curve);
  const int i = IndexOf(v, start);
  if (!target || i < 0) return 0;
  // Copies from the start point to the end, then from index 1 up to the start point again. With
  // four points and start 2 the order is 2, 3, 1, 2. Index 0 is left out because on a closed curve
  // it repeats the last point.
  for (size_t k = static_cast<size_t>(i); k < v.size(); ++k) GraphicVertexAdd(target, v[k]);
  if (i > 0)
    for (size_t k = 1; k <= static_cast<size_t>(i); ++k) GraphicVertexAdd(target, v[k]);
  return 1;
}

// Code 6.
intptr_t CloseCurve(GraphicRecord* curve, bool bezier) {
  std::vector<VertexRecord*> v = ControlPoints(curve);
  // A spline is closed by repeating its first point at the end and setting the flag; an empty or
  // already closed one is refused with 0.
  if (!bezier) {
    if (GraphicGetClosed(curve) || v.empty()) return 0;
    GraphicVertexAdd(curve, v[0]);
    GraphicSetClosed(curve, 1);
    return 1;
  }
  if (v.size() < 2) return 1;
  const size_t n = v.size();
  const Pt f = PointOf(v[0]), g = PointOf(v[1]), e = PointOf(v[n - 1]), d = PointOf(v[n - 2]);
  const double c = Distance(e, f);
  const uint32_t flags = VertexGetFlags(v[n - 2]);
  // A handle lying on its knot gives no direction: the closing handle is
  // put on the knot.
  auto away = [c](Pt knot, Pt from) {
    const double l = Distance(from, knot);
    if (!(l > kTiny)) return knot;
    // The new handle continues the line from the neighbouring handle through the knot, a third of
    // the closing chord beyond it. With knots 9 apart, one at (0, 0) and its handle at (0, -2),
    // the new handle is at (0, 3).
    return Pt{knot.x + c / 3 * (knot.x - from.x) / l, knot.y + c / 3 * (knot.y - from.y) / l, knot.z};
  };
  // The order matters: the handle leaving the old last knot, the handle arriving at the first,
  // then the first knot again. This completes the knot, handle, handle, knot pattern.
  AppendPoint(curve, away(e, d), flags);
  AppendPoint(curve, away(f, g), flags);
  GraphicVertexAdd(curve, v[0]);
  return 1;
}

// Code 8: the handle frame shown while a control point is dragged.
intptr_t HandleFrame(GraphicRecord* curve, GraphicRecord* frame, const int32_t* index) {
  if (!frame || !index) return 0;
  std::vector<VertexRecord*> v = ControlPoints(curve);
  const int n = static_cast<int>(v.size());
  const int i = *index;
  if (i < 0 || i >= n) return 0;
  // An empty frame marks the first call of a drag: it is filled with a copy of every control
  // point, in the same order. Later calls find it filled and move just the points the drag can
  // affect, so indexes in curve and frame correspond.
  if (Count(frame) == 0) {
    if (int16_t style = qv::regen::AuxiliaryLineStyle(GraphicGetDrawing(curve))) GraphicSetPenStyle(frame, style);
    GraphicSetScaleSystem(frame, 2);
    bool first_of_pair = true;
    for (VertexRecord* p : v) {
      VertexRecord* c = GraphicVertexAdd(frame, p);
      if (!c) break;
      bool down = true;
      if (IsHandle(p)) {
        // The pen is down to a knot and to the first handle of a pair, and up to the second. A
        // span thus shows a line at each knot to its handle and none between the two handles.
        down = first_of_pair;
        first_of_pair = !first_of_pair;
      }
      prVertexSetSomeFlags(c, 0x40u | 0x10u | (down ? kPenDown : 0u), 0x40u | 0x10u | 0x80u | 0x20u | kPenDown);
    }
    return 1;
  }
  std::vector<VertexRecord*> f = ControlPoints(frame);
  auto update = [&](int k) {
    // The frame's size is checked as well, because filling it stops early when a point cannot be
    // added.
    if (k < 0 || k >= n || k >= static_cast<int>(f.size())) return;
    VertexSet(f[static_cast<size_t>(k)], VertexGetX(v[static_cast<size_t>(k)]), VertexGetY(v[static_cast<size_t>(k)]),
              VertexGetZ(v[static_cast<size_t>(k)]));
  };
  const bool closed = GraphicGetClosed(curve) != 0;
  update(i);
  // A dragged knot carries its handles, so they are refreshed with it. At either end of a closed
  // curve, the twin knot and the handle on its side are refreshed too.
  if (!IsHandle(v[static_cast<size_t>(i)])) {
    if (i == 0) {
      update(1);
      if (closed) {
        update(n - 1);
        update(n - 2);
      }
    } else if (i == n - 1) {
      update(i - 1);
      if (closed) {
        update(0);
        update(1);
      }
    } else {
      update(i + 1);
      update(i - 1);
    }
  } else if (i > 0 && !IsHandle(v[static_cast<size_t>(i - 1)])) {
    update(i - 1);
    if (i - 1 > 0)
      update(i - 2);
    else if (closed)
      update(n - 2);
  } else {
    update(i + 1);
    if (i + 1 < n - 1)
      update(i + 2);
    else if (closed)
      update(1);
  }
  return 1;
}

}  // namespace

// Meant for two calls: without fill it just counts, with fill it also stores the handles, and the
// array must have room for that count. Bezier handles are left out when their display is switched
// off. The stored handles are the curve's own vertices, which SetNodeEditVertex looks up by
// address.
intptr_t GetNodeEditData(GraphicRecord* graphic, VertexRecord** out, intptr_t fill) {
  if (!graphic || GraphicGetKind(graphic) != GRAPHIC_KIND_VERTEX) return 0;
  const bool all = Value(graphic, kShowHandles, 1) != 0;
  intptr_t count = 0;
  for (VertexRecord* v : ControlPoints(graphic)) {
    if (!all && IsHandle(v)) continue;
    if (fill && out) out[count] = v;
    ++count;
  }
  return count;
}

// Returns the number of points moved, or 0 when the vertex is not a control point of this graphic.
// A spline, or a curve of fewer than three points, has no handles to carry along.
intptr_t SetNodeEditVertex(GraphicRecord* graphic, VertexRecord* vertex, const VertexRecord* to_vertex) {
  if (!graphic || !vertex || !to_vertex) return 0;
  std::vector<VertexRecord*> v = ControlPoints(graphic);
  const int i = IndexOf(v, vertex);
  if (i < 0) return 0;
  const Pt to = PointOf(to_vertex);
  if (!IsBezier(graphic) || v.size() < 3) {
    Move(vertex, to);
    return 1;
  }
  const int n = static_cast<int>(v.size());
  if (!IsHandle(vertex)) {
    const Pt from = PointOf(vertex);
    const double dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    intptr_t moved = 1;
    // The handles on both sides get the same shift as the knot, so the tangent there keeps its
    // direction and length. The result is 3 for an inner knot and 2 for an end with one handle.
    for (int k : {i - 1, i + 1}) {
      if (k < 0 || k >= n || !IsHandle(v[static_cast<size_t>(k)])) continue;
      Shift(v[static_cast<size_t>(k)], dx, dy, dz);
      ++moved;
    }
    Move(vertex, to);
    return moved;
  }
  if (Value(graphic, kSmooth, 1) == 0) {
    Move(vertex, to);
    return 1;
  }
  return MoveSmoothHandle(graphic, v, i, to);
}

intptr_t Request(GraphicRecord* graphic, int32_t code, intptr_t data) {
  if (!graphic || code < 0 || code > 8) return 0;
  const bool bezier = IsBezier(graphic);
  switch (code) {
    case 0: {
      if (!bezier) return -1;
      GraphicRecord* target = data ? *reinterpret_cast<GraphicRecord**>(data) : nullptr;
      GraphicRecord* polyline = CurvePolyline(graphic);
      // Copying into the curve itself or into its own polyline is skipped, though the answer is
      // still 1. Without data the target is null and the answer is 0.
      if (!target || !polyline || target == graphic || target == polyline) return data ? 1 : 0;
      for (VertexRecord* p : ControlPoints(polyline)) {
        prVertexSetSomeFlags(p, 0x80u, 0x80u);
        GraphicVertexAdd(target, p);
      }
      return 1;
    }
    case 1:
      if (!bezier || !data) return 1;
      // For a Bezier curve the answer is 1 for a knot and 0 for a handle, which matches
      // DeleteBezierKnot leaving handles alone.
      return VertexRef(data) && !IsHandle(VertexRef(data)) ? 1 : 0;
    case 2:
      if (!data || !VertexRef(data)) return 0;
      return bezier ? DeleteBezierKnot(graphic, VertexRef(data)) : DeleteSplinePoint(graphic, VertexRef(data));
    case 3:
      if (!data) return 1;
      return bezier ? SplitBezierSpan(graphic, PairPart<GraphicRecord>(data, 0), PairPart<VertexRecord>(data, 1))
                    : InsertSplinePoint(graphic, PairPart<GraphicRecord>(data, 0), PairPart<VertexRecord>(data, 1));
    case 4:
      if (!bezier) return GraphicGetClosed(graphic) ? 1 : 0;
      return data && VertexRef(data) && !IsHandle(VertexRef(data)) ? 1 : 0;
    case 5: {
      if (!data) return 0;
      GraphicRecord* target = PairPart<GraphicRecord>(data, 0);
      if (target == graphic) return 0;
      return CopyFrom(graphic, target, PairPart<VertexRecord>(data, 1));
    }
    case 6:
      return CloseCurve(graphic, bezier);
    case 8:
      if (!bezier) return -1;
      if (!data || Value(graphic, kShowHandles, 1) == 0) return 0;
      {
        GraphicRecord* frame = PairPart<GraphicRecord>(data, 0);
        if (frame == graphic) return 0;
        return HandleFrame(graphic, frame, PairIndex(data));
      }
    default:
      return 0;
  }
}

}  // namespace qv::splinegen
