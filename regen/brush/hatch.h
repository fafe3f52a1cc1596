// Hatch lines of a vector brush pattern: the pattern lines of a brush style
// set up with a graphic's brush values, cut into spans by a boundary (a
// closed polyline or an ellipse) and walked through their dashes.  Plain
// geometry over plain values: the regeneration gathers the values from the
// graphic and turns the result into its hatch child.
#pragma once

#include <cstdint>
#include <vector>

namespace qv::fillgen {

// A hatch is kept only below this many vertices; reaching it gives the
// solid fill instead.
constexpr int32_t kHatchVertexBudget = 6000;
// A pattern line that would cross the boundary more often than this is not
// drawn and gives the solid fill.
constexpr int32_t kMaxLinesAcross = 3000;
// Edge tests and line starts allowed in one regeneration (one unit each);
// past it the pattern counts as too detailed as well.  This caps the work
// that boundaries of many vertices and styles of many pattern lines can
// ask for, also where they make no hatch vertices at all.
constexpr int64_t kMaxCrossingWork = 20'000'000;
// A pattern line keeps at most this many dashes.
constexpr int32_t kMaxDashes = 8;

struct PatternLine {
  double angle = 0;  // radians
  double origin_x = 0, origin_y = 0;
  double offset_x = 0, offset_y = 0;  // along the line, across it
  int32_t count = 0;                  // dashes
  double dashes[kMaxDashes] = {};
};

// The graphic's brush values as the regeneration reads them.
struct BrushValues {
  double offset_x = 0, offset_y = 0;  // origin offset (FLT_MAX: no value)
  bool origin_by_entity = false;      // origin mode 1
  double lower_x = 0, lower_y = 0;    // lower-left corner of the graphic's box
  double scale = 1;
  double angle = 0;
  bool cross = false;    // hatch cross setting 1: every line again at 90 degrees
  bool winding = false;  // fill winding setting 1, else even-odd
};

struct Point3 {
  double x = 0, y = 0, z = 0;
};

struct Ellipse {
  Point3 centre;
  double major = 0, minor = 0, rotation = 0;
};

// A dash end: a pen-up vertex starts a dash, a pen-down vertex ends it.
struct HatchVertex {
  double x, y, z;
  bool down;
};

struct HatchResult {
  std::vector<HatchVertex> vertices;
  bool too_detailed = false;  // budget used up: the caller fills solid
};

// The boundary is the polyline's vertices in order (edges between
// consecutive vertices, no edge from the last back to the first).
HatchResult HatchPolyline(const std::vector<Point3>& boundary, const std::vector<PatternLine>& lines,
                          const BrushValues& brush);
HatchResult HatchEllipse(const Ellipse& ellipse, const std::vector<PatternLine>& lines, const BrushValues& brush);

// The axis-parallel box of a full ellipse: its lower-left and upper-right.
void EllipseBox(const Ellipse& e, Point3* lower, Point3* upper);

}  // namespace qv::fillgen
