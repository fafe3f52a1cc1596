// The node edit tool's arc editing: the working arc follows the radius,
// axis and angle handles or the typed edit-bar values, the angle markers
// follow it, and the second click (or Enter) replaces the arc by it.  The
// local menu's Close the Arc and Arc Divide live here as well.
#include <cmath>
#include <cstring>
#include <vector>

#include "divide_dialog.h"
#include "frame.h"
#include "node_edit.h"
#include "selection.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {

constexpr double kTiny = 1e-7;
// The largest finite double. It passes isfinite, so UsableRadius needs this separate bound to turn
// it away.
constexpr double kIndeterminate = 1.7976931348623157e308;

bool Differs(double a, double b) { return DoubleVsDouble(&a, &b) != 0; }

// A radius the arc can take: finite, above the tiny bound, not "Indeterminate".
bool UsableRadius(double r) { return std::isfinite(r) && std::fabs(r) > kTiny && std::fabs(r) < kIndeterminate; }

}  // namespace

// The gate for arc operations here. It turns false once CommitArc or CloseArc has taken the
// working arc out of working_.
bool CNodeEditDragger::IsArcEdit() const { return edited_ && edited_kind_ == GRAPHIC_KIND_ARC && working_; }

// Places the marker on the ray from the centre through the arc's point at parameter p, scaled by
// the factor. For radius 10 about the origin and p = 0, factor 1.1 gives (11, 0) and 1.2 gives
// (12, 0), so the start and end markers stay apart even where the two angles meet.
void CNodeEditDragger::ArcMarker(double p, double factor, VertexRecord* marker) const {
  if (!marker) return;
  const double x = arc_.cx + factor * (arc_.major * std::cos(p) * arc_.cos_r - arc_.minor * std::sin(p) * arc_.sin_r);
  const double y = arc_.cy + factor * (arc_.major * std::cos(p) * arc_.sin_r + arc_.minor * std::sin(p) * arc_.cos_r);
  VertexSet(marker, x, y, arc_.cz);
}

// The working arc is always set counter-clockwise, so a flipped arc keeps
// the points it covers only with its ends exchanged; else an edited
// quarter arc would come back as the other three quarters.
void CNodeEditDragger::CounterClockwiseSweep(double* from, double* to) const {
  *from = arc_.flipped ? arc_.end_a : arc_.start_a;
  *to = arc_.flipped ? arc_.start_a : arc_.end_a;
}

// Carries arc_ over to the working arc and its markers; whoever changes a value in arc_ calls this
// afterwards. The same two draw calls stand before and after the change, the first pair with the
// old shape and the second with the new, so geometry and markers must change between them.
void CNodeEditDragger::SetWorkingArc() {
  if (!working_) return;
  DrawGraphic(working_, 5);
  if (reference_shown_) DrawGraphic(reference_, 4);
  double from = 0, to = 0;
  CounterClockwiseSweep(&from, &to);
  ArcSetXYRRSERot(working_, arc_.cx, arc_.cy, arc_.cz, arc_.major, arc_.minor, from, to, arc_.rotation);
  // The parameters are read back from the arc because ArcMarker needs those, not the angles handed
  // to the setter. A flipped arc exchanges them again: with start_a 90 and end_a 0 degrees the arc
  // is set from 0 to 90, and start_p comes from its end.
  const double s = ArcGetStart(working_), e = ArcGetEnd(working_);
  arc_.start_p = arc_.flipped ? e : s;
  arc_.end_p = arc_.flipped ? s : e;
  ArcMarker(arc_.start_p, 1.1, moved_vertex_);
  ArcMarker(arc_.end_p, 1.2, end_marker_);
  DrawGraphic(working_, 5);
  if (reference_shown_) DrawGraphic(reference_, 4);
  MODLXResult(1);
}

