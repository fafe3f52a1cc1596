// CSelectDragger's transforms: a press on a handle, the box following the
// pointer (move, rotation, free and proportional scaling), the commit of a
// drag as one undo record, the typed factors and angle with their validity
// check, Enter, and the Shift and Ctrl keys during a drag.
#include <cmath>
#include <vector>

#include "frame.h"
#include "generated.h"
#include "select_tool.h"
#include "selection.h"
#include "utilities.h"
#include "win/ui.h"
#include "win/window.h"

namespace qv::tools {

namespace {

constexpr int32_t kNormalSelected = GRAPHIC_NORMAL | GRAPHIC_SELECTED;
// The square root of the largest single-precision value: no transformed
// box corner or axis point may go beyond it.
constexpr double kLargestCoordinate = 1.844674352395373e19;
// Up to this many moved graphics the screen area of each is invalidated;
// beyond it the whole view is, once (the view's update region grows with
// every rectangle added to it).
constexpr size_t kInvalidateEach = 256;

double Mid(double a, double b) { return (a + b) / 2; }

// The angle of the vector from (x0, y0) to (x1, y1); 0 when the points are equal.
double AngleTo(double x0, double y0, double x1, double y1) {
  return x0 == x1 && y0 == y1 ? 0 : std::atan2(y1 - y0, x1 - x0);
}

// The next matrix of a chain: the old one disposed.
void Chain(Matrix** m, Matrix* next) {
  MatrixDispose(m);
  *m = next;
}

}  // namespace

// Turns by -first so the box's sides lie along the axes, scales there, then turns by then; all
// three steps are about centre. Equal angles give a pure stretch along the box's own sides, and
// different ones add a net turn of then - first. The caller disposes the result.
Matrix* TurnScaleTurn(const VertexRecord* centre, double first, double sx, double sy, double then) {
  VertexRecord* factors = VertexNewEx(sx, sy, 1);
  if (!factors) return nullptr;
  Matrix* m = MatrixRotateZEx(nullptr, -first, centre);
  // Chain stores the new matrix even when it is null, so a failed step skips the remaining ones
  // and the function returns null.
  if (m) Chain(&m, MatrixScaleEx(m, factors, centre));
  if (m) Chain(&m, MatrixRotateZEx(m, then, centre));
  VertexDispose(&factors);
  return m;
}

// With box_angle_ at 30 degrees and rotation_ at 45, the matrix scales along the sides of the box
// as it lies now and leaves it turned by a further 15 degrees.
Matrix* CSelectDragger::PendingTransform() const {
  return TurnScaleTurn(centre_ ? centre_ : reference_, box_angle_, scale_x_, scale_y_, rotation_);
}

int32_t CSelectDragger::ActiveNumber() const { return active_ ? active_->GetHandleNumber() : 0; }

// Handles numbered 3 and up scale; 1 is the reference point and 2 the rotation handle, so neither
// counts here.
bool CSelectDragger::ScalingDrag() const {
  const int32_t n = ActiveNumber();
  return (step_ == 2 || step_ == 22) && n >= 3;
}

// A null matrix leaves the box as it is, so callers can pass on a failed TurnScaleTurn unchecked.
void CSelectDragger::TransformBox(const Matrix* m) {
  if (!box_ || !m) return;
  // The box's own matrix is cleared first so that m acts on the bare box; the work plane is put
  // back afterwards. The corners are read again at the end because scaling and rotation compute
  // from them.
  GraphicSetMatrix(box_, nullptr);
  GraphicTransform(box_, m, 0, 0);
  if (work_plane_) GraphicSetMatrix(box_, work_plane_);
  ReadCorners();
}

void CSelectDragger::ReadOrientation() {
  if (!corner_a_) return;
  const double ux = VertexGetX(corner_b_) - VertexGetX(corner_a_), uy = VertexGetY(corner_b_) - VertexGetY(corner_a_);
  const double vx = VertexGetX(corner_d_) - VertexGetX(corner_a_), vy = VertexGetY(corner_d_) - VertexGetY(corner_a_);
  // The sign of the cross product of AB and AD tells which side of AB the box lies on. AB = (2, 0)
  // with AD = (0, 1) gives 2 and so 1; AD = (0, -1) gives -2 and so 0, a mirrored box. A flat box
  // counts as 1.
  box_orientation_ = ux * vy - uy * vx < 0 ? 0 : 1;
}

// The position is a vertex of its own that must be disposed here; z is dropped to 0. The index
// counts from 0 and is not the handle number.
void CSelectDragger::HandleTo(int32_t index, VertexRecord* vertex) const {
  VertexRecord* p = handles_[index]->GetPosition(nullptr);
  if (p && vertex) VertexSet(vertex, VertexGetX(p), VertexGetY(p), 0);
  VertexDispose(&p);
}

// Records everything a drag is measured against: box angle, width, height, orientation, axis angle
// and the fixed centre. TransformDrag, Rubber and Commit rely on these values staying as they were
// at the press.
int32_t CSelectDragger::PressHandle(int32_t index, VertexRecord* point) {
  active_ = handles_[index];
  if (ctrl_) {
    last_point_[0] = VertexGetX(point), last_point_[1] = VertexGetY(point), last_point_[2] = VertexGetZ(point);
    HideHandles();
    if (hovered_ != 1 && hovered_ != 2) return kStatusNothingDone;  // the handles come back with the next draw
    if (axis_ && axis_shown_) {
      axis_shown_ = 0;
      XorDraw(axis_);
    }
    // The flag is 0 only while the window repaints, and is set again before step 11 begins.
    box_shown_ = 0;
    if (view_window_) UpdateWindow(view_window_);
    box_shown_ = 1;
    step_ = 11;
    MODLXResult(1);
    return 0x1002;
  }
  VertexRecord* at = active_->GetPosition(nullptr);
  if (!at || !corner_a_) {
    VertexDispose(&at);
    active_ = nullptr;
    MODLXResult(1);
    return kStatusNotReady;
  }
  const double hx = VertexGetX(at), hy = VertexGetY(at);
  last_point_[0] = hx, last_point_[1] = hy, last_point_[2] = 0;
  HideHandles();
  // Drawing a shown box a second time erases it, so with the draw that follows exactly one box is
  // on the screen, whatever was there before.
  if (box_shown_) XorDraw(box_);
  if (axis_shown_) XorDraw(axis_);
  axis_shown_ = 0;
  box_shown_ = 1;
  XorDraw(box_);
  step_ = 22;
  ReadOrientation();
  const double ax = VertexGetX(corner_a_), ay = VertexGetY(corner_a_);
  const double ux = VertexGetX(corner_b_) - ax, uy = VertexGetY(corner_b_) - ay;
  const double vx = VertexGetX(corner_d_) - ax, vy = VertexGetY(corner_d_) - ay;
  // The angle comes from side AB. If AB has no length, it comes from AD turned back by a quarter
  // turn: AD = (-1, 0) gives atan2(1, 0), 90 degrees. A box that is a single point gets 0.
  box_angle_ = ux || uy ? std::atan2(uy, ux) : vx || vy ? std::atan2(-vx, vy) : 0;
  // Two copies of the same angle are kept: axis_start_angle_ stays fixed so Commit can compute the
  // whole turn, while handle_angle_ follows the pointer so Rubber can turn step by step.
  axis_start_angle_ = AngleTo(VertexGetX(reference_), VertexGetY(reference_), VertexGetX(rotation_vertex_),
                              VertexGetY(rotation_vertex_));
  handle_angle_ = axis_start_angle_;
  rotation_ = box_angle_;
  box_width_ = std::hypot(ux, uy);
  box_height_ = std::hypot(vx, vy);
  GraphicDispose(&box_copy_);
  box_copy_ = GraphicCopyEx(box_, nullptr, 0, 5);
  VertexDispose(&centre_);
  const double cx = VertexGetX(corner_c_), cy = VertexGetY(corner_c_);
  const double dx = VertexGetX(corner_d_), dy = VertexGetY(corner_d_);
  const double bx = VertexGetX(corner_b_), by = VertexGetY(corner_b_);
  double tx = hx, ty = hy;
  // Picks the point that stays put. For a scaling handle it is the one opposite: handle 3 sits on
  // A, so C is fixed; handle 4 sits midway on AB, so the middle of CD is. For the reference point
  // it is the handle's own position.
  switch (active_->GetHandleNumber()) {
    case 1:
      drag_point_[0] = hx, drag_point_[1] = hy;
      break;
    case 2: {
      last_point_[0] = VertexGetX(reference_), last_point_[1] = VertexGetY(reference_);
      last_point_[2] = VertexGetZ(reference_);
      axis_shown_ = 1;
      XorDraw(axis_);
      // Rotation turns about the position of handles_[8], not about the handle that was pressed;
      // if it has no position, the pressed point stays the centre.
      VertexRecord* r = handles_[8]->GetPosition(nullptr);
      if (r) tx = VertexGetX(r), ty = VertexGetY(r);
      VertexDispose(&r);
      // Once the flag is set, ApplyFieldText no longer replaces box_angle_ when an angle is typed,
      // so the turn keeps being measured from the press.
      if (!angle_captured_) {
        box_angle_ = rotation_;
        angle_captured_ = 1;
      }
      break;
    }
    case 3: tx = cx, ty = cy; break;
    case 4: tx = Mid(cx, dx), ty = Mid(cy, dy); break;
    case 5: tx = dx, ty = dy; break;
    case 6: tx = Mid(dx, ax), ty = Mid(dy, ay); break;
    case 7: tx = ax, ty = ay; break;
    case 8: tx = Mid(ax, bx), ty = Mid(ay, by); break;
    case 9: tx = bx, ty = by; break;
    case 10: tx = Mid(bx, cx), ty = Mid(by, cy); break;
    default: break;
  }
  centre_ = VertexNewEx(tx, ty, 0);
  VertexDispose(&at);
  MODLXResult(1);
  return 0x1000;
}

// The drags of steps 2, 21 and 22; `result` holds what the key
// synchronisation already reported.
int32_t CSelectDragger::TransformDrag(VertexRecord* point, int32_t flags, int32_t result) {
  const double px = VertexGetX(point), py = VertexGetY(point);
  if (step_ == 21) {
    if (flags & 1) {
      HideHandles();
      if (box_shown_) XorDraw(box_);
      if (axis_shown_) XorDraw(axis_);
      axis_shown_ = 0;
      box_shown_ = 1;
      step_ = 2;
      // The old box was erased just above, before Rubber changes the corners; drawing it
      // afterwards would leave the old outline on the screen.
      result = Rubber(px, py) | 2;
      XorDraw(box_);
    }
    drag_point_[0] = px, drag_point_[1] = py;
    return result;
  }
  // Step 22 lasts while bit 1 of the flags is still set after the press; the first call without it
  // turns the drag into step 2.
  if (step_ == 22 && !(flags & 1)) step_ = 2;
  drag_copy_ = (flags & 8) ? 1 : 0;
  const int32_t n = ActiveNumber();
  // Clearing active_ makes ActiveNumber return 0, which Rubber and Commit treat as a plain move.
  if (n == 1 && (flags & 1) && step_ == 22) {
    // The press on the reference point becomes a move of the whole selection.
    active_ = nullptr;
    result = 0x800 | (result & 2);
  } else {
    // The axis needs erasing and redrawing only for the rotation handle, because there Rubber
    // moves rotation_vertex_ to the pointer.
    const bool axis = n == 2 && axis_shown_;
    if (axis) XorDraw(axis_);
    if (box_shown_) XorDraw(box_);
    result = Rubber(px, py) | (result & 2);
    XorDraw(box_);
    box_shown_ = 1;
    if (axis) XorDraw(axis_);
  }
  // Updated only after Rubber has run, since a move is the difference between the new point and
  // this one.
  drag_point_[0] = px, drag_point_[1] = py;
  return result;
}

// Brings the box to the pointer without touching the drawing's graphics. It returns 1 for a move
// or when there is no box, and 4 when factors or angle changed. The caller must erase the box
// before the call and draw it after.
int32_t CSelectDragger::Rubber(double px, double py) {
  if (!box_ || !corner_a_) return 1;
  const int32_t n = ActiveNumber();
  int32_t result = 1;
  if (n == 0 || n == 1) {
    MoveBox(px - drag_point_[0], py - drag_point_[1]);
    ReadCorners();
  } else if (n == 2) {
    const double tx = centre_ ? VertexGetX(centre_) : 0, ty = centre_ ? VertexGetY(centre_) : 0;
    const double psi = AngleTo(tx, ty, px, py);
    // Only the turn since the previous call is applied, because the box already carries the
    // earlier ones.
    Matrix* m = MatrixRotateZEx(nullptr, psi - handle_angle_, centre_);
    handle_angle_ = psi;
    TransformBox(m);
    MatrixDispose(&m);
    const double ax = VertexGetX(corner_a_), ay = VertexGetY(corner_a_);
    const double ux = VertexGetX(corner_b_) - ax, uy = VertexGetY(corner_b_) - ay;
    const double vx = VertexGetX(corner_d_) - ax, vy = VertexGetY(corner_d_) - ay;
    double alpha = ux || uy ? std::atan2(uy, ux) : vx || vy ? std::atan2(vx, -vy) : 0;
    while (alpha < 0) alpha += 2 * std::acos(-1.0);
    // The loop above lifts negative angles by full turns, so -90 degrees is stored as 270.
    rotation_ = alpha;
    if (rotation_vertex_) VertexSet(rotation_vertex_, px, py, 0);
    changed_[2] = 1;
    result = 4;
  } else if (!shift_) {
    FreeScale(n, px, py);
    changed_[0] = changed_[1] = 1;
    result = 4;
  } else {
    ProportionalScale(n, px, py);
    changed_[0] = changed_[1] = 1;
    result = 4;
  }
  MODLXResult(1);
  return result;
}

// Moves only the sides the handle belongs to, starting from the present corners, then derives the
// factors from the result. For A(0,0), B(4,0), C(4,2), D(0,2), handle 7 and pointer (6,4): du is 2
// and dv is 2, so B becomes (6,0), C (6,4), D (0,4), and the factors are 1.5 and 2.
void CSelectDragger::FreeScale(int32_t n, double px, double py) {
  const double c = std::cos(box_angle_), s = std::sin(box_angle_);
  double a[2] = {VertexGetX(corner_a_), VertexGetY(corner_a_)};
  double b[2] = {VertexGetX(corner_b_), VertexGetY(corner_b_)};
  double cc[2] = {VertexGetX(corner_c_), VertexGetY(corner_c_)};
  double d[2] = {VertexGetX(corner_d_), VertexGetY(corner_d_)};
  auto along = [&](const double* from) { return (px - from[0]) * c + (py - from[1]) * s; };
  auto across = [&](const double* from) { return -(px - from[0]) * s + (py - from[1]) * c; };
  // The pointer's distance from the dragged side, measured along the box's width; dv is the same
  // across it. A handle in the middle of a side leaves one of them 0, so the pointer's sideways
  // motion is ignored.
  const double du = n == 3 || n == 9 || n == 10 ? along(a) : n == 5 || n == 6 || n == 7 ? along(b) : 0;
  const double dv = n == 3 || n == 4 || n == 5 ? across(a) : n == 7 || n == 8 || n == 9 ? across(cc) : 0;
  const double x[2] = {du * c, du * s}, y[2] = {-dv * s, dv * c};
  auto add = [](double* v, const double* by) { v[0] += by[0], v[1] += by[1]; };
  // The dragged corner takes the pointer's coordinates directly, while its neighbours each shift
  // along one box direction, which keeps the box rectangular.
  auto put = [&](double* v) { v[0] = px, v[1] = py; };
  switch (n) {
    case 3: put(a), add(b, y), add(d, x); break;
    case 4: add(a, y), add(b, y); break;
    case 5: add(a, y), put(b), add(cc, x); break;
    case 6: add(b, x), add(cc, x); break;
    case 7: add(b, x), put(cc), add(d, y); break;
    case 8: add(cc, y), add(d, y); break;
    case 9: add(a, x), add(cc, y), put(d); break;
    case 10: add(a, x), add(d, x); break;
    default: break;
  }
  VertexSet(corner_a_, a[0], a[1], 0);
  // corner_a2_ is a second vertex at A, so the two must be set together.
  VertexSet(corner_a2_, a[0], a[1], 0);
  VertexSet(corner_b_, b[0], b[1], 0);
  VertexSet(corner_c_, cc[0], cc[1], 0);
  VertexSet(corner_d_, d[0], d[1], 0);
  // Measured against the size at the press, and signed: dragging a side past the opposite one
  // gives a negative factor, a mirror image. A box without width keeps the factor 1.
  scale_x_ = box_width_ ? ((b[0] - a[0]) * c + (b[1] - a[1]) * s) / box_width_ : 1;
  scale_y_ = box_height_ ? (-(d[0] - a[0]) * s + (d[1] - a[1]) * c) / box_height_ : 1;
  // In a box of orientation 0, D lies on the negative side of AB, so an unchanged box would give
  // -1; the change of sign makes it 1.
  if (box_height_ && box_orientation_ == 0) scale_y_ = -scale_y_;
}

void CSelectDragger::ProportionalScale(int32_t n, double px, double py) {
  // Each call starts again from the restored box, because the factors below are totals since the
  // press and would otherwise pile up.
  RestoreBox();
  const double w = box_width_, h = box_height_;
  const double r = h ? w / h : 1;
  struct Direction {
    double kx, ky;
    bool own_sign;
  };
  // For handles 3 to 10 in order, the direction from the fixed centre to the handle, in box axes.
  // Handle 3 on A lies at (-w, -h) from C. A zero component means the pointer's motion that way is
  // ignored.
  const Direction k[8] = {{-w, -h, true}, {0, -h, true}, {w, -h, true}, {w, 0, false},
                          {w, h, true},   {0, h, true},  {-w, h, true}, {-w, 0, false}};
  const Direction& dir = k[n - 3];
  // The table assumes orientation 1. In a box of orientation 0 the pointer starts on the other
  // side, so the sign test below flips g once more; starting at -1 makes an unmirrored drag end at
  // +1.
  double g = dir.own_sign && box_orientation_ == 0 ? -1 : 1, f = 1;
  const double c = std::cos(box_angle_), s = std::sin(box_angle_);
  const double ox = px - (centre_ ? VertexGetX(centre_) : 0), oy = py - (centre_ ? VertexGetY(centre_) : 0);
  const double du = dir.kx != 0 ? ox * c + oy * s : 0;
  const double dv = dir.ky != 0 ? -ox * s + oy * c : 0;
  if (du * dir.kx < 0) f = -f;
  if (dv * dir.ky < 0) g = -g;
  // Multiplying dv by w / h puts both distances in units of width, and the larger one decides.
  // With w = 4, h = 2, du = 6 and dv = 2, 6 beats 4 and both factors are 1.5; with dv = 4, 8 beats
  // 6 and both are 2.
  const double adu = std::fabs(du), adv = std::fabs(dv * r);
  if (AbsDoubleVsDouble(&adu, &adv) == 1) {
    scale_x_ = w ? adu * f / w : 0;
    scale_y_ = std::fabs(scale_x_) * g;
  } else {
    scale_y_ = h ? std::fabs(dv) * g / h : 0;
    scale_x_ = std::fabs(scale_y_) * f;
  }
  Matrix* m = TurnScaleTurn(centre_, box_angle_, scale_x_, scale_y_, box_angle_);
  TransformBox(m);
  MatrixDispose(&m);
}

// --- Commits -------------------------------------------------------------------

GraphicRecord* CSelectDragger::CopyUnderPlane(GraphicRecord* g, const Matrix* m, int32_t options) {
  if (work_plane_) GraphicSetMatrix(g, nullptr);
  GraphicRecord* c = GraphicCopyEx(g, m, 0, options);
  if (work_plane_) {
    GraphicSetMatrix(g, work_plane_);
    if (c) GraphicSetMatrix(c, work_plane_);
  }
  return c;
}

// Takes over c: if the undo record refuses it, c is removed and disposed, so the caller must not
// use it after false.
bool CSelectDragger::AppendCopy(GraphicRecord* root, GraphicRecord* source, GraphicRecord* c, int32_t selected) {
  GraphicAdd(root, c);
  if (source && (prGraphicGetFlags(source) & GRAPHIC_LINK_ASSOCIATE))
    prGraphicSetFlags(c, prGraphicGetFlags(c) | GRAPHIC_LINK_ASSOCIATE);
  GraphicSetSelected(c, selected);
  if (!UndoEngineAddGraphic(drawing_, c)) {
    GraphicDelete(root, c);
    GraphicDispose(&c);
    return false;
  }
  if (viewport_) GraphicDrawEx2(c, nullptr, viewport_, selected ? 2 : 1, 1);
  return true;
}

// Puts c in the place of g and hides g rather than deleting it, since the undo record refers to
// both. On false c has been disposed.
bool CSelectDragger::ReplaceWithCopy(GraphicRecord* root, GraphicRecord* g, GraphicRecord* c, bool invalidate) {
  GraphicAttach(c, drawing_);
  GraphicInsert(root, g, c);
  if (viewport_ && invalidate) GraphicDrawEx2(g, nullptr, viewport_, 3, 1);
  const uint32_t flags = prGraphicGetFlags(g);
  if ((flags & GRAPHIC_LINK_ASSOCIATE) && !(flags & GRAPHIC_SELECTED_BY_ASSOC)) DeleteGraphicLinks(g, drawing_, drawing_);
  DropGeneratedChildren(g);
  GraphicSetNormal(g, 0);
  if (!UndoEngineAddGraphic(drawing_, g)) {
    // Nothing recorded: the graphic stays as it was.
    GraphicSetNormal(g, 1);
    GraphicDelete(root, c);
    GraphicDispose(&c);
    return false;
  }
  if (!UndoEngineAddGraphic(drawing_, c)) {
    GraphicDelete(root, c);
    GraphicDispose(&c);
    // The graphic comes back with a second item, so that undo and redo
    // (which flip it once per item) leave it shown.
    GraphicSetNormal(g, 1);
    // If the second item is refused too, g is hidden again: the record then holds one item for it,
    // and a single flip by undo shows it.
    if (!UndoEngineAddGraphic(drawing_, g)) GraphicSetNormal(g, 0);
    if (viewport_) GraphicDrawEx2(g, nullptr, viewport_, 2, 1);
    return false;
  }
  if (prGraphicGetFlags(c) & GRAPHIC_LINK_ASSOCIATE) LinkCollectAllSubjects(drawing_, c);
  GraphicSetSelected(c, 1);
  // Without its own invalidation the view was invalidated whole and is painted again as a whole.
  if (viewport_ && invalidate) GraphicDrawEx2(c, nullptr, viewport_, 2, 1);
  return true;
}

bool CSelectDragger::CommonPass(GraphicRecord* root, const Matrix* m, bool copying) {
  // When moving, associated dimensions are updated before any graphic is replaced; when copying,
  // only after the copies exist.
  if (!copying && !UpdateAssociatedDimensions(drawing_, m, viewport_, 0)) return false;
  // The selection is listed before anything changes, because the loop adds selected copies to the
  // same root and would otherwise meet its own results.
  std::vector<GraphicRecord*> sources;
  sources.reserve(static_cast<size_t>(GraphicCount(root, 0, kNormalSelected)));
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, kNormalSelected); g; g = GraphicNext(root, &it, 0, kNormalSelected))
    sources.push_back(g);
  std::vector<GraphicRecord*> copies;
  bool ok = true;
  // Many moved graphics: the view is invalidated once, not graphic by graphic.
  const bool each = sources.size() <= kInvalidateEach;
  if (!copying && !each && view_window_) InvalidateRect(view_window_, nullptr, TRUE);
  for (GraphicRecord* g : sources) {
    GraphicRecord* c = CopyUnderPlane(g, m, copying ? 5 : 7);
    ok = c && (copying ? AppendCopy(root, g, c, 1) : ReplaceWithCopy(root, g, c, each));
    if (!ok) break;
    // Stored only on success, so copies[k] always belongs to sources[k]. After a failure only the
    // sources already copied lose their selection.
    if (copying) copies.push_back(c);
  }
  if (copying) {
    if (ok) ok = UpdateAssociatedDimensions(drawing_, m, viewport_, 1) != 0;
    for (size_t k = 0; k < copies.size(); ++k) {
      GraphicSetSelected(sources[k], 0);
      if (viewport_) GraphicDrawEx2(sources[k], nullptr, viewport_, 1, 1);
    }
    for (GraphicRecord* c : copies)
      if (prGraphicGetFlags(c) & GRAPHIC_LINK_ASSOCIATE) LinkCollectAllSubjects(drawing_, c);
  }
  MODLXResult(1);
  return ok;
}

