// The node edit tool's pointer handling: the handle hit test, picking
// another graphic, the hover over handles and segments, the two clicks of a
// node move and the replacement of the edited graphic by its edited copy.
#include <cstring>

#include "frame.h"
#include "node_edit.h"
#include "selection.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {
// Turns pointer events into node edits. While idle, drag tracks the handle or segment under the
// pointer, and nextpoint either picks another graphic, runs a Ctrl+click command or presses a
// handle. The press selects the step and prepares temporary graphics, which drag then reshapes
// while edited_ itself stays as it was. The finishing click builds an edited copy, and
// ReplaceGraphic swaps it in inside an undo record that the caller has already started. Handles
// are then rebuilt, because their datums still refer to the replaced graphic.
constexpr uint32_t kPickFlags = 0x8FF;
constexpr uint32_t kPathSegmentFlags = 0x1E01;
constexpr uint32_t kOwnSegmentFlags = 0x1401;
constexpr uint32_t kIs2D = 0x10000000;

void SetAlwaysVisible(GraphicRecord* g) {
  if (g) prGraphicSetFlags(g, prGraphicGetFlags(g) | GRAPHIC_ALWAYS_VISIBLE);
}

// Compares pointers, not coordinates, so two vertices at the same place are told apart. The answer
// is -1 when the vertex is not one of this graphic's own.
int32_t IndexOf(GraphicRecord* g, const VertexRecord* v) {
  uintptr_t it = 0;
  int32_t i = 0;
  for (VertexRecord* w = GraphicVertexFirst(g, &it, 0, -1); w; w = GraphicVertexNext(g, &it, 0, -1), ++i)
    if (w == v) return i;
  return -1;
}
}  // namespace

GraphicRecord* NamedChild(GraphicRecord* g, const char* name) {
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, -1); c; c = GraphicNext(g, &it, 0, -1)) {
    char info[11] = "";
    GraphicGetInfoString(c, info, sizeof info, nullptr);
    if (std::strcmp(info, name) == 0) return c;
  }
  return nullptr;
}

// Keeps a point that has no device position (failed) apart from a plain miss, since both return
// -1.
int32_t CNodeEditDragger::HitTest(const VertexRecord* point, bool* failed) {
  *failed = false;
  int32_t x = 0, y = 0;
  if (ToDevicePoint(viewport_, point, &x, &y) != DevicePointResult::kOk) {
    *failed = true;
    return -1;
  }
  first_node_ = last_node_ = 0;
  if (!handles_shown_) return -1;
  // Searches from the last handle down, so where handles overlap the higher index wins, and a
  // cut-line end is found before a node beneath it.
  for (int32_t i = handle_count_ - 1; i >= 0; --i) {
    if (!handles_[i]->HitTest(x, y)) continue;
    first_node_ = i == 0;
    // Counts nodes only: with 6 handles of which 4 are cut-line ends, index 1 is the last node.
    last_node_ = i == NodeCount() - 1;
    return i;
  }
  return -1;
}

// Moves the selection, not the edit: edited_ stays as it is until BuildNodeHandles looks up the
// selected graphic again. A miss deselects the edited graphic, and a hit on the edited graphic
// itself changes nothing.
int32_t CNodeEditDragger::PickOther(VertexRecord* point) {
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  if (!root) return 0x6000;
  GraphicRecord* hit = nullptr;
  VertexRecord* near = VertexNewEx(0, 0, 0);
  const double d = GraphicGetDistanceEx2(root, point, nullptr, near, nullptr, &hit, GetPickAperture(drawing_),
                                         kPickFlags, 0, 0);
  VertexDispose(&near);
  // Graphics of unlimited length are treated like a miss.
  if (d < 0 || (hit && (prGraphicGetFlags(hit) & GRAPHIC_UNLIMITED))) hit = nullptr;
  if (!hit) {
    HideNodeHandles();
    if (edited_) {
      GraphicSetSelected(edited_, 0);
      DrawGraphic(edited_, 3);
    }
    MODLXResult(1);
    return 0x6000;
  }
  if (hit != edited_) {
    HideNodeHandles();
    if (edited_) {
      GraphicSetSelected(edited_, 0);
      DrawGraphic(edited_, 0);
    }
    GraphicSetSelected(hit, 1);
    DrawGraphic(hit, 0);
  }
  MODLXResult(1);
  return 0x2000;
}

