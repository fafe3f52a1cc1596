// The arc split member of the Split tool: the radial marker from the
// centre, the proportion fields, the split of an arc at one point and of a
// circle or ellipse at two.
#include <cmath>
#include <utility>

#include "frame.h"
#include "modify_pick.h"
#include "replace_graphic.h"
#include "selection.h"
#include "split.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {

// Splits a picked arc into two pieces, at one point for a partial arc and at two for a full circle
// or ellipse. The pick stores the arc's geometry and builds a marker line from the centre; drags,
// typed proportions and clicks then move its far end, from which the cut angle is derived. Cut
// angles are measured in the drawing, with the rotation included, and the rotation is taken off
// again before the pieces are set. The pieces go in after the old arc, which stays in the tree as
// not normal for undo.
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr int32_t kTitleArcSplit = 300;
constexpr int32_t kTitleCircleSplit = 301;

double Polar(double t, double major, double minor) {
  const double y = minor * std::sin(t), x = major * std::cos(t);
  return x == 0 && y == 0 ? 0.0 : std::atan2(y, x);
}
// fmod keeps the sign of its argument, so negative results are lifted by a turn: -90 degrees
// becomes 270, and 450 becomes 90.
double Positive(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

}  // namespace

CArcSplitDragger::~CArcSplitDragger() { Forget(); }

void CArcSplitDragger::HideMarkers() {
  if (first_glyph_.shown()) first_glyph_.Hide(1);
  if (second_glyph_.shown()) second_glyph_.Hide(1);
}

void CArcSplitDragger::Forget() {
  if (marker_) GraphicDispose(&marker_);
  arc_ = nullptr;
  // The centre was obtained from the arc, so both pointers are dropped together; only the marker
  // is the tool's own to dispose of.
  centre_ = nullptr;
}

int32_t CArcSplitDragger::reset(DrawingRecord* drawing) {
  // The erase needs step_, the marker and the arc, so it has to run before Forget and the base
  // reset.
  erase();
  Forget();
  return CDragger::reset(drawing);
}

void CArcSplitDragger::draw() {
  if (step_ >= 1 && viewport_) {
    if (arc_) GraphicDrawEx2(arc_, nullptr, viewport_, 2, 0);
    if (marker_) GraphicDrawEx2(marker_, nullptr, viewport_, 4, 0);
  }
}

void CArcSplitDragger::paint() {
  CDragger::paint();
  draw();
}

void CArcSplitDragger::erase() {
  if (step_ >= 1 && viewport_) {
    if (marker_) GraphicDrawEx2(marker_, nullptr, viewport_, 4, 0);
    if (arc_) GraphicDrawEx2(arc_, nullptr, viewport_, 1, 0);
  }
}

int32_t CArcSplitDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0) return DoubleToText(field_[0], text), 1015;
  if (index == 1) return DoubleToText(field_[1], text), 1016;
  return 0;
}

bool CArcSplitDragger::ArcPointAt(double angle, double* x, double* y) const {
  if (!centre_ || !(major_ > 0) || !(minor_ > 0) || !std::isfinite(angle)) return false;
  const double phi = angle - rotation_;
  const double c = std::cos(phi), s = std::sin(phi);
  // The polar form of an ellipse, with the angle taken from its major axis: radii 2 and 1 give r =
  // 2 at 0 degrees and r = 1 at 90.
  const double r = major_ * minor_ / std::hypot(minor_ * c, major_ * s);
  *x = VertexGetX(centre_) + r * std::cos(angle);
  *y = VertexGetY(centre_) + r * std::sin(angle);
  return true;
}

void CArcSplitDragger::Sweep(double* s, double* e) const {
  *s = Positive(Polar(start_, major_, minor_) + rotation_);
  *e = Positive(Polar(end_, major_, minor_) + rotation_);
  // Keeps the end beyond the start, so that plain comparisons work across zero: 270 to 90 degrees
  // becomes 270 to 450. Equal ends count as a full turn.
  if (!(*e > *s)) *e += kTwoPi;
}

void CArcSplitDragger::MoveCut(double x, double y) {
  VertexRecord* b = marker_ ? GraphicVertexAt(marker_, 1) : nullptr;
  if (!b) return;
  // The first XOR call removes the marker at its old place, the second draws it at the new one.
  // The marker must therefore be on the screen already when this is called.
  if (viewport_) GraphicDrawEx2(marker_, nullptr, viewport_, 4, 0);
  VertexSet(b, x, y, 0);
  if (viewport_) GraphicDrawEx2(marker_, nullptr, viewport_, 4, 0);
  cut_ = std::atan2(y - VertexGetY(centre_), x - VertexGetX(centre_));
}

