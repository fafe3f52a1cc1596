// The view tools: the reset they share, the rubber bands drawn in the
// viewport's plain view coordinates, the zoom window, the pans and the
// origin tool's announcement.
#include "view_tools.h"

#include "selection.h"
#include "win/ui.h"

namespace qv::tools {

namespace {
// Lets a tool stretch a rubber band over the active viewport and turn the picked points into a new
// world window. reset() binds the drawing through Rebind() and Bind(), nextpoint() builds the band
// and enters step 1, drag() moves its vertices, and the closing click computes the extents for
// SetView(). The band, step_ and viewport_ are shared state. draw() works only in step 1 and also
// serves as erase(), so a shown band must be erased before step_ or viewport_ changes.
const TreeDescriptor kUndefinedTree{"Undefined", 0};
constexpr uint32_t kRubberFlag = 0x20000;
constexpr int32_t kViewChanged = 0x6008;
constexpr int32_t kDoneUnchanged = 0x6000;
}  // namespace

// ---------------------------------------------------------------------------
// The shared reset, binding and rubber band

template <class Base>
CRubberBandTool<Base>::~CRubberBandTool() {
  if (rubber_) GraphicDispose(&rubber_);
}

// Being non-null, it makes the shared Rebind() install this tree for the view tools. The pointer
// is to a constant of static lifetime, so callers have nothing to free.
const TreeDescriptor* CViewDragger::GetDefaultTreeDescriptor() { return &kUndefinedTree; }

// The first call, and later ones with a null drawing, run the frame's reset and give 2, or the
// frame's own result when it has a bit of 0xC000 set. A different drawing shown later is only
// bound and gives 1.
template <class Base>
int32_t CRubberBandTool<Base>::reset(DrawingRecord* drawing) {
  // The bound drawing again, or another one while the band is open: nothing
  // changes, the band stays on the screen.
  if (drawing && !first_reset_ && (drawing == this->drawing_ || Busy())) return kDoneUnchanged;
  // Must come before step_ is cleared and the viewport is rebound: the erase inside it works only
  // in step 1 and has to reach the viewport the band was drawn in.
  DisposeRubber();
  this->step_ = 0;
  if (drawing) Rebind(drawing);
  if (drawing && !first_reset_) return 1;
  first_reset_ = 0;
  // The frame's own reset, also under the graphic-creating base: no
  // temporary graphic is made.
  const int32_t r = CDragger::reset(drawing);
  return (r & 0xC000) ? r : 2;
}

// The previous dragger is reset only when this tool already had a drawing, so a first binding
// leaves it alone. Without an active viewport the view window is null too, which the nextpoint()
// methods check through viewport_.
template <class Base>
void CRubberBandTool<Base>::Bind(DrawingRecord* drawing) {
  if (drawing == this->drawing_) return;
  if (this->previous_ && this->drawing_) this->previous_->reset(drawing);
  this->drawing_ = drawing;
  this->viewport_ = DrawingGetActiveViewport(drawing);
  this->view_window_ = this->viewport_ ? ViewportGetWindow(this->viewport_) : nullptr;
}

template <class Base>
void CRubberBandTool<Base>::Rebind(DrawingRecord* drawing) {
  if (drawing != this->drawing_) {
    if (this->drawing_) {
      // cleanup() runs for the old drawing, so it must precede Bind(). restore_notify_ is held at
      // 0 just for that call and then gets its earlier value back.
      const int32_t notify = this->restore_notify_;
      this->restore_notify_ = 0;
      this->cleanup();
      this->restore_notify_ = notify;
    }
    Bind(drawing);
  }
  if (const TreeDescriptor* d = this->GetDefaultTreeDescriptor())
    this->InstallDefaultTree(d->style_name, d->kind, this->regen_id_);
}

// All vertices start on the same point and are moved later by the drags. The first vertex that
// cannot be added stops the loop, and the half-made graphic is disposed of, so a caller gets a
// complete band or null.
template <class Base>
GraphicRecord* CRubberBandTool<Base>::MakeRubber(const VertexRecord* point, int32_t count, bool auxiliary) {
  GraphicRecord* g = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
  bool made = g != nullptr;
  for (int32_t i = 0; made && i < count; ++i) made = GraphicVertexAdd(g, point) != nullptr;
  if (made) {
    if (auxiliary) SetAuxiliaryPen(g, this->drawing_);
    prGraphicSetFlags(g, prGraphicGetFlags(g) | kRubberFlag);
  }
  if (!made || EngineOutOfMemory()) {
    if (g) GraphicDispose(&g);
    MODLXResult(1);
    return nullptr;
  }
  return g;
}

template <class Base>
void CRubberBandTool<Base>::DisposeRubber() {
  if (!rubber_) return;
  // Erased while rubber_ still exists; outside step 1 this does nothing and the band is merely
  // freed.
  erase();
  GraphicDispose(&rubber_);
  ForgetCorners();
}

// The corners point into rubber_ and are not owned, so they are cleared whenever the band goes.
template <class Base>
void CRubberBandTool<Base>::ForgetCorners() {
  for (VertexRecord*& c : corners_) c = nullptr;
}

template <class Base>
int32_t CRubberBandTool<Base>::StartRectangle(const VertexRecord* point, bool auxiliary) {
  DisposeRubber();
  rubber_ = MakeRubber(point, 5, auxiliary);
  if (!rubber_) return kStatusFailed;
  GraphicSetPenColor(rubber_, 0);
  // Vertices 0 and 4 stay on the first point and close the outline; only 1, 2 and 3 are kept for
  // moving.
  for (int32_t i = 0; i < 3; ++i) corners_[i] = GraphicVertexAt(rubber_, i + 1);
  // Step 1 has to be set before draw(), which otherwise returns without drawing.
  this->step_ = 1;
  draw();
  return kStatusNothingDone;
}

// Works from the fixed vertex 0 and the cursor: with the first point at (2, 3) and the cursor at
// (10, 8) the corners become (10, 3), (10, 8) and (2, 8). Outside step 1 the erase and draw do
// nothing, but the corners still move.
template <class Base>
int32_t CRubberBandTool<Base>::DragRectangle(const VertexRecord* point) {
  if (!point || !rubber_) return kStatusNothingDone;
  VertexRecord* first = GraphicVertexAt(rubber_, 0);
  if (!first || !corners_[0] || !corners_[1] || !corners_[2]) return kStatusNothingDone;
  erase();
  const double x0 = VertexGetX(first), y0 = VertexGetY(first);
  const double x = VertexGetX(point), y = VertexGetY(point);
  VertexSet(corners_[0], x, y0, 0);
  VertexSet(corners_[1], x, y, 0);
  VertexSet(corners_[2], x0, y, 0);
  draw();
  return kStatusNothingDone;
}

// The band in this viewport's own view coordinates: its multi-view flag and
// matrix are set aside for the drawing and put back (the matrix not freed).
template <class Base>
void CRubberBandTool<Base>::draw() {
  Viewport* view = this->viewport_;
  if (this->step_ != 1 || !rubber_ || !view) return;
  const int32_t multi = ViewportIsMultiView(view);
  Matrix* matrix = ViewportGetMatrix(view);
  ViewportSetMatrix(view, nullptr);
  ViewportSetMultiView(view, 0);
  GraphicDrawEx2(rubber_, nullptr, view, 4, 1);
  ViewportSetMultiView(view, multi);
  ViewportSetMatrix(view, matrix);
}

// The template's bodies are in this source file, so a band over another base class needs its own
// line here or it will not link.
template class CRubberBandTool<CDragger>;
template class CRubberBandTool<CGraphicDragger>;

int32_t CViewDragger::SetView(const Extents* extents, int32_t flags) {
  if (viewport_ && extents && ViewportSetExtents(viewport_, extents, flags)) return kViewChanged;
  MODLXResult(1);
  MessageBeep(MB_ICONEXCLAMATION);
  return kDoneUnchanged;
}

// ---------------------------------------------------------------------------
// Zoom Window

CZoomWindowDragger::CZoomWindowDragger() { mode_ = 4; }

// The first click starts the band, the second zooms to it.
int32_t CZoomWindowDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !viewport_) return kStatusNothingDone;
  if (step_ == 0) return StartRectangle(point, true);
  // Erased while step_ is still 1. With step_ at 0 the drag below then updates the corners without
  // putting the band back on the screen.
  erase();
  step_ = 0;
  // The band's corners, the cursor's last position included.
  drag(point, 0);
  // The box comes from the band, so it is used before DisposeRubber() frees the band.
  Extents* box = GraphicGetExtentsSel(rubber_, 0);
  const int32_t r = box ? SetView(box, 3) : kStatusFailed;
  MODLXResult(1);
  DisposeRubber();
  return r;
}

