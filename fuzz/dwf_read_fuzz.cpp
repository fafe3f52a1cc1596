// Fuzz target: DWFREAD of arbitrary bytes into a fresh drawing each time,
// with progress callbacks and an OLE handler that takes every picture.
// Seeds in fuzz/seeds/dwf_read: files of every form the writer makes and
// the test tree's generated files; dwf_read.dict holds the opcode names.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_app.h"
#include "fuzz_temp_file.h"
#include "modlx/kinds.h"
#include "modlx40.h"
#include "win/memory.h"

struct IStream;
extern "C" int32_t DWFREAD(const char* path, IStream* stream, GraphicRecord* container, DrawingRecord* drawing,
                           AppRecord* app);

namespace {

void Begin(int32_t, const char*) {}
int16_t Step(int32_t, const char*) { return 1; }
void End() {}

struct TakingOle : OleHandler {
  TakingOle() { request = &Request; }
  static int32_t Request(OleHandler*, int32_t code, void* block) {
    if (code == OLE_REQUEST_COPY) return 1;
    if (code != OLE_REQUEST_BITMAP) return 0;
    HGLOBAL m = static_cast<HGLOBAL>(static_cast<OleBitmapRequest*>(block)->picture);
    // Look at the whole picture, as a handler would.
    const auto* p = static_cast<const volatile uint8_t*>(GlobalLock(m));
    uint8_t sum = 0;
    for (size_t i = 0; p && i < GlobalSize(m); ++i) sum = static_cast<uint8_t>(sum + p[i]);
    GlobalUnlock(m);
    return sum != 0x5A ? 1 : 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AppRecord* app = qvfuzz::FuzzApplication("dwf_read_fuzz_ini");
  if (!app) return 0;
  static const HostCallbacks callbacks{&Begin, &Step, &End, nullptr, nullptr};
  static TakingOle ole;
  AppSetHostCallbacks(app, &callbacks);
  AppSetOleHandler(app, &ole);
  static const qvfuzz::TempFile file("dwf_read_fuzz", "input.dwf");
  std::FILE* f = std::fopen(file.path().c_str(), "wb");
  if (!f) return 0;
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  std::fclose(f);
  if (!written) return 0;
  DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  if (!d) return 0;
  DrawingSetGraphic(d, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  const int32_t result = DWFREAD(file.path().c_str(), nullptr, DrawingGetRootGraphic(d), d, app);
  if (result != 1 && result >= 0) __builtin_trap();
  DrawingDispose(&d);
  return 0;
}