// One operation under its undo record (line 1 of string title, or "Copy").
bool CSelectDragger::Operate(const Matrix* m, int32_t title) {
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  if (!root) return true;
  const bool copying = copy_mode_ || drag_copy_;
  char text[64];
  if (!LoadStringLine(text, copying ? 300 : title, sizeof text, 1)) text[0] = 0;
  UndoEngineStartRecord(drawing_, text);
  UndoRecordScope scope(drawing_);
  if (GraphicCount(root, 0, kNormalSelected) == 0) return true;
  // A move that moves nothing (a click on a handle) records nothing.
  if (!copying && MatrixIsIdentity(m)) return true;
  return CommonPass(root, m, copying);
}

void CSelectDragger::MoveAxis(const Matrix* m, bool from_handle) {
  // During a rotation drag rotation_vertex_ has already been moved to the pointer. It is set back
  // to its handle, still at the old place, or the matrix would turn it twice. PlaceHandles must
  // therefore run after this.
  if (from_handle && rotation_vertex_ && handle_count_) HandleTo(9, rotation_vertex_);
  VertexTransform(reference_, m);
  VertexTransform(rotation_vertex_, m);
}

int32_t CSelectDragger::Commit(VertexRecord* point, int32_t flags) {
  // A last drag brings the box to the final point. Bit 1 is cleared so that TransformDrag leaves
  // step 22 and does not turn a press on the reference point into a new move.
  drag(point, flags & ~1);
  erase();
  step_ = 0;
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  if (!root) return 0x22;
  if (!copy_mode_ && CheckSelectionChangeable(root, kNormalSelected)) {
    reset(drawing_);
    return 0x1022;
  }
  const int32_t n = ActiveNumber();
  const double px = VertexGetX(point), py = VertexGetY(point), pz = VertexGetZ(point);
  Matrix* m = nullptr;
  bool ok = true;
  if (n == 0 || n == 1) {
    // The offset is the whole way from centre_ to the final point, not the sum of the drag's small
    // steps, so nothing depends on how many pointer events came in between.
    VertexRecord* by = centre_ ? VertexNewEx(px - VertexGetX(centre_), py - VertexGetY(centre_), pz - VertexGetZ(centre_))
                               : nullptr;
    m = by ? MatrixOffsetEx(nullptr, by) : nullptr;
    VertexDispose(&by);
    ok = m && Operate(m, 301);
    if (m) MoveAxis(m, false);
  } else if (n == 2) {
    // The whole turn since the press: an axis that started at 20 degrees and ends at 65 gives 45.
    const double psi = AngleTo(VertexGetX(reference_), VertexGetY(reference_), px, py);
    m = MatrixRotateZEx(nullptr, psi - axis_start_angle_, centre_);
    ok = m && Operate(m, 303);
    if (m) MoveAxis(m, true);
    // The box now lies at the rotation angle, so nothing is left pending.
    box_angle_ = rotation_;
  } else {
    // The drag left the total factors in scale_x_ and scale_y_; using the press angle for both
    // turns stretches the graphics as the box was stretched, without rotating them.
    m = TurnScaleTurn(centre_, box_angle_, scale_x_, scale_y_, box_angle_);
    ok = m && Operate(m, 302);
    if (m) MoveAxis(m, true);
  }
  MatrixDispose(&m);
  MODLXResult(1);
  if (!ok) {
    // What was done stays in the record; the box is built around the selection as it is.
    reset(drawing_);
    return 0xC000;
  }
  FinishCommit();
  return 0x1022;
}