// Steps 106 and 107: the axes from the point in the arc's frame.
bool CNodeEditDragger::ApplyAxisPoint(double x, double y) {
  const double dx = x - arc_.cx, dy = y - arc_.cy;
  // u and v are the offsets along the major and minor axis. With a rotation of 90 degrees and the
  // centre at the origin, the point (0, 3) gives u = 3 and v = 0.
  const double u = dx * arc_.cos_r + dy * arc_.sin_r, v = dy * arc_.cos_r - dx * arc_.sin_r;
  double major = arc_.major, minor = arc_.minor;
  // Without Shift only the dragged axis follows the point. An offset within kTiny keeps the old
  // length, so the ellipse cannot collapse onto an axis.
  if (!shift_) {
    if (step_ == kNodeMoveMajor && std::fabs(u) > kTiny) major = std::fabs(u);
    if (step_ == kNodeMoveMinor && std::fabs(v) > kTiny) minor = std::fabs(v);
  } else {
    // With Shift the ratio k of major to minor is kept and the ellipse is laid through the point.
    // For k = 2, u = 3 and v = 2, t is atan2(4, 3) with cosine 0.6, so major becomes 5 and minor
    // 2.5.
    const double k = arc_.ratio;
    const double t = k * v == 0 && u == 0 ? 0 : std::atan2(k * v, u);
    // Both branches solve for the same ellipse, one from the sine and one from the cosine. A
    // quotient that is zero, tiny or not finite fails UsableRadius and leaves both axes alone.
    if (DoubleVsDouble(&v, &u) == 1) {
      const double m = v / std::sin(t);
      if (UsableRadius(m) && UsableRadius(k * m)) minor = std::fabs(m), major = std::fabs(k * m);
    } else {
      const double m = u / std::cos(t);
      if (UsableRadius(m) && UsableRadius(m / k)) major = std::fabs(m), minor = std::fabs(m / k);
    }
  }
  // The answer tells the caller whether to mark the field as changed; an unchanged shape is not
  // redrawn.
  if (!Differs(major, arc_.major) && !Differs(minor, arc_.minor)) return false;
  arc_.major = major, arc_.minor = minor;
  SetWorkingArc();
  return true;
}

int32_t CNodeEditDragger::DragArc(VertexRecord* point) {
  const double px = VertexGetX(point), py = VertexGetY(point);
  // The slots of changed_ follow the field order of predefined(): radius, start, end for a circle,
  // and major, minor, start, end for an ellipse.
  const bool circular = arc_.circular;
  switch (step_) {
    case kNodeMoveRadius: {
      const double r = std::hypot(px - arc_.cx, py - arc_.cy);
      if (UsableRadius(r) && Differs(r, arc_.major)) {
        // Dragging the radius sets both axes, so both length fields of an ellipse are marked
        // below.
        arc_.major = arc_.minor = r;
        SetWorkingArc();
        changed_[0] = 1;
        if (!circular) changed_[1] = 1;
      }
      break;
    }
    case kNodeMoveStart:
    case kNodeMoveEnd: {
      const double dx = px - arc_.cx, dy = py - arc_.cy;
      // Angles are kept relative to the arc's rotation: a pointer at 90 degrees on an arc rotated
      // by 30 gives 60. The difference is not brought back into one turn.
      const double a = (dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx)) - arc_.rotation;
      double& angle = step_ == kNodeMoveStart ? arc_.start_a : arc_.end_a;
      if (Differs(a, angle)) {
        angle = a;
        SetWorkingArc();
        // For an ellipse's end this is 2 + 1, slot 3; for a circle's start it is slot 1.
        changed_[(circular ? 1 : 2) + (step_ == kNodeMoveEnd ? 1 : 0)] = 1;
      }
      break;
    }
    case kNodeMoveMajor:
    case kNodeMoveMinor:
      if (ApplyAxisPoint(px, py)) changed_[step_ == kNodeMoveMajor ? 0 : 1] = 1;
      break;
    default:
      break;
  }
  MODLXResult(1);
  return 4;
}

