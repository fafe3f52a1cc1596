// The conversion of multilines: each MLINE a group of element polylines
// drawn from its vertices and element parameters, styled at the end of the
// import from the MLINESTYLE objects (line types, colours and the fill
// between the outer elements, drawn below them).
#include <cctype>
#include <cmath>
#include <vector>

#include "import_context.h"

namespace dxf {

namespace {

bool Finite(const DxfPoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

// Builds one polyline per element and grows them side by side: the outer loop walks the vertices,
// the inner one the elements, so each vertex adds a run of points to each polyline it has
// parameters for. Scaling by unit_ touches positions and parameters, not the direction and miter
// vectors.
bool DxfImportContext::ConvertMline(const DxfEntityHead& head) {
  const auto* m = static_cast<const DxfMlineRecord*>(head.body);
  if (!m || m->element_count <= 0 || m->vertex_count <= 0 || !m->vertices) {
    failure_ |= kFailDegenerate;
    return false;
  }
  const int32_t e_count = m->element_count;
  std::vector<GraphicRecord*> elements;
  // Frees the element graphics while this function still owns them, so it is for use only before
  // they start to join the group.
  const auto abandon = [&]() {
    for (GraphicRecord*& g : elements) GraphicDispose(&g);
  };
  for (int32_t e = 0; e < e_count; ++e) {
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    if (!g) {
      abandon();
      failure_ |= kContextOutOfMemory;
      return false;
    }
    elements.push_back(g);
  }
  for (int32_t i = 0; i < m->vertex_count; ++i) {
    const DxfMlineVertex& v = m->vertices[i];
    // A vertex left out here adds nothing to any element; each polyline goes on from the vertex
    // before it to the one after.
    if (!Finite(v.position) || !Finite(v.direction) || !Finite(v.miter) || !v.elements) continue;
    const DxfPoint3 at{v.position.x * unit_, v.position.y * unit_, v.position.z * unit_};
    // The lists may hold fewer entries than their counts say, so both loops stop at what was read.
    // With three elements and elements_read 2, the third polyline gets no point here.
    for (int32_t e = 0; e < e_count && e < v.elements_read; ++e) {
      const DxfMlineParams& p = v.elements[e];
      const int32_t n = std::min<int32_t>(p.count, p.read);
      if (n <= 0 || !p.values) continue;
      GraphicRecord* g = elements[static_cast<size_t>(e)];
      // The first parameter is measured along the miter, the others along the direction from the
      // point it gives. Position (10, 0), miter (0, 1), direction (1, 0) and values 0.5, 0, 4 with
      // unit_ 1 give (10, 0.5) twice, then (14, 0.5).
      const double p0 = p.values[0] * unit_;
      if (!std::isfinite(p0)) continue;
      const DxfPoint3 s{at.x + p0 * v.miter.x, at.y + p0 * v.miter.y, at.z + p0 * v.miter.z};
      const int32_t have = GraphicVertexCount(g, 0, -1);
      VertexRecord* last = have ? GraphicVertexAt(g, have - 1) : nullptr;
      // The pen state alternates across vertices: the start point is pen down unless the last
      // point already was.
      const bool down = !last || !(VertexGetFlags(last) & VERTEX_PEN_DOWN);
      if (!AddVertex(g, s.x, s.y, s.z, down ? VERTEX_PEN_DOWN : 0, VERTEX_PEN_DOWN)) {
        abandon();
        return false;
      }
      for (int32_t j = 1; j < n; ++j) {
        const double pj = p.values[j] * unit_;
        // Only this point is skipped; the pen flag follows j, so later points keep theirs.
        if (!std::isfinite(pj)) continue;
        if (!AddVertex(g, s.x + pj * v.direction.x, s.y + pj * v.direction.y, s.z + pj * v.direction.z,
                       (j % 2) ? 0 : VERTEX_PEN_DOWN, VERTEX_PEN_DOWN)) {
          abandon();
          return false;
        }
      }
    }
  }
  GraphicRecord* group = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!group || !GraphicAdd(target_, group)) {
    GraphicDispose(&group);
    abandon();
    failure_ |= kContextOutOfMemory;
    return false;
  }
  // The elements must join in their stored order, because ApplyMlineStyle pairs children with
  // style elements by position.
  for (GraphicRecord*& g : elements) {
    if (!GraphicAdd(group, g)) {
      GraphicDispose(&g);
      failure_ |= kContextOutOfMemory;
      return false;
    }
    g = nullptr;
  }
  // Styled when the import ends; not for the thrown-away "*D" blocks.
  if (m->style && *m->style && target_ != scratch_) {
    try {
      multilines_.push_back({group, m->style});
    } catch (const std::bad_alloc&) {
      failure_ |= kContextOutOfMemory;
      return false;
    }
  }
  return true;  // the group takes no attributes of the entity
}

void DxfImportContext::ApplyMlineStyle(GraphicRecord* group, const std::string& name) {
  const DxfMlineStyleRecord* style = nullptr;
  for (const DxfMlineStyleRecord* s = styles_; s && !style; s = s->next)
    if (SameNoCaseText(s->name, name.c_str())) style = s;
  // Equal counts keep the index into style->elements in range below, so this test has to come
  // before the fill joins the group.
  if (!style || !style->elements || GraphicCount(group, 0, -1) != style->element_count) return;
  std::vector<GraphicRecord*> children;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(group, &it, 0, -1); g; g = GraphicNext(group, &it, 0, -1)) children.push_back(g);
  for (size_t i = 0; i < children.size(); ++i) {
    const DxfMlineStyleElement& e = style->elements[i];
    if (e.line_type && *e.line_type) GraphicSetPenStyle(children[i], LineStyleOf(e.line_type));
    GraphicSetPenColor(children[i], PenColourOf(e.colour));
  }
  if (!(style->flags & 1) || children.empty()) return;
  GraphicRecord* fill = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!fill) {
    failure_ |= kContextOutOfMemory;
    return;
  }
  // Reversing the last element makes one ring: A0 A1 A2 and B0 B1 B2 become A0 A1 A2 B2 B1 B0,
  // then A0 again. No point is pen down.
  const auto copy = [&](GraphicRecord* from, bool reverse) {
    const int32_t n = GraphicVertexCount(from, 0, -1);
    for (int32_t k = 0; k < n; ++k) {
      VertexRecord* v = GraphicVertexAt(from, reverse ? n - 1 - k : k);
      if (!v || !AddVertex(fill, VertexGetX(v), VertexGetY(v), VertexGetZ(v), 0, VERTEX_PEN_DOWN)) return false;
    }
    return true;
  };
  VertexRecord* first = GraphicVertexAt(children.front(), 0);
  const bool ok = copy(children.front(), false) && copy(children.back(), true) &&
                  (!first || AddVertex(fill, VertexGetX(first), VertexGetY(first), VertexGetZ(first), 0,
                                       VERTEX_PEN_DOWN));
  // The lines keep their styles; only the fill is given up.
  if (!ok) {
    GraphicDispose(&fill);
    return;
  }
  GraphicSetClosed(fill, 1);
  GraphicSetBrushStyle(fill, 1);
  GraphicSetBrushColor(fill, static_cast<int32_t>(MapDxfColor(colours_, style->fill_colour)));
  if (!GraphicSetFirstChild(group, fill)) {
    GraphicDispose(&fill);
    failure_ |= kContextOutOfMemory;
  }
}

}  // namespace dxf
