// The script wrappers of the drawing commands: no context (the active
// drawing), the library's global error record, cleared first, and graphics
// passed as the 32-bit values of the engine's handle table.  A value that
// names no live graphic is a null graphic.
#include "scriptfn.h"

namespace {

using cmdlib::GlobalError;

// WrapCommand gives the command two places to write to, one for the graphic it makes and one for
// the error, and returns the uint32_t that the script gets. The lambdas below capture their
// arguments by reference, so a command has to run before its wrapper returns and must not be
// stored.
template <typename Command>
uint32_t Wrap(Command command) {
  return cmdlib::WrapCommand(command);
}

// The value is looked up afresh on each call and no pointer is kept, because a graphic may be gone
// while a script still holds its number. A null result is passed on, not caught here;
// DwgGraphicNextPoint, for one, reports it as invalid arguments.
GraphicRecord* Graphic(uint32_t value) { return GraphicFromHandle(value); }

}  // namespace

CMDLIB_API uint32_t CMDLIB_CALL QVWCircleCenterAndPoint(QVW_POINT(c), QVW_POINT(p)) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    // QVW_ARGS expands a point into its three coordinates, so the command receives the null
    // context, six doubles and the two output pointers. Exchanging the two points would still
    // compile.
    return DwgCircleCenterAndPoint(nullptr, QVW_ARGS(c), QVW_ARGS(p), g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWCircleDoublePoint(QVW_POINT(a), QVW_POINT(b)) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgCircleDoublePoint(nullptr, QVW_ARGS(a), QVW_ARGS(b), g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWCircleTriplePoint(QVW_POINT(a), QVW_POINT(b), QVW_POINT(c)) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgCircleTriplePoint(nullptr, QVW_ARGS(a), QVW_ARGS(b), QVW_ARGS(c), g, e);
  });
}
// start and end follow the points unchanged. No conversion, ordering or range check happens at
// this level, so a script has to use the convention of DwgArcCenterAndPoint.
CMDLIB_API uint32_t CMDLIB_CALL QVWArcCenterAndPoint(QVW_POINT(c), QVW_POINT(p), double start, double end) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgArcCenterAndPoint(nullptr, QVW_ARGS(c), QVW_ARGS(p), start, end, g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWArcDoublePoint(QVW_POINT(a), QVW_POINT(b), double start, double end) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgArcDoublePoint(nullptr, QVW_ARGS(a), QVW_ARGS(b), start, end, g, e);
  });
}
// Unlike the other arc wrappers this one takes no start and end; the three points go to the
// command in the order given.
CMDLIB_API uint32_t CMDLIB_CALL QVWArcTriplePoint(QVW_POINT(a), QVW_POINT(b), QVW_POINT(c)) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgArcTriplePoint(nullptr, QVW_ARGS(a), QVW_ARGS(b), QVW_ARGS(c), g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWArcElliptical(QVW_POINT(a), QVW_POINT(b), double start, double end) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgArcElliptical(nullptr, QVW_ARGS(a), QVW_ARGS(b), start, end, g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWArcRotatedElliptical(QVW_POINT(c), QVW_POINT(m), QVW_POINT(n), double start,
                                                        double end) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgArcRotatedElliptical(nullptr, QVW_ARGS(c), QVW_ARGS(m), QVW_ARGS(n), start, end, g, e);
  });
}
// ratio, start and end are three neighbouring doubles, so the compiler cannot notice if two of
// them change places. Keep their order in step with the call below.
CMDLIB_API uint32_t CMDLIB_CALL QVWArcEllipticalFixedRatio(QVW_POINT(c), QVW_POINT(p), double ratio, double start,
                                                           double end) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgArcEllipticalFixedRatio(nullptr, QVW_ARGS(c), QVW_ARGS(p), ratio, start, end, g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWEllipse(QVW_POINT(a), QVW_POINT(b)) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgEllipseDoublePoint(nullptr, QVW_ARGS(a), QVW_ARGS(b), g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWEllipseRotatedEllipse(QVW_POINT(c), QVW_POINT(m), QVW_POINT(n)) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgEllipseRotated(nullptr, QVW_ARGS(c), QVW_ARGS(m), QVW_ARGS(n), g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWEllipseFixedRatio(QVW_POINT(c), QVW_POINT(p), double ratio) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgEllipseFixedRatio(nullptr, QVW_ARGS(c), QVW_ARGS(p), ratio, g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWConstructionAngularLine(QVW_POINT(a), QVW_POINT(b)) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgConstructionAngularLine(nullptr, QVW_ARGS(a), QVW_ARGS(b), g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWConstructionHorizontalLine(QVW_POINT(p)) {
  return Wrap(
      [&](GraphicRecord** g, ApiErrorRecord* e) { return DwgConstructionHorizontalLine(nullptr, QVW_ARGS(p), g, e); });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWConstructionVerticalLine(QVW_POINT(p)) {
  return Wrap(
      [&](GraphicRecord** g, ApiErrorRecord* e) { return DwgConstructionVerticalLine(nullptr, QVW_ARGS(p), g, e); });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWConstructionCenterAndPointCircle(QVW_POINT(c), QVW_POINT(p)) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgConstructionCenterAndPoint(nullptr, QVW_ARGS(c), QVW_ARGS(p), g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWConstructionDoublePointCircle(QVW_POINT(a), QVW_POINT(b)) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgConstructionDoublePoint(nullptr, QVW_ARGS(a), QVW_ARGS(b), g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWConstructionTriplePointCircle(QVW_POINT(a), QVW_POINT(b), QVW_POINT(c)) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgConstructionTriplePoint(nullptr, QVW_ARGS(a), QVW_ARGS(b), QVW_ARGS(c), g, e);
  });
}
// Passes one point only. The script gives the returned value to QVWGraphicXYZAdd for each further
// point, so a curve of three points takes one call here and two there.
CMDLIB_API uint32_t CMDLIB_CALL QVWCurveBezier(QVW_POINT(p)) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) { return DwgCurveBezier(nullptr, QVW_ARGS(p), g, e); });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWCurveSpline(QVW_POINT(p)) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) { return DwgCurveSpline(nullptr, QVW_ARGS(p), g, e); });
}
// No graphic is made, so this goes around Wrap and returns the command's HRESULT, 0 on success,
// instead of a graphic value. It therefore has to clear the error record itself, or an earlier
// failure could still be read after a good call.
CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicXYZAdd(uint32_t graphic, QVW_POINT(p)) {
  QVWClearError();
  return DwgGraphicNextPoint(nullptr, Graphic(graphic), QVW_ARGS(p), &GlobalError());
}
// Closing adds the first vertex again at the end and marks the graphic closed, so points A, B, C
// become A, B, C, A. Call it after the last QVWGraphicXYZAdd. A graphic without vertices fails
// with kMsgUnknownGraphic. Unlike adding a point, closing asks the host for a refresh.
CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicClose(uint32_t graphic) {
  QVWClearError();
  return DwgGraphicClose(nullptr, Graphic(graphic), &GlobalError());
}

namespace {

// a, b and c must each point to three readable doubles. Passing arrays instead of nine numbers
// lets the three exported variants share one call and differ only in kind.
uint32_t Dimension(const double* a, const double* b, const double* c, int32_t kind) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    // kind comes after the error pointer, whereas the drawing commands above end with the error
    // pointer.
    return DwgDimLinear(nullptr, a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], g, e, kind);
  });
}
// The graphic takes the place of the points a and b of Dimension, so c is the only point passed. A
// value that names no live graphic reaches the command as null.
uint32_t EntityDimension(uint32_t graphic, const double* c, int32_t kind) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgDimLinearEntity(nullptr, Graphic(graphic), c[0], c[1], c[2], g, e, kind);
  });
}

}  // namespace

