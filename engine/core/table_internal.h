// Internal side of the keyed tables: the records, their storage (slot array
// of fixed-size tables, entry ring of list tables, id index, sorted name
// index) and the hooks through which change notification reaches the
// records that own tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "modlx/host.h"
#include "modlx/table.h"

struct IWrapperLink;

namespace qv::engine::table {

// The fields every entry starts with, in slots and in ring nodes alike.
struct EntryHead {
  int32_t uses;       // 1 when made; 0 marks a free slot
  uint16_t id;
  int32_t next_free;  // free slots only: the next and previous free slot,
  int32_t prev_free;  // -1 at the ends of the list
  intptr_t datum;
  IWrapperLink* wrapper;
};

}  // namespace qv::engine::table

// A list-table entry node (what a change record's item points to).
struct TableEntryRecord {
  qv::engine::table::EntryHead head;
  char* name;  // engine string; null for the empty name
  TableEntryRecord* prev;
  TableEntryRecord* next;
};

namespace qv::engine::table {

// The slot array of a fixed-size table: `capacity` elements of `elem_size`
// bytes, each an EntryHead followed by the name characters.  The free slots
// form a list in ascending index order; every free slot below the capacity
// is on it.
struct SlotArray {
  char* block = nullptr;
  int32_t capacity = 0;
  int32_t initial = 0;
  int32_t growth = 0;
  int32_t elem_size = 0;
  uint16_t base = 1;
  int32_t free_head = -1;
  int32_t free_tail = -1;
};

// Id index: slot id - 1 holds the entry with that id.
struct IdIndex {
  TableEntryRecord** slots = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;
};

struct NameNode;
struct NameCache;

// Sorted name index: an AVL tree ordered by (name without id digits, id),
// so that all entries of one name form one contiguous range.  One cursor
// walks the entries of the name last searched; any change of the tree ends
// that walk.
struct NameIndex {
  NameNode* root = nullptr;
  int32_t count = 0;
  bool repeat = false;          // names may repeat (the table lacks unique names)
  bool case_sensitive = false;
  // The cursor: the name searched for and the subtrees still to visit.
  const char* key = nullptr;
  size_t key_len = 0;
  int32_t depth = 0;
  NameNode* pending[64];
};

}  // namespace qv::engine::table

struct TableRecord {
  char* name;
  int32_t max_name;  // > 0: fixed-size table
  int32_t share;
  int32_t unique;
  int32_t grow_only;
  int32_t case_sensitive;
  int32_t notify;
  int32_t variable;
  int32_t drop;
  uint16_t count;
  uint16_t highest;
  TableRecord* next;  // global chain, newest first
  qv::engine::table::IdIndex* id_index;
  qv::engine::table::NameIndex* name_index;
  void* owner;
  uint32_t hash;
  qv::engine::table::SlotArray slots;  // fixed-size tables
  TableEntryRecord* ring;              // list tables: the lowest-id entry
  TableEntryRecord* hint;              // list tables: the entry an iteration stands on
  uint64_t serial;                     // creation order, for the chain iterator
  qv::engine::table::NameCache* name_cache;  // without name index: ids by name, once looked up
  uint32_t names;                            // moves whenever an entry is made, removed or renamed
};

