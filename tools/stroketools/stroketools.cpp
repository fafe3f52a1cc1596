// STROKETOOLS40: the line tools' table, factory and local trees.  Index 0 is
// the single line, 1 the multiline, 3 the irregular polygon; the other tools
// of the table have no dragger yet.
#include <new>

#include "frame.h"
#include "line_tool.h"
#include "polyline_tools.h"

namespace qv::tools {
namespace {

// The requirement flag bit 0 is set on the first six tools.
constexpr ToolTableEntry kTools[12] = {
    {1, 29423, 1, 0, 0, 0, 0}, {1, 29425, 1, 0, 0, 0, 0}, {1, 29445, 1, 0, 0, 0, 0},
    {1, 29447, 1, 0, 0, 0, 0}, {1, 29431, 1, 0, 0, 0, 0}, {1, 29433, 1, 0, 0, 0, 0},
    {1, 29429, 0, 0, 0, 0, 0}, {1, 29427, 0, 0, 0, 0, 0}, {1, 29438, 0, 0, 0, 0, 0},
    {1, 29436, 0, 0, 0, 0, 0}, {1, 29441, 0, 0, 0, 0, 0}, {1, 29443, 0, 0, 0, 0, 0},
};

const LineToolDescriptor kSingleLine{400, 401, 29423, 29424, nullptr, {"Generic Properties", 11}};
const LineToolDescriptor kMultiline{400, 402, 29425, 29426, nullptr, {"Generic Properties", 11}};
const LineToolDescriptor kIrregularPolygon{400, 401, 29447, 29448, nullptr, {"Generic Properties", 11}};
constexpr int32_t kMultilineItems[] = {kItemClose, kItemFinish, kItemStepBack, 0};
constexpr int32_t kPolygonItems[] = {kItemFinish, kItemStepBack, 0};
const PolylineMenuDescriptor kMultilineMenu{50, kMultilineItems};
const PolylineMenuDescriptor kPolygonMenu{51, kPolygonItems};

}  // namespace

const ToolTableEntry* const kPluginTools = kTools;
const int32_t kPluginToolCount = 12;

CDragger* PluginCreateDragger(int32_t index) {
  if (index == 0) return new (std::nothrow) CLineDragger(kSingleLine);
  if (index == 1) return new (std::nothrow) CLineMultilineDragger(kMultiline, kMultilineMenu);
  if (index == 3) return new (std::nothrow) CLineIrregularPolygonDragger(kIrregularPolygon, kPolygonMenu);
  return nullptr;
}

int32_t PluginIsSelector(int32_t) { return 0; }

GraphicRecord* PluginFindLocalTree(DrawingRecord* drawing, int32_t index) {
  if (index < 0 || index >= kPluginToolCount) return nullptr;
  return CDragger::GetPropertyStyleTree(drawing, "Generic Properties", 11, 0);
}

}  // namespace qv::tools
