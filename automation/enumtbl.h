// The table-backed collections: one template for every automation
// collection that shows the entries of an engine table (variables, filters,
// regen methods, named colours, layers, line styles, brush styles).
//
// How an instance is made
// -----------------------
// 1. Describe it with a constant TableParams: the table name, the kind of
//    owner (Application or Drawing object), the name map (kNameMapId for
//    the property collections, 0 for none), the interface the item's Parent
//    asks the owner for, and what Application answers without an owner.
// 2. The item class derives from TableEntryObject<ItemInterface> (its
//    constructor takes the collection's TableCollectionLink*) and writes the
//    item interface's members, calling the Entry* helpers for the common
//    ones (EntryApplication, EntryParent, EntryIndex, EntryName,
//    EntryPutName, EntryID, EntryDelete -- or EntryDeleteWith when the
//    entry's datum is freed by the engine's delete of its kind; Collection()
//    and EntryId() give the rest what they need).  It gives its TypeInfo() holder, the IDispatch
//    members (NORVAX_DISPATCH_MEMBERS) and FindInterface (ItemInterfaceOf).
// 3. The collection class derives from TableCollection<CollectionInterface>
//    (constructor: params, owner), writes the members the template does not
//    supply (Add and the instance's own), NewEntryObject() (a new item with
//    one reference, or null), TypeInfo() and FindInterface
//    (CollectionInterfaceOf).  The collection interface must declare, in
//    this order from slot 7, get_Application, get_Count,
//    Item(VARIANT, IDispatch**), get_Parent and get__NewEnum, and somewhere
//    _FindIndex(LONG, LONG*) and _ObjectFromID(LONG, IDispatch**).
// 4. Its kept-child maker is MakeTableCollection<Class>, installed with
//    SetAppChildMaker / SetDrawingChildMaker from InstallObjectMakers.
//
// Wrapper slots
// -------------
// The engine keeps one uncounted link per table entry.  An entry may have
// several live objects (an enumeration makes a new one while an older one
// lives on): the collection keeps every live object of each entry
// (uncounted) and the slot always holds one of them, the one bound last.
// An object clears the slot only when the slot holds its own link, and then
// hands it to another live object of the entry; a rename that changes the
// id moves them all; when the engine detaches the entry (its last use is
// deleted, or the table goes) every object of the entry is detached.  Items
// and enumerators hold a counted reference to their collection; the
// collection holds its owner without one (the owner calls ForgetOwner
// before it lets the collection go).
#pragma once

#include <cstdint>
#include <new>
#include <unordered_map>
#include <vector>

#include "application.h"
#include "drawing.h"
#include "errors.h"
#include "kept_children.h"
#include "module.h"
#include "modlx/wrapper.h"
#include "ole/enum_variant.h"
#include "type_info.h"

struct TableRecord;

namespace norvax {

enum class TableOwnerKind { kApplication, kDrawing };

// What a collection's (and its items') Application answers without owner.
enum class NoOwnerApplication {
  kFail,          // E_FAIL, no text
  kTableInvalid,  // OLE_E_BLANK "Table object is invalid."
};

// The parameters of one instance of the template.
struct TableParams {
  const char* table_name;          // "_Filters_", "_DrawingDefaults_", ...
  TableOwnerKind owner;            // whose table: AppGetTable or DrawingGetTable
  UINT name_map;                   // RCDATA id of the automation-name map, 0 for none
  const IID* item_parent;          // what an item's Parent asks the owner for
  NoOwnerApplication no_owner_application;
};

class TableCollectionLink;

// The internal link of an entry object: what the engine's wrapper slot
// holds.  IWrapperLink's Attach(null) is the engine detaching the entry;
// the operations after it are the object's own.
struct TableEntryLink : IWrapperLink {
  // Binds the object to another entry (0: to none).
  virtual HRESULT AttachEntry(uint16_t entry_id) = 0;
  virtual HRESULT LinkIndex(LONG* out) = 0;
  virtual HRESULT LinkGetName(BSTR* out) = 0;
  virtual HRESULT LinkPutName(BSTR name) = 0;
  virtual HRESULT LinkId(LONG* out) = 0;
  virtual HRESULT LinkDelete() = 0;
  // The entry the object stands for (0: none, the object is stale).
  virtual uint16_t EntryId() const = 0;
  // The collection sets the id without touching the slot (rename, detach).
  virtual void SetEntryId(uint16_t entry_id) = 0;

