// The frame of the native drawing file: the file context that the reader
// and writer carry, the section codes, the header, the plain-table
// sections, the section loops of WriteNativeFile and ReadNativeFile, progress
// through the application's host callbacks, and the result codes.  The
// bodies of the other sections plug in through NativeSections.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "archive.h"
#include "modlx40.h"

namespace qvw {

// Section codes, in the order a save writes them (14 is only read).
enum NativeSection : uint8_t {
  kSectionHeader = 2,
  kSectionVariables = 1,
  kSectionLineStyles = 5,
  kSectionBrushStyles = 17,
  kSectionLayers = 4,
  kSectionViews = 11,
  kSectionTemplateMacros = 16,
  kSectionBlocks = 9,
  kSectionStyles = 12,
  kSectionStyleAssociations = 13,
  kSectionLinks = 15,
  kSectionAppIDs = 8,
  kSectionGraphics = 10,
  kSectionTemplateSymbols = 14,
  kSectionEnd = 255,
};

// Value type codes of items.
enum NativeValueType : uint8_t {
  kTypeString = 1,
  kTypeByte = 5,
  kTypeShort = 6,
  kTypeLong = 7,
  kTypeFloat = 8,
  kTypeReal = 10,
  kTypeExtents2D = 13,
  kTypeExtents3D = 14,
  kTypeOleItem = 15,
  kTypePoint2D = 16,
  kTypePoint3D = 17,
  kTypeRefPoint = 18,
  kTypeRealList = 19,
  kTypeMatrix = 20,
  kTypePair = 21,
  kTypeFacet = 22,
  kTypeCount = 23,
  kTypeLongString = 25,
};

// Result codes (their texts are the filter's strings of the negated code).
constexpr int32_t kResultStreamNull = -4097;
constexpr int32_t kResultStreamNotLoading = -4098;
constexpr int32_t kResultStreamNotStoring = -4099;
constexpr int32_t kResultUnknownSection = -4100;
constexpr int32_t kResultUnknownError = -4101;
constexpr int32_t kResultUserAborted = -4102;
constexpr int32_t kResultNoScratchVertex = -4103;
// The read error of a section: -(8192 + code); -8194 is the header's.
constexpr int32_t SectionReadError(uint8_t code) { return -(8192 + code); }

// Settings-word bits the frame itself uses.
constexpr uint32_t kSettingFullPrecision = 0x1;
constexpr uint32_t kSettingGenerated = 0x4;
constexpr uint32_t kSettingSymbolBits = 0x4010;
constexpr uint32_t kSettingFile30 = 0x100;
constexpr uint32_t kSettingReaderBits = 0xE0;  // kept from the reading side
constexpr uint32_t kHeaderSettingsMask = 0xFF1F;

constexpr int16_t kVersionCurrent = 656;
constexpr int16_t kVersion30 = 640;

// What the header reader learns of an older file.
using HeaderVersionFlags = uint32_t;
constexpr HeaderVersionFlags kVersionUpTo640 = 8;
constexpr HeaderVersionFlags kVersionUpTo624 = 1 | 2;
constexpr HeaderVersionFlags kVersionExactly624 = 4;

struct NativeFileContext;

// The section bodies that live outside the frame.  A null writer writes
// an empty body (the count 0); a null reader accepts only an empty body.
struct NativeSections {
  using Body = int32_t (*)(NativeFileContext& context);
  Body write_line_styles, read_line_styles;
  Body write_brush_styles, read_brush_styles;
  Body write_layers, read_layers;
  Body write_views, read_views;
  Body write_blocks, read_blocks;
  Body write_styles, read_styles;
  Body write_links, read_links;
  Body write_graphics, read_graphics;
  // The fix-ups applied after a complete read (may be null).
  Body after_read;
};

struct NativeFileContext {
  uint32_t settings = 0;
  int32_t ole_enabled = 1;
  NativeArchive* archive = nullptr;
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  Matrix* read_matrix = nullptr;
  GraphicRecord* container = nullptr;
  // The graphic-record coder's state.
  GraphicRecord* scratch_graphic = nullptr;
  uint32_t scratch_flags = 0;
  int32_t scratch_tree_id = 0;
  VertexRecord* scratch_vertex = nullptr;
  uint32_t exclusion_mask = 8;
  uint32_t iteration_mode = 1;
  int32_t nesting = 0;
  char progress_text[128] = {};
  int32_t progress_count = 0;
  int32_t progress_position = 0;
  int32_t in_graphics = 0;
  int32_t in_block = 0;
  int32_t in_styles = 0;
  int32_t first_font_pending = 1;
  int32_t suppress_warning = 0;
  HeaderVersionFlags header_flags = 0;
  // Set once the old-build warning was shown during this read.
  int32_t warning_shown = 0;
  const NativeSections* sections = nullptr;
  // The drawing file's path when it was opened by name (bitmap files of
  // brush styles are looked for beside it); null for an engine stream.
  const char* file_path = nullptr;
  // Reading with settings bit 14: the ids in use in the drawing's main
  // tree, gathered once per graphics section; set when an id was renumbered.
  std::unordered_set<int32_t>* used_ids = nullptr;
  int32_t renumbered = 0;
  // The mesh counts and facets of the coder state (read side): facets wait
  // for the next graphic made, which takes or drops them.
  int32_t mesh_horizontal = 0;
  int32_t mesh_vertical = 0;
  struct Facet {
    int16_t index[4];
    uint16_t flags[4];
  };
  std::vector<Facet> pending_facets;
  // Layer names and ids the graphic records met (written or read), while
  // the layer table is unchanged (its hash): most records repeat a few.
  struct LayerName {
    char name[64];
    uint16_t id;
  };
  std::vector<LayerName> layer_names;
  TableRecord* layer_table = nullptr;
  uint32_t layer_table_hash = 0;
};

// True when the settings word asks for symbol form.
inline bool IsSymbolForm(uint32_t settings) { return (settings & kSettingSymbolBits) != 0; }

// Writes a whole drawing; 0, a section's negative code, or -4099 when any
// byte did not reach the stream.
int32_t WriteNativeFile(NativeFileContext& context, uint32_t write_flags);
// Reads a whole drawing; 0 or a negative code.
int32_t ReadNativeFile(NativeFileContext& context);

// The header body (after its section code).
void WriteHeader(NativeFileContext& context);
int32_t ReadHeader(NativeFileContext& context);

// The plain tables (variables, template macros, style associations,
// application ids, template symbols).  The reader's table may be null: the
// entries are then read and dropped.
int32_t WritePlainTable(NativeFileContext& context, TableRecord* table, uint8_t code);
int32_t WriteSymbolVariables(NativeFileContext& context);
int32_t ReadPlainTable(NativeFileContext& context, TableRecord* table, uint8_t code);

// Progress of one section: Begin loads the text of string `string_id`
// followed by "..." and announces `count` when it reaches `threshold`;
// Step reports `position` and answers -4102 when the host asks to stop.
void ProgressBegin(NativeFileContext& context, uint32_t string_id, int32_t count, int32_t threshold);
int32_t ProgressStep(NativeFileContext& context, int32_t position, int32_t threshold);

// String ids of the progress texts.
constexpr uint32_t SavingString(uint8_t code) { return 12288u + code; }
constexpr uint32_t LoadingString(uint8_t code) { return 8192u + code; }

// Progress thresholds.
constexpr int32_t kPlainTableThreshold = 500;
constexpr int32_t kTableThreshold = 100;
constexpr int32_t kTreeThreshold = 50;

}  // namespace qvw
