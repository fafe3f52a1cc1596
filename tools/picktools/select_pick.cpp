// CSelectDragger's pointer and key handling: presses, drags and releases in
// the idle and window steps, selection by click (with the pass-through from
// an associate to its subject) and by window, the hand-over to node editing,
// the rubber stamp, the relocation of the reference point and the rotation
// handle, the Shift and Ctrl keys and cancel.
#include <cmath>
#include <vector>

#include "frame.h"
#include "generated.h"
#include "select_tool.h"
#include "selection.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {
// Turns pointer events into selection changes, with step_ deciding what a press, move or release
// means. From idle, a press goes to a handle, else to the box (step 21), else it opens a window
// (step 1). Release then chooses between Pick and WindowSelect by whether the window was dragged,
// and resets the tool when the selection may have changed. Box, axis and window are drawn by XOR,
// so the shown flags must match what is on the view. Stamping (200) and moving a handle (11) have
// steps of their own.
constexpr int32_t kNormalSelected = GRAPHIC_NORMAL | GRAPHIC_SELECTED;
constexpr uint32_t kPickFlags = 0x8FF;
}  // namespace

CSelectDragger::Device CSelectDragger::DevicePoint(const VertexRecord* point, int32_t* x, int32_t* y) const {
  switch (ToDevicePoint(viewport_, point, x, y)) {
    case DevicePointResult::kOk: return Device::kOk;
    case DevicePointResult::kNoMemory: return Device::kNoMemory;
    default: return Device::kOutOfRange;
  }
}

// Searches from the last handle down, so where handles overlap the one with the higher index wins.
// Hidden handles cannot be hit; -1 means none.
int32_t CSelectDragger::HitHandle(int32_t x, int32_t y) const {
  if (!handles_shown_) return -1;
  for (int32_t i = handle_count_ - 1; i >= 0; --i)
    if (handles_[i]->HitTest(x, y)) return i;
  return -1;
}

int32_t CSelectDragger::SelectedCount() const {
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  return root ? GraphicCount(root, 0, kNormalSelected) : 0;
}

int32_t CSelectDragger::nextpoint(VertexRecord* point, int32_t flags) {
  if (!point) return kStatusNothingDone;
  // The work plane's matrix is copied at the first press that finds none held, and later presses
  // use the same copy.
  if (drawing_ && !work_plane_) {
    if (const Matrix* plane = WorkPlaneGetMatrix(drawing_)) work_plane_ = MatrixCopyEx(plane);
    MODLXResult(1);
  }
  switch (step_) {
    case 0: {
      // Handles are tested before the box, since a handle lying over the box would otherwise start
      // a box drag.
      if (handle_count_) {
        int32_t x = 0, y = 0;
        const Device d = DevicePoint(point, &x, &y);
        if (d == Device::kNoMemory) return kStatusNotReady;
        if (d == Device::kOutOfRange) return kStatusNothingDone;
        const int32_t hit = HitHandle(x, y);
        if (hit >= 0) return PressHandle(hit, point);
      }
      // With Shift down a press inside the box falls through to the window, so that a Shift click
      // can add or remove a graphic there. Without Shift, centre_ becomes the pressed point and a
      // copy of the box is kept for the drag.
      if (box_ && !shift_ && VertexInPolyline(point, box_)) {
        step_ = 21;
        drag_point_[0] = VertexGetX(point), drag_point_[1] = VertexGetY(point);
        GraphicDispose(&box_copy_);
        box_copy_ = GraphicCopyEx(box_, nullptr, 0, 5);
        VertexDispose(&centre_);
        centre_ = VertexCopy(point, nullptr);
        MODLXResult(1);
        return kStatusNothingDone;
      }
      window_ = NewToolGraphic(5, VertexGetX(point), VertexGetY(point), true);
      if (window_ && drawing_) SetAuxiliaryPen(window_, drawing_);
      MODLXResult(1);
      if (!window_) return kStatusNotReady;
      // Shown from the first drag on: a band of one point is not worth a dot.
      window_shown_ = 0;
      step_ = 1;
      return kStatusNothingDone;
    }
    case 1:
    case 21:
      // A release still in step 21 was a press on the box without a completed drag start;
      // window_dragged_ is 0 then, so it is handled as a click.
      return Release(point);
    case 11:
      return Relocate(point);
    case 2:
    case 22:
      return Commit(point, flags);
    case 200:
      // One set per click: the press stamps, the release does nothing more.
      return (flags & 1) ? StampAt(point) : kStatusNothingDone;
    default:
      return kStatusNothingDone;
  }
}

