// The export road of the model library: an exporting filter derives an
// exporter from CModelExporter and hands it to a CDrawingWalker, which offers
// the whole drawing as model objects: the blocks to define, the model space
// paper viewports show, and every graphic with the layer, colours and line
// style it inherits (arcs the exporter refuses broken into polylines).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model3d/attributes.h"
#include "model3d/base.h"
#include "model3d/shapes.h"
#include "model3d/structure.h"
#include "model3d/support.h"
#include "model3d/text.h"

class CSurface;
class C3DMesh;

// The base of exporters: an attribute record itself (the attributes in
// force), with the page and drawing values the walk sets before
// BeginDrawing.  Every operation has a base answer; an exporter overrides
// what its format can express.  Keep the order: derived tables rely on it.
class CModelExporter : public CFillAttr {
 public:
  // Copies the template's common attributes, and its brush fields when it
  // is a CFillAttr.
  CModelExporter(AppRecord* app, DrawingRecord* drawing, const CCommonAttr& template_attributes);
  ~CModelExporter() override;
  CModelExporter(const CModelExporter&) = delete;
  CModelExporter& operator=(const CModelExporter&) = delete;

  virtual void BeginDrawing();
  virtual void EndDrawing();
  // Non-zero: written; 0: offered as a polyline when CanDecompose allows.
  virtual int32_t ExportArc(CArc3D* arc);
  virtual int32_t ReservedHookA(void* unused);
  virtual int32_t ReservedHookB(void* unused);
  // Non-zero: the exporter takes polylines (every ExportPolyline call
  // depends on it).
  virtual int32_t CanDecompose();
  // A vertex with a non-zero flag starts a new piece.
  virtual void ExportPolyline(CPolyLine3D* polyline);
  virtual int32_t ReservedFlagC();
  virtual void ExportText(CText3D* text);
  // Non-zero: texts go out as their exploded outlines.
  virtual int32_t ExplodesText();
  virtual void ExportBitmap(CBitmap3D* bitmap);
  virtual int32_t ExportSurface(CSurface* surface);
  virtual int32_t ExportMesh(C3DMesh* mesh);
  // Non-zero: a block may be written once and placed with this matrix.
  virtual int32_t CanExportInsertAsSymbol(CMatrixHolder matrix);
  virtual void BeginBlock(CBlock3D* block);
  virtual void EndBlock(CBlock3D* block);
  virtual void ExportInsert(CInsert3D* insert);
  virtual int32_t ReservedFlagD();
  virtual void ExportClip(CRect3D* clip);
  virtual void ExportViewport(GraphicRecord* viewport);
  // Non-zero: viewport graphics go to ExportViewport; 0: the model space
  // seen through them is exported instead.
  virtual int32_t HandlesViewports();
  virtual int32_t WantsModelSpaceBlock(int32_t graphic_count);
  // Non-zero: graphics on hidden layers or without the visible flag too.
  virtual int32_t ExportsInvisible();
  virtual int32_t GetBitmapWidth();
  virtual int32_t ReservedSizeE();

  AppRecord* m_app = nullptr;
  DrawingRecord* m_drawing = nullptr;
  CString m_ini_file;
  CVertex3D m_spare_vertex;
  CVertex3D m_page_offset;     // (-x, -y, 0) of $LIMMIN
  double m_paper_height = 0.0;  // inches
  double m_paper_width = 0.0;   // inches
  double m_inches_per_unit = 0.0;
  double m_page_scale = 0.0;  // paper inches per drawing unit
  double m_spare_value = 0.0;
  CRect3D m_drawing_extents;
  CString m_spare_text;
  uint32_t m_child_mask = 0;
};

// What a graphic inherits where it is exported: placement, clip rectangle,
// layer, line style and colours.  Owns its matrix.
class CExportContext {
 public:
  CExportContext();
  CExportContext(GraphicRecord* graphic, CMatrixHolder matrix, uint16_t layer, int32_t pen_color,
                 int32_t brush_color, uint16_t line_style, const CRect3D& clip, int32_t child_mask);
  CExportContext(const CExportContext& other);
  CExportContext& operator=(const CExportContext& other);
  ~CExportContext();
  CMatrixHolder GetMatrix() const { return m_matrix; }
  void GetClipRect(CRect3D& out) const;
  void SetMatrix(CMatrixHolder matrix);
  const Matrix* Placement() const { return m_matrix.Get(); }

  GraphicRecord* m_graphic = nullptr;
  int32_t m_child_mask = 0;
  CRect3D m_clip;
  uint16_t m_layer = 0;
  uint16_t m_line_style = 0;  // 0xFFFE by layer, 0xFFFD by block
  int32_t m_pen_color = -2;   // -3 by layer
  int32_t m_brush_color = -2;

 private:
  CMatrixHolder m_matrix;
};

// The vertices a polyline owns: deleted with the array.
class CVertexPtrArray : public CModelPtrArray {
 public:
  CVertexPtrArray();
  ~CVertexPtrArray() override;
};

// Non-zero when a and b agree in x and y within 1e-7 relative plus 1e-7.
int32_t SameXY(const CVertex3D& a, const CVertex3D& b);

class CDrawingWalker {
 public:
  // The container's children selected with child_mask are exported, placed
  // by the matrix (copied).
  CDrawingWalker(CModelExporter* exporter, AppRecord* app, GraphicRecord* container, DrawingRecord* drawing,
                 CMatrixHolder matrix, uint32_t child_mask, const char* progress_text);
  // Releases the exploded texts and ends the host's progress report.
  virtual ~CDrawingWalker();
  CDrawingWalker(const CDrawingWalker&) = delete;
  CDrawingWalker& operator=(const CDrawingWalker&) = delete;

