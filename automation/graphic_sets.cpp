// The GraphicSets collection and the GraphicSet's own members, its
// creation, listing, Delete and final release.
#include "graphic_sets.h"

#include <new>

#include "convert.h"
#include "drawing.h"
#include "errors.h"
#include "index_argument.h"
#include "module.h"
#include "set_enumerator.h"

namespace norvax {

// ---- GraphicSet: creation and release ---------------------------------------

TypeInfoHolder& GraphicSetObject::TypeInfo() {
  // One holder serves all sets; each set adds a use when constructed and gives it back when
  // destroyed.
  static TypeInfoHolder holder{IID_IGraphicSet};
  return holder;
}

// Takes over the name string, which the destructor frees; null makes an unnamed set. The
// constructor only stores the back-pointers: the collection's Add enters the set in its lists.
GraphicSetObject::GraphicSetObject(IUnknown* outer, BSTR name, bool temporary, DrawingObject* drawing,
                                   GraphicSetsCollection* owner)
    : ComObject(outer), name_(name), temporary_(temporary), drawing_(drawing), collection_(owner), home_(owner) {
  if (drawing) app_ = AppLink(drawing->App());
  ModuleLock();
  TypeInfo().AddUse();
}

GraphicSetObject::~GraphicSetObject() {
  // A temporary set is still listed (without a reference) until now.
  destroying_ = true;
  // Passes true so that the collection does not release a set whose destructor is already running.
  // After Delete there is no listing left and this does nothing.
  TakeOut(true);
  // Goes through home_, not collection_, because a deleted set has lost its listing but is still
  // among the sets its maker notifies. Left there, it would be a dangling pointer at the next
  // ForgetOwner.
  if (home_) home_->SetGone(this);
  for (IDispatch* entry : entries_) entry->Release();
  entries_.clear();
  SysFreeString(name_);
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

void* GraphicSetObject::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IGraphics || iid == IID_IGraphicSet) return static_cast<IGraphicSet*>(this);
  // Answers the same IGraphicSet pointer as above; whoever asks for the object itself must cast
  // back through IGraphicSet, as MakeTemporarySet does.
  if (iid == IID_GraphicSetObject) return static_cast<IGraphicSet*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

HRESULT GraphicSetObject::Report(UINT message, HRESULT result) {
  return ReportError(CLSID_XDrawing, message, IID_NULL, result);
}

// ---- GraphicSet: own members -----------------------------------------------

HRESULT GraphicSetObject::get_Index(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT GraphicSetObject::get_Name(BSTR* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // An unnamed set fails without an error report. The copy below goes by the stored length, so
  // embedded null characters survive.
  if (!name_) return E_FAIL;
  *out = SysAllocStringLen(name_, SysStringLen(name_));
  return *out ? S_OK : Report(kMsgOutOfMemory, E_OUTOFMEMORY);
}

HRESULT GraphicSetObject::Duplicate(BSTR, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// A second call fails, since the first one clears the listing. Clients holding the set can go on
// using its entries.
HRESULT GraphicSetObject::Delete() { return TakeOut(false); }

// The collection is forgotten at once; the entry goes from its list, with
// the collection's reference unless the set is temporary or being
// destroyed.
HRESULT GraphicSetObject::TakeOut(bool destroying) {
  GraphicSetsCollection* owner = collection_;
  if (!owner) return E_FAIL;
  // Cleared before Unlist, which may drop the last reference: the destructor then calls TakeOut
  // again and must find no collection. Nothing of the set is read after Unlist returns.
  collection_ = nullptr;
  return owner->Unlist(this, temporary_ || destroying) ? S_OK : E_FAIL;
}

// ---- GraphicSets -------------------------------------------------------------

TypeInfoHolder& GraphicSetsCollection::TypeInfo() {
  static TypeInfoHolder holder{IID_IGraphicSets};
  return holder;
}

GraphicSetsCollection::GraphicSetsCollection(IUnknown* outer, DrawingObject* drawing)
    : ComObject(outer), drawing_(drawing) {
  if (drawing) app_ = AppLink(drawing->App());
  ModuleLock();
  TypeInfo().AddUse();
}

GraphicSetsCollection::~GraphicSetsCollection() {
  // The sets forget the collection first, so that a set this release
  // destroys does not look for its entry.
  std::vector<Entry> entries;
  // Moves the list aside, so the releases below walk a vector that nothing else can change.
  entries.swap(entries_);
  for (GraphicSetObject* set : made_) set->ForgetCollection();
  made_.clear();
  for (const Entry& e : entries)
    if (e.counted) e.set->ReleaseSet();
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

HRESULT GraphicSetsCollection::Make(DrawingObject* owner, IUnknown** out) {
  *out = nullptr;
  // The new object's first reference passes to the caller through *out.
  auto* made = new (std::nothrow) GraphicSetsCollection(nullptr, owner);
  if (!made) return ReportError(CLSID_XDrawing, kMsgOutOfMemory, IID_NULL, E_OUTOFMEMORY);
  *out = static_cast<IGraphicSets*>(made);
  return S_OK;
}

void* GraphicSetsCollection::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IGraphicSets) return static_cast<IGraphicSets*>(this);
  if (iid == IID_IKeptChild) return static_cast<IKeptChild*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

// The collection names its own interface where a class would stand, so
// its reports carry no source.
HRESULT GraphicSetsCollection::Report(UINT message, HRESULT result) {
  return ReportError(IID_IGraphicSets, message, IID_NULL, result);
}

// Walks made_ instead of the listed entries, because a deleted set that a client still holds also
// points to the drawing. The application link is left as it is.
void GraphicSetsCollection::ForgetOwner() {
  drawing_ = nullptr;
  for (GraphicSetObject* set : made_) set->ForgetDrawing();
}

// Called from the set's destructor, so the pointer is only compared and erased, never followed.
void GraphicSetsCollection::SetGone(GraphicSetObject* set) {
  for (auto it = made_.begin(); it != made_.end(); ++it)
    if (*it == set) {
      made_.erase(it);
      return;
    }
}

bool GraphicSetsCollection::Unlist(GraphicSetObject* set, bool keep_reference) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->set != set) continue;
    // Read before the erase, which invalidates the iterator. A permanent set being deleted has
    // counted true and keep_reference false, so it is released; a temporary one has no reference
    // here to give up.
    const bool release = it->counted && !keep_reference;
    entries_.erase(it);
    // Comes after the erase because it may destroy the set, whose destructor calls back into
    // SetGone; by then the entry is already gone.
    if (release) set->ReleaseSet();
    return true;
  }
  return false;
}

