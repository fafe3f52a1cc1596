// Surfaces and meshes as model objects: the graphic they hold, who releases
// it, and the facet walks over a surface's facet ring and a mesh's grid.
#include "model3d/surface.h"

#include <climits>

#include "mfc/exceptions.h"

// Wraps an engine graphic in a model object and lets a caller step through its facets one at a
// time. FacetWalk restarts when `first` is nonzero and otherwise goes on from the position kept in
// the object, so one object carries one walk at a time. A surface builds a new facet for each
// step, while a mesh refills the facet it is handed. A null handle marks the end in both.
IMPLEMENT_DYNAMIC(CSurface, CCommonGr)
IMPLEMENT_DYNAMIC(C3DMesh, CCommonGr)

namespace {

// Drops the facet from the handle, disposing it when no surface owns it.
void ReleaseFacet(FacetRecord*& facet) {
  if (!facet) return;
  if (!FacetGetOwner(facet)) FacetDispose(&facet);
  facet = nullptr;
}

}  // namespace

CSurface::CSurface() = default;

CSurface::CSurface(const CFillAttr& attributes, GraphicRecord* graphic, int32_t owns)
    : CFillAttr(attributes), m_graphic(graphic), m_owns(owns ? 1 : 0) {}

CSurface::~CSurface() {
  // An owned graphic that hangs under a parent is left to that tree, unless it is flagged as a
  // root.
  if (m_owns && m_graphic && (!GraphicGetParent(m_graphic) || (prGraphicGetFlags(m_graphic) & GRAPHIC_ROOT)))
    GraphicDispose(&m_graphic);
  m_graphic = nullptr;
}

void CSurface::Assign(const CCommonGr& other) {
  const auto* o = dynamic_cast<const CSurface*>(&other);
  if (!o || o == this) return;
  CFillAttr::operator=(*o);
  if (m_owns && m_graphic != o->m_graphic && m_graphic && !GraphicGetParent(m_graphic)) GraphicDispose(&m_graphic);
  m_graphic = o->m_graphic;
  // The copy only borrows the graphic; disposal stays with whoever had it before.
  m_owns = 0;
}

CCommonGr* CSurface::NewInstance() const { return new CSurface; }
uint8_t CSurface::GetGraphicKind() const { return GRAPHIC_KIND_SURFACE; }
CCommonAttr* CSurface::GetAttributes() { return this; }

GraphicRecord* CSurface::CreateGraphic(AppRecord*, GraphicRecord* parent, DrawingRecord*) {
  if (!m_graphic) return nullptr;
  GraphicAdd(parent, m_graphic);
  return m_graphic;
}

void CSurface::FacetWalk(FacetRecord*& facet, int32_t first) {
  FacetRecord* f = first ? SurfaceFacetFirst(m_graphic, &m_facet_iterator)
                         : SurfaceFacetNext(m_graphic, &m_facet_iterator, 0);
  ReleaseFacet(facet);
  if (!f) return;
  facet = FacetNewEx(FacetGetIndex(f, 0), FacetGetIndex(f, 1), FacetGetIndex(f, 2), FacetGetIndex(f, 3));
  if (!facet) AfxThrowMemoryException();
  // FacetNewEx is given only the four vertex indices, so the flags of each edge are carried over
  // separately.
  for (int32_t edge = 0; edge < 4; ++edge) prFacetSetFlags(facet, edge, prFacetGetFlags(f, edge));
}

C3DMesh::C3DMesh() = default;
C3DMesh::C3DMesh(const CFillAttr& attributes, GraphicRecord* graphic, int32_t owns)
    : CSurface(attributes, graphic, owns) {}
C3DMesh::~C3DMesh() = default;

CCommonGr* C3DMesh::NewInstance() const { return new C3DMesh; }
uint8_t C3DMesh::GetGraphicKind() const { return GRAPHIC_KIND_MESH; }
GraphicRecord* C3DMesh::CreateGraphic(AppRecord*, GraphicRecord*, DrawingRecord*) { return nullptr; }

void C3DMesh::FacetWalk(FacetRecord*& facet, int32_t first) {
  const model3d::MeshGrid grid(m_graphic);
  if (first) {
    m_column = 0;
    // The increment below comes before the tests, so the first step lands on row 0.
    m_row = -1;
  }
  ++m_row;
  // Rows run fastest. An open grid of 3 rows and 4 columns gives 2 * 3 = 6 facets; with
  // columns_wrap set, row 2 also joins row 0 and there are 9.
  const int64_t row_limit = grid.columns_wrap ? grid.rows : grid.rows - 1;
  const int64_t column_limit = grid.rows_wrap ? grid.columns : grid.columns - 1;
  if (m_row >= row_limit) {
    m_row = 0;
    ++m_column;
  }
  // A grid without rows or columns has no facet.
  if (grid.Empty() || m_column >= column_limit || m_row >= row_limit) {
    ReleaseFacet(facet);
    return;
  }
  if (!facet) return;
  const int64_t c = m_column, r = m_row, next_c = (c + 1) % grid.columns, next_r = (r + 1) % grid.rows;
  FacetSet(facet, model3d::MeshIndex(grid, c, r), model3d::MeshIndex(grid, c, next_r),
           model3d::MeshIndex(grid, next_c, next_r), model3d::MeshIndex(grid, next_c, r));
}

namespace model3d {

MeshGrid::MeshGrid(const GraphicRecord* mesh) {
  int32_t r = 0, c = 0;
  GraphicGetMeshCounts(mesh, &r, &c);
  rows = r;
  columns = c;
  const int32_t flags = GraphicGetClosedFlags(mesh);
  columns_wrap = (flags & 0x1) != 0;
  rows_wrap = (flags & 0x2) != 0;
}

int32_t MeshIndex(const MeshGrid& grid, int64_t column, int64_t row) {
  // Vertices are numbered row by row from 0: with 4 columns, column 1 of row 2 is 1 + 4 * 2 = 9.
  const int64_t index = column + grid.columns * row;
  return index > INT32_MAX ? INT32_MAX : static_cast<int32_t>(index);
}

}  // namespace model3d
