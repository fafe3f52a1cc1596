// The point's property table, the 42-byte block at its fixed positions,
// the read and write rules (the size held between 0.00001 and 10000) and
// the defaults traded with the drawing.
#include <cmath>

#include "ole/ole.h"
#include "point.h"
#include "regen/block.h"

namespace qv::markgen {

using namespace qv::regen;

const RegenKindName kKind = {kKindName, 100};

namespace {

const RegenPropertyRow kRows[kProperties] = {
    {kSize, VT_R8, "$POINTSIZE"},
    {kType, VT_UI2, "$POINTTYPE"},
};
const KindTable kTable = {kKindName, kRows, kProperties};

bool IsNoValue(double v) {
  const double huge = HUGE_VAL;
  return DoubleVsDouble(&v, &huge) == 0;
}

TableRecord* VariablesOf(DrawingRecord* drawing) {
  return drawing ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
}

// A type entry whose type field is not VT_UI2 comes from a pre-release
// file: the engine tells the user once per drawing; the value is used.
void CheckTypeField(GraphicRecord* graphic, const uint8_t* b) {
  RUNASSERT(ReadI32(b, kTypeEntry + 8) == VT_UI2 ? 1 : 0, 1, GraphicGetDrawing(graphic));
}

}  // namespace

const KindTable& PointTable() { return kTable; }

KindIds CurrentKind() {
  // Not kept between calls: the plug-in has no Open or Close entry that
  // would tell it when an application's methods are bound or released.
  KindIds ids;
  AppRecord* app = AppGetCurrentApp();
  if (!app) return ids;
  ids.method = RegenMethodFromName(app, kKindName);
  if (ids.method) ids.base = RegenMethodGetBaseID(app, ids.method);
  return ids;
}

bool OwnId(int32_t id, int32_t* number) { return IdInBlock(CurrentKind(), kProperties, id, number); }

bool OfKindIn(GraphicRecord* graphic, DrawingRecord* drawing) { return GraphicOfKind(graphic, drawing, kKindName); }

void WriteDefaultBlock(uint8_t* block) {
  if (!block) return;
  WriteI32(block, 0, kBlockSize);
  WriteI32(block, 4, kProperties);
  WriteI32(block, kSizeEntry, kSize);
  WriteI32(block, kSizeEntry + 4, kSizeEntry + 8);
  WriteI32(block, kSizeEntry + 8, VT_R8);
  WriteF64(block, kSizeValue, 1.0);
  WriteI32(block, kTypeEntry, kType);
  WriteI32(block, kTypeEntry + 4, kTypeEntry + 8);
  WriteI32(block, kTypeEntry + 8, VT_UI2);
  WriteU16(block, kTypeValue, 0);
}

GraphicRecord* GetParameterBlock(GraphicRecord* graphic) {
  if (!graphic) return nullptr;
  if (GraphicRecord* found = FirstDataChild(graphic))
    return DataOf(found) && DataLength(found) >= kBlockSize ? found : nullptr;
  GraphicRecord* made = AddDataChild(graphic, kBlockSize);
  if (!made) return nullptr;
  WriteDefaultBlock(DataOf(made));
  DrawingRecord* drawing = GraphicGetDrawing(graphic);
  if (!drawing) drawing = AppGetActiveDrawing(AppGetCurrentApp());
  SetDefaults(graphic, drawing);
  return made;
}

uint8_t* BlockOf(GraphicRecord* graphic) {
  GraphicRecord* child = GetParameterBlock(graphic);
  return child ? DataOf(child) : nullptr;
}

bool ClampSize(double* size) {
  if (std::isnan(*size)) return false;
  if (IsNoValue(*size)) return true;
  if (*size < kMinSize) *size = kMinSize;
  if (*size > kMaxSize) *size = kMaxSize;
  return true;
}

int32_t GetProperty(GraphicRecord* graphic, int32_t id, int32_t as_text, VARTYPE wanted, void* value) {
  int32_t number = 0;
  if (!OwnId(id, &number)) return DefaultGetProperty(graphic, id, as_text, wanted, value);
  if (!value) return 0;
  const uint8_t* b = BlockOf(graphic);
  if (!b) return 0;
  VARIANT v;
  VariantInit(&v);
  if (number == kType) {
    CheckTypeField(graphic, b);
    v.vt = VT_UI2;
    v.uiVal = ReadU16(b, kTypeValue);
  } else {
    v.vt = VT_R8;
    v.dblVal = ReadF64(b, kSizeValue);
  }
  return GraphicGetPropertyConvertType(&v, wanted, value) ? 1 : 0;
}

int32_t SetValue(GraphicRecord* graphic, int32_t number, VARTYPE type, void* value) {
  uint8_t* b = BlockOf(graphic);
  if (!b) return 0;
  VARIANT v;
  VariantInit(&v);
  v.vt = number == kType ? VT_UI2 : VT_R8;
  // A value that does not convert (or a size that is not a number) stores
  // nothing; the point is marked all the same.
  bool stored = value && GraphicSetPropertyConvertType(type, value, &v);
  if (stored && number == kType) {
    CheckTypeField(graphic, b);
    WriteU16(b, kTypeValue, v.uiVal);
  } else if (stored) {
    double size = v.dblVal;
    stored = ClampSize(&size);
    if (stored) WriteF64(b, kSizeValue, size);
  }
  GraphicSetDirty(graphic, 1);
  return stored ? 1 : 0;
}

int32_t SetProperty(GraphicRecord* graphic, int32_t id, VARTYPE type, void* value) {
  int32_t number = 0;
  if (!OwnId(id, &number)) return DefaultSetProperty(graphic, id, type, value);
  return SetValue(graphic, number, type, value);
}

PointParameters ReadParameters(GraphicRecord* graphic) {
  PointParameters p;
  const uint8_t* b = BlockOf(graphic);
  if (!b) return p;
  p.type = ReadU16(b, kTypeValue);
  // A size from a file may be anything: the no-value marker, a NaN or an
  // infinity draws at the fallback size, others are held to the range.
  double s = ReadF64(b, kSizeValue);
  if (std::isfinite(s) && ClampSize(&s)) p.size = s;
  return p;
}

int32_t SetDefaults(GraphicRecord* graphic, DrawingRecord* drawing) {
  TableRecord* table = VariablesOf(drawing);
  if (!table || !OfKindIn(graphic, drawing)) return 0;
  prGraphicSetFlags(graphic, prGraphicGetFlags(graphic) | GRAPHIC_KIND_FLAG);
  double size = 0;
  if (TableGetNumericVar(table, kVarSize, &size)) SetValue(graphic, kSize, VT_R8, &size);
  int32_t type = 0;
  if (TableGetIntVar(table, kVarType, &type)) SetValue(graphic, kType, VT_I4, &type);
  return 1;
}

void UpdateDefaults(GraphicRecord* graphic, DrawingRecord* drawing) {
  TableRecord* table = VariablesOf(drawing);
  if (!table || !OfKindIn(graphic, drawing)) return;
  const uint8_t* b = BlockOf(graphic);
  if (!b) return;  // no block: the drawing's settings stay as they are
  TableSetNumericVar(table, kVarSize, ReadF64(b, kSizeValue));
  TableSetIntVar(table, kVarType, ReadU16(b, kTypeValue));
}

}  // namespace qv::markgen
