// Engine side of the host interface: where the callback slots of an
// application record are, and calls into them that skip null slots.
#pragma once

#include <cstdint>

#include "modlx/host.h"

namespace qv::engine::host {

// The application record installs how to reach its callback slots; until
// then no record has slots, AppSetHostCallbacks answers 0 and every call
// below does nothing.
using CallbackSlotsHook = HostCallbacks* (*)(AppRecord* app);
void SetCallbackSlotsHook(CallbackSlotsHook hook);
CallbackSlotsHook GetCallbackSlotsHook();

// The slots of an application record; null when there are none.
HostCallbacks* Callbacks(AppRecord* app);

void ProgressBegin(AppRecord* app, int32_t total, const char* text);
// False when the host asks the caller to stop; true without a slot.
bool ProgressStep(AppRecord* app, int32_t position, const char* text);
void ProgressEnd(AppRecord* app);
void VariableChanged(AppRecord* app, ChangeNotifyRecord* change);
void DefaultTreeReplaced(AppRecord* app, ChangeNotifyRecord* change);

}  // namespace qv::engine::host
