// The Graphic object's identity and lifecycle: its three states, the
// engine's back-link (Notify, Attach), the registry of detached graphics,
// the parent it resolves to, and the look-ups between Graphic objects and
// engine graphics.
#include "graphic_object.h"

#include <map>
#include <new>
#include <utility>

#include "block_recycler.h"
#include "drawing.h"
#include "errors.h"
#include "graphics_collection.h"
#include "module.h"
#include "modlx40.h"
#include "modlx/handles.h"
#include "modlx/link.h"
#include "modlx/records.h"
#include "modlx/undo.h"
#include "vertex_object.h"

namespace norvax {
namespace {

// The registry of detached graphics: objects held by id, by the drawing's
// handle-table value and the graphic id.  It holds no references; an
// object leaves it when it is destroyed or bound again.  The process has
// one Application object, so one registry serves it.
using RegistryKey = std::pair<uint32_t, int32_t>;
std::multimap<RegistryKey, CGraphicObject*>& Registry() {
  static std::multimap<RegistryKey, CGraphicObject*> registry;
  return registry;
}

// The live Graphic objects.  While there are any they hold one module lock
// and one use of the type information between them (taken by the first,
// given back by the last), so that handing out and releasing an object in
// a walk takes no lock.
long g_live_objects = 0;

// The interface id by which a Graphic object of this module, and no other
// object (a Graphic object of another copy of the server included), answers
// that it is one: made from the address of a variable of this module's own.
const char g_module_anchor = 0;
IID MakeOwnIid() {
  IID iid = {0x6A4811FF, 0x5E1F, 0x11CF, {}};
  const auto at = reinterpret_cast<uintptr_t>(&g_module_anchor);
  for (size_t i = 0; i < sizeof iid.Data4; ++i) iid.Data4[i] = static_cast<unsigned char>(at >> (8 * i));
  return iid;
}
const IID kOwnIid = MakeOwnIid();

// This module's Graphic object behind a live engine link, or null.
CGraphicObject* OwnObject(IWrapperLink* link) {
  void* own = nullptr;
  if (!link || FAILED(link->QueryInterface(kOwnIid, &own)) || !own) return nullptr;
  auto* object = static_cast<CGraphicObject*>(static_cast<IGraphic*>(own));
  static_cast<IGraphic*>(object)->Release();
  return object;
}

// The recycled memory of Graphic objects.
using ObjectBlocks = BlockRecycler<sizeof(CGraphicObject), 64>;

constexpr uint32_t kRootFlag = GRAPHIC_ROOT;

uint64_t NextBindingStamp() {
  static uint64_t last = 0;
  return ++last;
}

}  // namespace

long LiveGraphicObjects() { return g_live_objects; }
size_t DetachedGraphicCount() { return Registry().size(); }

void* CGraphicObject::operator new(size_t size) {
  void* block = operator new(size, std::nothrow);
  if (!block) throw std::bad_alloc();
  return block;
}

void* CGraphicObject::operator new(size_t size, const std::nothrow_t&) noexcept {
  return size == sizeof(CGraphicObject) ? ObjectBlocks::Take() : ::operator new(size, std::nothrow);
}

void CGraphicObject::operator delete(void* block, size_t size) noexcept {
  if (size == sizeof(CGraphicObject)) ObjectBlocks::Give(block);
  else ::operator delete(block);
}

TypeInfoHolder& CGraphicObject::TypeInfo() {
  static TypeInfoHolder holder{IID_IGraphic};
  return holder;
}

CGraphicObject::CGraphicObject(IUnknown* outer) : ComObject(outer) {
  if (++g_live_objects == 1) {
    ModuleLock();
    TypeInfo().AddUse();
  }
}

CGraphicObject::~CGraphicObject() {
  if (in_registry_) ForgetDetachedGraphic();
  if (graphics_) {
    graphics_->ForgetOwner();
    static_cast<IGraphics*>(graphics_)->Release();
    graphics_ = nullptr;
  }
  if (vertices_) {
    vertices_->ForgetOwner();
    static_cast<IVertices*>(vertices_)->Release();
    vertices_ = nullptr;
  }
  if (properties_) ReleaseKeptChild(properties_);
  GraphicRecord* carried = carries_free_graphic_ ? graphic_ : nullptr;
  Attach(nullptr);
  // The free graphic this object carried goes with it while no tree and no
  // undo record has taken it.
  if (carried && !GraphicGetParent(carried) && !(prGraphicGetFlags(carried) & kRootFlag) &&
      GraphicGetUndoRefs(carried) == 0 && !GraphicGetWrapper(carried))
    GraphicDispose(&carried);
  if (parent_) parent_->Release();
  parent_ = nullptr;
  if (--g_live_objects == 0) {
    TypeInfo().ReleaseUse();
    ModuleUnlock();
  }
}

void* CGraphicObject::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IGraphic) return static_cast<IGraphic*>(this);
  if (iid == IID_IWrapperLink) return static_cast<IWrapperLink*>(this);
  if (iid == kOwnIid) return static_cast<IGraphic*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

