// GAUGETOOLS40: the measurement and hatch tools' table and factory.  Index
// 0 is the coordinates tool, 1 distance, 2 the angle tool, 3 area and 4
// path hatching.
#include <new>

#include "dragger.h"
#include "frame.h"
#include "path_hatch.h"
#include "distance.h"
#include "area.h"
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
  if (index == 1) return new (std::nothrow) CDistanceDragger();
  if (index == 3) return new (std::nothrow) CAreaDragger();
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
