// CFilletDragger: the radius field and $FILLETRAD, and the fillet of lines
// and polylines: two ends, a vertex, across a skipped segment, every
// corner, parallel segments.  Double lines are fillet_dline.cpp, arcs
// fillet_arc.cpp.
#include "fillet.h"

#include <cmath>
#include <vector>

#include "dline_walls.h"
#include "geometry.h"
#include "frame.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {

// Rounds the corner between two picked straight segments by trimming or extending them to the
// tangent points of an arc and adding that arc. Each Corner method first turns away radii it can't
// use, and most pass double lines on to a DoubleLine method. The rest work on copies or a newly
// built polyline and swap the result for the old graphic inside one undo record. The old graphic
// stays in the drawing, no longer normal, so Undone can bring it back. The radius is shared state:
// reset and ApplyFieldText keep it in step with the drawing variable, and CornerParallel
// overwrites it with the one it measured.
constexpr int32_t kRadiusField = 1003;
constexpr int32_t kHelpFirst = 29464;
// The largest finite double. It passes std::isfinite, so ApplyFieldText needs its own comparison
// to reject it.
constexpr double kIndeterminateLength = 1.7976931348623157e308;
constexpr double kPi = 3.14159265358979323846;

Pt P(const VertexRecord* v) { return {VertexGetX(v), VertexGetY(v)}; }

// Moves a vertex in plan only; its z stays, so trimming never changes a line's height.
void MoveXY(VertexRecord* v, const Pt& p) { VertexSet(v, p.x, p.y, VertexGetZ(v)); }

// Null without a drawing; callers then skip the variable and work with radius_ alone.
TableRecord* VariablesOf(DrawingRecord* drawing) {
  return drawing ? DrawingGetTable(drawing, kDrawingVariables) : nullptr;
}

}  // namespace

// The arc runs counter-clockwise from start to end, in radians. It is returned outside the drawing
// tree, so the caller must either insert it or dispose of it.
GraphicRecord* NewFilletArc(const Pt& centre, double r, double start, double end, GraphicRecord* style) {
  GraphicRecord* arc = GraphicNewEx(style ? GraphicGetApp(style) : nullptr, 0, GRAPHIC_KIND_ARC, nullptr, 1);
  if (!arc) {
    MODLXSetResult(1);
    return nullptr;
  }
  if (!ArcSetXYRSE(arc, centre.x, centre.y, 0, r, start, end)) {
    GraphicDispose(&arc);
    return nullptr;
  }
  // The flags first: an attached graphic outside the tree keeps its root mark.
  if (style) GraphicCopyFlags(arc, style);
  if (style && GraphicGetDrawing(style)) GraphicAttach(arc, GraphicGetDrawing(style));
  if (style) {
    GraphicSetStyles(arc, style);
    GraphicSetMatrix(arc, GraphicGetMatrix(style));
  }
  prGraphicSetFlags(arc, prGraphicGetFlags(arc) | GRAPHIC_KIND_FLAG);
  GraphicSetNormal(arc, 1);
  GraphicSetDirty(arc, 1);
  GraphicSetExtentsDirty(arc, 1);
  GraphicSetRegenMethod(arc, 0);
  GraphicSetBrushStyle(arc, 0);
  GraphicSetSegmentsOnly(arc, 1);
  return arc;
}

bool FilletArcBetween(double r, const VertexRecord* a1, VertexRecord* a2, const VertexRecord* b1, VertexRecord* b2,
                      GraphicRecord** arc, GraphicRecord* style) {
  if (arc) *arc = nullptr;
  FilletSolution s;
  if (!a1 || !a2 || !b1 || !b2 || !SolveFillet(r, P(a1), P(a2), P(b1), P(b2), &s)) return false;
  if (r > 0 && arc) {
    *arc = NewFilletArc(s.centre, r, s.start, s.end, style);
    if (!*arc) return false;
  }
  // The ends move only after the solution and any wanted arc exist, which is why a false answer
  // leaves both segments untouched. Example: (0,0)->(10,0) and (10,10)->(10,0) with r = 2 give
  // centre (8,2) and near ends (8,0) and (10,2).
  MoveXY(a2, s.t1);
  MoveXY(b2, s.t2);
  return true;
}

