// The node edit tool's local menu: which items the walk offers for the
// graphic and what lies under the pointer, and the commands behind them
// (deleting, adding, hiding and showing nodes and segments, break, close,
// divide, the double line's ends, gaps and cut lines, a dimension's text).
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

// Builds the node editor's local menu and carries out the chosen item. getfirstLMIDS starts a walk
// and getnextLMIDS continues it until it answers 0, with WalkPosition deciding each place from the
// edited graphic, the hovered node and the picked segment. onLocalMenu passes the choice to a
// command method. The commands here change a copy, which CommitCopy puts in place of the edited
// graphic under an undo record; DeleteEdited takes over when a deletion leaves nothing. Graphics
// whose kind has its own rules are asked through AskKind, both for what is allowed and to make the
// change.
constexpr int32_t kDisabled = 2 << 16;
// These marks lie above the low 16 bits, so they can be or-ed onto an item number: 113 | kGrayed
// is 0x30071.
constexpr int32_t kGrayed = 3 << 16;
constexpr uint32_t kKindData = 0x40;

// Compares pointers, not positions, so v must be a vertex of g itself; a vertex of a copy at the
// same place is not found.
bool Contains(GraphicRecord* g, const VertexRecord* v) {
  uintptr_t it = 0;
  for (VertexRecord* w = GraphicVertexFirst(g, &it, 0, -1); w; w = GraphicVertexNext(g, &it, 0, -1))
    if (w == v) return true;
  return false;
}

VertexRecord* First(GraphicRecord* g) {
  uintptr_t it = 0;
  return GraphicVertexFirst(g, &it, 0, -1);
}

VertexRecord* Last(GraphicRecord* g) {
  uintptr_t it = 0;
  return GraphicVertexLast(g, &it, 0, -1);
}

void Warn() { MessageBeep(0x30); }

}  // namespace

// False without an edited graphic, so callers that test it first may use edited_ freely.
bool CNodeEditDragger::IsVertexGraphic() const {
  return edited_ && edited_kind_ != GRAPHIC_KIND_ARC && !(prGraphicGetFlags(edited_) & kKindData);
}

bool CNodeEditDragger::IsDoubleLine() const { return HasRegenName("QVW25DblLine"); }

// Answers -1 without a graphic, the same value on which WalkPosition falls back to its own rules
// for deleting and adding nodes.
intptr_t CNodeEditDragger::AskKind(GraphicRecord* g, int32_t code, intptr_t data) const {
  return g ? RegenMethodRequest(GraphicGetApp(g), g, code, data) : -1;
}

// The vertex is borrowed from the handle's datum; null when no node is current or the index is
// outside the handles.
VertexRecord* CNodeEditDragger::CurrentVertex() const {
  return current_index_ >= 0 && current_index_ < handle_count_ && handles_
             ? reinterpret_cast<VertexRecord*>(handles_[current_index_]->datum())
             : nullptr;
}

// The picked segment's ends in the edited graphic: the index of its first
// vertex, or -1.
int32_t CNodeEditDragger::SegmentIndex() const {
  // The picked segment is held as the first two vertices of working_, a separate graphic, so it
  // has to be found again in edited_ by comparing vertices.
  if (!segment_picked_ || !working_ || !edited_) return -1;
  uintptr_t it = 0;
  VertexRecord* a = GraphicVertexFirst(working_, &it, 0, -1);
  VertexRecord* b = a ? GraphicVertexNext(working_, &it, 0, -1) : nullptr;
  if (!b) return -1;
  uintptr_t gi = 0;
  int32_t i = 0;
  VertexRecord* prev = nullptr;
  for (VertexRecord* v = GraphicVertexFirst(edited_, &gi, 0, -1); v; v = GraphicVertexNext(edited_, &gi, 0, -1), ++i) {
    // Both ends must match in this order, and the first match wins. When v is vertex 3 and prev
    // vertex 2, the answer is 2, so the segment's end is always at the answer plus 1.
    if (prev && VertexEqual(prev, a) && VertexEqual(v, b)) return i - 1;
    prev = v;
  }
  return -1;
}

