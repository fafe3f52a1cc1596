// Keyed tables: creation, the global chain, entries, names and data.
//
// A fixed-size table keeps its entries in a slot array (id = base id +
// slot); a list table keeps them in a ring in ascending id order, with an
// id index and a sorted name index when asked for.  In a table without
// unique names the stored name carries the entry's id as 4 upper-case hex
// digits, which every name comparison and every returned name leaves out.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/heap_internal.h"
#include "core/host_interface.h"
#include "core/ring_walk.h"
#include "core/table_internal.h"
#include "modlx/wrapper.h"

namespace qv::engine::table {
namespace {

TableRecord* g_chain = nullptr;
uint64_t g_serial = 0;
// The table a chain iterator was last left on (its serial is the
// iterator's value), so that the walk goes on from there; cleared when
// that table is disposed.
TableRecord* g_chain_cursor = nullptr;
OwnerHooks g_owner_hooks;
int32_t (*g_global_notify)() = nullptr;

constexpr uint16_t kNoId = 0;
constexpr uint32_t kLastId = 0xFFFE;  // 0xFFFF is never an id
constexpr int32_t kDefaultSlots = 32;
// More slots than ids would be of no use.
constexpr int32_t kMaxSlots = 0x10000;

bool Fixed(const TableRecord* t) { return t->max_name > 0; }

unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

const char* Text(const char* s) { return s ? s : ""; }

// Names of up to this length can be stored in a list table.
constexpr size_t kMaxListName = static_cast<size_t>(kMaxBlockSize) - 8;

}  // namespace

namespace {

// The chain's name index: the tables of each name (compared without case),
// oldest first, so that a look-up by name takes the newest at once instead
// of comparing the name of every table in the process.
struct FoldedHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ Fold(c)) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};
struct FoldedEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    return CompareNames(a.data(), a.size(), b.data(), b.size(), false) == 0;
  }
};
using ChainIndex = std::unordered_map<std::string, std::vector<TableRecord*>, FoldedHash, FoldedEqual>;

uint64_t g_chain_generation = 1;

ChainIndex& Index() {
  static ChainIndex* index = new ChainIndex;  // outlives every table, also at exit
  return *index;
}

void IndexAdd(TableRecord* t) {
  ++g_chain_generation;
  auto it = Index().find(std::string_view(t->name));
  if (it == Index().end()) it = Index().emplace(std::string(t->name), std::vector<TableRecord*>{}).first;
  std::vector<TableRecord*>& same = it->second;
  auto at = std::upper_bound(same.begin(), same.end(), t,
                             [](const TableRecord* a, const TableRecord* b) { return a->serial < b->serial; });
  same.insert(at, t);
}

void IndexRemove(TableRecord* t) {
  ++g_chain_generation;
  auto it = Index().find(std::string_view(t->name));
  if (it == Index().end()) return;
  std::vector<TableRecord*>& same = it->second;
  same.erase(std::remove(same.begin(), same.end(), t), same.end());
  if (same.empty()) Index().erase(it);
}

}  // namespace

int CompareNames(const char* a, size_t a_len, const char* b, size_t b_len, bool case_sensitive) {
  size_t n = a_len < b_len ? a_len : b_len;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (!case_sensitive) {
      x = Fold(x);
      y = Fold(y);
    }
    if (x != y) return x < y ? -1 : 1;
  }
  return a_len < b_len ? -1 : (a_len > b_len ? 1 : 0);
}

const char* StoredName(const TableRecord* t, const EntryHead* e) {
  if (Fixed(t)) return reinterpret_cast<const char*>(e + 1);
  return Text(reinterpret_cast<const TableEntryRecord*>(e)->name);
}

size_t BareLength(const TableRecord* t, const char* stored) {
  size_t n = std::strlen(stored);
  return !t->unique && n >= 4 ? n - 4 : n;
}

void SetOwnerHooks(const OwnerHooks& hooks) { g_owner_hooks = hooks; }
const OwnerHooks& GetOwnerHooks() { return g_owner_hooks; }
void SetGlobalNotifyHook(GlobalNotifyHook is_on) { g_global_notify = is_on; }
GlobalNotifyHook GetGlobalNotifyHook() { return g_global_notify; }

