// The export of surfaces and meshes: offered whole to the exporter, and
// for one that refuses them and takes polylines, a surface's facets as
// closed polylines and a mesh's rows and columns as polylines.
#include <vector>

#include "model3d/surface.h"
#include "walk_support.h"

using model3d::Combined;

namespace {

// A mesh whose counts ask for more places than this over a shorter vertex
// ring is refused: its rows would be made of origin points only.
constexpr int64_t kMaxPaddedMeshPlaces = 65536;

}  // namespace

void CDrawingWalker::ExportSurfaceGraphic(const CExportContext& r, int32_t visible) {
  if (!visible && !m_exporter->ExportsInvisible()) return;
  CSurface surface(MakeFillAttributes(r, visible, 0), r.m_graphic, 1);
  surface.SetMatrix(r.Placement());
  if (m_exporter->ExportSurface(&surface) || !m_exporter->CanDecompose()) return;
  ExportSurfaceAsPolylines(surface, visible);
}

void CDrawingWalker::ExportMeshGraphic(const CExportContext& r, int32_t visible) {
  if (!visible && !m_exporter->ExportsInvisible()) return;
  C3DMesh mesh(MakeFillAttributes(r, visible, 0), r.m_graphic, 1);
  mesh.SetMatrix(r.Placement());
  if (m_exporter->ExportMesh(&mesh) || !m_exporter->CanDecompose()) return;
  ExportMeshAsPolylines(r, visible);
}

void CDrawingWalker::ExportSurfaceAsPolylines(CSurface& surface, int32_t) {
  GraphicRecord* g = surface.m_graphic;
  CPolyLine3D polyline(surface, 0);
  CVertexHolder work(CVertex3D(0, 0, 0));
  if (!work.Get()) AfxThrowMemoryException();
  CMatrixHolder m(Combined(surface.GetMatrix(), GraphicGetMatrix(g)));
  uintptr_t it = 0;
  for (FacetRecord* f = SurfaceFacetFirst(g, &it); f; f = SurfaceFacetNext(g, &it, 0)) {
    polyline.m_vertices.DeleteAll();
    polyline.m_closed = 0;
    // A facet without a first corner has nothing to close.
    if (FacetGetIndex(f, 0) < 0) continue;
    int32_t corners = 0;
    for (int32_t p = 0; p < 4 && FacetGetIndex(f, p) >= 0; ++p, ++corners) {
      // An index past the ring gives the origin.
      if (VertexRecord* v = GraphicGetVertexOfIndex(g, FacetGetIndex(f, p)))
        VertexSet(work.Get(), VertexGetX(v), VertexGetY(v), VertexGetZ(v));
      else
        VertexSet(work.Get(), 0, 0, 0);
      if (m.Get()) VertexTransform(work.Get(), m.Get());
      const int32_t flag = p == 0 ? 1 : (EdgeGetIsVisible(f, p - 1) ? 0 : 1);
      polyline.AddVertex(new CVertex3D(VertexGetX(work.Get()), VertexGetY(work.Get()), VertexGetZ(work.Get()), flag));
    }
    CVertex3D closing(*polyline.Vertex(0));
    closing.flag = EdgeGetIsVisible(f, corners - 1) ? 0 : 1;
    polyline.AddVertex(new CVertex3D(closing));
    polyline.m_closed = polyline.m_brush_color != -2 ? 1 : 0;
    m_exporter->ExportPolyline(&polyline);
  }
}

void CDrawingWalker::ExportMeshAsPolylines(const CExportContext& r, int32_t visible) {
  GraphicRecord* g = r.m_graphic;
  CMatrixHolder m(Combined(r.Placement(), GraphicGetMatrix(g)));
  const model3d::MeshGrid grid(g);
  if (grid.Empty()) return;
  // The ring placed; places of the grid past it are the origin.
  std::vector<CVertex3D> ring;
  CVertexHolder work(CVertex3D(0, 0, 0));
  if (!work.Get()) AfxThrowMemoryException();
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF)) {
    VertexSet(work.Get(), VertexGetX(v), VertexGetY(v), VertexGetZ(v));
    if (m.Get()) VertexTransform(work.Get(), m.Get());
    ring.emplace_back(VertexGetX(work.Get()), VertexGetY(work.Get()), VertexGetZ(work.Get()));
  }
  if (ring.empty()) return;
  const int64_t places = grid.rows * grid.columns;
  if (places > static_cast<int64_t>(ring.size()) && places > kMaxPaddedMeshPlaces)
    model3d::ThrowModelError(model3d::kIllegalFormat);
  auto at = [&](int64_t column, int64_t row) {
    const int64_t index = column + grid.columns * row;
    return index < static_cast<int64_t>(ring.size()) ? ring[static_cast<size_t>(index)] : CVertex3D(0, 0, 0);
  };
  CPolyLine3D polyline(MakeFillAttributes(r, visible, 1), 0);
  auto send = [&](bool wraps) {
    if (wraps) {
      polyline.AddVertex(new CVertex3D(*polyline.Vertex(0)));
      polyline.m_closed = polyline.m_brush_color != -2 ? 1 : 0;
    }
    m_exporter->ExportPolyline(&polyline);
    polyline.m_vertices.DeleteAll();
    polyline.m_closed = 0;
  };
  for (int64_t row = 0; row < grid.rows; ++row) {
    for (int64_t column = 0; column < grid.columns; ++column) polyline.AddVertex(new CVertex3D(at(column, row)));
    send(grid.rows_wrap);
  }
  for (int64_t column = 0; column < grid.columns; ++column) {
    for (int64_t row = 0; row < grid.rows; ++row) polyline.AddVertex(new CVertex3D(at(column, row)));
    send(grid.columns_wrap);
  }
}
