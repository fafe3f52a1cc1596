// The regen-method registry: the property-id counter, the method records,
// and the scan that finds and binds the kinds of the `Regens` folder.
//
// Plug-ins are outside input: whatever a library or script answers is
// checked before it is used, and a kind whose answers do not make sense is
// refused as if it were absent.  Binding failures are silent: no message
// and no result code.
#include <cstring>
#include <string>

#include "core/heap_internal.h"
#include "modlx/app.h"
#include "modlx/heap.h"
#include "modlx/script.h"
#include "modlx/table.h"
#include "ole/ole.h"
#include "plugins/regen.h"
#include "win/win.h"

namespace qv::engine::regen {

// Fills a table with the regen methods offered by the files of a folder, and frees what their
// records hold. RegenMethodTableInit walks the folder by extension and hands each file to
// BindFile, which picks the script, server or library path. The script and library paths check the
// plug-in's answers, reserve ids with TakePropertyBlock, build a record with NewRecord and store
// its pointer in the table. The id counter and the server seams are shared state: ids depend on
// the scan order, and the seams must be set before the scan.
const char* const kSuffixes[REGEN_SLOT_COUNT] = {
    "Regen",         "GetIDsOfNames",   "GetProperty",  "SetProperty",   "PropertyCount",
    "PropertyMap",   "PropertyName",    "PropertyType", "GetPropPage",   "SetDefaults",
    "UpdateDefaults", "Open",           "Close",        "GetMetrics",    "GetDistance",
    "GetNODEEDData", "SetNODEEDVertex", "GetNODEEDWorkPlaneMatrix", "CanNODEED", "Request",
    "OnNewGraphic",  "OnCopyGraphic"};

namespace {

constexpr int32_t kFirstPropertyId = 100;
int32_t g_counter = kFirstPropertyId;

ServerSeams g_server;

// The extensions of the scan, in its order ("dll" is "so" here).
constexpr const char* kExtensions[] = {"bas", "so", "exe", "vbp"};

// Folds ASCII letters alone, on both sides, so the result does not depend on the locale. The tails
// passed in this file carry no dot.
bool EndsWithIgnoringCase(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char a = s[s.size() - n + i], b = tail[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// --- reading what a plug-in answered -----------------------------------------

// The element count and lower bound of a one-dimensional BSTR vector; false
// for anything else (null, another element type or shape).
bool BstrVector(SAFEARRAY* a, LONG* lower, LONG* elements) {
  if (!a || SafeArrayGetDim(a) != 1) return false;
  VARTYPE vt = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(a, &vt)) || vt != VT_BSTR) return false;
  LONG lo = 0, hi = -1;
  // Bounds are inclusive, so 0 to 2 gives 3 elements, while an upper bound one below the lower
  // gives 0. The outputs stay untouched on failure.
  if (FAILED(SafeArrayGetLBound(a, 1, &lo)) || FAILED(SafeArrayGetUBound(a, 1, &hi))) return false;
  *lower = lo;
  *elements = hi >= lo ? hi - lo + 1 : 0;
  return true;
}

bool ElementText(SAFEARRAY* a, LONG index, std::string* out) {
  BSTR b = nullptr;
  if (FAILED(SafeArrayGetElement(a, &index, &b))) return false;
  *out = qv::ole::AnsiFromBstr(b);
  // SafeArrayGetElement hands out a copy of the string, which has to be freed here once it is
  // converted.
  SysFreeString(b);
  return true;
}

// A kind name is usable when it is not empty and its longest export name
// fits the composing buffer.
bool UsableName(const std::string& name) {
  return !name.empty() && name.size() + kLongestSuffix + 1 <= static_cast<size_t>(kNameBuffer);
}

// The slot number indexes kSuffixes directly, so the order there must follow the REGEN_SLOT
// values; a swap would call a function through the wrong signature. A kind named Cone is looked up
// as ConeRegen, ConePropertyCount and so on, and an absent export gives null.
FARPROC Entry(HMODULE m, const std::string& name, int slot) {
  return GetProcAddress(m, (name + kSuffixes[slot]).c_str());
}

// --- library kinds ----------------------------------------------------------

void BindLibraryKind(TableRecord* table, const char* path, const std::string& name, const std::string& description) {
  if (!UsableName(name)) return;
  // Loads the library once more for this kind, so that its record owns a reference independent of
  // its siblings and of the handle BindFile holds. Until the handle is stored in the record, the
  // early returns have to free it.
  HMODULE m = LoadLibraryCWD(path);
  if (!m) return;
  auto count_fn = reinterpret_cast<RegenPropertyCountProc>(Entry(m, name, REGEN_SLOT_PROPERTYCOUNT));
  if (!count_fn || !Entry(m, name, REGEN_SLOT_PROPERTYNAME) || !Entry(m, name, REGEN_SLOT_PROPERTYTYPE)) {
    FreeLibrary(m);
    return;
  }
  int32_t count = count_fn(nullptr);
  int32_t base = 0;
  // Ids taken here are not handed back if a later step fails; that leaves a gap in the numbering
  // but no overlap.
  if (count < 0 || !TakePropertyBlock(count, &base)) {
    FreeLibrary(m);
    return;
  }
  RegenMethodRecord* r = NewRecord(REGEN_KIND_LIBRARY, description.c_str(), 0);
  if (!r) {
    FreeLibrary(m);
    return;
  }
  r->base_id = base;
  r->count = count;
  r->handle = m;
  // This export is optional. The arrays it fills in belong to the record from then on and are
  // destroyed by RegenMethodTableFreeModule.
  if (auto info = reinterpret_cast<RegenPropertyInfoProc>(GetProcAddress(m, (name + "PropertyInfo").c_str())))
    info(&r->class_id, &r->names, &r->flags, &r->ids);
  // Just three exports were required above, so other slots may hold null and an entry has to be
  // tested before it is called.
  for (int slot = 0; slot < REGEN_SLOT_COUNT; ++slot)
    r->entries[slot] = reinterpret_cast<void*>(Entry(m, name, slot));
  // The table stores the record pointer as an integer. If it refuses the entry, FreeRecord
  // releases the library too, because the handle now belongs to the record.
  if (TableEntryNew(table, name.c_str(), reinterpret_cast<intptr_t>(r)) == 0) FreeRecord(r);
}

void BindLibrary(TableRecord* table, const char* path, HMODULE m) {
  auto init = reinterpret_cast<RegenInitProc>(GetProcAddress(m, "RegenInit"));
  SAFEARRAY* names = nullptr;
  SAFEARRAY* descriptions = nullptr;
  int32_t count = init(&names, &descriptions);
  LONG name_lo = 0, name_n = 0, desc_lo = 0, desc_n = 0;
  // Both arrays must cover the claimed count, and their lower bounds may differ: for a count of 2,
  // names starting at 1 are read at 1 and 2, descriptions starting at 0 at 0 and 1. Surplus
  // elements are ignored.
  bool usable = count > 0 && BstrVector(names, &name_lo, &name_n) && BstrVector(descriptions, &desc_lo, &desc_n) &&
                name_n >= count && desc_n >= count;
  if (usable) {
    for (LONG i = 0; i < count; ++i) {
      std::string name, description;
      if (!ElementText(names, name_lo + i, &name) || !ElementText(descriptions, desc_lo + i, &description)) continue;
      BindLibraryKind(table, path, name, description);
    }
  }
  SafeArrayDestroy(names);
  SafeArrayDestroy(descriptions);
}

// --- script kinds -----------------------------------------------------------

int32_t ScriptCallback(void*, int32_t, intptr_t, intptr_t) { return 0; }
void* ScriptProcAddress(void*, const char*) { return nullptr; }

// Calls a script function without arguments; false when the call fails.
bool CallScript(void* context, const char* function, VARIANT* result) {
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  // VariantInit overwrites without freeing, so a caller that reuses one VARIANT must clear it
  // between calls, as BindScript does.
  VariantInit(result);
  return ENABLECallFunction(context, function, &none, result) == 0;
}

std::string TextOf(const VARIANT& v) { return V_VT(&v) == VT_BSTR ? qv::ole::AnsiFromBstr(V_BSTR(&v)) : std::string(); }

void BindScript(TableRecord* table, const char* path) {
  if (!ENABLE::Load()) return;
  void* context = nullptr;
  if (ENABLECreateContext("enaExecString", EngineModule(), 0, &context) != 0 || !context) return;
  // The chain keeps the order: callbacks first, then the file, then the compile. A failing step
  // skips the rest, including the calls further down.
  bool ok = ENABLERegisterCallback(context, ScriptCallback) == 0 &&
            ENABLERegisterGetProcAddrCallback(context, ScriptProcAddress) == 0 &&
            ENABLEAddFile(context, path) == 0 && ENABLECompile(context) == 0;
  int32_t count = 0;
  std::string name, description, class_text;
  VARIANT v;
  ok = ok && CallScript(context, "get_PropertyCount", &v);
  if (ok) {
    // An answer of another type leaves the count at 0, which is accepted as a kind without
    // properties.
    if (V_VT(&v) == VT_I4) count = V_I4(&v);
    VariantClear(&v);
  }
  ok = ok && CallScript(context, "get_Name", &v);
  if (ok) {
    name = TextOf(v);
    VariantClear(&v);
  }
  ok = ok && CallScript(context, "get_Description", &v);
  if (ok) {
    description = TextOf(v);
    VariantClear(&v);
  }
  ok = ok && CallScript(context, "get_ClassID", &v);
  if (ok) {
    class_text = TextOf(v);
    VariantClear(&v);
  }
  int32_t base = 0;
  if (!ok || count < 0 || !TakePropertyBlock(count, &base)) {
    ENABLEFreeContext(context);
    return;
  }
  // The path is stored with its terminator behind the description, where ScriptPath finds it. Its
  // length is compared with the block limit before it is narrowed to int32_t.
  size_t path_len = std::strlen(path) + 1;
  RegenMethodRecord* r = path_len <= static_cast<size_t>(kMaxBlockSize)
                             ? NewRecord(REGEN_KIND_SCRIPT, description.c_str(), static_cast<int32_t>(path_len))
                             : nullptr;
  if (!r) {
    ENABLEFreeContext(context);
    return;
  }
  r->base_id = base;
  r->count = count;
  r->handle = context;
  std::memcpy(Description(r) + r->position, path, path_len);
  if (!class_text.empty()) {
    BSTR wide = qv::ole::WideBstrFromAnsi(class_text.c_str());
    GUID id{};
    // Text that does not parse leaves the class id zero, as NewRecord made it, and the kind is
    // still bound.
    if (wide && SUCCEEDED(CLSIDFromString(wide, &id))) r->class_id = id;
    SysFreeString(wide);
  }
  if (TableEntryNew(table, name.c_str(), reinterpret_cast<intptr_t>(r)) == 0) FreeRecord(r);
}

// --- the scan ---------------------------------------------------------------

void BindServers(TableRecord* table, const char* path) {
  if (g_server.bind_file) g_server.bind_file(table, path);
}

void BindFile(TableRecord* table, const std::string& path) {
  if (path.size() > 4 && EndsWithIgnoringCase(path, "bas")) {
    BindScript(table, path.c_str());
    return;
  }
  if (path.size() > 4 && (EndsWithIgnoringCase(path, "exe") || EndsWithIgnoringCase(path, "vbp"))) {
    BindServers(table, path.c_str());
    return;
  }
  HMODULE m = LoadLibraryCWD(path.c_str());
  if (!m) return;
  // A library with this export is treated as a server: it is registered, released, and its path
  // passed on if registration succeeded. RegenInit is then not tried, even if it is exported too.
  if (auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer"))) {
    HRESULT hr = reg();
    FreeLibrary(m);
    if (SUCCEEDED(hr)) BindServers(table, path.c_str());
    return;
  }
  // The bound kinds hold their own references, so the handle opened here can be dropped afterwards
  // without unloading code they use.
  if (GetProcAddress(m, "RegenInit")) BindLibrary(table, path.c_str(), m);
  FreeLibrary(m);
}

}  // namespace

void ProcessAttach() {
  g_counter = kFirstPropertyId;
}

int32_t PropertyIdCounter() { return g_counter; }

// Reserves count + 1 consecutive ids. With the counter at 100, a count of 5 gives base 100, covers
// 100 to 105 and moves the counter to 106; a count of 0 still takes one id.
bool TakePropertyBlock(int32_t count, int32_t* base) {
  if (count < 0 || g_counter < 0) return false;
  // Computed in 64 bits so that a huge count cannot overflow before the limit test, where next - 1
  // is the last id of the block. A refusal leaves the counter and the base untouched.
  int64_t next = static_cast<int64_t>(g_counter) + count + 1;
  if (next - 1 > kLastKindPropertyId) return false;
  *base = g_counter;
  g_counter = static_cast<int32_t>(next);
  return true;
}

void SetServerSeams(const ServerSeams& seams) { g_server = seams; }
const ServerSeams& GetServerSeams() { return g_server; }

const char* ScriptPath(const RegenMethodRecord* r) {
  return r && r->kind == REGEN_KIND_SCRIPT ? Description(r) + r->position : "";
}

const int32_t* ServerDispids(const RegenMethodRecord* r) {
  if (!r || r->kind != REGEN_KIND_SERVER) return nullptr;
  return reinterpret_cast<const int32_t*>(Description(r) + r->position);
}

RegenMethodRecord* NewRecord(int32_t kind, const char* description, int32_t extra) {
  if (!description) description = "";
  // Header, description and extra bytes share one block. The text "abcd" takes 5 bytes, so a
  // script's path starts at offset 5 and a server's table at offset 8.
  size_t text = std::strlen(description) + 1;
  // The DISPID table starts at a 4-byte boundary behind the text.
  size_t at = kind == REGEN_KIND_SERVER ? (text + 3) & ~size_t{3} : text;
  size_t size = sizeof(RegenMethodRecord) + at + static_cast<size_t>(extra < 0 ? 0 : extra);
  if (size > static_cast<size_t>(kMaxBlockSize)) return nullptr;
  auto* r = static_cast<RegenMethodRecord*>(MODLXNewEx(static_cast<int32_t>(size)));
  if (!r) return nullptr;
  // Zeroing lets FreeRecord run on a partly filled record: null arrays and a null handle are
  // skipped.
  std::memset(r, 0, size);
  r->kind = kind;
  std::memcpy(Description(r), description, text);
  if (kind != REGEN_KIND_LIBRARY) r->position = static_cast<int32_t>(at);
  return r;
}

void FreeRecord(RegenMethodRecord* r) {
  if (!r) return;
  // Has to come before the disposal, since the handle and its kind are read from the block itself.
  RegenMethodTableFreeModule(r);
  MODLXDisposeEx(r);
}

}  // namespace qv::engine::regen

