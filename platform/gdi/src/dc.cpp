// Device contexts: window, screen and memory DCs, recording DCs,
// selection, drawing state, map modes, clipping, device capabilities and
// the saved-state stack.
#include <cmath>
#include <unordered_map>

#include "gdi/headless.h"
#include "internal.h"
#include "win/metrics.h"
#include "win/system.h"

namespace qv::gdi::detail {

namespace {

// Owns every DC by its handle value, so erasing an entry destroys the Dc and leaves any Dc pointer
// to it dangling. The map is allocated once and never freed, so it is still there for code that
// runs during process exit.
std::unordered_map<uintptr_t, std::unique_ptr<Dc>>& Dcs() {
  static auto* m = new std::unordered_map<uintptr_t, std::unique_ptr<Dc>>;
  return *m;
}
DWORD g_batch_limit = 20;
// RecordedCalls hands this out by reference when a DC is unknown or has no log, so it has to
// outlive every call and stay empty.
const std::vector<std::string> kNoLog;

// No bitmap is set here. CreateCompatibleDC puts the default one into a memory DC afterwards, and
// the other kinds draw without one.
DcState DefaultState() {
  DcState s;
  s.pen = std::static_pointer_cast<Pen>(Stock(BLACK_PEN));
  s.brush = std::static_pointer_cast<Brush>(Stock(WHITE_BRUSH));
  s.font = Stock(SYSTEM_FONT);
  s.palette = Stock(DEFAULT_PALETTE);
  return s;
}

Dc* NewDc(DcKind kind) {
  auto dc = std::make_unique<Dc>();
  dc->handle = NewHandleValue();
  dc->kind = kind;
  dc->state = DefaultState();
  // The raw pointer is taken before the move empties `dc`. The Dc stays at its heap address, so
  // the pointer remains good even when the map grows.
  Dc* raw = dc.get();
  Dcs()[raw->handle] = std::move(dc);
  return raw;
}

HDC HandleOf(const Dc* dc) { return reinterpret_cast<HDC>(dc->handle); }

// Saved states count as well, because RestoreDC can bring their bitmap back. A bitmap is free for
// another DC only when no state of this one refers to it.
bool HoldsBitmap(const Dc& dc, const Bitmap* b) {
  if (dc.state.bitmap.get() == b) return true;
  for (const DcState& s : dc.saved)
    if (s.bitmap.get() == b) return true;
  return false;
}

// Puts a bitmap into a memory DC's state, keeping the owners straight.
bool PutBitmap(Dc& dc, DcState& into, const std::shared_ptr<Bitmap>& b) {
  // selected_in names the one DC a bitmap is selected in. A bitmap held by another DC is refused
  // before anything has changed; stock bitmaps are shared by all DCs and carry no mark.
  if (!b->stock && b->selected_in && b->selected_in != dc.handle) return false;
  std::shared_ptr<Bitmap> old = into.bitmap;
  into.bitmap = b;
  if (!b->stock) b->selected_in = dc.handle;
  // The old bitmap loses its mark only if no saved state still has it. Select A, SaveDC, select B:
  // A stays marked for this DC until that saved state is given up.
  if (old && old != b && !old->stock && !HoldsBitmap(dc, old.get())) old->selected_in = 0;
  return true;
}

// Has to run before the DC is erased. A bitmap that outlives the DC would otherwise keep the mark
// of a dead handle, and PutBitmap would refuse it to every other DC.
void ReleaseBitmaps(Dc& dc) {
  auto free_one = [&](const std::shared_ptr<Bitmap>& b) {
    if (b && !b->stock && b->selected_in == dc.handle) b->selected_in = 0;
  };
  free_one(dc.state.bitmap);
  for (DcState& s : dc.saved) free_one(s.bitmap);
}

// The metric map modes: logical units per inch.
int UnitsPerInchTimes10(int mode) {
  // The values are ten times the units per inch, matching the factor 10 that SetFixedExtents puts
  // on the resolution. An inch is 254 units of 0.1 mm, hence 2540. The 0 for other modes must not
  // become an extent, since the mapping divides by it.
  switch (mode) {
    case MM_LOMETRIC: return 2540;    // 0.1 mm
    case MM_HIMETRIC: return 25400;   // 0.01 mm
    case MM_LOENGLISH: return 1000;   // 0.01 inch
    case MM_HIENGLISH: return 10000;  // 0.001 inch
    case MM_TWIPS: return 14400;      // 1/1440 inch
    default: return 0;
  }
}

// Example for MM_LOMETRIC at 96 dpi: window extent 2540, viewport extent 960 by -960, so 254 units
// (one inch) become 254 * 960 / 2540 = 96 pixels. The negative y extent makes logical y grow
// upwards.
void SetFixedExtents(Dc& dc, int mode) {
  DcState& s = dc.state;
  if (mode == MM_TEXT) {
    s.window_ext = {1, 1};
    s.viewport_ext = {1, 1};
    return;
  }
  int units = UnitsPerInchTimes10(mode);
  // Pixels per inch as set for the device, within what a device can have.
  auto dpi = [&](int index) {
    // A metafile DC reports 0 here, which would give a zero viewport extent and a division by zero
    // in ToLogical, so it falls back to the default. The upper limit keeps dpi * 10 well inside an
    // int.
    int v = CapsValue(dc, index);
    return v <= 0 || v > 100000 ? qv::gdi::kDefaultDpi : v;
  };
  int dpix = dpi(LOGPIXELSX), dpiy = dpi(LOGPIXELSY);
  s.window_ext = {units, units};
  s.viewport_ext = {dpix * 10, -dpiy * 10};
}

// MM_ISOTROPIC keeps one unit equally long on both axes: the axis with the
// larger magnitude of device units per logical unit is cut down.
void AdjustIsotropic(DcState& s) {
  // Only the viewport extent is changed, and its signs are kept. Window 100 by 100 with viewport
  // 200 by 100 gives ratios 2 and 1, so the viewport becomes 100 by 100. The minimum of 1 keeps
  // the extent from rounding to zero, by which ToLogical would divide.
  double rx = std::fabs(static_cast<double>(s.viewport_ext.cx) / s.window_ext.cx);
  double ry = std::fabs(static_cast<double>(s.viewport_ext.cy) / s.window_ext.cy);
  if (rx == ry) return;
  if (rx < ry) {
    int32_t v = RoundToInt(rx * std::fabs(static_cast<double>(s.window_ext.cy)));
    if (v < 1) v = 1;
    s.viewport_ext.cy = s.viewport_ext.cy < 0 ? -v : v;
  } else {
    int32_t v = RoundToInt(ry * std::fabs(static_cast<double>(s.window_ext.cx)));
    if (v < 1) v = 1;
    s.viewport_ext.cx = s.viewport_ext.cx < 0 ? -v : v;
  }
}

std::string I(long long v) { return std::to_string(v); }

}  // namespace

// Null means there are no pixels: a screen or metafile DC, or a window or memory DC without a
// buffer or bitmap. EffectiveClip then falls back to the screen's size, and CopyPixels returns
// nothing.
Surface* Dc::surface() {
  if (kind == DcKind::Window) return window_buffer ? &window_buffer->surface : nullptr;
  if (kind == DcKind::Memory) return state.bitmap ? &state.bitmap->surface : nullptr;
  if (kind == DcKind::Printer) return PrinterSurface(*this);
  return nullptr;
}

// A null, unknown or already deleted handle gives null. The pointer is good only until ReleaseDC
// or DeleteDC erases the DC.
Dc* FindDc(HDC h) {
  auto& m = Dcs();
  auto it = m.find(reinterpret_cast<uintptr_t>(h));
  return it == m.end() ? nullptr : it->second.get();
}

// Does nothing for a DC without a log. Callers mostly log before they check their arguments, so
// refused calls show up in the log too.
void Rec(Dc& dc, const std::string& line) {
  if (dc.log) dc.log->push_back(line);
}

int32_t RoundToInt(double v) {
  // Only NaN differs from itself; it becomes 0. Halves round upwards, so 2.5 gives 3 and -2.5
  // gives -2. The limits are tested before the cast because converting an out-of-range double to
  // an integer is undefined.
  if (!(v == v)) return 0;
  double r = std::floor(v + 0.5);
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

// Works in double so that the products cannot overflow an int, and rounds once, after the origin
// is added. The window extents must not be zero; SetExtent and SetFixedExtents see to that.
POINT ToDevice(const DcState& s, POINT p) {
  double x = (static_cast<double>(p.x) - s.window_org.x) * s.viewport_ext.cx / s.window_ext.cx;
  double y = (static_cast<double>(p.y) - s.window_org.y) * s.viewport_ext.cy / s.window_ext.cy;
  return POINT{RoundToInt(x + s.viewport_org.x), RoundToInt(y + s.viewport_org.y)};
}

// The inverse of ToDevice, but rounding can lose a logical unit on the way. With extents 2540 and
// 960, logical 1 is device 0.38, rounded to 0, and comes back as 0.
POINT ToLogical(const DcState& s, POINT p) {
  double x = (static_cast<double>(p.x) - s.viewport_org.x) * s.window_ext.cx / s.viewport_ext.cx;
  double y = (static_cast<double>(p.y) - s.viewport_org.y) * s.window_ext.cy / s.viewport_ext.cy;
  return POINT{RoundToInt(x + s.window_org.x), RoundToInt(y + s.window_org.y)};
}

double ScaleX(const DcState& s) {
  return std::fabs(static_cast<double>(s.viewport_ext.cx) / s.window_ext.cx);
}

// The clip is kept in device units and is cut to the surface only here, on each call, so the
// stored list may reach beyond the pixels. A DC without a surface is bounded by the screen's size.
std::vector<RECT> EffectiveClip(Dc& dc) {
  RECT bounds{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (Surface* s = dc.surface()) bounds = RECT{0, 0, s->width, s->height};
  if (!dc.state.has_clip) return {bounds};
  return Combine(dc.state.clip, {bounds}, RGN_AND);
}

// The first answer wins: a value set on this DC, then the metafile's or printer's own, then the
// display defaults. INT32_MIN from PrinterCaps means it has no answer for that index, and the
// display value is used.
int CapsValue(Dc& dc, int index) {
  auto it = dc.caps.find(index);
  if (it != dc.caps.end()) return it->second;
  if (dc.kind == DcKind::Metafile) {
    switch (index) {
      case TECHNOLOGY: return DT_METAFILE;
      case LOGPIXELSX: case LOGPIXELSY: return 0;
      case RASTERCAPS:
        return RC_BITBLT | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
      default: break;
    }
  }
  if (dc.kind == DcKind::Printer) {
    int v = PrinterCaps(dc, index);
    if (v != INT32_MIN) return v;
  }
  // Replaces a set resolution of zero or less, by which the sizes below would otherwise divide.
  auto dpi = [&](int i) {
    auto o = dc.caps.find(i);
    int v = o == dc.caps.end() ? qv::gdi::kDefaultDpi : o->second;
    return v > 0 ? v : qv::gdi::kDefaultDpi;
  };
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    // The width goes through CapsValue so that a set HORZRES counts. 1024 pixels at 96 dpi make
    // 1024 * 25.4 / 96 = 270.9, reported as 271 millimetres.
    case HORZSIZE: return RoundToInt(CapsValue(dc, HORZRES) * 25.4 / dpi(LOGPIXELSX));
    case VERTSIZE: return RoundToInt(CapsValue(dc, VERTRES) * 25.4 / dpi(LOGPIXELSY));
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES: case NUMPENS: case NUMCOLORS: return -1;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case CLIPCAPS: return 1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
             RC_STRETCHBLT | RC_FLOODFILL | RC_STRETCHDIB;
    case ASPECTX: case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: case LOGPIXELSY: return qv::gdi::kDefaultDpi;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    default: return 0;
  }
}

}  // namespace qv::gdi::detail

using namespace qv::gdi::detail;

// ---- device contexts ----

HDC GetDC(HWND window) {
  if (!window) {
    Dc* dc = NewDc(DcKind::Screen);
    dc->caps = ScreenWindow().caps;
    return HandleOf(dc);
  }
  Window* w = FindWindow(window);
  if (!w) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  Dc* dc = NewDc(DcKind::Window);
  dc->window = window;
  dc->window_buffer = w->buffer;
  // The capabilities are copied, so a later change to the window's set does not reach a DC already
  // handed out. The log is the window's own, so its lines outlast the DC.
  dc->caps = w->caps;
  dc->log = w->log;
  Rec(*dc, "GetDC");
  return HandleOf(dc);
}

int ReleaseDC(HWND window, HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (!dc || dc->kind == DcKind::Memory || dc->window != window) return 0;
  // Logged before the erase, which destroys the Dc. Nothing has to be done for bitmaps, since
  // SelectObject puts them into memory DCs only.
  Rec(*dc, "ReleaseDC");
  Dcs().erase(dc->handle);
  return 1;
}

HDC CreateCompatibleDC(HDC hdc) {
  Dc* src = nullptr;
  if (hdc) {
    src = FindDc(hdc);
    if (!src) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  // The new DC starts from the default state, not the source's; only the capabilities carry over.
  // It gets no log either: the source's log shows its creation, but not the calls made on it.
  // `src` stays valid although NewDc adds to the map.
  Dc* dc = NewDc(DcKind::Memory);
  dc->caps = src ? src->caps : ScreenWindow().caps;
  PutBitmap(*dc, dc->state, DefaultBitmap());
  if (src) Rec(*src, "CreateCompatibleDC");
  return HandleOf(dc);
}

BOOL DeleteDC(HDC hdc) {
  Dc* dc = FindDc(hdc);
  // Window and screen DCs are refused here; they go back through ReleaseDC.
  if (!dc || (dc->kind != DcKind::Memory && dc->kind != DcKind::Metafile && dc->kind != DcKind::Printer))
    return FALSE;
  Rec(*dc, "DeleteDC");
  // The metafile and printer hooks and ReleaseBitmaps all need the live Dc, so they come before
  // the erase.
  MetaDcGone(*dc);
  PrinterDcGone(*dc);
  ReleaseBitmaps(*dc);
  Dcs().erase(dc->handle);
  return TRUE;
}

int SaveDC(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  // The copy shares ownership of the selected objects, so they live at least as long as the saved
  // state. The returned level counts from 1 and is what RestoreDC takes as a positive argument.
  dc->saved.push_back(dc->state);
  Rec(*dc, "SaveDC");
  MetaRecord(*dc, 0x001E, {});
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  Rec(*dc, "RestoreDC " + I(saved));
  MetaRecord(*dc, 0x0127, {saved});
  int level = static_cast<int>(dc->saved.size());
  // A negative number counts back from the newest state. With three saved states, -1 means level 3
  // and -2 level 2, while 1 means the oldest. The chosen state and all newer ones leave the stack.
  int target = saved < 0 ? level + saved + 1 : saved;
  if (saved == 0 || target < 1 || target > level) return FALSE;
  DcState s = dc->saved[static_cast<size_t>(target - 1)];
  std::vector<std::shared_ptr<Bitmap>> dropped;
  for (size_t i = static_cast<size_t>(target - 1); i < dc->saved.size(); ++i)
    dropped.push_back(dc->saved[i].bitmap);
  dc->saved.resize(static_cast<size_t>(target - 1));
  std::shared_ptr<Bitmap> want = s.bitmap;
  // The current bitmap is kept for the moment so that PutBitmap sees it as the old one and can
  // free its mark. If PutBitmap refuses the saved bitmap, the current one simply stays selected.
  s.bitmap = dc->state.bitmap;
  dc->state = s;
  // The saved bitmap comes back unless another DC took it meanwhile; the
  // bitmaps of the states given up are free again.
  if (dc->kind == DcKind::Memory && want) PutBitmap(*dc, dc->state, want);
  // Runs after the stack is cut and the state is back, so HoldsBitmap looks only at what the DC
  // still refers to. `dropped` has kept these bitmaps alive until now.
  for (const auto& b : dropped)
    if (b && !b->stock && b->selected_in == dc->handle && !HoldsBitmap(*dc, b.get())) b->selected_in = 0;
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  Dc* dc = FindDc(hdc);
  if (!dc || index < 0) return 0;
  Rec(*dc, "GetDeviceCaps " + I(index));
  return CapsValue(*dc, index);
}

// ---- selection ----

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  Dc* dc = FindDc(hdc);
  // The shared pointer keeps the object alive during the call. An unknown handle is logged as "?"
  // before the call fails.
  auto o = SharedObject(object);
  if (dc) Rec(*dc, "SelectObject " + (o ? o->name : std::string("?")));
  if (!dc || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  DcState& s = dc->state;
  std::shared_ptr<Object> old;
  if (o->kind == Kind::Pen || o->kind == Kind::Brush || o->kind == Kind::Font) MetaSelect(*dc, o);
  switch (o->kind) {
    case Kind::Pen:
      old = s.pen;
      s.pen = std::static_pointer_cast<Pen>(o);
      break;
    case Kind::Brush:
      old = s.brush;
      s.brush = std::static_pointer_cast<Brush>(o);
      break;
    case Kind::Font:
      old = s.font;
      s.font = o;
      break;
    case Kind::Bitmap:
      // Bitmaps go into memory DCs only. This refusal, like the one for a bitmap selected in
      // another DC, returns null without setting the last error.
      if (dc->kind != DcKind::Memory) return nullptr;
      old = s.bitmap;
      if (!PutBitmap(*dc, s, std::static_pointer_cast<Bitmap>(o))) return nullptr;
      break;
    case Kind::Region: {
      // A region is copied into the clip rather than held, so there is no old object to return;
      // the caller gets the clip's complexity cast to a handle.
      int r = ExtSelectClipRgn(hdc, static_cast<HRGN>(object), RGN_COPY);
      return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(r));
    }
    case Kind::Palette: return nullptr;  // palettes go through SelectPalette
  }
  return old ? reinterpret_cast<HGDIOBJ>(old->handle) : nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  Dc* dc = FindDc(hdc);
  if (!dc) return nullptr;
  std::shared_ptr<Object> o;
  switch (type) {
    case OBJ_PEN: o = dc->state.pen; break;
    case OBJ_BRUSH: o = dc->state.brush; break;
    case OBJ_FONT: o = dc->state.font; break;
    case OBJ_PAL: o = dc->state.palette; break;
    case OBJ_BITMAP: o = dc->state.bitmap; break;
    default: break;
  }
  return o ? reinterpret_cast<HGDIOBJ>(o->handle) : nullptr;
}

// ---- drawing state ----

int SetROP2(HDC hdc, int mode) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  Rec(*dc, "SetROP2 " + I(mode));
  // The log and the metafile receive the mode even when the check below refuses it. The other mode
  // setters here follow the same order.
  MetaRecord(*dc, 0x0104, {mode});
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  int old = dc->state.rop2;
  dc->state.rop2 = mode;
  return old;
}

