// The double-line routines of the modify tools: kind, shape, walls, cut lines.
#include "dline_walls.h"

#include <cmath>

#include "utilities.h"

namespace qv::tools {

// Works out where the two walls of a double line run from its centre path. A graphic is recognised
// by its regen method id, its width and alignment are read as properties, and these become offsets
// along the left normal of a segment. The corner routine builds the walls of two neighbouring
// segments and crosses them as infinite lines. Apart from the cut-line setter, which passes an end
// vertex on, the routines only read the graphic.
int32_t DoubleLineKindId(AppRecord* app) {
  if (!app) app = AppGetCurrentApp();
  const int32_t id = app ? RegenMethodFromName(app, kDoubleLineKind) : 0;
  MODLXResult(1);
  return id;
}

bool IsDoubleLine(GraphicRecord* graphic) {
  if (!graphic || GraphicGetKind(graphic) != GRAPHIC_KIND_VERTEX) return false;
  const int32_t method = GraphicGetRegenMethod(graphic);
  // The test against 0 matters when the kind is not registered: its id is then 0 too, and a
  // graphic without a regen method would match.
  return method != 0 && method == DoubleLineKindId(GraphicGetApp(graphic));
}

bool ReadDoubleLineShape(GraphicRecord* graphic, double* half_width, uint16_t* alignment) {
  double width = 0;
  uint16_t align = 0;
  const bool dline = IsDoubleLine(graphic);
  if (dline) {
    AppRecord* app = GraphicGetApp(graphic);
    if (!app) app = AppGetCurrentApp();
    const int32_t method = GraphicGetRegenMethod(graphic);
    const int32_t base = RegenMethodGetBaseID(app, method);
    if (!RegenMethodGetPropertyEx(app, method, graphic, base + 1, 0, VT_R8, &width)) width = 0;
    if (!RegenMethodGetPropertyEx(app, method, graphic, base + 2, 0, VT_UI2, &align)) align = 0;
    MODLXResult(1);
  }
  if (half_width) *half_width = width / 2;
  if (alignment) *alignment = align;
  return dline;
}

// The offsets add up to twice the half width for every alignment. A half width of 2 gives 4 and 0
// for alignment 1, 0 and 4 for 2, otherwise 2 and 2.
WallOffsets WallOffsetsFor(double half_width, int32_t alignment) {
  if (alignment == 1) return {2 * half_width, 0};
  if (alignment == 2) return {0, 2 * half_width};
  return {half_width, half_width};
}

bool DoubleLineWalls(double half_width, int32_t alignment, const double p[2], const double q[2],
                     WallDegeneracy rule, SegmentWalls* out) {
  const double dx = q[0] - p[0], dy = q[1] - p[1];
  const double length = std::hypot(dx, dy);
  // The rules differ for short diagonals: a step of 0.8e-7 on both axes is about 1.13e-7 long, so
  // it passes kLength but fails kEachAxis. Writing !(length >= 1e-7) also rejects NaN.
  const bool degenerate = rule == WallDegeneracy::kLength ? !(length >= 1e-7)
                                                          : std::fabs(dx) < 1e-7 && std::fabs(dy) < 1e-7;
  if (degenerate || !(length > 0) || !out) return false;
  const double nx = -dy / length, ny = dx / length;  // left normal
  const WallOffsets o = WallOffsetsFor(half_width, alignment);
  const double* ends[2] = {p, q};
  for (int i = 0; i < 2; ++i) {
    out->left[i][0] = ends[i][0] + o.left * nx;
    out->left[i][1] = ends[i][1] + o.left * ny;
    out->right[i][0] = ends[i][0] - o.right * nx;
    out->right[i][1] = ends[i][1] - o.right * ny;
  }
  return true;
}

int32_t SetEndCutLine(GraphicRecord* dline, bool at_last, const VertexRecord* point1, const VertexRecord* point2,
                      int32_t cleanup) {
  const int32_t n = dline ? GraphicVertexCount(dline, 0, 0xFFFF) : 0;
  if (n < 1) return 0;
  return SetDoubleLineCut(dline, GraphicVertexAt(dline, at_last ? n - 1 : 0), point1, point2, cleanup);
}

namespace {

// Where the lines through a0, a1 and through b0, b1 cross; false when they
// are parallel.
bool CrossLines(const double a0[2], const double a1[2], const double b0[2], const double b1[2], double out[2]) {
  const double ax = a1[0] - a0[0], ay = a1[1] - a0[1], bx = b1[0] - b0[0], by = b1[1] - b0[1];
  const double den = ax * by - ay * bx;
  // Scaling by both lengths makes this a limit on the sine of the angle between the lines, so long
  // and short segments are judged alike.
  if (!(std::fabs(den) > 1e-12 * std::hypot(ax, ay) * std::hypot(bx, by))) return false;
  const double t = ((b0[0] - a0[0]) * by - (b0[1] - a0[1]) * bx) / den;
  out[0] = a0[0] + t * ax;
  out[1] = a0[1] + t * ay;
  return std::isfinite(out[0]) && std::isfinite(out[1]);
}

}  // namespace

bool DoubleLineCornerPoints(double half_width, int32_t alignment, const double prev[2], const double at[2],
                            const double next[2], double left[2], double right[2]) {
  // With half width 1 on each side, the path (0,0), (10,0), (10,10) has left walls y = 1 and x = 9
  // meeting at (9,1), and right walls meeting at (11,-1). Use the outputs only on true, since they
  // may be partly written on false.
  SegmentWalls a{}, b{};
  if (!DoubleLineWalls(half_width, alignment, prev, at, WallDegeneracy::kLength, &a) ||
      !DoubleLineWalls(half_width, alignment, at, next, WallDegeneracy::kLength, &b))
    return false;
  return CrossLines(a.left[0], a.left[1], b.left[0], b.left[1], left) &&
         CrossLines(a.right[0], a.right[1], b.right[0], b.right[1], right);
}

}  // namespace qv::tools
