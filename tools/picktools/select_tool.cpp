// CSelectDragger's life cycle: reset and wake-up, the selection box, its
// handles and axis, drawing and erasing them, deselecting all.
#include "select_tool.h"

#include <new>

#include "motionkit.h"
#include "selection.h"
#include "win/message.h"
#include "win/window.h"

namespace qv::tools {

namespace {

// The handle table: number, shape, colour of each index.
struct HandleSpec {
  int32_t number, shape;
  COLORREF colour;
};
// The order matters. Indexes 0 to 7 run round the box from corner a, as PlaceCornerHandles places
// them, with number = index + 3; 8 is the reference handle and 9 the rotation handle, and other
// methods use these two indexes directly. COLORREF keeps blue in the high byte, so 0xFF0000 is
// blue and 0x00FFFF yellow.
constexpr HandleSpec kHandles[kSelectHandleCount] = {
    {3, kGlyphFilledSquare, 0xFF0000}, {4, kGlyphFilledSquare, 0xFF0000}, {5, kGlyphFilledSquare, 0xFF0000},
    {6, kGlyphFilledSquare, 0xFF0000}, {7, kGlyphFilledSquare, 0xFF0000}, {8, kGlyphFilledSquare, 0xFF0000},
    {9, kGlyphFilledSquare, 0xFF0000}, {10, kGlyphFilledSquare, 0xFF0000}, {1, kGlyphFilledCircle, 0x00FFFF},
    {2, kGlyphFilledCircle, 0x00FF00},
};

constexpr uint32_t kHandlesRebuilt = 4364;

double Mid(double a, double b) { return (a + b) / 2; }

}  // namespace

CSelectDragger::CSelectDragger(int32_t mode) { mode_ = mode; }

CSelectDragger::~CSelectDragger() {
  // Goes first because taking XOR graphics off the view means drawing them once more, which needs
  // the box, axis and handles still alive.
  erase();
  if (drawing_) DeselectAll(drawing_);
  DisposeTemporaries();
  GraphicDispose(&box_copy_);
  VertexDispose(&centre_);
  DeleteHandles();
  MatrixDispose(&work_plane_);
  MODLXResult(1);
}

int32_t CSelectDragger::CanEditSelect() { return 1; }

void CSelectDragger::wakeup(void* value) {
  CDragger::wakeup(value);
  // The matrix is borrowed, not copied: it has to stay valid until the next reset, which uses it
  // once and clears the pointer.
  wake_matrix_ = static_cast<const Matrix*>(value);
}

void CSelectDragger::DeselectAll(DrawingRecord* drawing) {
  GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr;
  if (!root) return;
  // The viewport comes from the drawing passed in and not from viewport_. Without one the graphics
  // are still deselected, only not redrawn.
  Viewport* view = DrawingGetActiveViewport(drawing);
  constexpr int32_t kNormalSelected = GRAPHIC_NORMAL | GRAPHIC_SELECTED;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, kNormalSelected); g; g = GraphicNext(root, &it, 0, kNormalSelected)) {
    GraphicSetSelected(g, 0);
    if (view) GraphicDrawEx2(g, nullptr, view, 0, 1);
  }
  MODLXResult(1);
}

// All vertices start at the same point and the caller moves them afterwards. It is all or nothing:
// if one vertex cannot be added, the whole graphic is freed and null returned.
GraphicRecord* CSelectDragger::NewToolGraphic(int32_t count, double x, double y, bool closed) {
  GraphicRecord* g = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!g) return nullptr;
  VertexRecord* v = VertexNewEx(x, y, 0);
  bool ok = v != nullptr;
  for (int32_t i = 0; ok && i < count; ++i) ok = GraphicVertexAdd(g, v) != nullptr;
  VertexDispose(&v);
  if (!ok) {
    GraphicDispose(&g);
    return nullptr;
  }
  prGraphicSetFlags(g, prGraphicGetFlags(g) | GRAPHIC_NORMAL | GRAPHIC_ALWAYS_VISIBLE);
  if (closed) GraphicSetClosed(g, 1);
  GraphicSetPenColor(g, 0);
  if (work_plane_) GraphicSetMatrix(g, work_plane_);
  return g;
}

