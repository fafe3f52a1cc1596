// The arc and ellipse kind: the arc data derived from the four defining
// vertices, the setters, the plain and matrix getters, the geometry record
// of a counter-clockwise sweep, the box of the sweep, the on-arc test and
// the link vertices that tie points of other graphics to an arc.
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/graphic.h"
#include "core/vertex.h"
#include "geometry/arc.h"
#include "modlx/extents.h"
#include "modlx/graphic.h"
#include "modlx/intersect.h"
#include "modlx/numeric.h"
#include "modlx/regen.h"
#include "modlx/undo.h"
#include "modlx/vertex.h"

namespace qv::engine {
namespace {

// Absolute tolerance, in the units of whatever it is compared with: radii and semi-axes at or
// below it count as zero, end points closer than it in x and y count as one point, and angles
// within it count as unturned.
constexpr double kZero = 1e-7;
constexpr double kHalfPi = kPi / 2;
// Angles this many turns away take one fmod step before the turn loops.
constexpr double kFarTurns = 4 * kTwoPi;

// Shared by the whole process. Both function pointers start out null, so ArcAddAssociate tests
// each one before calling it.
ArcLinkSeams g_link_seams;

// Zero means the two values count as equal; callers here use no other result.
double DvD(double a, double b) { return DoubleVsDouble(&a, &b); }

// The i-th vertex of the ring (0-based); the caller checked the count.
VertexRecord* Nth(const GraphicRecord* g, int i) {
  // The vertices form a ring, so an index equal to the count comes back to the first vertex
  // instead of failing. The order is fixed: 0 centre, 1 start, 2 end, 3 axis, and from 4 on the
  // link vertices.
  VertexRecord* v = g->first_vertex;
  while (i-- > 0) v = v->next;
  return v;
}

struct Offsets {
  double ux, uy, wx, wy, px, py;  // start, end and axis minus centre
};

Offsets OffsetsOf(const Point3& c, const Point3& s, const Point3& e, const Point3& p) {
  return {s.x - c.x, s.y - c.y, e.x - c.x, e.y - c.y, p.x - c.x, p.y - c.y};
}

// The four defining points, through the matrix when one is given.
void Points(const GraphicRecord* g, const Matrix* m, Point3 out[4]) {
  // The ring must hold at least four vertices; nothing is checked here, so callers go through
  // ArcHasVertices or ArcData first.
  VertexRecord* v = g->first_vertex;
  for (int i = 0; i < 4; ++i, v = v->next) out[i] = TransformPoint(m, v->x, v->y, v->z);
}

// Steps 3 to 6 of the derivation: rotation, semi-axes, sense and parameters.
void Derive(const Offsets& o, ArcKindData* d) {
  // The start and axis offsets are treated as conjugate half-diameters of the ellipse, which fix
  // its shape and turn without any stored radius. The end offset only supplies a parameter.
  double theta = 0;
  // This sum is zero when the ellipse is not turned. For a circle the two products cancel, as with
  // offsets (3,4) and (-4,3): 12 - 12 = 0.
  const double j = o.ux * o.uy + o.px * o.py;
  // The test is relative, so rounding noise in the cancelled products does not yield a random
  // angle. It also keeps a zero j out of the division below, because 0 > 0 is false.
  if (std::fabs(j) > 1e-5 * std::fabs(o.ux * o.uy)) {
    const double k = ((o.ux * o.ux + o.px * o.px) - (o.uy * o.uy + o.py * o.py)) / j;
    // This is the positive root t of t*t + k*t - 1 = 0, the tangent of the turn, so theta lies
    // between 0 and a quarter turn. The axis it names may be the shorter one: major can be less
    // than minor, and code must not assume an order.
    theta = std::atan(std::sqrt(k * k / 4 + 1) - k / 2);
  }
  const double c = theta == 0 ? 1.0 : std::cos(theta);
  const double s = theta == 0 ? 0.0 : std::sin(theta);
  d->rotation = theta;
  // Both offsets are projected on the turned x axis. They are a quarter turn apart in parameter,
  // so the projections are a*cos(t) and -a*sin(t) and their hypotenuse is the semi-axis; minor
  // does the same on the turned y axis.
  d->major = std::hypot(c * o.ux + s * o.uy, c * o.px + s * o.py);
  d->minor = std::hypot(c * o.uy - s * o.ux, c * o.py - s * o.px);
  // The sign of the cross product of start and axis gives the sense. Zero, where the two are
  // parallel or one is null, counts as flipped.
  d->flipped = o.ux * o.py - o.px * o.uy <= 0 ? 1 : 0;
  // Gives the ellipse parameter, not the polar angle. With major 2, minor 1 and no turn, the
  // offset (1.414, 0.707) gives atan2(1.414, 1.414), a parameter of 45 degrees, although the point
  // is seen at about 26.6 degrees. It reads major and minor, so those must be set first.
  auto param = [&](double vx, double vy) {
    const double y = (c * vy - s * vx) * d->major;
    const double x = (c * vx + s * vy) * d->minor;
    return x == 0 && y == 0 ? 0.0 : std::atan2(y, x);
  };
  d->start = param(o.ux, o.uy);
  d->end = param(o.wx, o.wy);
}

// The near-axis cleaning of step 2 (one offset).
void Clean(double& x, double& y) {
  // Removes the residue of sin and cos at quarter turns: an offset of (6e-17, 1) becomes (0, 1),
  // which lets the rotation test in Derive see an exact zero.
  if (std::fabs(y) * 1e-7 > std::fabs(x))
    x = 0;
  else if (std::fabs(x) * 1e-7 > std::fabs(y))
    y = 0;
}

bool Finite(double v) { return std::isfinite(v); }

// Common steps of the setters: four vertices, dirty extents, the defining
// points, then the derivation.
int32_t SetVertices(GraphicRecord* g, double z, const double xy[8]) {
  // A new graphic may have too few vertices, so the ring is filled up to four first. One template
  // vertex serves each add and is disposed here whether or not the ring could be filled.
  if (g->vertex_count < 4) {
    VertexRecord* origin = VertexNewEx(0, 0, 0);
    if (!origin) return 0;
    VertexRecord* last = nullptr;
    while (g->vertex_count < 4) {
      last = GraphicVertexAdd(g, origin);
      if (!last) break;
    }
    VertexDispose(&origin);
    if (!last && g->vertex_count < 4) return 0;
    if (last) last->flags = static_cast<uint16_t>(last->flags & ~0x20);
  }
  GraphicSetExtentsDirty(g, 1);
  VertexRecord* v = g->first_vertex;
  for (int i = 0; i < 4; ++i, v = v->next) {
    VertexSet(v, xy[2 * i], xy[2 * i + 1], z);
    // Defining points carry no handle flag. ArcAddAssociate only looks at vertices that have it,
    // so the centre or axis point of one arc is not taken as a link point on another.
    v->flags = static_cast<uint16_t>(v->flags & ~VERTEX_HANDLE);
  }
  // The data follows the points even when none of them moved.
  g->header.flags |= GRAPHIC_NEEDS_REGEN;
  return ArcUpdate(g);
}

// Weaker than ArcData on purpose of use: it does not ask for vertices, because SetVertices can
// create them. Getters need ArcData instead.
bool Settable(GraphicRecord* g) {
  return g && g->kind == GRAPHIC_KIND_ARC && g->data && g->data_length == sizeof(ArcKindData);
}

}  // namespace

ArcKindData* ArcData(GraphicRecord* g) {
  if (!Settable(g) || !ArcHasVertices(g)) return nullptr;
  return static_cast<ArcKindData*>(g->data);
}

bool ArcHasVertices(const GraphicRecord* g) {
  return g && g->kind == GRAPHIC_KIND_ARC && g->first_vertex && g->vertex_count >= 4;
}

// A NaN angle or bound fails the comparison and comes back as the angle unchanged.
double RaiseToAtLeast(double angle, double bound) {
  if (!(angle < bound)) return angle;
  const double gap = bound - angle;
  // Adds the whole turns in one step. For angle 0 and bound 11 pi the gap is 5.5 turns, so five
  // are added here and the loop adds the sixth.
  if (gap > kFarTurns) angle += std::floor(gap / kTwoPi) * kTwoPi;
  // The pass limit matters for huge values: near 1e17 adding one turn does not change a double,
  // and an open loop would not end.
  for (int i = 0; i < 8 && angle < bound; ++i) angle += kTwoPi;
  return angle;
}

// The sign is kept, so the result lies between -2 pi and 2 pi, both excluded: 450 degrees becomes
// 90, while -90 stays -90. Callers that need end >= start must raise it themselves.
double NormaliseTurns(double angle) {
  if (std::fabs(angle) > kFarTurns) angle = std::fmod(angle, kTwoPi);
  for (int i = 0; i < 8 && angle >= kTwoPi; ++i) angle -= kTwoPi;
  for (int i = 0; i < 8 && angle <= -kTwoPi; ++i) angle += kTwoPi;
  return angle;
}

void SetArcLinkSeams(const ArcLinkSeams& seams) { g_link_seams = seams; }
const ArcLinkSeams& GetArcLinkSeams() { return g_link_seams; }

int32_t ArcGetXAxisVertex(GraphicRecord* arc, const Matrix* matrix, VertexRecord* out) {
  if (!ArcHasVertices(arc) || !out) return 0;
  const VertexRecord* v = Nth(arc, 3);
  Point3 p = TransformPoint(matrix, v->x, v->y, v->z);
  out->x = p.x, out->y = p.y, out->z = p.z;
  return 1;
}

int32_t ArcUpdateExtents(GraphicRecord* arc) {
  if (!ArcData(arc)) return 0;
  // A clean box is returned as it is, without looking at the arc data, so whatever moves a
  // defining vertex must also mark the extents dirty.
  if (!(arc->header.flags & GRAPHIC_EXTENTS_DIRTY)) return 1;
  if (!ArcUpdate(arc)) return 0;
  const ArcKindData& d = *ArcData(arc);
  const double a = d.major, b = d.minor, th = d.rotation;
  // Most arcs are not turned: sin and cos of a zero (of either sign) are
  // that zero and 1, and the half sizes are then the semi-axes themselves.
  const bool turned = th != 0;
  const double st = turned ? std::sin(th) : th, ct = turned ? std::cos(th) : 1.0;
  // Half the width of the whole turned ellipse, and sy half its height. With a = 2, b = 1 and a
  // quarter turn, sx is 1 and sy is 2.
  const double sx = turned ? std::hypot(b * st, a * ct) : std::fabs(a);
  const double sy = turned ? std::hypot(b * ct, a * st) : std::fabs(b);
  const VertexRecord* c = arc->first_vertex;
  const VertexRecord* s = c->next;
  const VertexRecord* e = s->next;
  double x1 = c->x - sx, x2 = c->x + sx, y1 = c->y - sy, y2 = c->y + sy;
  // A full ellipse, or one without width or height, keeps the box of the whole ellipse. Otherwise
  // each side is drawn in unless the sweep passes the extreme point of that side.
  if (!ArcIsComplete(arc) && sx != 0 && sy != 0) {
    // The parameters at which x and y are least and greatest.
    auto at = [](double y, double x) { return x == 0 && y == 0 ? 0.0 : std::atan2(y, x); };
    // In order: least x, greatest x, least y, greatest y. Without a turn these are 180, 0, -90 and
    // 90 degrees.
    double ext[4] = {at(b * st, -a * ct), at(-b * st, a * ct), at(-b * ct, -a * st),
                     at(b * ct, a * st)};
    double t0 = d.start, t1 = d.end;
    // A clockwise sweep covers the same points as the counter-clockwise one from its end to its
    // start, so the tests below handle one sense only.
    if (d.flipped) std::swap(t0, t1);
    // The sweep passes the seam at 180 degrees. From 170 to -170 the end becomes 190; the extreme
    // at 180 stays and falls inside, while 0, -90 and 90 become 360, 270 and 450 and fall outside.
    // So only the left side reaches its extreme.
    if (t0 > t1) {
      t1 += kTwoPi;
      for (double& x : ext)
        if (x < t0) x += kTwoPi;
    }
    auto in = [&](double t) { return t >= t0 && t <= t1; };
    x1 = in(ext[0]) ? c->x - sx : std::fmin(s->x, e->x);
    x2 = in(ext[1]) ? c->x + sx : std::fmax(s->x, e->x);
    y1 = in(ext[2]) ? c->y - sy : std::fmin(s->y, e->y);
    y2 = in(ext[3]) ? c->y + sy : std::fmax(s->y, e->y);
  }
  // The cast takes the start of the graphic record to be its extents, so the record layout must
  // keep them there. The box is flat, at the z of the centre.
  ExtentsSet(reinterpret_cast<Extents*>(arc), x1, y1, c->z, x2, y2, c->z);
  return 1;
}

// Turns the point into the frame of the ellipse, tests the ellipse equation there, then tests
// whether its parameter lies in the sweep. The z of the point is not compared.
int32_t ArcIsVertexOnArc(GraphicRecord* arc, const VertexRecord* point) {
  if (!ArcData(arc) || !point || !ArcUpdate(arc)) return 0;
  const double a = ArcGetMajor(arc), b = ArcGetMinor(arc), th = ArcGetRotation(arc);
  const VertexRecord* c = arc->first_vertex;
  const double dx = point->x - c->x, dy = point->y - c->y;
  const double ct = std::cos(th), st = std::sin(th);
  const double x = ct * dx + st * dy, y = ct * dy - st * dx;
  if (a == 0) return std::fabs(y) < b ? 1 : 0;
  if (b == 0) return std::fabs(x) < a ? 1 : 0;
  // The ellipse equation multiplied by (a*b) squared, which avoids dividing by a semi-axis. For a
  // = 2, b = 1 and the point (0,1) both sides are 4.
  const double lhs = (a * y) * (a * y) + (b * x) * (b * x);
  const double rhs = (a * b) * (a * b);
  const bool on = AbsDoubleVsDouble(&lhs, &rhs) == 0;
  double t = (a * y == 0 && b * x == 0) ? 0.0 : std::atan2(a * y, b * x);
  double s = ArcGetStart(arc), e = ArcGetEnd(arc);
  if (!ArcIsComplete(arc)) s -= 1e-10, e += 1e-10;
  if (ArcIsFlipped(arc)) std::swap(s, e);
  // Also covers the full circle, where start and end are equal: from 0 to 0 becomes 0 to 360
  // degrees, and a point at -90 is raised to 270 and found inside.
  if (e <= s) {
    e += kTwoPi;
    if (t < s) t += kTwoPi;
  }
  return on && s <= t && t <= e ? 1 : 0;
}

}  // namespace qv::engine

