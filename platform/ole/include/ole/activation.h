// Activation of COM classes through the registry (win/registry.h):
// in-process servers named by HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32,
// ProgID and class-id conversion, and the process's running-object table.
//
// A server library is loaded with LoadLibrary on the default value of its
// InprocServer32 key and asked through its export DllGetClassObject; it
// stays loaded until CoFreeUnusedLibraries finds its DllCanUnloadNow
// answering S_OK.  There is no out-of-process activation: a class with only
// a LocalServer32 key, or a request without CLSCTX_INPROC_SERVER, answers
// REGDB_E_CLASSNOTREG.
#pragma once

#include "ole/object.h"
#include "ole/types.h"
#include "win/unknown.h"

#define CLSCTX_INPROC_SERVER 0x1u
#define CLSCTX_INPROC_HANDLER 0x2u
#define CLSCTX_LOCAL_SERVER 0x4u
#define CLSCTX_REMOTE_SERVER 0x10u
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

#define COINIT_APARTMENTTHREADED 0x2u
#define COINIT_MULTITHREADED 0x0u

#define ACTIVEOBJECT_STRONG 0x0u
#define ACTIVEOBJECT_WEAK 0x1u

#define CO_E_ERRORINDLL static_cast<HRESULT>(0x800401F9u)
#define REGDB_E_IIDNOTREG static_cast<HRESULT>(0x80040155u)

#define RPC_E_CHANGED_MODE static_cast<HRESULT>(0x80010106u)

// The threads need no set-up; these count per thread: S_OK for the first
// call, S_FALSE for further ones with the same concurrency model,
// RPC_E_CHANGED_MODE (not counted) for one asking for the other model while
// the thread is initialised, E_INVALIDARG for a reserved pointer.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();

// The class object of an in-process class asked for iid.  E_POINTER;
// REGDB_E_CLASSNOTREG (not registered in process); CO_E_DLLNOTFOUND when the
// library cannot be loaded; CO_E_ERRORINDLL when it has no DllGetClassObject;
// else what DllGetClassObject answers.  server_info must be null.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* server_info, REFIID iid, void** object);
// CoGetClassObject for IClassFactory, then CreateInstance(outer, iid).  With
// an outer object only IID_IUnknown may be asked for (CLASS_E_NOAGGREGATION).
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
// Unloads the server libraries loaded here whose DllCanUnloadNow answers
// S_OK.
void CoFreeUnusedLibraries();

// The default value of HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID in a
// CoTaskMemAlloc block; REGDB_E_CLASSNOTREG without one.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* prog_id);
// The class id of HKEY_CLASSES_ROOT\<prog_id>\CLSID; CO_E_CLASSSTRING for an
// unknown ProgID or one whose CLSID is no class id text.
HRESULT CLSIDFromProgID(LPCOLESTR prog_id, LPCLSID clsid);

// The running-object table of this process.  A strong entry holds a
// reference on the object, a weak one does not (the object must revoke it
// before it goes).  The newest entry for a class answers GetActiveObject.
HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* registration);
// E_INVALIDARG for an unknown registration.
HRESULT RevokeActiveObject(DWORD registration, void* reserved);
// The registered object (with a reference), MK_E_UNAVAILABLE when none.
HRESULT GetActiveObject(REFCLSID clsid, void* reserved, IUnknown** object);
