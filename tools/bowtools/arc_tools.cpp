// The arc tools by centre and points: the auxiliary angle line, the angle
// drags, the commit of an arc and the edit-bar rules of Arc Center and
// Radius, Concentric Arcs and Double Point Arc.
#include "arc_tools.h"

#include <cmath>

#include "arc_geometry.h"
#include "selection.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {
// Builds arcs click by click: a centre or first point, then the size, the start angle and the end
// angle, with step_ counting from 0 to 3. The first two steps lean on the circle tools; the angle
// steps go through DragStartAngle() and DragEndAngle(), and the last click through
// CommitArcByClick(). ArcAngles holds the values that clicks, drags and typed fields all change,
// and the temporary graphic is reshaped from it. The auxiliary line is drawn and erased by the
// same call, so it has to be erased before it is disposed of and never drawn an extra time.
constexpr int32_t kItemFinish = 100;
}

// ---------------------------------------------------------------------------
// Auxiliary angle line

bool AuxiliaryLine::Make(GraphicRecord* like, DrawingRecord* drawing, double x0, double y0, double x1, double y1) {
  // A line already made is kept as it is, and the new end points are ignored.
  if (line_) return true;
  GraphicRecord* g = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
  VertexRecord* work = g ? VertexNewEx(x0, y0, 0) : nullptr;
  VertexRecord* moving = nullptr;
  if (work && GraphicVertexAdd(g, work)) {
    VertexSet(work, x1, y1, 0);
    // moving_ must be the vertex returned here, the one in the graphic; work is only a carrier and
    // is disposed of below.
    moving = GraphicVertexAdd(g, work);
  }
  VertexDispose(&work);
  if (!moving) {
    if (g) GraphicDispose(&g);
    MODLXSetResult(1);
    return false;
  }
  if (drawing) GraphicAttach(g, drawing);
  // With the temporary arc's matrix the line is placed in the drawing the same way as the arc.
  if (like) GraphicSetMatrix(g, GraphicGetMatrix(like));
  SetAuxiliaryPen(g, drawing);
  // The members are set only after everything succeeded, so a failed Make() leaves no line behind.
  line_ = g;
  moving_ = moving;
  return true;
}

// Drawing the line a second time at the same place removes it; Move() and Drop() rely on this.
void AuxiliaryLine::Draw(Viewport* viewport) {
  if (line_ && viewport) GraphicDrawEx2(line_, nullptr, viewport, 4, 1);
}

// With `shown` the line is erased at the old end and drawn at the new one. Pass false when the
// caller erases and redraws the whole tool around the call, since the line would otherwise be
// toggled twice.
void AuxiliaryLine::Move(Viewport* viewport, double x, double y, bool shown) {
  if (!line_) return;
  if (shown) Draw(viewport);
  VertexSet(moving_, x, y, 0);
  if (shown) Draw(viewport);
}

// Frees the line without touching the screen; for a line that is still visible use Drop(). moving_
// belongs to the line and goes with it.
void AuxiliaryLine::Dispose() {
  if (line_) GraphicDispose(&line_);
  line_ = nullptr;
  moving_ = nullptr;
}

void AuxiliaryLine::Drop(Viewport* viewport, bool shown) {
  // `shown` must match the screen: drawing a line that is not there would leave it behind after it
  // is freed.
  if (line_ && shown) Draw(viewport);
  Dispose();
}

// ---------------------------------------------------------------------------
// The shared angle drags

int32_t DragStartAngle(ArcAngles& arc, AuxiliaryLine& aux, bool locked, int32_t* changed, double cx, double cy,
                       const VertexRecord* point, Viewport* viewport) {
  // A locked angle ignores the cursor, so the typed value survives the drag and the click.
  if (locked || !point) return kStatusNothingDone;
  const double x = VertexGetX(point), y = VertexGetY(point);
  const double a = DirectionOf(x - cx, y - cy);
  // Movement along the same ray leaves the angle alone, and the line is not redrawn.
  if (DoubleVsDouble(&a, &arc.start) == 0) return kStatusNothingDone;
  arc.start = a;
  // Only the line follows the start angle; the temporary arc keeps its shape until the end angle
  // is dragged or a field is typed.
  aux.Move(viewport, x, y, true);
  *changed = 1;
  return kStatusGoesOn;
}

