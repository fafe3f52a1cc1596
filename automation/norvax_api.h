// The exports of NORVAX40 (plain C names, undecorated).
#pragma once

#include "ole/ole.h"

#define NORVAX_API extern "C" __attribute__((visibility("default")))

NORVAX_API HRESULT DllCanUnloadNow();
NORVAX_API HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object);
NORVAX_API HRESULT DllRegisterServer();
NORVAX_API HRESULT DllUnregisterServer();
