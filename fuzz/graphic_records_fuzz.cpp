// Fuzz target: arbitrary bytes taken as the stream "Contents" of a native
// drawing and read through the file frame with the graphic records and the
// layers plugged in, into a fresh drawing with its root graphic.
#include <cstddef>
#include <cstdint>
#include <string>

#include "archive.h"
#include "fuzz_app.h"
#include "fuzz_temp_file.h"
#include "graphic_records.h"
#include "modlx40.h"
#include "native_file.h"
#include "ole/storage.h"
#include "table_sections.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AppRecord* app = qvfuzz::FuzzApplication("graphic_records_fuzz_ini");
  if (!app) return 0;
  static qvw::NativeSections sections = [] {
    qvw::NativeSections s{};
    s.write_graphics = &qvw::WriteGraphicsSection;
    s.read_graphics = &qvw::ReadGraphicsSection;
    s.write_layers = &qvw::WriteLayersSection;
    s.read_layers = &qvw::ReadLayersSection;
    return s;
  }();
  DrawingRecord* drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
  if (!drawing) return 0;
  DrawingSetGraphic(drawing, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  qv::ole::MemoryStream* stream = qv::ole::MemoryStream::Create(data, size);
  {
    qvw::StreamArchive archive(stream);
    qvw::NativeFileContext context;
    context.archive = &archive;
    context.app = app;
    context.drawing = drawing;
    context.settings = 7;
    context.sections = &sections;
    qvw::ReadNativeFile(context);
  }
  stream->Release();
  DrawingDispose(&drawing);
  return 0;
}