int GetROP2(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->state.rop2 : 0;
}

int SetBkMode(HDC hdc, int mode) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  Rec(*dc, "SetBkMode " + I(mode));
  MetaRecord(*dc, 0x0102, {mode});
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  int old = dc->state.bk_mode;
  dc->state.bk_mode = mode;
  return old;
}

int GetBkMode(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->state.bk_mode : 0;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  Dc* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  Rec(*dc, "SetBkColor " + Fmt(color));
  // The colour is passed as two 16-bit values, low word first: 0x00123456 goes out as 0x3456 and
  // 0x0012.
  MetaRecord(*dc, 0x0201, {static_cast<int16_t>(color & 0xFFFF), static_cast<int16_t>(color >> 16)});
  COLORREF old = dc->state.bk_color;
  dc->state.bk_color = color;
  return old;
}

COLORREF GetBkColor(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->state.bk_color : CLR_INVALID;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  Dc* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  Rec(*dc, "SetTextColor " + Fmt(color));
  MetaRecord(*dc, 0x0209, {static_cast<int16_t>(color & 0xFFFF), static_cast<int16_t>(color >> 16)});
  COLORREF old = dc->state.text_color;
  dc->state.text_color = color;
  return old;
}

COLORREF GetTextColor(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->state.text_color : CLR_INVALID;
}

