// The multiline and irregular polygon tools: the figure's growth, its local
// menu and accelerators, Enter, Ctrl+Enter, double click and Esc.
#include "polyline_tools.h"

#include <cmath>

#include "frame.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {
// Menu flags in the item word's high half: grayed and disabled.
constexpr int32_t kItemDisabled = 3 << 16;
// The help id of a local-menu command (string id - 99).
constexpr int32_t kMenuHelpBase = 29715 - 1;
// The chain tools' own statuses.
constexpr int32_t kStatusChainPoint = 0x1040;
constexpr int32_t kStatusChainMoved = 0x1041;
}  // namespace

// --- CLineChainDragger ----------------------------------------------------

CLineChainDragger::CLineChainDragger(const LineToolDescriptor& descriptor, const PolylineMenuDescriptor& menu)
    : CLineDragger(descriptor), menu_(menu) {}

// Letting go of the figure does not remove it: it stays in the drawing with its undo record, and a
// later cancel no longer touches it. The line's reset is called by name, so no override of reset
// runs.
int32_t CLineChainDragger::Forget() {
  added_ = nullptr;
  figure_record_ = 0;
  return CLineDragger::reset(nullptr);
}

int32_t CLineChainDragger::reset(DrawingRecord* drawing) {
  added_ = nullptr;
  figure_record_ = 0;
  return CLineDragger::reset(drawing);
}

int32_t CLineChainDragger::candragdepressed() { return 0; }

int32_t CLineChainDragger::FigureVertices() { return added_ ? GraphicVertexCount(added_, 0, 0xFFFF) : 0; }

void CLineChainDragger::Invalidate(GraphicRecord* g) {
  if (g && viewport_) GraphicDrawEx2(g, nullptr, viewport_, 3, 1);
}

// Must follow directly on the figure's own record: another record in between would be noted in its
// place, and cancel would then drop the wrong one.
void CLineChainDragger::NoteFigureRecord() { figure_record_ = DrawingGetUndoCurrent(drawing_); }

int32_t CLineChainDragger::cancel() {
  if (added_ && drawing_) {
    Invalidate(added_);
    // The figure's record can be dropped only while it is still the newest. With 0 noted, the
    // longer way below is taken.
    if (figure_record_ && DrawingGetUndoCurrent(drawing_) == figure_record_) {
      UndoEngineDropLast(drawing_);
      GraphicDispose(&added_);
    } else {
      // Another record came after the figure's: take the figure out in a
      // record of its own, so that no other change loses its undo.
      char title[256];
      if (!LoadStringLine(title, static_cast<uint32_t>(tool_index()), sizeof title, 1)) title[0] = 0;
      UndoEngineStartRecord(drawing_, title);
      GraphicSetNormal(added_, 0);
      UndoEngineAddGraphic(drawing_, added_);
      UndoEngineEndRecord(drawing_);
    }
    MODLXResult(1);
  }
  added_ = nullptr;
  figure_record_ = 0;
  return reset(drawing_);
}

int32_t CLineChainDragger::onMODLXchange(int32_t value, const ChangeNotifyRecord* change) {
  if (drawing_ && added_) {
    ApplyDefaultStyleTree(added_, drawing_);
    Invalidate(added_);
  }
  return CGraphicDragger::onMODLXchange(value, change);
}

int32_t CLineChainDragger::getfirstLMIDS() {
  walk_index_ = 0;
  return getnextLMIDS();
}

int32_t CLineChainDragger::getnextLMIDS() {
  // The index does not move past the terminating 0, so further calls keep returning 0 until
  // getfirstLMIDS restarts the walk.
  const int32_t id = menu_.items[walk_index_];
  if (!id) return 0;
  ++walk_index_;
  // The id stays in the low half and the flags sit above it: a disabled 100 becomes 100 + 196608 =
  // 196708.
  return id | (ItemEnabled(id) ? 0 : kItemDisabled);
}

int32_t CLineChainDragger::GetAccTableLength() { return LoadToolAccelerators(menu_.accelerator_table, 2); }

int32_t CLineChainDragger::GetLMHelpID(int32_t item) {
  // Item numbers are ids less 99, so id 100 is item 1 with help id 29715, and id 102 is item 3
  // with 29717.
  for (const int32_t* id = menu_.items; *id; ++id)
    if (*id - 99 == item) return kMenuHelpBase + item;
  return 0;
}

