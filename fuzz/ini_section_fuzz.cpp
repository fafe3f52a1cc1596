// Fuzz target: the engine's INI reader over arbitrary file contents.  The
// first byte picks the key and value buffer sizes, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/heap_internal.h"
#include "core/ini_internal.h"
#include "fuzz_temp_file.h"
#include "modlx40.h"

namespace {

void LoadIntoTables(const std::string& text) {
  // The file the table loader reads: the fuzz input written out each time.
  static const qvfuzz::TempFile input("ini_section_fuzz", "input.ini");
  if (!input.Write({}, text.data(), text.size())) return;
  const char* path = input.path().c_str();
  int64_t live = qv::engine::heap::LiveBlocks();
  TableRecord* list = TableNew("00000000_Fuzz_", 0, 0x2102);
  TableRecord* fixed = TableNewVar("00000000_FuzzVar_", 1, 4, 4, 8);
  TableLoadSectionFromINI(list, path, "S");
  TableLoadSectionFromINI(list, path, "S");
  TableLoadSectionFromINI(fixed, path, "S");
  TableDestroy(list, 2);
  TableDestroy(fixed, 2);
  if (qv::engine::heap::LiveBlocks() != live) __builtin_trap();  // every text freed
}

}  // namespace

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
  LoadIntoTables(text);
  return 0;
}