CFilletDragger::CFilletDragger() = default;
CFilletDragger::~CFilletDragger() = default;

// --- The radius field and its variable --------------------------------------

int32_t CFilletDragger::varnumber() { return 1; }
int32_t CFilletDragger::candragdepressed() { return 1; }
int32_t CFilletDragger::onenter() { return 0; }
int32_t CFilletDragger::predefined(int32_t index) { return index == 0 ? kRadiusField : 0; }
int32_t CFilletDragger::getpromptID() { return CCornerDragger::getpromptID(); }
// The help topic moves on by one as soon as a first graphic is picked.
int32_t CFilletDragger::getHelpID() { return first_.graphic ? kHelpFirst + 1 : kHelpFirst; }
int32_t CFilletDragger::ExtInquiry(int32_t code) { return CCornerDragger::ExtInquiry(code); }

int32_t CFilletDragger::GetFieldText(int32_t index, CString* text) {
  if (index != 0) return 0;
  LengthToText(radius_, text);
  return kRadiusField;
}

int32_t CFilletDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index != 0) return 0;
  const double value = TextToLength(text);
  // A text that is no length keeps the radius.
  if (!std::isfinite(value) || value >= kIndeterminateLength) return 0;
  // A negative length is stored as it stands; CornerTwoEnds and CornerSkipOne then just redraw the
  // picks and edit nothing.
  radius_ = value;
  if (TableRecord* vars = VariablesOf(drawing_)) TableSetNumericVar(vars, kVarFilletRadius, radius_);
  MODLXResult(1);
  return 0;
}

int32_t CFilletDragger::reset(DrawingRecord* drawing) {
  changed_[0] = 1;
  // Taken before the base reset, so that the drawing being left can still receive its radius
  // below.
  DrawingRecord* before = drawing_;
  const int32_t result = CCornerDragger::reset(drawing);
  if (result & (kStatusFailed | kStatusNotReady)) return result;
  if (before && drawing && before != drawing) {
    if (TableRecord* vars = VariablesOf(before)) TableSetNumericVar(vars, kVarFilletRadius, radius_);
    // Forces a reload, so the radius of one drawing isn't carried into the next.
    radius_loaded_ = 0;
  }
  TableRecord* vars = VariablesOf(drawing_);
  // Within one drawing the radius in memory wins and is written back; the variable is read only on
  // the first reset or after a change of drawing.
  if (radius_loaded_) {
    if (vars) TableSetNumericVar(vars, kVarFilletRadius, radius_);
  } else {
    double value = 1.0;
    if (!vars || !TableGetNumericVar(vars, kVarFilletRadius, &value)) value = 1.0;
    // A missing variable gives 1.0, while a stored negative or non-finite value gives 0, which
    // means a sharp corner.
    radius_ = value < 0 || !std::isfinite(value) ? 0 : value;
    radius_loaded_ = 1;
  }
  MODLXResult(1);
  return result | 4;
}

// --- Shared steps -------------------------------------------------------------

void CFilletDragger::StartUndo() {
  char title[256];
  ToolTitle(tool_index(), title, sizeof title);
  UndoEngineStartRecord(drawing_, title);
}

bool CFilletDragger::CopyPicks(GraphicRecord** c1, GraphicRecord** c2) {
  *c1 = ReplaceByCopy(first_.graphic);
  *c2 = first_.graphic == second_.graphic ? *c1 : ReplaceByCopy(second_.graphic);
  return *c1 && *c2;
}

// Puts the graphic under the drawing's root next to `after`. The null answer for a missing graphic
// lets a caller test whether its insertion point may advance.
GraphicRecord* CFilletDragger::InsertAfter(GraphicRecord* after, GraphicRecord* graphic) {
  if (!graphic || !drawing_) return nullptr;
  GraphicAttach(graphic, drawing_);
  return GraphicInsert(DrawingGetRootGraphic(drawing_), after, graphic);
}

