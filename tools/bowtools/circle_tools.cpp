// The three circle tools: their steps, drags and edit-bar fields.
#include "circle_tools.h"

#include <cmath>

namespace qv::tools {

namespace {
// Only the centre-and-point circle hands this descriptor out. The double and triple point circles
// use the one below, which has the same tree name with 11, the pair PluginFindLocalTree also asks
// for.
const TreeDescriptor kArcTree{"Arc Properties", GRAPHIC_KIND_ARC};
const TreeDescriptor kArcTreeByPoints{"Arc Properties", 11};
}  // namespace

// The erase must come before the graphic changes: the band is drawn in XOR, so only the old shape
// drawn once more removes it. Both calls are made even without a temporary graphic. The circle
// tools' own draw() shows nothing at step 0, so a field typed before the first click can pass
// through here as well.
int32_t ReshapeCircle(CGraphicDragger* d, double x, double y, double radius) {
  d->erase();
  if (GraphicRecord* g = d->temp_graphic()) ArcSetXYR(g, x, y, 0, radius);
  d->draw();
  return EngineOutOfMemory() ? kStatusFailed : 0;
}

// Only the exact answer kStatusNotReady brings the band back; an answer that merely contains that
// bit passes through without a redraw.
int32_t ShownAgainWhenRefused(CGraphicDragger* d, int32_t answer) {
  if (answer == kStatusNotReady && d->temp_graphic()) d->draw();
  return answer;
}

// The bound is strict and taken on the absolute value, so the largest double is refused with
// either sign. Zero and negative values pass; callers test for zero themselves.
bool UsableValue(double value) { return std::isfinite(value) && std::fabs(value) < kIndeterminateLength; }

bool SameValue(double typed, double held) { return DoubleVsDouble(&typed, &held) == 0; }

double DirectionOf(double dx, double dy) { return dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx); }

// ---------------------------------------------------------------------------
// Circle Center and Point

CCircleCenterAndPointDragger::CCircleCenterAndPointDragger() {
  kind_ = GRAPHIC_KIND_ARC;
  create_temp_ = 1;
}

// A refusal by the base class is returned before the tool's fields are touched. Radius and
// circumference are two forms of one size, so a lock on either one keeps both for the next circle.
int32_t CCircleCenterAndPointDragger::reset(DrawingRecord* drawing) {
  const int32_t r = CGraphicDragger::reset(drawing);
  if (r & kStatusNotReady) return r;
  if (!locked_[0] && !locked_[1]) {
    radius_ = circumference_ = 0;
    changed_[0] = changed_[1] = 1;
  }
  return 22;
}

// The first click fixes the centre and starts the band. The next one lets drag() set the final
// radius, closes the circle and commits it through onenter(), so click and Enter share one commit
// path.
int32_t CCircleCenterAndPointDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point) return kStatusNothingDone;
  if (step_ == 0) {
    if (!temp_ && !CreateTempGraphic()) return kStatusFailed;
    center_x_ = last_point_[0] = VertexGetX(point);
    center_y_ = last_point_[1] = VertexGetY(point);
    // A radius kept by a lock or typed beforehand shows at once: with radius 5 the first click
    // already draws a circle of 5. Without one, 0.0001 stands in so that the graphic never starts
    // with radius 0.
    ArcSetXYR(temp_, center_x_, center_y_, 0, radius_ > 0 ? radius_ : 0.0001);
    // The step must advance before draw(), which shows nothing while step_ is 0.
    step_ = 1;
    draw();
    if (EngineOutOfMemory()) return kStatusFailed;
    return kStatusCommitted;
  }
  // With a locked size drag() answers 0 and leaves the circle alone; that is no failure, and the
  // click still commits it at the locked radius.
  if (drag(point, 0) == kStatusFailed) return kStatusFailed;
  GraphicSetClosed(temp_, 1);
  const int32_t r = onenter();
  return r & kStatusNotReady ? kStatusFailed : r | 0x10;
}

