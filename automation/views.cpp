// The Views collection of a drawing (its viewport list, in list order),
// its enumerator, Views.Add, and IApplication._VDispatch's way to a
// viewport's View.
#include "views.h"

#include <new>

#include "convert.h"
#include "drawing.h"
#include "errors.h"
#include "module.h"
#include "modlx40.h"
#include "modlx/handles.h"
#include "ole/enum_variant.h"
#include "view.h"
#include "view_objects.h"

namespace norvax {
namespace {

// The enumerator's position before the first viewport.
constexpr uintptr_t kBeforeFirst = static_cast<uintptr_t>(-1);

// A View as VT_DISPATCH with one reference of the caller's.
HRESULT ViewDispatch(Viewport* viewport, ApplicationObject* app, IDispatch** out) {
  *out = nullptr;
  ViewObject* view = nullptr;
  bool made = false;
  // made tells whether the View was created by this call, in which case its creation reference is
  // ours to drop. For an existing View no reference was given.
  HRESULT hr = GetViewObject(viewport, true, app, &view, &made);
  if (FAILED(hr)) return hr;
  hr = static_cast<IView*>(view)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
  // Dropped after QueryInterface has taken the caller's reference. If the query failed, this is
  // what frees the new View.
  if (made) static_cast<IView*>(view)->Release();
  return hr;
}

// Walks the drawing's viewport list on demand: a View is fetched or made when Next reaches its
// viewport, not when the enumerator is created. It holds references to the collection and to the
// Drawing object, and it keeps the module loaded while a client still has it.
class ViewsEnumerator final : public qv::ole::ComObject, public IEnumVARIANT {
 public:
  ViewsEnumerator(IUnknown* outer, ViewsCollection* views, uintptr_t position)
      : ComObject(outer), views_(views), position_(position) {
    static_cast<IViews*>(views_)->AddRef();
    // The pointer is remembered separately because the collection may forget its owner before this
    // enumerator dies, and the reference taken here must still be released.
    if (DrawingObject* d = views_->Owner()) {
      drawing_ = d;
      static_cast<IDrawing*>(d)->AddRef();
    }
    ModuleLock();
  }
  QV_OLE_UNKNOWN_MEMBERS

  HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override {
    // As IEnumVARIANT prescribes, fetched may be null only when exactly one item is asked for.
    if (!items || (count != 1 && !fetched)) return E_POINTER;
    if (fetched) *fetched = 0;
    DrawingRecord* d = Engine();
    if (!d) return E_FAIL;
    ULONG n = 0;
    for (; n < count; ++n) {
      // The position moves on before the View is made, so after a failure the next call continues
      // with the following viewport.
      Viewport* v = Step(d, &position_);
      if (!v) break;
      VariantInit(&items[n]);
      IDispatch* view = nullptr;
      HRESULT hr = ViewDispatch(v, views_->App(), &view);
      if (FAILED(hr)) {
        // Items already filled stay valid and belong to the caller, who learns their number from
        // fetched.
        if (fetched) *fetched = n;
        return hr;
      }
      items[n].vt = VT_DISPATCH;
      items[n].pdispVal = view;
    }
    if (fetched) *fetched = n;
    // With three viewports left, Next(5) fills three items, sets fetched to 3 and returns S_FALSE.
    return n < count ? S_FALSE : S_OK;
  }
  HRESULT Skip(ULONG count) override {
    DrawingRecord* d = Engine();
    if (!d) return E_FAIL;
    ULONG n = 0;
    while (n < count && Step(d, &position_)) ++n;
    // Running out of viewports is not an error: S_FALSE says that fewer than count were passed.
    return n < count ? S_FALSE : S_OK;
  }
  HRESULT Reset() override {
    position_ = kBeforeFirst;
    return S_OK;
  }
  HRESULT Clone(IEnumVARIANT** copy) override {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    return qv::ole::CreateObject<ViewsEnumerator>(nullptr, IID_IEnumVARIANT, reinterpret_cast<void**>(copy), views_,
                                                  kBeforeFirst) == S_OK
               ? S_OK
               : E_FAIL;
  }

 protected:
  ~ViewsEnumerator() override {
    // Uses the remembered pointer, since the collection's Owner() may be null by now.
    if (drawing_) static_cast<IDrawing*>(drawing_)->Release();
    static_cast<IViews*>(views_)->Release();
    ModuleUnlock();
  }
  void* FindInterface(REFIID iid) override {
    return iid == IID_IEnumVARIANT ? static_cast<IEnumVARIANT*>(this) : nullptr;
  }

