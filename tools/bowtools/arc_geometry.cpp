// The arc tools' plain geometry: direction-aware arcs, sweeps, the
// perpendicular foot and the ellipse normal.
#include "arc_geometry.h"

#include <cmath>

#include "geometry.h"
#include "utilities.h"

namespace qv::tools {

namespace {
// Turns angles, points and lines into the values the arc tools need, honouring the drawing's
// angular direction. The direction is handled by exchanging start and end, both when an arc is set
// and when its sweep is measured, so the two agree. The functions keep no state; the vertices they
// return are new ones for the caller to dispose of.
constexpr double kFullTurn = 6.283185307179586476925286766559;
}

bool DrawingClockwise(DrawingRecord* drawing) {
  if (!drawing) return false;
  TableRecord* table = DrawingGetTable(drawing, kDrawingVariables);
  const bool clockwise = table && UnitsGetAngularDirection(table) != 0;
  // Clears the result code, so a caller must read an earlier one before asking for the direction.
  MODLXResult(1);
  return clockwise;
}

int32_t SetArcWithDirection(GraphicRecord* arc, double x, double y, double z, double radius, double start,
                            double end, DrawingRecord* drawing) {
  if (!arc) return 0;
  // The engine's arc runs counter-clockwise, so a clockwise arc is the same curve with its ends
  // exchanged: 0 to π/2 clockwise is set as π/2 to 0, the three-quarter turn.
  if (DrawingClockwise(drawing)) return ArcSetXYRSE(arc, x, y, z, radius, end, start);
  return ArcSetXYRSE(arc, x, y, z, radius, start, end);
}

double SweepBetween(double start, double end) {
  // fmod keeps the sign of the difference, so -π/2 stays negative and becomes 3π/2 below.
  double s = std::fmod(end - start, kFullTurn);
  if (s < 0) s += kFullTurn;
  // Adding the full turn to a tiny negative remainder can round to exactly 2π; giving 0 keeps the
  // result below 2π.
  return s >= kFullTurn ? 0 : s;
}

double DrawnSweep(double start, double end, bool clockwise) {
  return clockwise ? SweepBetween(end, start) : SweepBetween(start, end);
}

VertexRecord* PerpendicularFoot(const VertexRecord* P, const VertexRecord* Q, const VertexRecord* p) {
  double a = 0, b = 0, c = 0;
  if (!P || !Q || !p || !LineCoefficients(P, Q, &a, &b, &c) || a * a + b * b == 0) {
    MODLXSetResult(2);
    return nullptr;
  }
  const double px = VertexGetX(p), py = VertexGetY(p);
  // Dividing by a² + b² makes the scale of the coefficients irrelevant. For the line y = 0 given
  // as a = 0, b = 2, c = 0 and p at (3, 4), t is 2 and the foot (3, 0).
  const double t = (a * px + b * py + c) / (a * a + b * b);
  VertexRecord* foot = VertexNewEx(px - t * a, py - t * b, 0);
  if (!foot) MODLXSetResult(1);
  return foot;
}

VertexRecord* ArcNormalAt(GraphicRecord* arc, const VertexRecord* p) {
  VertexRecord* centre = arc && p ? ArcGetCenter(arc) : nullptr;
  if (!centre) {
    MODLXSetResult(2);
    return nullptr;
  }
  const double rho = ArcGetRotation(arc), a = ArcGetMajor(arc), b = ArcGetMinor(arc);
  if (!std::isfinite(rho) || !std::isfinite(a) || !std::isfinite(b)) {
    MODLXSetResult(2);
    return nullptr;
  }
  const double dx = VertexGetX(p) - VertexGetX(centre), dy = VertexGetY(p) - VertexGetY(centre);
  const double cr = std::cos(rho), sr = std::sin(rho);
  // The offset from the centre in the ellipse's own axes: u along the major, v along the minor.
  const double u = dx * cr + dy * sr, v = dy * cr - dx * sr;
  double nx = 0, ny = 0;
  // On the major axis the slope below would divide by v, so the axis direction is taken directly.
  if (std::fabs(v) <= 1e-7) {
    nx = cr, ny = sr;
  } else {
    if (std::fabs(a * a * v) <= 1e-7) {
      MODLXSetResult(2);
      return nullptr;
    }
    // The tangent in the ellipse's axes is (1, -k), turned back by the rotation and then by a
    // right angle. With a = b = 5, no rotation and p at (3, 4), k is 0.75 and the normal (-0.6,
    // -0.8).
    const double k = b * b * u / (a * a * v);
    const double tx = cr + k * sr, ty = sr - k * cr;
    const double length = std::hypot(tx, ty);
    if (length == 0) {
      MODLXSetResult(2);
      return nullptr;
    }
    nx = ty / length, ny = -tx / length;
  }
  VertexRecord* normal = VertexNewEx(nx, ny, 0);
  if (!normal) MODLXSetResult(1);
  return normal;
}

}  // namespace qv::tools
