// The double-line shape tools' descriptors and the rectangle's signs.
#include "dline_shapes.h"

namespace qv::tools {

namespace {

constexpr TreeDescriptor kTree{"DoubleLine Properties", 11};
constexpr const char* kMethod = "QVW25DblLine";
// Steps 0 and 1, then step 2 and later; the local-menu item and its help id.
const ShapeToolDescriptor kPolygon{{400, 401, 29289, 29290, kMethod, kTree}, 401, 29290, 0, 0};
const ShapeToolDescriptor kRectangle{{406, 407, 29293, 29294, kMethod, kTree}, 407, 29294, 0, 0};
const ShapeToolDescriptor kRotatedRectangle{{406, 407, 29295, 29296, kMethod, kTree}, 408, 29297, 0, 0};
const ShapeToolDescriptor kPerpendicular{{409, 410, 29298, 29299, kMethod, kTree}, 403, 29299, kTwinLimit, 29707};
const ShapeToolDescriptor kParallel{{411, 410, 29300, 29301, kMethod, kTree}, 410, 29301, kTwinKeepLength, 29708};

// -1 when negative, else 1.
int SignOf(double v) { return v < 0 ? -1 : 1; }

}  // namespace

CDblLinePolygonDragger::CDblLinePolygonDragger() : GenericTreeTool(kPolygon) {}
CDblLineRectangleDragger::CDblLineRectangleDragger() : GenericTreeTool(kRectangle) {}
CDblLineRotatedRectangleDragger::CDblLineRotatedRectangleDragger() : GenericTreeTool(kRotatedRectangle) {}
CDblLinePerpendicularDragger::CDblLinePerpendicularDragger() : GenericTreeTool(kPerpendicular) {}
CDblLineParallelDragger::CDblLineParallelDragger() : GenericTreeTool(kParallel) {}

int32_t CDblLineRectangleDragger::ApplyFieldText(int32_t index, const char* text) {
  // Corners 0 to 3 are the outline's first four vertices; the signs come
  // from corner 2 against corner 0 as they stand before the typed value.
  VertexRecord* c[4] = {};
  for (int32_t i = 0; temp_ && step_ == 1 && i < 4; ++i) c[i] = GraphicVertexAt(temp_, i);
  const bool outline = c[3] != nullptr;
  const int sx = outline ? SignOf(VertexGetX(c[2]) - VertexGetX(c[0])) : 1;
  const int sy = outline ? SignOf(VertexGetY(c[2]) - VertexGetY(c[0])) : 1;
  const int32_t r = GenericTreeTool::ApplyFieldText(index, text);
  if (!outline || r == kStatusFailed) return r;
  erase();
  const double x = VertexGetX(c[0]), y = VertexGetY(c[0]);
  VertexSet(c[1], x + sx * width(), y, VertexGetZ(c[1]));
  VertexSet(c[2], x + sx * width(), y + sy * height(), VertexGetZ(c[2]));
  VertexSet(c[3], x, y + sy * height(), VertexGetZ(c[3]));
  draw();
  return EngineOutOfMemory() ? kStatusFailed : r;
}

}  // namespace qv::tools