uint64_t ChainGeneration() { return g_chain_generation; }

void ProcessAttach() {
  Index().clear();
  ++g_chain_generation;
  g_chain = nullptr;
  g_serial = 0;
  g_chain_cursor = nullptr;
}

namespace {

// ------------------------------------------------------------ finding

int32_t SlotOf(const TableRecord* t, uint16_t id) { return static_cast<int32_t>(id) - t->slots.base; }

EntryHead* FindById(TableRecord* t, uint16_t id) {
  if (id == kNoId || id > t->highest) return nullptr;
  if (Fixed(t)) {
    int32_t i = SlotOf(t, id);
    if (i < 0 || i >= t->slots.capacity) return nullptr;
    EntryHead* e = SlotAt(t->slots, i);
    return e->uses > 0 ? e : nullptr;
  }
  if (t->id_index) return reinterpret_cast<EntryHead*>(IdIndexFind(t->id_index, id));
  TableEntryRecord* n = t->hint && t->hint->head.id <= id ? t->hint : t->ring;
  if (!n) return nullptr;
  for (;;) {
    if (n->head.id == id) return &n->head;
    if (n->head.id > id) return nullptr;
    n = n->next;
    if (n == t->ring) return nullptr;
  }
}

// The entry with the lowest id at or above `id`.
EntryHead* FindAtOrAfter(TableRecord* t, uint32_t id) {
  if (id == 0) id = 1;
  if (t->count == 0 || id > t->highest) return nullptr;
  if (Fixed(t)) {
    int32_t from = static_cast<int32_t>(id) - t->slots.base;
    if (from < 0) from = 0;
    for (int32_t i = from; i < t->slots.capacity; ++i) {
      EntryHead* e = SlotAt(t->slots, i);
      if (e->uses > 0) return e;
    }
    return nullptr;
  }
  if (t->id_index) {
    if (TableEntryRecord* hit = IdIndexFind(t->id_index, static_cast<uint16_t>(id))) {
      t->hint = hit;
      return &hit->head;
    }
  }
  TableEntryRecord* n = t->hint && t->hint->head.id <= id ? t->hint : t->ring;
  for (;;) {
    if (n->head.id >= id) {
      t->hint = n;
      return &n->head;
    }
    n = n->next;
    if (n == t->ring) return nullptr;
  }
}

EntryHead* NextAfter(TableRecord* t, EntryHead* e) {
  if (Fixed(t)) {
    int32_t from = SlotOf(t, e->id) + 1;
    for (int32_t i = from; i < t->slots.capacity; ++i) {
      EntryHead* n = SlotAt(t->slots, i);
      if (n->uses > 0) return n;
    }
    return nullptr;
  }
  TableEntryRecord* n = reinterpret_cast<TableEntryRecord*>(e)->next;
  return n == t->ring ? nullptr : &n->head;
}

EntryHead* FirstEntry(TableRecord* t) { return FindAtOrAfter(t, 1); }

}  // namespace

EntryHead* FirstEntryOf(TableRecord* t) { return FirstEntry(t); }
EntryHead* NextEntryOf(TableRecord* t, EntryHead* e) { return NextAfter(t, e); }

namespace {

EntryHead* FindByName(TableRecord* t, const char* name, size_t len) {
  if (t->name_index) return reinterpret_cast<EntryHead*>(NameIndexFirst(t->name_index, name, len));
  const std::vector<uint16_t>* ids = NameCacheFind(t, name, len);
  return ids ? FindById(t, ids->front()) : nullptr;
}

// The first id of the name at or after `from`, and the one after it (0
// when none).
uint16_t NamedAtOrAfter(TableRecord* t, const char* name, size_t len, uint32_t from, uint16_t* next) {
  const std::vector<uint16_t>* ids = NameCacheFind(t, name, len);
  if (next) *next = kNoId;
  if (!ids) return kNoId;
  auto at = std::lower_bound(ids->begin(), ids->end(), from);
  if (at == ids->end()) return kNoId;
  if (next && at + 1 != ids->end()) *next = at[1];
  return *at;
}

// ------------------------------------------------------------ making

// Writes the stored form of a name (with the id digits when names repeat).
void FormName(const TableRecord* t, char* out, const char* name, size_t len, uint16_t id) {
  std::memcpy(out, name, len);
  if (t->unique) {
    out[len] = 0;
  } else {
    // The id as 4 upper-case hex digits (names are made by the hundred
    // thousand: no formatted print).
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int i = 3; i >= 0; --i, id = static_cast<uint16_t>(id >> 4)) out[len + static_cast<size_t>(i)] = kHex[id & 0xF];
    out[len + 4] = 0;
  }
}

