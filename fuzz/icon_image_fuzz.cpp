// Fuzz target: the readers of icon and cursor resources and of packed DIBs
// over arbitrary bytes.  An image read must have the masks and colour image
// its size calls for; a DIB layout accepted must lie within the bytes.
#include <cstddef>
#include <cstdint>

#include "win/icon_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool cursor : {false, true}) {
    qv::win::CursorImage img;
    if (qv::win::ParseIconImage(data, size, cursor, &img)) {
      const size_t bytes = static_cast<size_t>((img.width + 15) / 16 * 2) * static_cast<size_t>(img.height);
      if (img.and_mask.size() != bytes || img.xor_mask.size() != bytes) __builtin_trap();
      if (!img.colour.empty() && img.colour.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height))
        __builtin_trap();
    }
    qv::win::PickGroupImage(data, size, cursor, 32, 32);
  }
  qv::win::PackedDib d;
  if (qv::win::ReadPackedDib(data, size, &d) && (d.bits > size || d.bits_size > size - d.bits)) __builtin_trap();
  return 0;
}
