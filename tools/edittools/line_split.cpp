// The line split member of the Split tool: the segment pick, the splitter
// marker along the segment with the proportion fields, and the split of
// open and closed line-like graphics and of double lines.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dline_walls.h"
#include "frame.h"
#include "modify_pick.h"
#include "replace_graphic.h"
#include "selection.h"
#include "split.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {

// Cuts a line-like graphic at a point on one of its segments. The first click in nextpoint() keeps
// the graphic in picked_ and the segment, in world coordinates, in segment_, with origin_, cos_,
// sin_ and length_ as the frame for later measurements. The mouse through drag() and typed
// proportions through ApplyFieldText() both end in PlaceMarker(), which sets split_. The second
// click goes to Commit(), which builds one open piece from a closed graphic or two from an open
// one, inserts them after the original and takes that out, in one undo record.
constexpr int32_t kTitle = 6;

// Compares points in x and y alone, by the engine's vertex equality (two
// scratch vertices, made once).
class SameXYTest {
 public:
  SameXYTest() : a_(VertexNewEx(0, 0, 0)), b_(VertexNewEx(0, 0, 0)) {}
  ~SameXYTest() {
    VertexDispose(&a_);
    VertexDispose(&b_);
  }
  // A copied object would dispose the same two vertices a second time.
  SameXYTest(const SameXYTest&) = delete;
  SameXYTest& operator=(const SameXYTest&) = delete;
  // Both scratch vertices get z 0, so points that differ only in height count as the same. A
  // missing vertex, or a failed allocation in the constructor, makes the answer false.
  bool operator()(const VertexRecord* v, double x, double y) {
    if (!a_ || !b_ || !v) return false;
    VertexSet(a_, VertexGetX(v), VertexGetY(v), 0);
    VertexSet(b_, x, y, 0);
    return VertexEqual(a_, b_) != 0;
  }
  bool operator()(const VertexRecord* v, const VertexRecord* w) {
    return w && (*this)(v, VertexGetX(w), VertexGetY(w));
  }

 private:
  VertexRecord* a_;
  VertexRecord* b_;
};

}  // namespace

CLineSplitDragger::~CLineSplitDragger() {
  HideMarkers();
  if (segment_) GraphicDispose(&segment_);
  if (marker_) GraphicDispose(&marker_);
}

void CLineSplitDragger::HideMarkers() {
  if (glyph_.shown()) glyph_.Hide(1);
}

// picked_ belongs to the drawing, so it is redrawn and let go, while the segment and the marker
// are the tool's own and are disposed.
void CLineSplitDragger::Forget() {
  if (picked_ && viewport_) GraphicDrawEx2(picked_, nullptr, viewport_, 1, 0);
  picked_ = nullptr;
  if (segment_) GraphicDispose(&segment_);
  if (marker_) GraphicDispose(&marker_);
}

int32_t CLineSplitDragger::reset(DrawingRecord* drawing) {
  length_ = 0;
  self_updated_[0] = self_updated_[1] = 0;
  // erase() works only while marker_ exists and step_ is 1, so it has to come before Forget() and
  // the base reset.
  erase();
  Forget();
  const int32_t r = CDragger::reset(drawing);
  if ((r & 0xC000) == 0xC000 || (r & 0x4000)) return r;
  // Equal proportions stand for a split in the middle.
  field_[0] = field_[1] = 1;
  changed_[0] = changed_[1] = 1;
  return 4;
}

void CLineSplitDragger::draw() {
  if (drawing_ && marker_ && step_ == 1 && viewport_) {
    if (segment_) GraphicDrawEx2(segment_, nullptr, viewport_, 2, 0);
    GraphicDrawEx2(marker_, nullptr, viewport_, 4, 0);
  }
}

void CLineSplitDragger::paint() {
  CDragger::paint();
  draw();
}

void CLineSplitDragger::erase() {
  if (drawing_ && marker_ && step_ == 1 && viewport_) {
    if (segment_) GraphicDrawEx2(segment_, nullptr, viewport_, 3, 0);
    // The marker uses mode 4 here as in draw(), so the second drawing takes it off; the segment
    // has separate modes for on and off.
    GraphicDrawEx2(marker_, nullptr, viewport_, 4, 0);
  }
}

