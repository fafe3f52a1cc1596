// File filters: the plug-ins that read and write drawing files, and the
// engine exports that list them, run their setups and open, save and
// preview drawing files through them.
//
// Every application keeps its filters in its `_Filters_` table (names of
// at most 32 characters, unique ignoring case); an entry's datum is the
// filter's record.  The filters come from the engine's `Filters` folder:
// libraries that describe themselves through `FilterInit` and export their
// entries under a prefix, and automation servers.  A filter library is
// loaded only while one of its entries runs.
//
// A descriptor is one comma-separated text: name, description (a leading
// '*' hides the filter from file-type lists), type mask, priority, export
// prefix, extension; the numbers read as atoi reads them.  A descriptor
// with fewer than six tokens, an empty name, an extension of more than 3
// characters or a prefix too long for the export names registers nothing;
// the description is cut to 127 characters.
//
// Not thread-safe: the application's user-interface thread only.
#pragma once

#include <cstdint>

#include "gdi/gdi.h"
#include "modlx/api.h"
#include "ole/types.h"

// Filter kinds.
#define FILTER_KIND_LIBRARY 0
#define FILTER_KIND_SERVER 1

// Capability flags of a filter.
#define FILTER_CAN_READ 0x1
#define FILTER_READ_SETUP 0x2
#define FILTER_CAN_WRITE 0x4
#define FILTER_WRITE_SETUP 0x8
#define FILTER_HIDDEN 0x10

// Selector flags of GraphicFileOpenEx and GraphicFileSaveEx.
#define FILTER_SELECT_EXTENSION_FROM_SELECTOR 0x1
#define FILTER_SELECT_OWN_EXTENSION 0x2
#define FILTER_SELECT_OPTION 0x4
#define FILTER_SELECT_WRITE_HIGH_BIT 0x8
#define FILTER_SELECT_BY_EXTENSION 0x20
#define FILTER_SELECT_TYPE_MASK 0x40
#define FILTER_SELECT_MIN_PRIORITY 0x80
#define FILTER_SELECT_ID 0x100
#define FILTER_SELECT_NAME 0x200
#define FILTER_SELECT_PREVIEW 0x400

// At most this many filters are tried for one file.
#define FILTER_MAX_CANDIDATES 40

// The filter library protocol.  Storage is an IStream or IStorage pointer,
// or null; the caller value is passed through to READ.
extern "C" {
// Out: a vector of BSTRs holding the ANSI bytes of one descriptor each;
// the engine destroys it.  Returns the number of descriptors.
using FilterInitProc = int32_t (*)(SAFEARRAY** descriptors);
// 0: this filter reads the file; non-zero: not this one (negative: an
// error code).
using FilterCheckProc = int32_t (*)(const char* path, void* storage);
// Negative: an error code.
using FilterReadProc = int32_t (*)(const char* path, void* storage, GraphicRecord* root, DrawingRecord* drawing,
                                   AppRecord* app, intptr_t value, int32_t option);
using FilterWriteProc = int32_t (*)(const char* path, void* storage, GraphicRecord* root, DrawingRecord* drawing,
                                    AppRecord* app, uint32_t mode);
// Fills the buffer (at most size bytes with the NUL) with the code's text.
using FilterExplainProc = int32_t (*)(int32_t code, char* buffer, int32_t size);
// read: 1 read setup, 0 write setup.
using FilterSetupProc = int32_t (*)(AppRecord* app, int32_t read);
using FilterIsStorageFileProc = int32_t (*)(const char* path);
}

// A new engine-heap string for a file dialog: "description (*.ext)",
// "*.ext" per visible filter that can read (open flag set) or write, then
// the extra entry (description and pattern separated by '|') when given,
// every separator a NUL and the whole ending in two NULs.  A filter whose
// extension equals that of the filter listed just before it is left out.
// 0 when no filter is listed, without the table or out of memory.
MODLX_API char* MODLX_CALL AppGetFileFilter(AppRecord* app, int32_t open, const char* extra);
// The list entry of one filter (whatever its flags) followed by '|', with
// its '|' separators kept; 0 without the table or for an unknown id.
MODLX_API char* MODLX_CALL FilterGetFilterString(AppRecord* app, uint16_t id);
// 1 when a visible filter for the extension (ignoring case) has a read
// setup (open flag set) or a write setup.
MODLX_API int32_t MODLX_CALL AppHasSetupFilter(AppRecord* app, int32_t open, const char* extension);
// Runs the setup of the filters for the extension; the last setup's
// result, 0 when none ran.
MODLX_API int32_t MODLX_CALL AppSetupFilter(AppRecord* app, int32_t read, const char* extension);
// Asks the filter libraries for the file's extension whether it is a
// structured-storage file; the last answer, 0 when none answered.
MODLX_API int32_t MODLX_CALL AppIsStorageFile(AppRecord* app, const char* path);

// Reads a drawing file into the root graphic through the first filter
// that takes it; 1 read, 0 not.  The buffer gets the text of the last
// failure, or on success the filter library's path (when no text was
// left).  A filter's failed read leaves none of the graphics it added.
MODLX_API int32_t MODLX_CALL GraphicFileOpenEx(GraphicRecord* root, DrawingRecord* drawing, AppRecord* app,
                                               const char* path, void* storage, char* message, int32_t size,
                                               uint32_t flags, intptr_t selector, intptr_t value);
// Writes the root graphic's drawing through the first filter that can;
// 1 written, 0 not.
MODLX_API int32_t MODLX_CALL GraphicFileSaveEx(GraphicRecord* root, DrawingRecord* drawing, AppRecord* app,
                                               const char* path, void* storage, char* message, int32_t size,
                                               uint32_t flags, intptr_t selector);
// Reads the file into a temporary drawing and renders a bitmap of it into
// *bitmap (a size below 2 by 2, or none, gives 32 by 32); 1 read, 0 not.
MODLX_API int32_t MODLX_CALL GraphicFilePreview(AppRecord* app, const char* path, uint32_t flags,
                                                const SIZE* preview_size, HBITMAP* bitmap, char* message,
                                                int32_t size);