using namespace qv::engine;

MODLX_API int32_t MODLX_CALL ArcUpdate(GraphicRecord* arc) {
  ArcKindData* d = ArcData(arc);
  if (!d) return 0;
  // The data is derived lazily. Whoever changes a defining vertex must have this flag set, or the
  // getters go on returning the old values.
  if (!(arc->header.flags & GRAPHIC_NEEDS_REGEN)) return 1;
  Point3 p[4];
  Points(arc, nullptr, p);
  Offsets o = OffsetsOf(p[0], p[1], p[2], p[3]);
  Clean(o.ux, o.uy);
  Clean(o.px, o.py);
  Derive(o, d);
  // The flag is cleared and the data filled before the regen method runs, so an arc getter called
  // from there returns at once instead of entering this function again.
  arc->header.flags &= ~GRAPHIC_NEEDS_REGEN;
  if (arc->regen_id) RegenMethodRegen(CurrentApp(), arc->regen_id, arc);
  return 1;
}

// Hands out the vertex in the ring itself, not a copy: it still belongs to the arc and must not be
// freed by the caller.
MODLX_API VertexRecord* MODLX_CALL ArcGetCenter(GraphicRecord* arc) {
  return ArcData(arc) ? arc->first_vertex : nullptr;
}

namespace {
// A field of the arc data after ArcUpdate, or HUGE_VAL.
template <typename F>
double Field(GraphicRecord* arc, F f) {
  // HUGE_VAL marks an unreadable arc, since zero is a valid value for each of these fields.
  // Callers should test for it before calculating.
  if (!ArcData(arc) || !ArcUpdate(arc)) return HUGE_VAL;
  return f(*ArcData(arc));
}
}  // namespace

