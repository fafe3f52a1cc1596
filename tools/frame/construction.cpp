// The construction layer and line style, and turning a graphic into a
// construction graphic.
#include "construction.h"

namespace qv::tools {

// Looks the style up by name and creates it only when the lookup gives 0, so repeated calls share
// one style. A null drawing gives 0.
uint16_t GetConstructionLineStyle(DrawingRecord* drawing) {
  TableRecord* styles = drawing ? LineStyleGetHandle(drawing) : nullptr;
  if (!styles) return 0;
  int16_t id = LineStyleGetID(styles, kConstructionName);
  if (!id) {
    static const double kDashes[4] = {0.2, -0.05, 0, -0.05};
    id = LineStyleNew(styles, kConstructionName, 0, 0, 4, kDashes);
  }
  MODLXResult(1);
  return static_cast<uint16_t>(id);
}

uint16_t GetConstructionLayer(DrawingRecord* drawing) {
  if (!drawing) return 0;
  uint16_t id = LayerGetID(drawing, kConstructionName);
  // The line style is requested only when the layer has to be made; an existing layer is returned
  // as it is, whatever its colour or style.
  if (!id) id = LayerNew(drawing, kConstructionName, 1, 0, 0, kConstructionColour, GetConstructionLineStyle(drawing), 0);
  MODLXResult(1);
  return id;
}

void MakeConstructionGraphic(GraphicRecord* graphic, DrawingRecord* drawing) {
  if (!graphic) return;
  GraphicSetUnlimited(graphic, 1);
  if (GraphicVertexCount(graphic, 0, 0xFFFF) < 2) {
    VertexRecord* work = VertexNewEx(0, 0, 0);
    if (!work) {
      MODLXSetResult(1);
      return;
    }
    // Tops the graphic up to two vertices at the origin; a failed add ends the loop, which could
    // otherwise never finish.
    while (GraphicVertexCount(graphic, 0, 0xFFFF) < 2 && GraphicVertexAdd(graphic, work)) {
    }
    VertexDispose(&work);
  }
  for (int32_t i = 0; i < 2; ++i)
    if (VertexRecord* v = GraphicVertexAt(graphic, i)) prVertexSetFlags(v, VertexGetFlags(v) | 0x20);
  // Without a drawing there is no layer to look up, so the graphic gets its geometry flags but
  // keeps its pen, layer and brush.
  if (!drawing) return;
  GraphicSetPenColor(graphic, -3);
  GraphicSetPenStyle(graphic, static_cast<int16_t>(0xFFFE));
  GraphicSetLayer(graphic, static_cast<int16_t>(GetConstructionLayer(drawing)));
  GraphicSetScaleSystem(graphic, 2);
  GraphicSetPenWidth(graphic, 0);
  GraphicSetPenScale(graphic, 1.0);
  GraphicSetBrushStyle(graphic, 0);
}

}  // namespace qv::tools
