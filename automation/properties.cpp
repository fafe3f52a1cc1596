// The Properties collection of a graphic and its Property objects: index
// resolution by position or name, the cache of one Property object per
// property id and its pruning, user properties added and deleted, the
// property listing, and values read and written through the engine's
// property interface.
#include "properties.h"

#include <algorithm>
#include <new>

#include "convert.h"
#include "errors.h"
#include "module.h"
#include "modlx/property.h"
#include "modlx/property_enum.h"
#include "modlx/user_property.h"
#include "ole/bstr.h"
#include "ole/property_section.h"
#include "ole/safearray.h"
#include "ole/variant.h"

namespace norvax {
namespace {

constexpr LONG kDomainGraphic = 3;
constexpr NORV_BOOL kTrue = 0xFF;

HRESULT Report(UINT message, HRESULT result) { return ReportError(CLSID_XGraphic, message, IID_NULL, result); }

// QueryInterface hands the caller its own reference. Without an application this fails without
// error information.
HRESULT AppDispatch(ApplicationObject* app, IDispatch** out) {
  if (!app) return E_FAIL;
  return static_cast<IApplication*>(app)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

}  // namespace

// Turns a client's name into the form the engine takes: ANSI, and short enough to fit the limit
// with its terminating zero. A null BSTR becomes an empty name.
std::string EnginePropertyName(BSTR name) {
  std::string text = name ? qv::ole::AnsiFromWideBstr(name) : std::string();
  // The limit includes the terminator, so a text of limit minus 1 bytes stays whole and one of
  // exactly the limit loses its last byte.
  if (text.size() + 1 > qv::ole::kPropertyNameLimit) text.resize(qv::ole::kPropertyNameLimit - 1);
  return text;
}

// --- The collection ---------------------------------------------------------

TypeInfoHolder& GraphicProperties::TypeInfo() {
  static TypeInfoHolder holder{IID_IProperties};
  return holder;
}

GraphicProperties::GraphicProperties(IUnknown* outer, IDispatch* parent, PropertiesGraphicResolver resolve,
                                     void* owner, ApplicationObject* app)
    : ComObject(outer), app_(app), parent_(parent), resolve_(resolve), owner_(owner) {
  ModuleLock();
  TypeInfo().AddUse();
}

GraphicProperties::~GraphicProperties() {
  // The cached objects may outlive the collection in clients' hands.
  auto cache = std::move(cache_);
  for (auto& entry : cache) {
    entry.second->Detach();
    entry.second->Release();
  }
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

// The new collection comes back with its creation reference, which belongs to the caller.
HRESULT GraphicProperties::Make(IDispatch* parent, PropertiesGraphicResolver resolve, void* owner,
                                ApplicationObject* app, GraphicProperties** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = new (std::nothrow) GraphicProperties(nullptr, parent, resolve, owner, app);
  if (!*out) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  return S_OK;
}

void* GraphicProperties::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IProperties) return static_cast<IProperties*>(this);
  if (iid == IID_IKeptChild) return static_cast<IKeptChild*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

// Cuts the collection off from its graphic while clients may still hold it. Afterwards Graphic()
// answers null and the members that need it report OLE_E_BLANK; get_Application goes on working
// through app_.
void GraphicProperties::Detach() {
  parent_ = nullptr;
  resolve_ = nullptr;
  owner_ = nullptr;
}

// The graphic is asked for anew through the resolver on each call and never stored, so callers
// have to check for null every time.
GraphicRecord* GraphicProperties::Graphic() const { return resolve_ ? resolve_(owner_) : nullptr; }

// The cache takes a reference of its own, apart from the one the client receives, so an object
// stays cached after the client lets go of it.
void GraphicProperties::Cache(int32_t id, PropertyObject* object) {
  static_cast<IProperty*>(object)->AddRef();
  cache_.emplace_back(id, object);
}

// Erases without a Release: the caller is a Property object in its destructor, which has no
// reference left to give back.
void GraphicProperties::Forget(PropertyObject* object) {
  cache_.erase(std::remove_if(cache_.begin(), cache_.end(), [&](const auto& e) { return e.second == object; }),
               cache_.end());
}

// Returns the graphic's property ids in position order and drops cached objects whose id is no
// longer among them. Members that work by position or id call it first, so they do not answer from
// a stale cache.
std::vector<int32_t> GraphicProperties::MapAndPrune(GraphicRecord* g) {
  const int32_t count = GraphicPropertyCount(g);
  std::vector<int32_t> ids(static_cast<size_t>(std::max(count, 0)));
  // The engine may fill in fewer ids than it counted; the clamp also turns a negative answer into
  // an empty list.
  if (!ids.empty()) ids.resize(static_cast<size_t>(std::clamp(GraphicPropertyMap(g, ids.data()), 0, count)));
  std::vector<PropertyObject*> gone;
  // A partition is used because the dropped entries must keep their pointers for the loop below;
  // remove_if would leave that tail unspecified.
  auto kept = std::stable_partition(cache_.begin(), cache_.end(), [&](const auto& e) {
    return std::find(ids.begin(), ids.end(), e.first) != ids.end();
  });
  for (auto i = kept; i != cache_.end(); ++i) gone.push_back(i->second);
  cache_.erase(kept, cache_.end());
  // Detached and released only after the cache has been cut down, so a destructor that calls
  // Forget meets a consistent list.
  for (PropertyObject* object : gone) {
    object->Detach();
    static_cast<IProperty*>(object)->Release();
  }
  return ids;
}

HRESULT GraphicProperties::ResolveName(GraphicRecord* g, const std::string& name, int32_t* id) {
  // The engine call takes a writable char pointer, so it works on a copy and the caller's string
  // stays constant.
  std::string text = name;
  char* names[1] = {text.data()};
  int32_t found[1] = {0};
  // Only a positive id counts as found, even if the call itself reports success.
  if (!GraphicGetIDsOfNames(g, names, 1, 0, found) || found[0] <= 0)
    return Report(kMsgNotFound, DISP_E_BADINDEX);
  *id = found[0];
  return S_OK;
}

// Turns a client's index into a property id. Strings are looked up by name and integers are
// positions from 0; other types, a double for example, are a type mismatch.
HRESULT GraphicProperties::Resolve(const VARIANT& index, int32_t* id) {
  *id = 0;
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgObjectGone, OLE_E_BLANK);
  ScopedVariant copy;
  // Scripting clients often pass variables by reference; the copy follows the reference so that
  // the type checks below see the value itself.
  HRESULT hr = VariantCopyInd(&copy.v, &index);
  if (FAILED(hr)) return hr;
  // The other integer types are brought to VT_I4 so that one branch handles positions. A VT_UI4
  // above 2147483647 does not fit and fails in the conversion.
  if (copy.v.vt == VT_I2 || copy.v.vt == VT_UI2 || copy.v.vt == VT_UI4) {
    hr = VariantChangeType(&copy.v, &copy.v, 0, VT_I4);
    if (FAILED(hr)) return hr;
  }
  if (copy.v.vt == VT_BSTR) {
    hr = ResolveName(g, EnginePropertyName(copy.v.bstrVal), id);
    if (FAILED(hr)) return hr;
  } else if (copy.v.vt == VT_I4) {
    const int32_t count = GraphicPropertyCount(g);
    if (count <= 0) return E_FAIL;
    if (copy.v.lVal < 0 || copy.v.lVal >= count) return Report(kMsgBadIndex, DISP_E_BADINDEX);
    std::vector<int32_t> ids = MapAndPrune(g);
    // Checked again because the id list can be shorter than the count: with a count of 5 but only
    // 4 ids, position 4 passes the first test and is refused here.
    if (static_cast<size_t>(copy.v.lVal) >= ids.size()) return Report(kMsgBadIndex, DISP_E_BADINDEX);
    *id = ids[static_cast<size_t>(copy.v.lVal)];
  } else {
    return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
  }
  return *id ? S_OK : E_FAIL;
}

// Answers the one Property object for an id, with a reference for the caller. It does not ask the
// engine whether the id exists, so callers resolve or check it first.
HRESULT GraphicProperties::ObjectFor(int32_t id, IDispatch** out) {
  if (id == 0) return Report(kMsgBadIndex, DISP_E_BADINDEX);
  for (const auto& entry : cache_) {
    if (entry.first == id) {
      static_cast<IProperty*>(entry.second)->AddRef();
      *out = static_cast<IProperty*>(entry.second);
      return S_OK;
    }
  }
  auto* made = new (std::nothrow) PropertyObject(nullptr, this, id, std::string());
  if (!made) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  // A new object ends up with two references: the one added by the cache and the creation's, which
  // goes to the client.
  Cache(id, made);
  *out = static_cast<IProperty*>(made);  // the creation's reference
  return S_OK;
}

HRESULT GraphicProperties::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return AppDispatch(app_.Get(), out);
}

