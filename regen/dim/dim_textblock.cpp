// The text block of a dimension: the measured text and its tolerance texts
// laid out as one block, the box around them, and the lines and arrowheads
// that the box cuts or hides.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "dim_helpers.h"

namespace qv::rulegen {
namespace {

// Joins a main text and up to two tolerance texts into one block, keeps a rotated box around them
// and tests or cuts other graphics against that box. The constructor copies the dimension's text
// settings and makes the working vertices; SetGap, SetAngle and SetTolerance then change the
// inputs, and Place positions the texts and calls ComputeBox. SegmentHit, ArcHit and Corner use
// the box as last computed, while HideIfInside and CutLines recompute it first. When a working
// vertex could not be made, ok_ is false and the layout, hit and cutting methods do nothing or
// report no hit.
constexpr uint16_t kVarLinearUnit = 20531;  // $LUNAME
constexpr int32_t kMaxHideVertices = 20;

void Put(VertexRecord* v, DimPoint p) { VertexSet(v, p.x, p.y, p.z); }

DimPoint Turn(DimPoint p, double c, double s) { return {p.x * c - p.y * s, p.x * s + p.y * c, p.z}; }

double HeightOf(GraphicRecord* text) { return text ? std::fabs(TextGetH(text, nullptr)) : 0; }
double WidthOf(GraphicRecord* text) { return text ? std::fabs(TextGetW(text, nullptr)) : 0; }

}  // namespace

// The tolerance texts take over the font alone, while the main text also takes the style and
// format of the dimension.
DimTextBlock::DimTextBlock(GraphicRecord* dimension, GraphicRecord* main, GraphicRecord* upper,
                           GraphicRecord* lower)
    : dimension_(dimension), texts_{main, upper, lower} {
  if (!main) return;
  char face[256] = "";
  const bool has_face = dimension && GraphicGetTextFont(dimension, face, sizeof face) > 0;
  if (dimension) {
    if (has_face) GraphicSetTextFont(main, face);
    GraphicSetTextStyle(main, GraphicGetTextStyle(dimension));
    GraphicSetTextFormat(main, GraphicGetTextFormat(dimension));
  }
  for (GraphicRecord* t : {upper, lower})
    if (t && has_face) GraphicSetTextFont(t, face);
  const VertexRecord* first = GraphicVertexAt(main, 0);
  reference_ = VertexNewFromEx(first);
  ok_ = reference_ != nullptr;
  // ok_ stands last in the condition so that every vertex is still attempted after a failure. With
  // ok_ first, the short circuit would leave the remaining pointers unassigned.
  for (VertexRecord*& c : corners_) ok_ = (c = VertexNewFromEx(first)) != nullptr && ok_;
  for (VertexRecord*& s : scratch_) ok_ = (s = VertexNewEx(0, 0, 0)) != nullptr && ok_;
  if (ok_) ComputeBox();
}

// The block owns its working vertices but not the three texts, which are left alone here.
DimTextBlock::~DimTextBlock() {
  VertexDispose(&reference_);
  for (VertexRecord*& c : corners_) VertexDispose(&c);
  for (VertexRecord*& s : scratch_) VertexDispose(&s);
}

// Only stores the values. The box changes at the next ComputeBox, so Corner, SegmentHit and ArcHit
// still see the old gap and trim until then.
void DimTextBlock::SetGap(double gap, double trim) {
  gap_ = gap;
  trim_ = trim;
}

void DimTextBlock::SetAngle(double angle) {
  if (!ok_) return;
  // Texts set at this angle already stay as they are.
  if (angled_ && angle == angle_) return;
  angled_ = true;
  angle_ = angle;
  for (GraphicRecord* t : texts_) {
    if (!t) continue;
    // The text is kept as it stands, whole (no text given keeps it), so
    // that a long override survives.
    const double h = TextGetH(t, nullptr);
    TextSetVWHAEx(t, GraphicVertexAt(t, 0), 0, h, angle, nullptr, TEXT_JUSTIFY_NONE);
  }
}

// The tolerance texts are stacked, so their heights add up: with a main text of 0.2 and two
// tolerances of 0.15 the block is max(0.2, 0.3) = 0.3 high.
double DimTextBlock::Height() {
  if (!ok_) return 0;
  const double main = HeightOf(texts_[0]);
  if (texts_[1] && !texts_[2]) return std::max(main, HeightOf(texts_[1]));
  if (texts_[1] && texts_[2]) return std::max(main, HeightOf(texts_[1]) + HeightOf(texts_[2]));
  return main;
}

// The stack stands beside the main text, so the wider tolerance counts once: 1.0 with tolerances
// of 0.4 and 0.3 gives 1.4.
double DimTextBlock::Width() {
  if (!ok_) return 0;
  const double main = WidthOf(texts_[0]);
  if (texts_[1] && !texts_[2]) return main + WidthOf(texts_[1]);
  if (texts_[1] && texts_[2]) return main + std::max(WidthOf(texts_[1]), WidthOf(texts_[2]));
  return main;
}

// Bits 1 and 2 of j centre or right-align the block along the text direction, and bits 4 and 8
// select its middle or bottom, with the top as the default. A null reference reuses the point from
// the previous call.
void DimTextBlock::Place(const DimPoint* reference, int16_t j) {
  if (!ok_) return;
  GraphicRecord *main = texts_[0], *upper = texts_[1], *lower = texts_[2];
  double w = 0, h = 0;
  if (upper && lower) {
    w = std::max(WidthOf(upper), WidthOf(lower));
    h = HeightOf(upper) + HeightOf(lower);
  } else if (upper) {
    w = WidthOf(upper);
    h = HeightOf(upper);
  }
  const double hm = HeightOf(main);
  const double a = angle_;
  // The amount by which the stack is taller than the main text. At angle 0 with heights 0.3 and
  // 0.2, dh is 0.1 and shift is (0, -0.05).
  const double dh = std::max(h - hm, 0.0);
  const DimPoint shift{std::sin(a) * dh / 2, -std::cos(a) * dh / 2, 0};
  if (reference) Put(reference_, *reference);
  const DimPoint dir{std::cos(a), std::sin(a), 0};
  DimPoint p = DimPointOf(reference_);
  // The main text is justified by itself, so it must give way for the tolerance width w. With w =
  // 0.4 a centred main text moves back 0.2 and a right-aligned one 0.4, which lines up the whole
  // block rather than the main text alone.
  if (j & 1) p = p - (w / 2) * dir;
  if (j & 2) p = p - w * dir;
  // The stack overhangs the main text by dh / 2 above and below. Bottom alignment therefore raises
  // the main text and top alignment lowers it, so that the taller stack meets the reference;
  // middle alignment needs no move.
  if (j & 8)
    p = p - shift;
  else if (!(j & 4))
    p = p + shift;
  Put(GraphicVertexAt(main, 0), p);
  TextExternalJustify(main, j);
  TextUpdate(main);
  if (upper) {
    // The tolerances attach midway between vertices 3 and 4 of the main text, so the main text
    // must be updated before these are read. With two of them, the upper stands on that point and
    // the lower hangs from it; a single one is centred on it.
    const DimPoint mid = 0.5 * (DimPointOf(GraphicVertexAt(main, 3)) + DimPointOf(GraphicVertexAt(main, 4)));
    Put(GraphicVertexAt(upper, 0), mid);
    if (lower) {
      Put(GraphicVertexAt(lower, 0), mid);
      TextExternalJustify(upper, 8);
      TextExternalJustify(lower, 0);
      TextUpdate(lower);
    } else {
      TextExternalJustify(upper, 4);
    }
    TextUpdate(upper);
  }
  ComputeBox();
}

// Turns vertices 1 to 4 of each text back by the angle, takes the extremes there and turns the
// resulting rectangle forward again. Taking extremes in drawing coordinates would give too large a
// box for slanted text.
void DimTextBlock::ComputeBox() {
  if (!ok_) return;
  const double c = std::cos(-angle_), s = std::sin(-angle_);
  double x1 = DBL_MAX, y1 = DBL_MAX, x2 = -DBL_MAX, y2 = -DBL_MAX;
  for (GraphicRecord* t : texts_) {
    if (!t) continue;
    // A text awaiting regeneration may hold outdated vertices, so it is updated before they are
    // measured.
    if (prGraphicGetFlags(t) & GRAPHIC_NEEDS_REGEN) TextUpdate(t);
    for (int32_t i = 1; i <= 4; ++i) {
      const VertexRecord* v = GraphicVertexAt(t, i);
      if (!v) continue;
      const DimPoint q = Turn(DimPointOf(v), c, s);
      x1 = std::min(x1, q.x), x2 = std::max(x2, q.x);
      y1 = std::min(y1, q.y), y2 = std::max(y2, q.y);
    }
  }
  const DimPoint ref = DimPointOf(reference_);
  // The limits are still reversed when no text supplied a vertex; the box then shrinks to the
  // reference point, without gap or padding.
  if (x1 > x2 || y1 > y2) {
    for (VertexRecord* corner : corners_) Put(corner, ref);
    return;
  }
  const double h = Height();
  x1 -= gap_, x2 += gap_;
  y1 -= 0.1 * h, y2 += 0.1 * h;
  // The sign of trim_ picks the side: -0.05 raises the bottom edge by 0.05, and 0.05 lowers the
  // top edge by as much.
  if (trim_ <= 0)
    y1 += std::fabs(trim_);
  else
    y2 -= trim_;
  // The fifth corner repeats the first, so that loops over corners i - 1 and i cover all four
  // edges.
  const DimPoint box[5] = {{x1, y2, 0}, {x1, y1, 0}, {x2, y1, 0}, {x2, y2, 0}, {x1, y2, 0}};
  const double cb = std::cos(angle_), sb = std::sin(angle_);
  for (int i = 0; i < 5; ++i) {
    DimPoint q = Turn(box[i], cb, sb);
    q.z = ref.z;
    Put(corners_[i], q);
  }
}

DimPoint DimTextBlock::Corner(int32_t i) const {
  return ok_ && i >= 0 && i < 5 ? DimPointOf(corners_[i]) : DimPoint{};
}

DimPoint DimTextBlock::Reference() const { return DimPointOf(reference_); }

// Gives the range of the line through a and b that lies in the box, as fractions of a to b.
// Crossings beyond the ends count too: a segment wholly inside may give -0.3 and 1.5 and is still
// a hit. With no crossing, first stays at DBL_MAX and last at -DBL_MAX, which fails the final
// test.
bool DimTextBlock::Hit(const VertexRecord* a, const VertexRecord* b, double* first, double* last) {
  double lo = DBL_MAX, hi = -DBL_MAX;
  for (int i = 1; i <= 4; ++i) {
    double t = DBL_MAX, u = -1;
    const int32_t within = SegmentsIntersection(a, b, corners_[i - 1], corners_[i], &t, &u, nullptr);
    if (within || (u >= 0 && u <= 1)) {
      if (!std::isfinite(t)) continue;
      lo = std::min(lo, t);
      hi = std::max(hi, t);
    }
  }
  if (first) *first = lo;
  if (last) *last = hi;
  return lo <= 1 && hi >= 0;
}

bool DimTextBlock::SegmentHit(DimPoint a, DimPoint b, double* first, double* last) {
  if (!ok_) {
    if (first) *first = DBL_MAX;
    if (last) *last = -DBL_MAX;
    return false;
  }
  Put(scratch_[0], a);
  Put(scratch_[1], b);
  return Hit(scratch_[0], scratch_[1], first, last);
}

int32_t DimTextBlock::ArcHit(DimPoint centre, double radius, double start, double end, double* first,
                             double* last) {
  double lo = DBL_MAX, hi = -DBL_MAX;
  int32_t count = 0;
  if (ok_) {
    Put(scratch_[0], centre);
    for (int i = 1; i <= 4; ++i) {
      double angles[2] = {0, 0};
      int32_t n = ArcSegmentIntersection(scratch_[0], radius, start, end, corners_[i - 1], corners_[i], &angles[0],
                                         &angles[1]);
      // The count is limited to the two angles there is room for, and a negative result counts as
      // none.
      n = std::clamp(n, 0, 2);
      for (int k = 0; k < n; ++k) {
        double a = angles[k];
        // Angles are kept at or above start so that first and last follow the arc through zero:
        // with start at 6.1, a crossing at 0.2 becomes about 6.48.
        if (a < start) a += 2 * M_PI;
        lo = std::min(lo, a);
        hi = std::max(hi, a);
      }
      count += n;
    }
  }
  if (first) *first = lo;
  if (last) *last = hi;
  return count;
}

void DimTextBlock::HideIfInside(GraphicRecord* graphic) {
  if (!ok_ || !graphic) return;
  ComputeBox();
  std::vector<VertexRecord*> vs;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(graphic, &it, 0, 0xFFFF);
       v && static_cast<int32_t>(vs.size()) < kMaxHideVertices; v = GraphicVertexNext(graphic, &it, 0, 0xFFFF))
    vs.push_back(v);
  bool inside = false;
  // The box is tested as two triangles that share the diagonal from corner 0 to corner 2. One
  // vertex inside is enough to hide the whole graphic.
  for (VertexRecord* v : vs)
    inside = inside || VertexInTriangle(v, corners_[0], corners_[1], corners_[2]) ||
             VertexInTriangle(v, corners_[2], corners_[3], corners_[4]);
  if (!inside) return;
  for (VertexRecord* v : vs) prVertexSetSomeFlags(v, 0, kPenDown | kHandle);
  GraphicSetBrushStyle(graphic, 0);
}

