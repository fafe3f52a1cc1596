// The metafile's palette records against the application's palette: entry
// changes by palette animation, resizing, palettes made from palette
// objects and selected as the application's, and the mapping of the file's
// colours to the nearest entry of the application's palette.
#include <cstddef>
#include <cstring>
#include <vector>

#include "gdi/palette_colors.h"
#include "modlx/app_palette.h"
#include "wmf_reader.h"

namespace wmf {

namespace {

// The entries of a palette block (start or version word, count, then the
// entries); false when the count does not fit.
bool Entries(const Bytes& p, std::vector<PALETTEENTRY>* out) {
  const uint16_t count = p.UWord(1);
  if (!p.Has(4, 4ull * count)) return false;
  out->resize(count);
  for (uint16_t i = 0; i < count; ++i) {
    const size_t at = 4 + 4 * static_cast<size_t>(i);
    (*out)[i] = PALETTEENTRY{p.Byte(at), p.Byte(at + 1), p.Byte(at + 2), p.Byte(at + 3)};
  }
  return true;
}

}  // namespace

int32_t WmfReader::MapColor(uint32_t color) const {
  const uint32_t rgb = color & 0x00FFFFFFu;
  if (!map_palette_) return static_cast<int32_t>(rgb);
  const UINT index = GetNearestPaletteIndex(map_palette_, rgb);
  PALETTEENTRY e{};
  if (index == CLR_INVALID || GetPaletteEntries(map_palette_, index, 1, &e) != 1) return static_cast<int32_t>(rgb);
  return static_cast<int32_t>(RGB(e.peRed, e.peGreen, e.peBlue));
}

const Object* WmfReader::ObjectOf(uint16_t index, uint16_t function) const {
  if (index >= objects_.size() || objects_[index].function != function) return nullptr;
  return &objects_[index];
}

// META_SETPALENTRIES and META_ANIMATEPALETTE: the entries go into the
// application's palette by animation (which stays inside the palette).
int32_t WmfReader::PaletteEntries(const Bytes& p) {
  HPALETTE palette = app_ ? AppGetPalette(app_) : nullptr;
  if (!settings_.load_palette || !palette) return 1;
  std::vector<PALETTEENTRY> entries;
  if (!Entries(p, &entries)) return kReadError;
  if (!entries.empty()) AnimatePalette(palette, p.UWord(0), static_cast<UINT>(entries.size()), entries.data());
  return 1;
}

int32_t WmfReader::ResizeAppPalette(const Bytes& p) {
  if (!settings_.load_palette) return 1;
  const uint16_t size = p.UWord(0);
  if (size < 1 || size > 256) return kReadError;
  HPALETTE palette = app_ ? AppGetPalette(app_) : nullptr;
  if (palette && !ResizePalette(palette, size)) return kReadError;
  return 1;
}

// A palette object's data made into a palette that becomes the
// application's (when it can be made).
int32_t WmfReader::SelectPaletteData(const Object& o) {
  if (o.bytes < 8 || o.data.size() < 8) return settings_.load_palette ? kReadError : 1;
  if (!settings_.load_palette || !app_) return 1;
  std::vector<PALETTEENTRY> entries;
  if (!Entries(Bytes(o.data.data(), o.data.size()), &entries)) return kReadError;
  if (entries.empty() || entries.size() > 256) return 1;
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * entries.size());
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(entries.size());
  std::memcpy(block.data() + offsetof(LOGPALETTE, palPalEntry), entries.data(),
              sizeof(PALETTEENTRY) * entries.size());
  if (HPALETTE made = CreatePalette(lp)) AppSetPalette(app_, made);
  return 1;
}

int32_t WmfReader::SelectPaletteRecord(uint16_t index) {
  if (!settings_.load_palette) return 1;
  const Object* o = ObjectOf(index, kCreatePalette);
  return o ? SelectPaletteData(*o) : 1;
}

}  // namespace wmf