// Makes the committed state the starting point for the next drag: factors back to 1, no active
// handle, and centre_ as a separate copy of reference_, since the two are disposed independently.
void CSelectDragger::FinishCommit() {
  angle_captured_ = 0;
  if (view_window_) UpdateWindow(view_window_);
  scale_x_ = scale_y_ = 1.0;
  active_ = nullptr;
  VertexDispose(&centre_);
  if (reference_) centre_ = VertexCopy(reference_, nullptr);
  // A drag past the opposite side may have mirrored the box, so the orientation is read again.
  ReadOrientation();
  GraphicDispose(&box_copy_);
  PlaceHandles();
  box_shown_ = axis_shown_ = handles_shown_ = 1;
  draw();
  if (reference_)
    last_point_[0] = VertexGetX(reference_), last_point_[1] = VertexGetY(reference_), last_point_[2] = 0;
  MODLXResult(1);
}

// --- Typed values and Enter ------------------------------------------------------

bool CSelectDragger::TypedValid() const {
  if (!corner_a_) return true;
  Matrix* m = TurnScaleTurn(centre_ ? centre_ : reference_, box_angle_, scale_x_, scale_y_, rotation_);
  if (!m) return false;
  const VertexRecord* points[6] = {corner_a_, corner_b_, corner_c_, corner_d_, reference_, rotation_vertex_};
  bool ok = true;
  for (const VertexRecord* p : points) {
    if (!p) continue;
    VertexRecord* v = VertexCopy(p, nullptr);
    if (!v) {
      ok = false;
      break;
    }
    VertexTransform(v, m);
    const double x = VertexGetX(v), y = VertexGetY(v);
    VertexDispose(&v);
    if (!std::isfinite(x) || !std::isfinite(y) || AbsDoubleVsDouble(&x, &kLargestCoordinate) == 1 ||
        AbsDoubleVsDouble(&y, &kLargestCoordinate) == 1) {
      ok = false;
      break;
    }
  }
  MatrixDispose(&m);
  MODLXResult(1);
  return ok;
}

