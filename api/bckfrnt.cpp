// Send to back and bring to front: the selection copied to the start or
// the end of the drawing order, keeping its order, as one undo record; the
// dimensions selected by association are brought along first.
#include <vector>

#include "apidraw.h"
#include "scriptfn.h"
#include "selection.h"

namespace {

using namespace cmdlib;

// Reorder does the work for both directions: each selected graphic is set non-normal and replaced
// by a selected copy at its new place, with both recorded for undo. The Selection functions take
// the drawing from their caller, while the script functions use the active drawing and ask the
// host for a refresh afterwards.
constexpr uint32_t kBringToFrontUndo = 33992;  // "Bring to Front"
constexpr uint32_t kSendToBackUndo = 38087;    // "Send to Back"

HCURSOR Reorder(DrawingRecord* drawing, bool to_back) {
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr;
  if (!root) {
    SetCursor(previous);
    return previous;
  }
  StartUndo(drawing, to_back ? kSendToBackUndo : kBringToFrontUndo);
  Viewport* viewport = DrawingGetActiveViewport(drawing);
  // An offset of zero makes a matrix that moves nothing, so the associates are renewed in place.
  // This must come before the selection is listed, since it changes the root's children.
  VertexRecord* origin = VertexNewEx(0, 0, 0);
  Matrix* identity = MatrixOffsetEx(nullptr, origin);
  DrawingTransformTheAssociates(drawing, identity, viewport, 0);
  MatrixDispose(&identity);
  VertexDispose(&origin);
  // A fixed list, because the loop adds copies to the root, and those are selected too.
  const std::vector<GraphicRecord*> selected = ChildrenOf(root, kMaskSelected);
  GraphicRecord* placed = nullptr;
  for (GraphicRecord* g : selected) {
    GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, 7);
    // Without a copy the original is left untouched at its old place.
    if (!copy) continue;
    GraphicSetNormal(g, 0);
    GraphicAdd(root, copy);
    if (to_back) {
      // The first copy becomes the root's first child and each later one is placed by the copy
      // before it. With B and D selected in A B C D, the result is B D A C; bringing to front
      // gives A C B D.
      if (!placed) {
        GraphicSetFirstChild(root, copy);
      } else {
        GraphicDelete(root, copy);
        GraphicInsert(root, placed, copy);
      }
      placed = copy;
    }
    GraphicSetSelected(copy, 1);
    Invalidate(copy, viewport);
    UndoEngineAddGraphic(drawing, g);
    UndoEngineAddGraphic(drawing, copy);
  }
  if (!selected.empty()) DrawingSetModified(drawing, 1);
  UndoEngineEndRecord(drawing);
  SetCursor(previous);
  return previous;
}

HRESULT ReorderForScript(bool to_back) {
  DrawingRecord* drawing = ActiveDrawing();
  if (!drawing) return Fail(10, kMsgInvalidArguments);
  Reorder(drawing, to_back);
  AskHostRefresh(1);
  return 0;
}

}  // namespace

CMDLIB_API HCURSOR CMDLIB_CALL SelectionSendtoBack(DrawingRecord* drawing) { return Reorder(drawing, true); }
CMDLIB_API HCURSOR CMDLIB_CALL SelectionBringtoFront(DrawingRecord* drawing) { return Reorder(drawing, false); }
CMDLIB_API HRESULT CMDLIB_CALL QVWSendtoBack() { return ReorderForScript(true); }
CMDLIB_API HRESULT CMDLIB_CALL QVWBringtoFront() { return ReorderForScript(false); }