// A lock on either field fixes the size, so the cursor has no say. Otherwise the radius is the
// distance to the centre: centre (1, 1) and cursor (4, 5) give radius 5 and circumference about
// 31.42.
int32_t CCircleCenterAndPointDragger::drag(VertexRecord* point, int32_t) {
  if (step_ == 0 || !point || locked_[0] || locked_[1]) return 0;
  radius_ = std::hypot(VertexGetX(point) - center_x_, VertexGetY(point) - center_y_);
  circumference_ = kTwoPi * radius_;
  changed_[0] = changed_[1] = 1;
  return ReshapeCircle(this, center_x_, center_y_, radius_) == kStatusFailed ? kStatusFailed : kStatusGoesOn;
}

// An unusable text answers 0 and a typed zero kStatusGoesOn, both leaving the held size as it was.
// Other values set both forms of the size: a circumference of 62.83 gives a radius of about 10.
int32_t CCircleCenterAndPointDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index != 0 && index != 1) return kStatusGoesOn;
  const double value = TextToLength(text);
  if (!UsableValue(value)) return 0;
  if (value == 0) return kStatusGoesOn;
  if (index == 0) {
    radius_ = value;
    circumference_ = kTwoPi * value;
  } else {
    circumference_ = value;
    radius_ = value / kTwoPi;
  }
  // The field that was calculated is flagged as changed; the one just typed is not. 1 - index
  // picks the other of the two.
  changed_[1 - index] = 1;
  changed_[index] = 0;
  return ReshapeCircle(this, center_x_, center_y_, radius_) == kStatusFailed ? kStatusFailed : kStatusGoesOn;
}

// The comma operator writes the text first and then returns the field id. The ids come from
// virtual methods, so a derived tool can show its own fields with this same code.
int32_t CCircleCenterAndPointDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0) return LengthToText(radius_, text), RadiusFieldId();
  if (index == 1) return LengthToText(circumference_, text), CircumferenceFieldId();
  return 0;
}

int32_t CCircleCenterAndPointDragger::predefined(int32_t index) {
  return index == 0 ? RadiusFieldId() : index == 1 ? CircumferenceFieldId() : 0;
}

int32_t CCircleCenterAndPointDragger::varnumber() { return 2; }
int32_t CCircleCenterAndPointDragger::candragdepressed() { return step_ == 1; }
// There is no origin until the centre has been clicked. The vertex belongs to the temporary arc,
// so callers must not dispose of it.
VertexRecord* CCircleCenterAndPointDragger::getORTHOOrigin() {
  return step_ >= 1 && temp_ ? ArcGetCenter(temp_) : nullptr;
}
int32_t CCircleCenterAndPointDragger::getpromptID() { return step_ == 0 ? 402 : 403; }
int32_t CCircleCenterAndPointDragger::getHelpID() { return step_ == 0 ? 29186 : 29187; }
void CCircleCenterAndPointDragger::draw() {
  if (step_ > 0) CGraphicDragger::draw();
}
const TreeDescriptor* CCircleCenterAndPointDragger::GetDefaultTreeDescriptor() { return &kArcTree; }
// nextpoint() commits through this override too, so a refused click gets its band back in the same
// way as a refused Enter.
int32_t CCircleCenterAndPointDragger::onenter() { return ShownAgainWhenRefused(this, CGraphicDragger::onenter()); }
int32_t CCircleCenterAndPointDragger::CanFinishOnEnter() { return step_ > 0; }

// ---------------------------------------------------------------------------
// Double Point Circle

CCircleDoublePointDragger::CCircleDoublePointDragger() {
  kind_ = GRAPHIC_KIND_ARC;
  create_temp_ = 1;
  // The tool owns this vertex until its destructor. nextpoint() refuses the first click when it
  // could not be made, and getORTHOOrigin() lends it out at step 1.
  first_ = VertexNewEx(0, 0, 0);
}

CCircleDoublePointDragger::~CCircleDoublePointDragger() { VertexDispose(&first_); }

int32_t CCircleDoublePointDragger::reset(DrawingRecord* drawing) {
  const int32_t r = CGraphicDragger::reset(drawing);
  if (r & kStatusNotReady) return r;
  // Size and angle are kept independently: a lock on diameter or circumference saves both of
  // those, while the angle depends on its own lock alone.
  if (!locked_[0] && !locked_[1]) {
    diameter_ = circumference_ = 0;
    changed_[0] = changed_[1] = 1;
  }
  if (!locked_[2]) {
    angle_ = 0;
    changed_[2] = 1;
  }
  return 22;
}

