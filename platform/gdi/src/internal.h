// Internal records of the GDI layer: objects, surfaces, device contexts and
// the handle tables that map the opaque handles onto them.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace qv::gdi::detail {

enum class Kind { Pen, Brush, Bitmap, Region, Font, Palette };

struct Object {
  Kind kind;
  uintptr_t handle = 0;
  std::string name;  // "BLACK_PEN", "pen#12"
  bool stock = false;
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object();
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  int style = PS_SOLID;  // PS_SOLID .. PS_INSIDEFRAME
  int32_t width = 0;     // logical units; 0 and 1 cosmetic
  COLORREF color = 0;
  bool extended = false;   // made by ExtCreatePen
  bool geometric = false;  // width scales with the mapping
  uint32_t cap = PS_ENDCAP_ROUND, join = PS_JOIN_ROUND;
};

struct Surface;
struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  UINT style = BS_SOLID;
  int hatch = 0;
  COLORREF color = 0;
  std::shared_ptr<Surface> pattern;  // BS_PATTERN: a copy of the bitmap
};

// A pixel buffer: 0x00RRGGBB words, row by row (the top byte is ignored:
// most figures leave it as it is, copying one-pixel lines clear it).
// Monochrome bitmaps hold only black and white.
struct Surface {
  int32_t width = 0, height = 0;
  bool mono = false;
  std::vector<uint32_t> px;
  uint32_t* Row(int32_t y) { return px.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
};

struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  Surface surface;
  uintptr_t selected_in = 0;  // the memory DC holding it, 0 when free
};

// A region: disjoint rectangles (left/top inside, right/bottom outside).
struct Region : Object {
  Region() : Object(Kind::Region) {}
  std::vector<RECT> rects;
};

struct RealFont;
struct Font : Object {
  Font() : Object(Kind::Font) {}
  LOGFONTA logfont{};
  // The font realised for logfont (which never changes once made), kept
  // after the first look-up so that each measuring call skips the search.
  mutable const RealFont* realised = nullptr;
  mutable bool realised_known = false;
};
struct Palette : Object {
  Palette() : Object(Kind::Palette) {}
  std::vector<PALETTEENTRY> entries;
};

using Log = std::vector<std::string>;

// What a device reports beyond its defaults.
using CapsOverrides = std::map<int, int>;

// What GDI keeps for each window of platform/win: its client area's pixels,
// its recording log and capability overrides (window.cpp).  The window's
// geometry and update region belong to platform/win.
struct Window {
  HWND handle = nullptr;
  std::shared_ptr<Bitmap> buffer;  // not in the object table
  std::shared_ptr<Log> log;        // set while recording
  CapsOverrides caps;
};

// A point of a path in device units (pixel (x, y) at point (x, y)).
struct DPoint {
  double x, y;
};
struct PathFigure {
  std::vector<DPoint> pts;
  bool closed = false;
};

enum class DcKind { Window, Screen, Memory, Metafile, Printer };

struct MetaRecorder;
struct PrinterJob;

struct DcState {
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Object> font, palette;
  std::shared_ptr<Bitmap> bitmap;  // memory DCs
  int rop2 = R2_COPYPEN;
  int bk_mode = OPAQUE;
  COLORREF bk_color = RGB(255, 255, 255), text_color = 0;
  int poly_fill = ALTERNATE;
  int map_mode = MM_TEXT;
  POINT window_org{0, 0}, viewport_org{0, 0};
  SIZE window_ext{1, 1}, viewport_ext{1, 1};
  POINT position{0, 0};
  bool has_clip = false;
  std::vector<RECT> clip;  // device units
};

struct Dc {
  uintptr_t handle = 0;
  DcKind kind = DcKind::Memory;
  HWND window = nullptr;  // window DCs
  std::shared_ptr<Bitmap> window_buffer;  // window DCs: the window's pixels
  DcState state;
  std::vector<DcState> saved;
  CapsOverrides caps;
  std::shared_ptr<Log> log;
  // The path: open between BeginPath and EndPath (figures are added instead
  // of drawn), done after EndPath until stroked, filled or aborted.
  bool in_path = false, path_done = false;
  std::vector<PathFigure> path;
  std::shared_ptr<MetaRecorder> meta;  // metafile DCs
  std::shared_ptr<PrinterJob> printer; // printer DCs
  // The pixels drawn on: the window's buffer or the selected bitmap.
  Surface* surface();
};

