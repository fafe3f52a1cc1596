// Icons and cursors from a module's resources: the group directories
// (GROUP_ICON, GROUP_CURSOR), the images they name (ICON, CURSOR: a DIB
// of twice the height holding the colour or XOR image over the AND mask, a
// cursor's led by its hot spot), read with every size checked, and
// LoadCursor of a module's own cursors.
#include <algorithm>
#include <cstring>

#include "win/icon_resource.h"
#include "win/resource.h"
#include "win/system.h"

namespace qv::win {

namespace {

uint32_t U16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return U16(p) | (U16(p + 2) << 16); }
int32_t S32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

}  // namespace

int PickGroupImage(const void* group, size_t size, bool cursor, int width, int height) {
  const auto* p = static_cast<const uint8_t*>(group);
  if (!p || size < 6 || U16(p) != 0 || U16(p + 2) != (cursor ? 2u : 1u)) return -1;
  const uint32_t count = U16(p + 4);
  if (!count || (size - 6) / 14 < count) return -1;
  int best = -1;
  long best_score = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = p + 6 + 14 * i;
    // Icons keep byte sizes (0 for 256); cursors 16-bit sizes, the height doubled.
    int w = cursor ? static_cast<int>(U16(e)) : (e[0] ? e[0] : 256);
    int h = cursor ? static_cast<int>(U16(e + 2)) / 2 : (e[1] ? e[1] : 256);
    const uint32_t bits = U16(e + 6);
    const long score = std::labs(static_cast<long>(w) - width) + std::labs(static_cast<long>(h) - height);
    // The nearest size, then the most colours.
    const long key = score * 64 - static_cast<long>(std::min<uint32_t>(bits, 32));
    if (best < 0 || key < best_score) {
      best = static_cast<int>(U16(e + 12));
      best_score = key;
    }
  }
  return best;
}

bool ParseIconImage(const void* data, size_t size, bool cursor, CursorImage* out) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (!p || !out) return false;
  CursorImage img;
  if (cursor) {
    if (size < 4) return false;
    img.hot_x = static_cast<int32_t>(U16(p));
    img.hot_y = static_cast<int32_t>(U16(p + 2));
    p += 4;
    size -= 4;
  }
  if (size < 40 || U32(p) < 40 || U32(p) > size) return false;
  const uint32_t header = U32(p);
  const int32_t w = S32(p + 4), h2 = S32(p + 8);
  const uint32_t planes = U16(p + 12), bits = U16(p + 14), compression = U32(p + 16);
  uint32_t used = U32(p + 32);
  if (w < 1 || w > 256 || h2 < 2 || h2 > 512 || (h2 & 1) || planes != 1 || compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  const int32_t h = h2 / 2;
  if (bits <= 8) {
    if (!used || used > (1u << bits)) used = 1u << bits;
  } else {
    used = 0;
  }
  const size_t palette_at = header, palette_bytes = static_cast<size_t>(used) * 4;
  const size_t xor_row = (static_cast<size_t>(w) * bits + 31) / 32 * 4, and_row = (static_cast<size_t>(w) + 31) / 32 * 4;
  const size_t xor_at = palette_at + palette_bytes, and_at = xor_at + xor_row * static_cast<size_t>(h);
  if (and_at > size || and_row * static_cast<size_t>(h) > size - and_at) return false;
  img.width = w;
  img.height = h;
  const size_t out_row = static_cast<size_t>((w + 15) / 16 * 2);
  img.and_mask.assign(out_row * static_cast<size_t>(h), 0);
  img.xor_mask.assign(img.and_mask.size(), 0);
  std::vector<uint32_t> colour(static_cast<size_t>(w) * static_cast<size_t>(h));
  bool mono = bits == 1;
  auto palette = [&](uint32_t index) -> uint32_t {
    if (index >= used) return 0;
    const uint8_t* q = p + palette_at + index * 4;
    return (static_cast<uint32_t>(q[2]) << 16) | (static_cast<uint32_t>(q[1]) << 8) | q[0];
  };
  for (int32_t y = 0; y < h; ++y) {
    // Rows are stored bottom first.
    const uint8_t* xr = p + xor_at + xor_row * static_cast<size_t>(h - 1 - y);
    const uint8_t* ar = p + and_at + and_row * static_cast<size_t>(h - 1 - y);
    for (int32_t x = 0; x < w; ++x) {
      uint32_t px = 0;
      switch (bits) {
        case 1: px = palette((xr[x / 8] >> (7 - x % 8)) & 1); break;
        case 4: px = palette((xr[x / 2] >> (x % 2 ? 0 : 4)) & 0xF); break;
        case 8: px = palette(xr[x]); break;
        case 24: px = (static_cast<uint32_t>(xr[x * 3 + 2]) << 16) | (static_cast<uint32_t>(xr[x * 3 + 1]) << 8) | xr[x * 3]; break;
        default: px = (static_cast<uint32_t>(xr[x * 4 + 2]) << 16) | (static_cast<uint32_t>(xr[x * 4 + 1]) << 8) | xr[x * 4]; break;
      }
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
      colour[at] = px;
      if (px != 0 && px != 0xFFFFFF) mono = false;
      const size_t byte = static_cast<size_t>(y) * out_row + static_cast<size_t>(x / 8);
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      if ((ar[x / 8] >> (7 - x % 8)) & 1) img.and_mask[byte] |= bit;
      if (px) img.xor_mask[byte] |= bit;
    }
  }
  // Black-and-white images need no colour image: the XOR mask says it all.
  if (!mono) img.colour = std::move(colour);
  *out = std::move(img);
  return true;
}