bool CLineChainDragger::FirstBand(double px, double py, double ex, double ey, bool lead) {
  VertexRecord* work = VertexNewEx(px, py, 0);
  // Each add runs only if the one before it worked, so the single test of end below covers them
  // all. Without lead, first merely stands for a usable work vertex.
  VertexRecord* first = work && lead ? GraphicVertexAdd(temp_, work) : work;
  VertexRecord* start = first ? GraphicVertexAdd(temp_, work) : nullptr;
  if (work) VertexSet(work, ex, ey, 0);
  VertexRecord* end = start ? GraphicVertexAdd(temp_, work) : nullptr;
  VertexDispose(&work);
  if (!end || EngineOutOfMemory()) return false;
  start_ = start, end_ = end;
  draw();
  step_ = 1;
  return true;
}

// The caller must have erased the old band already, since its vertices move here. Both vertices
// must exist.
void CLineChainDragger::NextBand(double sx, double sy, double ex, double ey) {
  VertexSet(start_, sx, sy, VertexGetZ(start_));
  VertexSet(end_, ex, ey, VertexGetZ(end_));
  draw();
  ++step_;
}

int32_t CLineChainDragger::DropLastVertex(bool move_first) {
  erase();
  Invalidate(added_);
  uintptr_t it = 0;
  VertexRecord* last = GraphicVertexLast(added_, &it, 0, 0xFFFF);
  VertexDispose(&last);
  // The walk state belonged to the vertex just disposed, so the search starts again from 0.
  it = 0;
  VertexRecord* now_last = GraphicVertexLast(added_, &it, 0, 0xFFFF);
  VertexRecord* first = move_first ? GraphicVertexAt(added_, 0) : nullptr;
  // With A, B, C, D in the figure, D goes and the band now starts at C; its free end stays where
  // it was.
  if (now_last && start_) VertexSetFrom(start_, now_last, 0, 0, 0);
  if (now_last && first) VertexSetFrom(first, now_last, 0, 0, 0);
  if (start_) last_point_[0] = VertexGetX(start_), last_point_[1] = VertexGetY(start_);
  Invalidate(added_);
  draw();
  return kStatusChainMoved;
}

int32_t CLineChainDragger::OnLocalMenuCommand(int32_t first, void*) {
  int32_t count = 0;
  while (menu_.items[count]) ++count;
  if (first < 0 || first >= count) return 0;
  const int32_t id = menu_.items[first];
  // Finish skips the enabled test: reset only lets go of the figure, which is already in the
  // drawing.
  if (id == kItemFinish) return added_ ? reset(nullptr) : 0;
  // Close and One Step Back (also by accelerator) only while enabled.
  if (!ItemEnabled(id)) {
    MessageBeep(MB_ICONASTERISK);
    return 0;
  }
  return RunItem(id);
}

// --- CLineMultilineDragger -------------------------------------------------

CLineMultilineDragger::CLineMultilineDragger(const LineToolDescriptor& descriptor, const PolylineMenuDescriptor& menu)
    : CLineChainDragger(descriptor, menu) {}

int32_t CLineMultilineDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !temp_) return kStatusFailed;
  // drag puts end_ under the locks before it is read. Before the first point there is no end_, and
  // the point itself counts.
  if (drag(point, 0) == kStatusFailed) return kStatusFailed;
  const double px = end_ ? VertexGetX(end_) : VertexGetX(point), py = end_ ? VertexGetY(end_) : VertexGetY(point);
  const bool both = locked_[0] && locked_[1];
  // With both values locked the next segment's end is known too: length 10 and angle 0 at (10, 0)
  // put it at (20, 0).
  const double qx = both ? px + std::cos(angle_) * length_ : px, qy = both ? py + std::sin(angle_) * length_ : py;
  last_point_[0] = px, last_point_[1] = py;
  const int32_t step = step_;
  if (step == 0) {
    return FirstBand(px, py, qx, qy, false) ? kStatusChainPoint : kStatusFailed;
  }
  if (step == 1) {
    erase();
    if (!CommitGraphic(1) || !temp_) {
      MODLXResult(1);
      return kStatusFailed;
    }
    NoteFigureRecord();
    VertexRecord* second = GraphicVertexAt(added_, 1);
    VertexRecord* start = second ? GraphicVertexAdd(temp_, second) : nullptr;
    VertexRecord* end = start ? GraphicVertexAdd(temp_, second) : nullptr;
    if (!end || EngineOutOfMemory()) {
      start_ = end_ = nullptr;
      return kStatusFailed;
    }
    VertexSet(end, qx, qy, VertexGetZ(end));
    start_ = start, end_ = end;
    draw();
    last_point_[0] = VertexGetX(start_), last_point_[1] = VertexGetY(start_);
    step_ = 2;
    return kStatusChainPoint;
  }
  erase();
  // From the third point on, end_ is appended to the figure itself and temp_ carries only the
  // band.
  if (!added_ || !GraphicVertexAdd(added_, end_) || EngineOutOfMemory()) return kStatusFailed;
  if (viewport_) GraphicDrawEx2(added_, nullptr, viewport_, 1, 1);
  NextBand(px, py, qx, qy);
  return kStatusChainPoint;
}