 protected:
  ~TableEntryLink() = default;
};

// The collection's internal operations (slots 0 to 7), then the services its
// entry objects and enumerators use.
class TableCollectionLink {
 public:
  virtual HRESULT Application(IDispatch** out) = 0;
  virtual HRESULT Count(LONG* out) = 0;
  // The owner asked for IDispatch (with a reference).
  virtual HRESULT Parent(IDispatch** out) = 0;
  virtual HRESULT NewEnumerator(IUnknown** out) = 0;
  virtual HRESULT ItemOf(VARIANT index, REFIID iid, void** out) = 0;
  virtual HRESULT FindIndex(LONG entry_id, LONG* out) = 0;
  virtual HRESULT ObjectFromId(LONG entry_id, REFIID iid, void** out) = 0;
  virtual HRESULT CreateEntryObject(uint16_t entry_id, REFIID iid, void** out) = 0;

  // The table, looked up through the owner at each use; null: no table.
  virtual TableRecord* ResolveTable() = 0;
  virtual const TableParams& Params() const = 0;
  // Reports with the instance's error source (XApplication or XDrawing).
  virtual HRESULT Report(UINT message, HRESULT result) = 0;
  // The owner asked for iid (E_FAIL without owner).
  virtual HRESULT OwnerAs(REFIID iid, void** out) = 0;
  // The collection's own unknown (for counted references).
  virtual IUnknown* CollectionUnknown() = 0;
  // The wrapper-slot book of live entry objects.
  virtual void Enter(TableEntryLink* link) = 0;
  virtual void Leave(TableEntryLink* link, uint16_t entry_id) = 0;
  // Every live object of the entry is detached; with clear_slot, the
  // entry's slot is cleared too (when it holds one of them).
  virtual void DetachEntry(uint16_t entry_id, bool clear_slot) = 0;
  // Every live object of `from` now stands for `to`.
  virtual void MoveEntry(uint16_t from, uint16_t to) = 0;
  // The live object whose link the entry's slot holds, or null.
  virtual TableEntryLink* Linked(TableRecord* table, uint16_t entry_id) = 0;
  // How many live objects stand for the entry.
  virtual size_t LiveObjects(uint16_t entry_id) const = 0;
  // The owner's engine application (a Drawing owner's application's), or
  // null without owner.
  virtual AppRecord* EngineApplication() = 0;

 protected:
  ~TableCollectionLink() = default;
};

// The parts of a collection that do not depend on its interface.
class TableCollectionCore : public TableCollectionLink {
 public:
  TableCollectionCore(const TableParams& params, ApplicationObject* app_owner, DrawingObject* drawing_owner);

  HRESULT Application(IDispatch** out) override;
  HRESULT Count(LONG* out) override;
  HRESULT Parent(IDispatch** out) override;
  HRESULT NewEnumerator(IUnknown** out) override;
  HRESULT ItemOf(VARIANT index, REFIID iid, void** out) override;
  HRESULT FindIndex(LONG entry_id, LONG* out) override;
  HRESULT ObjectFromId(LONG entry_id, REFIID iid, void** out) override;
  HRESULT CreateEntryObject(uint16_t entry_id, REFIID iid, void** out) override;