int32_t CSelectDragger::Release(VertexRecord* point) {
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  int32_t result = kStatusNothingDone;
  bool changed = true;
  if (!window_dragged_) changed = Pick(point);
  else WindowSelect();
  DisposeWindow();  // taken off the view when a pick that changed nothing left it there
  if (changed) {
    // Pick leaves just_selected_ set for the length of this reset only; it is cleared right after.
    reset(drawing_);
    result = 0x1024;
  }
  just_selected_ = nullptr;
  // Comes after the reset, so node editing starts from the new selection. The hand-over's own
  // result is dropped and the caller gets that of the selection.
  if (ctrl_ || mode_ == 1) NodeEditHandOver();
  step_ = 0;
  window_dragged_ = 0;
  SetCursor(previous);
  MODLXResult(1);
  return result;
}

int32_t CSelectDragger::NodeEditHandOver() {
  if (GetSingleEditableGraphic(drawing_)) {
    // Ctrl is cleared before the menu command runs, so the next release does not hand over again
    // because of the same key press. When no single editable graphic is selected, there is a beep
    // and ctrl_ stays as it is.
    ctrl_ = 0;
    return onLocalMenu(0, 100, nullptr);
  }
  MessageBeep(MB_ICONEXCLAMATION);
  return kStatusNothingDone;
}