CGraphicsCollection* CGraphicObject::Children() {
  if (!graphics_) graphics_ = new (std::nothrow) CGraphicsCollection(nullptr, this, app_.Get());
  return graphics_;
}

CVerticesCollection* CGraphicObject::VertexCollection() {
  if (!vertices_) vertices_ = new (std::nothrow) CVerticesCollection(nullptr, this, app_.Get());
  return vertices_;
}

HRESULT CGraphicObject::Report(UINT message, HRESULT result) {
  return ReportError(CLSID_XGraphic, message, IID_NULL, result);
}

// ---- Resolution ---------------------------------------------------------------

GraphicRecord* CGraphicObject::Resolve() const {
  if (graphic_) return graphic_;
  if (!drawing_handle_ || !graphic_id_) return nullptr;
  DrawingRecord* d = DrawingFromHandle(drawing_handle_);
  return d ? DrawingGetGraphicFromID(d, graphic_id_) : nullptr;
}

HRESULT CGraphicObject::Live(GraphicRecord** out) {
  GraphicRecord* g = Resolve();
  if (out) *out = g;
  return g ? S_OK : Report(kMsgObjectGone, OLE_E_BLANK);
}

DrawingRecord* CGraphicObject::DrawingOf() const {
  if (graphic_) return GraphicGetDrawing(graphic_);
  return drawing_handle_ ? DrawingFromHandle(drawing_handle_) : nullptr;
}

// ---- Set-up ---------------------------------------------------------------------

HRESULT CGraphicObject::InitializeGraphicObject(GraphicRecord* graphic, ApplicationObject* app) {
  if (!graphic) {
    graphic = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
    if (!graphic) return Report(kMsgEngineFailure, E_FAIL);
    carries_free_graphic_ = true;
  }
  if (!app) app = GetApplicationObject(true);
  if (!app) {
    if (carries_free_graphic_) GraphicDispose(&graphic);
    return Report(kMsgUnexpected, E_UNEXPECTED);
  }
  app_ = AppLink(app);
  Attach(graphic);
  // The Graphics and Vertices collections are made when first asked for.
  return ResolveParent(false);
}

// ---- The engine link --------------------------------------------------------------

HRESULT CGraphicObject::Notify(int32_t code, intptr_t) {
  switch (code) {
    case kWrapperParentChanged:
      return ResolveParent(true);
    case kWrapperCopyMade:
    case kWrapperChildRemoved:
    case kWrapperVertexListChanged:
      return S_OK;
    case kWrapperGraphicGone: {
      HRESULT hr = RememberDetachedGraphic();
      if (FAILED(hr)) return hr;
      if (GraphicRecord* g = graphic_) {
        drawing_handle_ = HandleFromDrawing(GraphicGetDrawing(g));
        graphic_id_ = GraphicGetID(g);
        graphic_ = nullptr;
        binding_ = NextBindingStamp();
        if (GraphicGetWrapper(g) == static_cast<IWrapperLink*>(this)) GraphicSetWrapper(g, nullptr);
      }
      return S_OK;
    }
    default:
      return Report(kMsgUnexpected, E_UNEXPECTED);
  }
}

HRESULT CGraphicObject::Attach(void* engine_object) {
  GraphicRecord* current = Resolve();
  if (current && GraphicGetWrapper(current) == static_cast<IWrapperLink*>(this)) GraphicSetWrapper(current, nullptr);
  graphic_ = nullptr;
  drawing_handle_ = 0;
  graphic_id_ = 0;
  binding_ = NextBindingStamp();
  // Bound again or emptied: the registry forgets the object.
  if (in_registry_) {
    auto& r = Registry();
    for (auto it = r.begin(); it != r.end();) it = it->second == this ? r.erase(it) : std::next(it);
    in_registry_ = false;
  }
  if (auto* g = static_cast<GraphicRecord*>(engine_object)) {
    graphic_ = g;
    GraphicSetWrapper(g, static_cast<IWrapperLink*>(this));
  } else {
    carries_free_graphic_ = false;
    // Emptied: the cached parent goes (this ends the root's pair).
    if (IDispatch* parent = parent_) {
      parent_ = nullptr;
      parent->Release();
    }
  }
  return S_OK;
}

