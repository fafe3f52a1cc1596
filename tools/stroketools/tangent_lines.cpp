// The tangent line tools: picks of arcs, tangents at and from points, the
// rubber bands and the common tangent of two arcs found round by round.
#include "tangent_lines.h"

#include <cmath>

#include "geometry.h"
#include "pick.h"
#include "selection.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {
// Rejects NaN, infinities and anything from kIndeterminate up. Negative values pass;
// NewPositiveLength adds the test for the sign.
bool UsableLength(double v) { return std::isfinite(v) && v < kIndeterminate; }

// The caller owns the arc, must check it for null and has to dispose it.
GraphicRecord* NewArcScratch() { return GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_ARC, nullptr, 0); }

// The squared 3-D distance of two vertices.
double Distance2(const VertexRecord* p, const VertexRecord* q) {
  const double dx = VertexGetX(p) - VertexGetX(q), dy = VertexGetY(p) - VertexGetY(q),
               dz = VertexGetZ(p) - VertexGetZ(q);
  return dx * dx + dy * dy + dz * dz;
}

// Keeps the candidate nearest to `to` in `best` (the first one wins a tie).
void KeepNearest(VertexRecord* candidate, const VertexRecord* to, VertexRecord* best, double* best_d2) {
  const double d2 = Distance2(candidate, to);
  // A negative best distance means that nothing is kept yet, which no real squared distance can be
  // confused with.
  if (*best_d2 < 0 || d2 < *best_d2) {
    *best_d2 = d2;
    VertexSetFrom(best, candidate, 0, 0, 0);
  }
}

// Made when null; false when it cannot be.
bool Ensure(VertexRecord*& v) {
  if (!v) v = VertexNewEx(0, 0, 0);
  if (!v) MODLXSetResult(1);
  return v != nullptr;
}

// Equal within the relative tolerance (equal values count as converged).
bool Converged(double now, double before) {
  // The comparison is <= so that two zeros converge: 0 <= 0 holds, while a strict test would keep
  // a coordinate at 0 from ever converging.
  return std::fabs(now - before) <= kCommonTangentTolerance * std::fmax(std::fabs(now), std::fabs(before));
}

// B at the length from A in the line's current direction.
void StretchFrom(VertexRecord* a, VertexRecord* b, double length) {
  // With A at (0, 0), B at (3, 4) and length 10, B moves to (6, 8). When both points coincide
  // there is no direction, and B goes along positive x. B keeps its own z.
  const double dx = VertexGetX(b) - VertexGetX(a), dy = VertexGetY(b) - VertexGetY(a);
  const double dir = (dx == 0 && dy == 0) ? 0 : std::atan2(dy, dx);
  VertexSet(b, VertexGetX(a) + length * std::cos(dir), VertexGetY(a) + length * std::sin(dir), VertexGetZ(b));
}

// A typed length for the tangent tools: positive, usable and new.
bool NewPositiveLength(double value, double old) { return value > 0 && UsableLength(value) && value != old; }
}  // namespace

// --- CLineTanArcPointDragger ---------------------------------------------------

CLineTanArcPointDragger::CLineTanArcPointDragger(const ShapeToolDescriptor& descriptor) : CShapeDragger(descriptor) {}

// Only what the tool owns is released here. a_ and b_ are vertices of temp_, guide_end_ is one of
// guide_, and centre_ was obtained from arc_.
CLineTanArcPointDragger::~CLineTanArcPointDragger() {
  GraphicDispose(&guide_);
  GraphicDispose(&arc_);
  VertexDispose(&t_);
  VertexDispose(&pick_);
}

// The angle in radians from the centre to (x, y), measured from the arc's own rotation, to match
// what ArcPointAtAngle is given. For a centre at (0, 0), a point at (0, 5) and a rotation of pi/2
// the result is 0. It is not brought back into a fixed range after the subtraction.
double CLineTanArcPointDragger::Direction(double x, double y) const {
  const double dx = x - VertexGetX(centre_), dy = y - VertexGetY(centre_);
  return ((dx == 0 && dy == 0) ? 0 : std::atan2(dy, dx)) - ArcGetRotation(arc_);
}

