// Replacing a graphic of the drawing by an edited copy, as the modify
// tools do it: the copy takes the old one's styles and flags, is inserted
// right after it (the old one made not normal and kept for undo), both go
// into the open undo record, and links move over to the copy.
#pragma once

#include <cstdint>

#include "modlx40.h"

namespace qv::tools {

// Puts `copy` (unlinked, made by the caller) in the place of `old` in the
// root: styles, flags, regeneration and extents marks, inserted after the
// old graphic with its regen method held back until it is in the tree;
// the old graphic's screen area is invalidated in the viewport (when
// given) and it is made not normal.  Returns the copy.
GraphicRecord* PutInPlaceOf(DrawingRecord* drawing, Viewport* viewport, GraphicRecord* old, GraphicRecord* copy);
// A full copy (vertices, id, children) put in the place of `old`; null
// (result code 1) when it cannot be made.
GraphicRecord* ReplaceByFullCopy(DrawingRecord* drawing, Viewport* viewport, GraphicRecord* old);
// Both into the drawing's open undo record (`copy_first`: the copy before
// the old graphic), the copy drawn normally in the viewport.
void RecordReplaced(DrawingRecord* drawing, Viewport* viewport, GraphicRecord* old, GraphicRecord* copy,
                    bool copy_first);
// When the two hold as many vertices: the copy re-linked as an associate
// and its associates moved over from the old graphic.
void RelinkWhenSameCount(DrawingRecord* drawing, GraphicRecord* old, GraphicRecord* copy);
// Opens the drawing's undo record titled with line 1 of the plug-in's string.
void StartTitledRecord(DrawingRecord* drawing, int32_t title_id);

}  // namespace qv::tools
