// Regeneration of the brush kind: whether the graphic qualifies, the hatch
// child (reused or made, its pen), the hatch lines from the brush style's
// pattern lines and the solid fill that replaces a too detailed hatch.
#include <cfloat>
#include <cmath>
#include <vector>

#include "fill.h"
#include "hatch.h"

namespace qv::fillgen {
namespace {

constexpr int32_t kByPen = -5;  // brush colour that follows the pen
constexpr uint32_t kHatchVertexClear = 0x10 | 0x20 | 0x40 | 0x80;

GraphicRecord* FirstGenerated(GraphicRecord* g) {
  uintptr_t it = 0;
  return GraphicFirst(g, &it, 0, GRAPHIC_GENERATED);
}

bool Outline(GraphicRecord* g) {
  const int32_t kind = GraphicGetKind(g);
  if (kind == GRAPHIC_KIND_VERTEX) return GraphicGetClosed(g) != 0;
  if (kind == GRAPHIC_KIND_ARC) return ArcIsComplete(g) != 0;
  return false;
}

std::vector<Point3> BoundaryOf(GraphicRecord* g) {
  std::vector<Point3> out;
  out.reserve(static_cast<size_t>(GraphicVertexCount(g, 0, 0xFFFF)));
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0); v; v = GraphicVertexNext(g, &it, 0, 0))
    out.push_back({VertexGetX(v), VertexGetY(v), VertexGetZ(v)});
  return out;
}

Ellipse EllipseOf(GraphicRecord* g) {
  Ellipse e;
  VertexRecord* c = VertexNewEx(0, 0, 0);
  if (c && ArcGetXCenterVertex(g, nullptr, c)) e.centre = {VertexGetX(c), VertexGetY(c), VertexGetZ(c)};
  VertexDispose(&c);
  e.major = ArcGetXMajor(g, nullptr);
  e.minor = ArcGetXMinor(g, nullptr);
  e.rotation = ArcGetXRotation(g, nullptr);
  return e;
}

std::vector<PatternLine> PatternOf(TableRecord* styles, int16_t style) {
  std::vector<PatternLine> out;
  BrushPatternRecord* it = nullptr;
  for (BrushPatternRecord* p = BrushStyleGetFirstPattern(styles, style, &it); p;
       p = BrushStyleGetNextPattern(styles, style, &it)) {
    PatternLine l;
    BrushPatternGetData(p, &l.angle, &l.origin_x, &l.origin_y, &l.offset_x, &l.offset_y, &l.count, l.dashes);
    out.push_back(l);
  }
  return out;
}

BrushValues BrushOf(GraphicRecord* g, const std::vector<Point3>& boundary, const Ellipse* ellipse) {
  BrushValues b;
  VertexRecord* o = VertexNewEx(0, 0, 0);
  if (o && GraphicGetBrushOriginOffset(g, o)) {
    b.offset_x = VertexGetX(o);
    b.offset_y = VertexGetY(o);
  }
  VertexDispose(&o);
  b.origin_by_entity = GraphicGetBrushOriginByEntity(g) == 1;
  if (b.origin_by_entity) {
    // The lower-left corner of the graphic's own box.
    if (ellipse) {
      Point3 lo, hi;
      EllipseBox(*ellipse, &lo, &hi);
      b.lower_x = lo.x;
      b.lower_y = lo.y;
    } else {
      b.lower_x = b.lower_y = INFINITY;
      for (const Point3& p : boundary) {
        if (p.x < b.lower_x) b.lower_x = p.x;
        if (p.y < b.lower_y) b.lower_y = p.y;
      }
      if (boundary.empty()) b.lower_x = b.lower_y = 0;
    }
  }
  b.scale = GraphicGetBrushScale(g);
  b.angle = GraphicGetBrushAngle(g);
  b.cross = GraphicGetHatchCross(g) == 1;
  b.winding = GraphicGetBrushWinding(g) == 1;
  return b;
}

void FreeVertices(GraphicRecord* h) {
  uintptr_t it = 0;
  while (VertexRecord* v = GraphicVertexFirst(h, &it, 0, 0)) {
    GraphicVertexDelete(h, v);
    VertexDispose(&v);
    it = 0;
  }
}

// Appends the vertices; false when memory runs out.
bool AddVertices(GraphicRecord* h, const std::vector<HatchVertex>& vertices) {
  VertexRecord* w = VertexNewEx(0, 0, 0);
  if (!w) return false;
  const uint32_t flags = VertexGetFlags(w) & ~kHatchVertexClear;
  bool ok = true;
  for (const HatchVertex& v : vertices) {
    VertexSet(w, v.x, v.y, v.z);
    prVertexSetFlags(w, v.down ? (flags | VERTEX_PEN_DOWN) : (flags & ~VERTEX_PEN_DOWN));
    if (!GraphicVertexAdd(h, w)) {
      ok = false;
      break;
    }
  }
  VertexDispose(&w);
  return ok;
}

// The solid fill of a too detailed polyline hatch: the boundary, closed,
// every vertex pen-up, filling in the hatch colour (the child's pen).
void SolidPolyline(GraphicRecord* h, const std::vector<Point3>& boundary) {
  std::vector<HatchVertex> copy;
  copy.reserve(boundary.size());
  for (const Point3& p : boundary) copy.push_back({p.x, p.y, p.z, false});
  AddVertices(h, copy);
  GraphicSetClosed(h, 1);
  GraphicSetBrushStyle(h, 1);
  GraphicSetBrushColor(h, kByPen);
}

