// Palette-relative colours and the nearest colour a device shows
// (GetNearestColor, GetNearestPaletteIndex); palette animation and resizing.
#include <algorithm>
#include <cstdio>

#include "gdi/palette_colors.h"
#include "internal.h"

namespace qv::gdi::detail {

namespace {

// Measures squared RGB distance, so no square root is needed and the order stays the same. The top
// byte of the colour plays no part. An empty list would give index 0, so both callers check for
// entries first.
size_t NearestEntry(const std::vector<PALETTEENTRY>& entries, COLORREF c) {
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  size_t best = 0;
  long best_distance = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    const long dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
    const long d = dr * dr + dg * dg + db * db;
    // A distance of -1 means no candidate yet. The strict comparison keeps the lowest index when
    // two entries are equally near.
    if (best_distance < 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

bool IsPaletteDevice(Dc& dc) { return (CapsValue(dc, RASTERCAPS) & RC_PALETTE) != 0; }

}  // namespace

uint32_t DcColorToPixel(Dc& dc, COLORREF c) {
  const auto* palette = static_cast<const Palette*>(dc.state.palette.get());
  // Only a colour with top byte 0x02 snaps to the DC's palette, and only on a device that reports
  // RC_PALETTE; other cases go to ColorToPixel.
  if ((c >> 24) == 0x02 && palette && !palette->entries.empty() && IsPaletteDevice(dc)) {
    const PALETTEENTRY& e = palette->entries[NearestEntry(palette->entries, c)];
    // Pixels hold red in the high byte, unlike COLORREF: an entry of 255, 128, 0 becomes 0xFF8000.
    return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
  }
  return ColorToPixel(c, palette);
}

}  // namespace qv::gdi::detail

using namespace qv::gdi::detail;

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
  Dc* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  char line[40];
  std::snprintf(line, sizeof line, "GetNearestColor 0x%08X", color);
  Rec(*dc, line);
  if ((color >> 24) > 0x02) return CLR_INVALID;
  return PixelToColor(DcColorToPixel(*dc, color));
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  auto p = SharedAs<Palette>(palette, Kind::Palette);
  if (!p || p->entries.empty()) return CLR_INVALID;
  return static_cast<UINT>(NearestEntry(p->entries, color));
}

BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto p = SharedAs<Palette>(palette, Kind::Palette);
  if (!p || start >= p->entries.size() || (count && !entries)) return FALSE;
  // Clamps the run to the palette's end: 256 entries, start 250 and count 10 change at most 6.
  const size_t n = std::min<size_t>(count, p->entries.size() - start);
  for (size_t i = 0; i < n; ++i) {
    PALETTEENTRY& e = p->entries[start + i];
    // The whole entry is replaced, flags included, so a new value without PC_RESERVED shuts that
    // slot to later animation.
    if (e.peFlags & PC_RESERVED) e = entries[i];
  }
  return TRUE;
}

BOOL ResizePalette(HPALETTE palette, UINT count) {
  auto p = SharedAs<Palette>(palette, Kind::Palette);
  if (!p || count == 0 || count > 256) return FALSE;
  // Growing appends black entries with no flags; shrinking drops the tail.
  p->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
  return TRUE;
}
