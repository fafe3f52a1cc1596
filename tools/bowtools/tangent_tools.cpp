// The tangent circles and arcs: the pick, the resize and position steps,
// the typed sizes that keep the tangency point, the two angle steps of the
// arcs.
#include "tangent_tools.h"

#include <cmath>

#include "arc_geometry.h"
#include "geometry.h"
#include "pick.h"

namespace qv::tools {

namespace {

// Builds circles and arcs that touch a picked line or arc. The first click picks the graphic and
// finds the tangency point and the normal there; step 1 slides the centre along that normal to set
// the radius, and step 2 moves the tangency point along the picked graphic with the radius held. A
// circle is committed at that point, while an arc goes on to steps 3 and 4 for its start and end
// angle. The base class runs the steps, the line and arc variants supply pick, normal, tangent
// line and placement, and CTangentArc wraps either of them with the angle steps. Typed sizes enter
// through ApplyFieldText and move the centre while the tangency point stays.
double Sign(double v) { return dsign(&v); }

bool OutOfMemory(int32_t code) { return code == MODLX_RESULT_OUT_OF_MEMORY; }

}  // namespace

// ---------------------------------------------------------------------------
// The tangent circles' shared steps

CTangentCircleDragger::~CTangentCircleDragger() { DisposePick(); }

// Has to cope with a partly built pick: PickAt calls it on each of its failure paths, where some
// of these members may still be null.
void CTangentCircleDragger::DisposePick() {
  if (picked_) GraphicDispose(&picked_);
  VertexDispose(&normal_point_);
  VertexDispose(&tangency_);
  VertexDispose(&cursor_);
  picked_ = nullptr;
}

int32_t CTangentCircleDragger::reset(DrawingRecord* drawing) {
  DisposePick();
  return CCircleCenterAndPointDragger::reset(drawing);
}

int32_t CTangentCircleDragger::wantsnextpointfiltered() { return step_ > 0; }

int32_t CTangentCircleDragger::PickAt(VertexRecord* click) {
  DisposePick();
  const double x = VertexGetX(click), y = VertexGetY(click);
  cursor_ = VertexNewEx(x, y, 0);
  tangency_ = VertexNewEx(0, 0, 0);
  // Created empty and without a drawing; PickGraphic fills it together with tangency_.
  picked_ = GraphicNewEx(nullptr, 0xFFFF, PickedKind(), nullptr, 1);
  if (!temp_) CreateTempGraphic();
  // step_ is not advanced on this path, so the next click starts a new pick. temp_ is not part of
  // the pick and is kept if it was made.
  if (!cursor_ || !tangency_ || !picked_ || !temp_) {
    DisposePick();
    MODLXResult(1);
    return kStatusFailed;
  }
  double nx = 0, ny = 0;
  // A click that finds nothing usable is no error: the tool stays at its step and waits for
  // another click.
  if (!PickGraphic(click) || !NormalAtPick(&nx, &ny)) {
    DisposePick();
    MODLXResult(1);
    return kStatusNothingDone;
  }
  // The rubber band takes the picked graphic's matrix, so both are placed in the same frame.
  GraphicSetMatrix(temp_, GraphicGetMatrix(picked_));
  const double tx = VertexGetX(tangency_), ty = VertexGetY(tangency_);
  normal_point_ = VertexNewEx(tx + nx, ty + ny, 0);
  if (!normal_point_) {
    DisposePick();
    MODLXResult(1);
    return kStatusFailed;
  }
  // Going through the angle makes (ux, uy) a unit vector whatever length the normal had.
  const double angle = DirectionOf(VertexGetX(normal_point_) - tx, VertexGetY(normal_point_) - ty);
  const double ux = std::cos(angle), uy = std::sin(angle);
  const double d = (x - tx) * ux + (y - ty) * uy;
  if (!locked_[0] && !locked_[1]) {
    radius_ = std::fabs(d);
    circumference_ = kTwoPi * radius_;
    changed_[0] = changed_[1] = 1;
    center_x_ = tx + d * ux, center_y_ = ty + d * uy;
  } else {
    // With a size locked, the click only chooses the side of the picked graphic; the radius is
    // kept.
    center_x_ = tx + Sign(d) * radius_ * ux, center_y_ = ty + Sign(d) * radius_ * uy;
  }
  ArcSetXYR(temp_, center_x_, center_y_, 0, radius_);
  step_ = 1;
  draw();
  return EngineOutOfMemory() ? kStatusFailed : kStatusNothingDone;
}

int32_t CTangentCircleDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point) return kStatusNothingDone;
  // At step 0 drag has nothing to act on and answers kStatusNothingDone, so the first click goes
  // on to PickAt.
  if (drag(point, 0) == kStatusFailed) return kStatusFailed;
  switch (step_) {
    case 0:
      return PickAt(point);
    case 1:
      ResizeDone();
      return kStatusNothingDone;
    case 2: {
      last_point_[0] = center_x_, last_point_[1] = center_y_;
      erase();
      if (!CommitGraphic(0)) {
        MODLXResult(1);
        // If the failed commit left temp_ with the tool, it is shown again and the click can be
        // repeated; without temp_ there is nothing to retry and the tool starts over.
        if (temp_) {
          draw();
          return kStatusFailed;
        }
        return reset(nullptr) | kStatusFailed;
      }
      return reset(nullptr) | kStatusCommitted;
    }
    default:
      return kStatusNothingDone;
  }
}

