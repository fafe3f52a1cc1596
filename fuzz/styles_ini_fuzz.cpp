// Fuzz target: the line-style and brush-style sections of a host INI file.
// The input is written as an INI file and both sections are loaded into
// fresh tables, which are then freed again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "modlx40.h"

namespace {

const std::string& IniPath() {
  static const std::string path = "/tmp/styles_ini_fuzz." + std::to_string(getpid()) + ".ini";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(IniPath().c_str(), "wb");
  if (!f) return 0;
  std::fputs("[LineStyle_Table]\n", f);
  std::fwrite(data, 1, size, f);
  std::fputs("\n[BrushStyle_Table]\n", f);
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  TableRecord* lines = TableNew("FUZZ_LineStyles_", 32, 0x2102);
  TableRecord* brushes = TableNew("FUZZ_BrushStyles_", 32, 0x2102);
  LineStyleTableLoadSectionFromINI(lines, IniPath().c_str(), "LineStyle_Table");
  BrushStyleTableLoadSectionFromINI(brushes, IniPath().c_str(), "BrushStyle_Table");

  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(lines, &it); id; id = TableEntryNext(lines, &it)) {
    double items[8];
    LineStyleGetPattern(lines, static_cast<int16_t>(id), items);
    MODLXDisposeEx(reinterpret_cast<void*>(TableEntryGetData(lines, id)));
  }
  TableDispose(&lines);
  while (TableCount(brushes)) {
    it = 0;
    auto id = static_cast<int16_t>(TableEntryFirst(brushes, &it));
    BrushPatternRecord* line = nullptr;
    for (auto* p = BrushStyleGetFirstPattern(brushes, id, &line); p;
         p = BrushStyleGetNextPattern(brushes, id, &line)) {
    }
    BrushStyleDispose(brushes, id);
  }
  TableDispose(&brushes);
  return 0;
}