// Reads whether the start or end cap is on and answers the property id, base id plus 3 for the
// start and plus 4 for the end, so that ToggleDoubleEnd can write the same property back.
int32_t CNodeEditDragger::CapProperty(bool start, bool* value) const {
  AppRecord* app = GraphicGetApp(edited_);
  const int32_t method = GraphicGetRegenMethod(edited_);
  const int32_t id = RegenMethodGetBaseID(app, method) + (start ? 3 : 4);
  // Read into 32 bits: a kind may write a whole word for a VT_BOOL.
  int32_t read = 0;
  // Only the low 16 bits, the size of a VT_BOOL, are looked at afterwards, and anything but 0
  // there counts as true.
  RegenMethodGetPropertyEx(app, method, edited_, id, 0, VT_BOOL, &read);
  *value = static_cast<int16_t>(read) != 0;
  return id;
}

int32_t CNodeEditDragger::getfirstLMIDS() {
  walk_ = 1;
  return 100;
}

// Continues the walk that getfirstLMIDS began. A position answering 0 is skipped and a negative
// one ends the list: if positions 1 to 3 answer 0 and position 4 answers 108, this returns 108 and
// the next call starts at 5.
int32_t CNodeEditDragger::getnextLMIDS() {
  while (walk_ >= 1 && walk_ <= 8) {
    const int32_t item = WalkPosition(walk_++);
    if (item < 0) break;  // the list ends here
    if (item) return item;
  }
  // Parked behind the last position, so further calls keep answering 0 until getfirstLMIDS starts
  // over.
  walk_ = 9;
  return 0;
}

// Answers the item for one position, 0 for none there, or -1 to end the list. Items that would
// disturb a running move are marked disabled or left out while step_ is not idle.
int32_t CNodeEditDragger::WalkPosition(int32_t position) {
  if (!edited_) return -1;
  const bool moving = step_ != kNodeIdle;
  const int32_t moving_state = moving ? kDisabled : 0;
  const bool vertex = IsVertexGraphic();
  const bool by_kind = RegenMethodCanNODEED(GraphicGetApp(edited_), edited_) != 0;
  switch (position) {
    case 1: {
      // An arc gets at most one item: both outcomes that offer nothing answer -1, and the later
      // positions need a vertex graphic, a double line or a dimension.
      if (edited_kind_ == GRAPHIC_KIND_ARC) {
        if (hover_kind_ == kNodeStartAngle || hover_kind_ == kNodeEndAngle)
          return ArcIsComplete(edited_) ? -1 : 105;
        return ArcIsCircular(edited_) ? 106 : -1;
      }
      if (!vertex) return 0;
      // The kind receives the address of a variable holding the vertex pointer, not the pointer
      // itself; without a current vertex it gets 0 and answers for the graphic in general.
      intptr_t v = by_kind && current_index_ >= 0 ? reinterpret_cast<intptr_t>(CurrentVertex()) : 0;
      const intptr_t a = AskKind(edited_, 1, v ? reinterpret_cast<intptr_t>(&v) : 0);
      // Answer 1 means the kind handles its nodes itself, so deletion is offered on its regen
      // nodes; -1 leaves it to the plain rules below, and other answers offer nothing.
      if (a == 1) {
        if (hover_kind_ == kNodeRegen) return 101 | moving_state;
        return segment_picked_ ? 102 : 0;
      }
      if (a == -1) {
        // With closed_ 0 an open line needs at least 3 nodes, with closed_ 1 a closed one at least
        // 4, so that a deletion leaves a usable figure.
        if (hover_kind_ == kNodeVertex && NodeCount() > closed_ + 2) return 101 | moving_state;
        return segment_picked_ ? 102 : 0;
      }
      return 0;
    }
    case 2:
    case 3: {
      if (!vertex || !segment_picked_ || by_kind || IsDoubleLine()) return 0;
      if (GraphicVertexCount(edited_, 0, -1) <= 2) return 0;
      const int32_t k = SegmentIndex();
      if (k < 0) return 0;
      // The pen flag of a segment sits on its end vertex, k + 1. Positions 2 and 3 read the same
      // flag, so just one of hide (103) and show (104) appears.
      const bool shown = (VertexGetFlags(GraphicVertexAt(edited_, k + 1)) & VERTEX_PEN_DOWN) != 0;
      return position == 2 ? (shown ? 103 : 0) : (shown ? 0 : 104);
    }
    case 4: {
      if (!vertex) return 0;
      if (hover_kind_ == kNodeVertex) {
        if (closed_) return 107 | moving_state;
        return NodeCount() >= 3 ? 108 | moving_state : 0;
      }
      if (hover_kind_ == kNodeRegen) {
        if (!closed_) return 108 | moving_state;
        intptr_t v = reinterpret_cast<intptr_t>(CurrentVertex());
        return AskKind(edited_, 4, reinterpret_cast<intptr_t>(&v)) == 1 ? 107 | moving_state : 0;
      }
      // Only an answer of 0 forbids dividing; -1 still offers it.
      return segment_picked_ && AskKind(edited_, 7, 0) != 0 ? 109 : 0;
    }
    case 5: {
      if (!vertex || moving || !IsDoubleLine() || closed_ || NodeCount() < 2) return 0;
      if (hover_kind_ != kNodeVertex && hover_kind_ != kNodeCutLine) return 0;
      // Only an end node has a cap to switch. When both flags are set the first node decides, here
      // and in ToggleDoubleEnd.
      if (!first_node_ && !last_node_) return 0;
      bool cap = false;
      CapProperty(first_node_ != 0, &cap);
      return cap ? 111 : 110;
    }
    case 6:
      return IsDimension() ? 112 | moving_state : 0;
    case 7:
      if (moving || !IsDoubleLine()) return 0;
      // On a double line the gap item stays in the menu and is grayed when there is no gap to
      // remove, instead of vanishing.
      return NamedChild(edited_, "Gap") ? 113 : 113 | kGrayed;
    case 8: {
      if (moving || !IsDoubleLine()) return 0;
      const bool offered = hover_kind_ == kNodeCutLine || (NamedChild(edited_, "Start") && first_node_) ||
                           (NamedChild(edited_, "End") && last_node_);
      return offered ? 114 : 114 | kGrayed;
    }
    default:
      return -1;
  }
}