void DimTextBlock::CutLines(GraphicRecord* graphic) {
  if (!ok_ || !graphic) return;
  ComputeBox();
  VertexRecord* at = scratch_[0];
  // A list rather than recursion: trees read from files may nest deeply.
  std::vector<GraphicRecord*> work{graphic};
  std::vector<VertexRecord*>& vs = vertices_;
  while (!work.empty()) {
    GraphicRecord* g = work.back();
    work.pop_back();
    // The children are pushed further down, so skipping a graphic here skips everything beneath it
    // as well.
    if (GraphicGetKind(g) != GRAPHIC_KIND_VERTEX) continue;  // data, extended data and every other kind
    vs.clear();
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
      vs.push_back(v);
    // vs was filled before any insertion, so the new vertices are not visited and cut again.
    for (size_t i = 1; i < vs.size(); ++i) {
      VertexRecord *q = vs[i - 1], *v = vs[i];
      const uint32_t flags = VertexGetFlags(v);
      if (!(flags & kPenDown)) continue;
      double t1 = 0, t2 = 0;
      Hit(q, v, &t1, &t2);
      // A line that only touches the box at one point has t1 equal to t2 and stays whole.
      if (!(t2 > t1 && t1 <= 1 && t2 >= 0)) continue;
      const DimPoint a = DimPointOf(q), d = DimPointOf(v) - a;
      VertexRecord* after = q;
      // A line from (0,0) to (10,0) through a box from x = 4 to 6 gives 0.4 and 0.6. A pen-down
      // vertex goes in at (4,0), then a pen-up one at (6,0), and the old end stays pen-down to
      // draw the rest. When t1 is not above 0 the line starts inside and needs no first vertex.
      if (t1 > 0) {
        Put(at, a + t1 * d);
        prVertexSetFlags(at, flags | kPenDown);
        if (VertexRecord* made = GraphicVertexInsert(g, after, at)) after = made;
      }
      if (t2 < 1) {
        Put(at, a + t2 * d);
        prVertexSetFlags(at, flags & ~kPenDown);
        GraphicVertexInsert(g, after, at);
      } else {
        // The line ends inside the box, so its end vertex must no longer draw.
        prVertexSetSomeFlags(v, 0, kPenDown);
      }
    }
    uintptr_t ci = 0;
    for (GraphicRecord* c = GraphicFirst(g, &ci, 0, 1); c; c = GraphicNext(g, &ci, 0, 1)) work.push_back(c);
  }
}

