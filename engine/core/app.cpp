// The application record: construction with the application tables in
// their fixed order, the process list, the drawing list, and disposal that
// writes the settings back to the INI file.
#include "core/app.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/drawing.h"
#include "core/heap_internal.h"
#include "core/host_interface.h"
#include "core/infostring.h"
#include "core/pen_brush_text.h"
#include "core/ini_internal.h"
#include "modlx/units.h"
#include "modlx/variables.h"
#include "core/table_internal.h"
#include "core/text_internal.h"
#include "core/units_internal.h"
#include "modlx/heap.h"
#include "modlx/table.h"
#include "modlx/wrapper.h"
#include "win/win.h"

namespace qv::engine {
namespace {

AppRecord* g_apps = nullptr;  // newest first
int32_t g_app_count = 0;
bool g_scratch_made = false;
// The serial the next drawing gets when it joins an application's list.
// Serials only grow and nothing resets them, so every list runs in
// ascending serial order.
uint64_t g_drawing_serial = 0;
AppLifecycleHooks g_hooks;

constexpr int32_t kAppTableNames = 32;
constexpr uint32_t kUniqueFlags = 0x2102;
constexpr uint32_t kScaleTableFlags = 0x2112;

std::string Prefixed(const AppRecord* app, const char* suffix) {
  return std::string(app->owner_prefix ? app->owner_prefix : "") + suffix;
}

TableRecord* NewAppTable(AppRecord* app, const char* suffix, int32_t names, uint32_t flags) {
  return TableNewEx(Prefixed(app, suffix).c_str(), names, flags, app);
}

bool HasIniFile(const AppRecord* app) { return app->ini_file && app->ini_file[0]; }

// Allocation failures during construction are seen through the result
// code; the caller's code is given back when construction succeeds.
class ResultWatch {
 public:
  ResultWatch() : saved_(MODLXResult(1)) {}
  bool OutOfMemory() const { return MODLXResult(0) == MODLX_RESULT_OUT_OF_MEMORY; }
  void Restore() const { MODLXSetResult(saved_); }

 private:
  int16_t saved_;
};

// The text of a scale-system entry up to its first ',': the name of the
// system's own table and of its INI section.
std::string ScaleTableName(TableRecord* systems, uint16_t id) {
  const char* text = reinterpret_cast<const char*>(TableEntryGetData(systems, id));
  if (!text) return {};
  const char* comma = std::strchr(text, ',');
  return comma ? std::string(text, static_cast<size_t>(comma - text)) : std::string(text);
}

// The table of one scale system (owner prefix + "_ScaleSystems_" + name).
TableRecord* ScaleSystemTable(AppRecord* app, const std::string& name) {
  if (name.empty()) return nullptr;
  return TableGetHandle((Prefixed(app, kScaleSystemsSuffix) + name).c_str());
}

// A scale system's table name is also the name of its INI section.  The
// names of the engine's own sections, and names that cannot stand in a
// section header, are refused, so that a system's scales never replace
// another section of the file.
// The profile functions read a header's name without its surrounding
// blanks, so the names are compared that way too.
bool UsableScaleTableName(const std::string& name) {
  if (name.empty() || name.find_first_of("[]\r\n") != std::string::npos) return false;
  size_t b = 0, e = name.size();
  while (b < e && IsSpaceByte(name[b])) ++b;
  while (e > b && IsSpaceByte(name[e - 1])) --e;
  std::string bare = name.substr(b, e - b);
  if (bare.empty()) return false;
  for (uint32_t id = kFirstSectionString; id <= kLastSectionString; ++id) {
    std::string section = LoadEngineString(id);
    if (!section.empty() && EqualNoCase(section.c_str(), bare.c_str())) return false;
  }
  for (const char* section : {kAppIDsSuffix, kPropertyStylesSuffix})
    if (EqualNoCase(section, bare.c_str())) return false;
  return true;
}

bool LoadScaleSystems(AppRecord* app, TableRecord* systems) {
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(systems, &it); id; id = TableEntryNext(systems, &it)) {
    std::string name = ScaleTableName(systems, id);
    // A system without a table name, or one whose table another system
    // already made, gets no table of its own.
    if (!UsableScaleTableName(name) || ScaleSystemTable(app, name)) continue;
    std::string table_name = Prefixed(app, kScaleSystemsSuffix) + name;
    TableRecord* t = TableNewEx(table_name.c_str(), kAppTableNames, kScaleTableFlags, app);
    if (!t) return false;
    if (HasIniFile(app)) TableLoadSectionFromINI(t, app->ini_file, name.c_str());
  }
  return true;
}

// Fills the system variables with their defaults in id order (so that the
// entry ids are the variable ids), then loads the INI section over them.
void LoadSection(AppRecord* app, TableRecord* table, uint32_t section) {
  std::string name = LoadEngineString(section);
  if (HasIniFile(app) && !name.empty()) TableLoadSectionFromINI(table, app->ini_file, name.c_str());
}

// Nothing is written under a section without a name.
void SaveSection(AppRecord* app, TableRecord* table, uint32_t section, bool save) {
  std::string name = LoadEngineString(section);
  if (save && table && HasIniFile(app) && !name.empty()) TableSaveSectionToINI(table, app->ini_file, name.c_str());
}

void FillSystemVariables(AppRecord* app, TableRecord* vars) {
  TableSetIsNotifyChanges(vars, 0);
  char buffer[128];
  for (uint32_t id = kFirstSystemVariable; id <= kLastSystemVariable; ++id)
    TableGetStringVar(vars, static_cast<uint16_t>(id), buffer, sizeof buffer);
  TableSetIsNotifyChanges(vars, 1);
  LoadSection(app, vars, kSectionSystemDefaults);
}

// Writes a table of texts to its section, frees the texts and the table.
void SaveAndDestroy(AppRecord* app, const char* suffix, uint32_t section, bool save) {
  TableRecord* t = AppTable(app, suffix);
  if (!t) return;
  SaveSection(app, t, section, save);
  TableDestroy(t, 2);
}

void DisposeScaleSystems(AppRecord* app, bool save) {
  TableRecord* systems = AppTable(app, kScaleSystemsSuffix);
  if (!systems) return;
  SaveSection(app, systems, kSectionScaleSystems, save);
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(systems, &it); id; id = TableEntryNext(systems, &it)) {
    std::string name = ScaleTableName(systems, id);
    if (TableRecord* t = ScaleSystemTable(app, name)) {
      if (save && HasIniFile(app) && UsableScaleTableName(name))
        TableSaveSectionToINI(t, app->ini_file, name.c_str());
      TableDestroy(t, 2);
    }
  }
  TableDestroy(systems, 2);
}