int32_t CArcSplitDragger::drag(VertexRecord* point, int32_t) {
  if (step_ < 1 || !point || !centre_) return 1;
  double x = 0, y = 0;
  // With the first proportion locked the pointer is ignored, and the marker goes back to the
  // stored cut angle.
  if (locked_[0]) {
    if (ArcPointAt(cut_, &x, &y)) MoveCut(x, y);
    return 1;
  }
  const double cx = VertexGetX(centre_), cy = VertexGetY(centre_);
  double mx = VertexGetX(point), my = VertexGetY(point);
  const double angle = std::atan2(my - cy, mx - cx);
  // A pointer inside the curve is moved out onto it along the same ray; one outside stays, so the
  // marker always reaches at least to the arc.
  if (ArcPointAt(angle, &x, &y) && std::hypot(mx - cx, my - cy) < std::hypot(x - cx, y - cy)) mx = x, my = y;
  double s = 0, e = 0;
  Sweep(&s, &e);
  double a = Positive(angle);
  // Brings the angle into the turn that begins at the start, so anything beyond e is off the arc.
  // For a sweep of 270 to 450, a pointer at 30 degrees counts as 390 and is on it.
  if (a < s) a += kTwoPi;
  if (!complete_ && a > e) {
    // Off the sweep: the nearer end.
    double sx = 0, sy = 0, ex = 0, ey = 0;
    ArcPointAt(s, &sx, &sy);
    ArcPointAt(e, &ex, &ey);
    if (std::hypot(mx - sx, my - sy) <= std::hypot(mx - ex, my - ey)) {
      mx = sx, my = sy;
    } else {
      mx = ex, my = ey;
    }
  }
  MoveCut(mx, my);
  double c = Positive(cut_);
  if (c < s) c += kTwoPi;
  // The two ends are handled first because the ratio below would divide by zero at the far one. In
  // between, the first proportion is fixed at 1: a cut at 30 degrees of a 0 to 90 sweep gives 1
  // and 30/60 = 0.5.
  if (DoubleVsDouble(&c, &s) == 0) {
    field_[0] = 1, field_[1] = 0;
  } else if (DoubleVsDouble(&c, &e) == 0) {
    field_[0] = 0, field_[1] = 1;
  } else {
    field_[0] = 1, field_[1] = (c - s) / (e - c);
  }
  changed_[0] = changed_[1] = 1;
  return 4;
}

int32_t CArcSplitDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index != 0 && index != 1) return 0;
  double value = TextToDouble(text, field_[index]);
  // A negative, huge or not-finite proportion counts as 0, as in the line split.
  if (!(value > 0) || !std::isfinite(value) || value > 1e300) value = 0;
  if (value == field_[index]) return 0;
  field_[index] = value;
  if (step_ < 1) return 4;
  double s = 0, e = 0;
  Sweep(&s, &e);
  // A first proportion of 0 would divide by zero below; it puts the cut at the end of the sweep
  // and makes the second proportion 1.
  if (field_[0] == 0) {
    cut_ = e;
    field_[1] = 1;
    changed_[1] = 1;
  } else {
    const double q = field_[1] / field_[0];
    // The cut lies at the second proportion's share of the sum: 2 and 1 over a sweep of 0 to 90
    // give q = 0.5 and 90 * 0.5 / 1.5 = 30 degrees, in line with the ratio drag shows.
    cut_ = s + (e - s) * q / (q + 1);
  }
  double x = 0, y = 0;
  if (!ArcPointAt(cut_, &x, &y)) return 1;
  MoveCut(x, y);
  return 4;
}

int32_t CArcSplitDragger::onenter() {
  if (step_ == 1 && !complete_ && marker_) {
    // A separate vertex is needed because nextpoint can end in a reset, which disposes of the
    // marker while the point is still in use. Full circles are left out by the test above, as they
    // take two cuts.
    VertexRecord* at = VertexNewFromEx(GraphicVertexAt(marker_, 1));
    if (!at) return 0xC000;
    nextpoint(at, 0);
    VertexDispose(&at);
  }
  return 1;
}

int32_t CArcSplitDragger::Split(double a_from, double a_to, double b_from, double b_to, int32_t title) {
  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  // Both copies are made before the drawing is touched, so running out of memory here leaves it
  // unchanged.
  GraphicRecord* pieces[2] = {GraphicCopyEx(arc_, nullptr, 0, 5), GraphicCopyEx(arc_, nullptr, 0, 5)};
  if (!pieces[0] || !pieces[1]) {
    for (GraphicRecord*& p : pieces)
      if (p) GraphicDispose(&p);
    return 0xC000;
  }
  const double cx = VertexGetX(centre_), cy = VertexGetY(centre_);
  // A copy of a full circle may be marked closed, but the pieces are open arcs.
  GraphicSetClosed(pieces[0], 0);
  GraphicSetClosed(pieces[1], 0);
  ArcSetXYRRSERot(pieces[0], cx, cy, 0, major_, minor_, a_from, a_to, rotation_);
  ArcSetXYRRSERot(pieces[1], cx, cy, 0, major_, minor_, b_from, b_to, rotation_);
  erase();
  StartTitledRecord(drawing_, title);
  {
    UndoRecordScope record(drawing_);
    GraphicRecord* after = arc_;
    for (GraphicRecord* p : pieces) {
      GraphicInsert(root, after, p);
      GraphicSetTreeIDs(p, drawing_);
      // Each piece follows the one before it, giving the order old arc, first piece, second piece.
      after = p;
    }
    if (viewport_) GraphicDrawEx2(arc_, nullptr, viewport_, 3, 0);
    DeleteGraphicLinks(arc_, drawing_, drawing_);
    GraphicSetNormal(arc_, 0);
    for (GraphicRecord* p : pieces) {
      UndoEngineAddGraphic(drawing_, p);
      if (viewport_) GraphicDrawEx2(p, nullptr, viewport_, 1, 0);
    }
    UndoEngineAddGraphic(drawing_, arc_);
  }
  // Without this, the erase inside reset would draw the replaced arc normally again.
  arc_ = nullptr;
  if (EngineOutOfMemory()) return 0xC000;
  return reset(nullptr);
}

