// The Object Trim tool on vertex graphics: positions along the outline,
// the cut rules of open and closed outlines, the pieces that remain of a
// plain line or polyline, and the gap cut into a double line.
#include <cmath>
#include <vector>

#include "frame.h"
#include "modify_pick.h"
#include "object_trim.h"
#include "utilities.h"

namespace qv::tools {

namespace {

// The undo record title shared by both outcomes, the gap in a double line and the split of a plain
// outline.
constexpr int32_t kTitleTrimLine = 304;

}  // namespace

// Finds the outline to cut, has CutOutline locate the cuts on either side of the pick, then hands
// over to GapDoubleLine or SplitPolyline. A graphic with a regen method is accepted only if that
// method is the double line's, and its first generated child then serves as the outline. A 0 from
// the checks here or from CutOutline comes before any undo record is started.
int32_t CObjectTrimDragger::TrimOutline(GraphicRecord* object, VertexRecord* near, GraphicRecord* segment) {
  const bool dline = GraphicGetRegenMethod(object) != 0;
  if (dline && !HasRegenMethodNamed(drawing_, object, "QVW25DblLine")) return 0;
  GraphicRecord* outline = object;
  if (dline) {
    uintptr_t it = 0;
    outline = GraphicFirst(object, &it, 0, GRAPHIC_GENERATED);
    if (!outline) return 0;
  }
  // Only a hatch its brush kind generated may hang below the outline.
  uintptr_t it = 0;
  int32_t index = 0;
  for (GraphicRecord* c = GraphicFirst(outline, &it, 0, GRAPHIC_NORMAL); c;
       c = GraphicNext(outline, &it, 0, GRAPHIC_NORMAL), ++index) {
    // The hatch is accepted only as the very first child, so a second child of whatever sort makes
    // the outline unsuitable.
    const bool hatch = index == 0 && (prGraphicGetFlags(c) & GRAPHIC_GENERATED) && GraphicGetBrushStyle(outline) > 0 &&
                       HasRegenMethodNamed(drawing_, outline, "QVW25Brush");
    if (!hatch) return 0;
  }
  if (!CutOutline(outline, near, segment)) return 0;
  return dline ? GapDoubleLine(object, near) : SplitPolyline(outline);
}

// Measures the outline by running length and keeps the nearest intersection on each side of the
// pick in the before_ and after_ members, which the two cutting methods read. Returns 1 when
// enough cuts were found and the two cut points differ.
int32_t CObjectTrimDragger::CutOutline(GraphicRecord* outline, VertexRecord* near, GraphicRecord* segment) {
  const std::vector<VertexRecord*> v = VerticesOf(outline);
  VertexRecord* hit_a = GraphicVertexAt(segment, 0);
  VertexRecord* hit_b = GraphicVertexAt(segment, 1);
  if (v.size() < 2 || !hit_a || !hit_b) return 0;
  const size_t segments = v.size() - 1;
  std::vector<double> position(v.size(), 0);
  // Entry k is the length from the start to vertex k: sides of 10, 5 and 10 give 0, 10, 15, 25,
  // and the last entry is the total.
  for (size_t k = 0; k < segments; ++k) position[k + 1] = position[k] + Distance3(v[k], v[k + 1]);
  total_ = position.back();
  bool found = false;
  for (size_t k = 0; k < segments && !found; ++k) {
    // The picked segment is recognised by comparing its end points in outline order; with several
    // equal segments the first one counts.
    if (!VertexEqual(v[k], hit_a) || !VertexEqual(v[k + 1], hit_b)) continue;
    found = true;
    const double dx = VertexGetX(v[k + 1]) - VertexGetX(v[k]), dy = VertexGetY(v[k + 1]) - VertexGetY(v[k]);
    const double length = std::hypot(dx, dy);
    // Projects the pick onto the segment, so a pick beside the line still gets a position along
    // it. A segment of no length would divide by zero and takes 0 instead.
    const double along = length > 0 ? ((VertexGetX(near) - VertexGetX(v[k])) * dx +
                                       (VertexGetY(near) - VertexGetY(v[k])) * dy) / length
                                    : 0.0;
    pick_ = position[k] + along;
  }
  if (!found) return 0;
  closed_ = GraphicGetClosed(outline);
  ForgetCutPoints();
  // The two cases measure differently. On a closed outline before_ and after_ are signed distances
  // from the pick, starting a full lap away; on an open one they are positions from the start,
  // beginning at the outline's ends. SplitPolyline relies on those end values to tell that a side
  // has no cut.
  if (closed_) {
    before_ = -total_;
    after_ = total_;
    before_point_ = VertexNewEx(0, 0, 0);
    after_point_ = VertexNewEx(0, 0, 0);
  } else {
    before_ = 0;
    after_ = total_;
    before_point_ = VertexNewFromEx(v.back());
    after_point_ = VertexNewFromEx(v.front());
  }
  // One two-vertex graphic is reused for every segment: its vertices are reset on each pass, so
  // intersections come per segment and the segment number is known for each cut.
  GraphicRecord* piece = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!piece || !before_point_ || !after_point_) {
    if (piece) GraphicDispose(&piece);
    return 0;
  }
  GraphicSetLayer(piece, GraphicGetLayer(outline));
  GraphicSetMatrix(piece, plane_matrix_);
  GraphicVertexAdd(piece, v[0]);
  GraphicVertexAdd(piece, v[1]);
  VertexRecord* piece_a = GraphicVertexAt(piece, 0);
  VertexRecord* piece_b = GraphicVertexAt(piece, 1);
  int32_t count = 0;
  for (size_t k = 0; k < segments && piece_a && piece_b; ++k) {
    VertexSetFrom(piece_a, v[k], 0, 0, 0);
    VertexSetFrom(piece_b, v[k + 1], 0, 0, 0);
    segment_start_ = position[k];
    const int32_t seg = static_cast<int32_t>(k);
    count += ForEachIntersection(piece, near, [&](VertexRecord* p) {
      const double c = segment_start_ + Distance3(v[k], p);
      if (closed_) {
        // Distances wrap round the closing vertex. With a total of 40 and the pick at 5, a cut at
        // 30 gives back -25, which becomes 15, and ahead 25; a cut at 12 gives back 33 and ahead
        // 7. So 30 becomes the before-cut and 12 the after-cut.
        double back = pick_ - c, ahead = c - pick_;
        if (back < 0) back += total_;
        if (ahead < 0) ahead += total_;
        if (-back > before_) {
          before_ = -back;
          VertexSetFrom(before_point_, p, 0, 0, 0);
          before_position_ = c;
          before_segment_ = seg;
        }
        if (ahead < after_) {
          after_ = ahead;
          VertexSetFrom(after_point_, p, 0, 0, 0);
          after_position_ = c;
          after_segment_ = seg;
        }
      } else if (pick_ >= c) {
        // Of the cuts up to the pick the furthest along wins, and of those beyond it the nearest.
        // With the pick at 15, cuts at 4, 11 and 23 leave 11 and 23.
        if (c > before_) {
          before_ = c;
          VertexSetFrom(before_point_, p, 0, 0, 0);
          before_position_ = c;
          before_segment_ = seg;
        }
      } else if (c <= after_) {
        after_ = c;
        VertexSetFrom(after_point_, p, 0, 0, 0);
        after_position_ = c;
        after_segment_ = seg;
      }
    });
  }
  GraphicDispose(&piece);
  // One cut is enough to shorten an open outline, but a closed one needs two, hence the comparison
  // with closed_.
  return count > closed_ && !VertexEqual(before_point_, after_point_) ? 1 : 0;
}

