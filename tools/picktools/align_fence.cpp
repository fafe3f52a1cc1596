// Align Line and Select by Fence: the rubber line across the view and the
// move of each selected graphic by the nearer side of its box taken in the
// line's direction (dimensions that follow replaced by plain copies first);
// the fence placed point by point with its closing rubber band, and the
// selection made the selectable graphics inside it.
#include "align_fence.h"

#include <cmath>

#include "copy_tools.h"
#include "frame.h"
#include "generated.h"
#include "mirror_vector.h"
#include "select_tool.h"
#include "selection.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {

// A replaced original loses its normal state, so a pass with this filter finds the moved copies
// and skips the graphics they stand in for.
constexpr int32_t kNormalSelected = GRAPHIC_NORMAL | GRAPHIC_SELECTED;

// The graphic recorded as replaced in the open undo record and the copy as added; false when either cannot be recorded.
bool RecordReplaced(DrawingRecord* drawing, GraphicRecord* old_graphic, GraphicRecord* copy) {
  // The original is recorded first, and if that fails the copy is not offered to the undo record
  // at all.
  return UndoEngineAddGraphic(drawing, old_graphic) && UndoEngineAddGraphic(drawing, copy);
}

}  // namespace

// --- Align Line ------------------------------------------------------------------

CAlignLineDragger::CAlignLineDragger() {
  locked_[0] = self_updated_[0] = 0;
  changed_[0] = 1;
  first_vertex_ = VertexNewEx(0, 0, 0);
}

int32_t CAlignLineDragger::reset(DrawingRecord* drawing) {
  // Taken before CDragger::reset runs, while drawing_ still tells whether the tool was already
  // attached.
  const bool bound = drawing && drawing_;  // a second reset on a drawing ends the tool
  if (line_) {
    XorDraw(line_, drawing_ ? viewport_ : nullptr);
    DropLine();
  }
  // A locked angle survives the reset; otherwise the line goes back to angle 0, direction (1, 0).
  if (!locked_[0]) {
    angle_ = 0, direction_[0] = 1, direction_[1] = 0;
    changed_[0] = 1;
  }
  self_updated_[0] = 0;
  select_tool_ = SelectToolOf(previous_);
  // The tool works on the Select tool's selection, so without one it ends before the base class is
  // reset.
  if (!select_tool_) return 0x4000;
  const int32_t r = CDragger::reset(drawing);
  MODLXResult(1);
  return bound ? 0x4000 : r;
}

// The first point creates the rubber line and moves to step 1; the second runs the whole operation
// through Align. A null point changes nothing.
int32_t CAlignLineDragger::nextpoint(VertexRecord* point, int32_t flags) {
  if (!point) return 1;
  if (step_ == 1) return Align(point, flags);
  if (step_ != 0) return 1;
  if (!NewLine(point)) return 0x4000;
  step_ = 1;
  draw();
  if (first_vertex_) VertexSet(first_vertex_, first_[0], first_[1], VertexGetZ(point));
  return 6;
}

