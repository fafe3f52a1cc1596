// The regular polygon tool: centre, corner, the outline rebuilt from the
// side count, radius and angle, and the side count kept per drawing.
#include "polygon_tool.h"

#include <cmath>

#include "utilities.h"

namespace qv::tools {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr int32_t kStatusPolygonReset = 0x46;
constexpr int32_t kStatusPolygonPoint = 0x1041;

void WritePolygonSides(DrawingRecord* drawing, int32_t sides) {
  TableRecord* vars = drawing ? DrawingGetTable(drawing, kDrawingVariables) : nullptr;
  if (vars) TableSetIntVar(vars, kVarPolySides, sides);
  MODLXResult(1);
}
}  // namespace

int32_t ReadPolygonSides(DrawingRecord* drawing) {
  TableRecord* vars = drawing ? DrawingGetTable(drawing, kDrawingVariables) : nullptr;
  int32_t value = 0;
  // The engine's default of 0 means none set, like a missing variable.
  if (!vars || !TableGetIntVar(vars, kVarPolySides, &value) || value == 0) value = 6;
  MODLXResult(1);
  if (value < 3) return 3;
  return value > kMaxPolygonSides ? kMaxPolygonSides : value;
}

CLinePolygonDragger::CLinePolygonDragger(const ShapeToolDescriptor& descriptor) : CShapeDragger(descriptor) {}

// centre_ is the tool's own vertex, outside temp_, so it is freed here; first_corner_ belongs to
// the temporary graphic.
CLinePolygonDragger::~CLinePolygonDragger() { VertexDispose(&centre_); }

int32_t CLinePolygonDragger::reset(DrawingRecord* drawing) {
  VertexDispose(&centre_);
  first_corner_ = nullptr;
  // The base reset may switch drawing_, and the old one is needed below to take its side count.
  DrawingRecord* before = drawing_;
  const int32_t r = CShapeDragger::reset(drawing);
  if (r & (kStatusFailed | kStatusNotReady)) return r;
  // On a change of drawing the count goes to the drawing being left, and clearing sides_loaded_
  // makes the next block read the new drawing's own.
  if (before && before != drawing_) {
    WritePolygonSides(before, sides_);
    sides_loaded_ = 0;
  }
  // Within one drawing the tool's count, perhaps typed since, is written back rather than read.
  if (sides_loaded_) {
    WritePolygonSides(drawing_, sides_);
  } else if (drawing_) {
    sides_ = ReadPolygonSides(drawing_);
    sides_loaded_ = 1;
  }
  changed_[0] = 1;
  // Locked angle and radius carry over to the next polygon; the side count carries over without a
  // lock.
  if (!locked_[1]) angle_ = 0, changed_[1] = 1;
  if (!locked_[2]) radius_ = 0, changed_[2] = 1;
  self_updated_[0] = self_updated_[1] = self_updated_[2] = 0;
  return kStatusPolygonReset;
}

int32_t CLinePolygonDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !temp_) return kStatusFailed;
  if (step_ == 0) {
    const double x = VertexGetX(point), y = VertexGetY(point);
    last_point_[0] = x, last_point_[1] = y;
    VertexDispose(&centre_);
    centre_ = NewPoint(x, y);
    if (!centre_) return kStatusFailed;
    // The outline has one vertex more than it has sides, the last repeating the first: 6 sides
    // give 7 vertices. They start on the centre until drag spreads them.
    for (int32_t i = 0; i <= sides_; ++i) {
      VertexRecord* v = GraphicVertexAdd(temp_, centre_);
      if (!v) {
        // Back to an empty outline: the next click starts afresh.
        for (VertexRecord* w = GraphicVertexAt(temp_, 0); w; w = GraphicVertexAt(temp_, 0)) VertexDispose(&w);
        VertexDispose(&centre_);
        first_corner_ = nullptr;
        MODLXResult(1);
        return kStatusFailed;
      }
      if (i == 0) first_corner_ = v;
    }
    GraphicSetClosed(temp_, 1);
    draw();
    if (EngineOutOfMemory()) return kStatusFailed;
    step_ = 1;
    return kStatusPolygonPoint;
  }
  if (step_ == 1) {
    // The last drag settles the corner. A result with the not-ready bit goes back without a
    // commit, and the tool stays at this step.
    const int32_t d = drag(point, 0);
    if (d & kStatusNotReady) return d;
    last_point_[0] = VertexGetX(point), last_point_[1] = VertexGetY(point);
    return CommitAndReset(0);
  }
  return 0x41;
}

int32_t CLinePolygonDragger::drag(VertexRecord* point, int32_t) {
  if (step_ != 1 || !centre_ || !point) return kStatusNothingDone;
  const double x = VertexGetX(point) - VertexGetX(centre_), y = VertexGetY(point) - VertexGetY(centre_);
  int32_t status = kStatusNothingDone;
  if (locked_[2]) {
    if (radius_ < 0) radius_ = 0, changed_[2] = 1, status = 5;
  } else {
    radius_ = std::sqrt(x * x + y * y);
    changed_[2] = 1;
    status = 5;
  }
  // So small a radius would fold the corners onto the centre, so the outline keeps its last shape.
  if (std::fabs(radius_) <= 1e-7) return kStatusNothingDone;
  if (!locked_[1]) {
    angle_ = (x == 0 && y == 0) ? 0 : std::atan2(y, x);
    changed_[1] = 1;
    status |= 4;
  }
  return Rebuild() ? status : kStatusFailed;
}

