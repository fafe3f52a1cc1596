// The framework's collections.  Maps iterate in insertion order, so that
// walks are deterministic; list and map POSITIONs stay valid while other
// elements are added or removed.
#pragma once

#include <utility>
#include <vector>

#include "mfc/cstring.h"
#include "mfc/exceptions.h"
#include "mfc/object.h"

namespace qv::mfc {
// Only a pointer to this core appears in the class layout, so the incomplete type is enough here
// and its layout can change without touching users of this header.
struct MapImpl;
}  // namespace qv::mfc

// Keys and values of the maps pass through one ordered core; each map class
// gives it its typed face.
#define QV_MFC_MAP_CLASS(Name, Key, KeyArg, Value)                         \
  class QV_MFC_API Name : public CObject {                                 \
    DECLARE_DYNAMIC(Name)                                                  \
   public:                                                                 \
    explicit Name(int block_size = 10);                                    \
    ~Name() override;                                                      \
    int GetCount() const;                                                  \
    BOOL IsEmpty() const;                                                  \
    BOOL Lookup(KeyArg key, Value& value) const;                           \
    Value& operator[](KeyArg key);                                         \
    void SetAt(KeyArg key, Value value);                                   \
    BOOL RemoveKey(KeyArg key);                                            \
    void RemoveAll();                                                      \
    POSITION GetStartPosition() const;                                     \
    void GetNextAssoc(POSITION& position, Key& key, Value& value) const;   \
    UINT GetHashTableSize() const;                                         \
    void InitHashTable(UINT size, BOOL allocate_now = TRUE);               \
                                                                           \
   private:                                                                \
    qv::mfc::MapImpl* impl_;                                               \
  };

// The Key column is what GetNextAssoc hands back, the KeyArg column what callers pass in. The
// string maps therefore take an LPCTSTR for a lookup but fill in a CString during a walk. The
// macro is undefined after the last map, so a new map class has to be added within this group.
QV_MFC_MAP_CLASS(CMapWordToOb, WORD, WORD, CObject*)
QV_MFC_MAP_CLASS(CMapStringToPtr, CString, LPCTSTR, void*)
QV_MFC_MAP_CLASS(CMapStringToOb, CString, LPCTSTR, CObject*)
QV_MFC_MAP_CLASS(CMapPtrToPtr, void*, void*, void*)
#undef QV_MFC_MAP_CLASS

namespace qv::mfc {
// One node type serves the list classes below, whose element types are both pointers.
struct ListNode;
}  // namespace qv::mfc

// The non-const accessors return a reference to the stored element, so a caller can assign through
// GetHead or GetNext; the const ones return a copy of the pointer. GetNext and GetPrev take the
// position by reference because they move the caller's variable on. A change to the links has to
// keep head_, tail_ and count_ in step.
#define QV_MFC_LIST_CLASS(Name, Value)                                     \
  class QV_MFC_API Name : public CObject {                                 \
    DECLARE_DYNAMIC(Name)                                                  \
   public:                                                                 \
    explicit Name(int block_size = 10);                                    \
    ~Name() override;                                                      \
    int GetCount() const;                                                  \
    BOOL IsEmpty() const;                                                  \
    Value& GetHead();                                                      \
    Value GetHead() const;                                                 \
    Value& GetTail();                                                      \
    Value GetTail() const;                                                 \
    Value RemoveHead();                                                    \
    Value RemoveTail();                                                    \
    POSITION AddHead(Value value);                                         \
    POSITION AddTail(Value value);                                         \
    void RemoveAll();                                                      \
    POSITION GetHeadPosition() const;                                      \
    POSITION GetTailPosition() const;                                      \
    Value& GetNext(POSITION& position);                                    \
    Value GetNext(POSITION& position) const;                               \
    Value& GetPrev(POSITION& position);                                    \
    Value GetPrev(POSITION& position) const;                               \
    Value& GetAt(POSITION position);                                       \
    Value GetAt(POSITION position) const;                                  \
    void SetAt(POSITION position, Value value);                            \
    void RemoveAt(POSITION position);                                      \
    POSITION InsertBefore(POSITION position, Value value);                 \
    POSITION InsertAfter(POSITION position, Value value);                  \
    POSITION Find(Value value, POSITION start_after = nullptr) const;      \
    POSITION FindIndex(int index) const;                                   \
                                                                           \
   private:                                                                \
    qv::mfc::ListNode* head_;                                              \
    qv::mfc::ListNode* tail_;                                              \
    int count_;                                                            \
  };

QV_MFC_LIST_CLASS(CObList, CObject*)
QV_MFC_LIST_CLASS(CPtrList, void*)
#undef QV_MFC_LIST_CLASS

