// Internal side of the regen-method registry: the method record, the
// process-wide property-id counter, the internal operations other parts
// call, and the seams through which the graphic and application records
// join in until they are built.
#pragma once

#include <cstdint>

#include "modlx/regen.h"
#include "ole/types.h"
#include "win/types.h"

// The datum of one `_RegenMethods_` entry: an engine block owned by the
// entry.  The description follows the record directly, NUL-terminated;
// behind it a server kind keeps its table of 20 DISPIDs and a script kind
// its script path.
struct Viewport;

struct RegenMethodRecord {
  int32_t kind;     // REGEN_KIND_*
  int32_t base_id;  // the kind owns base_id+1 .. base_id+count
  int32_t count;
  GUID class_id;
  SAFEARRAY* names;     // BSTRs of ANSI bytes
  SAFEARRAY* flags;     // int32, kept and freed, never read
  SAFEARRAY* ids;       // int32
  SAFEARRAY* defaults;  // VARIANT (server kinds)
  void* handle;         // HMODULE, IDispatch* or script context
  union {
    void* entries[REGEN_SLOT_COUNT];  // library kinds; null = not exported
    int32_t position;                 // bytes from the description to the DISPID table or script path
  };
};

namespace qv::engine::regen {

// The suffixes of the entries, in slot order.
extern const char* const kSuffixes[REGEN_SLOT_COUNT];
// Export names are composed in a buffer of this many characters: a kind
// name that does not fit with the longest suffix and the NUL is refused.
constexpr int32_t kNameBuffer = 128;
// The longest suffix ("GetNODEEDWorkPlaneMatrix").
constexpr int32_t kLongestSuffix = 24;
// Member DISPIDs a server kind keeps behind its description.
constexpr int32_t kServerMembers = 20;
// Property ids of kinds stay below the user property ids.
constexpr int32_t kLastKindPropertyId = 0x3FFFFFFF;

// The table suffix after the application's owner prefix.
constexpr const char* kTableSuffix = "_RegenMethods_";

// The property-id counter: 100 at process attach, never reset.
void ProcessAttach();
int32_t PropertyIdCounter();
// Takes a block for a kind of `count` properties: returns the base id and
// moves the counter on by count + 1.  False (nothing taken) when the block
// would reach the user property ids.
bool TakePropertyBlock(int32_t count, int32_t* base);

// The description behind a record.
inline char* Description(RegenMethodRecord* r) { return reinterpret_cast<char*>(r + 1); }
inline const char* Description(const RegenMethodRecord* r) { return reinterpret_cast<const char*>(r + 1); }
// The script path of a script kind (empty for other kinds).
const char* ScriptPath(const RegenMethodRecord* r);
// The DISPID table of a server kind (null for other kinds).
const int32_t* ServerDispids(const RegenMethodRecord* r);

// A new zeroed record of the kind with a copy of the description (null
// means empty) followed by `extra` bytes (zeroed); position is set to the
// start of the extra bytes for server and script kinds.  Null when out of
// memory.
RegenMethodRecord* NewRecord(int32_t kind, const char* description, int32_t extra);
// Frees the record's arrays and handle (RegenMethodTableFreeModule) and the
// record itself.
void FreeRecord(RegenMethodRecord* r);

// The application's methods table (owner prefix + kTableSuffix); null
// when there is none.
TableRecord* MethodsTable(AppRecord* app);

// Internal operations of other parts.
RegenMethodRecord* RegenMethodGetRecord(AppRecord* app, int32_t method);
// Writes the method's property ids (library: PropertyMap, 0 when absent;
// server: the declared ids; script: none); returns their number.
int32_t RegenMethodPropertyMap(AppRecord* app, int32_t method, GraphicRecord* graphic, int32_t* ids);
HMODULE RegenMethodGetModule(AppRecord* app, int32_t method);
// The static copy of the method's entries that GraphicGetVtbl returns
// (null for other than library kinds).
void** RegenMethodGetEntryTable(AppRecord* app, int32_t method);
int32_t RegenMethodOnCopyGraphic(AppRecord* app, int32_t method, GraphicRecord* copy, GraphicRecord* source);

// The engine's default entry table, which GraphicGetVtbl hands out for
// graphics without regen method; its property slots (1 to 7) are the
// engine's own property functions once the property interface installs
// them (SetDefaultPropertyEntries); the other slots are null.
void** DefaultEntryTable();
void SetDefaultPropertyEntries(void* const entries[REGEN_SLOT_COUNT]);

// Start-up and shutdown of an application's methods: the scan of the
// folder followed by Open of every method in id order; and, in table
// order, Close, the release of the module and the freeing of every record,
// each entry's datum cleared.  The table itself stays to its owner.
void AppStart(AppRecord* app, TableRecord* table, const char* folder);
void AppStop(AppRecord* app, TableRecord* table);

// What the registry needs of a graphic; the engine's graphic records are
// served by RecordGraphicSeams, and tests serve stand-ins.  A null entry
// gives the documented default.
struct GraphicSeams {
  // The graphic's 16-bit regen-method id (default 0).
  uint16_t (*regen_id)(GraphicRecord* g) = nullptr;
  // The application whose methods a graphic's id names, for
  // GraphicGetVtbl (default: none, so the default table).
  AppRecord* (*application)(GraphicRecord* g) = nullptr;
  // The graphic's flag word (default 0).
  uint32_t (*flags)(GraphicRecord* g) = nullptr;
  // Whether the graphic belongs to a drawing (default no).
  bool (*in_drawing)(GraphicRecord* g) = nullptr;
  // GraphicSetDirty (default nothing).
  void (*set_dirty)(GraphicRecord* g, int32_t dirty) = nullptr;
  // GraphicSetAlwaysVisibleEx with the mark on (default nothing).
  void (*mark_always_visible)(GraphicRecord* g) = nullptr;
  // The graphic's regen lock count (default: none; lock gives 0).
  int32_t* (*lock_count)(GraphicRecord* g) = nullptr;
  // GraphicNewEx (app, method, kind, template, with vertices) (default: none).
  GraphicRecord* (*new_graphic)(AppRecord* app, int32_t method, int32_t kind, GraphicRecord* tmpl,
                                int32_t with_vertices) = nullptr;
};
void SetGraphicSeams(const GraphicSeams& seams);
const GraphicSeams& GetGraphicSeams();
// The seams over the engine's own graphic records.
GraphicSeams RecordGraphicSeams();
// Installs them, the graphic tree's regen dispatch (new graphics, regen,
// GraphicGetVtbl) and the application's start and end of its methods; at
// process attach.
void InstallRecordSeams();

// Graphic flags read here.
constexpr uint32_t kAlwaysVisibleFlag = 0x20000;
constexpr uint32_t kCopyingFlag = 0x40000;

// What is particular to automation-server kinds: their binding (a file
// that registered itself, an .exe or a .vbp project) and the calls that go
// to the server object.  Until the automation kinds install these seams a server file
// is recognised and left alone, and the calls give their neutral answers.
struct ServerSeams {
  void (*bind_file)(TableRecord* table, const char* path) = nullptr;
  void (*regen)(AppRecord* app, RegenMethodRecord* r, GraphicRecord* g) = nullptr;
  int32_t (*get_property)(AppRecord* app, RegenMethodRecord* r, GraphicRecord* g, int32_t id, int32_t as_text,
                          VARTYPE wanted, void* value) = nullptr;
  int32_t (*set_property)(AppRecord* app, RegenMethodRecord* r, GraphicRecord* g, int32_t id, VARTYPE type,
                          void* value) = nullptr;
  int32_t (*on_new_graphic)(AppRecord* app, RegenMethodRecord* r, GraphicRecord* g) = nullptr;
  int32_t (*on_copy_graphic)(AppRecord* app, RegenMethodRecord* r, GraphicRecord* copy,
                             GraphicRecord* source) = nullptr;
  // "GetPageInfo": the number of the kind's own pages (names to *names);
  // the page code is passed by reference.
  int32_t (*stock_pages)(AppRecord* app, RegenMethodRecord* r, GraphicRecord* g, int32_t* page_code,
                         SAFEARRAY** names) = nullptr;
  // The kind's own pages run on the graphic (RegenMethodDoAutoPage).
  int32_t (*auto_page)(AppRecord* app, RegenMethodRecord* r, int32_t page, GraphicRecord* g, uint32_t mask,
                       int32_t children) = nullptr;
};
void SetServerSeams(const ServerSeams& seams);
const ServerSeams& GetServerSeams();

// The server object's "Draw" of the graphic into the viewport: 1 when the
// server drew it, 0 otherwise (other kinds, no object, no "Draw").
int32_t RegenMethodDraw(AppRecord* app, int32_t method, GraphicRecord* graphic, Viewport* viewport);
// "Initialize" of every server kind of the table with its regen-method
// object (nothing when the application has no automation object).
void RegenMethodTableInitializeServers(AppRecord* app, TableRecord* table);
// Installs the automation kinds: the server seams, the redraw's
// regen_draw and the application's automation_initialize hook.
void InstallServerSeams();

}  // namespace qv::engine::regen
