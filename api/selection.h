// What the selection operations share (explode, groups and blocks, align,
// send to back and bring to front, the selection script functions): undo
// records named from the string table, the host's refresh, the read-only
// test, the area invalidation and the association upkeep.
#pragma once

#include <cstdint>
#include <vector>

#include "cmdlib/cmdlib40.h"
#include "win/ui.h"

namespace cmdlib {

// Child masks of the engine's walks.
constexpr int32_t kMaskNormal = 1;
constexpr int32_t kMaskSelected = 4;
constexpr int32_t kMaskUnlimited = 0x200;
constexpr int32_t kMaskLinkAssociate = 0x800;
constexpr int32_t kMaskSelectedByAssoc = 0x400000;

// Opens the drawing's undo record named by the string id.
void StartUndo(DrawingRecord* drawing, uint32_t string_id);
// Asks the current application's host interface, when there is one, to
// refresh (1 after a selection change, 0 after a transformation).
void AskHostRefresh(int32_t after_selection);
// Invalidates the graphic's area in the viewport (draw mode 3); nothing
// without either.
void Invalidate(GraphicRecord* graphic, Viewport* viewport);
// The application's $GEOMETRICEXTENTS: extents without the pen width.
bool GeometricExtents(AppRecord* app);

// 1 when a child of the root matching the mask is not changeable (for mask
// 1, unlimited children are passed over).
int32_t HasReadOnlySelection(GraphicRecord* root, int32_t mask);

// The links of the subject and associate (null: any), in order.
std::vector<uint16_t> LinksOf(DrawingRecord* drawing, GraphicRecord* subject, GraphicRecord* associate);
// Records the removal of the link in the open undo record, then removes it.
void RemoveLink(DrawingRecord* drawing, uint16_t link);
// Every link with the graphic as subject, then as associate, removed.
void DropLinksOfGraphic(GraphicRecord* graphic, DrawingRecord* drawing);
// Before a subject is deleted: its associates lose the link, and those it
// alone held (and not selected themselves) are hidden in the record.
void DropAssociatesOfSubject(GraphicRecord* subject, DrawingRecord* drawing, Viewport* viewport);

// The parent's children of the mask, in order (walked before any change).
std::vector<GraphicRecord*> ChildrenOf(GraphicRecord* parent, int32_t mask);

// A graphic whose kind and subtree may be replaced: changeable.
inline bool Changeable(GraphicRecord* g) { return g && GraphicIsChangable(g); }

}  // namespace cmdlib