 private:
  // Null once the collection has lost its owner; Next and Skip then fail with E_FAIL.
  DrawingRecord* Engine() const { return views_->Owner() ? views_->Owner()->Engine() : nullptr; }
  // The engine's iterator names the next viewport by its list serial, so a
  // View deleted meanwhile is neither read nor revisited.  0: the end.
  static Viewport* Step(DrawingRecord* d, uintptr_t* position) {
    // The position has three states: before the first, at the end (0), or an iterator value of the
    // engine's. The end is tested here so that calls past it stay at the end.
    if (*position == kBeforeFirst) return DrawingViewportFirst(d, position);
    if (*position == 0) return nullptr;
    return DrawingViewportNext(d, position);
  }

  ViewsCollection* views_;
  DrawingObject* drawing_ = nullptr;
  uintptr_t position_;
};

}  // namespace

TypeInfoHolder& ViewsCollection::TypeInfo() {
  // One holder serves all collections; the constructor and destructor count its uses in pairs.
  static TypeInfoHolder holder{IID_IViews};
  return holder;
}

// The application is taken from the owner now and kept apart from it, so App() does not depend on
// owner_ after ForgetOwner.
ViewsCollection::ViewsCollection(IUnknown* outer, DrawingObject* owner)
    : ComObject(outer), owner_(owner), app_(owner ? owner->App() : nullptr) {
  ModuleLock();
  TypeInfo().AddUse();
}

ViewsCollection::~ViewsCollection() {
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

void* ViewsCollection::FindInterface(REFIID iid) {
  // The cast matters because the result is an untyped pointer: each base has its own vtable
  // address, and IDispatch must be the one inside IViews.
  if (iid == IID_IDispatch || iid == IID_IViews) return static_cast<IViews*>(this);
  if (iid == IID_IKeptChild) return static_cast<IKeptChild*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

HRESULT ViewsCollection::Make(DrawingObject* owner, IUnknown** out) {
  *out = nullptr;
  // The non-throwing new lets lack of memory come back as an HRESULT instead of an exception
  // crossing the COM boundary.
  auto* made = new (std::nothrow) ViewsCollection(nullptr, owner);
  if (!made) return ReportError(CLSID_XDrawing, kMsgOutOfMemory, IID_NULL, E_OUTOFMEMORY);
  *out = static_cast<IViews*>(made);  // the creation's reference
  return S_OK;
}

void ViewsCollection::ForgetOwner() {
  // The Views of the drawing's viewports lose the Drawing object too.
  if (DrawingRecord* d = owner_ ? owner_->Engine() : nullptr) {
    // Only Views that already exist and still name this Drawing object are told; none is created
    // for the purpose.
    uintptr_t it = 0;
    for (Viewport* v = DrawingViewportFirst(d, &it); v; v = DrawingViewportNext(d, &it))
      if (ViewObject* view = ViewOfLink(ViewportGetWrapper(v)); view && view->DrawingObj() == owner_)
        view->ForgetDrawing();
  }
  // Cleared last, as the loop above compares against it. From here on Engine() is null and the
  // members that need the drawing fail.
  owner_ = nullptr;
}

HRESULT ViewsCollection::Report(UINT message, HRESULT result) {
  return ReportError(CLSID_XDrawing, message, IID_NULL, result);
}

DrawingRecord* ViewsCollection::Engine() const { return owner_ ? owner_->Engine() : nullptr; }

HRESULT ViewsCollection::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  ApplicationObject* app = app_.Get();
  if (!app) return Report(kMsgUnexpected, E_UNEXPECTED);
  return static_cast<IApplication*>(app)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT ViewsCollection::get_Count(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = -1;
  if (!owner_) return Report(kMsgUnexpected, E_UNEXPECTED);
  *out = DrawingViewportCount(Engine());
  return S_OK;
}

HRESULT ViewsCollection::get_Item(VARIANT index, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  VARIANT v;
  VariantInit(&v);
  // Works on a local copy and follows a by-reference VARIANT, so the caller's variable is neither
  // needed as a plain value nor changed.
  HRESULT hr = VariantCopyInd(&v, &index);
  if (FAILED(hr)) return hr;
  // These integer types are widened to VT_I4. A VT_UI4 above 2147483647 does not fit and is
  // reported as a type mismatch, as are strings and floating-point values.
  if (v.vt == VT_I2 || v.vt == VT_UI2 || v.vt == VT_UI4) {
    hr = VariantChangeType(&v, &v, 0, VT_I4);
    if (FAILED(hr)) {
      VariantClear(&v);
      return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
    }
  }
  if (v.vt != VT_I4) {
    VariantClear(&v);
    return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
  }
  const LONG position = v.lVal;
  if (!owner_) return Report(kMsgUnexpected, E_UNEXPECTED);
  DrawingRecord* d = Engine();
  // Positions are zero-based: with three viewports 0, 1 and 2 are valid and 3 is a bad index.
  if (position < 0 || position >= DrawingViewportCount(d)) return Report(kMsgBadIndex, DISP_E_BADINDEX);
  uintptr_t it = 0;
  Viewport* vp = DrawingViewportFirst(d, &it);
  // The list has no direct access, so reaching position n takes n steps; the null test covers a
  // list that ends early.
  for (LONG i = 0; i < position && vp; ++i) vp = DrawingViewportNext(d, &it);
  if (!vp) return Report(kMsgBadIndex, DISP_E_BADINDEX);
  return ViewDispatch(vp, App(), out);
}

HRESULT ViewsCollection::get_Parent(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // Fails without setting error information, unlike the members that go through Report.
  if (!owner_) return E_FAIL;
  return static_cast<IDrawing*>(owner_)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT ViewsCollection::get__NewEnum(IUnknown** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // Only the application is required here. For a collection without a drawing the enumerator is
  // still made, and its Next fails.
  if (!app_.Get()) return Report(kMsgUnexpected, E_UNEXPECTED);
  return qv::ole::CreateObject<ViewsEnumerator>(nullptr, IID_IUnknown, reinterpret_cast<void**>(out), this,
                                                kBeforeFirst);
}

HRESULT ViewsCollection::Add(VARIANT hwnd, VARIANT hdc, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  DrawingRecord* d = Engine();
  if (!d) return Report(kMsgUnexpected, E_UNEXPECTED);
  DisposeOrphanViewports();  // those of drawings closed meanwhile
  Viewport* viewport = ViewportNewEx();
  if (!viewport) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  ViewObject* view = nullptr;
  bool made = false;
  // The View is made before the viewport joins the drawing's list, so a failure can dispose the
  // viewport without the drawing having seen it.
  HRESULT hr = GetViewObject(viewport, true, App(), &view, &made);
  if (FAILED(hr)) {
    ViewportDispose(&viewport);
    return hr;
  }
  DrawingViewportAdd(d, viewport);
  int32_t value = 0;
  // The window wins: hdc is looked at only when hwnd is missing or cannot be converted. If neither
  // is usable, hr keeps its success from above and the new view stays unbound.
  if (!IsMissing(hwnd) && VariantToLong(hwnd, &value)) hr = view->put_HWND(value);
  else if (!IsMissing(hdc) && VariantToLong(hdc, &value)) hr = view->put_DC(value);
  if (FAILED(hr)) {
    // A viewport bound to nothing is of no use to anyone: it goes again.
    ViewportDispose(&viewport);
    // Our creation reference is dropped here as well, otherwise the View of the disposed viewport
    // would leak.
    if (made) static_cast<IView*>(view)->Release();
    return hr;
  }
  // Registered only after binding has succeeded, so the kept handle values never include a
  // viewport disposed just above.
  KeepMadeViewport(HandleFromViewport(viewport));
  hr = static_cast<IView*>(view)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
  if (made) static_cast<IView*>(view)->Release();
  return hr;
}

HRESULT ViewsCollection::Refresh() { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT ViewsCollection::_FindIndex(LONG viewport, LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = -1;
  if (!owner_) return Report(kMsgUnexpected, E_UNEXPECTED);
  // An unknown handle gives null, the loop then does not start, and the call ends as a bad index
  // with -1 in out.
  Viewport* wanted = ViewportFromHandle(static_cast<uint32_t>(viewport));
  DrawingRecord* d = Engine();
  uintptr_t it = 0;
  LONG i = 0;
  for (Viewport* v = wanted ? DrawingViewportFirst(d, &it) : nullptr; v; v = DrawingViewportNext(d, &it), ++i)
    if (v == wanted) {
      *out = i;
      return S_OK;
    }
  return Report(kMsgBadIndex, DISP_E_BADINDEX);
}

// Returns the View under IView itself, where the collection's members answer with IDispatch. An
// unknown handle is E_INVALIDARG.
HRESULT ViewDispatchOfViewport(ApplicationObject* app, uint32_t handle, IDispatch** view, IDispatch** drawing) {
  if (!view) return E_POINTER;
  *view = nullptr;
  if (drawing) *drawing = nullptr;
  Viewport* viewport = ViewportFromHandle(handle);
  if (!viewport) return E_INVALIDARG;
  ViewObject* object = nullptr;
  bool made = false;
  HRESULT hr = GetViewObject(viewport, true, app, &object, &made);
  if (FAILED(hr)) return hr;
  hr = static_cast<IView*>(object)->QueryInterface(IID_IView, reinterpret_cast<void**>(view));
  // All or nothing: if the Drawing cannot be delivered, the View obtained just before is released
  // again and its pointer cleared.
  if (SUCCEEDED(hr) && drawing) {
    hr = object->get_Drawing(drawing);
    if (FAILED(hr)) {
      (*view)->Release();
      *view = nullptr;
    }
  }
  // Comes last so that a new View survives the get_Drawing call even after the caller's reference
  // was taken back.
  if (made) static_cast<IView*>(object)->Release();
  return hr;
}

}  // namespace norvax
