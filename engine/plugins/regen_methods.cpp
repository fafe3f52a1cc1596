// The regen-method exports: the lookups of the registry and the forwarders
// that call a kind's entries.  Every forwarder tests the entry it is about
// to call and gives its neutral answer when the id is unknown, the kind has
// no such call or the library does not export the entry.
#include <cstring>
#include <string>

#include "modlx/table.h"
#include "ole/ole.h"
#include "plugins/regen.h"

namespace qv::engine::regen {
namespace {

// Empty until SetGraphicSeams is called; the code below tests each member before calling it.
GraphicSeams g_graphic;
void* g_default_entries[REGEN_SLOT_COUNT] = {};
// One buffer shared by every application and method, filled again by each successful
// RegenMethodGetEntryTable call.
void* g_entry_copy[REGEN_SLOT_COUNT] = {};
const ServerSeams& Server() { return GetServerSeams(); }

constexpr const char* kInternal = "Internal";

// Case folding of code page 1252 letters (ASCII and the accented ones).
unsigned char Fold1252(unsigned char c) {
  // The letter ranges lie 0x20 apart, so 'A' 0x41 becomes 0x61 and 0xC9 becomes 0xE9. 0xD7 is the
  // multiplication sign, not a letter, and must stay out.
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  // These four capitals sit outside the regular ranges: three lie 0x10 below their small letter,
  // and 0x9F pairs with 0xFF.
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

// The end test comes after the comparison, so a shorter string differs at its NUL and neither
// string is read past its end.
bool EqualIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (Fold1252(static_cast<unsigned char>(*a)) != Fold1252(static_cast<unsigned char>(*b))) return false;
    if (!*a) return true;
  }
}

// Method ids are 16 bits wide. The upper half of the argument is dropped, so 0x10001 names method
// 1 and 0x10000 counts as method 0.
uint16_t Id(int32_t method) { return static_cast<uint16_t>(method); }

// Common lookup of the forwarders: id to table entry to record. Null for id 0, for an application
// without a methods table and for an entry without a datum, such as one AppStop has cleared.
RegenMethodRecord* Record(AppRecord* app, int32_t method) {
  uint16_t id = Id(method);
  if (id == 0) return nullptr;
  TableRecord* t = MethodsTable(app);
  if (!t) return nullptr;
  return reinterpret_cast<RegenMethodRecord*>(TableEntryGetData(t, id));
}

// The entry of a library kind, null for other kinds or when not exported.
template <typename F>
F LibraryEntry(const RegenMethodRecord* r, int slot) {
  // The kind must be tested before entries is read: it shares its storage with position, which
  // server and script kinds use instead.
  if (!r || r->kind != REGEN_KIND_LIBRARY) return nullptr;
  return reinterpret_cast<F>(r->entries[slot]);
}

// A null graphic or an unset seam gives method 0, which Record refuses, so the forwarders by
// graphic then give their neutral answers.
uint16_t GraphicMethod(GraphicRecord* g) { return g && g_graphic.regen_id ? g_graphic.regen_id(g) : 0; }
uint32_t GraphicFlags(GraphicRecord* g) { return g && g_graphic.flags ? g_graphic.flags(g) : 0; }
bool InDrawing(GraphicRecord* g) { return g && g_graphic.in_drawing && g_graphic.in_drawing(g); }

// The entry of the graphic's own method.
template <typename F>
F GraphicEntry(AppRecord* app, GraphicRecord* g, int slot) {
  return LibraryEntry<F>(Record(app, GraphicMethod(g)), slot);
}

// Copies text truncated to size-1 and terminated; nothing for a null
// buffer or size 0.  Returns the copied length (the full length with a
// null buffer).
int32_t CopyOut(const char* text, char* buffer, int32_t size) {
  auto n = static_cast<int32_t>(std::strlen(text));
  if (!buffer) return n;
  if (size <= 0) return 0;
  // One place is kept for the NUL. "Internal" with size 5 copies "Inte" and returns 4; with size 1
  // only the NUL is written and 0 returned.
  int32_t k = n < size - 1 ? n : size - 1;
  std::memcpy(buffer, text, static_cast<size_t>(k));
  buffer[k] = 0;
  return k;
}

// --- the declared arrays of server kinds --------------------------------------

// The element count and lower bound of a one-dimensional vector of the type.
bool Vector(SAFEARRAY* a, VARTYPE want, LONG* lower, LONG* elements) {
  // Checks dimension and element type before any element is fetched, because SafeArrayGetElement
  // writes as many bytes as the array's own type needs into the caller's variable.
  if (!a || SafeArrayGetDim(a) != 1) return false;
  VARTYPE vt = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(a, &vt)) || vt != want) return false;
  // A vector may start at any lower bound: bounds 1 to 3 give 3 elements, and an upper bound below
  // the lower one gives none.
  LONG lo = 0, hi = -1;
  if (FAILED(SafeArrayGetLBound(a, 1, &lo)) || FAILED(SafeArrayGetUBound(a, 1, &hi))) return false;
  *lower = lo;
  *elements = hi >= lo ? hi - lo + 1 : 0;
  return true;
}

