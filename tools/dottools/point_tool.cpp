// The point tool's temporary marker, its clicks and the $POINTTYPE switch.
#include "point_tool.h"

#include "shared.h"
#include "utilities.h"

namespace qv::tools {

namespace {
// Keeps a one-vertex temporary graphic under the pointer and hands it to the drawing on each
// click. A drag takes the marker off, moves its vertex and draws it again; a click sets the vertex
// once more, adds the graphic with an undo record and resets the tool for the next point. Drawing
// and erasing are the same XOR call, so the two state flags must match what is on the screen.
constexpr TreeDescriptor kPointTree{"Point Properties", 11};
constexpr int32_t kPointTypes = 5;
}  // namespace

CPointMarkerDragger::CPointMarkerDragger(uint16_t point_type) : pending_type_(point_type) {
  create_temp_ = 1;
  regen_id_ = static_cast<uint16_t>(RegenMethodFromName(AppGetCurrentApp(), "QVW30POINT"));
  MODLXResult(1);
}

VertexRecord* CPointMarkerDragger::Marker() { return temp_ ? GraphicVertexAt(temp_, 0) : nullptr; }

int32_t CPointMarkerDragger::CreateTempGraphic() {
  temp_ = PrepareToolGraphic(temp_, drawing_, kind_, regen_id_);
  if (!temp_) return 0;
  if (!Marker()) {
    VertexRecord* v = VertexNewEx(0, 0, 0);
    const bool added = v && GraphicVertexAdd(temp_, v);
    // The local vertex is disposed whether or not the add worked, so the failure return below
    // leaves nothing behind.
    VertexDispose(&v);
    if (!added) return MODLXResult(1), 0;
  }
  WritePendingType(drawing_, kVarPointType, &pending_type_);
  // A fresh marker has not been drawn yet, and an erase before the first drag must not put it on
  // the screen.
  shown_ = has_position_ = 0;
  return 1;
}

int32_t CPointMarkerDragger::reset(DrawingRecord* drawing) {
  const int32_t r = CGraphicDragger::reset(drawing);
  // Failure codes pass through unchanged; any other result of the base class becomes 2.
  return (r & (kStatusFailed | kStatusNotReady)) ? r : 2;
}

int32_t CPointMarkerDragger::drag(VertexRecord* point, int32_t) {
  VertexRecord* v = Marker();
  if (!v || !point) return kStatusNothingDone;
  // The erase comes before the vertex moves, because XOR removes the marker only at the place
  // where it was drawn.
  erase();
  has_position_ = 1;
  if (DiffersFromVertex(v, VertexGetX(point), VertexGetY(point))) {
    VertexSet(v, VertexGetX(point), VertexGetY(point), 0);
    GraphicSetDirty(temp_, 1);
  }
  draw();
  return EngineOutOfMemory() ? kStatusFailed : kStatusNothingDone;
}

int32_t CPointMarkerDragger::nextpoint(VertexRecord* point, int32_t) {
  step_ = 0;
  erase();
  VertexRecord* v = Marker();
  if (!v || !point || !drawing_) return kStatusFailed;
  // The click sets the vertex itself, so a click without an earlier drag still lands in the right
  // place. Z is forced to 0.
  VertexSet(v, VertexGetX(point), VertexGetY(point), 0);
  last_point_[0] = VertexGetX(point), last_point_[1] = VertexGetY(point), last_point_[2] = 0;
  GraphicSetDirty(temp_, 1);
  if (EngineOutOfMemory()) return kStatusFailed;
  GraphicRecord* added = GraphicAdd(DrawingGetRootGraphic(drawing_), temp_);
  if (!added) return MODLXResult(1), kStatusFailed;
  // The point is the drawing's now.
  temp_ = nullptr;
  added_ = added;
  AddGraphicUndoRecord(drawing_, added, tool_index(), 0);
  if (viewport_) GraphicDrawEx2(added, nullptr, viewport_, 1, 1);
  MODLXResult(1);
  return reset(nullptr) | kStatusCommitted;
}

int32_t CPointMarkerDragger::cancancel() { return 1; }
// Esc takes the marker off the screen until the pointer moves again.
int32_t CPointMarkerDragger::cancel() {
  // The erase has to precede clearing has_position_, which it tests; in the other order the marker
  // would stay on the screen.
  erase();
  has_position_ = 0;
  return kStatusNotReady;
}
int32_t CPointMarkerDragger::varnumber() { return 0; }
int32_t CPointMarkerDragger::GetFieldText(int32_t, CString*) { return 0; }
int32_t CPointMarkerDragger::onenter() { return reset(nullptr); }

int32_t CPointMarkerDragger::onMODLXchange(int32_t value, const ChangeNotifyRecord* change) {
  const int32_t id = SwitchedToolId(change, kVarPointType, pending_type_, first_tool_id_, kPointTypes);
  if (id >= 0) {
    // The post needs the old tool id, so tool_id_ is updated only afterwards.
    PostToolSwitch(main_frame_, tool_id_, id);
    tool_id_ = id;
  }
  return CGraphicDragger::onMODLXchange(value, change);
}

int32_t CPointMarkerDragger::predefined(int32_t) { return 0; }
int32_t CPointMarkerDragger::getpromptID() { return 400; }
int32_t CPointMarkerDragger::getHelpID() { return 29491; }

void CPointMarkerDragger::draw() {
  if (!viewport_ || !has_position_ || !temp_) return;
  GraphicDrawEx2(temp_, nullptr, viewport_, 4, 1);
  shown_ = 1;
}

void CPointMarkerDragger::erase() {
  // Testing shown_ makes a second erase harmless; without it the XOR call would draw the marker
  // again.
  if (!viewport_ || !shown_ || !has_position_ || !temp_) return;
  GraphicDrawEx2(temp_, nullptr, viewport_, 4, 1);
  shown_ = 0;
}

const TreeDescriptor* CPointMarkerDragger::GetDefaultTreeDescriptor() { return &kPointTree; }

}  // namespace qv::tools
