// CChamferDragger: the chamfer's two fields and their drawing variables,
// the chamfer points of two segments for each variant, and the chamfer of
// two lines or polyline ends, a polyline vertex, a corner across one
// skipped segment, every corner of a polyline and parallel segments.
#include "chamfer.h"

#include <cmath>
#include <vector>

#include "dline_walls.h"
#include "frame.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

// Cuts corners by finding one point on each of two segments and rewriting the geometry between
// them. The two sizes are loaded from drawing variables in reset, edited through ApplyFieldText
// and used by ChamferPoints, which the corner methods other than CornerParallel consult before
// they edit anything. An accepted corner then starts an undo record, puts a copy in place of each
// graphic, and records and relinks the replacement once the copy is complete. Vertex positions are
// read from the originals, and changes go to the copies.
const char* const kMsgChamferNotPossible = "Chamfer is not possible in this case.";

namespace {

constexpr double kIndeterminateLength = 1.7976931348623157e308;
// Distances up to this count as zero: ChamferPoints then returns the corner itself, and the
// whole-polyline rewrite merges points this close.
constexpr double kSharp = 1e-7;

// In field_id and variable the position 0 or 1 is the field; in prompt and help it is the picking
// stage, 0 before a first graphic is picked and 1 after.
struct VariantInfo {
  int32_t variant;
  int32_t field_id[2];
  uint16_t variable[2];
  int32_t prompt[2];
  int32_t help[2];
};
// InfoOf finds a row by its distance from the first variant, so the rows must keep the order of
// the variant constants.
constexpr VariantInfo kVariants[3] = {
    {kChamferDistances, {1031, 1032}, {20507, 20508}, {400, 403}, {29458, 29461}},
    {kChamferDistanceAngle, {1049, 1033}, {20511, 20512}, {401, 404}, {29459, 29462}},
    {kChamferLengthAngle, {1034, 1033}, {20510, 20509}, {402, 405}, {29460, 29463}},
};

const VariantInfo& InfoOf(int32_t variant) {
  const int32_t k = variant - kChamferDistances;
  // Variant 103 gives k = 2 and the last row; an unknown one such as 104 falls back to the two
  // distances, and the constructor stores that row's variant.
  return kVariants[k >= 0 && k < 3 ? k : 0];
}

Pt P(const VertexRecord* v) { return {VertexGetX(v), VertexGetY(v)}; }
double Dist(const Pt& a, const Pt& b) { return std::hypot(b.x - a.x, b.y - a.y); }
void MoveXY(VertexRecord* v, const Pt& p) { VertexSet(v, p.x, p.y, VertexGetZ(v)); }

TableRecord* VariablesOf(DrawingRecord* drawing) {
  return drawing ? DrawingGetTable(drawing, kDrawingVariables) : nullptr;
}

// The variant's two values, as kept in its fields.
double* ValueOf(ChamferSize& s, int32_t field) {
  switch (s.variant) {
    case kChamferDistanceAngle: return field == 0 ? &s.a : &s.angle;
    case kChamferLengthAngle: return field == 0 ? &s.length : &s.angle;
    default: return field == 0 ? &s.a : &s.b;
  }
}

bool IsAngleField(int32_t variant, int32_t field) { return variant != kChamferDistances && field == 1; }

// v and z hold the source vertices and their heights, from and to the ends of each segment, out
// and oz the rewritten list; each pair must keep equal lengths.
struct WholeScratch {
  std::vector<Pt> v, from, to, out;
  std::vector<double> z, oz;
};

}  // namespace

// --- Geometry -----------------------------------------------------------------

