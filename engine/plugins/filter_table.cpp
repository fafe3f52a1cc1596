// The filter registry: descriptor parsing, the filter records, and the
// scan that finds the filters of the `Filters` folder and records them in
// the application's `_Filters_` table.
//
// Plug-ins are outside input: a descriptor is checked field by field
// before anything is recorded, only libraries given by absolute path are
// loaded, and a library is loaded only while it is asked something.
// Binding failures are silent: no message and no result code.
#include <cstring>
#include <string>

#include "core/app.h"
#include "core/heap_internal.h"
#include "modlx/app.h"
#include "modlx/heap.h"
#include "modlx/table.h"
#include "ole/ole.h"
#include "plugins/filter.h"
#include "win/win.h"

namespace qv::engine::filters {

// The order must match the Member values: BindFile fills dispids[i] from kMemberNames[i], and
// later code reads the slots as dispids[kReadFlat] and the like. Moving one name without its
// Member value would make a call reach another method.
const char* const kMemberNames[kMemberCount] = {
    "Info",        "ClassID",      "ReadSetup",     "WriteSetup",    "CheckFlat",     "ReadFlat",
    "WriteFlat",   "CheckStream",  "ReadStream",    "WriteStream",   "CheckStorage",  "ReadStorage",
    "WriteStorage", "PreviewFlat", "PreviewStream", "PreviewStorage", "LastError",    "Initialize"};

namespace {

FilterServerSeams g_server;

// The extensions of the scan, in its order ("dll" is "so" here).
constexpr const char* kExtensions[] = {"so", "exe", "vbp"};

// Folds the ASCII letters alone, independent of the locale; other bytes compare as they stand.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Cuts the text to capacity - 1 characters and terminates it. The capacity must be at least 1,
// since the subtraction is unsigned.
void CopyField(char* out, size_t capacity, const std::string& text) {
  size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

// The element count and lower bound of a one-dimensional BSTR vector.
bool BstrVector(SAFEARRAY* a, LONG* lower, LONG* elements) {
  if (!a || SafeArrayGetDim(a) != 1) return false;
  VARTYPE vt = VT_EMPTY;
  // The element type is checked because FilterBindExports reads each element into a BSTR and frees
  // it as one.
  if (FAILED(SafeArrayGetVartype(a, &vt)) || vt != VT_BSTR) return false;
  LONG lo = 0, hi = -1;
  if (FAILED(SafeArrayGetLBound(a, 1, &lo)) || FAILED(SafeArrayGetUBound(a, 1, &hi))) return false;
  *lower = lo;
  *elements = hi >= lo ? hi - lo + 1 : 0;
  return true;
}

}  // namespace

// Reads leading spaces, one sign and digits, and stops at the first other character, so "12ab"
// gives 12 and text without digits gives 0.
int32_t AsciiToInt(const char* text) {
  if (!text) return 0;
  while (IsSpace(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  int64_t v = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    v = v * 10 + (*text - '0');
    // Holding the value at 2147483648 on each step keeps the 64-bit sum from overflowing however
    // many digits follow. That limit is one above INT32_MAX so that "-2147483648" still comes out
    // exactly; the positive case is cut to 2147483647 after the sign is applied.
    if (v > INT32_MAX + int64_t{1}) v = INT32_MAX + int64_t{1};
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(v);
}

// A null text counts as empty.
bool SameIgnoringCase(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  for (; *a && *b; ++a, ++b)
    if (Lower(*a) != Lower(*b)) return false;
  // The loop ends when either text does, so the two are equal only if both stand at their
  // terminator: "so" against "som" compares 0 with 'm' and fails.
  return *a == *b;
}

std::string FileExtension(const char* path) {
  if (!path) return {};
  const char* dot = std::strrchr(path, '.');
  if (!dot) return {};
  std::string ext = dot + 1;
  if (ext.size() > 255) ext.resize(255);
  return ext;
}

// Splits the text at commas into name, description, type mask, priority, prefix and extension.
// *out is written only on success.
bool ParseDescriptor(const std::string& text, Descriptor* out) {
  std::string tokens[6];
  size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    // After the last field, at is size + 1, so a text with fewer than six fields fails here.
    // "a,b,1,2,P" is refused, while "a,b,1,2,P," passes with an empty extension. Text after a
    // sixth comma is ignored.
    if (at > text.size()) return false;
    size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    tokens[i] = text.substr(at, comma - at);
    at = comma + 1;
  }
  Descriptor d;
  d.name = tokens[0];
  d.description = tokens[1];
  // A leading '*' marks the filter hidden and is not part of the description: "*Foo" is stored as
  // "Foo" with hidden set. It is removed before the length cut, so it takes no room.
  if (!d.description.empty() && d.description[0] == '*') {
    d.hidden = true;
    d.description.erase(0, 1);
  }
  if (d.description.size() > kFieldChars) d.description.resize(kFieldChars);
  d.type_mask = AsciiToInt(tokens[2].c_str());
  d.priority = AsciiToInt(tokens[3].c_str());
  d.prefix = tokens[4];
  d.extension = tokens[5];
  // An overlong description is cut, but an overlong extension or prefix refuses the descriptor,
  // since a shortened one would match other files or name other exports.
  if (d.name.empty() || d.extension.size() > kExtensionChars) return false;
  // Leaves room for the longest suffix, as entry names are built by appending one to the prefix.
  if (d.prefix.size() + kLongestSuffix > kFieldChars) return false;
  // Name and prefix are later passed on as C strings, which an embedded zero would cut short.
  if (d.name.find('\0') != std::string::npos || d.prefix.find('\0') != std::string::npos) return false;
  *out = d;
  return true;
}

// The path lies directly behind the record in the same block, so the pointer lives as long as the
// record. Other kinds and null give an empty text, not null.
const char* LibraryPath(const FilterRecord* r) {
  return r && r->kind == FILTER_KIND_LIBRARY ? reinterpret_cast<const char*>(r + 1) : "";
}

HMODULE LoadFilterLibrary(const char* path) {
  if (!path || path[0] != '/') return nullptr;
  return LoadLibraryCWD(path);
}

// The export name is prefix and suffix joined: "ABC" with "READ" looks up "ABCREAD".
FARPROC FilterEntry(HMODULE module, const char* prefix, const char* suffix) {
  if (!module) return nullptr;
  std::string name = std::string(prefix ? prefix : "") + suffix;
  return GetProcAddress(module, name.c_str());
}

// One SETUP entry serves both directions, and counts only together with the READ or WRITE entry it
// belongs to.
uint32_t FilterGetExportCaps(HMODULE module, const char* prefix) {
  uint32_t flags = 0;
  bool setup = FilterEntry(module, prefix, "SETUP") != nullptr;
  if (FilterEntry(module, prefix, "READ")) flags |= FILTER_CAN_READ | (setup ? FILTER_READ_SETUP : 0);
  if (FilterEntry(module, prefix, "WRITE")) flags |= FILTER_CAN_WRITE | (setup ? FILTER_WRITE_SETUP : 0);
  return flags;
}

// Returns null on any failure, and the object then still belongs to the caller. On success the
// record takes over the caller's reference without adding one, and FilterRecordFree releases it.
// The name goes out through *name because the record does not keep it.
FilterRecord* FilterRecordNew(int32_t kind, const char* descriptor, std::string* name, const char* path,
                              IDispatch* object, const int32_t* dispids) {
  Descriptor d;
  if (!descriptor || !ParseDescriptor(descriptor, &d)) return nullptr;
  uint32_t flags = 0;
  size_t path_bytes = 0;
  if (kind == FILTER_KIND_LIBRARY) {
    // A null or relative path fails here, so the strlen below always has a text.
    HMODULE m = LoadFilterLibrary(path);
    if (!m) return nullptr;
    flags = FilterGetExportCaps(m, d.prefix.c_str());
    FreeLibrary(m);
    path_bytes = std::strlen(path) + 1;
  } else if (dispids) {
    if (dispids[kReadFlat] != -1) flags |= FILTER_CAN_READ;
    if (dispids[kWriteFlat] != -1) flags |= FILTER_CAN_WRITE;
    if (dispids[kReadSetup] != -1) flags |= FILTER_READ_SETUP;
    if (dispids[kWriteSetup] != -1) flags |= FILTER_WRITE_SETUP;
  }
  size_t size = sizeof(FilterRecord) + path_bytes;
  // Compared as size_t, before the cast to int32_t could change the value.
  if (size > static_cast<size_t>(kMaxBlockSize)) return nullptr;
  auto* r = static_cast<FilterRecord*>(MODLXNewEx(static_cast<int32_t>(size)));
  if (!r) return nullptr;
  std::memset(r, 0, size);
  r->kind = kind;
  r->flags = flags | (d.hidden ? FILTER_HIDDEN : 0);
  r->type_mask = d.type_mask;
  r->priority = d.priority;
  CopyField(r->extension, sizeof r->extension, d.extension);
  CopyField(r->prefix, sizeof r->prefix, d.prefix);
  CopyField(r->description, sizeof r->description, d.description);
  // -1 marks a member as unresolved. Library records keep it in every slot, since zero, left by
  // the memset, could be taken for a real id.
  for (int32_t& id : r->dispids) id = -1;
  if (kind == FILTER_KIND_LIBRARY) {
    std::memcpy(reinterpret_cast<char*>(r + 1), path, path_bytes);
  } else {
    r->object = object;
    if (dispids) std::memcpy(r->dispids, dispids, sizeof r->dispids);
  }
  if (name) *name = d.name;
  return r;
}

void FilterRecordFree(FilterRecord* r) {
  if (!r) return;
  if (r->object) reinterpret_cast<IUnknown*>(r->object)->Release();
  r->object = nullptr;
  MODLXDisposeEx(r);
}

// Asks the library for its descriptors and records one filter for each that parses. The library
// must stay loaded during the call, because init is code inside it.
void FilterBindExports(TableRecord* table, const char* path, FilterInitProc init) {
  if (!table || !init) return;
  SAFEARRAY* array = nullptr;
  int32_t count = init(&array);
  LONG lower = 0, elements = 0;
  if (count > 0 && BstrVector(array, &lower, &elements)) {
    // Neither the answered count nor the array size is relied on alone: a count of 5 with 3
    // elements reads 3. Indexes start at the array's own lower bound.
    LONG n = count < elements ? count : elements;
    for (LONG i = 0; i < n; ++i) {
      LONG index = lower + i;
      BSTR b = nullptr;
      if (FAILED(SafeArrayGetElement(array, &index, &b))) continue;
      std::string text = qv::ole::AnsiFromBstr(b);
      SysFreeString(b);
      std::string name;
      FilterRecord* r = FilterRecordNew(FILTER_KIND_LIBRARY, text.c_str(), &name, path, nullptr, nullptr);
      if (!r) continue;
      // An id of 0 means the table did not take the entry, so the record has no other holder and
      // is freed here.
      if (TableEntryNew(table, name.c_str(), reinterpret_cast<intptr_t>(r)) == 0) FilterRecordFree(r);
    }
  }
  // Done even when the count is not positive or the array is of another type.
  if (array) SafeArrayDestroy(array);
}

void FilterBindFile(TableRecord* table, const char* path) {
  if (!table || !path || path[0] != '/') return;
  const char* slash = std::strrchr(path, '/');
  // Searching from the last slash keeps a dot in a folder name from counting: "/a.b/c" has no
  // extension and is tried as a library.
  const char* dot = std::strrchr(slash, '.');
  if (dot && !SameIgnoringCase(dot + 1, "so")) {
    if (g_server.bind_file) g_server.bind_file(table, path);
    return;
  }
  HMODULE m = LoadFilterLibrary(path);
  if (!m) return;
  bool server = false;
  // A library whose DllRegisterServer succeeds is bound as a server; FilterInit is asked only when
  // that entry is absent or fails.
  if (auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer"))) server = reg() >= 0;
  if (!server) {
    if (auto init = reinterpret_cast<FilterInitProc>(GetProcAddress(m, "FilterInit")))
      FilterBindExports(table, path, init);
  }
  // Comes after FilterBindExports has run the library's code, and before the server binding, which
  // starts from the path again.
  FreeLibrary(m);
  if (server && g_server.bind_file) g_server.bind_file(table, path);
}

void FilterTableInit(TableRecord* table, const char* folder) {
  if (!table || !folder) return;
  // The result code is kept here and put back at the end, so failures during the scan do not reach
  // the caller.
  int16_t saved = MODLXResult(0);
  // Folders are passed ending in a backslash; '/' is this platform's
  // separator, and a missing final separator is added.
  std::string dir = folder;
  for (char& c : dir)
    if (c == '\\') c = '/';
  if (!dir.empty() && dir.back() != '/') dir += '/';
  for (const char* ext : kExtensions) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((dir + "*." + ext).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) continue;
    // FilterBindFile takes absolute paths alone, so a relative folder records nothing.
    do FilterBindFile(table, (dir + data.cFileName).c_str());
    while (FindNextFileA(search, &data));
    FindClose(search);
  }
  MODLXSetResult(saved);
}

FilterRecord* FilterGetRecord(TableRecord* table, uint16_t id) {
  if (!table || !id) return nullptr;
  return reinterpret_cast<FilterRecord*>(TableEntryGetData(table, id));
}

// Returns the record's kind, or -1 when there is none. Each output may be null. The texts point
// into the record and must not be used after it is freed.
int32_t FilterGetInfo(TableRecord* table, uint16_t id, const char** description, const char** prefix,
                      const char** path, const char** extension, uint32_t* flags, int32_t* type_mask,
                      int32_t* priority) {
  const FilterRecord* r = FilterGetRecord(table, id);
  if (!r) return -1;
  if (description) *description = r->description;
  if (prefix) *prefix = r->prefix;
  if (path) *path = LibraryPath(r);
  if (extension) *extension = r->extension;
  if (flags) *flags = r->flags;
  if (type_mask) *type_mask = r->type_mask;
  if (priority) *priority = r->priority;
  return r->kind;
}

// The object is lent without an added reference, so the caller must not release it unless it adds
// its own.
bool FilterGetServer(TableRecord* table, uint16_t id, IDispatch** object, const int32_t** dispids) {
  const FilterRecord* r = FilterGetRecord(table, id);
  if (!r || r->kind != FILTER_KIND_SERVER || !r->object) return false;
  if (object) *object = r->object;
  if (dispids) *dispids = r->dispids;
  return true;
}

TableRecord* FiltersTable(AppRecord* app) { return app ? AppTable(app, kTableSuffix) : nullptr; }

void SetFilterServerSeams(const FilterServerSeams& seams) { g_server = seams; }
const FilterServerSeams& GetFilterServerSeams() { return g_server; }

void AppStart(AppRecord*, TableRecord* table, const char* folder) { FilterTableInit(table, folder); }

void AppStop(AppRecord*, TableRecord* table) {
  if (!table) return;
  int16_t saved = MODLXResult(0);
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    FilterRecordFree(FilterGetRecord(table, id));
    // The entries stay in the table, so their data is cleared: a later FilterGetRecord then gives
    // null instead of a freed record, and a second stop frees nothing twice.
    TableEntrySetData(table, id, 0);
  }
  MODLXSetResult(saved);
}

void InstallFilterSeams() {
  // Starts from the current hooks so that those set by others are kept.
  AppLifecycleHooks hooks = GetAppLifecycleHooks();
  hooks.filter_scan = &AppStart;
  hooks.filters_free = &AppStop;
  SetAppLifecycleHooks(hooks);
}

}  // namespace qv::engine::filters
