// The View object's life, its engine link, the copy of the viewport's
// mapping with the update step, the screen and view setters, redrawing,
// coordinate conversion, zooming to the extents and the host's mouse click.
#include "view.h"

#include <cmath>
#include <new>
#include <unordered_set>
#include <vector>

#include "camera.h"
#include "drawing.h"
#include "errors.h"
#include "module.h"
#include "view_objects.h"
#include "modlx40.h"
#include "modlx/handles.h"
#include "modlx/records.h"
#include "ole/bstr.h"
#include "win/win.h"

namespace norvax {
namespace {

// The three bits are combined in fit_flags_. Its starting value 3 is 1 + 2, so a new View centres
// and keeps the aspect ratio, with margins off.
constexpr int32_t kFitCentre = 1;
constexpr int32_t kFitAspect = 2;
constexpr int32_t kFitMargins = 4;

// The handle-table values of the viewports Views.Add made.
std::unordered_set<uint32_t>& MadeViewports() {
  // Handle values are kept rather than pointers, so an entry whose viewport has since gone can be
  // found out: ViewportFromHandle gives null for it and DisposeOrphanViewports just drops the
  // entry.
  static std::unordered_set<uint32_t> made;
  return made;
}

// Whether the viewport's drawing lists it.
bool Listed(Viewport* viewport) {
  DrawingRecord* d = ViewportGetDrawing(viewport);
  uintptr_t it = 0;
  // A viewport without a drawing starts the loop at null and so counts as not listed.
  for (Viewport* v = d ? DrawingViewportFirst(d, &it) : nullptr; v; v = DrawingViewportNext(d, &it))
    if (v == viewport) return true;
  return false;
}

// The engine links of the live View objects.
std::unordered_set<const IWrapperLink*>& LiveViews() {
  // The constructor adds each View and the destructor takes it out, so finding an address here
  // shows that it belongs to a living View.
  static std::unordered_set<const IWrapperLink*> links;
  return links;
}

// True goes out as 255, while the setters accept any non-zero value as true.
NORV_BOOL Flag(bool on) { return on ? 255 : 0; }

// A client's handle value (32 bits) as the platform's handle.
template <typename H>
H HandleOfValue(LONG value) {
  // The step through uint32_t stops sign extension. On a 64-bit build the value -1 becomes
  // 0x00000000FFFFFFFF, not a pointer with all bits set.
  return reinterpret_cast<H>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
}
// A platform handle as the client's 32-bit value.
template <typename H>
LONG ValueOfHandle(H handle) {
  return static_cast<LONG>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)));
}

// A screen value truncated to an integer; false for NaN, infinities and
// values beyond 32 bits.
bool ScreenValue(double value, LONG* out) {
  // NaN has to be caught here, because both comparisons of the range test below are false for it
  // and it would reach the cast.
  if (!std::isfinite(value)) return false;
  // Truncation comes before the range test, so 2147483647.9 is accepted as 2147483647 and -3.7
  // becomes -3.
  const double t = std::trunc(value);
  if (t < -2147483648.0 || t > 2147483647.0) return false;
  *out = static_cast<LONG>(t);
  return true;
}

// Writes the result and returns S_OK in one expression. It does not test the pointer, so callers
// must have done so.
template <typename T>
HRESULT Give(T* out, T value) {
  *out = value;
  return S_OK;
}

}  // namespace

// Registers a viewport for the sweep in DisposeOrphanViewports. Zero is ignored, and a handle
// registered twice is held once.
void KeepMadeViewport(uint32_t viewport) {
  if (viewport) MadeViewports().insert(viewport);
}

