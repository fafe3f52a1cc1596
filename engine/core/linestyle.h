// Line styles: named dash patterns in a drawing's "_LineStyles_" table.
//
// The datum of each entry (the entry name is the style name) is a
// LineStyleRecord in an engine block owned by the table's user.  The record
// holds no pointer, so its size is a fixed, observable number.
#pragma once

#include <cstdint>

#include "modlx/linestyle.h"

namespace qv::engine {

constexpr int32_t kMaxDashItems = 8;

struct LineStyleRecord {
  uint16_t flags;       // carried for the interchange filters; 0 for the engine's own styles
  int32_t alignment;    // pattern alignment; 1 for "CONTINUOUS" and styles read from INI files
  uint16_t dash_count;  // 0 to 8
  double pattern_length;  // sum of the absolute dash items
  double dashes[kMaxDashItems];  // > 0 drawn dash, < 0 gap, before the pen's line-style scale
};
static_assert(sizeof(LineStyleRecord) == 88, "LineStyleDataSize reports this size");

// The record of a style, null for ids without one.
const LineStyleRecord* LineStyleGetRecord(TableRecord* table, int16_t id);

// Section of the host's INI file that holds the line styles.
constexpr uint32_t kLineStyleSectionString = 20902;  // "LineStyle_Table"

}  // namespace qv::engine
