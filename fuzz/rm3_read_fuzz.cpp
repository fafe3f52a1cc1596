// Fuzz target: the plan import filter's check and import over arbitrary
// bytes, RM3READ into a fresh drawing each time with progress callbacks set
// and the level to import in the INI file ("All", "1", "2" or "3" by the
// input's size).  Seeds in fuzz/seeds/rm3_read: the test writer's plans.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_app.h"
#include "fuzz_temp_file.h"
#include "modlx/kinds.h"
#include "modlx40.h"
#include "rm3_exports.h"
#include "win/profile.h"

namespace {

void Begin(int32_t, const char*) {}
int16_t Step(int32_t, const char*) { return 1; }
void End() {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AppRecord* app = qvfuzz::FuzzApplication("rm3_read_fuzz_ini");
  if (!app) return 0;
  static const HostCallbacks callbacks{&Begin, &Step, &End, nullptr, nullptr};
  AppSetHostCallbacks(app, &callbacks);
  char ini[256] = {};
  AppGetINIFileName(app, ini, sizeof ini);
  static const char* const levels[] = {"All", "1", "2", "3"};
  WritePrivateProfileString("RM3_Import", "Level", levels[size % 4], ini);
  static const qvfuzz::TempFile file("rm3_read_fuzz", "input.rm3");
  std::FILE* f = std::fopen(file.path().c_str(), "wb");
  if (!f) return 0;
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  std::fclose(f);
  if (!written) return 0;
  RM3CHECK(file.path().c_str(), nullptr);
  DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  if (!d) return 0;
  DrawingSetGraphic(d, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  RM3READ(file.path().c_str(), nullptr, DrawingGetRootGraphic(d), d, app, 0, 0);
  DrawingDispose(&d);
  return 0;
}
