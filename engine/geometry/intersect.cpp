// Intersection and clipping in x and y: point in triangle and in closed
// outlines (fan parity), graphics against outlines, segments against
// segments, circular arcs and ellipses, and the hiding of the drawn parts
// of vertex graphics inside a text frame or another outline.
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/graphic.h"
#include "core/ring_walk.h"
#include "core/vertex.h"
#include "geometry/arc.h"
#include "geometry/intersect.h"
#include "modlx/block.h"
#include "modlx/extents.h"
#include "modlx/graphic.h"
#include "modlx/matrix.h"
#include "modlx/numeric.h"
#include "modlx/vertex.h"

namespace qv::engine {
namespace {

// Decides whether points and graphics lie inside, outside or across closed outlines, and hides the
// parts of drawn segments that a text frame or another outline covers. Outlines are first
// flattened to point lists, and a point is classified by counting the fan triangles that hold it.
// GraphicOutlineRelation begins with a box test, then sends a graphic to the arc or the vertex
// routine by its kind, or follows an insert into its block. The clips intersect the drawn segments
// with the outline's edges and pass the lowest and highest crossing parameters to Hide, which
// edits the vertex ring.
constexpr double kZero = 1e-7;

struct P2 {
  double x, y;
};

// DoubleVsDouble wants addresses, so the by-value parameters let callers compare expressions.
// Callers read the result by its sign or against zero.
double DvD(double a, double b) { return DoubleVsDouble(&a, &b); }

// Flattens a vertex ring to mapped x and y, dropping z. A negative limit takes the whole ring;
// otherwise the callback returns false, and the walk ends, once that many points are held.
std::vector<P2> PointsOf(const GraphicRecord* g, const Matrix* m, int32_t limit = -1) {
  std::vector<P2> out;
  if (!g) return out;
  RingForEach(g->first_vertex, [&](VertexRecord* v) {
    Point3 p = TransformPoint(m, v->x, v->y, v->z);
    out.push_back({p.x, p.y});
    return limit < 0 || static_cast<int32_t>(out.size()) < limit;
  });
  return out;
}

// Each product is twice the signed area of p with one edge, and p is inside when the three signs
// agree. For (0,0), (4,0), (0,4) and p = (1,1) they are 4, 8 and 4, so the result is 1; for p =
// (5,1) the first two are 4 and -8, so it is 0. The winding of the triangle does not matter.
int32_t InTriangle(P2 p, P2 a, P2 b, P2 c) {
  const double ab = (a.x - p.x) * (b.y - p.y) - (a.y - p.y) * (b.x - p.x);
  const double bc = (b.x - p.x) * (c.y - p.y) - (b.y - p.y) * (c.x - p.x);
  const double ca = (c.x - p.x) * (a.y - p.y) - (c.y - p.y) * (a.x - p.x);
  // The three products add up to twice the triangle's area, so all of them are zero only for a
  // triangle without area that has p on its line. That case counts as a hit.
  if (ab == 0 && bc == 0 && ca == 0) return 1;
  const int32_t s = dsign(&ab);
  return s == dsign(&bc) && s == dsign(&ca) ? 1 : 0;
}

// The zeroed records leave z equal on both sides, so VertexEqual decides on x and y with the same
// tolerance as elsewhere.
bool SamePoint(P2 a, P2 b) {
  VertexRecord va{}, vb{};
  va.x = a.x, va.y = a.y, vb.x = b.x, vb.y = b.y;
  return VertexEqual(&va, &vb) != 0;
}

double Cross(P2 o, P2 a, P2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// A point strictly inside the fan's diagonal from a to b lies on an edge of
// both triangles that share it, (a, before, b) and (a, b, after), so
// neither counts it.  When the two lie on either side of the diagonal the
// point is as inside as its neighbours on both sides: one of them counts it.
int32_t OnFanDiagonal(P2 p, P2 a, P2 before, P2 b, P2 after) {
  if (Cross(p, a, b) != 0) return 0;
  // The product of the directions from p to both ends is negative only between them. For a = (0,0)
  // and b = (4,4), p = (2,2) gives -8 and p = (5,5) gives 10; at an end it is 0 and the point is
  // not counted.
  if ((a.x - p.x) * (b.x - p.x) + (a.y - p.y) * (b.y - p.y) >= 0) return 0;  // not between
  // A triangle that already counted the point must not be joined by a second hit, since that would
  // turn the parity round.
  if (InTriangle(p, a, before, b) || InTriangle(p, a, b, after)) return 0;
  // The signs tell on which side of the diagonal each neighbour lies. In the square (0,0), (4,0),
  // (4,4), (0,4) they are -16 and 16, so the diagonal runs through the inside and its points get
  // one hit. With both neighbours on the same side the triangles overlap, and no hit is added.
  const double s = Cross(a, b, before), t = Cross(a, b, after);
  return (s < 0 && t > 0) || (s > 0 && t < 0) ? 1 : 0;
}

// Fan parity over the outline's points (the last one repeats the first).
int32_t InFan(P2 p, const std::vector<P2>& v) {
  const size_t n = v.size();
  // A closed triangle already takes four points: three corners and the repeated first one.
  if (n < 4) return 0;
  int32_t hits = 0;
  size_t last = 0;  // the previous triangle counted, by its second corner
  // The bound leaves out the closing point. A square has five points, so i takes 1 and 2 and gives
  // the triangles 0-1-2 and 0-2-3.
  for (size_t i = 1; i + 2 < n; ++i) {
    // A repeated point would make a triangle without area, which InTriangle counts for points on
    // its line, so the pair is passed over. Because of this, last can lie further back than i - 1.
    if (SamePoint(v[i], v[i + 1])) continue;
    hits += InTriangle(p, v[0], v[i], v[i + 1]);
    // Zero means that no triangle came before, so there is no shared diagonal yet. The centre
    // (2,2) of the square (0,0), (4,0), (4,4), (0,4) gets its single hit here, when i is 2.
    if (last) hits += OnFanDiagonal(p, v[0], v[last], v[i], v[i + 1]);
    last = i;
  }
  // An odd count means inside, which also serves concave outlines. For (4,0), (1,1), (0,4), (0,0)
  // the point (1.5,1.5) in the notch lies in both fan triangles, so the count of 2 puts it
  // outside.
  return hits & 1;
}

// The text frame's four edges' corners (vertices 1 to 5); false with fewer.
bool FrameOf(GraphicRecord* text, VertexRecord* corners[5]) {
  // The count is checked before the ring is followed, because five vertices are read after the
  // first. The corners point at the text's own vertices and hold only as long as that ring is left
  // unchanged.
  if (!text || text->vertex_count < 6 || !text->first_vertex) return false;
  VertexRecord* v = text->first_vertex->next;
  for (int i = 0; i < 5; ++i, v = v->next) corners[i] = v;
  return true;
}

// First test of the relation: the point inside or outside, with the early
// returns; true when the caller returns flags at once.
bool FirstPoint(const VertexRecord* p, GraphicRecord* outline, bool whole, uint32_t* flags) {
  // One point can settle the question early. When the whole graphic must be inside, one outside
  // point is enough to fail; when a part is enough, one inside point succeeds. In the other two
  // cases the caller goes on to look for crossings.
  if (VertexInPolyline(p, outline)) {
    *flags |= kOutlineInside;
    return !whole;
  }
  *flags |= kOutlineOutside;
  return whole;
}

// Classifies the start point, then looks for an outline edge that crosses the curve. The outline
// is mapped into a frame where the ellipse is a circle with the minor axis as radius, so that
// SegmentArcIntersection can do the test. Without a crossing the whole curve lies on the side of
// its start point.
uint32_t ArcRelation(GraphicRecord* g, GraphicRecord* outline, const Matrix* m, bool whole) {
  uint32_t flags = 0;
  VertexRecord start = StackVertex(0, 0);
  if (!ArcGetXStartVertex(g, m, &start)) return 0;
  if (FirstPoint(&start, outline, whole, &flags)) return flags;
  VertexRecord centre = StackVertex(0, 0);
  ArcGetXCenterVertex(g, m, &centre);
  const double rot = ArcGetXRotation(g, m);
  double major = ArcGetXMajor(g, m), minor = ArcGetXMinor(g, m);
  double s = ArcGetXStartAngle(g, m), e = ArcGetXEndAngle(g, m);
  // A flipped arc runs the other way, so its ends are exchanged to let the sweep rise from s to e.
  if (ArcGetXFlipped(g, m)) std::swap(s, e);
  // The sweep test needs e above s, so 3/2 pi to 1/2 pi becomes 3/2 pi to 5/2 pi. Equal angles
  // become a full turn.
  if (DvD(e, s) <= 0) e += kTwoPi;
  // A flat ellipse gets a sliver of a second axis. This avoids a division by zero in the mapping
  // and a circle of radius zero, which CircleLine refuses.
  if (major == 0)
    major = minor * 1e-6;
  else if (minor == 0)
    minor = major * 1e-6;
  const bool turn = std::fabs(rot) > kZero;
  const bool scale = DvD(major, minor) != 0;
  const double c = std::cos(-rot), sn = std::sin(-rot);
  // Turns the point back by the arc's rotation about the centre and squeezes x by minor / major.
  // With axes 4 and 2, no rotation and the centre at the origin, (4,0) goes to (2,0) and (0,2)
  // stays, so both land on the circle of radius 2.
  auto map = [&](P2 p) {
    double dx = p.x - centre.x, dy = p.y - centre.y;
    if (turn) {
      const double x = c * dx - sn * dy;
      dy = sn * dx + c * dy;
      dx = x;
    }
    if (scale) dx *= minor / major;
    return StackVertex(centre.x + dx, centre.y + dy);
  };
  const std::vector<P2> pts = PointsOf(outline, nullptr);
  double t1, t2;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    VertexRecord a = map(pts[i]), b = map(pts[i + 1]);
    // kOutlineCrossing holds both the inside and the outside bit, so it replaces the flag of the
    // start point.
    if (SegmentArcIntersection(&a, &b, &centre, minor, s, e, &t1, &t2)) return kOutlineCrossing;
  }
  return flags;
}

// Compares the graphic's own edges with those of the outline, then adds the relation of its
// children. A graphic without vertices is judged by its children alone.
uint32_t VertexKindRelation(GraphicRecord* g, GraphicRecord* outline, const Matrix* m, bool whole,
                            const Extents* box) {
  uint32_t flags = 0;
  const std::vector<P2> mine = PointsOf(g, m);
  if (!mine.empty()) {
    VertexRecord p = StackVertex(mine[0].x, mine[0].y);
    if (FirstPoint(&p, outline, whole, &flags)) return flags;
    const std::vector<P2> edges = PointsOf(outline, nullptr);
    // Pen flags are not carried into the point list, so pen-up edges are tested like drawn ones.
    // Both loops add one to the index instead of taking one off the size, which would wrap round
    // for an empty list.
    for (size_t i = 0; i + 1 < mine.size(); ++i) {
      VertexRecord a1 = StackVertex(mine[i].x, mine[i].y), a2 = StackVertex(mine[i + 1].x, mine[i + 1].y);
      for (size_t k = 0; k + 1 < edges.size(); ++k) {
        VertexRecord b1 = StackVertex(edges[k].x, edges[k].y), b2 = StackVertex(edges[k + 1].x, edges[k + 1].y);
        if (SegmentsIntersection(&a1, &a2, &b1, &b2, nullptr, nullptr, nullptr))
          return kOutlineCrossing;
      }
    }
  }
  // The children's flags are joined, and the walk stops as soon as the answer cannot change: at an
  // outside bit when the whole must be inside, at an inside bit otherwise. A crossing child
  // carries both bits and stops it either way.
  RingForEach(g->first_child, [&](GraphicRecord* c) {
    flags |= GraphicOutlineRelation(c, outline, m, whole, box);
    return !(whole && (flags & kOutlineOutside)) && !(!whole && (flags & kOutlineInside));
  });
  return flags;
}

// Folds t into the lowest and highest values.
void Fold(double t, double* lo, double* hi) {
  if (t < *lo) *lo = t;
  if (t > *hi) *hi = t;
}

// The hiding step shared by the clips: the stretch lo..hi of S-N is made
// pen-up; returns 0 when nothing was hidden, 1 for a hidden stretch and 2
// when a vertex was also inserted at its start.
int32_t Hide(GraphicRecord* g, VertexRecord* s, VertexRecord* n, double lo, double hi) {
  // Without crossings lo is still DBL_MAX and hi -DBL_MAX, so the first comparison fails. A single
  // crossing gives lo equal to hi and hides nothing either.
  if (!(hi > lo && lo <= 1 && hi >= 0)) return 0;
  int32_t changes = 1;
  VertexRecord* after = s;
  const double sx = s->x, sy = s->y, sz = s->z;
  const double dx = n->x - sx, dy = n->y - sy, dz = n->z - sz;
  // A vertex's pen flag belongs to the segment that arrives at it. The new vertex at lo is
  // pen-down, so the stretch from S to it stays drawn. For S = (0,0), N = (10,0), lo = 0.3 and hi
  // = 0.7 it is placed at (3,0).
  if (lo > 0) {
    VertexRecord v = StackVertex(sx + lo * dx, sy + lo * dy, sz + lo * dz);
    v.flags = VERTEX_FLAGS_DEFAULT | VERTEX_PEN_DOWN;
    if (VertexRecord* made = GraphicVertexInsert(g, after, &v)) {
      after = made;
      ++changes;
    }
  }
  // The vertex at hi is pen-up, which hides the stretch before it, while N keeps its flag and is
  // drawn from there. In the same example it is placed at (7,0), and the result is 2.
  if (hi < 1) {
    VertexRecord v = StackVertex(sx + hi * dx, sy + hi * dy, sz + hi * dz);
    v.flags = VERTEX_FLAGS_DEFAULT & ~VERTEX_PEN_DOWN;
    GraphicVertexInsert(g, after, &v);
  } else {
    // The stretch reaches N, so no vertex is needed at its end and N itself becomes pen-up.
    n->flags = static_cast<uint16_t>(n->flags & ~VERTEX_PEN_DOWN);
  }
  return changes;
}

// The drawn segments of g as (start, end) pairs, taken before any change.
std::vector<std::pair<VertexRecord*, VertexRecord*>> DrawnSegments(GraphicRecord* g) {
  std::vector<std::pair<VertexRecord*, VertexRecord*>> out;
  VertexRecord* first = g->first_vertex;
  if (!first) return out;
  // The walk ends at the last vertex, so the ring's link back to the first is not a segment.
  // Taking the pairs beforehand keeps the vertices that Hide inserts from being visited as new
  // segments.
  for (VertexRecord* v = first; v->next != first; v = v->next)
    if (v->next->flags & VERTEX_PEN_DOWN) out.push_back({v, v->next});
  return out;
}

// The crossings of a circle (centre c, radius r) with the line of s1-s2 as
// segment parameters; false when the line misses or touches.
struct Crossings {
  // Zero is the first end of the segment and one the second; values outside that range lie on the
  // line beyond the ends. t1 belongs to the crossing further along d, so it is not necessarily the
  // one nearer to the first end.
  double t1, t2;
  double q1, q2;  // along-line coordinates
  double h;       // distance of the line
  P2 d;           // unit direction (turned so that h >= 0)
};
bool CircleLine(const VertexRecord* s1, const VertexRecord* s2, const VertexRecord* c, double r,
                Crossings* out) {
  const P2 p1{s1->x - c->x, s1->y - c->y}, p2{s2->x - c->x, s2->y - c->y};
  const double l = std::hypot(p2.x - p1.x, p2.y - p1.y);
  // Written as a negated comparison so that a length that is not a number is refused along with
  // one that is too short.
  if (!(l > kZero)) return false;
  P2 d{(p2.x - p1.x) / l, (p2.y - p1.y) / l};
  double h = p1.y * d.x - p1.x * d.y;
  // Turning d and h together keeps the line the same and fixes the side on which AngleAt sets off
  // the distance.
  if (h < 0) h = -h, d = {-d.x, -d.y};
  if (!(r > h)) return false;
  const double f = p1.x * d.x + p1.y * d.y, gg = p2.x * d.x + p2.y * d.y;
  // Half the chord. For radius 5 and the segment (-10,3) to (10,3), h is 3 and b is 4, so t1 = 0.7
  // at x = 4 and t2 = 0.3 at x = -4. With the ends exchanged, d is turned and t1 = 0.3, still at x
  // = 4.
  const double b = std::sqrt(r * r - h * h);
  out->t1 = (f - b) / (f - gg);
  out->t2 = (f + b) / (f - gg);
  out->q1 = f * (1 - out->t1) + gg * out->t1;
  out->q2 = f * (1 - out->t2) + gg * out->t2;
  out->h = h;
  out->d = d;
  return true;
}

// Turns the along-line coordinate and the distance back into x and y about the centre. With d =
// (1,0), h = 3 and q = 4 this is (4,3), an angle of about 0.6435.
double AngleAt(const Crossings& k, double q) {
  const double x = q * k.d.x - k.h * k.d.y, y = q * k.d.y + k.h * k.d.x;
  return x == 0 && y == 0 ? 0.0 : std::atan2(y, x);
}

}  // namespace

// A discriminant below zero by no more than rounding counts as zero, so a touching line still
// gives its one root. With a equal to zero the result is 0 and the outputs stay as they were. For
// 1, -5, 6 the roots are 3 and then 2.
int32_t SolveQuadratic(double a, double b, double c, double* first, double* second) {
  double d = b * b - 4 * a * c;
  if (a == 0 || d < -1e-14 * b * b) return 0;
  if (d < 0) d = 0;
  if (d != 0) {
    const double r = std::sqrt(d);
    if (first) *first = (r - b) / (2 * a);
    if (second) *second = -(b + r) / (2 * a);
    return 2;
  }
  const double root = -b / (2 * a);
  if (first) *first = root;
  if (second) *second = root;
  return 1;
}

int32_t VertexInMappedPolyline(const VertexRecord* point, const Matrix* matrix,
                               GraphicRecord* outline) {
  if (!matrix) return VertexInPolyline(point, outline);
  if (!point || !outline || outline->kind != GRAPHIC_KIND_VERTEX) return 0;
  // The outline is mapped rather than the point, so the point must already be in the matrix's
  // target coordinates.
  return InFan({point->x, point->y}, PointsOf(outline, matrix));
}

int32_t VertexInTextFrame(const VertexRecord* point, const Matrix* matrix, GraphicRecord* text) {
  if (!point || !text || text->kind != GRAPHIC_KIND_TEXT) return 0;
  VertexRecord* f[5];
  if (!FrameOf(text, f)) return 0;
  P2 c[4];
  for (int i = 0; i < 4; ++i) {
    Point3 q = TransformPoint(matrix, f[i]->x, f[i]->y, f[i]->z);
    c[i] = {q.x, q.y};
  }
  const P2 p{point->x, point->y};
  // The frame is split along the diagonal from corner 0 to corner 2, and the point is inside when
  // exactly one half holds it.
  return (InTriangle(p, c[0], c[1], c[2]) + InTriangle(p, c[0], c[2], c[3])) & 1;
}

uint32_t GraphicOutlineRelation(GraphicRecord* g, GraphicRecord* outline, const Matrix* m,
                                bool whole, const Extents* box) {
  if (!g || g->kind == GRAPHIC_KIND_DATA || g->kind == GRAPHIC_KIND_EED) return 0;
  // The box is in the outline's coordinates. A graphic apart from it needs no exact test, and
  // neither do its children or its block.
  if (box && GraphicInExtents(g, m, box, 0) != 0) return kOutlineOutside;
  switch (g->kind) {
    case GRAPHIC_KIND_ARC:
      return ArcRelation(g, outline, m, whole);
    case GRAPHIC_KIND_VIEWPORT:
    case GRAPHIC_KIND_TEXT:
    case GRAPHIC_KIND_VERTEX:
    case GRAPHIC_KIND_OLE:
      return VertexKindRelation(g, outline, m, whole, box);
    case GRAPHIC_KIND_INSERT: {
      const auto& kinds = KindSeams();
      GraphicRecord* block = kinds.insert_block_graphic ? kinds.insert_block_graphic(g) : nullptr;
      if (!block) return 0;
      Matrix* own = InsertGetMatrix(g, block);
      // The second argument of MatrixMatrixMultiplyEx acts first, so block coordinates pass
      // through the insert's own matrix and then through m.
      Matrix* both = own && m ? MatrixMatrixMultiplyEx(m, own) : nullptr;
      // When no product was made, the one matrix that exists is used alone. The block is judged by
      // the same rules, so nested inserts recurse through here.
      const uint32_t r = GraphicOutlineRelation(block, outline, both ? both : own ? own : m, whole, box);
      MatrixDispose(&both);
      MatrixDispose(&own);
      return r;
    }
    default:
      return 0;
  }
}

}  // namespace qv::engine