int32_t CLineTanArcPointDragger::reset(DrawingRecord* drawing) {
  // Must come first: erasing means drawing the same graphics once more, so temp_, guide_ and step_
  // still have to be as they were when last drawn.
  erase();
  GraphicDispose(&guide_);
  guide_end_ = nullptr;
  VertexDispose(&t_);
  GraphicDispose(&arc_);
  VertexDispose(&pick_);
  // These point into graphics that are disposed or about to be reset, so they must not survive
  // into the next line.
  a_ = b_ = centre_ = nullptr;
  const int32_t r = CShapeDragger::reset(drawing);
  if (r & (kStatusFailed | kStatusNotReady)) return r;
  // A locked field keeps its value for the next line; an unlocked one goes back to 0 and is
  // flagged for display.
  if (!locked_[0]) length_ = 0, changed_[0] = 1;
  if (!locked_[1]) angle_ = 0, changed_[1] = 1;
  self_updated_[0] = self_updated_[1] = 0;
  pick_ = VertexNewEx(0, 0, 0);
  return pick_ ? 2 : kStatusFailed;
}

// Lays the line along the tangent with t_ in the middle. For the tangent y = 5 (la_ 0, lb_ 1), t_
// at (5, 5) and length_ 10, b_ becomes (10, 5) and a_ (0, 5). It divides by the size of (la_,
// lb_), so callers first check that the pair is not zero.
void CLineTanArcPointDragger::Centre() {
  const double n = std::sqrt(la_ * la_ + lb_ * lb_);
  const double ux = lb_ / n, uy = -la_ / n, tx = VertexGetX(t_), ty = VertexGetY(t_);
  Move(b_, tx + ux * length_ / 2, ty + uy * length_ / 2);
  Move(a_, tx - ux * length_ / 2, ty - uy * length_ / 2);
}

// Finds the arc under the click and leaves its copy in arc_, the tangent point in t_ and the
// tangent line la_ x + lb_ y + lc_ = 0. On failure the result code tells nextpoint what happened:
// 1 ends the tool's step as failed, 2 is an ordinary miss.
int32_t CLineTanArcPointDragger::Pick(VertexRecord* point) {
  if (!Ensure(pick_) || !Ensure(t_)) return 0;
  VertexSetFrom(pick_, point, 0, 0, 0);
  if (!arc_) arc_ = NewArcScratch();
  if (!arc_) return MODLXSetResult(1), 0;
  if (!PickArcGraphic(drawing_, pick_, t_, arc_, 1, nullptr)) return MODLXSetResult(2), 0;
  centre_ = ArcGetCenter(arc_);
  if (!centre_) return MODLXSetResult(2), 0;
  // With the angle locked, the click only chooses the arc; the tangent point is the one at angle_,
  // and it must lie on the arc's drawn part.
  if (locked_[1]) {
    VertexRecord* at = ArcPointAtAngle(arc_, angle_);
    if (!at) return 0;
    const bool ok = ArcContainsPoint(arc_, at) && ArcTangentLineAt(arc_, at, &la_, &lb_, &lc_);
    if (ok) VertexSetFrom(t_, at, 0, 0, 0);
    // `at` is released before the check of `ok`, so that both ways out leave nothing behind.
    VertexDispose(&at);
    if (!ok) return MODLXSetResult(2), 0;
  } else if (!ArcTangentLineAt(arc_, t_, &la_, &lb_, &lc_)) {
    return MODLXSetResult(2), 0;
  }
  // Both ends start on the tangent point, a line of no length, which Stretch then opens to both
  // sides.
  a_ = GraphicVertexAdd(temp_, t_);
  b_ = a_ ? GraphicVertexAdd(temp_, t_) : nullptr;
  if (!b_) return MODLXSetResult(1), 0;
  return 1;
}

int32_t CLineTanArcPointDragger::Stretch(VertexRecord* point) {
  if (!(la_ * la_ + lb_ * lb_ > 0)) return kStatusNothingDone;
  erase();
  if (locked_[0]) {
    Centre();
  } else {
    const double px = VertexGetX(point), py = VertexGetY(point);
    // Drops the pointer squarely onto the tangent. For y = 5 (la_ 0, lb_ 1, lc_ -5) and the
    // pointer at (8, 7), k is 2 and the foot is (8, 5).
    const double k = (la_ * px + lb_ * py + lc_) / (la_ * la_ + lb_ * lb_);
    const double bx = px - k * la_, by = py - k * lb_;
    Move(b_, bx, by);
    // a_ mirrors b_ about t_: with t_ at (5, 5) and b_ at (8, 5), a_ is (2, 5) and the length is
    // 6.
    Move(a_, 2 * VertexGetX(t_) - bx, 2 * VertexGetY(t_) - by);
    length_ = std::sqrt(Distance2(a_, b_));
    changed_[0] = 1;
  }
  draw();
  if (EngineOutOfMemory()) return kStatusFailed;
  return changed_[0] ? kStatusGoesOn : kStatusNothingDone;
}

