// Fuzz target: the MDL model file filter's check and import over arbitrary
// bytes.  The first byte picks the options (bits 0-1 the view index, 3
// included so that an index outside the views is tried; bit 2 the model
// space block), written to the application's INI file; the rest is the
// file, read by MDLREAD into a fresh drawing.  Seeds in fuzz/seeds/mdl_read:
// files of the writer and of the tests' builder (older versions, the second
// identification, group kinds 1 and 2), each behind an options byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_app.h"
#include "fuzz_temp_file.h"
#include "mdl_exports.h"
#include "modlx/kinds.h"
#include "modlx40.h"
#include "win/profile.h"

namespace {

void Begin(int32_t, const char*) {}
int16_t Step(int32_t, const char*) { return 1; }
void End() {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AppRecord* app = qvfuzz::FuzzApplication("mdl_read_fuzz_ini");
  if (!app || size < 1) return 0;
  static const HostCallbacks callbacks{&Begin, &Step, &End, nullptr, nullptr};
  AppSetHostCallbacks(app, &callbacks);
  char ini[260] = {};
  AppGetINIFileName(app, ini, sizeof ini - 1);
  const std::string view = std::to_string(data[0] & 3), model_space = (data[0] & 4) ? "1" : "0";
  WritePrivateProfileString("MDL_Import", "AdjustViewpoint", view.c_str(), ini);
  WritePrivateProfileString("MDL_Import", "CreatModSpaceView", model_space.c_str(), ini);
  static const qvfuzz::TempFile file("mdl_read_fuzz", "input.mdl");
  std::FILE* f = std::fopen(file.path().c_str(), "wb");
  if (!f) return 0;
  const bool written = size == 1 || std::fwrite(data + 1, 1, size - 1, f) == size - 1;
  std::fclose(f);
  if (!written) return 0;
  MDLCHECK(file.path().c_str(), nullptr);
  DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  if (!d) return 0;
  DrawingSetGraphic(d, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  MDLREAD(file.path().c_str(), nullptr, DrawingGetRootGraphic(d), d, app, 0, 0);
  DrawingDispose(&d);
  return 0;
}
