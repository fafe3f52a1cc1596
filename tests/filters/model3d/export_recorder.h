// The recording exporter of the export-walk tests, which logs every call
// with the model object's fields, and the small drawings they build.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model_test_support.h"

namespace {

using modeltest::Drawing;

// Four significant digits keep the logs short: 1.99037 becomes 1.99. Magnitudes below 1e-9 print
// as 0, so rounding noise or a negative zero from a matrix cannot change an expected log.
inline std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", std::fabs(v) < 1e-9 ? 0.0 : v);
  return buf;
}

// Logs every call it receives with the model object's fields.
struct Recorder : CModelExporter {
  std::string log;
  // The answers handed back to the walker, set by a test before the walk. By default the recorder
  // takes no surface, mesh or arc whole but allows decomposing, so surfaces and meshes arrive
  // again as polylines.
  int32_t symbols = 0, decompose = 1, arcs = 0, invisible = 0, surfaces = 0, meshes = 0;
  std::string throw_at;  // an operation that raises -32766
  explicit Recorder(Drawing& d) : CModelExporter(d.app, d.drawing, CLayer3D()) {}
  void Note(const std::string& what) {
    log += what + "\n";
    // The line is logged before the throw, so the log still shows the operation that failed. The
    // match is on the start of the line: "Begin" would stop at BeginDrawing as well as at
    // BeginBlock.
    if (!throw_at.empty() && what.rfind(throw_at, 0) == 0) model3d::ThrowModelError(model3d::kWriteError);
  }
  static std::string Attributes(const CFillAttr& a) {
    return " layer " + std::string(a.GetLayerName()) + " pen " + std::to_string(a.m_pen_color) + " brush " +
           std::to_string(a.m_brush_color) + " style " + std::string(a.m_line_style) +
           (a.m_visible ? "" : " hidden");
  }
  void BeginDrawing() override { Note("BeginDrawing"); }
  void EndDrawing() override { Note("EndDrawing"); }
  int32_t CanDecompose() override { return decompose; }
  int32_t ExportsInvisible() override { return invisible; }
  int32_t CanExportInsertAsSymbol(CMatrixHolder) override { return symbols; }
  void BeginBlock(CBlock3D* b) override {
    Note("BeginBlock " + std::string(b->m_block_name) + " at " + Num(b->m_base_point.x) + "," +
         Num(b->m_base_point.y) + Attributes(*b));
  }
  void EndBlock(CBlock3D* b) override { Note("EndBlock " + std::string(b->m_block_name)); }
  void ExportPolyline(CPolyLine3D* p) override {
    std::string s = "Polyline" + Attributes(*p) + (p->m_closed ? " closed" : "") + ":";
    // Only x and y are logged, so a difference in z goes unnoticed. The caret marks a nonzero
    // vertex flag; a square facet with edge 1 hidden logs it after 11,1, the vertex that edge
    // leads to.
    for (int i = 0; i < p->VertexCount(); ++i)
      s += " " + Num(p->Vertex(i)->x) + "," + Num(p->Vertex(i)->y) + (p->Vertex(i)->flag ? "^" : "");
    Note(s);
  }
  void ExportInsert(CInsert3D* insert) override {
    // Sends the origin through the insertion's matrix to log where it lands: a plain shift by 200
    // gives "at 200,0", and an insertion without a matrix stays at 0,0. Scale and rotation about
    // the origin do not show.
    CVertexHolder origin(CVertex3D(0, 0, 0));
    if (insert->GetMatrix()) VertexTransform(origin.Get(), insert->GetMatrix());
    Note("Insert " + std::string(insert->m_block_name) + " at " + Num(VertexGetX(origin.Get())) + "," +
         Num(VertexGetY(origin.Get())) + Attributes(*insert));
  }
  void ExportClip(CRect3D* clip) override {
    Note("Clip " + Num(clip->first.x) + "," + Num(clip->first.y) + " " + Num(clip->second.x) + "," +
         Num(clip->second.y));
  }
  void ExportText(CText3D* t) override {
    // Attributes needs a fill, which a text lacks, so the text's common attributes are wrapped
    // with a fixed one. The brush part of the line therefore says nothing about the text itself.
    Note("Text \"" + std::string(t->m_text) + "\" at " + Num(t->m_placement.x) + "," + Num(t->m_placement.y) +
         " angle " + Num(t->m_angle) + " height " + Num(t->m_height) + " width " + Num(t->m_width) + " just " +
         std::to_string(t->m_justification) + " scale " + Num(t->m_x_scale) + Attributes(CFillAttr(*t, "", -2, 1)));
  }
  // The call is logged even when the answer is 0, so a refused surface shows as "Surface" followed
  // by its facets' polylines if decomposing is allowed.
  int32_t ExportSurface(CSurface*) override {
    Note("Surface");
    return surfaces;
  }
  int32_t ExportMesh(C3DMesh*) override {
    Note("Mesh");
    return meshes;
  }
  int32_t ExportArc(CArc3D* a) override {
    Note("Arc" + Attributes(*a) + " centre " + Num(a->m_centre.x) + "," + Num(a->m_centre.y) + " angles " +
         Num(a->m_start_angle) + " " + Num(a->m_end_angle) + " rotation " + Num(a->m_rotation) + " radii " +
         Num(a->m_major_radius) + " " + Num(a->m_minor_radius) + (a->m_full_turn ? " full" : "") +
         (a->m_filled ? " filled" : ""));
    return arcs;
  }
};

