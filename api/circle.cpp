// The circle, arc and ellipse commands: centre and point, two diameter
// points, three points, and ellipses by box, by axes and by ratio.
#include "circle.h"

#include <cmath>
#include <numbers>

#include "apidraw.h"
#include "graphic.h"
#include "undo.h"

namespace cmdlib {
namespace {

// Turns points, boxes and axes into a centre, radii and angles, and makes an arc graphic from
// them; full circles and ellipses are the same kind of graphic. The commands do their geometry
// first and end in MakeArcGraphic or MakeEllipseArcGraphic, where the graphic and its undo record
// are made. Both builders keep one order: begin, check for finite values, open the undo record,
// create, set, finish. Coordinates that the geometry would drop or misjudge go through Checked
// beforehand, because the builders see only the derived values.
double PointDistance(const double a[3], const double b[3]) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Takes dy first, as atan2 does, and gives radians from -pi to pi. The zero vector is caught
// separately because atan2(0, -0.0) is pi: a point on the centre gets angle 0 whatever the sign of
// its zeros.
double Angle(double dy, double dx) { return dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx); }

// The arc setter refused: a graphic given that is no arc, or a radius too small.
HRESULT SetterRefused(CommandRun& run) {
  // The kind is asked first, since a message about the size would mislead when the graphic is no
  // arc. Once the kind is right, the refusal is put down to the radius.
  if (GraphicGetKind(run.graphic()) != GRAPHIC_KIND_ARC) return run.Fail(10, kMsgNotArc);
  return run.Fail(2, kMsgTooSmall);
}

// The circle through three points (x and y; z 0); false when they are
// collinear or coincide.
struct Circle {
  // Centre and radius in the XY plane, to be used only after ThreePointCircle has returned true.
  double x, y, r;
};
// Finds the centre as a weighted mean of the points, with no slopes and so no special case for
// vertical sides. For (0,0), (4,0), (0,2): d1 = 0, d2 = 16, d3 = 4 and c = 64; the weights are 0,
// 64 and 64, the centre is (256/128, 128/128) = (2,1) and the radius 0.5 * sqrt(16 * 20 * 4 / 64)
// = sqrt(5).
bool ThreePointCircle(const double p1[3], const double p2[3], const double p3[3], Circle* out) {
  // Each d is the dot product of the two sides leaving one point, so d1 + d2 is the squared length
  // of side P1 P2. The radius formula relies on these sums.
  const double d1 = (p2[0] - p1[0]) * (p3[0] - p1[0]) + (p2[1] - p1[1]) * (p3[1] - p1[1]);
  const double d2 = (p1[0] - p2[0]) * (p3[0] - p2[0]) + (p1[1] - p2[1]) * (p3[1] - p2[1]);
  const double d3 = (p1[0] - p3[0]) * (p2[0] - p3[0]) + (p1[1] - p3[1]) * (p2[1] - p3[1]);
  // Equals the squared cross product of two sides, four times the triangle's squared area, hence 0
  // for points in a line.
  const double c = d1 * d2 + d2 * d3 + d3 * d1;
  // Must come before the divisions by c. Only an exact 0 stops here; points nearly in a line pass
  // and give a very large circle.
  if (c == 0) return false;
  const double w1 = d1 * (d2 + d3), w2 = d2 * (d1 + d3), w3 = d3 * (d1 + d2);
  out->x = (w1 * p1[0] + w2 * p2[0] + w3 * p3[0]) / (2 * c);
  out->y = (w1 * p1[1] + w2 * p2[1] + w3 * p3[1]) / (2 * c);
  out->r = 0.5 * std::sqrt((d1 + d2) * (d2 + d3) * (d3 + d1) / c);
  // Products that overflow end as infinity or NaN and count as failure too. By then out has been
  // written, so a caller must not read it after false.
  return std::isfinite(out->x) && std::isfinite(out->y) && std::isfinite(out->r);
}

// The checks every command makes before it computes: context, then finite values.
bool Checked(const DwgContext* context, GraphicRecord** out, ApiErrorRecord* error,
             std::initializer_list<double> values) {
  // A run of its own that opens no undo record and creates nothing; the builder called later
  // starts a second run and repeats the context check.
  CommandRun checks(context, out, error);
  return checks.Begin() && checks.Finite(values);
}

// Reports with code 3 straight into the error record, because the callers hold no CommandRun of
// their own.
HRESULT Collinear(ApiErrorRecord* error) { return ReportFailure(error, 3, kMsgUnknownGraphic); }

}  // namespace