int32_t CSelectDragger::ApplyFieldText(int32_t index, const char* text) {
  switch (index) {
    case 0: scale_x_ = TextToDouble(text, 1.0); break;
    case 1: scale_y_ = TextToDouble(text, 1.0); break;
    case 2:
      // The first typed angle saves the box's present angle as the base; later ones must not. A
      // box at 30 degrees given 45 and then 60 keeps box_angle_ at 30, so the turn applied is 30,
      // not 15.
      if (!angle_captured_) {
        box_angle_ = rotation_;
        angle_captured_ = 1;
      }
      rotation_ = TextToAngle(text, 0);
      handle_angle_ = rotation_;
      break;
    default:
      return 0;
  }
  if (!TypedValid()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 5;
  }
  const int32_t n = ActiveNumber();
  if (ScalingDrag() && index < 2) {
    if (box_shown_) XorDraw(box_);
    // The typed factors are totals, so they are applied to the restored box, not to the one
    // already stretched by the drag.
    RestoreBox();
    Matrix* m = TurnScaleTurn(centre_, rotation_, scale_x_, scale_y_, rotation_);
    TransformBox(m);
    MatrixDispose(&m);
    XorDraw(box_);
    box_shown_ = 1;
  } else if ((step_ == 2 || step_ == 22) && n == 2 && index == 2) {
    if (axis_shown_) XorDraw(axis_);
    if (box_shown_) XorDraw(box_);
    RestoreBox();
    // Turns the restored box by the difference between typed and base angle. The axis is erased
    // before this and drawn after it, as MoveAxis shifts its points.
    Matrix* m = MatrixRotateZEx(nullptr, rotation_ - box_angle_, centre_);
    TransformBox(m);
    MoveAxis(m, true);
    MatrixDispose(&m);
    XorDraw(box_);
    box_shown_ = 1;
    if (axis_shown_) XorDraw(axis_);
  }
  MODLXResult(1);
  return 0;
}

