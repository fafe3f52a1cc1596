// The exports of QVWPORT40: FilterInit with the seven descriptors, the QVW
// family (check, read, write, setup, explain, storage question) and the SYM
// family (check, write, explain, storage question) over compound files or
// an engine stream, the QVX family (check, read, write, setup, explain) over
// text exchange files by path, the save settings kept in the host's INI
// file and the procedure of the save-options dialog.
#pragma once

#include <cstdint>

#include "modlx40.h"
#include "ole/types.h"
#include "win/window.h"

#define QVW_EXPORT extern "C" __attribute__((visibility("default")))

struct IStream;

namespace qvw {

// The INI section and key of the save settings, and their default.
constexpr const char* kSettingsSection = "QVW 3.0 Filter";
constexpr const char* kSettingsKey = "Settings";
constexpr uint32_t kDefaultSettings = 7;
constexpr int32_t kDescriptorCount = 7;

// The settings word of an application (the default without one).
uint32_t LoadSettings(AppRecord* app);
// The settings a write uses: `flags` loses its bit 31, which adds 0x4000;
// an ".asv" path gives 0; extra settings with bit 15 add their other bits.
uint32_t AdjustWriteSettings(uint32_t settings, const char* path, uint32_t* flags, uint32_t extra);

// The set-up calls: the modal save-options dialog on the application's INI
// file (0 after OK or Cancel, -1 when it cannot be made) and the load
// set-up message (1).
int32_t RunSaveSetup(AppRecord* app);
int32_t ShowLoadSetup(AppRecord* app);

}  // namespace qvw

QVW_EXPORT int32_t FilterInit(SAFEARRAY** out);
QVW_EXPORT int32_t QVWCHECK(const char* path, IStream* stream);
QVW_EXPORT int32_t QVWREAD(const char* path, IStream* stream, GraphicRecord* container, DrawingRecord* drawing,
                           AppRecord* app, void* matrix, int32_t mode);
QVW_EXPORT int32_t QVWWRITE(const char* path, IStream* stream, GraphicRecord* graphic, DrawingRecord* drawing,
                            AppRecord* app, uint32_t flags);
QVW_EXPORT int32_t QVWSETUP(AppRecord* app, int32_t import);
QVW_EXPORT int32_t QVWEXPLAIN(int32_t code, char* buffer, int32_t size);
QVW_EXPORT int32_t QVWISSTORAGEFILE(const char* path);
QVW_EXPORT int32_t SYMCHECK(const char* path, IStream* stream);
QVW_EXPORT int32_t SYMWRITE(const char* path, IStream* stream, GraphicRecord* graphic, DrawingRecord* drawing,
                            AppRecord* app, uint32_t flags);
QVW_EXPORT int32_t SYMEXPLAIN(int32_t code, char* buffer, int32_t size);
QVW_EXPORT int32_t SYMISSTORAGEFILE(const char* path);
QVW_EXPORT int32_t QVXCHECK(const char* path, IStream* stream);
QVW_EXPORT int32_t QVXREAD(const char* path, IStream* stream, GraphicRecord* container, DrawingRecord* drawing,
                           AppRecord* app, void* matrix, int32_t mode);
QVW_EXPORT int32_t QVXWRITE(const char* path, IStream* stream, GraphicRecord* graphic, DrawingRecord* drawing,
                            AppRecord* app, uint32_t flags);
QVW_EXPORT int32_t QVXSETUP(AppRecord* app, int32_t import);
QVW_EXPORT int32_t QVXEXPLAIN(int32_t code, char* buffer, int32_t size);
// The dialog procedure of "QVWSAVESETUP": 1 for the messages it handles.
QVW_EXPORT INT_PTR SetupDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