int32_t CLineTanArcPointDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !temp_) return kStatusFailed;
  if (step_ == 0) {
    last_point_[0] = VertexGetX(point), last_point_[1] = VertexGetY(point);
    if (!Pick(point)) {
      // MODLXResult(1) reads the code and clears it. Only code 1 is a failure; after a miss the
      // tool beeps and stays at step 0 for another click.
      if (MODLXResult(1) == 1) return kStatusFailed;
      MessageBeep(MB_ICONEXCLAMATION);
      return kStatusNothingDone;
    }
    step_ = 1;
    if (locked_[1]) return kStatusNothingDone;
    // Without a lock the angle field is filled from the picked point.
    angle_ = Direction(VertexGetX(t_), VertexGetY(t_));
    changed_[1] = 1;
    return 5;
  }
  if (step_ == 1) {
    if (Stretch(point) == kStatusFailed) return kStatusFailed;
    // The second click fixes the length and adds a guide from the centre to the tangent point,
    // along which step 2 is dragged.
    guide_ = PrepareToolGraphic(nullptr, drawing_, GRAPHIC_KIND_VERTEX, 0);
    VertexRecord* from = guide_ ? GraphicVertexAdd(guide_, centre_) : nullptr;
    guide_end_ = from ? GraphicVertexAdd(guide_, t_) : nullptr;
    if (!guide_end_) {
      GraphicDispose(&guide_);
      guide_end_ = nullptr;
      MODLXResult(1);
      return kStatusFailed;
    }
    SetAuxiliaryPen(guide_, drawing_);
    MODLXResult(1);
    // The guide is drawn by itself here, before step_ becomes 2. Calling draw() after the change
    // would also draw the line a second time and so remove it.
    if (viewport_) GraphicDrawEx2(guide_, nullptr, viewport_, 4, 1);
    step_ = 2;
    return kStatusNothingDone;
  }
  if (step_ != 2) return kStatusNothingDone;
  // With the angle locked, drag changes nothing and the line is committed where it stands.
  if (drag(point, 0) == kStatusFailed) return kStatusFailed;
  return CommitAndReset(kStatusCommitted);
}

// Step 1 changes the length; step 2 moves the tangent point round the arc and carries the line
// along with its length unchanged. A locked angle leaves step 2 nothing to move.
int32_t CLineTanArcPointDragger::drag(VertexRecord* point, int32_t) {
  if (!point || !b_) return kStatusNothingDone;
  if (step_ == 1) return Stretch(point);
  if (step_ != 2 || locked_[1] || !guide_end_) return kStatusNothingDone;
  VertexSetFrom(pick_, point, 0, 0, 0);
  VertexRecord* at = ArcProjectPoint(arc_, point);
  if (!at) return MODLXResult(1) == 1 ? kStatusFailed : kStatusNothingDone;
  double px = VertexGetX(point), py = VertexGetY(point);
  if (!ArcContainsPoint(arc_, at)) {
    // Beyond an end of an open arc: the nearer end, and the pointer taken there.
    VertexRecord* start = NewPoint(0, 0);
    VertexRecord* end = NewPoint(0, 0);
    if (start && end && ArcGetXStartVertex(arc_, nullptr, start) && ArcGetXEndVertex(arc_, nullptr, end))
      VertexSetFrom(at, Distance2(start, pick_) <= Distance2(end, pick_) ? start : end, 0, 0, 0);
    VertexDispose(&start);
    VertexDispose(&end);
    // Moving the pointer position to the arc's end makes the guide stop there instead of following
    // the pointer past it.
    px = VertexGetX(at), py = VertexGetY(at);
  }
  VertexSetFrom(t_, at, 0, 0, 0);
  VertexDispose(&at);
  angle_ = Direction(VertexGetX(t_), VertexGetY(t_));
  changed_[1] = 1;
  // This call removes the guide at its old end and the one after Move draws it at the new one. The
  // two must stay paired around the change, as must those around Centre below.
  if (viewport_) GraphicDrawEx2(guide_, nullptr, viewport_, 4, 1);
  const double cx = VertexGetX(centre_), cy = VertexGetY(centre_);
  // The guide reaches out to a pointer farther from the centre than the tangent point. With the
  // centre at (0, 0) and t_ at (5, 0), a pointer at (8, 0) ends it at (8, 0), one at (3, 0) at (5,
  // 0).
  const bool beyond = std::hypot(px - cx, py - cy) > std::hypot(VertexGetX(t_) - cx, VertexGetY(t_) - cy);
  Move(guide_end_, beyond ? px : VertexGetX(t_), beyond ? py : VertexGetY(t_));
  if (viewport_) GraphicDrawEx2(guide_, nullptr, viewport_, 4, 1);
  if (ArcTangentLineAt(arc_, t_, &la_, &lb_, &lc_) && la_ * la_ + lb_ * lb_ > 0) {
    last_point_[0] = VertexGetX(t_), last_point_[1] = VertexGetY(t_);
    if (viewport_) GraphicDrawEx2(temp_, nullptr, viewport_, 4, 1);
    Centre();
    if (viewport_) GraphicDrawEx2(temp_, nullptr, viewport_, 4, 1);
  }
  MODLXResult(1);
  return changed_[1] ? kStatusGoesOn : kStatusNothingDone;
}

