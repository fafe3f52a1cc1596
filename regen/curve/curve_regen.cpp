// The regeneration of a curve: the span cap, the curve polyline (a uniform
// cubic B-spline pinned to its ends, or a chain of cubic Bezier segments
// with fitting or automatic handles) and the frame polyline through the
// knots.
#include <cmath>
#include <vector>

#include "curve.h"

namespace qv::splinegen {
namespace {

// Flags set and cleared on every control point before the curve is built.
constexpr uint32_t kControlSet = 0x80u;
constexpr uint32_t kControlMask = 0x80u | 0x40u | kPenDown | 0x10u | 0x20u;
// Flags of a generated curve point.
constexpr uint32_t kCurveSet = 0x40u | kPenDown | 0x10u;
constexpr uint32_t kCurveMask = kCurveSet | 0x80u | 0x20u;
// Flags of a frame point (pen-down apart).
constexpr uint32_t kFrameSet = 0x20u | 0x10u;
constexpr uint32_t kFrameMask = kFrameSet | 0x80u | 0x40u;

struct Pt {
  double x = 0, y = 0;
};
Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt operator*(double k, Pt a) { return {k * a.x, k * a.y}; }
double Dot(Pt a, Pt b) { return a.x * b.x + a.y * b.y; }
double Length(Pt a) { return std::hypot(a.x, a.y); }
Pt PointOf(const VertexRecord* v) { return {VertexGetX(v), VertexGetY(v)}; }

// `from` moved `length` towards `to` (from itself when they coincide).
Pt Toward(Pt from, Pt to, double length) {
  const double d = Length(to - from);
  return d > 0 ? from + (length / d) * (to - from) : from;
}

// The control points of the curve in order.
std::vector<VertexRecord*> ControlPoints(GraphicRecord* curve) {
  std::vector<VertexRecord*> out;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(curve, &it, 0, 0); v; v = GraphicVertexNext(curve, &it, 0, 0))
    out.push_back(v);
  return out;
}

void RemoveVertices(GraphicRecord* g) {
  uintptr_t it = 0;
  while (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0)) {
    VertexDispose(&v);
    it = 0;
  }
}

void RemoveHandles(GraphicRecord* curve) {
  for (VertexRecord* v : ControlPoints(curve))
    if (IsHandle(v)) VertexDispose(&v);
}

// The generated children: the curve polyline (the first flagged vertex
// child) and the child flagged after it.
void GeneratedChildren(GraphicRecord* curve, GraphicRecord** polyline, GraphicRecord** frame) {
  *polyline = *frame = nullptr;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(curve, &it, 0, GRAPHIC_GENERATED); c;
       c = GraphicNext(curve, &it, 0, GRAPHIC_GENERATED)) {
    if (!*polyline) {
      if (GraphicGetKind(c) == GRAPHIC_KIND_VERTEX) *polyline = c;
    } else {
      *frame = c;
      return;
    }
  }
}

GraphicRecord* NewChild(GraphicRecord* curve) {
  GraphicRecord* child = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, curve, 0);
  if (!child) return nullptr;
  GraphicSetDirty(child, 1);
  prGraphicSetFlags(child, prGraphicGetFlags(child) | GRAPHIC_GENERATED);
  GraphicSetRegenMethod(child, 0);
  return child;
}

GraphicRecord* PreparePolyline(GraphicRecord* curve, GraphicRecord* polyline) {
  if (polyline) {
    int32_t own = GraphicGetRegenMethod(polyline);
    // A child of this very kind would regenerate into itself.
    if (own == GraphicGetRegenMethod(curve)) own = 0;
    GraphicSetStyles(polyline, curve);
    GraphicSetRegenMethod(polyline, own);
    if (own != 0) GraphicSetDirty(polyline, 1);
    prGraphicSetFlags(polyline, prGraphicGetFlags(polyline) | GRAPHIC_GENERATED);
  } else {
    polyline = NewChild(curve);
    if (polyline) GraphicAdd(curve, polyline);
  }
  if (polyline) GraphicSetExtentsDirty(polyline, 1);
  GraphicSetExtentsDirty(curve, 1);
  return polyline;
}

