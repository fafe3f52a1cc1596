// Model arcs: the engine arc setter chosen by the arc type, filled partial
// arcs as pie polygons, and the arc's points for polylines.
#include <cmath>
#include <memory>

#include "model3d/errors.h"
#include "model3d/shapes.h"

// Builds engine graphics from model arcs and can also sample an arc into polyline vertices.
// SetCircle, SetArc and SetEllipticalArc store the geometry together with an arc type, and
// CreateGraphic later switches on that type to pick the matching engine setter. A partial arc with
// a brush takes another path: AddArcPoints and the centre make a pie outline, and the polyline
// creates the graphic. AddArcPoints depends only on the stored geometry, so it also serves
// exporters that cannot take an arc directly.
IMPLEMENT_DYNAMIC(CArc3D, CCommonGr)

namespace model3d {
GraphicRecord* NewGraphic(int32_t kind);
}

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kTiny = 1e-7;
bool Equal(double a, double b) { return DoubleVsDouble(&a, &b) == 0; }
}  // namespace

CArc3D::CArc3D() = default;

CArc3D::CArc3D(const CFillAttr& attributes, const CVertex3D& centre, const CVertex3D& start_point,
               const CVertex3D& end_point, double start_angle, double end_angle, double rotation,
               double major_radius, double minor_radius, int32_t full_turn)
    : CFillAttr(attributes),
      m_centre(centre),
      m_start_point(start_point),
      m_end_point(end_point),
      m_start_angle(start_angle),
      m_end_angle(end_angle),
      m_rotation(rotation),
      m_major_radius(major_radius),
      m_minor_radius(minor_radius),
      m_full_turn(full_turn) {}

CArc3D::~CArc3D() = default;

void CArc3D::SetCircle(CVertex3D centre, double radius) {
  m_centre = centre;
  m_major_radius = m_minor_radius = radius;
  m_start_angle = m_end_angle = m_rotation = 0.0;
  m_arc_type = kCircle;
}

void CArc3D::SetArc(CVertex3D centre, double radius, double start_angle, double end_angle) {
  m_centre = centre;
  m_major_radius = m_minor_radius = radius;
  m_start_angle = start_angle;
  m_end_angle = end_angle;
  m_rotation = 0.0;
  m_arc_type = kCircularArc;
}

void CArc3D::SetEllipticalArc(CVertex3D centre, double major_radius, double minor_radius, double start_angle,
                              double end_angle, double rotation) {
  m_centre = centre;
  m_major_radius = major_radius;
  m_minor_radius = minor_radius;
  m_start_angle = start_angle;
  m_end_angle = end_angle;
  m_rotation = rotation;
  m_arc_type = kRotatedEllipticalArc;
}

void CArc3D::Assign(const CCommonGr& other) {
  const auto* a = dynamic_cast<const CArc3D*>(&other);
  if (!a || a == this) return;
  m_centre = a->m_centre;
  m_start_point = a->m_start_point;
  m_end_point = a->m_end_point;
  m_start_angle = a->m_start_angle;
  m_end_angle = a->m_end_angle;
  m_rotation = a->m_rotation;
  m_major_radius = a->m_major_radius;
  m_minor_radius = a->m_minor_radius;
  m_full_turn = a->m_full_turn;
  CFillAttr::operator=(*a);
  m_arc_type = a->m_arc_type;
}

CCommonGr* CArc3D::NewInstance() const { return new CArc3D; }
uint8_t CArc3D::GetGraphicKind() const { return GRAPHIC_KIND_ARC; }
CCommonAttr* CArc3D::GetAttributes() { return this; }

GraphicRecord* CArc3D::CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) {
  // The outline is the sampled arc followed by the centre, so the closing edge runs from the
  // centre back to the arc's start and the fill covers the wedge.
  if (!m_brush_style.IsEmpty() && m_full_turn == 0) {
    auto pie = std::make_unique<CPolyLine3D>(*this, 1);
    AddArcPoints(*pie, 1);
    pie->AddVertex(new CVertex3D(m_centre.x, m_centre.y, m_centre.z, 0));
    return pie->CreateGraphic(app, parent, drawing);
  }
  GraphicRecord* graphic = model3d::NewGraphic(GetGraphicKind());
  int32_t ok = 1;
  try {
    // Until GraphicAdd below, no parent holds the graphic, so each failure path has to dispose it
    // before the exception leaves.
    CFillAttr::ApplyTo(graphic, drawing);
  } catch (CException*) {
    GraphicDispose(&graphic);
    throw;
  }
  const double cx = m_centre.x, cy = m_centre.y, cz = m_centre.z;
  switch (m_arc_type) {
    case kCircle: ok = ArcSetXYR(graphic, cx, cy, cz, m_major_radius); break;
    case kEllipse: ok = ArcSetXYRRSE(graphic, cx, cy, cz, m_major_radius, m_minor_radius, 0.0, 0.0); break;
    case kCircularArc: ok = ArcSetXYRSE(graphic, cx, cy, cz, m_major_radius, m_start_angle, m_end_angle); break;
    case kEllipticalArc:
      ok = ArcSetXYRRSE(graphic, cx, cy, cz, m_major_radius, m_minor_radius, m_start_angle, m_end_angle);
      break;
    case kRotatedEllipticalArc:
      ok = ArcSetXYRRSERot(graphic, cx, cy, cz, m_major_radius, m_minor_radius, m_start_angle, m_end_angle,
                           m_rotation);
      break;
    default: break;
  }
  if (!ok) {
    GraphicDispose(&graphic);
    model3d::ThrowModelError(model3d::kApiError);
  }
  GraphicAdd(parent, graphic);
  return graphic;
}

