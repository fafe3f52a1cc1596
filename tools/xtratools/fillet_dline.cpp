// The fillet of double lines: the walls of a segment, the two walls of a
// corner rounded concentrically, the cut lines set from the tangent
// points, the pieces of a whole double line, parallel ends, and the hatch
// patch that fills the rounded corner of a filled double line.
#include "fillet.h"

#include <cmath>
#include <vector>

#include "dline_walls.h"
#include "frame.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Takes x and y only; z is dropped, so code that moves a vertex with such a point has to pass the
// old z back itself.
Pt P(const VertexRecord* v) { return {VertexGetX(v), VertexGetY(v)}; }
// Positive when b points to the left of a, with y up: Cross({1, 0}, {0, 1}) is 1.
double Cross(const Pt& a, const Pt& b) { return a.x * b.y - a.y * b.x; }
Pt Minus(const Pt& a, const Pt& b) { return {a.x - b.x, a.y - b.y}; }

// A null graphic counts as 0 vertices, so "count - 1" gives -1 for it and matches no vertex index.
int32_t VertexIndexCount(GraphicRecord* g) { return g ? GraphicVertexCount(g, 0, 0xFFFF) : 0; }

}  // namespace

// The pair owns both vertices for its scope. Either may fail to be created, so callers test ok()
// before they hand v[0] and v[1] on.
CutPair::CutPair(const Pt& a, const Pt& b) : v{VertexNewEx(a.x, a.y, 0), VertexNewEx(b.x, b.y, 0)} {}
CutPair::~CutPair() {
  VertexDispose(&v[0]);
  VertexDispose(&v[1]);
}

// The two vertices are only there to receive the cut line's points; the answer is whether one
// could be read at that vertex. The corner cases call this after a regen, to make sure that the
// cut line they set is really there before the original is replaced.
bool HasCutAt(GraphicRecord* dline, VertexRecord* end) {
  VertexRecord* a = VertexNewEx(0, 0, 0);
  VertexRecord* b = VertexNewEx(0, 0, 0);
  const bool has = a && b && end && DoubleLineGetCutLine(dline, end, a, b);
  VertexDispose(&a);
  VertexDispose(&b);
  return has;
}

// Each output pointer may be null when the caller has no use for that wall end. A false result
// comes from the wall computation refusing the segment, and then no output is written.
bool DoubleLineSides(double half_width, int32_t alignment, const Pt& p, const Pt& q, Pt* q_left, Pt* q_right,
                     Pt* p_left, Pt* p_right) {
  const double pp[2] = {p.x, p.y}, qq[2] = {q.x, q.y};
  SegmentWalls w;
  if (!DoubleLineWalls(half_width, alignment, pp, qq, WallDegeneracy::kLength, &w)) return false;
  if (q_left) *q_left = {w.left[1][0], w.left[1][1]};
  if (q_right) *q_right = {w.right[1][0], w.right[1][1]};
  if (p_left) *p_left = {w.left[0][0], w.left[0][1]};
  if (p_right) *p_right = {w.right[0][0], w.right[0][1]};
  return true;
}

// Gives the two walls as lines that start at the kept end and finish at the moving end, with left
// and right as seen when looking from kept to moving. Example with y up: kept (10, 0), moving (0,
// 0), reversed. The path runs towards +x, so its left wall lies above the axis; from the kept end
// one looks towards -x and that same wall is on the right.
bool SegmentSides(double half_width, int32_t alignment, const Pt& kept, const Pt& moving, bool reversed,
                  SideLine* left, SideLine* right) {
  // The walls lie along the path's direction (lower index to higher).
  const Pt& p = reversed ? moving : kept;
  const Pt& q = reversed ? kept : moving;
  Pt ql, qr, pl, pr;
  if (!DoubleLineSides(half_width, alignment, p, q, &ql, &qr, &pl, &pr)) return false;
  // Seen from the kept end, the path's left wall is on the right when reversed.
  SideLine path_left = reversed ? SideLine{ql, pl} : SideLine{pl, ql};
  SideLine path_right = reversed ? SideLine{qr, pr} : SideLine{pr, qr};
  *left = reversed ? path_right : path_left;
  *right = reversed ? path_left : path_right;
  return true;
}

