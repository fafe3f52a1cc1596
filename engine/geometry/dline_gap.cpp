// Double lines: their end cut lines and gaps as named child graphics, the
// search for a gap along a path (CreateGap) and the hiding of a gap's
// stretch of a path polyline (MakeGap).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/graphic.h"
#include "core/ring_walk.h"
#include "core/vertex.h"
#include "modlx/app.h"
#include "modlx/distance.h"
#include "modlx/dline.h"
#include "modlx/graphic.h"
#include "modlx/graphic_style.h"
#include "modlx/heap.h"
#include "modlx/intersect.h"
#include "modlx/records.h"
#include "modlx/regen.h"
#include "modlx/vertex.h"

namespace qv::engine {
namespace {

constexpr const char* kStartName = "Start";
constexpr const char* kEndName = "End";
constexpr const char* kGapName = "Gap";
constexpr const char* kDoubleLineKind = "QVW25DblLine";
// Info strings are compared on what fits a buffer of this size.
constexpr int32_t kNameBuffer = 10;
// The vertex flags that the children of a double line never carry.
constexpr uint16_t kChildClearedFlags = 0x80 | 0x40 | 0x20 | 0x10 | VERTEX_PEN_DOWN;
// The path is the double line's first child with this filter.
constexpr int32_t kPathFilter = GRAPHIC_GENERATED;
constexpr double kProbeTolerance = 1e-7;

GraphicRecord* FindNamed(GraphicRecord* g, const char* name) {
  if (!g || !name) return nullptr;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, 1); c; c = GraphicNext(g, &it, 0, 1)) {
    char buffer[kNameBuffer] = {};
    GraphicGetInfoString(c, buffer, kNameBuffer, nullptr);
    if (std::strcmp(buffer, name) == 0) return c;
  }
  return nullptr;
}

// The child name for the end vertex: "Start" at the first vertex, "End"
// at the last, null otherwise.
const char* EndName(GraphicRecord* g, const VertexRecord* end) {
  if (!g || !end || !g->first_vertex) return nullptr;
  if (end == g->first_vertex) return kStartName;
  if (end == g->first_vertex->prev) return kEndName;
  return nullptr;
}

// The vertices of the ring in order.
std::vector<VertexRecord*> Ring(GraphicRecord* g) {
  std::vector<VertexRecord*> out;
  if (!g || !g->first_vertex) return out;
  out.reserve(static_cast<size_t>(std::max(g->vertex_count, 1)));
  RingForEach(g->first_vertex, [&](VertexRecord* v) { out.push_back(v); });
  return out;
}

// The segments walked along a path: consecutive vertices of the ring, and
// for a closed path whose last vertex is not back at its first the
// closing segment as well.
struct Segment {
  VertexRecord* from;
  VertexRecord* to;
  int32_t to_index;  // index of `to` in the ring; the ring size for the closing segment
};

std::vector<Segment> Segments(GraphicRecord* path, const std::vector<VertexRecord*>& ring) {
  std::vector<Segment> out;
  const size_t n = ring.size();
  for (size_t i = 1; i < n; ++i) out.push_back({ring[i - 1], ring[i], static_cast<int32_t>(i)});
  if (n > 2 && GraphicGetClosed(path) && !VertexEqual(ring[n - 1], ring[0]))
    out.push_back({ring[n - 1], ring[0], static_cast<int32_t>(n)});
  return out;
}

// A hit of one of the three points on a segment; on equal parameters the
// end point goes before the middle before the start point.
struct Hit {
  double along;
  double across;
  int32_t which;  // 0 end point, 1 middle, 2 start point
};

void SortHits(std::vector<Hit>* hits) {
  std::sort(hits->begin(), hits->end(), [](const Hit& a, const Hit& b) {
    if (a.along != b.along) return a.along < b.along;
    return a.which < b.which;
  });
}

