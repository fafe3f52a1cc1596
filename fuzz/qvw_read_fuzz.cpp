// Fuzz target: QVWREAD, the native filter's read entry, over arbitrary
// bytes taken as the "Contents" of a drawing twice: as an engine-supplied
// stream, and as the "Contents" stream of a compound file opened by path.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_app.h"
#include "fuzz_temp_file.h"
#include "modlx40.h"
#include "ole/storage.h"
#include "qvw_exports.h"

namespace {

DrawingRecord* NewDrawing(AppRecord* app) {
  DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  if (d) DrawingSetGraphic(d, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  return d;
}

bool WriteCompoundFile(const std::string& path, const uint8_t* data, size_t size) {
  IStorage* storage = nullptr;
  if (FAILED(qv::ole::CreateStorageFile(path.c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, &storage)))
    return false;
  IStream* stream = nullptr;
  bool ok = SUCCEEDED(storage->CreateStream(u"Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream));
  if (ok) {
    ULONG written = 0;
    ok = size == 0 || (SUCCEEDED(stream->Write(data, static_cast<ULONG>(size), &written)) && written == size);
    stream->Release();
  }
  storage->Release();
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AppRecord* app = qvfuzz::FuzzApplication("qvw_read_fuzz_ini");
  if (!app) return 0;
  static const qvfuzz::TempFile file("qvw_read_fuzz", "input.qvw");

  if (DrawingRecord* d = NewDrawing(app)) {
    qv::ole::MemoryStream* stream = qv::ole::MemoryStream::Create(data, size);
    QVWREAD(nullptr, stream, DrawingGetRootGraphic(d), d, app, nullptr, 0);
    stream->Release();
    DrawingDispose(&d);
  }
  if (WriteCompoundFile(file.path(), data, size)) {
    if (DrawingRecord* d = NewDrawing(app)) {
      QVWREAD(file.path().c_str(), nullptr, DrawingGetRootGraphic(d), d, app, nullptr, 1);
      DrawingDispose(&d);
    }
  }
  return 0;
}