int32_t DragEndAngle(CGraphicDragger* tool, ArcAngles& arc, AuxiliaryLine& aux, bool locked, int32_t* changed_end,
                     int32_t* changed_length, double cx, double cy, double radius, double length_radius,
                     const VertexRecord* point, DrawingRecord* drawing, Viewport* viewport) {
  if (locked || !point) return kStatusNothingDone;
  const double x = VertexGetX(point), y = VertexGetY(point);
  const double a = DirectionOf(x - cx, y - cy);
  if (DoubleVsDouble(&a, &arc.end) == 0) return kStatusNothingDone;
  arc.end = a;
  *changed_end = 1;
  // The tool's own erase and draw take in the auxiliary line as well, so Move() is told not to
  // draw. The arc and the line must change between the two calls, or the old picture could not be
  // removed.
  tool->erase();
  aux.Move(viewport, x, y, false);
  SetArcWithDirection(tool->temp_graphic(), cx, cy, 0, radius, arc.start, arc.end, drawing);
  tool->draw();
  // The sweep depends on the direction: with radius 10, start 0 and end π/2 the length is about
  // 15.7 counter-clockwise and 47.1 clockwise.
  arc.length = length_radius * DrawnSweep(arc.start, arc.end, DrawingClockwise(drawing));
  *changed_length = 1;
  return EngineOutOfMemory() ? kStatusFailed : kStatusGoesOn;
}

// The arc length of a typed end angle: equal angles count as the full turn
// when `full_when_equal`, else as nothing.
static double LengthOfSweep(const ArcAngles& arc, double radius, bool clockwise, bool full_when_equal) {
  const double sweep = DrawnSweep(arc.start, arc.end, clockwise);
  // DrawnSweep() gives 0 for equal angles, although the arc drawn is a full circle. At radius 10
  // the length is then about 62.8 with the flag and 0 without it.
  return radius * (sweep == 0 && full_when_equal ? kTwoPi : sweep);
}

// ---------------------------------------------------------------------------
// Arc Center and Radius

CArcCenterAndPointDragger::CArcCenterAndPointDragger() { arc_.end = kTwoPi; }

CArcCenterAndPointDragger::~CArcCenterAndPointDragger() { aux_.Drop(viewport_, AuxiliaryShown()); }

// Because the line is part of draw(), whatever redraws the tool shows the arc and the line
// together.
void CArcCenterAndPointDragger::draw() {
  CCircleCenterAndPointDragger::draw();
  if (AuxiliaryShown()) aux_.Draw(viewport_);
}

int32_t CArcCenterAndPointDragger::reset(DrawingRecord* drawing) {
  // Dropped before the base reset, while viewport_ is still the one the line was drawn in.
  aux_.Drop(viewport_, AuxiliaryShown());
  const int32_t r = CCircleCenterAndPointDragger::reset(drawing);
  if (r & kStatusNotReady) return r;
  // Locked angles carry over to the next arc; unlocked ones return to a full circle from 0 to 2π.
  // The fields are numbered 0 radius, 1 circumference, 2 start, 3 end and 4 length, in locked_ and
  // changed_ alike.
  if (!locked_[2]) arc_.start = 0, changed_[2] = 1;
  if (!locked_[3]) arc_.end = kTwoPi, changed_[3] = 1;
  arc_.length = 0;
  changed_[4] = 1;
  return r;
}

// Takes the radius as an argument but the angles and centre from the members. The old shape has to
// be erased before the arc is changed.
int32_t CArcCenterAndPointDragger::ReshapeArc(double radius) {
  erase();
  SetArcWithDirection(temp_, center_x_, center_y_, 0, radius, arc_.start, arc_.end, drawing_);
  draw();
  return EngineOutOfMemory() ? kStatusFailed : 0;
}

