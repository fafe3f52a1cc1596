// The rectangle and rotated rectangle tools: corners by pointer or typed
// sizes, the quadrant of the rectangle and the side of the rotated one.
#include "rectangle_tools.h"

#include <cmath>

namespace qv::tools {

namespace {
// Turns clicks, pointer moves and typed values into a closed outline held in temp_, with corners_
// pointing at its vertices. The upright tool adds its five vertices at the first click and commits
// at the second; the rotated one lays out a base in step 1, appends the far side once the base is
// fixed, and commits in step 2. After the first click nextpoint runs drag before anything else, so
// a click settles the same geometry as a move. A drawn outline is changed in the order erase, move
// vertices, draw, because erasing needs the old positions.
constexpr int32_t kStatusRectangleReset = 6;

// The sign pair of the last rectangle outline: module state, shared by all
// rectangle tools of the library.
int g_sign_x = 0, g_sign_y = 0;

// dsign with 0 taken as 1.
int SideOf(double v) { return dsign(&v) < 0 ? -1 : 1; }
// -1 when negative, else 1.
int SignOf(double v) { return v < 0 ? -1 : 1; }

// Reads a typed size: the length, or false when it is no usable one
// ("Indeterminate" or not finite).
bool UsableLength(double v) { return std::isfinite(v) && v < kIndeterminate; }
}  // namespace

// --- CLineRectangleDragger --------------------------------------------------

CLineRectangleDragger::CLineRectangleDragger(const ShapeToolDescriptor& descriptor) : CLineDragger(descriptor.line) {}

// The sign pair outlives the object, so it is cleared here to keep a later rectangle tool from
// starting with this one's quadrant.
CLineRectangleDragger::~CLineRectangleDragger() { g_sign_x = g_sign_y = 0; }

// Erases while corners_ still point at the drawn outline, then drops the pointers before the base
// class resets; from then on draw does nothing until a new first click. Locked sizes keep their
// values, unlocked ones go to 0 and are marked changed. If the base reset fails or is not ready,
// the sizes stay untouched.
int32_t CLineRectangleDragger::reset(DrawingRecord* drawing) {
  erase();
  for (VertexRecord*& c : corners_) c = nullptr;
  g_sign_x = g_sign_y = 0;
  const int32_t r = CLineDragger::reset(drawing);
  if (r & (kStatusFailed | kStatusNotReady)) return r;
  if (!locked_[0]) width_ = 0, changed_[0] = 1;
  if (!locked_[1]) height_ = 0, changed_[1] = 1;
  self_updated_[0] = self_updated_[1] = 0;
  return kStatusRectangleReset;
}

// step_ becomes 1 as the last act of the first click, so a failure before that leaves the tool in
// step 0.
int32_t CLineRectangleDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !temp_) return kStatusFailed;
  if (step_ == 0) {
    VertexRecord* work = VertexNewEx(VertexGetX(point), VertexGetY(point), 0);
    if (!work) return MODLXResult(1), kStatusFailed;
    last_point_[0] = VertexGetX(point), last_point_[1] = VertexGetY(point);
    // The five vertices start on the clicked point, an outline of no size that drag later opens by
    // moving three of them.
    for (int i = 0; i < 5; ++i) {
      VertexRecord* v = GraphicVertexAdd(temp_, work);
      if (!v) {
        VertexDispose(&work);
        MODLXResult(1);
        return kStatusFailed;
      }
      // The fifth vertex needs no pointer: it lies on corner 0, and Outline moves corners 1 to 3
      // alone, so the two stay together.
      if (i < 4) corners_[i] = v;
    }
    VertexDispose(&work);
    GraphicSetClosed(temp_, 1);
    draw();
    if (EngineOutOfMemory()) return kStatusFailed;
    step_ = 1;
    return kStatusCommitted;
  }
  if (step_ != 1) return kStatusNothingDone;
  last_point_[0] = VertexGetX(point), last_point_[1] = VertexGetY(point);
  // Nothing but a failure stops the commit. When drag finds nothing to change, the outline is
  // committed as it stands.
  if (drag(point, 0) == kStatusFailed) return kStatusFailed;
  if (!CommitGraphic(0)) {
    MODLXResult(1);
    return kStatusFailed;
  }
  const int32_t r = reset(nullptr);
  return r == kStatusFailed ? r : r | kStatusCommitted;
}