int32_t CTangentCircleDragger::drag(VertexRecord* point, int32_t) {
  if (!point || !tangency_) return kStatusNothingDone;
  if (step_ == 1) {
    if (!normal_point_ || !cursor_) return kStatusNothingDone;
    const double px = VertexGetX(point), py = VertexGetY(point);
    VertexSet(cursor_, px, py, 0);
    const double tx = VertexGetX(tangency_), ty = VertexGetY(tangency_);
    const double angle = DirectionOf(VertexGetX(normal_point_) - tx, VertexGetY(normal_point_) - ty);
    const double ux = std::cos(angle), uy = std::sin(angle);
    // d is the signed distance of the cursor from the tangency point along the normal. With
    // tangency (0, 0), normal (0, 1) and cursor (3, -4), d is -4, which gives radius 4 and centre
    // (0, -4). The cursor's offset along the tangent has no effect.
    const double d = (px - tx) * ux + (py - ty) * uy;
    if (!locked_[0] && !locked_[1]) {
      center_x_ = tx + d * ux, center_y_ = ty + d * uy;
      radius_ = std::fabs(d);
      circumference_ = kTwoPi * radius_;
      changed_[0] = changed_[1] = 1;
    } else {
      // A circle of locked radius can only flip over the tangency point. With radius 5 and the
      // centre at +5 along the normal, nothing is redrawn while d stays positive; once d turns
      // negative the centre jumps to -5.
      const double side = (center_x_ - tx) * ux + (center_y_ - ty) * uy;
      if (Sign(d) == Sign(side)) return 5;
      center_x_ = tx + Sign(d) * radius_ * ux, center_y_ = ty + Sign(d) * radius_ * uy;
    }
    return ReshapeCircle(this, center_x_, center_y_, radius_) == kStatusFailed ? kStatusFailed : 5;
  }
  if (step_ == 2) {
    if (cursor_) VertexSet(cursor_, VertexGetX(point), VertexGetY(point), 0);
    return Position(point);
  }
  return kStatusNothingDone;
}

// The pair (a, b) must be a unit normal, as the centre is the foot plus radius_ times it. A
// negative product means the trial centre and the cursor lie on opposite sides. For the line y = 0
// as (0, 1, 0), foot (2, 0), radius 3 and cursor (2, -1), the trial centre (2, 3) gives 3 * -1, so
// the centre becomes (2, -3). A cursor exactly on the line gives 0 and keeps the plus side.
void CTangentCircleDragger::PlaceBeside(double fx, double fy, double a, double b, double c,
                                        const VertexRecord* cursor) {
  const double px = VertexGetX(cursor), py = VertexGetY(cursor);
  double cx = fx + radius_ * a, cy = fy + radius_ * b;
  if ((a * cx + b * cy + c) * (a * px + b * py + c) < 0) cx = fx - radius_ * a, cy = fy - radius_ * b;
  center_x_ = cx, center_y_ = cy;
}