void Unlink(AppRecord* app) {
  for (AppRecord** p = &g_apps; *p; p = &(*p)->next) {
    if (*p == app) {
      *p = app->next;
      app->next = nullptr;
      return;
    }
  }
}

// Makes the application's own engine-wide tables current.
void MakeCurrent(AppRecord* app) {
  SetCurrentAttributeTables(app ? app->pen_table : nullptr, app ? app->brush_table : nullptr,
                            app ? app->text_table : nullptr);
  units::SetCurrentLinearUnits(app ? app->linear_units : nullptr);
}

// Frees an application's pen, brush and text tables.  When they were
// current, the newest remaining application's set becomes current;
// otherwise the current set stays as it was.
void ReleaseAttributeTables(TableRecord* own_pen, TableRecord* own_brush, TableRecord* own_text) {
  if (!own_pen && !own_brush && !own_text) return;
  bool was_current = CurrentPenTable() == own_pen;
  TableRecord* pen = CurrentPenTable();
  TableRecord* brush = CurrentBrushTable();
  TableRecord* text = CurrentTextTable();
  SetCurrentAttributeTables(own_pen, own_brush, own_text);
  AttributeTablesShutdown();
  if (was_current) MakeCurrent(g_apps);
  else SetCurrentAttributeTables(pen, brush, text);
}

// The drawings still in the list lose their application link, so that
// disposing one later does not reach the freed record.  (The host disposes
// its drawings first; this keeps one that does not from corrupting memory.)
void ForgetDrawings(AppRecord* app) {
  DrawingRecord* head = app->first_drawing;
  for (DrawingRecord* d = head; d;) {
    DrawingRecord* following = d->next;
    if (d->app == app) d->app = nullptr;
    d->next = nullptr;
    d = following == head ? nullptr : following;
  }
  app->first_drawing = nullptr;
}

