// The rectangle tools' records for the host (a viewport copy carrying the
// picked point or rectangle) and the viewport tool's graphic, handed to the
// host to attach a view and added to the drawing when it has one.
#include "rectangle_tools.h"

#include <algorithm>

#include "win/ui.h"
#include "win/window.h"
#include "utilities.h"

namespace qv::tools {

namespace {
constexpr int32_t kDoneUnchanged = 0x6000;
const TreeDescriptor kViewportTree{"Viewport Properties", GRAPHIC_KIND_VIEWPORT};
}  // namespace

// ---------------------------------------------------------------------------
// Named view, aerial view, pick point and pick rectangle

CRectangleViewDragger::CRectangleViewDragger(int32_t view_mode) : view_mode_(view_mode) { mode_ = 5; }

int32_t CRectangleViewDragger::getHelpID() {
  const int32_t first = view_mode_ == kNamedView ? 29474 : 29544;
  return step_ == 0 ? first : first + 1;
}

int32_t CRectangleViewDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !viewport_) return kStatusNothingDone;
  if (step_ == 0 && view_mode_ != kPickPoint) return StartRectangle(point, true);
  const bool rectangle = step_ == 1 && rubber_;
  erase();
  step_ = 0;
  // The rectangle's corners, the cursor's last position included.
  if (rectangle) DragRectangle(point);
  Viewport* copy = ViewportCopy(viewport_);
  Extents* picked = copy ? ViewportGetExtents(copy) : nullptr;
  Extents* box = rectangle && picked ? GraphicGetExtentsSel(rubber_, 0) : nullptr;
  if (!copy || (rectangle && picked && !box)) {
    if (copy) ViewportDispose(&copy);
    MODLXResult(1);
    DisposeRubber();
    return kStatusFailed;
  }
  int32_t kind = kViewCancelled;
  if (box) {
    const double x1 = ExtentsGetX1(box), y1 = ExtentsGetY1(box), x2 = ExtentsGetX2(box), y2 = ExtentsGetY2(box);
    ExtentsSet(picked, x1, y1, ExtentsGetZ1(box), x2, y2, ExtentsGetZ2(box));
    kind = (x1 != x2 || y1 != y2) ? kViewRectangle : kViewPoint;
  } else if (picked) {
    const double x = VertexGetX(point), y = VertexGetY(point);
    ExtentsSet(picked, x, y, 0, x, y, 0);
    kind = kViewPoint;
  }
  MODLXResult(1);
  ViewToolRecord record{kind, 0, drawing_, copy, viewport_};
  if (main_frame_) SendMessage(main_frame_, kMsgToolNotify, static_cast<WPARAM>(view_mode_),
                               reinterpret_cast<LPARAM>(&record));
  ViewportDispose(&copy);
  DisposeRubber();
  return kDoneUnchanged;
}

void CRectangleViewDragger::SendKind(int32_t kind) {
  ViewToolRecord record{kind, 0, drawing_, nullptr, nullptr};
  if (main_frame_) SendMessage(main_frame_, kMsgToolNotify, static_cast<WPARAM>(view_mode_),
                               reinterpret_cast<LPARAM>(&record));
}

int32_t CRectangleViewDragger::cancel() {
  if (!TellsEnd()) return CViewDragger::cancel();
  SendKind(kViewCancelled);
  // Not the bound drawing: that would keep the band.
  return reset(nullptr);
}

CDragger* CRectangleViewDragger::byebye() {
  if (TellsEnd()) SendKind(kViewLeft);
  return CViewDragger::byebye();
}

// ---------------------------------------------------------------------------
// Insert viewport

const TreeDescriptor* CViewportDragger::GetDefaultTreeDescriptor() { return &kViewportTree; }

GraphicRecord* CViewportDragger::GetLocalTree(DrawingRecord* drawing) {
  return GetPropertyStyleTree(drawing, kViewportTree.style_name, kViewportTree.kind, 0);
}

int32_t CViewportDragger::reset(DrawingRecord* drawing) {
  if (drawing && drawing != drawing_ && !Busy()) added_ = nullptr;
  const int32_t r = CRubberBandTool<CGraphicDragger>::reset(drawing);
  if (!rubber_) ForgetVertices();
  return r;
}

GraphicRecord* CViewportDragger::MakeViewport() {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  for (int32_t i = 0; i < 3; ++i) {
    if (!corners_[i]) return nullptr;
    const double x = VertexGetX(corners_[i]), y = VertexGetY(corners_[i]);
    x1 = i ? std::min(x1, x) : x, x2 = i ? std::max(x2, x) : x;
    y1 = i ? std::min(y1, y) : y, y2 = i ? std::max(y2, y) : y;
  }
  GraphicRecord* g = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VIEWPORT, nullptr, 0);
  if (g && ViewportGraphicSetVertices(g, x1, y1, x2, y2)) GraphicSetClosed(g, 1);
  else if (g) GraphicDispose(&g);
  if (EngineOutOfMemory() && g) GraphicDispose(&g);
  return g;
}

int32_t CViewportDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !viewport_ || !drawing_) return kStatusNothingDone;
  if (step_ == 0) return StartRectangle(point, false);
  // The rectangle at its final corner, then the graphic framed by it.
  DragRectangle(point);
  GraphicRecord* g = MakeViewport();
  auto* record = g ? static_cast<ViewportCreatedRecord*>(MODLXNewEx(sizeof(ViewportCreatedRecord))) : nullptr;
  if (!record) {
    if (g) GraphicDispose(&g);
    MODLXResult(1);
    DisposeRubber();
    step_ = 0;
    return kStatusFailed;
  }
  record->drawing = drawing_;
  record->graphic = g;
  // The host owns the record from the send on; without a host it is ours.
  if (main_frame_ && IsWindow(main_frame_))
    SendMessage(main_frame_, kMsgToolNotify, kNotifyViewportCreated, reinterpret_cast<LPARAM>(record));
  else
    MODLXDisposeEx(record);
  // The band goes before the graphic is drawn or dropped.
  DisposeRubber();
  step_ = 0;
  if (ViewportGraphicGetViewID(g) == 0) {
    GraphicDispose(&g);
    return kDoneUnchanged;
  }
  ApplyDefaultStyleTree(g, drawing_);
  temp_ = g;
  const int32_t committed = CommitGraphic(0);
  if (temp_) GraphicDispose(&temp_);
  return committed ? kDoneUnchanged : kStatusFailed;
}

}  // namespace qv::tools