bool ChamferPoints(const ChamferSize& size, const Pt& a1, const Pt& a2, const Pt& b1, const Pt& b2, Pt* pa, Pt* pb) {
  Pt x;
  if (!CrossLines(a1, a2, b1, b2, &x)) return false;
  double a = size.a, b = size.b;
  if (size.variant == kChamferDistanceAngle || size.variant == kChamferLengthAngle) {
    if (!std::isfinite(size.angle)) return false;
    const double theta1 = std::atan2(a1.y - x.y, a1.x - x.x);
    const bool left = (b1.y - x.y) * (a1.x - x.x) - (b1.x - x.x) * (a1.y - x.y) > 0;
    // The test line runs through a1 at the given angle to A, turned towards B. With the corner at
    // (0, 0), a1 (10, 0), b1 (0, 10) and 45 degrees, left is true, theta is -45 degrees and the
    // line meets B at (0, 10).
    const double theta = left ? theta1 - size.angle : theta1 + size.angle;
    const Pt ahead{a1.x + std::cos(theta), a1.y + std::sin(theta)};
    Pt y;
    if (!CrossLines(a1, ahead, x, b1, &y)) return false;
    if (size.variant == kChamferDistanceAngle) {
      const double d = Dist(x, a1);
      if (!(d > 0) || !(a >= 0) || !std::isfinite(a)) return false;
      // The chamfer is parallel to the test line, so its triangle is only scaled. In the same
      // example a = 2 and d = 10 give s = 0.2 and b = 0.2 * 10 = 2.
      const double s = a / d;
      // A positive a so small against d that the quotient underflows to 0 is refused, since b
      // would be lost.
      if (s == 0 && a != 0) return false;
      b = s * Dist(x, y);
    } else {
      const double l = Dist(a1, y);
      if (!(l > 0) || !(size.length >= 0) || !std::isfinite(size.length)) return false;
      // Here the long side sets the scale: in the same example l is about 14.142, so a length of 1
      // gives s of about 0.0707 and a and b of about 0.707 each.
      const double s = size.length / l;
      a = s * Dist(x, a1);
      b = s * Dist(x, y);
    }
  }
  // Negative and non-finite distances never fit.
  if (!(a >= 0) || !(b >= 0) || !std::isfinite(a) || !std::isfinite(b)) return false;
  const double d1 = Dist(x, a1), d2 = Dist(x, b1);
  // A distance may use up its segment exactly but not exceed it: a segment of 3 takes b = 3 and
  // refuses b = 4. Written as negations, the length tests also refuse NaN.
  if (!(d1 > 0) || a > d1 || !(d2 > 0) || b > d2) return false;
  *pa = a <= kSharp ? x : Pt{x.x + a / d1 * (a1.x - x.x), x.y + a / d1 * (a1.y - x.y)};
  *pb = b <= kSharp ? x : Pt{x.x + b / d2 * (b1.x - x.x), x.y + b / d2 * (b1.y - x.y)};
  return true;
}

// Both points must fall on the corner; distances 0 and 2 still make a chamfer, running from the
// corner itself to a point on B.
bool ChamferIsSharp(const Pt& corner, const Pt& pa, const Pt& pb) {
  return Dist(corner, pa) <= kSharp && Dist(corner, pb) <= kSharp;
}

// --- The fields and their variables --------------------------------------------

CChamferDragger::CChamferDragger(int32_t variant) { size_.variant = InfoOf(variant).variant; }
CChamferDragger::~CChamferDragger() = default;

int32_t CChamferDragger::varnumber() { return 2; }
int32_t CChamferDragger::candragdepressed() { return 1; }
int32_t CChamferDragger::wantsnextpointfiltered() { return first_.graphic ? 1 : 0; }
int32_t CChamferDragger::ExtInquiry(int32_t code) { return CCornerDragger::ExtInquiry(code); }

int32_t CChamferDragger::predefined(int32_t index) {
  return index == 0 || index == 1 ? InfoOf(size_.variant).field_id[index] : 0;
}

int32_t CChamferDragger::getpromptID() { return InfoOf(size_.variant).prompt[first_.graphic ? 1 : 0]; }
int32_t CChamferDragger::getHelpID() { return InfoOf(size_.variant).help[first_.graphic ? 1 : 0]; }

