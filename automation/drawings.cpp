// The Drawings collection: count, items by position or name, adding and
// opening drawings (through the host when the Application object is
// aggregated into one), closing them all, and its enumerator over the
// engine's drawing list.
#include "drawings.h"

#include <new>
#include <string>

#include "convert.h"
#include "drawing.h"
#include "errors.h"
#include "module.h"
#include "modlx40.h"
#include "modlx/handles.h"
#include "modlx/records.h"
#include "ole/bstr.h"

namespace norvax {
namespace {

// Gives an automation client its view of the engine's drawing list: counting, finding,
// enumerating, creating, loading and closing drawings. The list is not cached; a call goes from
// the owner link to the engine record and walks the list with AppDrawingFirst and AppDrawingNext,
// and DrawingObjectFromHandle turns a record into an object for the client. Add and Open leave the
// work to the owner's host when there is one, else they create the drawing themselves and make it
// active. Once the owner link is empty, calls that need the engine fail.
constexpr uint32_t kOpenFlags = 35;
// The enumerator's position before the first drawing.
constexpr uintptr_t kBeforeFirst = static_cast<uintptr_t>(-1);

// Null both when the owner link is empty and when the application has no engine record, so callers
// test one result for either case.
AppRecord* EngineOf(const AppLink& owner) {
  ApplicationObject* app = owner.Get();
  return app ? app->Engine() : nullptr;
}

// Hands a new Drawing object's reference to *out (or lets it go).
void HandOut(DrawingObject* object, IDispatch** out) {
  if (out) *out = static_cast<IDrawing*>(object);
  else static_cast<IDrawing*>(object)->Release();
}

// The host's answer to a new or open request: its failure as it is, else
// its new drawing object asked for IDrawing into *out.
HRESULT FromHostDrawing(HRESULT hr, IUnknown* made, IDispatch** out) {
  // An object that arrives together with a failure code is still released here, since the callers
  // only pass the code on.
  if (FAILED(hr)) {
    if (made) made->Release();
    return hr;
  }
  if (!made) return E_UNEXPECTED;
  void* drawing = nullptr;
  hr = made->QueryInterface(IID_IDrawing, &drawing);
  // The query took its own reference, so the host's goes whether or not the query succeeded.
  made->Release();
  if (out) *out = static_cast<IDispatch*>(static_cast<IDrawing*>(drawing));
  else if (drawing) static_cast<IDrawing*>(drawing)->Release();
  return hr;
}

// Keeps only a position between calls, not a record, and looks the engine up again on each call
// that walks the list. The position is kBeforeFirst, the engine's mark for the next drawing, or 0
// at the end.
class DrawingsEnumerator final : public qv::ole::ComObject, public IEnumVARIANT {
 public:
  DrawingsEnumerator(IUnknown* outer, const AppLink& owner, uintptr_t position)
      : ComObject(outer), owner_(owner), position_(position) {
    ModuleLock();
  }
  QV_OLE_UNKNOWN_MEMBERS

  HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override {
    // A client asking for one item may leave fetched null, because the result code alone tells it
    // whether the item came.
    if (!items || (count != 1 && !fetched)) return E_POINTER;
    AppRecord* app = EngineOf(owner_);
    if (!app) return E_FAIL;
    ULONG left = 0;
    // A trial walk on a copy counts what is left before any object is made. With 3 drawings left,
    // a request for 5 gives left = 3, S_FALSE and *fetched = 3; position_ itself moves only in the
    // loop below.
    uintptr_t copy = position_;
    while (left < count && Step(app, &copy)) ++left;
    const HRESULT result = left < count ? S_FALSE : S_OK;
    if (fetched) *fetched = left;
    for (ULONG i = 0; i < left; ++i) {
      VariantInit(&items[i]);
      DrawingRecord* d = Step(app, &position_);
      DrawingObject* object = nullptr;
      HRESULT hr = DrawingObjectFromHandle(d, &object, true, owner_.Get());
      if (FAILED(hr)) return hr;
      items[i].vt = VT_DISPATCH;
      items[i].pdispVal = static_cast<IDrawing*>(object);
    }
    return result;
  }
  HRESULT Skip(ULONG count) override {
    AppRecord* app = EngineOf(owner_);
    if (!app) return E_FAIL;
    // Here position_ itself moves: skipping 4 with 2 left passes both and answers S_FALSE.
    ULONG n = 0;
    while (n < count && Step(app, &position_)) ++n;
    return n < count ? S_FALSE : S_OK;
  }
  HRESULT Reset() override {
    position_ = kBeforeFirst;
    return S_OK;
  }
  HRESULT Clone(IEnumVARIANT** copy) override {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    // The copy starts from the present position and then moves on its own. Whatever the creation
    // fails with is answered as E_FAIL.
    return qv::ole::CreateObject<DrawingsEnumerator>(nullptr, IID_IEnumVARIANT, reinterpret_cast<void**>(copy),
                                                     owner_, position_) == S_OK
               ? S_OK
               : E_FAIL;
  }

