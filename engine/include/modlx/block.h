// Blocks and block insertions.  A block is an entry of a drawing's
// "_Blocks_" table whose datum is the block's graphic tree, attached to the
// drawing as a side tree and owned by the entry; its base point is the
// first vertex of that graphic.  A block insertion (kind 17) refers to a
// block by table and id and carries four vertices: origin, x-axis point,
// y-axis point and z-axis point.
#pragma once

#include "modlx/api.h"

struct Matrix;
struct Extents;

// Insertion flags.
#define INSERT_VIEW 0x1  // the insertion shows a view

// The id of the first block of the name; 0 when none or for a null table.
MODLX_API uint16_t MODLX_CALL BlocksFindBlock(TableRecord* table, const char* name);
// Adds the block, or replaces the graphic of the block of that name (the
// old graphic is disposed); returns its id, 0 when it cannot be made.
MODLX_API uint16_t MODLX_CALL BlocksAddBlock(TableRecord* table, const char* name, GraphicRecord* graphic);
// Frees every block's tree and the table; clears the handle; returns 1.
MODLX_API int32_t MODLX_CALL BlocksDispose(TableRecord** table);
MODLX_API GraphicRecord* MODLX_CALL BlockGetGraphic(TableRecord* table, uint16_t id);
// Stores the graphic as the block's tree (the previous one is not freed).
MODLX_API void MODLX_CALL BlockSetGraphic(TableRecord* table, uint16_t id, GraphicRecord* graphic);
MODLX_API VertexRecord* MODLX_CALL BlockGetBasePoint(TableRecord* table, uint16_t id);
// Moves the base vertex to the point (or adds one); its flags keep only
// their bit 0x2.
MODLX_API void MODLX_CALL BlockSetBasePoint(TableRecord* table, uint16_t id, const VertexRecord* point);
MODLX_API void MODLX_CALL BlockSetLayer(TableRecord* table, uint16_t id, uint16_t layer);
// Drops one use of the entry (the graphic stays); returns the uses left.
MODLX_API int32_t MODLX_CALL BlockDelete(TableRecord* table, uint16_t id);
// Disposes the block's graphic, then BlockDelete.
MODLX_API int32_t MODLX_CALL BlockDispose(TableRecord* table, uint16_t id);

// Sets the insertion's table, block id and flags 0 and appends its four
// vertices from the matrix (the unit axes without one); returns 0.
MODLX_API int32_t MODLX_CALL InsertSetData(GraphicRecord* insertion, TableRecord* table, uint16_t id,
                                           const Matrix* matrix);
MODLX_API void MODLX_CALL InsertSetDataEx(GraphicRecord* insertion, TableRecord* table, uint16_t id);
MODLX_API uint16_t MODLX_CALL InsertGetBlockID(GraphicRecord* insertion);
MODLX_API uint16_t MODLX_CALL InsertGetFlags(GraphicRecord* insertion);
// Setting INSERT_VIEW also makes the graphic always visible (0x20000),
// which clearing it does not undo.
MODLX_API void MODLX_CALL InsertSetFlags(GraphicRecord* insertion, uint16_t flags);
MODLX_API int32_t MODLX_CALL InsertIsView(GraphicRecord* insertion);
// A view insertion's first vertex-graphic child; 0 otherwise.
MODLX_API GraphicRecord* MODLX_CALL InsertGetViewGraphic(GraphicRecord* insertion);
// A new box over the first four vertices of the view graphic (the caller
// disposes it); 0 for an insertion that is not a view.
MODLX_API Extents* MODLX_CALL InsertGetViewExtents(GraphicRecord* insertion);
// A new matrix from block space to drawing space (the caller disposes it).
MODLX_API Matrix* MODLX_CALL InsertGetMatrix(GraphicRecord* insertion, GraphicRecord* block_graphic);

// 1 when the block of the name is inserted anywhere in the drawing.
MODLX_API int32_t MODLX_CALL DrawingIsBlockUsed(DrawingRecord* drawing, const char* name, int32_t mask);