int32_t CZoomWindowDragger::drag(VertexRecord* point, int32_t) { return DragRectangle(point); }

// ---------------------------------------------------------------------------
// Point pan

int32_t CPanToPointDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !viewport_) return kStatusNothingDone;
  Extents* now = ViewportGetExtents(viewport_);
  if (!now) return kDoneUnchanged;
  // Half the width and height of the present window, which keep the scale unchanged. A window of
  // 0..200 by 0..100 gives 100 and 50; a click at (50, 80) then shows -50..150 by 30..130.
  const double hx = (ExtentsGetX2(now) - ExtentsGetX1(now)) / 2, hy = (ExtentsGetY2(now) - ExtentsGetY1(now)) / 2;
  const double x = VertexGetX(point), y = VertexGetY(point);
  Extents* window = ExtentsNewEx();
  if (!window) {
    MODLXResult(1);
    return kStatusFailed;
  }
  ExtentsSet(window, x - hx, y - hy, ExtentsGetZ1(now), x + hx, y + hy, ExtentsGetZ2(now));
  const int32_t r = SetView(window, 2);
  ExtentsDispose(&window);
  return r;
}

// ---------------------------------------------------------------------------
// Vector pan

int32_t CVectorPanDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !viewport_) return kStatusNothingDone;
  if (step_ == 0) {
    DisposeRubber();
    base_x_ = VertexGetX(point), base_y_ = VertexGetY(point);
    rubber_ = MakeRubber(point, 2);
    if (!rubber_) return kStatusFailed;
    // The second vertex follows the cursor; the first stays at the base point.
    moving_ = GraphicVertexAt(rubber_, 1);
    step_ = 1;
    draw();
    return kStatusNothingDone;
  }
  // Erase first, then leave step 1: the erase inside DisposeRubber() is then idle and cannot draw
  // the band again.
  erase();
  step_ = 0;
  DisposeRubber();
  // Pointed into the band just freed.
  moving_ = nullptr;
  Extents* now = ViewportGetExtents(viewport_);
  Extents* window = now ? ExtentsNewEx() : nullptr;
  if (!window) {
    MODLXResult(1);
    return now ? kStatusFailed : kDoneUnchanged;
  }
  // The window moves against the vector so that the picture moves along it. From (10, 10) to (30,
  // 5) the shift is (-20, 5): a window starting at x 0 now starts at -20, and the first point lies
  // 30 from its left edge instead of 10.
  const double dx = base_x_ - VertexGetX(point), dy = base_y_ - VertexGetY(point);
  ExtentsSet(window, ExtentsGetX1(now) + dx, ExtentsGetY1(now) + dy, ExtentsGetZ1(now), ExtentsGetX2(now) + dx,
             ExtentsGetY2(now) + dy, ExtentsGetZ2(now));
  const int32_t r = SetView(window, 2);
  ExtentsDispose(&window);
  return r;
}

int32_t CVectorPanDragger::drag(VertexRecord* point, int32_t) {
  // The step check also protects moving_, which a reset leaves pointing at a freed band while it
  // sets step_ to 0.
  if (step_ != 1 || !point || !moving_) return kStatusNothingDone;
  erase();
  VertexSet(moving_, VertexGetX(point), VertexGetY(point), 0);
  draw();
  return kStatusNothingDone;
}

// ---------------------------------------------------------------------------
// Relocate origin

int32_t CRelocateOriginDragger::reset(DrawingRecord* drawing) {
  // Any answer but 0x6000 becomes 2, so a later drawing, for which the shared reset gives 1, is
  // reported like the first.
  const int32_t r = CViewDragger::reset(drawing);
  return r == kDoneUnchanged ? r : 2;
}

}  // namespace qv::tools
