// Where arcs join the engine: their regeneration and box for the graphic
// tree, their drawing for the redraw and their rows in the metrics report.
#include <cmath>

#include "core/graphic.h"
#include "core/metrics.h"
#include "core/vertex.h"
#include "geometry/arc.h"
#include "modlx/extents.h"
#include "modlx/numeric.h"
#include "render/arc_draw.h"
#include "render/draw.h"

namespace qv::engine {
namespace {

void Update(GraphicRecord* g) { ArcUpdate(g); }

// The box seam: the arc's own box is recomputed in place.
bool Box(GraphicRecord* g, Extents* box) {
  if (box != reinterpret_cast<Extents*>(g)) return false;
  return ArcUpdateExtents(g) != 0;
}

struct Radii {
  double a, b;
};

double EllipseSpeed(void* data, const double* t) {
  const Radii* r = static_cast<Radii*>(data);
  const double x = r->b * std::cos(*t), y = r->a * std::sin(*t);
  return std::sqrt(x * x + y * y);
}

double EllipseLength(double a, double b, double from, double to) {
  Radii r{a, b};
  return Integral6(&EllipseSpeed, &r, &from, &to);
}

// The arc rows of the metrics report.
bool Metrics(GraphicRecord* g, metrics::Report& w) {
  using namespace metrics;
  if (!ArcData(g) || !ArcUpdate(g)) return false;
  const ArcKindData d = *ArcData(g);
  double a = d.major, b = d.minor, s = d.start, e = d.end, rot = d.rotation;
  if (d.flipped) std::swap(s, e);
  const bool complete = ArcIsComplete(g) != 0;
  const bool circular = ArcIsCircular(g) != 0;
  if (b > a) {
    std::swap(a, b);
    if (!complete) s += kPi / 2, e += kPi / 2;
    rot -= kPi / 2;
  }
  const bool detailed = w.Detailed();
  const VertexRecord* c = g->first_vertex;
  auto centre = [&] {
    w.Field(kCenter);
    w.Point(c, std::fabs(c->z) > 1e-7);
  };
  auto rotation = [&] {
    if (std::fabs(rot) > 1e-7) {
      w.Field(kRotation);
      w.Angle(rot);
    }
  };
  double sweep_start = s;
  if (e < sweep_start) sweep_start -= kTwoPi;
  const double sweep = e - sweep_start;
  if (complete && circular) {
    w.Caption(kCircle);
    if (!detailed) return true;
    centre();
    w.Field(kRadius);
    w.Number(a);
    w.Field(kCircumference);
    w.Number(kTwoPi * a);
    w.Field(kArea);
    w.Number(kPi * a * a);
  } else if (complete) {
    w.Caption(kEllipse);
    if (!detailed) return true;
    centre();
    w.Field(kMajorRadius);
    w.Number(a);
    w.Field(kMinorRadius);
    w.Number(b);
    w.Field(kCircumference);
    w.Number(4 * EllipseLength(a, b, 0, kPi / 2));
    w.Field(kArea);
    w.Number(kPi * a * b);
  } else if (circular) {
    w.Caption(kArc);
    if (!detailed) return true;
    centre();
    w.Field(kRadius);
    w.Number(a);
    w.Field(kStart);
    w.Angle(s);
    w.Field(kEnd);
    w.Angle(e);
    w.Field(kArcLength);
    w.Number(a * sweep);
    w.Field(kWedgeArea);
    w.Number(a * a * sweep / 2);
  } else {
    w.Caption(kEllipticalArc);
    if (!detailed) return true;
    centre();
    w.Field(kMajorRadius);
    w.Number(a);
    w.Field(kMinorRadius);
    w.Number(b);
    w.Field(kStart);
    w.Angle(s);
    w.Field(kEnd);
    w.Angle(e);
    w.Field(kCircumference);
    w.Number(EllipseLength(a, b, sweep_start, e));
  }
  rotation();
  return true;
}

}  // namespace

void InstallArcSeams() {
  SetKindUpdate(GRAPHIC_KIND_ARC, &Update);
  GraphicKindSeams kinds = KindSeams();
  kinds.update = &UpdateByKind;
  kinds.arc_box = &Box;
  SetGraphicKindSeams(kinds);

  RenderSeams render = GetRenderSeams();
  render.draw_arc = &DrawContextDrawArc;
  SetRenderSeams(render);

  metrics::MetricsSeams rows = metrics::GetMetricsSeams();
  rows.arc = &Metrics;
  metrics::SetMetricsSeams(rows);
  // The arc links stay as they are until the links install theirs.
}

}  // namespace qv::engine
