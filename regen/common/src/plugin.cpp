// The plug-in side shared by every regen library: start-up, the RegenInit
// vectors, the kind lookup, the own-id test and the default-table calls.
#include "regen/plugin.h"

#include <cstring>

#include "mfc/app.h"
#include "ole/ole.h"
#include "propsheet/propsheet.h"
#include "win/resource.h"

namespace qv::regen {
namespace {

// Answers the engine's property calls from a kind's table and passes what the table does not know
// to the engine's default table. StartOnce records that default table and, inside an MFC
// application, sets up the property pages. An incoming id or name is tested against the kind's
// method and base, usually found by LookUpKind; a hit is answered from its row, and a miss goes to
// one of the Default calls. Those enter themselves in g_active, so a delegation that comes back
// for the same graphic, key and slot ends instead of recursing. The state is plain global data
// without locks, so it relies on calls from one thread.
void** g_default = nullptr;
bool g_started = false;
bool g_with_app = false;

constexpr int32_t kDescriptionBuffer = 256;

// Kinds looked up in an application: the ids stay as they are while the
// application's methods are open (between its Open and Close calls).
struct CachedKind {
  // Compared by address, not by text, so the string must outlive the entry. Callers that pass the
  // same constant share one entry.
  const char* kind;
  AppRecord* app;
  KindIds ids;
};
// When the cache is full, further kinds are still resolved, but afresh on every call.
constexpr int kCacheSize = 32;
CachedKind g_cache[kCacheSize];
int g_cached = 0;

// The calls being delegated now (a short stack: delegations nest only when
// the engine comes back into a kind).
struct Delegation {
  GraphicRecord* graphic;
  // The property id, or for a name lookup the address of the first name.
  intptr_t key;
  int slot;
};
constexpr int kMaxNesting = 16;
Delegation g_active[kMaxNesting];
int g_depth = 0;

// Marks a delegation for its lifetime; `reentered` when the same call is
// already on its way (or the nesting is too deep).
class DelegationGuard {
 public:
  DelegationGuard(GraphicRecord* g, intptr_t key, int slot) {
    for (int i = 0; i < g_depth; ++i)
      if (g_active[i].graphic == g && g_active[i].key == key && g_active[i].slot == slot) reentered = true;
    // A full stack is treated like a repeated call, which keeps the write below inside g_active.
    if (g_depth >= kMaxNesting) reentered = true;
    if (!reentered) g_active[g_depth++] = {g, key, slot};
  }
  ~DelegationGuard() {
    // Only a guard that pushed an entry takes one off. Guards must therefore end in the reverse
    // order of their creation, as local variables do.
    if (!reentered) --g_depth;
  }
  DelegationGuard(const DelegationGuard&) = delete;
  DelegationGuard& operator=(const DelegationGuard&) = delete;
  bool reentered = false;
};

template <typename F>
F Slot(int slot) {
  // Before StartOnce has run, the table is asked for on the spot. The type F must match the
  // function in the slot, since the cast checks nothing.
  void** table = g_default ? g_default : GraphicGetVtbl(nullptr);
  return table ? reinterpret_cast<F>(table[slot]) : nullptr;
}

// Folds only A to Z, so comparisons do not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (Lower(*a) != Lower(*b)) return false;
    // Both characters are equal here, so a zero means that both strings end together. A mere
    // prefix has already failed in the line above.
    if (!*a) return true;
  }
}

SAFEARRAY* BstrVector(int32_t count) { return SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(count)); }

bool Put(SAFEARRAY* a, LONG index, const char* text) {
  BSTR b = qv::ole::AnsiBstr(text);
  if (!b) return false;
  bool ok = SUCCEEDED(SafeArrayPutElement(a, &index, b));
  // SafeArrayPutElement stores its own copy of a BSTR, so this one is freed whether or not the
  // call succeeded.
  SysFreeString(b);
  return ok;
}

}  // namespace

void StartOnce(AFX_EXTENSION_MODULE& module) {
  if (g_started) return;
  g_default = GraphicGetVtbl(nullptr);
  if (AfxGetApp()) {
    g_with_app = true;
    PropPageInit();
    // The object enters itself in MFC's library chain, which is why the pointer is not kept. The
    // chain lets resource searches reach this module.
    new CDynLinkLibrary(module);
  }
  g_started = true;
}

