// The perpendicular and parallel line tools: the pick of the segment, the
// line following the pointer or the typed values, the local-menu options.
#include "relative_lines.h"

#include <cmath>

#include "pick.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {
// Builds a line in temp_ against a straight segment picked in the drawing. Both tools pick on the
// first click and reduce the segment to an origin and a unit direction (cos_, sin_); later pointer
// positions are split into a distance along that direction and a signed one across it. The
// perpendicular uses the first to slide its foot and the second for its length, over two more
// clicks; the parallel uses the second for its distance and the first for its length, over one
// more. Redraws run erase, move vertices, draw, and clicks after the pick go through drag before
// they take effect.
constexpr int32_t kStatusPicked = 0x45;
constexpr int32_t kStatusOptionOn = 0x80;
constexpr int32_t kStatusAsked = 0x40;

// NaN and the infinities fail the first test, kIndeterminate and anything above it the second.
// Negative values pass.
bool UsableLength(double v) { return std::isfinite(v) && v < kIndeterminate; }

// The scratch objects of a line pick, disposed with the scope.
struct LinePick {
  GraphicRecord* scratch = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* click = nullptr;
  VertexRecord* nearest = VertexNewEx(0, 0, 0);
  // The pick works on its own vertex at the clicked place, so the caller's point is not handed on.
  explicit LinePick(VertexRecord* point)
      : click(VertexNewEx(VertexGetX(point), VertexGetY(point), VertexGetZ(point))) {}
  ~LinePick() {
    GraphicDispose(&scratch);
    VertexDispose(&click);
    VertexDispose(&nearest);
  }
  // A copy would dispose the same three objects a second time.
  LinePick(const LinePick&) = delete;
  LinePick& operator=(const LinePick&) = delete;
  // The three allocations can fail separately, so this has to be checked before Run.
  bool made() const { return scratch && click && nearest; }
  // 1 picked, 0 nothing there.
  int32_t Run(DrawingRecord* drawing) { return PickLineGraphic(drawing, click, nearest, scratch, 1, nullptr); }
  // Meaningful after a successful Run, when scratch holds the picked line.
  bool unlimited() { return (prGraphicGetFlags(scratch) & GRAPHIC_UNLIMITED) != 0; }
};

void DeleteVertex(VertexRecord*& v) {
  VertexDispose(&v);
  v = nullptr;
}
}  // namespace

// --- CLinePerpendicularDragger ----------------------------------------------

CLinePerpendicularDragger::CLinePerpendicularDragger(const ShapeToolDescriptor& descriptor)
    : CShapeDragger(descriptor) {}

// The limit option is left as the user set it, while the mark of an unlimited line goes with the
// pick. Until a line is picked the direction is a quarter turn, hence cosine 0 and sine 1.
int32_t CLinePerpendicularDragger::reset(DrawingRecord* drawing) {
  erase();
  foot_ = end_ = nullptr;
  const int32_t r = CShapeDragger::reset(drawing);
  if (r & (kStatusFailed | kStatusNotReady)) return r;
  unlimited_ = 0;
  if (!locked_[0]) length_ = 0, changed_[0] = 1;
  picked_angle_ = 1.5707963267948966;
  cos_ = 0, sin_ = 1;
  self_updated_[0] = 0;
  return 82;
}

// Holds the foot on the segment while the limit is on. fmin and fmax sort the two ends whatever
// the sign of the length: for a segment of 10, t = 12 becomes 10 and t = -3 becomes 0.
double CLinePerpendicularDragger::Clamped(double t) const {
  if (!limit_) return t;
  const double lo = std::fmin(segment_length_, 0), hi = std::fmax(segment_length_, 0);
  return t < lo ? lo : t > hi ? hi : t;
}

// Just the sign of s counts; the distance comes from length_, and s = 0 falls on the positive
// side. For a segment along the x axis from the origin, t 4 and length_ 3 put the foot at (4, 0)
// and the end at (4, 3), or at (4, -3) when s is negative.
void CLinePerpendicularDragger::Place(double t, double s) {
  const double fx = ox_ + t * cos_, fy = oy_ + t * sin_;
  Move(foot_, fx, fy);
  const bool negative = dsign(&s) == -1;
  const double nx = negative ? sin_ : -sin_, ny = negative ? -cos_ : cos_;
  Move(end_, fx + length_ * nx, fy + length_ * ny);
}

