// Properties and Property over the variable tables: the application's
// system variables ("_SystemDefaults_") and a drawing's variables
// ("_DrawingDefaults_"), named through the automation-name map RCDATA 101,
// whose Value reads and writes the variable's text by its declared type.
#include "convert.h"
#include "table_collections.h"
#include "variables.h"

namespace norvax {

// The two parameter sets differ in table name and owner kind. The owner kind is also what
// get_Domain reads, so it has to agree with the table named beside it.
const TableParams kAppPropertiesParams = {"_SystemDefaults_", TableOwnerKind::kApplication, kNameMapId,
                                          &IID_IDispatch, NoOwnerApplication::kFail};
const TableParams kDrawingPropertiesParams = {"_DrawingDefaults_", TableOwnerKind::kDrawing, kNameMapId,
                                              &IID_IDispatch, NoOwnerApplication::kFail};

namespace {

// norvDomainApp and norvDomainDrawing.
constexpr LONG kDomainApp = 1;
constexpr LONG kDomainDrawing = 2;

// One variable seen as a Property. The object stores no value: type and value calls resolve the
// collection's table again and look the variable up by entry id, so they see its present text and
// not a copy from the time the object was made.
class PropertyObject final : public TableEntryObject<IProperty> {
 public:
  // Counts this object as a user of the shared type information; the destructor gives the use
  // back, and the last one to go drops the cached copy.
  explicit PropertyObject(TableCollectionLink* collection) : TableEntryObject(collection) { TypeInfo().AddUse(); }

  NORVAX_DISPATCH_MEMBERS(IProperty, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IProperty)

  static TypeInfoHolder& TypeInfo() {
    // One holder serves all objects of the class. It is built on the first call and must outlive
    // them, hence the static.
    static TypeInfoHolder holder{IID_IProperty};
    return holder;
  }

  HRESULT get_Application(IDispatch** out) override { return EntryApplication(out); }
  // Answers 0xFF for any variable without consulting the table, so it succeeds even when the table
  // can no longer be resolved.
  HRESULT get_Builtin(NORV_BOOL* out) override {
    if (!out) return Collection()->Report(kMsgBadPointer, E_POINTER);
    *out = 0xFF;
    return S_OK;
  }
  // Derived from the collection and not from the variable: an entry of _SystemDefaults_ answers 1
  // and one of _DrawingDefaults_ answers 2.
  HRESULT get_Domain(LONG* out) override {
    if (!out) return Collection()->Report(kMsgBadPointer, E_POINTER);
    *out = Collection()->Params().owner == TableOwnerKind::kApplication ? kDomainApp : kDomainDrawing;
    return S_OK;
  }
  HRESULT get_ID(LONG* out) override { return EntryID(out); }
  HRESULT get_Index(LONG* out) override { return EntryIndex(out); }
  HRESULT get_Name(BSTR* out) override { return EntryName(out); }
  HRESULT get_Parent(IDispatch** out) override { return EntryParent(out); }
  HRESULT get_ReadOnly(NORV_BOOL* out) override {
    if (!out) return Collection()->Report(kMsgBadPointer, E_POINTER);
    *out = 0;
    return S_OK;
  }
  HRESULT put_ReadOnly(NORV_BOOL) override { return E_FAIL; }
  // Reports the type a client sees, which can differ from the declared one: VT_UI4 is reported as
  // VT_I4, and a variable with several VT_R8 elements as VT_ARRAY | VT_R8, 0x2005. The result
  // stays 0 on failure.
  HRESULT get_Type(int16_t* out) override {
    if (!out) return Collection()->Report(kMsgBadPointer, E_POINTER);
    *out = 0;
    // The table is asked for on each call and may be gone, in which case the call ends with
    // OLE_E_BLANK.
    TableRecord* table = Collection()->ResolveTable();
    if (!table) return Collection()->Report(kMsgTableInvalid, OLE_E_BLANK);
    VARTYPE type = VT_EMPTY;
    const HRESULT hr = VariableTypeOf(table, EntryId(), &type);
    if (SUCCEEDED(hr)) *out = static_cast<int16_t>(type);
    return hr;
  }
  // The LONG argument is ignored. The result is set to empty before anything can fail, so the
  // caller may clear it whatever the outcome.
  HRESULT get_Value(LONG, VARIANT* out) override {
    if (!out) return Collection()->Report(kMsgBadPointer, E_POINTER);
    VariantInit(out);
    TableRecord* table = Collection()->ResolveTable();
    if (!table) return Collection()->Report(kMsgTableInvalid, OLE_E_BLANK);
    // Left uninitialised on purpose: VariableGetValue initialises it before its first return,
    // which is what makes the VariantClear below valid on its failure paths too.
    VARIANT value;
    HRESULT hr = VariableGetValue(table, EntryId(), &value);
    if (SUCCEEDED(hr)) hr = EngineValueToVariant(out, &value, true);
    VariantClear(&value);
    return hr;
  }
  // The reverse path of get_Value: client value to engine value, then to the variable's text. The
  // argument stays the caller's; only the converted copy is cleared here.
  HRESULT put_Value(LONG, VARIANT value) override {
    TableRecord* table = Collection()->ResolveTable();
    if (!table) return Collection()->Report(kMsgTableInvalid, OLE_E_BLANK);
    VARIANT engine;
    // Needed before the conversion, because the copy is cleared even when the conversion fails.
    VariantInit(&engine);
    HRESULT hr = VariantToEngineValue(&engine, &value, VT_EMPTY);
    // An array is written up to the declared element count. For a variable of three elements, an
    // array holding 1 and 2 becomes the text "1,2,", and the empty last piece reads back as 0.
    if (SUCCEEDED(hr)) hr = VariableSetValue(table, EntryId(), &engine);
    VariantClear(&engine);
    return hr;
  }
  HRESULT Delete() override { return EntryDelete(); }
  HRESULT Duplicate(BSTR, IDispatch** out) override {
    if (!out) return Collection()->Report(kMsgBadPointer, E_POINTER);
    *out = nullptr;
    return Collection()->Report(kMsgNotImplemented, E_NOTIMPL);
  }