  // The whole export: 0, or the code of the library error that ended it
  // (no exporter call after it).  The memory exception passes through.
  int32_t ExportDrawingToModel();

  void SetupPage();
  // The graphic's extents into the rectangle; unchanged when it has none.
  void GetGraphicExtents(CRect3D& rect, GraphicRecord* graphic);
  // The pre-pass over one graphic and what it holds.
  void ScanGraphic(GraphicRecord* graphic, const CMatrixHolder& parent, int32_t child_mask);
  // The per-graphic dispatch.
  void ExportGraphic(const CExportContext& context);

  CCommonAttr MakePenAttributes(const CExportContext& context, int32_t visible);
  CFillAttr MakeFillAttributes(const CExportContext& context, int32_t visible, int32_t fill);
  void ExportVertexGraphic(const CExportContext& context);
  void ExportOleGraphic(const CExportContext& context, int32_t visible);
  int32_t ExportParametricGraphic(const CExportContext& context);
  // Every facet of the surface as one closed polyline.
  void ExportSurfaceAsPolylines(CSurface& surface, int32_t visible);
  // The mesh graphic of the context as one polyline a row and one a column.
  void ExportMeshAsPolylines(const CExportContext& context, int32_t visible);
  void ProgressEnd();

  CModelExporter* m_exporter;
  AppRecord* m_app;
  DrawingRecord* m_drawing;
  GraphicRecord* m_container;
  CMatrixHolder m_matrix;
  AppRecord* m_progress_app;
  const char* m_progress_text;
  int32_t m_progress_total = 100;
  int32_t m_progress_position = 0;
  int32_t m_progress_off = 0;
  TableRecord* m_blocks;
  TableRecord* m_layers;
  TableRecord* m_line_styles;
  TableRecord* m_brush_styles;
  uint16_t m_default_layer;
  int32_t m_default_pen_color;
  uint16_t m_default_line_style;
  uint32_t m_child_mask;
  double m_inches_per_paper_unit = 0.0;
  // Blocks to define, by id, and their order: a block comes after the
  // blocks its contents insert.
  std::map<uint16_t, std::string> m_block_names;
  std::vector<uint16_t> m_block_order;
  std::map<GraphicRecord*, GraphicRecord*> m_exploded_texts;
  int32_t m_graphic_count = 0;
  int32_t m_model_space_block = 0;
  int32_t m_inside_paper_viewport = 0;

  // Blocks and children nest at most this deep below a top-level graphic
  // (-32762 beyond).
  static constexpr int kMaxDepth = 256;

 protected:
  // The branches of the dispatch for meshes (3), viewports (4), texts (6),
  // block insertions (17) and surfaces (18).
  virtual void ExportMeshGraphic(const CExportContext& context, int32_t visible);
  virtual void ExportViewportGraphic(const CExportContext& context, int32_t visible);
  virtual void ExportTextGraphic(const CExportContext& context, int32_t visible);
  virtual void ExportInsertGraphic(const CExportContext& context, int32_t visible);
  virtual void ExportSurfaceGraphic(const CExportContext& context, int32_t visible);

  // Blocks being walked now (pre-pass or definition): an insertion of one
  // of them is left out.
  std::vector<uint16_t> m_active_blocks;
  int m_depth = 0;
  // While a block definition is offered, its place in m_block_order: it
  // places only blocks defined before it, so no two symbols contain each
  // other.  -1 outside definitions.
  int32_t m_defining = -1;

 private:
  // The drawing's tables do not change during a walk: what the dispatch
  // reads of them for every graphic is kept.
  struct LayerInfo {
    std::string name;
    int32_t colour = 0;
    uint16_t line_style = 0;
    int32_t visible = 0;
  };
  struct LineStyleInfo {
    std::string name;
    std::vector<double> dashes;
    bool construction = false;  // "$CONSTRUCTION": never exported
    bool invisible = false;     // "$INVISIBLE": only fills are offered
  };
  const LayerInfo& Layer(uint16_t id);
  const LineStyleInfo& LineStyle(uint16_t id);
  const std::string& BrushStyleName(uint16_t id);
  // The context's line style with "by layer" at the top level resolved.
  uint16_t StyleOf(const CExportContext& context) const {
    return context.m_line_style == 0xFFFE ? m_default_line_style : context.m_line_style;
  }
  void PenAttributesInto(CCommonAttr& a, const CExportContext& context, int32_t visible);
  void FillAttributesInto(CFillAttr& a, const CExportContext& context, int32_t visible, int32_t fill);
  std::vector<std::unique_ptr<LayerInfo>> m_layer_info;          // by id
  std::vector<std::unique_ptr<LineStyleInfo>> m_line_style_info;  // by id
  std::map<uint16_t, std::string> m_brush_style_names;
  VertexRecord* m_work_vertex = nullptr;
  // The polyline a vertex graphic is offered in, reused from one to the
  // next, and the vertices it gave back.
  CPolyLine3D m_outline;
  std::vector<std::unique_ptr<CVertex3D>> m_vertex_pool;

  void ScanInsert(GraphicRecord* insert, const CMatrixHolder& combined, int32_t child_mask);
  // The block of id `id` that an insertion places, or null when it is already being
  // walked (its walk would never end); a missing block or nesting past the
  // limit throws.
  GraphicRecord* BlockToEnter(uint16_t id);
  void ScanPaperViewport(GraphicRecord* viewport, const CMatrixHolder& combined);
  void RecordBlockName(uint16_t id, const char* name);
  void StepProgress();
  void ExportArcGraphic(const CExportContext& context, int32_t visible);
  // The children, placed by the context's matrix after the graphic's own.
  void Descend(const CExportContext& resolved);
  void ExportBlockDefinition(uint16_t id);
  void ExportModelSpaceBlock();
};
