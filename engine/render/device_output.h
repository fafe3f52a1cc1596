// Internal side of device output: the stock-object tests, the checks and
// readers of packed DIBs that brush styles and fills use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gdi/gdi.h"

namespace qv::engine {

// 1 when the object is one of the stock objects of its kind (never deleted).
bool IsStockPen(HGDIOBJ object);
bool IsStockBrush(HGDIOBJ object);
bool IsStockFont(HGDIOBJ object);

// What a checked DIB holds: header size, size, bit count, colour entries,
// and the offsets of its colour table and bits in the block.
struct DibLayout {
  uint32_t header_size;
  int32_t width, height;
  int32_t bits;
  uint32_t colours;
  size_t table_bytes;
  size_t image_bytes;  // computed from the size and bit count
  size_t total;        // header + table + image
};
// The largest image accepted, in bytes.
constexpr uint64_t kMaxDibImage = uint64_t{1} << 28;
// Checks the packed DIB of the given size (the rules of modlx/device.h).
bool DibCheck(const void* dib, size_t size, DibLayout* out);

// Reads a bitmap file (with or without its 14-byte file header; an info or
// core header) into an engine block holding a packed DIB with an info
// header; *size gets its size.  Null for a file that cannot be opened or
// whose headers are not valid; a file shorter than its image leaves the
// rest of the image zero.
void* DibReadFile(const char* file, int32_t* size);
// An engine block with at most 8 by 8 pixels of the DIB: a DIB of at most
// 8 by 8 is copied whole, a larger one of at least 8 by 8 is cut to its
// top 8 rows and first 8 columns; null otherwise.
void* BrushPatternFromDib(const void* dib, int32_t size, int32_t* out_size);
// A device bitmap of the DIB for the DC; null on a metafile DC.
HBITMAP DeviceBitmapFromDib(HDC dc, const void* dib, int32_t size);

// The brush-bitmap reader of brush styles: DibReadFile then
// BrushPatternFromDib.
void* ReadBrushBitmapFile(const char* file, int32_t* size);

}  // namespace qv::engine
