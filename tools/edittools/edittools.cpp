// EDITTOOLS40: the modify tools' table and factory.  Index 2 is Object
// Trim; Line Length, Shrink/Extend Line, Stretch, Arc Complement and Split
// (0, 1, 3, 4, 5) have no dragger yet.  Tool numbers 6 and 7 (the line and
// arc split inside Split) have strings and toolbar records but are not
// registered, so the factory never makes them.
#include <new>

#include "frame.h"
#include "object_trim.h"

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
  if (index == 2) return new (std::nothrow) CObjectTrimDragger();
  return nullptr;
}

int32_t PluginIsSelector(int32_t) { return 0; }

GraphicRecord* PluginFindLocalTree(DrawingRecord*, int32_t) { return nullptr; }

}  // namespace qv::tools