// Finds the nearest selectable graphic within the pick aperture, applies the click to the
// selection and may pass it on to a dimension's subject. Returns false only when the selection was
// left alone without a beep, for an empty spot inside the box; Release then skips the reset.
bool CSelectDragger::Pick(VertexRecord* point) {
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  if (!root || !viewport_) return false;
  const double aperture = GetPickAperture(drawing_);
  VertexRecord* view_point = VertexNewEx(0, 0, 0);
  VertexRecord* nearest = VertexNewEx(0, 0, 0);
  VertexRecord* best_nearest = VertexNewEx(0, 0, 0);
  GraphicRecord* scratch = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* best = nullptr;
  if (view_point && nearest && best_nearest && scratch) {
    CSystemUserToViewport(viewport_, work_plane_, point, view_point);
    const Matrix* view_matrix = ViewportGetMatrix(viewport_);
    GraphicRecord* continuation = nullptr;
    GraphicRecord* hit = nullptr;
    double best_distance = 0;
    for (double d = GraphicGetDistanceEx(root, &continuation, view_point, view_matrix, nearest, scratch, &hit, aperture,
                                         kPickFlags, 0, 1);
         d >= 0 && hit;
         d = GraphicGetDistanceEx(root, &continuation, view_point, view_matrix, nearest, scratch, &hit, aperture,
                                  kPickFlags, 0, 1)) {
      // Only a strictly smaller distance replaces the best hit, so of two graphics equally far
      // away the one met first is kept.
      if (!GraphicIsSelectable(hit) || (best && d >= best_distance)) continue;
      best = hit;
      best_distance = d;
      // The next distance call writes into nearest again, so the best hit's point is saved; the
      // search for a subject compares against it.
      VertexSet(best_nearest, VertexGetX(nearest), VertexGetY(nearest), VertexGetZ(nearest));
    }
  }
  MODLXResult(1);
  bool changed = true;
  if (!best && box_ && VertexInPolyline(point, box_)) {
    changed = false;  // a click inside the box on empty space keeps everything
  } else {
    erase();
    const int32_t selected = SelectedCount();
    const bool had_selection = selected > 0;
    if (!shift_) {
      // The walk ends with the last selected graphic.
      int32_t left = selected;
      uintptr_t it = 0;
      for (GraphicRecord* g = GraphicFirst(root, &it, 0, kNormalSelected); g && left > 0;
           g = GraphicNext(root, &it, 0, kNormalSelected)) {
        // Counted before the test for best, because best may itself be one of the selected
        // graphics.
        --left;
        if (g == best) continue;
        GraphicSetSelected(g, 0);
        GraphicDrawEx2(g, nullptr, viewport_, 3, 1);
      }
    }
    if (!best) {
      // Clicking empty space without Shift clears an existing selection silently. The beep is for
      // a click that had nothing to clear, or for a Shift click, which clears nothing.
      if (!had_selection || shift_) MessageBeep(MB_ICONEXCLAMATION);
    } else {
      GraphicSetSelected(best, shift_ ? !GraphicGetSelected(best) : 1);
      GraphicRecord* subject = nullptr;
      if (prGraphicGetFlags(best) & GRAPHIC_LINK_ASSOCIATE) {
        // A click where a dimension touches its subject picks the subject.
        VertexRecord* world = VertexNewEx(0, 0, 0);
        VertexRecord* near = VertexNewEx(0, 0, 0);
        if (world && near && scratch) {
          WorkPlaneToWorld(drawing_, point, world, nullptr);
          uintptr_t it = 0;
          for (uint16_t k = LinkGetFirst(drawing_, &it, nullptr, best); k && !subject;
               k = LinkGetNext(drawing_, &it, nullptr, best)) {
            GraphicRecord* s = DrawingGetGraphicFromID(drawing_, LinkGetSubjectID(drawing_, k));
            GraphicRecord* h = nullptr;
            if (!s || GraphicGetDistanceEx(s, nullptr, world, nullptr, near, scratch, &h, aperture, kPickFlags, 0, 1) < 0)
              continue;
            WorldToWorkPlane(drawing_, near, near, nullptr);
            // A subject is taken only if its own nearest point, brought back to the work plane, is
            // the very point where the associate was hit. The first such link ends the search.
            if (VertexEqual(near, best_nearest)) subject = s;
          }
        }
        VertexDispose(&world);
        VertexDispose(&near);
        if (subject) {
          // The associate's state was already changed above, so a Shift click reads the new one.
          // If it was unselected, it is now selected, and the selection passes to the subject. If
          // it was selected, it is now off; it is then selected again and the subject is
          // deselected instead.
          const bool to_subject = !shift_ || GraphicGetSelected(best);
          GraphicSetSelected(best, to_subject ? 0 : 1);
          GraphicSetSelected(subject, to_subject ? 1 : 0);
        }
      }
      GraphicDrawEx2(best, nullptr, viewport_, 0, 1);
      if (subject) GraphicDrawEx2(subject, nullptr, viewport_, 0, 1);
      just_selected_ = subject && GraphicGetSelected(subject) ? subject : best;
    }
  }
  VertexDispose(&view_point);
  VertexDispose(&nearest);
  VertexDispose(&best_nearest);
  GraphicDispose(&scratch);
  MODLXResult(1);
  return changed;
}

void CSelectDragger::WindowSelect() {
  // The feedback is taken off before any graphic is redrawn, but window_ itself must survive until
  // the loop ends, since it is the polyline tested; Release disposes of it afterwards.
  erase();
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  if (!root || !window_) return;
  const int32_t whole = IsOpenWindowMode(drawing_) ? 0 : 1;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, GRAPHIC_NORMAL); g; g = GraphicNext(root, &it, 0, GRAPHIC_NORMAL)) {
    // Only a graphic whose state may change is asked whether it is selectable.
    const bool inside = GraphicInPolyline(g, window_, whole) == 1;
    if (!inside && (shift_ || !GraphicGetSelected(g))) continue;
    if (!GraphicIsSelectable(g)) continue;
    // A graphic whose state stays is not drawn again.
    if (inside) {
      const int32_t was = GraphicGetSelected(g) ? 1 : 0;
      // Without Shift the window sets the selection: graphics inside are selected and selected
      // ones outside are dropped. With Shift it inverts those inside and leaves the rest alone.
      const int32_t now = shift_ ? !was : 1;
      if (now == was) continue;
      GraphicSetSelected(g, now);
      if (viewport_) GraphicDrawEx2(g, nullptr, viewport_, 0, 1);
    } else if (!shift_ && GraphicGetSelected(g)) {
      GraphicSetSelected(g, 0);
      if (viewport_) GraphicDrawEx2(g, nullptr, viewport_, 0, 1);
    }
  }
  MODLXResult(1);
}