// Keeps radius and circumference in step: the typed value is stored as it is, the other one is
// derived from it and flagged in changed_. Zero means nothing was taken because the value was
// unusable, not positive or the same as before, and callers then skip the redraw.
int32_t CTangentCircleDragger::TakeSize(int32_t index, double value) {
  if (!UsableValue(value) || !(value > 0)) return 0;
  if (index == 0) {
    if (SameValue(value, radius_)) return 0;
    changed_[1] = 1;
    radius_ = value;
    circumference_ = kTwoPi * value;
  } else {
    if (SameValue(value, circumference_)) return 0;
    changed_[0] = 1;
    circumference_ = value;
    radius_ = value / kTwoPi;
  }
  return kStatusGoesOn;
}

// Recomputes the centre for a new radius_ with the tangency point held, on the side where the old
// centre lies. It therefore has to run after radius_ is set and while center_x_ and center_y_
// still hold the old position. On false the centre is untouched.
bool CTangentCircleDragger::CentreForRadius() {
  double a = 0, b = 0, c = 0;
  if (!tangency_ || !TangentAtTangency(&a, &b, &c)) return false;
  const double tx = VertexGetX(tangency_), ty = VertexGetY(tangency_);
  double cx = tx + radius_ * a, cy = ty + radius_ * b;
  if ((a * center_x_ + b * center_y_ + c) * (a * cx + b * cy + c) < 0) cx = tx - radius_ * a, cy = ty - radius_ * b;
  center_x_ = cx, center_y_ = cy;
  return true;
}

int32_t CTangentCircleDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index != 0 && index != 1) return 0;
  if (!TakeSize(index, TextToLength(text))) return 0;
  // Before the pick there is no circle to reshape; the stored size is used by PickAt if it is
  // locked.
  if (step_ == 0) return kStatusGoesOn;
  if (!CentreForRadius()) return kStatusNothingDone;
  return ReshapeCircle(this, center_x_, center_y_, radius_) == kStatusFailed ? kStatusFailed : kStatusGoesOn;
}

// ---------------------------------------------------------------------------
// Circle Tan to Line

int32_t CCircleTanToLineDragger::PickGraphic(VertexRecord* click) {
  return PickLineGraphic(drawing_, click, tangency_, picked_, 1, main_frame_);
}

bool CCircleTanToLineDragger::NormalAtPick(double* nx, double* ny) {
  // Remembered for Position, which holds the tangency point within the segment unless the line is
  // unlimited.
  unlimited_ = (prGraphicGetFlags(picked_) & GRAPHIC_UNLIMITED) ? 1 : 0;
  VertexRecord* p = GraphicVertexAt(picked_, 0);
  VertexRecord* q = GraphicVertexAt(picked_, 1);
  if (!p || !q || !LineCoefficients(p, q, &a_, &b_, &c_)) return false;
  const double n = std::sqrt(a_ * a_ + b_ * b_);
  if (n == 0) return false;
  // c_ is scaled as well, so a_ * x + b_ * y + c_ becomes a signed distance: 3x + 4y - 10 turns
  // into 0.6x + 0.8y - 2. PlaceBeside and CentreForRadius depend on the unit length.
  a_ /= n, b_ /= n, c_ /= n;
  *nx = a_, *ny = b_;
  return true;
}

// A straight line has the same tangent everywhere, so the coefficients from the pick hold wherever
// the tangency point moves.
bool CCircleTanToLineDragger::TangentAtTangency(double* a, double* b, double* c) {
  *a = a_, *b = b_, *c = c_;
  return true;
}

