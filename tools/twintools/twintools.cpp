// TWINTOOLS40: the double-line and curve tools' table, factory and local
// trees.  Indices 0 to 7 are the double-line tools, 8 and 9 the spline and
// the Bezier (one class), 10 the sketch.
#include <new>

#include "curve_tools.h"
#include "dline_shapes.h"
#include "frame.h"

namespace qv::tools {
namespace {

// Maps a tool index from 0 to 10 to a newly allocated dragger and to the property tree that goes
// with it. The index is all that ties the parts together: a row's place in the table, the case in
// the factory and the split at 8 in the tree lookup have to agree. A tool that is added or moved
// therefore needs a change in each of them.
constexpr ToolTableEntry kTools[11] = {
    {1, 29285, 0, 0, 0, 0, 0}, {1, 29287, 0, 0, 0, 0, 0}, {1, 29289, 0, 0, 0, 0, 0}, {1, 29291, 0, 0, 0, 0, 0},
    {1, 29293, 0, 0, 0, 0, 0}, {1, 29295, 0, 0, 0, 0, 0}, {1, 29298, 0, 0, 0, 0, 0}, {1, 29300, 0, 0, 0, 0, 0},
    {1, 29302, 0, 0, 0, 0, 0}, {1, 29304, 0, 0, 0, 0, 0}, {1, 29306, 0, 0, 0, 0, 0},
};

constexpr int32_t kFirstCurve = 8, kSketch = 10;

}  // namespace

const ToolTableEntry* const kPluginTools = kTools;
const int32_t kPluginToolCount = 11;

CDragger* PluginCreateDragger(int32_t index) {
  switch (index) {
    case 0: return new (std::nothrow) CDblLineSingleDragger();
    case 1: return new (std::nothrow) CDblLineMultilineDragger();
    case 2: return new (std::nothrow) CDblLinePolygonDragger();
    case 3: return new (std::nothrow) CDblLineIrregularPolygonDragger();
    case 4: return new (std::nothrow) CDblLineRectangleDragger();
    case 5: return new (std::nothrow) CDblLineRotatedRectangleDragger();
    case 6: return new (std::nothrow) CDblLinePerpendicularDragger();
    case 7: return new (std::nothrow) CDblLineParallelDragger();
    // Counting from 8 gives the shared class 0 for index 8 and 1 for index 9.
    case 8: case 9: return new (std::nothrow) CCurveDragger(static_cast<uint16_t>(index - kFirstCurve));
    case kSketch: return new (std::nothrow) CSketchDragger();
    default: return nullptr;
  }
}

int32_t PluginIsSelector(int32_t) { return 0; }

GraphicRecord* PluginFindLocalTree(DrawingRecord* drawing, int32_t index) {
  // The range is tested first because the split at 8 alone would take index 11 for a curve and -1
  // for a double line.
  if (!drawing || index < 0 || index >= kPluginToolCount) return nullptr;
  const bool curve = index >= kFirstCurve;
  AppRecord* app = DrawingGetApp(drawing);
  const int32_t regen = RegenMethodFromName(app, curve ? "QVW30CURVE" : "QVW25DblLine");
  MODLXResult(1);
  return CDragger::GetPropertyStyleTree(drawing, curve ? "Curve Properties" : "DoubleLine Properties", 11, regen);
}

}  // namespace qv::tools
