// Fuzz target: the engine's INI reader over arbitrary file contents.  The
// first byte picks the key and value buffer sizes, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/heap_internal.h"
#include "core/ini_internal.h"
#include "modlx40.h"

namespace {

// The file the table loader reads: the fuzz input written out each time.
const std::string& InputFile() {
  static std::string path = [] {
    char name[] = "/tmp/ini_section_fuzz.XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  return path;
}

void LoadIntoTables(const std::string& text) {
  FILE* f = std::fopen(InputFile().c_str(), "wb");
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  int64_t live = qv::engine::heap::LiveBlocks();
  TableRecord* list = TableNew("00000000_Fuzz_", 0, 0x2102);
  TableRecord* fixed = TableNewVar("00000000_FuzzVar_", 1, 4, 4, 8);
  TableLoadSectionFromINI(list, InputFile().c_str(), "S");
  TableLoadSectionFromINI(list, InputFile().c_str(), "S");
  TableLoadSectionFromINI(fixed, InputFile().c_str(), "S");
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