// The polyline object is only a local builder; what remains after the call is the graphic it
// creates under the parent.
inline GraphicRecord* AddLine(Drawing& d, GraphicRecord* parent, double x1, double y1, double x2, double y2,
                       const char* layer = "0", int32_t pen = -2) {
  CPolyLine3D line;
  line.m_layer = layer;
  line.m_pen_color = pen;
  line.AddVertex(new CVertex3D(x1, y1, 0));
  line.AddVertex(new CVertex3D(x2, y2, 0));
  return line.CreateGraphic(d.app, parent, d.drawing);
}

// A block of the name with one line, registered; its graphic.
inline GraphicRecord* AddBlock(Drawing& d, const char* name, double x) {
  // The block's graphic starts without a parent and receives its line first; the CBlock3D then
  // registers that same graphic under the name. Callers may still add members to the returned
  // graphic, as nested insertions do.
  GraphicRecord* g = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_ROOT, nullptr, 1);
  AddLine(d, g, x, 0, x + 1, 0);
  std::unique_ptr<CBlock3D> block(static_cast<CBlock3D*>(CBlock3D().NewInstance()));
  block->m_block_name = name;
  block->CreateGraphic(d.app, g, d.drawing);
  return g;
}

inline void Insert(Drawing& d, GraphicRecord* parent, const char* name, double dx = 0) {
  // Unit scale and no rotation, so the insertion is only moved by dx along x.
  CMatrixHolder place(CVertex3D(), CVertex3D(dx, 0, 0), CVertex3D(1, 1, 1), 0.0);
  CInsert3D(CFillAttr(), name, place).CreateGraphic(d.app, parent, d.drawing);
}

// A viewport graphic framing (x1, y1)-(x2, y2) on the root, showing a new
// view whose window is set as a read file may give it (a view would refuse
// some).
inline GraphicRecord* AddPaperViewport(Drawing& d, double x1, double y1, double x2, double y2, const double window[4]) {
  Viewport* model = ViewportNewEx();
  const uint16_t view = ViewNew(d.drawing, "Plan", model);
  ViewportDispose(&model);
  GraphicRecord* g = GraphicNewEx(d.app, -1, GRAPHIC_KIND_VIEWPORT, nullptr, 0);
  ViewportGraphicSetData(g, DrawingGetTable(d.drawing, "_Views_"), view);
  ViewportGraphicSetVertices(g, x1, y1, x2, y2);
  GraphicAdd(d.Root(), g);
  // The window is written into the viewport fetched back from the graphic, since the one the view
  // was made from is already disposed. The array holds x and y of one corner, then of the other.
  // Null is returned if the graphic yields no viewport, although the graphic is on the root by
  // then.
  Viewport* shown = ViewportGraphicGetViewport(g);
  if (shown) ExtentsSet(ViewportGetExtents(shown), window[0], window[1], 0, window[2], window[3], 0);
  return shown ? g : nullptr;
}

