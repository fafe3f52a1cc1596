// The construction-line tools and the delete tool: the line across the
// view's extents, its commit with undo, the angle field, and the pick of a
// construction graphic to delete.
#include "construction_lines.h"

#include <cmath>

#include "construction.h"
#include "frame.h"
#include "utilities.h"
#include "win/ui.h"
#include "win/window.h"

namespace qv::tools {

namespace {
// GetDefaultTreeDescriptor hands out its address, so it has to outlive every tool.
const TreeDescriptor kUndefinedTree{"Undefined", 0};
constexpr int32_t kDeleteTitle = 3;  // string of "Delete Construction"
}  // namespace

// ---------------------------------------------------------------------------
// What the line tools share

CConstructionLineBase::CConstructionLineBase() {
  // CreateTempGraphic passes this kind on; the tools then move vertices 0 and 1 of the graphic it
  // makes.
  kind_ = GRAPHIC_KIND_VERTEX;
  create_temp_ = 1;
}

const TreeDescriptor* CConstructionLineBase::GetDefaultTreeDescriptor() { return &kUndefinedTree; }

// Outside the drawing (no style tree), then the construction treatment and
// the work plane's matrix.
int32_t CConstructionLineBase::CreateTempGraphic() {
  temp_ = PrepareToolGraphic(temp_, nullptr, kind_, regen_id_);
  if (!temp_) return 0;
  MakeConstructionGraphic(temp_, drawing_);
  if (drawing_) GraphicSetMatrix(temp_, WorkPlaneGetMatrix(drawing_));
  // The calls above report nothing that is checked, so a shortage of memory shows only here. The
  // partly prepared graphic is dropped, and the 0 makes nextpoint answer kStatusFailed.
  if (EngineOutOfMemory()) {
    GraphicDispose(&temp_);
    return 0;
  }
  return 1;
}

// Drawing the line a second time with the same arguments takes it off the screen, which is how
// erase works. The vertices must therefore not move between this call and the next erase.
void CConstructionLineBase::DrawLine() {
  GraphicDrawEx2(temp_, nullptr, viewport_, 4, 1);
  drawn_ = true;
}

void CConstructionLineBase::erase() {
  // Keeps draws and erases paired: without the flag a second erase in a row would put the line
  // back.
  if (!drawn_) return;
  drawn_ = false;
  if (temp_ && viewport_) GraphicDrawEx2(temp_, nullptr, viewport_, 4, 1);
}

// Hands the previewed line over to the drawing. The preview goes first, since the vertex pointers
// and temp_ are given up once the graphic has been added.
int32_t CConstructionLineBase::CommitLine(int32_t title_id) {
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  if (!temp_ || !root) return kStatusNotReady;
  erase();
  GraphicRecord* added = GraphicAdd(root, temp_);
  // The line was not taken, so temp_ and step_ stay as they are and the preview returns; the user
  // can try again.
  if (!added) {
    MODLXResult(1);
    draw();
    return kStatusFailed;
  }
  // The graphic now belongs to the drawing. Were temp_ or the vertex pointers kept, the next line
  // would be built on a graphic already committed.
  temp_ = nullptr;
  added_ = added;
  first_vertex_ = second_vertex_ = nullptr;
  AddGraphicUndoRecord(drawing_, added, title_id, 0);
  if (viewport_) GraphicDrawEx2(added, nullptr, viewport_, 1, 1);
  // Read before reset runs, so the answer still reports a shortage met while adding or recording
  // the line.
  const bool failed = EngineOutOfMemory();
  step_ = 0;
  const int32_t r = reset(nullptr);
  return failed ? r | kStatusFailed : r;
}

// ---------------------------------------------------------------------------
// Angular Constr

CAngularConstructionDragger::CAngularConstructionDragger() : first_point_(VertexNewEx(0, 0, 0)) {}

CAngularConstructionDragger::~CAngularConstructionDragger() {
  if (first_point_) VertexDispose(&first_point_);
}

// Keeps the angle, in radians, in step with its cosine and sine: the field shows angle_, while
// draw uses only the other two.
void CAngularConstructionDragger::SetAngle(double angle) {
  angle_ = angle;
  cos_ = std::cos(angle);
  sin_ = std::sin(angle);
}

int32_t CAngularConstructionDragger::reset(DrawingRecord* drawing) {
  const int32_t r = CGraphicDragger::reset(drawing);
  drawn_ = false;
  // With either of these bits in the base's answer, the angle and the vertex pointers are left
  // untouched.
  if (r & 0xC000) return r;
  // A locked angle carries over to the next line; an unlocked one starts again at 0.
  if (!locked_[0]) angle_ = 0;
  changed_[0] = 0;
  first_vertex_ = second_vertex_ = nullptr;
  SetAngle(angle_);
  return r;
}

// Through the first point at the angle, from one side of the view's extents
// to the other along the axis the line leans to.
void CAngularConstructionDragger::draw() {
  degenerate_ = false;
  if (!temp_ || !first_vertex_ || !second_vertex_ || !viewport_) return;
  Extents* e = ViewportGetExtents(viewport_);
  if (!e) return;
  // Dividing by the larger of the two keeps the slope between -1 and 1. At 60 degrees the cosine
  // is 0.5 and the sine about 0.87, so the line is worked out along y. For a finite angle the
  // divisor is never below about 0.7, so the check below catches angles that are not finite.
  const bool along_x = std::fabs(cos_) >= std::fabs(sin_);
  const double divisor = along_x ? cos_ : sin_;
  if (divisor == 0 || !std::isfinite(divisor)) {
    degenerate_ = true;
    MODLXSetResult(2);
    return;
  }
  if (along_x) {
    // With the first point at (2, 3), an angle of 45 degrees and a view from x = 0 to 10, the ends
    // are (0, 1) and (10, 11).
    const double x1 = ExtentsGetX1(e), x2 = ExtentsGetX2(e);
    VertexSet(first_vertex_, x1, y0_ + sin_ / cos_ * (x1 - x0_), 0);
    VertexSet(second_vertex_, x2, y0_ + sin_ / cos_ * (x2 - x0_), 0);
  } else {
    const double y1 = ExtentsGetY1(e), y2 = ExtentsGetY2(e);
    VertexSet(first_vertex_, x0_ + cos_ / sin_ * (y1 - y0_), y1, 0);
    VertexSet(second_vertex_, x0_ + cos_ / sin_ * (y2 - y0_), y2, 0);
  }
  DrawLine();
}

int32_t CAngularConstructionDragger::nextpoint(VertexRecord* point, int32_t flags) {
  if (!point) return kStatusNothingDone;
  if (step_ == 0) {
    if (!temp_ && !CreateTempGraphic()) return kStatusFailed;
    // Fetched again for each line, because reset clears both pointers.
    first_vertex_ = GraphicVertexAt(temp_, 0);
    second_vertex_ = GraphicVertexAt(temp_, 1);
    x0_ = VertexGetX(point), y0_ = VertexGetY(point);
    last_point_[0] = x0_, last_point_[1] = y0_;
    if (first_point_) VertexSet(first_point_, x0_, y0_, VertexGetZ(point));
    step_ = 1;
    draw();
    return EngineOutOfMemory() ? kStatusFailed : kStatusNothingDone;
  }
  // Only a failure stops the commit. With a locked angle drag does nothing, and the line is
  // committed at the angle it has.
  if (drag(point, flags) == kStatusFailed) return kStatusFailed;
  return CommitLine(0);
}

int32_t CAngularConstructionDragger::drag(VertexRecord* point, int32_t) {
  if (step_ != 1 || !point || locked_[0]) return kStatusNothingDone;
  const double dx = VertexGetX(point) - x0_, dy = VertexGetY(point) - y0_;
  erase();
  // A cursor exactly on the first point gives no direction, so the line lies flat at angle 0.
  SetAngle(dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx));
  draw();
  changed_[0] = 1;
  if (EngineOutOfMemory()) return kStatusFailed;
  return degenerate_ ? kStatusNothingDone : kStatusGoesOn;
}