int32_t CommitArcByClick(CGraphicDragger* tool, AuxiliaryLine& aux, const ArcAngles& arc, double cx, double cy,
                         double radius, DrawingRecord* drawing) {
  // Both arc tools end here on their last click. The tool's reset() is called with a null drawing,
  // so it stays on the same drawing and is ready for the next arc.
  GraphicRecord* arc_graphic = tool->temp_graphic();
  if (!arc_graphic || !drawing) return kStatusFailed;
  // Erases the rubber band and the auxiliary line together.
  tool->erase();
  // The arc of the fields (locked angles the drags did not set included).
  SetArcWithDirection(arc_graphic, cx, cy, 0, radius, arc.start, arc.end, drawing);
  ApplyDefaultStyleTree(arc_graphic, drawing);
  // The graphic is marked closed only when start and end compare equal.
  GraphicSetClosed(arc_graphic, DoubleVsDouble(&arc.start, &arc.end) == 0 ? 1 : 0);
  if (!tool->CommitGraphic(0)) {
    MODLXResult(1);
    // When the commit fails but the temporary arc is still there, it is drawn again and the tool
    // keeps its step, so the click can be repeated. When the arc is gone, the tool starts over and
    // still reports the failure.
    if (tool->temp_graphic()) {
      tool->draw();
      return kStatusFailed;
    }
    aux.Dispose();
    return tool->reset(nullptr) | kStatusFailed;
  }
  // Disposed of, not dropped: the line was erased above. It must go before reset(), which would
  // otherwise draw it once more while dropping it.
  aux.Dispose();
  MODLXResult(1);
  return tool->reset(nullptr);
}

// Steps 0 to 3 take the centre, the radius, the start angle and the end angle. Each click after
// the first passes through drag(), so its own position counts even when no mouse movement came
// before it.
int32_t CArcCenterAndPointDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point) return kStatusNothingDone;
  const double x = VertexGetX(point), y = VertexGetY(point);
  switch (step_) {
    case 0:
      if (!temp_ && !CreateTempGraphic()) return kStatusFailed;
      center_x_ = last_point_[0] = x;
      center_y_ = last_point_[1] = y;
      SetArcWithDirection(temp_, x, y, 0, radius_ == 0 ? 0.0001 : radius_, arc_.start, arc_.end, drawing_);
      step_ = 1;
      draw();
      return EngineOutOfMemory() ? kStatusFailed : kStatusCommitted;
    case 1:
      // Runs from the centre to the radius point; its far end later follows the start and then the
      // end angle.
      if (!aux_.Make(temp_, drawing_, center_x_, center_y_, x, y)) return kStatusFailed;
      aux_.Draw(viewport_);
      if (drag(point, 0) == kStatusFailed) return kStatusFailed;
      step_ = 2;
      return kStatusNothingDone;
    case 2:
      if (drag(point, 0) == kStatusFailed) return kStatusFailed;
      step_ = 3;
      // A locked end angle shows at once: no drag will set it.
      if (locked_[3] && ReshapeArc(radius_) == kStatusFailed) return kStatusFailed;
      return kStatusNothingDone;
    case 3:
      if (drag(point, 0) == kStatusFailed) return kStatusFailed;
      // The end angle is already in arc_, either from the drag above or from a locked field.
      return CommitArcByClick(this, aux_, arc_, center_x_, center_y_, radius_, drawing_);
    default:
      return kStatusNothingDone;
  }
}

int32_t CArcCenterAndPointDragger::drag(VertexRecord* point, int32_t flags) {
  // While the radius is being chosen the length field shows the whole circumference.
  if (step_ <= 1) {
    const int32_t r = CCircleCenterAndPointDragger::drag(point, flags);
    arc_.length = circumference_;
    changed_[4] = 1;
    return r;
  }
  if (step_ == 2) return DragStartAngle(arc_, aux_, locked_[2], &changed_[2], center_x_, center_y_, point, viewport_);
  if (step_ == 3)
    return DragEndAngle(this, arc_, aux_, locked_[3], &changed_[3], &changed_[4], center_x_, center_y_, radius_,
                        radius_, point, drawing_, viewport_);
  return kStatusNothingDone;
}

