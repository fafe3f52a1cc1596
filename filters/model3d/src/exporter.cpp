// The exporter base with its base answers, the export context and the
// small model helpers of the export road.
#include "model3d/exporter.h"

#include <cmath>

// --- CModelExporter -------------------------------------------------------------

CModelExporter::CModelExporter(AppRecord* app, DrawingRecord* drawing, const CCommonAttr& template_attributes)
    : m_app(app), m_drawing(drawing) {
  // The common part and the brush fields are copied separately, since assigning through
  // CCommonAttr leaves the fill fields alone; a template that is no CFillAttr leaves the brush as
  // it was first set. The address test skips copying when the template is this object itself.
  if (&template_attributes != static_cast<const CCommonAttr*>(this)) {
    CCommonAttr::operator=(template_attributes);
    if (const auto* fill = dynamic_cast<const CFillAttr*>(&template_attributes)) {
      m_brush_style = fill->m_brush_style;
      m_brush_color = fill->m_brush_color;
      m_winding = fill->m_winding;
    }
  }
  // Zeroed, so without an application the file name ends up empty instead of undefined.
  char ini[256] = {};
  if (app) AppGetINIFileName(app, ini, sizeof ini);
  m_ini_file = ini;
}

CModelExporter::~CModelExporter() = default;

void CModelExporter::BeginDrawing() {}
void CModelExporter::EndDrawing() {}
int32_t CModelExporter::ExportArc(CArc3D*) { return 0; }
int32_t CModelExporter::ReservedHookA(void*) { return 0; }
int32_t CModelExporter::ReservedHookB(void*) { return 0; }
// With ExportSurface and ExportMesh answering 0, this 1 sends the walker on to polylines, so an
// exporter overriding only ExportPolyline still receives surfaces and meshes.
int32_t CModelExporter::CanDecompose() { return 1; }
void CModelExporter::ExportPolyline(CPolyLine3D*) {}
int32_t CModelExporter::ReservedFlagC() { return 0; }
void CModelExporter::ExportText(CText3D*) {}
int32_t CModelExporter::ExplodesText() { return 0; }
void CModelExporter::ExportBitmap(CBitmap3D*) {}
int32_t CModelExporter::ExportSurface(CSurface*) { return 0; }
int32_t CModelExporter::ExportMesh(C3DMesh*) { return 0; }
// A 0 makes the walker explode an insertion into its block's contents, even for a named block.
int32_t CModelExporter::CanExportInsertAsSymbol(CMatrixHolder) { return 0; }
void CModelExporter::BeginBlock(CBlock3D*) {}
void CModelExporter::EndBlock(CBlock3D*) {}
void CModelExporter::ExportInsert(CInsert3D*) {}
int32_t CModelExporter::ReservedFlagD() { return 0; }
void CModelExporter::ExportClip(CRect3D*) {}
void CModelExporter::ExportViewport(GraphicRecord*) {}
int32_t CModelExporter::HandlesViewports() { return 0; }
int32_t CModelExporter::WantsModelSpaceBlock(int32_t) { return 1; }
int32_t CModelExporter::ExportsInvisible() { return 0; }
int32_t CModelExporter::GetBitmapWidth() { return 400; }
int32_t CModelExporter::ReservedSizeE() { return 400; }

// --- CExportContext -------------------------------------------------------------

CExportContext::CExportContext() = default;

CExportContext::CExportContext(GraphicRecord* graphic, CMatrixHolder matrix, uint16_t layer, int32_t pen_color,
                               int32_t brush_color, uint16_t line_style, const CRect3D& clip, int32_t child_mask)
    : m_graphic(graphic),
      m_child_mask(child_mask),
      m_layer(layer),
      m_line_style(line_style),
      m_pen_color(pen_color),
      m_brush_color(brush_color),
      m_matrix(matrix) {
  m_clip.first = clip.first;
  m_clip.second = clip.second;
}

// Copies go through the assignment operator, so a field added to the class must be added there
// too, or copies silently keep its default.
CExportContext::CExportContext(const CExportContext& other) : CExportContext() { *this = other; }

CExportContext& CExportContext::operator=(const CExportContext& other) {
  if (&other == this) return *this;
  m_graphic = other.m_graphic;
  m_child_mask = other.m_child_mask;
  m_matrix = other.m_matrix;
  m_clip.first = other.m_clip.first;
  m_clip.second = other.m_clip.second;
  m_layer = other.m_layer;
  m_line_style = other.m_line_style;
  m_pen_color = other.m_pen_color;
  m_brush_color = other.m_brush_color;
  return *this;
}

CExportContext::~CExportContext() = default;

void CExportContext::GetClipRect(CRect3D& out) const {
  out.first = m_clip.first;
  out.second = m_clip.second;
}

// Replaces the matrix without combining it with the old one; callers combine the outer placement
// with their own first.
void CExportContext::SetMatrix(CMatrixHolder matrix) { m_matrix = matrix; }

// --- Helpers --------------------------------------------------------------------

CVertexPtrArray::CVertexPtrArray() = default;
CVertexPtrArray::~CVertexPtrArray() = default;

// Z is ignored. The tolerance grows with b: at b.x = 1000 the x values may differ by 1000 * 1e-7 +
// 1e-7 = 0.0001001, at b.x = 0 by 1e-7. A NaN fails the comparison and gives 0.
int32_t SameXY(const CVertex3D& a, const CVertex3D& b) {
  return std::fabs(a.x - b.x) <= std::fabs(b.x) * 1e-7 + 1e-7 && std::fabs(a.y - b.y) <= std::fabs(b.y) * 1e-7 + 1e-7
             ? 1
             : 0;
}