int32_t CLinePerpendicularDragger::Pick(VertexRecord* point) {
  LinePick pick(point);
  if (!pick.made()) return MODLXSetResult(1), -1;
  if (!pick.Run(drawing_)) return 0;
  VertexRecord* v1 = GraphicVertexAt(pick.scratch, 0);
  VertexRecord* v2 = GraphicVertexAt(pick.scratch, 1);
  if (!v1 || !v2) return 0;
  ox_ = VertexGetX(v1), oy_ = VertexGetY(v1);
  const double dx = VertexGetX(v2) - ox_, dy = VertexGetY(v2) - oy_;
  picked_angle_ = (dx == 0 && dy == 0) ? 0 : std::atan2(dy, dx);
  cos_ = std::cos(picked_angle_), sin_ = std::sin(picked_angle_);
  segment_length_ = dx * cos_ + dy * sin_;
  const double cx = VertexGetX(pick.click), cy = VertexGetY(pick.click);
  const double t = Clamped(AlongOf(cx, cy)), s = AcrossOf(cx, cy);
  unlimited_ = pick.unlimited();
  // A line without ends has nothing to limit the foot to, so with the limit on it counts as no
  // pick. Nothing has been appended yet at this point.
  if (limit_ && unlimited_) return 0;
  foot_ = Append(ox_ + t * cos_, oy_ + t * sin_);
  // The end gets a placeholder position, which Place replaces before nextpoint draws the line.
  end_ = foot_ ? Append(0, 0) : nullptr;
  if (!end_ || EngineOutOfMemory()) {
    // Both pointers return to null, so BandShown reports no line and a later click can start over.
    if (foot_) DeleteVertex(foot_);
    if (end_) DeleteVertex(end_);
    return -1;
  }
  if (!locked_[0]) length_ = std::fabs(s), changed_[0] = 1;
  foot_t_ = t;
  Place(t, s);
  return 1;
}

// A pick that finds nothing beeps and stays in step 0, so the user can click again. Step 1 then
// fixes the foot and step 2 the length.
int32_t CLinePerpendicularDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !temp_) return kStatusFailed;
  if (step_ == 0) {
    last_point_[0] = VertexGetX(point), last_point_[1] = VertexGetY(point);
    const int32_t picked = Pick(point);
    if (picked < 0) return kStatusFailed;
    if (picked == 0) {
      // Pick may have set this just before refusing the line, and getfirstLMIDS would then keep
      // the limit option disabled with no line picked.
      unlimited_ = 0;
      MessageBeep(MB_ICONEXCLAMATION);
      return kStatusNothingDone;
    }
    draw();
    step_ = 1;
    return kStatusPicked;
  }
  if (step_ > 2) return kStatusNothingDone;
  if (drag(point, 0) == kStatusFailed) return kStatusFailed;
  // The line's end is stored rather than the pointer, from which a locked length or a fixed foot
  // can hold it apart.
  last_point_[0] = VertexGetX(end_), last_point_[1] = VertexGetY(end_);
  if (step_ == 1) {
    step_ = 2;
    return kStatusPicked;
  }
  return CommitAndReset(kStatusCommitted);
}

