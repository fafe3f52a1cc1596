// The repairs that files of older versions need, at the points of the
// readers where they apply.  Older files are read with the same grammar;
// until their conversions are built each repair leaves what it is given
// unchanged, so the call sites stay in place.
#pragma once

#include <cstdint>

#include "native_file.h"

namespace qvw {

// The flag word of a graphic record of a file of version 640 or older.
uint32_t ConvertOldFlagWord(NativeFileContext& context, uint32_t flags);
// After a data child was read, before it is added to `parent`.
void ExtendOldCurveBlock(NativeFileContext& context, GraphicRecord* parent, GraphicRecord* data_child);
// After a data child was added to `parent` (curve type, arrowheads).
void ConvertOldParameters(NativeFileContext& context, GraphicRecord* parent);
// At the end marker of a graphic (Bezier handles of old curves).
void ConvertOldCurveHandles(NativeFileContext& context, GraphicRecord* graphic);
// After the end section of a complete read: single nested groups of
// version-624 files and linear dimensions of files of 624 and older.
int32_t RepairOldDrawing(NativeFileContext& context);

}  // namespace qvw
