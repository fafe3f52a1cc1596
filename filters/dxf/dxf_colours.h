// The DXF colour numbers as colours: the 16 palette colours and the
// 256-entry map of the import options, their defaults, and the lookup
// every conversion uses.
#pragma once

#include <cstdint>

namespace dxf {

struct DxfColours {
  uint32_t palette[16];
  uint32_t map[256];  // entry n - 1 for DXF colour n
};

// The default palette and map for a window background colour (0x00BBGGRR).
void MakeDxfDefaultColours(DxfColours& colours, uint32_t window);
// The colour of a DXF number: its absolute value 1 to 255 the map's entry,
// 0 the last palette colour, 256 and above the window colour.
uint32_t MapDxfColor(const DxfColours& colours, int32_t number);
// The system's window background colour.
uint32_t DxfWindowColour();

}  // namespace dxf