HRESULT GraphicProperties::get_Count(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = GraphicPropertyCount(g);
  return S_OK;
}

HRESULT GraphicProperties::Item(VARIANT index, IDispatch** item) {
  if (!item) return Report(kMsgBadPointer, E_POINTER);
  *item = nullptr;
  int32_t id = 0;
  HRESULT hr = Resolve(index, &id);
  if (FAILED(hr)) return hr;
  return ObjectFor(id, item);
}

HRESULT GraphicProperties::get_Parent(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!parent_) return Report(kMsgObjectGone, OLE_E_BLANK);
  parent_->AddRef();
  *out = parent_;
  return S_OK;
}

HRESULT GraphicProperties::get__NewEnum(IUnknown** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// Adds a user property in two steps: an object with a name but id 0 is made, and its put_Value
// creates the property in the engine. The read_only and id arguments are ignored.
HRESULT GraphicProperties::Add(BSTR name, VARIANT value, VARIANT /*read_only*/, VARIANT /*id*/, IDispatch** added) {
  if (!added) return Report(kMsgBadPointer, E_POINTER);
  *added = nullptr;
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgObjectGone, OLE_E_BLANK);
  const std::string engine_name = EnginePropertyName(name);
  int32_t existing = 0;
  char* names[1] = {const_cast<char*>(engine_name.c_str())};
  // A name already in use is refused here; going on would reach the engine's add call with a
  // duplicate.
  if (GraphicGetIDsOfNames(g, names, 1, 0, &existing) && existing > 0) return E_FAIL;
  ScopedVariant first;
  if (!IsMissing(value)) {
    HRESULT hr = VariantCopyInd(&first.v, &value);
    if (FAILED(hr)) return hr;
  }
  auto* made = new (std::nothrow) PropertyObject(nullptr, this, 0, engine_name);
  if (!made) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  HRESULT hr = made->put_Value(0, first.v);
  if (FAILED(hr)) {
    // put_Value caches the object only as its last step, so after a failure this is the sole
    // reference and the object goes away.
    static_cast<IProperty*>(made)->Release();
    return hr;
  }
  *added = static_cast<IProperty*>(made);
  return S_OK;
}

