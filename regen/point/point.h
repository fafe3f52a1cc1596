// Internals of the point kind: the property table, the 42-byte parameter
// block at its fixed positions, the read and write rules (the size clamp),
// the defaults traded with the drawing's variables, the marker regeneration
// and the seam through which the point property page joins in.  Shared by
// the plug-in's exports and the fuzz target.
#pragma once

#include <cstdint>

#include "modlx40.h"
#include "regen/plugin.h"

namespace qv::markgen {

constexpr const char* kKindName = "QVW30POINT";
extern const qv::regen::RegenKindName kKind;

// Property numbers (the kind's ids are base + number).
enum PointProperty : int32_t {
  kType = 1,  // $POINTTYPE: 0 dot, 1 star, 2 square, 3 cross, 4 circle
  kSize = 2,  // $POINTSIZE: the marker's size
};
constexpr int32_t kProperties = 2;

// The block: int32 size 42, int32 count 2, the size entry at 8 (double at
// 20) and the type entry at 28 (uint16 at 40).
constexpr int32_t kBlockSize = 42;
constexpr int32_t kSizeEntry = 8, kSizeValue = 20;
constexpr int32_t kTypeEntry = 28, kTypeValue = 40;

// The size a stored value is held to, and the size of a point whose block
// cannot be read.
constexpr double kMinSize = 0.00001, kMaxSize = 10000, kFallbackSize = 1.0;
constexpr uint16_t kNoType = 0xFFFF;

// The marker shapes.
enum MarkerType : uint16_t { kDot = 0, kStar = 1, kSquare = 2, kCross = 3, kCircle = 4 };

// The property table (table order: size, then type).
const qv::regen::KindTable& PointTable();

// The drawing variables of the defaults.
constexpr uint16_t kVarType = 20648, kVarSize = 20649;

// The kind's method and base id in the current application, looked up at
// every call (0 and 0 when it is not bound).
qv::regen::KindIds CurrentKind();
// Whether the id is the kind's: the kind is registered with a non-zero
// base and base < id <= base + 2 (*number gets id - base).
bool OwnId(int32_t id, int32_t* number);
// Whether the graphic's regen method is this kind in the drawing's
// application.
bool OfKindIn(GraphicRecord* graphic, DrawingRecord* drawing);

// Writes the header and both entries with their initial values (size 1.0,
// type 0).
void WriteDefaultBlock(uint8_t* block);
// The data child of the point's block: its first normal kind-14 child that
// is not a user property set, made (initial values, then the drawing's
// variables) when the point has none.  Null when memory runs out or when
// that child is shorter than a block (it then has no block).
GraphicRecord* GetParameterBlock(GraphicRecord* graphic);
uint8_t* BlockOf(GraphicRecord* graphic);

// GetProperty and SetProperty: own ids by the rules, others through the
// default entry table.
int32_t GetProperty(GraphicRecord* graphic, int32_t id, int32_t as_text, VARTYPE wanted, void* value);
int32_t SetProperty(GraphicRecord* graphic, int32_t id, VARTYPE type, void* value);
// SetProperty for a property number: the value converted to the
// property's type and stored by the write rules, the point marked for
// regeneration; 0 when nothing was stored.
int32_t SetValue(GraphicRecord* graphic, int32_t number, VARTYPE type, void* value);
// The size held to the stored range: the no-value marker kept, NaN false.
bool ClampSize(double* size);

// What a regeneration works from: the size (the fallback when the block
// cannot be had or holds no usable size) and the type (0 without a block).
struct PointParameters {
  double size = kFallbackSize;
  uint16_t type = kDot;
};
PointParameters ReadParameters(GraphicRecord* graphic);

int32_t SetDefaults(GraphicRecord* graphic, DrawingRecord* drawing);
void UpdateDefaults(GraphicRecord* graphic, DrawingRecord* drawing);

// The regeneration: the marker child made again at the first vertex.
void Regen(GraphicRecord* graphic);

// What the point property page adds later: null means no page.
struct PointSeams {
  void* (*page)(GraphicRecord* graphic, void* sheet) = nullptr;
};
const PointSeams& GetPointSeams();
void SetPointSeams(const PointSeams& seams);

}  // namespace qv::markgen
