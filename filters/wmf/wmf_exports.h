// The exports of WMFPORT40: FilterInit with the metafile descriptor, the
// check (files by name only), the import through WmfReader, the export
// through WmfWriter, the set-up dialogs and the texts of the result codes.
#pragma once

#include <cstdint>

#include "modlx40.h"
#include "ole/types.h"
#include "win/types.h"

#define WMF_EXPORT extern "C" __attribute__((visibility("default")))

struct IStream;

namespace wmf {

constexpr uint32_t kDescriptorString = 4096;
// The string id of a result code's text.
uint32_t ExplainStringId(int32_t code);
// The import of a metafile held in memory (the body of WMFREAD).
int32_t ReadMetafile(const uint8_t* data, size_t size, const char* path, GraphicRecord* container,
                     DrawingRecord* drawing, AppRecord* app);
// The same with the import settings given.
struct ImportSettings;
int32_t ReadMetafileWith(const uint8_t* data, size_t size, const char* path, GraphicRecord* container,
                         DrawingRecord* drawing, AppRecord* app, const ImportSettings& settings);

// The export of a drawing (the body of WMFWRITE).
int32_t WriteMetafile(const char* path, DrawingRecord* drawing, AppRecord* app, int32_t flags);

}  // namespace wmf

WMF_EXPORT int32_t FilterInit(SAFEARRAY** out);
WMF_EXPORT int32_t WMFCHECK(const char* path, IStream* stream);
WMF_EXPORT int32_t WMFREAD(const char* path, IStream* stream, GraphicRecord* container, DrawingRecord* drawing,
                           AppRecord* app, intptr_t value, int32_t option);
WMF_EXPORT int32_t WMFEXPLAIN(int32_t code, char* buffer, int32_t size);
WMF_EXPORT int32_t WMFSETUP(AppRecord* app, int32_t import);
WMF_EXPORT INT_PTR ImpDlgP(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
WMF_EXPORT INT_PTR ExpDlgP(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
WMF_EXPORT int32_t WMFWRITE(const char* path, IStream* stream, GraphicRecord* graphic, DrawingRecord* drawing,
                            AppRecord* app, int32_t flags);