// Each call toggles: a second one with the same graphic takes it off the view again. Callers
// therefore have to keep track of what is shown.
void CSelectDragger::XorDraw(GraphicRecord* graphic) {
  if (graphic && viewport_) GraphicDrawEx2(graphic, nullptr, viewport_, 4, 1);
}

void CSelectDragger::ShowWindow(bool on) {
  // Drawing happens only when the state really changes; showing a band that is already on the view
  // would erase it.
  if (!window_ || (window_shown_ != 0) == on) return;
  XorDraw(window_);
  window_shown_ = on ? 1 : 0;
}

void CSelectDragger::ReadCorners() {
  // The corners are borrowed pointers into box_, so they must be read again whenever box_ is
  // replaced or freed. The fifth vertex closes the outline on corner a.
  VertexRecord** corners[5] = {&corner_a_, &corner_b_, &corner_c_, &corner_d_, &corner_a2_};
  for (int32_t i = 0; i < 5; ++i) *corners[i] = box_ ? GraphicVertexAt(box_, i) : nullptr;
}

bool CSelectDragger::BuildBox(double x1, double y1, double x2, double y2) {
  // box_ and axis_ are overwritten without being freed, so the caller must have released the old
  // ones, as reset does through DisposeTemporaries.
  box_ = NewToolGraphic(5, x1, y1, true);
  if (!box_) return false;
  if (viewport_) GraphicSetPenStyle(box_, static_cast<int16_t>(ViewportGetCID(viewport_)));
  ReadCorners();
  // Corner a and the closing vertex already lie at (x1,y1), so three corners are left to set. The
  // rectangle (0,0) to (10,4) gets b (10,0), c (10,4) and d (0,4).
  VertexSet(corner_b_, x2, y1, 0);
  VertexSet(corner_c_, x2, y2, 0);
  VertexSet(corner_d_, x1, y2, 0);
  BuildHandles();
  // With handles the start does not matter, as the loop below moves both axis ends onto handles 8
  // and 9. Without them both ends stay at the centre of the box.
  const double rx = handle_count_ ? 0 : Mid(x1, x2), ry = handle_count_ ? 0 : Mid(y1, y2);
  axis_ = NewToolGraphic(2, rx, ry, false);
  if (axis_ && viewport_) GraphicSetPenStyle(axis_, static_cast<int16_t>(ViewportGetCID(viewport_)));
  reference_ = axis_ ? GraphicVertexAt(axis_, 0) : nullptr;
  rotation_vertex_ = axis_ ? GraphicVertexAt(axis_, 1) : nullptr;
  for (int32_t k = 0; axis_ && k < 2 && handle_count_; ++k) {
    VertexRecord* p = handles_[8 + k]->GetPosition(nullptr);
    if (p) VertexSet(k ? rotation_vertex_ : reference_, VertexGetX(p), VertexGetY(p), 0);
    VertexDispose(&p);
  }
  MODLXResult(1);
  return true;
}

void CSelectDragger::HideHandles() {
  if (!handles_shown_) return;
  RECT pending{};
  // A repaint already pending is widened by 4 on each side before the handles go, so the strip
  // around it is repainted too: 10 to 30 becomes 6 to 34.
  if (view_window_ && GetUpdateRect(view_window_, &pending, TRUE)) {
    InflateRect(&pending, 4, 4);
    InvalidateRect(view_window_, &pending, TRUE);
  }
  handles_shown_ = 0;
  // Hidden in reverse order of index; only the last call, for index 0, passes true.
  for (int32_t i = handle_count_ - 1; i >= 0; --i) handles_[i]->Hide(i == 0);
}

void CSelectDragger::DeleteHandles() {
  // The handles are hidden while they still exist. active_ points at one of them and so is cleared
  // along with the array.
  HideHandles();
  for (int32_t i = 0; i < handle_count_; ++i) delete handles_[i];
  delete[] handles_;
  handles_ = nullptr;
  handle_count_ = 0;
  active_ = nullptr;
}