 protected:
  ~PropertyObject() override { TypeInfo().ReleaseUse(); }
  void* FindInterface(REFIID iid) override { return ItemInterfaceOf(iid, IID_IProperty); }
};

// One class serves both owners. The constructor overload selects the parameter set and passes null
// for the owner that does not apply.
class PropertiesCollection final : public TableCollection<IProperties> {
 public:
  explicit PropertiesCollection(ApplicationObject* owner) : TableCollection(kAppPropertiesParams, owner, nullptr) {
    TypeInfo().AddUse();
  }
  explicit PropertiesCollection(DrawingObject* owner) : TableCollection(kDrawingPropertiesParams, nullptr, owner) {
    TypeInfo().AddUse();
  }

  NORVAX_DISPATCH_MEMBERS(IProperties, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IProperties)

  static TypeInfoHolder& TypeInfo() {
    static TypeInfoHolder holder{IID_IProperties};
    return holder;
  }

  HRESULT Add(BSTR, VARIANT, VARIANT, VARIANT, IDispatch** out) override {
    if (!out) return Report(kMsgBadPointer, E_POINTER);
    *out = nullptr;
    return Report(kMsgNotImplemented, E_NOTIMPL);
  }
  HRESULT Edit() override { return Report(kMsgNotImplemented, E_NOTIMPL); }
  HRESULT Enumerate(VARIANT* ids, VARIANT* names, VARIANT* types) override {
    if (!ids || !names || !types) return Report(kMsgBadPointer, E_POINTER);
    return Report(kMsgNotImplemented, E_NOTIMPL);
  }

 protected:
  ~PropertiesCollection() override { TypeInfo().ReleaseUse(); }
  void* FindInterface(REFIID iid) override { return CollectionInterfaceOf(iid, IID_IProperties); }
  // Makes the Property for an entry, linked to this collection. With nothrow a lack of memory
  // shows as a null pointer instead of an exception.
  TableEntryLink* NewEntryObject() override { return new (std::nothrow) PropertyObject(this); }
};

}  // namespace

// The owner's type picks the constructor, and with it the table. InstallTableCollections registers
// this maker and the next one.
HRESULT MakeAppProperties(ApplicationObject* owner, IUnknown** out) {
  return MakeTableCollection<PropertiesCollection>(owner, out);
}

HRESULT MakeDrawingProperties(DrawingObject* owner, IUnknown** out) {
  return MakeDrawingTableCollection<PropertiesCollection>(owner, out);
}

}  // namespace norvax