// `made` may hold nulls and graphics that were never inserted, but not the same graphic twice,
// since each entry is disposed of. One that is also in `old` is kept.
int32_t CFilletDragger::Undone(std::initializer_list<GraphicRecord*> made, std::initializer_list<GraphicRecord*> old) {
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  for (GraphicRecord* g : made) {
    if (!g) continue;
    bool again = false;
    for (GraphicRecord* o : old) again = again || o == g;
    if (again) continue;
    // A part already in the tree must leave its parent before it is freed, or the root would keep
    // a dangling child.
    if (root && GraphicGetParent(g) == root) GraphicDelete(root, g);
    GraphicRecord* gone = g;
    GraphicDispose(&gone);
  }
  for (GraphicRecord* o : old) {
    if (!o) continue;
    GraphicSetNormal(o, 1);
    DrawGraphic(o, 1);
  }
  return CaseMessage(kMsgNotPossible) + 1;
}

// --- Two segments that meet ----------------------------------------------------

int32_t CFilletDragger::CornerTwoEnds() {
  GraphicRecord* g1 = first_.graphic;
  GraphicRecord* g2 = second_.graphic;
  if (!g1 || !g2 || !drawing_) return 0;
  if (radius_ < 0) {
    DrawGraphic(g1, 1);
    if (g2 != g1) DrawGraphic(g2, 1);
    return 1;
  }
  if (first_.double_line || second_.double_line) return DoubleLineTwoEnds();
  const bool one = g1 == g2;
  // The trimming is tried on loose copies before an undo record opens, so a corner that can't be
  // made only needs them disposed of. With both picks on one graphic, c1 and c2 are the same copy
  // and must be freed once.
  GraphicRecord* c1 = GraphicCopyEx(g1, nullptr, 0, 7);
  GraphicRecord* c2 = one ? c1 : GraphicCopyEx(g2, nullptr, 0, 7);
  if (!c1 || !c2) {
    GraphicDispose(&c1);
    if (!one) GraphicDispose(&c2);
    MODLXSetResult(1);
    return 0;
  }
  GraphicRecord* arc = nullptr;
  // Index 0 of each segment pair is the end that stays, index 1 the end that moves. A radius of 0
  // leaves arc null and simply brings the two ends together.
  if (!FilletArcBetween(radius_, GraphicVertexAt(c1, first_seg_[0]), GraphicVertexAt(c1, first_seg_[1]),
                        GraphicVertexAt(c2, second_seg_[0]), GraphicVertexAt(c2, second_seg_[1]), &arc, g1)) {
    MODLXResult(1);
    GraphicDispose(&c1);
    if (!one) GraphicDispose(&c2);
    DrawGraphic(g1, 1);
    if (!one) DrawGraphic(g2, 1);
    return CaseMessage(kMsgNotPossible) + 1;
  }
  if (one) {
    // The first and last segments met: the polyline closes with a pen-up jump.
    GraphicSetClosed(c1, 1);
    // Vertex 0 has been trimmed by now, so the appended vertex lands on the tangent point and not
    // on the old end. Pen-up keeps a straight line from being drawn across the arc.
    VertexRecord* last = GraphicVertexAdd(c1, GraphicVertexAt(c1, 0));
    if (last) prVertexSetSomeFlags(last, 0, VERTEX_PEN_DOWN);
    if (arc) GraphicSetStyles(arc, g1);
  }
  StartUndo();
  {
    UndoRecordScope scope(drawing_);
    // The second slot is null when both picks share a graphic, so the loops below replace and
    // record it once.
    GraphicRecord* olds[2] = {g1, one ? nullptr : g2};
    GraphicRecord* copies[2] = {c1, one ? nullptr : c2};
    for (int i = 0; i < 2; ++i) {
      if (!olds[i]) continue;
      DrawGraphic(olds[i], 3);
      GraphicSetStyles(copies[i], olds[i]);
      GraphicCopyFlags(copies[i], olds[i]);
      GraphicSetDirty(copies[i], 1);
      GraphicSetExtentsDirty(copies[i], 1);
      GraphicSetNormal(olds[i], 0);
      InsertAfter(olds[i], copies[i]);
    }
    if (arc) InsertAfter(g1, arc);
    for (int i = 0; i < 2; ++i)
      if (olds[i]) UndoEngineAddGraphic(drawing_, olds[i]);
    for (int i = 0; i < 2; ++i)
      if (copies[i]) {
        UndoEngineAddGraphic(drawing_, copies[i]);
        DrawGraphic(copies[i], 1);
      }
    if (arc) {
      UndoEngineAddGraphic(drawing_, arc);
      DrawGraphic(arc, 1);
    }
  }
  RelinkReplacedGraphic(g1, c1);
  if (!one) RelinkReplacedGraphic(g2, c2);
  return 1;
}