// The old side is read from the drawn end before anything moves, so that a crossing of the segment
// can be noticed even when length and foot stay the same.
int32_t CLinePerpendicularDragger::drag(VertexRecord* point, int32_t) {
  if ((step_ != 1 && step_ != 2) || !end_ || !point) return kStatusNothingDone;
  const double old_s = AcrossOf(VertexGetX(end_), VertexGetY(end_));
  const int32_t old_side = dsign(&old_s);
  const double px = VertexGetX(point), py = VertexGetY(point);
  double t = AlongOf(px, py);
  const double s = AcrossOf(px, py);
  // The foot follows the pointer during step 1 and is remembered in foot_t_; step 2 uses the
  // remembered value, so setting the length cannot shift the foot.
  if (step_ == 1) foot_t_ = t = Clamped(t);
  else t = foot_t_;
  if (!locked_[0]) length_ = std::fabs(s), changed_[0] = 1;
  const double fx = ox_ + t * cos_, fy = oy_ + t * sin_;
  const double old_x = VertexGetX(foot_), old_y = VertexGetY(foot_);
  const bool moved = DoubleVsDouble(&fx, &old_x) != 0 || DoubleVsDouble(&fy, &old_y) != 0;
  if (moved || changed_[0] || dsign(&s) != old_side) {
    erase();
    Place(t, s);
    draw();
    if (EngineOutOfMemory()) return kStatusFailed;
  }
  return changed_[0] ? kStatusGoesOn : kStatusNothingDone;
}

int32_t CLinePerpendicularDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index != 0) return 0;
  const double value = TextToLength(text);
  if (value == length_ || !UsableLength(value)) return 0;
  length_ = value;
  if (!end_) return 0;
  erase();
  // length_ is already new but end_ still stands at the old place, and that place supplies the
  // foot and the side. It works because the end lies straight across from the foot, so both have
  // the same distance along the segment.
  Place(AlongOf(VertexGetX(end_), VertexGetY(end_)), AcrossOf(VertexGetX(end_), VertexGetY(end_)));
  draw();
  return EngineOutOfMemory() ? kStatusFailed : 0;
}

int32_t CLinePerpendicularDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0) return LengthToText(length_, text), 1001;
  return 0;
}

// The switch moves nothing by itself; the clamp takes effect at the next pick or at the next drag
// in step 1.
int32_t CLinePerpendicularDragger::OnLocalMenuCommand(int32_t first, void*) {
  if (first != 0) return 0;
  limit_ = !limit_;
  return limit_ ? kStatusOptionOn : 0;
}

int32_t CLinePerpendicularDragger::onenter() {
  // Before a line is picked there is nothing to commit.
  if (!end_) return kStatusNothingDone;
  // Commits the line as drawn, even in step 1, where this skips the separate length click.
  return CommitAndReset(0);
}

int32_t CLinePerpendicularDragger::getfirstLMIDS() {
  if (!descriptor_.menu_item) return 0;
  // An unlimited line disables the item and hides the check mark; otherwise the mark shows the
  // option's state.
  return descriptor_.menu_item | (unlimited_ ? kItemDisabledFlag : limit_ ? kItemCheckedFlag : 0);
}
int32_t CLinePerpendicularDragger::getnextLMIDS() { return 0; }

int32_t CLinePerpendicularDragger::varnumber() { return 1; }
int32_t CLinePerpendicularDragger::candragdepressed() { return 1; }
int32_t CLinePerpendicularDragger::wantsnextpointfiltered() { return step_ >= 1; }
int32_t CLinePerpendicularDragger::predefined(int32_t index) { return index == 0 ? 1001 : 0; }
int32_t CLinePerpendicularDragger::CanFinishOnEnter() { return step_ > 0 && length_ > 0; }

// --- CLineParallelDragger ----------------------------------------------------

CLineParallelDragger::CLineParallelDragger(const ShapeToolDescriptor& descriptor) : CShapeDragger(descriptor) {}

// anchor_ is made by this tool and is not part of temp_, so it has to be disposed here. The line's
// own ends were added to temp_.
CLineParallelDragger::~CLineParallelDragger() { VertexDispose(&anchor_); }

// keep_ is not touched, so the Keep Length option carries over to the next line.
int32_t CLineParallelDragger::reset(DrawingRecord* drawing) {
  erase();
  a_ = b_ = nullptr;
  VertexDispose(&anchor_);
  const int32_t r = CShapeDragger::reset(drawing);
  if (r & (kStatusFailed | kStatusNotReady)) return r;
  if (!locked_[1]) length_ = 0, changed_[1] = 1;
  if (!locked_[0]) distance_ = 0, changed_[0] = 1;
  angle_ = 0;
  self_updated_[0] = self_updated_[1] = 0;
  return 2;
}

