// DOTTOOLS40: the point tools' table, factory and local tree.  Every index
// is one CPointMarkerDragger whose point type is the index.
#include <new>

#include "frame.h"
#include "point_tool.h"

namespace qv::tools {
namespace {

constexpr ToolTableEntry kTools[5] = {
    {1, 29491, 0, 0, 0, 0, 0}, {1, 29491, 0, 0, 0, 0, 0}, {1, 29491, 0, 0, 0, 0, 0},
    {1, 29491, 0, 0, 0, 0, 0}, {1, 29491, 0, 0, 0, 0, 0},
};

}  // namespace

const ToolTableEntry* const kPluginTools = kTools;
const int32_t kPluginToolCount = 5;

CDragger* PluginCreateDragger(int32_t index) {
  if (index < 0 || index >= kPluginToolCount) return nullptr;
  return new (std::nothrow) CPointMarkerDragger(static_cast<uint16_t>(index));
}

int32_t PluginIsSelector(int32_t) { return 0; }

GraphicRecord* PluginFindLocalTree(DrawingRecord* drawing, int32_t index) {
  if (!drawing || index < 0 || index >= kPluginToolCount) return nullptr;
  const int32_t regen = RegenMethodFromName(DrawingGetApp(drawing), "QVW30POINT");
  MODLXResult(1);
  return CDragger::GetPropertyStyleTree(drawing, "Point Properties", 11, regen);
}

}  // namespace qv::tools