// ---- palettes ----

namespace {
// The entries of the palette last realised in the foreground.
std::vector<PALETTEENTRY>& RealisedEntries() {
  static auto* v = new std::vector<PALETTEENTRY>;
  return *v;
}
bool PaletteDevice(Dc& dc) { return (CapsValue(dc, RASTERCAPS) & RC_PALETTE) != 0; }
}  // namespace

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL background) {
  Dc* dc = FindDc(hdc);
  auto p = SharedAs<Palette>(palette, Kind::Palette);
  if (dc) Rec(*dc, "SelectPalette " + NameOf(SharedObject(palette)) + " " + (background ? "1" : "0"));
  if (!dc || !p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::shared_ptr<Object> old = dc->state.palette;
  dc->state.palette = p;
  // `old` is not null, because DefaultState gives every DC a palette and this function replaces it
  // only with a valid one. Selecting does not touch the realised entries; RealizePalette does
  // that.
  return reinterpret_cast<HPALETTE>(old->handle);
}

UINT RealizePalette(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  Rec(*dc, "RealizePalette");
  if (!PaletteDevice(*dc)) return 0;
  const auto& entries = static_cast<Palette*>(dc->state.palette.get())->entries;
  // Realising a stock palette leaves the previous middle entries in place. The return value is the
  // palette's size whether or not anything changed.
  if (!dc->state.palette->stock) RealisedEntries() = entries;
  return static_cast<UINT>(entries.size());
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* out) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  Rec(*dc, "GetSystemPaletteEntries " + I(start) + " " + I(count));
  int size = CapsValue(*dc, SIZEPALETTE);
  // At least 20 entries are needed so that the two fixed groups of ten do not overlap.
  if (!PaletteDevice(*dc) || size < 20 || size > 65536) return 0;
  if (!out) return static_cast<UINT>(size);
  const auto& stat = static_cast<Palette*>(Stock(DEFAULT_PALETTE).get())->entries;
  const auto& mid = RealisedEntries();
  UINT n = 0;
  // The first and last ten entries are fixed and the realised palette fills the middle. With size
  // 256, index 246 reads stat[246 - 256 + 20] = stat[10] and index 255 reads stat[19], so the
  // default palette must have at least 20 entries. Middle slots beyond the realised palette are
  // black.
  for (UINT i = start; i < static_cast<UINT>(size) && n < count; ++i, ++n) {
    if (i < 10) out[n] = stat[i];
    else if (i >= static_cast<UINT>(size) - 10) out[n] = stat[i - static_cast<UINT>(size) + 20];
    else if (i - 10 < mid.size()) out[n] = mid[i - 10];
    else out[n] = PALETTEENTRY{0, 0, 0, 0};
  }
  return n;
}