// Writes the tolerance strings at the reference point with the current angle; Place must follow to
// move the texts beside the main one and renew the box. A zero flag leaves them as they are.
void DimTextBlock::SetTolerance(double plus, double minus, int32_t flag, double height, double factor) {
  if (!ok_ || !flag) return;
  TableRecord* vars = DrawingGetTable(GraphicGetDrawing(dimension_), "_DrawingDefaults_");
  char p[80] = "", m[80] = "";
  UnitsNumericToTextEx(vars, kVarLinearUnit, kVarLinearUnit, plus, p, 79, nullptr, 0);
  UnitsNumericToTextEx(vars, kVarLinearUnit, kVarLinearUnit, minus, m, 78, nullptr, 0);
  const bool same = DoubleVsDouble(&plus, &minus) == 0;
  const int32_t colour = GraphicGetPenColor(texts_[0]);
  const double h = height * factor;
  auto set = [&](GraphicRecord* t, const std::string& s) {
    if (!t) return;
    TextSetVWHAEx(t, reference_, 0, h, angle_, s.c_str(), TEXT_JUSTIFY_NONE);
    GraphicSetPenColor(t, colour);
  };
  // Equal values share one text with a plus-minus sign, the single byte B1 of Latin-1; different
  // ones become a plus text above a minus text.
  if (same) {
    set(texts_[1], std::string("\xB1") + p);
  } else {
    set(texts_[1], std::string("+") + p);
    set(texts_[2], std::string("-") + m);
  }
}

}  // namespace qv::rulegen
