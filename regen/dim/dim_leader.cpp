// The leader: a polyline from an arrowhead at the annotated point to the
// graphic's own text, with a landing under horizontal text and, with the
// text above the line, an underline; a text the user dragged stays put.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dim.h"
#include "dim_helpers.h"
#include "ole/ole.h"

namespace qv::rulegen {
namespace {

constexpr double kFar = 1e100;
constexpr double kLargest = 1e12;
constexpr int32_t kTextBuffer = 256;
// Property numbers read.
enum : int32_t { kAsz = 2, kBlk1 = 4, kClrd = 6, kClrt = 8, kDle = 9, kGap = 12, kScale = 13, kTad = 20,
                 kTih = 22, kTvp = 30, kTxt = 31 };
constexpr int32_t kRunKinds[3] = {GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_TEXT};
// The line's own vertices: 0x10 and 0x20 set, handle and 0x80 clear.
constexpr uint32_t kLineMarks = kMark10 | kMark20, kLineClear = kHandle | kMark80;

void Put(VertexRecord* v, DimPoint p) { VertexSet(v, p.x, p.y, p.z); }

double Real(const VARIANT* values, int32_t number, double fallback) {
  const double v = values[number].dblVal;
  return std::isfinite(v) ? std::clamp(v, -kLargest, kLargest) : fallback;
}

std::vector<VertexRecord*> VerticesOf(GraphicRecord* g) {
  std::vector<VertexRecord*> out;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
    out.push_back(v);
  return out;
}

// Appends a drawn line vertex at the point.
VertexRecord* Append(GraphicRecord* line, DimPoint p) {
  VertexRecord* v = VertexNewEx(p.x, p.y, p.z);
  if (!v) return nullptr;
  prVertexSetSomeFlags(v, kLineMarks | kPenDown, kLineMarks | kLineClear | kPenDown);
  VertexRecord* added = GraphicVertexAdd(line, v);
  VertexDispose(&v);
  return added;
}

bool SameText(GraphicRecord* text, const std::string& s) {
  char now[kTextBuffer + 1] = "";
  return TextGetText(text, now, sizeof now) == static_cast<int32_t>(s.size()) && s == now;
}

}  // namespace

void DimLeaderRegen(GraphicRecord* g) {
  if (!g) return;
  const std::vector<VertexRecord*> v = VerticesOf(g);
  if (v.size() < 4) return;
  // Points that are no numbers lead nowhere: the leader stays as it is.
  for (VertexRecord* x : v) {
    const DimPoint p = DimPointOf(x);
    if (!DimFinite(p) || std::fabs(p.x) > kFar || std::fabs(p.y) > kFar || std::fabs(p.z) > kFar) return;
  }
  VARIANT values[kDimProperties + 1];
  if (!DimReadAllValues(g, values)) return;
  GraphicRecord* ch[3] = {};
  if (!DimFindChildren(g, kRunKinds, 3, 0, ch)) return;
  GraphicRecord *line = ch[0], *arrow = ch[1], *text = ch[2];
  for (GraphicRecord* c : {g, line, arrow}) GraphicSetExtentsDirty(c, 1);

  // The scale: held within 1e-7 .. 1e7, and 1 for none.
  double s = values[kScale].dblVal;
  const double tiny = kDimTiny, hi = 1e7;
  if (std::isnan(s) || std::fabs(s) <= tiny) {
    s = 1;
  } else {
    if (DoubleVsDouble(&s, &tiny) < 0) s = tiny;
    if (DoubleVsDouble(&s, &hi) > 0) s = hi;
  }
  const double asz = Real(values, kAsz, 0) * s, dle = Real(values, kDle, 0) * s, gap = Real(values, kGap, 0) * s,
               txt = Real(values, kTxt, 0) * s, tvp = Real(values, kTvp, 0);
  const int32_t clrd = static_cast<int32_t>(values[kClrd].ulVal), clrt = static_cast<int32_t>(values[kClrt].ulVal);
  const int32_t blk1 = values[kBlk1].uiVal;
  const bool horizontal = values[kTih].uiVal != 0;  // reads as $DIMTIH or $DIMTOH
  const uint16_t tad = values[kTad].uiVal;

  // The arrowhead, and the line from its attach point through the points.
  GraphicSetPenColor(line, clrd);
  const DimPoint attach = DimDrawArrow(arrow, DimPointOf(v[3]), DimPointOf(v[2]), asz, blk1, dle, true);
  GraphicSetPenColor(arrow, clrd);
  GraphicSetBrushColor(arrow, clrd);
  const int32_t points = static_cast<int32_t>(v.size()) - 2;
  DimTrimVertices(line, points);
  for (int32_t have = GraphicVertexCount(line, 0, 0xFFFF); have < points; ++have)
    if (!Append(line, DimPoint{})) return;
  std::vector<VertexRecord*> lv = VerticesOf(line);
  if (static_cast<int32_t>(lv.size()) != points) return;
  for (int32_t i = 0; i < points; ++i) {
    Put(lv[i], DimPointOf(v[i + 2]));
    prVertexSetSomeFlags(lv[i], i >= 1 ? kPenDown : 0, kPenDown);
  }
  Put(lv[0], attach);

  // The last point and the one before it that is not on it.
  DimPoint last = DimPointOf(lv.back());
  DimPoint prev = DimPointOf(lv.front());
  for (int32_t i = points - 2; i >= 0; --i)
    if (!VertexEqual(lv[i], lv.back())) {
      prev = DimPointOf(lv[i]);
      break;
    }
  double a = 0;
  if (!horizontal) {
    double dx = last.x - prev.x, dy = last.y - prev.y;
    if (dx < 0) dx = -dx, dy = -dy;
    a = dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx);
  } else {
    const DimPoint landing{last.x + (last.x > prev.x ? asz : -asz), last.y, last.z};
    if (!Append(line, landing)) return;
    last = landing;
  }