// --- A vertex of one polyline ------------------------------------------------

int32_t CFilletDragger::FilletAtVertex(GraphicRecord* old, GraphicRecord* copy, int32_t i) {
  VertexRecord* shared = GraphicVertexAt(copy, i + 1);
  if (!shared) return Undone({copy}, {old});
  // The shared vertex twice, the second pen-up: the result jumps across the arc.
  VertexRecord* twin = GraphicVertexInsert(copy, shared, shared);
  if (!twin) return Undone({copy}, {old});
  prVertexSetSomeFlags(twin, 0, VERTEX_PEN_DOWN);
  GraphicRecord* arc = nullptr;
  // The twin pushed the next vertex from i + 2 to i + 3. Example with i = 0 and r = 2: (0,0),
  // (10,0), (10,10) becomes (0,0), (8,0), a pen-up (10,2), (10,10).
  if (!FilletArcBetween(radius_, GraphicVertexAt(copy, i), shared, GraphicVertexAt(copy, i + 3), twin, &arc, old) ||
      !arc) {
    MODLXResult(1);
    return Undone({copy, arc}, {old});
  }
  GraphicSetStyles(arc, old);
  InsertAfter(copy, arc);
  RecordReplacement(old, copy);
  UndoEngineAddGraphic(drawing_, arc);
  DrawGraphic(arc, 1);
  RelinkReplacedGraphic(old, copy);
  return 1;
}

int32_t CFilletDragger::CornerAdjacent() {
  GraphicRecord* g = first_.graphic;
  if (!g || !drawing_) return 0;
  // Neighbouring segments already meet in a sharp corner, so a radius of 0 has nothing to do here,
  // unlike in CornerTwoEnds, where it joins two ends.
  if (radius_ <= 0) {
    DrawGraphic(g, 3);
    MODLXSetResult(2);
    return 0;
  }
  if (first_.double_line) return DoubleLineAdjacent();
  StartUndo();
  UndoRecordScope scope(drawing_);
  GraphicRecord* copy = ReplaceByCopy(g);
  if (!copy) return 0;
  return FilletAtVertex(g, copy, first_seg_[0]);
}

int32_t CFilletDragger::CornerSkipOne() {
  GraphicRecord* g = first_.graphic;
  if (!g || !drawing_) return 0;
  if (radius_ < 0) {
    DrawGraphic(g, 1);
    return 1;
  }
  // Nothing has been made yet, so this only redraws the double line and shows the message.
  if (first_.double_line) return Undone({}, {g});
  StartUndo();
  UndoRecordScope scope(drawing_);
  GraphicRecord* copy = ReplaceByCopy(g);
  if (!copy) return 0;
  const int32_t i = first_seg_[0];
  // The picked segments are (i, i+1) and (i+2, i+3), and the one between them is dropped. Example:
  // (0,0), (8,0), (10,2), (10,10) meet in (10,0), which leaves (0,0), (10,0), (10,10) for
  // FilletAtVertex.
  VertexRecord* meet = IntersectLines(GraphicVertexAt(copy, i), GraphicVertexAt(copy, i + 1),
                                      GraphicVertexAt(copy, i + 3), GraphicVertexAt(copy, i + 2));
  if (!meet) {
    MODLXResult(1);
    return Undone({copy}, {g});
  }
  VertexRecord* moved = GraphicVertexAt(copy, i + 2);
  MoveXY(moved, P(meet));
  // A vertex's pen flag governs the segment that leads to it. This one now ends the first picked
  // segment, which must be drawn even if the skipped segment was a pen-up jump.
  prVertexSetSomeFlags(moved, VERTEX_PEN_DOWN, VERTEX_PEN_DOWN);
  VertexDispose(&meet);
  // Removed last, because the indexes above count with it; afterwards the meeting point is vertex
  // i + 1, where FilletAtVertex looks for it.
  VertexRecord* gone = GraphicVertexAt(copy, i + 1);
  VertexDispose(&gone);
  return FilletAtVertex(g, copy, i);
}