// Corner 0 stays put and the vertices keep their z. With corner 0 at (10, 20), width 30, height 5
// and signs 1 and -1, corner 1 goes to (40, 20), corner 2 to (40, 15) and corner 3 to (10, 15).
void CLineRectangleDragger::Outline(int sx, int sy) {
  const double x = VertexGetX(corners_[0]), y = VertexGetY(corners_[0]);
  VertexSet(corners_[1], x + sx * width_, y, VertexGetZ(corners_[1]));
  VertexSet(corners_[2], x + sx * width_, y + sy * height_, VertexGetZ(corners_[2]));
  VertexSet(corners_[3], x, y + sy * height_, VertexGetZ(corners_[3]));
}

// Unlocked sizes follow the pointer; locked ones keep their length, and the pointer then chooses
// just the quadrant they open into.
int32_t CLineRectangleDragger::drag(VertexRecord* point, int32_t) {
  if (step_ < 1 || !corners_[2] || !point) return kStatusNothingDone;
  const double dx = VertexGetX(point) - VertexGetX(corners_[0]), dy = VertexGetY(point) - VertexGetY(corners_[0]);
  int sdx = dsign(&dx), sdy = dsign(&dy);
  if (!locked_[0]) width_ = std::fabs(dx), changed_[0] = 1;
  if (!locked_[1]) height_ = std::fabs(dy), changed_[1] = 1;
  const double ox = VertexGetX(corners_[2]) - VertexGetX(corners_[0]);
  const double oy = VertexGetY(corners_[2]) - VertexGetY(corners_[0]);
  // Compares the pointer's quadrant with that of the drawn corner 2, so a rectangle with both
  // sizes locked can still flip. With width 30 drawn to the right and the pointer now left of
  // corner 0, the signs are -1 and 1 and the outline is redrawn to the left.
  const bool quadrant = sdx != dsign(&ox) || sdy != dsign(&oy);
  // Done after the comparison, which needs the raw signs. A pointer level with corner 0 would
  // otherwise multiply a locked size by 0 and flatten the outline.
  if (sdx == 0) sdx = 1;
  if (sdy == 0) sdy = 1;
  if (!changed_[0] && !changed_[1] && !quadrant) return kStatusNothingDone;
  erase();
  Outline(sdx, sdy);
  // Kept for ApplyFieldText, which has no pointer position to take a quadrant from. SignOf gives 1
  // for a size of 0, so neither sign is 0 after a drag.
  g_sign_x = SignOf(VertexGetX(corners_[2]) - VertexGetX(corners_[0]));
  g_sign_y = SignOf(VertexGetY(corners_[2]) - VertexGetY(corners_[0]));
  draw();
  return EngineOutOfMemory() ? kStatusFailed : kStatusGoesOn;
}

// A size typed before the first click is just stored. Success, an unknown index and an unusable or
// unchanged value give 0 alike; a status other than 0 means the redraw ran out of memory.
int32_t CLineRectangleDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index != 0 && index != 1) return 0;
  const double value = TextToLength(text);
  double& field = index == 0 ? width_ : height_;
  if (value == field || !UsableLength(value)) return 0;
  field = value;
  if (!corners_[2]) return 0;
  erase();
  Outline(g_sign_x, g_sign_y);
  draw();
  return EngineOutOfMemory() ? kStatusFailed : 0;
}

int32_t CLineRectangleDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0) return LengthToText(width_, text), 1012;
  if (index == 1) return LengthToText(height_, text), 1013;
  return 0;
}