void CSelectDragger::BuildHandles() {
  if (!box_) return;
  DeleteHandles();
  handles_ = new (std::nothrow) CHandleGlyph*[kSelectHandleCount]();
  if (!handles_) return;
  for (int32_t i = 0; i < kSelectHandleCount; ++i) {
    handles_[i] = new (std::nothrow) CHandleGlyph(kHandles[i].shape, kHandles[i].colour, 0);
    if (!handles_[i]) {
      // Handles 0 to i - 1 exist at this point, so this count makes DeleteHandles free exactly
      // those: a failure at 3 frees three. The tool ends up with ten handles or none, which is why
      // others test only handle_count_.
      handle_count_ = i;
      DeleteHandles();
      return;
    }
    handles_[i]->set_number(kHandles[i].number);
  }
  handle_count_ = kSelectHandleCount;
  PlaceCornerHandles();
  // By default the reference handle sits at the centre of the box and the rotation handle at the
  // same height, beyond side bc. Without a viewport the box (0,0) to (10,4) gives (5,2) and
  // (30,2). A single graphic with its own reference point at (1,1) shifts both by (-4,-1), to
  // (1,1) and (26,1).
  double rx = Mid(VertexGetX(corner_a_), VertexGetX(corner_b_));
  double ry = Mid(VertexGetY(corner_a_), VertexGetY(corner_d_));
  double qx = VertexGetX(corner_b_) + (viewport_ ? ViewportDistanceWtoE(viewport_, 20.0, 'X') : 20.0), qy = ry;
  // One selected graphic with a reference point of its own: the handles start there.
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  if (GraphicRecord* g = SingleSelected(root)) {
    if (const VertexRecord* own = GraphicGetReferencePoint(g)) {
      const double ox = VertexGetX(own) - rx, oy = VertexGetY(own) - ry;
      rx += ox, ry += oy, qx += ox, qy += oy;
    }
  }
  handles_[8]->SetPosition(rx, ry);
  handles_[9]->SetPosition(qx, qy);
  box_orientation_ = 1;
  // SendMessage returns only after the window has handled the message, so the handles must be
  // complete and placed before it is sent.
  if (main_frame_) SendMessage(main_frame_, kMsgHandles, kHandlesRebuilt, 0);
  active_ = nullptr;
  MODLXResult(1);
}

// The eight box handles at the corners and the middles of the sides.
void CSelectDragger::PlaceCornerHandles() {
  // Working from the corners and not from extents keeps the places right for a turned box too. The
  // corners must have been read and the handles built before the call.
  const double ax = VertexGetX(corner_a_), ay = VertexGetY(corner_a_);
  const double bx = VertexGetX(corner_b_), by = VertexGetY(corner_b_);
  const double cx = VertexGetX(corner_c_), cy = VertexGetY(corner_c_);
  const double dx = VertexGetX(corner_d_), dy = VertexGetY(corner_d_);
  const double at[8][2] = {{ax, ay}, {Mid(ax, bx), Mid(ay, by)}, {bx, by}, {Mid(bx, cx), Mid(by, cy)},
                           {cx, cy}, {Mid(cx, dx), Mid(cy, dy)}, {dx, dy}, {Mid(dx, ax), Mid(dy, ay)}};
  for (int32_t i = 0; i < 8; ++i) handles_[i]->SetPosition(at[i][0], at[i][1]);
}

void CSelectDragger::PlaceHandles() {
  if (!box_ || !handle_count_) return;
  // Handles belonging to another viewport are built anew. That can fail and leave none, hence the
  // second test of the count.
  if (handles_[0]->viewport() != viewport_) BuildHandles();
  if (!handle_count_) return;
  ReadCorners();
  PlaceCornerHandles();
  // Handles 8 and 9 follow the axis ends, which replaces the default places BuildHandles has just
  // given them after a rebuild.
  if (reference_) handles_[8]->SetPosition(VertexGetX(reference_), VertexGetY(reference_));
  if (rotation_vertex_) handles_[9]->SetPosition(VertexGetX(rotation_vertex_), VertexGetY(rotation_vertex_));
}