// Takes the application down.  `save` writes the settings back to the INI
// file; a construction that failed half-way does not, so that the user's
// settings are not replaced by a partial set.
void Teardown(AppRecord* app, bool save) {
  HCURSOR old_cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  bool was_newest = g_apps == app;
  Unlink(app);
  ForgetDrawings(app);
  if (app->host_interface) {
    app->host_interface->Release();
    app->host_interface = nullptr;
  }
  if (IWrapperLink* w = app->header.wrapper) {
    app->header.wrapper = nullptr;
    w->Attach(nullptr);
    if (!(app->options & kAppKeepWrapper)) w->Release();
  }
  if (TableRecord* map = AppTable(app, kPropertyMapSuffix)) TableDispose(&map);
  app->property_map = nullptr;
  if (TableRecord* vars = AppTable(app, kSystemDefaultsSuffix)) {
    SaveSection(app, vars, kSectionSystemDefaults, save);
    TableSetIsNotifyChanges(vars, 0);
    TableDestroy(vars, 2);
  }
  app->system_defaults = nullptr;
  if (TableRecord* filters = AppTable(app, kFiltersSuffix)) {
    if (g_hooks.filters_free) g_hooks.filters_free(app, filters);
    TableDispose(&filters);
  }
  SaveAndDestroy(app, kPaperSuffix, kSectionPaper, save);
  SaveAndDestroy(app, kLUnitsSuffix, kSectionLUnits, save);
  if (units::CurrentLinearUnits() == app->linear_units) units::SetCurrentLinearUnits(nullptr);
  app->linear_units = nullptr;
  SaveAndDestroy(app, kTemplateSymbolsSuffix, kSectionTemplates, save);
  DisposeScaleSystems(app, save);
  if (TableRecord* methods = app->regen_methods) {
    if (g_hooks.regens_free) g_hooks.regens_free(app, methods);
    app->regen_methods = nullptr;
    TableDispose(&methods);
  }
  if (TableRecord* colours = AppTable(app, kNamedColorsSuffix)) {
    std::string section = LoadEngineString(kSectionColors);
    if (save && HasIniFile(app) && !section.empty()) SaveColorTable(colours, app->ini_file, section.c_str());
    DisposeColorTable(colours);
  }
  HMODULE automation = app->automation;
  bool counted = app->counted;
  TableRecord* pen = app->pen_table;
  TableRecord* brush = app->brush_table;
  TableRecord* text = app->text_table;
  OwnerPrefixRelease(app);
  MODLXDisposeEx(app->owner_prefix);
  MODLXDisposeEx(app->ini_file);
  MODLXDisposeEx(app->app_name);
  MODLXDisposeEx(app);
  if (counted) {
    if (g_hooks.text_engine_done) g_hooks.text_engine_done();
    if (--g_app_count == 0 && g_scratch_made) {
      if (g_hooks.scratch_free) g_hooks.scratch_free();
      g_scratch_made = false;
    }
  }
  ReleaseAttributeTables(pen, brush, text);
  if (was_newest) MakeCurrent(g_apps);
  if (!g_apps && g_scratch_made) {
    if (g_hooks.scratch_free) g_hooks.scratch_free();
    g_scratch_made = false;
  }
  if (automation) FreeLibrary(automation);
  SetCursor(old_cursor);
}

// Builds everything after the record itself; false on a failure that must
// take the application down again.
bool BuildTables(AppRecord* app, const ResultWatch& watch) {
  TableRecord* vars = TableNewVarEx(Prefixed(app, kSystemDefaultsSuffix).c_str(), kFirstSystemVariable,
                                    100, 10, kAppTableNames, app);
  if (!vars) return false;
  app->system_defaults = vars;
  FillSystemVariables(app, vars);
  if (watch.OutOfMemory()) return false;

  TableRecord* filters = NewAppTable(app, kFiltersSuffix, kAppTableNames, kUniqueFlags);
  if (!filters) return false;
  if (g_hooks.filter_scan) g_hooks.filter_scan(app, filters, PlugInFolder(kFolderFilters).c_str());

  TableRecord* paper = NewAppTable(app, kPaperSuffix, kAppTableNames, kUniqueFlags);
  if (!paper) return false;
  LoadSection(app, paper, kSectionPaper);
  TableRecord* lunits = NewAppTable(app, kLUnitsSuffix, kAppTableNames, kUniqueFlags);
  if (!lunits) return false;
  app->linear_units = lunits;
  units::SetCurrentLinearUnits(lunits);
  LoadSection(app, lunits, kSectionLUnits);
  TableRecord* systems = NewAppTable(app, kScaleSystemsSuffix, kAppTableNames, kUniqueFlags);
  if (!systems) return false;
  LoadSection(app, systems, kSectionScaleSystems);
  if (!LoadScaleSystems(app, systems)) return false;
  TableRecord* templates = NewAppTable(app, kTemplateSymbolsSuffix, kAppTableNames, kUniqueFlags);
  if (!templates) return false;
  LoadSection(app, templates, kSectionTemplates);
  if (watch.OutOfMemory()) return false;

  TableRecord* methods = NewAppTable(app, kRegenMethodsSuffix, kAppTableNames, kUniqueFlags);
  if (!methods) return false;
  app->regen_methods = methods;
  if (g_hooks.regen_scan) g_hooks.regen_scan(app, methods, PlugInFolder(kFolderRegens).c_str());

  TableRecord* colours = NewAppTable(app, kNamedColorsSuffix, kAppTableNames, kUniqueFlags);
  if (!colours) return false;
  if (HasIniFile(app)) LoadColorTable(colours, app->ini_file, LoadEngineString(kSectionColors).c_str());
  if (watch.OutOfMemory()) return false;

  if (!AttributeTablesStart(app->owner_prefix)) return false;
  app->pen_table = CurrentPenTable();
  app->brush_table = CurrentBrushTable();
  app->text_table = CurrentTextTable();

  TableRecord* map = NewAppTable(app, kPropertyMapSuffix, 0, 0);
  if (!map) return false;
  app->property_map = map;
  app->next_property_id = kFirstUserPropertyId;
  return !watch.OutOfMemory();
}

