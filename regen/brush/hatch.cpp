// Hatch lines of a vector brush pattern: pattern set-up, the lines across
// the boundary, their spans (crossings with a polyline by the even-odd or
// the winding rule, or the chord of an ellipse) and the dash walk along
// each span, all within the vertex budget and the work cap.
#include "hatch.h"

#include <algorithm>
#include <cmath>

#include "modlx40.h"

namespace qv::fillgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTiny = 1e-7;

bool Same(double a, double b) { return DoubleVsDouble(&a, &b) == 0; }

// One pattern line set up for one pass: every hatch point is k*d + v*n.
struct Family {
  double dx = 1, dy = 0;  // d, along the lines
  double nx = 0, ny = 1;  // n, across them
  double base = 0, du = 0, dv = 1, phase = 0, length = 0;
  int32_t count = 0;  // 0: continuous
  double dashes[kMaxDashes] = {};
};

enum class SetUpResult { kDraw, kUsedUp };

double Snap(double c) { return std::fabs(c) < 1e-12 ? 0.0 : c; }

// A coordinate for which x + 1 equals x is the no-value marker.
double OffsetValue(double x) { return x + 1 == x ? 0 : x; }

SetUpResult SetUp(const PatternLine& line, const BrushValues& b, bool cross_pass, Family* f) {
  double ox = OffsetValue(b.offset_x), oy = OffsetValue(b.offset_y);
  if (b.origin_by_entity) {
    ox += b.lower_x;
    oy += b.lower_y;
  }
  const double s = b.scale;
  double px = line.origin_x + ox / s, py = line.origin_y + oy / s;
  double theta = line.angle;
  int32_t k = std::clamp(line.count, 0, kMaxDashes);
  if (k % 2) --k;  // a single dash is a continuous line
  if (std::fabs(b.angle) > kTiny) {
    const double c = std::cos(b.angle), sn = std::sin(b.angle);
    const double x = px * c - py * sn, y = px * sn + py * c;
    px = x;
    py = y;
    theta += b.angle;
  }
  if (cross_pass) {
    const double x = -py;
    py = px;
    px = x;
    theta += kPi / 2;
  }
  // Quarter turns give the axes exactly (cos(pi/2) is not quite 0), so that
  // a line on an axis-parallel edge is not begun by rounding.
  f->dx = Snap(std::cos(theta));
  f->dy = Snap(std::sin(theta));
  f->nx = -f->dy;
  f->ny = f->dx;
  const double phase0 = s * (px * f->dx + py * f->dy);
  f->base = s * (px * f->nx + py * f->ny);
  f->du = s * line.offset_x;
  f->dv = s * line.offset_y;
  if (f->dv < 0) {
    f->du = -f->du;
    f->dv = -f->dv;
  }
  // A spacing of (next to) nothing cannot be drawn: the solid fill.
  if (!(std::fabs(f->dv) > kTiny) || !std::isfinite(f->dv)) return SetUpResult::kUsedUp;
  double length = 0;
  for (int32_t i = 0; i < k; ++i) {
    f->dashes[i] = line.dashes[i] * s;
    length += std::fabs(f->dashes[i]);
  }
  // Dashes that add up to nothing (or to no number) draw continuous lines.
  if (!(length > 0) || !std::isfinite(length)) {
    k = 0;
    length = 0;
  }
  f->count = k;
  f->length = length;
  f->phase = k ? std::fmod(phase0, length) : 0;
  if (!std::isfinite(f->phase)) f->phase = 0;
  return SetUpResult::kDraw;
}

class Builder {
 public:
  explicit Builder(HatchResult* out) : out_(out) {}

  bool Full() const { return out_->too_detailed || out_->vertices.size() >= static_cast<size_t>(kHatchVertexBudget); }
  void UseUp() { out_->too_detailed = true; }
  // Counts work; false (and the budget used up) past the cap.
  bool Work(int64_t units) {
    work_ += units;
    if (work_ <= kMaxCrossingWork) return true;
    UseUp();
    return false;
  }

  // The lines of the family across [vmin, vmax]: calls line(v) for each.
  template <typename F>
  void Lines(const Family& f, double vmin, double vmax, F&& line) {
    if (!(vmin <= vmax)) return;
    const double across = (vmax - vmin) / f.dv * 2;
    if (!(across <= 2.0 * kMaxLinesAcross)) {
      UseUp();
      return;
    }
    const double first = std::ceil((vmin - f.base) / f.dv) * f.dv + f.base;
    if (!std::isfinite(first)) return;
    for (int32_t i = 0; i <= kMaxLinesAcross + 1; ++i) {
      const double v = first + i * f.dv;
      if (!(v < vmax) || Full() || !Work(1)) break;
      line(v);
    }
  }

