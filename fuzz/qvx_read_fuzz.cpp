// Fuzz target: QVXREAD and QVXCHECK, the native filter's text exchange
// entries, over arbitrary bytes written to a text file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_app.h"
#include "fuzz_temp_file.h"
#include "modlx40.h"
#include "qvw_exports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AppRecord* app = qvfuzz::FuzzApplication("qvx_read_fuzz_ini");
  if (!app) return 0;
  static const qvfuzz::TempFile file("qvx_read_fuzz", "input.qvx");
  FILE* f = std::fopen(file.path().c_str(), "wb");
  if (!f) return 0;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !ok) return 0;
  QVXCHECK(file.path().c_str(), nullptr);
  DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  if (!d) return 0;
  DrawingSetGraphic(d, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  QVXREAD(file.path().c_str(), nullptr, DrawingGetRootGraphic(d), d, app, nullptr, 0);
  DrawingDispose(&d);
  return 0;
}
