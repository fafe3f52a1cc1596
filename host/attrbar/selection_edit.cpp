// The host's selection editors' shared steps: the selection, its
// replacement by copies in one undo record, and picker fills.
#include "selection_edit.h"

namespace qvhost {

namespace {
constexpr uint16_t kVarTextFont = 20668;  // $TEXTFONT
constexpr uint16_t kVarTextSize = 20665;  // $TEXTSIZE
}  // namespace

std::vector<GraphicRecord*> SelectedGraphics(DrawingRecord* drawing) {
  std::vector<GraphicRecord*> out;
  GraphicRecord* root = DrawingGetRootGraphic(drawing);
  uintptr_t it = 0;
  // The cursor `it` carries the place of the walk from GraphicFirst to GraphicNext, so both calls
  // must share it and the same filter arguments.
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, 1); g; g = GraphicNext(root, &it, 0, 1))
    if (GraphicGetSelected(g)) out.push_back(g);
  return out;
}

std::vector<GraphicRecord*> ReplaceSelectionByCopies(DrawingRecord* drawing, const char* prompt,
                                                     const std::function<bool(GraphicRecord*)>& change) {
  std::vector<GraphicRecord*> copies;
  GraphicRecord* root = DrawingGetRootGraphic(drawing);
  UndoEngineStartRecord(drawing, prompt);
  // SelectedGraphics has finished its list before the first insertion, so the selected copies put
  // into the drawing below are not visited and copied again.
  for (GraphicRecord* g : SelectedGraphics(drawing)) {
    GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
    if (!copy) continue;
    // The change runs before the copy is in the drawing, so a refused copy is disposed of with no
    // trace in the drawing or the undo record, and its original stays as it was.
    if (change && !change(copy)) {
      GraphicDispose(&copy);
      continue;
    }
    // The copy takes the old one's place; both stay selected, so that the
    // selection is the same after an undo.
    GraphicInsert(root, g, copy);
    GraphicSetSelected(copy, 1);
    GraphicSetNormal(g, 0);
    UndoEngineAddGraphic(drawing, g);
    UndoEngineAddGraphic(drawing, copy);
    copies.push_back(copy);
  }
  // The record is ended even when nothing was selected or the copies were refused; the answer is
  // then an empty list.
  UndoEngineEndRecord(drawing);
  return copies;
}

bool PickerFillRequest(UINT id, DrawingRecord* drawing, GraphicRecord* first, char* face, TableFillRequest* request) {
  *request = TableFillRequest{nullptr, {}, PICKER_KEY_INDETERMINATE};
  TableRecord* variables = DrawingGetTable(drawing, "_DrawingDefaults_");
  switch (id) {
    case 32008:  // layers
      request->table = LayerGetHandle(drawing);
      // Going through uint16_t keeps a negative number from being sign-extended: -1 becomes the
      // key 65535.
      if (first) request->current = static_cast<uint16_t>(GraphicGetLayer(first));
      return true;
    case 32005:  // colours
      request->table = NamedColorsGetHandle(DrawingGetApp(drawing));
      request->current = first ? static_cast<uint32_t>(GraphicGetPenColor(first)) : PICKER_COLOR_INDETERMINATE;
      return true;
    case 32004:  // line styles, combo and list
    case 32021:
      request->table = LineStyleGetHandle(drawing);
      if (first) request->current = static_cast<uint16_t>(GraphicGetPenStyle(first));
      return true;
    case 32007:  // brush styles, combo and list
    case 32024:
      request->table = BrushStyleGetHandle(drawing);
      if (first) request->current = static_cast<uint16_t>(GraphicGetBrushStyle(first));
      return true;
    case 32000:  // font faces
      face[0] = '\0';
      TableGetStringVar(variables, kVarTextFont, face, 256);
      request->value.face = face;
      // An empty face name stays indeterminate. Otherwise the key is 1 and the name itself travels
      // in value.face, which points into the caller's buffer.
      request->current = face[0] ? 1 : PICKER_KEY_INDETERMINATE;
      return true;
    case 32001: {  // font sizes
      double size = 0;
      TableGetNumericVar(variables, kVarTextSize, &size);
      request->table = LayerGetHandle(drawing);
      request->value.number = static_cast<float>(size);
      // The size comes from a variable of the drawing, not from `first`, so the key is 1 even
      // without a graphic.
      request->current = 1;
      return true;
    }
    case 32028:  // pen widths
      request->table = LayerGetHandle(drawing);
      if (first) {
        const double width = GraphicGetPenWidth(first);
        const bool device = GraphicGetScaleSystem(first) == 2;
        // A width in scale system 2 is passed negated, which tells it from the others: 3 becomes
        // -3 there and stays 3 otherwise.
        request->value.number = static_cast<float>(device ? -width : width);
        request->current = 1;
      }
      return true;
    default:
      return false;
  }
}

}  // namespace qvhost