// Gives 0 when the text is refused or changes nothing, and then nothing is redrawn. Otherwise the
// values that depend on the typed one are recomputed and marked in changed_, and the arc is
// reshaped. The typed field itself is not marked.
int32_t CArcCenterAndPointDragger::ApplyFieldText(int32_t index, const char* text) {
  const bool clockwise = DrawingClockwise(drawing_);
  const bool angle = index == 2 || index == 3;
  const double value = angle ? TextToAngle(text, 0) : TextToLength(text);
  if (!UsableValue(value) || index < 0 || index > 4) return 0;
  switch (index) {
    case 0:
      // Written as !(value > 0), so that zero and negative sizes are both refused.
      if (!(value > 0) || SameValue(value, radius_)) return 0;
      radius_ = value;
      circumference_ = kTwoPi * value;
      changed_[1] = 1;
      // Before step 3 the length is not yet that of a chosen arc, so it is left alone.
      if (step_ >= 3) arc_.length = value * DrawnSweep(arc_.start, arc_.end, clockwise), changed_[4] = 1;
      break;
    case 1:
      if (!(value > 0) || SameValue(value, circumference_)) return 0;
      circumference_ = value;
      radius_ = value / kTwoPi;
      changed_[0] = 1;
      break;
    case 2:
      if (SameValue(value, arc_.start)) return 0;
      arc_.start = value;
      if (step_ >= 2) arc_.length = radius_ * DrawnSweep(arc_.start, arc_.end, clockwise), changed_[4] = 1;
      // In step 2 the line shows the start angle; from step 3 on it shows the end angle and must
      // not follow this field.
      if (step_ == 2)
        aux_.Move(viewport_, center_x_ + radius_ * std::cos(value), center_y_ + radius_ * std::sin(value), true);
      break;
    case 3:
      if (SameValue(value, arc_.end)) return 0;
      arc_.end = value;
      if (step_ == 3) arc_.length = LengthOfSweep(arc_, radius_, clockwise, true), changed_[4] = 1;
      if (step_ >= 2)
        aux_.Move(viewport_, center_x_ + radius_ * std::cos(value), center_y_ + radius_ * std::sin(value), true);
      break;
    case 4: {
      if (!(value > 0) || SameValue(value, arc_.length)) return 0;
      // The end angle is the length over the radius, counted from the start: 15.7 at radius 10
      // from 0 gives 1.57, or -1.57 clockwise. A radius of 0 makes it infinite, which the next
      // check refuses.
      const double end = arc_.start + (clockwise ? -value : value) / radius_;
      if (!std::isfinite(end)) return 0;
      arc_.length = value;
      arc_.end = end;
      changed_[3] = 1;
      break;
    }
  }
  return ReshapeArc(radius_) == kStatusFailed ? kStatusFailed : kStatusGoesOn;
}

// Fills in the text and returns the field's identifier, the same number predefined() gives for
// that index; keep the two in step.
int32_t CArcCenterAndPointDragger::GetFieldText(int32_t index, CString* text) {
  if (index <= 1) return CCircleCenterAndPointDragger::GetFieldText(index, text);
  if (index == 2) return AngleToText(arc_.start, text, 0), 1018;
  if (index == 3) return AngleToText(arc_.end, text, 0), 1019;
  if (index == 4) return LengthToText(arc_.length, text), 1034;
  return 0;
}

int32_t CArcCenterAndPointDragger::predefined(int32_t index) {
  static const int32_t kIds[5] = {1050, 1052, 1018, 1019, 1034};
  return index >= 0 && index < 5 ? kIds[index] : 0;
}

int32_t CArcCenterAndPointDragger::onenter() {
  if (!CanFinishOnEnter()) return kStatusNothingDone;
  // With the line gone first, the draws and erases made during the base class's commit cannot
  // bring it back.
  aux_.Drop(viewport_, AuxiliaryShown());
  return CCircleCenterAndPointDragger::onenter();
}

int32_t CArcCenterAndPointDragger::varnumber() { return 5; }
int32_t CArcCenterAndPointDragger::supportsTemporaryORTHO() { return step_ > 1; }
// Gives 402 to 405 for steps 0 to 3, with the last one kept for anything beyond.
int32_t CArcCenterAndPointDragger::getpromptID() { return step_ >= 3 ? 405 : 402 + step_; }
int32_t CArcCenterAndPointDragger::getHelpID() { return FirstHelpId() + (step_ >= 3 ? 3 : step_); }

// ---------------------------------------------------------------------------
// Concentric Arcs

int32_t CArcConcentricDragger::StartNextArc() {
  // Skips the centre click: the centre of the arc just finished is used again and the next click
  // sets the radius. It needs the temporary graphic that the preceding reset must have left, and
  // fails without one. The angles are those reset() kept or restored.
  if (!temp_) return kStatusFailed;
  SetArcWithDirection(temp_, center_x_, center_y_, 0, radius_ == 0 ? 0.001 : radius_, arc_.start, arc_.end,
                      drawing_);
  step_ = 1;
  draw();
  return EngineOutOfMemory() ? kStatusFailed : kStatusNothingDone;
}