void ClearPenDown(VertexRecord* v) {
  if (v) v->flags = static_cast<uint16_t>(v->flags & ~VERTEX_PEN_DOWN);
}

// Inserts a copy of p after `after`, with after's flags and the pen-down
// flag set or cleared.
VertexRecord* InsertWithFlags(GraphicRecord* path, VertexRecord* after, const VertexRecord* p, bool pen_down) {
  VertexRecord v = StackVertex(p->x, p->y, p->z);
  VertexCopyFlags(&v, after);
  v.flags = static_cast<uint16_t>(pen_down ? (v.flags | VERTEX_PEN_DOWN) : (v.flags & ~VERTEX_PEN_DOWN));
  return GraphicVertexInsert(path, after, &v);
}

// On a segment whose end is drawn, inserts p after its start.
void InsertOnSegment(GraphicRecord* path, const Segment& s, const VertexRecord* p, bool pen_down) {
  if (s.to->flags & VERTEX_PEN_DOWN) InsertWithFlags(path, s.from, p, pen_down);
}

}  // namespace
}  // namespace qv::engine

using namespace qv::engine;

MODLX_API int32_t MODLX_CALL DoubleLineDeleteCutLine(GraphicRecord* dline, const char* name) {
  GraphicRecord* c = FindNamed(dline, name);
  if (!c) return 0;
  GraphicDelete(dline, c);
  GraphicDispose(&c);
  return 1;
}

MODLX_API int32_t MODLX_CALL DoubleLineSetCutLine(GraphicRecord* dline, const VertexRecord* end,
                                                  const VertexRecord* point1, const VertexRecord* point2) {
  const char* name = EndName(dline, end);
  if (!name) return 0;
  if (!point1) {
    DoubleLineDeleteCutLine(dline, name);
    return 1;
  }
  if (!point2) return 0;
  GraphicRecord* child = FindNamed(dline, name);
  bool made = false;
  if (!child) {
    child = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
    if (!child) {
      MODLXSetResult(1);
      return 0;
    }
    GraphicSetInfoString(child, name);
    GraphicAdd(dline, child);
    made = true;
  }
  auto fail = [&]() {
    if (made) {
      GraphicDelete(dline, child);
      GraphicDispose(&child);
    }
    MODLXSetResult(1);
    return 0;
  };
  if (child->vertex_count < 2) {
    VertexRecord* scratch = VertexNewEx(0, 0, 0);
    if (!scratch) return fail();
    prVertexSetSomeFlags(scratch, 0, kChildClearedFlags);
    bool ok = true;
    while (ok && child->vertex_count < 2) ok = GraphicVertexAdd(child, scratch) != nullptr;
    VertexDispose(&scratch);
    if (!ok) return fail();
  }
  while (child->vertex_count > 2) {
    VertexRecord* front = child->first_vertex;
    GraphicVertexDelete(child, front);
    VertexDispose(&front);
  }
  VertexRecord* v0 = child->first_vertex;
  VertexSetFrom(v0, nullptr, point1->x, point1->y, point1->z);
  VertexSetFrom(v0->next, nullptr, point2->x, point2->y, point2->z);
  GraphicSetDirty(dline, 1);
  return 1;
}

MODLX_API int32_t MODLX_CALL DoubleLineGetCutLine(GraphicRecord* dline, const VertexRecord* end,
                                                  VertexRecord* point1, VertexRecord* point2) {
  GraphicRecord* child = FindNamed(dline, EndName(dline, end));
  if (!child || child->vertex_count != 2 || !child->first_vertex) return 0;
  const VertexRecord* v0 = child->first_vertex;
  const VertexRecord* v1 = v0->next;
  if (point1) point1->x = v0->x, point1->y = v0->y, point1->z = v0->z;
  if (point2) point2->x = v1->x, point2->y = v1->y, point2->z = v1->z;
  return 1;
}

