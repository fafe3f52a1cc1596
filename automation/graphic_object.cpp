// The Graphic object's identity and lifecycle: its three states, the
// engine's back-link (Notify, Attach), the registry of detached graphics,
// the parent it resolves to, and the look-ups between Graphic objects and
// engine graphics.
#include "graphic_object.h"

#include <map>
#include <new>
#include <unordered_set>
#include <utility>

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

// The engine links of the live Graphic objects: a graphic's wrapper is one
// of them, or not a Graphic object of this module.
std::unordered_set<const IWrapperLink*>& LiveLinks() {
  static std::unordered_set<const IWrapperLink*> links;
  return links;
}

void EraseFromRegistry(CGraphicObject* object) {
  auto& r = Registry();
  for (auto it = r.begin(); it != r.end();) it = it->second == object ? r.erase(it) : std::next(it);
}

constexpr uint32_t kRootFlag = GRAPHIC_ROOT;

}  // namespace

long LiveGraphicObjects() { return static_cast<long>(LiveLinks().size()); }
size_t DetachedGraphicCount() { return Registry().size(); }

TypeInfoHolder& CGraphicObject::TypeInfo() {
  static TypeInfoHolder holder{IID_IGraphic};
  return holder;
}

CGraphicObject::CGraphicObject(IUnknown* outer) : ComObject(outer) {
  ModuleLock();
  TypeInfo().AddUse();
  LiveLinks().insert(static_cast<IWrapperLink*>(this));
}

CGraphicObject::~CGraphicObject() {
  ForgetDetachedGraphic();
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
  ReleaseKeptChild(properties_);
  GraphicRecord* carried = carries_free_graphic_ ? graphic_ : nullptr;
  Attach(nullptr);
  // The free graphic this object carried goes with it while no tree and no
  // undo record has taken it.
  if (carried && !GraphicGetParent(carried) && !(prGraphicGetFlags(carried) & kRootFlag) &&
      GraphicGetUndoRefs(carried) == 0 && !GraphicGetWrapper(carried))
    GraphicDispose(&carried);
  if (parent_) parent_->Release();
  parent_ = nullptr;
  LiveLinks().erase(static_cast<IWrapperLink*>(this));
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

void* CGraphicObject::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IGraphic) return static_cast<IGraphic*>(this);
  if (iid == IID_IWrapperLink) return static_cast<IWrapperLink*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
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
  HRESULT hr = ResolveParent(false);
  if (FAILED(hr)) return hr;
  graphics_ = new (std::nothrow) CGraphicsCollection(nullptr, this, app);
  if (!graphics_) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  vertices_ = new (std::nothrow) CVerticesCollection(nullptr, this, app);
  if (!vertices_) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  return S_OK;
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
  // Bound again or emptied: the registry forgets the object.
  EraseFromRegistry(this);
  if (auto* g = static_cast<GraphicRecord*>(engine_object)) {
    graphic_ = g;
    GraphicSetWrapper(g, static_cast<IWrapperLink*>(this));
  } else {
    carries_free_graphic_ = false;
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
  return S_OK;
}

HRESULT CGraphicObject::ForgetDetachedGraphic() {
  auto& r = Registry();
  for (auto it = r.begin(); it != r.end(); ++it) {
    if (it->second != this) continue;
    r.erase(it->first);
    return S_OK;
  }
  return E_FAIL;
}

namespace {

// The object the registry keeps for the graphic's drawing and id; every
// entry of that key leaves the registry.
CGraphicObject* TakeDetachedGraphic(GraphicRecord* graphic) {
  if (!GetApplicationObject(false)) return nullptr;
  DrawingRecord* d = GraphicGetDrawing(graphic);
  const uint32_t drawing = d ? HandleFind(HANDLE_KIND_DRAWING, d) : 0;
  const int32_t id = GraphicGetID(graphic);
  if (!drawing || !id) return nullptr;
  auto& r = Registry();
  auto it = r.find(RegistryKey{drawing, id});
  if (it == r.end()) return nullptr;
  CGraphicObject* found = it->second;
  r.erase(RegistryKey{drawing, id});
  return found;
}

}  // namespace

// ---- Parent ------------------------------------------------------------------------

HRESULT CGraphicObject::ResolveParent(bool force) {
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  if (!force && parent_) return S_OK;
  if (parent_) parent_->Release();
  parent_ = nullptr;
  GraphicRecord* parent = (prGraphicGetFlags(g) & kRootFlag) ? nullptr : GraphicGetParent(g);
  // A graphic on the drawing's root answers the Drawing object, which is
  // asked for afresh each time and never cached (the Drawing object holds
  // its root's Graphic object).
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
  void* link = nullptr;
  if (FAILED(object->QueryInterface(IID_IWrapperLink, &link)) || !link) return nullptr;
  auto* l = static_cast<IWrapperLink*>(link);
  l->Release();
  return LiveLinks().count(l) ? static_cast<CGraphicObject*>(l) : nullptr;
}

HRESULT GetGraphicObject(GraphicRecord* graphic, CGraphicObject** out, bool create, ApplicationObject* app) {
  if (!out) return ReportError(CLSID_XGraphic, kMsgBadPointer, IID_NULL, E_POINTER);
  *out = nullptr;
  if (!graphic) return ReportError(CLSID_XGraphic, kMsgUnexpected, IID_NULL, E_UNEXPECTED);
  IWrapperLink* link = GraphicGetWrapper(graphic);
  if (link && LiveLinks().count(link)) {
    *out = static_cast<CGraphicObject*>(link);
    static_cast<IGraphic*>(*out)->AddRef();
    return S_OK;
  }
  if (CGraphicObject* taken = TakeDetachedGraphic(graphic)) {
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