// The id of "CONTINUOUS" as the drawing's active viewport knows it, or 1
// (also when the drawing has no such style: 0 names no style).
int16_t ContinuousId(GraphicRecord* curve) {
  DrawingRecord* drawing = GraphicGetDrawing(curve);
  Viewport* viewport = drawing ? DrawingGetActiveViewport(drawing) : nullptr;
  if (!viewport) return 1;
  ViewportAttachDC(viewport);
  const uint16_t id = ViewportGetCID(viewport);
  ViewportDetachDC(viewport);
  return id ? static_cast<int16_t>(id) : int16_t{1};
}

GraphicRecord* PrepareFrame(GraphicRecord* curve, GraphicRecord* frame, bool on) {
  if (!on) {
    if (frame) GraphicDispose(&frame);
    return nullptr;
  }
  if (frame) {
    RemoveVertices(frame);
  } else {
    frame = NewChild(curve);
    if (!frame) return nullptr;
    GraphicSetPenColor(frame, 0);
    GraphicSetPenWidth(frame, 0);
    GraphicSetPenStyle(frame, ContinuousId(curve));
    GraphicSetPenScale(frame, 1.0);
    GraphicSetBrushStyle(frame, 0);
    GraphicSetDirty(frame, 1);
    prGraphicSetFlags(frame, prGraphicGetFlags(frame) | GRAPHIC_GENERATED);
    GraphicSetRegenMethod(frame, 0);
    GraphicAdd(curve, frame);
  }
  bool first = true;
  for (VertexRecord* v : ControlPoints(curve)) {
    if (IsHandle(v)) continue;
    VertexRecord* copy = GraphicVertexAdd(frame, v);
    if (!copy) break;
    prVertexSetSomeFlags(copy, kFrameSet | (first ? 0u : kPenDown), kFrameMask | kPenDown);
    first = false;
  }
  return frame;
}

// Knots equal to the knot before them, with no handle between, go.
void MergeDuplicateKnots(GraphicRecord* curve) {
  VertexRecord* previous = nullptr;
  bool handles_between = false;
  for (VertexRecord* v : ControlPoints(curve)) {
    if (IsHandle(v)) {
      handles_between = true;
      continue;
    }
    if (previous && !handles_between && VertexEqual(previous, v)) {
      VertexDispose(&v);
      continue;
    }
    previous = v;
    handles_between = false;
  }
}

// Writes generated points into the curve polyline.  The polyline's old
// vertices are taken over in order (a regeneration gives the same list as
// freeing them and appending new ones, without the allocations); those left
// over at the end are freed.
class Emitter {
 public:
  explicit Emitter(GraphicRecord* polyline) : polyline_(polyline) {
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(polyline, &it, 0, 0); v; v = GraphicVertexNext(polyline, &it, 0, 0))
      old_.push_back(v);
  }
  ~Emitter() {
    for (size_t i = next_; i < old_.size(); ++i) VertexDispose(&old_[i]);
    VertexDispose(&scratch_);
  }
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  void Sample(Pt p) { Put(p.x, p.y, 0, (VERTEX_FLAGS_DEFAULT | kCurveSet) & ~(0x80u | 0x20u)); }
  // A copy of a control point (position and flags), then `set` and `mask`.
  void Copy(const VertexRecord* v, uint32_t set = kCurveSet, uint32_t mask = kCurveMask) {
    if (!v) return;
    Put(VertexGetX(v), VertexGetY(v), VertexGetZ(v), (VertexGetFlags(v) & ~mask) | (set & mask));
  }
  // The first point written, null before any.
  VertexRecord* First() const { return first_; }

 private:
  void Put(double x, double y, double z, uint32_t flags) {
    VertexRecord* v = nullptr;
    if (next_ < old_.size()) {
      v = old_[next_++];
      VertexSet(v, x, y, z);
    } else {
      if (!scratch_) scratch_ = VertexNewEx(0, 0, 0);
      if (!scratch_) return;
      VertexSet(scratch_, x, y, z);
      v = GraphicVertexAdd(polyline_, scratch_);
      if (!v) return;
    }
    prVertexSetFlags(v, flags);
    if (!first_) first_ = v;
  }

  GraphicRecord* polyline_;
  std::vector<VertexRecord*> old_;
  size_t next_ = 0;
  VertexRecord* scratch_ = nullptr;
  VertexRecord* first_ = nullptr;
};