void CNodeEditDragger::ForgetSegment() {
  VertexDispose(&nearest_);
  // Outside the idle step working_ may be the graphic being moved, so it is released only when it
  // holds a picked segment or no move is running.
  if (segment_picked_ || step_ == kNodeIdle) GraphicDispose(&working_);
  segment_picked_ = 0;
}

// The segment of the edited graphic (or of the path its kind gives) under the point.
void CNodeEditDragger::FindSegment(VertexRecord* point) {
  // working_ and nearest_ are overwritten here, so an earlier segment has to be released through
  // ForgetSegment first, as drag does.
  AppRecord* app = GraphicGetApp(edited_);
  working_ = PrepareToolGraphic(nullptr, drawing_, GRAPHIC_KIND_VERTEX, 0);
  nearest_ = VertexNewEx(0, 0, 0);
  if (!working_ || !nearest_) {
    ForgetSegment();
    MODLXResult(1);
    return;
  }
  GraphicSetMatrix(working_, GraphicGetMatrix(edited_));
  SetAlwaysVisible(working_);
  GraphicRecord* path = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* searched = edited_;
  uint32_t flags = kOwnSegmentFlags;
  // A kind may supply a path of its own. It is searched only when the request answers 1 and leaves
  // a graphic in path; otherwise the edited graphic's own vertices are searched.
  if (path && RegenMethodRequest(app, edited_, 0, reinterpret_cast<intptr_t>(&path)) == 1 && path) {
    searched = path;
    flags = kPathSegmentFlags;
  }
  GraphicRecord* hit = nullptr;
  // The search writes the segment it finds into working_. Half the pick aperture is used, so the
  // pointer must be closer than for picking another graphic.
  const double d = GraphicGetDistanceEx2(searched, point, nullptr, nearest_, working_, &hit,
                                         GetPickAperture(drawing_) / 2, flags, 0, 0);
  GraphicDispose(&path);
  uintptr_t it = 0;
  GraphicVertexFirst(working_, &it, 0, -1);
  VertexRecord* second = GraphicVertexNext(working_, &it, 0, -1);
  // A segment needs two vertices, so a hit whose second vertex is missing or is not a frame vertex
  // is dropped.
  if (d >= 0 && second && (VertexGetFlags(second) & VERTEX_FRAME)) {
    segment_picked_ = 1;
  } else {
    segment_picked_ = 1;  // dropped below with its graphic
    ForgetSegment();
  }
  MODLXResult(1);
}