MODLX_API double MODLX_CALL ArcGetMajor(GraphicRecord* arc) {
  return Field(arc, [](const ArcKindData& d) { return d.major; });
}
MODLX_API double MODLX_CALL ArcGetMinor(GraphicRecord* arc) {
  return Field(arc, [](const ArcKindData& d) { return d.minor; });
}
MODLX_API double MODLX_CALL ArcGetStart(GraphicRecord* arc) {
  return Field(arc, [](const ArcKindData& d) { return d.start; });
}
MODLX_API double MODLX_CALL ArcGetEnd(GraphicRecord* arc) {
  return Field(arc, [](const ArcKindData& d) { return d.end; });
}
MODLX_API double MODLX_CALL ArcGetRotation(GraphicRecord* arc) {
  return Field(arc, [](const ArcKindData& d) { return d.rotation; });
}
// Zero means counter-clockwise but is also the answer for a graphic that is not a readable arc.
MODLX_API int32_t MODLX_CALL ArcIsFlipped(GraphicRecord* arc) {
  if (!ArcData(arc) || !ArcUpdate(arc)) return 0;
  return ArcData(arc)->flipped ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL ArcIsCircular(GraphicRecord* arc) {
  if (!ArcData(arc) || !ArcUpdate(arc)) return 0;
  const ArcKindData& d = *ArcData(arc);
  // The semi-axes may differ by about one part in ten thousand, tested both ways because either
  // can be the longer. 1 and 0.99995 are circular, 1 and 0.9995 are not; two zero axes pass as
  // circular.
  return d.minor * 0.9999 > d.major || d.major * 0.9999 > d.minor ? 0 : 1;
}

MODLX_API int32_t MODLX_CALL ArcIsComplete(GraphicRecord* arc) {
  if (!ArcData(arc) || !ArcUpdate(arc)) return 0;
  const ArcKindData& d = *ArcData(arc);
  const double gap = std::fabs(d.start - d.end);
  // Parameters come from atan2, so the same point may read as 180 or as -180 degrees; a gap of one
  // turn therefore counts like a gap of zero. An arc whose ends meet is a full one, not an empty
  // one.
  return gap < 1e-7 || std::fabs(gap - kTwoPi) < 1e-7 ? 1 : 0;
}

namespace {
// Writes only the position; flags, owner and ring links of the output keep their values, and on
// failure nothing is written. The arc data is not read, so no ArcUpdate is needed.
int32_t CopyVertex(GraphicRecord* arc, int i, const Matrix* m, VertexRecord* out) {
  if (!ArcHasVertices(arc) || !out) return 0;
  const VertexRecord* v = Nth(arc, i);
  Point3 p = TransformPoint(m, v->x, v->y, v->z);
  out->x = p.x, out->y = p.y, out->z = p.z;
  return 1;
}

// The transformed offsets of the matrix getters.
Offsets MatrixOffsets(GraphicRecord* arc, const Matrix* m) {
  Point3 p[4];
  Points(arc, m, p);
  return OffsetsOf(p[0], p[1], p[2], p[3]);
}

double XRotation(const Offsets& o) {
  const double uu = o.ux * o.uy, pp = -(o.px * o.py);
  const double j = o.ux * o.uy + o.px * o.py;
  // Two tests for an unturned ellipse: products that compare as equal cancel in j, and the
  // relative limit matches the one in Derive. Either way the division by j is skipped.
  if (DvD(uu, pp) == 0 || std::fabs(j) <= 1e-5 * std::fabs(o.ux * o.uy)) return 0;
  const double k = ((o.ux * o.ux + o.px * o.px) - (o.uy * o.uy + o.py * o.py)) / j;
  return std::atan(std::sqrt(k * k / 4 + 1) - k / 2);
}

void CosSin(double th, double* c, double* s) {
  if (std::fabs(th) <= kZero) {
    *c = 1, *s = 0;
  } else {
    *c = std::cos(th), *s = std::sin(th);
  }
}

double XMajor(const Offsets& o) {
  double c, s;
  CosSin(XRotation(o), &c, &s);
  return std::hypot(s * o.uy + c * o.ux, c * o.px + s * o.py);
}
double XMinor(const Offsets& o) {
  double c, s;
  CosSin(XRotation(o), &c, &s);
  return std::hypot(c * o.uy - s * o.ux, c * o.py - s * o.px);
}
double XAngle(const Offsets& o, bool end) {
  double c, s;
  CosSin(XRotation(o), &c, &s);
  const double a = XMajor(o), b = XMinor(o);
  const double vx = end ? o.wx : o.ux, vy = end ? o.wy : o.uy;
  const double y = a * (c * vy - s * vx), x = b * (s * vy + c * vx);
  return x == 0 && y == 0 ? 0.0 : std::atan2(y, x);
}

// Without a matrix the stored data answers, brought up to date by the plain getter. With one,
// everything is worked out from the vertices and nothing is stored in the arc.
template <typename Plain, typename WithMatrix>
double XValue(GraphicRecord* arc, const Matrix* m, Plain plain, WithMatrix with) {
  if (!m) return plain(arc);
  if (!ArcHasVertices(arc)) return HUGE_VAL;
  return with(MatrixOffsets(arc, m));
}
}  // namespace

MODLX_API int32_t MODLX_CALL ArcGetXCenterVertex(GraphicRecord* arc, const Matrix* matrix,
                                                 VertexRecord* out) {
  return CopyVertex(arc, 0, matrix, out);
}
MODLX_API int32_t MODLX_CALL ArcGetXStartVertex(GraphicRecord* arc, const Matrix* matrix,
                                                VertexRecord* out) {
  return CopyVertex(arc, 1, matrix, out);
}
MODLX_API int32_t MODLX_CALL ArcGetXEndVertex(GraphicRecord* arc, const Matrix* matrix,
                                              VertexRecord* out) {
  return CopyVertex(arc, 2, matrix, out);
}

MODLX_API double MODLX_CALL ArcGetXMajor(GraphicRecord* arc, const Matrix* matrix) {
  return XValue(arc, matrix, &ArcGetMajor, &XMajor);
}
MODLX_API double MODLX_CALL ArcGetXMinor(GraphicRecord* arc, const Matrix* matrix) {
  return XValue(arc, matrix, &ArcGetMinor, &XMinor);
}
MODLX_API double MODLX_CALL ArcGetXRotation(GraphicRecord* arc, const Matrix* matrix) {
  return XValue(arc, matrix, &ArcGetRotation, &XRotation);
}
MODLX_API double MODLX_CALL ArcGetXStartAngle(GraphicRecord* arc, const Matrix* matrix) {
  return XValue(arc, matrix, &ArcGetStart, [](const Offsets& o) { return XAngle(o, false); });
}
MODLX_API double MODLX_CALL ArcGetXEndAngle(GraphicRecord* arc, const Matrix* matrix) {
  return XValue(arc, matrix, &ArcGetEnd, [](const Offsets& o) { return XAngle(o, true); });
}
MODLX_API int32_t MODLX_CALL ArcGetXFlipped(GraphicRecord* arc, const Matrix* matrix) {
  if (!matrix) return ArcIsFlipped(arc);
  if (!ArcHasVertices(arc)) return 0;
  const Offsets o = MatrixOffsets(arc, matrix);
  // Taken from the mapped points, since a mirroring matrix reverses the sense: start (1,0) and
  // axis (0,1) mirrored in x give a cross product of -1, so the result is 1.
  return o.ux * o.py - o.px * o.uy <= 0 ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL ArcGetCRRSERotF(GraphicRecord* arc, const Matrix* matrix,
                                             ArcGeometryRecord* out) {
  if (!out || !ArcHasVertices(arc)) return 0;
  Point3 p[4];
  Points(arc, matrix, p);
  for (const Point3& q : p)
    if (!Finite(q.x) || !Finite(q.y)) return 0;
  // Filled locally and copied out at the end, so a failing call leaves the caller's record
  // untouched.
  ArcGeometryRecord r{};
  if (!matrix) {
    ArcKindData* d = ArcData(arc);
    if (!d || !ArcUpdate(arc)) return 0;
    r.major = d->major;
    r.minor = d->minor;
    // A flat ellipse gets a sliver of thickness, so 5 and 0 become 5 and 5e-7. With both axes zero
    // there is no shape and the call fails.
    if (r.major == 0) {
      if (r.minor == 0) return 0;
      r.major = r.minor * 1e-7;
    } else if (r.minor == 0) {
      r.minor = r.major * 1e-7;
    }
    r.start = d->start;
    r.end = d->end;
    r.rotation = d->rotation;
    r.flipped = d->flipped;
  } else {
    ArcKindData d{};
    Derive(OffsetsOf(p[0], p[1], p[2], p[3]), &d);
    r.major = d.major;
    r.minor = d.minor;
    r.start = d.start;
    r.end = d.end;
    r.rotation = d.rotation;
    r.flipped = d.flipped;
  }
  if (!Finite(r.start) || !Finite(r.end) || !Finite(r.major) || !Finite(r.minor)) return 0;
  r.center_x = p[0].x, r.center_y = p[0].y;
  r.start_x = p[1].x, r.start_y = p[1].y;
  r.end_x = p[2].x, r.end_y = p[2].y;
  r.complete = std::fabs(r.start_x - r.end_x) <= kZero && std::fabs(r.start_y - r.end_y) <= kZero;
  // The record is made counter-clockwise by exchanging the ends, angles and points together. A
  // clockwise arc from 90 to 0 degrees becomes one from 0 to 90; one from 0 to 90 becomes 90 to 0,
  // and the raise below makes its end 360.
  if (r.flipped) {
    std::swap(r.start, r.end);
    if (r.start > kPi) r.start -= kTwoPi, r.end -= kTwoPi;
    std::swap(r.start_x, r.end_x);
    std::swap(r.start_y, r.end_y);
    r.flipped = 0;
  }
  // Equal angles stay equal, so a full circle can come out with start and end the same; readers
  // must look at the complete field before taking the sweep as empty.
  r.end = RaiseToAtLeast(r.end, r.start);
  *out = r;
  return 1;
}

MODLX_API int32_t MODLX_CALL ArcSetXYR(GraphicRecord* arc, double x, double y, double z,
                                       double radius) {
  if (!Settable(arc) || !Finite(x) || !Finite(y) || !Finite(z) || !Finite(radius)) return 0;
  // Only the size is checked. A negative radius is accepted and puts the start point on the
  // opposite side of the centre, while the derived semi-axes are still positive.
  if (std::fabs(radius) <= kZero) return 0;
  // Start and end are the same point, which is how a full circle is stored; the axis point lies a
  // quarter turn further on.
  const double xy[8] = {x, y, x + radius, y, x + radius, y, x, y + radius};
  return SetVertices(arc, z, xy);
}

MODLX_API int32_t MODLX_CALL ArcSetXYRSE(GraphicRecord* arc, double x, double y, double z,
                                         double radius, double start, double end) {
  if (!Settable(arc) || !Finite(x) || !Finite(y) || !Finite(z) || !Finite(radius) ||
      !Finite(start) || !Finite(end))
    return 0;
  if (std::fabs(radius) <= kZero) return 0;
  // Equal angles, or angles one turn apart, mean a full circle. The given start is then lost: 90
  // to 450 degrees yields a circle that starts at 0.
  if (DvD(start, end) == 0 || DvD(start, end - kTwoPi) == 0) return ArcSetXYR(arc, x, y, z, radius);
  start = NormaliseTurns(start);
  end = NormaliseTurns(end);
  if (end < start) end += kTwoPi;
  // The axis point is the start turned by a quarter turn counter-clockwise, so the derived arc is
  // not flipped.
  const double xy[8] = {x,
                        y,
                        x + radius * std::cos(start),
                        y + radius * std::sin(start),
                        x + radius * std::cos(end),
                        y + radius * std::sin(end),
                        x - radius * std::sin(start),
                        y + radius * std::cos(start)};
  return SetVertices(arc, z, xy);
}

MODLX_API int32_t MODLX_CALL ArcSetXYRRSE(GraphicRecord* arc, double x, double y, double z,
                                          double major, double minor, double start, double end) {
  return ArcSetXYRRSERot(arc, x, y, z, major, minor, start, end, 0);
}

MODLX_API int32_t MODLX_CALL ArcSetXYRRSERot(GraphicRecord* arc, double x, double y, double z,
                                             double major, double minor, double start,
                                             double end, double rotation) {
  if (!Settable(arc)) return 0;
  for (double v : {x, y, z, major, minor, start, end, rotation})
    if (!Finite(v)) return 0;
  // Refused only when both semi-axes are zero; a single zero passes on.
  if (std::fabs(major) <= kZero && std::fabs(minor) <= kZero) return 0;
  if (DvD(major, minor) == 0 && (DvD(start, end) == 0 || DvD(start, end - kTwoPi) == 0))
    return ArcSetXYR(arc, x, y, z, major);
  start = NormaliseTurns(start);
  end = NormaliseTurns(end);
  if (end < start) end += kTwoPi;
  // The angles come in as directions seen from the centre, before the rotation, and are converted
  // to ellipse parameters. With major 2, minor 1 and 45 degrees this gives about 63.4 degrees,
  // whose point (0.894, 0.894) does lie in the 45 degree direction.
  auto param = [&](double phi) {
    const double py = major * std::sin(phi), px = minor * std::cos(phi);
    return px == 0 && py == 0 ? 0.0 : std::atan2(py, px);
  };
  const double ts = param(start), te = param(end);
  const double c = std::cos(rotation), s = std::sin(rotation);
  auto at = [&](double ox, double oy, double* out) {
    out[0] = x + c * ox - s * oy;
    out[1] = y + s * ox + c * oy;
  };
  double xy[8] = {x, y};
  at(major * std::cos(ts), minor * std::sin(ts), xy + 2);
  at(major * std::cos(te), minor * std::sin(te), xy + 4);
  // The axis point is the one a quarter turn later in parameter, not in direction; Derive relies
  // on that to recover the semi-axes.
  at(-major * std::sin(ts), minor * std::cos(ts), xy + 6);
  return SetVertices(arc, z, xy);
}

MODLX_API int32_t MODLX_CALL ArcAddAssociate(GraphicRecord* arc, GraphicRecord* other,
                                             DrawingRecord* drawing) {
  if (!ArcData(arc) || !other) return 0;
  if (arc->header.flags & GRAPHIC_GENERATED) return 0;
  const ArcLinkSeams& links = g_link_seams;
  // Asked once, before the walk. A missing link is made only when a vertex is found on the arc or
  // at its centre, so a graphic that does not touch it gets none.
  bool linked = links.exists && links.exists(drawing, arc, other);
  int32_t count = 0;
  VertexRecord* first = other->first_vertex;
  if (!first) return 0;
  VertexRecord* v = first;
  do {
    if ((v->flags & VERTEX_HANDLE) &&
        (VertexEqual(v, arc->first_vertex) || ArcIsVertexOnArc(arc, v))) {
      bool present = false;
      // Only link vertices are compared, so a point equal to a defining vertex can still be added.
      // With exactly four vertices this wraps to the centre, but the loop then does not run.
      VertexRecord* a = Nth(arc, 4);
      for (int32_t i = 4; i < arc->vertex_count && !present; ++i, a = a->next)
        present = VertexEqual(a, v) != 0;
      if (!present) {
        VertexRecord* added = GraphicVertexAdd(arc, v);
        if (added) {
          added->flags = static_cast<uint16_t>((v->flags & ~(0x10 | 0x20 | 0x80)) | VERTEX_HANDLE);
          ++count;
        }
      }
      if (!linked) {
        if (!links.make || !links.make(drawing, arc, other)) return 0;
        // Recorded for undo only when the link was made here, not when it existed already.
        UndoEngineAddLink(drawing, 1, arc->id, other->id);
        linked = true;
      }
    }
    v = v->next;
  } while (v != first);
  return count;
}

// After the arc has changed, each link vertex that is no longer at the centre or on the arc is
// moved along its ray from the centre to the arc, or removed when there is no matching crossing.
MODLX_API void MODLX_CALL ArcUpdateLinkVertices(GraphicRecord* arc) {
  if (!ArcData(arc) || !ArcUpdate(arc) || arc->vertex_count <= 4) return;
  // Collect first: vertices that cannot follow are disposed on the way.
  const int32_t n = arc->vertex_count - 4;
  std::vector<VertexRecord*> links(static_cast<size_t>(n));
  VertexRecord* v = Nth(arc, 4);
  for (int32_t i = 0; i < n; ++i, v = v->next) links[i] = v;
  const VertexRecord* c = arc->first_vertex;
  const double cx = c->x, cy = c->y;
  auto direction = [](double dx, double dy) { return dx == 0 && dy == 0 ? 0.0 : std::atan2(dy, dx); };
  for (int32_t i = 0; i < n; ++i) {
    VertexRecord* link = links[i];
    if (VertexEqual(link, arc->first_vertex) || ArcIsVertexOnArc(arc, link)) continue;
    double p1[2] = {0, 0}, p2[2] = {0, 0};
    // Copies go to lineXell, which takes addresses, so the coordinates in the ring change only
    // through VertexSet.
    double lx = link->x, ly = link->y;
    double x0 = cx, y0 = cy;
    const int32_t found = lineXell(&x0, &y0, &lx, &ly, arc, p1, p2);
    const double dir = direction(lx - cx, ly - cy);
    // The line may meet the ellipse on both sides of the centre, and the direction picks the side
    // of the link. For a circle at the origin grown from radius 5 to 10, a link at (3,4) goes to
    // (6,8), not to (-6,-8).
    const bool first_same = DvD(direction(p1[0] - cx, p1[1] - cy), dir) == 0;
    if (found == 3) {
      const double* to = first_same ? p1 : p2;
      VertexSet(link, to[0], to[1], link->z);
    } else if (found == 1 && first_same) {
      VertexSet(link, p1[0], p1[1], link->z);
    } else {
      // The vertex must leave the ring before it is freed, or its neighbours would still point at
      // it.
      GraphicVertexDelete(arc, link);
      VertexDispose(&link);
    }
  }
}
