// The Application object's creation, binding and destruction: the single
// instance, the INI path and application name, the engine application of
// client mode, the default INI file, the link to the engine record.
#include "application.h"
#include "app_ui.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "drawing.h"
#include "drawings.h"
#include "graphic_sets.h"
#include "selection.h"
#include "graphic_object.h"
#include "vertex_object.h"
#include "errors.h"
#include "table_collections.h"
#include "hooks.h"
#include "module.h"
#include "modlx40.h"
#include "modlx/records.h"
#include "style_collections.h"
#include "view_objects.h"
#include "win/profile.h"
#include "win/registry.h"
#include "win/resource.h"

namespace norvax {
namespace {

constexpr UINT kIniKeyString = 25;  // "...\SDK\ProfileName"
constexpr UINT kAppNameString = 27;  // "Quovalen SDK"

// The process's Application object (no reference) and the generation of
// the newest one made.
ApplicationObject* g_app = nullptr;
uint64_t g_generation = 0;

std::string ModuleString(UINT id) {
  char buffer[512] = {};
  int n = LoadString(ModuleInstance(), id, buffer, sizeof buffer);
  return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

// The text of a registry value (REG_SZ), empty when there is none.
std::string RegistryText(const std::string& key, const char* value) {
  HKEY k = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return {};
  char buffer[261] = {};
  DWORD size = 260;
  DWORD type = 0;
  std::string text;
  if (RegQueryValueEx(k, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ))
    text.assign(buffer, strnlen(buffer, 260));
  RegCloseKey(k);
  return text;
}

HRESULT ApplicationRowMaker(IUnknown* outer, REFIID iid, void** out) {
  return CreateApplicationObject(outer, iid, out, nullptr);
}

}  // namespace

AppLink::AppLink(ApplicationObject* object) : object_(object), generation_(object ? object->Generation() : 0) {}

ApplicationObject* AppLink::Get() const {
  return object_ && object_ == g_app && g_app->Generation() == generation_ ? object_ : nullptr;
}

TypeInfoHolder& ApplicationObject::TypeInfo() {
  static TypeInfoHolder holder{IID_IApplication};
  return holder;
}

ApplicationObject::ApplicationObject(IUnknown* outer) : ComObject(outer), generation_(++g_generation) {
  ModuleLock();
  TypeInfo().AddUse();
}

ApplicationObject::~ApplicationObject() {
  // The drawings go first: the kept collection closes them; in client mode
  // the object owns them with its engine application, so they are closed
  // even when no collection was asked for.
  if (app_ && (children_[static_cast<int>(AppChild::kDrawings)] || !Aggregated())) CloseAllDrawings(app_);
  DisposeOrphanViewports();  // the viewports Views.Add made for the drawings closed
  for (IUnknown*& child : children_) ReleaseKeptChild(child);
  AppRecord* owned = app_;
  Attach(nullptr);
  if (owned && !Aggregated()) AppDispose(&owned);
  if (g_app == this) g_app = nullptr;
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

void* ApplicationObject::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IApplication) return static_cast<IApplication*>(this);
  if (iid == IID_IWrapperLink) return static_cast<IWrapperLink*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

HRESULT ApplicationObject::Report(UINT message, HRESULT result) {
  return ReportError(CLSID_XApplication, message, IID_NULL, result);
}

IHostApplication* ApplicationObject::Host() {
  void* host = nullptr;
  if (FAILED(QueryInterface(IID_IQvApp, &host))) return nullptr;
  return static_cast<IHostApplication*>(host);
}

HRESULT ApplicationObject::NotifySelectionChanged() {
  void* host = nullptr;
  HRESULT hr = QueryInterface(IID_IQvApp, &host);
  if (FAILED(hr) || !host) return FAILED(hr) ? hr : E_NOINTERFACE;
  auto* h = static_cast<IHostApplication*>(host);
  hr = h->Refresh(1);
  h->Release();
  return hr;
}

void ApplicationObject::SetPendingTemplate(const char* path, int32_t load_ini) {
  pending_template_ = path ? path : "";
  pending_load_ini_ = load_ini;
}

void ApplicationObject::TakePendingTemplate(std::string* path, int32_t* load_ini) {
  *path = std::move(pending_template_);
  *load_ini = pending_load_ini_;
  pending_template_.clear();
  pending_load_ini_ = 1;
}

DrawingsCollection* ApplicationObject::KeptDrawings() {
  IDispatch* drawings = nullptr;
  if (FAILED(KeptChild(AppChild::kDrawings, false, &drawings)) || !drawings) return nullptr;
  drawings->Release();  // the object keeps its own reference
  return static_cast<DrawingsCollection*>(static_cast<IDrawings*>(drawings));
}

HRESULT ApplicationObject::KeptChild(AppChild which, bool check_attached, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (check_attached && !app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = nullptr;
  return KeptChildDispatch(children_[static_cast<int>(which)], GetAppChildMaker(which), this, out);
}

// ---- Initialisation -------------------------------------------------------

HRESULT ApplicationObject::InitApplicationObject(AppRecord* app) {
  if (g_app) return E_FAIL;
  if (FAILED(ResolveIniPath(app)) || FAILED(ResolveAppName(app)) || FAILED(BindEngineApplication(app)))
    return E_FAIL;
  g_app = this;
  return S_OK;
}

HRESULT ApplicationObject::ResolveIniPath(AppRecord* app) {
  ini_path_.clear();
  if (app) {
    char buffer[261] = {};
    AppGetINIFileName(app, buffer, sizeof buffer);
    ini_path_ = buffer;
  }
  if (ini_path_.empty()) {
    // The key is only read: its default value, else (as registration
    // writes it) the value "ProfileName" of its parent key.
    const std::string key = ModuleString(kIniKeyString);
    if (!key.empty()) {
      ini_path_ = RegistryText(key, nullptr);
      const size_t cut = key.find_last_of('\\');
      if (ini_path_.empty() && cut != std::string::npos)
        ini_path_ = RegistryText(key.substr(0, cut), key.c_str() + cut + 1);
    }
  }
  if (ini_path_.empty()) {
    std::string folder = ModulePath();
    const size_t cut = folder.find_last_of("/\\");
    if (cut != std::string::npos) {
      folder.resize(cut + 1);
      ini_path_ = folder + ModuleString(kProfileFileString);
    }
  }
  return ini_path_.empty() ? E_FAIL : S_OK;
}

HRESULT ApplicationObject::ResolveAppName(AppRecord* app) {
  app_name_.clear();
  if (app) {
    char buffer[257] = {};
    AppGetAppName(app, buffer, sizeof buffer);
    app_name_ = buffer;
  }
  if (app_name_.empty()) app_name_ = ModuleString(kAppNameString);
  return app_name_.empty() ? E_FAIL : S_OK;
}

HRESULT ApplicationObject::BindEngineApplication(AppRecord* app) {
  if (app) return Attach(app);
  if (access(ini_path_.c_str(), R_OK) != 0) WriteDefaultIni(ini_path_.c_str());
  AppRecord* made = AppNewEx(reinterpret_cast<HINSTANCE>(ModuleInstance()), nullptr, ini_path_.c_str(), nullptr,
                             app_name_.c_str(), 0, nullptr, nullptr);
  if (!made) return Report(kMsgEngineFailure, E_FAIL);
  HRESULT hr = Attach(made);
  if (FAILED(hr)) AppDispose(&made);
  return hr;
}

bool WriteDefaultIni(const char* path) {
  if (!path || !*path) return false;
  HMODULE module = ModuleInstance();
  HRSRC found = FindResource(module, "INI_FILE", RT_RCDATA);
  if (!found) return false;
  const DWORD size = SizeofResource(module, found);
  const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
  if (!bytes || size < 4) return false;
  const uint32_t count = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  if (count > size - 4) return false;
  // Written whole to a temporary file beside it, then linked under its name:
  // a process that starts at the same moment sees no file or the whole one
  // (never an empty or half-written one, whose missing sections it would
  // write back empty when it closes), and an existing file is never
  // overwritten.
  std::string temporary = std::string(path) + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  size_t written = 0;
  while (written < count) {
    ssize_t n = write(fd, bytes + 4 + written, count - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  bool ok = fchmod(fd, 0644) == 0;
  ok = close(fd) == 0 && ok && written == count;
  ok = ok && link(temporary.c_str(), path) == 0;
  unlink(temporary.c_str());
  if (ok) WritePrivateProfileString(nullptr, nullptr, nullptr, path);
  return ok;
}

// ---- The engine link --------------------------------------------------------

HRESULT ApplicationObject::Notify(int32_t, intptr_t) { return S_OK; }

HRESULT ApplicationObject::Attach(void* engine_object) {
  if (app_) AppSetWrapper(app_, nullptr);
  app_ = static_cast<AppRecord*>(engine_object);
  if (app_) {
    AppSetWrapper(app_, static_cast<IWrapperLink*>(this));
    main_window_ = AppGetWindow(app_);
    message_bar_ = AppGetMessageBar(app_);
  } else {
    main_window_ = nullptr;
    message_bar_ = nullptr;
  }
  return S_OK;
}

// ---- Creation ---------------------------------------------------------------

ApplicationObject* GetApplicationObject(bool create) {
  if (!g_app && create) {
    void* held = nullptr;
    // The reference stays held for the rest of the process.
    CreateApplicationObject(nullptr, IID_IApplication, &held, nullptr);
  }
  return g_app;
}

HRESULT CreateApplicationObject(IUnknown* outer, REFIID iid, void** out, AppRecord* app) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (g_app && !outer) return static_cast<IApplication*>(g_app)->QueryInterface(iid, out);
  if (outer && !(iid == IID_IUnknown)) return E_NOINTERFACE;
  auto* made = new (std::nothrow) ApplicationObject(outer);
  if (!made) return E_OUTOFMEMORY;
  IUnknown* inner = made->Inner();
  HRESULT hr = made->InitApplicationObject(app);
  if (SUCCEEDED(hr)) hr = inner->QueryInterface(iid, out);
  inner->Release();  // the creation's reference: a failed object goes with it
  return hr;
}

void InstallObjectMakers() {
  SetInstanceMaker(MapRow::kApplication, ApplicationRowMaker);
  SetInstanceMaker(MapRow::kDrawing, CreateDrawingInstance);
  SetApplicationObjectMaker([](IUnknown* outer, REFIID iid, void** out, AppRecord* app) {
    return CreateApplicationObject(outer, iid, out, app);
  });
  SetDrawingObjectMaker(MakeHookedDrawingObject);
  SetAppChildMaker(AppChild::kDrawings, DrawingsCollection::Make);
  InstallTableCollections();
  // The drawing's styles, layers, line styles and brush styles.
  InstallStyleCollections();
  // Graphic and Vertex objects.
  SetInstanceMaker(MapRow::kGraphic, CreateGraphicInstance);
  SetInstanceMaker(MapRow::kVertex, CreateVertexInstance);
  InstallApplicationUiMakers();
  // A drawing's graphic sets and its Selection.
  SetDrawingChildMaker(DrawingChild::kGraphicSets, GraphicSetsCollection::Make);
  SetDrawingChildMaker(DrawingChild::kSelection, SelectionObject::Make);
  InstallViewObjects();
}

}  // namespace norvax
