// CNodeEditDragger: construction, reset, the host's simple inquiries, the
// cursor, the keys, cancel and the drawing of the working graphics.
#include "node_edit.h"

#include <cstring>

#include "frame.h"
#include "utilities.h"
#include "selection.h"

namespace qv::tools {

namespace {
// Keeps the node editor's state between host calls and draws it. reset() picks the single editable
// graphic, asks its kind for a preview and builds the handles; the inquiries for cursor, keys and
// ortho origin then answer from step_, the hovered node and the picked segment. During a move
// working_ and reference_ hold temporary graphics, which cancel() draws over and disposes before
// going back to idle. A graphic attached to the drawing is detached before it is disposed.
constexpr int32_t kKeyShift = 16;
constexpr int32_t kKeyCtrl = 17;
constexpr int32_t kCursorArrow = 32512;
}  // namespace

CNodeEditDragger::CNodeEditDragger() {
  for (int32_t i = 0; i < kMaxFields; ++i) locked_[i] = 0, changed_[i] = 0;
}

CNodeEditDragger::~CNodeEditDragger() {
  GraphicDispose(&working_);
  GraphicDispose(&reference_);
  DeleteNodeHandles();
  VertexDispose(&nearest_);
  VertexDispose(&orthogonal_origin_);
  // Drawn while it still exists, then detached, then disposed; reset() replaces an old preview in
  // the same order.
  if (preview_) {
    DrawGraphic(preview_, 5);
    GraphicAttach(preview_, nullptr);
    GraphicDispose(&preview_);
  }
  MODLXResult(1);
}

// Does nothing without a graphic or viewport, so callers pass members that may be null.
void CNodeEditDragger::DrawGraphic(GraphicRecord* g, int32_t mode) {
  if (g && viewport_) GraphicDrawEx2(g, nullptr, viewport_, mode, -1);
}

void CNodeEditDragger::DisposeTemporaries() {
  GraphicDispose(&working_);
  GraphicDispose(&reference_);
  // These are bare pointers, cleared along with the graphics so that none is used afterwards;
  // reference_shown_ goes too, or erase() would try to draw a reference that is gone.
  moved_vertex_ = nullptr;
  moved_copy_vertex_ = twin_copy_vertex_ = nullptr;
  end_marker_ = nullptr;
  reference_shown_ = 0;
}

// The comparison is exact, case included. A graphic without a regen method has no name and matches
// nothing.
bool CNodeEditDragger::HasRegenName(const char* name) const {
  if (!edited_ || !drawing_) return false;
  const int32_t id = GraphicGetRegenMethod(edited_);
  if (!id) return false;
  char text[64] = "";
  if (!RegenMethodName(GraphicGetApp(edited_), id, text, sizeof text)) return false;
  return std::strcmp(text, name) == 0;
}

bool CNodeEditDragger::IsDimension() const {
  for (const char* n : {"QVW25DimLin", "QVW25DimAng", "QVW25DimRad", "QVW25DimDia", "QVW25DimLead"})
    if (HasRegenName(n)) return true;
  return false;
}

bool CNodeEditDragger::IsCurve() const { return HasRegenName("QVW30CURVE"); }

void CNodeEditDragger::AskPreview(GraphicRecord* g) {
  if (!preview_ || !g) return;
  // The kind gets the addresses of the members, so it works on the preview and reads the index as
  // they stand now.
  intptr_t pair[2] = {reinterpret_cast<intptr_t>(&preview_), reinterpret_cast<intptr_t>(&current_index_)};
  // Any answer but 1 drops the preview for good: later calls return at once until reset() makes a
  // new one.
  if (RegenMethodRequest(GraphicGetApp(g), g, 8, reinterpret_cast<intptr_t>(pair)) != 1) {
    GraphicAttach(preview_, nullptr);
    GraphicDispose(&preview_);
  }
}

int32_t CNodeEditDragger::reset(DrawingRecord* drawing) {
  for (int32_t i = 0; i < kMaxFields; ++i) locked_[i] = 0;
  for (int32_t i = 0; i < 4; ++i) changed_[i] = 1;
  CDragger::reset(drawing);
  DisposeTemporaries();
  ForgetSegment();
  hover_kind_ = 0;
  current_ = nullptr;
  current_index_ = -1;
  if (!drawing) return 0x26;
  if (preview_) {
    DrawGraphic(preview_, 5);
    GraphicAttach(preview_, nullptr);
    GraphicDispose(&preview_);
  }
  edited_ = GetSingleEditableGraphic(drawing);
  if (edited_) {
    preview_ = GraphicNewEx(GraphicGetApp(edited_), 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    if (preview_) {
      prGraphicSetFlags(preview_, prGraphicGetFlags(preview_) | GRAPHIC_ALWAYS_VISIBLE);
      intptr_t pair[2] = {reinterpret_cast<intptr_t>(&preview_), reinterpret_cast<intptr_t>(&current_index_)};
      // Attached only once the kind has accepted it, so a refused preview can be disposed without
      // detaching.
      if (RegenMethodRequest(GraphicGetApp(edited_), edited_, 8, reinterpret_cast<intptr_t>(pair)) == 1)
        GraphicAttach(preview_, drawing);
      else
        GraphicDispose(&preview_);
    }
  }
  MODLXResult(1);
  return BuildNodeHandles() ? 100 : 0x6020;
}

int32_t CNodeEditDragger::wantsnextpointfiltered() {
  // True during a move, and also when idle with Ctrl held over a picked segment.
  return step_ != kNodeIdle || (segment_picked_ && ctrl_) ? 1 : 0;
}

int32_t CNodeEditDragger::supportsTemporaryORTHO() {
  return step_ == kNodeMoveVertex || step_ == kNodeMoveStart || step_ == kNodeMoveEnd ? 1 : 0;
}

// Shift and Ctrl are kept for the moves; arc editing recomputes its axes
// on Shift in steps 106 and 107.
int32_t CNodeEditDragger::shiftdown(int32_t key) {
  // The test of shift_ lets only the first key-down through; the repeats of a held key answer 0.
  if (key == kKeyShift && !shift_) {
    shift_ = 1;
    return ShiftChanged(true);
  }
  if (key == kKeyCtrl && !ctrl_) {
    ctrl_ = 1;
    return 2;
  }
  return 0;
}

int32_t CNodeEditDragger::shiftup(int32_t key) {
  if (key == kKeyShift && shift_) {
    shift_ = 0;
    return ShiftChanged(false);
  }
  if (key == kKeyCtrl && ctrl_) {
    ctrl_ = 0;
    return 2;
  }
  return 0;
}

int32_t CNodeEditDragger::ExtInquiry(int32_t code) { return code == 15 ? 0 : CDragger::ExtInquiry(code); }

VertexRecord* CNodeEditDragger::getORTHOOrigin() {
  if (step_ == kNodeIdle || !current_ || edited_kind_ != GRAPHIC_KIND_VERTEX) return nullptr;
  const VertexRecord* v = reinterpret_cast<const VertexRecord*>(current_->datum());
  if (!v) return nullptr;
  // The copy belongs to the dragger and replaces the last one, so the returned pointer holds only
  // until the next call.
  VertexDispose(&orthogonal_origin_);
  orthogonal_origin_ = VertexCopy(v, nullptr);
  return orthogonal_origin_;
}

int32_t CNodeEditDragger::currentcursor() {
  if (step_ == kNodeIdle) {
    switch (hover_kind_) {
      case 0:
        return segment_picked_ && ctrl_ && !IsDimension() ? 1111 : 1015;
      case kNodeVertex:
      case kNodeRegen:
        // The same node limit as for menu item 101: more than 2 nodes when open, more than 3 when
        // closed. A curve must also allow it by answering 1 to code 1.
        if (ctrl_ && NodeCount() > closed_ + 2) {
          if (IsDimension()) return 1015;
          if (IsCurve()) {
            intptr_t v = current_ ? current_->datum() : 0;
            if (RegenMethodRequest(GraphicGetApp(edited_), edited_, 1, reinterpret_cast<intptr_t>(&v)) != 1)
              return 1015;
          }
          return 1112;
        }
        return 1106;
      case kNodeCutLine:
      case kNodeRadius:
      case kNodeMajorAxis:
      case kNodeMinorAxis:
        return 1106;
      case kNodeStartAngle:
      case kNodeEndAngle:
        return 1105;
      default:
        return 1015;
    }
  }
  if (!current_) return 1015;
  // In a move the cursor follows the handle being dragged, not what the pointer hovers over.
  const int32_t k = current_->GetHandleNumber();
  if ((k >= kNodeVertex && k <= kNodeRegen) || k == kNodeRadius || k == kNodeMajorAxis || k == kNodeMinorAxis)
    return 1106;
  if (k == kNodeStartAngle || k == kNodeEndAngle) return 1105;
  return kCursorArrow;
}

int32_t CNodeEditDragger::cancel() {
  if (step_ == kNodeIdle) return 0x6000;
  DrawGraphic(working_, 5);
  if (reference_shown_) DrawGraphic(reference_, 4);
  if (preview_) DrawGraphic(preview_, 5);
  // Only the regen move needs its working graphic detached here; step_ must therefore keep its
  // value until the temporaries are gone.
  if (working_ && step_ == kNodeMoveRegen) GraphicAttach(working_, nullptr);
  DisposeTemporaries();
  // The view is painted again without the rubber band.
  if (edited_) {
    DrawGraphic(edited_, 3);
    DrawGraphic(edited_, 2);
  }
  // The preview, asked for the moved copy during the move, shows the edited
  // graphic again: drawn over the highlight, so that erasing it later
  // leaves the highlight as it was.
  if (preview_) {
    AskPreview(edited_);
    DrawGraphic(preview_, 5);
  }
  step_ = kNodeIdle;
  current_ = nullptr;
  MODLXResult(1);
  return 0x6000;
}

void CNodeEditDragger::draw() {
  // Set at every draw, because these graphics are created anew during the work and a fresh one may
  // lack the flag.
  for (GraphicRecord* g : {working_, preview_, reference_})
    if (g) prGraphicSetFlags(g, prGraphicGetFlags(g) | GRAPHIC_ALWAYS_VISIBLE);
  switch (step_) {
    case kNodeIdle:
      DrawGraphic(preview_, 5);
      break;
    case kNodeMoveRegen:
      DrawGraphic(edited_, 5);
      DrawGraphic(working_, 5);
      DrawGraphic(preview_, 5);
      break;
    case kNodeMoveVertex:
      // A vertex move draws the reference in place of the edited graphic, unlike the other moves.
      DrawGraphic(reference_, 5);
      DrawGraphic(working_, 5);
      break;
    default:
      DrawGraphic(edited_, 5);
      DrawGraphic(working_, 5);
      if (reference_shown_) DrawGraphic(reference_, 4);
      break;
  }
  if (handles_shown_)
    for (int32_t i = 0; i < handle_count_; ++i) handles_[i]->UpdateInViewport(viewport_);
  MODLXResult(1);
}

void CNodeEditDragger::paint() {
  CDragger::paint();
  draw();
}

void CNodeEditDragger::erase() {
  HideNodeHandles();
  // Drawn once more in the mode draw() uses for it; clearing the flag keeps a second erase() from
  // drawing it again.
  if (reference_shown_ && step_ >= kNodeMoveRadius) {
    DrawGraphic(reference_, 4);
    reference_shown_ = 0;
  }
}

}  // namespace qv::tools