HRESULT GraphicProperties::Edit() {
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgObjectGone, OLE_E_BLANK);
  GraphicEditProperties(g);
  return S_OK;
}

HRESULT GraphicProperties::Enumerate(VARIANT* ids, VARIANT* names, VARIANT* types) {
  if (!ids || !names || !types) return Report(kMsgBadPointer, E_POINTER);
  // All three results are set to empty before anything can fail, so the client can clear them
  // after an error.
  VariantInit(ids);
  VariantInit(names);
  VariantInit(types);
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgObjectGone, OLE_E_BLANK);
  if (GraphicPropertyCount(g) <= 0) return E_FAIL;
  // Called only to prune the cache; the returned ids are not needed.
  MapAndPrune(g);
  SAFEARRAY* id_array = nullptr;
  SAFEARRAY* name_array = nullptr;
  SAFEARRAY* value_array = nullptr;
  if (GraphicEnumerateProperties(g, &id_array, &name_array, &value_array) <= 0 || !id_array || !name_array ||
      !value_array) {
    // The engine may have made some of the arrays before it failed; those are still owned here and
    // must be destroyed.
    for (SAFEARRAY* a : {id_array, name_array, value_array})
      if (a) SafeArrayDestroy(a);
    return E_FAIL;
  }
  // From here the arrays belong to the client's variants. The third holds VARIANT elements, so its
  // element type differs from the ids and names.
  ids->vt = VT_ARRAY | VT_I4;
  ids->parray = id_array;
  names->vt = VT_ARRAY | VT_BSTR;
  names->parray = name_array;
  types->vt = VT_ARRAY | VT_VARIANT;
  types->parray = value_array;
  return S_OK;
}