// The working arc replaces the edited one in a record named by the string.
int32_t CNodeEditDragger::CommitArc(uint32_t title_id, int32_t answer) {
  GraphicRecord* old = edited_;
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  HideNodeHandles();
  // Without an arc to replace, the edit simply ends and nothing is recorded.
  if (!old || !root || !working_) return FinishEdit();
  DrawGraphic(working_, 5);
  if (reference_shown_) DrawGraphic(reference_, 4);
  GraphicRecord* arc = working_;
  // From here the local pointer owns the arc. Clearing the member keeps DisposeTemporaries from
  // freeing a graphic that is now in the drawing.
  working_ = nullptr;
  StartRecord(title_id);
  bool ok = false;
  {
    UndoRecordScope scope(drawing_);
    ArcUpdateLinkVertices(arc);
    GraphicAttach(arc, drawing_);
    GraphicInsert(root, old, arc);
    // Only the link-subject bit is taken over from the old arc; the other flags of the new one
    // stay.
    prGraphicSetFlags(arc, (prGraphicGetFlags(arc) & ~GRAPHIC_LINK_SUBJECT) |
                               (prGraphicGetFlags(old) & GRAPHIC_LINK_SUBJECT));
    GraphicSetID(arc, GraphicGetID(old));
    // The old arc is not deleted but made non-normal and recorded, so it remains in the tree for
    // undo.
    GraphicSetNormal(old, 0);
    const bool old_recorded = UndoEngineAddGraphic(drawing_, old) != nullptr;
    ok = old_recorded && UndoEngineAddGraphic(drawing_, arc) != nullptr;
    // Takes the steps back: the old arc becomes normal again, the new one leaves the tree before
    // it is freed, and the undo entry is dropped only if the old arc's was really added.
    if (!ok) {
      GraphicSetNormal(old, 1);
      GraphicDelete(root, arc);
      GraphicDispose(&arc);
      if (old_recorded) UndoEngineDropLast(drawing_);
    }
  }
  if (!ok) {
    DisposeTemporaries();
    FinishEdit();
    return kStatusFailed;
  }
  if (prGraphicGetFlags(arc) & GRAPHIC_LINK_ASSOCIATE) LinkRelinkAssociate(arc);
  GraphicSetBrush(arc, static_cast<uint16_t>(GraphicGetBrushStyle(old)));
  DrawGraphic(old, 3);
  GraphicSetSelected(arc, 1);
  DrawGraphic(arc, 2);
  // Set before FinishEdit, so that the edit ends on the new arc instead of the retired one.
  edited_ = arc;
  DisposeTemporaries();
  FinishEdit();
  return answer;
}

int32_t CNodeEditDragger::varnumber() {
  // A negative count means not yet determined. The first call works it out from the selected
  // graphic and later calls reuse it: 3 for a circular arc, 4 for an elliptical one, 0 for
  // anything else.
  if (field_count_ < 0) {
    GraphicRecord* g = drawing_ ? GetSingleEditableGraphic(drawing_) : nullptr;
    field_count_ = g && GraphicGetKind(g) == GRAPHIC_KIND_ARC ? (ArcIsCircular(g) ? 3 : 4) : 0;
    MODLXResult(1);
  }
  return field_count_;
}

// Maps a field index to its ID, with 0 for no such field. GetFieldText and ApplyFieldText rely on
// this order, so the tables and their index arithmetic must change together.
int32_t CNodeEditDragger::predefined(int32_t index) {
  if (!edited_ || edited_kind_ != GRAPHIC_KIND_ARC) return 0;
  static constexpr int32_t kCircle[] = {1003, 1018, 1019};
  static constexpr int32_t kEllipse[] = {1038, 1039, 1018, 1019};
  if (arc_.circular) return index >= 0 && index < 3 ? kCircle[index] : 0;
  return index >= 0 && index < 4 ? kEllipse[index] : 0;
}

int32_t CNodeEditDragger::GetFieldText(int32_t index, CString* text) {
  const int32_t id = predefined(index);
  if (!id) return 0;
  // Negative means a length, 0 the start and 1 the end angle. Index 1 is thus the start angle of a
  // circle but the minor axis of an ellipse.
  const int32_t angle = index - (arc_.circular ? 1 : 2);
  if (angle < 0) LengthToText(index == 1 && !arc_.circular ? arc_.minor : arc_.major, text);
  else AngleToText(angle == 0 ? arc_.start_a : arc_.end_a, text, 0);
  return id;
}

