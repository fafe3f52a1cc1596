// The exports of MDLPORT40: FilterInit with the MDL descriptor, the check
// of a model file's version, the import through MdlReader, the export
// through MdlWriter (a temporary file renamed over the target when whole),
// the texts of the result codes and the option dialogs.
#pragma once

#include <cstdint>

#include "modlx40.h"
#include "ole/types.h"
#include "win/types.h"

#define MDL_EXPORT extern "C" __attribute__((visibility("default")))

struct IStream;

namespace mdl {
constexpr uint32_t kDescriptorString = 4096;
// The string of a result code's text.
uint32_t ExplainStringId(int32_t code);
}  // namespace mdl

MDL_EXPORT int32_t FilterInit(SAFEARRAY** out);
MDL_EXPORT int32_t MDLCHECK(const char* path, IStream* stream);
MDL_EXPORT int32_t MDLREAD(const char* path, IStream* stream, GraphicRecord* target, DrawingRecord* drawing,
                           AppRecord* app, intptr_t value, int32_t option);
MDL_EXPORT int32_t MDLWRITE(const char* path, IStream* stream, GraphicRecord* graphic, DrawingRecord* drawing,
                            AppRecord* app, uint32_t flags);
MDL_EXPORT int32_t MDLEXPLAIN(int32_t code, char* buffer, int32_t size);
MDL_EXPORT int32_t MDLSETUP(AppRecord* app, int32_t import);
MDL_EXPORT INT_PTR ImpDlgP(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
MDL_EXPORT INT_PTR ExpDlgP(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
