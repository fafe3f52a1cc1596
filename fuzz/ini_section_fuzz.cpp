// Fuzz target: the engine's INI reader over arbitrary file contents.  The
// first byte picks the key and value buffer sizes, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "modlx40.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int key_size = data[0] & 0x3F;
  int value_size = (data[0] >> 2) & 0x3F;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // The reader sees the file as GetIniBuffer gives it: followed by a zero.
  char* buffer = static_cast<char*>(MODLXNewEx(static_cast<int32_t>(text.size() + 1)));
  if (!buffer) return 0;
  std::memcpy(buffer, text.data(), text.size());
  for (const char* section : {"S", "Layer_Table", "x"}) {
    char* cursor = buffer;
    while (IniSeekForwardToSection(&cursor, section)) {
      char key[64], value[64];
      while (IniGetNextKey(&cursor, key, key_size, value, value_size)) {
        if (key_size > 0 && std::strlen(key) >= static_cast<size_t>(key_size)) __builtin_trap();
        if (value_size > 0 && std::strlen(value) >= static_cast<size_t>(value_size)) __builtin_trap();
      }
    }
  }
  MODLXDisposeEx(buffer);
  return 0;
}