// Disposes the registered viewports that nothing holds any more. One survives while its drawing
// lists it or while a live View sits in its wrapper slot. The work is done in two passes: entries
// leave the set first and the viewports are disposed afterwards, so the set is not being walked
// while engine code runs.
void DisposeOrphanViewports() {
  std::vector<Viewport*> orphans;
  for (auto it = MadeViewports().begin(); it != MadeViewports().end();) {
    Viewport* v = ViewportFromHandle(*it);
    if (v && (Listed(v) || ViewOfLink(ViewportGetWrapper(v)))) {
      ++it;
      continue;
    }
    if (v) orphans.push_back(v);
    // erase returns the next iterator. Advancing the old one after the erase would be undefined.
    it = MadeViewports().erase(it);
  }
  for (Viewport* v : orphans) ViewportDispose(&v);
}

// The address is looked up before the cast, because the downcast is valid only for a link that
// really is a ViewObject. A null link, or one belonging to something else, gives null.
ViewObject* ViewOfLink(IWrapperLink* link) {
  return link && LiveViews().count(link) ? static_cast<ViewObject*>(link) : nullptr;
}

// A null viewport skips the lookup. With create set it goes on to Init, which makes a viewport of
// its own. On failure *out stays null and *made stays false.
HRESULT GetViewObject(Viewport* viewport, bool create, ApplicationObject* app, ViewObject** out, bool* made) {
  if (made) *made = false;
  if (!out) return E_POINTER;
  *out = nullptr;
  if (ViewObject* existing = viewport ? ViewOfLink(ViewportGetWrapper(viewport)) : nullptr) {
    *out = existing;
    return S_OK;
  }
  if (!create) return E_FAIL;
  auto* view = new (std::nothrow) ViewObject(nullptr);
  if (!view) return ReportError(CLSID_XDrawing, kMsgOutOfMemory, IID_NULL, E_OUTOFMEMORY);
  HRESULT hr = view->Init(viewport, app);
  if (FAILED(hr)) {
    // Gives up the creation reference, so the half-built View is destroyed through the normal path
    // and leaves the live set again.
    static_cast<IView*>(view)->Release();
    return hr;
  }
  *out = view;
  if (made) *made = true;
  return S_OK;
}

// One holder serves all Views. Each View counts as a use of it from its constructor to its
// destructor.
TypeInfoHolder& ViewObject::TypeInfo() {
  static TypeInfoHolder holder{IID_IView};
  return holder;
}

// The View enters the live set before it has a viewport, so by the time Attach writes it into a
// wrapper slot ViewOfLink already recognises it.
ViewObject::ViewObject(IUnknown* outer) : ComObject(outer) {
  ModuleLock();
  TypeInfo().AddUse();
  LiveViews().insert(static_cast<IWrapperLink*>(this));
}

// The order matters. DiscardOutput runs while viewport_ is still set, since it may have to put the
// binding back. The View then leaves its wrapper slot and the live set before the sweep, because
// otherwise its own viewport would still count as held and would not be disposed. A View that is
// already stale skips the sweep.
ViewObject::~ViewObject() {
  DiscardOutput();
  // The slot is cleared only if it still names this View, so a different wrapper that has taken it
  // over stays in place.
  if (viewport_ && ViewportGetWrapper(viewport_) == static_cast<IWrapperLink*>(this))
    ViewportSetWrapper(viewport_, nullptr);
  if (camera_) camera_->Release();
  LiveViews().erase(static_cast<IWrapperLink*>(this));
  if (viewport_) DisposeOrphanViewports();
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

// The result is a bare void*, so each cast has to select the base that the caller will use the
// pointer as. Returning plain `this` would hand out the wrong address for some of the interfaces.
void* ViewObject::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IView) return static_cast<IView*>(this);
  if (iid == IID_IWrapperLink) return static_cast<IWrapperLink*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

HRESULT ViewObject::Report(UINT message, HRESULT result) {
  return ReportError(CLSID_XDrawing, message, IID_NULL, result);
}

// Attach comes last, so a failure in an earlier step leaves the wrapper slot of the given viewport
// unchanged. The camera reference gained here is released in the destructor.
HRESULT ViewObject::Init(Viewport* viewport, ApplicationObject* app) {
  if (!viewport && !(viewport = ViewportNewEx())) return Report(kMsgEngineFailure, E_FAIL);
  if (!app) app = GetApplicationObject(true);
  if (!app) return Report(kMsgEngineFailure, E_FAIL);
  app_ = AppLink(app);
  if (FAILED(CreateCameraObject(&camera_)) || !camera_) return E_OUTOFMEMORY;
  Attach(viewport);
  return S_OK;
}