// The undo record of a menu command: opened with line 1 of the string.
void CNodeEditDragger::StartRecord(uint32_t title_id) {
  char title[64];
  if (!LoadStringLine(title, title_id, sizeof title, 1)) title[0] = 0;
  UndoEngineStartRecord(drawing_, title);
}

// Replaces the edited graphic by the copy in a record of its own, with the
// short link bookkeeping, and rebuilds the handles: the answer, or 0x4000
// when nothing changed.
int32_t CNodeEditDragger::CommitCopy(GraphicRecord* copy, uint32_t title_id, int32_t answer) {
  if (!copy) return 0x4000;
  // The handles are hidden while the old graphic still exists, and built anew only after the undo
  // scope has closed and the segment and current node are forgotten, since these refer to the
  // replaced graphic.
  HideNodeHandles();
  StartRecord(title_id);
  int32_t ok = 0;
  {
    UndoRecordScope scope(drawing_);
    ok = ReplaceGraphic(copy, true);
  }
  ForgetSegment();
  current_ = nullptr;
  current_index_ = -1;
  step_ = kNodeIdle;
  BuildNodeHandles();
  MODLXResult(1);
  return ok ? answer : 0x4000;
}

// Deletes the edited graphic in a record of its own (a command left nothing of it).
int32_t CNodeEditDragger::DeleteEdited(uint32_t title_id, int32_t answer) {
  HideNodeHandles();
  StartRecord(title_id);
  {
    UndoRecordScope scope(drawing_);
    DrawGraphic(edited_, 3);
    // The graphic is not disposed here: it is marked as not normal and handed to the undo engine.
    // If the engine does not take it, the mark is set back.
    GraphicSetNormal(edited_, 0);
    if (!UndoEngineAddGraphic(drawing_, edited_)) GraphicSetNormal(edited_, 1);
  }
  ForgetSegment();
  current_ = nullptr;
  current_index_ = -1;
  edited_ = nullptr;
  DeleteNodeHandles();
  MODLXResult(1);
  return answer;
}

