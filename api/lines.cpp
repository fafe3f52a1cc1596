// The line commands: single lines, rectangles, regular polygons, parallel
// and perpendicular lines, and the first point of open polylines.
#include "lines.h"

#include <cmath>
#include <numbers>

#include "apidraw.h"
#include "graphic.h"
#include "undo.h"

namespace cmdlib {
namespace {

// Each graphic built in this file is created with this kind, whatever shape its vertices describe.
constexpr int32_t kLineKind = GRAPHIC_KIND_VERTEX;
// Lower limit for a polygon's radius; a radius equal to it is also refused. The rotated rectangle
// tests for exactly equal points instead.
constexpr double kTooSmall = 1e-7;
// The engine's largest block.
constexpr int64_t kLargestBlock = 0x40000000;

}  // namespace

// The steps run in a fixed order: begin, check the numbers, open the undo step, create the
// graphic, add vertices, finish. The first one to fail ends the command with E_FAIL, so a
// coordinate that is not finite is refused before an undo step or graphic exists. Unlike the
// rectangles and polygons, this keeps the z of both points.
HRESULT MakeTwoPointLine(const double p1[3], const double p2[3], const PolylineStyle& style, const DwgContext* context,
                         GraphicRecord** out, uint32_t undo_id, ApiErrorRecord* error) {
  CommandRun run(context, out, error);
  if (!run.Begin() || !run.Finite({p1[0], p1[1], p1[2], p2[0], p2[1], p2[2]})) return E_FAIL;
  if (!run.OpenUndo(undo_id) || !run.Create(kLineKind, style.regen_method, style.style, style.tree_kind)) return E_FAIL;
  if (!run.AddVertex(p1[0], p1[1], p1[2], 1, kMsgOutOfMemory) ||
      !run.AddVertex(p2[0], p2[1], p2[2], 1, kMsgOutOfMemory))
    return E_FAIL;
  return run.Finish();
}

// Leaves the new graphic with a single vertex and does not mark it closed; further points have to
// be added by the caller.
HRESULT StartOpenGraphic(const double point[3], const PolylineStyle& style, const DwgContext* context,
                         GraphicRecord** out, uint32_t undo_id, ApiErrorRecord* error) {
  CommandRun run(context, out, error);
  if (!run.Begin() || !run.Finite({point[0], point[1], point[2]})) return E_FAIL;
  if (!run.OpenUndo(undo_id)) return E_FAIL;
  // A failed Create is reported here explicitly with code 2, and AddVertex below is also given 2,
  // where the two-point line passes 1.
  if (!run.Create(kLineKind, style.regen_method, style.style, style.tree_kind)) return run.Fail(2, kMsgOutOfMemory);
  if (!run.AddVertex(point[0], point[1], point[2], 2, kMsgOutOfMemory)) return E_FAIL;
  return run.Finish();
}

namespace {

// The reference line of a graphic: its first two vertices, the direction
// and its length, and the signed distance of P from it.
struct ReferenceLine {
  // dx and dy are not normalised; divide by length to get a unit direction. With y pointing up, h
  // is positive when P lies to the right of the direction from the first vertex to the second, and
  // negative to the left.
  double ax, ay, dx, dy, length, h;
};
// Returns false unless the graphic yields two distinct vertex records. Two vertices at the same
// place still succeed, with length and h both 0, so callers must test length before dividing by
// it.
bool ReadReference(GraphicRecord* reference, double px, double py, ReferenceLine* line) {
  VertexRecord* a = GraphicVertexAt(reference, 0);
  VertexRecord* b = a ? GraphicVertexAt(reference, 1) : nullptr;
  if (!a || !b || a == b) return false;
  line->ax = VertexGetX(a);
  line->ay = VertexGetY(a);
  line->dx = VertexGetX(b) - line->ax;
  line->dy = VertexGetY(b) - line->ay;
  line->length = std::hypot(line->dx, line->dy);
  // Dot product of P minus the first vertex with the unit normal (dy, -dx) / length. For a
  // reference from (0,0) to (10,0) and P = (3,4) it is (3*0 + (0-4)*10) / 10 = -4.
  line->h = line->length == 0 ? 0 : ((px - line->ax) * line->dy + (line->ay - py) * line->dx) / line->length;
  return true;
}

}  // namespace

// Draws a line from a computed start to the given point. Parallel moves the reference's first
// vertex sideways until it is level with the point; perpendicular starts at the foot of the point
// on the reference line, which may lie beyond the two vertices.
HRESULT ReferenceLineCommand(ReferenceUse use, const PolylineStyle& style, const DwgContext* context,
                             GraphicRecord* reference, const double point[3], GraphicRecord** out, uint32_t undo_id,
                             ApiErrorRecord* error) {
  const bool parallel = use == ReferenceUse::kParallel;
  const double x = point[0], y = point[1];
  {
    // This run only validates, and its scope ends before MakeTwoPointLine starts its own run on
    // the same context, out and error.
    CommandRun checks(context, out, error);
    if (!checks.Begin()) return E_FAIL;
    if (!reference) return checks.Fail(10, kMsgInvalidArguments);
    if (!checks.Finite({point[0], point[1], point[2]})) return E_FAIL;
  }
  ReferenceLine line{};
  // The checking run is gone by now, so the failure goes straight to the error record. The code
  // depends on the use: 10 for parallel, 2 for perpendicular.
  if (!ReadReference(reference, x, y, &line)) return ReportFailure(error, parallel ? 10 : 2, kMsgOutOfMemory);
  // Default start, kept when the reference has no length and so no direction: the line then runs
  // from the first vertex to the point. The start's z is 0 while the end keeps the point's own z.
  double from[3] = {line.ax, line.ay, 0};
  if (line.length != 0) {
    // The normal must have the same orientation as the one behind h, or the offsets would go to
    // the wrong side. With the reference (0,0) to (10,0), P = (3,4) and h = -4, the normal is
    // (0,-1): parallel starts at (0,4), perpendicular at (3,0).
    const double nx = line.dy / line.length, ny = -line.dx / line.length;
    if (parallel) {
      from[0] = line.ax + line.h * nx;
      from[1] = line.ay + line.h * ny;
    } else {
      from[0] = x - line.h * nx;
      from[1] = y - line.h * ny;
    }
  }
  return MakeTwoPointLine(from, point, style, context, out, undo_id, error);
}

// Needs at least two points and all three arrays, each holding count values. The arrays are only
// read, so the caller keeps ownership.
HRESULT BuildPolyline(int32_t count, const double* x, const double* y, const double* z, int32_t close,
                      const PolylineStyle& style, const DwgContext* context, GraphicRecord** out, uint32_t undo_id,
                      ApiErrorRecord* error) {
  CommandRun run(context, out, error);
  if (!run.Begin()) return E_FAIL;
  if (count <= 1 || !x || !y || !z) return run.Fail(10, kMsgInvalidArguments);
  // Every point is checked before the undo step opens, so a bad value late in the arrays cannot
  // leave a half-built graphic.
  for (int32_t i = 0; i < count; ++i)
    if (!run.Finite({x[i], y[i], z[i]})) return E_FAIL;
  if (!run.OpenUndo(undo_id) || !run.Create(kLineKind, style.regen_method, style.style, style.tree_kind)) return E_FAIL;
  for (int32_t i = 0; i < count; ++i)
    if (!run.AddVertex(x[i], y[i], z[i], 1, kMsgAppendVertex)) return E_FAIL;
  if (close) GraphicSetClosed(run.graphic(), 1);
  return run.Finish();
}

// The sides follow the x and y axes, with p1 and p2 as opposite corners: (0,0) and (4,3) give
// (0,0), (4,0), (4,3), (0,3), (0,0). The first corner is repeated as a fifth vertex and the
// graphic is also marked closed. The z values of the points are not used.
HRESULT RectanglePolyline(const double p1[3], const double p2[3], const PolylineStyle& style, const DwgContext* context,
                          GraphicRecord** out, uint32_t undo_id, ApiErrorRecord* error) {
  const double x[5] = {p1[0], p2[0], p2[0], p1[0], p1[0]};
  const double y[5] = {p1[1], p1[1], p2[1], p2[1], p1[1]};
  const double z[5] = {0, 0, 0, 0, 0};
  return BuildPolyline(5, x, y, z, 1, style, context, out, undo_id, error);
}

HRESULT RotatedRectanglePolyline(const double p1[3], const double p2[3], double width, const PolylineStyle& style,
                                 const DwgContext* context, GraphicRecord** out, uint32_t undo_id,
                                 ApiErrorRecord* error) {
  {
    CommandRun checks(context, out, error);
    if (!checks.Begin() || !checks.Finite({p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], width})) return E_FAIL;
    // Two points equal in x and y give the side no direction.
    if (p1[0] == p2[0] && p1[1] == p2[1]) return checks.Fail(2, kMsgTooSmall);
  }
  const double dx = p2[0] - p1[0], dy = p2[1] - p1[1];
  const double length = std::hypot(dx, dy);
  // Offset at right angles to the side p1-p2, scaled to width. From (0,0) to (10,0) with width 4
  // it is (0,-4), to the right of the direction; a negative width puts the rectangle on the other
  // side. The equality test above keeps length from being 0 here.
  const double nx = width * dy / length, ny = -width * dx / length;
  const double x[5] = {p1[0], p2[0], p2[0] + nx, p1[0] + nx, p1[0]};
  const double y[5] = {p1[1], p2[1], p2[1] + ny, p1[1] + ny, p1[1]};
  const double z[5] = {0, 0, 0, 0, 0};
  return BuildPolyline(5, x, y, z, 1, style, context, out, undo_id, error);
}

