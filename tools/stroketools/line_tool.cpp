// The single line tool's steps, drag rules and edit-bar fields.
#include "line_tool.h"

#include <cmath>

namespace qv::tools {

// The descriptor is kept by reference, so it must outlive the tool.
CLineDragger::CLineDragger(const LineToolDescriptor& descriptor) : descriptor_(descriptor) {
  create_temp_ = 1;
  kind_ = descriptor.tree.kind;
}

// With a drawing and a named regen method the regen id is looked up again; with null, as after a
// commit, the id of the last lookup stays.
int32_t CLineDragger::reset(DrawingRecord* drawing) {
  // The regen method named by the descriptor, looked up in the drawing's application.
  if (drawing && descriptor_.regen_method) {
    AppRecord* app = DrawingGetApp(drawing);
    regen_id_ = static_cast<uint16_t>(RegenMethodFromName(app ? app : AppGetCurrentApp(), descriptor_.regen_method));
    MODLXResult(1);
  }
  // The base reset goes first: if it reports failure or not ready, the values and vertex pointers
  // here stay as they were.
  const int32_t r = CGraphicDragger::reset(drawing);
  if (r & (kStatusFailed | kStatusNotReady)) return r;
  // A locked value survives from line to line; an unlocked one goes back to 0 and is flagged as
  // changed.
  if (!locked_[0]) changed_[0] = 1, length_ = 0;
  if (!locked_[1]) changed_[1] = 1, angle_ = 0;
  self_updated_[0] = self_updated_[1] = 0;
  // Both point into the temporary graphic of the finished line, so they must not outlive it.
  start_ = end_ = nullptr;
  return 82;
}

int32_t CLineDragger::nextpoint(VertexRecord* point, int32_t flags) {
  if (!point || !temp_) return kStatusFailed;
  if (step_ == 0) {
    const double px = VertexGetX(point), py = VertexGetY(point);
    const bool both = locked_[0] && locked_[1];
    VertexRecord* work = VertexNewEx(px, py, 0);
    if (!work) return MODLXResult(1), kStatusFailed;
    VertexRecord* start = GraphicVertexAdd(temp_, work);
    if (!start) {
      VertexDispose(&work);
      MODLXResult(1);
      return kStatusFailed;
    }
    // With length and angle both locked the end is known at once: from (2, 3), length 5 and angle
    // 0 give (7, 3). Otherwise both vertices start on the click.
    if (both) VertexSet(work, px + std::cos(angle_) * length_, py + std::sin(angle_) * length_, VertexGetZ(work));
    VertexRecord* end = GraphicVertexAdd(temp_, work);
    VertexDispose(&work);
    if (!end) {
      MODLXResult(1);
      return kStatusFailed;
    }
    start_ = start, end_ = end;
    if (viewport_) GraphicDrawEx2(temp_, nullptr, viewport_, 4, 1);
    if (EngineOutOfMemory()) return kStatusFailed;
    last_point_[0] = px, last_point_[1] = py;
    step_ = 1;
    return kStatusPointTaken;
  }
  // drag moves end_ under the locks first, so the committed end can differ from the click;
  // last_point_ is therefore read from end_.
  const int32_t d = drag(point, 0);
  if (d == kStatusFailed) return d;
  erase();
  if (EngineOutOfMemory()) return kStatusFailed;
  last_point_[0] = VertexGetX(end_), last_point_[1] = VertexGetY(end_);
  if (!CommitGraphic(0)) {
    MODLXResult(1);
    return kStatusFailed;
  }
  return reset(nullptr) + kStatusCommitted;
}

bool CLineDragger::EndMoved(double x, double y) { return x != VertexGetX(end_) || y != VertexGetY(end_); }

// The band is erased at its old place before the vertex moves, because erase repeats draw with the
// current coordinates. The vertex keeps its z.
int32_t CLineDragger::MoveEnd(double x, double y) {
  erase();
  if (EngineOutOfMemory()) return kStatusFailed;
  VertexSet(end_, x, y, VertexGetZ(end_));
  draw();
  if (EngineOutOfMemory()) return kStatusFailed;
  return 0;
}

int32_t CLineDragger::drag(VertexRecord* point, int32_t) {
  if (step_ == 0 || !start_ || !end_ || !point) return kStatusNothingDone;
  const double sx = VertexGetX(start_), sy = VertexGetY(start_);
  const double dx = VertexGetX(point) - sx, dy = VertexGetY(point) - sy;
  if (!locked_[0]) {
    if (!locked_[1]) {
      length_ = std::hypot(dx, dy);
    } else {
      // With the angle locked, the length is the pointer's offset projected on that direction: at
      // angle 0 an offset of (3, 4) gives 3. A pointer behind the start would give a negative
      // length and is held at 0.
      length_ = dx * std::cos(angle_) + dy * std::sin(angle_);
      if (length_ < 0) length_ = 0;
    }
    changed_[0] = 1;
  }
  if (!locked_[1]) {
    angle_ = (dx == 0 && dy == 0) ? 0 : std::atan2(dy, dx);
    changed_[1] = 1;
  }
  // The end is rebuilt from length and angle, so locked values win over the pointer.
  const double ex = sx + std::cos(angle_) * length_, ey = sy + std::sin(angle_) * length_;
  if (!EndMoved(ex, ey)) {
    changed_[0] = changed_[1] = 0;
    return kStatusGoesOn;
  }
  return MoveEnd(ex, ey) == kStatusFailed ? kStatusFailed : kStatusGoesOn;
}

int32_t CLineDragger::varnumber() { return 2; }
int32_t CLineDragger::candragdepressed() { return step_ == 1; }
int32_t CLineDragger::supportsTemporaryORTHO() { return step_ > 0; }
int32_t CLineDragger::CanFinishOnEnter() { return step_ > 0; }
// end_ can serve as its own target: drag reads the point's coordinates before it moves the end.
int32_t CLineDragger::onenter() { return step_ >= 1 && end_ ? nextpoint(end_, 0) : kStatusNothingDone; }

int32_t CLineDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index != 0 && index != 1) return 0;
  const double value = index == 0 ? TextToLength(text) : TextToAngle(text, 0);
  double& field = index == 0 ? length_ : angle_;
  // "Indeterminate" is no length: refused like an unchanged value.
  if (value == field || !std::isfinite(value) || (index == 0 && value >= kIndeterminate)) return 0;
  field = value;
  // Before the first click the value is only stored, for nextpoint and drag to use if it is
  // locked.
  if (!end_ || !start_) return 0;
  const double sx = VertexGetX(start_), sy = VertexGetY(start_);
  return MoveEnd(sx + std::cos(angle_) * length_, sy + std::sin(angle_) * length_);
}