// A copy of the edited graphic (option 3: ids kept, no vertices; 5: new
// ids; 7: ids and vertices kept), in the drawing, so that its kind answers.
GraphicRecord* CNodeEditDragger::EditedCopy(int32_t option) {
  GraphicRecord* copy = GraphicCopyEx(edited_, nullptr, 0, option);
  if (copy) GraphicAttach(copy, drawing_);
  return copy;
}

// A copy of the edited graphic without vertices, filled with them by `keep`
// (vertex, index) answering whether to append it.
template <class Keep>
GraphicRecord* CNodeEditDragger::RebuiltCopy(Keep keep) {
  // The vertices passed to keep are those of edited_, not of the copy, so a caller can compare
  // them with a handle's datum by pointer.
  GraphicRecord* copy = EditedCopy(3);
  if (!copy) return nullptr;
  uintptr_t it = 0;
  int32_t i = 0;
  for (VertexRecord* v = GraphicVertexFirst(edited_, &it, 0, -1); v; v = GraphicVertexNext(edited_, &it, 0, -1), ++i) {
    if (!keep(v, i)) continue;
    VertexRecord* added = GraphicVertexAdd(copy, v);
    // A half-filled copy is disposed, so the caller gets either a complete copy or null.
    if (!added) {
      GraphicDispose(&copy);
      return nullptr;
    }
    VertexCopyFlags(added, v);
  }
  return copy;
}

bool CNodeEditDragger::PointOnSegmentEnd(VertexRecord* point) const {
  // A missing segment or point counts as lying on an end, which makes AddNode and HideOrShow
  // refuse.
  if (!working_ || !point) return true;
  uintptr_t it = 0;
  VertexRecord* a = GraphicVertexFirst(working_, &it, 0, -1);
  VertexRecord* b = a ? GraphicVertexNext(working_, &it, 0, -1) : nullptr;
  return !b || VertexEqual(point, a) || VertexEqual(point, b);
}

int32_t CNodeEditDragger::DeleteNode(VertexRecord* point) {
  bool failed = false;
  const int32_t hit = point ? HitTest(point, &failed) : -1;
  if (hit < 0 || hit >= NodeCount()) return 1;
  const auto* node = reinterpret_cast<const VertexRecord*>(handles_[hit]->datum());
  // Kinds that manage their nodes delete on a full copy: the node's twin is looked up there by
  // value, because the handle points into the edited graphic.
  if (hover_kind_ == kNodeRegen && AskKind(edited_, 1, 0) == 1) {
    DrawGraphic(preview_, 5);
    DrawGraphic(edited_, 3);
    GraphicRecord* copy = EditedCopy(7);
    if (!copy) return 1;
    VertexRecord* twin = nullptr;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(copy, &it, 0, -1); v && !twin; v = GraphicVertexNext(copy, &it, 0, -1))
      if (VertexEqual(v, node)) twin = v;
    intptr_t data = reinterpret_cast<intptr_t>(twin);
    // Code 2 deletes the twin. An answer below 1 means no figure remains, so the whole edited
    // graphic goes.
    if (!twin || AskKind(copy, 2, reinterpret_cast<intptr_t>(&data)) < 1) {
      GraphicDispose(&copy);
      return DeleteEdited(304, 0x23);
    }
    const int32_t r = CommitCopy(copy, 304, 0x23);
    // Asked after the commit, when current_index_ is already -1, so the preview is made for the
    // new state without a current node.
    AskPreview(edited_);
    return r == 0x4000 ? 1 : r;
  }
  if (hover_kind_ != kNodeVertex) return 1;
  const bool first = hit == 0;
  // Leaves out exactly the hit vertex, by pointer; a closing vertex at the same position stays and
  // is dealt with below.
  GraphicRecord* copy = RebuiltCopy([&](VertexRecord* v, int32_t) { return v != node; });
  if (!copy) return 1;
  // A closed line repeats its first vertex at the end. Deleting A from A B C D A leaves B C D A,
  // and setting the tail from the new head gives B C D B, closed again.
  if (closed_ && first) {
    VertexRecord* head = First(copy);
    VertexRecord* tail = Last(copy);
    if (head && tail && head != tail) VertexSetFrom(tail, head, 0, 0, 0);
  }
  if (!First(copy)) {
    GraphicDispose(&copy);
    return DeleteEdited(304, 0x23);
  }
  DrawGraphic(edited_, 3);
  const int32_t r = CommitCopy(copy, 304, 0x23);
  return r == 0x4000 ? 1 : r;
}

