// Checks of packed device-independent bitmaps and metafile bits that come
// from outside (files, clipboard data): their headers' fields and the
// bytes they need, before anything reads them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::gdi {

struct PackedDibLayout {
  size_t header = 0;  // the header's size (12 for a core header)
  size_t table = 0;   // bytes of the colour table after it
  size_t image = 0;   // bytes of the pixel rows
  int32_t width = 0;
  int32_t height = 0;  // rows, positive whichever way they are stored
  uint16_t bits = 0;
};
// The layout of the packed DIB at p: false unless the header size is one of
// 12, 40, 52, 56, 108 and 124, the planes 1, the bit count 1, 4, 8, 16, 24
// or 32, the image uncompressed, width and height above 0 (an info header
// may store its rows top first, a negative height) within the largest
// bitmap, the colour count within what the bit count allows, and header,
// table and rows within avail bytes (pass SIZE_MAX when the size is not
// known: then only the fields are checked).
bool CheckPackedDib(const void* p, size_t avail, PackedDibLayout* out);

// Whether the bytes hold a sound metafile: the standard header (memory or
// disk type, 9 header words, version 0x100 or 0x300) with its total size
// within avail, every record at least 3 words and inside the total, and
// the object indices of the select, delete and clip records within the
// header's object count.  The metafile's byte size goes to *size.
bool CheckMetafileBits(const void* p, size_t avail, size_t* size);

}  // namespace qv::gdi
