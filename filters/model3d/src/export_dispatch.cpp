// The per-graphic export dispatch: attributes resolved against what the
// graphic inherits, visibility, and by kind a model object for the exporter
// (vertex graphics, arcs, OLE graphics) or a descent into the children; the
// attribute records and converters it builds them with.
#include <cmath>
#include <cstring>

#include "walk_support.h"

namespace {

using model3d::Combined;

// The angle of an ellipse parameter.
double ParameterAngle(double t, double major, double minor) {
  // The reverse of the conversion in AddArcPoints: parameter pi/4 with radii 2 and 1 gives y 0.707
  // and x 1.414, an angle of 0.464. The result lies between -pi and pi.
  const double y = minor * std::sin(t), x = major * std::cos(t);
  return x == 0.0 && y == 0.0 ? 0.0 : std::atan2(y, x);
}

}  // namespace

// --- Attribute records ------------------------------------------------------------

const CDrawingWalker::LayerInfo& CDrawingWalker::Layer(uint16_t id) {
  // Layers are read from the engine once and then served from the cache. Entries sit behind
  // pointers, so a reference handed out earlier stays valid when the vector grows.
  if (id < m_layer_info.size() && m_layer_info[id]) return *m_layer_info[id];
  if (id >= m_layer_info.size()) m_layer_info.resize(id + 1u);
  auto made = std::make_unique<LayerInfo>();
  LayerInfo& info = *made;
  char name[32] = {};
  LayerGetName(m_drawing, id, name, sizeof name);
  info.name = name;
  info.colour = LayerGetColor(m_drawing, id);
  info.line_style = LayerGetType(m_drawing, id);
  info.visible = LayerGetVisible(m_drawing, id) ? 1 : 0;
  m_layer_info[id] = std::move(made);
  return info;
}

const CDrawingWalker::LineStyleInfo& CDrawingWalker::LineStyle(uint16_t id) {
  if (id < m_line_style_info.size() && m_line_style_info[id]) return *m_line_style_info[id];
  if (id >= m_line_style_info.size()) m_line_style_info.resize(id + 1u);
  auto made = std::make_unique<LineStyleInfo>();
  LineStyleInfo& info = *made;
  char name[32] = {};
  LineStyleGetName(m_line_styles, static_cast<int16_t>(id), name, sizeof name);
  info.name = name;
  const int count = LineStyleGetDLItems(m_line_styles, static_cast<int16_t>(id));
  // The buffer holds 16 lengths, so a longer pattern is not read and the style goes out by name
  // without dashes.
  if (count > 0 && count <= 16) {
    double items[16] = {};
    LineStyleGetPattern(m_line_styles, static_cast<int16_t>(id), items);
    info.dashes.assign(items, items + count);
  }
  info.construction = info.name == "$CONSTRUCTION";
  info.invisible = info.name == "$INVISIBLE";
  m_line_style_info[id] = std::move(made);
  return info;
}

const std::string& CDrawingWalker::BrushStyleName(uint16_t id) {
  auto found = m_brush_style_names.find(id);
  if (found != m_brush_style_names.end()) return found->second;
  char name[32] = {};
  BrushStyleGetName(m_brush_styles, static_cast<int16_t>(id), name, sizeof name);
  return m_brush_style_names.emplace(id, name).first->second;
}

namespace {
// Assigns only when the text differs, which spares the reused outline record a new string for each
// graphic.
void SetText(CString& field, const std::string& text) {
  if (std::strcmp(field, text.c_str()) != 0) field = text.c_str();
}
}  // namespace

// Overwrites a record that may still hold the last graphic's values, so fields without a value
// now, such as dashes, info and matrix, are cleared explicitly.
void CDrawingWalker::PenAttributesInto(CCommonAttr& a, const CExportContext& context, int32_t visible) {
  GraphicRecord* g = context.m_graphic;
  // A colour still at -3 was not settled by any graphic or layer on the way down, so the default
  // applies.
  a.m_pen_color = context.m_pen_color == -3 ? m_default_pen_color : context.m_pen_color;
  const uint16_t style = StyleOf(context);
  const LineStyleInfo& line = LineStyle(style);
  SetText(a.m_line_style, line.name);
  a.m_line_cap = 3;
  a.m_line_join = 2;
  if (style != 0xFFFD)
    a.SetDashPattern(line.dashes.data(), static_cast<int32_t>(line.dashes.size()), GraphicGetPenScale(g));
  else
    a.SetDashPattern(nullptr, 0, 1.0);
  a.m_pen_width = GraphicGetPenWidth(g);
  a.m_scale_system = static_cast<uint8_t>(GraphicGetScaleSystem(g));
  // Paper widths in drawing units; without a page scale (no paper or no
  // limits) they stay as they are rather than become infinite.
  const double page_scale = m_exporter->m_page_scale;
  // A width of 0.5 with 1 inch per paper unit and a page scale of 0.1 becomes 5 drawing units.
  if (a.m_scale_system == 2 && std::isfinite(page_scale) && page_scale != 0.0)
    a.m_pen_width = a.m_pen_width * m_inches_per_paper_unit / page_scale;
  SetText(a.m_layer, Layer(context.m_layer).name);
  a.m_visible = visible;
  char info[256];
  info[0] = 0;
  GraphicGetInfoString(g, info, sizeof info, nullptr);
  if (*info || !a.m_info.IsEmpty()) a.m_info = info;
  a.SetMatrix(nullptr);
}