// The reverse of resolving a position: with ids 3, 7 and 12, entry id 7 gives index 1, and Item(1)
// leads back to 7. When nothing is found the index stays -1.
HRESULT GraphicProperties::_FindIndex(LONG entry_id, LONG* index) {
  if (!index) return Report(kMsgBadPointer, E_POINTER);
  *index = -1;
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgObjectGone, OLE_E_BLANK);
  std::vector<int32_t> ids = MapAndPrune(g);
  auto at = std::find(ids.begin(), ids.end(), entry_id);
  if (at == ids.end()) return Report(kMsgNotFound, DISP_E_BADINDEX);
  *index = static_cast<LONG>(at - ids.begin());
  return S_OK;
}

HRESULT GraphicProperties::_ObjectFromID(LONG entry_id, IDispatch** item) {
  if (!item) return Report(kMsgBadPointer, E_POINTER);
  *item = nullptr;
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgObjectGone, OLE_E_BLANK);
  std::vector<int32_t> ids = MapAndPrune(g);
  // Without this test ObjectFor would make and cache an object for an id the graphic does not
  // have.
  if (std::find(ids.begin(), ids.end(), entry_id) == ids.end()) return Report(kMsgNotFound, DISP_E_BADINDEX);
  return ObjectFor(entry_id, item);
}

// --- The Property object ----------------------------------------------------

TypeInfoHolder& PropertyObject::TypeInfo() {
  static TypeInfoHolder holder{IID_IProperty};
  return holder;
}

// An object for an existing property starts with its id and no name; one that is still to be added
// starts with a name and id 0.
PropertyObject::PropertyObject(IUnknown* outer, GraphicProperties* collection, int32_t id, std::string name)
    : ComObject(outer),
      app_(collection ? collection->App() : nullptr),
      collection_(collection),
      id_(id),
      name_(std::move(name)) {
  // last_ has to be a valid empty variant before get_Value or the destructor clears it.
  VariantInit(&last_);
  ModuleLock();
  TypeInfo().AddUse();
}

PropertyObject::~PropertyObject() {
  // A cached object is kept alive by the cache's reference, so one that arrives here still
  // attached is normally not in the list, such as after a failed Add.
  if (collection_) collection_->Forget(this);
  VariantClear(&last_);
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

void* PropertyObject::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IProperty) return static_cast<IProperty*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

GraphicRecord* PropertyObject::Graphic() const { return collection_ ? collection_->Graphic() : nullptr; }

HRESULT PropertyObject::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return AppDispatch(app_.Get(), out);
}

HRESULT PropertyObject::get_Builtin(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgObjectGone, OLE_E_BLANK);
  if (id_ == 0) return E_FAIL;
  *out = GraphicIsBuiltInProperty(g, id_) ? kTrue : 0;
  return S_OK;
}

HRESULT PropertyObject::get_Domain(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!Graphic()) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = kDomainGraphic;
  return S_OK;
}

HRESULT PropertyObject::get_ID(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = id_;
  // Id 0 means the property does not exist in the engine yet; the client then gets 0 together with
  // a failure.
  return id_ ? S_OK : E_FAIL;
}

HRESULT PropertyObject::get_Index(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT PropertyObject::get_Name(BSTR* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // The name is read from the engine once and kept, so later calls answer it even when the graphic
  // is gone. Delete works from the same stored name.
  if (name_.empty()) {
    GraphicRecord* g = Graphic();
    if (!g) return Report(kMsgObjectGone, OLE_E_BLANK);
    if (id_) {
      // Room for the longest name the engine stores, so that a name read
      // here is the whole name Delete needs.
      char buffer[qv::ole::kPropertyNameLimit + 1] = {};
      // The buffer is zeroed and one byte longer than the size passed on, so the text stays
      // terminated even if the engine fills the whole size.
      GraphicPropertyName(g, id_, buffer, static_cast<int32_t>(qv::ole::kPropertyNameLimit));
      name_ = buffer;
    }
    if (name_.empty()) return E_FAIL;
  }
  *out = qv::ole::WideBstrFromAnsi(name_.c_str());
  return *out ? S_OK : Report(kMsgOutOfMemory, E_OUTOFMEMORY);
}

HRESULT PropertyObject::get_Parent(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!collection_) return E_FAIL;
  static_cast<IProperties*>(collection_)->AddRef();
  *out = static_cast<IProperties*>(collection_);
  return S_OK;
}

