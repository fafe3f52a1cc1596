// The Vertices collection of a graphic's vertex ring: count, items, adding
// (with the flags of the application's vertex-default stack and the
// options), closing, copying a vertex in, clearing, removal, positions, and
// the enumerator.
#include <cmath>
#include <new>

#include "errors.h"
#include "graphic_object.h"
#include "module.h"
#include "modlx40.h"
#include "modlx/handles.h"
#include "modlx/records.h"
#include "ole/enum_variant.h"
#include "vertex_object.h"

namespace norvax {
namespace {

// Walks and edits a graphic's vertex ring through the engine's first and next calls. The
// collection keeps no list of its own: it resolves the graphic anew through the owner Graphic
// object and fails when that is gone. Positions count from 0 in walk order, and VertexAt turns an
// index into a vertex. Add and AddClose pass a temporary vertex to the engine and return an object
// for the vertex the engine made. The enumerator remembers a vertex handle between calls and finds
// its place again from it. The constant is the filter shared by walks and counts, so that they
// agree.
constexpr int32_t kAllVertices = 0xFFFF;

// The six flag options in the order they apply.
struct FlagOption {
  // Points at the caller's parameter, which must outlive the array.
  const VARIANT* value;
  uint32_t bit;
};

// Stops at the first option that fails, leaving earlier ones applied; both callers work on a local
// word and drop it then.
bool ApplyOptions(uint32_t* word, const FlagOption (&options)[6]) {
  for (const FlagOption& o : options)
    if (!ApplyFlagOption(word, *o.value, o.bit)) return false;
  return true;
}

// Takes index steps from the first vertex, so the cost grows with the position. A ring that ends
// early gives null. A negative index would give the first vertex, so VertexAt checks the range
// beforehand.
VertexRecord* NthVertex(GraphicRecord* g, int32_t index) {
  uintptr_t it = 0;
  VertexRecord* v = GraphicVertexFirst(g, &it, 0, kAllVertices);
  for (int32_t i = 0; v && i < index; ++i) v = GraphicVertexNext(g, &it, 0, kAllVertices);
  return v;
}

class VerticesEnumerator final : public qv::ole::ComObject, public IEnumVARIANT {
 public:
  VerticesEnumerator(IUnknown* outer, CVerticesCollection* collection)
      : ComObject(outer), collection_(collection) {
    ModuleLock();
    // The collection does not count its owner, so the enumerator holds a reference on both.
    // Without the second one, owner_ could dangle once the Graphic object was released elsewhere.
    static_cast<IVertices*>(collection_)->AddRef();
    if ((owner_ = collection_->Owner())) static_cast<IGraphic*>(owner_)->AddRef();
  }
  QV_OLE_UNKNOWN_MEMBERS

  HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override {
    // A null fetched is accepted for a single item, where S_OK or S_FALSE already tells whether it
    // was stored.
    if (!items || (count != 1 && !fetched)) return E_POINTER;
    if (fetched) *fetched = 0;
    GraphicRecord* g = owner_ ? owner_->Resolve() : nullptr;
    if (!g) return E_FAIL;
    ULONG stored = 0;
    while (stored < count) {
      VertexRecord* v = Step(g);
      if (!v) break;
      CVertexObject* object = nullptr;
      HRESULT hr = GetVertexObject(v, &object, true, collection_->App());
      // Items stored so far stay with the caller, and fetched says how many there are to release.
      if (FAILED(hr)) {
        if (fetched) *fetched = stored;
        return hr;
      }
      // The slot is treated as uninitialised, so an old value in it is not released. The reference
      // from GetVertexObject passes to the caller with the VARIANT.
      VariantInit(&items[stored]);
      items[stored].vt = VT_DISPATCH;
      items[stored].pdispVal = static_cast<IVertex*>(object);
      ++stored;
    }
    if (fetched) *fetched = stored;
    // With five vertices, Next(3) stores three and returns S_OK; a second Next(3) stores two and
    // returns S_FALSE.
    return stored < count ? S_FALSE : S_OK;
  }
  HRESULT Skip(ULONG count) override {
    GraphicRecord* g = owner_ ? owner_->Resolve() : nullptr;
    if (!g) return E_FAIL;
    for (ULONG i = 0; i < count; ++i)
      if (!Step(g)) return S_FALSE;
    return S_OK;
  }
  HRESULT Reset() override {
    // Handle 0 means that nothing was handed out yet, so the next Step takes the first vertex.
    // Clearing ended_ is what lets a finished walk start again.
    last_ = 0;
    ended_ = false;
    return S_OK;
  }
  HRESULT Clone(IEnumVARIANT** copy) override {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    auto* made = new (std::nothrow) VerticesEnumerator(nullptr, collection_);
    if (!made) return E_FAIL;
    *copy = made;
    return S_OK;
  }