int32_t CChamferDragger::GetFieldText(int32_t index, CString* text) {
  if (index != 0 && index != 1) return 0;
  double* value = ValueOf(size_, index);
  if (IsAngleField(size_.variant, index)) {
    // The kept angle is the one shown.
    AngleToText(*value, text, 1);
    // Reading the text back means that this getter can change size_.angle. A length is only
    // displayed and keeps its stored value.
    const double shown = TextToAngle(static_cast<const char*>(*text), 1);
    if (std::isfinite(shown) && shown < kIndeterminateLength) *value = shown;
  } else {
    LengthToText(*value, text);
  }
  return InfoOf(size_.variant).field_id[index];
}

int32_t CChamferDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index != 0 && index != 1) return 0;
  const double value = IsAngleField(size_.variant, index) ? TextToAngle(text, 1) : TextToLength(text);
  // A text that is no value keeps the field.
  if (std::isfinite(value) && value < kIndeterminateLength) *ValueOf(size_, index) = value;
  return 0;
}

int32_t CChamferDragger::reset(DrawingRecord* drawing) {
  // Taken before the base reset, so that the comparison below still has the drawing this dragger
  // held on entry.
  DrawingRecord* before = drawing_;
  const int32_t result = CCornerDragger::reset(drawing);
  if (result & (kStatusFailed | kStatusNotReady)) return result;
  const VariantInfo& info = InfoOf(size_.variant);
  // On a change of drawing the values are saved to the old drawing first; clearing loaded_ then
  // makes the loop below read the new drawing's values instead of writing over them.
  if (before && drawing && before != drawing) {
    if (TableRecord* vars = VariablesOf(before))
      for (int i = 0; i < 2; ++i) TableSetNumericVar(vars, info.variable[i], *ValueOf(size_, i));
    loaded_ = 0;
  }
  TableRecord* vars = VariablesOf(drawing_);
  for (int i = 0; i < 2; ++i) {
    // A repeated reset in the same drawing stores the current values, so edits made since the last
    // one are kept and not reloaded.
    if (loaded_) {
      if (vars) TableSetNumericVar(vars, info.variable[i], *ValueOf(size_, i));
    } else {
      double value = 0;
      // A missing or non-finite variable gives 0, so the defaults in ChamferSize do not outlast
      // the first load of this variant's two fields.
      if (!vars || !TableGetNumericVar(vars, info.variable[i], &value) || !std::isfinite(value)) value = 0;
      *ValueOf(size_, i) = value;
    }
  }
  loaded_ = 1;
  MODLXResult(1);
  changed_[0] = changed_[1] = 1;
  return result;
}

// --- Shared steps ------------------------------------------------------------------

void CChamferDragger::StartUndo() {
  // Callers settle the geometry first, then call this and create an UndoRecordScope right after
  // it.
  char title[256];
  ToolTitle(tool_index(), title, sizeof title);
  UndoEngineStartRecord(drawing_, title);
}

int32_t CChamferDragger::NotPossible() {
  MODLXResult(1);
  CaseMessage(kMsgChamferNotPossible);
  DrawGraphic(first_.graphic, 1);
  if (second_.graphic != first_.graphic) DrawGraphic(second_.graphic, 1);
  // The code is set last, after the message and the redraw, so that it is the one standing on
  // return.
  MODLXSetResult(2);
  return 0;
}

