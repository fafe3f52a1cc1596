// The selection utilities of the tools (see selection.h).
#include "selection.h"

#include <vector>

#include "frame.h"
#include "mfc/afxmsg.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {

constexpr int32_t kDrawInvalidate = 3;

// The links in which the graphic is the subject (or the associate), collected
// before any is deleted: deleting while walking would move the walk.
std::vector<uint16_t> LinksOf(DrawingRecord* drawing, GraphicRecord* subject, GraphicRecord* associate) {
  std::vector<uint16_t> links;
  uintptr_t it = 0;
  for (uint16_t k = LinkGetFirst(drawing, &it, subject, associate); k; k = LinkGetNext(drawing, &it, subject, associate))
    links.push_back(k);
  return links;
}

void DeleteForUndo(GraphicRecord* graphic, Viewport* viewport, DrawingRecord* undo_drawing) {
  if (viewport) GraphicDrawEx2(graphic, nullptr, viewport, kDrawInvalidate, 1);
  GraphicSetNormal(graphic, 0);
  if (undo_drawing) UndoEngineAddGraphic(undo_drawing, graphic);
}

}  // namespace

int32_t SelectAllSelectable(DrawingRecord* drawing, Viewport* viewport) {
  GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr;
  if (!root) return 0;
  int32_t changed = 0;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, GRAPHIC_NORMAL); g; g = GraphicNext(root, &it, 0, GRAPHIC_NORMAL)) {
    if (!GraphicIsSelectable(g) || GraphicGetSelected(g)) continue;
    GraphicSetSelected(g, 1);
    if (viewport) GraphicDrawEx2(g, nullptr, viewport, 0, 1);
    changed = 1;
  }
  MODLXResult(1);
  return changed;
}

int32_t CheckSelectionChangeable(GraphicRecord* parent, int32_t walk_flags) {
  if (!parent) return 0;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, walk_flags); g; g = GraphicNext(parent, &it, 0, walk_flags)) {
    if (GraphicIsChangable(g)) continue;
    if (walk_flags == 1 && (prGraphicGetFlags(g) & GRAPHIC_UNLIMITED)) continue;
    ShowToolMessage(kReadOnlySelectionText, MB_OK, 0);
    MessageBeep(MB_ICONEXCLAMATION);
    return 1;
  }
  return 0;
}

void DeleteGraphicLinks(GraphicRecord* graphic, DrawingRecord* drawing, DrawingRecord* undo_drawing) {
  if (!graphic || !drawing) return;
  for (int side = 0; side < 2; ++side) {
    for (uint16_t k : side == 0 ? LinksOf(drawing, graphic, nullptr) : LinksOf(drawing, nullptr, graphic)) {
      if (undo_drawing)
        UndoEngineAddLink(undo_drawing, UNDO_LINK_GONE, LinkGetSubjectID(drawing, k), LinkGetAssociateID(drawing, k));
      LinkDelete(drawing, k);
    }
  }
  MODLXResult(1);
}

void DeleteDependentAssociates(GraphicRecord* graphic, DrawingRecord* drawing, Viewport* viewport,
                               DrawingRecord* undo_drawing) {
  if (!graphic || !drawing) return;
  uintptr_t ci = 0;
  for (GraphicRecord* c = GraphicFirst(graphic, &ci, 0, GRAPHIC_NORMAL); c; c = GraphicNext(graphic, &ci, 0, GRAPHIC_NORMAL))
    if (GraphicGetSubjectRecursive(c)) DeleteDependentAssociates(c, drawing, viewport, undo_drawing);
  const int32_t id = GraphicGetID(graphic);
  for (uint16_t k : LinksOf(drawing, graphic, nullptr)) {
    GraphicRecord* associate = DrawingGetGraphicFromID(drawing, LinkGetAssociateID(drawing, k));
    bool alone = associate != nullptr;
    if (associate)
      for (uint16_t a : LinksOf(drawing, nullptr, associate)) alone = alone && LinkGetSubjectID(drawing, a) == id;
    if (undo_drawing) UndoEngineAddLink(undo_drawing, UNDO_LINK_GONE, id, LinkGetAssociateID(drawing, k));
    LinkDelete(drawing, k);
    if (!associate) continue;
    if (alone && !GraphicGetSelected(associate))
      DeleteForUndo(associate, viewport, undo_drawing);
    else
      GraphicSetSelectedByAssoc(associate, 0);
  }
  MODLXResult(1);
}