// Handle tables.  Objects, DCs and windows take their handle values from
// one counter (platform/win's), so that a handle of one kind is never taken
// for another.
uintptr_t NewHandleValue();
Object* FindObject(HGDIOBJ h);
std::shared_ptr<Object> SharedObject(HGDIOBJ h);
template <class T>
std::shared_ptr<T> SharedAs(HGDIOBJ h, Kind k) {
  auto o = SharedObject(h);
  if (!o || o->kind != k) return nullptr;
  return std::static_pointer_cast<T>(o);
}
// Registers a new object, gives it a handle and a name ("pen#12").
HGDIOBJ AddObject(std::shared_ptr<Object> o, const char* stem);
std::shared_ptr<Object> Stock(int index);
std::shared_ptr<Bitmap> DefaultBitmap();  // the 1 by 1 monochrome bitmap of new memory DCs
void LogObjectCall(const std::string& line);

Dc* FindDc(HDC h);
// The GDI side of a live window (made on first use), null for others.
Window* FindWindow(HWND h);
// The screen, as the device behind GetDC(0): only its capability overrides.
Window& ScreenWindow();

// Pixels of a COLORREF (palette indexes looked up in the palette, or in the
// default palette without one) and back.
uint32_t ColorToPixel(COLORREF c, const Palette* palette = nullptr);
COLORREF PixelToColor(uint32_t p);
// The pixel a DC draws for a colour: as ColorToPixel with the DC's palette,
// palette-relative colours of palette devices by the nearest palette entry
// (palette_colors.cpp).
uint32_t DcColorToPixel(Dc& dc, COLORREF c);
// Black or white, whichever is nearer, for monochrome surfaces.
uint32_t ToMono(uint32_t pixel);

// Mapping between logical and device units of a DC's state.
int32_t RoundToInt(double v);
POINT ToDevice(const DcState& s, POINT p);
POINT ToLogical(const DcState& s, POINT p);
void DeviceToDouble(const DcState& s, double lx, double ly, double* dx, double* dy);
// The logical-to-device factor along x (for pen widths).
double ScaleX(const DcState& s);

// Region arithmetic on rectangle lists.
std::vector<RECT> Combine(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode);
int Complexity(const std::vector<RECT>& rects);
RECT Bounds(const std::vector<RECT>& rects);
bool Intersect(const RECT& a, const RECT& b, RECT* out);

// The effective clip of a DC in device units: its clip region cut to the
// surface (or screen) bounds.
std::vector<RECT> EffectiveClip(Dc& dc);
int CapsValue(Dc& dc, int index);

// Log formatting.
std::string Fmt(COLORREF c);
std::string Fmt(POINT p);
std::string NameOf(const std::shared_ptr<Object>& o);
void Rec(Dc& dc, const std::string& line);

// Nearest-pixel copy of a source rectangle (source device pixels; a
// negative width or height mirrors) onto a destination rectangle of device
// pixels, with the ternary raster operation, the DC's brush as pattern and
// clip.  `dib` sources are converted to a monochrome destination by
// nearest colour rather than by the background-colour rule of bitmaps.
void BlitSurface(Dc& dest, RECT to, const Surface& src, int32_t sx, int32_t sy, int32_t sw,
                 int32_t sh, DWORD rop, COLORREF src_bk, bool dib);

// DIBs: the pixels of a packed DIB (header, colour table, bits given apart)
// top row first; false for an unsupported or malformed header.
bool DecodeDib(const BITMAPINFOHEADER* header, const void* bits, UINT usage, const Palette* pal,
               Surface* out);
// Bytes of one row and of the whole image of a DIB format (0 when too big).
uint64_t DibRowBytes(int64_t width, int bits);
// A 24-bit packed DIB of a surface (header, bits), for metafile records.
std::vector<uint8_t> PackSurface24(const Surface& s);

// Metafile recording (metafile.cpp).  Each returns true when the DC is a
// metafile DC (the call is recorded and not drawn).
bool MetaRecord(Dc& dc, uint16_t function, std::initializer_list<int32_t> words);
bool MetaRecordWords(Dc& dc, uint16_t function, const std::vector<uint16_t>& params);
bool MetaSelect(Dc& dc, const std::shared_ptr<Object>& o);
bool MetaClip(Dc& dc, const std::vector<RECT>* rects);
void MetaObjectDeleted(Object* o);
void MetaDcGone(Dc& dc);

// Printer pages (printer.cpp).
void PrinterDcGone(Dc& dc);
Surface* PrinterSurface(Dc& dc);
// A printer's device capability, INT32_MIN when it is the default one.
int PrinterCaps(Dc& dc, int index);

}  // namespace qv::gdi::detail