// Works on a copy: the gap goes into the copy, which then stands in for the original, while the
// original stays in the drawing as a non-normal graphic for undo.
int32_t CObjectTrimDragger::GapDoubleLine(GraphicRecord* dline, VertexRecord* near) {
  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  GraphicRecord* gap = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* copy = gap ? GraphicCopyEx(dline, nullptr, 0, 7) : nullptr;
  if (!copy) {
    if (gap) GraphicDispose(&gap);
    return 0;
  }
  // The gap is described by three vertices in order: one cut, the pick between them, the other
  // cut.
  for (VertexRecord* p : {before_point_, near, after_point_}) GraphicVertexAdd(gap, p);
  GraphicAttach(copy, drawing_);
  if (!DoubleLineSetGap(copy, gap)) {
    // A gap that has already been given a parent is left to that parent; only a loose one is
    // disposed here. The undo record has not been started yet, so this failure leaves the drawing
    // as it was.
    if (!GraphicGetParent(gap)) GraphicDispose(&gap);
    GraphicDispose(&copy);
    return 0;
  }
  StartRecord(kTitleTrimLine);
  UndoRecordScope record(drawing_);
  DrawGraphic(dline, 3);
  GraphicSetNormal(dline, 0);
  GraphicSetBrushStyle(copy, 0);
  GraphicInsert(root, dline, copy);
  UndoEngineAddGraphic(drawing_, dline);
  UndoEngineAddGraphic(drawing_, copy);
  DrawGraphic(copy, 1);
  return 1;
}

