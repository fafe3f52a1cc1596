// Glyphs: the small grip markers tools draw straight onto a viewport's
// window (the selection's handles, reference and rotation points).  An XOR
// glyph is removed by drawing it again; a copy glyph saves the pixels under
// it in a backing bitmap (selected into the host's glyph memory DC) and
// puts them back when hidden.  CHandleGlyph adds the hit test a tool uses
// to find the handle under the pointer.
#pragma once

#include <cstdint>

#include "modlx40.h"
#include "win/types.h"

namespace qv::tools {

// The grip half-size in pixels, fixed when the module loads from the
// screen width: up to 700 pixels 3, up to 1100 pixels 4, wider 5.
int32_t GripHalfSizePixels();
int32_t GripHalfSizeForScreen(int32_t screen_width);
// The half-size in the logical units of the viewport last prepared by a
// glyph's UpdateInViewport; 0 until then.
int32_t GripHalfSizeLogical();
// The logical half-size for a DC's window and viewport extents (the full
// 32-bit values; a zero viewport extent keeps the pixel half-size).
int32_t LogicalHalfSize(int32_t pixels, int32_t window_extent, int32_t viewport_extent);
// Copy glyphs save and restore the pixels beneath them while this is on
// (the default).
void SetGlyphBackingStore(bool on);

enum GlyphShape : int32_t {
  kGlyphPlus = 1,
  kGlyphCross = 2,
  kGlyphFilledSquare = 3,
  kGlyphSquare = 4,
  kGlyphFilledCircle = 5,
  kGlyphCircle = 6,
  kGlyphFilledDiamond = 7,
  kGlyphDiamond = 8,
};

class CGlyph {
 public:
  CGlyph(int32_t shape, COLORREF colour, int32_t xor_mode);
  virtual ~CGlyph();
  CGlyph(const CGlyph&) = delete;
  CGlyph& operator=(const CGlyph&) = delete;

  // Binds the glyph to the active viewport of the current application's
  // active drawing and moves it (z kept); a shown glyph is drawn again at
  // the new place.
  virtual void SetPosition(double x, double y);
  // After the viewport was redrawn: the glyph counts as removed and is
  // drawn again when its position lies inside the viewport.
  virtual void UpdateInViewport(Viewport* viewport);
  virtual void Hide(int32_t update);
  virtual void Draw(HWND window, HDC dc);
  // A new vertex at the position under the matrix (the caller disposes it).
  virtual VertexRecord* GetPosition(const Matrix* matrix);

  void GetLogicalCenter(POINT* out) const;
  RECT GripRect() const;
  int32_t shown() const { return shown_; }
  int32_t shape() const { return shape_; }
  COLORREF colour() const { return colour_; }
  Viewport* viewport() const { return viewport_; }
  int32_t device_x() const { return device_x_; }
  int32_t device_y() const { return device_y_; }
  HWND window() const { return window_; }

 protected:
  // The saved pixels under a copy glyph.
  struct BackingStore {
    HBITMAP bitmap = nullptr;
    HWND window = nullptr;  // whose pixels it holds; null when none
    RECT rect{};
    int32_t width = 0, height = 0;  // fixed by the first save
  };
  bool SavePixels(HWND window, HDC dc, const RECT& rect);
  bool RestorePixels(HWND window, HDC dc, const RECT& rect);

  Viewport* viewport_ = nullptr;
  int32_t logical_x_ = -100, logical_y_ = -100;
  int32_t device_x_ = 0, device_y_ = 0;
  VertexRecord* position_ = nullptr;
  int32_t shape_;
  int32_t xor_;
  int32_t shown_ = 0;
  BackingStore store_;
  COLORREF colour_;
  HWND window_ = nullptr;
};

class CHandleGlyph : public CGlyph {
 public:
  CHandleGlyph(int32_t shape, COLORREF colour, int32_t xor_mode) : CGlyph(shape, colour, xor_mode) {}
  // x, y in window pixels: 1 when the point lies on the grip.
  virtual int32_t HitTest(int32_t x, int32_t y);
  virtual int32_t GetHandleNumber();

  void set_number(int32_t number) { number_ = number; }
  // What the handle stands for, kept by its tool (a vertex, an index).
  intptr_t datum() const { return datum_; }
  void set_datum(intptr_t datum) { datum_ = datum; }

 private:
  int32_t number_ = 0;
  intptr_t datum_ = 0;
};

// A drawing point in the window pixels of the viewport, where handles are
// hit-tested (through ViewportEVtoWV with the work plane).
enum class DevicePointResult { kOk, kOutOfRange, kNoMemory };
DevicePointResult ToDevicePoint(Viewport* viewport, const VertexRecord* point, int32_t* x, int32_t* y);

}  // namespace qv::tools