// Any failure leaves drawing_object_ null. Because the pointer carries no reference, other methods
// should reach it through DrawingObj(), which checks it again on each call.
void ViewObject::FetchDrawingObject() {
  drawing_object_ = nullptr;
  DrawingRecord* d = viewport_ ? ViewportGetDrawing(viewport_) : nullptr;
  if (!d) return;
  DrawingObject* object = nullptr;
  if (SUCCEEDED(DrawingObjectFromHandle(d, &object, true, app_.Get())) && object) {
    drawing_object_ = object;
    static_cast<IDrawing*>(object)->Release();  // kept without a reference
  }
}

DrawingObject* ViewObject::DrawingObj() const {
  if (!drawing_object_ || !viewport_) return nullptr;
  DrawingRecord* d = ViewportGetDrawing(viewport_);
  // Only while it is still the drawing's object: one that went is not
  // reached again.
  return d && DrawingGetWrapper(d) == static_cast<IWrapperLink*>(drawing_object_) ? drawing_object_ : nullptr;
}

DrawingRecord* ViewObject::Drawing() const { return viewport_ ? ViewportGetDrawing(viewport_) : nullptr; }

// Once the viewport has been added to a drawing, the object looked up by Attach may be out of
// date, so it is fetched again. Other codes are refused.
HRESULT ViewObject::Notify(int32_t code, intptr_t) {
  if (code != kWrapperViewportAdded) return E_UNEXPECTED;
  FetchDrawingObject();
  return S_OK;
}

// Binds the View to a viewport, or makes it stale when given null. On a change of viewport the old
// one's slot is released first, provided it still names this View. Attaching the same viewport
// again skips that release.
HRESULT ViewObject::Attach(void* engine_object) {
  auto* viewport = static_cast<Viewport*>(engine_object);
  if (viewport_ && viewport_ != viewport && ViewportGetWrapper(viewport_) == static_cast<IWrapperLink*>(this))
    ViewportSetWrapper(viewport_, nullptr);
  if (!viewport) {
    // The viewport is being disposed: its binding is the engine's to drop.
    viewport_ = nullptr;
    DiscardOutput();
    drawing_object_ = nullptr;
    return S_OK;
  }
  viewport_ = viewport;
  ViewportSetWrapper(viewport, static_cast<IWrapperLink*>(this));
  FetchDrawingObject();
  return S_OK;
}

// ---- The update step ------------------------------------------------------------

void ViewObject::PushCopy() {
  // The rectangle goes in before the extents, which are set together with the fitting flags.
  ViewportSetRect(viewport_, &rect_);
  ViewportSetExtentsEx(viewport_, x1_, y1_, z1_, x2_, y2_, z2_, fit_flags_);
  // What the viewport settled on replaces what was asked for, so after an update the getters may
  // return other numbers than the setter was given.
  ViewportGetRect(viewport_, &rect_);
  const Extents* e = ViewportGetExtents(viewport_);
  x1_ = ExtentsGetX1(e);
  y1_ = ExtentsGetY1(e);
  z1_ = ExtentsGetZ1(e);
  x2_ = ExtentsGetX2(e);
  y2_ = ExtentsGetY2(e);
  z2_ = ExtentsGetZ2(e);
  map_mode_ = ViewportGetMapMode(viewport_);
}

// The setters end here. With updating off, the new value simply waits in the copy. With updating
// on, the flag is cleared first so that put_Update(255) sees a change from off to on. Otherwise it
// would redraw without calling PushCopy, and the new value would not reach the viewport.
HRESULT ViewObject::UpdateStep() {
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  if (!update_) return S_OK;
  update_ = false;
  return put_Update(255);
}

