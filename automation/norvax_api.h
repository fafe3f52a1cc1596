// The exports of NORVAX40 (plain C names, undecorated).
#pragma once

#include "ole/ole.h"

struct AppRecord;
struct DrawingRecord;

#define NORVAX_API extern "C" __attribute__((visibility("default")))

NORVAX_API HRESULT DllCanUnloadNow();
NORVAX_API HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object);
NORVAX_API HRESULT DllRegisterServer();
NORVAX_API HRESULT DllUnregisterServer();
// The engine's hooks: the automation object of a new engine application
// or drawing, aggregated into outer when given.
NORVAX_API HRESULT AppHook(AppRecord* app, IUnknown* outer, IUnknown** out);
NORVAX_API HRESULT DwgHook(DrawingRecord* drawing, IUnknown* outer, IUnknown** out);
