// CAngleDragger: the three points and the two picked lines, the legs and
// the angular dimension preview, the angle and its result texts, and the
// local menu.
#include "angle.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "frame.h"
#include "mfc/afxmsg.h"
#include "modlx/records.h"
#include "result_text.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {

// Measures an angle from three clicked points or from two picked lines. step_ drives it: 0 to 3
// count the points, 4 to 6 count the picked lines, and 3 and 6 mean that an angle is shown.
// nextpoint leads to VertexStep or EntityStep, which fill the legs in temp_, hand the result to
// Output and then call MakePreview. CommitGraphic moves temp_ into added_, so added_ holds first
// the fixed leg and later the preview. moving_ and fixed_ point to vertices inside temp_, so they
// have to be cleared or set again whenever temp_ is refilled or handed on.
constexpr int32_t kTaken = 4160;
constexpr int32_t kSteppedBack = 4177;
constexpr int32_t kRefused = 0x1000;
constexpr UINT kBeep = 48;
constexpr int32_t kLegColor = 255;
// Serves both as the shortest leg that still has a direction and as the tolerance for coordinates
// on one axis line.
constexpr double kTiny = 1e-7;
constexpr UINT kParallelBox = 28976;

PathPoint Of(const VertexRecord* v) { return {VertexGetX(v), VertexGetY(v), VertexGetZ(v)}; }
PathPoint Minus(const PathPoint& a, const PathPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
PathPoint Flat(const PathPoint& p) { return {p.x, p.y, 0}; }
double Norm(const PathPoint& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// The angle between two directions by the cosine rule; false when a leg
// has no length.
bool AngleBetween(const PathPoint& a, const PathPoint& b, double* out) {
  const double la = Norm(a), lb = Norm(b);
  // Also keeps the division below from dividing by zero; Output then leaves out the figure
  // concerned.
  if (la <= kTiny || lb <= kTiny) return false;
  // For (1,0,0) and (1,1,0) this is 1 / 1.4142 = 0.7071, an angle of 0.7854 or 45 degrees. The
  // result lies between 0 and pi, so it is the smaller of the two angles between the legs.
  double c = (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
  // Rounding can push the cosine of nearly parallel legs just past 1 or -1, where acos gives a
  // NaN.
  c = c < -1 ? -1 : c > 1 ? 1 : c;
  *out = std::acos(c);
  return true;
}

// The engine's text of an absolute angle subtracts $ANGBASE and turns the
// sense for $ANGDIR 1 (its own test): undone in advance, so that the
// measured angle is shown as it is.
double Compensated(TableRecord* vars, double angle) {
  // With direction 1 and an offset of 30 degrees, a measured 60 becomes 300 and then 330. The
  // engine takes off the 30 and turns 300 back into 60. The turn has to come before the offset is
  // added, the reverse of the engine's order.
  if (UnitsGetAngularDirection(vars) == 1) angle = 2 * std::numbers::pi - angle;
  return angle + UnitsGetAngularOffset(vars) * std::numbers::pi / 180;
}

int32_t LinearPrecision(TableRecord* vars) {
  int32_t precision = 4;
  // Set to 4 again on a failed lookup, so that the result does not depend on what the call left in
  // the variable.
  if (!vars || !TableGetIntVarEx(vars, "$LUPREC", &precision)) precision = 4;
  MODLXResult(1);
  return precision;
}

// The distance in x and y from p to the segment a-b.
double ToSegment(const PathPoint& p, const PathPoint& a, const PathPoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  // A segment without length has len2 0; t = 0 then gives the distance to its one point instead of
  // a division by zero.
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  // Keeps the nearest point within the segment. For p (5,3) and the segment (0,0)-(4,0), t is 20 /
  // 16 = 1.25 and becomes 1, so the distance runs to the end (4,0) and is 3.16.
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

CAngleDragger::CAngleDragger() { message_id_ = 28977; }

CAngleDragger::~CAngleDragger() {
  // The preview never joins the drawing: it is the tool's own.
  if (added_) GraphicDispose(&added_);
  if (first_pick_) VertexDispose(&first_pick_);
}

// A second call with unchanged legs takes the first one off the view again. A change to the legs
// therefore goes between two calls: one with the old vertices, one with the new. Without moving_
// nothing is drawn, which makes the call harmless after the legs are dropped.
void CAngleDragger::XorLegs() {
  if (drawing_ && temp_ && viewport_ && moving_) GraphicDrawEx2(temp_, nullptr, viewport_, 7, 1);
}

// temp_ itself stays alive and keeps its vertices. Clearing the two pointers is what stops XorLegs
// from drawing it until SetLegs fills it again.
void CAngleDragger::DropLegs() {
  XorLegs();
  if (drawing_ && temp_ && viewport_) GraphicDrawEx2(temp_, nullptr, viewport_, 3, 1);
  moving_ = fixed_ = nullptr;
}

void CAngleDragger::DropPreview() {
  if (!added_) return;
  if (drawing_ && viewport_) GraphicDrawEx2(added_, nullptr, viewport_, 3, 1);
  GraphicDispose(&added_);
}

// Empties temp_ and refills it through one scratch vertex, which is disposed here on success and
// failure alike. Nothing is drawn: the caller takes the old legs off first and draws the new ones
// afterwards.
bool CAngleDragger::SetLegs(const PathPoint* pts, size_t count) {
  // Cleared before the old vertices go, so that a failure further down leaves no pointer to a
  // removed vertex.
  moving_ = fixed_ = nullptr;
  if (!temp_) return false;
  VertexRecord* v = VertexNewEx(0, 0, 0);
  if (!v) return false;
  bool ok = SetVertexCount(temp_, 0, nullptr) != 0;
  for (size_t i = 0; ok && i < count; ++i) ok = GraphicVertexAdd(temp_, VertexSet(v, pts[i].x, pts[i].y, pts[i].z));
  VertexDispose(&v);
  GraphicSetPenColor(temp_, kLegColor);
  GraphicSetExtentsDirty(temp_, 1);
  if (!ok || count < 2) return false;
  // Two vertices: the first follows the cursor; three: the last does, from the middle one.
  const int32_t n = static_cast<int32_t>(count);
  moving_ = GraphicVertexAt(temp_, n == 2 ? 0 : n - 1);
  fixed_ = GraphicVertexAt(temp_, n == 2 ? 1 : n - 2);
  return moving_ && fixed_;
}

int32_t CAngleDragger::CreateTempGraphic() {
  if (!temp_) temp_ = PrepareToolGraphic(nullptr, drawing_, kind_, regen_id_);
  return temp_ ? 1 : 0;
}

// Ownership of temp_ passes to added_, and the graphic held there before is disposed first. With
// recreate and create_temp_ set, a fresh and empty temp_ follows, which the caller still has to
// give its pen and its points.
int32_t CAngleDragger::CommitGraphic(int32_t recreate) {
  if (!temp_ || !drawing_) return 0;
  if (viewport_) GraphicDrawEx2(temp_, nullptr, viewport_, 1, 1);
  DropPreview();
  added_ = temp_;
  temp_ = nullptr;
  // Both point into the graphic that is now added_; left set, the next drag would move the
  // committed leg.
  moving_ = fixed_ = nullptr;
  if (recreate && create_temp_) return CreateTempGraphic();
  return 1;
}

// Starts a measurement in the current mode. nextpoint and the menu also call it with a null
// drawing to begin again; temp_ is not disposed here, which is left to cancel.
int32_t CAngleDragger::reset(DrawingRecord* drawing) {
  DropPreview();
  // A tool that still holds temp_ is being restarted, not started, and is not announced again.
  if (!temp_ && main_frame_ && AnnounceMeasureTool(main_frame_, kResultAngle)) return kStatusFailed;
  // Comes before the base reset, so the legs are erased with the drawing_ and viewport_ they were
  // drawn with.
  DropLegs();
  if (first_pick_) VertexDispose(&first_pick_);
  // The path's rubber line is not used here: never drawn, never erased.
  if (rubber_) GraphicDispose(&rubber_);
  const int32_t result = CPathHatchDragger::reset(drawing);
  if (rubber_) GraphicDispose(&rubber_);
  path_empty_ = 0;
  if (result & (kStatusNotReady | 0x8000)) return result;
  if (!drawing_ || !DrawingGetTable(drawing_, kDrawingVariables)) return 0x8000;
  // The mode alone picks the starting step, so by_entity_ has to be set before reset is called.
  step_ = by_entity_ ? 4 : 0;
  return 82;
}

int32_t CAngleDragger::cancel() {
  DropPreview();
  DropLegs();
  if (temp_) GraphicDispose(&temp_);
  return reset(nullptr);
}

// Takes one click: works out its height, ignores a repeat, starts again after a shown angle, moves
// the free leg to the click and then runs the step. A click after a shown angle is not lost, since
// it goes on as the first point or first line of the next measurement.
int32_t CAngleDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!drawing_ || !point) return kStatusNothingDone;
  // cancel rebuilds the tool's state and may fail, so temp_ and current_ are tested after it and
  // not before.
  if (finished_) cancel();
  if (!temp_ || !current_) return kStatusFailed;
  const double x = VertexGetX(point), y = VertexGetY(point);
  PathPoint world;
  if (!PickPointHeight(drawing_, ReadSnapMode(drawing_), x, y, 0, &world.x, &world.y, &world.z))
    return kStatusFailed;
  // A repeat of the last point, its height picked, is ignored; one that a
  // graphic lends another height is a new point.
  if ((step_ == 1 || step_ == 2) && x == VertexGetX(current_) && y == VertexGetY(current_) &&
      world.z == VertexGetZ(current_))
    return kTaken;
  if (step_ == 3 || step_ == 6) {
    // A shown angle: the next point starts a new one.
    const int32_t r = reset(nullptr);
    if (r & (kStatusNotReady | 0x8000)) return r;
    if (!temp_ || !current_) return kStatusFailed;
  }
  // current_ keeps the height 0. The picked height travels in world, which is what VertexStep
  // measures with.
  VertexSet(current_, x, y, 0);
  // Puts the free leg under the click even if no mouse move came before it. In the other steps
  // drag does nothing and its answer is not needed.
  drag(current_, 0);
  // Has to be saved before the step runs, which may clear or replace moving_. StepBack needs it to
  // bring the second leg back from step 3.
  if (moving_) last_ = Of(moving_);
  const int32_t result = step_ >= 4 ? EntityStep() : VertexStep(world) ? kTaken : kStatusFailed;
  // Only a success is turned into a failure here; a refused pick keeps its own answer.
  if (result == kTaken && EngineOutOfMemory()) return kStatusFailed;
  return result;
}

bool CAngleDragger::VertexStep(const PathPoint& world) {
  switch (step_) {
    case 0: {
      points_[0] = world;
      // The first leg starts without length, both ends on the start point. SetLegs makes the first
      // vertex the moving one, so the start point stays fixed.
      const PathPoint twice[2] = {world, world};
      if (!SetLegs(twice, 2)) return false;
      XorLegs();
      step_ = 1;
      return true;
    }
    case 1: {
      points_[1] = world;
      // Erases the leg where it was last drawn, before its end is moved to the picked height.
      XorLegs();
      VertexSet(moving_, world.x, world.y, world.z);
      if (!CommitGraphic(1)) return false;
      ApplyPathPen(temp_);
      // The middle point is the angle's vertex and the fixed one; the last starts on it and
      // follows the cursor.
      const PathPoint legs[3] = {points_[0], world, world};
      if (!SetLegs(legs, 3)) return false;
      XorLegs();
      step_ = 2;
      return true;
    }
    default: {
      step_ = 3;
      // The texts go out before the preview is built. A nonzero answer means that no result record
      // could be made, and cancel then takes the tool back to its first step.
      const int32_t sent = Output(points_[0], points_[1], world);
      if (sent) {
        cancel();
        return false;
      }
      if (!MakePreview(points_[1], points_[0], world)) return false;
      VertexSet(moving_, last_.x, last_.y, last_.z);
      return true;
    }
  }
}

// Accepts a vertex graphic with no regeneration method or with the double line's, and copies its
// first two vertices into the legs. The tests come before SetLegs, so a refused graphic leaves the
// legs as they were. Nothing is drawn here.
bool CAngleDragger::PickLine(const PathPoint& at) {
  if (!PickGraphic(at) || !picked_hit_ || !picked_) return false;
  AppRecord* app = DrawingGetApp(drawing_);
  const int32_t method = GraphicGetRegenMethod(picked_hit_);
  const int32_t dline = RegenMethodFromName(app, "QVW25DblLine");
  MODLXResult(1);
  if (GraphicGetKind(picked_hit_) != GRAPHIC_KIND_VERTEX || (method != 0 && method != dline)) return false;
  if (GraphicVertexCount(picked_, 0, 0xFFFF) < 2) return false;
  // The line's first vertex is the fixed one.
  const PathPoint line[2] = {Of(GraphicVertexAt(picked_, 0)), Of(GraphicVertexAt(picked_, 1))};
  if (!SetLegs(line, 2)) return false;
  // SetLegs makes the first of two vertices the moving one; the swap turns that round.
  std::swap(moving_, fixed_);
  return true;
}

// A refused pick beeps and leaves step_ alone, so the same line can be tried again. The first
// accepted line is kept in first_line_ and added_, the second completes the angle.
int32_t CAngleDragger::EntityStep() {
  const PathPoint at = Of(current_);
  if (!PickLine(at)) {
    MessageBeep(kBeep);
    return kRefused;
  }
  if (step_ == 4) {
    if (first_pick_) VertexDispose(&first_pick_);
    // The place of the pick is kept as well as the line's ends: it decides which side of the
    // crossing is measured, and StepBack picks the line again there.
    first_pick_ = VertexNewEx(VertexGetX(picked_point_), VertexGetY(picked_point_), VertexGetZ(picked_point_));
    // Read before CommitGraphic, which clears both pointers.
    first_line_[0] = Of(fixed_);
    first_line_[1] = Of(moving_);
    if (!first_pick_ || !CommitGraphic(1)) return kStatusFailed;
    ApplyPathPen(temp_);
    step_ = 5;
    return kTaken;
  }
  // The first line gives way to the preview.
  if (added_ && viewport_) GraphicDrawEx2(added_, nullptr, viewport_, 3, 1);
  step_ = 6;
  PathPoint vertex;
  if (!EntityVertex(&vertex)) {
    // EntityVertex has already shown its message, so the click counts as handled and the tool
    // waits for a first line again.
    cancel();
    return kTaken;
  }
  // The legs run from the crossing to the picked places, not to the lines' ends. For the x axis
  // and the line y = x, picks at (2,0) and (1,1) give 45 degrees, picks at (-2,0) and (1,1) give
  // 135.
  const PathPoint a = Of(first_pick_), b = Of(picked_point_);
  if (Output(a, vertex, b)) {
    cancel();
    return kStatusFailed;
  }
  if (!MakePreview(vertex, a, b)) return kStatusFailed;
  XorLegs();
  return kTaken;
}

// Finds the point where the two lines meet: by intersection, or for lines on one common axis line
// by a shared or nearest end. Returns false for other parallel lines, after telling the user.
bool CAngleDragger::EntityVertex(PathPoint* vertex) {
  const PathPoint a1 = first_line_[0], a2 = first_line_[1], b1 = Of(fixed_), b2 = Of(moving_);
  VertexRecord* v[4] = {VertexNewEx(a1.x, a1.y, a1.z), VertexNewEx(a2.x, a2.y, a2.z), VertexNewEx(b1.x, b1.y, b1.z),
                        VertexNewEx(b2.x, b2.y, b2.z)};
  VertexRecord* at = VertexNewEx(0, 0, 0);
  // Parallel lines that share no end point get nothing written.
  double t = std::numeric_limits<double>::quiet_NaN(), u = t;
  if (v[0] && v[1] && v[2] && v[3] && at) SegmentsIntersection(v[0], v[1], v[2], v[3], &t, &u, at);
  MODLXResult(1);
  bool found = !std::isnan(t);
  if (found) {
    *vertex = {a1.x + t * (a2.x - a1.x), a1.y + t * (a2.y - a1.y), a1.z + t * (a2.z - a1.z)};
  } else {
    const PathPoint e[4] = {a1, a2, b1, b2};
    // All four ends are compared with a1, so one flag stays true only if both lines lie on the
    // same vertical or horizontal line. A shared slanted line is not recognised here.
    bool same_x = true, same_y = true;
    for (const PathPoint& p : e) {
      same_x = same_x && std::fabs(p.x - a1.x) <= kTiny;
      same_y = same_y && std::fabs(p.y - a1.y) <= kTiny;
    }
    if (same_x || same_y) {
      // On one axis line: an end both lines share, else the first line's end nearest the second.
      for (int i = 0; i < 2 && !found; ++i)
        for (int j = 2; j < 4 && !found; ++j)
          if (v[i] && v[j] && VertexEqual(v[i], v[j])) *vertex = e[i], found = true;
      // For (0,0)-(4,0) and (6,0)-(9,0) the distances are 6 and 2, so the vertex is (4,0); a tie
      // takes the first end.
      if (!found) *vertex = ToSegment(a1, b1, b2) <= ToSegment(a2, b1, b2) ? a1 : a2;
      found = true;
    } else {
      AfxMessageBox(kParallelBox, MB_OK | MB_ICONEXCLAMATION);
    }
  }
  for (VertexRecord*& p : v)
    if (p) VertexDispose(&p);
  if (at) VertexDispose(&at);
  return found;
}

// Works out the angle twice, in space and with the heights dropped. With the vertex at the origin,
// legs to (1,0,1) and (1,0,0) give 45 degrees in space and 0 in the plane. A figure whose leg has
// no length is left out, as for a start point straight above the vertex, but the record is still
// sent.
int32_t CAngleDragger::Output(const PathPoint& start, const PathPoint& vertex, const PathPoint& end) {
  TableRecord* vars = DrawingGetTable(drawing_, kDrawingVariables);
  MeasureResultRecord* record = NewMeasureResult(kResultAngle);
  if (!record) return kStatusFailed;
  char text[128];
  double angle = 0;
  if (vars && AngleBetween(Minus(start, vertex), Minus(end, vertex), &angle)) {
    const double user = UnitsAngleIToU(vars, Compensated(vars, angle), 0);
    if (AngularUnitToText(user, UnitsGetAngularSystem(vars), UnitsGetAngularDirection(vars), text, sizeof text,
                          LinearPrecision(vars)) > 0) {
      AppendResultString(record, 1001);
      AppendResultString(record, 1003);
      AppendMeasureText(record, text);
      AppendMeasureText(record, "\r\n \r\n");
    }
  }
  if (vars && AngleBetween(Minus(Flat(start), Flat(vertex)), Minus(Flat(end), Flat(vertex)), &angle) &&
      FormatMeasureAngle(drawing_, Compensated(vars, angle), text, sizeof text) > 0) {
    AppendResultString(record, 1002);
    AppendResultString(record, 1003);
    AppendMeasureText(record, text);
  }
  MODLXResult(1);
  SendMeasureResult(main_frame_, record);
  return 0;
}

// Refills added_ if there is one, else makes it. After the second point added_ still holds the
// fixed leg, which so becomes the preview; after a step back from a shown angle it has been
// dropped and a new graphic is needed.
bool CAngleDragger::MakePreview(const PathPoint& centre, const PathPoint& a, const PathPoint& b) {
  if (!added_) {
    added_ = PrepareToolGraphic(nullptr, drawing_, GRAPHIC_KIND_VERTEX, regen_id_);
    if (!added_) return false;
    ApplyPathPen(added_);
    GraphicSetPenColor(added_, kLegColor);
  }
  // For a (4,0) and b (0,2) this is (2,1); it fills the last three of the six vertices.
  const PathPoint m{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
  const PathPoint pts[6] = {centre, a, b, m, m, m};
  VertexRecord* v = VertexNewEx(0, 0, 0);
  bool ok = v && SetVertexCount(added_, 0, nullptr);
  for (int i = 0; ok && i < 6; ++i) {
    VertexSet(v, pts[i].x, pts[i].y, pts[i].z);
    // One scratch vertex serves all six, so the bit set for index 4 has to be cleared again for
    // index 5.
    prVertexSetFlags(v, i == 4 ? (VertexGetFlags(v) | 0x80) : (VertexGetFlags(v) & ~0x80u));
    ok = GraphicVertexAdd(added_, v) != nullptr;
  }
  if (v) VertexDispose(&v);
  if (!ok) return false;
  AppRecord* app = DrawingGetApp(drawing_);
  const int32_t method = RegenMethodFromName(app, "QVW25DimAng");
  MODLXResult(1);
  GraphicSetRegenMethod(added_, method);
  if (method) {
    // The number of decimals becomes a rounding step: a precision of 4 gives 0.0001.
    double rounding = std::pow(10.0, -LinearPrecision(DrawingGetTable(drawing_, kDrawingVariables)));
    RegenMethodSetProperty(app, method, added_, RegenMethodGetBaseID(app, method) + 36, VT_R8, &rounding);
  }
  if (GraphicGetTextSt(added_) == 0) GraphicSetTextStyle(added_, 0);
  MODLXResult(1);
  GraphicSetDirty(added_, 1);
  GraphicSetExtentsDirty(added_, 1);
  if (viewport_) GraphicDrawEx2(added_, nullptr, viewport_, 1, 1);
  return true;
}

// Moves the free end of the legs in x and y and keeps its height. It works only in steps 1 and 2,
// where a leg follows the cursor.
int32_t CAngleDragger::drag(VertexRecord* point, int32_t) {
  if (step_ != 1 && step_ != 2) return kStatusNothingDone;
  if (!point || !moving_ || !fixed_) return kStatusGoesOn;
  // A cursor on the fixed point would leave a leg without direction. The return comes before the
  // first XorLegs, so the leg stays on the view as it was.
  if (VertexGetX(point) == VertexGetX(fixed_) && VertexGetY(point) == VertexGetY(fixed_)) return kStatusGoesOn;
  GraphicSetPenColor(temp_, kLegColor);
  XorLegs();
  VertexSet(moving_, VertexGetX(point), VertexGetY(point), VertexGetZ(moving_));
  GraphicSetExtentsDirty(temp_, 1);
  XorLegs();
  return EngineOutOfMemory() ? kStatusFailed : kStatusGoesOn;
}

int32_t CAngleDragger::cancancel() { return step_ == 1 || step_ == 2 ? 1 : 0; }
int32_t CAngleDragger::candragdepressed() { return cancancel(); }
int32_t CAngleDragger::supportsTemporaryORTHO() { return cancancel(); }
// The fixed end is the start point in step 1 and the angle's vertex in step 2.
VertexRecord* CAngleDragger::getORTHOOrigin() { return step_ == 1 || step_ == 2 ? fixed_ : nullptr; }

int32_t CAngleDragger::onMODLXchange(int32_t value, const ChangeNotifyRecord* change) {
  if (drawing_ && temp_) {
    // The legs have to be erased with the look they were drawn with, so this comes before the new
    // style and pen.
    XorLegs();
    ApplyDefaultStyleTree(temp_, drawing_);
    ApplyPathPen(temp_);
    // Comes last, so that the legs keep their own colour whatever the style and the pen have set.
    GraphicSetPenColor(temp_, kLegColor);
    XorLegs();
  }
  return CDragger::onMODLXchange(value, change);
}

int32_t CAngleDragger::getpromptID() {
  // A shown angle shares the prompt of its mode's first step (3 with 0, 6 with 4), because the
  // next click starts a new measurement.
  switch (step_) {
    case 1: return 402;
    case 2: return 403;
    case 4: case 6: return 404;
    case 5: return 405;
    default: return 401;
  }
}

int32_t CAngleDragger::getHelpID() {
  switch (step_) {
    case 0: return 29452;
    case 1: return 29453;
    case 4: return 29455;
    case 5: return 29456;
    default: return 29454;
  }
}

int32_t CAngleDragger::getfirstLMIDS() {
  menu_walk_ = 0;
  return getnextLMIDS();
}

// Gives one menu item per call and a 0 at the end, which also rewinds the walk. The item's id is
// in the low 16 bits and its state in the high ones; the order matches the cases of
// OnLocalMenuCommand.
int32_t CAngleDragger::getnextLMIDS() {
  switch (menu_walk_++) {
    case 0: {
      // Finish is on only while an angle is shown: from step 6 for picked lines, from step 3 with
      // a preview for points.
      const bool off = by_entity_ ? step_ < 6 || finished_ : !added_ || step_ < 3 || finished_;
      return off ? (101 | (3 << 16)) : 101;
    }
    case 1:
      return added_ && GraphicVertexCount(added_, 0, 0xFFFF) > 0 ? 100 : (100 | (3 << 16));
    case 2:
      return by_entity_ ? (104 | (8 << 16)) : 104;
    default:
      menu_walk_ = 0;
      return 0;
  }
}

// Goes back one step by rebuilding the legs from the saved points or picks. Steps 0, 1 and 4 have
// nothing to take back.
int32_t CAngleDragger::StepBack() {
  switch (step_) {
    case 2:
    case 3: {
      // Needs the old vertices, so it comes before SetLegs replaces them.
      XorLegs();
      DropPreview();
      if (step_ == 3) {
        // The vertex's height is picked again: the drawing may have changed.
        PathPoint& p = points_[1];
        if (!PickPointHeight(drawing_, ReadSnapMode(drawing_), p.x, p.y, 0, &p.x, &p.y, &p.z)) return kStatusFailed;
      }
      const PathPoint first[2] = {points_[1], points_[0]};
      const PathPoint both[3] = {points_[0], points_[1], last_};
      // From step 3 the legs are start, vertex and last cursor place, with the last one moving.
      // From step 2 they are vertex and start, so that the vertex follows the cursor again.
      if (!(step_ == 3 ? SetLegs(both, 3) : SetLegs(first, 2))) return kStatusFailed;
      XorLegs();
      // The fixed vertex is the point a repeated click would give again.
      VertexSet(current_, VertexGetX(fixed_), VertexGetY(fixed_), 0);
      last_ = Of(moving_);
      SendMessage(main_frame_, kMsgClearResults, 0, 0);
      SendMessage(main_frame_, kMsgMeasureResult, 0, 0);
      // Lowered last, because the choices above still test for step 3.
      --step_;
      return EngineOutOfMemory() ? kStatusFailed : kSteppedBack;
    }
    case 5:
    case 6: {
      const int32_t back_to = step_ - 1;
      DropPreview();
      DropLegs();
      // CreateTempGraphic makes a graphic only when temp_ is null, so the rebuild counts on the
      // disposal clearing the pointer.
      if (temp_) GraphicDispose(&temp_);
      if (!CreateTempGraphic()) return kStatusFailed;
      ApplyPathPen(temp_);
      // Step 4 is the fallback: going back from 6 reaches 5 only if the first line can be picked
      // again.
      step_ = 4;
      if (back_to == 5 && first_pick_ && PickLine(Of(first_pick_))) {
        // The first line picked again where it was picked.
        first_line_[0] = Of(fixed_);
        first_line_[1] = Of(moving_);
        if (!CommitGraphic(1)) return kStatusFailed;
        ApplyPathPen(temp_);
        step_ = 5;
      }
      return EngineOutOfMemory() ? kStatusFailed : kSteppedBack;
    }
    default:
      // Nothing to take back (the item is disabled; Backspace still reaches it).
      return kStatusNothingDone;
  }
}

int32_t CAngleDragger::OnLocalMenuCommand(int32_t first, void*) {
  switch (first) {
    case 0:
      // Makes the next click cancel this measurement before it is used.
      finished_ = 1;
      path_empty_ = 1;
      erase();
      draw();
      return 208;
    case 1:
      return StepBack();
    case 2: {
      const int32_t was = by_entity_;
      // Switched before reset, which chooses the first step by it. Turning the mode on adds 128 to
      // the answer, so 82 becomes 210.
      by_entity_ = !was;
      --step_;
      const int32_t r = reset(nullptr);
      return was ? r : r + 128;
    }
    default:
      return 0;
  }
}

// The legs are toggled and not simply painted, so a draw without an erase before it would remove
// legs that are already visible.
void CAngleDragger::draw() {
  if (!drawing_) return;
  XorLegs();
  if (added_ && viewport_) GraphicDrawEx2(added_, nullptr, viewport_, 1, 1);
}

void CAngleDragger::erase() { XorLegs(); }

int32_t CAngleDragger::GetAccTableLength() { return LoadToolAccelerators(54, 2); }

int32_t CAngleDragger::GetLMHelpID(int32_t item) {
  switch (item) {
    case 1: return 29721;
    case 2: return 29722;
    case 5: return 29725;
    default: return 0;
  }
}

}  // namespace qv::tools