// With no drag under way, Enter applies the typed factors and angle to the selection. During a
// drag it acts as a click at the active handle's present position.
int32_t CSelectDragger::onenter() {
  if (step_ == 0 && handles_shown_ && handle_count_) {
    if (!TypedValid()) {
      MessageBeep(MB_ICONEXCLAMATION);
      scale_x_ = scale_y_ = 1.0;
      changed_[0] = changed_[1] = 1;
      return 5;
    }
    if (!centre_) centre_ = handles_[8]->GetPosition(nullptr);
    erase();
    GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
    if (root && CheckSelectionChangeable(root, kNormalSelected)) {
      reset(drawing_);
      return 0x25;
    }
    const bool ok = Modify();
    box_shown_ = axis_shown_ = handles_shown_ = 1;
    angle_captured_ = 0;
    draw();
    return ok ? 0x25 : 0xC000;
  }
  if ((step_ == 2 || step_ == 22) && active_ && corner_a_) {
    VertexRecord* at = VertexNewEx(0, 0, 0);
    if (!at) return kStatusNotReady;
    auto mid = [&](VertexRecord* p, VertexRecord* q) {
      VertexSet(at, Mid(VertexGetX(p), VertexGetX(q)), Mid(VertexGetY(p), VertexGetY(q)), 0);
    };
    auto put = [&](VertexRecord* p) { VertexSet(at, VertexGetX(p), VertexGetY(p), VertexGetZ(p)); };
    // The positions mirror the centres in PressHandle: handle 3 is A, whose fixed point there is
    // C, and the default is handle 10, midway between D and A.
    switch (ActiveNumber()) {
      case 1: put(reference_); break;
      case 2: put(rotation_vertex_); break;
      case 3: put(corner_a_); break;
      case 4: mid(corner_a_, corner_b_); break;
      case 5: put(corner_b_); break;
      case 6: mid(corner_b_, corner_c_); break;
      case 7: put(corner_c_); break;
      case 8: mid(corner_c_, corner_d_); break;
      case 9: put(corner_d_); break;
      default: mid(corner_d_, corner_a_); break;
    }
    const int32_t r = nextpoint(at, 0);
    VertexDispose(&at);
    return r;
  }
  return 1;
}

