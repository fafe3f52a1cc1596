// XTRATOOLS40: the corner tools' table and factory: the three chamfers
// (0 to 2), the meet (3), the double-line T- and X-meets (4, 5) and the
// fillet (6).
#include <new>

#include "chamfer.h"
#include "dline_meet.h"
#include "fillet.h"
#include "meet.h"
#include "frame.h"

namespace qv::tools {
namespace {

// Every tool picks its own entities (offset 20 is 1) and requires, with
// bit 1 of its flags, vertex graphics (the fillet also arcs); the two
// double-line meets require graphics of the double-line kind, whose id the
// registration looks up.
constexpr ToolTableEntry kTools[7] = {
    {1, 29458, 2, 1, 0, 1, 1, nullptr},        {1, 29459, 2, 1, 0, 1, 1, nullptr},
    {1, 29460, 2, 1, 0, 1, 1, nullptr},        {1, 29466, 2, 1, 0, 2, 1, nullptr},
    {1, 29468, 2, 1, 0, 1, 1, "QVW25DblLine"}, {1, 29470, 2, 1, 0, 1, 1, "QVW25DblLine"},
    {1, 29464, 2, 1, 0, 1, 3, nullptr},
};

}  // namespace

const ToolTableEntry* const kPluginTools = kTools;
const int32_t kPluginToolCount = 7;

CDragger* PluginCreateDragger(int32_t index) {
  switch (index) {
    case 0:
    case 1:
    case 2: return new (std::nothrow) CChamferDragger(kChamferDistances + index);
    case 3: return new (std::nothrow) CMeetDragger();
    case 4: return new (std::nothrow) CTMeetDragger();
    case 5: return new (std::nothrow) CXMeetDragger();
    case 6: return new (std::nothrow) CFilletDragger();
    default: return nullptr;
  }
}

int32_t PluginIsSelector(int32_t) { return 0; }

GraphicRecord* PluginFindLocalTree(DrawingRecord*, int32_t) { return nullptr; }

}  // namespace qv::tools
