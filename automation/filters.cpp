// Filters and Filter: the application's "_Filters_" table (the file filters
// found at start-up).  A client lists them, reads each one's name and its
// file-dialog filter string, and deletes entries; the filters' other
// members are not offered.
#include "modlx40.h"
#include "ole/bstr.h"
#include "table_collections.h"
#include "table_interfaces.h"

namespace norvax {

// Exposes an application's engine table as a collection whose entries can be listed, named, read
// for their filter string and deleted. MakeFilters builds the collection for its owner, the
// collection makes items through NewEntryObject, and each item goes back through Collection() to
// reach the engine and to report errors. Listing, naming and deletion come from the shared
// templates; the code here adds the filter string and the refusals for members that are not
// offered.
const TableParams kFiltersParams = {"_Filters_", TableOwnerKind::kApplication, 0, &IID_IApplication,
                                    NoOwnerApplication::kFail};

namespace {

class FilterObject final : public TableEntryObject<IFilter> {
 public:
  // One holder serves all items of this class; the use added here is given back in the destructor,
  // so the two must stay paired.
  explicit FilterObject(TableCollectionLink* collection) : TableEntryObject(collection) { TypeInfo().AddUse(); }

  NORVAX_DISPATCH_MEMBERS(IFilter, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IFilter)

  static TypeInfoHolder& TypeInfo() {
    static TypeInfoHolder holder{IID_IFilter};
    return holder;
  }

  HRESULT get_Application(IDispatch** out) override { return EntryApplication(out); }
  HRESULT get_Description(BSTR* out) override { return Cleared(out); }
  HRESULT get_Error(BSTR* out) override { return Cleared(out); }
  HRESULT get_Extension(BSTR* out) override { return Cleared(out); }
  HRESULT get_ExtensionCount(LONG* out) override { return Cleared(out); }
  // The engine application is looked up at each call because the owner can go while a client still
  // holds the item; the call then returns E_FAIL without setting an error text.
  HRESULT get_FilterString(BSTR* out) override {
    if (!out) return Collection()->Report(kMsgBadPointer, E_POINTER);
    *out = nullptr;
    AppRecord* app = Collection()->EngineApplication();
    if (!app) return E_FAIL;
    char* text = FilterGetFilterString(app, EntryId());
    if (!text) return E_OUTOFMEMORY;
    *out = qv::ole::WideBstrFromAnsi(text);
    // The engine's text is released whether or not the conversion worked, so the result is tested
    // only afterwards. The client receives a separate BSTR.
    MODLXDisposeEx(text);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT get_Index(LONG* out) override { return EntryIndex(out); }
  HRESULT get_OpenFlat(NORV_BOOL* out) override { return Pointed(out); }
  HRESULT get_OpenStream(NORV_BOOL* out) override { return Pointed(out); }
  HRESULT get_Name(BSTR* out) override { return EntryName(out); }
  HRESULT get_Parent(IDispatch** out) override { return EntryParent(out); }
  HRESULT get_Priority(LONG* out) override { return Cleared(out); }
  HRESULT put_Priority(LONG) override { return NotImplemented(); }
  HRESULT get_SaveFlat(NORV_BOOL* out) override { return Pointed(out); }
  HRESULT get_SaveStream(NORV_BOOL* out) override { return Pointed(out); }
  HRESULT get__TableEntryID(LONG* out) override { return EntryID(out); }
  HRESULT Check(BSTR, NORV_BOOL* out) override { return Pointed(out); }
  HRESULT Delete() override { return EntryDelete(); }
  HRESULT Open(BSTR, IDispatch** out) override { return Pointed(out); }
  HRESULT OpenSetupDialog(NORV_BOOL* out) override { return Pointed(out); }
  HRESULT Save(IDispatch*, BSTR, NORV_BOOL* out) override { return Pointed(out); }
  HRESULT SaveSetupDialog(NORV_BOOL* out) override { return Pointed(out); }

 protected:
  ~FilterObject() override { TypeInfo().ReleaseUse(); }
  void* FindInterface(REFIID iid) override { return ItemInterfaceOf(iid, IID_IFilter); }

 private:
  HRESULT NotImplemented() { return Collection()->Report(kMsgNotImplemented, E_NOTIMPL); }
  // Out value cleared (when given), E_NOTIMPL.
  template <class T>
  HRESULT Cleared(T* out) {
    // T{} makes a BSTR or interface pointer null and a LONG 0. A null out is tolerated, so
    // get_Priority(null) still answers E_NOTIMPL.
    if (out) *out = T{};
    return NotImplemented();
  }
  // E_POINTER without out, else cleared and E_NOTIMPL.
  template <class T>
  HRESULT Pointed(T* out) {
    // Here a null out is reported first: get_OpenFlat(null) answers E_POINTER, not E_NOTIMPL.
    if (!out) return Collection()->Report(kMsgBadPointer, E_POINTER);
    return Cleared(out);
  }
};

class FiltersCollection final : public TableCollection<IFilters> {
 public:
  // The drawing owner is null because the parameters name the application as the table's owner.
  explicit FiltersCollection(ApplicationObject* owner) : TableCollection(kFiltersParams, owner, nullptr) {
    TypeInfo().AddUse();
  }

  NORVAX_DISPATCH_MEMBERS(IFilters, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IFilters)

  static TypeInfoHolder& TypeInfo() {
    static TypeInfoHolder holder{IID_IFilters};
    return holder;
  }

  HRESULT Add(BSTR, VARIANT* added) override {
    if (!added) return Report(kMsgBadPointer, E_POINTER);
    return Report(kMsgNotImplemented, E_NOTIMPL);
  }

 protected:
  ~FiltersCollection() override { TypeInfo().ReleaseUse(); }
  void* FindInterface(REFIID iid) override { return CollectionInterfaceOf(iid, IID_IFilters); }
  // The item starts with entry id 0, bound to nothing, and a failed allocation yields null instead
  // of throwing.
  TableEntryLink* NewEntryObject() override { return new (std::nothrow) FilterObject(this); }
};

}  // namespace

// On success the caller takes over the new collection's single reference; on failure out is null.
HRESULT MakeFilters(ApplicationObject* owner, IUnknown** out) {
  return MakeTableCollection<FiltersCollection>(owner, out);
}

}  // namespace norvax