using namespace qv::engine;

MODLX_API int32_t MODLX_CALL VertexInTriangle(const VertexRecord* p, const VertexRecord* a,
                                              const VertexRecord* b, const VertexRecord* c) {
  if (!p || !a || !b || !c) return 0;
  return InTriangle({p->x, p->y}, {a->x, a->y}, {b->x, b->y}, {c->x, c->y});
}

MODLX_API int32_t MODLX_CALL VertexInPolyline(const VertexRecord* point, GraphicRecord* outline) {
  if (!point || !outline || outline->kind != GRAPHIC_KIND_VERTEX) return 0;
  return InFan({point->x, point->y}, PointsOf(outline, nullptr));
}

MODLX_API int32_t MODLX_CALL GraphicInPolyline(GraphicRecord* graphic, GraphicRecord* outline,
                                               int32_t whole) {
  if (!graphic || !outline) return 0;
  const uint32_t r =
      GraphicOutlineRelation(graphic, outline, nullptr, whole != 0, GraphicGetExtentsSel(outline, 0));
  // For the whole graphic the result must be the inside flag alone, since a crossing has that bit
  // too. Otherwise the bit is enough, and a crossing graphic counts as in.
  if (whole) return r == kOutlineInside ? 1 : 0;
  return (r & kOutlineInside) ? 1 : 0;
}