int32_t CLineSplitDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0) return DoubleToText(field_[0], text), 1015;
  if (index == 1) return DoubleToText(field_[1], text), 1016;
  return 0;
}

// along is the distance from the segment's start, across the signed distance to the left of its
// direction. The marker runs from the mouse's side through the split point to w beyond it. On a
// segment from (0,0) to (10,0) with the mouse at (4,3), the split is (4,0) and the marker goes
// from (4,-w) to (4,3).
void CLineSplitDragger::PlaceMarker(double along, double across) {
  if (!marker_) return;
  along = std::clamp(along, 0.0, length_);
  const double w = viewport_ ? ViewportDistanceWtoE(viewport_, 32, 0) : 1;
  // Set before the early returns below, so split_ is up to date even when the marker does not need
  // to move.
  split_[0] = origin_[0] + along * cos_;
  split_[1] = origin_[1] + along * sin_;
  const double away = across > 0 ? -w : w;
  const double nx = -sin_, ny = cos_;
  VertexRecord* a = GraphicVertexAt(marker_, 0);
  VertexRecord* b = GraphicVertexAt(marker_, 1);
  if (!a || !b) return;
  double ax = split_[0] + away * nx, ay = split_[1] + away * ny;
  double bx = split_[0] + across * nx, by = split_[1] + across * ny;
  double oax = VertexGetX(a), oay = VertexGetY(a), obx = VertexGetX(b), oby = VertexGetY(b);
  // An unmoved marker is not drawn again, which saves taking it off and putting it back.
  if (DoubleVsDouble(&ax, &oax) == 0 && DoubleVsDouble(&ay, &oay) == 0 && DoubleVsDouble(&bx, &obx) == 0 &&
      DoubleVsDouble(&by, &oby) == 0)
    return;
  if (viewport_) GraphicDrawEx2(marker_, nullptr, viewport_, 4, 0);
  VertexSet(a, ax, ay, 0);
  VertexSet(b, bx, by, 0);
  if (viewport_) GraphicDrawEx2(marker_, nullptr, viewport_, 4, 0);
}

int32_t CLineSplitDragger::drag(VertexRecord* point, int32_t) {
  if (step_ != 1 || !picked_ || !point) return 1;
  const double mx = VertexGetX(point) - origin_[0], my = VertexGetY(point) - origin_[1];
  const double along = std::clamp(mx * cos_ + my * sin_, 0.0, length_);
  const double across = -mx * sin_ + my * cos_;
  int32_t result = 1;
  const double r = length_ > 0 ? along / length_ : 0;
  // At the very start the ratio below would divide by zero, so the first proportion becomes 0 and
  // the second keeps its value.
  if (r == 0) {
    if (field_[0] != 0) field_[0] = 0, changed_[0] = 1, result = 5;
  } else {
    // A first proportion of 0 cannot be scaled, so it starts again from 1 once the mouse leaves
    // the start.
    if (field_[0] == 0) field_[0] = 1, changed_[0] = 1, result = 5;
    // The first proportion stays and the second is fitted to it. At 4 along a length of 10, r is
    // 0.4, and a first proportion of 1 gives a second of 1 * 0.6 / 0.4 = 1.5.
    double f1 = field_[0] * (1 - r) / r;
    if (DoubleVsDouble(&f1, &field_[1]) != 0) {
      field_[1] = f1;
      changed_[1] = 1;
      result |= 4;
    }
  }
  PlaceMarker(along, across);
  return result;
}

int32_t CLineSplitDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index != 0 && index != 1) return 0;
  double value = TextToDouble(text, field_[index]);
  // A negative, huge or not-finite proportion counts as 0.
  if (!(value > 0) || !std::isfinite(value) || value > 1e300) value = 0;
  field_[index] = value;
  int32_t result = 1;
  // Two zeros would give no ratio, so the other field becomes 1. Typing 0 in the first field while
  // the second is 0 gives 0 to 1, a split at the segment's start.
  if (field_[0] == 0 && field_[1] == 0) {
    field_[1 - index] = 1;
    changed_[1 - index] = 1;
    result = 5;
  }
  const double sum = field_[0] + field_[1];
  if (marker_ && step_ == 1 && sum > 0) {
    VertexRecord* b = GraphicVertexAt(marker_, 1);
    // Read back from the marker before split_ changes, so it keeps its reach to the side.
    // Proportions 1 and 3 on a length of 8 then put it at 8 * 1 / 4 = 2.
    const double across = b ? -(VertexGetX(b) - split_[0]) * sin_ + (VertexGetY(b) - split_[1]) * cos_ : 0;
    PlaceMarker(length_ * field_[0] / sum, across);
  }
  return result;
}