 protected:
  ~DrawingsEnumerator() override { ModuleUnlock(); }
  void* FindInterface(REFIID iid) override {
    return iid == IID_IEnumVARIANT ? static_cast<IEnumVARIANT*>(this) : nullptr;
  }

 private:
  // The engine's iterator names the next drawing by its list serial, so a
  // drawing closed meanwhile is neither read nor revisited.  0: the end.
  static DrawingRecord* Step(AppRecord* app, uintptr_t* position) {
    if (*position == kBeforeFirst) return AppDrawingFirst(app, position);
    if (*position == 0) return nullptr;
    return AppDrawingNext(app, position);
  }
  AppLink owner_;
  uintptr_t position_;
};

}  // namespace

// A host drawing that fails to close does not stop the loop: if the second of three fails, the
// third is still closed and the second's code is returned.
HRESULT CloseAllDrawings(AppRecord* app) {
  if (!app) return E_UNEXPECTED;
  HRESULT result = S_OK;
  // The iterator is advanced before each close; it names the next drawing
  // by its serial, so whatever a host's close takes with it is not read.
  uintptr_t it = 0;
  // An iterator of 0 means nothing follows, so the engine is not asked for a next drawing then.
  for (DrawingRecord* d = AppDrawingFirst(app, &it); d; d = it ? AppDrawingNext(app, &it) : nullptr) {
    // A host's drawing is closed by the host, under its windows.
    IWrapperLink* link = DrawingGetWrapper(d);
    void* host = nullptr;
    if (link && SUCCEEDED(link->QueryInterface(IID_IQvDrawing, &host)) && host) {
      // The host pointer was fetched before the link is given a null engine object, and its own
      // reference carries it through Close.
      link->Attach(nullptr);
      HRESULT hr = static_cast<IHostDrawing*>(host)->Close(0);
      static_cast<IHostDrawing*>(host)->Release();
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    } else {
      DrawingDispose(&d);
    }
  }
  AppSetActiveDrawing(app, nullptr);
  return result;
}

TypeInfoHolder& DrawingsCollection::TypeInfo() {
  // Made on the first call and shared by the collections; constructor and destructor pair AddUse
  // with ReleaseUse, so the use count follows the live objects.
  static TypeInfoHolder holder{IID_IDrawings};
  return holder;
}

DrawingsCollection::DrawingsCollection(IUnknown* outer, ApplicationObject* owner)
    : ComObject(outer), owner_(owner) {
  ModuleLock();
  TypeInfo().AddUse();
}

DrawingsCollection::~DrawingsCollection() {
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

// Writes *out unchecked, so the caller must pass a valid pointer. The nothrow new turns a failed
// allocation into a null that can be reported as an HRESULT.
HRESULT DrawingsCollection::Make(ApplicationObject* owner, IUnknown** out) {
  *out = nullptr;
  auto* made = new (std::nothrow) DrawingsCollection(nullptr, owner);
  if (!made) return ReportError(CLSID_XApplication, kMsgOutOfMemory, IID_NULL, E_OUTOFMEMORY);
  *out = static_cast<IDrawings*>(made);  // the creation's reference
  return S_OK;
}

// Each cast picks the base the client expects before the pointer becomes void*, because it can no
// longer be adjusted after that.
void* DrawingsCollection::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IDrawings) return static_cast<IDrawings*>(this);
  if (iid == IID_IKeptChild) return static_cast<IKeptChild*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

HRESULT DrawingsCollection::Report(UINT message, HRESULT result) {
  return ReportError(CLSID_XApplication, message, IID_NULL, result);
}

HRESULT DrawingsCollection::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  ApplicationObject* app = owner_.Get();
  if (!app) return Report(kMsgUnexpected, E_UNEXPECTED);
  return static_cast<IApplication*>(app)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT DrawingsCollection::get_Parent(IDispatch** out) { return get_Application(out); }

HRESULT DrawingsCollection::get_Count(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  AppRecord* app = EngineOf(owner_);
  if (!app) return Report(kMsgUnexpected, E_UNEXPECTED);
  *out = AppDrawingCount(app);
  return S_OK;
}

// Turns the handle into a record, then counts along the list until that record turns up; for the
// third drawing *out is 2. A handle without a record in this list ends in DISP_E_BADINDEX.
HRESULT DrawingsCollection::_FindIndex(LONG handle, LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (!handle) return E_INVALIDARG;
  AppRecord* app = EngineOf(owner_);
  if (!app) return Report(kMsgUnexpected, E_UNEXPECTED);
  DrawingRecord* wanted = DrawingFromHandle(static_cast<uint32_t>(handle));
  LONG index = 0;
  uintptr_t it = 0;
  for (DrawingRecord* d = AppDrawingFirst(app, &it); d; d = AppDrawingNext(app, &it), ++index) {
    if (wanted && d == wanted) {
      *out = index;
      return S_OK;
    }
  }
  return Report(kMsgBadIndex, DISP_E_BADINDEX);
}

HRESULT DrawingsCollection::get_Item(VARIANT index, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  VARIANT v{};
  // Resolves an argument passed by reference into a local copy. The copy may own a string, hence
  // the VariantClear calls on the ways out.
  HRESULT hr = VariantCopyInd(&v, &index);
  if (FAILED(hr)) return hr;
  ApplicationObject* owner = owner_.Get();
  AppRecord* app = owner ? owner->Engine() : nullptr;
  if (!app) {
    VariantClear(&v);
    return Report(kMsgUnexpected, E_UNEXPECTED);
  }
  // Brought to VT_I4 so that one branch serves the accepted integers; a VT_UI4 above 2147483647
  // fails to convert. Other types, such as VT_R8, end as a type mismatch.
  if (v.vt == VT_I2 || v.vt == VT_UI2 || v.vt == VT_UI4) {
    hr = VariantChangeType(&v, &v, 0, VT_I4);
    if (FAILED(hr)) {
      VariantClear(&v);
      return hr;
    }
  }
  DrawingRecord* found = nullptr;
  DrawingObject* object = nullptr;
  if (v.vt == VT_I4) {
    // Positions count from 0, so with 3 drawings 0 to 2 pass. An integer variant owns nothing, so
    // this return needs no VariantClear.
    if (v.lVal < 0 || v.lVal >= AppDrawingCount(app)) return Report(kMsgBadIndex, DISP_E_BADINDEX);
    uintptr_t it = 0;
    found = AppDrawingFirst(app, &it);
    for (LONG i = 0; i < v.lVal && found; ++i) found = AppDrawingNext(app, &it);
    hr = DrawingObjectFromHandle(found, &object, true, owner);
  } else if (v.vt == VT_BSTR) {
    uintptr_t it = 0;
    // Stops at the first match, so of two drawings with the same name the earlier in the list is
    // returned.
    for (DrawingRecord* d = AppDrawingFirst(app, &it); d && !object; d = AppDrawingNext(app, &it)) {
      DrawingObject* candidate = nullptr;
      hr = DrawingObjectFromHandle(d, &candidate, true, owner);
      if (FAILED(hr)) break;
      BSTR name = nullptr;
      if (SUCCEEDED(candidate->get_Name(&name)) && name && v.bstrVal &&
          SameNameIgnoringCase(name, v.bstrVal))
        object = candidate;
      else
        static_cast<IDrawing*>(candidate)->Release();  // an object made only for the comparison goes
      SysFreeString(name);
    }
    // A failure from inside the loop keeps its own code and is not replaced by the not-found
    // error.
    if (SUCCEEDED(hr) && !object) hr = Report(kMsgNotFound, DISP_E_BADINDEX);
  } else {
    hr = Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
  }
  VariantClear(&v);
  if (FAILED(hr)) return hr;
  *out = static_cast<IDrawing*>(object);
  return S_OK;
}

HRESULT DrawingsCollection::get__NewEnum(IUnknown** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!owner_.Get()) return Report(kMsgUnexpected, E_UNEXPECTED);
  return qv::ole::CreateObject<DrawingsEnumerator>(nullptr, IID_IUnknown, reinterpret_cast<void**>(out), owner_,
                                                   kBeforeFirst);
}