int32_t CNodeEditDragger::AddNode(VertexRecord* point) {
  if (!segment_picked_ || PointOnSegmentEnd(point)) {
    Warn();
    return 1;
  }
  if (AskKind(edited_, 3, 0) == 1) {
    DrawGraphic(preview_, 5);
    DrawGraphic(edited_, 5);
    GraphicRecord* copy = EditedCopy(7);
    if (!copy) return 0x4000;
    // The kind gets the addresses of the segment and of the nearest point and inserts the node
    // into the copy itself.
    intptr_t pair[2] = {reinterpret_cast<intptr_t>(&working_), reinterpret_cast<intptr_t>(&nearest_)};
    AskKind(copy, 3, reinterpret_cast<intptr_t>(pair));
    const int32_t r = CommitCopy(copy, 303, 0x23);
    AskPreview(edited_);
    return r;
  }
  if (hover_kind_ == kNodeVertex) return 1;
  const int32_t k = SegmentIndex();
  if (k < 0) {
    Warn();
    return 1;
  }
  VertexRecord* second = GraphicVertexAt(edited_, k + 1);
  // The nearest point is preferred to the pointer's own position, which is used only when there is
  // none.
  const VertexRecord* at = nearest_ ? nearest_ : point;
  GraphicRecord* copy = RebuiltCopy([](VertexRecord*, int32_t) { return true; });
  if (!copy) return 0x4000;
  VertexRecord* inserted = GraphicVertexInsert(copy, GraphicVertexAt(copy, k), at);
  if (!inserted) {
    GraphicDispose(&copy);
    return 0x4000;
  }
  // The new vertex ends the first half of the split segment, so it takes the flags of the old end
  // vertex; a hidden segment stays hidden in both halves.
  VertexCopyFlags(inserted, second);
  DrawGraphic(edited_, 3);
  return CommitCopy(copy, 303, 0x23);
}

int32_t CNodeEditDragger::HideOrShow(VertexRecord* point, bool show) {
  // The same test keeps items 103 and 104 out of the menu; here it also holds for a command that
  // arrives another way.
  if (RegenMethodCanNODEED(GraphicGetApp(edited_), edited_)) return 1;
  const int32_t k = SegmentIndex();
  if (k < 0 || PointOnSegmentEnd(point)) {
    Warn();
    return 1;
  }
  GraphicRecord* copy = RebuiltCopy([](VertexRecord*, int32_t) { return true; });
  if (!copy) return 0x4000;
  // The mask limits the change to the pen flag, and leaves the other flags of the segment's end
  // vertex as they are.
  if (VertexRecord* v = GraphicVertexAt(copy, k + 1))
    prVertexSetSomeFlags(v, show ? VERTEX_PEN_DOWN : 0, VERTEX_PEN_DOWN);
  DrawGraphic(edited_, 3);
  return CommitCopy(copy, show ? 306 : 305, 0x23);
}