// After the first point this drops the line and waits for a new point; before it there is nothing
// to take back.
int32_t CAngularConstructionDragger::cancel() { return step_ == 1 ? reset(nullptr) : kStatusNotReady; }

// Enter after the first point commits the line as it stands (its angle kept).
int32_t CAngularConstructionDragger::onenter() { return step_ == 1 ? CommitLine(0) : reset(nullptr); }

// The vertex stays the tool's own and is disposed in the destructor.
VertexRecord* CAngularConstructionDragger::getORTHOOrigin() { return step_ >= 1 ? first_point_ : nullptr; }

int32_t CAngularConstructionDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index != 0) return 0;
  // An unchanged angle, or text that gives no finite number, answers 0 and leaves the screen
  // alone.
  const double value = TextToAngle(text, 0);
  if (value == angle_ || !std::isfinite(value)) return 0;
  erase();
  SetAngle(value);
  draw();
  return 1;
}

int32_t CAngularConstructionDragger::GetFieldText(int32_t index, CString* text) {
  if (index != 0) return 0;
  AngleToText(angle_, text, 0);
  return 1017;
}

// ---------------------------------------------------------------------------
// Vertical and Horizontal Constr

int32_t CVerticalConstructionDragger::reset(DrawingRecord* drawing) {
  const int32_t r = CGraphicDragger::reset(drawing);
  drawn_ = false;
  if (r & 0xC000) return r;
  // Read anew after the base's reset. If there is no graphic yet, both stay null and nextpoint
  // fetches them once it has made one.
  first_vertex_ = temp_ ? GraphicVertexAt(temp_, 0) : nullptr;
  second_vertex_ = temp_ ? GraphicVertexAt(temp_, 1) : nullptr;
  // Holds draw back until drag has set position_; otherwise a line would appear at a position
  // nobody pointed to.
  first_draw_ = 1;
  return 66;
}