// Enter acts as a click on the drawn corner 2, so drag measures the same sizes again and the
// commit path is shared with the pointer. The temporary vertex belongs to this method and is
// disposed whatever nextpoint returns.
int32_t CLineRectangleDragger::onenter() {
  if (step_ != 1 || !corners_[2]) return kStatusNothingDone;
  VertexRecord* at = VertexNewEx(VertexGetX(corners_[2]), VertexGetY(corners_[2]), 0);
  if (!at) return MODLXResult(1), kStatusFailed;
  const int32_t r = nextpoint(at, 0);
  VertexDispose(&at);
  return r;
}

int32_t CLineRectangleDragger::predefined(int32_t index) { return index == 0 ? 1012 : index == 1 ? 1013 : 0; }

void CLineRectangleDragger::draw() {
  if (drawing_ && temp_ && corners_[2] && viewport_) GraphicDrawEx2(temp_, nullptr, viewport_, 4, 1);
}
void CLineRectangleDragger::paint() {
  if (previous_) previous_->paint();
  draw();
}
// Erasing is the same drawing call made a second time, so it has to run before a vertex moves;
// otherwise it would hit the new outline and leave the old one on screen.
void CLineRectangleDragger::erase() { draw(); }

// --- CLineRotatedRectangleDragger ----------------------------------------------

CLineRotatedRectangleDragger::CLineRotatedRectangleDragger(const ShapeToolDescriptor& descriptor)
    : CShapeDragger(descriptor) {}

// The pointers are dropped between erase and the base reset, for the same reason as in the upright
// tool. A locked angle survives along with locked sizes.
int32_t CLineRotatedRectangleDragger::reset(DrawingRecord* drawing) {
  erase();
  for (VertexRecord*& c : corners_) c = nullptr;
  const int32_t r = CShapeDragger::reset(drawing);
  if (r & (kStatusFailed | kStatusNotReady)) return r;
  if (!locked_[0]) width_ = 0, changed_[0] = 1;
  if (!locked_[1]) angle_ = 0, changed_[1] = 1;
  if (!locked_[2]) height_ = 0, changed_[2] = 1;
  self_updated_[0] = self_updated_[1] = self_updated_[2] = 0;
  return kStatusRectangleReset;
}

// Projects the vector from corner 0 onto n = (-sin, cos), the base direction turned a quarter turn
// to the left. With angle 0 and corner 0 at (10, 20), the point (15, 17) gives -3.
double CLineRotatedRectangleDragger::SignedHeight(double x, double y) const {
  return (x - VertexGetX(corners_[0])) * -std::sin(angle_) + (y - VertexGetY(corners_[0])) * std::cos(angle_);
}

// Needs corners_[2], which exists from CloseOutline on. An outline of no height counts as lying on
// side 1.
int CLineRotatedRectangleDragger::Side() const {
  return SideOf(SignedHeight(VertexGetX(corners_[2]), VertexGetY(corners_[2])));
}

// During step 1 there is no far side and just the base end moves. With corner 0 at the origin, a
// quarter-turn angle, width 4 and h 2, corner 1 goes to (0, 4), corner 2 to (-2, 4) and corner 3
// to (-2, 0).
void CLineRotatedRectangleDragger::Outline(double h, bool far_side) {
  const double c = std::cos(angle_), s = std::sin(angle_);
  const double x = VertexGetX(corners_[0]), y = VertexGetY(corners_[0]);
  Move(corners_[1], x + width_ * c, y + width_ * s);
  if (!far_side || !corners_[2]) return;
  Move(corners_[2], x + width_ * c - h * s, y + width_ * s + h * c);
  Move(corners_[3], x - h * s, y + h * c);
}