HRESULT GraphicSetsCollection::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  ApplicationObject* app = app_.Get();
  // Fails plainly with E_FAIL, where a GraphicSet reports E_UNEXPECTED for the same loss.
  if (!app) return E_FAIL;
  return static_cast<IApplication*>(app)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

// Temporary sets count too as long as they are listed.
HRESULT GraphicSetsCollection::get_Count(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = static_cast<LONG>(entries_.size());
  return S_OK;
}

HRESULT GraphicSetsCollection::get_Drawing(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!drawing_) return E_FAIL;
  return static_cast<IDrawing*>(drawing_)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT GraphicSetsCollection::get_Parent(IDispatch** out) { return get_Drawing(out); }

HRESULT GraphicSetsCollection::get_Item(VARIANT index, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  IndexArgument arg;
  HRESULT hr = ReadIndexArgument(index, &arg);
  if (hr == DISP_E_TYPEMISMATCH) return Report(kMsgTypeMismatch, hr);
  if (FAILED(hr)) return hr;
  GraphicSetObject* found = nullptr;
  if (arg.by_name) {
    for (const Entry& e : entries_) {
      BSTR name = e.set->NameText();
      // Unnamed sets can be reached by position only. Add does not refuse a name already in use,
      // so among equal names the earliest listed set wins.
      if (name && SameTextIgnoringCase(name, arg.name)) {
        found = e.set;
        break;
      }
    }
    if (!found) return Report(kMsgNotFound, DISP_E_BADINDEX);
  } else {
    if (arg.position < 0 || static_cast<size_t>(arg.position) >= entries_.size())
      return Report(kMsgBadIndex, DISP_E_BADINDEX);
    found = entries_[static_cast<size_t>(arg.position)].set;
  }
  return found->Dispatch()->QueryInterface(IID_IGraphicSet, reinterpret_cast<void**>(out));
}