bool ReadPackedDib(const void* data, size_t size, PackedDib* out) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (!p || !out || size < 12) return false;
  PackedDib d;
  const uint32_t header = U32(p);
  uint32_t colours = 0, entry = 4;
  if (header == 12) {
    d.width = static_cast<int32_t>(U16(p + 4));
    d.height = static_cast<int32_t>(U16(p + 6));
    if (U16(p + 8) != 1) return false;
    d.bit_count = U16(p + 10);
    entry = 3;
    if (d.bit_count <= 8) colours = 1u << d.bit_count;
  } else {
    if (header < 40 || header > size) return false;
    d.width = S32(p + 4);
    d.height = S32(p + 8);
    if (U16(p + 12) != 1 || U32(p + 16) != 0) return false;  // one plane, BI_RGB
    d.bit_count = U16(p + 14);
    colours = U32(p + 32);
    if (d.bit_count <= 8 && (!colours || colours > (1u << d.bit_count))) colours = 1u << d.bit_count;
    if (d.bit_count > 8 && colours > 256) return false;
  }
  const uint32_t b = d.bit_count;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) return false;
  const int64_t h = d.height < 0 ? -static_cast<int64_t>(d.height) : d.height;
  if (d.width < 1 || d.width > 32767 || h < 1 || h > 32767) return false;
  d.header = 0;
  d.palette = header;
  const size_t palette_bytes = static_cast<size_t>(colours) * entry;
  if (palette_bytes > size - header) return false;
  d.bits = header + palette_bytes;
  const size_t row = (static_cast<size_t>(d.width) * b + 31) / 32 * 4;
  d.bits_size = row * static_cast<size_t>(h);
  if (d.bits_size > size - d.bits) return false;
  *out = d;
  return true;
}

HICON LoadIconResource(HINSTANCE module, LPCSTR name, bool cursor, int width, int height) {
  HRSRC g = FindResource(module, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
  if (!g) return nullptr;
  const int id = PickGroupImage(LockResource(LoadResource(module, g)), SizeofResource(module, g), cursor, width, height);
  HRSRC r = id > 0 ? FindResource(module, MAKEINTRESOURCE(id), cursor ? RT_CURSOR : RT_ICON) : nullptr;
  CursorImage img;
  if (!r || !ParseIconImage(LockResource(LoadResource(module, r)), SizeofResource(module, r), cursor, &img)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  if (!cursor) img.hot_x = img.width / 2, img.hot_y = img.height / 2;
  return reinterpret_cast<HICON>(NewCursor(std::move(img)));
}

}  // namespace qv::win