  TableRecord* ResolveTable() override;
  const TableParams& Params() const override { return params_; }
  HRESULT Report(UINT message, HRESULT result) override;
  HRESULT OwnerAs(REFIID iid, void** out) override;
  void Enter(TableEntryLink* link) override;
  void Leave(TableEntryLink* link, uint16_t entry_id) override;
  void DetachEntry(uint16_t entry_id, bool clear_slot) override;
  void MoveEntry(uint16_t from, uint16_t to) override;
  TableEntryLink* Linked(TableRecord* table, uint16_t entry_id) override;
  size_t LiveObjects(uint16_t entry_id) const override;
  AppRecord* EngineApplication() override;

  // The owner is going (IKeptChild).
  void ClearOwner();
  bool HasOwner() const;

 protected:
  ~TableCollectionCore() = default;
  // A new entry object of the instance's class, one reference, not bound;
  // null when it cannot be made.
  virtual TableEntryLink* NewEntryObject() = 0;

 private:
  const TableParams& params_;
  AppLink app_owner_;
  DrawingObject* drawing_owner_ = nullptr;
  std::unordered_map<uint16_t, std::vector<TableEntryLink*>> live_;
};

// The enumerator over a collection's table (IEnumVARIANT only).
class TableEnumerator final : public qv::ole::ComObject, public IEnumVARIANT {
 public:
  TableEnumerator(IUnknown* outer, TableCollectionLink* collection, uintptr_t iterator, bool done);
  QV_OLE_UNKNOWN_MEMBERS

  HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumVARIANT** copy) override;

 protected:
  ~TableEnumerator() override;
  void* FindInterface(REFIID iid) override;

 private:
  // The next entry (0 at the end, which sets done).
  uint16_t Step(TableRecord* table);
  TableCollectionLink* collection_;
  uintptr_t iterator_;
  bool done_;
};

// The parts of an entry object that do not depend on its interface.
class TableEntryCore : public TableEntryLink {
 public:
  explicit TableEntryCore(TableCollectionLink* collection);

  // IWrapperLink
  HRESULT Notify(int32_t, intptr_t) override { return S_OK; }
  // The engine detaches the entry (null); anything else is ignored.
  HRESULT Attach(void* engine_object) override;

  HRESULT AttachEntry(uint16_t entry_id) override;
  HRESULT LinkIndex(LONG* out) override;
  HRESULT LinkGetName(BSTR* out) override;
  HRESULT LinkPutName(BSTR name) override;
  HRESULT LinkId(LONG* out) override;
  HRESULT LinkDelete() override;
  uint16_t EntryId() const override { return entry_id_; }
  void SetEntryId(uint16_t entry_id) override { entry_id_ = entry_id; }

  TableCollectionLink* Collection() const { return collection_; }

  // The common item members.
  HRESULT EntryApplication(IDispatch** out);
  HRESULT EntryParent(IDispatch** out);
  HRESULT EntryIndex(LONG* out) { return TableEntryCore::LinkIndex(out); }
  HRESULT EntryName(BSTR* out) { return TableEntryCore::LinkGetName(out); }
  HRESULT EntryPutName(BSTR name) { return TableEntryCore::LinkPutName(name); }
  HRESULT EntryID(LONG* out) { return TableEntryCore::LinkId(out); }
  HRESULT EntryDelete() { return TableEntryCore::LinkDelete(); }
  // For entries whose datum the engine frees with a delete of the entry's
  // kind (LineStyleDispose, BrushStyleDispose, LayerDispose): that function
  // is called in place of TableEntryDelete, with the table, the entry's id
  // and the context given.
  using EntryDisposer = void (*)(TableRecord* table, uint16_t id, void* context);
  HRESULT EntryDeleteWith(EntryDisposer dispose, void* context);

 protected:
  // Leaves the entry's slot and the collection.
  ~TableEntryCore();

 private:
  TableCollectionLink* collection_;
  IUnknown* collection_unknown_;  // counted
  uint16_t entry_id_ = 0;
};

