// The construction circles: their temporary graphic, first circle, commit
// and cancel answers.
#include "construction_circles.h"

#include <cmath>

#include "construction.h"
#include "utilities.h"

namespace qv::tools {

namespace {
// Turns the rubber-band circle of the three circle tools into a construction graphic and adds it
// straight under the drawing's root. The first click goes through FirstCircle, which seeds a tiny
// circle and moves step_ to 1; later drags reshape temp_, and the closing click calls onenter,
// which hands temp_ to the drawing and resets the tool. The step_ counter decides in nextpoint,
// drag, cancel and getHelpID what an input means. The template members are defined here, so each
// circle base needs its explicit instantiation below.
const TreeDescriptor kUndefinedTree{"Undefined", 0};
}

template <class Circle>
const TreeDescriptor* CConstructionCircle<Circle>::GetDefaultTreeDescriptor() {
  return &kUndefinedTree;
}

template <class Circle>
int32_t CConstructionCircle<Circle>::CreateTempGraphic() {
  this->temp_ = PrepareToolGraphic(this->temp_, nullptr, this->kind_, this->regen_id_);
  if (!this->temp_) return 0;
  MakeConstructionGraphic(this->temp_, this->drawing_);
  // Without a drawing there is no work plane to ask, so the graphic keeps the matrix it has.
  if (this->drawing_) GraphicSetMatrix(this->temp_, WorkPlaneGetMatrix(this->drawing_));
  return 1;
}

template <class Circle>
int32_t CConstructionCircle<Circle>::onenter() {
  if (!this->CanFinishOnEnter()) return kStatusNothingDone;
  if (!this->temp_ || !this->drawing_) return kStatusFailed;
  // The rubber band is erased while temp_ still belongs to the tool; after the add the same
  // graphic is drawn again as part of the drawing.
  this->erase();
  GraphicRecord* added = GraphicAdd(DrawingGetRootGraphic(this->drawing_), this->temp_);
  if (!added) {
    this->draw();
    MODLXResult(1);
    return kStatusFailed;
  }
  // The drawing holds the graphic from here on, so the tool lets go of it before reset can treat
  // it as its own temporary.
  this->temp_ = nullptr;
  this->added_ = added;
  if (this->viewport_) GraphicDrawEx2(added, nullptr, this->viewport_, 1, 1);
  // Sampled ahead of RecordUndo and the MODLXResult call, so it reflects the add and the draw. The
  // circle stays in the drawing even when memory ran out; the return value just gains
  // kStatusFailed.
  const bool failed = EngineOutOfMemory();
  this->RecordUndo(added);
  MODLXResult(1);
  const int32_t r = this->reset(nullptr);
  return failed ? r | kStatusFailed : r;
}

template <class Circle>
int32_t CConstructionCircle<Circle>::FirstCircle(const VertexRecord* point) {
  if (!this->temp_ && !CreateTempGraphic()) return kStatusFailed;
  const double x = VertexGetX(point), y = VertexGetY(point);
  this->last_point_[0] = x, this->last_point_[1] = y;
  ArcSetXYR(this->temp_, x, y, 0, 0.001);
  this->step_ = 1;
  this->draw();
  // Success answers kStatusCommitted although no graphic has been added yet; the add happens in
  // onenter.
  return EngineOutOfMemory() ? kStatusFailed : kStatusCommitted;
}

template <class Circle>
int32_t CConstructionCircle<Circle>::ApplyLockedSize(double x, double y, double radius) {
  // Radii are compared by magnitude, and a difference up to 1e-12 counts as already applied. With
  // a locked radius of 5 the seed circle of 0.001 differs by 4.999 and is reshaped; once temp_
  // measures 5, the next call answers 0 without a redraw.
  if (!this->temp_ || radius == 0 || std::fabs(ArcGetMajor(this->temp_) - std::fabs(radius)) <= 1e-12) return 0;
  return ReshapeCircle(this, x, y, radius) == kStatusFailed ? kStatusFailed : kStatusGoesOn;
}

template class CConstructionCircle<CCircleCenterAndPointDragger>;
template class CConstructionCircle<CCircleDoublePointDragger>;
template class CConstructionCircle<CCircleTriplePointDragger>;

// ---------------------------------------------------------------------------
// Constr Circle

int32_t CConstructionCenterAndPointCircleDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point) return kStatusNothingDone;
  if (step_ == 0) {
    center_x_ = VertexGetX(point), center_y_ = VertexGetY(point);
    return FirstCircle(point);
  }
  // The closing click passes through drag first, so the committed circle fits the clicked point
  // even if no mouse move came before it.
  if (drag(point, 0) == kStatusFailed) return kStatusFailed;
  GraphicSetClosed(temp_, 1);
  const int32_t r = onenter();
  return r == kStatusFailed ? r : r | 0x10;
}

