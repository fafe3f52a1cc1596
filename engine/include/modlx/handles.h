// 32-bit handles of engine records: the values that scripts and automation
// clients hold in place of a record's address.  A record gets its value the
// first time one is asked for; the value is never 0 and never given to
// another record, even after this one is freed.  When the engine frees the
// record (a graphic with its children and vertices, a drawing with its
// tree) the value resolves to nothing from then on.
#pragma once

#include <cstdint>

#include "modlx/api.h"

struct Viewport;

// What a handle stands for; a value of one kind never resolves as another.
#define HANDLE_KIND_DRAWING 1
#define HANDLE_KIND_GRAPHIC 2
#define HANDLE_KIND_VERTEX 3
#define HANDLE_KIND_VIEWPORT 4

// The record's value, made on first use; 0 for a null record, an unknown
// kind, a record that already has a value of another kind, a drawing or
// graphic pointer that is not one, or when the 32-bit values are used up.
MODLX_API uint32_t MODLX_CALL HandleFromRecord(int32_t kind, void* record);
// The record's value when it has one of that kind, else 0; never makes one.
MODLX_API uint32_t MODLX_CALL HandleFind(int32_t kind, const void* record);
// The record of that value and kind; null for 0, a freed record's value or
// a value of another kind.
MODLX_API void* MODLX_CALL HandleToRecord(uint32_t handle, int32_t kind);

inline uint32_t HandleFromDrawing(DrawingRecord* d) { return HandleFromRecord(HANDLE_KIND_DRAWING, d); }
inline uint32_t HandleFromGraphic(GraphicRecord* g) { return HandleFromRecord(HANDLE_KIND_GRAPHIC, g); }
inline uint32_t HandleFromVertex(VertexRecord* v) { return HandleFromRecord(HANDLE_KIND_VERTEX, v); }
inline uint32_t HandleFromViewport(Viewport* v) { return HandleFromRecord(HANDLE_KIND_VIEWPORT, v); }
inline DrawingRecord* DrawingFromHandle(uint32_t h) {
  return static_cast<DrawingRecord*>(HandleToRecord(h, HANDLE_KIND_DRAWING));
}
inline GraphicRecord* GraphicFromHandle(uint32_t h) {
  return static_cast<GraphicRecord*>(HandleToRecord(h, HANDLE_KIND_GRAPHIC));
}
inline VertexRecord* VertexFromHandle(uint32_t h) {
  return static_cast<VertexRecord*>(HandleToRecord(h, HANDLE_KIND_VERTEX));
}
inline Viewport* ViewportFromHandle(uint32_t h) { return static_cast<Viewport*>(HandleToRecord(h, HANDLE_KIND_VIEWPORT)); }