// The ids array alone sets how many properties a server kind declares here; a missing array or one
// of another type counts as 0.
LONG DeclaredCount(const RegenMethodRecord* r) {
  LONG lo = 0, n = 0;
  return Vector(r->ids, VT_I4, &lo, &n) ? n : 0;
}

// i counts from 0 and is shifted by the lower bound. The names and defaults arrays are read the
// same way with their own bounds, so equal positions belong to one property.
bool DeclaredId(const RegenMethodRecord* r, LONG i, int32_t* id) {
  LONG lo = 0, n = 0;
  if (!Vector(r->ids, VT_I4, &lo, &n) || i >= n) return false;
  LONG at = lo + i;
  return SUCCEEDED(SafeArrayGetElement(r->ids, &at, id));
}

bool DeclaredName(const RegenMethodRecord* r, LONG i, std::string* name) {
  LONG lo = 0, n = 0;
  if (!Vector(r->names, VT_BSTR, &lo, &n) || i >= n) return false;
  LONG at = lo + i;
  BSTR b = nullptr;
  // SafeArrayGetElement hands out a copy of the string, which this function owns and frees after
  // the conversion.
  if (FAILED(SafeArrayGetElement(r->names, &at, &b))) return false;
  *name = qv::ole::AnsiFromBstr(b);
  SysFreeString(b);
  return true;
}

// The position of a declared id, -1 when not declared.
LONG DeclaredPosition(const RegenMethodRecord* r, int32_t id) {
  // Turns a property id into the position shared by the three arrays. An element that cannot be
  // read is passed over, and the first match wins.
  LONG n = DeclaredCount(r);
  for (LONG i = 0; i < n; ++i) {
    int32_t v = 0;
    if (DeclaredId(r, i, &v) && v == id) return i;
  }
  return -1;
}

// The type of a server property is the type of its default value. VT_EMPTY also stands for a
// missing array, a position beyond its end or a failed read.
VARTYPE DeclaredType(const RegenMethodRecord* r, LONG i) {
  LONG lo = 0, n = 0;
  if (!Vector(r->defaults, VT_VARIANT, &lo, &n) || i >= n) return VT_EMPTY;
  LONG at = lo + i;
  VARIANT v;
  // The VARIANT has to be initialised before the fetch and cleared after it, since the fetched
  // copy may own a string or an object reference.
  VariantInit(&v);
  if (FAILED(SafeArrayGetElement(r->defaults, &at, &v))) return VT_EMPTY;
  VARTYPE vt = V_VT(&v);
  VariantClear(&v);
  return vt;
}

}  // namespace

// Copies the whole set, so members left null in the argument also replace those installed before.
void SetGraphicSeams(const GraphicSeams& seams) { g_graphic = seams; }
const GraphicSeams& GetGraphicSeams() { return g_graphic; }

void** DefaultEntryTable() { return g_default_entries; }

void SetDefaultPropertyEntries(void* const entries[REGEN_SLOT_COUNT]) {
  // Only the property slots are written, relying on their being consecutive. A null argument
  // clears them; other slots passed in are ignored.
  for (int slot = REGEN_SLOT_GETIDSOFNAMES; slot <= REGEN_SLOT_PROPERTYTYPE; ++slot)
    g_default_entries[slot] = entries ? entries[slot] : nullptr;
}

