// The undo engine: every drawing keeps a bounded ring of named records,
// one per command, each with the graphics the command added or deleted
// (kept by reference: an added graphic is hidden and a deleted one shown
// by flipping its normal flag) and the links it made or removed.  Deleted
// graphics are freed when the last record that holds them is dropped.
// The ring's capacity is the system variable $UNDOBUFFERS.
#pragma once

#include "modlx/api.h"

struct UndoRecord;
struct UndoItem;

// Link-change states.
#define UNDO_LINK_EXISTS 1  // the link exists now
#define UNDO_LINK_GONE 8    // it does not

// Clears the ring and the current record; returns the drawing.
MODLX_API DrawingRecord* MODLX_CALL UndoEngineNew(DrawingRecord* drawing);
// Frees every record and item, lowering the graphics' undo references
// without freeing any graphic; returns the drawing.
MODLX_API DrawingRecord* MODLX_CALL UndoEngineDispose(DrawingRecord* drawing);
// Opens a record named by the prompt (at most 31 characters) and returns
// it; inside an open record only the nesting depth grows, and the new
// depth is returned.
MODLX_API intptr_t MODLX_CALL UndoEngineStartRecord(DrawingRecord* drawing, const char* prompt);
// Closes the open record: the depth left while still nested; otherwise 1
// (a record without items is dropped), 0 when there is no record.
MODLX_API int32_t MODLX_CALL UndoEngineEndRecord(DrawingRecord* drawing);
// Registers a graphic just added (undo hides it) or just deleted with
// GraphicSetNormal (graphic, 0) (undo shows it); 0 without an open record.
MODLX_API UndoItem* MODLX_CALL UndoEngineAddGraphic(DrawingRecord* drawing, GraphicRecord* graphic);
// Registers a link made (UNDO_LINK_EXISTS) or removed (UNDO_LINK_GONE)
// between the graphics of the two ids; 0 without an open record.
MODLX_API UndoItem* MODLX_CALL UndoEngineAddLink(DrawingRecord* drawing, int32_t state, int32_t subject_id,
                                                 int32_t associate_id);
// Drops the current record with its items; returns 1.
MODLX_API int32_t MODLX_CALL UndoEngineDropLast(DrawingRecord* drawing);
// Reverts the current record; 0 when there is none, else 1.
MODLX_API int32_t MODLX_CALL UndoEngineUndo(DrawingRecord* drawing);
// Re-applies the record after the current one; 0 when there is none.
MODLX_API int32_t MODLX_CALL UndoEngineRedo(DrawingRecord* drawing);
// The prompt of the record undo (redo) would apply, cut to size - 1
// characters; the length copied, or the prompt's length without a buffer;
// 0 (and an emptied buffer) when there is no such record.
MODLX_API int32_t MODLX_CALL UndoEngineUndoPrompt(DrawingRecord* drawing, char* buffer, int32_t size);
MODLX_API int32_t MODLX_CALL UndoEngineRedoPrompt(DrawingRecord* drawing, char* buffer, int32_t size);
// Drops every record; returns 1.
MODLX_API int32_t MODLX_CALL UndoEngineClear(DrawingRecord* drawing);
// Does nothing; returns 0.
MODLX_API int32_t MODLX_CALL UndoEngineReselectUndo(intptr_t anything);

// Takes the graphic and every graphic below it out of the drawing's undo
// records (lowering their undo references), so that it can be disposed
// while the ring holds it; a record left without items is dropped.
// Returns how many items were removed.
MODLX_API int32_t MODLX_CALL UndoForgetGraphic(DrawingRecord* drawing, GraphicRecord* graphic);