bool CLinePolygonDragger::Rebuild() {
  if (!temp_ || !centre_) return false;
  // Made before the erase, so that a failure here leaves the band on the screen as it was.
  VertexRecord* scratch = NewPoint(0, 0);
  if (!scratch) return false;
  erase();
  // A smaller side count shortens the outline from the front.
  for (int32_t n = GraphicVertexCount(temp_, 0, 0xFFFF); n > sides_ + 1; --n) {
    // Going from 8 sides to 5 drops 3 of 9 vertices. This comes before the walk below starts, so
    // the walk cannot hold a vertex that is about to be freed.
    VertexRecord* v = GraphicVertexAt(temp_, 0);
    if (!v) break;
    VertexDispose(&v);
  }
  const double cx = VertexGetX(centre_), cy = VertexGetY(centre_);
  double first_x = 0, first_y = 0;
  uintptr_t it = 0;
  VertexRecord* v = GraphicVertexFirst(temp_, &it, 0, 0xFFFF);
  bool ok = true;
  for (int32_t i = 0; i <= sides_ && ok; ++i) {
    // The closing vertex takes the saved first corner instead of a computed one, so rounding in
    // the sine and cosine cannot leave a gap.
    double px = first_x, py = first_y;
    if (i < sides_) {
      // With 4 sides, angle 0, radius 2 and centre (1, 1) the corners are (3, 1), (1, 3), (-1, 1)
      // and (1, -1).
      const double theta = angle_ + 2 * kPi * i / sides_;
      px = cx + radius_ * std::cos(theta), py = cy + radius_ * std::sin(theta);
      if (i == 0) first_x = px, first_y = py;
    }
    // Existing vertices are moved first and missing ones added behind them, so a larger count
    // lengthens the same outline.
    if (v) {
      Move(v, px, py);
      // The old first corner may have been dropped above, so the pointer is set anew.
      if (i == 0) first_corner_ = v;
      v = GraphicVertexNext(temp_, &it, 0, 0xFFFF);
    } else {
      VertexSet(scratch, px, py, 0);
      VertexRecord* added = GraphicVertexAdd(temp_, scratch);
      if (!added) ok = false;
      else if (i == 0) first_corner_ = added;
    }
  }
  VertexDispose(&scratch);
  draw();
  if (EngineOutOfMemory()) return false;
  return ok;
}

int32_t CLinePolygonDragger::varnumber() { return 3; }
int32_t CLinePolygonDragger::candragdepressed() { return step_ == 1; }
int32_t CLinePolygonDragger::supportsTemporaryORTHO() { return step_ == 1; }
int32_t CLinePolygonDragger::OnLocalMenuCommand(int32_t, void*) { return 0; }
int32_t CLinePolygonDragger::CanFinishOnEnter() { return step_ >= 1; }
VertexRecord* CLinePolygonDragger::getORTHOOrigin() { return step_ >= 1 ? centre_ : nullptr; }
int32_t CLinePolygonDragger::predefined(int32_t index) {
  return index == 0 ? 1037 : index == 1 ? 1002 : index == 2 ? 1035 : 0;
}

int32_t CLinePolygonDragger::ApplyFieldText(int32_t index, const char* text) {
  bool changed = false;
  if (index == 0) {
    const int32_t value = TextToInt(text, sides_);
    // Below 3 the text is refused and the old count stays; above the limit the count is cut to the
    // limit.
    if (value < 3) return 0;
    changed = value != sides_;
    sides_ = value > kMaxPolygonSides ? kMaxPolygonSides : value;
  } else if (index == 1) {
    const double value = TextToAngle(text, 0);
    if (std::isfinite(value) && DoubleVsDouble(&value, &angle_) != 0) angle_ = value, changed = true;
  } else if (index == 2) {
    const double value = TextToLength(text);
    // "Indeterminate" is no radius: refused like an unchanged value.
    if (std::isfinite(value) && value < kIndeterminate && DoubleVsDouble(&value, &radius_) != 0)
      radius_ = value, changed = true;
  }
  // Before the first click there is no outline, so the value is only stored.
  if (changed && step_ > 0) return Rebuild() ? 0 : kStatusFailed;
  return 0;
}

int32_t CLinePolygonDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0) return IntToText(sides_, text), 1037;
  if (index == 1) return AngleToText(angle_, text, 0), 1002;
  if (index == 2) return LengthToText(radius_, text), 1035;
  return 0;
}

int32_t CLinePolygonDragger::onenter() {
  if (step_ == 0 || !first_corner_) return kStatusNothingDone;
  // The first corner itself moves while the outline is rebuilt: a copy.
  VertexRecord* at = NewPoint(VertexGetX(first_corner_), VertexGetY(first_corner_));
  if (!at) return kStatusFailed;
  // nextpoint runs drag on the copy, so an unlocked radius or angle is measured again from the
  // corner shown.
  const int32_t r = nextpoint(at, 0);
  VertexDispose(&at);
  return r;
}

}  // namespace qv::tools