void CSelectDragger::RestoreBox() {
  if (box_copy_) {
    // The saved box is itself copied, so it can be restored again later. The old box is freed only
    // once the copy exists; if copying fails it stays in use.
    GraphicRecord* copy = GraphicCopyEx(box_copy_, nullptr, 0, 5);
    if (copy) {
      GraphicDispose(&box_);
      box_ = copy;
      ReadCorners();
    }
  }
  if (box_ && handle_count_) {
    VertexRecord* r = handles_[8]->GetPosition(nullptr);
    VertexRecord* q = handles_[9]->GetPosition(nullptr);
    // This runs the opposite way to PlaceHandles: the handles hold the valid places and the axis
    // ends are set back to them.
    if (r && reference_) VertexSet(reference_, VertexGetX(r), VertexGetY(r), VertexGetZ(r));
    if (q && rotation_vertex_) VertexSet(rotation_vertex_, VertexGetX(q), VertexGetY(q), VertexGetZ(q));
    VertexDispose(&r);
    VertexDispose(&q);
  }
  MODLXResult(1);
}

void CSelectDragger::DisposeWindow() {
  ShowWindow(false);
  GraphicDispose(&window_);
}

void CSelectDragger::DisposeTemporaries() {
  // The band is taken off the view before its graphic is freed. Box and axis are freed without
  // being erased, and the handles and box_copy_ are not touched.
  DisposeWindow();
  GraphicDispose(&box_);
  GraphicDispose(&axis_);
  // These pointed into the box, and the two below into the axis, so none of them may outlive the
  // graphics just freed.
  corner_a_ = corner_b_ = corner_c_ = corner_d_ = corner_a2_ = nullptr;
  reference_ = rotation_vertex_ = nullptr;
}

void CSelectDragger::ExactEdge(GraphicRecord* root, double* x1, double* y1, double* x2, double* y2, bool along_x) {
  VertexRecord* point = VertexNewEx(*x1, *y1, 0);
  VertexRecord* world = VertexNewEx(0, 0, 0);
  VertexRecord* nearest = VertexNewEx(0, 0, 0);
  GraphicRecord* scratch = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (point && world && nearest && scratch) {
    WorkPlaneToWorld(drawing_, point, world, nullptr);
    const Matrix* view_matrix = viewport_ ? ViewportGetMatrix(viewport_) : nullptr;
    uintptr_t it = 0;
    constexpr int32_t kNormalSelected = GRAPHIC_NORMAL | GRAPHIC_SELECTED;
    for (GraphicRecord* g = GraphicFirst(root, &it, 0, kNormalSelected); g; g = GraphicNext(root, &it, 0, kNormalSelected)) {
      GraphicRecord* hit = nullptr;
      // A negative result means no nearest point for this graphic, so the next one is tried; the
      // first that answers ends the walk.
      if (GraphicGetDistanceEx2(g, world, view_matrix, nearest, scratch, &hit, 1e38, 0x8FF, 0, 1) < 0) continue;
      WorldToWorkPlane(drawing_, nearest, nearest, nullptr);
      // Both values get the same coordinate, so an extent of zero width or height stays exactly
      // zero.
      if (along_x) *x1 = *x2 = VertexGetX(nearest);
      else *y1 = *y2 = VertexGetY(nearest);
      break;
    }
  }
  VertexDispose(&point);
  VertexDispose(&world);
  VertexDispose(&nearest);
  GraphicDispose(&scratch);
  MODLXResult(1);
}

