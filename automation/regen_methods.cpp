// RegenMethods and RegenMethod: the application's "_RegenMethods_" table
// (the registered parametric kinds) with each method's description and
// kind; RegenMethodIdFromObject turns a RegenMethod object back into its id.
#include <cstring>

#include "modlx40.h"
#include "ole/bstr.h"
#include "table_collections.h"
#include "table_interfaces.h"

namespace norvax {

const TableParams kRegenMethodsParams = {"_RegenMethods_", TableOwnerKind::kApplication, 0, &IID_IDispatch,
                                         NoOwnerApplication::kTableInvalid};

namespace {

class RegenMethodObject final : public TableEntryObject<IRegenMethod> {
 public:
  explicit RegenMethodObject(TableCollectionLink* collection) : TableEntryObject(collection) { TypeInfo().AddUse(); }

  NORVAX_DISPATCH_MEMBERS(IRegenMethod, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IRegenMethod)

  static TypeInfoHolder& TypeInfo() {
    static TypeInfoHolder holder{IID_IRegenMethod};
    return holder;
  }

  HRESULT get_Application(IDispatch** out) override { return EntryApplication(out); }
  HRESULT get_BasedOn(IDispatch** out) override { return NotImplemented(out); }
  HRESULT get_Description(BSTR* out) override {
    if (!out) return Collection()->Report(kMsgBadPointer, E_POINTER);
    *out = nullptr;
    char text[256] = {};
    RegenMethodDescription(AppGetCurrentApp(), EntryId(), text, sizeof text);
    if (!text[0]) return E_FAIL;
    *out = qv::ole::WideBstrFromAnsi(text);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT get_Detail(int16_t* out) override { return NotImplemented(out); }
  HRESULT put_Detail(int16_t) override { return Collection()->Report(kMsgNotImplemented, E_NOTIMPL); }
  HRESULT get_Index(LONG* out) override { return EntryIndex(out); }
  HRESULT get_Name(BSTR* out) override { return EntryName(out); }
  HRESULT get_Parent(IDispatch** out) override { return EntryParent(out); }
  HRESULT get_Properties(IDispatch** out) override { return NotImplemented(out); }
  HRESULT get_PropertyPage(LONG, BSTR* out) override { return NotImplemented(out); }
  HRESULT get_PropertyPageCount(LONG* out) override { return NotImplemented(out); }
  HRESULT get_Type(LONG* out) override {
    if (!out) return Collection()->Report(kMsgBadPointer, E_POINTER);
    const int32_t kind = RegenMethodGetType(AppGetCurrentApp(), EntryId());
    if (kind == 0xFFFF) return E_FAIL;
    *out = kind;
    return S_OK;
  }
  HRESULT get_Wizard(LONG, BSTR* out) override { return NotImplemented(out); }
  HRESULT get_WizardCount(LONG* out) override { return NotImplemented(out); }
  HRESULT get__TableEntryID(LONG* out) override { return EntryID(out); }
  HRESULT Delete() override { return EntryDelete(); }
  HRESULT RunPropertyPage(IDispatch*, VARIANT, NORV_BOOL* out) override { return NotImplemented(out); }
  HRESULT RunWizard(IDispatch*, VARIANT, NORV_BOOL* out) override { return NotImplemented(out); }

 protected:
  ~RegenMethodObject() override { TypeInfo().ReleaseUse(); }
  void* FindInterface(REFIID iid) override { return ItemInterfaceOf(iid, IID_IRegenMethod); }

 private:
  // E_POINTER without out, else the out value cleared and E_NOTIMPL.
  template <class T>
  HRESULT NotImplemented(T* out) {
    if (!out) return Collection()->Report(kMsgBadPointer, E_POINTER);
    *out = T{};
    return Collection()->Report(kMsgNotImplemented, E_NOTIMPL);
  }
};

class RegenMethodsCollection final : public TableCollection<IRegenMethods> {
 public:
  explicit RegenMethodsCollection(ApplicationObject* owner)
      : TableCollection(kRegenMethodsParams, owner, nullptr) {
    TypeInfo().AddUse();
  }

  NORVAX_DISPATCH_MEMBERS(IRegenMethods, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IRegenMethods)

  static TypeInfoHolder& TypeInfo() {
    static TypeInfoHolder holder{IID_IRegenMethods};
    return holder;
  }

  // Nothing is added: a file name cannot register a kind here.
  HRESULT Add(BSTR, VARIANT* added) override {
    if (!added) return Report(kMsgBadPointer, E_POINTER);
    VariantInit(added);
    return Report(kMsgNotImplemented, E_NOTIMPL);
  }

 protected:
  ~RegenMethodsCollection() override { TypeInfo().ReleaseUse(); }
  void* FindInterface(REFIID iid) override { return CollectionInterfaceOf(iid, IID_IRegenMethods); }
  TableEntryLink* NewEntryObject() override { return new (std::nothrow) RegenMethodObject(this); }
};

}  // namespace

HRESULT MakeRegenMethods(ApplicationObject* owner, IUnknown** out) {
  return MakeTableCollection<RegenMethodsCollection>(owner, out);
}

uint16_t RegenMethodIdFromObject(IUnknown* object) {
  if (!object) return 0;
  IRegenMethod* method = nullptr;
  if (FAILED(object->QueryInterface(IID_IRegenMethod, reinterpret_cast<void**>(&method))) || !method) return 0;
  LONG id = 0;
  const HRESULT hr = method->get__TableEntryID(&id);
  method->Release();
  return SUCCEEDED(hr) && id > 0 && id < 0xFFFF ? static_cast<uint16_t>(id) : 0;
}

}  // namespace norvax