class QV_MFC_API CPtrArray : public CObject {
  DECLARE_DYNAMIC(CPtrArray)
 public:
  CPtrArray();
  ~CPtrArray() override;
  int GetSize() const;
  int GetUpperBound() const;
  // New elements are null; grow_by -1 keeps the growth step.
  void SetSize(int new_size, int grow_by = -1);
  void FreeExtra();
  void RemoveAll();
  void* GetAt(int index) const;
  void SetAt(int index, void* value);
  void*& ElementAt(int index);
  void* operator[](int index) const;
  void*& operator[](int index);
  // The const qualifies the objects pointed to, not the slots: through this pointer an element can
  // still be replaced by another pointer.
  const void** GetData() const;
  void** GetData();
  // Grows the array (nulls) to reach `index` first.
  void SetAtGrow(int index, void* value);
  int Add(void* value);
  int Append(const CPtrArray& other);
  void Copy(const CPtrArray& other);
  void InsertAt(int index, void* value, int count = 1);
  void RemoveAt(int index, int count = 1);

 private:
  // A bare buffer with its own size, capacity and growth step, where CArray below leaves that
  // bookkeeping to std::vector.
  void** data_;
  int size_;
  int capacity_;
  int grow_by_;
};

// A growable array of values; indexes out of range raise the framework's
// not-supported exception instead of touching memory.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() = default;
  ~CArray() override = default;
  // Sizes are signed throughout the interface, so that an empty array can report -1 as its upper
  // bound.
  int GetSize() const { return static_cast<int>(items_.size()); }
  int GetUpperBound() const { return GetSize() - 1; }
  void SetSize(int new_size, int grow_by = -1) {
    if (new_size < 0) AfxThrowNotSupportedException();
    // Growing appends value-initialised elements (0 for numbers, null for pointers), so TYPE needs
    // a default constructor. Shrinking destroys the tail: from 5 to 3, elements 0 to 2 stay.
    items_.resize(static_cast<size_t>(new_size));
  }
  void FreeExtra() { items_.shrink_to_fit(); }
  // The vector keeps its capacity after clear, so refilling need not allocate; FreeExtra
  // afterwards asks for the storage back.
  void RemoveAll() { items_.clear(); }
  TYPE GetAt(int index) const { return items_[Check(index)]; }
  void SetAt(int index, ARG_TYPE value) { items_[Check(index)] = value; }
  // The reference lasts only until the vector reallocates or the element is moved or removed, so
  // don't hold it across Add, InsertAt or SetSize.
  TYPE& ElementAt(int index) { return items_[Check(index)]; }
  const TYPE& operator[](int index) const { return items_[Check(index)]; }
  TYPE& operator[](int index) { return items_[Check(index)]; }
  // Access through this pointer bypasses Check. On an empty array it must not be dereferenced.
  const TYPE* GetData() const { return items_.data(); }
  TYPE* GetData() { return items_.data(); }
  void SetAtGrow(int index, ARG_TYPE value) {
    // Tested before the cast below, which would turn -1 into a huge size_t.
    if (index < 0) AfxThrowNotSupportedException();
    // With 3 elements and index 5 the array grows to 6; elements 3 and 4 are value-initialised and
    // 5 takes the value.
    if (index >= GetSize()) items_.resize(static_cast<size_t>(index) + 1);
    items_[static_cast<size_t>(index)] = value;
  }
  int Add(ARG_TYPE value) {
    items_.push_back(value);
    // The new element's index: adding to 3 elements gives size 4 and returns 3.
    return GetSize() - 1;
  }
  int Append(const CArray& other) {
    // Taken before the insert, since the old size is the index of the first appended element. For
    // an empty `other` it is just the size, and no element is there.
    int first = GetSize();
    items_.insert(items_.end(), other.items_.begin(), other.items_.end());
    return first;
  }
  void Copy(const CArray& other) {
    // Replaces the whole contents; copying an array onto itself leaves it as it was.
    if (this != &other) items_ = other.items_;
  }
  void InsertAt(int index, ARG_TYPE value, int count = 1) {
    if (index < 0 || count < 0) AfxThrowNotSupportedException();
    // An index past the end first fills the gap: with 2 elements, InsertAt(5, v, 2) resizes to 5,
    // then puts v at 5 and 6, for a size of 7. A count of 0 still grows the array to `index`.
    if (index > GetSize()) items_.resize(static_cast<size_t>(index));
    // The insert reads this local copy, not the caller's reference, while elements shift.
    TYPE copy = value;
    items_.insert(items_.begin() + index, static_cast<size_t>(count), copy);
  }
  void RemoveAt(int index, int count = 1) {
    // The range may end exactly at the size: of 5 elements, index 3 with count 2 is accepted and
    // count 3 throws. A count of 0 erases nothing, even at index 5.
    if (index < 0 || count < 0 || index + count > GetSize()) AfxThrowNotSupportedException();
    items_.erase(items_.begin() + index, items_.begin() + index + count);
  }

 private:
  // The element accessors go through here. It relies on the throw not returning, and the negative
  // test comes before the cast to size_t. On an empty array index 0 throws too.
  size_t Check(int index) const {
    if (index < 0 || index >= GetSize()) AfxThrowNotSupportedException();
    return static_cast<size_t>(index);
  }
  // The array's only state; size and capacity are the vector's own.
  std::vector<TYPE> items_;
};