int32_t CCircleDoublePointDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point) return kStatusNothingDone;
  if (step_ == 0) {
    if (!first_ || (!temp_ && !CreateTempGraphic())) return kStatusFailed;
    ApplyStyleTree();
    first_x_ = last_point_[0] = VertexGetX(point);
    first_y_ = last_point_[1] = VertexGetY(point);
    VertexSet(first_, first_x_, first_y_, 0);
    // A held diameter and angle place the circle before the cursor moves: diameter 10 at angle 0
    // with a click at (2, 3) puts the centre at (7, 3).
    const double r = diameter_ / 2;
    center_x_ = first_x_ + r * std::cos(angle_);
    center_y_ = first_y_ + r * std::sin(angle_);
    ArcSetXYR(temp_, center_x_, center_y_, 0, r > 0 ? r : 0.0001);
    step_ = 1;
    draw();
    if (EngineOutOfMemory()) return kStatusFailed;
    return kStatusPointTaken;
  }
  if (drag(point, 0) == kStatusFailed) return kStatusFailed;
  last_point_[0] = center_x_, last_point_[1] = center_y_;
  GraphicSetClosed(temp_, 1);
  // The commit must come before reset(), which clears the unlocked size and angle. A refused
  // commit returns first, so those values survive it.
  const int32_t entered = onenter();
  if (entered & kStatusNotReady) return kStatusFailed;
  return entered | reset(nullptr) | kStatusCommitted;
}

// The first point stays on the circle while the cursor gives the diameter, its angle, or both,
// depending on the locks. With nothing locked, first point (0, 0) and cursor (6, 8) give diameter
// 10 and centre (3, 4); with the diameter locked at 20 the centre becomes (6, 8).
int32_t CCircleDoublePointDragger::drag(VertexRecord* point, int32_t) {
  if (step_ == 0 || !point) return kStatusNothingDone;
  const double wx = VertexGetX(point) - first_x_, wy = VertexGetY(point) - first_y_;
  const bool size_locked = locked_[0] || locked_[1];
  double b = wx * std::cos(angle_) + wy * std::sin(angle_);
  // With the angle locked, the cursor is projected onto the fixed direction and the length of that
  // projection is the diameter. For angle 0, first point (0, 0) and cursor (-6, 8), b is -6, the
  // diameter 6 and the centre (-3, 0).
  if (locked_[2]) {
    const double d = std::fabs(b);
    if (!size_locked && DoubleVsDouble(&d, &diameter_) != 0) {
      diameter_ = d;
      circumference_ = kPiValue * d;
      changed_[0] = changed_[1] = 1;
    }
  } else {
    const double a = DirectionOf(wx, wy);
    if (!size_locked) {
      diameter_ = std::hypot(wx, wy);
      circumference_ = kPiValue * diameter_;
      changed_[0] = changed_[1] = 1;
    }
    if (DoubleVsDouble(&a, &angle_) != 0) {
      angle_ = a;
      changed_[2] = 1;
    }
    // The projection must be taken again because angle_ may have just changed; the value from the
    // old direction could have the wrong sign and put the centre on the far side of the first
    // point.
    b = wx * std::cos(angle_) + wy * std::sin(angle_);
  }
  const double r = diameter_ / 2, side = dsign(&b);
  center_x_ = first_x_ + side * r * std::cos(angle_);
  center_y_ = first_y_ + side * r * std::sin(angle_);
  if (!changed_[0] && !changed_[1] && !changed_[2]) return kStatusNothingDone;
  return ReshapeCircle(this, center_x_, center_y_, r) == kStatusFailed ? kStatusFailed : kStatusGoesOn;
}

// Typed values come without a cursor to choose a side, so the centre lies along the angle itself,
// not opposite to it as drag() allows.
int32_t CCircleDoublePointDragger::PlaceOnDiameter() {
  center_x_ = first_x_ + diameter_ / 2 * std::cos(angle_);
  center_y_ = first_y_ + diameter_ / 2 * std::sin(angle_);
  return ReshapeCircle(this, center_x_, center_y_, diameter_ / 2) == kStatusFailed ? kStatusFailed : kStatusGoesOn;
}

