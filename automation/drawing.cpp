// The Drawing object's creation, binding and destruction: DwgHook's and
// the class factory's objects, the objects made on demand for a drawing,
// the engine link, the root graphic and saving through host or filters.
#include "drawing.h"

#include <sys/stat.h>

#include <new>
#include <unordered_set>

#include "errors.h"
#include "graphic_object.h"
#include "module.h"
#include "modlx40.h"
#include "modlx/records.h"

namespace norvax {
namespace {

// Binds an automation object to one engine drawing and keeps the two in step. The maker functions
// all construct a DrawingObject and pass it through AttachOrCreateDrawing, which links it to a
// given or newly made drawing and may load a template. Attach writes both sides of the link, and
// Notify refreshes the held root graphic object when the engine reports a new root. The set of
// live links tells this module's wrappers from others. An object that fails to initialise is
// discarded before its maker returns.
constexpr uint32_t kOpenFlags = 35;  // by extension, the filter's own extension
constexpr uint32_t kSaveFlags = 33;

// The engine links of the live Drawing objects: a drawing's wrapper is one
// of them, or not a Drawing object of this module.
std::unordered_set<const IWrapperLink*>& LiveLinks() {
  static std::unordered_set<const IWrapperLink*> links;
  return links;
}

}  // namespace

// One holder serves all Drawing objects; the constructor's AddUse and the destructor's ReleaseUse
// must stay paired.
TypeInfoHolder& DrawingObject::TypeInfo() {
  static TypeInfoHolder holder{IID_IDrawing};
  return holder;
}

DrawingObject::DrawingObject(IUnknown* outer) : ComObject(outer) {
  ModuleLock();
  TypeInfo().AddUse();
  // The IWrapperLink pointer is stored, as in Attach, because with several bases it can differ
  // from the object's own address. Lookup and erase compare exactly this pointer.
  LiveLinks().insert(static_cast<IWrapperLink*>(this));
}

// Undoes the constructor in reverse after letting go of children and root object. Attach(nullptr)
// clears the drawing's back-link, which holds no reference and would otherwise point at freed
// memory.
DrawingObject::~DrawingObject() {
  for (IUnknown*& child : children_) ReleaseKeptChild(child);
  if (root_object_) static_cast<IGraphic*>(root_object_)->Release();
  root_object_ = nullptr;
  Attach(nullptr);
  LiveLinks().erase(static_cast<IWrapperLink*>(this));
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

void* DrawingObject::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IDrawing) return static_cast<IDrawing*>(this);
  if (iid == IID_IWrapperLink) return static_cast<IWrapperLink*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

// Drops the creation's reference through the inner unknown, so that in an aggregate this object's
// own count falls, not the outer object's.
void DrawingObject::Discard() { Inner()->Release(); }

HRESULT DrawingObject::Report(UINT message, HRESULT result) {
  return ReportError(CLSID_XDrawing, message, IID_NULL, result);
}

// FindInterface does not offer this interface, so it can only come from an outer object that
// aggregates this one. Without such a host the answer is null, and callers take the engine's own
// route.
IHostDrawing* DrawingObject::Host() {
  void* host = nullptr;
  if (FAILED(QueryInterface(IID_IQvDrawing, &host))) return nullptr;
  return static_cast<IHostDrawing*>(host);
}

// ---- Creation ---------------------------------------------------------------

HRESULT DrawingObject::AttachOrCreateDrawing(DrawingRecord* drawing, ApplicationObject* app) {
  // A null app means the process's application object; a null drawing means that a new one is to
  // be made.
  if (!app) app = GetApplicationObject(true);
  if (!app) return E_FAIL;
  std::string template_path;
  bool made = false;
  if (!drawing) {
    if (!app->Engine()) return Report(kMsgUnexpected, E_UNEXPECTED);
    int32_t load_ini = 1;
    // The pending template is taken only for a new drawing, so wrapping an existing drawing never
    // loads a file into it.
    app->TakePendingTemplate(&template_path, &load_ini);
    drawing = AppDrawingNewEx(app->Engine(), load_ini, nullptr, nullptr);
    if (!drawing) return Report(kMsgEngineFailure, E_FAIL);
    made = true;
  }
  app_ = AppLink(app);
  Attach(drawing);
  if (template_path.empty()) return S_OK;
  GraphicRecord* root = nullptr;
  HRESULT hr = GetRootGraphic(&root);
  if (SUCCEEDED(hr)) {
    char message[512] = {};
    if (GraphicFileOpenEx(root, drawing, app->Engine(), template_path.c_str(), nullptr, message, 256, kOpenFlags,
                          0, 0) == 1)
      return S_OK;
    hr = ReportErrorText(CLSID_XDrawing, message, IID_NULL, E_FAIL);
  }
  // A drawing made for a template that cannot be read does not stay.
  if (made) {
    // Detaching first clears drawing_ and the back-link, so this object keeps no pointer to the
    // drawing about to be disposed.
    Attach(nullptr);
    DrawingDispose(&drawing);
  }
  return hr;
}

HRESULT DrawingObjectFromHandle(DrawingRecord* drawing, DrawingObject** out, bool create, ApplicationObject* app) {
  if (!out) return ReportError(CLSID_XDrawing, kMsgBadPointer, IID_NULL, E_POINTER);
  *out = nullptr;
  IWrapperLink* link = DrawingGetWrapper(drawing);
  // The wrapper may be another kind of object; only membership in the live set makes the downcast
  // below valid.
  if (link && LiveLinks().count(link)) {
    *out = static_cast<DrawingObject*>(link);
    static_cast<IDrawing*>(*out)->AddRef();
    return S_OK;
  }
  if (!create) return ReportError(CLSID_XDrawing, kMsgUnexpected, IID_NULL, E_UNEXPECTED);
  // A null drawing has to stop here, since AttachOrCreateDrawing would take it as a request for a
  // new one.
  if (!drawing) return ReportError(CLSID_XDrawing, kMsgUnexpected, IID_NULL, E_UNEXPECTED);
  auto* made = new (std::nothrow) DrawingObject(nullptr);
  if (!made) return ReportError(CLSID_XDrawing, kMsgOutOfMemory, IID_NULL, E_OUTOFMEMORY);
  HRESULT hr = made->AttachOrCreateDrawing(drawing, app);
  if (FAILED(hr)) {
    made->Discard();
    return hr;
  }
  *out = made;
  return S_OK;
}

HRESULT CreateDrawingObject(ApplicationObject* app, const char* template_path, int32_t load_ini, DrawingObject** out) {
  if (!out) return ReportError(CLSID_XDrawing, kMsgBadPointer, IID_NULL, E_POINTER);
  *out = nullptr;
  if (!app) return ReportError(CLSID_XApplication, kMsgUnexpected, IID_NULL, E_UNEXPECTED);
  // The template and load_ini travel through the application object: AttachOrCreateDrawing takes
  // them back when it makes the drawing.
  app->SetPendingTemplate(template_path, load_ini);
  auto* made = new (std::nothrow) DrawingObject(nullptr);
  if (!made) return ReportError(CLSID_XDrawing, kMsgOutOfMemory, IID_NULL, E_OUTOFMEMORY);
  HRESULT hr = made->AttachOrCreateDrawing(nullptr, app);
  if (FAILED(hr)) {
    made->Discard();
    return hr;
  }
  *out = made;
  return S_OK;
}

HRESULT CreateDrawingInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Under COM aggregation the outer object may ask only for IUnknown at creation, as it needs the
  // inner unknown.
  if (outer && !(iid == IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  auto* made = new (std::nothrow) DrawingObject(outer);
  if (!made) return E_OUTOFMEMORY;
  HRESULT hr = made->AttachOrCreateDrawing(nullptr, nullptr);
  if (SUCCEEDED(hr)) hr = made->Inner()->QueryInterface(iid, out);
  // The creation's reference is dropped either way: after a successful query the count goes 1, 2,
  // 1 and the caller holds the last one; after a failure it goes 1, 0 and the object is destroyed.
  made->Discard();
  return hr;
}

HRESULT MakeHookedDrawingObject(DrawingRecord* drawing, IUnknown* outer, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto* made = new (std::nothrow) DrawingObject(outer);
  if (!made) return E_OUTOFMEMORY;
  HRESULT hr = made->AttachOrCreateDrawing(drawing, nullptr);
  if (FAILED(hr)) {
    made->Discard();
    return hr;
  }
  *out = made->Inner();  // the creation's reference goes to the caller
  return S_OK;
}

// ---- The engine link --------------------------------------------------------

HRESULT DrawingObject::Notify(int32_t code, intptr_t) {
  if (code != kWrapperRootGraphicSet) return Report(kMsgUnexpected, E_UNEXPECTED);
  if (!drawing_) return S_OK;
  // The old root object is released and nulled before the lookup, so a missing root or a failed
  // lookup leaves null, not a stale pointer.
  if (root_object_) static_cast<IGraphic*>(root_object_)->Release();
  root_object_ = nullptr;
  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  if (!root) return S_OK;
  return GetGraphicObject(root, &root_object_, true, app_.Get());
}

HRESULT DrawingObject::Attach(void* engine_object) {
  // The old drawing's back-link is cleared before the new one is set, so at most one drawing is
  // linked through this object.
  if (drawing_) DrawingSetWrapper(drawing_, nullptr);
  drawing_ = static_cast<DrawingRecord*>(engine_object);
  if (drawing_) DrawingSetWrapper(drawing_, static_cast<IWrapperLink*>(this));
  return S_OK;
}

HRESULT DrawingObject::GetRootGraphic(GraphicRecord** out) {
  if (out) *out = nullptr;
  if (!drawing_) return E_FAIL;
  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  if (!root) {
    root = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_ROOT, nullptr, 1);
    if (!root) return Report(kMsgEngineFailure, E_FAIL);
    DrawingSetGraphic(drawing_, root);  // the engine tells this object (code 3)
    if (DrawingGetRootGraphic(drawing_) != root) return Report(kMsgUnexpected, E_UNEXPECTED);
  }
  // Covers a root that existed before this object was attached and a held object that now resolves
  // to another graphic; Notify then fetches the right one.
  if (!root_object_ || root_object_->Resolve() != root) {
    HRESULT hr = Notify(kWrapperRootGraphicSet, 0);
    if (FAILED(hr)) return hr;
  }
  // Notify also succeeds when it finds no drawing or no root, so its success alone does not prove
  // that an object is held.
  if (!root_object_) return Report(kMsgUnexpected, E_UNEXPECTED);
  if (out) *out = root;
  return S_OK;
}

// The host, when present, gets the path as it is, even null. Otherwise the filters write the root
// graphic, which is made first if the drawing has none, and a null path is reported as an I/O
// error.
HRESULT DrawingObject::SaveDrawingFile(const char* path) {
  if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);
  if (IHostDrawing* host = Host()) {
    HRESULT hr = host->SaveAs(path, 0);
    host->Release();
    return hr;
  }
  ApplicationObject* app = app_.Get();
  if (!app) return Report(kMsgUnexpected, E_UNEXPECTED);
  GraphicRecord* root = nullptr;
  HRESULT hr = GetRootGraphic(&root);
  if (FAILED(hr)) return hr;
  char message[512] = {};
  if (!path || GraphicFileSaveEx(root, drawing_, app->Engine(), path, nullptr, message, sizeof message, kSaveFlags,
                                 0) != 1)
    return Report(kMsgIoError, E_FAIL);
  return S_OK;
}

// ---- Kept children ----------------------------------------------------------

HRESULT DrawingObject::KeptChild(DrawingChild which, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = nullptr;
  // The slot is passed by reference so that a child made now can stay in children_ for later
  // calls; the destructor releases it.
  return KeptChildDispatch(children_[static_cast<int>(which)], GetDrawingChildMaker(which), this, out);
}

}  // namespace norvax
