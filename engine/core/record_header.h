// The fields with which every extents record and every graphic record
// begin, so that the extents operations accept either kind of record.
#pragma once

#include <cfloat>
#include <cstdint>

struct IWrapperLink;

namespace qv::engine {

// Record tags: the first field tells the records apart.
enum RecordTag : int32_t {
  kTagExtents = 0,
  kTagApplication = 1,
  kTagDrawing = 2,
  kTagGraphic = 3,
};

// Header flag bits shared by extents records and graphics.
constexpr uint32_t kFlagExtentsDirty = 0x10;
// Graphic flags that the extents code reads.
constexpr uint32_t kGraphicNeedsRegen = 0x20;
constexpr uint32_t kGraphicRoot = 0x100;
constexpr uint32_t kGraphicUnlimited = 0x200;
constexpr uint32_t kGraphicSideTree = 0x2000;

// The largest float marks an unset bound.
constexpr float kUnsetBound = FLT_MAX;

struct RecordHeader {
  int32_t tag;
  IWrapperLink* wrapper;
  uint32_t flags;
  float x1, x2, y1, y2, z1, z2;
};

// A drawing's root graphic: its box changes mark the drawing's region grid.
inline bool IsDrawingRoot(const RecordHeader* h) {
  return h->tag == kTagGraphic && (h->flags & kGraphicRoot) && !(h->flags & kGraphicSideTree);
}

}  // namespace qv::engine

// An extents record is a bare header.
struct Extents {
  qv::engine::RecordHeader header;
};
