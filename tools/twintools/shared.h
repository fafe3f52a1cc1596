// What the tools of TWINTOOLS40 and DOTTOOLS40 share (both compile this
// file): the engine's tolerance comparison of a dragged position, and the
// identity that follows a drawing variable ($SPLINETYPE for the curve tools,
// $POINTTYPE for the point tools): the variable written once when the tool
// first makes its temporary graphic, and a change by anyone else turning the
// tool into its sibling, told to the host by a posted 4525/7.
#pragma once

#include <cstdint>

#include "modlx40.h"
#include "win/types.h"

struct ChangeNotifyRecord;

namespace qv::tools {

// Whether (x, y) differs from the vertex by the engine's comparison.
bool DiffersFromVertex(const VertexRecord* v, double x, double y);

// The tool's pending type: its own value until written, then kTypeWritten.
constexpr uint16_t kTypeWritten = 0xFFFF;

// Writes the pending type into the drawing's variable `variable_id` and
// marks it written (the write comes first, so that its own change notice
// still finds the type pending and is ignored).  Nothing without a drawing
// or once written.
void WritePendingType(DrawingRecord* drawing, uint16_t variable_id, uint16_t* pending);

// The tool id a change of `variable_id` asks for: `base_id` plus the new
// value, when the type was written, the record names the variable and the
// value lies in 0 .. count - 1; otherwise -1 (nothing to switch: a drawing
// may store any integer, and a value outside the plug-in's tools names no
// tool).  The value is read from the record's variable table.
int32_t SwitchedToolId(const ChangeNotifyRecord* change, uint16_t variable_id, uint16_t pending, int32_t base_id,
                       int32_t count);

// Tells the host that the active tool is now `new_id` (4525, wParam 7,
// lParam old << 16 | new).
void PostToolSwitch(HWND main_frame, int32_t old_id, int32_t new_id);

}  // namespace qv::tools
