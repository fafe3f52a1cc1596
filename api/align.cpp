// Selection align: every selected graphic of a drawing moved so that one
// side or centre line of its extents meets that of a reference, as one
// undo record named after the command; dimensions follow their subjects.
// The six script functions align the selection to its own box.
#include <vector>

#include "apidraw.h"
#include "scriptfn.h"
#include "selection.h"

namespace {

using namespace cmdlib;

// The ids must stay contiguous, because SelectionAlign accepts an id by testing it against the
// first and the last. The same number also opens the undo record through StartUndo.
enum AlignId : int32_t {
  kAlignLeft = 38081,
  kAlignRight = 38082,
  kAlignTop = 38083,
  kAlignBottom = 38084,
  kAlignCenter = 38085,
  kAlignMiddle = 38086,
};

// The matches are gathered into a vector before the caller touches them, because SelectionAlign
// inserts copies and clears normal flags under the same root while it loops. A flag of 0 passes
// each graphic that the mask lets through.
std::vector<GraphicRecord*> Children(GraphicRecord* root, int32_t mask, uint32_t flag) {
  std::vector<GraphicRecord*> out;
  for (GraphicRecord* g : ChildrenOf(root, mask))
    if ((prGraphicGetFlags(g) & flag) == flag) out.push_back(g);
  return out;
}

// The rule of the command: one coordinate of the shared offset.
void AlignOffset(int32_t id, const Extents* t, const Extents* g, VertexRecord* offset) {
  // Starting from the current offset leaves the other coordinate as it was. SelectionAlign creates
  // the offset at zero and uses one id throughout, so a horizontal align never shifts y, nor a
  // vertical one x.
  double x = VertexGetX(offset), y = VertexGetY(offset);
  switch (id) {
    // With the reference's left side at 10 and the graphic's at 25, x becomes -15 and the graphic
    // moves 15 to the left.
    case kAlignLeft: x = ExtentsGetX1(t) - ExtentsGetX1(g); break;
    case kAlignRight: x = ExtentsGetX2(t) - ExtentsGetX2(g); break;
    case kAlignTop: y = ExtentsGetY2(t) - ExtentsGetY2(g); break;
    case kAlignBottom: y = ExtentsGetY1(t) - ExtentsGetY1(g); break;
    // Midpoints are compared, so sizes do not matter: a reference from 0 to 100 and a graphic from
    // 10 to 30 give 50 - 20 = 30, which puts the graphic at 40 to 60.
    case kAlignCenter: x = (ExtentsGetX1(t) + ExtentsGetX2(t)) / 2 - (ExtentsGetX1(g) + ExtentsGetX2(g)) / 2; break;
    case kAlignMiddle: y = (ExtentsGetY1(t) + ExtentsGetY2(t)) / 2 - (ExtentsGetY1(g) + ExtentsGetY2(g)) / 2; break;
    default: break;
  }
  VertexSet(offset, x, y, VertexGetZ(offset));
}

uint32_t AlignSelectionForScript(int32_t id) {
  QVWClearError();
  DrawingRecord* drawing = ActiveDrawing();
  if (!drawing) return FailHandle(1, kMsgNoActiveDrawing);
  // This box is measured before the move and serves as the reference. It is disposed of once the
  // align is done, and the returned rectangle is measured afresh around the moved graphics.
  GraphicRecord* reference = SelectionExtentsRectangle(drawing);
  SelectionAlign(drawing, reference, id);
  GraphicDispose(&reference);
  AskHostRefresh(1);
  return HandleFromGraphic(SelectionExtentsRectangle(drawing));
}

}  // namespace

