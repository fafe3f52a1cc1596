// Maps, lists and the pointer array.  A map keeps its entries in a doubly
// linked list in insertion order (the POSITIONs of a walk) and finds them
// through a hash index; every entry and list node is its own allocation, so
// a POSITION stays valid until its own element is removed.
#include "mfc/collections.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "internal.h"

namespace qv::mfc {

// One core for every map: keys as bytes, values as one pointer.
struct MapEntry {
  MapEntry* next = nullptr;
  MapEntry* prev = nullptr;
  // Holds the raw key bytes: two for a WORD, the characters without terminator for a string, the
  // address itself for a pointer.
  std::string key;
  // One pointer-sized slot that serves both void* and CObject* maps. The map doesn't own what it
  // points to.
  void* value = nullptr;
};

// Two views of the same entries: the linked list gives the walking order and is what Clear frees,
// while the index gives quick lookup. An entry must enter and leave both together, or a lookup
// would reach freed memory or a walk would miss it.
struct MapImpl {
  MapEntry* head = nullptr;
  MapEntry* tail = nullptr;
  std::unordered_map<std::string, MapEntry*> index;
  // Just the number reported by GetHashTableSize. InitHashTable also uses its argument to reserve
  // room in the index, which then picks its own bucket count.
  UINT hash_size = 17;

  ~MapImpl() { Clear(); }
  void Clear() {
    for (MapEntry* e = head; e;) {
      // The link must be read before the entry holding it is deleted.
      MapEntry* n = e->next;
      delete e;
      e = n;
    }
    head = tail = nullptr;
    // The index holds plain pointers, so clearing it after the entries are gone is fine: it drops
    // the pointers without following them.
    index.clear();
  }
  MapEntry* Find(const std::string& key) const {
    auto it = index.find(key);
    return it == index.end() ? nullptr : it->second;
  }
  // A key that exists yields its old entry, with value and place in the walk unchanged. A new key
  // gets a null value at the tail, so walks meet keys in the order they were first added.
  MapEntry* Insert(const std::string& key) {
    if (MapEntry* e = Find(key)) return e;
    auto* e = new MapEntry;
    e->key = key;
    e->prev = tail;
    if (tail)
      tail->next = e;
    else
      head = e;
    tail = e;
    try {
      // Adding to the index can throw for lack of memory when the entry is already in the list.
      // The handler takes it out again and rethrows, so the map is as it was before the call.
      index.emplace(key, e);
    } catch (...) {
      Unlink(e);
      delete e;
      throw;
    }
    return e;
  }
  // Closes the gap around an entry: with A, B, C, unlinking B makes A point to C and C back to A.
  // At either end head or tail takes the place of the absent neighbour. It neither frees the entry
  // nor touches the index.
  void Unlink(MapEntry* e) {
    (e->prev ? e->prev->next : head) = e->next;
    (e->next ? e->next->prev : tail) = e->prev;
  }
  bool Remove(const std::string& key) {
    MapEntry* e = Find(key);
    if (!e) return false;
    // The index entry goes while the pointer is still good, then Unlink reads the entry's links,
    // and the delete comes last.
    index.erase(key);
    Unlink(e);
    delete e;
    return true;
  }
};

}  // namespace qv::mfc

namespace {

using qv::mfc::MapEntry;

// The explicit size keeps zero bytes in the key, so 0x0041 is stored as two bytes. Their order is
// the machine's own, which is enough for keys that stay in memory and return through FromKey.
std::string KeyOf(WORD k) { return std::string(reinterpret_cast<const char*>(&k), sizeof k); }
// Null and the empty string give the same key, so they share one entry. Text is compared byte for
// byte, hence case matters.
std::string KeyOf(LPCTSTR k) { return k ? std::string(k) : std::string(); }
// Compares by address, not by what the pointer refers to.
std::string KeyOf(void* k) { return std::string(reinterpret_cast<const char*>(&k), sizeof k); }

// The string has exactly the size of k because KeyOf for the same type built it. memcpy avoids
// assuming that the string's buffer is aligned for the type.
void FromKey(const std::string& s, WORD& k) { std::memcpy(&k, s.data(), sizeof k); }
void FromKey(const std::string& s, CString& k) { k = CString(s.data(), static_cast<int>(s.size())); }
void FromKey(const std::string& s, void*& k) { std::memcpy(&k, s.data(), sizeof k); }

template <class V>
V& ValueRef(MapEntry* e) {
  // Gives the slot itself, so assigning through the reference changes the stored value. V must be
  // as large as a void*.
  return *reinterpret_cast<V*>(&e->value);
}

}  // namespace

