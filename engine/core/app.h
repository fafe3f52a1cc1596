// Internal side of the application record: its layout, the process list
// and the hooks through which later parts of the engine take part in the
// application's start-up and shutdown.
#pragma once

#include <cstdint>
#include <string>

#include "core/record_header.h"
#include "modlx/app.h"
#include "modlx/host.h"

namespace qv::engine {

// Option flags of AppNewEx.
constexpr uint32_t kAppNoGraphicGreeking = 0x1;
constexpr uint32_t kAppNoTextGreeking = 0x2;
constexpr uint32_t kAppKeepWrapper = 0x4;

// First id handed out to user property names (below 0x80000000).
constexpr uint32_t kFirstUserPropertyId = 0x40000000;

// Table-name suffixes after the application's owner prefix.
constexpr const char* kSystemDefaultsSuffix = "_SystemDefaults_";
constexpr const char* kFiltersSuffix = "_Filters_";
constexpr const char* kPaperSuffix = "_Paper_";
constexpr const char* kLUnitsSuffix = "_LUnits_";
constexpr const char* kScaleSystemsSuffix = "_ScaleSystems_";
constexpr const char* kTemplateSymbolsSuffix = "_TemplateSymbols_";
constexpr const char* kRegenMethodsSuffix = "_RegenMethods_";
constexpr const char* kNamedColorsSuffix = "_NamedColors_";
constexpr const char* kPropertyMapSuffix = "_PropertyMap_";

// Engine strings naming the INI sections and the plug-in folders.
// The engine's string table names its INI sections from 20901 to 20921.
constexpr uint32_t kFirstSectionString = 20901;
constexpr uint32_t kLastSectionString = 20921;
constexpr uint32_t kSectionPaper = 20906;           // "Paper_Table"
constexpr uint32_t kSectionTemplates = 20907;       // "Template_Table"
constexpr uint32_t kSectionScripts = 20908;         // "Script_Table"
constexpr uint32_t kSectionLUnits = 20909;          // "LUnit_Table"
constexpr uint32_t kSectionScaleSystems = 20910;    // "ScaleSystem_Table"
constexpr uint32_t kSectionSystemDefaults = 20911;  // "System_Defaults"
constexpr uint32_t kSectionDrawingDefaults = 20913; // "Drawing_Defaults"
constexpr uint32_t kSectionColors = 20918;          // "Color_Palette"
constexpr uint32_t kFolderFilters = 28771;          // "Filters"
constexpr uint32_t kFolderRegens = 28772;           // "Regens"

// The system variables of an application.
constexpr uint16_t kFirstSystemVariable = 20750;
constexpr uint16_t kLastSystemVariable = 20825;

using DllGetClassObjectProc = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);

}  // namespace qv::engine

struct AppRecord {
  qv::engine::RecordHeader header;  // tag 1; the automation wrapper
  IHostApplication* host_interface;
  HINSTANCE instance;
  HANDLE process;
  HWND window;
  HWND message_bar;
  AppRecord* next;  // process list, newest first
  char* ini_file;   // engine string; "" when the host passed none
  DrawingRecord* first_drawing;
  // The drawing the host works in (AppSetActiveDrawing); null when none.
  DrawingRecord* active_drawing;
  char* owner_prefix;
  HostCallbacks callbacks;
  int16_t regen_detail;
  TableRecord* system_defaults;
  char* app_name;
  void* palette;
  uint32_t options;
  TableRecord* property_map;
  uint32_t next_property_id;
  GUID guid;
  HMODULE automation;
  qv::engine::DllGetClassObjectProc get_class_object;
  // This application's own set of the engine-wide tables; current while it
  // is the newest application.
  TableRecord* pen_table;
  TableRecord* brush_table;
  TableRecord* text_table;
  TableRecord* linear_units;
  // Set once construction succeeded: the record counts in the
  // application count and holds a use of the text engine.
  bool counted;
  // The `_RegenMethods_` table, kept here so that the regen forwarders do
  // not look it up by name in the global table chain.
  TableRecord* regen_methods;
  // The host's OLE handler for graphics that name this application.
  OleHandler* ole_handler;
};