char* NewListName(const TableRecord* t, const char* name, size_t len, uint16_t id) {
  if (t->unique && len == 0) return nullptr;  // the empty name needs no block
  auto* s = static_cast<char*>(MODLXNewEx(static_cast<int32_t>(len + 5)));
  if (s) FormName(t, s, name, len, id);
  return s;
}

TableRecord* Make(const char* name, int32_t max_name, uint32_t flags, uint16_t base, int32_t initial,
                  int32_t growth) {
  if (max_name < 0) max_name = 0;
  auto* t = static_cast<TableRecord*>(MODLXNewEx(sizeof(TableRecord)));
  if (!t) return nullptr;
  t->name = StrDupBlock(Text(name));
  t->max_name = max_name;
  t->share = flags & 0x1 ? 1 : 0;
  t->unique = flags & 0x2 ? 1 : 0;
  t->grow_only = flags & 0x4 ? 1 : 0;
  t->case_sensitive = flags & 0x8 ? 1 : 0;
  t->notify = flags & 0x10 ? 1 : 0;
  t->drop = flags & 0x20 ? 1 : 0;
  bool ok = t->name != nullptr;
  if (ok && max_name > 0) {
    int64_t room = static_cast<int64_t>(max_name) + (t->unique ? 0 : 4) + 1;
    ok = room < kMaxBlockSize && SlotsInit(t->slots, base, initial, growth, static_cast<int32_t>(room));
    if (!ok && room >= kMaxBlockSize) MODLXSetResult(MODLX_RESULT_OUT_OF_MEMORY);
  }
  if (ok && max_name == 0) {
    if (((flags >> 8) & 7) == 1) ok = (t->id_index = IdIndexNew()) != nullptr;
    if (ok && ((flags >> 12) & 7) == 2) ok = (t->name_index = NameIndexNew(!t->unique, t->case_sensitive)) != nullptr;
  }
  if (!ok) {
    IdIndexFree(t->id_index);
    NameIndexFree(t->name_index);
    SlotsFree(t->slots);
    MODLXDisposeEx(t->name);
    MODLXDisposeEx(t);
    return nullptr;
  }
  t->name_cache = nullptr;
  t->names = 0;
  t->serial = ++g_serial;
  t->next = g_chain;
  g_chain = t;
  IndexAdd(t);
  return t;
}

// A new id for a list table without grow-only ids: the smallest unused id.
uint32_t SmallestFreeListId(const TableRecord* t, TableEntryRecord*& after) {
  after = t->ring ? t->ring->prev : nullptr;
  if (t->count == t->highest) return static_cast<uint32_t>(t->highest) + 1;  // no gaps
  uint32_t want = 1;
  after = nullptr;
  RingForEach(t->ring, [&](TableEntryRecord* n) {
    if (n->head.id != want) return false;
    after = n;
    ++want;
    return true;
  });
  return want;
}

uint16_t AddToList(TableRecord* t, const char* name, size_t len, intptr_t datum) {
  TableEntryRecord* after = t->ring ? t->ring->prev : nullptr;
  uint32_t id = t->grow_only ? static_cast<uint32_t>(t->highest) + 1 : SmallestFreeListId(t, after);
  if (id == 0 || id > kLastId) return kNoId;
  auto* n = static_cast<TableEntryRecord*>(MODLXNewEx(sizeof(TableEntryRecord)));
  if (!n) return kNoId;
  n->head = EntryHead{1, static_cast<uint16_t>(id), -1, -1, datum, nullptr};
  n->name = NewListName(t, name, len, n->head.id);
  bool ok = n->name || (t->unique && len == 0);
  if (ok && t->id_index) ok = IdIndexAdd(t->id_index, n);
  if (ok && t->name_index && !NameIndexAdd(t->name_index, n)) {
    if (t->id_index) IdIndexRemove(t->id_index, n);
    ok = false;
  }
  if (!ok) {
    MODLXDisposeEx(n->name);
    MODLXDisposeEx(n);
    return kNoId;
  }
  if (!t->ring) {
    n->prev = n->next = n;
    t->ring = n;
  } else if (!after) {  // every id is above the new one
    n->next = t->ring;
    n->prev = t->ring->prev;
    n->prev->next = n;
    t->ring->prev = n;
    t->ring = n;
  } else {
    n->prev = after;
    n->next = after->next;
    after->next->prev = n;
    after->next = n;
  }
  NameCacheAdd(t, &n->head);
  return n->head.id;
}

