// The chamfer of two double lines (or a double line and a line): taken
// through the middle of each double line; both distances 0 meet the walls
// sharply with cut lines, otherwise a double-line piece as wide as both
// together joins them, with cut lines at both of its ends.  Parallel double
// lines, or the two parallel end segments of one four-vertex double line,
// are closed the same way by a piece across their squared-off ends; the
// other end segments of one double line are closed by the chamfer itself.
#include <cmath>

#include "chamfer.h"
#include "dline_walls.h"
#include "fillet.h"
#include "frame.h"
#include "utilities.h"

namespace qv::tools {

namespace {

Pt P(const VertexRecord* v) { return {VertexGetX(v), VertexGetY(v)}; }
Pt Mid(const Pt& a, const Pt& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
double Dist2(const Pt& a, const Pt& b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// The parameter of p along a -> b.
double Along(const Pt& a, const Pt& b, const Pt& p) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  return l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
}

}  // namespace

int32_t CChamferDragger::DoubleLineTwoEnds(const ParallelEnds* parallel) {
  GraphicRecord* g1 = first_.graphic;
  GraphicRecord* g2 = second_.graphic;
  // One double line's parallel end segments: its one copy gets both end
  // cut lines; its other end segments are closed by the chamfer.
  const bool one = g1 == g2;
  GraphicRecord* graphics[2] = {g1, g2};
  const int32_t* segs[2] = {parallel ? parallel->s1 : first_seg_, parallel ? parallel->s2 : second_seg_};
  const CornerPick* picks[2] = {&first_, &second_};
  Pt kept[2], moving[2], mid_kept[2], mid_moving[2];
  SideLine left[2], right[2];
  for (int i = 0; i < 2; ++i) {
    kept[i] = P(GraphicVertexAt(graphics[i], segs[i][0]));
    moving[i] = parallel ? (i == 0 ? parallel->m1 : parallel->m2) : P(GraphicVertexAt(graphics[i], segs[i][1]));
    const double w = picks[i]->double_line ? picks[i]->half_width : 0;
    if (!SegmentSides(w, picks[i]->alignment, kept[i], moving[i], segs[i][0] > segs[i][1], &left[i], &right[i]))
      return NotPossible();
    mid_kept[i] = Mid(left[i].kept, right[i].kept);
    mid_moving[i] = Mid(left[i].moving, right[i].moving);
  }
  if (one && !parallel) return CloseDoubleLine(kept, moving, mid_kept, mid_moving);
  // Parallel segments are closed by a piece across their levelled ends.
  Pt pa = mid_moving[0], pb = mid_moving[1], x;
  if (!parallel && (!CrossLines(mid_kept[0], mid_moving[0], mid_kept[1], mid_moving[1], &x) ||
                    !ChamferPoints(size_, mid_kept[0], mid_moving[0], mid_kept[1], mid_moving[1], &pa, &pb)))
    return NotPossible();
  const bool sharp = !parallel && ChamferIsSharp(x, pa, pb);
  // The walls that run on into each other: the first's left into the piece's
  // left (or the second's right when they meet sharply), likewise the right.
  Pt cut[2][2];
  GraphicRecord* piece = nullptr;
  SideLine pl{}, pr{};
  const double w1 = first_.double_line ? first_.half_width : 0, w2 = second_.double_line ? second_.half_width : 0;
  GraphicRecord* like = first_.double_line ? g1 : g2;
  if (sharp) {
    if (!CrossLines(left[0].kept, left[0].moving, right[1].kept, right[1].moving, &cut[0][0]) ||
        !CrossLines(right[0].kept, right[0].moving, left[1].kept, left[1].moving, &cut[0][1]))
      return NotPossible();
    cut[1][0] = cut[0][1], cut[1][1] = cut[0][0];
  } else {
    if (!SegmentSides((w1 + w2) / 2, 0, pa, pb, false, &pl, &pr)) return NotPossible();
    if (!CrossLines(left[0].kept, left[0].moving, pl.kept, pl.moving, &cut[0][0]) ||
        !CrossLines(right[0].kept, right[0].moving, pr.kept, pr.moving, &cut[0][1]) ||
        !CrossLines(pl.kept, pl.moving, right[1].kept, right[1].moving, &cut[1][0]) ||
        !CrossLines(pr.kept, pr.moving, left[1].kept, left[1].moving, &cut[1][1]))
      return NotPossible();
    // Each wall of the piece must reach its end cut before the other.
    if (!(Along(pl.kept, pl.moving, cut[0][0]) < 1) || !(Along(pr.kept, pr.moving, cut[0][1]) < 1) ||
        !(Along(pl.moving, pl.kept, cut[1][0]) < 1) || !(Along(pr.moving, pr.kept, cut[1][1]) < 1))
      return NotPossible();
    // The piece's ends where its centre line crosses the cut lines.
    Pt start, end;
    if (!CrossLines(pa, pb, cut[0][0], cut[0][1], &start) || !CrossLines(pa, pb, cut[1][0], cut[1][1], &end))
      return NotPossible();
    pa = start, pb = end;
  }
  StartUndo();
  UndoRecordScope scope(drawing_);
  GraphicRecord* copies[2] = {ReplaceByCopy(g1), nullptr};
  copies[1] = one ? copies[0] : ReplaceByCopy(g2);
  if (!copies[0] || !copies[1]) return 0;
  const int copied = one ? 1 : 2;
  auto fail = [&]() {
    MODLXResult(1);
    GraphicRecord* root = DrawingGetRootGraphic(drawing_);
    if (piece) {
      if (GraphicGetParent(piece) == root) GraphicDelete(root, piece);
      GraphicDispose(&piece);
    }
    for (int i = 0; i < copied; ++i) {
      if (GraphicGetParent(copies[i]) == root) GraphicDelete(root, copies[i]);
      GraphicDispose(&copies[i]);
      GraphicSetNormal(graphics[i], 1);
    }
    return NotPossible();
  };
  for (int i = 0; i < 2; ++i) {
    GraphicRecord* c = copies[i];
    VertexRecord* end = GraphicVertexAt(c, segs[i][1]);
    if (picks[i]->double_line) {
      CutPair pair(cut[i][0], cut[i][1]);
      const bool at_last = segs[i][1] == VertexCount(c) - 1;
      if (!pair.ok() || (!at_last && segs[i][1] != 0) || !SetEndCutLine(c, at_last, pair.v[0], pair.v[1], cleanup_))
        return fail();
      GraphicRegen(c);
      if (!HasCutAt(c, GraphicVertexAt(c, segs[i][1]))) return fail();
      // The other end's cut line, set first, must have come through again.
      if (one && i == 1 && !HasCutAt(c, GraphicVertexAt(c, segs[0][1]))) return fail();
    } else {
      // A line ends at the farther of the two wall crossings.
      const Pt& to = Dist2(cut[i][0], kept[i]) >= Dist2(cut[i][1], kept[i]) ? cut[i][0] : cut[i][1];
      VertexSet(end, to.x, to.y, VertexGetZ(end));
      GraphicSetDirty(c, 1);
    }
  }
  if (!sharp) {
    piece = NewDoubleLinePieceIn(drawing_, like, (w1 + w2) / 2, 0);
    if (!piece) return fail();
    const double z = VertexGetZ(GraphicVertexAt(g1, segs[0][1]));
    VertexRecord* v = VertexNewEx(pa.x, pa.y, z);
    bool ok = v && GraphicVertexAdd(piece, v);
    if (v) {
      VertexSet(v, pb.x, pb.y, z);
      prVertexSetSomeFlags(v, VERTEX_PEN_DOWN, VERTEX_PEN_DOWN);
      ok = ok && GraphicVertexAdd(piece, v);
    }
    VertexDispose(&v);
    if (!ok) return fail();
    GraphicInsert(DrawingGetRootGraphic(drawing_), g1, piece);
    CutPair start(cut[0][0], cut[0][1]), finish(cut[1][0], cut[1][1]);
    if (!start.ok() || !finish.ok() || !SetEndCutLine(piece, false, start.v[0], start.v[1], cleanup_) ||
        !SetEndCutLine(piece, true, finish.v[0], finish.v[1], cleanup_))
      return fail();
    GraphicRegen(piece);
  }
  MODLXResult(1);
  for (int i = 0; i < copied; ++i) RecordReplacement(graphics[i], copies[i]);
  if (piece) {
    UndoEngineAddGraphic(drawing_, piece);
    DrawGraphic(piece, 1);
  }
  for (int i = 0; i < copied; ++i) RelinkReplacedGraphic(graphics[i], copies[i]);
  return 1;
}

int32_t CChamferDragger::CloseDoubleLine(const Pt kept[2], const Pt moving[2], const Pt mid_kept[2],
                                         const Pt mid_moving[2]) {
  GraphicRecord* g = first_.graphic;
  Pt x, pa, pb;
  if (!CrossLines(mid_kept[0], mid_moving[0], mid_kept[1], mid_moving[1], &x) ||
      !ChamferPoints(size_, mid_kept[0], mid_moving[0], mid_kept[1], mid_moving[1], &pa, &pb))
    return NotPossible();
  const bool sharp = ChamferIsSharp(x, pa, pb);
  if (sharp) pa = pb = x;
  // The chamfer points lie on the walls' middle; the path runs beside it
  // by the alignment's offset, the same on every segment of the path.
  const int32_t last = VertexCount(g) - 1;
  const int f = first_seg_[1] == 0 ? 0 : 1;  // the segment at vertex 0
  const Pt& p0 = moving[f];
  const Pt& p1 = kept[f];
  const double len = std::sqrt(Dist2(p0, p1));
  const Pt n{-(p1.y - p0.y) / len, (p1.x - p0.x) / len};  // the left normal along the path
  const double o = (mid_moving[f].x - p0.x) * n.x + (mid_moving[f].y - p0.y) * n.y;
  Pt start = f == 0 ? pa : pb, finish = f == 0 ? pb : pa;
  if (std::fabs(o) > 1e-12 && !sharp) {
    // The closing segment runs finish -> start along the path.
    const double cl = std::sqrt(Dist2(start, finish));
    if (!(cl > 0)) return NotPossible();
    const Pt cn{-(start.y - finish.y) / cl, (start.x - finish.x) / cl};
    const Pt cs{finish.x - o * cn.x, finish.y - o * cn.y}, ce{start.x - o * cn.x, start.y - o * cn.y};
    const Pt& q0 = moving[1 - f];
    const Pt& q1 = kept[1 - f];
    if (!CrossLines(p1, p0, cs, ce, &start) || !CrossLines(q1, q0, cs, ce, &finish)) return NotPossible();
  } else if (std::fabs(o) > 1e-12) {
    const Pt& q0 = moving[1 - f];
    const Pt& q1 = kept[1 - f];
    if (!CrossLines(p1, p0, q1, q0, &start)) return NotPossible();
    finish = start;
  }
  StartUndo();
  UndoRecordScope scope(drawing_);
  GraphicRecord* c = ReplaceByCopy(g);
  if (!c) return 0;
  // Closed, the double line has no ends to cut.
  SetDoubleLineCut(c, GraphicVertexAt(c, 0), nullptr, nullptr, cleanup_);
  SetDoubleLineCut(c, GraphicVertexAt(c, last), nullptr, nullptr, cleanup_);
  VertexRecord* v0 = GraphicVertexAt(c, 0);
  VertexSet(v0, start.x, start.y, VertexGetZ(v0));
  VertexRecord* vn = GraphicVertexAt(c, last);
  VertexSet(vn, finish.x, finish.y, VertexGetZ(vn));
  // The chamfer becomes the closing segment.
  prVertexSetSomeFlags(v0, VERTEX_PEN_DOWN, VERTEX_PEN_DOWN);
  if (!sharp && !GraphicVertexAdd(c, v0)) {
    MODLXSetResult(1);
    return 0;
  }
  GraphicSetClosed(c, 1);
  GraphicSetDirty(c, 1);
  GraphicRegen(c);
  MODLXResult(1);
  RecordReplacement(g, c);
  RelinkReplacedGraphic(g, c);
  return 1;
}

}  // namespace qv::tools