// The piece comes back attached to the drawing but not inserted: the caller inserts it under the
// root and registers it for undo. On failure the result is null with code 1.
GraphicRecord* CChamferDragger::NewPiece(GraphicRecord* like, const Pt& from, const Pt& to, double z) {
  GraphicRecord* piece = GraphicNewEx(GraphicGetApp(like), 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(from.x, from.y, z);
  if (!piece || !v) {
    GraphicDispose(&piece);
    VertexDispose(&v);
    MODLXSetResult(1);
    return nullptr;
  }
  GraphicCopyFlags(piece, like);
  GraphicSetNormal(piece, 1);
  GraphicAttach(piece, drawing_);
  GraphicSetStyles(piece, like);
  GraphicSetMatrix(piece, GraphicGetMatrix(like));
  GraphicSetClosed(piece, 0);
  // One record serves both ends: it is added pen up at the start, then moved and added pen down,
  // which makes the stretch between them a drawn segment.
  prVertexSetSomeFlags(v, 0, VERTEX_PEN_DOWN);
  bool ok = GraphicVertexAdd(piece, v) != nullptr;
  VertexSet(v, to.x, to.y, z);
  prVertexSetSomeFlags(v, VERTEX_PEN_DOWN, VERTEX_PEN_DOWN);
  ok = ok && GraphicVertexAdd(piece, v) != nullptr;
  VertexDispose(&v);
  if (!ok) {
    GraphicDispose(&piece);
    MODLXSetResult(1);
    return nullptr;
  }
  GraphicSetRegenMethod(piece, GraphicGetRegenMethod(like));
  GraphicSetDirty(piece, 1);
  GraphicSetExtentsDirty(piece, 1);
  return piece;
}

// --- A vertex of one polyline --------------------------------------------------------

int32_t CChamferDragger::ChamferVertex(int32_t first, int32_t last, const Pt& corner, const Pt& far1,
                                       const Pt& far2) {
  GraphicRecord* g = first_.graphic;
  Pt pa, pb;
  // The corner is passed as the near end of both segments, so their lines cross there. A chamfer
  // of no size is refused as well.
  if (!ChamferPoints(size_, far1, corner, far2, corner, &pa, &pb) || ChamferIsSharp(corner, pa, pb))
    return NotPossible();
  StartUndo();
  UndoRecordScope scope(drawing_);
  GraphicRecord* copy = ReplaceByCopy(g);
  if (!copy) return 0;
  // Vertices first..last become the two chamfer points.
  VertexRecord* a = GraphicVertexAt(copy, first);
  // The index stays at first + 1 because later vertices move up after each deletion. With first 2
  // and last 5, index 3 is deleted twice and the old vertex 5 becomes number 3.
  for (int32_t k = first + 1; k < last; ++k) {
    VertexRecord* gone = GraphicVertexAt(copy, first + 1);
    GraphicVertexDelete(copy, gone);
  }
  // With first equal to last a single vertex has to become two points, so a second one is inserted
  // from it; otherwise the old last vertex is reused.
  VertexRecord* b = last > first ? GraphicVertexAt(copy, first + 1) : GraphicVertexInsert(copy, a, a);
  if (!a || !b) {
    MODLXSetResult(1);
    return 0;
  }
  MoveXY(a, pa);
  MoveXY(b, pb);
  // Pen down makes the chamfer itself a drawn segment, whatever state the vertex had before.
  prVertexSetSomeFlags(b, VERTEX_PEN_DOWN, VERTEX_PEN_DOWN);
  GraphicSetDirty(copy, 1);
  RecordReplacement(g, copy);
  RelinkReplacedGraphic(g, copy);
  return 1;
}

int32_t CChamferDragger::CornerAdjacent() {
  GraphicRecord* g = first_.graphic;
  if (!g || !drawing_) return 0;
  // Vertices i to i + 2 must exist: with i = 1 the corner is vertex 2, between the far ends 1 and
  // 3.
  const int32_t i = first_seg_[0];
  return ChamferVertex(i + 1, i + 1, P(GraphicVertexAt(g, i + 1)), P(GraphicVertexAt(g, i)),
                       P(GraphicVertexAt(g, i + 2)));
}

int32_t CChamferDragger::CornerSkipOne() {
  GraphicRecord* g = first_.graphic;
  if (!g || !drawing_) return 0;
  // The second segment is read backwards so that b1 is its far end. With i = 1 segments 1-2 and
  // 3-4 are extended to their crossing, and vertices 2 and 3 move to the chamfer points, so the
  // skipped segment becomes the chamfer.
  const int32_t i = first_seg_[0];
  const Pt a1 = P(GraphicVertexAt(g, i)), a2 = P(GraphicVertexAt(g, i + 1));
  const Pt b2 = P(GraphicVertexAt(g, i + 2)), b1 = P(GraphicVertexAt(g, i + 3));
  Pt x;
  if (!CrossLines(a1, a2, b1, b2, &x)) return NotPossible();
  return ChamferVertex(i + 1, i + 2, x, a1, b1);
}

// --- Every corner of a polyline ------------------------------------------------------

int32_t CChamferDragger::CornerWholePolyline() {
  GraphicRecord* g = first_.graphic;
  if (!g || !drawing_) return 0;
  const int32_t n = VertexCount(g);
  // A graphic without corners to cut counts as done: it is drawn again and 1 is returned, with no
  // message.
  if (n < 3 || GraphicGetKind(g) != GRAPHIC_KIND_VERTEX) {
    DrawGraphic(g, 1);
    return 1;
  }
  // Scratch kept from call to call: a long polyline's arrays would otherwise
  // come fresh from the system (and fault page by page) every time.
  static thread_local WholeScratch scratch;
  std::vector<Pt>& v = scratch.v;
  std::vector<double>& z = scratch.z;
  v.clear();
  z.clear();
  v.reserve(static_cast<size_t>(n));
  z.reserve(static_cast<size_t>(n));
  uintptr_t it = 0;
  uint32_t first_pen = 0;
  for (VertexRecord* p = GraphicVertexFirst(g, &it, 0, 0xFFFF); p; p = GraphicVertexNext(g, &it, 0, 0xFFFF)) {
    if (v.empty()) first_pen = VertexGetFlags(p) & VERTEX_PEN_DOWN;
    v.push_back(P(p));
    z.push_back(VertexGetZ(p));
  }
  const bool closed = GraphicGetClosed(g) != 0;
  // A closed polyline may repeat its first vertex at the end; kept, the repeat would give a
  // closing segment of no length. The size test leaves at least three vertices.
  if (closed && v.size() > 3 && Dist(v.front(), v.back()) < 1e-9) {
    v.pop_back();
    z.pop_back();
  }
  const size_t m = v.size();
  const size_t pieces = closed ? m : m - 1;
  std::vector<Pt>& from = scratch.from;
  std::vector<Pt>& to = scratch.to;
  from.resize(pieces);
  to.resize(pieces);
  // Each segment gets its own copy of its ends, so that the two sides of a corner can move apart.
  for (size_t k = 0; k < pieces; ++k) from[k] = v[k], to[k] = v[(k + 1) % m];
  // A closed polyline's corner at its first vertex comes first.
  const size_t corners = closed ? pieces : pieces - 1;
  for (size_t step = 0; step < corners; ++step) {
    // With 4 closed pieces c runs 3, 0, 1, 2, and the first step joins piece 3 to piece 0.
    const size_t c = closed ? (step + pieces - 1) % pieces : step;
    const size_t a = c, b = (c + 1) % pieces;
    Pt pa, pb;
    // The far ends may already be cut by an earlier corner. On a closed square of side 10 with
    // both distances 6, the first cut leaves 4 of the next side, so the second corner refuses the
    // whole polyline before anything is edited.
    if (!ChamferPoints(size_, from[a], to[a], to[b], from[b], &pa, &pb)) return NotPossible();
    to[a] = pa;
    from[b] = pb;
  }
  // The new vertex list; a corner met sharply keeps one vertex.
  std::vector<Pt>& out = scratch.out;
  std::vector<double>& oz = scratch.oz;
  out.clear();
  oz.clear();
  out.reserve(2 * pieces + 1);
  oz.reserve(2 * pieces + 1);
  auto add = [&](const Pt& p, double zz) {
    // This also drops a segment that the chamfers at its two ends use up completely, such as a
    // side of 10 with distances of 5.
    if (!out.empty() && Dist(out.back(), p) <= kSharp) return;
    out.push_back(p);
    oz.push_back(zz);
  };
  for (size_t k = 0; k < pieces; ++k) {
    // Chamfer points take the height of the vertex they replace; nothing is interpolated along the
    // segment.
    add(from[k], z[k]);
    add(to[k], z[(k + 1) % m]);
  }
  if (closed) {
    // Either way the closed list ends exactly on the position of its first point.
    if (Dist(out.front(), out.back()) <= kSharp) out.back() = out.front();
    else add(out.front(), oz.front());
  }
  // The copy is rewritten before it joins the drawing.
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, 7);
  // Until ReplaceByCopy succeeds the copy belongs to this method, so the failure exits up to there
  // dispose of it.
  if (!copy || !SetVertexCount(copy, static_cast<int32_t>(out.size()), GraphicVertexAt(copy, 0))) {
    GraphicDispose(&copy);
    MODLXSetResult(1);
    return 0;
  }
  it = 0;
  size_t k = 0;
  for (VertexRecord* p = GraphicVertexFirst(copy, &it, 0, 0xFFFF); p && k < out.size();
       p = GraphicVertexNext(copy, &it, 0, 0xFFFF), ++k) {
    VertexSet(p, out[k].x, out[k].y, oz[k]);
    // The first vertex gets back the pen state of the original; the others are all drawn to.
    prVertexSetSomeFlags(p, k == 0 ? first_pen : VERTEX_PEN_DOWN, VERTEX_PEN_DOWN);
  }
  StartUndo();
  UndoRecordScope scope(drawing_);
  if (!ReplaceByCopy(g, copy)) {
    GraphicDispose(&copy);
    return 0;
  }
  GraphicSetDirty(copy, 1);
  GraphicSetExtentsDirty(copy, 1);
  RecordReplacement(g, copy);
  RelinkReplacedGraphic(g, copy);
  // Code 1 is what this class sets when a piece or vertex cannot be made; found here, it turns the
  // result into 0.
  return MODLXResult(0) == 1 ? 0 : 1;
}