 protected:
  ~VerticesEnumerator() override {
    if (owner_) static_cast<IGraphic*>(owner_)->Release();
    static_cast<IVertices*>(collection_)->Release();
    ModuleUnlock();
  }
  void* FindInterface(REFIID iid) override {
    return iid == IID_IEnumVARIANT ? static_cast<IEnumVARIANT*>(this) : nullptr;
  }

 private:
  // The vertex after the last one handed out, while that one is still in
  // the ring; the walk ends otherwise.
  VertexRecord* Step(GraphicRecord* g) {
    if (ended_) return nullptr;
    uintptr_t it = 0;
    VertexRecord* v = GraphicVertexFirst(g, &it, 0, kAllVertices);
    if (last_) {
      // A handle is kept instead of a pointer, so a vertex deleted between calls is looked up and
      // not dereferenced. One that now belongs to another graphic ends the walk as well.
      VertexRecord* last = VertexFromHandle(last_);
      if (!last || VertexGetOwner(last) != g) {
        ended_ = true;
        return nullptr;
      }
      // If the last vertex is the ring's first, the cursor already stands behind it. Otherwise the
      // cursor is set to the last vertex's address, from which the next call must return that same
      // vertex. With A, B, C and B handed out last, the cursor is set to B, this call returns B
      // and the one below returns C.
      if (v != last) {
        it = reinterpret_cast<uintptr_t>(last);
        if (GraphicVertexNext(g, &it, 0, kAllVertices) != last) {
          ended_ = true;
          return nullptr;
        }
      }
      v = GraphicVertexNext(g, &it, 0, kAllVertices);
    }
    if (!v) {
      // The end is remembered, so a vertex appended later is not handed out until Reset.
      ended_ = true;
      return nullptr;
    }
    last_ = HandleFromVertex(v);
    return v;
  }

  CVerticesCollection* collection_;  // counted
  CGraphicObject* owner_ = nullptr;  // counted
  // Handle of the vertex last passed by Next or Skip.
  uint32_t last_ = 0;
  bool ended_ = false;
};

}  // namespace

uint32_t VertexDefaultFlags(ApplicationObject* app) {
  if (app) {
    const auto& stack = app->VertexDefaults();
    // The latest entry decides; the constant serves when there is no application or no entry.
    if (!stack.empty()) return stack.back();
  }
  return VERTEX_FLAGS_DEFAULT;
}

TypeInfoHolder& CVerticesCollection::TypeInfo() {
  static TypeInfoHolder holder{IID_IVertices};
  return holder;
}

CVerticesCollection::CVerticesCollection(IUnknown* outer, CGraphicObject* owner, ApplicationObject* app)
    : ComObject(outer), owner_(owner), app_(app) {
  ModuleLock();
  TypeInfo().AddUse();
}

CVerticesCollection::~CVerticesCollection() {
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

void* CVerticesCollection::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IVertices) return static_cast<IVertices*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

HRESULT CVerticesCollection::Report(UINT message, HRESULT result) {
  return ReportError(CLSID_XVertex, message, IID_NULL, result);
}

// Null after ForgetOwner as well as when Resolve finds no graphic; the collection's members report
// both as E_UNEXPECTED.
GraphicRecord* CVerticesCollection::Graphic() const { return owner_ ? owner_->Resolve() : nullptr; }

HRESULT CVerticesCollection::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  ApplicationObject* app = app_.Get();
  if (!app) return Report(kMsgUnexpected, E_UNEXPECTED);
  return static_cast<IApplication*>(app)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT CVerticesCollection::get_Count(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgUnexpected, E_UNEXPECTED);
  *out = GraphicVertexCount(g, 0, kAllVertices);
  return S_OK;
}

// Follows a by-reference index and accepts signed and unsigned integers of 16 and 32 bits. A
// double or a string is a type mismatch and is not converted.
HRESULT CVerticesCollection::VertexAt(const VARIANT& index, VertexRecord** out) {
  *out = nullptr;
  VARIANT v;
  VariantInit(&v);
  HRESULT hr = VariantCopyInd(&v, &index);
  if (FAILED(hr)) return hr;
  GraphicRecord* g = Graphic();
  if (!g) {
    VariantClear(&v);
    return Report(kMsgUnexpected, E_UNEXPECTED);
  }
  if (v.vt == VT_I2 || v.vt == VT_UI2 || v.vt == VT_UI4) {
    // An unsigned value above 2147483647 does not fit VT_I4 and fails here instead of turning
    // negative.
    hr = VariantChangeType(&v, &v, 0, VT_I4);
    if (FAILED(hr)) return hr;
  }
  if (v.vt != VT_I4) {
    VariantClear(&v);
    return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
  }
  const int32_t n = v.lVal;
  // From here v is a plain integer with nothing to clear. A ring of four takes 0 to 3; -1 and 4
  // give DISP_E_BADINDEX.
  if (n < 0 || n >= GraphicVertexCount(g, 0, kAllVertices)) return Report(kMsgBadIndex, DISP_E_BADINDEX);
  *out = NthVertex(g, n);
  return *out ? S_OK : Report(kMsgBadIndex, DISP_E_BADINDEX);
}