int SetPolyFillMode(HDC hdc, int mode) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  Rec(*dc, "SetPolyFillMode " + I(mode));
  MetaRecord(*dc, 0x0106, {mode});
  if (mode != ALTERNATE && mode != WINDING) return 0;
  int old = dc->state.poly_fill;
  dc->state.poly_fill = mode;
  return old;
}

int GetPolyFillMode(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->state.poly_fill : 0;
}

// Drawing is never deferred here, so the batch limit is only remembered.
DWORD GdiSetBatchLimit(DWORD limit) {
  DWORD old = g_batch_limit;
  // A limit of 0 goes back to 20. With no DC to log on, the batch calls go through LogObjectCall.
  g_batch_limit = limit ? limit : 20;
  LogObjectCall("GdiSetBatchLimit " + std::to_string(limit));
  return old;
}

DWORD GdiGetBatchLimit() { return g_batch_limit; }

BOOL GdiFlush() {
  LogObjectCall("GdiFlush");
  return TRUE;
}

// ---- coordinate mapping ----

int SetMapMode(HDC hdc, int mode) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  Rec(*dc, "SetMapMode " + I(mode));
  MetaRecord(*dc, 0x0103, {mode});
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int old = dc->state.map_mode;
  dc->state.map_mode = mode;
  // MM_ISOTROPIC starts from the MM_LOMETRIC extents, evened out in case the two resolutions
  // differ. MM_ANISOTROPIC keeps whatever extents were in force. The origins stay as they are in
  // every mode.
  if (mode == MM_ISOTROPIC) {
    SetFixedExtents(*dc, MM_LOMETRIC);
    AdjustIsotropic(dc->state);
  } else if (mode != MM_ANISOTROPIC) {
    SetFixedExtents(*dc, mode);
  }
  return old;
}

