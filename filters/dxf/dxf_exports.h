// The exports of DXFPORT40: FilterInit with the DXF descriptor, the check
// (files by name only), the read through the DXF reader and the converting
// context, the write through the DXF writer, and the texts of the result
// codes.
#pragma once

#include <cstdint>

#include "modlx40.h"
#include "ole/types.h"
#include "win/window.h"

#define DXF_EXPORT extern "C" __attribute__((visibility("default")))

struct IStream;

namespace dxf {

constexpr uint32_t kDescriptorString = 4096;
constexpr uint32_t kProgressFormatString = 10;
// The line count of the last read of this load, reported by DXFEXPLAIN.
int32_t LastReadLineCount();
// The string id of a result code's text.
uint32_t ExplainStringId(int32_t code);

}  // namespace dxf

DXF_EXPORT int32_t FilterInit(SAFEARRAY** out);
DXF_EXPORT int32_t DXFCHECK(const char* path, IStream* stream);
DXF_EXPORT int32_t DXFREAD(const char* path, IStream* stream, GraphicRecord* container, DrawingRecord* drawing,
                           AppRecord* app, intptr_t value, int32_t option);
DXF_EXPORT int32_t DXFEXPLAIN(int32_t code, char* buffer, int32_t size);
// Saves the container's graphics (the root's when null) as an R12 DXF file;
// 0, or -1 no drawing, -2 no root graphic, -3 the file cannot be made, -4
// out of memory before writing, -5 a failure while writing.
DXF_EXPORT int32_t DXFWRITE(const char* path, IStream* stream, GraphicRecord* container, DrawingRecord* drawing,
                            AppRecord* app, uint32_t flags);
// The option dialogs: import != 0 the import dialog, else the export one,
// owned by the active window; 1 after OK, 0 after Cancel or without the
// application's INI file (nothing shown).
DXF_EXPORT int32_t DXFSETUP(AppRecord* app, int32_t import);
DXF_EXPORT INT_PTR ImpDlgP(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
DXF_EXPORT INT_PTR ExpDlgP(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