int32_t CNodeEditDragger::drag(VertexRecord* point, int32_t flags) {
  if (!point) return kStatusGoesOn;
  shift_ = (flags & 4) ? 1 : 0;
  ctrl_ = (flags & 8) ? 1 : 0;
  cursor_[0] = VertexGetX(point), cursor_[1] = VertexGetY(point);
  SetAlwaysVisible(working_);
  switch (step_) {
    case kNodeIdle: {
      int32_t result = kStatusGoesOn;
      bool failed = false;
      const int32_t hit = HitTest(point, &failed);
      if (failed) return kStatusGoesOn;
      // No handle counts as kind 0, so leaving a handle is a change of kind as well.
      const int32_t kind = hit >= 0 ? handles_[hit]->GetHandleNumber() : 0;
      current_ = hit >= 0 ? handles_[hit] : nullptr;
      current_index_ = hit;
      auto marked = [](int32_t k) { return (k >= kNodeVertex && k <= kNodeRegen) || k == 32 || k == 33; };
      // Compares kinds, not indices. Going from empty space to a vertex handle (0 to 20) gives
      // 0x46, going to a radius handle (0 to 31) gives 6, and going from one vertex handle to
      // another leaves the result as it was.
      if (kind != hover_kind_) result = marked(kind) || marked(hover_kind_) ? 0x46 : 6;
      else if (kind == kNodeRegen) result = 0x44;
      hover_kind_ = kind;
      // The old segment is dropped on each idle move and searched for again below. Both steps set
      // 0x42, so leaving a segment is reported as well as finding one.
      if (segment_picked_) {
        ForgetSegment();
        result |= 0x42;
      }
      if (hit < 0 && edited_ && edited_kind_ == GRAPHIC_KIND_VERTEX) {
        FindSegment(point);
        if (segment_picked_) result |= 0x42;
      }
      return result;
    }
    case kNodeMoveRegen:
      // The graphics are drawn once before the change and once after it. Keep these draws paired
      // when adding an early exit.
      DrawGraphic(working_, 5);
      DrawGraphic(preview_, 5);
      if (moved_copy_vertex_) {
        RegenMethodSetNODEEDVertex(GraphicGetApp(working_), working_, reinterpret_cast<intptr_t>(moved_copy_vertex_),
                                   reinterpret_cast<intptr_t>(point));
        // On a closed graphic the first and last vertices mark the same corner, so both must
        // follow the pointer or the ring would open.
        if (closed_twin_ && twin_copy_vertex_)
          RegenMethodSetNODEEDVertex(GraphicGetApp(working_), working_,
                                     reinterpret_cast<intptr_t>(twin_copy_vertex_), reinterpret_cast<intptr_t>(point));
      }
      AskPreview(working_);
      DrawGraphic(preview_, 5);
      DrawGraphic(working_, 5);
      MODLXResult(1);
      return kStatusNothingDone;
    case kNodeMoveVertex:
      DrawGraphic(working_, 5);
      // moved_vertex_ belongs to working_, so the edited graphic keeps its old place until the
      // second click.
      if (moved_vertex_) VertexSet(moved_vertex_, VertexGetX(point), VertexGetY(point), VertexGetZ(point));
      DrawGraphic(working_, 5);
      MODLXResult(1);
      return kStatusNothingDone;
    case kNodeMoveRadius:
    case kNodeMoveStart:
    case kNodeMoveEnd:
    case kNodeMoveMajor:
    case kNodeMoveMinor:
      return DragArc(point);
    default:
      return kStatusGoesOn;
  }
}

GraphicRecord* CNodeEditDragger::NewWorkingGraphic() {
  GraphicRecord* g = PrepareToolGraphic(nullptr, drawing_, GRAPHIC_KIND_VERTEX, 0);
  if (!g) return nullptr;
  GraphicSetMatrix(g, GraphicGetMatrix(edited_));
  return g;
}

// The temporary graphic holds just the moved node and its neighbours, up to three vertices, so a
// drag redraws only the segments that change.
int32_t CNodeEditDragger::StartVertexMove(int32_t index) {
  GraphicDispose(&working_);
  GraphicDispose(&reference_);
  working_ = NewWorkingGraphic();
  if (!working_) return kStatusFailed;
  GraphicSetPenStyle(working_, 1);
  GraphicSetPenWidth(working_, GraphicGetPenWidth(edited_));
  GraphicSetPenScale(working_, GraphicGetPenScale(edited_));
  const int32_t nodes = NodeCount();
  auto node = [&](int32_t i) { return reinterpret_cast<const VertexRecord*>(handles_[i]->datum()); };
  // Only the neighbours that exist: an open graphic's end node has one.
  const int32_t prev = index > 0 ? index - 1 : (closed_ ? nodes - 1 : -1);
  // In a closed square, node 0 has neighbours 3 and 1. In an open line, node 0 has only node 1.
  const int32_t next = index < nodes - 1 ? index + 1 : (closed_ ? 0 : -1);
  if (prev >= 0) GraphicVertexAdd(working_, node(prev));
  moved_vertex_ = GraphicVertexAdd(working_, node(index));
  if (next >= 0) GraphicVertexAdd(working_, node(next));
  if (!moved_vertex_) return kStatusFailed;
  prVertexSetSomeFlags(moved_vertex_, VERTEX_PEN_DOWN, VERTEX_PEN_DOWN);
  // Copied before the first drag, so it keeps the segments at their starting place.
  reference_ = GraphicCopyEx(working_, nullptr, 0, 5);
  SetAlwaysVisible(working_);
  SetAlwaysVisible(reference_);
  step_ = kNodeMoveVertex;
  return 0;
}

