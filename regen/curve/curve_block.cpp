// The curve property table, the 78-byte block at its fixed positions, the
// read and write rules, and the defaults traded with the drawing.
#include "curve.h"
#include "ole/ole.h"
#include "regen/block.h"

namespace qv::splinegen {

using namespace qv::regen;

// Holds the curve's five settings in a parameter block below the graphic and trades three of them
// with the drawing's variables. Reads and writes reach the bytes through BlockOf, which makes the
// block on first use, so even a read can add a child to the graphic. New values pass through
// Store, which applies the limits, while ids outside the kind's range go to the engine's defaults.
// SetDefaults copies from the drawing to the curve and UpdateDefaults copies the other way.
const RegenKindName kKind = {kKindName, 100};

namespace {

const RegenPropertyRow kRows[kProperties] = {
    {kSegments, VT_UI2, "$SPLINESEGS"},     {kFrame, VT_UI2, "$SPLFRAME"}, {kType, VT_UI2, "$SPLINETYPE"},
    {kShowHandles, VT_UI2, "$SHOWCONTRPTS"}, {kSmooth, VT_UI2, "$CURVESMOOTH"},
};
const KindTable kTable = {kKindName, kRows, kProperties};
// Indexed by number - 1: 30 segments per span, no frame, B-spline, handles shown, smooth on.
const uint16_t kInitial[kProperties] = {30, 0, 0, 1, 1};

TableRecord* VariablesOf(DrawingRecord* drawing) {
  return drawing ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
}

// An entry whose type field is not VT_UI2 comes from a pre-release file:
// the engine tells the user once per drawing; the value is used.
void CheckTypeField(GraphicRecord* graphic, const uint8_t* b, int32_t number) {
  RUNASSERT(ReadI32(b, TypeAt(number)) == VT_UI2 ? 1 : 0, 1, GraphicGetDrawing(graphic));
}

void Store(uint8_t* b, int32_t number, uint16_t value) {
  // Only the span count has limits: 1 becomes 2 and 500 becomes 200. kNoValue passes unclamped,
  // since it marks a missing value rather than a large count.
  if (number == kSegments && value != kNoValue) value = value < 2 ? 2 : value > 200 ? 200 : value;
  WriteU16(b, ValueAt(number), value);
}

// Handles and smoothing have no drawing variable and keep their block values. Without a variable
// table nothing changes, and the graphic is not marked dirty.
void ApplyDefaults(GraphicRecord* graphic, uint8_t* block, DrawingRecord* drawing) {
  TableRecord* table = VariablesOf(drawing);
  if (!graphic || !block || !table) return;
  const struct {
    uint16_t variable;
    int32_t number;
  } vars[] = {{kVarSegments, kSegments}, {kVarFrame, kFrame}, {kVarType, kType}};
  for (const auto& p : vars) {
    int32_t i = 0;
    // A variable that cannot be read leaves the block's value in place. Only the low 16 bits are
    // used, so 65566 arrives as 30.
    if (TableGetIntVar(table, p.variable, &i)) Store(block, p.number, static_cast<uint16_t>(i & 0xFFFF));
  }
  GraphicSetDirty(graphic, 1);
}

GraphicRecord* GetParameterBlock(GraphicRecord* graphic) {
  if (!graphic) return nullptr;
  // An existing data child settles the matter: if it is too short the result is null, and no
  // second block is made beside it.
  if (GraphicRecord* found = FirstDataChild(graphic))
    return DataOf(found) && DataLength(found) >= kBlockSize ? found : nullptr;
  GraphicRecord* made = AddDataChild(graphic, kBlockSize);
  if (!made) return nullptr;
  // The initial values go in first, so the block is complete even if the drawing supplies none or
  // only some of its variables.
  WriteDefaultBlock(DataOf(made));
  // A curve in no drawing takes the active drawing's defaults, or keeps
  // the initial values without one.
  DrawingRecord* drawing = GraphicGetDrawing(graphic);
  if (!drawing) drawing = AppGetActiveDrawing(AppGetCurrentApp());
  if (OfKindIn(graphic, drawing)) ApplyDefaults(graphic, DataOf(made), drawing);
  return made;
}

}  // namespace

const KindTable& CurveTable() { return kTable; }

bool OwnId(int32_t id, int32_t* number) { return IdInBlock(LookUpKind(kKindName), kProperties, id, number); }

bool OfKindIn(GraphicRecord* graphic, DrawingRecord* drawing) { return GraphicOfKind(graphic, drawing, kKindName); }

void WriteDefaultBlock(uint8_t* block) {
  if (!block) return;
  WriteI32(block, 0, kBlockSize);
  WriteI32(block, 4, kProperties);
  // Entries are 14 bytes apart after the 8-byte head. Entry 1 starts at 8 with its type at 16 and
  // value at 20; entry 5 has its value at 76 and ends at 78, the block size.
  for (int32_t n = 1; n <= kProperties; ++n) {
    WriteI32(block, EntryAt(n), n);
    WriteI32(block, EntryAt(n) + 4, TypeAt(n));
    WriteI32(block, TypeAt(n), VT_UI2);
    WriteU16(block, ValueAt(n), kInitial[n - 1]);
  }
}

// The pointer leads straight into the child's data, so it must not be used after that child is
// disposed or given other data.
uint8_t* BlockOf(GraphicRecord* graphic) {
  GraphicRecord* child = GetParameterBlock(graphic);
  return child ? DataOf(child) : nullptr;
}

uint16_t Value(GraphicRecord* graphic, int32_t number, uint16_t fallback) {
  const uint8_t* b = BlockOf(graphic);
  // The number is checked before any offset is computed from it, because a number outside 1 to 5
  // would point outside the entries.
  if (!b || number < 1 || number > kProperties) return fallback;
  CheckTypeField(graphic, b, number);
  return ReadU16(b, ValueAt(number));
}

// Does not mark the graphic dirty, unlike SetProperty; a caller that wants a regeneration must do
// that itself.
bool StoreValue(GraphicRecord* graphic, int32_t number, uint16_t value) {
  uint8_t* b = BlockOf(graphic);
  if (!b || number < 1 || number > kProperties) return false;
  Store(b, number, value);
  return true;
}

int32_t GetProperty(GraphicRecord* graphic, int32_t id, int32_t as_text, VARTYPE wanted, void* value) {
  int32_t number = 0;
  if (!OwnId(id, &number)) return DefaultGetProperty(graphic, id, as_text, wanted, value);
  if (!value) return 0;
  const uint8_t* b = BlockOf(graphic);
  if (!b) return 0;
  CheckTypeField(graphic, b, number);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_UI2;
  v.uiVal = ReadU16(b, ValueAt(number));
  // The stored uint16 is converted to the type the caller asked for, and a failed conversion is
  // reported as 0.
  return GraphicGetPropertyConvertType(&v, wanted, value) ? 1 : 0;
}

int32_t SetProperty(GraphicRecord* graphic, int32_t id, VARTYPE type, void* value) {
  int32_t number = 0;
  if (!OwnId(id, &number)) return DefaultSetProperty(graphic, id, type, value);
  uint8_t* b = BlockOf(graphic);
  if (!b) return 0;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_UI2;
  // A value that does not convert stores nothing; the graphic is marked all
  // the same.
  const bool converted = value && GraphicSetPropertyConvertType(type, value, &v);
  // The value has been converted to VT_UI2 by now, so Store can clamp it whatever type the caller
  // passed in.
  if (converted) Store(b, number, v.uiVal);
  GraphicSetDirty(graphic, 1);
  return converted ? 1 : 0;
}

int32_t SetDefaults(GraphicRecord* graphic, DrawingRecord* drawing) {
  if (!OfKindIn(graphic, drawing)) return 0;
  uint8_t* b = BlockOf(graphic);
  if (!b) return 0;
  // A block that BlockOf has just made may already hold these values; applying them again gives
  // the same result.
  ApplyDefaults(graphic, b, drawing);
  return 1;
}

void UpdateDefaults(GraphicRecord* graphic, DrawingRecord* drawing) {
  TableRecord* table = VariablesOf(drawing);
  if (!table || !OfKindIn(graphic, drawing)) return;
  // If the curve has no block yet, one is made here from this drawing's variables, so writing them
  // back keeps their values within the limits of Store.
  const uint8_t* b = BlockOf(graphic);
  if (!b) return;  // no block: the drawing's settings stay as they are
  TableSetIntVar(table, kVarSegments, ReadU16(b, ValueAt(kSegments)));
  TableSetIntVar(table, kVarFrame, ReadU16(b, ValueAt(kFrame)));
  TableSetIntVar(table, kVarType, ReadU16(b, ValueAt(kType)));
}

}  // namespace qv::splinegen
