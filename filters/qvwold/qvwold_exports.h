// The exports of QVWOLDPORT40: FilterInit with the drawing and symbol
// descriptors, the version check (with its question), the import of a 2.x
// file through one import context, and the texts of the result codes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modlx40.h"
#include "ole/types.h"

#define QVWOLD_EXPORT extern "C" __attribute__((visibility("default")))

struct IStream;

namespace qvwold {

constexpr int32_t kDescriptorCount = 2;
// The string id of a result code's text.
uint32_t ExplainStringId(int32_t code);
// The import of 2.x bytes held in memory (the body of QVW20READ).
int32_t ReadOldDrawing(const uint8_t* data, size_t size, GraphicRecord* container, DrawingRecord* drawing,
                       AppRecord* app);

}  // namespace qvwold

QVWOLD_EXPORT int32_t FilterInit(SAFEARRAY** out);
QVWOLD_EXPORT int32_t QVW20CHECK(const char* path, IStream* stream);
QVWOLD_EXPORT int32_t QVW20READ(const char* path, IStream* stream, GraphicRecord* container, DrawingRecord* drawing,
                                AppRecord* app, intptr_t value, int32_t option);
QVWOLD_EXPORT int32_t QVW20EXPLAIN(int32_t code, char* buffer, int32_t size);