// What ExtentsRegenSelector (extents, root, pen widths, 1) gives, with the
// walk ending at the last selected graphic: the graphics selected by
// association count only with the pen widths.
GraphicRecord* CSelectDragger::SingleSelected(GraphicRecord* root) const {
  if (!root || GraphicCount(root, 0, GRAPHIC_NORMAL | GRAPHIC_SELECTED) != 1) return nullptr;
  // The masked flags are compared with the whole mask because both bits are needed; a test for
  // nonzero would accept a normal graphic that is no longer selected.
  if (just_selected_ && (prGraphicGetFlags(just_selected_) & (GRAPHIC_NORMAL | GRAPHIC_SELECTED)) ==
                            (GRAPHIC_NORMAL | GRAPHIC_SELECTED))
    return just_selected_;
  uintptr_t it = 0;
  return GraphicFirst(root, &it, 0, GRAPHIC_NORMAL | GRAPHIC_SELECTED);
}

void CSelectDragger::SelectionExtents(Extents* extents, GraphicRecord* root, int32_t pen_widths) {
  ExtentsSetDirty(extents, 1);
  if (GraphicRecord* one = SingleSelected(root)) {
    if (pen_widths || !(prGraphicGetFlags(one) & GRAPHIC_SELECTED_BY_ASSOC)) ExtentsRegenSelectorEx(extents, one, pen_widths, 1);
    return;
  }
  int32_t left = GraphicCount(root, 0, GRAPHIC_NORMAL | GRAPHIC_SELECTED);
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, GRAPHIC_NORMAL | GRAPHIC_SELECTED); g && left > 0;
       g = GraphicNext(root, &it, 0, GRAPHIC_NORMAL | GRAPHIC_SELECTED)) {
    // Counted off before the skip below because the count includes graphics selected by
    // association; otherwise left would still be above zero after the last one.
    --left;
    if (!pen_widths && (prGraphicGetFlags(g) & GRAPHIC_SELECTED_BY_ASSOC)) continue;
    ExtentsRegenSelectorEx(extents, g, pen_widths, 1);
  }
}

// Runs in one of two ways. After a wakeup with a matrix, the existing box and axis are transformed
// and the pending scale and angle are kept; otherwise everything is cleared and built anew from
// the extents of the selection. With a server item only the base class does the work.
int32_t CSelectDragger::reset(DrawingRecord* drawing) {
  const Matrix* woken = wake_matrix_;
  wake_matrix_ = nullptr;
  angle_captured_ = 0;
  if (server_item_) return CDragger::reset(drawing) | 2;
  if (!woken) {
    // Has to come before the base reset, while drawing_ still names the old drawing whose
    // selection is to be dropped.
    if (drawing && drawing_ && drawing_ != drawing) DeselectAll(drawing_);
    for (int32_t i = 0; i < 3; ++i) self_updated_[i] = 0, changed_[i] = 1;
    scale_x_ = scale_y_ = 1.0;
    rotation_ = box_angle_ = 0;
  }
  int32_t r = CDragger::reset(drawing);
  if (!woken) {
    DisposeTemporaries();
    DeleteHandles();
    rotation_placed_ = 0;
  }
  window_dragged_ = 0;
  hovered_ = 0;
  active_ = nullptr;
  if (woken) {
    if (box_) {
      // The box's own matrix is taken off while its vertices are transformed and the work-plane
      // matrix put back afterwards, so the two are not mixed.
      GraphicSetMatrix(box_, nullptr);
      GraphicTransform(box_, woken, 0, 0);
      if (work_plane_) GraphicSetMatrix(box_, work_plane_);
      ReadCorners();
    }
    // The axis ends move by the same matrix, and before PlaceHandles, which reads them to place
    // handles 8 and 9.
    VertexTransform(reference_, woken);
    VertexTransform(rotation_vertex_, woken);
    PlaceHandles();
    VertexDispose(&centre_);
    if (reference_) centre_ = VertexCopy(reference_, nullptr);
    box_shown_ = axis_shown_ = handles_shown_ = 1;
    draw();
    MODLXResult(1);
    return 0x26;
  }
  if (!drawing) return 0x26;
  r |= 0x40;
  GraphicRecord* root = DrawingGetRootGraphic(drawing);
  if (DrawingGetWorkPlane(drawing) && root && GraphicCount(root, 0, GRAPHIC_SELECTED) > 0) MatrixDispose(&work_plane_);
  Extents* extents = ExtentsNewEx();
  if (extents && root) {
    // With geometric extents on, pen widths are left out, and SelectionExtents then also skips the
    // graphics selected by association.
    const int32_t pen_widths = IsGeometricExtentsOn(DrawingGetApp(drawing)) ? 0 : 1;
    SelectionExtents(extents, root, pen_widths);
    if (ExtentsValid(extents)) {
      double x1 = ExtentsGetX1(extents), y1 = ExtentsGetY1(extents);
      double x2 = ExtentsGetX2(extents), y2 = ExtentsGetY2(extents);
      // Exact comparison is meant here: only a selection with no width or no height at all, such
      // as a vertical line, needs its edge taken from the geometry. A single point goes through
      // both calls.
      if (x1 == x2) ExactEdge(root, &x1, &y1, &x2, &y2, true);
      if (y1 == y2) ExactEdge(root, &x1, &y1, &x2, &y2, false);
      // The box copy belongs to the box it was taken from.
      GraphicDispose(&box_copy_);
      if (BuildBox(x1, y1, x2, y2)) {
        if (reference_) {
          last_point_[0] = VertexGetX(reference_), last_point_[1] = VertexGetY(reference_);
          last_point_[2] = VertexGetZ(reference_);
          // centre_ is a separate copy and not the axis vertex, so it survives when
          // DisposeTemporaries frees the axis.
          VertexDispose(&centre_);
          centre_ = VertexCopy(reference_, nullptr);
        }
        // Set before draw, which skips whatever is not marked as shown.
        box_shown_ = axis_shown_ = handles_shown_ = 1;
        draw();
        r |= 0x1004;
      }
    }
  }
  ExtentsDispose(&extents);
  MODLXResult(1);
  // On top of the base result this adds 0x1066 when a box was built and 0x62 when there was none.
  return r | 0x22;
}