// Finds the table by walking all tables for one that the application owns and whose name ends in
// the suffix; the owner prefix itself is not compared. The first match is returned.
TableRecord* MethodsTable(AppRecord* app) {
  if (!app) return nullptr;
  size_t tail = std::strlen(kTableSuffix);
  uintptr_t it = 0;
  for (TableRecord* t = TableFirst(&it); t; t = TableNext(&it)) {
    if (TableGetOwner(t) != app) continue;
    char name[64];
    int32_t n = TableGetName(t, name, sizeof name);
    // The length must cover the suffix before the pointer is moved back by it. A length of 63
    // fills the buffer and is refused, since the end of such a name may be missing.
    if (n >= static_cast<int32_t>(tail) && n < static_cast<int32_t>(sizeof name) - 1 &&
        std::strcmp(name + n - tail, kTableSuffix) == 0)
      return t;
  }
  return nullptr;
}

RegenMethodRecord* RegenMethodGetRecord(AppRecord* app, int32_t method) { return Record(app, method); }

// The caller's buffer must have room for what the kind delivers, as no size is passed. For server
// kinds null ids only counts; a library receives the pointer as it is.
int32_t RegenMethodPropertyMap(AppRecord* app, int32_t method, GraphicRecord* graphic, int32_t* ids) {
  RegenMethodRecord* r = Record(app, method);
  if (!r) return 0;
  if (r->kind == REGEN_KIND_LIBRARY) {
    auto map = LibraryEntry<RegenPropertyMapProc>(r, REGEN_SLOT_PROPERTYMAP);
    return map ? map(graphic, ids) : 0;
  }
  if (r->kind != REGEN_KIND_SERVER) return 0;
  LONG n = DeclaredCount(r);
  int32_t written = 0;
  for (LONG i = 0; i < n; ++i) {
    int32_t v = 0;
    // An unreadable element leaves no gap: written advances only for ids delivered, so the result
    // can be smaller than the declared count.
    if (!DeclaredId(r, i, &v)) continue;
    if (ids) ids[written] = v;
    ++written;
  }
  return written;
}

// The handle is a module only for library kinds; other kinds keep a different object in the same
// field, hence the test before the cast.
HMODULE RegenMethodGetModule(AppRecord* app, int32_t method) {
  RegenMethodRecord* r = Record(app, method);
  return r && r->kind == REGEN_KIND_LIBRARY ? static_cast<HMODULE>(r->handle) : nullptr;
}

// The pointer returned stays valid, but its contents change with the next call for another library
// method, so callers must use or copy the entries before that.
void** RegenMethodGetEntryTable(AppRecord* app, int32_t method) {
  RegenMethodRecord* r = Record(app, method);
  if (!r || r->kind != REGEN_KIND_LIBRARY) return nullptr;
  std::memcpy(g_entry_copy, r->entries, sizeof g_entry_copy);
  return g_entry_copy;
}

// Returns whether the copy is accepted. Method 0 and a kind without a handler accept it; an
// unknown id and a script kind refuse it.
int32_t RegenMethodOnCopyGraphic(AppRecord* app, int32_t method, GraphicRecord* copy, GraphicRecord* source) {
  if (Id(method) == 0) return 1;
  RegenMethodRecord* r = Record(app, method);
  if (!r) return 0;
  switch (r->kind) {
    case REGEN_KIND_LIBRARY: {
      auto on_copy = LibraryEntry<RegenOnCopyGraphicProc>(r, REGEN_SLOT_ONCOPYGRAPHIC);
      // Any nonzero answer of the library is brought down to 1.
      return on_copy ? (on_copy(copy, source) != 0 ? 1 : 0) : 1;
    }
    case REGEN_KIND_SERVER:
      return Server().on_copy_graphic ? Server().on_copy_graphic(app, r, copy, source) : 1;
    default:
      return 0;
  }
}

void AppStart(AppRecord* app, TableRecord* table, const char* folder) {
  // The scan has to finish first, as it fills the table that the loop then walks.
  RegenMethodTableInit(table, folder);
  uintptr_t it = 0;
  // RegenMethodOpen finds the record through MethodsTable(app), not through this argument, so the
  // table must already belong to the application and carry the suffix, or no entry is called.
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) RegenMethodOpen(app, id);
}