// --- Two segments that meet -------------------------------------------------------------

int32_t CChamferDragger::CornerTwoEnds() {
  GraphicRecord* g1 = first_.graphic;
  GraphicRecord* g2 = second_.graphic;
  if (!g1 || !g2 || !drawing_) return 0;
  if (first_.double_line || second_.double_line) return DoubleLineTwoEnds();
  const bool one = g1 == g2;
  const Pt a1 = P(GraphicVertexAt(g1, first_seg_[0])), a2 = P(GraphicVertexAt(g1, first_seg_[1]));
  const Pt b1 = P(GraphicVertexAt(g2, second_seg_[0])), b2 = P(GraphicVertexAt(g2, second_seg_[1]));
  Pt pa, pb, x;
  if (!CrossLines(a1, a2, b1, b2, &x) || !ChamferPoints(size_, a1, a2, b1, b2, &pa, &pb)) return NotPossible();
  const bool sharp = ChamferIsSharp(x, pa, pb);
  StartUndo();
  UndoRecordScope scope(drawing_);
  GraphicRecord* c1 = ReplaceByCopy(g1);
  // Two picks on one polyline must share a single copy, or the two ends would be moved in
  // different graphics.
  GraphicRecord* c2 = one ? c1 : ReplaceByCopy(g2);
  if (!c1 || !c2) return 0;
  MoveXY(GraphicVertexAt(c1, first_seg_[1]), pa);
  MoveXY(GraphicVertexAt(c2, second_seg_[1]), pb);
  GraphicRecord* piece = nullptr;
  if (one) {
    // The chamfer becomes the closing segment.
    VertexRecord* start = GraphicVertexAt(c1, 0);
    // The start, already at its chamfer point, is added again at the end with the pen down, which
    // draws the chamfer from the last vertex back to the first. When sharp, both ends already meet
    // at the corner and no vertex is added.
    prVertexSetSomeFlags(start, VERTEX_PEN_DOWN, VERTEX_PEN_DOWN);
    if (!sharp && !GraphicVertexAdd(c1, start)) {
      MODLXSetResult(1);
      return 0;
    }
    GraphicSetClosed(c1, 1);
  } else if (!sharp) {
    piece = NewPiece(g1, pa, pb, VertexGetZ(GraphicVertexAt(g1, first_seg_[1])));
    if (!piece) return 0;
    GraphicInsert(DrawingGetRootGraphic(drawing_), g1, piece);
  }
  GraphicSetDirty(c1, 1);
  GraphicSetDirty(c2, 1);
  RecordReplacement(g1, c1);
  if (!one) RecordReplacement(g2, c2);
  // The piece replaces nothing, so undo is told of it as an added graphic.
  if (piece) {
    UndoEngineAddGraphic(drawing_, piece);
    DrawGraphic(piece, 1);
  }
  RelinkReplacedGraphic(g1, c1);
  if (!one) RelinkReplacedGraphic(g2, c2);
  return 1;
}