HRESULT ViewObject::get_Update(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  return Give(out, Flag(update_));
}

// Going from off to on pushes everything gathered in the copy and redraws. Setting it on when it
// is already on only redraws, and setting it off does nothing further. A client can therefore turn
// it off, set several properties and turn it on again for a single redraw.
HRESULT ViewObject::put_Update(NORV_BOOL value) {
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  const bool was = update_;
  update_ = value != 0;
  if (!update_) return S_OK;
  if (!was) PushCopy();
  return Refresh();
}

HRESULT ViewObject::Refresh() {
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  // With updating off, this call turns it on, pushes the copy and comes back here with update_
  // true, so the recursion ends after one round. Updating stays on afterwards.
  if (!update_) return put_Update(255);
  DrawingRecord* d = Drawing();
  if (!d) return S_OK;
  // The copy's rectangle serves for a DC, or when the window no longer exists. A live window's
  // current client area takes its place.
  RECT r = rect_;
  HWND window = ViewportGetWindow(viewport_);
  if (window && IsWindow(window)) GetClientRect(window, &r);
  // A viewport with neither window nor DC has nowhere to draw, and the call still succeeds.
  if (window || ViewportGetDC(viewport_)) DrawingRedraw(d, viewport_, &r, 1);
  return S_OK;
}

// ---- Owners -----------------------------------------------------------------