int32_t CCircleDoublePointDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index == 2) {
    const double a = TextToAngle(text, 0);
    if (!UsableValue(a)) return 0;
    if (a == angle_) return kStatusGoesOn;
    angle_ = a;
    // Before a temporary graphic exists the angle is only stored; the first click then uses it to
    // place the centre.
    if (!temp_) return kStatusGoesOn;
    return PlaceOnDiameter();
  }
  if (index != 0 && index != 1) return kStatusGoesOn;
  const double value = TextToLength(text);
  if (!UsableValue(value)) return 0;
  if (value == 0) return kStatusGoesOn;
  if (index == 0) {
    diameter_ = value;
    circumference_ = kPiValue * value;
    changed_[1] = 1;
  } else {
    // The circumference divided by two pi is the radius, doubled here: 31.416 gives a diameter of
    // about 10.
    diameter_ = 2 * (value / kTwoPi);
    circumference_ = value;
    changed_[0] = 1;
  }
  return PlaceOnDiameter();
}

int32_t CCircleDoublePointDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0) return LengthToText(diameter_, text), DiameterFieldId();
  if (index == 1) return LengthToText(circumference_, text), CircumferenceFieldId();
  if (index == 2) return AngleToText(angle_, text, 0), AngleFieldId();
  return 0;
}

int32_t CCircleDoublePointDragger::predefined(int32_t index) {
  return index == 0 ? DiameterFieldId() : index == 1 ? CircumferenceFieldId() : index == 2 ? AngleFieldId() : 0;
}

int32_t CCircleDoublePointDragger::varnumber() { return 3; }
int32_t CCircleDoublePointDragger::candragdepressed() { return step_ == 1; }
int32_t CCircleDoublePointDragger::supportsTemporaryORTHO() { return step_ > 0; }
// This class's own clicks take step_ no further than 1. Later steps belong to derived tools such
// as the double point arc, whose angles turn about the centre.
VertexRecord* CCircleDoublePointDragger::getORTHOOrigin() {
  if (step_ == 1) return first_;
  return step_ >= 2 && temp_ ? ArcGetCenter(temp_) : nullptr;
}
int32_t CCircleDoublePointDragger::getpromptID() { return step_ == 0 ? 400 : 401; }
int32_t CCircleDoublePointDragger::getHelpID() { return step_ == 0 ? 29184 : 29185; }
void CCircleDoublePointDragger::draw() {
  if (step_ > 0) CGraphicDragger::draw();
}
const TreeDescriptor* CCircleDoublePointDragger::GetDefaultTreeDescriptor() { return &kArcTreeByPoints; }
int32_t CCircleDoublePointDragger::onenter() { return ShownAgainWhenRefused(this, CGraphicDragger::onenter()); }
int32_t CCircleDoublePointDragger::CanFinishOnEnter() { return step_ > 0; }

// ---------------------------------------------------------------------------
// Triple Point Circle

CCircleTriplePointDragger::CCircleTriplePointDragger() {
  kind_ = GRAPHIC_KIND_ARC;
  create_temp_ = 1;
}

// This tool has no edit fields and therefore no locks, so all its points start afresh.
int32_t CCircleTriplePointDragger::reset(DrawingRecord* drawing) {
  const int32_t r = CGraphicDragger::reset(drawing);
  if (r & kStatusNotReady) return r;
  first_x_ = first_y_ = second_x_ = second_y_ = radius_ = 0;
  return 2;
}

int32_t CCircleTriplePointDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point) return kStatusNothingDone;
  const double x = VertexGetX(point), y = VertexGetY(point);
  if (step_ == 0) {
    if (!temp_ && !CreateTempGraphic()) return kStatusFailed;
    ApplyStyleTree();
    first_x_ = last_point_[0] = x;
    first_y_ = last_point_[1] = y;
    ArcSetXYR(temp_, x, y, 0, 0.0001);
    step_ = 1;
    draw();
    if (EngineOutOfMemory()) return kStatusFailed;
    return kStatusCommitted;
  }
  if (step_ == 1) return TakeSecondPoint(x, y);
  if (PlaceThirdPoint(point) == kStatusFailed) return kStatusFailed;
  const int32_t r = onenter();
  return r & kStatusNotReady ? kStatusFailed : r | 0x1010;
}

// The shape is not touched here: the circle from the last drag stays on screen until the cursor
// moves with step_ at 2.
int32_t CCircleTriplePointDragger::TakeSecondPoint(double x, double y) {
  second_x_ = last_point_[0] = x;
  second_y_ = last_point_[1] = y;
  step_ = 2;
  return kStatusCommitted;
}