HRESULT RegularPolygonPolyline(const double centre[3], const double corner[3], int32_t sides,
                               const PolylineStyle& style, const DwgContext* context, GraphicRecord** out,
                               uint32_t undo_id, ApiErrorRecord* error) {
  // Unlike the other checking runs, this one stays in use for the whole function, because it
  // supplies the drawing and reports the later failures.
  CommandRun checks(context, out, error);
  if (!checks.Begin() || !checks.Finite({centre[0], centre[1], centre[2], corner[0], corner[1], corner[2]}))
    return E_FAIL;
  // The side count: 0 takes the drawing's $POLYSIDES; at least 3; stored
  // back in the drawing.  Without a working drawing the variable is left alone.
  TableRecord* variables = checks.drawing() ? DrawingGetTable(checks.drawing(), "_DrawingDefaults_") : nullptr;
  int32_t s = sides;
  if (s == 0 && variables) TableGetIntVar(variables, kPolySidesVariable, &s);
  if (s < 3) s = 3;
  // Stored after the clamp but before the radius is tested, so a polygon refused as too small
  // still changes the drawing's side count.
  if (variables) TableSetIntVar(variables, kPolySidesVariable, s);

  const double cx = centre[0], cy = centre[1];
  const double r = std::hypot(corner[0] - cx, corner[1] - cy);
  if (r <= kTooSmall) return checks.Fail(2, kMsgTooSmall);
  // Widened to 64 bits before adding 1, so the largest int32_t side count cannot overflow. The
  // size test that follows also makes the narrowing of bytes and the later s + 1 fit in 32 bits.
  const int64_t points = static_cast<int64_t>(s) + 1;
  if (points * static_cast<int64_t>(sizeof(double)) > kLargestBlock) return checks.Fail(1, kMsgOutOfMemory);
  const auto bytes = static_cast<int32_t>(points * static_cast<int64_t>(sizeof(double)));
  auto* x = static_cast<double*>(MODLXNewEx(bytes));
  // Each block is requested only if the previous one succeeded, so testing z alone covers all
  // three.
  auto* y = x ? static_cast<double*>(MODLXNewEx(bytes)) : nullptr;
  auto* z = y ? static_cast<double*>(MODLXNewEx(bytes)) : nullptr;
  HRESULT result;
  if (!z) {
    result = checks.Fail(1, kMsgOutOfMemory);
  } else {
    const double dx = corner[0] - cx, dy = corner[1] - cy;
    const double start = dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx);
    for (int32_t i = 0; i < s; ++i) {
      // The first vertex falls on the given corner and the rest follow counter-clockwise in equal
      // steps; four sides give steps of 90 degrees.
      const double a = start + (2.0 * i / s) * std::numbers::pi;
      x[i] = cx + r * std::cos(a);
      y[i] = cy + r * std::sin(a);
      z[i] = 0;
    }
    // Copied rather than computed at a full turn, where rounding could leave the last vertex
    // slightly off the first.
    x[s] = x[0];
    y[s] = y[0];
    z[s] = 0;
    result = BuildPolyline(s + 1, x, y, z, 1, style, context, out, undo_id, error);
  }
  // Both the failed allocation and the finished build pass through here; BuildPolyline has
  // returned, so the arrays are no longer being read.
  MODLXDisposeEx(x);
  MODLXDisposeEx(y);
  MODLXDisposeEx(z);
  return result;
}

}  // namespace cmdlib

