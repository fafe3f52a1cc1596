// The metafile record layer: the placeable and standard headers, the
// record cursor over a file held in memory, and the parameter block of one
// record.  Every read is bounds-checked: a field past the bytes the file
// really has reads 0, and counts are checked against the block's real length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wmf {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr size_t kPlaceableSize = 22;
constexpr size_t kHeaderSize = 18;

// Function numbers of the records the import plays.
enum Function : uint16_t {
  kEof = 0x0000,
  kRealizePalette = 0x0035,
  kSetPalEntries = 0x0037,
  kCreatePalette = 0x00F7,
  kSetMapMode = 0x0103,
  kSetPolyFillMode = 0x0106,
  kPaintRegion = 0x012B,
  kSelectObject = 0x012D,
  kSetTextAlign = 0x012E,
  kResizePalette = 0x0139,
  kDibCreatePatternBrush = 0x0142,
  kDeleteObject = 0x01F0,
  kCreatePatternBrush = 0x01F9,
  kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kSetViewportExt = 0x020E,
  kOffsetWindowOrg = 0x020F,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kFillRegion = 0x0228,
  kSelectPalette = 0x0234,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC,
  kCreateBitmapIndirect = 0x02FD,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kScaleWindowExt = 0x0410,
  kScaleViewportExt = 0x0412,
  kEllipse = 0x0418,
  kRectangle = 0x041B,
  kAnimatePalette = 0x0436,
  kTextOut = 0x0521,
  kPolyPolygon = 0x0538,
  kRoundRect = 0x061C,
  kDrawText = 0x062F,
  kCreateBitmap = 0x06FE,
  kCreateRegion = 0x06FF,
  kArc = 0x0817,
  kPie = 0x081A,
  kChord = 0x0830,
  kDibBitBlt = 0x0940,
  kExtTextOut = 0x0A32,
  kStretchBlt = 0x0B23,
  kDibStretchBlt = 0x0B41,
  kStretchDib = 0x0F43,
};

// Little-endian reads from a byte range; 0 past its end.
class Bytes {
 public:
  Bytes() = default;
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t size() const { return size_; }
  const uint8_t* data() const { return data_; }
  uint8_t Byte(size_t at) const { return at < size_ ? data_[at] : 0; }
  uint16_t U16(size_t at) const {
    return static_cast<uint16_t>(Byte(at) | (Byte(at + 1) << 8));
  }
  int16_t S16(size_t at) const { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(size_t at) const { return U16(at) | (static_cast<uint32_t>(U16(at + 2)) << 16); }
  // Word `i` of the block (signed and unsigned).
  int16_t Word(size_t i) const { return S16(2 * i); }
  uint16_t UWord(size_t i) const { return U16(2 * i); }
  // True when `count` bytes from `at` lie inside the block (64-bit sums).
  bool Has(uint64_t at, uint64_t count) const { return at <= size_ && count <= size_ - at; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

struct MetaHeader {
  uint16_t type = 0;
  uint16_t header_words = 0;
  uint16_t version = 0;
  uint32_t size_words = 0;
  uint16_t objects = 0;
  uint32_t max_record = 0;
  uint16_t parameters = 0;
};

// Where the standard header starts: 22 after a placeable header whose key
// and checksum are right, else 0.
size_t HeaderStart(Bytes file);
// The XOR of the first ten words of a placeable header.
uint16_t PlaceableChecksum(Bytes placeable);
// The standard header at `at`; false when fewer than 18 bytes remain.
bool ReadMetaHeader(Bytes file, size_t at, MetaHeader* out);

// One record: its function and its parameters (only the bytes the file
// has; the size word may promise more).
struct Record {
  uint32_t size_words = 0;
  uint16_t function = 0;
  Bytes params;
};

// Walks the records after the header.  Next() is false at the end of the
// file or before a head shorter than six bytes.
class RecordCursor {
 public:
  RecordCursor(Bytes file, size_t start) : file_(file), at_(start) {}
  bool Next(Record* out);
  size_t position() const { return at_; }

 private:
  Bytes file_;
  size_t at_;
};

}  // namespace wmf
