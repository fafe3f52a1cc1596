// What the host's selection editors share: the selected graphics of a
// drawing, their replacement by selected copies in one undo record, and
// the fill request of a picker from the drawing and a graphic.
#pragma once

#include <functional>
#include <vector>

#include "modlx40.h"
#include "propsheet/pickers.h"

namespace qvhost {

// The selected graphics among the drawing's root children that are shown.
std::vector<GraphicRecord*> SelectedGraphics(DrawingRecord* drawing);

// In one undo record named `prompt`: each selected graphic is copied, the
// copy goes in after it (selected; `change` may alter it first and refuse
// it by answering false), the old one is made not normal, and both are
// recorded, so that undo shows the old graphics again.  The copies made.
std::vector<GraphicRecord*> ReplaceSelectionByCopies(DrawingRecord* drawing, const char* prompt,
                                                     const std::function<bool(GraphicRecord*)>& change);

// The fill request of the picker of that control id from the drawing, with
// `first`'s value (the indeterminate key without it); `face` (256 bytes)
// holds a face name the request points to.  False for an id the host does
// not fill.
bool PickerFillRequest(UINT id, DrawingRecord* drawing, GraphicRecord* first, char* face, TableFillRequest* request);

}  // namespace qvhost