MODLX_API uint32_t MODLX_CALL GraphicInExtentsEx(GraphicRecord* graphic, const Matrix* matrix,
                                                 const Extents* box, int32_t mode) {
  constexpr uint32_t kApart = 0xFFFF000F;
  if (!graphic || !box) return kApart;
  const uint16_t code = GraphicInExtents(graphic, matrix, box, mode);
  // The box test settles two cases at once: success in mode 1 and failure in the others. What
  // remains, such as a turned graphic whose box overlaps more than its lines do, is tested exactly
  // against a rectangle.
  if (mode == 1 && code == 0) return 0;
  if (mode != 1 && code != 0) return code;
  const RecordHeader& e = box->header;
  // The fifth corner repeats the first, because InFan and the edge loops expect a closed outline.
  const double xs[5] = {e.x1, e.x2, e.x2, e.x1, e.x1};
  const double ys[5] = {e.y1, e.y1, e.y2, e.y2, e.y1};
  GraphicRecord* rect = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!rect) return kApart;
  for (int i = 0; i < 5; ++i) {
    VertexRecord v = StackVertex(xs[i], ys[i]);
    if (!GraphicVertexAdd(rect, &v)) {
      GraphicDispose(&rect);
      return kApart;
    }
  }
  const uint32_t r = GraphicOutlineRelation(graphic, rect, matrix, mode == 1, box);
  GraphicDispose(&rect);
  // As in GraphicInPolyline, but zero is the answer for a graphic that passes. Null input and
  // failed allocations give the same non-zero code as a graphic that is apart.
  const bool ok = mode == 1 ? r == kOutlineInside : (r & kOutlineInside) != 0;
  return ok ? 0 : kApart;
}

