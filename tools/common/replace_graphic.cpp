// Replacing a graphic by an edited copy (see replace_graphic.h).
#include "replace_graphic.h"

#include "frame.h"

namespace qv::tools {

// Swaps a graphic in the drawing's root for an edited copy while the old one stays in the tree, no
// longer normal, so that undo can bring it back. A caller opens the undo record first, puts the
// copy in place, then records both graphics and moves the links. On a null return nothing has been
// changed, and the copy still belongs to the caller.
GraphicRecord* PutInPlaceOf(DrawingRecord* drawing, Viewport* viewport, GraphicRecord* old, GraphicRecord* copy) {
  GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr;
  if (!root || !old || !copy) return nullptr;
  if (viewport) GraphicDrawEx2(old, nullptr, viewport, 3, 0);
  GraphicCopyFlags(copy, old);
  GraphicAttach(copy, drawing);
  GraphicSetStyles(copy, old);
  GraphicSetDirty(copy, 1);
  GraphicSetExtentsDirty(copy, 1);
  // The method is taken from the old graphic, so the copy ends up with that one whatever it
  // carried before.
  const int32_t method = GraphicGetRegenMethod(old);
  GraphicSetRegenMethod(copy, 0);
  GraphicSetNormal(old, 0);
  GraphicInsert(root, old, copy);
  GraphicSetRegenMethod(copy, method);
  return copy;
}

GraphicRecord* ReplaceByFullCopy(DrawingRecord* drawing, Viewport* viewport, GraphicRecord* old) {
  // Nothing to put the copy into: make none, so none is left behind.
  if (!old || !drawing || !DrawingGetRootGraphic(drawing)) return nullptr;
  GraphicRecord* copy = GraphicCopyEx(old, nullptr, 0, 7);
  if (!copy) {
    MODLXSetResult(1);
    return nullptr;
  }
  // The root was checked above, so this call cannot return null and lose the new copy.
  return PutInPlaceOf(drawing, viewport, old, copy);
}

void RecordReplaced(DrawingRecord* drawing, Viewport* viewport, GraphicRecord* old, GraphicRecord* copy,
                    bool copy_first) {
  if (!drawing) return;
  if (copy_first && copy) UndoEngineAddGraphic(drawing, copy);
  if (old) UndoEngineAddGraphic(drawing, old);
  if (!copy_first && copy) UndoEngineAddGraphic(drawing, copy);
  if (copy && viewport) GraphicDrawEx2(copy, nullptr, viewport, 1, 0);
}

void RelinkWhenSameCount(DrawingRecord* drawing, GraphicRecord* old, GraphicRecord* copy) {
  if (!drawing || !old || !copy) return;
  // With a different number of vertices the links are left as they are, on the old graphic.
  if (GraphicVertexCount(old, 0, 0xFFFF) != GraphicVertexCount(copy, 0, 0xFFFF)) return;
  const uint32_t flags = prGraphicGetFlags(copy);
  if (flags & GRAPHIC_LINK_ASSOCIATE) LinkRelinkAssociate(copy);
  if (flags & GRAPHIC_LINK_SUBJECT) LinkUpdateAssociates(drawing, old, copy, 0, DrawingGetRootGraphic(drawing));
  MODLXResult(1);
}

void StartTitledRecord(DrawingRecord* drawing, int32_t title_id) {
  char title[64] = "";
  LoadStringLine(title, static_cast<uint32_t>(title_id), sizeof title, 1);
  UndoEngineStartRecord(drawing, title);
}

}  // namespace qv::tools
