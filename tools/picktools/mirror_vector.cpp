// Mirror Copy and Vector Copy: the rubber mirror line across the view, the
// rubber arrow with its head of constant screen size at the middle of the
// vector, the typed angle and length, and the one-position copy run under
// the tool's undo record.
#include "mirror_vector.h"

#include <cmath>
#include <limits>

#include "copy_tools.h"
#include "frame.h"
#include "select_tool.h"
#include "selection.h"

namespace qv::tools {

namespace {

// The largest double, which the engine's length texts show as "Indeterminate".
constexpr double kIndeterminate = std::numeric_limits<double>::max();

// The test for zero also settles signed zeros, for which atan2 can give a half turn; a pointer on
// the start point always means angle 0.
double AngleOf(double dx, double dy) { return dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx); }

// One copy of every selected graphic under the matrix (owned by the caller).
int32_t CopyOnce(CDragger* tool, CSelectDragger* select, const Matrix* m) {
  // The run disposes of each matrix it is given, so it gets a copy and the caller keeps its own.
  // The pending transform offered to the callback is not used: the copies are placed by this
  // matrix alone.
  return RunCopiesAt(tool, select, 1, [m](int64_t, const Matrix*) { return MatrixCopyEx(m); }, nullptr);
}

}  // namespace

void SpanLineAcrossView(Viewport* viewport, double x0, double y0, double c, double s, VertexRecord* start,
                        VertexRecord* end) {
  const Extents* e = viewport ? ViewportGetExtents(viewport) : nullptr;
  if (!e || !start || !end) return;
  const double x1 = ExtentsGetX1(e), x2 = ExtentsGetX2(e), y1 = ExtentsGetY1(e), y2 = ExtentsGetY2(e);
  // The line is cut with the two edges it crosses most steeply, which divides by the larger
  // component and so never by zero for a unit direction. From (10, 20) with direction (0.6, 0.8)
  // and y from 0 to 100 the ends are (-5, 0) and (70, 100). The start lies on the first edge even
  // when the direction points the other way.
  if (std::fabs(s) > std::fabs(c)) {
    VertexSet(start, x0 + (y1 - y0) * c / s, y1, VertexGetZ(start));
    VertexSet(end, x0 + (y2 - y0) * c / s, y2, VertexGetZ(end));
  } else {
    VertexSet(start, x1, y0 + (x1 - x0) * s / c, VertexGetZ(start));
    VertexSet(end, x2, y0 + (x2 - x0) * s / c, VertexGetZ(end));
  }
}

// --- The line across the view -----------------------------------------------------

CViewLineTool::~CViewLineTool() {
  DropLine();
  VertexDispose(&first_vertex_);
  MODLXResult(1);
}

void CViewLineTool::DropLine() {
  GraphicDispose(&line_);
  // Both vertices belong to the line and are gone with it.
  line_start_ = line_end_ = nullptr;
}

bool CViewLineTool::NewLine(const VertexRecord* point) {
  DropLine();
  line_ = NewFeedbackGraphic(GRAPHIC_KIND_VERTEX);
  if (!line_) return false;
  first_[0] = VertexGetX(point), first_[1] = VertexGetY(point);
  line_start_ = GraphicVertexAdd(line_, point);
  line_end_ = line_start_ ? GraphicVertexAdd(line_, point) : nullptr;
  // One test covers both adds, since the second is not tried when the first failed.
  if (!line_end_) {
    DropLine();
    MODLXResult(1);
    return false;
  }
  // A provisional end, used until a draw spans the line across the view: from (10, 20) at angle 0
  // it lies at (110, 20). Enter needs an end apart from the first point to read a direction from.
  VertexSet(line_end_, first_[0] + 100 * direction_[0], first_[1] + 100 * direction_[1], VertexGetZ(point));
  if (drawing_) SetAuxiliaryPen(line_, drawing_);
  return true;
}

void CViewLineTool::draw() {
  if (!drawing_ || !line_ || !viewport_) return;
  // The ends are worked out at every draw, so the line reaches across the view after a zoom or
  // scroll too. Erasing runs through here as well and matches the earlier picture only while the
  // point, direction and view are unchanged.
  SpanLineAcrossView(viewport_, first_[0], first_[1], direction_[0], direction_[1], line_start_, line_end_);
  XorDraw(line_, viewport_);
  MODLXResult(1);
}