int32_t CNodeEditDragger::StartCutLineMove(int32_t index) {
  GraphicDispose(&working_);
  GraphicDispose(&reference_);
  working_ = NewWorkingGraphic();
  if (!working_) return kStatusFailed;
  GraphicSetPenStyle(working_, static_cast<int16_t>(0xfffb));
  GraphicSetUnlimited(working_, 1);
  // A cut line's two ends are consecutive handles behind the nodes.
  const int32_t rest = handle_count_ - index;
  // With 6 handles and cut-line ends at 2 to 5, index 2 has rest 4 and pairs with 3, index 3 has
  // rest 3 and pairs with 2, index 4 pairs with 5, and 5 with 4. This holds only while the
  // cut-line handles are last and come in twos.
  const int32_t other = rest == 1 || rest == 3 ? index - 1 : index + 1;
  if (other >= 0 && other < handle_count_)
    GraphicVertexAdd(working_, reinterpret_cast<const VertexRecord*>(handles_[other]->datum()));
  moved_vertex_ = GraphicVertexAdd(working_, reinterpret_cast<const VertexRecord*>(handles_[index]->datum()));
  if (!moved_vertex_) return kStatusFailed;
  prVertexSetSomeFlags(moved_vertex_, VERTEX_PEN_DOWN, VERTEX_PEN_DOWN);
  SetAlwaysVisible(working_);
  DrawGraphic(working_, 5);
  step_ = kNodeMoveVertex;
  return 0;
}

// The move works on a full copy of the edited graphic, because the kind itself has to reshape it.
// The node is found in the copy by VertexEqual, since its pointer does not belong to the copy.
int32_t CNodeEditDragger::StartRegenMove(int32_t index) {
  const auto* node = reinterpret_cast<const VertexRecord*>(handles_[index]->datum());
  GraphicDispose(&working_);
  GraphicDispose(&reference_);
  step_ = kNodeMoveRegen;
  working_ = GraphicCopyEx(edited_, nullptr, 0, 7);
  if (!working_) {
    MODLXResult(1);
    return kStatusFailed;
  }
  GraphicSetClosed(working_, closed_);
  moved_copy_vertex_ = nullptr;
  uintptr_t it = 0;
  // Searches backwards, so on a closed graphic whose first and last vertices are equal the last
  // one is taken and the first becomes its twin.
  for (VertexRecord* v = GraphicVertexLast(working_, &it, 0, -1); v && node; v = GraphicVertexPrev(working_, &it, 0, -1))
    if (VertexEqual(v, node)) {
      moved_copy_vertex_ = v;
      break;
    }
  if (closed_ && moved_copy_vertex_) {
    uintptr_t a = 0, b = 0;
    VertexRecord* first = GraphicVertexFirst(working_, &a, 0, -1);
    VertexRecord* last = GraphicVertexLast(working_, &b, 0, -1);
    if (moved_copy_vertex_ == first) closed_twin_ = 1, twin_copy_vertex_ = last;
    else if (moved_copy_vertex_ == last) closed_twin_ = 1, twin_copy_vertex_ = first;
  }
  // FinishRegenMove detaches the graphic again before disposing of it.
  GraphicAttach(working_, drawing_);
  SetAlwaysVisible(working_);
  return 0;
}