// Enter takes the band's end as the last point and then ends the chain; Ctrl+Enter takes the point
// and goes on.
int32_t CLineMultilineDragger::onenter() {
  if (step_ < 1 || !end_) return kStatusNothingDone;
  const int32_t r = nextpoint(end_, 0);
  if (r == kStatusFailed) return r;
  return Forget();
}

int32_t CLineMultilineDragger::onctrlenter() { return step_ >= 1 && end_ ? nextpoint(end_, 0) : kStatusNothingDone; }

int32_t CLineMultilineDragger::ondblclk() {
  // No point is added here. A chain whose last vertex equals its first is marked closed; two
  // vertices are too few for that.
  if (added_ && FigureVertices() > 2) {
    uintptr_t it = 0;
    VertexRecord* first = GraphicVertexFirst(added_, &it, 0, 0xFFFF);
    VertexRecord* last = GraphicVertexLast(added_, &it, 0, 0xFFFF);
    if (first && last && VertexEqual(first, last)) GraphicSetClosed(added_, 1);
  }
  return Forget();
}

bool CLineMultilineDragger::ItemEnabled(int32_t id) {
  const int32_t n = FigureVertices();
  switch (id) {
    case kItemClose: return n > 2;
    case kItemFinish: return n >= 2;
    case kItemStepBack: return n >= 3;
    default: return false;
  }
}

// Finish is handled before this is called, so what is not Close is One Step Back.
int32_t CLineMultilineDragger::RunItem(int32_t id) { return id == kItemClose ? Close() : StepBack(); }

int32_t CLineMultilineDragger::Close() {
  if (!added_) return 0;
  const int32_t locks[2] = {locked_[0], locked_[1]};
  const double values[2] = {length_, angle_};
  // Locks are lifted for this one segment, or drag would place the end by the locked values
  // instead of on the first vertex.
  locked_[0] = locked_[1] = 0;
  GraphicSetClosed(added_, 1);
  VertexRecord* first = GraphicVertexAt(added_, 0);
  VertexRecord* copy = first ? VertexNewEx(VertexGetX(first), VertexGetY(first), VertexGetZ(first)) : nullptr;
  const int32_t r = copy ? nextpoint(copy, 0) : kStatusFailed;
  VertexDispose(&copy);
  // Locks and locked values come back before Forget, whose reset keeps only what is locked. With
  // the length locked at 5 and a closing side of 7, length_ is 7 during nextpoint and 5 again
  // here.
  locked_[0] = locks[0], locked_[1] = locks[1];
  if (locks[0]) length_ = values[0];
  if (locks[1]) angle_ = values[1];
  if (r == kStatusFailed) return r;
  return Forget() | kStatusGoesOn;
}

int32_t CLineMultilineDragger::StepBack() { return DropLastVertex(false); }

// --- CLineIrregularPolygonDragger -----------------------------------------

CLineIrregularPolygonDragger::CLineIrregularPolygonDragger(const LineToolDescriptor& descriptor,
                                                           const PolylineMenuDescriptor& menu)
    : CLineChainDragger(descriptor, menu) {}

