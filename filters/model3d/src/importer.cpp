// The import driver: progress, the objects built under the container with
// block contents nested in block graphics, and the setup of a drawing that
// was empty before the import.
#include "model3d/importer.h"

#include <cmath>
#include <cstdio>

#include "mfc/exceptions.h"
#include "model3d/errors.h"
#include "model3d/structure.h"
#include "model3d/support.h"

namespace model3d {
GraphicRecord* NewGraphic(int32_t kind);
}

namespace {

// The slots start out null, so without an application there is nothing to call; callers test each
// slot before using it.
HostCallbacks Callbacks(AppRecord* app) {
  HostCallbacks slots{};
  if (app) AppGetHostCallbacks(app, &slots);
  return slots;
}

bool Finite(const CVertex3D& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Owns what a step of the import holds while the next step may raise.
struct ObjectGuard {
  CCommonGr* object;
  ~ObjectGuard() { delete object; }
};

struct ExtentsGuard {
  Extents* extents;
  ~ExtentsGuard() {
    if (extents) ExtentsDispose(&extents);
  }
};

// A block graphic that no block of the drawing holds (its contents failed,
// or its name was refused) is in no tree and is disposed; once registered
// the drawing's blocks own it.
void DisposeUnlessRegistered(GraphicRecord* block_graphic, DrawingRecord* drawing, const CBlock3D& block) {
  // The name alone does not settle ownership: an earlier block of the same name may hold a
  // different graphic, so the graphic found is compared too.
  TableRecord* blocks = BlocksFromDrawing(drawing);
  const uint16_t id = BlocksFindBlock(blocks, block.m_block_name);
  if (id != 0 && BlockGetGraphic(blocks, id) == block_graphic) return;
  GraphicDispose(&block_graphic);
}

}  // namespace

// Content is counted here, before anything is imported, because FitDrawingToContent must tell a
// drawing that was empty from one the import has filled. A null container counts as empty.
CModelImporter::CModelImporter(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing,
                               const char* progress_text)
    : m_had_content(container && GraphicCount(container, 0, 1) >= 1 ? 1 : 0),
      m_progress_app(app),
      m_progress_text(progress_text),
      m_app(app),
      m_current_parent(container),
      m_drawing(drawing),
      m_container(container) {}

// Progress is closed here and not in Import, so it ends the same way after success, failure or
// cancelling.
CModelImporter::~CModelImporter() {
  if (m_progress_off) return;
  const HostCallbacks slots = Callbacks(m_progress_app);
  if (slots.progress_end) slots.progress_end();
}

// Sizes are in tenths of a millimetre, as the scale computation in FitDrawingToContent expects:
// 2159 is 215.9 mm, or 8.5 inches.
void CModelImporter::GetDefaultSheetSize(int32_t size[2], int32_t landscape) {
  size[0] = landscape ? 2794 : 2159;
  size[1] = landscape ? 2159 : 2794;
}

int32_t CModelImporter::GetContentRect(CRect3D&) { return 0; }
int32_t CModelImporter::EstimateObjectCount() { return 100; }
const char* CModelImporter::GetUnitsName() { return "in"; }

// A callback returning 0 cancels the import by raising an error, which unwinds through the open
// CreateObjects levels. Without a callback nothing is cancelled.
void CModelImporter::StepProgress(int32_t position) {
  m_progress_position = position;
  if (m_progress_off) return;
  const HostCallbacks slots = Callbacks(m_progress_app);
  if (slots.progress_step && slots.progress_step(position, m_progress_text) == 0)
    model3d::ThrowModelError(model3d::kCancelled);
}

// Returns 1 on success, otherwise the code of the caught exception, which is read before Delete
// destroys it.
int32_t CModelImporter::Import() {
  try {
    m_progress_total = EstimateObjectCount();
    m_progress_position = 0;
    if (!m_progress_off) {
      const HostCallbacks slots = Callbacks(m_progress_app);
      if (slots.progress_begin) slots.progress_begin(m_progress_total, m_progress_text);
    }
    BeginRead();
    CreateObjects(m_container);
    FitDrawingToContent();
    return 1;
  } catch (CExceptionQvw* e) {
    const int32_t code = e->GetCode();
    e->Delete();
    return code;
  }
}

// One call handles one nesting level. NextObject must return null at the end of each block's
// contents as well as at the end of the input; the null ends the inner call, and the outer loop
// then reads on at its own level.
void CModelImporter::CreateObjects(GraphicRecord* parent) {
  m_current_parent = parent;
  while (CCommonGr* next = NextObject()) {
    ObjectGuard held{next};
    if (next->IsKindOf(RUNTIME_CLASS(CBlock3D))) {
      // Checked before the block graphic is made, so a refusal leaves nothing to dispose. The
      // limit bounds the recursion that nested blocks in the input can cause.
      if (m_block_depth >= kMaxBlockDepth) model3d::ThrowModelError(model3d::kIllegalFormat);
      GraphicRecord* block_graphic = model3d::NewGraphic(next->GetGraphicKind());
      ++m_block_depth;
      try {
        // The contents are built first, so CreateGraphic receives a block graphic that is already
        // filled.
        CreateObjects(block_graphic);
        next->CreateGraphic(m_app, block_graphic, m_drawing);
      } catch (CException*) {
        // The depth and parent are put back before rethrowing. The block's name is still readable
        // here because the guard holding the object belongs to the enclosing loop body.
        --m_block_depth;
        m_current_parent = parent;
        DisposeUnlessRegistered(block_graphic, m_drawing, *static_cast<CBlock3D*>(next));
        throw;
      }
      --m_block_depth;
      // The inner call left the parent at the block graphic; FitDrawingToContent later measures
      // m_current_parent, which has to be the container again by then.
      m_current_parent = parent;
      // A name the drawing's blocks refuse leaves the graphic to no one.
      DisposeUnlessRegistered(block_graphic, m_drawing, *static_cast<CBlock3D*>(next));
    } else {
      next->CreateGraphic(m_app, parent, m_drawing);
    }
  }
}

void CModelImporter::FitDrawingToContent() {
  if (m_had_content) return;
  ExtentsGuard extents{ExtentsNewEx()};
  if (!extents.extents) AfxThrowMemoryException();
  ExtentsRegenSelectorEx(extents.extents, m_current_parent, 1, 1);
  if (ExtentsGetDirty(extents.extents)) return;
  double x1 = ExtentsGetX1(extents.extents), y1 = ExtentsGetY1(extents.extents);
  double x2 = ExtentsGetX2(extents.extents), y2 = ExtentsGetY2(extents.extents);
  // Coordinates that overflowed (a foreign file's scale can do it) or a
  // unit outside the table would make infinite or NaN paper, limits and scale.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  CRect3D rect;
  const bool have_rect = GetContentRect(rect) != 0;
  // The content rectangle can only widen the measured extents, so objects lying outside it still
  // fit on the sheet.
  if (have_rect) {
    if (!Finite(rect.first) || !Finite(rect.second)) return;
    if (rect.first.x < x1) x1 = rect.first.x;
    if (rect.first.y < y1) y1 = rect.first.y;
    if (rect.second.x > x2) x2 = rect.second.x;
    if (rect.second.y > y2) y2 = rect.second.y;
  }
  const char* units = GetUnitsName();
  const double mm = MillimetresPerUnit(units);
  // Written as a negation so that NaN is turned away along with zero and negative values.
  if (!(mm > 0.0)) return;

  double w = x2 - x1, h = y2 - y1;
  if (std::fabs(w) <= 1e-7) {
    const double m = std::fabs(h) > 1e-7 ? h * 0.5 : 107.95 / mm;
    x1 -= m;
    x2 += m;
    w = x2 - x1;
  }
  if (std::fabs(h) <= 1e-7) {
    y1 -= w * 0.5;
    y2 += w * 0.5;
    h = y2 - y1;
  }
  int32_t size[2] = {0, 0};
  GetDefaultSheetSize(size, h < w ? 1 : 0);
  // The larger ratio wins, so both directions fit. Content of 17 by 11 inches takes the landscape
  // sheet: 17 / 2794 * 25.4 * 10 gives about 1.545, against 1.294 for the height.
  const double scale = std::fmax(w / size[0], h / size[1]) * mm * 10.0;
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  // Ten converts tenths of a millimetre and two halves the sheet: 2794 / 508 * 1.545 is about 8.5
  // inches either side of the centre, covering the 17 inch width.
  const double f = mm * 20.0;
  const double half_w = size[0] / f * scale, half_h = size[1] / f * scale;
  // Every computed result is tested before the first write, so a drawing is not left with new
  // paper but old limits.
  if (!std::isfinite(scale) || !std::isfinite(half_w) || !std::isfinite(half_h) || !std::isfinite(cx) ||
      !std::isfinite(cy))
    return;

  DrawingSetPaperSize(m_drawing, size[0], size[1]);
  TableRecord* variables = DrawingGetTable(m_drawing, "_DrawingDefaults_");
  // The view takes the content rectangle as given when there is one, while the limits below cover
  // the whole scaled sheet around the centre of the combined extents.
  TableSetNumericVarEx(variables, "$VPXMIN", have_rect ? rect.first.x : x1);
  TableSetNumericVarEx(variables, "$VPXMAX", have_rect ? rect.second.x : x2);
  TableSetNumericVarEx(variables, "$VPYMIN", have_rect ? rect.first.y : y1);
  TableSetNumericVarEx(variables, "$VPYMAX", have_rect ? rect.second.y : y2);
  CVertexHolder point;
  VertexSet(point.Get(), cx - half_w, cy - half_h, 0.0);
  TableSetVertexVarEx(variables, "$LIMMIN", point.Get());
  VertexSet(point.Get(), cx + half_w, cy + half_h, 0.0);
  TableSetVertexVarEx(variables, "$LIMMAX", point.Get());
  if (variables) {
    TableSetStringVarEx(variables, "$LUNAME", units);
    TableSetStringVarEx(variables, "$LUPAPER1", units);
    TableSetStringVarEx(variables, "$LUPAPER2", units);
    TableSetStringVarEx(variables, "$LUPAPER3", "in");
  }
  char text[64];
  std::snprintf(text, sizeof text, "1 = %.6f", scale);
  DrawingSetScaleString(m_drawing, text);
  TableSetIntVarEx(variables, "$LUNITSYS", IsImperialUnit(units) ? 1 : 2);
  // A zero or non-finite step leaves the drawing's grid settings untouched.
  if (std::isfinite(m_grid_step) && std::fabs(m_grid_step) > 1e-7) {
    VertexSet(point.Get(), 0.0, 0.0, 0.0);
    TableSetVertexVarEx(variables, "$GRIDORTHOORIGIN", point.Get());
    TableSetIntVarEx(variables, "$GRIDORTHOSTYLE", 0);
    VertexSet(point.Get(), m_grid_step, m_grid_step, 0.0);
    TableSetVertexVarEx(variables, "$GRIDORTHOSTEP", point.Get());
    TableSetIntVarEx(variables, "$GRIDS", 1);
  }
}
