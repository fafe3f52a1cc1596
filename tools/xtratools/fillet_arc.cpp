// The fillets that involve circular arcs: between two arcs and between an
// arc and a line.  Every arc of the fillet radius that touches both is a
// candidate; the one that turns as the picks say and lies nearest to them
// wins, and the picked graphics are trimmed to it.
#include <cmath>
#include <vector>

#include "fillet.h"
#include "frame.h"
#include "geometry.h"
#include "utilities.h"

namespace qv::tools {

const char* const kMsgRadiusTooSmall = "Radius is too small for fillet.\r\rTry again\r   or use the local menu.";

namespace {

constexpr double kTiny = 1e-7;
constexpr double kNoScore = 1e38;

Pt P(const VertexRecord* v) { return {VertexGetX(v), VertexGetY(v)}; }
Pt Sub(const Pt& a, const Pt& b) { return {a.x - b.x, a.y - b.y}; }
Pt Add(const Pt& a, const Pt& b) { return {a.x + b.x, a.y + b.y}; }
Pt Mul(const Pt& a, double k) { return {a.x * k, a.y * k}; }
double Cross(const Pt& a, const Pt& b) { return a.x * b.y - a.y * b.x; }
double Dot(const Pt& a, const Pt& b) { return a.x * b.x + a.y * b.y; }
double Len(const Pt& a) { return std::hypot(a.x, a.y); }
double Dist2(const Pt& a, const Pt& b) { return Dot(Sub(a, b), Sub(a, b)); }
Pt Unit(const Pt& a) {
  const double l = Len(a);
  return l > 0 ? Pt{a.x / l, a.y / l} : Pt{0, 0};
}
Pt Left(const Pt& a) { return {-a.y, a.x}; }
double Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// A circular arc as the fillet sees it: centre, radius, counter-clockwise sweep.
struct Circ {
  Pt c;
  double r = 0, start = 0, end = 0;
  bool complete = false;
};

bool ReadCircle(GraphicRecord* arc, Circ* out) {
  if (!arc || GraphicGetKind(arc) != GRAPHIC_KIND_ARC) return false;
  ArcGeometryRecord g{};
  if (!ArcGetCRRSERotF(arc, nullptr, &g)) return false;
  if (DoubleVsDouble(&g.major, &g.minor) != 0 || !(g.major > 0)) return false;
  out->c = {g.center_x, g.center_y};
  out->r = g.major;
  out->start = g.start + g.rotation;
  out->end = g.end + g.rotation;
  out->complete = ArcIsComplete(arc) != 0;
  return true;
}

// A candidate fillet: centre, tangent points on the first and second entity.
struct Candidate {
  Pt q, t1, t2;
};

// The short-way sense of the fillet from t1 to t2 around q, and its
// direction of travel at a tangent point.
double Sense(const Candidate& k) { return Sign(Cross(Sub(k.t1, k.q), Sub(k.t2, k.q))); }
Pt TravelAt(const Candidate& k, const Pt& t) { return Mul(Left(Unit(Sub(t, k.q))), Sense(k)); }

// The turning sense of a pick on a circle: which way round the centre the
// tangent at the pick heads towards the corner x.
double TurnOf(const Pt& centre, const Pt& pick, const Pt& x) {
  return Sign(Cross(Unit(Sub(pick, centre)), Sub(x, pick)));
}

// The circles (c1, r1) and (c2, r2) crossed; 0, 1 or 2 points.
int CrossCircles(const Pt& c1, double r1, const Pt& c2, double r2, Pt out[2]) {
  const double d = Len(Sub(c2, c1));
  if (!(d > kTiny) || d > r1 + r2 + kTiny || d < std::fabs(r1 - r2) - kTiny) return 0;
  const double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
  const double h2 = r1 * r1 - a * a;
  const double h = h2 > 0 ? std::sqrt(h2) : 0;
  const Pt u = Unit(Sub(c2, c1)), m = Add(c1, Mul(u, a));
  out[0] = Add(m, Mul(Left(u), h));
  out[1] = Sub(m, Mul(Left(u), h));
  return h > 0 ? 2 : 1;
}

// The arc trimmed so that the part on the picked side stays: going from the
// pick the way `turn` says, the end reached is moved to t.
void TrimArc(GraphicRecord* arc, const Circ& c, double turn, const Pt& t) {
  if (c.complete) return;
  const double a = std::atan2(t.y - c.c.y, t.x - c.c.x);
  double start = c.start, end = c.end;
  if (turn > 0) end = a;
  else start = a;
  ArcSetXYRSE(arc, c.c.x, c.c.y, 0, c.r, start, end);
  MODLXResult(1);
  GraphicSetDirty(arc, 1);
  GraphicSetExtentsDirty(arc, 1);
}

// The fillet arc of the candidate, styled after the picked arc.
GraphicRecord* FilletOf(const Candidate& k, double r, GraphicRecord* style) {
  const double a1 = std::atan2(k.t1.y - k.q.y, k.t1.x - k.q.x), a2 = std::atan2(k.t2.y - k.q.y, k.t2.x - k.q.x);
  return Sense(k) > 0 ? NewFilletArc(k.q, r, a1, a2, style) : NewFilletArc(k.q, r, a2, a1, style);
}

}  // namespace

// --- Two arcs ------------------------------------------------------------------

int32_t CFilletDragger::CornerArcArc() {
  GraphicRecord* g1 = first_.graphic;
  GraphicRecord* g2 = second_.graphic;
  Circ a, b;
  if (!IsArc(g1) || !IsArc(g2) || !(radius_ > 0) || !drawing_ || !ReadCircle(g1, &a) || !ReadCircle(g2, &b))
    return 0;
  const double r = radius_;
  const double d = Len(Sub(b.c, a.c));
  if (!(d > kTiny) || !(2 * r > d - (a.r + b.r))) return CaseMessage(kMsgRadiusTooSmall);
  const Pt p1 = P(pick1_), p2 = P(pick2_);
  const Pt u1 = Unit(Sub(p1, a.c)), u2 = Unit(Sub(p2, b.c));
  if (std::fabs(Cross(u1, u2)) <= kTiny) return CaseMessage(kMsgNotPossible);
  // The tangents at the picks meet in x.
  Pt x;
  if (!CrossLines(p1, Add(p1, Left(u1)), p2, Add(p2, Left(u2)), &x)) return CaseMessage(kMsgNotPossible);
  const double turn1 = TurnOf(a.c, p1, x), turn2 = TurnOf(b.c, p2, x);
  std::vector<std::pair<double, double>> radii = {{a.r + r, b.r + r}};
  if (a.r + b.r > d) {
    if (a.r - r > 0) radii.push_back({a.r - r, b.r + r});
    if (b.r - r > 0) radii.push_back({a.r + r, b.r - r});
    if (a.r - r > 0 && b.r - r > 0) radii.push_back({a.r - r, b.r - r});
  }
  Candidate best;
  double best_score = kNoScore;
  for (const auto& [ra, rb] : radii) {
    Pt q[2];
    const int count = CrossCircles(a.c, ra, b.c, rb, q);
    for (int i = 0; i < count; ++i) {
      Candidate k{q[i], Add(a.c, Mul(Unit(Sub(q[i], a.c)), a.r)), Add(b.c, Mul(Unit(Sub(q[i], b.c)), b.r))};
      if (Dist2(k.t1, k.t2) <= kTiny * kTiny) continue;
      // Travelling along the first arc towards the corner, the fillet, then back along the second.
      const bool valid = Dot(TravelAt(k, k.t1), Mul(Left(Unit(Sub(k.t1, a.c))), turn1)) > 0 &&
                         Dot(TravelAt(k, k.t2), Mul(Left(Unit(Sub(k.t2, b.c))), -turn2)) > 0;
      const double score = Dist2(k.t1, p1) + Dist2(k.t2, p2);
      if (valid && score < best_score) best = k, best_score = score;
    }
  }
  if (!(best_score < kNoScore)) {
    CaseMessage(kMsgNotPossible);
    return 1;
  }
  GraphicRecord* fillet = FilletOf(best, r, g1);
  if (!fillet) return 0;
  StartUndo();
  UndoRecordScope scope(drawing_);
  GraphicRecord *c1 = nullptr, *c2 = nullptr;
  if (!CopyPicks(&c1, &c2)) {
    GraphicDispose(&fillet);
    return 0;
  }
  TrimArc(c1, a, turn1, best.t1);
  if (c2 != c1) TrimArc(c2, b, turn2, best.t2);
  InsertAfter(c2, fillet);
  RecordReplacement(g1, c1);
  if (g2 != g1) RecordReplacement(g2, c2);
  UndoEngineAddGraphic(drawing_, fillet);
  DrawGraphic(fillet, 1);
  RelinkReplacedGraphic(g1, c1);
  if (g2 != g1) RelinkReplacedGraphic(g2, c2);
  return 1;
}

// --- An arc and a line ------------------------------------------------------------

int32_t CFilletDragger::CornerArcLine() {
  const bool arc_first = IsArc(first_.graphic);
  const CornerPick& arc_pick = arc_first ? first_ : second_;
  const CornerPick& line_pick = arc_first ? second_ : first_;
  GraphicRecord* ga = arc_pick.graphic;
  GraphicRecord* gl = line_pick.graphic;
  Circ a;
  if (!ga || !gl || IsArc(gl) || !(radius_ > 0) || !drawing_ || !ReadCircle(ga, &a)) return 0;
  const int32_t n = VertexCount(gl), s = line_pick.start;
  if (s != 0 && s != n - 2) return 0;
  // The end segment from its free end to its inner end.
  const int32_t free_end = s == 0 ? 0 : n - 1, inner = s == 0 ? 1 : n - 2;
  const Pt lf = P(GraphicVertexAt(gl, free_end)), li = P(GraphicVertexAt(gl, inner));
  const Pt dir = Unit(Sub(li, lf));
  if (Len(Sub(li, lf)) <= kTiny) return 0;
  const double r = radius_;
  const Pt foot = Add(lf, Mul(dir, Dot(Sub(a.c, lf), dir)));
  const double dist = Len(Sub(a.c, foot));
  if (!(2 * r > dist - a.r)) return CaseMessage(kMsgRadiusTooSmall);
  const Pt nrm = dist > kTiny ? Unit(Sub(a.c, foot)) : Left(dir);
  const Pt pa = P(arc_first ? pick1_ : pick2_), pl = P(arc_first ? pick2_ : pick1_);
  const Pt ua = Unit(Sub(pa, a.c));
  double t = 0, u = 0;
  Pt x;
  {
    VertexRecord* tp = VertexNewEx(pa.x, pa.y, 0);
    VertexRecord* tq = VertexNewEx(pa.x - ua.y, pa.y + ua.x, 0);
    VertexRecord* f = VertexNewEx(lf.x, lf.y, 0);
    VertexRecord* i = VertexNewEx(li.x, li.y, 0);
    t = u = 1.7976931348623157e308;
    const bool made = tp && tq && f && i;
    if (made) SegmentsIntersection(tp, tq, f, i, &t, &u, nullptr);
    MODLXResult(1);
    VertexDispose(&tp), VertexDispose(&tq), VertexDispose(&f), VertexDispose(&i);
    if (!made) {
      MODLXSetResult(1);
      return 0;
    }
  }
  if (t == 1.7976931348623157e308 || u == 1.7976931348623157e308 || (n > 2 && !(u < 1)))
    return CaseMessage(kMsgNotPossible);
  x = Add(lf, Mul(Sub(li, lf), u));
  const double turn = TurnOf(a.c, pa, x);
  Candidate best;
  double best_score = kNoScore;
  for (double side : {1.0, -1.0}) {
    // The line parallel at side·r; its distance from the centre.
    const Pt base = Add(foot, Mul(nrm, side * r));
    const double off = Len(Sub(a.c, base));
    for (double rho : {a.r + r, a.r - r}) {
      if (!(rho > 0)) continue;
      const double h2 = rho * rho - off * off;
      if (h2 < 0) continue;
      const double h = std::sqrt(h2);
      for (double sign : {1.0, -1.0}) {
        if (h == 0 && sign < 0) continue;
        const Pt q = Add(base, Mul(dir, sign * h));
        Candidate k{q, Add(a.c, Mul(Unit(Sub(q, a.c)), a.r)), Sub(q, Mul(nrm, side * r))};
        if (Dist2(k.t1, k.t2) <= kTiny * kTiny) continue;
        // From the arc towards the corner, along the fillet, then onto the picked part of the line.
        const bool valid = Dot(TravelAt(k, k.t1), Mul(Left(Unit(Sub(k.t1, a.c))), turn)) > 0 &&
                           Dot(TravelAt(k, k.t2), Sub(pl, k.t2)) > 0;
        const double score = Dist2(k.t1, pa);
        if (valid && score < best_score) best = k, best_score = score;
      }
    }
  }
  if (!(best_score < kNoScore)) {
    CaseMessage(kMsgNotPossible);
    return 1;
  }
  GraphicRecord* fillet = FilletOf(best, r, ga);
  if (!fillet) return 0;
  StartUndo();
  UndoRecordScope scope(drawing_);
  GraphicRecord* ca = ReplaceByCopy(ga);
  GraphicRecord* cl = ReplaceByCopy(gl);
  if (!ca || !cl) {
    GraphicDispose(&fillet);
    return 0;
  }
  TrimArc(ca, a, turn, best.t1);
  // The line in x/y, its end beyond the tangent point cut back to it.
  int32_t moved = free_end;
  if (n == 2) {
    const Pt towards = Sub(pl, best.t2);
    const double d0 = Dot(Sub(P(GraphicVertexAt(cl, 0)), best.t2), towards);
    const double d1 = Dot(Sub(P(GraphicVertexAt(cl, 1)), best.t2), towards);
    moved = d0 < d1 ? 0 : 1;
  }
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(cl, &it, 0, 0xFFFF); v; v = GraphicVertexNext(cl, &it, 0, 0xFFFF))
    VertexSet(v, VertexGetX(v), VertexGetY(v), 0);
  VertexSet(GraphicVertexAt(cl, moved), best.t2.x, best.t2.y, 0);
  GraphicSetDirty(cl, 1);
  GraphicSetExtentsDirty(cl, 1);
  GraphicRecord* second_copy = arc_first ? cl : ca;
  InsertAfter(second_copy, fillet);
  RecordReplacement(first_.graphic, arc_first ? ca : cl);
  RecordReplacement(second_.graphic, arc_first ? cl : ca);
  UndoEngineAddGraphic(drawing_, fillet);
  DrawGraphic(fillet, 1);
  RelinkReplacedGraphic(ga, ca);
  RelinkReplacedGraphic(gl, cl);
  return 1;
}

}  // namespace qv::tools