int32_t CNodeEditDragger::BreakOrClose(int32_t item, VertexRecord* point) {
  if (hover_kind_ == 0 && item != 108 && !closed_) return 0x23;
  if (hover_kind_ == kNodeRegen) {
    DrawGraphic(preview_, 5);
    GraphicRecord* copy = EditedCopy(7);
    if (!copy) return 0x4000;
    if (!closed_) {
      AskKind(copy, 6, 0);
      GraphicSetClosed(copy, 1);
      closed_ = 1;
    } else {
      VertexRecord* node = CurrentVertex();
      if (!node) {
        GraphicDispose(&copy);
        return 0x4000;
      }
      // Emptied first, so that whatever the copy holds after the request was put there by the
      // kind.
      while (VertexRecord* v = First(copy)) {
        GraphicVertexDelete(copy, v);
        VertexDispose(&v);
      }
      intptr_t copy_var = reinterpret_cast<intptr_t>(copy);
      intptr_t node_var = reinterpret_cast<intptr_t>(node);
      intptr_t pair[2] = {reinterpret_cast<intptr_t>(&copy_var), reinterpret_cast<intptr_t>(&node_var)};
      AskKind(edited_, 5, reinterpret_cast<intptr_t>(pair));
      // A kind that left the copy empty breaks nothing.
      if (!First(copy)) {
        GraphicDispose(&copy);
        Warn();
        return 0x4000;
      }
      GraphicSetClosed(copy, 0);
      closed_ = 0;
    }
    GraphicSetDirty(copy, 1);
    // closed_ has been switched by now: string 307 names a closing, 308 a breaking.
    const int32_t r = CommitCopy(copy, closed_ ? 307 : 308, 0x21);
    AskPreview(edited_);
    return r;
  }
  if (!closed_) {
    GraphicRecord* copy = EditedCopy(7);
    if (!copy) return 0x4000;
    // The cut lines belong to the open ends, which are gone once the figure is closed.
    if (IsDoubleLine()) {
      DoubleLineDeleteCutLine(copy, "Start");
      DoubleLineDeleteCutLine(copy, "End");
    }
    VertexRecord* head = First(copy);
    VertexRecord* tail = Last(copy);
    // Closing repeats the first vertex, A B C becoming A B C A, unless the ends already meet.
    if (head && tail && !VertexEqual(head, tail) && !GraphicVertexAdd(copy, head)) {
      GraphicDispose(&copy);
      return 0x4000;
    }
    GraphicSetDirty(copy, 1);
    GraphicSetClosed(copy, 1);
    closed_ = 1;
    return CommitCopy(copy, item == 107 ? 308 : 307, 0x21);
  }
  // Breaking a closed figure: the node under the point first, so that
  // nothing is copied when there is none.
  bool failed = false;
  const int32_t hit = point ? HitTest(point, &failed) : -1;
  if (failed || hit < 0 || hit >= NodeCount()) {
    Warn();
    return 0x4000;
  }
  GraphicRecord* copy = nullptr;
  // At the first node the ring already starts and ends in the right place, so a plain copy with
  // the closed mark cleared will do.
  if (hit == 0) {
    copy = EditedCopy(7);
  } else {
    // The node, the vertices after it up to the closing one, those from the
    // first up to the one before the node, and the node again.
    const auto* node = reinterpret_cast<const VertexRecord*>(handles_[hit]->datum());
    std::vector<VertexRecord*> ring;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(edited_, &it, 0, -1); v; v = GraphicVertexNext(edited_, &it, 0, -1))
      ring.push_back(v);
    const int32_t n = static_cast<int32_t>(ring.size());
    int32_t at = -1;
    for (int32_t i = 0; i < n && at < 0; ++i)
      if (ring[static_cast<size_t>(i)] == node) at = i;
    if (at < 0) {
      Warn();
      return 0x4000;
    }
    copy = EditedCopy(3);
    auto add = [&](int32_t i) {
      if (!copy) return;
      VertexRecord* v = ring[static_cast<size_t>(i)];
      VertexRecord* added = GraphicVertexAdd(copy, v);
      if (!added) GraphicDispose(&copy);
      else VertexCopyFlags(added, v);
    };
    // Skips the last vertex, which repeats the first. With v0 v1 v2 v3 v4 (v4 closing) and at = 2,
    // this adds v2 v3 and the next loop v0 v1 v2: an open line with both ends at the break.
    for (int32_t i = at; i < n - 1; ++i) add(i);
    for (int32_t i = 0; i <= at; ++i) add(i);
  }
  if (!copy) return 0x4000;
  if (IsDoubleLine()) {
    DoubleLineDeleteCutLine(copy, "Start");
    DoubleLineDeleteCutLine(copy, "End");
  }
  GraphicSetClosed(copy, 0);
  GraphicSetDirty(copy, 1);
  closed_ = 0;
  return CommitCopy(copy, item == 107 ? 308 : 307, 0x21);
}

