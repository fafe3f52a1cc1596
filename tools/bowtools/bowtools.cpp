// BOWTOOLS40: the circle and arc tools' table, factory and local trees.
#include <new>

#include "circle_tools.h"
#include "frame.h"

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
    case 4: return new (std::nothrow) CCircleTriplePointDragger;
    default: return nullptr;
  }
}

int32_t PluginIsSelector(int32_t) { return 0; }

GraphicRecord* PluginFindLocalTree(DrawingRecord* drawing, int32_t index) {
  if (index < 0 || index >= kArcPropertyTools) return nullptr;
  return CDragger::GetPropertyStyleTree(drawing, "Arc Properties", 11, 0);
}

}  // namespace qv::tools
