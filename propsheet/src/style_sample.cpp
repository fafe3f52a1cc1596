// The sample graphics of the style pickers: made from points through one
// scratch vertex, attached to the drawing of each fill, bound to an item's
// rectangle and drawn by the engine; and the outlines the pickers frame with.
#include "modlx40.h"
#include "picker_internal.h"

namespace qv::propsheet {

GraphicRecord* MakeSample(const std::vector<SamplePoint>& points, bool closed) {
  VertexRecord* scratch = VertexNewEx(0, 0, 0);
  if (!scratch) return nullptr;
  GraphicRecord* sample = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
  if (sample) {
    const uint32_t base = VertexGetFlags(scratch) & ~static_cast<uint32_t>(VERTEX_PEN_DOWN);
    for (const SamplePoint& p : points) {
      VertexSet(scratch, p.x, p.y, 0);
      prVertexSetFlags(scratch, p.pen_down ? base | VERTEX_PEN_DOWN : base);
      GraphicVertexAdd(sample, scratch);
    }
    if (closed) GraphicSetClosed(sample, 1);
    GraphicSetPenColor(sample, 0);
  }
  VertexDispose(&scratch);
  return sample;
}

void DisposeSample(GraphicRecord** sample, Viewport** viewport) {
  if (*sample) {
    GraphicAttach(*sample, nullptr);
    GraphicDispose(sample);
    *sample = nullptr;
  }
  if (*viewport) {
    ViewportDispose(viewport);
    *viewport = nullptr;
  }
}

void AttachSample(GraphicRecord* sample, Viewport* viewport, TableRecord* table) {
  auto* drawing = static_cast<DrawingRecord*>(TableGetOwner(table));
  if (sample) GraphicAttach(sample, drawing);
  if (viewport) ViewportSetDrawing(viewport, drawing);
}

void DrawSample(GraphicRecord* sample, Viewport* viewport, HDC dc, const RECT& item) {
  if (!sample || !viewport) return;
  RECT r{item.left + 2, item.top + 2, item.right - 2, item.bottom - 2};
  ViewportSetRect(viewport, &r);
  ViewportSetExtents(viewport, GraphicGetExtentsSel(sample, 0), 3);
  ViewportSetGDIStuff(viewport, nullptr, dc, GetMapMode(dc), 1);
  ViewportSetMultiView(viewport, 0);
  ViewportSetPaperSpace(viewport, 0);
  prGraphicSetFlags(sample, prGraphicGetFlags(sample) | GRAPHIC_ALWAYS_VISIBLE);
  GraphicDrawEx2(sample, nullptr, viewport, 0, 1);
  // The item's DC is gone after the paint: the viewport keeps none.
  ViewportSetGDIStuff(viewport, nullptr, nullptr, MM_TEXT, 1);
}

void FrameOutline(CDC& dc, const RECT& r, int width, COLORREF color) {
  CPen pen(PS_SOLID, width, color);
  CPen* old_pen = dc.SelectObject(&pen);
  CGdiObject* old_brush = dc.SelectStockObject(NULL_BRUSH);
  dc.Rectangle(&r);
  if (old_brush) ::SelectObject(dc.m_hDC, old_brush->m_hObject);
  if (old_pen) ::SelectObject(dc.m_hDC, old_pen->m_hObject);
}

}  // namespace qv::propsheet