int32_t CLineIrregularPolygonDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !temp_) return kStatusFailed;
  double px = VertexGetX(point), py = VertexGetY(point);
  // drag is not used here, so a locked length is applied by hand: from (0, 0), length 5 and a
  // click at (0, 2) give (0, 5) when the angle is free.
  if (locked_[0] && start_) {
    const double sx = VertexGetX(start_), sy = VertexGetY(start_);
    if (!locked_[1]) {
      const double dx = px - sx, dy = py - sy;
      angle_ = (dx == 0 && dy == 0) ? 0 : std::atan2(dy, dx);
      changed_[1] = 1;
    }
    px = sx + std::cos(angle_) * length_, py = sy + std::sin(angle_) * length_;
  }
  last_point_[0] = px, last_point_[1] = py;
  if (end_) {
    erase();
    VertexSet(end_, px, py, VertexGetZ(end_));
  }
  if (added_) {
    Invalidate(added_);
    VertexRecord* first = GraphicVertexAt(added_, 0);
    // The figure's first vertex follows the newest corner, so the outline stays closed: P, P, Q
    // becomes R, P, Q, R with a third corner R.
    if (first) VertexSet(first, px, py, VertexGetZ(first));
    if (!GraphicVertexAdd(added_, end_) || EngineOutOfMemory()) return kStatusFailed;
    Invalidate(added_);
  }
  const int32_t step = step_;
  if (step == 0) {
    // The leading vertex gives the graphic three from the start, P, P, P, and the second click
    // moves the last to Q.
    return FirstBand(px, py, px, py, true) ? kStatusPointTaken : kStatusFailed;
  }
  if (step == 1) {
    GraphicRecord* polygon = temp_;
    Invalidate(polygon);
    if (viewport_) GraphicDrawEx2(polygon, nullptr, viewport_, 1, 1);
    GraphicRecord* added = GraphicAdd(DrawingGetRootGraphic(drawing_), polygon);
    if (!added) return MODLXResult(1), kStatusFailed;
    // The polygon is the drawing's now, whatever fails after this.
    temp_ = nullptr;
    added_ = added;
    // Both pointed into the graphic just handed over; cleared, they cannot be mistaken for the new
    // band if a step below fails.
    start_ = end_ = nullptr;
    if (EngineOutOfMemory()) return kStatusFailed;
    GraphicSetClosed(added_, 1);
    AddGraphicUndoRecord(drawing_, added_, tool_index(), 0);
    NoteFigureRecord();
    if (!CreateTempGraphic()) return kStatusFailed;
    // The new band runs from the second corner, index 2, over the moving end back to the first
    // corner, so both open sides are shown.
    VertexRecord* corner = GraphicVertexAt(added_, 2);
    VertexRecord* origin = GraphicVertexAt(added_, 0);
    VertexRecord* start = corner ? GraphicVertexAdd(temp_, corner) : nullptr;
    VertexRecord* end = start ? GraphicVertexAdd(temp_, corner) : nullptr;
    VertexRecord* third = end && origin ? GraphicVertexAdd(temp_, origin) : nullptr;
    if (!third || EngineOutOfMemory()) return kStatusFailed;
    start_ = start, end_ = end;
    draw();
    step_ = 2;
    return kStatusPointTaken;
  }
  NextBand(px, py, px, py);
  return kStatusChainMoved;
}

int32_t CLineIrregularPolygonDragger::onenter() {
  if (step_ < 2 || !end_) return kStatusNothingDone;
  const int32_t r = nextpoint(end_, 0);
  if (r == kStatusFailed) return r;
  Invalidate(added_);
  return Forget();
}

int32_t CLineIrregularPolygonDragger::onctrlenter() { return end_ ? nextpoint(end_, 0) : kStatusNothingDone; }

int32_t CLineIrregularPolygonDragger::onMODLXchange(int32_t value, const ChangeNotifyRecord* change) {
  if (drawing_ && added_) GraphicSetDirty(added_, 1);
  return CLineChainDragger::onMODLXchange(value, change);
}

// P, P, Q count as three here, so Finish is open from the second corner and One Step Back from the
// third.
bool CLineIrregularPolygonDragger::ItemEnabled(int32_t id) {
  const int32_t n = FigureVertices();
  switch (id) {
    case kItemFinish: return n > 2;
    case kItemStepBack: return n > 3;
    default: return false;
  }
}

int32_t CLineIrregularPolygonDragger::RunItem(int32_t) { return StepBack(); }

// The first vertex moves too: R, P, Q, R becomes Q, P, Q.
int32_t CLineIrregularPolygonDragger::StepBack() { return DropLastVertex(true); }

}  // namespace qv::tools