void ApplyConstructionMark(GraphicRecord* graphic, const ConstructionMark& mark) {
  // Outside the root the layer is left as it is, but the unlimited flag and the pen style are set
  // in either case.
  if (mark.in_root && mark.layer) GraphicSetLayer(graphic, static_cast<int16_t>(mark.layer));
  GraphicSetUnlimited(graphic, 1);
  // The same number as kConstructionPen in cnstr.cpp; both must change together, or construction
  // lines and circles will differ.
  GraphicSetPenStyle(graphic, 4);
}

HRESULT MakeArcGraphic(double cx, double cy, double cz, double radius, double start, double end,
                       const DwgContext* context, GraphicRecord** out, uint32_t undo_id, ApiErrorRecord* error,
                       const ConstructionMark* mark) {
  CommandRun run(context, out, error);
  // Runs before the undo record is opened, so bad input gets no record and no graphic. A radius
  // computed from a NaN or an overflowing coordinate is itself not finite and is caught here too.
  if (!run.Begin() || !run.Finite({cx, cy, cz, radius, start, end})) return E_FAIL;
  if (!run.OpenUndo(undo_id) || !run.Create(GRAPHIC_KIND_ARC, 0, kArcStyle, 2)) return E_FAIL;
  if (!ArcSetXYRSE(run.graphic(), cx, cy, cz, radius, start, end)) return SetterRefused(run);
  const HRESULT result = run.Finish();
  // A construction circle's settings follow its undo record.
  if (result == 0 && mark) ApplyConstructionMark(run.graphic(), *mark);
  return result;
}

// Major and minor are half-axes and are not sorted by size: major is the one along the rotation
// and may be the shorter. The setter takes the rotation last, after both angles, unlike this
// parameter list.
HRESULT MakeEllipseArcGraphic(double cx, double cy, double cz, double major, double minor, double rotation,
                              double start, double end, const DwgContext* context, GraphicRecord** out,
                              uint32_t undo_id, ApiErrorRecord* error) {
  CommandRun run(context, out, error);
  if (!run.Begin() || !run.Finite({cx, cy, cz, major, minor, rotation, start, end})) return E_FAIL;
  if (!run.OpenUndo(undo_id) || !run.Create(GRAPHIC_KIND_ARC, 0, kArcStyle, 2)) return E_FAIL;
  if (!ArcSetXYRRSERot(run.graphic(), cx, cy, cz, major, minor, start, end, rotation)) return SetterRefused(run);
  return run.Finish();
}

HRESULT CircleCenterAndPoint(const DwgContext* context, const double c[3], const double p[3], GraphicRecord** out,
                             uint32_t undo_id, ApiErrorRecord* error, const ConstructionMark* mark) {
  // The distance is taken in space, so a height difference enlarges the circle: from (0,0,0) to
  // (3,4,12) the radius is 13, not 5.
  return MakeArcGraphic(c[0], c[1], c[2], PointDistance(c, p), 0, 0, context, out, undo_id, error, mark);
}

// The circle (or arc) whose diameter is P1 P2.
HRESULT ArcFromDiameterPoints(const double p1[3], const double p2[3], double start, double end,
                              const DwgContext* context, GraphicRecord** out, uint32_t undo_id, ApiErrorRecord* error,
                              const ConstructionMark* mark) {
  // Midpoint and half the distance: (0,0,0) and (6,8,0) give centre (3,4,0) and radius 5.
  // Coincident points give radius 0, which is passed on for the setter to judge.
  return MakeArcGraphic((p1[0] + p2[0]) / 2, (p1[1] + p2[1]) / 2, (p1[2] + p2[2]) / 2, PointDistance(p1, p2) / 2, start,
                        end, context, out, undo_id, error, mark);
}

HRESULT CircleDoublePoint(const DwgContext* context, const double p1[3], const double p2[3], GraphicRecord** out,
                          uint32_t undo_id, ApiErrorRecord* error, const ConstructionMark* mark) {
  return ArcFromDiameterPoints(p1, p2, 0, 0, context, out, undo_id, error, mark);
}

