// The double-line property table, the block at its fixed positions, the
// read and write rules, and the defaults traded with the drawing.
#include <cmath>

#include "dline.h"
#include "ole/ole.h"
#include "regen/block.h"

namespace qv::twingen {

using namespace qv::regen;

// Keeps the double-line properties in a data child of the graphic and moves them between that
// block, property callers and the drawing's default variables. Access goes through BlockOf, which
// finds the child or creates it, so even a read may add one to a graphic. Positions come from
// kLayout by property number, and SetProperty and ApplyDefaults both write through Store, where
// the rules for width and scale are kept. Ids of other kinds pass on to the default handlers.
const RegenKindName kKind = {kKindName, 100};

// Each offset is the previous one plus 12 and the value size: 8 + 20 = 28, 28 + 14 = 42, and so on
// to 110 + 20 = 130, the block size. The end cap comes before the start cap, so the numbers are
// not in order and entries must be found through EntryOf.
const DlineEntry kLayout[kProperties] = {
    {kWidth, VT_R8, 8, 0.1},         {kAlignment, VT_UI2, 28, 0}, {kEndCap, VT_UI2, 42, 0},
    {kStartCap, VT_UI2, 56, 0},      {kStartSlant, VT_R8, 70, 0}, {kEndSlant, VT_R8, 90, 0},
    {kExplodeScale, VT_R8, 110, 1.0},
};

namespace {

const RegenPropertyRow kRows[kProperties] = {
    {kWidth, VT_R8, "$DLINEWID"},    {kAlignment, VT_UI2, "$DLINEALG"}, {kStartCap, VT_UI2, "$DLINECS"},
    {kEndCap, VT_UI2, "$DLINECE"},   {kStartSlant, VT_R8, "$DLINETS"},  {kEndSlant, VT_R8, "$DLINETE"},
    {kExplodeScale, VT_R8, "ExplodeScale"},
};
const KindTable kTable = {kKindName, kRows, kProperties};

constexpr double kTiny = 1e-7;

// HUGE_VAL marks a value as absent; Scales refuses it so that it can never multiply a width.
bool IsNoValue(double v) {
  const double huge = HUGE_VAL;
  return DoubleVsDouble(&v, &huge) == 0;
}

// A width or scale that scales: not tiny, not the no-value marker.
bool Scales(double v) { return std::fabs(v) > kTiny && !IsNoValue(v); }

TableRecord* VariablesOf(DrawingRecord* drawing) {
  return drawing ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
}

// A UI2 entry whose type field is not VT_UI2 comes from a pre-release
// file: the engine tells the user once per drawing; the value is used.
void CheckTypeField(GraphicRecord* graphic, const uint8_t* b, const DlineEntry& e) {
  if (e.type != VT_UI2) return;
  RUNASSERT(ReadI32(b, e.offset + 8) == VT_UI2 ? 1 : 0, 1, GraphicGetDrawing(graphic));
}

void Load(const uint8_t* b, const DlineEntry& e, VARIANT* v) {
  VariantInit(v);
  v->vt = static_cast<VARTYPE>(e.type);
  if (e.type == VT_UI2)
    v->uiVal = ReadU16(b, e.offset + 12);
  else
    v->dblVal = ReadF64(b, e.offset + 12);
}

// Stores a value of the property's own type by the write rules.
void Store(GraphicRecord* graphic, uint8_t* b, int32_t number, const VARIANT& v) {
  const DlineEntry& e = *EntryOf(number);
  // While the graphic has GRAPHIC_LINK_ASSOCIATE set, a new width is dropped silently, whether it
  // comes from SetProperty or from the drawing's defaults.
  if (number == kWidth && (prGraphicGetFlags(graphic) & GRAPHIC_LINK_ASSOCIATE)) return;
  // The scale also multiplies the width as it stands: 2 turns 0.1 into 0.2, and storing 2 again
  // gives 0.4. A width that is tiny or absent cannot be scaled and becomes the scale itself. A
  // scale that is itself tiny or absent changes nothing.
  if (number == kExplodeScale) {
    const double s = v.dblVal;
    if (!Scales(s)) return;
    WriteF64(b, ValueAt(kExplodeScale), s);
    const double w = ReadF64(b, ValueAt(kWidth));
    WriteF64(b, ValueAt(kWidth), Scales(w) ? w * s : s);
    return;
  }
  if (e.type == VT_UI2)
    WriteU16(b, e.offset + 12, v.uiVal);
  else
    WriteF64(b, e.offset + 12, v.dblVal);
}

}  // namespace

const KindTable& DlineTable() { return kTable; }

// Gives null for a number outside 1 to 7. ValueAt and Store use the result unchecked, so their
// callers must pass a valid number.
const DlineEntry* EntryOf(int32_t number) {
  for (const DlineEntry& e : kLayout)
    if (e.number == number) return &e;
  return nullptr;
}

bool OwnId(int32_t id, int32_t* number) { return IdInBlock(LookUpKind(kKindName), kProperties, id, number); }

bool OfKindIn(GraphicRecord* graphic, DrawingRecord* drawing) { return GraphicOfKind(graphic, drawing, kKindName); }

void WriteDefaultBlock(uint8_t* block) {
  if (!block) return;
  WriteI32(block, 0, kBlockSize);
  WriteI32(block, 4, kCountField);
  for (const DlineEntry& e : kLayout) {
    WriteI32(block, e.offset, e.number);
    // The second field holds the position of the third: the width entry at 8 has its number at 8,
    // the value 16 at 12, its type at 16 and the value itself at 20.
    WriteI32(block, e.offset + 4, e.offset + 8);
    WriteI32(block, e.offset + 8, e.type);
    if (e.type == VT_UI2)
      WriteU16(block, e.offset + 12, static_cast<uint16_t>(e.initial));
    else
      WriteF64(block, e.offset + 12, e.initial);
  }
}

GraphicRecord* GetParameterBlock(GraphicRecord* graphic) {
  if (!graphic) return nullptr;
  // The length is checked because readers go straight to fixed positions up to byte 130. A child
  // that is too short gives null rather than a second block beside it.
  if (GraphicRecord* found = FirstDataChild(graphic))
    return DataOf(found) && DataLength(found) >= kBlockSize ? found : nullptr;
  GraphicRecord* made = AddDataChild(graphic, kBlockSize);
  if (!made) return nullptr;
  // The built-in values go in first, since ApplyDefaults overwrites only the properties whose
  // variables the drawing has.
  WriteDefaultBlock(DataOf(made));
  DrawingRecord* drawing = GraphicGetDrawing(graphic);
  // A graphic that is not in a drawing yet takes its defaults from the active one.
  if (!drawing) drawing = AppGetActiveDrawing(AppGetCurrentApp());
  if (OfKindIn(graphic, drawing)) ApplyDefaults(graphic, DataOf(made), drawing);
  return made;
}

uint8_t* BlockOf(GraphicRecord* graphic) {
  GraphicRecord* child = GetParameterBlock(graphic);
  return child ? DataOf(child) : nullptr;
}

bool ReadValue(GraphicRecord* graphic, int32_t number, VARIANT* value) {
  // The arguments are checked before BlockOf, so a call that cannot succeed does not add a block
  // to the graphic.
  const DlineEntry* e = EntryOf(number);
  if (!e || !value) return false;
  const uint8_t* b = BlockOf(graphic);
  if (!b) return false;
  CheckTypeField(graphic, b, *e);
  Load(b, *e, value);
  return true;
}

// Reads the fields directly, without the type-field check of ReadValue, so a regeneration does not
// raise the notice about old files.
bool ReadParameters(GraphicRecord* graphic, DlineParameters* out) {
  const uint8_t* b = BlockOf(graphic);
  if (!b || !out) return false;
  out->width = ReadF64(b, ValueAt(kWidth));
  out->alignment = ReadU16(b, ValueAt(kAlignment));
  out->start_cap = ReadU16(b, ValueAt(kStartCap));
  out->end_cap = ReadU16(b, ValueAt(kEndCap));
  out->start_slant = ReadF64(b, ValueAt(kStartSlant));
  out->end_slant = ReadF64(b, ValueAt(kEndSlant));
  return true;
}

int32_t GetProperty(GraphicRecord* graphic, int32_t id, int32_t as_text, VARTYPE wanted, void* value) {
  int32_t number = 0;
  if (!OwnId(id, &number)) return DefaultGetProperty(graphic, id, as_text, wanted, value);
  if (!value) return 0;
  VARIANT v;
  if (!ReadValue(graphic, number, &v)) return 0;
  return GraphicGetPropertyConvertType(&v, wanted, value) ? 1 : 0;
}

int32_t SetProperty(GraphicRecord* graphic, int32_t id, VARTYPE type, void* value) {
  int32_t number = 0;
  if (!OwnId(id, &number)) return DefaultSetProperty(graphic, id, type, value);
  uint8_t* b = BlockOf(graphic);
  if (!b) return 0;
  VARIANT v;
  VariantInit(&v);
  // The variant carries the property's own type before conversion, and Store later reads the union
  // member that matches it.
  v.vt = static_cast<VARTYPE>(EntryOf(number)->type);
  // A value that does not convert stores nothing; the graphic is marked all
  // the same.
  const bool converted = value && GraphicSetPropertyConvertType(type, value, &v);
  if (converted) Store(graphic, b, number, v);
  GraphicSetDirty(graphic, 1);
  // The result tells whether the value converted, not whether Store kept it: a refused width or
  // scale still returns 1.
  return converted ? 1 : 0;
}

// Takes the block as an argument because GetParameterBlock calls this while setting up a new one.
// The slants and the explode scale have no variable here and keep their values.
void ApplyDefaults(GraphicRecord* graphic, uint8_t* block, DrawingRecord* drawing) {
  TableRecord* table = VariablesOf(drawing);
  if (!graphic || !block || !table) return;
  VARIANT v;
  VariantInit(&v);
  double width = 0;
  if (TableGetNumericVar(table, kVarWidth, &width)) {
    v.vt = VT_R8;
    v.dblVal = width;
    Store(graphic, block, kWidth, v);
  }
  const struct {
    uint16_t variable;
    int32_t number;
  } ints[] = {{kVarAlignment, kAlignment}, {kVarStartCap, kStartCap}, {kVarEndCap, kEndCap}};
  for (const auto& p : ints) {
    int32_t i = 0;
    // A variable the drawing lacks leaves the block's value alone.
    if (!TableGetIntVar(table, p.variable, &i)) continue;
    v.vt = VT_UI2;
    // Only the low 16 bits fit the entry, so 65537 is stored as 1 and -1 as 65535.
    v.uiVal = static_cast<uint16_t>(i & 0xFFFF);
    Store(graphic, block, p.number, v);
  }
  GraphicSetDirty(graphic, 1);
}

int32_t SetDefaults(GraphicRecord* graphic, DrawingRecord* drawing) {
  if (!OfKindIn(graphic, drawing)) return 0;
  uint8_t* b = BlockOf(graphic);
  if (!b) return 0;
  ApplyDefaults(graphic, b, drawing);
  return 1;
}

// The reverse of ApplyDefaults for the same four properties: the graphic's width, alignment and
// caps become the drawing's defaults.
void UpdateDefaults(GraphicRecord* graphic, DrawingRecord* drawing) {
  TableRecord* table = VariablesOf(drawing);
  if (!table || !OfKindIn(graphic, drawing)) return;
  const uint8_t* b = BlockOf(graphic);
  if (!b) return;  // no block: the drawing's settings stay as they are
  TableSetNumericVar(table, kVarWidth, ReadF64(b, ValueAt(kWidth)));
  TableSetNumericVar(table, kVarAlignment, ReadU16(b, ValueAt(kAlignment)));
  TableSetNumericVar(table, kVarStartCap, ReadU16(b, ValueAt(kStartCap)));
  TableSetNumericVar(table, kVarEndCap, ReadU16(b, ValueAt(kEndCap)));
}

}  // namespace qv::twingen