namespace qv::engine {

// The process list of application records, newest first.
AppRecord* AppListHead();

// An application's table of the given suffix (owner prefix + suffix).
TableRecord* AppTable(AppRecord* app, const char* suffix);

// What later parts of the engine add to an application's life.  Every
// hook may be null (nothing is done).
struct AppLifecycleHooks {
  // One user more / less of the text engine.
  void (*text_engine_init)() = nullptr;
  void (*text_engine_done)() = nullptr;
  // The scratch graphic: made when the first application is made, freed
  // with the last one.
  void (*scratch_make)() = nullptr;
  void (*scratch_free)() = nullptr;
  // The filter scan over the "Filters" folder and the freeing of every
  // filter record of the table.
  void (*filter_scan)(AppRecord* app, TableRecord* filters, const char* folder) = nullptr;
  void (*filters_free)(AppRecord* app, TableRecord* filters) = nullptr;
  // The regen scan over the "Regens" folder followed by Open of every
  // method; and Close, module release and freeing of every method.
  void (*regen_scan)(AppRecord* app, TableRecord* methods, const char* folder) = nullptr;
  void (*regens_free)(AppRecord* app, TableRecord* methods) = nullptr;
  // "Initialize" of the automation regen methods and filters.
  void (*automation_initialize)(AppRecord* app) = nullptr;
};
void SetAppLifecycleHooks(const AppLifecycleHooks& hooks);
const AppLifecycleHooks& GetAppLifecycleHooks();

// Links the drawing at the end of the application's drawing list and
// makes the application its owner.
void AppAppendDrawing(AppRecord* app, DrawingRecord* drawing);
// Unlinks the drawing from its application's list (the walk stops when it
// comes round to the head); the active drawing is not touched.
void AppRemoveDrawing(AppRecord* app, DrawingRecord* drawing);

// Display colours of AppUpdate, read by the draw modes.
struct DisplayColours {
  uint32_t page = 0xFFFFFF;
  uint32_t highlight = 0xFF00FF;
  uint32_t drag1 = 0xFFFFFF;
  uint32_t drag2 = 0x00FF00;
  // Fixed colours: blue, yellow, yellow, green, red, black.
  uint32_t fixed[6] = {0xFF0000, 0xFFFF, 0xFFFF, 0xFF00, 0xFF, 0};
};
const DisplayColours& CurrentDisplayColours();

// How a screen answers the colour questions of AppUpdate.  Until the
// device layer installs its own, the screen is a true-colour device whose
// exclusive-or pixels are computed directly.
struct ScreenQuery {
  // 0 for a screen without palette, else the palette size.
  int32_t (*palette_size)() = nullptr;
  // The system palette entry at an index as an RGB value; false when the
  // palette has no such entry.
  bool (*palette_entry)(int32_t index, uint32_t* rgb) = nullptr;
  // The pixel left on a page-coloured bitmap by a point drawn in
  // exclusive-or mode with the pen colour.
  uint32_t (*xor_pixel)(uint32_t page, uint32_t pen) = nullptr;
};
void SetScreenQuery(const ScreenQuery& query);
const ScreenQuery& GetScreenQuery();

// The engine folder with its trailing '/' (empty when it cannot be found),
// followed by the text of a string id and '/' when the id has a text.
std::string PlugInFolder(uint32_t string_id);
// Start value: PATH not yet prefixed.
void PlugInProcessAttach();
// Start value at process attach: no application records, no scratch
// graphic, PATH not yet prefixed.
void AppProcessAttach();
// Installs how the host interface reaches an application's callback slots
// and what a table change needs of its owner.
void InstallAppSeams();

}  // namespace qv::engine
