// The double-line commands: the line commands' paths made as graphics of
// the parametric double-line kind, in the double-line property style.
#include "apidraw.h"
#include "lines.h"

using namespace cmdlib;

namespace {

// Looked up at every call: 0 while the double-line kind is not installed.
PolylineStyle DoubleLines() {
  // Filled by position: the kind's method id, the property style's name and a number. All eight
  // commands below take their style from here, so a change reaches every one of them. Keeping the
  // id in a static variable would freeze the 0 of a kind that is installed later.
  return {RegenMethodFromName(AppGetCurrentApp(), "QVW25DblLine"), "DoubleLine Properties", 11};
}

}  // namespace

CMDLIB_API HRESULT CMDLIB_CALL DwgDblLineSingle(const DwgContext* context, double x1, double y1, double z1, double x2,
                                                double y2, double z2, GraphicRecord** graphic, ApiErrorRecord* error) {
  const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2};
  // The pattern of the whole group: pack the coordinates, pass the style and an undo id, and
  // return the builder's result unchanged. Nothing is checked here, so failures come from the
  // builder.
  return MakeTwoPointLine(p1, p2, DoubleLines(), context, graphic, 40990, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgDblLineRectangle(const DwgContext* context, double x1, double y1, double z1,
                                                   double x2, double y2, double z2, GraphicRecord** graphic,
                                                   ApiErrorRecord* error) {
  const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2};
  return RectanglePolyline(p1, p2, DoubleLines(), context, graphic, 40991, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgDblLinePolygon(const DwgContext* context, double cx, double cy, double cz, double px,
                                                 double py, double pz, int32_t sides, GraphicRecord** graphic,
                                                 ApiErrorRecord* error) {
  const double c[3] = {cx, cy, cz}, p[3] = {px, py, pz};
  // The number of sides is passed on as given; no range is applied at this level.
  return RegularPolygonPolyline(c, p, sides, DoubleLines(), context, graphic, 40992, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgDblLineRotatedRectangle(const DwgContext* context, double x1, double y1, double z1,
                                                          double x2, double y2, double z2, double width,
                                                          GraphicRecord** graphic, ApiErrorRecord* error) {
  const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2};
  // The width goes through with its sign, so whatever a negative value means is settled in
  // RotatedRectanglePolyline.
  return RotatedRectanglePolyline(p1, p2, width, DoubleLines(), context, graphic, 40993, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgDblLinePerpendicular(const DwgContext* context, GraphicRecord* reference, double x,
                                                       double y, double z, GraphicRecord** graphic,
                                                       ApiErrorRecord* error) {
  const double p[3] = {x, y, z};
  // Perpendicular and parallel share one function and differ only in the ReferenceUse value and
  // the undo id; the reference graphic is handed over untouched.
  return ReferenceLineCommand(ReferenceUse::kPerpendicular, DoubleLines(), context, reference, p, graphic, 40994,
                              error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgDblLineParallel(const DwgContext* context, GraphicRecord* reference, double x,
                                                  double y, double z, GraphicRecord** graphic, ApiErrorRecord* error) {
  const double p[3] = {x, y, z};
  return ReferenceLineCommand(ReferenceUse::kParallel, DoubleLines(), context, reference, p, graphic, 40995, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgDoubleLineMultiline(const DwgContext* context, double x, double y, double z,
                                                      GraphicRecord** graphic, ApiErrorRecord* error) {
  const double p[3] = {x, y, z};
  // Only one point is given, so the graphic is started here and left open.
  return StartOpenGraphic(p, DoubleLines(), context, graphic, 40988, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgDoubleLineIrregularPolygon(const DwgContext* context, double x, double y, double z,
                                                             GraphicRecord** graphic, ApiErrorRecord* error) {
  const double p[3] = {x, y, z};
  // The same call as DwgDoubleLineMultiline with another undo id: nothing here marks the graphic
  // as a polygon or closes it. A change to one of the two starts probably belongs in both.
  return StartOpenGraphic(p, DoubleLines(), context, graphic, 40989, error);
}