void SplineSpans(GraphicRecord* curve, Emitter& out, double s, bool closed) {
  RemoveHandles(curve);
  const std::vector<VertexRecord*> v = ControlPoints(curve);
  const int n = static_cast<int>(v.size());
  if (n < 2) return;
  auto at = [&](int i) { return PointOf(v[static_cast<size_t>(i < 0 ? 0 : i >= n ? n - 1 : i)]); };
  bool last_skipped = false;
  for (int j = 0; j <= n - 2; ++j) {
    const Pt p1 = at(j), p2 = at(j + 1);
    Pt p0 = at(j - 1), p3 = at(j + 2);
    if (j == 0) p0 = closed ? at(n - 2) : 2 * p1 - p2;
    if (j == n - 2) p3 = closed ? at(1) : 2 * p2 - p1;
    last_skipped = std::fabs(p2.x - p1.x) <= kTiny && std::fabs(p2.y - p1.y) <= kTiny;
    if (last_skipped) continue;
    const Pt a3 = (1.0 / 6) * (p0 - 3 * p1 + 3 * p2 - p3);
    const Pt a2 = 0.5 * (p1 - 2 * p2 + p3);
    const Pt a1 = 0.5 * (p1 - p3);
    const Pt a0 = (1.0 / 6) * (p1 + 4 * p2 + p3);
    for (double u = 1.0; u >= s; u -= s) out.Sample(u * (u * (u * a3 + a2) + a1) + a0);
  }
  if (last_skipped) return;
  if (!closed) {
    out.Copy(v.back());
  } else if (VertexRecord* first = out.First()) {
    const double x = VertexGetX(first), y = VertexGetY(first), z = VertexGetZ(first);
    VertexRecord* copy = VertexNewEx(x, y, z);
    if (copy) prVertexSetFlags(copy, VertexGetFlags(first));
    out.Copy(copy);
    VertexDispose(&copy);
  }
}

Pt Bezier(Pt p0, Pt h1, Pt h2, Pt p3, double t) {
  const double r = 1 - t;
  return (r * r * r) * p0 + (3 * t * r * r) * h1 + (3 * t * t * r) * h2 + (t * t * t) * p3;
}

void SampleSpan(Emitter& out, Pt p0, Pt h1, Pt h2, Pt p3, double s) {
  for (double t = 0; t < 1; t += s) out.Sample(Bezier(p0, h1, h2, p3, t));
}

// `v` put on the line from `from` through `knot`, beyond the knot, at its
// own distance from the knot.
void PutBeyond(VertexRecord* v, Pt from, Pt knot) {
  const Pt p = PointOf(v);
  const Pt q = Toward(knot, 2 * knot - from, Length(p - knot));
  VertexSet(v, q.x, q.y, VertexGetZ(v));
}