// Loads the automation library and lets it make the application's
// automation object; false when its AppHook fails (or is missing).
bool AttachAutomation(AppRecord* app, IUnknown* outer, IUnknown** inner) {
  HMODULE module = LoadLibraryCWD("NORVAX40.DLL");
  if (!module) return true;  // the application goes on without automation
  using AppHookProc = HRESULT (*)(AppRecord*, IUnknown*, IUnknown**);
  auto hook = reinterpret_cast<AppHookProc>(GetProcAddress(module, "AppHook"));
  HRESULT hr = hook ? hook(app, outer, inner) : E_FAIL;
  if (hr < 0) {
    // The failed object is gone with the library: forget it first.
    app->header.wrapper = nullptr;
    FreeLibrary(module);
    return false;
  }
  app->automation = module;
  app->get_class_object =
      reinterpret_cast<DllGetClassObjectProc>(GetProcAddress(module, "DllGetClassObject"));
  return true;
}

}  // namespace

AppRecord* AppListHead() { return g_apps; }

TableRecord* AppTable(AppRecord* app, const char* suffix) {
  if (!app || !suffix || !app->owner_prefix) return nullptr;
  return TableGetHandle(Prefixed(app, suffix).c_str());
}

void SetAppLifecycleHooks(const AppLifecycleHooks& hooks) { g_hooks = hooks; }
const AppLifecycleHooks& GetAppLifecycleHooks() { return g_hooks; }

void AppAppendDrawing(AppRecord* app, DrawingRecord* drawing) {
  if (drawing->app && drawing->app != app) AppRemoveDrawing(drawing->app, drawing);
  drawing->app = app;
  DrawingRecord** p = &app->first_drawing;
  while (*p && *p != drawing) p = &(*p)->next;
  if (*p) return;  // in the list already
  *p = drawing;
  drawing->next = nullptr;
  drawing->list_serial = ++g_drawing_serial;
}

void AppRemoveDrawing(AppRecord* app, DrawingRecord* drawing) {
  if (!app || !drawing) return;
  DrawingRecord* head = app->first_drawing;
  for (DrawingRecord** p = &app->first_drawing; *p;) {
    if (*p == drawing) {
      *p = drawing->next;
      drawing->next = nullptr;
      return;
    }
    p = &(*p)->next;
    if (*p == head) return;
  }
}

}  // namespace qv::engine

using namespace qv::engine;