int32_t CLineTanArcPointDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index == 0) {
    const double value = TextToLength(text);
    if (value == length_ || !UsableLength(value)) return 0;
    length_ = value;
    // Before an arc is picked there is no line to change, and the length is only stored.
    if (step_ >= 1 && t_ && b_ && la_ * la_ + lb_ * lb_ > 0) {
      erase();
      Centre();
      draw();
    }
    return EngineOutOfMemory() ? kStatusFailed : 0;
  }
  if (index != 1) return 0;
  const double value = TextToAngle(text, 0);
  if (value == angle_ || !std::isfinite(value)) return 0;
  // No arc is known yet, so the angle cannot be checked against one; Pick uses it if the field is
  // locked.
  if (step_ == 0) {
    angle_ = value;
    return kStatusNothingDone;
  }
  if (!arc_ || !b_) return 0;
  VertexRecord* at = ArcPointAtAngle(arc_, value);
  if (!at) return MODLXResult(1) == 1 ? kStatusFailed : 0;
  // The tangent goes into locals first, so an angle off the arc leaves the current line and angle_
  // as they are.
  double a = 0, b = 0, c = 0;
  if (ArcContainsPoint(arc_, at) && ArcTangentLineAt(arc_, at, &a, &b, &c) && a * a + b * b > 0) {
    // Erase before the vertices change, since it redraws them at their present places.
    erase();
    angle_ = value;
    VertexSetFrom(t_, at, 0, 0, 0);
    la_ = a, lb_ = b, lc_ = c;
    if (guide_end_) Move(guide_end_, VertexGetX(t_), VertexGetY(t_));
    Centre();
    draw();
  }
  VertexDispose(&at);
  return EngineOutOfMemory() ? kStatusFailed : 0;
}

int32_t CLineTanArcPointDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0) return LengthToText(length_, text), 1001;
  if (index == 1) return AngleToText(angle_, text, 0), 1002;
  return 0;
}

// Enter commits the line as it stands from step 1 on; before an arc is picked it does nothing.
int32_t CLineTanArcPointDragger::onenter() { return step_ >= 1 && b_ ? CommitAndReset(0) : 0; }
int32_t CLineTanArcPointDragger::OnLocalMenuCommand(int32_t, void*) { return 0; }
int32_t CLineTanArcPointDragger::varnumber() { return 2; }
int32_t CLineTanArcPointDragger::candragdepressed() { return 1; }
int32_t CLineTanArcPointDragger::wantsnextpointfiltered() { return step_ >= 1; }
int32_t CLineTanArcPointDragger::predefined(int32_t index) { return index == 0 ? 1001 : index == 1 ? 1002 : 0; }
// Only from step 2 does the pointer turn about the centre, so only then is the centre the ortho
// origin.
VertexRecord* CLineTanArcPointDragger::getORTHOOrigin() { return step_ >= 2 ? centre_ : nullptr; }
int32_t CLineTanArcPointDragger::CanFinishOnEnter() { return step_ > 0 && length_ > 0; }
// Each call toggles the graphics, which is why paint and erase both call it. Whatever decides what
// is drawn (b_, step_, guide_) must be the same for the call that shows and the call that removes.
void CLineTanArcPointDragger::draw() {
  if (!drawing_ || !viewport_) return;
  if (b_ && temp_) GraphicDrawEx2(temp_, nullptr, viewport_, 4, 1);
  if (step_ == 2 && guide_) GraphicDrawEx2(guide_, nullptr, viewport_, 4, 1);
}
void CLineTanArcPointDragger::paint() { draw(); }
void CLineTanArcPointDragger::erase() { draw(); }