HRESULT PropertyObject::get_ReadOnly(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT PropertyObject::put_ReadOnly(NORV_BOOL) { return E_FAIL; }

// Reduces the engine's type to the ones clients are given, in two steps: property set types become
// automation types, then the remaining integer types are mapped to VT_UI1, VT_I2 or VT_I4.
HRESULT PropertyObject::get_Type(int16_t* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgObjectGone, OLE_E_BLANK);
  if (!id_) return S_OK;
  VARTYPE type = GraphicPropertyType(g, id_, 1);
  // A user property answers its property set's own type: the set's vector
  // bit is the array bit, its ANSI and wide texts are strings.
  if (type & VT_VECTOR) type = static_cast<VARTYPE>((type & ~VT_VECTOR) | VT_ARRAY);
  if ((type & ~VT_ARRAY) == VT_LPSTR || (type & ~VT_ARRAY) == VT_LPWSTR)
    type = static_cast<VARTYPE>((type & VT_ARRAY) | VT_BSTR);
  *out = static_cast<int16_t>(type);
  // The array bit is put back in the cases below, so an array of VT_UI4 (0x2013) is answered as an
  // array of VT_I4 (0x2003).
  const VARTYPE array = type & VT_ARRAY;
  switch (type & ~VT_ARRAY) {
    case VT_EMPTY:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BSTR:
    case VT_BOOL:
      return S_OK;
    case VT_I1:
      *out = static_cast<int16_t>(array | VT_UI1);
      return S_OK;
    case VT_UI2:
      *out = static_cast<int16_t>(array | VT_I2);
      return S_OK;
    case VT_UI4:
      *out = static_cast<int16_t>(array | VT_I4);
      return S_OK;
    default:
      // The unmapped type is already in *out, and put_Value, which ignores this result, goes on to
      // use it.
      return E_UNEXPECTED;
  }
}

HRESULT PropertyObject::get_Value(LONG /*locale*/, VARIANT* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  VariantInit(out);
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgObjectGone, OLE_E_BLANK);
  if (!id_) return E_FAIL;
  // Clearing frees the previous value and also makes the VT_EMPTY test below reliable: if the
  // engine writes nothing, no old value is mistaken for a new one.
  VariantClear(&last_);
  GraphicGetPropertyEx(g, id_, 1, VT_VARIANT, &last_);
  if (last_.vt == VT_EMPTY) return E_FAIL;
  return EngineValueToVariant(out, &last_, true);
}

// Writes an existing property or, while id_ is 0, creates the property under the stored name. The
// value is first converted to the property's current type.
HRESULT PropertyObject::put_Value(LONG /*locale*/, VARIANT value) {
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgObjectGone, OLE_E_BLANK);
  int16_t type = 0;
  get_Type(&type);  // a property still to be made has type 0
  ScopedVariant engine;
  HRESULT hr = VariantToEngineValue(&engine.v, &value, static_cast<VARTYPE>(type));
  if (FAILED(hr)) return hr;
  if (id_) {
    // A write the engine refused or could not make is a failure; the
    // engine counts one it leaves alone on purpose (DatabaseID) as done.
    if (!GraphicSetProperty(g, id_, VT_VARIANT, &engine.v)) return Report(kMsgEngineFailure, E_FAIL);
    return S_OK;
  }
  if (name_.empty()) return E_FAIL;
  const int32_t id = GraphicAddProperty(g, name_.c_str(), &engine.v);
  if (!id) return E_FAIL;
  // The id is set only after the engine has succeeded; after a failure it stays 0, and another
  // put_Value would try to create the property again.
  id_ = id;
  // collection_ cannot be null here, since Graphic() found a graphic through it. Caching makes
  // later look-ups by this id return this same object.
  collection_->Cache(id_, this);
  return S_OK;
}

HRESULT PropertyObject::Delete() {
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgObjectGone, OLE_E_BLANK);
  // Built-in and regen-method properties are never removed.
  if (name_.empty() || (id_ && GraphicIsBuiltInProperty(g, id_))) return E_FAIL;
  // The object keeps its id and stays cached; once the engine's map no longer lists the id, the
  // next MapAndPrune detaches and releases it.
  return GraphicDeleteProperty(g, name_.c_str()) ? S_OK : E_FAIL;
}

HRESULT PropertyObject::Duplicate(BSTR /*name*/, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

}  // namespace norvax