// --- Every corner of a polyline ------------------------------------------------

int32_t CFilletDragger::CornerWholePolyline() {
  GraphicRecord* g = first_.graphic;
  if (!g || !drawing_) return 0;
  const int32_t n = VertexCount(g);
  if (n < 3 || radius_ <= 0 || GraphicGetKind(g) != GRAPHIC_KIND_VERTEX) {
    DrawGraphic(g, 1);
    return 1;
  }
  if (first_.double_line) return DoubleLineWhole(g);
  // The vertices, a closed ring without its repeated last vertex.
  std::vector<Pt> v;
  std::vector<double> z;
  v.reserve(static_cast<size_t>(n));
  z.reserve(static_cast<size_t>(n));
  uintptr_t it = 0;
  for (VertexRecord* p = GraphicVertexFirst(g, &it, 0, 0xFFFF); p; p = GraphicVertexNext(g, &it, 0, 0xFFFF)) {
    v.push_back(P(p));
    z.push_back(VertexGetZ(p));
  }
  const bool closed = GraphicGetClosed(g) != 0;
  // The size test leaves at least three points in the ring. A repeated last point would otherwise
  // add a piece of no length, which has no direction to fillet.
  if (closed && v.size() > 3 && std::hypot(v.front().x - v.back().x, v.front().y - v.back().y) < 1e-9) {
    v.pop_back();
    z.pop_back();
  }
  const size_t m = v.size();
  // A closed square stored with five vertices gives m = 4, four pieces and four corners; an open
  // line of four vertices gives three pieces and two corners.
  const size_t pieces = closed ? m : m - 1;
  // Each piece runs from v[k] to v[k+1]; its two ends as they are trimmed.
  std::vector<Pt> from(pieces), to(pieces);
  for (size_t k = 0; k < pieces; ++k) from[k] = v[k], to[k] = v[(k + 1) % m];
  std::vector<GraphicRecord*> arcs;
  arcs.reserve(pieces);
  // Up to the undo record nothing has entered the drawing, so freeing the arcs and redrawing the
  // old polyline is a complete retreat.
  auto fail = [&]() {
    for (GraphicRecord*& a : arcs) GraphicDispose(&a);
    DrawGraphic(g, 1);
    return CaseMessage(kMsgNotPossible) + 1;
  };
  const size_t corners = closed ? pieces : pieces - 1;
  for (size_t c = 0; c < corners; ++c) {
    const size_t a = c, b = (c + 1) % pieces;
    FilletSolution s;
    // Corner c joins the end of piece a to the start of piece b, so the near ends are to[a] and
    // from[b]. The far end from[a] may already have been trimmed by the corner before.
    if (!SolveFillet(radius_, from[a], to[a], to[b], from[b], &s)) return fail();
    GraphicRecord* arc = NewFilletArc(s.centre, radius_, s.start, s.end, g);
    if (!arc) return fail();
    arcs.push_back(arc);
    to[a] = s.t1;
    from[b] = s.t2;
  }
  GraphicRecord* line = GraphicNewEx(GraphicGetApp(g), 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!line) {
    MODLXSetResult(1);
    return fail();
  }
  GraphicCopyFlags(line, g);
  GraphicAttach(line, drawing_);
  GraphicSetStyles(line, g);
  GraphicSetMatrix(line, GraphicGetMatrix(g));
  GraphicSetClosed(line, 0);
  VertexRecord* work = VertexNewEx(0, 0, 0);
  bool ok = work != nullptr;
  for (size_t k = 0; ok && k < pieces; ++k) {
    // Each piece is written as a pen-up start and a pen-down end, which leaves the gaps that the
    // arcs fill. An open line of three pieces gets six vertices.
    VertexSet(work, from[k].x, from[k].y, z[k]);
    prVertexSetSomeFlags(work, 0, VERTEX_PEN_DOWN);
    ok = GraphicVertexAdd(line, work) != nullptr;
    VertexSet(work, to[k].x, to[k].y, z[(k + 1) % m]);
    prVertexSetSomeFlags(work, VERTEX_PEN_DOWN, VERTEX_PEN_DOWN);
    ok = ok && GraphicVertexAdd(line, work) != nullptr;
  }
  if (ok && closed) {
    GraphicSetClosed(line, 1);
    // The ring ends with a pen-up jump back to the trimmed start of piece 0, the same closing that
    // CornerTwoEnds uses.
    VertexSet(work, from[0].x, from[0].y, z[0]);
    prVertexSetSomeFlags(work, 0, VERTEX_PEN_DOWN);
    ok = GraphicVertexAdd(line, work) != nullptr;
  }
  VertexDispose(&work);
  if (!ok) {
    GraphicDispose(&line);
    MODLXSetResult(1);
    return fail();
  }
  StartUndo();
  UndoRecordScope scope(drawing_);
  DrawGraphic(g, 3);
  GraphicSetNormal(g, 0);
  InsertAfter(g, line);
  GraphicRecord* after = line;
  // The insertion point advances only past an arc that went in, so the arcs follow the new line in
  // corner order.
  for (GraphicRecord* arc : arcs) after = InsertAfter(after, arc) ? arc : after;
  UndoEngineAddGraphic(drawing_, g);
  UndoEngineAddGraphic(drawing_, line);
  DrawGraphic(line, 1);
  for (GraphicRecord* arc : arcs) {
    UndoEngineAddGraphic(drawing_, arc);
    DrawGraphic(arc, 1);
  }
  if (prGraphicGetFlags(g) & GRAPHIC_LINK_SUBJECT) LinkReplaceSubjectsForAssociates(drawing_, line);
  MODLXResult(1);
  return 1;
}

