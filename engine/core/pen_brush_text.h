// The shared, use-counted pen, brush and text records and the engine-wide
// tables that hold them.
//
// A graphic names its pen, brush and text attributes by 16-bit ids into the
// current pen, brush and text tables; graphics with equal attributes share
// one record.  Records are never edited: a change yields the id of a record
// that holds the new values (copy on write), and the caller's one use moves
// to it.  Id 0 means no record (the documented defaults apply); id 1 is the
// default record made first in each table, never counted and freed only by
// the forced release at shutdown.
//
// Not thread-safe: the tables are engine globals used on the host's
// user-interface thread.
#pragma once

#include <cstdint>

#include "modlx/attributes.h"
#include "modlx/linestyle.h"

namespace qv::engine {

// Every record ends with its use count; all fields before it are the
// record's value.  Two records are equal when their value fields are equal
// (floats by their exact bits, so that equal values always share).
struct PenAttributes {
  int32_t colour;
  float width;
  float scale;
  uint8_t scale_system;
  int16_t line_style;
  int32_t use_count;
};

struct BrushAttributes {
  int16_t style;
  uint16_t flags;  // bits 0-1 hatch cross, 2-3 fill winding, 4-5 origin by entity
  int32_t colour;
  float scale;
  float angle;
  float origin_x;
  float origin_y;
  int32_t use_count;
};

struct TextAttributes {
  int32_t colour;
  int16_t mode;
  float height;
  int16_t font;  // id in the info-string table
  int16_t style_flags;
  int16_t format;
  float slant;
  int32_t use_count;
};

// The values of a record made from id 0 with no field given.
constexpr PenAttributes kPenDefaults{MODLX_COLOR_BYLAYER, 0.0f, 1.0f, 0, MODLX_LINESTYLE_BYLAYER, 0};
constexpr BrushAttributes kBrushDefaults{1, 0, MODLX_COLOR_BYPEN, 1.0f, 0.0f, 0.0f, 0.0f, 0};
constexpr TextAttributes kTextDefaults{MODLX_COLOR_BYLAYER, 0, 1.0f, 1, 0, 0, 0.0f, 0};

// The default font face; its id in the info-string table is normally 1.
constexpr const char* kDefaultFontFace = "Times New Roman";

// Table-name suffixes after the application's owner prefix.
constexpr const char* kPenTableSuffix = "_PenStyles_";
constexpr const char* kBrushTableSuffix = "_Brushes_";
constexpr const char* kTextTableSuffix = "_TextStyles_";

// The current tables (null while no application has made them).
TableRecord* CurrentPenTable();
TableRecord* CurrentBrushTable();
TableRecord* CurrentTextTable();
void SetCurrentAttributeTables(TableRecord* pen, TableRecord* brush, TableRecord* text);

// Start-up of an application: makes the pen, brush and text tables named
// with the owner prefix, makes each current and gives it its default record
// (id 1), then registers "Times New Roman" in the info-string table.  When
// a table or record cannot be made, what was made is disposed, the previous
// tables stay current and the result is false.
bool AttributeTablesStart(const char* owner_prefix);
// Shutdown of an application: frees every record of the current tables,
// disposes them, gives back the application's use of info string 1 and
// releases the info buffer.
void AttributeTablesShutdown();
// Start value at process attach: no current tables.
void AttributeTablesReset();

// The record of an id in a table, null for 0 and for ids without a record.
const PenAttributes* PenRecord(TableRecord* table, uint16_t id);
const BrushAttributes* BrushRecord(TableRecord* table, uint16_t id);
const TextAttributes* TextRecord(TableRecord* table, uint16_t id);

// The id of the first record in table order equal to the value, with one
// more use (none for id 1); else a new record with use count 1 in a new
// entry with an empty name.  0 when no record can be made.
uint16_t PenTableFindOrAdd(TableRecord* table, const PenAttributes& value);
uint16_t BrushTableFindOrAdd(TableRecord* table, const BrushAttributes& value);
uint16_t TextStyleTableFindOrAdd(TableRecord* table, const TextAttributes& value);

uint16_t PenTableAddDefault(TableRecord* table, int32_t colour, float width, float scale,
                            uint8_t scale_system, int16_t line_style);
uint16_t BrushTableAddDefault(TableRecord* table, int16_t style, uint16_t flags, int32_t colour,
                              float scale, float angle, float origin_x, float origin_y);
uint16_t TextStyleTableAddDefault(TableRecord* table, int32_t colour, int16_t mode, float height,
                                  int16_t font, int16_t style_flags, int16_t format, float slant);

// One more counted use of a record of the current table (nothing for 0, 1
// and ids without a record); true when a use was counted.
bool PenAddUse(uint16_t id);
bool BrushAddUse(uint16_t id);
bool TextStyleAddUse(uint16_t id);

// Gives back one use of a record of the current table.  Nothing for id 0,
// for ids without a record, nor for id 1 without force; with force the
// record goes whatever its count.  With the font flag the text record's
// font-name use is given back first, whether or not the record goes.
void PenRelease(uint16_t id, bool force);
void BrushRelease(uint16_t id, bool force);
void TextStyleRelease(uint16_t id, bool force, bool font);

// Copies the font face of a text record (fallback "Times New Roman"); id 0
// gives the follow-the-tree marker text (the byte 0xFF), an id without a
// record the empty text.  Returns the length.
int32_t TextStyleGetFontName(uint16_t id, char* buffer, int32_t size);
// The id of the text record like record `text` but with the given face;
// with a template text id whose font differs, the font follows the tree.
// 0 for a non-zero text id without a record.
uint16_t TextStyleSetFontName(uint16_t text, uint16_t template_text, const char* face);

}  // namespace qv::engine