namespace qv::engine::table {

// Start-up: an empty global table chain.
void ProcessAttach();
// A number that changes whenever a table is made, disposed or renamed: a
// table found by name stays the one for that name while it is unchanged.
uint64_t ChainGeneration();

// What a data change of a "$" entry needs of the table's owner.  The
// application and drawing records install these; without them a change
// tells nobody.
struct OwnerHooks {
  // The application an owner belongs to (itself, or a drawing's
  // application); null for anything else.
  AppRecord* (*application)(void* owner) = nullptr;
  // For a drawing owner, the flag word of its default property-tree
  // graphic; null when there is none.
  uint32_t* (*tree_flags)(void* owner) = nullptr;
};
void SetOwnerHooks(const OwnerHooks& hooks);
const OwnerHooks& GetOwnerHooks();
// The global variable-change notification switch; on without a hook.
using GlobalNotifyHook = int32_t (*)();
void SetGlobalNotifyHook(GlobalNotifyHook is_on);
GlobalNotifyHook GetGlobalNotifyHook();

// The tree flag that mirrors the global notify switch during a change call.
constexpr uint32_t kTreeNotifyFlag = 0x200000;

// TableEntrySetData with the variable id reported to the host (0 = the
// entry id); the typed variable setters pass the variable's string id.
uint16_t EntrySetData(TableRecord* table, uint16_t id, intptr_t datum, uint16_t variable_id);

// Case folding and comparison of entry names (ASCII only, as _stricmp).
int CompareNames(const char* a, size_t a_len, const char* b, size_t b_len, bool case_sensitive);

// Name of an entry as stored and its length without the id digits.
const char* StoredName(const TableRecord* t, const EntryHead* e);
size_t BareLength(const TableRecord* t, const char* stored);

// --- storage (table_store.cpp) ---

// Growth and shrink steps of the growing arrays: the number of elements to
// add so that `index` fits (one growth count when index < 0), and to take
// away when `unused` trailing elements are free.
int32_t GrowStep(int32_t capacity, int32_t index, int32_t growth);
int32_t ShrinkStep(int32_t unused, int32_t growth);

// Slot array.
bool SlotsInit(SlotArray& s, uint16_t base, int32_t initial, int32_t growth, int32_t name_room);
void SlotsFree(SlotArray& s);
EntryHead* SlotAt(const SlotArray& s, int32_t index);
// Grows so that `index` is within the capacity; false when refused.
bool SlotsReach(SlotArray& s, int32_t index);
// Takes the given free slot off the free list.
void SlotsTake(SlotArray& s, int32_t index);
// Clears the slot and puts it back on the free list, then gives back the
// trailing free slots in whole growth counts (never below the initial count).
void SlotsRelease(SlotArray& s, int32_t index);
// The highest used slot, -1 when none.
int32_t SlotsHighestUsed(const SlotArray& s);

// Id index.
IdIndex* IdIndexNew();
void IdIndexFree(IdIndex* x);
bool IdIndexAdd(IdIndex* x, TableEntryRecord* e);
void IdIndexRemove(IdIndex* x, TableEntryRecord* e);
TableEntryRecord* IdIndexFind(const IdIndex* x, uint16_t id);

// Sorted name index.
NameIndex* NameIndexNew(bool repeat, bool case_sensitive);
void NameIndexFree(NameIndex* x);
// Adds the entry, using `spare` as its tree node when given (else a new
// one); false when no node could be had or an equal key exists.
bool NameIndexAdd(NameIndex* x, TableEntryRecord* e, NameNode* spare = nullptr);
// Removes the entry; returns the node that left the tree (for reuse or
// NameIndexFreeNode), null when the entry was not in it.
NameNode* NameIndexRemove(NameIndex* x, TableEntryRecord* e);
NameNode* NameIndexNewNode();
void NameIndexFreeNode(NameNode* n);
// Finds an entry of that name (the topmost on the search path) and starts
// the cursor there; NameIndexNext yields the other entries of the name.
TableEntryRecord* NameIndexFirst(NameIndex* x, const char* name, size_t len);
TableEntryRecord* NameIndexNext(NameIndex* x);
int32_t NameIndexHeight(const NameIndex* x);
// Checks the tree (order, balance, count) for tests.
bool NameIndexValid(const NameIndex* x);

// Entries in ascending id order (table.cpp).
EntryHead* FirstEntryOf(TableRecord* t);
EntryHead* NextEntryOf(TableRecord* t, EntryHead* e);

// Name look-up of a table without a sorted name index (table_names.cpp):
// the ids of the entries of a name in ascending order, null when none.
// The lists are made at the first look-up; from then on every entry made,
// removed or renamed must be told (before a removal, after an addition,
// around a rename), and the table's disposal frees them.
const std::vector<uint16_t>* NameCacheFind(TableRecord* t, const char* name, size_t len);
void NameCacheAdd(TableRecord* t, const EntryHead* e);
void NameCacheRemove(TableRecord* t, const EntryHead* e);
void NameCacheFree(TableRecord* t);

// The datum of an entry of a fixed-size table, read in place (what
// TableEntryGetData answers for such a table: 0 for an id without entry).
// For the hot look-ups of the shared pen, brush and text records.
inline intptr_t FixedEntryData(const TableRecord* t, uint16_t id) {
  if (id == 0 || id > t->highest) return 0;
  const int32_t i = static_cast<int32_t>(id) - t->slots.base;
  if (i < 0 || i >= t->slots.capacity) return 0;
  const auto* e = reinterpret_cast<const EntryHead*>(t->slots.block + static_cast<size_t>(i) * static_cast<size_t>(t->slots.elem_size));
  return e->uses > 0 ? e->datum : 0;
}

}  // namespace qv::engine::table
