// PICKTOOLS40: the selection tools' table and factory.  Indices 0 and 1 are
// the Select tool (1 in node-edit mode), 2 and 5 the linear copies, 3 and 6
// the array copies, 4 and 7 the radial copies, 8 Mirror Copy, 9 Vector Copy,
// 10 Align Line and 11 Select by Fence.
#include <new>

#include "frame.h"
#include "align_fence.h"
#include "copy_tools.h"
#include "mirror_vector.h"
#include "radial_tools.h"
#include "select_tool.h"

namespace qv::tools {
namespace {

// Normal graphics (walk flags 1) or selected ones (4) of the kinds 0x57:
// vertex graphics, arcs, text, OLE objects and insertions.
constexpr ToolTableEntry kTools[12] = {
    {1, 29496, 2, 1, 0, 1, 0x57}, {1, 29489, 2, 1, 0, 1, 0x57}, {0, 29492, 0, 0, 0, 0, 0},
    {0, 29494, 0, 0, 0, 0, 0},    {0, 29503, 0, 0, 0, 0, 0},    {0, 29493, 0, 0, 0, 0, 0},
    {0, 29495, 0, 0, 0, 0, 0},    {0, 29505, 0, 0, 0, 0, 0},    {0, 29507, 0, 0, 0, 0, 0},
    {0, 29509, 0, 0, 0, 0, 0},    {0, 29513, 2, 4, 0, 1, 0x57}, {1, 29511, 2, 1, 0, 1, 0x57},
};

}  // namespace

const ToolTableEntry* const kPluginTools = kTools;
const int32_t kPluginToolCount = 12;

CDragger* PluginCreateDragger(int32_t index) {
  switch (index) {
    case 0:
    case 1: return new (std::nothrow) CSelectDragger(index);
    case 2: return new (std::nothrow) CLinearCopyDragger(false);
    case 3: return new (std::nothrow) CArrayCopyDragger(false);
    case 5: return new (std::nothrow) CFitLinearCopyDragger();
    case 6: return new (std::nothrow) CFitArrayCopyDragger();
    case 4: return new (std::nothrow) CRadialCopyDragger();
    case 7: return new (std::nothrow) CFitRadialCopyDragger();
    case 8: return new (std::nothrow) CMirrorCopyDragger();
    case 9: return new (std::nothrow) CVectorCopyDragger();
    case 10: return new (std::nothrow) CAlignLineDragger();
    case 11: return new (std::nothrow) CFenceSelectDragger();
    default: return nullptr;
  }
}

int32_t PluginIsSelector(int32_t index) { return index == 0 || index == 1 ? 1 : 0; }

// The selection tools give no graphics a style tree of their own.
GraphicRecord* PluginFindLocalTree(DrawingRecord*, int32_t) { return nullptr; }

}  // namespace qv::tools
