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

namespace {

constexpr uint32_t kLinkPoint = VERTEX_HANDLE;  // a vertex a link attaches to
constexpr int32_t kWalkSelectedByAssoc = GRAPHIC_NORMAL | GRAPHIC_SELECTED_BY_ASSOC;

std::vector<VertexRecord*> VerticesOf(GraphicRecord* g) {
  std::vector<VertexRecord*> out;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF)) out.push_back(v);
  return out;
}

// Whether the point lies on a vertex of one of the associate's selected subjects.
bool OnSelectedSubject(DrawingRecord* drawing, GraphicRecord* associate, const VertexRecord* point) {
  for (uint16_t k : LinksOf(drawing, nullptr, associate)) {
    GraphicRecord* subject = DrawingGetGraphicFromID(drawing, LinkGetSubjectID(drawing, k));
    if (!subject || !GraphicGetSelected(subject)) continue;
    for (VertexRecord* v : VerticesOf(subject))
      if (VertexEqual(point, v)) return true;
  }
  return false;
}

void DetachFromSelectedSubjects(DrawingRecord* drawing, GraphicRecord* associate, bool selected_subjects) {
  for (uint16_t k : LinksOf(drawing, nullptr, associate)) {
    GraphicRecord* subject = DrawingGetGraphicFromID(drawing, LinkGetSubjectID(drawing, k));
    if ((subject && GraphicGetSelected(subject)) != selected_subjects) continue;
    UndoEngineAddLink(drawing, UNDO_LINK_GONE, LinkGetSubjectID(drawing, k), LinkGetAssociateID(drawing, k));
    LinkDelete(drawing, k);
  }
}

struct Follower {
  GraphicRecord* graphic;
  std::vector<bool> on;  // per vertex: a link point on a selected subject
  bool all = true, any = false;
};

// The copy that is to replace (move) or join (copy) the old graphic, made
// with the old one's matrix cleared and put back on both.  With a follower
// (some link points on the selection) the copy is made without vertices and
// gets the old one's, the points on the selection transformed (and the first
// point of a linear dimension with the second).  Null, with nothing left
// over, when it cannot be made.
GraphicRecord* MakeFollower(GraphicRecord* old, const Matrix* matrix, Viewport* viewport, int32_t options,
                            const Follower* some, bool linear) {
  Matrix* saved = GraphicGetMatrix(old) ? MatrixCopyEx(GraphicGetMatrix(old)) : nullptr;
  if (GraphicGetMatrix(old) && !saved) return nullptr;
  if (saved) GraphicSetMatrix(old, nullptr);
  GraphicRecord* c = GraphicCopyEx(old, some ? nullptr : matrix, reinterpret_cast<intptr_t>(viewport), options);
  if (saved) {
    GraphicSetMatrix(old, saved);
    if (c) GraphicSetMatrix(c, saved);
    MatrixDispose(&saved);
  }
  if (!c || !some) return c;
  const std::vector<VertexRecord*> vertices = VerticesOf(old);
  for (size_t i = 0; i < vertices.size(); ++i) {
    VertexRecord* v = GraphicVertexAdd(c, vertices[i]);
    if (!v) {
      GraphicDispose(&c);
      return nullptr;
    }
    if (!some->on[i]) continue;
    VertexTransform(v, matrix);
    if (linear && i == 1 && !some->on[0]) VertexTransform(GraphicVertexAt(c, 0), matrix);
  }
  return c;
}

// The copy put in the tree with its undo items: added to the root (copy), or
// in the old one's place, which is deleted for undo (move).  false, with the
// copy freed and the old one as it was, when an undo item cannot be made.
bool PlaceFollower(DrawingRecord* drawing, GraphicRecord* old, GraphicRecord* c, Viewport* viewport, int32_t copy) {
  GraphicRecord* root = DrawingGetRootGraphic(drawing);
  if (!copy) {
    if (viewport) GraphicDrawEx2(old, nullptr, viewport, kDrawInvalidate, 1);
    GraphicSetNormal(old, 0);
    if (!UndoEngineAddGraphic(drawing, old)) {
      GraphicSetNormal(old, 1);
      GraphicDispose(&c);
      return false;
    }
    GraphicInsert(root, old, c);
  } else {
    GraphicAdd(root, c);
  }
  if (!UndoEngineAddGraphic(drawing, c)) {
    GraphicDelete(root, c);
    GraphicDispose(&c);
    // The old one comes back with a second item, so that undo and redo
    // (which flip it once per item) leave it shown; without one it stays
    // deleted, as its first item says.
    if (!copy) {
      GraphicSetNormal(old, 1);
      if (!UndoEngineAddGraphic(drawing, old)) GraphicSetNormal(old, 0);
    }
    return false;
  }
  GraphicSetSelected(c, GraphicGetSelected(old));
  return true;
}

}  // namespace

int32_t UpdateAssociatedDimensions(DrawingRecord* drawing, const Matrix* matrix, Viewport* viewport, int32_t copy) {
  GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr;
  if (!root) return 0;
  std::vector<Follower> found;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, kWalkSelectedByAssoc); g;
       g = GraphicNext(root, &it, 0, kWalkSelectedByAssoc)) {
    if (GraphicGetSelected(g)) {
      if (!copy) DetachFromSelectedSubjects(drawing, g, false);
      continue;
    }
    Follower f{g, {}};
    const std::vector<VertexRecord*> vertices = VerticesOf(g);
    f.on.assign(vertices.size(), false);
    bool points = false;
    for (size_t i = vertices.size(); i-- > 0;) {
      if (!(VertexGetFlags(vertices[i]) & kLinkPoint)) continue;
      points = true;
      f.on[i] = OnSelectedSubject(drawing, g, vertices[i]);
      f.all = f.all && f.on[i];
      f.any = f.any || f.on[i];
    }
    if (!points) f.all = false;  // nothing ties it to the selection
    found.push_back(std::move(f));
  }
  const int32_t dim_lin = RegenMethodFromName(DrawingGetApp(drawing), "QVW25DimLin");
  for (size_t n = found.size(); n-- > 0;) {
    Follower& f = found[n];
    GraphicRecord* g = f.graphic;
    if (f.all || f.any) {
      const bool linear = dim_lin && GraphicGetRegenMethod(g) == dim_lin;
      const int32_t options = f.all ? (copy ? 5 : 7) : (copy ? 1 : 3);
      GraphicRecord* c = MakeFollower(g, matrix, viewport, options, f.all ? nullptr : &f, linear);
      if (!c || !PlaceFollower(drawing, g, c, viewport, copy)) return 0;
      if (copy && f.all) LinkCollectAllSubjects(drawing, c);
      // Every link point of a partial copy is linked where it stands, moved or not.
      uintptr_t vi = 0;
      if (copy && !f.all)
        for (VertexRecord* v = GraphicVertexFirst(c, &vi, 0, 0xFFFF); v; v = GraphicVertexNext(c, &vi, 0, 0xFFFF))
          if (VertexGetFlags(v) & kLinkPoint) LinkCollectSubjects(drawing, c, v);
      if (viewport) GraphicDrawEx2(c, nullptr, viewport, f.all ? 0 : kDrawInvalidate, 1);
    } else {
      ShowToolMessage(kLostDimensionsText, MB_OK, 0);
      DetachFromSelectedSubjects(drawing, g, true);
      GraphicSetSelectedByAssoc(g, 0);
    }
  }
  MODLXResult(1);
  return 1;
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