// Solves one corner between segments A and B, each given as kept end, then moving end. Each wall
// of A is paired with the wall of B it runs into, and each pair is filleted on its own with a
// radius that keeps the two arcs concentric. On success the caller owns the arcs in out. When no
// fillet fits, the result is false and the cut points hold the plain wall crossings.
bool DoubleLineFillet(double r, const Pt& a1, const Pt& a2, double wa, int32_t aligna, bool reva, const Pt& b1,
                      const Pt& b2, double wb, int32_t alignb, bool revb, GraphicRecord* style, DoubleLineCorner* out) {
  SideLine al, ar, bl, br;
  if (!SegmentSides(wa, aligna, a1, a2, reva, &al, &ar) || !SegmentSides(wb, alignb, b1, b2, revb, &bl, &br))
    return false;
  // Around the corner A's left wall continues into B's right wall.
  const SideLine* pairs[2][2] = {{&al, &br}, {&ar, &bl}};
  // WallOffsetsFor is given the alignment as seen from the kept end, so for a reversed segment 1
  // and 2 change places, in step with the swap of the walls in SegmentSides. Without this the
  // radii would be computed from the wrong walls.
  const WallOffsets oa = WallOffsetsFor(wa, reva ? (aligna == 1 ? 2 : aligna == 2 ? 1 : aligna) : aligna);
  const WallOffsets ob = WallOffsetsFor(wb, revb ? (alignb == 1 ? 2 : alignb == 2 ? 1 : alignb) : alignb);
  // One radius serves both walls of a pair, so where the two double lines differ in width the pair
  // uses the mean of its two offsets.
  const double offset[2] = {(oa.left + ob.right) / 2, (oa.right + ob.left) / 2};
  // The path arrives along A, from a1 to a2, and leaves along B, from b2 to b1. Example: a1 (0,
  // 0), a2 (10, 0), b2 (10, 0), b1 (10, 10) gives Cross({10, 0}, {0, 10}) = 100, a left turn.
  const bool left_turn = Cross(Minus(a2, a1), Minus(b1, b2)) > 0;
  bool ok = true;
  FilletSolution s[2];
  double radius[2];
  for (int k = 0; k < 2; ++k) {
    // The inner wall is on the left of A for a left turn.
    const bool inner = (k == 0) == left_turn;
    // r belongs to the double line's path; the walls lie inside and outside of it. With r = 10 and
    // both offsets 1 the inner arc gets 9 and the outer 11. With r = 0.5 the inner value is -0.5
    // and becomes 0 below: that wall gets a sharp corner while the outer one still gets an arc of
    // 1.5. A radius r of 0 makes both corners sharp.
    radius[k] = r > 0 ? (inner ? r - offset[k] : r + offset[k]) : 0;
    if (radius[k] <= 1e-7) radius[k] = 0;
    const SideLine& p = *pairs[k][0];
    const SideLine& q = *pairs[k][1];
    // The crossing is computed even after a solve has failed, because the failure branch below
    // needs both sharp points. Walls that don't cross fall back to the moving end of A's wall.
    if (!CrossLines(p.kept, p.moving, q.kept, q.moving, &out->sharp[k])) out->sharp[k] = p.moving;
    ok = ok && SolveFillet(radius[k], p.kept, p.moving, q.kept, q.moving, &s[k]);
  }
  if (!ok) {
    out->cut_a[0] = out->sharp[0], out->cut_a[1] = out->sharp[1];
    // The indexes cross over for B. Pair 0 holds B's right wall and pair 1 its left, while each
    // cut array is ordered left, right as seen from its own segment's kept end.
    out->cut_b[0] = out->sharp[1], out->cut_b[1] = out->sharp[0];
    return false;
  }
  // Arcs are made only after both pairs are solved. If the second arc can't be created the first
  // is disposed, so a corner never goes out with one of its two wanted arcs.
  for (int k = 0; k < 2; ++k) {
    out->arcs[k] = radius[k] > 0 ? NewFilletArc(s[k].centre, radius[k], s[k].start, s[k].end, style) : nullptr;
    if (radius[k] > 0 && !out->arcs[k]) {
      GraphicDispose(&out->arcs[0]);
      return false;
    }
  }
  out->cut_a[0] = s[0].t1, out->cut_a[1] = s[1].t1;
  // The same crossing over as for the sharp points: B's left wall comes from pair 1, its right
  // wall from pair 0.
  out->cut_b[0] = s[1].t2, out->cut_b[1] = s[0].t2;
  return true;
}

// --- Pieces, parts and patches -------------------------------------------------

GraphicRecord* CFilletDragger::NewDoubleLinePiece(GraphicRecord* like, double half_width, uint16_t alignment) {
  return NewDoubleLinePieceIn(drawing_, like, half_width, alignment);
}