int32_t CLineSplitDragger::onenter() {
  if (step_ != 1 || !marker_) return 1;
  // Vertex 1 lies square to the segment at the split point, so drag() projects it back to the same
  // split. It is copied because Commit() disposes the marker.
  VertexRecord* at = VertexNewFromEx(GraphicVertexAt(marker_, 1));
  if (!at) return 0xC000;
  const int32_t r = nextpoint(at, 0);
  VertexDispose(&at);
  return r;
}

int32_t CLineSplitDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!drawing_ || !point) return 1;
  if (step_ == 1) return Commit(point);
  // A pick that fails at the marker below returns with picked_ and segment_ still set; they are
  // cleared here before the next one.
  Forget();
  segment_ = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* near = VertexNewEx(0, 0, 0);
  GraphicRecord* hit = nullptr;
  if (!segment_ || !near || !PickSegment(drawing_, point, near, &hit, segment_, 1)) {
    VertexDispose(&near);
    if (segment_) GraphicDispose(&segment_);
    return 1;
  }
  const bool accepted = GraphicGetKind(segment_) != GRAPHIC_KIND_ARC && GraphicGetKind(hit) == GRAPHIC_KIND_VERTEX &&
                        !(prGraphicGetFlags(hit) & GRAPHIC_KIND_FLAG);
  if (!accepted) {
    VertexDispose(&near);
    GraphicDispose(&segment_);
    ShowToolMessage("Cannot split this entity.", MB_OK | MB_ICONEXCLAMATION, 0);
    return 1;
  }
  // Commit() looks for these two points among the vertices of picked_, so they must be in the same
  // coordinates.
  for (VertexRecord* v : VerticesOf(segment_)) WorkPlaneToWorld(drawing_, v, v, nullptr);
  WorkPlaneToWorld(drawing_, near, near, nullptr);
  VertexRecord* s = GraphicVertexAt(segment_, 0);
  VertexRecord* e = GraphicVertexAt(segment_, 1);
  const double dx = VertexGetX(e) - VertexGetX(s), dy = VertexGetY(e) - VertexGetY(s);
  // A segment without length gets direction 0; drag() then takes the ratio as 0 instead of
  // dividing by length_.
  const double angle = dx == 0 && dy == 0 ? 0.0 : std::atan2(dy, dx);
  cos_ = std::cos(angle);
  sin_ = std::sin(angle);
  length_ = std::hypot(dx, dy);
  origin_[0] = VertexGetX(s);
  origin_[1] = VertexGetY(s);
  GraphicSetStyles(segment_, hit);
  GraphicAttach(segment_, drawing_);
  picked_ = hit;
  marker_ = PrepareToolGraphic(nullptr, drawing_, GRAPHIC_KIND_VERTEX, 0);
  if (!marker_) {
    VertexDispose(&near);
    return 0xC000;
  }
  GraphicVertexAdd(marker_, near);
  GraphicVertexAdd(marker_, point);
  VertexDispose(&near);
  // draw() and drag() do nothing in any other step, so this has to precede them.
  step_ = 1;
  draw();
  return drag(point, 0) + 1;
}