void CDrawingWalker::FillAttributesInto(CFillAttr& a, const CExportContext& context, int32_t visible, int32_t fill) {
  const uint16_t id = static_cast<uint16_t>(GraphicGetBrushStyle(context.m_graphic));
  SetText(a.m_brush_style, BrushStyleName(id));
  PenAttributesInto(a, context, visible);
  // Brush colour -2 stands for no solid fill. The callers test for it to decide whether an outline
  // is closed or an arc filled.
  a.m_brush_color = -2;
  a.m_winding = 1;
  // Only solid fills carry a colour; hatches reach the exporter by name.
  if (fill && id == 1) {
    a.m_winding = GraphicGetBrushWinding(context.m_graphic) & 0xFF;
    a.m_brush_color = context.m_brush_color;
  }
}

CCommonAttr CDrawingWalker::MakePenAttributes(const CExportContext& context, int32_t visible) {
  CCommonAttr a;
  PenAttributesInto(a, context, visible);
  return a;
}

CFillAttr CDrawingWalker::MakeFillAttributes(const CExportContext& context, int32_t visible, int32_t fill) {
  CFillAttr a;
  FillAttributesInto(a, context, visible, fill);
  return a;
}

// --- Converters -------------------------------------------------------------------

void CDrawingWalker::ExportVertexGraphic(const CExportContext& context) {
  GraphicRecord* g = context.m_graphic;
  // Without a matrix of its own the graphic is placed by the context's.
  const Matrix* own = GraphicGetMatrix(g);
  // The holder owns the combined matrix and must live as long as m, which only borrows it.
  CMatrixHolder combined(own ? Combined(context.Placement(), own) : nullptr);
  const Matrix* m = own ? combined.Get() : context.Placement();
  const int32_t visible = Layer(context.m_layer).visible && (prGraphicGetFlags(g) & 0x2) ? 1 : 0;
  if (!visible && !m_exporter->ExportsInvisible()) return;
  uintptr_t it = 0;
  VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF);
  if (!v) return;
  CPolyLine3D& polyline = m_outline;
  // The last graphic's vertices serve again; the array keeps its storage.
  m_vertex_pool.reserve(m_vertex_pool.size() + static_cast<size_t>(polyline.VertexCount()));
  // Moved from last to first, so the pool's back is vertex 0. The reserve above matters:
  // emplace_back must not throw while both the array and the pool point at the same vertices.
  for (int i = polyline.VertexCount() - 1; i >= 0; --i) m_vertex_pool.emplace_back(polyline.Vertex(i));
  // Drops the pointers without deleting the vertices, which the pool owns now.
  polyline.m_vertices.SetSize(0);
  FillAttributesInto(polyline, context, visible, GraphicGetClosed(g));
  polyline.m_closed = polyline.m_brush_color != -2 ? 1 : 0;
  // A line in the invisible style draws nothing, but a filled outline still shows its fill and
  // goes on.
  if (!polyline.m_closed && LineStyle(StyleOf(context)).invisible) return;
  // One work vertex serves the whole walk.
  if (!m_work_vertex) m_work_vertex = VertexNewFromEx(v);
  if (!m_work_vertex) AfxThrowMemoryException();
  VertexRecord* work = m_work_vertex;
  for (; v; v = GraphicVertexNext(g, &it, 0, 0xFFFF)) {
    // The transform works on a copy, so the drawing's own vertex stays unchanged.
    VertexSet(work, VertexGetX(v), VertexGetY(v), VertexGetZ(v));
    if (m) VertexTransform(work, m);
    // Flag 1 marks a move with the pen up, 0 a drawn segment.
    const int32_t flag = (VertexGetFlags(v) & VERTEX_PEN_DOWN) ? 0 : 1;
    CVertex3D point(VertexGetX(work), VertexGetY(work), VertexGetZ(work), flag);
    const int n = polyline.VertexCount();
    // A vertex that repeats the last one in X and Y is dropped, whatever its z. One with a
    // different flag is kept, since a move and a draw to the same place are not the same.
    if (n > 0 && polyline.Vertex(n - 1)->flag == flag && SameXY(*polyline.Vertex(n - 1), point)) continue;
    if (m_vertex_pool.empty()) {
      polyline.AddVertex(new CVertex3D(point));
    } else {
      *m_vertex_pool.back() = point;
      // The pool lets go only after the polyline has the pointer, so a throw in AddVertex does not
      // lose the vertex.
      polyline.AddVertex(m_vertex_pool.back().get());
      m_vertex_pool.back().release();
      m_vertex_pool.pop_back();
    }
  }
  if (m_exporter->CanDecompose()) m_exporter->ExportPolyline(&polyline);
}