// Wraps one MapImpl in a typed map class; KeyArg is the type callers look up with, Key the type a
// walk hands back. operator[] inserts a missing key with a null value, whereas Lookup reports
// FALSE and leaves its output alone. GetNextAssoc advances the position before returning, so the
// caller may remove the entry just read; a null position throws. Removing entries or destroying
// the map doesn't delete the objects the values point to.
#define QV_MFC_MAP_IMPL(Name, Key, KeyArg, Value)                                          \
  IMPLEMENT_DYNAMIC(Name, CObject)                                                         \
  Name::Name(int) : impl_(new qv::mfc::MapImpl) {}                                         \
  Name::~Name() { delete impl_; }                                                          \
  int Name::GetCount() const { return static_cast<int>(impl_->index.size()); }             \
  BOOL Name::IsEmpty() const { return impl_->index.empty(); }                              \
  BOOL Name::Lookup(KeyArg key, Value& value) const {                                      \
    MapEntry* e = impl_->Find(KeyOf(key));                                                 \
    if (!e) return FALSE;                                                                  \
    value = ValueRef<Value>(e);                                                            \
    return TRUE;                                                                           \
  }                                                                                        \
  Value& Name::operator[](KeyArg key) { return ValueRef<Value>(impl_->Insert(KeyOf(key))); } \
  void Name::SetAt(KeyArg key, Value value) { (*this)[key] = value; }                      \
  BOOL Name::RemoveKey(KeyArg key) { return impl_->Remove(KeyOf(key)); }                   \
  void Name::RemoveAll() { impl_->Clear(); }                                               \
  POSITION Name::GetStartPosition() const { return reinterpret_cast<POSITION>(impl_->head); } \
  void Name::GetNextAssoc(POSITION& position, Key& key, Value& value) const {              \
    auto* e = reinterpret_cast<MapEntry*>(position);                                       \
    if (!e) AfxThrowNotSupportedException();                                               \
    FromKey(e->key, key);                                                                  \
    value = ValueRef<Value>(e);                                                            \
    position = reinterpret_cast<POSITION>(e->next);                                        \
  }                                                                                        \
  UINT Name::GetHashTableSize() const { return impl_->hash_size; }                         \
  void Name::InitHashTable(UINT size, BOOL) {                                              \
    impl_->hash_size = size;                                                               \
    impl_->index.reserve(size);                                                            \
  }

// ValueRef and the list code treat a void* slot as a CObject*, so the sizes must agree.
static_assert(sizeof(CObject*) == sizeof(void*));
// The three arguments after the name are the key as returned, the key as passed in, and the value.
// They differ for the string maps, which take an LPCTSTR but hand back a CString.
QV_MFC_MAP_IMPL(CMapWordToOb, WORD, WORD, CObject*)
QV_MFC_MAP_IMPL(CMapStringToPtr, CString, LPCTSTR, void*)
QV_MFC_MAP_IMPL(CMapStringToOb, CString, LPCTSTR, CObject*)
QV_MFC_MAP_IMPL(CMapPtrToPtr, void*, void*, void*)

namespace qv::mfc {

struct ListNode {
  ListNode* next = nullptr;
  ListNode* prev = nullptr;
  // Held but not owned: deleting a node leaves the object alone.
  void* value = nullptr;
};

}  // namespace qv::mfc

namespace {

using qv::mfc::ListNode;

// A POSITION is the node's address in disguise. The null test also covers empty lists, because the
// head and tail methods pass head_ or tail_ through here and so throw instead of following a null
// pointer.
ListNode* NodeOf(POSITION p) {
  if (!p) AfxThrowNotSupportedException();
  return reinterpret_cast<ListNode*>(p);
}
POSITION PosOf(ListNode* n) { return reinterpret_cast<POSITION>(n); }

}  // namespace

