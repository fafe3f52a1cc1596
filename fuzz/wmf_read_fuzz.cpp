// Fuzz target: the metafile filter's check and import over arbitrary bytes,
// into a fresh drawing each time; the first byte chooses LoadPalette (bit 0)
// and InsertToExtents (bits 1 to 3, values past 3 included).  The
// application has a palette (fresh for each input) and an OLE handler that
// takes bitmaps.  Seeds in fuzz/seeds/wmf_read: metafiles recorded by our
// device layer, real files of other programs and the bad input fixtures'
// shapes.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_app.h"
#include "gdi/gdi.h"
#include "modlx/app_palette.h"
#include "modlx/kinds.h"
#include "fuzz_temp_file.h"
#include "modlx40.h"
#include "wmf_exports.h"
#include "wmf_reader.h"

namespace {

int32_t TakeBitmaps(OleHandler*, int32_t code, void*) {
  return code == OLE_REQUEST_BITMAP || code == OLE_REQUEST_COPY ? 1 : 0;
}
OleHandler handler{&TakeBitmaps};

HPALETTE FreshPalette() {
  struct {
    LOGPALETTE head;
    PALETTEENTRY more[3];
  } lp{{0x300, 4, {{0, 0, 0, PC_RESERVED}}}, {{255, 0, 0, PC_RESERVED}, {0, 255, 0, 0}, {0, 0, 255, PC_RESERVED}}};
  return CreatePalette(&lp.head);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AppRecord* app = qvfuzz::FuzzApplication("wmf_read_fuzz_ini");
  if (!app) return 0;
  AppSetOleHandler(app, &handler);
  HPALETTE palette = FreshPalette();
  AppSetPalette(app, palette);
  static const qvfuzz::TempFile file("wmf_read_fuzz", "input.wmf");
  std::FILE* f = std::fopen(file.path().c_str(), "wb");
  if (!f) {
    DeleteObject(palette);
    return 0;
  }
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  std::fclose(f);
  if (!written) {
    DeleteObject(palette);
    return 0;
  }
  WMFCHECK(file.path().c_str(), nullptr);
  DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  if (!d) {
    DeleteObject(palette);
    return 0;
  }
  DrawingSetGraphic(d, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  wmf::ImportSettings settings;
  if (size > 0) {
    settings.load_palette = data[0] & 1;
    settings.insert_to_extents = static_cast<int16_t>((data[0] >> 1) & 7);
    settings.left = 10, settings.top = -20, settings.width = 300, settings.height = 200;
  }
  wmf::ReadMetafileWith(data, size, file.path().c_str(), DrawingGetRootGraphic(d), d, app, settings);
  DrawingDispose(&d);
  // A palette the file made the application's goes with the input.
  if (HPALETTE now = AppGetPalette(app); now && now != palette) DeleteObject(now);
  AppSetPalette(app, nullptr);
  DeleteObject(palette);
  return 0;
}