// The entry object of an item interface.
template <class ItemInterface>
class TableEntryObject : public qv::ole::ComObject, public ItemInterface, public ISupportErrorInfo, public TableEntryCore {
 public:
  explicit TableEntryObject(TableCollectionLink* collection) : ComObject(nullptr), TableEntryCore(collection) {
    ModuleLock();
  }
  QV_OLE_UNKNOWN_MEMBERS

 protected:
  ~TableEntryObject() override { ModuleUnlock(); }
  // FindInterface of an item: IDispatch and its own interface, and
  // ISupportErrorInfo; not the entry link.
  void* ItemInterfaceOf(REFIID iid, REFIID own) {
    if (iid == IID_IDispatch || iid == own) return static_cast<ItemInterface*>(this);
    if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
    return nullptr;
  }
};

// The collection of a collection interface.
template <class CollectionInterface>
class TableCollection : public qv::ole::ComObject,
                        public CollectionInterface,
                        public IKeptChild,
                        public ISupportErrorInfo,
                        public TableCollectionCore {
 public:
  TableCollection(const TableParams& params, ApplicationObject* app_owner, DrawingObject* drawing_owner)
      : ComObject(nullptr), TableCollectionCore(params, app_owner, drawing_owner) {
    ModuleLock();
  }
  QV_OLE_UNKNOWN_MEMBERS

  void ForgetOwner() override { ClearOwner(); }
  IUnknown* CollectionUnknown() override { return static_cast<CollectionInterface*>(this); }

  HRESULT get_Application(IDispatch** out) override { return Application(out); }
  HRESULT get_Count(LONG* out) override { return Count(out); }
  HRESULT Item(VARIANT index, IDispatch** out) override {
    return ItemOf(index, IID_IDispatch, reinterpret_cast<void**>(out));
  }
  HRESULT get_Parent(IDispatch** out) override { return Parent(out); }
  HRESULT get__NewEnum(IUnknown** out) override { return NewEnumerator(out); }
  HRESULT _FindIndex(LONG entry_id, LONG* out) override { return FindIndex(entry_id, out); }
  HRESULT _ObjectFromID(LONG entry_id, IDispatch** out) override {
    return ObjectFromId(entry_id, IID_IDispatch, reinterpret_cast<void**>(out));
  }

 protected:
  ~TableCollection() override { ModuleUnlock(); }
  // FindInterface of a collection: IDispatch and its own interface,
  // ISupportErrorInfo and IKeptChild.
  void* CollectionInterfaceOf(REFIID iid, REFIID own) {
    if (iid == IID_IDispatch || iid == own) return static_cast<CollectionInterface*>(this);
    if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
    if (iid == IID_IKeptChild) return static_cast<IKeptChild*>(this);
    return nullptr;
  }
};

// The kept-child makers of a collection class: Class(owner) with one
// reference, or E_OUTOFMEMORY "Unable to allocate memory for new object.".
template <class Class>
HRESULT MakeTableCollection(ApplicationObject* owner, IUnknown** out) {
  *out = nullptr;
  auto* made = new (std::nothrow) Class(owner);
  if (!made) return ReportError(CLSID_XApplication, kMsgOutOfMemory, IID_NULL, E_OUTOFMEMORY);
  *out = made->CollectionUnknown();
  return S_OK;
}
template <class Class>
HRESULT MakeDrawingTableCollection(DrawingObject* owner, IUnknown** out) {
  *out = nullptr;
  auto* made = new (std::nothrow) Class(owner);
  if (!made) return ReportError(CLSID_XDrawing, kMsgOutOfMemory, IID_NULL, E_OUTOFMEMORY);
  *out = made->CollectionUnknown();
  return S_OK;
}

// The regen-method id (a 16-bit table entry id) of a RegenMethod object
// handed in as an IDispatch (or any interface of it); 0 when it is not one
// of this server's RegenMethod objects or it stands for no entry.
uint16_t RegenMethodIdFromObject(IUnknown* object);

}  // namespace norvax
