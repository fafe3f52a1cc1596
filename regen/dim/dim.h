// Internals shared by the six dimension kinds: the property table, the
// parameter-block layout, the block of a graphic, the read and write rules,
// the defaults to and from the drawing's variables, and the seams through
// which each kind's regeneration body and the dimension pages join in.
#pragma once

#include <cstdint>

#include "modlx40.h"
#include "regen/plugin.h"

namespace qv::rulegen {

// The kinds, in RegenInit order.
enum DimKind { kDimLin = 0, kDimAng, kDimDia, kDimRad, kDimDat, kDimLead, kDimKinds };

constexpr int32_t kDimProperties = 39;
// A current block: at least this long, its last entry (at kLastEntry) names
// property 39 with its VARTYPE field at kLastEntry + 8 and VARTYPE 18.
constexpr int32_t kBlockSize = 652;
constexpr int32_t kLastEntry = 638;

// Property numbers read or written by the rules.
enum DimProperty : int32_t {
  kDimAso = 1,
  kDimScale = 13,
  kDimSe1 = 16,
  kDimTih = 22,
  kDimTsz = 29,
  kDimToh = 27,
  kDimZin = 32,
  kDimLfac = 35,
  kDimClrd = 6,
  kDimClre = 7,
  kDimClrt = 8,
  kPenColor = 37,
  kExplodeScale = 38,
};

// One entry of the block layout, in block order.
struct DimEntry {
  int32_t number;
  int32_t type;    // VARTYPE: 18, 19 or 5
  int32_t offset;  // of the entry; its value follows at offset + 12
  double initial;  // what a new block holds before the drawing's variables
};

// The property table (table order, the order names are searched in).
const qv::regen::KindTable& DimTable(int32_t kind);
extern const qv::regen::RegenPropertyRow kDimRows[kDimProperties];
// The layout (block order), and the entry of a property number.
extern const DimEntry kDimLayout[kDimProperties];
const DimEntry* DimEntryOf(int32_t number);
// The kind names and the description string ids.
extern const qv::regen::RegenKindName kDimKindNames[kDimKinds];

// Whether the bytes are a current dimension block.
bool DimBlockIsCurrent(const uint8_t* block, int32_t length);
// Writes the header (652, 39) and every entry with its initial value; a
// null block does nothing.  The block holds at least kBlockSize bytes.
void DimWriteDefaultBlock(uint8_t* block);
// The data child holding the graphic's current block: found, or made (an
// out-of-date block is upgraded, keeping what it holds) and given the
// variables of the graphic's drawing (the current application's active
// drawing when it has none).  Null when memory runs out.
GraphicRecord* DimGetParameterBlock(GraphicRecord* graphic);

// GetProperty and SetProperty of a kind: own ids by the read and write
// rules, any other id through the default entry table.  GetProperty
// answers 1 when it wrote the value, else 0.
int32_t DimGetProperty(int32_t kind, GraphicRecord* graphic, int32_t id, int32_t as_text, VARTYPE wanted,
                       void* value);
int32_t DimSetProperty(int32_t kind, GraphicRecord* graphic, int32_t id, VARTYPE type, void* value);
// The stored value of a property number by the read rules, as a VARIANT of
// its own type; false when the graphic has no block (no memory).
bool DimReadValue(GraphicRecord* graphic, int32_t number, VARIANT* value);
// Every stored value at once, values[number] for the numbers 1 to 39 (the
// array holds 40); false when the graphic has no block (no memory).
bool DimReadAllValues(GraphicRecord* graphic, VARIANT* values);
// Stores a value of the property's own type by the write rules; false when
// the graphic has no block (no memory) or the number is not a property.
bool DimWriteValue(GraphicRecord* graphic, int32_t number, const VARIANT& value);
// The drawing's variables into the graphic's block, and the graphic's
// properties into the drawing's variables (a null drawing does nothing).
void DimSetDefaults(GraphicRecord* graphic, DrawingRecord* drawing);
void DimUpdateDefaults(GraphicRecord* graphic, DrawingRecord* drawing);
// The drawing's variables into the block of the data child (a current
// block); sets the graphic's flag 0x40 and marks it for regeneration.
void DimApplyVariables(GraphicRecord* graphic, GraphicRecord* child, DrawingRecord* drawing);

// What a kind's regeneration and the dimension pages add later: null
// entries mean no geometry (a regeneration makes no children) and no page.
struct DimSeams {
  void (*regen_body[kDimKinds])(GraphicRecord* graphic) = {};
  void* (*page)(int32_t kind, GraphicRecord* graphic, void* sheet) = nullptr;
};
const DimSeams& GetDimSeams();
void SetDimSeams(const DimSeams& seams);

// The regeneration of a kind: the common steps around the kind's body.
void DimRegen(int32_t kind, GraphicRecord* graphic);
// The vertices a kind needs before it regenerates.
int32_t DimMinimumVertices(int32_t kind);

}  // namespace qv::rulegen