bool Started() { return g_started; }
bool StartedWithApplication() { return g_with_app; }
void** DefaultTable() { return g_default ? g_default : GraphicGetVtbl(nullptr); }

int32_t MakeInitArrays(const RegenKindName* kinds, int32_t count, HMODULE strings, SAFEARRAY** names,
                       SAFEARRAY** descriptions) {
  if (!names || !descriptions) return 0;
  *names = *descriptions = nullptr;
  SAFEARRAY* n = BstrVector(count);
  SAFEARRAY* d = BstrVector(count);
  // The arrays are handed out together or not at all: after any failure both are destroyed, the
  // outputs stay null and the result is 0.
  bool ok = n && d;
  for (int32_t i = 0; ok && i < count; ++i) {
    char text[kDescriptionBuffer] = "";
    // The buffer holds 255 characters and the terminator; a longer description is cut.
    LoadString(strings, kinds[i].description_id, text, sizeof text);
    ok = Put(n, i, kinds[i].name) && Put(d, i, text);
  }
  if (!ok) {
    SafeArrayDestroy(n);
    SafeArrayDestroy(d);
    return 0;
  }
  *names = n;
  *descriptions = d;
  return count;
}

// Yields the default KindIds when there is no current application or no name. The result holds for
// the current application only, because ids can differ between applications.
KindIds LookUpKind(const char* kind) {
  KindIds ids;
  AppRecord* app = AppGetCurrentApp();
  if (!app || !kind) return ids;
  for (int i = 0; i < g_cached; ++i)
    if (g_cache[i].kind == kind && g_cache[i].app == app) return g_cache[i].ids;
  ids.method = RegenMethodFromName(app, kind);
  if (ids.method) ids.base = RegenMethodGetBaseID(app, ids.method);
  // Only kinds that are bound are kept: a lookup made while the scan binds
  // them must not stick.
  if (ids.method && g_cached < kCacheSize) g_cache[g_cached++] = {kind, app, ids};
  return ids;
}

// Drops every entry by resetting the count. This is needed once ids may change, because an entry
// is matched by the application's address and would otherwise go on answering with old ids.
void ForgetKinds() { g_cached = 0; }

const RegenPropertyRow* KindTable::Row(int32_t number) const {
  // Searches by number rather than by index, so the rows may stand in any order.
  for (int32_t i = 0; i < count; ++i)
    if (rows[i].number == number) return &rows[i];
  return nullptr;
}

// Besides the id range, the graphic itself must carry the kind's method. `number` is written only
// on success and may be null.
bool OwnId(const KindTable& kind, GraphicRecord* graphic, int32_t id, int32_t* number) {
  if (!graphic) return false;
  KindIds ids = LookUpKind(kind.kind);
  if (ids.method == 0 || GraphicGetRegenMethod(graphic) != ids.method) return false;
  // The subtraction is done in 64 bits so that an extreme id cannot overflow. With a base of 1000
  // and five properties, 1001 to 1005 pass, while 1000 and 1006 are refused.
  int64_t n = static_cast<int64_t>(id) - ids.base;
  if (n < 1 || n > kind.count || !kind.Row(static_cast<int32_t>(n))) return false;
  if (number) *number = static_cast<int32_t>(n);
  return true;
}

int32_t DefaultGetIDsOfNames(GraphicRecord* graphic, char** names, int32_t count, uint32_t locale, int32_t* ids) {
  auto f = Slot<RegenGetIDsOfNamesProc>(REGEN_SLOT_GETIDSOFNAMES);
  // In a lookup of several names only the first one identifies the call. KindGetIDsOfNames passes
  // one name at a time, so there each name has its own key.
  DelegationGuard guard(graphic, reinterpret_cast<intptr_t>(names ? names[0] : nullptr), REGEN_SLOT_GETIDSOFNAMES);
  if (!f || guard.reentered) return 0;
  return f(graphic, names, count, locale, ids);
}

int32_t DefaultGetProperty(GraphicRecord* graphic, int32_t id, int32_t as_text, VARTYPE wanted, void* value) {
  auto f = Slot<RegenGetPropertyProc>(REGEN_SLOT_GETPROPERTY);
  DelegationGuard guard(graphic, id, REGEN_SLOT_GETPROPERTY);
  if (!f || guard.reentered) return 0;
  return f(graphic, id, as_text, wanted, value);
}