HRESULT ViewObject::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // There is no stale test here: the application link does not depend on the viewport, so it can
  // be answered after the viewport is gone.
  ApplicationObject* app = app_.Get();
  if (!app) return Report(kMsgUnexpected, E_UNEXPECTED);
  return static_cast<IApplication*>(app)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT ViewObject::get_Camera(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  if (!camera_) return Report(kMsgUnexpected, E_UNEXPECTED);
  return camera_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT ViewObject::put_Camera(IDispatch*) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT ViewObject::get_Drawing(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  DrawingObject* d = DrawingObj();
  // Having no drawing is a normal answer here, S_OK with null, whereas get_Parent reports it as an
  // error.
  if (!d) return S_OK;
  return static_cast<IDrawing*>(d)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT ViewObject::get_Parent(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  DrawingObject* d = DrawingObj();
  if (!d) return Report(kMsgUnexpected, E_UNEXPECTED);
  return static_cast<IDrawing*>(d)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT ViewObject::get_Index(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  DrawingObject* d = DrawingObj();
  // A free viewport has no place in a collection, so the answer is S_FALSE with index 0.
  if (!d) return S_FALSE;
  IDispatch* views = nullptr;
  HRESULT hr = static_cast<IDrawing*>(d)->get_Views(&views);
  if (FAILED(hr) || !views) return FAILED(hr) ? hr : E_UNEXPECTED;
  // The IDispatch from get_Views is taken directly as IViews, without a QueryInterface, so
  // get_Views has to keep returning that very interface.
  hr = reinterpret_cast<IViews*>(views)->_FindIndex(static_cast<LONG>(HandleFromViewport(viewport_)), out);
  views->Release();
  return hr;
}

HRESULT ViewObject::get__Handle(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  return Give(out, static_cast<LONG>(HandleFromViewport(viewport_)));
}

// ---- Binding --------------------------------------------------------------------

HRESULT ViewObject::get_DC(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  return Give(out, ValueOfHandle(ViewportGetDC(viewport_)));
}

HRESULT ViewObject::put_DC(LONG value) {
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  // The binding may not change while output_mode_ is set. put_HWND refuses in the same way.
  if (output_mode_) return E_FAIL;
  HDC dc = HandleOfValue<HDC>(value);
  // A value naming no device context is refused, never used.
  if (value && !GetObjectType(dc)) return E_INVALIDARG;
  // The window argument is null, so the DC takes the window's place. A value of 0 passes the test
  // above and leaves the viewport with neither.
  ViewportSetGDIStuff(viewport_, nullptr, dc, map_mode_, 1);
  return UpdateStep();
}

HRESULT ViewObject::get_HWND(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  return Give(out, ValueOfHandle(ViewportGetWindow(viewport_)));
}

HRESULT ViewObject::put_HWND(LONG value) {
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  HWND window = HandleOfValue<HWND>(value);
  // Unlike put_DC, this refuses 0, because IsWindow is false for a null handle.
  if (!IsWindow(window)) return E_INVALIDARG;
  if (output_mode_) return E_FAIL;
  // The client area must be in rect_ before UpdateStep, since PushCopy sends rect_ to the viewport
  // and would otherwise impose the old rectangle on the new window.
  GetClientRect(window, &rect_);
  LONG mode = MM_TEXT;
  if (HDC dc = GetDC(window)) {
    mode = GetMapMode(dc);
    ReleaseDC(window, dc);
  }
  map_mode_ = mode;
  ViewportSetGDIStuff(viewport_, window, nullptr, mode, 0);
  return UpdateStep();
}

HRESULT ViewObject::get_MappingMode(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  return Give<LONG>(out, ViewportGetMapMode(viewport_));
}

HRESULT ViewObject::put_MappingMode(LONG value) {
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  map_mode_ = value;
  return UpdateStep();
}

// ---- Fitting flags ----------------------------------------------------------------

HRESULT ViewObject::PutFitFlag(int32_t bit, NORV_BOOL value) {
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  // From the starting value 3, clearing the centre bit gives 3 & ~1 = 2, and setting margins gives
  // 3 | 4 = 7.
  fit_flags_ = value ? (fit_flags_ | bit) : (fit_flags_ & ~bit);
  return UpdateStep();
}

// Makes a getter and a setter for one bit. The getter reads the View's copy, so a flag changed
// while updating is off shows at once.
#define NORVAX_VIEW_FIT_FLAG(Name, bit)                                     \
  HRESULT ViewObject::get_##Name(NORV_BOOL* out) {                          \
    if (!out) return Report(kMsgBadPointer, E_POINTER);                     \
    if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);                \
    return Give(out, Flag((fit_flags_ & (bit)) != 0));                      \
  }                                                                         \
  HRESULT ViewObject::put_##Name(NORV_BOOL value) { return PutFitFlag(bit, value); }
NORVAX_VIEW_FIT_FLAG(CenterOnExtents, kFitCentre)
NORVAX_VIEW_FIT_FLAG(FixedAspectRatio, kFitAspect)
NORVAX_VIEW_FIT_FLAG(Margins, kFitMargins)
#undef NORVAX_VIEW_FIT_FLAG

// ---- Name -------------------------------------------------------------------

HRESULT ViewObject::get_Name(BSTR* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = qv::ole::WideBstrFromAnsi(name_.c_str());
  return *out ? S_OK : Report(kMsgOutOfMemory, E_OUTOFMEMORY);
}

HRESULT ViewObject::put_Name(BSTR value) {
  const std::string name = value ? qv::ole::AnsiFromWideBstr(value) : std::string();
  // A null or empty name leaves the old one in place and still returns S_OK. The name is held by
  // the View alone, so neither accessor needs a live viewport.
  if (!name.empty()) name_ = name;
  return S_OK;
}

// ---- Screen rectangle and view window -------------------------------------------

// field = value (truncated), or base + value when a base is given.
HRESULT ViewObject::PutScreen(double value, LONG* field, const LONG* base) {
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  LONG v = 0;
  if (!ScreenValue(value, &v)) return E_INVALIDARG;
  if (base) {
    // The sum is formed in 64 bits because an edge near the 32-bit limit plus a size would
    // overflow a LONG. With left at -100, a width of 250.9 truncates to 250 and puts right at 150.
    // The field is written only after the checks have passed.
    const int64_t sum = int64_t{*base} + v;
    if (sum < INT32_MIN || sum > INT32_MAX) return E_INVALIDARG;
    v = static_cast<LONG>(sum);
  }
  *field = v;
  return UpdateStep();
}

// field = value, or base + sign * value when a base is given.
HRESULT ViewObject::PutWindow(double value, double* field, const double* base, double sign) {
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  if (!std::isfinite(value)) return E_INVALIDARG;
  const double v = base ? *base + sign * value : value;
  // Two finite numbers can still add up to infinity, so the result is tested as well as the input.
  if (!std::isfinite(v)) return E_INVALIDARG;
  *field = v;
  return UpdateStep();
}

// These getters answer from the View's copy, not from the viewport, so they show values that are
// still waiting for an update.
#define NORVAX_VIEW_DOUBLE_GETTER(Name, expression)                 \
  HRESULT ViewObject::get_##Name(double* out) {                     \
    if (!out) return Report(kMsgBadPointer, E_POINTER);             \
    if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);        \
    return Give(out, static_cast<double>(expression));              \
  }