// Keeps angle_ in step with the direction pair, including when drag reverses it.
void CLineParallelDragger::SetDirection(double c, double s) {
  cos_ = c, sin_ = s;
  angle_ = (c == 0 && s == 0) ? 0 : std::atan2(s, c);
}

// The direction runs from a_ to b_, so the moving end lies forward when it is b_ and backward when
// it is a_. With direction (1, 0), length 5 and the fixed end at (2, 1), the moving end goes to
// (7, 1) or to (-3, 1). The fixed end must already be in place.
void CLineParallelDragger::PlaceMoving() {
  const double fx = VertexGetX(Fixed()), fy = VertexGetY(Fixed());
  const double sign = near_second_ ? 1 : -1;
  Move(Moving(), fx + sign * length_ * cos_, fy + sign * length_ * sin_);
}

// A locked distance takes just its side from s. With direction (1, 0) and s = -3, a locked
// distance of 2 gives the offset (0, -2), an unlocked one (0, -3).
void CLineParallelDragger::Offset(double s, double* x, double* y) const {
  if (locked_[0]) {
    const double sgn = dsign(&s), d = std::fabs(distance_);
    *x = -sgn * sin_ * d, *y = sgn * cos_ * d;
  } else {
    *x = -sin_ * s, *y = cos_ * s;
  }
}

// Returns 1 when a line was set up, 0 when there is nothing to build on and -1 on failure.
// Unlimited lines are refused because the tool needs two ends, one to hold and one to move.
int32_t CLineParallelDragger::Pick(VertexRecord* point) {
  LinePick pick(point);
  if (!pick.made()) return MODLXSetResult(1), -1;
  if (!pick.Run(drawing_) || pick.unlimited()) return 0;
  VertexRecord* v1 = GraphicVertexAt(pick.scratch, 0);
  VertexRecord* v2 = GraphicVertexAt(pick.scratch, 1);
  if (!v1 || !v2) return 0;
  a_ = GraphicVertexAdd(temp_, v1);
  b_ = a_ ? GraphicVertexAdd(temp_, v2) : nullptr;
  // Shared way out once vertices exist: it takes back what was built and passes the result
  // through.
  const auto fail = [this](int32_t result) {
    if (a_) DeleteVertex(a_);
    if (b_) DeleteVertex(b_);
    VertexDispose(&anchor_);
    return result;
  };
  if (!b_) return MODLXSetResult(1), fail(-1);
  prVertexSetSomeFlags(a_, 0x80, 0x80);
  prVertexSetSomeFlags(b_, 0x80, 0x80);
  const double x1 = VertexGetX(v1), y1 = VertexGetY(v1);
  const double dx = VertexGetX(v2) - x1, dy = VertexGetY(v2) - y1, dz = VertexGetZ(v2) - VertexGetZ(v1);
  picked_angle_ = (dx == 0 && dy == 0) ? 0 : std::atan2(dy, dx);
  cos_ = std::cos(picked_angle_), sin_ = std::sin(picked_angle_);
  // This length includes the difference in z, unlike the plane length used when Keep Length is
  // off. Offsets of 3 in x and 4 in z give 5 here.
  picked_length_ = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double s = (VertexGetY(pick.click) - y1) * cos_ - (VertexGetX(pick.click) - x1) * sin_;
  double offx = 0, offy = 0;
  Offset(s, &offx, &offy);
  const double nx = VertexGetX(pick.nearest), ny = VertexGetY(pick.nearest);
  // Has to happen before the moves below, while a_ and b_ still stand on the ends of the picked
  // segment.
  const double da = std::hypot(nx - VertexGetX(a_), ny - VertexGetY(a_));
  const double db = std::hypot(nx - VertexGetX(b_), ny - VertexGetY(b_));
  // The end nearer to the picked place becomes the moving one, the other is held. On a segment
  // from (0, 0) to (10, 0) picked at (7, 0), the distances are 7 and 3, so b_ moves.
  near_second_ = da * da > db * db;
  anchor_ = VertexNewEx(0, 0, 0);
  if (!anchor_) return MODLXSetResult(1), fail(-1);
  // The anchor is the picked segment's held end without the offset, and drag measures from it.
  VertexSetFrom(anchor_, near_second_ ? v1 : v2, 0, 0, 0);
  if (near_second_) {
    Move(a_, x1 + offx, y1 + offy);
    Move(b_, nx + offx, ny + offy);
  } else {
    Move(a_, nx + offx, ny + offy);
    Move(b_, VertexGetX(v2) + offx, VertexGetY(v2) + offy);
  }
  const double lx = VertexGetX(b_) - VertexGetX(a_), ly = VertexGetY(b_) - VertexGetY(a_);
  // A pick right on the held end leaves a line without a direction, so it is treated as no pick.
  if (std::fabs(lx) <= 1e-7 && std::fabs(ly) <= 1e-7) return fail(0);
  angle_ = (lx == 0 && ly == 0) ? 0 : std::atan2(ly, lx);
  cos_ = std::cos(angle_), sin_ = std::sin(angle_);
  if (!locked_[0]) distance_ = std::fabs(s), changed_[0] = 1;
  if (!locked_[1]) {
    // Keep Length stretches the line to the full picked length; without it the moving end stays
    // level with the picked place.
    if (keep_) {
      length_ = picked_length_;
      PlaceMoving();
    } else {
      length_ = std::hypot(lx, ly);
    }
    changed_[1] = 1;
  } else {
    PlaceMoving();
  }
  return 1;
}

