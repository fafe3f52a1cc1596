// Parameter blocks: little-endian values at fixed byte offsets of a data
// child's bytes, and the data child that holds a parametric graphic's block.
#pragma once

#include <cstdint>

#include "modlx40.h"

namespace qv::regen {

// Reads and writes at a byte offset, least significant byte first; the
// caller keeps the offset and its value inside the block.  Doubles are
// IEEE 754 at any offset.
int32_t ReadI32(const uint8_t* block, int32_t at);
uint16_t ReadU16(const uint8_t* block, int32_t at);
uint32_t ReadU32(const uint8_t* block, int32_t at);
double ReadF64(const uint8_t* block, int32_t at);
void WriteI32(uint8_t* block, int32_t at, int32_t value);
void WriteU16(uint8_t* block, int32_t at, uint16_t value);
void WriteU32(uint8_t* block, int32_t at, uint32_t value);
void WriteF64(uint8_t* block, int32_t at, double value);

// Whether `size` bytes at `at` lie inside a block of `length` bytes.
inline bool Inside(int32_t length, int32_t at, int32_t size) {
  return at >= 0 && size >= 0 && length >= 0 && at <= length && size <= length - at;
}

// Whether the data child holds a user property set (its data begins with
// the bytes EF FF FF FF "PSEC").
bool IsUserPropertySet(GraphicRecord* child);
// The graphic's first normal data child (kind 14) that is not a user
// property set; null when it has none.
GraphicRecord* FirstDataChild(GraphicRecord* graphic);
// A new data child of `size` zero bytes appended as the graphic's last
// child; null (nothing added) when memory runs out.
GraphicRecord* AddDataChild(GraphicRecord* graphic, int32_t size);
// The bytes and the length of a data child (null and 0 when it has none).
uint8_t* DataOf(GraphicRecord* child);
int32_t DataLength(GraphicRecord* child);

}  // namespace qv::regen