// Builds a typed list over ListNode. RemoveHead and RemoveTail copy the value before RemoveAt
// frees its node. GetNext and GetPrev answer the current element and move the position on, which
// becomes null past the end. A null position makes InsertBefore add at the head and InsertAfter at
// the tail. Find begins after start_after, so passing the last hit continues the search; null
// starts at the head. FindIndex walks from the head, so its cost grows with the index, and it
// answers null when out of range.
#define QV_MFC_LIST_IMPL(Name, Value)                                                        \
  IMPLEMENT_DYNAMIC(Name, CObject)                                                           \
  Name::Name(int) : head_(nullptr), tail_(nullptr), count_(0) {}                             \
  Name::~Name() { RemoveAll(); }                                                             \
  int Name::GetCount() const { return count_; }                                              \
  BOOL Name::IsEmpty() const { return count_ == 0; }                                         \
  Value& Name::GetHead() { return reinterpret_cast<Value&>(NodeOf(PosOf(head_))->value); }   \
  Value Name::GetHead() const { return static_cast<Value>(NodeOf(PosOf(head_))->value); }    \
  Value& Name::GetTail() { return reinterpret_cast<Value&>(NodeOf(PosOf(tail_))->value); }   \
  Value Name::GetTail() const { return static_cast<Value>(NodeOf(PosOf(tail_))->value); }    \
  Value Name::RemoveHead() {                                                                 \
    Value v = static_cast<Value>(NodeOf(PosOf(head_))->value);                               \
    RemoveAt(PosOf(head_));                                                                  \
    return v;                                                                                \
  }                                                                                          \
  Value Name::RemoveTail() {                                                                 \
    Value v = static_cast<Value>(NodeOf(PosOf(tail_))->value);                               \
    RemoveAt(PosOf(tail_));                                                                  \
    return v;                                                                                \
  }                                                                                          \
  POSITION Name::AddHead(Value value) {                                                      \
    auto* n = new ListNode;                                                                  \
    n->value = value;                                                                        \
    n->next = head_;                                                                         \
    (head_ ? head_->prev : tail_) = n;                                                       \
    head_ = n;                                                                               \
    ++count_;                                                                                \
    return PosOf(n);                                                                         \
  }                                                                                          \
  POSITION Name::AddTail(Value value) {                                                      \
    auto* n = new ListNode;                                                                  \
    n->value = value;                                                                        \
    n->prev = tail_;                                                                         \
    (tail_ ? tail_->next : head_) = n;                                                       \
    tail_ = n;                                                                               \
    ++count_;                                                                                \
    return PosOf(n);                                                                         \
  }                                                                                          \
  void Name::RemoveAll() {                                                                   \
    for (ListNode* n = head_; n;) {                                                          \
      ListNode* next = n->next;                                                              \
      delete n;                                                                              \
      n = next;                                                                              \
    }                                                                                        \
    head_ = tail_ = nullptr;                                                                 \
    count_ = 0;                                                                              \
  }                                                                                          \
  POSITION Name::GetHeadPosition() const { return PosOf(head_); }                            \
  POSITION Name::GetTailPosition() const { return PosOf(tail_); }                            \
  Value& Name::GetNext(POSITION& position) {                                                 \
    ListNode* n = NodeOf(position);                                                          \
    position = PosOf(n->next);                                                               \
    return reinterpret_cast<Value&>(n->value);                                               \
  }                                                                                          \
  Value Name::GetNext(POSITION& position) const {                                            \
    ListNode* n = NodeOf(position);                                                          \
    position = PosOf(n->next);                                                               \
    return static_cast<Value>(n->value);                                                     \
  }                                                                                          \
  Value& Name::GetPrev(POSITION& position) {                                                 \
    ListNode* n = NodeOf(position);                                                          \
    position = PosOf(n->prev);                                                               \
    return reinterpret_cast<Value&>(n->value);                                               \
  }                                                                                          \
  Value Name::GetPrev(POSITION& position) const {                                            \
    ListNode* n = NodeOf(position);                                                          \
    position = PosOf(n->prev);                                                               \
    return static_cast<Value>(n->value);                                                     \
  }                                                                                          \
  Value& Name::GetAt(POSITION position) { return reinterpret_cast<Value&>(NodeOf(position)->value); } \
  Value Name::GetAt(POSITION position) const { return static_cast<Value>(NodeOf(position)->value); } \
  void Name::SetAt(POSITION position, Value value) { NodeOf(position)->value = value; }     \
  void Name::RemoveAt(POSITION position) {                                                   \
    ListNode* n = NodeOf(position);                                                          \
    (n->prev ? n->prev->next : head_) = n->next;                                             \
    (n->next ? n->next->prev : tail_) = n->prev;                                             \
    delete n;                                                                                \
    --count_;                                                                                \
  }                                                                                          \
  POSITION Name::InsertBefore(POSITION position, Value value) {                              \
    if (!position) return AddHead(value);                                                    \
    ListNode* at = NodeOf(position);                                                         \
    auto* n = new ListNode;                                                                  \
    n->value = value;                                                                        \
    n->next = at;                                                                            \
    n->prev = at->prev;                                                                      \
    (at->prev ? at->prev->next : head_) = n;                                                 \
    at->prev = n;                                                                            \
    ++count_;                                                                                \
    return PosOf(n);                                                                         \
  }                                                                                          \
  POSITION Name::InsertAfter(POSITION position, Value value) {                               \
    if (!position) return AddTail(value);                                                    \
    ListNode* at = NodeOf(position);                                                         \
    auto* n = new ListNode;                                                                  \
    n->value = value;                                                                        \
    n->prev = at;                                                                            \
    n->next = at->next;                                                                      \
    (at->next ? at->next->prev : tail_) = n;                                                 \
    at->next = n;                                                                            \
    ++count_;                                                                                \
    return PosOf(n);                                                                         \
  }                                                                                          \
  POSITION Name::Find(Value value, POSITION start_after) const {                            \
    ListNode* n = start_after ? NodeOf(start_after)->next : head_;                           \
    for (; n; n = n->next)                                                                   \
      if (n->value == value) return PosOf(n);                                                \
    return nullptr;                                                                          \
  }                                                                                          \
  POSITION Name::FindIndex(int index) const {                                                \
    if (index < 0 || index >= count_) return nullptr;                                        \
    ListNode* n = head_;                                                                     \
    while (index-- > 0) n = n->next;                                                         \
    return PosOf(n);                                                                         \
  }