  // The dashes of one span from k1 to k2 on the line at v (z from z1 to z2).
  void Span(const Family& f, double v, double k1, double z1, double k2, double z2) {
    if (Same(k1, k2)) return;
    auto z_at = [&](double k) { return z1 == z2 ? z1 : z1 + (k - k1) / (k2 - k1) * (z2 - z1); };
    if (f.count == 0) {
      Add(f, v, k1, z1, false);
      Add(f, v, k2, z2, true);
      return;
    }
    const double j = std::floor((v - f.base) / f.dv + 0.5);
    double g = k1 - j * f.du - f.phase;
    if (!std::isfinite(g)) g = 0;
    if (g > f.length) g = std::fmod(g, f.length);
    else if (g < 0) g = std::fmod(g, f.length) + f.length;
    // Into the pattern; the index wraps, also when rounding leaves g at
    // (or just past) the pattern's length.
    int32_t i = 0;
    for (int32_t guard = 0; g > std::fabs(f.dashes[i]) && guard < 2 * f.count + 2; ++guard) {
      g -= std::fabs(f.dashes[i]);
      i = (i + 1) % f.count;
    }
    if (g > std::fabs(f.dashes[i])) g = std::fabs(f.dashes[i]);
    if (g < 0) g = 0;
    bool drawn = f.dashes[i] > 0;
    if (drawn) Add(f, v, k1, z1, false);
    double r = std::fabs(f.dashes[i]) - g;
    const double span = k2 - k1;
    // Stops as soon as the budget is used up: the result is the solid fill.
    while (r < span && !Full()) {
      const double k = k1 + r;
      Add(f, v, k, z_at(k), drawn);
      i = (i + 1) % f.count;
      drawn = f.dashes[i] > 0;
      r += std::fabs(f.dashes[i]);
    }
    if (drawn) Add(f, v, k2, z2, true);
  }

 private:
  void Add(const Family& f, double v, double k, double z, bool down) {
    if (Full()) return;
    out_->vertices.push_back({k * f.dx + v * f.nx, k * f.dy + v * f.ny, z, down});
  }

  HatchResult* out_;
  int64_t work_ = 0;
};

struct Edge {
  double lo, hi;
  int32_t from;  // the edge runs from vertex `from` to `from + 1`
};

struct Crossing {
  double key, z;
  int32_t edge;
  bool up;
};

void PolylinePass(const std::vector<Point3>& p, const Family& f, bool winding, Builder& b) {
  const size_t n = p.size();
  std::vector<double> q(n);
  double vmin = INFINITY, vmax = -INFINITY;
  for (size_t i = 0; i < n; ++i) {
    q[i] = f.nx * p[i].x + f.ny * p[i].y;
    if (std::isfinite(q[i])) {
      vmin = std::min(vmin, q[i]);
      vmax = std::max(vmax, q[i]);
    }
  }
  if (!b.Work(static_cast<int64_t>(n))) return;
  // The edges that can meet a line, by their lower end: an edge counts its
  // upper end point, not its lower, so it meets the lines lo < v <= hi.
  std::vector<Edge> edges;
  for (size_t i = 0; i + 1 < n; ++i) {
    const double a = q[i], c = q[i + 1];
    if (std::isfinite(a) && std::isfinite(c) && a != c)
      edges.push_back({std::min(a, c), std::max(a, c), static_cast<int32_t>(i)});
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) { return x.lo < y.lo; });
  std::vector<int32_t> active;
  std::vector<Crossing> crossings;
  crossings.reserve(n);
  size_t next = 0;
  b.Lines(f, vmin, vmax, [&](double v) {
    while (next < edges.size() && edges[next].lo < v) active.push_back(static_cast<int32_t>(next++));
    if (!b.Work(static_cast<int64_t>(active.size()))) return;
    crossings.clear();
    for (size_t a = 0; a < active.size();) {
      const Edge& e = edges[active[a]];
      if (e.hi < v) {
        active[a] = active.back();
        active.pop_back();
        continue;
      }
      ++a;
      const Point3& A = p[e.from];
      const Point3& B = p[e.from + 1];
      const double qa = q[e.from], qb = q[e.from + 1];
      const double t = (v - qa) / (qb - qa);
      const double x = A.x + t * (B.x - A.x), y = A.y + t * (B.y - A.y), z = A.z + t * (B.z - A.z);
      const double key = f.dx * x + f.dy * y;
      // The list has room for as many crossings as there are vertices.
      if (std::isfinite(key) && std::isfinite(z) && crossings.size() < n)
        crossings.push_back({key, z, e.from, qb > qa});
    }
    const size_t c = crossings.size();
    if (c == 0 || c % 2) return;
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& x, const Crossing& y) {
      return x.key < y.key || (x.key == y.key && x.edge < y.edge);
    });
    if (!winding) {
      for (size_t i = 0; i + 1 < c && !b.Full(); i += 2)
        b.Span(f, v, crossings[i].key, crossings[i].z, crossings[i + 1].key, crossings[i + 1].z);
      return;
    }
    // Crossings two at a time until the count is back at 0; a count left
    // open at the end of the list (non-finite vertices) drops the span.
    size_t i = 0;
    while (i + 1 < c && !b.Full()) {
      const size_t start = i;
      int32_t count = 0;
      do {
        count += crossings[i].up ? 1 : -1;
        count += crossings[i + 1].up ? 1 : -1;
        i += 2;
      } while (count != 0 && i + 1 < c);
      if (count == 0)
        b.Span(f, v, crossings[start].key, crossings[start].z, crossings[i - 1].key, crossings[i - 1].z);
    }
  });
}

