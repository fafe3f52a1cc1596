// The items of graphic records shared by the record coder and the kind-data
// coder: tags, flag and settings bits, reals at the file's precision, typed
// items, points, chunked byte reads.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "native_file.h"

namespace qvw::record {

constexpr int32_t kGraphicsError = SectionReadError(kSectionGraphics);
constexpr uint32_t kFlagExtentsDirty = 0x10;
constexpr uint32_t kFlagRegenerate = 0x20;
constexpr uint32_t kFlagsNotRead = 0x4 | 0x400000;
constexpr uint32_t kFlagRootRead = 0x20000;
// Tree-structure bits: a file never moves a graphic in or out of a root.
constexpr uint32_t kFlagsStructure = 0x100 | 0x2000;
constexpr uint32_t kFlagVertexNoData = 0x4000 | 0x8000;
constexpr uint32_t kSettingExtents = 0x2;
constexpr uint32_t kSettingDropRepeats = 0x80;
constexpr uint32_t kSettingRenumber = 0x4000;
constexpr uint16_t kDefaultVertexFlags = 0xF3;
constexpr uint32_t kKindDataChunk = 65536;
// The text archive continues a block read in pieces only at its line ends.
static_assert(kKindDataChunk % 16 == 0);
constexpr double kFlatZ = 1e-7;

// Attribute tags.
enum : uint8_t {
  kTagLayer = 1,
  kTagPenColor = 2,
  kTagPenWidth = 3,
  kTagPenStyle = 4,
  kTagPenScale = 5,
  kTagBrushColor = 6,
  kTagBrushAngle = 7,
  kTagBrushStyle = 8,
  kTagBrushScale = 9,
  kTagClosed = 10,
  kTagRegen = 11,
  kTagKind = 12,
  kTagScaleSystem = 13,
  kTagFlags = 14,
  kTagInfo = 15,
  kTagVertexFlags = 16,
  kTagTextStyle = 17,
  kTagKindData = 18,
  kTagPoint = 19,
  kTagExtents = 20,
  kTagId = 23,
  kTagTextFormat = 24,
  kTagTextFont = 25,
  kTagTree = 26,
  kTagReferencePoint = 27,
  kTagMatrix = 28,
  kTagMeshCounts = 29,
  kTagFacet = 30,
  kTagFacetCount = 31,
  kTagTextMode = 32,
  kTagGlyphSlant = 33,
  kTagBrushFlags = 34,
  kTagOriginX = 35,
  kTagOriginY = 36,
  kTagLongInfo = 40,
};

inline bool FullPrecision(const NativeFileContext& c) { return (c.settings & kSettingFullPrecision) != 0; }

inline void WriteReal(NativeFileContext& c, double v) {
  if (FullPrecision(c))
    c.archive->WriteDouble(v);
  else
    c.archive->WriteFloat(static_cast<float>(v));
}
inline double ReadReal(NativeFileContext& c) {
  return FullPrecision(c) ? c.archive->ReadDouble() : static_cast<double>(c.archive->ReadFloat());
}

inline void Item(NativeFileContext& c, uint8_t tag, uint8_t type) {
  c.archive->WriteItemTag(kSectionGraphics, tag);
  c.archive->WriteItemType(type);
}
inline void WriteStringItem(NativeFileContext& c, uint8_t tag, const char* text) {
  Item(c, tag, kTypeString);
  c.archive->WriteString(text);
}

inline void WritePoint(NativeFileContext& c, double x, double y, double z) {
  if (std::fabs(z) <= kFlatZ) {
    Item(c, kTagPoint, kTypePoint2D);
    WriteReal(c, x);
    WriteReal(c, y);
  } else {
    Item(c, kTagPoint, kTypePoint3D);
    WriteReal(c, x);
    WriteReal(c, y);
    WriteReal(c, z);
  }
}

inline TableRecord* Blocks(NativeFileContext& c) { return DrawingGetTable(c.drawing, "_Blocks_"); }
inline TableRecord* LineStyles(NativeFileContext& c) { return DrawingGetTable(c.drawing, "_LineStyles_"); }
inline TableRecord* BrushStyles(NativeFileContext& c) { return DrawingGetTable(c.drawing, "_BrushStyles_"); }

// A pending kind-data read: the bytes arrive in chunks, so a length that
// the stream cannot hold fails at the stream's end without a large buffer.
inline bool ReadBytes(NativeArchive& a, uint32_t length, std::vector<uint8_t>& out) {
  out.clear();
  while (out.size() < length) {
    size_t n = std::min<size_t>(kKindDataChunk, length - out.size());
    size_t at = out.size();
    out.resize(at + n);
    a.ReadBlock(out.data() + at, static_cast<uint32_t>(n));
    if (!a.IsGood()) return false;
  }
  return true;
}

// Kind data (tag 18): written after a graphic's content, read into `g`.
void WriteKindData(NativeFileContext& c, GraphicRecord* g);
int32_t ReadKindData(NativeFileContext& c, GraphicRecord* g);

}  // namespace qvw::record
