// The tolerance comparison and the variable-driven tool switch of the curve
// and point tools.
#include "shared.h"

#include "modlx/host.h"
#include "motionkit.h"
#include "utilities.h"
#include "win/message.h"

namespace qv::tools {

namespace {
// wParam of 4525: the active tool's id changed.
constexpr WPARAM kNotifyToolSwitched = 7;
}  // namespace

// Only x and y are compared, so a difference in z alone does not count as a move.
bool DiffersFromVertex(const VertexRecord* v, double x, double y) {
  const double vx = VertexGetX(v), vy = VertexGetY(v);
  return DoubleVsDouble(&x, &vx) != 0 || DoubleVsDouble(&y, &vy) != 0;
}

void WritePendingType(DrawingRecord* drawing, uint16_t variable_id, uint16_t* pending) {
  // Later calls do nothing, so a tool can call this for each temporary graphic without overwriting
  // a type set in the meantime.
  if (!drawing || !pending || *pending == kTypeWritten) return;
  TableRecord* vars = DrawingGetTable(drawing, kDrawingVariables);
  const uint16_t type = *pending;
  if (vars) TableSetIntVar(vars, variable_id, type);
  MODLXResult(1);
  *pending = kTypeWritten;
}

int32_t SwitchedToolId(const ChangeNotifyRecord* change, uint16_t variable_id, uint16_t pending, int32_t base_id,
                       int32_t count) {
  if (pending != kTypeWritten || !change || change->variable_id != variable_id) return -1;
  int32_t value = 0;
  // A failed read counts as value 0 and so selects base_id itself.
  if (!TableGetIntVar(static_cast<TableRecord*>(change->owner), variable_id, &value)) value = 0;
  MODLXResult(1);
  if (value < 0 || value >= count) return -1;
  // With count 2, value 1 gives base_id + 1, while 2 was already turned away above.
  return base_id + value;
}

void PostToolSwitch(HWND main_frame, int32_t old_id, int32_t new_id) {
  // PostMessage with a null window would post to the calling thread's own queue instead.
  if (!main_frame) return;
  // Old id 8 and new id 9 pack to 0x00080009; the mask keeps the new id out of the upper half.
  const LPARAM word = static_cast<LPARAM>((static_cast<uint32_t>(old_id) << 16) | (static_cast<uint32_t>(new_id) & 0xFFFF));
  PostMessage(main_frame, kMsgToolNotify, kNotifyToolSwitched, word);
}

}  // namespace qv::tools
