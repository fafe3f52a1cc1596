// The datum (ordinate) dimension: the x or y distance of a feature point
// from a datum origin, at the end of a stepped leader that starts with an
// arrowhead at the feature point.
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

// Rebuilds an ordinate dimension from the graphic's first three vertices: the datum origin, the
// feature point and the leader's end. DimDatumRegen reads the properties, gets the generated
// children (leader, arrow, text and up to two tolerance texts), lays out the leader and the text's
// place, then fills the text. DimTextBlock places the texts as one block. The leader's end is
// lengthened only after that, because it needs the block's corners, and the arrowhead comes last
// because it fixes where the leader starts.
constexpr double kFar = 1e100;
constexpr double kLargest = 1e12;
constexpr uint16_t kVarLinearUnit = 20531;  // $LUNAME
constexpr int32_t kTextBuffer = 256;
// Property numbers read.
enum : int32_t { kAsz = 2, kBlk1 = 4, kClrd = 6, kClrt = 8, kDle = 9, kGap = 12, kScale = 13, kTad = 20,
                 kTfac = 21, kTm = 24, kTp = 25, kTol = 28, kTvp = 30, kTxt = 31, kZin = 32, kLfac = 35, kRnd = 36,
                 kAun = 39 };
// The first three are the fixed run; the last two are asked for only when tolerance texts are
// shown.
constexpr int32_t kRunKinds[5] = {GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_TEXT, GRAPHIC_KIND_TEXT,
                                  GRAPHIC_KIND_TEXT};

void Put(VertexRecord* v, DimPoint p) { VertexSet(v, p.x, p.y, p.z); }

// NaN and infinity give the fallback, and other values are held within 1e12 either way, so the
// products formed later stay finite.
double Real(const VARIANT* values, int32_t number, double fallback) {
  const double v = values[number].dblVal;
  return std::isfinite(v) ? std::clamp(v, -kLargest, kLargest) : fallback;
}

// The leader child brought to four vertices: surplus leading ones deleted,
// missing ones added at the origin (marked 0x10 and 0x20, pen down from the
// second on).
bool FourVertices(GraphicRecord* leader) {
  DimTrimVertices(leader, 4);
  for (int32_t have = GraphicVertexCount(leader, 0, 0xFFFF); have < 4; ++have) {
    VertexRecord* v = VertexNewEx(0, 0, 0);
    if (!v) return false;
    prVertexSetSomeFlags(v, kMark10 | kMark20 | (have >= 1 ? kPenDown : 0), kMark10 | kMark20 | kMark80 | kHandle | kPenDown);
    const bool added = GraphicVertexAdd(leader, v) != nullptr;
    VertexDispose(&v);
    if (!added) return false;
  }
  return true;
}

}  // namespace

