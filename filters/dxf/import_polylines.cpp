// The conversion of the entities made of vertex lists: the POLYLINE
// sequence (2D and 3D polylines with bulges, polygon meshes and polyface
// meshes, their VERTEX records and the closing POLYLINE head), TRACE and
// SOLID outlines and 3DFACE surfaces.  A number that is not finite makes
// its entity degenerate (dropped).
#include <cmath>
#include <cstdlib>
#include <vector>

#include "dxf_extrusion.h"
#include "import_context.h"

namespace dxf {

namespace {

bool Finite(const DxfPoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A face index of a polyface record: |i| - 1 in 32 bits, -1 for none.
int32_t FaceIndex(int16_t i) { return i == 0 ? -1 : std::abs(static_cast<int32_t>(i)) - 1; }

}  // namespace

int32_t DxfImportContext::BeginVertexGraphic(int16_t kind) {
  GraphicDispose(&polyline_);
  polyline_first_seen_ = false;
  if (failure_) return 0;
  polyline_ = GraphicNewEx(app_, -1, kind, nullptr, 0);
  if (!polyline_) {
    failure_ |= kContextOutOfMemory;
    return 0;
  }
  return 1;
}

// One VERTEX of the current polyline: a face record becomes a facet, a
// spline-fit vertex of a mesh is ignored, any other adds its position
// (after the arc points of the previous vertex's bulge).
bool DxfImportContext::ConvertVertex(const DxfEntityHead& head) {
  auto* v = static_cast<DxfVertexRecord*>(head.body);
  if (!polyline_ || !v) return true;
  if ((v->flags & 0x08) && (v->flags & 0x40)) return true;
  if ((v->flags & 0x80) && !(v->flags & 0x40)) {
    FacetRecord* f = FacetNewEx(FaceIndex(v->face[0]), FaceIndex(v->face[1]), FaceIndex(v->face[2]),
                                FaceIndex(v->face[3]));
    if (!f) {
      failure_ |= kContextOutOfMemory;
      return false;
    }
    for (int e = 0; e < 4; ++e)
      if (v->face[e] < 0) EdgeSetIsVisible(f, e, 0);
    const bool added = GraphicGetKind(polyline_) == GRAPHIC_KIND_SURFACE ? GraphicFacetAdd(polyline_, f) != nullptr
                                                                         : true;
    FacetDispose(&f);
    if (!added) failure_ |= kContextOutOfMemory;
    return added;
  }
  if (!Finite(v->position) || !std::isfinite(head.elevation)) return true;  // the vertex is left out
  v->position = {v->position.x * unit_, v->position.y * unit_, (v->position.z + head.elevation) * unit_};
  if (!polyline_first_seen_) {
    polyline_first_seen_ = true;
    polyline_first_ = *v;
  } else if (std::fabs(previous_vertex_.bulge) > 1e-7 && !AddBulgePoints(previous_vertex_, *v)) {
    return false;
  }
  previous_vertex_ = *v;
  return AddVertex(polyline_, v->position.x, v->position.y, v->position.z, 0xF1);
}

bool DxfImportContext::AddBulgePoints(const DxfVertexRecord& a, const DxfVertexRecord& b) {
  BulgeArcPoints(a.position, b.position, a.bulge, arc_);
  for (const DxfPoint3& p : arc_)
    if (!AddVertex(polyline_, p.x, p.y, p.z, 0xF1)) return false;
  return true;
}

// The POLYLINE head at its SEQEND: closes, lifts and extrudes the outline,
// or gives a mesh its counts, and places the graphic.
bool DxfImportContext::ConvertPolylineEnd(const DxfEntityHead& head, bool& line_type) {
  GraphicRecord* g = polyline_;
  polyline_ = nullptr;
  const bool first_seen = polyline_first_seen_;
  polyline_first_seen_ = false;
  const auto* p = static_cast<const DxfPolylineRecord*>(head.body);
  if (!g || !p) {
    GraphicDispose(&g);
    return true;
  }
  current_ = g;
  const int16_t flags = p->flags;
  const bool mesh = (flags & 0x10) != 0;
  if (!Finite(p->elevation) || !Finite(head.extrusion) || !std::isfinite(head.thickness)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  if ((flags & 0x01) && !mesh && first_seen) {
    if (std::fabs(previous_vertex_.bulge) > 1e-7) {
      polyline_ = g;
      const bool ok = AddBulgePoints(previous_vertex_, polyline_first_);
      polyline_ = nullptr;
      if (!ok) return false;
    }
    const DxfPoint3& f = polyline_first_.position;
    // A ring that ends on its first vertex already is not closed again.
    const DxfPoint3& l = previous_vertex_.position;
    const bool ring = std::fabs(previous_vertex_.bulge) <= 1e-7 && GraphicVertexCount(g, 0, -1) > 2 &&
                      l.x == f.x && l.y == f.y && l.z == f.z;
    if (!ring && !AddVertex(g, f.x, f.y, f.z, 0xF1)) return false;
    GraphicSetClosed(g, 1);
  }
  const double z = p->elevation.z * unit_;
  if (z != 0 && GraphicGetKind(g) != GRAPHIC_KIND_SURFACE) {
    const int32_t n = GraphicVertexCount(g, 0, -1);
    for (int32_t i = 0; i < n; ++i)
      if (VertexRecord* v = GraphicVertexAt(g, i)) VertexSet(v, VertexGetX(v), VertexGetY(v), 0);
    VertexRecord* by = VertexNewEx(0, 0, z);
    Matrix* m = by ? MatrixOffsetEx(nullptr, by) : nullptr;
    VertexDispose(&by);
    if (!m) {
      failure_ |= kFailMatrix;
      return false;
    }
    GraphicTransform(g, m, 0, 1);
    MatrixDispose(&m);
  }
  const double width = p->start_width * unit_;
  const bool brush = parametric_marker_ && parametric_kind_ == 2;
  if (brush) {
    // A filled outline of this filter's own: its width is the pen's.
    const double pen = (p->start_width + p->end_width) / 2 * unit_;
    if (std::isfinite(pen)) GraphicSetPenWidth(g, pen);
  } else if (std::fabs(width) > 1e-7 && std::isfinite(width) && !(flags & 0x08) && !mesh &&
      GraphicGetKind(g) == GRAPHIC_KIND_VERTEX) {
    if (GraphicRecord* outline = DoubleLineOutline(g, width, std::fabs(head.thickness) <= 1e-7)) {
      GraphicDispose(&g);
      g = current_ = outline;
      line_type = false;
    }
  }
  if (!ApplyExtrusion(g, head.extrusion)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  if (std::fabs(head.thickness) > 1e-7 && !(flags & 0x08) && !mesh &&
      !ExtrudeByThickness(g, head.extrusion, head.thickness)) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  if (mesh) {
    GraphicSetMeshCounts(g, p->mesh_m, p->mesh_n);
    GraphicSetClosedFlags(g, ((flags & 0x01) ? 1 : 0) | ((flags & 0x20) ? 2 : 0));
  }
  return Place(g, target_);
}

// A wide polyline's outline as the double-line kind makes it, with both
// ends capped and filled unless the header turns filling off or the
// polyline is thick.  The kind works on a copy attached to the drawing, so
// that the polyline stays as it was when the kind is not installed or makes
// no outline (null then).
GraphicRecord* DxfImportContext::DoubleLineOutline(GraphicRecord* polyline, double width, bool may_fill) {
  const int32_t method = app_ ? RegenMethodFromName(app_, "QVW25DblLine") : 0;
  if (!method || !drawing_) return nullptr;
  GraphicRecord* dline = GraphicCopyEx(polyline, nullptr, 0, GRAPHIC_COPY_VERTICES);
  if (!dline) return nullptr;
  GraphicSetPenStyle(dline, LineStyleOf("CONTINUOUS"));
  GraphicAttach(dline, drawing_);
  GraphicSetRegenMethod(dline, method);
  const int32_t base = RegenMethodGetBaseID(app_, method);
  uint16_t cap = 1;
  RegenMethodSetProperty(app_, method, dline, base + 1, VT_R8, &width);
  RegenMethodSetProperty(app_, method, dline, base + 3, VT_UI2, &cap);
  RegenMethodSetProperty(app_, method, dline, base + 4, VT_UI2, &cap);
  if (may_fill && (!header_ || header_->fillmode == 1)) {
    GraphicSetBrushStyle(dline, 1);
    GraphicSetBrushColor(dline, -5);
  }
  RegenMethodRegen(app_, method, dline);
  GraphicRecord* outline = nullptr;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(dline, &it, 0, GRAPHIC_GENERATED); c && !outline;
       c = GraphicNext(dline, &it, 0, GRAPHIC_GENERATED))
    if (GraphicGetKind(c) == GRAPHIC_KIND_VERTEX && GraphicVertexCount(c, 0, -1) > 0) outline = c;
  if (outline) {
    GraphicDelete(dline, outline);
    prGraphicSetFlags(outline, prGraphicGetFlags(outline) & ~static_cast<uint32_t>(GRAPHIC_GENERATED));
    const int32_t n = GraphicVertexCount(outline, 0, -1);
    for (int32_t i = 0; i < n; ++i)
      if (VertexRecord* v = GraphicVertexAt(outline, i)) prVertexSetFlags(v, VertexGetFlags(v) | 0x80u);
  }
  GraphicDispose(&dline);
  return outline;
}

// TRACE and SOLID: the corners in the order 1, 2, 4, 3, closed and filled
// (unless the header's $FILLMODE is 0).
bool DxfImportContext::ConvertQuad(const DxfEntityHead& head, bool& fill) {
  const auto* q = static_cast<const DxfQuadRecord*>(head.body);
  if (!q || !std::isfinite(head.elevation) || !Finite(head.extrusion) || !std::isfinite(head.thickness)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  DxfPoint3 c[4];
  for (int i = 0; i < 4; ++i) {
    if (!Finite(q->corner[i])) {
      failure_ |= kFailDegenerate;
      return false;
    }
    c[i] = {q->corner[i].x * unit_, q->corner[i].y * unit_, (q->corner[i].z + head.elevation) * unit_};
  }
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_VERTEX);
  if (!g) return false;
  for (const int i : {0, 1, 3, 2, 0})
    if (!AddVertex(g, c[i].x, c[i].y, c[i].z, 0xF1)) return false;
  GraphicSetClosed(g, 1);
  if (!ApplyExtrusion(g, head.extrusion)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  if (std::fabs(head.thickness) > 1e-7) {
    if (!ExtrudeByThickness(g, head.extrusion, head.thickness)) {
      failure_ |= kContextOutOfMemory;
      return false;
    }
    GraphicSetBrushWinding(g, 1);
  }
  fill = !header_ || header_->fillmode == 1;
  return Place(g, target_);
}

// 3DFACE: world corners as one facet, a triangle when the fourth corner is
// the third; edges hidden by the flags of group 70.
bool DxfImportContext::Convert3DFace(const DxfEntityHead& head) {
  const auto* f = static_cast<const Dxf3DFaceRecord*>(head.body);
  if (!f || !std::isfinite(head.elevation)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  DxfPoint3 c[4];
  for (int i = 0; i < 4; ++i) {
    if (!Finite(f->corner[i])) {
      failure_ |= kFailDegenerate;
      return false;
    }
    c[i] = {f->corner[i].x * unit_, f->corner[i].y * unit_, (f->corner[i].z + head.elevation) * unit_};
  }
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_SURFACE);
  if (!g) return false;
  for (int i = 0; i < 3; ++i)
    if (!AddVertex(g, c[i].x, c[i].y, c[i].z, 0xF1)) return false;
  const bool quad = c[3].x != c[2].x || c[3].y != c[2].y || c[3].z != c[2].z;
  if (quad && !AddVertex(g, c[3].x, c[3].y, c[3].z, 0xF1)) return false;
  FacetRecord* facet = FacetNewEx(0, 1, 2, quad ? 3 : -1);
  if (!facet) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  for (int e = 0; e < (quad ? 4 : 3); ++e) EdgeSetIsVisible(facet, e, (f->invisible_edges & (1 << e)) ? 0 : 1);
  const bool added = GraphicFacetAdd(g, facet) != nullptr;
  FacetDispose(&facet);
  if (!added) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  return Place(g, target_);
}

}  // namespace dxf