uint16_t AddToSlots(TableRecord* t, const char* name, size_t len, intptr_t datum) {
  SlotArray& s = t->slots;
  int32_t slot;
  if (t->grow_only) {
    uint32_t id = static_cast<uint32_t>(t->highest) + 1;
    if (id < s.base) id = s.base;
    if (id > kLastId) return kNoId;
    slot = static_cast<int32_t>(id - s.base);
    if (!SlotsReach(s, slot)) return kNoId;
  } else {
    if (s.free_head < 0 && !SlotsReach(s, s.capacity)) return kNoId;
    slot = s.free_head;
    if (static_cast<uint32_t>(s.base) + static_cast<uint32_t>(slot) > kLastId) return kNoId;
  }
  SlotsTake(s, slot);
  EntryHead* e = SlotAt(s, slot);
  uint16_t id = static_cast<uint16_t>(s.base + slot);
  *e = EntryHead{1, id, -1, -1, datum, nullptr};
  FormName(t, reinterpret_cast<char*>(e + 1), name, len, id);
  NameCacheAdd(t, e);
  return id;
}

// Takes the entry out of the table and frees it (its use count is 0).
void RemoveEntry(TableRecord* t, EntryHead* e) {
  uint16_t id = e->id;
  if (Fixed(t)) {
    SlotsRelease(t->slots, SlotOf(t, id));
  } else {
    auto* n = reinterpret_cast<TableEntryRecord*>(e);
    if (t->hint == n) t->hint = nullptr;
    if (n->next == n) {
      t->ring = nullptr;
    } else {
      n->prev->next = n->next;
      n->next->prev = n->prev;
      if (t->ring == n) t->ring = n->next;
    }
    MODLXDisposeEx(n->name);
    MODLXDisposeEx(n);
  }
  --t->count;
  if (t->count == 0) {
    t->highest = 0;
  } else if (!t->grow_only && id == t->highest) {
    if (Fixed(t)) t->highest = static_cast<uint16_t>(t->slots.base + SlotsHighestUsed(t->slots));
    else t->highest = t->ring->prev->head.id;
  }
}

void RemoveFromIndexes(TableRecord* t, EntryHead* e) {
  NameCacheRemove(t, e);
  if (Fixed(t)) return;
  auto* n = reinterpret_cast<TableEntryRecord*>(e);
  if (t->id_index) IdIndexRemove(t->id_index, n);
  if (t->name_index) NameIndexFreeNode(NameIndexRemove(t->name_index, n));
}

// Tells the host about a data change of a "$" entry.
void NotifyChange(TableRecord* t, EntryHead* e, uint16_t id, intptr_t datum, uint16_t variable_id) {
  void* owner = t->owner;
  if (!owner) return;
  const OwnerHooks h = g_owner_hooks;
  ChangeNotifyRecord change{t, Fixed(t) ? nullptr : e, id, datum, variable_id ? variable_id : id};
  uint32_t* tree = h.tree_flags ? h.tree_flags(owner) : nullptr;
  uint32_t saved = tree ? *tree & kTreeNotifyFlag : 0;
  if (tree) {
    bool on = g_global_notify ? g_global_notify() != 0 : true;
    *tree = on ? *tree | kTreeNotifyFlag : *tree & ~kTreeNotifyFlag;
  }
  AppRecord* app = h.application ? h.application(owner) : nullptr;
  if (app) host::VariableChanged(app, &change);
  // The callback may have changed the drawing: look the flag word up again.
  if (tree && (tree = h.tree_flags(owner)) != nullptr) *tree = (*tree & ~kTreeNotifyFlag) | saved;
}

