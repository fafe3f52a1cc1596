// The angular dimension: the angle between two sides that meet at a
// centre, given by the centre and a point on each side or by two lines
// that cross there; two extension lines, a dimension arc in two halves with
// an arrowhead at each end, the angle as text and its tolerance texts.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "dim.h"
#include "dim_helpers.h"
#include "ole/ole.h"

namespace qv::rulegen {
namespace {

constexpr double kTiny = kDimTiny;
constexpr double kFar = 1e100;
constexpr double kLargest = 1e12;
constexpr double kTurn = 2 * M_PI;
constexpr double kDegrees = 57.29577951308232;
constexpr double kRadians = 0.017453292519943295;
constexpr uint16_t kVarLinearUnit = 20531;  // $LUNAME
constexpr int32_t kTextBuffer = 256;
constexpr char kDegreeSign = '\xB0';  // code page 1252
constexpr uint32_t kArcShown = GRAPHIC_DRAWN;

// Property numbers read.
enum : int32_t {
  kAsz = 2, kBlk1 = 4, kBlk2 = 5, kClrd = 6, kClre = 7, kClrt = 8, kDle = 9, kExe = 10, kExo = 11, kGap = 12,
  kScale = 13, kSd1 = 14, kSd2 = 15, kSe1 = 16, kSe2 = 17, kSoxd = 18, kTfac = 21, kTix = 23, kTm = 24,
  kTp = 25, kTofl = 26, kTol = 28, kTxt = 31, kZin = 32, kRnd = 36, kAun = 39,
};

// Extension lines, arcs (end side, start side), arrowheads (start, end),
// the text and up to two tolerance texts.
constexpr int32_t kRunKinds[9] = {GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_ARC,
                                  GRAPHIC_KIND_ARC,    GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_VERTEX,
                                  GRAPHIC_KIND_TEXT,   GRAPHIC_KIND_TEXT,   GRAPHIC_KIND_TEXT};
constexpr int32_t kFixedChildren = 7;

struct Props {
  double asz, dle, exe, exo, gap, txt, scale, tfac, tm, tp, rnd;
  uint32_t clrd, clre, clrt;
  int32_t blk1, blk2;
  bool sd1, sd2, se1, se2, soxd, tix, tofl, tol, zin, aun;
};

bool Readable(const VARIANT& v) { return v.vt == VT_UI2 || v.vt == VT_UI4; }
uint32_t Int(const VARIANT& v) { return v.vt == VT_UI4 ? v.ulVal : v.uiVal; }
double Real(const VARIANT* values, int32_t number, double fallback) {
  const double v = values[number].dblVal;
  return std::isfinite(v) ? std::clamp(v, -kLargest, kLargest) : fallback;
}

bool ReadProps(GraphicRecord* g, Props* p) {
  VARIANT r[kDimProperties + 1];
  if (!DimReadAllValues(g, r)) return false;
  p->blk1 = Readable(r[kBlk1]) ? static_cast<int32_t>(Int(r[kBlk1])) : 4;
  p->blk2 = Readable(r[kBlk2]) ? static_cast<int32_t>(Int(r[kBlk2])) : p->blk1;
  p->asz = Real(r, kAsz, 0);
  p->dle = Real(r, kDle, 0);
  p->exe = Real(r, kExe, 0);
  p->exo = Real(r, kExo, 0);
  p->gap = Real(r, kGap, 0);
  p->txt = Real(r, kTxt, 0);
  p->tfac = Real(r, kTfac, 1);
  p->tm = Real(r, kTm, 0);
  p->tp = Real(r, kTp, 0);
  p->rnd = Real(r, kRnd, 0);
  p->clrd = Int(r[kClrd]);
  p->clre = Int(r[kClre]);
  p->clrt = Int(r[kClrt]);
  p->sd1 = Int(r[kSd1]) != 0;
  p->sd2 = Int(r[kSd2]) != 0;
  p->se1 = Int(r[kSe1]) != 0;
  p->se2 = Int(r[kSe2]) != 0;
  p->soxd = Int(r[kSoxd]) != 0;
  p->tix = Int(r[kTix]) != 0;
  p->tofl = Int(r[kTofl]) != 0;
  p->tol = Int(r[kTol]) != 0;
  p->zin = Int(r[kZin]) != 0;
  p->aun = Int(r[kAun]) != 0;
  // The overall scale: 0 counts as 1, otherwise held within 1e-7 .. 1e7.
  double s = r[kScale].dblVal;
  if (std::isnan(s) || std::fabs(s) <= kTiny) s = 1;
  const double lo = 1e-7, hi = 1e7;
  if (DoubleVsDouble(&s, &lo) < 0) s = lo;
  if (DoubleVsDouble(&s, &hi) > 0) s = hi;
  p->scale = s;
  return true;
}

void Put(VertexRecord* v, DimPoint p) { VertexSet(v, p.x, p.y, p.z); }
bool Far(DimPoint p) { return !DimFinite(p) || std::fabs(p.x) > kFar || std::fabs(p.y) > kFar || std::fabs(p.z) > kFar; }
void Mark(VertexRecord* v, uint32_t set, uint32_t cleared) {
  if (v) prVertexSetSomeFlags(v, set, set | cleared);
}
// The angle of a direction; 0 for one whose components are both zero.
double AngleOf(DimPoint d) { return d.x == 0 && d.y == 0 ? 0 : std::atan2(d.y, d.x); }
DimPoint Unit(DimPoint d) {
  const double l = std::hypot(d.x, d.y);
  return l > kTiny ? DimPoint{d.x / l, d.y / l, 0} : DimPoint{d.x, d.y, 0};
}

// An extension line brought to two vertices, both re-marked, the second
// pen down.
void ResetLine(GraphicRecord* line) {
  DimTrimVertices(line, 2);
  int32_t have = GraphicVertexCount(line, 0, 0xFFFF);
  if (have < 2) {
    VertexRecord* origin = VertexNewEx(0, 0, 0);
    if (origin) {
      for (; have < 2; ++have) GraphicVertexAdd(line, origin);
      VertexDispose(&origin);
    }
  }
  uintptr_t it = 0;
  int32_t i = 0;
  for (VertexRecord* v = GraphicVertexFirst(line, &it, 0, 0xFFFF); v; v = GraphicVertexNext(line, &it, 0, 0xFFFF), ++i) {
    DimMarkVertex(v);
    if (i >= 1) prVertexSetSomeFlags(v, kPenDown, kPenDown);
  }
}

void SetShown(GraphicRecord* arc, bool shown) {
  const uint32_t f = prGraphicGetFlags(arc);
  prGraphicSetFlags(arc, shown ? f | kArcShown : f & ~kArcShown);
}

// The measured text: the graphic's own, the angle in the drawing's angular
// units ($DIMAUN), or the number of degrees with the degree sign; padded
// with zeros.
std::string MeasuredText(GraphicRecord* g, double value, const Props& p) {
  char text[kTextBuffer] = "";
  if (DimGetUserText(g, text, kTextBuffer) > 0) return text;
  DrawingRecord* drawing = GraphicGetDrawing(g);
  TableRecord* vars = DrawingGetTable(drawing, "_DrawingDefaults_");
  if (p.aun) {
    DrawingStdAngleToText(drawing, value * kRadians, text, kTextBuffer, 1);
    text[kTextBuffer - 1] = '\0';
  } else {
    UnitsNumericToTextEx(vars, kVarLinearUnit, kVarLinearUnit, value, text, kTextBuffer, nullptr, 0);
    text[kTextBuffer - 2] = '\0';
    const size_t n = std::strlen(text);
    text[n] = kDegreeSign;
    text[n + 1] = '\0';
  }
  DimPadTrailingZeros(text, vars, p.zin ? 1 : 0);
  return text;
}

// Whether the point lies inside the text box (any of the four triangles of
// its corners).
bool InBox(const DimTextBlock& block, DimPoint p) {
  VertexRecord* at = VertexNewEx(p.x, p.y, 0);
  VertexRecord* c[4] = {};
  bool ok = at != nullptr;
  for (int i = 0; i < 4; ++i) {
    const DimPoint k = block.Corner(i);
    ok = (c[i] = VertexNewEx(k.x, k.y, k.z)) != nullptr && ok;
  }
  bool inside = false;
  if (ok) {
    static constexpr int kTriangles[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 2, 3}};
    for (const auto& t : kTriangles) inside = inside || VertexInTriangle(at, c[t[0]], c[t[1]], c[t[2]]);
  }
  VertexDispose(&at);
  for (VertexRecord*& v : c) VertexDispose(&v);
  return inside;
}

// The text set at the point with the height, angle 0 and the text, its
// justification kept.
void SetText(GraphicRecord* text, DimPoint at, double height, const std::string& shown) {
  VertexRecord* v = VertexNewEx(at.x, at.y, at.z);
  if (!v) return;
  TextSetVWHAEx(text, v, 0, height, 0, shown.c_str(), TEXT_JUSTIFY_NONE);
  VertexDispose(&v);
}

}  // namespace