// Answers 0 when nothing was applied and 0x20 when the arc took the value. The handles are hidden
// even if the text is then turned down.
int32_t CNodeEditDragger::ApplyFieldText(int32_t index, const char* text) {
  if (!IsArcEdit() || !predefined(index)) return 0;
  HideNodeHandles();
  const bool circular = arc_.circular;
  const int32_t angle = index - (circular ? 1 : 2);
  const double value = angle < 0 ? TextToLength(text) : TextToAngle(text, 0);
  double* field = angle == 0 ? &arc_.start_a : angle == 1 ? &arc_.end_a : index == 0 ? &arc_.major : &arc_.minor;
  // Text that gives no finite number or the present value leaves the arc untouched.
  if (!std::isfinite(value) || !Differs(value, *field)) return 0;
  // A radius is never set to nothing, a negative length or "Indeterminate".
  if (angle < 0 && !UsableRadius(value)) return 0;
  *field = angle < 0 ? std::fabs(value) : value;
  // A circle has one radius field, so the minor axis has to follow it.
  if (circular && index == 0) arc_.minor = arc_.major;
  SetWorkingArc();
  return 0x20;
}

int32_t CNodeEditDragger::onenter() {
  // Enter commits only when an arc is being edited and its node handles are no longer shown.
  if (!IsArcEdit() || handles_shown_) return 1;
  CommitArc(302, 0x20);
  return 0x20;
}

// Shift in steps 106 and 107: the axes from the stored cursor position.
int32_t CNodeEditDragger::ShiftChanged(bool down) {
  if (step_ != kNodeMoveMajor && step_ != kNodeMoveMinor) return 0;
  // ApplyAxisPoint looks at shift_ and not at this argument, so shift_ must already be set when
  // the key goes down.
  if (down) {
    ApplyAxisPoint(cursor_[0], cursor_[1]);
    return 4;
  }
  const double dx = cursor_[0] - arc_.cx, dy = cursor_[1] - arc_.cy;
  const double u = dx * arc_.cos_r + dy * arc_.sin_r, v = dy * arc_.cos_r - dx * arc_.sin_r;
  // On release the dragged axis goes by the cursor alone and the other returns to its stored
  // length, undoing what the kept ratio did to it. A cursor within kTiny of the centre line falls
  // back to the stored length here too.
  if (step_ == kNodeMoveMajor) {
    arc_.major = std::fabs(u) > kTiny ? std::fabs(u) : arc_.major0;
    arc_.minor = arc_.minor0;
  } else {
    arc_.minor = std::fabs(v) > kTiny ? std::fabs(v) : arc_.minor0;
    arc_.major = arc_.major0;
  }
  SetWorkingArc();
  return 4;
}

int32_t CNodeEditDragger::CloseArc() {
  GraphicRecord* old = edited_;
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  if (!IsArcEdit() || !root) return 1;
  erase();
  DrawGraphic(working_, 5);
  GraphicRecord* arc = working_;
  working_ = nullptr;
  // The full turn replaces the edited sweep, while the centre, axes and rotation are those of the
  // current edit.
  ArcSetXYRRSERot(arc, arc_.cx, arc_.cy, arc_.cz, arc_.major, arc_.minor, 0, 2 * M_PI, arc_.rotation);
  GraphicSetBrush(arc, static_cast<uint16_t>(GraphicGetBrushStyle(old)));
  StartRecord(311);
  bool ok = false;
  {
    UndoRecordScope scope(drawing_);
    GraphicAttach(arc, drawing_);
    GraphicInsert(root, old, arc);
    GraphicSetSelected(arc, 1);
    // The new arc is recorded first; only then do the associates move to it and the old arc
    // retire. If recording the old arc fails, it becomes normal again and the new one is removed
    // below.
    if (UndoEngineAddGraphic(drawing_, arc)) {
      LinkReplaceSubjectsForAssociates(drawing_, old);
      GraphicSetNormal(old, 0);
      ok = UndoEngineAddGraphic(drawing_, old) != nullptr;
      if (!ok) GraphicSetNormal(old, 1);
    }
    if (!ok) {
      GraphicDelete(root, arc);
      GraphicDispose(&arc);
    }
  }
  if (!ok) return 0x4000;
  DrawGraphic(old, 3);
  DrawGraphic(arc, 2);
  current_ = nullptr;
  DisposeTemporaries();
  return reset(drawing_) | 0x22;
}