int GetMapMode(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->state.map_mode : 0;
}

namespace {

BOOL SetExtent(HDC hdc, int x, int y, SIZE* old, bool window) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  Rec(*dc, std::string(window ? "SetWindowExtEx " : "SetViewportExtEx ") + I(x) + " " + I(y));
  MetaRecord(*dc, window ? 0x020C : 0x020E, {y, x});
  DcState& s = dc->state;
  SIZE& ext = window ? s.window_ext : s.viewport_ext;
  // The old extent is reported before the checks, so callers get it even when the call is ignored
  // or refused.
  if (old) *old = ext;
  // Only the scalable modes take new extents; the others ignore the call.
  if (s.map_mode != MM_ISOTROPIC && s.map_mode != MM_ANISOTROPIC) return TRUE;
  // A zero extent would make ToDevice or ToLogical divide by zero.
  if (x == 0 || y == 0) return FALSE;
  ext = SIZE{x, y};
  // In MM_ISOTROPIC the window extent should be set before the viewport extent, because only the
  // viewport is cut and its former size is not remembered. Viewport 200 by 100 over window 100 by
  // 100 shrinks to 100 by 100; a later window of 200 by 100 then gives 100 by 50, not 200 by 100.
  if (s.map_mode == MM_ISOTROPIC) AdjustIsotropic(s);
  return TRUE;
}

