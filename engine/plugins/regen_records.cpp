// The registry's place in the application and graphic records: the start
// and end of an application's methods, the graphic tree's regen dispatch,
// the regen detail level and the host's custom interfaces.
#include "core/app.h"
#include "core/drawing.h"
#include "core/graphic.h"
#include "modlx/graphic_style.h"
#include "plugins/regen.h"

namespace qv::engine::regen {
namespace {

// A graphic that yields no application of its own is served by the current one, so the method
// lookups still have a table to search.
AppRecord* ApplicationOf(GraphicRecord* g) {
  AppRecord* app = GraphicGetApp(g);
  return app ? app : CurrentApp();
}

// GraphicGetVtbl of a graphic with a regen method.
void** EntriesOf(GraphicRecord* g) {
  AppRecord* app = ApplicationOf(g);
  // A graphic whose method is not registered is served like one without.
  if (!RegenMethodGetRecord(app, g->regen_id)) return DefaultEntryTable();
  return RegenMethodGetEntryTable(app, g->regen_id);
}

}  // namespace

GraphicSeams RecordGraphicSeams() {
  GraphicSeams s;
  s.regen_id = [](GraphicRecord* g) { return g->regen_id; };
  s.application = &ApplicationOf;
  s.flags = [](GraphicRecord* g) { return g->header.flags; };
  s.in_drawing = [](GraphicRecord* g) { return GraphicGetDrawing(g) != nullptr; };
  s.set_dirty = [](GraphicRecord* g, int32_t dirty) { GraphicSetDirty(g, dirty); };
  s.mark_always_visible = [](GraphicRecord* g) { GraphicSetAlwaysVisibleEx(g, GraphicGetDrawing(g)); };
  // Gives the address of the count rather than its value, so the registry can change it in place.
  s.lock_count = [](GraphicRecord* g) { return &g->regen_lock; };
  s.new_graphic = &GraphicNewEx;
  return s;
}

// The two graphic seam tables are replaced as a whole, while the lifecycle hooks are shared with
// other installers and must be changed member by member.
void InstallRecordSeams() {
  SetGraphicSeams(RecordGraphicSeams());
  GraphicRegenSeams tree;
  tree.on_new_graphic = [](AppRecord* app, GraphicRecord* g) { return RegenMethodOnNewGraphic(app, g->regen_id, g); };
  tree.regen = [](AppRecord* app, GraphicRecord* g) { RegenMethodRegen(app, g->regen_id, g); };
  tree.vtbl = &EntriesOf;
  SetGraphicRegenSeams(tree);
  // Read, changed and written back; setting a fresh structure would drop hooks installed by
  // others, such as the one for automation start.
  AppLifecycleHooks hooks = GetAppLifecycleHooks();
  hooks.regen_scan = &AppStart;
  hooks.regens_free = &AppStop;
  SetAppLifecycleHooks(hooks);
}

}  // namespace qv::engine::regen

// The level belongs to the application, so only method 0 answers. It is widened without sign: a
// stored -1 reads as 65535.
MODLX_API int32_t MODLX_CALL RegenMethodGetDetail(AppRecord* app, int32_t method) {
  return app && static_cast<uint16_t>(method) == 0 ? static_cast<uint16_t>(app->regen_detail) : 0;
}

// Returns the previous level, so 0 can mean either a refused call or an earlier level of 0. The
// new level is cut to 16 bits: 65537 is stored as 1.
MODLX_API int32_t MODLX_CALL RegenMethodSetDetail(AppRecord* app, int32_t method, int32_t level) {
  if (!app || static_cast<uint16_t>(method) != 0) return 0;
  auto was = static_cast<uint16_t>(app->regen_detail);
  app->regen_detail = static_cast<int16_t>(level);
  return was;
}

// The caller receives its own reference and must release it.
MODLX_API IHostApplication* MODLX_CALL AppGetCustomInterface(AppRecord* app) {
  if (!app || !app->host_interface) return nullptr;
  app->host_interface->AddRef();
  return app->host_interface;
}

// The application holds one reference to its host; passing null drops it.
MODLX_API void MODLX_CALL AppSetCustomInterface(AppRecord* app, IHostApplication* host) {
  if (!app) return;
  // The new reference is taken before the old one is released, so that setting the same interface
  // again cannot destroy it in between.
  if (host) host->AddRef();
  if (app->host_interface) app->host_interface->Release();
  app->host_interface = host;
}

// As with the application's interface, a non-null result carries a reference that the caller must
// release.
MODLX_API IHostDrawing* MODLX_CALL DrawingGetCustomInterface(DrawingRecord* drawing) {
  if (!drawing || !drawing->host_drawing) return nullptr;
  drawing->host_drawing->AddRef();
  return drawing->host_drawing;
}

MODLX_API void MODLX_CALL DrawingSetCustomInterface(DrawingRecord* drawing, IHostDrawing* host) {
  if (!drawing) return;
  // Same order as for the application: add first, then release, in case both are the same object.
  if (host) host->AddRef();
  if (drawing->host_drawing) drawing->host_drawing->Release();
  drawing->host_drawing = host;
}
