// STROKETOOLS40: the line tools' table, factory and local trees: the single
// line, multiline, regular and irregular polygon, rectangles, perpendicular,
// parallel and tangent lines, each with the ids of its descriptor.
#include <new>

#include "frame.h"
#include "line_tool.h"
#include "polygon_tool.h"
#include "polyline_tools.h"
#include "rectangle_tools.h"
#include "relative_lines.h"
#include "tangent_lines.h"

namespace qv::tools {
namespace {

// The requirement flag bit 0 is set on the first six tools.
constexpr ToolTableEntry kTools[12] = {
    {1, 29423, 1, 0, 0, 0, 0}, {1, 29425, 1, 0, 0, 0, 0}, {1, 29445, 1, 0, 0, 0, 0},
    {1, 29447, 1, 0, 0, 0, 0}, {1, 29431, 1, 0, 0, 0, 0}, {1, 29433, 1, 0, 0, 0, 0},
    {1, 29429, 0, 0, 0, 0, 0}, {1, 29427, 0, 0, 0, 0, 0}, {1, 29438, 0, 0, 0, 0, 0},
    {1, 29436, 0, 0, 0, 0, 0}, {1, 29441, 0, 0, 0, 0, 0}, {1, 29443, 0, 0, 0, 0, 0},
};

// The order is the prompts of steps 0 and 1, their help ids, the regen method, then the tree's
// style name and kind.
const LineToolDescriptor kSingleLine{400, 401, 29423, 29424, nullptr, {"Generic Properties", 11}};
const LineToolDescriptor kMultiline{400, 402, 29425, 29426, nullptr, {"Generic Properties", 11}};
const LineToolDescriptor kIrregularPolygon{400, 401, 29447, 29448, nullptr, {"Generic Properties", 11}};
// The menu descriptor carries no count, so the closing 0 has to stay last in each list.
constexpr int32_t kMultilineItems[] = {kItemClose, kItemFinish, kItemStepBack, 0};
constexpr int32_t kPolygonItems[] = {kItemFinish, kItemStepBack, 0};
const PolylineMenuDescriptor kMultilineMenu{50, kMultilineItems};
const PolylineMenuDescriptor kPolygonMenu{51, kPolygonItems};

constexpr TreeDescriptor kGeneric{"Generic Properties", 11};
// For a two-step tool the late pair repeats the step-1 ids, here 407 and 29446, so StepPrompt and
// StepHelp give the same answer from step 1 on. The null regen method makes CShapeDragger::reset
// skip the name lookup.
const ShapeToolDescriptor kPolygon{{406, 407, 29445, 29446, nullptr, kGeneric}, 407, 29446, 0, 0};
const ShapeToolDescriptor kRectangle{{408, 409, 29431, 29432, nullptr, kGeneric}, 409, 29432, 0, 0};
// This tool has a third stage with ids of its own: prompts 408, 409, then 410.
const ShapeToolDescriptor kRotatedRectangle{{408, 409, 29433, 29434, nullptr, kGeneric}, 410, 29435, 0, 0};
// Item 105 has help id 29720, which MenuHelp answers for command 105 - 99 = 6.
const ShapeToolDescriptor kPerpendicular{{404, 405, 29429, 29430, nullptr, kGeneric}, 401, 29430, 105, 29720};
const ShapeToolDescriptor kParallel{{403, 405, 29427, 29428, nullptr, kGeneric}, 405, 29428, 104, 29719};
const ShapeToolDescriptor kTanArcPoint{{412, 413, 29438, 29439, nullptr, kGeneric}, 414, 29440, 0, 0};
const ShapeToolDescriptor kTanToArc{{400, 411, 29436, 29437, nullptr, kGeneric}, 411, 29437, 0, 0};
const ShapeToolDescriptor kTanFromArc{{415, 416, 29441, 29442, nullptr, kGeneric}, 416, 29442, 0, 0};
const ShapeToolDescriptor kLine2Arcs{{415, 416, 29443, 29444, nullptr, kGeneric}, 416, 29444, 0, 0};

}  // namespace

const ToolTableEntry* const kPluginTools = kTools;
// Must equal the length of kTools and cover the indexes of PluginCreateDragger, 0 to 11.
const int32_t kPluginToolCount = 12;

// The index is the position in kTools, so reordering the table means reordering these cases: entry
// 3 is 29447, the irregular polygon's first help id. The caller owns the new dragger. Null means
// either an index out of range or no memory. CShapeDragger keeps a reference to its descriptor, so
// the descriptors must outlive the tools, which these file-level constants do.
CDragger* PluginCreateDragger(int32_t index) {
  if (index == 0) return new (std::nothrow) CLineDragger(kSingleLine);
  if (index == 1) return new (std::nothrow) CLineMultilineDragger(kMultiline, kMultilineMenu);
  if (index == 3) return new (std::nothrow) CLineIrregularPolygonDragger(kIrregularPolygon, kPolygonMenu);
  switch (index) {
    case 2: return new (std::nothrow) CLinePolygonDragger(kPolygon);
    case 4: return new (std::nothrow) CLineRectangleDragger(kRectangle);
    case 5: return new (std::nothrow) CLineRotatedRectangleDragger(kRotatedRectangle);
    case 6: return new (std::nothrow) CLinePerpendicularDragger(kPerpendicular);
    case 7: return new (std::nothrow) CLineParallelDragger(kParallel);
    case 8: return new (std::nothrow) CLineTanArcPointDragger(kTanArcPoint);
    case 9: return new (std::nothrow) CLineTanToArcDragger(kTanToArc);
    case 10: return new (std::nothrow) CLineTanFromArcDragger(kTanFromArc);
    case 11: return new (std::nothrow) CLineLine2ArcsDragger(kLine2Arcs);
    default: return nullptr;
  }
}

int32_t PluginIsSelector(int32_t) { return 0; }

GraphicRecord* PluginFindLocalTree(DrawingRecord* drawing, int32_t index) {
  // The index is only checked for range, as the twelve tools share one style name and kind.
  if (index < 0 || index >= kPluginToolCount) return nullptr;
  return CDragger::GetPropertyStyleTree(drawing, "Generic Properties", 11, 0);
}

}  // namespace qv::tools
