// Extents over graphics: the lazy recomputation of a graphic's cached box
// from its children and vertices, selection boxes, the extents queries of
// graphics, area and perimeter, the preview count and region masks.
//
// A graphic's own box is expressed in its parent's frame: its vertices and
// its children's boxes are taken through the graphic's own matrix.  A clean
// box that does not depend on the view, or one kept for a view of the scale
// asked for, is returned without visiting the children.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "core/block.h"
#include "core/extents.h"
#include "core/graphic.h"
#include "core/pen_brush_text.h"
#include "core/ring_walk.h"
#include "core/vertex.h"
#include "geometry/matrix.h"
#include "geometry/region_grid.h"
#include "modlx/intersect.h"
#include "modlx/matrix.h"
#include "modlx/viewport.h"

namespace qv::engine {
namespace {

// The engine-wide pen-width switch of the selection frames (on at start).
bool g_pen_width_switch = true;
// Set by a measure without pen widths that left out a width (or a view
// box) which measuring with them would add: only then must the boxes be
// measured again with the widths.
bool g_widths_left = false;

// A work box on the stack: a bare extents record, dirty.
struct WorkBox {
  Extents e{};
  WorkBox() {
    RecordHeader& h = e.header;
    h.tag = kTagExtents;
    h.flags = kFlagExtentsDirty;
    h.x1 = h.x2 = h.y1 = h.y2 = h.z1 = h.z2 = kUnsetBound;
  }
  Extents* p() { return &e; }
  RecordHeader* h() { return &e.header; }
};

inline Extents* AsExtents(GraphicRecord* g) { return reinterpret_cast<Extents*>(g); }
inline bool Dirty(const RecordHeader* h) { return h->flags & kFlagExtentsDirty; }
inline void MarkDirtyOnly(RecordHeader* h) {
  h->flags |= kFlagExtentsDirty;
  NoteBoxChanged(h);
}

void Widen(RecordHeader* h, double d) {
  h->x1 = NarrowBound(h->x1 - d);
  h->x2 = NarrowBound(h->x2 + d);
  h->y1 = NarrowBound(h->y1 - d);
  h->y2 = NarrowBound(h->y2 + d);
  h->z1 = NarrowBound(h->z1 - d);
  h->z2 = NarrowBound(h->z2 + d);
  NoteBoxChanged(h);
}

// The view a graphic is measured for: the one given, else its drawing's
// active view.
void* ViewFor(GraphicRecord* g, void* viewport) {
  if (viewport) return viewport;
  DrawingRecord* d = GraphicGetDrawing(g);
  return d && DrawingSeams().active_viewport ? DrawingSeams().active_viewport(d) : nullptr;
}

// Half the pen width in drawing units (0 when there is nothing to widen
// by).  Scale system 2 is converted through the viewport.
double HalfPenWidth(GraphicRecord* g, void* viewport) {
  const PenAttributes* pen = PenRecord(CurrentPenTable(), g->pen);
  if (!pen) return 0;
  double half = pen->width / 2.0;
  if (pen->scale_system == 2) {
    viewport = ViewFor(g, viewport);
    const auto& kinds = KindSeams();
    half = viewport && kinds.scale_system_distance ? kinds.scale_system_distance(viewport, half) : 0;
  }
  return std::fabs(half) > kGeometryEpsilon ? half : 0;
}

// What one drawing unit of a pen in view units measures in the view, 0
// without a view.
double ViewScale(GraphicRecord* g, void* viewport) {
  viewport = ViewFor(g, viewport);
  const auto& kinds = KindSeams();
  return viewport && kinds.scale_system_distance ? kinds.scale_system_distance(viewport, 1.0) : 0;
}

// A box that depends on the view is measured again unless it was kept:
// measured with the graphic's pen as it stands, for a view of the same
// scale, and clean since (every change below it drops the keep).
bool ViewBoxHolds(GraphicRecord* g, void* viewport) {
  if (!g->view_box_kept || Dirty(&g->header)) return false;
  const PenAttributes* pen = PenRecord(CurrentPenTable(), g->pen);
  return pen && pen->width == g->view_box_width && pen->scale_system == g->view_box_system &&
         ViewScale(g, viewport) == g->view_box_scale;
}

void KeepViewBox(GraphicRecord* g, void* viewport) {
  const PenAttributes* pen = PenRecord(CurrentPenTable(), g->pen);
  g->view_box_kept = pen != nullptr;
  if (!pen) return;
  g->view_box_width = pen->width;
  g->view_box_system = pen->scale_system;
  g->view_box_scale = ViewScale(g, viewport);
}

// The bounds of a run of points, each narrowed as a box bound is: growing
// a box by the two corners gives what growing it by every point would.
struct PointBox {
  static constexpr float kNone = std::numeric_limits<float>::infinity();
  float x1 = kNone, y1 = kNone, z1 = kNone;
  float x2 = -kNone, y2 = -kNone, z2 = -kNone;
  void Add(double x, double y, double z) {
    const float fx = NarrowBound(x), fy = NarrowBound(y), fz = NarrowBound(z);
    x1 = std::min(x1, fx);
    y1 = std::min(y1, fy);
    z1 = std::min(z1, fz);
    x2 = std::max(x2, fx);
    y2 = std::max(y2, fy);
    z2 = std::max(z2, fz);
  }
  // No narrowed bound is infinite: an infinite one means no point was added.
  void GrowInto(RecordHeader* h) const {
    if (x2 == -kNone) return;
    GrowByPoint(h, x1, y1, z1);
    GrowByPoint(h, x2, y2, z2);
  }
};

bool IsVertexKind(uint8_t kind) {
  switch (kind) {
    case GRAPHIC_KIND_MESH:
    case GRAPHIC_KIND_VIEWPORT:
    case GRAPHIC_KIND_TEXT:
    case GRAPHIC_KIND_VERTEX:
    case GRAPHIC_KIND_OLE:
    case GRAPHIC_KIND_SURFACE:
      return true;
    default:
      return false;
  }
}

void RegenSelEx(GraphicRecord* g, bool force, bool selected_only, void* viewport, const Matrix* m0,
                Extents* result) {
  RecordHeader* gh = &g->header;
  const Matrix* m = g->matrix;
  const bool view_box = GraphicIsFlexiExtents(g) != 0;
  // Under a matrix the pen widens the box asked for only when measured: a
  // kept box serves only the graphic's own frame.
  bool flexi = view_box && (force || selected_only || m0 || !ViewBoxHolds(g, viewport));
  if (!force && !selected_only && !m0 && !Dirty(gh) && !flexi) {
    if (result) ExtentsMerge(result, AsExtents(g));
    return;
  }
  bool rebuild = force || selected_only || Dirty(gh) || flexi;
  if (rebuild) MarkDirtyOnly(gh);
  Matrix* product = m0 && m ? MatrixMatrixMultiplyEx(m0, m) : nullptr;
  const Matrix* c = product ? product : (m0 ? m0 : m);

  WorkBox e;
  RingForEach(g->first_child, [&](GraphicRecord* child) {
    if (!IsNormal(child)) return;
    bool unlimited = HasFlag(child, GRAPHIC_UNLIMITED);
    MarkDirtyOnly(e.h());
    if (rebuild) {
      RegenSelEx(child, force, selected_only, viewport, m, e.p());
      if (!unlimited && ExtentsValid(e.p())) ExtentsMerge(AsExtents(g), e.p());
    } else {
      ExtentsCopyFrom(e.p(), AsExtents(g));
    }
    if (result) {
      if (c != m) {
        MarkDirtyOnly(e.h());
        RegenSelEx(child, force, selected_only, viewport, c, e.p());
      }
      if (!unlimited && ExtentsValid(e.p())) ExtentsMerge(result, e.p());
    }
  });

  bool boxed_kind = g->kind == GRAPHIC_KIND_INSERT || g->kind == GRAPHIC_KIND_ARC;
  if (boxed_kind) MarkDirtyOnly(gh);
  bool measured = false;
  if (!HasFlag(g, GRAPHIC_UNLIMITED)) {
    const auto& kinds = KindSeams();
    if (g->kind == GRAPHIC_KIND_ARC) {
      if (kinds.arc_box) kinds.arc_box(g, AsExtents(g));
      measured = true;
    } else if (g->kind == GRAPHIC_KIND_INSERT) {
      if (kinds.insert_box) kinds.insert_box(g, AsExtents(g));
    } else if (IsVertexKind(g->kind)) {
      // The vertices are gathered into local boxes and each box is grown
      // once by their corners: the same bounds as growing by every point.
      PointBox to_result, to_own;
      // Under one matrix both boxes grow by the same points: one is gathered.
      const bool one = result && rebuild && c == m;
      auto gather = [](PointBox& box, const Matrix* by, const VertexRecord* v) {
        if (!by) return box.Add(v->x, v->y, v->z);
        const Point3 p = TransformPoint(by, v->x, v->y, v->z);
        box.Add(p.x, p.y, p.z);
      };
      RingForEach(g->first_vertex, [&](VertexRecord* v) {
        if (v->flags & VERTEX_NO_EXTENTS) return;
        measured = true;
        if (selected_only && !(v->flags & VERTEX_HANDLE)) return;
        if (rebuild) gather(to_own, m, v);
        if (result && !one) gather(to_result, c, v);
      });
      (one ? to_own : to_result).GrowInto(e.h());
      to_own.GrowInto(gh);
    }
  }
  if (boxed_kind) {
    ExtentsCopyFrom(e.p(), AsExtents(g));
    if (c && !Dirty(e.h())) ExtentsTransform(e.p(), c);
    if (m && !Dirty(gh)) ExtentsTransform(AsExtents(g), m);
  }
  // The pen's half width widens a freshly measured box (only then, so that
  // a kept box is not widened twice), unless a selection frame is being
  // measured without pen widths.
  if (g_pen_width_switch && !selected_only && measured && rebuild && ExtentsValid(AsExtents(g))) {
    double half = HalfPenWidth(g, viewport);
    if (half != 0) {
      Widen(gh, std::fabs(half));
      if (!Dirty(e.h())) {
        if (c || m)
          Widen(e.h(), std::fabs(half));
        else
          ExtentsCopyFrom(e.p(), AsExtents(g));
      }
    }
  }
  if (!g_pen_width_switch && rebuild && !selected_only && (view_box || measured)) {
    const PenAttributes* pen = view_box ? nullptr : PenRecord(CurrentPenTable(), g->pen);
    if (view_box || (pen && pen->width != 0)) g_widths_left = true;
  }
  if (result && !Dirty(e.h())) ExtentsMerge(result, e.p());
  // A box measured whole, with the pen widths, is kept for the view.
  if (view_box && rebuild) {
    if (!selected_only && g_pen_width_switch) KeepViewBox(g, viewport);
    else g->view_box_kept = false;
  }
  if (product) MatrixDispose(&product);
}

}  // namespace

void ExtentsRegenSel(GraphicRecord* g, bool force, bool selected_only, void* viewport) {
  if (g) RegenSelEx(g, force, selected_only, viewport, nullptr, nullptr);
}

int32_t GraphicInRegion(GraphicRecord* g, uint16_t query) {
  if (!g) return 0;
  if (HasFlag(g, kFlagExtentsDirty) || g->region_mask == kRegionMaskRecompute) {
    if (HasFlag(g, GRAPHIC_UNLIMITED)) {
      g->region_mask = kRegionMaskEverywhere;
    } else {
      Extents* box = GraphicGetExtentsSel(g, 0);
      DrawingRecord* d = GraphicGetDrawing(g);
      RegionGrid* grid = d && DrawingSeams().region_grid ? DrawingSeams().region_grid(d) : nullptr;
      if (grid && ExtentsValid(box)) g->region_mask = GraphicGetRegionMask(grid, box);
    }
  }
  return RegionMasksMeet(g->region_mask, query);
}

void DrawingResetRegionMasks(DrawingRecord* drawing) {
  GraphicRecord* root = drawing && DrawingSeams().root ? DrawingSeams().root(drawing) : nullptr;
  if (!root) return;
  RingForEach(root->first_child, [](GraphicRecord* c) { c->region_mask = kRegionMaskRecompute; });
}

}  // namespace qv::engine

