// The exports of HPGLPORT40: FilterInit with the plot file descriptor, the
// check (files by name only), the import through HpglReader, the texts of
// the result codes, the export through HpglWriter and the option dialogs.
#pragma once

#include <cstdint>

#include "modlx40.h"
#include "ole/types.h"

#define HPGL_EXPORT extern "C" __attribute__((visibility("default")))

struct IStream;

namespace hpgl {
constexpr uint32_t kDescriptorString = 114;
}  // namespace hpgl

HPGL_EXPORT int32_t FilterInit(SAFEARRAY** out);
HPGL_EXPORT int32_t EHPGLCHECK(const char* path, IStream* stream);
HPGL_EXPORT int32_t EHPGLREAD(const char* path, IStream* stream, GraphicRecord* container, DrawingRecord* drawing,
                              AppRecord* app, intptr_t value, int32_t option);
HPGL_EXPORT int32_t EHPGLEXPLAIN(int32_t code, char* buffer, int32_t size);
HPGL_EXPORT int32_t EHPGLWRITE(const char* path, IStream* unused, GraphicRecord* container, DrawingRecord* drawing,
                               AppRecord* app, uint32_t flags);
HPGL_EXPORT int32_t EHPGLSETUP(AppRecord* app, int32_t import);