void CDrawingWalker::ExportOleGraphic(const CExportContext& context, int32_t) {
  GraphicRecord* g = context.m_graphic;
  // A graphic without extents would leave the corners unset.
  CRect3D r;
  // NaN serves as a mark: if it is still there after the call, no extents were found.
  r.first = CVertex3D(NAN, NAN, 0);
  GetGraphicExtents(r, g);
  if (std::isnan(r.first.x)) return;
  const double width = r.second.x - r.first.x;
  // Keeps the proportions: a bitmap 200 wide for extents of 10 by 5 is 100 high. A zero width
  // gives infinity or NaN, and the negated range test below rejects both.
  const double height = static_cast<double>(m_exporter->GetBitmapWidth()) / width * (r.second.y - r.first.y);
  // Heights a bitmap cannot have (as the device bitmaps limit them) give none.
  if (!(height >= 1.0 && height < 32768.0)) return;
  int32_t size = 0;
  HGLOBAL dib = GraphicMakeDIB(g, m_drawing, m_exporter->GetBitmapWidth(), static_cast<int32_t>(height), 1, 0, &size);
  if (!dib) return;
  CBitmap3D bitmap(dib, r.first, r.second);
  m_exporter->ExportBitmap(&bitmap);
}

int32_t CDrawingWalker::ExportParametricGraphic(const CExportContext&) { return 0; }

// --- Dispatch ---------------------------------------------------------------------

void CDrawingWalker::Descend(const CExportContext& resolved) {
  GraphicRecord* g = resolved.m_graphic;
  uintptr_t it = 0;
  GraphicRecord* c = GraphicFirst(g, &it, 0, resolved.m_child_mask);
  if (!c) return;
  // One context serves every child: the walk below copies what it changes.
  CExportContext child(resolved);
  if (const Matrix* own = GraphicGetMatrix(g)) child.SetMatrix(CMatrixHolder(Combined(resolved.Placement(), own)));
  for (; c; c = GraphicNext(g, &it, 0, resolved.m_child_mask)) {
    child.m_graphic = c;
    ExportGraphic(child);
  }
}

// Offers the arc to the exporter first. Only if that is declined, and the exporter can decompose,
// is it sampled into a polyline.
void CDrawingWalker::ExportArcGraphic(const CExportContext& r, int32_t visible) {
  if (!visible && !m_exporter->ExportsInvisible()) return;
  ArcGeometryRecord geo{};
  if (!ArcGetCRRSERotF(r.m_graphic, r.Placement(), &geo)) return;
  double start = ParameterAngle(geo.start, geo.major, geo.minor);
  double end = ParameterAngle(geo.end, geo.major, geo.minor);
  // Parameters 0 and 2 pi both come out as an angle of about 0, so a complete ellipse needs its
  // turn added back for AddArcPoints to see it as full.
  if (geo.complete) end += 6.283185307179586;
  const CFillAttr attributes = MakeFillAttributes(r, visible, geo.complete);
  double rotation = geo.rotation;
  double minor = geo.minor, major = geo.major;
  // Equal radii make a circle, where rotation only shifts the angles: 0 to 1 rotated by 0.5
  // becomes 0.5 to 1.5 with no rotation.
  if (DoubleVsDouble(&minor, &major) == 0) {
    start += rotation;
    end += rotation;
    rotation = 0.0;
  }
  CArc3D arc(attributes, CVertex3D(geo.center_x, geo.center_y, 0), CVertex3D(geo.start_x, geo.start_y, 0),
             CVertex3D(geo.end_x, geo.end_y, 0), start, end, rotation, geo.major, geo.minor, geo.complete);
  arc.m_filled = arc.m_brush_color != -2 ? 1 : 0;
  if (!arc.m_filled && std::strcmp(arc.m_line_style, "$INVISIBLE") == 0) return;
  if (m_exporter->ExportArc(&arc) || !m_exporter->CanDecompose()) return;
  CPolyLine3D polyline(attributes, arc.m_filled);
  arc.AddArcPoints(polyline, 1);
  m_exporter->ExportPolyline(&polyline);
}