// --- CTangentLineDragger -----------------------------------------------------------

CTangentLineDragger::CTangentLineDragger(const ShapeToolDescriptor& descriptor) : CShapeDragger(descriptor) {}

CTangentLineDragger::~CTangentLineDragger() { VertexDispose(&best_); }

// Called back during ArcTangentPointsFromPoint for a tangent point; `self` brings the tool back as
// an integer, as a static function has no object of its own.
int32_t CTangentLineDragger::Candidate(VertexRecord* point, intptr_t self) {
  auto* tool = reinterpret_cast<CTangentLineDragger*>(self);
  KeepNearest(point, tool->target_, tool->best_, &tool->best_d2_);
  return 1;
}

// Leaves in best_ the tangent point nearest to `target`. For a circle of radius 3 about (0, 0),
// seen from (5, 0), the points are (1.8, 2.4) and (1.8, -2.4); a target at (0, 4) keeps the first.
// best_d2_ stays -1 when there is none, so callers test that as well as the count. `target` must
// not be best_, which is overwritten as candidates arrive.
int32_t CTangentLineDragger::NearestTangent(GraphicRecord* arc, double x, double y, const VertexRecord* target) {
  best_d2_ = -1;
  if (!Ensure(best_)) return -1;
  target_ = target;
  const int32_t n = ArcTangentPointsFromPoint(x, y, arc, &Candidate, reinterpret_cast<intptr_t>(this));
  target_ = nullptr;
  return n;
}

int32_t CTangentLineDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index != 0) return 0;
  const double value = TextToLength(text);
  if (!NewPositiveLength(value, length_)) return 0;
  length_ = value;
  // Before the first click the length is only stored.
  if (!b_) return 0;
  erase();
  StretchFrom(a_, b_, length_);
  draw();
  return EngineOutOfMemory() ? kStatusFailed : 0;
}

int32_t CTangentLineDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0) return LengthToText(length_, text), 1001;
  return 0;
}

int32_t CTangentLineDragger::OnLocalMenuCommand(int32_t, void*) { return 0; }
int32_t CTangentLineDragger::varnumber() { return 1; }
int32_t CTangentLineDragger::candragdepressed() { return 1; }
int32_t CTangentLineDragger::predefined(int32_t index) { return index == 0 ? 1001 : 0; }
int32_t CTangentLineDragger::CanFinishOnEnter() { return step_ > 0 && length_ > 0; }

// --- CLineTanToArcDragger ---------------------------------------------------------

CLineTanToArcDragger::CLineTanToArcDragger(const ShapeToolDescriptor& descriptor) : CTangentLineDragger(descriptor) {}

CLineTanToArcDragger::~CLineTanToArcDragger() { VertexDispose(&click_); }

int32_t CLineTanToArcDragger::reset(DrawingRecord* drawing) {
  erase();
  a_ = b_ = nullptr;
  const int32_t r = CShapeDragger::reset(drawing);
  if (r & (kStatusFailed | kStatusNotReady)) return r;
  if (!locked_[0]) length_ = 0, changed_[0] = 1;
  self_updated_[0] = 0;
  return 2;
}

