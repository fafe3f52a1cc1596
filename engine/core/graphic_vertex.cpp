// A graphic's vertex ring: adding, inserting and removing vertices (each a
// copy of the point given), appending copies of a run of another ring in
// one pass, and walks with 16-bit vertex masks.
#include <cfloat>

#include "core/extents.h"
#include "core/graphic.h"
#include "core/heap_internal.h"
#include "core/ring_walk.h"
#include "core/vertex.h"
#include "core/wrapper.h"
#include "modlx/heap.h"

namespace qv::engine {
namespace {

inline bool VertexMatches(const VertexRecord* v, int32_t mask) {
  uint16_t m = static_cast<uint16_t>(mask);
  return m == 0xFFFF || (v->flags & m) == m;
}

bool Clean(const GraphicRecord* g) {
  return !HasFlag(g, kFlagExtentsDirty) && !GraphicIsFlexiExtents(const_cast<GraphicRecord*>(g));
}

// Links v into g's ring after `after` (null: after the last, becoming
// first when `first` is set).
void Link(GraphicRecord* g, VertexRecord* after, VertexRecord* v, bool make_first) {
  VertexRecord* first = g->first_vertex;
  if (!first) {
    v->next = v->prev = v;
    g->first_vertex = v;
  } else {
    VertexRecord* before = after ? after : first->prev;
    v->prev = before;
    v->next = before->next;
    before->next->prev = v;
    before->next = v;
    if (make_first) g->first_vertex = v;
  }
  ++g->vertex_count;
  g->header.flags |= GRAPHIC_NEEDS_REGEN;
  v->owner = g;
}

// The boxes of the graphic's ancestors grow by the point, from `from`
// upwards while they are clean, stopping after the first root.
void GrowAncestors(GraphicRecord* from, const VertexRecord* v) {
  for (GraphicRecord* a = from; a && Clean(a); a = ParentGraphic(a)) {
    GrowByPoint(&a->header, v->x, v->y, v->z);
    if (HasFlag(a, GRAPHIC_ROOT)) break;
  }
}

// The box of a run of points in the float bounds the boxes keep.  Growing
// a box by its two corners gives what growing it by every point would: a
// dirty box takes the first corner and then grows, and the bounds are a
// minimum and a maximum of the narrowed coordinates either way.  Narrowing
// keeps the order of coordinates within the float range and takes the
// others (NaNs too) to the unset bound, the largest float; so the run keeps
// the extremes of its coordinates within range, narrowed at the end, and
// whether one lay beyond, which makes the upper bound unset.
struct RunBox {
  bool any = false;
  double lx = 0, ly = 0, lz = 0, hx = 0, hy = 0, hz = 0;  // within range
  bool in_x = false, in_y = false, in_z = false;           // some within range
  bool out_x = false, out_y = false, out_z = false;        // some beyond
  static bool Within(double v) {
    return v <= static_cast<double>(FLT_MAX) && v >= -static_cast<double>(FLT_MAX);
  }
  static void Axis(double v, double& lo, double& hi, bool& in, bool& out) {
    if (!Within(v)) {
      out = true;
    } else if (!in) {
      lo = hi = v;
      in = true;
    } else {
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
  }
  void Take(double x, double y, double z) {
    any = true;
    Axis(x, lx, hx, in_x, out_x);
    Axis(y, ly, hy, in_y, out_y);
    Axis(z, lz, hz, in_z, out_z);
  }
  static float Low(double lo, bool in) { return in ? NarrowBound(lo) : kUnsetBound; }
  static float High(double hi, bool in, bool out) { return in && !out ? NarrowBound(hi) : kUnsetBound; }
  void GrowInto(RecordHeader* h) const {
    GrowByPoint(h, Low(lx, in_x), Low(ly, in_y), Low(lz, in_z));
    GrowByPoint(h, High(hx, in_x, out_x), High(hy, in_y, out_y), High(hz, in_z, out_z));
  }
};

// GrowAncestors for a whole run.
void GrowAncestorsByRun(GraphicRecord* from, const RunBox& box) {
  for (GraphicRecord* a = from; a && Clean(a); a = ParentGraphic(a)) {
    box.GrowInto(&a->header);
    if (HasFlag(a, GRAPHIC_ROOT)) break;
  }
}

}  // namespace
}  // namespace qv::engine

using namespace qv::engine;

MODLX_API VertexRecord* MODLX_CALL GraphicVertexAdd(GraphicRecord* graphic,
                                                    const VertexRecord* vertex) {
  if (!graphic || !vertex) return nullptr;
  VertexRecord* v = NewVertex(vertex->x, vertex->y, vertex->z, vertex->flags);
  if (!v) return nullptr;
  Link(graphic, nullptr, v, false);
  WrapperNotify(graphic->header.wrapper, kWrapperVertexListChanged, 0);
  DropViewBoxesUp(graphic);
  if (graphic->kind == GRAPHIC_KIND_ARC) {
    GraphicSetExtentsDirty(graphic, 1);
  } else if (!(vertex->flags & VERTEX_NO_EXTENTS)) {
    if (Clean(graphic)) {
      if (graphic->regen_id != 0)
        GraphicSetExtentsDirty(graphic, 1);
      else
        GrowByPoint(&graphic->header, v->x, v->y, v->z);
    }
    GrowAncestors(ParentGraphic(graphic), v);
  }
  return v;
}

MODLX_API int32_t MODLX_CALL GraphicVertexAddCopies(GraphicRecord* graphic, GraphicRecord* source,
                                                    int32_t first, int32_t count, const Matrix* matrix,
                                                    uint32_t bits, uint32_t mask) {
  if (!graphic || !source || first < 0 || first >= source->vertex_count) return 0;
  if (count < 0 || count > source->vertex_count - first) count = source->vertex_count - first;
  if (count == 0) return 0;
  VertexRecord* s = source->first_vertex;
  for (int32_t i = 0; i < first; ++i) s = s->next;
  // The copies are chained on their own first, so that a failure leaves
  // the graphic untouched (and a graphic can copy its own vertices).
  VertexRecord* head = nullptr;
  VertexRecord* tail = nullptr;
  RunBox box;
  constexpr int32_t kBatch = 256;
  void* cells[kBatch];
  for (int32_t done = 0; done < count;) {
    const int32_t want = count - done < kBatch ? count - done : kBatch;
    const int32_t made = heap::NewBlocks(static_cast<int32_t>(sizeof(VertexRecord)), want, cells);
    for (int32_t k = 0; k < made; ++k, s = s->next) {
      auto* v = static_cast<VertexRecord*>(cells[k]);
      if (matrix) {
        const Point3 p = TransformPoint(matrix, s->x, s->y, s->z);
        v->x = p.x, v->y = p.y, v->z = p.z;
      } else {
        v->x = s->x, v->y = s->y, v->z = s->z;
      }
      v->flags = static_cast<uint16_t>((s->flags & ~mask) | bits);
      v->owner = graphic;
      v->prev = tail;
      if (tail) tail->next = v;
      else head = v;
      tail = v;
      if (!(v->flags & VERTEX_NO_EXTENTS)) box.Take(v->x, v->y, v->z);
    }
    done += made;
    if (made < want) {
      while (head) {
        VertexRecord* next = head->next;
        MODLXDisposeEx(head);
        head = next;
      }
      return -1;
    }
  }
  if (VertexRecord* ring = graphic->first_vertex) {
    VertexRecord* last = ring->prev;
    last->next = head;
    head->prev = last;
    tail->next = ring;
    ring->prev = tail;
  } else {
    head->prev = tail;
    tail->next = head;
    graphic->first_vertex = head;
  }
  graphic->vertex_count += count;
  graphic->header.flags |= GRAPHIC_NEEDS_REGEN;
  WrapperNotify(graphic->header.wrapper, kWrapperVertexListChanged, 0);
  DropViewBoxesUp(graphic);
  if (graphic->kind == GRAPHIC_KIND_ARC) {
    GraphicSetExtentsDirty(graphic, 1);
  } else if (box.any) {
    if (Clean(graphic)) {
      if (graphic->regen_id != 0)
        GraphicSetExtentsDirty(graphic, 1);
      else
        box.GrowInto(&graphic->header);
    }
    GrowAncestorsByRun(ParentGraphic(graphic), box);
  }
  return count;
}

MODLX_API VertexRecord* MODLX_CALL GraphicVertexInsert(GraphicRecord* graphic, VertexRecord* after,
                                                       const VertexRecord* vertex) {
  if (!graphic || !vertex) return nullptr;
  if (!graphic->first_vertex) return GraphicVertexAdd(graphic, vertex);
  VertexRecord* v = NewVertex(vertex->x, vertex->y, vertex->z, vertex->flags);
  if (!v) return nullptr;
  Link(graphic, after, v, after == nullptr);
  // Insertion tells the wrapper as adding does.
  WrapperNotify(graphic->header.wrapper, kWrapperVertexListChanged, 0);
  DropViewBoxesUp(graphic);
  if (graphic->kind == GRAPHIC_KIND_ARC) GraphicSetExtentsDirty(graphic, 1);
  if (v->flags & VERTEX_HANDLE) GrowAncestors(graphic, v);
  return v;
}

MODLX_API void MODLX_CALL GraphicVertexDelete(GraphicRecord* graphic, VertexRecord* vertex) {
  if (!graphic || !vertex) return;
  vertex->owner = nullptr;
  if (graphic->first_vertex == vertex)
    graphic->first_vertex = vertex->next == vertex ? nullptr : vertex->next;
  if (vertex->next) {
    vertex->prev->next = vertex->next;
    vertex->next->prev = vertex->prev;
  }
  vertex->next = vertex->prev = nullptr;
  --graphic->vertex_count;
  WrapperNotify(vertex->wrapper, kWrapperVertexOwnerChanged, 0);
  WrapperNotify(graphic->header.wrapper, kWrapperVertexListChanged, 0);
  GraphicSetExtentsDirty(graphic, 1);
  graphic->header.flags |= GRAPHIC_NEEDS_REGEN;
}

MODLX_API int32_t MODLX_CALL GraphicVertexCount(GraphicRecord* graphic, intptr_t, int32_t mask) {
  if (!graphic) return 0;
  if (static_cast<uint16_t>(mask) == 0xFFFF) return graphic->vertex_count;
  int32_t n = 0;
  RingForEach(graphic->first_vertex, [&n, mask](VertexRecord* v) {
    if (VertexMatches(v, mask)) ++n;
  });
  return n;
}

MODLX_API VertexRecord* MODLX_CALL GraphicVertexAt(GraphicRecord* graphic, int32_t index) {
  if (!graphic || index < 0 || index >= graphic->vertex_count) return nullptr;
  VertexRecord* v = graphic->first_vertex;
  while (index-- > 0) v = v->next;
  return v;
}

MODLX_API VertexRecord* MODLX_CALL GraphicVertexFirst(GraphicRecord* graphic, uintptr_t* iterator,
                                                      intptr_t, int32_t mask) {
  if (iterator) *iterator = 0;
  if (!graphic || !graphic->first_vertex) return nullptr;
  return qv::engine::RingWalkFirst(graphic->first_vertex, iterator,
                                   [mask](VertexRecord* v) { return VertexMatches(v, mask); });
}

MODLX_API VertexRecord* MODLX_CALL GraphicVertexNext(GraphicRecord* graphic, uintptr_t* iterator,
                                                     intptr_t, int32_t mask) {
  if (!graphic || !iterator || !*iterator) return nullptr;
  return qv::engine::RingWalkNext(graphic->first_vertex, iterator,
                                  [mask](VertexRecord* v) { return VertexMatches(v, mask); });
}

MODLX_API VertexRecord* MODLX_CALL GraphicVertexLast(GraphicRecord* graphic, uintptr_t* iterator,
                                                     intptr_t ignored, int32_t mask) {
  if (iterator) *iterator = 0;
  if (!graphic || !graphic->first_vertex) return nullptr;
  uintptr_t it = reinterpret_cast<uintptr_t>(graphic->first_vertex->prev);
  VertexRecord* v = GraphicVertexPrev(graphic, &it, ignored, mask);
  if (iterator) *iterator = it;
  return v;
}

MODLX_API VertexRecord* MODLX_CALL GraphicVertexPrev(GraphicRecord* graphic, uintptr_t* iterator,
                                                     intptr_t, int32_t mask) {
  if (!graphic || !iterator || !*iterator) return nullptr;
  return qv::engine::RingWalkPrev(graphic->first_vertex, iterator,
                                  [mask](VertexRecord* v) { return VertexMatches(v, mask); });
}
