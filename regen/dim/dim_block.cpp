// The dimension parameter block: its layout written, the current-block
// test, and a graphic's block found, made or upgraded.
#include <algorithm>
#include <cstring>

#include "dim.h"
#include "regen/block.h"

namespace qv::rulegen {

using namespace qv::regen;

bool DimBlockIsCurrent(const uint8_t* block, int32_t length) {
  if (!block || length < kBlockSize) return false;
  return ReadI32(block, kLastEntry) == 39 && ReadI32(block, kLastEntry + 4) == kLastEntry + 8 &&
         ReadI32(block, kLastEntry + 8) == VT_UI2;
}

void DimWriteDefaultBlock(uint8_t* block) {
  if (!block) return;
  WriteI32(block, 0, kBlockSize);
  WriteI32(block, 4, kDimProperties);
  for (const DimEntry& e : kDimLayout) {
    WriteI32(block, e.offset, e.number);
    WriteI32(block, e.offset + 4, e.offset + 8);
    WriteI32(block, e.offset + 8, e.type);
    const int32_t at = e.offset + 12;
    switch (e.type) {
      case VT_UI2: WriteU16(block, at, static_cast<uint16_t>(e.initial)); break;
      case VT_UI4: WriteU32(block, at, static_cast<uint32_t>(e.initial)); break;
      default: WriteF64(block, at, e.initial); break;
    }
  }
}

GraphicRecord* DimGetParameterBlock(GraphicRecord* graphic) {
  if (!graphic) return nullptr;
  GraphicRecord* old = FirstDataChild(graphic);
  if (old && DimBlockIsCurrent(DataOf(old), DataLength(old))) return old;
  GraphicRecord* made = AddDataChild(graphic, kBlockSize);
  if (!made) return nullptr;
  uint8_t* b = DataOf(made);
  DimWriteDefaultBlock(b);
  if (old) {
    // What the old block holds is kept; the header and the last entry are
    // those of a current block.
    const int32_t n = std::min(DataLength(old), kBlockSize);
    if (n > 0) std::memcpy(b, DataOf(old), static_cast<size_t>(n));
    WriteI32(b, 0, kBlockSize);
    WriteI32(b, 4, kDimProperties);
    WriteI32(b, kLastEntry, 39);
    WriteI32(b, kLastEntry + 4, kLastEntry + 8);
    WriteI32(b, kLastEntry + 8, VT_UI2);
    WriteU16(b, kLastEntry + 12, 0);
    GraphicDispose(&old);
  }
  DrawingRecord* drawing = GraphicGetDrawing(graphic);
  if (!drawing) drawing = AppGetActiveDrawing(AppGetCurrentApp());
  DimApplyVariables(graphic, made, drawing);
  return made;
}

}  // namespace qv::rulegen