int32_t CNodeEditDragger::PressHandle(int32_t index) {
  CHandleGlyph* h = handles_[index];
  VertexRecord* at = h->GetPosition(nullptr);
  if (edited_kind_ == GRAPHIC_KIND_ARC) {
    const VertexRecord* c = ArcGetCenter(edited_);
    // Arc moves are measured from the centre, other moves from the handle's own place.
    last_point_[0] = VertexGetX(c), last_point_[1] = VertexGetY(c);
  } else if (at) {
    last_point_[0] = VertexGetX(at), last_point_[1] = VertexGetY(at);
  }
  VertexDispose(&at);
  // Hidden, not deleted: the steps below and the finishing click still read the handle's datum.
  HideNodeHandles();
  int32_t extra = 0;
  switch (h->GetHandleNumber()) {
    case kNodeVertex: extra = StartVertexMove(index); break;
    case kNodeCutLine: extra = StartCutLineMove(index); break;
    case kNodeRegen: extra = StartRegenMove(index); break;
    // The arc handles only set the step, because BuildNodeHandles has already prepared working_
    // and reference_ for them.
    case kNodeRadius: step_ = kNodeMoveRadius; break;
    case kNodeStartAngle: step_ = kNodeMoveStart; break;
    case kNodeEndAngle: step_ = kNodeMoveEnd; break;
    case kNodeMajorAxis: step_ = kNodeMoveMajor; break;
    case kNodeMinorAxis: step_ = kNodeMoveMinor; break;
    default: break;
  }
  MODLXResult(1);
  // A failed start adds its status bits to the committed ones; a good start adds 0.
  return kStatusCommitted | extra;
}

int32_t CNodeEditDragger::nextpoint(VertexRecord* point, int32_t flags) {
  if (!point) return kStatusNothingDone | 0x40;
  // A click is one point: the release that follows a press at the same
  // place belongs to that press and does nothing more.
  const double px = VertexGetX(point), py = VertexGetY(point);
  if (flags & 1) {
    press_pending_ = 1, press_at_[0] = px, press_at_[1] = py;
  } else if (press_pending_) {
    press_pending_ = 0;
    // The places must match exactly. A press on a handle at (10, 5) released at (10, 5) waits for
    // a second click, while a release at (14, 5) goes on and finishes the move there.
    if (press_at_[0] == px && press_at_[1] == py) return kStatusNothingDone | 0x40;
  }
  switch (step_) {
    case kNodeIdle: {
      SetAlwaysVisible(working_);
      // Cleared before each press, since StartRegenMove only sets the twin and never resets it.
      closed_twin_ = 0;
      twin_copy_vertex_ = nullptr;
      bool failed = false;
      const int32_t hit = HitTest(point, &failed);
      if (failed) return kStatusNothingDone | 0x40;
      current_ = hit >= 0 ? handles_[hit] : nullptr;
      current_index_ = hit;
      if (hit < 0 && !ctrl_) return PickOther(point) | 0x40;
      if (ctrl_ && hit < 0) {
        // Ctrl+click on a segment adds a node there.
        if (segment_picked_ && !IsDimension()) return onLocalMenu(0, 102, point) | 0x40;
        return kStatusNothingDone | 0x40;
      }
      if (ctrl_) {
        // Ctrl+click on a node deletes it, while enough nodes are left.
        const int32_t kind = handles_[hit]->GetHandleNumber();
        // An open graphic needs at least 3 nodes and a closed one at least 4, so 2 or 3 remain
        // after the deletion. A closed triangle is refused, because 3 > 1 + 2 is false.
        bool allowed = NodeCount() > closed_ + 2 && (kind == kNodeVertex || kind == kNodeRegen) && !IsDimension();
        if (allowed && IsCurve()) {
          intptr_t v = handles_[hit]->datum();
          allowed = AskKind(edited_, 1, reinterpret_cast<intptr_t>(&v)) == 1;
        }
        hover_kind_ = kind;
        return (allowed ? onLocalMenu(0, 101, point) : kStatusNothingDone) | 0x40;
      }
      return PressHandle(hit) | 0x40;
    }
    case kNodeMoveRegen:
    case kNodeMoveVertex: {
      // Brings the temporary graphic to the clicked point. The flags are rebuilt from the stored
      // key states, because drag sets both states anew from its argument.
      drag(point, (shift_ ? 4 : 0) | (ctrl_ ? 8 : 0));
      if (current_) current_->SetPosition(VertexGetX(point), VertexGetY(point));
      const int32_t r = step_ == kNodeMoveRegen ? FinishRegenMove() : FinishVertexMove(point);
      return r | 0x40;
    }
    default:
      // Arc edits: the second click commits the working arc.
      DragArc(point);
      if (current_) current_->SetPosition(VertexGetX(point), VertexGetY(point));
      return CommitArc(301, 0x21) | 0x40;
  }
}