// Widened before the subtraction: a bottom of 2147483647 with a top of -1 would overflow as 32-bit
// integers.
NORVAX_VIEW_DOUBLE_GETTER(ScreenHeight, int64_t{rect_.bottom} - rect_.top)
NORVAX_VIEW_DOUBLE_GETTER(ScreenLeft, rect_.left)
NORVAX_VIEW_DOUBLE_GETTER(ScreenTop, rect_.top)
NORVAX_VIEW_DOUBLE_GETTER(ScreenWidth, int64_t{rect_.right} - rect_.left)
NORVAX_VIEW_DOUBLE_GETTER(ViewHeight, y2_ - y1_)
NORVAX_VIEW_DOUBLE_GETTER(ViewLeft, x1_)
NORVAX_VIEW_DOUBLE_GETTER(ViewTop, y2_)
NORVAX_VIEW_DOUBLE_GETTER(ViewWidth, x2_ - x1_)
#undef NORVAX_VIEW_DOUBLE_GETTER

HRESULT ViewObject::put_ScreenHeight(double value) { return PutScreen(value, &rect_.bottom, &rect_.top); }
// Only this edge of the copy moves. With right at 100, changing left from -100 to 0 shrinks the
// width from 200 to 100, so clients should set left and top before width and height.
HRESULT ViewObject::put_ScreenLeft(double value) { return PutScreen(value, &rect_.left, nullptr); }
HRESULT ViewObject::put_ScreenTop(double value) { return PutScreen(value, &rect_.top, nullptr); }
HRESULT ViewObject::put_ScreenWidth(double value) { return PutScreen(value, &rect_.right, &rect_.left); }
// World y grows upwards, so the height is measured down from the top edge: with y2_ at 1, a height
// of 4 puts y1_ at -3. Set ViewTop first, because moving it later changes the height.
HRESULT ViewObject::put_ViewHeight(double value) { return PutWindow(value, &y1_, &y2_, -1); }
HRESULT ViewObject::put_ViewLeft(double value) { return PutWindow(value, &x1_, nullptr, 1); }
HRESULT ViewObject::put_ViewTop(double value) { return PutWindow(value, &y2_, nullptr, 1); }
HRESULT ViewObject::put_ViewWidth(double value) { return PutWindow(value, &x2_, &x1_, 1); }

// ---- Conversions and zoom -------------------------------------------------------

HRESULT ViewObject::ScreenToView(double x_screen, double y_screen, double* x_view, double* y_view) {
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  if (!x_view || !y_view) return Report(kMsgBadPointer, E_POINTER);
  VertexRecord* v = VertexNewEx(x_screen, y_screen, 0);
  if (!v) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  // One vertex serves as both input and output. The conversion uses the viewport's own mapping, so
  // setters waiting for an update have no effect on it yet.
  ViewportWVtoEV(viewport_, v, v, 0);
  *x_view = VertexGetX(v);
  *y_view = VertexGetY(v);
  VertexDispose(&v);
  return S_OK;
}

