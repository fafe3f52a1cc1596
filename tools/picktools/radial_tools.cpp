// The radial copy tools: the rubber circle through the Select tool's
// reference point that follows the centre, the radius line that follows the
// angle, the typed count, angle and copy rotation, and the run, whose place
// k is carried k steps around the centre and turned k times the copy
// rotation about the Select tool's transform centre.
#include "radial_tools.h"

#include <cmath>

#include "copy_tools.h"
#include "frame.h"
#include "select_tool.h"
#include "selection.h"

namespace qv::tools {

namespace {

// Runs the radial copy as two clicks told apart by step_. reset needs a Select tool as the
// previous tool, takes its reference point and waits in step 7, where drag moves the centre;
// CentreClick adds the radius line and enters step 8, where the pointer or a typed field sets the
// angle; AngleClick then hands the copy run one matrix per place. Pointer and fields work on the
// same count, angle and copy rotation, and a locked angle does not follow the pointer.
constexpr double kPi = 3.14159265358979323846;

// Rotation by `angle` about (x, y) chained after *m; false when a record cannot be made.
bool TurnAbout(Matrix** m, double angle, double x, double y) {
  VertexRecord* about = VertexNewEx(x, y, 0);
  Matrix* next = about ? MatrixRotateZEx(*m, angle, about) : nullptr;
  VertexDispose(&about);
  // The old matrix is released even when the rotation failed, so on false *m is null and the
  // caller has nothing left to free.
  MatrixDispose(m);
  *m = next;
  return next != nullptr;
}

}  // namespace

CRadialCopyDragger::~CRadialCopyDragger() {
  DropFeedback();
  VertexDispose(&centre_);
  MODLXResult(1);
}

void CRadialCopyDragger::DropFeedback() {
  GraphicDispose(&radius_line_);
  // The end vertex lives in the radius line and goes with it, so it is only cleared here, not
  // disposed.
  radius_end_ = nullptr;
  GraphicDispose(&circle_);
}

// In the fit tool the angle spans the whole run: five copies over 180 degrees have four gaps of 45
// degrees. A single copy has no gap, and the test for it avoids a division by zero.
double CRadialCopyDragger::PerCopy() const {
  if (!fit_) return angle_;
  return count_ > 1 ? angle_ / (count_ - 1) : 0;
}

void CRadialCopyDragger::FollowRotation() {
  if (rotation_typed_) return;
  rotation_ = PerCopy();
  changed_[2] = 1;
}

void CRadialCopyDragger::PlaceRadiusEnd() {
  if (!radius_line_ || !radius_end_ || !centre_) return;
  // The first XOR draw takes the line off at its old place and the second shows it at the new one,
  // so the line must be on the view when this is called.
  XorDraw(radius_line_, drawing_ ? viewport_ : nullptr);
  const double a = start_angle_ + angle_;
  VertexSet(radius_end_, VertexGetX(centre_) + radius_ * std::cos(a), VertexGetY(centre_) + radius_ * std::sin(a),
            VertexGetZ(radius_end_));
  XorDraw(radius_line_, drawing_ ? viewport_ : nullptr);
}

int32_t CRadialCopyDragger::reset(DrawingRecord* drawing) {
  if (drawing && drawing_) return 0x4000;  // a finished copy tool does not start again
  angle_typed_ = rotation_typed_ = 0;
  changed_[0] = 1;
  if (!locked_[1]) angle_ = kPi, changed_[1] = 1;
  if (!locked_[2]) rotation_ = angle_, changed_[2] = 1;
  for (int32_t i = 0; i < 3; ++i) self_updated_[i] = 0;
  select_tool_ = SelectToolOf(previous_);
  if (!select_tool_) return 0x4000;
  DrawingRecord* before = drawing_;
  const int32_t r = CDragger::reset(drawing);
  step_ = 7;
  if (r & 0xC000) return r;
  SyncCopySets(before, drawing_, &count_, &count_loaded_);
  DropFeedback();
  circle_ = NewFeedbackGraphic(GRAPHIC_KIND_ARC);
  if (!circle_) return 0xC000;
  VertexRecord* ref = VertexNewEx(0, 0, 0);
  if (!ref) return 0xC000;
  select_tool_->GetRefPoint(ref);
  reference_[0] = VertexGetX(ref), reference_[1] = VertexGetY(ref);
  VertexDispose(&ref);
  // A tiny circle through the reference point until the centre is shown.
  const double cx = reference_[0] + 0.003, cy = reference_[1] + 0.004;
  // The offsets 0.003 and 0.004 form a 3-4-5 triangle, so the radius 0.005 makes the circle pass
  // exactly through the reference point.
  ArcSetXYR(circle_, cx, cy, 0, 0.005);
  if (!centre_) centre_ = VertexNewEx(cx, cy, 0);
  if (!centre_) return 0xC000;
  VertexSet(centre_, cx, cy, 0);
  if (!drawing) return EngineOutOfMemory() ? 0xC000 : 6;
  SetAuxiliaryPen(circle_, drawing_);
  XorDraw(circle_, viewport_);
  return EngineOutOfMemory() ? 0xC000 : 4;
}

int32_t CRadialCopyDragger::drag(VertexRecord* point, int32_t) {
  if (!point) return 1;
  const double px = VertexGetX(point), py = VertexGetY(point);
  int32_t result = 1;
  if (step_ == 7 && centre_ && circle_) {
    VertexSet(centre_, px, py, VertexGetZ(centre_));
    radius_ = std::hypot(px - reference_[0], py - reference_[1]);
    XorDraw(circle_, drawing_ ? viewport_ : nullptr);
    // A centre on the reference point would give a circle of radius zero, so the drawn radius has
    // a floor while radius_ keeps the true distance.
    ArcSetXYR(circle_, px, py, VertexGetZ(centre_), radius_ > 1e-7 ? radius_ : 2e-7);
    XorDraw(circle_, drawing_ ? viewport_ : nullptr);
  } else if (step_ == 8 && !locked_[1] && centre_) {
    const double cx = VertexGetX(centre_), cy = VertexGetY(centre_);
    // The angle is counted from the start angle and brought into 0 to one full turn: with a start
    // of 90 degrees and the pointer at 0, the difference of -90 becomes 270. A pointer exactly on
    // the centre counts as direction 0.
    double a = (px == cx && py == cy ? 0 : std::atan2(py - cy, px - cx)) - start_angle_;
    while (a < 0) a += 2 * kPi;
    while (a > 2 * kPi) a -= 2 * kPi;
    angle_ = a;
    PlaceRadiusEnd();
    changed_[1] = 1;
    FollowRotation();
    result = 4;
  }
  if (EngineOutOfMemory() && !(fit_ && result == 4)) return 0xC000;
  return result;
}

int32_t CRadialCopyDragger::nextpoint(VertexRecord* point, int32_t flags) {
  if (!point) return 1;
  if (step_ == 7) return CentreClick(point, flags);
  if (step_ == 8) return AngleClick(point, flags);
  return EngineOutOfMemory() ? 0xC000 : 1;
}

int32_t CRadialCopyDragger::CentreClick(VertexRecord* point, int32_t flags) {
  last_point_[0] = VertexGetX(point), last_point_[1] = VertexGetY(point), last_point_[2] = VertexGetZ(point);
  // Must run while step_ is still 7, so that the centre, the radius and the circle take the
  // clicked point rather than that of the last move.
  drag(point, flags);
  if (fit_) {
    if (!locked_[1]) angle_ = kPi, changed_[1] = 1;
    if (!locked_[2]) rotation_ = PerCopy(), changed_[2] = 1;
  }
  GraphicDispose(&radius_line_);
  radius_end_ = nullptr;
  radius_line_ = NewFeedbackGraphic(GRAPHIC_KIND_VERTEX);
  if (!radius_line_ || !centre_ || !GraphicVertexAdd(radius_line_, centre_) ||
      !(radius_end_ = GraphicVertexAdd(radius_line_, centre_))) {
    GraphicDispose(&radius_line_);
    radius_end_ = nullptr;
    MODLXResult(1);
    return 0xC000;
  }
  if (drawing_) SetAuxiliaryPen(radius_line_, drawing_);
  const VertexRecord* t = select_tool_ ? select_tool_->TransformCentre() : nullptr;
  const double cx = VertexGetX(centre_), cy = VertexGetY(centre_);
  const double tx = t ? VertexGetX(t) : cx, ty = t ? VertexGetY(t) : cy;
  // Angles start at the direction from the centre to the transform centre, not to the reference
  // point the circle passes through. When the two centres coincide there is no direction and 0 is
  // used.
  start_angle_ = tx == cx && ty == cy ? 0 : std::atan2(ty - cy, tx - cx);
  const double a = start_angle_ + angle_;
  VertexSet(radius_end_, cx + radius_ * std::cos(a), cy + radius_ * std::sin(a), VertexGetZ(radius_end_));
  XorDraw(radius_line_, drawing_ ? viewport_ : nullptr);
  step_ = 8;
  return fit_ ? 0x1004 : 0x1001;
}

int32_t CRadialCopyDragger::AngleClick(VertexRecord* point, int32_t flags) {
  drag(point, flags);
  erase();
  DropFeedback();
  const double s = PerCopy(), turn = rotation_;
  const double cx = centre_ ? VertexGetX(centre_) : 0, cy = centre_ ? VertexGetY(centre_) : 0;
  const VertexRecord* t = select_tool_ ? select_tool_->TransformCentre() : nullptr;
  const double tx = t ? VertexGetX(t) : cx, ty = t ? VertexGetY(t) : cy;
  // A copy rotation other than the step needs a turn of its own, applied before the source is
  // carried round. With a step of 90 and a rotation of 0, place 1 is first turned by -90 about the
  // transform centre, then by 90 about the centre, so it moves round but stays upright.
  const bool own_turn = DoubleVsDouble(&turn, &s) != 0;
  const int32_t r = RunCopiesAt(this, select_tool_, count_, [&](int64_t k, const Matrix* pending) -> Matrix* {
    Matrix* m = MatrixCopyEx(pending);
    if (!m) return nullptr;
    const double kk = static_cast<double>(k);
    if (own_turn && !TurnAbout(&m, (turn - s) * kk, tx, ty)) return nullptr;
    if (!TurnAbout(&m, s * kk, cx, cy)) return nullptr;
    return m;
  }, nullptr);
  if (select_tool_) select_tool_->SetLastPoint(reference_[0], reference_[1]);
  last_point_[0] = reference_[0], last_point_[1] = reference_[1], last_point_[2] = 0;
  return r == 0xC000 ? 0xC000 : 0x5000;
}

int32_t CRadialCopyDragger::onenter() {
  if (step_ != 8 || !radius_end_) return 1;
  // AngleClick disposes of the radius line together with its end vertex, so the click is given a
  // copy.
  VertexRecord* at = VertexCopy(radius_end_, nullptr);
  if (!at) return 0xC000;
  const int32_t was = locked_[1];
  // Locking the angle keeps drag from deriving it again from the point, which would turn a typed
  // -90 into 270. The lock is taken off afterwards only if it was not there before.
  locked_[1] = 1;
  const int32_t r = nextpoint(at, 0);
  if (!was) locked_[1] = 0;
  VertexDispose(&at);
  return r;
}

int32_t CRadialCopyDragger::ApplyFieldText(int32_t index, const char* text) {
  int32_t result = 0;
  if (index == 0) {
    const int32_t n = TextToInt(text, 0);
    if (n > 0 && n <= kMaxCopyCount) {
      count_ = n;
      if (!angle_typed_) {
        // Until an angle is typed, the count sets it: four copies give 90 degrees for Radial Copy,
        // while Radial Fit Copy goes back to 180.
        angle_ = fit_ ? kPi : n > 1 ? 2 * kPi / n : 0;
        if (step_ == 8) PlaceRadiusEnd();
        changed_[1] = 1;
      }
      FollowRotation();
      result = 4;
    }
  } else if (index == 1) {
    const double a = TextToAngle(text, 0);
    if (std::isfinite(a) && DoubleVsDouble(&a, &angle_) != 0) {
      angle_typed_ = 1;
      angle_ = a;
      if (step_ == 8) PlaceRadiusEnd();
      FollowRotation();
      result = 4;
    }
  } else if (index == 2) {
    const double a = TextToAngle(text, 0);
    // From here on FollowRotation leaves the rotation alone. The result stays 0, as neither the
    // circle nor the radius line depends on it.
    if (std::isfinite(a) && DoubleVsDouble(&a, &rotation_) != 0) rotation_ = a, rotation_typed_ = 1;
  }
  if (!fit_ && result == 0 && EngineOutOfMemory()) return 0xC000;
  return result;
}

int32_t CRadialCopyDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0) IntToText(count_, text);
  else if (index == 1) AngleToText(angle_, text, 0);
  else if (index == 2) AngleToText(rotation_, text, 0);
  return predefined(index);
}

int32_t CRadialCopyDragger::predefined(int32_t index) {
  switch (index) {
    case 0: return 1009;
    case 1: return 1025;
    case 2: return 1026;
    default: return 0;
  }
}

VertexRecord* CRadialCopyDragger::getORTHOOrigin() {
  if (step_ == 7) return select_tool_ ? const_cast<VertexRecord*>(select_tool_->TransformCentre()) : nullptr;
  return circle_ ? ArcGetCenter(circle_) : nullptr;
}

void CRadialCopyDragger::draw() {
  if (!drawing_ || !viewport_) return;
  XorDraw(circle_, viewport_);
  XorDraw(radius_line_, viewport_);
  MODLXResult(1);
}

}  // namespace qv::tools
