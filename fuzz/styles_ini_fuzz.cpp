// Fuzz target: the line-style and brush-style sections of a host INI file.
// The input is written as an INI file and both sections are loaded into
// fresh tables, which are then freed again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_temp_file.h"
#include "modlx40.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const qvfuzz::TempFile ini("styles_ini_fuzz", "styles.ini");
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!ini.Write("[LineStyle_Table]\n" + text + "\n[BrushStyle_Table]\n", data, size)) return 0;
  const char* path = ini.path().c_str();

  TableRecord* lines = TableNew("FUZZ_LineStyles_", 32, 0x2102);
  TableRecord* brushes = TableNew("FUZZ_BrushStyles_", 32, 0x2102);
  LineStyleTableLoadSectionFromINI(lines, path, "LineStyle_Table");
  BrushStyleTableLoadSectionFromINI(brushes, path, "BrushStyle_Table");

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