void DimAngularRegen(GraphicRecord* g) {
  const int32_t count = g ? GraphicVertexCount(g, 0, 0xFFFF) : 0;
  if (count < 6) return;
  VertexRecord* v0 = GraphicVertexAt(g, 0);
  const bool two_line = count == 8;
  // Six or seven vertices are a three-point form only with the handle on
  // the centre.
  if ((count == 6 || count == 7) && !(VertexGetFlags(v0) & kHandle)) return;
  enum { C, A, B, Q1, Q2, M, F, G, kRoles };
  static constexpr int32_t kThreePoint[kRoles] = {0, -1, -1, 1, 2, 3, 4, 5};
  static constexpr int32_t kTwoLine[kRoles] = {0, 1, 2, 3, 4, 5, 6, 7};
  VertexRecord* v[kRoles] = {};
  for (int r = 0; r < kRoles; ++r) {
    const int32_t i = two_line ? kTwoLine[r] : kThreePoint[r];
    if (i >= 0) v[r] = GraphicVertexAt(g, i);
  }
  for (VertexRecord* x : v)
    if (x && Far(DimPointOf(x))) return;

  // The vertex marks.
  if (!two_line) Mark(v[C], kHandle | kMark80 | kNoExtents, kPenDown | kMark10 | kMark20);
  for (int r : {A, B, Q1, Q2}) Mark(v[r], kHandle | kMark80, kPenDown | kMark10 | kMark20 | kNoExtents);
  Mark(v[M], kMark80 | kNoExtents, kPenDown | kMark10 | kMark20 | kHandle);
  Mark(v[F], kMark10 | kMark80 | kNoExtents, kPenDown | kMark20 | kHandle);
  Mark(v[G], kNoExtents, kPenDown | kMark10 | kMark20 | kHandle | kMark80);

  DimPoint C0 = DimPointOf(v[C]), d1, d2;
  const DimPoint q1 = DimPointOf(v[Q1]), q2 = DimPointOf(v[Q2]);
  if (two_line) {
    // Only a failure of the intersection itself ends the regeneration: a
    // code left by an earlier call is put aside and put back.
    const int16_t earlier = MODLXResult(1);
    double t = DBL_MAX, u = 0;
    SegmentsIntersection(v[A], v[Q1], v[B], v[Q2], &t, &u, nullptr);
    const int16_t failed = MODLXResult(0);
    if (failed == 0) MODLXSetResult(earlier);
    if (failed != 0 || t == DBL_MAX || !std::isfinite(t)) return;
    const DimPoint a = DimPointOf(v[A]), b = DimPointOf(v[B]);
    const DimPoint at{a.x + t * (q1.x - a.x), a.y + t * (q1.y - a.y), C0.z};
    if (Far(at)) return;
    C0 = at;
    Put(v[C], C0);
    Mark(v[C], kNoExtents, kPenDown | kMark10 | kMark20 | kHandle | kMark80);
    d1 = Unit(q1 - a);
    d2 = Unit(q2 - b);
  } else {
    d1 = Unit(q1 - C0);
    d2 = Unit(q2 - C0);
  }
  const DimPoint m = DimPointOf(v[M]) - C0;
  const double R = std::hypot(m.x, m.y);
  const double th1 = AngleOf(d1), th2 = AngleOf(d2), th3 = AngleOf(Unit(m));
  DimPoint P1{C0.x + R * d1.x, C0.y + R * d1.y, 0}, P2{C0.x + R * d2.x, C0.y + R * d2.y, 0};
  auto pt = [&](double a) { return DimPoint{C0.x + R * std::cos(a), C0.y + R * std::sin(a), 0}; };

  Props p{};
  if (!ReadProps(g, &p)) return;
  const double s = p.scale;
  const double asz = p.asz * s, dle = p.dle * s, exe = p.exe * s, exo = p.exo * s, gap = p.gap * s, txt = p.txt * s;
  const int32_t tolerances = p.tol ? (DoubleVsDouble(&p.tp, &p.tm) != 0 ? 2 : 1) : 0;
  GraphicRecord* ch[9] = {};
  if (!DimFindChildren(g, kRunKinds, kFixedChildren, tolerances, ch)) return;
  GraphicRecord *ext1 = ch[0], *ext2 = ch[1], *arc_end = ch[2], *arc_start = ch[3], *arrow_start = ch[4],
                *arrow_end = ch[5], *text = ch[6];
  SetShown(arc_end, true);
  SetShown(arc_start, true);
  GraphicSetExtentsDirty(g, 1);
  for (GraphicRecord* c : ch)
    if (c) GraphicSetExtentsDirty(c, 1);
  ResetLine(ext1);
  ResetLine(ext2);

  // Extension lines.
  DimExtensionLine(ext1, q1, P1, exo, exe);
  DimExtensionLine(ext2, q2, P2, exo, exe);
  for (GraphicRecord* line : {ext1, ext2}) GraphicSetPenColor(line, static_cast<int32_t>(p.clre));
  if (VertexRecord* e = GraphicVertexAt(ext1, 1)) prVertexSetSomeFlags(e, p.se1 ? 0 : kPenDown, kPenDown);
  if (VertexRecord* e = GraphicVertexAt(ext2, 1)) prVertexSetSomeFlags(e, p.se2 ? 0 : kPenDown, kPenDown);
  for (GraphicRecord* arc : {arc_end, arc_start}) GraphicSetPenColor(arc, static_cast<int32_t>(p.clrd));

  // The sweep, counter-clockwise from S (the second side) to E, or the
  // other angle when the arc point lies outside it.
  double S = th2, E = th1, T = th3;
  if (E < S) E += kTurn;
  if (T <= S) T += kTurn;
  if (T > E) {
    double start = E, end = S;
    if (start > M_PI) start -= kTurn;
    if (end < start) end += kTurn;
    S = start, E = end;
    std::swap(P1, P2);
  }
  TableRecord* vars = DrawingGetTable(GraphicGetDrawing(g), "_DrawingDefaults_");
  const double value = DimRoundOff((E - S) * kDegrees, p.rnd, vars);

  // The text, at the middle of the arc unless the user dragged it.
  const std::string shown = MeasuredText(g, value, p);
  DimPoint X = pt((S + E) / 2);
  if (v[F] && v[G]) {
    if (VertexEqual(v[F], v[G])) {
      Put(v[G], X);
      Put(v[F], X);
    } else {
      Put(v[G], X);
      X = DimPointOf(v[F]);
      X.z = 0;
    }
  }
  const double height = DimTextHeight(shown.c_str(), txt);
  GraphicSetPenColor(text, static_cast<int32_t>(p.clrt));
  SetText(text, X, height, shown);
  GraphicSetInfoString(g, shown.c_str());
  if (VertexRecord* first = GraphicVertexAt(text, 0)) Put(first, X);
  TextExternalJustify(text, 5);
  DimTextBlock block(g, text, ch[7], ch[8]);
  if (!block.Ok()) return;
  block.SetTolerance(p.tp, p.tm, p.tol ? 1 : 0, txt, p.tfac);
  block.SetAngle(0);
  block.SetGap(gap, 0);
  block.Place(&X, 5);

  // The angles the arrowheads cover on the arc; a tick lets the arc run on
  // past it by the tick extension.
  auto cover = [&](int32_t kind, double* phi, double* delta) {
    if (kind == kArrowTick) {
      *phi = -DimChordAngle(R, dle);
      *delta = 0.0001;
    } else {
      *phi = *delta = DimChordAngle(R, kind != 0 ? asz : 0);
    }
  };
  double phi1 = 0, delta1 = 0, phi2 = 0, delta2 = 0;
  cover(p.blk1, &phi1, &delta1);
  cover(p.blk2, &phi2, &delta2);
  const bool out1 = !InBox(block, pt(S + phi1)), out2 = !InBox(block, pt(E - phi2));
  double a_min = 0, a_max = 0;
  const int32_t n = block.ArcHit(C0, R, S + phi1, E - phi2, &a_min, &a_max);

  // Split (arrows inside, each arc from its arrow to the text) or not.
  // Arrowheads that leave no arc between them go outside: an arc from the
  // middle back to an arrow before it would run nearly all the way round.
  bool split = false, sd1 = p.sd1, sd2 = p.sd2;
  if (S + phi1 >= E - phi2) {
    split = false;
  } else if (out1 && out2) {
    split = n != 1;
    if (n == 0) a_min = a_max = (S + E) / 2;
  } else {
    split = n != 0;
    if (!out1) sd2 = true;
    if (!out2) sd1 = true;
  }
  auto set_arc = [&](GraphicRecord* arc, double from, double to) {
    ArcSetXYRSE(arc, C0.x, C0.y, 0, R, from, to);
  };
  auto hide_end = [&] {
    SetShown(arc_end, false);
    DimDrawArrow(arrow_end, pt(E), P1, asz, kArrowNone, dle, false);
  };
  auto hide_start = [&] {
    SetShown(arc_start, false);
    DimDrawArrow(arrow_start, pt(S), P2, asz, kArrowNone, dle, false);
  };
  if (split) {
    if (sd1) {
      hide_end();
    } else {
      set_arc(arc_end, a_max, E - phi2);
      DimDrawArrow(arrow_end, pt(E - delta2), P1, asz, p.blk2, dle, false);
    }
    if (sd2) {
      hide_start();
    } else {
      set_arc(arc_start, S + phi1, a_min);
      DimDrawArrow(arrow_start, pt(S + delta1), P2, asz, p.blk1, dle, false);
    }
  } else if (p.tix && p.soxd && !p.tofl) {
    hide_end();
    hide_start();
  } else {
    const double tail = DimChordAngle(R, 2 * asz);
    if (sd1) {
      hide_end();
    } else {
      set_arc(arc_end, E + phi2, E + tail);
      DimDrawArrow(arrow_end, pt(E + delta2), P1, asz, p.blk2, dle, false);
    }
    if (sd2) {
      hide_start();
    } else {
      set_arc(arc_start, S - tail, S - phi1);
      DimDrawArrow(arrow_start, pt(S - delta1), P2, asz, p.blk1, dle, false);
    }
  }
  for (GraphicRecord* arrow : {arrow_start, arrow_end}) {
    GraphicSetPenColor(arrow, static_cast<int32_t>(p.clrd));
    GraphicSetBrushColor(arrow, static_cast<int32_t>(p.clrd));
  }

  // The text laid out once more where it stands; the box hides the
  // arrowheads in it and breaks the extension lines; dots clip them.
  SetText(text, DimPointOf(GraphicVertexAt(text, 0)), height, shown);
  block.SetAngle(0);
  block.Place(nullptr, 5);
  block.HideIfInside(arrow_start);
  block.HideIfInside(arrow_end);
  block.CutLines(ext1);
  block.CutLines(ext2);
  const std::pair<GraphicRecord*, int32_t> arrows[2] = {{arrow_start, p.blk1}, {arrow_end, p.blk2}};
  for (const auto& [arrow, kind] : arrows) {
    if (!DimArrowDot(kind) || GraphicVertexCount(arrow, 0, 0xFFFF) < 3) continue;
    for (GraphicRecord* line : {ext1, ext2}) GraphicClipToGraphic(line, arrow);
  }
  uintptr_t it = 0;
  for (VertexRecord* tv = GraphicVertexFirst(text, &it, 0, 0xFFFF); tv; tv = GraphicVertexNext(text, &it, 0, 0xFFFF))
    DimMarkVertex(tv);
}

}  // namespace qv::rulegen
