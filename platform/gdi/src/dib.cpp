// Device-independent bitmaps: decoding packed DIBs into pixels, GetDIBits,
// CreateDIBitmap and StretchDIBits, and the standard colour tables.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi/headless.h"
#include "internal.h"
#include "win/system.h"

namespace qv::gdi::detail {

namespace {

// The 16 colours of a 4-bit DIB made without a palette (0xRRGGBB).
const uint32_t kVga16[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                             0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                             0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The 256 colours of an 8-bit DIB made without a palette: the 20 static
// colours of the default palette (10 first, 10 last), a 6 by 6 by 6 colour
// cube and 20 greys between them.
const std::vector<uint32_t>& Standard256() {
  // Built on first use. The slots run 0 to 9 static colours, 10 to 225 the cube (216 entries), 226
  // to 245 the greys and 246 to 255 the other static colours.
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(256, 0);
    // The default palette must hold at least 20 entries, since indices 0 to 19 are read below
    // without a bounds check.
    const auto& stat = static_cast<Palette*>(Stock(DEFAULT_PALETTE).get())->entries;
    auto rgb = [](const PALETTEENTRY& e) {
      return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
    };
    for (int i = 0; i < 10; ++i) t[static_cast<size_t>(i)] = rgb(stat[static_cast<size_t>(i)]);
    for (int i = 0; i < 10; ++i) t[static_cast<size_t>(246 + i)] = rgb(stat[static_cast<size_t>(10 + i)]);
    int k = 10;
    // Blue varies fastest and the steps are 51 apart, so r=1, g=0, b=2 lands in slot 10 + 36 + 2 =
    // 48 as 0x330066.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          t[static_cast<size_t>(k++)] = (uint32_t(r * 51) << 16) | (uint32_t(g * 51) << 8) | uint32_t(b * 51);
    for (int i = 0; i < 20; ++i) {
      // Dividing by 21 leaves out both ends: the greys go from 12 (255 / 21) to 242 (5100 / 21),
      // so black and white are not repeated here.
      uint32_t v = static_cast<uint32_t>((i + 1) * 255 / 21);
      t[static_cast<size_t>(k++)] = (v << 16) | (v << 8) | v;
    }
    return t;
  }();
  return table;
}

bool BitCountOk(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Linear search by squared RGB distance. The first entry wins a tie because only a strictly
// smaller distance replaces the best, and an empty table gives 0.
uint32_t NearestIndex(const std::vector<uint32_t>& table, uint32_t px) {
  int best = 0;
  int64_t best_d = INT64_MAX;
  int r = static_cast<int>((px >> 16) & 0xFF), g = static_cast<int>((px >> 8) & 0xFF),
      b = static_cast<int>(px & 0xFF);
  for (size_t i = 0; i < table.size(); ++i) {
    int dr = r - static_cast<int>((table[i] >> 16) & 0xFF), dg = g - static_cast<int>((table[i] >> 8) & 0xFF),
        db = b - static_cast<int>(table[i] & 0xFF);
    int64_t d = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
    if (d < best_d) {
      best_d = d;
      best = static_cast<int>(i);
      // Nothing can beat an exact match, so the scan ends early.
      if (d == 0) break;
    }
  }
  return static_cast<uint32_t>(best);
}

// Size, bit count, colour count and table of a DIB header.
struct DibFormat {
  int32_t width = 0, height = 0;  // height > 0
  bool top_down = false;
  int bits = 0;
  // Set for a BITMAPCOREHEADER, whose colour entries take 3 bytes instead of 4.
  bool core = false;
  // Number of entries in the table, which may be fewer than the pixel indices can reach.
  uint32_t colours = 0;
  // Points into the caller's header block and is not owned, so a DibFormat must not outlive it.
  const uint8_t* table = nullptr;
};

// Accepts the core header and the info header family, told apart by biSize, and reduces both to
// one DibFormat. Only uncompressed single-plane images pass. On false the fields of f may be
// partly filled and must not be used.
bool ReadFormat(const BITMAPINFOHEADER* h, DibFormat* f) {
  if (!h) return false;
  if (h->biSize == sizeof(BITMAPCOREHEADER)) {
    auto* c = reinterpret_cast<const BITMAPCOREHEADER*>(h);
    // A core header has no 16-bit form here, although BitCountOk accepts that depth.
    if (c->bcPlanes != 1 || !BitCountOk(c->bcBitCount) || c->bcBitCount == 16) return false;
    f->core = true;
    f->width = c->bcWidth;
    f->height = c->bcHeight;
    f->bits = c->bcBitCount;
    f->colours = f->bits <= 8 ? 1u << f->bits : 0;
  } else if (h->biSize >= sizeof(BITMAPINFOHEADER) && h->biSize <= 4096) {
    if (h->biPlanes != 1 || !BitCountOk(h->biBitCount) || h->biCompression != BI_RGB) return false;
    // INT32_MIN has no positive counterpart in 32 bits, so it must be refused before the negation
    // below.
    if (h->biHeight == INT32_MIN) return false;
    f->width = h->biWidth;
    f->top_down = h->biHeight < 0;
    f->height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    f->bits = h->biBitCount;
    uint32_t most = f->bits <= 8 ? 1u << f->bits : 0;
    // A zero biClrUsed means a full table: 256 entries for 8 bits, 16 for 4 bits, and none above 8
    // bits.
    f->colours = h->biClrUsed ? h->biClrUsed : most;
    // A table longer than the indices can address is refused; a shorter one is allowed, and
    // DecodeDib handles indices beyond it.
    if (f->bits <= 8 && f->colours > most) return false;
    if (f->bits > 8 && f->colours > 256) return false;
  } else {
    return false;
  }
  // The product is taken in 64 bits because two sides that each pass their own limit could still
  // overflow 32 bits when multiplied.
  if (f->width <= 0 || f->height <= 0 || f->width > qv::gdi::kMaxBitmapSide ||
      f->height > qv::gdi::kMaxBitmapSide || int64_t{f->width} * f->height > qv::gdi::kMaxBitmapPixels)
    return false;
  // The table starts right after the header, at the size the header itself declares, so longer
  // info headers work too.
  f->table = reinterpret_cast<const uint8_t*>(h) + h->biSize;
  return true;
}

// The colour table as 0xRRGGBB values.
std::vector<uint32_t> Colours(const DibFormat& f, UINT usage, const Palette* pal) {
  std::vector<uint32_t> out;
  if (f.bits > 8) return out;
  out.reserve(f.colours);
  for (uint32_t i = 0; i < f.colours; ++i) {
    if (usage == DIB_PAL_COLORS) {
      uint16_t index;
      // Copied bytewise because the table follows a header of caller-given size and need not be
      // aligned for a 16-bit read.
      std::memcpy(&index, f.table + 2 * i, 2);
      uint32_t v = 0;
      if (pal && index < pal->entries.size()) {
        const PALETTEENTRY& e = pal->entries[index];
        v = (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
      }
      out.push_back(v);
    } else {
      // Entries are stored blue, green, red; the info header form adds a fourth byte that is
      // skipped.
      const uint8_t* e = f.table + (f.core ? 3 : 4) * i;
      out.push_back((uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0]);
    }
  }
  return out;
}

}  // namespace

// Rows are padded to whole 32-bit units. A 24-bit row 5 pixels wide has 120 bits, (120 + 31) / 32
// = 4 units, so 16 bytes. A negative width or a bit count below 1 gives 0.
uint64_t DibRowBytes(int64_t width, int bits) {
  if (width < 0 || bits <= 0) return 0;
  return (static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) + 31) / 32 * 4;
}

// Checks the header first, so out is untouched on failure; on success it is resized and
// overwritten as a colour surface, top row first. No length is passed: bits must hold height times
// DibRowBytes bytes.
bool DecodeDib(const BITMAPINFOHEADER* header, const void* bits, UINT usage, const Palette* pal,
               Surface* out) {
  DibFormat f;
  if (!ReadFormat(header, &f) || !bits) return false;
  std::vector<uint32_t> table = Colours(f, usage, pal);
  size_t row_bytes = static_cast<size_t>(DibRowBytes(f.width, f.bits));
  out->width = f.width;
  out->height = f.height;
  out->mono = false;
  out->px.assign(static_cast<size_t>(f.width) * static_cast<size_t>(f.height), 0);
  auto* src = static_cast<const uint8_t*>(bits);
  for (int32_t r = 0; r < f.height; ++r) {
    const uint8_t* row = src + row_bytes * static_cast<size_t>(r);
    // A bottom-up DIB stores its last row first, so with height 10 stored row 0 goes to surface
    // row 9.
    int32_t y = f.top_down ? r : f.height - 1 - r;
    uint32_t* o = out->Row(y);
    for (int32_t x = 0; x < f.width; ++x) {
      uint32_t v = 0;
      switch (f.bits) {
        case 1: case 4: case 8: {
          size_t bit = static_cast<size_t>(x) * static_cast<size_t>(f.bits);
          // Pixels fill a byte from its high bits down. At 4 bits, x=0 shifts by 4 and takes the
          // high nibble; x=1 has bit=4, shifts by 0 and takes the low one.
          uint32_t idx = (row[bit >> 3] >> (8 - f.bits - (bit & 7))) & ((1u << f.bits) - 1);
          // A table shortened by biClrUsed can leave indices without an entry; they become black.
          v = idx < table.size() ? table[idx] : 0;
          break;
        }
        case 16: {
          uint32_t w = row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
          // Widens 5 bits to 8 by repeating the top bits at the bottom, so 31 becomes 248 | 7 =
          // 255 and full white stays full white; 16 becomes 132.
          auto c5 = [](uint32_t c) { return (c << 3) | (c >> 2); };
          v = (c5((w >> 10) & 31) << 16) | (c5((w >> 5) & 31) << 8) | c5(w & 31);
          break;
        }
        case 24: {
          const uint8_t* p = row + 3 * static_cast<size_t>(x);
          v = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
          break;
        }
        // The fourth byte of each pixel is ignored, which keeps the surface value in 0xRRGGBB
        // form.
        case 32: {
          const uint8_t* p = row + 4 * static_cast<size_t>(x);
          v = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
          break;
        }
      }
      o[x] = v;
    }
  }
  return true;
}

// Builds one block of header plus bottom-up 24-bit rows, with no colour table between them. The
// buffer starts zeroed, so row padding and the header fields left unset, compression among them,
// are 0. StretchDIBits uses it to store a picture in a metafile.
std::vector<uint8_t> PackSurface24(const Surface& s) {
  size_t row = static_cast<size_t>(DibRowBytes(s.width, 24));
  std::vector<uint8_t> out(sizeof(BITMAPINFOHEADER) + row * static_cast<size_t>(s.height), 0);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = s.width;
  h.biHeight = s.height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biSizeImage = static_cast<DWORD>(row * static_cast<size_t>(s.height));
  std::memcpy(out.data(), &h, sizeof h);
  for (int32_t y = 0; y < s.height; ++y) {
    // Surface row 0 is written last in the block, to match the positive biHeight.
    uint8_t* o = out.data() + sizeof h + row * static_cast<size_t>(s.height - 1 - y);
    const uint32_t* p = s.px.data() + static_cast<size_t>(y) * static_cast<size_t>(s.width);
    for (int32_t x = 0; x < s.width; ++x) {
      o[3 * x] = static_cast<uint8_t>(p[x]);
      o[3 * x + 1] = static_cast<uint8_t>(p[x] >> 8);
      o[3 * x + 2] = static_cast<uint8_t>(p[x] >> 16);
    }
  }
  return out;
}

}  // namespace qv::gdi::detail

using namespace qv::gdi::detail;

// Works in three modes. A zero biBitCount with null bits only describes the bitmap; a set bit
// count with null bits fills the header and colour table; with bits it also writes rows and
// returns how many. The call is recorded before its arguments are checked, so refused calls appear
// in the record too.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage) {
  Dc* dc = FindDc(hdc);
  auto bm = SharedAs<Bitmap>(bitmap, Kind::Bitmap);
  if (dc) Rec(*dc, "GetDIBits " + NameOf(bm) + " " + std::to_string(start) + " " + std::to_string(lines));
  // The smaller core header is refused, since the fields written below would not fit in it.
  if (!dc || !bm || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  if (usage != DIB_RGB_COLORS) return 0;
  const Surface& s = bm->surface;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount == 0) {
    if (bits) return 0;
    h.biWidth = s.width;
    h.biHeight = s.height;
    h.biPlanes = 1;
    h.biBitCount = s.mono ? 1 : 32;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(DibRowBytes(s.width, h.biBitCount) * static_cast<uint64_t>(s.height));
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    return 1;
  }
  int nbits = h.biBitCount;
  if ((nbits != 1 && nbits != 4 && nbits != 8 && nbits != 24 && nbits != 32) || h.biCompression != BI_RGB)
    return 0;
  // The colour table.
  std::vector<uint32_t> table;
  // One bit per pixel uses black and white whatever palette is selected, matching the ToMono test
  // in the row loop.
  if (nbits == 1) {
    table = {0x000000, 0xFFFFFF};
  } else if (nbits <= 8) {
    auto* pal = static_cast<Palette*>(dc->state.palette.get());
    size_t n = size_t{1} << nbits;
    // Only a palette that is not the stock one supplies the colours; otherwise the fixed tables
    // are used. A short palette is padded with black to the full 2 or 4 bit count of entries the
    // depth allows.
    if (pal && !pal->stock) {
      for (size_t i = 0; i < n && i < pal->entries.size(); ++i) {
        const PALETTEENTRY& e = pal->entries[i];
        table.push_back((uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue);
      }
      table.resize(n, 0);
    } else if (nbits == 4) {
      table.assign(kVga16, kVga16 + 16);
    } else {
      table = Standard256();
    }
  }
  // The table is written even when bits is null, so the caller's info must have room for 16
  // entries at 4 bits and 256 at 8 bits.
  for (size_t i = 0; i < table.size(); ++i) {
    RGBQUAD q{static_cast<BYTE>(table[i]), static_cast<BYTE>(table[i] >> 8), static_cast<BYTE>(table[i] >> 16), 0};
    std::memcpy(&info->bmiColors[i], &q, sizeof q);
  }
  // The layout follows the bitmap's own width, and the caller's width and height are overwritten
  // to match. The output buffer must therefore be sized from the bitmap, not from what the header
  // held before.
  uint64_t row = DibRowBytes(s.width, nbits);
  h.biWidth = s.width;
  h.biHeight = s.height;
  h.biPlanes = 1;
  h.biSizeImage = static_cast<DWORD>(row * static_cast<uint64_t>(s.height));
  h.biClrUsed = 0;
  if (!bits) return 1;
  if (start >= static_cast<UINT>(s.height)) return 0;
  UINT n = std::min<UINT>(lines, static_cast<UINT>(s.height) - start);
  auto* out = static_cast<uint8_t*>(bits);
  for (UINT r = 0; r < n; ++r) {
    uint8_t* o = out + row * r;
    // The 1-bit and 4-bit cases OR into the row, so it must start at zero; this also clears the
    // padding.
    std::memset(o, 0, static_cast<size_t>(row));
    int32_t y = s.height - 1 - static_cast<int32_t>(start + r);
    const uint32_t* p = s.px.data() + static_cast<size_t>(y) * static_cast<size_t>(s.width);
    for (int32_t x = 0; x < s.width; ++x) {
      uint32_t v = p[x] & 0xFFFFFF;
      switch (nbits) {
        case 1:
          // The leftmost pixel is the highest bit, so x=10 sets 0x80 >> 2 = 0x20 in byte 1.
          if (ToMono(v)) o[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
          break;
        case 4:
          o[x >> 1] |= static_cast<uint8_t>(NearestIndex(table, v) << ((x & 1) ? 0 : 4));
          break;
        case 8: o[x] = static_cast<uint8_t>(NearestIndex(table, v)); break;
        case 24:
          o[3 * x] = static_cast<uint8_t>(v);
          o[3 * x + 1] = static_cast<uint8_t>(v >> 8);
          o[3 * x + 2] = static_cast<uint8_t>(v >> 16);
          break;
        case 32:
          o[4 * x] = static_cast<uint8_t>(v);
          o[4 * x + 1] = static_cast<uint8_t>(v >> 8);
          o[4 * x + 2] = static_cast<uint8_t>(v >> 16);
          o[4 * x + 3] = 0;
          break;
      }
    }
  }
  return static_cast<int>(n);
}

// The size comes from header, while the pixel format comes from info when it is given. Without
// CBM_INIT the bits are not read and only a bitmap of that size is made.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  Dc* dc = FindDc(hdc);
  if (!dc || !header) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Rec(*dc, "CreateDIBitmap " + std::to_string(init));
  int32_t w, h;
  if (header->biSize == sizeof(BITMAPCOREHEADER)) {
    auto* c = reinterpret_cast<const BITMAPCOREHEADER*>(header);
    w = c->bcWidth;
    h = c->bcHeight;
  } else {
    w = header->biWidth;
    // The sign only tells the row order, so it is dropped. INT32_MIN has no absolute value in 32
    // bits and becomes 0.
    h = header->biHeight == INT32_MIN ? 0 : std::abs(header->biHeight);
  }
  Surface decoded;
  if (init & CBM_INIT) {
    const auto* fmt = info ? &info->bmiHeader : header;
    // Decoding comes before the bitmap is made, so bad data leaves no handle behind. The sizes
    // must agree because the decoded pixels replace those of a surface made w by h.
    if (!DecodeDib(fmt, bits, usage, static_cast<const Palette*>(dc->state.palette.get()), &decoded) ||
        decoded.width != w || decoded.height != h) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  HBITMAP made = CreateCompatibleBitmap(hdc, w, h);
  auto bm = SharedAs<Bitmap>(made, Kind::Bitmap);
  if (!bm || bm->stock) return nullptr;
  if (init & CBM_INIT) {
    bool mono = bm->surface.mono;
    bm->surface.px = std::move(decoded.px);
    // A monochrome bitmap keeps ToMono values instead of colours, so the decoded pixels are
    // reduced in place.
    if (mono)
      for (auto& p : bm->surface.px) p = ToMono(p);
  }
  return made;
}

// Decodes the whole DIB to a top-first surface, then either stores it as a metafile record or
// draws it through BlitSurface. Returns the full height of the DIB on both paths, not the number
// of rows used, and 0 when the DIB cannot be decoded.
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int src_x, int src_y,
                  int src_width, int src_height, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  Rec(*dc, "StretchDIBits " + std::to_string(x) + " " + std::to_string(y) + " " +
               std::to_string(width) + " " + std::to_string(height));
  if (!info) return 0;
  Surface s;
  if (!DecodeDib(&info->bmiHeader, bits, usage, static_cast<const Palette*>(dc->state.palette.get()), &s))
    return 0;
  // A core header has no biHeight at that place and no sign for the row order, so the field is
  // read only for the larger headers.
  bool top_down = info->bmiHeader.biSize >= sizeof(BITMAPINFOHEADER) && info->bmiHeader.biHeight < 0;
  // Source rectangle in surface rows (top first).
  int64_t sy = top_down ? src_y : int64_t{s.height} - src_y - src_height;
  if (dc->meta) {
    std::vector<uint8_t> packed = PackSurface24(s);
    // The words run from the last argument of the call back to the first, with rop split low word
    // first. The source y is turned back to count from the bottom, because PackSurface24 writes
    // bottom-up rows even when the caller's DIB was top-down.
    std::vector<uint16_t> params = {
        static_cast<uint16_t>(rop), static_cast<uint16_t>(rop >> 16), static_cast<uint16_t>(DIB_RGB_COLORS),
        static_cast<uint16_t>(src_height), static_cast<uint16_t>(src_width),
        static_cast<uint16_t>(s.height - (sy + src_height)), static_cast<uint16_t>(src_x),
        static_cast<uint16_t>(height), static_cast<uint16_t>(width), static_cast<uint16_t>(y),
        static_cast<uint16_t>(x)};
    // The loop below reads bytes in pairs, so the size is made even first.
    packed.resize((packed.size() + 1) & ~size_t{1}, 0);
    for (size_t i = 0; i < packed.size(); i += 2)
      params.push_back(static_cast<uint16_t>(packed[i] | (packed[i + 1] << 8)));
    MetaRecordWords(*dc, 0x0F43, params);
    return s.height;
  }
  // Both corners are mapped, since the mapping may scale or reverse an axis; the far corner is
  // summed in 64 bits and clamped to avoid overflow.
  POINT a = ToDevice(dc->state, POINT{x, y});
  POINT b = ToDevice(dc->state, POINT{static_cast<LONG>(std::clamp<int64_t>(int64_t{x} + width, INT32_MIN, INT32_MAX)),
                                      static_cast<LONG>(std::clamp<int64_t>(int64_t{y} + height, INT32_MIN, INT32_MAX))});
  RECT to{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  // A reversed destination and a negative source extent cancel out, so the picture is mirrored
  // only when exactly one of them holds.
  bool flip_x = (b.x < a.x) != (src_width < 0), flip_y = (b.y < a.y) != (src_height < 0);
  // A negative extent reaches back from its origin: src_x 50 with src_width -20 starts at 30 and
  // covers 20 columns.
  int64_t sx0 = src_width < 0 ? int64_t{src_x} + src_width : src_x;
  int64_t sy0 = src_height < 0 ? sy + src_height : sy;
  RECT from{static_cast<LONG>(std::clamp<int64_t>(sx0, INT32_MIN / 2, INT32_MAX / 2)),
            static_cast<LONG>(std::clamp<int64_t>(sy0, INT32_MIN / 2, INT32_MAX / 2)), 0, 0};
  // Right and bottom are derived from the clamped left and top, so those must be set first.
  from.right = static_cast<LONG>(std::clamp<int64_t>(int64_t{from.left} + std::abs(int64_t{src_width}), INT32_MIN, INT32_MAX));
  from.bottom = static_cast<LONG>(std::clamp<int64_t>(int64_t{from.top} + std::abs(int64_t{src_height}), INT32_MIN, INT32_MAX));
  (void)flip_x;
  (void)flip_y;
  // Mirroring is passed as a negative extent, while the origin stays the left and top of the
  // source rectangle.
  BlitSurface(*dc, to, s, from.left, from.top, flip_x ? -(from.right - from.left) : from.right - from.left,
              flip_y ? -(from.bottom - from.top) : from.bottom - from.top, rop, RGB(255, 255, 255), true);
  return s.height;
}