// Returns early, without reporting why, on a null graphic, fewer than three vertices, a bad
// coordinate, unreadable properties or a child that cannot be made.
void DimDatumRegen(GraphicRecord* g) {
  if (!g || GraphicVertexCount(g, 0, 0xFFFF) < 3) return;
  const DimPoint O = DimPointOf(GraphicVertexAt(g, 0)), P1 = DimPointOf(GraphicVertexAt(g, 1)),
                 P2 = DimPointOf(GraphicVertexAt(g, 2));
  // Rejects NaN, infinity and magnitudes above 1e100; within that limit even a squared coordinate
  // (1e200) fits a double.
  for (const DimPoint& p : {O, P1, P2})
    if (!DimFinite(p) || std::fabs(p.x) > kFar || std::fabs(p.y) > kFar || std::fabs(p.z) > kFar) return;
  VARIANT values[kDimProperties + 1];
  if (!DimReadAllValues(g, values)) return;
  double tp = Real(values, kTp, 0), tm = Real(values, kTm, 0);
  const bool tol = values[kTol].uiVal != 0;
  // Equal plus and minus values share one text: 0.1 and 0.1 ask for one child, 0.1 and 0.2 for
  // two, and a clear flag for none.
  const int32_t tolerances = tol ? (DoubleVsDouble(&tp, &tm) != 0 ? 2 : 1) : 0;
  GraphicRecord* ch[5] = {};
  if (!DimFindChildren(g, kRunKinds, 3, tolerances, ch)) return;
  GraphicRecord *leader = ch[0], *arrow = ch[1], *text = ch[2];
  if (!FourVertices(leader)) return;

  // A NaN or near-zero scale counts as 1. Others are brought into 1e-7 to 1e7, so -2 becomes 1e-7
  // and infinity becomes 1e7.
  double s = values[kScale].dblVal;
  const double tiny = kDimTiny, hi = 1e7;
  if (std::isnan(s) || std::fabs(s) <= tiny) {
    s = 1;
  } else {
    if (DoubleVsDouble(&s, &tiny) < 0) s = tiny;
    if (DoubleVsDouble(&s, &hi) > 0) s = hi;
  }
  // The lengths are scaled here once. tvp stays unscaled because it multiplies txt, which already
  // carries the scale.
  const double asz = Real(values, kAsz, 0) * s, txt = Real(values, kTxt, 0) * s, gap = Real(values, kGap, 0) * s,
               dle = Real(values, kDle, 0) * s, tvp = Real(values, kTvp, 0);
  const int32_t clrd = static_cast<int32_t>(values[kClrd].ulVal), clrt = static_cast<int32_t>(values[kClrt].ulVal);
  const uint16_t tad = values[kTad].uiVal;
  GraphicSetPenColor(leader, clrd);
  GraphicSetPenColor(arrow, clrd);
  GraphicSetBrushColor(arrow, clrd);
  GraphicSetPenColor(text, clrt);

  // The stepped leader, the text's place and justification.
  const int16_t jv = tad == 0 ? 4 : 8;
  // The longer span decides the direction, and a tie counts as horizontal. From (0,0) to (5,3) the
  // step is at x = 2.5, giving (0,0), (2.5,0), (2.5,3), (5,3).
  const bool horizontal = std::fabs(P2.y - P1.y) <= std::fabs(P2.x - P1.x);
  DimPoint corner[4];
  double angle = 0;
  bool forward = false;
  DimPoint T = P2;
  if (horizontal) {
    const double m = (P1.x + P2.x) / 2;
    corner[0] = P1, corner[1] = {m, P1.y, P1.z}, corner[2] = {m, P2.y, P2.z}, corner[3] = P2;
    forward = P2.x > P1.x;
    if (tad == 0) {
      T.x = forward ? P2.x + gap : P2.x - gap;
      T.y = P2.y + tvp * txt;
    } else {
      T.y = P2.y + gap;
    }
  } else {
    const double m = (P1.y + P2.y) / 2;
    corner[0] = P1, corner[1] = {P1.x, m, P1.z}, corner[2] = {P2.x, m, P2.z}, corner[3] = P2;
    // The text is turned a quarter turn, so its "up" is towards smaller x; that is why tvp and gap
    // are subtracted from x below.
    angle = M_PI / 2;
    forward = P1.y < P2.y;
    if (tad == 0) {
      T.y = forward ? P2.y + gap : P2.y - gap;
      T.x = P2.x - tvp * txt;
    } else {
      T.x = P2.x - gap;
    }
  }
  // Adding 2 selects right justification, so the text grows away from the leader: 4 is middle
  // left, 10 is bottom right.
  const int16_t j = static_cast<int16_t>(jv + (forward ? 0 : 2));
  for (int32_t i = 0; i < 4; ++i) Put(GraphicVertexAt(leader, i), corner[i]);

  // The text: the graphic's own, or the signed distance in the drawing's
  // linear format.
  char shown[kTextBuffer] = "";
  if (DimGetUserText(g, shown, kTextBuffer) <= 0) {
    const double lfac = Real(values, kLfac, 1);
    TableRecord* vars = DrawingGetTable(GraphicGetDrawing(g), "_DrawingDefaults_");
    // The length factor is applied before rounding, so the rounding step is in the units shown.
    const double value = DimRoundOff((horizontal ? P1.x - O.x : P1.y - O.y) * lfac, Real(values, kRnd, 0), vars);
    if (values[kAun].uiVal)
      DrawingStdNumericToTextEx(GraphicGetDrawing(g), value, shown, kTextBuffer, 0, kVarLinearUnit);
    else
      UnitsNumericToTextEx(vars, kVarLinearUnit, kVarLinearUnit, value, shown, kTextBuffer, nullptr, 0);
    // Ends the string before DimPadTrailingZeros and strlen read it.
    shown[kTextBuffer - 1] = '\0';
    DimPadTrailingZeros(shown, vars, values[kZin].uiVal ? 1 : 0);
  }
  VertexRecord* at = VertexNewEx(T.x, T.y, T.z);
  if (!at) return;
  char now[kTextBuffer + 1] = "";
  // The string is handed over only when it differs from what the text child already holds; the
  // info string below is handled likewise.
  const bool same = TextGetText(text, now, sizeof now) == static_cast<int32_t>(std::strlen(shown)) &&
                    std::strcmp(now, shown) == 0;
  TextSetVWHAEx(text, at, 0, DimTextHeight(shown, txt), angle, same ? nullptr : shown, TEXT_JUSTIFY_NONE);
  VertexDispose(&at);
  char info[kTextBuffer + 1] = "";
  if (GraphicGetInfoString(g, info, sizeof info, nullptr) != static_cast<int32_t>(std::strlen(shown)) ||
      std::strcmp(info, shown) != 0)
    GraphicSetInfoString(g, shown);
  Put(GraphicVertexAt(text, 0), T);
  TextExternalJustify(text, j);
  // ch was zeroed at the start, so tolerance texts not asked for arrive here as null.
  DimTextBlock block(g, text, ch[3], ch[4]);
  if (!block.Ok()) return;
  block.SetTolerance(tp, tm, tol ? 1 : 0, txt, Real(values, kTfac, 1));
  block.SetAngle(angle);
  block.SetGap(gap, 0);
  block.Place(&T, j);

  // Above the line: the leader runs on to the far end of the text box.
  if (tad != 0) {
    VertexRecord* end = GraphicVertexAt(leader, 3);
    // Corners 2 and 1 are the bottom right and bottom left of the turned box, so this picks the
    // end farther from the leader. Only the coordinate along the last leg is taken, which keeps
    // that leg straight.
    const DimPoint c = block.Corner(forward ? 2 : 1);
    DimPoint e = DimPointOf(end);
    if (horizontal)
      e.x = c.x;
    else
      e.y = c.y;
    Put(end, e);
  }
  // The arrowhead at P1, the leader starting where it ends.
  const DimPoint attach = DimDrawArrow(arrow, DimPointOf(GraphicVertexAt(leader, 1)), P1, asz,
                                       values[kBlk1].uiVal, dle, true);
  // With no arrowhead, or a first leg shorter than 1.5 arrow sizes, the attach point is P1 itself
  // and the leader still starts there.
  Put(GraphicVertexAt(leader, 0), attach);
  for (GraphicRecord* c : ch)
    if (c) GraphicSetExtentsDirty(c, 1);
  GraphicSetExtentsDirty(g, 1);
}

}  // namespace qv::rulegen