int32_t CAlignLineDragger::Align(VertexRecord* point, int32_t flags) {
  // Brings the line to the final point first, since MoveSelection measures against line_start_ and
  // line_end_.
  drag(point, flags);
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  VertexRecord* p0 = line_start_ ? VertexCopy(line_start_, nullptr) : nullptr;
  erase();
  if (select_tool_) select_tool_->erase();
  if (!root || !p0 || !select_tool_) {
    VertexDispose(&p0);
    DropLine();
    return p0 ? 0x4000 : 0xC000;
  }
  // Protected graphics are refused before anything moves.
  if (CheckSelectionChangeable(root, GRAPHIC_SELECTED)) {
    VertexDispose(&p0);
    DropLine();
    select_tool_->reset(drawing_);
    return 0x4000;
  }
  char title[64];
  ToolTitle(tool_index(), title, sizeof title);
  // The undo record is opened only after the checks above, so a refused alignment leaves no undo
  // step.
  UndoEngineStartRecord(drawing_, title);
  bool ok = true;
  {
    UndoRecordScope scope(drawing_);
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Both matrices turn about the line's start: to_line by -angle_, so the line runs along x, and
    // back by the same angle the other way, to return points to drawing coordinates.
    Matrix* to_line = MatrixRotateZEx(nullptr, -angle_, p0);
    Matrix* back = MatrixRotateZEx(nullptr, angle_, p0);
    ok = to_line && back && MoveSelection(root, to_line, back);
    MatrixDispose(&to_line);
    MatrixDispose(&back);
    // The line must outlive MoveSelection, which still reads its two end vertices.
    DropLine();
    if (viewport_) {
      uintptr_t it = 0;
      for (GraphicRecord* g = GraphicFirst(root, &it, 0, kNormalSelected); g; g = GraphicNext(root, &it, 0, kNormalSelected))
        GraphicDrawEx2(g, nullptr, viewport_, 2, 1);
    }
    SetCursor(previous);
    // The Select tool's box is built around the moved selection.
    select_tool_->reset(drawing_);
  }
  VertexDispose(&p0);
  MODLXResult(1);
  return ok ? 0x4000 : 0xC000;
}

// Each graphic is replaced by a shifted copy instead of being changed, so undo has both the old
// and the new one. For a line along y = 0 and a box from y = 2 to y = 5, the squared distances are
// 25 for the upper corner and 4 for the lower, so the shift is (0, -2) and the lower side lands on
// the line.
bool CAlignLineDragger::MoveSelection(GraphicRecord* root, const Matrix* to_line, const Matrix* back) {
  uintptr_t it = 0;
  // Links of selected associates go first, each with its undo item.
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, kNormalSelected | GRAPHIC_LINK_ASSOCIATE); g;
       g = GraphicNext(root, &it, 0, kNormalSelected | GRAPHIC_LINK_ASSOCIATE))
    DeleteGraphicLinks(g, drawing_, drawing_);
  // Dimensions that follow a selected graphic are replaced by plain copies,
  // so that undo brings back the ones the move updates in place.
  constexpr int32_t kByAssociation = GRAPHIC_NORMAL | GRAPHIC_SELECTED_BY_ASSOC;
  GraphicRecord* next = GraphicFirst(root, &it, 0, kByAssociation);
  for (GraphicRecord* g = next; g; g = next) {
    // The next graphic is fetched before g is replaced, because clearing its normal state takes g
    // out of the filter being walked.
    next = GraphicNext(root, &it, 0, kByAssociation);
    GraphicRecord* c = GraphicCopyEx(g, nullptr, 0, 7);
    if (!c) return false;
    GraphicInsert(root, g, c);
    if (viewport_) GraphicDrawEx2(g, nullptr, viewport_, 3, 1);
    // The original is not disposed here: it stays as a non-normal graphic that the undo record
    // refers to.
    GraphicSetNormal(g, 0);
    if (!RecordReplaced(drawing_, g, c)) return false;
  }
  VertexRecord* corners[2] = {VertexNewEx(0, 0, 0), VertexNewEx(0, 0, 0)};
  VertexRecord* feet[2] = {VertexNewEx(0, 0, 0), VertexNewEx(0, 0, 0)};
  VertexRecord* by = VertexNewEx(0, 0, 0);
  // A failed allocation skips the loop but still reaches the disposal at the end, so the vertices
  // that were created are released.
  bool ok = corners[0] && corners[1] && feet[0] && feet[1] && by;
  next = ok ? GraphicFirst(root, &it, 0, kNormalSelected) : nullptr;
  for (GraphicRecord* g = next; ok && g; g = next) {
    next = GraphicNext(root, &it, 0, kNormalSelected);
    // The box in the line's direction: the copy turned so that the line runs along x.
    GraphicRecord* turned = GraphicCopyEx(g, to_line, reinterpret_cast<intptr_t>(viewport_), 5);
    const Extents* e = turned ? GraphicGetExtentsSel(turned, 0) : nullptr;
    if (!e) {
      GraphicDispose(&turned);
      ok = false;
      break;
    }
    // Two opposite corners are enough, as the box's sides run parallel or at right angles to the
    // line. They are copied out before the turned copy that supplied the extents is disposed.
    VertexSet(corners[0], ExtentsGetX2(e), ExtentsGetY2(e), 0);
    VertexSet(corners[1], ExtentsGetX1(e), ExtentsGetY1(e), 0);
    GraphicDispose(&turned);
    double d[2];
    for (int32_t i = 0; i < 2; ++i) {
      VertexTransform(corners[i], back);
      // The corner is back in drawing coordinates here, like the line's ends; feet[i] receives the
      // point on the line that the shift below aims at. Squared distances suffice because they are
      // only compared.
      d[i] = LineGetDistanceSQR(line_start_, line_end_, corners[i], feet[i], HUGE_VAL);
    }
    const int32_t k = d[1] < d[0] ? 1 : 0;  // equal distances take the upper corner
    // The shift runs from the nearer corner to its foot, so the graphic moves at right angles to
    // the line and keeps its position along it.
    VertexSet(by, VertexGetX(feet[k]) - VertexGetX(corners[k]), VertexGetY(feet[k]) - VertexGetY(corners[k]),
              VertexGetZ(feet[k]) - VertexGetZ(corners[k]));
    Matrix* m = MatrixOffsetEx(nullptr, by);
    GraphicRecord* c = m ? GraphicCopyEx(g, m, 0, 7) : nullptr;
    MatrixDispose(&m);
    if (!c) {
      ok = false;
      break;
    }
    GraphicInsert(root, g, c);
    if (viewport_) GraphicDrawEx2(g, nullptr, viewport_, 3, 1);
    DropGeneratedChildren(g);
    GraphicSetNormal(g, 0);
    // Keeps the selection on the moved graphics, which is what Align's redraw loop looks for.
    GraphicSetSelected(c, 1);
    if (!RecordReplaced(drawing_, g, c)) {
      ok = false;
      break;
    }
    // Associates are switched from g to its copy only once both are in the undo record.
    if (GraphicGetSubjectRecursive(c)) LinkUpdateAssociates(drawing_, g, c, 1, root);
  }
  for (VertexRecord* v : {corners[0], corners[1], feet[0], feet[1], by}) VertexDispose(&v);
  return ok;
}