// Appends points along the arc in the XY plane with z 0. Non-finite geometry or a zero sweep
// appends nothing, so callers must expect an unchanged polyline.
void CArc3D::AddArcPoints(CPolyLine3D& polyline, int32_t counterclockwise) const {
  const double a = m_major_radius, b = m_minor_radius;
  double ts = m_start_angle, te = m_end_angle;
  if (!std::isfinite(ts) || !std::isfinite(te) || !std::isfinite(a) || !std::isfinite(b) ||
      !std::isfinite(m_rotation) || !std::isfinite(m_centre.x) || !std::isfinite(m_centre.y))
    return;
  // The sweep is measured on the angles as given, because the conversion to ellipse parameters
  // below folds them into one turn and would hide a full one.
  const double span = std::fabs(te - ts);
  if (span <= kTiny) return;
  const double lo = span - 1e-6, hi = span + 1e-6;
  // True when the sweep is within about 1e-6 of one whole turn.
  const bool full = (Equal(lo, kTwoPi) || lo < kTwoPi) && (Equal(hi, kTwoPi) || hi > kTwoPi);
  double cr = 1.0, sr = 0.0;
  if (std::fabs(m_rotation) > kTiny) {
    cr = std::cos(m_rotation);
    sr = std::sin(m_rotation);
  }
  if (a > kTiny && b > kTiny && !Equal(a, b)) {
    // Turns a polar angle into the ellipse parameter that the point formula needs. With radii 2
    // and 1 and an angle of 45 degrees, x is 0.447 and y is 0.894, giving 1.107; the point (2 cos
    // 1.107, sin 1.107) is (0.894, 0.894), which does lie at 45 degrees.
    auto parameter = [a, b](double theta) {
      const double st = std::sin(theta), ct = std::cos(theta);
      const double w = std::sqrt(a * a * st * st + b * b * ct * ct);
      const double y = a * st / w, x = b * ct / w;
      return (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x);
    };
    ts = parameter(ts);
    te = parameter(te);
  }
  if (counterclockwise) {
    // The end must lie ahead of the start: from 270 to 90 degrees the end becomes 450, a sweep of
    // 180. A full turn whose ends were folded together gets its turn back here.
    if (te < ts || (std::fabs(te - ts) <= kTiny && full)) te += kTwoPi;
  } else {
    // Going clockwise, the start is raised instead, which makes the step negative.
    if (te > ts || (std::fabs(te - ts) <= kTiny && full)) ts += kTwoPi;
  }
  // Many turns only repeat the same points: keep at most one.
  if (te - ts > kTwoPi) te = ts + kTwoPi;
  if (ts - te > kTwoPi) te = ts - kTwoPi;
  // The factor is 30 / pi, so a step is at most about 6 degrees. A sweep of 1 radian gives 9.55 +
  // 1, cut to 10 steps of 0.1 and 11 points. Adding 1 keeps n from being 0 in the division.
  const int n = static_cast<int>(std::fabs(te - ts) * 9.549296585513721 + 1.0);
  const double step = (te - ts) / n;
  const double cs = std::cos(step), ss = std::sin(step);
  double c = std::cos(ts), s = std::sin(ts);
  auto append = [&](double ct, double st) {
    CVertex3D point(a * cr * ct - b * sr * st + m_centre.x, b * cr * st + a * sr * ct + m_centre.y, 0.0, 0);
    polyline.AddVertex(static_cast<CVertex3D*>(CloneModel(point)));
  };
  append(c, s);
  for (int i = 1; i <= n; ++i) {
    // Angle addition moves to the next point without new sine and cosine calls. The new cosine
    // waits in c2 because the sine still needs the old one.
    const double c2 = c * cs - s * ss;
    s = s * cs + c * ss;
    c = c2;
    append(c, s);
  }
  // Repeating the first vertex ends a full turn exactly where it began, whatever rounding the loop
  // has gathered.
  if (full && polyline.VertexCount() > 0)
    polyline.AddVertex(static_cast<CVertex3D*>(CloneModel(*polyline.Vertex(0))));
}
