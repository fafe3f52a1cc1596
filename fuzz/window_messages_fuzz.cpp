// Fuzz target: the shared table of registered window messages over
// arbitrary file contents.  The first byte picks the name looked up (one
// in the table, one maybe in it, one surely not); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../platform/win/src/wnd_internal.h"
#include "fuzz_temp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const qvfuzz::TempFile table("window_messages_fuzz", "messages");
  const std::string dir = table.path().substr(0, table.path().rfind('/'));
  if (!table.Write({}, data + 1, size - 1)) return 0;
  static const char* const kNames[] = {"QVTPLCmd", "vorn_norv", "WindowMessagesFuzz.NotThere"};
  const std::string name = kNames[data[0] % 3];
  const UINT id = qv::win::detail::SharedMessageId(dir, name);
  if (id != 0 && (id < 0xC000 || id > 0xFFFF)) __builtin_trap();
  // Found or added: the same id the second time.
  if (id != 0 && qv::win::detail::SharedMessageId(dir, name) != id) __builtin_trap();
  return 0;
}