// Ends a successful edit. current_ is cleared and the step set to idle before the rebuild, which
// deletes the old glyphs.
int32_t CNodeEditDragger::FinishEdit() {
  current_ = nullptr;
  current_index_ = -1;
  step_ = kNodeIdle;
  BuildNodeHandles();
  MODLXResult(1);
  return 0x21;
}

// A moved cut-line end takes the copy's vertex at its place in the cut
// line's ring to the point.  A moved end node takes the cut line at that
// end along by the node's offset, so that the cut line still crosses the
// line's end.
void CNodeEditDragger::MendCutLines(GraphicRecord* copy, VertexRecord* point) {
  if (!current_) return;
  const auto* moved = reinterpret_cast<VertexRecord*>(current_->datum());
  const bool cut_line = current_->GetHandleNumber() == kNodeCutLine;
  uintptr_t a = 0, b = 0;
  const VertexRecord* first = GraphicVertexFirst(edited_, &a, 0, -1);
  const VertexRecord* last = GraphicVertexLast(edited_, &b, 0, -1);
  // Measured from the vertex in the edited graphic, which dragging has not touched. An end node
  // taken from (0, 0) to (3, 4) shifts each vertex of its cut line by (3, 4).
  const double dx = VertexGetX(point) - VertexGetX(moved), dy = VertexGetY(point) - VertexGetY(moved),
               dz = VertexGetZ(point) - VertexGetZ(moved);
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(edited_, &it, 0, -1); c; c = GraphicNext(edited_, &it, 0, -1)) {
    char info[11] = "";
    GraphicGetInfoString(c, info, sizeof info, nullptr);
    const bool start = std::strcmp(info, "Start") == 0;
    if (!start && std::strcmp(info, "End") != 0) continue;
    // Finds which cut line owns the moved end. The index is then used in the child of the same
    // name in the copy, so both children must list their vertices in the same order.
    const int32_t index = cut_line ? IndexOf(c, moved) : -1;
    const bool follows = !cut_line && moved == (start ? first : last);
    if (index < 0 && !follows) continue;
    GraphicRecord* twin = NamedChild(copy, info);
    // Without a matching child the cut line is left alone, and the rest of the edit goes on.
    if (!twin) {
      MessageBeep(0x30);
      continue;
    }
    if (index >= 0) {
      if (VertexRecord* v = GraphicVertexAt(twin, index)) VertexSet(v, VertexGetX(point), VertexGetY(point), VertexGetZ(point));
    } else {
      uintptr_t vi = 0;
      for (VertexRecord* v = GraphicVertexFirst(twin, &vi, 0, -1); v; v = GraphicVertexNext(twin, &vi, 0, -1))
        VertexSet(v, VertexGetX(v) + dx, VertexGetY(v) + dy, VertexGetZ(v) + dz);
    }
    GraphicSetDirty(copy, 1);
  }
  if (prGraphicGetFlags(copy) & 0x20) GraphicRegen(copy);
}

