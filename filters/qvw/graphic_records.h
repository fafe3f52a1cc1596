// The delta-coded graphic records of the native drawing file: the coder
// state that writer and reader keep in step, one record per graphic with its
// children nested inside, and the graphics section built from them.
#pragma once

#include <cstdint>

#include "native_file.h"

namespace qvw {

// Record markers and the deepest nesting a reader follows.
constexpr uint8_t kTagContentStart = 21;
constexpr uint8_t kTagGraphicEnd = 22;
constexpr int32_t kMaxRecordNesting = 256;

// Makes (and frees) the coder state: the scratch graphic with its flag
// word and property-tree id, and the scratch vertex.  `text_mode` is the
// scratch graphic's text mode on the reading side (0 graphics, 1 styles);
// -1 keeps the engine's.  -4103 without memory.
int32_t MakeCoderState(NativeFileContext& context, int32_t text_mode);
void FreeCoderState(NativeFileContext& context);

// Writes the record of `graphic` and, nested, of its children.
int32_t WriteGraphicRecord(NativeFileContext& context, GraphicRecord* graphic);
// Reads one record; with a null `current` into the context's container.
int32_t ReadGraphicRecord(NativeFileContext& context, GraphicRecord* current);

// The graphics section body (after its section code).
int32_t WriteGraphicsSection(NativeFileContext& context);
int32_t ReadGraphicsSection(NativeFileContext& context);

}  // namespace qvw