// --- Parallel segments -----------------------------------------------------------

int32_t CFilletDragger::CornerParallel(VertexRecord* reference) {
  GraphicRecord* g1 = first_.graphic;
  GraphicRecord* g2 = second_.graphic;
  if (!g1 || !g2 || !drawing_) return 0;
  const bool one = g1 == g2;
  ParallelEnds ends;
  // Works out both moved ends before anything is copied; when it fails, the picks are redrawn and
  // no undo record is opened.
  if (!SquareParallelEnds(reference, &ends)) {
    DrawGraphic(g1, 1);
    if (!one) DrawGraphic(g2, 1);
    return 0;
  }
  const int32_t* s1 = ends.s1;
  const int32_t* s2 = ends.s2;
  const Pt k1 = ends.k1, m1 = ends.m1, m2 = ends.m2;
  if (first_.double_line || second_.double_line) return DoubleLineParallel(s1, s2, m1, m2);
  StartUndo();
  UndoRecordScope scope(drawing_);
  GraphicRecord *c1 = nullptr, *c2 = nullptr;
  if (!CopyPicks(&c1, &c2)) return 0;
  MoveParallelEnd(c1, s1[1], m1);
  MoveParallelEnd(c2, s2[1], m2);
  // The gap between the lines fixes the radius, whatever the field says: ends at (10,0) and (10,6)
  // give r = 3 around (10,3).
  const double r = std::hypot(m1.x - m2.x, m1.y - m2.y) / 2;
  double start = std::atan2(m1.y - m2.y, m1.x - m2.x), end = start + kPi;
  // Chooses the half circle that bulges away from the kept end. With m1 = (10,0), m2 = (10,6) and
  // k1 = (0,0) the value is -60, so the arc runs from -90 to 90 degrees through (13,3). With k1 =
  // (20,0) it is 60, and the swap sends the arc through (7,3).
  if ((m2.y - m1.y) * (k1.x - m1.x) - (m2.x - m1.x) * (k1.y - m1.y) > 0) std::swap(start, end);
  GraphicRecord* arc = NewFilletArc({(m1.x + m2.x) / 2, (m1.y + m2.y) / 2}, r, start, end, g1);
  RecordReplacement(g1, c1);
  if (!one) RecordReplacement(g2, c2);
  if (arc) {
    InsertAfter(c1, arc);
    UndoEngineAddGraphic(drawing_, arc);
    DrawGraphic(arc, 1);
  }
  // The field takes over the measured radius. The drawing variable isn't written here; the next
  // successful reset stores it.
  radius_ = r;
  RelinkReplacedGraphic(g1, c1);
  if (!one) RelinkReplacedGraphic(g2, c2);
  return MODLXResult(0) ? 0 : 1;
}

}  // namespace qv::tools