HRESULT ViewObject::ViewToScreen(double x_view, double y_view, double* x_screen, double* y_screen,
                                 NORV_BOOL* visible) {
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  if (!x_screen || !y_screen) return Report(kMsgBadPointer, E_POINTER);
  // The flag is optional, and it is cleared early so that a failure further down leaves it 0.
  if (visible) *visible = 0;
  VertexRecord* v = VertexNewEx(x_view, y_view, 0);
  if (!v) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  ViewportEVtoWV(viewport_, v, v, 0);
  *x_screen = VertexGetX(v);
  *y_screen = VertexGetY(v);
  VertexDispose(&v);
  if (visible) {
    // Distances under 0.1 count as lying on the edge. For edges 0 and 100, x = 150 gives 1 and 1,
    // which is outside; x = 50 gives 1 and -1, inside; x = 100.05 gives 1 and 0, also inside. Only
    // equality of the signs is tested, so it also works when the edges are in reverse order.
    auto sign = [](double d) { return std::fabs(d) < 0.1 ? 0 : (d < 0 ? -1 : 1); };
    const int l = sign(*x_screen - rect_.left), r = sign(*x_screen - rect_.right);
    const int t = sign(*y_screen - rect_.top), b = sign(*y_screen - rect_.bottom);
    // Inside (or on an edge) when the point does not lie beyond both ends.
    const bool inside_x = !(l == r && l != 0), inside_y = !(t == b && t != 0);
    if (inside_x && inside_y) *visible = 255;
  }
  return S_OK;
}

HRESULT ViewObject::ZoomToExtents() {
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  GraphicRecord* root = Drawing() ? DrawingGetRootGraphic(Drawing()) : nullptr;
  const Extents* e = root ? GraphicGetExtentsSel(root, 0) : nullptr;
  // An empty drawing, or a viewport without one, leaves the view window as it was and counts as
  // success.
  if (!e || !ExtentsValid(e)) return S_OK;
  x1_ = ExtentsGetX1(e);
  y1_ = ExtentsGetY1(e);
  z1_ = ExtentsGetZ1(e);
  x2_ = ExtentsGetX2(e);
  y2_ = ExtentsGetY2(e);
  z2_ = ExtentsGetZ2(e);
  // The extents are only in the copy so far. This step sends them on with the fitting flags, or
  // leaves them waiting if updating is off.
  return UpdateStep();
}

HRESULT ViewObject::GetMouseClick(double* x, double* y) {
  if (!x || !y) return Report(kMsgBadPointer, E_POINTER);
  *x = *y = 0;
  ApplicationObject* app = app_.Get();
  IHostApplication* host = app ? app->Host() : nullptr;
  if (!host) return E_FAIL;
  Extents* point = ExtentsNewEx();
  int32_t result = 0;
  Viewport* clicked = nullptr;
  HRESULT hr = point ? host->WaitForClick(0, &result, 0, &clicked, point, 0) : E_OUTOFMEMORY;
  host->Release();
  if (SUCCEEDED(hr)) {
    // The viewport may be disposed during the wait, so staleness is tested afterwards. The
    // comparison alone is not enough: if clicked and viewport_ are both null they match. A click
    // in another viewport fails and leaves 0, 0.
    if (clicked != viewport_ || Stale()) {
      hr = E_FAIL;
    } else {
      *x = ExtentsGetX1(point);
      *y = ExtentsGetY1(point);
    }
  }
  ExtentsDispose(&point);
  return hr;
}

HRESULT ViewObject::Delete() {
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  // A local copy is passed because ViewportDispose takes the pointer's address, while Attach
  // changes viewport_ during the same call. The View object itself lives on, stale, until its
  // references are released.
  Viewport* v = viewport_;
  ViewportDispose(&v);  // tells this View through Attach(none), which drops an open output DC
  viewport_ = nullptr;
  return S_OK;
}

// Not implemented, like PickCube, but the result is set to null first so that a caller ignoring
// the error does not use a stray pointer.
HRESULT ViewObject::PickPolygon(IDispatch** out) {
  if (out) *out = nullptr;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT ViewObject::PickCube(IDispatch** out) {
  if (out) *out = nullptr;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

}  // namespace norvax