void CVerticalConstructionDragger::draw() {
  if (first_draw_ || !temp_ || !first_vertex_ || !second_vertex_ || !viewport_) return;
  Extents* e = ViewportGetExtents(viewport_);
  if (!e) return;
  // For a horizontal line at position 5 in a view from x = 0 to 10, the ends are (0, 5) and (10,
  // 5).
  if (Horizontal()) {
    VertexSet(first_vertex_, ExtentsGetX1(e), position_, 0);
    VertexSet(second_vertex_, ExtentsGetX2(e), position_, 0);
  } else {
    VertexSet(first_vertex_, position_, ExtentsGetY1(e), 0);
    VertexSet(second_vertex_, position_, ExtentsGetY2(e), 0);
  }
  DrawLine();
}

int32_t CVerticalConstructionDragger::drag(VertexRecord* point, int32_t) {
  if (!point) return kStatusNothingDone;
  // Must come before draw, which moves the vertices: the old line can be removed only while they
  // still hold its place.
  if (!first_draw_) erase();
  position_ = Horizontal() ? VertexGetY(point) : VertexGetX(point);
  first_draw_ = 0;
  draw();
  return kStatusNothingDone;
}

int32_t CVerticalConstructionDragger::nextpoint(VertexRecord* point, int32_t flags) {
  if (!point) return kStatusNothingDone;
  if (!temp_ && !CreateTempGraphic()) return kStatusFailed;
  if (!first_vertex_) first_vertex_ = GraphicVertexAt(temp_, 0), second_vertex_ = GraphicVertexAt(temp_, 1);
  // Places the line at the click itself, so the commit does not depend on an earlier mouse move.
  drag(point, flags);
  last_point_[0] = VertexGetX(point), last_point_[1] = VertexGetY(point);
  return CommitLine(Title());
}

// ---------------------------------------------------------------------------
// Delete Construction

int32_t CClearConstructionDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !drawing_) return kStatusNothingDone;
  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  // Without the layer nothing is a construction graphic (id 0 is "no layer").
  const uint16_t layer = LayerGetID(drawing_, kConstructionName);
  MODLXResult(1);
  VertexRecord* at = VertexNewEx(VertexGetX(point), VertexGetY(point), VertexGetZ(point));
  VertexRecord* nearest = VertexNewEx(0, 0, 0);
  GraphicRecord* scratch = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
  const double aperture = GetPickAperture(drawing_);
  GraphicRecord* hit = nullptr;
  // If any of the three could not be made, the search is skipped, but those that were made are
  // still disposed below.
  const bool made = at && nearest && scratch;
  const double d = made && root ? GraphicGetDistanceEx(root, nullptr, at, nullptr, nearest, scratch, &hit, aperture,
                                                       3587, regen_id_, 1)
                                : -1;
  if (at) VertexDispose(&at);
  if (nearest) VertexDispose(&nearest);
  if (scratch) GraphicDispose(&scratch);
  if (!made) {
    MODLXResult(1);
    return kStatusFailed;
  }
  // The hit must be nearer than the aperture (a distance equal to it is a miss) and lie on the
  // construction layer. Otherwise the tool beeps, changes nothing and waits for another click.
  if (d < 0 || d >= aperture || !hit || layer == 0 || static_cast<uint16_t>(GraphicGetLayer(hit)) != layer) {
    MODLXResult(1);
    MessageBeep(MB_ICONEXCLAMATION);
    return kStatusNothingDone;
  }
  char title[64];
  // A missing string leaves the undo title empty but does not stop the deletion.
  if (!LoadStringLine(title, kDeleteTitle, sizeof title, 1)) title[0] = 0;
  UndoEngineStartRecord(drawing_, title);
  {
    UndoRecordScope scope(drawing_);
    if (viewport_) GraphicDrawEx2(hit, nullptr, viewport_, 3, 1);
    // The graphic is not disposed, only marked as no longer normal and entered in the undo record,
    // so that undo can bring it back.
    GraphicSetNormal(hit, 0);
    UndoEngineAddGraphic(drawing_, hit);
  }
  // The deleted graphic may have reached furthest out, so the root's extents have to be worked out
  // again.
  GraphicSetExtentsDirty(root, 1);
  DrawingSetModified(drawing_, 1);
  if (view_window_) UpdateWindow(view_window_);
  return EngineOutOfMemory() ? kStatusFailed : kStatusNothingDone;
}

}  // namespace qv::tools