// Makes an empty double line with the look, matrix and regen method of "like", attached to the
// drawing but without vertices; the caller adds those and puts it in its place among the graphics.
// Returns null, with the result code set, when no graphic can be created.
GraphicRecord* NewDoubleLinePieceIn(DrawingRecord* drawing, GraphicRecord* like, double half_width,
                                    uint16_t alignment) {
  AppRecord* app = GraphicGetApp(like);
  const int32_t method = GraphicGetRegenMethod(like);
  GraphicRecord* piece = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!piece) {
    MODLXSetResult(1);
    return nullptr;
  }
  GraphicCopyFlags(piece, like);
  GraphicSetNormal(piece, 1);  // the flags of a graphic already replaced say deleted
  GraphicAttach(piece, drawing);
  GraphicSetStyles(piece, like);
  GraphicSetMatrix(piece, GraphicGetMatrix(like));
  // A piece is open even when "like" is closed, since it covers only a stretch of that path and
  // needs two ends for its cut lines.
  GraphicSetClosed(piece, 0);
  GraphicSetRegenMethod(piece, method);
  const int32_t base = RegenMethodGetBaseID(app, method);
  // The property holds the full width, while the picks carry half of it: a half width of 1.5 is
  // stored as 3.
  double width = 2 * half_width;
  uint16_t align = alignment;
  RegenMethodSetProperty(app, method, piece, base + 1, VT_R8, &width);
  RegenMethodSetProperty(app, method, piece, base + 2, VT_UI2, &align);
  // These two flags are carried over only where "like" has them; otherwise the piece keeps what
  // the regen method gave it.
  for (int k = 3; k <= 4; ++k) {
    int32_t cap = 0;
    if (RegenMethodGetPropertyEx(app, method, like, base + k, 0, VT_BOOL, &cap))
      RegenMethodSetProperty(app, method, piece, base + k, VT_BOOL, &cap);
  }
  MODLXResult(1);
  return piece;
}

void CFilletDragger::AddCornerPatch(GraphicRecord* after, const DoubleLineCorner& corner, GraphicRecord* d1,
                                    GraphicRecord* d2) {
  // A corner with one arc is closed through the sharp point of the wall that has none. With both
  // arcs no point is needed, and with neither BuildCornerPatch returns null.
  const Pt* sharp = !corner.arcs[0] ? &corner.sharp[0] : !corner.arcs[1] ? &corner.sharp[1] : nullptr;
  GraphicRecord* patch = BuildCornerPatch(corner.arcs[0], corner.arcs[1], d1, d2, sharp);
  if (!patch) return;
  InsertAfter(after, patch);
  UndoEngineAddGraphic(drawing_, patch);
  DrawGraphic(patch, 1);
}

