// AIDTOOLS40: the construction and view tools' table, factory and local trees.
#include <new>

#include "construction_lines.h"
#include "frame.h"
#include "pick_intersection.h"
#include "rectangle_tools.h"
#include "view_tools.h"

namespace qv::tools {
namespace {

// Every row needs at least one line or arc (walk flag 1, any regen method);
// the delete tool walks the unlimited graphics and has its requirement checked.
constexpr ToolTableEntry kTools[14] = {
    {1, 29480, 0, 1, 0, 1, 3},   {1, 29482, 0, 1, 0, 1, 3}, {1, 29483, 0, 1, 0, 1, 3},
    {1, 29484, 2, 512, 0, 1, 3}, {1, 29472, 0, 1, 0, 1, 3}, {1, 29474, 0, 1, 0, 1, 3},
    {1, 29476, 0, 1, 0, 1, 3},   {1, 29477, 0, 1, 0, 1, 3}, {1, 29479, 0, 1, 0, 1, 3},
    {1, 29485, 0, 1, 0, 1, 3},   {1, 29544, 0, 1, 0, 1, 3}, {1, 0, 0, 1, 0, 1, 3},
    {1, 0, 0, 1, 0, 1, 3},       {1, 0, 0, 1, 0, 1, 3},
};

// Must stay equal to the viewport tool's case in PluginCreateDragger and to its row in kTools.
constexpr int32_t kViewportTool = 9;

}  // namespace

const ToolTableEntry* const kPluginTools = kTools;
// Must match the length of kTools and the cases 0 to 13 of PluginCreateDragger.
const int32_t kPluginToolCount = 14;

// The index is the row number in kTools: row 3 has help id 29484, which CClearConstructionDragger
// also answers. A failed allocation gives null, just as an unknown index does, so a caller cannot
// tell the two apart.
CDragger* PluginCreateDragger(int32_t index) {
  switch (index) {
    case 0: return new (std::nothrow) CAngularConstructionDragger;
    case 1: return new (std::nothrow) CVerticalConstructionDragger;
    case 2: return new (std::nothrow) CHorizontalConstructionDragger;
    case 3: return new (std::nothrow) CClearConstructionDragger;
    case 4: return new (std::nothrow) CZoomWindowDragger;
    case 6: return new (std::nothrow) CPanToPointDragger;
    case 7: return new (std::nothrow) CVectorPanDragger;
    case 8: return new (std::nothrow) CRelocateOriginDragger;
    // Indices 5, 10, 11 and 12 share one class; the mode given here selects its behaviour and is
    // the wParam of its message to the host.
    case 5: return new (std::nothrow) CRectangleViewDragger(CRectangleViewDragger::kNamedView);
    case 9: return new (std::nothrow) CViewportDragger;
    case 10: return new (std::nothrow) CRectangleViewDragger(CRectangleViewDragger::kAerialView);
    case 11: return new (std::nothrow) CRectangleViewDragger(CRectangleViewDragger::kPickPoint);
    case 12: return new (std::nothrow) CRectangleViewDragger(CRectangleViewDragger::kPickRectangle);
    case 13: return new (std::nothrow) CPickIntersectionDragger;
    default: return nullptr;
  }
}

int32_t PluginIsSelector(int32_t) { return 0; }

// Works from the index alone, before any dragger exists. CViewportDragger::GetLocalTree asks for
// the same style name from an instance, so the two names must change together.
GraphicRecord* PluginFindLocalTree(DrawingRecord* drawing, int32_t index) {
  if (index != kViewportTool) return nullptr;
  return CDragger::GetPropertyStyleTree(drawing, "Viewport Properties", 4, 0);
}

}  // namespace qv::tools