void AppStop(AppRecord* app, TableRecord* table) {
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    auto* r = reinterpret_cast<RegenMethodRecord*>(TableEntryGetData(table, id));
    if (r) {
      // Close must run while the module is still loaded and the datum still set: it looks up the
      // record by id again, and FreeRecord then releases the module.
      RegenMethodClose(app, id);
      FreeRecord(r);
    }
    // Once cleared, the datum no longer points at the freed block, and Record answers null for the
    // id.
    TableEntrySetData(table, id, 0);
  }
}

}  // namespace qv::engine::regen

using namespace qv::engine::regen;

// --- lookups ------------------------------------------------------------------

MODLX_API int32_t MODLX_CALL RegenMethodCount(AppRecord* app) { return TableCount(MethodsTable(app)); }

// Returns 0 both for the exact name "Internal" and for an unknown name, so a caller cannot tell
// the two apart by the result.
MODLX_API int32_t MODLX_CALL RegenMethodFromName(AppRecord* app, const char* name) {
  if (!name || std::strcmp(name, kInternal) == 0) return 0;
  TableRecord* t = MethodsTable(app);
  if (!t) return 0;
  uintptr_t it = 0;
  return TableEntryGetIDFirst(t, &it, name);
}

MODLX_API int32_t MODLX_CALL RegenMethodFromDescription(AppRecord* app, const char* text) {
  if (!text || std::strcmp(text, kInternal) == 0) return 0;
  TableRecord* t = MethodsTable(app);
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it)) {
    auto* r = reinterpret_cast<RegenMethodRecord*>(TableEntryGetData(t, id));
    // The first entry in table order whose description matches, ignoring case, gives the id;
    // entries without a record are skipped.
    if (r && EqualIgnoringCase(Description(r), text)) return id;
  }
  return 0;
}

// The name comes from the table entry, not from the record, yet an entry without a record still
// gives 0. A null buffer returns the full length, so a caller can size its own.
MODLX_API int32_t MODLX_CALL RegenMethodName(AppRecord* app, int32_t method, char* buffer, int32_t size) {
  if (Id(method) == 0) return CopyOut(kInternal, buffer, size);
  TableRecord* t = MethodsTable(app);
  if (!Record(app, method)) return 0;
  char name[64];
  TableEntryGetName(t, Id(method), name, sizeof name);
  return CopyOut(name, buffer, size);
}

MODLX_API int32_t MODLX_CALL RegenMethodDescription(AppRecord* app, int32_t method, char* buffer, int32_t size) {
  if (Id(method) == 0) return CopyOut(kInternal, buffer, size);
  RegenMethodRecord* r = Record(app, method);
  return r ? CopyOut(Description(r), buffer, size) : 0;
}

MODLX_API int32_t MODLX_CALL RegenMethodGetDesc(AppRecord* app, int32_t method, char* buffer, int32_t size) {
  // Differs from RegenMethodDescription in two ways: the whole buffer is zeroed first, so it holds
  // an empty string when the method is unknown, and method 0 gives 0 rather than "Internal".
  if (buffer && size > 0) std::memset(buffer, 0, static_cast<size_t>(size));
  RegenMethodRecord* r = Record(app, method);
  return r ? CopyOut(Description(r), buffer, size) : 0;
}

// The first property id of the method is the result plus 1: base 100 with 3 properties means ids
// 101 to 103.
MODLX_API int32_t MODLX_CALL RegenMethodGetBaseID(AppRecord* app, int32_t method) {
  RegenMethodRecord* r = Record(app, method);
  return r ? r->base_id : 0;
}

MODLX_API int32_t MODLX_CALL RegenMethodPropertyCount(AppRecord* app, int32_t method, GraphicRecord*) {
  RegenMethodRecord* r = Record(app, method);
  // The graphic plays no part: the number is the one stored in the record, and the library is not
  // asked.
  return r ? r->count : 0;
}

MODLX_API int32_t MODLX_CALL RegenMethodGetType(AppRecord* app, int32_t method) {
  RegenMethodRecord* r = Record(app, method);
  // Method 0 has no record, so it gives 0xFFFF just like an unknown id.
  return r ? r->kind : 0xFFFF;
}

MODLX_API GraphicRecord* MODLX_CALL RegenMethodNewGraphic(AppRecord* app, int32_t method, int32_t kind,
                                                          GraphicRecord* template_graphic, intptr_t) {
  // Asks the seam for a graphic with vertices; the last argument of the export is not used.
  return g_graphic.new_graphic ? g_graphic.new_graphic(app, method, kind, template_graphic, 1) : nullptr;
}