// The order of the appends is the order of the outline: corner 2 follows corner 1, then corner 3,
// then the closing vertex on corner 0. Meant to run once per outline, after the base has reached
// its final place.
bool CLineRotatedRectangleDragger::CloseOutline(double h) {
  const double c = std::cos(angle_), s = std::sin(angle_);
  const double x0 = VertexGetX(corners_[0]), y0 = VertexGetY(corners_[0]);
  const double x1 = VertexGetX(corners_[1]), y1 = VertexGetY(corners_[1]);
  corners_[2] = Append(x1 - h * s, y1 + h * c);
  corners_[3] = corners_[2] ? Append(x0 - h * s, y0 + h * c) : nullptr;
  if (!corners_[3] || !Append(x0, y0)) {
    MODLXResult(1);
    return false;
  }
  GraphicSetClosed(temp_, 1);
  return true;
}

int32_t CLineRotatedRectangleDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !temp_) return kStatusFailed;
  if (step_ == 0) {
    const double x = VertexGetX(point), y = VertexGetY(point);
    last_point_[0] = x, last_point_[1] = y;
    corners_[0] = Append(x, y);
    // A locked width shows the base at full length straight away; otherwise it starts as a point
    // and grows with the pointer.
    const double w = locked_[0] ? width_ : 0;
    corners_[1] = corners_[0] ? Append(x + w * std::cos(angle_), y + w * std::sin(angle_)) : nullptr;
    if (!corners_[1]) {
      MODLXResult(1);
      return kStatusFailed;
    }
    draw();
    if (EngineOutOfMemory()) return kStatusFailed;
    step_ = 1;
    return kStatusCommitted;
  }
  if (step_ == 1) {
    if (drag(point, 0) == kStatusFailed) return kStatusFailed;
    erase();
    // Takes the base end, not the pointer, since a locked width or angle can hold the two apart.
    last_point_[0] = VertexGetX(corners_[1]), last_point_[1] = VertexGetY(corners_[1]);
    // A locked height appears at once on the side of n, and drag may flip it later. An unlocked
    // one starts at 0.
    if (!CloseOutline(locked_[2] ? height_ : 0)) return kStatusFailed;
    draw();
    if (EngineOutOfMemory()) return kStatusFailed;
    step_ = 2;
    return kStatusCommitted;
  }
  if (step_ == 2) {
    if (drag(point, 0) == kStatusFailed) return kStatusFailed;
    last_point_[0] = VertexGetX(point), last_point_[1] = VertexGetY(point);
    return CommitAndReset(0);
  }
  return kStatusNothingDone;
}

// In step 1 the pointer shapes the base, in step 2 the height, measured from a base that no longer
// moves.
int32_t CLineRotatedRectangleDragger::drag(VertexRecord* point, int32_t) {
  if (!point || !corners_[1]) return kStatusNothingDone;
  const double px = VertexGetX(point), py = VertexGetY(point);
  const double x0 = VertexGetX(corners_[0]), y0 = VertexGetY(corners_[0]);
  if (step_ == 1) {
    const double dx = px - x0, dy = py - y0;
    if (!locked_[0]) {
      if (!locked_[1]) {
        width_ = std::hypot(dx, dy);
      } else {
        // With the angle locked, the width is the pointer's projection on the base direction. At
        // angle 0 an offset of (3, 4) gives width 3, while (-3, 4) gives -3, which is raised to 0
        // so the base does not turn backwards.
        width_ = dx * std::cos(angle_) + dy * std::sin(angle_);
        if (width_ < 0) width_ = 0;
      }
      changed_[0] = 1;
    }
    if (!locked_[1]) {
      angle_ = (dx == 0 && dy == 0) ? 0 : std::atan2(dy, dx);
      changed_[1] = 1;
    }
    const double x1 = x0 + width_ * std::cos(angle_), y1 = y0 + width_ * std::sin(angle_);
    if (x1 == VertexGetX(corners_[1]) && y1 == VertexGetY(corners_[1])) {
      // The base end has not moved, so the marks set above are taken back.
      changed_[0] = changed_[1] = 0;
      return kStatusNothingDone;
    }
    erase();
    Move(corners_[1], x1, y1);
    draw();
    return EngineOutOfMemory() ? kStatusFailed : kStatusGoesOn;
  }
  if (step_ != 2 || !corners_[3]) return kStatusNothingDone;
  // height_ carries no sign, so the side drawn so far is read back from corner 2.
  const double old_h = SignedHeight(VertexGetX(corners_[2]), VertexGetY(corners_[2]));
  const double new_h = SignedHeight(px, py);
  double h = new_h;
  bool change;
  if (!locked_[2]) {
    height_ = std::fabs(new_h);
    change = DoubleVsDouble(&old_h, &new_h) != 0;
  } else {
    // A locked height follows the pointer's side alone: with height_ 5 and the pointer at -0.3, h
    // is -5. A redraw is due when that side differs from the drawn one.
    h = height_ * SideOf(new_h);
    change = SideOf(new_h) != SideOf(old_h);
  }
  if (!change) return kStatusNothingDone;
  erase();
  Outline(h, true);
  draw();
  changed_[2] = 1;
  return EngineOutOfMemory() ? kStatusFailed : kStatusGoesOn;
}

