// Fuzz target: DXFREAD, the DXF filter's read entry, over arbitrary bytes
// written to a file, with the explain text of a failure (message boxes
// answered by a responder that keeps no record).  The read converts into
// engine graphics, so each input gets a fresh drawing, disposed after it.
// Run with the dictionary fuzz/dxf_read.dict and the seeds of
// fuzz/seeds/dxf_read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "dxf_exports.h"
#include "fuzz_app.h"
#include "fuzz_temp_file.h"
#include "modlx40.h"
#include "win/ui.h"

namespace {

class SilentResponder : public qv::win::Responder {
 public:
  int OnMessageBox(HWND, const std::string&, const std::string&, UINT) override { return IDOK; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AppRecord* app = qvfuzz::FuzzApplication("dxf_read_fuzz_ini");
  if (!app) return 0;
  static SilentResponder responder;
  static qv::win::Responder* installed = qv::win::SetResponder(&responder);
  (void)installed;
  static const qvfuzz::TempFile file("dxf_read_fuzz", "input.dxf");
  std::FILE* f = std::fopen(file.path().c_str(), "wb");
  if (!f) return 0;
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  std::fclose(f);
  if (!written) return 0;
  DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  if (!d) return 0;
  DrawingSetGraphic(d, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  const int32_t result = DXFREAD(file.path().c_str(), nullptr, DrawingGetRootGraphic(d), d, app, 0, 0);
  if (result < 0) {
    char text[64];
    DXFEXPLAIN(result, text, sizeof text);
  }
  DrawingDispose(&d);
  return 0;
}
