// The table sections of the native drawing file that carry more than plain
// name and text entries, the use test of symbol files, and the full set of
// section bodies that the entry points plug into the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "native_file.h"

namespace qvw {

// The layers section body (after its section code): the count, then per
// layer the attributes that differ from the layer before and its name.
int32_t WriteLayersSection(NativeFileContext& context);
int32_t ReadLayersSection(NativeFileContext& context);

// Line styles: name, dash count and dashes.  Brush styles: name, flags,
// then pattern lines, a hatch number or a bitmap.
int32_t WriteLineStylesSection(NativeFileContext& context);
int32_t ReadLineStylesSection(NativeFileContext& context);
int32_t WriteBrushStylesSection(NativeFileContext& context);
int32_t ReadBrushStylesSection(NativeFileContext& context);

// Views (camera, name, extents) and links (name, associate id).
int32_t WriteViewsSection(NativeFileContext& context);
int32_t ReadViewsSection(NativeFileContext& context);
int32_t WriteLinksSection(NativeFileContext& context);
int32_t ReadLinksSection(NativeFileContext& context);

// Blocks and property trees: name and graphic record per entry.
int32_t WriteBlocksSection(NativeFileContext& context);
int32_t ReadBlocksSection(NativeFileContext& context);
int32_t WritePropertyTreesSection(NativeFileContext& context);
int32_t ReadPropertyTreesSection(NativeFileContext& context);

// The entries of the layer, line-style and brush-style tables that some
// graphic of the drawing, its property trees or its blocks uses.
struct UsedEntries {
  enum Table { kLayers, kLineStyles, kBrushStyles };
  std::vector<bool> sets[3];
  void Add(Table which, uint16_t id);
  bool Has(Table which, uint16_t id) const;
};
UsedEntries CollectUsedEntries(NativeFileContext& context);
// The layers a write carries, in table order (symbol form: used ones).
std::vector<uint16_t> LayersToWrite(NativeFileContext& context, TableRecord* layers);

// Every section body of a drawing file.
const NativeSections& DrawingFileSections();

}  // namespace qvw
