// The linear dimension: two extension lines, a dimension line in two
// halves with an arrowhead at each end, the measured value and its
// tolerance texts, rebuilt from the graphic's four to six vertices and its
// dimension properties.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dim.h"
#include "dim_helpers.h"
#include "ole/ole.h"

namespace qv::rulegen {
namespace {

constexpr double kTiny = kDimTiny;
// Points farther out than this are not measured (their differences and
// products would leave the doubles).
constexpr double kFar = 1e100;
// Lengths and factors read from the block are kept within this.
constexpr double kLargest = 1e12;
constexpr uint16_t kVarLinearUnit = 20531;  // $LUNAME
constexpr int32_t kTextBuffer = 256;

// Property numbers read.
enum : int32_t {
  kAsz = 2, kBlk1 = 4, kBlk2 = 5, kClrd = 6, kClre = 7, kClrt = 8, kDle = 9, kExe = 10, kExo = 11, kGap = 12,
  kScale = 13, kSd1 = 14, kSd2 = 15, kSe1 = 16, kSe2 = 17, kSoxd = 18, kTad = 20, kTfac = 21, kTih = 22,
  kTix = 23, kTm = 24, kTp = 25, kTofl = 26, kToh = 27, kTol = 28, kTvp = 30, kTxt = 31, kZin = 32,
  kArrowInside = 33, kLfac = 35, kRnd = 36, kAun = 39,
};

// The properties through the read rules; a value that is no number, or one
// beyond the largest length, reads as its fallback or is held there.
struct Reader {
  VARIANT values[kDimProperties + 1];
  uint32_t Int(int32_t number) const {
    const VARIANT& v = values[number];
    return v.vt == VT_UI4 ? v.ulVal : v.uiVal;
  }
  double Real(int32_t number, double fallback) const {
    const double v = values[number].dblVal;
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, -kLargest, kLargest);
  }
};

struct Props {
  double asz, dle, exe, exo, gap, txt, scale, tfac, tm, tp, tvp, lfac, rnd;
  uint32_t clrd, clre, clrt;
  int32_t blk1, blk2;
  bool sd1, sd2, se1, se2, soxd, tih, tix, tofl, toh, tol, zin, aun;
  uint16_t tad;
};

bool ReadProps(GraphicRecord* g, Props* p) {
  Reader r;
  if (!DimReadAllValues(g, r.values)) return false;
  p->blk1 = static_cast<int32_t>(r.Int(kBlk1));
  p->blk2 = static_cast<int32_t>(r.Int(kBlk2));
  p->asz = r.Real(kAsz, 0);
  p->dle = r.Real(kDle, 0);
  p->exe = r.Real(kExe, 0);
  p->exo = r.Real(kExo, 0);
  p->gap = r.Real(kGap, 0);
  p->txt = r.Real(kTxt, 0);
  p->tfac = r.Real(kTfac, 1);
  p->tm = r.Real(kTm, 0);
  p->tp = r.Real(kTp, 0);
  p->tvp = r.Real(kTvp, 0);
  p->lfac = r.Real(kLfac, 1);
  p->rnd = r.Real(kRnd, 0);
  p->clrd = r.Int(kClrd);
  p->clre = r.Int(kClre);
  p->clrt = r.Int(kClrt);
  p->sd1 = r.Int(kSd1) != 0;
  p->sd2 = r.Int(kSd2) != 0;
  p->se1 = r.Int(kSe1) != 0;
  p->se2 = r.Int(kSe2) != 0;
  p->soxd = r.Int(kSoxd) != 0;
  p->tih = r.Int(kTih) != 0;
  p->tix = r.Int(kTix) != 0;
  p->tofl = r.Int(kTofl) != 0;
  p->toh = r.Int(kToh) != 0;
  p->tol = r.Int(kTol) != 0;
  p->zin = r.Int(kZin) != 0;
  p->aun = r.Int(kAun) != 0;
  p->tad = static_cast<uint16_t>(r.Int(kTad));
  // The overall scale, held within 1e-7 .. 1e7 (a scale that is no number
  // is 1).
  double s = r.values[kScale].dblVal;
  if (std::isnan(s)) s = 1;
  const double lo = 1e-7, hi = 1e7;
  if (DoubleVsDouble(&s, &lo) < 0) s = lo;
  if (DoubleVsDouble(&s, &hi) > 0) s = hi;
  p->scale = s;
  return true;
}

void Put(VertexRecord* v, DimPoint p) { VertexSet(v, p.x, p.y, p.z); }
void PenUp(VertexRecord* v) {
  if (v) prVertexSetSomeFlags(v, 0, kPenDown);
}

// The run of children: six vertex graphics, the text, and up to two
// tolerance texts.
constexpr int32_t kRunKinds[9] = {GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_VERTEX,
                                  GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_VERTEX,
                                  GRAPHIC_KIND_TEXT,   GRAPHIC_KIND_TEXT,   GRAPHIC_KIND_TEXT};
constexpr int32_t kFixedChildren = 7;

// A line child brought to `count` vertices, re-marked, and pen down from
// its `from`-th vertex on.
void ResetLine(GraphicRecord* line, int32_t count, int32_t from) {
  DimTrimVertices(line, count);
  int32_t have = GraphicVertexCount(line, 0, 0xFFFF);
  if (have < count) {
    VertexRecord* origin = VertexNewEx(0, 0, 0);
    if (origin) {
      for (; have < count; ++have) GraphicVertexAdd(line, origin);
      VertexDispose(&origin);
    }
  }
  uintptr_t it = 0;
  int32_t i = 0;
  for (VertexRecord* v = GraphicVertexFirst(line, &it, 0, 0xFFFF); v; v = GraphicVertexNext(line, &it, 0, 0xFFFF), ++i) {
    DimMarkVertex(v);
    if (i >= from) prVertexSetSomeFlags(v, kPenDown, kPenDown);
  }
}

// The four vertices of a dimension-line half; bit i of `up` lifts the pen
// at vertex i.
void SetHalf(GraphicRecord* half, DimPoint a, DimPoint b, DimPoint c, DimPoint d, uint32_t up = 0) {
  const DimPoint at[4] = {a, b, c, d};
  for (int32_t i = 0; i < 4; ++i) {
    VertexRecord* v = GraphicVertexAt(half, i);
    if (!v) return;
    Put(v, at[i]);
    if (up & (1u << i)) PenUp(v);
  }
}

bool Far(DimPoint p) { return !DimFinite(p) || std::fabs(p.x) > kFar || std::fabs(p.y) > kFar || std::fabs(p.z) > kFar; }

// The measured text: the graphic's own text, or the value in the drawing's
// linear format (with its unit name for $DIMAUN), padded with zeros.
std::string MeasuredText(GraphicRecord* g, double value, const Props& p) {
  char text[kTextBuffer] = "";
  if (DimGetUserText(g, text, kTextBuffer) > 0) return text;
  DrawingRecord* drawing = GraphicGetDrawing(g);
  TableRecord* vars = DrawingGetTable(drawing, "_DrawingDefaults_");
  if (p.aun)
    DrawingStdNumericToTextEx(drawing, value, text, kTextBuffer, 0, kVarLinearUnit);
  else
    UnitsNumericToTextEx(vars, kVarLinearUnit, kVarLinearUnit, value, text, kTextBuffer, nullptr, 0);
  text[kTextBuffer - 1] = '\0';
  DimPadTrailingZeros(text, vars, p.zin ? 1 : 0);
  return text;
}

bool SameText(GraphicRecord* text, const std::string& s) {
  char now[kTextBuffer + 1] = "";
  return TextGetText(text, now, sizeof now) == static_cast<int32_t>(s.size()) && s == now;
}

bool SameInfo(GraphicRecord* g, const std::string& s) {
  char now[kTextBuffer + 1] = "";
  return GraphicGetInfoString(g, now, sizeof now, nullptr) == static_cast<int32_t>(s.size()) && s == now;
}

}  // namespace