void CViewLineTool::SetAngle(double a) {
  // Comes before the new direction is stored, because the draw that erases computes the line from
  // the direction in force.
  erase();
  angle_ = a;
  direction_[0] = std::cos(a), direction_[1] = std::sin(a);
  draw();
}

int32_t CViewLineTool::FollowPoint(const VertexRecord* point) {
  // The pointer turns the line only between the first and second point, and not while the angle is
  // locked.
  if (!point || step_ != 1 || locked_[0]) return 1;
  SetAngle(AngleOf(VertexGetX(point) - first_[0], VertexGetY(point) - first_[1]));
  changed_[0] = 1;
  return 5;
}

int32_t CViewLineTool::onenter() {
  if (step_ != 1 || !line_end_) return 1;
  // A copy, because nextpoint disposes of the line that owns this vertex. The end may lie opposite
  // the typed direction; the angle then comes out half a turn away, which is still the same mirror
  // line.
  VertexRecord* at = VertexCopy(line_end_, nullptr);
  if (!at) return 0xC000;
  const int32_t r = nextpoint(at, 0);
  VertexDispose(&at);
  return r;
}

int32_t CViewLineTool::GetFieldText(int32_t index, CString* text) {
  if (index != 0) return 0;
  AngleToText(angle_, text, 0);
  return 1002;
}

// --- Mirror Copy -----------------------------------------------------------------

int32_t CMirrorCopyDragger::reset(DrawingRecord* drawing) {
  VertexDispose(&first_vertex_);
  if (drawing && drawing_) return 0x4000;  // a finished copy tool does not start again
  select_tool_ = SelectToolOf(previous_);
  if (!select_tool_) return 0x4000;
  const int32_t r = CDragger::reset(drawing);
  DropLine();  // erased by the reset
  if (r & 0xC000) return r;
  // A locked angle keeps both its value and its direction for the next line.
  if (!locked_[0]) {
    angle_ = 0, direction_[0] = 1, direction_[1] = 0;
    changed_[0] = 1;
  }
  self_updated_[0] = 0;
  return drawing ? 4 : r;
}

int32_t CMirrorCopyDragger::nextpoint(VertexRecord* point, int32_t flags) {
  if (!point) return 1;
  if (step_ == 0) {
    VertexDispose(&first_vertex_);
    first_vertex_ = VertexCopy(point, nullptr);
    // On failure the step stays 0, so the next point is again taken as the first.
    if (!first_vertex_ || !NewLine(point)) return 0xC000;
    step_ = 1;
    draw();
    return 6;
  }
  if (step_ != 1) return EngineOutOfMemory() ? 0xC000 : 1;
  drag(point, flags);
  // Copied before the line is dropped. Drawing may have moved this vertex to the edge of the view,
  // but any point of the mirror line serves as the centre: with a level line at y = 5, a point at
  // y = 8 goes to y = 2 whatever the centre's x.
  VertexRecord* centre = line_start_ ? VertexCopy(line_start_, nullptr) : nullptr;
  erase();
  DropLine();
  if (!centre) return 0xC000;
  // A reflection in the mirror line.
  Matrix* mirror = TurnScaleTurn(centre, angle_, 1, -1, angle_);
  VertexDispose(&centre);
  if (!mirror) return 0xC000;
  const int32_t r = CopyOnce(this, select_tool_, mirror);
  MatrixDispose(&mirror);
  return r;
}

int32_t CMirrorCopyDragger::drag(VertexRecord* point, int32_t) {
  const int32_t result = FollowPoint(point);
  return EngineOutOfMemory() ? 0xC000 : result;
}

int32_t CMirrorCopyDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index == 0) {
    const double a = TextToAngle(text, 0);
    // An angle typed before the first point is kept too. There is no line to redraw yet, and
    // NewLine starts from the stored direction.
    if (std::isfinite(a) && DoubleVsDouble(&a, &angle_) != 0) SetAngle(a);
  }
  return EngineOutOfMemory() ? 0xC000 : 0;
}

// --- Vector Copy -----------------------------------------------------------------

CVectorCopyDragger::~CVectorCopyDragger() {
  DropArrow();
  MODLXResult(1);
}