int32_t CCircleTanToLineDragger::Position(VertexRecord* point) {
  VertexRecord* p = GraphicVertexAt(picked_, 0);
  VertexRecord* q = GraphicVertexAt(picked_, 1);
  // Called ahead of PerpendicularFoot so that the code read afterwards belongs to that call. It
  // separates running out of memory, which fails, from a foot that cannot be found, which just
  // leaves the circle where it is.
  MODLXResult(1);
  VertexRecord* foot = PerpendicularFoot(p, q, point);
  const int32_t code = MODLXResult(1);
  if (!foot) return OutOfMemory(code) ? kStatusFailed : kStatusNothingDone;
  double fx = VertexGetX(foot), fy = VertexGetY(foot);
  VertexDispose(&foot);
  if (!unlimited_) {
    // A bounded segment: beyond an end the tangency point stays at that end.
    const double px = VertexGetX(p), py = VertexGetY(p), qx = VertexGetX(q), qy = VertexGetY(q);
    // An axis is tested only where the ends differ in it. On a horizontal or vertical segment, a
    // rounding error in the constant coordinate would otherwise count as being outside.
    const bool outside = (px != qx && (fx < std::fmin(px, qx) || fx > std::fmax(px, qx))) ||
                         (py != qy && (fy < std::fmin(py, qy) || fy > std::fmax(py, qy)));
    if (outside) {
      // The nearer end wins. For a segment from (0, 0) to (10, 0) with z = 0 and a cursor at (13,
      // 2), the foot is (13, 0), dp is 13 and dq is 3, so the circle touches at (10, 0).
      const double dp = std::hypot(std::hypot(fx - px, fy - py), VertexGetZ(p));
      const double dq = std::hypot(std::hypot(fx - qx, fy - qy), VertexGetZ(q));
      if (dp < dq) fx = px, fy = py;
      else fx = qx, fy = qy;
    }
  }
  // Stored so that a size typed later keeps the circle at this new point.
  VertexSet(tangency_, fx, fy, 0);
  PlaceBeside(fx, fy, a_, b_, c_, point);
  return ReshapeCircle(this, center_x_, center_y_, radius_) == kStatusFailed ? kStatusFailed : 5;
}

int32_t CCircleTanToLineDragger::candragdepressed() { return 1; }
int32_t CCircleTanToLineDragger::supportsTemporaryORTHO() { return 0; }
VertexRecord* CCircleTanToLineDragger::getORTHOOrigin() { return nullptr; }
// Steps 0, 1 and 2 give 407, 408 and 409; any higher step stays at 409.
int32_t CCircleTanToLineDragger::getpromptID() { return 407 + (step_ >= 2 ? 2 : step_); }
int32_t CCircleTanToLineDragger::getHelpID() { return 29207 + (step_ >= 2 ? 2 : step_); }

// ---------------------------------------------------------------------------
// Circle Tan to Arc

int32_t CCircleTanToArcDragger::PickGraphic(VertexRecord* click) {
  return PickArcGraphic(drawing_, click, tangency_, picked_, 1, main_frame_);
}

bool CCircleTanToArcDragger::NormalAtPick(double* nx, double* ny) {
  VertexRecord* n = ArcNormalAt(picked_, tangency_);
  MODLXResult(1);
  if (!n) return false;
  *nx = VertexGetX(n), *ny = VertexGetY(n);
  VertexDispose(&n);
  return true;
}

// The normal point serves the resize step alone. Position works out the tangent afresh for each
// cursor position, so the point can go before step 2 begins.
void CCircleTanToArcDragger::ResizeDone() {
  VertexDispose(&normal_point_);
  step_ = 2;
}

bool CCircleTanToArcDragger::TangentAtTangency(double* a, double* b, double* c) {
  if (!ArcTangentLineAt(picked_, tangency_, a, b, c)) return MODLXResult(1), false;
  const double n = std::hypot(*a, *b);
  // Written as a negated comparison so that a NaN length is refused along with zero.
  if (!(n > 0)) return false;
  *a /= n, *b /= n, *c /= n;
  return true;
}