int32_t DefaultSetProperty(GraphicRecord* graphic, int32_t id, VARTYPE type, void* value) {
  auto f = Slot<RegenSetPropertyProc>(REGEN_SLOT_SETPROPERTY);
  DelegationGuard guard(graphic, id, REGEN_SLOT_SETPROPERTY);
  if (!f || guard.reentered) return 0;
  return f(graphic, id, type, value);
}

int32_t DefaultPropertyName(GraphicRecord* graphic, int32_t id, char* buffer, int32_t size) {
  auto f = Slot<RegenPropertyNameProc>(REGEN_SLOT_PROPERTYNAME);
  DelegationGuard guard(graphic, id, REGEN_SLOT_PROPERTYNAME);
  if (!f || guard.reentered) return 0;
  return f(graphic, id, buffer, size);
}

VARTYPE DefaultPropertyType(GraphicRecord* graphic, int32_t id, int32_t extra) {
  auto f = Slot<RegenPropertyTypeProc>(REGEN_SLOT_PROPERTYTYPE);
  DelegationGuard guard(graphic, id, REGEN_SLOT_PROPERTYTYPE);
  if (!f || guard.reentered) return VT_EMPTY;
  return f(graphic, id, extra);
}

int32_t KindGetIDsOfNames(const KindTable& kind, GraphicRecord* graphic, char** names, int32_t count,
                          uint32_t locale, int32_t* ids) {
  if (count <= 0) return 1;
  if (!names || !ids) return 0;
  // All outputs start as -1. If a later name fails, the ids already found stay in the array
  // although the result is 0.
  for (int32_t i = 0; i < count; ++i) ids[i] = -1;
  KindIds own = LookUpKind(kind.kind);
  // A graphic of this kind needs the detour below, because a default lookup on it could lead back
  // into this function.
  bool of_this_kind = graphic && own.method != 0 && GraphicGetRegenMethod(graphic) == own.method;
  for (int32_t i = 0; i < count; ++i) {
    const char* name = names[i];
    if (!name) return 0;
    const RegenPropertyRow* row = nullptr;
    for (int32_t r = 0; r < kind.count && !row; ++r)
      if (EqualNoCase(kind.rows[r].name, name)) row = &kind.rows[r];
    if (row) {
      // Without a registered kind there is no id block to name.
      if (own.method == 0) return 0;
      ids[i] = own.base + row->number;
      continue;
    }
    int32_t found = 0;
    if (of_this_kind) {
      // A text graphic answers from the engine's built-in names and does not
      // come back into this kind.
      GraphicRecord* text = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_TEXT, nullptr, 1);
      if (text) {
        found = DefaultGetIDsOfNames(text, &names[i], 1, locale, &ids[i]);
        GraphicDispose(&text);
      }
    } else {
      found = DefaultGetIDsOfNames(graphic, &names[i], 1, locale, &ids[i]);
    }
    if (!found) return 0;
  }
  return 1;
}

int32_t KindPropertyName(const KindTable& kind, GraphicRecord* graphic, int32_t id, char* buffer, int32_t size) {
  int32_t number = 0;
  const bool own = OwnId(kind, graphic, id, &number);
  return OwnPropertyName(kind, own, number, graphic, id, buffer, size);
}

VARTYPE KindPropertyType(const KindTable& kind, GraphicRecord* graphic, int32_t id, int32_t extra) {
  int32_t number = 0;
  const bool own = OwnId(kind, graphic, id, &number);
  return OwnPropertyType(kind, own, number, graphic, id, extra);
}

// Tests the id alone, without a graphic, and so suits callers that have already settled the kind.
// A base of 0 counts as not registered.
bool IdInBlock(KindIds ids, int32_t count, int32_t id, int32_t* number) {
  if (ids.method == 0 || ids.base == 0) return false;
  const int64_t n = static_cast<int64_t>(id) - ids.base;
  if (n < 1 || n > count) return false;
  if (number) *number = static_cast<int32_t>(n);
  return true;
}

