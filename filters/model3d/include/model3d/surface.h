// Facetted 3D geometry as model objects: a surface (a ring of vertices and
// a ring of facets) and a mesh (a grid of vertices in rows).  Unlike the
// other model classes they hold the engine graphic itself and step through
// its facets on request.
#pragma once

#include <cstdint>

#include "model3d/attributes.h"
#include "model3d/base.h"

class CSurface : public CCommonGr, public CFillAttr {
  DECLARE_DYNAMIC(CSurface)
 public:
  CSurface();
  // Holds the graphic; releases it when destroyed only when `owns` is
  // non-zero (and then only when no tree holds it).
  CSurface(const CFillAttr& attributes, GraphicRecord* graphic, int32_t owns);
  ~CSurface() override;
  CSurface(const CSurface&) = delete;
  CSurface& operator=(const CSurface&) = delete;
  // Shares the other's graphic without owning it.
  void Assign(const CCommonGr& other) override;
  CCommonGr* NewInstance() const override;
  uint8_t GetGraphicKind() const override;
  CCommonAttr* GetAttributes() override;
  // Appends the held graphic to the parent and answers it.
  GraphicRecord* CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) override;
  // The first (first non-zero) or next facet into `facet`; none at the
  // end.  A free facet the handle held is disposed, a surface's only
  // dropped.  Surfaces hand out free copies of their facets.
  virtual void FacetWalk(FacetRecord*& facet, int32_t first);

  GraphicRecord* m_graphic = nullptr;
  uintptr_t m_facet_iterator = 0;
  int32_t m_owns = 0;
};

// Rows of vertices: the ring holds row after row, `C` vertices a row; its
// closed flags say whether rows and columns wrap.
class C3DMesh : public CSurface {
  DECLARE_DYNAMIC(C3DMesh)
 public:
  C3DMesh();
  C3DMesh(const CFillAttr& attributes, GraphicRecord* graphic, int32_t owns);
  ~C3DMesh() override;
  CCommonGr* NewInstance() const override;
  uint8_t GetGraphicKind() const override;
  // Makes nothing.
  GraphicRecord* CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) override;
  // Rewrites the indices of the facet the handle holds (the caller makes
  // it) to the next quadrilateral, down each column of the grid before the
  // next column; none (the facet released) at the end.
  void FacetWalk(FacetRecord*& facet, int32_t first) override;

  int32_t m_column = 0;
  int32_t m_row = 0;
};

namespace model3d {

// A mesh graphic's grid: rows R, vertices a row C, and the wraps.
struct MeshGrid {
  int64_t rows = 0, columns = 0;
  bool rows_wrap = false;     // the last vertex of a row joins the first
  bool columns_wrap = false;  // the last row joins the first
  explicit MeshGrid(const GraphicRecord* mesh);
  bool Empty() const { return rows < 1 || columns < 1; }
};

// The engine's vertex index of a grid place; past any ring when it does not
// fit an index.
int32_t MeshIndex(const MeshGrid& grid, int64_t column, int64_t row);

}  // namespace model3d