int32_t CLineParallelDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !temp_) return kStatusFailed;
  if (step_ == 0) {
    last_point_[0] = VertexGetX(point), last_point_[1] = VertexGetY(point);
    const int32_t picked = Pick(point);
    if (picked < 0) return kStatusFailed;
    if (picked == 0) {
      MessageBeep(MB_ICONEXCLAMATION);
      return kStatusNothingDone;
    }
    draw();
    step_ = 1;
    return 5;
  }
  if (step_ != 1) return kStatusNothingDone;
  if (drag(point, 0) == kStatusFailed) return kStatusFailed;
  // As in the other tool, the line's end is stored and not the pointer, which may be elsewhere
  // when the length is kept or locked.
  last_point_[0] = VertexGetX(Moving()), last_point_[1] = VertexGetY(Moving());
  return CommitAndReset(kStatusCommitted);
}

// Distances are taken from the anchor, which stays still during the drag, so small moves do not
// add up errors.
int32_t CLineParallelDragger::drag(VertexRecord* point, int32_t) {
  if (step_ != 1 || !a_ || !anchor_ || !point) return kStatusNothingDone;
  const double dx = VertexGetX(point) - VertexGetX(anchor_), dy = VertexGetY(point) - VertexGetY(anchor_);
  const double along = cos_ * dx + sin_ * dy, s = cos_ * dy - sin_ * dx;
  if (!locked_[1] && !keep_) length_ = std::fabs(along), changed_[1] = 1;
  if (!locked_[0]) distance_ = std::fabs(s), changed_[0] = 1;
  double offx = 0, offy = 0;
  // The offset is worked out before the direction may be reversed below. With the direction turned
  // first, the same s would put the line on the opposite side.
  Offset(s, &offx, &offy);
  // Past the fixed end the line turns round, its moving end under the pointer.
  if (!keep_ && ((along > 0 && !near_second_) || (along < 0 && near_second_))) SetDirection(-cos_, -sin_);
  if (std::fabs(offx) <= 1e-7 && std::fabs(offy) <= 1e-7 && !changed_[1]) {
    changed_[0] = changed_[1] = 0;
    return kStatusNothingDone;
  }
  erase();
  // The fixed end goes first because PlaceMoving starts from its position.
  Move(Fixed(), VertexGetX(anchor_) + offx, VertexGetY(anchor_) + offy);
  PlaceMoving();
  draw();
  return EngineOutOfMemory() ? kStatusFailed : kStatusGoesOn;
}

