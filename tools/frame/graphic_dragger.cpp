// CGraphicDragger: the temporary graphic, its style tree and matrix, the
// rubber band and the commit with its undo record.
#include "graphic_dragger.h"

#include "frame.h"
#include "utilities.h"

namespace qv::tools {

namespace {
const TreeDescriptor kGenericTree{"Generic Properties", 11};
}

CGraphicDragger::CGraphicDragger() = default;

// Only the temporary graphic is owned here; added_ was handed to the root graphic and must not be
// disposed.
CGraphicDragger::~CGraphicDragger() {
  if (temp_) GraphicDispose(&temp_);
}

uint16_t CGraphicDragger::CurrentStyleTreeId() { return DefaultStyleTreeId(drawing_); }

void CGraphicDragger::ApplyStyleTree() { ApplyDefaultStyleTree(temp_, drawing_); }

int32_t CGraphicDragger::CreateTempGraphic() {
  temp_ = PrepareToolGraphic(temp_, drawing_, kind_, regen_id_);
  return temp_ ? 1 : 0;
}

void CGraphicDragger::RecordUndo(GraphicRecord* added) { AddGraphicUndoRecord(drawing_, added, tool_index(), 0); }

// If GraphicAdd fails, temp_ stays owned by the dragger. On success it is cleared at once, so that
// neither reset nor the destructor disposes a graphic the drawing now holds. An out-of-memory
// state after the add returns 0 with added_ set but no undo record.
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

// A null drawing keeps added_, so getAddedGraphic still answers after onenter has called
// reset(nullptr). The rubber band is erased while temp_ still exists.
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
  // Erasing precedes the style change here and in onMODLXchange: the XOR band vanishes only when
  // redrawn with the look it was drawn with.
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
// Drawing the XOR band again removes it, so draw and erase must alternate; an erase without a
// visible band would show one.
void CGraphicDragger::erase() { draw(); }
const TreeDescriptor* CGraphicDragger::GetDefaultTreeDescriptor() { return &kGenericTree; }
int32_t CGraphicDragger::CanFinishOnEnter() { return 0; }

}  // namespace qv::tools
