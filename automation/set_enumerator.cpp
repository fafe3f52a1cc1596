// The enumerator over a copied list of objects.
#include "set_enumerator.h"

#include "module.h"
#include "ole/object.h"

namespace norvax {
namespace {

// Walks a fixed list of IDispatch pointers for a client, with position_ as the one state that
// moves between calls. The constructor copies the list and takes a reference on each entry, so no
// entry may be null; the destructor gives the same references back. MakeSetEnumerator starts at
// position 0, while Clone passes on the current position and the copy then moves by itself.
// position_ stays between 0 and items_.size().
class SetEnumerator final : public qv::ole::ComObject, public IEnumVARIANT {
 public:
  SetEnumerator(IUnknown* outer, const std::vector<IDispatch*>& items, size_t position)
      : ComObject(outer), items_(items), position_(position) {
    for (IDispatch* d : items_) d->AddRef();
    ModuleLock();
  }

  QV_OLE_UNKNOWN_MEMBERS

  HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override {
    // A null fetched is accepted just for count 1, where S_OK or S_FALSE already tells whether an
    // item came.
    if (!items || (count != 1 && !fetched)) return E_POINTER;
    if (fetched) *fetched = 0;
    ULONG n = 0;
    // With 5 items and position_ 3, a count of 4 fills 2 entries, leaves position_ at 5 and ends
    // in S_FALSE.
    for (; n < count && position_ < items_.size(); ++n, ++position_) {
      VariantInit(&items[n]);
      items[n].vt = VT_DISPATCH;
      items[n].pdispVal = items_[position_];
      items_[position_]->AddRef();
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    const size_t left = items_.size() - position_;
    // Comparing with the remainder keeps position_ + count from wrapping where size_t has 32 bits.
    if (count > left) {
      position_ = items_.size();
      return S_FALSE;
    }
    position_ += count;
    return S_OK;
  }
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumVARIANT** copy) override {
    if (!copy) return E_POINTER;
    return qv::ole::CreateObject<SetEnumerator>(nullptr, IID_IEnumVARIANT, reinterpret_cast<void**>(copy), items_,
                                                position_);
  }

 protected:
  ~SetEnumerator() override {
    for (IDispatch* d : items_) d->Release();
    ModuleUnlock();
  }
  void* FindInterface(REFIID iid) override {
    return iid == IID_IEnumVARIANT ? static_cast<IEnumVARIANT*>(this) : nullptr;
  }

 private:
  std::vector<IDispatch*> items_;
  size_t position_;
};

}  // namespace

HRESULT MakeSetEnumerator(const std::vector<IDispatch*>& items, IUnknown** out) {
  return qv::ole::CreateObject<SetEnumerator>(nullptr, IID_IUnknown, reinterpret_cast<void**>(out), items,
                                              size_t{0});
}

}  // namespace norvax
