// The Application object's user-interface children (options, command
// bars, key bindings, windows) and its Tool objects: the makers of the
// kept-child rows, the way to the host's application interface, and the
// tool lookup behind _TDispatch.
#pragma once

#include <cstdint>

#include "app_ui_interfaces.h"
#include "application.h"

namespace norvax {

// Installs the makers of the Options, CommandBars, KeyBindings and
// Windows rows (InstallObjectMakers calls it).
void InstallApplicationUiMakers();

// The host's application interface through the Application object (a
// reference for the caller): S_OK, or the failed query's code (E_FAIL
// without an Application object).
HRESULT AskHost(ApplicationObject* app, IHostApplication** out);
// One call of the host's application interface through the Application
// object: the call's HRESULT, or the failed query's code.
template <class Call>
HRESULT CallHost(ApplicationObject* app, Call call) {
  IHostApplication* host = nullptr;
  HRESULT hr = AskHost(app, &host);
  if (FAILED(hr)) return hr;
  hr = call(host);
  host->Release();
  return hr;
}
// Bits of the host's state word: reads it and, when that succeeds, writes
// back its bits outside `mask` with those of `value` inside it.
HRESULT ReplaceStateBits(ApplicationObject* app, int32_t mask, int32_t value);
// A host flag (out value 0 before the call) as NORV_BOOL, stored even when
// the host fails.
template <class Get>
HRESULT HostFlag(ApplicationObject* app, NORV_BOOL* out, Get get) {
  return CallHost(app, [&](IHostApplication* h) {
    int32_t value = 0;
    HRESULT hr = get(h, &value);
    *out = value ? 0xFF : 0;
    return hr;
  });
}
// The Application object behind a link, or the process's one (made when
// there is none); null when none can be had.
ApplicationObject* LinkedOrProcessApplication(const AppLink& link);
// The Application object's IDispatch with a reference into *out; E_FAIL
// when there is none.
HRESULT HandOutApplication(ApplicationObject* app, IDispatch** out);

// The Tool object of a family and tool index: the one in the Application
// object's map, else (create) a new one; without an added reference.
// E_POINTER without out; E_FAIL without the create flag or without an
// Application object; the initialisation's failure passed on.
HRESULT ToolObjectFromIndex(int32_t family_index, int32_t tool_index, ITool** out, bool create,
                            ApplicationObject* app);
// How many Tool objects live for the Application object (tests).
size_t ToolObjectCount(ApplicationObject* app);

}  // namespace norvax