using namespace qv::engine::regen;

MODLX_API void MODLX_CALL RegenMethodTableInit(TableRecord* table, const char* folder) {
  if (!table || !folder) return;
  // The value is put back at the end, so that result codes set while binding do not reach the
  // caller.
  int16_t saved = MODLXResult(0);
  // Folders are passed ending in a backslash; '/' is this platform's
  // separator, and a missing final separator is added.
  std::string dir = folder;
  for (char& c : dir)
    if (c == '\\') c = '/';
  if (!dir.empty() && dir.back() != '/') dir += '/';
  // Ids are handed out as files are bound, so scripts are numbered before libraries, whatever
  // their file names.
  for (const char* ext : kExtensions) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((dir + "*." + ext).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) continue;
    do BindFile(table, dir + data.cFileName);
    while (FindNextFileA(search, &data));
    FindClose(search);
  }
  MODLXSetResult(saved);
}

MODLX_API void MODLX_CALL RegenMethodTableFreeModule(RegenMethodRecord* r) {
  if (!r) return;
  SafeArrayDestroy(r->names);
  SafeArrayDestroy(r->flags);
  SafeArrayDestroy(r->ids);
  SafeArrayDestroy(r->defaults);
  // Clearing the pointers, and the handle below, makes a second call harmless. The record's own
  // memory stays allocated.
  r->names = r->flags = r->ids = r->defaults = nullptr;
  if (r->handle) {
    // The kind decides how the handle is released, so it must match what the binder stored: a
    // module, a COM reference or a script context.
    switch (r->kind) {
      case REGEN_KIND_LIBRARY:
        FreeLibrary(static_cast<HMODULE>(r->handle));
        break;
      case REGEN_KIND_SERVER:
        static_cast<IUnknown*>(r->handle)->Release();
        break;
      case REGEN_KIND_SCRIPT:
        ENABLEFreeContext(r->handle);
        break;
      default:
        break;
    }
  }
  r->handle = nullptr;
}