// Walks the whole root with an identity placement and returns the walk's own result, 0 when it
// succeeds. The log is left in the recorder for the caller to compare.
inline int32_t Walk(Drawing& d, Recorder& r, CDrawingWalker** out = nullptr, int32_t progress_off = 1) {
  CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "out.x");
  walker.m_progress_off = progress_off;
  const int32_t result = walker.ExportDrawingToModel();
  if (out) *out = nullptr;
  return result;
}

// A text of height 10 in a frame 40 wide at (2, 3).
inline GraphicRecord* AddText(Drawing& d, const char* text, double angle, int16_t justification, int16_t style = 0,
                       int16_t mode = 2) {
  GraphicRecord* g = CText3D(CCommonAttr(), CVertex3D(2, 3, 0, 1), text, "Arial", angle, 10, 40, justification,
                             style, mode)
                         .CreateGraphic(d.app, d.Root(), d.drawing);
  // Without a graphic there is nothing to style; the caller gets the null to assert on.
  if (!g) return g;
  // The string is the text's already: setting it again would lay the text
  // out anew from the engine's default height, one unit a line.
  GraphicSetTextStyle(g, style);
  TextUpdate(g);
  return g;
}

// Vertices are appended in the order given, and that order supplies the indices that facets refer
// to. Each local vertex is disposed once it has been added.
inline void AddVertices(GraphicRecord* g, const std::vector<std::pair<double, double>>& points) {
  for (const auto& [x, y] : points) {
    VertexRecord* v = VertexNewEx(x, y, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
  }
}

// Four positions in the surface's vertex ring, with -1 as the last for a triangle. Edge n starts
// at corner n, so the closing edge is 3 for a square and 2 for a triangle; a hidden_edge of -1
// hides none. Indices are not checked here, which lets tests pass 9 or a negative one.
struct FacetSpec {
  int32_t index[4];
  int32_t hidden_edge = -1;
};

// A unit square at x 10 with the facets.
inline GraphicRecord* AddSurface(Drawing& d, const std::vector<FacetSpec>& facets) {
  GraphicRecord* g = GraphicNewEx(d.app, -1, GRAPHIC_KIND_SURFACE, nullptr, 0);
  AddVertices(g, {{10, 0}, {11, 0}, {11, 1}, {10, 1}});
  for (const FacetSpec& f : facets) {
    FacetRecord* facet = FacetNewEx(f.index[0], f.index[1], f.index[2], f.index[3]);
    for (int32_t e = 0; e < 4; ++e) EdgeSetIsVisible(facet, e, e != f.hidden_edge);
    GraphicFacetAdd(g, facet);
    FacetDispose(&facet);
  }
  GraphicAdd(d.Root(), g);
  return g;
}

// A grid of rows by columns, vertex (c, r) at (c, 10 r); `ring` vertices.
inline GraphicRecord* AddMesh(Drawing& d, int32_t rows, int32_t columns, int32_t wraps, int32_t ring) {
  GraphicRecord* g = GraphicNewEx(d.app, -1, GRAPHIC_KIND_MESH, nullptr, 0);
  // Keeps the division below valid when a test asks for zero or negative columns; the vertices
  // then stand in a single column. With 4 columns, vertex 6 lies at (2, 10).
  const int32_t per_row = columns > 0 ? columns : 1;
  // The ring length is independent of rows times columns, so a test can make a mesh with too few
  // or too many vertices for its counts.
  for (int32_t i = 0; i < ring; ++i) AddVertices(g, {{double(i % per_row), 10.0 * (i / per_row)}});
  GraphicSetMeshCounts(g, rows, columns);
  // A bit set: 2 closes each row back to its first vertex, 3 closes rows and columns.
  GraphicSetClosedFlags(g, wraps);
  GraphicAdd(d.Root(), g);
  return g;
}

}  // namespace