// A locked radius applies from the first drag on, though the first circle
// had 0.001.
int32_t CConstructionCenterAndPointCircleDragger::drag(VertexRecord* point, int32_t flags) {
  // With a size locked the cursor has no say: the centre of the first click and radius_ define the
  // whole circle.
  if (step_ > 0 && (locked_[0] || locked_[1])) return ApplyLockedSize(center_x_, center_y_, radius_);
  return CCircleCenterAndPointDragger::drag(point, flags);
}

int32_t CConstructionCenterAndPointCircleDragger::cancel() {
  return step_ == 1 ? reset(nullptr) : kStatusNotReady;
}

int32_t CConstructionCenterAndPointCircleDragger::getHelpID() { return step_ == 0 ? 29203 : 29204; }

// ---------------------------------------------------------------------------
// Constr Circle 2 Pt

int32_t CConstructionDoublePointCircleDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point) return kStatusNothingDone;
  if (step_ == 0) {
    first_x_ = VertexGetX(point), first_y_ = VertexGetY(point);
    // first_ may be null; the locked branch of drag reads the plain numbers first_x_ and first_y_
    // instead.
    if (first_) VertexSet(first_, first_x_, first_y_, 0);
    return FirstCircle(point);
  }
  if (drag(point, 0) == kStatusFailed) return kStatusFailed;
  GraphicSetClosed(temp_, 1);
  // The centre has to be read before onenter, which gives temp_ away and sets it to null on
  // success.
  if (VertexRecord* c = ArcGetCenter(temp_)) last_point_[0] = VertexGetX(c), last_point_[1] = VertexGetY(c);
  const int32_t entered = onenter();
  if (entered == kStatusFailed) return entered;
  // This reset also covers the case where CanFinishOnEnter refused and onenter answered
  // kStatusNothingDone without resetting.
  return entered | reset(nullptr) | kStatusCommitted;
}

// Diameter and angle both locked: the circle takes them at the first drag.
int32_t CConstructionDoublePointCircleDragger::drag(VertexRecord* point, int32_t flags) {
  const int32_t r = CCircleDoublePointDragger::drag(point, flags);
  if (r != kStatusNothingDone || step_ == 0 || !(locked_[0] || locked_[1]) || !locked_[2]) return r;
  const double wx = VertexGetX(point) - first_x_, wy = VertexGetY(point) - first_y_;
  // b is the cursor's offset from the first point along the locked angle, and its sign picks the
  // direction. With the first point at (0, 0), angle 0 and diameter 10, a cursor at (3, 4) gives b
  // = 3 and centre (5, 0); a cursor at (-3, 4) gives centre (-5, 0). Either way the circle passes
  // through the first point.
  const double b = wx * std::cos(angle_) + wy * std::sin(angle_), side = dsign(&b);
  center_x_ = first_x_ + side * diameter_ / 2 * std::cos(angle_);
  center_y_ = first_y_ + side * diameter_ / 2 * std::sin(angle_);
  const int32_t applied = ApplyLockedSize(center_x_, center_y_, diameter_ / 2);
  // Zero means the circle already had the locked size, so the base tool's answer stands.
  return applied ? applied : r;
}

int32_t CConstructionDoublePointCircleDragger::cancel() {
  return step_ == 1 ? reset(nullptr) : kStatusNotReady;
}

int32_t CConstructionDoublePointCircleDragger::getHelpID() { return step_ == 0 ? 29205 : 29206; }

// ---------------------------------------------------------------------------
// Constr Circle 3 Pt

int32_t CConstructionTriplePointCircleDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point) return kStatusNothingDone;
  const double x = VertexGetX(point), y = VertexGetY(point);
  if (step_ == 0) {
    // Both points start at the first click, so the second one holds a defined position until its
    // own click replaces it.
    first_x_ = second_x_ = x, first_y_ = second_y_ = y;
    return FirstCircle(point);
  }
  if (step_ == 1) return TakeSecondPoint(x, y);
  if (PlaceThirdPoint(point) == kStatusFailed) return kStatusFailed;
  if (VertexRecord* c = ArcGetCenter(temp_)) last_point_[0] = VertexGetX(c), last_point_[1] = VertexGetY(c);
  const int32_t r = onenter();
  return r == kStatusFailed ? r : r | kStatusCommitted;
}

// Steps 1 and 2 are both cancelled as a whole; there is no going back from the third point to the
// second.
int32_t CConstructionTriplePointCircleDragger::cancel() { return step_ == 0 ? kStatusNotReady : reset(nullptr); }

int32_t CConstructionTriplePointCircleDragger::getHelpID() {
  return step_ == 0 ? 29223 : step_ == 1 ? 29224 : 29225;
}

}  // namespace qv::tools
