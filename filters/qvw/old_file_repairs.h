// The repairs that files of older versions need, at the points of the
// readers where they apply.  Older files are read with the same grammar;
// every repair works only on what the reader built, reports nothing and
// never fails a read.
#pragma once

#include <cstdint>

#include "native_file.h"

namespace qvw {

// The flag word of a graphic record of a file of version 640 or older: its
// hatch cross and brush winding go to the scratch graphic.
uint32_t ConvertOldFlagWord(NativeFileContext& context, uint32_t flags);
// After a data child was read, before it is added to `parent`: a curve's
// 50-byte parameter block becomes a current one.
void ExtendOldCurveBlock(NativeFileContext& context, GraphicRecord* parent, GraphicRecord* data_child);
// After `data_child` was added to `parent`: the curve type swapped, the
// arrowhead kinds of dimensions raised.
void ConvertOldParameters(NativeFileContext& context, GraphicRecord* parent, GraphicRecord* data_child);
// At the end marker of a vertex graphic: an old Bezier curve gets its
// tangent handles.
void ConvertOldCurveHandles(NativeFileContext& context, GraphicRecord* graphic);
// After the end section of a complete read: single nested groups of
// version-624 files flattened, linear dimensions of files of 624 and older
// turned.
int32_t RepairOldDrawing(NativeFileContext& context);

// Whether a data graphic holds a user property set (its bytes begin
// EF FF FF FF "PSEC") rather than a parameter block.
bool IsUserPropertySet(GraphicRecord* data_child);

}  // namespace qvw