int32_t DeleteSelection(DrawingRecord* drawing, Viewport* viewport, int32_t title_id) {
  GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr;
  if (!root) return 0;
  char title[256];
  if (!LoadStringLine(title, static_cast<uint32_t>(title_id), sizeof title, 1)) title[0] = 0;
  UndoEngineStartRecord(drawing, title);
  UndoRecordScope scope(drawing);
  int32_t deleted = 0;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, GRAPHIC_SELECTED); g; g = GraphicNext(root, &it, 0, GRAPHIC_SELECTED)) {
    if (viewport) GraphicDrawEx2(g, nullptr, viewport, kDrawInvalidate, 1);
    if (GraphicGetSubjectRecursive(g)) DeleteDependentAssociates(g, drawing, viewport, drawing);
    DeleteGraphicLinks(g, drawing, drawing);
    DeleteForUndo(g, nullptr, drawing);
    deleted = 1;
  }
  if (deleted) {
    DrawingSetModified(drawing, 1);
    GraphicSetExtentsDirty(root, 1);
  }
  MODLXResult(1);
  return deleted;
}

GraphicRecord* GetSingleEditableGraphic(DrawingRecord* drawing) {
  GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr;
  if (!root) return nullptr;
  constexpr int32_t kNormalSelected = GRAPHIC_NORMAL | GRAPHIC_SELECTED;
  uintptr_t it = 0;
  GraphicRecord* g = GraphicFirst(root, &it, 0, kNormalSelected);
  if (!g || GraphicNext(root, &it, 0, kNormalSelected)) return nullptr;
  if (prGraphicGetFlags(g) & GRAPHIC_NOT_CHANGEABLE) return nullptr;
  const int32_t kind = GraphicGetKind(g);
  if (kind == GRAPHIC_KIND_INSERT || kind == GRAPHIC_KIND_OLE || kind == GRAPHIC_KIND_VIEWPORT) return nullptr;
  bool frame = false;
  uintptr_t vi = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &vi, 0, 0xFFFF); v && !frame; v = GraphicVertexNext(g, &vi, 0, 0xFFFF))
    frame = (VertexGetFlags(v) & VERTEX_FRAME) != 0;
  const bool nodes = frame || RegenMethodCanNODEED(DrawingGetApp(drawing), g);
  MODLXResult(1);
  return nodes ? g : nullptr;
}

namespace {

// Whether a switch of a variable table is on (off when there is no table).
int32_t SwitchIsOn(TableRecord* vars, uint16_t id) {
  int32_t v = 0;
  if (vars) TableGetIntVar(vars, id, &v);
  MODLXResult(1);
  return v != 0;
}

}  // namespace

int32_t IsOpenWindowMode(DrawingRecord* drawing) {
  return SwitchIsOn(drawing ? DrawingGetTable(drawing, kDrawingVariables) : nullptr, kVarOpenWindow);
}

int32_t SetOpenWindowMode(DrawingRecord* drawing, int32_t value) {
  TableRecord* vars = drawing ? DrawingGetTable(drawing, kDrawingVariables) : nullptr;
  if (vars) TableSetIntVar(vars, kVarOpenWindow, value);
  MODLXResult(1);
  return value;
}

int32_t IsGeometricExtentsOn(AppRecord* app) {
  return SwitchIsOn(app ? AppGetTable(app, kSystemVariables) : nullptr, kVarGeometricExtents);
}

int32_t SetAuxiliaryPen(GraphicRecord* graphic, DrawingRecord* drawing) {
  if (!graphic || !drawing) return 0;
  TableRecord* styles = LineStyleGetHandle(drawing);
  int16_t id = styles ? LineStyleGetID(styles, "$AUXILIARY") : 0;
  if (!id && styles) {
    static const double kDashes[2] = {0.05, -0.05};
    id = LineStyleNew(styles, "$AUXILIARY", 0, 0, 2, kDashes);
  }
  MODLXResult(1);
  if (!id) return 0;
  GraphicSetPenStyle(graphic, id);
  GraphicSetScaleSystem(graphic, 2);
  MODLXResult(1);
  return 1;
}

}  // namespace qv::tools
