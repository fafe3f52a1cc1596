// ENABLE32, the BASIC script engine: contexts that take BASIC source files
// and texts, compile them into one program, run it, step it line by line,
// call its procedures by name, and save and load the compiled program.
//
// Every entry takes the context first (but enaCreateContext) and answers 0
// for success.  A null, freed or running context is refused (non-zero).
// The dialect, the lines and messages and the limits are described in
// docs/basic-script-engine.md.
#pragma once

#include <cstdint>

#include "ole/types.h"

#if defined(ENABLE_BUILDING)
#define ENA_API extern "C" __attribute__((visibility("default")))
#else
#define ENA_API extern "C"
#endif

// Message callback: kind 1 Print, 2 MsgBox, 3 compile error, 4 run-time
// error, 5 unreadable file; line the reported line (0 when none); text a
// NUL-terminated byte text (intptr_t).  The answer is not used.
using EnaMessageProc = int32_t (*)(void* context, int32_t kind, intptr_t line, intptr_t text);
// Procedure-address callback: kept, never called.
using EnaGetProcAddrProc = void* (*)(void* context, const char* name);

ENA_API int32_t enaCreateContext(const char* name, void* module, intptr_t owner_window, void** context);
ENA_API int32_t enaRegisterCallback(void* context, EnaMessageProc callback);
ENA_API int32_t enaRegisterGetProcAddrCallback(void* context, EnaGetProcAddrProc callback);
ENA_API int32_t enaAddFile(void* context, const char* path);
ENA_API int32_t enaAppendText(void* context, const char* text);
ENA_API int32_t enaCompile(void* context);
ENA_API int32_t enaExecute(void* context);
ENA_API int32_t enaFreeContext(void* context);
ENA_API int32_t enaDebugStep(void* context, int32_t* position, int32_t* line);
ENA_API int32_t enaDebugStepInto(void* context, int32_t* position, int32_t* line);
ENA_API int32_t enaDebugGo(void* context);
ENA_API int32_t enaGetVarValueString(void* context, const char* name, char* buffer, int32_t size);
ENA_API int32_t enaSetGlobalStringVar(void* context, const char* name, const char* value);
ENA_API int32_t enaSaveCompiledCode(void* context, const char* path);
ENA_API int32_t enaLoadCompiledCode(void* context, const char* path);
// `arguments` an automation parameter block (last argument first),
// `result` a VARIANT the caller clears: VT_EMPTY for a Sub, else VT_I2,
// VT_I4, VT_R8, VT_BOOL or VT_BSTR (ANSI bytes).
ENA_API int32_t enaCallFunction(void* context, const char* name, DISPPARAMS* arguments, VARIANT* result);

// The limits of a context.  A field of 0 keeps the default.
struct EnaLimits {
  int32_t statements;      // statements per run or step command (100 000 000)
  int32_t call_depth;      // frames of BASIC procedures (1 000)
  int32_t nesting;         // nested blocks and parentheses (100)
  int32_t string_bytes;    // the longest string (16 MiB)
  int32_t array_elements;  // the largest array (4 194 304 elements)
  int32_t source_bytes;    // all sources of a context together (8 MiB)
  int32_t memory_bytes;    // strings and arrays of a context together (256 MiB)
  int32_t no_declare_calls;  // non-zero: calling a Declare'd routine is a run-time error
};
// Statements per run or step command and the call depth, for the context,
// or (null) for contexts created later.
ENA_API int32_t enaSetLimits(void* context, int32_t statements, int32_t call_depth);
ENA_API int32_t enaSetLimitsEx(void* context, const EnaLimits* limits);
