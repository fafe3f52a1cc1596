// The GDI side of platform/win's windows: each window's client-area pixel
// buffer, recording log and capability overrides, attached through the
// window surface on creation, resizing and destruction; paint DCs, the
// background fill and scrolling for painting; GetUpdateRgn; the headless
// window shorthands; cursors from bitmaps (CreateIconIndirect).
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "gdi/headless.h"
#include "internal.h"
#include "win/message.h"
#include "win/metrics.h"
#include "win/system.h"
#include "gdi/icon.h"
#include "win/ui.h"

namespace qv::gdi::detail {

namespace {

// The map owns the Windows, keyed by handle value. Holding them through unique_ptr keeps their
// addresses fixed when the map grows, so pointers from FindWindow stay good until Destroyed erases
// the entry.
std::unordered_map<uintptr_t, std::unique_ptr<Window>>& Windows() {
  static auto* m = new std::unordered_map<uintptr_t, std::unique_ptr<Window>>;
  return *m;
}

// WindowRecordedCalls returns a reference, so the empty answer needs an object that outlives the
// call.
const std::vector<std::string> kNoLog;

// Sizes the buffer (white); too large a client area gets no pixels.
void Shape(Surface& s, int32_t width, int32_t height) {
  // The area is multiplied in 64 bits so that it can't overflow before the comparison. A rejected
  // size becomes 0 by 0, which other code here must expect.
  if (width <= 0 || height <= 0 || width > qv::gdi::kMaxBitmapSide || height > qv::gdi::kMaxBitmapSide ||
      int64_t{width} * height > qv::gdi::kMaxBitmapPixels)
    width = height = 0;
  s.width = width;
  s.height = height;
  s.px.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFF);
}

Window* Make(HWND h, int32_t width, int32_t height) {
  auto w = std::make_unique<Window>();
  w->handle = h;
  w->buffer = std::make_shared<Bitmap>();
  w->buffer->name = "window";
  Shape(w->buffer->surface, width, height);
  Window* raw = w.get();
  // An entry already under this handle value is replaced and its Window destroyed.
  Windows()[reinterpret_cast<uintptr_t>(h)] = std::move(w);
  return raw;
}

class GdiSurface : public qv::win::WindowSurface {
 public:
  void Created(HWND window, int32_t width, int32_t height) override { Make(window, width, height); }
  void Resized(HWND window, int32_t width, int32_t height) override {
    // In place, so that DCs already out on the window see the new size.
    if (Window* w = FindWindow(window)) Shape(w->buffer->surface, width, height);
  }
  void Destroyed(HWND window) override {
    // DCs still out on the window keep its buffer until released.
    Windows().erase(reinterpret_cast<uintptr_t>(window));
  }
  HDC GetPaintDC(HWND window, const std::vector<RECT>* clip) override {
    HDC hdc = GetDC(window);
    Dc* dc = FindDc(hdc);
    // A null clip adds no clipping, while an empty list still sets has_clip, with no rectangles in
    // it. Combining with an empty set under RGN_OR merges the list into one region.
    if (dc && clip) {
      dc->state.clip = Combine(*clip, {}, RGN_OR);
      dc->state.has_clip = true;
    }
    return hdc;
  }
  void ReleasePaintDC(HWND window, HDC dc) override { ReleaseDC(window, dc); }
  void Fill(HDC dc, const RECT& rect, HBRUSH brush) override {
    const uintptr_t v = reinterpret_cast<uintptr_t>(brush);
    // COLOR_* + 1 names a system colour.
    HBRUSH own = v >= 1 && v <= COLOR_MAX + 1 ? CreateSolidBrush(GetSysColor(static_cast<int>(v - 1))) : nullptr;
    // own is set only for values from 1 to COLOR_MAX + 1; it is deleted below after the old brush
    // is back, so it isn't deleted while selected.
    HGDIOBJ old = SelectObject(dc, own ? own : brush);
    PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATCOPY);
    if (old) SelectObject(dc, old);
    if (own) DeleteObject(own);
  }
  void Scroll(HWND window, int dx, int dy, const RECT& area) override {
    Window* w = FindWindow(window);
    if (!w) return;
    Surface& s = w->buffer->surface;
    // Clamped to the buffer, which may be smaller than the area or empty; the loops index pixels
    // without further checks against its size.
    RECT a{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, s.width),
           std::min(area.bottom, s.height)};
    if (a.left >= a.right || a.top >= a.bottom) return;
    // Source and destination overlap, so pixels are read from a copy. With dy = -10 row 0 takes
    // row 10; rows whose source lies outside the area keep their old pixels.
    const std::vector<uint32_t> before = s.px;
    for (int32_t y = a.top; y < a.bottom; ++y) {
      const int32_t sy = y - dy;
      if (sy < a.top || sy >= a.bottom) continue;
      for (int32_t x = a.left; x < a.right; ++x) {
        const int32_t sx = x - dx;
        if (sx < a.left || sx >= a.right) continue;
        s.Row(y)[x] = before[static_cast<size_t>(sy) * static_cast<size_t>(s.width) + static_cast<size_t>(sx)];
      }
    }
  }
  void Note(HWND window, const std::string& line) override {
    Window* w = FindWindow(window);
    if (w && w->log) w->log->push_back(line);
  }
  bool Records(HWND window) override {
    Window* w = FindWindow(window);
    return w && w->log;
  }
};

