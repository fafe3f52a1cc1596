// The table-backed collection template: finding the table through the
// owner, items by position, name or id, the enumerator, the entry objects'
// common members and the book of live objects behind the wrapper slots.
#include "enumtbl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "convert.h"
#include "modlx40.h"
#include "ole/bstr.h"

namespace norvax {
namespace {

// Serves a collection over one engine table, with objects for its entries, and stores no table
// pointer: calls that need the table find it again through the owner and fail when it is gone. An
// entry object knows its id and its collection. live_ lists the objects alive for each id, while
// the engine's wrapper slot for that entry can point at just one of them. Enter, Leave,
// DetachEntry and MoveEntry keep live_ in step with the ids, and code that changes an entry's id
// or slot has to keep all three consistent.
constexpr uintptr_t kNotStarted = static_cast<uintptr_t>(-1);

// A client's 32-bit entry id as the engine's 16-bit one; 0 when it is none.
uint16_t EntryIdOf(LONG id) { return id > 0 && id < 0xFFFF ? static_cast<uint16_t>(id) : 0; }

// The 0-based position of the entry in the table's order, or -1.
LONG PositionOf(TableRecord* table, uint16_t id) {
  // In a table with ids 4, 9, 7 the id 7 gives 2. The walk ends on id 0 or once the iterator is 0,
  // and the engine is not asked for a next entry then.
  uintptr_t it = 0;
  LONG index = 0;
  for (uint16_t e = TableEntryFirst(table, &it); e; e = it ? TableEntryNext(table, &it) : 0, ++index)
    if (e == id) return index;
  return -1;
}

// Whether the table holds an entry of that id (the engine's result code is
// left as it was).
bool HasEntry(TableRecord* table, uint16_t id) {
  // The name is asked for without a buffer just to see the result code. That code is cleared
  // first, or a not-found left by an earlier call would be taken for the answer to this one.
  const int16_t saved = MODLXResult(0);
  MODLXSetResult(MODLX_RESULT_NONE);
  TableEntryGetName(table, id, nullptr, 0);
  const bool found = MODLXResult(0) != MODLX_RESULT_NOT_FOUND;
  MODLXSetResult(saved);
  return found;
}

// An automation name mapped to its engine name through the map (0: none),
// cut to 127 bytes; false when the map cannot be loaded.  The map is a
// constant resource, so the answers are kept (a bounded number of them):
// clients ask for the same few names over and over.
bool MappedName(const OLECHAR* name, UINT map, char (&out)[128]) {
  // Without a map the kept list is passed by, for lookup and for storing alike.
  if (!map) return AutomationNameToVariable(name, out, 0) != 0;
  struct Kept {
    std::u16string name;
    UINT map;
    std::string engine;
  };
  // One list per thread, so no lock is needed. A hit needs the same map as well as the same name,
  // since two maps may translate one name differently.
  static thread_local std::vector<Kept> kept;
  const std::u16string key(name);
  for (const Kept& k : kept)
    if (k.map == map && k.name == key) {
      // The extra byte is the terminator. The text was taken from a 128-byte buffer, so it fits
      // back into one.
      std::memcpy(out, k.engine.c_str(), k.engine.size() + 1);
      return true;
    }
  if (!AutomationNameToVariable(name, out, map)) return false;
  // At 64 answers the oldest makes room, so the list does not grow past 64. Names that could not
  // be mapped are not kept and are tried again.
  if (kept.size() >= 64) kept.erase(kept.begin());
  kept.push_back({key, map, out});
  return true;
}

}  // namespace

// ---- The collection ----------------------------------------------------------

TableCollectionCore::TableCollectionCore(const TableParams& params, ApplicationObject* app_owner,
                                         DrawingObject* drawing_owner)
    : params_(params), app_owner_(app_owner), drawing_owner_(drawing_owner) {}

void TableCollectionCore::ClearOwner() {
  // Without the owner the table cannot be found again, so no slot may keep
  // pointing at an object that may go before the table does.  The objects
  // keep their ids and answer that the table is invalid.
  if (TableRecord* table = ResolveTable()) {
    // Only slots holding one of this collection's own objects are emptied; any other wrapper
    // stays. live_ is left as it is, because the objects still take themselves out of it through
    // Leave.
    for (auto& [id, objects] : live_) {
      IWrapperLink* slot = TableEntryGetWrapper(table, id);
      if (slot && std::find(objects.begin(), objects.end(), slot) != objects.end())
        TableEntrySetWrapper(table, id, nullptr);
    }
  }
  // Comes last, because ResolveTable above works through the owner.
  app_owner_.Clear();
  drawing_owner_ = nullptr;
}

bool TableCollectionCore::HasOwner() const {
  return params_.owner == TableOwnerKind::kApplication ? app_owner_.Get() != nullptr : drawing_owner_ != nullptr;
}

// Null when the owner is gone, has no engine record, or the engine gives no table of that name.
// Use the result within the call and do not store it, as the table can go between calls.
TableRecord* TableCollectionCore::ResolveTable() {
  if (params_.owner == TableOwnerKind::kApplication) {
    ApplicationObject* app = app_owner_.Get();
    AppRecord* engine = app ? app->Engine() : nullptr;
    return engine ? AppGetTable(engine, params_.table_name) : nullptr;
  }
  DrawingRecord* drawing = drawing_owner_ ? drawing_owner_->Engine() : nullptr;
  return drawing ? DrawingGetTable(drawing, params_.table_name) : nullptr;
}

AppRecord* TableCollectionCore::EngineApplication() {
  // For a drawing's table the application is reached through the drawing, and app_owner_ is not
  // consulted.
  ApplicationObject* app = params_.owner == TableOwnerKind::kApplication ? app_owner_.Get()
                           : drawing_owner_                             ? drawing_owner_->App()
                                                                        : nullptr;
  return app ? app->Engine() : nullptr;
}

HRESULT TableCollectionCore::Report(UINT message, HRESULT result) {
  // The owner's class is given as the source of the error, so tables of the application and of a
  // drawing report under different classes.
  return ReportError(params_.owner == TableOwnerKind::kApplication ? CLSID_XApplication : CLSID_XDrawing, message,
                     IID_NULL, result);
}

// Writes *out unchecked, so callers test it first. A missing owner is a bare E_FAIL without an
// error report.
HRESULT TableCollectionCore::OwnerAs(REFIID iid, void** out) {
  *out = nullptr;
  if (params_.owner == TableOwnerKind::kApplication) {
    ApplicationObject* app = app_owner_.Get();
    if (!app) return E_FAIL;
    return static_cast<IApplication*>(app)->QueryInterface(iid, out);
  }
  if (!drawing_owner_) return E_FAIL;
  return static_cast<IDrawing*>(drawing_owner_)->QueryInterface(iid, out);
}

HRESULT TableCollectionCore::Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!HasOwner()) {
    // The collection's parameters decide what it answers without an owner: the table-invalid
    // report or a plain E_FAIL.
    if (params_.no_owner_application == NoOwnerApplication::kTableInvalid)
      return Report(kMsgTableInvalid, OLE_E_BLANK);
    return E_FAIL;
  }
  if (params_.owner == TableOwnerKind::kApplication)
    return static_cast<IApplication*>(app_owner_.Get())->get_Application(out);
  return drawing_owner_->get_Application(out);
}

