// EDITTOOLS40: the modify tools' table and factory: Line Length (0),
// Shrink/Extend Line (1), Object Trim (2), Stretch (3), Arc Complement (4)
// and Split (5).  Tool numbers 6 and 7 (the line and
// arc split inside Split) have strings and toolbar records but are not
// registered, so the factory never makes them.
#include <new>

#include "frame.h"
#include "arc_complement.h"
#include "line_length.h"
#include "object_trim.h"
#include "shrink_extend.h"
#include "split.h"
#include "stretch.h"

namespace qv::tools {
namespace {

// Every tool starts without a selection and asks for a pick (flag 2) of
// normal graphics (walk flags 1) of any regen method.
constexpr ToolTableEntry kTools[6] = {
    {1, 29262, 2, 1, 0, 1, 0x01}, {1, 29268, 2, 1, 0, 2, 0x43}, {1, 29274, 2, 1, 0, 2, 0x03},
    {1, 29270, 2, 1, 0, 1, 0x57}, {1, 29277, 2, 1, 0, 1, 0x02}, {1, 29284, 2, 1, 0, 1, 0x03},
};

}  // namespace

const ToolTableEntry* const kPluginTools = kTools;
const int32_t kPluginToolCount = 6;

CDragger* PluginCreateDragger(int32_t index) {
  switch (index) {
    case 0: return new (std::nothrow) CLineLengthDragger();
    case 1: return new (std::nothrow) CShrinkExtendDragger();
    case 2: return new (std::nothrow) CObjectTrimDragger();
    case 3: return new (std::nothrow) CStretchDragger();
    case 4: return new (std::nothrow) CArcComplementDragger();
    case 5: return new (std::nothrow) CSplitDragger();
    default: return nullptr;
  }
}

int32_t PluginIsSelector(int32_t) { return 0; }

GraphicRecord* PluginFindLocalTree(DrawingRecord*, int32_t) { return nullptr; }

}  // namespace qv::tools
