// PickResult and PickEntry: making and filling them (InitPickResult,
// AddPickEntry) and their members, most of which the type library promises
// but no pick yields (E_NOTIMPL).
#include "pick_result.h"

#include <new>

#include "convert.h"
#include "drawing.h"
#include "errors.h"
#include "graphic_object.h"
#include "module.h"
#include "modlx40.h"
#include "modlx/handles.h"
#include "modlx/records.h"
#include "vertex_object.h"

namespace norvax {
namespace {

// A graphic with this bit set counts as a root; TopLevelOf stops at the graphic just below it.
constexpr uint32_t kRootFlag = 0x100;
// The entry list grows by this many slots at a time: the first entry makes room for at least 32,
// and a full list of 32 is extended to 64.
constexpr size_t kEntryBlock = 32;

template <typename T>
void Drop(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The ancestor of the graphic that is a direct child of a root graphic.
GraphicRecord* TopLevelOf(GraphicRecord* g) {
  // Null and a root graphic come back unchanged, so a pick without a graphic gives an entry
  // without one.
  if (!g || (prGraphicGetFlags(g) & kRootFlag)) return g;
  // The bound of 1048576 steps ends the walk even if the parent links formed a loop; the graphic
  // reached by then is the answer.
  for (int guard = 0; guard < 1 << 20; ++guard) {
    // With root R, its child A and A's child B, a pick of B moves up to A, whose parent R is a
    // root, so A is returned. A graphic without any parent is its own top level.
    GraphicRecord* parent = GraphicGetParent(g);
    if (!parent || (prGraphicGetFlags(parent) & kRootFlag)) return g;
    g = parent;
  }
  return g;
}

// Only for a graphic that no Graphic object has taken over; one that was taken goes with its
// object, and disposing it here too would free it twice.
void DisposeFree(GraphicRecord*& g) {
  if (g) GraphicDispose(&g);
  g = nullptr;
}

HRESULT NotImplemented(REFIID own) { return ReportError(own, kMsgNotImplemented, own, E_NOTIMPL); }

}  // namespace

// The caller learns from *taken who owns a free graphic afterwards. On every failure it stays
// false and the caller must still keep or dispose the graphic; once it is true the caller must
// forget it.
HRESULT PickGraphicObject(GraphicRecord* graphic, bool free_graphic, IDispatch** out, bool* taken) {
  *out = nullptr;
  if (taken) *taken = false;
  CGraphicObject* object = nullptr;
  HRESULT hr = GetGraphicObject(graphic, &object, true, GetApplicationObject(true));
  // A look-up that succeeds without an object is turned into a failure, so S_OK always comes with
  // a usable *out.
  if (FAILED(hr) || !object) return FAILED(hr) ? hr : E_UNEXPECTED;
  // The Graphic object takes the free graphic over and it goes with it.
  if (free_graphic) {
    object->CarryFreeGraphic();
    if (taken) *taken = true;
  }
  *out = static_cast<IGraphic*>(object);  // the look-up's reference
  return S_OK;
}

// ---- PickEntry --------------------------------------------------------------

TypeInfoHolder& PickEntryObject::TypeInfo() {
  static TypeInfoHolder holder{IID_IPickEntry};
  return holder;
}

PickEntryObject::PickEntryObject(IUnknown* outer) : ComObject(outer) {
  ModuleLock();
  TypeInfo().AddUse();
}

// The objects are released before the free child is disposed. Set fills free_child_ only when no
// Graphic object took the child, so the two never own the same graphic.
PickEntryObject::~PickEntryObject() {
  Drop(child_object_);
  Drop(graphic_object_);
  Drop(vertex_object_);
  DisposeFree(free_child_);
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

void* PickEntryObject::FindInterface(REFIID iid) {
  // IPickEntry derives from IDispatch, so one pointer serves both requests.
  if (iid == IID_IDispatch || iid == IID_IPickEntry) return static_cast<IPickEntry*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

// Called once on a fresh entry: the members are overwritten without releasing earlier values.
// Failed look-ups are not reported; the member stays null and the getter answers an error later.
void PickEntryObject::Set(PickResultObject* result, GraphicRecord* child, bool child_is_free, GraphicRecord* top,
                          VertexRecord* vertex) {
  // No reference is taken, because the result holds its entries and a counted pointer back would
  // keep both alive forever.
  result_ = result;
  if (child) {
    bool taken = false;
    // The handle is recorded before the object is asked for, so it is there even when no object
    // can be made.
    child_handle_ = HandleFromGraphic(child);
    PickGraphicObject(child, child_is_free, &child_object_, &taken);
    // Without an object to carry it, a free child stays with the entry and is disposed in the
    // destructor.
    if (child_is_free && !taken) free_child_ = child;
  }
  if (top) {
    graphic_handle_ = HandleFromGraphic(top);
    PickGraphicObject(top, false, &graphic_object_, nullptr);
  }
  if (vertex) {
    // A free vertex belongs to its Vertex object from now on.
    CVertexObject* object = nullptr;
    if (SUCCEEDED(GetVertexObject(vertex, &object, true, GetApplicationObject(true))) && object)
      vertex_object_ = static_cast<IVertex*>(object);
    else if (!VertexGetOwner(vertex))
      VertexDispose(&vertex);
  }
}

// Shared end of the three getters that yield something. The caller gets its own reference; without
// an object, E_UNEXPECTED means the pick had a graphic and E_FAIL that it had none.
HRESULT PickEntryObject::Handed(IDispatch* object, bool have_graphic, IDispatch** out) {
  if (!out) return ReportError(IID_IPickEntry, kMsgBadPointer, IID_IPickEntry, E_POINTER);
  *out = nullptr;
  if (object) {
    object->AddRef();
    *out = object;
    return S_OK;
  }
  // A graphic the entry names but could not get an object for.
  return have_graphic ? E_UNEXPECTED : E_FAIL;
}

HRESULT PickEntryObject::get_ClosestChildGraphic(IDispatch** out) {
  // A free child counts as a known graphic even if its handle is 0.
  return Handed(child_object_, free_child_ || child_handle_, out);
}
HRESULT PickEntryObject::get_Graphic(IDispatch** out) { return Handed(graphic_object_, graphic_handle_ != 0, out); }
// Passing false makes a missing vertex answer E_FAIL, whether the pick had none or its object
// could not be made.
HRESULT PickEntryObject::get_ClosestVertex(IDispatch** out) { return Handed(vertex_object_, false, out); }

// The out value is cleared before E_NOTIMPL is reported, so a client that ignores the error still
// reads null or zero.
#define NORVAX_PICK_ENTRY_NOT_IMPLEMENTED(member, type, cleared)                                    \
  HRESULT PickEntryObject::member(type* out) {                                                       \
    if (!out) return ReportError(IID_IPickEntry, kMsgBadPointer, IID_IPickEntry, E_POINTER);         \
    *out = cleared;                                                                                  \
    return NotImplemented(IID_IPickEntry);                                                           \
  }
NORVAX_PICK_ENTRY_NOT_IMPLEMENTED(get_Application, IDispatch*, nullptr)
NORVAX_PICK_ENTRY_NOT_IMPLEMENTED(get_ClosestFace, IDispatch*, nullptr)
NORVAX_PICK_ENTRY_NOT_IMPLEMENTED(get_ClosestSegmentVertex, IDispatch*, nullptr)
NORVAX_PICK_ENTRY_NOT_IMPLEMENTED(get_Depth, double, 0.0)
NORVAX_PICK_ENTRY_NOT_IMPLEMENTED(get_Distance, IDispatch*, nullptr)
NORVAX_PICK_ENTRY_NOT_IMPLEMENTED(get_Drawing, IDispatch*, nullptr)
NORVAX_PICK_ENTRY_NOT_IMPLEMENTED(get_Index, LONG, 0)
NORVAX_PICK_ENTRY_NOT_IMPLEMENTED(get_OtherSegmentVertex, IDispatch*, nullptr)
NORVAX_PICK_ENTRY_NOT_IMPLEMENTED(get_Parent, IDispatch*, nullptr)
#undef NORVAX_PICK_ENTRY_NOT_IMPLEMENTED

HRESULT PickEntryObject::get_RayPoint(VARIANT* out) {
  // Written out by hand because a VARIANT has to be set up with VariantInit instead of being
  // assigned a cleared value.
  if (!out) return ReportError(IID_IPickEntry, kMsgBadPointer, IID_IPickEntry, E_POINTER);
  VariantInit(out);
  return NotImplemented(IID_IPickEntry);
}

// ---- PickResult -------------------------------------------------------------

TypeInfoHolder& PickResultObject::TypeInfo() {
  static TypeInfoHolder holder{IID_IPickResult};
  return holder;
}

PickResultObject::PickResultObject(IUnknown* outer) : ComObject(outer) {
  ModuleLock();
  TypeInfo().AddUse();
}

PickResultObject::~PickResultObject() {
  Drop(drawing_);
  Drop(pick_graphic_);
  DisposeFree(free_pick_graphic_);
  // Each entry loses only the list's reference; one that a client still holds lives on, with its
  // own objects and free child.
  for (PickEntryObject*& e : entries_) static_cast<IPickEntry*>(e)->Release();
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

void* PickResultObject::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IPickResult) return static_cast<IPickResult*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

HRESULT PickResultObject::Report(UINT message, HRESULT result) {
  return ReportError(IID_IPickResult, message, IID_IPickResult, result);
}

HRESULT NewPickResult(PickResultObject** out) {
  *out = new (std::nothrow) PickResultObject(nullptr);
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Fills a new result once. The pick graphic is always treated as free, so the result becomes
// responsible for it even when this returns an error.
HRESULT InitPickResult(PickResultObject* result, DrawingObject* drawing, GraphicRecord* pick_graphic,
                       int32_t snap_modes) {
  if (pick_graphic) {
    bool taken = false;
    HRESULT hr = PickGraphicObject(pick_graphic, true, &result->pick_graphic_, &taken);
    // Stored before the error check, so that the early return below still leaves the graphic with
    // an owner.
    if (!taken) result->free_pick_graphic_ = pick_graphic;
    // E_NOTIMPL is tolerated: the result is then complete except for a Graphic object, and
    // get_Vertices answers E_FAIL. Any other failure returns before the drawing and snap modes are
    // set.
    if (FAILED(hr) && hr != E_NOTIMPL) return hr;
  }
  if (drawing) static_cast<IDrawing*>(drawing)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&result->drawing_));
  result->snap_modes_ = snap_modes;
  return S_OK;
}

int32_t AddPickEntry(PickResultObject* result, GraphicRecord* child, bool child_is_free, GraphicRecord* picked,
                     VertexRecord* vertex) {
  auto* entry = new (std::nothrow) PickEntryObject(nullptr);
  if (!entry) {
    if (child_is_free && child) GraphicDispose(&child);
    if (vertex) VertexDispose(&vertex);
    return 1;
  }
  // From here the entry owns the free child or has passed it on, so releasing the entry is all the
  // clean-up a later failure needs.
  entry->Set(result, child, child_is_free, TopLevelOf(picked), vertex);
  try {
    // Reserving first means the allocation can fail only before the entry is stored; the handler
    // then releases the single reference there is.
    if (result->entries_.size() == result->entries_.capacity())
      result->entries_.reserve(result->entries_.capacity() + kEntryBlock);
    result->entries_.push_back(entry);  // the result's reference
  } catch (const std::bad_alloc&) {
    static_cast<IPickEntry*>(entry)->Release();
    return 1;
  }
  return 0;
}

HRESULT PickResultObject::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT PickResultObject::get_Parent(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT PickResultObject::get__NewEnum(IUnknown** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT PickResultObject::get_Count(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = EntryCount();
  return S_OK;
}

HRESULT PickResultObject::get_SnapModes(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = snap_modes_;
  return S_OK;
}

HRESULT PickResultObject::get_Item(VARIANT index, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  int32_t i = 0;
  // An index that does not convert to a number counts as 0 and so selects the first entry.
  if (!VariantToLong(index, &i)) i = 0;
  // Positions start at 0: with three entries 0 to 2 are accepted and 3 is refused. An empty result
  // refuses every index.
  if (i < 0 || i >= EntryCount()) return Report(kMsgBadIndex, DISP_E_BADINDEX);
  return static_cast<IPickEntry*>(entries_[static_cast<size_t>(i)])
      ->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT PickResultObject::get_Vertices(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // No pick graphic, or one without a Graphic object, gives a plain failure without error
  // information.
  if (!pick_graphic_) return E_FAIL;
  void* graphic = nullptr;
  HRESULT hr = pick_graphic_->QueryInterface(IID_IGraphic, &graphic);
  if (FAILED(hr) || !graphic) return FAILED(hr) ? hr : E_UNEXPECTED;
  hr = static_cast<IGraphic*>(static_cast<::IGraphic*>(graphic))->get_Vertices(out);
  // Gives back only the reference QueryInterface added; the result keeps its own on the pick
  // graphic.
  static_cast<::IGraphic*>(graphic)->Release();
  return hr;
}

}  // namespace norvax