MODLX_API GraphicRecord* MODLX_CALL CreateGap(GraphicRecord* path, VertexRecord** point1, VertexRecord** point2,
                                              const VertexRecord* middle, const VertexRecord* offset) {
  if (!path || !point1 || !point2 || !*point1 || !*point2 || !middle) return nullptr;
  const std::vector<VertexRecord*> ring = Ring(path);
  if (ring.empty()) return nullptr;
  const std::vector<Segment> segments = Segments(path, ring);
  const double ox = offset ? offset->x : 0, oy = offset ? offset->y : 0;
  // The probes, in the order of Hit::which.
  const VertexRecord* points[3] = {*point2, middle, *point1};
  VertexRecord probe[3];
  for (int k = 0; k < 3; ++k) probe[k] = StackVertex(points[k]->x - ox, points[k]->y - oy, 0);

  int32_t previous = 0, last = 0;
  int32_t found = 0;  // 1 in order, -1 opposite
  for (int pass = 0; pass < 2 && !found; ++pass) {
    for (const Segment& s : segments) {
      std::vector<Hit> hits;
      for (int k = 0; k < 3; ++k) {
        double u = -1, t = 0;
        SegmentsIntersection(s.from, s.to, &probe[k], points[k], &u, &t, nullptr);
        if (!(u > 0 && u <= 1)) continue;
        if (k == 1 && !(std::fabs(t - 1) <= kProbeTolerance)) continue;
        hits.push_back({u, t, k});
      }
      SortHits(&hits);
      for (const Hit& h : hits) {
        const bool on = std::fabs(h.across - 1) <= kProbeTolerance;
        const int32_t event = h.which == 1 ? 2 : !on ? 0 : h.which == 2 ? 1 : 4;
        const int32_t code = previous * 100 + last * 10 + event;
        if (code == 124 || code == 241 || code == 412) found = 1;
        if (code == 421 || code == 142 || code == 214) found = -1;
        previous = last;
        last = event;
        if (found) break;
      }
      if (found) break;
    }
  }
  if (!found) return nullptr;
  GraphicRecord* gap = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
  if (!gap) return nullptr;
  const VertexRecord* order[3] = {found > 0 ? *point1 : *point2, middle, found > 0 ? *point2 : *point1};
  for (const VertexRecord* p : order) {
    if (!GraphicVertexAdd(gap, p)) {
      GraphicDispose(&gap);
      return nullptr;
    }
  }
  if (found < 0) std::swap(*point1, *point2);
  return gap;
}

