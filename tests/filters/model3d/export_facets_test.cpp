// Surfaces and meshes in the export walk: offered whole or as polylines,
// the facet walks of both classes, who releases a held graphic, and hostile
// facets and mesh counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/graphic.h"
#include "export_recorder.h"

namespace {

// Mesh counts put into the record as a file's reader leaves them, negative
// ones too (GraphicSetMeshCounts refuses those).
void SetMeshCountsAsRead(GraphicRecord* mesh, int32_t rows, int32_t columns) {
  mesh->words.mesh.horizontal = rows;
  mesh->words.mesh.vertical = columns;
}

std::string Export(Drawing& d, Recorder& r, GraphicRecord* g, int32_t* code = nullptr) {
  CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
  walker.m_progress_off = 1;
  const int32_t raised = modeltest::RaisedCode([&] {
    walker.ExportGraphic(CExportContext(g, CMatrixHolder(), walker.m_default_layer, walker.m_default_pen_color,
                                        walker.m_default_pen_color, walker.m_default_line_style, CRect3D(), -1));
  });
  if (code) *code = raised;
  // The points of each polyline, one a line, "closed" marked.
  std::string points;
  for (size_t at = 0; (at = r.log.find("Polyline", at)) != std::string::npos; ++at) {
    const size_t colon = r.log.find(':', at), end = r.log.find('\n', at);
    points += (r.log.substr(at, colon - at).find(" closed") != std::string::npos ? "closed" : "") +
              r.log.substr(colon, end - colon) + "\n";
  }
  return points;
}

TEST(ModelExportFacetsTest, SurfaceFacetsAsClosedPolylines) {
  struct Case {
    const char* what;
    std::vector<FacetSpec> facets;
    const char* points;
  };
  const Case cases[] = {
      {"every edge visible", {{{0, 1, 2, 3}}}, ": 10,0^ 11,0 11,1 10,1 10,0\n"},
      {"edge 1 hidden", {{{0, 1, 2, 3}, 1}}, ": 10,0^ 11,0 11,1^ 10,1 10,0\n"},
      {"the closing edge hidden", {{{0, 1, 2, 3}, 3}}, ": 10,0^ 11,0 11,1 10,1 10,0^\n"},
      {"a triangle", {{{0, 1, 2, -1}}}, ": 10,0^ 11,0 11,1 10,0\n"},
      {"a triangle, its closing edge hidden", {{{0, 1, 2, -1}, 2}}, ": 10,0^ 11,0 11,1 10,0^\n"},
      {"an index past the ring: the origin", {{{0, 9, 2, 3}}}, ": 10,0^ 0,0 11,1 10,1 10,0\n"},
      {"a negative first index: nothing", {{{-1, 1, 2, 3}}, {{1, 2, 3, -1}}}, ": 11,0^ 11,1 10,1 11,0\n"},
      {"no facets", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    GraphicRecord* g = AddSurface(d, c.facets);
    Recorder r(d);
    EXPECT_EQ(Export(d, r, g), c.points);
    EXPECT_EQ(r.log.rfind("Surface\n", 0), 0u) << r.log;
  }
}

TEST(ModelExportFacetsTest, SurfacesAndMeshesTakenOrRefused) {
  for (int32_t mesh : {0, 1})
    for (int32_t taken : {0, 1})
      for (int32_t decompose : {0, 1}) {
        SCOPED_TRACE(std::string(mesh ? "mesh" : "surface") + (taken ? " taken" : "") +
                     (decompose ? " decomposing" : ""));
        Drawing d;
        GraphicRecord* g = mesh ? AddMesh(d, 2, 2, 0, 4) : AddSurface(d, {{{0, 1, 2, 3}}});
        Recorder r(d);
        r.surfaces = r.meshes = taken;
        r.decompose = decompose;
        Export(d, r, g);
        const bool polylines = !taken && decompose;
        EXPECT_EQ(r.log.rfind(mesh ? "Mesh\n" : "Surface\n", 0), 0u) << r.log;
        EXPECT_EQ(r.log.find("Polyline") != std::string::npos, polylines) << r.log;
        // Hidden ones only for an exporter asking for them.
        prGraphicSetFlags(g, prGraphicGetFlags(g) & ~0x2u);
        Recorder hidden(d);
        Export(d, hidden, g);
        EXPECT_EQ(hidden.log, "");
      }
}

TEST(ModelExportFacetsTest, MeshRowsAndColumns) {
  struct Case {
    const char* what;
    int32_t rows, columns, wraps, ring, brush;
    const char* points;
  };
  const Case cases[] = {
      {"3 by 4 without wraps", 3, 4, 0, 12, 5,
       ": 0,0 1,0 2,0 3,0\n: 0,10 1,10 2,10 3,10\n: 0,20 1,20 2,20 3,20\n"
       ": 0,0 0,10 0,20\n: 1,0 1,10 1,20\n: 2,0 2,10 2,20\n: 3,0 3,10 3,20\n"},
      {"3 by 4 with both wraps, filled", 3, 4, 3, 12, 5,
       "closed: 0,0 1,0 2,0 3,0 0,0\nclosed: 0,10 1,10 2,10 3,10 0,10\nclosed: 0,20 1,20 2,20 3,20 0,20\n"
       "closed: 0,0 0,10 0,20 0,0\nclosed: 1,0 1,10 1,20 1,0\nclosed: 2,0 2,10 2,20 2,0\n"
       "closed: 3,0 3,10 3,20 3,0\n"},
      {"rows wrapping, not filled", 2, 2, 2, 4, -1, ": 0,0 1,0 0,0\n: 0,10 1,10 0,10\n: 0,0 0,10\n: 1,0 1,10\n"},
      {"a ring shorter than the counts: origins", 2, 2, 0, 3, 5, ": 0,0 1,0\n: 0,10 0,0\n: 0,0 0,10\n: 1,0 0,0\n"},
      {"a ring longer than the counts", 1, 2, 0, 6, 5, ": 0,0 1,0\n: 0,0\n: 1,0\n"},
      {"no rows", 0, 4, 3, 4, 5, ""},
      {"no columns", 3, 0, 3, 4, 5, ""},
      {"no vertices", 2, 2, 0, 0, 5, ""},
      // Counts of -1, as a drawing read from a file may hold them (the
      // engine's setter refuses them, so they are written into the record).
      {"rows counted -1", -1, 4, 3, 4, 5, ""},
      {"columns counted -1", 3, -1, 3, 4, 5, ""},
      {"both counted -1", -1, -1, 0, 4, 5, ""},
      {"rows counted 0, columns -1", 0, -1, 3, 4, 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    GraphicRecord* g = AddMesh(d, c.rows, c.columns, c.wraps, c.ring);
    SetMeshCountsAsRead(g, c.rows, c.columns);
    if (c.brush >= 0) {
      GraphicSetBrushStyle(g, 1);
      GraphicSetBrushColor(g, c.brush);
    }
    Recorder r(d);
    int32_t code = -1;
    EXPECT_EQ(Export(d, r, g, &code), c.points);
    EXPECT_EQ(code, 0);
  }
  // Counts no ring can hold are refused, not walked.
  Drawing d;
  GraphicRecord* g = AddMesh(d, 100000, 100000, 3, 4);
  Recorder r(d);
  int32_t code = 0;
  EXPECT_EQ(Export(d, r, g, &code), "");
  EXPECT_EQ(code, model3d::kIllegalFormat);
}

std::string Walked(CSurface& object, FacetRecord* facet) {
  std::string out;
  for (int32_t first = 1;; first = 0) {
    object.FacetWalk(facet, first);
    if (!facet) break;
    out += "(" + std::to_string(FacetGetIndex(facet, 0)) + "," + std::to_string(FacetGetIndex(facet, 1)) + "," +
           std::to_string(FacetGetIndex(facet, 2)) + "," + std::to_string(FacetGetIndex(facet, 3)) + ")";
    if (out.size() > 4096) break;
  }
  return out;
}

TEST(ModelExportFacetsTest, FacetWalks) {
  struct Case {
    const char* what;
    int32_t rows, columns, wraps;
    const char* facets;
  };
  const Case cases[] = {
      {"3 by 4 without wraps", 3, 4, 0, "(0,4,5,1)(4,8,9,5)(1,5,6,2)(5,9,10,6)(2,6,7,3)(6,10,11,7)"},
      {"2 by 2, both wraps", 2, 2, 3, "(0,2,3,1)(2,0,1,3)(1,3,2,0)(3,1,0,2)"},
      {"2 by 3, rows wrapping", 2, 3, 2, "(0,3,4,1)(1,4,5,2)(2,5,3,0)"},
      {"one row", 1, 4, 0, ""},
      {"no rows", 0, 4, 3, ""},
      {"no columns", 4, 0, 3, ""},
      {"rows counted -1", -1, 4, 3, ""},
      {"columns counted -1", 4, -1, 3, ""},
      {"both counted -1", -1, -1, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    GraphicRecord* g = AddMesh(d, c.rows, c.columns, c.wraps, 12);
    SetMeshCountsAsRead(g, c.rows, c.columns);
    C3DMesh mesh(CFillAttr(), g, 1);
    EXPECT_EQ(Walked(mesh, FacetNewEx(0, 0, 0, 0)), c.facets);  // the walk releases the facet
    EXPECT_EQ(mesh.CreateGraphic(d.app, d.Root(), d.drawing), nullptr);
  }
  // A surface hands out free copies with the edge flags; a facet of the
  // surface held on entry is only dropped.
  Drawing d;
  GraphicRecord* g = AddSurface(d, {{{0, 1, 2, 3}, 1}, {{1, 2, 3, -1}}});
  CSurface surface(CFillAttr(), g, 1);
  FacetRecord* facet = nullptr;
  surface.FacetWalk(facet, 1);
  ASSERT_NE(facet, nullptr);
  EXPECT_EQ(FacetGetOwner(facet), nullptr);
  EXPECT_NE(EdgeGetIsVisible(facet, 0), 0);
  EXPECT_EQ(EdgeGetIsVisible(facet, 1), 0);
  uintptr_t it = 0;
  FacetRecord* own = SurfaceFacetFirst(g, &it);
  surface.FacetWalk(facet, 0);  // the copy disposed
  EXPECT_EQ(FacetGetIndex(facet, 3), -1);
  FacetDispose(&facet);
  facet = own;
  surface.FacetWalk(facet, 1);  // the surface's own facet dropped only
  EXPECT_EQ(SurfaceFacetCount(g, -1), 2);
  EXPECT_EQ(Walked(surface, facet), "(0,1,2,3)(1,2,3,-1)");
}

TEST(ModelExportFacetsTest, OnlyTheMakingSurfaceReleasesAFreeGraphic) {
  Drawing d;
  GraphicRecord* free_graphic = GraphicNewEx(d.app, -1, GRAPHIC_KIND_SURFACE, nullptr, 0);
  {
    CSurface made(CFillAttr(), free_graphic, 1);
    std::unique_ptr<CCommonGr> copy(CloneModel(made));
    EXPECT_EQ(static_cast<CSurface*>(copy.get())->m_graphic, free_graphic);
    copy.reset();  // leaves the graphic to the one that made it
    EXPECT_EQ(GraphicGetKind(made.m_graphic), GRAPHIC_KIND_SURFACE);
  }  // disposes it (the leak checker sees it otherwise)
  // One in a tree is left to the tree.
  GraphicRecord* held = AddSurface(d, {});
  { CSurface made(CFillAttr(), held, 1); }
  EXPECT_EQ(GraphicGetParent(held), d.Root());
  EXPECT_EQ(GraphicGetKind(held), GRAPHIC_KIND_SURFACE);
}

}  // namespace
