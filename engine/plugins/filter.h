// Internal side of the filter registry: the filter record, the scan and
// binding operations, the loading of filter libraries, and the seams
// through which automation filters join in once automation servers can be
// reached.
#pragma once

#include <cstdint>
#include <string>

#include "modlx/filter.h"
#include "ole/types.h"
#include "win/types.h"

struct IDispatch;

// The datum of one `_Filters_` entry: an engine block owned by the entry.
// A library filter's full path follows the record, NUL-terminated.
struct FilterRecord {
  int32_t kind;  // FILTER_KIND_*
  uint32_t flags;
  int32_t type_mask;
  int32_t priority;  // compared as unsigned
  char extension[4];
  char prefix[128];
  char description[128];
  IDispatch* object;        // automation filters; kept for the application's life
  int32_t dispids[18];      // automation filters: DISPIDs of kMemberNames, -1 when absent
};

namespace qv::engine::filters {

// The automation filter members, in DISPID-table order.
constexpr int32_t kMemberCount = 18;
extern const char* const kMemberNames[kMemberCount];
enum Member {
  kInfo, kClassID, kReadSetup, kWriteSetup, kCheckFlat, kReadFlat, kWriteFlat, kCheckStream, kReadStream,
  kWriteStream, kCheckStorage, kReadStorage, kWriteStorage, kPreviewFlat, kPreviewStream, kPreviewStorage,
  kLastError, kInitialize
};

// Longest export suffix ("ISSTORAGEFILE"); a prefix that does not fit the
// 128-byte name buffer with it is refused.
constexpr size_t kLongestSuffix = 13;
constexpr size_t kFieldChars = 127;
constexpr size_t kExtensionChars = 3;
// Message texts.
constexpr uint32_t kTextCorrupt = 28736;    // "Converter DLL is corrupted or invalid."
constexpr uint32_t kTextBadRoot = 28737;    // "Root graphic is invalid."
constexpr uint32_t kTextNoFilter = 28740;   // "No filter matching this file."

// The table suffix after the application's owner prefix.
constexpr const char* kTableSuffix = "_Filters_";

// A library filter's path (empty for other kinds).
const char* LibraryPath(const FilterRecord* r);

// Loads a filter library; only absolute paths are loaded (never a search).
HMODULE LoadFilterLibrary(const char* path);
// The exported entry PREFIX + suffix, null when absent.
FARPROC FilterEntry(HMODULE module, const char* prefix, const char* suffix);

// A parsed descriptor.
struct Descriptor {
  std::string name, description, prefix, extension;
  int32_t type_mask = 0, priority = 0;
  bool hidden = false;
};
// False when the text is no usable descriptor (fewer than six tokens,
// empty name, extension over 3 characters, prefix too long).
bool ParseDescriptor(const std::string& text, Descriptor* out);
// atoi: optional white space and sign, then leading decimal digits; 0 for
// none; saturates instead of overflowing.
int32_t AsciiToInt(const char* text);
// Case-insensitive ASCII comparison of two texts.
bool SameIgnoringCase(const char* a, const char* b);
// The text after the last '.' of a file name (at most 255 characters),
// empty when there is none.
std::string FileExtension(const char* path);

// Internal operations.
void FilterTableInit(TableRecord* table, const char* folder);
void FilterBindFile(TableRecord* table, const char* path);
void FilterBindExports(TableRecord* table, const char* path, FilterInitProc init);
// A new record; null (nothing allocated) when the descriptor is refused or
// a library filter's library cannot be loaded.
FilterRecord* FilterRecordNew(int32_t kind, const char* descriptor, std::string* name, const char* path,
                              IDispatch* object, const int32_t* dispids);
uint32_t FilterGetExportCaps(HMODULE module, const char* prefix);
void FilterRecordFree(FilterRecord* r);
// The record of an entry, null for none.
FilterRecord* FilterGetRecord(TableRecord* table, uint16_t id);
// The fields of an entry (each out pointer may be null; texts point into
// the record); returns the kind, -1 for no such entry.
int32_t FilterGetInfo(TableRecord* table, uint16_t id, const char** description, const char** prefix,
                      const char** path, const char** extension, uint32_t* flags, int32_t* type_mask,
                      int32_t* priority);
// An automation filter's object and DISPID table; false for library
// filters, unknown ids and filters without object.
bool FilterGetServer(TableRecord* table, uint16_t id, IDispatch** object, const int32_t** dispids);
// The application's filters table, null when there is none.
TableRecord* FiltersTable(AppRecord* app);

// One run of the driver over the candidates of a file.
constexpr int32_t kNoAnswer = -9999;
struct FilterRun {
  bool open = true;
  GraphicRecord* root = nullptr;
  DrawingRecord* drawing = nullptr;
  AppRecord* app = nullptr;
  const char* path = "";
  void* storage = nullptr;
  char* message = nullptr;
  int32_t size = 0;
  uint32_t flags = 0;
  intptr_t selector = 0;
  intptr_t value = 0;
  bool preview = false;
  // A bitmap is wanted (preview mode with an out pointer), of this size.
  HBITMAP* bitmap = nullptr;
  int32_t width = 0, height = 0;
  // The running code and the code whose text is in the buffer (0: none).
  int32_t code = kNoAnswer;
  int32_t kept = 0;
};
// The driver: 1 when a candidate succeeded.
int32_t FilterRunFile(FilterRun& run);
// Copies the text into the run's buffer: at most size-1 bytes, terminated.
void PutMessage(FilterRun& run, const char* text);
// The root's last child, noted before a candidate reads; a failed read
// takes out again (disposes) the children added after it.
GraphicRecord* LastChild(GraphicRecord* root);
void TakeOutAdded(GraphicRecord* root, GraphicRecord* noted);

// What automation filters need of the automation support; until it is
// installed a server file is recognised and left alone, and automation
// filters (there are none then) are never tried.
struct FilterServerSeams {
  // Binds the server file (not loaded) into the table.
  void (*bind_file)(TableRecord* table, const char* path) = nullptr;
  // "Initialize" of every automation filter of the table.
  void (*initialize)(AppRecord* app, TableRecord* table) = nullptr;
  // "ReadSetup" / "WriteSetup" of the filter; false when it was not run.
  bool (*setup)(AppRecord* app, uint16_t id, FilterRecord* r, int32_t read, int32_t* result) = nullptr;
  // Tries the automation filter on the run's file (no storage is passed);
  // true on success, *delivered when the filter delivered the bitmap.  It
  // updates the run's code, kept code and buffer as a library candidate
  // does.
  bool (*try_candidate)(FilterRun& run, uint16_t id, FilterRecord* r, bool* delivered) = nullptr;
};
void SetFilterServerSeams(const FilterServerSeams& seams);
const FilterServerSeams& GetFilterServerSeams();
// Installs the automation filters' seams (filter_servers.cpp).
void InstallFilterServerSeams();

// The application's start-up scan and its freeing of the records.
void AppStart(AppRecord* app, TableRecord* table, const char* folder);
void AppStop(AppRecord* app, TableRecord* table);
// Installs the scan and the freeing in the application's lifecycle hooks.
void InstallFilterSeams();

}  // namespace qv::engine::filters
