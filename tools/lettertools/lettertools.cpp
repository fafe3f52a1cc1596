// LETTERTOOLS40: the text tool's table, factory and local tree.
#include <new>

#include "frame.h"
#include "text_tool.h"

namespace qv::tools {
namespace {

// Offers one tool under index 0: the table row describes it, the factory creates it, and another
// index gets null.
constexpr ToolTableEntry kTools[1] = {{1, 29517, 0, 0, 0, 0, 0}};

}  // namespace

const ToolTableEntry* const kPluginTools = kTools;
const int32_t kPluginToolCount = 1;

CDragger* PluginCreateDragger(int32_t index) {
  return index == 0 ? new (std::nothrow) CTextPlacementDragger : nullptr;
}

int32_t PluginIsSelector(int32_t) { return 0; }

GraphicRecord* PluginFindLocalTree(DrawingRecord* drawing, int32_t index) {
  if (index != 0) return nullptr;
  // Looked up by the same name as in the tool's constructor, so tree and text graphic ask for one
  // regen method.
  const int32_t regen = RegenMethodFromName(AppGetCurrentApp(), "QVW40TEXT");
  MODLXResult(1);
  return CDragger::GetPropertyStyleTree(drawing, "Text Properties", GRAPHIC_KIND_TEXT, regen);
}

}  // namespace qv::tools