// Unlike the extents, the origins can be set in every map mode.
BOOL SetOrigin(HDC hdc, int x, int y, POINT* old, bool window) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  Rec(*dc, std::string(window ? "SetWindowOrgEx " : "SetViewportOrgEx ") + I(x) + " " + I(y));
  MetaRecord(*dc, window ? 0x020B : 0x020D, {y, x});
  POINT& org = window ? dc->state.window_org : dc->state.viewport_org;
  if (old) *old = org;
  org = POINT{x, y};
  return TRUE;
}

// One body for the four getters; the member pointer picks the field.
template <class T>
BOOL GetField(HDC hdc, T* out, T DcState::*field) {
  Dc* dc = FindDc(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->state.*field;
  return TRUE;
}

BOOL Convert(HDC hdc, POINT* points, int count, bool to_device) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  Rec(*dc, std::string(to_device ? "LPtoDP " : "DPtoLP ") + I(count));
  // A count of 0 succeeds even with null points. The conversion overwrites the caller's array.
  if (count < 0 || (count > 0 && !points)) return FALSE;
  for (int i = 0; i < count; ++i)
    points[i] = to_device ? ToDevice(dc->state, points[i]) : ToLogical(dc->state, points[i]);
  return TRUE;
}

}  // namespace

BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old) { return SetExtent(dc, x, y, old, true); }
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old) { return SetExtent(dc, x, y, old, false); }
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) { return SetOrigin(dc, x, y, old, true); }
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) { return SetOrigin(dc, x, y, old, false); }
BOOL GetWindowExtEx(HDC dc, SIZE* out) { return GetField(dc, out, &DcState::window_ext); }
BOOL GetViewportExtEx(HDC dc, SIZE* out) { return GetField(dc, out, &DcState::viewport_ext); }
BOOL GetWindowOrgEx(HDC dc, POINT* out) { return GetField(dc, out, &DcState::window_org); }
BOOL GetViewportOrgEx(HDC dc, POINT* out) { return GetField(dc, out, &DcState::viewport_org); }
BOOL DPtoLP(HDC dc, POINT* points, int count) { return Convert(dc, points, count, false); }
BOOL LPtoDP(HDC dc, POINT* points, int count) { return Convert(dc, points, count, true); }