MODLX_API AppRecord* MODLX_CALL AppNewEx(HINSTANCE instance, HWND window, const char* ini_file,
                                         HWND message_bar, const char* app_name, uint32_t options,
                                         IUnknown* outer, IUnknown** inner) {
  GUID guid{};
  if (CoCreateGuid(&guid) < 0) return nullptr;
  if (g_hooks.text_engine_init) g_hooks.text_engine_init();
  ResultWatch watch;
  auto* app = static_cast<AppRecord*>(MODLXNewEx(sizeof(AppRecord)));
  if (!app) {
    if (g_hooks.text_engine_done) g_hooks.text_engine_done();
    return nullptr;
  }
  app->header.tag = kTagApplication;
  app->instance = instance;
  app->window = window;
  app->message_bar = message_bar;
  app->options = options;
  app->next = g_apps;
  g_apps = app;  // AppGetCurrentApp finds it during the rest of the creation
  // A bare name is resolved once, so that the settings are written back to
  // the very file they were read from.
  std::string ini_path = ini::ResolveName(ini_file);
  app->ini_file = StrDupBlock(ini_path.c_str());
  app->app_name = StrDupBlock(app_name ? app_name : "");
  app->owner_prefix = OwnerPrefixNew(app);
  if (!app->ini_file || !app->app_name || !app->owner_prefix) {
    Teardown(app, false);
    if (g_hooks.text_engine_done) g_hooks.text_engine_done();
    return nullptr;
  }
  app->process = GetCurrentProcess();
  if (!BuildTables(app, watch)) {
    Teardown(app, false);
    if (g_hooks.text_engine_done) g_hooks.text_engine_done();
    return nullptr;
  }
  // From here on the record counts as made: its teardown gives back the
  // text engine use and the application count.
  app->counted = true;
  if (++g_app_count == 1 && !g_scratch_made) {
    if (g_hooks.scratch_make) g_hooks.scratch_make();
    g_scratch_made = true;
  }
  if (TableRecord* vars = app->system_defaults) {
    int32_t snap = 0;
    TableGetIntVarEx(vars, "$SNAPMODE", &snap);
    TableSetIntVarEx(vars, "$SNAPMODE", (snap & ~0x6000) | 0x1000);
  }
  app->guid = guid;
  if (outer && inner && !AttachAutomation(app, outer, inner)) {
    AppDispose(&app);
    return nullptr;
  }
  if (g_hooks.automation_initialize) g_hooks.automation_initialize(app);
  watch.Restore();
  return app;
}

MODLX_API void MODLX_CALL AppDispose(AppRecord** app) {
  if (!app || !*app) return;
  AppRecord* a = *app;
  *app = nullptr;
  Teardown(a, true);
}

MODLX_API AppRecord* MODLX_CALL AppGetCurrentApp() {
  if (!g_apps) return nullptr;
  if (!g_apps->next) return g_apps;
  HANDLE self = GetCurrentProcess();
  for (AppRecord* a = g_apps; a; a = a->next)
    if (a->process == self) return a;
  return nullptr;
}

MODLX_API DrawingRecord* MODLX_CALL AppDrawingNewEx(AppRecord* app, int32_t load_from_ini, IUnknown* outer,
                                                    IUnknown** inner) {
  if (!app) return nullptr;
  DrawingRecord* d = DrawingNewEx(outer, inner);
  if (!d) return nullptr;
  if (load_from_ini && !DrawingLoadTablesFromINI(d, app->ini_file)) {
    DrawingDispose(&d);
    return nullptr;
  }
  AppAppendDrawing(app, d);
  return d;
}

// Drawing iterators hold the serial of the next drawing, not its address: a
// drawing disposed meanwhile is skipped, and the walk goes on with the one
// that followed it.
MODLX_API DrawingRecord* MODLX_CALL AppDrawingFirst(AppRecord* app, uintptr_t* iterator) {
  DrawingRecord* d = app ? app->first_drawing : nullptr;
  if (iterator) *iterator = d && d->next ? static_cast<uintptr_t>(d->next->list_serial) : 0;
  return d;
}

MODLX_API DrawingRecord* MODLX_CALL AppDrawingNext(AppRecord* app, uintptr_t* iterator) {
  if (!iterator) return nullptr;
  if (!app || !*iterator) {
    *iterator = 0;
    return nullptr;
  }
  DrawingRecord* d = app->first_drawing;
  while (d && d->list_serial < *iterator) d = d->next;
  *iterator = d && d->next ? static_cast<uintptr_t>(d->next->list_serial) : 0;
  return d;
}

MODLX_API int32_t MODLX_CALL AppDrawingCount(AppRecord* app) {
  if (!app) return 0;
  int32_t n = 0;
  for (DrawingRecord* d = app->first_drawing; d; d = d->next) ++n;
  return n;
}

namespace {
// Copies what fits; answers the full length.
int32_t CopyOut(const char* text, char* buffer, int32_t size) {
  if (!text) text = "";
  size_t n = std::strlen(text);
  CopyTruncated(buffer, size, text, n);
  return static_cast<int32_t>(n);
}
}  // namespace

MODLX_API int32_t MODLX_CALL AppGetAppName(AppRecord* app, char* buffer, int32_t size) {
  if (!app) return CopyOut("", buffer, size);
  return CopyOut(app->app_name, buffer, size);
}

