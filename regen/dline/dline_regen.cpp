// The regeneration of a double line: the outline child (the left line of
// the band forward, the right line back, joined by the optional caps)
// built from the path with its square or slanted ends, mitred joins, cut
// ends trimmed to the cut lines, and the gaps cut out of it.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "dline.h"

namespace qv::twingen {
namespace {

constexpr double kTiny = 1e-7;
constexpr uint32_t kPenDown = VERTEX_PEN_DOWN;
// The working points L and R: 0x40, pen-down, 0x10 and 0x20 set, 0x80 clear.
constexpr uint32_t kWorkFlags = (VERTEX_FLAGS_DEFAULT | 0x40u | kPenDown | 0x10u | 0x20u) & ~0x80u;
// The path's vertices: 0x80, 0x10 and 0x20 set, 0x40 and pen-down clear.
constexpr uint32_t kPathSet = 0x80u | 0x10u | 0x20u;
constexpr uint32_t kPathMask = kPathSet | 0x40u | kPenDown;

struct Pt {
  double x = 0, y = 0, z = 0;
  uint32_t flags = kWorkFlags;
};

Pt At(double x, double y, double z) {
  Pt p;
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

double Distance(const Pt& a, const Pt& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// 1 and 2 exchanged, anything else centred.
int Mirror(int t) { return t == 1 ? 2 : t == 2 ? 1 : 0; }

// The two points across the path at P looking towards Q (the first on the
// left), slanted by b; false when P and Q coincide.
bool SquareEnd(const Pt& p, const Pt& q, double a, int t, double b, Pt* o1, Pt* o2) {
  const double len = Distance(p, q);
  if (!(len > kTiny)) return false;
  const double ux = (q.x - p.x) / len, uy = (q.y - p.y) / len;
  const double wx = a * (-uy - b * ux), wy = a * (ux - b * uy);
  switch (t) {
    case 1:
      *o1 = At(p.x + 2 * wx, p.y + 2 * wy, p.z);
      *o2 = At(p.x, p.y, p.z);
      break;
    case 2:
      *o1 = At(p.x, p.y, p.z);
      *o2 = At(p.x - 2 * wx, p.y - 2 * wy, p.z);
      break;
    default:
      *o1 = At(p.x + wx, p.y + wy, p.z);
      *o2 = At(p.x - wx, p.y - wy, p.z);
      break;
  }
  return true;
}

enum class Joined { kNone, kPair, kReversal };

// The pair at C between P and N: the mitre points where the offset lines
// of the two segments meet, or the points across the line at C when a
// segment is degenerate or the path does not turn, or, when the path turns
// back on itself within 1 degree, the square end towards N taken reversed.
Joined Join(const Pt& p, const Pt& c, const Pt& n, double a, int t, Pt* left, Pt* right) {
  const double d1 = Distance(p, c);
  if (d1 <= kTiny) return SquareEnd(c, n, a, t, 0, left, right) ? Joined::kPair : Joined::kNone;
  const double d2 = Distance(c, n);
  const double u1x = (c.x - p.x) / d1, u1y = (c.y - p.y) / d1;
  double gx = 0, gy = 0, gl = 0;
  if (d2 > kTiny) {
    gx = (n.x - c.x) / d2 - u1x;
    gy = (n.y - c.y) / d2 - u1y;
    gl = std::hypot(gx, gy);
  }
  if (d2 <= kTiny || gl <= kTiny) {
    Pt o1, o2;
    if (!SquareEnd(c, p, a, Mirror(t), 0, &o1, &o2)) return Joined::kNone;
    *left = o2;
    *right = o1;
    return Joined::kPair;
  }
  const double ex = gx / gl, ey = gy / gl;
  const double cosine = u1x * ex + u1y * ey;
  static const double kOneDegree = std::cos(M_PI / 180.0);
  if (std::fabs(cosine) > kOneDegree && cosine < 0) {
    Pt o1, o2;
    if (!SquareEnd(c, n, a, t, 0, &o1, &o2)) return Joined::kNone;
    *right = o1;
    *left = o2;
    return Joined::kReversal;
  }
  const double u2x = (n.x - c.x) / d2, u2y = (n.y - c.y) / d2;
  double d = a / std::sqrt(1 - cosine * cosine);
  if (u1x * u2y - u2x * u1y < 0) d = -d;
  switch (t) {
    case 1:
      *left = At(c.x + 2 * d * ex, c.y + 2 * d * ey, c.z);
      *right = At(c.x, c.y, c.z);
      break;
    case 2:
      *left = At(c.x, c.y, c.z);
      *right = At(c.x - 2 * d * ex, c.y - 2 * d * ey, c.z);
      break;
    default:
      *left = At(c.x + d * ex, c.y + d * ey, c.z);
      *right = At(c.x - d * ex, c.y - d * ey, c.z);
      break;
  }
  return Joined::kPair;
}

// The outline as one list with the marker M after the last left point:
// `head` runs up to M, `tail` holds what follows M in reverse.
class OutlineList {
 public:
  bool Empty() const { return head_.empty(); }
  // L after M, R after L; M becomes L.
  void Place(const Pt& l, const Pt& r) {
    head_.push_back(l);
    tail_.push_back(r);
  }
  // L, R, L, R after M; M becomes the first R.
  void PlaceTwice(const Pt& l, const Pt& r) {
    head_.push_back(l);
    head_.push_back(r);
    tail_.push_back(r);
    tail_.push_back(l);
  }
  Pt& First() { return head_.front(); }
  const Pt& Last() const { return tail_.empty() ? head_.back() : tail_.front(); }
  std::vector<Pt> Points() const {
    std::vector<Pt> out(head_);
    out.insert(out.end(), tail_.rbegin(), tail_.rend());
    return out;
  }

 private:
  std::vector<Pt> head_, tail_;
};

// Free vertices for the engine's cut-line and intersection calls.
class Scratch {
 public:
  explicit Scratch(int n) {
    for (int i = 0; i < n; ++i) {
      VertexRecord* v = VertexNewEx(0, 0, 0);
      if (!v) ok_ = false;
      v_.push_back(v);
    }
  }
  ~Scratch() {
    for (VertexRecord*& v : v_) VertexDispose(&v);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  bool Ok() const { return ok_; }
  VertexRecord* operator[](int i) const { return v_[static_cast<size_t>(i)]; }
  VertexRecord* Set(int i, const Pt& p) const { return VertexSet(v_[static_cast<size_t>(i)], p.x, p.y, p.z); }

 private:
  std::vector<VertexRecord*> v_;
  bool ok_ = true;
};

Pt PointOf(const VertexRecord* v) { return At(VertexGetX(v), VertexGetY(v), VertexGetZ(v)); }

// The parameter along a1->a2 where its line meets the cut line; the
// largest double when the engine writes none (parallel lines).
double CrossingOnCut(const Scratch& s, const Pt& a1, const Pt& a2, const VertexRecord* k1, const VertexRecord* k2) {
  double t = DBL_MAX, u = DBL_MAX;
  SegmentsIntersection(s.Set(2, a1), s.Set(3, a2), k1, k2, &t, &u, nullptr);
  return t;
}

// The end at the path vertex P (moved onto the cut line) with neighbour Q,
// trimmed to the cut line k1-k2: the points where the offset lines meet it
// (left first), all three crossings before Q.
bool CutEnd(VertexRecord* pv, Pt* p, const Pt& q, double a, int t, const VertexRecord* k1,
            const VertexRecord* k2, const Scratch& s, Pt* left, Pt* right) {
  const Pt p0 = *p;
  const double len = Distance(p0, q);
  if (!(len > kTiny)) return false;
  const double ux = (q.x - p0.x) / len, uy = (q.y - p0.y) / len;
  const double wx = -a * uy, wy = a * ux;
  const double fl = t == 1 ? 2 : t == 2 ? 0 : 1, fr = t == 1 ? 0 : t == 2 ? 2 : 1;
  const double sp = CrossingOnCut(s, p0, q, k1, k2);
  if (sp < 1) {
    VertexSet(pv, p0.x + sp * (q.x - p0.x), p0.y + sp * (q.y - p0.y), p0.z + sp * (q.z - p0.z));
    *p = PointOf(pv);
  }
  const Pt pl = At(p0.x + fl * wx, p0.y + fl * wy, p0.z), ql = At(q.x + fl * wx, q.y + fl * wy, q.z);
  const Pt pr = At(p0.x - fr * wx, p0.y - fr * wy, p0.z), qr = At(q.x - fr * wx, q.y - fr * wy, q.z);
  const double sl = CrossingOnCut(s, pl, ql, k1, k2);
  const double sr = CrossingOnCut(s, pr, qr, k1, k2);
  if (!(sp < 1 && sl < 1 && sr < 1)) return false;
  *left = At(pl.x + sl * (ql.x - pl.x), pl.y + sl * (ql.y - pl.y), p0.z);
  *right = At(pr.x + sr * (qr.x - pr.x), pr.y + sr * (qr.y - pr.y), p0.z);
  return true;
}

// The first generated vertex graphic, made when there is none, cleared of
// its vertices and given the double line's styles.
GraphicRecord* OutlineChild(GraphicRecord* dline) {
  GraphicRecord* outline = nullptr;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(dline, &it, 0, GRAPHIC_GENERATED); c && !outline;
       c = GraphicNext(dline, &it, 0, GRAPHIC_GENERATED))
    if (GraphicGetKind(c) == GRAPHIC_KIND_VERTEX) outline = c;
  const bool made = outline == nullptr;
  if (made) {
    outline = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    if (!outline) return nullptr;
  } else {
    uintptr_t vi = 0;
    while (VertexRecord* v = GraphicVertexFirst(outline, &vi, 0, 0)) VertexDispose(&v);
  }
  // The styles come with the double line's regen method: the outline's own
  // is put back (a new outline has none).  An outline that claims to be a
  // double line itself (from a damaged file) would grow a new outline at
  // every regeneration: it gets none.
  int32_t own = made ? 0 : GraphicGetRegenMethod(outline);
  if (own != 0 && own == GraphicGetRegenMethod(dline)) own = 0;
  GraphicSetStyles(outline, dline);
  GraphicSetInfoString(outline, "");
  GraphicSetRegenMethod(outline, own);
  if (made || own != 0) GraphicSetDirty(outline, 1);
  prGraphicSetFlags(outline, prGraphicGetFlags(outline) | GRAPHIC_GENERATED);
  if (made) GraphicAdd(dline, outline);
  GraphicSetExtentsDirty(outline, 1);
  GraphicSetExtentsDirty(dline, 1);
  return outline;
}

bool Finite(const Pt& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

void WriteOutline(GraphicRecord* outline, const std::vector<Pt>& points) {
  VertexRecord* v = points.empty() ? nullptr : VertexNewEx(0, 0, 0);
  for (const Pt& p : points) {
    if (!v) break;
    VertexSet(v, p.x, p.y, p.z);
    prVertexSetFlags(v, p.flags);
    GraphicVertexAdd(outline, v);
  }
  VertexDispose(&v);
  GraphicSetClosed(outline, points.empty() ? 0 : 1);
}

// Cuts the gaps into the outline; a gap that cannot be made goes.
void CutGaps(GraphicRecord* dline, GraphicRecord* outline) {
  std::vector<GraphicRecord*> gaps;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(dline, &it, 0, GRAPHIC_NORMAL); c; c = GraphicNext(dline, &it, 0, GRAPHIC_NORMAL)) {
    if (c == outline) continue;
    char name[8] = {};
    GraphicGetInfoString(c, name, sizeof name, nullptr);
    if (std::strncmp(name, "Gap", 3) == 0) gaps.push_back(c);
  }
  for (GraphicRecord* gap : gaps) {
    const int32_t made = GraphicVertexCount(gap, 0, 0) == 3 ? DoubleLineMakeGap(outline, gap)
                                                            : GraphicClipToGraphic(outline, gap);
    if (!made) GraphicDispose(&gap);
  }
}

// Builds the outline's points from the path.
std::vector<Pt> Build(GraphicRecord* dline, std::vector<VertexRecord*>& path, const DlineParameters& p) {
  OutlineList list;
  const size_t n = path.size();
  const double a = p.width / 2;
  const int t = p.alignment == 1 || p.alignment == 2 ? p.alignment : 0;
  if (n < 2 || !std::isfinite(a) || !std::isfinite(p.start_slant) || !std::isfinite(p.end_slant)) return {};
  std::vector<Pt> pts(n);
  for (size_t i = 0; i < n; ++i) pts[i] = PointOf(path[i]);

  Scratch cuts(2);
  bool start_cut = false, end_cut = false;
  if (cuts.Ok()) {
    start_cut = DoubleLineGetCutLine(dline, path.front(), cuts[0], cuts[1]) != 0;
    end_cut = DoubleLineGetCutLine(dline, path.back(), cuts[0], cuts[1]) != 0;
  }
  const bool closed = n > 2 && !start_cut && !end_cut && VertexEqual(path.front(), path.back());

  Pt l, r;
  if (closed) {
    for (size_t i = 0; i + 1 < n; ++i) {
      const Pt& prev = pts[i == 0 ? n - 2 : i - 1];
      const Joined j = Join(prev, pts[i], pts[i + 1], a, t, &l, &r);
      if (j == Joined::kReversal)
        list.PlaceTwice(l, r);
      else if (j == Joined::kPair)
        list.Place(l, r);
    }
    if (list.Empty()) return {};
    l = list.First();
    r = list.Last();
    list.First().flags &= ~kPenDown;
    l.flags |= kPenDown;
    r.flags &= ~kPenDown;
    list.Place(l, r);
  } else {
    Scratch s(cuts.Ok() && (start_cut || end_cut) ? 4 : 0);
    // The start.
    bool started = false;
    if (start_cut && s.Ok() && DoubleLineGetCutLine(dline, path.front(), cuts[0], cuts[1]) &&
        CutEnd(path.front(), &pts[0], pts[1], a, t, cuts[0], cuts[1], s, &l, &r)) {
      DoubleLineSetCutLine(dline, path.front(), cuts.Set(0, l), cuts.Set(1, r));
      started = true;
    } else {
      if (cuts.Ok()) DoubleLineDeleteCutLine(dline, "Start");
      started = SquareEnd(pts[0], pts[1], a, t, p.start_slant, &l, &r);
    }
    // The start pair, with its cap: the first point's pen state draws the
    // closing segment of the outline.
    auto place_start = [&](const Pt& sl, const Pt& sr) {
      Pt capped = sl;
      if (!p.start_cap) capped.flags &= ~kPenDown;
      list.Place(capped, sr);
    };
    if (started) place_start(l, r);
    for (size_t i = 1; i + 1 < n; ++i) {
      const Joined j = Join(pts[i - 1], pts[i], pts[i + 1], a, t, &l, &r);
      if (j == Joined::kNone) continue;
      if (list.Empty())
        place_start(l, r);
      else if (j == Joined::kReversal)
        list.PlaceTwice(l, r);
      else
        list.Place(l, r);
    }
    // The end, looking back from the last vertex with the alignment mirrored.
    bool ended = false;
    if (end_cut && s.Ok() && DoubleLineGetCutLine(dline, path.back(), cuts[0], cuts[1]) &&
        CutEnd(path.back(), &pts[n - 1], pts[n - 2], a, Mirror(t), cuts[0], cuts[1], s, &r, &l)) {
      DoubleLineSetCutLine(dline, path.back(), cuts.Set(0, r), cuts.Set(1, l));
      ended = true;
    } else {
      if (cuts.Ok()) DoubleLineDeleteCutLine(dline, "End");
      ended = SquareEnd(pts[n - 1], pts[n - 2], a, Mirror(t), p.end_slant, &r, &l);
    }
    if (ended) {
      if (!p.end_cap) r.flags &= ~kPenDown;
      list.Place(l, r);
    }
  }
  std::vector<Pt> out = list.Points();
  if (!out.empty()) out.push_back(out.front());
  for (const Pt& q : out)
    if (!Finite(q)) return {};
  return out;
}

}  // namespace

void Regen(GraphicRecord* dline) {
  if (!dline) return;
  GraphicRecord* outline = OutlineChild(dline);
  DlineParameters p;
  if (outline && ReadParameters(dline, &p)) {
    std::vector<VertexRecord*> path;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(dline, &it, 0, 0); v; v = GraphicVertexNext(dline, &it, 0, 0)) {
      prVertexSetSomeFlags(v, kPathSet, kPathMask);
      path.push_back(v);
    }
    const std::vector<Pt> points = Build(dline, path, p);
    WriteOutline(outline, points);
    // An empty outline keeps the gaps for a later regeneration.
    if (!points.empty()) CutGaps(dline, outline);
  }
  GraphicSetDirty(dline, 0);
}

}  // namespace qv::twingen
