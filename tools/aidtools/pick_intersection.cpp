// The pick-intersection tool: the pick of each graphic, the intersection
// nearest the second click and the record for the host.
#include "pick_intersection.h"

#include "utilities.h"
#include "win/ui.h"
#include "win/window.h"

namespace qv::tools {

namespace {
constexpr uint32_t kPickFlags = 2059;
// A reach so wide that the crossing may lie far from the click.
constexpr double kAnyDistance = 1e11;
// Also the answer after a miss, so that the tool stays active for another click.
constexpr int32_t kPicking = 17;
constexpr int32_t kResetDone = 18;
}  // namespace

CPickIntersectionDragger::~CPickIntersectionDragger() {
  if (first_) GraphicDispose(&first_);
}

void CPickIntersectionDragger::draw() {
  if (first_ && viewport_) GraphicDrawEx2(first_, nullptr, viewport_, GraphicGetSelected(first_) ? 1 : 2, 1);
}

void CPickIntersectionDragger::erase() {
  if (first_ && viewport_) GraphicDrawEx2(first_, nullptr, viewport_, 3, 1);
}

void CPickIntersectionDragger::DisposeFirst() {
  if (!first_) return;
  // Has to come first, because erase still draws from the graphic.
  erase();
  GraphicDispose(&first_);
}

int32_t CPickIntersectionDragger::reset(DrawingRecord* drawing) {
  // Done before the base's reset, while the tool still has the view the piece was drawn in.
  DisposeFirst();
  CDragger::reset(drawing);
  return kResetDone;
}

int32_t CPickIntersectionDragger::cancel() {
  // A leading 0 and no graphics tell the host that no point is coming; a successful pick sends 2.
  IntersectionPickRecord record{0, 0, drawing_, viewport_, nullptr, nullptr, nullptr};
  if (main_frame_)
    SendMessage(main_frame_, kMsgToolNotify, kNotifyIntersection, reinterpret_cast<LPARAM>(&record));
  return reset(drawing_);
}

int32_t CPickIntersectionDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !drawing_) return kPicking;
  if (step_ > 1) return kStatusNotReady;
  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  VertexRecord* world = VertexNewEx(0, 0, 0);
  VertexRecord* nearest = VertexNewEx(0, 0, 0);
  GraphicRecord* scratch = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 0);
  const bool made = world && nearest && scratch;
  GraphicRecord* hit = nullptr;
  double d = -1;
  if (made) {
    // The search through the drawing uses world coordinates, while point itself stays in the work
    // plane for GetIntersections later.
    WorkPlaneToWorld(drawing_, point, world, nullptr);
    d = GraphicGetDistanceEx(root, nullptr, world, nullptr, nearest, scratch, &hit, GetPickAperture(drawing_),
                             kPickFlags, regen_id_, 0);
  }
  // Disposed before the checks, so the returns below have only scratch left to deal with.
  if (nearest) VertexDispose(&nearest);
  if (world) VertexDispose(&world);
  if (!made || EngineOutOfMemory()) {
    if (scratch) GraphicDispose(&scratch);
    MODLXResult(1);
    return kStatusFailed;
  }
  if (d < 0 || !hit) {
    GraphicDispose(&scratch);
    MessageBeep(MB_ICONEXCLAMATION);
    return kPicking;
  }
  if (step_ == 0) {
    // Ownership passes to first_, so scratch is not disposed on this path; DisposeFirst or the
    // destructor does that.
    first_ = scratch;
    // draw chooses between plain and highlighted by this state, so it must be copied before draw
    // is called.
    GraphicSetSelected(first_, GraphicGetSelected(hit));
    draw();
    step_ = 1;
    return kPicking;
  }
  // The second piece back in work-plane coordinates, then the crossing
  // nearest the click.
  for (int32_t i = 0, n = GraphicVertexCount(scratch, 0, 0xFFFF); i < n; ++i)
    if (VertexRecord* v = GraphicVertexAt(scratch, i)) WorldToWorkPlane(drawing_, v, v, nullptr);
  VertexRecord* crossing = VertexNewEx(0, 0, 0);
  const double found = crossing ? GetIntersections(first_, scratch, point, nullptr, crossing, nullptr, kAnyDistance)
                                : -1;
  if (!crossing || EngineOutOfMemory()) {
    if (crossing) VertexDispose(&crossing);
    GraphicDispose(&scratch);
    MODLXResult(1);
    return kStatusFailed;
  }
  if (found >= 0) {
    // The record and the crossing last only until SendMessage returns, so the host has to take
    // what it needs during the call.
    IntersectionPickRecord record{2, 0, drawing_, viewport_, first_, scratch, crossing};
    if (main_frame_)
      SendMessage(main_frame_, kMsgToolNotify, kNotifyIntersection, reinterpret_cast<LPARAM>(&record));
    step_ = 2;
  } else {
    // step_ stays 1 and the first graphic is kept, so the user can pick another second graphic.
    MessageBeep(MB_ICONEXCLAMATION);
  }
  GraphicDispose(&scratch);
  VertexDispose(&crossing);
  if (step_ <= 1) return kPicking;
  // Done: the view shows the first graphic as it is before the host goes on.
  erase();
  return kStatusNotReady;
}

}  // namespace qv::tools