// Only kStatusFailed stops the click. For points on one line drag() keeps the circle last shown,
// and that one is closed.
int32_t CCircleTriplePointDragger::PlaceThirdPoint(VertexRecord* point) {
  if (drag(point, 0) == kStatusFailed) return kStatusFailed;
  GraphicSetClosed(temp_, 1);
  return 0;
}

int32_t CCircleTriplePointDragger::drag(VertexRecord* point, int32_t) {
  if (step_ == 0 || !point) return kStatusNothingDone;
  const double x3 = VertexGetX(point), y3 = VertexGetY(point);
  // Two points do not fix a circle yet, so they are shown as the ends of a diameter: (0, 0) and
  // (6, 8) give centre (3, 4) and radius 5.
  if (step_ == 1) {
    second_x_ = x3, second_y_ = y3;
    radius_ = std::hypot(x3 - first_x_, y3 - first_y_) / 2;
    if (ReshapeCircle(this, (first_x_ + x3) / 2, (first_y_ + y3) / 2, radius_) == kStatusFailed) return kStatusFailed;
    return kStatusNothingDone;
  }
  const double x1 = first_x_, y1 = first_y_, x2 = second_x_, y2 = second_y_;
  // Points on one line have no circle: the last one stays.
  const double area = 1 + (y2 - y3) * (x1 - x3) - (y1 - y3) * (x2 - x3), one = 1;
  // area is 1 plus twice the signed area of the triangle, so points on one line give 1. Comparing
  // near 1 instead of near 0 lets a tiny rounding remainder vanish in the sum.
  if (DoubleVsDouble(&area, &one) == 0) return kStatusNothingDone;
  // Each d is the dot product of the two sides meeting at one point, and the sum of two of them is
  // a squared side length. For (0, 0), (4, 0) and (0, 3) they are 0, 16 and 9, so c is 144, the
  // radius 2.5 and the centre (2, 1.5).
  const double d1 = (x2 - x1) * (x3 - x1) + (y2 - y1) * (y3 - y1);
  const double d2 = (x1 - x2) * (x3 - x2) + (y1 - y2) * (y3 - y2);
  const double d3 = (x2 - x3) * (x1 - x3) + (y2 - y3) * (y1 - y3);
  const double c1 = d2 * d3, c2 = d3 * d1, c3 = d1 * d2, c = c1 + c2 + c3;
  const double radius = 0.5 * std::sqrt((d1 + d2) * (d2 + d3) * (d3 + d1) / c);
  const double cx = ((c2 + c3) * x1 + (c3 + c1) * x2 + (c1 + c2) * x3) / (2 * c);
  const double cy = ((c2 + c3) * y1 + (c3 + c1) * y2 + (c1 + c2) * y3) / (2 * c);
  // An overflow or a division by zero ends here, before radius_, last_point_ or the graphic is
  // changed, so the previous circle stays whole.
  if (!std::isfinite(radius) || !std::isfinite(cx) || !std::isfinite(cy)) return kStatusNothingDone;
  radius_ = radius;
  last_point_[0] = cx, last_point_[1] = cy;
  if (ReshapeCircle(this, cx, cy, radius) == kStatusFailed) return kStatusFailed;
  return kStatusNothingDone;
}

int32_t CCircleTriplePointDragger::varnumber() { return 0; }
int32_t CCircleTriplePointDragger::getpromptID() { return step_ == 0 ? 400 : step_ == 1 ? 401 : 406; }
int32_t CCircleTriplePointDragger::getHelpID() { return step_ == 0 ? 29200 : step_ == 1 ? 29201 : 29202; }
void CCircleTriplePointDragger::draw() {
  if (step_ > 0) CGraphicDragger::draw();
}
const TreeDescriptor* CCircleTriplePointDragger::GetDefaultTreeDescriptor() { return &kArcTreeByPoints; }
int32_t CCircleTriplePointDragger::onenter() { return ShownAgainWhenRefused(this, CGraphicDragger::onenter()); }
// Enter needs both first points. It then accepts the circle as last shaped, without a third click.
int32_t CCircleTriplePointDragger::CanFinishOnEnter() { return step_ > 1; }

}  // namespace qv::tools