// Settles layer, pen, brush and line style against the inherited values, then exports by kind. The
// order matters: colours and styles taken from the layer need the final layer, and a brush that
// follows the pen needs the final pen.
void CDrawingWalker::ExportGraphic(const CExportContext& context) {
  model3d::WalkLevel level(m_depth);
  GraphicRecord* g = context.m_graphic;
  // Descend passes one context to all children in turn, so changes are made on a copy and do not
  // reach the next sibling.
  CExportContext r(context);
  StepProgress();
  const uint32_t flags = prGraphicGetFlags(g);
  const int32_t kind = GraphicGetKind(g);
  // These kinds are dropped together with their children.
  if ((flags & GRAPHIC_UNLIMITED) || kind == GRAPHIC_KIND_DATA || kind == GRAPHIC_KIND_EED || kind == 0x80) return;
  const bool root = (flags & GRAPHIC_ROOT) != 0;
  if (!root) {
    const uint16_t layer = static_cast<uint16_t>(GraphicGetLayer(g));
    // Layer 0 and the default layer leave the inherited layer in force.
    if (layer != 0 && layer != m_default_layer) r.m_layer = layer;
    const int32_t pen = GraphicGetPenColor(g);
    // Pen -3 takes the layer's colour unless that is -2; -4 and -2 keep the inherited pen.
    if (pen == -3) {
      const int32_t c = Layer(r.m_layer).colour;
      if (c != -2) r.m_pen_color = c;
    } else if (pen != -4 && pen != -2) {
      r.m_pen_color = pen;
    }
    const int32_t brush = GraphicGetBrushColor(g);
    // Brush -5 and -2 follow the pen just settled, and -4 keeps the inherited brush.
    if (brush == -5 || brush == -2) {
      r.m_brush_color = r.m_pen_color;
    } else if (brush == -3) {
      const int32_t c = Layer(r.m_layer).colour;
      if (c != -2) r.m_brush_color = c;
    } else if (brush != -4) {
      r.m_brush_color = brush;
    }
    const uint16_t style = static_cast<uint16_t>(GraphicGetPenStyle(g));
    // 0xFFFE takes the layer's line style if it has one; 0 and 0xFFFD keep the inherited style.
    if (style == 0xFFFE) {
      const uint16_t t = Layer(r.m_layer).line_style;
      if (t != 0) r.m_line_style = t;
    } else if (style != 0 && style != 0xFFFD) {
      r.m_line_style = style;
    }
  }
  const int32_t layer_visible = Layer(r.m_layer).visible;
  // A root is judged by its layer alone, not by its own visible bit.
  const int32_t visible = root ? layer_visible : ((flags & 0x2) && layer_visible ? 1 : 0);
  // Returning before the switch leaves out the children of a construction graphic too.
  if (LineStyle(r.m_line_style).construction) return;
  switch (kind) {
    case GRAPHIC_KIND_ROOT:
    case GRAPHIC_KIND_VERTEX: {
      const int32_t regen = GraphicGetRegenMethod(g);
      if (regen != 0 && ExportParametricGraphic(r)) return;
      // With any other regen method the graphic's own vertices are not exported, only its
      // children.
      if (regen == 0 || regen == RegenMethodFromName(m_app, "QVW25Brush")) ExportVertexGraphic(r);
      Descend(r);
      break;
    }
    case GRAPHIC_KIND_ARC:
      ExportArcGraphic(r, visible);
      // The children are walked even when the arc itself was invisible or not exported.
      Descend(r);
      break;
    case GRAPHIC_KIND_MESH: ExportMeshGraphic(r, visible); break;
    case GRAPHIC_KIND_VIEWPORT: ExportViewportGraphic(r, visible); break;
    case GRAPHIC_KIND_TEXT: ExportTextGraphic(r, visible); break;
    case GRAPHIC_KIND_OLE:
      // Visibility is tested here because ExportOleGraphic ignores its second argument.
      if (visible || m_exporter->ExportsInvisible()) ExportOleGraphic(r, visible);
      break;
    case GRAPHIC_KIND_INSERT: ExportInsertGraphic(r, visible); break;
    case GRAPHIC_KIND_SURFACE: ExportSurfaceGraphic(r, visible); break;
    default: break;
  }
}
