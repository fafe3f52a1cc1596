// CGraphicDragger: the temporary graphic, its style tree and matrix, the
// rubber band and the commit with its undo record.
#include "graphic_dragger.h"

#include "frame.h"

namespace qv::tools {

namespace {
const TreeDescriptor kGenericTree{"Generic Properties", 11};
}

CGraphicDragger::CGraphicDragger() = default;

CGraphicDragger::~CGraphicDragger() {
  if (temp_) GraphicDispose(&temp_);
}

uint16_t CGraphicDragger::CurrentStyleTreeId() {
  if (!drawing_) return 0;
  GraphicRecord* tree = DrawingGetDefaultTree(drawing_);
  if (!tree) return 0;
  TableRecord* trees = DrawingGetPropertyTrees(drawing_);
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(trees, &it); id; id = TableEntryNext(trees, &it))
    if (reinterpret_cast<GraphicRecord*>(TableEntryGetData(trees, id)) == tree) return id;
  return 0;
}

void CGraphicDragger::ApplyStyleTree() {
  if (!temp_) return;
  const uint16_t id = CurrentStyleTreeId();
  if (!GraphicGetDrawing(temp_) && drawing_) {
    GraphicAttach(temp_, drawing_);
    GraphicSetStyleTree(temp_, id);
    GraphicAttach(temp_, nullptr);
  } else {
    GraphicSetStyleTree(temp_, id);
  }
}

int32_t CGraphicDragger::CreateTempGraphic() {
  if (!temp_) {
    temp_ = GraphicNewEx(nullptr, 0xFFFF, kind_, nullptr, 1);
    if (!temp_) return 0;
  }
  if (drawing_) GraphicAttach(temp_, drawing_);
  GraphicSetRegenMethod(temp_, regen_id_);
  if (drawing_) {
    ApplyStyleTree();
    GraphicSetMatrix(temp_, WorkPlaneGetMatrix(drawing_));
  }
  return 1;
}

void CGraphicDragger::RecordUndo(GraphicRecord* added) {
  char title[256];
  ToolTitle(tool_index(), title, sizeof title);
  UndoEngineStartRecord(drawing_, title);
  UndoEngineAddGraphic(drawing_, added);
  UndoEngineEndRecord(drawing_);
}

int32_t CGraphicDragger::CommitGraphic(int32_t recreate) {
  if (!temp_ || !drawing_) return 0;
  if (viewport_) GraphicDrawEx2(temp_, nullptr, viewport_, 1, 1);
  GraphicRecord* added = GraphicAdd(DrawingGetRootGraphic(drawing_), temp_);
  if (!added) return 0;
  added_ = added;
  temp_ = nullptr;
  if (EngineOutOfMemory()) return 0;
  RecordUndo(added);
  if (recreate && create_temp_) return CreateTempGraphic();
  return 1;
}

int32_t CGraphicDragger::reset(DrawingRecord* drawing) {
  if (drawing && drawing != drawing_) added_ = nullptr;
  if (temp_) {
    erase();
    GraphicDispose(&temp_);
  }
  const int32_t result = CDragger::reset(drawing);
  if (create_temp_ && !CreateTempGraphic()) return kStatusFailed;
  return result;
}

int32_t CGraphicDragger::shiftdown(int32_t) { return 0; }
int32_t CGraphicDragger::shiftup(int32_t) { return 0; }
GraphicRecord* CGraphicDragger::getAddedGraphic() { return added_; }
int32_t CGraphicDragger::level() { return 1; }

int32_t CGraphicDragger::onenter() {
  if (!CanFinishOnEnter()) return kStatusNothingDone;
  if (!temp_ || !drawing_) return kStatusNotReady;
  erase();
  ApplyStyleTree();
  GraphicRecord* added = GraphicAdd(DrawingGetRootGraphic(drawing_), temp_);
  if (!added) return kStatusNotReady;
  added_ = added;
  temp_ = nullptr;
  if (viewport_) GraphicDrawEx2(added, nullptr, viewport_, 1, 1);
  RecordUndo(added);
  return reset(nullptr);
}

int32_t CGraphicDragger::onMODLXchange(int32_t value, const ChangeNotifyRecord* change) {
  if (drawing_ && temp_) {
    erase();
    ApplyStyleTree();
    draw();
  }
  return CDragger::onMODLXchange(value, change);
}

int32_t CGraphicDragger::currentcursor() { return 32515; }
void CGraphicDragger::draw() {
  if (drawing_ && temp_ && viewport_) GraphicDrawEx2(temp_, nullptr, viewport_, 4, 1);
}
void CGraphicDragger::paint() {
  if (previous_) previous_->paint();
  draw();
}
void CGraphicDragger::erase() { draw(); }
const TreeDescriptor* CGraphicDragger::GetDefaultTreeDescriptor() { return &kGenericTree; }
int32_t CGraphicDragger::CanFinishOnEnter() { return 0; }

}  // namespace qv::tools
