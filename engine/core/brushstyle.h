// Brush styles: named fill patterns in a drawing's "_BrushStyles_" table.
//
// A style is a list of vector hatch pattern lines (flags 3), a built-in
// Windows hatch (flags 2, the data is the hatch style number) or a small
// bitmap (flags 0, the data is an engine block owned by the style).
#pragma once

#include <cstdint>

#include "modlx/brushstyle.h"

// One hatch pattern line of a vector brush style.
struct BrushPatternRecord {
  double angle;  // radians
  double origin_x;
  double origin_y;
  double offset_x;  // displacement from one line to the next
  double offset_y;
  int16_t dash_count;  // 0 to 8; 0 = continuous lines
  double dashes[8];    // > 0 drawn dash, < 0 gap
  BrushPatternRecord* next;
};

namespace qv::engine {

constexpr uint16_t kBrushStyleVector = 1;  // the data is a list of pattern lines
constexpr uint16_t kBrushStyleHatch = 2;   // no bitmap: pattern lines or a hatch number

// The datum of a "_BrushStyles_" entry.
struct BrushStyleEntry {
  uint16_t flags;
  intptr_t data;        // pattern list, hatch number or bitmap block, per the flags
  int32_t bitmap_size;  // size in bytes of the bitmap block
};

const BrushStyleEntry* BrushStyleGetEntry(TableRecord* table, int16_t id);

// The reader of brush bitmap files: reads the named device-independent
// bitmap file and answers an engine block holding at most 8 by 8 pixels of
// it (its size in *size), or null when the file cannot be used.  Until the
// device output provides one, every file is refused.  Returns the previous
// reader; null restores the refusing one.
using BrushBitmapReader = void* (*)(const char* file, int32_t* size);
BrushBitmapReader SetBrushBitmapReader(BrushBitmapReader reader);

// How a load of the brush-style section ended, and the number of vector
// styles it made.  A malformed value ends the load; the styles made before
// it stay.
struct BrushStyleLoad {
  enum End { kComplete, kUnreadable, kMalformed, kNoRecord };
  End end = kComplete;
  int32_t vector_styles = 0;
};
BrushStyleLoad LoadBrushStyleSection(TableRecord* table, const char* ini_file, const char* section);

// Section of the host's INI file that holds the brush styles.
constexpr uint32_t kBrushStyleSectionString = 20903;  // "BrushStyle_Table"

}  // namespace qv::engine
