// The description a line-style or brush-style object keeps for itself:
// the engine's entries have none, so it lives and goes with the object.
#pragma once

#include "convert.h"
#include "ole/ole.h"

namespace norvax {

class ItemDescription {
 public:
  ItemDescription() = default;
  ItemDescription(const ItemDescription&) = delete;
  ItemDescription& operator=(const ItemDescription&) = delete;
  ~ItemDescription() { SysFreeString(text_); }

  bool Has() const { return text_ != nullptr; }
  // A copy of the text (the caller has checked Has()); E_OUTOFMEMORY.
  HRESULT CopyTo(BSTR* out) const {
    *out = SysAllocStringLen(text_, SysStringLen(text_));
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  // Keeps a copy of the text up to its first zero character.
  HRESULT Set(BSTR value) {
    BSTR copy = SysAllocString(value ? value : u"");
    if (!copy) return E_OUTOFMEMORY;
    SysFreeString(text_);
    text_ = copy;
    return S_OK;
  }

 private:
  BSTR text_ = nullptr;
};

// After an Add: a Description argument that is a string becomes the new
// item's description through the item's Description put.
template <class Item>
void PutDescriptionFrom(const VARIANT& description, IDispatch* item) {
  BSTR text = nullptr;
  if (!item || !VariantToBstr(description, &text)) return;
  static_cast<Item*>(item)->put_Description(text);
  SysFreeString(text);
}

}  // namespace norvax