int32_t CSelectDragger::drag(VertexRecord* point, int32_t flags) {
  int32_t result = refresh_cursor_ ? 3 : 1;
  // Flag bits 8 and 4 say that Ctrl and Shift are still down. When a bit is missing although the
  // key is noted as held, the key-up is made up for here, even without a point.
  if (ctrl_ && !(flags & 8)) {
    shiftup(17);
    result |= 2;
  }
  if (shift_ && !(flags & 4)) {
    shiftup(16);
    result |= 2;
  }
  if (!point) return result;
  if (step_ == 0 && handle_count_) {
    if (!(flags & 2) || !ctrl_) {
      int32_t x = 0, y = 0;
      const Device d = DevicePoint(point, &x, &y);
      if (d == Device::kNoMemory) return kStatusNotReady;
      if (d == Device::kOutOfRange) return result;
      const int32_t i = HitHandle(x, y);
      const int32_t number = i >= 0 ? handles_[i]->GetHandleNumber() : 0;
      // Bit 2 of the result is added only when the pointer enters, leaves or changes a handle, not
      // on every move; 0 stands for no handle.
      if (number != hovered_) {
        hovered_ = number;
        result |= 2;
      }
    } else {
      shiftup(17);
      result |= 2;
    }
  } else if ((step_ == 2 || step_ == 21 || step_ == 22) && box_) {
    result = TransformDrag(point, flags, result);
  } else if (step_ == 200 && box_) {
    // The box follows the pointer.
    if (box_shown_) XorDraw(box_);
    // The box moves by the step since the last pointer position: from (2, 3) to (5, 7) it shifts
    // by (3, 4). That is why drag_point_ is brought up to date after each move.
    MoveBox(VertexGetX(point) - drag_point_[0], VertexGetY(point) - drag_point_[1]);
    XorDraw(box_);
    box_shown_ = 1;
    drag_point_[0] = VertexGetX(point), drag_point_[1] = VertexGetY(point);
    MODLXResult(1);
  } else if (step_ == 1 && window_) {
    ShowWindow(false);
    // Vertex 0 stays at the pressed corner and the other three follow: from (1, 1) to (4, 3) they
    // become (4, 1), (4, 3) and (1, 3).
    VertexRecord* first = GraphicVertexAt(window_, 0);
    const double x0 = VertexGetX(first), y0 = VertexGetY(first);
    const double x = VertexGetX(point), y = VertexGetY(point);
    VertexSet(GraphicVertexAt(window_, 1), x, y0, 0);
    VertexSet(GraphicVertexAt(window_, 2), x, y, 0);
    VertexSet(GraphicVertexAt(window_, 3), x0, y, 0);
    ShowWindow(true);
    // Only a move with the button down makes this a window selection; otherwise the release is
    // still taken as a click.
    if (flags & 1) window_dragged_ = 1;
    MODLXResult(1);
  }
  return result;
}

int32_t CSelectDragger::StartStamp(VertexRecord* pointer) {
  if (!box_ || !handle_count_) return kStatusNothingDone;
  erase();
  // Has to come before the copy of the box is renewed below, so that the new copy shows the
  // restored box and not one in mid-drag.
  if (step_ != 0) RestoreBox();
  active_ = handles_[8];
  VertexDispose(&centre_);
  GraphicDispose(&box_copy_);
  box_copy_ = GraphicCopyEx(box_, nullptr, 0, 5);
  centre_ = handles_[8]->GetPosition(nullptr);
  MODLXResult(1);
  if (!box_copy_ || !centre_) {
    // Without both the copy and the centre, stamping cannot start: what was made is freed and the
    // tool returns to idle with box, axis and handles shown.
    GraphicDispose(&box_copy_);
    VertexDispose(&centre_);
    active_ = nullptr;
    step_ = 0;
    box_shown_ = axis_shown_ = handles_shown_ = 1;
    draw();
    return kStatusNotReady;
  }
  drag_point_[0] = VertexGetX(centre_), drag_point_[1] = VertexGetY(centre_);
  box_shown_ = 1;
  draw();
  if (pointer) drag(pointer, 0);
  step_ = 200;
  return 0x103;
}

