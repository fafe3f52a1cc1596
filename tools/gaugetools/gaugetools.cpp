// GAUGETOOLS40: the measurement and hatch tools' table and factory.  Index
// 0 is the coordinates tool, 2 the angle tool, 4 path hatching; the
// distance and area tools (1, 3) have no dragger yet.
#include <new>

#include "dragger.h"
#include "frame.h"
#include "path_hatch.h"
#include "angle.h"
#include "coordinates.h"

namespace qv::tools {
namespace {

// No tool works on the selection: flag word 1, no selection requirement.
constexpr ToolTableEntry kTools[5] = {
    {1, 29449, 1, 0, 0, 0, 0, nullptr}, {1, 29450, 1, 0, 0, 0, 0, nullptr}, {1, 29452, 1, 0, 0, 0, 0, nullptr},
    {1, 29451, 1, 0, 0, 0, 0, nullptr}, {1, 29457, 1, 0, 0, 0, 0, nullptr},
};

}  // namespace

const ToolTableEntry* const kPluginTools = kTools;
const int32_t kPluginToolCount = 5;

CDragger* PluginCreateDragger(int32_t index) {
  if (index == 4) return new (std::nothrow) CPathHatchDragger();
  if (index == 0) return new (std::nothrow) CCoordinatesDragger();
  if (index == 2) return new (std::nothrow) CAngleDragger();
  return nullptr;
}

int32_t PluginIsSelector(int32_t) { return 0; }

GraphicRecord* PluginFindLocalTree(DrawingRecord* drawing, int32_t index) {
  if (index != 4 || !drawing) return nullptr;
  return CDragger::GetPropertyStyleTree(drawing, "Hatch Properties", 11, 0);
}

}  // namespace qv::tools