MODLX_API int32_t MODLX_CALL AppGetINIFileName(AppRecord* app, char* buffer, int32_t size) {
  if (!app) return CopyOut("", buffer, size);
  return CopyOut(app->ini_file, buffer, size);
}

MODLX_API HWND MODLX_CALL AppGetWindow(AppRecord* app) {
  if (!app) app = AppGetCurrentApp();
  return app ? app->window : nullptr;
}

MODLX_API AppRecord* MODLX_CALL AppSetWindow(AppRecord* app, HWND window) {
  if (app) app->window = window;
  return app;
}

MODLX_API AppRecord* MODLX_CALL AppSetMessageBar(AppRecord* app, HWND window) {
  if (app) app->message_bar = window;
  return app;
}

MODLX_API int32_t MODLX_CALL AppGetGraphicGreeking(AppRecord* app) {
  return !app || !(app->options & kAppNoGraphicGreeking) ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL AppGetTextGreeking(AppRecord* app) {
  return !app || !(app->options & kAppNoTextGreeking) ? 1 : 0;
}

MODLX_API IWrapperLink* MODLX_CALL AppGetWrapper(AppRecord* app) { return app ? app->header.wrapper : nullptr; }

MODLX_API AppRecord* MODLX_CALL AppSetWrapper(AppRecord* app, IWrapperLink* wrapper) {
  if (app) app->header.wrapper = wrapper;
  return app;
}

MODLX_API TableRecord* MODLX_CALL AppGetTable(AppRecord* app, const char* suffix) { return AppTable(app, suffix); }
MODLX_API TableRecord* MODLX_CALL AppGetLUnits(AppRecord* app) { return AppTable(app, kLUnitsSuffix); }
MODLX_API TableRecord* MODLX_CALL AppGetScaleSystems(AppRecord* app) { return AppTable(app, kScaleSystemsSuffix); }
MODLX_API TableRecord* MODLX_CALL NamedColorsGetHandle(AppRecord* app) { return AppTable(app, kNamedColorsSuffix); }

MODLX_API int32_t MODLX_CALL AppGetInfoTable(AppRecord*, char* buffer, int32_t size) {
  std::string listing = "InfoTable:\n";
  TableRecord* info = InfoStringTableHandle();
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(info, &it); id; id = TableEntryNext(info, &it)) {
    char name[100];
    TableEntryGetName(info, id, name, sizeof name);
    char line[128];
    std::snprintf(line, sizeof line, "%4d %s\n", id, name);
    listing += line;
  }
  if (!buffer || size < 1) return 0;
  CopyOut(listing.c_str(), buffer, size);
  return static_cast<int32_t>(std::strlen(buffer));
}

MODLX_API int32_t MODLX_CALL AppOnIdle(AppRecord*, intptr_t) { return 0; }
MODLX_API int32_t MODLX_CALL AppUIUpdate(AppRecord*, intptr_t) { return 0; }

MODLX_API int32_t MODLX_CALL AppGetFirstDLL(AppRecord*, int32_t*, char* name, char* description, int32_t size) {
  if (size > 0) {
    if (name) *name = 0;
    if (description) *description = 0;
  }
  return 0;
}

MODLX_API int32_t MODLX_CALL AppGetNextDLL(AppRecord* app, int32_t* counter, char* name, char* description,
                                           int32_t size) {
  return AppGetFirstDLL(app, counter, name, description, size);
}

namespace qv::engine {
namespace {
// The callback slots and the change-notification owner of application and
// drawing records, for the host interface and the keyed tables.
HostCallbacks* SlotsOf(AppRecord* app) {
  for (AppRecord* a = g_apps; a; a = a->next)
    if (a == app) return &a->callbacks;
  return nullptr;
}

AppRecord* ApplicationOf(void* owner) {
  auto* h = static_cast<RecordHeader*>(owner);
  if (h->tag == kTagApplication) return static_cast<AppRecord*>(owner);
  if (h->tag == kTagDrawing) return static_cast<DrawingRecord*>(owner)->app;
  return nullptr;
}
}  // namespace

void AppProcessAttach() {
  g_apps = nullptr;
  g_app_count = 0;
  g_scratch_made = false;
  PlugInProcessAttach();
}

void InstallAppSeams() {
  host::SetCallbackSlotsHook(&SlotsOf);
  table::OwnerHooks owner;
  owner.application = &ApplicationOf;
  owner.tree_flags = &DrawingTreeFlags;
  table::SetOwnerHooks(owner);
}

}  // namespace qv::engine