void CSelectDragger::MoveBox(double dx, double dy) {
  VertexRecord* by = VertexNewEx(dx, dy, 0);
  Matrix* m = by ? MatrixOffsetEx(nullptr, by) : nullptr;
  if (m) {
    // The box's own matrix is taken off while it is shifted and the work plane's put back
    // afterwards, so the offset acts on the box's plane coordinates.
    GraphicSetMatrix(box_, nullptr);
    GraphicTransform(box_, m, 0, 0);
    if (work_plane_) GraphicSetMatrix(box_, work_plane_);
  }
  MatrixDispose(&m);
  VertexDispose(&by);
  MODLXResult(1);
}

// One set of copies of the selection offset by the point minus the transform
// centre, in one undo record; the sources stay selected and in place.
int32_t CSelectDragger::StampAt(VertexRecord* point) {
  erase();
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  if (!root || !centre_) return kStatusNothingDone;
  if (CheckSelectionChangeable(root, kNormalSelected)) {
    // The box back around the selection; the stamp goes on from there.
    reset(drawing_);
    erase();
    // The reset has left stamping, so the step, the active handle and the drag point are set up
    // again around the fresh centre.
    step_ = 200;
    if (box_ && handle_count_) active_ = handles_[8];
    if (centre_) drag_point_[0] = VertexGetX(centre_), drag_point_[1] = VertexGetY(centre_);
    box_shown_ = 1;
    draw();
    return kStatusNothingDone;
  }
  // Each stamp is measured from the sources, not from the last copy. With the centre at (10, 10),
  // clicks at (25, 10) and (40, 10) give offsets of (15, 0) and (30, 0).
  VertexRecord* by = VertexNewEx(VertexGetX(point) - VertexGetX(centre_), VertexGetY(point) - VertexGetY(centre_),
                                 VertexGetZ(point) - VertexGetZ(centre_));
  Matrix* m = by ? MatrixOffsetEx(nullptr, by) : nullptr;
  VertexDispose(&by);
  if (m) {
    char title[64];
    if (!LoadStringLine(title, 300, sizeof title, 1)) title[0] = 0;
    UndoEngineStartRecord(drawing_, title);
    UndoRecordScope scope(drawing_);
    // Copies are appended deselected, so the walk does not reach them.
    std::vector<GraphicRecord*> copies;
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(root, &it, 0, kNormalSelected); g; g = GraphicNext(root, &it, 0, kNormalSelected)) {
      GraphicRecord* c = GraphicCopyEx(g, m, 0, 5);
      if (!c || !AppendCopy(root, g, c, 0)) break;  // what was made stays in the record
      copies.push_back(c);
    }
    UpdateAssociatedDimensions(drawing_, m, viewport_, 1);
    // The links of copied associates are collected in a second pass, when the copies have all been
    // appended.
    for (GraphicRecord* c : copies)
      if (prGraphicGetFlags(c) & GRAPHIC_LINK_ASSOCIATE) LinkCollectAllSubjects(drawing_, c);
    MatrixDispose(&m);
  }
  MODLXResult(1);
  box_shown_ = 1;
  draw();
  return kStatusNothingDone;
}