HRESULT DrawingsCollection::Add(VARIANT template_name, IDispatch** out) {
  if (out) *out = nullptr;
  ApplicationObject* owner = owner_.Get();
  if (!owner) return Report(kMsgUnexpected, E_UNEXPECTED);
  std::string path;
  // Anything but a non-null string leaves path empty, and a host then gets nullptr for the
  // template.
  if (template_name.vt == VT_BSTR && template_name.bstrVal) path = qv::ole::AnsiFromWideBstr(template_name.bstrVal);
  if (IHostApplication* host = owner->Host()) {
    IUnknown* made = nullptr;
    HRESULT hr = host->NewDrawing(path.empty() ? nullptr : path.c_str(), &made);
    host->Release();
    return FromHostDrawing(hr, made, out);
  }
  DrawingObject* object = nullptr;
  HRESULT hr = CreateDrawingObject(owner, path.c_str(), 1, &object);
  if (FAILED(hr)) return hr;
  // Comes before HandOut, which releases the object when the client passed no out pointer.
  AppSetActiveDrawing(owner->Engine(), object->Engine());
  HandOut(object, out);
  return S_OK;
}

HRESULT DrawingsCollection::Close() {
  AppRecord* app = EngineOf(owner_);
  if (!app) return Report(kMsgUnexpected, E_UNEXPECTED);
  return CloseAllDrawings(app);
}

