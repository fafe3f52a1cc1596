// The Line Length tool: the segment pick, the rubber band along the
// segment, the edit-bar fields and the replacement of the graphic.
#include "line_length.h"

#include <cmath>
#include <limits>
#include <vector>

#include "dline_walls.h"
#include "frame.h"
#include "modify_pick.h"
#include "replace_graphic.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {

// Changes the length of one segment of a picked graphic in two clicks. The first goes from
// nextpoint() to Pick(), which stores the segment's length in current_ and its direction in cos_
// and sin_, and builds band_, a copy holding that segment alone. Then drag() and ApplyFieldText()
// keep new_length_ equal to current_ + delta_ and move the band through PlaceMovingEnd(). The
// second click goes to Commit(), which writes the band's ends into a copy of the graphic and swaps
// it in, or takes out a two-point line that has shrunk to nothing.
constexpr int32_t kTitle = 0;
constexpr double kIndeterminate = std::numeric_limits<double>::max();

void ClearVertices(GraphicRecord* g) {
  uintptr_t it = 0;
  while (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF)) GraphicVertexDelete(g, v);
}

}  // namespace

CLineLengthDragger::~CLineLengthDragger() { DisposeBand(); }

// The two vertices belong to band_, so their pointers are dropped together with it.
void CLineLengthDragger::DisposeBand() {
  band_start_ = band_end_ = nullptr;
  if (band_) GraphicDispose(&band_);
}

void CLineLengthDragger::draw() {
  // erase() makes this same call, so a second drawing in the same place has to take the band off
  // again; a move needs one call before and one after.
  if (drawing_ && band_ && band_end_ && viewport_) GraphicDrawEx2(band_, nullptr, viewport_, 5, 0);
}

void CLineLengthDragger::paint() {
  CDragger::paint();
  draw();
}

int32_t CLineLengthDragger::reset(DrawingRecord* drawing) {
  // Sampled before the base reset, so the test below sees the step the tool was in.
  const bool was_picking = step_ == 1;
  const int32_t r = CDragger::reset(drawing);
  if (drawing && was_picking && picked_ && viewport_) GraphicDrawEx2(picked_, nullptr, viewport_, 1, 0);
  // Bit 0x4000, which 0xC000 contains, ends the reset here with the band and the pick left as they
  // are.
  if ((r & 0xC000) == 0xC000 || (r & 0x4000)) return r;
  DisposeBand();
  picked_ = nullptr;
  index_ = -1;
  angle_ = current_ = cos_ = sin_ = 0;
  // A locked value outlives the reset so that Pick() can apply it to the next segment; an unlocked
  // one goes back to 0.
  if (!locked_[0]) changed_[0] = 1, new_length_ = 0;
  if (!locked_[1]) changed_[1] = 1, delta_ = 0;
  return 6;
}

int32_t CLineLengthDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0) return LengthToText(new_length_, text), 1001;
  if (index == 1) return LengthToText(delta_, text), 1014;
  return 0;
}

// Either field determines the other through current_. With a current length of 10, typing 15 as
// the length gives a change of 5, and typing -3 as the change gives a length of 7.
int32_t CLineLengthDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index != 0 && index != 1) return 0;
  const double value = TextToLength(text);
  // "Indeterminate" and what is not a number are refused like an unchanged value.
  if (!std::isfinite(value) || value >= kIndeterminate || value <= -kIndeterminate) return 0;
  if (index == 0) {
    if (value == new_length_) return 0;
    new_length_ = value;
    delta_ = value - current_;
    changed_[0] = 0, changed_[1] = 1;
    walk_index_ = 1;
  } else {
    if (value == delta_) return 0;
    delta_ = value;
    new_length_ = current_ + delta_;
    changed_[0] = 1, changed_[1] = 0;
    walk_index_ = 0;
  }
  if (step_ == 1) PlaceMovingEnd();
  return 4;
}

// The end away from the pick stays fixed. For a segment from (0,0) to (10,0) and a new length of
// 15, the end moves to (15,0), or with near_start_ the start moves to (-5,0). A negative length
// puts the moving end on the other side of the fixed one.
void CLineLengthDragger::PlaceMovingEnd() {
  if (!band_start_ || !band_end_) return;
  erase();
  if (near_start_) {
    VertexSet(band_start_, VertexGetX(band_end_) - new_length_ * cos_, VertexGetY(band_end_) - new_length_ * sin_,
              VertexGetZ(band_start_));
  } else {
    VertexSet(band_end_, VertexGetX(band_start_) + new_length_ * cos_, VertexGetY(band_start_) + new_length_ * sin_,
              VertexGetZ(band_end_));
  }
  draw();
}

