// A stand-in for the automation library NORVAX40.  AppHook makes an
// application object with IApplication (its Filters and RegenMethods
// collections, whose _ObjectFromID answers item objects, and _GDispatch and
// _VDispatch, which find or make graphic objects bound as the graphics'
// wrappers, their Graphics collections, View objects and their Drawing);
// DwgHook makes a small drawing object.  Both bind the object to the
// engine record as its wrapper and hand out its inner IUnknown;
// DllGetClassObject knows no class.  The environment variables
// FAKE_NORVAX_APPHOOK, FAKE_NORVAX_DWGHOOK and FAKE_NORVAX_GRAPHICS set to
// "fail" make the hooks, or the Graphics answer of _GDispatch, fail.
// Probes tell a test what happened and what an object is.
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "modlx40.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr HRESULT kClassNotAvailable = static_cast<HRESULT>(0x80040111u);

int g_live = 0;          // objects alive
int g_attach_zero = 0;   // Attach(0) calls
int g_notifications = 0; // Notify calls

bool Fails(const char* variable) {
  const char* v = std::getenv(variable);
  return v && std::strcmp(v, "fail") == 0;
}

class Dispatch;
std::set<const Dispatch*>& Objects() {
  static std::set<const Dispatch*> objects;
  return objects;
}

// An automation object that says what it is: the IDispatch members answer
// E_NOTIMPL; Kind() is what the probe reports.
class Dispatch : public IDispatch {
 public:
  explicit Dispatch(std::string kind) : kind_(std::move(kind)) {
    ++g_live;
    Objects().insert(this);
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_IDispatch)) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  const std::string& Kind() const { return kind_; }

 protected:
  virtual ~Dispatch() {
    Objects().erase(this);
    --g_live;
  }

 private:
  std::string kind_;
  ULONG refs_ = 1;
};

// A graphic's object, bound to the graphic as its wrapper.
class GraphicObject final : public Dispatch, public IWrapperLink {
 public:
  explicit GraphicObject(GraphicRecord* graphic) : Dispatch("Graphic"), graphic_(graphic) {
    GraphicSetWrapper(graphic, this);
    All().insert(this);
  }
  HRESULT QueryInterface(REFIID iid, void** object) override { return Dispatch::QueryInterface(iid, object); }
  ULONG AddRef() override { return Dispatch::AddRef(); }
  ULONG Release() override { return Dispatch::Release(); }
  HRESULT Notify(int32_t, intptr_t) override {
    ++g_notifications;
    return S_OK;
  }
  HRESULT Attach(void* engine_object) override {
    if (!engine_object) ++g_attach_zero;
    graphic_ = static_cast<GraphicRecord*>(engine_object);
    return S_OK;
  }
  // The object of the graphic when it is one of ours.
  static GraphicObject* Of(GraphicRecord* graphic) {
    IWrapperLink* w = GraphicGetWrapper(graphic);
    for (GraphicObject* g : All())
      if (static_cast<IWrapperLink*>(g) == w) return g;
    return nullptr;
  }

 private:
  ~GraphicObject() override {
    All().erase(this);
    if (graphic_) GraphicSetWrapper(graphic_, nullptr);
  }
  static std::set<GraphicObject*>& All() {
    static std::set<GraphicObject*> all;
    return all;
  }
  GraphicRecord* graphic_;
};

// A viewport's View object, one per viewport while it lives.
std::map<Viewport*, Dispatch*>& Views() {
  static std::map<Viewport*, Dispatch*> views;
  return views;
}

class ViewObject final : public Dispatch {
 public:
  explicit ViewObject(Viewport* viewport) : Dispatch("View"), viewport_(viewport) { Views()[viewport] = this; }
  Viewport* viewport() const { return viewport_; }

 private:
  ~ViewObject() override { Views().erase(viewport_); }
  Viewport* viewport_;
};

