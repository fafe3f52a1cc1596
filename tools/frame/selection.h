// Tool utilities around the selection: selecting everything selectable,
// the read-only check before a change, removing a graphic's links with
// undo items, deleting the selection, the dimensions that follow a moved or
// copied selection, the one graphic node editing can take, the open-window and
// geometric-extents switches and the auxiliary pen of rubber bands.
#pragma once

#include <cstdint>

#include "modlx40.h"

namespace qv::tools {

constexpr uint16_t kVarOpenWindow = 20641;
constexpr uint16_t kVarGeometricExtents = 20804;

// Every normal, selectable child of the root that is not selected becomes
// selected (and is drawn in the viewport when one is given); 1 when any changed.
int32_t SelectAllSelectable(DrawingRecord* drawing, Viewport* viewport);
// 1 (after the read-only message and the warning beep) when a child walked
// with the walk flags cannot be changed; with walk flags exactly 1 an
// unlimited graphic passes.  0 when all can be changed.
int32_t CheckSelectionChangeable(GraphicRecord* parent, int32_t walk_flags);
// Removes every link of the graphic, as subject first and then as
// associate, each with an undo link item in the undo drawing's open record.
void DeleteGraphicLinks(GraphicRecord* graphic, DrawingRecord* drawing, DrawingRecord* undo_drawing);
// Deletes every selected child of the root (kept for undo) with the
// associates that depend on it alone, in one undo record titled with line 1
// of the plug-in's string title_id; areas are invalidated in the viewport
// when one is given.  1 when any was deleted (the drawing is then marked
// modified and the root's extents dirty), else 0; the record is ended
// either way, so that an empty one is dropped.
int32_t DeleteSelection(DrawingRecord* drawing, Viewport* viewport, int32_t title_id);
// Removes, with undo items in the undo drawing's open record, every link in
// which the graphic (or, first, a normal child that is a subject) is the
// subject.  An associate whose links all have that subject and that is not
// selected is deleted too; any other loses its selected-by-association mark.
void DeleteDependentAssociates(GraphicRecord* graphic, DrawingRecord* drawing, Viewport* viewport,
                               DrawingRecord* undo_drawing);
// After the selection was moved (copy 0) or copied (copy 1) with the matrix,
// inside the caller's undo record: the graphics selected by association
// (dimensions of selected subjects) that are not selected themselves follow
// with all their link points on selected subjects, follow with some of them
// (only those points move; the first point of a linear dimension with its
// second), or with none are detached after a message.  On a move, selected
// associates lose their links to subjects that are not selected.  1, or 0
// when a copy cannot be made (what was done is kept in the record; the
// graphic whose copy failed is left as it was).
int32_t UpdateAssociatedDimensions(DrawingRecord* drawing, const Matrix* matrix, Viewport* viewport, int32_t copy);
// The one normal selected graphic when it is the only one, changeable, not
// an insertion, OLE object or viewport, and has a frame vertex (0x80) or a
// regen kind that edits nodes; else null.
GraphicRecord* GetSingleEditableGraphic(DrawingRecord* drawing);
// "$OPENWINDOW": a window selection takes graphics that lie partly inside.
int32_t IsOpenWindowMode(DrawingRecord* drawing);
int32_t SetOpenWindowMode(DrawingRecord* drawing, int32_t value);
// "$GEOMETRICEXTENTS": extents without pen widths.
int32_t IsGeometricExtentsOn(AppRecord* app);
// The line style "$AUXILIARY" (made when missing) and scale system 2; 1, or
// 0 when the line style cannot be made.
int32_t SetAuxiliaryPen(GraphicRecord* graphic, DrawingRecord* drawing);

// The message of UpdateAssociatedDimensions for detached dimensions.
constexpr const char* kLostDimensionsText =
    "A currently selected entity has lost connections to its dimensions. We recommend deleting these dimensions "
    "and re-doing them.";
// The read-only message of CheckSelectionChangeable.
constexpr const char* kReadOnlySelectionText = "Failed because selection contains graphics which are read only.";

}  // namespace qv::tools
