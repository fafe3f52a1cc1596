// Fuzz target: arbitrary bytes opened as a compound file, whose stream
// "Contents" is read through the binary archive and the native file's
// frame (header, plain tables, section loop) into a fresh drawing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "archive.h"
#include "fuzz_app.h"
#include "fuzz_temp_file.h"
#include "modlx40.h"
#include "native_file.h"
#include "ole/storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AppRecord* app = qvfuzz::FuzzApplication("native_file_fuzz_ini");
  static const qvfuzz::TempFile file("native_file_fuzz", "drawing.qvw");
  if (!app || !file.Write(std::string(), data, size)) return 0;
  IStorage* storage = nullptr;
  if (FAILED(qv::ole::OpenStorageFile(file.path().c_str(), STGM_READ | STGM_SHARE_EXCLUSIVE, &storage))) return 0;
  IStream* stream = nullptr;
  if (SUCCEEDED(storage->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
    DrawingRecord* drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    if (drawing) {
      qvw::StreamArchive archive(stream);
      qvw::NativeFileContext context;
      context.archive = &archive;
      context.app = app;
      context.drawing = drawing;
      context.settings = 7;
      qvw::ReadNativeFile(context);
      DrawingDispose(&drawing);
    }
    stream->Release();
  }
  storage->Release();
  return 0;
}
