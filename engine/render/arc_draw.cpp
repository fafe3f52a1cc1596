// Drawing of arcs, circles and ellipses: GDI Ellipse and Arc for unrotated
// or circular arcs of moderate size, chords otherwise (stroked directly or
// through the scratch graphic, where fills need an outline), very large
// arcs cut to the window before they are cut into chords, and flat arcs as
// straight stretches.
#include <algorithm>
#include <cmath>

#include "core/graphic.h"
#include "core/vertex.h"
#include "geometry/arc.h"
#include "modlx/graphic.h"
#include "modlx/graphic_style.h"
#include "modlx/numeric.h"
#include "modlx/viewport.h"
#include "render/arc_draw.h"

namespace qv::engine {
namespace {

// The highest chord count at which DrawContextDrawArc still cuts the whole arc. An arc that needs
// 121 goes through ArcTessellateClipped instead.
constexpr int32_t kDirectChords = 120;
// Caps the chords of one ellipse piece in ArcTessellateClipped and is the target for its pieces
// together. The literal 691.15 used there is this number times two pi, so the two must change
// together.
constexpr int32_t kClippedChords = 110;
constexpr double kZero = 1e-7;

double DvD(double a, double b) { return DoubleVsDouble(&a, &b); }

// Angles within kZero of zero give exactly 1 and 0, so a nearly unrotated ellipse keeps its axes
// parallel to x and y, with no tiny cross terms.
void CosSin(double th, double* c, double* s) {
  if (std::fabs(th) <= kZero) {
    *c = 1, *s = 0;
  } else {
    *c = std::cos(th), *s = std::sin(th);
  }
}

// Rounds in the current rounding mode, by default halves to even. The clamp has to come before the
// cast, because converting a double outside the int range is undefined. A NaN leaves fmin as the
// upper limit.
int DeviceInt(double d) {
  d = std::nearbyint(d);
  return static_cast<int>(std::fmax(std::fmin(d, 2147483000.0), -2147483000.0));
}
int DevX(const Viewport* v, double x) { return DeviceInt((x - v->origin_x) * v->scale_x); }
int DevY(const Viewport* v, double y) { return DeviceInt((y - v->origin_y) * v->scale_y); }

// Takes the longer semi-axis and the x scale alone, so the result suits views whose two scales
// have the same magnitude.
double DeviceDiameter(const ArcGeometryRecord& r, const Viewport* v) {
  return 2 * std::max(r.major, r.minor) * std::fabs(v->scale_x);
}

bool Dashed(const Viewport* v) { return v->pen.styled && v->pen.dash_count >= 1; }

// Writes a point into the i-th scratch vertex (x and y only).
void Put(VertexRecord* v, double x, double y, bool pen_down) {
  v->x = x, v->y = y;
  // Changes the pen bit and keeps the other flag bits. Pen up turns the segment leading to this
  // vertex into a gap, which the clipped outline uses along the window edge.
  v->flags = static_cast<uint16_t>(pen_down ? (v->flags | kVertexPenDown) : (v->flags & ~kVertexPenDown));
}

// The point of the arc at the running (cos t, sin t).
struct Conic {
  // Centre, the two semi-axes, and the cosine and sine of the rotation.
  double cx, cy, a, b, c, s;
  // Scales the unit circle point by the semi-axes, turns it by the rotation and moves it to the
  // centre. With a = 2, b = 1 and no rotation, t = 0 gives (cx + 2, cy).
  void At(double ct, double st, double* x, double* y) const {
    *x = cx + a * ct * c - b * st * s;
    *y = cy + a * ct * s + b * st * c;
  }
  // The parameter of a point (0 when both arguments are exactly zero).
  double Param(double x, double y) const {
    const double dx = x - cx, dy = y - cy;
    // Turns the offset back into the ellipse's own axes, then multiplies each part by the other
    // semi-axis rather than dividing by its own. On the ellipse this gives a*b*sin t and a*b*cos
    // t, so atan2 returns t, between -pi and pi, with no division by a short axis.
    const double py = (c * dy - s * dx) * a, px = (c * dx + s * dy) * b;
    return px == 0 && py == 0 ? 0.0 : std::atan2(py, px);
  }
};

Conic EllipseOf(const ArcGeometryRecord& r) {
  Conic e{r.center_x, r.center_y, r.major, r.minor, 1, 0};
  CosSin(r.rotation, &e.c, &e.s);
  return e;
}

// The n + 1 points of the arc into a callback, by a running rotation.
template <typename F>
void Walk(const ArcGeometryRecord& r, int32_t n, F emit) {
  // Cosine and sine are computed once for the start and once for the step; the points between
  // follow by angle addition. n must be at least 1, since it divides the sweep.
  const Conic e = EllipseOf(r);
  double t0, step;
  if (r.complete) {
    t0 = 0, step = kTwoPi / n;
  } else {
    t0 = r.start, step = (r.end - r.start) / n;
  }
  double ct = std::cos(t0), st = std::sin(t0);
  const double cd = std::cos(step), sd = std::sin(step);
  double fx, fy;
  if (r.complete)
    e.At(ct, st, &fx, &fy);
  else
    fx = r.start_x, fy = r.start_y;
  emit(0, fx, fy);
  for (int32_t i = 1; i < n; ++i) {
    // nc holds the new cosine back until the sine, which still needs the old one, is updated.
    const double nc = ct * cd - st * sd;
    st = st * cd + ct * sd;
    ct = nc;
    double x, y;
    e.At(ct, st, &x, &y);
    emit(i, x, y);
  }
  // A complete arc repeats its first point and a partial one takes its end from the record, so
  // rounding gathered by the running rotation cannot open a gap or move the end.
  if (r.complete)
    emit(n, fx, fy);
  else
    emit(n, r.end_x, r.end_y);
}

bool Inside(double value, double bound, bool keep_below) {
  // A point exactly on the line is outside when the lower side is kept and inside otherwise, so
  // the two sides of a line share no point.
  return keep_below ? value < bound : value >= bound;
}

// Parameters in (t0, t1) at which the ellipse meets the line, ascending.
std::vector<double> Crossings(const Conic& e, double t0, double t1, double bound, int axis) {
  // coordinate(t) = centre + p cos t + q sin t
  const double p = axis == 0 ? e.a * e.c : e.a * e.s;
  const double q = axis == 0 ? -e.b * e.s : e.b * e.c;
  const double k = bound - (axis == 0 ? e.cx : e.cy);
  // p cos t + q sin t equals amp * cos(t - phi), so the line is met at phi plus and minus acos(k /
  // amp). For a circle of radius 2 around 0 and the line x = 1, amp is 2, phi 0 and the roots are
  // +-pi/3; over 0 to 2 pi the result is pi/3 and 5 pi/3.
  const double amp = std::hypot(p, q);
  std::vector<double> out;
  // No crossing if the ellipse has no extent along this axis or the line lies beyond its reach.
  // The negated comparison also catches a NaN amplitude.
  if (!(amp > 0) || std::fabs(k) > amp) return out;
  const double phi = std::atan2(q, p);
  const double base = std::acos(std::clamp(k / amp, -1.0, 1.0));
  for (double root : {phi + base, phi - base}) {
    // fmod keeps the sign of its first argument, so the sum can land at or before t0; one more
    // turn then puts the root in the first turn after t0.
    double first = t0 + std::fmod(root - t0, kTwoPi);
    if (first <= t0) first += kTwoPi;
    for (double t : {first, first + kTwoPi})
      if (t > t0 && t < t1) out.push_back(t);
  }
  std::sort(out.begin(), out.end());
  // A line that just touches the ellipse gives the same root twice.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The parameter range of an ellipse piece from its two end nodes.
void PieceRange(const Conic& e, double x0, double y0, double x1, double y1, double* t0,
                double* t1) {
  *t0 = e.Param(x0, y0);
  *t1 = e.Param(x1, y1);
  // Pieces run towards growing parameters. An end at or before the start gets a turn added: from 3
  // to -3 becomes 3 to 3.283. Equal end nodes therefore mean the full ellipse, which is how a
  // complete arc is passed in as one piece.
  if (*t1 <= *t0 + 1e-7) *t1 += kTwoPi;
}

}  // namespace

int32_t ArcChordDensity(const ArcGeometryRecord& r, const Viewport* v) {
  const double d = DeviceDiameter(r, v);
  // The gap between chord and circle is about d * pi^2 / (4 n^2), so a count growing with the
  // square root of the diameter holds it to about half a device unit or less. A diameter of 100
  // gives 22 + 21 = 43, then 40. A diameter that is not finite counts as 0 and gives 20.
  double w = std::trunc(2.22 * std::sqrt(std::isfinite(d) ? d : 0.0)) + 21;
  w = std::fmin(w, 1e8);
  const int32_t wi = static_cast<int32_t>(w);
  // With a multiple of 4, a complete ellipse walked from parameter 0 has vertices at the ends of
  // both axes.
  return wi - wi % 4;
}

int32_t ArcChordCount(const ArcGeometryRecord& r, int32_t density) {
  if (r.complete) return density;
  // Takes the sweep's share of the full turn, plus one so that a short arc still gets a chord. One
  // radian at density 40 gives 6.37 + 1, cut to 7. The lower limit of 1 keeps Walk from dividing
  // by zero.
  const double n = std::trunc(std::fabs(r.end - r.start) * density / kTwoPi + 1);
  return static_cast<int32_t>(std::fmin(std::fmax(n, 1.0), 1e8));
}

int32_t ArcTessellate(const ArcGeometryRecord& r, int32_t n, Viewport* v) {
  (void)v;
  GraphicRecord* scratch = ScratchGraphic();
  if (!scratch || n < 1) return 1;
  // n chords need n + 1 vertices, so the scratch graphic's vertex count sets the limit.
  n = std::min(n, scratch->vertex_count - 1);
  VertexRecord* vx = scratch->first_vertex;
  Walk(r, n, [&](int32_t, double x, double y) {
    Put(vx, x, y, true);
    vx = vx->next;
  });
  return 1;
}

void ArcClipOutlineToSide(const ArcGeometryRecord& r, const ArcClipOutline& in,
                          ArcClipOutline* out, double bound, int axis, bool keep_below) {
  // out is emptied before in is read, so the two must be different outlines. The caller swaps two
  // of them from pass to pass.
  out->x.clear();
  out->y.clear();
  out->kind.clear();
  const int32_t pieces = in.pieces();
  if (pieces < 1) return;
  const Conic e = EllipseOf(r);
  auto coord = [&](double x, double y) { return axis == 0 ? x : y; };
  auto emit = [&](double x, double y, int32_t kind) {
    out->x.push_back(x);
    out->y.push_back(y);
    // The first node has no piece leading to it, so its kind is set to 0 whatever was asked for.
    out->kind.push_back(out->x.size() == 1 ? 0 : kind);
  };
  // An entry point: the start of the outline, or the straight piece along
  // the line from the last exit.
  auto enter = [&](double x, double y) { emit(x, y, 1); };
  auto cross_straight = [&](double x0, double y0, double x1, double y1, double* x, double* y) {
    const double c0 = coord(x0, y0), c1 = coord(x1, y1);
    // Called when the two ends lie on different sides of the line, so c1 and c0 differ and the
    // division is defined. The clipped coordinate is set to bound itself, not to a rounded value
    // near it.
    const double t = (bound - c0) / (c1 - c0);
    *x = axis == 0 ? bound : x0 + t * (x1 - x0);
    *y = axis == 1 ? bound : y0 + t * (y1 - y0);
  };
  // in_now carries the side of the outline's current point from piece to piece.
  bool in_now = Inside(coord(in.x[0], in.y[0]), bound, keep_below);
  if (in_now) emit(in.x[0], in.y[0], 0);
  for (int32_t i = 1; i <= pieces; ++i) {
    const double x0 = in.x[i - 1], y0 = in.y[i - 1], x1 = in.x[i], y1 = in.y[i];
    const bool in_end = Inside(coord(x1, y1), bound, keep_below);
    if (in.kind[i] == 1) {
      double x, y;
      if (in_now && in_end) {
        emit(x1, y1, 1);
      } else if (in_now) {
        // On leaving, the outline stops at the line. The stretch along the line is added by the
        // next entry, or by the closing step after the loop.
        cross_straight(x0, y0, x1, y1, &x, &y);
        emit(x, y, 1);
      } else if (in_end) {
        cross_straight(x0, y0, x1, y1, &x, &y);
        enter(x, y);
        emit(x1, y1, 1);
      }
      in_now = in_end;
      continue;
    }
    double t0, t1;
    PieceRange(e, x0, y0, x1, y1, &t0, &t1);
    std::vector<double> cuts = Crossings(e, t0, t1, bound, axis);
    // Between neighbouring edges the ellipse does not cross the line, so the side of the middle
    // parameter holds for the whole part.
    std::vector<double> edges{t0};
    edges.insert(edges.end(), cuts.begin(), cuts.end());
    edges.push_back(t1);
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
      const double mid = (edges[k] + edges[k + 1]) / 2;
      double mx, my;
      e.At(std::cos(mid), std::sin(mid), &mx, &my);
      const bool in_part = Inside(coord(mx, my), bound, keep_below);
      if (in_part != in_now) {
        double px, py;
        // The first part can disagree with in_now when the piece starts on the line itself. The
        // start node is then the entry point; when leaving there, nothing is added, because that
        // node is already in the outline.
        if (k == 0) {
          px = x0, py = y0;
        } else {
          e.At(std::cos(edges[k]), std::sin(edges[k]), &px, &py);
          if (axis == 0) px = bound; else py = bound;
        }
        if (in_part)
          enter(px, py);
        else if (k > 0)
          emit(px, py, 0);
        in_now = in_part;
      }
    }
    if (in_now) emit(x1, y1, 0);
  }
  // An outline that ends outside still lacks the stretch along the line from its last exit back to
  // its first node.
  if (!in_now && out->x.size() > 1) emit(out->x[0], out->y[0], 1);
  // A single node makes no piece. Emptying the outline makes pieces() negative, which the next
  // pass and the caller treat as nothing left.
  if (out->x.size() < 2) {
    out->x.clear();
    out->y.clear();
    out->kind.clear();
  }
}

int32_t ArcTessellateClipped(const ArcGeometryRecord& r, int32_t density, Viewport* v,
                             int32_t* count) {
  if (count) *count = 0;
  GraphicRecord* scratch = ScratchGraphic();
  Extents* world = ViewportGetExtents(v);
  if (!scratch || !world) return 0;
  const RecordHeader& w = world->header;
  const double x1 = w.x1, x2 = w.x2, y1 = w.y1, y2 = w.y2;
  if (DvD(x1, x2) == 0 || DvD(y1, y2) == 0) return 0;
  ArcClipOutline a, b;
  if (r.complete) {
    // Equal end nodes make PieceRange return a full turn. A partial arc gets a straight piece back
    // to its start instead, because the side clipper works on closed outlines.
    a.x = {r.start_x, r.start_x};
    a.y = {r.start_y, r.start_y};
    a.kind = {0, 0};
  } else {
    a.x = {r.start_x, r.end_x, r.start_x};
    a.y = {r.start_y, r.end_y, r.start_y};
    a.kind = {0, 0, 1};
  }
  // Four passes, one for each window side, with a and b taking turns as input and output. The even
  // number of passes leaves the result in a.
  ArcClipOutlineToSide(r, a, &b, y1, 1, false);
  ArcClipOutlineToSide(r, b, &a, x2, 0, true);
  ArcClipOutlineToSide(r, a, &b, y2, 1, true);
  ArcClipOutlineToSide(r, b, &a, x1, 0, false);
  if (a.pieces() < 1) return 0;
  const Conic e = EllipseOf(r);
  double total = 0;
  for (int32_t i = 1; i <= a.pieces(); ++i) {
    if (a.kind[i] != 0) continue;
    double t0, t1;
    PieceRange(e, a.x[i - 1], a.y[i - 1], a.x[i], a.y[i], &t0, &t1);
    total += t1 - t0;
  }
  double wd = density;
  // Lowers the density so that the pieces together need about 110 chords. Density 1000 over a
  // total of 1 radian would give 160; the density becomes 691, which gives 110.
  if (total > 0 && std::trunc(wd * total / kTwoPi + 1) > kClippedChords)
    wd = std::trunc(691.1503837897545 / total);
  VertexRecord* vx = scratch->first_vertex;
  const int32_t limit = scratch->vertex_count;
  int32_t n = 0;
  Put(vx, a.x[0], a.y[0], true);
  vx = vx->next;
  n = 1;
  for (int32_t i = 1; i <= a.pieces() && n < limit; ++i) {
    if (a.kind[i] == 1) {
      // The pen is up here, so window edges and the closing chord are not stroked, yet their nodes
      // stay in the list for the fill.
      Put(vx, a.x[i], a.y[i], false);
      vx = vx->next;
      ++n;
      continue;
    }
    double t0, t1;
    PieceRange(e, a.x[i - 1], a.y[i - 1], a.x[i], a.y[i], &t0, &t1);
    const int32_t m = static_cast<int32_t>(
        std::fmin(std::trunc(wd * (t1 - t0) / kTwoPi + 1), kClippedChords));
    const double step = (t1 - t0) / m;
    double ct = std::cos(t0), st = std::sin(t0);
    const double cd = std::cos(step), sd = std::sin(step);
    for (int32_t k = 1; k < m && n < limit; ++k) {
      const double nc = ct * cd - st * sd;
      st = st * cd + ct * sd;
      ct = nc;
      double x, y;
      e.At(ct, st, &x, &y);
      Put(vx, x, y, true);
      vx = vx->next;
      ++n;
    }
    // The piece ends on the outline's own node rather than on the running rotation's result, so
    // neighbouring pieces join exactly.
    if (n < limit) {
      Put(vx, a.x[i], a.y[i], true);
      vx = vx->next;
      ++n;
    }
  }
  if (count) *count = n;
  return 1;
}

int32_t ArcStrokeDirect(const ArcGeometryRecord& r, int32_t n, Viewport* v, uint32_t graphic_flags) {
  if (n < 1) return 1;
  // Dashes and pens not flagged all_inside go through the viewport's stroke calls in world
  // coordinates. The rest is drawn below with GDI lines in device coordinates.
  if (Dashed(v) || !v->pen.all_inside) {
    VertexRecord p{};
    p.flags = VERTEX_FLAGS_DEFAULT;
    Walk(r, n, [&](int32_t i, double x, double y) {
      p.x = x, p.y = y;
      if (i == 0)
        ViewportStrokeMoveTo(v, &p, graphic_flags);
      else
        ViewportStrokeLineTo(v, &p, graphic_flags);
    });
    if (!r.complete) ViewportDrawPoint(v, r.end_x, r.end_y);
    return 1;
  }
  double a = r.major, b = r.minor;
  // Holds the axis ratio to a million at most, so that A and B stay finite when one axis is zero.
  if (b * 1e-6 > a)
    a = b * 1e-6;
  else if (b < a * 1e-6)
    b = a * 1e-6;
  const double th = r.rotation;
  const double c = std::cos(th), s = std::sin(th);
  const double step = r.complete ? kTwoPi / n : (r.end - r.start) / n;
  const double A = a / b, B = b / a;
  const double cd = std::cos(step), sd = std::sin(step);
  // This matrix moves an offset from the centre on by one parameter step, rotation included. The
  // signs fit a device y that runs against the world y, with equal scale magnitudes. For a circle
  // A = B = 1 and it becomes the plain rotation (cd, sd; -sd, cd).
  const double m11 = cd + (A - B) * sd * s * c, m12 = sd * (A * c * c + B * s * s);
  const double m21 = -sd * (B * c * c + A * s * s), m22 = cd - (A - B) * sd * s * c;
  const double dcx = (r.center_x - v->origin_x) * v->scale_x;
  const double dcy = (r.center_y - v->origin_y) * v->scale_y;
  // The running offset stays unrounded; pixels are rounded from it separately, so their errors do
  // not add up.
  double x = (r.start_x - v->origin_x) * v->scale_x - dcx;
  double y = (r.start_y - v->origin_y) * v->scale_y - dcy;
  const int sx0 = DevX(v, r.start_x), sy0 = DevY(v, r.start_y);
  MoveToEx(v->dc, sx0, sy0, nullptr);
  int lx = sx0, ly = sy0;
  for (int32_t i = 1; i < n; ++i) {
    const double nx = m11 * x + m12 * y;
    y = m21 * x + m22 * y;
    x = nx;
    const int px = DeviceInt(std::floor(dcx + x + 0.5)), py = DeviceInt(std::floor(dcy + y + 0.5));
    // Steps that stay within the same pixel draw nothing.
    if (px != lx || py != ly) {
      LineTo(v->dc, px, py);
      lx = px, ly = py;
    }
  }
  if (r.complete) {
    if (lx != sx0 || ly != sy0) LineTo(v->dc, sx0, sy0);
  } else {
    const int ex = DevX(v, r.end_x), ey = DevY(v, r.end_y);
    if (lx != ex || ly != ey) LineTo(v->dc, ex, ey);
    // GDI's LineTo leaves out its last pixel, so an open arc needs its end point drawn. A closed
    // one ends on the pixel it began with.
    ViewportDrawPointDP(v, ex, ey);
  }
  return 1;
}

void DrawContextFlushScratchChildren(DrawContext* ctx, GraphicRecord* scratch, Viewport* v,
                                     int32_t stroke) {
  if (!scratch) return;
  // first_child is read afresh on each turn, so the loop ends only because GraphicDelete takes the
  // child out of the list.
  while (GraphicRecord* child = scratch->first_child) {
    ViewportDrawVertexGraphic(ctx, child, nullptr, v, stroke, 0);
    GraphicDelete(scratch, child);
    GraphicDispose(&child);
  }
  // Undoes the GraphicAttach that DrawFlat and DrawContextDrawArc make before they draw the
  // scratch graphic.
  GraphicAttach(scratch, nullptr);
}

namespace {

// A flat arc: the stretch of the long axis that the sweep covers.
void DrawFlat(DrawContext* ctx, GraphicRecord* g, ArcGeometryRecord r, Viewport* v) {
  GraphicRecord* scratch = ScratchGraphic();
  if (!scratch || scratch->vertex_count < 2) return;
  // Makes major the longer axis. Adding a quarter turn to the parameters and taking one from the
  // rotation names the same points, so the arc does not move.
  if (r.minor > r.major) {
    std::swap(r.major, r.minor);
    r.start += kPi / 2;
    r.end += kPi / 2;
    r.rotation -= kPi / 2;
  }
  GraphicAttach(scratch, GraphicGetDrawing(g));
  VertexRecord* p0 = scratch->first_vertex;
  VertexRecord* p1 = p0->next;
  Put(p0, r.start_x, r.start_y, true);
  Put(p1, r.end_x, r.end_y, true);
  const double end = r.end > r.start + 1e-7 ? r.end : r.end + kTwoPi;
  const double ax = r.major * std::cos(r.rotation), ay = r.major * std::sin(r.rotation);
  // Parameter 0 (mod 2 pi) lies at centre + a (cos, sin), pi at centre - a.
  auto reach = [&](double first_hit, double tx, double ty) {
    // Moves the nearer end of the stretch out to a tip of the axis if the sweep passes that tip.
    // From 1 to 4 radians, pi is passed but 2 pi is not, so only the tip at centre - a is taken
    // in.
    if (!(first_hit >= r.start && first_hit <= end)) return;
    const double d0 = std::hypot(p0->x - tx, p0->y - ty), d1 = std::hypot(p1->x - tx, p1->y - ty);
    VertexRecord* near = d0 <= d1 ? p0 : p1;
    near->x = tx, near->y = ty;
  };
  // The first multiple of 2 pi, and below it the first odd multiple of pi, at or after the start.
  const double zero = std::ceil(r.start / kTwoPi) * kTwoPi;
  const double odd = std::ceil((r.start - kPi) / kTwoPi) * kTwoPi + kPi;
  reach(zero, r.center_x + ax, r.center_y + ay);
  reach(odd, r.center_x - ax, r.center_y - ay);
  ViewportDrawVertexGraphic(ctx, scratch, nullptr, v, 0, 2);
  DrawContextFlushScratchChildren(ctx, scratch, v, 0);
}

}  // namespace

void DrawContextDrawArc(DrawContext* ctx, GraphicRecord* g, const Matrix* m, Viewport* v) {
  if (!g || !v || !v->dc) return;
  ArcGeometryRecord r;
  if (!ArcGetCRRSERotF(g, m, &r)) return;
  const double a = r.major, b = r.minor;
  // When one axis is under a millionth of the other, the ellipse is drawn as a line.
  if (b * 1e-6 > a || a * 1e-6 > b) {
    DrawFlat(ctx, g, r, v);
    return;
  }
  const bool circular = DvD(a, b) == 0;
  const bool unrotated = std::fabs(r.rotation) <= kZero;
  const int32_t mode = v->pen.draw_mode;
  bool fill = false;
  const bool plain = g->regen_id == 0;
  const bool hatch_kind = ctx && ctx->brush_kind && g->regen_id == ctx->brush_kind &&
                          (ctx->detail & kDetailSimpleHatch);
  if ((plain || hatch_kind) && mode != kDrawDrag1 && mode != kDrawXor)
    fill = GraphicGetBrushStyle(g) != 0 && r.complete;
  const double d = DeviceDiameter(r, v);
  bool stroke = Dashed(v) || !v->pen.all_inside;
  if (!stroke) {
    const double side = std::max(v->rect.right - v->rect.left, v->rect.bottom - v->rect.top);
    // GDI primitives serve diameters up to three times the longer window side, at most 32000: an
    // 800 by 600 window allows 2400. Beyond that the arc is cut into chords.
    const double limit = std::min(3.0 * side, 32000.0);
    stroke = AbsDoubleVsDouble(&d, &limit) > 0;
  }
  const bool tessellate =
      (g->header.flags & GRAPHIC_SEGMENTS_ONLY) || stroke || (!unrotated && !circular);
  if (!tessellate) {
    const int left = DevX(v, r.center_x - a), top = DevY(v, r.center_y + b);
    // GDI leaves out the right and bottom edges of the bounding box, hence the extra unit.
    const int right = DevX(v, r.center_x + a) + 1, bottom = DevY(v, r.center_y - b) + 1;
    if (r.complete) {
      if (fill) ViewportFillEllipse(v, g, &r, ctx);
      Ellipse(v->dc, left, top, right, bottom);
    } else {
      const int sx = DevX(v, r.start_x), sy = DevY(v, r.start_y);
      const int ex = DevX(v, r.end_x), ey = DevY(v, r.end_y);
      const double sweep = r.end - r.start;
      // GDI's Arc draws a whole ellipse when both end points fall on one pixel. That is wanted for
      // a sweep over half a turn, or for one near zero or negative, which stands for a full turn
      // as in PieceRange; a short arc is skipped.
      if (sx != ex || sy != ey || sweep > kPi || sweep < 1e-7)
        Arc(v->dc, left, top, right, bottom, sx, sy, ex, ey);
    }
    v->pen.dash_phase = 0;
    return;
  }
  const int32_t alignment = v->pen.alignment;
  // Chords are drawn with alignment 0. Each return below has to put the saved value back.
  v->pen.alignment = 0;
  const int32_t w = ArcChordDensity(r, v);
  const int32_t n = ArcChordCount(r, w);
  if (!fill && n <= kDirectChords) {
    // An unlimited arc is never culled, but its chords are ordinary
    // segments: extending each of them would draw a bundle of rays.
    ArcStrokeDirect(r, n, v, g->header.flags & ~GRAPHIC_UNLIMITED);
    v->pen.alignment = alignment;
    return;
  }
  GraphicRecord* scratch = ScratchGraphic();
  if (!scratch) {
    v->pen.alignment = alignment;
    return;
  }
  GraphicAttach(scratch, GraphicGetDrawing(g));
  if (n <= kDirectChords) {
    ArcTessellate(r, n, v);
    if (fill) ViewportFillPolygon(v, g, nullptr, n + 1, ctx);
    ViewportDrawVertexGraphic(ctx, scratch, nullptr, v, stroke ? 1 : 0, n + 1);
  } else {
    int32_t count = 0;
    // Gets the density per full turn, not n, since the chords are counted again from what is left
    // after clipping.
    ArcTessellateClipped(r, w, v, &count);
    if (count > 0) {
      ViewportDrawVertexGraphic(ctx, scratch, nullptr, v, 0, count);
      // Stroking comes first because it needs the pen-up gaps along the window edge. The pen is
      // then put down throughout, so that the fill sees one closed polygon.
      VertexRecord* vx = scratch->first_vertex;
      for (int32_t i = 0; i < count; ++i, vx = vx->next)
        vx->flags = static_cast<uint16_t>(vx->flags | kVertexPenDown);
      if (fill) ViewportFillPolygon(v, g, nullptr, count, ctx);
    }
  }
  DrawContextFlushScratchChildren(ctx, scratch, v, stroke ? 1 : 0);
  v->pen.alignment = alignment;
}

}  // namespace qv::engine