bool GraphicOfKind(GraphicRecord* graphic, DrawingRecord* drawing, const char* kind_name) {
  if (!graphic || !drawing) return false;
  // The method is looked up in the drawing's own application, not in the current one that
  // LookUpKind uses.
  const int32_t id = RegenMethodFromName(DrawingGetApp(drawing), kind_name);
  return id != 0 && GraphicGetRegenMethod(graphic) == id;
}

// Resolves names[0] only; the other outputs stay -1 even on success. Unlike KindGetIDsOfNames, it
// returns 0 for an empty request.
int32_t FirstNameGetIDsOfNames(const KindTable& kind, KindIds own, GraphicRecord* graphic, char** names,
                               int32_t count, uint32_t locale, int32_t* ids) {
  if (count <= 0 || !names || !ids) return 0;
  for (int32_t i = 0; i < count; ++i) ids[i] = -1;
  const char* name = names[0];
  if (!name) return 0;
  for (int32_t r = 0; r < kind.count; ++r) {
    if (!EqualNoCase(kind.rows[r].name, name)) continue;
    if (own.method == 0) return 0;  // no id block to name
    ids[0] = own.base + kind.rows[r].number;
    return 1;
  }
  const int32_t method = graphic ? GraphicGetRegenMethod(graphic) : 0;
  const bool of_this_kind = graphic && own.method != 0 && method == own.method;
  // With method 0 the graphic does not count as this kind during the default lookup, so the call
  // is not routed back here. The saved method is restored afterwards whether or not the name was
  // found.
  if (of_this_kind) GraphicSetRegenMethod(graphic, 0);
  const int32_t found = DefaultGetIDsOfNames(graphic, names, 1, locale, ids);
  if (of_this_kind) GraphicSetRegenMethod(graphic, method);
  return found ? 1 : 0;
}

int32_t KindPropertyMap(const KindTable& kind, int32_t* ids) {
  if (!ids) return 0;
  // Writes bare property numbers, without the base. The caller must provide room for kind.count
  // entries.
  for (int32_t r = 0; r < kind.count; ++r) ids[r] = kind.rows[r].number;
  return kind.count;
}

int32_t OwnPropertyName(const KindTable& kind, bool own, int32_t number, GraphicRecord* graphic, int32_t id,
                        char* buffer, int32_t size) {
  if (!buffer || size < 1) return 0;
  buffer[0] = 0;
  const RegenPropertyRow* row = own ? kind.Row(number) : nullptr;
  if (!row) return DefaultPropertyName(graphic, id, buffer, size);
  size_t n = std::strlen(row->name);
  // The name is cut to leave room for the terminator: with a size of 5, "$SPLINESEGS" becomes
  // "$SPL" and the result is 4.
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(buffer, row->name, n);
  buffer[n] = 0;
  return static_cast<int32_t>(n);
}

VARTYPE OwnPropertyType(const KindTable& kind, bool own, int32_t number, GraphicRecord* graphic, int32_t id,
                        int32_t extra) {
  // An id that is not the kind's own, or has no row, goes to the engine with the original id, not
  // the number.
  const RegenPropertyRow* row = own ? kind.Row(number) : nullptr;
  if (!row) return DefaultPropertyType(graphic, id, extra);
  return static_cast<VARTYPE>(row->type);
}

void* KindPropPage(GraphicRecord* graphic, const char* kind_name, KindPageProc page, void* sheet) {
  // The graphic is given the kind's method before the page opens. If the application or the kind
  // is not found, it keeps the method it has.
  if (AppRecord* app = DrawingGetApp(GraphicGetDrawing(graphic)))
    if (int32_t id = RegenMethodFromName(app, kind_name)) GraphicSetRegenMethod(graphic, id);
  return page ? page(graphic, sheet) : nullptr;
}

int16_t AuxiliaryLineStyle(DrawingRecord* drawing) {
  TableRecord* styles = drawing ? LineStyleGetHandle(drawing) : nullptr;
  // The style is looked up by name first, so one made by an earlier call is reused. Without a
  // drawing or its style table the result is 0.
  if (!styles) return 0;
  const int16_t id = LineStyleGetID(styles, "$AUXILIARY");
  if (id > 0) return id;
  const double dashes[2] = {0.05, -0.05};
  return LineStyleNew(styles, "$AUXILIARY", 0, 0, 2, dashes);
}

}  // namespace qv::regen
