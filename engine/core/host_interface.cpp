// The host application interface: callback slots and the identifiers of the
// host's private interfaces.
#include "core/host_interface.h"

#include "core/app.h"

namespace {
// Passes engine events on to functions supplied by the host. Each forwarder gets its slots through
// Callbacks, which asks the installed hook anew on every call, and then tests its own slot.
// Registration writes through that same pointer, so the hook must be set before the host
// registers. The OLE handler bypasses the hook and is kept in the application record itself.
qv::engine::host::CallbackSlotsHook g_slots = nullptr;
}  // namespace

MODLX_API const IID IID_IQvApp = {0x6A481200, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
MODLX_API const IID IID_IQvDrawing = {0x6A481201, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

namespace qv::engine::host {

void SetCallbackSlotsHook(CallbackSlotsHook hook) { g_slots = hook; }
CallbackSlotsHook GetCallbackSlotsHook() { return g_slots; }

HostCallbacks* Callbacks(AppRecord* app) { return app && g_slots ? g_slots(app) : nullptr; }

void ProgressBegin(AppRecord* app, int32_t total, const char* text) {
  HostCallbacks* c = Callbacks(app);
  if (c && c->progress_begin) c->progress_begin(total, text);
}

bool ProgressStep(AppRecord* app, int32_t position, const char* text) {
  HostCallbacks* c = Callbacks(app);
  // Any nonzero answer means carry on, so a host without this slot cannot stop the work.
  if (c && c->progress_step) return c->progress_step(position, text) != 0;
  return true;
}

void ProgressEnd(AppRecord* app) {
  HostCallbacks* c = Callbacks(app);
  if (c && c->progress_end) c->progress_end();
}

void VariableChanged(AppRecord* app, ChangeNotifyRecord* change) {
  HostCallbacks* c = Callbacks(app);
  if (c && c->variable_changed) c->variable_changed(change);
}

void DefaultTreeReplaced(AppRecord* app, ChangeNotifyRecord* change) {
  HostCallbacks* c = Callbacks(app);
  if (c && c->default_tree_replaced) c->default_tree_replaced(change);
}

}  // namespace qv::engine::host

// The structure is copied into the slots, so the caller's own need not outlive the call; null puts
// a default one in its place.
MODLX_API int32_t MODLX_CALL AppSetHostCallbacks(AppRecord* app, const HostCallbacks* callbacks) {
  HostCallbacks* slots = qv::engine::host::Callbacks(app);
  if (!slots) return 0;
  *slots = callbacks ? *callbacks : HostCallbacks{};
  return 1;
}

namespace {
// The record when it is one of the process's applications.
AppRecord* Known(const AppRecord* app) {
  // Only addresses are compared, so an unlisted pointer is never dereferenced; a null one ends the
  // loop at once.
  for (AppRecord* a = qv::engine::AppListHead(); a && app; a = a->next)
    if (a == app) return a;
  return nullptr;
}
}  // namespace

MODLX_API int32_t MODLX_CALL AppSetOleHandler(AppRecord* app, OleHandler* handler) {
  AppRecord* a = Known(app);
  if (!a) return 0;
  a->ole_handler = handler;
  return 1;
}

MODLX_API OleHandler* MODLX_CALL AppGetOleHandler(const AppRecord* app) {
  // Null comes back both for an unlisted application and for one whose handler is null.
  AppRecord* a = Known(app);
  return a ? a->ole_handler : nullptr;
}