// Applies factors and angle in one matrix: from 30 degrees to 45 with factors 2 and 1, the
// graphics turn by -30, double along the box's width, then turn by 45. The old angle is saved
// first because box_angle_ is overwritten before the matrix is built.
bool CSelectDragger::Modify() {
  const double old_angle = box_angle_;
  box_angle_ = rotation_;
  Matrix* m = TurnScaleTurn(centre_, old_angle, scale_x_, scale_y_, rotation_);
  const bool ok = m && Operate(m, 304);
  if (m) {
    MoveAxis(m, true);
    if (box_) {
      TransformBox(m);
      ReadOrientation();
      PlaceHandles();
    }
  }
  MatrixDispose(&m);
  MODLXResult(1);
  // The box and axis have been moved even if the operation failed, so the state is rebuilt from
  // the drawing.
  if (!ok) reset(drawing_);
  return ok;
}

// --- Keys -------------------------------------------------------------------------

int32_t CSelectDragger::shiftdown(int32_t key) {
  if (key == 16) {
    // A held key repeats its message; only the first one has an effect.
    if (shift_) return 0;
    shift_ = 1;
    if (!ScalingDrag()) return 0x42;
    if (box_shown_) XorDraw(box_);
    // Replays the last pointer position so the box changes to proportional scaling at once,
    // without waiting for a mouse move.
    const int32_t r = Rubber(drag_point_[0], drag_point_[1]);
    XorDraw(box_);
    box_shown_ = 1;
    return r;
  }
  if (key == 17) {
    if (ctrl_) return 0;
    drag_copy_ = ctrl_ = 1;
    return 0x42;
  }
  return 0x42;
}

int32_t CSelectDragger::shiftup(int32_t key) {
  if (key == 17) drag_copy_ = ctrl_ = 0;
  if (key == 16) {
    shift_ = 0;
    if (ScalingDrag()) {
      if (box_shown_) XorDraw(box_);
      // Needed before free scaling, which moves only the sides its handle touches. Proportional
      // scaling with handle 4 also changed the width, and without the restore that change would
      // remain.
      RestoreBox();
      const int32_t r = Rubber(drag_point_[0], drag_point_[1]);
      XorDraw(box_);
      box_shown_ = 1;
      return r;
    }
  }
  refresh_cursor_ = 1;
  return 0x42;
}

}  // namespace qv::tools