// Sizes must be greater than 0, while an angle may be zero or negative. A successful change also
// returns kStatusNothingDone.
int32_t CLineRotatedRectangleDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index < 0 || index > 2) return kStatusNothingDone;
  const double value = index == 1 ? TextToAngle(text, 0) : TextToLength(text);
  if (!std::isfinite(value) || (index != 1 && (value <= 0 || !UsableLength(value)))) return kStatusNothingDone;
  double& field = index == 0 ? width_ : index == 1 ? angle_ : height_;
  if (DoubleVsDouble(&value, &field) == 0) return kStatusNothingDone;
  // The side the outline lies on before the change; a typed angle puts it on the side of n.
  const int side = step_ == 2 && corners_[2] ? Side() : 1;
  // The side had to be read before this, because Side measures with angle_ and a new angle would
  // give the wrong answer for the old outline.
  field = value;
  // A height typed before step 2 is stored without a redraw, since there is no far side to move
  // yet.
  if (step_ == 0 || !corners_[1] || (index == 2 && step_ != 2)) return kStatusNothingDone;
  erase();
  Outline(index == 1 ? height_ : height_ * side, step_ == 2);
  draw();
  return EngineOutOfMemory() ? kStatusFailed : kStatusNothingDone;
}

int32_t CLineRotatedRectangleDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0) return LengthToText(width_, text), 1012;
  if (index == 1) return AngleToText(angle_, text, 0), 1002;
  if (index == 2) return LengthToText(height_, text), 1013;
  return 0;
}

int32_t CLineRotatedRectangleDragger::onenter() {
  if (step_ == 2 && corners_[2]) {
    VertexRecord* at = NewPoint(VertexGetX(corners_[2]), VertexGetY(corners_[2]));
    if (!at) return kStatusFailed;
    const int32_t r = nextpoint(at, 0);
    VertexDispose(&at);
    return r;
  }
  // In step 1 Enter skips the height stage: the outline is closed at height_ as it stands, on the
  // side of n, and committed.
  if (step_ != 1 || !corners_[1]) return kStatusNothingDone;
  erase();
  if (!CloseOutline(height_)) return kStatusFailed;
  return CommitAndReset(0);
}

int32_t CLineRotatedRectangleDragger::varnumber() { return 3; }
int32_t CLineRotatedRectangleDragger::supportsTemporaryORTHO() { return step_ == 1; }
int32_t CLineRotatedRectangleDragger::CanFinishOnEnter() { return step_ == 2; }
// Directions are measured from the first corner, which exists once step 1 is reached.
VertexRecord* CLineRotatedRectangleDragger::getORTHOOrigin() { return step_ >= 1 ? corners_[0] : nullptr; }
int32_t CLineRotatedRectangleDragger::predefined(int32_t index) {
  return index == 0 ? 1012 : index == 1 ? 1002 : index == 2 ? 1013 : 0;
}


}  // namespace qv::tools
