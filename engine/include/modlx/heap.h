// Engine heap, the global result code and the growing string buffers.
#pragma once

#include "modlx/api.h"

// Result codes.
#define MODLX_RESULT_NONE 0
#define MODLX_RESULT_OUT_OF_MEMORY 1
#define MODLX_RESULT_DEGENERATE 2
#define MODLX_RESULT_NOT_FOUND 3

// A new zero-filled block; null and result code 1 when the heap refuses
// (negative sizes and sizes above 1 GiB are refused).
MODLX_API void* MODLX_CALL MODLXNewEx(int32_t size);
// The block resized (it may move); null and result code 1 when refused, the
// old block then stays valid and unchanged.  A null block makes a new one.
MODLX_API void* MODLX_CALL MODLXRenewEx(void* block, int32_t size);
MODLX_API void MODLX_CALL MODLXDisposeEx(void* block);
// Not zero-filled; null on failure with the result code untouched.
MODLX_API void* MODLX_CALL MODLXmallocEx(int32_t size);
MODLX_API void MODLX_CALL MODLXfreeEx(void* block);

// Returns the current code; a non-zero flag clears it after reading.
MODLX_API int16_t MODLX_CALL MODLXResult(int32_t clear);
// Stores the code (as 16 bits) and returns it.
MODLX_API int16_t MODLX_CALL MODLXSetResult(int32_t code);

// String buffers: a buffer pointer, its capacity in bytes and the engine
// block it currently is (null while it is the caller's own array).
MODLX_API char* MODLX_CALL MODLXStrDup(const char* text, uint32_t minimum, uint32_t* capacity,
                                       char** owned);
MODLX_API char* MODLX_CALL MODLXStrCpy(char* buffer, const char* text, uint32_t minimum,
                                       uint32_t* capacity, char** owned);
MODLX_API char* MODLX_CALL MODLXStrCat(char* buffer, const char* text, uint32_t minimum,
                                       uint32_t* capacity, char** owned);

// Loads a text of the engine's string table; returns its length, 0 when absent.
MODLX_API int32_t MODLX_CALL MODLXLoadString(uint32_t id, char* buffer, int32_t size);
// Re-reads the system's decimal separator and resets the numeric locale.
MODLX_API void MODLX_CALL MODLXWinIniChanged();
// For the tests of components outside the engine: makes the n-th engine
// allocation from now fail (1 = the next one), as out of memory; 0 turns it off.
MODLX_API void MODLX_CALL MODLXTestFailAllocation(int32_t n);
// For the same tests: the number of engine blocks alive now.
MODLX_API int64_t MODLX_CALL MODLXTestLiveBlocks();
// Warns once per drawing when the condition is 0 (kind 1 corrupt data,
// kind 2 over-detailed brush pattern).
MODLX_API void MODLX_CALL RUNASSERT(int32_t condition, int32_t kind, DrawingRecord* drawing);