int32_t CSelectDragger::Relocate(VertexRecord* point) {
  if (!active_ || !reference_ || !rotation_vertex_) {
    step_ = 0;
    return kStatusNothingDone;
  }
  const double px = VertexGetX(point), py = VertexGetY(point), pz = VertexGetZ(point);
  active_->SetPosition(px, py);
  if (active_->GetHandleNumber() == 1) {
    // Until it has been placed by hand, the rotation handle keeps its distance from the reference
    // point. A move from (0, 0) to (2, 1) takes it from (0, 5) to (2, 6). This must precede the
    // update of reference_, whose old position gives the shift.
    if (!rotation_placed_) {
      VertexSet(rotation_vertex_, VertexGetX(rotation_vertex_) + px - VertexGetX(reference_),
                VertexGetY(rotation_vertex_) + py - VertexGetY(reference_), VertexGetZ(rotation_vertex_));
      handles_[9]->SetPosition(VertexGetX(rotation_vertex_), VertexGetY(rotation_vertex_));
    }
    VertexSet(reference_, px, py, pz);
    VertexDispose(&centre_);
    centre_ = VertexCopy(reference_, nullptr);
    const double cx = (VertexGetX(corner_a_) + VertexGetX(corner_c_)) / 2;
    const double cy = (VertexGetY(corner_a_) + VertexGetY(corner_c_)) / 2;
    const bool at_centre = DoubleVsDouble(&px, &cx) == 0 && DoubleVsDouble(&py, &cy) == 0;
    // A point dropped on the middle of the box is the default, so null is passed and the graphic's
    // own reference point is removed.
    StoreReferencePoint(at_centre ? nullptr : point);
    if (SelectedCount() > 1 && box_) XorDraw(box_);
  } else {
    VertexSet(rotation_vertex_, px, py, pz);
    rotation_placed_ = 1;
  }
  axis_shown_ = 1;
  if (axis_) XorDraw(axis_);
  // Repaints what is pending at once, so that it does not paint over the handles drawn next.
  if (view_window_) UpdateWindow(view_window_);
  active_ = nullptr;
  handles_shown_ = 1;
  for (int32_t i = 0; i < handle_count_; ++i) handles_[i]->UpdateInViewport(viewport_);
  step_ = 0;
  last_point_[0] = VertexGetX(reference_), last_point_[1] = VertexGetY(reference_), last_point_[2] = VertexGetZ(reference_);
  MODLXResult(1);
  return 0x1042;
}

// The single selected graphic gets the reference point (none: its own is
// removed) through a copy that replaces it (or, in copy mode, joins it).
void CSelectDragger::StoreReferencePoint(const VertexRecord* point) {
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  // With two or more graphics selected nothing is stored in the drawing; the moved point then
  // lives only in this tool.
  if (!root || SelectedCount() >= 2) return;
  uintptr_t it = 0;
  GraphicRecord* g = GraphicFirst(root, &it, 0, kNormalSelected);
  if (!g) return;
  char title[64];
  if (!LoadStringLine(title, copy_mode_ ? 300 : 305, sizeof title, 1)) title[0] = 0;
  UndoEngineStartRecord(drawing_, title);
  UndoRecordScope scope(drawing_);
  GraphicRecord* c = GraphicCopyEx(g, nullptr, 0, copy_mode_ ? 5 : 7);
  if (!c) return;
  GraphicSetReferencePoint(c, point);
  if (copy_mode_) {
    if (!AppendCopy(root, g, c, 1)) return;
    // In copy mode the selection passes from the original, which keeps its old reference point, to
    // the copy.
    GraphicSetSelected(g, 0);
    if (viewport_) GraphicDrawEx2(g, nullptr, viewport_, 1, 1);
    if (prGraphicGetFlags(c) & GRAPHIC_LINK_ASSOCIATE) LinkCollectAllSubjects(drawing_, c);
  } else {
    ReplaceWithCopy(root, g, c, true);
  }
  MODLXResult(1);
}

int32_t CSelectDragger::cancancel() { return step_ != 0 || handles_shown_ ? 1 : 0; }

// Works in two stages: during an action it ends that action and keeps the selection, and only in
// the idle step does it deselect everything.
int32_t CSelectDragger::cancel() {
  if (step_ == 1) {
    DisposeWindow();
    window_dragged_ = 0;
    hovered_ = 0;
  }
  if (step_ == 0) {
    erase();
    DeselectAll(drawing_);
    return reset(drawing_) | 0x42;
  }
  erase();
  if (step_ == 2 || step_ == 21 || step_ == 22) {
    // The drag's factors and angle are dropped with it.
    scale_x_ = scale_y_ = 1.0;
    rotation_ = box_angle_;
    angle_captured_ = 0;
    changed_[0] = changed_[1] = changed_[2] = 1;
    // A press inside the box had put the pressed point into centre_, so the centre goes back to
    // the reference point.
    VertexDispose(&centre_);
    if (reference_) centre_ = VertexCopy(reference_, nullptr);
  }
  if (box_) {
    RestoreBox();
    active_ = nullptr;
    box_shown_ = axis_shown_ = handles_shown_ = 1;
  }
  step_ = 0;
  draw();
  return 0x42;
}

}  // namespace qv::tools