// Both lists share one node type and differ just in the value type. Emptying a CObList frees its
// nodes, not the CObjects.
QV_MFC_LIST_IMPL(CObList, CObject*)
QV_MFC_LIST_IMPL(CPtrList, void*)

IMPLEMENT_DYNAMIC(CPtrArray, CObject)

CPtrArray::CPtrArray() : data_(nullptr), size_(0), capacity_(0), grow_by_(0) {}
// Frees the block of pointers, not the things they point to.
CPtrArray::~CPtrArray() { std::free(data_); }

int CPtrArray::GetSize() const { return size_; }
// Gives -1 for an empty array, so a loop running up to and including it does nothing.
int CPtrArray::GetUpperBound() const { return size_ - 1; }

// Resizes in either direction. Shrinking only lowers size_ and keeps the block, so growing again
// within the capacity needs no allocation. A negative grow_by keeps the earlier step, and zero
// selects the automatic one.
void CPtrArray::SetSize(int new_size, int grow_by) {
  if (new_size < 0) AfxThrowNotSupportedException();
  if (grow_by >= 0) grow_by_ = grow_by;
  if (new_size > capacity_) {
    // The automatic step is an eighth of the size, held between 4 and 1024: size 10 gives 4, size
    // 800 gives 100 and size 20000 gives 1024.
    int step = grow_by_ > 0 ? grow_by_ : (size_ / 8 < 4 ? 4 : (size_ / 8 > 1024 ? 1024 : size_ / 8));
    // The sum is made in 64 bits, as capacity plus step could exceed an int.
    long long want = capacity_ + step;
    // The step is a minimum: with capacity 4 and step 4, asking for 6 allocates 8, but asking for
    // 20 allocates 20.
    if (want < new_size) want = new_size;
    // Limits the block to what an int can count in bytes; with 8-byte pointers that is 268435455
    // elements. It also keeps the cast to int below in range.
    if (want > 0x7FFFFFFF / static_cast<long long>(sizeof(void*))) qv::mfc::ThrowMemory();
    // Kept apart from data_ because a failed realloc returns null and leaves the old block valid.
    // The array then still holds its elements when the exception leaves.
    void* grown = std::realloc(data_, static_cast<size_t>(want) * sizeof(void*));
    if (!grown) qv::mfc::ThrowMemory();
    data_ = static_cast<void**>(grown);
    capacity_ = static_cast<int>(want);
  }
  // Clears slots reused after a shrink as well as fresh ones, so old pointers don't reappear.
  for (int i = size_; i < new_size; ++i) data_[i] = nullptr;
  size_ = new_size;
}