MODLX_API int32_t MODLX_CALL MakeGap(GraphicRecord* path, const VertexRecord* a, const VertexRecord* b,
                                     const VertexRecord* m) {
  if (!path || !a || !b || !m) return 0;
  const double dx = a->x - b->x, dy = a->y - b->y;
  const double d2 = dx * dx + dy * dy;
  if (d2 == 0 || !std::isfinite(d2)) return 0;
  const std::vector<VertexRecord*> ring = Ring(path);
  if (ring.empty()) return 0;
  const std::vector<Segment> segments = Segments(path, ring);
  // The points, in the order of Hit::which.
  const VertexRecord* points[3] = {b, m, a};
  int32_t previous = 0, last = 0;
  int32_t seg_a = 0, seg_b = 0, pass_a = 0, pass_b = 0;
  bool found = false;
  for (int pass = 0; pass < 2 && !found; ++pass) {
    for (size_t i = 0; i < segments.size() && !found; ++i) {
      const Segment& s = segments[i];
      std::vector<Hit> hits;
      for (int k = 0; k < 3; ++k) {
        double t = 0;
        VertexRecord foot = StackVertex(0, 0, 0);
        Perpendicular(points[k], s.from, s.to, &t, &foot);
        const double fx = foot.x - points[k]->x, fy = foot.y - points[k]->y;
        if (!(t > 0 && t <= 1) || !(fx * fx + fy * fy <= 1e-8 * d2)) continue;
        hits.push_back({t, 0, k});
      }
      SortHits(&hits);
      for (const Hit& h : hits) {
        const int32_t event = h.which == 2 ? 1 : h.which == 1 ? 2 : 4;
        if (h.which == 2) seg_a = static_cast<int32_t>(i), pass_a = pass;
        if (h.which == 0) seg_b = static_cast<int32_t>(i), pass_b = pass;
        if (event == 4 && previous == 1 && last == 2) {
          found = true;
          break;
        }
        previous = last;
        last = event;
      }
    }
  }
  if (!found) return 0;
  // A and B on one segment the wrong way round (the gap runs all the way
  // round the path) cannot be cut into this segment.
  if (seg_a == seg_b && pass_a != pass_b) return 0;

  const Segment sa = segments[static_cast<size_t>(seg_a)];
  const Segment sb = segments[static_cast<size_t>(seg_b)];
  const int32_t n = static_cast<int32_t>(ring.size());
  const bool a_drawn = (sa.to->flags & VERTEX_PEN_DOWN) != 0;
  if (seg_a == seg_b) {
    if (!a_drawn) return 1;
    // V, A (drawn from V), B (hidden from A), W (drawn from B).
    if (VertexRecord* made = InsertWithFlags(path, sa.from, a, true))
      InsertWithFlags(path, made, b, false);
  } else if (seg_a < seg_b) {
    if (a_drawn) InsertWithFlags(path, sa.from, a, true);
    for (int32_t k = sa.to_index; k <= sb.to_index - 1 && k < n; ++k) ClearPenDown(ring[static_cast<size_t>(k)]);
    InsertOnSegment(path, sb, b, false);
  } else {
    // The gap runs across the path's start.
    for (int32_t k = 0; k <= sb.to_index - 1; ++k) ClearPenDown(ring[static_cast<size_t>(k)]);
    InsertOnSegment(path, sb, b, false);
    if (a_drawn) InsertWithFlags(path, sa.from, a, true);
    for (int32_t k = sa.to_index; k < n; ++k) ClearPenDown(ring[static_cast<size_t>(k)]);
  }
  GraphicSetExtentsDirty(path, 1);
  return 1;
}

MODLX_API int32_t MODLX_CALL DoubleLineSetGap(GraphicRecord* dline, GraphicRecord* gap) {
  if (!dline || !gap) return 0;
  GraphicSetInfoString(gap, kGapName);
  for (VertexRecord* v : Ring(gap)) v->flags = static_cast<uint16_t>(v->flags & ~kChildClearedFlags);
  GraphicSetRegenMethod(dline, 0);
  GraphicAdd(dline, gap);
  AppRecord* app = AppGetCurrentApp();
  GraphicSetRegenMethod(dline, app ? RegenMethodFromName(app, kDoubleLineKind) : 0);
  GraphicSetExtentsDirty(dline, 1);
  GraphicSetDirty(dline, 1);
  return 1;
}

MODLX_API int32_t MODLX_CALL DoubleLineCreateGap(GraphicRecord* dline, VertexRecord* point1, VertexRecord* point2,
                                                 const VertexRecord* middle, const VertexRecord* offset) {
  if (!dline) return 0;
  uintptr_t it = 0;
  GraphicRecord* path = GraphicFirst(dline, &it, 0, kPathFilter);
  GraphicRecord* gap = CreateGap(path, &point1, &point2, middle, offset);
  if (!gap) return 0;
  return DoubleLineSetGap(dline, gap);
}

MODLX_API int32_t MODLX_CALL DoubleLineMakeGap(GraphicRecord* path, GraphicRecord* gap) {
  if (!gap || gap->vertex_count < 3 || !gap->first_vertex) return 0;
  const VertexRecord* a = gap->first_vertex;
  const VertexRecord* m = a->next;
  const VertexRecord* b = m->next;
  return MakeGap(path, a, b, m);
}
