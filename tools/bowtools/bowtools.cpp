// BOWTOOLS40: the circle and arc tools' table, factory and local trees.
#include <new>

#include "arc_tools.h"
#include "circle_tools.h"
#include "construction_circles.h"
#include "frame.h"
#include "tangent_tools.h"

namespace qv::tools {
namespace {

// No tool states a selection requirement; each row carries the tool's help
// id at step 0.
constexpr ToolTableEntry kTools[13] = {
    {1, 29186, 0, 0, 0, 0, 0}, {1, 29184, 0, 0, 0, 0, 0}, {1, 29210, 0, 0, 0, 0, 0}, {1, 29207, 0, 0, 0, 0, 0},
    {1, 29200, 0, 0, 0, 0, 0}, {1, 29188, 0, 0, 0, 0, 0}, {1, 29192, 0, 0, 0, 0, 0}, {1, 29196, 0, 0, 0, 0, 0},
    {1, 29213, 0, 0, 0, 0, 0}, {1, 29218, 0, 0, 0, 0, 0}, {1, 29203, 0, 0, 0, 0, 0}, {1, 29205, 0, 0, 0, 0, 0},
    {1, 29223, 0, 0, 0, 0, 0},
};

// The tools that keep their properties in the "Arc Properties" tree: the
// circle and arc tools, not the construction circles.
constexpr int32_t kArcPropertyTools = 10;

}  // namespace

const ToolTableEntry* const kPluginTools = kTools;
const int32_t kPluginToolCount = 13;

CDragger* PluginCreateDragger(int32_t index) {
  switch (index) {
    case 0: return new (std::nothrow) CCircleCenterAndPointDragger;
    case 1: return new (std::nothrow) CCircleDoublePointDragger;
    case 2: return new (std::nothrow) CCircleTanToArcDragger;
    case 3: return new (std::nothrow) CCircleTanToLineDragger;
    case 4: return new (std::nothrow) CCircleTriplePointDragger;
    case 5: return new (std::nothrow) CArcCenterAndPointDragger;
    case 6: return new (std::nothrow) CArcConcentricDragger;
    case 7: return new (std::nothrow) CArcDoublePointDragger;
    case 8: return new (std::nothrow) CArcTanToArcDragger;
    case 9: return new (std::nothrow) CArcTanToLineDragger;
    case 10: return new (std::nothrow) CConstructionCenterAndPointCircleDragger;
    case 11: return new (std::nothrow) CConstructionDoublePointCircleDragger;
    case 12: return new (std::nothrow) CConstructionTriplePointCircleDragger;
    default: return nullptr;
  }
}

int32_t PluginIsSelector(int32_t) { return 0; }

GraphicRecord* PluginFindLocalTree(DrawingRecord* drawing, int32_t index) {
  if (index < 0 || index >= kArcPropertyTools) return nullptr;
  return CDragger::GetPropertyStyleTree(drawing, "Arc Properties", 11, 0);
}

}  // namespace qv::tools