int32_t CLineParallelDragger::ApplyFieldText(int32_t index, const char* text) {
  const double value = index == 0 || index == 1 ? TextToLength(text) : 0;
  if ((index != 0 && index != 1) || !UsableLength(value)) return 0;
  if (index == 0) {
    if (std::fabs(value) == distance_) return 0;
    // The sign of a typed distance is dropped, and the line is put to the left of its direction.
    distance_ = std::fabs(value);
    if (!a_ || !anchor_) return 0;
    erase();
    Move(Fixed(), VertexGetX(anchor_) - distance_ * sin_, VertexGetY(anchor_) + distance_ * cos_);
    PlaceMoving();
    draw();
    return EngineOutOfMemory() ? kStatusFailed : 0;
  }
  if (value == length_) return 0;
  int32_t status = 0;
  // A typed length contradicts Keep Length, so the user is asked. Any answer but Yes leaves
  // length_ and the line alone and marks the field changed; Yes switches the option off before the
  // new length is stored. A locked length skips the question.
  if (!locked_[1] && keep_) {
    const int32_t answer = ShowToolMessage(kKeepLengthQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 0);
    if (answer != IDYES) {
      changed_[1] = 1;
      self_updated_[1] = 0;
      return kStatusGoesOn;
    }
    keep_ = 0;
    status = kStatusAsked;
  }
  length_ = value;
  if (a_) {
    erase();
    PlaceMoving();
    draw();
    if (EngineOutOfMemory()) return kStatusFailed;
  }
  return status;
}

// The length's lock also disables the menu item in getfirstLMIDS; the distance's lock has no such
// effect, hence 0 for it.
int32_t CLineParallelDragger::OnFieldLocked(int32_t index) { return index == 1 ? kStatusAsked : 0; }
int32_t CLineParallelDragger::OnFieldUnlocked(int32_t index) { return index == 1 ? kStatusAsked : 0; }

int32_t CLineParallelDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0) return LengthToText(distance_, text), 1044;
  if (index == 1) return LengthToText(length_, text), 1001;
  return 0;
}

int32_t CLineParallelDragger::OnLocalMenuCommand(int32_t first, void*) {
  if (first != 0) return 0;
  keep_ = !keep_;
  if (!keep_) return 0;
  int32_t status = kStatusOptionOn;
  // Switching the option on in mid-line restores the picked length and also the picked direction,
  // which drag may have reversed meanwhile. Switching it off changes nothing until the next drag.
  if (step_ == 1 && a_) {
    erase();
    length_ = picked_length_;
    changed_[1] = 1;
    SetDirection(std::cos(picked_angle_), std::sin(picked_angle_));
    PlaceMoving();
    draw();
    status |= kStatusGoesOn;
  }
  return status;
}

// Enter acts as a click on the moving end, so drag finds the line where it already is and the
// commit path is shared.
int32_t CLineParallelDragger::onenter() {
  if (!a_) return 0;
  VertexRecord* at = NewPoint(VertexGetX(Moving()), VertexGetY(Moving()));
  if (!at) return kStatusFailed;
  const int32_t r = nextpoint(at, 0);
  VertexDispose(&at);
  return r;
}

int32_t CLineParallelDragger::getfirstLMIDS() {
  if (!descriptor_.menu_item) return 0;
  // The check mark and the disabled state can show together here, as the option keeps its value
  // while the length is locked.
  return descriptor_.menu_item | (keep_ ? kItemCheckedFlag : 0) | (locked_[1] ? kItemDisabledFlag : 0);
}
int32_t CLineParallelDragger::getnextLMIDS() { return 0; }

int32_t CLineParallelDragger::varnumber() { return 2; }
int32_t CLineParallelDragger::candragdepressed() { return 1; }
int32_t CLineParallelDragger::wantsnextpointfiltered() { return step_ >= 1; }
int32_t CLineParallelDragger::predefined(int32_t index) { return index == 0 ? 1044 : index == 1 ? 1001 : 0; }
// A line of no length cannot be finished with Enter.
int32_t CLineParallelDragger::CanFinishOnEnter() { return step_ > 0 && length_ > 0; }

}  // namespace qv::tools