int32_t CCircleTanToArcDragger::Position(VertexRecord* point) {
  const bool plane = DrawingGetWorkPlane(drawing_) != nullptr;
  VertexRecord* world = VertexNewEx(VertexGetX(point), VertexGetY(point), 0);
  VertexRecord* found = VertexNewEx(0, 0, 0);
  GraphicRecord* scratch = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
  // A negative distance stands for no hit, so this start value covers the case where the search
  // never runs.
  double distance = -1;
  if (world && found && scratch) {
    // The search works in world coordinates: the cursor is converted on the way in, and the found
    // point is converted back before the tangent is taken from it. Without a work plane the
    // coordinates are used as they are.
    if (plane) WorkPlaneToWorld(drawing_, point, world, nullptr);
    GraphicRecord* hit = nullptr;
    distance = GraphicGetDistanceEx2(picked_, world, nullptr, found, scratch, &hit, 1e38, 0xE02, 0, 1);
    if (plane && distance >= 0) WorldToWorkPlane(drawing_, found, found, nullptr);
  }
  const bool failed = !world || !found || !scratch;
  // The scratch graphic and the world point have served their purpose whatever the outcome. The
  // found point is still needed for the tangent, so each path below disposes of it separately.
  if (scratch) GraphicDispose(&scratch);
  VertexDispose(&world);
  if (failed) {
    VertexDispose(&found);
    MODLXResult(1);
    return kStatusFailed;
  }
  if (distance < 0) {
    VertexDispose(&found);
    MODLXResult(1);
    return kStatusNothingDone;
  }
  double a = 0, b = 0, c = 0;
  const bool tangent = ArcTangentLineAt(picked_, found, &a, &b, &c) && std::hypot(a, b) > 0;
  // The coordinates are copied out because the vertex is disposed of before they are used.
  const double fx = VertexGetX(found), fy = VertexGetY(found);
  VertexDispose(&found);
  MODLXResult(1);
  if (!tangent) return kStatusNothingDone;
  const double n = std::hypot(a, b);
  a /= n, b /= n, c /= n;
  VertexSet(tangency_, fx, fy, 0);
  PlaceBeside(fx, fy, a, b, c, point);
  return ReshapeCircle(this, center_x_, center_y_, radius_) == kStatusFailed ? kStatusFailed : kStatusNothingDone;
}

int32_t CCircleTanToArcDragger::candragdepressed() { return step_ == 1; }
int32_t CCircleTanToArcDragger::supportsTemporaryORTHO() { return step_ > 1; }
VertexRecord* CCircleTanToArcDragger::getORTHOOrigin() {
  return step_ == 2 && picked_ ? ArcGetCenter(picked_) : nullptr;
}
int32_t CCircleTanToArcDragger::getpromptID() { return 410 + (step_ >= 2 ? 2 : step_); }
int32_t CCircleTanToArcDragger::getHelpID() { return 29210 + (step_ >= 2 ? 2 : step_); }

// ---------------------------------------------------------------------------
// The tangent arcs' angle steps

template <class Circle>
void CTangentArc<Circle>::draw() {
  Circle::draw();
  if (AuxiliaryShown()) aux_.Draw(this->viewport_);
}

template <class Circle>
int32_t CTangentArc<Circle>::reset(DrawingRecord* drawing) {
  // Dropped before the base reset, so that AuxiliaryShown is asked while the tool is still in the
  // state the auxiliary graphics were drawn in.
  aux_.Drop(this->viewport_, AuxiliaryShown());
  const int32_t r = Circle::reset(drawing);
  // When the base tool answers that it is not ready, angles and length keep their values.
  if (r & kStatusNotReady) return r;
  // Locked angles survive the reset and apply to the next arc.
  if (!this->locked_[2]) arc_.start = 0, this->changed_[2] = 1;
  if (!this->locked_[3]) arc_.end = 0, this->changed_[3] = 1;
  if (TakesAnyLength()) arc_.length = 0, this->changed_[4] = 1;
  return r;
}

template <class Circle>
int32_t CTangentArc<Circle>::ReshapeArc() {
  // The erase comes before the arc changes, so that it removes the shape now on screen.
  this->erase();
  SetArcWithDirection(this->temp_, this->center_x_, this->center_y_, 0, this->radius_, arc_.start, arc_.end,
                      this->drawing_);
  this->draw();
  return EngineOutOfMemory() ? kStatusFailed : 0;
}