[[maybe_unused]] const bool g_installed = [] {
  static auto* surface = new GdiSurface;
  // Registers the surface as the library loads. Windows created earlier had no Created call here,
  // which is why FindWindow can make an entry late.
  qv::win::SetWindowSurface(surface);
  return true;
}();

}  // namespace

Window* FindWindow(HWND h) {
  auto& m = Windows();
  auto it = m.find(reinterpret_cast<uintptr_t>(h));
  if (it != m.end()) return it->second.get();
  // A window made before this library was loaded gets its buffer now.
  if (!IsWindow(h)) return nullptr;
  // The client rectangle starts at (0,0), so right and bottom are its width and height. On this
  // path a mere lookup adds an entry to the map.
  RECT rc{};
  GetClientRect(h, &rc);
  return Make(h, rc.right, rc.bottom);
}

Window& ScreenWindow() {
  // Kept outside the map, this holds the device capabilities set with a null window.
  static auto* w = new Window;
  return *w;
}

}  // namespace qv::gdi::detail

using namespace qv::gdi::detail;

int GetUpdateRgn(HWND window, HRGN region, BOOL erase) {
  auto r = SharedAs<Region>(region, Kind::Region);
  if (!IsWindow(window) || !r) return RGN_ERROR;
  // Called for its erase alone; the region is read afterwards, so it reflects whatever the erase
  // left to update.
  if (erase) GetUpdateRect(window, nullptr, TRUE);
  // The region's former rectangles are replaced, not added to.
  r->rects = Combine(qv::win::UpdateRegion(window), {}, RGN_OR);
  return Complexity(r->rects);
}

