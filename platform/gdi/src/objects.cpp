// GDI objects: the handle table, stock objects, pens, brushes, bitmaps and
// regions, and the colour and region arithmetic the DCs share.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "gdi/headless.h"
#include "internal.h"
#include "win/system.h"

namespace qv::gdi::detail {

namespace {

// The map holds one reference to each object with a live handle. It is allocated once and never
// freed, so it can still be used while other static objects are destroyed at exit.
std::unordered_map<uintptr_t, std::shared_ptr<Object>>& Objects() {
  static auto* m = new std::unordered_map<uintptr_t, std::shared_ptr<Object>>;
  return *m;
}
// Goes up in AddObject and down in the destructor of Object, stock objects excluded in both
// places.
int64_t g_live = 0;
// Null while logging is off. The list belongs to whoever passed it to SetObjectLog.
std::vector<std::string>* g_object_log = nullptr;

// The static colours of the default palette, as RGB.
const uint32_t kDefaultPalette[20] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
    0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
    0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Indexed by the stock object number. Number 9 has no object, and MakeStock returns before it
// would read that null name.
const char* const kStockNames[18] = {
    "WHITE_BRUSH", "LTGRAY_BRUSH", "GRAY_BRUSH", "DKGRAY_BRUSH", "BLACK_BRUSH", "NULL_BRUSH",
    "WHITE_PEN", "BLACK_PEN", "NULL_PEN", nullptr, "OEM_FIXED_FONT", "ANSI_FIXED_FONT",
    "ANSI_VAR_FONT", "SYSTEM_FONT", "DEVICE_DEFAULT_FONT", "DEFAULT_PALETTE",
    "SYSTEM_FIXED_FONT", "DEFAULT_GUI_FONT"};

// The stock fonts' faces: the system fonts bold, the variable ones in the
// sans-serif face, the fixed ones in the fixed-pitch face.
std::shared_ptr<Object> StockFont(int index) {
  auto f = std::make_shared<Font>();
  LOGFONTA& lf = f->logfont;
  bool fixed = index == OEM_FIXED_FONT || index == ANSI_FIXED_FONT || index == SYSTEM_FIXED_FONT;
  bool system = index == SYSTEM_FONT || index == DEVICE_DEFAULT_FONT || index == SYSTEM_FIXED_FONT;
  // A negative height is the height of the characters, a positive one that of the whole cell.
  lf.lfHeight = index == DEFAULT_GUI_FONT ? -11 : system ? 16 : -13;
  lf.lfWeight = system ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = index == OEM_FIXED_FONT ? 255 : ANSI_CHARSET;
  lf.lfPitchAndFamily = fixed ? FIXED_PITCH : VARIABLE_PITCH;
  std::strcpy(lf.lfFaceName, fixed ? "Courier New" : "Arial");
  return f;
}

// Builds one stock object without giving it a handle; Stock registers it and keeps it. Numbers
// with no object give null.
std::shared_ptr<Object> MakeStock(int index) {
  std::shared_ptr<Object> o;
  auto brush = [](UINT style, COLORREF c) {
    auto b = std::make_shared<Brush>();
    b->style = style;
    b->color = c;
    return b;
  };
  auto pen = [](int style, COLORREF c) {
    auto p = std::make_shared<Pen>();
    p->style = style;
    p->color = c;
    return p;
  };
  switch (index) {
    case WHITE_BRUSH: o = brush(BS_SOLID, RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: o = brush(BS_SOLID, RGB(192, 192, 192)); break;
    case GRAY_BRUSH: o = brush(BS_SOLID, RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: o = brush(BS_SOLID, RGB(64, 64, 64)); break;
    case BLACK_BRUSH: o = brush(BS_SOLID, 0); break;
    case NULL_BRUSH: o = brush(BS_NULL, 0); break;
    case WHITE_PEN: o = pen(PS_SOLID, RGB(255, 255, 255)); break;
    case BLACK_PEN: o = pen(PS_SOLID, 0); break;
    case NULL_PEN: o = pen(PS_NULL, 0); break;
    case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case ANSI_VAR_FONT: case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: case SYSTEM_FIXED_FONT: case DEFAULT_GUI_FONT:
      o = StockFont(index);
      break;
    case DEFAULT_PALETTE: {
      auto p = std::make_shared<Palette>();
      for (uint32_t c : kDefaultPalette)
        p->entries.push_back({static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), 0});
      o = p;
      break;
    }
    default: return nullptr;
  }
  // The flag has to be set before AddObject, which would otherwise count the object as live and
  // replace its name with a numbered one.
  o->stock = true;
  o->name = kStockNames[index];
  return o;
}

}  // namespace

uintptr_t NewHandleValue() { return qv::win::NewHandleValue(); }

Object::~Object() {
  // An object that never got a handle was not counted, so it must not be subtracted. The stock
  // flag must not change once the object is registered, or the count drifts.
  if (!stock && handle) --g_live;
}

// The pointer is borrowed and may dangle after DeleteObject; use SharedObject to hold on to the
// object. A handle that is not in the map gives null.
Object* FindObject(HGDIOBJ h) {
  auto& m = Objects();
  auto it = m.find(reinterpret_cast<uintptr_t>(h));
  return it == m.end() ? nullptr : it->second.get();
}

// The returned reference keeps the object alive after its handle is deleted.
std::shared_ptr<Object> SharedObject(HGDIOBJ h) {
  auto& m = Objects();
  auto it = m.find(reinterpret_cast<uintptr_t>(h));
  return it == m.end() ? nullptr : it->second;
}

// Gives the object its handle and its name and puts it in the map. Callers that log read the name
// afterwards, since it does not exist before this call.
HGDIOBJ AddObject(std::shared_ptr<Object> o, const char* stem) {
  o->handle = NewHandleValue();
  if (!o->stock) {
    ++g_live;
    // The number in the name follows from the handle: 0x10030 with the stem "pen" becomes "pen#3".
    o->name = std::string(stem) + "#" + std::to_string((o->handle - 0x10000) / 0x10);
  }
  Objects()[o->handle] = o;
  return reinterpret_cast<HGDIOBJ>(o->handle);
}

// Stock objects are made on first use and then kept, so repeated calls give the same object and
// handle. Null for a number outside 0 to 17 and for one without an object.
std::shared_ptr<Object> Stock(int index) {
  static std::shared_ptr<Object>* table = new std::shared_ptr<Object>[18];
  if (index < 0 || index >= 18) return nullptr;
  if (!table[index]) {
    auto o = MakeStock(index);
    if (!o) return nullptr;
    AddObject(o, "");
    table[index] = o;
  }
  return table[index];
}

// The 1 by 1 monochrome bitmap that the bitmap functions return for a zero width or height. It is
// marked as stock, so DeleteObject leaves it in place.
std::shared_ptr<Bitmap> DefaultBitmap() {
  static std::shared_ptr<Bitmap>* b = nullptr;
  if (!b) {
    auto bm = std::make_shared<Bitmap>();
    bm->stock = true;
    bm->name = "DEFAULT_BITMAP";
    bm->surface.width = bm->surface.height = 1;
    bm->surface.mono = true;
    bm->surface.px.assign(1, 0);
    AddObject(bm, "");
    b = new std::shared_ptr<Bitmap>(bm);
  }
  return *b;
}

void LogObjectCall(const std::string& line) {
  if (g_object_log) g_object_log->push_back(line);
}

// Turns a COLORREF, which has red in the lowest byte, into a pixel with red in the highest of its
// three bytes: RGB(255,128,0) is 0x0080FF and becomes 0xFF8000.
uint32_t ColorToPixel(COLORREF c, const Palette* palette) {
  uint32_t rgb;
  // A high byte of 1 marks a palette index in the low 16 bits. An index past the end of the
  // palette gives black.
  if ((c >> 24) == 0x01) {
    uint32_t i = c & 0xFFFF;
    if (palette) {
      if (i >= palette->entries.size()) return 0;
      const PALETTEENTRY& e = palette->entries[i];
      return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
    }
    // Without a palette the 20 static colours stand in, and higher indices are black.
    return i < 20 ? kDefaultPalette[i] : 0;
  }
  // Any other high byte is dropped and the low three bytes are taken as plain RGB.
  rgb = c & 0xFFFFFF;
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

COLORREF PixelToColor(uint32_t p) {
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

uint32_t ToMono(uint32_t p) {
  uint32_t sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
  // The limit is three times 128: a grey of 128 adds up to 384 and turns white, 127 gives 381 and
  // turns black. Pure red, at 255, is black too.
  return sum >= 384 ? 0xFFFFFF : 0;
}

std::string Fmt(COLORREF c) {
  // A nonzero high byte is shown after the colour, so palette index 5 prints as RGB(5,0,0)+1.
  return "RGB(" + std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
         std::to_string(GetBValue(c)) + ")" + ((c >> 24) ? "+" + std::to_string(c >> 24) : "");
}

std::string Fmt(POINT p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

std::string NameOf(const std::shared_ptr<Object>& o) { return o ? o->name : std::string("0"); }

// ---- regions ----

bool Intersect(const RECT& a, const RECT& b, RECT* out) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Rectangles that merely touch have no common area and give false, and out is then left
  // unwritten.
  if (r.left >= r.right || r.top >= r.bottom) return false;
  *out = r;
  return true;
}

namespace {

// a minus b, appended to out as up to four disjoint rectangles.
void Subtract(const RECT& a, const RECT& b, std::vector<RECT>& out) {
  RECT i;
  if (!Intersect(a, b, &i)) {
    out.push_back(a);
    return;
  }
  // The strips above and below take the full width, the ones at the sides just the height of the
  // overlap, so no two pieces overlap. (0,0,10,10) minus (2,3,5,6) gives (0,0,10,3), (0,6,10,10),
  // (0,3,2,6) and (5,3,10,6). If b covers a, nothing is added.
  if (a.top < i.top) out.push_back({a.left, a.top, a.right, i.top});
  if (i.bottom < a.bottom) out.push_back({a.left, i.bottom, a.right, a.bottom});
  if (a.left < i.left) out.push_back({a.left, i.top, i.left, i.bottom});
  if (i.right < a.right) out.push_back({i.right, i.top, a.right, i.bottom});
}

// Takes the rectangles of b away one after another, each from the pieces the earlier ones left. If
// the rectangles of a are disjoint, so are those of the result.
std::vector<RECT> Minus(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> cur = a;
  for (const RECT& s : b) {
    std::vector<RECT> next;
    for (const RECT& r : cur) Subtract(r, s, next);
    cur.swap(next);
  }
  return cur;
}

// Joins rectangles that share a whole edge, so that a region that is one
// rectangle is reported as simple.  Long lists are left as they are (the
// joining takes cubic time), which only costs speed.
constexpr size_t kMaxMerge = 64;
void Merge(std::vector<RECT>& v) {
  if (v.size() > kMaxMerge) return;
  bool changed = true;
  while (changed) {
    changed = false;
    // Both loops stop at the first join and the search starts over, because the grown rectangle
    // may now fit one that was passed before. Each round removes one rectangle, so the loop ends.
    for (size_t i = 0; i < v.size() && !changed; ++i) {
      for (size_t j = i + 1; j < v.size() && !changed; ++j) {
        RECT& a = v[i];
        const RECT& b = v[j];
        // Same top and bottom with touching sides: (0,0,5,10) and (5,0,9,10) become (0,0,9,10).
        if (a.top == b.top && a.bottom == b.bottom && (a.right == b.left || b.right == a.left)) {
          a.left = std::min(a.left, b.left);
          a.right = std::max(a.right, b.right);
          changed = true;
        } else if (a.left == b.left && a.right == b.right &&
                   (a.bottom == b.top || b.bottom == a.top)) {
          a.top = std::min(a.top, b.top);
          a.bottom = std::max(a.bottom, b.bottom);
          changed = true;
        }
        // Done last, since erasing ends the life of the reference b.
        if (changed) v.erase(v.begin() + static_cast<ptrdiff_t>(j));
      }
    }
  }
}

}  // namespace

// Region arithmetic on lists of rectangles. Given lists without overlaps, each mode yields one
// without overlaps, and Merge then shortens it. A mode not named here, such as RGN_COPY, returns
// a.
std::vector<RECT> Combine(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode) {
  std::vector<RECT> out;
  switch (mode) {
    case RGN_AND:
      for (const RECT& x : a)
        for (const RECT& y : b) {
          RECT i;
          if (Intersect(x, y, &i)) out.push_back(i);
        }
      break;
    case RGN_OR:
      out = a;
      // Only the part of b outside a is added, which keeps the list free of overlaps.
      for (const RECT& r : Minus(b, a)) out.push_back(r);
      break;
    case RGN_XOR:
      out = Minus(a, b);
      for (const RECT& r : Minus(b, a)) out.push_back(r);
      break;
    case RGN_DIFF: out = Minus(a, b); break;
    default: out = a; break;
  }
  Merge(out);
  return out;
}

// Judges by the number of rectangles, so it relies on Merge having joined what can be joined. A
// list too long for Merge counts as complex even if it fills one rectangle.
int Complexity(const std::vector<RECT>& rects) {
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT Bounds(const std::vector<RECT>& rects) {
  if (rects.empty()) return RECT{0, 0, 0, 0};
  // Starts from the first rectangle and not from zeros, which would pull the origin into the box.
  RECT b = rects[0];
  for (const RECT& r : rects) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

}  // namespace qv::gdi::detail

using namespace qv::gdi::detail;

namespace {

// The common way out for bad arguments; the callers cast the null to their own handle type.
HGDIOBJ Fail() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HPEN AddPen(std::shared_ptr<Pen> p, const char* call) {
  auto h = static_cast<HPEN>(AddObject(p, "pen"));
  LogObjectCall(std::string(call) + " " + std::to_string(p->style) + " " +
                std::to_string(p->width) + " " + Fmt(p->color) + " -> " + p->name);
  return h;
}

HBRUSH AddBrush(std::shared_ptr<Brush> b, const char* call) {
  auto h = static_cast<HBRUSH>(AddObject(b, "brush"));
  LogObjectCall(std::string(call) + " " + std::to_string(b->style) + " " +
                std::to_string(b->hatch) + " " + Fmt(b->color) + " -> " + b->name);
  return h;
}

bool BitmapSizeOk(int w, int h) {
  // The area is computed in 64 bits so that two large sides cannot overflow before the comparison.
  return w > 0 && h > 0 && w <= qv::gdi::kMaxBitmapSide && h <= qv::gdi::kMaxBitmapSide &&
         int64_t{w} * h <= qv::gdi::kMaxBitmapPixels;
}

// Makes a black bitmap without a handle. Each pixel takes a 32-bit value, monochrome ones
// included. The size must have passed BitmapSizeOk, since it is not checked here.
std::shared_ptr<Bitmap> NewBitmap(int w, int h, bool mono) {
  auto b = std::make_shared<Bitmap>();
  b->surface.width = w;
  b->surface.height = h;
  b->surface.mono = mono;
  b->surface.px.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  return b;
}

// Accepts corners in any order: (10,0,0,5) gives (0,0,10,5). Without any area the list is empty,
// and that is how an empty region is represented.
std::vector<RECT> RectList(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (l == r || t == b) return {};
  return {RECT{l, t, r, b}};
}

}  // namespace

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return static_cast<HPEN>(Fail());
  auto p = std::make_shared<Pen>();
  p->style = style;
  // A negative width becomes 0 instead of an error.
  p->width = width < 0 ? 0 : width;
  p->color = color;
  // Wide pens are geometric with round ends and joins; GDI draws a styled
  // pen wider than one pixel solid.
  p->geometric = p->width > 1;
  return AddPen(p, "CreatePen");
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return static_cast<HPEN>(Fail());
  // The width is taken from the x half of lopnWidth; y is ignored.
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD style_count,
                  const DWORD* style_lengths) {
  int s = static_cast<int>(style & PS_STYLE_MASK);
  DWORD type = style & PS_TYPE_MASK;
  DWORD cap = style & PS_ENDCAP_MASK, join = style & PS_JOIN_MASK;
  // User styles and alternate pens are not offered.
  if (!brush || style_count != 0 || style_lengths || s > PS_INSIDEFRAME)
    return static_cast<HPEN>(Fail());
  if (type != PS_COSMETIC && type != PS_GEOMETRIC) return static_cast<HPEN>(Fail());
  // The end caps and joins are numbered in ascending order, so a value above the last one is a
  // combination that has no meaning.
  if (cap > PS_ENDCAP_FLAT || join > PS_JOIN_MITER) return static_cast<HPEN>(Fail());
  // A cosmetic pen is one pixel wide and of a plain colour.
  if (type == PS_COSMETIC && (width != 1 || brush->lbStyle != BS_SOLID))
    return static_cast<HPEN>(Fail());
  if (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_HATCHED && brush->lbStyle != BS_NULL)
    return static_cast<HPEN>(Fail());
  // The width is kept as a signed 32-bit number, so larger values would turn negative.
  if (width > 0x7FFFFFFF) return static_cast<HPEN>(Fail());
  auto p = std::make_shared<Pen>();
  // A null brush makes a pen that draws nothing, whatever style was asked for. Of a hatched brush
  // just the colour is kept.
  p->style = brush->lbStyle == BS_NULL ? PS_NULL : s;
  p->width = static_cast<int32_t>(width);
  p->color = brush->lbColor;
  // This is what makes GetObjectType report OBJ_EXTPEN.
  p->extended = true;
  p->geometric = type == PS_GEOMETRIC;
  p->cap = cap;
  p->join = join;
  return AddPen(p, "ExtCreatePen");
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<Brush>();
  b->color = color;
  return AddBrush(b, "CreateSolidBrush");
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return static_cast<HBRUSH>(Fail());
  auto b = std::make_shared<Brush>();
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color;
  return AddBrush(b, "CreateHatchBrush");
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto bm = SharedAs<Bitmap>(bitmap, Kind::Bitmap);
  if (!bm) return static_cast<HBRUSH>(Fail());
  auto b = std::make_shared<Brush>();
  b->style = BS_PATTERN;
  // The brush gets its own copy of the pixels, so later drawing on the bitmap or deleting it does
  // not change the pattern.
  b->pattern = std::make_shared<Surface>(bm->surface);
  return AddBrush(b, "CreatePatternBrush");
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return static_cast<HBRUSH>(Fail());
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    // Hands out the shared stock brush instead of a new one. A caller may still delete it like its
    // own, as DeleteObject answers TRUE for stock objects and keeps them.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    default: return static_cast<HBRUSH>(Fail());
  }
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
  // Comes before the other checks, so a zero side gives the default bitmap even when planes or
  // depth are not supported.
  if (width == 0 || height == 0) return static_cast<HBITMAP>(reinterpret_cast<HGDIOBJ>(DefaultBitmap()->handle));
  if (planes != 1 || (bits_per_pixel != 1 && bits_per_pixel != 32) || !BitmapSizeOk(width, height))
    return static_cast<HBITMAP>(Fail());
  bool mono = bits_per_pixel == 1;
  auto b = NewBitmap(width, height, mono);
  if (bits) {
    auto* src = static_cast<const uint8_t*>(bits);
    if (mono) {
      // Monochrome rows are padded to 16 bits: a width of 17 takes two units, or 4 bytes.
      size_t row_bytes = static_cast<size_t>((width + 15) / 16) * 2;
      for (int y = 0; y < height; ++y) {
        const uint8_t* row = src + row_bytes * static_cast<size_t>(y);
        uint32_t* out = b->surface.Row(y);
        // The leftmost pixel is the highest bit of its byte: x = 10 is bit 5 of byte 1. A set bit
        // is white.
        for (int x = 0; x < width; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFFFFFF : 0;
      }
    } else {
      // Reads width * height * 4 bytes, all of which the caller's buffer must hold.
      std::memcpy(b->surface.px.data(), src, b->surface.px.size() * 4);
      // Surface pixels keep their top byte zero, so the unused fourth byte of the source is
      // cleared.
      for (auto& p : b->surface.px) p &= 0xFFFFFF;
    }
  }
  auto h = static_cast<HBITMAP>(AddObject(b, "bitmap"));
  LogObjectCall("CreateBitmap " + std::to_string(width) + " " + std::to_string(height) + " " +
                std::to_string(bits_per_pixel) + " -> " + b->name);
  return h;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  Dc* dc = FindDc(hdc);
  // The DC is checked before the sizes, so an unknown DC fails even for a zero-sized bitmap.
  if (!dc || width < 0 || height < 0) return static_cast<HBITMAP>(Fail());
  // Compatible with a memory DC means with the bitmap selected into it, so
  // a fresh memory DC (holding the default monochrome bitmap) gives a
  // monochrome bitmap, as GDI does.
  bool mono = dc->kind == DcKind::Memory && dc->state.bitmap && dc->state.bitmap->surface.mono;
  if (width == 0 || height == 0)
    return static_cast<HBITMAP>(reinterpret_cast<HGDIOBJ>(DefaultBitmap()->handle));
  if (!BitmapSizeOk(width, height)) return static_cast<HBITMAP>(Fail());
  auto b = NewBitmap(width, height, mono);
  auto h = static_cast<HBITMAP>(AddObject(b, "bitmap"));
  LogObjectCall("CreateCompatibleBitmap " + std::to_string(width) + " " + std::to_string(height) +
                " " + (mono ? "1" : "32") + " -> " + b->name);
  return h;
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) return static_cast<HFONT>(Fail());
  auto f = std::make_shared<Font>();
  f->logfont = *font;
  // The caller's name may fill the whole field without a final zero, and the log line below reads
  // it as a C string.
  f->logfont.lfFaceName[31] = 0;
  auto h = static_cast<HFONT>(AddObject(f, "font"));
  LogObjectCall(std::string("CreateFontIndirect ") + f->logfont.lfFaceName + " " +
                std::to_string(font->lfHeight) + " " + std::to_string(font->lfWidth) + " " +
                std::to_string(font->lfEscapement) + " -> " + f->name);
  return h;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto r = std::make_shared<Region>();
  // RectList sorts the corners, so any order is accepted, and a box without area makes a valid
  // empty region.
  r->rects = RectList(left, top, right, bottom);
  auto h = static_cast<HRGN>(AddObject(r, "rgn"));
  LogObjectCall("CreateRectRgn " + std::to_string(left) + " " + std::to_string(top) + " " +
                std::to_string(right) + " " + std::to_string(bottom) + " -> " + r->name);
  return h;
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return static_cast<HRGN>(Fail());
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// Replaces the contents of dest, which must already be a region. The result is built apart and
// moved in at the end, so dest may also be a or b, and after an error it is unchanged. RegionFrom
// relies on this when it adds boxes to a region in place.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  auto d = SharedAs<Region>(dest, Kind::Region);
  auto ra = SharedAs<Region>(a, Kind::Region);
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return RGN_ERROR;
  std::vector<RECT> result;
  if (mode == RGN_COPY) {
    result = ra->rects;
  } else {
    // The second region is looked up only when the mode uses it, so RGN_COPY works with b null.
    auto rb = SharedAs<Region>(b, Kind::Region);
    if (!rb) return RGN_ERROR;
    result = Combine(ra->rects, rb->rects, mode);
  }
  d->rects = std::move(result);
  return Complexity(d->rects);
}

int GetRgnBox(HRGN region, RECT* box) {
  auto r = SharedAs<Region>(region, Kind::Region);
  if (!r || !box) return RGN_ERROR;
  *box = Bounds(r->rects);
  // An empty region returns NULLREGION and a box of zeros, which differs from RGN_ERROR for a bad
  // handle or pointer.
  return Complexity(r->rects);
}

// The left and top edges belong to a rectangle, the right and bottom ones do not: (0,0,10,10)
// holds (9,9) but not (10,9).
BOOL PtInRegion(HRGN region, int x, int y) {
  auto r = SharedAs<Region>(region, Kind::Region);
  if (!r) return FALSE;
  for (const RECT& q : r->rects)
    if (x >= q.left && x < q.right && y >= q.top && y < q.bottom) return TRUE;
  return FALSE;
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0 ||
      palette->palNumEntries > 256)
    return static_cast<HPALETTE>(Fail());
  auto p = std::make_shared<Palette>();
  // palNumEntries entries are read from behind the header, so the caller's block must really
  // contain that many.
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  auto h = static_cast<HPALETTE>(AddObject(p, "palette"));
  LogObjectCall("CreatePalette " + std::to_string(palette->palNumEntries) + " -> " + p->name);
  return h;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out) {
  auto p = SharedAs<Palette>(palette, Kind::Palette);
  if (!p) return 0;
  size_t n = p->entries.size();
  // Without a buffer the answer is the size of the whole palette, whatever start and count say.
  if (!out) return static_cast<UINT>(n);
  if (start >= n) return 0;
  // Cut to what is left after start: from 20 entries, a request for 10 starting at 16 copies 4.
  UINT got = static_cast<UINT>(std::min<size_t>(count, n - start));
  std::copy_n(p->entries.begin() + start, got, out);
  return got;
}

HGDIOBJ GetStockObject(int index) {
  auto o = Stock(index);
  return o ? reinterpret_cast<HGDIOBJ>(o->handle) : nullptr;
}

// Ends a handle. The object itself goes with its last reference, which may be held by a DC.
// Unknown handles, and bitmaps still selected into a memory DC, give FALSE.
BOOL DeleteObject(HGDIOBJ object) {
  auto& m = Objects();
  auto it = m.find(reinterpret_cast<uintptr_t>(object));
  if (it == m.end()) {
    LogObjectCall("DeleteObject ?");
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Logged before the outcome is known, so requests that are refused or have no effect appear in
  // the log as well.
  LogObjectCall("DeleteObject " + it->second->name);
  // Stock objects are never deleted; asking is harmless.
  if (it->second->stock) return TRUE;
  // A bitmap selected into a memory DC stays there until deselected.
  if (it->second->kind == Kind::Bitmap && static_cast<Bitmap*>(it->second.get())->selected_in)
    return FALSE;
  // Has to come before the erase, which may destroy the object this pointer refers to.
  MetaObjectDeleted(it->second.get());
  // An object still selected elsewhere lives on in that DC until replaced;
  // its handle is gone at once.
  m.erase(it);
  return TRUE;
}

// Copies an object's description to out and returns its size in bytes. With a null out it returns
// the size needed, and with too small a buffer it returns 0 and writes nothing. Regions and
// palettes have no description here and also give 0.
int GetObject(HGDIOBJ object, int size, void* out) {
  Object* o = FindObject(object);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen: {
      if (!out) return sizeof(LOGPEN);
      if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
      auto* p = static_cast<Pen*>(o);
      // The width goes into x, and extended pens are described in this short form too.
      LOGPEN lp{static_cast<UINT>(p->style), POINT{p->width, 0}, p->color};
      std::memcpy(out, &lp, sizeof lp);
      return sizeof(LOGPEN);
    }
    case Kind::Brush: {
      if (!out) return sizeof(LOGBRUSH);
      if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
      auto* b = static_cast<Brush*>(o);
      LOGBRUSH lb{b->style, b->color, static_cast<ULONG_PTR>(b->hatch)};
      std::memcpy(out, &lb, sizeof lb);
      return sizeof(LOGBRUSH);
    }
    case Kind::Bitmap: {
      if (!out) return sizeof(BITMAP);
      if (size < static_cast<int>(sizeof(BITMAP))) return 0;
      const Surface& s = static_cast<Bitmap*>(o)->surface;
      BITMAP bm{};
      bm.bmWidth = s.width;
      bm.bmHeight = s.height;
      bm.bmPlanes = 1;
      bm.bmBitsPixel = s.mono ? 1 : 32;
      // The row size follows the padding CreateBitmap reads with, not the surface's own storage of
      // 32 bits per pixel: a monochrome width of 17 gives 4 bytes.
      bm.bmWidthBytes = s.mono ? (s.width + 15) / 16 * 2 : s.width * 4;
      std::memcpy(out, &bm, sizeof bm);
      return sizeof(BITMAP);
    }
    case Kind::Font: {
      if (!out) return sizeof(LOGFONTA);
      if (size < static_cast<int>(sizeof(LOGFONTA))) return 0;
      std::memcpy(out, &static_cast<Font*>(o)->logfont, sizeof(LOGFONTA));
      return sizeof(LOGFONTA);
    }
    default: return 0;
  }
}

// Looks among the objects first and then among the DCs; a handle found in neither gives 0. The
// Select function of the metafile player chooses its call by this result.
DWORD GetObjectType(HGDIOBJ object) {
  if (Object* o = FindObject(object)) {
    switch (o->kind) {
      case Kind::Pen: return static_cast<Pen*>(o)->extended ? OBJ_EXTPEN : OBJ_PEN;
      case Kind::Brush: return OBJ_BRUSH;
      case Kind::Bitmap: return OBJ_BITMAP;
      case Kind::Region: return OBJ_REGION;
      case Kind::Font: return OBJ_FONT;
      case Kind::Palette: return OBJ_PAL;
    }
  }
  if (Dc* dc = FindDc(static_cast<HDC>(object))) return dc->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
  return 0;
}

namespace qv::gdi {

// An unknown handle gives an empty string, whereas NameOf writes "0" for a missing object.
std::string ObjectName(HGDIOBJ object) {
  Object* o = FindObject(object);
  return o ? o->name : std::string();
}

// The pointer is kept and lines are appended to it from then on, so the list must stay alive until
// another one or null is set.
void SetObjectLog(std::vector<std::string>* log) { g_object_log = log; }

// Counts objects, not handles: one that was deleted while a DC still holds it is included until
// the DC lets go.
int64_t LiveObjectCount() { return g_live; }

BOOL IsStockObject(HGDIOBJ object) {
  Object* o = FindObject(object);
  return o && o->stock ? TRUE : FALSE;
}

}  // namespace qv::gdi