HRESULT CVerticesCollection::get_Item(VARIANT index, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  VertexRecord* v = nullptr;
  HRESULT hr = VertexAt(index, &v);
  if (FAILED(hr)) return hr;
  CVertexObject* object = nullptr;
  hr = GetVertexObject(v, &object, true, app_.Get());
  if (FAILED(hr)) return hr;
  *out = static_cast<IVertex*>(object);
  return S_OK;
}

HRESULT CVerticesCollection::get_Parent(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!owner_) return Report(kMsgUnexpected, E_UNEXPECTED);
  // The owner is held uncounted, so the caller's reference has to be added here.
  static_cast<IGraphic*>(owner_)->AddRef();
  *out = static_cast<IGraphic*>(owner_);
  return S_OK;
}

HRESULT CVerticesCollection::get__NewEnum(IUnknown** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!app_.Get()) return Report(kMsgUnexpected, E_UNEXPECTED);
  auto* made = new (std::nothrow) VerticesEnumerator(nullptr, this);
  if (!made) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  *out = static_cast<IEnumVARIANT*>(made);
  return S_OK;
}

HRESULT CVerticesCollection::Add(VARIANT x, VARIANT y, VARIANT z, VARIANT pen_down, VARIANT selectable,
                                 VARIANT snappable, VARIANT editable, VARIANT linkable, VARIANT calculated,
                                 VARIANT before, VARIANT after, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgUnexpected, E_UNEXPECTED);
  double p[3] = {};
  // All three are required; a coordinate that is no finite number is
  // refused as well.
  if (!VariantToDouble(x, &p[0]) || !VariantToDouble(y, &p[1]) || !VariantToDouble(z, &p[2]) ||
      !std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
    return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
  // The options change the defaults bit by bit: 0xF3 with snappable false becomes 0xD3, and a
  // missing option keeps the default.
  uint32_t flags = VertexDefaultFlags(app_.Get());
  const FlagOption options[6] = {{&pen_down, 0x0001}, {&selectable, 0x0010}, {&snappable, 0x0020},
                                 {&editable, 0x0080}, {&linkable, 0x0040},   {&calculated, 0x1000}};
  if (!ApplyOptions(&flags, options)) return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
  // Placement first, so that a bad position adds nothing.
  VertexRecord* place_after = nullptr;
  bool append = true;
  // When both positions are given, after wins and before is not looked at.
  if (!IsMissing(after)) {
    HRESULT hr = VertexAt(after, &place_after);
    if (FAILED(hr)) return hr;
    append = false;
  } else if (!IsMissing(before)) {
    VertexRecord* ahead = nullptr;
    HRESULT hr = VertexAt(before, &ahead);
    if (FAILED(hr)) return hr;
    uintptr_t it = 0;
    VertexRecord* first = GraphicVertexFirst(g, &it, 0, kAllVertices);
    if (ahead != first) {
      VertexRecord* previous = first;
      // The engine inserts behind a given vertex, so the one ahead of the target is needed. For A,
      // B, C and before = 2, previous becomes A, then B, and the walk stops at C; the new vertex
      // goes in after B.
      for (VertexRecord* v = first; v && v != ahead; v = GraphicVertexNext(g, &it, 0, kAllVertices)) previous = v;
      place_after = previous;
      append = false;
    }
  }
  VertexRecord* temporary = VertexNewEx(p[0], p[1], p[2]);
  if (!temporary) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  prVertexSetFlags(temporary, flags);
  // The engine returns a vertex of its own. The temporary one is therefore disposed of whether or
  // not the call succeeded, and the object is bound to added.
  VertexRecord* added = append ? GraphicVertexAdd(g, temporary) : GraphicVertexInsert(g, place_after, temporary);
  VertexDispose(&temporary);
  if (!added) return Report(kMsgEngineFailure, E_FAIL);
  CVertexObject* object = nullptr;
  HRESULT hr = GetVertexObject(added, &object, true, app_.Get());
  if (FAILED(hr)) return hr;
  *out = static_cast<IVertex*>(object);
  return S_OK;
}

