// Parameter-block bytes and the data child that holds them.
#include "regen/block.h"

#include <cstring>

namespace qv::regen {
namespace {

// Reads and writes little-endian numbers at byte offsets in a block, and finds or makes the data
// child whose bytes form that block. The typed readers and writers go through one byte loop each
// way, so the stored layout depends neither on the host's byte order nor on alignment. They do not
// check bounds: the caller must first know, through DataLength, that the block reaches past the
// offset. FirstDataChild passes over user property sets, and AddDataChild attaches a zero-filled
// block.
uint64_t ReadBytes(const uint8_t* b, int32_t at, int n) {
  uint64_t v = 0;
  // The highest byte is taken first, so the bytes 4E 00 00 00 give 0x4E, which is 78.
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

void WriteBytes(uint8_t* b, int32_t at, int n, uint64_t v) {
  for (int i = 0; i < n; ++i, v >>= 8) b[at + i] = static_cast<uint8_t>(v & 0xFF);
}

constexpr uint8_t kUserSetMark[8] = {0xEF, 0xFF, 0xFF, 0xFF, 'P', 'S', 'E', 'C'};

}  // namespace

int32_t ReadI32(const uint8_t* block, int32_t at) { return static_cast<int32_t>(ReadBytes(block, at, 4)); }
uint16_t ReadU16(const uint8_t* block, int32_t at) { return static_cast<uint16_t>(ReadBytes(block, at, 2)); }
uint32_t ReadU32(const uint8_t* block, int32_t at) { return static_cast<uint32_t>(ReadBytes(block, at, 4)); }
double ReadF64(const uint8_t* block, int32_t at) {
  uint64_t bits = ReadBytes(block, at, 8);
  double v;
  // memcpy moves the bit pattern without the aliasing and alignment trouble of a pointer cast.
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
void WriteI32(uint8_t* block, int32_t at, int32_t value) { WriteBytes(block, at, 4, static_cast<uint32_t>(value)); }
void WriteU16(uint8_t* block, int32_t at, uint16_t value) { WriteBytes(block, at, 2, value); }
void WriteU32(uint8_t* block, int32_t at, uint32_t value) { WriteBytes(block, at, 4, value); }
void WriteF64(uint8_t* block, int32_t at, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  WriteBytes(block, at, 8, bits);
}

uint8_t* DataOf(GraphicRecord* child) { return static_cast<uint8_t*>(GraphicGetKindData(child)); }
int32_t DataLength(GraphicRecord* child) { return DataOf(child) ? GraphicGetKindDataLength(child) : 0; }

bool IsUserPropertySet(GraphicRecord* child) {
  const uint8_t* b = DataOf(child);
  // The length is tested before the compare, so a block of fewer than eight bytes is never read
  // past its end.
  return b && DataLength(child) >= static_cast<int32_t>(sizeof kUserSetMark) &&
         std::memcmp(b, kUserSetMark, sizeof kUserSetMark) == 0;
}

GraphicRecord* FirstDataChild(GraphicRecord* graphic) {
  if (!graphic) return nullptr;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(graphic, &it, 0, GRAPHIC_NORMAL); c; c = GraphicNext(graphic, &it, 0, GRAPHIC_NORMAL))
    if (GraphicGetKind(c) == GRAPHIC_KIND_DATA && !IsUserPropertySet(c)) return c;
  return nullptr;
}

GraphicRecord* AddDataChild(GraphicRecord* graphic, int32_t size) {
  if (!graphic || size < 0) return nullptr;
  void* bytes = MODLXNewEx(size);
  if (!bytes) return nullptr;
  std::memset(bytes, 0, static_cast<size_t>(size));
  GraphicRecord* child = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_DATA, nullptr, 1);
  if (!child) {
    MODLXDisposeEx(bytes);
    return nullptr;
  }
  // From here the bytes belong to the child, and whatever the call hands back is disposed. Only
  // the failure path above frees the new bytes by hand.
  MODLXDisposeEx(GraphicSetKindData(child, bytes, size));
  GraphicAdd(graphic, child);
  return child;
}

}  // namespace qv::regen
