// Storage of the keyed tables: growing arrays, the slot array with its
// ordered free list, the id index and the sorted name index.
//
// All memory comes from the engine heap, so that a refused allocation
// (result code 1) makes the calling table operation refuse cleanly.
#include <cstring>

#include "core/heap_internal.h"
#include "core/table_internal.h"

namespace qv::engine::table {

// Tree node kept apart from the entry it points to. Removal may move an entry from one node to
// another, so a node's address does not identify an entry and must not be held across a change.
// Nodes come from the engine heap and go back through NameIndexFreeNode or FreeTree.
struct NameNode {
  int8_t height;
  NameNode* left;
  NameNode* right;
  TableEntryRecord* entry;
};

// ---------------------------------------------------------------- arrays

int32_t GrowStep(int32_t capacity, int32_t index, int32_t growth) {
  if (growth < 1) growth = 1;
  if (index < 0) return growth;
  // The sums run in 64 bits because rounding up near the top of the int32 range would overflow;
  // the result is then capped at INT32_MAX.
  int64_t need = static_cast<int64_t>(index) - (static_cast<int64_t>(capacity) - 1);
  if (need <= 0) return 0;
  int64_t steps = (need + growth - 1) / growth;
  int64_t add = steps * growth;
  return add > INT32_MAX ? INT32_MAX : static_cast<int32_t>(add);
}

// Rounds down, so a partly unused growth count stays: 13 unused with growth 5 gives back 10.
int32_t ShrinkStep(int32_t unused, int32_t growth) {
  if (growth < 1 || unused < growth) return 0;
  return (unused / growth) * growth;
}

namespace {

// Byte size of n elements, or -1 when the heap would refuse it.
int32_t ByteSize(int64_t n, int64_t elem) {
  int64_t bytes = n * elem;
  if (n < 0 || bytes > kMaxBlockSize) return -1;
  return static_cast<int32_t>(bytes);
}

}  // namespace

// ------------------------------------------------------------ slot array

EntryHead* SlotAt(const SlotArray& s, int32_t index) {
  return reinterpret_cast<EntryHead*>(s.block + static_cast<size_t>(index) * static_cast<size_t>(s.elem_size));
}

namespace {

// Links the slots [from, to) at the end of the free list (they lie above
// every slot already on it).
void LinkTail(SlotArray& s, int32_t from, int32_t to) {
  // Only the links are written here. A slot counts as free by its zero use count, so the block
  // must come from the heap zeroed, the grown part included.
  for (int32_t i = from; i < to; ++i) {
    EntryHead* e = SlotAt(s, i);
    e->prev_free = i == from ? s.free_tail : i - 1;
    e->next_free = i + 1 < to ? i + 1 : -1;
  }
  // An empty range must leave the head and tail as they are.
  if (from >= to) return;
  if (s.free_tail >= 0) SlotAt(s, s.free_tail)->next_free = from;
  else s.free_head = from;
  s.free_tail = to - 1;
}

// The highest free slot below `index`, -1 when none.  Walks down from the
// slot and up the free list at the same pace, so that it costs the shorter
// of the two ways in dense and in sparse tables alike.
int32_t FreeBefore(const SlotArray& s, int32_t index) {
  // With slots 3 and 950 free and index 900, the upward walk passes 3, meets 950 in the second
  // round and returns 3, without scanning down through the used slots. The upward walk depends on
  // the list being in ascending order.
  int32_t down = index - 1;
  int32_t up = s.free_head;
  int32_t last_up = -1;
  for (;;) {
    if (down < 0) return -1;
    if (SlotAt(s, down)->uses == 0) return down;
    --down;
    if (up < 0 || up >= index) return last_up;
    last_up = up;
    up = SlotAt(s, up)->next_free;
  }
}

}  // namespace

bool SlotsInit(SlotArray& s, uint16_t base, int32_t initial, int32_t growth, int32_t name_room) {
  // Clearing first means a refused call leaves an empty array with a null block.
  s = SlotArray{};
  int64_t elem = static_cast<int64_t>(sizeof(EntryHead)) + name_room;
  // Rounds the element up to a multiple of 8, for example 41 to 48, so that every header in the
  // array keeps the alignment of the first one for its datum and pointer.
  elem = (elem + 7) & ~int64_t{7};
  if (name_room < 1 || elem > kMaxBlockSize || initial < 1) {
    MODLXSetResult(MODLX_RESULT_OUT_OF_MEMORY);
    return false;
  }
  int32_t bytes = ByteSize(initial, elem);
  if (bytes < 0) {
    MODLXSetResult(MODLX_RESULT_OUT_OF_MEMORY);
    return false;
  }
  s.block = static_cast<char*>(MODLXNewEx(bytes));
  if (!s.block) return false;
  s.elem_size = static_cast<int32_t>(elem);
  s.capacity = initial;
  s.initial = initial;
  s.growth = growth;
  s.base = base;
  LinkTail(s, 0, initial);
  return true;
}

void SlotsFree(SlotArray& s) {
  MODLXDisposeEx(s.block);
  s = SlotArray{};
}

// Growing may move the block, so entry pointers obtained before the call must be fetched again
// with SlotAt. On refusal the block, capacity and free list are unchanged.
bool SlotsReach(SlotArray& s, int32_t index) {
  if (index < s.capacity) return true;
  // Added in 64 bits, so that a step capped at INT32_MAX shows up as too large and does not wrap.
  int64_t cap = static_cast<int64_t>(s.capacity) + GrowStep(s.capacity, index, s.growth);
  int32_t bytes = cap > INT32_MAX ? -1 : ByteSize(cap, s.elem_size);
  if (bytes < 0) {
    MODLXSetResult(MODLX_RESULT_OUT_OF_MEMORY);
    return false;
  }
  auto* b = static_cast<char*>(MODLXRenewEx(s.block, bytes));
  if (!b) return false;
  int32_t old = s.capacity;
  s.block = b;
  s.capacity = static_cast<int32_t>(cap);
  LinkTail(s, old, s.capacity);
  return true;
}

// The slot must be on the free list. A slot already taken has -1 in both links, and taking it
// again would set head and tail to -1 and lose the whole list. The use count is left for the
// caller to set.
void SlotsTake(SlotArray& s, int32_t index) {
  EntryHead* e = SlotAt(s, index);
  if (e->prev_free >= 0) SlotAt(s, e->prev_free)->next_free = e->next_free;
  else s.free_head = e->next_free;
  if (e->next_free >= 0) SlotAt(s, e->next_free)->prev_free = e->prev_free;
  else s.free_tail = e->prev_free;
  e->next_free = e->prev_free = -1;
}

int32_t SlotsHighestUsed(const SlotArray& s) {
  for (int32_t i = s.capacity - 1; i >= 0; --i)
    if (SlotAt(s, i)->uses > 0) return i;
  return -1;
}

void SlotsRelease(SlotArray& s, int32_t index) {
  EntryHead* e = SlotAt(s, index);
  // Zeroing also clears the use count, which the scans below read to tell free from used. Zero in
  // the links would mean slot 0, so both are set again right after.
  std::memset(e, 0, static_cast<size_t>(s.elem_size));
  int32_t before = FreeBefore(s, index);
  int32_t after = before >= 0 ? SlotAt(s, before)->next_free : s.free_head;
  e->prev_free = before;
  e->next_free = after;
  if (before >= 0) SlotAt(s, before)->next_free = index;
  else s.free_head = index;
  if (after >= 0) SlotAt(s, after)->prev_free = index;
  else s.free_tail = index;

  // Give back trailing free slots in whole growth counts.  Nothing goes
  // while the array has its first size, nor while one of its last growth
  // count of slots is used: then the scan for the highest used slot is
  // spared (tables free and take slots by the hundred thousand).
  if (s.capacity <= s.initial || s.growth < 1) return;
  for (int32_t i = s.capacity - 1; i >= 0 && i >= s.capacity - s.growth; --i)
    if (SlotAt(s, i)->uses > 0) return;
  // With initial 10, growth 5, capacity 20 and highest used slot 7, 12 slots are unused, 10 go and
  // the capacity becomes 10. When no slot is used the step could take all 20, and the next line
  // holds the capacity at the initial count.
  int32_t unused = s.capacity - 1 - SlotsHighestUsed(s);
  int32_t cap = s.capacity - ShrinkStep(unused, s.growth);
  if (cap < s.initial) cap = s.initial;
  if (cap >= s.capacity) return;
  // The slots that go are the free list's last ones.
  int32_t tail = s.free_tail;
  while (tail >= cap) tail = SlotAt(s, tail)->prev_free;
  // The new tail was found while the slots above the new capacity could still be read. The list is
  // cut only after the heap has agreed, so a refusal leaves it whole.
  auto* b = static_cast<char*>(MODLXRenewEx(s.block, ByteSize(cap, s.elem_size)));
  if (!b) return;  // keeping the larger block is harmless
  s.block = b;
  s.capacity = cap;
  s.free_tail = tail;
  if (tail >= 0) SlotAt(s, tail)->next_free = -1;
  else s.free_head = -1;
}

// -------------------------------------------------------------- id index

namespace {
constexpr int32_t kIdIndexInitial = 256;
constexpr int32_t kIdIndexGrowth = 256;
constexpr int32_t kPtr = static_cast<int32_t>(sizeof(TableEntryRecord*));
}  // namespace

// Only the slots and capacity are set; the count and the empty slots rely on the heap handing out
// zeroed memory.
IdIndex* IdIndexNew() {
  auto* x = static_cast<IdIndex*>(MODLXNewEx(sizeof(IdIndex)));
  if (!x) return nullptr;
  x->slots = static_cast<TableEntryRecord**>(MODLXNewEx(kIdIndexInitial * kPtr));
  if (!x->slots) {
    MODLXDisposeEx(x);
    return nullptr;
  }
  x->capacity = kIdIndexInitial;
  return x;
}

void IdIndexFree(IdIndex* x) {
  if (!x) return;
  MODLXDisposeEx(x->slots);
  MODLXDisposeEx(x);
}

bool IdIndexAdd(IdIndex* x, TableEntryRecord* e) {
  // Id 0 has no slot and is refused. Id 600 needs slot 599, so a capacity of 256 grows by two
  // steps to 768.
  int32_t i = static_cast<int32_t>(e->head.id) - 1;
  if (i < 0) return false;
  if (i >= x->capacity) {
    int32_t cap = x->capacity + GrowStep(x->capacity, i, kIdIndexGrowth);
    auto* b = static_cast<TableEntryRecord**>(MODLXRenewEx(x->slots, cap * kPtr));
    if (!b) return false;
    x->slots = b;
    x->capacity = cap;
  }
  // A slot that is already filled keeps its entry, and the count stays the number of filled slots.
  if (!x->slots[i]) {
    x->slots[i] = e;
    ++x->count;
  }
  return true;
}

void IdIndexRemove(IdIndex* x, TableEntryRecord* e) {
  int32_t i = static_cast<int32_t>(e->head.id) - 1;
  // The slot must hold this very entry; another entry with the same id is left in place.
  if (i < 0 || i >= x->capacity || x->slots[i] != e) return;
  x->slots[i] = nullptr;
  --x->count;
  int32_t high = x->capacity - 1;
  while (high >= 0 && !x->slots[high]) --high;
  // With capacity 768 and highest filled slot 200, 567 slots are unused, 512 go and 256 remain. A
  // refused shrink keeps the larger array, which is still valid.
  int32_t cap = x->capacity - ShrinkStep(x->capacity - 1 - high, kIdIndexGrowth);
  if (cap < kIdIndexInitial) cap = kIdIndexInitial;
  if (cap >= x->capacity) return;
  auto* b = static_cast<TableEntryRecord**>(MODLXRenewEx(x->slots, cap * kPtr));
  if (!b) return;
  x->slots = b;
  x->capacity = cap;
}

TableEntryRecord* IdIndexFind(const IdIndex* x, uint16_t id) {
  int32_t i = static_cast<int32_t>(id) - 1;
  return i >= 0 && i < x->capacity ? x->slots[i] : nullptr;
}

// ------------------------------------------------------ sorted name index

namespace {

const char* NodeName(const TableEntryRecord* e) { return e->name ? e->name : ""; }

// In a table whose names repeat, the last four characters are the id digits: "Pen0012" compares as
// "Pen". A shorter name is taken whole.
size_t Bare(const NameIndex* x, const char* stored) {
  size_t n = std::strlen(stored);
  return x->repeat && n >= 4 ? n - 4 : n;
}

// Orders a key (name, id) against an entry: by name, then (names that
// repeat) by id.
int KeyCompare(const NameIndex* x, const char* name, size_t len, uint16_t id, const TableEntryRecord* e) {
  const char* s = NodeName(e);
  int c = CompareNames(name, len, s, Bare(x, s), x->case_sensitive);
  // Without repeating names an equal name alone gives 0, and this is how Insert comes to refuse
  // duplicates.
  if (c || !x->repeat) return c;
  return id < e->head.id ? -1 : (id > e->head.id ? 1 : 0);
}

// Ignores the id, so it matches every entry of a name; the cursor searches with it, while changes
// of the tree use KeyCompare.
int NameCompare(const NameIndex* x, const char* name, size_t len, const TableEntryRecord* e) {
  const char* s = NodeName(e);
  return CompareNames(name, len, s, Bare(x, s), x->case_sensitive);
}

int8_t H(const NameNode* n) { return n ? n->height : 0; }
void Fix(NameNode* n) {
  int8_t l = H(n->left), r = H(n->right);
  n->height = static_cast<int8_t>((l > r ? l : r) + 1);
}
// The old top is now the child, so its height must be fixed before that of the new top, which is
// computed from it.
NameNode* RotateRight(NameNode* n) {
  NameNode* l = n->left;
  n->left = l->right;
  l->right = n;
  Fix(n);
  Fix(l);
  return l;
}
NameNode* RotateLeft(NameNode* n) {
  NameNode* r = n->right;
  n->right = r->left;
  r->left = n;
  Fix(n);
  Fix(r);
  return r;
}
// Expects both subtrees to be balanced and their heights correct, and returns the new top, which
// the caller must link in. When the taller child leans inward, it is rotated first; a single
// rotation would only move the excess to the other side.
NameNode* Balance(NameNode* n) {
  Fix(n);
  int d = H(n->left) - H(n->right);
  if (d > 1) {
    if (H(n->left->left) < H(n->left->right)) n->left = RotateLeft(n->left);
    return RotateRight(n);
  }
  if (d < -1) {
    if (H(n->right->right) < H(n->right->left)) n->right = RotateRight(n->right);
    return RotateLeft(n);
  }
  return n;
}

// Descends to an empty place and rebalances on the way back up. An equal key clears ok, and the
// path then returns unchanged.
NameNode* Insert(const NameIndex* x, NameNode* n, NameNode* node, const char* name, size_t len, uint16_t id,
                 bool& ok) {
  if (!n) {
    ok = true;
    return node;
  }
  int c = KeyCompare(x, name, len, id, n->entry);
  if (c == 0) {
    ok = false;
    return n;
  }
  if (c < 0) n->left = Insert(x, n->left, node, name, len, id, ok);
  else n->right = Insert(x, n->right, node, name, len, id, ok);
  return ok ? Balance(n) : n;
}

// Unlinks the rightmost node and returns the remaining subtree, rebalanced along the path. The
// subtree must not be empty.
NameNode* DetachMax(NameNode* n, NameNode*& out) {
  if (!n->right) {
    out = n;
    return n->left;
  }
  n->right = DetachMax(n->right, out);
  return Balance(n);
}

NameNode* DetachMin(NameNode* n, NameNode*& out) {
  if (!n->left) {
    out = n;
    return n->right;
  }
  n->left = DetachMin(n->left, out);
  return Balance(n);
}

// Searches by the entry's current name and id. Out stays null when nothing was removed, and then
// no node on the path is rebalanced.
NameNode* Remove(const NameIndex* x, NameNode* n, const TableEntryRecord* e, const char* name, size_t len,
                 NameNode*& out) {
  if (!n) return nullptr;
  int c = KeyCompare(x, name, len, e->head.id, n->entry);
  if (c < 0) {
    n->left = Remove(x, n->left, e, name, len, out);
  } else if (c > 0) {
    n->right = Remove(x, n->right, e, name, len, out);
  } else {
    // An equal key held by a different entry is not a match, so that entry stays.
    if (n->entry != e) return n;
    if (n->left) {
      // The node takes the entry of its in-order predecessor.
      NameNode* p = nullptr;
      n->left = DetachMax(n->left, p);
      n->entry = p->entry;
      out = p;
    } else if (n->right) {
      NameNode* s = nullptr;
      n->right = DetachMin(n->right, s);
      n->entry = s->entry;
      out = s;
    } else {
      out = n;
      return nullptr;
    }
  }
  return out ? Balance(n) : n;
}

void FreeTree(NameNode* n) {
  // Recurses to the left only and loops to the right; the right link is read before its node is
  // freed.
  while (n) {
    FreeTree(n->left);
    NameNode* r = n->right;
    MODLXDisposeEx(n);
    n = r;
  }
}

void ResetCursor(NameIndex* x) {
  x->key = nullptr;
  x->key_len = 0;
  x->depth = 0;
}

void Push(NameIndex* x, NameNode* n) {
  // Each visited node is popped before its two children are pushed, so the stack never holds more
  // nodes than the tree has levels. A balanced tree of a million entries has fewer than 30, well
  // within the array.
  if (n && x->depth < static_cast<int32_t>(sizeof x->pending / sizeof x->pending[0])) x->pending[x->depth++] = n;
}

// The bounds lo and hi are the nearest ancestors on either side, and every key must lie strictly
// between them, which also rules out duplicates. Heights are computed afresh from the bottom and
// compared with the stored ones.
bool Check(const NameIndex* x, const NameNode* n, const TableEntryRecord* lo, const TableEntryRecord* hi,
           int32_t& count, int& height) {
  if (!n) {
    height = 0;
    return true;
  }
  ++count;
  const char* s = NodeName(n->entry);
  if (lo && KeyCompare(x, s, Bare(x, s), n->entry->head.id, lo) <= 0) return false;
  if (hi && KeyCompare(x, s, Bare(x, s), n->entry->head.id, hi) >= 0) return false;
  int hl = 0, hr = 0;
  if (!Check(x, n->left, lo, n->entry, count, hl) || !Check(x, n->right, n->entry, hi, count, hr)) return false;
  if (hl - hr > 1 || hr - hl > 1) return false;
  height = (hl > hr ? hl : hr) + 1;
  return height == n->height;
}

}  // namespace

NameIndex* NameIndexNew(bool repeat, bool case_sensitive) {
  auto* x = static_cast<NameIndex*>(MODLXNewEx(sizeof(NameIndex)));
  if (!x) return nullptr;
  x->repeat = repeat;
  x->case_sensitive = case_sensitive;
  return x;
}

void NameIndexFree(NameIndex* x) {
  if (!x) return;
  FreeTree(x->root);
  MODLXDisposeEx(x);
}

NameNode* NameIndexNewNode() { return static_cast<NameNode*>(MODLXNewEx(sizeof(NameNode))); }

void NameIndexFreeNode(NameNode* n) { MODLXDisposeEx(n); }

// Takes over the spare node: it goes into the tree or, when the key already exists, is freed here,
// so the caller must not use it after either outcome. Name and id must be final before the call,
// since they fix the position.
bool NameIndexAdd(NameIndex* x, TableEntryRecord* e, NameNode* spare) {
  NameNode* node = spare ? spare : NameIndexNewNode();
  if (!node) return false;
  *node = NameNode{1, nullptr, nullptr, e};
  ResetCursor(x);
  const char* s = NodeName(e);
  bool ok = false;
  x->root = Insert(x, x->root, node, s, Bare(x, s), e->head.id, ok);
  if (!ok) {
    NameIndexFreeNode(node);
    return false;
  }
  ++x->count;
  return true;
}

// Must run before the entry's name or id changes, because the search uses both. The returned node
// belongs to the caller and may be one that held another entry.
NameNode* NameIndexRemove(NameIndex* x, TableEntryRecord* e) {
  ResetCursor(x);
  const char* s = NodeName(e);
  NameNode* out = nullptr;
  x->root = Remove(x, x->root, e, s, Bare(x, s), out);
  if (out) --x->count;
  return out;
}

// The given name must come without id digits. The cursor keeps the stored name of the entry found,
// not the caller's buffer, so that name must stay allocated during the walk.
TableEntryRecord* NameIndexFirst(NameIndex* x, const char* name, size_t len) {
  ResetCursor(x);
  NameNode* n = x->root;
  while (n) {
    int c = NameCompare(x, name, len, n->entry);
    if (c == 0) break;
    n = c < 0 ? n->left : n->right;
  }
  if (!n) return nullptr;
  // Every other entry of the name lies in this node's subtree.
  x->key = NodeName(n->entry);
  x->key_len = Bare(x, x->key);
  Push(x, n->right);
  Push(x, n->left);
  return n->entry;
}

// Yields entries in the order the subtrees are visited, which is not id order. A node of another
// name is not a dead end: if the key sorts before it, more matches can lie only to its left,
// otherwise only to its right. At the end the cursor is cleared, and further calls return null.
TableEntryRecord* NameIndexNext(NameIndex* x) {
  if (!x->key) return nullptr;
  while (x->depth > 0) {
    NameNode* n = x->pending[--x->depth];
    int c = NameCompare(x, x->key, x->key_len, n->entry);
    if (c == 0) {
      Push(x, n->right);
      Push(x, n->left);
      return n->entry;
    }
    // Only one side can hold more of the name.
    Push(x, c < 0 ? n->left : n->right);
  }
  ResetCursor(x);
  return nullptr;
}

int32_t NameIndexHeight(const NameIndex* x) { return H(x->root); }

bool NameIndexValid(const NameIndex* x) {
  int32_t count = 0;
  int height = 0;
  // The count is compared last, after the walk has filled it in.
  return Check(x, x->root, nullptr, nullptr, count, height) && count == x->count;
}

}  // namespace qv::engine::table