CMDLIB_API uint32_t CMDLIB_CALL QVWDimensionHorizontal(QVW_POINT(a), QVW_POINT(b), QVW_POINT(c)) {
  const double pa[3] = {QVW_ARGS(a)}, pb[3] = {QVW_ARGS(b)}, pc[3] = {QVW_ARGS(c)};
  // kind is 1 for horizontal, 2 for vertical and 3 for parallel, and the entity variants use the
  // same numbers. The local arrays stay alive until Dimension returns.
  return Dimension(pa, pb, pc, 1);
}
CMDLIB_API uint32_t CMDLIB_CALL QVWDimensionVertical(QVW_POINT(a), QVW_POINT(b), QVW_POINT(c)) {
  const double pa[3] = {QVW_ARGS(a)}, pb[3] = {QVW_ARGS(b)}, pc[3] = {QVW_ARGS(c)};
  return Dimension(pa, pb, pc, 2);
}
CMDLIB_API uint32_t CMDLIB_CALL QVWDimensionParallel(QVW_POINT(a), QVW_POINT(b), QVW_POINT(c)) {
  const double pa[3] = {QVW_ARGS(a)}, pb[3] = {QVW_ARGS(b)}, pc[3] = {QVW_ARGS(c)};
  return Dimension(pa, pb, pc, 3);
}
CMDLIB_API uint32_t CMDLIB_CALL QVWDimensionHorizontalEntity(uint32_t graphic, QVW_POINT(c)) {
  const double pc[3] = {QVW_ARGS(c)};
  return EntityDimension(graphic, pc, 1);
}
CMDLIB_API uint32_t CMDLIB_CALL QVWDimensionVerticalEntity(uint32_t graphic, QVW_POINT(c)) {
  const double pc[3] = {QVW_ARGS(c)};
  return EntityDimension(graphic, pc, 2);
}
CMDLIB_API uint32_t CMDLIB_CALL QVWDimensionParallelEntity(uint32_t graphic, QVW_POINT(c)) {
  const double pc[3] = {QVW_ARGS(c)};
  return EntityDimension(graphic, pc, 3);
}
CMDLIB_API uint32_t CMDLIB_CALL QVWDoubleLineSingle(QVW_POINT(a), QVW_POINT(b)) {
  return Wrap(
      [&](GraphicRecord** g, ApiErrorRecord* e) { return DwgDblLineSingle(nullptr, QVW_ARGS(a), QVW_ARGS(b), g, e); });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWDoubleLinePolygon(QVW_POINT(c), QVW_POINT(p), int32_t sides) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgDblLinePolygon(nullptr, QVW_ARGS(c), QVW_ARGS(p), sides, g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWDoubleLineRectangle(QVW_POINT(a), QVW_POINT(b)) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgDblLineRectangle(nullptr, QVW_ARGS(a), QVW_ARGS(b), g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWDoubleLineRotatedRectangle(QVW_POINT(a), QVW_POINT(b), double width) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgDblLineRotatedRectangle(nullptr, QVW_ARGS(a), QVW_ARGS(b), width, g, e);
  });
}
// reference names an existing graphic, while the new double line comes back as a value of its own.
CMDLIB_API uint32_t CMDLIB_CALL QVWDoubleLinePerpendicular(uint32_t reference, QVW_POINT(p)) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgDblLinePerpendicular(nullptr, Graphic(reference), QVW_ARGS(p), g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWDoubleLineParallel(uint32_t reference, QVW_POINT(p)) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgDblLineParallel(nullptr, Graphic(reference), QVW_ARGS(p), g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWDoubleLineMultiline(QVW_POINT(p)) {
  return Wrap([&](GraphicRecord** g, ApiErrorRecord* e) { return DwgDoubleLineMultiline(nullptr, QVW_ARGS(p), g, e); });
}
// Starts from a single point like the multiline variant; further points go through
// QVWGraphicXYZAdd with the value returned here.
CMDLIB_API uint32_t CMDLIB_CALL QVWDoubleLineIrregularPolygon(QVW_POINT(p)) {
  return Wrap(
      [&](GraphicRecord** g, ApiErrorRecord* e) { return DwgDoubleLineIrregularPolygon(nullptr, QVW_ARGS(p), g, e); });
}