void CSelectDragger::draw() {
  if (box_ && box_shown_ && corner_a_) {
    // A side drawn twice in XOR would cancel itself, so a flat box draws its one line only once.
    // With no width, a equals b and only the stroke from b to c has the pen down; with no height,
    // b equals c and only a to b does.
    const bool ab = VertexEqual(corner_a_, corner_b_) != 0, bc = VertexEqual(corner_b_, corner_c_) != 0;
    auto pen = [](VertexRecord* v, bool down) { prVertexSetSomeFlags(v, down ? VERTEX_PEN_DOWN : 0, VERTEX_PEN_DOWN); };
    pen(corner_b_, !ab);
    pen(corner_c_, !bc);
    pen(corner_d_, !ab && !bc);
    pen(corner_a2_, !ab && !bc);
    XorDraw(box_);
  }
  // Box and axis are toggled with no check whether they are already on the view, so draw belongs
  // after a repaint or an erase.
  if (axis_ && axis_shown_) XorDraw(axis_);
  if (handles_shown_)
    for (int32_t i = 0; i < handle_count_; ++i) handles_[i]->UpdateInViewport(viewport_);
  if (window_ && window_shown_) {
    window_shown_ = 0;  // the band that was on the view is drawn again after the redraw
    ShowWindow(true);
  }
  MODLXResult(1);
}

void CSelectDragger::erase() {
  HideHandles();
  ShowWindow(false);
  // The flag records that the box is on the view, so a second erase does nothing. The pen flags
  // from the last draw still hold, and the same strokes are toggled off.
  if (box_ && box_shown_) {
    box_shown_ = 0;
    XorDraw(box_);
  }
  if (axis_ && axis_shown_) {
    axis_shown_ = 0;
    XorDraw(axis_);
  }
  MODLXResult(1);
}

void CSelectDragger::paint() {
  // The base class paints first, so the tool's XOR graphics go over the finished picture.
  CDragger::paint();
  draw();
}

}  // namespace qv::tools