// Fills the copy vertex by vertex from the edited graphic and changes only the moved one. For a
// cut-line end the vertices are copied unchanged, and MendCutLines applies the move to the child.
int32_t CNodeEditDragger::FinishVertexMove(VertexRecord* point) {
  const bool regen_kind = GraphicGetRegenMethod(edited_) != 0;
  if (!regen_kind) {
    DrawGraphic(working_, 3);
    DrawGraphic(reference_, 3);
    GraphicDispose(&reference_);
  } else {
    DrawGraphic(edited_, 3);
  }
  GraphicRecord* copy = GraphicCopyEx(edited_, nullptr, 0, 3);
  if (!copy) {
    DisposeTemporaries();
    step_ = kNodeIdle;
    BuildNodeHandles();
    MODLXResult(1);
    return kStatusFailed;
  }
  const auto* moved = current_ ? reinterpret_cast<const VertexRecord*>(current_->datum()) : nullptr;
  const bool cut_line = current_ && current_->GetHandleNumber() == kNodeCutLine;
  const bool linear = HasRegenName("QVW25DimLin");
  const double px = VertexGetX(point), py = VertexGetY(point), pz = VertexGetZ(point);
  // A linear dimension moved at its vertex 1 takes vertex 0 along.
  double dx = 0, dy = 0, dz = 0;
  bool follow = false;
  // If vertex 1 goes from (5, 0) to (8, 2), vertex 0 is shifted by (3, 2) in the loop below.
  if (linear && moved && !cut_line && IndexOf(edited_, moved) == 1) {
    dx = px - VertexGetX(moved), dy = py - VertexGetY(moved), dz = pz - VertexGetZ(moved);
    follow = true;
  }
  uintptr_t it = 0;
  int32_t i = 0;
  bool first_moved = false;
  VertexRecord* last = nullptr;
  for (VertexRecord* v = GraphicVertexFirst(edited_, &it, 0, -1); v; v = GraphicVertexNext(edited_, &it, 0, -1), ++i) {
    last = GraphicVertexAdd(copy, v);
    if (!last) continue;
    VertexCopyFlags(last, v);
    // Matched by pointer, so another vertex at the same place stays where it is.
    if (v == moved && !cut_line) {
      VertexSet(last, px, py, pz);
      if (i == 0) first_moved = true;
    } else if (follow && i == 0) {
      VertexSet(last, VertexGetX(v) + dx, VertexGetY(v) + dy, VertexGetZ(v) + dz);
    }
  }
  // The closing vertex has no handle of its own, so it is set here: in a closed square with 5
  // vertices, moving node 0 places vertices 0 and 4.
  if (closed_ && first_moved && last) VertexSet(last, px, py, pz);
  if (HasRegenName("QVW25DblLine")) MendCutLines(copy, point);
  char title[64];
  if (!LoadStringLine(title, 301, sizeof title, 1)) title[0] = 0;
  UndoEngineStartRecord(drawing_, title);
  int32_t ok = 0;
  {
    // The inner block ends the scope before the temporaries are disposed of and the handles
    // rebuilt.
    UndoRecordScope scope(drawing_);
    ok = ReplaceGraphic(copy);
  }
  DisposeTemporaries();
  // ReplaceGraphic has already disposed of the copy when it answers 0, so nothing is released
  // here.
  if (!ok) {
    step_ = kNodeIdle;
    BuildNodeHandles();
    MODLXResult(1);
    return kStatusFailed;
  }
  return FinishEdit();
}

