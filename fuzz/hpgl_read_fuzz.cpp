// Fuzz target: the plot file filter's check and import over arbitrary bytes,
// EHPGLREAD into a fresh drawing each time, with progress callbacks set.
// Seeds in fuzz/seeds/hpgl_read: real plot files of other programs and the
// shapes of the tests' plot texts; hpgl_read.dict holds the mnemonics.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_app.h"
#include "fuzz_temp_file.h"
#include "hpgl_exports.h"
#include "modlx/kinds.h"
#include "modlx40.h"

namespace {

void Begin(int32_t, const char*) {}
int16_t Step(int32_t, const char*) { return 1; }
void End() {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AppRecord* app = qvfuzz::FuzzApplication("hpgl_read_fuzz_ini");
  if (!app) return 0;
  static const HostCallbacks callbacks{&Begin, &Step, &End, nullptr, nullptr};
  AppSetHostCallbacks(app, &callbacks);
  static const qvfuzz::TempFile file("hpgl_read_fuzz", "input.plt");
  std::FILE* f = std::fopen(file.path().c_str(), "wb");
  if (!f) return 0;
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  std::fclose(f);
  if (!written) return 0;
  EHPGLCHECK(file.path().c_str(), nullptr);
  DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  if (!d) return 0;
  DrawingSetGraphic(d, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  EHPGLREAD(file.path().c_str(), nullptr, DrawingGetRootGraphic(d), d, app, 0, 0);
  DrawingDispose(&d);
  return 0;
}
