// KNOTTOOLS40: the node edit tool's table and factory (one tool).
#include <new>

#include "frame.h"
#include "node_edit.h"

namespace qv::tools {
namespace {

// No selection requirement of its own; the host command id is also the help id.
constexpr ToolTableEntry kTools[1] = {{0, 29489, 0, 0, 0, 0, 0}};

}  // namespace

const ToolTableEntry* const kPluginTools = kTools;
const int32_t kPluginToolCount = 1;

CDragger* PluginCreateDragger(int32_t index) {
  return index == 0 ? new (std::nothrow) CNodeEditDragger() : nullptr;
}

int32_t PluginIsSelector(int32_t) { return 0; }

GraphicRecord* PluginFindLocalTree(DrawingRecord*, int32_t) { return nullptr; }

}  // namespace qv::tools