void CVectorCopyDragger::DropArrow() {
  GraphicDispose(&arrow_);
  // The cleared pointers tell the other methods that there is no arrow; they test vertex 5, the
  // tip, before touching the rest.
  for (VertexRecord*& v : arrow_vertices_) v = nullptr;
}

int32_t CVectorCopyDragger::reset(DrawingRecord* drawing) {
  if (drawing && drawing_) return 0x4000;  // a finished copy tool does not start again
  if (!locked_[0]) length_ = 0, changed_[0] = 1;
  if (!locked_[1]) {
    angle_ = 0, direction_[0] = 1, direction_[1] = 0;
    changed_[1] = 1;
  }
  self_updated_[0] = self_updated_[1] = 0;
  select_tool_ = SelectToolOf(previous_);
  if (!select_tool_) return 0x4000;
  const int32_t r = CDragger::reset(drawing);
  DropArrow();  // erased by the reset
  if (r & 0xC000) return 0xC000;
  VertexRecord* ref = VertexNewEx(0, 0, 0);
  if (!ref) return 0xC000;
  select_tool_->GetRefPoint(ref);
  // The Select tool and this tool both get the reference point as their last point, before the
  // first point of the vector is given.
  select_tool_->SetLastPoint(VertexGetX(ref), VertexGetY(ref));
  last_point_[0] = VertexGetX(ref), last_point_[1] = VertexGetY(ref), last_point_[2] = 0;
  VertexDispose(&ref);
  return drawing ? 0x1004 : r + 0x1000;
}

void CVectorCopyDragger::PlaceArrow() {
  if (!arrow_vertices_[5]) return;
  const double c = direction_[0], s = direction_[1];
  // Vertex 0 stays at the start, 1 is the middle and 5 the tip: a length of 10 at angle 0 from (0,
  // 0) gives (5, 0) and (10, 0). The head's vertices are left to draw, since they depend on the
  // zoom.
  VertexSet(arrow_vertices_[1], start_[0] + length_ / 2 * c, start_[1] + length_ / 2 * s,
            VertexGetZ(arrow_vertices_[1]));
  VertexSet(arrow_vertices_[5], start_[0] + length_ * c, start_[1] + length_ * s, VertexGetZ(arrow_vertices_[5]));
}

void CVectorCopyDragger::draw() {
  if (!drawing_ || !arrow_ || !viewport_ || !arrow_vertices_[5]) return;
  // The head: 10 window units back from the middle and 5 to each side, at any zoom.
  const double h = ViewportDistanceWtoE(viewport_, 10, 'X');
  const double c = direction_[0], s = direction_[1];
  const double mx = VertexGetX(arrow_vertices_[1]), my = VertexGetY(arrow_vertices_[1]);
  // With h = 4, direction (1, 0) and the middle at (50, 0), the two back corners are (46, 2) and
  // (46, -2). Vertex 4 returns to the middle, from where the shaft goes on to the tip.
  VertexSet(arrow_vertices_[2], mx + h * (-c - s / 2), my + h * (-s + c / 2), VertexGetZ(arrow_vertices_[2]));
  VertexSet(arrow_vertices_[3], mx + h * (-c + s / 2), my + h * (-s - c / 2), VertexGetZ(arrow_vertices_[3]));
  VertexSet(arrow_vertices_[4], mx, my, VertexGetZ(arrow_vertices_[4]));
  XorDraw(arrow_, viewport_);
  MODLXResult(1);
}