// The Filters and RegenMethods collections: _ObjectFromID answers a new
// item object for any entry id but 0 while the application has the table.
template <typename Interface>
class Collection final : public Interface {
 public:
  Collection(AppRecord* app, const IID& iid, const char* table, const char* item)
      : app_(app), iid_(iid), table_(table), item_(item) {
    ++g_live;
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_IDispatch) && !(iid == iid_)) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) {
      --g_live;
      delete this;
    }
    return n;
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  HRESULT get_Application(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Count(LONG*) override { return E_NOTIMPL; }
  HRESULT Item(VARIANT, IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Parent(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
  HRESULT Add(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT _FindIndex(LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT _ObjectFromID(LONG entry_id, IDispatch** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (entry_id == 0) return E_FAIL;
    if (!app_ || !AppGetTable(app_, table_)) return OLE_E_BLANK;
    *item = new Dispatch(std::string(item_) + " " + std::to_string(entry_id));
    return S_OK;
  }
  void Detach() { app_ = nullptr; }

 private:
  ~Collection() = default;
  AppRecord* app_;
  IID iid_;
  const char* table_;
  const char* item_;
  ULONG refs_ = 1;
};

// The application object: its inner unknown is the IWrapperLink.
class AppObject final : public IWrapperLink, public IApplication {
 public:
  explicit AppObject(AppRecord* app) : app_(app) { ++g_live; }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown) *object = static_cast<IWrapperLink*>(this);
    else if (iid == IID_IApplication || iid == IID_IDispatch) *object = static_cast<IApplication*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) {
      if (filters_) filters_->Release();
      if (regens_) regens_->Release();
      --g_live;
      delete this;
    }
    return n;
  }
  HRESULT Notify(int32_t, intptr_t) override {
    ++g_notifications;
    return S_OK;
  }
  HRESULT Attach(void* engine_object) override {
    if (!engine_object) {
      ++g_attach_zero;
      app_ = nullptr;
      if (filters_) filters_->Detach();
      if (regens_) regens_->Detach();
    }
    return S_OK;
  }

  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

  HRESULT get_Application(IDispatch** out) override { return Self(out); }
  HRESULT get_Parent(IDispatch** out) override { return Self(out); }
  HRESULT get_Filters(IFilters** out) override {
    return Kept(out, &filters_, IID_IFilters, "_Filters_", "Filter");
  }
  HRESULT get_RegenMethods(IRegenMethods** out) override {
    return Kept(out, &regens_, IID_IRegenMethods, "_RegenMethods_", "RegenMethod");
  }
  HRESULT _GDispatch(uint32_t handle, IDispatch** graphic_object, IDispatch** graphics) override {
    if (!graphic_object) return E_POINTER;
    GraphicRecord* graphic = GraphicFromHandle(handle);
    *graphic_object = nullptr;
    if (graphics) *graphics = nullptr;
    if (!graphic) return E_FAIL;
    GraphicObject* g = GraphicObject::Of(graphic);
    if (g) {
      g->AddRef();
    } else {
      g = new GraphicObject(graphic);
    }
    *graphic_object = static_cast<Dispatch*>(g);
    if (graphics) {
      if (Fails("FAKE_NORVAX_GRAPHICS")) {
        (*graphic_object)->Release();
        *graphic_object = nullptr;
        return E_OUTOFMEMORY;
      }
      *graphics = new Dispatch("Graphics");
    }
    return S_OK;
  }
  HRESULT _VDispatch(uint32_t handle, IDispatch** view, IDispatch** drawing) override {
    if (!view) return E_POINTER;
    Viewport* viewport = ViewportFromHandle(handle);
    *view = nullptr;
    if (drawing) *drawing = nullptr;
    if (!viewport) return E_FAIL;
    auto it = Views().find(viewport);
    Dispatch* v = it != Views().end() ? it->second : nullptr;
    if (v) v->AddRef();
    else v = new ViewObject(viewport);
    *view = v;
    if (drawing) {
      DrawingRecord* d = ViewportGetDrawing(viewport);
      if (!d) {
        v->Release();
        *view = nullptr;
        return OLE_E_BLANK;
      }
      *drawing = new Dispatch("Drawing");
    }
    return S_OK;
  }

  HRESULT get_ActiveDrawing(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_ActivePrinter(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_ActivePrinter(BSTR) override { return E_NOTIMPL; }
  HRESULT get_ActiveWindow(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_AddIns(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Build(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Callbacks(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Caption(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Caption(BSTR) override { return E_NOTIMPL; }
  HRESULT get_DisplayBlocksWindow(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplayBlocksWindow(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_DisplayEditBar(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplayEditBar(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_DisplayFullScreen(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplayFullScreen(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_DisplayInfoWindow(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplayInfoWindow(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_DisplayRulers(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplayRulers(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_DisplayScrollBars(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplayScrollBars(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_DisplayStatusBar(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplayStatusBar(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_DisplayStatusDialog(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplayStatusDialog(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_DisplaySymbolWindow(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplaySymbolWindow(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_Drawings(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Height(double*) override { return E_NOTIMPL; }
  HRESULT put_Height(double) override { return E_NOTIMPL; }
  HRESULT get_Interactive(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_Interactive(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_KeyBindings(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Left(double*) override { return E_NOTIMPL; }
  HRESULT put_Left(double) override { return E_NOTIMPL; }
  HRESULT get_LibraryPath(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_LibraryPath(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_NamedColors(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_OperatingSystem(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Options(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_OrganizationName(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Path(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_ProfileName(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_ProfileName(BSTR) override { return E_NOTIMPL; }
  HRESULT MessageBox(BSTR, VARIANT, LONG*) override { return E_NOTIMPL; }
  HRESULT put_Dummy(LONG) override { return E_NOTIMPL; }
  HRESULT get_Properties(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_ScaleSystems(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_ScreenUpdating(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_ScreenUpdating(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_Selection(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_ShowToolTips(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_ShowToolTips(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_SnapModes(LONG*) override { return E_NOTIMPL; }
  HRESULT put_SnapModes(LONG) override { return E_NOTIMPL; }
  HRESULT put_StatusBar(BSTR) override { return E_NOTIMPL; }
  HRESULT put_StatusDialogText(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Tables(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_TemplatesPath(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_TemplatesPath(BSTR) override { return E_NOTIMPL; }
  HRESULT get_CommandBars(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Tools(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Top(double*) override { return E_NOTIMPL; }
  HRESULT put_Top(double) override { return E_NOTIMPL; }
  HRESULT get_UsableHeight(double*) override { return E_NOTIMPL; }
  HRESULT get_UsableWidth(double*) override { return E_NOTIMPL; }
  HRESULT get_UserControl(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_UserControl(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_UserName(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_UserName(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Version(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Visible(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_Visible(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_Width(double*) override { return E_NOTIMPL; }
  HRESULT put_Width(double) override { return E_NOTIMPL; }
  HRESULT get_WindowState(LONG*) override { return E_NOTIMPL; }
  HRESULT put_WindowState(LONG) override { return E_NOTIMPL; }
  HRESULT get_Windows(IDispatch**) override { return E_NOTIMPL; }
  HRESULT BuildKeyCode(LONG, VARIANT, VARIANT, VARIANT, LONG*) override { return E_NOTIMPL; }
  HRESULT CheckSpelling(BSTR, VARIANT, VARIANT, NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT GetOpenFilename(VARIANT, VARIANT, VARIANT, VARIANT, BSTR*) override { return E_NOTIMPL; }
  HRESULT GetSaveAsFilename(VARIANT, VARIANT, VARIANT, VARIANT, BSTR*) override { return E_NOTIMPL; }
  HRESULT Help(VARIANT, VARIANT) override { return E_NOTIMPL; }
  HRESULT InputBox(BSTR, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT*) override { return E_NOTIMPL; }
  HRESULT KeyString(LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT PopGraphicDefaults(VARIANT) override { return E_NOTIMPL; }
  HRESULT PopVertexDefaults(VARIANT) override { return E_NOTIMPL; }
  HRESULT PushGraphicDefaults(VARIANT, VARIANT, VARIANT, VARIANT, VARIANT*) override { return E_NOTIMPL; }
  HRESULT PushVertexDefaults(VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT*) override { return E_NOTIMPL; }
  HRESULT Quit() override { return E_NOTIMPL; }
  HRESULT Redo(VARIANT) override { return E_NOTIMPL; }
  HRESULT Repeat() override { return E_NOTIMPL; }
  HRESULT RunMacro(BSTR, VARIANT, VARIANT*) override { return E_NOTIMPL; }
  HRESULT SaveWorkspace(VARIANT) override { return E_NOTIMPL; }
  HRESULT Undo(VARIANT) override { return E_NOTIMPL; }
  HRESULT _TDispatch(LONG, LONG, IDispatch**) override { return E_NOTIMPL; }
  HRESULT ConnectEvents(IUnknown*, VARIANT, LONG*) override { return E_NOTIMPL; }
  HRESULT DisconnectEvents(LONG) override { return E_NOTIMPL; }
 private:
  ~AppObject() = default;
  HRESULT Self(IDispatch** out) {
    if (!out) return E_POINTER;
    *out = static_cast<IApplication*>(this);
    AddRef();
    return S_OK;
  }
  template <typename Interface>
  HRESULT Kept(Interface** out, Collection<Interface>** kept, const IID& iid, const char* table, const char* item) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!app_) return OLE_E_BLANK;
    if (!*kept) *kept = new Collection<Interface>(app_, iid, table, item);
    (*kept)->AddRef();
    *out = *kept;
    return S_OK;
  }
  AppRecord* app_;
  Collection<IFilters>* filters_ = nullptr;
  Collection<IRegenMethods>* regens_ = nullptr;
  ULONG refs_ = 1;
};

// The drawing object: its IUnknown is the inner unknown handed out.
class DrawingObject final : public IWrapperLink {
 public:
  DrawingObject() { ++g_live; }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(iid == IID_IUnknown)) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) {
      --g_live;
      delete this;
    }
    return n;
  }
  HRESULT Notify(int32_t, intptr_t) override {
    ++g_notifications;
    return S_OK;
  }
  HRESULT Attach(void* engine_object) override {
    if (!engine_object) ++g_attach_zero;
    return S_OK;
  }

 private:
  ~DrawingObject() = default;
  ULONG refs_ = 1;
};

}  // namespace

FAKE_EXPORT HRESULT AppHook(AppRecord* app, IUnknown* outer, IUnknown** inner) {
  IUnknown* local = nullptr;
  if (!inner) inner = &local;
  *inner = nullptr;
  if (Fails("FAKE_NORVAX_APPHOOK") || !outer) return E_OUTOFMEMORY;
  auto* object = new AppObject(app);
  AppSetWrapper(app, object);
  // The engine holds the wrapper's reference; the host gets one of its own.
  object->AddRef();
  *inner = static_cast<IWrapperLink*>(object);
  return S_OK;
}

FAKE_EXPORT HRESULT DwgHook(DrawingRecord* drawing, IUnknown* outer, IUnknown** inner) {
  if (!inner) return E_POINTER;
  *inner = nullptr;
  if (Fails("FAKE_NORVAX_DWGHOOK") || !outer) return E_FAIL;
  auto* object = new DrawingObject;
  DrawingSetWrapper(drawing, object);
  *inner = object;
  return S_OK;
}

FAKE_EXPORT HRESULT DllGetClassObject(REFCLSID, REFIID, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  return kClassNotAvailable;
}

FAKE_EXPORT int fakeLiveObjects() { return g_live; }
FAKE_EXPORT int fakeAttachZeroCount() { return g_attach_zero; }
FAKE_EXPORT int fakeNotifications() { return g_notifications; }
// What an object of this library is ("Graphic", "Graphics", "View",
// "Drawing", "Filter 5", "RegenMethod 7"), "" for any other object.
FAKE_EXPORT const char* fakeObjectKind(IDispatch* object) {
  for (const Dispatch* d : Objects())
    if (static_cast<const IDispatch*>(d) == object) return d->Kind().c_str();
  return "";
}