int32_t CNodeEditDragger::DivideArc() {
  GraphicRecord* old = edited_;
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  if (!IsArcEdit() || !root) return 1;
  char text[64];
  // The sweep is split into equal angles, which gives parts of equal length on a circle but not on
  // an ellipse.
  if (!arc_.circular) {
    if (!LoadStringLine(text, 901, sizeof text, 0)) text[0] = 0;
    MessageBox(main_frame(), text, "", MB_ICONEXCLAMATION);
    return 1;
  }
  const INT_PTR n = AskDivideCount(main_frame(), 318);
  if (n == 0) return 1;
  // From 2 to 1000 parts are accepted. A count of 0 has already left above without a message.
  if (n < 2 || n > 1000) {
    MessageBeep(0x20);
    if (!LoadStringLine(text, 902, sizeof text, 0)) text[0] = 0;
    MessageBox(main_frame(), text, "", MB_ICONQUESTION);
    return 1;
  }
  erase();
  DrawGraphic(working_, 5);
  double start = 0, end = 0;
  CounterClockwiseSweep(&start, &end);
  // Lifts the end past the start so the step is positive. From 270 to 90 degrees the end becomes
  // 450, and three parts of 60 run 270 to 330, 330 to 390 and 390 to 450.
  if (end <= start) end += 2 * M_PI;
  const double step = (end - start) / static_cast<double>(n);
  // The parts keep the old arc's always-visible state: the flag would show
  // and pick them on hidden and frozen layers.
  const uint32_t visible = prGraphicGetFlags(old) & GRAPHIC_ALWAYS_VISIBLE;
  StartRecord(312);
  int32_t answer = 0x6000;
  {
    UndoRecordScope scope(drawing_);
    GraphicRecord* after = old;
    std::vector<GraphicRecord*> parts;
    // A part that cannot be made takes the parts before it away again.
    auto undo_parts = [&]() {
      // Runs backwards because UndoEngineDropLast removes the latest entry. It matches one entry
      // to each part, since a part joins the list only after it was recorded.
      for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        GraphicRecord* p = *it;
        UndoEngineDropLast(drawing_);
        GraphicDelete(root, p);
        GraphicDispose(&p);
      }
    };
    for (INT_PTR i = 0; i < n; ++i) {
      GraphicRecord* part = GraphicNewEx(GraphicGetApp(old), -1, GRAPHIC_KIND_ARC, nullptr, 1);
      if (!part) {
        answer = kStatusFailed;
        break;
      }
      ArcSetXYRRSERot(part, arc_.cx, arc_.cy, arc_.cz, arc_.major, arc_.minor, start + step * static_cast<double>(i),
                      start + step * static_cast<double>(i + 1), arc_.rotation);
      GraphicSetStyles(part, old);
      prGraphicSetFlags(part, (prGraphicGetFlags(part) & ~GRAPHIC_ALWAYS_VISIBLE) | visible);
      GraphicSetMatrix(part, GraphicGetMatrix(old));
      GraphicAttach(part, drawing_);
      GraphicInsert(root, after, part);
      GraphicSetTreeIDs(part, drawing_);
      GraphicSetSelected(part, 1);
      if (!UndoEngineAddGraphic(drawing_, part)) {
        // This part has no undo entry and is not in the list yet, so it is removed here and
        // undo_parts sees only the earlier ones.
        GraphicDelete(root, part);
        GraphicDispose(&part);
        answer = kStatusFailed;
        break;
      }
      parts.push_back(part);
      // Each part goes in after the one before it, which keeps them in sweep order in the tree.
      after = part;
    }
    if (answer == kStatusFailed) undo_parts();
    // The old arc retires only once all the parts are in place; after a failure it stays as it
    // was.
    if (answer != kStatusFailed) {
      LinkReplaceSubjectsForAssociates(drawing_, old);
      GraphicSetNormal(old, 0);
      if (!UndoEngineAddGraphic(drawing_, old)) GraphicSetNormal(old, 1);
      DrawGraphic(old, 3);
    }
  }
  DisposeTemporaries();
  current_ = nullptr;
  step_ = kNodeIdle;
  // On failure the old arc is still in the drawing, so edited_ and the handles are kept. On
  // success it is retired and must not be edited any further.
  if (answer != kStatusFailed) {
    edited_ = nullptr;
    DeleteNodeHandles();
  }
  MODLXResult(1);
  return answer;
}

}  // namespace qv::tools
