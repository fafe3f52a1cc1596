// A graphic's vertex ring: adding, inserting and removing vertices (each a
// copy of the point given), and walks with 16-bit vertex masks.
#include "core/extents.h"
#include "core/graphic.h"
#include "core/ring_walk.h"
#include "core/vertex.h"
#include "core/wrapper.h"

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