using namespace qv::engine;

MODLX_API Extents* MODLX_CALL GraphicGetExtentsSel(GraphicRecord* graphic, int32_t selected_only) {
  if (!graphic) return nullptr;
  RecordHeader* h = &graphic->header;
  if (HasFlag(graphic, GRAPHIC_NEEDS_REGEN)) GraphicRegen(graphic);
  if (Dirty(h) || GraphicIsFlexiExtents(graphic) || selected_only)
    ExtentsRegenSel(graphic, false, selected_only != 0, nullptr);
  if (HasFlag(graphic, GRAPHIC_ROOT) && !HasFlag(graphic, GRAPHIC_SIDE_TREE)) {
    if (Dirty(h)) {
      double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
      DrawingRecord* d = static_cast<DrawingRecord*>(graphic->parent);
      const auto& seams = DrawingSeams();
      bool have = d && seams.limits && seams.limits(d, lo, hi);
      if (!have || (lo[0] == hi[0] && lo[1] == hi[1] && lo[2] == hi[2])) {
        lo[0] = lo[1] = lo[2] = 0;
        hi[0] = hi[1] = hi[2] = 1;
      }
      ExtentsSet(AsExtents(graphic), lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    }
  } else if (graphic->region_mask != kRegionMaskNoDrawing) {
    if (HasFlag(graphic, GRAPHIC_UNLIMITED)) {
      ExtentsSet(AsExtents(graphic), -1e30, -1e30, -1e30, 1e30, 1e30, 1e30);
      graphic->region_mask = kRegionMaskEverywhere;
    } else if (ExtentsValid(AsExtents(graphic))) {
      DrawingRecord* d = GraphicGetDrawing(graphic);
      const auto& seams = DrawingSeams();
      if (RegionGrid* grid = d && seams.region_grid ? seams.region_grid(d) : nullptr)
        graphic->region_mask = GraphicGetRegionMask(grid, AsExtents(graphic));
    }
  }
  return AsExtents(graphic);
}

MODLX_API int32_t MODLX_CALL GraphicGetExtentsExSel(GraphicRecord* graphic, const Matrix* matrix,
                                                    int32_t mask, Extents* out,
                                                    int32_t selected_only) {
  if (!graphic || !out) return 0;
  if (mask == -1)
    mask = GRAPHIC_NORMAL;
  else if (!(mask & GRAPHIC_DELETED))
    mask |= GRAPHIC_NORMAL;
  ExtentsSetDirtyOnly(out, 1);
  bool valid;
  uint32_t m = static_cast<uint32_t>(mask);
  if (m == GRAPHIC_NORMAL || (!graphic->first_child && (graphic->header.flags & m))) {
    ExtentsAddGraphicSel(out, graphic, selected_only);
    valid = ExtentsValid(out) != 0;
  } else {
    bool matched = false;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(graphic, &it, 0, mask); c;
         c = GraphicNext(graphic, &it, 0, mask)) {
      ExtentsAddGraphicSel(out, c, selected_only);
      matched = true;
    }
    // A box made only of unlimited children holds nothing.
    valid = matched && ExtentsValid(out);
  }
  if (valid && matrix) ExtentsTransform(out, matrix);
  return valid ? 1 : 0;
}