void TellGone(IWrapperLink* w) {
  if (w) w->Attach(nullptr);
}

}  // namespace

uint16_t EntrySetData(TableRecord* t, uint16_t id, intptr_t datum, uint16_t variable_id) {
  if (!t) return kNoId;
  ++t->hash;
  EntryHead* e = FindById(t, id);
  if (!e) return kNoId;
  if (e->uses >= 2 && e->datum != datum) return kNoId;  // shared entries never change in place
  e->datum = datum;
  if (t->notify && StoredName(t, e)[0] == '$') NotifyChange(t, e, id, datum, variable_id);
  return id;
}

}  // namespace qv::engine::table

using namespace qv::engine::table;

// ---------------------------------------------------------------- exports

MODLX_API TableRecord* MODLX_CALL TableNew(const char* name, int32_t max_name_length, uint32_t flags) {
  return Make(name, max_name_length, flags, 1, kDefaultSlots, kDefaultSlots);
}

MODLX_API TableRecord* MODLX_CALL TableNewEx(const char* name, int32_t max_name_length, uint32_t flags,
                                            void* owner) {
  TableRecord* t = TableNew(name, max_name_length, flags);
  if (t) t->owner = owner;
  return t;
}

MODLX_API TableRecord* MODLX_CALL TableNewVar(const char* name, uint16_t first_id, int32_t initial_slots,
                                             int32_t growth, int32_t max_name_length) {
  if (first_id == 0) first_id = 1;
  if (initial_slots <= 0) initial_slots = kDefaultSlots;
  if (growth <= 0) growth = kDefaultSlots;
  if (initial_slots > kMaxSlots) initial_slots = kMaxSlots;
  if (growth > kMaxSlots) growth = kMaxSlots;
  if (max_name_length <= 0) max_name_length = 1;
  TableRecord* t = Make(name, max_name_length, TABLE_UNIQUE_NAMES | TABLE_NOTIFY, first_id, initial_slots, growth);
  if (t) t->variable = 1;
  return t;
}

MODLX_API TableRecord* MODLX_CALL TableNewVarEx(const char* name, uint16_t first_id, int32_t initial_slots,
                                               int32_t growth, int32_t max_name_length, void* owner) {
  TableRecord* t = TableNewVar(name, first_id, initial_slots, growth, max_name_length);
  if (t) t->owner = owner;
  return t;
}

MODLX_API void MODLX_CALL TableDispose(TableRecord** table) {
  if (!table || !*table) return;
  TableRecord* t = *table;
  for (TableRecord** p = &g_chain; *p; p = &(*p)->next) {
    if (*p == t) {
      *p = t->next;
      break;
    }
  }
  if (g_chain_cursor == t) g_chain_cursor = nullptr;
  IndexRemove(t);
  // The entries go away with the table: their wrappers are told first.
  for (EntryHead* e = FirstEntry(t); e; e = NextAfter(t, e)) {
    IWrapperLink* w = e->wrapper;
    e->wrapper = nullptr;
    TellGone(w);
  }
  if (!Fixed(t)) {
    qv::engine::RingForEach(t->ring, [](TableEntryRecord* n) {
      MODLXDisposeEx(n->name);
      MODLXDisposeEx(n);
    });
  }
  SlotsFree(t->slots);
  IdIndexFree(t->id_index);
  NameIndexFree(t->name_index);
  NameCacheFree(t);
  MODLXDisposeEx(t->name);
  MODLXDisposeEx(t);
}

MODLX_API int32_t MODLX_CALL TableDestroy(TableRecord* table, int16_t mode) {
  if (!table) return 0;
  for (EntryHead* e = FirstEntry(table); e; e = NextAfter(table, e)) {
    if (mode == 2 || mode == 3) MODLXDisposeEx(reinterpret_cast<void*>(e->datum));
    if (mode >= 1 && mode <= 3) e->datum = 0;
  }
  TableDispose(&table);
  return 1;
}