// ---- clipping ----

int SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) {
  Dc* dc = FindDc(hdc);
  if (!dc) return RGN_ERROR;
  Rec(*dc, "ExtSelectClipRgn " + NameOf(SharedObject(region)) + " " + I(mode));
  if (mode < RGN_AND || mode > RGN_COPY) return RGN_ERROR;
  DcState& s = dc->state;
  // A null region with RGN_COPY removes the clip altogether, which differs from an empty region:
  // that one sets a clip that lets nothing through.
  if (!region) {
    if (mode != RGN_COPY) return RGN_ERROR;
    s.has_clip = false;
    s.clip.clear();
    MetaClip(*dc, nullptr);
    return SIMPLEREGION;
  }
  auto r = SharedAs<Region>(region, Kind::Region);
  if (!r) return RGN_ERROR;
  if (mode == RGN_COPY) {
    s.clip = r->rects;
  } else {
    // Without a clip, the other modes combine with the whole surface, so RGN_DIFF, for one, cuts a
    // hole out of it.
    std::vector<RECT> base = s.has_clip ? s.clip : EffectiveClip(*dc);
    s.clip = Combine(base, r->rects, mode);
  }
  s.has_clip = true;
  MetaClip(*dc, &s.clip);
  // The metafile gets the full clip, while the result describes only the part that lies on the
  // surface.
  return Complexity(EffectiveClip(*dc));
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = FindDc(hdc);
  if (!dc) return RGN_ERROR;
  Rec(*dc, "IntersectClipRect " + I(left) + " " + I(top) + " " + I(right) + " " + I(bottom));
  MetaRecord(*dc, 0x0416, {bottom, right, top, left});
  DcState& s = dc->state;
  POINT a = ToDevice(s, POINT{left, top}), b = ToDevice(s, POINT{right, bottom});
  std::vector<RECT> r;
  // Converting can swap the corners: in MM_LOMETRIC at 96 dpi, (0, 0, 254, 254) maps to (0, 0) and
  // (96, -96), which sorts to (0, -96, 96, 0). An empty rectangle adds nothing to `r`, so the clip
  // becomes empty and drawing stops.
  RECT q{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  if (q.left < q.right && q.top < q.bottom) r.push_back(q);
  std::vector<RECT> base = s.has_clip ? s.clip : EffectiveClip(*dc);
  s.clip = Combine(base, r, RGN_AND);
  s.has_clip = true;
  return Complexity(EffectiveClip(*dc));
}

int GetClipBox(HDC hdc, RECT* box) {
  Dc* dc = FindDc(hdc);
  if (!dc) return RGN_ERROR;
  Rec(*dc, "GetClipBox");
  if (!box) return RGN_ERROR;
  if (dc->kind == DcKind::Metafile) {
    *box = RECT{0, 0, 0, 0};
    return RGN_ERROR;
  }
  std::vector<RECT> clip = EffectiveClip(*dc);
  // The box is turned back into logical units, where a negative y extent swaps top and bottom
  // again. The result tells the complexity of the clip itself, not of its box.
  RECT b = Bounds(clip);
  POINT p1 = ToLogical(dc->state, POINT{b.left, b.top});
  POINT p2 = ToLogical(dc->state, POINT{b.right, b.bottom});
  *box = RECT{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x),
              std::max(p1.y, p2.y)};
  return Complexity(clip);
}