int32_t CNodeEditDragger::FinishRegenMove() {
  step_ = kNodeIdle;
  DrawGraphic(edited_, 3);
  DrawGraphic(preview_, 5);
  // The result is copied from the reshaped working graphic, not from the edited one, and must be
  // taken before working_ is disposed of below.
  GraphicRecord* copy = working_ ? GraphicCopyEx(working_, nullptr, 0, 7) : nullptr;
  if (working_) GraphicAttach(working_, nullptr);
  GraphicDispose(&working_);
  DisposeTemporaries();
  if (!copy) {
    BuildNodeHandles();
    MODLXResult(1);
    return kStatusFailed;
  }
  const uint32_t flags = prGraphicGetFlags(copy);
  // Gives the copy the same 2D bit as the graphic it replaces, whatever the reshaping left there.
  prGraphicSetFlags(copy, GraphicIs2D(edited_) ? flags | kIs2D : flags & ~kIs2D);
  char title[64];
  if (!LoadStringLine(title, 301, sizeof title, 1)) title[0] = 0;
  UndoEngineStartRecord(drawing_, title);
  int32_t ok = 0;
  {
    UndoRecordScope scope(drawing_);
    ok = ReplaceGraphic(copy);
  }
  if (!ok) {
    BuildNodeHandles();
    MODLXResult(1);
    return kStatusFailed;
  }
  // edited_ is already the new copy at this point.
  GraphicSetDirty(edited_, 1);
  return FinishEdit();
}

// Takes ownership of the copy: on success it becomes edited_, on failure it is disposed of. The
// caller must have an undo record open. The old graphic is not deleted on success, only taken out
// of the normal state.
int32_t CNodeEditDragger::ReplaceGraphic(GraphicRecord* copy, bool short_links) {
  GraphicRecord* old = edited_;
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  if (!old || !root) {
    GraphicDispose(&copy);
    return 0;
  }
  GraphicAttach(copy, drawing_);
  GraphicInsert(root, old, copy);
  GraphicSetNormal(old, 0);
  // Both items or none: a record that could not take the copy is dropped
  // whole, so that no "Move" is left that changes nothing.
  // (Without the old graphic's item the open record is empty and dropped when it ends.)
  const bool old_recorded = UndoEngineAddGraphic(drawing_, old) != nullptr;
  if (!old_recorded || !UndoEngineAddGraphic(drawing_, copy)) {
    // Undoes the steps above: the old graphic becomes normal again, and the copy leaves the root
    // before it is disposed of. edited_ has not changed yet, so it still names the old graphic.
    GraphicSetNormal(old, 1);
    GraphicDelete(root, copy);
    GraphicDispose(&copy);
    if (old_recorded) UndoEngineDropLast(drawing_);
    return 0;
  }
  // The links go once the record holds the change, so that they come back
  // with its undo.  The copy keeps the old graphic's id, so deleting the
  // old links clears the copy's link flags as well: they are read first.
  const uint32_t flags = prGraphicGetFlags(copy);
  if (short_links) {
    if (flags & GRAPHIC_LINK_ASSOCIATE) LinkRelinkAssociate(copy);
  } else if (prGraphicGetFlags(old) & GRAPHIC_LINK_ASSOCIATE) {
    DeleteGraphicLinks(old, drawing_, drawing_);
  }
  if (!short_links && (flags & GRAPHIC_LINK_ASSOCIATE)) {
    prGraphicSetFlags(copy, flags & ~GRAPHIC_LINK_ASSOCIATE);
    LinkCollectAllSubjects(drawing_, copy);
  }
  // Tests the flags read earlier, since the copy's own bits may have been cleared by the deletion
  // above.
  if (flags & GRAPHIC_LINK_SUBJECT) LinkUpdateAssociates(drawing_, old, copy, 0, root);
  GraphicSetStyles(copy, old);
  // A move keeps the closed bit; a command sets its copy's own.
  if (!short_links) GraphicSetClosed(copy, GraphicGetClosed(old));
  // The copy has to be selected for the next BuildNodeHandles to find it as the single editable
  // graphic.
  GraphicSetSelected(copy, 1);
  DrawGraphic(copy, 2);
  // The handles' datums still point into the old graphic until the caller rebuilds the set.
  edited_ = copy;
  return 1;
}

}  // namespace qv::tools