MODLX_API int32_t MODLX_CALL TableCopy(TableRecord* source, TableRecord* target, int32_t mode, int32_t size) {
  if (!source || !target) return 0;
  if (mode < 1 || mode > 3 || source->count == 0) return 1;
  // The ids are taken first, so that copying a table into itself ends.
  int32_t n = source->count;
  auto* ids = static_cast<uint16_t*>(MODLXNewEx(n * static_cast<int32_t>(sizeof(uint16_t))));
  if (!ids) return 0;
  int32_t k = 0;
  for (EntryHead* e = FirstEntry(source); e && k < n; e = NextAfter(source, e)) ids[k++] = e->id;
  for (int32_t i = 0; i < k; ++i) {
    EntryHead* e = FindById(source, ids[i]);
    if (!e) continue;
    intptr_t datum = e->datum;
    char name[256];
    TableEntryGetName(source, ids[i], name, sizeof name);
    intptr_t copy = datum;
    if (mode == 2 && datum) {
      copy = reinterpret_cast<intptr_t>(qv::engine::StrDupBlock(reinterpret_cast<const char*>(datum)));
      if (!copy) continue;
    } else if (mode == 3 && datum) {
      void* block = MODLXNewEx(size > 0 ? size : 0);
      if (!block) continue;
      if (size > 0) std::memcpy(block, reinterpret_cast<const void*>(datum), static_cast<size_t>(size));
      copy = reinterpret_cast<intptr_t>(block);
    }
    uint16_t id = TableEntryNew(target, name, copy);
    // A refused copy (or one that only added a use) must not leak.
    if (copy != datum && (id == 0 || TableEntryGetData(target, id) != copy))
      MODLXDisposeEx(reinterpret_cast<void*>(copy));
  }
  MODLXDisposeEx(ids);
  return 1;
}

MODLX_API TableRecord* MODLX_CALL TableGetHandle(const char* name) {
  if (!name) return nullptr;
  auto it = Index().find(std::string_view(name));
  return it == Index().end() ? nullptr : it->second.back();
}

// The chain iterator holds the serial of the next table, so that a table
// disposed meanwhile is skipped instead of followed.
namespace {

// Leaves the iterator on the table after t.
void StepPast(TableRecord* t, uintptr_t* iterator) {
  TableRecord* next = t ? t->next : nullptr;
  if (iterator) *iterator = next ? static_cast<uintptr_t>(next->serial) : 0;
  g_chain_cursor = next;
}

}  // namespace

MODLX_API TableRecord* MODLX_CALL TableFirst(uintptr_t* iterator) {
  TableRecord* t = g_chain;
  StepPast(t, iterator);
  return t;
}

// The chain runs from the newest table to the oldest, so the table to
// visit is the first one whose serial is not above the iterator's: the
// table the last step was left on, unless it was disposed or another walk
// moved on meanwhile; then the chain is searched from its head.
MODLX_API TableRecord* MODLX_CALL TableNext(uintptr_t* iterator) {
  if (!iterator || *iterator == 0) return nullptr;
  TableRecord* t = g_chain_cursor;
  if (!t || t->serial != *iterator) {
    t = g_chain;
    while (t && t->serial > *iterator) t = t->next;
  }
  StepPast(t, iterator);
  return t;
}

MODLX_API void* MODLX_CALL TableGetOwner(TableRecord* table) { return table ? table->owner : nullptr; }

MODLX_API uint16_t MODLX_CALL TableCount(TableRecord* table) { return table ? table->count : 0; }

MODLX_API uint32_t MODLX_CALL TableGetHash(TableRecord* table) { return table ? table->hash : 0; }

MODLX_API uint32_t MODLX_CALL TableGetFlags(TableRecord* t) {
  if (!t) return 0;
  uint32_t f = (t->share ? 0x1u : 0) | (t->unique ? 0x2u : 0) | (t->grow_only ? 0x4u : 0) |
               (t->case_sensitive ? 0x8u : 0) | (t->notify ? 0x10u : 0) | (t->drop ? 0x20u : 0);
  if (t->id_index) f |= TABLE_HAS_ID_INDEX;
  if (t->name_index) f |= TABLE_HAS_NAME_INDEX;
  return f;
}

MODLX_API int32_t MODLX_CALL TableGetName(TableRecord* table, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  const char* name = table ? table->name : "";
  size_t n = std::strlen(name);
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(buffer, name, n);
  buffer[n] = 0;
  return static_cast<int32_t>(n);
}

