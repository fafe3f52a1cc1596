// Layers of a drawing.  Every export answers 0 when the drawing has no
// layer table (LayerGetColor answers -2 then).  Id 0 is "UNDEFINED" (no
// layer); an id that names no entry must not be passed to the per-layer
// getters and setters (they answer 0 and change nothing).
#pragma once

#include <cstdint>

#include "modlx/api.h"

#define LAYER_DATA_SIZE 12

// Updates the layer of that name or makes a new one; returns its id.
MODLX_API uint16_t MODLX_CALL LayerNew(DrawingRecord* drawing, const char* name, int32_t visible,
                                       int32_t frozen, int32_t read_only, int32_t colour,
                                       uint16_t line_style, uint16_t order);
MODLX_API void MODLX_CALL LayerDispose(DrawingRecord* drawing, uint16_t id);
MODLX_API TableRecord* MODLX_CALL LayerGetHandle(DrawingRecord* drawing);
// Id 0 gives "UNDEFINED"; at most size - 1 characters, last byte 0; the
// copied length (the whole length without a buffer).
MODLX_API int32_t MODLX_CALL LayerGetName(DrawingRecord* drawing, uint16_t id, char* buffer, int32_t size);
MODLX_API uint16_t MODLX_CALL LayerSetName(DrawingRecord* drawing, uint16_t id, const char* name);
// "UNDEFINED" (exact case) gives 0.
MODLX_API uint16_t MODLX_CALL LayerGetID(DrawingRecord* drawing, const char* name);
MODLX_API int32_t MODLX_CALL LayerGetVisible(DrawingRecord* drawing, uint16_t id);
MODLX_API int32_t MODLX_CALL LayerGetFrozen(DrawingRecord* drawing, uint16_t id);
MODLX_API int32_t MODLX_CALL LayerGetReadOnly(DrawingRecord* drawing, uint16_t id);
MODLX_API uint16_t MODLX_CALL LayerSetVisible(DrawingRecord* drawing, uint16_t id, int32_t on);
MODLX_API uint16_t MODLX_CALL LayerSetFrozen(DrawingRecord* drawing, uint16_t id, int32_t on);
MODLX_API uint16_t MODLX_CALL LayerSetReadOnly(DrawingRecord* drawing, uint16_t id, int32_t on);
MODLX_API int32_t MODLX_CALL LayerGetColor(DrawingRecord* drawing, uint16_t id);
MODLX_API uint16_t MODLX_CALL LayerSetColor(DrawingRecord* drawing, uint16_t id, int32_t colour);
MODLX_API uint16_t MODLX_CALL LayerGetType(DrawingRecord* drawing, uint16_t id);
MODLX_API uint16_t MODLX_CALL LayerSetType(DrawingRecord* drawing, uint16_t id, uint16_t line_style);
MODLX_API uint16_t MODLX_CALL LayerGetOrder(DrawingRecord* drawing, uint16_t id);
MODLX_API uint16_t MODLX_CALL LayerSetOrder(DrawingRecord* drawing, uint16_t id, uint16_t order);
MODLX_API int32_t MODLX_CALL LayerDataSize(int32_t ignored);
// 1 when the graphic's layer is not visible or is frozen (or still holds
// the follow marker); 0 for layer 0 and graphics outside a drawing.
MODLX_API int32_t MODLX_CALL LayersGetInvisibleOrFrozen(GraphicRecord* graphic);
MODLX_API int32_t MODLX_CALL LayersGetInvisibleOrFrozenOrReadOnly(GraphicRecord* graphic);
// A new table (named `name`, or "_Layers_") owned by the drawing, holding
// copies of all layers.
MODLX_API TableRecord* MODLX_CALL LayerTableCopy(DrawingRecord* drawing, const char* name);