HICON CreateIconIndirect(const ICONINFO* info) {
  // Monochrome cursors: the mask bitmap holds the AND mask on top of the
  // XOR mask (twice the height) when there is no colour bitmap.
  if (!info || !info->hbmMask) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto mask = SharedAs<Bitmap>(info->hbmMask, Kind::Bitmap);
  auto colour = info->hbmColor ? SharedAs<Bitmap>(info->hbmColor, Kind::Bitmap) : nullptr;
  if (!mask || (info->hbmColor && !colour)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const Surface& m = mask->surface;
  // Without a colour bitmap a 32 by 64 mask gives a 32 by 32 image.
  const int32_t width = m.width, height = colour ? m.height : m.height / 2;
  if (width < 1 || width > 256 || height < 1 || height > 256 ||
      (colour && (colour->surface.width != width || colour->surface.height != height))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  qv::win::CursorImage image;
  image.width = width;
  image.height = height;
  // An icon's hot spot is its centre. A cursor's is capped at 255 while still unsigned, so a huge
  // value can't turn negative.
  image.hot_x = info->fIcon ? width / 2 : static_cast<int32_t>(std::min<DWORD>(info->xHotspot, 255));
  image.hot_y = info->fIcon ? height / 2 : static_cast<int32_t>(std::min<DWORD>(info->yHotspot, 255));
  // The same 16-bit row padding and high-bit-first order that DrawIcon reads.
  const int32_t row = (width + 15) / 16 * 2;
  image.and_mask.assign(static_cast<size_t>(row) * static_cast<size_t>(height), 0);
  image.xor_mask.assign(image.and_mask.size(), 0);
  // A set bit: white in a monochrome mask, a lit pixel in a colour image.
  auto lit = [](uint32_t px) { return (px & 0xFFFFFF) != 0; };
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const size_t byte = static_cast<size_t>(y) * static_cast<size_t>(row) + static_cast<size_t>(x / 8);
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      if (lit(m.px[at])) image.and_mask[byte] |= bit;
      // The XOR bits come from the colour bitmap or from the mask's lower half: with height 32,
      // row 0 reads mask row 32.
      const uint32_t x_px = colour ? colour->surface.px[at]
                                   : m.px[static_cast<size_t>(y + height) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      if (lit(x_px)) image.xor_mask[byte] |= bit;
    }
  }
  return reinterpret_cast<HICON>(qv::win::NewCursor(std::move(image)));
}

namespace qv::gdi {

namespace {

const char* HeadlessClass() {
  static const char* name = [] {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "QvHeadlessWindow";
    qv::win::RegisterSystemClass(wc);
    return "QvHeadlessWindow";
  }();
  return name;
}

bool Fits(int32_t width, int32_t height) {
  // The limits must match those in Shape, or a window could be made whose buffer holds no pixels.
  return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
         int64_t{width} * height <= kMaxBitmapPixels;
}

}  // namespace

HWND NewWindow(int32_t width, int32_t height) {
  if (!Fits(width, height)) return nullptr;
  HWND h = CreateWindowEx(WS_EX_NOACTIVATE, HeadlessClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                          nullptr, nullptr, nullptr, nullptr);
  // Its buffer is already white: nothing to paint yet.
  if (h) ValidateRect(h, nullptr);
  return h;
}

BOOL DisposeWindow(HWND window) { return DestroyWindow(window); }

BOOL IsHeadlessWindow(HWND window) { return IsWindow(window); }

BOOL ResizeWindow(HWND window, int32_t width, int32_t height) {
  if (!IsWindow(window) || !Fits(width, height)) return FALSE;
  RECT wr, cr;
  GetWindowRect(window, &wr);
  GetClientRect(window, &cr);
  // The frame stays as it is around the new client area.
  const int fx = (wr.right - wr.left) - cr.right, fy = (wr.bottom - wr.top) - cr.bottom;
  if (!SetWindowPos(window, nullptr, 0, 0, width + fx, height + fy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
    return FALSE;
  // Cleared and to be painted even when the size stayed the same.
  if (Window* w = FindWindow(window)) Shape(w->buffer->surface, width, height);
  InvalidateRect(window, nullptr, TRUE);
  return TRUE;
}

BOOL WindowClientRect(HWND window, RECT* out) { return out ? GetClientRect(window, out) : FALSE; }

BOOL WindowUpdateErase(HWND window) { return qv::win::UpdateErase(window); }

BOOL SetWindowRecording(HWND window, BOOL on) {
  Window* w = FindWindow(window);
  if (!w) return FALSE;
  // Turning recording on twice keeps the lines so far; turning it off drops them.
  if (on && !w->log) w->log = std::make_shared<Log>();
  if (!on) w->log.reset();
  return TRUE;
}

const std::vector<std::string>& WindowRecordedCalls(HWND window) {
  Window* w = FindWindow(window);
  // Refers to the live log, so later calls show up in it; copy it before stopping the recording or
  // destroying the window.
  return w && w->log ? *w->log : kNoLog;
}

void ClearWindowRecordedCalls(HWND window) {
  Window* w = FindWindow(window);
  if (w && w->log) w->log->clear();
}

BOOL SetWindowDeviceCaps(HWND window, int index, int value) {
  if (index < 0) return FALSE;
  if (!window) {
    ScreenWindow().caps[index] = value;
    return TRUE;
  }
  Window* w = FindWindow(window);
  if (!w) return FALSE;
  w->caps[index] = value;
  return TRUE;
}

void ClearScreenDeviceCaps() { ScreenWindow().caps.clear(); }

std::vector<uint32_t> CopyWindowPixels(HWND window, int32_t* width, int32_t* height) {
  Window* w = FindWindow(window);
  const Surface* s = w ? &w->buffer->surface : nullptr;
  // An unknown window gives 0 by 0 and an empty vector; both size outputs are optional.
  if (width) *width = s ? s->width : 0;
  if (height) *height = s ? s->height : 0;
  std::vector<uint32_t> out;
  if (s) {
    out = s->px;
    // Clears the high byte in the copy only; the window's buffer is unchanged.
    for (auto& p : out) p &= 0xFFFFFF;
  }
  return out;
}

}  // namespace qv::gdi