// ---- the headless side ----

namespace qv::gdi {

HDC CreateRecordingDC(int32_t width, int32_t height) {
  HBITMAP bm = CreateBitmap(width < 1 ? 1 : width, height < 1 ? 1 : height, 1, 32, nullptr);
  if (!bm) return nullptr;
  HDC hdc = CreateCompatibleDC(nullptr);
  SelectObject(hdc, bm);
  // The DC holds the bitmap; its handle goes, so the DC owns it alone.
  Dc* dc = FindDc(hdc);
  // The state's shared pointer keeps the bitmap alive once its handle is deleted. The mark is off
  // only for the DeleteObject call and is then set again.
  dc->state.bitmap->selected_in = 0;
  DeleteObject(bm);
  dc->state.bitmap->selected_in = dc->handle;
  for (auto& p : dc->state.bitmap->surface.px) p = 0xFFFFFF;
  // The log is attached last, so it starts empty, without the calls made here to set the DC up.
  dc->log = std::make_shared<Log>();
  return hdc;
}

// The reference is into the live log: later calls on the DC change it, and it dangles once the log
// is gone. Copy it to keep it beyond the DC.
const std::vector<std::string>& RecordedCalls(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc && dc->log ? *dc->log : kNoLog;
}

void ClearRecordedCalls(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (dc && dc->log) dc->log->clear();
}

BOOL SetDeviceCaps(HDC hdc, int index, int value) {
  Dc* dc = FindDc(hdc);
  if (!dc || index < 0) return FALSE;
  // Any value is accepted, even zero or a negative one. Extents already set by SetMapMode do not
  // follow a new resolution until it is called again.
  dc->caps[index] = value;
  return TRUE;
}

namespace {
std::vector<uint32_t> Pixels(const Surface* s, int32_t* width, int32_t* height) {
  if (width) *width = s ? s->width : 0;
  if (height) *height = s ? s->height : 0;
  std::vector<uint32_t> out;
  if (s) {
    out = s->px;
    // Clears the top byte, so callers can compare values as plain 0x00RRGGBB.
    for (auto& p : out) p &= 0xFFFFFF;
  }
  return out;
}
}  // namespace

std::vector<uint32_t> CopyPixels(HDC hdc, int32_t* width, int32_t* height) {
  Dc* dc = FindDc(hdc);
  // An unknown DC gives the same answer as one without a surface: no pixels, and 0 for width and
  // height.
  return Pixels(dc ? dc->surface() : nullptr, width, height);
}

}  // namespace qv::gdi