int32_t CLineTanToArcDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !temp_) return kStatusFailed;
  if (step_ == 0) {
    const double x = VertexGetX(point), y = VertexGetY(point);
    last_point_[0] = x, last_point_[1] = y;
    a_ = Append(x, y);
    b_ = a_ ? Append(x, y) : nullptr;
    if (!b_) return MODLXResult(1), kStatusFailed;
    // A locked length shows at once, along positive x: a click at (2, 3) with length 10 puts b_ at
    // (12, 3).
    if (locked_[0]) Move(b_, x + length_, y);
    else length_ = 0;
    draw();
    step_ = 1;
    return kStatusCommitted;
  }
  if (step_ != 1) return kStatusNothingDone;
  if (drag(point, 0) == kStatusFailed) return kStatusFailed;
  GraphicRecord* arc = NewArcScratch();
  VertexRecord* nearest = NewPoint(0, 0);
  bool found = false, failed = !arc || !nearest || !Ensure(click_);
  if (!failed) {
    VertexSetFrom(click_, point, 0, 0, 0);
    if (PickArcGraphic(drawing_, click_, nearest, arc, 1, nullptr)) {
      // The click picks both the arc and the side: of the tangent points seen from a_, the one
      // nearest to the click is taken.
      const int32_t n = NearestTangent(arc, VertexGetX(a_), VertexGetY(a_), click_);
      // A negative count is a failure only with result code 1; otherwise it is treated as a miss.
      failed = n < 0 && MODLXResult(0) == 1;
      // A tangent point equal to a_ would give the line no direction, so it counts as not found.
      if (best_d2_ >= 0 && !VertexEqual(best_, a_)) {
        const double dir = std::atan2(VertexGetY(best_) - VertexGetY(a_), VertexGetX(best_) - VertexGetX(a_));
        // Unlocked, the line ends on the tangent point: from (5, 0) to (1.8, 2.4) the length is 4.
        // Locked at 10 it keeps that direction and runs on to (-3, 6).
        if (!locked_[0]) length_ = std::sqrt(Distance2(best_, a_)), changed_[0] = 1;
        erase();
        Move(b_, VertexGetX(a_) + length_ * std::cos(dir), VertexGetY(a_) + length_ * std::sin(dir));
        draw();
        found = true;
      }
    }
  }
  GraphicDispose(&arc);
  VertexDispose(&nearest);
  if (failed || EngineOutOfMemory()) return kStatusFailed;
  if (!found) {
    MessageBeep(MB_ICONEXCLAMATION);
    // step_ stays 1 and a_ stays put, so the user can click another arc.
    return kStatusNothingDone;
  }
  last_point_[0] = VertexGetX(b_), last_point_[1] = VertexGetY(b_);
  return CommitAndReset(0);
}

int32_t CLineTanToArcDragger::drag(VertexRecord* point, int32_t) {
  if (step_ != 1 || !b_ || !point) return kStatusNothingDone;
  const double dx = VertexGetX(point) - VertexGetX(a_), dy = VertexGetY(point) - VertexGetY(a_);
  const double dir = (dx == 0 && dy == 0) ? 0 : std::atan2(dy, dx);
  double px = VertexGetX(point), py = VertexGetY(point);
  if (locked_[0]) {
    px = VertexGetX(a_) + length_ * std::cos(dir), py = VertexGetY(a_) + length_ * std::sin(dir);
  } else {
    length_ = std::hypot(dx, dy);
    changed_[0] = 1;
  }
  const double bx = VertexGetX(b_), by = VertexGetY(b_);
  // An end that has not moved needs no erase and redraw; the length field above is already up to
  // date.
  if (DoubleVsDouble(&px, &bx) == 0 && DoubleVsDouble(&py, &by) == 0) return kStatusGoesOn;
  erase();
  Move(b_, px, py);
  draw();
  return EngineOutOfMemory() ? kStatusFailed : kStatusGoesOn;
}

// Enter drops the unfinished line and starts over, without a commit.
int32_t CLineTanToArcDragger::onenter() { return reset(drawing_); }
int32_t CLineTanToArcDragger::wantsnextpointfiltered() { return step_ == 0; }

// --- CLineTanFromArcDragger -------------------------------------------------------

CLineTanFromArcDragger::CLineTanFromArcDragger(const ShapeToolDescriptor& descriptor)
    : CTangentLineDragger(descriptor) {}

CLineTanFromArcDragger::~CLineTanFromArcDragger() { DisposeAll(); }

// Used by the destructor, by reset and after a failed pick. Ensure and PickFirst remake only what
// is null, so the pointers have to be null afterwards; the base destructor also disposes best_
// again.
void CLineTanFromArcDragger::DisposeAll() {
  VertexDispose(&pointer_);
  VertexDispose(&nearest_);
  VertexDispose(&ref_);
  GraphicDispose(&arc_);
  VertexDispose(&best_);
}

int32_t CLineTanFromArcDragger::reset(DrawingRecord* drawing) {
  if (b_) erase();
  DisposeAll();
  a_ = b_ = nullptr;
  const int32_t r = CShapeDragger::reset(drawing);
  if (r & (kStatusFailed | kStatusNotReady)) return r;
  if (!locked_[0]) length_ = 0;
  changed_[0] = 0;
  self_updated_[0] = 0;
  return 2;
}