// --- forwarders by method id ----------------------------------------------------

MODLX_API void MODLX_CALL RegenMethodOpen(AppRecord* app, int32_t method) {
  if (auto open = LibraryEntry<RegenOpenCloseProc>(Record(app, method), REGEN_SLOT_OPEN)) open();
}

MODLX_API void MODLX_CALL RegenMethodClose(AppRecord* app, int32_t method) {
  if (auto close = LibraryEntry<RegenOpenCloseProc>(Record(app, method), REGEN_SLOT_CLOSE)) close();
}

MODLX_API void MODLX_CALL RegenMethodRegen(AppRecord* app, int32_t method, GraphicRecord* graphic) {
  RegenMethodRecord* r = Record(app, method);
  if (!r) return;
  if (r->kind == REGEN_KIND_LIBRARY) {
    auto regen = LibraryEntry<RegenRegenProc>(r, REGEN_SLOT_REGEN);
    // A library is called only for a graphic that belongs to a drawing, whereas the server branch
    // passes the graphic on without that test.
    if (regen && InDrawing(graphic)) regen(graphic);
  } else if (r->kind == REGEN_KIND_SERVER) {
    if (Server().regen) Server().regen(app, r, graphic);
  }
  // Runs for every kind with a record, script kinds included, and after the kind's own regen. An
  // unknown method has already returned, so its graphics are not marked.
  if ((GraphicFlags(graphic) & kAlwaysVisibleFlag) && InDrawing(graphic) && g_graphic.mark_always_visible)
    g_graphic.mark_always_visible(graphic);
}

MODLX_API void MODLX_CALL RegenMethodUpdateDefaults(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                    DrawingRecord* drawing) {
  auto update = LibraryEntry<RegenUpdateDefaultsProc>(Record(app, method), REGEN_SLOT_UPDATEDEFAULTS);
  if (update) update(graphic, drawing);
}

MODLX_API int32_t MODLX_CALL RegenMethodSetDefaults(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                    DrawingRecord* drawing) {
  // Method 0 succeeds with nothing to do, an unknown id fails, and a known kind without the entry
  // succeeds too, which covers server and script kinds.
  if (Id(method) == 0) return 1;
  RegenMethodRecord* r = Record(app, method);
  if (!r) return 0;
  auto set = LibraryEntry<RegenSetDefaultsProc>(r, REGEN_SLOT_SETDEFAULTS);
  return set ? set(graphic, drawing) : 1;
}

// Returns how many names were resolved. A library gets the whole request; for a server kind each
// name is searched among the declared ones, ignoring case.
MODLX_API int32_t MODLX_CALL RegenMethodGetIDsOfNames(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                      char** names, int32_t count, uint32_t locale, int32_t* ids) {
  RegenMethodRecord* r = Record(app, method);
  if (!r) return 0;
  if (r->kind == REGEN_KIND_LIBRARY) {
    auto get = LibraryEntry<RegenGetIDsOfNamesProc>(r, REGEN_SLOT_GETIDSOFNAMES);
    return get ? get(graphic, names, count, locale, ids) : 0;
  }
  if (r->kind != REGEN_KIND_SERVER || !names || !ids) return 0;
  LONG declared = DeclaredCount(r);
  int32_t found = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Set before the null test, so a null or unknown name leaves -1 while the others are still
    // resolved: two names with one match give 1.
    ids[i] = -1;
    if (!names[i]) continue;
    for (LONG k = 0; k < declared; ++k) {
      std::string name;
      int32_t id = 0;
      // The id is read from the position where the name matched. If that read fails, the search
      // goes on with the next declared name.
      if (DeclaredName(r, k, &name) && EqualIgnoringCase(name.c_str(), names[i]) && DeclaredId(r, k, &id)) {
        ids[i] = id;
        ++found;
        break;
      }
    }
  }
  return found;
}