int32_t CLineSplitDragger::Commit(VertexRecord* point) {
  SameXYTest SameXY;
  drag(point, 0);
  erase();
  const std::vector<VertexRecord*> v = VerticesOf(picked_);
  const bool closed = GraphicGetClosed(picked_) != 0;
  const size_t n = v.size();
  // Splitting an open line at one of its ends would leave a piece without length. The marker is
  // drawn again and the tool stays in step 1.
  if (n < 2 || (!closed && (SameXY(v.front(), split_[0], split_[1]) || SameXY(v.back(), split_[0], split_[1])))) {
    MessageBeep(MB_ICONEXCLAMATION);
    draw();
    return 1;
  }
  VertexRecord* s = GraphicVertexAt(segment_, 0);
  VertexRecord* e = GraphicVertexAt(segment_, 1);
  VertexRecord* cut = VertexNewEx(split_[0], split_[1], VertexGetZ(s));
  const bool dline = IsDoubleLine(picked_);
  // One cut only opens a closed graphic, so it needs a single piece.
  GraphicRecord* pieces[2] = {GraphicCopyEx(picked_, nullptr, 0, 0), closed ? nullptr : GraphicCopyEx(picked_, nullptr, 0, 0)};
  auto dispose = [&]() {
    for (GraphicRecord*& p : pieces)
      if (p) GraphicDispose(&p);
    VertexDispose(&cut);
  };
  if (!cut || !pieces[0] || (!closed && !pieces[1])) {
    dispose();
    return 0xC000;
  }
  for (GraphicRecord* p : pieces) {
    if (!p) continue;
    uintptr_t it = 0;
    while (VertexRecord* x = GraphicVertexFirst(p, &it, 0, 0xFFFF)) GraphicVertexDelete(p, x);
    if (!dline) {
      while (GraphicRecord* c = GraphicFirst(p, &it, 0, -1)) {
        GraphicDelete(p, c);
        GraphicDispose(&c);
        // The walk starts over because the child it stood on has just been disposed.
        it = 0;
      }
    }
    GraphicSetClosed(p, 0);
    // The old ends keep their cut lines; those of the split ends go.
    if (dline && (closed || p == pieces[1])) DoubleLineDeleteCutLine(p, "Start");
    if (dline && (closed || p == pieces[0])) DoubleLineDeleteCutLine(p, "End");
  }
  if (closed) {
    // From the split point once round the ring back to it.
    size_t k = n;
    // k stays n when the segment's start is not among the vertices, and the split is refused
    // before the drawing is touched.
    for (size_t i = 0; i < n && k == n; ++i)
      if (SameXY(v[i], s)) k = i;
    if (k == n) {
      dispose();
      MessageBeep(MB_ICONEXCLAMATION);
      draw();
      return 1;
    }
    VertexRecord* last = GraphicVertexAdd(pieces[0], cut);
    // For vertices A B C D A with the cut X between B and C, k is 1 and the piece becomes X C D A
    // B X. The stored second A is skipped because it equals the vertex just added.
    for (size_t j = 1; j <= n; ++j) {
      VertexRecord* x = v[(k + j) % n];
      if (last && SameXY(x, last)) continue;
      last = GraphicVertexAdd(pieces[0], x);
    }
    if (last && !SameXY(last, cut)) GraphicVertexAdd(pieces[0], cut);
  } else {
    GraphicRecord* current = pieces[0];
    GraphicVertexAdd(current, v[0]);
    bool done = false;
    for (size_t i = 0; i + 1 < n; ++i) {
      // For A B C with the cut X between B and C the pieces are A B X and X C. When X falls on B,
      // the first piece already ends there and only the second gets the cut, giving A B and B C.
      // done keeps a later matching segment from splitting again.
      if (!done && SameXY(v[i], s) && SameXY(v[i + 1], e)) {
        done = true;
        if (!SameXY(v[i], cut)) GraphicVertexAdd(pieces[0], cut);
        if (!SameXY(v[i + 1], cut)) GraphicVertexAdd(pieces[1], cut);
        current = pieces[1];
      }
      GraphicVertexAdd(current, v[i + 1]);
    }
  }
  glyph_.SetPosition(split_[0], split_[1]);
  if (viewport_) glyph_.UpdateInViewport(viewport_);

  // The cut lines at the split: the walls beside the split point.
  double half = 0;
  uint16_t alignment = 0;
  ReadDoubleLineShape(picked_, &half, &alignment);
  const WallOffsets o = WallOffsetsFor(half, alignment);
  // The walls lie along the normal on either side. For a segment along x split at (5,0), with
  // offsets of 2 left and 1 right, the points are (5,2) and (5,-1).
  double left[2] = {split_[0] - sin_ * o.left, split_[1] + cos_ * o.left};
  double right[2] = {split_[0] + sin_ * o.right, split_[1] - cos_ * o.right};
  // At a vertex of the path the cut runs where the walls of the two
  // segments meeting there cross (round the ring of a closed one).
  if (dline) {
    // A repeated closing vertex is left out, or the first vertex would have its own duplicate as
    // neighbour. A square stored with 5 vertices gives a ring of 4, where vertex 0 lies between 3
    // and 1.
    const size_t ring = closed && n > 1 && SameXY(v.front(), v.back()) ? n - 1 : n;
    for (size_t j = 0; j < ring; ++j) {
      if (!SameXY(v[j], cut) || (!closed && (j == 0 || j + 1 >= n)) || ring < 3) continue;
      const VertexRecord* around[3] = {v[(j + ring - 1) % ring], v[j], v[(j + 1) % ring]};
      double at[3][2];
      for (int i = 0; i < 3; ++i) {
        at[i][0] = VertexGetX(around[i]);
        at[i][1] = VertexGetY(around[i]);
      }
      double l[2], r[2];
      // When no corner can be computed, the straight offsets from above stay in use.
      if (DoubleLineCornerPoints(half, alignment, at[0], at[1], at[2], l, r)) {
        std::copy(l, l + 2, left);
        std::copy(r, r + 2, right);
      }
      break;
    }
  }
  VertexRecord* p1 = VertexNewEx(left[0], left[1], VertexGetZ(cut));
  VertexRecord* p2 = VertexNewEx(right[0], right[1], VertexGetZ(cut));

  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  StartTitledRecord(drawing_, kTitle);
  {
    UndoRecordScope record(drawing_);
    // Moves on with each inserted piece, so the pieces follow the original in path order.
    GraphicRecord* after = picked_;
    for (GraphicRecord*& p : pieces) {
      if (!p) continue;
      if (GraphicVertexCount(p, 0, 0xFFFF) < 2) {
        GraphicDispose(&p);
        continue;
      }
      const int32_t method = GraphicGetRegenMethod(picked_);
      // The piece carries method 0 while its flags, styles and place in the tree are set, and
      // takes over the original's method afterwards.
      GraphicSetRegenMethod(p, 0);
      GraphicCopyFlags(p, picked_);
      GraphicSetStyles(p, picked_);
      GraphicSetDirty(p, 1);
      GraphicSetExtentsDirty(p, 1);
      GraphicInsert(root, after, p);
      GraphicSetTreeIDs(p, drawing_);
      after = p;
      GraphicSetRegenMethod(p, method);
      if (dline && p1 && p2) {
        const int32_t count = GraphicVertexCount(p, 0, 0xFFFF);
        // The split ends get new cut lines.
        if (SameXY(GraphicVertexAt(p, 0), cut)) DoubleLineSetCutLine(p, GraphicVertexAt(p, 0), p1, p2);
        if (SameXY(GraphicVertexAt(p, count - 1), cut)) DoubleLineSetCutLine(p, GraphicVertexAt(p, count - 1), p1, p2);
      }
      // Set again because the method and the cut lines have changed since the first time.
      GraphicSetDirty(p, 1);
      if (viewport_) GraphicDrawEx2(p, nullptr, viewport_, 3, 0);
      UndoEngineAddGraphic(drawing_, p);
      p = nullptr;
    }
    DeleteGraphicLinks(picked_, drawing_, drawing_);
    if (viewport_) GraphicDrawEx2(picked_, nullptr, viewport_, 3, 0);
    // The original is not freed: it is switched off and handed to the undo record.
    GraphicSetNormal(picked_, 0);
    UndoEngineAddGraphic(drawing_, picked_);
  }
  VertexDispose(&p1);
  VertexDispose(&p2);
  VertexDispose(&cut);
  // Cleared here because Forget() would otherwise draw the graphic that has just been taken out.
  picked_ = nullptr;
  if (segment_) GraphicDispose(&segment_);
  if (marker_) GraphicDispose(&marker_);
  step_ = 0;
  return EngineOutOfMemory() ? 0xC000 : 1;
}

}  // namespace qv::tools
