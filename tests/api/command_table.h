// Every drawing command of the library with one fixed set of arguments, its
// undo name and the kind of graphic it makes, callable through the linked
// objects or through the library loaded by name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cmdlib/cmdlib40.h"

namespace cmdlib_test {

// The exports in one list: X(name).
#define CMDLIB_TEST_COMMANDS(X)                                                                          \
  X(DwgLineSingle) X(DwgLineRectangle) X(DwgLineRotatedRectangle) X(DwgLinePolygon) X(DwgLineParallel)    \
  X(DwgLinePerpendicular) X(DwgLineMultiline) X(DwgLineIrregularPolygon) X(DwgCircleCenterAndPoint)       \
  X(DwgCircleDoublePoint) X(DwgCircleTriplePoint) X(DwgArcCenterAndPoint) X(DwgArcDoublePoint)            \
  X(DwgArcTriplePoint) X(DwgEllipseDoublePoint) X(DwgEllipseRotated) X(DwgEllipseFixedRatio)              \
  X(DwgArcElliptical) X(DwgArcRotatedElliptical) X(DwgArcEllipticalFixedRatio)                            \
  X(DwgConstructionAngularLine) X(DwgConstructionHorizontalLine) X(DwgConstructionVerticalLine)           \
  X(DwgConstructionCenterAndPoint) X(DwgConstructionDoublePoint) X(DwgConstructionTriplePoint)

// Turns one list of export names into a struct of function pointers, filled from the linked
// functions or by a lookup, and builds tables of ready-made calls on top of it. The list is
// expanded three times, to declare, link and load, so a name added there reaches all three.
// AllCommands calls through the struct it is given, so the same cases can exercise either source,
// while CurveAndDoubleLineCommands calls the linked functions directly. The cases keep references
// to the caller's data, so the struct and the reference pointer must outlive them.
struct Commands {
// The pointer type comes from the header's declaration, so a changed signature arrives here
// without an edit. The leading :: is needed because the member has the function's own name and
// would otherwise hide it. Members start as null, so a struct that was neither linked nor loaded
// has nothing to call.
#define CMDLIB_TEST_MEMBER(name) decltype(&::name) name = nullptr;
  CMDLIB_TEST_COMMANDS(CMDLIB_TEST_MEMBER)
#undef CMDLIB_TEST_MEMBER