template <class Circle>
int32_t CTangentArc<Circle>::nextpoint(VertexRecord* point, int32_t flags) {
  // Steps 0 and 1 are the circle's own. From step 2 on this method takes over, so the circle's
  // commit at step 2 is never reached and the full circle becomes the base for the angle steps.
  if (this->step_ < 2 || !point) return Circle::nextpoint(point, flags);
  if (drag(point, 0) == kStatusFailed) return kStatusFailed;
  switch (this->step_) {
    case 2: {
      this->last_point_[0] = this->center_x_, this->last_point_[1] = this->center_y_;
      VertexRecord* t = this->tangency_;
      // If the auxiliary graphics cannot be made, step_ stays at 2 and the position click can be
      // given again.
      if (!aux_.Make(this->temp_, this->drawing_, this->center_x_, this->center_y_, t ? VertexGetX(t) : 0,
                     t ? VertexGetY(t) : 0))
        return kStatusFailed;
      aux_.Draw(this->viewport_);
      this->step_ = 3;
      return kStatusCommitted;
    }
    case 3:
      this->step_ = 4;
      // A locked end angle shows at once: no drag will set it.
      if (this->locked_[3] && ReshapeArc() == kStatusFailed) return kStatusFailed;
      return kStatusNothingDone;
    case 4:
      this->erase();
      // Set once more from the stored angles, so the committed arc agrees with arc_ whatever the
      // last drag drew.
      SetArcWithDirection(this->temp_, this->center_x_, this->center_y_, 0, this->radius_, arc_.start, arc_.end,
                          this->drawing_);
      if (!this->CommitGraphic(0)) {
        MODLXResult(1);
        if (this->temp_) {
          this->draw();
          return kStatusFailed;
        }
        aux_.Dispose();
        return reset(nullptr) | kStatusFailed;
      }
      aux_.Dispose();  // erased with the rubber band
      return reset(nullptr);
    default:
      return kStatusNothingDone;
  }
}

template <class Circle>
int32_t CTangentArc<Circle>::drag(VertexRecord* point, int32_t flags) {
  if (this->step_ <= 2) return Circle::drag(point, flags);
  if (this->step_ == 3)
    return DragStartAngle(arc_, aux_, this->locked_[2], &this->changed_[2], this->center_x_, this->center_y_, point,
                          this->viewport_);
  if (this->step_ == 4)
    return DragEndAngle(this, arc_, aux_, this->locked_[3], &this->changed_[3], &this->changed_[4], this->center_x_,
                        this->center_y_, this->radius_, this->radius_, point, this->drawing_, this->viewport_);
  return kStatusNothingDone;
}

// Each case first refuses an unchanged value, then updates what depends on the typed one and flags
// those fields, and finally falls through to the common reshape at the end.
template <class Circle>
int32_t CTangentArc<Circle>::ApplyFieldText(int32_t index, const char* text) {
  if (index < 0 || index > 4) return 0;
  const bool clockwise = DrawingClockwise(this->drawing_);
  const bool angle = index == 2 || index == 3;
  const double value = angle ? this->TextToAngle(text, 0) : this->TextToLength(text);
  if (!UsableValue(value)) return 0;
  const double r = this->radius_;
  const int32_t step = this->step_;
  const double cx = this->center_x_, cy = this->center_y_;
  switch (index) {
    case 0:
    case 1:
      if (!this->TakeSize(index, value)) return 0;
      // The sweep is held while the length follows the radius: going from radius 2 to 4 with a
      // quarter turn takes the length from pi to 2 pi.
      if (index == 0) arc_.length = value * DrawnSweep(arc_.start, arc_.end, clockwise), this->changed_[4] = 1;
      if (step == 0) return kStatusGoesOn;
      if (!this->CentreForRadius()) return kStatusNothingDone;
      break;
    case 2:
      if (SameValue(value, arc_.start)) return 0;
      arc_.start = value;
      if (step >= 2) arc_.length = r * DrawnSweep(arc_.start, arc_.end, clockwise), this->changed_[4] = 1;
      // At step 3 the auxiliary graphics follow the typed start angle, to the point of the circle
      // at that angle.
      if (step == 3) aux_.Move(this->viewport_, cx + r * std::cos(value), cy + r * std::sin(value), true);
      break;
    case 3: {
      if (SameValue(value, arc_.end)) return 0;
      arc_.end = value;
      if (TakesAnyLength() || step == 3) {
        const double sweep = DrawnSweep(arc_.start, arc_.end, clockwise);
        // Equal start and end angles count as a full turn: with radius 2 a sweep of 0 gives a
        // length of 4 pi instead of 0.
        arc_.length = r * (sweep == 0 ? kTwoPi : sweep);
        this->changed_[4] = 1;
      }
      if (step >= 3) aux_.Move(this->viewport_, cx + r * std::cos(value), cy + r * std::sin(value), true);
      break;
    }
    case 4: {
      if ((!TakesAnyLength() && !(value > 0)) || SameValue(value, arc_.length)) return 0;
      // The end lies length / radius away from the start, in the drawing's direction. Start 0,
      // radius 2 and length pi give pi / 2, or -pi / 2 when clockwise.
      const double end = arc_.start + (clockwise ? -value : value) / r;
      // A zero radius makes the division infinite or NaN. The test stands before the assignments,
      // so a refused length changes nothing.
      if (!std::isfinite(end)) return 0;
      arc_.length = value;
      arc_.end = end;
      this->changed_[3] = 1;
      if (TakesAnyLength() && step >= 3)
        aux_.Move(this->viewport_, cx + r * std::cos(end), cy + r * std::sin(end), true);
      break;
    }
  }
  // Before the pick there is no arc to redraw; the values wait in their fields.
  if (step == 0) return kStatusGoesOn;
  return ReshapeArc() == kStatusFailed ? kStatusFailed : kStatusGoesOn;
}

