// The Split tool's dispatcher: the pick, the hand-over to the member of the
// picked kind and the copying of field locks, changed flags and step.
#include "split.h"

#include <cmath>

#include "frame.h"
#include "modify_pick.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

// Routes the clicks, edit-bar text and drawing calls of a split to one of two members, chosen by
// the kind of graphic the first click hit. At step 0 nextpoint() does the pick itself and stores
// the kind in kind_, which Member() then turns into the member that works. Forward() hands in the
// field locks before a call and brings back the changed flags, and after a click the step too.
// Once the step is back at 0, kind_ is cleared, so Member() gives null until the next pick.
CSplitDragger::~CSplitDragger() = default;

CSplitMember* CSplitDragger::Member() {
  if (kind_ == GRAPHIC_KIND_ARC) return &arc_;
  if (kind_ == GRAPHIC_KIND_VERTEX) return &line_;
  return nullptr;
}

int32_t CSplitDragger::reset(DrawingRecord* drawing) {
  // The dispatcher's own reset first, so that it keeps the drawing's tree
  // to put back; the members leave the tree alone.
  const int32_t base = CDragger::reset(drawing);
  bool failed = false;
  for (CSplitMember* m : {static_cast<CSplitMember*>(&arc_), static_cast<CSplitMember*>(&line_)}) {
    m->set_keep_tree(1);
    m->set_ids(first_tool_id_, first_tool_id_ + (m == &arc_ ? 7 : 6));
    // The short circuit leaves the line member unreset once the arc member has failed; the whole
    // reset then reports 0xC000.
    failed = failed || m->reset(drawing) >= 0x4000;
  }
  kind_ = 0;
  if (failed || (base & 0xC000) == 0xC000) return 0xC000;
  return base + 2;
}

int32_t CSplitDragger::Forward(VertexRecord* point, bool next) {
  CSplitMember* m = Member();
  if (!m) return 1;
  m->TakeLocks(*this);
  const int32_t r = next ? m->nextpoint(point, 0) : m->drag(point, 0);
  changed_[0] = m->changed(0);
  changed_[1] = m->changed(1);
  // A drag leaves the step alone; a click may advance it or bring it back to 0, which nextpoint()
  // tests.
  if (next) step_ = m->step();
  return r;
}

int32_t CSplitDragger::drag(VertexRecord* point, int32_t) { return Member() ? Forward(point, false) : 1; }

int32_t CSplitDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!drawing_ || !point) return 1;
  if (step_ == 0) {
    arc_.HideMarkers();
    line_.HideMarkers();
    GraphicRecord* segment = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    if (segment) GraphicSetMatrix(segment, GraphicGetMatrix(DrawingGetRootGraphic(drawing_)));
    VertexRecord* click = VertexNewEx(VertexGetX(point), VertexGetY(point), 0);
    VertexRecord* near = VertexNewEx(0, 0, 0);
    GraphicRecord* hit = nullptr;
    const bool picked = segment && click && near && PickSegment(drawing_, click, near, &hit, segment, 0);
    if (!picked) {
      // A real piece under the pointer that the pick refused gets the message.
      VertexRecord* a = segment ? GraphicVertexAt(segment, 0) : nullptr;
      VertexRecord* b = segment ? GraphicVertexAt(segment, 1) : nullptr;
      // Two equal ends at the origin count as no piece, so the click just beeps; two equal ends at
      // (5,0,0) bring the message as well.
      const bool piece = a && b && (!VertexEqual(a, b) || std::fabs(VertexGetX(a)) > 1e-7 ||
                                    std::fabs(VertexGetY(a)) > 1e-7 || std::fabs(VertexGetZ(a)) > 1e-7);
      if (piece) ShowToolMessage("Cannot split this entity.", MB_OK | MB_ICONEXCLAMATION, 0);
      if (segment) GraphicDispose(&segment);
      VertexDispose(&click);
      VertexDispose(&near);
      kind_ = 0;
      MODLXSetResult(2);
      if (EngineOutOfMemory()) return 0xC000;
      MessageBeep(MB_ICONEXCLAMATION);
      return 1;
    }
    GraphicDispose(&segment);
    kind_ = GraphicGetKind(hit);
    // An arc gets the vertex handed to the pick as near, other kinds the click itself. For a kind
    // without a member Forward() returns 1 and the step stays 0.
    const int32_t r = Forward(kind_ == GRAPHIC_KIND_ARC ? near : click, true);
    VertexDispose(&click);
    VertexDispose(&near);
    if (step_ == 0) kind_ = 0;
    return r;
  }
  const int32_t r = Forward(point, true);
  if (step_ == 0) {
    kind_ = 0;
    return reset(nullptr);
  }
  return r;
}

int32_t CSplitDragger::ApplyFieldText(int32_t index, const char* text) {
  CSplitMember* m = Member();
  return m ? m->ApplyFieldText(index, text) : 1;
}

int32_t CSplitDragger::GetFieldText(int32_t index, CString* text) {
  CSplitMember* m = Member();
  return m ? m->GetFieldText(index, text) : 1;
}

int32_t CSplitDragger::onenter() {
  CSplitMember* m = Member();
  if (!m) return 1;
  const int32_t r = m->onenter();
  // Enter does not go through Forward(), so the step must be copied here for the end of the split
  // to be noticed.
  step_ = m->step();
  if (step_ == 0) {
    kind_ = 0;
    return reset(nullptr);
  }
  return r;
}

int32_t CSplitDragger::getpromptID() {
  if (step_ == 0) return 415;
  CSplitMember* m = Member();
  return m ? m->getpromptID() : 0;
}

int32_t CSplitDragger::getHelpID() {
  if (step_ == 0) return 29284;
  CSplitMember* m = Member();
  return m ? m->getHelpID() : 0;
}

void CSplitDragger::draw() {
  if (CSplitMember* m = Member()) m->draw();
}
void CSplitDragger::paint() {
  if (CSplitMember* m = Member()) m->paint();
}
void CSplitDragger::erase() {
  if (CSplitMember* m = Member()) m->erase();
}

}  // namespace qv::tools
