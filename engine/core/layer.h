// Layers: named groups of graphics in a drawing's "_Layers_" table, with
// visibility, freeze and write protection, a colour, a line style and a
// drawing order.  The datum of each entry (the entry name is the layer
// name) is a LayerRecord in an engine block; it holds no pointer, so its
// size is a fixed, observable number.
#pragma once

#include <cstdint>

#include "modlx/layer.h"

namespace qv::engine {

constexpr uint16_t kLayerVisible = 0x1;
constexpr uint16_t kLayerFrozen = 0x2;
constexpr uint16_t kLayerReadOnly = 0x4;

struct LayerRecord {
  uint16_t flags;
  int32_t colour;      // the colour that "by layer" colours take
  uint16_t line_style; // the line style that "BYLAYER" pens take
  uint16_t order;      // drawing order: the redraw draws layers in passes by it
};
static_assert(sizeof(LayerRecord) == 12, "LayerDataSize reports this size");

// Section of the host's INI file that holds the layers.
constexpr uint32_t kLayerSectionString = 20901;  // "Layer_Table"

// The layer's flags masked (0 without layer table or record).
uint16_t LayerTestFlag(DrawingRecord* drawing, uint16_t id, uint16_t mask);

}  // namespace qv::engine

// Reads the layer section "NAME=flags,colour,line-style name,order" into a
// drawing's layer table; 0, or -1 when the INI file cannot be read.
int32_t LayerTableLoadSectionFromINI(TableRecord* table, const char* ini_file, const char* section);