int32_t CVectorCopyDragger::nextpoint(VertexRecord* point, int32_t flags) {
  if (!point) return 1;
  if (step_ == 0) {
    DropArrow();
    arrow_ = NewFeedbackGraphic(GRAPHIC_KIND_VERTEX);
    if (!arrow_) return 0xC000;
    start_[0] = VertexGetX(point), start_[1] = VertexGetY(point);
    last_point_[0] = start_[0], last_point_[1] = start_[1], last_point_[2] = VertexGetZ(point);
    for (VertexRecord*& v : arrow_vertices_) {
      v = GraphicVertexAdd(arrow_, point);
      if (!v) {
        DropArrow();
        MODLXResult(1);
        return 0xC000;
      }
    }
    // The pen is up on the way to vertex 3, so no line closes the back of the head between its two
    // corners.
    prVertexSetFlags(arrow_vertices_[3], VertexGetFlags(arrow_vertices_[3]) & ~static_cast<uint32_t>(VERTEX_PEN_DOWN));
    // A length and angle that were typed or locked beforehand show in the arrow from its first
    // draw.
    PlaceArrow();
    step_ = 1;
    draw();
    return EngineOutOfMemory() ? 0xC000 : 0x1006;
  }
  if (step_ != 1) return 1;
  drag(point, flags);
  // The vector is read from the arrow and not from the point, so locked fields count: with the
  // length locked at 10, a pointer 30 across and 40 up gives (6, 8). It has to be read before the
  // arrow is dropped.
  const double dx = VertexGetX(arrow_vertices_[5]) - VertexGetX(arrow_vertices_[0]);
  const double dy = VertexGetY(arrow_vertices_[5]) - VertexGetY(arrow_vertices_[0]);
  erase();
  DropArrow();
  VertexRecord* by = VertexNewEx(dx, dy, 0);
  Matrix* m = by ? MatrixOffsetEx(nullptr, by) : nullptr;
  VertexDispose(&by);
  if (!m) return 0xC000;
  // A zero vector copies nothing and records nothing.
  const int32_t r = MatrixIsIdentity(m) ? 0x5000 : CopyOnce(this, select_tool_, m);
  MatrixDispose(&m);
  // After the copy the last point goes back to the Select tool's reference point, replacing the
  // start of the vector.
  VertexRecord* ref = VertexNewEx(0, 0, 0);
  if (ref && select_tool_) select_tool_->GetRefPoint(ref);
  if (ref) last_point_[0] = VertexGetX(ref), last_point_[1] = VertexGetY(ref), last_point_[2] = 0;
  VertexDispose(&ref);
  // The run's ordinary answer and the zero vector end the tool in the same way; only 0xC000 is
  // passed on as it is.
  return r == 0xC000 ? 0xC000 : 0x5000;
}

int32_t CVectorCopyDragger::drag(VertexRecord* point, int32_t) {
  if (!point || step_ != 1) return EngineOutOfMemory() ? 0xC000 : 1;
  const double dx = VertexGetX(point) - start_[0], dy = VertexGetY(point) - start_[1];
  const double l = std::hypot(dx, dy), a = AngleOf(dx, dy);
  bool changed = false;
  if (!locked_[0] && DoubleVsDouble(&l, &length_) != 0) length_ = l, changed_[0] = 1, changed = true;
  if (!locked_[1] && DoubleVsDouble(&a, &angle_) != 0) angle_ = a, changed_[1] = 1, changed = true;
  if (!changed) return EngineOutOfMemory() ? 0xC000 : 1;
  // Length and angle already hold the new values here, but draw works from the vertices and the
  // direction, both still old, so the erase matches what is on the screen.
  erase();
  direction_[0] = std::cos(angle_), direction_[1] = std::sin(angle_);
  PlaceArrow();
  draw();
  return 5;
}

int32_t CVectorCopyDragger::onenter() {
  if (step_ != 1 || !arrow_vertices_[5]) return 1;
  // The tip is copied because nextpoint disposes of the arrow that owns it.
  VertexRecord* at = VertexCopy(arrow_vertices_[5], nullptr);
  if (!at) return 0xC000;
  const int32_t r = nextpoint(at, 0);
  VertexDispose(&at);
  return r;
}

int32_t CVectorCopyDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index != 0 && index != 1) return 0;
  const double v = index == 0 ? TextToLength(text) : TextToAngle(text, 0);
  // The reference lets one check, one comparison and one store serve both fields.
  double& field = index == 0 ? length_ : angle_;
  // "Indeterminate" (the largest double) is no length.
  if (std::isfinite(v) && std::fabs(v) < kIndeterminate && DoubleVsDouble(&v, &field) != 0) {
    erase();
    field = v;
    // Worked out after either field, since PlaceArrow needs length and direction together. Without
    // an arrow the draws do nothing and the value waits for the first point.
    direction_[0] = std::cos(angle_), direction_[1] = std::sin(angle_);
    PlaceArrow();
    draw();
  }
  return EngineOutOfMemory() ? 0xC000 : 0;
}

int32_t CVectorCopyDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0) {
    LengthToText(length_, text);
    return 1001;
  }
  if (index == 1) {
    AngleToText(angle_, text, 0);
    return 1002;
  }
  return 0;
}

}  // namespace qv::tools