// Builds a closed outline from the arcs and two connecting lines, then gives it the fill of the
// first double line that has a brush. Returns null when neither is filled or there is no arc at
// all. The patch is attached but not yet inserted, drawn or recorded for undo; that is left to the
// caller.
GraphicRecord* CFilletDragger::BuildCornerPatch(GraphicRecord* arc1, GraphicRecord* arc2, GraphicRecord* dline1,
                                                GraphicRecord* dline2, const Pt* corner) {
  GraphicRecord* filled = nullptr;
  for (GraphicRecord* d : {dline1, dline2})
    if (!filled && d && IsDoubleLine(d) && GraphicGetBrushStyle(d) != 0) filled = d;
  if (!filled || !drawing_ || (!arc1 && !arc2)) return nullptr;
  // The arc that exists is moved to slot 0, so the code below only has to ask whether there is a
  // second one.
  GraphicRecord* arcs[2] = {arc1 ? arc1 : arc2, arc1 ? arc2 : nullptr};
  if (!arcs[1] && !corner) return nullptr;
  auto ends = [](GraphicRecord* arc, Pt* start, Pt* end) {
    VertexRecord* v = VertexNewEx(0, 0, 0);
    if (v && ArcGetXStartVertex(arc, nullptr, v)) *start = P(v);
    if (v && ArcGetXEndVertex(arc, nullptr, v)) *end = P(v);
    VertexDispose(&v);
  };
  // The connecting lines of the boundary.
  std::vector<std::pair<Pt, Pt>> lines;
  Pt s1, e1;
  ends(arcs[0], &s1, &e1);
  if (arcs[1]) {
    Pt s2, e2;
    ends(arcs[1], &s2, &e2);
    // The lines must join the ends that lie on the same side of the corner, or they would cross.
    // Arcs that run the same way have chords with a positive dot product. Example: (1, 0) to (0,
    // 1) and (2, 0) to (0, 2) give chords (1, -1) and (2, -2), product 4, so start joins start and
    // end joins end. A negative product joins start to end.
    const Pt d1 = Minus(s1, e1), d2 = Minus(s2, e2);
    if (d1.x * d2.x + d1.y * d2.y > 1e-7) lines = {{s1, s2}, {e1, e2}};
    else lines = {{s1, e2}, {e1, s2}};
  } else {
    lines = {{s1, *corner}, {e1, *corner}};
  }
  GraphicRecord* patch = GraphicNewEx(GraphicGetApp(filled), 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!patch) {
    MODLXSetResult(1);
    return nullptr;
  }
  GraphicAttach(patch, drawing_);
  GraphicSetClosed(patch, 1);
  GraphicSetBrushStyle(patch, GraphicGetBrushStyle(filled));
  std::vector<GraphicRecord*> pieces;
  bool ok = true;
  // The lines are temporary graphics that serve only as input to the hatch wizard, and they are
  // disposed once it has finished, whether or not it worked.
  for (const auto& l : lines) {
    GraphicRecord* g = GraphicNewEx(GraphicGetApp(filled), 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(l.first.x, l.first.y, 0);
    ok = ok && g && v && GraphicVertexAdd(g, v);
    if (v) VertexSet(v, l.second.x, l.second.y, 0);
    ok = ok && v && GraphicVertexAdd(g, v);
    VertexDispose(&v);
    if (g) pieces.push_back(g);
  }
  HatchWizardRecord* wizard = ok ? HatchWizardNew(patch, drawing_, 1000) : nullptr;
  if (wizard) {
    for (GraphicRecord* a : arcs)
      if (a) HatchWizardAddGraphic(wizard, a, nullptr);
    for (GraphicRecord* g : pieces) HatchWizardAddGraphic(wizard, g, nullptr);
    HatchWizardFinish(&wizard);
  }
  for (GraphicRecord*& g : pieces) GraphicDispose(&g);
  // Fewer than three vertices enclose no area, so the wizard found no usable boundary and the
  // patch is dropped.
  if (!ok || GraphicVertexCount(patch, 0, 0xFFFF) < 3) {
    GraphicDispose(&patch);
    MODLXSetResult(1);
    return nullptr;
  }
  GraphicSetPenColor(patch, GraphicGetPenColor(filled));
  GraphicSetLayer(patch, GraphicGetLayer(filled));
  GraphicSetBrushColor(patch, GraphicGetBrushColor(filled));
  GraphicSetBrushScale(patch, GraphicGetBrushScale(filled));
  GraphicSetBrushAngle(patch, GraphicGetBrushAngle(filled));
  GraphicSetHatchCross(patch, GraphicGetHatchCross(filled));
  // The outline is invisible: the line style "$INVISIBLE", made on first use
  // and then also given to the hatch properties' template.
  TableRecord* styles = LineStyleGetHandle(drawing_);
  int16_t invisible = styles ? LineStyleGetID(styles, "$INVISIBLE") : 0;
  MODLXResult(1);
  GraphicRecord* tree = GetPropertyStyleTree(drawing_, "Hatch Properties", GRAPHIC_KIND_VERTEX, 0);
  uintptr_t it = 0;
  GraphicRecord* templ = tree ? GraphicFirst(tree, &it, 0, -1) : nullptr;
  int16_t pen_style = invisible;
  if (!invisible && styles) {
    static const double kDashes[2] = {-100, -100};
    invisible = pen_style = LineStyleNew(styles, "$INVISIBLE", 0, 0, 2, kDashes);
    if (templ && invisible) GraphicSetPenStyle(templ, invisible);
  } else if (templ) {
    // When the line style already exists, the template's current pen style is used instead, so a
    // pen set there for hatches also applies to new patches. Without a template the invisible
    // style stays, and a value of 0 leaves the patch's own pen alone.
    pen_style = GraphicGetPenStyle(templ);
  }
  MODLXResult(1);
  if (pen_style) GraphicSetPenStyle(patch, pen_style);
  GraphicSetNormal(patch, 1);
  GraphicSetDirty(patch, 1);
  GraphicSetExtentsDirty(patch, 1);
  return patch;
}

// --- Two ends of double lines (or of a double line and a line) -------------------

int32_t CFilletDragger::DoubleLineTwoEnds() {
  GraphicRecord* g1 = first_.graphic;
  GraphicRecord* g2 = second_.graphic;
  const bool one = g1 == g2;
  StartUndo();
  UndoRecordScope scope(drawing_);
  GraphicRecord *c1 = nullptr, *c2 = nullptr;
  if (!CopyPicks(&c1, &c2)) return Undone({c1, c2}, {g1, g2});
  if (one && GraphicGetClosed(c1)) RotateClosedPolyline(c1, first_seg_[1]);
  GraphicRecord* copies[2] = {c1, c2};
  const int32_t* segs[2] = {first_seg_, second_seg_};
  const CornerPick* picks[2] = {&first_, &second_};
  Pt kept[2], moving[2];
  for (int i = 0; i < 2; ++i) {
    kept[i] = P(GraphicVertexAt(copies[i], segs[i][0]));
    moving[i] = P(GraphicVertexAt(copies[i], segs[i][1]));
  }
  DoubleLineCorner corner;
  // In each segment pair index 0 is the kept vertex and index 1 the moving one; a kept index above
  // the moving one means that the segment is used against the path's direction.
  const bool filleted = DoubleLineFillet(radius_, kept[0], moving[0], first_.half_width, first_.alignment,
                                         segs[0][0] > segs[0][1], kept[1], moving[1], second_.half_width,
                                         second_.alignment, segs[1][0] > segs[1][1], g1, &corner);
  bool ok = filleted;
  const Pt* cuts[2] = {corner.cut_a, corner.cut_b};
  for (int i = 0; ok && i < 2; ++i) {
    GraphicRecord* c = copies[i];
    VertexRecord* end = GraphicVertexAt(c, segs[i][1]);
    if (picks[i]->double_line) {
      CutPair pair(cuts[i][0], cuts[i][1]);
      const bool at_last = segs[i][1] == VertexIndexCount(c) - 1;
      // A cut line can be set only at an end of the path, so a moving vertex anywhere else makes
      // the case fail.
      ok = pair.ok() && (at_last || segs[i][1] == 0) && SetEndCutLine(c, at_last, pair.v[0], pair.v[1], cleanup_);
      if (ok) {
        GraphicRegen(c);
        ok = HasCutAt(c, GraphicVertexAt(c, segs[i][1]));
      }
    } else {
      const Pt& q1 = cuts[i][0];
      const Pt& q2 = cuts[i][1];
      const Pt& k = kept[i];
      // A plain line stops at one point, and the farther of the two cut points is taken so that it
      // reaches the far arc. With k = 0, q1 = 5, q2 = 9 along the line the product is 4 * 9 = 36
      // and q2 wins; with q1 = 9, q2 = 5 it is -4 * 5 = -20 and q1 stays.
      const bool second = (q2.x - q1.x) * (q2.x - k.x) + (q2.y - q1.y) * (q2.y - k.y) > 1e-7;
      const Pt& to = second ? q2 : q1;
      VertexSet(end, to.x, to.y, VertexGetZ(end));
    }
  }
  MODLXResult(1);
  if (!ok) {
    // The arcs are not in the drawing yet, so they are disposed here; Undone is given only the
    // copies and the originals.
    GraphicDispose(&corner.arcs[0]);
    GraphicDispose(&corner.arcs[1]);
    return Undone({c1, c2}, {g1, g2});
  }
  for (GraphicRecord* arc : corner.arcs)
    if (arc) InsertAfter(c1, arc);
  RecordReplacement(g1, c1);
  if (!one) RecordReplacement(g2, c2);
  for (GraphicRecord* arc : corner.arcs)
    if (arc) {
      UndoEngineAddGraphic(drawing_, arc);
      DrawGraphic(arc, 1);
    }
  AddCornerPatch(c1, corner, c1, c2);
  RelinkReplacedGraphic(g1, c1);
  if (!one) RelinkReplacedGraphic(g2, c2);
  return 1;
}

// --- The corner at a vertex of a double line -------------------------------------

int32_t CFilletDragger::DoubleLineAdjacent() {
  GraphicRecord* g = first_.graphic;
  StartUndo();
  UndoRecordScope scope(drawing_);
  GraphicRecord* copy = ReplaceByCopy(g);
  if (!copy) return Undone({}, {g});
  const int32_t i = first_seg_[0];
  GraphicRecord* part = copy;
  int32_t a[2], b[2];  // kept, moving of each part
  if (GraphicGetClosed(g)) {
    if (!RotateClosedPolyline(copy, i + 1)) return Undone({copy}, {g});
    const int32_t n = VertexIndexCount(copy);
    // After the turn the segment arriving at the corner is the last one and the leaving one is the
    // first, so copy serves as both sides and part stays equal to it.
    a[0] = n - 2, a[1] = n - 1, b[0] = 1, b[1] = 0;
  } else {
    part = NewDoubleLinePiece(g, second_.half_width, second_.alignment);
    if (!part) return Undone({copy}, {g});
    InsertAfter(copy, part);
    int32_t kept = i, moved = i + 1;
    if (!SplitPolylineAt(copy, &kept, &moved, part)) return Undone({copy, part}, {g});
    // Example with i = 1 on a path of vertices 0 to 4: the corner is vertex 2, copy ends there
    // with segment 1-2, and part begins there, its vertex 0 being the corner and vertex 1 the kept
    // end.
    a[0] = i, a[1] = i + 1, b[0] = 1, b[1] = 0;
  }
  DoubleLineCorner corner;
  // A is used along the path and B against it, hence false for the first and true for the second.
  bool ok = DoubleLineFillet(radius_, P(GraphicVertexAt(copy, a[0])), P(GraphicVertexAt(copy, a[1])),
                             first_.half_width, first_.alignment, false, P(GraphicVertexAt(part, b[0])),
                             P(GraphicVertexAt(part, b[1])), second_.half_width, second_.alignment, true, g, &corner);
  if (ok) {
    CutPair ca(corner.cut_a[0], corner.cut_a[1]), cb(corner.cut_b[0], corner.cut_b[1]);
    ok = ca.ok() && cb.ok() && SetEndCutLine(copy, true, ca.v[0], ca.v[1], cleanup_) &&
         SetEndCutLine(part, false, cb.v[0], cb.v[1], cleanup_);
    if (ok) {
      GraphicRegen(copy);
      if (part != copy) GraphicRegen(part);
      ok = HasCutAt(copy, GraphicVertexAt(copy, VertexIndexCount(copy) - 1)) &&
           HasCutAt(part, GraphicVertexAt(part, 0));
    }
  }
  MODLXResult(1);
  if (!ok) {
    GraphicDispose(&corner.arcs[0]);
    GraphicDispose(&corner.arcs[1]);
    return Undone({copy, part}, {g});
  }
  GraphicRecord* last = part;
  // "last" moves on with each inserted graphic, so the order is part, arcs, patch; an insertion
  // that fails leaves it where it was.
  for (GraphicRecord* arc : corner.arcs)
    if (arc) last = InsertAfter(last, arc) ? arc : last;
  RecordReplacement(g, copy);
  if (part != copy) {
    UndoEngineAddGraphic(drawing_, part);
    DrawGraphic(part, 1);
  }
  for (GraphicRecord* arc : corner.arcs)
    if (arc) {
      UndoEngineAddGraphic(drawing_, arc);
      DrawGraphic(arc, 1);
    }
  AddCornerPatch(last, corner, copy, part);
  return 1;
}

// --- Every corner of a double line -------------------------------------------------

int32_t CFilletDragger::DoubleLineWhole(GraphicRecord* g) {
  std::vector<Pt> v;
  uintptr_t it = 0;
  for (VertexRecord* p = GraphicVertexFirst(g, &it, 0, 0xFFFF); p; p = GraphicVertexNext(g, &it, 0, 0xFFFF))
    v.push_back(P(p));
  const bool closed = GraphicGetClosed(g) != 0;
  // A closed path may repeat its first point at the end. That point is removed, as it would give a
  // piece of zero length between the two.
  if (closed && v.size() > 3 && std::hypot(v.front().x - v.back().x, v.front().y - v.back().y) < 1e-9) v.pop_back();
  const size_t m = v.size();
  const size_t pieces = closed ? m : m - 1;
  std::vector<GraphicRecord*> made;
  std::vector<DoubleLineCorner> corners;
  auto fail = [&]() {
    for (DoubleLineCorner& c : corners) {
      GraphicDispose(&c.arcs[0]);
      GraphicDispose(&c.arcs[1]);
    }
    for (GraphicRecord*& p : made) GraphicDispose(&p);
    DrawGraphic(g, 1);
    return CaseMessage(kMsgNotPossible) + 1;
  };
  VertexRecord* work = VertexNewEx(0, 0, 0);
  if (!work) return MODLXSetResult(1), 0;
  for (size_t k = 0; k < pieces; ++k) {
    GraphicRecord* piece = NewDoubleLinePiece(g, first_.half_width, first_.alignment);
    if (!piece) break;
    made.push_back(piece);
    VertexSet(work, v[k].x, v[k].y, 0);
    GraphicVertexAdd(piece, work);
    VertexSet(work, v[(k + 1) % m].x, v[(k + 1) % m].y, 0);
    GraphicVertexAdd(piece, work);
  }
  VertexDispose(&work);
  if (made.size() != pieces || EngineOutOfMemory()) return fail();
  // A closed path of 4 points gives 4 pieces and 4 corners, the last corner joining piece 3 to
  // piece 0. An open one of 4 points gives 3 pieces and 2 corners.
  const size_t count = closed ? pieces : pieces - 1;
  corners.resize(count);
  for (size_t c = 0; c < count; ++c) {
    GraphicRecord* pa = made[c];
    GraphicRecord* pb = made[(c + 1) % pieces];
    // The corner is vertex 1 of pa and vertex 0 of pb, so pb is used against its direction. A
    // middle piece gets its start cut as pb in one round and its end cut as pa in the next.
    if (!DoubleLineFillet(radius_, P(GraphicVertexAt(pa, 0)), P(GraphicVertexAt(pa, 1)), first_.half_width,
                          first_.alignment, false, P(GraphicVertexAt(pb, 1)), P(GraphicVertexAt(pb, 0)),
                          first_.half_width, first_.alignment, true, g, &corners[c]))
      return fail();
    CutPair ca(corners[c].cut_a[0], corners[c].cut_a[1]), cb(corners[c].cut_b[0], corners[c].cut_b[1]);
    if (!ca.ok() || !cb.ok() || !SetEndCutLine(pa, true, ca.v[0], ca.v[1], cleanup_) ||
        !SetEndCutLine(pb, false, cb.v[0], cb.v[1], cleanup_))
      return fail();
  }
  if (!closed) {
    // The first and last pieces keep the cut lines of the double line's ends.
    VertexRecord* q1 = VertexNewEx(0, 0, 0);
    VertexRecord* q2 = VertexNewEx(0, 0, 0);
    if (q1 && q2 && DoubleLineGetCutLine(g, GraphicVertexAt(g, 0), q1, q2))
      SetEndCutLine(made.front(), false, q1, q2, cleanup_);
    if (q1 && q2 && DoubleLineGetCutLine(g, GraphicVertexAt(g, static_cast<int32_t>(m) - 1), q1, q2))
      SetEndCutLine(made.back(), true, q1, q2, cleanup_);
    VertexDispose(&q1);
    VertexDispose(&q2);
  }
  // Regenerated only now, when both cut lines of each piece are in place.
  for (GraphicRecord* p : made) GraphicRegen(p);
  MODLXResult(1);
  StartUndo();
  UndoRecordScope scope(drawing_);
  DrawGraphic(g, 3);
  // The original stays in the drawing, marked as not normal and recorded, so that undo can bring
  // it back.
  GraphicSetNormal(g, 0);
  UndoEngineAddGraphic(drawing_, g);
  GraphicRecord* after = g;
  // Each piece is followed by its corner's arcs and patch, which keeps the drawing order along the
  // path. The last piece of an open path has no corner after it.
  for (size_t k = 0; k < pieces; ++k) {
    after = InsertAfter(after, made[k]) ? made[k] : after;
    UndoEngineAddGraphic(drawing_, made[k]);
    DrawGraphic(made[k], 1);
    if (k < count) {
      for (GraphicRecord* arc : corners[k].arcs)
        if (arc) {
          after = InsertAfter(after, arc) ? arc : after;
          UndoEngineAddGraphic(drawing_, arc);
          DrawGraphic(arc, 1);
        }
      GraphicRecord* patch = BuildCornerPatch(corners[k].arcs[0], corners[k].arcs[1], made[k],
                                              made[(k + 1) % pieces],
                                              !corners[k].arcs[0]   ? &corners[k].sharp[0]
                                              : !corners[k].arcs[1] ? &corners[k].sharp[1]
                                                                    : nullptr);
      if (patch) {
        after = InsertAfter(after, patch) ? patch : after;
        UndoEngineAddGraphic(drawing_, patch);
        DrawGraphic(patch, 1);
      }
    }
  }
  // Links that pointed at the original are handed to the first piece, since one graphic has now
  // become several.
  if (prGraphicGetFlags(g) & GRAPHIC_LINK_SUBJECT) LinkReplaceSubjectsForAssociates(drawing_, made.front());
  MODLXResult(1);
  return 1;
}

// --- Parallel double-line ends -----------------------------------------------------

int32_t CFilletDragger::DoubleLineParallel(const int32_t s1[2], const int32_t s2[2], const Pt& m1, const Pt& m2) {
  GraphicRecord* g1 = first_.graphic;
  GraphicRecord* g2 = second_.graphic;
  const bool one = g1 == g2;
  StartUndo();
  UndoRecordScope scope(drawing_);
  GraphicRecord *c1 = nullptr, *c2 = nullptr;
  if (!CopyPicks(&c1, &c2)) return Undone({c1, c2}, {g1, g2});
  VertexRecord* e1 = GraphicVertexAt(c1, s1[1]);
  VertexRecord* e2 = GraphicVertexAt(c2, s2[1]);
  const Pt k1 = P(GraphicVertexAt(c1, s1[0])), k2 = P(GraphicVertexAt(c2, s2[0]));
  MoveParallelEnd(c1, s1[1], m1);
  MoveParallelEnd(c2, s2[1], m2);
  // The end has just moved, so a cut line from its old place no longer fits; no new points are
  // given.
  if (first_.double_line) SetDoubleLineCut(c1, e1, nullptr, nullptr, cleanup_);
  if (second_.double_line) SetDoubleLineCut(c2, e2, nullptr, nullptr, cleanup_);
  SideLine al{}, ar{}, bl{}, br{};
  const bool sides = SegmentSides(first_.half_width, first_.alignment, k1, m1, s1[0] > s1[1], &al, &ar) &&
                     SegmentSides(second_.half_width, second_.alignment, k2, m2, s2[0] > s2[1], &bl, &br);
  GraphicRecord* arcs[2] = {nullptr, nullptr};
  // Half circles join the walls when both segments run on towards the
  // levelled ends (the same way): then each one's left wall lies on the
  // other's right, the outer pair and the inner pair concentric.
  const Pt run_a = Minus(m1, k1), run_b = Minus(m2, k2);
  if (sides && run_a.x * run_b.x + run_a.y * run_b.y > 0) {
    const SideLine* pairs[2][2] = {{&al, &br}, {&ar, &bl}};
    double sum = 0;
    for (int k = 0; k < 2; ++k) {
      const Pt p = pairs[k][0]->moving, q = pairs[k][1]->moving, kk = pairs[k][0]->kept;
      const double r = std::hypot(p.x - q.x, p.y - q.y) / 2;
      double start = std::atan2(p.y - q.y, p.x - q.x), end = start + kPi;
      // The arc runs counterclockwise from start to end and must bulge away from the segments.
      // With kk (0, 0), p (10, 0), q (10, 4) the value is -40 and the arc goes from -90 to 90
      // degrees, through +x. With q (10, -4) it is 40, and the swap keeps the bulge on the +x
      // side.
      if ((q.y - p.y) * (kk.x - p.x) - (q.x - p.x) * (kk.y - p.y) > 0) std::swap(start, end);
      arcs[k] = r > 1e-7 ? NewFilletArc({(p.x + q.x) / 2, (p.y + q.y) / 2}, r, start, end, g1) : nullptr;
      sum += r;
    }
    // The tool takes over the radius found here, the mean of the two. For paths 10 apart with
    // walls 1 to each side the radii are 6 and 4, so it becomes 5.
    radius_ = sum / 2;
  } else {
    MessageBeep(MB_ICONEXCLAMATION);
  }
  GraphicRegen(c1);
  if (!one) GraphicRegen(c2);
  RecordReplacement(g1, c1);
  if (!one) RecordReplacement(g2, c2);
  for (GraphicRecord* arc : arcs)
    if (arc) {
      InsertAfter(c1, arc);
      UndoEngineAddGraphic(drawing_, arc);
      DrawGraphic(arc, 1);
    }
  DoubleLineCorner corner;
  corner.arcs[0] = arcs[0], corner.arcs[1] = arcs[1];
  // Only the arcs of this corner are filled in, not its sharp points, so a patch is asked for only
  // when both arcs exist.
  if (arcs[0] && arcs[1]) AddCornerPatch(c1, corner, c1, c2);
  RelinkReplacedGraphic(g1, c1);
  if (!one) RelinkReplacedGraphic(g2, c2);
  return MODLXResult(0) ? 0 : 1;
}

}  // namespace qv::tools