int32_t CAlignLineDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index != 0 || !drawing_) return 0;
  TableRecord* vars = DrawingGetTable(drawing_, kDrawingVariables);
  const double a = vars && text ? UnitsAngleUToI(vars, UnitsTextToAngle(vars, text), 0) : 0;
  // Text that gives no finite number, or the current angle, leaves the line alone. The line is
  // erased while angle_ still has its old value, then drawn with the new one; a right angle gives
  // direction (0, 1).
  if (std::isfinite(a) && DoubleVsDouble(&a, &angle_) != 0) {
    erase();
    angle_ = a;
    direction_[0] = std::cos(a), direction_[1] = std::sin(a);
    draw();
  }
  MODLXResult(1);
  return 0;
}

// --- Select by Fence ------------------------------------------------------------

CFenceSelectDragger::~CFenceSelectDragger() {
  Clear();
  MatrixDispose(&work_plane_);
  MODLXResult(1);
}

// Drawing in XOR a second time takes a shape off the screen, so this must run while viewport_ is
// still the view it was drawn in. The three vertex pointers refer to vertices inside rubber_, so
// they are only cleared, never disposed.
void CFenceSelectDragger::Clear() {
  Viewport* view = drawing_ ? viewport_ : nullptr;
  if (fence_) XorDraw(fence_, view);
  GraphicDispose(&fence_);
  if (rubber_) XorDraw(rubber_, view);
  GraphicDispose(&rubber_);
  first_ = cursor_ = last_ = nullptr;
}