void EllipsePass(const Ellipse& e, const Family& f, Builder& b) {
  Point3 lo, hi;
  EllipseBox(e, &lo, &hi);
  double vmin = INFINITY, vmax = -INFINITY;
  const double corners[4][2] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  for (const auto& c : corners) {
    const double q = f.nx * c[0] + f.ny * c[1];
    if (std::isfinite(q)) {
      vmin = std::min(vmin, q);
      vmax = std::max(vmax, q);
    }
  }
  const double A = e.major, B = e.minor;
  const bool rotated = std::fabs(e.rotation) > kTiny;
  const double c = std::cos(-e.rotation), s = std::sin(-e.rotation);
  const bool squash = !Same(A, B);
  // The ellipse taken to the circle of radius B about the origin.
  auto map = [&](double x, double y, double* ox, double* oy) {
    x -= e.centre.x;
    y -= e.centre.y;
    if (rotated) {
      const double rx = x * c - y * s, ry = x * s + y * c;
      x = rx;
      y = ry;
    }
    if (squash) x *= B / A;
    *ox = x;
    *oy = y;
  };
  b.Lines(f, vmin, vmax, [&](double v) {
    double x1, y1, x2, y2;
    map(v * f.nx - B * f.dx, v * f.ny - B * f.dy, &x1, &y1);
    map(v * f.nx + B * f.dx, v * f.ny + B * f.dy, &x2, &y2);
    const double ex = x2 - x1, ey = y2 - y1;
    const double qa = ex * ex + ey * ey;
    const double qb = 2 * (x1 * ex + y1 * ey);
    const double qc = x1 * x1 + y1 * y1 - B * B;
    const double disc = qb * qb - 4 * qa * qc;
    if (!(disc > 0) || !(qa > 0)) return;
    const double root = std::sqrt(disc);
    const double t1 = (-qb - root) / (2 * qa), t2 = (-qb + root) / (2 * qa);
    if (!std::isfinite(t1) || !std::isfinite(t2)) return;
    b.Span(f, v, (2 * t1 - 1) * B, 0, (2 * t2 - 1) * B, 0);
  });
}

template <typename Pass>
HatchResult Hatch(const std::vector<PatternLine>& lines, const BrushValues& brush, Pass&& pass) {
  HatchResult out;
  Builder b(&out);
  for (const PatternLine& line : lines) {
    for (int cross = 0; cross < (brush.cross ? 2 : 1) && !b.Full(); ++cross) {
      if (!b.Work(1)) break;
      Family f;
      if (SetUp(line, brush, cross == 1, &f) == SetUpResult::kUsedUp) {
        b.UseUp();
        break;
      }
      pass(f, b);
    }
    if (b.Full()) break;
  }
  if (out.vertices.size() >= static_cast<size_t>(kHatchVertexBudget)) out.too_detailed = true;
  return out;
}

}  // namespace

void EllipseBox(const Ellipse& e, Point3* lower, Point3* upper) {
  const double c = std::cos(e.rotation), s = std::sin(e.rotation);
  const double hx = std::hypot(e.major * c, e.minor * s), hy = std::hypot(e.major * s, e.minor * c);
  *lower = {e.centre.x - hx, e.centre.y - hy, e.centre.z};
  *upper = {e.centre.x + hx, e.centre.y + hy, e.centre.z};
}

HatchResult HatchPolyline(const std::vector<Point3>& boundary, const std::vector<PatternLine>& lines,
                          const BrushValues& brush) {
  return Hatch(lines, brush, [&](const Family& f, Builder& b) { PolylinePass(boundary, f, brush.winding, b); });
}

HatchResult HatchEllipse(const Ellipse& ellipse, const std::vector<PatternLine>& lines, const BrushValues& brush) {
  return Hatch(lines, brush, [&](const Family& f, Builder& b) { EllipsePass(ellipse, f, b); });
}

}  // namespace qv::fillgen