int32_t CArcConcentricDragger::nextpoint(VertexRecord* point, int32_t flags) {
  if (step_ < 3) return CArcCenterAndPointDragger::nextpoint(point, flags) | 0x40;
  // The last click commits through the parent, whose reset returns step_ to 0; that is how a
  // finished arc is told from one still open.
  const int32_t r = CArcCenterAndPointDragger::nextpoint(point, flags);
  if (r & (kStatusNotReady | 0x8000)) return kStatusFailed;
  // Only a committed arc starts the next one.
  if (step_ != 0) return r;
  return StartNextArc();
}

// Adds the arc as it stands, without the remaining clicks, and goes straight on to the next one
// around the same centre. Gives 0 when the arc is not ready to be finished.
int32_t CArcConcentricDragger::onctrlenter() {
  if (!CanFinishOnEnter()) return 0;
  if (!temp_ || !drawing_) return kStatusFailed;
  erase();
  ApplyStyleTree();
  GraphicRecord* added = GraphicAdd(DrawingGetRootGraphic(drawing_), temp_);
  if (!added) {
    // The arc was erased above and still belongs to the tool, so it is shown again.
    draw();
    MODLXResult(1);
    return kStatusFailed;
  }
  // The drawing owns the arc now; clearing temp_ keeps the tool from disposing of it in the reset
  // below.
  temp_ = nullptr;
  added_ = added;
  aux_.Dispose();  // erased with the rubber band
  if (viewport_) GraphicDrawEx2(added, nullptr, viewport_, 1, 1);
  RecordUndo(added);
  MODLXResult(1);
  if (reset(nullptr) & (kStatusNotReady | 0x8000)) return kStatusFailed;
  return StartNextArc();
}

int32_t CArcConcentricDragger::onenter() {
  const int32_t r = onctrlenter();
  // kStatusNothingDone means here that the arc was added and the next one begun. Enter ends the
  // series, so that next arc is given up by a reset; a failure or a refusal is passed on.
  if (r != kStatusNothingDone) return r;
  return reset(nullptr) | 0x40;
}

// Ends the series: after the reset a new centre has to be picked.
int32_t CArcConcentricDragger::cancel() {
  aux_.Drop(viewport_, AuxiliaryShown());
  return reset(nullptr);
}

// The item is not looked at, as the menu has just one; choosing it ends the series like cancel().
int32_t CArcConcentricDragger::OnLocalMenuCommand(int32_t, void*) { return cancel() | 0x40; }
int32_t CArcConcentricDragger::getfirstLMIDS() { return kItemFinish | (step_ == 0 ? 3 << 16 : 0); }
int32_t CArcConcentricDragger::getnextLMIDS() { return 0; }
int32_t CArcConcentricDragger::GetAccTableLength() { return LoadToolAccelerators(50, 2); }
int32_t CArcConcentricDragger::GetLMHelpID(int32_t item) { return item == 1 ? 29700 : 0; }

// ---------------------------------------------------------------------------
// Double Point Arc

CArcDoublePointDragger::CArcDoublePointDragger() = default;

CArcDoublePointDragger::~CArcDoublePointDragger() { aux_.Dispose(); }

// The arc and the line are redrawn together here too, which DragEndAngle() and CommitArcByClick()
// count on.
void CArcDoublePointDragger::draw() {
  CCircleDoublePointDragger::draw();
  if (AuxiliaryShown()) aux_.Draw(viewport_);
}

int32_t CArcDoublePointDragger::reset(DrawingRecord* drawing) {
  aux_.Drop(viewport_, AuxiliaryShown());
  const int32_t r = CCircleDoublePointDragger::reset(drawing);
  if (r & kStatusNotReady) return r;
  // Unlike the centre tool, both unlocked angles return to 0; equal angles still draw a full
  // circle. The fields are 0 diameter, 1 circumference, 2 angle, 3 start, 4 end and 5 length.
  if (!locked_[3]) arc_.start = 0, changed_[3] = 1;
  if (!locked_[4]) arc_.end = 0, changed_[4] = 1;
  arc_.length = 0;
  changed_[5] = 1;
  return r;
}