// Handles that fit: knot, handle, handle, knot ...; smoothed on request.
void FittingSpans(const std::vector<VertexRecord*>& v, size_t first, int spans, Emitter& out, double s,
                  bool closed, bool smooth) {
  const size_t n = v.size();
  if (closed && smooth && spans > 0 && first + 3 * static_cast<size_t>(spans) < n) {
    const Pt k0 = PointOf(v[first]), h1 = PointOf(v[first + 1]);
    if (Length(h1 - k0) > kTiny) PutBeyond(v[first + 3 * static_cast<size_t>(spans) - 1], h1, k0);
  }
  size_t i = first;
  int done = 0;
  for (; done < spans && i + 3 < n; ++done, i += 3) {
    const Pt p0 = PointOf(v[i]), h1 = PointOf(v[i + 1]), h2 = PointOf(v[i + 2]), p3 = PointOf(v[i + 3]);
    if (smooth && done + 1 < spans && i + 4 < n && Length(p3 - h2) > kTiny) PutBeyond(v[i + 4], h2, p3);
    SampleSpan(out, p0, h1, h2, p3, s);
  }
  if (spans > 0) out.Copy(v.back());
}

VertexRecord* InsertHandle(GraphicRecord* curve, VertexRecord* after, Pt p, double z) {
  VertexRecord* h = VertexNewEx(p.x, p.y, z);
  if (!h) return nullptr;
  prVertexSetSomeFlags(h, kHandleFlag | kNoExtents, kHandleFlag | kNoExtents | kPenDown | 0x40u | 0x20u);
  VertexRecord* made = GraphicVertexInsert(curve, after, h);
  VertexDispose(&h);
  return made;
}

// New handles for every span from the knots alone.
void AutomaticSpans(GraphicRecord* curve, Emitter& out, double s, bool closed) {
  RemoveHandles(curve);
  const std::vector<VertexRecord*> k = ControlPoints(curve);
  const size_t count = k.size();
  if (count < 2) return;
  Pt t{}, save{};
  bool have_t = false, have_s = false;
  for (size_t i = 0; i + 1 < count; ++i) {
    const Pt c = PointOf(k[i]), n = PointOf(k[i + 1]);
    const bool has_a = i + 2 < count || closed;
    const Pt a = i + 2 < count ? PointOf(k[i + 2]) : PointOf(k[0]);
    const double l = Length(n - c);
    const double d = has_a ? Length(c - a) : 0;
    if (!(l > kTiny)) continue;
    const bool last = i + 2 == count;
    Pt h1, h2;
    // The tangent point at N and the handle before it.
    auto tangent = [&]() {
      if (d >= l * 1e-10 && d > 0) {
        t = n + (a - c);
        h2 = n + (l / 3 / d) * (c - a);
      } else {
        t = {n.x + (c.y - n.y) / 3, n.y - (c.x - n.x) / 3};
        h2 = 2 * n - t;
      }
      have_t = true;
    };
    if (!have_t) {
      // The first span, or one whose earlier spans were all skipped.
      tangent();
      const Pt e = (1 / l) * (c - n);
      const double p = Dot(h2 - n, e);
      h1 = h2 + (l - 2 * p) * e;
      if (closed) {
        save = 2 * c - h1;
        have_s = true;
      }
    } else if (last) {
      h1 = Toward(c, t, l / 3);
      if (closed && have_s) {
        h2 = Toward(n, save, l / 3);
      } else {
        const Pt e = (1 / l) * (n - c);
        const double q = Dot(h1 - c, e);
        h2 = h1 + (l - 2 * q) * e;
      }
    } else {
      h1 = Toward(c, t, l / 3);
      tangent();
    }
    VertexRecord* first = InsertHandle(curve, k[i], h1, VertexGetZ(k[i]));
    if (first) InsertHandle(curve, first, h2, VertexGetZ(k[i + 1]));
    SampleSpan(out, c, h1, h2, n, s);
  }
  out.Copy(k.back());
}

