// An enumerator over a shared, copied list of VARIANTs.
#include "ole/enum_variant.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "ole/variant.h"

namespace qv::ole {
namespace {

// Hands out copies of a fixed list of VARIANTs, a few at a time. CreateEnumVariant copies the
// caller's array into an Items, which clears the values when its last user goes. Each enumerator
// holds a shared pointer to that list and a cursor of its own, so Clone costs no copying and the
// clones advance independently. The list is not changed after creation.
struct Items {
  std::vector<VARIANT> list;
  ~Items() {
    for (VARIANT& v : list) VariantClear(&v);
  }
};

class VariantEnumerator final : public IEnumVARIANT {
 public:
  VariantEnumerator(std::shared_ptr<Items> items, size_t at) : items_(std::move(items)), at_(at) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (std::memcmp(&iid, &IID_IUnknown, sizeof iid) != 0 && std::memcmp(&iid, &IID_IEnumVARIANT, sizeof iid) != 0)
      return E_NOINTERFACE;
    *object = static_cast<IEnumVARIANT*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT Next(ULONG count, VARIANT* out, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    // The caller may leave out fetched only when asking for exactly one item, since S_OK or
    // S_FALSE then tells the whole story.
    if (!out || (!fetched && count != 1)) return E_POINTER;
    ULONG done = 0;
    for (; done < count && at_ < items_->list.size(); ++done) {
      VariantInit(&out[done]);
      HRESULT hr = VariantCopy(&out[done], &items_->list[at_]);
      if (FAILED(hr)) {
        // All or nothing: the copies already made are cleared and the cursor goes back to where
        // the call began, so the same items can be asked for again.
        for (ULONG i = 0; i < done; ++i) VariantClear(&out[i]);
        at_ -= done;
        return hr;
      }
      ++at_;
    }
    if (fetched) *fetched = done;
    return done == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // at_ never exceeds the list size, so this cannot wrap. With 5 items and the cursor at 3,
    // Skip(4) stops at 5 and returns S_FALSE.
    size_t left = items_->list.size() - at_;
    if (count > left) {
      at_ = items_->list.size();
      return S_FALSE;
    }
    at_ += count;
    return S_OK;
  }
  HRESULT Reset() override {
    at_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumVARIANT** copy) override {
    if (!copy) return E_POINTER;
    *copy = new (std::nothrow) VariantEnumerator(items_, at_);
    return *copy ? S_OK : E_OUTOFMEMORY;
  }

 private:
  ~VariantEnumerator() = default;
  std::shared_ptr<Items> items_;
  size_t at_;
  std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT CreateEnumVariant(const VARIANT* items, ULONG count, IEnumVARIANT** out) {
  if (!out || (!items && count)) return E_POINTER;
  *out = nullptr;
  auto list = std::make_shared<Items>();
  list->list.resize(count);
  // Every entry is made empty before the first copy, because a failed copy returns early and
  // ~Items then clears the whole list.
  for (ULONG i = 0; i < count; ++i) VariantInit(&list->list[i]);
  for (ULONG i = 0; i < count; ++i) {
    HRESULT hr = VariantCopy(&list->list[i], &items[i]);
    if (FAILED(hr)) return hr;
  }
  *out = new (std::nothrow) VariantEnumerator(std::move(list), 0);
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace qv::ole