int32_t CArcDoublePointDragger::ReshapeArc() {
  erase();
  // This tool stores a diameter, so it is halved wherever a radius is needed.
  SetArcWithDirection(temp_, center_x_, center_y_, 0, diameter_ / 2, arc_.start, arc_.end, drawing_);
  draw();
  return EngineOutOfMemory() ? kStatusFailed : 0;
}

int32_t CArcDoublePointDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point) return kStatusNothingDone;
  const double x = VertexGetX(point), y = VertexGetY(point);
  switch (step_) {
    case 0: {
      if (!first_ || (!temp_ && !CreateTempGraphic())) return kStatusFailed;
      first_x_ = last_point_[0] = x;
      first_y_ = last_point_[1] = y;
      VertexSet(first_, x, y, 0);
      double r = diameter_ / 2;
      // An unset diameter gets a tiny radius for drawing only; diameter_ is not changed.
      if (!(r > 0)) r = 0.0001;
      // The first point lies on the circle and the centre is one radius away along angle_:
      // diameter 10, angle 0 and a click at (2, 3) put the centre at (7, 3).
      center_x_ = x + r * std::cos(angle_);
      center_y_ = y + r * std::sin(angle_);
      SetArcWithDirection(temp_, center_x_, center_y_, 0, r, arc_.start, arc_.end, drawing_);
      step_ = 1;
      draw();
      return EngineOutOfMemory() ? kStatusFailed : kStatusCommitted;
    }
    case 1: {
      // The centre is read from the arc as drawn, with the members as a fallback when there is
      // none. The auxiliary line starts there, and last_point_ moves there from the first point.
      VertexRecord* c = temp_ ? ArcGetCenter(temp_) : nullptr;
      const double cx = c ? VertexGetX(c) : center_x_, cy = c ? VertexGetY(c) : center_y_;
      if (!aux_.Make(temp_, drawing_, cx, cy, x, y)) return kStatusFailed;
      aux_.Draw(viewport_);
      last_point_[0] = cx, last_point_[1] = cy;
      if (drag(point, 0) == kStatusFailed) return kStatusFailed;
      step_ = 2;
      return kStatusPointTaken;
    }
    case 2:
      if (drag(point, 0) == kStatusFailed) return kStatusFailed;
      step_ = 3;
      // A locked end angle is not set by any drag, so the arc is shaped here to make it visible at
      // once.
      if (locked_[4] && ReshapeArc() == kStatusFailed) return kStatusFailed;
      return kStatusPointTaken;
    case 3:
      if (drag(point, 0) == kStatusFailed) return kStatusFailed;
      return CommitArcByClick(this, aux_, arc_, center_x_, center_y_, diameter_ / 2, drawing_);
    default:
      return kStatusNothingDone;
  }
}

int32_t CArcDoublePointDragger::drag(VertexRecord* point, int32_t flags) {
  // The second point still sets the size in step 1, so the length follows the full circumference
  // until the angles are taken.
  if (step_ <= 1) {
    const int32_t r = CCircleDoublePointDragger::drag(point, flags);
    arc_.length = circumference_;
    changed_[5] = 1;
    return r;
  }
  if (step_ == 2) return DragStartAngle(arc_, aux_, locked_[3], &changed_[3], center_x_, center_y_, point, viewport_);
  if (step_ == 3)
    return DragEndAngle(this, arc_, aux_, locked_[4], &changed_[4], &changed_[5], center_x_, center_y_,
                        diameter_ / 2, diameter_ / 2, point, drawing_, viewport_);
  return kStatusNothingDone;
}