void DimLinearRegen(GraphicRecord* g) {
  if (!g || GraphicVertexCount(g, 0, 0xFFFF) < 4) return;
  VertexRecord* v[6] = {};
  const int32_t count = std::min(GraphicVertexCount(g, 0, 0xFFFF), 6);
  for (int32_t i = 0; i < count; ++i) v[i] = GraphicVertexAt(g, i);
  const DimPoint Q = DimPointOf(v[0]), P1 = DimPointOf(v[1]), P2 = DimPointOf(v[2]);
  DimPoint L = DimPointOf(v[3]);
  // Points that are no numbers measure nothing: the graphic stays as it is.
  if (Far(Q) || Far(P1) || Far(P2) || Far(L)) return;
  const bool dragged = v[4] && v[5] && !Far(DimPointOf(v[4])) && !Far(DimPointOf(v[5]));

  // Set-up: the vertex marks, the properties and the children.
  prVertexSetSomeFlags(v[0], kNoExtents, kPenDown | kMark10 | kMark20 | kHandle | kMark80 | kNoExtents);
  for (int i : {1, 2}) prVertexSetSomeFlags(v[i], kHandle | kMark80, kPenDown | kMark10 | kMark20 | kNoExtents | kHandle | kMark80);
  prVertexSetSomeFlags(v[3], kMark80 | kNoExtents, kPenDown | kMark10 | kMark20 | kHandle | kMark80 | kNoExtents);
  if (v[4]) prVertexSetSomeFlags(v[4], kMark10 | kMark80 | kNoExtents, kPenDown | kMark20 | kHandle | kMark10 | kMark80 | kNoExtents);
  if (v[5]) prVertexSetSomeFlags(v[5], kNoExtents, kPenDown | kMark10 | kMark20 | kHandle | kMark80 | kNoExtents);
  Props p{};
  if (!ReadProps(g, &p)) return;
  const int32_t tolerances = p.tol ? (DoubleVsDouble(&p.tp, &p.tm) != 0 ? 2 : 1) : 0;
  GraphicRecord* ch[9] = {};
  if (!DimFindChildren(g, kRunKinds, kFixedChildren, tolerances, ch)) return;
  GraphicRecord *ext1 = ch[0], *ext2 = ch[1], *half1 = ch[2], *half2 = ch[3], *text = ch[6];
  ResetLine(ext1, 2, 1);
  ResetLine(ext2, 2, 1);
  ResetLine(half1, 4, 0);
  ResetLine(half2, 4, 0);

  const double s = p.scale;
  const double asz = p.asz * s, exe = p.exe * s, exo = p.exo * s, gap = p.gap * s, txt = p.txt * s,
               dle = p.dle * s;

  // The extension-line direction n, at right angles to the measuring
  // direction Q -> P1.
  DimPoint n{Q.y - P1.y, P1.x - Q.x, P1.z - Q.z};
  const double nl = DimLength(n);
  if (nl <= kTiny)
    n.x = 1;
  else
    n = (1 / nl) * n;
  // The measured vector m and the dimension-line direction e.
  const DimPoint d = P1 - P2;
  DimPoint m{};
  DimPoint e{-n.y, n.x, 0};
  if (DimLength(d) > kTiny) {
    DimPoint along = DimDot(d, n) * n;
    for (double* c : {&along.x, &along.y, &along.z})
      if (std::fabs(*c) <= kTiny) *c = 0;
    m = d - along;
    const double ml = DimLength(m);
    if (ml > kTiny) e = (1 / ml) * m;
  }
  const double measured = DimLength(m);
  // The dimension line point on the extension line through P2.
  L = P2 + DimDot(L - P2, n) * n;
  Put(v[3], L);
  const DimPoint D1 = L + m, D2 = L;

  // Extension lines.
  DimExtensionLine(ext1, P1, D1, exo, exe);
  DimExtensionLine(ext2, P2, D2, exo, exe);
  GraphicSetPenColor(ext1, static_cast<int32_t>(p.clre));
  GraphicSetPenColor(ext2, static_cast<int32_t>(p.clre));
  if (p.se1) PenUp(GraphicVertexAt(ext1, 1));
  if (p.se2) PenUp(GraphicVertexAt(ext2, 1));
  if (DimDot(D2 - P2, n) < 0) n.x = -n.x, n.y = -n.y;

  // The text direction: along -m, reading from left to right and, on a
  // vertical line, from bottom to top.
  double direction = 0;
  if (measured > kTiny) {
    direction = std::atan2(-m.y, -m.x);
  } else {
    const DimPoint w = L - P2;
    direction = DimLength(w) > kTiny ? std::atan2(-w.x, w.y) : std::atan2(-n.x, n.y);
  }
  if (m.x > kTiny || (std::fabs(m.x) <= kTiny && m.y >= -kTiny)) direction += M_PI;
  GraphicSetPenColor(half1, static_cast<int32_t>(p.clrd));
  GraphicSetPenColor(half2, static_cast<int32_t>(p.clrd));
  double a1 = p.blk1 != 0 ? asz : 0, a2 = p.blk2 != 0 ? asz : 0;

  // The measured text.
  const double inside_angle = p.tih ? 0 : direction;
  TableRecord* vars = DrawingGetTable(GraphicGetDrawing(g), "_DrawingDefaults_");
  const double value = DimRoundOff(measured * p.lfac, p.rnd, vars);
  const std::string shown = MeasuredText(g, value, p);
  const DimPoint middle = L + 0.5 * m;
  GraphicSetPenColor(text, static_cast<int32_t>(p.clrt));
  VertexRecord* at = VertexNewEx(middle.x, middle.y, middle.z);
  if (!at) return;
  // (A text that stands already is not handed over again.)
  const bool same_text = SameText(text, shown);
  TextSetVWHAEx(text, at, 0, DimTextHeight(shown.c_str(), txt), inside_angle, same_text ? nullptr : shown.c_str(),
                TEXT_JUSTIFY_NONE);
  VertexDispose(&at);
  if (!SameInfo(g, shown)) GraphicSetInfoString(g, shown.c_str());
  DimTextBlock block(g, text, ch[7], ch[8]);
  if (!block.Ok()) return;
  block.SetTolerance(p.tp, p.tm, p.tol ? 1 : 0, txt, p.tfac);
  block.SetAngle(inside_angle);
  block.SetGap(gap, 0);
  block.Place(&middle, 5);
  double W = block.Width(), H = block.Height();

  // Fit: the arrows and the text between the extension lines, when the
  // text box lies within the line between the arrows.  The arrows are
  // measured against the measured distance, not the value shown.
  const DimPoint in1 = D1 - a1 * e, in2 = D2 + a2 * e;
  double t1 = 0.5, t2 = 0.5;
  bool arrows_inside = false, text_inside = false, interior = false;
  if (a1 + a2 < measured) {
    const double zero = 0;
    double f1 = 0, f2 = 0;
    if (block.SegmentHit(in1, in2, &f1, &f2)) {
      const double span = 1 - std::fabs(f2 - f1);
      if (DoubleVsDouble(&f1, &zero) >= 0 && DoubleVsDouble(&f2, &zero) >= 0 && DoubleVsDouble(&span, &zero) >= 0) {
        arrows_inside = text_inside = interior = true;
        t1 = f1, t2 = f2;
      }
    }
  }
  text_inside = arrows_inside || p.tix;
  interior = interior || p.tofl;

  // Arrowheads.
  GraphicRecord *arrow_d1 = nullptr, *arrow_d2 = nullptr;
  DimPoint k1, k2;
  bool right = false;
  if (arrows_inside) {
    arrow_d2 = ch[5];
    arrow_d1 = ch[4];
    k2 = DimDrawArrow(arrow_d2, D1, D2, asz, p.blk2, dle, false);
    k1 = DimDrawArrow(arrow_d1, D2, D1, asz, p.blk1, dle, false);
    right = DoubleVsDouble(&D1.x, &D2.x) > 0;
  } else {
    arrow_d2 = ch[4];
    arrow_d1 = ch[5];
    k2 = DimDrawArrow(arrow_d2, D2 - e, D2, asz, p.blk2, dle, false);
    k1 = DimDrawArrow(arrow_d1, D1 + e, D1, asz, p.blk1, dle, false);
    const double before = D2.x - e.x;
    right = DoubleVsDouble(&D2.x, &before) > 0;
  }
  // Nothing measured: the arrowheads are points.
  if (measured <= kTiny) {
    DimSetVertexRun(arrow_d1, 1, D1);
    DimSetVertexRun(arrow_d2, 1, D2);
  }
  for (GraphicRecord* arrow : {ch[4], ch[5]}) {
    GraphicSetPenColor(arrow, static_cast<int32_t>(p.clrd));
    GraphicSetBrushColor(arrow, static_cast<int32_t>(p.clrd));
  }

  // Text orientation and side.
  const bool horizontal = (text_inside && p.tih) || (!text_inside && p.toh);
  const double text_angle = horizontal ? 0 : direction;
  const double side = !text_inside && right ? -1 : 1;
  if (a1 == 0) a1 = asz;
  if (a2 == 0) a2 = asz;
  if (p.blk1 == kArrowTick) a1 += dle;
  if (p.blk2 == kArrowTick) a2 += dle;

  // The dimension line.
  const DimPoint inner2 = k2 - a2 * e;
  const DimPoint stub = horizontal ? inner2 + DimPoint{side * a2, 0, 0} : inner2 - a2 * e;
  const bool interior_drawn = interior;
  if (text_inside && interior) {
    if (arrows_inside) {
      SetHalf(half1, k1, k1, k1, in1 + t1 * (in2 - in1));
      SetHalf(half2, k2, k2, k2, in1 + t2 * (in2 - in1));
    } else {
      const DimPoint mid = in1 + 0.5 * (in2 - in1);
      SetHalf(half1, k1 + a1 * e, k1, D1, mid, 1u << 2);
      SetHalf(half2, k2 - a2 * e, k2, D2, mid, 1u << 2);
    }
  } else if (!text_inside && interior) {
    SetHalf(half1, k1 + a1 * e, k1, D1, D2, 1u << 2);
    SetHalf(half2, stub, inner2, k2, D2, 1u << 3);
    interior = false;
  } else {
    SetHalf(half2, text_inside ? inner2 : stub, inner2, k2, k2);
    SetHalf(half1, k1 + a1 * e, k1, k1, k1, 1u << 2);
  }
  // Suppression.
  if (p.sd1) {
    DimHideGraphic(half1);
    DimSetVertexRun(arrow_d1, 1, D1);
  }
  if (p.sd2) {
    DimHideGraphic(half2);
    DimSetVertexRun(arrow_d2, 1, D2);
  }
  if (p.soxd && !arrows_inside) {
    DimSetVertexRun(arrow_d1, 1, D1);
    DimSetVertexRun(arrow_d2, 1, D2);
    if (!interior_drawn) {
      DimHideGraphic(half1);
      DimHideGraphic(half2);
    } else {
      PenUp(GraphicVertexAt(half1, 1));
      PenUp(GraphicVertexAt(half2, 1));
      if (!text_inside)
        for (int32_t i = 1; i <= 3; ++i) PenUp(GraphicVertexAt(half2, i));
    }
  }

  // Outside text: beyond the second half's end.
  if (!text_inside) {
    const DimPoint start = DimPointOf(GraphicVertexAt(half2, 0));
    const DimPoint ref = horizontal ? start + DimPoint{side * (W / 2 + gap), 0, 0} : start - (W / 2 + gap) * e;
    block.SetAngle(text_angle);
    block.Place(&ref, 5);
    W = block.Width();
    H = block.Height();
  }

  // Above, outside or beside the line.
  const double dy1 = D1.y, dy2 = D2.y;
  const bool keep_on_line = horizontal && text_inside && DoubleVsDouble(&dy1, &dy2) != 0;
  if ((p.tad != 0 || std::fabs(p.tvp) > kTiny) && !keep_on_line) {
    if (horizontal && !text_inside) n = DimPoint{0, n.y >= 0 ? 1.0 : -1.0, 0};
    double o = 0;
    if (p.tad == 1) {
      o = H / 2 + gap;
      if (n.y < -kTiny)
        n.x = -n.x, n.y = -n.y;
      else if (std::fabs(n.y) <= kTiny && n.x > 0)
        n.x = -n.x;
    } else if (p.tad == 2) {
      o = H / 2 + gap;
    } else if (p.tad == 0) {
      o = p.tvp * H;
      if (std::cos(text_angle) * n.y - std::sin(text_angle) * n.x < 0) o = -o;
    }
    const DimPoint ref = block.Reference() + o * n;
    block.SetAngle(text_angle);
    block.Place(&ref, 5);
    if (!interior) {
      VertexRecord* v0 = GraphicVertexAt(half2, 0);
      const DimPoint start = DimPointOf(v0);
      Put(v0, horizontal ? start + DimPoint{side * (gap + W), 0, 0} : start - (gap + W) * e);
    } else {
      const DimPoint join = 0.5 * (DimPointOf(GraphicVertexAt(half1, 2)) + DimPointOf(GraphicVertexAt(half2, 2)));
      Put(GraphicVertexAt(half1, 3), join);
      Put(GraphicVertexAt(half2, 3), join);
    }
  }

  // A dragged text stays where the user left it.
  if (dragged) {
    const DimPoint computed = block.Reference();
    if (VertexEqual(v[4], v[5])) {
      Put(v[5], computed);
      Put(v[4], computed);
    } else {
      Put(v[5], computed);
      const DimPoint held = DimPointOf(v[4]);
      block.Place(&held, 5);
    }
  }

  // The box breaks the lines; arrowheads in it vanish or are cut; dots clip.
  for (GraphicRecord* line : {half1, half2, ext1, ext2}) block.CutLines(line);
  const std::pair<GraphicRecord*, int32_t> arrows[2] = {{arrow_d1, p.blk1}, {arrow_d2, p.blk2}};
  for (const auto& [arrow, kind] : arrows) {
    if (DimArrowFilled(kind))
      block.HideIfInside(arrow);
    else
      block.CutLines(arrow);
  }
  for (const auto& [arrow, kind] : arrows) {
    if (!DimArrowDot(kind) || GraphicVertexCount(arrow, 0, 0xFFFF) < 3) continue;
    for (GraphicRecord* line : {half1, half2, ext1, ext2}) GraphicClipToGraphic(line, arrow);
  }
  uintptr_t it = 0;
  for (VertexRecord* tv = GraphicVertexFirst(text, &it, 0, 0xFFFF); tv; tv = GraphicVertexNext(text, &it, 0, 0xFFFF))
    DimMarkVertex(tv);
  for (GraphicRecord* c : ch)
    if (c) GraphicSetExtentsDirty(c, 1);
  GraphicSetExtentsDirty(g, 1);

  // The fit is kept with the block before the graphic is clean.
  VARIANT inside;
  VariantInit(&inside);
  inside.vt = VT_UI2;
  inside.uiVal = arrows_inside ? 1 : 0;
  DimWriteValue(g, kArrowInside, inside);
  GraphicSetDirty(g, 1);
}

}  // namespace qv::rulegen