int32_t CLineDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0) return LengthToText(length_, text), 1001;
  if (index == 1) return AngleToText(angle_, text, 0), 1002;
  return 0;
}

int32_t CLineDragger::predefined(int32_t index) { return index == 0 ? 1001 : index == 1 ? 1002 : 0; }
VertexRecord* CLineDragger::getORTHOOrigin() { return step_ >= 1 ? start_ : nullptr; }
int32_t CLineDragger::getpromptID() { return step_ == 0 ? descriptor_.prompt_start : descriptor_.prompt_end; }
int32_t CLineDragger::getHelpID() { return step_ == 0 ? descriptor_.help_start : descriptor_.help_end; }
GraphicRecord* CLineDragger::GetLocalTree(DrawingRecord* drawing) {
  return GetPropertyStyleTree(drawing, descriptor_.tree.style_name, descriptor_.tree.kind, regen_id_);
}
const TreeDescriptor* CLineDragger::GetDefaultTreeDescriptor() { return &descriptor_.tree; }
void CLineDragger::draw() {
  if (drawing_ && end_ && temp_ && viewport_) GraphicDrawEx2(temp_, nullptr, viewport_, 4, 1);
}
void CLineDragger::paint() {
  if (previous_) previous_->paint();
  draw();
}
// Drawing the same band a second time takes it off the screen, so an erase must meet the
// coordinates last drawn.
void CLineDragger::erase() { draw(); }

}  // namespace qv::tools
