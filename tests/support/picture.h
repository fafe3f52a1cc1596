// Test support: a viewport on a headless window, and pictures checked
// against reference PNGs.  A reference lies
// in the test folder's reference/ directory; with QV_WRITE_REFERENCES set in
// the environment a missing or differing reference is written instead (and
// must then be looked at before it is committed).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gdi/headless.h"
#include "modlx40.h"

namespace qvtest {

// A viewport over the world window (x1, y1) to (x2, y2), (0, 0) to (40, 30)
// unless given, on a headless window of w by h pixels.
struct View {
  HWND window = nullptr;
  Viewport* view = nullptr;
  View(DrawingRecord* d, int32_t w, int32_t h, double x1 = 0, double y1 = 0, double x2 = 40, double y2 = 30) {
    window = qv::gdi::NewWindow(w, h);
    view = ViewportNewEx();
    RECT r{0, 0, w, h};
    ViewportSetRect(view, &r);
    ViewportSetExtentsEx(view, x1, y1, 0, x2, y2, 0, 0);
    ViewportSetGDIStuff(view, window, nullptr, MM_TEXT, 0);
    ViewportSetDrawing(view, d);
    ViewportSetMultiView(view, 0);
  }
  ~View() {
    ViewportDispose(&view);
    qv::gdi::DisposeWindow(window);
  }
  View(const View&) = delete;
  View& operator=(const View&) = delete;
};

// Pixels that differ by more than the tolerance in some colour channel.
inline size_t DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance = 8) {
  size_t n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    for (int shift : {0, 8, 16}) {
      const int ca = (a[i] >> shift) & 0xFF, cb = (b[i] >> shift) & 0xFF;
      if (std::abs(ca - cb) > tolerance) {
        ++n;
        break;
      }
    }
  return n;
}

// Compares a picture with the PNG at `path`: same size, and at most one pixel
// in `per` differing by more than 8 levels.  `write` saves the picture to a
// path (used only with QV_WRITE_REFERENCES).
template <typename Write>
void ExpectPicture(const std::vector<uint32_t>& got, int32_t w, int32_t h, const std::string& path, Write write,
                   size_t per = 500) {
  int32_t rw = 0, rh = 0;
  const std::vector<uint32_t> want = qv::gdi::ReadPng(path, &rw, &rh);
  const bool same_size = !want.empty() && rw == w && rh == h;
  const size_t allowed = static_cast<size_t>(w) * static_cast<size_t>(h) / per;
  if ((!same_size || DifferingPixels(got, want) > allowed) && std::getenv("QV_WRITE_REFERENCES")) {
    EXPECT_TRUE(write(path)) << path;
    return;
  }
  ASSERT_TRUE(same_size) << path;
  EXPECT_LE(DifferingPixels(got, want), allowed) << path;
}

// The reference named `name` (with its extension) of the test folder.
inline std::string ReferencePicture(const std::string& name) {
  return std::string(QV_TEST_SOURCE_DIR) + "/reference/" + name;
}

// A headless window's pixels against a reference picture.
inline void ExpectWindowPicture(HWND window, const std::string& path, size_t per = 500) {
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> got = qv::gdi::CopyWindowPixels(window, &w, &h);
  ExpectPicture(got, w, h, path, [window](const std::string& p) { return qv::gdi::SaveWindowPng(window, p) != 0; },
                per);
}

}  // namespace qvtest