int32_t CNodeEditDragger::DivideSegment() {
  if (!segment_picked_) {
    Warn();
    return 1;
  }
  const int32_t k = SegmentIndex();
  const INT_PTR n = AskDivideCount(main_frame(), 317);
  // Cancel leaves before the segment index is checked, so it makes no warning.
  if (n == 0) return 1;
  // kDivideInvalid is negative and lands here too, as does the -1 of a dialog that could not be
  // opened.
  if (n < 2 || n > 1000) {
    MessageBeep(0x20);
    char text[64];
    if (!LoadStringLine(text, 900, sizeof text, 0)) text[0] = 0;
    MessageBox(main_frame(), text, "", MB_ICONQUESTION);
    return 1;
  }
  if (k < 0) {
    Warn();
    return 1;
  }
  GraphicRecord* copy = EditedCopy(5);
  if (!copy) return 0x4000;
  VertexRecord* a = GraphicVertexAt(copy, k);
  VertexRecord* b = GraphicVertexAt(copy, k + 1);
  if (!a || !b) {
    GraphicDispose(&copy);
    return 0x4000;
  }
  const double ax = VertexGetX(a), ay = VertexGetY(a), az = VertexGetZ(a);
  // For n = 4 and x running from 0 to 8, dx is 2 and the loop inserts 2, 4 and 6: n - 1 new
  // vertices make n parts.
  const double dx = (VertexGetX(b) - ax) / static_cast<double>(n), dy = (VertexGetY(b) - ay) / static_cast<double>(n),
               dz = (VertexGetZ(b) - az) / static_cast<double>(n);
  VertexRecord* scratch = VertexNewEx(0, 0, 0);
  VertexRecord* after = a;
  // Each point is computed from the start vertex, so rounding does not add up. One scratch vertex
  // serves all inserts, and after moves on to the vertex just inserted to keep the order.
  for (INT_PTR i = 1; i < n && after && scratch; ++i) {
    VertexSet(scratch, ax + dx * static_cast<double>(i), ay + dy * static_cast<double>(i),
              az + dz * static_cast<double>(i));
    after = GraphicVertexInsert(copy, after, scratch);
  }
  VertexDispose(&scratch);
  if (!after) {
    GraphicDispose(&copy);
    return 0x4000;
  }
  if (GraphicGetRegenMethod(copy)) {
    GraphicSetDirty(copy, 1);
    DrawGraphic(edited_, 3);
  }
  DrawGraphic(edited_, 3);
  const int32_t r = CommitCopy(copy, 309, 0x20);
  if (r == 0x4000) return r;
  return reset(drawing_) | 0x20;
}

int32_t CNodeEditDragger::ToggleDoubleEnd() {
  bool cap = false;
  const int32_t id = CapProperty(first_node_ != 0, &cap);
  // The opposite of what was read; the same value picks the undo title, 313 for switched on and
  // 314 for off.
  int32_t value = cap ? 0 : 1;
  GraphicRecord* copy = EditedCopy(5);
  if (!copy) return 0x4000;
  RegenMethodSetProperty(GraphicGetApp(copy), GraphicGetRegenMethod(copy), copy, id, VT_BOOL, &value);
  DrawGraphic(edited_, 3);
  return CommitCopy(copy, value ? 313 : 314, 0x21);
}