MODLX_API int32_t MODLX_CALL TableSetName(TableRecord* table, const char* name) {
  if (!table) return 0;
  char* copy = qv::engine::StrDupBlock(Text(name));
  if (!copy) return 0;
  IndexRemove(table);
  MODLXDisposeEx(table->name);
  table->name = copy;
  IndexAdd(table);
  ++table->hash;
  return static_cast<int32_t>(std::strlen(copy));
}

MODLX_API TableRecord* MODLX_CALL TableSetDropCollisions(TableRecord* table, int32_t value) {
  if (table) table->drop = value ? 1 : 0;
  return table;
}

MODLX_API int32_t MODLX_CALL TableGetIsNotifyChanges(TableRecord* table) { return table ? table->notify : 0; }

MODLX_API TableRecord* MODLX_CALL TableSetIsNotifyChanges(TableRecord* table, int32_t value) {
  if (table) table->notify = value ? 1 : 0;
  return table;
}

MODLX_API uint16_t MODLX_CALL TableEntryNew(TableRecord* t, const char* name, intptr_t datum) {
  if (!t) return kNoId;
  ++t->hash;
  name = Text(name);
  size_t len = std::strlen(name);
  if (Fixed(t) ? len > static_cast<size_t>(t->max_name) : len > kMaxListName) return kNoId;
  if (t->unique || t->share) {
    if (EntryHead* found = FindByName(t, name, len)) {
      if (t->unique) return kNoId;
      if (found->datum != datum || found->uses == INT32_MAX) return kNoId;
      ++found->uses;
      return found->id;
    }
  }
  uint16_t id = Fixed(t) ? AddToSlots(t, name, len, datum) : AddToList(t, name, len, datum);
  if (id == kNoId) return kNoId;
  ++t->count;
  if (id > t->highest) t->highest = id;
  return id;
}

MODLX_API int32_t MODLX_CALL TableEntryDelete(TableRecord* t, uint16_t id) {
  if (t) ++t->hash;
  EntryHead* e = t ? FindById(t, id) : nullptr;
  if (!e) {
    MODLXSetResult(MODLX_RESULT_NOT_FOUND);
    return 0;
  }
  if (e->uses > 1) return --e->uses;
  // The last use: the wrapper is told while the entry is still whole, then
  // the entry leaves the indexes and is freed.  It is looked up again in
  // case the wrapper's answer moved the slots.
  IWrapperLink* w = e->wrapper;
  e->wrapper = nullptr;
  TellGone(w);
  if ((e = FindById(t, id)) == nullptr) return 0;
  if (e->uses > 1) return --e->uses;
  RemoveFromIndexes(t, e);
  e->uses = 0;
  RemoveEntry(t, e);
  return 0;
}

MODLX_API uint16_t MODLX_CALL TableEntryFirst(TableRecord* t, uintptr_t* iterator) {
  EntryHead* e = t ? FirstEntry(t) : nullptr;
  EntryHead* n = e ? NextAfter(t, e) : nullptr;
  if (iterator) *iterator = n ? n->id : 0;
  return e ? e->id : kNoId;
}

// Entry iterators hold the id of the next entry; an entry deleted meanwhile
// makes the walk go on with the next higher id.
MODLX_API uint16_t MODLX_CALL TableEntryNext(TableRecord* t, uintptr_t* iterator) {
  if (!t || !iterator || *iterator == 0 || *iterator > kLastId) {
    if (iterator) *iterator = 0;
    return kNoId;
  }
  EntryHead* e = FindAtOrAfter(t, static_cast<uint32_t>(*iterator));
  EntryHead* n = e ? NextAfter(t, e) : nullptr;
  *iterator = n ? n->id : 0;
  return e ? e->id : kNoId;
}

MODLX_API uint16_t MODLX_CALL TableEntryGetIDFirst(TableRecord* t, uintptr_t* iterator, const char* name) {
  if (!t) return kNoId;
  name = Text(name);
  size_t len = std::strlen(name);
  if (t->name_index) {
    TableEntryRecord* e = NameIndexFirst(t->name_index, name, len);
    return e ? e->head.id : kNoId;
  }
  uint16_t next = kNoId;
  uint16_t id = NamedAtOrAfter(t, name, len, 1, &next);
  if (iterator) *iterator = !t->unique ? next : 0;
  return id;
}