int32_t CLineLengthDragger::drag(VertexRecord* point, int32_t) {
  // One lock is enough to stop the mouse, because length and change of length cannot vary
  // separately.
  if (step_ != 1 || locked_[0] || locked_[1] || !point || !band_start_ || !band_end_) return 1;
  // Projects the mouse onto the segment's direction, measured from the fixed end, so sideways
  // movement has no effect. With near_start_, a fixed end at (10,0) and the mouse at (4,3), the
  // length is 6.
  const double m = near_start_ ? (VertexGetX(band_end_) - VertexGetX(point)) * cos_ +
                                     (VertexGetY(band_end_) - VertexGetY(point)) * sin_
                               : (VertexGetX(point) - VertexGetX(band_start_)) * cos_ +
                                     (VertexGetY(point) - VertexGetY(band_start_)) * sin_;
  if (m == new_length_) return 1;
  new_length_ = m;
  delta_ = m - current_;
  changed_[0] = changed_[1] = 1;
  PlaceMovingEnd();
  return 4;
}

int32_t CLineLengthDragger::onenter() {
  if (!band_ || !band_start_ || !band_end_) return 0;
  // A copy, because Commit() disposes the band that owns the original. The point lies on the
  // segment's line, so drag() projects it back to the length already set.
  VertexRecord* at = VertexNewFromEx(near_start_ ? band_start_ : band_end_);
  if (!at) return 0xC000;
  const int32_t r = nextpoint(at, 0);
  VertexDispose(&at);
  return r;
}

int32_t CLineLengthDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!drawing_ || !point) return 1;
  const int32_t r = step_ == 0 ? Pick(point) : Commit(point);
  return EngineOutOfMemory() ? 0xC000 : r;
}

int32_t CLineLengthDragger::Pick(VertexRecord* point) {
  DisposeBand();
  // At first band_ is a scratch graphic that receives the picked segment; the real band replaces
  // it further down.
  band_ = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* click = VertexNewEx(VertexGetX(point), VertexGetY(point), 0);
  VertexRecord* near = VertexNewEx(0, 0, 0);
  GraphicRecord* hit = nullptr;
  auto refuse = [&](bool beep) {
    if (beep) MessageBeep(MB_ICONEXCLAMATION);
    VertexDispose(&near);
    VertexDispose(&click);
    DisposeBand();
    return 1;
  };
  if (!band_ || !click || !near) return refuse(false);
  if (!PickSegment(drawing_, click, near, &hit, band_, 1)) return refuse(false);
  if (GraphicGetKind(band_) == GRAPHIC_KIND_ARC) return refuse(true);
  // The graphic's own coordinates from here on.
  WorkPlaneToWorld(drawing_, near, near, nullptr);
  std::vector<VertexRecord*> seg = VerticesOf(band_);
  for (VertexRecord* v : seg) WorkPlaneToWorld(drawing_, v, v, nullptr);
  if (seg.size() < 2) return refuse(true);
  VertexRecord* s = seg[0];
  VertexRecord* e = seg[1];
  // At equal distances the segment's end is the one that moves.
  near_start_ = Distance3(near, s) < Distance3(near, e) ? 1 : 0;
  const double dx = VertexGetX(e) - VertexGetX(s), dy = VertexGetY(e) - VertexGetY(s);
  // Length and direction come from x and y alone, so a segment that differs only in z has no
  // direction to follow.
  if (dx == 0 && dy == 0) return refuse(false);
  current_ = std::hypot(dx, dy);
  angle_ = std::atan2(dy, dx);
  cos_ = std::cos(angle_);
  sin_ = std::sin(angle_);
  const std::vector<VertexRecord*> v = VerticesOf(hit);
  index_ = -1;
  // Commit() finds the segment again as the vertices index_ and index_ + 1.
  for (size_t i = 0; i < v.size() && index_ < 0; ++i)
    if (VertexEqual(v[i], s)) index_ = static_cast<int32_t>(i);
  if (index_ < 0) return refuse(true);

  // The band: an attribute copy of the graphic holding the segment alone.
  const double sx = VertexGetX(s), sy = VertexGetY(s), ex = VertexGetX(e), ey = VertexGetY(e);
  const double z = VertexGetZ(near);
  // This frees s and e, which is why their coordinates were copied out first.
  DisposeBand();
  band_ = GraphicCopyEx(hit, nullptr, 0, 0);
  if (!band_) {
    MODLXSetResult(1);
    return refuse(false);
  }
  ClearVertices(band_);
  GraphicAttach(band_, drawing_);
  if (IsDoubleLine(hit)) DoubleLineDeleteCutLine(band_, near_start_ ? "Start" : "End");
  VertexSet(click, sx, sy, z);
  band_start_ = GraphicVertexAdd(band_, click);
  VertexSet(click, ex, ey, z);
  band_end_ = GraphicVertexAdd(band_, click);
  if (band_end_) prVertexSetFlags(band_end_, VertexGetFlags(band_end_) | VERTEX_PEN_DOWN);
  VertexDispose(&near);
  VertexDispose(&click);
  if (!band_start_ || !band_end_) {
    DisposeBand();
    MODLXSetResult(1);
    return 1;
  }
  picked_ = hit;
  if (viewport_) GraphicDrawEx2(hit, nullptr, viewport_, 2, 0);
  step_ = 1;
  // The locked value wins and the other is derived from it: a locked length of 20 on a segment of
  // 12 gives a change of 8.
  if (locked_[0]) {
    delta_ = new_length_ - current_;
    changed_[0] = 0, changed_[1] = 1;
    PlaceMovingEnd();
  } else if (locked_[1]) {
    new_length_ = current_ + delta_;
    changed_[0] = 1, changed_[1] = 0;
    PlaceMovingEnd();
  } else {
    changed_[0] = changed_[1] = 1;
    new_length_ = current_;
    delta_ = 0;
    draw();
    drag(point, 0);
  }
  return 5;
}