MODLX_API int32_t MODLX_CALL RegenMethodGetPropertyName(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                        int32_t id, char* buffer, int32_t size) {
  RegenMethodRecord* r = Record(app, method);
  if (!r) return 0;
  if (r->kind == REGEN_KIND_LIBRARY) {
    auto name = LibraryEntry<RegenPropertyNameProc>(r, REGEN_SLOT_PROPERTYNAME);
    return name ? name(graphic, id, buffer, size) : 0;
  }
  if (r->kind != REGEN_KIND_SERVER) return 0;
  // Server names are found by way of the id's position, so an id that was not declared gives 0 and
  // leaves the buffer alone.
  LONG at = DeclaredPosition(r, id);
  std::string name;
  if (at < 0 || !DeclaredName(r, at, &name)) return 0;
  return CopyOut(name.c_str(), buffer, size);
}

MODLX_API VARTYPE MODLX_CALL RegenMethodGetPropertyType(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                        int32_t id, int32_t alternative) {
  RegenMethodRecord* r = Record(app, method);
  if (!r) return VT_EMPTY;
  if (r->kind == REGEN_KIND_LIBRARY) {
    auto type = LibraryEntry<RegenPropertyTypeProc>(r, REGEN_SLOT_PROPERTYTYPE);
    return type ? type(graphic, id, alternative) : VARTYPE{VT_EMPTY};
  }
  if (r->kind != REGEN_KIND_SERVER) return VT_EMPTY;
  // The alternative argument has no effect for a server kind, as a declared default carries a
  // single type.
  LONG at = DeclaredPosition(r, id);
  return at < 0 ? VARTYPE{VT_EMPTY} : DeclaredType(r, at);
}

// as_text, wanted and value go through unchanged, so their meaning is up to the library or server.
// A 0 also covers an unknown method, a script kind and a missing entry.
MODLX_API int32_t MODLX_CALL RegenMethodGetPropertyEx(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                      int32_t id, int32_t as_text, VARTYPE wanted, void* value) {
  RegenMethodRecord* r = Record(app, method);
  if (!r) return 0;
  if (r->kind == REGEN_KIND_LIBRARY) {
    auto get = LibraryEntry<RegenGetPropertyProc>(r, REGEN_SLOT_GETPROPERTY);
    return get ? get(graphic, id, as_text, wanted, value) : 0;
  }
  if (r->kind == REGEN_KIND_SERVER && Server().get_property)
    return Server().get_property(app, r, graphic, id, as_text, wanted, value);
  return 0;
}

MODLX_API int32_t MODLX_CALL RegenMethodSetProperty(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                    int32_t id, VARTYPE type, void* value) {
  RegenMethodRecord* r = Record(app, method);
  if (!r) return 0;
  if (r->kind == REGEN_KIND_LIBRARY) {
    auto set = LibraryEntry<RegenSetPropertyProc>(r, REGEN_SLOT_SETPROPERTY);
    return set ? set(graphic, id, type, value) : 0;
  }
  // Without an installed server seam the value is refused with 0, the same answer as for a script
  // kind.
  if (r->kind == REGEN_KIND_SERVER && Server().set_property)
    return Server().set_property(app, r, graphic, id, type, value);
  return 0;
}

MODLX_API void* MODLX_CALL RegenMethodGetPropPage(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                  void* sheet) {
  auto page = LibraryEntry<RegenGetPropPageProc>(Record(app, method), REGEN_SLOT_GETPROPPAGE);
  return page ? page(graphic, sheet) : nullptr;
}

MODLX_API intptr_t MODLX_CALL RegenMethodGetMetrics(AppRecord* app, int32_t method, intptr_t a, intptr_t b) {
  auto metrics = LibraryEntry<RegenGetMetricsProc>(Record(app, method), REGEN_SLOT_GETMETRICS);
  return metrics ? metrics(a, b) : 0;
}

MODLX_API double MODLX_CALL RegenMethodGetDistance(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                   VertexRecord* point, Matrix* matrix, VertexRecord* nearest,
                                                   GraphicRecord* result, GraphicRecord** hit, double aperture,
                                                   uint32_t flags, int32_t square_root) {
  auto distance = LibraryEntry<RegenGetDistanceProc>(Record(app, method), REGEN_SLOT_GETDISTANCE);
  // The neutral answer is -1.0 rather than 0, since 0 would read as a point lying on the graphic.
  return distance ? distance(graphic, point, matrix, nearest, result, hit, aperture, flags, square_root) : -1.0;
}