// The first click, shared with the two-arc tool. A miss or a failure disposes the scratch objects
// and leaves step_ at 0, so the next click starts afresh.
int32_t CLineTanFromArcDragger::PickFirst(VertexRecord* point) {
  last_point_[0] = VertexGetX(point), last_point_[1] = VertexGetY(point);
  if (!arc_) arc_ = NewArcScratch();
  const bool made = arc_ && Ensure(pointer_) && Ensure(nearest_) && Ensure(ref_);
  if (made) {
    VertexSetFrom(pointer_, point, 0, 0, 0);
    VertexSetFrom(nearest_, point, 0, 0, 0);
  }
  if (!made || !PickArcGraphic(drawing_, pointer_, nearest_, arc_, 1, nullptr)) {
    DisposeAll();
    if (!made) MODLXSetResult(1);
    if (MODLXResult(1) == 1) return kStatusFailed;
    MODLXSetResult(2);
    MODLXResult(1);
    MessageBeep(MB_ICONEXCLAMATION);
    return kStatusNothingDone;
  }
  // ref_ remembers where the arc was picked; drag uses it to choose between the tangent points.
  VertexSetFrom(ref_, nearest_, 0, 0, 0);
  a_ = GraphicVertexAdd(temp_, ref_);
  b_ = a_ ? GraphicVertexAdd(temp_, ref_) : nullptr;
  if (!b_) return MODLXResult(1), kStatusFailed;
  draw();
  step_ = 1;
  return kStatusNothingDone;
}

int32_t CLineTanFromArcDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !temp_) return kStatusFailed;
  if (step_ == 0) return PickFirst(point);
  if (step_ != 1) return kStatusNothingDone;
  last_point_[0] = VertexGetX(point), last_point_[1] = VertexGetY(point);
  if (drag(point, 0) == kStatusFailed) return kStatusFailed;
  return CommitAndReset(kStatusCommitted);
}

int32_t CLineTanFromArcDragger::drag(VertexRecord* point, int32_t) {
  if (step_ != 1 || !b_ || !arc_ || !point) return kStatusNothingDone;
  const double px = VertexGetX(point), py = VertexGetY(point);
  const int32_t n = NearestTangent(arc_, px, py, ref_);
  // There may be no tangent, as with the pointer inside a full circle. The line then stays at its
  // last position.
  if (best_d2_ < 0) {
    const int32_t code = MODLXResult(1);
    return n < 0 && code == 1 ? kStatusFailed : kStatusNothingDone;
  }
  // ref_ follows the tangent point just found, so the next move picks the nearest one to it and
  // the line stays on the same side of the arc.
  VertexSetFrom(ref_, best_, 0, 0, 0);
  VertexSetFrom(pointer_, point, 0, 0, 0);
  // With the pointer on the tangent point itself the line would have no length or direction, so it
  // is left alone.
  if (!VertexEqual(point, best_)) {
    erase();
    VertexSetFrom(a_, best_, 0, 0, 0);
    const double dx = px - VertexGetX(a_), dy = py - VertexGetY(a_);
    const double dir = (dx == 0 && dy == 0) ? 0 : std::atan2(dy, dx);
    if (!locked_[0]) length_ = std::hypot(dx, dy), changed_[0] = 1;
    // The start moves with the tangent point while the end lies towards the pointer: at the
    // pointer when unlocked, at the locked length otherwise.
    Move(b_, VertexGetX(a_) + length_ * std::cos(dir), VertexGetY(a_) + length_ * std::sin(dir));
    draw();
    if (EngineOutOfMemory()) return kStatusFailed;
  }
  return changed_[0] ? kStatusGoesOn : kStatusNothingDone;
}

int32_t CLineTanFromArcDragger::onenter() { return step_ == 0 || !b_ ? 2 : CommitAndReset(0); }
int32_t CLineTanFromArcDragger::wantsnextpointfiltered() { return step_ >= 1; }
VertexRecord* CLineTanFromArcDragger::getORTHOOrigin() { return step_ >= 1 && arc_ ? ArcGetCenter(arc_) : nullptr; }
void CLineTanFromArcDragger::paint() { draw(); }

// --- CLineLine2ArcsDragger --------------------------------------------------------

CLineLine2ArcsDragger::CLineLine2ArcsDragger(const ShapeToolDescriptor& descriptor)
    : CLineTanFromArcDragger(descriptor) {}

CLineLine2ArcsDragger::~CLineLine2ArcsDragger() { GraphicDispose(&second_); }

