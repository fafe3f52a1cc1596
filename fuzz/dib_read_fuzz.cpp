// Fuzz target: bitmap files read for brush styles.  The input is written as
// a file and read as a packed DIB; a DIB that is read is cut to a brush
// pattern and turned into a device bitmap, and everything is freed again.
// Seeds: fuzz/seeds/dib_read (bitmaps of every supported format).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "modlx40.h"
#include "render/device_output.h"

namespace {

const std::string& BmpPath() {
  static const std::string path = "/tmp/dib_read_fuzz." + std::to_string(getpid()) + ".bmp";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(BmpPath().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  int32_t dib_size = 0;
  void* dib = qv::engine::DibReadFile(BmpPath().c_str(), &dib_size);
  if (dib) {
    int32_t pattern_size = 0;
    void* pattern = qv::engine::BrushPatternFromDib(dib, dib_size, &pattern_size);
    HDC screen = GetDC(nullptr);
    if (HBITMAP bm = qv::engine::DeviceBitmapFromDib(screen, pattern ? pattern : dib,
                                                     pattern ? pattern_size : dib_size))
      DeleteObject(bm);
    ReleaseDC(nullptr, screen);
    MODLXDisposeEx(pattern);
    MODLXDisposeEx(dib);
  }
  std::remove(BmpPath().c_str());
  return 0;
}