// Works like the centre tool's fields, but the first point stays fixed: in the early steps a new
// size or angle moves the centre instead.
int32_t CArcDoublePointDragger::ApplyFieldText(int32_t index, const char* text) {
  const bool clockwise = DrawingClockwise(drawing_);
  const bool angle = index >= 2 && index <= 4;
  const double value = angle ? TextToAngle(text, 0) : TextToLength(text);
  if (!UsableValue(value) || index < 0 || index > 5) return 0;
  switch (index) {
    case 0:
      // The diameter can be typed only up to step 1; after that the field is refused. A diameter
      // of 10 at angle 0 from (0, 0) puts the centre at (5, 0) and the circumference at about
      // 31.4.
      if (step_ > 1 || !(value > 0) || SameValue(value, diameter_)) return 0;
      diameter_ = value;
      circumference_ = kPiValue * value;
      changed_[1] = 1;
      center_x_ = first_x_ + value / 2 * std::cos(angle_);
      center_y_ = first_y_ + value / 2 * std::sin(angle_);
      break;
    case 1:
      if (!(value > 0) || SameValue(value, circumference_)) return 0;
      circumference_ = value;
      if (step_ <= 1) {
        // The diameter is derived first because the centre is computed from it: 31.4 gives about
        // 10.
        diameter_ = value / kPiValue;
        changed_[0] = 1;
        center_x_ = first_x_ + diameter_ / 2 * std::cos(angle_);
        center_y_ = first_y_ + diameter_ / 2 * std::sin(angle_);
      }
      break;
    case 2:
      if (SameValue(value, angle_)) return 0;
      angle_ = value;
      // Turns the centre around the first point; the diameter stays as it is.
      if (step_ <= 1) {
        center_x_ = first_x_ + diameter_ / 2 * std::cos(angle_);
        center_y_ = first_y_ + diameter_ / 2 * std::sin(angle_);
      }
      break;
    case 3:
      if (SameValue(value, arc_.start)) return 0;
      arc_.start = value;
      // Only in step 3 is there an end angle to measure to. Equal angles give a length of 0 in
      // this tool.
      if (step_ == 3) arc_.length = LengthOfSweep(arc_, diameter_ / 2, clockwise, false), changed_[5] = 1;
      // The line stands for the start angle in step 2 only. Its end is placed one diameter from
      // the centre; just its direction matters.
      if (step_ == 2)
        aux_.Move(viewport_, center_x_ + diameter_ * std::cos(value), center_y_ + diameter_ * std::sin(value), true);
      break;
    case 4:
      if (SameValue(value, arc_.end)) return 0;
      arc_.end = value;
      if (step_ == 3) {
        arc_.length = LengthOfSweep(arc_, diameter_ / 2, clockwise, false), changed_[5] = 1;
        aux_.Move(viewport_, center_x_ + diameter_ * std::cos(value), center_y_ + diameter_ * std::sin(value), true);
      }
      break;
    case 5:
      if (!(value > 0) || SameValue(value, arc_.length)) return 0;
      if (step_ >= 3) {
        // Twice the length over the diameter is the length over the radius: 15.7 at diameter 20
        // gives 1.57, taken backwards when the drawing is clockwise. A diameter of 0 gives no
        // finite angle and is refused before anything is stored.
        const double end = arc_.start + 2 * (clockwise ? -value : value) / diameter_;
        if (!std::isfinite(end)) return 0;
        arc_.end = end;
        changed_[4] = 1;
        aux_.Move(viewport_, center_x_ + diameter_ * std::cos(end), center_y_ + diameter_ * std::sin(end), true);
      }
      arc_.length = value;
      break;
  }
  return ReshapeArc() == kStatusFailed ? kStatusFailed : kStatusGoesOn;
}

int32_t CArcDoublePointDragger::GetFieldText(int32_t index, CString* text) {
  // The first three fields belong to the circle tool; the identifiers of the others must match
  // predefined().
  if (index <= 2) return CCircleDoublePointDragger::GetFieldText(index, text);
  if (index == 3) return AngleToText(arc_.start, text, 0), 1018;
  if (index == 4) return AngleToText(arc_.end, text, 0), 1019;
  if (index == 5) return LengthToText(arc_.length, text), 1034;
  return 0;
}

int32_t CArcDoublePointDragger::predefined(int32_t index) {
  static const int32_t kIds[6] = {1051, 1052, 1002, 1018, 1019, 1034};
  return index >= 0 && index < 6 ? kIds[index] : 0;
}

int32_t CArcDoublePointDragger::onenter() {
  if (!CanFinishOnEnter()) return kStatusNothingDone;
  // Dropped before the base class commits, so its redraws find no line to show.
  aux_.Drop(viewport_, AuxiliaryShown());
  return CCircleDoublePointDragger::onenter();
}

int32_t CArcDoublePointDragger::varnumber() { return 6; }
int32_t CArcDoublePointDragger::getpromptID() { return step_ == 0 ? 400 : step_ == 1 ? 401 : step_ == 2 ? 404 : 405; }
int32_t CArcDoublePointDragger::getHelpID() { return 29196 + (step_ >= 3 ? 3 : step_); }

}  // namespace qv::tools