HRESULT GraphicSetsCollection::get__NewEnum(IUnknown** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!app_.Get()) return Report(kMsgUnexpected, E_UNEXPECTED);
  std::vector<IDispatch*> items;
  items.reserve(entries_.size());
  // These pointers are borrowed: no reference is added for the temporary vector.
  for (const Entry& e : entries_) items.push_back(e.set->Dispatch());
  return MakeSetEnumerator(items, out);
}

HRESULT GraphicSetsCollection::Add(VARIANT name, VARIANT temporary, IDispatch** out) {
  // Unlike the other members, Add accepts a null out pointer; the set is then made without a
  // reference for the caller.
  if (out) *out = nullptr;
  int32_t flag = 0;
  // A value that does not convert counts as false, giving a permanent set.
  const bool is_temporary = VariantToBool(temporary, &flag) && flag != 0;
  BSTR text = nullptr;
  // A name that does not convert is no error; the set is simply unnamed.
  if (!VariantToBstr(name, &text)) text = nullptr;
  auto* set = new (std::nothrow) GraphicSetObject(nullptr, text, is_temporary, drawing_, this);
  if (!set) {
    // No set exists to own the string, so it is freed here; otherwise the set's destructor does
    // that.
    SysFreeString(text);
    return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  }
  if (!drawing_) {
    // The set is in neither list yet, so it forgets the collection first and its destructor has
    // nothing to look for. The release then destroys it together with its name.
    set->ForgetCollection();
    set->ReleaseSet();
    return E_FAIL;
  }
  made_.push_back(set);
  entries_.push_back({set, true});  // the creation's reference
  // The caller's reference must exist before the creation's is dropped below. A temporary set goes
  // from one reference to two and back to one, held by the caller; a permanent one stays at two,
  // one of them the collection's.
  if (out) {
    *out = set->Dispatch();
    (*out)->AddRef();
  }
  if (is_temporary) {
    // The entry stays listed without a reference; with no out value this
    // destroys the set, which takes its entry out again.
    entries_.back().counted = false;
    set->ReleaseSet();
  }
  return S_OK;
}

// Works through the drawing's own GraphicSets collection, so the new set is listed and notified
// like one a client makes.
HRESULT MakeTemporarySet(DrawingObject* drawing, GraphicSetObject** out) {
  *out = nullptr;
  IDispatch* sets = nullptr;
  HRESULT hr = static_cast<IDrawing*>(drawing)->get_GraphicSets(&sets);
  if (FAILED(hr)) return hr;
  void* collection = nullptr;
  hr = sets->QueryInterface(IID_IGraphicSets, &collection);
  // The queried interface holds its own reference, so this one can go whether or not the query
  // succeeded.
  sets->Release();
  if (FAILED(hr)) return hr;
  VARIANT temporary{};
  temporary.vt = VT_BOOL;
  temporary.boolVal = 0x00FF;
  IDispatch* made = nullptr;
  hr = static_cast<IGraphicSets*>(collection)->Add(MissingArgument(), temporary, &made);
  static_cast<IGraphicSets*>(collection)->Release();
  if (FAILED(hr)) return hr;
  if (!made) return E_UNEXPECTED;
  void* set = nullptr;
  // This reference becomes the caller's. The collection holds none to a temporary set, so if the
  // query fails, the release below drops the last one and destroys the set.
  hr = made->QueryInterface(IID_GraphicSetObject, &set);
  made->Release();
  if (FAILED(hr)) return hr;
  *out = static_cast<GraphicSetObject*>(static_cast<IGraphicSet*>(set));
  return S_OK;
}

}  // namespace norvax