// The solid fill of a too detailed arc hatch: a copy of the arc, solid,
// without regen method, generated.  Null when it cannot be made.
GraphicRecord* SolidArc(GraphicRecord* g, const Ellipse& e) {
  GraphicRecord* copy = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_ARC, g, 1);
  if (!copy) return nullptr;
  if (!ArcSetXYRRSERot(copy, e.centre.x, e.centre.y, e.centre.z, e.major, e.minor, ArcGetXStartAngle(g, nullptr),
                       ArcGetXEndAngle(g, nullptr), e.rotation)) {
    GraphicDispose(&copy);
    return nullptr;
  }
  GraphicSetBrushStyle(copy, 1);
  GraphicSetRegenMethod(copy, 0);
  prGraphicSetFlags(copy, prGraphicGetFlags(copy) | GRAPHIC_GENERATED);
  GraphicSetExtentsDirty(copy, 1);
  return copy;
}

// The graphics being regenerated now.  Reading an arc that is marked for
// regeneration brings it up to date, which regenerates it again: such a
// call for a graphic already on its way returns at once.
constexpr int kMaxNesting = 16;
GraphicRecord* g_active[kMaxNesting];
int g_depth = 0;

class ActiveGuard {
 public:
  explicit ActiveGuard(GraphicRecord* g) {
    for (int i = 0; i < g_depth; ++i) nested = nested || g_active[i] == g;
    if (g_depth >= kMaxNesting) nested = true;
    if (!nested) g_active[g_depth++] = g;
  }
  ~ActiveGuard() {
    if (!nested) --g_depth;
  }
  ActiveGuard(const ActiveGuard&) = delete;
  ActiveGuard& operator=(const ActiveGuard&) = delete;
  bool nested = false;
};

void Regen(GraphicRecord* g);

}  // namespace

void FillRegen(GraphicRecord* g) {
  if (!g) return;
  ActiveGuard guard(g);
  if (!guard.nested) Regen(g);
}

namespace {

void Regen(GraphicRecord* g) {
  GraphicRecord* h = FirstGenerated(g);
  const int16_t style = GraphicGetBrushStyle(g);
  DrawingRecord* drawing = GraphicGetDrawing(g);
  if (!drawing) drawing = AppGetActiveDrawing(AppGetCurrentApp());
  TableRecord* styles = drawing ? DrawingGetTable(drawing, "_BrushStyles_") : nullptr;
  const bool outline = Outline(g);
  const uint16_t flags = styles && style != 0 && style != 1 ? BrushStyleGetFlags(styles, style) : 0;
  if (style == 0 || style == 1 || !outline || (flags & 0x3) != 0x3) {
    if (!outline) GraphicSetDirty(g, 0);
    GraphicSetRegenMethod(g, 0);
    if (h) GraphicDispose(&h);
    return;
  }
  // The hatch child: an arc gives way to a vertex graphic; any other is
  // taken off the graphic and emptied.
  if (h && GraphicGetKind(h) == GRAPHIC_KIND_ARC) GraphicDispose(&h);
  if (h) {
    GraphicDelete(g, h);
    FreeVertices(h);
    GraphicSetBrushStyle(h, 0);
  } else {
    h = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 1);
    if (!h) {
      GraphicSetDirty(g, 0);
      return;
    }
  }
  prGraphicSetFlags(h, prGraphicGetFlags(h) | GRAPHIC_GENERATED);
  GraphicSetExtentsDirty(h, 1);
  if (TableRecord* pens = DrawingGetTable(drawing, "_LineStyles_"))
    GraphicSetPenStyle(h, LineStyleGetID(pens, "CONTINUOUS"));
  const int32_t colour = GraphicGetBrushColor(g);
  GraphicSetPenColor(h, colour == kByPen ? GraphicGetPenColor(g) : colour);
  GraphicSetDirty(g, 0);

  const bool arc = GraphicGetKind(g) == GRAPHIC_KIND_ARC;
  const std::vector<PatternLine> lines = PatternOf(styles, style);
  std::vector<Point3> boundary;
  Ellipse ellipse;
  if (arc) ellipse = EllipseOf(g);
  else boundary = BoundaryOf(g);
  const BrushValues brush = BrushOf(g, boundary, arc ? &ellipse : nullptr);
  const HatchResult hatch = arc ? HatchEllipse(ellipse, lines, brush) : HatchPolyline(boundary, lines, brush);
  if (hatch.too_detailed) {
    RUNASSERT(0, 2, drawing);
    if (arc) {
      GraphicDispose(&h);
      h = SolidArc(g, ellipse);
    } else {
      SolidPolyline(h, boundary);
    }
  } else if (!AddVertices(h, hatch.vertices)) {
    FreeVertices(h);
  }
  if (h && GraphicVertexCount(h, 0, 0xFFFF) < 2) GraphicDispose(&h);
  if (h) GraphicAdd(g, h);
  GraphicSetDirty(g, 0);
}

}  // namespace

int32_t FillSetDefaults(GraphicRecord* g, DrawingRecord* drawing) {
  if (!g || !drawing) return 0;
  const int32_t id = RegenMethodFromName(DrawingGetApp(drawing), kKindName);
  if (id == 0 || GraphicGetRegenMethod(g) != id) return 0;
  TableRecord* pens = DrawingGetTable(drawing, "_LineStyles_");
  int16_t invisible = LineStyleGetID(pens, "$INVISIBLE");
  if (invisible <= 0 && pens) {
    const double items[2] = {-100, -100};
    invisible = LineStyleNew(pens, "$INVISIBLE", 0, 0, 2, items);
  }
  if (invisible > 0) GraphicSetPenStyle(g, invisible);
  GraphicSetBrushStyle(g, 1);
  return 1;
}

}  // namespace qv::fillgen
