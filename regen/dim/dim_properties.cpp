// The dimension properties: the read and write rules over the block, and
// the defaults traded with the drawing's dimension variables.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "dim.h"
#include "ole/ole.h"
#include "regen/block.h"

namespace qv::rulegen {
namespace {

using namespace qv::regen;

// At or below this magnitude a scale or factor counts as zero.
constexpr double kTiny = 1e-7;
// What the pen colour reads as when the three colours of the block differ; writing it back changes
// nothing.
constexpr uint32_t kNoCommonColour = 0xFFFFFFFF;
constexpr uint32_t kNoColour = 0xFFFFFFFE;

// The variables the defaults copy, paired with their properties, in the
// order they are copied.
struct Pair {
  uint16_t variable;
  int32_t number;
};
// Both directions walk this one table, so a pair added here is read from the drawing and also
// written back to it. Each number must be in the layout, because its entry is used without a null
// check.
constexpr Pair kPairs[] = {
    {20695, 1},  {20675, 2},  {20694, 3},  {20708, 4},  {20709, 5},  {20711, 6},  {20712, 7},
    {20713, 8},  {20679, 9},  {20677, 34}, {20680, 10}, {20676, 11}, {20731, 12}, {20674, 13},
    {20715, 14}, {20716, 15}, {20690, 16}, {20691, 17}, {20706, 18}, {20692, 20}, {20714, 21},
    {20688, 22}, {20705, 23}, {20682, 24}, {20681, 25}, {20703, 26}, {20689, 27}, {20686, 28},
    {20685, 29}, {20704, 30}, {20683, 31}, {20693, 32}, {20702, 35}, {20678, 36}, {20717, 39},
};
static_assert(sizeof kPairs / sizeof kPairs[0] == 35);

// An entry keeps its type field at offset + 8 and its value at offset + 12. The number must
// already be known to be in the layout: the looked-up entry is dereferenced unchecked.
int32_t ValueAt(int32_t number) { return DimEntryOf(number)->offset + 12; }

uint16_t U16(const uint8_t* b, int32_t number) { return ReadU16(b, ValueAt(number)); }
uint32_t U32(const uint8_t* b, int32_t number) { return ReadU32(b, ValueAt(number)); }
double F64(const uint8_t* b, int32_t number) { return ReadF64(b, ValueAt(number)); }

bool IsHuge(double v) {
  const double huge = HUGE_VAL;
  return DoubleVsDouble(&v, &huge) == 0;
}

// A block whose VARTYPE field of $DIMASO or $DIMSE1 is wrong comes from a
// pre-release file format: the user is told once per drawing.
void CheckTypeField(GraphicRecord* graphic, const uint8_t* b, int32_t number) {
  if (number != kDimAso && number != kDimSe1) return;
  const DimEntry* e = DimEntryOf(number);
  RUNASSERT(ReadI32(b, e->offset + 8) == VT_UI2 ? 1 : 0, 1, GraphicGetDrawing(graphic));
}

// The type given to the VARIANT comes from the layout table, not from the type field stored in the
// block, so the stored field never decides how the bytes are read.
void ReadRule(GraphicRecord* graphic, const uint8_t* b, int32_t number, VARIANT* v) {
  CheckTypeField(graphic, b, number);
  const DimEntry* e = DimEntryOf(number);
  VariantInit(v);
  v->vt = static_cast<VARTYPE>(e->type);
  switch (number) {
    case kDimTih:
    case kDimToh:
      // Either flag set makes both read as set: with 0 and 1 stored, both properties give 1.
      // Writing keeps them apart, so clearing one still reads 1 while the other is set.
      v->uiVal = static_cast<uint16_t>(U16(b, kDimTih) | U16(b, kDimToh));
      return;
    case kDimZin: {
      const uint16_t z = U16(b, kDimZin);
      // 8 reads as 0 and other values pass unchanged; StoreRule folds 8 the same way, so a block
      // that already holds 8 reads like a newly written one.
      v->uiVal = z == 8 ? 0 : z;
      return;
    }
    case kPenColor: {
      const uint32_t d = U32(b, kDimClrd), x = U32(b, kDimClre), t = U32(b, kDimClrt);
      v->ulVal = d == x && x == t ? d : kNoCommonColour;
      return;
    }
    default:
      break;
  }
  switch (e->type) {
    case VT_UI2: v->uiVal = U16(b, number); break;
    case VT_UI4: v->ulVal = U32(b, number); break;
    default: v->dblVal = F64(b, number); break;
  }
}

// Stores a value of the property's own type by the write rules.
void StoreRule(GraphicRecord* graphic, uint8_t* b, int32_t number, const VARIANT& v) {
  CheckTypeField(graphic, b, number);
  const DimEntry* e = DimEntryOf(number);
  switch (number) {
    case kDimZin:
      WriteU16(b, ValueAt(number), v.uiVal == 8 ? 0 : v.uiVal);
      return;
    case kPenColor:
      // Neither marker is a colour to store. A pen colour read from a block with differing colours
      // can thus be written back without flattening the three into one.
      if (v.ulVal == kNoCommonColour || v.ulVal == kNoColour) return;
      for (int32_t n : {kDimClrd, kDimClre, kDimClrt}) WriteU32(b, ValueAt(n), v.ulVal);
      return;
    case kExplodeScale: {
      const double f = v.dblVal;
      // The factor is a divisor below, so zero, tiny and non-finite values leave all three fields
      // untouched.
      if (!std::isfinite(f) || std::fabs(f) <= kTiny || IsHuge(f)) return;
      WriteF64(b, ValueAt(kExplodeScale), f);
      const double scale = F64(b, kDimScale);
      const double lfac = F64(b, kDimLfac);
      // The overall scale is multiplied by the factor and the length factor divided by it, so
      // their product stays the same: 2 and 1 with a factor of 4 become 8 and 0.25. A zero or huge
      // old value counts as 1. Each write compounds: storing 2 twice multiplies the scale by 4,
      // while the property itself still reads 2.
      WriteF64(b, ValueAt(kDimScale), std::fabs(scale) > kTiny && !IsHuge(scale) ? scale * f : f);
      WriteF64(b, ValueAt(kDimLfac), std::fabs(lfac) > kTiny && !IsHuge(lfac) ? lfac / f : 1.0 / f);
      return;
    }
    default:
      break;
  }
  switch (e->type) {
    case VT_UI2: WriteU16(b, ValueAt(number), v.uiVal); break;
    case VT_UI4: WriteU32(b, ValueAt(number), v.ulVal); break;
    default: WriteF64(b, ValueAt(number), v.dblVal); break;
  }
}

// Whether the variable's text is a number (an empty text or any other text
// leaves the block's value as it is).
bool HoldsNumber(TableRecord* table, uint16_t variable) {
  char text[128] = "";
  if (TableGetStringVar(table, variable, text, sizeof text) <= 0) return false;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  char* end = nullptr;
  std::strtod(p, &end);
  // A leading number is enough: "0.18 in" passes, "abc" and blanks do not.
  return end != p;
}

TableRecord* VariablesOf(DrawingRecord* drawing) {
  return drawing ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
}

}  // namespace

bool DimReadValue(GraphicRecord* graphic, int32_t number, VARIANT* value) {
  if (!DimEntryOf(number) || !value) return false;
  GraphicRecord* child = DimGetParameterBlock(graphic);
  if (!child) return false;
  ReadRule(graphic, DataOf(child), number, value);
  return true;
}

// The array is indexed by property number, so it must reach the highest number in the layout;
// element 0 belongs to no property and is left empty.
bool DimReadAllValues(GraphicRecord* graphic, VARIANT* values) {
  if (!values) return false;
  GraphicRecord* child = DimGetParameterBlock(graphic);
  if (!child) return false;
  const uint8_t* b = DataOf(child);
  VariantInit(&values[0]);
  for (const DimEntry& e : kDimLayout) ReadRule(graphic, b, e.number, &values[e.number]);
  return true;
}

// Takes only a value of exactly the property's type, without conversion, and does not mark the
// graphic dirty; DimSetProperty does both.
bool DimWriteValue(GraphicRecord* graphic, int32_t number, const VARIANT& value) {
  const DimEntry* e = DimEntryOf(number);
  if (!e || value.vt != e->type) return false;
  GraphicRecord* child = DimGetParameterBlock(graphic);
  if (!child) return false;
  StoreRule(graphic, DataOf(child), number, value);
  return true;
}

int32_t DimGetProperty(int32_t kind, GraphicRecord* graphic, int32_t id, int32_t as_text, VARTYPE wanted,
                       void* value) {
  int32_t number = 0;
  if (!OwnId(DimTable(kind), graphic, id, &number)) return DefaultGetProperty(graphic, id, as_text, wanted, value);
  if (!value) return 0;
  VARIANT v;
  if (!DimReadValue(graphic, number, &v)) return 0;
  return GraphicGetPropertyConvertType(&v, wanted, value) ? 1 : 0;
}

int32_t DimSetProperty(int32_t kind, GraphicRecord* graphic, int32_t id, VARTYPE type, void* value) {
  int32_t number = 0;
  if (!OwnId(DimTable(kind), graphic, id, &number)) return DefaultSetProperty(graphic, id, type, value);
  GraphicRecord* child = DimGetParameterBlock(graphic);
  if (!child) return 0;
  VARIANT v;
  VariantInit(&v);
  v.vt = static_cast<VARTYPE>(DimEntryOf(number)->type);
  const bool converted = value && GraphicSetPropertyConvertType(type, value, &v);
  if (converted) StoreRule(graphic, DataOf(child), number, v);
  // Reached also when the value is null or does not convert: the block is then unchanged, but the
  // graphic is still marked dirty.
  GraphicSetDirty(graphic, 1);
  return converted ? 1 : 0;
}

void DimSetDefaults(GraphicRecord* graphic, DrawingRecord* drawing) {
  if (!graphic || !VariablesOf(drawing)) return;
  if (GraphicRecord* child = DimGetParameterBlock(graphic)) DimApplyVariables(graphic, child, drawing);
}

// Takes the block from the caller instead of looking it up, as DimSetDefaults does before calling
// it.
void DimApplyVariables(GraphicRecord* graphic, GraphicRecord* child, DrawingRecord* drawing) {
  TableRecord* table = VariablesOf(drawing);
  if (!graphic || !child || !table) return;
  prGraphicSetFlags(graphic, prGraphicGetFlags(graphic) | GRAPHIC_KIND_FLAG);
  uint8_t* b = DataOf(child);
  for (const Pair& p : kPairs) {
    if (!HoldsNumber(table, p.variable)) continue;
    VARIANT v;
    VariantInit(&v);
    const int32_t type = DimEntryOf(p.number)->type;
    v.vt = static_cast<VARTYPE>(type);
    if (type == VT_R8) {
      double d = 0;
      if (!TableGetNumericVar(table, p.variable, &d)) continue;
      v.dblVal = d;
    } else {
      int32_t i = 0;
      if (!TableGetIntVar(table, p.variable, &i)) continue;
      // A 16-bit property keeps the low 16 bits, so -1 is stored as 65535.
      if (type == VT_UI2)
        v.uiVal = static_cast<uint16_t>(i & 0xFFFF);
      else
        v.ulVal = static_cast<uint32_t>(i);
    }
    // Going through the write rules gives a variable's value the same treatment as a property set
    // by a caller, such as 8 becoming 0 for kDimZin.
    StoreRule(graphic, b, p.number, v);
  }
  GraphicSetDirty(graphic, 1);
}

void DimUpdateDefaults(GraphicRecord* graphic, DrawingRecord* drawing) {
  TableRecord* table = VariablesOf(drawing);
  if (!graphic || !table) return;
  GraphicRecord* child = DimGetParameterBlock(graphic);
  if (!child) return;  // no block: the drawing's settings stay as they are
  const uint8_t* b = DataOf(child);
  for (const Pair& p : kPairs) {
    VARIANT v;
    // The variables receive the values as the read rules present them, not the raw block: if
    // either of kDimTih and kDimToh is set, both variables are written as set.
    ReadRule(graphic, b, p.number, &v);
    // This value sits in the 16-bit member, but its variable is written as a real, so it is
    // handled before the choice by type.
    if (p.number == kDimTsz)
      TableSetNumericVar(table, p.variable, static_cast<double>(v.uiVal));
    else if (v.vt == VT_R8)
      TableSetNumericVar(table, p.variable, v.dblVal);
    else if (v.vt == VT_UI2)
      TableSetIntVar(table, p.variable, v.uiVal);
    else
      TableSetIntVar(table, p.variable, static_cast<int32_t>(v.ulVal));
  }
}

}  // namespace qv::rulegen