// Looks nothing up: method 0 gives 1 and every other id gives 0, known or not.
MODLX_API int32_t MODLX_CALL RegenMethodEditProperties(AppRecord*, int32_t method, GraphicRecord*) {
  return Id(method) == 0 ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL RegenMethodOnNewGraphic(AppRecord* app, int32_t method, GraphicRecord* graphic) {
  if (Id(method) == 0) return 1;
  RegenMethodRecord* r = Record(app, method);
  if (!r) return 0;
  switch (r->kind) {
    case REGEN_KIND_LIBRARY: {
      auto on_new = LibraryEntry<RegenOnNewGraphicProc>(r, REGEN_SLOT_ONNEWGRAPHIC);
      // Tells the library whether the graphic arises from a copy, read from the graphic's flag
      // word at the time of the call.
      int32_t copy = (GraphicFlags(graphic) & kCopyingFlag) ? 1 : 0;
      // A library without the entry accepts the graphic; with it, a result of 0 refuses.
      return on_new ? (on_new(graphic, copy) != 0 ? 1 : 0) : 1;
    }
    case REGEN_KIND_SERVER:
      return Server().on_new_graphic ? Server().on_new_graphic(app, r, graphic) : 1;
    default:
      return 0;  // graphics of script kinds are refused
  }
}

// --- forwarders by the graphic's own method -------------------------------------

MODLX_API intptr_t MODLX_CALL RegenMethodGetNODEEDData(AppRecord* app, GraphicRecord* graphic, intptr_t a,
                                                       intptr_t b, intptr_t c) {
  // The method id comes from the graphic through the seam, so callers pass only the application
  // whose table is to be searched.
  auto get = GraphicEntry<RegenGetNODEEDDataProc>(app, graphic, REGEN_SLOT_GETNODEEDDATA);
  return get ? get(graphic, a, b, c) : 0;
}

MODLX_API intptr_t MODLX_CALL RegenMethodSetNODEEDVertex(AppRecord* app, GraphicRecord* graphic, intptr_t a,
                                                         intptr_t b) {
  auto set = GraphicEntry<RegenSetNODEEDVertexProc>(app, graphic, REGEN_SLOT_SETNODEEDVERTEX);
  return set ? set(graphic, a, b) : 0;
}

MODLX_API int32_t MODLX_CALL RegenMethodGetNODEEDWorkPlaneMatrix(AppRecord* app, GraphicRecord* graphic,
                                                                 Matrix* matrix) {
  auto get = GraphicEntry<RegenGetNODEEDWorkPlaneMatrixProc>(app, graphic, REGEN_SLOT_GETNODEEDWORKPLANEMATRIX);
  return get ? get(graphic, matrix) : 0;
}

MODLX_API int32_t MODLX_CALL RegenMethodCanNODEED(AppRecord* app, GraphicRecord* graphic) {
  auto can = GraphicEntry<RegenCanNODEEDProc>(app, graphic, REGEN_SLOT_CANNODEED);
  return can ? can(graphic) : 0;
}

MODLX_API intptr_t MODLX_CALL RegenMethodRequest(AppRecord* app, GraphicRecord* graphic, int32_t code,
                                                 intptr_t data) {
  auto request = GraphicEntry<RegenRequestProc>(app, graphic, REGEN_SLOT_REQUEST);
  // Here -1 marks a request that nobody handled, which leaves 0 free as a real answer of the
  // entry.
  return request ? request(graphic, code, data) : -1;
}

// --- graphics -------------------------------------------------------------------

MODLX_API int32_t MODLX_CALL GraphicRegenLock(GraphicRecord* graphic) {
  int32_t* count = graphic && g_graphic.lock_count ? g_graphic.lock_count(graphic) : nullptr;
  if (!count) return 0;
  int32_t was = *count;
  // The count stops at INT32_MAX, as going further would overflow a signed integer.
  if (*count < INT32_MAX) ++*count;
  return was;
}

// A value of 0 or more sets the count outright, so passing back the result of the lock also undoes
// locks nested in between. A negative value takes off one lock.
MODLX_API void MODLX_CALL GraphicRegenUnlock(GraphicRecord* graphic, int32_t value) {
  int32_t* count = graphic && g_graphic.lock_count ? g_graphic.lock_count(graphic) : nullptr;
  if (!count) return;
  if (value < 0) {
    // An unlock without a matching lock leaves the count at 0 instead of driving it negative.
    if (*count > 0) --*count;
  } else {
    *count = value;
  }
}
