// Internals of the double-line kind: the property table, the 130-byte
// parameter block at its fixed positions, the read and write rules, the
// defaults traded with the drawing's variables, the regeneration and the
// seam through which the double-line property page joins in.
#pragma once

#include <cstdint>

#include "modlx40.h"
#include "regen/plugin.h"

namespace qv::twingen {

constexpr const char* kKindName = "QVW25DblLine";
extern const qv::regen::RegenKindName kKind;

// Property numbers (the kind's ids are base + number).
enum DlineProperty : int32_t {
  kWidth = 1,        // $DLINEWID, the full width of the band
  kAlignment = 2,    // $DLINEALG: 0 centred, 1 band on the left, 2 on the right
  kStartCap = 3,     // $DLINECS
  kEndCap = 4,       // $DLINECE
  kStartSlant = 5,   // $DLINETS
  kEndSlant = 6,     // $DLINETE
  kExplodeScale = 7,
};
constexpr int32_t kProperties = 7;

// The block: int32 size 130, int32 count 6 (seven entries follow; readers
// go by the fixed positions, writers keep 6), then the entries.
constexpr int32_t kBlockSize = 130;
constexpr int32_t kCountField = 6;

// One entry: its id at `offset`, the offset of its type field at offset + 4,
// the type at offset + 8 and the value at offset + 12.
struct DlineEntry {
  int32_t number;
  int32_t type;  // VT_R8 or VT_UI2
  int32_t offset;
  double initial;
};
extern const DlineEntry kLayout[kProperties];  // block order
const DlineEntry* EntryOf(int32_t number);
inline int32_t ValueAt(int32_t number) { return EntryOf(number)->offset + 12; }

// The property table (table order).
const qv::regen::KindTable& DlineTable();

// The drawing variables of the defaults.
constexpr uint16_t kVarWidth = 20653, kVarAlignment = 20652, kVarStartCap = 20651, kVarEndCap = 20650;

// Whether the id is the kind's: the kind is registered with a non-zero
// base and base < id <= base + 7 (*number gets id - base).
bool OwnId(int32_t id, int32_t* number);
// Whether the graphic's regen method is this kind in the drawing's
// application.
bool OfKindIn(GraphicRecord* graphic, DrawingRecord* drawing);

// Writes the header and every entry with its initial value.
void WriteDefaultBlock(uint8_t* block);
// The data child of the graphic's block: its first normal kind-14 child
// that is not a user property set, made (with the initial values and the
// drawing's variables) when the graphic has none.  Null when memory runs
// out or when that child is shorter than a block (it then has no block).
GraphicRecord* GetParameterBlock(GraphicRecord* graphic);
// The bytes of the block, null as above.
uint8_t* BlockOf(GraphicRecord* graphic);

// GetProperty and SetProperty: own ids by the rules, others through the
// default entry table.
int32_t GetProperty(GraphicRecord* graphic, int32_t id, int32_t as_text, VARTYPE wanted, void* value);
int32_t SetProperty(GraphicRecord* graphic, int32_t id, VARTYPE type, void* value);
// The stored value of a property as a VARIANT of its own type (the UI2
// entries checked for their type field); false without a block.
bool ReadValue(GraphicRecord* graphic, int32_t number, VARIANT* value);
// Reads the six regeneration parameters at once; false without a block.
struct DlineParameters {
  double width = 0;
  uint16_t alignment = 0, start_cap = 0, end_cap = 0;
  double start_slant = 0, end_slant = 0;
};
bool ReadParameters(GraphicRecord* graphic, DlineParameters* out);

// The drawing's variables into the graphic's block and back (a null
// drawing, or a graphic of another kind, does nothing).
void ApplyDefaults(GraphicRecord* graphic, uint8_t* block, DrawingRecord* drawing);
int32_t SetDefaults(GraphicRecord* graphic, DrawingRecord* drawing);
void UpdateDefaults(GraphicRecord* graphic, DrawingRecord* drawing);

// The regeneration: the outline child rebuilt from the path.
void Regen(GraphicRecord* graphic);

// What the double-line property page adds later: null means no page.
struct DlineSeams {
  void* (*page)(GraphicRecord* graphic, void* sheet) = nullptr;
};
const DlineSeams& GetDlineSeams();
void SetDlineSeams(const DlineSeams& seams);

}  // namespace qv::twingen