CMDLIB_API void CMDLIB_CALL SelectionAlign(DrawingRecord* drawing, GraphicRecord* reference, int32_t id) {
  GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr;
  // Bad arguments leave before the wait cursor and the undo record exist, so nothing has to be
  // restored. Beyond this point control must reach the end of the function, which closes both.
  if (!root || id < kAlignLeft || id > kAlignMiddle) return;
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  StartUndo(drawing, static_cast<uint32_t>(id));
  Viewport* viewport = DrawingGetActiveViewport(drawing);
  // These extents still belong to the reference and are not disposed of here, unlike the work
  // extents, so the reference has to outlive the loop.
  Extents* target = reference ? GraphicGetExtentsSel(reference, 0) : nullptr;
  Extents* work = ExtentsNewEx();
  if (work && ExtentsValid(target)) {
    VertexRecord* offset = VertexNewEx(0, 0, 0);
    // SelectionExtentsRectangle derives its pen width argument from the same setting, so a
    // reference made there and the graphics measured here agree.
    const bool pen_width = !GeometricExtents(DrawingGetApp(drawing));
    for (GraphicRecord* g : Children(root, kMaskSelected, GRAPHIC_LINK_ASSOCIATE)) DropLinksOfGraphic(g, drawing);
    // Dimensions selected by association are copied in place first: the
    // moved subjects carry these copies along.
    for (GraphicRecord* g : Children(root, kMaskNormal, GRAPHIC_SELECTED_BY_ASSOC)) {
      // The null matrix makes a copy that is not moved.
      GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, 7);
      if (!copy) continue;
      GraphicInsert(root, g, copy);
      Invalidate(g, viewport);
      // The original is not deleted. It only stops being normal, and both it and its copy enter
      // the undo record.
      GraphicSetNormal(g, 0);
      UndoEngineAddGraphic(drawing, g);
      UndoEngineAddGraphic(drawing, copy);
    }
    for (GraphicRecord* g : Children(root, kMaskSelected, 0)) {
      // One extents object serves all graphics in turn, so it is marked dirty to keep the previous
      // graphic's box out of this measurement.
      ExtentsSetDirty(work, 1);
      ExtentsRegenSelectorEx(work, g, pen_width ? 1 : 0, 0);
      AlignOffset(id, target, work, offset);
      Matrix* m = MatrixOffsetEx(nullptr, offset);
      // If the matrix or the copy cannot be made, this graphic stays where it is and the loop goes
      // on with the next.
      GraphicRecord* copy = m ? GraphicCopyEx(g, m, 0, 7) : nullptr;
      if (copy) {
        GraphicInsert(root, g, copy);
        Invalidate(g, viewport);
        GraphicSetNormal(g, 0);
        // The copy takes over the selection, so a later measurement of the selection sees the
        // graphics at their new place.
        GraphicSetSelected(copy, 1);
        UndoEngineAddGraphic(drawing, g);
        UndoEngineAddGraphic(drawing, copy);
        if (GraphicGetSubjectRecursive(copy)) LinkUpdateAssociates(drawing, g, copy, 1, root);
      }
      MatrixDispose(&m);
    }
    VertexDispose(&offset);
    DrawingSetModified(drawing, 1);
    Invalidate(reference, viewport);
  }
  ExtentsDispose(&work);
  UndoEngineEndRecord(drawing);
  SetCursor(previous);
}

// The rectangle is not inserted into the drawing. The caller owns it and has to dispose of it or
// hand it on, as AlignSelectionForScript does with its two.
CMDLIB_API GraphicRecord* CMDLIB_CALL SelectionExtentsRectangle(DrawingRecord* drawing) {
  GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr;
  if (!root) return nullptr;
  Extents* box = ExtentsNewEx();
  if (!box) return nullptr;
  ExtentsRegenSelector(box, root, GeometricExtents(DrawingGetApp(drawing)) ? 0 : 1, 1);
  GraphicRecord* rectangle = nullptr;
  if (ExtentsValid(box)) {
    rectangle = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = rectangle ? VertexNewEx(0, 0, 0) : nullptr;
    // The corners go round the box: from (0, 0) to (4, 3) they are (0, 0), (4, 0), (4, 3), (0, 3),
    // and the first is not repeated at the end.
    const double x1 = ExtentsGetX1(box), y1 = ExtentsGetY1(box), x2 = ExtentsGetX2(box), y2 = ExtentsGetY2(box);
    if (v)
      for (const auto& [x, y] : {std::pair{x1, y1}, std::pair{x2, y1}, std::pair{x2, y2}, std::pair{x1, y2}}) {
        VertexSet(v, x, y, 0);
        GraphicVertexAdd(rectangle, v);
      }
    VertexDispose(&v);
  }
  ExtentsDispose(&box);
  return rectangle;
}

CMDLIB_API uint32_t CMDLIB_CALL QVWAlignLeft() { return AlignSelectionForScript(kAlignLeft); }
CMDLIB_API uint32_t CMDLIB_CALL QVWAlignRight() { return AlignSelectionForScript(kAlignRight); }
CMDLIB_API uint32_t CMDLIB_CALL QVWAlignTop() { return AlignSelectionForScript(kAlignTop); }
CMDLIB_API uint32_t CMDLIB_CALL QVWAlignBottom() { return AlignSelectionForScript(kAlignBottom); }
CMDLIB_API uint32_t CMDLIB_CALL QVWAlignCenter() { return AlignSelectionForScript(kAlignCenter); }
CMDLIB_API uint32_t CMDLIB_CALL QVWAlignMiddle() { return AlignSelectionForScript(kAlignMiddle); }