// Replaces the outline by copies of it that carry the remaining vertices: up to two pieces for an
// open outline, one for a closed one. It needs the positions, segments and points left by a
// successful CutOutline.
int32_t CObjectTrimDragger::SplitPolyline(GraphicRecord* outline) {
  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  const std::vector<VertexRecord*> v = VerticesOf(outline);
  const int32_t last = static_cast<int32_t>(v.size()) - 1;
  StartRecord(kTitleTrimLine);
  UndoRecordScope record(drawing_);
  DrawGraphic(outline, 3);
  // The copy is taken first and then filled with its own vertices, so each piece starts from the
  // outline's properties. A copy that fails is skipped.
  auto add_piece = [&](auto fill) {
    GraphicRecord* piece = GraphicCopyEx(outline, nullptr, 0, 0);
    if (!piece) return;
    fill(piece);
    GraphicAdd(root, piece);
    UndoEngineAddGraphic(drawing_, piece);
  };
  if (!closed_) {
    // With vertices at 0, 10, 20 and 30 and cuts at 4 and 23, the first piece is v[0] and the cut
    // at 4, the second the cut at 23 and v[3]. A before_ of 0 or an after_ equal to the total
    // means nothing remains on that side.
    if (before_ != 0)
      add_piece([&](GraphicRecord* piece) {
        for (int32_t i = 0; i <= before_segment_ && i <= last; ++i) GraphicVertexAdd(piece, v[i]);
        GraphicVertexAdd(piece, before_point_);
      });
    if (after_ != 0 && after_ != total_)
      add_piece([&](GraphicRecord* piece) {
        GraphicVertexAdd(piece, after_point_);
        for (int32_t i = after_segment_ + 1; i <= last; ++i) GraphicVertexAdd(piece, v[i]);
      });
  } else {
    add_piece([&](GraphicRecord* piece) {
      GraphicSetClosed(piece, 0);
      GraphicVertexAdd(piece, after_point_);
      // When both cuts lie on one segment and the after-cut comes first along it, what remains is
      // the straight part between them and no outline vertex belongs to it.
      if (before_segment_ != after_segment_ || after_position_ > before_position_) {
        // Onwards from the after-cut's segment to the before-cut's, across
        // the closing vertex (the last repeats the first).
        const int32_t stop = before_segment_ == 0 ? last : before_segment_;
        int32_t i = after_segment_ + 1;
        for (int32_t guard = 0; guard <= last; ++guard) {
          GraphicVertexAdd(piece, v[i]);
          if (i == stop) break;
          // Wrapping goes to 1, not 0, because v[last] has just been added and equals v[0]. On a
          // square (last is 4) with the after-cut on segment 3 and the before-cut on segment 1,
          // the vertices added are v[4] and v[1]. The guard bounds the walk to one lap.
          i = i >= last ? 1 : i + 1;
        }
      }
      GraphicVertexAdd(piece, before_point_);
    });
  }
  LinkReplaceSubjectsForAssociates(drawing_, outline);
  // The outline goes last, since the pieces are copied from it and the link call above is still
  // given it.
  Retire(outline);
  return 1;
}

}  // namespace qv::tools
