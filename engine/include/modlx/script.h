// The script engine binding: the BASIC engine ENABLE32 is loaded by name
// once per process and its entry points are offered again as thin
// wrappers, so that every component uses one loaded copy.
//
// Every wrapper passes its arguments unchanged and returns the script
// engine's result (0 is success), or -1 while its entry point is not bound.
#pragma once

#include <cstdint>

#include "modlx/api.h"

// What the script engine calls back: a general callback and the lookup of
// procedure addresses.
using ENABLECallbackProc = int32_t (*)(void* context, int32_t code, intptr_t argument1, intptr_t argument2);
using ENABLEGetProcAddrProc = void* (*)(void* context, const char* name);

class ENABLE {
 public:
  // 1 at once when all eleven entry points are bound; otherwise loads
  // "ENABLE32.DLL" (the engine's folder first, then the system's search,
  // never the current folder) and binds them: 1 when all were found, else
  // the library is freed, every entry cleared and 0 returned.  A bound
  // library stays loaded for the life of the process.
  __attribute__((visibility("default"))) static int Load();
};

// ENABLE::Load for callers that bind exports by name.
MODLX_API int32_t MODLX_CALL ENABLELoad();

MODLX_API int32_t MODLX_CALL ENABLECreateContext(const char* name, HMODULE module, intptr_t value, void** context);
MODLX_API int32_t MODLX_CALL ENABLERegisterCallback(void* context, ENABLECallbackProc callback);
MODLX_API int32_t MODLX_CALL ENABLERegisterGetProcAddrCallback(void* context, ENABLEGetProcAddrProc callback);
MODLX_API int32_t MODLX_CALL ENABLEAppendText(void* context, const char* text);
MODLX_API int32_t MODLX_CALL ENABLEAddFile(void* context, const char* path);
MODLX_API int32_t MODLX_CALL ENABLECompile(void* context);
MODLX_API int32_t MODLX_CALL ENABLELoadCompiled(void* context, const void* code);
MODLX_API int32_t MODLX_CALL ENABLESetGlobalStringVar(void* context, const char* name, const char* value);
MODLX_API int32_t MODLX_CALL ENABLEExecute(void* context);
MODLX_API int32_t MODLX_CALL ENABLEFreeContext(void* context);
// `arguments` is an automation parameter block (DISPPARAMS), `result` a
// VARIANT that the caller clears; both pass through untouched.
MODLX_API int32_t MODLX_CALL ENABLECallFunction(void* context, const char* name, void* arguments, void* result);
