// Fuzz target: the 2.x import filter's check and read over arbitrary bytes,
// into a fresh drawing each time: the check and the read by path (a
// temporary file), and the same bytes read from memory.  Seeds in
// fuzz/seeds/qvw20_read: files written by the tests' builder.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_app.h"
#include "fuzz_temp_file.h"
#include "modlx40.h"
#include "qvwold_exports.h"
#include "win/ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AppRecord* app = qvfuzz::FuzzApplication("qvw20_read_fuzz_ini");
  if (!app) return 0;
  static const qvfuzz::TempFile file("qvw20_read_fuzz", "input.qvw");
  std::FILE* f = std::fopen(file.path().c_str(), "wb");
  if (!f) return 0;
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  std::fclose(f);
  if (!written) return 0;
  QVW20CHECK(file.path().c_str(), nullptr);
  qv::win::ClearRecorded();
  for (int pass = 0; pass < 2; ++pass) {
    DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
    if (!d) return 0;
    DrawingSetGraphic(d, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    if (pass == 0)
      QVW20READ(file.path().c_str(), nullptr, DrawingGetRootGraphic(d), d, app, 0, 0);
    else
      qvwold::ReadOldDrawing(data, size, DrawingGetRootGraphic(d), d, app);
    DrawingDispose(&d);
  }
  return 0;
}