// ---- The registry -------------------------------------------------------------------

HRESULT CGraphicObject::RememberDetachedGraphic() {
  if (!app_.Get()) return E_FAIL;
  GraphicRecord* g = graphic_;
  const uint32_t drawing = g ? HandleFromDrawing(GraphicGetDrawing(g)) : drawing_handle_;
  const int32_t id = g ? GraphicGetID(g) : graphic_id_;
  if (!drawing || !id) return E_FAIL;
  Registry().emplace(RegistryKey{drawing, id}, this);
  in_registry_ = true;
  return S_OK;
}

CGraphicObject* CGraphicObject::EraseRegistryKey(uint32_t drawing, int32_t id) {
  auto& r = Registry();
  auto [first, last] = r.equal_range(RegistryKey{drawing, id});
  CGraphicObject* found = first != last ? first->second : nullptr;
  for (auto it = first; it != last; ++it) it->second->in_registry_ = false;
  r.erase(first, last);
  return found;
}

HRESULT CGraphicObject::ForgetDetachedGraphic() {
  if (!in_registry_) return E_FAIL;
  auto& r = Registry();
  for (auto it = r.begin(); it != r.end(); ++it) {
    if (it->second != this) continue;
    EraseRegistryKey(it->first.first, it->first.second);
    return S_OK;
  }
  in_registry_ = false;
  return E_FAIL;
}

CGraphicObject* CGraphicObject::TakeDetachedGraphic(GraphicRecord* graphic) {
  // Nothing is detached in most walks: no look-up then.
  if (Registry().empty() || !GetApplicationObject(false)) return nullptr;
  DrawingRecord* d = GraphicGetDrawing(graphic);
  const uint32_t drawing = d ? HandleFind(HANDLE_KIND_DRAWING, d) : 0;
  const int32_t id = GraphicGetID(graphic);
  if (!drawing || !id) return nullptr;
  return EraseRegistryKey(drawing, id);
}

// ---- Parent ------------------------------------------------------------------------

HRESULT CGraphicObject::ResolveParent(bool force) {
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  if (!force && parent_) return S_OK;
  if (parent_) parent_->Release();
  parent_ = nullptr;
  if (prGraphicGetFlags(g) & kRootFlag) {
    // The root's object keeps its Drawing object, counted, while the
    // Drawing object keeps it; the pair lasts until the drawing is disposed
    // (Attach(0) lets go of it).
    DrawingRecord* d = DrawingOf();
    if (!d) return S_OK;
    DrawingObject* drawing = nullptr;
    hr = DrawingObjectFromHandle(d, &drawing, true, app_.Get());
    if (FAILED(hr)) return hr;
    parent_ = static_cast<IDrawing*>(drawing);
    return S_OK;
  }
  GraphicRecord* parent = GraphicGetParent(g);
  // A graphic on the drawing's root answers the Drawing object, which is
  // asked for afresh each time and never cached.
  if (!parent || (prGraphicGetFlags(parent) & kRootFlag)) return S_OK;
  return GetGraphicDispatch(parent, &parent_, true, app_.Get());
}