int32_t CNodeEditDragger::DefaultTextLocation() {
  int32_t to = -1, from = -1;
  const int32_t n = GraphicVertexCount(edited_, 0, -1);
  // Picks which vertex is moved (to) onto which (from) by the dimension's kind. An angular
  // dimension depends on its vertex count: with 6 vertices, 4 goes onto 5, otherwise 6 onto 7.
  if (HasRegenName("QVW25DimLin")) to = 4, from = 5;
  else if (HasRegenName("QVW25DimAng")) n == 6 ? (to = 4, from = 5) : (to = 6, from = 7);
  else if (HasRegenName("QVW25DimRad") || HasRegenName("QVW25DimDia")) to = 3, from = 4;
  else if (HasRegenName("QVW25DimLead")) to = 0, from = 1;
  if (to < 0) return 1;
  GraphicRecord* copy = EditedCopy(7);
  if (!copy) return 0x4000;
  VertexRecord* t = GraphicVertexAt(copy, to);
  VertexRecord* f = GraphicVertexAt(copy, from);
  if (t && f) VertexSet(t, VertexGetX(f), VertexGetY(f), VertexGetZ(f));
  GraphicSetDirty(copy, 1);
  DrawGraphic(edited_, 3);
  return CommitCopy(copy, 310, 0x21);
}

int32_t CNodeEditDragger::DropChildren(int32_t item, VertexRecord* point) {
  const char* drop = nullptr;
  if (item == 114) {
    bool failed = false;
    const int32_t hit = handles_shown_ && point ? HitTest(point, &failed) : -1;
    const auto* v = hit >= 0 ? reinterpret_cast<const VertexRecord*>(handles_[hit]->datum()) : nullptr;
    // The end vertices of the line itself are tried first, then the vertices of the two cut line
    // children; a point on none of these changes nothing.
    if (v && v == First(edited_)) drop = "Start";
    else if (v && v == Last(edited_)) drop = "End";
    else if (v && NamedChild(edited_, "Start") && Contains(NamedChild(edited_, "Start"), v)) drop = "Start";
    else if (v && NamedChild(edited_, "End") && Contains(NamedChild(edited_, "End"), v)) drop = "End";
    if (!drop) return 1;
  }
  DrawGraphic(edited_, 5);
  GraphicRecord* copy = EditedCopy(7);
  if (!copy) return 0x4000;
  if (item == 113) {
    // Looks the name up again after each removal, so several gaps all go and no pointer to a
    // removed child is kept.
    while (GraphicRecord* gap = NamedChild(copy, "Gap")) {
      GraphicDelete(copy, gap);
      GraphicDispose(&gap);
    }
  } else if (GraphicRecord* c = NamedChild(copy, drop)) {
    GraphicDelete(copy, c);
    GraphicDispose(&c);
  } else {
    Warn();
  }
  GraphicSetDirty(copy, 1);
  return CommitCopy(copy, 315, 0x21);
}

int32_t CNodeEditDragger::onLocalMenu(int32_t, int32_t item, void* third) {
  auto* point = static_cast<VertexRecord*>(third);
  if (item == 100) {
    // erase() may still draw reference_ and reads step_, so it must run before the temporaries are
    // disposed and the step is reset.
    erase();
    DisposeTemporaries();
    step_ = kNodeIdle;
    return 0x6000;
  }
  if (!edited_ || item < 101 || item > 114) return 1;
  // Items 105 and 106 need an arc and the others must not have one; a mismatch either way is
  // refused, so the vertex commands never see an arc.
  if ((item == 105 || item == 106) != (edited_kind_ == GRAPHIC_KIND_ARC)) return 1;
  switch (item) {
    case 101: return DeleteNode(point);
    case 102: return AddNode(point);
    case 103: return HideOrShow(point, false);
    case 104: return HideOrShow(point, true);
    case 107:
    case 108: return BreakOrClose(item, point);
    case 109: return DivideSegment();
    case 110:
    case 111: return ToggleDoubleEnd();
    case 112: return DefaultTextLocation();
    case 113:
    case 114: return DropChildren(item, point);
    case 105: return CloseArc();
    case 106: return DivideArc();
    default: return 1;
  }
}

}  // namespace qv::tools
