// The diameter and radial dimensions of a circle or arc: from the centre, a
// point on the circle and the leader end, a dimension line (across the
// circle or from the centre) with its leader and landing, one or two
// arrowheads, a centre cross, the measured value with its prefix and its
// tolerance texts.  The radial kind keeps whether its arrowhead lies inside
// the circle, and moves it there when its text is moved into the circle.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dim.h"
#include "dim_helpers.h"
#include "ole/ole.h"

namespace qv::rulegen {
namespace {

constexpr double kTiny = kDimTiny;
// Points farther out than this are not measured.
constexpr double kFar = 1e100;
// Lengths and factors read from the block are kept within this.
constexpr double kLargest = 1e12;
// A length of exactly 0 divides as this.
constexpr double kNoLength = 1e-5;
constexpr uint16_t kVarLinearUnit = 20531;  // $LUNAME
constexpr int32_t kTextBuffer = 256;
constexpr char kDiameterSign = '\xD8';  // code page 1252
constexpr char kRadiusSign = 'R';
constexpr int32_t kLineVertices = 10, kArrowVertices = 5, kMarkVertices = 4;

// Property numbers read.
enum : int32_t {
  kAso = 1, kAsz = 2, kBlk1 = 4, kBlk2 = 5, kClrd = 6, kClrt = 8, kDle = 9, kGap = 12, kScale = 13, kTad = 20,
  kTfac = 21, kTih = 22, kTix = 23, kTm = 24, kTp = 25, kTofl = 26, kToh = 27, kTol = 28, kTvp = 30, kTxt = 31,
  kZin = 32, kArrowInside = 33, kLfac = 35, kRnd = 36, kAun = 39,
};

// The text, the dimension line, the far and the near arrowhead, the centre
// mark and up to two tolerance texts.
constexpr int32_t kRunKinds[7] = {GRAPHIC_KIND_TEXT,   GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_VERTEX,
                                  GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_TEXT,   GRAPHIC_KIND_TEXT};
constexpr int32_t kFixedChildren = 5;

struct Props {
  double asz, dle, gap, txt, scale, tfac, tm, tp, tvp, lfac, rnd;
  uint32_t clrd, clrt;
  int32_t blk1, blk2;
  bool aso, tih, tix, tofl, toh, tol, zin, aun;
  uint16_t tad;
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
  p->blk2 = Readable(r[kBlk2]) ? static_cast<int32_t>(Int(r[kBlk2])) : 4;
  p->asz = Real(r, kAsz, 0.18);
  p->dle = Real(r, kDle, 0);
  p->gap = Real(r, kGap, 0.09);
  p->txt = Real(r, kTxt, 0.18);
  p->tfac = Real(r, kTfac, 1);
  p->tm = Real(r, kTm, 0);
  p->tp = Real(r, kTp, 0);
  p->tvp = Real(r, kTvp, 0);
  p->lfac = Real(r, kLfac, 1);
  p->rnd = Real(r, kRnd, 0);
  p->clrd = Int(r[kClrd]);
  p->clrt = Int(r[kClrt]);
  p->aso = Int(r[kAso]) != 0;
  p->tih = Int(r[kTih]) != 0;  // $DIMTIH or $DIMTOH
  p->tix = Int(r[kTix]) != 0;
  p->tofl = Int(r[kTofl]) != 0;
  p->toh = Int(r[kToh]) != 0;  // $DIMTOH or $DIMTIH
  p->tol = Int(r[kTol]) != 0;
  p->zin = Int(r[kZin]) != 0;
  p->aun = Int(r[kAun]) != 0;
  p->tad = static_cast<uint16_t>(Int(r[kTad]));
  // The overall scale: 0 counts as 1, otherwise held within 1e-7 .. 1e7.
  double s = r[kScale].dblVal;
  if (std::isnan(s) || std::fabs(s) <= kTiny) s = 1;
  const double lo = 1e-7, hi = 1e7;
  if (DoubleVsDouble(&s, &lo) < 0) s = lo;
  if (DoubleVsDouble(&s, &hi) > 0) s = hi;
  p->scale = s;
  return true;
}

// $$ArrowInside as a boolean, through the engine's value conversion.
bool ReadArrowInside(GraphicRecord* g) {
  VARIANT stored;
  if (!DimReadValue(g, kArrowInside, &stored)) return false;
  int32_t b = 0;
  if (!GraphicGetPropertyConvertType(&stored, VT_BOOL, &b)) return false;
  return b != 0;
}
void WriteArrowInside(GraphicRecord* g, bool inside) {
  VARIANT v;
  VariantInit(&v);
  v.vt = static_cast<VARTYPE>(DimEntryOf(kArrowInside)->type);
  const int32_t b = inside ? 1 : 0;
  if (GraphicSetPropertyConvertType(VT_BOOL, &b, &v)) DimWriteValue(g, kArrowInside, v);
}

void Put(VertexRecord* v, DimPoint p) { VertexSet(v, p.x, p.y, p.z); }
void Mark(VertexRecord* v, uint32_t set, uint32_t cleared) {
  if (v) prVertexSetSomeFlags(v, set, set | cleared);
}
bool Far(DimPoint p) { return !DimFinite(p) || std::fabs(p.x) > kFar || std::fabs(p.y) > kFar || std::fabs(p.z) > kFar; }
// A divisor: a length of exactly 0 counts as 1e-5.
double Divisor(double length) { return length == 0 ? kNoLength : length; }
DimPoint Flat(DimPoint p) { return {p.x, p.y, 0}; }
DimPoint Perp(DimPoint u) { return {-u.y, u.x, 0}; }
bool TickLike(int32_t kind) { return kind == kArrowNone || kind == kArrowTick; }
int32_t Compare(double a, double b) { return DoubleVsDouble(&a, &b); }

std::vector<VertexRecord*> VerticesOf(GraphicRecord* g) {
  std::vector<VertexRecord*> out;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
    out.push_back(v);
  return out;
}

// A line child of a new run: `count` copies of the centre vertex, pen up and
// without the display marks.
void NewRun(GraphicRecord* line, const VertexRecord* centre, int32_t count) {
  VertexRecord* copy = VertexNewFromEx(centre);
  if (!copy) return;
  Mark(copy, 0, kMark80 | kMark10 | kMark20 | kPenDown);
  for (int32_t i = 0; i < count; ++i)
    if (!GraphicVertexAdd(line, copy)) break;
  VertexDispose(&copy);
}

// The measured text: the graphic's own text, or the prefix and the value
// in the drawing's linear format, padded with zeros.
std::string MeasuredText(GraphicRecord* g, double value, bool diameter, const Props& p) {
  char own[kTextBuffer] = "";
  if (DimGetUserText(g, own, kTextBuffer) > 0) return own;
  DrawingRecord* drawing = GraphicGetDrawing(g);
  TableRecord* vars = DrawingGetTable(drawing, "_DrawingDefaults_");
  char number[kTextBuffer] = "";
  if (p.aun)
    DrawingStdNumericToTextEx(drawing, value, number, kTextBuffer - 2, 0, kVarLinearUnit);
  else
    UnitsNumericToTextEx(vars, kVarLinearUnit, kVarLinearUnit, value, number, kTextBuffer - 2, nullptr, 0);
  number[kTextBuffer - 2] = '\0';
  DimPadTrailingZeros(number, vars, p.zin ? 1 : 0);
  std::string shown(1, diameter ? kDiameterSign : kRadiusSign);
  shown += number;
  if (shown.size() > kTextBuffer - 1) shown.resize(kTextBuffer - 1);
  return shown;
}

bool SameText(GraphicRecord* text, const std::string& s) {
  char now[kTextBuffer + 1] = "";
  return TextGetText(text, now, sizeof now) == static_cast<int32_t>(s.size()) && s == now;
}

// The text set at the point (width 0, its height, the angle), its
// justification kept; a text that stands already is not handed over again.
void SetText(GraphicRecord* text, DimPoint at, double height, double angle, const std::string& shown) {
  VertexRecord* v = VertexNewEx(at.x, at.y, at.z);
  if (!v) return;
  TextSetVWHAEx(text, v, 0, height, angle, SameText(text, shown) ? nullptr : shown.c_str(), TEXT_JUSTIFY_NONE);
  VertexDispose(&v);
}

void SetInfo(GraphicRecord* g, const std::string& s) {
  char now[kTextBuffer + 1] = "";
  if (GraphicGetInfoString(g, now, sizeof now, nullptr) != static_cast<int32_t>(s.size()) || s != now)
    GraphicSetInfoString(g, s.c_str());
}

}  // namespace

void DimDiameterRegen(GraphicRecord* graphic) { DimRadialBuild(graphic, true); }
void DimRadiusRegen(GraphicRecord* graphic) { DimRadialBuild(graphic, false); }

void DimRadialBuild(GraphicRecord* g, bool dia) {
  if (!g || GraphicVertexCount(g, 0, 0xFFFF) < 5) return;
  VertexRecord* v[5] = {};
  for (int32_t i = 0; i < 5; ++i) v[i] = GraphicVertexAt(g, i);
  for (VertexRecord* x : v)
    if (!x || Far(DimPointOf(x))) return;  // points that are no numbers measure nothing
  VertexRecord *vc = v[0], *vv = v[1], *vp = v[2], *vg = v[3], *vf = v[4];

  // Set-up: the properties, the vertex marks, the radius.
  Props p{};
  if (!ReadProps(g, &p)) return;
  if (p.aso)
    Mark(vc, kMark10 | kHandle, kPenDown | kMark20 | kMark80 | kNoExtents);
  else
    Mark(vc, kMark10 | kHandle | kMark80, kPenDown | kMark20 | kNoExtents);
  Mark(vv, kMark10 | kHandle | kMark80, kPenDown | kMark20 | kNoExtents);
  Mark(vp, kMark10 | kMark20 | kMark80, kPenDown | kHandle | kNoExtents);
  Mark(vg, kNoExtents, kPenDown | kMark10 | kMark20 | kHandle | kMark80);
  Mark(vf, kMark10 | kMark20 | kMark80, kPenDown | kHandle | kNoExtents);
  const double s = p.scale;
  const double asz = p.asz * s, dle = p.dle * s, txt = p.txt * s;
  double gap = p.gap * s, tvp = p.tvp;
  const DimPoint C0 = DimPointOf(vc);
  DimPoint V1 = DimPointOf(vv);
  const DimPoint r0 = Flat(V1 - C0);
  double R = std::hypot(r0.x, r0.y);
  const double measured = R;
  if (R == 0) R = kNoLength;
  const DimPoint u0 = (1 / R) * r0;

  // The measured text.
  TableRecord* vars = DrawingGetTable(GraphicGetDrawing(g), "_DrawingDefaults_");
  const double value = DimRoundOff((dia ? 2 : 1) * measured * p.lfac, p.rnd, vars);
  const std::string shown = MeasuredText(g, value, dia, p);

  // The children.  A line child without vertices is new (or as good as
  // new): it starts as copies of the centre; the others are trimmed.
  const int32_t tolerances = p.tol ? (Compare(p.tp, p.tm) != 0 ? 2 : 1) : 0;
  GraphicRecord* ch[7] = {};
  if (!DimFindChildren(g, kRunKinds, kFixedChildren, tolerances, ch)) return;
  GraphicRecord *text = ch[0], *line = ch[1], *arrow1 = ch[2], *arrow2 = ch[3], *mark = ch[4];
  const bool new_run = GraphicVertexCount(line, 0, 0xFFFF) == 0;
  const int32_t counts[4] = {kLineVertices, kArrowVertices, kArrowVertices, kMarkVertices};
  for (int32_t i = 0; i < 4; ++i) {
    GraphicRecord* c = ch[1 + i];
    if (GraphicVertexCount(c, 0, 0xFFFF) == 0) {
      NewRun(c, vc, counts[i]);
    } else {
      DimTrimVertices(c, counts[i]);
      if (c == mark)
        for (VertexRecord* m : VerticesOf(mark)) Put(m, C0);
    }
  }
  const DimPoint at = new_run ? C0 : DimPointOf(GraphicVertexAt(text, 0));
  const double height = DimTextHeight(shown.c_str(), txt);
  SetText(text, at, height, 0, shown);
  SetInfo(g, shown);
  if (VertexRecord* first = GraphicVertexAt(text, 0)) Put(first, at);
  TextExternalJustify(text, 5);

  // Colours; the extents are to be found again.
  for (GraphicRecord* t : {text, ch[5], ch[6]})
    if (t) GraphicSetPenColor(t, static_cast<int32_t>(p.clrt));
  for (GraphicRecord* c : {line, arrow1, arrow2, mark}) GraphicSetPenColor(c, static_cast<int32_t>(p.clrd));
  for (GraphicRecord* a : {arrow1, arrow2}) GraphicSetBrushColor(a, static_cast<int32_t>(p.clrd));
  GraphicSetExtentsDirty(g, 1);
  for (GraphicRecord* c : ch)
    if (c) GraphicSetExtentsDirty(c, 1);

  // The text block.
  DimTextBlock block(g, text, ch[5], ch[6]);
  if (!block.Ok()) return;
  block.SetTolerance(p.tp, p.tm, p.tol ? 1 : 0, txt, p.tfac);
  block.SetAngle(0);
  block.Place(nullptr, 5);
  double W = block.Width();
  block.SetGap(gap, 0);
  const bool ti = p.tix;
  bool tofl = p.tofl;
  if (!ti && Compare(R, asz) <= 0) tofl = false;

  // The leader direction and the arrowhead inside or outside.
  DimPoint c = C0, P = DimPointOf(vp);
  DimPoint d = Flat(P - c);
  double D = std::hypot(d.x, d.y);
  bool ai = false;
  if (!dia && !ti) {
    ai = ReadArrowInside(g);
    if (ai && Compare(D, R) >= 0 && DimDot(d, r0) > 0)
      ai = false;
    else if (Compare(D, R) < 0)
      ai = true;
    WriteArrowInside(g, ai);
  }
  DimPoint u, T0;
  double sigma = 1;
  if (ai) {
    if (D < 0.1 * R) {
      P = C0 + DimDot(Flat(P - C0), u0) * u0;
      P.z = DimPointOf(vp).z;
      T0 = C0 - R * u0;
    } else {
      const DimPoint w = (1 / Divisor(D)) * d;
      if (DimDot(d, r0) >= 0) {
        V1 = C0 + R * w;
        T0 = C0 - R * w;
      } else {
        V1 = C0 - R * w;
        T0 = C0 + R * w;
      }
    }
    sigma = Compare(V1.x, C0.x) >= 0 ? -1 : 1;
    c = V1;
    d = Flat(P - V1);
    D = std::hypot(d.x, d.y);
    // A leader end on the circle point leads inwards.
    u = D == 0 ? -1 * u0 : (1 / D) * d;
    if (2 * asz > D) {
      D = 2 * asz;
      P = V1 + D * u;
    }
  } else {
    // A leader end on the centre gives no direction: the circle point
    // keeps its own.
    u = D == 0 ? u0 : (1 / D) * d;
    V1 = C0 + R * u;
    T0 = C0 - R * u;
    if (R + 2 * asz > D) {
      D = R + 2 * asz;
      P = C0 + D * u;
    }
    sigma = Compare(V1.x, C0.x) <= 0 ? -1 : 1;
  }
  Put(vv, V1);
  Put(vp, P);
  double Hb = block.Height();
  if (!ti && sigma < 0) W = -W, gap = -gap, Hb = -Hb, tvp = -tvp;
  const double a = sigma * asz;

  // The text position, unless the user has dragged the text.
  const bool dragged = !VertexEqual(vf, vg);
  DimPoint X = DimPointOf(vf);
  if (!dragged) {
    const double o = p.tad ? std::fabs(gap) + std::fabs(Hb) / 2 : tvp * Hb;
    if (!ti) {
      if (p.toh && p.tad == 0) {
        X = P + DimPoint{W / 2 + a + gap, tvp * Hb, 0};
      } else if (p.toh) {
        X = P + DimPoint{W / 2 + gap, std::fabs(gap) + std::fabs(Hb) / 2, 0};
      } else {
        X = c + (std::fabs(W) / 2 + D + std::fabs(gap)) * u;
        const bool left = Compare(V1.x, C0.x) < 0;
        if (std::fabs(o) > kTiny) X = X + ((left == ai ? 1 : -1) * o) * Perp(u);
      }
    } else {
      X = dia ? C0 : C0 + (0.5 * R) * u;
      if (!p.tih && std::fabs(o) > kTiny) X = X + ((Compare(V1.x, C0.x) >= 0 ? 1 : -1) * o) * Perp(u);
    }
    X.z = C0.z;
    Put(vg, X);
    Put(vf, X);
  }
  const bool horizontal = ti ? p.tih : p.toh;
  double angle = 0;
  if (!horizontal) {
    angle = u.x == 0 && u.y == 0 ? 0 : std::atan2(u.y, u.x);
    if (Compare(u.x, 0) < 0) angle += M_PI;
  }
  SetInfo(g, shown);
  SetText(text, X, height, angle, shown);
  block.SetAngle(angle);
  block.Place(&X, 5);

  // The dimension line: a line child cut short by a file is left as it is.
  const std::vector<VertexRecord*> L = VerticesOf(line);
  if (static_cast<int32_t>(L.size()) < kLineVertices) return;
  const bool k1_tick = TickLike(p.blk1), k2_tick = TickLike(p.blk2);
  const bool reach = ti || tofl;
  DimPoint at_l[kLineVertices];
  bool down[kLineVertices] = {};
  at_l[0] = dia ? C0 - (R + dle) * u : C0;
  at_l[1] = dia ? T0 : C0;
  down[1] = dia && reach && k1_tick && dle != 0;
  at_l[2] = dia ? C0 - (R - asz) * u : C0;
  down[2] = dia && reach && k1_tick;
  at_l[3] = C0;
  down[3] = dia ? reach : reach && !ai;
  at_l[4] = C0;
  at_l[6] = V1;
  at_l[7] = ai ? c + asz * u : c + (R + asz) * u;
  if (ti)
    down[7] = k2_tick && dle != 0;
  else if (tofl)
    down[7] = !(ai && !k2_tick);
  else
    down[7] = k2_tick;
  at_l[8] = P;
  down[8] = !ti;
  // L5 and L6.
  if (!ti && !tofl) {
    if (!ai && k2_tick) {
      at_l[5] = c + (R - dle) * u;
      down[6] = true;
    } else if (ai && k2_tick) {
      at_l[5] = c - dle * u;
      down[6] = true;
    } else {
      at_l[5] = T0;
    }
  } else if (ai) {
    at_l[5] = k2_tick ? c - dle * u : T0;
    down[6] = k2_tick;
  } else {
    at_l[5] = c + (R - asz) * u;
    down[6] = k2_tick;
  }
  // The interior line.
  if (!ti) {
    down[4] = down[5] = tofl && !ai;
  } else if (!p.tih && (p.tad || std::fabs(tvp) * std::fabs(Hb) > std::fabs(Hb) / 2)) {
    down[4] = down[5] = true;
  } else if (dragged) {
    down[5] = true;
  } else {
    double t1 = 0, t2 = 0;
    const DimPoint l1 = at_l[1];
    if (block.SegmentHit(l1, V1, &t1, &t2)) {
      at_l[3] = l1 + t1 * (V1 - l1);
      at_l[4] = l1 + t2 * (V1 - l1);
    } else {
      down[4] = true;
    }
    down[5] = true;
  }
  // The landing.
  if (horizontal)
    at_l[9] = p.tad ? P + DimPoint{W + gap, 0, 0} : P + DimPoint{a, 0, 0};
  else
    at_l[9] = p.tad ? c + (std::fabs(W) + std::fabs(gap) + D) * u : P;
  down[9] = !ti && (p.toh || p.tad);
  for (int32_t i = 0; i < kLineVertices; ++i) {
    DimPoint q = at_l[i];
    q.z = C0.z;
    Put(L[i], q);
    Mark(L[i], down[i] ? kPenDown : 0, kPenDown);
  }
  Mark(L[0], 0, kMark80 | kMark10 | kMark20);

  // Arrowheads and the centre mark.
  int32_t drawn1 = kArrowNone, drawn2 = p.blk2;
  bool shown_mark = false;
  if (!ti && !tofl) {
    DimDrawArrow(arrow1, at_l[2], at_l[1], asz, kArrowNone, dle, false);
    DimDrawArrow(arrow2, p.blk2 == kArrowTick ? C0 : at_l[7], V1, asz, p.blk2, dle, false);
    shown_mark = dia || !ai;
  } else {
    drawn1 = dia ? p.blk1 : kArrowNone;
    DimDrawArrow(arrow1, at_l[2], at_l[1], asz, drawn1, dle, false);
    DimDrawArrow(arrow2, ai ? at_l[7] : at_l[5], V1, asz, p.blk2, dle, false);
  }
  DimCentreMark(mark, C0, asz, shown_mark);

  // The box breaks the line; arrowheads in it vanish or are cut; dots clip.
  block.CutLines(line);
  const std::pair<GraphicRecord*, int32_t> arrows[2] = {{arrow1, drawn1}, {arrow2, drawn2}};
  for (const auto& [arrow, kind] : arrows) {
    if (DimArrowFilled(kind))
      block.HideIfInside(arrow);
    else
      block.CutLines(arrow);
  }
  block.CutLines(mark);
  for (const auto& [arrow, kind] : arrows)
    if (DimArrowDot(kind) && GraphicVertexCount(arrow, 0, 0xFFFF) >= 3) GraphicClipToGraphic(line, arrow);
}

}  // namespace qv::rulegen
