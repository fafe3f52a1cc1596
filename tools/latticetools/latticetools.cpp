// LATTICETOOLS40: the grid origin tool's table and factory.  The tool has
// no property tree.
#include <new>

#include "frame.h"
#include "grid_origin.h"

namespace qv::tools {
namespace {

// Host command 29422, flag word 1 (the host's), no selection requirement.
constexpr ToolTableEntry kTools[1] = {{1, 29422, 1, 0, 0, 0, 0}};

}  // namespace

const ToolTableEntry* const kPluginTools = kTools;
const int32_t kPluginToolCount = 1;

CDragger* PluginCreateDragger(int32_t index) { return index == 0 ? new (std::nothrow) CGridOriginDragger : nullptr; }

int32_t PluginIsSelector(int32_t) { return 0; }

GraphicRecord* PluginFindLocalTree(DrawingRecord*, int32_t) { return nullptr; }

}  // namespace qv::tools