  // The commands of the objects linked into the test program.
  static Commands Linked() {
    Commands c;
// The assignment is checked by the compiler, and a command that is declared but not defined stops
// the link of the test program.
#define CMDLIB_TEST_LINK(name) c.name = &::name;
    CMDLIB_TEST_COMMANDS(CMDLIB_TEST_LINK)
#undef CMDLIB_TEST_LINK
    return c;
  }
  // The commands of a loaded library; false when one is missing.
  template <typename Lookup>
  bool Load(Lookup lookup) {
    bool all = true;
// #n hands the lookup the bare name as text, so the library must export it unmangled. The cast
// checks nothing: the library has to be built with the same signatures as the header. A missing
// name does not end the run; the remaining names are still looked up, and the missing member is
// left null, so its case must not be called after a false result.
#define CMDLIB_TEST_LOAD(n)                                   \
  n = reinterpret_cast<decltype(&::n)>(lookup(#n));            \
  all = all && n != nullptr;
    CMDLIB_TEST_COMMANDS(CMDLIB_TEST_LOAD)
#undef CMDLIB_TEST_LOAD
    return all;
  }
};

using Run = std::function<HRESULT(const DwgContext*, GraphicRecord**, ApiErrorRecord*)>;

struct CommandCase {
  std::string name;
  // Compared letter for letter, "And" and "and" included. It does not identify a case:
  // DwgEllipseDoublePoint and DwgArcElliptical both give "Ellipse", so use the command's name to
  // tell cases apart.
  std::string undo;  // the undo record's name, as the string table spells it
  // In the tables below 2 goes with circles, arcs and ellipses, 6 with the text, and 11 with the
  // rest: lines, curves, double lines, markers and the dimension.
  int32_t kind;      // of the graphic made
  // Context, result and error record stay open, so one case can be run in several drawings.
  Run run;
};

// One call of every command, laid out to be seen apart in an 80 x 60 view.
// The parallel and perpendicular lines refer to `reference` (a line).
inline std::vector<CommandCase> AllCommands(const Commands& c, GraphicRecord** reference) {
  using C = const DwgContext*;
  using G = GraphicRecord**;
  using E = ApiErrorRecord*;
  // Each lambda holds `c` by reference, so a temporary such as Commands::Linked() passed straight
  // in would be gone before the first call. `reference` is captured as a pointer to a pointer and
  // read at each call: the line may be made after the table, but must exist when the parallel or
  // perpendicular case runs. Coordinates are picked to give plain shapes; the points (34, 26),
  // (30, 30) and (26, 26) are each 4 from (30, 26), which makes a circle of radius 4.
  return {
      {"DwgLineSingle", "Line Single", 11, [&c](C x, G g, E e) { return c.DwgLineSingle(x, 2, 2, 0, 12, 8, 0, g, e); }},
      {"DwgLineRectangle", "Line Rectangle", 11,
       [&c](C x, G g, E e) { return c.DwgLineRectangle(x, 15, 2, 0, 25, 9, 0, g, e); }},
      {"DwgLineRotatedRectangle", "Line Rotated Rectangle", 11,
       [&c](C x, G g, E e) { return c.DwgLineRotatedRectangle(x, 30, 2, 0, 38, 8, 0, 3, g, e); }},
      {"DwgLinePolygon", "Line Polygon", 11,
       [&c](C x, G g, E e) { return c.DwgLinePolygon(x, 50, 6, 0, 55, 6, 0, 6, g, e); }},
      {"DwgLineParallel", "Line Parallel", 11,
       [&c, reference](C x, G g, E e) { return c.DwgLineParallel(x, *reference, 10, 14, 0, g, e); }},
      {"DwgLinePerpendicular", "Line Perdendicular", 11,
       [&c, reference](C x, G g, E e) { return c.DwgLinePerpendicular(x, *reference, 8, 16, 0, g, e); }},
      {"DwgLineMultiline", "Line Multiline", 11, [&c](C x, G g, E e) { return c.DwgLineMultiline(x, 64, 4, 0, g, e); }},
      {"DwgLineIrregularPolygon", "Line Irregular Polygon", 11,
       [&c](C x, G g, E e) { return c.DwgLineIrregularPolygon(x, 70, 4, 0, g, e); }},
      {"DwgCircleCenterAndPoint", "Circle Center And Point", 2,
       [&c](C x, G g, E e) { return c.DwgCircleCenterAndPoint(x, 6, 26, 0, 10, 26, 0, g, e); }},
      {"DwgCircleDoublePoint", "Circle Double Point", 2,
       [&c](C x, G g, E e) { return c.DwgCircleDoublePoint(x, 15, 26, 0, 23, 26, 0, g, e); }},
      {"DwgCircleTriplePoint", "Circle Triple Point", 2,
       [&c](C x, G g, E e) { return c.DwgCircleTriplePoint(x, 34, 26, 0, 30, 30, 0, 26, 26, 0, g, e); }},
      {"DwgArcCenterAndPoint", "Arc Center and Point", 2,
       [&c](C x, G g, E e) { return c.DwgArcCenterAndPoint(x, 42, 24, 0, 46, 24, 0, 0, 3.14159265358979, g, e); }},
      {"DwgArcDoublePoint", "Arc Double Point", 2,
       [&c](C x, G g, E e) { return c.DwgArcDoublePoint(x, 50, 24, 0, 58, 24, 0, 3.14159265358979, 0, g, e); }},
      {"DwgArcTriplePoint", "Arc Triple Point", 2,
       [&c](C x, G g, E e) { return c.DwgArcTriplePoint(x, 70, 24, 0, 66, 28, 0, 62, 24, 0, g, e); }},
      {"DwgEllipseDoublePoint", "Ellipse", 2,
       [&c](C x, G g, E e) { return c.DwgEllipseDoublePoint(x, 2, 34, 0, 12, 40, 0, g, e); }},
      {"DwgEllipseRotated", "Rotated Ellipse", 2,
       [&c](C x, G g, E e) { return c.DwgEllipseRotated(x, 20, 37, 0, 24, 41, 0, 19, 38, 0, g, e); }},
      {"DwgEllipseFixedRatio", "Fixed Ratio Ellipse", 2,
       [&c](C x, G g, E e) { return c.DwgEllipseFixedRatio(x, 34, 37, 0, 40, 39, 0, 2, g, e); }},
      {"DwgArcElliptical", "Ellipse", 2,
       [&c](C x, G g, E e) { return c.DwgArcElliptical(x, 42, 34, 0, 52, 40, 0, 0, 4.7, g, e); }},
      {"DwgArcRotatedElliptical", "Rotated Ellipse", 2,
       [&c](C x, G g, E e) { return c.DwgArcRotatedElliptical(x, 60, 37, 0, 64, 40, 0, 59, 38, 0, 1, 5, g, e); }},
      {"DwgArcEllipticalFixedRatio", "Fixed Ratio Ellipse", 2,
       [&c](C x, G g, E e) { return c.DwgArcEllipticalFixedRatio(x, 72, 37, 0, 75, 39, 0, 2, 3.14159265358979, 0, g, e); }},
      {"DwgConstructionAngularLine", "Construction Angular Line", 11,
       [&c](C x, G g, E e) { return c.DwgConstructionAngularLine(x, 10, 45, 0, 20, 55, 0, g, e); }},
      {"DwgConstructionHorizontalLine", "Construction Horizontal Line", 11,
       [&c](C x, G g, E e) { return c.DwgConstructionHorizontalLine(x, 0, 50, 0, g, e); }},
      {"DwgConstructionVerticalLine", "Construction Vertical Line", 11,
       [&c](C x, G g, E e) { return c.DwgConstructionVerticalLine(x, 40, 0, 0, g, e); }},
      {"DwgConstructionCenterAndPoint", "Construction Center and Point", 2,
       [&c](C x, G g, E e) { return c.DwgConstructionCenterAndPoint(x, 55, 52, 0, 59, 52, 0, g, e); }},
      {"DwgConstructionDoublePoint", "Construction Double Point", 2,
       [&c](C x, G g, E e) { return c.DwgConstructionDoublePoint(x, 62, 52, 0, 70, 52, 0, g, e); }},
      {"DwgConstructionTriplePoint", "Construction Triple Point", 2,
       [&c](C x, G g, E e) { return c.DwgConstructionTriplePoint(x, 76, 52, 0, 73, 55, 0, 70, 52, 0, g, e); }},
  };
}

// The curve and double-line starts, the double-line commands, two markers,
// a text and a dimension (linked).
inline std::vector<CommandCase> CurveAndDoubleLineCommands(GraphicRecord** reference) {
  using C = const DwgContext*;
  using G = GraphicRecord**;
  using E = ApiErrorRecord*;
  // The lambdas bring differing signatures to the one Run shape: DwgText and DwgDimLinear take a
  // further argument after the error record, which is fixed here. The double lines reuse the
  // coordinates of their single counterparts, (15, 2) to (25, 9) for the rectangle, so with both
  // lists run in one drawing they lie on top of each other.
  return {
      {"DwgCurveSpline", "Curve Spline", 11, [](C x, G g, E e) { return DwgCurveSpline(x, 1, 1, 0, g, e); }},
      {"DwgCurveBezier", "Curve Bezier", 11, [](C x, G g, E e) { return DwgCurveBezier(x, 2, 1, 0, g, e); }},
      {"DwgDblLineSingle", "Double Line Single", 11,
       [](C x, G g, E e) { return DwgDblLineSingle(x, 2, 2, 0, 12, 8, 0, g, e); }},
      {"DwgDblLineRectangle", "Double Line Rectangle", 11,
       [](C x, G g, E e) { return DwgDblLineRectangle(x, 15, 2, 0, 25, 9, 0, g, e); }},
      {"DwgDblLinePolygon", "Double Line Polygon", 11,
       [](C x, G g, E e) { return DwgDblLinePolygon(x, 50, 6, 0, 55, 6, 0, 6, g, e); }},
      {"DwgDblLineRotatedRectangle", "Double Line Rotated Rectangle", 11,
       [](C x, G g, E e) { return DwgDblLineRotatedRectangle(x, 30, 2, 0, 38, 8, 0, 3, g, e); }},
      {"DwgDblLinePerpendicular", "Double Line Perdendicular", 11,
       [reference](C x, G g, E e) { return DwgDblLinePerpendicular(x, *reference, 8, 16, 0, g, e); }},
      {"DwgDblLineParallel", "Double Line Parallel", 11,
       [reference](C x, G g, E e) { return DwgDblLineParallel(x, *reference, 10, 14, 0, g, e); }},
      {"DwgDoubleLineMultiline", "Double Line Multiline", 11,
       [](C x, G g, E e) { return DwgDoubleLineMultiline(x, 64, 4, 0, g, e); }},
      {"DwgDoubleLineIrregularPolygon", "Double Line Irregular Polygon", 11,
       [](C x, G g, E e) { return DwgDoubleLineIrregularPolygon(x, 70, 4, 0, g, e); }},
      {"DwgDot", "Point Dot", 11, [](C x, G g, E e) { return DwgDot(x, 3, 3, 0, g, e); }},
      {"DwgCircle", "Point Circle", 11, [](C x, G g, E e) { return DwgCircle(x, 3, 5, 0, g, e); }},
      {"DwgText", "Text", 6, [](C x, G g, E e) { return DwgText(x, 5, 5, 0, nullptr, 1, 0, g, e, 0); }},
      {"DwgDimLinear", "Linear Dimension", 11,
       [](C x, G g, E e) { return DwgDimLinear(x, 0, 0, 0, 4, 3, 0, 0, 5, 0, g, e, 3); }},
  };
}

// Both lists: every command of the linked objects.
inline std::vector<CommandCase> EveryCommand(const Commands& c, GraphicRecord** reference) {
  std::vector<CommandCase> all = AllCommands(c, reference);
  // The loop keeps the returned vector alive until it ends, so its elements can be moved out
  // instead of copied. These 14 cases follow the 26 of AllCommands, in the order of their tables.
  for (CommandCase& k : CurveAndDoubleLineCommands(reference)) all.push_back(std::move(k));
  return all;
}

}  // namespace cmdlib_test