// Appends a copy of the first vertex, then marks the graphic closed. An empty ring has nothing to
// copy and fails with E_UNEXPECTED.
HRESULT CVerticesCollection::AddClose(VARIANT pen_down, VARIANT selectable, VARIANT snappable, VARIANT editable,
                                      VARIANT linkable, VARIANT calculated, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgUnexpected, E_UNEXPECTED);
  uintptr_t it = 0;
  VertexRecord* first = GraphicVertexFirst(g, &it, 0, kAllVertices);
  if (!first) return Report(kMsgUnexpected, E_UNEXPECTED);
  // The flags start from the first vertex and not from the default stack, so a missing option
  // keeps what that vertex has.
  uint32_t flags = VertexGetFlags(first);
  const FlagOption options[6] = {{&pen_down, 0x0001}, {&selectable, 0x0010}, {&snappable, 0x0020},
                                 {&editable, 0x0080}, {&linkable, 0x0040},   {&calculated, 0x1000}};
  if (!ApplyOptions(&flags, options)) return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
  VertexRecord* temporary = VertexNewFromEx(first);
  if (!temporary) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  prVertexSetFlags(temporary, flags);
  VertexRecord* added = GraphicVertexAdd(g, temporary);
  VertexDispose(&temporary);
  if (!added) return Report(kMsgEngineFailure, E_FAIL);
  // Set after the add has succeeded, so a failed add leaves the closed state as it was.
  GraphicSetClosed(g, 1);
  CVertexObject* object = nullptr;
  HRESULT hr = GetVertexObject(added, &object, true, app_.Get());
  if (FAILED(hr)) return hr;
  *out = static_cast<IVertex*>(object);
  return S_OK;
}

HRESULT CVerticesCollection::AddVertex(IDispatch* vertex, VARIANT, VARIANT) {
  if (!vertex) return Report(kMsgBadPointer, E_POINTER);
  VertexRecord* v = nullptr;
  // The vertex is reached through IVertex, and an object without a live vertex fails here, before
  // the graphic is touched.
  HRESULT hr = GetVertexHandle(vertex, &v);
  if (FAILED(hr)) return hr;
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgUnexpected, E_UNEXPECTED);
  // The engine adding nothing is a failure, not a success.
  if (!GraphicVertexAdd(g, v)) return Report(kMsgEngineFailure, E_FAIL);
  return S_OK;
}

HRESULT CVerticesCollection::Clear(VARIANT types) {
  uint16_t mask = 0xFFFF;
  if (!IsMissing(types) && !VariantToUShort(types, &mask)) return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgUnexpected, E_UNEXPECTED);
  // 0xFFFF, also the value for a missing types, needs its own case because the mask test asks for
  // every bit of the mask. Mask 0x30 removes a vertex with flags 0xF3 but keeps one with 0xD3,
  // which has just 0x10 of it. Mask 0 matches any vertex.
  auto matches = [mask](VertexRecord* v) { return mask == 0xFFFF || (VertexGetFlags(v) & mask) == mask; };
  // The walk starts over after a disposal, because the cursor may refer to the vertex just
  // removed. The loop ends when no match is left, and finding none at all is still S_OK.
  for (;;) {
    uintptr_t it = 0;
    VertexRecord* v = GraphicVertexFirst(g, &it, 0, kAllVertices);
    while (v && !matches(v)) v = GraphicVertexNext(g, &it, 0, kAllVertices);
    if (!v) return S_OK;
    VertexDispose(&v);
  }
}

HRESULT CVerticesCollection::Remove(VARIANT index, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  // The object is fetched while the vertex still has its position; after the deletion the index
  // would mean another vertex or none.
  HRESULT hr = get_Item(index, out);
  if (FAILED(hr)) return hr;
  VertexRecord* v = nullptr;
  hr = GetVertexHandle(*out, &v);
  GraphicRecord* g = Graphic();
  if (SUCCEEDED(hr) && !g) hr = Report(kMsgUnexpected, E_UNEXPECTED);
  // get_Item already gave out a reference, which has to be taken back on failure.
  if (FAILED(hr)) {
    (*out)->Release();
    *out = nullptr;
    return hr;
  }
  GraphicVertexDelete(g, v);
  return S_OK;
}

// The reverse of get_Item, counting from 0 along the same walk; CVertexObject's get_Index depends
// on it. A handle that resolves to no vertex, or to one in another graphic, matches nothing and
// gives DISP_E_BADINDEX.
HRESULT CVerticesCollection::_FindIndex(LONG vertex, LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (!vertex) return E_INVALIDARG;
  GraphicRecord* g = Graphic();
  if (!g) return Report(kMsgUnexpected, E_UNEXPECTED);
  VertexRecord* wanted = VertexFromHandle(static_cast<uint32_t>(vertex));
  uintptr_t it = 0;
  LONG n = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, kAllVertices); v;
       v = GraphicVertexNext(g, &it, 0, kAllVertices), ++n) {
    if (v == wanted) {
      *out = n;
      return S_OK;
    }
  }
  return Report(kMsgBadIndex, DISP_E_BADINDEX);
}

}  // namespace norvax