MODLX_API uint16_t MODLX_CALL TableEntryGetIDNext(TableRecord* t, uintptr_t* iterator, const char* name) {
  if (!t || t->unique) return kNoId;
  if (t->name_index) {
    TableEntryRecord* e = NameIndexNext(t->name_index);
    return e ? e->head.id : kNoId;
  }
  if (!iterator || *iterator == 0 || *iterator > kLastId) {
    if (iterator) *iterator = 0;
    return kNoId;
  }
  name = Text(name);
  size_t len = std::strlen(name);
  uint16_t next = kNoId;
  uint16_t id = NamedAtOrAfter(t, name, len, static_cast<uint32_t>(*iterator), &next);
  *iterator = next;
  return id;
}

MODLX_API intptr_t MODLX_CALL TableEntryGetData(TableRecord* t, uint16_t id) {
  EntryHead* e = t ? FindById(t, id) : nullptr;
  return e ? e->datum : 0;
}

MODLX_API uint16_t MODLX_CALL TableEntrySetData(TableRecord* t, uint16_t id, intptr_t datum) {
  return EntrySetData(t, id, datum, 0);
}

MODLX_API void MODLX_CALL TableEntryReplaceAt(TableRecord* t, uint16_t id, const char* name, intptr_t datum) {
  if (TableEntrySetName(t, id, name)) TableEntrySetData(t, id, datum);
}

MODLX_API int32_t MODLX_CALL TableEntryGetName(TableRecord* t, uint16_t id, char* buffer, int32_t size) {
  EntryHead* e = t ? FindById(t, id) : nullptr;
  if (!e) {
    if (buffer && size > 0) buffer[0] = 0;
    MODLXSetResult(MODLX_RESULT_NOT_FOUND);
    return 0;
  }
  const char* s = StoredName(t, e);
  size_t n = BareLength(t, s);
  if (!buffer) return static_cast<int32_t>(n);
  if (size <= 0) return 0;
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(buffer, s, n);
  buffer[n] = 0;
  return static_cast<int32_t>(n);
}

MODLX_API uint16_t MODLX_CALL TableEntrySetName(TableRecord* t, uint16_t id, const char* name) {
  if (!t) return kNoId;
  ++t->hash;
  name = Text(name);
  size_t len = std::strlen(name);
  if (Fixed(t) ? len > static_cast<size_t>(t->max_name) : len > kMaxListName) return kNoId;
  EntryHead* e = FindById(t, id);
  if (!e) return kNoId;
  const char* old = StoredName(t, e);
  if (e->uses >= 2 && CompareNames(name, len, old, BareLength(t, old), t->case_sensitive != 0) != 0) return kNoId;
  if (t->unique) {
    // A unique name stays unique: a rename onto another entry's name is refused.
    EntryHead* other = FindByName(t, name, len);
    if (other && other != e) return kNoId;
  }
  if (Fixed(t)) {
    NameCacheRemove(t, e);
    FormName(t, reinterpret_cast<char*>(e + 1), name, len, id);
    NameCacheAdd(t, e);
    return id;
  }
  auto* n = reinterpret_cast<TableEntryRecord*>(e);
  char* fresh = NewListName(t, name, len, id);
  if (!fresh && !(t->unique && len == 0)) return kNoId;
  NameNode* node = t->name_index ? NameIndexRemove(t->name_index, n) : nullptr;
  NameCacheRemove(t, e);
  MODLXDisposeEx(n->name);
  n->name = fresh;
  NameCacheAdd(t, e);
  if (node) NameIndexAdd(t->name_index, n, node);
  return id;
}

MODLX_API IWrapperLink* MODLX_CALL TableEntryGetWrapper(TableRecord* t, uint16_t id) {
  EntryHead* e = t ? FindById(t, id) : nullptr;
  return e ? e->wrapper : nullptr;
}

MODLX_API int32_t MODLX_CALL TableEntrySetWrapper(TableRecord* t, uint16_t id, IWrapperLink* wrapper) {
  EntryHead* e = t ? FindById(t, id) : nullptr;
  if (!e) return 0;
  e->wrapper = wrapper;
  return 1;
}