  // The text, its position and justification.
  char own[kTextBuffer] = "";
  DimGetUserText(g, own, kTextBuffer);
  const std::string shown = own;
  const DimPoint dir{std::cos(a), std::sin(a), 0};
  DimPoint tv;
  int16_t j = 0;
  if (last.x >= prev.x) {
    tv = last + gap * dir;
    j = 0;
  } else {
    tv = last - gap * dir;
    j = 2;
  }
  if (tad == 0) {
    j |= 4;
    tv = tv + (tvp * txt) * DimPoint{-dir.y, dir.x, 0};
  } else {
    j |= 8;
    tv = tv + gap * DimPoint{-dir.y, std::fabs(dir.x), 0};
  }
  // A dragged text stays where it was put.
  const bool followed = VertexEqual(v[0], v[1]) != 0;
  Put(v[1], tv);
  if (followed)
    Put(v[0], tv);
  else
    tv = DimPointOf(v[0]);

  GraphicSetPenColor(text, clrt);
  VertexRecord* at = VertexNewEx(tv.x, tv.y, tv.z);
  if (!at) return;
  TextSetVWHAEx(text, at, 0, DimTextHeight(shown.c_str(), txt), a, SameText(text, shown) ? nullptr : shown.c_str(),
                TEXT_JUSTIFY_NONE);
  VertexDispose(&at);
  char info[kTextBuffer + 1] = "";
  if (GraphicGetInfoString(g, info, sizeof info, nullptr) != static_cast<int32_t>(shown.size()) || shown != info)
    GraphicSetInfoString(g, shown.c_str());
  Put(GraphicVertexAt(text, 0), tv);
  TextExternalJustify(text, j);
  DimTextBlock block(g, text, nullptr, nullptr);
  if (!block.Ok()) return;
  block.SetAngle(a);
  block.SetGap(gap, 0);
  block.Place(&tv, j);

  // The underline, to the far end of the text's bottom edge.
  if (tad != 0) {
    const DimPoint w = DimPointOf(GraphicVertexAt(text, 3)) - DimPointOf(GraphicVertexAt(text, 2));
    const double sign = (j & 2) ? -1 : 1;
    if (VertexRecord* under = Append(line, last + sign * w + (sign * gap) * dir))
      prVertexSetSomeFlags(under, 0, kLineMarks | kLineClear);
  }
  block.HideIfInside(arrow);
  block.CutLines(line);
  DimMarkGeneratedTree(g);
}

}  // namespace qv::rulegen