HRESULT TableCollectionCore::Count(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  TableRecord* table = ResolveTable();
  if (!table) return Report(kMsgTableInvalid, OLE_E_BLANK);
  *out = static_cast<LONG>(TableCount(table));
  return S_OK;
}

HRESULT TableCollectionCore::Parent(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  return OwnerAs(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT TableCollectionCore::NewEnumerator(IUnknown** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // The enumerator starts before the first entry and takes its own reference on the collection, so
  // it can outlast the client's.
  HRESULT hr = qv::ole::CreateObject<TableEnumerator>(nullptr, IID_IEnumVARIANT, reinterpret_cast<void**>(out),
                                                      static_cast<TableCollectionLink*>(this), kNotStarted, false);
  if (hr == E_OUTOFMEMORY) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  return hr;
}

HRESULT TableCollectionCore::ItemOf(VARIANT index, REFIID iid, void** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  VARIANT v;
  VariantInit(&v);
  // Resolves an argument passed by reference into a local copy, which may own a string and then
  // has to be cleared.
  HRESULT hr = VariantCopyInd(&v, &index);
  if (FAILED(hr)) return hr;
  TableRecord* table = ResolveTable();
  if (!table) {
    VariantClear(&v);
    return Report(kMsgTableInvalid, OLE_E_BLANK);
  }
  // Brought to VT_I4 so that one branch serves the accepted integers; a VT_UI4 above 2147483647
  // fails to convert and that error is returned.
  if (v.vt == VT_I2 || v.vt == VT_UI2 || v.vt == VT_UI4) {
    hr = VariantChangeType(&v, &v, 0, VT_I4);
    if (FAILED(hr)) {
      VariantClear(&v);
      return hr;
    }
  }
  uint16_t id = 0;
  if (v.vt == VT_I4) {
    const LONG n = v.lVal;
    // With 5 entries, 0 to 4 pass. An integer variant owns nothing, so the returns in this branch
    // need no VariantClear.
    if (n < 0 || n >= static_cast<LONG>(TableCount(table))) return Report(kMsgBadIndex, DISP_E_BADINDEX);
    uintptr_t it = 0;
    id = TableEntryFirst(table, &it);
    for (LONG i = 0; i < n && id; ++i) id = it ? TableEntryNext(table, &it) : 0;
    // The walk may still end before n steps are done, and that is answered as a bad index too.
    if (!id) return Report(kMsgBadIndex, DISP_E_BADINDEX);
  } else if (v.vt == VT_BSTR) {
    char name[128];
    // The name is mapped before v is cleared, because v owns the string. A null string is looked
    // up as an empty one.
    const bool mapped = MappedName(v.bstrVal ? v.bstrVal : u"", params_.name_map, name);
    VariantClear(&v);
    if (!mapped) return Report(kMsgBadIndex, DISP_E_BADINDEX);
    uintptr_t it = 0;
    id = TableEntryGetIDFirst(table, &it, name);
    if (!id) return Report(kMsgNotFound, DISP_E_BADINDEX);
  } else {
    VariantClear(&v);
    return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
  }
  return ObjectFromId(id, iid, out);
}

HRESULT TableCollectionCore::FindIndex(LONG entry_id, LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = -1;
  if (entry_id == 0) return E_FAIL;
  TableRecord* table = ResolveTable();
  if (!table) return Report(kMsgTableInvalid, OLE_E_BLANK);
  const uint16_t id = EntryIdOf(entry_id);
  // An id outside the engine's range is refused and not cut to 16 bits, where 70000 would turn
  // into entry 4464.
  const LONG index = id ? PositionOf(table, id) : -1;
  if (index < 0) return E_FAIL;
  *out = index;
  return S_OK;
}

HRESULT TableCollectionCore::ObjectFromId(LONG entry_id, REFIID iid, void** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (entry_id == 0) return E_FAIL;
  TableRecord* table = ResolveTable();
  if (!table) return Report(kMsgTableInvalid, OLE_E_BLANK);
  // An id the table does not hold gets no object: it would stand for
  // whatever entry the engine gives that id later.
  const uint16_t id = EntryIdOf(entry_id);
  if (!id || !HasEntry(table, id)) return E_FAIL;
  // An object already in the entry's slot is reused, so repeated lookups give the client the same
  // one. A new one is made only when there is none or it lacks the interface.
  if (TableEntryLink* linked = Linked(table, id))
    if (SUCCEEDED(linked->QueryInterface(iid, out)) && *out) return S_OK;
  *out = nullptr;
  return CreateEntryObject(id, iid, out);
}

// Makes a new object even when the entry already has one; AttachEntry puts it in the slot while
// the older ones stay in live_. The enumerator comes here directly, ObjectFromId only when it
// finds nothing to reuse.
HRESULT TableCollectionCore::CreateEntryObject(uint16_t entry_id, REFIID iid, void** out) {
  *out = nullptr;
  TableEntryLink* made = NewEntryObject();
  if (!made) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  HRESULT hr = made->AttachEntry(entry_id);
  if (SUCCEEDED(hr)) hr = made->QueryInterface(iid, out);
  made->Release();  // the creation's reference: *out holds the object now, or it goes
  if (FAILED(hr)) *out = nullptr;
  return hr;
}

// The link must carry its id already, as that is the key. live_ holds plain pointers without a
// reference, so an object has to leave it before it is destroyed.
void TableCollectionCore::Enter(TableEntryLink* link) {
  if (const uint16_t id = link->EntryId()) live_[id].push_back(link);
}

TableEntryLink* TableCollectionCore::Linked(TableRecord* table, uint16_t entry_id) {
  auto found = live_.find(entry_id);
  if (found == live_.end()) return nullptr;
  // The slot's pointer is compared with the listed objects and not cast, since it need not belong
  // to this collection.
  IWrapperLink* slot = TableEntryGetWrapper(table, entry_id);
  if (!slot) return nullptr;
  for (TableEntryLink* link : found->second)
    if (static_cast<IWrapperLink*>(link) == slot) return link;
  return nullptr;
}

size_t TableCollectionCore::LiveObjects(uint16_t entry_id) const {
  auto found = live_.find(entry_id);
  return found == live_.end() ? 0 : found->second.size();
}

void TableCollectionCore::Leave(TableEntryLink* link, uint16_t entry_id) {
  auto found = live_.find(entry_id);
  if (found == live_.end()) return;
  std::vector<TableEntryLink*>& objects = found->second;
  objects.erase(std::remove(objects.begin(), objects.end(), link), objects.end());
  // Without a table there is no slot to mend, but the object has already been taken out of live_.
  TableRecord* table = ResolveTable();
  // An object that holds the slot passes it to the one entered last among the rest. With A, B and
  // C entered and C in the slot, C's leaving puts B there, while A's leaving does not touch the
  // slot.
  if (table && TableEntryGetWrapper(table, entry_id) == static_cast<IWrapperLink*>(link))
    TableEntrySetWrapper(table, entry_id, objects.empty() ? nullptr : objects.back());
  if (objects.empty()) live_.erase(found);
}

// The objects stay alive with id 0 and then answer that their entry is gone. With clear_slot false
// the table is not looked up at all, which matters while the engine is disposing it.
void TableCollectionCore::DetachEntry(uint16_t entry_id, bool clear_slot) {
  auto found = live_.find(entry_id);
  if (found == live_.end()) return;
  std::vector<TableEntryLink*> objects;
  // The list is taken out of live_ before the ids change, so the loop at the end runs over a local
  // copy that no change to live_ can disturb.
  objects.swap(found->second);
  live_.erase(found);
  if (clear_slot) {
    TableRecord* table = ResolveTable();
    IWrapperLink* slot = table ? TableEntryGetWrapper(table, entry_id) : nullptr;
    if (slot && std::find(objects.begin(), objects.end(), slot) != objects.end())
      TableEntrySetWrapper(table, entry_id, nullptr);
  }
  for (TableEntryLink* link : objects) link->SetEntryId(0);
}

void TableCollectionCore::MoveEntry(uint16_t from, uint16_t to) {
  if (from == to) return;
  auto found = live_.find(from);
  if (found == live_.end()) return;
  std::vector<TableEntryLink*> objects;
  objects.swap(found->second);
  live_.erase(found);
  // The objects join any already listed under the new id; a move to 0 leaves them unlisted. The
  // slots are the caller's business, as in LinkPutName.
  for (TableEntryLink* link : objects) {
    link->SetEntryId(to);
    if (to) live_[to].push_back(link);
  }
}

// ---- The enumerator ----------------------------------------------------------

TableEnumerator::TableEnumerator(IUnknown* outer, TableCollectionLink* collection, uintptr_t iterator, bool done)
    : ComObject(outer), collection_(collection), iterator_(iterator), done_(done) {
  // This reference keeps the collection alive for as long as the enumerator points at it.
  collection_->CollectionUnknown()->AddRef();
  ModuleLock();
}

TableEnumerator::~TableEnumerator() {
  collection_->CollectionUnknown()->Release();
  ModuleUnlock();
}

void* TableEnumerator::FindInterface(REFIID iid) {
  return iid == IID_IEnumVARIANT ? static_cast<IEnumVARIANT*>(this) : nullptr;
}

// done_ is set by the step that finds nothing, not by the one that returns the last entry. With
// the iterator at 0 the engine is no longer asked, until Reset.
uint16_t TableEnumerator::Step(TableRecord* table) {
  uint16_t id = 0;
  if (iterator_ == kNotStarted) id = TableEntryFirst(table, &iterator_);
  else if (iterator_ != 0) id = TableEntryNext(table, &iterator_);
  if (!id) {
    iterator_ = 0;
    done_ = true;
  }
  return id;
}

HRESULT TableEnumerator::Next(ULONG count, VARIANT* items, ULONG* fetched) {
  if (count == 0) return E_INVALIDARG;
  if (!items || (count != 1 && !fetched)) return E_POINTER;
  TableRecord* table = collection_->ResolveTable();
  if (!table) return E_FAIL;
  if (fetched) *fetched = 0;
  if (done_) return S_FALSE;
  ULONG filled = 0;
  while (filled < count) {
    const uint16_t id = Step(table);
    if (!id) break;
    void* object = nullptr;
    // An entry whose object cannot be made is passed over and not counted, so the filled items
    // have no gaps.
    if (FAILED(collection_->CreateEntryObject(id, IID_IDispatch, &object)) || !object) continue;
    VariantInit(&items[filled]);
    items[filled].vt = VT_DISPATCH;
    items[filled].pdispVal = static_cast<IDispatch*>(object);
    ++filled;
  }
  if (fetched) *fetched = filled;
  // One item is enough for S_OK: a request for 5 with 3 left fills 3, and *fetched tells how many.
  // S_FALSE means that none came.
  return filled ? S_OK : S_FALSE;
}

HRESULT TableEnumerator::Skip(ULONG count) {
  if (count == 0) return E_INVALIDARG;
  TableRecord* table = collection_->ResolveTable();
  if (!table) return E_FAIL;
  if (done_) return S_FALSE;
  ULONG passed = 0;
  while (passed < count && Step(table)) ++passed;
  // Counts as Next does: skipping 5 with 2 left passes both and gives S_OK, and the skip after it
  // gives S_FALSE.
  return passed ? S_OK : S_FALSE;
}

HRESULT TableEnumerator::Reset() {
  iterator_ = kNotStarted;
  done_ = false;
  return S_OK;
}

HRESULT TableEnumerator::Clone(IEnumVARIANT** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  // The copy takes the iterator and done_ together, so the clone of a finished enumerator is
  // finished too.
  return qv::ole::CreateObject<TableEnumerator>(nullptr, IID_IEnumVARIANT, reinterpret_cast<void**>(copy),
                                                collection_, iterator_, done_);
}

// ---- The entry objects ---------------------------------------------------------

TableEntryCore::TableEntryCore(TableCollectionLink* collection)
    : collection_(collection), collection_unknown_(collection->CollectionUnknown()) {
  // Each entry object holds a reference on its collection, so collection_ stays valid after the
  // client has let the collection go.
  collection_unknown_->AddRef();
}

TableEntryCore::~TableEntryCore() {
  if (entry_id_) {
    if (!collection_->ResolveTable()) collection_->Report(kMsgTableInvalid, OLE_E_BLANK);
    // Passes the slot on or empties it while the table can be found, so the engine keeps no
    // pointer to the destroyed object.
    collection_->Leave(this, entry_id_);
    entry_id_ = 0;
  }
  // Comes last, because this may be the reference that destroys the collection Leave has just
  // used.
  collection_unknown_->Release();
}

// A null engine object means the entry is going: DetachEntry then sets the id to 0 in the objects
// listed for it, this one included. Any other value changes nothing.
HRESULT TableEntryCore::Attach(void* engine_object) {
  // The engine has already emptied the slot; it may be disposing the table.
  if (!engine_object && entry_id_) collection_->DetachEntry(entry_id_, false);
  return S_OK;
}

HRESULT TableEntryCore::AttachEntry(uint16_t entry_id) {
  TableRecord* table = collection_->ResolveTable();
  if (!table) return collection_->Report(kMsgTableInvalid, OLE_E_BLANK);
  // The old id is left before the new one is set, and Enter follows, since it reads the id from
  // the object. An id of 0 leaves the object detached.
  if (entry_id_) collection_->Leave(this, entry_id_);
  entry_id_ = entry_id;
  if (entry_id_) {
    collection_->Enter(this);
    // The newest object takes the slot from an earlier holder, which stays in live_ and can get it
    // back through Leave.
    TableEntrySetWrapper(table, entry_id_, this);
  }
  return S_OK;
}

HRESULT TableEntryCore::LinkIndex(LONG* out) {
  if (!out) return collection_->Report(kMsgBadPointer, E_POINTER);
  *out = -1;
  if (!entry_id_) return collection_->Report(kMsgObjectGone, OLE_E_BLANK);
  TableRecord* table = collection_->ResolveTable();
  if (!table) return collection_->Report(kMsgTableInvalid, OLE_E_BLANK);
  const LONG index = PositionOf(table, entry_id_);
  if (index < 0) return E_FAIL;
  *out = index;
  return S_OK;
}

HRESULT TableEntryCore::LinkGetName(BSTR* out) {
  if (!out) return collection_->Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!entry_id_) return collection_->Report(kMsgObjectGone, OLE_E_BLANK);
  TableRecord* table = collection_->ResolveTable();
  if (!table) return collection_->Report(kMsgTableInvalid, OLE_E_BLANK);
  // The first call only measures. The length leaves out the terminator, so a name of 4 bytes gets
  // a buffer of 5, trimmed back to 4 after the second call.
  const int32_t length = TableEntryGetName(table, entry_id_, nullptr, 0);
  if (length < 1) return E_FAIL;
  std::string name(static_cast<size_t>(length) + 1, '\0');
  TableEntryGetName(table, entry_id_, name.data(), length + 1);
  name.resize(static_cast<size_t>(length));
  const UINT map = collection_->Params().name_map;
  *out = map ? VariableToAutomationName(name.c_str(), map) : qv::ole::WideBstrFromAnsi(name.c_str());
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT TableEntryCore::LinkPutName(BSTR name) {
  if (!entry_id_) return collection_->Report(kMsgObjectGone, OLE_E_BLANK);
  TableRecord* table = collection_->ResolveTable();
  if (!table) return collection_->Report(kMsgTableInvalid, OLE_E_BLANK);
  const std::string text = name ? qv::ole::AnsiFromWideBstr(name) : std::string();
  const uint16_t old_id = entry_id_;
  // Datum and wrapper are lifted off the old id before the rename and put back under the id the
  // entry ends up with. If renaming entry 12 gives 15, objects, datum and slot go to 15; if it
  // gives 0, the name was refused and they return to 12.
  IWrapperLink* holder = TableEntryGetWrapper(table, old_id);
  const intptr_t datum = TableEntryGetData(table, old_id);
  TableEntrySetData(table, old_id, 0);
  TableEntrySetWrapper(table, old_id, nullptr);
  const uint16_t renamed = TableEntrySetName(table, old_id, text.c_str());
  const uint16_t now = renamed ? renamed : old_id;
  // live_ follows before the slot is filled, so the object in the slot is listed under the same
  // id.
  if (now != old_id) collection_->MoveEntry(old_id, now);
  TableEntrySetData(table, now, datum);
  // A refused name leaves the slot to the object that held it.
  TableEntrySetWrapper(table, now, renamed ? static_cast<IWrapperLink*>(this) : holder);
  return renamed ? S_OK : E_FAIL;
}

HRESULT TableEntryCore::LinkId(LONG* out) {
  if (!out) return collection_->Report(kMsgBadPointer, E_POINTER);
  *out = entry_id_;
  if (!collection_->ResolveTable()) return collection_->Report(kMsgTableInvalid, OLE_E_BLANK);
  return S_OK;
}

HRESULT TableEntryCore::LinkDelete() { return EntryDeleteWith(nullptr, nullptr); }

// Without a disposer, as from LinkDelete, the engine's plain delete is used; a disposer takes its
// place and gets the table, the id and the caller's context.
HRESULT TableEntryCore::EntryDeleteWith(EntryDisposer dispose, void* context) {
  if (!entry_id_) return collection_->Report(kMsgObjectGone, OLE_E_BLANK);
  TableRecord* table = collection_->ResolveTable();
  if (!table) return collection_->Report(kMsgTableInvalid, OLE_E_BLANK);
  // Kept because the deletion can lead the engine to call Attach with null, which sets entry_id_
  // to 0; the comparison below then sees that nothing is left to detach.
  const uint16_t id = entry_id_;
  if (dispose)
    dispose(table, id, context);
  else
    TableEntryDelete(table, id);
  // The engine detaches the objects when the last use goes; with uses left
  // they are let go all the same.
  if (entry_id_ == id) collection_->DetachEntry(id, true);
  return S_OK;
}

HRESULT TableEntryCore::EntryApplication(IDispatch** out) { return collection_->Application(out); }

HRESULT TableEntryCore::EntryParent(IDispatch** out) {
  if (!out) return collection_->Report(kMsgBadPointer, E_POINTER);
  // item_parent points at the id of the interface asked of the owner and is read unchecked, so the
  // parameters must supply it.
  return collection_->OwnerAs(*collection_->Params().item_parent, reinterpret_cast<void**>(out));
}

}  // namespace norvax