int32_t CLineLengthDragger::Commit(VertexRecord* point) {
  drag(point, 0);
  // The tool stays in step 1 with its band, so another point or length can follow.
  if (new_length_ == 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 1;
  }
  erase();
  const bool collapsed = VertexEqual(band_start_, band_end_) != 0;
  StartTitledRecord(drawing_, kTitle);
  {
    UndoRecordScope record(drawing_);
    // A line of two points has nothing left once its ends coincide, so it is taken out instead of
    // replaced.
    if (GraphicVertexCount(picked_, 0, 0xFFFF) == 2 && collapsed) {
      if (viewport_) GraphicDrawEx2(picked_, nullptr, viewport_, 3, 0);
      GraphicSetNormal(picked_, 0);
      UndoEngineAddGraphic(drawing_, picked_);
    } else if (GraphicRecord* copy = GraphicCopyEx(picked_, nullptr, 0, 7)) {
      if (IsDoubleLine(picked_)) DoubleLineDeleteCutLine(copy, near_start_ ? "Start" : "End");
      std::vector<VertexRecord*> v = VerticesOf(copy);
      const int32_t n = static_cast<int32_t>(v.size());
      VertexRecord* at = index_ < n ? v[index_] : nullptr;
      VertexRecord* after = index_ + 1 < n ? v[index_ + 1] : nullptr;
      if (at) VertexSet(at, VertexGetX(band_start_), VertexGetY(band_start_), VertexGetZ(at));
      // A closed outline can repeat its first vertex as its last, and both must move together.
      // With 5 vertices, index_ 3 is the last segment: its end is v[4], so v[0] follows.
      if (GraphicGetClosed(copy) && n > 0) {
        if (near_start_ && index_ == 0)
          VertexSet(v[n - 1], VertexGetX(band_start_), VertexGetY(band_start_), VertexGetZ(v[n - 1]));
        if (!near_start_ && n - index_ == 2)
          VertexSet(v[0], VertexGetX(band_end_), VertexGetY(band_end_), VertexGetZ(v[0]));
      }
      if (after) {
        if (collapsed) {
          // The start already sits at the shared point; keeping the end too would leave a segment
          // without length.
          GraphicVertexDelete(copy, after);
        } else {
          VertexSet(after, VertexGetX(band_end_), VertexGetY(band_end_), VertexGetZ(after));
        }
      }
      PutInPlaceOf(drawing_, viewport_, picked_, copy);
      RecordReplaced(drawing_, viewport_, picked_, copy, false);
      RelinkWhenSameCount(drawing_, picked_, copy);
    } else {
      MODLXSetResult(1);
    }
  }
  DisposeBand();
  picked_ = nullptr;
  step_ = 0;
  return 1;
}

}  // namespace qv::tools