// --- Parallel segments --------------------------------------------------------------------

int32_t CChamferDragger::CornerParallel(VertexRecord* reference) {
  GraphicRecord* g1 = first_.graphic;
  GraphicRecord* g2 = second_.graphic;
  if (!g1 || !g2 || !drawing_) return 0;
  const bool one = g1 == g2;
  DrawGraphic(g1, 4);
  if (!one) DrawGraphic(g2, 4);
  // A double line's end is not brought level within the mean half width
  // of the other's kept end: its walls would not reach the closing piece.
  const double w1 = first_.double_line ? first_.half_width : 0, w2 = second_.double_line ? second_.half_width : 0;
  ParallelEnds ends;
  if (!SquareParallelEnds(reference, &ends, (w1 + w2) / 2)) {
    DrawGraphic(g1, 1);
    if (!one) DrawGraphic(g2, 1);
    return 0;
  }
  const int32_t n = VertexCount(g1);
  // One polyline: only the end brought level with the other, unless the two ends close a four-vertex polyline.
  const bool only_one = one && !(n == 4 && std::abs(ends.s1[1] - ends.s2[1]) == 3);
  // This has to branch off before StartUndo, because DoubleLineTwoEnds starts its own undo record.
  if (!only_one && (first_.double_line || second_.double_line)) return DoubleLineTwoEnds(&ends);
  StartUndo();
  UndoRecordScope scope(drawing_);
  GraphicRecord* c1 = ReplaceByCopy(g1);
  GraphicRecord* c2 = one ? c1 : ReplaceByCopy(g2);
  if (!c1 || !c2) return 0;
  if (only_one) {
    // Of the two moving ends (each the one nearer the reference) one was
    // brought level with the other; that one moves.
    const bool first_moves = Dist(P(GraphicVertexAt(g1, ends.s1[1])), ends.m1) > 1e-7;
    const int32_t end = first_moves ? ends.s1[1] : ends.s2[1];
    // A double line's cut line at that end would pull it back when regenerated.
    if (first_.double_line) SetDoubleLineCut(c1, GraphicVertexAt(c1, end), nullptr, nullptr, cleanup_);
    MoveParallelEnd(c1, end, first_moves ? ends.m1 : ends.m2);
    RecordReplacement(g1, c1);
    RelinkReplacedGraphic(g1, c1);
    return 1;
  }
  // For a four-vertex polyline c2 is c1, so both ends move in the one copy. Unlike CornerTwoEnds,
  // this method closes the gap with a separate piece and does not set the closed flag.
  MoveParallelEnd(c1, ends.s1[1], ends.m1);
  MoveParallelEnd(c2, ends.s2[1], ends.m2);
  GraphicRecord* piece = NewPiece(g2, ends.m1, ends.m2, VertexGetZ(GraphicVertexAt(g1, ends.s1[1])));
  if (!piece) return 0;
  GraphicInsert(DrawingGetRootGraphic(drawing_), g1, piece);
  RecordReplacement(g1, c1);
  if (!one) RecordReplacement(g2, c2);
  UndoEngineAddGraphic(drawing_, piece);
  DrawGraphic(piece, 1);
  RelinkReplacedGraphic(g1, c1);
  if (!one) RelinkReplacedGraphic(g2, c2);
  return 1;
}

}  // namespace qv::tools