int32_t CFenceSelectDragger::reset(DrawingRecord* drawing) {
  // Comes before the base reset, which may change the drawing and view that the old shapes were
  // drawn in.
  Clear();
  const int32_t r = CDragger::reset(drawing);
  // The work plane is copied once and kept through later resets until the destructor, so the fence
  // stays in the plane the tool started with.
  if (drawing_ && !work_plane_) {
    if (const Matrix* plane = WorkPlaneGetMatrix(drawing_)) work_plane_ = MatrixCopyEx(plane);
  }
  MODLXResult(1);
  return r;
}

int32_t CFenceSelectDragger::cancel() {
  reset(nullptr);
  return 0x4000;
}

// One call shows the shapes and the next removes them, which is why erase() simply calls this.
// Calls must stay paired around every change to fence_ or rubber_.
void CFenceSelectDragger::draw() {
  if (!drawing_ || !viewport_) return;
  XorDraw(fence_, viewport_);
  XorDraw(rubber_, viewport_);
  MODLXResult(1);
}

void CFenceSelectDragger::paint() {
  CDragger::paint();
  draw();
}

int32_t CFenceSelectDragger::drag(VertexRecord* point, int32_t) {
  if (point && step_ >= 1 && rubber_ && cursor_) {
    Viewport* view = drawing_ ? viewport_ : nullptr;
    XorDraw(rubber_, view);
    VertexSet(cursor_, VertexGetX(point), VertexGetY(point), VertexGetZ(point));
    XorDraw(rubber_, view);
  }
  return EngineOutOfMemory() ? 0xC000 : 1;
}

// Points A, B, C trace as follows. A makes a rubber band A to cursor; B makes the fence A-B and
// extends the rubber band to A, cursor, B, so it previews both the next side and the closing one;
// C moves its last vertex to C and adds C to the fence.
int32_t CFenceSelectDragger::nextpoint(VertexRecord* point, int32_t flags) {
  if (!point) return 1;
  // Puts cursor_ on the clicked point; on the first click there is no rubber band yet, so nothing
  // moves.
  if (const int32_t r = drag(point, 0); r & 0xC000) return r;
  (void)flags;
  const int32_t old_step = step_++;
  Viewport* view = drawing_ ? viewport_ : nullptr;
  bool ok = true;
  if (old_step == 0) {
    rubber_ = NewFeedbackGraphic(GRAPHIC_KIND_VERTEX);
    // The point is added twice: first_ stays as the fence's start while cursor_ follows the
    // pointer.
    ok = rubber_ && (first_ = GraphicVertexAdd(rubber_, point)) && (cursor_ = GraphicVertexAdd(rubber_, point));
    if (ok) {
      // The rubber band is not kept visible on its own: only the fence is.
      prGraphicSetFlags(rubber_, prGraphicGetFlags(rubber_) & ~static_cast<uint32_t>(GRAPHIC_ALWAYS_VISIBLE));
      if (work_plane_) GraphicSetMatrix(rubber_, work_plane_);
      if (drawing_) SetAuxiliaryPen(rubber_, drawing_);
      XorDraw(rubber_, view);
    }
  } else if (old_step == 1) {
    fence_ = NewFeedbackGraphic(GRAPHIC_KIND_VERTEX);
    ok = fence_ && GraphicVertexAdd(fence_, first_) && GraphicVertexAdd(fence_, cursor_);
    if (ok) {
      if (work_plane_) GraphicSetMatrix(fence_, work_plane_);
      if (drawing_) SetAuxiliaryPen(fence_, drawing_);
      XorDraw(fence_, view);
      // The two-vertex band is taken off the screen before a third vertex changes its shape, then
      // drawn again.
      XorDraw(rubber_, view);
      last_ = GraphicVertexAdd(rubber_, cursor_);
      ok = last_ != nullptr;
      XorDraw(rubber_, view);
    }
  } else {
    // Both shapes are removed before either changes, as XOR can only clear exactly what it drew.
    erase();
    VertexSet(last_, VertexGetX(point), VertexGetY(point), VertexGetZ(point));
    ok = GraphicVertexAdd(fence_, last_) != nullptr;
    draw();
  }
  if (!ok) {
    MODLXResult(1);
    return 0xC000;
  }
  return EngineOutOfMemory() ? 0xC000 : 0x41;
}

