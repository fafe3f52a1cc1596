// The export of placed contents: paper viewports (their frame, then the
// model space mapped into it, as the "$MODEL_SPACE" block or walked again)
// and block insertions (placed symbols or exploded contents, bracketed by
// their view's clip rectangle).
#include <algorithm>
#include <cstring>

#include "walk_support.h"

using model3d::ActiveBlock;
using model3d::Combined;

void CDrawingWalker::ExportViewportGraphic(const CExportContext& r, int32_t visible) {
  if (m_inside_paper_viewport) return;
  if (!visible && !m_exporter->ExportsInvisible()) return;
  GraphicRecord* g = r.m_graphic;
  if (m_exporter->HandlesViewports()) {
    m_exporter->ExportViewport(g);
    return;
  }
  Viewport* view = ViewportGraphicGetViewport(g);
  if (!view) model3d::ThrowModelError(model3d::kIllegalFormat);
  // A graphic of fewer than four vertices is no frame.
  model3d::PaperViewport paper;
  if (!paper.ReadFrame(g)) return;
  if (m_exporter->CanDecompose()) {
    CPolyLine3D frame(MakeFillAttributes(r, visible, 0), 0);
    for (int i : {1, 2, 3, 0, 1})
      frame.AddVertex(new CVertex3D(VertexGetX(paper.c[i]), VertexGetY(paper.c[i]), VertexGetZ(paper.c[i])));
    m_exporter->ExportPolyline(&frame);
  }
  // Only a window covering the drawing, of some width and height, shows
  // the model space; otherwise the frame alone.
  paper.ReadWindow(view);
  double k = 0;
  if (!paper.Scale(m_exporter->m_drawing_extents, k)) return;
  CMatrixHolder own(Combined(r.Placement(), GraphicGetMatrix(g)));
  CMatrixHolder mapping;
  model3d::ViewportMapping(mapping, view, paper.c[1], paper.x1, paper.y1, k, own);
  if (m_model_space_block) {
    CInsert3D insert(MakeFillAttributes(r, visible, 0), "$MODEL_SPACE", mapping);
    m_exporter->ExportInsert(&insert);
    return;
  }
  CExportContext model(r);
  model.m_child_mask = -1;
  model.SetMatrix(mapping);
  m_inside_paper_viewport = 1;
  struct Outside {
    int32_t& flag;
    ~Outside() { flag = 0; }
  } outside{m_inside_paper_viewport};
  uintptr_t it = 0;
  for (GraphicRecord* child = GraphicFirst(m_container, &it, 0, model.m_child_mask); child;
       child = GraphicNext(m_container, &it, 0, model.m_child_mask)) {
    model.m_graphic = child;
    ExportGraphic(model);
  }
}

void CDrawingWalker::ExportInsertGraphic(const CExportContext& r, int32_t visible) {
  if (!visible && !m_exporter->ExportsInvisible()) return;
  GraphicRecord* g = r.m_graphic;
  const uint16_t id = InsertGetBlockID(g);
  GraphicRecord* block = BlockToEnter(id);
  if (!block) return;
  CRect3D clip;
  bool clips = false;
  if (Extents* view = InsertGetViewExtents(g)) {
    clip.first = CVertex3D(ExtentsGetX1(view), ExtentsGetY1(view), ExtentsGetZ1(view), 0);
    clip.second = CVertex3D(ExtentsGetX2(view), ExtentsGetY2(view), ExtentsGetZ2(view), 0);
    ExtentsDispose(&view);
    clips = true;
  }
  CMatrixHolder own(Combined(r.Placement(), GraphicGetMatrix(g)));
  CMatrixHolder placement(InsertGetMatrix(g, block));
  CMatrixHolder m;
  CombineMatrices(m, own, placement);
  CRect3D outer;
  r.GetClipRect(outer);
  auto named = m_block_names.find(id);
  if (named != m_block_names.end() && m_exporter->CanExportInsertAsSymbol(m)) {
    if (m_defining >= 0) {
      // Inside a definition only blocks defined before it are placed; a
      // block inserting its way back to this one is left out, as the
      // pre-pass leaves it out.
      const auto first = m_block_order.begin();
      const auto at = std::find(first, m_block_order.end(), id);
      if (at == m_block_order.end() || at - first >= m_defining) return;
    }
    if (clips) m_exporter->ExportClip(&clip);
    CExportContext of_block(r);
    of_block.m_graphic = block;
    CInsert3D insert(MakeFillAttributes(of_block, 1, 0), named->second.c_str(), m);
    m_exporter->ExportInsert(&insert);
    if (clips) m_exporter->ExportClip(&outer);
    return;
  }
  if (clips) m_exporter->ExportClip(&clip);
  CExportContext exploded(r);
  exploded.m_graphic = block;
  exploded.SetMatrix(m);
  if (clips) {
    exploded.m_clip.first = clip.first;
    exploded.m_clip.second = clip.second;
  }
  {
    ActiveBlock active(m_active_blocks, id);
    // The block graphic stands in the insertion's place: no level of its own.
    --m_depth;
    struct Restore {
      int& depth;
      ~Restore() { ++depth; }
    } restore{m_depth};
    ExportGraphic(exploded);
  }
  if (clips) m_exporter->ExportClip(&outer);
}
