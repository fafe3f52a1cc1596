// Helpers of the GDI tests: pictures of small pixel buffers as text.
#pragma once

#include <string>
#include <vector>

#include "gdi/headless.h"

namespace gditest {

// One string per row: '.' for white, '#' for black, 'o' for any other colour.
inline std::vector<std::string> Picture(HDC dc) {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px = qv::gdi::CopyPixels(dc, &w, &h);
  std::vector<std::string> rows;
  for (int32_t y = 0; y < h; ++y) {
    std::string r;
    for (int32_t x = 0; x < w; ++x) {
      uint32_t p = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      r += p == 0xFFFFFF ? '.' : p == 0 ? '#' : 'o';
    }
    rows.push_back(r);
  }
  return rows;
}

// A white colour memory DC of the given size with its own bitmap; the
// bitmap goes with the DC.
class MemoryDc {
 public:
  MemoryDc(int w, int h) {
    screen_ = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen_);
    bitmap_ = CreateCompatibleBitmap(screen_, w, h);
    old_ = SelectObject(dc_, bitmap_);
    PatBlt(dc_, 0, 0, w, h, WHITENESS);
  }
  ~MemoryDc() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    ReleaseDC(nullptr, screen_);
  }
  HDC dc() const { return dc_; }
  operator HDC() const { return dc_; }

 private:
  HDC screen_, dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

}  // namespace gditest