int32_t CFenceSelectDragger::onenter() {
  if (step_ == 0 || !cursor_) return 1;
  // A copy is passed because nextpoint writes the point's coordinates into cursor_ itself. Enter
  // thus adds a corner where the pointer last was.
  VertexRecord* at = VertexCopy(cursor_, nullptr);
  if (!at) return 0xC000;
  const int32_t r = nextpoint(at, 0);
  VertexDispose(&at);
  return r;
}

int32_t CFenceSelectDragger::onLocalMenu(int32_t, int32_t command, void* third) {
  if (command == 105) {
    // The menu's point becomes the last corner before the fence is closed; with no point,
    // nextpoint returns 1 and the fence closes on the corners it has.
    const int32_t r = nextpoint(static_cast<VertexRecord*>(third), 0);
    if (r & 0xC000) return r;
    return ondblclk();
  }
  if (command == 104) {
    const int32_t on = IsOpenWindowMode(drawing_) ? 0 : 1;
    SetOpenWindowMode(drawing_, on);
    return on ? 0x80 : 0;
  }
  return 0;
}

int32_t CFenceSelectDragger::ondblclk() {
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  if (fence_ && first_ && root) {
    erase();
    // first_ lives in rubber_, so it must be added to the fence before the rubber band is
    // disposed. The erase above has already taken that band off the screen.
    if (!GraphicVertexAdd(fence_, first_)) {
      MODLXResult(1);
      return 0xC000;
    }
    GraphicSetClosed(fence_, 1);
    GraphicDispose(&rubber_);
    first_ = cursor_ = last_ = nullptr;
    XorDraw(fence_, viewport_);  // shown until the next reset
    const int32_t whole = IsOpenWindowMode(drawing_) ? 0 : 1;
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(root, &it, 0, GRAPHIC_NORMAL); g; g = GraphicNext(root, &it, 0, GRAPHIC_NORMAL)) {
      if (!GraphicIsSelectable(g)) continue;
      const bool inside = GraphicInPolyline(g, fence_, whole) != 0;
      const bool selected = GraphicGetSelected(g) != 0;
      // Only graphics whose state changes are touched and redrawn. Selected ones outside the fence
      // are deselected, so the result replaces the old selection, while graphics that are not
      // selectable keep their state.
      if (inside == selected) continue;
      GraphicSetSelected(g, inside ? 1 : 0);
      if (viewport_) GraphicDrawEx2(g, nullptr, viewport_, 0, 1);
    }
  }
  return EngineOutOfMemory() ? 0xC000 : 0x6030;
}

int32_t CFenceSelectDragger::getfirstLMIDS() {
  walk_index_ = 0;
  // The fence exists from the second point on, so until then the item carries the value 2 in its
  // upper half.
  const bool can_finish = fence_ && GraphicVertexCount(fence_, 0, -1) > 1;
  return 105 | (can_finish ? 0 : 2 << 16);
}

int32_t CFenceSelectDragger::getnextLMIDS() {
  // The walk gives one more item after the first and then 0; getfirstLMIDS must run before it to
  // restart the index.
  if (walk_index_++ != 0) return 0;
  return 104 | (IsOpenWindowMode(drawing_) ? 8 << 16 : 0);
}

}  // namespace qv::tools