MODLX_API Extents* MODLX_CALL GraphicGet2DExtentsSel(GraphicRecord* graphic,
                                                     int32_t selected_only) {
  if (!graphic) return nullptr;
  Matrix* own = graphic->matrix;
  if (!own) return GraphicGetExtentsSel(graphic, selected_only);
  graphic->matrix = nullptr;
  GraphicSetExtentsDirty(graphic, 1);
  GraphicGetExtentsSel(graphic, selected_only);
  graphic->matrix = own;
  graphic->view_box_kept = false;
  return AsExtents(graphic);
}

MODLX_API uint16_t MODLX_CALL GraphicInExtents(GraphicRecord* graphic, const Matrix* matrix,
                                               const Extents* box, int32_t mode) {
  if (!graphic || !box) return 0;
  WorkBox e;
  if (!GraphicGetExtentsExSel(graphic, matrix, GRAPHIC_NORMAL, e.p(), 0)) return 0;
  const RecordHeader* g = e.h();
  const RecordHeader* b = &box->header;
  uint16_t code = 0;
  if (mode == 1) {
    if (g->x1 < b->x1) code |= 1;
    if (g->x2 > b->x2) code |= 2;
    if (g->y1 < b->y1) code |= 8;
    if (g->y2 > b->y2) code |= 4;
  } else {
    if (g->x2 < b->x1) code |= 1;
    if (g->x1 > b->x2) code |= 2;
    if (g->y2 < b->y1) code |= 8;
    if (g->y1 > b->y2) code |= 4;
  }
  return code;
}