template <class Circle>
int32_t CTangentArc<Circle>::GetFieldText(int32_t index, CString* text) {
  if (index <= 1) return Circle::GetFieldText(index, text);
  if (index == 2) return this->AngleToText(arc_.start, text, 0), 1018;
  if (index == 3) return this->AngleToText(arc_.end, text, 0), 1019;
  if (index == 4) return this->LengthToText(arc_.length, text), 1034;
  return 0;
}

template <class Circle>
int32_t CTangentArc<Circle>::predefined(int32_t index) {
  // The last three entries are the same ids that GetFieldText answers for fields 2 to 4, so the
  // two places have to be changed together.
  static const int32_t kIds[5] = {1050, 1052, 1018, 1019, 1034};
  return index >= 0 && index < 5 ? kIds[index] : 0;
}

template <class Circle>
int32_t CTangentArc<Circle>::onenter() {
  // Tested here as well as in the base, so that a refused Enter leaves the auxiliary graphics on
  // screen.
  if (!this->CanFinishOnEnter()) return kStatusNothingDone;
  aux_.Drop(this->viewport_, AuxiliaryShown());
  return Circle::onenter();
}

template class CTangentArc<CCircleTanToLineDragger>;
template class CTangentArc<CCircleTanToArcDragger>;

// ---------------------------------------------------------------------------
// Arc Tan to Line, Arc Tan to Arc

int32_t CArcTanToLineDragger::candragdepressed() { return 1; }
int32_t CArcTanToLineDragger::supportsTemporaryORTHO() { return step_ > 2; }
// From step 3 on the angles turn about the centre of the arc being built.
VertexRecord* CArcTanToLineDragger::getORTHOOrigin() { return step_ >= 3 && temp_ ? ArcGetCenter(temp_) : nullptr; }
int32_t CArcTanToLineDragger::getpromptID() { return 418 + (step_ >= 4 ? 4 : step_); }
int32_t CArcTanToLineDragger::getHelpID() { return 29218 + (step_ >= 4 ? 4 : step_); }

int32_t CArcTanToArcDragger::candragdepressed() { return step_ == 1; }
int32_t CArcTanToArcDragger::supportsTemporaryORTHO() { return step_ > 1; }
VertexRecord* CArcTanToArcDragger::getORTHOOrigin() {
  // At step 2 the tangency point runs round the picked arc, so that arc's centre is the origin;
  // afterwards it is the centre of the new arc, round which the angles are set.
  if (step_ == 2) return picked_ ? ArcGetCenter(picked_) : nullptr;
  return step_ >= 3 && temp_ ? ArcGetCenter(temp_) : nullptr;
}
// Steps 0 to 4 give 413 to 417, one prompt for each step.
int32_t CArcTanToArcDragger::getpromptID() { return 413 + (step_ >= 4 ? 4 : step_); }
int32_t CArcTanToArcDragger::getHelpID() { return 29213 + (step_ >= 4 ? 4 : step_); }

}  // namespace qv::tools