// Solves for the parameters of both lines, t along a and u along b. For (0,0)-(10,0) and
// (4,-5)-(4,5), o is -100, t is 0.4 and u is 0.5. The return value says whether both lie on the
// segments, but the outputs are written for crossings beyond the ends as well, which the clips
// depend on.
MODLX_API int32_t MODLX_CALL SegmentsIntersection(const VertexRecord* a1, const VertexRecord* a2,
                                                  const VertexRecord* b1, const VertexRecord* b2,
                                                  double* t_out, double* u_out,
                                                  VertexRecord* point) {
  if (!a1 || !a2 || !b1 || !b2) return 0;
  const double dax = a2->x - a1->x, day = a2->y - a1->y;
  const double dbx = b2->x - b1->x, dby = b2->y - b1->y;
  const double o = day * dbx - dax * dby;
  double t, u;
  if (std::fabs(o) > kZero) {
    const double ex = b1->x - a1->x, ey = b1->y - a1->y;
    t = (ey * dbx - ex * dby) / o;
    u = (ey * dax - ex * day) / o;
  } else {
    // Parallel segments meet here only when they share an end and run away from each other.
    // (0,0)-(5,0) and (5,0)-(9,0) give t = 1 and u = 0. In all other parallel cases the outputs
    // stay untouched, which is why the clips set u to -1 beforehand.
    const double w = dax * dbx + day * dby;
    if (w < 0 && VertexEqual(a1, b1))
      t = 0, u = 0;
    else if (w > 0 && VertexEqual(a1, b2))
      t = 0, u = 1;
    else if (w > 0 && VertexEqual(a2, b1))
      t = 1, u = 0;
    else if (w < 0 && VertexEqual(a2, b2))
      t = 1, u = 1;
    else
      return 0;
  }
  if (t_out) *t_out = t;
  if (u_out) *u_out = u;
  if (point) {
    point->x = a1->x + t * dax;
    point->y = a1->y + t * day;
    point->z = a1->z + t * (a2->z - a1->z);
  }
  // A little slack at both ends keeps rounding from losing a crossing that falls on a corner.
  constexpr double lo = -1e-12, hi = 1.000000000001;
  return t >= lo && t <= hi && u >= lo && u <= hi ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL SegmentArcIntersection(const VertexRecord* s1, const VertexRecord* s2,
                                                    const VertexRecord* center, double radius,
                                                    double start, double end, double* first,
                                                    double* second) {
  if (!s1 || !s2 || !center) return 0;
  Crossings k;
  if (!CircleLine(s1, s2, center, radius, &k)) return 0;
  double t1 = k.t1, t2 = k.t2;
  if (first) *first = t1;
  if (second) *second = t2;
  // A crossing counts when it lies on the segment and its angle lies in the sweep. AngleAt gives
  // at most pi, so an angle below start is raised by one turn; end must therefore be given above
  // start.
  auto on = [&](double t, double q) {
    if (!(t >= 0 && t <= 1)) return false;
    double a = AngleAt(k, q);
    if (a < start) a += kTwoPi;
    return a <= end;
  };
  const bool o1 = on(t1, k.q1), o2 = on(t2, k.q2);
  if (o1 && o2) return 2;
  // With a single hit the caller reads only the first output, so the crossing on the arc is moved
  // there.
  if (o2) {
    if (first) *first = t2;
    if (second) *second = t1;
  }
  return o1 || o2 ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL ArcSegmentIntersection(const VertexRecord* center, double radius,
                                                    double start, double end,
                                                    const VertexRecord* s1, const VertexRecord* s2,
                                                    double* first, double* second) {
  if (!s1 || !s2 || !center) return 0;
  Crossings k;
  if (!CircleLine(s1, s2, center, radius, &k)) return 0;
  double angles[2];
  bool counted[2];
  const double ts[2] = {k.t1, k.t2}, qs[2] = {k.q1, k.q2};
  double* outs[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    counted[i] = false;
    // A crossing off the segment leaves its angle unset and its output as the caller had it.
    if (!(ts[i] >= 0 && ts[i] <= 1)) continue;
    angles[i] = RaiseToAtLeast(AngleAt(k, qs[i]), start);
    if (outs[i]) *outs[i] = angles[i];
    counted[i] = angles[i] <= end;
  }
  if (counted[0] && counted[1]) return 2;
  if (counted[1]) {
    if (first) *first = angles[1];
    // angles[0] has a value only if its crossing lay on the segment, so the range is tested again
    // before it is read.
    if (second && ts[0] >= 0 && ts[0] <= 1) *second = angles[0];
  }
  return counted[0] || counted[1] ? 1 : 0;
}

namespace {
// lineXell with the results in the ellipse frame too; the frame values are
// needed by lineXarc for the sweep test.
int32_t LineEllipse(const double* x1, const double* y1, const double* x2, const double* y2,
                    GraphicRecord* arc, double* out1, double* out2) {
  // Works on the endless line through both points. The result is a mask: 0 for none, 1 for a
  // touching line and 3 for two points.
  if (!x1 || !y1 || !x2 || !y2 || !ArcData(arc)) return 0;
  const VertexRecord* c = ArcGetCenter(arc);
  const double major = ArcGetMajor(arc), minor = ArcGetMinor(arc), rot = ArcGetRotation(arc);
  if (!c || major == 0 || minor == 0 || !std::isfinite(major) || !std::isfinite(minor)) return 0;
  const double cr = std::cos(rot), sr = std::sin(rot);
  const double k = minor / major;
  // Coordinates along the ellipse's axes, with the major direction squeezed so that the curve
  // becomes a circle of radius minor.
  auto frame = [&](double x, double y, double* a, double* b) {
    const double dx = x - c->x, dy = y - c->y;
    *a = (cr * dx + sr * dy) * k;
    *b = -sr * dx + cr * dy;
  };
  double ap, bp, aq, bq;
  frame(*x1, *y1, &ap, &bp);
  frame(*x2, *y2, &aq, &bq);
  // The line becomes m * a + n * b = kk, which holds at both given points.
  const double m = bq - bp, n = ap - aq, kk = m * ap + n * bp;
  double r1[2], r2[2];
  int32_t roots;
  // The unknown is chosen so that the later division is by the larger of m and n. For axes 4 and 2
  // at the origin and the line from (0,-5) to (0,5), m is 10 and n is 0, so b comes out as 2 and
  // then -2.
  if (std::fabs(m) > std::fabs(n)) {
    double b1, b2;
    roots = SolveQuadratic(n * n + m * m, -2 * kk * n, kk * kk - m * m * minor * minor, &b1, &b2);
    r1[0] = (kk - n * b1) / m, r1[1] = b1;
    r2[0] = (kk - n * b2) / m, r2[1] = b2;
  } else {
    // Here m is no larger than n, so both are zero and the two points coincide.
    if (n == 0) return 0;
    double a1, a2;
    roots = SolveQuadratic(n * n + m * m, -2 * kk * m, kk * kk - n * n * minor * minor, &a1, &a2);
    r1[0] = a1, r1[1] = (kk - m * a1) / n;
    r2[0] = a2, r2[1] = (kk - m * a2) / n;
  }
  if (roots == 0) return 0;
  auto back = [&](const double* r, double* out) {
    const double a = r[0] / k, b = r[1];
    out[0] = c->x + cr * a - sr * b;
    out[1] = c->y + sr * a + cr * b;
  };
  if (out1) back(r1, out1);
  // A touching line fills both outputs with the same point.
  if (out2) back(roots == 2 ? r2 : r1, out2);
  return roots == 2 ? 3 : 1;
}
}  // namespace

MODLX_API int32_t MODLX_CALL lineXell(const double* x1, const double* y1, const double* x2,
                                      const double* y2, GraphicRecord* arc, double* point1,
                                      double* point2) {
  return LineEllipse(x1, y1, x2, y2, arc, point1, point2);
}

MODLX_API int32_t MODLX_CALL lineXarc(const double* x1, const double* y1, const double* x2,
                                      const double* y2, GraphicRecord* arc, double* point1,
                                      double* point2) {
  double p1[2] = {0, 0}, p2[2] = {0, 0};
  int32_t mask = LineEllipse(x1, y1, x2, y2, arc, p1, p2);
  if (point1) point1[0] = p1[0], point1[1] = p1[1];
  if (point2) point2[0] = p2[0], point2[1] = p2[1];
  if (!mask) return 0;
  const double major = ArcGetMajor(arc), minor = ArcGetMinor(arc), rot = ArcGetRotation(arc);
  const bool complete = ArcIsComplete(arc) != 0;
  double s = ArcGetStart(arc), e = ArcGetEnd(arc);
  if (DvD(major, minor) != 0) {
    // The points are tested by their true angle about the centre, while start and end are
    // parameters of the ellipse, so these are converted. With axes 4 and 2, pi/4 becomes about
    // 0.4636.
    auto polar = [&](double a) {
      const double y = minor * std::sin(a), x = major * std::cos(a);
      return x == 0 && y == 0 ? 0.0 : std::atan2(y, x);
    };
    s = polar(s);
    e = polar(e);
  }
  if (ArcIsFlipped(arc)) std::swap(s, e);
  bool wraps = false;
  if (!(e > s)) {
    e += kTwoPi;
    wraps = true;
  }
  const VertexRecord* c = ArcGetCenter(arc);
  const double cr = std::cos(rot), sr = std::sin(rot);
  auto accept = [&](const double* p) {
    const double dx = p[0] - c->x, dy = p[1] - c->y;
    const double a = cr * dx + sr * dy, b = -sr * dx + cr * dy;
    double ang = a == 0 && b == 0 ? 0.0 : std::atan2(b, a);
    // Only a sweep that was extended past a full turn can need the raised angle. From 3 to 1
    // becomes 3 to 7.283, and a point at 0.5 is tested as 6.783 and accepted.
    if (wraps && ang < s - 1e-7) ang += kTwoPi;
    if (complete) return true;
    return !(ang < s - 1e-7 || ang > e + 1e-7);
  };
  // A point off the arc loses its bit but keeps its coordinates in the output, so callers must go
  // by the mask; 2 means that only the second point counts.
  if ((mask & 1) && !accept(p1)) mask &= ~1;
  if ((mask & 2) && !accept(p2)) mask &= ~2;
  return mask;
}

MODLX_API int32_t MODLX_CALL SegmentClipToText(const VertexRecord* s1, const VertexRecord* s2,
                                               GraphicRecord* text, double* lowest,
                                               double* highest) {
  VertexRecord* f[5];
  if (!s1 || !s2 || !FrameOf(text, f)) return 0;
  double lo = DBL_MAX, hi = -DBL_MAX;
  for (int i = 0; i < 4; ++i) {
    double t = 0, u = -1;
    SegmentsIntersection(s1, s2, f[i], f[i + 1], &t, &u, nullptr);
    // The return value is not used, because t may lie beyond the segment as long as the edge
    // itself is met. In a frame from x = 0 to 10, the segment (5,5)-(25,5) gives -0.25 and 0.25,
    // which shows that it starts inside.
    if (u >= 0 && u <= 1) Fold(t, &lo, &hi);
  }
  if (lowest) *lowest = lo;
  if (highest) *highest = hi;
  return lo <= 1 && hi >= 0 ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL ArcClipToText(const VertexRecord* center, double radius, double start,
                                           double end, GraphicRecord* text, double* lowest,
                                           double* highest) {
  VertexRecord* f[5];
  if (!center || !FrameOf(text, f)) return 0;
  double lo = DBL_MAX, hi = -DBL_MAX;
  int32_t count = 0;
  for (int i = 0; i < 4; ++i) {
    double a1 = 0, a2 = 0;
    const int32_t n = ArcSegmentIntersection(center, radius, start, end, f[i], f[i + 1], &a1, &a2);
    const double found[2] = {a1, a2};
    // The first n angles are the ones on the arc, since ArcSegmentIntersection moves a single hit
    // to the front. With no hit at all, lowest and highest keep their extreme starting values.
    for (int k = 0; k < n; ++k) {
      double a = found[k];
      if (a < start) a += kTwoPi;
      Fold(a, &lo, &hi);
    }
    count += n;
  }
  if (lowest) *lowest = lo;
  if (highest) *highest = hi;
  return count;
}

MODLX_API int32_t MODLX_CALL GraphicClipToText(GraphicRecord* graphic, GraphicRecord* text) {
  if (!graphic || !text) return 0;
  if (graphic->kind == GRAPHIC_KIND_DATA || graphic->kind == GRAPHIC_KIND_EED) return 0;
  const uint16_t apart = GraphicInExtents(graphic, nullptr, GraphicGetExtentsSel(text, 0), 0);
  // Non-zero is returned only for a graphic apart from the text. Zero does not tell whether
  // something was hidden.
  if (apart) return apart;
  if (graphic->kind != GRAPHIC_KIND_VERTEX) return 0;
  VertexRecord* f[5];
  if (!FrameOf(text, f)) return 0;
  for (auto [s, n] : DrawnSegments(graphic)) {
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (int i = 0; i < 4; ++i) {
      double t = 0, u = -1;
      const int32_t hit = SegmentsIntersection(s, n, f[i], f[i + 1], &t, &u, nullptr);
      // A hit lets through a crossing whose u is off the edge by rounding; the second test adds
      // crossings beyond the segment's ends, which Hide needs in order to cover an end inside the
      // frame.
      if (hit || (u >= 0 && u <= 1)) Fold(t, &lo, &hi);
    }
    Hide(graphic, s, n, lo, hi);
  }
  std::vector<GraphicRecord*> children;
  RingForEach(graphic->first_child, [&](GraphicRecord* c) { children.push_back(c); });
  // Each child goes through its own box test, so one that is apart is left as it is.
  for (GraphicRecord* child : children) GraphicClipToText(child, text);
  return 0;
}

MODLX_API int32_t MODLX_CALL GraphicClipToGraphic(GraphicRecord* graphic, GraphicRecord* outline) {
  constexpr int32_t kOutlineVertices = 19;
  if (!graphic || !outline) return 0;
  if (graphic->kind == GRAPHIC_KIND_DATA || graphic->kind == GRAPHIC_KIND_EED) return 0;
  if (GraphicInExtents(graphic, nullptr, GraphicGetExtentsSel(outline, 0), 0)) return 0;
  if (graphic->kind != GRAPHIC_KIND_VERTEX || !outline->first_vertex) return 0;
  std::vector<P2> ring = PointsOf(outline, nullptr, kOutlineVertices);
  // Closes the ring, as the limit may have cut it short. If the outline already repeats its first
  // point, the added edge has no length and SegmentsIntersection leaves u at -1, so it adds
  // nothing.
  ring.push_back(ring.front());
  int32_t count = 0;
  for (auto [s, n] : DrawnSegments(graphic)) {
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
      VertexRecord b1 = StackVertex(ring[i].x, ring[i].y), b2 = StackVertex(ring[i + 1].x, ring[i + 1].y);
      double t = 0, u = -1;
      SegmentsIntersection(s, n, &b1, &b2, &t, &u, nullptr);
      if (u > -1e-10 && u < 1.0000000001) Fold(t, &lo, &hi);
    }
    // Adds 1 for each hidden stretch and 1 more where a vertex was inserted at its start. Unlike
    // GraphicClipToText, this clip does not visit the children.
    count += Hide(graphic, s, n, lo, hi);
  }
  return count;
}