// A null engine goes straight on, so a lost owner gives E_UNEXPECTED without the error report
// Close makes.
HRESULT DrawingsCollection::CloseAll() { return CloseAllDrawings(EngineOf(owner_)); }

HRESULT DrawingsCollection::Open(BSTR file_name, VARIANT, VARIANT, IDispatch** out) {
  if (out) *out = nullptr;
  const std::string path = file_name ? qv::ole::AnsiFromWideBstr(file_name) : std::string();
  ApplicationObject* owner = owner_.Get();
  if (!owner) return Report(kMsgUnexpected, E_UNEXPECTED);
  if (IHostApplication* host = owner->Host()) {
    IUnknown* made = nullptr;
    HRESULT hr = host->OpenDrawing(file_name ? path.c_str() : nullptr, &made);
    host->Release();
    return FromHostDrawing(hr, made, out);
  }
  DrawingObject* object = nullptr;
  HRESULT hr = CreateDrawingObject(owner, nullptr, 1, &object);
  if (FAILED(hr)) return hr;
  // Kept apart from the object, because the failure path needs the record after it has released
  // the object.
  DrawingRecord* drawing = object->Engine();
  GraphicRecord* root = nullptr;
  hr = object->GetRootGraphic(&root);
  char message[512] = {};
  // Only a result of 1 counts as loaded. A failed GetRootGraphic skips the load and keeps its own
  // code.
  if (SUCCEEDED(hr) &&
      GraphicFileOpenEx(root, drawing, owner->Engine(), path.c_str(), nullptr, message, sizeof message, kOpenFlags,
                        0, 0) != 1)
    hr = ReportErrorText(CLSID_XApplication, message, IID_NULL, E_FAIL);
  if (FAILED(hr)) {
    // The empty drawing made for the file does not stay in the list.
    static_cast<IDrawing*>(object)->Release();
    DrawingDispose(&drawing);
    return hr;
  }
  DrawingSetPathName(drawing, path.c_str());
  AppSetActiveDrawing(owner->Engine(), drawing);
  HandOut(object, out);
  return S_OK;
}

}  // namespace norvax
