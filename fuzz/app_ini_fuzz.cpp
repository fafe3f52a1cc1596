// Fuzz target: the host INI file as the application and drawing records
// read it.  The input is written as the whole INI file (after a header of
// the colour palette, so that a bare input lands in that section); an
// application is made over it with a drawing whose tables are loaded from
// it, and both are taken down again (which writes the settings back).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "modlx40.h"

namespace {

const std::string& IniPath() {
  static const std::string path = "/tmp/app_ini_fuzz." + std::to_string(getpid()) + ".ini";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(IniPath().c_str(), "wb");
  if (!f) return 0;
  std::fputs("[Color_Palette]\n", f);
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  AppRecord* app = AppNewEx(nullptr, nullptr, IniPath().c_str(), nullptr, "fuzz", 0, nullptr, nullptr);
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