int32_t CArcSplitDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!drawing_ || !point) return 1;
  if (step_ == 0) {
    Forget();
    VertexRecord* near = VertexNewEx(0, 0, 0);
    GraphicRecord* arc = nullptr;
    if (!near || !PickArcAt(drawing_, point, near, &arc, 1)) {
      VertexDispose(&near);
      return 1;
    }
    VertexDispose(&near);
    arc_ = arc;
    centre_ = ArcGetCenter(arc_);
    start_ = ArcGetStart(arc_);
    end_ = ArcGetEnd(arc_);
    rotation_ = ArcGetRotation(arc_);
    major_ = ArcGetMajor(arc_);
    minor_ = ArcGetMinor(arc_);
    complete_ = ArcIsComplete(arc_);
    // A flipped arc runs counter-clockwise from its end.
    if (ArcIsFlipped(arc_)) std::swap(start_, end_);
    marker_ = PrepareToolGraphic(nullptr, drawing_, GRAPHIC_KIND_VERTEX, 0);
    if (!marker_ || !centre_) return 0xC000;
    SetAuxiliaryPen(marker_, drawing_);
    GraphicVertexAdd(marker_, centre_);
    // The second vertex is the end that MoveCut moves; the first stays at the centre.
    GraphicVertexAdd(marker_, point);
    step_ = 1;
    // Drawing comes before the MoveCut below, whose first XOR call expects a visible marker.
    draw();
    double x = 0, y = 0;
    if (locked_[0] && ArcPointAt(cut_, &x, &y)) MoveCut(x, y);
    return 1;
  }
  // Running the click through drag gives it the same limits as the pointer and sets cut_ for the
  // steps below.
  drag(point, 0);
  if (step_ == 1 && complete_) {
    first_cut_ = cut_;
    double x = 0, y = 0;
    if (ArcPointAt(first_cut_, &x, &y)) {
      first_glyph_.SetPosition(x, y);
      if (viewport_) first_glyph_.UpdateInViewport(viewport_);
    }
    step_ = 2;
    return 1;
  }
  if (step_ == 2) {
    double second = cut_, first = first_cut_;
    double x = 0, y = 0;
    // A second cut equal to the first would leave an empty piece; the tool stays at step 2 and
    // waits for another click.
    if (!ArcPointAt(second, &x, &y) || DoubleVsDouble(&second, &first) == 0) return 1;
    second_glyph_.SetPosition(x, y);
    if (viewport_) second_glyph_.UpdateInViewport(viewport_);
    // The pieces share their ends crosswise: cuts at 30 and 120 degrees give one arc from 30 to
    // 120 and one from 120 round to 30.
    return Split(first - rotation_, second - rotation_, second - rotation_, first - rotation_, kTitleCircleSplit);
  }
  // A partial arc: the cut strictly inside the sweep.
  double cut = Positive(cut_) - Positive(rotation_);
  // The difference of two angles within one turn can be negative, so it is wrapped once more: 10 -
  // 40 becomes 330 degrees.
  cut = Positive(cut);
  double s = Positive(Polar(start_, major_, minor_)), e = Positive(Polar(end_, major_, minor_));
  if (!(e > s)) e += kTwoPi;
  if (cut < s) cut += kTwoPi;
  // A click off the sweep was moved to an end by drag, so it is refused here too, and the arc
  // stays picked for another try.
  if (!(DoubleVsDouble(&cut, &s) > 0 && DoubleVsDouble(&cut, &e) < 0)) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 1;
  }
  double x = 0, y = 0;
  if (ArcPointAt(cut + rotation_, &x, &y)) {
    first_glyph_.SetPosition(x, y);
    if (viewport_) first_glyph_.UpdateInViewport(viewport_);
  }
  // Two arcs: from start to cut and from cut to end.
  return Split(s, cut, cut, e, kTitleArcSplit);
}

}  // namespace qv::tools