void CPtrArray::FreeExtra() {
  if (size_ == capacity_) return;
  // Handled apart because realloc with a size of zero doesn't behave the same everywhere.
  if (size_ == 0) {
    std::free(data_);
    data_ = nullptr;
    capacity_ = 0;
    return;
  }
  void* shrunk = std::realloc(data_, static_cast<size_t>(size_) * sizeof(void*));
  // If shrinking fails the old block is still good, so the array carries on with its spare
  // capacity.
  if (shrunk) {
    data_ = static_cast<void**>(shrunk);
    capacity_ = size_;
  }
}

// Gives the block back, unlike SetSize(0), which keeps it for reuse. The growth step survives.
void CPtrArray::RemoveAll() {
  std::free(data_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}

namespace {
// Returns the index so that accessors can test and use it in one expression. Valid values run from
// 0 to size - 1, so an empty array rejects them all.
int Checked(int index, int size) {
  if (index < 0 || index >= size) AfxThrowNotSupportedException();
  return index;
}
}  // namespace

void* CPtrArray::GetAt(int index) const { return data_[Checked(index, size_)]; }
void CPtrArray::SetAt(int index, void* value) { data_[Checked(index, size_)] = value; }
// The reference points into the block, so a later call that grows or frees the array can leave it
// dangling.
void*& CPtrArray::ElementAt(int index) { return data_[Checked(index, size_)]; }
void* CPtrArray::operator[](int index) const { return GetAt(index); }
void*& CPtrArray::operator[](int index) { return ElementAt(index); }
const void** CPtrArray::GetData() const { return const_cast<const void**>(data_); }
void** CPtrArray::GetData() { return data_; }

void CPtrArray::SetAtGrow(int index, void* value) {
  if (index < 0) AfxThrowNotSupportedException();
  // Slots between the old end and index become null: with size 2, setting index 5 gives size 6 and
  // nulls at 2 to 4.
  if (index >= size_) SetSize(index + 1);
  data_[index] = value;
}

int CPtrArray::Add(void* value) {
  // The old size is the new element's index, so it is noted before the array grows.
  int i = size_;
  SetAtGrow(i, value);
  return i;
}

int CPtrArray::Append(const CPtrArray& other) {
  int first = size_;
  // Both sizes are read before SetSize because other may be this same array, whose size_ then
  // changes. Appending A, B to itself gives A, B, A, B.
  int n = other.size_;
  SetSize(size_ + n);
  // other.data_ is read after the resize, so a self-append sees the block at its new address. The
  // test avoids handing null pointers to memmove when both arrays are empty.
  if (n) std::memmove(data_ + first, other.data_, static_cast<size_t>(n) * sizeof(void*));
  return first;
}

void CPtrArray::Copy(const CPtrArray& other) {
  // Copying onto itself has nothing to do, and memcpy doesn't allow overlapping ranges.
  if (this == &other) return;
  SetSize(other.size_);
  if (size_) std::memcpy(data_, other.data_, static_cast<size_t>(size_) * sizeof(void*));
}

void CPtrArray::InsertAt(int index, void* value, int count) {
  if (index < 0 || count < 0) AfxThrowNotSupportedException();
  if (count == 0) return;
  int old = size_;
  if (index >= old) {
    // At or past the end there is nothing to shift. With size 2, inserting one value at index 5
    // gives size 6, and slots 2 to 4 are null.
    SetSize(index + count);
  } else {
    SetSize(old + count);
    // The ranges can overlap, hence memmove. With size 4, index 1 and count 2, elements 1 to 3
    // move to 3 to 5, and the loop below fills 1 and 2.
    std::memmove(data_ + index + count, data_ + index, static_cast<size_t>(old - index) * sizeof(void*));
  }
  for (int i = 0; i < count; ++i) data_[index + i] = value;
}

void CPtrArray::RemoveAt(int index, int count) {
  // Compares against size_ - count instead of adding index and count, whose sum could overflow an
  // int.
  if (index < 0 || count < 0 || index > size_ - count) AfxThrowNotSupportedException();
  // Moves the tail down over the gap: with size 5, index 2 and count 2, the one element at 4 moves
  // to 2 and the size becomes 3.
  std::memmove(data_ + index, data_ + index + count, static_cast<size_t>(size_ - index - count) * sizeof(void*));
  // The capacity stays the same. Slots past the new end keep their old contents until SetSize
  // brings them back as null.
  size_ -= count;
}
