// Internals of the curve kind: the property table, the 78-byte parameter
// block at its fixed positions, the read and write rules, the defaults
// traded with the drawing's variables, the regeneration of the curve and
// frame polylines, node editing and the requests of the node-edit tool.
#pragma once

#include <cstdint>

#include "modlx40.h"
#include "regen/plugin.h"

namespace qv::splinegen {

constexpr const char* kKindName = "QVW30CURVE";
extern const qv::regen::RegenKindName kKind;

// Property numbers (the kind's ids are base + number); all VT_UI2.
enum CurveProperty : int32_t {
  kSegments = 1,    // $SPLINESEGS, points generated per span (2..200)
  kFrame = 2,       // $SPLFRAME, the frame polyline shown
  kType = 3,        // $SPLINETYPE: 0 B-spline, 1 Bezier
  kShowHandles = 4, // $SHOWCONTRPTS
  kSmooth = 5,      // $CURVESMOOTH
};
constexpr int32_t kProperties = 5;

// The block: int32 size 78, int32 count 5, then five 14-byte entries
// {id, offset of the type field, type 18, uint16 value}.
constexpr int32_t kBlockSize = 78;
constexpr int32_t kEntrySize = 14;
constexpr int32_t EntryAt(int32_t number) { return 8 + (number - 1) * kEntrySize; }
constexpr int32_t TypeAt(int32_t number) { return EntryAt(number) + 8; }
constexpr int32_t ValueAt(int32_t number) { return EntryAt(number) + 12; }
constexpr uint16_t kNoValue = 0xFFFF;

// Vertex flags of control points and generated points.
constexpr uint32_t kHandleFlag = 0x1000;
constexpr uint32_t kNoExtents = VERTEX_NO_EXTENTS;
constexpr uint32_t kPenDown = VERTEX_PEN_DOWN;
constexpr double kTiny = 1e-7;

const qv::regen::KindTable& CurveTable();

// The drawing variables of the defaults.
constexpr uint16_t kVarSegments = 20647, kVarFrame = 20645, kVarType = 20646;

// Whether the id is the kind's: the kind is registered with a non-zero
// base and base < id <= base + 5 (*number gets id - base).
bool OwnId(int32_t id, int32_t* number);
// Whether the graphic's regen method is this kind in the drawing's
// application.
bool OfKindIn(GraphicRecord* graphic, DrawingRecord* drawing);

void WriteDefaultBlock(uint8_t* block);
// The bytes of the graphic's block: its first normal kind-14 child that is
// not a user property set, made (with the initial values and the drawing's
// variables) when the graphic has none.  Null when memory runs out or when
// that child is shorter than a block.
uint8_t* BlockOf(GraphicRecord* graphic);

int32_t GetProperty(GraphicRecord* graphic, int32_t id, int32_t as_text, VARTYPE wanted, void* value);
int32_t SetProperty(GraphicRecord* graphic, int32_t id, VARTYPE type, void* value);
// A stored value (the type field checked), `fallback` without a block.
uint16_t Value(GraphicRecord* graphic, int32_t number, uint16_t fallback);
// Stores a value by the write rules (the span count clamped); false
// without a block.
bool StoreValue(GraphicRecord* graphic, int32_t number, uint16_t value);

int32_t SetDefaults(GraphicRecord* graphic, DrawingRecord* drawing);
void UpdateDefaults(GraphicRecord* graphic, DrawingRecord* drawing);

// The regeneration.
void Regen(GraphicRecord* graphic);
// The curve polyline (the first generated vertex child), null when none.
GraphicRecord* CurvePolyline(GraphicRecord* graphic);

// Node editing and the requests.
intptr_t GetNodeEditData(GraphicRecord* graphic, VertexRecord** out, intptr_t fill);
intptr_t SetNodeEditVertex(GraphicRecord* graphic, VertexRecord* vertex, const VertexRecord* to);
intptr_t Request(GraphicRecord* graphic, int32_t code, intptr_t data);

inline bool IsHandle(const VertexRecord* v) { return (VertexGetFlags(v) & kHandleFlag) != 0; }

// What the curve property page adds later: null means no page.
struct CurveSeams {
  void* (*page)(GraphicRecord* graphic, void* sheet) = nullptr;
};
const CurveSeams& GetCurveSeams();
void SetCurveSeams(const CurveSeams& seams);

}  // namespace qv::splinegen