HRESULT CircleTriplePoint(const DwgContext* context, const double p1[3], const double p2[3], const double p3[3],
                          GraphicRecord** out, uint32_t undo_id, ApiErrorRecord* error, const ConstructionMark* mark) {
  // Needed before the geometry: a NaN would otherwise make ThreePointCircle fail and be reported
  // as collinear points, and a bad z would go unnoticed because z is not used below.
  if (!Checked(context, out, error, {p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2]})) return E_FAIL;
  Circle circle{};
  if (!ThreePointCircle(p1, p2, p3, &circle)) return Collinear(error);
  // The circle lies at z 0 whatever heights the three points have.
  return MakeArcGraphic(circle.x, circle.y, 0, circle.r, 0, 0, context, out, undo_id, error, mark);
}

}  // namespace cmdlib

using namespace cmdlib;

CMDLIB_API HRESULT CMDLIB_CALL DwgCircleCenterAndPoint(const DwgContext* context, double cx, double cy, double cz,
                                                       double px, double py, double pz, GraphicRecord** graphic,
                                                       ApiErrorRecord* error) {
  const double c[3] = {cx, cy, cz}, p[3] = {px, py, pz};
  return CircleCenterAndPoint(context, c, p, graphic, 40996, error, nullptr);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgCircleDoublePoint(const DwgContext* context, double x1, double y1, double z1,
                                                    double x2, double y2, double z2, GraphicRecord** graphic,
                                                    ApiErrorRecord* error) {
  const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2};
  return CircleDoublePoint(context, p1, p2, graphic, 40997, error, nullptr);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgCircleTriplePoint(const DwgContext* context, double x1, double y1, double z1,
                                                    double x2, double y2, double z2, double x3, double y3, double z3,
                                                    GraphicRecord** graphic, ApiErrorRecord* error) {
  const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2}, p3[3] = {x3, y3, z3};
  return CircleTriplePoint(context, p1, p2, p3, graphic, 40998, error, nullptr);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgArcCenterAndPoint(const DwgContext* context, double cx, double cy, double cz,
                                                    double px, double py, double pz, double start, double end,
                                                    GraphicRecord** graphic, ApiErrorRecord* error) {
  const double c[3] = {cx, cy, cz}, p[3] = {px, py, pz};
  // Calls the builder directly because CircleCenterAndPoint fixes both angles at 0. Equal start
  // and end angles therefore give a full circle here as well.
  return MakeArcGraphic(cx, cy, cz, PointDistance(c, p), start, end, context, graphic, 41008, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgArcDoublePoint(const DwgContext* context, double x1, double y1, double z1, double x2,
                                                 double y2, double z2, double start, double end,
                                                 GraphicRecord** graphic, ApiErrorRecord* error) {
  const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2};
  return ArcFromDiameterPoints(p1, p2, start, end, context, graphic, 41009, error, nullptr);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgArcTriplePoint(const DwgContext* context, double x1, double y1, double z1, double x2,
                                                 double y2, double z2, double x3, double y3, double z3,
                                                 GraphicRecord** graphic, ApiErrorRecord* error) {
  if (!Checked(context, graphic, error, {x1, y1, z1, x2, y2, z2, x3, y3, z3})) return E_FAIL;
  const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2}, p3[3] = {x3, y3, z3};
  Circle circle{};
  if (!ThreePointCircle(p1, p2, p3, &circle)) return Collinear(error);
  // Directions of the three points seen from the centre, each between -pi and pi; they need not
  // rise from P1 to P3 yet.
  double a1 = Angle(y1 - circle.y, x1 - circle.x), a2 = Angle(y2 - circle.y, x2 - circle.x),
         a3 = Angle(y3 - circle.y, x3 - circle.x);
  // Lifts P3, and P2 if it lies below P1, by a full turn so that both are measured onward from P1.
  // In degrees, 170, -170, -150 become 170, 190, 210, and P2 lies between the ends.
  if (a3 <= a1) {
    a3 += 2 * std::numbers::pi;
    if (a2 < a1) a2 += 2 * std::numbers::pi;
  }
  // The arc from P1 to P3 would miss P2: it runs the other way round.
  if (a2 > a3 || a2 < a1) std::swap(a1, a3);
  // After a swap the start may exceed the end, and it is passed on so. Points at 0, -90 and 180
  // degrees give start 180 and end 0, the half that runs through 270.
  return MakeArcGraphic(circle.x, circle.y, 0, circle.r, a1, a3, context, graphic, 41010, error);
}

namespace {

HRESULT BoxEllipse(const DwgContext* context, double x1, double y1, double z1, double x2, double y2, double z2,
                   double start, double end, GraphicRecord** graphic, ApiErrorRecord* error) {
  // The absolute values let the two corners come in any order: (1,2) and (7,4) give centre (4,3)
  // and half-axes 3 and 1. The height is the mean of both.
  return MakeEllipseArcGraphic((x1 + x2) / 2, (y1 + y2) / 2, (z1 + z2) / 2, std::fabs(x2 - x1) / 2,
                               std::fabs(y2 - y1) / 2, 0, start, end, context, graphic, 40999, error);
}

HRESULT AxesEllipse(const DwgContext* context, double cx, double cy, double cz, double mx, double my, double nx,
                    double ny, double start, double end, GraphicRecord** graphic, ApiErrorRecord* error) {
  // The first point sets both the major half-axis and the rotation, the second only a length,
  // whatever its direction. With centre (0,0), (0,3) and (2,0) give 3, 2 and a quarter turn; (0,2)
  // in place of (2,0) gives the same.
  return MakeEllipseArcGraphic(cx, cy, cz, std::hypot(mx - cx, my - cy), std::hypot(nx - cx, ny - cy),
                               Angle(my - cy, mx - cx), start, end, context, graphic, 41000, error);
}

HRESULT RatioEllipse(const DwgContext* context, double cx, double cy, double cz, double py, double ratio, double start,
                     double end, GraphicRecord** graphic, ApiErrorRecord* error) {
  const double ry = std::fabs(py - cy);
  // Apart from rounding, cx cancels out and rx is |ratio * ry|, so the ratio's sign has no effect.
  // With cx = 10, ry = 4 and ratio 1.5 this is |(10 - 6) - 10| = 6.
  const double rx = std::fabs((cx - ratio * ry) - cx);
  return MakeEllipseArcGraphic(cx, cy, cz, rx, ry, 0, start, end, context, graphic, 41001, error);
}

}  // namespace

CMDLIB_API HRESULT CMDLIB_CALL DwgEllipseDoublePoint(const DwgContext* context, double x1, double y1, double z1,
                                                     double x2, double y2, double z2, GraphicRecord** graphic,
                                                     ApiErrorRecord* error) {
  // A full ellipse is given as the angles 0 to kFullTurn, unlike the circles, which pass two equal
  // angles.
  return BoxEllipse(context, x1, y1, z1, x2, y2, z2, 0, kFullTurn, graphic, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgEllipseRotated(const DwgContext* context, double cx, double cy, double cz, double mx,
                                                 double my, double mz, double nx, double ny, double nz,
                                                 GraphicRecord** graphic, ApiErrorRecord* error) {
  // These two heights never reach AxesEllipse, so the builder could not refuse them; the other
  // coordinates are covered by its own check.
  if (!Checked(context, graphic, error, {mz, nz})) return E_FAIL;
  return AxesEllipse(context, cx, cy, cz, mx, my, nx, ny, 0, kFullTurn, graphic, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgEllipseFixedRatio(const DwgContext* context, double cx, double cy, double cz,
                                                    double px, double py, double pz, double ratio,
                                                    GraphicRecord** graphic, ApiErrorRecord* error) {
  // Neither px nor pz shapes the ellipse, only py does, so they are checked here or not at all.
  if (!Checked(context, graphic, error, {px, pz})) return E_FAIL;
  return RatioEllipse(context, cx, cy, cz, py, ratio, 0, kFullTurn, graphic, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgArcElliptical(const DwgContext* context, double x1, double y1, double z1, double x2,
                                                double y2, double z2, double start, double end, GraphicRecord** graphic,
                                                ApiErrorRecord* error) {
  return BoxEllipse(context, x1, y1, z1, x2, y2, z2, start, end, graphic, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgArcRotatedElliptical(const DwgContext* context, double cx, double cy, double cz,
                                                       double mx, double my, double mz, double nx, double ny, double nz,
                                                       double start, double end, GraphicRecord** graphic,
                                                       ApiErrorRecord* error) {
  if (!Checked(context, graphic, error, {mz, nz})) return E_FAIL;
  return AxesEllipse(context, cx, cy, cz, mx, my, nx, ny, start, end, graphic, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgArcEllipticalFixedRatio(const DwgContext* context, double cx, double cy, double cz,
                                                          double px, double py, double pz, double ratio, double start,
                                                          double end, GraphicRecord** graphic, ApiErrorRecord* error) {
  if (!Checked(context, graphic, error, {px, pz})) return E_FAIL;
  // Uses the same undo id as the full ellipse by ratio, as the id is fixed inside RatioEllipse;
  // the box and axes pairs share theirs likewise.
  return RatioEllipse(context, cx, cy, cz, py, ratio, start, end, graphic, error);
}