using namespace cmdlib;

CMDLIB_API HRESULT CMDLIB_CALL DwgLineSingle(const DwgContext* context, double x1, double y1, double z1, double x2,
                                             double y2, double z2, GraphicRecord** graphic, ApiErrorRecord* error) {
  const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2};
  return MakeTwoPointLine(p1, p2, kPlainLines, context, graphic, 40978, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgLineRectangle(const DwgContext* context, double x1, double y1, double z1, double x2,
                                                double y2, double z2, GraphicRecord** graphic, ApiErrorRecord* error) {
  const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2};
  return RectanglePolyline(p1, p2, kPlainLines, context, graphic, 40979, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgLineRotatedRectangle(const DwgContext* context, double x1, double y1, double z1,
                                                       double x2, double y2, double z2, double width,
                                                       GraphicRecord** graphic, ApiErrorRecord* error) {
  const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2};
  return RotatedRectanglePolyline(p1, p2, width, kPlainLines, context, graphic, 40981, error);
}

// The c point is the centre and p is one corner, which sets both radius and rotation. Both z
// values must be finite, but the polygon is drawn at z 0.
CMDLIB_API HRESULT CMDLIB_CALL DwgLinePolygon(const DwgContext* context, double cx, double cy, double cz, double px,
                                              double py, double pz, int32_t sides, GraphicRecord** graphic,
                                              ApiErrorRecord* error) {
  const double c[3] = {cx, cy, cz}, p[3] = {px, py, pz};
  return RegularPolygonPolyline(c, p, sides, kPlainLines, context, graphic, 40980, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgLineParallel(const DwgContext* context, GraphicRecord* reference, double x, double y,
                                               double z, GraphicRecord** graphic, ApiErrorRecord* error) {
  const double p[3] = {x, y, z};
  return ReferenceLineCommand(ReferenceUse::kParallel, kPlainLines, context, reference, p, graphic, 40983, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgLinePerpendicular(const DwgContext* context, GraphicRecord* reference, double x,
                                                    double y, double z, GraphicRecord** graphic,
                                                    ApiErrorRecord* error) {
  const double p[3] = {x, y, z};
  return ReferenceLineCommand(ReferenceUse::kPerpendicular, kPlainLines, context, reference, p, graphic, 40982, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgLineMultiline(const DwgContext* context, double x, double y, double z,
                                                GraphicRecord** graphic, ApiErrorRecord* error) {
  const double p[3] = {x, y, z};
  return StartOpenGraphic(p, kPlainLines, context, graphic, 40986, error);
}

// Does the same work as DwgLineMultiline and differs only in the undo id; the polygon is neither
// closed nor completed here.
CMDLIB_API HRESULT CMDLIB_CALL DwgLineIrregularPolygon(const DwgContext* context, double x, double y, double z,
                                                       GraphicRecord** graphic, ApiErrorRecord* error) {
  const double p[3] = {x, y, z};
  return StartOpenGraphic(p, kPlainLines, context, graphic, 40987, error);
}
