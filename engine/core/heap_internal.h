// Internal side of the engine heap and the module state.
#pragma once

#include <cstdint>
#include <string>

#include "modlx/heap.h"
#include "win/types.h"

namespace qv::engine {

// The largest block the heap hands out; larger requests are refused as a
// 32-bit heap would refuse them.
constexpr int32_t kMaxBlockSize = 0x40000000;

namespace heap {
// Makes the n-th allocation from now fail (1 = the next one); 0 turns it off.
// Counts MODLXNewEx, MODLXRenewEx, MODLXmallocEx and the string buffers.
void FailAllocation(int64_t n);
// Blocks made and not yet freed.
int64_t LiveBlocks();
// Allocations made since the process started.
int64_t AllocationCount();
// The size a block was made with (0 for null).
int32_t BlockSize(const void* block);
// Makes up to `count` blocks of `size` bytes into `out` as as many
// MODLXNewEx calls would (zeroed, each one allocation for FailAllocation),
// in one pass for the small sizes; answers how many were made, fewer after
// a failure (result code 1).
int32_t NewBlocks(int32_t size, int32_t count, void** out);
}  // namespace heap

// Engine-allocated copy of a text (null for null); freed with MODLXDisposeEx.
char* StrDupBlock(const char* text);

// The engine library's module handle (its string table and resources).
HMODULE EngineModule();
// The system decimal separator, at most 3 characters ("." by default).
const char* DecimalSeparator();
// Loads an engine string into a std::string (empty when absent).
std::string LoadEngineString(uint32_t id, int max_chars = 511);

// Owner prefix of an application or drawing record: 8 upper-case hex digits
// of a process-unique 32-bit serial (not the address, which does not fit),
// in a 9-byte engine block.  Released when the owner goes away.
char* OwnerPrefixNew(const void* owner);
void OwnerPrefixRelease(const void* owner);

// What RUNASSERT needs of the records it warns about.  The application and
// drawing records install these when they exist; until then RUNASSERT has
// no drawing to mark and shows nothing.
struct AssertHooks {
  // Caption (the current application's name) and owner window.
  std::string (*caption)() = nullptr;
  HWND (*owner)() = nullptr;
  // The drawing's warning flags: corrupt data, corrupt warning shown, brush
  // warning shown; null when the drawing has none.
  int32_t* (*flags)(DrawingRecord* drawing, int which) = nullptr;
};
enum AssertFlag { kCorruptData = 0, kCorruptShown = 1, kBrushShown = 2 };
void SetAssertHooks(const AssertHooks& hooks);
const AssertHooks& GetAssertHooks();

}  // namespace qv::engine