HRESULT CGraphicObject::GetParentObject(IDispatch** out) {
  *out = nullptr;
  HRESULT hr = ResolveParent(false);
  if (FAILED(hr)) return hr;
  if (parent_) {
    parent_->AddRef();
    *out = parent_;
    return S_OK;
  }
  if (DrawingRecord* d = DrawingOf()) {
    DrawingObject* drawing = nullptr;
    hr = DrawingObjectFromHandle(d, &drawing, true, app_.Get());
    if (FAILED(hr)) return hr;
    *out = static_cast<IDrawing*>(drawing);
    return S_OK;
  }
  ApplicationObject* app = app_.Get();
  if (!app) return Report(kMsgUnexpected, E_UNEXPECTED);
  return static_cast<IApplication*>(app)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT CGraphicObject::GetParentGraphics(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  HRESULT hr = Live(nullptr);
  if (FAILED(hr)) return hr;
  IDispatch* parent = nullptr;
  hr = GetParentObject(&parent);
  if (FAILED(hr)) return hr;
  void* p = nullptr;
  if (SUCCEEDED(parent->QueryInterface(IID_IGraphic, &p))) {
    hr = static_cast<::IGraphic*>(p)->get_Graphics(out);
    static_cast<::IGraphic*>(p)->Release();
  } else if (SUCCEEDED(hr = parent->QueryInterface(IID_IDrawing, &p))) {
    hr = static_cast<::IDrawing*>(p)->get_Graphics(out);
    static_cast<::IDrawing*>(p)->Release();
  }
  parent->Release();
  return hr;
}

HRESULT CGraphicObject::GetGraphicDrawingObject(DrawingObject** out) {
  *out = nullptr;
  HRESULT hr = Live(nullptr);
  if (FAILED(hr)) return hr;
  DrawingRecord* d = DrawingOf();
  if (!d) return E_FAIL;
  return DrawingObjectFromHandle(d, out, true, app_.Get());
}

// ---- Look-ups ------------------------------------------------------------------------

CGraphicObject* GraphicObjectFromUnknown(IUnknown* object) {
  if (!object) return nullptr;
  void* own = nullptr;
  if (FAILED(object->QueryInterface(kOwnIid, &own)) || !own) return nullptr;
  auto* found = static_cast<CGraphicObject*>(static_cast<IGraphic*>(own));
  static_cast<IGraphic*>(found)->Release();
  return found;
}

HRESULT GetGraphicObject(GraphicRecord* graphic, CGraphicObject** out, bool create, ApplicationObject* app) {
  if (!out) return ReportError(CLSID_XGraphic, kMsgBadPointer, IID_NULL, E_POINTER);
  *out = nullptr;
  if (!graphic) return ReportError(CLSID_XGraphic, kMsgUnexpected, IID_NULL, E_UNEXPECTED);
  if (CGraphicObject* wrapper = OwnObject(GraphicGetWrapper(graphic))) {
    *out = wrapper;
    static_cast<IGraphic*>(wrapper)->AddRef();
    return S_OK;
  }
  if (CGraphicObject* taken = CGraphicObject::TakeDetachedGraphic(graphic)) {
    *out = taken;
    static_cast<IGraphic*>(taken)->AddRef();
    return S_OK;
  }
  if (!create) return ReportError(CLSID_XGraphic, kMsgUnexpected, IID_NULL, E_UNEXPECTED);
  auto* made = new (std::nothrow) CGraphicObject(nullptr);
  if (!made) return ReportError(CLSID_XGraphic, kMsgOutOfMemory, IID_NULL, E_OUTOFMEMORY);
  HRESULT hr = made->InitializeGraphicObject(graphic, app);
  if (FAILED(hr)) {
    // The graphic is the caller's: the object lets go of it first.
    made->Attach(nullptr);
    made->Inner()->Release();
    return hr;
  }
  *out = made;
  return S_OK;
}

HRESULT GetGraphicDispatch(GraphicRecord* graphic, IDispatch** out, bool create, ApplicationObject* app) {
  if (!out) return ReportError(CLSID_XGraphic, kMsgBadPointer, IID_NULL, E_POINTER);
  *out = nullptr;
  CGraphicObject* object = nullptr;
  HRESULT hr = GetGraphicObject(graphic, &object, create, app);
  if (FAILED(hr)) return hr;
  *out = static_cast<IGraphic*>(object);
  return S_OK;
}

HRESULT GetGraphicHandle(IUnknown* object, GraphicRecord** out) {
  *out = nullptr;
  if (!object) return E_POINTER;
  void* p = nullptr;
  HRESULT hr = object->QueryInterface(IID_IGraphic, &p);
  if (FAILED(hr)) return hr;
  // Whatever answers IGraphic has the type library's whole table.
  auto* graphic = static_cast<IGraphic*>(static_cast<::IGraphic*>(p));
  LONG handle = 0;
  hr = graphic->get__Handle(&handle);
  graphic->Release();
  if (FAILED(hr)) return hr;
  *out = GraphicFromHandle(static_cast<uint32_t>(handle));
  return *out ? S_OK : E_UNEXPECTED;
}

HRESULT CreateGraphicInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* made = new (std::nothrow) CGraphicObject(nullptr);
  if (!made) return E_OUTOFMEMORY;
  HRESULT hr = made->InitializeGraphicObject(nullptr, nullptr);
  if (SUCCEEDED(hr)) hr = made->Inner()->QueryInterface(iid, out);
  made->Inner()->Release();
  return hr;
}

}  // namespace norvax