void BezierSpans(GraphicRecord* curve, Emitter& out, double s, bool closed, bool smooth) {
  const std::vector<VertexRecord*> v = ControlPoints(curve);
  int32_t knots = 0, handles = 0;
  size_t first = v.size();
  for (size_t i = 0; i < v.size(); ++i) {
    if (IsHandle(v[i])) {
      ++handles;
    } else {
      if (first == v.size()) first = i;
      ++knots;
    }
  }
  if (knots > 0 && 2 * knots - 2 == handles)
    FittingSpans(v, first, knots - 1, out, s, closed, smooth);
  else
    AutomaticSpans(curve, out, s, closed);
}

}  // namespace

GraphicRecord* CurvePolyline(GraphicRecord* graphic) {
  GraphicRecord *polyline = nullptr, *frame = nullptr;
  if (graphic) GeneratedChildren(graphic, &polyline, &frame);
  return polyline;
}

void Regen(GraphicRecord* curve) {
  if (!curve) return;
  int32_t n = Value(curve, kSegments, 30);
  const bool frame_on = Value(curve, kFrame, 0) != 0;
  const bool bezier = Value(curve, kType, 0) != 0;
  const bool smooth = Value(curve, kSmooth, 1) != 0;
  // 1. The span cap (a curve of fewer than two points has no span).
  const int64_t count = GraphicVertexCount(curve, 0, 0);
  if (count >= 2 && static_cast<int64_t>(n) * count > 1000) {
    n = static_cast<int32_t>(1000 / (count - 1));
    if (n < 2) {
      GraphicSetRegenMethod(curve, 0);
      return;
    }
    StoreValue(curve, kSegments, static_cast<uint16_t>(n));
  }
  // 2, 3. The curve polyline and the frame.
  GraphicRecord *polyline = nullptr, *frame = nullptr;
  GeneratedChildren(curve, &polyline, &frame);
  polyline = PreparePolyline(curve, polyline);
  if (!polyline) return;
  frame = PrepareFrame(curve, frame, frame_on);
  // 4.
  const int32_t closed = GraphicGetClosed(curve);
  GraphicSetClosed(polyline, closed);
  if (frame) GraphicSetClosed(frame, closed);
  // 5, 6.
  MergeDuplicateKnots(curve);
  std::vector<VertexRecord*> v = ControlPoints(curve);
  for (VertexRecord* p : v) prVertexSetSomeFlags(p, kControlSet, kControlMask);
  if (!closed && !v.empty()) {
    prVertexSetSomeFlags(v.front(), 0x20u, 0x20u);
    prVertexSetSomeFlags(v.back(), 0x20u, 0x20u);
  }
  // 7. Two points and no handles.
  if (v.size() == 2 && !IsHandle(v[0]) && !IsHandle(v[1])) {
    if (bezier) {
      const Pt a = PointOf(v[0]), b = PointOf(v[1]);
      const Pt third = a + (1.0 / 3) * (b - a), two_thirds = b + (1.0 / 3) * (a - b);
      VertexRecord* h1 = InsertHandle(curve, v[0], third, VertexGetZ(v[0]));
      VertexRecord* h2 = h1 ? InsertHandle(curve, h1, two_thirds, VertexGetZ(v[1])) : nullptr;
      for (VertexRecord* h : {h1, h2})
        if (h) prVertexSetSomeFlags(h, 0x80u, 0x80u | 0x10u);
    } else {
      Emitter out(polyline);
      for (VertexRecord* p : v)
        out.Copy(p, 0x40u | 0x10u | 0x20u | (frame_on ? 0u : kPenDown), 0x40u | 0x10u | 0x20u | 0x80u | kPenDown);
      return;  // keeps its regeneration mark
    }
  }
  // 8 to 10.
  const double s = 1.0 / n;
  {
    Emitter out(polyline);
    if (bezier)
      BezierSpans(curve, out, s, closed != 0, smooth);
    else
      SplineSpans(curve, out, s, closed != 0);
  }
  // 11.
  GraphicSetClosed(polyline, closed);
  GraphicSetDirty(curve, 0);
}

}  // namespace qv::splinegen
