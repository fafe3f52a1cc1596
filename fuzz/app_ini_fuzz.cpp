// Fuzz target: the host INI file as the application and drawing records
// read it.  The input is written as the whole INI file (after a header of
// the colour palette, so that a bare input lands in that section); an
// application is made over it with a drawing whose tables are loaded from
// it, and both are taken down again (which writes the settings back).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_temp_file.h"
#include "modlx40.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const qvfuzz::TempFile ini("app_ini_fuzz", "host.ini");
  if (!ini.Write("[Color_Palette]\n", data, size)) return 0;
  AppRecord* app = AppNewEx(nullptr, nullptr, ini.path().c_str(), nullptr, "fuzz", 0, nullptr, nullptr);
  if (!app) return 0;
  DrawingRecord* drawing = AppDrawingNewEx(app, 1, nullptr, nullptr);
  uintptr_t it = 0;
  TableRecord* paper = PaperGetHandle(app);
  for (uint16_t id = TableEntryFirst(paper, &it); id; id = TableEntryNext(paper, &it)) {
    double w = 0, h = 0;
    PaperGetSize(app, id, &w, &h);
  }
  TableRecord* systems = AppGetScaleSystems(app);
  for (uint16_t id = TableEntryFirst(systems, &it); id; id = TableEntryNext(systems, &it)) {
    char a[APP_SCALE_SYSTEM_TEXT_SIZE], b[APP_SCALE_SYSTEM_TEXT_SIZE];
    int32_t x = 0, y = 0;
    AppGetScaleSystem(app, id, &x, &y, a, b);
  }
  if (drawing) {
    DrawingSetScaleFromSystem(drawing, 0, nullptr);
    DrawingDispose(&drawing);
  }
  AppDispose(&app);
  return 0;
}
