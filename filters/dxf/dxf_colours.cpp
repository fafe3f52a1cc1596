// The default DXF colour map and the colour of a DXF colour number.
#include "dxf_colours.h"

#include <cstdlib>

#include "win/metrics.h"

namespace dxf {

namespace {

// Builds the default palette and colour map and looks colours up in them. MakeDxfDefaultColours
// fills the map in ranges, then changes entries that would vanish against the window background,
// so that step must follow the filling.
constexpr uint32_t kPalette[16] = {0x000000, 0xC0C0C0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FFFF,
                                   0xFFFFFF, 0x808080, 0x000080, 0x008000, 0x800000, 0x808000, 0x800080, 0x008080};
constexpr uint32_t kFirstNine[9] = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000,
                                    0xFF00FF, 0xFFFFFF, 0x000000, 0xC0C0C0};
constexpr uint32_t kHues[24] = {0x0000FF, 0x0040FF, 0x0080FF, 0x00C0FF, 0x00FFFF, 0x00FFC0, 0x00FF80, 0x00FF40,
                                0x00FF00, 0x40FF00, 0x80FF00, 0xC0FF00, 0xFFFF00, 0xFFC000, 0xFF8000, 0xFF4000,
                                0xFF0000, 0xFF0040, 0xFF0080, 0xFF00C0, 0xFF00FF, 0xC000FF, 0x8000FF, 0x4000FF};
constexpr uint32_t kGreys[6] = {0x000000, 0x333333, 0x666666, 0x999999, 0xCCCCCC, 0xFFFFFF};

}  // namespace

void MakeDxfDefaultColours(DxfColours& c, uint32_t window) {
  for (int i = 0; i < 16; ++i) c.palette[i] = kPalette[i];
  for (int i = 0; i < 9; ++i) c.map[i] = kFirstNine[i];
  for (int h = 0; h < 24; ++h) {
    uint32_t r = kHues[h] & 0xFF, g = (kHues[h] >> 8) & 0xFF, b = (kHues[h] >> 16) & 0xFF;
    c.map[(h + 1) * 10 - 1] = kHues[h];
    for (int j = 1; j <= 9; ++j) {
      // Each shade scales the one before it, not the pure hue, so the ramp darkens fast: 255 gives
      // 229, then 183, then 128.
      r = (10 - j) * r / 10;
      g = (10 - j) * g / 10;
      b = (10 - j) * b / 10;
      c.map[(h + 1) * 10 - 1 + j] = r | (g << 8) | (b << 16);
    }
  }
  for (int i = 0; i < 6; ++i) c.map[249 + i] = kGreys[i];
  c.map[255] = 0xFFFFFF;  // no DXF number reaches it through the map
  window &= 0xFFFFFF;
  // An entry equal to the background would be invisible; it becomes black, or nearly black when
  // the window itself is black.
  const uint32_t instead = window == 0 ? 0x000001 : 0x000000;
  for (uint32_t& m : c.map)
    if (m == window) m = instead;
  const uint32_t sum = (window & 0xFF) + ((window >> 8) & 0xFF) + ((window >> 16) & 0xFF);
  // Colour 7 is set last to contrast with the window: a white one sums to 765 and gives black.
  c.map[6] = sum > 254 ? 0x000000 : 0xFFFFFF;
}

uint32_t MapDxfColor(const DxfColours& c, int32_t number) {
  // Widening to 64 bits first keeps the absolute value of INT32_MIN representable.
  const int64_t n = std::llabs(static_cast<int64_t>(number));
  if (n == 0) return c.palette[15];
  if (n <= 255) return c.map[n - 1];
  return DxfWindowColour();
}

uint32_t DxfWindowColour() { return static_cast<uint32_t>(GetSysColor(COLOR_WINDOW)) & 0xFFFFFF; }

}  // namespace dxf