// Only second_ is this class's own; the base reset releases the first arc and the vertices.
int32_t CLineLine2ArcsDragger::reset(DrawingRecord* drawing) {
  GraphicDispose(&second_);
  return CLineTanFromArcDragger::reset(drawing);
}

// Goes back and forth between the arcs: the tangent from p1 gives a new p2, the tangent from that
// a new p1, until neither moves. For circles of radius 1 about (0, 0) and (10, 0), starting at (0,
// 1) and (10, 1), round 1 returns both points unchanged, so rounds_ is 1 and the length 10.
int32_t CLineLine2ArcsDragger::CommonTangent(double p1x, double p1y, double p2x, double p2y) {
  rounds_ = 0;
  for (int32_t round = 1; round <= kCommonTangentRounds; ++round) {
    // The previous point is the target, so each round stays on the same side; two circles can have
    // up to four common tangents.
    VertexSet(ref_, p2x, p2y, 0);
    // No tangent from the current point ends the search before a_ or b_ has been moved.
    if (NearestTangent(second_, p1x, p1y, ref_) <= 0 || best_d2_ < 0) return 0;
    const double q2x = VertexGetX(best_), q2y = VertexGetY(best_);
    VertexSet(ref_, p1x, p1y, 0);
    if (NearestTangent(arc_, q2x, q2y, ref_) <= 0 || best_d2_ < 0) return 0;
    const double q1x = VertexGetX(best_), q1y = VertexGetY(best_);
    // Compared before the old points are overwritten in the next line.
    const bool done = Converged(q1x, p1x) && Converged(q1y, p1y) && Converged(q2x, p2x) && Converged(q2y, p2y);
    p1x = q1x, p1y = q1y, p2x = q2x, p2y = q2y;
    if (done) {
      rounds_ = round;
      erase();
      Move(a_, q1x, q1y);
      Move(b_, q2x, q2y);
      length_ = std::hypot(q2x - q1x, q2y - q1y);
      changed_[0] = 1;
      draw();
      return MODLXResult(0) == 0;
    }
  }
  // The rounds ran out without converging; the line is still where drag left it.
  return 0;
}

int32_t CLineLine2ArcsDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !temp_) return kStatusFailed;
  if (step_ == 0) return PickFirst(point);
  if (step_ != 1) return kStatusNothingDone;
  // Besides moving the line, drag brings ref_ to the first arc's current tangent point, from which
  // CommonTangent starts below.
  if (drag(point, 0) == kStatusFailed) return kStatusFailed;
  last_point_[0] = VertexGetX(point), last_point_[1] = VertexGetY(point);
  second_ = NewArcScratch();
  VertexRecord* click = NewPoint(VertexGetX(point), VertexGetY(point));
  VertexRecord* nearest = NewPoint(0, 0);
  int32_t found = 0;
  if (!second_ || !click || !nearest || !Ensure(ref_)) {
    MODLXSetResult(1);
  } else if (!PickArcGraphic(drawing_, click, nearest, second_, 1, nullptr)) {
    MODLXSetResult(2);
  } else {
    found = CommonTangent(VertexGetX(ref_), VertexGetY(ref_), VertexGetX(click), VertexGetY(click));
    // Code 1 is kept so that the last line can tell a failure from two arcs without a usable
    // common tangent.
    if (!found && MODLXResult(0) != 1) MODLXSetResult(2);
  }
  VertexDispose(&click);
  VertexDispose(&nearest);
  if (found) return CommitAndReset(0);
  // second_ must be null again before the next click makes a new one. The first arc and step_ are
  // kept, so only the second arc has to be clicked again.
  GraphicDispose(&second_);
  return MODLXResult(1) == 1 ? kStatusFailed : kStatusNothingDone;
}

// Enter also accepts the line while it touches only the first arc.
int32_t CLineLine2ArcsDragger::onenter() { return step_ >= 1 && b_ ? CommitAndReset(0) : 0; }
int32_t CLineLine2ArcsDragger::candragdepressed() { return 1; }
void CLineLine2ArcsDragger::paint() { CGraphicDragger::paint(); }
int32_t CLineLine2ArcsDragger::wantsnextpointfiltered() { return 0; }
int32_t CLineLine2ArcsDragger::ApplyFieldText(int32_t, const char*) { return 0; }
int32_t CLineLine2ArcsDragger::GetFieldText(int32_t, CString*) { return 0; }

}  // namespace qv::tools