MODLX_API uint32_t MODLX_CALL GraphicInViewport(GraphicRecord* graphic, const Matrix* matrix,
                                                Viewport* viewport, int32_t mode) {
  return GraphicInExtentsEx(graphic, matrix, viewport ? ViewportGetExtents(viewport) : nullptr, mode);
}

MODLX_API int32_t MODLX_CALL GraphicGetAreaPerim(GraphicRecord* graphic, double* area,
                                                 double* perimeter) {
  if (area) *area = 0;
  if (perimeter) *perimeter = 0;
  if (!graphic || graphic->vertex_count < 2) return 0;
  double sum = 0, length = 0;
  VertexRecord* first = graphic->first_vertex;
  VertexRecord* last = first->prev;
  for (VertexRecord* p = first; p != last; p = p->next) {
    const VertexRecord* q = p->next;
    sum += q->y * p->x - q->x * p->y;
    double dx = q->x - p->x, dy = q->y - p->y, dz = q->z - p->z;
    length += std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  if (area) *area = VertexEqual(first, last) ? std::fabs(sum) / 2 : 0;
  if (perimeter) *perimeter = length;
  return 1;
}

MODLX_API int32_t MODLX_CALL GraphicPreviewCount(GraphicRecord* graphic, int32_t limit) {
  if (!graphic) return 0;
  if (graphic->kind == GRAPHIC_KIND_INSERT) {
    const auto& kinds = KindSeams();
    BlockWalkMark mark(BlockWalk::kPreviewCount,
                       kinds.insert_block_graphic ? kinds.insert_block_graphic(graphic) : nullptr);
    return mark.block() ? GraphicPreviewCount(mark.block(), limit) : 0;
  }
  int32_t sum = 0;
  bool full = false;
  RingForEach(graphic->first_child, [&](GraphicRecord* c) {
    sum += GraphicPreviewCount(c, limit);
    full = limit > 0 && sum >= limit;
    return !full;
  });
  return full ? sum : sum + graphic->vertex_count;
}

// --- Growing by graphics and recomputation --------------------------------

MODLX_API void MODLX_CALL ExtentsAddGraphic(Extents* extents, GraphicRecord* graphic) {
  ExtentsAddGraphicSel(extents, graphic, 0);
}

MODLX_API void MODLX_CALL ExtentsAddGraphicSel(Extents* extents, GraphicRecord* graphic,
                                               int32_t selected_only) {
  if (!extents || !graphic || HasFlag(graphic, GRAPHIC_UNLIMITED)) return;
  Extents* box = GraphicGetExtentsSel(graphic, selected_only);
  if (!ExtentsValid(box)) {
    ExtentsSetDirty(extents, 1);
    return;
  }
  ExtentsMerge(extents, box);
}

MODLX_API void MODLX_CALL ExtentsDeleteGraphicSel(Extents* extents, GraphicRecord* graphic,
                                                  int32_t selected_only) {
  if (!extents || !graphic) return;
  if (Dirty(&extents->header) || HasFlag(graphic, GRAPHIC_UNLIMITED)) return;
  ExtentsDeleteGraphic(extents, reinterpret_cast<GraphicRecord*>(
                                    GraphicGetExtentsSel(graphic, selected_only)));
}

MODLX_API void MODLX_CALL ExtentsRegenSelEx(GraphicRecord* graphic, int32_t force,
                                            int32_t selected_only, void* viewport,
                                            const Matrix* matrix, Extents* result) {
  if (graphic) RegenSelEx(graphic, force != 0, selected_only != 0, viewport, matrix, result);
}

MODLX_API void MODLX_CALL ExtentsRegen(GraphicRecord* graphic, int32_t force) {
  ExtentsRegenSelEx(graphic, force, 0, nullptr, nullptr, nullptr);
}

namespace {

// A graphic measured for a selection frame without pen widths keeps a box
// that would be too small to cull or pick by: it is measured again, its
// subtree too, with the pen widths.
void RemeasureWithPenWidths(GraphicRecord* g) {
  bool was = g_pen_width_switch;
  g_widths_left = false;
  g_pen_width_switch = true;
  GraphicSetExtentsDirty(g, 1);
  ExtentsRegenSel(g, true, false, nullptr);
  g_pen_width_switch = was;
}

}  // namespace

MODLX_API void MODLX_CALL ExtentsRegenSelectorEx(Extents* extents, GraphicRecord* graphic,
                                                 int32_t pen_width, int32_t own_matrix) {
  if (!extents || !graphic) return;
  bool saved = g_pen_width_switch;
  const bool widths_left_outside = g_widths_left;
  g_pen_width_switch = pen_width != 0;
  // What was measured without pen widths is measured again with them only
  // when a width (or a view box) was left out: a drawing of hairlines is
  // measured once.
  auto measure_widths_if_left = [](GraphicRecord* g) {
    if (g_widths_left) RemeasureWithPenWidths(g);
    g_widths_left = false;
  };
  const Matrix* m = own_matrix ? graphic->matrix : nullptr;
  if (graphic->kind == GRAPHIC_KIND_VERTEX) {
    const bool has_frame =
        RingFind(graphic->first_vertex, [](VertexRecord* v) { return (v->flags & VERTEX_FRAME) != 0; }) != nullptr;
    VertexRecord* first = graphic->first_vertex;
    if (pen_width || !has_frame) {
      double h = 0;
      if (g_pen_width_switch) {
        h = HalfPenWidth(graphic, nullptr);
        h = std::fabs(h);
      }
      const BrushAttributes* brush = BrushRecord(CurrentBrushTable(), graphic->brush);
      bool filled = brush && brush->style != 0;
      RingForEach(first, [&](VertexRecord* v) {
        bool counts = (filled && !(v->flags & VERTEX_NO_EXTENTS)) ||
                      (v->flags & VERTEX_PEN_DOWN) || (v->next->flags & VERTEX_PEN_DOWN);
        if (!counts) return;
        Point3 p = TransformPoint(m, v->x, v->y, v->z);
        GrowByPoint(&extents->header, p.x - h, p.y - h, p.z - h);
        GrowByPoint(&extents->header, p.x + h, p.y + h, p.z + h);
      });
      RingForEach(graphic->first_child, [&](GraphicRecord* c) {
        if (!IsNormal(c)) return;
        WorkBox e;
        GraphicSetExtentsDirty(c, 1);
        g_widths_left = false;
        RegenSelEx(c, false, false, nullptr, own_matrix ? graphic->matrix : nullptr, e.p());
        if (ExtentsValid(e.p())) ExtentsMerge(extents, e.p());
        if (!g_pen_width_switch) measure_widths_if_left(c);
      });
    } else {
      RingForEach(first, [&](VertexRecord* v) {
        if ((v->flags & VERTEX_FRAME) && !(v->flags & VERTEX_NO_EXTENTS)) {
          Point3 p = TransformPoint(m, v->x, v->y, v->z);
          GrowByPoint(&extents->header, p.x, p.y, p.z);
        }
      });
    }
  } else {
    g_pen_width_switch = false;
    g_widths_left = false;
    if (own_matrix) {
      GraphicSetExtentsDirty(graphic, 1);
      ExtentsRegenSel(graphic, false, false, nullptr);
      if (ExtentsValid(AsExtents(graphic))) ExtentsMerge(extents, AsExtents(graphic));
      measure_widths_if_left(graphic);
    } else {
      Matrix* own = graphic->matrix;
      graphic->matrix = nullptr;
      WorkBox e;
      GraphicSetExtentsDirty(graphic, 1);
      RegenSelEx(graphic, false, false, nullptr, nullptr, e.p());
      graphic->matrix = own;
      // Its children keep boxes with pen widths; it is left dirty.
      measure_widths_if_left(graphic);
      GraphicSetExtentsDirty(graphic, 1);
      if (ExtentsValid(e.p())) ExtentsMerge(extents, e.p());
    }
  }
  g_pen_width_switch = saved;
  g_widths_left = widths_left_outside;
}

MODLX_API void MODLX_CALL ExtentsRegenSelector(Extents* extents, GraphicRecord* group,
                                               int32_t associated, int32_t own_matrix) {
  if (!extents || !group) return;
  ExtentsSetDirty(extents, 1);
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(group, &it, 0, 1); c; c = GraphicNext(group, &it, 0, 1)) {
    if (!HasFlag(c, GRAPHIC_SELECTED)) continue;
    if (HasFlag(c, GRAPHIC_SELECTED_BY_ASSOC) && !associated) continue;
    ExtentsRegenSelectorEx(extents, c, associated, own_matrix);
  }
}

MODLX_API void MODLX_CALL ExtentsRegenSelectorInCS(Extents* extents, GraphicRecord* group,
                                                   const Matrix* matrix, int32_t force) {
  if (!extents || !group) return;
  ExtentsSetDirty(extents, 1);
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(group, &it, 0, 5); c; c = GraphicNext(group, &it, 0, 5))
    RegenSelEx(c, force != 0, false, nullptr, matrix, extents);
}
